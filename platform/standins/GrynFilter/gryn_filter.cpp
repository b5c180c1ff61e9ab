// The output-filter plug-in stand-in: passes every call on to the next library of the chain it is
// opened with (another filter plug-in, or the spool library last) and appends each call, with its
// own library's file name, to "GrynFilter.log" in the machine root. Built also as variants that
// refuse Open (GRYN_FILTER_FAIL_OPEN) or EndPage (GRYN_FILTER_FAIL_END_PAGE), and one without
// IGRYNGetInterface (fewer exports).
#include "contracts/output_library_api.h"
#include "platform/machine.h"
#include "platform/winmodule.h"

#include <fstream>
#include <string>

namespace {

// One open job: the next library and the next job handle.
struct Job {
    std::string self;
    HMODULE next = nullptr;
    FilterPluginInterface* nextFilter = nullptr; // the next library is a filter plug-in
    void* nextJob = nullptr;
};

void Log(const std::string& self, const std::string& line) {
    std::ofstream(gryn::machine::Root() + "/GrynFilter.log", std::ios::app) << self << " " << line << "\n";
}

// The file name of a path (behind its last backslash).
std::string FileName(const char* path) {
    const std::string text = path ? path : "";
    const auto cut = text.find_last_of('\\');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

template <typename F> F Spool(const Job* job, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(job->next, name));
}

BOOL Open(void** handle, char** chain) {
    if (!handle || !chain || !chain[0]) {
        return FALSE;
    }
    const std::string self = FileName(chain[0]);
    Log(self, "Open " + FileName(chain[1]));
#ifdef GRYN_FILTER_FAIL_OPEN
    return FALSE;
#else
    if (!chain[1]) {
        return FALSE;
    }
    auto* job = new Job;
    job->self = self;
    job->next = LoadLibraryA(chain[1]);
    if (!job->next) {
        delete job;
        return FALSE;
    }
    // A next filter is opened with the rest of the chain; the spool library is started at StartDoc.
    auto getInterface =
        reinterpret_cast<FilterGetInterfaceProc>(GetProcAddress(job->next, kFilterGetInterfaceName));
    if (getInterface && (!getInterface(kFilterInterfaceVersion, &job->nextFilter) || !job->nextFilter ||
                         !job->nextFilter->Open(&job->nextJob, chain + 1))) {
        FreeLibrary(job->next);
        delete job;
        return FALSE;
    }
    *handle = job;
    return TRUE;
#endif
}

BOOL Close(void* handle) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job->self, "Close");
    if (job->nextFilter) {
        job->nextFilter->Close(job->nextJob);
        if (auto dispose = reinterpret_cast<FilterDisposeInterfaceProc>(
                GetProcAddress(job->next, kFilterDisposeInterfaceName))) {
            dispose(job->nextFilter);
        }
    } else if (auto close = Spool<SplJobProc>(job, kSplCloseName)) {
        close(job->nextJob);
    }
    FreeLibrary(job->next);
    delete job;
    return TRUE;
}

BOOL StartDoc(void* handle, HANDLE printer, DWORD jobId) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job->self, "StartDoc " + std::to_string(jobId));
    if (job->nextFilter) {
        return job->nextFilter->StartDoc(job->nextJob, printer, jobId);
    }
    auto start = Spool<SplStartDocProc>(job, kSplStartDocExName);
    if (!start) {
        start = Spool<SplStartDocProc>(job, kSplStartDocName);
    }
    job->nextJob = start ? start(printer, jobId) : nullptr;
    return job->nextJob ? TRUE : FALSE;
}

enum class Call { EndDoc, StartPage, EndPage };

// The next filter's operation of the call (read straight from the packed record).
BOOL (*Operation(const FilterPluginInterface* iface, Call call))(void*) {
    switch (call) {
    case Call::EndDoc:
        return iface->EndDoc;
    case Call::StartPage:
        return iface->StartPage;
    case Call::EndPage:
        return iface->EndPage;
    }
    return nullptr;
}

// A call with the job handle alone, passed on to the next filter's operation or the spool export.
BOOL PassOn(void* handle, const char* what, Call op, const char* splName) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job->self, what);
    if (job->nextFilter) {
        return Operation(job->nextFilter, op)(job->nextJob);
    }
    auto call = Spool<SplJobProc>(job, splName);
    return call ? call(job->nextJob) : TRUE;
}

BOOL EndDoc(void* job) {
    return PassOn(job, "EndDoc", Call::EndDoc, kSplEndDocName);
}
BOOL StartPage(void* job) {
    return PassOn(job, "StartPage", Call::StartPage, kSplStartPageName);
}
BOOL EndPage(void* job) {
#ifdef GRYN_FILTER_FAIL_END_PAGE
    Log(static_cast<Job*>(job)->self, "EndPage refused");
    return FALSE;
#else
    return PassOn(job, "EndPage", Call::EndPage, kSplEndPageName);
#endif
}

BOOL Write(void* handle, const void* bytes, DWORD count, DWORD* written) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job->self, "Write " + std::to_string(count));
    if (job->nextFilter) {
        return job->nextFilter->Write(job->nextJob, bytes, count, written);
    }
    auto write = Spool<SplWritePrinterProc>(job, kSplWritePrinterName);
    if (!write) {
        *written = count;
        return TRUE;
    }
    return write(job->nextJob, bytes, count, written);
}

FilterPluginInterface g_interface = {0, Open, Close, StartDoc, EndDoc, StartPage, EndPage, Write};

} // namespace

extern "C" __attribute__((visibility("default"))) BOOL IGRYNGetInterface(DWORD version,
                                                                         FilterPluginInterface** iface) {
    if (version != kFilterInterfaceVersion || !iface) {
        return FALSE;
    }
    *iface = &g_interface;
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) void IGRYNDisposeInterface(FilterPluginInterface*) {}
