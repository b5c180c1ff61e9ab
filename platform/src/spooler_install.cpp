// The machine's printer installer: writes a printer and its driver into the machine hive.
#include "platform/machine.h"

#include "spooler_internal.h"

#include <cstddef>
#include <cstring>

using namespace gryn::platform;

namespace gryn::machine {

namespace {

// A printer name is "Name" or "\\SERVER\Name" (no other backslash, no comma). Answers the
// server part ("\\SERVER") or empty for a local printer.
bool SplitPrinterName(const std::u16string& name, std::u16string& server) {
    server.clear();
    if (name.empty() || name.find(u',') != std::u16string::npos) {
        return false;
    }
    if (name.rfind(u"\\\\", 0) != 0) {
        return name.find(u'\\') == std::u16string::npos;
    }
    size_t slash = name.find(u'\\', 2);
    if (slash == std::u16string::npos || slash == 2 || slash + 1 == name.size() ||
        name.find(u'\\', slash + 1) != std::u16string::npos) {
        return false;
    }
    server = name.substr(0, slash);
    return true;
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
    hive.CreateKey(path + u"\\" + std::u16string(kDriverDataKey), &created);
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

} // namespace

bool InstallPrinter(const PrinterSetup& setup) {
    std::u16string server;
    std::u16string printerPath;
    std::u16string driverPath;
    if (!SplitPrinterName(setup.printerName, server) ||
        PrinterKeyPath(setup.printerName, printerPath) != ERROR_SUCCESS ||
        DriverKeyPath(setup.driverName, driverPath) != ERROR_SUCCESS) {
        return false;
    }
    DWORD rc = EditHive(HiveFile(HiveId::LocalMachine), [&](Hive& hive) -> DWORD {
        WritePrinter(hive, printerPath, setup, server);
        WriteDriver(hive, driverPath, setup);
        return ERROR_SUCCESS;
    });
    return rc == ERROR_SUCCESS;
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
