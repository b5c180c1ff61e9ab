// Reading the files a user names to the host (scripts, images, devmodes, texts, model
// descriptions; settings files have a reader of their own, which wipes what it read): regular
// files only, within a size limit, so that a folder, a device such as /dev/zero or a named pipe is
// refused at once instead of hanging or filling memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

// The size limits of the files the host reads, in bytes.
constexpr std::size_t kLargestHostFile = std::size_t{16} << 20; // scripts, models
constexpr std::size_t kLargestBmpFile = std::size_t{64} << 20;  // images, masks and patterns
// A devmode is its public part and its private part, each of at most 65535 bytes.
constexpr std::size_t kLargestDevmodeFile = std::size_t{128} << 10;

// Reads the whole regular file of at most `limit` bytes into bytes. False with "cannot read PATH:
// REASON" in *error (when given) for a file that cannot be opened, a folder, a device, a named pipe
// or a socket (refused without waiting on a writer), or a file larger than the limit (also when it
// grows past the limit while it is read); bytes is then left empty.
bool ReadFile(const std::string& path, std::string& bytes, std::size_t limit = kLargestHostFile,
              std::string* error = nullptr);
// The same into a byte vector.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
              std::string* error = nullptr);

// Bytes of a file held as they were read: the buffer is not filled with zeros before the file's
// bytes are read into it, so that each page of a large file is written once, by the read.
class FileBytes {
  public:
    FileBytes() = default;
    // A copy of the count bytes.
    FileBytes(const std::uint8_t* bytes, std::size_t count);
    // Moving takes the bytes along and leaves the source empty.
    FileBytes(FileBytes&& other) noexcept { *this = std::move(other); }
    FileBytes& operator=(FileBytes&& other) noexcept {
        bytes_ = std::move(other.bytes_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.get()), size_}; }

    // Holds count bytes: those held before are kept up to count, the others are left unwritten
    // for the caller to write. Less than held keeps the buffer (the bytes past count are dropped).
    void ResizeForOverwrite(std::size_t count);
    void clear() { ResizeForOverwrite(0); }

  private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// The same into file bytes.
bool ReadFile(const std::string& path, FileBytes& bytes, std::size_t limit, std::string* error = nullptr);

// Reads the file as ReadFile does, in blocks: sized gets the file's size before its first line,
// then line gets each line in turn without its line end ('\n'; the last line also when no line end
// follows it), from a buffer of a block or of the longest line, which the line's view is into until
// line returns. When line answers false no further line is handed, but the file is still read to
// its end, so that its own faults are told first. False as ReadFile says (the lines handed before
// stay handed).
bool ReadFileLines(const std::string& path, std::size_t limit, std::string* error,
                   const std::function<void(std::size_t size)>& sized,
                   const std::function<bool(std::string_view line)>& line);

} // namespace host
