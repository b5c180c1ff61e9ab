// The context's table of font blocks, the saved image's own copies of the font tables, and the
// core's freeing of the current image's font buffers.
#include "settings/core/font_blocks.h"

#include "settings/core/context_api.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

// Keeps variable-size font blocks in a fixed table of the context's work area and hands out 32-bit
// handles, which images store in place of pointers. A handle joins a row number with that row's
// generation, so a handle kept after its block was freed is not found even when the row is used
// again. On top of the table, the saved image gets its own copies of three font tables, so that
// freeing the current image's blocks leaves them intact. Image fields are read and written
// directly in the given image through the field dictionary.
constexpr std::uint32_t kRowBits = 8;
constexpr std::uint32_t kRowMask = (1u << kRowBits) - 1;
// The generation has the 24 bits that the row number leaves free. The third row at generation 5
// gives (5 << 8) | 3 = 1283; RowOf takes 1283 & 255 = 3 for rows[2] and compares 1283 >> 8 = 5.
// Rows count from 1, so a handle is never 0, even when the generation wraps to 0.
constexpr std::uint32_t kGenerationMask = 0xFFFFFF;
static_assert(kFontBlockRows <= static_cast<int>(kRowMask));

FontBlockTable* TableOf(const SettingsContext* context) {
    return context && context->work ? &context->work->fontBlocks : nullptr;
}

// The row of a handle in use whose generation matches; null otherwise.
FontBlockRow* RowOf(const SettingsContext* context, std::uint32_t handle) {
    FontBlockTable* table = TableOf(context);
    const std::uint32_t row = handle & kRowMask;
    if (!table || row == 0 || row > static_cast<std::uint32_t>(kFontBlockRows)) {
        return nullptr;
    }
    FontBlockRow& r = table->rows[row - 1];
    // A freed row fails on its null block, a reused one on its newer generation.
    return r.block && r.generation == (handle >> kRowBits) ? &r : nullptr;
}

// The three tables the saved image gets its own copies of, in the order they are copied.
struct FontTableFields {
    FieldId countId;
    FieldId tableId;
    std::uint32_t rowSize;
};
constexpr FontTableFields kSavedFontTables[] = {
    {FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont, kDeviceFontRowSize},
    {FieldId::vdmOptionFontNum, FieldId::vdmOptionFont, kDeviceFontRowSize},
    {FieldId::vdmFontTableNum, FieldId::vdmFontTable, kFontTableRowSize},
};

// The saved image's copy of one table of the current image; answers its handle (0 for none) and
// the count to record (0 when no copy was made). A current block shorter than count rows (damaged
// settings) is copied as far as it goes; the rest of the copy stays zero.
std::uint32_t CopyFontTable(SettingsContext* context, const FontTableFields& t, std::int64_t* count) {
    *count = ReadImageNumber(context, context->image, t.countId);
    const auto handle = static_cast<std::uint32_t>(ReadImageNumber(context, context->image, t.tableId));
    std::uint32_t have = 0;
    const void* source = FindFontBlock(context, handle, &have);
    if (*count <= 0 || !source) {
        *count = 0;
        return 0;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(*count) * t.rowSize;
    // Storing with null bytes gives a zeroed block, which the copy below may fill only in part:
    // for 3 rows of 68 bytes, 204 in all, and a source of 136, the last 68 stay zero. Storing
    // moves no other block, so source still points to its bytes.
    std::uint32_t copy = StoreFontBlock(context, nullptr, static_cast<std::uint32_t>(bytes));
    if (copy == 0) {
        *count = 0;
        return 0;
    }
    std::memcpy(FindFontBlock(context, copy), source, have < bytes ? have : bytes);
    return copy;
}

} // namespace

