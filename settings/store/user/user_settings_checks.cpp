// The tests of a user's settings file: its version, its "disable" section, its condition rules
// and its watermark mark, all read through the checked loader of settings files.
#include "settings/store/user/user_settings.h"
#include "settings/store/user/user_settings_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/name_tables.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "settings/model/rule_eval.h"
#include "settings/store/persist/ini_text.h"
#include "settings/core/registry_access.h"
#include "names/field_dictionary.h"

#include <string>
#include <string_view>

namespace {

// Judges whether a settings file may be used with the current context. Each test first refuses
// null arguments or a context without work, then reads the file through a CheckedSettingsFile of
// its own, so the tests share no state and can run in any order. Read tells a missing key from a
// damaged file, and ReadNumber passes that difference on through its damaged flag, so that a
// fallback number is not mistaken for a stored one. Condition lines take a longer path:
// EvalConditionOptions fetches them group by group, EvalConditionLine walks the chain, and
// ParseConditionToken cuts off one name at a time.
constexpr std::uint32_t kNoVersion = 65535;
constexpr char kConditionEntry[] = "VPD_ConditionOption";
constexpr char16_t kConditionSection[] = u"condition";
constexpr char16_t kDisableSection[] = u"disable";
// An 8-bit condition line: every UTF-16 unit of the line may take two bytes.
constexpr std::size_t kConditionLineBytes = 2 * (kConditionLineChars + 1);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The key "ConditionOption<group>_<line>", in a buffer on the caller's stack.
struct ConditionKey {
    ConditionKey(int group, int line) {
        constexpr std::u16string_view kStem = u"ConditionOption";
        kStem.copy(text, kStem.size());
        text[kStem.size()] = static_cast<char16_t>(u'0' + group);
        text[kStem.size() + 1] = u'_';
        text[kStem.size() + 2] = static_cast<char16_t>(u'0' + line);
        text[kStem.size() + 3] = 0;
    }
    WCHAR text[20];
};

// 1 when the rules of the condition node disable the option of that symbol name; 0 when they do
// not or no symbol has the name.
int IsNamedOptionDisabled(const char* name, const UiEntry* node, SettingsContext* context) {
    const SymbolRow* symbol = FindSymbolByName(context, name);
    if (!symbol) {
        return 0;
    }
    // Only the low 16 bits of the symbol's value are passed as the option, so 0x12345 would be
    // looked up as 0x2345.
    return IsOptionDisabled(node, static_cast<std::uint16_t>(symbol->value & 0xFFFF), context) != 0 ? 1 : 0;
}

// One condition line, evaluated from left to right.
bool EvalConditionLine(LPCWSTR line, const UiEntry* node, SettingsContext* context) {
    char text[kConditionLineBytes] = {};
    if (WideToAnsi(text, line, static_cast<int>(sizeof text)) < 0) {
        return false;
    }
    bool first = true;
    bool value = false;
    bool joinedByAnd = false;
    for (std::size_t at = 0; text[at] != 0;) {
        char name[kConditionLineBytes] = {};
        int negate = 0;
        int andFlag = 0;
        const int used = ParseConditionToken(text + at, name, sizeof name, &negate, &andFlag);
        // An empty name can still have consumed characters, as in "A||B", where the second '|'
        // stands alone. The chain stops there and keeps the value reached so far, here that of A;
        // a line that starts this way stays false.
        if (used <= 0 || name[0] == 0) {
            break;
        }
        at += static_cast<std::size_t>(used);
        // A true value before '|' needs no further name.
        if (first || !value || joinedByAnd) {
            // The inequality of the two flags applies the '!', so a negated unknown name is true.
            // There is no precedence: in "A|B&C" with A true, B is skipped but its '&' is
            // remembered, and C then decides the line.
            value = (IsNamedOptionDisabled(name, node, context) != 0) != (negate != 0);
            if (!value && andFlag) {
                return false;
            }
        }
        first = false;
        joinedByAnd = andFlag != 0;
    }
    return value;
}

} // namespace

int CheckedSettingsFile::Read(LPCWSTR section, LPCWSTR key, LPWSTR destination,
                              std::uint16_t capacity) const {
    if (!destination || capacity == 0) {
        return kCheckedKeyMissing;
    }
    // Emptied before the remaining tests, so that every later return without a value leaves an
    // empty text behind.
    destination[0] = 0;
    if (!section || !key) {
        return kCheckedKeyMissing;
    }
    if (!ok()) {
        return kCheckedKeyDamaged;
    }
    // The brackets are replaced in place, which needs a private copy because the caller's section
    // name is const.
    std::u16string name(WView(section));
    EscapeIniBrackets(name.data());
    const char* body = text_.Section(name.c_str());
    std::uint32_t cursor = 0;
    // With an empty default, an absent key and an empty value both end as kCheckedKeyMissing.
    GetIniTextString(key, u"", destination, capacity, body, &cursor);
    return destination[0] != 0 ? kCheckedKeyRead : kCheckedKeyMissing;
}

// The flag is written on each call, false as well as true. A damaged file also returns the
// fallback, so a caller that must tell the cases apart has to test the flag.
std::uint32_t CheckedSettingsFile::ReadNumber(LPCWSTR section, LPCWSTR key, std::uint32_t fallback,
                                              bool* damaged) const {
    WCHAR value[kPathChars] = {};
    const int read = Read(section, key, value, kPathChars);
    if (damaged) {
        *damaged = read == kCheckedKeyDamaged;
    }
    return read == kCheckedKeyRead ? ParseIniDecimal(value) : fallback;
}

