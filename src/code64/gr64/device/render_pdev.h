// The rendering library's device state: one per DrvEnablePDEV, everything it keeps allocated from
// its own memory pool, with a magic word at both ends that every entry point checks.
#pragma once

#include "gdi/gdi.h"
#include "gr64/drawing/graphics_state.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;
struct PluginList;

namespace gryn::render {

struct GrGlyphCacheEntry;

inline constexpr std::uint32_t kRenderPdevMagic = 0x19651013;

// State flags.
inline constexpr std::uint32_t kPdevDocumentStarted = 0x4;
inline constexpr std::uint32_t kPdevJobFailed = 0x8;
inline constexpr std::uint32_t kPdevPageOpen = 0x8000;
inline constexpr std::uint32_t kPdevDocumentInherited = 0x100000;
// The output binding (library, job, write function, filter plug-in) went to the device state
// that a reset made; this one must neither close nor free it.
inline constexpr std::uint32_t kPdevBindingHandedOver = 0x200000;

// The filter chain: a counted list of 8-bit paths.
struct FilterChain {
    std::uint32_t count;
    char** paths;
};

// The resolution in dots per inch of a device state whose settings name none.
inline constexpr std::uint16_t kGrDefaultResolution = 600;

struct RenderPdev {
    std::uint32_t headMagic;
    SettingsContext* context;
    GrPool* pool;
    HANDLE printer;
    HDEV engineDevice;
    HSURF surface;
    HPALETTE defaultPalette;
    std::uint32_t stateFlags;
    std::int32_t paperExtent[2];
    std::uint32_t physicalWidth, physicalLength;
    std::uint32_t printableWidth, printableLength;
    std::int32_t printableWidthTenthMm, printableLengthTenthMm;
    std::int32_t offsetX, offsetY;
    std::int32_t pageCount;
    HINSTANCE module;
    std::int16_t copies;
    std::int16_t rasterMode;
    std::int16_t colorProcess;
    std::uint16_t resolution;
    std::int16_t language;
    std::int16_t passthrough;
    std::uint32_t machineColorType;
    std::uint32_t emfSpool;
    std::uint32_t color;
    std::int16_t extPrintArea;
    std::uint32_t hiddenFunc4;
    std::uint32_t hiddenFunc15;
    std::uint32_t hiddenFunc18;
    std::int16_t hiddenFunc30;
    std::int16_t hiddenFunc5;
    std::uint32_t curveLimitSwitch;
    char* documentName;
    std::uint16_t documentNameLength;
    void* deviceFonts;
    ClipCache* clipCache;
    GrRealizedBrush solidBrush; // the slot a solid brush is drawn from
    OutputStream stream;
    GraphicsStateCache graphicsState;
    std::int32_t bandX, bandY, pageWidth, pageHeight;
    LPCWSTR spoolLibraryName;
    void* colorTransform[2]; // the profile and the colour transform held (brushes.h)
    std::uint8_t colorMatching, icmType;
    std::uint32_t textAsBitmap;
    GrGlyphCacheEntry* glyphCache[1024]; // the glyph cache's buckets (glyph_cache.h)
    std::uint16_t glyphCacheState;       // its generation
    std::uint16_t fontKnown;             // the font cache: a font record was written on the page
    std::uint32_t lastFontId;            // the font object's unique id of that record
    std::uint8_t lastFontMarker;         // and its glyph-index marker
    std::uint32_t printMethod;
    DEVMODEW* jobDevmode;
    std::uint32_t jobDevmodeBytes; // the bytes of the job devmode's buffer
    DWORD jobId;
    std::uint32_t pageStarted;
    std::uint32_t takeOver;
    std::uint32_t apiUse;
    std::uint32_t preview;
    std::uint32_t printMethod7;
    OSVERSIONINFOW osVersion;
    std::uint32_t reduction;
    std::uint32_t filterInUse;
    PluginList* filterList;
    FilterChain* filterChain;
    std::uint32_t forceRaw;
    void* filterInterface;
    FARPROC getInterface;
    FARPROC disposeInterface;
    std::uint32_t tailMagic;
};

// The library's module handle (kept from process attach); null before.
HINSTANCE& GrModuleHandle();

// 1 when the pointer is a device state with both magic words intact, else 0.
int GrCheckPdev(const void* pdev);
// Frees the device state: its job devmode copy, its settings context (parked for the next device
// state of the printer) and its pool, which holds the device state itself. Null is ignored.
void GrFreePdev(RenderPdev* pdev);
// Reads the settings copy of the device state from its context; 1, or 0 when it cannot.
int GrInitPdevFromSettings(RenderPdev* pdev);

} // namespace gryn::render
