// A stable text form of a parsed model description.
#include "settings/model/model_dump.h"

#include "settings/core/name_tables.h"
#include "settings/core/pages.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Writer {
  public:
    void Line(int depth, const std::string& text) {
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
        out_ += text;
        out_ += '\n';
    }
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

std::string Num(long long v) {
    return std::to_string(v);
}

std::string Hex(unsigned v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// A text in double quotes; bytes outside printable ASCII, '"' and '<' as <hex>.
std::string Quote(const char* text) {
    if (!text) {
        return "none";
    }
    std::string out = "\"";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '<') {
            out += static_cast<char>(*p);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "<%02X>", *p);
            out += buf;
        }
    }
    return out + "\"";
}

std::string Wide(const WCHAR* text) {
    if (!text) {
        return "none";
    }
    std::string out = "\"";
    for (; *text; ++text) {
        if (*text >= 0x20 && *text < 0x7F && *text != u'"' && *text != u'<') {
            out += static_cast<char>(*text);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "<%04X>", static_cast<unsigned>(*text));
            out += buf;
        }
    }
    return out + "\"";
}

std::string EntryName(std::int16_t key) {
    const ModelEntry* e = ModelEntryById(nullptr, key);
    return e ? std::string(e->name) : "entry#" + Num(key);
}

// The first model entry that binds each field, by field id (null for none): made once from the
// constant entry table, since the rules name a field at every one of their cells.
const std::vector<const ModelEntry*>& EntriesByField() {
    static const std::vector<const ModelEntry*> entries = [] {
        const ModelEntryTable* table = GetModelEntryTable();
        std::vector<const ModelEntry*> byField;
        for (int i = 0; i < table->count; ++i) {
            const ModelEntry& row = table->rows[i];
            if (row.fieldId >= byField.size()) {
                byField.resize(row.fieldId + 1u, nullptr);
            }
            if (!byField[row.fieldId]) {
                byField[row.fieldId] = &row;
            }
        }
        return byField;
    }();
    return entries;
}

std::string FieldName(std::uint16_t field) {
    // The model entry that binds the field names it in the rules' own vocabulary.
    const std::vector<const ModelEntry*>& entries = EntriesByField();
    if (field < entries.size() && entries[field]) {
        return entries[field]->name;
    }
    return "field#" + Num(field);
}

// The symbol of a field value, preferring the field's own option names.
std::string SymbolName(std::uint16_t field, std::uint64_t value) {
    if (const SymbolRow* s = FindSymbolByValue(nullptr, field, static_cast<std::uint16_t>(value))) {
        return s->name;
    }
    return Num(static_cast<long long>(value));
}

std::string TypeName(std::uint16_t typeWord) {
    std::uint16_t base = typeWord & ~(kUiIdentity | kUiTypeUnknown);
    const char* name = base == kUiPickOne    ? "PickOne"
                       : base == kUiPickMany ? "PickMany"
                       : base == kUiBoolean  ? "Boolean"
                       : base == kUiNumeric  ? "Numeric"
                       : base == kUiString   ? "String"
                       : base == kUiPickPage ? "PickPage"
                       : base == kUiPickSlot ? "PickSlot"
                       : base == kUiFontTbl  ? "FontTbl"
                                             : nullptr;
    std::string out = name ? name : "type" + Hex(base);
    if (typeWord & kUiIdentity) {
        out += "|Identity";
    }
    if (typeWord & kUiTypeUnknown) {
        out += "|TypeUnknown";
    }
    return out;
}

std::string Ref(std::uint64_t ref, const char* kind) {
    std::uint16_t number = static_cast<std::uint16_t>(ref & 0xFFFF);
    return number ? std::string(kind) + Num(number) : "none";
}

