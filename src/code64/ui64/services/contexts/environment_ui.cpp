// Locks, environment probes, names and paths of the user-interface library.
#include "contexts/environment_ui.h"

#include "printer_data/data_folders.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"

#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"
#include "contexts/ui_text.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {

namespace {

using std::u16string_view;

constexpr std::uint16_t kLockBitsItem0 = FieldNumber(FieldId::vdmLock000InfoBitDefault);
constexpr std::uint16_t kLockBitsItem1 = FieldNumber(FieldId::vdmLock001InfoBitColor);
// Size of the 32-bit values that WriteLockData writes, and of the room for each old value it
// keeps.
constexpr DWORD kLockValueBytes = 4;

// Copies the text with its terminator into the buffer of capacity characters; a text that does
// not fit empties the buffer.
LPWSTR PutBounded(LPWSTR buffer, std::size_t capacity, u16string_view text) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    // The terminator needs a place too: with capacity 8 a text of 7 characters fits and one of 8
    // empties the buffer.
    if (text.size() >= capacity) {
        buffer[0] = 0;
        return buffer;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return buffer;
}

LPWSTR Clear(LPWSTR buffer, std::size_t capacity) {
    if (buffer && capacity > 0) {
        buffer[0] = 0;
    }
    return buffer;
}

bool ReadVersion(OSVERSIONINFOEXW* info) {
    *info = OSVERSIONINFOEXW{};
    // GetVersionExW tells the structure's form by this size, so it must be set before the call;
    // the extended form is what brings the service pack fields.
    info->dwOSVersionInfoSize = sizeof *info;
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(info)) != FALSE;
}

// A value longer than size makes the read fail. The stored type is received but not tested.
bool ReadBytes(HANDLE printer, LPCWSTR name, void* buffer, DWORD size) {
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, name, &type, static_cast<LPBYTE>(buffer), size, &needed) ==
               ERROR_SUCCESS &&
           needed <= size;
}

// One lock value as it stood before WriteLockData, to be put back after a failure.
struct KeptLockValue {
    // Points to a literal of the lock table, so nothing has to be freed.
    LPCWSTR name;
    // Chooses the way back: true writes the old bytes again with their type, false deletes the
    // value.
    bool existed;
    DWORD type;
    BYTE bytes[kLockValueBytes];
    DWORD size;
};

} // namespace

int ReadLockInfoBits(HANDLE printer, BYTE* buffer, std::uint16_t item) {
    // The item number selects the value name; any other number leaves the name null and ends in 0
    // without touching the printer.
    LPCWSTR name = item == kLockBitsItem0   ? u"vdmLock000InfoBit"
                   : item == kLockBitsItem1 ? u"vdmLock001InfoBit"
                                            : nullptr;
    if (!name || !buffer) {
        return 0;
    }
    return ReadBytes(printer, name, buffer, 1) ? 1 : 0;
}

int WriteLockData(HANDLE printer, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // One row ties a lock to the printer data value and to the field that supplies it. The N-up
    // lock has two rows, so a single lock writes two values.
    struct Lock {
        EngineLock lock;
        LPCWSTR name;
        FieldId item;
    };
    static constexpr Lock kLocks[] = {
        {EngineLock::kTray, u"LockTrayData", FieldId::dmDefaultSource},
        {EngineLock::kMedia, u"LockMediaData", FieldId::vdmMediaType},
        {EngineLock::kPrintType, u"LockPrnMethodData", FieldId::vdmLockPrnMethod},
        {EngineLock::kColor, u"LockColorData", FieldId::dmColor},
        {EngineLock::kNupKind, u"LockNUPPOSTKindData", FieldId::vdmNUPPOSTKind},
        {EngineLock::kNupKind, u"LockNUPTypeData", FieldId::vdmNUPType},
        {EngineLock::kDuplex, u"LockDuplexTypeData", FieldId::vdmDuplexType},
    };
    // One slot for each table row, so the index can't run past the array even when every setting
    // is locked.
    KeptLockValue kept[std::size(kLocks)] = {};
    // Counts the successful writes and is also the index of the next free slot; settings that are
    // not locked take no slot.
    std::size_t written = 0;
    for (const Lock& lock : kLocks) {
        if (!IsSettingLocked(context, lock.lock)) {
            continue;
        }
        // The slot is filled before the write but counted only after it succeeds, so the rollback
        // covers just the values that were really replaced.
        KeptLockValue& old = kept[written];
        old.name = lock.name;
        old.size = 0;
        DWORD needed = 0;
        old.existed = GetPrinterDataW(printer, lock.name, &old.type, old.bytes, sizeof old.bytes, &needed) ==
                          ERROR_SUCCESS &&
                      needed <= sizeof old.bytes;
        old.size = old.existed ? needed : 0;
        // Narrowed to 32 bits in a local variable, because its address and exactly four bytes go
        // to the spooler.
        auto value = static_cast<std::uint32_t>(GetItemValue(context, lock.item, nullptr));
        if (SetPrinterDataW(printer, lock.name, REG_BINARY, reinterpret_cast<LPBYTE>(&value),
                            kLockValueBytes) != ERROR_SUCCESS) {
            // Put back what was written before, last first, so that a failure leaves no mix of
            // new and old lock values.
            while (written > 0) {
                // The count is lowered first to reach the last filled slot: with written 2,
                // kept[1] is put back, then kept[0], and the loop ends at 0.
                KeptLockValue& back = kept[--written];
                if (back.existed) {
                    SetPrinterDataW(printer, back.name, back.type, back.bytes, back.size);
                } else {
                    DeletePrinterDataW(printer, back.name);
                }
            }
            return 0;
        }
        ++written;
    }
    // Also reached when no setting is locked; nothing is written then and the answer is still 1.
    return 1;
}

