// The UI set-up of a context's field rows (settings/engine/ui.h): attribute words, shared places,
// the layout bits, the preset value map, and the secret fields the pages mask.
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/value_predicates.h"
#include "settings/store/persist/item_filters.h"

#include <map>
#include <mutex>

namespace {

// The attribute bits a row keeps: bits 16-31 of the word.
constexpr std::uint64_t kKeptAttributes = 0xFFFF0000u;
constexpr int kKeptShift = 16;

// The preset value map: -1 (no preset) to option 118, presets 0-15 to options 119-134, then the
// end row. The preset numbers are bytes: -1 is stored as 255, which the first row maps (and an
// option 118 written stores), so that "no preset" reads back as option 118; the second row takes
// a -1 read from a wider field.
constexpr FieldValueMapRow kPresetValueMap[] = {
    {0xFFu, 118, 0}, {0xFFFFFFFFu, 118, 0}, {0, 119, 0},  {1, 120, 0},  {2, 121, 0},
    {3, 122, 0},     {4, 123, 0},           {5, 124, 0},  {6, 125, 0},  {7, 126, 0},
    {8, 127, 0},     {9, 128, 0},           {10, 129, 0}, {11, 130, 0}, {12, 131, 0},
    {13, 132, 0},    {14, 133, 0},          {15, 134, 0}, {0, 0, 0},
};

// The side records of rows that took the preset map, one per name (rows of one field share it):
// library data that lives as long as the process, as the dictionary's own side records do.
std::mutex gPresetSidesLock;
std::map<const WCHAR*, FieldSideRecord> gPresetSides;

} // namespace

int BeginFieldUiSetup(SettingsContext* context) {
    if (!context || !context->work || context->work->itemAttributesReady) {
        return 0;
    }
    context->work->itemAttributesReady = 1;
    return 1;
}

std::uint64_t GetFieldUiAttributes(const FieldDescriptor* d) {
    return d ? static_cast<std::uint64_t>(d->uiAttributes) << kKeptShift : 0;
}

void SetFieldUiAttributes(FieldDescriptor* d, std::uint64_t attributes) {
    if (d) {
        d->uiAttributes = static_cast<std::uint16_t>((attributes & kKeptAttributes) >> kKeptShift);
    }
}

void ClearFieldUiAttributes(SettingsContext* context) {
    if (!context || !context->dictionary || !context->dictionary->rows) {
        return;
    }
    for (int i = 0; i < context->dictionary->count; ++i) {
        context->dictionary->rows[i].uiAttributes = 0;
    }
}

int AliasFieldPlace(FieldDescriptor* target, const FieldDescriptor* source) {
    if (!target || !source) {
        return 0;
    }
    target->typeWord = source->typeWord;
    target->offset = source->offset;
    return 1;
}

void SetFieldLayoutBits(SettingsContext* context, FieldDescriptor* d, std::uint32_t value) {
    if (d) {
        SetRowFlags(context, d, (d->flags & ~std::uint64_t{0xC}) | (std::uint64_t{value & 3} << 2));
    }
}

int UsePresetValueMap(FieldDescriptor* d) {
    if (!d) {
        return 0;
    }
    const WCHAR* name = d->side ? d->side->name : nullptr;
    std::lock_guard guard(gPresetSidesLock);
    FieldSideRecord& side = gPresetSides[name];
    side = FieldSideRecord{kPresetValueMap, name};
    d->side = &side;
    return 1;
}

int IsSecretField(FieldId id) {
    return IsNotSecretItem(FieldNumber(id)) ? 0 : 1;
}

std::uint64_t MapFieldValueToOption(const SettingsContext* context, const FieldDescriptor* d,
                                    std::uint64_t value) {
    return MapValueToOption(context, d, value);
}

int GetSelectedWatermarkId(const SettingsContext* context) {
    return context ? GetWatermarkIdIfSelected(context) : -1;
}
