// The shared machinery of the capability records: list answers built in the records' own storage,
// the option walks of the model and the small tests of settings.
#include "caps/caps_support.h"

#include "api_handles.h"
#include "api_helpers.h"

#include "platform/wincodepage.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace gryn::api {

namespace {

// Who asks on this thread: the program (0), a record asking another (1), or the block's build (2).
// Each keeps its own counts, so that a record's or the build's size query never widens what the
// program was told.
thread_local int g_asker = 0;

// Sets the asker for as long as the object lives and puts the former one back, so scopes nest.
// When the block's build (2) reaches a record that asks another record (1), the inner scope's end
// returns the thread to 2, and the outer one's end to 0. Copying is deleted because a second
// destructor would restore the asker again at the wrong time.
class AskerScope {
  public:
    explicit AskerScope(int asker) : previous_(g_asker) { g_asker = asker; }
    ~AskerScope() { g_asker = previous_; }
    AskerScope(const AskerScope&) = delete;
    AskerScope& operator=(const AskerScope&) = delete;

  private:
    int previous_;
};

// The counts the size queries told the askers, by handle, capability id and asker.
std::mutex g_toldMutex;
// An entry is overwritten by the next size query with the same key and otherwise stays until
// ForgetToldCounts removes it; a fill does not use it up. The thread is not part of the key, so
// threads asking as the same asker for the same handle and id share one count.
std::map<std::tuple<DrvHandle, std::uint32_t, int>, std::int32_t> g_told;

// A size query remembers the count; a fill answers whether n elements may be written.
bool MayWrite(const CapabilityCall& call, std::int32_t n) {
    const std::lock_guard lock(g_toldMutex);
    const auto key = std::tuple{call.handle, call.id, g_asker};
    if (!call.buffer) {
        g_told[key] = n;
        return false;
    }
    // A fill without an earlier size query has no count to be held to, and the caller must then
    // know its buffer's size itself. After a size query that told 5, lists of 0 to 5 elements pass
    // and one of 6 is refused.
    const auto told = g_told.find(key);
    return told == g_told.end() || n <= told->second;
}

// Answers n elements of `width` 32-bit numbers each: the count for a size query (remembered), else
// the count with the elements written, or -1 when more than the asker was told.
std::int32_t AnswerElements(const CapabilityCall& call, const std::int32_t* data, std::int32_t n, int width) {
    // MayWrite is called here only to store the count; its false answer for a null buffer carries
    // no news.
    if (!call.buffer) {
        MayWrite(call, n);
        return n;
    }
    if (!MayWrite(call, n)) {
        return -1;
    }
    // An empty list may have a null data pointer, so the copy is skipped rather than made with
    // zero bytes. Otherwise n counts elements, not numbers: 3 pairs of width 2 copy 3 * 2 * 4 = 24
    // bytes.
    if (n > 0) {
        std::memcpy(call.buffer, data, static_cast<std::size_t>(n) * width * sizeof(std::int32_t));
    }
    return n;
}

constexpr std::uint32_t kMissingValueString = 204;
constexpr std::size_t kResourceChars = 1025;

std::u16string ResourceText(SettingsContext* context, std::uint32_t stringId) {
    // The buffer starts zeroed, so a load that writes nothing yields an empty string. The last
    // unit is forced to 0 because the string constructor reads up to the first terminator; the
    // text is therefore at most 1024 units long.
    std::vector<WCHAR> text(kResourceChars, 0);
    ResLoadString(context, stringId, text.data(), text.size(), 1);
    text.back() = 0;
    return std::u16string(text.data());
}

} // namespace

std::int32_t AnswerValues(const CapabilityCall& call, const ValueList& values) {
    if (!values) {
        return -1;
    }
    return AnswerElements(call, values->data(), static_cast<std::int32_t>(values->size()), 1);
}

std::int32_t AnswerPairs(const CapabilityCall& call, const std::optional<std::vector<std::int32_t>>& pairs) {
    if (!pairs) {
        return -1;
    }
    // The pairs lie flat in one vector, so {100, 200, 300, 400} is answered as 2 elements, and a
    // size query tells 2 rather than 4.
    return AnswerElements(call, pairs->data(), static_cast<std::int32_t>(pairs->size() / 2), 2);
}

