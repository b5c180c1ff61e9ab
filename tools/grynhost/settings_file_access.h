// The way from a settings file of this computer to the engine, which reads and writes Windows paths
// of the machine only: the file itself when it lies inside the machine; else the file's bytes in
// memory, and for a save the new bytes written where the file is.
#pragma once

#include "platform/wintypes.h"

#include <string>
#include <string_view>

// A settings file as the engine reaches it. For a file inside the machine (on one of its drives
// or shares) the engine works on the file itself. A file elsewhere is read into memory (at most
// one byte more than the engine takes of a settings file), and a save hands the engine those bytes
// and writes the bytes it hands back over the file, through a temporary file beside it in the
// file's own folder: no copy of the file is made in the machine, so the secrets a file may hold
// never land in a file outside the printer's store.
class SettingsFileAccess {
  public:
    SettingsFileAccess() = default;
    ~SettingsFileAccess();
    SettingsFileAccess(const SettingsFileAccess&) = delete;
    SettingsFileAccess& operator=(const SettingsFileAccess&) = delete;

    // Opens the way to the host file for a restore (the file must be a readable file) or a save (a
    // file that is there must be a readable file: its bytes are read, so that its other sections
    // are kept; a missing one starts empty). False when the file cannot be read.
    bool Open(const std::string& file, bool forSave);
    // Whether the engine reaches the file by a Windows path (windows()); else it takes the file's
    // bytes (bytes()).
    bool byPath() const { return !windows_.empty(); }
    // The Windows path the engine uses.
    LPCWSTR windows() const { return windows_.c_str(); }
    // The bytes of a file outside the machine (empty for a missing file to be saved); one byte more
    // than the engine takes when the file is larger, so that it is refused as such.
    std::string_view bytes() const { return bytes_; }
    // After a save of a file outside the machine: the saved bytes replace the host file in one
    // rename of a temporary file beside it, which keeps the file's permissions (a new file gets
    // those of a new file of the process). False when they cannot be written; the host file is then
    // as it was. A file inside the machine is already written: true.
    bool Finish(const std::string& saved);

  private:
    std::string file_;
    std::u16string windows_;
    std::string bytes_; // the bytes of a file outside the machine; wiped at the end
};
