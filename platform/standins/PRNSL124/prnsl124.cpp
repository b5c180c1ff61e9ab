// The spool library stand-in: every byte a job is given goes to the job file that the printer data
// "GrynJobFile" names (a Windows path of the machine), and every call is appended to the call log
// beside it ("<job file>.log"). Test switches, from the printer data (REG_DWORD) or else the
// machine settings section [PRNSL124]: "ShortWriteAfter" N makes the write that would pass N bytes
// of the job write only up to N; "FailCall" N makes the job's call N (StartDoc counts as 1) fail.
// Built also without DrvSplStartDocEx and without DrvSplWritePrinter (same source, fewer exports).
#include "contracts/output_library_api.h"
#include "platform/machine.h"
#include "platform/winspool.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Job {
    std::string file;
    std::string log;
    DWORD jobId = 0;
    unsigned long long written = 0;
    unsigned long long calls = 0;
    unsigned long long shortAfter = 0; // 0: off
    unsigned long long failCall = 0;   // 0: off
};

// A switch: the printer data value (a 32-bit number), else the machine setting (a whole number);
// 0 when neither is set.
unsigned long long Switch(HANDLE printer, LPCWSTR valueName, const char* key) {
    DWORD type = 0;
    DWORD value = 0;
    DWORD needed = 0;
    if (printer &&
        GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) ==
            ERROR_SUCCESS &&
        type == REG_DWORD) {
        return value;
    }
    const std::string text = gryn::machine::GetSetting("PRNSL124", key);
    if (text.empty() || text[0] == '-') {
        return 0;
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end && *end == 0 ? number : 0;
}

// The Windows path the printer data names as the job file, as a host path; empty when none.
std::string JobFile(HANDLE printer) {
    WCHAR buffer[520] = {};
    DWORD type = 0;
    DWORD needed = 0;
    if (!printer ||
        GetPrinterDataW(printer, u"GrynJobFile", &type, reinterpret_cast<LPBYTE>(buffer),
                        sizeof buffer - sizeof(WCHAR), &needed) != ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return gryn::machine::HostPath(buffer);
}

void Log(const Job* job, const std::string& line) {
    if (job && !job->log.empty()) {
        std::ofstream(job->log, std::ios::app) << line << "\n";
    }
}

// Counts the call; false when it is the one the switch fails.
bool Counts(Job* job) {
    return ++job->calls != job->failCall;
}

void* StartDoc(HANDLE printer, DWORD jobId, const char* name) {
    auto* job = new Job;
    job->file = JobFile(printer);
    job->log = job->file.empty() ? std::string() : job->file + ".log";
    job->jobId = jobId;
    job->shortAfter = Switch(printer, u"GrynSplShortWriteAfter", "ShortWriteAfter");
    job->failCall = Switch(printer, u"GrynSplFailCall", "FailCall");
    Log(job, std::string(name) + " " + std::to_string(jobId));
    if (!Counts(job) || job->file.empty()) {
        delete job;
        return nullptr;
    }
    std::ofstream(job->file, std::ios::binary | std::ios::trunc);
    return job;
}

BOOL JobCall(void* handle, const char* name) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job, name);
    return Counts(job) ? TRUE : FALSE;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void* DrvSplStartDocEx(HANDLE printer, DWORD jobId) {
    return StartDoc(printer, jobId, "StartDocEx");
}

__attribute__((visibility("default"))) void* DrvSplStartDoc(HANDLE printer, DWORD jobId) {
    return StartDoc(printer, jobId, "StartDoc");
}

__attribute__((visibility("default"))) BOOL DrvSplWritePrinter(void* handle, const void* bytes, DWORD count,
                                                               DWORD* written) {
    auto* job = static_cast<Job*>(handle);
    if (written) {
        *written = 0;
    }
    if (!job || !written || (!bytes && count != 0)) {
        return FALSE;
    }
    Log(job, "Write " + std::to_string(count));
    if (!Counts(job)) {
        return FALSE;
    }
    DWORD take = count;
    if (job->shortAfter != 0 && job->written + count > job->shortAfter) {
        take = static_cast<DWORD>(job->shortAfter - job->written);
    }
    std::ofstream out(job->file, std::ios::binary | std::ios::app);
    if (!out.write(static_cast<const char*>(bytes), take)) {
        return FALSE;
    }
    job->written += take;
    *written = take;
    return TRUE;
}

__attribute__((visibility("default"))) BOOL DrvSplStartPage(void* job) {
    return JobCall(job, "StartPage");
}

__attribute__((visibility("default"))) BOOL DrvSplEndPage(void* job) {
    return JobCall(job, "EndPage");
}

__attribute__((visibility("default"))) BOOL DrvSplEndDoc(void* job) {
    return JobCall(job, "EndDoc");
}

// Ends the job: the handle is gone afterwards.
__attribute__((visibility("default"))) BOOL DrvSplClose(void* handle) {
    const BOOL ok = JobCall(handle, "Close");
    delete static_cast<Job*>(handle);
    return ok;
}

} // extern "C"
