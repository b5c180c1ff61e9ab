// Filters of settings fields that the stored-settings and settings-file code share.
#include "settings/store/item_filters.h"

#include "settings/core/feature_bits.h"
#include "settings/core/static_tables.h"

namespace {
// Field group of the printer-section ids that are not device items.
constexpr int kNotPrinterSectionGroup = 5;
constexpr std::uint32_t kCustomMediaFeatureBit = 12;
constexpr std::uint32_t kCustomMediaCapability = 1;
} // namespace

int IsCustomMediaActive(const SettingsContext* context) {
    return context && FeatureBit(kCustomMediaFeatureBit) &&
                   HasModelCapability(context, kCustomMediaCapability)
               ? 1
               : 0;
}

int IsPrinterSectionItem(const FieldDescriptor* row) {
    if (!row || row->id < kFirstPrinterSectionId || row->id > kLastPrinterSectionId) {
        return 0;
    }
    return IsFieldInGroup(kNotPrinterSectionGroup, static_cast<int>(row->id)) ? 0 : 1;
}

int IsCustomMediaItem(const SettingsContext* context, const FieldDescriptor* row) {
    if (!row || row->id < kFirstCustomMediaId || row->id > kLastCustomMediaId) {
        return 0;
    }
    return IsCustomMediaActive(context);
}
