// Engine surfaces: bitmaps in engine or caller memory, device surfaces, their association with a
// device, locks, deletion and erasing.
#include "engine_state.h"

#include "platform/winbase.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace gryn::gdi;

namespace {

// The bytes of a packed row of cx pixels.
std::uint64_t PackedRowBytes(LONG cx, ULONG bpp) {
    // Widening before the multiplication keeps a wide row from overflowing 32 bits, and adding 7
    // rounds a partly used last byte up: 10 pixels at 1 bit give 17 / 8 = 2 bytes. The cast needs
    // cx to be positive, which CreateBitmap checks first.
    return (static_cast<std::uint64_t>(cx) * bpp + 7) / 8;
}

std::string SizeText(SIZEL sizl) {
    return " cx=" + std::to_string(sizl.cx) + " cy=" + std::to_string(sizl.cy);
}

// Registers a new surface and answers its handle (the caller holds the lock).
HSURF AddSurface(EngineState& state, std::unique_ptr<Surface> surface) {
    std::uintptr_t key = NewHandle(state, ObjectKind::Surface);
    surface->so.hsurf = reinterpret_cast<HSURF>(key);
    surface->so.iUniq = 1;
    // The index is keyed by the address of the SURFOBJ inside the heap-allocated Surface, which
    // does not change when the unique_ptr moves into the map. This entry must be made before the
    // move, which leaves `surface` null.
    state.surfacesByObject.emplace(&surface->so, surface.get());
    state.surfaces.emplace(key, std::move(surface));
    return reinterpret_cast<HSURF>(key);
}

// Creates the bitmap; null with the last error set on failure.
HBITMAP CreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits) {
    ULONG bpp = BitsPerPixel(iFormat);
    // A bit count of 0 marks a format the engine does not draw. Rejecting sizes below 1 here lets
    // the unsigned arithmetic below and `cy - 1` work without further checks.
    if (bpp == 0 || sizl.cx <= 0 || sizl.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::uint64_t packed = PackedRowBytes(sizl.cx, bpp);
    // Engine-owned rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits pack into 9 bytes
    // and take a stride of 12.
    std::uint64_t stride = (packed + 3) / 4 * 4;
    if (pvBits) {
        // For caller memory lWidth is the row length in bytes. It must hold a packed row but need
        // not be a multiple of 4; without caller memory it is not looked at.
        if (lWidth <= 0 || static_cast<std::uint64_t>(lWidth) < packed) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        stride = static_cast<std::uint64_t>(lWidth);
    }
    std::uint64_t bytes = stride * static_cast<std::uint64_t>(sizl.cy);
    // The stride has to fit the signed lDelta in either direction, and the total has to fit the
    // ULONG cjBits, so both are tested in 64 bits before they are narrowed.
    if (stride > 0x7FFFFFFF || bytes > 0xFFFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    size_t limit = BitmapByteLimit();
    // A limit of 0 means no limit. The test comes before the choice of memory, so it also applies
    // to bitmaps in caller memory.
    if (limit != 0 && bytes > limit) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto surface = std::make_unique<Surface>();
    if (!pvBits) {
        // The trailing parentheses zero the pixels, and nothrow turns a failed allocation into a
        // null that can be reported through the last error. ownBits stays empty for caller memory,
        // which therefore remains the caller's to free.
        surface->ownBits.reset(new (std::nothrow) BYTE[bytes]());
        if (!surface->ownBits) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        pvBits = surface->ownBits.get();
    }
    SURFOBJ& so = surface->so;
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(bytes);
    so.pvBits = pvBits;
    auto* first = static_cast<BYTE*>(pvBits);
    bool topDown = (fl & BMF_TOPDOWN) != 0;
    // pvScan0 points at the top row, which a bottom-up bitmap stores last. With a stride of 12 and
    // 5 rows it is first + 48 and lDelta is -12, so row 4 lands on first. Either way row y is at
    // pvScan0 + y * lDelta.
    so.pvScan0 = topDown ? first : first + stride * static_cast<std::uint64_t>(sizl.cy - 1);
    so.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    so.fjBitmap = topDown ? static_cast<USHORT>(BMF_TOPDOWN) : 0;
    EngineState& state = State();
    // The lock is needed only for the registration, since no other thread can reach the surface
    // before it has a handle.
    std::lock_guard<std::mutex> guard(state.lock);
    return reinterpret_cast<HBITMAP>(AddSurface(state, std::move(surface)));
}

// Fills the part of the rectangle inside the bitmap with a pixel value. Formats of whole bytes
// per pixel fill the first row and copy it; 1 and 4 bits per pixel go pixel by pixel, since a
// row's first and last bytes keep the pixels outside the rectangle.
void FillRect(const SURFOBJ& so, const RECTL& rect, ULONG color) {
    // Right and bottom are exclusive, so clamping them to the bitmap's size keeps the last pixel
    // drawn at cx - 1, cy - 1.
    LONG left = std::max(rect.left, LONG{0});
    LONG top = std::max(rect.top, LONG{0});
    LONG right = std::min(rect.right, so.sizlBitmap.cx);
    LONG bottom = std::min(rect.bottom, so.sizlBitmap.cy);
    if (left >= right || top >= bottom) {
        return;
    }
    ULONG bpp = BitsPerPixel(so.iBitmapFormat);
    auto* scan0 = static_cast<BYTE*>(so.pvScan0);
    for (LONG y = top; y < bottom; ++y) {
        if (bpp >= 8 && y > top) {
            // Only the span inside the rectangle is copied: at 24 bits with left 2 and right 5,
            // that is 9 bytes from offset 6. The row index is widened to a signed type so that a
            // negative lDelta steps backwards correctly.
            size_t offset = static_cast<size_t>(left) * (bpp / 8);
            size_t bytes = static_cast<size_t>(right - left) * (bpp / 8);
            std::memcpy(scan0 + static_cast<std::ptrdiff_t>(y) * so.lDelta + offset,
                        scan0 + static_cast<std::ptrdiff_t>(top) * so.lDelta + offset, bytes);
            continue;
        }
        for (LONG x = left; x < right; ++x) {
            PutPixel(so, x, y, color);
        }
    }
}

} // namespace

namespace gryn::gdi {

Surface* FindSurface(EngineState& state, HSURF hsurf) {
    // The caller holds the state lock. The pointer stays good after the lock is released only
    // while the surface's lock count is above zero, because EngDeleteSurface refuses such a
    // surface.
    auto found = state.surfaces.find(KeyOf(hsurf, ObjectKind::Surface));
    return found == state.surfaces.end() ? nullptr : found->second.get();
}

Surface* FindLocked(EngineState& state, const SURFOBJ* pso) {
    // The pointer is used only as a search key and is not dereferenced, so a null or stale one is
    // simply not found. A surface whose lock count is 0 is treated the same as an unknown one.
    auto found = state.surfacesByObject.find(pso);
    return found == state.surfacesByObject.end() || found->second->locks == 0 ? nullptr : found->second;
}

HBITMAP NewBitmap(SIZEL sizl, ULONG iFormat, FLONG fl) {
    // The row length of 0 is not read because no caller memory is given.
    return CreateBitmap(sizl, 0, iFormat, fl, nullptr);
}

} // namespace gryn::gdi

GDI_API HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, void* pvBits) {
    HBITMAP result = CreateBitmap(sizl, lWidth, iFormat, fl, pvBits);
    if (CallLogOn()) {
        AppendCall("EngCreateBitmap" + SizeText(sizl) + " width=" + std::to_string(lWidth) +
                   " format=" + std::to_string(iFormat) + " fl=" + Hex(fl) +
                   " bits=" + (pvBits ? "caller" : "engine") + " result=" + HandleName(result));
    }
    return result;
}

