// The rule evaluator and node queries, on hand-built compiled records.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/engine/engine_start.h"
#include "settings/model/item_nodes.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"

#include <deque>
#include <vector>

using gryn::test::FieldContext;

namespace {

// A compiled model built by hand: records in stable storage, references as addresses.
struct HandModel {
    HandModel() { model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription))); }
    ~HandModel() { std::free(model); }

    UiEntry* Entry(std::int16_t key, std::uint16_t itemId, std::uint16_t type, bool slot = true) {
        UiEntry& e = entries.emplace_back();
        e = UiEntry{};
        e.key = key;
        e.itemId = itemId;
        e.typeWord = type;
        // Appended at the end of the entry list.
        UiEntry** link = &model->header.entries;
        while (*link) {
            link = &(*link)->next;
        }
        *link = &e;
        if (slot) {
            if (UiEntry** s = HeaderItemSlot(&model->header, itemId)) {
                *s = &e;
            }
        }
        return &e;
    }
    UiOption* Option(UiEntry* e, std::uint16_t value) {
        UiOption& o = options.emplace_back();
        o = UiOption{};
        o.value = value;
        auto** link = reinterpret_cast<UiOption**>(&e->options);
        while (*link) {
            link = &(*link)->next;
        }
        *link = &o;
        return &o;
    }
    std::uint64_t Program(std::vector<JudgeCell> cells) {
        programs.push_back(std::move(cells));
        return reinterpret_cast<std::uint64_t>(programs.back().data());
    }
    ExclusiveRecord* Rules(UiEntry* e) {
        ExclusiveRecord& x = exclusives.emplace_back();
        x = ExclusiveRecord{};
        x.key = e->key;
        e->rules = &x;
        ExclusiveRecord** link = &model->header.exclusives;
        while (*link) {
            link = &(*link)->next;
        }
        *link = &x;
        return &x;
    }
    ItemRecord* Item(ExclusiveRecord* x, std::int16_t option) {
        ItemRecord& i = items.emplace_back();
        i = ItemRecord{};
        i.optionValue = option;
        auto** link = reinterpret_cast<ItemRecord**>(&x->itemList);
        while (*link) {
            link = &(*link)->next;
        }
        *link = &i;
        return &i;
    }

    ModelDescription* model = nullptr;
    std::deque<UiEntry> entries;
    std::deque<UiOption> options;
    std::deque<std::vector<JudgeCell>> programs;
    std::deque<ExclusiveRecord> exclusives;
    std::deque<ItemRecord> items;
    std::deque<TransactRecord> transacts;
    std::deque<ActionRecord> actions;
    std::deque<AlertRecord> alerts;
};

JudgeCell F(std::int16_t field) {
    return {kCellField, field};
}
JudgeCell C(std::int16_t value) {
    return {kCellConstant, value};
}
JudgeCell Op(std::int16_t code) {
    return {kCellOperator, code};
}

struct EvalContext : FieldContext {
    explicit EvalContext(HandModel& hand) {
        context.model = hand.model;
        EXPECT_EQ(AllocEvalStack(&context), 0);
    }
    ~EvalContext() { FreeEvalStack(&context); }
};

// The feature modules' computed fields, counting how often they are asked (registered through the
// feature-module table as the engine registers the store's).
int g_moduleFieldCalls = 0;
std::int32_t CountingModuleField(SettingsContext*, FieldId) {
    ++g_moduleFieldCalls;
    return 0;
}

} // namespace

