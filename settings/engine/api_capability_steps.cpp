// The settings engine's steps for the driver API's capability records: the options of a field's
// node and their symbols, the value map, controls and pages under the rules, the companion tools,
// the colour profiles, the named lists, and the device-capability lists and limits in the forms
// the records pass on.
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/core/paths.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "settings/core/registry_access.h"
#include "settings/engine/api.h"
#include "settings/model/allowed_values.h"
#include "settings/model/capabilities.h"
#include "settings/model/item_nodes.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"
#include "settings/model/value_checks.h"
#include "settings/store/modules/special_items.h"
#include "settings/store/named_lists/named_lists.h"

#include <array>
#include <string>
#include <vector>

namespace {

// Finds the item's own node and passes it on only when it has an option list and is of the PickOne
// type. The identity and type-unknown bits are masked out before the comparison, so a node that
// carries either of them beside the PickOne type still passes.
const UiEntry* PickOneNode(SettingsContext* context, FieldId id) {
    const UiEntry* node = GetFieldNode(id, context);
    if (!node || !node->options ||
        (node->typeWord & static_cast<std::uint16_t>(~(kUiIdentity | kUiTypeUnknown))) != kUiPickOne) {
        return nullptr;
    }
    return node;
}

// Cuts a buffer of fixed-width name slots into strings. n is the count of the sizing call and
// filled that of the filling call. With slotChars 24, name 2 starts at character 48. The buffer
// must hold n * slotChars characters.
int TakeNames(std::int32_t n, const std::vector<WCHAR>& slots, std::size_t slotChars, std::int32_t filled,
              std::vector<std::u16string>* names) {
    names->clear();
    // Two calls that disagree on the count leave the list unreliable, so the answer is -1 with
    // names already emptied. An empty list (n and filled both 0) passes and answers 0.
    if (n < 0 || filled != n) {
        return -1;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const WCHAR* slot = slots.data() + static_cast<std::size_t>(i) * slotChars;
        std::size_t length = 0;
        // A name that fills its whole slot has no NUL behind it, so the width is tested before the
        // character is read; otherwise the scan would run into the next slot.
        while (length < slotChars && slot[length]) {
            ++length;
        }
        names->emplace_back(slot, length);
    }
    return n;
}

// The counterpart of TakeNames for 16-bit numbers, with the same agreement test of the two counts.
// The values are widened without a sign: 0xFFFF arrives as 65535, not as -1.
int TakeValues(std::int32_t n, const std::vector<std::uint16_t>& values, std::int32_t filled,
               std::vector<std::int32_t>* out) {
    out->clear();
    if (n < 0 || filled != n) {
        return -1;
    }
    out->assign(values.begin(), values.begin() + n);
    return n;
}

} // namespace

// Walks the node's linked options and keeps their order. An answer of 0 means that the rules
// filtered out every option, whereas -1 means there was no PickOne node to walk.
int ApiFieldOptions(SettingsContext* context, FieldId id, ApiOptionWalk walk,
                    std::vector<ApiFieldOption>* options) {
    options->clear();
    const UiEntry* node = PickOneNode(context, id);
    if (!node) {
        return -1;
    }
    for (auto* option = static_cast<const UiOption*>(node->options); option; option = option->next) {
        // The same 16-bit number serves as the option's key for the rules, as the search value for
        // its symbol and as the optionId handed out.
        const auto value = static_cast<std::uint16_t>(option->value);
        if (walk != ApiOptionWalk::kAll && IsOptionDisabled(node, value, context)) {
            continue;
        }
        if (walk == ApiOptionWalk::kUsable && IsOptionHidden(node, value, context)) {
            continue;
        }
        // An option without a symbol, or with one whose flags are 0, stays in the list with value
        // 0 and valid false. Callers must therefore test valid, since 0 can also be a real stored
        // value.
        const SymbolRow* symbol = FindSymbolByValue(context, id, value);
        const bool valid = symbol && symbol->flags != 0;
        options->push_back(
            {value, valid ? static_cast<std::int32_t>(symbol->storedValue & 0xFFFFFFFFu) : 0, valid});
    }
    return static_cast<int>(options->size());
}

int ApiFieldValueMap(SettingsContext* context, FieldId id,
                     std::vector<std::pair<std::uint32_t, std::uint16_t>>* rows) {
    rows->clear();
    // A null context, an unknown field, or a field without side data or a value map starts the
    // loop at null, so the answer is 0 with no rows. Option id 0 ends the walk; a row whose stored
    // value is 0 is still taken.
    const FieldDescriptor* d = context ? FindField(context, id) : nullptr;
    for (const FieldValueMapRow* row = d && d->side ? d->side->valueMap : nullptr; row && row->option != 0;
         ++row) {
        rows->emplace_back(row->value, row->option);
    }
    return static_cast<int>(rows->size());
}

int ApiIsFieldPresent(SettingsContext* context, FieldId id) {
    return context && IsFieldPresent(context, id) ? 1 : 0;
}

