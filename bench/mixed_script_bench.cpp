// A ten-page mixed document (text in two faces and sizes, filled and stroked paths with curves,
// images of 1, 4, 8 and 24 bits) played through the whole driver, as the graphics engine plays an
// application's drawing: the rendering library loaded from the driver folder of a demo machine,
// DrvEnablePDEV to DrvEndDoc, the job's bytes going through the output binding into a spool
// library that drops them (null_spool.cpp, put in place of the spool stand-in). Against it, cairo
// draws the same script into a PDF surface whose write function discards the bytes. The script is
// the host's script text, played by the host's page drawer.
//
// BM_DriverMixedScript and BM_CairoPdfMixedScript give pages/s; the driver's benchmarks also split
// the time spent inside its entry points by phase (ms_* for each job). BM_DriverAgainstCairo runs
// both in each iteration and gives cairo's time over the driver's ("cairo_over_driver") and over
// the time inside the driver's entry points ("cairo_over_driver_calls"). The engine stand-in keeps
// the Fonts folder's listing, the opened font files and the glyphs rendered at each size for the
// process: the host's page drawer realises the fonts for each page, the DocumentFonts variants once
// for the document. The first runs after the machine is made also read the Fonts folder and the
// registry hive again on each use, as both are younger than the file times' resolution allows to
// trust.
#include "bmp_file.h"
#include "print_drawing.h"
#include "print_script.h"
#include "script_pages.h"

#include "demo_machine.h"

#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/machine.h"
#include "platform/utf.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 10;
constexpr ULONG kPatternCount = 6;

// ---- The script ----

