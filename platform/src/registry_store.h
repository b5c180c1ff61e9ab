// The registry hives of the machine: cached reads that follow other processes' writes, and
// locked atomic rewrites. The registry functions and the spooler both go through here.
#pragma once

#include "registry_hive.h"

#include <functional>
#include <memory>
#include <string>

namespace gryn::platform {

enum class HiveId { LocalMachine, CurrentUser };

// The host path of a hive of the current machine: registry/HKLM.hive, or
// registry/users/<user>.hive for the current user (an existing file of that user found
// without regard to case). Empty when no machine is set.
std::string HiveFile(HiveId id);
// HiveFile(HiveId::LocalMachine): the machine hive's host file ("" without a machine).
std::string MachineHiveFile();

// A snapshot of the hive stored in a host file, re-read when the file changed since it was
// cached (device, inode, size, modification time, and the bytes themselves while the file is
// younger than the clock's resolution), so one process sees another's writes. While the
// machine's shared count of stored-file writes (store_changes.h) stands as it was at the last
// look, the kept snapshot answers without a look at the file. A missing file is an empty hive. On failure
// answers null and sets *error: ERROR_CANTOPEN (no machine), ERROR_CANTREAD (the file cannot be read) or
// ERROR_BADDB (the file is damaged).
std::shared_ptr<const Hive> ReadHive(const std::string& file, DWORD* error);

// One read-modify-write of a hive under the file's StoreLock: reads the current hive, lets
// edit change a copy, and writes it back atomically when edit answers ERROR_SUCCESS. Any
// other answer of edit is answered back and nothing is written; edit answers an error only
// before it changes the hive (inside a store batch it changes the batch's copy in place, so
// every edit of the batch is kept or refused whole). Answers the ReadHive errors
// (a damaged file is left as it is) and ERROR_CANTWRITE when the file cannot be written.
DWORD EditHive(const std::string& file, const std::function<DWORD(Hive&)>& edit);

// Moves the count of GrynSpoolerChangeCount: a hive is about to change or changed.
void NoteHiveChange();
// Moves the count of GrynSpoolerChangeCount for a printer handle closed (no hive changed).
void NotePrinterClosed();

} // namespace gryn::platform