TEST(RuleEvalTest, ProgramsFollowTheOperatorTable) {
    gryn::test::TempMachine machine;
    HandModel hand;
    EvalContext c(hand);
    struct {
        std::vector<JudgeCell> cells;
        std::int32_t expected;
    } cases[] = {
        {{C(3), C(5), Op(kOpGreater), Op(kOpEnd)}, 0},
        {{C(5), C(3), Op(kOpGreater), Op(kOpEnd)}, 1},
        {{C(5), C(5), Op(kOpGreater), Op(kOpEnd)}, 0},
        {{C(3), C(5), Op(kOpLess), Op(kOpEnd)}, 1},
        {{C(5), C(3), Op(kOpLess), Op(kOpEnd)}, 0},
        {{C(5), C(5), Op(kOpLess), Op(kOpEnd)}, 0},
        {{C(5), C(5), Op(kOpGreaterEqual), Op(kOpEnd)}, 1},
        {{C(4), C(5), Op(kOpLessEqual), Op(kOpEnd)}, 1},
        {{C(0), Op(kOpNot), Op(kOpEnd)}, 1},
        {{C(1), C(0), Op(kOpAnd), Op(kOpEnd)}, 0},
        {{C(1), C(0), Op(kOpOr), Op(kOpEnd)}, 1},
        {{C(2), C(3), Op(kOpNotEqual), Op(kOpEnd)}, 1},
        {{C(7), Op(0), Op(kOpEnd)}, 7}, // an unknown operator is passed over
        {{C(-1), F(12), Op(kOpEqual), Op(kOpEnd)}, 0},
    };
    SetItemValue(c.get(), FieldId::dmCopies, 0xFFFF); // dmCopies -1 as signed 16 bits
    for (const auto& k : cases) {
        EXPECT_EQ(EvaluateRuleProgram(k.cells.data(), c.get()), k.expected);
        EXPECT_EQ(c.work->evalDepth, 0);
    }
    // Unsigned comparison: -1 is greater than 5.
    std::vector<JudgeCell> signedField = {F(12), C(5), Op(kOpGreater), Op(kOpEnd)};
    EXPECT_EQ(EvaluateRuleProgram(signedField.data(), c.get()), 1);
    // Two fields with the same option are equal; a field that does not exist gives 0 and leaves
    // the stack where it was.
    SetItemValue(c.get(), FieldId::dmDuplex, 2);
    SetItemValue(c.get(), FieldId::dmScale, 2); // neither field has a value map
    std::vector<JudgeCell> same = {F(11), F(16), Op(kOpEqual), Op(kOpEnd)};
    EXPECT_EQ(EvaluateRuleProgram(same.data(), c.get()), 1);
    EvalStackPush(c.get(), 42);
    std::vector<JudgeCell> missing = {C(1), F(5000), Op(kOpEqual), Op(kOpEnd)};
    EXPECT_EQ(EvaluateRuleProgram(missing.data(), c.get()), 0);
    EXPECT_EQ(c.work->evalDepth, 1);
    EXPECT_EQ(EvalStackPop(c.get()), 42);
    EXPECT_EQ(EvaluateRuleProgram(nullptr, c.get()), 0);
}

// A compiled program answers as the evaluator does, from the same settings and at any height of
// the shared stack; the programs that only the evaluator runs as it should are left to it.
TEST(RuleEvalTest, CompiledJudgesAnswerAsTheEvaluator) {
    gryn::test::TempMachine machine;
    HandModel hand;
    EvalContext c(hand);
    SetItemValue(c.get(), FieldId::dmCopies, 0xFFFF); // -1 as signed 16 bits
    SetItemValue(c.get(), FieldId::dmDuplex, 2);
    SetItemValue(c.get(), FieldId::dmScale, 2);
    const auto module = static_cast<std::int16_t>(FieldNumber(FieldId::wdmJudgeHookUcf00));
    // Sixteen and seventeen distinct fields, and a stack deeper than a compiled program keeps.
    std::vector<JudgeCell> sixteen = {F(10)};
    for (std::int16_t field = 11; field < 26; ++field) {
        sixteen.insert(sixteen.end(), {F(field), Op(kOpOr)});
    }
    std::vector<JudgeCell> seventeen = sixteen;
    sixteen.push_back(Op(kOpEnd));
    seventeen.insert(seventeen.end(), {F(26), Op(kOpOr), Op(kOpEnd)});
    std::vector<JudgeCell> deep(33, C(1));
    deep.insert(deep.end(), 32, Op(kOpAnd));
    deep.push_back(Op(kOpEnd));
    std::vector<JudgeCell> endless(65536, C(1));
    struct {
        std::vector<JudgeCell> cells;
        bool compiles;
    } const cases[] = {
        {{F(12), C(5), Op(kOpGreater), Op(kOpEnd)}, true},
        {{C(5), F(12), Op(kOpLess), Op(kOpEnd)}, true},
        {{F(11), F(16), Op(kOpEqual), Op(kOpEnd)}, true},
        {{F(11), C(2), Op(kOpEqual), F(16), C(3), Op(kOpNotEqual), Op(kOpAnd), F(11), C(1), Op(kOpEqual),
          Op(kOpOr), Op(kOpNot), F(12), Op(kOpAnd), Op(kOpEnd)},
         true},
        {{C(-1), F(12), Op(kOpEqual), F(11), C(2), Op(kOpLessEqual), Op(kOpAnd), Op(kOpEnd)}, true},
        {{F(11), Op(kOpEnd)}, true},
        {{C(4), C(3), Op(kOpEnd)}, true},
        {{Op(kOpEnd)}, true},
        {{C(1), F(5000), Op(kOpEqual), Op(kOpEnd)}, true},
        {{F(11), C(2), Op(kOpEqual), F(5000), Op(kOpAnd), Op(kOpEnd)}, true},
        {sixteen, true},
        {seventeen, false},
        {deep, false},
        {endless, false},
        {{C(7), Op(0), Op(kOpEnd)}, false},
        {{C(1), Op(kOpAnd), Op(kOpEnd)}, false},
        {{Op(kOpNot), Op(kOpEnd)}, false},
        {{{9, 1}, C(1), Op(kOpEnd)}, false},
        {{F(module), C(0), Op(kOpEqual), Op(kOpEnd)}, false},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(testing::Message() << "case " << k);
        const JudgeCell* program = cases[k].cells.data();
        CompiledJudge judge;
        EXPECT_EQ(CompileJudge(program, &judge), cases[k].compiles);
        EXPECT_EQ(judge.operations.empty(), !cases[k].compiles);
        if (cases[k].cells.front().value == module) {
            continue; // a module's judge is asked by the evaluator alone
        }
        // From an empty stack, and with the shared stack nearly full, where the evaluator drops
        // what does not fit and the compiled program leaves itself to it.
        for (int below : {0, 2, kEvalStackValues - 2}) {
            SCOPED_TRACE(testing::Message() << "below " << below);
            for (int i = 0; i < below; ++i) {
                EvalStackPush(c.get(), 7);
            }
            const std::int32_t expected = EvaluateRuleProgram(program, c.get());
            EXPECT_EQ(c.work->evalDepth, below);
            EXPECT_EQ(EvaluateCompiledJudge(judge, program, c.get()), expected);
            EXPECT_EQ(c.work->evalDepth, below);
            c.work->evalDepth = 0;
        }
    }
    CompiledJudge none;
    EXPECT_FALSE(CompileJudge(nullptr, &none));
    EXPECT_EQ(EvaluateCompiledJudge(none, nullptr, c.get()), 0);
}