GDI_API HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
    HSURF result = nullptr;
    if (BitsPerPixel(iFormatCompat) == 0 || sizl.cx <= 0 || sizl.cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        // Device surfaces get no pixel memory, so EngEraseSurface and EngTextOut test iType and
        // refuse them before touching pvScan0.
        auto surface = std::make_unique<Surface>();
        surface->so.dhsurf = dhsurf;
        surface->so.sizlBitmap = sizl;
        surface->so.iBitmapFormat = iFormatCompat;
        surface->so.iType = STYPE_DEVICE;
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        result = AddSurface(state, std::move(surface));
    }
    if (CallLogOn()) {
        AppendCall("EngCreateDeviceSurface" + SizeText(sizl) + " format=" + std::to_string(iFormatCompat) +
                   " result=" + HandleName(result));
    }
    return result;
}

GDI_API BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* surface = FindSurface(state, hsurf);
        auto device = state.devices.find(KeyOf(hdev, ObjectKind::Device));
        // Both handles must resolve before a field is written, so a failed call leaves an earlier
        // association as it was.
        if (surface && device != state.devices.end()) {
            surface->so.hdev = hdev;
            surface->so.dhpdev = device->second.dhpdev;
            surface->hooks = flHooks;
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall("EngAssociateSurface surf=" + HandleName(hsurf) + " hdev=" + HandleName(hdev) +
                   " hooks=" + Hex(flHooks) + " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngMarkBandingSurface(HSURF hsurf) {
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (Surface* surface = FindSurface(state, hsurf)) {
            surface->banding = true;
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall("EngMarkBandingSurface surf=" + HandleName(hsurf) + " result=" + std::to_string(result));
    }
    return result;
}

GDI_API SURFOBJ* EngLockSurface(HSURF hsurf) {
    SURFOBJ* result = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (Surface* surface = FindSurface(state, hsurf)) {
            // Locks are counted: two calls for the same handle answer the same pointer and need
            // two unlocks before the surface can be deleted.
            ++surface->locks;
            result = &surface->so;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall("EngLockSurface surf=" + HandleName(hsurf) +
                   " result=" + std::to_string(result != nullptr));
    }
    return result;
}

GDI_API void EngUnlockSurface(SURFOBJ* pso) {
    HSURF hsurf = nullptr;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // An unknown pointer or one with no lock left is ignored, which keeps the count from
        // dropping below zero. The handle is copied while the state lock is held, since another
        // thread may delete the surface as soon as it is released.
        if (Surface* surface = FindLocked(state, pso)) {
            --surface->locks;
            hsurf = surface->so.hsurf;
        }
    }
    if (CallLogOn()) {
        AppendCall("EngUnlockSurface surf=" + HandleName(hsurf));
    }
}

