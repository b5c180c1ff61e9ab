// Windows-form paths mapped onto host paths inside the machine root, found without regard to case.
#include "path_map.h"

#include "machine_state.h"
#include "wide.h"

#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace gryn::platform {

namespace {

bool Exists(const std::string& host, unsigned* mode = nullptr) {
    struct stat st {};
    if (::lstat(host.c_str(), &st) != 0) {
        return false;
    }
    if (mode) {
        *mode = st.st_mode;
    }
    return true;
}

bool IsDir(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Finds the entry of dir whose name equals name without regard to case, by reading the folder.
// Answers the entry's name, or empty. The folder is read with getdents64 into a buffer on the
// stack (opendir would take a 32 KiB block for every search).
std::string SearchEntry(const std::string& dir, const std::string& name) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return "";
    }
    std::string found;
    const std::u16string wanted = FromUtf8(name);
    alignas(8) char buffer[4096];
    while (found.empty()) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view entryName(entry->d_name);
            if (entryName == "." || entryName == "..") {
                continue;
            }
            if (EqualNoCase(FromUtf8(entryName), wanted)) {
                found = entryName;
                break;
            }
        }
    }
    ::close(fd);
    return found;
}

// Finds the entry of dir whose name equals name without regard to case; the exact spelling
// wins. Answers the entry's name, or empty.
std::string FindEntry(const std::string& dir, const std::string& name) {
    if (Exists(dir + "/" + name)) {
        return name;
    }
    return SearchEntry(dir, name);
}

std::vector<std::u16string> SplitParts(std::u16string_view rest) {
    std::vector<std::u16string> parts;
    std::u16string cur;
    for (char16_t c : rest) {
        if (c == u'\\' || c == u'/') {
            if (!cur.empty()) {
                parts.push_back(cur);
            }
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) {
        parts.push_back(cur);
    }
    return parts;
}

// The common case in one or two lookups: the path exists as spelled, or its folder does and only
// the last part is missing or spelled in another case. The part-by-part search below would find
// the same host path (the exact spelling of a part wins; a folder reached through the host's own
// lookup is one the search would enter), so nothing is remembered between calls and a file or
// folder that changes between two calls is seen as it is. False when the part-by-part search
// must decide.
bool MapAsSpelled(const std::string& base, const std::vector<std::u16string>& parts, MappedPath& out) {
    if (parts.empty()) {
        return false;
    }
    std::string host = base;
    std::size_t folderEnd = 0;
    for (const std::u16string& part : parts) {
        folderEnd = host.size();
        host += '/';
        host += ToUtf8(part);
    }
    if (Exists(host, &out.mode)) {
        out.host = std::move(host);
        out.exists = true;
        return true;
    }
    std::string folder = host.substr(0, folderEnd);
    if (!IsDir(folder)) {
        return false;
    }
    const std::string name = host.substr(folderEnd + 1);
    const std::string entry = SearchEntry(folder, name);
    out.host = folder + '/' + (entry.empty() ? name : entry);
    out.exists = !entry.empty();
    return true;
}

} // namespace

MappedPath MapPath(std::u16string_view path) {
    MappedPath out;
    std::string root = Machine()->root;
    if (root.empty() || path.empty()) {
        out.error = ERROR_INVALID_NAME;
        return out;
    }
    std::u16string full(path);
    if (full.rfind(u"\\\\?\\", 0) == 0) {
        full = full.substr(4);
    }
    // A relative path is taken against the system folder, the process's current folder.
    bool unc =
        full.size() >= 2 && (full[0] == u'\\' || full[0] == u'/') && (full[1] == u'\\' || full[1] == u'/');
    bool drive = full.size() >= 2 && full[1] == u':' &&
                 ((full[0] >= u'a' && full[0] <= u'z') || (full[0] >= u'A' && full[0] <= u'Z'));
    if (!unc && !drive) {
        if (!full.empty() && (full[0] == u'\\' || full[0] == u'/')) {
            full = SystemDir().substr(0, 2) + full;
        } else {
            full = SystemDir() + u"\\" + full;
        }
        drive = true;
    }

    std::string base;
    std::vector<std::u16string> parts;
    if (drive) {
        char letter = static_cast<char>(FoldCase(full[0]) - u'A' + 'a');
        base = root + "/drives/" + letter;
        parts = SplitParts(std::u16string_view(full).substr(2));
    } else {
        parts = SplitParts(std::u16string_view(full).substr(2));
        if (parts.size() < 2) {
            out.error = ERROR_INVALID_NAME;
            return out;
        }
        base = root + "/unc";
        // Server and share are folders like any other below unc/.
    }
    size_t fixed = drive ? 0 : 2; // parts that ".." may not remove
    std::vector<std::u16string> clean;
    for (auto& p : parts) {
        if (p == u".") {
            continue;
        }
        if (p == u"..") {
            if (clean.size() > fixed) {
                clean.pop_back();
            }
            continue;
        }
        clean.push_back(p);
    }
    if (MapAsSpelled(base, clean, out)) {
        return out;
    }
    if (!IsDir(base)) {
        out.error = ERROR_PATH_NOT_FOUND;
        out.host = base;
        for (auto& p : clean) {
            out.host += '/';
            out.host += ToUtf8(p);
        }
        return out;
    }
    std::string host = base;
    for (size_t i = 0; i < clean.size(); ++i) {
        std::string name = ToUtf8(clean[i]);
        std::string entry = FindEntry(host, name);
        bool last = i + 1 == clean.size();
        if (entry.empty()) {
            host += '/';
            host += name;
            if (!last) {
                for (size_t k = i + 1; k < clean.size(); ++k) {
                    host += '/';
                    host += ToUtf8(clean[k]);
                }
                out.error = ERROR_PATH_NOT_FOUND;
                out.host = host;
                return out;
            }
            out.host = host;
            out.exists = false;
            return out;
        }
        host += '/';
        host += entry;
        if (!last && !IsDir(host)) {
            out.error = ERROR_PATH_NOT_FOUND;
            out.host = host;
            return out;
        }
    }
    out.host = host;
    out.exists = true;
    return out;
}

std::u16string WindowsPathOf(const std::string& hostPath) {
    std::string root = Machine()->root;
    if (root.empty()) {
        return u"";
    }
    std::string drives = root + "/drives/";
    std::string uncs = root + "/unc/";
    std::u16string out;
    std::string rest;
    if (hostPath.rfind(drives, 0) == 0 && hostPath.size() > drives.size()) {
        char letter = hostPath[drives.size()];
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 32);
        }
        out.push_back(static_cast<char16_t>(letter));
        out.push_back(u':');
        rest = hostPath.substr(drives.size() + 1);
        if (rest.empty()) {
            rest.push_back('/');
        }
    } else if (hostPath.rfind(uncs, 0) == 0) {
        out.assign(2, u'\\');
        rest = hostPath.substr(uncs.size());
    } else {
        return u"";
    }
    for (char16_t c : FromUtf8(rest)) {
        out += c == u'/' ? u'\\' : c;
    }
    return out;
}

void SplitWindowsPath(std::u16string_view path, std::u16string& folder, std::u16string& name) {
    size_t cut = path.find_last_of(u"\\/");
    if (cut == std::u16string_view::npos) {
        folder.clear();
        name = std::u16string(path);
        return;
    }
    folder = std::u16string(path.substr(0, cut));
    name = std::u16string(path.substr(cut + 1));
}

} // namespace gryn::platform
