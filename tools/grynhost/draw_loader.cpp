// Loads the host's drawing module (draw_module.h) from the library folder when a command needs it.
#include "draw_module.h"

#include "host_util.h"

#include <dlfcn.h>

namespace host {

namespace {

struct DrawModule {
    GrynHostDrawCommandFn command = nullptr;
    GrynHostDrawUsageFn usage = nullptr;
    std::string error; // why the module could not be loaded
};

// The module, loaded once; kept loaded for the life of the process.
const DrawModule& Module() {
    static const DrawModule module = [] {
        DrawModule made;
        const std::string path = (LibraryFolder() / kDrawModuleFile).string();
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = ::dlerror();
            made.error =
                "cannot load the drawing module " + path + " (" + (reason ? reason : "unknown") + ")";
            return made;
        }
        made.command = reinterpret_cast<GrynHostDrawCommandFn>(::dlsym(handle, kDrawCommandExport));
        made.usage = reinterpret_cast<GrynHostDrawUsageFn>(::dlsym(handle, kDrawUsageExport));
        if (!made.command || !made.usage) {
            ::dlclose(handle);
            made = DrawModule{};
            made.error = "the drawing module " + path + " lacks its entry points";
        }
        return made;
    }();
    return module;
}

} // namespace

int RunDrawCommand(const std::string& name, const std::vector<std::string>& args) {
    const DrawModule& module = Module();
    if (!module.command) {
        return Fail(name + ": " + module.error);
    }
    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    return module.command(name.c_str(), static_cast<int>(argv.size()), argv.data());
}

std::string DrawUsage() {
    const DrawModule& module = Module();
    if (!module.usage) {
        return "  print, decode                  not available: " + module.error + "\n";
    }
    return module.usage();
}

} // namespace host
