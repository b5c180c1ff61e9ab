// The PJL command-block engine: lines, key slots, applying, value texts, regenerating, comparing and
// rebuilding blocks.
#include "pjl/command_block.h"

#include "platform/wincodepage.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/pjl_support.h"
#include "settings/model/public/rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace gryn::pjl {

namespace {

constexpr std::size_t kTokenMax = kPjlTokenBuffer - 1;
constexpr std::size_t kTextBufferStep = 4096;
constexpr const char kForceFeedKey[] = "FORCEFEED";
constexpr const char* kForceFeedChoices[] = {"SEF", "LEF", "ALL"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool EndsToken(char c) {
    return c == 0 || c == '\r' || c == '\n' || IsBlank(c);
}

// A key also ends at its '=', so that "COPIES=3" reads as the key COPIES and its value 3.
bool EndsKey(char c) {
    return c == '=' || EndsToken(c);
}

SettingsContext* ContextOf(const DuzHandle* h) {
    return h ? h->context : nullptr;
}

bool SlotIsValid(std::int32_t slot) {
    return slot >= 1 && slot <= kBookletSlot;
}

bool SlotIsSet(const DuzHandle* h, std::int32_t slot) {
    return h && SlotIsValid(slot) && h->slotSet[static_cast<std::size_t>(slot - 1)] != 0;
}

std::int32_t SlotValue(const DuzHandle* h, std::int32_t slot) {
    return h->slotValue[static_cast<std::size_t>(slot - 1)];
}

bool HasValueList(const PjlVariable* row) {
    return (row->flags & kPjlHasValueList) != 0 && row->values != nullptr;
}

// One parsed line of a block: its key and value as views into the block.
struct BlockLine {
    std::string_view key;
    std::string_view value;
};

// Parses one line into views of its key and value in the text: the bytes used through the LF, 0 at
// the end of the block, -1 for a line that breaks the syntax or a token longer than 271 bytes.
int ParseLine(const char* text, std::string_view* key, std::string_view* value) {
    const char* p = text;
    auto skipBlanks = [&p] {
        while (IsBlank(*p)) {
            ++p;
        }
    };
    auto token = [&p](bool (*ends)(char)) {
        const char* start = p;
        while (!ends(*p)) {
            ++p;
        }
        return std::string_view(start, static_cast<std::size_t>(p - start));
    };
    skipBlanks();
    if (*p == 0) {
        return 0;
    }
    if (std::strncmp(p, "@PJL", 4) != 0) {
        return -1;
    }
    p += 4;
    skipBlanks();
    if (std::strncmp(p, "SET", 3) != 0) {
        return -1;
    }
    p += 3;
    skipBlanks();
    *key = token(EndsKey);
    if (key->empty() || key->size() > kTokenMax) {
        return -1;
    }
    skipBlanks();
    if (*p != '=') {
        return -1;
    }
    ++p;
    skipBlanks();
    *value = token(EndsToken);
    if (value->size() > kTokenMax) {
        return -1;
    }
    skipBlanks();
    if (p[0] != '\r' || p[1] != '\n') {
        return -1;
    }
    return static_cast<int>(p + 2 - text);
}

// Parses the lines of a block until its end or its first line that does not parse.
std::vector<BlockLine> BlockLines(const char* block) {
    std::vector<BlockLine> lines;
    if (!block) {
        return lines;
    }
    const char* p = block;
    BlockLine line;
    for (int used = ParseLine(p, &line.key, &line.value); used > 0;
         used = ParseLine(p, &line.key, &line.value)) {
        lines.push_back(line);
        p += used;
    }
    return lines;
}

// The value of the first line with the key; empty when there is none.
std::string_view FindIn(const std::vector<BlockLine>& lines, std::string_view key) {
    for (const BlockLine& line : lines) {
        if (line.key == key) {
            return line.value;
        }
    }
    return {};
}

// The first line of a request, parsed: false when it does not parse or is empty.
bool FirstLine(const char* request, char* key, char* value) {
    key[0] = 0;
    value[0] = 0;
    return request && PjlParseSetLine(request, key, value) > 0;
}

int EmitSetView(TextBuffer& buffer, std::string_view key, std::string_view value) {
    if (buffer.Append("@PJL SET ") < 0 || buffer.Append(key.data(), key.size()) < 0 ||
        buffer.Append(" = ") < 0 || buffer.Append(value.data(), value.size()) < 0 ||
        buffer.Append(" \r\n") < 0) {
        return -1;
    }
    return 0;
}

bool IsSafeView(std::string_view value) {
    if (value.size() > kTokenMax) {
        return false;
    }
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '"' || c == ' ') {
            return false;
        }
    }
    return true;
}

} // namespace

