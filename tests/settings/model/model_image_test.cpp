// The compiled model block: layout of the header and sections, alias entries, shared rule lists,
// font lists, the bundled model read back through the block, and damaged blocks refused.
#include "image_fixture.h"
#include "machine_fixture.h"

#include "settings/core/name_tables.h"
#include "settings/core/public/fields.h"
#include "settings/model/desc_internal.h"
#include "settings/model/rule_compiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using gryn::test::BlockPtr;
using gryn::test::BuildBlock;
using gryn::test::CopyBlock;
using gryn::test::EntriesOf;
using gryn::test::ParsePtr;
using gryn::test::ParseText;
using gryn::test::SetWordAt;
using gryn::test::TotalOf;
using gryn::test::WordAt;

// The stamp is the last piece of a block, so the sections end at the total less this size.
constexpr std::uint32_t kStampSize = sizeof(ModelImageStamp);

// Every kind of record the block holds: option lists of each layout, value records, an alias
// and an Identity entry, rule lists named from several records, command groups with nested
// blocks, font lists.
const char kRichDescription[] =
    "*FileVersion: 6.62\n"
    "*UIResDLLName: \"PRNUI.DLL\"\n"
    "*DuzDepDLLName: \"DUZ.DLL\"\n"
    "*CommandString 1: \"<1B>E\"\n"
    "*CommandString 2: \"@PJL<0D0A>\"\n"
    "*OpenUI *VPD_vdmVovEvozir: PickOne\n"
    "*OptionCommand: {\"@PJL SET X=\" \"<0D0A>\"}\n"
    "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_OFF\n"
    "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
    "*VPD_vdmVovEvozir VDMVOVEVOZIR_JBPASS: \"j\"\n"
    "*CloseUI: *VPD_vdmVovEvozir\n"
    "*OpenUI *VPD_vdmVovEvozir 2: PickOne\n"
    "*CloseUI: *VPD_vdmVovEvozir\n"
    "*OpenUI *VPD_vdmBiDirect: Boolean\n"
    "*DefaultVPD_vdmBiDirect: True\n"
    "*VPD_vdmBiDirect True: \"on\"\n"
    "*VPD_vdmBiDirect False: \"off\"\n"
    "*CloseUI: *VPD_vdmBiDirect\n"
    "*OpenUI *VPD_IDC_BASIC_BMP_PRINTER: Identity *VPD_vdmBiDirect\n"
    "*CloseUI: *VPD_IDC_BASIC_BMP_PRINTER\n"
    "*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
    "*NumericValue: \"1 1 1 999\"\n"
    "*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n"
    "*OpenUI *VPD_HFFontName: String\n"
    "*StringValue: 32 ASCII|Password\n"
    "*DefaultVPD_HFFontName: IDS_COLOR\n"
    "*CloseUI: *VPD_HFFontName\n"
    "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
    "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"a4\"\n"
    "*PageMMValue P IDS_PAPERSIZE_A4: \"2100 2970\"\n"
    "*PageValue P IDS_PAPERSIZE_A4: VDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT \"1 2 3 4 5 6\"\n"
    "*PageValue P IDS_PAPERSIZE_A4: 300 IDC_PRESET_RADIO_LANDSCAPE \"1 2 3 4 5 6\"\n"
    "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
    "*OpenUI *VPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
    "*VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY1: \"t1\"\n"
    "*SlotPaper S IDS_SOURCE_TRAY1: {IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A3 IDS_PAPERSIZE_A5}\n"
    "*CloseUI: *VPD_IDC_PRESET_CHOICE_SOURCETRAY\n"
    "*OpenUI *VPD_WmID: FontTbl\n"
    "*VPD_WmID IDS_COLOR: \"\"\n"
    "*TTFS W IDS_COLOR: IDList { {\"Arial\" \"Helvetica\"} {\"Times\" \"Roman\"} }\n"
    "*CloseUI: *VPD_WmID\n"
    "*DeviceFonts: IDList { {\"Font A\" 5} {\"Font B\" 6} }\n"
    "*FontCartridge: IDList { {\"C1\" 1} }\n"
    "*Judge 1=IsA4: VPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_A4\n"
    "*Judge 2=NotA4: !IsA4\n"
    "*Action 1=TrayOne: {VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY1}\n"
    "*Transact 1=Fix: {{IsA4 TrayOne} {NotA4 TrayOne}}\n"
    "*AlertAction 1=Focus: {VPD_IDC_PRESET_CHOICE_SOURCETRAY Fix VPD_IDD_PRESET "
    "VPD_IDC_PRESET_CHOICE_SOURCETRAY}\n"
    "*Alert 1=Warn: {IsA4 VPD_PostCardMessage MB_ICONINFORMATION MB_OK AlertAtOnce Focus}\n"
    "*Item 1=Choices: {{IDS_SOURCE_TRAY1 IsA4 NotA4 NULL}}\n"
    "*Exclusive: {VPD_IDC_PRESET_CHOICE_PAPERSIZE IsA4 NULL NULL Warn Fix NULL NotA4}\n"
    "*Exclusive: {VPD_IDC_PRESET_CHOICE_SOURCETRAY NULL NULL Choices NULL Fix Fix NULL}\n"
    "*CommandGroup: JobStart {\n"
    "    Type: StringType 1\n"
    "    Command: IsA4 {\n"
    "        Type: GroupType *VPD_vdmVovEvozir\n"
    "    } Else {\n"
    "        Type: StringType 2\n"
    "    }\n"
    "    Type: StringType 3\n"
    "    Type: FontType\n"
    "}\n"
    "*CommandGroup: PageEnd {\n"
    "    Type: StringType 2\n"
    "}\n";

class ModelImage : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so no test sees the TempMachine of another.
    gryn::test::TempMachine machine;
};

// The entries of an unrelocated block as offsets, in list order.
std::vector<std::uint32_t> EntryOffsets(const ModelDescription* block) {
    std::vector<std::uint32_t> out;
    // Word 40 of the header is the head of the entry list, and the first word of an entry is its
    // link, so the same read follows both. Zero ends the list; the limit ends the loop should the
    // links form a ring.
    for (auto at = static_cast<std::uint32_t>(WordAt(block, 40)); at && out.size() < 100000;
         at = static_cast<std::uint32_t>(WordAt(block, at))) {
        out.push_back(at);
    }
    return out;
}

// Writes each cell as "kind:value " up to and including the end operator. A comparison of a field
// with 0 gives "1:", the field number, then " 2:0 3:1 3:10 ". Null cells give an empty string, and
// the limit of 1000 cells stops a program that has no end.
std::string Program(const JudgeCell* cells) {
    std::string out;
    for (int i = 0; cells && i < 1000; ++i) {
        out += std::to_string(cells[i].kind) + ":" + std::to_string(cells[i].value) + " ";
        if (cells[i].kind == kCellOperator && cells[i].value == kOpEnd) {
            break;
        }
    }
    return out;
}

// --- Rendering the rules, commands and entries of a parse and of a relocated model alike: the
// two differ only in how a reference is followed.

struct View {
    // Takes the reference word as the record holds it: a rule number in a parse, an address in a
    // relocated model. The render functions pass it on without looking inside, which lets one set
    // of them serve both forms.
    std::function<const JudgeCell*(std::uint64_t)> judge;
    std::function<const void*(int kind, std::uint64_t)> list; // first record of a list
    std::function<std::string(const CommandElement*)> text;
};