// With flags 0 only the control and its model entry are tested; 1 adds the disabling rule, 2 the
// hiding rule and 3 both. Any non-zero answer of a rule query makes the control unusable, not just
// 1.
int ApiIsControlUsable(SettingsContext* context, std::int16_t pageId, std::int16_t controlId,
                       std::uint32_t flags) {
    PageRecord* page = context ? FindPageById(context, pageId) : nullptr;
    ControlRecord* control = page ? FindControlById(context, page, controlId) : nullptr;
    if (!control || control->entryId == 0) {
        return 0;
    }
    if ((flags & 1) && IsOptionDisabledByKey(control->entryId, 0, context) != 0) {
        return 0;
    }
    if ((flags & 2) && IsOptionHiddenByKey(control->entryId, 0, context) != 0) {
        return 0;
    }
    return 1;
}

// The disabling rule is asked first, so a disabled node answers 0 without any page being looked
// up.
int ApiIsItemOnPage(SettingsContext* context, FieldId id, std::int16_t pageId) {
    FieldDescriptor* d = context ? FindField(context, id) : nullptr;
    UiEntry* node = d ? GetFieldNode(id, context) : nullptr;
    if (!node || IsOptionDisabled(node, 0, context)) {
        return 0;
    }
    PageRecord* page = FindPageById(context, pageId);
    // The sheets' table is consulted only when the context has no pages at all. A context that has
    // pages but not this one answers 0.
    if (!page && ContextPageCount(context) == 0) {
        // A context of the driver API carries no pages of its own: the page is looked up in the
        // sheets' page table, which the user-interface library's contexts copy.
        const PageVector* sheets = SheetPageControlTable();
        for (int i = 0; !page && sheets && sheets->pages && i < sheets->count; ++i) {
            if (sheets->pages[i].pageId == pageId) {
                page = &sheets->pages[i];
            }
        }
    }
    return page && FindControlByEntry(context, page, static_cast<std::int16_t>(d->modelKey)) ? 1 : 0;
}

// Only the answer 1 disables a page; any other answer leaves it enabled. This is looser than
// ApiIsControlUsable, where every non-zero answer counts against the control.
int ApiIsPageEnabled(SettingsContext* context, std::int16_t pageId) {
    PageRecord* page = context ? FindPageById(context, pageId) : nullptr;
    return page && IsOptionDisabledByKey(page->entryId, 0, context) != 1 ? 1 : 0;
}

int ApiIsCompanionInstalled(SettingsContext* context, int which) {
    return IsCompanionFunctionInstalled(which, context) ? 1 : 0;
}

// The count is taken only when the query answers 1, and a negative count is turned into 0, so
// callers can use the result as a loop bound.
std::int32_t ApiColourProfileCount(SettingsContext* context) {
    std::int32_t count = 0;
    return QuerySpecialItem(context, kSpecialCmmCount, &count) == 1 && count > 0 ? count : 0;
}

int ApiColourProfileName(SettingsContext* context, std::int32_t index, std::u16string* name) {
    std::array<WCHAR, kSpecialProfileNameChars + 1> text{};
    SpecialCmmLoadRecord record{index, text.data()};
    if (QuerySpecialItem(context, kSpecialCmmLoad, &record) != 1) {
        return 0;
    }
    // The buffer is one character longer than the longest profile name, and its last place is
    // forced to NUL, so the assignment below ends inside the buffer whatever the module wrote. On
    // failure *name keeps its old text.
    text[kSpecialProfileNameChars] = 0;
    *name = text.data();
    return 1;
}

int ApiIsFieldValueAllowed(SettingsContext* context, FieldId id, std::uint32_t value) {
    return IsFieldValueAllowed(id, value, context);
}

int ApiStampCount(SettingsContext* context) {
    return StampCount(context);
}
int ApiLoadStamp(SettingsContext* context, int n) {
    return LoadStamp(context, n);
}
int ApiLoadQualitySet(SettingsContext* context, int n) {
    return LoadQualityByIndex(context, n);
}
LPCWSTR ApiIniPath(SettingsContext* context) {
    return IniPathOf(context);
}
LPCWSTR ApiIniSection(SettingsContext* context) {
    return IniSectionOf(context);
}

int ApiHasSortTypeOptions(SettingsContext* context) {
    return HasSortTypeOptions(context);
}
std::int32_t ApiLandscapeAngle(SettingsContext* context) {
    return GetLandscapeAngle(context);
}
std::int32_t ApiMaxCopies(SettingsContext* context) {
    return GetMaxCopies(context);
}

// Asks twice: first without a buffer for the count, then with a buffer of that size. For a count
// of 0 or less the second call is skipped and n stands in for the filled count, so TakeValues
// answers 0 for an empty list and -1 for a negative count.
int ApiTrayBins(SettingsContext* context, std::vector<std::int32_t>* bins) {
    const std::int32_t n = ListTrayBins(context, nullptr, 0);
    std::vector<std::uint16_t> values(n > 0 ? static_cast<std::size_t>(n) : 0);
    return TakeValues(n, values, n > 0 ? ListTrayBins(context, values.data(), n) : n, bins);
}

