// Control states from the example model's rules: hidden and disabled states, the state word, the
// refresh tests and the bounded walk of a condition program.
#include "contexts/control_states.h"
#include "ui_context_fixture.h"

#include "settings/model/model_desc.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {
namespace {

class ControlStatesTest : public UiContextTest {
  public:
    void Set(const char* name, std::uint64_t option) {
        FieldDescriptor* d = FieldOf(name);
        ASSERT_NE(d, nullptr) << name;
        SetFieldOption(context, d, option);
    }
};

struct StateCase {
    const char* entry;
    std::vector<std::pair<const char*, std::uint64_t>> settings;
    int hidden;
    int disabled;
};

TEST_F(ControlStatesTest, StatesOfTheExampleModelsControls) {
    const StateCase cases[] = {
        {"VPD_IDC_EDIT_CHOICE_DUPLEX", {{"VPD_OptionDuplex", 1}}, 0, 0},
        {"VPD_IDC_EDIT_CHOICE_DUPLEX", {{"VPD_OptionDuplex", 0}}, 1, 1},
        {"VPD_IDC_FINISH_CHOICE_PUNCH",
         {{"VPD_OptionFin2000", 1}, {"VPD_OptionFin2000NoPunch", 0}, {"VPD_Fin2250PunchSupportSize", 1}},
         0,
         0},
        {"VPD_IDC_FINISH_CHOICE_PUNCH", {{"VPD_OptionFin2000", 0}, {"VPD_OptionFin2000NoPunch", 0}}, 0, 1},
        {"VPD_IDC_FINISH_CHOICE_PUNCH", {{"VPD_OptionFin2000", 1}, {"VPD_OptionFin2000NoPunch", 1}}, 1, 1},
        {"VPD_IDC_PRESET_EDIT_SCALE_V",
         {{"VPD_IDC_BASIC_CHOICE_SCALE_TYPE", Symbol("IDS_SCALE_INDEPENDENCE")}},
         0,
         0},
        {"VPD_IDC_PRESET_EDIT_SCALE_V", {{"VPD_IDC_BASIC_CHOICE_SCALE_TYPE", 0}}, 1, 0},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.entry);
        for (const auto& [name, option] : c.settings) {
            Set(name, option);
        }
        ControlRecord control = ControlOf(c.entry, 2000);
        ASSERT_NE(control.node, nullptr);
        // The hidden state goes into bits 2-3 of the state word; bits 0-1 are left alone.
        control.state = 0x2 | 0xC;
        EXPECT_EQ(UpdateControlAccess(context, nullptr, &control), c.hidden);
        EXPECT_EQ(control.state, 0x2 | (c.hidden << 2));
        const auto value = static_cast<std::uint16_t>(GetFieldOption(context, control.field));
        EXPECT_EQ(IsNodeValueAllowed(context, control.node, value), c.disabled);
    }
}

TEST_F(ControlStatesTest, OptionRulesOfAListAndTheValuesAlwaysDisabled) {
    ControlRecord tray = ControlOf("VPD_IDC_PRESET_CHOICE_SOURCETRAY");
    ASSERT_NE(tray.node, nullptr);
    const std::uint16_t manual = Symbol("IDS_SOURCE_MANUAL");
    const std::uint16_t tray1 = Symbol("IDS_SOURCE_TRAY1");
    ASSERT_NE(manual, 0);
    Set("VPD_OptionManualTray", 0);
    EXPECT_EQ(IsNodeValueAllowed(context, tray.node, manual), 1);
    EXPECT_EQ(IsNodeValueAllowed(context, tray.node, tray1), 0);
    Set("VPD_OptionManualTray", 1);
    EXPECT_EQ(IsNodeValueAllowed(context, tray.node, manual), 0);
    // 2478 is disabled whatever the rules say; a null node is never disabled.
    EXPECT_EQ(IsNodeValueAllowed(context, tray.node, 2478), 1);
    EXPECT_EQ(IsNodeValueAllowed(context, nullptr, 2478), 0);

    // A node-level disabled rule disables every value of a list node.
    ControlRecord punch = ControlOf("VPD_IDC_FINISH_CHOICE_PUNCH");
    Set("VPD_OptionFin2000", 0);
    for (std::uint16_t value : {0, 1, 7}) {
        EXPECT_EQ(IsNodeValueAllowed(context, punch.node, value), 1) << value;
    }
}

