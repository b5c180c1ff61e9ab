// Colour profiles and transforms: handles checked on every use, so a double close or delete is
// reported instead of acted on.
#include "engine_state.h"

#include "gdi/icm.h"
#include "platform/winbase.h"
#include "platform/winfile.h"

#include <cstring>

using namespace gryn::gdi;

namespace {
// The fixed header length of an ICC profile; shorter data is refused before IsProfile reads
// anything.
constexpr DWORD kHeaderBytes = 128;

// True when the bytes hold a profile: its header, its size (big-endian, the first 4 bytes) within
// the data, and the "acsp" signature at offset 36.
bool IsProfile(const BYTE* data, DWORD size) {
    // The length test comes first because the reads below reach byte 39: four size bytes at the
    // start and the signature at 36 to 39.
    if (!data || size < kHeaderBytes) {
        return false;
    }
    // Bytes 00 00 02 0C declare 2 * 256 + 12 = 524 bytes. The declared size may be less than the
    // data given, so trailing bytes are accepted, but a profile cut short is not.
    DWORD declared = (DWORD{data[0]} << 24) | (DWORD{data[1]} << 16) | (DWORD{data[2]} << 8) | data[3];
    return declared >= kHeaderBytes && declared <= size && std::memcmp(data + 36, "acsp", 4) == 0;
}

// Text of a handle for the call log, from the integer key that the tables use.
std::string Name(std::uintptr_t key) {
    return HandleName(reinterpret_cast<void*>(key));
}

// The member pointer picks the table to count, so profiles and transforms share one locked read.
template <class Map> size_t LiveCount(Map EngineState::*objects) {
    EngineState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return (state.*objects).size();
}

// Frees a profile or transform: FALSE with ERROR_INVALID_HANDLE for a handle that is not a live
// one of its kind (closed or deleted before, or of another kind).
template <class Map>
BOOL Release(Map EngineState::*objects, const void* handle, ObjectKind kind, const char* logEntry) {
    // The kind goes into the key, and erase finds nothing for a stale or foreign handle, so the
    // handle itself is not followed. The lock is let go before the error is set and the call
    // logged.
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        result = (state.*objects).erase(KeyOf(handle, kind)) == 1 ? TRUE : FALSE;
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall(logEntry + HandleName(handle) + " result=" + std::to_string(result));
    }
    return result;
}
} // namespace

namespace gryn::gdi {

size_t LiveProfileCount() {
    return LiveCount(&EngineState::profiles);
}

size_t LiveTransformCount() {
    return LiveCount(&EngineState::transforms);
}

} // namespace gryn::gdi

// Only a memory buffer opened as OPEN_EXISTING, for reading or for reading and writing, gives a
// profile. The checks form one chain in which the first failure decides the error; key then stays
// 0 and the caller gets a null handle. The share mode is ignored.
GDI_API HPROFILE OpenColorProfileW(PROFILE* pProfile, DWORD dwDesiredAccess, DWORD, DWORD dwCreationMode) {
    std::uintptr_t key = 0;
    DWORD error = 0;
    if (!pProfile || (dwDesiredAccess != PROFILE_READ && dwDesiredAccess != PROFILE_READWRITE) ||
        dwCreationMode != OPEN_EXISTING) {
        error = ERROR_INVALID_PARAMETER;
    } else if (pProfile->dwType == PROFILE_FILENAME) {
        error = ERROR_NOT_SUPPORTED;
    } else if (pProfile->dwType != PROFILE_MEMBUFFER) {
        error = ERROR_INVALID_PARAMETER;
    } else if (!IsProfile(static_cast<const BYTE*>(pProfile->pProfileData), pProfile->cbDataSize)) {
        error = ERROR_INVALID_PROFILE;
    } else {
        const auto* data = static_cast<const BYTE*>(pProfile->pProfileData);
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        key = NewHandle(state, ObjectKind::Profile);
        // The engine keeps its own copy of all cbDataSize bytes, so the profile does not depend on
        // the caller's buffer after the call.
        state.profiles.emplace(key, std::vector<BYTE>(data, data + pProfile->cbDataSize));
    }
    if (error) {
        // The last error is touched on failure only; success leaves the previous value.
        SetLastError(error);
    }
    if (CallLogOn()) {
        AppendCall("OpenColorProfileW type=" + std::to_string(pProfile ? pProfile->dwType : 0) +
                   " size=" + std::to_string(pProfile ? pProfile->cbDataSize : 0) + " result=" + Name(key));
    }
    return reinterpret_cast<HPROFILE>(key);
}

GDI_API BOOL CloseColorProfile(HPROFILE hProfile) {
    return Release(&EngineState::profiles, hProfile, ObjectKind::Profile, "CloseColorProfile profile=");
}

// The colour space is checked by its signature only. The target profile may be null, but one that
// is given must be live.
GDI_API HTRANSFORM CreateColorTransformW(LOGCOLORSPACEW* pLogColorSpace, HPROFILE hDestProfile,
                                         HPROFILE hTargetProfile, DWORD dwFlags) {
    std::uintptr_t key = 0;
    DWORD error = 0;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        std::uintptr_t dest = KeyOf(hDestProfile, ObjectKind::Profile);
        if (!pLogColorSpace || pLogColorSpace->lcsSignature != LCS_SIGNATURE) {
            error = ERROR_INVALID_PARAMETER;
        } else if (!state.profiles.count(dest) ||
                   (hTargetProfile && !state.profiles.count(KeyOf(hTargetProfile, ObjectKind::Profile)))) {
            error = ERROR_INVALID_HANDLE;
        } else {
            key = NewHandle(state, ObjectKind::Transform);
            // The transform records just the destination's key, so closing that profile later
            // leaves the transform in its table until DeleteColorTransform takes it out.
            state.transforms.emplace(key, dest);
        }
    }
    if (error) {
        SetLastError(error);
    }
    if (CallLogOn()) {
        AppendCall("CreateColorTransformW profile=" + HandleName(hDestProfile) + " target=" +
                   HandleName(hTargetProfile) + " flags=" + Hex(dwFlags) + " result=" + Name(key));
    }
    return reinterpret_cast<HTRANSFORM>(key);
}

GDI_API BOOL DeleteColorTransform(HTRANSFORM hxform) {
    return Release(&EngineState::transforms, hxform, ObjectKind::Transform,
                   "DeleteColorTransform transform=");
}