void DumpOptions(Writer& w, const UiEntry* e) {
    std::uint16_t base = e->typeWord & ~(kUiIdentity | kUiTypeUnknown);
    if (base & 3) {
        int index = 0;
        for (auto* o = static_cast<const UiOption*>(e->options); o; o = o->next, ++index) {
            w.Line(2, "option " + Num(index) + " " + SymbolName(e->itemId, o->value) + " = " +
                          Num(static_cast<long long>(o->value)) + " invocation " + Quote(o->invocation));
            if (base == kUiPickPage) {
                w.Line(3, "size " + Num(o->widthOrCount) + " x " + Num(o->length));
                for (auto* p = static_cast<const PageValueRecord*>(o->list1); p; p = p->next) {
                    std::string line = "page " + Num(p->resolution) + " " + Num(p->orientation);
                    if (p->conditionKey) {
                        line += " if " + EntryName(p->conditionKey) + " = " + Num(p->conditionValue);
                    }
                    for (std::int32_t n : p->numbers) {
                        line += ' ';
                        line += Num(n);
                    }
                    w.Line(3, line);
                }
            } else if (base == kUiPickSlot) {
                std::string line = "papers";
                auto* papers = static_cast<const std::uint16_t*>(o->list1);
                for (int i = 0; papers && i < o->widthOrCount; ++i) {
                    line += ' ';
                    line += Num(papers[i]);
                }
                w.Line(3, line);
            } else if (base == kUiFontTbl) {
                auto* first = static_cast<char* const*>(o->list1);
                auto* second = static_cast<char* const*>(o->list2);
                for (int i = 0; first && second && i < o->widthOrCount; ++i) {
                    w.Line(3, "pair " + Quote(first[i]) + " " + Quote(second[i]));
                }
            }
        }
        return;
    }
    if (!e->options) {
        return;
    }
    if (base == kUiBoolean) {
        auto* b = static_cast<const BooleanValueRecord*>(e->options);
        w.Line(2, "boolean default " + Num(static_cast<long long>(b->defaultValue)) + " true " +
                      Quote(b->trueText) + " false " + Quote(b->falseText));
    } else if (base == kUiNumeric) {
        auto* n = static_cast<const NumericValueRecord*>(e->options);
        w.Line(2, "numeric lead " + Num(n->lead) + " n1 " + Num(n->number1) + " default " +
                      Num(n->defaultValue) + " min " + Num(n->minimum) + " max " + Num(n->maximum) + " n5 " +
                      Num(n->number5) + " n6 " + Num(n->number6) + " n7 " + Num(n->number7) + " n8 " +
                      Num(n->number8));
    } else if (base == kUiString) {
        auto* s = static_cast<const StringValueRecord*>(e->options);
        w.Line(2, "string default " + SymbolName(e->itemId, s->defaultValue) + " length " + Num(s->length) +
                      " kinds " + Num(s->characterKinds) + " display " + Num(s->displayFlags));
    }
}

void DumpEntries(Writer& w, const ModelDescHeader* h) {
    for (const UiEntry* e = h->entries; e; e = e->next) {
        w.Line(0, "entry " + EntryName(e->key) + " alias " + Num(e->aliasKey) + " item " + Num(e->itemId) +
                      " " + TypeName(e->typeWord) + " default " + Num(e->defaultValue));
        if (e->optionCommand) {
            w.Line(1, "command " + Quote(e->optionCommand->prefix) + " " + Quote(e->optionCommand->suffix));
        }
        DumpOptions(w, e);
    }
}

void DumpBlock(Writer& w, int depth, const CommandBlock* block);

void DumpElements(Writer& w, int depth, const CommandElement* e) {
    for (; e; e = e->next) {
        switch (e->kind) {
        case kElementOptionCommand:
            w.Line(depth,
                   "group " + EntryName(e->payload.item.key) + " alias " + Num(e->payload.item.aliasKey));
            break;
        case kElementCommandString:
            w.Line(depth, "string " + Num(static_cast<long long>(e->payload.stringNumber)));
            break;
        case kElementBlock:
            w.Line(depth, "block");
            DumpBlock(w, depth + 1, e->payload.block);
            break;
        case kElementFontList:
            w.Line(depth, "fonts");
            break;
        default:
            w.Line(depth, "element kind " + Num(static_cast<long long>(e->kind)));
            break;
        }
    }
}

void DumpBlock(Writer& w, int depth, const CommandBlock* block) {
    if (!block) {
        w.Line(depth, "empty");
        return;
    }
    w.Line(depth, "when " + (block->judge ? "Judge" + Num(static_cast<long long>(block->judge)) : "always"));
    DumpElements(w, depth + 1, block->first);
    if (block->second) {
        w.Line(depth, "else");
        DumpElements(w, depth + 1, block->second);
    }
}

void DumpCommands(Writer& w, const DescParseContext* parse) {
    for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next) {
        w.Line(0, "commandstring " + Num(s->number) + " " + Quote(s->text));
    }
    static const char* const kGroups[] = {"JobStart", "JobEnd", "DocReset", "PageStart", "PageEnd"};
    for (int g = 0; g < 5; ++g) {
        if (parse->header->commandGroups[g]) {
            w.Line(0, std::string("commandgroup ") + kGroups[g]);
            DumpBlock(w, 1, parse->header->commandGroups[g]);
        }
    }
}

void DumpFonts(Writer& w, const char* what, FontIdEntry* const* list, std::int32_t count) {
    if (!list) {
        return;
    }
    w.Line(0, std::string(what) + " " + Num(count));
    for (std::int32_t i = 0; i < count; ++i) {
        if (list[i]) {
            w.Line(1, "font " + Num(list[i]->id) + " " + Quote(list[i]->name));
        }
    }
}