int ApiTrayNames(SettingsContext* context, std::size_t slotChars, std::vector<std::u16string>* names) {
    const std::int32_t n = ListTrayNames(context, nullptr, slotChars, 0);
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * slotChars : 0, 0);
    return TakeNames(n, slots, slotChars, n > 0 ? ListTrayNames(context, slots.data(), slotChars, n) : n,
                     names);
}

int ApiPaperSizes(SettingsContext* context, FieldId id, std::vector<std::int32_t>* papers) {
    const std::int32_t n = ListPaperSizes(context, nullptr, 0, id);
    std::vector<std::uint16_t> values(n > 0 ? static_cast<std::size_t>(n) : 0);
    return TakeValues(n, values, n > 0 ? ListPaperSizes(context, values.data(), n, id) : n, papers);
}

int ApiPaperNames(SettingsContext* context, FieldId id, std::size_t slotChars,
                  std::vector<std::u16string>* names) {
    const std::int32_t n = ListPaperNames(context, nullptr, slotChars, 0, id);
    // The buffer is sized in characters, not names: 10 names in slots of 64 need 640. It starts
    // zeroed, so a slot the listing leaves unwritten reads as an empty name.
    std::vector<WCHAR> slots(n > 0 ? static_cast<std::size_t>(n) * slotChars : 0, 0);
    return TakeNames(n, slots, slotChars, n > 0 ? ListPaperNames(context, slots.data(), slotChars, n, id) : n,
                     names);
}

// Flattens the extents to width, length, width, length. The answer counts papers, not numbers: 3
// papers give 3 with 6 entries in pairs.
int ApiPaperExtents(SettingsContext* context, std::vector<std::int32_t>* pairs) {
    pairs->clear();
    const std::int32_t n = ListPaperExtents(context, nullptr, 0, FieldId::dmPaperSize);
    if (n < 0) {
        return -1;
    }
    std::vector<PaperExtent> extents(static_cast<std::size_t>(n));
    if (n > 0 && ListPaperExtents(context, extents.data(), n, FieldId::dmPaperSize) != n) {
        return -1;
    }
    for (const PaperExtent& extent : extents) {
        pairs->push_back(extent.width);
        pairs->push_back(extent.length);
    }
    return n;
}

int ApiResolutions(SettingsContext* context, std::vector<std::int32_t>* codes) {
    codes->clear();
    const std::int32_t n = GetResolutionList(context, nullptr, 0);
    if (n < 0) {
        return -1;
    }
    codes->resize(static_cast<std::size_t>(n));
    if (n > 0 && GetResolutionList(context, codes->data(), n) != n) {
        // The vector was already resized for the filling call, so it must be emptied again to keep
        // the rule that -1 comes with an empty list.
        codes->clear();
        return -1;
    }
    return n;
}

// Both outputs are written on every call and must not be null. The limit starts at zero, so 0 is
// handed out for whatever the model query leaves unset.
void ApiPaperExtentLimit(SettingsContext* context, int maximum, std::int16_t* width, std::int16_t* length) {
    ExtentLimit limit{};
    GetPaperExtentLimit(context, &limit, maximum ? kExtentLimitMaximum : kExtentLimitMinimum);
    *width = limit.width;
    *length = limit.length;
}

void ApiPaperExtentLimitPair(SettingsContext* context, int maximum, std::int32_t* width,
                             std::int32_t* length) {
    PaperExtent limit{};
    GetPaperExtentLimitPair(context, &limit, maximum);
    *width = limit.width;
    *length = limit.length;
}

// Index 0 is horizontal and 1 vertical in both arrays. They are written only after the query
// succeeded, so an answer of 0 leaves them untouched.
int ApiScaleRange(SettingsContext* context, std::int16_t minimum[2], std::int16_t maximum[2]) {
    ScalePair low{};
    ScalePair high{};
    if (GetScaleRange(context, &low, &high) != 1) {
        return 0;
    }
    minimum[0] = low.horizontal;
    minimum[1] = low.vertical;
    maximum[0] = high.horizontal;
    maximum[1] = high.vertical;
    return 1;
}

int ApiMarginRange(SettingsContext* context, int which, std::int32_t* out[4]) {
    switch (which) {
    case 0:
        return GetMarginRange(context, out[0], out[1], out[2], out[3]);
    case 1:
        return GetShiftMarginRange(context, out[0], out[1], out[2], out[3]);
    // Every value other than 0 and 1 lands here, not just 2.
    default:
        return GetCreepMarginRange(context, out[0], out[1], out[2], out[3]);
    }
}

// Reads the node's options pointer as an array of four 16-bit words, hence the index range 0-3.
// The node's type is not looked at, so the caller must name an item whose node holds a value
// record rather than an option list. On an answer of 0, *word is untouched.
int ApiNodeValueWord(SettingsContext* context, FieldId id, int index, std::uint16_t* word) {
    const UiEntry* node = NodeOfItem(context, id);
    if (!node || !node->options || index < 0 || index > 3) {
        return 0;
    }
    *word = static_cast<const std::uint16_t*>(node->options)[index];
    return 1;
}