std::optional<std::string> AnsiInSlot(const std::u16string& name, std::size_t slotBytes) {
    // A source length of 0 makes WideCharToMultiByte return 0, which would look like a failed
    // conversion below. Returning early keeps an empty name valid; AnswerSlots then writes just
    // its terminator.
    if (name.empty()) {
        return std::string{};
    }
    std::vector<char> out(slotBytes + 1, 0);
    // The source length leaves out the terminator, so the result counts text bytes only. In a slot
    // of 24 bytes, 23 bytes of text fit and 24 are refused. Bytes are what counts, not characters:
    // in a double-byte code page 12 characters can already fill such a slot.
    const int written = WideCharToMultiByte(CP_ACP, 0, name.c_str(), static_cast<int>(name.size()),
                                            out.data(), static_cast<int>(slotBytes), nullptr, nullptr);
    // The converted text and its terminator must both lie within the slot.
    if (written <= 0 || static_cast<std::size_t>(written) >= slotBytes) {
        return std::nullopt;
    }
    return std::string(out.data(), static_cast<std::size_t>(written));
}

std::int32_t AnswerSlots(const CapabilityCall& call,
                         const std::optional<std::vector<std::optional<std::u16string>>>& names,
                         std::size_t slotBytes) {
    if (!names) {
        return -1;
    }
    const auto n = static_cast<std::int32_t>(names->size());
    // The size query is answered before any conversion, so a count can be told for a list whose
    // fill then answers -1 because a name is too long for its slot.
    if (!call.buffer) {
        MayWrite(call, n);
        return n;
    }
    // Every name is converted before anything is written, each within its own slot.
    std::vector<std::optional<std::string>> slots;
    for (const std::optional<std::u16string>& name : *names) {
        if (!name) {
            // The empty entry holds the place of a slot that is to stay untouched; without it the
            // later names would move up by one slot.
            slots.emplace_back();
            continue;
        }
        std::optional<std::string> ansi = AnsiInSlot(*name, slotBytes);
        if (!ansi) {
            return -1;
        }
        slots.push_back(std::move(ansi));
    }
    // The told count is checked after the conversions and before the first copy, so either refusal
    // leaves the caller's buffer as it was.
    if (!MayWrite(call, n)) {
        return -1;
    }
    auto* out = static_cast<char*>(call.buffer);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i]) {
            // Slot i starts at i * slotBytes, so with 24-byte slots the third name goes to offset
            // 48. The extra byte copied is the terminator that c_str() supplies.
            std::memcpy(out + i * slotBytes, slots[i]->c_str(), slots[i]->size() + 1);
        }
    }
    return n;
}

std::int32_t AnswerNames(const CapabilityCall& call, const NameList& names, std::size_t slotBytes) {
    if (!names) {
        return AnswerSlots(call, std::nullopt, slotBytes);
    }
    // Wrapping each name in an optional lets both kinds of list share one path; as none of these
    // entries is nullopt, a successful fill writes to each slot.
    return AnswerSlots(call, std::vector<std::optional<std::u16string>>(names->begin(), names->end()),
                       slotBytes);
}

void ForgetToldCounts(DrvHandle handle) {
    const std::lock_guard lock(g_toldMutex);
    if (handle == 0) {
        g_told.clear();
        return;
    }
    // Goes through the whole map because a handle can have entries for several ids and askers.
    // Erasing invalidates the current iterator, so the loop continues from the one that erase
    // returns.
    for (auto it = g_told.begin(); it != g_told.end();) {
        it = std::get<0>(it->first) == handle ? g_told.erase(it) : std::next(it);
    }
}

// --- Option walks.

ValueList QueryOptionList(SettingsContext* context, FieldId item) {
    const auto key = static_cast<std::uint16_t>(FieldNumber(item));
    std::uint32_t count = 0;
    // The first call only asks for the count. A negative result is a failed list, while a result
    // of 0 or a count of 0 is a valid empty list. That return comes before the tray rule, so a
    // tray setting without options gives an empty list and not {0}.
    const int has = ItemListValues(context, key, 0, nullptr, &count);
    if (has != 1 || count == 0) {
        return has < 0 ? ValueList{} : ValueList{std::vector<std::int32_t>{}};
    }
    std::vector<std::uint32_t> values(count, 0);
    std::uint32_t filled = count;
    // The second call must deliver exactly the number announced; with a smaller one the zeros that
    // the vector started with would pass for option values.
    if (ItemListValues(context, key, count, values.data(), &filled) < 0 || filled != count) {
        return std::nullopt;
    }
    std::vector<std::int32_t> out(values.begin(), values.end());
    if (item != FieldId::vdmOutputTrayID) {
        return out;
    }
    // Output trays: 0 (the printer's choice) leads the non-zero trays when there are two or more;
    // otherwise the printer's choice is the only one.
    std::vector<std::int32_t> trays{0};
    for (const std::int32_t value : out) {
        if (value != 0) {
            trays.push_back(value);
        }
    }
    // The leading 0 is counted in the size, so 3 entries mean two real trays. {1, 0, 2} becomes
    // {0, 1, 2}, whereas {0, 1} becomes {0}.
    return trays.size() >= 3 ? trays : std::vector<std::int32_t>{0};
}