TEST_F(ControlStatesTest, NodeValueByKindAndTheOptionRules) {
    ControlRecord tray = ControlOf("VPD_IDC_PRESET_CHOICE_SOURCETRAY");
    const auto* first = static_cast<const UiOption*>(tray.node->options);
    ASSERT_NE(first, nullptr);
    const ItemRecord* rules = nullptr;
    EXPECT_EQ(NodeValue(tray.node, first, &rules), static_cast<std::uint16_t>(first->value));
    EXPECT_EQ(rules, RuleHeaderOptions(tray.node->rules));
    EXPECT_NE(rules, nullptr);

    // A value of 0 leaves the out-pointer null.
    UiOption zero{};
    rules = RuleHeaderOptions(tray.node->rules);
    EXPECT_EQ(NodeValue(tray.node, &zero, &rules), 0);
    EXPECT_EQ(rules, nullptr);

    // A text node's value is the record's first word; other kinds have none.
    UiEntry text{.typeWord = 16};
    const std::uint16_t word = 321;
    EXPECT_EQ(NodeValue(&text, &word, nullptr), 321);
    UiEntry number{.typeWord = 8};
    EXPECT_EQ(NodeValue(&number, &word, nullptr), 0);
}

TEST_F(ControlStatesTest, RefreshWhenAFieldTheRulesReadWasWritten) {
    Set("VPD_OptionDuplex", 1);
    ControlRecord duplex = ControlOf("VPD_IDC_EDIT_CHOICE_DUPLEX");
    UpdateControlAccess(context, nullptr, &duplex);
    duplex.state =
        static_cast<std::uint16_t>((duplex.state & ~0x3) | IsNodeValueAllowed(context, duplex.node, 0));
    ClearChangeStates();
    EXPECT_EQ(ControlNeedsRefresh(context, nullptr, &duplex), 0);
    EXPECT_EQ(RefreshControlValueAccess(context, &duplex), 0);

    // The same value written again: the states stay, but the rules read a changed field.
    Set("VPD_OptionDuplex", 1);
    EXPECT_EQ(ControlNeedsRefresh(context, nullptr, &duplex), 1);
    EXPECT_EQ(RefreshControlValueAccess(context, &duplex), 1);

    // A changed state is reported without any changed field.
    ClearChangeStates();
    duplex.state = 0x4 | 0x1;
    EXPECT_EQ(ControlNeedsRefresh(context, nullptr, &duplex), 1);
    EXPECT_EQ(RefreshControlValueAccess(context, &duplex), 1);
}

TEST_F(ControlStatesTest, ProgramWalkStopsAtItsEndAndAtItsLength) {
    FieldDescriptor* changed = FieldOf("VPD_OptionDuplex");
    ASSERT_NE(changed, nullptr);
    const auto id = static_cast<std::int16_t>(changed->id);
    ClearChangeStates();
    SetFieldOption(context, changed, 1);
    // A field read after the end cell is not part of the program.
    const JudgeCell ended[] = {{kCellConstant, 1}, {kCellOperator, kOpEnd}, {kCellField, id}};
    EXPECT_EQ(ConditionUsesChangedField(context, ConditionProgram{ended, 3}), 0);
    const JudgeCell reads[] = {
        {kCellField, id}, {kCellConstant, 1}, {kCellOperator, kOpEqual}, {kCellOperator, kOpEnd}};
    EXPECT_EQ(ConditionUsesChangedField(context, ConditionProgram{reads, 4}), 1);
    // A damaged program without its end cell stops at its length (the cells past it are never
    // read: the array ends there).
    auto* damaged = new JudgeCell[2]{{kCellConstant, 1}, {kCellConstant, 2}};
    EXPECT_EQ(ConditionUsesChangedField(context, ConditionProgram{damaged, 2}), 0);
    EXPECT_EQ(EvaluateConditionList(context, ConditionProgram{damaged, 2}), 0);
    delete[] damaged;
    const JudgeCell cut[] = {{kCellConstant, 1}, {kCellField, id}};
    EXPECT_EQ(ConditionUsesChangedField(context, ConditionProgram{cut, 1}), 0);
    EXPECT_EQ(ConditionUsesChangedField(context, ConditionProgram{nullptr, 4}), 0);
}

TEST_F(ControlStatesTest, UserPaperInInchUnits) {
    struct Case {
        std::uint64_t unit;
        std::uint64_t paper;
        int expected;
    } cases[] = {{0, 256, 1}, {1, 256, 0}, {0, 9, 0}};
    for (const Case& c : cases) {
        SetItemValue(context, FieldId::vdmDspUnit, c.unit);
        SetItemValue(context, FieldId::dmPaperSize, c.paper);
        EXPECT_EQ(IsUserPaperSelected(context), c.expected) << c.unit << " " << c.paper;
    }
}

} // namespace
} // namespace gryn::test
