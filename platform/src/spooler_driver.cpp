// The spooler's driver records: GetPrinterDriverW levels 2 and 3.
#include "platform/machine.h"
#include "platform/winspool.h"

#include "spooler_internal.h"
#include "wide.h"

using namespace gryn::platform;

namespace {

// What the driver records say of one driver, file names already made full paths.
struct DriverFacts {
    // The same default that ReadDriver uses for a key without a Version value.
    DWORD version = 3;
    std::u16string name;
    std::u16string driverPath;
    std::u16string dataFile;
    std::u16string configFile;
    std::u16string helpFile;
    // Full paths like the others, in the order they are stored.
    std::vector<std::u16string> dependentFiles;
};

// A stored file name as a full path in the driver folder (a full path stays as it is).
std::u16string InDriverFolder(const std::u16string& file) {
    // An empty name stays empty, so a driver without a help file does not get the bare folder as
    // its path. A backslash or colon anywhere makes the name count as a path already.
    if (file.empty() || file.find(u'\\') != std::u16string::npos || file.find(u':') != std::u16string::npos) {
        return file;
    }
    // No separator is added here, so DriverFolder() has to end in one.
    return gryn::machine::DriverFolder() + file;
}

// Goes from the printer's key to its driver's name and on to the driver's key, both within one
// hive, so an edit between the two steps cannot mix old and new.
DWORD ReadDriver(const PrinterObject& printer, DriverFacts& f) {
    DWORD rc = ERROR_SUCCESS;
    std::shared_ptr<const Hive> hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    if (!hive) {
        return rc;
    }
    const RegKey* printerKey = hive->FindKey(printer.keyPath);
    if (!printerKey) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    f.name = StringValue(*printerKey, u"Printer Driver");
    std::u16string path;
    rc = DriverKeyPath(f.name, path);
    // A printer without a driver name reaches this as an empty name, which DriverKeyPath refuses.
    // That case and a missing key both end as ERROR_UNKNOWN_PRINTER_DRIVER.
    const RegKey* key = rc == ERROR_SUCCESS ? hive->FindKey(path) : nullptr;
    if (!key) {
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    }
    f.version = DwordValue(*key, u"Version", 3);
    f.driverPath = InDriverFolder(StringValue(*key, u"Driver"));
    f.dataFile = InDriverFolder(StringValue(*key, u"Data File"));
    f.configFile = InDriverFolder(StringValue(*key, u"Configuration File"));
    f.helpFile = InDriverFolder(StringValue(*key, u"Help File"));
    for (const std::u16string& file : MultiStringValue(*key, u"Dependent Files")) {
        f.dependentFiles.push_back(InDriverFolder(file));
    }
    return ERROR_SUCCESS;
}

// Fills the members levels 2 and 3 share.
template <class Record> void LayoutCommon(const DriverFacts& f, InfoPacker& p, Record& r) {
    // The two record types name these members alike, which lets one template fill either. The name
    // is the one stored with the printer, not one read from the driver's key.
    r.cVersion = f.version;
    r.pName = p.String(f.name);
    r.pEnvironment = p.String(kEnvironment);
    r.pDriverPath = p.String(f.driverPath);
    r.pDataFile = p.String(f.dataFile);
    r.pConfigFile = p.String(f.configFile);
}

} // namespace

PLATFORM_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    DWORD rc = printer ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    // A null environment skips this check; a given one must be kEnvironment, in any case of
    // letters. It is tested before the level, so a call wrong in both gets
    // ERROR_INVALID_ENVIRONMENT.
    if (rc == ERROR_SUCCESS && pEnvironment && !EqualNoCase(View(pEnvironment), kEnvironment)) {
        rc = ERROR_INVALID_ENVIRONMENT;
    }
    if (rc == ERROR_SUCCESS && Level != 2 && Level != 3) {
        rc = ERROR_INVALID_LEVEL;
    }
    if (rc == ERROR_SUCCESS && !pcbNeeded) {
        rc = ERROR_INVALID_PARAMETER;
    }
    DriverFacts facts;
    if (rc == ERROR_SUCCESS) {
        // Everything is gathered before packing, so the layout below works from facts alone and
        // needs no hive.
        rc = ReadDriver(*printer, facts);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    if (Level == 2) {
        return PackInfo<DRIVER_INFO_2W>(pDriverInfo, cbBuf, pcbNeeded,
                                        [&](InfoPacker& p, DRIVER_INFO_2W& r) { LayoutCommon(facts, p, r); });
    }
    return PackInfo<DRIVER_INFO_3W>(pDriverInfo, cbBuf, pcbNeeded, [&](InfoPacker& p, DRIVER_INFO_3W& r) {
        LayoutCommon(facts, p, r);
        // A driver without a help file gets a pointer to an empty string, and one without
        // dependent files gets an empty list of two NULs; the monitor and default data type are
        // null instead.
        r.pHelpFile = p.String(facts.helpFile);
        r.pDependentFiles = p.MultiString(facts.dependentFiles);
        r.pMonitorName = nullptr;
        r.pDefaultDataType = nullptr;
    });
}
