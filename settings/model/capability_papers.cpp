// Paper and tray capabilities: the papers, their names and sizes, the trays and their names.
#include "settings/model/capabilities_internal.h"

#include "settings/core/hook_list.h"
#include "settings/core/name_tables.h"
#include "settings/core/paths.h"
#include "settings/core/public/fields.h"
#include "settings/core/resource_strings.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/user_size_records.h"
#include "settings/core/units.h"
#include "settings/model/rule_eval.h"
#include "settings/model/user_size_steps.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <functional>

namespace {

constexpr std::int32_t kCustomPaperSize = 256;
constexpr std::int32_t kFirstUserSize = 384;
constexpr std::int32_t kLastUserSize = 393;
// The feature event whose non-zero answer lists the trays that rules disable too.
// Characters of the work buffer a resource text is loaded into before it is cut to its slot.
constexpr std::size_t kTextChars = 1025;

bool IsUserSize(std::int32_t code) {
    return code >= kFirstUserSize && code <= kLastUserSize;
}

// The options a list walks: the entry, and whether rules that disable an option drop it.
struct OptionWalk {
    const UiEntry* entry = nullptr;
    bool skipDisabled = false;
};

// The paper entry of the field: item 8's PickPage entry (options that a rule disables are not
// listed), or another field's PickOne node (all options listed). False without one with options.
bool SelectPaperEntry(SettingsContext* context, FieldId fieldId, OptionWalk* walk) {
    if (fieldId == FieldId::dmPaperSize) {
        const UiEntry* entry = LookupFieldNode(FieldId::dmPaperSize, context);
        if (!entry || entry->itemId == 0 || BaseUiType(entry) != kUiPickPage || !entry->options) {
            return false;
        }
        *walk = {entry, true};
        return true;
    }
    const UiEntry* entry = GetFieldNode(fieldId, context);
    if (!entry || BaseUiType(entry) != kUiPickOne || !entry->options) {
        return false;
    }
    *walk = {entry, false};
    return true;
}

// The tray entry: item 13's PickSlot entry with options, listed whole when a feature module asks
// for every tray. False without one.
bool SelectTrayEntry(SettingsContext* context, OptionWalk* walk) {
    std::int32_t answer = 0;
    SendFeatureEvent(context, FeatureEvent::kAllTrays, &answer);
    const UiEntry* entry = LookupFieldNode(FieldId::dmDefaultSource, context);
    if (!entry || entry->itemId == 0 || BaseUiType(entry) != kUiPickSlot || !entry->options) {
        return false;
    }
    *walk = {entry, answer == 0};
    return true;
}

// Calls visit for each listed option in list order until it answers false; false then.
bool WalkOptions(SettingsContext* context, const OptionWalk& walk,
                 const std::function<bool(const UiOption&)>& visit) {
    for (auto* option = static_cast<const UiOption*>(walk.entry->options); option; option = option->next) {
        if (walk.skipDisabled &&
            IsOptionDisabled(walk.entry, static_cast<std::uint16_t>(option->value), context)) {
            continue;
        }
        if (!visit(*option)) {
            return false;
        }
    }
    return true;
}

// The symbol of an option value of a field; null when none.
const SymbolRow* OptionSymbol(SettingsContext* context, FieldId fieldId, const UiOption& option) {
    return FindSymbolByValue(context, fieldId, static_cast<std::uint16_t>(option.value));
}

// The public code (second value) of an option's symbol; false for no symbol or one that stands
// for no value of the field.
bool PublicCode(SettingsContext* context, FieldId fieldId, const UiOption& option, std::uint16_t* code) {
    const SymbolRow* row = OptionSymbol(context, fieldId, option);
    if (!row || row->flags == 0) {
        return false;
    }
    *code = static_cast<std::uint16_t>(row->storedValue);
    return true;
}

// The resource text of a string id, decorated or as it stands.
std::u16string ResourceText(SettingsContext* context, std::uint32_t stringId, int decorate = 1) {
    WCHAR text[kTextChars] = {};
    ResLoadString(context, stringId, text, kTextChars, decorate);
    return std::u16string(text);
}

// The user's name of user size record k; empty when it has none or it does not convert.
std::u16string UserSizeName(SettingsContext* context, int k) {
    FreeSizeRecord record{};
    if (!GetUserSizeRecord(context, k, &record)) {
        return {};
    }
    const std::size_t length = strnlen(record.name, sizeof record.name);
    const std::string name(record.name, length);
    std::u16string wide(length + 1, u'\0');
    const int units = AnsiToWide(wide.data(), name.c_str(), static_cast<int>(wide.size()));
    return units > 0 ? wide.substr(0, static_cast<std::size_t>(units)) : std::u16string();
}

// 1200-dpi dots in 0.1 mm; 0 for a negative count.
std::int32_t DotsToTenthMm(std::int32_t dots) {
    return dots <= 0 ? 0
                     : static_cast<std::int32_t>(
                           DotsToUnits(kUnitSelectTenthMm, static_cast<std::uint32_t>(dots), kUserSizeDpi));
}

// The size of user size or custom size code from its record, filled from the custom size first.
PaperExtent ExtentOfUserSizeCode(SettingsContext* context, std::int32_t code) {
    const int k = MapPaperIdBack(code, context);
    UserSizeFromCustom(context, code, k);
    std::int32_t width = 0;
    std::int32_t length = 0;
    UserSizeExtent(context, k, &width, &length);
    return {DotsToTenthMm(width), DotsToTenthMm(length)};
}

// The size of a model paper option: its own for an option of the paper entry; for another
// field's option, that of the paper entry's option of the same value ({0, 0} when none), as
// only the paper entry's options carry sizes.
PaperExtent ModelPaperExtent(SettingsContext* context, const OptionWalk& walk, const UiOption& option) {
    if (BaseUiType(walk.entry) == kUiPickPage) {
        return {option.widthOrCount, option.length};
    }
    const UiEntry* paper = LookupFieldNode(FieldId::dmPaperSize, context);
    if (!paper || BaseUiType(paper) != kUiPickPage) {
        return {0, 0};
    }
    for (auto* o = static_cast<const UiOption*>(paper->options); o; o = o->next) {
        if (static_cast<std::uint16_t>(o->value) == static_cast<std::uint16_t>(option.value)) {
            return {o->widthOrCount, o->length};
        }
    }
    return {0, 0};
}

} // namespace