int ReadAuthenticationMode(HANDLE printer, void* buffer) {
    return buffer && ReadBytes(printer, u"AuthenticationMode", buffer, 4) ? 1 : 0;
}

int IsOsVersion5OrLater() {
    OSVERSIONINFOEXW info{};
    // A failed version query gives 0, here and in the three tests below, so 0 does not prove an
    // older system.
    return ReadVersion(&info) && info.dwMajorVersion >= 5 ? 1 : 0;
}

int IsOsVersion6OrLater() {
    OSVERSIONINFOEXW info{};
    return ReadVersion(&info) && info.dwMajorVersion > 5 ? 1 : 0;
}

int IsWindows2000BeforeSp4() {
    OSVERSIONINFOEXW info{};
    // Windows 2000 is version 5.0; the minor version test keeps out Windows XP, which is 5.1.
    // Service packs 0 to 3 answer 1.
    return ReadVersion(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0 &&
                   info.wServicePackMajor < 4
               ? 1
               : 0;
}

int IsWindows2000Sp4() {
    OSVERSIONINFOEXW info{};
    // Exactly service pack 4. This test and the one above are never both 1, and both are 0 on
    // every system other than 5.0.
    return ReadVersion(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0 &&
                   info.wServicePackMajor == 4
               ? 1
               : 0;
}

int IsLocalPrinterHandle(HANDLE printer) {
    return PrinterHasServerName(printer) ? 0 : 1;
}

int IsServerPrinterRecord(const PRINTER_INFO_2W* record) {
    // An empty server name counts the same as a null one.
    return record && record->pServerName && record->pServerName[0] ? 1 : 0;
}

int IsClientConnection(HANDLE printer, const PRINTER_INFO_2W* record) {
    if (!record || IsServerPrinterRecord(record)) {
        return 0;
    }
    // The printer-event tests of the connection (printer data "ClientName" set, and the server-type
    // query answering the client kind for the printer's name) answer 0 here first; they belong to
    // the printer install events, which are not part of this library yet.
    WCHAR stored[kPrinterNameDataBytes / sizeof(WCHAR)] = {};
    // Without a stored name there is nothing to compare, and the printer is taken for a client
    // connection.
    if (!ReadPrinterNameData(printer, stored)) {
        return 1;
    }
    // A stored "Office" against a record name "OFFICE" is equal and gives 0.
    return EqualsNoCase(WView(stored), WView(record->pPrinterName)) ? 0 : 1;
}

int ReadAdminChange(HANDLE printer, void* buffer) {
    if (!buffer || !ReadBytes(printer, u"AdminChange", buffer, 4)) {
        return 0;
    }
    DWORD value = 0;
    // Copied out because the caller's buffer is an untyped pointer with no promised alignment. A
    // failed read and a stored zero both answer 0.
    std::memcpy(&value, buffer, sizeof value);
    return value != 0 ? 1 : 0;
}

LPCWSTR GetPrinterDisplayName(void* /*ignored*/, SettingsContext* context) {
    return ContextPrinterName(context);
}

LPWSTR GetPrinterNameOfHandle(HANDLE printer, LPWSTR buffer, std::size_t capacity) {
    return CopyPrinterNameOfHandle(printer, buffer, capacity);
}

LPWSTR CopyPrinterNameOfHandle(HANDLE printer, LPWSTR buffer, std::size_t capacity) {
    if (!buffer) {
        return nullptr;
    }
    // The record's strings lie in this same block, so the vector must live until PutBounded has
    // copied the name.
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    const auto* record = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (!record || !record->pPrinterName) {
        return Clear(buffer, capacity);
    }
    return PutBounded(buffer, capacity, WView(record->pPrinterName));
}

LPWSTR CopyPrinterNameOfRecord(void* /*ignored*/, LPWSTR buffer, std::size_t capacity,
                               const PRINTER_INFO_2W* record) {
    if (!buffer) {
        return nullptr;
    }
    if (!record || !record->pPrinterName) {
        return Clear(buffer, capacity);
    }
    return PutBounded(buffer, capacity, WView(record->pPrinterName));
}

LPWSTR GetDriverNameOfPrinter(HANDLE printer, LPWSTR buffer, std::size_t capacity) {
    if (!buffer) {
        return nullptr;
    }
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    const auto* record = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // An empty driver name is treated like a missing one and leads to the default name below.
    if (record && record->pDriverName && record->pDriverName[0]) {
        return PutBounded(buffer, capacity, WView(record->pDriverName));
    }
    // The printer reports no driver: the driver record's default driver name.
    return PutBounded(buffer, capacity,
                      WView(TemplateDriverRecordText(EngineDriverSlot::kDefaultDriverName)));
}

LPCWSTR GetBatchInstallDoneKey() {
    return u"BatchInstallDone";
}

int GetSystemWindowsDir(LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 1;
    }
    const UINT length = GetWindowsDirectoryW(buffer, static_cast<UINT>(capacity));
    // On success the length excludes the terminator, and for a short buffer it is the size needed.
    // "C:\Windows" has 10 characters: capacity 11 gives 10 and is kept, capacity 10 gives 11 and
    // is emptied.
    if (length == 0 || length >= capacity) {
        buffer[0] = 0;
    }
    return 1;
}

LPWSTR UserDataFilePath(LPWSTR buffer, std::size_t capacity, LPCWSTR name, HANDLE printer) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    // Emptied first, so that each early return below leaves an empty string and no old content.
    buffer[0] = 0;
    WCHAR folder[kEnginePathChars] = {};
    PrinterUserDataDir(printer, folder, kEnginePathChars);
    // An empty folder is the only sign of failure looked at here.
    if (folder[0] == 0 || !name) {
        return buffer;
    }
    std::u16string path(folder);
    path += u'\\';
    path += name;
    return PutBounded(buffer, capacity, path);
}