// These numbers index the list heads in ParseViewOf and the record sizes in BoundedWalk::List, so
// all three orders must change together.
const int kItem = 0, kAction = 1, kTransact = 2, kAlertAction = 3, kAlert = 4;

// The lambdas keep the bare parse pointer, so the view must not be used after the parse is freed.
View ParseViewOf(const DescParseContext* parse) {
    View v;
    v.judge = [parse](std::uint64_t ref) -> const JudgeCell* {
        // Only the low 16 bits of a reference carry the rule number. Number 0 means no rule, so
        // the loop is not entered and the result is null, just as a zero address gives null in
        // ModelView.
        for (const JudgeRecord* j = parse->judges; j && (ref & 0xFFFF); j = j->next) {
            if ((j->number & 0xFFFF) == static_cast<std::int32_t>(ref & 0xFFFF)) {
                return j->program;
            }
        }
        return nullptr;
    };
    v.list = [parse](int kind, std::uint64_t ref) -> const void* {
        // Ordered as kItem, kAction, kTransact, kAlertAction, kAlert; another order would make the
        // search look up a number in the wrong kind of list.
        const RuleList* heads[] = {parse->itemLists, parse->actionLists, parse->transactLists,
                                   parse->alertActionLists, parse->alertLists};
        for (const RuleList* l = heads[kind]; l && (ref & 0xFFFF); l = l->next) {
            if ((l->number & 0xFFFF) == static_cast<std::int32_t>(ref & 0xFFFF)) {
                return l->first;
            }
        }
        return nullptr;
    };
    v.text = [parse](const CommandElement* e) {
        for (const CommandStringRecord* s = parse->commandStrings; s; s = s->next) {
            if (s->number == static_cast<std::int32_t>(e->payload.stringNumber)) {
                // Built from the stored length and not up to a NUL, because the block side does
                // the same and a NUL counted in the length must show up in both.
                return std::string(s->text, static_cast<std::size_t>(s->length));
            }
        }
        return std::string("none");
    };
    return v;
}

// After relocation the references are addresses, so they only need a cast and zero becomes null.
// For a command string, extra holds the address of the text and payload.stringNumber its byte
// length instead of its number.
View ModelView() {
    View v;
    v.judge = [](std::uint64_t ref) { return reinterpret_cast<const JudgeCell*>(ref); };
    v.list = [](int, std::uint64_t ref) { return reinterpret_cast<const void*>(ref); };
    v.text = [](const CommandElement* e) {
        return e->extra ? std::string(reinterpret_cast<const char*>(e->extra), e->payload.stringNumber)
                        : std::string("none");
    };
    return v;
}

// Follows references into the lists they name, so the output shows contents and not the numbers or
// addresses that differ between the two forms. Alerts lead to alert actions, those to transacts,
// those to actions, and items and actions name no further list, so the recursion is at most four
// levels deep.
std::string RenderList(const View& v, int kind, std::uint64_t ref) {
    std::string out = "[";
    // The walk uses the link part that the record kinds have in common; the kind then decides
    // which full record to cast to. A missing list renders as "[]".
    for (auto* r = static_cast<const RuleRecordLink*>(v.list(kind, ref)); r; r = r->next) {
        switch (kind) {
        case kItem: {
            auto* i = reinterpret_cast<const ItemRecord*>(r);
            out += "item " + std::to_string(i->optionValue) + " " + Program(v.judge(i->disabledJudge)) + "/" +
                   Program(v.judge(i->hiddenJudge)) + "/" + Program(v.judge(i->thirdJudge));
            break;
        }
        case kAction: {
            auto* a = reinterpret_cast<const ActionRecord*>(r);
            out += "action " + std::to_string(a->target) + " " + std::to_string(a->targetKind) + " " +
                   std::to_string(a->value);
            break;
        }
        case kTransact: {
            auto* t = reinterpret_cast<const TransactRecord*>(r);
            out += "transact " + Program(v.judge(t->judge)) + RenderList(v, kAction, t->actionList);
            break;
        }
        case kAlertAction: {
            auto* a = reinterpret_cast<const AlertActionRecord*>(r);
            // The key is cut to a signed 16-bit number before printing, so bits above those do not
            // take part in the comparison.
            out += "alertaction " + std::to_string(static_cast<std::int16_t>(a->key)) + " " +
                   std::to_string(a->pageId) + " " + std::to_string(a->controlId) +
                   RenderList(v, kTransact, a->transactList);
            break;
        }
        // Only kAlert is left here; a new kind without its own case would be read as an
        // AlertRecord.
        default: {
            auto* a = reinterpret_cast<const AlertRecord*>(r);
            out += "alert " + std::to_string(a->messageId) + " " + std::to_string(a->icon) + " " +
                   std::to_string(a->buttons) + " " + std::to_string(a->timing) + " " +
                   Program(v.judge(a->judge)) + RenderList(v, kAlertAction, a->alertActionList);
            break;
        }
        }
        out += "; ";
    }
    return out + "]";
}

// Programs and lists are written out in full at each use, so a list shared by two records appears
// twice. Equal text therefore proves equal content, not sharing; SharedTransactListIsConvertedOnce
// tests the sharing.
std::string RenderExclusive(const View& v, const ExclusiveRecord* x) {
    return std::to_string(x->key) + " " + Program(v.judge(x->disabledJudge)) + "|" +
           Program(v.judge(x->hiddenJudge)) + "|" + RenderList(v, kItem, x->itemList) +
           RenderList(v, kAlert, x->alertList) + RenderList(v, kTransact, x->transactList) +
           RenderList(v, kTransact, x->secondTransactList) + "|" + Program(v.judge(x->lastJudge));
}

// Declared ahead because elements and blocks contain one another: RenderElements calls RenderBlock
// for a nested block, and RenderBlock renders its two element lists.
std::string RenderBlock(const View& v, const CommandBlock* block);

std::string RenderElements(const View& v, const CommandElement* e) {
    std::string out;
    for (; e; e = e->next) {
        // The kind is printed for each element, so one that carries no payload text still shows
        // its place in the list.
        out += "(" + std::to_string(e->kind) + " ";
        // The kind says which payload member is in use, so the payload must not be read before the
        // kind is known.
        if (e->kind == kElementOptionCommand) {
            out += std::to_string(e->payload.item.key) + "/" + std::to_string(e->payload.item.aliasKey);
        } else if (e->kind == kElementCommandString) {
            out += v.text(e);
        } else if (e->kind == kElementBlock) {
            out += RenderBlock(v, e->payload.block);
        }
        out += ")";
    }
    return out;
}

std::string RenderBlock(const View& v, const CommandBlock* block) {
    // A null block gives "none" while a block with two empty lists gives braces, which keeps an
    // absent command group apart from an empty one.
    if (!block) {
        return "none";
    }
    return "{" + Program(v.judge(block->judge)) + RenderElements(v, block->first) + " else " +
           RenderElements(v, block->second) + "}";
}

// Keeps null and empty text apart: null gives none, empty text gives two quotation marks.
std::string Text(const char* s) {
    return s ? "\"" + std::string(s) + "\"" : "none";
}

