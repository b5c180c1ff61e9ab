// The install stamps of a printer's section in the user or shared settings INI.
#include "install/install_stamp.h"

#include "contexts/environment_ui.h"
#include "contexts/ui_text.h"
#include "printer_data/printer_data_ui.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string;

constexpr std::size_t kPathChars = 260;

// The printer section's name: the printer name of the handle.
u16string PrinterSection(HANDLE printer) {
    WCHAR name[kPathChars] = {};
    CopyPrinterNameOfHandle(printer, name, kPathChars);
    return u16string(name);
}

// Kind 1 the user INI, any other kind the shared INI, with the printer information fetched for
// the call; empty when it cannot be built.
u16string IniPath(int kind, HANDLE printer) {
    const std::vector<BYTE> bytes = printer ? ReadPrinterInfo2(printer) : std::vector<BYTE>();
    const auto* info = bytes.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(bytes.data());
    WCHAR path[kPathChars] = {};
    return GetSettingsIniPath(path, kPathChars, kind, printer, info) ? u16string(path) : u16string();
}

bool WriteText(LPCWSTR section, LPCWSTR key, const u16string& value, LPCWSTR file) {
    return IniWriteString(section, key, value.c_str(), file) != FALSE;
}

} // namespace

int WriteInstallStamp(HANDLE printer, std::uint16_t installType, int target) {
    if (!IsTerminalServer(printer)) {
        return 1;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[32] = {};
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    const u16string time(stamp, stamp + std::char_traits<char>::length(stamp));
    GlobalMutexHold held;
    const u16string section = PrinterSection(printer);
    const u16string ini = IniPath(target == 1 ? 1 : 0, printer);
    if (section.empty() || ini.empty()) {
        return 0;
    }
    const u16string version(WView(TemplateDriverRecordText(EngineDriverSlot::kDriverVersion)));
    bool written = WriteText(section.c_str(), u"DrvInstTime", time, ini.c_str());
    if (target == 2) {
        written = WriteText(section.c_str(), u"DrvFirstInstTime", time, ini.c_str()) && written;
    }
    written = WriteText(section.c_str(), u"DrvInstType", Decimal(installType), ini.c_str()) && written;
    written = WriteText(section.c_str(), u"DrvInstVersion", version, ini.c_str()) && written;
    return written ? 1 : 0;
}

} // namespace gryn::ui
