// The value queries of the PJL command-block engine: which values the printer offers, which a key
// would accept now (tried on the settings and undone), the current value of a value key, and the
// watermark lines of a stamp.
#include "pjl/command_block.h"

#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/pjl_support.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace gryn::pjl {

namespace {

// Answers value queries, where needed by trying a value on the live settings and putting them
// back. The list methods append NUL-separated texts to a buffer and close the list with one more
// NUL. When only allowed values are wanted, ApplyCommandOption or CmdTrialValue writes a
// candidate, recomputes and reads what became of it, while a DevmodeSave restores the devmode on
// leaving. CmdGetCurrentValue and CmdWaterMarkList turn settings into text without changing them.
constexpr const char* kForceFeedTexts[] = {"SEF", "LEF", "ALL"};

// The devmode part of the settings image (public and private devmode), saved before a trial and
// put back after it.
class DevmodeSave {
  public:
    // Leaves ok_ false when there is no devmode or no memory for the copy. Callers must test ok()
    // before writing anything, since the destructor then has nothing to put back.
    explicit DevmodeSave(SettingsContext* ctx) : ctx_(ctx) {
        const BYTE* bytes = SettingsImageDevmodeBytes(GetSettingsImage(ctx));
        if (!bytes) {
            return;
        }
        try {
            saved_.assign(bytes, bytes + GetDevmodeSize());
            ok_ = true;
        } catch (const std::bad_alloc&) {
            ok_ = false;
        }
    }
    DevmodeSave(const DevmodeSave&) = delete;
    DevmodeSave& operator=(const DevmodeSave&) = delete;
    ~DevmodeSave() {
        if (!ok_) {
            return;
        }
        if (BYTE* bytes = SettingsImageDevmodeBytes(GetSettingsImage(ctx_))) {
            std::memcpy(bytes, saved_.data(), saved_.size());
        }
    }
    bool ok() const { return ok_; }

  private:
    SettingsContext* ctx_;
    std::vector<BYTE> saved_;
    bool ok_ = false;
};

// Slots count from 1. A number outside 1 to kFieldSlotLast has no settings field here, so only
// CmdSetSlot sees it; inside the range the setting and the slot get the same value and stay in
// step.
void WriteSettingAndSlot(DuzHandle* h, std::int32_t slot, std::int32_t value) {
    if (slot >= 1 && slot <= kFieldSlotLast) {
        SetItemValue(h->context, FieldIdOf(static_cast<unsigned>(slot)), static_cast<std::uint32_t>(value));
    }
    CmdSetSlot(h, slot, value);
}

// Appends a text and its NUL separator; false when memory is short.
bool AppendListText(TextBuffer& buffer, const char* text) {
    return buffer.Append(text) == 0 && buffer.Push(0) == 0;
}

} // namespace

int IsCommandApplicable(SettingsContext* ctx, const PjlVariable* row, const PjlValue* value) {
    if (!ctx || !row || !value) {
        return 0;
    }
    if ((value->flags & kPjlHiddenRow) && !value->condition) {
        return 0;
    }
    return CondChainEval(ctx, value->condition) ? 1 : 0;
}

// Tries one value: writes it with the terms of its row and its own, recomputes, emits the block
// anew and compares it with the base text. An empty diff means the value stands. The slots are
// saved by hand because DevmodeSave covers only the devmode.
int ApplyCommandOption(DuzHandle* h, const PjlVariable* row, const PjlValue* value) {
    if (!h || !h->context || h->baseLength <= 0 || !IsCommandApplicable(h->context, row, value)) {
        return 0;
    }
    SettingsContext* ctx = h->context;
    const auto savedSet = h->slotSet;
    const auto savedValue = h->slotValue;
    bool sticks = false;
    {
        DevmodeSave devmode(ctx);
        if (!devmode.ok()) {
            return 0;
        }
        const auto id = static_cast<std::int32_t>(row->id);
        if (!(value->flags & kPjlDefaultRow)) {
            WriteSettingAndSlot(h, id, static_cast<std::int32_t>(value->value));
        }
        for (const CondTerm* t = row->terms; t; t = t->next) {
            WriteSettingAndSlot(h, t->field, static_cast<std::int32_t>(t->value));
        }
        for (const CondTerm* t = value->terms; t; t = t->next) {
            WriteSettingAndSlot(h, t->field, static_cast<std::int32_t>(t->value));
        }
        constexpr auto kBinding = static_cast<std::int32_t>(FieldId::vdmDuplexType);
        // Done after the terms, as they may have changed the binding slot. The index is the slot
        // number less one, because the slot arrays start at 0.
        if ((row->flags & kPjlBookletLink) && h->slotSet[kBinding - 1]) {
            SetItemValue(ctx, FieldId::vdmDuplexType,
                         static_cast<std::uint32_t>(CmdBookletAdjust(h, h->slotValue[kBinding - 1])));
        }
        std::string request;
        TextBuffer current;
        TextBuffer diff;
        try {
            request = std::string("@PJL SET ") + row->name + " = " + value->text + " \r\n";
        } catch (const std::bad_alloc&) {
            request.clear();
        }
        // Without the request text nothing is compared and the value counts as refused. The
        // settings are recomputed first, so that the slots and the emitted block follow the
        // settled values.
        if (!request.empty()) {
            SettingsRecompute(ctx);
            CmdSyncSlots(h);
            if (CmdEmitAllSet(current, h) == 0) {
                CmdDiffBlocks(diff, h->baseText.c_str(), current.data(), request.c_str());
                sticks = diff.length() == 0;
            }
        }
    }
    h->slotSet = savedSet;
    h->slotValue = savedValue;
    return sticks ? 1 : 0;
}

