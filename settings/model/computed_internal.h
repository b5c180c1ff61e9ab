// Private to the computed rule fields: the finisher families, their option fields and the inputs
// every paper judgement starts from.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The finisher families, each recognised by its own presence test.
enum class Finisher : std::uint8_t {
    kFin2250,
    kFinType14,
    kFin1000,
    kFin50FIN2,
    kFinTalon,
    kFIN4,
    kFinBF11,
    kFIN3,
    kFinMF,
    kFin50,
};

// The installed-option fields the judgements test, each read through its cached reader.
enum class FinisherOption : std::uint8_t {
    kFin2000,
    kFin2000NA,
    kFin2000EU,
    kFin2000NE,
    kFin2000NoPunch,
    kFin3000,
    kFin3000NA2,
    kFin3000EU2,
    kFin3000NA3,
    kFin3000NoPunch,
    kFin1000,
    kFinBF,
    kType14,
    kType15,
    kFinMF,
    kFIN1NA,
    kFIN1EU,
    kFIN1NE,
    kFIN1NoPunch,
    kFIN2NA, // FIN2 options as the Fin50 family reads them (first set)
    kFIN2EU,
    kFIN2NE,
    kFIN2NoPunch,
    kFin50,
    kFin50FIN2NA, // FIN2 options as the Fin50FIN2 family reads them (second set)
    kFin50FIN2EU,
    kFin50FIN2NE,
    kFin50FIN2NoPunch,
    kFin100,
    kFIN3NA,
    kFIN3EU,
    kFIN3NE,
    kFIN3NoPunch,
    kFin1Dom,
    kFIN4NA2,
    kFIN4EU,
    kFIN4NE,
    kFIN4NoPunch,
    kFin2Dom,
};

// DMPAPER codes the judgements name.
constexpr std::int32_t kPaperLetter = 1;
constexpr std::int32_t kPaperLegal = 5;
constexpr std::int32_t kPaperStatement = 6;
constexpr std::int32_t kPaperExecutive = 7;
constexpr std::int32_t kPaperA3 = 8;
constexpr std::int32_t kPaperA4 = 9;
constexpr std::int32_t kPaperA5 = 11;
constexpr std::int32_t kPaperB4 = 12;
constexpr std::int32_t kPaperB5 = 13;
constexpr std::int32_t kPaperFolio = 14;
constexpr std::int32_t kPaperP16K = 93;

// Orientation bits of a tray's paper.
constexpr int kTrayPortrait = 0;
constexpr int kTrayLandscape = 1;

// What every paper judgement of one call starts from, read anew at each call.
struct PaperInputs {
    std::int32_t paper;     // the output paper (ResolveOutputPaper)
    bool landscape;         // the printed sheet is landscape (IsSheetLandscape)
    bool portraitTray;      // the source tray (for Auto a usable tray) holds it with bit 0
    bool landscapeTray;     // ... with bit 1
    std::uint32_t modelKind; // model kind number of the driver record
};

// The inputs of the context as they stand now.
PaperInputs ReadPaperInputs(SettingsContext* context);
// The model kind number of the context's driver record (slot 36); 0 without one.
std::uint32_t ModelKindOf(const SettingsContext* context);

// 1 when the option field is set.
int IsOptionSet(SettingsContext* context, FinisherOption option);
// The family's presence test.
int IsFinisherPresent(SettingsContext* context, Finisher family);
// 1 when the paper is on the family's paper list or, asked with extras, one of its extra sizes.
int IsFamilyPaper(SettingsContext* context, Finisher family, std::int32_t paper, bool extras);
// The family's short-edge test: 1 when the paper is not on the family's short-edge list (FIN4 has
// its own list, the other punching families share one); 0 for families that do not punch.
int IsFamilyShortEdgePaper(SettingsContext* context, Finisher family, std::int32_t paper);
// 1 when the paper is one of the long papers.
int IsLongOutputPaper(SettingsContext* context, std::int32_t paper);
// 1 when the source tray (for Auto a usable tray) holds the paper with the orientation bit.
int SourceTrayHolds(SettingsContext* context, std::int32_t paper, int orientation);

// FinBF11's feed judgements, without its presence test: the long papers fed portrait (PortSet),
// Letter, A4 or B5 fed landscape (LandSet), A4 or Letter fed portrait (A4/Letter set), and the
// papers of the middle staple fed portrait (middle set; Legal only on machine kind 151).
struct FinBF11Feeds {
    bool portSet;
    bool landSet;
    bool a4LetterSet;
    bool middleSet;
};
FinBF11Feeds ReadFinBF11Feeds(SettingsContext* context, const PaperInputs& in);

// Values of the punch-type and staple-type fields of a family (0 for a family that has none).
std::int32_t PunchTypeSupport(SettingsContext* context, Finisher family);
std::int32_t StapleTypeSupport(SettingsContext* context, Finisher family);