// Leaves out the link and the rules pointer, which have no equal form on both sides.
// BundledModelReadsTheSameAsItsParse checks the rules pointer by itself.
std::string RenderEntry(const UiEntry* e) {
    std::string out = std::to_string(e->key) + " " + std::to_string(e->aliasKey) + " " +
                      std::to_string(e->itemId) + " " + std::to_string(e->typeWord) + " " +
                      std::to_string(e->defaultValue);
    if (e->optionCommand) {
        out += " cmd " + Text(e->optionCommand->prefix) + Text(e->optionCommand->suffix);
    }
    if (!e->options) {
        return out;
    }
    // What options points to depends on the type word alone, so the cast below must follow this
    // answer.
    switch (UiRecordKindOf(e->typeWord)) {
    case UiRecordKind::OptionList:
        for (auto* o = static_cast<const UiOption*>(e->options); o; o = o->next) {
            out += " [" + std::to_string(o->value) + Text(o->invocation);
            // The layout tells what list1 and list2 hold and whether widthOrCount is a page width
            // or a number of list elements. The plain layout prints the value and the text only.
            UiOptionLayout layout = UiOptionLayoutOf(e->typeWord);
            if (layout == UiOptionLayout::Page) {
                out += std::to_string(o->widthOrCount) + "x" + std::to_string(o->length);
                for (auto* p = static_cast<const PageValueRecord*>(o->list1); p; p = p->next) {
                    // Of the page numbers only the sixth is printed, so a difference in the first
                    // five would not show here.
                    out += " p" + std::to_string(p->resolution) + "," + std::to_string(p->orientation) + "," +
                           std::to_string(p->numbers[5]);
                }
            } else if (layout == UiOptionLayout::Slot) {
                // For this layout list1 is an array of 16-bit values with widthOrCount elements,
                // and it may be null.
                for (int i = 0; o->list1 && i < o->widthOrCount; ++i) {
                    out += " s" + std::to_string(static_cast<const std::uint16_t*>(o->list1)[i]);
                }
            } else if (layout == UiOptionLayout::Font) {
                // list1 and list2 are parallel arrays: pair i takes its left name from the first
                // and its right name from the second.
                for (int i = 0; i < o->widthOrCount; ++i) {
                    out += " " + Text(static_cast<char* const*>(o->list1)[i]) + "=" +
                           Text(static_cast<char* const*>(o->list2)[i]);
                }
            }
            out += "]";
        }
        break;
    case UiRecordKind::Boolean: {
        auto* b = static_cast<const BooleanValueRecord*>(e->options);
        out += " bool " + std::to_string(b->defaultValue) + Text(b->trueText) + Text(b->falseText);
        break;
    }
    case UiRecordKind::Numeric: {
        auto* n = static_cast<const NumericValueRecord*>(e->options);
        out += " num " + std::to_string(n->defaultValue) + " " + std::to_string(n->minimum) + " " +
               std::to_string(n->maximum);
        break;
    }
    case UiRecordKind::String: {
        auto* s = static_cast<const StringValueRecord*>(e->options);
        out += " str " + std::to_string(s->defaultValue) + " " + std::to_string(s->length);
        break;
    }
    case UiRecordKind::None:
        break;
    }
    return out;
}

std::string RenderFonts(FontIdEntry* const* list, std::int32_t count) {
    std::string out = std::to_string(count) + ":";
    // Stops at the first null slot, as the writer of the block does, but prints the stored count
    // ahead of the names. A list of three with its second slot empty gives "3:" and a single name.
    for (std::int32_t i = 0; list && i < count && list[i]; ++i) {
        out += " " + std::to_string(list[i]->id) + Text(list[i]->name);
    }
    return out;
}

// Everything a reader of the model sees, in a stable order: alias entries and the others each
// in their own order (the block moves alias entries to the front).
std::vector<std::string> Render(const View& v, const ModelDescHeader* header,
                                const ExclusiveRecord* exclusives) {
    std::vector<std::string> out;
    // Records only whether a version is present; its characters are compared in the tests.
    out.push_back(std::u16string_view(header->fileVersion).size() ? "version" : "no version");
    for (int pass = 0; pass < 2; ++pass) {
        for (const UiEntry* e = header->entries; e; e = e->next) {
            // Pass 0 takes the entries with a nonzero aliasKey, pass 1 those with zero. Without
            // the two passes, a parse with alias entries between the others would differ from its
            // block in order alone.
            if ((e->aliasKey != 0) == (pass == 0)) {
                out.push_back(RenderEntry(e));
            }
        }
    }
    for (const ExclusiveRecord* x = exclusives; x; x = x->next) {
        out.push_back(RenderExclusive(v, x));
    }
    // Empty group slots are rendered too, as "none", so a group moved to another slot shows up as
    // a difference.
    for (const CommandBlock* group : header->commandGroups) {
        out.push_back(RenderBlock(v, group));
    }
    out.push_back(RenderFonts(header->deviceFonts, header->deviceFontCount));
    out.push_back(RenderFonts(header->fontCartridges, header->fontCartridgeCount));
    return out;
}

// --- A walk of a relocated block that every reader could make: every address it meets must lie
// inside the block, every text must end inside it, and every walk must end.

class BoundedWalk {
  public:
    // Takes the size of the whole block with its stamp; hi_ is the address just past the last
    // byte.
    BoundedWalk(const ModelDescription* model, std::uint32_t size)
        : lo_(reinterpret_cast<const BYTE*>(model)), hi_(lo_ + size), model_(model) {}

    // Needs a relocated block, since it follows links as addresses. ok_ stays false after the
    // first failure and Step then refuses to go on, so the remaining calls end quickly and the
    // result is the verdict on the whole model.
    bool Run() {
        const ModelDescHeader& h = model_->header;
        for (const UiEntry* e = h.entries; Step(e, sizeof *e); e = e->next) {
            Entry(e);
        }
        // Runs through the item slot arrays as one stretch, from the start of lowItems to the end
        // of workItems. The end is fixed, so range checks do without the step budget; null slots
        // are normal.
        for (const UiEntry* const* slot = h.lowItems; slot < h.workItems + kWorkItemSlots; ++slot) {
            ok_ = ok_ && (!*slot || In(*slot, sizeof(UiEntry)));
        }
        for (const ExclusiveRecord* x = h.exclusives; Step(x, sizeof *x); x = x->next) {
            Judge(x->disabledJudge);
            Judge(x->hiddenJudge);
            Judge(x->lastJudge);
            List(kItem, x->itemList);
            List(kAlert, x->alertList);
            List(kTransact, x->transactList);
            List(kTransact, x->secondTransactList);
        }
        Wide(h.uiResDllName);
        Wide(h.duzDepDllName);
        for (const CommandBlock* group : h.commandGroups) {
            Block(group, 0);
        }
        Fonts(h.deviceFonts, h.deviceFontCount);
        Fonts(h.fontCartridges, h.fontCartridgeCount);
        return ok_;
    }

