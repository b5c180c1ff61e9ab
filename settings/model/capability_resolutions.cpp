// The resolution capability: the resolutions of the model's destination-resolution entries as
// resolution codes or dpi pairs.
#include "settings/model/capabilities_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/name_tables.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/static_tables.h"
#include "settings/model/rule_eval.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

namespace {

// The feature event whose non-zero answer lists the resolutions that rules disable too.
// The driver record's default resolution, and the value used without a driver record.
constexpr int kDrvDefaultResolution = 9;
constexpr std::int32_t kFallbackResolution = 600;

// The resolutions listed so far, in both forms.
struct ResolutionList {
    bool codeForm;
    std::vector<std::int32_t> codes;
    std::vector<ResolutionPair> pairs;
};

// The field's node when it offers resolutions: a PickOne node with options, or a Numeric node
// while the current resolution is known. Null otherwise.
const UiEntry* ResolutionNode(SettingsContext* context, FieldId fieldId, std::int32_t current) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    if (!node) {
        return nullptr;
    }
    const int type = GetNodeType(fieldId, context);
    const int count = GetNodeValueCount(fieldId, context);
    if ((type == kUiPickOne && count >= 1) || (type == kUiNumeric && current != 0)) {
        return node;
    }
    return nullptr;
}

bool IsListed(SettingsContext* context, const UiEntry* node, const UiOption& option, bool all) {
    return all || !IsOptionDisabled(node, static_cast<std::uint16_t>(option.value), context);
}

// vdmDstResolutionW's options: dpi values, square resolutions. False when an option has no dpi
// symbol.
bool ListDpiOptions(SettingsContext* context, const UiEntry* node, bool all, ResolutionList* list) {
    for (auto* option = static_cast<const UiOption*>(node->options); option; option = option->next) {
        const SymbolRow* row =
            FindSymbolByValue(context, FieldId::vdmDstResolutionW, static_cast<std::uint16_t>(option->value));
        if (!row || row->flags == 0) {
            return false;
        }
        if (!IsListed(context, node, *option, all)) {
            continue;
        }
        const auto dpi = static_cast<std::int32_t>(static_cast<std::int16_t>(row->storedValue));
        list->codes.push_back(FindResolutionCodeByDpi(dpi, dpi));
        list->pairs.push_back({dpi, dpi});
    }
    return true;
}

// vdmDstResolutionBoth's options: resolution codes. The pair form takes square resolutions only,
// and a resolution only when the square one before it had another x. False when an option has no
// symbol or its code no resolution.
bool ListCodeOptions(SettingsContext* context, const UiEntry* node, bool all, ResolutionList* list) {
    std::int32_t previousX = 0;
    for (auto* option = static_cast<const UiOption*>(node->options); option; option = option->next) {
        const SymbolRow* row = FindSymbolByValue(context, FieldId::vdmDstResolutionBoth,
                                                 static_cast<std::uint16_t>(option->value));
        if (!row) {
            return false;
        }
        if (!IsListed(context, node, *option, all)) {
            continue;
        }
        const auto code = static_cast<std::int16_t>(row->storedValue);
        const ResolutionEntry* entry = FindResolutionEntry(code);
        if (!entry) {
            return false;
        }
        list->codes.push_back(code);
        if (entry->xDpi == entry->yDpi) {
            if (entry->xDpi != previousX) {
                list->pairs.push_back({entry->xDpi, entry->yDpi});
            }
            previousX = entry->xDpi;
        }
    }
    return true;
}

// The model's resolutions into the list; false when they cannot be listed.
bool CollectResolutions(SettingsContext* context, ResolutionList* list) {
    std::int32_t all = 0;
    SendFeatureEvent(context, FeatureEvent::kAllResolutions, &all);
    const auto current = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmDstResolutionW));
    FieldId fieldId = FieldId::vdmDstResolutionW;
    const UiEntry* node = ResolutionNode(context, fieldId, current);
    if (node && GetNodeType(fieldId, context) == kUiNumeric && GetNodeValueCount(fieldId, context) == 0) {
        fieldId = FieldId::vdmDstResolutionBoth;
        node = ResolutionNode(context, fieldId, current);
    }
    if (!node) {
        return false;
    }
    if (GetNodeType(fieldId, context) == kUiNumeric) {
        list->codes.push_back(FindResolutionCodeByDpi(current, current));
        list->pairs.push_back({current, current});
        return true;
    }
    const bool listed = fieldId == FieldId::vdmDstResolutionW
                            ? ListDpiOptions(context, node, all != 0, list)
                            : ListCodeOptions(context, node, all != 0, list);
    return listed && !(list->codeForm ? list->codes.empty() : list->pairs.empty());
}

} // namespace

std::int32_t BuildResolutionList(SettingsContext* context, void* out, std::int32_t capacity,
                                 ResolutionListForm form) {
    const SettingsSnapshotScope scope(context);
    ResolutionList list{form == ResolutionListForm::kCodes, {}, {}};
    if (!CollectResolutions(context, &list)) {
        const std::int32_t fallback =
            context && context->driverRecord
                ? static_cast<std::int32_t>(context->driverRecord->slot[kDrvDefaultResolution])
                : kFallbackResolution;
        list.codes = {fallback};
        list.pairs = {{fallback, fallback}};
    }
    if (list.codeForm) {
        return DeliverList(list.codes, static_cast<std::int32_t*>(out), capacity);
    }
    return DeliverList(list.pairs, static_cast<ResolutionPair*>(out), capacity);
}

std::int32_t GetResolutionList(SettingsContext* context, std::int32_t* codes, std::int32_t capacity) {
    return BuildResolutionList(context, codes, capacity, ResolutionListForm::kCodes);
}
