// The stand-in's credential transforms.
#include "transform.h"

#include "credential_store.h"
#include "test_switches.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace velda {
namespace {

// The longest name the library binds, in UTF-16 units.
constexpr std::size_t kMaxNameUnits = 1024;
// The longest input the library transforms.
constexpr DWORD kMaxInputBytes = 0x10000;

// The mode is fixed when the transform is opened; SetParameter fills the other two fields and may
// replace the names later.
struct Transform {
    DWORD mode = 0;
    bool bound = false;
    std::vector<BYTE> names; // the bound names' UTF-16 bytes, each followed by a terminator
};

// Guards the table and the counter. TransformOp keeps it until the output is written, because it
// works on a reference into the table that a concurrent Close would destroy.
std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::uintptr_t, Transform>& Table() {
    static std::map<std::uintptr_t, Transform> table;
    return table;
}

std::uintptr_t& NextHandle() {
    static std::uintptr_t next = 0x54520000;
    return next;
}

// Appends the units of a text (up to its terminator, at most kMaxNameUnits) and a terminator;
// false for a longer text.
bool AppendName(LPCWSTR text, std::vector<BYTE>* bytes) {
    // Exactly 1024 units pass; a nonzero unit after them fails before anything is appended. The
    // text must not be null, which SetParameter checks.
    std::size_t length = 0;
    while (text[length] != 0) {
        if (++length > kMaxNameUnits) {
            return false;
        }
    }
    const auto* first = reinterpret_cast<const BYTE*>(text);
    // The terminator is copied too, so "ab" adds 6 bytes. It also marks where a name ends: "ab"
    // with "c" gives other bytes than "a" with "bc".
    bytes->insert(bytes->end(), first, first + (length + 1) * 2);
    return true;
}

// The byte stream of a sealing mode: an FNV-1a hash of the mode and the bound names seeds a
// xorshift generator.
class Stream {
  public:
    Stream(DWORD mode, const std::vector<BYTE>& names) {
        state_ = 2166136261u;
        Mix(static_cast<BYTE>(mode));
        for (BYTE b : names) {
            Mix(b);
        }
        // A xorshift generator never leaves state zero: it would yield only zeros, and the
        // exclusive or would return the input unchanged.
        if (state_ == 0) {
            state_ = 1;
        }
    }
    // Advances the state and gives its top byte, so the result depends on how many bytes were
    // drawn before.
    BYTE Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<BYTE>(state_ >> 24);
    }

  private:
    // The exclusive or precedes the multiplication, as FNV-1a requires; the product wraps at 32
    // bits.
    void Mix(BYTE b) {
        state_ ^= b;
        state_ *= 16777619u;
    }
    std::uint32_t state_ = 0;
};

DWORD Open(DWORD mode, CredentialTransformHandle* handle) {
    if (!handle || (mode != kCredentialTransformModeFinish && mode != kCredentialTransformModeBound &&
                    mode != kCredentialTransformModePlain)) {
        return ERROR_INVALID_PARAMETER;
    }
    // Answered before the table is touched, so a switched-off open uses up no handle and leaves
    // *handle unwritten.
    if (const DWORD failure = FailureOf("TransformOpen")) {
        return failure;
    }
    std::lock_guard<std::mutex> hold(TableLock());
    const std::uintptr_t next = ++NextHandle();
    Table()[next] = Transform{mode, false, {}};
    *handle = reinterpret_cast<CredentialTransformHandle>(next);
    return 0;
}

DWORD Close(CredentialTransformHandle handle) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) {
        return ERROR_INVALID_HANDLE;
    }
    // The names are zeroed while the entry still owns them; the erase then frees their memory.
    Wipe(found->second.names);
    Table().erase(found);
    return 0;
}

DWORD SetParameter(CredentialTransformHandle handle, DWORD code, const void* data, DWORD size) {
    if (code != kCredentialTransformParameterNames || size != sizeof(CredentialTransformNames) || !data) {
        return ERROR_INVALID_PARAMETER;
    }
    // Copied into a local because data is an untyped pointer that need not be aligned for the
    // structure.
    CredentialTransformNames block{};
    std::memcpy(&block, data, sizeof block);
    if (!block.userName || !block.networkKey) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failure = FailureOf("SetParameter")) {
        return failure;
    }
    // The new names are built aside, so a name that is too long leaves an earlier binding intact.
    // User name comes before network key, and that order affects the stream.
    std::vector<BYTE> names;
    if (!AppendName(block.userName, &names) || !AppendName(block.networkKey, &names)) {
        Wipe(names);
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) {
        Wipe(names);
        return ERROR_INVALID_HANDLE;
    }
    // The old bytes are zeroed here because the move assignment gives up their buffer.
    Wipe(found->second.names);
    found->second.names = std::move(names);
    found->second.bound = true;
    return 0;
}

DWORD TransformOp(CredentialTransformHandle handle, const BYTE* input, DWORD inputLength, BYTE* output,
                  DWORD outputSize, DWORD* outputLength) {
    // The input limit also keeps the doubled length in hexadecimal mode at or below 0x20000, far
    // from overflowing a DWORD.
    if (!outputLength || (!input && inputLength != 0) || inputLength > kMaxInputBytes) {
        return ERROR_INVALID_PARAMETER;
    }
    if (const DWORD failure = FailureOf("Transform")) {
        return failure;
    }
    std::lock_guard<std::mutex> hold(TableLock());
    auto found = Table().find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == Table().end()) {
        return ERROR_INVALID_HANDLE;
    }
    const Transform& t = found->second;
    if (t.mode == kCredentialTransformModeBound && !t.bound) {
        return ERROR_INVALID_FUNCTION;
    }
    // The length is reported before the output is examined, so a null output serves as a size
    // query and a short buffer still learns what it needs. Three bytes give 6 in hexadecimal mode,
    // with no terminator counted.
    const DWORD length = t.mode == kCredentialTransformModeFinish ? inputLength * 2 : inputLength;
    *outputLength = length;
    if (!output) {
        return 0;
    }
    if (outputSize < length) {
        return kJobCredentialMoreData;
    }
    if (t.mode == kCredentialTransformModeFinish) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // High half first: 0xA7 becomes "A7". Input and output must not overlap here, since two
        // bytes are written for each one read.
        for (DWORD i = 0; i < inputLength; ++i) {
            output[2 * i] = static_cast<BYTE>(kDigits[input[i] >> 4]);
            output[2 * i + 1] = static_cast<BYTE>(kDigits[input[i] & 0xF]);
        }
        return 0;
    }
    // Each call starts the stream afresh, so a second pass with the same mode and names restores
    // the input. For the same reason, data split over two calls comes out differently from one
    // call on the whole.
    Stream stream(t.mode, t.names);
    for (DWORD i = 0; i < inputLength; ++i) {
        output[i] = static_cast<BYTE>(input[i] ^ stream.Next());
    }
    return 0;
}

// Filled by position, so the order must follow the members of CredentialTransformInterface.
constexpr CredentialTransformInterface kTable = {Open, Close, SetParameter, TransformOp};

} // namespace

const CredentialTransformInterface& TransformTable() {
    return kTable;
}

DWORD OpenTransformCount() {
    std::lock_guard<std::mutex> hold(TableLock());
    return static_cast<DWORD>(Table().size());
}

} // namespace velda
