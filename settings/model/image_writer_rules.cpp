// The rule section of the compiled model block: the Judge programs, the rule lists of each kind
// with their references resolved to tagged offsets, and the Exclusive records.
#include "settings/model/image_writer_internal.h"
#include "settings/model/rule_compiler.h"

#include <cstring>

namespace {

// The rule lists by kind, in the order they are written; tagged references go from later kinds
// to earlier ones only (a Transact names Action lists, an AlertAction Transact lists, an Alert
// AlertAction lists), so one pass resolves them.
constexpr int kListItem = 0, kListAction = 1, kListTransact = 2, kListAlertAction = 3, kListAlert = 4;
// Indexed by the list kinds above. Each size is also passed to Append as the room, so it must be a
// multiple of 8, and none may exceed sizeof(ItemRecord), the size of the copy buffer in
// WriteRuleLists.
constexpr std::uint32_t kRuleRecordSizes[kRuleListKinds] = {sizeof(ItemRecord), sizeof(ActionRecord),
                                                            sizeof(TransactRecord), sizeof(AlertActionRecord),
                                                            sizeof(AlertRecord)};

// The heads must stand in the order of the kind constants, since kind indexes them directly.
const RuleList* ListsOf(const DescParseContext* parse, int kind) {
    const RuleList* const heads[kRuleListKinds] = {parse->itemLists, parse->actionLists, parse->transactLists,
                                                   parse->alertActionLists, parse->alertLists};
    return heads[kind];
}

// No Judge and no rule list: the rule section stays empty, Exclusive records included.
bool RuleSectionEmpty(const DescParseContext* parse) {
    if (parse->judges) {
        return false;
    }
    // A rule list without records still makes the section non-empty. Sizing and writing both ask
    // this function, so they agree on whether Exclusive records take room.
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        if (ListsOf(parse, kind)) {
            return false;
        }
    }
    return true;
}

// A Judge is written when its program is well formed and its byte length is the program's.
bool JudgeWritten(const JudgeRecord* judge) {
    std::uint32_t bytes = judge->byteLength;
    // These tests come first so that the program is measured and validated only when it is
    // non-null and has 1 to kMaxRuleCells cells.
    if (!judge->program || bytes < sizeof(JudgeCell) || bytes % sizeof(JudgeCell) != 0 ||
        bytes / sizeof(JudgeCell) > kMaxRuleCells) {
        return false;
    }
    std::uint32_t cells = bytes / sizeof(JudgeCell);
    return RuleProgramBytes(judge->program, cells) == bytes &&
           ValidateRuleProgram(judge->program, cells) == 1;
}

// Cuts a number to the 16 bits that ResolveId compares, so 0x10005 is filed under 5. A number
// whose low bits are 0 gets key 0, which no reference can reach.
std::int32_t IdOf(std::int32_t number) {
    return number & 0xFFFF;
}

// --- The rule section.

void WriteJudges(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    std::uint32_t count = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next) {
        ++count;
    }
    state->judges = NewLookup(state, count);
    if (!state->judges) {
        return;
    }
    std::uint32_t i = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next, ++i) {
        DescIdOffset& row = state->judges[i];
        row.key = IdOf(judge->number);
        row.order = i;
        // A Judge that is not written keeps its row with offset 0, so a rule naming it gets
        // reference 0, just as for an unknown id.
        if (JudgeWritten(judge)) {
            row.offset = Append(state, offset, judge->program, judge->byteLength, Room8(judge->byteLength));
        }
    }
    state->judgeCount = count;
    // ResolveId searches by halves, so the rows must be sorted before the first rule record is
    // resolved.
    SortLookup(state->judges, count);
}

// The words of a rule record that become tagged references, and the lookup each names.
struct RuleReference {
    std::uint32_t at;
    int target; // a list kind, or -1 for a Judge program
};

// Replaces ids with references in place, so record must be a copy and not the parse's own. If a
// Transact's word at 16 holds 7 and Action list 7 starts at offset 0x200, the word becomes 0x2001.
void ResolveRecord(const DescFlattenState* state, BYTE* record, const RuleReference* refs, int count) {
    for (int i = 0; i < count; ++i) {
        std::uint64_t value = 0;
        std::memcpy(&value, record + refs[i].at, sizeof value);
        value = refs[i].target < 0
                    ? ResolveId(state->judges, state->judgeCount, value)
                    : ResolveId(state->lists[refs[i].target], state->listCounts[refs[i].target], value);
        std::memcpy(record + refs[i].at, &value, sizeof value);
    }
}

// Hands out the byte positions of a kind's reference words; an Action has none and takes the
// default branch. The tables are static, so the pointer stays valid after the return. A new entry
// may name only a kind written earlier, whose lookup is already filled.
void RuleReferencesOf(int kind, const RuleReference** refs, int* count) {
    static constexpr RuleReference kItem[] = {{8, -1}, {16, -1}, {24, -1}};
    static constexpr RuleReference kTransact[] = {{8, -1}, {16, kListAction}};
    static constexpr RuleReference kAlertAction[] = {{16, kListTransact}};
    static constexpr RuleReference kAlert[] = {{8, -1}, {24, kListAlertAction}};
    switch (kind) {
    case kListItem:
        *refs = kItem;
        *count = 3;
        return;
    case kListTransact:
        *refs = kTransact;
        *count = 2;
        return;
    case kListAlertAction:
        *refs = kAlertAction;
        *count = 1;
        return;
    case kListAlert:
        *refs = kAlert;
        *count = 2;
        return;
    default:
        *refs = nullptr;
        *count = 0;
        return;
    }
}

