// Small decisions that the driver API's core, status engine and records share: checks of file
// names and paths, usable settings, the model INI's API feature bits, the alternates of an item,
// the load-share modes, and the stamp and quality entries the API keeps.
#pragma once

#include "names/field_dictionary.h"
#include "platform/wintypes.h"
#include "ui/winfont.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct SettingsContext;

namespace gryn::api {

// --- Texts and file names (8-bit strings in the system code page; a lead byte and its trail byte
// are stepped over together). Every check answers 0 for a null text.

// 0 when a character outside double-byte characters is one of / : ; , * ? " < > | or, unless
// allowed, a backslash; else 1.
int IsValidPathChars(const char* text, bool allowBackslash);
int IsValidFileTitle(const char* text);
// A leading drive ("C:") is skipped, then IsValidPathChars with backslashes allowed.
int IsValidPathName(const char* text);
// The part behind the last backslash; the text itself when it is empty or has none. Null for null.
const char* FileNamePartA(const char* text);
// The part behind the last dot of the file-name part, with its length; when the file-name part is
// the whole text, is empty or has no dot: the text itself and length 0.
const char* ExtensionPartA(const char* text, std::size_t* length);
// 1 for a valid path whose file-name part lies behind a backslash, is a valid title, and has the
// extension "vpo" in any case.
int IsOverlayFileName(const char* text);
int IsKnownFileType(std::int32_t type);
// 1 when the character occurs outside double-byte characters.
int FindCharDbcs(const char* text, char character);

// --- Usable settings.

// 1 when the item is a field with a node and neither (flags bit 0) disabled nor (flags bit 1)
// hidden by the rules for the option (0: the node itself).
int IsItemUsable(SettingsContext* context, FieldId item, std::uint16_t option, std::uint32_t flags);
// 1 when vdmUseUserMacro is non-zero and vdmUserPrintMacro is 160.
int IsUserMacro160(SettingsContext* context);
// 1 on a terminal server for a user who is no administrator (work byte 721 is 0).
int IsTerminalServerUser(SettingsContext* context);
// 1 for status 14 or 15 while vdmFuncSelectMargin is on.
int NeedsMarginCheck(SettingsContext* context, std::uint32_t statusId);

// --- Alternates of an item by object (text, lines, images).

// The first alternate in the column (0 text, 1 lines, 2 images) of a row for the item that differs
// from it; the item itself when there is none or the column is another number.
FieldId ItemAlternate(FieldId item, std::int32_t column);
// ItemAlternate by the current vdmAdjustObject when vdmAdjustMode is 1; else the item.
FieldId AdjustedItem(SettingsContext* context, FieldId item);

// --- API feature bits of the model INI ("GRYNAPIFunc1" of "GRYNAPI", read at every call; 0 when
// missing or without a model INI).
std::int32_t ApiFeatureWord(SettingsContext* context);
int ApiFeatureBit(SettingsContext* context, int bit);
int ApiFeatureAny(SettingsContext* context, std::int32_t mask);

// --- Load-share modes: process-wide rows {packet value, option of vdmLoadShare, offered mark};
// marks are set at enable and never cleared.
struct LoadShareMode {
    std::uint32_t value;
    std::uint32_t kind;
    std::uint32_t offered;
};
inline constexpr std::size_t kLoadShareModes = 6;
// The rows (read only for callers).
const LoadShareMode* LoadShareModes();
// The option id of vdmLoadShare that stands for a row's kind (0: 2669, 1: 2670, 2: 2671, 16: 2672,
// 17: 2673, 18: 2674); 0 for another kind.
std::uint16_t LoadShareOption(std::uint32_t kind);
// Marks each row whose option the model has and its rule does not disable; answers 6.
int MarkLoadShareModes(SettingsContext* context);
// Forgets the marks (a fresh library's table; the tests' fixtures use it).
void ResetLoadShareModes();

// Looks the cached node of the item's linked control up again when the link names a page and a
// control that exist; nothing otherwise.
void RefreshModelEntryNode(SettingsContext* context, FieldId item);

// --- Entries of the settings INI that the API keeps.

// 1 when the settings INI holds a non-empty value for the key of vdmWmKind in the section of stamp
// 256 ("Stamp256" and the language code).
int HasStamp256Entry(SettingsContext* context);
// Saves stamp 0 with an empty text as stamp 256, leaving the current settings as they were.
void CreateStamp256(SettingsContext* context);
// Quality entry 128: from the value of "QualityList0" in the printer's section of the settings INI
// that holds a '.' after its first character, the character before the last '.' becomes 'y'; the
// value goes under "QualityList128" and UI string 922 under "QualityList128Name". Nothing for a
// value without such a dot.
void AddQualityEntry128(SettingsContext* context);
// The value of quality entry 128 for a value of entry 0; empty when it gets none.
std::u16string QualityEntry128Value(const std::u16string& entry0);

// --- Options of an item's single-choice node (options in list order).

// The value (symbol) of every option the rules do not disable, 32-bit each into output when given;
// their number. -1 when the node is missing, not single-choice or without options, when an option
// has no valid symbol, or when no option is left.
std::int32_t CountFieldOptions(SettingsContext* context, std::uint32_t* output, FieldId item);
// The same walk writing 16-bit values; flags bit 0 leaves out options that are disabled or hidden,
// otherwise every option is written.
std::int32_t ListOptionIdsEx(SettingsContext* context, std::uint16_t* output, FieldId item,
                             std::uint32_t flags);
std::int32_t ListOptionIds(SettingsContext* context, std::uint16_t* output, FieldId item);
// The UI string of each option (its id is the option's 16-bit id) in slots of slotWidth UTF-16
// characters (terminated, cut to fit); the number of options taken, -1 as above (no symbol test).
std::int32_t ListOptionNamesEx(SettingsContext* context, WCHAR* output, std::size_t slotWidth, FieldId item,
                               std::uint32_t flags);
std::int32_t ListOptionNames(SettingsContext* context, WCHAR* output, std::size_t slotWidth, FieldId item);
// The 16-bit id of the first option of the item's single-choice node whose symbol holds the value;
// 0 when none, when an option has no symbol, or when the node is missing or of another kind.
std::uint16_t OptionForValue(SettingsContext* context, FieldId item, std::uint32_t value);

// 1 when the first alert of the item's node that holds names a message whose text is the string
// id; with trial 1 the item holds the value for the test and its former value afterwards.
int ValueRaisesAlert(SettingsContext* context, FieldId item, std::uint16_t stringId, std::uint32_t value,
                     int trial);

// --- Job codes (the remembered user code, owner, passwords, ids, document name, telephone and
// authentication items): the exchanges of the job-credential library for the masked items, when
// the model enables them; their answer.
std::int32_t FetchJobCodes(SettingsContext* context, std::uint64_t mask);
std::int32_t StoreJobCode(SettingsContext* context, std::uint64_t mask);

// --- Installed fonts.

// 1 when a TrueType font family of the desktop has exactly the name (8-bit, system code page;
// compared with case); families of vertical writing (names beginning with "@") do not count. 0 for
// a null or empty name, and for one of more than 31 characters, which no family name can hold.
int IsFontInstalled(SettingsContext* context, const char* name);
// The same for a name already in UTF-16.
int IsFontFamilyInstalled(std::u16string_view name);
// The enumeration's callback of IsFontInstalled: lParam points to the call's own record
// {wanted name, found flag}; answers 0 (stop) once a family matches, else 1.
struct FontMatch {
    const WCHAR* name;
    bool found;
};
int MatchFontFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);

// --- Writable paths.

// 1 when a file can be made at the path (8-bit, up to 259 characters): when none exists there, a
// new file is created (never an existing one opened) and deleted again; when its folder is
// missing, that one folder is created for the test and removed again. Only what the test created
// is removed. The path goes to fullPath (260 bytes) when given. 0 on any failure.
int ProveWritablePath(const char* path, char* fullPath);
// The source copied into the destination (260 characters at most); 0 when either is null.
int ProveWritablePathW(const WCHAR* source, WCHAR* destination);

} // namespace gryn::api
