// The host's print command: loads the printer's rendering library from its driver folder as the
// graphics engine does, enables the driver, creates, completes and enables a device state from
// the printer's default devmode (or a devmode file), optionally prints the graphics and device
// information the library answered, replays a drawing script through the library's entry points,
// and disables and unloads everything again.
#include "print_command.h"

#include "host_util.h"
#include "print_drawing.h"
#include "print_info.h"
#include "print_script.h"

#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/loaded_library.h"
#include "platform/utf.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// The entry points the host calls, as the engine calls them.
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
using ResetPdevFn = BOOL (*)(DHPDEV, DHPDEV);
using BandFn = BOOL (*)(SURFOBJ*, POINTL*);
using EscapeFn = ULONG (*)(SURFOBJ*, ULONG, ULONG, void*, ULONG, void*);

// The count of standard hatch patterns the engine offers a device state (HS_DDI_MAX).
constexpr ULONG kPatternCount = 6;

// A printer of the machine opened for the run; closed with the object.
class OpenedPrinter {
  public:
    explicit OpenedPrinter(const std::u16string& name) {
        if (!OpenPrinterW(name.c_str(), &handle_, nullptr)) {
            handle_ = nullptr;
        }
    }
    ~OpenedPrinter() {
        if (handle_) {
            ClosePrinter(handle_);
        }
    }
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_ = nullptr;
};

// The bytes of a spooler record of the level, by the two-call protocol; empty when it cannot be
// read.
template <typename Read> std::vector<BYTE> ReadRecord(Read read) {
    DWORD needed = 0;
    read(nullptr, 0, &needed);
    if (needed == 0) {
        return {};
    }
    std::vector<BYTE> bytes(needed);
    if (!read(bytes.data(), needed, &needed)) {
        return {};
    }
    return bytes;
}

// The path of the printer's rendering library in its driver folder; empty when the spooler
// cannot tell it.
std::u16string DriverLibraryPath(HANDLE printer) {
    const std::vector<BYTE> info = ReadRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterDriverW(printer, nullptr, 3, buffer, size, needed);
    });
    if (info.empty()) {
        return {};
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info.data());
    return driver->pDriverPath ? std::u16string(driver->pDriverPath) : std::u16string();
}

// The printer's default devmode (public part and private part) from the spooler; empty when it
// has none.
std::string DefaultDevmode(HANDLE printer) {
    const std::vector<BYTE> info = ReadRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterW(printer, 2, buffer, size, needed);
    });
    if (info.empty()) {
        return {};
    }
    const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    if (!devmode) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(devmode),
                       static_cast<std::size_t>(devmode->dmSize) + devmode->dmDriverExtra);
}

// A devmode read from a file: its public part must hold the devmode header and lie in the file
// with its private part, as the engine checks a devmode before it hands it to a driver.
bool CheckDevmodeBytes(const std::string& bytes, std::string* reason) {
    if (bytes.size() < offsetof(DEVMODEW, dmFields) + sizeof(DWORD)) {
        *reason = "too short for a devmode";
        return false;
    }
    DEVMODEW header{};
    std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof(header)));
    if (header.dmSize < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) ||
        static_cast<std::size_t>(header.dmSize) + header.dmDriverExtra > bytes.size()) {
        *reason = "its sizes (dmSize " + std::to_string(header.dmSize) + ", dmDriverExtra " +
                  std::to_string(header.dmDriverExtra) + ") do not fit its " + std::to_string(bytes.size()) +
                  " bytes";
        return false;
    }
    return true;
}

// The entry point of the driver's table with the index; null when the table lacks it.
template <typename Fn> Fn TableEntry(const DRVENABLEDATA& table, ULONG index) {
    for (ULONG i = 0; i < table.c; ++i) {
        if (table.pdrvfn[i].iFunc == index) {
            // Through void (*)(): the table keeps every entry point as one generic pointer type.
            return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(table.pdrvfn[i].pfn));
        }
    }
    return nullptr;
}

