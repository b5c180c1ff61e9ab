// Windows-form paths mapped onto host paths inside the machine root, found without regard to case.
#include "path_map.h"

#include "machine_state.h"
#include "wide.h"

#include <dirent.h>
#include <fcntl.h>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <unordered_map>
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

// The names of a folder as a search read them, kept for the searches after it while the folder
// shows the same identity and modification time. A folder's time changes with every entry made,
// removed or renamed in it, but only to the file system's clock tick (a few milliseconds; whole
// seconds, or two, on the file systems without fractions), so two changes within one tick may
// leave it as it was: a listing is kept only when it was read well after the folder's last
// change, when a later change must give the folder a later time.
struct FolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified {};
    std::vector<std::string> names; // in the order the folder gave them, "." and ".." left out
};
constexpr std::int64_t kSettledNanoseconds = 50'000'000;          // a time with a fraction of a second
constexpr std::int64_t kSettledCoarseNanoseconds = 3'000'000'000; // a time of whole seconds
constexpr std::size_t kKeptListings = 64;

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether a folder last changed at modified was settled when it was read at readAt.
bool Settled(const struct timespec& modified, const struct timespec& readAt) {
    const std::int64_t margin = modified.tv_nsec != 0 ? kSettledNanoseconds : kSettledCoarseNanoseconds;
    return Nanoseconds(modified) + margin < Nanoseconds(readAt);
}
std::mutex g_listingsLock;

std::unordered_map<std::string, FolderListing>& KeptListings() {
    static auto* listings = new std::unordered_map<std::string, FolderListing>();
    return *listings;
}

bool SameFolder(const FolderListing& listing, const struct stat& st) {
    return listing.device == st.st_dev && listing.inode == st.st_ino &&
           listing.modified.tv_sec == st.st_mtim.tv_sec && listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

// The first name of the list equal to name without regard to case, or empty.
std::string FirstMatch(const std::vector<std::string>& names, const std::string& name) {
    const std::u16string wanted = FromUtf8(name);
    for (const std::string& entry : names) {
        if (EqualNoCase(FromUtf8(entry), wanted)) {
            return entry;
        }
    }
    return "";
}

// Reads the names of the open folder with getdents64 into a buffer on the stack (opendir would
// take a 32 KiB block for every read). False when the folder could not be read to its end.
bool ReadNames(int fd, std::vector<std::string>& names) {
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            return false;
        }
        for (long at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view entryName(entry->d_name);
            if (entryName != "." && entryName != "..") {
                names.emplace_back(entryName);
            }
        }
    }
}

// Finds the entry of dir whose name equals name without regard to case, by reading the folder
// (or the names kept from reading it, while it is unchanged). Answers the entry's name, or empty;
// nothing when dir is not a folder that can be read.
std::optional<std::string> SearchEntry(const std::string& dir, const std::string& name) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    {
        std::lock_guard<std::mutex> guard(g_listingsLock);
        auto kept = KeptListings().find(dir);
        if (kept != KeptListings().end() && SameFolder(kept->second, st)) {
            return FirstMatch(kept->second.names, name);
        }
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    FolderListing listing;
    const bool whole = ReadNames(fd, listing.names);
    ::close(fd);
    std::string found = FirstMatch(listing.names, name);
    // The folder's time is taken from the look before the read: a change during the read makes it
    // differ at the next search.
    if (whole && Settled(st.st_mtim, now)) {
        listing.device = st.st_dev;
        listing.inode = st.st_ino;
        listing.modified = st.st_mtim;
        std::lock_guard<std::mutex> guard(g_listingsLock);
        std::unordered_map<std::string, FolderListing>& kept = KeptListings();
        if (kept.size() >= kKeptListings && kept.find(dir) == kept.end()) {
            kept.clear();
        }
        kept.insert_or_assign(dir, std::move(listing));
    }
    return found;
}

// Finds the entry of dir whose name equals name without regard to case; the exact spelling
// wins. Answers the entry's name, or empty.
std::string FindEntry(const std::string& dir, const std::string& name) {
    if (Exists(dir + "/" + name)) {
        return name;
    }
    return SearchEntry(dir, name).value_or("");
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
// lookup is one the search would enter). Only settled folder listings are remembered between
// calls (SearchEntry), so a file or folder that changes between two calls is seen as it is.
// False when the part-by-part search must decide.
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
    // The folder is opened as one (a missing folder or a file in its place refuses that), so it
    // is not looked at first.
    std::string folder = host.substr(0, folderEnd);
    const std::string name = host.substr(folderEnd + 1);
    const std::optional<std::string> entry = SearchEntry(folder, name);
    if (!entry) {
        return false;
    }
    out.host = folder + '/' + (entry->empty() ? name : *entry);
    out.exists = !entry->empty();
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