std::int32_t ListPaperSizes(SettingsContext* context, std::uint16_t* papers, std::int32_t capacity,
                            FieldId fieldId) {
    const SettingsSnapshotScope scope(context);
    OptionWalk walk;
    if (!SelectPaperEntry(context, fieldId, &walk)) {
        return kCapsFailed;
    }
    std::vector<std::uint16_t> codes;
    const bool complete = WalkOptions(context, walk, [&](const UiOption& option) {
        std::uint16_t code = 0;
        if (!PublicCode(context, FieldIdOf(walk.entry->itemId), option, &code)) {
            return false;
        }
        codes.push_back(code);
        return true;
    });
    if (!complete || codes.empty()) {
        return kCapsFailed;
    }
    return DeliverList(codes, papers, capacity);
}

std::int32_t ListPaperNames(SettingsContext* context, LPWSTR slots, std::size_t slotChars,
                            std::int32_t capacity, FieldId fieldId) {
    const SettingsSnapshotScope scope(context);
    OptionWalk walk;
    if (!SelectPaperEntry(context, fieldId, &walk)) {
        return kCapsFailed;
    }
    GetUserSizeSteps().loadAllUserSizes(context);
    std::vector<std::u16string> names;
    WalkOptions(context, walk, [&](const UiOption& option) {
        std::u16string name;
        const SymbolRow* row = OptionSymbol(context, FieldIdOf(walk.entry->itemId), option);
        const auto code = row ? static_cast<std::int32_t>(static_cast<std::uint16_t>(row->storedValue)) : 0;
        if (slots && IsUserSize(code)) {
            const int k = MapPaperIdBack(code, context);
            UserSizeFromCustom(context, code, k);
            name = UserSizeName(context, k);
            // A user size the user has not named keeps its plain resource name ("User Size n").
            if (name.empty()) {
                name = ResourceText(context, static_cast<std::uint32_t>(option.value), 0);
            }
        } else if (slots) {
            name = ResourceText(context, static_cast<std::uint32_t>(option.value));
        }
        names.push_back(std::move(name));
        return true;
    });
    return DeliverNames(names, slots, slotChars, capacity);
}

std::int32_t ListPaperExtents(SettingsContext* context, PaperExtent* extents, std::int32_t capacity,
                              FieldId fieldId) {
    const SettingsSnapshotScope scope(context);
    OptionWalk walk;
    if (!SelectPaperEntry(context, fieldId, &walk)) {
        return kCapsFailed;
    }
    GetUserSizeSteps().loadAllUserSizes(context);
    std::vector<PaperExtent> sizes;
    WalkOptions(context, walk, [&](const UiOption& option) {
        const SymbolRow* row = OptionSymbol(context, FieldIdOf(walk.entry->itemId), option);
        const auto code = row ? static_cast<std::int32_t>(static_cast<std::uint16_t>(row->storedValue)) : 0;
        if (row && (IsUserSize(code) || code == kCustomPaperSize)) {
            sizes.push_back(ExtentOfUserSizeCode(context, code));
        } else {
            sizes.push_back(ModelPaperExtent(context, walk, option));
        }
        return true;
    });
    return DeliverList(sizes, extents, capacity);
}

std::int32_t ListTrayBins(SettingsContext* context, std::uint16_t* bins, std::int32_t capacity) {
    const SettingsSnapshotScope scope(context);
    OptionWalk walk;
    if (!SelectTrayEntry(context, &walk)) {
        return kCapsFailed;
    }
    // Every option needs its tray code, listed or not.
    std::vector<std::uint16_t> codes;
    for (auto* option = static_cast<const UiOption*>(walk.entry->options); option; option = option->next) {
        std::uint16_t code = 0;
        if (!PublicCode(context, FieldId::dmDefaultSource, *option, &code)) {
            return kCapsFailed;
        }
        if (!walk.skipDisabled ||
            !IsOptionDisabled(walk.entry, static_cast<std::uint16_t>(option->value), context)) {
            codes.push_back(code);
        }
    }
    if (codes.empty()) {
        return kCapsFailed;
    }
    return DeliverList(codes, bins, capacity);
}

std::int32_t ListTrayNames(SettingsContext* context, LPWSTR slots, std::size_t slotChars,
                           std::int32_t capacity) {
    const SettingsSnapshotScope scope(context);
    OptionWalk walk;
    if (!SelectTrayEntry(context, &walk)) {
        return kCapsFailed;
    }
    std::vector<std::u16string> names;
    WalkOptions(context, walk, [&](const UiOption& option) {
        names.push_back(slots ? ResourceText(context, static_cast<std::uint32_t>(option.value))
                              : std::u16string());
        return true;
    });
    return DeliverNames(names, slots, slotChars, capacity);
}
