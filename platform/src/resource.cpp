// Resource functions over the resource table that our resource libraries export.
#include "platform/winresource.h"

#include "platform/resource_table.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "module_internal.h"

#include <cstring>

namespace {

// The module's table when its header is one we can read; null otherwise (last error set).
const GrynResourceTable* TableOf(HMODULE module) {
    auto get = reinterpret_cast<GrynGetResourceTableProc>(ResourceTableSymbol(module));
    if (!get) {
        // An invalid handle keeps its own error, so callers can tell a bad module from one that
        // has no table.
        if (GetLastError() != ERROR_INVALID_HANDLE) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        }
        return nullptr;
    }
    const GrynResourceTable* table = get();
    // Entries larger than GrynResourceEntry are accepted, since EntryAt steps by entrySize;
    // smaller ones are refused because it copies a full GrynResourceEntry from each. An empty
    // table may have a null entries pointer.
    if (!table || table->signature != kResourceTableSignature || table->version != kResourceTableVersion ||
        table->entrySize < sizeof(GrynResourceEntry) || table->count > kResourceTableMaxEntries ||
        (table->count > 0 && !table->entries)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return table;
}

// Entry i of the table, stepping by the table's entry size.
GrynResourceEntry EntryAt(const GrynResourceTable* table, std::uint32_t i) {
    GrynResourceEntry entry{};
    const auto* base = reinterpret_cast<const unsigned char*>(table->entries);
    // Widening i before the multiplication keeps the offset out of 32-bit arithmetic. With an
    // entry size of 32, entry 3 is read from byte 96.
    std::memcpy(&entry, base + static_cast<std::size_t>(i) * table->entrySize, sizeof entry);
    return entry;
}

// Binary search for kind and id; false when the table holds no usable entry for them. With an
// index pointer, the entry's position in the table.
bool FindEntry(const GrynResourceTable* table, std::uint32_t kind, std::uint32_t id, GrynResourceEntry* out,
               std::uint32_t* index = nullptr) {
    std::uint32_t low = 0;
    std::uint32_t high = table->count;
    // The search relies on entries sorted by kind, then by id within a kind. The range is half
    // open: with 5 entries the first probe is 2, and a larger target continues in 3 to 4.
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        const GrynResourceEntry entry = EntryAt(table, mid);
        if (entry.kind == kind && entry.id == id) {
            // A match with an oversized length, or with a length but no data, ends the search as
            // not found.
            if (entry.size > kResourceTableMaxSize || (entry.size > 0 && !entry.data)) {
                return false;
            }
            *out = entry;
            if (index) {
                *index = mid;
            }
            return true;
        }
        if (entry.kind < kind || (entry.kind == kind && entry.id < id)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return false;
}

// A name or type given as a number (MAKEINTRESOURCEW).
bool IsNumericName(LPCWSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Emptying the buffer before the lookup leaves an empty string behind if a later step fails.
    if (cchBufferMax > 0) {
        lpBuffer[0] = 0;
    }
    const GrynResourceTable* table = TableOf(hInstance);
    if (!table) {
        return 0;
    }
    GrynResourceEntry entry{};
    if (!FindEntry(table, kResourceKindString, uID, &entry) || entry.size == 0 || entry.size % 2 != 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    const auto* text = static_cast<const WCHAR*>(entry.data);
    const std::size_t length = entry.size / sizeof(WCHAR);
    if (cchBufferMax == 0) {
        // The caller asked for the text in place.
        const WCHAR* view = text;
        // With a size of 0, lpBuffer is really the address of a pointer, which receives the
        // location of the text. The returned length marks where the text ends, as no terminator is
        // added.
        std::memcpy(lpBuffer, &view, sizeof view);
        return static_cast<int>(length);
    }
    // One place is kept for the terminator: 10 characters into a buffer of 10 copy 9, while 9
    // characters fit whole.
    std::size_t copied = length < static_cast<std::size_t>(cchBufferMax) ? length : cchBufferMax - 1;
    // A cut must not separate a surrogate pair. If 5 characters go into a buffer of 4, three would
    // be copied; when the third is a high surrogate, it is dropped and 2 are returned.
    if (copied < length && copied > 0 && IsHighSurrogate(text[copied - 1])) {
        --copied;
    }
    std::memcpy(lpBuffer, text, copied * sizeof(WCHAR));
    lpBuffer[copied] = 0;
    return static_cast<int>(copied);
}

HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
    const GrynResourceTable* table = TableOf(hModule);
    if (!table) {
        return nullptr;
    }
    // Null counts as numeric, being 0, so it needs its own test.
    if (!IsNumericName(lpType) || !lpType) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    GrynResourceEntry entry{};
    std::uint32_t index = 0;
    const auto kind = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(lpType));
    const auto id = static_cast<std::uint32_t>(reinterpret_cast<ULONG_PTR>(lpName));
    if (!IsNumericName(lpName) || !FindEntry(table, kind, id, &entry, &index)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto* base = reinterpret_cast<const unsigned char*>(table->entries);
    // The handle is the address of the entry inside the module's table, so nothing is allocated,
    // and it is usable only while that table stays in memory.
    return reinterpret_cast<HRSRC>(
        const_cast<unsigned char*>(base + static_cast<std::size_t>(index) * table->entrySize));
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    GrynResourceEntry entry{};
    // The handle already leads to the entry, so the module argument is not needed.
    std::memcpy(&entry, hResInfo, sizeof entry);
    return const_cast<void*>(entry.data);
}

DWORD SizeofResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    GrynResourceEntry entry{};
    std::memcpy(&entry, hResInfo, sizeof entry);
    // A 0 from here is an empty entry; unlike the null handle above, it sets no error.
    return entry.size;
}

LPVOID LockResource(HGLOBAL hResData) {
    // LoadResource already answers the address of the data, so locking has nothing to do.
    return hResData;
}
