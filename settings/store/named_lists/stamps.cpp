// The stamp list: watermark definitions kept as sections "Stamp%d%s" of the settings INI, counted
// by "StampCount" in the language section.
#include "settings/store/named_lists/named_lists.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/static_tables.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "names/field_dictionary.h"

#include <climits>
#include <string>

namespace {

// The language section of the settings INI (the context's language code); kept in a string
// because the code lives in the work area's slot.
std::u16string LanguageSection(SettingsContext* context) {
    // A null code becomes an empty string, which StampCount and SetStampCount both take as "no
    // section" and answer with 0.
    LPCWSTR code = LanguageCodeOf(context);
    return code ? std::u16string(code) : std::u16string();
}

} // namespace

int StampCount(SettingsContext* context) {
    const std::u16string section = LanguageSection(context);
    return section.empty() ? 0 : ReadListCount(context, section.c_str(), u"StampCount");
}

// A count of 0 is accepted; only negative ones are refused.
int SetStampCount(SettingsContext* context, int count) {
    const std::u16string section = LanguageSection(context);
    if (count < 0 || section.empty()) {
        return 0;
    }
    return WriteListNumber(context, section.c_str(), u"StampCount", count);
}

int LoadStamp(SettingsContext* context, int n) {
    if (!context || !context->work || n < 0) {
        return 0;
    }
    WCHAR section[kListKeyChars] = {};
    const int answer = RestoreListSection(context, StampKey(section, n, context), kListModeStamp);
    // Set after the restore and whatever its answer, so the field ends up naming the requested
    // stamp even if the section held another number.
    SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
    return answer;
}

int SaveStamp(SettingsContext* context, int n) {
    // INT_MAX is refused because n + 1 below would overflow.
    if (!context || !context->work || n < 0 || n == INT_MAX) {
        return 0;
    }
    // The count only grows: with 3 stamps, saving n = 5 makes it 6, while saving n = 2 leaves it
    // at 3. The own section is not a list entry and never raises it.
    if (n != kStampOwnSection && n >= StampCount(context)) {
        SetStampCount(context, n + 1);
    }
    // Set before the save, unlike in LoadStamp, so the fields already carry the new number when
    // the section is written.
    SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
    WCHAR section[kListKeyChars] = {};
    const int answer = SaveListSection(context, StampKey(section, n, context), kListModeStamp);
    PresetSlots(context, nullptr, kPresetSlotsFree);
    return answer;
}

int SelectStampIfValid(SettingsContext* context) {
    if (!context || !context->work || GetItemOption(context, FieldId::vdmFuncSelectWaterMark) == 0) {
        return 0;
    }
    const auto kind = static_cast<std::int32_t>(GetItemOption(context, FieldId::vdmWmKind));
    // A kind outside the field's enumeration stops here, before LoadStamp can change any field.
    if (!IsValueInFieldEnumeration(FieldNumber(FieldId::vdmWmKind), kind)) {
        return 0;
    }
    // A negative number is turned away by LoadStamp itself.
    return LoadStamp(context, static_cast<int>(GetItemOption(context, FieldId::vdmWmID)));
}
