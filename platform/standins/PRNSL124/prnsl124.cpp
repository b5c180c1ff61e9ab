// The spool library stand-in: every byte a job is given goes to its job file, and every call of a
// job to the printer's own file is appended to the call log beside it ("<job file>.log"). The job
// file is the output file that the job's document named when it started (a Windows path of the
// machine, or a path of the host starting with '/'), else the one the printer data "GrynJobFile"
// names (a Windows path of the machine). A job holds the machine's named mutex of its file from
// its start to its close, so the jobs of all processes to one file are written one after another,
// each whole, as a spooler sends the jobs of a port. Test switches, from the printer data
// (REG_DWORD) or else the machine settings section [PRNSL124]: "ShortWriteAfter" N makes the write
// that would pass N bytes of the job write only up to N; "FailCall" N makes the job's call N
// (StartDoc counts as 1) fail. Built also without DrvSplStartDocEx and without DrvSplWritePrinter
// (same source, fewer exports).
// The job file and its log stay open from the start of the job to its close, and what a job is
// given is gathered in memory and written in large blocks: when a block is full, and at each start
// and end of a page, the end of the document and the close, so that the files hold every call
// before it at those points. A block that cannot be written fails the call that writes it and
// every later call of the job.
#include "contracts/output_library_api.h"
#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winsec.h"
#include "platform/winspool.h"
#include "platform/winsync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The size of the blocks the job's bytes are written in.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

struct Job {
    std::string file;
    std::string log;       // empty: the calls are not logged
    HANDLE lock = nullptr; // the named mutex of the file, owned for the job
    DWORD jobId = 0;
    unsigned long long written = 0;
    unsigned long long calls = 0;
    unsigned long long shortAfter = 0; // 0: off
    unsigned long long failCall = 0;   // 0: off
    int fd = -1;                       // the job file, open for the job (-1: not open)
    int logFd = -1;                    // the log, open for appending (-1: not open)
    std::string bytes;                 // bytes of the job not yet in its file
    std::string lines;                 // lines of the log not yet in it
    bool lost = false;                 // bytes the job took did not reach its file
};

// Writes all of the bytes to the file; false when the file takes them not all.
bool WriteAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        count -= static_cast<std::size_t>(done);
    }
    return true;
}

// Writes the gathered lines into the log; a log that cannot be written loses them.
void FlushLog(Job* job) {
    if (job->logFd >= 0 && !job->lines.empty()) {
        WriteAll(job->logFd, job->lines.data(), job->lines.size());
    }
    job->lines.clear();
}

// Writes the gathered bytes into the job file and the lines into the log; false when the job
// file does not take the bytes, then and from then on (the bytes are dropped: the job has failed,
// and every later call of it says so).
bool Flush(Job* job) {
    FlushLog(job);
    if (!job->bytes.empty() && (job->fd < 0 || !WriteAll(job->fd, job->bytes.data(), job->bytes.size()))) {
        job->lost = true;
    }
    job->bytes.clear();
    return !job->lost;
}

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
std::string PrinterJobFile(HANDLE printer) {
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

// The host path of the output file the job's document named: a path of the host as it is, a
// Windows path mapped into the machine; empty when it named none.
std::string DocumentOutputFile(HANDLE printer, DWORD jobId) {
    const std::u16string named = gryn::machine::JobOutputFile(printer, jobId);
    if (named.empty()) {
        return {};
    }
    return named[0] == u'/' ? gryn::machine::Utf8(named) : gryn::machine::HostPath(named);
}

// Waits for and takes the lock of a job file: a named mutex of the machine for the file (by its
// host path made canonical, so two spellings of one file share it), which every user of the
// machine may take. A previous owner that ended without closing its job (a killed print) hands the
// lock on, and its half-written job is overwritten. Null (with the last error) when the mutex
// cannot be made or waited on; the handle is the caller's to release and close.
HANDLE LockJobFile(const std::string& file) {
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(file, ec).string();
    if (ec) {
        key = file;
    }
    std::u16string name = u"Global\\GrynJobFile ";
    for (unsigned char c : key) {
        // The bytes one for one: the name only has to be the same for the same file.
        name.push_back(c == '\\' ? u'/' : static_cast<char16_t>(c));
    }
    SECURITY_DESCRIPTOR descriptor{};
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
    HANDLE mutex = CreateMutexW(&attributes, FALSE, name.c_str());
    if (!mutex) {
        return nullptr;
    }
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        const DWORD error = GetLastError();
        CloseHandle(mutex);
        SetLastError(error);
        return nullptr;
    }
    return mutex;
}

