// Locale facts of the current user, taken from the machine settings.
#include "platform/winlocale.h"

#include "platform/winbase.h"
#include "machine_state.h"

#include <string>

using namespace gryn::platform;

namespace {

// Answers the user's locale id and, as text, the country code from the machine settings, with a
// default in place of a missing or malformed value.
constexpr long kDefaultLocale = 1033;
constexpr std::size_t kMaxCountryDigits = 6;

// The machine's country code: decimal digits only, "1" for anything else.
std::u16string CountryCode() {
    const std::string value = Machine()->Get("System", "Country", "1");
    if (value.empty() || value.size() > kMaxCountryDigits ||
        value.find_first_not_of("0123456789") != std::string::npos) {
        return u"1";
    }
    return std::u16string(value.begin(), value.end());
}

} // namespace

LCID GetUserDefaultLCID() {
    const long locale = Machine()->GetInt("System", "UserLocale", kDefaultLocale);
    // GetInt accepts C prefixes, so 1033 and 0x409 name the same locale; zero, a negative number
    // or one beyond 32 bits gives the default.
    return locale > 0 && locale <= 0xFFFFFFFFL ? static_cast<LCID>(locale)
                                               : static_cast<LCID>(kDefaultLocale);
}

int GetLocaleInfoW(LCID Locale, LCTYPE LCType, LPWSTR lpLCData, int cchData) {
    const bool userLocale =
        Locale == LOCALE_USER_DEFAULT || Locale == LOCALE_SYSTEM_DEFAULT || Locale == GetUserDefaultLCID();
    if (!userLocale || LCType != LOCALE_ICOUNTRY || cchData < 0 || (cchData > 0 && !lpLCData)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string code = CountryCode();
    // The count includes the terminating null: code "49" needs 3, which a call with cchData 0
    // learns, and a buffer of 2 fails without being written to.
    const int needed = static_cast<int>(code.size()) + 1;
    if (cchData == 0) {
        return needed;
    }
    if (cchData < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    code.copy(lpLCData, code.size());
    lpLCData[code.size()] = 0;
    return needed;
}
