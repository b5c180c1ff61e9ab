// The engine's face: the items of a context's model with their options, defaults and rule states,
// and finding an item and an option by name.
#include "settings/engine/engine_context.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/item_name_index.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"

#include <strings.h>

#include <charconv>
#include <string>

namespace {

// The longest text an item's field holds, in characters, with its terminator.
constexpr std::size_t kItemTextChars = 1025;

// Returns the entry itself when it is listed, otherwise the first listed one after it, or null at
// the end of the chain. The first-item and next-item calls both go through it, so they skip the
// same entries.
const UiEntry* ListedFrom(const UiEntry* entry) {
    while (entry && !IsListedUiEntry(entry)) {
        entry = entry->next;
    }
    return entry;
}

// The options of Boolean, Numeric and String entries are their values.
bool HasValueOptions(const UiEntry* entry) {
    // EngineItemOptions relies on this test before it casts the entry's options pointer to a
    // UiOption list.
    return (entry->typeWord & 3) == 0;
}

EngineItemType TypeOf(std::uint16_t typeWord) {
    // The two flag bits are masked out first, so an entry carrying them still gets its base type.
    // Any other extra bit leads to Other.
    switch (typeWord & ~(kUiIdentity | kUiTypeUnknown)) {
    case kUiPickOne:
        return EngineItemType::PickOne;
    case kUiPickMany:
        return EngineItemType::PickMany;
    case kUiBoolean:
        return EngineItemType::Boolean;
    case kUiNumeric:
        return EngineItemType::Numeric;
    case kUiString:
        return EngineItemType::String;
    case kUiPickPage:
        return EngineItemType::PickPage;
    case kUiPickSlot:
        return EngineItemType::PickSlot;
    case kUiFontTbl:
        return EngineItemType::FontTbl;
    default:
        return EngineItemType::Other;
    }
}

// Case-blind equality of a name with a text that need not be terminated.
bool SameName(const std::string& name, std::string_view text) {
    // The sizes are compared first, which keeps strncasecmp from reading past the end of the
    // unterminated text.
    return name.size() == text.size() && ::strncasecmp(name.data(), text.data(), text.size()) == 0;
}

std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; text && *text; ++text) {
        // Each UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair gives two. A null
        // text gives an empty string.
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

} // namespace

const EngineItem* EngineFirstItem(const EngineContext* context) {
    const SettingsContext* settings = SettingsOf(context);
    return settings && settings->model ? ItemOf(ListedFrom(settings->model->header.entries)) : nullptr;
}

const EngineItem* EngineNextItem(const EngineContext* context, const EngineItem* item) {
    // The search starts behind the given item; passing the item itself to ListedFrom would return
    // it again and the walk would not advance.
    return context && item ? ItemOf(ListedFrom(EntryOf(item)->next)) : nullptr;
}

// Answers false before touching the state when an argument is missing.
bool EngineDescribeItem(EngineContext* context, const EngineItem* item, EngineItemState* state) {
    SettingsContext* settings = SettingsOf(context);
    if (!settings || !item || !state) {
        return false;
    }
    const UiEntry* entry = EntryOf(item);
    const ModelEntry* named = ModelEntryById(settings, entry->key);
    const LPCWSTR field = FieldKeyName(settings, FieldIdOf(entry->itemId));
    state->name = named ? named->name : "?";
    state->field = field ? std::u16string(field) : std::u16string();
    state->type = TypeOf(entry->typeWord);
    state->typeWord = entry->typeWord;
    state->valuesAreOptions = HasValueOptions(entry);
    // The option is read as a signed 32-bit number, so 0xFFFFFFFF is reported as -1.
    state->current = static_cast<std::int32_t>(GetItemOption(settings, FieldIdOf(entry->itemId)));
    state->defaultOption = GetNodeDefaultValue(FieldIdOf(entry->itemId), settings);
    const FieldDescriptor* d = FindField(settings, FieldIdOf(entry->itemId));
    state->isText = d && IsTextType(FieldTypeCode(d));
    // Cleared first so that a state reused for several items doesn't keep the text of an earlier
    // one.
    state->text.clear();
    if (state->isText) {
        WCHAR text[kItemTextChars] = {};
        GetFieldText(settings, d, text, kItemTextChars);
        state->text = text;
    }
    // Option 0 asks about the control as a whole. EngineSetItem makes the same two calls and
    // refuses the item on either answer.
    state->disabled = IsOptionDisabled(entry, 0, settings) != 0;
    state->hidden = IsOptionHidden(entry, 0, settings) != 0;
    return true;
}

std::string EngineOptionName(const EngineItem* item, std::int64_t option) {
    const SymbolRow* symbol = item ? FindSymbolByValue(nullptr, FieldIdOf(EntryOf(item)->itemId),
                                                       static_cast<std::uint16_t>(option))
                                   : nullptr;
    // An option without a symbol is named by its decimal number: 300 becomes "300", which
    // EngineFindOption parses back to 300.
    return symbol ? std::string(symbol->name) : std::to_string(option);
}

std::vector<EngineOption> EngineItemOptions(const EngineContext* context, const EngineItem* item) {
    std::vector<EngineOption> options;
    if (!context || !item || HasValueOptions(EntryOf(item))) {
        return options;
    }
    // The list order is kept, so when two options share a name EngineFindOption takes the earlier
    // one.
    for (const auto* o = static_cast<const UiOption*>(EntryOf(item)->options); o; o = o->next) {
        const auto option = static_cast<std::int64_t>(o->value);
        options.push_back(EngineOption{option, EngineOptionName(item, option)});
    }
    return options;
}

const EngineItem* EngineFindItem(const EngineContext* context, std::string_view name) {
    const SettingsContext* settings = SettingsOf(context);
    // When the context has an index its answer is final: a miss returns null without trying the
    // walk below, which serves only contexts without one.
    if (const ItemNameIndex* index = GetItemNameIndex(settings)) {
        auto it = index->find(FoldItemName(name));
        return it == index->end() ? nullptr : ItemOf(it->second);
    }
    for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
        const UiEntry* entry = EntryOf(item);
        const ModelEntry* named = ModelEntryById(settings, entry->key);
        const LPCWSTR field = FieldKeyName(settings, FieldIdOf(entry->itemId));
        // Either name will do, the model's own or the field's. The field name is compared in its
        // narrowed form.
        if ((named && SameName(named->name.Text(), name)) || (field && SameName(Narrow(field), name))) {
            return item;
        }
    }
    return nullptr;
}

bool EngineFindOption(const EngineContext* context, const EngineItem* item, std::string_view text,
                      std::int64_t* option) {
    if (!context || !item || !option) {
        return false;
    }
    std::int64_t number = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, number);
    // Only a text that is a number to its last character counts: "12" gives 12, while "12a" stops
    // at the 'a' and is tried as a name. The number isn't checked against the item's options here;
    // EngineSetItem applies the rules when it is set.
    if (ec == std::errc() && at == end) {
        *option = number;
        return true;
    }
    // For an item whose options are its values this list is empty, so only a number can succeed.
    for (const EngineOption& listed : EngineItemOptions(context, item)) {
        if (SameName(listed.name, text)) {
            *option = listed.option;
            return true;
        }
    }
    return false;
}
