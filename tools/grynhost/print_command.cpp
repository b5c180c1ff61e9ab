// The host's print command: loads the printer's rendering library from its driver folder as the
// graphics engine does, enables the driver, creates, completes and enables a device state from
// the printer's default devmode (or a devmode file), optionally prints the graphics and device
// information the library answered, replays a drawing script through the library's entry points,
// and disables and unloads everything again.
#include "print_command.h"

#include "host_util.h"
#include "print_info.h"
#include "print_script.h"

#include "gdi/gdi.h"
#include "gdi/host.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <cstring>
#include <filesystem>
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
using EnablePdevFn = DHPDEV (*)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                                HANDLE);
using CompletePdevFn = void (*)(DHPDEV, HDEV);
using DisablePdevFn = void (*)(DHPDEV);
using EnableSurfaceFn = HSURF (*)(DHPDEV);
using DisableSurfaceFn = void (*)(DHPDEV);
using StartDocFn = BOOL (*)(SURFOBJ*, LPWSTR, DWORD);
using EndDocFn = BOOL (*)(SURFOBJ*, FLONG);
using SurfaceFn = BOOL (*)(SURFOBJ*);

// The count of standard hatch patterns the engine offers a device state (HS_DDI_MAX).
constexpr ULONG kPatternCount = 6;
// The job id the host gives the document: one job per run.
constexpr DWORD kJobId = 1;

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

// The loaded rendering library; unloaded with the object.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::u16string& path) : module_(LoadLibraryW(path.c_str())) {}
    ~LoadedLibrary() {
        if (module_) {
            FreeLibrary(module_);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    HMODULE get() const { return module_; }

  private:
    HMODULE module_;
};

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

// The options of the command.
struct PrintOptions {
    std::string machine;
    std::string printer;
    std::string devmodeFile;
    std::string script;
    bool dumpInfo = false;
};

// Replays the script's steps through the driver's document and page entry points; false (with the
// reason on stderr) at the first one the driver refuses.
bool Replay(const DRVENABLEDATA& table, HSURF surface, const std::vector<host::ScriptStep>& steps) {
    if (steps.empty()) {
        return true;
    }
    const auto startDoc = TableEntry<StartDocFn>(table, INDEX_DrvStartDoc);
    const auto endDoc = TableEntry<EndDocFn>(table, INDEX_DrvEndDoc);
    const auto startPage = TableEntry<SurfaceFn>(table, INDEX_DrvStartPage);
    const auto sendPage = TableEntry<SurfaceFn>(table, INDEX_DrvSendPage);
    if (!startDoc || !endDoc || !startPage || !sendPage) {
        Fail("print: the driver lacks a document or page entry point");
        return false;
    }
    SURFOBJ* locked = EngLockSurface(surface);
    if (!locked) {
        Fail("print: the engine cannot lock the driver's surface");
        return false;
    }
    bool replayed = true;
    for (const host::ScriptStep& step : steps) {
        const char* call = nullptr;
        BOOL done = FALSE;
        switch (step.op) {
        case host::ScriptOp::Document: {
            std::u16string name = host::Wide(step.text);
            call = "DrvStartDoc";
            gryn::gdi::LogCall(call);
            done = startDoc(locked, name.data(), kJobId);
            break;
        }
        case host::ScriptOp::Page:
            call = "DrvStartPage";
            gryn::gdi::LogCall(call);
            done = startPage(locked);
            break;
        case host::ScriptOp::EndPage:
            call = "DrvSendPage";
            gryn::gdi::LogCall(call);
            done = sendPage(locked);
            break;
        case host::ScriptOp::EndDocument:
            call = "DrvEndDoc";
            gryn::gdi::LogCall(call);
            done = endDoc(locked, 0);
            break;
        }
        if (!done) {
            Fail("print: line " + std::to_string(step.line) + ": the driver refused " + call + " (last error " +
                 std::to_string(GetLastError()) + ")");
            replayed = false;
            break;
        }
    }
    EngUnlockSurface(locked);
    return replayed;
}

// Runs the driver for the printer: enable, device state, surface, information, script, and the
// way back. The exit status.
int RunDriver(const PrintOptions& options, HANDLE printer, const std::string& devmode,
              const std::vector<host::ScriptStep>& steps) {
    const std::u16string path = DriverLibraryPath(printer);
    if (path.empty()) {
        return Fail("print: the spooler names no driver for the printer");
    }
    LoadedLibrary library(path);
    if (!library.get()) {
        return Fail("print: cannot load the rendering library " + host::Narrow(path.c_str()) + " (last error " +
                    std::to_string(GetLastError()) + ")");
    }
    const auto enableDriver = reinterpret_cast<EnableDriverFn>(GetProcAddress(library.get(), "DrvEnableDriver"));
    const auto disableDriver = reinterpret_cast<DisableDriverFn>(GetProcAddress(library.get(), "DrvDisableDriver"));
    if (!enableDriver || !disableDriver) {
        return Fail("print: the rendering library does not export DrvEnableDriver and DrvDisableDriver");
    }
    DRVENABLEDATA table{};
    gryn::gdi::LogCall("DrvEnableDriver");
    if (!enableDriver(DDI_DRIVER_VERSION_NT5_01_SP1, sizeof(table), &table)) {
        return Fail("print: DrvEnableDriver failed (last error " + std::to_string(GetLastError()) + ")");
    }
    int status = 0;
    const auto enablePdev = TableEntry<EnablePdevFn>(table, INDEX_DrvEnablePDEV);
    const auto completePdev = TableEntry<CompletePdevFn>(table, INDEX_DrvCompletePDEV);
    const auto disablePdev = TableEntry<DisablePdevFn>(table, INDEX_DrvDisablePDEV);
    const auto enableSurface = TableEntry<EnableSurfaceFn>(table, INDEX_DrvEnableSurface);
    const auto disableSurface = TableEntry<DisableSurfaceFn>(table, INDEX_DrvDisableSurface);
    HDEV device = gryn::gdi::CreateDevice();
    if (!enablePdev || !completePdev || !disablePdev || !enableSurface || !disableSurface) {
        status = Fail("print: the driver's table lacks a device-state or surface entry point");
    } else if (!device) {
        status = Fail("print: the engine cannot create a device");
    } else {
        // The device state gets its own copy of the devmode, as the engine hands the driver one.
        std::vector<BYTE> devmodeCopy(devmode.begin(), devmode.end());
        std::u16string deviceName = host::Wide(options.printer);
        GDIINFO gdiInfo{};
        DEVINFO devInfo{};
        HSURF patterns[kPatternCount]{};
        gryn::gdi::LogCall("DrvEnablePDEV");
        const DHPDEV pdev =
            enablePdev(devmodeCopy.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmodeCopy.data()), nullptr,
                       kPatternCount, patterns, sizeof(gdiInfo), reinterpret_cast<ULONG*>(&gdiInfo),
                       sizeof(devInfo), &devInfo, device, deviceName.data(), printer);
        if (!pdev) {
            status = Fail("print: DrvEnablePDEV failed (last error " + std::to_string(GetLastError()) + ")");
        } else {
            gryn::gdi::SetDevicePdev(device, pdev);
            gryn::gdi::LogCall("DrvCompletePDEV");
            completePdev(pdev, device);
            gryn::gdi::LogCall("DrvEnableSurface");
            const HSURF surface = enableSurface(pdev);
            if (!surface) {
                status = Fail("print: DrvEnableSurface failed");
            } else {
                if (options.dumpInfo) {
                    std::cout << host::DescribeDriverInfo(table, gdiInfo, devInfo, surface);
                }
                if (!Replay(table, surface, steps)) {
                    status = 1;
                }
                gryn::gdi::LogCall("DrvDisableSurface");
                disableSurface(pdev);
            }
            gryn::gdi::LogCall("DrvDisablePDEV");
            disablePdev(pdev);
        }
    }
    if (device) {
        gryn::gdi::DeleteDevice(device);
    }
    gryn::gdi::LogCall("DrvDisableDriver");
    disableDriver();
    return status;
}

} // namespace

