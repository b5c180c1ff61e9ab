// The list statements of the rule language (Item, Action, Transact, Alert, AlertAction) and the
// Exclusive statement: numbered lists of records whose fields are read token by token.
#include "settings/core/environment.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/core/ui_page_table.h"
#include "settings/model/desc_internal.h"
#include "settings/model/rule_internal.h"
#include "settings/model/statement_handlers.h"

#include <cstring>

namespace {

struct AlertCode {
    std::uint8_t group;
    const char* name;
    std::int16_t value;
};

const AlertCode kAlertCodes[] = {
#include "tables/rule_alert_codes.inc"
};
static_assert(sizeof kAlertCodes / sizeof kAlertCodes[0] == 14);

constexpr std::uint8_t kAlertIcon = 0, kAlertButtons = 1, kAlertTiming = 2;

std::int16_t AlertCodeValue(std::uint8_t group, const char* name) {
    for (const AlertCode& row : kAlertCodes) {
        if (row.group == group && std::strcmp(row.name, name) == 0) {
            return row.value;
        }
    }
    return -1;
}

std::int16_t EntryIdOf(const char* name) {
    const ModelEntry* entry = ModelEntryByName(nullptr, name);
    return entry ? entry->entryId : 0;
}

std::uint64_t JudgeRef(const char* word) {
    return RuleReferenceFor(word, kRefJudge);
}

// Stores token `field` of a record of each kind.
using FieldReader = void (*)(DescParseContext* parse, void* record, int field, const char* token);

void ReadItemField(DescParseContext*, void* record, int field, const char* token) {
    auto* item = static_cast<ItemRecord*>(record);
    switch (field) {
    case 0: {
        const SymbolRow* symbol = FindSymbolByName(nullptr, token);
        item->optionValue = symbol ? static_cast<std::int16_t>(symbol->value) : 0;
        break;
    }
    case 1:
        item->disabledJudge = JudgeRef(token);
        break;
    case 2:
        item->hiddenJudge = JudgeRef(token);
        break;
    default:
        item->thirdJudge = JudgeRef(token);
        break;
    }
}

// The model names the sheets' pages and controls by their model entries. The template's pages
// are empty (the engine keeps no page table of its own), so a name the template does not hold is
// looked up in the sheets' page and control table, the static data every library shares.
const PageRecord* PageNamed(const char* name) {
    if (const PageRecord* page = FindPageByName(nullptr, name)) {
        return page;
    }
    const PageVector* pages = UiPageTable();
    for (int i = 0; name && pages && pages->pages && i < pages->count; ++i) {
        if (pages->pages[i].name && std::strcmp(pages->pages[i].name, name) == 0) {
            return &pages->pages[i];
        }
    }
    return nullptr;
}

const ControlRecord* ControlNamed(const char* name) {
    if (const ControlRecord* control = FindControlByEntryName(nullptr, nullptr, name)) {
        return control;
    }
    PageVector* pages = UiPageTable();
    for (int i = 0; pages && pages->pages && i < pages->count; ++i) {
        if (const ControlRecord* control = FindControlByEntryName(nullptr, &pages->pages[i], name)) {
            return control;
        }
    }
    return nullptr;
}

void ReadActionField(DescParseContext* parse, void* record, int field, const char* token) {
    auto* action = static_cast<ActionRecord*>(record);
    if (field == 0) {
        if (const PageRecord* page = PageNamed(token)) {
            action->target = page->pageId;
            action->targetKind = 1;
        } else if (const ModelEntry* entry = ModelEntryByName(nullptr, token)) {
            action->target = static_cast<std::int16_t>(entry->fieldId);
        }
        return;
    }
    if (IsDecimalText(token)) {
        action->value = ParseDecimal(token);
    } else if (std::strcmp(token, "Default") == 0) {
        // Only an item has a default; a page target leaves 0.
        if (action->targetKind == 0 && action->target != 0) {
            action->value = GetParsedItemDefault(parse, static_cast<std::uint16_t>(action->target));
        }
    } else if (const SymbolRow* symbol = FindSymbolByName(nullptr, token)) {
        action->value = static_cast<std::int32_t>(symbol->value);
    }
}

void ReadTransactField(DescParseContext*, void* record, int field, const char* token) {
    auto* transact = static_cast<TransactRecord*>(record);
    if (field == 0) {
        transact->judge = JudgeRef(token);
    } else {
        transact->actionList = RuleReferenceFor(token, kRefAction);
    }
}

void ReadAlertField(DescParseContext*, void* record, int field, const char* token) {
    auto* alert = static_cast<AlertRecord*>(record);
    switch (field) {
    case 0:
        alert->judge = JudgeRef(token);
        break;
    case 1: {
        const MessageEntry* message = FindMessageByName(nullptr, token);
        alert->messageId = message ? message->messageId : 0;
        break;
    }
    case 2:
        alert->icon = AlertCodeValue(kAlertIcon, token);
        break;
    case 3:
        alert->buttons = AlertCodeValue(kAlertButtons, token);
        break;
    case 4:
        alert->timing = AlertCodeValue(kAlertTiming, token);
        break;
    default:
        alert->alertActionList = RuleReferenceFor(token, kRefAlertAction);
        break;
    }
}

void ReadAlertActionField(DescParseContext*, void* record, int field, const char* token) {
    auto* alertAction = static_cast<AlertActionRecord*>(record);
    switch (field) {
    case 0:
        alertAction->key = static_cast<std::uint64_t>(static_cast<std::int64_t>(EntryIdOf(token)));
        break;
    case 1:
        alertAction->transactList = RuleReferenceFor(token, kRefTransact);
        break;
    case 2: {
        const PageRecord* page = PageNamed(token);
        alertAction->pageId = page ? page->pageId : 0;
        break;
    }
    default: {
        const ControlRecord* control = ControlNamed(token);
        alertAction->controlId = control ? control->controlId : 0;
        break;
    }
    }
}

void ReadExclusiveField(DescParseContext*, void* record, int field, const char* token) {
    auto* exclusive = static_cast<ExclusiveRecord*>(record);
    switch (field) {
    case 0:
        exclusive->key = EntryIdOf(token);
        break;
    case 1:
        exclusive->disabledJudge = JudgeRef(token);
        break;
    case 2:
        exclusive->hiddenJudge = JudgeRef(token);
        break;
    case 3:
        exclusive->itemList = RuleReferenceFor(token, kRefItem);
        break;
    case 4:
        exclusive->alertList = RuleReferenceFor(token, kRefAlert);
        break;
    case 5:
        exclusive->transactList = RuleReferenceFor(token, kRefTransact);
        break;
    case 6:
        exclusive->secondTransactList = RuleReferenceFor(token, kRefTransact);
        break;
    default:
        exclusive->lastJudge = JudgeRef(token);
        break;
    }
}

// How one statement kind reads its records.
struct RecordShape {
    std::size_t size;
    int fields;
    FieldReader read;
};

// Reads the records of a value into a chain, storing each new record in the link at `slot` (the
// chain's last link) as it comes:
// every token but the braces is the next field, the first field of a record allocates it. The
// '}' that brings the brace depth back to 0 ends the value, and so does its end (a value without
// braces keeps the records read up to there). False when memory ran out.
bool ReadRecords(DescParseContext* parse, TextBuffer* value, const RecordShape& shape, void* slot) {
    char token[kRuleTokenBytes];
    int depth = 0;
    int field = 0;
    void* record = nullptr;
    value->length = 0;
    for (;;) {
        int kind = NextRuleToken(value, token, sizeof token);
        if (kind == kTokenOther && token[0] == 0) {
            return true;
        }
        if (kind == kTokenBracket && token[0] == '{') {
            ++depth;
            continue;
        }
        if (kind == kTokenBracket && token[0] == '}') {
            if (--depth <= 0) {
                return true;
            }
            continue;
        }
        if (field == 0) {
            record = RuleAlloc(shape.size);
            if (!record) {
                return false;
            }
            // Every record begins with its link, so the new record's first word is the next slot.
            std::memcpy(slot, &record, sizeof record);
            slot = record;
        }
        shape.read(parse, record, field, token);
        field = (field + 1) % shape.fields;
    }
}

// A list statement: number and name, then a RuleList of records appended to *lists.
int ReadRuleList(DescParseContext* parse, DescStatement* statement, int kind, RuleList** lists,
                 RuleList** last, const RecordShape& shape) {
    if (!parse || !statement) {
        return 0;
    }
    std::int16_t number = DeclareStatementNumber(parse, statement, kind);
    if (number == 0) {
        return 0;
    }
    auto* list = static_cast<RuleList*>(RuleAlloc(sizeof(RuleList)));
    if (!list || !ReadRecords(parse, &statement->value, shape, static_cast<void*>(&list->first))) {
        FreeRuleLists(list);
        parse->outOfMemory = true;
        return 0;
    }
    list->number = number;
    DescAppendRecord(lists, last, list);
    return 1;
}

} // namespace

