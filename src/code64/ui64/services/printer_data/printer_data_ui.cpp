// Printer data and registry values of the user-interface library.
#include "printer_data/printer_data_ui.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <cstring>
#include <string>
#include <string_view>

namespace gryn::ui {

namespace {

// This bound also keeps a count within the 16 bits it is stored in, and limits the row buffer of
// LoadDefaultFontTable, which is sized from a stored count.
constexpr std::int32_t kMaxFontRows = 4096;
// Font table counts are stored as 16-bit integers; this is both the size written and the only size
// ReadFontCount accepts.
constexpr DWORD kFontCountBytes = 2;
// The longest value of "DriverEDFileName" taken from the model INI.
constexpr DWORD kEdFileNameChars = 26;
constexpr WCHAR kPrintLogKey[] = u"Software\\KESMO\\PrintLog";
constexpr WCHAR kCustomSetupKey[] = u"Software\\KESMO\\GrynDrvCustomSetup";
constexpr WCHAR kDriverKey[] = u"SOFTWARE\\KESMO\\GrynDrv";
constexpr DWORD kDefaultMaxLogFileSize = 64;
// The work buffer of the print-log defaults, in bytes.
constexpr std::size_t kLogWorkBytes = 520;

// The size in bytes with the terminator, as the spooler and registry calls expect it for strings:
// "log" gives (3 + 1) * 2 = 8.
DWORD TextBytes(std::u16string_view text) {
    return static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR));
}

// A printer data string value of the text with its terminator.
int WriteStringData(HANDLE printer, LPCWSTR valueName, std::u16string_view text) {
    // A view need not end in a terminator, and TextBytes counts one; the copy supplies it, and
    // also the writable pointer that SetPrinterDataW asks for.
    std::u16string copy(text);
    return SetPrinterDataW(printer, valueName, REG_SZ, reinterpret_cast<LPBYTE>(copy.data()),
                           TextBytes(copy)) == ERROR_SUCCESS
               ? 1
               : 0;
}

// A UTF-16 printer data value into a buffer of size bytes, terminated inside it. False (buffer
// emptied when it has room) for a failed read or a value that does not fit with its terminator.
bool ReadStringData(HANDLE printer, LPCWSTR valueName, LPWSTR buffer, DWORD size) {
    // Without room for one character the buffer cannot even hold an empty string, so it is left
    // untouched.
    if (!buffer || size < sizeof(WCHAR)) {
        return false;
    }
    buffer[0] = 0;
    DWORD type = 0;
    DWORD needed = 0;
    const DWORD rc =
        GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(buffer), size, &needed);
    // After this test the bytes read lie within the buffer, which the scan below relies on.
    if (rc != ERROR_SUCCESS || needed > size) {
        buffer[0] = 0;
        return false;
    }
    // With 522 bytes there are 261 units: a text of 260 characters and its terminator passes,
    // while 261 characters without a terminator give length 261 and are refused. An odd byte count
    // is rounded down to whole characters.
    const std::size_t units = size / sizeof(WCHAR);
    const std::size_t read = needed / sizeof(WCHAR);
    // The stored value must end within the buffer: a value that fills it without a terminator
    // does not fit.
    std::size_t length = 0;
    // Stops at the first terminator or at the end of what was read, so a shorter value stored
    // without a terminator is accepted too: 6 bytes holding "abc" give length 3, and the
    // terminator is added below.
    while (length < read && buffer[length] != 0) {
        ++length;
    }
    if (length >= units) {
        buffer[0] = 0;
        return false;
    }
    buffer[length] = 0;
    return true;
}

// The part after the last backslash; empty when there is none.
std::u16string_view FilePartAfterBackslash(std::u16string_view path) {
    const std::size_t cut = path.rfind(u'\\');
    return cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
}

