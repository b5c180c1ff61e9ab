// A library loaded for the life of an object: LoadLibraryW when it is made, FreeLibrary with it.
#pragma once

#include "platform/winbase.h"
#include "platform/winmodule.h"

namespace gryn::platform {

class LoadedLibrary {
  public:
    explicit LoadedLibrary(LPCWSTR path) : module_(LoadLibraryW(path)) {}
    ~LoadedLibrary() {
        if (module_) {
            FreeLibrary(module_);
        }
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // Null when the library could not be loaded (the last error set by LoadLibraryW).
    HMODULE get() const { return module_; }
    // The export of the name as the function type; null (ERROR_PROC_NOT_FOUND) when the library
    // is not loaded or lacks it.
    template <typename Fn> Fn Export(const char* name) const {
        auto* address = module_ ? GetProcAddress(module_, name) : nullptr;
        if (!address) {
            SetLastError(ERROR_PROC_NOT_FOUND);
        }
        return reinterpret_cast<Fn>(address);
    }

  private:
    HMODULE module_;
};

} // namespace gryn::platform
