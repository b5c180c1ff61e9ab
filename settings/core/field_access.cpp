// Places of fields in a settings image and typed reads and writes, by descriptor and by field id.
#include "settings/core/field_dictionary.h"

#include "settings/core/field_internal.h"
#include "settings/core/image.h"
#include "settings/core/settings_snapshot.h"
#include "names/field_dictionary.h"

#include <atomic>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the settings image is little-endian");

namespace {

// End of area 3: the settings image size of this platform (0 until taken).
std::atomic<std::uint32_t> g_imageSize{0};

std::uint32_t ImageSizeForPlaces() {
    std::uint32_t size = g_imageSize.load(std::memory_order_relaxed);
    if (size == 0) {
        NoteSettingsImageSize();
        size = g_imageSize.load(std::memory_order_relaxed);
    }
    return size;
}

std::uint32_t ReadHeaderWord(const BYTE* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}

// Bytes a field's code needs from its place: the number's width, the byte of a bit, the size of
// texts and bytes; 0 for a code outside 1-47 or a place too small for its code.
std::uint32_t PlaceSpan(const FieldDescriptor* d) {
    static constexpr std::uint8_t kWidth[7] = {0, 1, 2, 4, 1, 2, 4};
    const std::uint32_t code = FieldTypeCode(d);
    const std::uint32_t size = FieldSize(d);
    std::uint32_t need = 1;
    if (code >= 1 && code <= 6) {
        need = kWidth[code];
    } else if (IsBitType(code)) {
        need = ((code - kTypeFirstBit) >> 3) + 1;
    } else if (code < 7 || code > kTypeLastBit) {
        return 0;
    }
    return size >= need ? size : 0;
}

// A typed read of a place (type-code table); bit codes read their byte of the word.
std::uint64_t ReadPlace(const BYTE* place, std::uint32_t code) {
    switch (code) {
    case kTypeSigned8:
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(place[0])));
    case kTypeSigned16: {
        std::int16_t v;
        std::memcpy(&v, place, sizeof v);
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    }
    case kTypeUnsigned32:
    case kTypeUnsigned32B: {
        std::uint32_t v;
        std::memcpy(&v, place, sizeof v);
        return v;
    }
    case kTypeUnsigned8:
        return place[0];
    case kTypeUnsigned16: {
        std::uint16_t v;
        std::memcpy(&v, place, sizeof v);
        return v;
    }
    default:
        break;
    }
    if (IsBitType(code)) {
        const std::uint32_t bit = code - kTypeFirstBit;
        return (place[bit >> 3] >> (bit & 7)) & 1u;
    }
    return reinterpret_cast<std::uintptr_t>(place);
}

// A typed write of a place: numbers by their low bits, bits set or cleared in their byte, texts
// and bytes copied from the value's address (size bytes) or zero-filled for value 0.
void WritePlace(BYTE* place, const FieldDescriptor* d, std::uint64_t value) {
    const std::uint32_t code = FieldTypeCode(d);
    switch (code) {
    case kTypeSigned8:
    case kTypeUnsigned8:
        place[0] = static_cast<BYTE>(value);
        return;
    case kTypeSigned16:
    case kTypeUnsigned16: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(place, &v, sizeof v);
        return;
    }
    case kTypeUnsigned32:
    case kTypeUnsigned32B: {
        const auto v = static_cast<std::uint32_t>(value);
        std::memcpy(place, &v, sizeof v);
        return;
    }
    default:
        break;
    }
    if (IsBitType(code)) {
        const std::uint32_t bit = code - kTypeFirstBit;
        const auto mask = static_cast<BYTE>(1u << (bit & 7));
        BYTE& byte = place[bit >> 3];
        byte = static_cast<BYTE>(value != 0 ? byte | mask : byte & ~mask);
        return;
    }
    if (value == 0) {
        std::memset(place, 0, FieldSize(d));
        return;
    }
    std::memmove(place, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(value)), FieldSize(d));
}

SettingsImage* SavedImageOf(const SettingsContext* context) {
    return context && context->work ? context->work->savedImage : nullptr;
}

SettingsImage* DefaultImageOf(const SettingsContext* context) {
    return context && context->work ? context->work->defaultImage : nullptr;
}

} // namespace