int GetSettingsIniPath(LPWSTR buffer, std::size_t capacity, int kind, HANDLE printer,
                       const PRINTER_INFO_2W* record) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = 0;
    WCHAR folder[kEnginePathChars] = {};
    // Only kind 1 selects the user folder; every other number takes the shared one, and only that
    // branch uses the record.
    if (kind == 1) {
        PrinterUserDataDir(printer, folder, kEnginePathChars);
    } else {
        // The shared data folder as the caller's printer information gives it: the client folder
        // of a connection, the installed folder of the registry, or the default folder.
        SharedDataDirOfInfo(folder, static_cast<int>(kEnginePathChars), printer, record);
    }
    if (folder[0] == 0) {
        return 0;
    }
    const std::u16string iniName(WView(TemplateDriverRecordText(EngineDriverSlot::kSettingsIni)));
    // Without this test the path would be the bare folder with a trailing backslash and would pass
    // for a success.
    if (iniName.empty()) {
        return 0;
    }
    std::u16string path(folder);
    path += u'\\';
    path += iniName;
    PutBounded(buffer, capacity, path);
    // PutBounded reports a path that is too long only by emptying the buffer, so the first
    // character decides the answer.
    return buffer[0] ? 1 : 0;
}

LPWSTR GetModelIniPathUi(HANDLE printer, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    buffer[0] = 0;
    const std::u16string name(WView(TemplateDriverRecordText(EngineDriverSlot::kModelIni)));
    // The length test must come first, as it guards the index. A name such as "C:\models\a.ini" is
    // used as it stands.
    if (name.size() > 1 && name[1] == u':') {
        return PutBounded(buffer, capacity, name);
    }
    WCHAR folder[kEnginePathChars] = {};
    PrinterDriverDir(printer, folder);
    if (folder[0] == 0 || name.empty()) {
        return buffer;
    }
    // No separator is added, unlike in the user data path, so the folder from PrinterDriverDir has
    // to end with one.
    return PutBounded(buffer, capacity, std::u16string(folder) + name);
}

LPCWSTR GetInstallerIniPath(SettingsContext* context) {
    LPCWSTR name = DriverRecordText(context, EngineDriverSlot::kInstallIni);
    // Without a name in the driver record the answer is the driver directory alone.
    return name ? ContextDriverFilePath(context, name) : ContextDriverDir(context);
}