std::string Program(const JudgeCell* cells, std::uint32_t bytes) {
    static const char* const kOps[] = {"?", "==", "!=", "&&", "||", "!", ">", "<", ">=", "<=", "end"};
    std::string out;
    for (std::uint32_t i = 0; cells && i < bytes / sizeof(JudgeCell); ++i) {
        const JudgeCell& c = cells[i];
        if (c.kind == kCellField) {
            out += " " + FieldName(static_cast<std::uint16_t>(c.value));
        } else if (c.kind == kCellConstant) {
            out += " " + Num(c.value);
        } else if (c.kind == kCellOperator && c.value >= 0 && c.value <= 10) {
            out += std::string(" ") + kOps[c.value];
        } else {
            out += " cell(" + Num(c.kind) + "," + Num(c.value) + ")";
        }
    }
    return out;
}

void DumpRuleList(Writer& w, const char* kind, const RuleList* lists) {
    for (const RuleList* l = lists; l; l = l->next) {
        w.Line(0, std::string(kind) + " " + Num(l->number));
        for (const RuleRecordLink* r = l->first; r; r = r->next) {
            std::string line;
            if (std::string(kind) == "item") {
                auto* i = reinterpret_cast<const ItemRecord*>(r);
                line = "option " + Num(i->optionValue) + " disabled " + Ref(i->disabledJudge, "Judge") +
                       " hidden " + Ref(i->hiddenJudge, "Judge") + " third " + Ref(i->thirdJudge, "Judge");
            } else if (std::string(kind) == "action") {
                auto* a = reinterpret_cast<const ActionRecord*>(r);
                line = std::string(a->targetKind ? "page " : "field ") +
                       (a->targetKind ? Num(a->target) : FieldName(static_cast<std::uint16_t>(a->target))) +
                       " = " + Num(a->value);
            } else if (std::string(kind) == "transact") {
                auto* t = reinterpret_cast<const TransactRecord*>(r);
                line = "when " + Ref(t->judge, "Judge") + " do " + Ref(t->actionList, "Action");
            } else if (std::string(kind) == "alert") {
                auto* a = reinterpret_cast<const AlertRecord*>(r);
                const MessageEntry* m = FindMessageById(nullptr, a->messageId);
                line = "when " + Ref(a->judge, "Judge") + " message " + (m ? m->name : Num(a->messageId)) +
                       " icon " + Num(a->icon) + " buttons " + Num(a->buttons) + " timing " + Num(a->timing) +
                       " then " + Ref(a->alertActionList, "AlertAction");
            } else {
                auto* a = reinterpret_cast<const AlertActionRecord*>(r);
                line = "entry " + EntryName(static_cast<std::int16_t>(a->key)) + " do " +
                       Ref(a->transactList, "Transact") + " page " + Num(a->pageId) + " control " +
                       Num(a->controlId);
            }
            w.Line(1, line);
        }
    }
}

void DumpRules(Writer& w, const DescParseContext* parse) {
    for (const JudgeRecord* j = parse->judges; j; j = j->next) {
        w.Line(0, "judge " + Num(j->number) + " bytes " + Num(j->byteLength) + ":" +
                      Program(j->program, j->byteLength));
    }
    DumpRuleList(w, "item", parse->itemLists);
    DumpRuleList(w, "action", parse->actionLists);
    DumpRuleList(w, "transact", parse->transactLists);
    DumpRuleList(w, "alertaction", parse->alertActionLists);
    DumpRuleList(w, "alert", parse->alertLists);
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        w.Line(0, "exclusive " + EntryName(x->key) + " disabled " + Ref(x->disabledJudge, "Judge") +
                      " hidden " + Ref(x->hiddenJudge, "Judge") + " items " + Ref(x->itemList, "Item") +
                      " alerts " + Ref(x->alertList, "Alert") + " transacts " +
                      Ref(x->transactList, "Transact") + " " + Ref(x->secondTransactList, "Transact") +
                      " last " + Ref(x->lastJudge, "Judge"));
    }
}

} // namespace

std::string DumpParsedModel(const DescParseContext* parse, const std::vector<DescWarning>* warnings) {
    Writer w;
    if (!parse || !parse->header) {
        w.Line(0, "no model");
        return w.Take();
    }
    const ModelDescHeader* h = parse->header;
    w.Line(0, "fileversion " + Wide(h->fileVersion[0] ? h->fileVersion : nullptr));
    w.Line(0, "uiresdllname " + Wide(h->uiResDllName));
    w.Line(0, "duzdepdllname " + Wide(h->duzDepDllName));
    DumpEntries(w, h);
    DumpCommands(w, parse);
    DumpFonts(w, "devicefonts", h->deviceFonts, h->deviceFontCount);
    DumpFonts(w, "fontcartridges", h->fontCartridges, h->fontCartridgeCount);
    DumpRules(w, parse);
    if (warnings) {
        for (const DescWarning& d : *warnings) {
            w.Line(0, "warning line " + Num(d.line) + " " + d.keyword + ": " + d.reason);
        }
    }
    return w.Take();
}