// Returns what the settings make of v: a maximum of 999 that the rules cut to 99 comes back as 99.
// Without a context, a row or a saved devmode, v is returned untried.
std::int64_t CmdTrialValue(SettingsContext* ctx, const PjlVariable* row, std::int64_t v) {
    if (!ctx || !row) {
        return v;
    }
    const FieldId field = FieldIdOf(static_cast<unsigned>(row->id));
    DevmodeSave devmode(ctx);
    if (!devmode.ok()) {
        return v;
    }
    SetItemOption(ctx, field, static_cast<std::uint64_t>(v));
    SettingsRecompute(ctx);
    // The result is read before the destructor of devmode restores the old bytes. The cast keeps
    // the sign of 32-bit values, so 0xFFFFFFFF comes back as -1.
    return static_cast<std::int32_t>(GetItemValue(ctx, field));
}

// The result is 0 on each path; what was found shows only in the buffer. The three fixed texts,
// for instance, give SEF, LEF and ALL, each with its NUL, and the closing NUL: 13 bytes.
int CmdListOptionValues(DuzHandle* h, const PjlVariable* row, const char* /*key*/, bool allowedOnly,
                        TextBuffer& buffer) {
    if (!h || !row) {
        return 0;
    }
    const std::int32_t start = buffer.length();
    if ((row->flags & kPjlComposite) && (row->flags & kPjlComputed)) {
        if (!allowedOnly) {
            for (const char* text : kForceFeedTexts) {
                if (!AppendListText(buffer, text)) {
                    return 0;
                }
            }
        } else if (h->slotSet[63 - 1] || h->slotSet[62 - 1]) {
            for (int choice = 0; choice < 3; ++choice) {
                if (IsLinkedOptionActive(h, choice) && !AppendListText(buffer, kForceFeedTexts[choice])) {
                    return 0;
                }
            }
        }
    } else if ((row->flags & kPjlHasValueList) && row->values) {
        for (std::uint64_t i = 0; i < row->values->count; ++i) {
            const PjlValue* value = &row->values->values[i];
            const bool hidden = (value->flags & kPjlHiddenRow) != 0;
            bool listed = false;
            // The full list leaves out hidden values and asks for the condition only on option
            // keys. The allowed list runs a whole trial per value and skips hidden ones without a
            // condition, which IsCommandApplicable would refuse anyway.
            if (!allowedOnly) {
                listed = !hidden && (!(row->access & kPjlOptionKey) ||
                                     CondChainEvalMapped(h->context, value->condition));
            } else if (!hidden || value->condition) {
                listed = ApplyCommandOption(h, row, value) != 0;
            }
            if (listed && !AppendListText(buffer, value->text)) {
                return 0;
            }
        }
    }
    if (buffer.length() > start) {
        buffer.Push(0);
    }
    return 0;
}

int CmdListNumericRange(DuzHandle* h, const PjlVariable* row, bool allowedOnly, TextBuffer& buffer) {
    if (!h || !h->context || !row) {
        return 0;
    }
    SettingsContext* ctx = h->context;
    // A number key without value list may carry a range record whose condition says when it applies.
    const bool hasRange = !(row->flags & kPjlHasValueList) && row->range;
    if (allowedOnly && hasRange && !CondChainEval(ctx, row->range->condition)) {
        return 0;
    }
    const UiEntry* node = CmdFindNode(ctx, row->id, row->subId);
    if (!node) {
        return 0;
    }
    CommandNodeView view;
    ReadCommandNode(node, &view);
    std::int64_t numbers[3] = {view.minimum, view.maximum, view.step};
    // Only the ends of the range are tried; the step is a distance between values, not a value for
    // the field to take.
    if (allowedOnly) {
        numbers[0] = CmdTrialValue(ctx, row, numbers[0]);
        numbers[1] = CmdTrialValue(ctx, row, numbers[1]);
    }
    char text[32];
    for (std::int64_t n : numbers) {
        const std::int32_t size = NodeValueText(ctx, node, n, kPjlNumber, sizeof text, text);
        if (size <= 0 || size > static_cast<std::int32_t>(sizeof text) || !AppendListText(buffer, text)) {
            return 0;
        }
    }
    buffer.Push(0);
    return 0;
}

