// Stand-in of the bidirectional-communication library: plays a printer whose answers come from
// the text file "pv4man64.txt" in the machine root, read again at every BidiOpen.
//
// The file, one statement a line ('#' starts a comment line; numbers decimal or 0x hexadecimal):
//   model NAME                    the device's model name (the rest of the line)
//   tray CODE PAPER MEDIA ATTR    one tray, in schema order: device tray code (schema 1), paper
//                                 code (20), media code (21), attribute word (23)
//   option CODE                   an installed option (schema 2)
//   memory VALUE                  the 32-bit value of schema 11
//   memorytype VALUE              item 258 (without it the item answers with no data)
//   system TEXT                   schema 8;  emulation TEXT: item 2;  other TEXT: item 259
//   media CODE CHARSET NAME       a custom medium (schemas 80-83)
//   fail OPERATION ERROR          the operation fails with that last error
//   timeout OPERATION             the operation fails at once with ERROR_TIMEOUT (1460), as the
//                                 library reports a device that does not answer in time
//   count SCHEMA N                the schema answers N entries, whatever it delivered
//   size SCHEMA N                 the schema reports N bytes when asked for its size
// OPERATION is one of init, open, modelname, openquery, openchannel, schemaN, itemN.
// Without the file BidiOpen fails with ERROR_FILE_NOT_FOUND. The library never writes past a
// buffer's given size; "count" and "size" make it answer hostile numbers, and texts longer than a
// buffer arrive cut without their terminator.
#include "platform/machine.h"
#include "platform/winbase.h"
#include "contracts/bidi_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kErrorTimeout = 1460;

// What the device answers.
struct Device {
    std::u16string model;
    std::map<DWORD, std::vector<BYTE>> schemas; // delivered bytes per schema
    std::map<DWORD, std::int32_t> schemaEntries;
    std::map<DWORD, std::vector<BYTE>> items;
    std::map<std::string, DWORD> failures; // operation -> last error
    std::map<DWORD, std::int32_t> countOverride;
    std::map<DWORD, DWORD> sizeOverride;
};

// Open printers and the answers of their devices; a query handle or channel is the printer's.
std::mutex g_lock;
std::set<Device*> g_open;

std::uint32_t Number(const std::string& text) {
    return static_cast<std::uint32_t>(std::strtoul(text.c_str(), nullptr, 0));
}

void Append32(std::vector<BYTE>& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

std::vector<BYTE> Text(const std::string& text) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The rest of a statement line after its keyword and one space.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in >> std::ws, rest);
    return rest;
}

void AddMedium(Device& device, std::istringstream& in) {
    std::string code;
    std::string charSet;
    in >> code >> charSet;
    const std::string name = Rest(in);
    Append32(device.schemas[kSchemaCustomMediaCount], static_cast<std::uint32_t>(device.schemaEntries[80]));
    device.schemaEntries[kSchemaCustomMediaCount]++;
    Append32(device.schemas[kSchemaCustomMediaCodes], Number(code));
    device.schemaEntries[kSchemaCustomMediaCodes]++;
    std::vector<BYTE>& names = device.schemas[kSchemaCustomMediaNames];
    names.insert(names.end(), name.begin(), name.end());
    names.push_back(0);
    device.schemaEntries[kSchemaCustomMediaNames]++;
    Append32(device.schemas[kSchemaCustomMediaCharSets], Number(charSet));
    device.schemaEntries[kSchemaCustomMediaCharSets]++;
}

void AddTray(Device& device, std::istringstream& in) {
    const DWORD schemas[] = {kSchemaTrays, kSchemaTrayPapers, kSchemaTrayMedia, kSchemaTrayAttributes};
    for (DWORD schema : schemas) {
        std::string value;
        in >> value;
        Append32(device.schemas[schema], Number(value));
        device.schemaEntries[schema]++;
    }
}

void SetText(Device& device, std::map<DWORD, std::vector<BYTE>>& into, DWORD key, const std::string& text) {
    into[key] = Text(text);
    if (&into == &device.schemas) {
        device.schemaEntries[key] = static_cast<std::int32_t>((text.size() + 4) / 4);
    }
}

// One statement into the device; unknown keywords are ignored.
void Parse(Device& device, const std::string& line) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    std::string a;
    std::string b;
    if (word == "model") {
        const std::string name = Rest(in);
        device.model.assign(name.begin(), name.end());
    } else if (word == "tray") {
        AddTray(device, in);
    } else if (word == "option" && in >> a) {
        Append32(device.schemas[kSchemaOptions], Number(a));
        device.schemaEntries[kSchemaOptions]++;
    } else if (word == "memory" && in >> a) {
        device.schemas[kSchemaMemory].clear();
        Append32(device.schemas[kSchemaMemory], Number(a));
        device.schemaEntries[kSchemaMemory] = 1;
    } else if (word == "memorytype" && in >> a) {
        device.items[kItemMemoryType].clear();
        Append32(device.items[kItemMemoryType], Number(a));
    } else if (word == "system") {
        SetText(device, device.schemas, kSchemaSystemVersion, Rest(in));
    } else if (word == "emulation") {
        SetText(device, device.items, kItemEmulationVersion, Rest(in));
    } else if (word == "other") {
        SetText(device, device.items, kItemOther, Rest(in));
    } else if (word == "media") {
        AddMedium(device, in);
    } else if (word == "fail" && in >> a >> b) {
        device.failures[a] = Number(b);
    } else if (word == "timeout" && in >> a) {
        device.failures[a] = kErrorTimeout;
    } else if (word == "count" && in >> a >> b) {
        device.countOverride[Number(a)] = static_cast<std::int32_t>(std::strtol(b.c_str(), nullptr, 0));
    } else if (word == "size" && in >> a >> b) {
        device.sizeOverride[Number(a)] = Number(b);
    }
}

