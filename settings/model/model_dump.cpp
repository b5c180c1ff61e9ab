// A stable text form of a parsed model description.
#include "settings/model/model_dump.h"

#include "settings/core/public/fields.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

// The pieces of a line, appended to the text in place (a dump of a large model has tens of
// thousands of lines; building each piece as a string of its own would allocate for every one).
struct Quoted {
    const char* text; // null: none
};
struct WideQuoted {
    const WCHAR* text; // null: none
};
struct EntryName {
    std::int16_t key;
};
struct FieldName {
    std::uint16_t field;
};
struct SymbolName {
    // The field goes along with the value because symbols are looked up per field, so a bare
    // number does not say which name it stands for.
    std::uint16_t field;
    std::uint64_t value;
};
struct TypeName {
    std::uint16_t typeWord;
};
struct Ref {
    // Carries a tag above the low 16 bits. The tag is not consulted when printing: the word before
    // the number is the kind the caller gives.
    std::uint64_t ref;
    const char* kind;
};
struct Program {
    const JudgeCell* cells;
    // A length in bytes, as JudgeRecord keeps it, not a number of cells; a cell takes 4 bytes.
    std::uint32_t bytes;
};

class Writer;

// One line of the dump: its indent when made, its pieces through <<, its end when it goes.
class LineOut {
  public:
    // Keeps a reference to the writer's string, so the writer must outlive the line.
    explicit LineOut(std::string& out) : out_(out) {}
    // A copy would add a second newline when it is destroyed. Writer::Line can still return a
    // LineOut by value, since the returned object is built directly in the caller.
    LineOut(const LineOut&) = delete;
    LineOut& operator=(const LineOut&) = delete;
    ~LineOut() { out_ += '\n'; }

    LineOut& operator<<(std::string_view text) {
        out_ += text;
        return *this;
    }
    // The text is read up to its NUL and must not be null. Texts that may be null go through
    // Quoted or WideQuoted instead.
    LineOut& operator<<(const char* text) { return *this << std::string_view(text); }
    LineOut& operator<<(char c) {
        out_ += c;
        return *this;
    }
    // Takes the records' 16-, 32- and 64-bit numbers without a cast at each call. char is left out
    // so that ' ' is appended as a space and not as 32.
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>) LineOut&
    operator<<(T value) {
        return Number(static_cast<long long>(value));
    }
    LineOut& operator<<(Quoted q);
    LineOut& operator<<(WideQuoted q);
    LineOut& operator<<(EntryName e);
    LineOut& operator<<(FieldName f);
    LineOut& operator<<(SymbolName s);
    LineOut& operator<<(TypeName t);
    LineOut& operator<<(Ref r);
    LineOut& operator<<(Program p);

  private:
    LineOut& Number(long long value) {
        // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run
        // out of room. to_chars writes no NUL, hence the append by pointer range.
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr);
        return *this;
    }
    LineOut& Escaped(unsigned code, int digits) {
        char buffer[12];
        std::snprintf(buffer, sizeof buffer, digits == 2 ? "<%02X>" : "<%04X>", code);
        out_ += buffer;
        return *this;
    }

    std::string& out_;
};

class Writer {
  public:
    // Adds two spaces per depth, so depth 2 starts at column 4. All lines write to the same
    // string: a LineOut held in a variable must be destroyed before the next call, or the new
    // indent lands inside the unfinished line. A line built in one statement ends at its
    // semicolon.
    LineOut Line(int depth) {
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
        return LineOut(out_);
    }
    // Moves the text out rather than copying it, so it is called last, once all lines have ended.
    std::string Take() { return std::move(out_); }

  private:
    std::string out_;
};

