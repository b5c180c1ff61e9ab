// Helpers for the compiled-model tests: blocks built from inline descriptions, words of a
// block, and the bundled model's text.
#pragma once

#include "desc_fixture.h"

#include "settings/core/environment.h"
#include "settings/model/image_internal.h"

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace gryn::test {

struct BlockDeleter {
    void operator()(ModelDescription* block) const { FreeGlobal(block); }
};
using BlockPtr = std::unique_ptr<ModelDescription, BlockDeleter>;

// The unrelocated block of a parse (consumed), or null.
inline BlockPtr BuildBlock(ParsePtr parse) {
    return BlockPtr(parse ? DescBuildModel(parse.release()) : nullptr);
}

inline BlockPtr BuildBlock(const std::string& text) {
    return BuildBlock(ParseText(text));
}

inline std::uint32_t TotalOf(const ModelDescription* block) {
    return block->header.totalSize;
}

inline std::uint64_t WordAt(const void* block, std::uint32_t at) {
    std::uint64_t value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(block) + at, sizeof value);
    return value;
}

inline void SetWordAt(void* block, std::uint32_t at, std::uint64_t value) {
    std::memcpy(static_cast<BYTE*>(block) + at, &value, sizeof value);
}

// A new block (FreeGlobal) holding a copy of bytes.
inline BlockPtr CopyBlock(const void* bytes, std::size_t size) {
    auto* block = static_cast<ModelDescription*>(AllocZeroed(static_cast<std::uint32_t>(size ? size : 1)));
    if (block && size) {
        std::memcpy(block, bytes, size);
    }
    return BlockPtr(block);
}

inline std::string ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string BundledModelText() {
    return ReadBinaryFile(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD");
}

} // namespace gryn::test
