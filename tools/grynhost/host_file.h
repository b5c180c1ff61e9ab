// Reading the files a user names to the host (scripts, images, devmodes, texts, model
// descriptions; settings files have a reader of their own, which wipes what it read): regular
// files only, within a size limit, so that a folder, a device such as /dev/zero or a named pipe is
// refused at once instead of hanging or filling memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The size limits of the files the host reads, in bytes.
constexpr std::size_t kLargestHostFile = std::size_t{16} << 20; // scripts, models
constexpr std::size_t kLargestBmpFile = std::size_t{64} << 20;  // images, masks and patterns
// A devmode is its public part and its private part, each of at most 65535 bytes.
constexpr std::size_t kLargestDevmodeFile = std::size_t{128} << 10;
constexpr std::size_t kLargestTextsFile = std::size_t{64} << 10; // --document-texts

// Reads the whole regular file of at most `limit` bytes into bytes. False with "cannot read PATH:
// REASON" in *error (when given) for a file that cannot be opened, a folder, a device, a named pipe
// or a socket (refused without waiting on a writer), or a file larger than the limit (also when it
// grows past the limit while it is read); bytes is then left empty.
bool ReadFile(const std::string& path, std::string& bytes, std::size_t limit = kLargestHostFile,
              std::string* error = nullptr);
// The same into a byte vector.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
              std::string* error = nullptr);

} // namespace host
