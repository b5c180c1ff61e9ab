// Texts of fields: reading into and storing from UTF-16, with the ANSI code page for 8-bit fields.
#include "settings/core/field_dictionary.h"

#include "settings/core/resource_strings.h"

#include "platform/wincodepage.h"

#include <cstring>

namespace {

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Length of a UTF-16 text in units, looking at no more than limit units.
std::size_t BoundedLength(LPCWSTR text, std::size_t limit) {
    std::size_t n = 0;
    while (n < limit && text[n] != 0) {
        ++n;
    }
    return n;
}

// Copies up to count units, one less when that would split a surrogate pair that goes on.
std::size_t CopyUnits(void* destination, const void* source, std::size_t available, std::size_t count) {
    if (count < available && count > 0) {
        WCHAR last;
        std::memcpy(&last, static_cast<const BYTE*>(source) + 2 * (count - 1), sizeof last);
        if (IsHighSurrogate(last)) {
            --count;
        }
    }
    std::memcpy(destination, source, count * sizeof(WCHAR));
    return count;
}

// Writes a terminated text cut to the buffer.
void PutText(LPWSTR buffer, std::size_t capacity, const char16_t* text) {
    std::size_t n = BoundedLength(text, capacity - 1);
    std::memcpy(buffer, text, n * sizeof(WCHAR));
    buffer[n] = 0;
}

// The UTF-16 text of a field of capacity units (its place may be unaligned).
std::size_t WideLengthAt(const BYTE* place, std::size_t units) {
    for (std::size_t i = 0; i < units; ++i) {
        if (place[2 * i] == 0 && place[2 * i + 1] == 0) {
            return i;
        }
    }
    return units;
}

} // namespace

BYTE* GetFieldText(const SettingsContext* context, const FieldDescriptor* d, LPWSTR buffer,
                   std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return nullptr;
    }
    buffer[0] = 0;
    BYTE* place = FieldAddress(context, d);
    if (!place) {
        return nullptr;
    }
    const std::uint32_t code = FieldTypeCode(d);
    const std::size_t size = FieldSize(d);
    if (!IsTextType(code)) {
        PutText(buffer, capacity, u"wrong");
        return place;
    }
    if (IsWideTextType(code)) {
        const std::size_t units = size / sizeof(WCHAR);
        const std::size_t length = WideLengthAt(place, units);
        const std::size_t n = CopyUnits(buffer, place, length, length < capacity - 1 ? length : capacity - 1);
        buffer[n] = 0;
        return place;
    }
    // An 8-bit byte never gives more than one UTF-16 unit, so the length bounds what is needed.
    const std::size_t length = strnlen(reinterpret_cast<const char*>(place), size);
    const std::size_t room = length < capacity - 1 ? length : capacity - 1;
    ULONG written = 0;
    if (room > 0 && RtlMultiByteToUnicodeN(buffer, static_cast<ULONG>(room * sizeof(WCHAR)), &written,
                                           reinterpret_cast<const char*>(place),
                                           static_cast<ULONG>(length)) != STATUS_SUCCESS) {
        written = 0;
    }
    buffer[written / sizeof(WCHAR)] = 0;
    return place;
}

BYTE* SetFieldText(SettingsContext* context, FieldDescriptor* d, LPCWSTR text) {
    if (!text || !d || !IsBytesType(FieldTypeCode(d)) || !SetFieldValue(context, d, 0)) {
        return nullptr;
    }
    BYTE* place = FieldAddress(context, d);
    const std::uint32_t code = FieldTypeCode(d);
    const std::size_t size = FieldSize(d);
    // The field is zero-filled; what is stored leaves at least its last character zero.
    if (code == kTypeAnsiText || code == kTypeAnsiTextB) {
        // A character never takes less than one byte unless it is a pair of units.
        const std::size_t units = BoundedLength(text, 2 * size);
        ULONG written = 0;
        if (size > 1 && units > 0) {
            RtlUnicodeToMultiByteN(reinterpret_cast<char*>(place), static_cast<ULONG>(size - 1), &written,
                                   text, static_cast<ULONG>(units * sizeof(WCHAR)));
        }
        return place;
    }
    const std::size_t room = size / sizeof(WCHAR);
    if (room > 1) {
        const std::size_t length = BoundedLength(text, room);
        CopyUnits(place, text, length, length < room - 1 ? length : room - 1);
    }
    return place;
}

BYTE* GetFieldText(const SettingsContext* context, FieldId id, LPWSTR buffer, std::size_t capacity) {
    return GetFieldText(context, FindField(context, id), buffer, capacity);
}

BYTE* SetFieldText(SettingsContext* context, FieldId id, LPCWSTR text) {
    return SetFieldText(context, FindField(context, id), text);
}

int SetItemOptionOrText(SettingsContext* context, FieldId id, std::uint64_t option) {
    return SetFieldOptionOrText(context, FindField(context, id), option);
}

int SetFieldOptionOrText(SettingsContext* context, FieldDescriptor* d, std::uint64_t option) {
    if (!d) {
        return 0;
    }
    const std::uint32_t code = FieldTypeCode(d);
    const bool isText = IsTextType(code) || (code >= 13 && code <= 15);
    if (!isText) {
        return SetFieldOption(context, d, option);
    }
    if (!context->work) {
        return 0;
    }
    // The option is the string id of a resource text, loaded decorated into the work buffer.
    LPWSTR text = context->work->text;
    text[0] = 0;
    ResLoadString(context, static_cast<std::uint32_t>(option), text, kUiTextChars, 1);
    text[kUiTextChars - 1] = 0;
    return SetFieldText(context, d, text) ? 1 : 0;
}