// The entry points of the driver's table that the host calls.
struct DriverCalls {
    EnablePdevFn enablePdev = nullptr;
    CompletePdevFn completePdev = nullptr;
    ResetPdevFn resetPdev = nullptr;
    DisablePdevFn disablePdev = nullptr;
    EnableSurfaceFn enableSurface = nullptr;
    DisableSurfaceFn disableSurface = nullptr;
    StartDocFn startDoc = nullptr;
    EndDocFn endDoc = nullptr;
    SurfaceFn startPage = nullptr;
    SurfaceFn sendPage = nullptr;
    BandFn startBanding = nullptr;
    BandFn nextBand = nullptr;
    EscapeFn escape = nullptr;
    host::DrawingCalls drawing;
    const DRVENABLEDATA* table;

    explicit DriverCalls(const DRVENABLEDATA& table)
        : enablePdev(TableEntry<EnablePdevFn>(table, INDEX_DrvEnablePDEV)),
          completePdev(TableEntry<CompletePdevFn>(table, INDEX_DrvCompletePDEV)),
          resetPdev(TableEntry<ResetPdevFn>(table, INDEX_DrvResetPDEV)),
          disablePdev(TableEntry<DisablePdevFn>(table, INDEX_DrvDisablePDEV)),
          enableSurface(TableEntry<EnableSurfaceFn>(table, INDEX_DrvEnableSurface)),
          disableSurface(TableEntry<DisableSurfaceFn>(table, INDEX_DrvDisableSurface)),
          startDoc(TableEntry<StartDocFn>(table, INDEX_DrvStartDoc)),
          endDoc(TableEntry<EndDocFn>(table, INDEX_DrvEndDoc)),
          startPage(TableEntry<SurfaceFn>(table, INDEX_DrvStartPage)),
          sendPage(TableEntry<SurfaceFn>(table, INDEX_DrvSendPage)),
          startBanding(TableEntry<BandFn>(table, INDEX_DrvStartBanding)),
          nextBand(TableEntry<BandFn>(table, INDEX_DrvNextBand)),
          escape(TableEntry<EscapeFn>(table, INDEX_DrvEscape)), table(&table) {
        drawing.fillPath = TableEntry<decltype(drawing.fillPath)>(table, INDEX_DrvFillPath);
        drawing.strokePath = TableEntry<decltype(drawing.strokePath)>(table, INDEX_DrvStrokePath);
        drawing.strokeAndFillPath =
            TableEntry<decltype(drawing.strokeAndFillPath)>(table, INDEX_DrvStrokeAndFillPath);
        drawing.copyBits = TableEntry<decltype(drawing.copyBits)>(table, INDEX_DrvCopyBits);
        drawing.bitBlt = TableEntry<decltype(drawing.bitBlt)>(table, INDEX_DrvBitBlt);
        drawing.stretchBlt = TableEntry<decltype(drawing.stretchBlt)>(table, INDEX_DrvStretchBlt);
        drawing.stretchBltRop = TableEntry<decltype(drawing.stretchBltRop)>(table, INDEX_DrvStretchBltROP);
        drawing.textOut = TableEntry<decltype(drawing.textOut)>(table, INDEX_DrvTextOut);
    }
    bool DeviceStateCalls() const {
        return enablePdev && completePdev && disablePdev && enableSurface && disableSurface;
    }
    bool DocumentCalls() const {
        return startDoc && endDoc && startPage && sendPage && resetPdev && startBanding && nextBand && escape;
    }
};

// The options of the command.
struct PrintOptions {
    std::string machine;
    std::string printer;
    std::string devmodeFile;
    std::string script;
    std::string out;
    // The file the job's document names as its output (the part file of --out, a host path); empty:
    // the job goes to the printer's own job file.
    std::u16string documentOutput;
    bool dumpInfo = false;
    bool raster = false;
};

// One device state of the run: the engine's device, the driver's state and its surface.
struct DeviceState {
    HDEV device = nullptr;
    DHPDEV pdev = nullptr;
    HSURF surface = nullptr;
    bool banding = false; // the surface is a band bitmap: the host bands each page
    GDIINFO gdiInfo{};
    DEVINFO devInfo{};
    std::vector<BYTE> devmode; // the device state's own copy, as the engine hands the driver one
};

// Disables the surface and the device state and deletes the engine's device, as far as they were
// made.
void DisableDeviceState(const DriverCalls& calls, DeviceState& state) {
    if (state.surface) {
        gryn::gdi::LogCall("DrvDisableSurface");
        calls.disableSurface(state.pdev);
        state.surface = nullptr;
    }
    if (state.pdev) {
        gryn::gdi::LogCall("DrvDisablePDEV");
        calls.disablePdev(state.pdev);
        state.pdev = nullptr;
    }
    if (state.device) {
        gryn::gdi::DeleteDevice(state.device);
        state.device = nullptr;
    }
}

