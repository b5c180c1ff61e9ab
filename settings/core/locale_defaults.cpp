// The locale's paper and unit defaults from the user's country code and the "Models" key of the
// model INI.
#include "settings/core/locale.h"

#include "platform/winlocale.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "names/field_dictionary.h"

namespace {

constexpr int kCountryChars = 7;

} // namespace

int UserCountryCode(SettingsContext*) {
    WCHAR country[kCountryChars] = {};
    if (GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, country, kCountryChars) == 0) {
        return 0;
    }
    // Only the first digit counts: every country code that begins with 1, 2 or 5.
    switch (country[0]) {
    case u'1':
        return 1;
    case u'2':
        return 2;
    case u'5':
        return 5;
    default:
        return 0;
    }
}

int ApplyLocaleDefaults(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    UiState* work = context->work;
    const int country = UserCountryCode(context);
    const bool letterCountry = country == 1 || country == 2 || country == 5;
    work->localePaper = letterCountry ? kLocalePaperLetter : kLocalePaperA4;
    work->localeUnit = letterCountry ? kLocaleUnitInch : kLocaleUnitMillimetre;
    work->localeCountry = letterCountry ? static_cast<std::uint32_t>(country) : 0;
    return SetItemValue(context, FieldId::vdmLocaleID, work->localeCountry);
}

LPCWSTR ReadModelsKey(SettingsContext* context) {
    if (!context || !context->work) {
        return nullptr;
    }
    LPWSTR slot = context->work->modelsValue;
    slot[0] = 0;
    IniReadString(u"Models", DriverNameOf(context), u"", slot, kModelsValueChars, ModelIniPathOf(context));
    slot[kModelsValueChars - 1] = 0;
    return slot[0] ? slot : nullptr;
}
