// Loads the host's drawing module (draw_module.h) from the library folder when a command needs it,
// and answers the calls its commands make on the host's engine.
#include "draw_module.h"

#include "host_util.h"

#include "settings/engine/engine.h"

#include <dlfcn.h>

namespace host {

namespace {

// The printer's settings with printing as an image chosen, as a job devmode (the device state then
// renders in raster mode); false with the reason on stderr.
bool RasterDevmode(const std::string& printer, std::string* devmode) {
    EngineRun engine;
    const EngineContextHold context(
        EngineOpenContext(Wide(printer).c_str(), EngineContextOptions{EngineUse::DriverApi, false}));
    if (!context) {
        Fail("print: the printer's settings cannot be loaded");
        return false;
    }
    const EngineItem* item = EngineFindItem(context.get(), "vdmImagePrint");
    std::int64_t option = 0;
    if (!item || !EngineFindOption(context.get(), item, "1", &option)) {
        Fail("print: --raster: the printer's model has no item for printing as an image");
        return false;
    }
    if (EngineSetItem(context.get(), item, option) != EngineSetResult::Set) {
        Fail("print: --raster: the printer's rules do not allow printing as an image");
        return false;
    }
    if (!EngineContextDevmode(context.get(), devmode)) {
        Fail("print: --raster: the context holds no devmode");
        return false;
    }
    return true;
}

// The host's calls, as the module's commands get them.
constexpr DrawHostCalls kHostCalls{RasterDevmode};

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
        // Bound lazily: the module and the libraries it brings (cairo and those cairo brings) have
        // thousands of entry points, of which a command calls a few. The module is linked with no
        // undefined symbols, so none is missing when one is first called.
        void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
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
    return module.command(name.c_str(), static_cast<int>(argv.size()), argv.data(), &kHostCalls);
}

std::string DrawUsage() {
    const DrawModule& module = Module();
    if (!module.usage) {
        return "  print, decode, sheet           not available: " + module.error + "\n";
    }
    return module.usage();
}

} // namespace host