// Copies text with its terminator into a buffer of size bytes; false (emptied when it has room)
// when it does not fit.
bool CopyInto(LPWSTR buffer, DWORD size, std::u16string_view text) {
    if (!buffer || size < sizeof(WCHAR)) {
        return false;
    }
    // Both sides are in bytes; a text that exactly fills the buffer with its terminator still
    // fits.
    if (TextBytes(text) > size) {
        buffer[0] = 0;
        return false;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return true;
}

enum class DriverFile { kRendering, kHelp };

// The file name of the installed driver's rendering library or help file.
int DriverFileName(HANDLE printer, DriverFile which, LPWSTR buffer, DWORD size) {
    // Emptied before anything can fail, so that every early return below leaves an empty string
    // and not the caller's old content.
    if (buffer && size >= sizeof(WCHAR)) {
        buffer[0] = 0;
    }
    const std::vector<BYTE> info = ReadDriverInfo3(printer);
    if (info.empty()) {
        return 0;
    }
    // The strings the record points to lie in the same block as the record, so info must outlive
    // the path and name views taken from it.
    const auto* record = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
    const std::u16string_view path =
        WView(which == DriverFile::kRendering ? record->pDriverPath : record->pHelpFile);
    const std::u16string_view name = FilePartAfterBackslash(path);
    // FilePartAfterBackslash answers empty both for a path without a backslash and for one that
    // ends in it; this test singles out the first case and a missing path.
    if (path.empty() || path.find(u'\\') == std::u16string_view::npos) {
        return 0;
    }
    return CopyInto(buffer, size, name) ? 1 : 0;
}

bool ReadFontCount(HANDLE printer, LPCWSTR name, std::int32_t* count) {
    std::int16_t value = 0;
    DWORD type = 0;
    DWORD needed = 0;
    // A value of another size, a negative number or one above kMaxFontRows counts as unreadable.
    // The caller's count is then not changed, so callers that go on after a failure must have set
    // it beforehand.
    if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), kFontCountBytes, &needed) !=
            ERROR_SUCCESS ||
        needed != kFontCountBytes || value < 0 || value > kMaxFontRows) {
        return false;
    }
    *count = value;
    return true;
}

// Entry numbers are written without padding: "TTFontTable" and 12 give "TTFontTable12". Digits are
// plain ASCII, so widening each character is enough.
std::u16string EntryName(const char16_t* prefix, std::int32_t n) {
    std::u16string name(prefix);
    for (char c : std::to_string(n)) {
        name += static_cast<char16_t>(c);
    }
    return name;
}

// Deletes the user-table entries from first to last (a missing value is no failure).
void DeleteUserEntries(HANDLE printer, std::int32_t first, std::int32_t last) {
    // Both ends are included, and a first above last deletes nothing.
    for (std::int32_t n = first; n <= last; ++n) {
        DeletePrinterDataW(printer, EntryName(u"TTFontTable", n).c_str());
        DeletePrinterDataW(printer, EntryName(u"DevFontTable", n).c_str());
    }
}

// The current-list and default-list savers both end here and differ only in the flags, which apply
// alike to all three lists.
int SaveFontLists(HANDLE printer, SettingsContext* context, FontSaveFlags flags) {
    SaveFontListData(printer, context, EngineFontList::kDeviceFonts, flags);
    SaveFontListData(printer, context, EngineFontList::kOptionFonts, flags);
    SaveFontListData(printer, context, EngineFontList::kSubstTable, flags);
    return 1;
}

// HKLM value into the buffer of size bytes; false when it cannot be read.
bool ReadHklm(LPCWSTR key, LPCWSTR valueName, DWORD* type, void* data, DWORD size, DWORD* read) {
    HKEY opened = nullptr;
    // The key is opened for reading and not created, so a missing key reads as a missing value;
    // WriteHklmValue is the one that creates keys.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
        return false;
    }
    // The call takes the room in the buffer through this variable and returns the value's size in
    // it, so the caller's size stays unchanged.
    DWORD bytes = size;
    const LSTATUS rc = RegQueryValueExW(opened, valueName, nullptr, type, static_cast<LPBYTE>(data), &bytes);
    RegCloseKey(opened);
    if (read) {
        *read = bytes;
    }
    return rc == ERROR_SUCCESS;
}

} // namespace

