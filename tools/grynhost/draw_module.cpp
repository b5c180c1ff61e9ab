// The entry points of the host's drawing module (draw_module.h): the print, decode and sheet
// commands.
#include "draw_module.h"

#include "decode_command.h"
#include "host_util.h"
#include "print_command.h"
#include "sheet_command.h"

#include <dlfcn.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the decode command of the decoding module, loaded on its first use and kept for the
// process; 1 with the reason on stderr when the module cannot be loaded.
int RunDecode(int argc, const char* const* argv) {
    static const GrynHostDecodeCommandFn command = [] {
        const std::string path = (host::LibraryFolder() / kDecodeModuleFile).string();
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            host::Fail("decode: cannot load the decoding module " + path + " (" +
                       (reason ? reason : "unknown") + ")");
            return GrynHostDecodeCommandFn{};
        }
        const auto found = reinterpret_cast<GrynHostDecodeCommandFn>(::dlsym(handle, kDecodeCommandExport));
        if (!found) {
            ::dlclose(handle);
            host::Fail("decode: the decoding module " + path + " lacks its entry point");
        }
        return found;
    }();
    return command ? command(argc, argv) : 1;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int
GrynHostDrawCommand(const char* name, int argc, const char* const* argv, const DrawHostCalls* host) {
    const std::string command = name ? name : "";
    if (command == "decode") {
        return RunDecode(argc, argv);
    }
    if (command == "print") {
        std::vector<std::string> args;
        for (int i = 0; i < argc; ++i) {
            args.emplace_back(argv[i]);
        }
        return PrintCommand(std::move(args), *host);
    }
    if (command == "sheet") {
        return SheetCommand(std::vector<std::string>(argv, argv + argc));
    }
    return host::Fail("the drawing module has no command \"" + command + "\"");
}

extern "C" __attribute__((visibility("default"))) const char* GrynHostDrawUsage() {
    static const std::string usage = PrintUsage() + DecodeUsage() + SheetUsage();
    return usage.c_str();
}
