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

// The parts of a path after its drive or "\\": every run between slashes, "." dropped, ".."
// removing the part before it unless only the first `fixed` parts are left. *count is the number
// of runs before "." and ".." are taken out. The parts are views into rest.
std::vector<std::u16string_view> CleanParts(std::u16string_view rest, std::size_t fixed, std::size_t* count) {
    std::vector<std::u16string_view> clean;
    // One block for the usual depth of a path.
    clean.reserve(8);
    *count = 0;
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t slash = rest.find_first_of(u"\\/", at);
        const std::size_t stop = slash == std::u16string_view::npos ? rest.size() : slash;
        const std::u16string_view part = rest.substr(at, stop - at);
        at = stop + 1;
        if (part.empty()) {
            continue;
        }
        ++*count;
        if (part == u".") {
            continue;
        }
        if (part == u"..") {
            if (clean.size() > fixed) {
                clean.pop_back();
            }
            continue;
        }
        clean.push_back(part);
    }
    return clean;
}

// The common case in one or two lookups: the path exists as spelled, or its folder does and only
// the last part is missing or spelled in another case. The part-by-part search below would find
// the same host path (the exact spelling of a part wins; a folder reached through the host's own
// lookup is one the search would enter), so nothing is remembered between calls and a file or
// folder that changes between two calls is seen as it is. False when the part-by-part search
// must decide.
bool MapAsSpelled(const std::string& base, const std::vector<std::u16string_view>& parts, MappedPath& out) {
    if (parts.empty()) {
        return false;
    }
    std::string host;
    host.reserve(base.size() + parts.size() + 64);
    host = base;
    std::size_t folderEnd = 0;
    for (const std::u16string_view part : parts) {
        folderEnd = host.size();
        host += '/';
        AppendUtf8(host, part);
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
    const std::shared_ptr<const MachineSettings> machine = Machine();
    const std::string& root = machine->root;
    if (root.empty() || path.empty()) {
        out.error = ERROR_INVALID_NAME;
        return out;
    }
    std::u16string_view full = path;
    if (full.substr(0, 4) == u"\\\\?\\") {
        full.remove_prefix(4);
    }
    // A relative path is taken against the system folder, the process's current folder.
    bool unc =
        full.size() >= 2 && (full[0] == u'\\' || full[0] == u'/') && (full[1] == u'\\' || full[1] == u'/');
    bool drive = full.size() >= 2 && full[1] == u':' &&
                 ((full[0] >= u'a' && full[0] <= u'z') || (full[0] >= u'A' && full[0] <= u'Z'));
    std::u16string whole;
    if (!unc && !drive) {
        if (!full.empty() && (full[0] == u'\\' || full[0] == u'/')) {
            whole = SystemDir().substr(0, 2);
        } else {
            whole = SystemDir() + u"\\";
        }
        whole += full;
        full = whole;
        drive = true;
    }

    std::string base;
    base.reserve(root.size() + 9);
    base = root;
    std::size_t count = 0;
    // Parts that ".." may not remove: the server and share of a UNC path.
    const std::vector<std::u16string_view> clean = CleanParts(full.substr(2), drive ? 0 : 2, &count);
    if (drive) {
        base += "/drives/";
        base += static_cast<char>(FoldCase(full[0]) - u'A' + 'a');
    } else {
        if (count < 2) {
            out.error = ERROR_INVALID_NAME;
            return out;
        }
        base += "/unc";
        // Server and share are folders like any other below unc/.
    }
    if (MapAsSpelled(base, clean, out)) {
        return out;
    }
    if (!IsDir(base)) {
        out.error = ERROR_PATH_NOT_FOUND;
        out.host = base;
        for (const std::u16string_view p : clean) {
            out.host += '/';
            AppendUtf8(out.host, p);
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
                    AppendUtf8(host, clean[k]);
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