std::vector<BYTE> ReadPrinterInfo2(HANDLE printer) {
    DWORD needed = 0;
    // The first call passes no buffer and is expected to fail; it only reports the size needed. If
    // it fails for another reason, needed stays too small and the answer is empty.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) {
        return {};
    }
    // The size covers the record and the strings behind it, so it is larger than the structure
    // alone. Pointers in the record lead into this block: a caller must keep the vector while it
    // uses them.
    std::vector<BYTE> info(needed);
    if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) {
        return {};
    }
    return info;
}

std::vector<BYTE> ReadDriverInfo3(HANDLE printer) {
    DWORD needed = 0;
    // The same two steps as in ReadPrinterInfo2; the null environment asks for the driver of the
    // environment the caller runs in.
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    if (needed < sizeof(DRIVER_INFO_3W)) {
        return {};
    }
    std::vector<BYTE> info(needed);
    if (!GetPrinterDriverW(printer, nullptr, 3, info.data(), needed, &needed)) {
        return {};
    }
    return info;
}

int LoadDefaultFontTable(HANDLE printer, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // The old table goes first, so each early return below leaves the context without a table and
    // never with a stale one.
    SetContextFontSubstTable(context, nullptr, 0);
    std::int32_t count = 0;
    if (!ReadFontCount(printer, u"DefFontTableNum", &count) || count == 0) {
        return 1;
    }
    std::vector<BYTE> rows(static_cast<std::size_t>(count) * kEngineFontTableRowBytes);
    // This call answers 0 for success, the reverse of the 1 and 0 used by the functions here.
    if (ReadFontSubstRows(printer, rows.data(), count, FontSaveFlags::kDefaultTable) != 0) {
        return 0;
    }
    return SetContextFontSubstTable(context, rows.data(), count);
}

int EnsureDefaultFontTable(HANDLE printer, SettingsContext* context) {
    std::int32_t count = 0;
    // Only whether the count can be read matters, not its value: a stored 0 is a valid empty
    // default table and is not replaced.
    if (ReadFontCount(printer, u"DefFontTableNum", &count)) {
        return 1;
    }
    // One flag selects the model's list as the source, the other the default names as the
    // destination.
    return SaveFontListData(printer, context, EngineFontList::kSubstTable,
                            FontSaveFlags::kModelList | FontSaveFlags::kDefaultTable);
}

int SaveFontTablesUi(HANDLE printer, const void* table, std::int32_t count, FontSaveFlags flags) {
    // A null table is accepted with a count of 0, which writes an empty table.
    if (count < 0 || count > kMaxFontRows || (count > 0 && !table)) {
        return 0;
    }
    const bool userTable = !HasAnyFlag(flags, FontSaveFlags::kDefaultTable);
    std::int32_t previous = 0;
    // The old count must be read before the write below replaces it. If it cannot be read, no old
    // entries are known and none are deleted.
    if (userTable && !ReadFontCount(printer, u"LastFontTableNum", &previous)) {
        previous = 0;
    }
    // The new entries first and their count last (WriteFontSubstRows): a failed write leaves no
    // count that names entries which are not there. Only then go the entries of the old table
    // that the new one does not reach, so that a failure never leaves the old table deleted
    // without the new one in place.
    static const BYTE kNoRow[kEngineFontTableRowBytes] = {};
    // An empty table may come with a null pointer, so the writer is given a zeroed row to point
    // at. Only the default-table flag is passed on; the other flags have no effect here.
    const int written =
        WriteFontSubstRows(printer, count > 0 ? table : kNoRow, count, flags & FontSaveFlags::kDefaultTable);
    if (written && userTable && previous > count) {
        // With 10 old entries and 7 new ones, entries 8 to 10 are deleted; 1 to 7 have just been
        // overwritten.
        DeleteUserEntries(printer, count + 1, previous);
    }
    return written;
}

