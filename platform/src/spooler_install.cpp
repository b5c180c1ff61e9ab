// The machine's printer installer: writes a printer and its driver into the machine hive.
#include "platform/machine.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include "machine_state.h"
#include "spooler_internal.h"

#include <cstddef>
#include <cstring>

using namespace gryn::platform;

namespace gryn::machine {

namespace {

// Characters no printer name holds: control characters, ',', '!' and '\' (which only the
// separators of the server form "\\SERVER\Name" are).
bool IsRefusedNameChar(char16_t c) {
    return c < 0x20 || c == 0x7F || c == u',' || c == u'!' || c == u'\\';
}

// Whether a printer's own name (or a server's) is one a printer can have (IsValidPrinterName).
bool IsValidNamePart(std::u16string_view part) {
    if (part.empty() || part.size() > kMaxPrinterNameChars || part.front() == u' ' || part.back() == u' ') {
        return false;
    }
    for (char16_t c : part) {
        if (IsRefusedNameChar(c)) {
            return false;
        }
    }
    return true;
}

// A printer name is "Name" or "\\SERVER\Name". Answers the server part ("\\SERVER", empty for a
// local printer) and the path of the printer's key; false for a name a printer cannot have
// (IsValidPrinterName).
bool SplitPrinterName(std::u16string_view name, std::u16string& server, std::u16string& printerPath) {
    server.clear();
    if (name.substr(0, 2) != u"\\\\") {
        if (!IsValidNamePart(name)) {
            return false;
        }
    } else {
        const size_t slash = name.find(u'\\', 2);
        if (slash == std::u16string_view::npos || !IsValidNamePart(name.substr(2, slash - 2)) ||
            !IsValidNamePart(name.substr(slash + 1))) {
            return false;
        }
        server = name.substr(0, slash);
    }
    return PrinterKeyPath(name, printerPath) == ERROR_SUCCESS;
}

std::vector<std::u16string> SplitList(const std::u16string& list) {
    std::vector<std::u16string> out;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t nul = list.find(u'\0', pos);
        if (nul == std::u16string::npos) {
            nul = list.size();
        }
        if (nul > pos) {
            out.push_back(list.substr(pos, nul - pos));
        }
        pos = nul + 1;
    }
    return out;
}

void WritePrinter(Hive& hive, const std::u16string& path, const PrinterSetup& s,
                  const std::u16string& server) {
    hive.RemoveTree(path);
    bool created = false;
    RegKey& key = *hive.CreateKey(path, &created);
    Hive::SetValue(key, u"Name", REG_SZ, SzData(s.printerName));
    if (!server.empty()) {
        Hive::SetValue(key, u"Server", REG_SZ, SzData(server));
    }
    Hive::SetValue(key, u"Port", REG_SZ, SzData(s.portName));
    Hive::SetValue(key, u"Printer Driver", REG_SZ, SzData(s.driverName));
    Hive::SetValue(key, u"Attributes", REG_DWORD, DwordData(s.attributes));
    Hive::SetValue(key, u"Comment", REG_SZ, SzData(u""));
    Hive::SetValue(key, u"Location", REG_SZ, SzData(u""));
    RegKey& data = *hive.CreateKey(path + u"\\" + std::u16string(kDriverDataKey), &created);
    for (const auto& [name, text] : s.printerData) {
        Hive::SetValue(data, name, REG_SZ, SzData(text));
    }
}

void WriteDriver(Hive& hive, const std::u16string& path, const PrinterSetup& s) {
    hive.RemoveTree(path);
    bool created = false;
    RegKey& key = *hive.CreateKey(path, &created);
    Hive::SetValue(key, u"Driver", REG_SZ, SzData(s.driverFile));
    Hive::SetValue(key, u"Configuration File", REG_SZ, SzData(s.configFile));
    Hive::SetValue(key, u"Data File", REG_SZ, SzData(s.dataFile));
    Hive::SetValue(key, u"Help File", REG_SZ, SzData(s.helpFile));
    Hive::SetValue(key, u"Dependent Files", REG_MULTI_SZ, MultiSzData(SplitList(s.dependentFiles)));
    Hive::SetValue(key, u"Version", REG_DWORD, DwordData(3));
}

// The spooler tells the configuration library of a printer it added (DrvPrinterEvent with
// PRINTER_EVENT_INITIALIZE), so the driver makes its data folder, settings INI and install stamp.
// A driver whose configuration library is not in the driver folder gets no event; the answer of
// the event does not undo the install, and the caller's last error is kept. The spooler's own
// account has every right on its printers, so the event runs with an administrator's rights (under
// the installing user's name, whose profile the user's files go to).
void SendInitializeEvent(const PrinterSetup& setup) {
    if (setup.configFile.empty() || setup.configFile.find(u'\\') != std::u16string::npos) {
        return;
    }
    const DWORD lastError = GetLastError();
    const std::u16string path = DriverFolder() + setup.configFile;
    const bool ownIdentity = !HasThreadIdentity();
    if (ownIdentity) {
        SetThreadIdentityOverride(true, UserName(), true);
    }
    if (HMODULE library = LoadLibraryW(path.c_str())) {
        using PrinterEvent = BOOL (*)(LPWSTR, int, DWORD, LONG_PTR /* LPARAM */);
        if (auto event = reinterpret_cast<PrinterEvent>(GetProcAddress(library, "DrvPrinterEvent"))) {
            std::u16string name = setup.printerName;
            event(name.data(), PRINTER_EVENT_INITIALIZE, 0, 0);
        }
        FreeLibrary(library);
    }
    if (ownIdentity) {
        SetThreadIdentityOverride(false, {}, false);
    }
    SetLastError(lastError);
}

} // namespace

