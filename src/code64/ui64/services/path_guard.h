// The check of a path that the user-interface library read from an INI file, printer data or the
// registry before it writes, copies, deletes or loads what the path names: every user of the
// printer can change those stores, so a path is taken only when it resolves inside a folder the
// operation allows, names a file of an allowed kind and runs through no link. A refused path is
// reported: the operation answers its failure, the last error says why, and the refusal is kept
// for the caller (LastPathRefusal).
#pragma once

#include "platform/wintypes.h"

#include <initializer_list>
#include <string>
#include <string_view>

// Why a path was refused.
enum class PathRefusalReason {
    kNone,
    kBadForm,   // not a drive path "X:\...", a "." or ".." part, a device name, a stream or wildcard
    kOutside,   // not inside an allowed folder
    kExtension, // the file has no allowed extension
    kLink,      // the file, or a folder between the allowed folder and it, is a link
};

struct PathRefusal {
    PathRefusalReason reason = PathRefusalReason::kNone;
    std::u16string path;
    std::u16string operation;
};

// 1 when the path may be used: a plain drive path whose every part names itself (no "." or ".."
// part, no empty part, no part ending in '.' or a blank, no device name such as "CON" or
// "NUL.ini", no '/', second ':', wildcard or control character), inside one of the folders (a
// non-empty folder of the same plain form; the path may lie in a sub-folder), with one of the
// extensions (compared without regard to case; an empty list accepts any file), and neither it
// nor a folder between the allowed folder and it is a link. 0 otherwise: the last error is
// ERROR_INVALID_NAME for a bad form and ERROR_ACCESS_DENIED for the other reasons, and the
// refusal is kept with the operation's name.
int AcceptPath(LPCWSTR path, std::initializer_list<std::u16string_view> folders,
               std::initializer_list<std::u16string_view> extensions, std::u16string_view operation);

// The last refusal of this thread (reason kNone when none since ClearPathRefusal).
const PathRefusal& LastPathRefusal();
void ClearPathRefusal();