  private:
    bool In(const void* p, std::size_t bytes) const {
        auto* b = static_cast<const BYTE*>(p);
        // The position is checked against both ends before the subtraction, so the difference
        // cannot be negative. Comparing the size with the room left avoids adding a huge size to
        // the pointer, which could wrap.
        return b >= lo_ && b <= hi_ && bytes <= static_cast<std::size_t>(hi_ - b);
    }
    // Whether a walk may go on to p: inside the block and within the step budget.
    bool Step(const void* p, std::size_t bytes) {
        // Null is the normal end of a list and leaves ok_ alone, so callers can use the result as
        // their loop condition.
        if (!p || !ok_) {
            return false;
        }
        // An address outside the block or the millionth step fails the walk. The steps are counted
        // over the whole run, so a ring of links that are each in range is still caught.
        ok_ = In(p, bytes) && ++steps_ < 1000000;
        return ok_;
    }
    void Text(const char* s) {
        ok_ = ok_ &&
              (!s || (In(s, 1) &&
                      std::memchr(s, 0, static_cast<std::size_t>(hi_ - reinterpret_cast<const BYTE*>(s)))));
    }
    void Wide(const WCHAR* s) {
        // Ends either on the terminating zero or on the first character outside the block; the
        // range check after the loop tells the two apart.
        for (; ok_ && s && In(s, 2) && *s; ++s) {
        }
        ok_ = ok_ && (!s || In(s, 2));
    }
    void Judge(std::uint64_t address) {
        auto* cells = reinterpret_cast<const JudgeCell*>(address);
        // The range check comes before the cell is read, so a program without an end operator
        // fails at the block's edge. Address 0 means no Judge and passes.
        for (; Step(cells, sizeof *cells) && !(cells->kind == kCellOperator && cells->value == kOpEnd);
             ++cells) {
        }
    }
    void List(int kind, std::uint64_t address) {
        static constexpr std::size_t kSizes[] = {sizeof(ItemRecord), sizeof(ActionRecord),
                                                 sizeof(TransactRecord), sizeof(AlertActionRecord),
                                                 sizeof(AlertRecord)};
        // The full size of the record's kind is checked before its link or fields are read.
        // Checking the link part alone would let the later fields of a record at the block's end
        // lie outside.
        for (auto* r = reinterpret_cast<const RuleRecordLink*>(address); Step(r, kSizes[kind]); r = r->next) {
            if (kind == kItem) {
                auto* i = reinterpret_cast<const ItemRecord*>(r);
                Judge(i->disabledJudge);
                Judge(i->hiddenJudge);
                Judge(i->thirdJudge);
            } else if (kind == kTransact) {
                Judge(reinterpret_cast<const TransactRecord*>(r)->judge);
                List(kAction, reinterpret_cast<const TransactRecord*>(r)->actionList);
            } else if (kind == kAlertAction) {
                List(kTransact, reinterpret_cast<const AlertActionRecord*>(r)->transactList);
            } else if (kind == kAlert) {
                Judge(reinterpret_cast<const AlertRecord*>(r)->judge);
                List(kAlertAction, reinterpret_cast<const AlertRecord*>(r)->alertActionList);
            }
        }
    }
    void Entry(const UiEntry* e) {
        // A missing pair is allowed. The pair itself must lie inside the block before its two text
        // pointers are read.
        if (e->optionCommand && Step(e->optionCommand, sizeof(OptionCommandPair))) {
            Text(e->optionCommand->prefix);
            Text(e->optionCommand->suffix);
        }
        // Only the range is checked here; Run walks the contents of the Exclusive records from the
        // header's own list.
        ok_ = ok_ && (!e->rules || In(e->rules, sizeof(ExclusiveRecord)));
        if (!e->options) {
            return;
        }
        switch (UiRecordKindOf(e->typeWord)) {
        case UiRecordKind::OptionList: {
            UiOptionLayout layout = UiOptionLayoutOf(e->typeWord);
            // The record size depends on the type word, so the size checked must be that of the
            // layout whose fields are read below.
            for (auto* o = static_cast<const UiOption*>(e->options); Step(o, UiOptionSize(e->typeWord));
                 o = o->next) {
                Text(o->invocation);
                if (layout == UiOptionLayout::Page) {
                    for (auto* p = static_cast<const PageValueRecord*>(o->list1); Step(p, sizeof *p);
                         p = p->next) {
                    }
                } else if (layout == UiOptionLayout::Slot) {
                    // Two bytes for each 16-bit value. The array has no links to follow, so its
                    // range is all there is to check.
                    ok_ = ok_ && (!o->list1 || In(o->list1, 2 * static_cast<std::size_t>(o->widthOrCount)));
                } else if (layout == UiOptionLayout::Font) {
                    for (void* names : {o->list1, o->list2}) {
                        // The array of pointers must be inside before a name is taken from it, and
                        // each name is then checked by itself. The two arrays are tested apart, so
                        // one may be null.
                        if (names && Step(names, 8 * static_cast<std::size_t>(o->widthOrCount))) {
                            for (int i = 0; i < o->widthOrCount; ++i) {
                                Text(static_cast<char* const*>(names)[i]);
                            }
                        }
                    }
                }
            }
            return;
        }
        case UiRecordKind::Boolean:
            if (Step(e->options, sizeof(BooleanValueRecord))) {
                Text(static_cast<const BooleanValueRecord*>(e->options)->trueText);
                Text(static_cast<const BooleanValueRecord*>(e->options)->falseText);
            }
            return;
        case UiRecordKind::Numeric:
        case UiRecordKind::String:
            Step(e->options, sizeof(StringValueRecord));
            return;
        case UiRecordKind::None:
            // An entry that has options but a type without any record kind cannot be read, so it
            // counts as a failure.
            ok_ = false;
            return;
        }
    }
    void Block(const CommandBlock* block, int depth) {
        // The depth limit bounds the stack used by nested blocks, which the step budget alone
        // would allow to grow far larger.
        if (!Step(block, sizeof *block) || depth > 2000) {
            return;
        }
        Judge(block->judge);
        for (const CommandElement* list : {block->first, block->second}) {
            // Elements differ in length by kind, so the check grows as more is known: 16 bytes for
            // the link and kind, 24 when the payload names a block, 32 when extra is read as well.
            // Asking for 32 at once would reject a short element at the end of the block.
            for (const CommandElement* e = list; Step(e, 16); e = e->next) {
                if (e->kind == kElementCommandString && Step(e, 32) && e->extra) {
                    // The text is counted and needs no NUL, so only its range matters. Assigning
                    // ok_ outright loses nothing, because Step has just returned true and ok_ was
                    // therefore true.
                    ok_ = In(reinterpret_cast<const void*>(e->extra), e->payload.stringNumber);
                } else if (e->kind == kElementBlock && Step(e, 24)) {
                    Block(e->payload.block, depth + 1);
                }
            }
        }
    }
    void Fonts(FontIdEntry* const* list, std::int32_t count) {
        // Eight bytes for each pointer. A negative count turns into a huge size in the cast and
        // fails the range check, so the loop below never sees one.
        if (!list || !Step(list, 8 * static_cast<std::size_t>(count))) {
            return;
        }
        for (std::int32_t i = 0; i < count && list[i]; ++i) {
            if (Step(list[i], sizeof(FontIdEntry))) {
                Text(list[i]->name);
            }
        }
    }

    const BYTE* lo_;
    const BYTE* hi_;
    const ModelDescription* model_;
    bool ok_ = true;
    long steps_ = 0;
};

// A parse with hand-made entries appended (records freed with the parse).
UiEntry* AddEntry(DescParseContext* parse, std::int16_t key, std::uint16_t itemId, std::uint16_t typeWord) {
    // The zeroed record has no alias key and no options, so it counts as a plain entry with
    // nothing to share.
    auto* entry = static_cast<UiEntry*>(AllocZeroed(sizeof(UiEntry)));
    entry->key = key;
    entry->itemId = itemId;
    entry->typeWord = typeWord;
    // Walks to the address of the last link and not to the last record, so an empty list needs no
    // case of its own. Adding at the end keeps the entries in the order of the calls.
    UiEntry** tail = &parse->header->entries;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = entry;
    return entry;
}