// The script text of the document: on each page a heading and body lines in "DejaVu Sans", lines in
// "VL Gothic", shapes with curves filled, stroked and both, a clipped block, and two images.
std::string MakeScript(LONG width, LONG height, LONG dpi) {
    std::ostringstream s;
    const double pt = dpi / 72.0;
    const double margin = dpi * 0.75;
    auto px = [&](double v) { return std::to_string(std::lround(v)); };
    s << "document Mixed benchmark\n";
    for (int page = 0; page < kPages; ++page) {
        s << "page\n";
        double y = margin + 18 * pt;
        s << "text \"DejaVu Sans\" " << px(18 * pt) << ' ' << px(margin) << ' ' << px(y)
          << " colour 1F3A80 : Page " << page + 1 << " of the mixed benchmark\n";
        y += 24 * pt;
        for (int line = 0; line < 24; ++line) {
            s << "text \"DejaVu Sans\" " << px(10 * pt) << ' ' << px(margin) << ' ' << px(y) << " : "
              << bench::kLatinLines[(page + line) % 4] << "\n";
            y += 13 * pt;
        }
        for (int line = 0; line < 6; ++line) {
            s << "text \"VL Gothic\" " << px(14 * pt) << ' ' << px(margin) << ' ' << px(y)
              << (line % 2 ? " colour 803010" : "") << " : " << bench::kJapaneseLines[(page + line) % 2]
              << "\n";
            y += 18 * pt;
        }
        // Shapes: a filled rectangle, a filled rounded blob of curves, a stroked wave, a dashed
        // cosmetic polyline and a circle filled and stroked.
        const double top = y + 12 * pt;
        const double w = width - 2 * margin;
        s << "brush solid " << (page % 2 ? "E0F0FF" : "FFF0D0") << "\n";
        s << "move " << px(margin) << ' ' << px(top) << "\nline " << px(margin + w * 0.3) << ' ' << px(top)
          << "\nline " << px(margin + w * 0.3) << ' ' << px(top + 90 * pt) << "\nline " << px(margin) << ' '
          << px(top + 90 * pt) << "\nclose\nfill\n";
        const double cx = margin + w * 0.5;
        const double cy = top + 45 * pt;
        const double r = 40 * pt;
        const double k = r * 0.5523;
        auto circle = [&](double x, double yy, double rr, double kk) {
            s << "move " << px(x + rr) << ' ' << px(yy) << "\n";
            s << "curve " << px(x + rr) << ' ' << px(yy + kk) << ' ' << px(x + kk) << ' ' << px(yy + rr)
              << ' ' << px(x) << ' ' << px(yy + rr) << "\n";
            s << "curve " << px(x - kk) << ' ' << px(yy + rr) << ' ' << px(x - rr) << ' ' << px(yy + kk)
              << ' ' << px(x - rr) << ' ' << px(yy) << "\n";
            s << "curve " << px(x - rr) << ' ' << px(yy - kk) << ' ' << px(x - kk) << ' ' << px(yy - rr)
              << ' ' << px(x) << ' ' << px(yy - rr) << "\n";
            s << "curve " << px(x + kk) << ' ' << px(yy - rr) << ' ' << px(x + rr) << ' ' << px(yy - kk)
              << ' ' << px(x + rr) << ' ' << px(yy) << "\nclose\n";
        };
        s << "brush solid 3070C0\n";
        circle(cx, cy, r, k * 1.3);
        s << "fill winding\n";
        s << "pen geometric " << px(3 * pt) << " round round 10 C02020\n";
        s << "move " << px(margin) << ' ' << px(top + 120 * pt) << "\n";
        for (int i = 0; i < 6; ++i) {
            const double x0 = margin + w * i / 6.0;
            const double step = w / 6.0;
            s << "curve " << px(x0 + step / 3) << ' ' << px(top + 100 * pt) << ' ' << px(x0 + 2 * step / 3)
              << ' ' << px(top + 140 * pt) << ' ' << px(x0 + step) << ' ' << px(top + 120 * pt) << "\n";
        }
        s << "stroke\n";
        s << "pen cosmetic 202020 12 6\n";
        s << "move " << px(margin) << ' ' << px(top + 160 * pt) << "\n";
        for (int i = 1; i <= 12; ++i) {
            s << "line " << px(margin + w * i / 12.0) << ' ' << px(top + (i % 2 ? 150 : 170) * pt) << "\n";
        }
        s << "stroke\n";
        s << "brush solid 40A040\npen geometric " << px(2 * pt) << " miter butt 10 104010\n";
        circle(margin + w * 0.85, cy, r * 0.8, k * 0.8);
        s << "strokefill\n";
        // A clipped block of text and a shape that crosses the clip.
        const double clipTop = top + 190 * pt;
        s << "clip rect " << px(margin) << ' ' << px(clipTop) << ' ' << px(margin + w * 0.5) << ' '
          << px(clipTop + 60 * pt) << "\n";
        s << "brush solid D0D0D0\n";
        circle(margin + w * 0.5, clipTop + 30 * pt, 50 * pt, 50 * pt * 0.5523);
        s << "fill\n";
        for (int line = 0; line < 4; ++line) {
            s << "text \"DejaVu Sans\" " << px(12 * pt) << ' ' << px(margin + 10 * pt) << ' '
              << px(clipTop + (14 + 14 * line) * pt) << " : " << bench::kLatinLines[(line + 1) % 4] << "\n";
        }
        s << "clip none\n";
        // Two images of different depths.
        static constexpr int kDepths[] = {1, 4, 8, 24};
        const double imageTop = clipTop + 80 * pt;
        s << "image image" << kDepths[page % 4] << ".bmp " << px(margin) << ' ' << px(imageTop) << "\n";
        s << "image image" << kDepths[(page + 1) % 4] << ".bmp " << px(margin + w * 0.5) << ' '
          << px(imageTop) << "\n";
        (void)height;
        s << "endpage\n";
    }
    s << "enddocument\n";
    return s.str();
}

// ---- The driver side ----

using EnableDriverFn = BOOL (*)(ULONG, ULONG, DRVENABLEDATA*);
using DisableDriverFn = void (*)();
using EnablePdevFn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                                LPWSTR, HANDLE);
using CompletePdevFn = void (*)(DHPDEV, HDEV);
using DisablePdevFn = void (*)(DHPDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);
using DisableSurfaceFn = void (*)(DHPDEV);
using StartDocFn = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using EndDocFn = BOOL (*)(SURFOBJ*, FLONG);
using SurfaceFn = BOOL (*)(SURFOBJ*);

template <typename Fn> Fn TableEntry(const DRVENABLEDATA& table, ULONG index) {
    for (ULONG i = 0; i < table.c; ++i) {
        if (table.pdrvfn[i].iFunc == index) {
            return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
        }
    }
    return nullptr;
}

