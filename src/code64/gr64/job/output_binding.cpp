// The output library binding: the filter chain, loading the first filter or the spool library,
// the filter interface, and the document and page calls into them.
#include "gr64/job/output_binding.h"

#include "contracts/output_library_api.h"
#include "gr64/job/output_path.h"
#include "gr64/device/render_pdev.h"
#include "settings/engine/render.h"

#include "platform/winmodule.h"

#include <cstring>

namespace gryn::render {

namespace {

FilterPluginInterface* Interface(const RenderPdev* pdev) {
    return static_cast<FilterPluginInterface*>(pdev->filterInterface);
}

template <typename F> F Export(HMODULE library, const char* name) {
    return library ? reinterpret_cast<F>(GetProcAddress(library, name)) : nullptr;
}

// A copy of the text in a pool block; null when memory runs short.
char* CopyText(GrPool* pool, const char* text) {
    const std::size_t bytes = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(GrAlloc(pool, bytes));
    if (copy) {
        std::memcpy(copy, text, bytes);
    }
    return copy;
}

void FreeChain(GrPool* pool, FilterChain* chain) {
    if (!chain) {
        return;
    }
    for (std::uint32_t i = 0; chain->paths && i < chain->count; ++i) {
        GrFree(pool, chain->paths[i]);
    }
    GrFree(pool, chain->paths);
    GrFree(pool, chain);
}

// The device state goes on without filters: list and chain freed, filter not in use.
void DropFilters(RenderPdev* pdev) {
    FreePluginList(pdev->filterList);
    pdev->filterList = nullptr;
    FreeChain(pdev->pool, pdev->filterChain);
    pdev->filterChain = nullptr;
    pdev->filterInUse = 0;
}

// A plug-in library is loaded only from a full path ("X:\..."): a bare or relative name would be
// searched for along the folders of the process.
bool IsFullPath(const char* path) {
    return path && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && path[2] == '\\';
}

void ClearInterface(RenderPdev* pdev) {
    pdev->filterInterface = nullptr;
    pdev->getInterface = nullptr;
    pdev->disposeInterface = nullptr;
}

// Unloads what a failed binding loaded.
void Unload(RenderPdev* pdev) {
    if (pdev->stream.library) {
        FreeLibrary(pdev->stream.library);
    }
    pdev->stream.library = nullptr;
    pdev->stream.write = nullptr;
    ClearInterface(pdev);
}

} // namespace

FilterChain* GrBuildFilterChain(GrPool* pool, const PluginList* list, const char* spoolPath) {
    if (!list || !spoolPath) {
        return nullptr;
    }
    const std::uint32_t rows = PluginListCount(list);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < rows; ++i) {
        count += PluginListInstallPath(list, i) ? 1 : 0;
    }
    auto* chain = static_cast<FilterChain*>(GrAlloc(pool, sizeof(FilterChain)));
    if (!chain) {
        return nullptr;
    }
    chain->count = count + 2;
    chain->paths = static_cast<char**>(GrAlloc(pool, chain->count * sizeof(char*)));
    if (!chain->paths) {
        GrFree(pool, chain);
        return nullptr;
    }
    std::memset(chain->paths, 0, chain->count * sizeof(char*));
    std::uint32_t at = 0;
    bool ok = true;
    for (std::uint32_t i = 0; ok && i < rows; ++i) {
        if (const char* path = PluginListInstallPath(list, i)) {
            chain->paths[at] = CopyText(pool, path);
            ok = chain->paths[at++] != nullptr;
        }
    }
    if (ok) {
        chain->paths[at] = CopyText(pool, spoolPath);
        ok = chain->paths[at] != nullptr;
    }
    if (!ok) {
        FreeChain(pool, chain);
        return nullptr;
    }
    return chain;
}

int GrBindFilterPlugin(RenderPdev* pdev) {
    ClearInterface(pdev);
    auto getInterface = Export<FilterGetInterfaceProc>(pdev->stream.library, kFilterGetInterfaceName);
    if (!getInterface) {
        return 0;
    }
    pdev->getInterface = reinterpret_cast<FARPROC>(getInterface);
    pdev->disposeInterface = GetProcAddress(pdev->stream.library, kFilterDisposeInterfaceName);
    FilterPluginInterface* iface = nullptr;
    if (!getInterface(kFilterInterfaceVersion, &iface) || !iface) {
        return 0;
    }
    pdev->filterInterface = iface;
    return 1;
}