// Makes a device state from the devmode (empty: none) and enables its surface; with a previous
// device state, the new one takes over its document (DrvResetPDEV) before it is completed, as the
// engine resets a device context. False (with the reason on stderr, nothing left made) when a step
// fails.
bool EnableDeviceState(const DriverCalls& calls, HANDLE printer, const std::string& printerName,
                       const std::string& devmode, DHPDEV previous, DeviceState& state) {
    state.device = gryn::gdi::CreateDevice();
    if (!state.device) {
        Fail("print: the engine cannot create a device");
        return false;
    }
    // The engine realises the device's pattern brushes through the driver's table.
    gryn::gdi::SetDeviceDriverFunctions(state.device, calls.table);
    state.devmode.assign(devmode.begin(), devmode.end());
    std::u16string deviceName = host::Wide(printerName);
    HSURF patterns[kPatternCount]{};
    gryn::gdi::LogCall("DrvEnablePDEV");
    state.pdev = calls.enablePdev(
        state.devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(state.devmode.data()), nullptr,
        kPatternCount, patterns, sizeof(state.gdiInfo), reinterpret_cast<ULONG*>(&state.gdiInfo),
        sizeof(state.devInfo), &state.devInfo, state.device, deviceName.data(), printer);
    if (!state.pdev) {
        Fail("print: DrvEnablePDEV failed (last error " + std::to_string(GetLastError()) + ")");
        DisableDeviceState(calls, state);
        return false;
    }
    gryn::gdi::SetDevicePdev(state.device, state.pdev);
    if (previous) {
        gryn::gdi::LogCall("DrvResetPDEV");
        if (!calls.resetPdev(previous, state.pdev)) {
            Fail("print: DrvResetPDEV failed (last error " + std::to_string(GetLastError()) + ")");
            DisableDeviceState(calls, state);
            return false;
        }
    }
    gryn::gdi::LogCall("DrvCompletePDEV");
    calls.completePdev(state.pdev, state.device);
    gryn::gdi::LogCall("DrvEnableSurface");
    state.surface = calls.enableSurface(state.pdev);
    if (!state.surface) {
        Fail("print: DrvEnableSurface failed");
        DisableDeviceState(calls, state);
        return false;
    }
    gryn::gdi::SurfaceInfo info;
    state.banding = gryn::gdi::GetSurfaceInfo(state.surface, &info) && info.banding;
    return true;
}

// The surface of a device state locked for the calls of one statement; unlocked with the object.
class LockedSurface {
  public:
    explicit LockedSurface(HSURF surface) : surface_(EngLockSurface(surface)) {}
    ~LockedSurface() {
        if (surface_) {
            EngUnlockSurface(surface_);
        }
    }
    LockedSurface(const LockedSurface&) = delete;
    LockedSurface& operator=(const LockedSurface&) = delete;
    SURFOBJ* get() const { return surface_; }

  private:
    SURFOBJ* surface_;
};

// The bands of a page in raster mode, as the engine bands it: the first band, then each next one
// until the driver answers the origin (-1, -1), which also sends the page. A driver that never
// ends the page is stopped after this many bands.
constexpr int kMaxBands = 100000;

// The page's drawing onto one band: the band bitmap gets the page's drawing statements with their
// coordinates shifted by the band's origin, drawn by the engine. False with the reason on stderr,
// at the statement's place in the script.
bool DrawBand(const DeviceState& state, SURFOBJ* band, POINTL origin, const host::Script& steps,
              const std::vector<const host::ScriptStep*>& page, host::BmpFiles& files,
              const std::string& script) {
    host::DrawingTarget target;
    target.surface = band;
    target.handle = state.surface;
    target.palette = state.devInfo.hpalDefault;
    target.origin = origin;
    host::PageDrawer drawer(target, files, steps);
    for (const host::ScriptStep* step : page) {
        std::string error;
        if (!drawer.Draw(*step, &error)) {
            Fail("print: " + script + ": line " + std::to_string(step->line) + ": " + error);
            return false;
        }
    }
    return true;
}