// A text in double quotes; bytes outside printable ASCII, '"' and '<' as <hex>.
LineOut& LineOut::operator<<(Quoted q) {
    // The missing quotes tell a null text from an empty one, which prints as "", and from a text
    // that reads "none".
    if (!q.text) {
        return *this << "none";
    }
    out_ += '"';
    // Bytes are read unsigned: 0xE9 must print as <E9>, while a signed char would be widened to a
    // negative number and print as <FFFFFFE9>.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(q.text); *p; ++p) {
        // '<' opens an escape and '"' closes the text, so both are escaped themselves, '<' as
        // <3C>. A line feed becomes <0A>, which keeps a text with line breaks on one dump line.
        if (*p >= 0x20 && *p < 0x7F && *p != '"' && *p != '<') {
            out_ += static_cast<char>(*p);
        } else {
            Escaped(*p, 2);
        }
    }
    out_ += '"';
    return *this;
}

LineOut& LineOut::operator<<(WideQuoted q) {
    if (!q.text) {
        return *this << "none";
    }
    out_ += '"';
    // Works on single 16-bit units, hence four digits: U+00E9 prints as <00E9>, and a character
    // outside the basic plane prints as two escapes, one for each surrogate.
    for (const WCHAR* text = q.text; *text; ++text) {
        if (*text >= 0x20 && *text < 0x7F && *text != u'"' && *text != u'<') {
            out_ += static_cast<char>(*text);
        } else {
            Escaped(static_cast<unsigned>(*text), 4);
        }
    }
    out_ += '"';
    return *this;
}

LineOut& LineOut::operator<<(EntryName e) {
    // An id without a model entry still prints, as its signed number, so the line keeps its form.
    if (const ModelEntry* entry = ModelEntryById(nullptr, e.key)) {
        return *this << entry->name.Text();
    }
    return *this << "entry#" << e.key;
}

// The first model entry that binds each field, by field id (null for none): made once from the
// constant entry table, since the rules name a field at every one of their cells.
const std::vector<const ModelEntry*>& EntriesByField() {
    // A function-local static is initialised once even when several threads arrive together. It
    // holds pointers into the entry table, so the table's rows must stay where they are.
    static const std::vector<const ModelEntry*> entries = [] {
        const ModelEntryTable* table = GetModelEntryTable();
        std::vector<const ModelEntry*> byField;
        for (int i = 0; i < table->count; ++i) {
            const ModelEntry& row = table->rows[i];
            const std::uint16_t field = FieldNumber(row.fieldId);
            // The vector is indexed by field id and grows only as far as the greatest id met; a
            // jump from size 10 to field 700 makes it 701 long, with null in the gap.
            if (field >= byField.size()) {
                byField.resize(field + 1u, nullptr);
            }
            if (!byField[field]) {
                byField[field] = &row;
            }
        }
        return byField;
    }();
    return entries;
}

LineOut& LineOut::operator<<(FieldName f) {
    // The model entry that binds the field names it in the rules' own vocabulary.
    const std::vector<const ModelEntry*>& entries = EntriesByField();
    // Ids past the greatest bound field lie outside the vector, so the size is tested before the
    // slot is read.
    if (f.field < entries.size() && entries[f.field]) {
        return *this << entries[f.field]->name.Text();
    }
    return *this << "field#" << f.field;
}

// The symbol of a field value, preferring the field's own option names.
LineOut& LineOut::operator<<(SymbolName s) {
    // The lookup takes 16 bits while an option's value is stored in 64; the stored value is a
    // zero-extended symbol value, so narrowing drops only zeros.
    if (const SymbolRow* row =
            FindSymbolByValue(nullptr, FieldIdOf(s.field), static_cast<std::uint16_t>(s.value))) {
        return *this << row->name.Text();
    }
    return *this << s.value;
}

