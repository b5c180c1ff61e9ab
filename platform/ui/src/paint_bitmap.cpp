// Device-independent bits into bitmap objects and onto any context, stretched block transfers,
// palettes, icons and the display's context, over the memory contexts and bitmaps of windc.h.
#include "paint_draw.h"
#include "window_state.h"

#include "gdi/host.h"
#include "platform/winbase.h"
#include "ui/winbitmap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

using gryn::ui::detail::BitmapPicture;
using gryn::ui::detail::ContextTarget;
using gryn::ui::detail::DeviceContext;
using gryn::ui::detail::GetContextTarget;
using gryn::ui::detail::Locked;
using gryn::ui::detail::MakeBitmapObject;
using gryn::ui::detail::State;

namespace {

// Bounds the width and height in HeaderAccepted and the target size in SetDIBitsToDevice. With
// both sides at the limit a picture has 16384 * 16384 = 2^28 pixels, so pixel counts and row
// offsets stay well inside the types used here.
constexpr LONG kMaxSide = 16384;
constexpr DWORD kInfoHeaderSize = 40;
constexpr UINT kMaxColours = 256;
// Palette handles are plain numbers used as map keys, not pointers: the first is this value and
// later ones follow in steps of 4. They must not be dereferenced.
constexpr std::uintptr_t kFirstPalette = 0x6B000010;

// The window system's palettes and icons.
struct Palette {
    std::vector<PALETTEENTRY> entries;
};
struct Icon {
    // Black where the icon is transparent. LoadIconW sees to this, and DrawIcon relies on it when
    // it ORs these pixels onto the target.
    HBITMAP colours = nullptr;
    HBITMAP mask = nullptr; // white where the icon is transparent
    LONG cx = 0;
    LONG cy = 0;
};
// Process-wide state behind the palette, icon and display functions. Take lock before touching the
// other fields; it is not recursive, so code that holds it must not call a function here that
// takes it again.
struct Objects {
    std::mutex lock;
    std::unordered_map<std::uintptr_t, Palette> palettes;
    std::uintptr_t nextPalette = kFirstPalette;
    // Null until DefaultPalette first builds it; GrynDeletePalette leaves it in place after that.
    HPALETTE defaultPalette = nullptr;
    // 0 means that colours are not limited; another value makes GetNearestColor choose from
    // kSystemColours.
    UINT displayColours = 0;
    // An icon's handle is its index here plus one, so entries must keep their places: removing or
    // reordering them would make handles already given out name other icons.
    std::vector<Icon> icons;
};
// The static is built on first use, which C++ makes safe when several threads arrive together.
Objects& Kept() {
    static Objects objects;
    return objects;
}

// The 16 colours of a palette-limited display.
constexpr COLORREF kSystemColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                         0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                         0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Only asks whether the lookup succeeds; the target it fills in is dropped. A null handle is
// refused before the lookup.
bool ContextExists(HDC hdc) {
    ContextTarget target;
    return hdc && GetContextTarget(hdc, &target);
}

// The device-independent bits decoded to rows of pixels from the top down.
struct Decoded {
    LONG cx = 0;
    LONG cy = 0;
    // Values are 0x00RRGGBB, the pixel at x, y standing at index y * cx + x. A COLORREF has red
    // and blue the other way round.
    std::vector<ULONG> pixels;
};

// The bytes of one row of the bits, 0 for sizes out of range.
std::uint64_t RowBytes(LONG cx, WORD bits) {
    // Rows are padded to a multiple of 4 bytes. For example, 3 pixels of 24 bits are 72 bits: (72
    // + 31) / 32 = 3 words, so 12 bytes. The 64-bit product cannot overflow for a width that
    // HeaderAccepted has passed.
    return ((static_cast<std::uint64_t>(cx) * bits + 31) / 32) * 4;
}

// The gate before any size arithmetic: a plain 40-byte header, uncompressed, with sides from 1 to
// kMaxSide. Callers may negate biHeight afterwards, because the most negative LONG has been
// refused here.
bool HeaderAccepted(const BITMAPINFOHEADER& h) {
    // The height is widened to 64 bits before it is negated, since the most negative LONG has no
    // positive counterpart. A top-down height beyond the limit becomes 0 and then fails the cy >=
    // 1 test below.
    const LONG cy =
        h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) > kMaxSide ? 0 : -h.biHeight : h.biHeight;
    switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return false;
    }
    return h.biSize == kInfoHeaderSize && h.biWidth >= 1 && h.biWidth <= kMaxSide && cy >= 1 &&
           cy <= kMaxSide && h.biCompression == BI_RGB && h.biClrUsed <= kMaxColours;
}

