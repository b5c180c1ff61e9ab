// The user information file (wdmSpecial1-16) and the per-user registry switch of the driver.
#include "settings/store/user/user_information.h"

#include "platform/winbase.h"
#include "platform/winreg.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/feature_bits.h"
#include "settings/core/text_util.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

constexpr std::uint16_t kFirstSpecialId = FieldNumber(FieldId::wdmSpecial1); // wdmSpecial1
constexpr int kSwitchCount = 16;
// The feature bit of the per-user registry switch.
constexpr std::uint32_t kFeatureDriverSettings = 1;
constexpr WCHAR kUserInfoFileKey[] = u"UserInfomationFile";
constexpr WCHAR kCommonSection[] = u"Common";
constexpr WCHAR kSectionNameKey[] = u"SectionName";
constexpr WCHAR kSettingsKey[] = u"SOFTWARE\\KESMO\\DRIVER\\SETTINGS";
constexpr WCHAR kEnabledValue[] = u"Enabled";
// Room for a section name: a user name of at most 256 characters or a driver or printer name.
constexpr std::size_t kSectionChars = 261;
constexpr DWORD kUserNameChars = 257;
// Room for the "SectionName" value: longer values match none of the three names anyway.
constexpr DWORD kSectionKindChars = 16;

// Where the switches are: the file and its section, looked up once.
struct SwitchSource {
    WCHAR path[kPathChars + 2] = {};
    WCHAR section[kSectionChars] = {};
};

// The user information file named in the model INI, expanded; false when there is none usable.
bool FindUserInfoFile(SettingsContext* context, SwitchSource& source) {
    const std::u16string modelIni(WView(ModelIniPathOf(context)));
    const DWORD length = IniReadString(PrinterNameOf(context), kUserInfoFileKey, u"", source.path,
                                       static_cast<DWORD>(std::size(source.path)), modelIni.c_str());
    // A value that does not fit a path buffer would be read cut: another file.
    if (length == 0 || length >= kPathChars) {
        return false;
    }
    return ExpandSystemPath(source.path, kPathChars, context) != 0 && source.path[0] != 0;
}

// The section of the switches, as the file's "SectionName" chooses it.
bool FindSwitchSection(SettingsContext* context, SwitchSource& source) {
    WCHAR kind[kSectionKindChars] = {};
    if (IniReadString(kCommonSection, kSectionNameKey, u"", kind, kSectionKindChars, source.path) == 0) {
        return false;
    }
    const std::u16string_view chosen = WView(kind);
    if (EqualsNoCase(chosen, u"User")) {
        WCHAR user[kUserNameChars] = {};
        DWORD chars = kUserNameChars;
        if (!GetUserNameW(user, &chars) || user[0] == 0) {
            return false;
        }
        return PutText(source.section, kSectionChars, WView(user));
    }
    if (EqualsNoCase(chosen, u"Driver")) {
        return PutText(source.section, kSectionChars, WView(DriverNameOf(context)));
    }
    if (EqualsNoCase(chosen, u"Printer")) {
        return PutText(source.section, kSectionChars, WView(PrinterNameOf(context)));
    }
    return false;
}

// "Function<n>" with n in decimal.
std::u16string FunctionKey(int n) {
    std::u16string key = u"Function";
    if (n >= 10) {
        key += static_cast<char16_t>(u'0' + n / 10);
    }
    key += static_cast<char16_t>(u'0' + n % 10);
    return key;
}

} // namespace

void LoadUserInformationFile(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    SwitchSource source;
    bool looked = false;
    bool found = false;
    for (int n = 1; n <= kSwitchCount; ++n) {
        std::uint32_t value = 0;
        if (FeatureBit(static_cast<std::uint32_t>(n - 1))) {
            if (!looked) {
                looked = true;
                found = FindUserInfoFile(context, source) && FindSwitchSection(context, source);
            }
            if (!found) {
                // The switches from n on are all 0.
                for (int rest = n; rest <= kSwitchCount; ++rest) {
                    SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kFirstSpecialId + rest - 1)),
                                 0);
                }
                return;
            }
            const std::u16string key = FunctionKey(n);
            value = IniReadInt(source.section, key.c_str(), 0, source.path);
        }
        SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kFirstSpecialId + n - 1)), value);
    }
}

int ReadDriverSettingsEnabled(std::uint32_t* value) {
    if (!value) {
        return 0;
    }
    *value = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return 0;
    }
    BYTE bytes[4] = {};
    DWORD type = 0;
    DWORD size = sizeof bytes;
    const LSTATUS status = RegQueryValueExW(key, kEnabledValue, nullptr, &type, bytes, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size != sizeof bytes) {
        return 0;
    }
    const std::uint32_t stored =
        static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
        static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    *value = stored == 1 ? 2 : stored == 0 ? 1 : 0;
    return 1;
}

void LoadDriverSettingsFlag(SettingsContext* context) {
    if (!context || !context->work || !FeatureBit(kFeatureDriverSettings)) {
        return;
    }
    std::uint32_t value = 0;
    ReadDriverSettingsEnabled(&value);
    SetItemValue(context, FieldId::wdmSpecial2, value);
}
