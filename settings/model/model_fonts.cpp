// The model's font lists in their printer-data form: device fonts, font cartridges and the default
// font substitution table.
#include "settings/model/model_fonts.h"

#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/model/model_image.h"

#include <cstring>
#include <string>

namespace {

// The name functions below use this test to avoid ending a cut name on the first half of a
// surrogate pair.
bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// One row per entry of a model font list; null (count 0) for an empty list or no memory.
DeviceFontEntry* CopyFontIdList(FontIdEntry* const* list, std::int32_t n, std::int32_t* count) {
    if (count) {
        *count = 0;
    }
    if (!list || n <= 0) {
        return nullptr;
    }
    // The product is formed in 64 bits because the allocation takes a 32-bit size: 63161284 rows
    // of 68 bytes would wrap to 16 bytes, and the loop would write far past the block.
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * sizeof(DeviceFontEntry);
    if (bytes > UINT32_MAX) {
        return nullptr;
    }
    auto* rows = static_cast<DeviceFontEntry*>(AllocZeroed(static_cast<std::uint32_t>(bytes)));
    if (!rows) {
        return nullptr;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        // A null element keeps its zeroed row, with id 0 and an empty name, and still counts, so
        // row i stays list element i.
        if (list[i]) {
            rows[i].fontId = static_cast<std::uint32_t>(list[i]->id);
            SetFontNameFromAnsi(rows[i].name, list[i]->name);
        }
    }
    if (count) {
        *count = n;
    }
    return rows;
}

// The first FontTbl entry's first option with pairs; null for none.
const UiOption* DefaultTableOption(const ModelDescription* model) {
    for (const UiEntry* entry = model->header.entries; entry; entry = entry->next) {
        if (entry->typeWord != kUiFontTbl) {
            continue;
        }
        for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
            // GetFontList relies on this check: it indexes both lists up to widthOrCount without
            // testing them again.
            if (option->widthOrCount > 0 && option->list1 && option->list2) {
                return option;
            }
        }
        // The search ends at the first FontTbl entry even when none of its options has pairs; a
        // later FontTbl entry is not tried.
        return nullptr;
    }
    return nullptr;
}

} // namespace

void TerminateFontName(WCHAR (&name)[kFontNameChars]) {
    std::size_t end = 0;
    while (end < kFontNameChars && name[end] != 0) {
        ++end;
    }
    // With all 32 units in use, unit 31 gives way to the terminator; if unit 30 is a high
    // surrogate, its partner was in unit 31, so both are cleared.
    if (end == kFontNameChars) {
        end = kFontNameChars - 1;
        if (IsHighSurrogate(name[end - 1])) {
            --end;
        }
    }
    std::memset(name + end, 0, (kFontNameChars - end) * sizeof(WCHAR));
}

void SetFontNameFromAnsi(WCHAR (&name)[kFontNameChars], const char* text) {
    // Clearing first gives the empty name for the early returns and the terminator for the copy
    // below, which writes at most 31 units.
    std::memset(name, 0, sizeof name);
    if (!text) {
        return;
    }
    // The whole text is converted first, so that a cut never falls inside a double-byte character.
    std::u16string wide(std::strlen(text) + 1, u'\0');
    const int units = AnsiToWide(wide.data(), text, static_cast<int>(wide.size()));
    if (units <= 0) {
        return;
    }
    std::size_t n = static_cast<std::size_t>(units);
    // A conversion of 40 units is cut to 31, or to 30 when wide[30] is a high surrogate.
    if (n > kFontNameChars - 1) {
        n = kFontNameChars - 1;
        if (IsHighSurrogate(wide[n - 1])) {
            --n;
        }
    }
    std::memcpy(name, wide.data(), n * sizeof(WCHAR));
}

DeviceFontEntry* GetModelDeviceFonts(const SettingsContext* context, std::int32_t* count) {
    if (!context || !context->model) {
        // The empty list makes the helper set the count to 0 and return null, so a missing model
        // looks the same as an empty list.
        return CopyFontIdList(nullptr, 0, count);
    }
    const ModelDescHeader& h = context->model->header;
    return CopyFontIdList(h.deviceFonts, h.deviceFontCount, count);
}

DeviceFontEntry* GetModelCartridgeFonts(const SettingsContext* context, std::int32_t* count) {
    if (!context || !context->model) {
        return CopyFontIdList(nullptr, 0, count);
    }
    const ModelDescHeader& h = context->model->header;
    return CopyFontIdList(h.fontCartridges, h.fontCartridgeCount, count);
}

FontSubstitutionEntry* GetFontList(const SettingsContext* context, std::int32_t* count) {
    if (count) {
        *count = 0;
    }
    const UiOption* option = context && context->model ? DefaultTableOption(context->model) : nullptr;
    if (!option) {
        return nullptr;
    }
    const std::int32_t n = option->widthOrCount;
    // At 128 bytes a row, 33554432 pairs would wrap a 32-bit size to 0, hence the 64-bit product
    // and the limit check.
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * sizeof(FontSubstitutionEntry);
    auto* rows = bytes <= UINT32_MAX
                     ? static_cast<FontSubstitutionEntry*>(AllocZeroed(static_cast<std::uint32_t>(bytes)))
                     : nullptr;
    if (!rows) {
        return nullptr;
    }
    const auto* first = static_cast<char* const*>(option->list1);
    const auto* second = static_cast<char* const*>(option->list2);
    // The two lists are parallel: element i of each makes one pair, and a null text leaves that
    // name empty.
    for (std::int32_t i = 0; i < n; ++i) {
        SetFontNameFromAnsi(rows[i].trueTypeName, first[i]);
        SetFontNameFromAnsi(rows[i].printerFontName, second[i]);
    }
    // The count is set only once the rows are filled, so each failure above leaves it at 0.
    if (count) {
        *count = n;
    }
    return rows;
}