// The entries of the colour table that follows the header.
UINT ColourCount(const BITMAPINFOHEADER& h) {
    // Above 8 bits a pixel holds its colour itself and Decode looks nothing up, but a table may
    // still be declared. Its entries are counted so that ResourceDib can step over them to the
    // bits.
    if (h.biBitCount > 8) {
        return h.biClrUsed;
    }
    const UINT full = 1u << h.biBitCount;
    // Zero means a full table: 16 entries at 4 bits. A larger count than the pixels can index is
    // cut to the full size, which also keeps Decode within its 256 slots.
    return h.biClrUsed == 0 ? full : std::min<UINT>(h.biClrUsed, full);
}

// Takes no length, so the caller must supply a colour table of ColourCount entries and RowBytes
// times the height in bits. The header in info decides the layout. On failure out is left
// untouched.
bool Decode(const BITMAPINFO* info, const void* bits, Decoded* out) {
    if (!info || !bits || !HeaderAccepted(info->bmiHeader)) {
        return false;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    out->cx = h.biWidth;
    out->cy = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const bool topDown = h.biHeight < 0;
    const UINT colours = h.biBitCount <= 8 ? ColourCount(h) : 0;
    // Has 256 slots however few colours are given, so a pixel whose index lies past the supplied
    // entries reads black instead of running off the table.
    std::vector<ULONG> table(256, 0);
    for (UINT i = 0; i < colours; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        table[i] = (static_cast<ULONG>(q.rgbRed) << 16) | (static_cast<ULONG>(q.rgbGreen) << 8) | q.rgbBlue;
    }
    const std::uint64_t stride = RowBytes(out->cx, h.biBitCount);
    out->pixels.assign(static_cast<std::size_t>(out->cx) * static_cast<std::size_t>(out->cy), 0);
    const auto* base = static_cast<const BYTE*>(bits);
    for (LONG y = 0; y < out->cy; ++y) {
        // A positive height means that the bottom row is stored first. With cy = 10, output row 0
        // comes from stored row 9; a negative height keeps the stored order.
        const BYTE* row = base + stride * static_cast<std::uint64_t>(topDown ? y : out->cy - 1 - y);
        ULONG* dst = out->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out->cx);
        for (LONG x = 0; x < out->cx; ++x) {
            switch (h.biBitCount) {
            case 1:
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
                // right by 5.
                dst[x] = table[(row[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // The even pixel of a pair is in the high half of the byte, the odd one in the low
                // half.
                dst[x] = table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
                break;
            case 8:
                dst[x] = table[row[x]];
                break;
            case 16: {
                const unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
                // Widens 5 bits to 8 by repeating the top bits at the bottom, so that the ends of
                // the range are kept: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, and 0 stays
                // 0.
                const auto five = [](unsigned c) { return (c << 3) | (c >> 2); };
                dst[x] = (five((v >> 10) & 31) << 16) | (five((v >> 5) & 31) << 8) | five(v & 31);
                break;
            }
            case 24:
                dst[x] = (static_cast<ULONG>(row[3 * x + 2]) << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                break;
            default:
                dst[x] = (static_cast<ULONG>(row[4 * x + 2]) << 16) | (row[4 * x + 1] << 8) | row[4 * x];
                break;
            }
        }
    }
    return true;
}

// Writes decoded pixels into a bitmap of their size.
void Fill(HBITMAP bitmap, const Decoded& image) {
    // Copies whole rows without clipping, so the bitmap must be at least as large as the image and
    // hold 32-bit pixels. If its surface cannot be locked the bitmap keeps what it had, and the
    // caller is not told.
    const HSURF picture = BitmapPicture(bitmap);
    SURFOBJ* surface = picture ? EngLockSurface(picture) : nullptr;
    if (!surface) {
        return;
    }
    for (LONG y = 0; y < image.cy; ++y) {
        auto* row = reinterpret_cast<ULONG*>(static_cast<BYTE*>(surface->pvScan0) +
                                             static_cast<std::ptrdiff_t>(y) * surface->lDelta);
        std::memcpy(row,
                    image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.cx),
                    static_cast<std::size_t>(image.cx) * sizeof(ULONG));
    }
    EngUnlockSurface(surface);
}

// The resource's data when it is a 40-byte header, its colours and all its bits.
const BITMAPINFO* ResourceDib(HMODULE module, LPCWSTR name, LPCWSTR type, LONG heightDivisor,
                              const void** bits) {
    HRSRC found = module ? FindResourceW(module, name, type) : nullptr;
    HGLOBAL data = found ? LoadResource(module, found) : nullptr;
    const DWORD size = found ? SizeofResource(module, found) : 0;
    if (!data || size < kInfoHeaderSize) {
        return nullptr;
    }
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof h);
    // Only bottom-up data is taken. LoadIconW depends on this when it reads the mask rows from the
    // last one back.
    if (h.biHeight < 0) {
        return nullptr;
    }
    // Checks the height of one picture: an icon's header counts colours and mask together, so 64
    // with a divisor of 2 is tested as 32. Only the local copy is changed; the header returned to
    // the caller still says 64.
    h.biHeight /= heightDivisor;
    if (!HeaderAccepted(h)) {
        return nullptr;
    }
    const std::uint64_t need = kInfoHeaderSize + 4ull * ColourCount(h) +
                               RowBytes(h.biWidth, h.biBitCount) * static_cast<std::uint64_t>(h.biHeight) *
                                   static_cast<std::uint64_t>(heightDivisor);
    if (need > size) {
        return nullptr;
    }
    *bits = static_cast<const BYTE*>(data) + kInfoHeaderSize + 4ull * ColourCount(h);
    return static_cast<const BITMAPINFO*>(data);
}

// Builds the palette on the first call and returns the same handle afterwards. The entry is added
// directly because CreatePalette would take the lock already held here.
HPALETTE DefaultPalette() {
    std::lock_guard guard(Kept().lock);
    if (!Kept().defaultPalette) {
        Palette palette;
        for (COLORREF c : kSystemColours) {
            // A COLORREF keeps red in its lowest byte, so 0x000080 becomes red 128, green 0, blue
            // 0.
            palette.entries.push_back(PALETTEENTRY{static_cast<BYTE>(c & 0xFF),
                                                   static_cast<BYTE>((c >> 8) & 0xFF),
                                                   static_cast<BYTE>((c >> 16) & 0xFF), 0});
        }
        const std::uintptr_t value = Kept().nextPalette;
        Kept().nextPalette += 4;
        Kept().palettes.emplace(value, std::move(palette));
        Kept().defaultPalette = reinterpret_cast<HPALETTE>(value);
    }
    return Kept().defaultPalette;
}

} // namespace

// The name must match DISPLAY exactly, capitals included. The other arguments are ignored, and the
// result is a memory context.
HDC CreateDCW(LPCWSTR driver, LPCWSTR, LPCWSTR, const void*) {
    if (!driver || std::u16string_view(driver) != u"DISPLAY") {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateCompatibleDC(nullptr);
}

// The header sets the bitmap's size, while info describes the bits. Pixels are decoded only with
// CBM_INIT, before the bitmap is made, so a failed decode leaves nothing to delete.
HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT) {
    if (!header || !HeaderAccepted(*header)) {
        return nullptr;
    }
    const LONG cy = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    Decoded image;
    if ((init & CBM_INIT) && !Decode(info, bits, &image)) {
        return nullptr;
    }
    HBITMAP bitmap = MakeBitmapObject(header->biWidth, cy);
    // The two headers can disagree. Fill copies by the image's size, so the pixels go in only when
    // both sides match; otherwise the bitmap is returned without them.
    if (bitmap && (init & CBM_INIT) && image.cx == header->biWidth && image.cy == cy) {
        Fill(bitmap, image);
    }
    return bitmap;
}

HBITMAP LoadBitmapW(HMODULE module, LPCWSTR name) {
    const void* bits = nullptr;
    const BITMAPINFO* info = ResourceDib(module, name, RT_BITMAP, 1, &bits);
    return info ? CreateDIBitmap(nullptr, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS) : nullptr;
}

// Takes the picture in one call: the first scan must be 0 and lines must cover the full height.
// The result is the picture's height, however much of it is clipped away, or 0 when the arguments
// are refused.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD cx, DWORD cy, int xSrc, int ySrc, UINT startScan,
                      UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    Decoded image;
    if (!ContextExists(hdc) || startScan != 0 || !Decode(info, bits, &image) ||
        lines < static_cast<UINT>(image.cy) || cx > static_cast<DWORD>(kMaxSide) ||
        cy > static_cast<DWORD>(kMaxSide)) {
        return 0;
    }
    // Rows of the source rectangle from the top of the decoded picture.
    const bool topDown = info->bmiHeader.biHeight < 0;
    // For bottom-up bits ySrc counts from the bottom. With a picture of 10 rows, ySrc = 2 and cy =
    // 3, top is 5, so rows 5 to 7 of the decoded picture are drawn. The sum is done in 64 bits
    // because ySrc is not range-checked.
    const long long top =
        topDown ? ySrc : static_cast<long long>(image.cy) - ySrc - static_cast<long long>(cy);
    Locked dst(hdc);
    if (!dst.ok()) {
        return static_cast<int>(image.cy);
    }
    for (long long j = 0; j < static_cast<long long>(cy); ++j) {
        const long long sy = top + j;
        for (long long i = 0; i < static_cast<long long>(cx); ++i) {
            const long long sx = xSrc + i;
            // Pixels outside the source picture or outside what the target holds are skipped, so
            // the target keeps its own there.
            if (sx < 0 || sy < 0 || sx >= image.cx || sy >= image.cy ||
                !dst.Holds(static_cast<LONG>(x + i), static_cast<LONG>(y + j))) {
                continue;
            }
            dst.At(static_cast<LONG>(x + i), static_cast<LONG>(y + j)) =
                image.pixels[static_cast<std::size_t>(sy * image.cx + sx)];
        }
    }
    return static_cast<int>(image.cy);
}