namespace {

// The symbol values of the options a walk takes; nullopt when the node has no options or an option
// has no valid symbol, and (unless empty lists are kept) when no option is left.
ValueList OptionValues(SettingsContext* context, FieldId item, ApiOptionWalk walk) {
    std::vector<ApiFieldOption> options;
    if (ApiFieldOptions(context, item, walk, &options) < 0) {
        return std::nullopt;
    }
    std::vector<std::int32_t> out;
    for (const ApiFieldOption& option : options) {
        // One option without a valid symbol fails the whole list, so callers do not receive a
        // shortened list that looks complete.
        if (!option.valid) {
            return std::nullopt;
        }
        out.push_back(option.value);
    }
    if (out.empty()) {
        return std::nullopt;
    }
    return out;
}

} // namespace

// Gives the values themselves; the count is the list's size. Unlike QueryOptionList, it reports a
// setting with no enabled option as nullopt, which FreeScaling turns into -1.
ValueList CountFieldOptions(SettingsContext* context, FieldId item) {
    return OptionValues(context, item, ApiOptionWalk::kEnabled);
}

ValueList ListOptionIdsEx(SettingsContext* context, FieldId item, bool dropUnusable) {
    ValueList values =
        OptionValues(context, item, dropUnusable ? ApiOptionWalk::kUsable : ApiOptionWalk::kAll);
    if (values) {
        for (std::int32_t& value : *values) {
            // Keeps the low 16 bits without sign, so a symbol value of -1 is listed as 65535.
            value = static_cast<std::uint16_t>(value);
        }
    }
    return values;
}

NameList ListOptionNamesEx(SettingsContext* context, FieldId item, bool dropUnusable) {
    std::vector<ApiFieldOption> options;
    if (ApiFieldOptions(context, item, dropUnusable ? ApiOptionWalk::kUsable : ApiOptionWalk::kAll,
                        &options) <= 0) {
        return std::nullopt;
    }
    std::vector<std::u16string> out;
    for (const ApiFieldOption& option : options) {
        // The name comes from the option's id, and the valid mark of its symbol is not looked at.
        // Names can therefore be had where ListOptionIdsEx fails for the same setting.
        out.push_back(ResourceText(context, option.optionId));
    }
    return out;
}

NameList QueryOptionNames(SettingsContext* context, FieldId item, const ValueList& modelValues,
                          const NameList& modelNames) {
    const ValueList values = QueryOptionList(context, item);
    // The two model lists are parallel: an index found among the values is used on the names,
    // hence the demand for equal sizes.
    if (!values || values->empty() || !modelValues || !modelNames ||
        modelValues->size() != modelNames->size()) {
        return std::nullopt;
    }
    std::vector<std::u16string> out;
    for (const std::int32_t value : *values) {
        // The first match wins when the model lists a value twice. With model values {1, 5} and
        // names {A, B}, the values {5, 9} give B and then UI string 204.
        std::size_t j = 0;
        while (j < modelValues->size() && (*modelValues)[j] != value) {
            ++j;
        }
        out.push_back(j < modelValues->size() ? (*modelNames)[j]
                                              : ResourceText(context, kMissingValueString));
    }
    return out;
}

