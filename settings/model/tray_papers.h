// The papers of the trays: which settings describe each tray kind, which trays automatic
// selection may use, whether a tray holds a paper in an orientation, and the paper size classes
// and tray lists of the machines that have them.
//
// Tray kinds are DMBIN codes: 1 tray 1, 3 tray 2, 2 tray 3, 256 tray 4, 261 tray 5, 262 tray 6,
// 263 tray 7, 11 the large-capacity tray, 4 the bypass (manual or multi form, by the model kind
// and the installed options), 286 the cover feeder (GetTrayPaper only), 7 automatic selection.
// A tray's paper is a DMPAPER code in a 16-bit setting, compared as an unsigned 16-bit value; its
// orientation a bit (0 portrait, 1 landscape); its lock a bit (1 keeps it out of automatic
// selection; a tray named directly is used whatever its lock). A tray whose paper setting is 0
// holds no known paper and matches no paper. Settings are read through the cached readers
// (field_readers.h); nothing here changes a setting. A null context answers 0 everywhere and
// writes no output.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// Tray kinds (DMBIN codes) used by the lookups.
constexpr std::uint32_t kTrayKindTray1 = 1;
constexpr std::uint32_t kTrayKindTray3 = 2;
constexpr std::uint32_t kTrayKindTray2 = 3;
constexpr std::uint32_t kTrayKindManual = 4;
constexpr std::uint32_t kTrayKindAuto = 7;
constexpr std::uint32_t kTrayKindLargeCapacity = 11;
constexpr std::uint32_t kTrayKindTray4 = 256;
constexpr std::uint32_t kTrayKindTray5 = 261;
constexpr std::uint32_t kTrayKindTray6 = 262;
constexpr std::uint32_t kTrayKindTray7 = 263;
constexpr std::uint32_t kTrayKindCoverFeeder = 286;

// 1 when the tray of the kind (for Auto: some usable tray, in the order of automatic selection)
// holds the paper with that orientation bit; 0 for a kind without a tray.
int TrayMatchesPaper(const SettingsContext* context, std::uint32_t trayKind, std::int32_t paper,
                     std::int32_t orientation);
// TrayMatchesPaper with the source tray (dmDefaultSource, 13) as the kind.
int SourceTrayMatchesPaper(const SettingsContext* context, std::int32_t paper, std::int32_t orientation);
// As SourceTrayMatchesPaper, but Auto stands for tray 1 unless ModelHasAutoTray.
int SourceTrayMatchesPaperNoAuto(const SettingsContext* context, std::int32_t paper,
                                 std::int32_t orientation);
// 1 for the model kinds whose automatic selection searches all trays (138, 142, 144, 146, 149,
// 150, 151, 157, 158; 145 and 148 when the machine sub-kind is 1); else 0.
int ModelHasAutoTray(const SettingsContext* context);
// For the source tray: 1 when it holds the paper with orientation bit 0, 2 with bit 1, 0 when it
// holds another paper or the kind has no tray; for Auto the OR over all usable trays (0 to 3).
int TrayPaperOrientations(const SettingsContext* context, std::int32_t paper);
// 1 when the tray of the kind (for Auto: some usable tray) holds the paper, orientation ignored.
int TrayHoldsPaper(const SettingsContext* context, std::uint32_t trayKind, std::int32_t paper);
// Writes the tray's paper and orientation bit for the kinds 1, 2, 3, 4 (when the bypass exists),
// 11, 256, 261, 262, 263 and 286 and answers 1; leaves both outputs unchanged and answers 0 for
// any other kind. A null output is not written.
int GetTrayPaper(const SettingsContext* context, std::uint32_t trayKind, std::int16_t* paper,
                 std::int32_t* orientation);

// The size class (1-3) of the paper in the machine's class table (vdmMachineID 144 and 158 have
// one); 0 when the paper is not in it or the machine has none.
int GetPaperClass(const SettingsContext* context, std::int32_t paper);
// 1 when a tray of the machine's tray list holds the paper with that orientation bit; 0 for a
// machine without a list.
int AnyTrayHoldsPaper(const SettingsContext* context, std::int32_t paper, std::int32_t orientation);
// 1 when a tray of the machine's tray list holds a paper of that class (compared as 8-bit values)
// with that orientation bit; 0 for a machine without a list.
int AnyTrayHoldsPaperClass(const SettingsContext* context, std::int32_t paperClass, std::int32_t orientation);

// 1 unless a selected tray is the bypass (kind 4): the source tray, or the tray of an insert that
// is on (cover, mark sheet, back cover, reverse cover, chapters).
int NoManualTraySelected(const SettingsContext* context);
// 1 when one of the chapter trays wdmChapterUseTray1-7 (997-999, 1005-1008) is the bypass.
int ChapterUsesManualTray(const SettingsContext* context);