// A text field's cell is the length of its text, read whole whatever the field's width: 8-bit
// texts of 9, 17 and 65 bytes and the 64-byte UTF-16 device and form names, empty, short and as
// full as a stored text can be.
TEST(RuleEvalTest, TextFieldCellsAreTheWholeTextsLength) {
    gryn::test::TempMachine machine;
    HandModel hand;
    EvalContext c(hand);
    struct {
        const char* name;
        std::uint16_t field;
        std::size_t full; // the longest text the field keeps
    } const kFields[] = {
        {"vdmJOBPassword", 207, 8}, {"vdmOwnerName", 204, 16}, {"vdmMergeFileName", 205, 64},
        {"dmDeviceName", 1, 31},    {"dmFormName", 20, 31},
    };
    for (const auto& f : kFields) {
        for (std::size_t length : {std::size_t{0}, std::size_t{3}, f.full}) {
            SCOPED_TRACE(testing::Message() << f.name << " " << length);
            std::u16string text;
            for (std::size_t i = 0; i < length; ++i) {
                text.push_back(static_cast<char16_t>(u'1' + i % 9));
            }
            ASSERT_NE(SetFieldText(c.get(), FindField(c.get(), FieldIdOf(f.field)), text.c_str()), nullptr);
            const std::vector<JudgeCell> cell = {F(static_cast<std::int16_t>(f.field)), Op(kOpEnd)};
            EXPECT_EQ(EvaluateRuleProgram(cell.data(), c.get()), static_cast<std::int32_t>(length));
        }
    }
}

