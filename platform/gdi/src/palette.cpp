// Engine palettes: indexed palettes with their entries, bit-field and RGB/BGR palettes.
#include "engine_state.h"

#include "platform/winbase.h"

using namespace gryn::gdi;

namespace {
// The most entries an indexed palette takes.
constexpr ULONG kMaxPaletteEntries = 65536;

// The palette of the arguments, or false when they do not make one.
bool BuildPalette(ULONG iMode, ULONG cColors, const ULONG* pulColors, FLONG flRed, FLONG flGreen,
                  FLONG flBlue, Palette* palette) {
    // The mode is stored before any check, so after a false return the palette is half filled and
    // must be dropped.
    palette->mode = iMode;
    switch (iMode) {
    case PAL_INDEXED:
        // A count of 65536 still passes, while 65537, zero or a null array is refused.
        if (cColors == 0 || cColors > kMaxPaletteEntries || !pulColors) {
            return false;
        }
        // The colours are copied, so the caller's array need not outlive the call.
        palette->entries.assign(pulColors, pulColors + cColors);
        return true;
    case PAL_BITFIELDS:
        if (flRed == 0 || flGreen == 0 || flBlue == 0) {
            return false;
        }
        // The order red, green, blue matters: PaletteToRgb and RgbToPalette pick the masks by
        // index.
        palette->entries = {flRed, flGreen, flBlue};
        return true;
    // These modes are fully described by the mode alone, so entries stays empty and the other
    // arguments are ignored.
    case PAL_RGB:
    case PAL_BGR:
        return true;
    default:
        return false;
    }
}
} // namespace

GDI_API HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed, FLONG flGreen,
                                  FLONG flBlue) {
    HPALETTE result = nullptr;
    Palette palette;
    // Building comes before the lock and NewHandle, so bad arguments use up no handle and the
    // copying holds up no other thread.
    if (BuildPalette(iMode, cColors, pulColors, flRed, flGreen, flBlue, &palette)) {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        std::uintptr_t key = NewHandle(state, ObjectKind::Palette);
        state.palettes.emplace(key, std::move(palette));
        result = reinterpret_cast<HPALETTE>(key);
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
    }
    // Success and failure are both logged, after the guard has gone out of scope.
    if (CallLogOn()) {
        AppendCall("EngCreatePalette mode=" + Hex(iMode) + " colors=" + std::to_string(cColors) +
                   " result=" + HandleName(result));
    }
    return result;
}

GDI_API BOOL EngDeletePalette(HPALETTE hpal) {
    BOOL result = FALSE;
    {
        EngineState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        // erase returns the number of entries removed, so a key that is not in the map gives
        // FALSE.
        result = state.palettes.erase(KeyOf(hpal, ObjectKind::Palette)) == 1 ? TRUE : FALSE;
    }
    if (!result) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    if (CallLogOn()) {
        AppendCall("EngDeletePalette pal=" + HandleName(hpal) + " result=" + std::to_string(result));
    }
    return result;
}
