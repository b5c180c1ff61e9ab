// Settings files of this computer reached by the engine: in place inside the machine, else read
// into memory for a restore and through a private copy in the machine's temporary folder that no
// ending of the process leaves behind for a save.
#include "settings_file_access.h"

#include "host_util.h"

#include "platform/machine.h"
#include "settings/engine/engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr char16_t kTempFolder[] = u"C:\\Windows\\Temp";
constexpr char kCopyPrefix[] = "grynhost-";
constexpr char kCopySuffix[] = ".vst";
// The signals that end the program and may be caught: the copy goes before the program does.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The copy the signal handlers remove (one settings file at a time), as a plain byte string, and
// the handlers that were in place before.
char g_copyPath[4096] = {};
struct sigaction g_previous[std::size(kEndingSignals)];
bool g_guarded = false;

extern "C" void RemoveCopyAndEnd(int signal) {
    if (g_copyPath[0] != 0) {
        ::unlink(g_copyPath);
    }
    // The signal's own ending: the default action, raised again.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void GuardCopy(const std::string& copy) {
    if (copy.size() >= sizeof g_copyPath) {
        return;
    }
    std::memcpy(g_copyPath, copy.c_str(), copy.size() + 1);
    struct sigaction action {};
    action.sa_handler = RemoveCopyAndEnd;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        ::sigaction(kEndingSignals[i], &action, &g_previous[i]);
    }
    g_guarded = true;
}

void UnguardCopy() {
    if (!g_guarded) {
        return;
    }
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
    }
    g_copyPath[0] = 0;
    g_guarded = false;
}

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

bool ReadAll(const std::string& path, std::string& bytes) {
    return host::ReadFile(path, bytes);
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
    bytes.resize(limit + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad()) {
        std::fill(bytes.begin(), bytes.end(), '\0');
        bytes.clear();
        return false;
    }
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// Writes the bytes into a new file with the mode (less the process's mask); false when it exists
// or cannot be written (nothing is left then).
bool WriteNew(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool whole = written == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !whole) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The copy's process id, or 0 when the name is not one of a copy.
pid_t CopyOwner(const std::string& name) {
    const std::size_t prefix = sizeof kCopyPrefix - 1;
    const std::size_t suffix = sizeof kCopySuffix - 1;
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kCopyPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kCopySuffix) != 0) {
        return 0;
    }
    const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(digits));
}

bool IsRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

SettingsFileAccess::~SettingsFileAccess() {
    RemoveCopy();
    std::fill(bytes_.begin(), bytes_.end(), '\0');
}

bool SettingsFileAccess::Open(const std::string& file, bool forSave) {
    file_ = file;
    windows_ = WindowsPathInMachine(file);
    if (!windows_.empty()) {
        // The engine reads and writes the file where it is.
        std::error_code ec;
        if (!forSave && !fs::is_regular_file(file, ec)) {
            return false;
        }
        host::TestKillPoint("ready");
        return true;
    }
    windows_.clear();
    if (!forSave) {
        // A restore takes the bytes in memory: nothing of the file is written anywhere.
        if (!ReadAtMost(file, kEngineSettingsFileMaxBytes, bytes_)) {
            return false;
        }
        host::TestKillPoint("ready");
        return true;
    }
    std::string bytes;
    std::error_code ec;
    if (fs::exists(file, ec) && !ReadAll(file, bytes)) {
        return false;
    }
    windows_ = std::u16string(kTempFolder) + u"\\" +
               host::Wide(kCopyPrefix + std::to_string(::getpid()) + kCopySuffix);
    const std::string copy = gryn::machine::HostPath(windows_);
    if (copy.empty()) {
        return false;
    }
    fs::create_directories(fs::path(copy).parent_path(), ec);
    // A copy of an earlier process that had this process id is no one's any more.
    ::unlink(copy.c_str());
    GuardCopy(copy);
    copy_ = copy;
    // The copy may hold what the file holds (passwords among it): the owner's alone.
    if (!WriteNew(copy, bytes, S_IRUSR | S_IWUSR)) {
        RemoveCopy();
        return false;
    }
    host::TestKillPoint("ready");
    return true;
}

bool SettingsFileAccess::Finish() {
    if (copy_.empty()) {
        return true;
    }
    // The saved copy goes beside the host file (the file a link names) with the file's mode, and
    // replaces it in one rename.
    std::string bytes;
    std::error_code ec;
    if (!ReadAll(copy_, bytes)) {
        return false;
    }
    const fs::path target = fs::weakly_canonical(fs::absolute(file_), ec);
    if (ec) {
        return false;
    }
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0666;
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + "." + std::to_string(::getpid())))
            .string();
    ::unlink(temporary.c_str());
    if (!WriteNew(temporary, bytes, mode)) {
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

void SettingsFileAccess::RemoveCopy() {
    if (copy_.empty()) {
        return;
    }
    ::unlink(copy_.c_str());
    UnguardCopy();
    copy_.clear();
}

void RemoveStaleSettingsFileCopies() {
    const std::string folder = gryn::machine::HostPath(kTempFolder);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        return;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const pid_t owner = CopyOwner(entry.path().filename().string());
        if (owner > 0 && owner != ::getpid() && !IsRunning(owner)) {
            fs::remove(entry.path(), ec);
        }
    }
}