// The time spent inside the driver's entry points, when the timing is on: the rest of a job's time
// is the engine stand-in's (fonts realised, glyphs rendered, paths and bitmaps made) and the
// host's.
// The phases of the driver's time: the device state's way in and out (DrvEnablePDEV,
// DrvCompletePDEV, DrvEnableSurface, DrvDisableSurface, DrvDisablePDEV), the document's and the
// pages' calls (DrvStartDoc and DrvEndDoc; DrvStartPage and DrvSendPage), text, paths and images.
enum Phase { kDeviceState, kDocument, kPageCalls, kText, kPaths, kImages, kPhaseCount };
constexpr const char* kPhaseNames[kPhaseCount] = {"ms_device_state", "ms_start_end_doc", "ms_start_send_page",
                                                  "ms_text",         "ms_paths",         "ms_images"};
bool gTiming = false;
std::chrono::steady_clock::duration gInDriver[kPhaseCount]{};
host::DrawingCalls gDriverDrawing; // the driver's own drawing entry points

// Times a call into the driver when the timing is on.
template <typename Call> auto InDriver(Phase phase, Call call) {
    if (!gTiming) {
        return call();
    }
    const auto start = std::chrono::steady_clock::now();
    auto answer = call();
    gInDriver[phase] += std::chrono::steady_clock::now() - start;
    return answer;
}

// The drawing entry points through the timing.
BOOL TimedFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, BRUSHOBJ* bo, POINTL* org, MIX mix, FLONG opts) {
    return InDriver(kPaths, [&] { return gDriverDrawing.fillPath(so, po, co, bo, org, mix, opts); });
}
BOOL TimedStrokePath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* bo, POINTL* org,
                     LINEATTRS* la, MIX mix) {
    return InDriver(kPaths, [&] { return gDriverDrawing.strokePath(so, po, co, xo, bo, org, la, mix); });
}
BOOL TimedStrokeAndFillPath(SURFOBJ* so, PATHOBJ* po, CLIPOBJ* co, XFORMOBJ* xo, BRUSHOBJ* pen, LINEATTRS* la,
                            BRUSHOBJ* fill, POINTL* org, MIX mix, FLONG opts) {
    return InDriver(kPaths, [&] {
        return gDriverDrawing.strokeAndFillPath(so, po, co, xo, pen, la, fill, org, mix, opts);
    });
}
BOOL TimedCopyBits(SURFOBJ* dst, SURFOBJ* src, CLIPOBJ* co, XLATEOBJ* xo, RECTL* rect, POINTL* from) {
    return InDriver(kImages, [&] { return gDriverDrawing.copyBits(dst, src, co, xo, rect, from); });
}
BOOL TimedTextOut(SURFOBJ* so, STROBJ* str, FONTOBJ* fo, CLIPOBJ* co, RECTL* extra, RECTL* opaque,
                  BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* org, MIX mix) {
    return InDriver(
        kText, [&] { return gDriverDrawing.textOut(so, str, fo, co, extra, opaque, fore, back, org, mix); });
}

// Everything the runs share, made once: the demo machine with the whole driver, the images, the
// parsed script, the loaded library and its table, and cairo's faces.
struct Setup {
    std::unique_ptr<gryn::demo::DemoMachine> machine;
    std::string error;
    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DRVENABLEDATA table{};
    host::DrawingCalls drawing;
    EnablePdevFn enablePdev = nullptr;
    CompletePdevFn completePdev = nullptr;
    DisablePdevFn disablePdev = nullptr;
    EnableSurfaceFn enableSurface = nullptr;
    DisableSurfaceFn disableSurface = nullptr;
    StartDocFn startDoc = nullptr;
    EndDocFn endDoc = nullptr;
    SurfaceFn startPage = nullptr;
    SurfaceFn sendPage = nullptr;
    fs::path imageFolder;
    std::unique_ptr<host::BmpFiles> files;
    host::Script script;
    LONG width = 0;
    LONG height = 0;
    LONG dpi = 0;
    std::uint64_t jobBytes = 0; // the job's size, from one run
    // The null spool library, held loaded so that its count of bytes lives on between jobs.
    HMODULE spool = nullptr;
    std::uint64_t (*spoolBytes)() = nullptr;
    // cairo's side: the same steps with its faces and images.
    std::unique_ptr<bench::CairoScript> cairo;

