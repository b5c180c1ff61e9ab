// The check of paths read from stores that every user of the printer can change.
#include "path_guard.h"

#include "platform/winbase.h"
#include "platform/winfile.h"

#include <array>

namespace {

using std::u16string_view;

// Each thread keeps its own refusal. An accepted path does not clear it, so a caller that wants to
// know about one operation calls ClearPathRefusal first.
thread_local PathRefusal t_refusal;

// Folds the letters a to z alone, independent of the locale; accented letters that differ in case
// stay different, which can refuse a path but not widen a match.
char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool EqualNoCase(u16string_view a, u16string_view b) {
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

bool IsDeviceName(u16string_view part) {
    // The base name before the first '.' decides, whatever the extension ("NUL.ini" is NUL).
    const u16string_view base = part.substr(0, part.find(u'.'));
    static constexpr std::array<u16string_view, 6> kPlain = {u"CON", u"PRN",    u"AUX",
                                                             u"NUL", u"CONIN$", u"CONOUT$"};
    for (u16string_view name : kPlain) {
        if (EqualNoCase(base, name)) {
            return true;
        }
    }
    // The base must have exactly four characters: "COM1.txt" is a device, "COM10" is not.
    return base.size() == 4 && base[3] >= u'0' && base[3] <= u'9' &&
           (EqualNoCase(base.substr(0, 3), u"COM") || EqualNoCase(base.substr(0, 3), u"LPT"));
}

// Windows drops dots and blanks at the end of a name, so "a." would open "a". The same test turns
// away "." and "..", which end in a dot.
bool IsPlainPart(u16string_view part) {
    return !part.empty() && part.back() != u'.' && part.back() != u' ' && !IsDeviceName(part);
}

// "X:\a\b" (a folder may be the drive's root "X:\" or end in one backslash) whose every part
// names itself.
bool IsPlainDrivePath(u16string_view path) {
    // The length is tested first, so that the characters at 1 and 2 exist when they are read.
    if (path.size() < 3 || path.size() >= 260 || path[1] != u':' || path[2] != u'\\') {
        return false;
    }
    const char16_t letter = Upper(path[0]);
    if (letter < u'A' || letter > u'Z') {
        return false;
    }
    // Starts behind the drive's colon, so that any further colon, as in the stream name "a.txt:s",
    // is refused.
    for (std::size_t i = 2; i < path.size(); ++i) {
        const char16_t c = path[i];
        if (c < 0x20 || c == u':' || c == u'/' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|') {
            return false;
        }
    }
    // In "X:\a\\b" the second part is empty and fails. One backslash at the end passes, because
    // start then equals the size and the loop ends; for "X:\" it does not run at all.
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

u16string_view WithoutTrailingBackslash(u16string_view folder) {
    // Stops at three characters, so that the root "X:\" keeps the backslash IsPlainDrivePath asks
    // for.
    while (folder.size() > 3 && folder.back() == u'\\') {
        folder.remove_suffix(1);
    }
    return folder;
}

bool HasExtension(u16string_view path, std::initializer_list<u16string_view> extensions) {
    if (extensions.size() == 0) {
        return true;
    }
    const u16string_view file = path.substr(path.rfind(u'\\') + 1);
    const std::size_t dot = file.rfind(u'.');
    // A dot in front, as in ".ini", begins the file's name and does not count as an extension.
    if (dot == u16string_view::npos || dot == 0) {
        return false;
    }
    const u16string_view extension = file.substr(dot + 1);
    for (u16string_view allowed : extensions) {
        if (EqualNoCase(extension, allowed)) {
            return true;
        }
    }
    return false;
}

bool IsLink(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist is no link, so a file still to be created can pass.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True when the folder itself, or any existing part from it down to the path, is a link.
bool RunsThroughLink(u16string_view path, u16string_view folder) {
    if (IsLink(std::u16string(folder))) {
        return true;
    }
    // For the folder "X:\d" and the path "X:\d\a\b.ini" this tests "X:\d\a" and then the whole
    // path. The end is compared first, so that no character behind it is read.
    for (std::size_t at = folder.size() + 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == u'\\') {
            if (IsLink(std::u16string(path.substr(0, at)))) {
                return true;
            }
        }
    }
    return false;
}

int Refuse(PathRefusalReason reason, LPCWSTR path, u16string_view operation) {
    t_refusal.reason = reason;
    t_refusal.path = path ? std::u16string(path) : std::u16string();
    t_refusal.operation = std::u16string(operation);
    // Set after the strings are copied, so that their allocation cannot replace the error the
    // caller reads.
    SetLastError(reason == PathRefusalReason::kBadForm ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED);
    return 0;
}

} // namespace

int AcceptPath(LPCWSTR path, std::initializer_list<u16string_view> folders,
               std::initializer_list<u16string_view> extensions, u16string_view operation) {
    if (!path) {
        return Refuse(PathRefusalReason::kBadForm, path, operation);
    }
    const u16string_view text(path);
    // The form comes first: the steps below compare text, which is sound only without ".." parts.
    // A backslash at the end would name a folder, not a file.
    if (!IsPlainDrivePath(text) || text.size() < 4 || text.back() == u'\\') {
        return Refuse(PathRefusalReason::kBadForm, path, operation);
    }
    u16string_view inside;
    for (u16string_view candidate : folders) {
        const u16string_view folder = WithoutTrailingBackslash(candidate);
        if (folder.empty() || !IsPlainDrivePath(folder)) {
            continue;
        }
        // The root "X:\" is cut to "X:", so that text[cut] is the separator in both cases. For
        // "X:\data" the path "X:\data2\a.ini" has a '2' there and is not inside.
        const std::size_t cut = folder.back() == u'\\' ? folder.size() - 1 : folder.size();
        if (text.size() > cut + 1 && text[cut] == u'\\' &&
            EqualNoCase(text.substr(0, cut), folder.substr(0, cut))) {
            inside = folder.substr(0, cut);
            break;
        }
    }
    if (inside.empty()) {
        return Refuse(PathRefusalReason::kOutside, path, operation);
    }
    if (!HasExtension(text, extensions)) {
        return Refuse(PathRefusalReason::kExtension, path, operation);
    }
    // Comes last because it asks the file system, while the other tests work on the text alone.
    if (RunsThroughLink(text, inside)) {
        return Refuse(PathRefusalReason::kLink, path, operation);
    }
    return 1;
}

const PathRefusal& LastPathRefusal() {
    return t_refusal;
}

void ClearPathRefusal() {
    t_refusal = PathRefusal{};
}