int HasSettingsFileVersion(LPCWSTR file, SettingsContext* context) {
    if (!file || !context || !context->work) {
        return 0;
    }
    const CheckedSettingsFile checked(file);
    bool damaged = false;
    const std::u16string section(WView(PrinterNameOf(context)));
    // 65535 doubles as the mark for "no version": a missing file, a missing key and a stored 65535
    // all give 0.
    const std::uint32_t version = checked.ReadNumber(section.c_str(), u"VstVersion", kNoVersion, &damaged);
    return !damaged && version != kNoVersion ? 1 : 0;
}

int IsUserSettingsEnabled(LPCWSTR file, SettingsContext* context) {
    if (!file || !context || !context->work) {
        return 0;
    }
    const CheckedSettingsFile checked(file);
    const std::u16string driver(WView(DriverNameOf(context)));
    if (!checked.ok()) {
        return 0;
    }
    if (driver.empty()) {
        // Without a driver name there is no key to look up, so nothing can disable the file. The
        // check of the file comes first, so a damaged one is still refused.
        return 1;
    }
    bool damaged = false;
    const std::uint32_t disabled = checked.ReadNumber(kDisableSection, driver.c_str(), 0, &damaged);
    return !damaged && disabled == 0 ? 1 : 0;
}

int ParseConditionToken(const char* text, char* name, std::size_t capacity, int* negate, int* andFlag) {
    if (name && capacity > 0) {
        name[0] = 0;
    }
    if (!text || !name || capacity == 0 || !negate || !andFlag) {
        return 0;
    }
    *negate = 0;
    *andFlag = 0;
    std::size_t i = 0;
    while (IsBlank(text[i])) {
        ++i;
    }
    // One '!' is taken, and the name must follow it directly: "!!A" yields the name "!A", and "!
    // A" yields an empty name, which ends the line.
    if (text[i] == '!') {
        *negate = 1;
        ++i;
    }
    std::size_t length = 0;
    while (text[i] != 0 && !IsBlank(text[i]) && text[i] != '|' && text[i] != '&') {
        // Keeps one place for the closing zero while i runs on. With a capacity of 4, "Duplex" is
        // stored as "Dup", yet all six characters are consumed.
        if (length + 1 < capacity) {
            name[length++] = text[i];
        }
        ++i;
    }
    name[length] = 0;
    while (IsBlank(text[i])) {
        ++i;
    }
    if (text[i] == '|' || text[i] == '&') {
        *andFlag = text[i] == '&' ? 1 : 0;
        ++i;
    }
    // For "!A & B" this is 4, with negate and andFlag both 1, and the next call starts at the
    // blank before B. Names parted only by a blank leave andFlag 0 and so are joined as if by '|'.
    return static_cast<int>(i);
}

int EvalConditionOptions(LPCWSTR file, SettingsContext* context) {
    if (!file || !context || !context->work) {
        return 0;
    }
    const CheckedSettingsFile checked(file);
    if (!checked.ok()) {
        return 0;
    }
    const ModelEntry* entry = ModelEntryByName(context, kConditionEntry);
    const UiEntry* node = entry ? FindNode(entry->entryId, context) : nullptr;
    if (!node) {
        return 1;
    }
    // Every group that has lines must have one that holds.
    for (int group = 0; group < kConditionGroups; ++group) {
        int lines = 0;
        bool holds = false;
        for (int line = 0; line < kConditionLines && !holds; ++line) {
            WCHAR text[kConditionLineChars + 1] = {};
            const int read = checked.Read(kConditionSection, ConditionKey(group, line).text, text,
                                          static_cast<std::uint16_t>(kConditionLineChars + 1));
            if (read == kCheckedKeyDamaged) {
                return 0;
            }
            if (read != kCheckedKeyRead) {
                break;
            }
            ++lines;
            holds = EvalConditionLine(text, node, context);
        }
        // The count tells a group without lines, which is passed over, from one whose lines all
        // failed. An empty group 0 therefore does not keep group 1 from being tested.
        if (lines > 0 && !holds) {
            return 0;
        }
    }
    return 1;
}

int IsUserSettingsKindOk(LPCWSTR file, SettingsContext* context) {
    if (!file || !context || !context->work) {
        return 0;
    }
    // Answered before the file is opened, so here even a missing or damaged file, or one with
    // another extension, gets 1.
    if (GetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI) == 0) {
        return 1;
    }
    std::size_t length = 0;
    const LPCWSTR extension = ExtensionOf(file, &length);
    const std::u16string_view kind(extension, length);
    std::u16string section;
    if (EqualsNoCase(kind, u"vsr")) {
        section = WView(PrinterNameOf(context));
    } else if (EqualsNoCase(kind, u"vsd")) {
        section = WView(LanguageCodeOf(context));
    } else {
        return 0;
    }
    const LPCWSTR key = FieldKeyName(context, FieldId::vdmFuncSelectWaterMark);
    if (!key) {
        return 0;
    }
    const CheckedSettingsFile checked(file);
    bool damaged = false;
    const std::uint32_t watermark = checked.ReadNumber(section.c_str(), key, 0, &damaged);
    return !damaged && watermark == 0 ? 1 : 0;
}