// --- Layout.

TEST_F(ModelImage, WithoutEntriesTheListWordAndEverySlotStayZero) {
    // The Judge gives the block a rule section, so an empty list of entries is tested in a block
    // that is not otherwise empty.
    BlockPtr block = BuildBlock("*FileVersion: 6.62\n*Judge 1=J: VPD_OptionHDD == 0\n");
    ASSERT_NE(block, nullptr);
    std::uint32_t total = TotalOf(block.get());
    // Relocated before the checks on purpose: a zero word means nothing is there and must stay
    // zero. If the block's address were added to it, it would turn into a pointer to the header.
    ASSERT_TRUE(DescRelocate(block.get(), total));
    EXPECT_EQ(block->header.entries, nullptr);
    for (std::uint32_t at = 48; at < offsetof(ModelDescHeader, uiResDllName); at += 8) {
        ASSERT_EQ(WordAt(block.get(), at), 0u) << "slot at " << at;
    }
}

TEST_F(ModelImage, ItemSlotsLieAtTheirFixedOffsets) {
    ParsePtr parse = ParseText("");
    ASSERT_NE(parse, nullptr);
    // Item id and the byte position of its slot; ids without a slot are found by a search.
    const struct {
        // The slots are 8 bytes wide and lie in three runs: items 1 to 696 from 48, 10001 to 10434
        // from 5616, and 697 to 1543 from 9088. Item 696 is at 48 + 695 * 8 = 5608, item 10434 at
        // 5616 + 433 * 8 = 9080, and item 1543 at 9088 + 846 * 8 = 15856. The ids 0, 1544, 10000
        // and 10435 lie just outside the runs.
        std::uint16_t item;
        std::uint32_t slot;
    } kCases[] = {{1, 48},       {696, 5608}, {10001, 5616}, {10434, 9080}, {697, 9088},
                  {1543, 15856}, {0, 0},      {1544, 0},     {10000, 0},    {10435, 0}};
    // The keys count up from 100, so no two of the added entries share one.
    std::int16_t key = 100;
    for (const auto& c : kCases) {
        // A Numeric entry, or a String one on a field of text.
        AddEntry(parse.get(), key++, c.item,
                 ItemKindSuitsField(kUiNumeric, FieldIdOf(c.item)) ? kUiNumeric : kUiString);
    }
    BlockPtr block = BuildBlock(std::move(parse));
    ASSERT_NE(block, nullptr);
    // None of these entries is an alias, so the block keeps their order and entries[i] belongs to
    // kCases[i].
    std::vector<std::uint32_t> entries = EntryOffsets(block.get());
    ASSERT_EQ(entries.size(), std::size(kCases));
    std::set<std::uint32_t> slotsUsed;
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        if (kCases[i].slot) {
            // The block is not relocated yet, so a slot holds the entry's offset and not its
            // address.
            EXPECT_EQ(WordAt(block.get(), kCases[i].slot), entries[i]) << "item " << kCases[i].item;
            slotsUsed.insert(kCases[i].slot);
        }
    }
    for (std::uint32_t at = 48; at < offsetof(ModelDescHeader, uiResDllName); at += 8) {
        // Catches an entry without a slot that was written into a neighbouring one, such as item
        // 1544 into the place after 1543.
        if (!slotsUsed.count(at)) {
            ASSERT_EQ(WordAt(block.get(), at), 0u) << "slot at " << at;
        }
    }
    EXPECT_TRUE(DescRelocate(block.get(), TotalOf(block.get())));
}

TEST_F(ModelImage, FileVersionKeepsFourteenCharacters) {
    // Twenty characters go in. Comparing the whole string also proves that a terminator follows
    // the fourteenth.
    BlockPtr block = BuildBlock("*FileVersion: 12345678901234567890\n");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::u16string(block->header.fileVersion), u"12345678901234");
}

// The room functions and the writers agree byte for byte; the header's total is the header, the
// three sections and the stamp, and nothing is written past what the sections announced.
TEST_F(ModelImage, SectionsFillExactlyTheRoomTheyAnnounce) {
    // Ranges from an empty description, with no rules and no entries, through the full one and the
    // bundled model to a short text with one Judge and one entry.
    const std::string texts[] = {"", kRichDescription, gryn::test::BundledModelText(),
                                 "*Judge 1=J: VPD_OptionHDD == 0\n*OpenUI *VPD_vdmBiDirect: Boolean\n"};
    for (const std::string& text : texts) {
        ParsePtr parse = ParseText(text);
        ASSERT_NE(parse, nullptr);
        // The sizes are taken from the parse before anything is written, and the checks on the
        // writers below compare against them.
        std::uint64_t rules = DescSizeRules(parse.get());
        std::uint64_t ui = DescSizeUi(parse.get());
        std::uint64_t strings = DescSizeStrings(parse.get());
        std::uint32_t total = DescImageSize(parse.get());
        ASSERT_EQ(total, kModelHeaderSize + rules + ui + strings + kStampSize);
        ASSERT_EQ(total % 8, 0u);

        // Allocated and filled by hand so that the end of each section can be seen. The writers
        // are called directly here, so the test sets the header's total itself.
        auto* block = static_cast<ModelDescription*>(AllocZeroed(total));
        block->header.totalSize = total;
        DescFlattenState state{};
        // Each writer starts where the one before it ended, and all three get the same state, so
        // they must run in the order rules, UI, strings.
        std::uint32_t end = DescFlattenRules(block, kModelHeaderSize, parse.get(), &state);
        EXPECT_EQ(end, kModelHeaderSize + rules);
        end = DescFlattenUi(block, end, parse.get(), &state);
        EXPECT_EQ(end, kModelHeaderSize + rules + ui);
        end = DescFlattenStrings(block, end, parse.get(), &state);
        EXPECT_EQ(end, total - kStampSize);
        // Read before the state is freed, and needed besides the offsets, because the state
        // reports failure on its own.
        EXPECT_FALSE(state.failed);
        DescFreeFlattenState(&state);
        FreeGlobal(block);

        // The parse is given away only now, since the size functions and the writers above still
        // needed it.
        BlockPtr built = BuildBlock(std::move(parse));
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(TotalOf(built.get()), total);
        const auto* stamp = ImageStampOf(built.get(), total);
        EXPECT_EQ(stamp->magic, kModelImageMagic);
        EXPECT_EQ(stamp->format, kModelImageFormat);
        EXPECT_TRUE(DescCheckImage(built.get(), total));
    }
}