bool BandPage(const DriverCalls& calls, const DeviceState& state, SURFOBJ* surface, const host::Script& steps,
              const std::vector<const host::ScriptStep*>& page, host::BmpFiles& files,
              const std::string& script, const char** call) {
    POINTL origin{0, 0};
    *call = "DrvStartBanding";
    gryn::gdi::LogCall(*call);
    if (!calls.startBanding(surface, &origin)) {
        return false;
    }
    for (int band = 0; band < kMaxBands; ++band) {
        // Each band is drawn here with the page's drawing, then the driver takes its image.
        if (!page.empty() && !DrawBand(state, surface, origin, steps, page, files, script)) {
            *call = nullptr; // the drawing's failure is reported at its statement
            return false;
        }
        *call = "DrvNextBand";
        gryn::gdi::LogCall("DrvNextBand x=" + std::to_string(origin.x) + " y=" + std::to_string(origin.y));
        if (!calls.nextBand(surface, &origin)) {
            return false;
        }
        if (origin.x == -1 && origin.y == -1) {
            return true;
        }
    }
    *call = "DrvNextBand (the page never ends)";
    return false;
}

// The folder a script names its files relative to.
fs::path ScriptFolder(const std::string& script) {
    return fs::path(script).parent_path();
}

// The event of an application's start of a document, as the print subsystem sends it to the
// printer's user-interface library (DocumentEventW) with a device context of the device state;
// false when the library fails it.
bool StartDocumentEvent(HANDLE printer, const DeviceState& state) {
    const HDC dc = gryn::gdi::CreateDeviceContext(state.device, state.surface);
    if (!dc) {
        return false;
    }
    const int answer = DocumentEventW(printer, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr);
    DeleteDC(dc);
    return answer != DOCUMENTEVENT_FAILURE;
}

