// Printer data: typed values under a printer's key in the machine hive ("PrinterDriverData"
// and the other subkeys the Ex functions name). Writes need an administrator.
#include "platform/machine.h"
#include "platform/winspool.h"

#include "machine_state.h"
#include "spooler_internal.h"
#include "store_unit.h"
#include "wide.h"

#include <atomic>
#include <cstring>

using namespace gryn::platform;

namespace {

// The test control of GrynFailPrinterDataWriteAt: writes left until the one that fails.
std::atomic<DWORD> g_writesToFailure{0};

bool WriteFailsNow() {
    DWORD left = g_writesToFailure.load();
    while (left != 0) {
        if (g_writesToFailure.compare_exchange_weak(left, left - 1)) {
            return left == 1;
        }
    }
    return false;
}

// Checks the key name of a call on an open printer; answers the full path of the data key.
DWORD DataKeyPath(const PrinterObject& printer, LPCWSTR keyName, std::u16string& path) {
    if (View(keyName).empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    DWORD rc = JoinKeyPath(printer.keyPath, View(keyName), path);
    return rc == ERROR_SUCCESS ? rc : ERROR_INVALID_PARAMETER;
}

// A machine may refuse every printer-data write of one printer to its users, as a printer whose
// rights give them no write access does: machine setting [PrinterAccess NAME] DataWrite = 0.
bool PrinterDataWriteRefused(const std::u16string& printerName) {
    return gryn::machine::GetSetting("PrinterAccess " + gryn::machine::Utf8(printerName), "DataWrite") == "0";
}

// The checks every write shares: the handle, the identity, the key name and the value name.
// Answers the printer's key path and the full path of the data key.
DWORD CheckWrite(HANDLE h, LPCWSTR keyName, LPCWSTR valueName, std::u16string& printerKey,
                 std::u16string& path) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(h);
    if (!printer) {
        return ERROR_INVALID_HANDLE;
    }
    if (!UserIsAdministrator() || PrinterDataWriteRefused(printer->name)) {
        return ERROR_ACCESS_DENIED;
    }
    if (!valueName || View(valueName).size() > kMaxValueNameChars) {
        return ERROR_INVALID_PARAMETER;
    }
    printerKey = printer->keyPath;
    return DataKeyPath(*printer, keyName, path);
}

// The data key of a path below a printer's key, or null. A key that exists has all its parents,
// so the printer's key is looked up only when the data key is missing (*printerGone then tells
// whether the printer's key went too).
template <typename HiveT>
auto FindDataKey(HiveT& hive, const std::u16string& printerKey, const std::u16string& path, bool* printerGone)
    -> decltype(hive.FindKey(path)) {
    auto* key = hive.FindKey(path);
    *printerGone = !key && !hive.FindKey(printerKey);
    return key;
}

// The data key a read of the calling thread found last, in the hive it found it in. A hive read
// from its file is never changed (a change makes a new one), so the key stands for the path as
// long as the same hive answers: a run of reads of one key (a context reads dozens of values of
// "PrinterDriverData" in a row) looks the path up once. The hive of an open store batch is edited
// in place while the batch alone holds it, so reads inside a batch keep nothing (a kept hive
// would make each of its edits copy it).
struct LastDataKey {
    std::shared_ptr<const Hive> hive;
    std::u16string path;
    const RegKey* key = nullptr;
};
thread_local LastDataKey t_lastDataKey;

const RegKey* FindReadKey(const std::shared_ptr<const Hive>& hive, const std::u16string& printerKey,
                          const std::u16string& path, bool* printerGone) {
    if (CurrentStoreBatch()) {
        return FindDataKey(*hive, printerKey, path, printerGone);
    }
    LastDataKey& last = t_lastDataKey;
    if (last.hive == hive && last.path == path) {
        *printerGone = false;
        return last.key;
    }
    const RegKey* key = FindDataKey(*hive, printerKey, path, printerGone);
    if (key) {
        last.hive = hive;
        last.path = path;
        last.key = key;
    }
    return key;
}

} // namespace

PLATFORM_API DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                     LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    if (!printer) {
        return ERROR_INVALID_HANDLE;
    }
    std::u16string path;
    DWORD rc = DataKeyPath(*printer, pKeyName, path);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (!pValueName || !pcbNeeded || (!pData && nSize != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::shared_ptr<const Hive> hive = ReadHive(MachineHiveFile(), &rc);
    if (!hive) {
        return rc;
    }
    bool printerGone = false;
    const RegKey* key = FindReadKey(hive, printer->keyPath, path, &printerGone);
    if (printerGone) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    const RegValue* value = key ? Hive::FindValue(*key, View(pValueName)) : nullptr;
    if (!value) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (pType) {
        *pType = value->type;
    }
    *pcbNeeded = static_cast<DWORD>(value->data.size());
    if (value->data.size() > nSize) {
        return ERROR_MORE_DATA;
    }
    if (!value->data.empty()) {
        std::memcpy(pData, value->data.data(), value->data.size());
    }
    return ERROR_SUCCESS;
}

PLATFORM_API DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded) {
    return GetPrinterDataExW(hPrinter, u"PrinterDriverData", pValueName, pType, pData, nSize, pcbNeeded);
}

PLATFORM_API DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                     LPBYTE pData, DWORD cbData) {
    std::u16string printerKey;
    std::u16string path;
    DWORD rc = CheckWrite(hPrinter, pKeyName, pValueName, printerKey, path);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (WriteFailsNow()) {
        return ERROR_WRITE_FAULT;
    }
    if ((!pData && cbData != 0) || cbData > kMaxValueBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string bytes(reinterpret_cast<const char*>(pData), pData ? cbData : 0);
    return EditHive(MachineHiveFile(), [&](Hive& hive) -> DWORD {
        bool printerGone = false;
        RegKey* key = FindDataKey(hive, printerKey, path, &printerGone);
        if (printerGone) {
            return ERROR_INVALID_PRINTER_NAME;
        }
        bool created = false;
        Hive::SetValue(key ? *key : *hive.CreateKey(path, &created), View(pValueName), Type,
                       std::move(bytes));
        return ERROR_SUCCESS;
    });
}

PLATFORM_API DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData) {
    return SetPrinterDataExW(hPrinter, u"PrinterDriverData", pValueName, Type, pData, cbData);
}

PLATFORM_API DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName) {
    std::u16string printerKey;
    std::u16string path;
    DWORD rc = CheckWrite(hPrinter, u"PrinterDriverData", pValueName, printerKey, path);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    if (WriteFailsNow()) {
        return ERROR_WRITE_FAULT;
    }
    return EditHive(MachineHiveFile(), [&](Hive& hive) -> DWORD {
        bool printerGone = false;
        RegKey* key = FindDataKey(hive, printerKey, path, &printerGone);
        if (printerGone) {
            return ERROR_INVALID_PRINTER_NAME;
        }
        return key && Hive::RemoveValue(*key, View(pValueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

PLATFORM_API void GrynFailPrinterDataWriteAt(DWORD n) {
    g_writesToFailure.store(n);
}
