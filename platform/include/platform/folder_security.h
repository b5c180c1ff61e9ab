// One operation's look-ups of the security stored with folders: an operation that opens, writes
// and replaces several files of the same folders reads each folder's stored security once.
#pragma once

#include "platform/wintypes.h"

// Opens a scope for the calling thread, or one more level of the scope it has open. Until the
// outermost level ends, the access checks of the thread's file functions read the security
// stored with each folder (the folders above an entry, and a folder checked as an entry itself)
// once and answer from that afterwards; a file's own security is read at every check. A change the
// thread makes (security written, a folder created, removed or moved) makes the folders be read
// again; a change another thread or process makes is seen once the scope ends.
PLATFORM_API void GrynBeginFolderSecurityOnce();

// Ends one level of the calling thread's scope; the outermost end forgets what was read.
PLATFORM_API void GrynEndFolderSecurityOnce();

namespace gryn {

// GrynBeginFolderSecurityOnce for the life of the object.
class FolderSecurityOnce {
  public:
    FolderSecurityOnce() { GrynBeginFolderSecurityOnce(); }
    ~FolderSecurityOnce() { GrynEndFolderSecurityOnce(); }
    FolderSecurityOnce(const FolderSecurityOnce&) = delete;
    FolderSecurityOnce& operator=(const FolderSecurityOnce&) = delete;
};

} // namespace gryn