// Returns 1 when the text does not fit, with the size it needs in needed. A null buffer counts as
// no room, which makes the call a size query: a text of 5 bytes gives needed 5 and result 1. A row
// whose terms do not hold gives needed 0 and result 0.
int CmdGetCurrentValue(SettingsContext* ctx, const PjlVariable* row, std::int32_t size, char* buffer,
                       std::int32_t* needed) {
    std::int32_t n = 0;
    const std::int32_t room = buffer ? size : 0;
    if (ctx && row && CondChainEval(ctx, row->terms)) {
        const FieldId field = FieldIdOf(static_cast<unsigned>(row->id));
        if (row->flags & kPjlFromCommandNode) {
            const UiEntry* node = CmdFindNode(ctx, row->id, row->subId);
            n = node ? NodeValueText(ctx, node, static_cast<std::int64_t>(GetItemOption(ctx, field)),
                                     row->kind, room, buffer)
                     : 0;
        } else {
            n = OptionValueText(nullptr, row, static_cast<std::int64_t>(GetItemValue(ctx, field)), room,
                                buffer);
        }
    }
    if (needed) {
        *needed = n;
    }
    return n > 0 && n > room ? 1 : 0;
}

// Walks the row table in order and appends a line for a row that fits the stamp kind and has a
// value. A row that wrote something may jump over rows after it, so the order of the table is part
// of the logic. The result is -1 only without a context.
int CmdWaterMarkList(TextBuffer& buffer, SettingsContext* ctx, std::int32_t stampKind) {
    if (!ctx) {
        return -1;
    }
    const WaterMarkListRows* rows = GetWaterMarkListRows();
    const std::int32_t start = buffer.length();
    char text[kPjlTokenBuffer + 3];
    for (std::int32_t i = 0; i < rows->count; ++i) {
        const WaterMarkListRow& row = rows->rows[i];
        if (row.stampKind != stampKind && row.stampKind != 16) {
            continue;
        }
        bool wrote = false;
        if (row.valueKind == 256) {
            // For value kind 256, field is an index into the keyword table: the key stands there
            // and its value right after it.
            const char* key = GetWaterMarkListKeyword(row.field);
            const char* value = GetWaterMarkListKeyword(row.field + 1);
            if (key && value && PjlEmitSet(buffer, key, value) < 0) {
                return 0;
            }
            wrote = key && value;
        } else {
            const UiEntry* node = CmdFindNode(ctx, static_cast<std::uint64_t>(row.field), 0);
            CommandNodeView view;
            if (!node || !ReadCommandNode(node, &view)) {
                continue;
            }
            // Where this row begins, so that a line whose parts could not all be appended is cut
            // off whole.
            const std::int32_t mark = buffer.length();
            // The value's own quotes stand for those of the command around it.
            std::string_view prefix = view.prefix ? view.prefix : "";
            if (!prefix.empty() && prefix.back() == '"') {
                prefix.remove_suffix(1);
            }
            std::string_view suffix = view.suffix ? view.suffix : "";
            if (!suffix.empty() && suffix.front() == '"') {
                suffix.remove_prefix(1);
            }
            const FieldId field = FieldIdOf(static_cast<unsigned>(row.field));
            const std::int32_t n =
                NodeValueText(ctx, node, static_cast<std::int64_t>(GetItemOption(ctx, field)),
                              static_cast<std::uint64_t>(row.valueKind), sizeof text, text);
            if (n <= 1 || n > static_cast<std::int32_t>(sizeof text)) {
                continue;
            }
            if (buffer.Append(prefix.data(), prefix.size()) < 0 || buffer.Append(text) < 0 ||
                buffer.Append(suffix.data(), suffix.size()) < 0) {
                buffer.Truncate(mark);
                return 0;
            }
            wrote = true;
        }
        if (!wrote) {
            continue;
        }
        // Start and end page follow the page switch only when it is on.
        const bool pageSwitchOn = row.field == static_cast<std::int32_t>(FieldId::wdmWmPage) &&
                                  row.valueKind != 256 && GetItemOption(ctx, FieldId::wdmWmPage) != 0;
        if (!pageSwitchOn) {
            // The loop adds one more: at i = 4 with skip 2 the next row looked at is 7.
            i += row.skip;
        }
    }
    if (buffer.length() > start) {
        buffer.Push(0);
    }
    return 0;
}

} // namespace gryn::pjl