LineOut& LineOut::operator<<(TypeName t) {
    // The two flags are taken off before the comparison and added back as suffixes: 0x1101 leaves
    // 0x101 and prints as PickPage|Identity.
    const std::uint16_t base = t.typeWord & ~(kUiIdentity | kUiTypeUnknown);
    const char* name = base == kUiPickOne    ? "PickOne"
                       : base == kUiPickMany ? "PickMany"
                       : base == kUiBoolean  ? "Boolean"
                       : base == kUiNumeric  ? "Numeric"
                       : base == kUiString   ? "String"
                       : base == kUiPickPage ? "PickPage"
                       : base == kUiPickSlot ? "PickSlot"
                       : base == kUiFontTbl  ? "FontTbl"
                                             : nullptr;
    if (name) {
        *this << name;
    } else {
        char buffer[16];
        // A base type without a name is shown in hex, so a type word of 0x2000 alone prints as
        // type0x0|TypeUnknown.
        std::snprintf(buffer, sizeof buffer, "type0x%X", static_cast<unsigned>(base));
        *this << buffer;
    }
    if (t.typeWord & kUiIdentity) {
        *this << "|Identity";
    }
    if (t.typeWord & kUiTypeUnknown) {
        *this << "|TypeUnknown";
    }
    return *this;
}

LineOut& LineOut::operator<<(Ref r) {
    // Only the low 16 bits are the number: 0x10005 with the kind "Judge" prints as Judge5, while 0
    // and a bare tag such as 0x10000 both print as none.
    const auto number = static_cast<std::uint16_t>(r.ref & 0xFFFF);
    if (!number) {
        return *this << "none";
    }
    return *this << r.kind << number;
}

LineOut& LineOut::operator<<(Program p) {
    // Indexed by operator code, so the order must follow the kOp constants from kOpEqual = 1 to
    // kOpEnd = 10. No constant has code 0, which prints as "?".
    static const char* const kOps[] = {"?", "==", "!=", "&&", "||", "!", ">", "<", ">=", "<=", "end"};
    // The byte length alone bounds the loop: 16 bytes give four cells, printed in stored order.
    // The end cell is counted in the length and prints as "end"; it does not stop the loop. A null
    // program prints nothing.
    for (std::uint32_t i = 0; p.cells && i < p.bytes / sizeof(JudgeCell); ++i) {
        const JudgeCell& c = p.cells[i];
        if (c.kind == kCellField) {
            *this << ' ' << FieldName{static_cast<std::uint16_t>(c.value)};
        } else if (c.kind == kCellConstant) {
            *this << ' ' << c.value;
        } else if (c.kind == kCellOperator && c.value >= 0 && c.value <= 10) {
            *this << ' ' << kOps[c.value];
        } else {
            *this << " cell(" << c.kind << ',' << c.value << ')';
        }
    }
    return *this;
}

