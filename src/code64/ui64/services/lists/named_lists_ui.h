// The named lists of the user-interface library: presets, quality sets, stamps and user paper
// sizes kept in the context's settings INI, each entry naming a settings file or holding the
// entry's fields in a section of its own; the rebuilding of every list after the settings were
// loaded; the default stamps and user paper sizes of the model INI; the choice of a free settings
// file name; the printer fonts and the font substitution table of a sheet; the dispatch of window
// messages to the feature modules; and two small tables of the control painters.
//
// The settings INI can be written by every user of the printer: a file path read from it is used
// only when it names a file of the lists' folders (and is written only through the checks of
// safe_paths.h); any other entry is refused, reported and skipped. Only the sixteen presets that
// an index addresses (0 to 15) are rebuilt, and a count read from the INI never makes a loop run
// beyond the entries a list can hold. Every operation that saves answers 0 when a save failed,
// so that the user is never told that unsaved settings were saved.
#pragma once

#include "platform/wintypes.h"

#include "names/field_dictionary.h"
#include "settings/core/public/fields.h"

#include <cstddef>
#include <iterator>
#include <cstdint>

struct SettingsContext;
struct PageRecord;
struct ControlRecord;

namespace gryn::ui {

// The presets an index addresses, and the most entries a quality or stamp list is worked through.
inline constexpr int kPresetIndexCount = 16;
inline constexpr int kMaxListEntries = 256;
// The ten user paper sizes.
inline constexpr int kUserSizeRows = 10;
// The characters of a key of the lists with its terminator, and of a settings file name buffer.
inline constexpr std::size_t kListKeyCapacity = 40;
inline constexpr std::size_t kVstNameCapacity = 1025;

// The fields of a user paper size and of a stamp, in the order their keys are written and read.
inline constexpr FieldId kUserSizeFieldIds[] = {FieldId::wdmFreeSizeName, FieldId::wdmFreeSizeWidth,
                                                FieldId::wdmFreeSizeLength, FieldId::wdmFreeSizeTray,
                                                FieldId::wdmFreeSizeOrient};
static_assert(std::size(kUserSizeFieldIds) == 5);
inline constexpr FieldId kStampFieldIds[] = {
    FieldId::vdmWmKind,           FieldId::wdmWmOpaque,
    FieldId::wdmWmUnit,           FieldId::wdmWmDensity,
    FieldId::wdmWmEffect,         FieldId::wdmWmPosi,
    FieldId::wdmWmPosiTile,       FieldId::wdmWmPage,
    FieldId::wdmWmStartPage,      FieldId::wdmWmEndPage,
    FieldId::wdmWmAngle,          FieldId::vdmWmID,
    FieldId::wdmWmFontName,       FieldId::wdmWmFontPoint,
    FieldId::wdmWmColor,          FieldId::wdmWmColorR,
    FieldId::wdmWmColorG,         FieldId::wdmWmColorB,
    FieldId::wdmWmFontStyle,      FieldId::wdmWmFontScale,
    FieldId::wdmWmChar,           FieldId::wdmWmImage,
    FieldId::wdmWmCharName,       FieldId::wdmWmImageName,
    FieldId::wdmWmFont,           FieldId::wdmWMPrinterStamp2PlanePrint,
    FieldId::wdmWMFuncSelectOrder};
static_assert(std::size(kStampFieldIds) == 27);

// --- Presets.

// Loads preset index (LoadPresetUi of "PresetList%d"); an index outside 0 to 15 empties
// wdmPresetName and wdmPresetComment and loads nothing (answer 0).
int SelectPreset(SettingsContext* context, int index);
// Loads the preset named under the key: from its in-memory snapshot when one is held; else its
// file (the file of "PresetList0" when the key is empty) in mode 0x8004. A file that is refused
// (outside the lists' folders), unreadable, of another header or whose key settings differ from
// the locks is replaced by preset 0: the key's entry is emptied in the INI and warning
// kMessageSettingsFileNotLoadable (settings_files_ui.h) is shown once with the file's path. Then
// wdmPresetName and wdmPresetComment from the key's "Name" and "Comment", the stamp check (a watermark naming
// a stamp of the list of kind 1-3 loads it; an id beyond the list switches the watermark off), the snapshot
// packed and feature event 11. 1 when the preset's own settings were loaded, 0 when preset 0 stood in or
// nothing was loaded.
int LoadPresetUi(SettingsContext* context, LPCWSTR key);
// The text of the preset named under the key from the printer's section of the settings INI:
// part 1 its name (the key followed by "Name"), part 2 its comment ("Comment"), into the buffer of
// capacity characters (terminated, cut to fit; empty when absent). Answers its length; 0 for a
// null key or buffer, a capacity of 0 or another part (the buffer then emptied when it has room).
int GetPresetListText(SettingsContext* context, LPCWSTR key, int part, LPWSTR buffer, std::size_t capacity);
// Saves the current settings into the preset file named under the key (mode 4; a path outside
// the lists' folders, of another kind or through a link is refused and reported), writes the key's
// "Name" and "Comment" from wdmPresetName and wdmPresetComment (one line each) and frees the
// preset snapshots. 1 when the file and both texts were written, else 0.
int SavePresetEntry(SettingsContext* context, LPCWSTR key);
int SavePresetByIndex(SettingsContext* context, int index);
// 1 unless the file's "Readonly" in the section of the printer's name reads 1.
int IsSettingsFileWritable(SettingsContext* context, LPCWSTR path);
// 0 for an index outside 0 to 15 or an entry that is refused; 1 for an empty entry; else the
// writability of its file.
int IsPresetWritable(SettingsContext* context, int index);
// Rebuilds the files of the presets 0 to 15 below the count, inside an undo frame that puts the
// current settings back: each preset with its language companion (the file's base name with
// "vsd" in the shared data folder, restored under the language code when it exists and is no
// link) is loaded and saved again, its "Readonly" value kept. Entries that are empty or refused
// are skipped. 1 when every preset that was rebuilt was saved, else 0.
int ReloadPresetList(SettingsContext* context);
// The places of wdmPresetName (37 bytes) and wdmPresetComment (513 bytes) in the settings; null
// without a context.
BYTE* PresetNameBuffer(SettingsContext* context);
BYTE* PresetCommentBuffer(SettingsContext* context);

// --- Quality sets.

// Saves the current settings into the set's file named under the key (mode 16, checked as the
// presets are) and writes the key with "Name" from wdmUserSetName. 1 when both were written.
int SaveQualitySetEntry(SettingsContext* context, LPCWSTR key);
int SaveQualitySetByIndex(SettingsContext* context, int index);
// wdmUserSetName from "qualityname" of the language section of the set's "vsq" companion beside
// its per-user copy. 1 when the entry names a usable file, else 0 (the name then unchanged).
int LoadQualitySetEntry(SettingsContext* context, LPCWSTR key);
int LoadQualitySetByIndex(SettingsContext* context, int index);
// Under an undo frame, for each set below "QualityCount" (at most kMaxListEntries): its per-user
// copy and its file restored, then saved again with its name. 1 when every save succeeded.
int RefreshQualityList(SettingsContext* context);
// Appends the set as entry "QualityCount" (path and name, one line each), then raises the count.
// 1 when all three writes succeeded; 0 for a null argument or a failed write (the count is
// raised only over a complete entry).
int AppendQualityList(SettingsContext* context, LPCWSTR path, LPCWSTR name);
// AppendQualityList with the name, or "NoName" for none; the INI path and number are not used.
int AddQualityEntry(LPCWSTR iniPath, LPCWSTR path, LPCWSTR name, int number, SettingsContext* context);
// "qualityname" of the section of the quality file into the buffer of 260 characters; 1 when it
// is not empty.
int SetQualityName(LPCWSTR path, LPCWSTR section, LPWSTR buffer);
// "QualityList%d", with "Name" appended when withName is 1, into the buffer of capacity
// characters (emptied when it does not fit); the buffer.
LPWSTR QualityListKey(LPWSTR buffer, std::size_t capacity, int index, int withName);
// "QualityCount" := "0"; 1 when written.
int ClearQualityList(SettingsContext* context);

// --- Stamps.

// After stamp d was deleted: stamps d + 1 to the end move down by one (each loaded and saved one
// place lower under an undo frame), the count becomes one less and the preset snapshots are freed.
// 1 when every stamp was saved; 0 (nothing changed) for an index outside the list.
int RenumberStamps(SettingsContext* context, int deleted);
// Under an undo frame every stamp is loaded and saved again at its place; 1 when every save
// succeeded.
int ResaveStamps(SettingsContext* context);
// "StampCount" of the model INI's language section (0 when absent or negative).
int DefaultStampCount(SettingsContext* context);
// The stamp fields (mode 32) from the model INI's section of stamp n. The restore's answer.
int LoadDefaultStamp(SettingsContext* context, int n);
// "StampCount" of the file's section (0 when absent or negative, or for null arguments).
int StampCountOfFile(LPCWSTR path, LPCWSTR section);
// The stamp fields of stamp n from the file, as LoadDefaultStamp reads the model INI.
int LoadStampFromFile(LPCWSTR path, LPCWSTR section, int n, SettingsContext* context);
// 1 when the file has the section of stamp n in the context's language, with at least one line.
int FileHasStampSection(LPCWSTR path, int n, SettingsContext* context);

// --- User paper sizes.

// Fills the ten rows of the work area's user paper size table with their defaults: the names of
// the strings 109-118 (plain and decorated) and width, length, tray and orientation from the
// model INI's sections of the sizes (defaults 9921, 14031, 4 and 1: A4 portrait). 1.
int LoadFreeSizes(SettingsContext* context);
// Under an undo frame each row of the table is copied into the fields 915-919 and saved as its
// size; 1 when every save succeeded.
int ReloadUserSizes(SettingsContext* context);
// The same with each size first loaded from the INI.
int ReloadFreeSizeList(SettingsContext* context);
// "FreeSizeCount" of the model INI's language section when it is exactly 10, else 0.
int DefaultFreeSizeCount(SettingsContext* context);
// "FreeSizeCount" := count in the language section of the context's INI; 1 when written.
int SetFreeSizeCount(SettingsContext* context, int count);
// Clears wdmFreeSizeName, wdmFreeSizeWidth and wdmFreeSizeLength and restores the user-size
// fields (mode 128) from the model INI's section. The restore's answer.
int LoadUserSizeFileUi(SettingsContext* context, LPCWSTR section);
int LoadDefaultUserSize(SettingsContext* context, int n);

// --- Preset and quality-set files.

// Makes sure that the preset of the index has a user settings file of its own.
void SaveStampEntry(SettingsContext* context, int presetIndex);
// Saves the current settings (mode 16 / 4) into the settings file named under the key of the
// printer's section of the settings INI. A path that does not name a file of the lists' folder
// (".vst", ".vsr" or ".vsq"), or that runs through a link, is refused and reported
// (RefusedPaths, LastPathRefusal): nothing is written. 1 when saved.
int SaveQualitySetFileUi(SettingsContext* context, LPCWSTR key);
// The same in mode 4, then the 16 in-memory preset copies are freed.
int SavePresetFile(SettingsContext* context, LPCWSTR key);
// SavePresetFile with the key "PresetList" and the index.
int SavePresetFileByIndex(SettingsContext* context, int presetIndex);

// --- Others.

// The first of "user0000.vst" to "user9999.vst" in the data folder of the lists (the user's data
// folder on a terminal server for a context not made by an installation, else the shared one)
// whose file holds no "VstMachine" in the printer's section, and that is neither a link nor a
// folder, into the buffer of capacity characters. 1 with the path; 0 with the buffer emptied when
// every name is taken or the folder cannot be found.
int FindFreeUserVstName(SettingsContext* context, LPWSTR buffer, std::size_t capacity);
// The device fonts and then the option fonts of the settings: their count, and the name of font
// n ("" for n out of range).
int GetPrinterFontCount(SettingsContext* context);
LPCWSTR GetPrinterFontName(SettingsContext* context, int n);
// The printer font of the first substitution whose TrueType face equals the face exactly, else
// (also without a table) the name of printer font 0.
LPCWSTR FindFontSubstitute(SettingsContext* context, LPCWSTR face);
// Sets a new substitution table of count rows of 128 bytes (copied). The first change while no
// table is set aside moves the current one aside for a cancel. A null table loads the default
// table of printer data instead. 1 when installed; 0 for a count outside 0 to 4096, or when the
// table cannot be stored (the table in force then stays as it is).
int SetFontSubstTable(SettingsContext* context, std::int32_t count, const void* table);
// The window message to the feature modules' message handlers in order, until one answers non-zero;
// that answer, 0 when none did.
std::int64_t RunExtensionCallbacks(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                   std::int64_t lparam);
// The image id of the control's option (its disabled image when the control's state bits 0x4 or
// 0x8 are set and the row has one); 0 when no row matches. The tip string id of the row (0 none).
std::uint16_t GetOptionImageId(const ControlRecord* control, std::uint16_t option);
std::uint16_t GetOptionTipId(const ControlRecord* control, std::uint16_t option);
// The same by control id and state word, for callers without a control record.
std::uint16_t OptionImageIdOf(std::int16_t controlId, std::uint16_t state, std::uint16_t option);
std::uint16_t OptionTipIdOf(std::int16_t controlId, std::uint16_t option);
// Clears the context's label string id, then sets it from the control label table row of the
// control's id; the string id (0xFFFF: the control shows a text of its own), 0 when no row matches.
std::uint16_t SetControlLabelStringId(SettingsContext* context, const ControlRecord* control);
void ClearControlLabelStringId(SettingsContext* context);

} // namespace gryn::ui