int DeleteFontTableEntries(HANDLE printer) {
    std::int32_t count = 0;
    if (!ReadFontCount(printer, u"LastFontTableNum", &count) || count == 0) {
        return 1;
    }
    // The count goes to 0 before the entries go: a failure part way leaves entries without a
    // count, never a count without its entries.
    const std::int16_t none = 0;
    if (SetPrinterDataW(printer, u"LastFontTableNum", REG_BINARY,
                        reinterpret_cast<LPBYTE>(const_cast<std::int16_t*>(&none)),
                        kFontCountBytes) != ERROR_SUCCESS) {
        // The old count still stands, so the entries it names must stay as well.
        return 1;
    }
    DeleteUserEntries(printer, 1, count);
    return 1;
}

int SaveDeviceSettingsToPrinterData(HANDLE printer, SettingsContext* context) {
    // The result is kept and not tested at once, so that the font lists are still written when
    // this save fails. In the return below the font save must stay on the left of "&&" for the
    // same reason.
    const int saved = SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNone);
    return SaveFontListsToPrinterData(printer, context) && saved ? 1 : 0;
}

int SaveDefaultDeviceSettingsToPrinterData(HANDLE printer, SettingsContext* context) {
    const int saved = SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNone);
    return SaveDefaultFontListsToPrinterData(printer, context) && saved ? 1 : 0;
}

int SaveFontListsToPrinterData(HANDLE printer, SettingsContext* context) {
    return SaveFontLists(printer, context, FontSaveFlags::kIfChanged);
}

int SaveDefaultFontListsToPrinterData(HANDLE printer, SettingsContext* context) {
    return SaveFontLists(printer, context, FontSaveFlags::kModelList);
}

int UpdateDriverFileNames(HANDLE printer, SettingsContext* context) {
    int answer = 1;
    // A null or empty name leaves the stored value as it is. The results are joined with "&=", so
    // a failed write does not keep the next one from being tried.
    if (LPCWSTR spool = DriverRecordText(context, EngineDriverSlot::kSpoolLibrary); spool && *spool) {
        answer &= WriteStringData(printer, u"SPLUserModePrinterDriver", spool);
    }
    if (LPCWSTR ini = DriverRecordText(context, EngineDriverSlot::kSettingsIni); ini && *ini) {
        answer &= WriteStringData(printer, u"DriverIniFileName", ini);
    }
    // These two write to the printer handle held by the context, not to the handle passed in.
    UpdateDriverGRFileName(context);
    UpdateDriverEDFileName(context);
    return answer;
}

int UpdateDriverGRFileName(SettingsContext* context) {
    WCHAR name[kEnginePathChars] = {};
    // The size is given in bytes, as DriverFileName counts it, not in characters. When the lookup
    // fails, the value stored earlier stays.
    if (!context || !GetDriverFileName(nullptr, name, sizeof name, context)) {
        return 0;
    }
    return WriteStringData(ContextPrinterHandle(context), u"DriverGRFileName", name);
}

int UpdateDriverEDFileName(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const std::u16string modelIni(WView(ContextModelIniPath(context)));
    // Read with room to spare: a longer value is refused, not cut into another name.
    WCHAR value[kEdFileNameChars + 2] = {};
    // The buffer holds 28 characters, and a longer value is cut to 27 with 27 returned. So 26 is
    // accepted, while 27 stands for any value that is too long.
    const DWORD length = GetPrivateProfileStringW(u"DriversFileName", u"DriverEDFileName", u"", value,
                                                  kEdFileNameChars + 2, modelIni.c_str());
    if (value[0] == 0 || length > kEdFileNameChars) {
        return 0;
    }
    return WriteStringData(ContextPrinterHandle(context), u"DriverEDFileName", value);
}

