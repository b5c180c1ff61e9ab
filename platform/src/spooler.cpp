// The spooler's printers: opening and closing them and answering their info records.
#include "platform/winspool.h"

#include "machine_state.h"
#include "spooler_internal.h"
#include "wide.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

using namespace gryn::platform;

namespace {

// The printer key's value that keeps the directory action asked for (SetPrinterW level 7).
constexpr std::u16string_view kDirectoryActionValue = u"DsPendingAction";

// Rights on a printer that only an administrator may have.
constexpr ACCESS_MASK kAdminRights = PRINTER_ACCESS_ADMINISTER | DELETE | WRITE_DAC | WRITE_OWNER;

// The access masks a test made OpenPrinterW refuse (GrynRefusePrinterAccess).
std::mutex g_refusedLock;
// Guarded by g_refusedLock. Each entry is one whole mask as a caller would pass it, before generic
// rights are mapped.
std::vector<ACCESS_MASK> g_refusedMasks;

// Compares whole masks, not single bits: with PRINTER_ACCESS_ADMINISTER in the list, a request for
// PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE still passes this test.
bool IsRefusedMask(ACCESS_MASK mask) {
    const std::lock_guard<std::mutex> hold(g_refusedLock);
    return std::find(g_refusedMasks.begin(), g_refusedMasks.end(), mask) != g_refusedMasks.end();
}

// Maps generic rights to printer rights; nothing asked for means use.
ACCESS_MASK MapPrinterAccess(ACCESS_MASK desired) {
    // The generic bits are taken out first and come back as printer rights, so the mask kept with
    // a handle holds no generic bit. GENERIC_READ alone, for example, ends as READ_CONTROL |
    // PRINTER_ACCESS_USE.
    ACCESS_MASK out = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE)) {
        out |= READ_CONTROL | PRINTER_ACCESS_USE;
    }
    // PRINTER_ALL_ACCESS contains PRINTER_ACCESS_ADMINISTER, so a request for GENERIC_ALL meets
    // the administrator check in OpenPrinterW.
    if (desired & GENERIC_ALL) {
        out |= PRINTER_ALL_ACCESS;
    }
    return out ? out : PRINTER_ACCESS_USE;
}

// What the info records say of one printer.
struct PrinterFacts {
    std::u16string name;
    std::u16string server; // "\\SERVER" for a printer reached through a server, else empty
    std::u16string share;
    std::u16string port;
    std::u16string driver;
    std::u16string comment;
    std::u16string location;
    std::u16string printProcessor;
    std::u16string datatype;
    std::string devmode; // dmSize + dmDriverExtra bytes, empty when none is stored
    DWORD attributes = 0;
    DWORD priority = 1;
    DWORD defaultPriority = 0;
    DWORD directoryAction = 0; // the pending directory action (SetPrinterW level 7), 0 for none
};

// The stored default devmode when it is whole: its sizes must fit the bytes stored.
std::string CheckedDevmode(const RegKey& key) {
    // The sizes are read from the stored bytes themselves, so the value must at least reach
    // dmFields, the member right after dmSize and dmDriverExtra. A shorter value, or one that is
    // not REG_BINARY, counts as no devmode.
    const RegValue* v = Hive::FindValue(key, u"Default DevMode");
    if (!v || v->type != REG_BINARY || v->data.size() < offsetof(DEVMODEW, dmFields)) {
        return {};
    }
    // Puts a little-endian 16-bit number together byte by byte, since the string's data need not
    // be aligned for a DEVMODEW.
    auto word = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(v->data[at]) |
                                   (static_cast<unsigned char>(v->data[at + 1]) << 8));
    };
    size_t size = word(offsetof(DEVMODEW, dmSize));
    size_t extra = word(offsetof(DEVMODEW, dmDriverExtra));
    // With dmSize 220 and dmDriverExtra 100, a value of 300 bytes is dropped because 320 are
    // needed, while one of 400 bytes is cut to its first 320.
    if (size < offsetof(DEVMODEW, dmFields) || size + extra > v->data.size()) {
        return {};
    }
    return v->data.substr(0, size + extra);
}

