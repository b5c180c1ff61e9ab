// Private to the computed rule fields: the inputs every paper judgement starts from and the family
// questions the field files share.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_readers.h"
#include "settings/model/finisher_papers.h"
#include "names/field_dictionary.h"

#include <cstdint>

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

// What every paper judgement of one call starts from.
struct PaperInputs {
    std::int32_t paper;      // the output paper (ResolveOutputPaper)
    bool landscape;          // the printed sheet is landscape (IsSheetLandscape)
    bool portraitTray;       // the source tray (for Auto a usable tray) holds it with bit 0
    bool landscapeTray;      // ... with bit 1
    std::uint32_t modelKind; // model kind number of the driver record
};

// The edge judgements of one call: P and L, whether the source tray feeds the output paper with
// orientation bit 0 or 1, and S, whether the sheet is landscape. The top edge is served by a
// portrait feed of a portrait sheet or a landscape feed of a landscape sheet; the side edge by
// the other two.
struct Edges {
    bool portrait;  // P
    bool landscape; // L
    bool sheet;     // S
    bool Top() const { return (portrait && !sheet) || (landscape && sheet); }
    bool Side() const { return (portrait && sheet) || (landscape && !sheet); }
};

// The inputs of the context as they stand now; within a transact walk they are read once until
// the settings are written (RecallPaperInputs).
PaperInputs ReadPaperInputs(SettingsContext* context);
// 1 when the installed-option field of the reader is set.
int IsOptionSet(const SettingsContext* context, ReaderSlot option);
// The family's presence test.
int IsFinisherPresent(const SettingsContext* context, FinisherFamily family);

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

// The value of a finisher field (723-817); 0 for an id that is none.
std::int32_t FinisherFieldValue(SettingsContext* context, FieldId fieldId);
// Values of the punch-type and staple-type fields of a family (0 for a family that has none).
std::int32_t PunchTypeSupport(SettingsContext* context, FinisherFamily family);
std::int32_t StapleTypeSupport(SettingsContext* context, FinisherFamily family);