// Replays the script's steps through the driver's document and page entry points, on the device
// state and those that resets make; false (with the reason on stderr) at the first step the driver
// refuses. state is the last device state when it returns.
bool Replay(const DriverCalls& calls, HANDLE printer, const PrintOptions& options, DeviceState& state,
            const host::Script& script) {
    if (script.steps.empty()) {
        return true;
    }
    if (!calls.DocumentCalls()) {
        Fail("print: the driver lacks a document, page, band, reset or escape entry point");
        return false;
    }
    DWORD job = 0; // the spooler's job of the open document
    // A document that a failure leaves open is abandoned, as the engine abandons it, so that the
    // driver and the spooler let its job go.
    struct OpenDocument {
        const DriverCalls& calls;
        HANDLE printer;
        DeviceState& state;
        DWORD& job;
        bool open = false;
        ~OpenDocument() {
            if (open) {
                LockedSurface locked(state.surface);
                if (locked.get()) {
                    gryn::gdi::LogCall("DrvEndDoc fl=0x1");
                    calls.endDoc(locked.get(), ED_ABORTDOC);
                }
            }
            if (job != 0) {
                EndDocPrinter(printer);
            }
        }
    } document{calls, printer, state, job};
    host::BmpFiles files(ScriptFolder(options.script));
    // The page being drawn: in vector mode its drawing state on the surface locked for the page,
    // in raster mode its drawing statements, replayed onto each band at its end.
    std::unique_ptr<LockedSurface> pageLock;
    std::unique_ptr<host::PageDrawer> drawer;
    std::vector<const host::ScriptStep*> page;
    for (const host::ScriptStep& step : script.steps) {
        // Errors name the statement's place as syntax errors do: the script and the line (made
        // only for an error).
        auto at = [&] { return "print: " + options.script + ": line " + std::to_string(step.line) + ": "; };
        if (step.op >= host::ScriptOp::Move) {
            if (state.banding) {
                page.push_back(&step);
                continue;
            }
            std::string error;
            if (!drawer || !drawer->Draw(step, &error)) {
                Fail(at() + (drawer ? error : "no page to draw on"));
                return false;
            }
            continue;
        }
        if (step.op == host::ScriptOp::Reset) {
            std::string devmode;
            std::string reason;
            const fs::path file = ScriptFolder(options.script) / script.Text(step);
            if (!host::ReadFile(file.string(), devmode, host::kLargestDevmodeFile, &reason)) {
                Fail(at() + reason);
                return false;
            }
            if (!CheckDevmodeBytes(devmode, &reason)) {
                Fail(at() + file.string() + " is not a devmode: " + reason);
                return false;
            }
            DeviceState next;
            if (!EnableDeviceState(calls, printer, options.printer, devmode, state.pdev, next)) {
                Fail(at() + "the reset failed");
                return false;
            }
            DisableDeviceState(calls, state);
            state = std::move(next);
            continue;
        }
        LockedSurface locked(state.surface);
        if (!locked.get()) {
            Fail(at() + "the engine cannot lock the driver's surface");
            return false;
        }
        const char* call = nullptr;
        BOOL done = FALSE;
        switch (step.op) {
        case host::ScriptOp::Document: {
            std::u16string name = host::Wide(std::string(script.Text(step)));
            // As an application's start of a document does, the spooler makes the job first,
            // under the document's name and with the output file of --out; the driver learns the
            // job's id.
            if (job == 0) {
                std::u16string output = options.documentOutput;
                DOC_INFO_1W doc{name.data(), output.empty() ? nullptr : output.data(), nullptr};
                job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
                if (job == 0) {
                    Fail(at() + "the spooler cannot start the job");
                    return false;
                }
            }
            // The print subsystem's start of the document on the device context: the printer's
            // user-interface library sends the rendering library its localized texts.
            if (!StartDocumentEvent(printer, state)) {
                Fail(at() + "the user-interface library refused the start of the document (last error " +
                     std::to_string(GetLastError()) + ")");
                return false;
            }
            call = "DrvStartDoc";
            gryn::gdi::LogCall(call);
            done = calls.startDoc(locked.get(), name.data(), job);
            document.open = done != FALSE;
            if (done) {
                host::TestKillPoint("job");
            }
            break;
        }
        case host::ScriptOp::Page:
            call = "DrvStartPage";
            gryn::gdi::LogCall(call);
            done = calls.startPage(locked.get());
            page.clear();
            if (done && !state.banding) {
                pageLock = std::make_unique<LockedSurface>(state.surface);
                host::DrawingTarget target;
                target.surface = pageLock->get();
                target.handle = state.surface;
                target.palette = state.devInfo.hpalDefault;
                target.calls = &calls.drawing;
                target.resolution = static_cast<LONG>(state.gdiInfo.ulLogPixelsX);
                drawer = std::make_unique<host::PageDrawer>(target, files, script);
            }
            break;
        case host::ScriptOp::EndPage:
            drawer.reset();
            pageLock.reset();
            if (state.banding) {
                done = BandPage(calls, state, locked.get(), script, page, files, options.script, &call);
                page.clear();
            } else {
                call = "DrvSendPage";
                gryn::gdi::LogCall(call);
                done = calls.sendPage(locked.get());
            }
            break;
        case host::ScriptOp::EndDocument:
            call = "DrvEndDoc";
            gryn::gdi::LogCall(call);
            done = calls.endDoc(locked.get(), 0);
            document.open = false;
            if (job != 0) {
                EndDocPrinter(printer);
                job = 0;
            }
            break;
        case host::ScriptOp::Escape: {
            // The input is not printed or logged: it may hold a password.
            const host::ScriptDetail& detail = script.Detail(step);
            const auto number = static_cast<ULONG>(detail.number);
            gryn::gdi::LogCall("DrvEscape iEsc=" + std::to_string(number));
            const std::string_view bytes = script.Input(step);
            std::vector<BYTE> input(bytes.begin(), bytes.end());
            std::vector<BYTE> output(detail.outputBytes);
            const ULONG answer =
                calls.escape(locked.get(), number, static_cast<ULONG>(input.size()),
                             detail.hasInput ? input.data() : nullptr, static_cast<ULONG>(output.size()),
                             detail.hasOutput ? output.data() : nullptr);
            std::cout << "escape " << number << ": " << answer;
            if (detail.hasOutput) {
                std::cout << " out";
                static const char kHex[] = "0123456789ABCDEF";
                for (BYTE b : output) {
                    std::cout << ' ' << kHex[b >> 4] << kHex[b & 15];
                }
            }
            std::cout << "\n";
            done = TRUE;
            break;
        }
        default:
            break;
        }
        if (!done && call == nullptr) {
            return false;
        }
        if (!done) {
            Fail(at() + "the driver refused " + call + " (last error " + std::to_string(GetLastError()) +
                 ")");
            return false;
        }
    }
    return true;
}

