// Stand-in of the common controls library: only its version, which COMCTL32_MAJOR and
// COMCTL32_MINOR give (6.00 for the library of visual styles, 5.82 for the one before them).
#include <cstdint>

namespace {

// The version block: its size in bytes first, then major, minor, build and platform.
struct VersionBlock {
    std::uint32_t size;
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t build;
    std::uint32_t platform;
};
static_assert(sizeof(VersionBlock) == 20);

constexpr std::int32_t kInvalidArgument = static_cast<std::int32_t>(0x80070057);
constexpr std::uint32_t kBuild = 2600;
constexpr std::uint32_t kPlatformNt = 2;

} // namespace

// Fills a block of at least 20 bytes; refuses a null or shorter one.
extern "C" __attribute__((visibility("default"))) std::int32_t DllGetVersion(VersionBlock* block) {
    if (!block || block->size < sizeof(VersionBlock)) {
        return kInvalidArgument;
    }
    block->major = COMCTL32_MAJOR;
    block->minor = COMCTL32_MINOR;
    block->build = kBuild;
    block->platform = kPlatformNt;
    return 0;
}