void DumpOptions(Writer& w, const UiEntry* e) {
    // The flags must go first, since the tests below compare whole type values.
    std::uint16_t base = e->typeWord & ~(kUiIdentity | kUiTypeUnknown);
    // PickOne (1), PickMany (2), PickPage (0x101), PickSlot (0x201) and FontTbl (0x401) each have
    // one of the two low bits set; Boolean (4), Numeric (8) and String (16) have neither. This
    // test thus decides whether options is a UiOption list or a single value record. A new type
    // value must keep to this split.
    if (base & 3) {
        int index = 0;
        for (auto* o = static_cast<const UiOption*>(e->options); o; o = o->next, ++index) {
            w.Line(2) << "option " << index << ' ' << SymbolName{e->itemId, o->value} << " = "
                      << static_cast<long long>(o->value) << " invocation " << Quoted{o->invocation};
            // The fields after invocation are read only for the page, slot and font types, because
            // plain PickOne and PickMany options use just the first 24 bytes of the record.
            if (base == kUiPickPage) {
                // Raw tenths of a millimetre: A4 shows as 2100 x 2970.
                w.Line(3) << "size " << o->widthOrCount << " x " << o->length;
                for (auto* p = static_cast<const PageValueRecord*>(o->list1); p; p = p->next) {
                    // Held in a variable because its pieces are optional or come from a loop; it
                    // ends with each pass, before the next page line starts.
                    LineOut line = w.Line(3);
                    line << "page " << p->resolution << ' ' << p->orientation;
                    if (p->conditionKey) {
                        line << " if " << EntryName{p->conditionKey} << " = " << p->conditionValue;
                    }
                    for (std::int32_t n : p->numbers) {
                        line << ' ' << n;
                    }
                }
            } else if (base == kUiPickSlot) {
                LineOut line = w.Line(3);
                line << "papers";
                auto* papers = static_cast<const std::uint16_t*>(o->list1);
                // The option's count is the only bound of the paper array. A null array leaves the
                // word "papers" by itself.
                for (int i = 0; papers && i < o->widthOrCount; ++i) {
                    line << ' ' << papers[i];
                }
            } else if (base == kUiFontTbl) {
                auto* first = static_cast<char* const*>(o->list1);
                auto* second = static_cast<char* const*>(o->list2);
                // The two name arrays run in parallel under one count, so pairs are printed only
                // when both exist.
                for (int i = 0; first && second && i < o->widthOrCount; ++i) {
                    w.Line(3) << "pair " << Quoted{first[i]} << ' ' << Quoted{second[i]};
                }
            }
        }
        return;
    }
    if (!e->options) {
        return;
    }
    // options is an untyped pointer, so the base type alone picks the record it is cast to.
    if (base == kUiBoolean) {
        auto* b = static_cast<const BooleanValueRecord*>(e->options);
        w.Line(2) << "boolean default " << static_cast<long long>(b->defaultValue) << " true "
                  << Quoted{b->trueText} << " false " << Quoted{b->falseText};
    } else if (base == kUiNumeric) {
        auto* n = static_cast<const NumericValueRecord*>(e->options);
        w.Line(2) << "numeric lead " << n->lead << " n1 " << n->number1 << " default " << n->defaultValue
                  << " min " << n->minimum << " max " << n->maximum << " n5 " << n->number5 << " n6 "
                  << n->number6 << " n7 " << n->number7 << " n8 " << n->number8;
    } else if (base == kUiString) {
        auto* s = static_cast<const StringValueRecord*>(e->options);
        w.Line(2) << "string default " << SymbolName{e->itemId, s->defaultValue} << " length " << s->length
                  << " kinds " << s->characterKinds << " display " << s->displayFlags;
    }
}

void DumpEntries(Writer& w, const ModelDescHeader* h) {
    for (const UiEntry* e = h->entries; e; e = e->next) {
        // The alias stays a plain number because it may be an alternative number as well as an
        // entry key. The default of a list type is an option index once the entry is closed,
        // matching the indexes DumpOptions prints.
        w.Line(0) << "entry " << EntryName{e->key} << " alias " << e->aliasKey << " item " << e->itemId << ' '
                  << TypeName{e->typeWord} << " default " << e->defaultValue;
        if (e->optionCommand) {
            w.Line(1) << "command " << Quoted{e->optionCommand->prefix} << ' '
                      << Quoted{e->optionCommand->suffix};
        }
        DumpOptions(w, e);
    }
}

// Declared ahead because blocks and elements call each other: a block holds elements, and an
// element may hold a nested block.
void DumpBlock(Writer& w, int depth, const CommandBlock* block);

void DumpElements(Writer& w, int depth, const CommandElement* e) {
    for (; e; e = e->next) {
        // The kind tells which member of the payload union is valid, so each case reads only its
        // own.
        switch (e->kind) {
        case kElementOptionCommand:
            w.Line(depth) << "group " << EntryName{e->payload.item.key} << " alias "
                          << e->payload.item.aliasKey;
            break;
        case kElementCommandString:
            // Only the number is given here; the text stands in the "commandstring" line of the
            // same number that DumpCommands writes.
            w.Line(depth) << "string " << static_cast<long long>(e->payload.stringNumber);
            break;
        case kElementBlock:
            w.Line(depth) << "block";
            DumpBlock(w, depth + 1, e->payload.block);
            break;
        case kElementFontList:
            w.Line(depth) << "fonts";
            break;
        default:
            w.Line(depth) << "element kind " << static_cast<long long>(e->kind);
            break;
        }
    }
}