// A binding takes the booklet state's base value plus its own offset (top 0, right 1, left 2).
std::int32_t CmdBookletAdjust(const DuzHandle* h, std::int32_t v) {
    if (!SlotIsSet(h, kBookletSlot)) {
        return v;
    }
    std::int32_t base = 0;
    switch (SlotValue(h, kBookletSlot)) {
    case 0:
        base = 1;
        break;
    case 1:
        base = 17;
        break;
    case 2:
        base = 20;
        break;
    default:
        return v;
    }
    std::int32_t offset = 0;
    if (v == 2 || v == 18 || v == 21) {
        offset = 1;
    } else if (v == 3 || v == 19 || v == 22) {
        offset = 2;
    }
    return base + offset;
}

namespace {

constexpr std::int32_t kBindingSlot = static_cast<std::int32_t>(FieldId::vdmDuplexType);

// The booklet state goes to slot 724, and a binding already set takes the new state's form.
std::int32_t BookletLink(DuzHandle* h, std::int32_t state, bool propagate) {
    if (SlotIsSet(h, kBindingSlot)) {
        CmdAssignSlot(h, kBookletSlot, state, propagate);
        CmdAssignSlot(h, kBindingSlot, CmdBookletAdjust(h, SlotValue(h, kBindingSlot)), propagate);
    }
    return state;
}

// A term conflicts with the slots when it names a setting slot (1 to 723) that is set to another
// value.
bool TermConflicts(const DuzHandle* h, const CondTerm* term) {
    const std::int32_t slot = term->field;
    return slot >= 1 && slot <= 723 && SlotIsSet(h, slot) &&
           SlotValue(h, slot) != static_cast<std::int32_t>(term->value);
}

bool AnyTermConflicts(const DuzHandle* h, const CondTerm* terms) {
    for (const CondTerm* t = terms; t; t = t->next) {
        if (TermConflicts(h, t)) {
            return true;
        }
    }
    return false;
}

// Writes the text and its NUL when the buffer holds them; the bytes needed.
std::int32_t PutText(std::string_view text, std::int32_t size, char* buffer) {
    const auto needed = static_cast<std::int32_t>(text.size() + 1);
    if (buffer && size >= needed) {
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = 0;
    }
    return needed;
}

// A number in setting units as PJL units: times the divisor, and for fields in device dots (special
// class 2) at the current destination resolution, over the multiplier (and 1200). The sums run in
// 64 bits so that negative numbers and large products keep their value; a quotient of 0 becomes 1.
std::int64_t SettingToPjl(SettingsContext* ctx, const UiEntry* node, const CommandNodeView& view,
                          std::int64_t value) {
    const std::int64_t divisor = view.divisor ? view.divisor : 1;
    const std::int64_t multiplier = view.multiplier ? view.multiplier : 1;
    std::int64_t result = 0;
    if (CommandNodeSpecialClass(ctx, node) == 2) {
        const auto r = static_cast<std::int64_t>(
            static_cast<std::int32_t>(GetItemValue(ctx, FieldId::vdmDstResolutionW)));
        result = value * divisor * r / (multiplier * 1200);
    } else {
        result = value * divisor / multiplier;
    }
    return result == 0 ? 1 : result;
}

} // namespace

// --- TextBuffer.

TextBuffer::TextBuffer() {
    try {
        bytes_.reserve(kTextBufferStep - 1);
    } catch (const std::bad_alloc&) {
        // Appends report the shortage.
    }
}

int TextBuffer::Append(const char* text) {
    return text ? Append(text, std::strlen(text)) : 0;
}

