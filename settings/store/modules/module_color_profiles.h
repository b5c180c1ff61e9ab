// The colour-profile module (row 2 of the feature-module table): the user colour-matching
// profiles kept in the settings INI, the built-in functions that add, edit, delete and load them,
// the events it answers, its computed rule fields and the colour-matching values it remembers.
//
// A profile is a named set of a colour-matching mode text and a profile-file path, kept as
// section "ColorMatching%d%s" (0-based number, language code) of the settings INI and counted by
// "CmmCount" in the language section. The four colour-matching fields hold 200 + n to point at
// user profile n; values below 200 are the model's own settings and are never touched here.
//
// The texts reach the settings through the controls of the user-interface library's pages: the
// mode and path controls of page 4011 and the selection control of page 4010 carry the fields
// the module reads and writes (the field of the control's model entry). Without a page table (the
// settings and rendering libraries) a missing control skips its part of an operation.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/pages.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>

// A field value of kCmmValueBase + n points at user profile n. The values are bytes, so at most
// kCmmProfileLimit profiles can be pointed at; the counts read from the settings INI are bounded
// by it.
constexpr int kCmmValueBase = 200;
constexpr int kCmmProfileLimit = 56;
// Characters of a profile's text with the terminator (texts of at most 260 characters).
constexpr std::size_t kCmmTextChars = 261;
// Characters of a profile's section name with the terminator.
constexpr std::size_t kCmmSectionChars = 40;

// Pages and controls of the profile dialogs.
constexpr std::int16_t kCmmSelectPage = 4010;    // VPD_IDD_DIALOG_USER_ICMMODE
constexpr std::int16_t kCmmSelectControl = 2256; // the selected profile (200 + index)
constexpr std::int16_t kCmmProfilePage = 4011;   // VPD_IDD_CMMADDPROFILE
constexpr std::int16_t kCmmModeControl = 2823;   // the profile's colour-matching mode text
constexpr std::int16_t kCmmPathControl = 2825;   // the profile's file path

// Built-in function ids of the module.
constexpr std::uint16_t kCommandCmmAdd = 111;
constexpr std::uint16_t kCommandCmmDelete = 112;
constexpr std::uint16_t kCommandCmmEdit = 113;
constexpr std::uint16_t kCommandCmmGetAll = 114; // 114-117: load the profile of 133, 961, 962, 963
constexpr std::uint16_t kCommandCmmSetAll = 118; // 118-121: save into the profile of the same
constexpr std::uint16_t kCommandCmmEditOk = 122;
constexpr std::uint16_t kCommandCmmAddOk = 123;
constexpr std::uint16_t kCommandCmmGetDataId = 124;

// Events of the module and their records.
// 15: the user lists carried into a new settings INI (sent by the user-interface library).
struct CmmCopyCountsEvent {
    LPCWSTR source;      // the settings INI the counts come from
    LPCWSTR destination; // the new settings INI
    std::int32_t keep;   // non-zero: a "CmmCount" the destination has is kept
};
// 16: a value text (ValueTextRequest of resource_strings.h); value ids 565-580 name profiles 0-15.
constexpr std::uint64_t kCmmFirstValueText = 565;
constexpr std::uint64_t kCmmLastValueText = 580;
// 34, 35: a page's sub-dialog cancelled or accepted (the text-entry module calls
// RestoreRememberedCmmFields and ClearRememberedCmmFields on them).
struct PageEventRecord {
    const PageRecord* page;
};
// 36: repair the colour-matching fields from the current quality set (no record).
// 56: the preview picture of a control; the answer is the picture's offset.
struct PreviewPictureEvent {
    std::int32_t control;  // dialog control id
    std::uint16_t picture; // picture id
    std::int64_t answer;
};
// 58: whether a control's scroll bar is shown.
struct ScrollBarEvent {
    std::int32_t control; // dialog control id
    std::int64_t answer;
};

// --- The profile list in the settings INI.

// "CmmCount", "CmmDefault" and "CmmMax" of the language section (GetLanguageCodeOfSetting) of the
// context's settings INI; defaults 0, 4 and 16. A negative or unreadable value reads as 0, a value
// above kCmmProfileLimit as kCmmProfileLimit. 0 for a null context.
int GetCmmCount(SettingsContext* context);
int GetCmmDefault(SettingsContext* context);
int GetCmmMax(SettingsContext* context);
// Writes "CmmCount" as decimal text. 1, or 0 (nothing written) for a null context, a count outside
// 0-kCmmProfileLimit or a failed write.
int SetCmmCount(SettingsContext* context, int count);
// The section name of profile n ("ColorMatching%d%s") into the buffer of capacity characters
// (at least kCmmSectionChars); answers the buffer, or null (buffer untouched) for a null argument,
// a negative n or a buffer too small.
LPWSTR FormatCmmSection(SettingsContext* context, LPWSTR buffer, std::size_t capacity, int n);

