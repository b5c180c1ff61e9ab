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

// Resizes for ReadInto: a string or vector fills what it adds, FileBytes leaves it for the read.
template <typename Bytes> void Resize(Bytes& bytes, std::size_t count) {
    bytes.resize(count);
}

void Resize(FileBytes& bytes, std::size_t count) {
    bytes.ResizeForOverwrite(count);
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
    if (file.fd() < 0) {
        return fail(std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        return fail(std::strerror(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return fail("a folder, not a file");
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("not a regular file (a device, named pipe or socket)");
    }
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > limit) {
        return fail(tooLarge);
    }
    // Read to the end, one byte past the limit at most: the file may have grown since fstat.
    Resize(bytes, static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() > limit) {
                return fail(tooLarge);
            }
            Resize(bytes, std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t n = ::read(file.fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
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

} // namespace host
