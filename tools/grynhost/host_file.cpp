// Reads the files a user names to the host (host_file.h).
#include "host_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// A file descriptor closed with the object.
class OpenFile {
  public:
    explicit OpenFile(const std::string& path)
        // Not blocking: opening a named pipe waits for no writer (it is refused after fstat).
        : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

// The reason given for a file larger than the limit.
std::string TooLarge(std::size_t limit) {
    return "larger than " + std::to_string(limit) + " bytes";
}

// Resizes for ReadInto: a string or vector fills what it adds, FileBytes leaves it for the read.
template <typename Bytes> void Resize(Bytes& bytes, std::size_t count) {
    bytes.resize(count);
}

void Resize(FileBytes& bytes, std::size_t count) {
    bytes.ResizeForOverwrite(count);
}

// Opens the path as a regular file of at most limit bytes: its size into *size; else the reason
// into *reason (the file is then not open).
// Reads what the file gives next into [at, at + count): the count read (0 at the end), or -1 with
// errno set; a read cut off by a signal is asked again.
ssize_t ReadSome(int fd, void* at, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, at, count);
        if (n >= 0 || errno != EINTR) {
            return n;
        }
    }
}

bool OpenRegular(OpenFile& file, std::size_t limit, std::size_t* size, std::string* reason) {
    if (file.fd() < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        *reason = "a folder, not a file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "not a regular file (a device, named pipe or socket)";
        return false;
    }
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
        *reason = TooLarge(limit);
        return false;
    }
    *size = static_cast<std::size_t>(info.st_size);
    return true;
}

// Reads the file into a container of bytes (std::string, a byte vector or FileBytes), as ReadFile
// says.
template <typename Bytes>
bool ReadInto(const std::string& path, Bytes& bytes, std::size_t limit, std::string* error) {
    bytes.clear();
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = "cannot read " + path + ": " + reason;
        }
        bytes.clear();
        return false;
    };
    OpenFile file(path);
    std::size_t size = 0;
    std::string reason;
    if (!OpenRegular(file, limit, &size, &reason)) {
        return fail(reason);
    }
    // Read to the end, one byte past the limit at most: the file may have grown since fstat.
    Resize(bytes, size + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > limit) {
                return fail(TooLarge(limit));
            }
            Resize(bytes, std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t n = ReadSome(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            return fail(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    Resize(bytes, done);
    return true;
}

} // namespace

FileBytes::FileBytes(const std::uint8_t* bytes, std::size_t count) {
    ResizeForOverwrite(count);
    if (count != 0) {
        std::memcpy(bytes_.get(), bytes, count);
    }
}

void FileBytes::ResizeForOverwrite(std::size_t count) {
    if (count > capacity_) {
        // Allocated without a value: the new bytes are not written here.
        std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[count]);
        if (size_ != 0) {
            std::memcpy(grown.get(), bytes_.get(), size_);
        }
        bytes_ = std::move(grown);
        capacity_ = count;
    }
    size_ = count;
}

bool ReadFile(const std::string& path, std::string& bytes, std::size_t limit, std::string* error) {
    return ReadInto(path, bytes, limit, error);
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
              std::string* error) {
    return ReadInto(path, bytes, limit, error);
}

bool ReadFile(const std::string& path, FileBytes& bytes, std::size_t limit, std::string* error) {
    return ReadInto(path, bytes, limit, error);
}

bool ReadFileLines(const std::string& path, std::size_t limit, std::string* error,
                   const std::function<void(std::size_t size)>& sized,
                   const std::function<bool(std::string_view line)>& line) {
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = "cannot read " + path + ": " + reason;
        }
        return false;
    };
    OpenFile file(path);
    std::size_t size = 0;
    std::string reason;
    if (!OpenRegular(file, limit, &size, &reason)) {
        return fail(reason);
    }
    sized(size);
    // One block is read at a time behind the start of a line that the block before left
    // unfinished; the buffer grows only for a line longer than it.
    constexpr std::size_t kBlock = std::size_t{64} << 10;
    FileBytes buffer;
    buffer.ResizeForOverwrite(kBlock);
    std::size_t held = 0; // bytes of an unfinished line at the buffer's start
    std::size_t total = 0;
    bool handing = true;
    for (;;) {
        if (held == buffer.size()) {
            buffer.ResizeForOverwrite(buffer.size() * 2);
        }
        const ssize_t n = ReadSome(file.fd(), buffer.data() + held, buffer.size() - held);
        if (n < 0) {
            return fail(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        // The file may have grown since fstat.
        total += static_cast<std::size_t>(n);
        if (total > limit) {
            return fail(TooLarge(limit));
        }
        const char* const start = reinterpret_cast<const char*>(buffer.data());
        const char* const end = start + held + static_cast<std::size_t>(n);
        const char* from = start;
        for (const char* scan = start + held; handing;) {
            const auto* feed =
                static_cast<const char*>(std::memchr(scan, '\n', static_cast<std::size_t>(end - scan)));
            if (!feed) {
                break;
            }
            handing = line(std::string_view(from, static_cast<std::size_t>(feed - from)));
            from = feed + 1;
            scan = from;
        }
        held = handing ? static_cast<std::size_t>(end - from) : 0;
        if (held != 0 && from != start) {
            std::memmove(buffer.data(), from, held);
        }
    }
    if (handing && held != 0) {
        line(std::string_view(reinterpret_cast<const char*>(buffer.data()), held));
    }
    return true;
}

} // namespace host
