// The user-interface library's device capabilities: the model's capability lists and the
// template context's driver record in the formats of the device-capability calls, the user paper
// size names and the test of a printer's global devmode.
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/context_api.h"
#include "settings/core/devmode.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/user_size_records.h"
#include "settings/model/allowed_values.h"
#include "settings/model/capabilities.h"
#include "settings/store/named_lists/named_lists.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// The template context for the capability operations that read only its driver record.
SettingsContext* TemplateContext() {
    // The cast only drops const so that the template fits functions that take a mutable context.
    // Pass the result to reading operations only, since a write through it would change the
    // template itself.
    return const_cast<SettingsContext*>(GetTemplateContext());
}

// Builds the word from single bytes, low byte first, so the devmode needs no alignment: bytes DC
// 00 give 0x00DC, which is 220. The caller must make sure that offset + 1 lies inside the buffer.
std::uint16_t HeaderWord(const BYTE* devmode, std::size_t offset) {
    return static_cast<std::uint16_t>(devmode[offset] | (devmode[offset + 1] << 8));
}

} // namespace

// The two version numbers come straight from the driver record and are 0 without one; the other
// two go through the getters that take a context.
std::int32_t TemplateCapsNumber(CapsDriverNumber which) {
    const DriverRecord* record = GetTemplateDriverRecord();
    switch (which) {
    case CapsDriverNumber::kDevmodeSpecVersion:
        return record ? static_cast<std::int32_t>(record->slot[kDrvDevmodeSpecVersion]) : 0;
    case CapsDriverNumber::kDriverVersion:
        return record ? static_cast<std::int32_t>(record->slot[kDrvDriverVersion]) : 0;
    case CapsDriverNumber::kMaxCopies:
        // The template context has no model: the driver record's maximum.
        return GetMaxCopies(TemplateContext());
    case CapsDriverNumber::kLandscapeAngle:
        return GetLandscapeAngle(TemplateContext());
    }
    // Reached only by a value that is none of the cases above.
    return 0;
}

std::int32_t TemplatePaperExtentLimit(int code) {
    return GetPaperExtentLimit(TemplateContext(), nullptr, code);
}

// Scans the rows for the field's number. A missing row and a row with an empty key both give null,
// so callers need a single test.
LPCWSTR TemplateFieldKeyName(FieldId id) {
    // The template context has no run-time dictionary: the static one is read.
    const FieldDescriptor* table = GetTemplateFieldRows();
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        if (table[row].id == FieldNumber(id)) {
            // The first matching row decides, even when its key is empty. The pointer is the row's
            // own, so the caller must not free it.
            return table[row].key && table[row].key[0] ? table[row].key : nullptr;
        }
    }
    return nullptr;
}

std::int32_t CapsPaperCodes(SettingsContext* context, std::uint16_t* papers, std::int32_t capacity) {
    return ListPaperSizes(context, papers, capacity, FieldId::dmPaperSize);
}

// Flattens the extents into width, length pairs, so the caller's array needs 2 * capacity numbers,
// while the result counts papers. Extents of 2100 x 2970 and 1480 x 2100 fill it as 2100, 2970,
// 1480, 2100 and return 2. Null pairs only ask for the count.
std::int32_t CapsPaperExtents(SettingsContext* context, std::int32_t* pairs, std::int32_t capacity) {
    if (!pairs) {
        return ListPaperExtents(context, nullptr, 0, FieldId::dmPaperSize);
    }
    // A negative capacity cast to size_t would ask for a huge vector, so it gives an empty one.
    std::vector<PaperExtent> extents(capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
    const std::int32_t n = ListPaperExtents(context, extents.data(), capacity, FieldId::dmPaperSize);
    for (std::int32_t i = 0; i < n; ++i) {
        pairs[2 * i] = extents[static_cast<std::size_t>(i)].width;
        pairs[2 * i + 1] = extents[static_cast<std::size_t>(i)].length;
    }
    return n;
}

std::int32_t CapsPaperNames(SettingsContext* context, LPWSTR slots, std::int32_t capacity) {
    return ListPaperNames(context, slots, kPaperNameChars, capacity, FieldId::dmPaperSize);
}

std::int32_t CapsTrayCodes(SettingsContext* context, std::uint16_t* bins, std::int32_t capacity) {
    return ListTrayBins(context, bins, capacity);
}

std::int32_t CapsTrayNames(SettingsContext* context, LPWSTR slots, std::int32_t capacity) {
    return ListTrayNames(context, slots, kBinNameChars, capacity);
}

int ContextHasSortTypeOptions(SettingsContext* context) {
    return context ? HasSortTypeOptions(context) : 0;
}

int IsUserPaperSizeId(std::int32_t paper) {
    return IsUserSizeId(paper);
}

// Returns the name's length without its terminator, or 0 on failure.
int UserPaperSizeName(SettingsContext* context, std::int32_t paper, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // Clearing the whole buffer first leaves an empty string on each later failure and also
    // supplies the terminator for the copy at the end.
    std::memset(buffer, 0, capacity * sizeof(WCHAR));
    // The id test stands before the load, so a paper that is not a user size loads nothing.
    if (!context || !IsUserSizeId(paper) || !LoadAllUserSizes(context)) {
        return 0;
    }
    FreeSizeRecord record{};
    if (!GetUserSizeRecord(context, MapPaperIdBack(paper, context), &record)) {
        return 0;
    }
    // The record's name may fill its field with no terminator. strnlen stops at the field's end,
    // and the extra zeroed byte ends the copy.
    char name[sizeof record.name + 1] = {};
    std::memcpy(name, record.name, strnlen(record.name, sizeof record.name));
    std::vector<WCHAR> wide(sizeof name, u'\0');
    const int units = AnsiToWide(wide.data(), name, static_cast<int>(wide.size()));
    if (units <= 0) {
        return 0;
    }
    // One unit is held back for the terminator, so a longer name is cut: with a capacity of 8, an
    // 11-character name gives 7 characters and returns 7.
    const std::size_t length = std::min(std::char_traits<char16_t>::length(wide.data()), capacity - 1);
    std::memcpy(buffer, wide.data(), length * sizeof(WCHAR));
    return static_cast<int>(length);
}

// Checks the length first, because the header words and the identity tests read from the devmode's
// bytes. A buffer longer than the devmode is accepted.
int IsOwnCurrentDevmode(const DEVMODEW* devmode, std::size_t bytes) {
    if (!devmode || bytes < GetDevmodeSize()) {
        return 0;
    }
    const auto* raw = reinterpret_cast<const BYTE*>(devmode);
    // Both parts must match, not just their sum: for a public size of 220 and a full size of 1220,
    // 220 + 1000 passes and 221 + 999 fails. The words are added as int, so a large dmDriverExtra
    // cannot wrap round to a matching sum.
    if (HeaderWord(raw, offsetof(DEVMODEW, dmSize)) != GetPublicDevmodeSize() ||
        HeaderWord(raw, offsetof(DEVMODEW, dmSize)) + HeaderWord(raw, offsetof(DEVMODEW, dmDriverExtra)) !=
            GetDevmodeSize()) {
        return 0;
    }
    // The identity tests read only the devmode's own bytes, which lie inside the caller's.
    const auto* image = reinterpret_cast<const SettingsImage*>(raw);
    return DevmodeHasSignature(image) && DevmodeMatchesTemplate(image) ? 1 : 0;
}
