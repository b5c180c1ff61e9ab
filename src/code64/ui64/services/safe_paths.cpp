// Checks on paths from outside the library, and the report of the paths refused.
#include "safe_paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/services.h"

#include <algorithm>
#include <mutex>

namespace {

// Counts the terminator: the folder buffers hold 260 characters, and IsAcceptedFolderValue refuses
// 260 or more, so 259 is the longest value taken.
constexpr std::size_t kPathChars = 260;
constexpr std::size_t kMaxRefusals = 64;

// Held around each use of Refusals() in this file; both are function statics, built on first call,
// so a report made during another file's static initialisation still finds them.
std::mutex& RefusalLock() {
    static std::mutex lock;
    return lock;
}
std::vector<RefusedPath>& Refusals() {
    static std::vector<RefusedPath> refusals;
    return refusals;
}

// Folds ASCII letters only, whatever the locale; other letters must match exactly in EqualNoCase.
char16_t Upper(char16_t c) {
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

// A part that names a device wherever it stands: the name before its first dot, without
// trailing blanks.
bool IsDeviceName(std::u16string_view part) {
    // Without a dot, find gives npos and the whole part is taken. "COM1 .txt" gives "COM1 ", which
    // the loop trims to "COM1".
    std::u16string_view base = part.substr(0, part.find(u'.'));
    while (!base.empty() && base.back() == u' ') {
        base.remove_suffix(1);
    }
    for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (EqualNoCase(base, device)) {
            return true;
        }
    }
    // The size test comes first so that base[3] exists; "COM0" matches, "COM10" does not.
    if (base.size() == 4 &&
        (EqualNoCase(base.substr(0, 3), u"COM") || EqualNoCase(base.substr(0, 3), u"LPT")) &&
        base[3] >= u'0' && base[3] <= u'9') {
        return true;
    }
    return false;
}

// The parts after "X:\"; false when one of them is not a name we take.
bool SplitParts(std::u16string_view path, std::vector<std::u16string_view>* parts) {
    // The caller must have checked the "X:\" prefix. For a bare root such as "C:\" the loop never
    // runs and the list stays empty, which counts as success.
    std::size_t start = 3;
    while (start < path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        const std::u16string_view part = path.substr(start, end - start);
        // The empty test must stay ahead of back(). A doubled backslash, as in "C:\a\\b", yields
        // an empty part and is refused here.
        if (part.empty() || part == u"." || part == u".." || part.back() == u'.' || part.back() == u' ' ||
            IsDeviceName(part)) {
            return false;
        }
        for (char16_t c : part) {
            // Refusing the colon keeps out stream names such as "a.vsd:x"; refusing "/" leaves the
            // backslash as the only separator.
            if (c < 0x20 || std::u16string_view(u"<>:\"/|?*").find(c) != std::u16string_view::npos) {
                return false;
            }
        }
        // The parts are views into the caller's text and must not outlive it.
        parts->push_back(part);
        start = end + 1;
    }
    return true;
}

bool IsLink(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // count as a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The path without a trailing backslash (the drive root keeps its own).
std::u16string_view WithoutTrailingSlash(std::u16string_view path) {
    // Stops at three characters because "C:" without its backslash means the current folder of
    // that drive.
    while (path.size() > 3 && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    return path;
}

// 1 when the path is the root or lies inside it.
bool IsInside(std::u16string_view path, std::u16string_view root, bool mayBeRoot) {
    root = WithoutTrailingSlash(root);
    if (root.empty() || path.size() < root.size() || !EqualNoCase(path.substr(0, root.size()), root)) {
        return false;
    }
    if (path.size() == root.size()) {
        return mayBeRoot;
    }
    // A matching prefix must end at a separator: "C:\_grynx\a" starts with "C:\_gryn", but the
    // next character is "x", so it is outside. A drive root already ends in its backslash.
    return root.back() == u'\\' || path[root.size()] == u'\\';
}

std::u16string Text(const WCHAR* buffer) {
    return buffer ? std::u16string(buffer) : std::u16string();
}

} // namespace

int IsAcceptedFolderValue(std::u16string_view folder) {
    folder = WithoutTrailingSlash(folder);
    if (folder.size() < 3 || folder.size() >= kPathChars || folder[1] != u':' || folder[2] != u'\\' ||
        Upper(folder[0]) < u'A' || Upper(folder[0]) > u'Z' || !IsSafeDataFolder(folder)) {
        return 0;
    }
    std::vector<std::u16string_view> parts;
    if (!SplitParts(folder, &parts)) {
        return 0;
    }
    // For "C:\a\b" this tests "C:\a", then "C:\a\b". Testing the full path alone would miss a link
    // in the middle, as the system follows it silently. Parts that don't exist yet pass, so a file
    // about to be created can be accepted.
    std::u16string walked(folder.substr(0, 2));
    for (std::u16string_view part : parts) {
        walked += u'\\';
        walked += part;
        if (IsLink(walked)) {
            return 0;
        }
    }
    return 1;
}

int IsAcceptedDataFolder(std::u16string_view folder) {
    folder = WithoutTrailingSlash(folder);
    const std::size_t slash = folder.rfind(u'\\');
    // "D:\x\_gryn" passes and "D:\_gryn\x" does not; a drive root has an empty last part and
    // fails.
    return IsAcceptedFolderValue(folder) && slash != std::u16string_view::npos &&
                   EqualNoCase(folder.substr(slash + 1), kDataFolderName)
               ? 1
               : 0;
}

int CheckDataPath(HANDLE printer, std::u16string_view path, PathUse use,
                  std::initializer_list<std::u16string_view> extensions, bool mayBeRoot, const char* what) {
    bool accepted = IsAcceptedFolderValue(path) == 1;
    if (accepted && extensions.size() > 0) {
        const std::size_t slash = path.rfind(u'\\');
        const std::size_t dot = path.rfind(u'.');
        // The dot must follow the last backslash, so in "C:\a.vsd\b" the folder's dot is not taken
        // for an extension.
        accepted = dot != std::u16string_view::npos && dot > slash &&
                   std::any_of(extensions.begin(), extensions.end(),
                               [&](std::u16string_view e) { return EqualNoCase(path.substr(dot + 1), e); });
    }
    if (accepted) {
        // Zeroed so that a lookup that writes nothing leaves an empty text, which the folder
        // checks below refuse.
        WCHAR shared[kPathChars] = {};
        WCHAR user[kPathChars] = {};
        WCHAR driver[kPathChars] = {};
        SharedDataDirP(printer, shared, kPathChars);
        UserDataDirP(printer, user, kPathChars);
        const std::u16string roots[] = {Text(shared), Text(user)};
        accepted = std::any_of(std::begin(roots), std::end(roots), [&](const std::u16string& root) {
            return IsAcceptedDataFolder(root) && IsInside(path, root, mayBeRoot);
        });
        // The driver folder is looked up only when both data folders have failed; writes, and
        // calls without a printer, never reach it.
        if (!accepted && use == PathUse::kRead && printer) {
            DriverDirOfPrinter(printer, driver);
            accepted = IsAcceptedFolderValue(Text(driver)) && IsInside(path, Text(driver), false);
        }
    }
    if (!accepted) {
        ReportRefusedPath(path, what);
        return 0;
    }
    return 1;
}

void ReportRefusedPath(std::u16string_view path, const char* what) {
    {
        // The inner block releases the lock before the last error is set, which comes last so that
        // nothing done while recording can overwrite it.
        std::lock_guard guard(RefusalLock());
        auto& refusals = Refusals();
        if (refusals.size() == kMaxRefusals) {
            refusals.erase(refusals.begin());
        }
        refusals.push_back(RefusedPath{std::u16string(path), what ? what : ""});
    }
    SetLastError(ERROR_ACCESS_DENIED);
}

std::vector<RefusedPath> RefusedPaths() {
    // The copy is made under the lock, so the caller can read it while other threads report.
    std::lock_guard guard(RefusalLock());
    return Refusals();
}

void ClearRefusedPaths() {
    std::lock_guard guard(RefusalLock());
    Refusals().clear();
}