// Reads the hive anew for each call, so the answer shows the printer as it is stored now, not as
// it was when the handle was opened. A key that has gone since then gives
// ERROR_INVALID_PRINTER_NAME, and on a failure f keeps its defaults.
DWORD ReadPrinter(const PrinterObject& printer, PrinterFacts& f) {
    DWORD rc = ERROR_SUCCESS;
    std::shared_ptr<const Hive> hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    if (!hive) {
        return rc;
    }
    const RegKey* key = hive->FindKey(printer.keyPath);
    if (!key) {
        return ERROR_INVALID_PRINTER_NAME;
    }
    // A fallback applies only where the value is missing or of another type. A stored empty string
    // stays empty, so an empty Datatype does not turn into RAW.
    f.name = StringValue(*key, u"Name", printer.name);
    f.server = StringValue(*key, u"Server");
    f.share = StringValue(*key, u"Share Name");
    f.port = StringValue(*key, u"Port");
    f.driver = StringValue(*key, u"Printer Driver");
    f.comment = StringValue(*key, u"Comment");
    f.location = StringValue(*key, u"Location");
    f.printProcessor = StringValue(*key, u"Print Processor", u"winprint");
    f.datatype = StringValue(*key, u"Datatype", u"RAW");
    f.devmode = CheckedDevmode(*key);
    f.attributes = DwordValue(*key, u"Attributes", 0);
    f.priority = DwordValue(*key, u"Priority", 1);
    f.defaultPriority = DwordValue(*key, u"Default Priority", 0);
    f.directoryAction = DwordValue(*key, kDirectoryActionValue, 0);
    return ERROR_SUCCESS;
}

// The description joins name, driver and location with commas and keeps the commas of empty parts:
// "Office" with driver "PCL" and no location gives "Office,PCL,".
void LayoutLevel1(const PrinterFacts& f, InfoPacker& p, PRINTER_INFO_1W& r) {
    r.Flags = PRINTER_ENUM_ICON8;
    r.pDescription = p.String(f.name + u"," + f.driver + u"," + f.location);
    r.pName = p.String(f.name);
    r.pComment = p.String(f.comment);
}

void LayoutLevel2(const PrinterFacts& f, InfoPacker& p, PRINTER_INFO_2W& r) {
    // The devmode goes first so that it keeps its alignment.
    r.pDevMode = f.devmode.empty() ? nullptr : static_cast<DEVMODEW*>(p.Block(f.devmode));
    // A null server name marks a local printer; the other empty texts are given as pointers to an
    // empty string.
    r.pServerName = f.server.empty() ? nullptr : p.String(f.server);
    r.pPrinterName = p.String(f.name);
    r.pShareName = p.String(f.share);
    r.pPortName = p.String(f.port);
    r.pDriverName = p.String(f.driver);
    r.pComment = p.String(f.comment);
    r.pLocation = p.String(f.location);
    r.pSepFile = p.String(u"");
    r.pPrintProcessor = p.String(f.printProcessor);
    r.pDatatype = p.String(f.datatype);
    r.pParameters = p.String(u"");
    r.pSecurityDescriptor = nullptr;
    r.Attributes = f.attributes;
    r.Priority = f.priority;
    r.DefaultPriority = f.defaultPriority;
}

} // namespace

