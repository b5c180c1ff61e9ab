// Settings files of this computer reached by the engine: in place inside the machine, else read
// into memory, a save's new bytes written over the file from beside it.
#include "settings_file_access.h"

#include "host_util.h"

#include "platform/machine.h"
#include "settings/engine/engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The Windows path of a host file inside the machine (on one of its drives or shares); empty for a
// file elsewhere, or one whose path does not map back to the same file.
std::u16string WindowsPathInMachine(const std::string& file) {
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(file), ec);
    const fs::path root = fs::weakly_canonical(gryn::machine::Root(), ec);
    if (ec || root.empty()) {
        return {};
    }
    const fs::path relative = target.lexically_relative(root);
    auto part = relative.begin();
    if (relative.empty() || part == relative.end()) {
        return {};
    }
    std::u16string windows;
    const std::string area = (part++)->string();
    if (area == "drives" && part != relative.end() && part->string().size() == 1 &&
        std::isalpha(static_cast<unsigned char>(part->string()[0]))) {
        windows.push_back(
            static_cast<char16_t>(std::toupper(static_cast<unsigned char>((part++)->string()[0]))));
        windows += u":";
    } else if (area == "unc") {
        windows = u"\\";
    } else {
        return {};
    }
    for (; part != relative.end(); ++part) {
        const std::string name = part->string();
        if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) {
            return {};
        }
        windows += u"\\" + host::Wide(name);
    }
    const std::string mapped = gryn::machine::HostPath(windows);
    if (mapped.empty() || fs::weakly_canonical(mapped, ec) != target || ec) {
        return {};
    }
    return windows;
}

// Zeroes the bytes and empties the string: what a settings file held goes no further.
void Wipe(std::string& bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

// The bytes of a regular file, at most limit + 1 of them (a larger file is not read whole); false
// when it is no regular file or cannot be read.
bool ReadAtMost(const std::string& path, std::size_t limit, std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Block by block, so that a small file takes a small buffer; a buffer outgrown is wiped before
    // it goes.
    constexpr std::size_t kBlock = 64 * 1024;
    bytes.clear();
    while (in && bytes.size() <= limit) {
        const std::size_t have = bytes.size();
        const std::size_t want = std::min(kBlock, limit + 1 - have);
        if (bytes.capacity() < have + want) {
            std::string larger;
            larger.reserve(std::min(std::max(bytes.capacity() * 2, have + want), limit + 1));
            larger.assign(bytes);
            Wipe(bytes);
            bytes.swap(larger);
        }
        bytes.resize(have + want);
        in.read(bytes.data() + have, static_cast<std::streamsize>(want));
        bytes.resize(have + static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        Wipe(bytes);
        return false;
    }
    return true;
}

// Writes the bytes into a new file: with the permissions and, where the process may, the owner of
// the file it replaces (existing), else with those of a new file of the process. False when the
// name is taken or the file cannot be written whole (nothing is left then).
bool WriteNew(const std::string& path, const std::string& bytes, const struct stat* existing) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool whole = !existing || ::fchmod(fd, existing->st_mode & 0777) == 0;
    if (existing && whole && ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        // Another owner is kept where the process may give the file away; else the group alone.
        (void)::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    std::size_t written = 0;
    while (whole && written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    whole = whole && written == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !whole) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace

SettingsFileAccess::~SettingsFileAccess() {
    Wipe(bytes_);
}

bool SettingsFileAccess::Open(const std::string& file, bool forSave) {
    file_ = file;
    windows_ = WindowsPathInMachine(file);
    std::error_code ec;
    if (!windows_.empty()) {
        // The engine reads and writes the file where it is.
        if (!forSave && !fs::is_regular_file(file, ec)) {
            return false;
        }
        host::TestKillPoint("ready");
        return true;
    }
    // Elsewhere the engine takes the bytes in memory: nothing of the file is written anywhere else.
    // A save keeps the other sections of a file that is there.
    const bool missing = forSave && !fs::exists(file, ec) && !ec;
    if (!missing && !ReadAtMost(file, kEngineSettingsFileMaxBytes, bytes_)) {
        return false;
    }
    host::TestKillPoint("ready");
    return true;
}

bool SettingsFileAccess::Finish(const std::string& saved) {
    if (byPath()) {
        return true;
    }
    // The new bytes go beside the host file (the file a link names) and replace it in one rename:
    // the file is the old one or the new one whole at every moment.
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(fs::absolute(file_), ec);
    if (ec) {
        return false;
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid())))
            .string();
    // A name left by an earlier process that had this process id is no one's any more.
    ::unlink(temporary.c_str());
    if (!WriteNew(temporary, saved, exists ? &existing : nullptr)) {
        return false;
    }
    host::TestKillPoint("written");
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