int UpdateHelpFileName(SettingsContext* context) {
    WCHAR name[kEnginePathChars] = {};
    if (!context || !GetDriverHelpFileName(nullptr, name, sizeof name, context)) {
        return 0;
    }
    return WriteStringData(ContextPrinterHandle(context), u"HelpFileName", name);
}

int UpdatePrinterNameData(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (info.empty()) {
        return 0;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    // The name points into info, which must live until the write is done; the same holds for
    // UpdateDriverNameData.
    return WriteStringData(printer, u"GRYNPrinterName", WView(record->pPrinterName));
}

int UpdateDriverNameData(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    if (info.empty()) {
        return 0;
    }
    const auto* record = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    return WriteStringData(printer, u"DriverName", WView(record->pDriverName));
}

int LoadPrinterNameData(HANDLE printer, LPWSTR buffer, SettingsContext* context) {
    if (buffer) {
        return ReadPrinterNameData(printer, buffer);
    }
    // ReadPrinterNameData is not told the size of its buffer and assumes kPrinterNameDataBytes, so
    // this array must have exactly that room: 522 bytes, or 261 characters.
    WCHAR name[kPrinterNameDataBytes / sizeof(WCHAR)] = {};
    if (!context || !ReadPrinterNameData(printer, name)) {
        return 0;
    }
    return SetContextPrinterName(context, name);
}

int ReadPrinterNameData(HANDLE printer, LPWSTR buffer) {
    return buffer && ReadStringData(printer, u"GRYNPrinterName", buffer, kPrinterNameDataBytes) ? 1 : 0;
}

int GetDriverFileName(LPCWSTR /*driverName*/, LPWSTR buffer, DWORD size, SettingsContext* context) {
    return context ? DriverFileName(ContextPrinterHandle(context), DriverFile::kRendering, buffer, size) : 0;
}

int GetDriverHelpFileName(LPCWSTR /*driverName*/, LPWSTR buffer, DWORD size, SettingsContext* context) {
    return context ? DriverFileName(ContextPrinterHandle(context), DriverFile::kHelp, buffer, size) : 0;
}

int GetHelpFileNameUi(LPWSTR buffer, DWORD size, HANDLE printer) {
    if (!buffer || size == 0) {
        return 0;
    }
    return ReadStringData(printer, u"HelpFileName", buffer, size) ? 1 : 0;
}

int WritePermission(HANDLE printer, const void* data, DWORD size) {
    if (!data || size != sizeof(DWORD)) {
        return 0;
    }
    DWORD value = 0;
    // Copied byte by byte, since the caller's data need not be aligned for a DWORD; the copy also
    // gives SetPrinterDataW a writable pointer.
    std::memcpy(&value, data, sizeof value);
    return SetPrinterDataW(printer, u"Permission", REG_DWORD, reinterpret_cast<LPBYTE>(&value),
                           sizeof value) == ERROR_SUCCESS
               ? 1
               : 0;
}

int HasPrinterDevmode(HANDLE printer) {
    const std::vector<BYTE> info = ReadPrinterInfo2(printer);
    return !info.empty() && reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode ? 1 : 0;
}

int HasBidiFlagData(HANDLE printer) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD needed = 0;
    // A value shorter than 4 bytes fails the size test even if the read succeeds, so a partly
    // filled number is never judged.
    return GetPrinterDataW(printer, u"BidiFlag", &type, reinterpret_cast<LPBYTE>(&value), sizeof value,
                           &needed) == ERROR_SUCCESS &&
                   needed == sizeof value && value != 0
               ? 1
               : 0;
}