void NoteSettingsImageSize() {
    std::uint32_t size = GetSettingsImageSize();
    if (size > sizeof(SettingsImage)) {
        size = sizeof(SettingsImage);
    }
    g_imageSize.store(size, std::memory_order_relaxed);
}

namespace {

// Marks the row of d in the context's read record (the bit after the rows for a descriptor that
// is no row of the context's dictionary).
void NoteFieldRead(const SettingsContext* context, const FieldDescriptor* d, std::uint64_t* reads) {
    const FieldDictionary* dictionary = context->dictionary;
    std::size_t row = kFieldCount;
    if (dictionary && dictionary->rows && d >= dictionary->rows && d < dictionary->rows + dictionary->count &&
        dictionary->count <= kFieldCount) {
        row = static_cast<std::size_t>(d - dictionary->rows);
    }
    reads[row >> 6] |= std::uint64_t{1} << (row & 63);
}

// Adds the row of d to the write log (overflow for a descriptor that is no row of the context's
// dictionary, or for a row past the log's room).
void NoteFieldWrite(const SettingsContext* context, const FieldDescriptor* d, FieldWriteLog* log) {
    const FieldDictionary* dictionary = context->dictionary;
    if (!dictionary || !dictionary->rows || d < dictionary->rows ||
        d >= dictionary->rows + dictionary->count || dictionary->count > kFieldCount) {
        log->overflow = true;
        return;
    }
    const auto row = static_cast<std::uint16_t>(d - dictionary->rows);
    for (int i = 0; i < log->count; ++i) {
        if (log->rows[i] == row) {
            return;
        }
    }
    if (log->count == FieldWriteLog::kRows) {
        log->overflow = true;
        return;
    }
    log->rows[log->count++] = row;
}

// The place of a field of area 1-3 whose code needs span bytes (not 0) at offset in an image of
// imageSize bytes (FieldAddressIn).
BYTE* PlaceIn(SettingsImage* image, std::uint32_t imageSize, std::uint32_t area, std::uint32_t span,
              std::uint64_t offset) {
    if (!image) {
        return nullptr;
    }
    // The area runs from its base to the next base (area 3: to the end of the image); bases out
    // of order or past the image refuse every place.
    const BYTE* header = image->bytes + kPublicDevmodeSize + kPrivArea1Base;
    const std::uint32_t bounds[4] = {ReadHeaderWord(header), ReadHeaderWord(header + 2),
                                     ReadHeaderWord(header + 4), imageSize};
    if (bounds[0] > bounds[1] || bounds[1] > bounds[2] || bounds[2] > bounds[3]) {
        return nullptr;
    }
    const std::uint64_t areaSize = bounds[area] - bounds[area - 1];
    if (offset > areaSize || span > areaSize - offset) {
        return nullptr;
    }
    return image->bytes + bounds[area - 1] + offset;
}

} // namespace

BYTE* FieldAddressIn(SettingsImage* image, const FieldDescriptor* d) {
    if (!image || !d) {
        return nullptr;
    }
    const std::uint32_t area = FieldAreaOf(d);
    const std::uint32_t span = PlaceSpan(d);
    if (area == kAreaNone || span == 0) {
        return nullptr;
    }
    return PlaceIn(image, ImageSizeForPlaces(), area, span, d->offset);
}

bool FieldEqualsSaved(const SettingsContext* context, const FieldDescriptor* d) {
    if (!d) {
        return false;
    }
    // The field's area and span are judged once for both images.
    const std::uint32_t code = FieldTypeCode(d);
    const std::uint32_t area = FieldAreaOf(d);
    const std::uint32_t span = PlaceSpan(d);
    const BYTE* saved = nullptr;
    const BYTE* current = nullptr;
    if (context && area != kAreaNone && span != 0) {
        if (std::uint64_t* reads = context->work ? context->work->fieldReads : nullptr) {
            NoteFieldRead(context, d, reads);
        }
        const std::uint32_t imageSize = ImageSizeForPlaces();
        saved = PlaceIn(SavedImageOf(context), imageSize, area, span, d->offset);
        current = PlaceIn(context->image, imageSize, area, span, d->offset);
    }
    if (IsBitType(code)) {
        return (saved ? ReadPlace(saved, code) : 0) == (current ? ReadPlace(current, code) : 0);
    }
    return saved && current && std::memcmp(saved, current, FieldSize(d)) == 0;
}

