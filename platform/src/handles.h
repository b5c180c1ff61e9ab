// The handle table of the process: kernel objects (files, mappings, searches, mutexes,
// tokens, printers, processes, the processes it started) behind HANDLE values.
#pragma once

#include "platform/wintypes.h"

#include <memory>

namespace gryn::platform {

enum class ObjectKind { File, Mapping, Find, Mutex, Token, Printer, Process, ChildProcess };

struct KernelObject {
    explicit KernelObject(ObjectKind k) : kind(k) {}
    virtual ~KernelObject() = default;
    const ObjectKind kind;
};

// Puts an object into the table and answers its new handle (null when the table is full).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);
// The object of a handle when it is of the given kind; null otherwise (last error untouched).
std::shared_ptr<KernelObject> LookupHandle(HANDLE h, ObjectKind kind);
template <class T> std::shared_ptr<T> LookupAs(HANDLE h, ObjectKind kind) {
    return std::static_pointer_cast<T>(LookupHandle(h, kind));
}
// Takes the handle out of the table; the object goes when its last user lets it go. Answers
// false when the handle is not in the table (or is of another kind, when one is given).
bool RemoveHandle(HANDLE h);
bool RemoveHandleOfKind(HANDLE h, ObjectKind kind);

} // namespace gryn::platform
