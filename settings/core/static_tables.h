// Small constant tables of the settings engine and their lookups: custom media slots, lock keys,
// resolutions, languages, field enumerations and groups, device code maps, size limits and the
// model constants.
//
// Every table is constant data of the library: callers never free or change what an accessor
// answers. Tables that end with a zero row say so; their counts below leave that row out.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>

// --- Row layouts.

// A custom media slot: slot number (1-16), option value of the slot's media type option, and
// the fields of its base media type, name and name character set.
struct CustomMediaSlot {
    std::int16_t slot;
    std::int16_t option;
    FieldId quotaField;
    FieldId nameField;
    FieldId charSetField;
};
static_assert(sizeof(CustomMediaSlot) == 10);

// A lock key and the field that a lock command with that key resets.
struct LockFieldPair {
    std::int16_t key;
    FieldId field;
};
static_assert(sizeof(LockFieldPair) == 4);

// A resolution code and its resolution in dots per inch.
struct ResolutionEntry {
    std::int16_t code;
    std::int16_t xDpi;
    std::int16_t yDpi;
};
static_assert(sizeof(ResolutionEntry) == 6);

// A user-interface language: language id, Windows primary and sublanguage ids (0: any), flags
// and the two-letter code. The table ends with a row whose numbers are all 0xFFFF.
struct LanguageEntry {
    std::uint16_t id;
    std::uint16_t primary;
    std::uint16_t sublanguage;
    std::uint16_t flags;
    WCHAR code[3];
};
static_assert(sizeof(LanguageEntry) == 14);

// A row of the field enumeration table (a field id and its valid values) or of the field group
// table (field id -1 and the group's field ids).
struct FieldValueList {
    std::int16_t fieldId;
    std::uint32_t count;
    const std::int32_t* values;
};
static_assert(sizeof(FieldValueList) == 16);

// A field whose node is stood for by an option of another UI item.
struct FieldOptionLink {
    FieldId field;
    std::int16_t entry;
    std::int16_t option;
};
static_assert(sizeof(FieldOptionLink) == 6);

// A row of a device code map: a driver value (a field id, a driver tray value, a paper size or
// a media type) and the code by which the printer reports it.
struct DeviceCodeRow {
    std::int32_t value;
    std::int32_t code;
};
static_assert(sizeof(DeviceCodeRow) == 8);

// A paper alias: the paper, its substitute and the field that decides.
struct PaperAlias {
    std::uint16_t paper;
    std::uint16_t substitute;
    FieldId conditionField;
};
static_assert(sizeof(PaperAlias) == 6);

// Custom paper size limits in 1/1200 inch for a platform (1 Windows 9x, 2 Windows NT, 3 both)
// and a paper key: maximum and minimum of both dimensions, for the inch and the metric unit.
struct SizeLimitRow {
    std::int16_t platform;
    std::int16_t paperKey;
    std::int16_t secondKey;
    std::int32_t inchMax1;
    std::int32_t inchMin1;
    std::int32_t inchMax2;
    std::int32_t inchMin2;
    std::int32_t metricMax1;
    std::int32_t metricMin1;
    std::int32_t metricMax2;
    std::int32_t metricMin2;
};
static_assert(sizeof(SizeLimitRow) == 40);

// The size limits of the models whose bits are set (bit i - 1: the model at place i of the
// driver's model list).
struct ModelSizeLimits {
    std::uint64_t models;
    const SizeLimitRow* table;
};
static_assert(sizeof(ModelSizeLimits) == 16);

// --- Row counts (without the zero row that ends a table).

constexpr std::size_t kCustomMediaSlotCount = 16;
constexpr std::size_t kLockKeyCount = 1976;
constexpr std::size_t kResolutionCount = 15;
constexpr std::size_t kLanguageCount = 19;
constexpr std::size_t kFieldEnumerationCount = 259;
constexpr std::size_t kFieldGroupCount = 13;
constexpr std::size_t kFieldOptionLinkCount = 11;
constexpr std::size_t kOptionCodeCount = 10;
constexpr std::size_t kFinisherOptionCodeCount = 8; // no zero row
constexpr std::size_t kTrayCodeCount = 13;
constexpr std::size_t kTrayOverrideCount = 6;
constexpr std::size_t kPaperCodeCount = 62;
constexpr std::size_t kPaperCodeRotatedCount = 35;
constexpr std::size_t kMediaCodeCount = 63;
constexpr std::size_t kSizeLimitCount = 2;
// Characters of a model code string, without the terminator.
constexpr std::size_t kModelCodeLength = 14;

// --- Table accessors.