int UpdateLogFileName(int flag, SettingsContext* context) {
    // Done before the flag is looked at, so the print-log defaults are set up on every call.
    EnsurePrintLogSettings(context);
    if (!flag) {
        return 1;
    }
    WCHAR name[kEnginePathChars] = {};
    if (!GetDriverFileName(nullptr, name, sizeof name, context)) {
        return 0;
    }
    std::u16string logName(name);
    const std::size_t dot = logName.rfind(u'.');
    // Keeps the name up to and including its last dot: "a.b.dll" is cut to "a.b." and becomes
    // "a.b.log".
    logName.resize(dot == std::u16string::npos ? 0 : dot + 1);
    logName += u"log";
    return WriteStringData(ContextPrinterHandle(context), u"LogFileName", logName);
}

int EnsurePrintLogSettings(SettingsContext* /*context*/) {
    std::vector<WCHAR> folder(kLogWorkBytes / sizeof(WCHAR));
    DWORD type = 0;
    DWORD read = 0;
    // The vector starts zeroed, so a value that exists but holds no bytes also shows a zero first
    // character and gets the default.
    if (!ReadHklm(kPrintLogKey, u"LogFileDirectory", &type, folder.data(),
                  static_cast<DWORD>(folder.size() * sizeof(WCHAR)), &read) ||
        folder[0] == 0) {
        WCHAR windows[kEnginePathChars] = {};
        const UINT length = GetWindowsDirectoryW(windows, kEnginePathChars);
        // A length of 0 means the call failed, and one of at least the buffer size means the path
        // did not fit; in both cases no directory is written.
        if (length > 0 && length < kEnginePathChars) {
            std::u16string path(windows);
            // A Windows directory of "C:\Windows" gives "C:\Windows\temp\PrintLog". Only the
            // registry value is written; the folder itself is not created here.
            path += u"\\temp\\PrintLog";
            WriteHklmValue(kPrintLogKey, u"LogFileDirectory", path.c_str(), TextBytes(path), REG_SZ);
        }
    }
    DWORD size = 0;
    // Only a failed read brings in the default; a number that is already stored is kept, even 0.
    if (!ReadHklm(kPrintLogKey, u"MaxLogFileSize", &type, &size, sizeof size, &read)) {
        const DWORD value = kDefaultMaxLogFileSize;
        WriteHklmValue(kPrintLogKey, u"MaxLogFileSize", &value, sizeof value, REG_DWORD);
    }
    return 1;
}

int WriteHklmValue(LPCWSTR key, LPCWSTR valueName, const void* data, DWORD size, DWORD type) {
    HKEY opened = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS) {
        return 0;
    }
    // The size is in bytes and, for a string type, must include the terminator; callers here get
    // it from TextBytes.
    const LSTATUS rc = RegSetValueExW(opened, valueName, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(opened);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int SaveDeviceSetupFlag(SettingsContext* /*context*/) {
    DWORD value = 0;
    DWORD type = 0;
    DWORD read = 0;
    // Only the exact number 1 turns the flag on; a missing key, an unreadable value or any other
    // number answers 0.
    return ReadHklm(kCustomSetupKey, u"SaveDeviceSetup", &type, &value, sizeof value, &read) && value == 1
               ? 1
               : 0;
}

int WriteDriverRegistryValue(LPCWSTR valueName, LPCWSTR data, DWORD size) {
    // The size is passed on unchanged, so the caller must give bytes, with the terminator counted.
    return data ? WriteHklmValue(kDriverKey, valueName, data, size, REG_SZ) : 0;
}

int SetPrinterDataString(HANDLE printer, LPCWSTR data, DWORD size, LPCWSTR valueName) {
    if (!printer || !data || size == 0 || !valueName) {
        return 0;
    }
    // The text is handed over without a copy, unlike in WriteStringData, so data must hold size
    // bytes, terminator included. The cast is there because the call takes a non-const pointer for
    // its input.
    return SetPrinterDataW(printer, valueName, REG_SZ, reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(data)),
                           size) == ERROR_SUCCESS
               ? 1
               : 0;
}

} // namespace gryn::ui
