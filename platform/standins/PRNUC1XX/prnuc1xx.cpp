// Stand-in of the driver's bitmap library: resources only, the pictures bmpgen draws at build time
// from prnuc1xx_bitmaps.tsv (GRYN_BITMAPS names the generated rows), exported in the resource
// table format of platform/resource_table.h as bitmaps (kind 2), ascending by id.
#include "platform/resource_table.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

struct GeneratedBitmap {
    std::uint32_t id;
    const unsigned char* bytes;
    std::size_t size;
};

#include GRYN_BITMAPS

constexpr bool RowsAreOrdered() {
    for (std::size_t i = 1; i < std::size(kGeneratedBitmaps); ++i) {
        if (kGeneratedBitmaps[i - 1].id >= kGeneratedBitmaps[i].id) {
            return false;
        }
    }
    return true;
}
static_assert(RowsAreOrdered(), "bitmap rows must be strictly ascending by id");

struct Resources {
    std::vector<GrynResourceEntry> entries;
    GrynResourceTable table{};

    Resources() {
        for (const GeneratedBitmap& row : kGeneratedBitmaps) {
            entries.push_back(GrynResourceEntry{kResourceKindBitmap, row.id,
                                                static_cast<std::uint32_t>(row.size), 0, row.bytes});
        }
        table = GrynResourceTable{kResourceTableSignature, kResourceTableVersion, sizeof(GrynResourceEntry),
                                  static_cast<std::uint32_t>(entries.size()), entries.data()};
    }
};

} // namespace

// The library's resource table; it lives as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const GrynResourceTable* GrynGetResourceTable() {
    static const Resources resources;
    return &resources.table;
}