// Ends the job: what it gathered is written, its files closed, its lock let go and the handle is
// gone. False when the job file does not take the gathered bytes.
bool EndJob(Job* job) {
    const bool flushed = Flush(job);
    if (job->fd >= 0) {
        ::close(job->fd);
    }
    if (job->logFd >= 0) {
        ::close(job->logFd);
    }
    if (job->lock) {
        ReleaseMutex(job->lock);
        CloseHandle(job->lock);
    }
    delete job;
    return flushed;
}

void Log(Job* job, const std::string& line) {
    if (job && job->logFd >= 0) {
        job->lines += line;
        job->lines += '\n';
    }
}

// Counts the call; false when it is the one the switch fails.
bool Counts(Job* job) {
    return ++job->calls != job->failCall;
}

void* StartDoc(HANDLE printer, DWORD jobId, const char* name) {
    auto* job = new Job;
    job->file = DocumentOutputFile(printer, jobId);
    if (job->file.empty()) {
        job->file = PrinterJobFile(printer);
        job->log = job->file.empty() ? std::string() : job->file + ".log";
    }
    job->jobId = jobId;
    job->shortAfter = Switch(printer, u"GrynSplShortWriteAfter", "ShortWriteAfter");
    job->failCall = Switch(printer, u"GrynSplFailCall", "FailCall");
    if (job->file.empty()) {
        EndJob(job);
        return nullptr;
    }
    job->lock = LockJobFile(job->file);
    if (!job->lock) {
        EndJob(job);
        return nullptr;
    }
    if (!job->log.empty()) {
        job->logFd = ::open(job->log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    }
    Log(job, std::string(name) + " " + std::to_string(jobId));
    // The file is emptied through a handle of its own, closed at once, and the job written through
    // another: a file system that writes out at the close of a handle what was written since that
    // handle emptied the file (ext4) would otherwise write out the whole job at its end, and the
    // next job's emptying of the file would wait for the disk.
    if (Counts(job)) {
        const int emptied = ::open(job->file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (emptied >= 0 && ::close(emptied) == 0) {
            job->fd = ::open(job->file.c_str(), O_WRONLY | O_CLOEXEC);
        }
    }
    if (job->fd < 0) {
        EndJob(job);
        return nullptr;
    }
    return job;
}

// A call of the job other than a write: logged and counted; what the job gathered is written.
BOOL JobCall(void* handle, const char* name) {
    auto* job = static_cast<Job*>(handle);
    if (!job) {
        return FALSE;
    }
    Log(job, name);
    const bool counted = Counts(job);
    return Flush(job) && counted ? TRUE : FALSE;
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
    if (job->logFd >= 0) {
        // "Write N", written into the gathered lines where they end.
        char number[16];
        const auto made = std::to_chars(number, number + sizeof number, count);
        job->lines.append("Write ");
        job->lines.append(number, made.ptr);
        job->lines.push_back('\n');
    }
    if (!Counts(job) || job->lost) {
        FlushLog(job);
        return FALSE;
    }
    DWORD take = count;
    if (job->shortAfter != 0 && job->written + count > job->shortAfter) {
        take = static_cast<DWORD>(job->shortAfter - job->written);
    }
    // A full block goes out first; bytes of a block's size or more go out at once.
    if (job->bytes.size() + take > kBlockBytes && !Flush(job)) {
        return FALSE;
    }
    if (take >= kBlockBytes) {
        if (!WriteAll(job->fd, static_cast<const char*>(bytes), take)) {
            job->lost = true;
            return FALSE;
        }
    } else {
        if (job->bytes.capacity() < kBlockBytes) {
            job->bytes.reserve(kBlockBytes);
        }
        job->bytes.append(static_cast<const char*>(bytes), take);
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
    if (handle && !EndJob(static_cast<Job*>(handle))) {
        return FALSE;
    }
    return ok;
}

} // extern "C"