bool IsValidPrinterName(std::u16string_view name) {
    std::u16string server;
    std::u16string printerPath;
    return SplitPrinterName(name, server, printerPath);
}

DWORD FindInstalledPrinter(std::u16string_view name, std::u16string& installed) {
    installed.clear();
    std::u16string server;
    std::u16string printerPath;
    if (!SplitPrinterName(name, server, printerPath)) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    DWORD rc = ERROR_SUCCESS;
    std::shared_ptr<const Hive> hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    if (!hive) {
        return rc;
    }
    const RegKey* key = hive->FindKey(printerPath);
    if (!key) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    installed = StringValue(*key, u"Name", name);
    return ERROR_SUCCESS;
}

bool InstallPrinter(const PrinterSetup& setup) {
    std::u16string server;
    std::u16string printerPath;
    std::u16string driverPath;
    if (!SplitPrinterName(setup.printerName, server, printerPath)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    if (DriverKeyPath(setup.driverName, driverPath) != ERROR_SUCCESS) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return false;
    }
    // The key is found without regard to case, as the spooler matches printer names: a name that
    // differs from an installed printer's only in case names that printer.
    DWORD rc = EditHive(HiveFile(HiveId::LocalMachine), [&](Hive& hive) -> DWORD {
        if (setup.refuseExisting && hive.FindKey(printerPath)) {
            return ERROR_PRINTER_ALREADY_EXISTS;
        }
        WritePrinter(hive, printerPath, setup, server);
        WriteDriver(hive, driverPath, setup);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return false;
    }
    SendInitializeEvent(setup);
    return true;
}

bool SetPrinterDefaultDevmode(const std::u16string& printerName, const std::string& devmode) {
    if (!devmode.empty()) {
        if (devmode.size() < offsetof(DEVMODEW, dmFields)) {
            return false;
        }
        DEVMODEW header{};
        std::memcpy(&header, devmode.data(), offsetof(DEVMODEW, dmFields));
        if (static_cast<size_t>(header.dmSize) + header.dmDriverExtra != devmode.size() ||
            header.dmSize < offsetof(DEVMODEW, dmFields)) {
            return false;
        }
    }
    std::u16string printerPath;
    if (PrinterKeyPath(printerName, printerPath) != ERROR_SUCCESS) {
        return false;
    }
    DWORD rc = EditHive(HiveFile(HiveId::LocalMachine), [&](Hive& hive) -> DWORD {
        RegKey* key = hive.FindKey(printerPath);
        if (!key) {
            return ERROR_INVALID_PRINTER_NAME;
        }
        if (devmode.empty()) {
            Hive::RemoveValue(*key, u"Default DevMode");
        } else {
            Hive::SetValue(*key, u"Default DevMode", REG_BINARY, devmode);
        }
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS;
}

} // namespace gryn::machine
