// What the fuzz targets of the host's drawing share (host_drawing.h).
#include "host_drawing.h"

#include "demo_machine.h"
#include "fuzz_context.h"
#include "print_drawing.h"

#include "gdi/gdi.h"
#include "gdi/host.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gryn::fuzz {

namespace {

// A band bitmap of the format with its palette, as the rendering library makes its band and the
// host hands the band's palette to the drawing.
struct Band {
    Band(LONG cx, LONG cy, ULONG format) {
        handle = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{cx, cy}, 0, format, BMF_TOPDOWN, nullptr));
        ULONG mono[2] = {0x000000, 0xFFFFFF};
        palette = format == BMF_1BPP ? EngCreatePalette(PAL_INDEXED, 2, mono, 0, 0, 0)
                                     : EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
        surface = handle ? EngLockSurface(handle) : nullptr;
    }
    ~Band() {
        if (surface) {
            EngUnlockSurface(surface);
        }
        if (handle) {
            EngDeleteSurface(handle);
        }
        if (palette) {
            EngDeletePalette(palette);
        }
    }
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    HSURF handle = nullptr;
    HPALETTE palette = nullptr;
    SURFOBJ* surface = nullptr;
};

// Draws the page's statements onto the band at the origin until one fails.
void DrawBand(Band& band, POINTL origin, const host::Script& script,
              const std::vector<const host::ScriptStep*>& page, host::BmpFiles& files) {
    if (!band.surface) {
        return;
    }
    host::DrawingTarget target;
    target.surface = band.surface;
    target.handle = band.handle;
    target.palette = band.palette;
    target.origin = origin;
    host::PageDrawer drawer(target, files, script);
    for (const host::ScriptStep* step : page) {
        std::string error;
        if (!drawer.Draw(*step, &error)) {
            return;
        }
    }
}

// The folder of the fixtures' BMPs, set once by HostDrawingReady.
std::filesystem::path g_imageFolder;

} // namespace

const std::filesystem::path& ImageFolder() {
    return g_imageFolder;
}

bool HostDrawingReady() {
    static const bool ready = [] {
        static gryn::demo::TempMachine machine(MachineParent());
        if (!machine.Error().empty()) {
            std::fprintf(stderr, "fuzz: %s\n", machine.Error().c_str());
            return false;
        }
        // The BMPs the test scripts name, in one folder.
        std::filesystem::path& folder = g_imageFolder;
        folder = std::filesystem::path(machine.Root()) / "images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (const char* fixtures : {GRYN_HOST_FIXTURES "/shapes", GRYN_HOST_FIXTURES "/transfers"}) {
            for (const auto& entry : std::filesystem::directory_iterator(fixtures, ec)) {
                if (entry.path().extension() == ".bmp") {
                    std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing, ec);
                }
            }
        }
        return true;
    }();
    return ready;
}

void DrawPages(const host::Script& script, const std::filesystem::path& folder) {
    static Band colour(96, 64, BMF_24BPP);
    static Band mono(80, 48, BMF_1BPP);
    host::BmpFiles files(folder);
    std::vector<const host::ScriptStep*> page;
    for (const host::ScriptStep& step : script.steps) {
        if (step.op >= host::ScriptOp::Move) {
            page.push_back(&step);
            continue;
        }
        if (step.op == host::ScriptOp::EndPage) {
            DrawBand(colour, POINTL{0, 0}, script, page, files);
            DrawBand(mono, POINTL{40, 50}, script, page, files);
            page.clear();
        }
    }
}

} // namespace gryn::fuzz