int TextBuffer::Append(const char* text, std::size_t size) {
    if (!text || size == 0) {
        return 0;
    }
    try {
        const std::size_t wanted = bytes_.size() + size + 1;
        if (wanted > bytes_.capacity() + 1) {
            bytes_.reserve((wanted + kTextBufferStep - 1) / kTextBufferStep * kTextBufferStep - 1);
        }
        bytes_.append(text, size);
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    return 0;
}

int TextBuffer::Push(char byte) {
    try {
        bytes_.push_back(byte);
    } catch (const std::bad_alloc&) {
        return -1;
    } catch (const std::length_error&) {
        return -1;
    }
    return 0;
}

void TextBuffer::Truncate(std::int32_t length) {
    if (length >= 0 && static_cast<std::size_t>(length) < bytes_.size()) {
        bytes_.resize(static_cast<std::size_t>(length));
    }
}

// --- Lines and blocks.

int PjlParseSetLine(const char* text, char* key, char* value) {
    if (!text || !key || !value) {
        return 0;
    }
    key[0] = 0;
    value[0] = 0;
    std::string_view k;
    std::string_view v;
    const int used = ParseLine(text, &k, &v);
    if (used > 0) {
        std::memcpy(key, k.data(), k.size());
        key[k.size()] = 0;
        std::memcpy(value, v.data(), v.size());
        value[v.size()] = 0;
    }
    return used;
}

void PjlFindKeyValue(const char* block, const char* key, char* value) {
    if (!value) {
        return;
    }
    value[0] = 0;
    if (!block || !key) {
        return;
    }
    const std::string_view found = FindIn(BlockLines(block), key);
    if (!found.empty()) {
        std::memcpy(value, found.data(), found.size());
        value[found.size()] = 0;
    }
}

int PjlEmitSet(TextBuffer& buffer, const char* key, const char* value) {
    return EmitSetView(buffer, key ? key : "", value ? value : "");
}

int PjlIsSafeValue(const char* value) {
    return value && IsSafeView(value) ? 1 : 0;
}

// --- The variable table.

const PjlVariable* FindCommandByName(DuzHandle* h, const char* key, std::uint64_t mask) {
    if (!key) {
        return nullptr;
    }
    const PjlVariableTable* table = GetPjlVariables(ContextOf(h));
    for (std::int32_t i = 0; i < table->count; ++i) {
        const PjlVariable* row = &table->rows[i];
        if (std::strcmp(row->name, key) != 0) {
            continue;
        }
        if ((row->access & mask) == 0) {
            return nullptr;
        }
        if ((mask & kPjlOptionKey) && (row->access & kPjlOptionKey) && row->condition &&
            !CondChainEvalMapped(ContextOf(h), row->condition)) {
            return nullptr;
        }
        return row;
    }
    return nullptr;
}

const PjlVariable* FindCommandById(std::int32_t slot, std::uint64_t mask) {
    const PjlVariableTable* table = GetPjlVariables(nullptr);
    for (std::int32_t i = 0; i < table->count; ++i) {
        const PjlVariable* row = &table->rows[i];
        if (row->id == static_cast<std::uint64_t>(slot)) {
            return (row->access & mask) ? row : nullptr;
        }
    }
    return nullptr;
}

const UiEntry* CmdFindNode(SettingsContext* ctx, std::uint64_t id, std::uint64_t alternative) {
    if (!ctx || id == 0 || id > 0xFFFF) {
        return nullptr;
    }
    const UiEntry* first = nullptr;
    const UiEntry* chosen = nullptr;
    for (const UiEntry* e = FirstModelEntry(ctx); e; e = NextModelEntry(e)) {
        CommandNodeView view;
        ReadCommandNode(e, &view);
        if (view.itemId != id) {
            continue;
        }
        if (!first) {
            first = e;
        }
        if (static_cast<std::uint64_t>(static_cast<std::uint16_t>(view.alternative)) != alternative) {
            continue;
        }
        chosen = e;
        if (view.prefix || view.suffix) {
            break;
        }
    }
    return chosen ? chosen : first;
}

// --- Key slots.

int CmdSetSlot(DuzHandle* h, std::int32_t slot, std::int32_t value) {
    if (!h || !SlotIsValid(slot)) {
        return -1;
    }
    h->slotSet[static_cast<std::size_t>(slot - 1)] = 1;
    h->slotValue[static_cast<std::size_t>(slot - 1)] = value;
    return 0;
}

int CmdSlotDiffers(const DuzHandle* h, std::int32_t slot, std::int32_t value) {
    if (!h || !SlotIsValid(slot)) {
        return 0;
    }
    return !SlotIsSet(h, slot) || SlotValue(h, slot) != value ? 1 : 0;
}

void CmdAssignSlot(DuzHandle* h, std::int32_t slot, std::int32_t value, bool propagate) {
    if (!h) {
        return;
    }
    if (propagate && !CmdSlotDiffers(h, slot, value)) {
        return;
    }
    CmdSetSlot(h, slot, value);
    if (slot < 1 || slot > kFieldSlotLast) {
        return;
    }
    SettingsContext* ctx = ContextOf(h);
    SetItemValue(ctx, FieldIdOf(static_cast<unsigned>(slot)), static_cast<std::uint32_t>(value));
    if (!propagate) {
        return;
    }
    if (const UiEntry* node = CmdFindNode(ctx, static_cast<std::uint64_t>(slot), 0)) {
        RunNodeTransacts(node, ctx);
    }
    CmdSyncSlots(h);
}

int CmdSyncSlots(DuzHandle* h) {
    SettingsContext* ctx = ContextOf(h);
    if (!ctx) {
        return -1;
    }
    for (std::int32_t slot = 1; slot <= kFieldSlotLast; ++slot) {
        if (SlotIsSet(h, slot)) {
            h->slotValue[static_cast<std::size_t>(slot - 1)] =
                static_cast<std::int32_t>(GetItemValue(ctx, FieldIdOf(static_cast<unsigned>(slot))));
        }
    }
    if (SlotIsSet(h, kBindingSlot) && SlotIsSet(h, kBookletSlot)) {
        std::int32_t v = SlotValue(h, kBindingSlot);
        if (v == 2 || v == 18 || v == 21) {
            v -= 1;
        } else if (v == 3 || v == 19 || v == 22) {
            v -= 2;
        }
        const std::int32_t state = v == 1 ? 0 : v == 17 ? 1 : v == 20 ? 2 : -1;
        if (state >= 0) {
            h->slotValue[kBookletSlot - 1] = state;
        }
    }
    return 0;
}

int CmdKeyIsActive(const DuzHandle* h, const PjlVariable* row) {
    if (!h || !row) {
        return 0;
    }
    // The computed FORCEFEED key stands for no slot: it is always there.
    if ((row->flags & kPjlComposite) && (row->flags & kPjlComputed)) {
        return 1;
    }
    if (!SlotIsSet(h, static_cast<std::int32_t>(row->id))) {
        return 0;
    }
    for (const CondTerm* t = row->terms; t; t = t->next) {
        if (!SlotIsSet(h, t->field)) {
            return 0;
        }
    }
    return 1;
}

int CmdCheckRequiredKeys(const DuzHandle* h) {
    if (!h) {
        return -1;
    }
    const PjlSlotList* required = GetRequiredCommandKeys();
    for (std::int32_t i = 0; i < required->count; ++i) {
        if (!SlotIsSet(h, required->slots[i])) {
            return -1;
        }
    }
    return 0;
}

// --- Applying lines.

const PjlValue* FindValueRow(SettingsContext* ctx, const PjlVariable* row, const char* /*key*/,
                             const char* value) {
    if (!row || !value || !HasValueList(row)) {
        return nullptr;
    }
    const PjlValue* firstWithText = nullptr;
    for (std::uint64_t i = 0; i < row->values->count; ++i) {
        const PjlValue* v = &row->values->values[i];
        if (std::strcmp(v->text, value) != 0) {
            continue;
        }
        if (CondChainEval(ctx, v->condition)) {
            return v;
        }
        if (!firstWithText) {
            firstWithText = v;
        }
    }
    return firstWithText;
}

int CmdApplySetLine(DuzHandle* h, const PjlVariable* row, const char* key, const char* value,
                    bool propagate) {
    SettingsContext* ctx = ContextOf(h);
    if (!ctx || !row || !value) {
        return 0;
    }
    for (const CondTerm* t = row->terms; t; t = t->next) {
        CmdAssignSlot(h, t->field, static_cast<std::int32_t>(t->value), propagate);
    }
    const auto id = static_cast<std::int32_t>(row->id);
    if (row->flags & kPjlFromCommandNode) {
        const UiEntry* node = CmdFindNode(ctx, row->id, row->subId);
        if (!node) {
            return 0;
        }
        const FieldId field = FieldIdOf(static_cast<unsigned>(id));
        SetItemOption(ctx, field, static_cast<std::uint64_t>(NumberTextValue(ctx, node, value)));
        CmdSetSlot(h, id, static_cast<std::int32_t>(GetItemValue(ctx, field)));
        return 0;
    }
    if (id == 0) {
        return 0;
    }
    const PjlValue* v = FindValueRow(ctx, row, key, value);
    if (!v) {
        return 0;
    }
    for (const CondTerm* t = v->terms; t; t = t->next) {
        CmdAssignSlot(h, t->field, static_cast<std::int32_t>(t->value), propagate);
    }
    if (v->flags & kPjlDefaultRow) {
        if (id <= kFieldSlotLast) {
            CmdSetSlot(h, id,
                       static_cast<std::int32_t>(GetItemValue(ctx, FieldIdOf(static_cast<unsigned>(id)))));
        }
        return 0;
    }
    auto assigned = static_cast<std::int32_t>(v->value);
    if (row->flags & kPjlBookletAdjusted) {
        assigned = CmdBookletAdjust(h, assigned);
    }
    if (row->flags & kPjlBookletLink) {
        assigned = BookletLink(h, assigned, propagate);
    }
    CmdAssignSlot(h, id, assigned, propagate);
    return 0;
}

// --- Value texts.

std::int32_t OptionValueText(const DuzHandle* h, const PjlVariable* row, std::int64_t value,
                             std::int32_t size, char* buffer, std::int32_t* index) {
    if (!row || !HasValueList(row)) {
        return 0;
    }
    if (h && AnyTermConflicts(h, row->terms)) {
        return 0;
    }
    for (std::uint64_t i = 0; i < row->values->count; ++i) {
        const PjlValue* v = &row->values->values[i];
        const bool qualifies = static_cast<std::int32_t>(v->value) == static_cast<std::int32_t>(value) ||
                               (v->flags & kPjlDefaultRow);
        if (!qualifies || (h && AnyTermConflicts(h, v->terms))) {
            continue;
        }
        if (index) {
            *index = static_cast<std::int32_t>(i);
        }
        return PutText(v->text, size, buffer);
    }
    return 0;
}

std::int32_t NodeValueText(SettingsContext* ctx, const UiEntry* node, std::int64_t value, std::uint64_t kind,
                           std::int32_t size, char* buffer) {
    if (!node) {
        return 0;
    }
    CommandNodeView view;
    ReadCommandNode(node, &view);
    switch (kind) {
    case kPjlEnumeration: {
        const char* name = CommandNodeOptionName(node, static_cast<std::uint16_t>(value & 0xFFFF));
        return name ? PutText(name, size, buffer) : 0;
    }
    case kPjlBoolean: {
        const char* text = value != 0 ? view.trueText : view.falseText;
        return view.hasBooleanRecord && text ? PutText(text, size, buffer) : 0;
    }
    case kPjlNumber: {
        if (!view.hasNumericRecord || value == 0) {
            return PutText("0", size, buffer);
        }
        const auto pjl = static_cast<std::int32_t>(SettingToPjl(ctx, node, view, value));
        return PutText(std::to_string(pjl), size, buffer);
    }
    case kPjlString: {
        FieldDescriptor* d = CommandNodeField(ctx, node);
        if (!d) {
            return 0;
        }
        WCHAR wide[kPjlTokenBuffer] = {};
        if (!GetFieldText(ctx, d, wide, kPjlTokenBuffer)) {
            return 0;
        }
        char narrow[kPjlTokenBuffer * 2] = {};
        if (wide[0] != 0 && WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, static_cast<int>(sizeof narrow),
                                                nullptr, nullptr) <= 0) {
            return 0;
        }
        // The text goes between quotes into a PJL line: a quote or a control byte in it would end
        // the value or the line, so such a text gives no text.
        const std::string_view text(narrow);
        if (text.empty()) {
            return 0;
        }
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7F || c == '"') {
                return 0;
            }
        }
        const std::string quoted = "\"" + std::string(text) + "\"";
        return PutText(quoted, size, buffer);
    }
    default:
        return 0;
    }
}