// Alias entries go first in description order; each takes the option block of the first
// non-alias entry of its lookup key, read alike, else none.
TEST_F(ModelImage, AliasEntriesShareTheirItemsOptionBlock) {
    const char kText[] = "*OpenUI *VPD_vdmVovEvozir: PickOne\n"
                         "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
                         "*CloseUI: *VPD_vdmVovEvozir\n"
                         "*OpenUI *VPD_vdmBiDirect: Boolean\n"
                         "*VPD_vdmBiDirect True: \"on\"\n"
                         "*CloseUI: *VPD_vdmBiDirect\n"
                         "*OpenUI *VPD_IDC_BASIC_BMP_PRINTER: Identity *VPD_vdmBiDirect\n"
                         "*CloseUI: *VPD_IDC_BASIC_BMP_PRINTER\n"
                         "*OpenUI *VPD_vdmVovEvozir 2: PickOne\n"
                         "*CloseUI: *VPD_vdmVovEvozir\n";
    // Changes to the parse before building, and whether the Identity and the alternative entry
    // keep their item's block.
    const struct {
        const char* name;
        // Gets the entries in parse order: 0 and 1 are the two items, 2 is the Identity entry and
        // 3 the alternative. The key 0x7777 belongs to none of them, so the lookup for the
        // Identity entry finds nothing.
        std::function<void(std::vector<UiEntry*>&)> change;
        bool identityShares;
        bool alternativeShares;
    } kCases[] = {
        {"as written", [](std::vector<UiEntry*>&) {}, true, true},
        {"no entry bears the Identity's key", [](std::vector<UiEntry*>& e) { e[2]->aliasKey = 0x7777; },
         false, true},
        {"the alternative reads another type", [](std::vector<UiEntry*>& e) { e[3]->typeWord = kUiBoolean; },
         true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ParsePtr parse = ParseText(kText);
        ASSERT_NE(parse, nullptr);
        std::vector<UiEntry*> entries = EntriesOf(parse.get());
        ASSERT_EQ(entries.size(), 4u);
        // A nonzero alias key is what makes these two alias entries; without it the changes below
        // would test nothing.
        ASSERT_NE(entries[2]->aliasKey, 0);
        ASSERT_NE(entries[3]->aliasKey, 0);
        // Edits the records in place, so it must run before the parse is moved into BuildBlock.
        c.change(entries);
        BlockPtr block = BuildBlock(std::move(parse));
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(DescRelocate(block.get(), TotalOf(block.get())));
        std::vector<const UiEntry*> order;
        for (const UiEntry* e = block->header.entries; e; e = e->next) {
            order.push_back(e);
        }
        ASSERT_EQ(order.size(), 4u);
        // Identity, alternative, then the two items.
        EXPECT_NE(order[0]->typeWord & kUiIdentity, 0);
        // The 2 is the number written after the keyword in the description's second *OpenUI for
        // this item.
        EXPECT_EQ(order[1]->aliasKey, 2);
        EXPECT_EQ(order[2]->key, order[1]->key);
        // The block moves the aliases to the front, so parse places 2, 3, 0, 1 become 0, 1, 2, 3.
        // The Identity entry is compared with the Boolean item at 3, the alternative with the
        // PickOne item at 2.
        EXPECT_EQ(order[0]->options == order[3]->options, c.identityShares);
        EXPECT_EQ(order[1]->options == order[2]->options, c.alternativeShares);
        // Both items must have options of their own; otherwise two nulls would pass as a shared
        // block.
        EXPECT_NE(order[2]->options, nullptr);
        EXPECT_NE(order[3]->options, nullptr);
        if (!c.identityShares) {
            EXPECT_EQ(order[0]->options, nullptr);
        }
        if (!c.alternativeShares) {
            EXPECT_EQ(order[1]->options, nullptr);
        }
        // The slot of an item holds its non-alias entry.
        EXPECT_EQ(*HeaderItemSlot(&block->header, order[2]->itemId), order[2]);
    }
}

TEST_F(ModelImage, FontListStopsAtItsFirstEmptyEntry) {
    ParsePtr parse = ParseText("*DeviceFonts: IDList { {\"F1\" 1} {\"F2\" 2} {\"F3\" 3} }\n");
    ASSERT_NE(parse, nullptr);
    ASSERT_EQ(parse->header->deviceFontCount, 3);
    // A reference to the array slot itself, so that setting it to null changes the parse and not a
    // copy of the pointer.
    FontIdEntry*& second = parse->header->deviceFonts[1];
    // The name is freed first because its only pointer is in the record freed next.
    FreeGlobal(second->name);
    FreeGlobal(second);
    second = nullptr;
    BlockPtr block = BuildBlock(std::move(parse));
    // "F1" and its NUL take 3 bytes, rounded up to 8, which is the 8 in the expected size. Neither
    // the emptied second font nor the third behind it adds a record.
    ASSERT_NE(block, nullptr);
    // One record and its name, then the three words of the array.
    EXPECT_EQ(TotalOf(block.get()), kModelHeaderSize + 8 + sizeof(FontIdEntry) + 3 * 8 + kStampSize);
    ASSERT_TRUE(DescRelocate(block.get(), TotalOf(block.get())));
    const ModelDescHeader& h = block->header;
    // The count stays 3 although one font was written, so a reader must stop at a null slot as
    // well as at the count.
    EXPECT_EQ(h.deviceFontCount, 3);
    ASSERT_NE(h.deviceFonts, nullptr);
    ASSERT_NE(h.deviceFonts[0], nullptr);
    EXPECT_EQ(h.deviceFonts[0]->id, 1);
    EXPECT_STREQ(h.deviceFonts[0]->name, "F1");
    EXPECT_EQ(h.deviceFonts[1], nullptr);
    EXPECT_EQ(h.deviceFonts[2], nullptr);
    EXPECT_EQ(h.fontCartridges, nullptr);
}

// --- Rules.

TEST_F(ModelImage, SharedTransactListIsConvertedOnce) {
    BlockPtr block =
        BuildBlock("*Judge 1=J1: VPD_IDC_PRESET_CHOICE_PAPERSIZE == IDS_PAPERSIZE_A4\n"
                   "*Action 1=A1: {VPD_IDC_EDIT_CHOICE_DUPLEX 0}\n"
                   "*Transact 1=T1: {{J1 A1} {NULL A1}}\n"
                   "*Exclusive: {VPD_IDC_PRESET_CHOICE_PAPERSIZE NULL NULL NULL NULL T1 NULL J1}\n"
                   "*Exclusive: {VPD_IDC_EDIT_CHOICE_DUPLEX J1 NULL NULL NULL T1 T1 NULL}\n");
    ASSERT_NE(block, nullptr);
    // Before relocation the header holds the offset of the first Exclusive record, which the
    // checks below use to read its words directly.
    std::uint32_t first =
        static_cast<std::uint32_t>(WordAt(block.get(), offsetof(ModelDescHeader, exclusives)));
    // Tagged references in the rule section, plain links between the Exclusive records.
    std::uint64_t list = WordAt(block.get(), first + 40);
    // A tagged reference is the offset shifted left by four bits with 1 in the low bits. Offset
    // 16000, for example, becomes 16000 * 16 + 1 = 256001.
    EXPECT_EQ(list & 0xF, 1u);
    // The records are 72 bytes long and follow one another; the transact list is at 40 and the
    // second one at 48. T1 is named three times, and equal words prove that all three lead to one
    // copy.
    EXPECT_EQ(WordAt(block.get(), first + 72 + 40), list);
    EXPECT_EQ(WordAt(block.get(), first + 72 + 48), list);
    EXPECT_EQ(WordAt(block.get(), first), first + 72u);

    ASSERT_TRUE(DescRelocate(block.get(), TotalOf(block.get())));
    const ExclusiveRecord* x = block->header.exclusives;
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->next, nullptr);
    // Linked records also lie side by side, so the link equals the address of the next array
    // element.
    EXPECT_EQ(x->next, x + 1);
    EXPECT_EQ(x->next->next, nullptr);
    EXPECT_EQ(x->transactList, x->next->transactList);
    EXPECT_EQ(x->transactList, x->next->secondTransactList);
    auto* transact = reinterpret_cast<const TransactRecord*>(x->transactList);
    const BYTE* lo = reinterpret_cast<const BYTE*>(block.get());
    const BYTE* hi = lo + TotalOf(block.get());
    ASSERT_TRUE(reinterpret_cast<const BYTE*>(transact) > lo && reinterpret_cast<const BYTE*>(transact) < hi);
    auto* program = reinterpret_cast<const JudgeCell*>(transact->judge);
    // J1 is named by the transact record, by the last field of the first Exclusive and by the
    // first Judge field of the second; all of them must give one program.
    EXPECT_EQ(program, reinterpret_cast<const JudgeCell*>(x->lastJudge));
    EXPECT_EQ(program, reinterpret_cast<const JudgeCell*>(x->next->disabledJudge));
    // The first cell is the field number, the second the low 16 bits of the symbol's value, the
    // third the comparison and the fourth the end.
    EXPECT_EQ(Program(program),
              "1:" +
                  std::to_string(
                      FieldNumber(ModelEntryByName(nullptr, "VPD_IDC_PRESET_CHOICE_PAPERSIZE")->fieldId)) +
                  " 2:" + std::to_string(FindSymbolByName(nullptr, "IDS_PAPERSIZE_A4")->value & 0xFFFF) +
                  " 3:1 3:10 ");
    auto* second = transact->next;
    ASSERT_NE(second, nullptr);
    // NULL in place of a Judge becomes a zero reference and stays zero through relocation, while
    // the action list beside it is still shared with the first record.
    EXPECT_EQ(second->judge, 0u);
    EXPECT_EQ(second->actionList, transact->actionList);
    EXPECT_EQ(second->next, nullptr);
    auto* action = reinterpret_cast<const ActionRecord*>(transact->actionList);
    // The stored target is a signed 16-bit number, so the field id is narrowed the same way before
    // the two are compared.
    EXPECT_EQ(action->target,
              static_cast<std::int16_t>(ModelEntryByName(nullptr, "VPD_IDC_EDIT_CHOICE_DUPLEX")->fieldId));
    EXPECT_EQ(action->next, nullptr);
}