LPCWSTR GetHelpFilePath(SettingsContext* context) {
    if (!context) {
        return u"";
    }
    std::vector<WCHAR> name(kEnginePathChars);
    // The size is passed in bytes, not characters. A name with a separator or colon, or one of the
    // two dot names, could point outside the driver directory: "guide.hlp" is used, "..\guide.hlp"
    // goes on to the fallback below.
    if (GetHelpFileName(name.data(), static_cast<DWORD>(name.size() * sizeof(WCHAR)), context) && name[0] &&
        WView(name.data()).find_first_of(u"\\/:") == u16string_view::npos && WView(name.data()) != u".." &&
        WView(name.data()) != u".") {
        return ContextDriverFilePath(context, name.data());
    }
    // The language's resource library with the extension "hlp" in place of its last three
    // characters (a help file of the driver directory: the library name carries no folder).
    std::u16string library(WView(ContextLanguageFileName(context)));
    const std::size_t cut = library.rfind(u'\\');
    std::u16string file = cut == std::u16string::npos ? library : library.substr(cut + 1);
    // Guards the subtraction below, which would wrap around for fewer than three characters.
    if (file.size() < 3) {
        return ContextDriverDir(context);
    }
    // "modelenu.dll" becomes "modelenu.hlp"; the dot is not looked for, only the last three
    // characters count.
    file.replace(file.size() - 3, 3, u"hlp");
    return ContextDriverFilePath(context, file.c_str());
}

LPCWSTR GetResourceLibraryPath(SettingsContext* context) {
    std::u16string name(WView(ContextResourceLibraryName(context)));
    if (name.size() < 8) {
        // Too short to take the second library's marks: refused, nothing is patched.
        return u"";
    }
    // "ABCDEFGH.DLL" has 12 characters, so indexes 4, 6 and 7 change and give "ABCDCFXX.DLL". The
    // length test above keeps the smallest index from wrapping, and the context's own name stays
    // unchanged because this is a copy.
    name[name.size() - 8] = u'C';
    name[name.size() - 6] = u'X';
    name[name.size() - 5] = u'X';
    return ContextDriverFilePath(context, name.c_str());
}

LPWSTR DriverFilePathOfPrinter(HANDLE printer, LPWSTR buffer, std::size_t capacity, LPCWSTR name) {
    if (!buffer || capacity == 0) {
        return buffer;
    }
    buffer[0] = 0;
    WCHAR folder[kEnginePathChars] = {};
    PrinterDriverDir(printer, folder);
    // A null name is caught here, before it is joined to the folder.
    if (folder[0] == 0 || !name) {
        return buffer;
    }
    return PutBounded(buffer, capacity, std::u16string(folder) + name);
}

HMODULE LoadResourceLibrary(SettingsContext* context) {
    if (!context) {
        return nullptr;
    }
    // The kept module comes first, so later calls neither build the path nor load again. Callers
    // must not free the handle, which belongs to the context.
    if (HMODULE kept = ContextSecondModule(context)) {
        return kept;
    }
    // The path lies in the context's driver-directory slot, so it is copied before another context
    // call can write there.
    const std::u16string path(WView(GetResourceLibraryPath(context)));
    const std::u16string driverDir(WView(ContextDriverDir(context)));
    // Must stay ahead of LoadLibraryW, which runs the library's start code. AcceptPath receives
    // the driver directory and the extension "dll" as its limits.
    if (path.empty() || !AcceptPath(path.c_str(), {driverDir}, {u"dll"}, "LoadResourceLibrary")) {
        return nullptr;
    }
    HMODULE module = LoadLibraryW(path.c_str());
    // A failed load stores null, which keeps the slot empty and lets the next call try again.
    SetContextSecondModule(context, module);
    return module;
}

LPWSTR EscapeIniBracketsUi(LPWSTR text) {
    if (text) {
        for (LPWSTR c = text; *c; ++c) {
            // Brackets mark section names in an INI file. One character replaces one, so the text
            // keeps its length: "Tray [1]" becomes "Tray ,1,".
            if (*c == u'[' || *c == u']') {
                *c = u',';
            }
        }
    }
    return text;
}

void ResetForeignWindowProcs(SettingsContext* /*context*/, HWND parent) {
    if (!FindWindowW(u"CorelDRAW 8.0", nullptr) && !FindWindowW(u"CorelDRAW 9.0", nullptr)) {
        return;
    }
    constexpr int kClassNameChars = 48;
    // Walks the direct children through their sibling chain; windows nested deeper are not
    // visited.
    for (HWND child = parent ? GetWindow(parent, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR name[kClassNameChars + 1] = {};
        WNDCLASSEXW info{};
        // GetClassInfoExW needs the structure size set beforehand.
        info.cbSize = sizeof info;
        if (GetClassNameW(child, name, kClassNameChars + 1) > 0 && GetClassInfoExW(nullptr, name, &info)) {
            // The class procedure is put in directly, so the whole chain of subclass procedures is
            // dropped, not just the outermost. A child whose class is not found keeps its
            // procedure.
            SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(info.lpfnWndProc));
        }
    }
}

int IsGlobalSwitchOn() {
    return 0;
}

int GetBuildSwitch(std::uint16_t number) {
    return number == 1 ? 1 : 0;
}

} // namespace gryn::ui