std::int64_t NumberTextValue(SettingsContext* ctx, const UiEntry* node, const char* text) {
    if (!text) {
        return 0;
    }
    // The settings hold 32-bit numbers: a longer text is taken at the 32-bit bound, so that the
    // conversion below (a 16-bit multiplier, 1200 dpi) stays within 64 bits.
    const long number = std::clamp(std::strtol(text, nullptr, 10), static_cast<long>(INT32_MIN),
                                   static_cast<long>(INT32_MAX));
    CommandNodeView view;
    if (!node || !ReadCommandNode(node, &view) || !view.hasNumericRecord || number == 0) {
        return number;
    }
    const std::int64_t divisor = view.divisor ? view.divisor : 1;
    const std::int64_t multiplier = view.multiplier ? view.multiplier : 1;
    const std::int64_t n = number;
    std::int64_t result = 0;
    if (CommandNodeSpecialClass(ctx, node) == 2) {
        const auto r = static_cast<std::int64_t>(
            static_cast<std::int32_t>(GetItemValue(ctx, FieldId::vdmDstResolutionW)));
        if (r <= 0) {
            return number;
        }
        result = n * multiplier * 1200 / (divisor * r);
    } else {
        result = n * multiplier / divisor;
    }
    return result == 0 ? 1 : result;
}