const char* PrintUsage() {
    return "  print --machine DIR --printer NAME [--devmode FILE] [--dump-info] SCRIPT\n"
           "                                 load the printer's rendering library from its driver\n"
           "                                 folder as the graphics engine does, enable it and make a\n"
           "                                 device state from the printer's default devmode (or the\n"
           "                                 devmode in FILE, as settings --devmode-out writes it),\n"
           "                                 replay the drawing script SCRIPT through the library and\n"
           "                                 unload it; --dump-info prints the graphics and device\n"
           "                                 information (GDIINFO, DEVINFO), the hooked entry points\n"
           "                                 and the drawing surface. Scripts have one statement a\n"
           "                                 line ('#' starts a comment line):\n"
           "                                   document [NAME]   start a document named NAME\n"
           "                                   page              start a page\n"
           "                                   endpage           end the page\n"
           "                                   enddocument       end the document\n";
}

int PrintCommand(std::vector<std::string> args) {
    PrintOptions options;
    if (!host::TakeOption(args, "--machine", options.machine) ||
        !host::TakeOption(args, "--printer", options.printer)) {
        return Fail("print: --machine DIR and --printer NAME are needed");
    }
    host::TakeOption(args, "--devmode", options.devmodeFile);
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--dump-info") {
            options.dumpInfo = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() != 1 || (args[0].size() > 1 && args[0][0] == '-')) {
        return Fail(args.empty() ? "print: no script given" : "print: unexpected argument " + args[0]);
    }
    options.script = args[0];
    std::string scriptText;
    if (!host::ReadFile(options.script, scriptText)) {
        return Fail("print: cannot read " + options.script);
    }
    std::vector<host::ScriptStep> steps;
    std::string error;
    if (!host::ParseScript(scriptText, &steps, &error)) {
        return Fail("print: " + options.script + ": " + error);
    }
    std::string devmode;
    if (!options.devmodeFile.empty()) {
        if (!host::ReadFile(options.devmodeFile, devmode)) {
            return Fail("print: cannot read " + options.devmodeFile);
        }
        std::string reason;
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
    if (options.devmodeFile.empty()) {
        devmode = DefaultDevmode(printer.get());
    }
    return RunDriver(options, printer.get(), devmode, steps);
}
