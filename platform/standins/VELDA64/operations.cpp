// The operations of the stand-in's interface table: opening a printer for the user the process
// runs as, and keeping and handing out that user's items in the credential store.
#include "operations.h"

#include "connections.h"
#include "credential_store.h"
#include "test_switches.h"

#include "platform/winbase.h"

#include <cstring>
#include <string>

namespace velda {
namespace {

// The longest text the library keeps, in UTF-16 units without the terminator.
constexpr std::size_t kMaxTextUnits = 1024;

bool IsKnownItem(DWORD item) {
    return (item >= kJcItemUserCode && item <= kJcItemAuthNetworkKey) ||
           (item >= kJcItemProduct && item <= kJcItemLanguage);
}

std::u16string CurrentUser() {
    WCHAR name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
}

DWORD Open(LPCWSTR printerName, JobCredentialConnection* connection) {
    if (!printerName || printerName[0] == 0 || !connection) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failure = FailureOf("Open")) {
        return failure;
    }
    *connection = OpenConnection(StoreKey{CurrentUser(), printerName});
    return 0;
}

DWORD Close(JobCredentialConnection connection) {
    if (const DWORD failure = FailureOf("Close")) {
        CloseConnection(connection);
        return failure;
    }
    return CloseConnection(connection) ? 0 : ERROR_INVALID_HANDLE;
}

DWORD GetItemOp(JobCredentialConnection connection, DWORD item, DWORD kind, void* buffer, DWORD size,
                DWORD* needed) {
    Connection c;
    if (!needed || !IsKnownItem(item)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    if (const DWORD failure = FailureOf("GetItem") ? FailureOf("GetItem") : ItemFailureOf(item)) {
        return failure;
    }
    StoredItem value;
    if (!GetItem(c.key, item, &value) || value.kind != kind) {
        *needed = 0;
        Wipe(value.bytes);
        return kJobCredentialNoValue;
    }
    *needed = static_cast<DWORD>(value.bytes.size());
    const bool fits = buffer && size >= value.bytes.size();
    if (fits) {
        std::memcpy(buffer, value.bytes.data(), value.bytes.size());
    }
    Wipe(value.bytes);
    return fits ? 0 : kJobCredentialMoreData;
}

// The bytes to keep of a text: the units up to the first terminator within size bytes, then a
// terminator; false for an odd size or a text longer than the library keeps.
bool TextBytes(const void* data, DWORD size, std::vector<BYTE>* bytes) {
    if (size % 2 != 0) {
        return false;
    }
    const auto* units = static_cast<const char16_t*>(data);
    std::size_t length = 0;
    while (length < size / 2 && units[length] != 0) {
        ++length;
    }
    if (length > kMaxTextUnits) {
        return false;
    }
    bytes->assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length * 2);
    if (length > 0) {
        bytes->push_back(0);
        bytes->push_back(0);
    }
    return true;
}

DWORD SetItemOp(JobCredentialConnection connection, DWORD item, DWORD kind, const void* data, DWORD size) {
    Connection c;
    if (!IsKnownItem(item) || (!data && size != 0)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    if (const DWORD failure = FailureOf("SetItem")) {
        return failure;
    }
    std::vector<BYTE> bytes;
    if (kind == kJobCredentialKindValue && size == sizeof(DWORD)) {
        bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    } else if (kind != kJobCredentialKindText || !TextBytes(data, size, &bytes)) {
        return ERROR_INVALID_PARAMETER;
    }
    // An empty text forgets the item.
    PutItem(c.key, item, kind, bytes.data(), bytes.size());
    Wipe(bytes);
    return 0;
}

DWORD Control(JobCredentialConnection connection, DWORD first, DWORD second) {
    if (const DWORD failure = FailureOf("Control")) {
        return failure;
    }
    return ChangeConnectionMode(connection, first, second) ? 0 : ERROR_INVALID_HANDLE;
}

// Query code 9 answers the flags word: bit (n - 1) for each credential item n held for the
// connection's user and printer.
DWORD Query(JobCredentialConnection connection, DWORD code, DWORD /*kind*/, DWORD /*elementSize*/,
            void* buffer, DWORD size, DWORD* needed) {
    Connection c;
    if (!needed) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    if (const DWORD failure = FailureOf("Query")) {
        return failure;
    }
    if (code != kJobCredentialQueryFlags) {
        return ERROR_NOT_SUPPORTED;
    }
    *needed = sizeof(DWORD);
    if (!buffer || size < sizeof(DWORD)) {
        return kJobCredentialMoreData;
    }
    const DWORD word = HeldItemsMask(c.key);
    std::memcpy(buffer, &word, sizeof word);
    return 0;
}

// An item may be read when a text is held for it.
DWORD ItemState(JobCredentialConnection connection, DWORD item, DWORD* state) {
    Connection c;
    if (!state || !IsKnownItem(item)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    if (const DWORD failure = FailureOf("ItemState") ? FailureOf("ItemState") : ItemFailureOf(item)) {
        return failure;
    }
    *state = HasItem(c.key, item) ? kJobCredentialItemReadable : 0;
    return 0;
}

// The item action acknowledges a known item of an open connection.
DWORD ItemAction(JobCredentialConnection connection, DWORD item) {
    Connection c;
    if (!IsKnownItem(item)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    return FailureOf("ItemAction");
}

// The language is taken from a block of the language code whose size is 8 and whose primary id
// is set.
DWORD SetLanguage(JobCredentialConnection connection, DWORD code, const void* block) {
    Connection c;
    if (!FindConnection(connection, &c)) {
        return ERROR_INVALID_HANDLE;
    }
    JobCredentialLanguage language{};
    if (block) {
        std::memcpy(&language, block, sizeof language);
    }
    if (code != kJobCredentialLanguageCode || language.size != sizeof language || language.primary == 0) {
        return ERROR_INVALID_PARAMETER;
    }
    return FailureOf("SetLanguage");
}

constexpr JobCredentialInterface kTable = {
    Open, Close, GetItemOp, SetItemOp, ItemAction, SetLanguage, Control, Query, ItemState,
};

} // namespace

const JobCredentialInterface& OperationTable() {
    return kTable;
}

} // namespace velda
