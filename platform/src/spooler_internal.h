// Private to the spooler: where printers and drivers live in the machine hive, printer
// handles, typed value reading and the packing of info records into a caller's buffer.
#pragma once

#include "handles.h"
#include "platform/winbase.h"
#include "registry_store.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::platform {

inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kEnvironment = u"Windows x64";
inline constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";

// An open printer: its key in the machine hive and the rights it was opened with.
struct PrinterObject : KernelObject {
    PrinterObject() : KernelObject(ObjectKind::Printer) {}
    std::u16string keyPath; // full path of the printer's key in the HKLM hive
    std::u16string name;    // the printer's full name
    ACCESS_MASK access = 0;
    DWORD jobId = 0; // the job this handle's document started, 0 when none (guarded by the job table)
};

// The printer of a handle, or null when the handle is not an open printer.
std::shared_ptr<PrinterObject> LookupPrinter(HANDLE h);

// Ends the job the handle started, if any (ClosePrinter does so).
void EndJobOfPrinter(PrinterObject& printer);

// The key path of a printer name ('\' written as ','). ERROR_INVALID_PRINTER_NAME for an
// empty name, a name with ',' or one too long for a key.
DWORD PrinterKeyPath(std::u16string_view printerName, std::u16string& path);
// The key path of a driver of the x64 environment. ERROR_UNKNOWN_PRINTER_DRIVER for a bad name.
DWORD DriverKeyPath(std::u16string_view driverName, std::u16string& path);

// Typed reads of a key's values; a missing value, or one of another type, answers fallback.
// Strings end at their first NUL (or at the end of the data).
std::u16string StringValue(const RegKey& key, std::u16string_view name, std::u16string_view fallback = u"");
DWORD DwordValue(const RegKey& key, std::u16string_view name, DWORD fallback);
std::vector<std::u16string> MultiStringValue(const RegKey& key, std::u16string_view name);
// Value data for writes: a string with its terminator, a list ending with an empty string,
// a little-endian DWORD.
std::string SzData(std::u16string_view s);
std::string MultiSzData(const std::vector<std::u16string>& list);
std::string DwordData(DWORD v);

// Lays out an info record and the strings and blocks it points to inside one caller buffer:
// the record at the start, each string or block after it at the next suitably aligned offset.
// Built with a null base it only measures (every pointer it answers is null).
class InfoPacker {
  public:
    InfoPacker(BYTE* base, size_t recordSize) : base_(base), used_(recordSize) {}
    // Places a string with its terminator; answers its address.
    LPWSTR String(std::u16string_view s);
    // Places a list of strings, each with its terminator, and a final empty string.
    LPWSTR MultiString(const std::vector<std::u16string>& list);
    // Places bytes at an offset aligned to 8.
    void* Block(const std::string& bytes);
    size_t Size() const { return used_; }

  private:
    void* Place(const void* bytes, size_t size, size_t align);
    BYTE* base_;
    size_t used_;
};

// Answers an info record by the two-call protocol: layout(packer, record) fills the record
// and places its strings; a first run measures and sets *pcbNeeded. A null or too small
// buffer fails with ERROR_INSUFFICIENT_BUFFER (buffer untouched); otherwise a second run packs
// the strings into the buffer, the record goes to its start, and the answer is TRUE.
template <class Record, class Layout>
BOOL PackInfo(LPBYTE buffer, DWORD cbBuf, LPDWORD pcbNeeded, Layout layout) {
    Record record{};
    InfoPacker measure(nullptr, sizeof(Record));
    layout(measure, record);
    size_t needed = measure.Size();
    if (needed > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *pcbNeeded = static_cast<DWORD>(needed);
    if (!buffer || cbBuf < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    record = Record{};
    InfoPacker pack(buffer, sizeof(Record));
    layout(pack, record);
    std::memcpy(buffer, &record, sizeof(Record));
    return TRUE;
}

} // namespace gryn::platform