TEST_F(ModelImage, RuleSectionWithAndWithoutExclusiveRecords) {
    // Rules but no Exclusive record: the programs stay reachable from the command blocks.
    BlockPtr withoutExclusive = BuildBlock("*CommandString 1: \"x\"\n"
                                           "*Judge 1=J1: VPD_OptionHDD == 0\n"
                                           "*CommandGroup: JobEnd {\n"
                                           "    Command: J1 { Type: StringType 1 }\n"
                                           "}\n");
    ASSERT_NE(withoutExclusive, nullptr);
    ASSERT_TRUE(DescRelocate(withoutExclusive.get(), TotalOf(withoutExclusive.get())));
    EXPECT_EQ(withoutExclusive->header.exclusives, nullptr);
    const CommandBlock* group = withoutExclusive->header.commandGroups[kGroupJobEnd];
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->first, nullptr);
    ASSERT_EQ(group->first->kind, kElementBlock);
    // The Judge belongs to the nested block, not to the group around it, and its reference must be
    // relocated although no Exclusive record leads to it.
    const CommandBlock* nested = group->first->payload.block;
    EXPECT_EQ(Program(reinterpret_cast<const JudgeCell*>(nested->judge)),
              "1:" + std::to_string(FieldNumber(ModelEntryByName(nullptr, "VPD_OptionHDD")->fieldId)) +
                  " 2:0 3:1 3:10 ");
    ASSERT_NE(nested->first, nullptr);
    EXPECT_EQ(nested->first->payload.stringNumber, 2u); // "x" and its NUL
    EXPECT_STREQ(reinterpret_cast<const char*>(nested->first->extra), "x");

    // Exclusive records but no Judge and no rule list: the rule section stays empty.
    ParsePtr parse = ParseText("*OpenUI *VPD_vdmBiDirect: Boolean\n*CloseUI: *VPD_vdmBiDirect\n"
                               "*Exclusive: {VPD_vdmBiDirect NULL NULL NULL NULL NULL NULL NULL}\n");
    ASSERT_NE(parse, nullptr);
    ASSERT_NE(parse->exclusives, nullptr);
    // The size is zero even though an Exclusive record exists, so the record itself gets no room
    // and the header's list stays null below.
    EXPECT_EQ(DescSizeRules(parse.get()), 0u);
    BlockPtr empty = BuildBlock(std::move(parse));
    ASSERT_TRUE(DescRelocate(empty.get(), TotalOf(empty.get())));
    EXPECT_EQ(empty->header.exclusives, nullptr);
    ASSERT_NE(empty->header.entries, nullptr);
    // The entry's key does have an Exclusive record in the parse, but as none was written the
    // pointer must be null and not lead to a place in another section.
    EXPECT_EQ(empty->header.entries->rules, nullptr);
}

// --- The bundled model through the block.

TEST_F(ModelImage, BundledModelReadsTheSameAsItsParse) {
    std::string text = gryn::test::BundledModelText();
    // The text is parsed twice because BuildBlock takes its parse away, and this one must live on
    // for the comparison.
    ParsePtr parse = ParseText(text);
    ASSERT_NE(parse, nullptr);
    BlockPtr block = BuildBlock(ParseText(text));
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(DescRelocate(block.get(), TotalOf(block.get())));
    const ModelDescHeader& h = block->header;

    // One function renders both sides, each through its own view, so a difference in the lines
    // comes from the data or from how references are followed.
    std::vector<std::string> expected = Render(ParseViewOf(parse.get()), parse->header, parse->exclusives);
    std::vector<std::string> actual = Render(ModelView(), &h, h.exclusives);
    // Checked first because the loop below indexes both lists by the length of the expected one.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i], expected[i]) << "line " << i;
    }
    EXPECT_EQ(std::u16string(h.fileVersion), u"6.62");
    EXPECT_EQ(std::u16string(h.uiResDllName), u"PRNUI1us.DLL");
    // A name the description does not give is null and not an empty string.
    EXPECT_EQ(h.duzDepDllName, nullptr);

    // Each entry's rule word is the first Exclusive record of its key; each slot holds the first
    // non-alias entry of its item.
    std::set<std::uint16_t> items;
    for (const UiEntry* e = h.entries; e; e = e->next) {
        const ExclusiveRecord* first = h.exclusives;
        // Ends on null when no record has the key; the entry's rules must then be null too.
        while (first && first->key != e->key) {
            first = first->next;
        }
        EXPECT_EQ(e->rules, first) << RenderEntry(e);
        // insert reports true only the first time an item id is seen, so later plain entries of
        // the same item are not expected in the slot.
        if (e->aliasKey == 0 && items.insert(e->itemId).second) {
            // Null for an item without a slot. The cast only meets the parameter type; nothing is
            // written through the result.
            if (UiEntry** slot = HeaderItemSlot(const_cast<ModelDescHeader*>(&h), e->itemId)) {
                EXPECT_EQ(*slot, e) << RenderEntry(e);
            }
        }
    }
    // Makes sure the loop met enough different items to mean something; a list cut short would
    // pass its checks too easily.
    EXPECT_GT(items.size(), 40u);
    EXPECT_TRUE(BoundedWalk(block.get(), TotalOf(block.get())).Run());
}

