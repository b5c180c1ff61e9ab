// The security of files and folders: the descriptor an entry has (its own or inherited from its
// nearest folder with a DACL), and the access checks of the file functions.
#pragma once

#include "file_meta.h"

#include "platform/winsec.h"

#include <string>
#include <vector>

namespace gryn::platform {

// The owner and DACL that govern a host entry.
struct EffectiveSecurity {
    SidBytes owner; // the entry's own owner; empty when none was set
    DaclKind dacl = DaclKind::Absent;
    std::vector<BYTE> acl; // the ACL when dacl is List
};
EffectiveSecurity EffectiveSecurityOf(const std::string& host, bool isDir);

// 0 when the calling thread's identity holds the access on the host entry, else
// ERROR_ACCESS_DENIED.
DWORD CheckEntryAccess(const std::string& host, bool isDir, ACCESS_MASK desired);
// Tells the observer a test set (GrynSetFileWriteObserver) of a write of the Windows path.
void NoteFileWrite(LPCWSTR path);
// Creating the host entry (not there yet) in its folder: FILE_ADD_FILE, or FILE_ADD_SUBDIRECTORY
// for a folder, on the folder.
DWORD CheckCreateAccess(const std::string& host, bool isDir);
// Deleting the host entry: DELETE on it, or FILE_DELETE_CHILD on its folder.
DWORD CheckDeleteAccess(const std::string& host, bool isDir);
// Writing a file that may not exist yet: write access when it exists, else creation.
DWORD CheckWriteOrCreateAccess(const std::string& host);
// Makes the calling thread's folder security scope (GrynBeginFolderSecurityOnce) read the folders
// again: called wherever the thread writes stored security or creates, removes or moves a folder.
void ForgetFolderSecurity();

} // namespace gryn::platform