void WriteRuleLists(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse, int kind) {
    std::uint32_t count = 0;
    for (const RuleList* list = ListsOf(parse, kind); list; list = list->next) {
        ++count;
    }
    state->lists[kind] = NewLookup(state, count);
    if (!state->lists[kind]) {
        return;
    }
    const RuleReference* refs = nullptr;
    int refCount = 0;
    RuleReferencesOf(kind, &refs, &refCount);
    std::uint32_t size = kRuleRecordSizes[kind];
    std::uint32_t i = 0;
    for (const RuleList* list = ListsOf(parse, kind); list; list = list->next, ++i) {
        DescIdOffset& row = state->lists[kind][i];
        row.key = IdOf(list->number);
        row.order = i;
        // References to a list lead to its first record, so the offset is noted before that record
        // is appended. A list without records gets 0, and references to it resolve to 0.
        row.offset = list->first ? *offset : 0;
        // The records of a list lie back to back; each links to the one after it.
        for (const RuleRecordLink* record = list->first; record; record = record->next) {
            BYTE copy[sizeof(ItemRecord)] = {};
            std::memcpy(copy, record, size);
            // Append moves *offset by exactly size, so the next record's place is known in
            // advance. At offset 0x100 with a size of 0x20, the link is Tagged(0x120), which is
            // 0x1201.
            SetField(copy, record->next ? Tagged(*offset + size) : 0);
            ResolveRecord(state, copy, refs, refCount);
            Append(state, offset, copy, size, size);
        }
    }
    state->listCounts[kind] = count;
    SortLookup(state->lists[kind], count);
}

void WriteExclusives(DescFlattenState* state, std::uint32_t* offset, const DescParseContext* parse) {
    // These words name Judges and Item, Alert and Transact lists, so all of those lookups must be
    // complete before this runs.
    static constexpr RuleReference kRefs[] = {
        {8, -1}, {16, -1}, {24, kListItem}, {32, kListAlert}, {40, kListTransact}, {48, kListTransact},
        {56, -1}};
    std::uint32_t count = 0;
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        ++count;
    }
    state->exclusives = NewLookup(state, count);
    if (!state->exclusives) {
        return;
    }
    std::uint32_t i = 0;
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next, ++i) {
        ExclusiveRecord copy = *x;
        // This link is a plain offset, unlike the tagged ones in rule records. It is right because
        // the records are appended back to back in list order.
        SetField(&copy.next, x->next ? *offset + sizeof(ExclusiveRecord) : 0);
        ResolveRecord(state, reinterpret_cast<BYTE*>(&copy), kRefs, 7);
        DescIdOffset& row = state->exclusives[i];
        // The key is taken whole, without the 16-bit cut that IdOf makes for Judges and rule
        // lists.
        row.key = x->key;
        row.order = i;
        row.offset = Append(state, offset, &copy, sizeof copy, sizeof copy);
        // The header gets the first record in list order, and the next links lead on from there.
        // The sort below rearranges only the lookup rows.
        if (i == 0) {
            SetWord(state, offsetof(ModelDescHeader, exclusives), row.offset);
        }
    }
    state->exclusiveCount = count;
    SortLookup(state->exclusives, count);
}

} // namespace

// --- Room.

std::uint64_t DescSizeRules(const DescParseContext* parse) {
    if (!parse || RuleSectionEmpty(parse)) {
        return 0;
    }
    std::uint64_t room = 0;
    for (const JudgeRecord* judge = parse->judges; judge; judge = judge->next) {
        // A program that will not be written takes no room. WriteJudges asks the same question,
        // which keeps its offsets within the room counted here.
        room += JudgeWritten(judge) ? Room8(judge->byteLength) : 0;
    }
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        for (const RuleList* list = ListsOf(parse, kind); list; list = list->next) {
            for (const RuleRecordLink* record = list->first; record; record = record->next) {
                room += kRuleRecordSizes[kind];
            }
        }
    }
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        room += sizeof(ExclusiveRecord);
    }
    return room;
}

// --- Writers.

std::uint32_t DescFlattenRules(ModelDescription* block, std::uint32_t offset, const DescParseContext* parse,
                               DescFlattenState* state) {
    if (!block || !parse || !state) {
        return offset;
    }
    if (RuleSectionEmpty(parse)) {
        // Giving each region the same end marks all of them as empty.
        for (int region = kRegionJudges; region <= kRegionExclusives; ++region) {
            state->regionEnds[region] = offset;
        }
        return offset;
    }
    BindState(state, block);
    WriteJudges(state, &offset, parse);
    state->regionEnds[kRegionJudges] = offset;
    // The kinds must go in ascending order, because Transact, AlertAction and Alert records look
    // up lists of earlier kinds. The region numbers from kRegionItems on must follow the same
    // order.
    for (int kind = 0; kind < kRuleListKinds; ++kind) {
        WriteRuleLists(state, &offset, parse, kind);
        state->regionEnds[kRegionItems + kind] = offset;
    }
    WriteExclusives(state, &offset, parse);
    state->regionEnds[kRegionExclusives] = offset;
    return offset;
}
