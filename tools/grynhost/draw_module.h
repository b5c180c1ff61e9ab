// The host's drawing module: the commands that draw (print, decode, and sheet, whose pages the
// window system paints) built as a module of their own, which the host loads only for them, so that
// its other commands start without the drawing and picture libraries (cairo, FreeType, libpng), the
// graphics-engine stand-in and the window system; its decode command
// is in a second module that it loads for decode only. The module carries
// no copy of the settings engine: what its commands ask of the printer's settings, the host
// answers from its own engine through the calls it hands the module.
#pragma once

#include <string>
#include <vector>

// The file name of the module, in the host's library folder (host::LibraryFolder).
inline constexpr char kDrawModuleFile[] = "grynhost_draw.so";
// The module's two exports, with C linkage.
inline constexpr char kDrawCommandExport[] = "GrynHostDrawCommand";
inline constexpr char kDrawUsageExport[] = "GrynHostDrawUsage";
// The decode command lives in a module of its own beside the drawing module, which the drawing
// module loads only for decode: the decoder draws its page pictures through cairo and libpng (and
// the many libraries cairo brings), which a print does not use.
inline constexpr char kDecodeModuleFile[] = "grynhost_decode.so";
// The decoding module's export, with C linkage.
inline constexpr char kDecodeCommandExport[] = "GrynHostDecodeCommand";

// The calls the module's commands make on the host.
struct DrawHostCalls {
    // The printer's settings with printing as an image chosen, as a job devmode (print --raster);
    // false with the reason on stderr.
    bool (*rasterDevmode)(const std::string& printer, std::string* devmode);
};

extern "C" {
// Runs the command name ("print" or "decode") with its argc arguments (the command's own, after
// its name) and the host's calls; answers the command's exit status, 1 with the reason on stderr
// for a name that is no command of the module.
using GrynHostDrawCommandFn = int (*)(const char* name, int argc, const char* const* argv,
                                      const DrawHostCalls* host);
// The usage lines of the module's commands; the text is the module's and stays while it is loaded.
using GrynHostDrawUsageFn = const char* (*)();
// Runs the decode command with its argc arguments; answers its exit status.
using GrynHostDecodeCommandFn = int (*)(int argc, const char* const* argv);
}

namespace host {

// Runs a command of the drawing module (loaded on first use and kept for the process); answers its
// exit status, or 1 with the reason on stderr when the module cannot be loaded.
int RunDrawCommand(const std::string& name, const std::vector<std::string>& args);
// The usage lines of the module's commands; a line saying the module is missing when it cannot be
// loaded.
std::string DrawUsage();

} // namespace host