// The 16 custom media slots, then a zero row.
const CustomMediaSlot* GetCustomMediaSlots();
// The 1976 lock keys (10000-11976 without 11922) in key order, then a zero row.
const LockFieldPair* GetLockFieldPairs();
// The 15 resolution codes in lookup order, then a zero row.
const ResolutionEntry* GetResolutionTable();
// The 19 languages in search order, then the 0xFFFF row.
const LanguageEntry* GetLanguageTable();
// The 259 rows of the field enumeration table, then a zero row.
const FieldValueList* GetFieldEnumerationTable();
// The 13 field groups (numbers 0-12), then a zero row; *rowCount (when given) receives 14.
const FieldValueList* GetFieldGroupTable(std::size_t* rowCount = nullptr);
// The 11 field option links, then a zero row; and their count.
const FieldOptionLink* GetFieldOptionLinks();
// Installed-option fields and their device option codes (10 rows and a zero row).
const DeviceCodeRow* GetOptionCodeMap();

// Tray maps (13 rows and a zero row each): the tray fields of a family (vdmTrayField<n>,
// vdmTrayOrient<n>, vdmTray<n>Paper, vdmTray<n>Media, vdmTrayLock<n>) and their device tray
// codes; the bin map holds driver tray values (dmDefaultSource) instead of fields.
const DeviceCodeRow* GetTrayFieldCodeMap();
const DeviceCodeRow* GetTrayOrientCodeMap();
const DeviceCodeRow* GetTrayPaperCodeMap();
const DeviceCodeRow* GetTrayMediaCodeMap();
const DeviceCodeRow* GetTrayLockCodeMap();
const DeviceCodeRow* GetTrayBinCodeMap();
// Override maps of the same six kinds (6 rows and a zero row each), used in place of the regular
// maps when their first row is not zero.
const DeviceCodeRow* GetTrayFieldCodeMapOverride();
const DeviceCodeRow* GetTrayOrientCodeMapOverride();
const DeviceCodeRow* GetTrayPaperCodeMapOverride();
const DeviceCodeRow* GetTrayMediaCodeMapOverride();
const DeviceCodeRow* GetTrayLockCodeMapOverride();
const DeviceCodeRow* GetTrayBinCodeMapOverride();

// Paper sizes and device paper codes, paper fed in the first orientation (62 rows) and in the
// other one (35 rows); media types and device media codes (63 rows). Each ends with a zero row.
const DeviceCodeRow* GetPaperCodeMap();
const DeviceCodeRow* GetPaperCodeMapRotated();
const DeviceCodeRow* GetMediaCodeMap();

// The locale paper list: sizes for the small locale papers, the separator 1027, sizes for the
// large ones, 0. Empty as built: a single 0.
const std::int32_t* GetLocalePaperList();
// The paper aliases, ended by a zero row. Empty as built: the zero row alone.
const PaperAlias* GetPaperAliasTable();
// The default size limits (2 rows and a zero row).
const SizeLimitRow* GetDefaultSizeLimitTable();
// The size limits of single models, ended by a zero row. Empty as built: the zero row alone.
const ModelSizeLimits* GetModelSizeLimitTables();
// The model code string (kModelCodeLength characters and a terminator) for a driver type: the
// first for driver type 0, the second for any other; only the low 8 bits of the type count.
const char* ModelCodeString(std::uint32_t driverType);

// --- Lookups and predicates.

// The row of a resolution code; null for code 0 or a code without row.
const ResolutionEntry* FindResolutionEntry(std::int16_t code);
// The code of the first row with both resolutions; 0 when either is 0 or no row matches.
int FindResolutionCodeByDpi(int xDpi, int yDpi);
// The code of the first row with that x resolution; 0 when it is 0 or no row matches.
int ResolutionCodeOfDpi(int xDpi);
// The code of the first row after the row of the given code with that x resolution; 0 when
// the resolution is 0, the code has no row or no later row matches.
int NextResolutionCodeOfDpi(int xDpi, std::int16_t code);

// The field enumeration row of a field; null for a field without one.
const FieldValueList* FindFieldEnumeration(int fieldId);
// The field group row of a group number; null unless 0 <= group < 13.
const FieldValueList* GetFieldGroup(int group);
// 1 when the row (field enumeration or group) holds the value; 0 otherwise and for null.
int IsValueInList(const FieldValueList* row, std::int32_t value);
// IsValueInList of the field's enumeration row: 0 for a field without one.
int IsValueInFieldEnumeration(int fieldId, std::int32_t value);
// IsValueInList of the group's row: 0 for a group number without one.
int IsFieldInGroup(int group, int fieldId);
// 1 for the device option codes of finisher units.
int IsFinisherOptionCode(std::int32_t code);
// 1 for the fields whose stored text may be empty: 524 (vdmCopyProtectChar) and 1112
// (wdmAuthenticationUserName).
int IsBlankAllowedField(int fieldId);
// 1 when every character of the 8-bit text is 0-9, A-Z or a-z (the empty text too); 0 for
// any other text and for null.
int IsAlnumName(const char* text);
// 1: the interface version check, the job-code fetch and store and the job-credential
// exchanges run.
int IsModelSwitchOn();
// 0: no user-code INI is read.
int IsUserCodeIniEnabled();