    Setup() { error = Make(); }
    ~Setup() {
        if (module) {
            if (auto disable =
                    reinterpret_cast<DisableDriverFn>(GetProcAddress(module, "DrvDisableDriver"))) {
                disable();
            }
            FreeLibrary(module);
        }
        if (spool) {
            FreeLibrary(spool);
        }
        if (printer) {
            ClosePrinter(printer);
        }
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    std::string Make();
};

std::string Setup::Make() {
    gryn::demo::DemoPrinter demo;
    demo.wholeDriver = true;
    machine = std::make_unique<gryn::demo::DemoMachine>(demo);
    if (!machine->Error().empty()) {
        return "demo machine: " + machine->Error();
    }
    printer = machine->Open();
    if (!printer) {
        return "cannot open the demo printer";
    }
    // The job goes to a spool library that drops its bytes: the null spool library in place of
    // the spool stand-in in the driver folder.
    const std::u16string driverFolder = gryn::machine::DriverFolder();
    if (!gryn::demo::ReplaceWithCopy(gryn::demo::LibraryFolder() / "GrynNullSpool.so",
                                     fs::path(gryn::machine::HostPath(driverFolder)) / "PRNSL124.so")) {
        return "cannot put the null spool library into the driver folder";
    }
    const std::u16string spoolPath = driverFolder + u"PRNSL124.DLL";
    spool = LoadLibraryW(spoolPath.c_str());
    spoolBytes =
        spool ? reinterpret_cast<std::uint64_t (*)()>(GetProcAddress(spool, "GrynNullSpoolBytes")) : nullptr;
    if (!spoolBytes) {
        return "cannot load the null spool library";
    }
    const std::u16string path = driverFolder + u"PRNDV100.DLL";
    module = LoadLibraryW(path.c_str());
    if (!module) {
        return "cannot load the rendering library (last error " + std::to_string(GetLastError()) + ")";
    }
    auto enableDriver = reinterpret_cast<EnableDriverFn>(GetProcAddress(module, "DrvEnableDriver"));
    if (!enableDriver || !enableDriver(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof(table), &table)) {
        return "DrvEnableDriver failed";
    }
    enablePdev = TableEntry<EnablePdevFn>(table, INDEX_DrvEnablePDEV);
    completePdev = TableEntry<CompletePdevFn>(table, INDEX_DrvCompletePDEV);
    disablePdev = TableEntry<DisablePdevFn>(table, INDEX_DrvDisablePDEV);
    enableSurface = TableEntry<EnableSurfaceFn>(table, INDEX_DrvEnableSurface);
    disableSurface = TableEntry<DisableSurfaceFn>(table, INDEX_DrvDisableSurface);
    startDoc = TableEntry<StartDocFn>(table, INDEX_DrvStartDoc);
    endDoc = TableEntry<EndDocFn>(table, INDEX_DrvEndDoc);
    startPage = TableEntry<SurfaceFn>(table, INDEX_DrvStartPage);
    sendPage = TableEntry<SurfaceFn>(table, INDEX_DrvSendPage);
    drawing.fillPath = TableEntry<decltype(drawing.fillPath)>(table, INDEX_DrvFillPath);
    drawing.strokePath = TableEntry<decltype(drawing.strokePath)>(table, INDEX_DrvStrokePath);
    drawing.strokeAndFillPath =
        TableEntry<decltype(drawing.strokeAndFillPath)>(table, INDEX_DrvStrokeAndFillPath);
    drawing.copyBits = TableEntry<decltype(drawing.copyBits)>(table, INDEX_DrvCopyBits);
    drawing.textOut = TableEntry<decltype(drawing.textOut)>(table, INDEX_DrvTextOut);
    if (!enablePdev || !completePdev || !disablePdev || !enableSurface || !disableSurface || !startDoc ||
        !endDoc || !startPage || !sendPage || !drawing.textOut || !drawing.fillPath || !drawing.strokePath ||
        !drawing.copyBits || !drawing.strokeAndFillPath) {
        return "the driver's table lacks an entry point";
    }
    gDriverDrawing = drawing;
    drawing.fillPath = TimedFillPath;
    drawing.strokePath = TimedStrokePath;
    drawing.strokeAndFillPath = TimedStrokeAndFillPath;
    drawing.copyBits = TimedCopyBits;
    drawing.textOut = TimedTextOut;
    // One device state for the page's size and resolution.
    HDEV device = gryn::gdi::CreateDevice();
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF patterns[kPatternCount]{};
    DHPDEV pdev = enablePdev(nullptr, nullptr, kPatternCount, patterns, sizeof gdi,
                             reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device, nullptr, printer);
    if (!pdev) {
        gryn::gdi::DeleteDevice(device);
        return "DrvEnablePDEV failed";
    }
    width = static_cast<LONG>(gdi.ulHorzRes);
    height = static_cast<LONG>(gdi.ulVertRes);
    dpi = static_cast<LONG>(gdi.ulLogPixelsX);
    disablePdev(pdev);
    gryn::gdi::DeleteDevice(device);
    if (width <= 0 || height <= 0 || dpi <= 0) {
        return "the device state gave no page size";
    }
    imageFolder = fs::path(machine->Root()) / "bench_images";
    std::error_code ec;
    fs::create_directories(imageFolder, ec);
    const struct {
        int bits, width, height;
    } images[] = {{1, 600, 400}, {4, 400, 300}, {8, 480, 320}, {24, 320, 240}};
    for (const auto& image : images) {
        if (!bench::WriteBmp((imageFolder / ("image" + std::to_string(image.bits) + ".bmp")).string(),
                             image.width, image.height, image.bits)) {
            return "cannot write the images";
        }
    }
    files = std::make_unique<host::BmpFiles>(imageFolder);
    std::string parseError;
    if (!host::ParseScript(MakeScript(width, height, dpi), &script, &parseError)) {
        return "script: " + parseError;
    }
    cairo = std::make_unique<bench::CairoScript>(script, imageFolder.string());
    return cairo->Error();
}

Setup& Shared() {
    static Setup setup;
    return setup;
}

// One whole job through the driver: a device state and its surface, the document, its pages and
// the way back. False at the first entry point that refuses. documentFonts: one drawing state for
// the whole document, so that its fonts are realised once for the job (as an engine keeps a device
// context's realised fonts from page to page), not once for each page as the host's print command
// does.
bool DriverJob(Setup& s, bool documentFonts = false) {
    HDEV device = gryn::gdi::CreateDevice();
    if (!device) {
        return false;
    }
    gryn::gdi::SetDeviceDriverFunctions(device, &s.table);
    GDIINFO gdi{};
    DEVINFO dev{};
    HSURF patterns[kPatternCount]{};
    std::u16string name = u"Mixed benchmark";
    DHPDEV pdev = InDriver(kDeviceState, [&] {
        return s.enablePdev(nullptr, nullptr, kPatternCount, patterns, sizeof gdi,
                            reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device, nullptr, s.printer);
    });
    bool ok = pdev != nullptr;
    HSURF surface = nullptr;
    SURFOBJ* so = nullptr;
    if (ok) {
        gryn::gdi::SetDevicePdev(device, pdev);
        InDriver(kDeviceState, [&] {
            s.completePdev(pdev, device);
            return 0;
        });
        surface = InDriver(kDeviceState, [&] { return s.enableSurface(pdev); });
        so = surface ? EngLockSurface(surface) : nullptr;
        ok = so != nullptr;
    }
    std::unique_ptr<host::PageDrawer> drawer;
    std::string error;
    for (std::size_t i = 0; ok && i < s.script.steps.size(); ++i) {
        const host::ScriptStep& step = s.script.steps[i];
        switch (step.op) {
        case host::ScriptOp::Document:
            ok = InDriver(kDocument, [&] { return s.startDoc(so, name.data(), 1); });
            break;
        case host::ScriptOp::Page: {
            ok = InDriver(kPageCalls, [&] { return s.startPage(so); });
            if (drawer) {
                break;
            }
            host::DrawingTarget target;
            target.surface = so;
            target.handle = surface;
            target.palette = dev.hpalDefault;
            target.calls = &s.drawing;
            drawer = std::make_unique<host::PageDrawer>(target, *s.files, s.script);
            break;
        }
        case host::ScriptOp::EndPage:
            if (!documentFonts) {
                drawer.reset();
            }
            ok = InDriver(kPageCalls, [&] { return s.sendPage(so); });
            break;
        case host::ScriptOp::EndDocument:
            drawer.reset();
            ok = InDriver(kDocument, [&] { return s.endDoc(so, 0); });
            break;
        default:
            ok = drawer && drawer->Draw(step, &error);
            break;
        }
    }
    drawer.reset();
    if (so) {
        EngUnlockSurface(so);
    }
    if (surface) {
        InDriver(kDeviceState, [&] {
            s.disableSurface(pdev);
            return 0;
        });
    }
    if (pdev) {
        InDriver(kDeviceState, [&] {
            s.disablePdev(pdev);
            return 0;
        });
    }
    gryn::gdi::DeleteDevice(device);
    return ok;
}

// ---- cairo's side ----

cairo_status_t Discard(void* closure, const unsigned char*, unsigned int length) {
    *static_cast<std::uint64_t*>(closure) += length;
    return CAIRO_STATUS_SUCCESS;
}

// The same script drawn by cairo into a PDF that nobody keeps; the PDF's size in *bytes.
bool CairoJob(Setup& s, std::uint64_t* bytes) {
    return s.cairo->DrawPdf(s.width, s.height, s.dpi, Discard, bytes);
}

// The job's size, from one run.
bool PrepareSink(Setup& s) {
    if (s.jobBytes != 0) {
        return true;
    }
    const std::uint64_t before = s.spoolBytes();
    if (!DriverJob(s)) {
        return false;
    }
    s.jobBytes = s.spoolBytes() - before;
    return s.jobBytes != 0;
}

bool Ready(benchmark::State& state) {
    Setup& s = Shared();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return false;
    }
    if (!PrepareSink(s)) {
        state.SkipWithError("the driver's job failed");
        return false;
    }
    return true;
}