// The device file of the machine; false when it cannot be read.
bool LoadDevice(Device& device) {
    const std::string root = gryn::machine::Root();
    std::ifstream in(root + "/pv4man64.txt");
    if (root.empty() || !in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty() && line[0] != '#') {
            Parse(device, line);
        }
    }
    return true;
}

// True (and the last error set) when the file tells the operation to fail.
bool Fails(const Device& device, const std::string& operation) {
    auto found = device.failures.find(operation);
    if (found == device.failures.end()) {
        return false;
    }
    SetLastError(found->second);
    return true;
}

// The open device of a handle, or null (ERROR_INVALID_HANDLE) for any other value.
Device* DeviceOf(HANDLE handle) {
    auto* device = static_cast<Device*>(handle);
    if (g_open.count(device) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return device;
}

BOOL BidiOpen(LPCWSTR printerName, HANDLE* handle, DWORD* ok) {
    if (!printerName || !handle || !ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *ok = 0;
    auto device = std::make_unique<Device>();
    if (!LoadDevice(*device)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (Fails(*device, "open")) {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    *handle = device.get();
    g_open.insert(device.release());
    *ok = 1;
    return TRUE;
}

BOOL BidiClose(HANDLE handle) {
    std::lock_guard<std::mutex> lock(g_lock);
    Device* device = DeviceOf(handle);
    if (!device) {
        return FALSE;
    }
    g_open.erase(device);
    delete device;
    return TRUE;
}

// Opens a query handle or a channel: the printer's own handle stands for both.
BOOL OpenSub(HANDLE handle, HANDLE* out, const char* operation) {
    std::lock_guard<std::mutex> lock(g_lock);
    Device* device = DeviceOf(handle);
    if (!device || !out || Fails(*device, operation)) {
        return FALSE;
    }
    *out = device;
    return TRUE;
}

BOOL BidiOpenQuery(HANDLE handle, HANDLE* query, DWORD /*mode*/, std::uint64_t* spare) {
    if (spare) {
        *spare = 0;
    }
    return OpenSub(handle, query, "openquery");
}

BOOL BidiOpenChannel(HANDLE handle, HANDLE* channel, WORD kind, DWORD /*one*/) {
    if (kind != kBidiChannelKind) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return OpenSub(handle, channel, "openchannel");
}

BOOL BidiGetModelName(HANDLE handle, DWORD /*reserved*/, LPWSTR buffer, DWORD units) {
    std::lock_guard<std::mutex> lock(g_lock);
    Device* device = DeviceOf(handle);
    if (!device || Fails(*device, "modelname")) {
        return FALSE;
    }
    if (!buffer || units == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A name longer than the buffer arrives cut, without its terminator.
    const std::size_t n = std::min<std::size_t>(device->model.size() + 1, units);
    std::memcpy(buffer, device->model.c_str(), n * sizeof(WCHAR));
    return TRUE;
}

INT BidiGetSchema(HANDLE query, DWORD schema, void* buffer, DWORD size, DWORD* bytes) {
    std::lock_guard<std::mutex> lock(g_lock);
    Device* device = DeviceOf(query);
    if (!device || !bytes || Fails(*device, "schema" + std::to_string(schema))) {
        return -1;
    }
    const std::vector<BYTE>& data = device->schemas[schema];
    if (!buffer) {
        auto sized = device->sizeOverride.find(schema);
        *bytes = sized != device->sizeOverride.end() ? sized->second : static_cast<DWORD>(data.size());
        return static_cast<INT>(*bytes);
    }
    const std::size_t n = std::min<std::size_t>(data.size(), size);
    if (n > 0) {
        std::memcpy(buffer, data.data(), n);
    }
    *bytes = static_cast<DWORD>(n);
    auto counted = device->countOverride.find(schema);
    if (counted != device->countOverride.end()) {
        return counted->second;
    }
    return n < data.size() ? static_cast<INT>(n / 4) : device->schemaEntries[schema];
}

BOOL BidiGetItem(HANDLE channel, WORD kind, DWORD item, void* buffer, DWORD size, DWORD* bytes) {
    std::lock_guard<std::mutex> lock(g_lock);
    Device* device = DeviceOf(channel);
    if (!device || !bytes || kind != kBidiChannelKind || Fails(*device, "item" + std::to_string(item))) {
        return FALSE;
    }
    const std::vector<BYTE>& data = device->items[item];
    if (!buffer) {
        // The size of an item is reported with "access refused", as the library does.
        *bytes = static_cast<DWORD>(data.size());
        SetLastError(kBidiErrorAccess);
        return FALSE;
    }
    const std::size_t n = std::min<std::size_t>(data.size(), size);
    if (n > 0) {
        std::memcpy(buffer, data.data(), n);
    }
    *bytes = static_cast<DWORD>(n);
    return TRUE;
}

} // namespace

// Fills the table with the library's operations; FALSE for null or when the device file tells
// the initializer to fail.
extern "C" __attribute__((visibility("default"))) BOOL KesmoInitializeBidiApiV2W(BidiApiTable* table) {
    if (!table) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Device device;
    if (LoadDevice(device) && Fails(device, "init")) {
        return FALSE;
    }
    table->header = sizeof(BidiApiTable);
    table->open = BidiOpen;
    table->close = BidiClose;
    table->openQuery = BidiOpenQuery;
    table->openChannel = BidiOpenChannel;
    table->getModelName = BidiGetModelName;
    table->unused6 = nullptr;
    table->getSchema = BidiGetSchema;
    table->getItem = BidiGetItem;
    return TRUE;
}