void DumpBlock(Writer& w, int depth, const CommandBlock* block) {
    if (!block) {
        w.Line(depth) << "empty";
        return;
    }
    {
        // The inner scope ends this line before DumpElements starts its own lines in the same
        // string.
        LineOut line = w.Line(depth);
        line << "when ";
        // Judge number 0 marks an unconditional block.
        if (block->judge) {
            line << "Judge" << static_cast<long long>(block->judge);
        } else {
            line << "always";
        }
    }
    DumpElements(w, depth + 1, block->first);
    // "else" stands at the depth of its "when", with both element lists one level deeper.
    if (block->second) {
        w.Line(depth) << "else";
        DumpElements(w, depth + 1, block->second);
    }
}

void DumpCommands(Writer& w, const DescParseContext* parse) {
    for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next) {
        w.Line(0) << "commandstring " << s->number << ' ' << Quoted{s->text};
    }
    // Must keep the order of CommandGroupSlot, which is the index into commandGroups.
    static const char* const kGroups[] = {"JobStart", "JobEnd", "DocReset", "PageStart", "PageEnd"};
    for (int g = 0; g < 5; ++g) {
        // Groups that are not set are skipped, so "empty" appears only for a nested block that is
        // null.
        if (parse->header->commandGroups[g]) {
            w.Line(0) << "commandgroup " << kGroups[g];
            DumpBlock(w, 1, parse->header->commandGroups[g]);
        }
    }
}

void DumpFonts(Writer& w, const char* what, FontIdEntry* const* list, std::int32_t count) {
    // A missing list prints nothing, while a list with a count of 0 still prints its heading.
    if (!list) {
        return;
    }
    w.Line(0) << what << ' ' << count;
    for (std::int32_t i = 0; i < count; ++i) {
        // Null slots are passed over, so there can be fewer font lines than the count in the
        // heading.
        if (list[i]) {
            w.Line(1) << "font " << list[i]->id << ' ' << Quoted{list[i]->name};
        }
    }
}

enum class ListKind { Item, Action, Transact, AlertAction, Alert };

// The records carry no type of their own, so kind must match the list passed in. The casts rely on
// every record type having its next pointer as its first field, where RuleRecordLink has it;
// moving that field would break the walk.
void DumpRuleList(Writer& w, const char* name, ListKind kind, const RuleList* lists) {
    for (const RuleList* l = lists; l; l = l->next) {
        w.Line(0) << name << ' ' << l->number;
        for (const RuleRecordLink* r = l->first; r; r = r->next) {
            LineOut line = w.Line(1);
            switch (kind) {
            case ListKind::Item: {
                auto* i = reinterpret_cast<const ItemRecord*>(r);
                line << "option " << i->optionValue << " disabled " << Ref{i->disabledJudge, "Judge"}
                     << " hidden " << Ref{i->hiddenJudge, "Judge"} << " third "
                     << Ref{i->thirdJudge, "Judge"};
                break;
            }
            case ListKind::Action: {
                auto* a = reinterpret_cast<const ActionRecord*>(r);
                // A target is a page id or a field id, and only targetKind tells them apart; the
                // same number may mean either.
                if (a->targetKind) {
                    line << "page " << a->target;
                } else {
                    line << "field " << FieldName{static_cast<std::uint16_t>(a->target)};
                }
                line << " = " << a->value;
                break;
            }
            case ListKind::Transact: {
                auto* t = reinterpret_cast<const TransactRecord*>(r);
                line << "when " << Ref{t->judge, "Judge"} << " do " << Ref{t->actionList, "Action"};
                break;
            }
            case ListKind::Alert: {
                auto* a = reinterpret_cast<const AlertRecord*>(r);
                line << "when " << Ref{a->judge, "Judge"} << " message ";
                // A message id without an entry is printed as its number.
                if (const MessageEntry* m = FindMessageById(nullptr, a->messageId)) {
                    line << m->name.Text();
                } else {
                    line << a->messageId;
                }
                line << " icon " << a->icon << " buttons " << a->buttons << " timing " << a->timing
                     << " then " << Ref{a->alertActionList, "AlertAction"};
                break;
            }
            case ListKind::AlertAction: {
                auto* a = reinterpret_cast<const AlertActionRecord*>(r);
                // The key is a signed 16-bit id kept in 64 bits; the cast restores its sign, so
                // low bits of 0xFFFF become -1.
                line << "entry " << EntryName{static_cast<std::int16_t>(a->key)} << " do "
                     << Ref{a->transactList, "Transact"} << " page " << a->pageId << " control "
                     << a->controlId;
                break;
            }
            }
        }
    }
}

