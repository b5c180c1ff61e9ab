// The spooler's jobs: an application's start of a document makes a job on the printer, which
// lives until the document ends or the handle closes; GetJobW answers its record, and the output
// file the document named goes to the library that writes the job.
#include "platform/winspool.h"

#include "machine_state.h"
#include "platform/machine.h"
#include "spooler_internal.h"
#include "wide.h"

#include <map>
#include <mutex>
#include <utility>

using namespace gryn::platform;

namespace {

struct Job {
    std::u16string printerKey; // the key path of the job's printer
    std::u16string printerName;
    std::u16string driverName;
    std::u16string document;
    std::u16string datatype;
    std::u16string outputFile; // the file the document named for its output; empty when none
    std::u16string user;
    SYSTEMTIME submitted{};
};

// The jobs of the loaded machine; loading another machine starts an empty table.
struct JobTable {
    std::mutex lock;
    std::uint64_t generation = 0;
    DWORD nextId = 1;
    std::map<DWORD, Job> jobs;

    // Drops the jobs of a machine that is no longer loaded. Called with the lock held.
    void Refresh() {
        const std::uint64_t now = MachineGeneration();
        if (now != generation) {
            generation = now;
            nextId = 1;
            jobs.clear();
        }
    }
};

JobTable& Jobs() {
    static JobTable table;
    return table;
}

// The job of the id when it is a job of the printer; null otherwise. Called with the table's lock
// held (and the table refreshed).
const Job* FindJobOfPrinter(const JobTable& table, const PrinterObject& printer, DWORD id) {
    auto found = table.jobs.find(id);
    return found == table.jobs.end() || found->second.printerKey != printer.keyPath ? nullptr
                                                                                    : &found->second;
}

std::u16string DriverOfPrinter(const PrinterObject& printer) {
    DWORD rc = ERROR_SUCCESS;
    std::shared_ptr<const Hive> hive = ReadHive(HiveFile(HiveId::LocalMachine), &rc);
    const RegKey* key = hive ? hive->FindKey(printer.keyPath) : nullptr;
    return key ? StringValue(*key, u"Printer Driver") : std::u16string();
}

void LayoutJob(DWORD id, const Job& job, DWORD position, InfoPacker& p, JOB_INFO_2W& r) {
    r.JobId = id;
    r.pPrinterName = p.String(job.printerName);
    r.pMachineName = nullptr;
    r.pUserName = p.String(job.user);
    r.pDocument = p.String(job.document);
    r.pNotifyName = p.String(job.user);
    r.pDatatype = p.String(job.datatype);
    r.pPrintProcessor = p.String(u"winprint");
    r.pParameters = p.String(u"");
    r.pDriverName = p.String(job.driverName);
    r.Status = JOB_STATUS_SPOOLING;
    r.Priority = 1;
    r.Position = position;
    r.Submitted = job.submitted;
}

} // namespace

namespace gryn::platform {

void EndJobOfPrinter(PrinterObject& printer) {
    JobTable& table = Jobs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.Refresh();
    if (printer.jobId != 0) {
        table.jobs.erase(printer.jobId);
        printer.jobId = 0;
    }
}

} // namespace gryn::platform

namespace gryn::machine {

PLATFORM_EXPORT std::u16string JobOutputFile(HANDLE printer, DWORD jobId) {
    std::shared_ptr<PrinterObject> object = LookupPrinter(printer);
    if (!object) {
        return {};
    }
    JobTable& table = Jobs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.Refresh();
    const Job* job = FindJobOfPrinter(table, *object, jobId);
    return job ? job->outputFile : std::u16string();
}

} // namespace gryn::machine

PLATFORM_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    DWORD rc = printer ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    if (rc == ERROR_SUCCESS && Level != 1) {
        rc = ERROR_INVALID_LEVEL;
    }
    if (rc == ERROR_SUCCESS && !pDocInfo) {
        rc = ERROR_INVALID_PARAMETER;
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return 0;
    }
    const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(pDocInfo);
    Job job;
    job.printerKey = printer->keyPath;
    job.printerName = printer->name;
    job.driverName = DriverOfPrinter(*printer);
    job.document = View(doc->pDocName);
    job.datatype = doc->pDatatype ? std::u16string(View(doc->pDatatype)) : std::u16string(u"RAW");
    job.outputFile = View(doc->pOutputFile);
    job.user = UserName();
    GetSystemTime(&job.submitted);

    JobTable& table = Jobs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.Refresh();
    if (printer->jobId != 0 && table.jobs.count(printer->jobId) != 0) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    const DWORD id = table.nextId++;
    table.jobs.emplace(id, std::move(job));
    printer->jobId = id;
    return id;
}

PLATFORM_API BOOL EndDocPrinter(HANDLE hPrinter) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    if (!printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    JobTable& table = Jobs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.Refresh();
    if (printer->jobId == 0 || table.jobs.erase(printer->jobId) == 0) {
        printer->jobId = 0;
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return FALSE;
    }
    printer->jobId = 0;
    return TRUE;
}

PLATFORM_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    DWORD rc = printer ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    if (rc == ERROR_SUCCESS && Level != 2) {
        rc = ERROR_INVALID_LEVEL;
    }
    if (rc == ERROR_SUCCESS && !pcbNeeded) {
        rc = ERROR_INVALID_PARAMETER;
    }
    Job job;
    DWORD position = 0;
    if (rc == ERROR_SUCCESS) {
        JobTable& table = Jobs();
        std::lock_guard<std::mutex> hold(table.lock);
        table.Refresh();
        if (const Job* found = FindJobOfPrinter(table, *printer, JobId); !found) {
            rc = ERROR_INVALID_PARAMETER;
        } else {
            job = *found;
            for (const auto& [id, other] : table.jobs) {
                if (other.printerKey == printer->keyPath && id <= JobId) {
                    ++position;
                }
            }
        }
    }
    if (rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return FALSE;
    }
    return PackInfo<JOB_INFO_2W>(pJob, cbBuf, pcbNeeded, [&](InfoPacker& p, JOB_INFO_2W& r) {
        LayoutJob(JobId, job, position, p, r);
    });
}
