// The way from a settings file of this computer to the engine, which reads and writes Windows paths
// of the machine only: the file itself when it lies inside the machine; else, for a restore, the
// file's bytes in memory, and for a save a copy in the machine's temporary folder that lives no
// longer than the process.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>

// A settings file as the engine reaches it. For a file inside the machine (on one of its drives
// or shares) the engine works on the file itself and no copy is made. A restore of a file
// elsewhere reads its bytes into memory (never more than the engine reads of a settings file): no
// copy of it is written anywhere, so the secrets a file may hold never land in a file outside the
// printer's store. A save of a file elsewhere makes a private copy
// "C:\Windows\Temp\grynhost-<process id>.vst" of the existing file, which the engine rewrites: it
// is removed when the object goes, by the handlers of the signals that end the program
// (interrupt, terminate, hang-up, quit), and, for a process that was killed outright, by the next
// start of the host on the machine (RemoveStaleSettingsFileCopies).
class SettingsFileAccess {
  public:
    SettingsFileAccess() = default;
    ~SettingsFileAccess();
    SettingsFileAccess(const SettingsFileAccess&) = delete;
    SettingsFileAccess& operator=(const SettingsFileAccess&) = delete;

    // Opens the way to the host file for a restore (the file must be a readable file) or a save
    // (an existing file is brought in, so that its other sections are kept). False when the file
    // cannot be read or the copy cannot be made.
    bool Open(const std::string& file, bool forSave);
    // Whether the engine reaches the file by a Windows path (windows()); else a restore hands the
    // engine the file's bytes (bytes()).
    bool byPath() const { return !windows_.empty(); }
    // The Windows path the engine uses.
    LPCWSTR windows() const { return windows_.c_str(); }
    // The bytes of a file outside the machine opened for a restore; at most one byte more than the
    // engine reads, so that a larger file is refused as such.
    std::string_view bytes() const { return bytes_; }
    // After a save: a copy replaces the host file in one rename (a file inside the machine is
    // already written). False when it cannot be written; the host file is then as it was.
    bool Finish();

  private:
    void RemoveCopy();

    std::string file_;
    std::u16string windows_;
    std::string copy_;  // host path of the copy; empty when the engine works on the file itself
    std::string bytes_; // a restore's bytes of a file outside the machine; wiped at the end
};

// Removes the copies of settings files that hosts which no longer run left in the machine's
// temporary folder (killed before they could remove them). Called at each start on a machine.
void RemoveStaleSettingsFileCopies();