// The selection control (2256 of page 4010), the mode control and the path control (2823 and
// 2825 of page 4011); null when the page or control is absent.
ControlRecord* GetCmmSelectionOption(SettingsContext* context);
ControlRecord* GetCmmModeOption(SettingsContext* context);
ControlRecord* GetCmmProfilePathOption(SettingsContext* context);
// The field a control carries: the settings field bound to its model entry; null for a null
// control or an entry that binds none. The field belongs to the context's dictionary.
FieldDescriptor* CmmControlField(SettingsContext* context, const ControlRecord* control);

// Writes profile n's mode and path texts (empty for a negative n; profile 0 for n at or above the
// count) into the fields of the mode and path controls' model entries. A missing control or field
// skips its text.
void LoadCmmProfile(SettingsContext* context, int n);
// The same into the fields FindFieldByKey gives for the controls' model-entry ids.
void LoadCmmProfileByKey(SettingsContext* context, int n);
// Writes the texts of the mode and path controls' fields into profile n's section (line breaks
// become blanks); nothing for n outside 0..count-1; a missing control skips its key.
void SaveCmmProfile(SettingsContext* context, int n);
// Removes profile n: each later profile moves down one section (its texts copied section to
// section, whatever controls exist; the settings are not touched), then the count drops by one.
// Sections beyond the new count stay in the file. Answers 1 when deleted; 0 for n outside
// 0..count-1, and when a move fails (the count then stays, so no profile is lost).
int DeleteCmmProfile(SettingsContext* context, int n);

// The profile index of a colour-matching value: value - 200 when that is 0..count-1, else -1.
int CmmIndexOfValue(SettingsContext* context, std::int64_t value);
// CmmIndexOfValue of the field's value (-1 for no such field).
int CmmIndexOfItem(SettingsContext* context, FieldId fieldId);
// CmmIndexOfValue of the field of the selection control; -1 without the control or its field.
int CmmIndexOfSelection(SettingsContext* context);

// Whether a profile file may be used: the check a library plugged in (SetCmmProfileCheck; the
// user-interface library checks the profile's header), else 1 for every file (the settings and
// rendering libraries). Plugging is not locked: done at process attach.
int CheckCmmProfileFile(LPCWSTR path);
void SetCmmProfileCheck(int (*check)(LPCWSTR path));
// Computed rule fields 1292-1294: 1292 is 1 when the selection is below "CmmDefault" (a profile
// installed with the driver, or none); 1293 is 1 when the list is full ("CmmCount" at or above
// "CmmMax"); 1294 is 1 when the path control exists and CheckCmmProfileFile accepts its text.
// 0 for every other id and for a null context.
std::int32_t ComputeCmmJudgeField(SettingsContext* context, FieldId fieldId);

// --- Remembered colour-matching values.

// After a deletion: remembers the value of the colour-matching field the adjustment selects
// (vdmAdjustMode 0: 133; else by vdmAdjustObject 0, 1, 2: 961, 962, 963; other objects nothing).
void RememberCmmField(SettingsContext* context);
// For a page with kPageFlagUserQuality whose sub-dialog was cancelled: writes the remembered
// values back, repairs the fields (event 36), saves the current user quality set, and sends event
// 35 for the page. Nothing for a null or other page.
void RestoreRememberedCmmFields(SettingsContext* context, const PageRecord* page);
// For a page with kPageFlagUserQuality: forgets the remembered values.
void ClearRememberedCmmFields(SettingsContext* context, const PageRecord* page);
// When a user quality set is current: each colour-matching field that points at a profile that no
// longer exists takes the value stored in the quality set. The settings are otherwise left as
// they were (the set is read through the undo stack).
void RepairCmmFieldsFromQualitySet(SettingsContext* context);

// --- The module's handlers.

// Built-in functions 111-124 (each answers 1); 0 for every other id.
std::int32_t RunColorProfileCommand(SettingsContext* context, std::uint16_t command, void* data);
// Events 15, 16, 36, 56 and 58 (answers as the records above say); 0 for every other event, and
// for 15, 16, 56 and 58 without a record.
std::int32_t HandleColorProfileEvent(SettingsContext* context, FeatureEvent event, void* argument,
                                     void* data);

// Plugs the module into its row, its computed fields into the rule fields and its profile
// operations into the special-item query. Run at process attach.
void InstallColorProfileModule();
