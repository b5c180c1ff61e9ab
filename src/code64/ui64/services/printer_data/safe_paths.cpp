// Checks on paths from outside the library, and the report of the paths refused.
#include "printer_data/safe_paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <algorithm>
#include <mutex>

namespace gryn::ui {

namespace {

using std::u16string_view;

constexpr std::size_t kPathChars = 260;
constexpr std::size_t kMaxRefusals = 64;

std::mutex& RefusalLock() {
    static std::mutex lock;
    return lock;
}
std::vector<PathRefusal>& Refusals() {
    static std::vector<PathRefusal> refusals;
    return refusals;
}

void Record(PathRefusalReason reason, u16string_view path, const char* what) {
    std::lock_guard guard(RefusalLock());
    auto& refusals = Refusals();
    if (refusals.size() == kMaxRefusals) {
        refusals.erase(refusals.begin());
    }
    refusals.push_back(PathRefusal{reason, std::u16string(path), what ? what : ""});
}

char16_t Upper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// A part that names a device wherever it stands: the name before its first dot, without
// trailing blanks ("NUL.ini" and "nul .vsd" are NUL).
bool IsDeviceName(u16string_view part) {
    u16string_view base = part.substr(0, part.find(u'.'));
    while (!base.empty() && base.back() == u' ') {
        base.remove_suffix(1);
    }
    for (u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (EqualsNoCase(base, device)) {
            return true;
        }
    }
    return base.size() == 4 &&
           (EqualsNoCase(base.substr(0, 3), u"COM") || EqualsNoCase(base.substr(0, 3), u"LPT")) &&
           base[3] >= u'0' && base[3] <= u'9';
}

bool IsPlainPart(u16string_view part) {
    if (part.empty() || part.back() == u'.' || part.back() == u' ' || IsDeviceName(part)) {
        return false; // also "." and "..", which end in a dot
    }
    return std::none_of(part.begin(), part.end(), [](char16_t c) {
        return c < 0x20 || u16string_view(u"<>:\"/|?*").find(c) != u16string_view::npos;
    });
}

// The path without a trailing backslash (the drive root keeps its own).
u16string_view WithoutTrailingSlash(u16string_view path) {
    while (path.size() > 3 && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    return path;
}

// The one form check: "X:\a\b" (no trailing backslash but the root's), shorter than a full path
// buffer, whose every part names itself.
bool IsPlainDrivePath(u16string_view path) {
    if (path.size() < 3 || path.size() >= kPathChars || path[1] != u':' || path[2] != u'\\' ||
        Upper(path[0]) < u'A' || Upper(path[0]) > u'Z') {
        return false;
    }
    for (std::size_t start = 3; start < path.size();) {
        std::size_t end = path.find(u'\\', start);
        if (end == u16string_view::npos) {
            end = path.size();
        }
        if (!IsPlainPart(path.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool IsLink(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The one link walk: true when any existing part of a plain drive path, from the drive down to
// the path itself, is a link.
bool RunsThroughLink(u16string_view path) {
    for (std::size_t at = 4; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == u'\\') {
            if (IsLink(std::u16string(path.substr(0, at)))) {
                return true;
            }
        }
    }
    return false;
}

// True when the path is the folder (only with mayBeRoot) or lies inside it; the folder must be of
// the plain form.
bool IsInside(u16string_view path, u16string_view folder, bool mayBeRoot) {
    folder = WithoutTrailingSlash(folder);
    if (!IsPlainDrivePath(folder) || path.size() < folder.size() ||
        !EqualsNoCase(path.substr(0, folder.size()), folder)) {
        return false;
    }
    if (path.size() == folder.size()) {
        return mayBeRoot;
    }
    return folder.back() == u'\\' || path[folder.size()] == u'\\';
}

// True for a file with one of the extensions (any file when the list is empty); a name that
// only is an extension (".vsd") has none.
bool HasExtension(u16string_view path, std::initializer_list<u16string_view> extensions) {
    if (extensions.size() == 0) {
        return true;
    }
    const u16string_view file = path.substr(path.rfind(u'\\') + 1);
    const std::size_t dot = file.rfind(u'.');
    if (dot == u16string_view::npos || dot == 0) {
        return false;
    }
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](u16string_view allowed) { return EqualsNoCase(file.substr(dot + 1), allowed); });
}

// The one check under both AcceptPath and CheckDataPath: form, place, kind, then links.
template <typename InsideTest>
PathRefusalReason Examine(u16string_view path, InsideTest inside,
                          std::initializer_list<u16string_view> extensions) {
    if (!IsPlainDrivePath(path)) {
        return PathRefusalReason::kBadForm;
    }
    if (!inside(path)) {
        return PathRefusalReason::kOutside;
    }
    if (!HasExtension(path, extensions)) {
        return PathRefusalReason::kExtension;
    }
    if (RunsThroughLink(path)) {
        return PathRefusalReason::kLink;
    }
    return PathRefusalReason::kNone;
}

std::u16string Text(const WCHAR* buffer) {
    return buffer ? std::u16string(buffer) : std::u16string();
}

} // namespace

int IsAcceptedFolderValue(u16string_view folder) {
    folder = WithoutTrailingSlash(folder);
    return IsPlainDrivePath(folder) && !RunsThroughLink(folder) ? 1 : 0;
}

int IsAcceptedDataFolder(u16string_view folder) {
    folder = WithoutTrailingSlash(folder);
    const std::size_t slash = folder.rfind(u'\\');
    return IsAcceptedFolderValue(folder) && slash != u16string_view::npos &&
                   EqualsNoCase(folder.substr(slash + 1), kDataFolderName)
               ? 1
               : 0;
}

int AcceptPath(LPCWSTR path, std::initializer_list<u16string_view> folders,
               std::initializer_list<u16string_view> extensions, const char* what) {
    const u16string_view text = path ? u16string_view(path) : u16string_view();
    PathRefusalReason reason = PathRefusalReason::kBadForm;
    if (text.size() >= 4 && text.back() != u'\\') {
        reason = Examine(
            text,
            [&](u16string_view p) {
                return std::any_of(folders.begin(), folders.end(),
                                   [&](u16string_view folder) { return IsInside(p, folder, false); });
            },
            extensions);
    }
    if (reason == PathRefusalReason::kNone) {
        return 1;
    }
    Record(reason, text, what);
    SetLastError(reason == PathRefusalReason::kBadForm ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED);
    return 0;
}

int CheckDataPath(HANDLE printer, u16string_view path, PathUse use,
                  std::initializer_list<u16string_view> extensions, bool mayBeRoot, const char* what) {
    const u16string_view value = WithoutTrailingSlash(path);
    const PathRefusalReason reason = Examine(
        value,
        [&](u16string_view p) {
            WCHAR shared[kPathChars] = {};
            WCHAR user[kPathChars] = {};
            SharedDataDirP(printer, shared, kPathChars);
            UserDataDirP(printer, user, kPathChars);
            for (const std::u16string& root : {Text(shared), Text(user)}) {
                if (IsAcceptedDataFolder(root) && IsInside(p, root, mayBeRoot)) {
                    return true;
                }
            }
            if (use != PathUse::kRead || !printer) {
                return false;
            }
            WCHAR driver[kPathChars] = {};
            DriverDirOfPrinter(printer, driver);
            return IsAcceptedFolderValue(Text(driver)) && IsInside(p, Text(driver), false);
        },
        extensions);
    if (reason == PathRefusalReason::kNone) {
        return 1;
    }
    ReportRefusedPath(path, what, reason);
    return 0;
}

void ReportRefusedPath(u16string_view path, const char* what, PathRefusalReason reason) {
    Record(reason == PathRefusalReason::kNone ? PathRefusalReason::kOutside : reason, path, what);
    SetLastError(ERROR_ACCESS_DENIED);
}

std::vector<PathRefusal> RefusedPaths() {
    std::lock_guard guard(RefusalLock());
    return Refusals();
}

PathRefusal LastPathRefusal() {
    std::lock_guard guard(RefusalLock());
    return Refusals().empty() ? PathRefusal{} : Refusals().back();
}

void ClearRefusedPaths() {
    std::lock_guard guard(RefusalLock());
    Refusals().clear();
}

} // namespace gryn::ui