int OnItem(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(ItemRecord), 4, ReadItemField};
    return ReadRuleList(parse, statement, kNamesItem, parse ? &parse->itemLists : nullptr,
                        parse ? &parse->lastLists[0] : nullptr, kShape);
}

int OnAction(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(ActionRecord), 2, ReadActionField};
    return ReadRuleList(parse, statement, kNamesAction, parse ? &parse->actionLists : nullptr,
                        parse ? &parse->lastLists[1] : nullptr, kShape);
}

int OnTransact(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(TransactRecord), 2, ReadTransactField};
    return ReadRuleList(parse, statement, kNamesTransact, parse ? &parse->transactLists : nullptr,
                        parse ? &parse->lastLists[2] : nullptr, kShape);
}

int OnAlertAction(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(AlertActionRecord), 4, ReadAlertActionField};
    return ReadRuleList(parse, statement, kNamesAlertAction, parse ? &parse->alertActionLists : nullptr,
                        parse ? &parse->lastLists[3] : nullptr, kShape);
}

int OnAlert(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(AlertRecord), 6, ReadAlertField};
    return ReadRuleList(parse, statement, kNamesAlert, parse ? &parse->alertLists : nullptr,
                        parse ? &parse->lastLists[4] : nullptr, kShape);
}

int OnExclusive(DescParseContext* parse, DescStatement* statement) {
    static constexpr RecordShape kShape{sizeof(ExclusiveRecord), 8, ReadExclusiveField};
    if (!parse || !statement) {
        return 0;
    }
    // The records go straight to the end of the parse's Exclusive list, after those of earlier
    // statements. Without memory the list is released whole.
    ExclusiveRecord* tail = parse->lastExclusive ? parse->lastExclusive : parse->exclusives;
    while (tail && tail->next) {
        tail = tail->next;
    }
    ExclusiveRecord** link = tail ? &tail->next : &parse->exclusives;
    if (!ReadRecords(parse, &statement->value, kShape, link)) {
        FreeExclusiveRecords(parse->exclusives);
        parse->exclusives = nullptr;
        parse->lastExclusive = nullptr;
        parse->outOfMemory = true;
        return 0;
    }
    for (tail = *link ? *link : tail; tail && tail->next; tail = tail->next) {
    }
    parse->lastExclusive = tail;
    return 1;
}