// The host file of --out. The job's document names a part file beside it as its output (so the
// printer's own job file and its data stay as they are), and the part replaces the file only when
// the print ends well: a failed print leaves no file, and the file of an earlier print stays whole.
class OutputFile {
  public:
    explicit OutputFile(const std::string& out) : out_(out) {}
    ~OutputFile() {
        if (!part_.empty()) {
            std::error_code ec;
            fs::remove(part_, ec);
        }
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Makes the empty part file and answers the name the document gives as its output; false with
    // the reason on stderr when it cannot be made.
    bool Prepare(std::u16string* documentOutput) {
        std::error_code ec;
        const fs::path part = fs::absolute(out_ + "." + std::to_string(GetCurrentProcessId()) + ".part", ec);
        if (ec ||
            !gryn::platform::Utf8ToUtf16(part.string(), gryn::platform::Utf8Errors::Reject, documentOutput)) {
            Fail("print: --out " + out_ + ": not a path of this computer that the spool library can take");
            return false;
        }
        if (!std::ofstream(part, std::ios::binary | std::ios::trunc)) {
            Fail("print: cannot write into the folder of " + out_);
            return false;
        }
        part_ = part;
        return true;
    }
    // Puts the written job in place of the file; false with the reason on stderr.
    bool Deliver() {
        std::error_code ec;
        fs::rename(part_, out_, ec);
        if (ec) {
            Fail("print: cannot write " + out_ + ": " + ec.message());
            return false;
        }
        part_.clear();
        return true;
    }

  private:
    std::string out_;
    fs::path part_; // made and not yet delivered
};

// Runs the driver for the printer: enable, device state, surface, information, script, and the
// way back. The exit status.
int RunDriver(const PrintOptions& options, HANDLE printer, const std::string& devmode,
              const host::Script& script) {
    const std::u16string path = DriverLibraryPath(printer);
    if (path.empty()) {
        return Fail("print: the spooler names no driver for the printer");
    }
    const gryn::platform::LoadedLibrary library(path.c_str());
    if (!library.get()) {
        return Fail("print: cannot load the rendering library " + host::Narrow(path.c_str()) +
                    " (last error " + std::to_string(GetLastError()) + ")");
    }
    const auto enableDriver =
        reinterpret_cast<EnableDriverFn>(GetProcAddress(library.get(), "DrvEnableDriver"));
    const auto disableDriver =
        reinterpret_cast<DisableDriverFn>(GetProcAddress(library.get(), "DrvDisableDriver"));
    if (!enableDriver || !disableDriver) {
        return Fail("print: the rendering library does not export DrvEnableDriver and DrvDisableDriver");
    }
    DRVENABLEDATA table{};
    gryn::gdi::LogCall("DrvEnableDriver");
    if (!enableDriver(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof(table), &table)) {
        return Fail("print: DrvEnableDriver failed (last error " + std::to_string(GetLastError()) + ")");
    }
    int status = 0;
    const DriverCalls calls(table);
    if (!calls.DeviceStateCalls()) {
        status = Fail("print: the driver's table lacks a device-state or surface entry point");
    } else {
        DeviceState state;
        if (!EnableDeviceState(calls, printer, options.printer, devmode, nullptr, state)) {
            status = 1;
        } else {
            if (options.dumpInfo) {
                std::cout << host::DescribeDriverInfo(table, state.gdiInfo, state.devInfo, state.surface);
            }
            if (!Replay(calls, printer, options, state, script)) {
                status = 1;
            }
            DisableDeviceState(calls, state);
        }
    }
    gryn::gdi::LogCall("DrvDisableDriver");
    disableDriver();
    return status;
}

// The jobs the script makes: each document is a job, and a job holds at least one page (a document
// without one would leave a job file that holds nothing); --out needs a job to write. False with
// the reason (naming the line of the document) otherwise.
bool CheckJobs(const host::Script& script, const std::string& out, std::string* reason) {
    int documentLine = 0;
    bool hasPage = false;
    bool hasDocument = false;
    for (const host::ScriptStep& step : script.steps) {
        if (step.op == host::ScriptOp::Document) {
            documentLine = step.line;
            hasPage = false;
            hasDocument = true;
        } else if (step.op == host::ScriptOp::Page) {
            hasPage = true;
        } else if (step.op == host::ScriptOp::EndDocument && !hasPage) {
            *reason = "line " + std::to_string(documentLine) + ": the document has no page";
            return false;
        }
    }
    if (!out.empty() && !hasDocument) {
        *reason = "no document, so no job to write into " + out;
        return false;
    }
    return true;
}

} // namespace