// --- Damaged blocks.

// Each word of a good block replaced by hostile values: the block is refused, or it relocates
// into a model whose every address lies inside it. A refused block is left as it was.
TEST_F(ModelImage, DamagedWordsAreRefusedOrStayInside) {
    BlockPtr good = BuildBlock(kRichDescription);
    ASSERT_NE(good, nullptr);
    std::uint32_t total = TotalOf(good.get());
    // The undamaged block must pass, otherwise the refusals counted below would prove nothing.
    ASSERT_TRUE(DescCheckImage(good.get(), total));
    int refused = 0;
    for (std::uint32_t at = 0; at < total; at += 8) {
        std::uint64_t word = WordAt(good.get(), at);
        // Adding or taking 8 moves a plain offset by one word, and 8 << 4 = 128 does so for a
        // tagged one. Flipping the lowest bit breaks the tag or the alignment. The total, the
        // total less 8 and the header size aim at the edges of the block. A zero word becomes
        // 0x4000 and any other word zero.
        const std::uint64_t kValues[] = {word + 8,
                                         word - 8,
                                         word ^ 1,
                                         word + (8 << 4),
                                         total,
                                         total - 8,
                                         kModelHeaderSize,
                                         (std::uint64_t{total} << 4) | 1,
                                         0xFFFFFFFFFFFFFFFFull,
                                         word ? 0 : 0x4000ull};
        for (std::uint64_t value : kValues) {
            // Some values can equal the word already there, such as the total in the header; that
            // block would be undamaged and rightly accepted.
            if (value == word) {
                continue;
            }
            BlockPtr damaged = CopyBlock(good.get(), total);
            SetWordAt(damaged.get(), at, value);
            if (!DescRelocate(damaged.get(), total)) {
                ++refused;
                // With the one damaged word put back, the block must equal the good one byte for
                // byte. This holds only if relocation finishes its checks before it writes the
                // first address.
                SetWordAt(damaged.get(), at, word);
                ASSERT_EQ(std::memcmp(damaged.get(), good.get(), total), 0) << "word at " << at;
                continue;
            }
            // Acceptance is allowed, since some changes still make a readable model, but then the
            // walk must succeed on it.
            ASSERT_TRUE(BoundedWalk(damaged.get(), total).Run()) << "word at " << at << " = " << value;
        }
    }
    // Guards against a check that accepts nearly everything and leaves the test to the walk alone.
    EXPECT_GT(refused, 1000);
}

// A block cut at any 8-byte boundary, with its total and stamp moved to the new end, is refused:
// something it names now lies beyond it.
TEST_F(ModelImage, TruncatedBlockIsRefusedAtEveryLength) {
    BlockPtr good = BuildBlock(kRichDescription);
    ASSERT_NE(good, nullptr);
    std::uint32_t total = TotalOf(good.get());
    // Copied out because a cut block has lost its own stamp. It is put back unchanged, so its
    // region ends still describe the full length.
    ModelImageStamp stamp = *ImageStampOf(good.get(), total);
    // Steps by single bytes, so lengths that are not a multiple of 8 and lengths shorter than the
    // header are tried as well.
    for (std::uint32_t length = 0; length < total; ++length) {
        BlockPtr cut = CopyBlock(good.get(), length);
        // Below this length the total and the stamp do not both fit, so the cut copy is passed on
        // as it is.
        if (length >= kModelHeaderSize + kStampSize) {
            cut->header.totalSize = length;
            std::memcpy(reinterpret_cast<BYTE*>(cut.get()) + length - kStampSize, &stamp, kStampSize);
        }
        ASSERT_FALSE(DescRelocate(cut.get(), length)) << "length " << length;
    }
}

TEST_F(ModelImage, CyclesAndCrossedFormsAreRefused) {
    BlockPtr good = BuildBlock(kRichDescription);
    ASSERT_NE(good, nullptr);
    std::uint32_t total = TotalOf(good.get());
    std::vector<std::uint32_t> entries = EntryOffsets(good.get());
    ASSERT_GE(entries.size(), 3u);
    // An offset, since the good block is never relocated here; the cases below need the words as
    // they were written.
    std::uint32_t exclusive =
        static_cast<std::uint32_t>(WordAt(good.get(), offsetof(ModelDescHeader, exclusives)));
    // The word at 40 of the first Exclusive record is its transact list, which the description
    // sets to Fix, so there is a real tagged reference to change.
    std::uint64_t tagged = WordAt(good.get(), exclusive + 40);
    // Each case replaces the word at offset "at" by "value". A record's link is its first word, so
    // the offset of an entry or Exclusive record is also that of its link, and writing that same
    // offset there links the record to itself.
    const struct {
        const char* name;
        std::uint32_t at;
        std::uint64_t value;
    } kCases[] = {
        {"last entry links back to the first", entries.back(), entries.front()},
        {"entry links to itself", entries[1], entries[1]},
        {"Exclusive links to itself", exclusive, exclusive},
        {"plain reference where a tagged one belongs", exclusive + 40, tagged >> 4},
        {"tagged reference where a plain one belongs", 40, (std::uint64_t{entries.front()} << 4) | 1},
        {"list head into the header", 40, 48},
        {"list head into the stamp", 40, total - kStampSize},
        {"unaligned list head", 40, entries.front() + 4},
        {"slot naming an entry of another item", offsetof(ModelDescHeader, lowItems), entries.front()},
        {"reserved word set", offsetof(ModelDescHeader, reserved), 1},
        {"negative font count", offsetof(ModelDescHeader, deviceFontCount), 0xFFFFFFFFu},
    };
    for (const auto& c : kCases) {
        // A fresh copy for each case, so that only one thing is wrong at a time and a refusal can
        // be put down to it.
        BlockPtr damaged = CopyBlock(good.get(), total);
        SetWordAt(damaged.get(), c.at, c.value);
        EXPECT_FALSE(DescRelocate(damaged.get(), total)) << c.name;
    }
    // A stamp of another format.
    BlockPtr other = CopyBlock(good.get(), total);
    // The offsets and region ends are still right, so the format number alone must lead to the
    // refusal.
    ImageStampOf(other.get(), total)->format = kModelImageFormat + 1;
    EXPECT_FALSE(DescRelocate(other.get(), total));
    // Region ends that do not fall where the writer's pieces end, or out of order.
    const struct {
        const char* name;
        // Index into the stamp's regionEnds. The shift is signed, in bytes, so that an end can be
        // moved either way.
        int region;
        std::int64_t shift;
    } kRegionCases[] = {{"Judge programs end a word early", kRegionJudges, -8},
                        {"Item records end a record late", kRegionItems, 40},
                        {"Exclusive records end a word late", kRegionExclusives, 8},
                        {"UI section ends a word early", kRegionUi, -8},
                        {"command texts end a word late", kRegionTexts, 8},
                        {"an end past the stamp", kRegionTexts, total}};
    for (const auto& c : kRegionCases) {
        BlockPtr damaged = CopyBlock(good.get(), total);
        std::uint32_t& end = ImageStampOf(damaged.get(), total)->regionEnds[c.region];
        // The sum is formed in 64 bits because of the signed shift, so -8 really lowers the end
        // before it is narrowed back to 32 bits.
        end = static_cast<std::uint32_t>(end + c.shift);
        EXPECT_FALSE(DescRelocate(damaged.get(), total)) << c.name;
    }
}

} // namespace