PLATFORM_API BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault) {
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    std::u16string_view name = View(pPrinterName);
    std::u16string keyPath;
    // On a refused name the hive is not read, key stays null and the error passes through the
    // checks below untouched, since each of them acts only while rc is still ERROR_SUCCESS.
    DWORD rc = PrinterKeyPath(name, keyPath);
    std::shared_ptr<const Hive> hive;
    if (rc == ERROR_SUCCESS) {
        hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    }
    const RegKey* key = hive ? hive->FindKey(keyPath) : nullptr;
    // The key alone does not settle the match, because its path is built from a rewritten name.
    // The stored Name must also equal the name asked for, without regard to case; a key with no
    // Name value passes, as the fallback is that same name.
    if (rc == ERROR_SUCCESS && (!key || !EqualNoCase(StringValue(*key, u"Name", name), name))) {
        rc = ERROR_INVALID_PRINTER_NAME;
    }
    ACCESS_MASK access = MapPrinterAccess(pDefault ? pDefault->DesiredAccess : 0);
    // The test looks at the mask as the caller gave it, not the mapped one. Without pDefault the
    // mask is 0, which GrynRefusePrinterAccess never puts in the list.
    if (rc == ERROR_SUCCESS && IsRefusedMask(pDefault ? pDefault->DesiredAccess : 0)) {
        rc = ERROR_ACCESS_DENIED;
    }
    if (rc == ERROR_SUCCESS && (access & kAdminRights) && !UserIsAdministrator()) {
        rc = ERROR_ACCESS_DENIED;
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    auto printer = std::make_shared<PrinterObject>();
    // The key belongs to the hive held by the local pointer, so the hive must stay in scope until
    // these values are taken.
    printer->keyPath = key->path;
    printer->name = StringValue(*key, u"Name", name);
    // SetPrinterW decides by these rights later and does not ask again whether the user is an
    // administrator.
    printer->access = access;
    *phPrinter = InsertHandle(printer);
    if (!*phPrinter) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API void GrynRefusePrinterAccess(ACCESS_MASK mask) {
    const std::lock_guard<std::mutex> hold(g_refusedLock);
    // Zero empties the list instead of joining it, so a test can undo its refusals. Other masks
    // add up from call to call.
    if (mask == 0) {
        g_refusedMasks.clear();
        return;
    }
    g_refusedMasks.push_back(mask);
}

PLATFORM_API BOOL ClosePrinter(HANDLE hPrinter) {
    // The job is ended while the handle can still be looked up. A handle that is not a printer's
    // skips this step and fails at the removal below.
    if (std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter)) {
        EndJobOfPrinter(*printer);
    }
    if (!RemoveHandleOfKind(hPrinter, ObjectKind::Printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // What callers kept of the printer's answers no longer holds for the closed handle; the hives
    // are as they were, so the threads' read scopes keep theirs.
    NotePrinterClosed();
    return TRUE;
}

PLATFORM_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    DWORD rc = printer ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    // The order of the checks decides which error a caller sees when several things are wrong: the
    // handle comes first, then the level, then the missing pcbNeeded.
    if (rc == ERROR_SUCCESS && Level != 1 && Level != 2 && Level != 7) {
        rc = ERROR_INVALID_LEVEL;
    }
    if (rc == ERROR_SUCCESS && !pcbNeeded) {
        rc = ERROR_INVALID_PARAMETER;
    }
    PrinterFacts facts;
    if (rc == ERROR_SUCCESS) {
        rc = ReadPrinter(*printer, facts);
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    if (Level == 1) {
        return PackInfo<PRINTER_INFO_1W>(pPrinter, cbBuf, pcbNeeded, [&](InfoPacker& p, PRINTER_INFO_1W& r) {
            LayoutLevel1(facts, p, r);
        });
    }
    if (Level == 7) {
        return PackInfo<PRINTER_INFO_7W>(pPrinter, cbBuf, pcbNeeded, [&](InfoPacker&, PRINTER_INFO_7W& r) {
            r.pszObjectGUID = nullptr;
            // A stored action is reported with the pending bit added, so a stored DSPRINT_PUBLISH
            // reads back as DSPRINT_PUBLISH | DSPRINT_PENDING. With none stored, the printer reads
            // as unpublished.
            r.dwAction =
                facts.directoryAction ? (facts.directoryAction | DSPRINT_PENDING) : DSPRINT_UNPUBLISH;
        });
    }
    return PackInfo<PRINTER_INFO_2W>(pPrinter, cbBuf, pcbNeeded,
                                     [&](InfoPacker& p, PRINTER_INFO_2W& r) { LayoutLevel2(facts, p, r); });
}

namespace {
// Atomic, so calls from several threads are all counted without a lock.
std::atomic<DWORD> g_setPrinterCalls{0};
} // namespace

PLATFORM_API DWORD GrynSetPrinterCalls() {
    return g_setPrinterCalls.load();
}

PLATFORM_API void GrynResetSetPrinterCalls() {
    g_setPrinterCalls.store(0);
}

PLATFORM_API BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    // Counted before any check, so refused calls are in the number too.
    g_setPrinterCalls.fetch_add(1);
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    DWORD rc = printer ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    if (rc == ERROR_SUCCESS && Level != 7) {
        rc = ERROR_INVALID_LEVEL;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_7W*>(pPrinter);
    // Exactly one of the four actions must be given; combined bits are refused. None of the four
    // is zero, which leaves a stored 0 free to mean that no action is pending.
    if (rc == ERROR_SUCCESS &&
        (!info || Command != 0 ||
         (info->dwAction != DSPRINT_PUBLISH && info->dwAction != DSPRINT_UPDATE &&
          info->dwAction != DSPRINT_REPUBLISH && info->dwAction != DSPRINT_UNPUBLISH))) {
        rc = ERROR_INVALID_PARAMETER;
    }
    // The right must have been asked for at opening: a handle opened without pDefault has only
    // PRINTER_ACCESS_USE and is refused here, whoever the user is.
    if (rc == ERROR_SUCCESS && !(printer->access & PRINTER_ACCESS_ADMINISTER)) {
        rc = ERROR_ACCESS_DENIED;
    }
    if (rc == ERROR_SUCCESS) {
        // No directory answers on the machine: the action stays pending with the printer.
        const std::string action = DwordData(info->dwAction);
        rc = EditHive(HiveFile(HiveId::LocalMachine), [&](Hive& hive) -> DWORD {
            // The key is looked up again inside the edit, as the printer may have been removed
            // since the handle was opened.
            RegKey* key = hive.FindKey(printer->keyPath);
            if (!key) {
                return ERROR_INVALID_PRINTER_NAME;
            }
            Hive::SetValue(*key, kDirectoryActionValue, REG_DWORD, action);
            return ERROR_SUCCESS;
        });
    }
    if (rc == ERROR_SUCCESS) {
        // Even a stored action ends in FALSE. Callers tell it from a failure by the last error,
        // which is then ERROR_IO_PENDING.
        rc = ERROR_IO_PENDING;
    }
    SetLastError(rc);
    return FALSE;
}

PLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    if (Level != 4) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (Name && Name[0] != 0) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    DWORD rc = ERROR_SUCCESS;
    std::shared_ptr<const Hive> hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    if (!hive) {
        SetLastError(rc);
        return FALSE;
    }
    struct Listed {
        std::u16string name;
        std::u16string server;
        DWORD attributes;
    };
    std::vector<Listed> listed;
    for (const std::u16string& keyName : hive->SubkeyNames(kPrintersKey)) {
        const RegKey* key = hive->FindKey(std::u16string(kPrintersKey) + u"\\" + keyName);
        if (!key) {
            continue;
        }
        Listed entry{StringValue(*key, u"Name", keyName), StringValue(*key, u"Server"),
                     DwordValue(*key, u"Attributes", 0)};
        // A stored server name is what makes a printer a connection; the Attributes value plays no
        // part. With neither flag set nothing is listed and the call succeeds with a count of 0.
        const bool connection = !entry.server.empty();
        if ((connection && (Flags & PRINTER_ENUM_CONNECTIONS)) ||
            (!connection && (Flags & PRINTER_ENUM_LOCAL))) {
            listed.push_back(std::move(entry));
        }
    }
    // Runs twice over the same list, first to measure and then to write, and must place the same
    // strings in the same order both times for the measured size to hold.
    auto layout = [&](InfoPacker& packer, PRINTER_INFO_4W* records) {
        for (std::size_t i = 0; i < listed.size(); ++i) {
            records[i].pPrinterName = packer.String(listed[i].name);
            records[i].pServerName = listed[i].server.empty() ? nullptr : packer.String(listed[i].server);
            records[i].Attributes = listed[i].attributes;
        }
    };
    const std::size_t recordBytes = listed.size() * sizeof(PRINTER_INFO_4W);
    std::vector<PRINTER_INFO_4W> records(listed.size());
    // With a null base the packer only counts, and the string pointers it answers are null. The
    // second run replaces them in the records.
    InfoPacker measure(nullptr, recordBytes);
    layout(measure, records.data());
    if (measure.Size() > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *pcbNeeded = static_cast<DWORD>(measure.Size());
    if (listed.empty()) {
        return TRUE;
    }
    // By now *pcbNeeded is set, so a caller can ask with no buffer, allocate that many bytes and
    // call again.
    if (!pPrinterEnum || cbBuf < measure.Size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    InfoPacker pack(pPrinterEnum, recordBytes);
    layout(pack, records.data());
    if (recordBytes) {
        // The records go in front of the strings, in the recordBytes the packer was told to leave
        // for them.
        std::memcpy(pPrinterEnum, records.data(), recordBytes);
    }
    *pcReturned = static_cast<DWORD>(listed.size());
    return TRUE;
}
