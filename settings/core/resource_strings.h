// The UI resource library of a settings context, its strings, and the value texts: strings
// completed with values of the current settings (post-processing tray names, user paper sizes
// with their dimensions in the display unit, unit names, size ranges, texts of the feature
// modules), fixed-point numbers with a decimal comma for the languages that write one, and the
// test of a bitmap file.
//
// A text from a resource library is never used as a printf format: the range formats are filled
// by FillTextPlaceholders, which fills only the "%s" placeholders such a text is meant to have and
// leaves any other text as it stands. Every text written is cut to its buffer and terminated.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// String ids of the unit names: 0.1 mm and 0.01 inch.
constexpr std::uint32_t kStringUnitTenthMm = 153;
constexpr std::uint32_t kStringUnitHundredthInch = 154;
// Characters of a unit name with its terminator.
constexpr std::size_t kUnitNameChars = 16;

// Feature event that asks the feature modules for a value text (decoration kind 4). The record
// names the string id and the buffer with its capacity in characters; a module that answers
// writes a terminated text of at most capacity characters with the terminator.
struct ValueTextRequest {
    std::uint64_t stringId;
    LPWSTR buffer;
    std::uint64_t capacity;
};

// A row of the decoration table: the string id, the field the decoration reads (0 none), zero,
// and the kind.
enum DecorationKind : std::uint32_t {
    kDecorateFieldText = 1,  // ":" and the text of the field are appended
    kDecorateDimensions = 2, // a user size's name and dimensions, or the custom sizes' dimensions
    kDecorateUnitName = 3,   // the name of the display unit
    kDecorateByModule = 4,   // a feature module fills the text in
    kDecorateSizeRange = 5,  // a format filled with the allowed size range
    kDecorateCustomMedia = 6 // the stored custom media name
};
struct DecorationRow {
    std::uint32_t stringId;
    FieldId fieldId;
    std::uint16_t zero;
    std::uint32_t kind;
};
static_assert(sizeof(DecorationRow) == 12);
constexpr std::size_t kDecorationRowCount = 79;

// The decoration table: kDecorationRowCount rows, then a row with string id 0. Static.
const DecorationRow* GetDecorationTable();
// The row of the string id; null when the table has none.
const DecorationRow* FindDecorationRow(std::uint32_t stringId);

// --- The UI resource library.

// While one lives on the calling thread, a UI resource library that ResDllLoad found missing for
// a context is not looked for again under the same file name (the same language): building a context's
// defaults asks for some eighty strings, and each look for a missing library costs a check of the driver
// folder. Once the scope ends, the next string looks again (a library copied into the folder
// later is found). Scopes nest; each starts with nothing remembered.
class ResourceLibraryBuildScope {
  public:
    ResourceLibraryBuildScope();
    ~ResourceLibraryBuildScope();
    ResourceLibraryBuildScope(const ResourceLibraryBuildScope&) = delete;
    ResourceLibraryBuildScope& operator=(const ResourceLibraryBuildScope&) = delete;

  private:
    friend HMODULE ResDllLoad(SettingsContext* context);
    friend void ResDllFree(SettingsContext* context);
    ResourceLibraryBuildScope* outer_;
    const SettingsContext* missingFor_ = nullptr; // the context whose library was missing
    std::u16string missingFolder_;                // in this driver folder
    std::u16string missingCode_;                  // for this language code
};

// Completes the terminated text in the buffer by the decoration table; ids without a row, and a
// null context or buffer, leave it as it is. The result is cut to the capacity.
void DecorateString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity);

// --- Numbers and texts.

// Fills a resource text that is meant to be a format with up to two string placeholders: each
// "%s" (or "%ls") in turn takes the next value, "%%" becomes '%'. A format with any other '%'
// sequence or with more than two placeholders is not a format of ours: the buffer then receives
// the text as it stands and the answer is 0. Answers 1 when the format was filled. The result is
// cut to the capacity; nothing for a null buffer or a capacity of 0 (answer 0).
int FillTextPlaceholders(LPWSTR buffer, std::size_t capacity, std::u16string_view format,
                         std::u16string_view first, std::u16string_view second);

// BitmapFileCheck: settings/core/public/files.h.