void DumpRules(Writer& w, const DescParseContext* parse) {
    for (const JudgeRecord* j = parse->judges; j; j = j->next) {
        w.Line(0) << "judge " << j->number << " bytes " << j->byteLength << ':'
                  << Program{j->program, j->byteLength};
    }
    DumpRuleList(w, "item", ListKind::Item, parse->itemLists);
    DumpRuleList(w, "action", ListKind::Action, parse->actionLists);
    DumpRuleList(w, "transact", ListKind::Transact, parse->transactLists);
    DumpRuleList(w, "alertaction", ListKind::AlertAction, parse->alertActionLists);
    DumpRuleList(w, "alert", ListKind::Alert, parse->alertLists);
    for (const ExclusiveRecord* x = parse->exclusives; x; x = x->next) {
        // The two Transact references stand side by side without a label of their own: first
        // transactList, then secondTransactList.
        w.Line(0) << "exclusive " << EntryName{x->key} << " disabled " << Ref{x->disabledJudge, "Judge"}
                  << " hidden " << Ref{x->hiddenJudge, "Judge"} << " items " << Ref{x->itemList, "Item"}
                  << " alerts " << Ref{x->alertList, "Alert"} << " transacts "
                  << Ref{x->transactList, "Transact"} << ' ' << Ref{x->secondTransactList, "Transact"}
                  << " last " << Ref{x->lastJudge, "Judge"};
    }
}

} // namespace

// Pointers are followed but their addresses are never printed, so equal records give equal text
// wherever they lie in memory. The warnings come from the argument, not from the parse context.
std::string DumpParsedModel(const DescParseContext* parse, const std::vector<DescWarning>* warnings) {
    Writer w;
    if (!parse || !parse->header) {
        w.Line(0) << "no model";
        return w.Take();
    }
    const ModelDescHeader* h = parse->header;
    // fileVersion is an array inside the header and so never null; an empty one is passed as null
    // to print none, as the two names below do when absent.
    w.Line(0) << "fileversion " << WideQuoted{h->fileVersion[0] ? h->fileVersion : nullptr};
    w.Line(0) << "uiresdllname " << WideQuoted{h->uiResDllName};
    w.Line(0) << "duzdepdllname " << WideQuoted{h->duzDepDllName};
    DumpEntries(w, h);
    DumpCommands(w, parse);
    DumpFonts(w, "devicefonts", h->deviceFonts, h->deviceFontCount);
    DumpFonts(w, "fontcartridges", h->fontCartridges, h->fontCartridgeCount);
    DumpRules(w, parse);
    // With null or an empty list the dump simply ends after the rules.
    if (warnings) {
        for (const DescWarning& d : *warnings) {
            w.Line(0) << "warning line " << d.line << ' ' << d.keyword << ": " << d.reason;
        }
    }
    return w.Take();
}
