// Small helpers of the driver API: text and file-name checks, usable settings, item alternates,
// the model INI's feature bits, the load-share modes, and the stamp and quality entries.
#include "api_helpers.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "api_handles.h"
#include "settings/engine/api.h"
#include "settings/core/public/locale.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/job_credentials.h"

#include <array>
#include <cstring>
#include <string>

namespace gryn::api {

namespace {

// Whether the byte at the text's position opens a double-byte character that is complete.
bool IsDoubleByteAt(const char* p) {
    // A lead byte directly before the terminator counts as a single character. The scanning loops
    // skip one extra byte for each double-byte character, so without this test they would step
    // over the terminator.
    return IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0';
}

// The colon is refused in every case, so a caller that accepts a drive prefix has to step past it
// first. The backslash depends on the caller: refused in a bare file title, allowed in a path.
bool IsRefusedPathChar(char c, bool allowBackslash) {
    switch (c) {
    case '/':
    case ':':
    case ';':
    case ',':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    case '\\':
        return !allowBackslash;
    default:
        return false;
    }
}

// The position of the last occurrence of the character outside double-byte characters, or null.
const char* LastCharDbcs(const char* text, char character) {
    const char* last = nullptr;
    for (const char* p = text; *p; ++p) {
        // The second byte of a double-byte character can have the value of a backslash (0x5C in
        // code page 932), so both bytes are skipped. Otherwise a path could be split in the middle
        // of a character.
        if (IsDoubleByteAt(p)) {
            ++p;
            continue;
        }
        if (*p == character) {
            last = p;
        }
    }
    return last;
}

// Only the text is folded, and only A to Z, so the word must be given in lower case. The text
// needs no terminator at its length: "VPO" with length 3 matches "vpo", since 'V' (86) + 32 is 'v'
// (118).
bool EqualsNoCase(const char* text, std::size_t length, const char* word) {
    if (std::strlen(word) != length) {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const char a = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        if (a != word[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

// An empty text passes with 1, so callers that need a name test for that themselves; null gives 0.
// Trail bytes are stepped over because they may equal a refused character such as '|'.
int IsValidPathChars(const char* text, bool allowBackslash) {
    if (!text) {
        return 0;
    }
    for (const char* p = text; *p; ++p) {
        if (IsDoubleByteAt(p)) {
            ++p;
            continue;
        }
        if (IsRefusedPathChar(*p, allowBackslash)) {
            return 0;
        }
    }
    return 1;
}

int IsValidFileTitle(const char* text) {
    return IsValidPathChars(text, false);
}

int IsValidPathName(const char* text) {
    if (!text) {
        return 0;
    }
    // The drive prefix is skipped because the character check refuses every colon: "C:\a.vpo"
    // passes, "C:\a:b" does not. The character before the colon is not required to be a letter.
    if (text[0] && text[1] == ':') {
        text += 2;
    }
    return IsValidPathChars(text, true);
}

// The result points into the caller's text. Without a backslash it is the text pointer itself,
// which the callers compare to detect a missing folder part; after a trailing backslash it points
// at the terminator.
const char* FileNamePartA(const char* text) {
    if (!text) {
        return nullptr;
    }
    const char* slash = LastCharDbcs(text, '\\');
    return slash ? slash + 1 : text;
}

// A result equal to the text with length 0 means no extension was found, so callers should go by
// the length. A name without a folder also ends there: "form.vpo" gives length 0, while
// "C:\a\form.vpo" gives "vpo" and 3.
const char* ExtensionPartA(const char* text, std::size_t* length) {
    if (length) {
        *length = 0;
    }
    const char* name = FileNamePartA(text);
    if (!name || name == text || !*name) {
        return text;
    }
    const char* dot = LastCharDbcs(name, '.');
    if (!dot) {
        return text;
    }
    if (length) {
        *length = std::strlen(dot + 1);
    }
    return dot + 1;
}

// The path check comes first and also rejects null, so the later steps have a text to work on. A
// folder part with a backslash is required: "C:\a\Form.VPO" is accepted, while "Form.vpo" and
// "C:Form.vpo" are not, because their name part is the whole text.
int IsOverlayFileName(const char* text) {
    if (!IsValidPathName(text)) {
        return 0;
    }
    const char* name = FileNamePartA(text);
    if (name == text || !*name || !IsValidFileTitle(name)) {
        return 0;
    }
    std::size_t length = 0;
    const char* extension = ExtensionPartA(text, &length);
    return length && EqualsNoCase(extension, length, "vpo") ? 1 : 0;
}

int IsKnownFileType(std::int32_t type) {
    return type >= 1 && type <= 3 ? 1 : 0;
}

// Answers whether the character occurs, not where. A null text gives 0, and a match inside a
// double-byte character does not count.
int FindCharDbcs(const char* text, char character) {
    return text && LastCharDbcs(text, character) ? 1 : 0;
}

// --- Usable settings.

int IsItemUsable(SettingsContext* context, FieldId item, std::uint16_t option, std::uint32_t flags) {
    // The item needs both a field and a node before the flags matter. Bit 0 then refuses a
    // disabled option and bit 1 a hidden one; with flags 0 the option itself is not looked at.
    if (!context || !FindField(context, item)) {
        return 0;
    }
    const UiEntry* node = NodeOfItem(context, item);
    if (!node) {
        return 0;
    }
    if ((flags & 1) && IsOptionDisabled(node, option, context)) {
        return 0;
    }
    if ((flags & 2) && IsOptionHidden(node, option, context)) {
        return 0;
    }
    return 1;
}

int IsUserMacro160(SettingsContext* context) {
    return context && GetItemValue(context, FieldId::vdmUseUserMacro) != 0 &&
                   GetItemValue(context, FieldId::vdmUserPrintMacro) == 160
               ? 1
               : 0;
}

int IsTerminalServerUser(SettingsContext* context) {
    // A terminal server run alone is not enough: a nonzero work byte for id 721 turns the answer
    // to 0.
    return IsTerminalServerRun(context) && GetContextWorkByte(context, FieldIdOf(721)) == 0 ? 1 : 0;
}

int NeedsMarginCheck(SettingsContext* context, std::uint32_t statusId) {
    return context && (statusId == 14 || statusId == 15) &&
                   GetItemValue(context, FieldId::vdmFuncSelectMargin) != 0
               ? 1
               : 0;
}

// --- Alternates.

namespace {

// The alternates stand in the order text, line, image, which is the column number ItemAlternate
// takes. A new row has to keep that order.
struct ItemAlternateRow {
    std::int16_t page;
    std::int16_t control;
    FieldId item;
    FieldId alternates[3];
};

// The adjustment items appear twice, under different controls but with the same alternates. A
// search by item stops at the first of the two rows, and the result is the same for either.
constexpr ItemAlternateRow kItemAlternates[] = {
    {1021,
     2258,
     FieldId::vdmDitherType,
     {FieldId::wdmDitherTypeText, FieldId::wdmDitherTypeLine, FieldId::wdmDitherTypeImage}},
    {1021,
     2256,
     FieldId::vdmColorMatchingMode,
     {FieldId::wdmColorMatchingText, FieldId::wdmColorMatchingLine, FieldId::wdmColorMatchingImage}},
    {1021,
     2260,
     FieldId::vdmColorMode,
     {FieldId::wdmColorModeText, FieldId::wdmColorModeLine, FieldId::wdmColorModeImage}},
    {1021,
     2574,
     FieldId::vdmICMIntent,
     {FieldId::wdmICMIntentText, FieldId::wdmICMIntentLine, FieldId::wdmICMIntentImage}},
    {1021,
     2820,
     FieldId::vdmQualityFuncColorRevision,
     {FieldId::wdmQualityFuncTextColorRevision, FieldId::wdmQualityFuncLineColorRevision,
      FieldId::wdmQualityFuncImageColorRevision}},
#define GRYN_ADJUST_ROW(control, name)                                                                       \
    {                                                                                                        \
        1038, control, FieldId::vdm##name, {                                                                 \
            FieldId::wdm##name##Text, FieldId::wdm##name##Line, FieldId::wdm##name##Image                    \
        }                                                                                                    \
    }
    GRYN_ADJUST_ROW(2264, Brightness),
    GRYN_ADJUST_ROW(2267, Contrast),
    GRYN_ADJUST_ROW(2270, Saturation),
    GRYN_ADJUST_ROW(2273, ColorBalanceR),
    GRYN_ADJUST_ROW(2275, ColorBalanceG),
    GRYN_ADJUST_ROW(2277, ColorBalanceB),
    GRYN_ADJUST_ROW(2263, Brightness),
    GRYN_ADJUST_ROW(2266, Contrast),
    GRYN_ADJUST_ROW(2269, Saturation),
    GRYN_ADJUST_ROW(2272, ColorBalanceR),
    GRYN_ADJUST_ROW(2274, ColorBalanceG),
    GRYN_ADJUST_ROW(2276, ColorBalanceB),
#undef GRYN_ADJUST_ROW
};
static_assert(std::size(kItemAlternates) == 17);

} // namespace

// Falls back to the item itself for a column outside 0 to 2 or an item without a row, so the
// result can be used without a check. For example, vdmBrightness with column 1 gives
// wdmBrightnessLine.
FieldId ItemAlternate(FieldId item, std::int32_t column) {
    if (column < 0 || column > 2) {
        return item;
    }
    for (const ItemAlternateRow& row : kItemAlternates) {
        if (row.item == item && row.alternates[column] != item) {
            return row.alternates[column];
        }
    }
    return item;
}

// Only adjust mode 1 redirects to the per-object items, with the value of vdmAdjustObject as the
// column. An object value above 2 leaves the item unchanged through the range check in
// ItemAlternate.
FieldId AdjustedItem(SettingsContext* context, FieldId item) {
    if (!context || GetItemValue(context, FieldId::vdmAdjustMode) != 1) {
        return item;
    }
    return ItemAlternate(item, static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmAdjustObject)));
}

// --- Feature bits.

std::int32_t ApiFeatureWord(SettingsContext* context) {
    // The INI is asked on each call and nothing is kept here. A missing context, path or key all
    // give 0, so a model without the key has no feature bits set.
    LPCWSTR ini = context ? ContextModelIniPath(context) : nullptr;
    if (!ini || !ini[0]) {
        return 0;
    }
    return static_cast<std::int32_t>(GetPrivateProfileIntW(u"GRYNAPI", u"GRYNAPIFunc1", 0, ini));
}

int ApiFeatureBit(SettingsContext* context, int bit) {
    // The range test must come before the shift, as shifting a 32-bit value by a negative count or
    // by 32 or more is undefined. With a feature word of 5, bits 0 and 2 answer 1 and bit 1
    // answers 0.
    return bit >= 0 && bit < 32 && (static_cast<std::uint32_t>(ApiFeatureWord(context)) >> bit) & 1u ? 1 : 0;
}

int ApiFeatureAny(SettingsContext* context, std::int32_t mask) {
    // One common bit is enough: a word of 5 and a mask of 6 share bit 2 (value 4) and give 1. A
    // caller that needs every bit of a mask has to test them one by one.
    return (ApiFeatureWord(context) & mask) != 0 ? 1 : 0;
}

// --- Load-share modes.

namespace {

constexpr std::array<LoadShareMode, kLoadShareModes> kFreshLoadShareModes{
    {{0, 0, 0}, {0, 16, 0}, {1, 1, 0}, {1, 17, 0}, {2, 2, 0}, {3, 18, 0}}};
// One table serves all contexts of the process. MarkLoadShareModes only ever sets marks, so a mode
// marked for one printer stays marked for the next until ResetLoadShareModes copies the fresh rows
// back.
std::array<LoadShareMode, kLoadShareModes> g_loadShareModes = kFreshLoadShareModes;

} // namespace

const LoadShareMode* LoadShareModes() {
    return g_loadShareModes.data();
}

void ResetLoadShareModes() {
    g_loadShareModes = kFreshLoadShareModes;
}

// Kinds 16 to 18 are kinds 0 to 2 plus 16, and their options follow on directly: kind 1 gives
// 2670, kind 17 gives 2673. An unknown kind gives 0.
std::uint16_t LoadShareOption(std::uint32_t kind) {
    switch (kind) {
    case 0:
        return 2669;
    case 1:
        return 2670;
    case 2:
        return 2671;
    case 16:
        return 2672;
    case 17:
        return 2673;
    case 18:
        return 2674;
    default:
        return 0;
    }
}

int MarkLoadShareModes(SettingsContext* context) {
    if (!context) {
        // The answer is 6 on every path, with or without a context, so it does not tell whether a
        // row was marked.
        return 6;
    }
    for (LoadShareMode& row : g_loadShareModes) {
        // The option's rule: 0 when the option exists and its rule does not hold; a missing node
        // (-1) or option (1) leaves the row as it is.
        if (EvalOptionRuleOf(context, FieldId::vdmLoadShare, LoadShareOption(row.kind)) == 0) {
            row.offered = 1;
        }
    }
    return 6;
}

void RefreshModelEntryNode(SettingsContext* context, FieldId item) {
    // The driver API's contexts carry no pages of their own, so a link's control is looked up only
    // to keep the cached node in step where a library's pages exist.
    if (!context || ContextPageCount(context) == 0) {
        return;
    }
    (void)NodeOfItem(context, item);
}

// --- Stamp 256 and quality entry 128.

namespace {

constexpr std::size_t kIniValueChars = 260;

// A missing key and an empty value both come back as an empty string, and the callers treat them
// alike. Values longer than 259 characters are cut to fit the buffer with its terminator.
std::u16string ReadIni(LPCWSTR section, const std::u16string& key, LPCWSTR ini) {
    WCHAR buffer[kIniValueChars] = {};
    GetPrivateProfileStringW(section, key.c_str(), u"", buffer, kIniValueChars, ini);
    return buffer;
}

} // namespace

int MatchFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
    auto* match = reinterpret_cast<FontMatch*>(lParam);
    // Returning 1 goes on to the next family and 0 ends the enumeration. Fonts that are not
    // TrueType are passed over, as are faces starting with '@', the variants for vertical writing.
    // The comparison that follows is exact, including case.
    if (!font || !match || !(fontType & TRUETYPE_FONTTYPE) || font->lfFaceName[0] == u'@') {
        return 1;
    }
    const std::u16string_view face(font->lfFaceName, std::char_traits<char16_t>::length(font->lfFaceName));
    if (face == match->name) {
        match->found = true;
        return 0;
    }
    return 1;
}

int IsFontInstalled(SettingsContext*, const char* name) {
    if (!name || !name[0]) {
        return 0;
    }
    // A name that does not fit a face name whole could only match another family when cut.
    WCHAR wide[LF_FACESIZE] = {};
    // The count includes the terminator, so 1 means an empty result and 0 a failed conversion,
    // which includes a name that does not fit.
    if (MultiByteToWideChar(CP_ACP, 0, name, -1, wide, LF_FACESIZE) <= 1) {
        return 0;
    }
    return IsFontFamilyInstalled(wide);
}

int IsFontFamilyInstalled(std::u16string_view name) {
    // A face name holds at most 31 characters and its terminator (LF_FACESIZE is 32), so a longer
    // name could never match and is refused before a device context is created.
    if (name.empty() || name.size() >= LF_FACESIZE) {
        return 0;
    }
    HDC desktop = CreateCompatibleDC(nullptr);
    if (!desktop) {
        return 0;
    }
    // The view may lack a terminator, so a terminated copy is made. The copy and the match record
    // must live until the enumeration returns, as the callback reaches them through the pointer in
    // lParam.
    const std::u16string wide(name);
    LOGFONTW all{};
    // With the default character set and the face name left empty, the enumeration covers every
    // family. The choice by name is made in MatchFontFamily, which stops at the first hit.
    all.lfCharSet = DEFAULT_CHARSET;
    FontMatch match{wide.c_str(), false};
    EnumFontFamiliesExW(desktop, &all, MatchFontFamily, reinterpret_cast<LPARAM>(&match), 0);
    DeleteDC(desktop);
    return match.found ? 1 : 0;
}

int HasStamp256Entry(SettingsContext* context) {
    LPCWSTR key = context ? FieldKeyNameOf(context, FieldId::vdmWmKind) : nullptr;
    LPCWSTR ini = context ? ContextIniPath(context) : nullptr;
    if (!key || !ini || !ini[0]) {
        return 0;
    }
    // The section name carries the language code, so each language has its own entry. An entry
    // with an empty value counts as absent, and the enable of a handle then creates it again.
    const std::u16string section = u"Stamp256" + std::u16string(ContextLanguageCode(context));
    return ReadIni(section.c_str(), key, ini).empty() ? 0 : 1;
}

void CreateStamp256(SettingsContext* context) {
    if (!context) {
        return;
    }
    // The push and the pop at the end form a pair around the changes to the context's fields. The
    // pop has to run even when entry 0 does not load, so an early return between them would leave
    // the undo state unbalanced.
    PushUndo(context);
    if (LoadStampEntry(context, 0)) {
        // Entry 256 is made from entry 0: the character name has to be blanked after the load,
        // which comes first, and before the save.
        SetFieldText(context, FieldId::wdmWmCharName, u"");
        SaveStampOfList(context, 256);
    }
    PopUndo(context, 1);
}

// Replaces the one character before the last dot with 'y' and keeps the rest, so "q600x.dat"
// becomes "q600y.dat". Without a dot, or with the only dot in first place, there is nothing to
// replace and the result is empty.
std::u16string QualityEntry128Value(const std::u16string& entry0) {
    const std::size_t dot = entry0.rfind(u'.');
    if (dot == std::u16string::npos || dot == 0) {
        return {};
    }
    std::u16string value = entry0;
    value[dot - 1] = u'y';
    return value;
}

void AddQualityEntry128(SettingsContext* context) {
    LPCWSTR ini = context ? ContextIniPath(context) : nullptr;
    if (!ini || !ini[0]) {
        return;
    }
    const std::u16string section = ContextPrinterName(context);
    const std::u16string value = QualityEntry128Value(ReadIni(section.c_str(), u"QualityList0", ini));
    // Without a usable QualityList0 in the printer's section neither key is written. Otherwise
    // both are written on each call, replacing earlier values.
    if (value.empty()) {
        return;
    }
    WritePrivateProfileStringW(section.c_str(), u"QualityList128", value.c_str(), ini);
    WCHAR name[kIniValueChars] = {};
    ResLoadString(context, 922, name, kIniValueChars, 0);
    WritePrivateProfileStringW(section.c_str(), u"QualityList128Name", name, ini);
}

// --- Options of an item.

namespace {

constexpr std::uint16_t kPickOneKind = 1;

// The item's single-choice node with options; null otherwise.
const UiEntry* PickOneNode(SettingsContext* context, FieldId item) {
    const UiEntry* node = context ? GetFieldNode(item, context) : nullptr;
    // Only the low byte of the kind word holds the kind, so it is masked before the comparison:
    // 0x0301 still counts as kind 1. A node without options is refused here, which spares the
    // callers that case.
    if (!node || (NodeKindWord(node) & 0xFF) != kPickOneKind || !NodeOptionList(node)) {
        return nullptr;
    }
    return node;
}

// Which options a walk lists: every one, those the rules do not disable, or those they neither
// disable nor hide.
enum class OptionFilter { kAll, kEnabled, kUsable };

// Flag bit 0 of the option enumerations lists only the usable options.
OptionFilter FilterOfFlags(std::uint32_t flags) {
    // Bits other than bit 0 are ignored. The kEnabled filter cannot be reached through flags;
    // CountFieldOptions asks for it directly.
    return (flags & 1) ? OptionFilter::kUsable : OptionFilter::kAll;
}

// Calls visit(option, n) for each listed option of the item's single-choice node in option order,
// n counting the listed ones. The count; -1 without such a node, when visit answers false, or when
// no option is listed.
template <typename Visit>
std::int32_t WalkListedOptions(SettingsContext* context, FieldId item, OptionFilter filter, Visit visit) {
    const UiEntry* node = PickOneNode(context, item);
    if (!node) {
        return -1;
    }
    std::int32_t count = 0;
    for (const UiOption* o = NodeOptionList(node); o; o = NextNodeOption(o)) {
        const auto option = static_cast<std::uint16_t>(NodeOptionValue(o));
        // Skipped options do not advance the count, so the listed ones get consecutive numbers. If
        // the second of three options is disabled, the first and third are visited as 0 and 1 and
        // leave no gap in the caller's array.
        if (filter != OptionFilter::kAll && IsOptionDisabled(node, option, context)) {
            continue;
        }
        if (filter == OptionFilter::kUsable && IsOptionHidden(node, option, context)) {
            continue;
        }
        // A refusal ends the walk with -1, but what earlier visits wrote stays in the caller's
        // buffer. The contents are therefore meaningful only when the count is positive.
        if (!visit(option, count)) {
            return -1;
        }
        ++count;
    }
    return count > 0 ? count : -1;
}

} // namespace

// With a null output it only counts, which lets a caller size its array first. No capacity is
// passed, so the array must have room for every listed option. Hidden options are included and
// disabled ones are not; one option without a symbol value makes the whole answer -1.
std::int32_t CountFieldOptions(SettingsContext* context, std::uint32_t* output, FieldId item) {
    return WalkListedOptions(context, item, OptionFilter::kEnabled,
                             [&](std::uint16_t option, std::int32_t n) {
                                 std::uint32_t value = 0;
                                 if (!OptionSymbolValue(context, item, option, &value)) {
                                     return false;
                                 }
                                 if (output) {
                                     output[n] = value;
                                 }
                                 return true;
                             });
}

std::int32_t ListOptionIdsEx(SettingsContext* context, std::uint16_t* output, FieldId item,
                             std::uint32_t flags) {
    return WalkListedOptions(context, item, FilterOfFlags(flags), [&](std::uint16_t option, std::int32_t n) {
        std::uint32_t value = 0;
        if (!OptionSymbolValue(context, item, option, &value)) {
            return false;
        }
        if (output) {
            // The output has 16-bit entries, so only the low 16 bits of the symbol value are kept.
            output[n] = static_cast<std::uint16_t>(value);
        }
        return true;
    });
}

std::int32_t ListOptionIds(SettingsContext* context, std::uint16_t* output, FieldId item) {
    // Flags 0 means no filtering: disabled and hidden options are listed too.
    return ListOptionIdsEx(context, output, item, 0);
}

std::int32_t ListOptionNamesEx(SettingsContext* context, WCHAR* output, std::size_t slotWidth, FieldId item,
                               std::uint32_t flags) {
    return WalkListedOptions(context, item, FilterOfFlags(flags), [&](std::uint16_t option, std::int32_t n) {
        if (output && slotWidth > 0) {
            // Slots have a fixed width counted in characters, not bytes: with a width of 64 the
            // third listed name starts at character 128. The width is also the limit for each
            // text. A null output or a width of 0 just counts.
            ResLoadString(context, option, output + static_cast<std::size_t>(n) * slotWidth, slotWidth, 0);
        }
        return true;
    });
}

std::int32_t ListOptionNames(SettingsContext* context, WCHAR* output, std::size_t slotWidth, FieldId item) {
    return ListOptionNamesEx(context, output, slotWidth, item, 0);
}

// The reverse of OptionSymbolValue: finds the first option whose symbol value equals the given
// one, whether or not the rules disable or hide it. 0 means no match. An option without a symbol
// value ends the search, even if a later one would match.
std::uint16_t OptionForValue(SettingsContext* context, FieldId item, std::uint32_t value) {
    const UiEntry* node = PickOneNode(context, item);
    if (!node) {
        return 0;
    }
    for (const UiOption* o = NodeOptionList(node); o; o = NextNodeOption(o)) {
        const auto option = static_cast<std::uint16_t>(NodeOptionValue(o));
        std::uint32_t symbol = 0;
        if (!OptionSymbolValue(context, item, option, &symbol)) {
            return 0;
        }
        if (symbol == value) {
            return option;
        }
    }
    return 0;
}

int ValueRaisesAlert(SettingsContext* context, FieldId item, std::uint16_t stringId, std::uint32_t value,
                     int trial) {
    if (!context) {
        return 0;
    }
    // Only a trial of exactly 1 puts the value into the item; otherwise the alert is judged on the
    // current settings and the value is ignored. The former value must be read before the set, and
    // every path from here on runs through the restore at the end.
    const bool tried = trial == 1;
    const std::uint64_t former = tried ? GetItemValue(context, item) : 0;
    if (tried) {
        SetItemValue(context, item, value);
    }
    int raises = 0;
    if (const UiEntry* node = GetFieldNode(item, context)) {
        AlertView view{};
        // Only the first alert whose condition holds is considered. If that one has another text,
        // the answer is 0 even when a later alert with the wanted string would also hold.
        const AlertRecord* alert = FindFirstTrueAlert(NodeAlertList(node), context);
        std::uint16_t text = 0;
        std::uint16_t caption = 0;
        if (alert && ReadAlertRecord(alert, &view) && view.messageId > 0 &&
            FindAlertMessage(context, view.messageId, &text, &caption) && text == stringId) {
            raises = 1;
        }
    }
    if (tried) {
        SetItemValue(context, item, former);
    }
    return raises;
}

// --- Job codes.

std::int32_t FetchJobCodes(SettingsContext* context, std::uint64_t mask) {
    return JobCredentialExchangeIfEnabled(context, static_cast<JobCredentialItems>(mask));
}

std::int32_t StoreJobCode(SettingsContext* context, std::uint64_t mask) {
    return JobCredentialExchange2IfEnabled(context, static_cast<JobCredentialItems>(mask));
}

// --- Writable paths.

namespace {

// Creates a new file at the path and deletes it again; only a file this call created is deleted.
// ERROR_SUCCESS, or the creation's error.
DWORD CreateAndDeleteNewFile(const std::u16string& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    // The file was opened without sharing, so it has to be closed before the deletion can succeed.
    CloseHandle(file);
    DeleteFileW(path.c_str());
    return ERROR_SUCCESS;
}

} // namespace

// A path that already exists, as a file or a folder, is accepted without a trial; only a missing
// one is tested by creating and deleting a file. Names that do not convert or exceed 259
// characters give 0.
int ProveWritablePath(const char* path, char* fullPath) {
    std::u16string wide;
    if (!WidePrinterName(path, MAX_PATH, &wide)) {
        return 0;
    }
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD rc = CreateAndDeleteNewFile(wide);
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) {
            const std::size_t slash = wide.find_last_of(u"\\/");
            if (slash == std::u16string::npos || slash == 0) {
                return 0;
            }
            const std::u16string folder = wide.substr(0, slash);
            // Only one missing folder level is bridged. For "C:\a\b\f.vpo" with "C:\a" present,
            // "b" is created for the trial and removed again; with "C:\a" missing too, this call
            // fails and the answer is 0.
            if (!CreateDirectoryW(folder.c_str(), nullptr)) {
                return 0;
            }
            rc = CreateAndDeleteNewFile(wide);
            // The folder is one this call made, as CreateDirectoryW fails on an existing one. It
            // must go after the trial file, because RemoveDirectoryW removes only empty folders.
            // The result of the trial is kept in rc and does not depend on the removal.
            RemoveDirectoryW(folder.c_str());
        }
        if (rc != ERROR_SUCCESS) {
            return 0;
        }
    }
    if (fullPath) {
        // The buffer must hold MAX_PATH bytes. It receives the path as given, not resolved to an
        // absolute one. If the text does not convert into that space, the buffer is made empty and
        // the answer is still 1.
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, fullPath, MAX_PATH, nullptr, nullptr);
        if (n <= 0) {
            fullPath[0] = '\0';
        }
    }
    return 1;
}

// Copies the text and does not touch the file system, so 1 says only that both pointers were
// given. The destination needs room for MAX_PATH characters; a longer source is cut to 259 and
// terminated.
int ProveWritablePathW(const WCHAR* source, WCHAR* destination) {
    if (!source || !destination) {
        return 0;
    }
    std::size_t n = 0;
    for (; n + 1 < MAX_PATH && source[n]; ++n) {
        destination[n] = source[n];
    }
    destination[n] = u'\0';
    return 1;
}

} // namespace gryn::api
