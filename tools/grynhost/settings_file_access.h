// The way from a settings file of this computer to the engine, which reads and writes Windows paths
// of the machine only: the file itself when it lies inside the machine, else a copy in the
// machine's temporary folder that lives no longer than the process.
#pragma once

#include "platform/wintypes.h"

#include <string>

// A settings file as the engine reaches it. For a file inside the machine (on one of its drives
// or shares) the engine works on the file itself and no copy is made. For a file elsewhere a
// private copy "C:\Windows\Temp\grynhost-<process id>.vst" is made: it is removed when the object
// goes, by the handlers of the signals that end the program (interrupt, terminate, hang-up, quit),
// and, for a process that was killed outright, by the next start of the host on the machine
// (RemoveStaleSettingsFileCopies).
class SettingsFileAccess {
  public:
    SettingsFileAccess() = default;
    ~SettingsFileAccess();
    SettingsFileAccess(const SettingsFileAccess&) = delete;
    SettingsFileAccess& operator=(const SettingsFileAccess&) = delete;

    // Opens the way to the host file for a restore (the file must be readable) or a save (an
    // existing file is brought in, so that its other sections are kept). False when the file
    // cannot be read or the copy cannot be made.
    bool Open(const std::string& file, bool forSave);
    // The Windows path the engine uses.
    LPCWSTR windows() const { return windows_.c_str(); }
    // After a save: a copy replaces the host file in one rename (a file inside the machine is
    // already written). False when it cannot be written; the host file is then as it was.
    bool Finish();

  private:
    void RemoveCopy();

    std::string file_;
    std::u16string windows_;
    std::string copy_; // host path of the copy; empty when the engine works on the file itself
};

// Removes the copies of settings files that hosts which no longer run left in the machine's
// temporary folder (killed before they could remove them). Called at each start on a machine.
void RemoveStaleSettingsFileCopies();