// --- Regenerating, comparing and rebuilding blocks.

int CmdEmitAllSet(TextBuffer& buffer, DuzHandle* h) {
    SettingsContext* ctx = ContextOf(h);
    if (!h) {
        return -1;
    }
    const PjlVariableTable* table = GetPjlVariables(ctx);
    const PjlSlotPairList* substitutes = GetCommandValueMap();
    std::vector<bool> written(static_cast<std::size_t>(table->count), false);
    char text[kPjlTokenBuffer];
    for (std::int32_t slot = 1; slot <= kBookletSlot; ++slot) {
        if (!SlotIsSet(h, slot)) {
            continue;
        }
        std::int32_t valueSlot = slot;
        const PjlVariable* row = FindCommandById(slot, kPjlJobKey);
        if (!row) {
            for (std::int32_t i = 0; i < substitutes->count && !row; ++i) {
                if (substitutes->pairs[i].slot == slot) {
                    valueSlot = substitutes->pairs[i].keySlot;
                    row = FindCommandById(valueSlot, kPjlJobKey);
                }
            }
        }
        if (!row) {
            continue;
        }
        const auto rowIndex = static_cast<std::size_t>(row - table->rows);
        if (written[rowIndex]) {
            continue;
        }
        written[rowIndex] = true;
        const std::int32_t value = SlotValue(h, valueSlot);
        if (row->flags & kPjlFromCommandNode) {
            const UiEntry* node = CmdFindNode(ctx, row->id, row->subId);
            CommandNodeView view;
            // An entry without option-command texts has no line to give.
            if (!node || !ReadCommandNode(node, &view) || (!view.prefix && !view.suffix)) {
                continue;
            }
            const std::int32_t n = NodeValueText(ctx, node, value, row->kind, sizeof text, text);
            if (n <= 0 || n > static_cast<std::int32_t>(sizeof text)) {
                continue;
            }
            if (buffer.Append(view.prefix) < 0 || buffer.Append(text) < 0 || buffer.Append(view.suffix) < 0) {
                return -1;
            }
            continue;
        }
        const std::int32_t n = OptionValueText(h, row, value, sizeof text, text);
        if (n <= 0) {
            continue;
        }
        if (PjlEmitSet(buffer, row->name, text) < 0) {
            return -1;
        }
    }
    return 0;
}

