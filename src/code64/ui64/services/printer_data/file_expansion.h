// The install programs of a model: the entries of the "Expand File" section of the model INI,
// each started hidden with an empty command line and waited for, one after another.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <vector>

struct SettingsContext;

namespace gryn::ui {

// How long an install program may run before it is ended: 5 minutes.
inline constexpr DWORD kInstallProgramTimeoutMs = 300000;

// What became of one entry.
enum class InstallProgramOutcome {
    kRan,        // started and ended; exitCode holds its exit code
    kRefused,    // not a program of the driver that may run (reported, RefusedPaths)
    kNotStarted, // the start failed; error holds the last error
    kTimedOut,   // still running after the time-out: ended (exit code ERROR_TIMEOUT)
};

struct InstallProgramRun {
    std::u16string key;     // "SystemDir1", "DriverDir2", ...
    std::u16string program; // the program's path (the driver directory joined with the entry)
    std::u16string folder;  // the current directory it was started in
    InstallProgramOutcome outcome = InstallProgramOutcome::kRan;
    DWORD exitCode = 0;
    DWORD error = 0;
};

// Runs the install programs of the model INI's "Expand File" section: the "SystemDirfiles"
// entries "SystemDir1", ... in the system directory, then the "DriverDirfiles" entries
// "DriverDir1", ... in the driver directory (at most 256 of each; an empty or missing entry is
// skipped). An entry is run only when it is a path relative to the driver directory that stays
// inside it, names an ".exe" file that is one of the driver's installed files (driver information
// level 3) and runs through no link; another is refused and reported (RefusedPaths). Each program
// is started hidden, with an empty command line, no inherited handles and the caller's
// environment, and waited for at most timeoutMs; one still running then is ended and reported.
// While a program runs the calling thread holds no level of the global mutex (it is released
// wholly and taken again as often afterwards), so that a program that hangs holds up no other
// process; the caller must therefore not run this inside a stored-settings unit. What became of
// each entry is appended to *runs when given. Nothing for a null context.
void ExpandInstallFiles(SettingsContext* context, DWORD timeoutMs = kInstallProgramTimeoutMs,
                        std::vector<InstallProgramRun>* runs = nullptr);

} // namespace gryn::ui