GDI_API BOOL EngDeleteSurface(HSURF hsurf) {
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        auto found = state.surfaces.find(KeyOf(hsurf, ObjectKind::Surface));
        if (found != state.surfaces.end() && found->second->locks == 0) {
            // The index entry goes first, because erasing from `surfaces` destroys the Surface
            // whose address is the key. A surface that is still locked fails with the same error
            // as an unknown handle.
            state.surfacesByObject.erase(&found->second->so);
            state.surfaces.erase(found);
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall("EngDeleteSurface surf=" + HandleName(hsurf) + " result=" + std::to_string(result));
    }
    return result;
}

GDI_API BOOL EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor) {
    BOOL result = FALSE;
    HSURF hsurf = nullptr;
    RECTL rect{};
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        Surface* surface = FindLocked(state, pso);
        if (surface && prcl && surface->so.iType == STYPE_BITMAP) {
            hsurf = surface->so.hsurf;
            // The copy outlives the lock for the log line below; a refused call logs a null
            // surface and a rectangle of zeros.
            rect = *prcl;
            FillRect(surface->so, rect, iColor);
            // The count rises on each accepted call, even when the rectangle lies wholly outside
            // the bitmap, so that anyone comparing iUniq sees the surface as changed.
            ++surface->so.iUniq;
            result = TRUE;
        }
    }
    if (!result) {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    if (CallLogOn()) {
        AppendCall("EngEraseSurface surf=" + HandleName(hsurf) + " rect=" + std::to_string(rect.left) + "," +
                   std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
                   std::to_string(rect.bottom) + " color=" + Hex(iColor) +
                   " result=" + std::to_string(result));
    }
    return result;
}
