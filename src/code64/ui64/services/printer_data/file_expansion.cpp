// The install programs of a model.
#include "printer_data/file_expansion.h"

#include "printer_data/safe_paths.h"
#include "contexts/ui_text.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winprocess.h"
#include "platform/winspool.h"
#include "platform/winsync.h"
#include "settings/engine/ui.h"

#include <string>
#include <vector>

namespace gryn::ui {

namespace {

// Reads the model INI for programs to start, checks each one against the printer driver's
// installed files and runs those that pass, one at a time. ExpandInstallFiles walks two groups of
// numbered entries, MayRun decides on a path and Run starts it, so no process is created before
// its check has passed. One InstallProgramRun record follows an entry from its key to its outcome.
// The global mutex is let go during each wait and taken back before the next entry.
constexpr WCHAR kSection[] = u"Expand File";
constexpr UINT kMaxEntries = 256;
constexpr DWORD kEntryChars = 261;
constexpr DWORD kErrorTimeout = 1460;
// How long the end of a program that was ended on time-out is waited for.
constexpr DWORD kEndWaitMs = 10000;

std::u16string Number(UINT value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string WithoutTrailingBackslash(std::u16string folder) {
    // The limit of three characters keeps a drive root whole: "C:\" stays as it is, while
    // "C:\drv\" becomes "C:\drv".
    while (folder.size() > 3 && folder.back() == u'\\') {
        folder.pop_back();
    }
    return folder;
}

// The installed files of the printer's driver (driver information level 3), as full paths of the
// driver directory.
std::vector<std::u16string> InstalledFiles(HANDLE printer, const std::u16string& driverDir) {
    std::vector<std::u16string> files;
    DWORD needed = 0;
    // This call has no buffer and is expected to fail; it only fetches the size. A size of 0 gives
    // an empty list, with which MayRun refuses every path.
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    if (needed == 0) {
        return files;
    }
    std::vector<BYTE> block(needed);
    if (!GetPrinterDriverW(printer, nullptr, 3, block.data(), needed, &needed)) {
        return files;
    }
    // The structure's strings lie in the same block, so the names are copied out before the block
    // is freed on return.
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(block.data());
    auto add = [&](std::u16string_view name) {
        if (name.empty()) {
            return;
        }
        // A relative name is joined without a separator, so driverDir must end in a backslash:
        // "C:\drv\" and "a.dll" give "C:\drv\a.dll".
        const bool absolute = name.starts_with(u"\\") || (name.size() > 1 && name[1] == u':');
        files.push_back(absolute ? std::u16string(name) : driverDir + std::u16string(name));
    };
    for (LPCWSTR name : {info->pDriverPath, info->pDataFile, info->pConfigFile, info->pHelpFile}) {
        add(WView(name));
    }
    // The names stand one behind the other, each with its own terminator, and an empty name ends
    // the list. From "a.dll" the step is 5 + 1 characters.
    for (LPCWSTR name = info->pDependentFiles; name && *name; name += WView(name).size() + 1) {
        add(WView(name));
    }
    return files;
}

// 1 when the entry may run: a path of the driver directory of an installed ".exe" file, no link.
bool MayRun(HANDLE printer, const std::u16string& driverDir, const std::u16string& path) {
    if (!AcceptPath(path.c_str(), {WithoutTrailingBackslash(driverDir)}, {u"exe"}, "ExpandInstallFiles")) {
        return false;
    }
    for (const std::u16string& file : InstalledFiles(printer, driverDir)) {
        // Whole paths are compared, so a different spelling of an installed file's path does not
        // match, apart from upper and lower case.
        if (EqualsNoCase(file, path)) {
            return true;
        }
    }
    ReportRefusedPath(path, "ExpandInstallFiles", PathRefusalReason::kOutside);
    return false;
}

// Starts the program hidden in the folder and waits for it without holding the global mutex.
void Run(const std::u16string& program, const std::u16string& folder, DWORD timeoutMs,
         InstallProgramRun& run) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to its command line, so it gets a writable array and not a literal.
    WCHAR commandLine[1] = {};
    if (!CreateProcessW(program.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &info)) {
        run.outcome = InstallProgramOutcome::kNotStarted;
        run.error = GetLastError();
        return;
    }
    // The count of released levels must reach RetakeGlobalMutex on every way out from here; the
    // failed start above returns before anything is released.
    const int levels = ReleaseGlobalMutexWholly();
    if (WaitForSingleObject(info.hProcess, timeoutMs) == WAIT_TIMEOUT) {
        TerminateProcess(info.hProcess, kErrorTimeout);
        // TerminateProcess does not wait for the end, so this second, bounded wait lets the exit
        // code settle before it is read.
        WaitForSingleObject(info.hProcess, kEndWaitMs);
        run.outcome = InstallProgramOutcome::kTimedOut;
        run.error = kErrorTimeout;
    }
    RetakeGlobalMutex(levels);
    GetExitCodeProcess(info.hProcess, &run.exitCode);
    CloseHandle(info.hProcess);
    if (run.outcome == InstallProgramOutcome::kTimedOut) {
        // The calls since the time-out may have changed the last error, so it is set again for the
        // caller.
        SetLastError(kErrorTimeout);
    }
}

} // namespace

void ExpandInstallFiles(SettingsContext* context, DWORD timeoutMs, std::vector<InstallProgramRun>* runs) {
    if (!context) {
        return;
    }
    const std::u16string modelIni(WView(ContextModelIniPath(context)));
    const UINT systemCount = GetPrivateProfileIntW(kSection, u"SystemDirfiles", 0, modelIni.c_str());
    const UINT driverCount = GetPrivateProfileIntW(kSection, u"DriverDirfiles", 0, modelIni.c_str());
    if (systemCount == 0 && driverCount == 0) {
        return;
    }
    const std::u16string driverDir(WView(ContextDriverDir(context)));
    WCHAR system[kEnginePathChars] = {};
    const UINT length = GetSystemDirectoryW(system, kEnginePathChars);
    // GetSystemDirectoryW gives 0 on failure and the needed size when the buffer is too small;
    // either leaves the folder empty, which refuses the SystemDir entries below.
    const std::u16string systemDir = length > 0 && length < kEnginePathChars ? system : u"";
    const HANDLE printer = ContextPrinterHandle(context);
    const struct {
        LPCWSTR prefix;
        UINT count;
        std::u16string folder;
    } groups[] = {{u"SystemDir", systemCount, systemDir},
                  {u"DriverDir", driverCount, WithoutTrailingBackslash(driverDir)}};
    for (const auto& group : groups) {
        // Numbering starts at 1 and a gap does not end the loop: with a count of 3 and no second
        // entry, 1 and 3 are still handled.
        for (UINT i = 1; i <= group.count && i <= kMaxEntries; ++i) {
            const std::u16string key = group.prefix + Number(i);
            WCHAR entry[kEntryChars] = {};
            GetPrivateProfileStringW(kSection, key.c_str(), u"", entry, kEntryChars, modelIni.c_str());
            if (entry[0] == 0) {
                continue;
            }
            InstallProgramRun run{key, driverDir + entry, group.folder};
            if (driverDir.empty() || group.folder.empty() || !MayRun(printer, driverDir, run.program)) {
                run.outcome = InstallProgramOutcome::kRefused;
                run.error = GetLastError();
            } else {
                // The record is input and output at once; this works because Run writes only the
                // outcome, error and exitCode, not the two strings it reads.
                Run(run.program, run.folder, timeoutMs, run);
            }
            if (runs) {
                runs->push_back(std::move(run));
            }
        }
    }
}

} // namespace gryn::ui
