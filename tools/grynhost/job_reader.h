// Reading a job file: its frames (8-byte header: type, three reserved bytes, little-endian
// payload length) and the reader that takes the job's bytes from a file or from memory.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace host::decode {

constexpr std::size_t kHeaderBytes = 8;
// The frame types that the job's order and the scans after passthrough bytes look for.
constexpr std::uint8_t kPageDataFrame = 0xF0;
constexpr std::uint8_t kPageEnd = 0xF1;
constexpr std::uint8_t kJobText = 0xF3;
constexpr std::uint8_t kPageStart = 0xF4;
constexpr std::uint8_t kRecordsFrame = 0xF5;
constexpr std::uint8_t kSettings = 0xF7;
// Payloads are read in pieces of this size, whatever length a header claims.
constexpr std::size_t kPieceBytes = 65536;

// The frame types a job holds: name, and whether the payload is job or page text.
struct FrameKind {
    std::uint8_t type;
    const char* name;
    bool text;
};

// The kind of a frame type; null for a type a job does not hold.
const FrameKind* FindFrameKind(std::uint8_t type);

// One frame header as read, with the offset of the frame in the file.
struct Frame {
    std::uint64_t offset = 0;
    std::uint8_t type = 0;
    std::array<std::uint8_t, 3> reserved{};
    std::uint32_t length = 0;
};

// What is wrong with a header that lies whole inside the file; empty when nothing is.
std::string HeaderProblem(const Frame& frame);

// The job's bytes, from a file or from memory; every read is checked against the job's size. A
// file is read through a window of kWindowBytes, so that scans and the small reads of headers and
// record heads do not go to the file byte by byte.
class JobReader {
  public:
    bool Open(const std::string& path, std::string& error) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            error = path + " is not a readable file";
            return false;
        }
        size_ = std::filesystem::file_size(path, ec);
        in_.open(path, std::ios::binary);
        if (ec || !in_) {
            error = "cannot read " + path;
            return false;
        }
        return true;
    }
    void OpenMemory(const std::uint8_t* bytes, std::size_t size) {
        memory_ = bytes;
        size_ = size;
    }
    std::uint64_t Size() const { return size_; }
    // count bytes at offset; false when they are not all in the job or cannot be read.
    bool Read(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
        if (offset > size_ || count > size_ - offset) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        if (count > kWindowBytes && !memory_) {
            return ReadFile(offset, bytes, count);
        }
        std::size_t available = 0;
        const std::uint8_t* piece = Piece(offset, &available);
        if (!piece || available < count) {
            return false;
        }
        std::memcpy(bytes, piece, count);
        return true;
    }
    // The bytes from offset on, as many as are at hand (up to kWindowBytes from a file, at least
    // one when offset is inside the job); null when they cannot be read.
    const std::uint8_t* Piece(std::uint64_t offset, std::size_t* count) {
        *count = 0;
        if (offset >= size_) {
            return nullptr;
        }
        if (memory_) {
            *count = static_cast<std::size_t>(size_ - offset);
            return memory_ + offset;
        }
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(size_ - offset, kWindowBytes));
        if (offset < windowAt_ || offset - windowAt_ + wanted > window_.size()) {
            window_.resize(wanted);
            windowAt_ = offset;
            if (!ReadFile(offset, window_.data(), wanted)) {
                window_.clear();
                return nullptr;
            }
        }
        *count = static_cast<std::size_t>(window_.size() - (offset - windowAt_));
        return window_.data() + (offset - windowAt_);
    }
    // The first offset from `from` on that holds one of the bytes; Size() when none does or the
    // job cannot be read.
    std::uint64_t Find(std::uint64_t from, std::initializer_list<std::uint8_t> wanted) {
        for (std::uint64_t at = from; at < size_;) {
            std::size_t count = 0;
            const std::uint8_t* piece = Piece(at, &count);
            if (!piece) {
                return size_;
            }
            std::size_t first = count;
            for (std::uint8_t byte : wanted) {
                if (const void* found = std::memchr(piece, byte, first)) {
                    first = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - piece);
                }
            }
            if (first < count) {
                return at + first;
            }
            at += count;
        }
        return size_;
    }

  private:
    static constexpr std::size_t kWindowBytes = 65536;
    bool ReadFile(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(in_.gcount()) == count;
    }

    std::ifstream in_;
    const std::uint8_t* memory_ = nullptr;
    std::uint64_t size_ = 0;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowAt_ = 0;
};

} // namespace host::decode