int GrBindOutputLibrary(RenderPdev* pdev) {
    if (!pdev) {
        return 0;
    }
    WCHAR spoolPath[kGrSpoolPathChars] = {};
    if (!GrSpoolLibraryPath(pdev, pdev->printer, spoolPath, true)) {
        return 0;
    }
    // The chain names the spool library in the printer code page, as the plug-ins take paths.
    if (pdev->filterList) {
        std::size_t length = 0;
        while (spoolPath[length] != 0) {
            ++length;
        }
        char narrow[kGrSpoolPathChars * 2 + 1] = {};
        const std::size_t bytes = GrUnicodeToPrinterCodePage(reinterpret_cast<BYTE*>(narrow), spoolPath,
                                                             length * sizeof(WCHAR), kGrCharsetShiftJis);
        narrow[bytes] = '\0';
        FreeChain(pdev->pool, pdev->filterChain);
        pdev->filterChain = GrBuildFilterChain(pdev->pool, pdev->filterList, narrow);
        // A list none of whose plug-ins names a library (a key left without one, or a library
        // that was refused) has no filter to load: the spool library would be taken for one and
        // fail every job, so the job goes to the spool library itself.
        if (!pdev->filterChain || pdev->filterChain->count < 3) {
            DropFilters(pdev);
        }
    }
    // The first filter's library, or the spool library when it does not load.
    pdev->stream.library = nullptr;
    if (pdev->filterInUse && pdev->filterChain) {
        const char* first = pdev->filterChain->paths[0];
        pdev->stream.library = IsFullPath(first) ? LoadLibraryA(first) : nullptr;
        if (!pdev->stream.library) {
            DropFilters(pdev);
        }
    }
    if (!pdev->stream.library) {
        pdev->filterInUse = 0;
        pdev->stream.library = LoadLibraryW(spoolPath);
    }
    // The filter's Write takes the job handle its Open gave, as the spool library's does.
    if (pdev->filterInUse) {
        if (!GrBindFilterPlugin(pdev) || !Interface(pdev)->Write) {
            DropFilters(pdev);
            Unload(pdev);
            return 0;
        }
        pdev->stream.write = Interface(pdev)->Write;
        return 1;
    }
    // A spool library that cannot take the job's bytes would drop every page while the job
    // reported success: it is not bound.
    pdev->stream.write = Export<GrWriteFunction>(pdev->stream.library, kSplWritePrinterName);
    if (!pdev->stream.write) {
        Unload(pdev);
        return 0;
    }
    return 1;
}

int GrStartOutputDocument(RenderPdev* pdev, std::uint32_t jobId) {
    if (!pdev) {
        return 0;
    }
    if (pdev->filterInUse && Interface(pdev)) {
        FilterPluginInterface* iface = Interface(pdev);
        char** paths = pdev->filterChain ? pdev->filterChain->paths : nullptr;
        if (!iface->Open || !iface->Open(&pdev->stream.job, paths)) {
            return 0;
        }
        if (iface->StartDoc) {
            iface->StartDoc(pdev->stream.job, pdev->printer, jobId);
        }
        return 1;
    }
    if (!pdev->stream.library) {
        return 1;
    }
    auto start = Export<SplStartDocProc>(pdev->stream.library, kSplStartDocExName);
    if (!start) {
        start = Export<SplStartDocProc>(pdev->stream.library, kSplStartDocName);
    }
    if (start) {
        pdev->stream.job = start(pdev->printer, jobId);
    }
    return 1;
}

void GrOutputStartPage(RenderPdev* pdev) {
    if (!pdev) {
        return;
    }
    if (pdev->filterInUse && Interface(pdev)) {
        if (Interface(pdev)->StartPage) {
            Interface(pdev)->StartPage(pdev->stream.job);
        }
        return;
    }
    if (auto startPage = Export<SplJobProc>(pdev->stream.library, kSplStartPageName)) {
        startPage(pdev->stream.job);
    }
}

int GrOutputEndPage(RenderPdev* pdev) {
    if (!pdev) {
        return 0;
    }
    if (pdev->filterInUse && Interface(pdev)) {
        return Interface(pdev)->EndPage && Interface(pdev)->EndPage(pdev->stream.job) ? 1 : 0;
    }
    if (auto endPage = Export<SplJobProc>(pdev->stream.library, kSplEndPageName)) {
        endPage(pdev->stream.job);
    }
    return 1;
}

void GrEndOutputDocument(RenderPdev* pdev) {
    if (!pdev || !pdev->stream.library) {
        return;
    }
    if (pdev->filterInUse && Interface(pdev)) {
        FilterPluginInterface* iface = Interface(pdev);
        if (iface->EndDoc) {
            iface->EndDoc(pdev->stream.job);
        }
        if (iface->Close) {
            iface->Close(pdev->stream.job);
        }
        if (auto dispose = reinterpret_cast<FilterDisposeInterfaceProc>(pdev->disposeInterface)) {
            dispose(iface);
        }
        pdev->filterInterface = nullptr;
    } else {
        if (auto endDoc = Export<SplJobProc>(pdev->stream.library, kSplEndDocName)) {
            endDoc(pdev->stream.job);
        }
        if (auto close = Export<SplJobProc>(pdev->stream.library, kSplCloseName)) {
            close(pdev->stream.job);
        }
    }
    if (FreeLibrary(pdev->stream.library)) {
        pdev->stream.library = nullptr;
    }
    pdev->stream.write = nullptr;
}

} // namespace gryn::render