std::uint32_t StoreFontBlock(SettingsContext* context, const void* bytes, std::uint32_t size) {
    FontBlockTable* table = TableOf(context);
    if (!table || size == 0) {
        return 0;
    }
    for (int i = 0; i < kFontBlockRows; ++i) {
        FontBlockRow& r = table->rows[i];
        if (r.block) {
            continue;
        }
        // The row is changed only after the allocation succeeded, so a failure leaves the table as
        // it was.
        void* block = AllocZeroed(size);
        if (!block) {
            return 0;
        }
        if (bytes) {
            std::memcpy(block, bytes, size);
        }
        r.block = block;
        r.size = size;
        r.generation = (r.generation + 1) & kGenerationMask;
        return (r.generation << kRowBits) | static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

void* FindFontBlock(const SettingsContext* context, std::uint32_t handle, std::uint32_t* size) {
    FontBlockRow* r = RowOf(context, handle);
    if (size) {
        *size = r ? r->size : 0;
    }
    return r ? r->block : nullptr;
}

int FreeFontBlock(SettingsContext* context, std::uint32_t handle) {
    FontBlockRow* r = RowOf(context, handle);
    if (!r) {
        return 0;
    }
    FreeGlobal(r->block);
    // The generation must stay when a row is emptied: the next store counts on from it, and a
    // reset would let an old handle match a new block.
    r->block = nullptr;
    r->size = 0;
    return 1;
}

void FreeAllFontBlocks(SettingsContext* context) {
    FontBlockTable* table = TableOf(context);
    for (int i = 0; table && i < kFontBlockRows; ++i) {
        FreeGlobal(table->rows[i].block);
        table->rows[i].block = nullptr;
        table->rows[i].size = 0;
    }
}

int FontBlockCount(const SettingsContext* context) {
    const FontBlockTable* table = TableOf(context);
    int n = 0;
    for (int i = 0; table && i < kFontBlockRows; ++i) {
        n += table->rows[i].block ? 1 : 0;
    }
    return n;
}

// The 64-bit result holds both negative values and the full unsigned 32-bit range: a byte 0xFF
// reads as -1 in a signed field and 255 in an unsigned one. Wider values go through memcpy because
// a place may be unaligned. Other field types read 0.
std::int64_t ReadImageNumber(const SettingsContext* context, SettingsImage* image, FieldId fieldId) {
    const FieldDescriptor* d = FindField(context, fieldId);
    const BYTE* place = FieldAddressIn(image, d);
    if (!place) {
        return 0;
    }
    switch (FieldTypeCode(d)) {
    case kTypeSigned8:
        return static_cast<std::int8_t>(place[0]);
    case kTypeUnsigned8:
        return place[0];
    case kTypeSigned16: {
        std::int16_t v;
        std::memcpy(&v, place, sizeof v);
        return v;
    }
    case kTypeUnsigned16: {
        std::uint16_t v;
        std::memcpy(&v, place, sizeof v);
        return v;
    }
    case kTypeUnsigned32:
    case kTypeUnsigned32B: {
        std::uint32_t v;
        std::memcpy(&v, place, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

// Signed and unsigned types share a case since their low bits are stored alike; 300 written to an
// 8-bit field leaves 44. Other field types are not written and give 0.
int WriteImageNumber(const SettingsContext* context, SettingsImage* image, FieldId fieldId,
                     std::uint32_t value) {
    const FieldDescriptor* d = FindField(context, fieldId);
    BYTE* place = FieldAddressIn(image, d);
    if (!place) {
        return 0;
    }
    switch (FieldTypeCode(d)) {
    case kTypeSigned8:
    case kTypeUnsigned8:
        place[0] = static_cast<BYTE>(value);
        return 1;
    case kTypeSigned16:
    case kTypeUnsigned16: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(place, &v, sizeof v);
        return 1;
    }
    case kTypeUnsigned32:
    case kTypeUnsigned32B:
        std::memcpy(place, &value, sizeof value);
        return 1;
    default:
        return 0;
    }
}

int CopySavedFontTables(SettingsContext* context) {
    if (!context || !context->work || !context->work->savedImage) {
        return 0;
    }
    if (!context->image) {
        return 1;
    }
    SettingsImage* saved = context->work->savedImage;
    // This overwrites the handles the saved image held without freeing their blocks, so
    // FreeSavedFontTables has to run first when the saved image already has copies.
    std::memcpy(saved->bytes, context->image->bytes, GetSettingsImageSize());
    // The raw copy brought the current image's handles along; each is replaced by the handle of
    // the saved image's own copy, or by none.
    for (const FontTableFields& t : kSavedFontTables) {
        std::int64_t count = 0;
        const std::uint32_t copy = CopyFontTable(context, t, &count);
        // Count and handle are written together: a table that could not be copied ends as 0 and 0,
        // and the function still answers 1.
        WriteImageNumber(context, saved, t.countId, static_cast<std::uint32_t>(count));
        WriteImageNumber(context, saved, t.tableId, copy);
    }
    return 1;
}

// Meant for a saved image that holds its own copies; with the current image's handles in it, the
// current blocks would be freed. The places are cleared, so a second call finds handle 0 and frees
// nothing.
int FreeSavedFontTables(SettingsContext* context) {
    if (!context || !context->work || !context->work->savedImage) {
        return 0;
    }
    SettingsImage* saved = context->work->savedImage;
    for (const FontTableFields& t : kSavedFontTables) {
        FreeFontBlock(context, static_cast<std::uint32_t>(ReadImageNumber(context, saved, t.tableId)));
        WriteImageNumber(context, saved, t.tableId, 0);
        WriteImageNumber(context, saved, t.countId, 0);
    }
    return 1;
}

int FreeImageFontBlocks(SettingsContext* context) {
    if (!context || !context->image) {
        return 1;
    }
    for (FieldId id : {FieldId::vdmDeviceFont, FieldId::vdmOptionFont, FieldId::vdmFontTable}) {
        const auto handle = static_cast<std::uint32_t>(ReadImageNumber(context, context->image, id));
        if (handle != 0) {
            FreeFontBlock(context, handle);
            // Only the handle is cleared and the count stays, unlike in FreeSavedFontTables. A
            // later CopyFontTable finds no block for handle 0 and records a count of 0 in the
            // saved image.
            WriteImageNumber(context, context->image, id, 0);
        }
    }
    return 1;
}
