// The engine's face: an item set through the model's rules with everything the change carries, and
// grouped writes of field values.
#include "settings/engine/engine_context.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

// A changed field and what its new value carries to.
struct ChangeCarry {
    FieldId field;
    void (*carry)(SettingsContext* context, SettingsImage* image, std::uint64_t value);
};

constexpr ChangeCarry kChangeCarries[] = {
    // The paper's geometry in dots, the public paper members and what the paper decides.
    {FieldId::dmPaperSize,
     [](SettingsContext* context, SettingsImage* image, std::uint64_t value) {
         ApplyPaperSize(static_cast<std::int16_t>(value), FieldId::dmPaperSize, context, image);
     }},
    // The output paper's geometry and the zoom that fits the paper onto it.
    {FieldId::vdmOutPaperSize,
     [](SettingsContext* context, SettingsImage* image, std::uint64_t value) {
         ApplyOutputPaperSize(static_cast<std::int32_t>(value), FieldId::vdmOutPaperSize, context, image);
     }},
    // The resolutions that follow the print quality.
    {FieldId::dmPrintQuality,
     [](SettingsContext* context, SettingsImage* image, std::uint64_t) { RecalcResolution(image, context); }},
    // The resolutions that follow the destination resolution.
    {FieldId::vdmDstResolutionW, [](SettingsContext* context, SettingsImage* image,
                                    std::uint64_t) { RecalcDstResolution(image, context); }},
};

// Carries a changed field to the settings derived from it (nothing for the other fields).
void CarryChange(SettingsContext* context, std::uint16_t field, std::uint64_t value) {
    for (const ChangeCarry& row : kChangeCarries) {
        if (row.field == FieldIdOf(field)) {
            row.carry(context, GetSettingsImage(context), value);
        }
    }
}

// The check of the option's value: a control that the rules disable or hide as a whole takes no
// value, as on the sheet; else the model's rule check.
int CheckChange(SettingsContext* context, const UiEntry* entry, FieldDescriptor* d, std::uint64_t value) {
    if (IsOptionDisabled(entry, 0, context)) {
        return static_cast<int>(EngineSetResult::Disabled);
    }
    if (IsOptionHidden(entry, 0, context)) {
        return static_cast<int>(EngineSetResult::Hidden);
    }
    return CanSetFieldValueByNode(d, FieldIdOf(entry->itemId), static_cast<std::uint32_t>(value), context);
}

} // namespace

EngineSetResult EngineSetItem(EngineContext* context, const EngineItem* item, std::int64_t option) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !item) {
        return EngineSetResult::NotSettable;
    }
    const UiEntry* entry = EntryOf(item);
    FieldDescriptor* d = FindField(settings, FieldIdOf(entry->itemId));
    if (!d || IsTextType(FieldTypeCode(d))) {
        return EngineSetResult::NotSettable;
    }
    const std::uint64_t value = MapOptionToValue(settings, d, static_cast<std::uint64_t>(option));
    const int answer = CheckChange(settings, entry, d, value);
    if (answer != static_cast<int>(EngineSetResult::Set)) {
        return static_cast<EngineSetResult>(answer);
    }
    // The value, what it carries to, the model's transact rules, then the public members that
    // follow the private settings.
    SetFieldValue(settings, d, value);
    CarryChange(settings, entry->itemId, value);
    RefreshAllFieldNodes(settings);
    AfterDevmodeMerge(GetSettingsImage(settings), settings, MergeRecalcKind::kMerge);
    return EngineSetResult::Set;
}

int SetItemValues(SettingsContext* context, std::initializer_list<ItemValue> values) {
    if (!context) {
        return 0;
    }
    int written = 0;
    for (const ItemValue& item : values) {
        written += SetItemValue(context, item.id, item.value) != 0 ? 1 : 0;
    }
    return written;
}