int IsLinkedOptionActive(DuzHandle* h, int choice) {
    SettingsContext* ctx = ContextOf(h);
    if (!ctx) {
        return 0;
    }
    const int feed = RequiredFeedOrientation(ctx);
    const int computed = feed == kFeedPortrait ? 0 : feed == kFeedLandscape ? 1 : 2;
    return computed == choice ? 1 : 0;
}

int EmitLinkedOptionCommand(TextBuffer& buffer, DuzHandle* h, const char* request, bool regenerate) {
    if (!h || (!SlotIsSet(h, 63) && !SlotIsSet(h, 62))) {
        return 1;
    }
    char baseValue[kPjlTokenBuffer];
    PjlFindKeyValue(h->baseLength > 0 ? h->baseText.c_str() : nullptr, kForceFeedKey, baseValue);
    // A base value that could not stand in a written line counts as none.
    if (baseValue[0] == 0 || !PjlIsSafeValue(baseValue)) {
        return 1;
    }
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    if (FirstLine(request, key, value) && std::strcmp(key, kForceFeedKey) == 0) {
        if (std::strcmp(value, baseValue) != 0) {
            PjlEmitSet(buffer, kForceFeedKey, baseValue);
        }
        return 0;
    }
    if (regenerate) {
        int choice = 2;
        for (int c = 0; c < 2; ++c) {
            if (IsLinkedOptionActive(h, c)) {
                choice = c;
            }
        }
        PjlEmitSet(buffer, kForceFeedKey, kForceFeedChoices[choice]);
    }
    return 1;
}

