// The services of the user-interface library's first-use code: the global mutex without a
// context, the terminal-server answer, settings-file versions, the help file's language and the
// default-lock refresh.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/print_notification.h"
#include "settings/core/setting_locks.h"
#include "settings/engine/devmode_upgrade.h"

#include "platform/winbase.h"
#include "platform/winspool.h"

#include <algorithm>

namespace {
// The driver record's slot of the settings-file version.
constexpr int kSlotSettingsFileVersion = 35;
} // namespace

int CompareSettingsVersions(std::uint32_t a, std::uint32_t b) {
    return CompareVersionNumbers(a, b);
}

std::uint32_t DriverSettingsFileVersion() {
    return static_cast<std::uint32_t>(GetTemplateDriverRecord()->slot[kSlotSettingsFileVersion]);
}

int LanguageCodeOfPrinterHelpFile(HANDLE printer, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return 0;
    }
    buffer[0] = 0;
    WCHAR name[kPathChars] = {};
    DWORD type = 0;
    DWORD needed = 0;
    LPCWSTR code = u"us";
    if (printer &&
        GetPrinterDataW(printer, u"HelpFileName", &type, reinterpret_cast<LPBYTE>(name),
                        sizeof(name) - sizeof(WCHAR), &needed) == ERROR_SUCCESS &&
        type == REG_SZ) {
        name[std::min<std::size_t>(needed / sizeof(WCHAR), kPathChars - 1)] = 0;
        code = LanguageCodeFromFileName(name);
    }
    const int length = lstrlenW(code);
    if (static_cast<std::size_t>(length) >= size) {
        return 0;
    }
    lstrcpynW(buffer, code, static_cast<int>(size));
    return 1;
}