TEST(RuleEvalTest, NodesFromSlotsAndTheList) {
    gryn::test::TempMachine machine;
    HandModel hand;
    UiEntry* paper = hand.Entry(100, 8, kUiPickPage);
    hand.Option(paper, 40);
    hand.Option(paper, 41);
    paper->defaultValue = 1;
    hand.Entry(101, 9, kUiNumeric, false); // listed but not in its slot
    UiEntry* control = hand.Entry(102, 1550, kUiPickOne);
    NumericValueRecord numeric{};
    numeric.defaultValue = 77;
    UiEntry* copies = hand.Entry(103, 12, kUiNumeric);
    copies->options = &numeric;
    EvalContext c(hand);

    EXPECT_EQ(LookupFieldNode(FieldId::dmPaperSize, c.get()), paper);
    EXPECT_EQ(LookupFieldNode(FieldId::dmPaperLength, c.get()), nullptr);
    EXPECT_EQ(LookupFieldNode(FieldIdOf(1550), c.get()), control);
    EXPECT_EQ(LookupFieldNode(FieldIdOf(0), c.get()), nullptr);
    EXPECT_EQ(GetNodeType(FieldId::dmPaperSize, c.get()), kUiPickPage);
    EXPECT_EQ(GetNodeValueCount(FieldId::dmPaperSize, c.get()), 2);
    EXPECT_EQ(GetNodeValueCount(FieldId::dmCopies, c.get()), 0);
    EXPECT_EQ(GetNodeValueCount(FieldId::dmDefaultSource, c.get()), -1);
    EXPECT_EQ(GetNodeDefaultValue(FieldId::dmPaperSize, c.get()), 41);
    EXPECT_EQ(GetNodeDefaultValue(FieldId::dmCopies, c.get()), 77);
    std::int16_t index = -5;
    EXPECT_NE(GetNodeValues(FieldId::dmPaperSize, c.get(), &index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FindNodeByKey(102, c.get()), control);
    EXPECT_EQ(FindNode(999, c.get()), nullptr);
    // A field is present with a node that is not hidden.
    EXPECT_EQ(IsFieldPresent(c.get(), FieldId::dmPaperSize), 1);
    EXPECT_EQ(IsFieldPresent(c.get(), FieldId::dmCopies), 1);
    EXPECT_EQ(IsFieldPresent(c.get(), FieldId::dmDefaultSource), 0);
}

TEST(RuleEvalTest, DisabledHiddenAndUsableNodes) {
    gryn::test::TempMachine machine;
    HandModel hand;
    UiEntry* first = hand.Entry(200, 58, kUiPickOne);
    UiEntry* second = hand.Entry(201, 58, kUiPickOne, false);
    ExclusiveRecord* x = hand.Rules(first);
    x->hiddenJudge = hand.Program({F(16), C(1), Op(kOpEqual), Op(kOpEnd)}); // hidden while dmDuplex is 1
    ItemRecord* item = hand.Item(x, 7);
    item->disabledJudge = hand.Program({C(1), Op(kOpEnd)});
    EvalContext c(hand);

    SetItemValue(c.get(), FieldId::dmDuplex, 1);
    EXPECT_EQ(IsOptionHidden(first, 0, c.get()), 1);
    EXPECT_EQ(IsOptionDisabled(first, 0, c.get()), 0);
    EXPECT_EQ(IsOptionDisabled(first, 7, c.get()), 1);
    EXPECT_EQ(IsOptionDisabled(first, 8, c.get()), 0);
    EXPECT_EQ(RuleTestOrTrue(x, 8, c.get()), 1);
    EXPECT_EQ(IsOptionDisabledByKey(200, 7, c.get()), 1);
    EXPECT_EQ(IsOptionDisabledByKey(999, 7, c.get()), -1);
    EXPECT_EQ(EvalOptionRule(FieldId::vdmFuncSelectDuplex, 7, c.get()), 1);
    EXPECT_EQ(EvalOptionRule(FieldId::vdmFuncSelectBooklet, 7, c.get()), -1);
    // The first entry is hidden: the usable node is the next one of the same item.
    EXPECT_EQ(FindUsableFieldNode(FieldId::vdmFuncSelectDuplex, c.get(), 3), second);
    EXPECT_EQ(FindUsableFieldNode(FieldId::vdmFuncSelectDuplex, c.get(), 1), first);
    SetItemValue(c.get(), FieldId::dmDuplex, 2);
    EXPECT_EQ(FindUsableFieldNode(FieldId::vdmFuncSelectDuplex, c.get(), 3), first);
}

TEST(RuleEvalTest, TransactsAlertsAndSharedJudges) {
    gryn::test::TempMachine machine;
    HandModel hand;
    UiEntry* e = hand.Entry(300, 94, kUiPickOne);
    ExclusiveRecord* x = hand.Rules(e);
    // Two Transacts share one false Judge (a computed field of the modules counts its evaluations).
    std::uint64_t never = hand.Program({F(1260), C(1), Op(kOpEqual), Op(kOpEnd)});
    std::uint64_t always = hand.Program({C(1), Op(kOpEnd)});
    auto& setDuplex = hand.actions.emplace_back(ActionRecord{nullptr, 16, 0, 2, 0});
    auto& openPage = hand.actions.emplace_back(ActionRecord{nullptr, 4005, 1, 0, 0});
    auto& setCopies = hand.actions.emplace_back(ActionRecord{nullptr, 12, 0, 9, 0});
    setDuplex.next = &openPage;
    openPage.next = &setCopies;
    auto& t3 = hand.transacts.emplace_back(
        TransactRecord{nullptr, always, reinterpret_cast<std::uint64_t>(&setDuplex)});
    auto& t2 = hand.transacts.emplace_back(TransactRecord{&t3, never, 0});
    auto& t1 = hand.transacts.emplace_back(TransactRecord{&t2, never, 0});
    x->transactList = reinterpret_cast<std::uint64_t>(&t1);
    auto& alert2 = hand.alerts.emplace_back(AlertRecord{nullptr, always, 363, 48, 0, 0, 0});
    auto& alert1 = hand.alerts.emplace_back(AlertRecord{&alert2, never, 344, 48, 0, 0, 0});
    x->alertList = reinterpret_cast<std::uint64_t>(&alert1);
    EvalContext c(hand);
    RegisterFeatureModuleTable(FeatureModuleTable{nullptr, 0, CountingModuleField});
    g_moduleFieldCalls = 0;

    EXPECT_EQ(RunNodeTransacts(e, c.get()), 4005);
    EXPECT_EQ(g_moduleFieldCalls, 1);
    EXPECT_EQ(GetItemValue(c.get(), FieldId::dmDuplex), 2u);
    EXPECT_EQ(GetItemValue(c.get(), FieldId::dmCopies), 0u); // the page action ended the run
    EXPECT_EQ(RunItemTransacts(300, c.get()), 4005);
    EXPECT_EQ(RunItemTransacts(301, c.get()), 0);
    EXPECT_EQ(FirstMatchingRule(e, c.get()), 363);
    EXPECT_EQ(FirstAlertMessage(nullptr, c.get()), 0);
    RegisterLayerSteps();
}

TEST(RuleEvalTest, CustomMediaSlotsBeyondTheDefinedOnes) {
    gryn::test::TempMachine machine;
    HandModel hand;
    UiEntry* media = hand.Entry(400, 54, kUiPickOne);
    ExclusiveRecord* x = hand.Rules(media);
    const std::uint16_t slot3 = 13708 + 2;
    hand.Option(media, slot3);
    ItemRecord* item = hand.Item(x, static_cast<std::int16_t>(slot3));
    item->disabledJudge = hand.Program({C(0), Op(kOpEnd)});
    EvalContext c(hand);
    // Without custom media in force (this driver's feature mask) the Judge decides.
    c.work->modelCapability = kCustomMediaCapability;
    EXPECT_EQ(IsOptionDisabled(media, slot3, c.get()), 0);
    const gryn::test::FeatureMaskScope mask(gryn::test::DriverMaskWith({12}));
    SetItemValue(c.get(), FieldId::wdmCustomMediaDataNum, 2);
    // A model whose capability word holds another bit has no custom media either.
    c.work->modelCapability = 2;
    EXPECT_EQ(IsOptionDisabled(media, slot3, c.get()), 0);
    c.work->modelCapability = kCustomMediaCapability;
    EXPECT_EQ(IsOptionDisabled(media, slot3, c.get()), 1);
    SetItemValue(c.get(), FieldId::wdmCustomMediaDataNum, 3);
    EXPECT_EQ(IsOptionDisabled(media, slot3, c.get()), 0);
}

TEST(RuleEvalTest, PreviewPrintJudge) {
    gryn::test::TempMachine machine;
    HandModel hand;
    EvalContext c(hand);
    SetItemValue(c.get(), FieldId::vdmFrontFunc, 0x100);
    SetItemValue(c.get(), FieldId::vdmPreviewPrint, 1);
    SetItemValue(c.get(), FieldId::vdmCompanionViewer, 1);
    EXPECT_EQ(JudgePreviewPrint(c.get(), FieldId::wdmJudgeHookCore00), 1);
    EXPECT_EQ(JudgePreviewPrint(c.get(), FieldId::wdmJudgeHookCore01), 0);
    SetItemValue(c.get(), FieldId::vdmJobBinder, 1);
    EXPECT_EQ(JudgePreviewPrint(c.get(), FieldId::wdmJudgeHookCore00), 0);
}