int CmdDiffBlocks(TextBuffer& buffer, const char* base, const char* current, const char* request) {
    if (!base) {
        return 0;
    }
    const std::vector<BlockLine> baseLines = BlockLines(base);
    const std::vector<BlockLine> requestLines = BlockLines(request);
    for (const BlockLine& line : BlockLines(current)) {
        const std::string_view baseValue = FindIn(baseLines, line.key);
        if (baseValue.empty()) {
            continue;
        }
        const std::string_view asked = FindIn(requestLines, line.key);
        const bool report = line.value != baseValue ? (asked.empty() || asked != line.value)
                                                    : (!asked.empty() && asked != line.value);
        if (report) {
            EmitSetView(buffer, line.key, line.value);
        }
    }
    return 0;
}

void CmdRebuildBase(TextBuffer& buffer, DuzHandle* h, const char* base, const char* current,
                    const char* request) {
    const std::vector<BlockLine> currentLines = BlockLines(current);
    const std::vector<BlockLine> requestLines = BlockLines(request);
    char key[kPjlTokenBuffer];
    for (const BlockLine& line : BlockLines(base)) {
        const std::string_view now = FindIn(currentLines, line.key);
        if (!now.empty()) {
            EmitSetView(buffer, line.key, now);
            continue;
        }
        std::memcpy(key, line.key.data(), line.key.size());
        key[line.key.size()] = 0;
        if (!request || !FindCommandByName(h, key, kPjlJobKey)) {
            continue;
        }
        // Only values that cannot end the value or the line are copied into the rebuilt base: a
        // request's other value is refused (the base's stays), a base value of that kind drops the line.
        const std::string_view asked = FindIn(requestLines, line.key);
        const std::string_view kept = !asked.empty() && IsSafeView(asked) ? asked : line.value;
        if (IsSafeView(kept)) {
            EmitSetView(buffer, line.key, kept);
        }
    }
}

int CmdBuildChangeBlock(DuzHandle* h, const char* request) {
    SettingsContext* ctx = ContextOf(h);
    if (!ctx) {
        return -1;
    }
    SettingsRecompute(ctx);
    CmdSyncSlots(h);
    TextBuffer current;
    if (CmdEmitAllSet(current, h) < 0) {
        return -1;
    }
    EmitLinkedOptionCommand(current, h, nullptr, true);
    const char* base = h->baseLength > 0 ? h->baseText.c_str() : nullptr;

    // A request's value is copied into the rebuilt base when the base holds its job key and the
    // regenerated block does not; a value that could end the value or the line there is refused.
    char key[kPjlTokenBuffer];
    char value[kPjlTokenBuffer];
    if (base && FirstLine(request, key, value) && !PjlIsSafeValue(value) &&
        FindCommandByName(h, key, kPjlJobKey)) {
        const std::vector<BlockLine> baseLines = BlockLines(base);
        const std::vector<BlockLine> currentLines = BlockLines(current.data());
        if (!FindIn(baseLines, key).empty() && FindIn(currentLines, key).empty()) {
            return -1;
        }
    }

    TextBuffer change;
    CmdDiffBlocks(change, base, current.data(), request);
    const int rebuild = EmitLinkedOptionCommand(change, h, request, false);
    int result = 0;
    try {
        h->changeText.clear();
        h->changeLength = 0;
        if (change.length() > 0) {
            h->changeText = change.str();
            h->changeLength = change.length() + 1;
            result = 1;
        }
    } catch (const std::bad_alloc&) {
        h->changeText.clear();
        h->changeLength = 0;
        return -1;
    }
    if (rebuild == 0 || !base) {
        return result;
    }
    TextBuffer rebuilt;
    CmdRebuildBase(rebuilt, h, base, current.data(), request);
    try {
        h->baseText = rebuilt.str();
        h->baseLength = rebuilt.length() > 0 ? rebuilt.length() + 1 : 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return result;
}

} // namespace gryn::pjl