BOOL StretchBlt(HDC hdc, int x, int y, int cx, int cy, HDC source, int xSrc, int ySrc, int cxSrc, int cySrc,
                DWORD rop) {
    if (cxSrc < 0 || cySrc < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // An operation that reads no source, or one of the same size, is BitBlt's.
    const bool readsSource = ((rop >> 2) ^ rop) & 0x330000;
    if (!readsSource || (cxSrc == cx && cySrc == cy)) {
        return BitBlt(hdc, x, y, cx, cy, source, xSrc, ySrc, rop);
    }
    // Negative target sizes are refused only on the scaling path; the calls handed on above leave
    // them to BitBlt.
    if (cx < 0 || cy < 0 || !ContextExists(hdc) || !ContextExists(source)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (cx == 0 || cy == 0) {
        return TRUE;
    }
    // The source scaled to the target's size (nearest pixel; outside its picture black, as BitBlt
    // reads it) in a bitmap of its own, which BitBlt then combines with the target.
    HBITMAP scaled = MakeBitmapObject(cx, cy);
    const HSURF picture = scaled ? BitmapPicture(scaled) : nullptr;
    SURFOBJ* to = picture ? EngLockSurface(picture) : nullptr;
    if (!to) {
        if (scaled) {
            DeleteObject(scaled);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    {
        // The source is copied in full before the target is written, so overlapping areas of one
        // context do not disturb each other. The block ends this lock before BitBlt runs.
        Locked from(source);
        for (int j = 0; j < cy; ++j) {
            // The product is taken in 64 bits before the division, which rounds down: stretching 4
            // rows to 8, target row 5 reads source row 5 * 4 / 8 = 2.
            const LONG sy = ySrc + static_cast<LONG>(static_cast<long long>(j) * cySrc / cy);
            auto* row = reinterpret_cast<ULONG*>(static_cast<BYTE*>(to->pvScan0) +
                                                 static_cast<std::ptrdiff_t>(j) * to->lDelta);
            for (int i = 0; i < cx; ++i) {
                const LONG sx = xSrc + static_cast<LONG>(static_cast<long long>(i) * cxSrc / cx);
                const bool inside = from.ok() && cxSrc > 0 && cySrc > 0 && from.InPicture(sx, sy);
                row[i] = inside ? from.At(sx, sy) & 0xFFFFFF : 0;
            }
        }
    }
    EngUnlockSurface(to);
    BOOL ok = FALSE;
    if (HDC memory = CreateCompatibleDC(nullptr)) {
        HGDIOBJ old = SelectObject(memory, scaled);
        ok = BitBlt(hdc, x, y, cx, cy, memory, 0, 0, rop);
        // The old bitmap goes back first, so that scaled is no longer selected in a context when
        // it is deleted below.
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    DeleteObject(scaled);
    return ok;
}

// Copies 1 to 256 entries, so the caller may free its LOGPALETTE afterwards. The handle is to be
// given up with GrynDeletePalette.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries < 1 || palette->palNumEntries > kMaxColours) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Palette kept;
    kept.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    std::lock_guard guard(Kept().lock);
    const std::uintptr_t value = Kept().nextPalette;
    Kept().nextPalette += 4;
    Kept().palettes.emplace(value, std::move(kept));
    return reinterpret_cast<HPALETTE>(value);
}

BOOL GrynDeletePalette(HPALETTE palette) {
    std::lock_guard guard(Kept().lock);
    // The default palette is shared by the contexts, so deleting it reports success and changes
    // nothing.
    if (palette && palette == Kept().defaultPalette) {
        return TRUE;
    }
    if (!palette || Kept().palettes.erase(reinterpret_cast<std::uintptr_t>(palette)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Returns the palette selected before, or null with nothing changed when the palette or the
// context is unknown. The palette lock is released before the state lock is taken, so the two are
// not held together and no lock order arises between them.
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    HPALETTE fallback = DefaultPalette();
    {
        std::lock_guard guard(Kept().lock);
        if (!palette || Kept().palettes.count(reinterpret_cast<std::uintptr_t>(palette)) == 0) {
            return nullptr;
        }
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.contexts.find(reinterpret_cast<std::uintptr_t>(hdc));
    if (found == state.contexts.end()) {
        return nullptr;
    }
    auto* old = static_cast<HPALETTE>(found->second.palette);
    // The default palette is stored as null, which is why the old value is turned back into the
    // default's handle on return and why RealizePalette gives 0 for it.
    found->second.palette = palette == fallback ? nullptr : palette;
    return old ? old : fallback;
}

UINT RealizePalette(HDC hdc) {
    DeviceContext drawing;
    if (!gryn::ui::detail::GetContextDrawing(hdc, &drawing) || !drawing.palette) {
        return 0;
    }
    std::lock_guard guard(Kept().lock);
    const auto found = Kept().palettes.find(reinterpret_cast<std::uintptr_t>(drawing.palette));
    // The context keeps only the handle, so its palette may have been deleted since it was
    // selected; the count is then 0.
    return found == Kept().palettes.end() ? 0 : static_cast<UINT>(found->second.entries.size());
}

COLORREF GetNearestColor(HDC hdc, COLORREF color) {
    if (!ContextExists(hdc)) {
        return CLR_INVALID;
    }
    color &= 0xFFFFFF;
    UINT colours = 0;
    {
        std::lock_guard guard(Kept().lock);
        colours = Kept().displayColours;
    }
    if (colours == 0) {
        return color;
    }
    COLORREF best = 0;
    long bestDistance = LONG_MAX;
    for (COLORREF c : kSystemColours) {
        long distance = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const long d =
                static_cast<long>((c >> shift) & 0xFF) - static_cast<long>((color >> shift) & 0xFF);
            // Squared distance over the three channels, at most 3 * 255 * 255 = 195075. Red 240 is
            // 225 from red 255 but 12544 from red 128, so the brighter red wins.
            distance += d * d;
        }
        // The strict comparison lets the earlier entry win a tie: red 64 is equally far from black
        // and from red 128, and black is chosen.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

void GrynSetDisplayColours(UINT colours) {
    std::lock_guard guard(Kept().lock);
    Kept().displayColours = colours;
}

HICON LoadIconW(HMODULE module, LPCWSTR name) {
    const void* bits = nullptr;
    const BITMAPINFO* info = ResourceDib(module, name, RT_ICON, 2, &bits);
    if (!info) {
        return nullptr;
    }
    BITMAPINFOHEADER colourHeader = info->bmiHeader;
    colourHeader.biHeight /= 2;
    // Decode needs a header with the height of the colours alone, and the resource must not be
    // changed, so the header and colour table are copied and the height replaced. The bits are
    // still read from the resource.
    std::vector<BYTE> copy(kInfoHeaderSize + 4 * ColourCount(colourHeader));
    std::memcpy(copy.data(), info, copy.size());
    std::memcpy(copy.data(), &colourHeader, sizeof colourHeader);
    const auto* colourInfo = reinterpret_cast<const BITMAPINFO*>(copy.data());
    Decoded colours;
    if (!Decode(colourInfo, bits, &colours)) {
        return nullptr;
    }
    // The mask follows the colour bits: 1 bit a pixel, set where the icon is transparent.
    const auto* mask = static_cast<const BYTE*>(bits) +
                       RowBytes(colours.cx, colourHeader.biBitCount) * static_cast<std::uint64_t>(colours.cy);
    const std::uint64_t maskStride = RowBytes(colours.cx, 1);
    Decoded maskImage{colours.cx, colours.cy, std::vector<ULONG>(colours.pixels.size(), 0)};
    for (LONG y = 0; y < colours.cy; ++y) {
        const BYTE* row = mask + maskStride * static_cast<std::uint64_t>(colours.cy - 1 - y);
        for (LONG x = 0; x < colours.cx; ++x) {
            const bool clear = (row[x / 8] >> (7 - x % 8)) & 1;
            const std::size_t k = static_cast<std::size_t>(y) * static_cast<std::size_t>(colours.cx) +
                                  static_cast<std::size_t>(x);
            maskImage.pixels[k] = clear ? 0xFFFFFF : 0;
            if (clear) {
                // Clearing the transparent pixels makes DrawIcon's OR leave the target as it is
                // there, whatever colour the resource had in them.
                colours.pixels[k] = 0;
            }
        }
    }
    Icon icon{MakeBitmapObject(colours.cx, colours.cy), MakeBitmapObject(colours.cx, colours.cy), colours.cx,
              colours.cy};
    if (!icon.colours || !icon.mask) {
        // One of the two bitmaps may have been made; it is deleted so that a failed load keeps
        // nothing.
        for (HBITMAP made : {icon.colours, icon.mask}) {
            if (made) {
                DeleteObject(made);
            }
        }
        return nullptr;
    }
    Fill(icon.colours, colours);
    Fill(icon.mask, maskImage);
    std::lock_guard guard(Kept().lock);
    Kept().icons.push_back(icon);
    // The size after the push is the index plus one, so the first icon's handle is 1 and 0 stays
    // free to mean failure. Loading the same resource again adds another icon.
    return reinterpret_cast<HICON>(Kept().icons.size());
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON handle) {
    Icon icon;
    {
        std::lock_guard guard(Kept().lock);
        const auto index = reinterpret_cast<std::uintptr_t>(handle);
        if (index == 0 || index > Kept().icons.size()) {
            return FALSE;
        }
        // The entry is copied so that drawing runs without the lock and a later push that moves
        // the vector's storage does no harm.
        icon = Kept().icons[index - 1];
    }
    HDC memory = CreateCompatibleDC(hdc);
    if (!memory) {
        return FALSE;
    }
    // The target where the mask is white, the icon's colours where it is black.
    HGDIOBJ old = SelectObject(memory, icon.mask);
    // The AND must come before the OR. Under a white mask pixel the target survives both steps;
    // under a black one it becomes 0, and the OR then puts in the icon's colour unchanged.
    BOOL ok = old && BitBlt(hdc, x, y, icon.cx, icon.cy, memory, 0, 0, SRCAND);
    SelectObject(memory, icon.colours);
    ok = ok && BitBlt(hdc, x, y, icon.cx, icon.cy, memory, 0, 0, SRCPAINT);
    if (old) {
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    return ok;
}
