// The all-capabilities block. Every query goes through the dispatch of GRYNDrvGetCaps with the
// caller's handle, so an unsupported capability leaves its field at zero. The answers are gathered
// in the library's own storage first and then laid out in one mapping below 2 GiB: the block, the
// bitmap copy and every list, so that the 32-bit answer reaches all of it and one release frees
// it. The issued mappings are registered; only those are freed, each once.
#include "caps/all_caps_block.h"

#include "api_globals.h"
#include "api_handles.h"
#include "caps/caps_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace gryn::api {

namespace {

using Field = AllCapsField;

// The fields in the order they are asked; below interface version 6 the walk ends after
// capability 57, as every field behind it needs version 6 or later.
constexpr Field kFields[] = {
#include "caps/all_caps_fields.inc"
};

std::size_t ElementBytes(Field::Kind kind) {
    switch (kind) {
    case Field::kNames24:
        return 24;
    case Field::kNames64:
        return 64;
    case Field::kNames260:
        return 260;
    case Field::kExtents:
        return 8;
    default:
        return 4;
    }
}

// A list as asked: its count and its elements.
struct Gathered {
    std::uint32_t offset;
    std::int32_t count;
    std::vector<BYTE> bytes;
};

// The registry of issued mappings: address and length.
std::mutex g_issuedMutex;
std::map<std::uintptr_t, std::size_t> g_issued;

constexpr std::uintptr_t kAddressLimit = 0x80000000u; // the answer is a positive 32-bit value

// Zeroed memory whose whole range lies below 2 GiB; null when there is none.
void* MapLow(std::size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t length = (bytes + static_cast<std::size_t>(page) - 1) / page * page;
#ifdef MAP_32BIT
    void* address =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
#else
    void* address = mmap(reinterpret_cast<void*>(0x10000000), length, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
#endif
    if (address == MAP_FAILED) {
        return nullptr;
    }
    if (reinterpret_cast<std::uintptr_t>(address) + length > kAddressLimit) {
        munmap(address, length);
        return nullptr;
    }
    const std::lock_guard lock(g_issuedMutex);
    g_issued[reinterpret_cast<std::uintptr_t>(address)] = length;
    return address;
}

bool StatusSupported(const std::vector<BYTE>& bitmap, std::uint32_t status) {
    const std::size_t byte = (status - 1) / 8;
    return byte < bitmap.size() && (bitmap[byte] & (0x80 >> ((status - 1) % 8))) != 0;
}

void Put32(BYTE* block, std::uint32_t offset, std::int32_t value) {
    std::memcpy(block + offset, &value, sizeof value);
}

// Walks the fields into the block's image and the lists; false when the build fails.
bool Gather(DrvHandle handle, const std::vector<BYTE>& bitmap, BYTE* image, std::vector<Gathered>& lists) {
    const std::int32_t version = GetDrvApiVersion();
    std::int32_t gateAnswer[2] = {0, 0}; // capabilities 34 and 112 (31 for its lists)
    std::int32_t answer31 = 0;
    for (const Field& field : kFields) {
        if (!StatusSupported(bitmap, field.status) || version < field.version) {
            continue;
        }
        if (field.gate == 31 && answer31 == 0) {
            continue;
        }
        if ((field.gate == 34 && gateAnswer[0] == 0) || (field.gate == 112 && gateAnswer[1] == 0)) {
            continue; // written as 0
        }
        switch (field.kind) {
        case Field::kValue: {
            const std::int32_t value = AskAsBlockBuild(handle, field.capability, nullptr);
            Put32(image, field.offset, value);
            answer31 = field.capability == 31 ? value : answer31;
            gateAnswer[0] = field.capability == 34 ? value : gateAnswer[0];
            gateAnswer[1] = field.capability == 112 ? value : gateAnswer[1];
            break;
        }
        case Field::kPair16:
        case Field::kPair32: {
            std::int32_t scratch[2] = {0, 0};
            AskAsBlockBuild(handle, field.capability, scratch);
            if (field.kind == Field::kPair32) {
                std::memcpy(image + field.offset, scratch, sizeof scratch);
            } else {
                std::memcpy(image + field.offset, scratch, 2 * sizeof(std::int16_t));
            }
            break;
        }
        default: {
            const std::int32_t n = AskAsBlockBuild(handle, field.capability, nullptr);
            if (field.gate == 31 && n < 1) {
                return false;
            }
            // A list the model cannot give for a supported status (a model without the item, such
            // as a printer without emulations) stays empty rather than costing the whole block.
            if (n <= 0) {
                break;
            }
            Gathered list{field.offset, n,
                          std::vector<BYTE>(static_cast<std::size_t>(n) * ElementBytes(field.kind))};
            const std::int32_t filled = AskAsBlockBuild(handle, field.capability, list.bytes.data());
            if (filled < 1) {
                return false;
            }
            // A list that shrank keeps only what the fill wrote.
            list.count = std::min(filled, n);
            list.bytes.resize(static_cast<std::size_t>(list.count) * ElementBytes(field.kind));
            lists.push_back(std::move(list));
            break;
        }
        }
    }
    return true;
}

std::size_t Align8(std::size_t n) {
    return (n + 7) / 8 * 8;
}

} // namespace

std::span<const AllCapsField> AllCapsFields() {
    return kFields;
}

std::int32_t BuildAllCapsBlock(DrvHandle handle) {
    std::vector<BYTE> image(kAllCapsBlockBytes, 0);
    const std::int32_t bitmapBytes = AskAsBlockBuild(handle, 0, nullptr);
    std::vector<BYTE> bitmap(bitmapBytes > 0 ? static_cast<std::size_t>(bitmapBytes) : 0);
    std::vector<Gathered> lists;
    if (bitmapBytes < 1 || AskAsBlockBuild(handle, 0, bitmap.data()) < 1 ||
        !Gather(handle, bitmap, image.data(), lists)) {
        SetDrvLastError(handle, DrvError::kInternal);
        return 0;
    }
    // One mapping: the block, the bitmap copy, then each list at an 8-byte boundary.
    std::size_t total = kAllCapsBlockBytes + Align8(bitmap.size());
    for (const Gathered& list : lists) {
        total += Align8(list.bytes.size());
    }
    auto* block = static_cast<BYTE*>(MapLow(total));
    if (!block) {
        return 0;
    }
    std::memcpy(block, image.data(), image.size());
    BYTE* next = block + kAllCapsBlockBytes;
    std::memcpy(next, bitmap.data(), bitmap.size());
    std::memcpy(block, &next, sizeof next);
    next += Align8(bitmap.size());
    for (const Gathered& list : lists) {
        std::memcpy(next, list.bytes.data(), list.bytes.size());
        Put32(block, list.offset, list.count);
        std::memcpy(block + Align8(list.offset + 4), &next, sizeof next);
        next += Align8(list.bytes.size());
    }
    return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(block));
}

std::int32_t FreeAllCapsBlock(DrvHandle handle, void* block) {
    if (!block) {
        return 1;
    }
    std::size_t length = 0;
    {
        const std::lock_guard lock(g_issuedMutex);
        const auto issued = g_issued.find(reinterpret_cast<std::uintptr_t>(block));
        if (issued == g_issued.end()) {
            SetDrvLastError(handle, DrvError::kInternal);
            return 0;
        }
        length = issued->second;
        g_issued.erase(issued);
    }
    munmap(block, length);
    return 1;
}

std::size_t IssuedAllCapsBlocks() {
    const std::lock_guard lock(g_issuedMutex);
    return g_issued.size();
}

} // namespace gryn::api