BYTE* FieldAddress(const SettingsContext* context, const FieldDescriptor* d) {
    if (!context) {
        return nullptr;
    }
    if (std::uint64_t* reads = context->work && d ? context->work->fieldReads : nullptr) {
        NoteFieldRead(context, d, reads);
    }
    return FieldAddressIn(context->image, d);
}

BYTE* FieldAddressSaved(const SettingsContext* context, const FieldDescriptor* d) {
    return FieldAddressIn(SavedImageOf(context), d);
}

BYTE* FieldAddressDefault(const SettingsContext* context, const FieldDescriptor* d) {
    return FieldAddressIn(DefaultImageOf(context), d);
}

std::uint64_t GetFieldValue(const SettingsContext* context, const FieldDescriptor* d) {
    const BYTE* place = FieldAddress(context, d);
    return place ? ReadPlace(place, FieldTypeCode(d)) : 0;
}

std::uint64_t FieldValueAt(const BYTE* place, const FieldDescriptor* d) {
    return ReadPlace(place, FieldTypeCode(d));
}

std::uint64_t GetFieldValueSaved(const SettingsContext* context, const FieldDescriptor* d) {
    const BYTE* place = FieldAddressSaved(context, d);
    return place ? ReadPlace(place, FieldTypeCode(d)) : 0;
}

std::uint64_t GetFieldValueDefault(const SettingsContext* context, const FieldDescriptor* d) {
    const BYTE* place = FieldAddressDefault(context, d);
    return place ? ReadPlace(place, FieldTypeCode(d)) : 0;
}

int SetFieldValue(SettingsContext* context, FieldDescriptor* d, std::uint64_t value) {
    if (!context || !context->work) {
        return 0;
    }
    BYTE* place = FieldAddressIn(context->image, d);
    if (!place) {
        return 0;
    }
    if (context->work->fieldWrites) {
        NoteFieldWrite(context, d, context->work->fieldWrites);
    }
    WritePlace(place, d, value);
    SetRowFlags(context, d, (d->flags & ~kFieldChangeMask) | kFieldChanged);
    context->work->modified = 1;
    // With the scale type 1 (one scale for both directions) the vertical scale follows.
    if (d->id == FieldNumber(FieldId::vdmScaleH) && GetItemValue(context, FieldId::vdmScaleType) == 1) {
        SetItemValue(context, FieldId::vdmScaleV, value);
    }
    return 1;
}

void SetRowFlags(SettingsContext* context, FieldDescriptor* d, std::uint64_t flags) {
    if (d->flags == flags) {
        return;
    }
    if (context && context->work) {
        if (context->work->rowFlagsLog) {
            LogRowFlags(context, d);
        }
        if (context->work->rowFlagsWritten && ((d->flags ^ flags) & kFieldChangeMask) != 0) {
            NoteRowFlagsWritten(context, d);
        }
    }
    d->flags = flags;
}

int SetFieldValueSaved(SettingsContext* context, FieldDescriptor* d, std::uint64_t value) {
    BYTE* place = FieldAddressSaved(context, d);
    if (!place) {
        return 0;
    }
    WritePlace(place, d, value);
    return 1;
}

std::uint64_t GetItemValue(const SettingsContext* context, FieldId id, FieldDescriptor** out) {
    FieldDescriptor* d = FindField(context, id);
    if (out) {
        *out = d;
    }
    return GetFieldValue(context, d);
}

std::uint64_t GetItemValueSaved(const SettingsContext* context, FieldId id, FieldDescriptor** out) {
    FieldDescriptor* d = FindField(context, id);
    if (out) {
        *out = d;
    }
    return GetFieldValueSaved(context, d);
}

std::uint64_t GetItemValueDefault(const SettingsContext* context, FieldId id, FieldDescriptor** out) {
    FieldDescriptor* d = FindField(context, id);
    if (out) {
        *out = d;
    }
    return GetFieldValueDefault(context, d);
}

int SetItemValue(SettingsContext* context, FieldId id, std::uint64_t value) {
    return SetFieldValue(context, FindField(context, id), value);
}

int SetItemValueSaved(SettingsContext* context, FieldId id, std::uint64_t value) {
    return SetFieldValueSaved(context, FindField(context, id), value);
}