namespace {

struct OptionString {
    std::uint16_t option;
    std::uint16_t string;
};
constexpr OptionString kOptionStringTable[] = {
    {2284, 261},   {2285, 262},   {2286, 263},   {2431, 1012},  {2435, 1013},  {2436, 1014},  {2447, 1018},
    {2448, 1019},  {2747, 1130},  {2746, 1131},  {2745, 1132},  {2856, 1143},  {2857, 1144},  {2122, 60401},
    {2126, 60402}, {2127, 60403}, {2128, 60404}, {2481, 491},   {2565, 60405}, {2883, 13014}, {2131, 60407},
    {2132, 60405}, {2026, 13479}, {2027, 13480}, {2701, 13463}, {2702, 13464}, {2514, 13467}, {2515, 13468},
    {3087, 13469}, {3088, 13470}, {2669, 92},    {2670, 13471}, {2671, 13472}, {2672, 92},    {2673, 13471},
    {2674, 13473}, {2184, 13474}, {2186, 13475}, {2185, 13476}, {2840, 13463}, {2841, 13464}, {3053, 13477},
    {3055, 13478}, {3197, 13537}, {3169, 13493}, {3170, 13494}, {3171, 13495}, {2001, 13376}, {3217, 13644},
    {3218, 13645}, {3219, 13646}, {3220, 13647}, {3221, 13648}, {3222, 13649}, {3224, 13650}, {3226, 13651},
    {3228, 13652}, {0, 0}};

} // namespace

std::uint16_t OptionStringOf(std::uint16_t optionId) {
    for (const OptionString& row : kOptionStringTable) {
        // The row with option 0 ends the table, so an option id of 0 also answers 0.
        if (row.option == 0) {
            break;
        }
        if (row.option == optionId) {
            return row.string;
        }
    }
    return 0;
}

SlotList QueryItemValueNames(SettingsContext* context, FieldId item, int mode) {
    const ValueList values = CountFieldOptions(context, item);
    if (!values) {
        return std::nullopt;
    }
    std::vector<std::pair<std::uint32_t, std::uint16_t>> map;
    ApiFieldValueMap(context, item, &map);
    std::vector<std::optional<std::u16string>> names;
    for (const std::int32_t value : *values) {
        std::optional<std::u16string> name;
        // In mode 1 the first row holding the value settles the name. Otherwise the walk goes on
        // to the end, and a matching row whose option the string table lacks leaves an earlier
        // name in place.
        for (const auto& [stored, option] : map) {
            if (stored != static_cast<std::uint32_t>(value)) {
                continue;
            }
            if (mode == 1) {
                name = ResourceText(context, option);
                break;
            }
            if (const std::uint16_t string = OptionStringOf(option)) {
                name = ResourceText(context, string);
            }
        }
        // Pushed for nameless values too, so that entry i belongs to value i of CountFieldOptions.
        // An empty map gives a list of nullopt entries, not a failed list.
        names.push_back(std::move(name));
    }
    return names;
}

std::int32_t CountColourProfiles(SettingsContext* context) {
    return ApiColourProfileCount(context);
}

bool GetColourProfileName(SettingsContext* context, std::int32_t index, std::u16string* name) {
    return ApiColourProfileName(context, index, name) == 1;
}

int IsSecureAuthenticationOffered(SettingsContext* context) {
    return ApiIsPageEnabled(context, 4019) == 1 &&
                   IsItemUsable(context, FieldId::vdmPrnFuncAuthenticationSecureMode, 0, 1) == 1
               ? 1
               : 0;
}

// --- Tests of settings.

int IsPresent(SettingsContext* context, FieldId item) {
    return ApiIsFieldPresent(context, item);
}

int IsOptionUsable(SettingsContext* context, std::int16_t pageId, std::int16_t controlId,
                   std::uint32_t flags) {
    return ApiIsControlUsable(context, pageId, controlId, flags);
}

int IsItemOnPage(SettingsContext* context, FieldId item, std::int16_t pageId) {
    return ApiIsItemOnPage(context, item, pageId);
}

std::int32_t AskCapability(const CapabilityCall& call, std::uint32_t id, void* buffer) {
    const DrvCapabilityEntry* entry = FindCapabilityEntry(id);
    if (!entry || !entry->enabled || !entry->handler) {
        return 0;
    }
    // Set before the handler runs, so a size query made by a record is stored under asker 1 and
    // leaves the program's own count for that id alone. The handler gets the caller's handle and
    // context with the new id and buffer.
    const AskerScope asker(1);
    return entry->handler(CapabilityCall{call.handle, call.context, id, buffer});
}

std::int32_t AskAsBlockBuild(DrvHandle handle, std::uint32_t id, void* buffer) {
    // GetCaps runs inside the scope; a record that asks another one meanwhile switches to asker 1
    // and back to 2.
    const AskerScope asker(2);
    return GetCaps(handle, id, buffer);
}

void RegisterLibraryCapabilityRows() {
    RegisterCapabilityRows(ListCapabilityRows());
    RegisterCapabilityRows(ValueCapabilityRows());
}

} // namespace gryn::api