std::string PrintUsage() {
    return "  print --machine DIR --printer NAME [--devmode FILE | --raster] [--out JOB] [--dump-info] "
           "SCRIPT\n"
           "                                 load the printer's rendering library from its driver\n"
           "                                 folder as the graphics engine does, enable it and make a\n"
           "                                 device state from the printer's default devmode (or the\n"
           "                                 devmode in FILE, as settings --devmode-out writes it;\n"
           "                                 --raster: the printer's settings with printing as an\n"
           "                                 image), replay the drawing script SCRIPT through the\n"
           "                                 library and unload it. The job goes through the spool\n"
           "                                 library into the file the printer's data names (GrynJobFile),\n"
           "                                 one job at a time, or into the host file JOB with --out\n"
           "                                 (left as it was when the print fails). A device state in\n"
           "                                 raster mode gets each page in bands. --dump-info prints\n"
           "                                 the graphics and device information (GDIINFO, DEVINFO),\n"
           "                                 the hooked entry points and the drawing surface. Each\n"
           "                                 start of a document goes to the printer's user-interface\n"
           "                                 library first (DrvDocumentEvent), as the print subsystem\n"
           "                                 sends it. Scripts have one statement a line ('#' starts a\n"
           "                                 comment line):\n" +
           host::ScriptStatementsUsage(35, 96);
}

int PrintCommand(std::vector<std::string> args, const DrawHostCalls& host) {
    PrintOptions options;
    if (!host::TakeOption(args, "--machine", options.machine) ||
        !host::TakeOption(args, "--printer", options.printer)) {
        return Fail("print: --machine DIR and --printer NAME are needed");
    }
    host::TakeOption(args, "--devmode", options.devmodeFile);
    host::TakeOption(args, "--out", options.out);
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--dump-info" || *it == "--raster") {
            (*it == "--raster" ? options.raster : options.dumpInfo) = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        return Fail(args.empty() ? "print: no script given" : "print: unexpected argument " + args[0]);
    }
    options.script = args[0];
    // The script is read line by line as its blocks arrive: its text is never held whole.
    host::ScriptReader reader;
    std::string error;
    if (!host::ReadFileLines(
            options.script, host::kLargestHostFile, &error, [&](std::size_t size) { reader.Reserve(size); },
            [&](std::string_view line) { return reader.Line(line); })) {
        return Fail("print: " + error);
    }
    host::Script script;
    if (!reader.Finish(&script, &error)) {
        return Fail("print: " + options.script + ": " + error);
    }
    if (!CheckJobs(script, options.out, &error)) {
        return Fail("print: " + options.script + ": " + error);
    }
    if (options.raster && !options.devmodeFile.empty()) {
        return Fail("print: --raster takes the printer's settings; a devmode file says the mode itself");
    }
    std::string devmode;
    if (!options.devmodeFile.empty()) {
        std::string reason;
        if (!host::ReadFile(options.devmodeFile, devmode, host::kLargestDevmodeFile, &reason)) {
            return Fail("print: " + reason);
        }
        if (!CheckDevmodeBytes(devmode, &reason)) {
            return Fail("print: " + options.devmodeFile + " is not a devmode: " + reason);
        }
    }
    if (!fs::exists(fs::path(options.machine) / "machine.ini") || !host::UseMachine(options.machine)) {
        return Fail("print: no machine in " + options.machine);
    }
    OpenedPrinter printer(host::Wide(options.printer));
    if (!printer.get()) {
        return Fail("print: no printer \"" + options.printer + "\" on the machine");
    }
    if (options.raster && !host.rasterDevmode(options.printer, &devmode)) {
        return 1;
    }
    if (options.devmodeFile.empty() && !options.raster) {
        devmode = DefaultDevmode(printer.get());
    }
    OutputFile output(options.out);
    if (!options.out.empty() && !output.Prepare(&options.documentOutput)) {
        return 1;
    }
    const int status = RunDriver(options, printer.get(), devmode, script);
    if (status == 0 && !options.out.empty() && !output.Deliver()) {
        return 1;
    }
    return status;
}