// The whole job; counters: pages/s, the job's size, the share of the time spent inside the driver's
// entry points and the pages/s of that time alone.
void DriverRun(benchmark::State& state, bool documentFonts) {
    if (!Ready(state)) {
        return;
    }
    Setup& s = Shared();
    for (auto& phase : gInDriver) {
        phase = {};
    }
    gTiming = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!DriverJob(s, documentFonts)) {
            gTiming = false;
            state.SkipWithError("the driver's job failed");
            return;
        }
    }
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gTiming = false;
    double inDriver = 0;
    for (int phase = 0; phase < kPhaseCount; ++phase) {
        const double seconds = std::chrono::duration<double>(gInDriver[phase]).count();
        inDriver += seconds;
        state.counters[kPhaseNames[phase]] = 1000.0 * seconds / static_cast<double>(state.iterations());
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
    state.counters["job_bytes"] = static_cast<double>(s.jobBytes);
    state.counters["in_driver"] = total > 0 ? inDriver / total : 0;
    state.counters["driver_only_pages/s"] =
        inDriver > 0 ? static_cast<double>(state.iterations()) * kPages / inDriver : 0;
}

// Fonts realised for each page, as the host's print command plays a script.
void BM_DriverMixedScript(benchmark::State& state) {
    DriverRun(state, false);
}
BENCHMARK(BM_DriverMixedScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fonts realised once for the document.
void BM_DriverMixedScriptDocumentFonts(benchmark::State& state) {
    DriverRun(state, true);
}
BENCHMARK(BM_DriverMixedScriptDocumentFonts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CairoPdfMixedScript(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    Setup& s = Shared();
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        if (!CairoJob(s, &bytes)) {
            state.SkipWithError("cairo's job failed");
            return;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPages, benchmark::Counter::kIsRate);
    state.counters["job_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CairoPdfMixedScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in each iteration, so that both meet the same load of the machine: cairo's time over the
// driver's whole job (the driver is to be at least 5 times faster), and over the time spent inside
// the driver's entry points alone. The argument: 1 realises the fonts once for the document, 0 for
// each page.
void BM_DriverAgainstCairo(benchmark::State& state) {
    if (!Ready(state)) {
        return;
    }
    Setup& s = Shared();
    const bool documentFonts = state.range(0) != 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration driver{};
    Clock::duration cairo{};
    for (auto& phase : gInDriver) {
        phase = {};
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        gTiming = true;
        const bool driverOk = DriverJob(s, documentFonts);
        gTiming = false;
        const auto middle = Clock::now();
        std::uint64_t bytes = 0;
        const bool cairoOk = CairoJob(s, &bytes);
        const auto end = Clock::now();
        if (!driverOk || !cairoOk) {
            state.SkipWithError("a job failed");
            return;
        }
        driver += middle - start;
        cairo += end - middle;
    }
    double inDriver = 0;
    for (const auto& phase : gInDriver) {
        inDriver += std::chrono::duration<double>(phase).count();
    }
    const double d = std::chrono::duration<double>(driver).count();
    const double c = std::chrono::duration<double>(cairo).count();
    const double pages = static_cast<double>(state.iterations()) * kPages;
    state.counters["cairo_over_driver"] = d > 0 ? c / d : 0;
    state.counters["cairo_over_driver_calls"] = inDriver > 0 ? c / inDriver : 0;
    state.counters["driver_pages/s"] = d > 0 ? pages / d : 0;
    state.counters["cairo_pages/s"] = c > 0 ? pages / c : 0;
}
BENCHMARK(BM_DriverAgainstCairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
