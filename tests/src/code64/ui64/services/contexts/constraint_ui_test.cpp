// The user-interface build of the constraint operations (reached through the engine's shared
// names) and the rule operations only the user-interface library has.
#include "contexts/constraint_ui.h"
#include "ui_library_policy.h"
#include "ui_context_fixture.h"

#include "settings/core/devmode.h"
#include "settings/core/paths.h"
#include "settings/model/allowed_values.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_desc.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "settings/store/named_lists/named_lists.h"
#include "platform/winfile.h"

#include <gtest/gtest.h>

#include <string>

using namespace gryn::ui;

namespace gryn::test {
namespace {

// Runs the constraint operations of the user-interface build and, where the two builds differ, the
// shared build of the same operations beside it. A test puts values into the context's fields,
// builds rule or list records on the stack, calls the operation and reads the fields, flags or
// public members back. The context keeps its state within a test, so later steps often start from
// what earlier ones left there.
class ConstraintUiTest : public UiContextTest {
  public:
    // Runs the body under the build, then puts the user-interface build back.
    template <class Body> void Under(EngineBuild build, Body body) {
        // The selected build stays in force after the call, so it has to be put back before the
        // test goes on. A failed ASSERT inside a lambda body leaves only that lambda, and the
        // restore still runs.
        SelectUiBuild(build);
        body();
        SelectUiBuild(EngineBuild::Ui);
    }
    // Takes the field's number rather than its FieldId. The buffer starts zeroed, so a read that
    // writes nothing gives an empty string.
    std::u16string Text(std::uint16_t id) {
        WCHAR text[300] = {};
        GetFieldText(context, FieldIdOf(id), text, 300);
        return text;
    }
};

// A program "field == constant".
struct Equals {
    // The cells are in postfix order: the field, the constant, the comparison, then the end mark.
    // For dmCopies and 5 this reads "dmCopies 5 equal end".
    JudgeCell cells[4];
    Equals(FieldId field, std::int16_t value)
        : cells{{kCellField, static_cast<std::int16_t>(FieldNumber(field))},
                {kCellConstant, value},
                {kCellOperator, kOpEqual},
                {kCellOperator, kOpEnd}} {}
    // Rule records hold a condition as an address in a 64-bit integer, with 0 for no condition.
    // The address points into this object, so it must outlive every record that uses it, and two
    // records share a condition when they hold the same Ref().
    std::uint64_t Ref() const { return reinterpret_cast<std::uint64_t>(cells); }
};

// Neither 160 nor 255 is among the node's options 32 and 33. The user-interface build reports that
// with 0, while the shared build lets both values through with 1.
TEST_F(ConstraintUiTest, PassThroughValuesAnswerWhatTheChecksFind) {
    // A list node that offers the macros 32 and 33 and colour modes 1 and 2 only.
    UiOption second{.next = nullptr, .value = 33};
    UiOption first{.next = &second, .value = 32};
    UiEntry node{.options = &first, .typeWord = kUiPickOne};
    struct Case {
        std::uint16_t field;
        std::uint32_t value;
    } cases[] = {{FieldNumber(FieldId::vdmUserPrintMacro), 160}, {FieldNumber(FieldId::vdmColorMode), 255}};
    for (const Case& c : cases) {
        FieldDescriptor* d = FindField(context, FieldIdOf(c.field));
        EXPECT_EQ(CanSetFieldValue(d, FieldIdOf(c.field), c.value, context, &node), 0) << c.field;
        Under(EngineBuild::Shared,
              [&] { EXPECT_EQ(CanSetFieldValue(d, FieldIdOf(c.field), c.value, context, &node), 1); });
    }
    // Other values are checked alike in both builds.
    FieldDescriptor* macro = FindField(context, FieldId::vdmUserPrintMacro);
    // 40 is missing from the list as well, and is refused.
    EXPECT_EQ(CanSetFieldValue(macro, FieldId::vdmUserPrintMacro, 40, context, &node), 0);
}

// The macro number less 32 gives the list's number: 160 reads PresetList128Name and 33 reads
// PresetList1Name. No name is stored for 40 or 161, so the set name stays empty.
TEST_F(ConstraintUiTest, UserMacroSelectsThePresetList) {
    const std::u16string ini(IniPathOf(context));
    const std::u16string section(IniSectionOf(context));
    ASSERT_FALSE(ini.empty());
    // Writing a profile string does not create a missing folder.
    CreateDirectoryW(u"C:\\_gryn", nullptr);
    WritePrivateProfileStringW(section.c_str(), u"PresetList128Name", u"Night shift", ini.c_str());
    WritePrivateProfileStringW(section.c_str(), u"PresetList1Name", u"Draft", ini.c_str());
    // The preset and quality lists have different names under the same number 1, so the name
    // loaded for macro 33 shows which of the two lists was read.
    WritePrivateProfileStringW(section.c_str(), u"QualityList1Name", u"Quality draft", ini.c_str());
    context->work->mergeFlags = DevmodeMergeFlags::kKeepDisabledValue;
    SetItemValue(context, FieldId::vdmUseUserMacro, 1);
    struct Case {
        std::uint64_t macro;
        const char16_t* name; // wdmUserSetName afterwards
    } cases[] = {{160, u"Night shift"}, {33, u"Draft"}, {40, u""}, {161, u""}};
    for (const Case& c : cases) {
        // Cleared before each case; otherwise "Draft", loaded for 33, could still be standing
        // there when 40 is checked.
        SetFieldText(context, FieldId::wdmUserSetName, u"");
        SetItemValue(context, FieldId::vdmUserPrintMacro, c.macro);
        ApplyUserMacroSelection(context);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), c.name) << c.macro;
    }
    // Without merge flag 0x80000 the name is not loaded.
    context->work->mergeFlags = DevmodeMergeFlags::kNone;
    // The name is still empty after the last case, 161, so a load here would show up as "Night
    // shift".
    SetItemValue(context, FieldId::vdmUserPrintMacro, 160);
    ApplyUserMacroSelection(context);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), u"");
    // The shared build reads the quality list and knows no macro 160.
    context->work->mergeFlags = DevmodeMergeFlags::kKeepDisabledValue;
    Under(EngineBuild::Shared, [&] {
        // The macro is still 160 from the step above. PresetList128Name is still in the INI, yet
        // this build loads nothing for it.
        ApplyUserMacroSelection(context);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), u"");
        SetItemValue(context, FieldId::vdmUserPrintMacro, 33);
        ApplyUserMacroSelection(context);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmUserSetName)), u"Quality draft");
    });
}

// The user-interface build exchanges width and length when it stores a landscape custom size and
// exchanges them back when it reads the size. The shared build stores the portrait order, and both
// must read the same extent.
TEST_F(ConstraintUiTest, LandscapeCustomSizeIsExchangedOnce) {
    // A custom paper 2100 x 2970 (0.1 mm) set in landscape.
    auto setCustom = [&] {
        // The orientation has to be in place before the paper size is applied, because it decides
        // the order in which the two lengths are stored.
        SetItemValue(context, FieldId::dmOrientation, 2);
        SetItemValue(context, FieldId::dmPaperSize, 256);
        // Dots are millimetres / 25.4 * 1200: 210 mm gives 9921.3, stored as 9921, and 297 mm
        // gives 14031.5, stored as 14031.
        SetItemValue(context, FieldId::vdmPaperFreeSizeWidth, 9921);   // 210 mm in 1200-dpi dots
        SetItemValue(context, FieldId::vdmPaperFreeSizeLength, 14031); // 297 mm
        ASSERT_EQ(ApplyPaperSizeWithDefaults(256, FieldId::dmPaperSize, context, context->image), 1);
        // Only bit 0x2 is taken out; the other bits of the member are read first and written back.
        WriteMember32(context->image, kMemberFields, ReadMember32(context->image, kMemberFields) & ~0x2u);
    };
    setCustom();
    const std::int16_t width = ReadMember16(context->image, kMemberPaperWidth);
    const std::int16_t length = ReadMember16(context->image, kMemberPaperLength);
    EXPECT_GT(width, length) << "the public members hold the landscape sheet";
    PaperExtent extent{};
    ASSERT_EQ(GetCurrentCustomPaperExtent(context, &extent, 256), 1);
    // The stored pair is about 2970 x 2100, so the extent must come back as about 2100 x 2970. A
    // missing exchange, or a second one, would leave the larger number in the width.
    EXPECT_EQ(extent.width, length) << "the portrait width first again";
    EXPECT_EQ(extent.length, width);

    Under(EngineBuild::Shared, [&] {
        // The size is set again under this build, since the members still hold the pair the other
        // build exchanged.
        setCustom();
        EXPECT_LT(ReadMember16(context->image, kMemberPaperWidth),
                  ReadMember16(context->image, kMemberPaperLength));
        PaperExtent shared{};
        ASSERT_EQ(GetCurrentCustomPaperExtent(context, &shared, 256), 1);
        EXPECT_EQ(shared.width, extent.width);
        EXPECT_EQ(shared.length, extent.length);
    });
}

// A rule action on wdmBuiltInFunc leaves the field at 0 in the user-interface build and raises
// change flag 0x10000000. The shared build stores the action's value 2 and leaves the flag down.
TEST_F(ConstraintUiTest, BuiltInFunctionOfARuleIsANoticeNotAValue) {
    SetItemValue(context, FieldId::wdmBuiltInFunc, 0);
    // Clears whatever the SetItemValue above may have raised, so that a flag found afterwards
    // comes from the rule run.
    ClearChangeFlags(context, 0xFFFFFFFF);
    ActionRecord action{
        .next = nullptr, .target = static_cast<std::int16_t>(FieldId::wdmBuiltInFunc), .value = 2};
    // With judge 0 the rule applies unconditionally. The run answers 0 because no action names a
    // page.
    TransactRecord rule{.next = nullptr, .judge = 0, .actionList = reinterpret_cast<std::uint64_t>(&action)};
    EXPECT_EQ(RunTransactList(&rule, context), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmBuiltInFunc), 0u);
    EXPECT_NE(ChangeFlags(context) & 0x10000000, 0u);

    Under(EngineBuild::Shared, [&] {
        // The run above left 0x10000000 set, which would spoil the check for this build.
        ClearChangeFlags(context, 0xFFFFFFFF);
        EXPECT_EQ(RunTransactList(&rule, context), 0);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmBuiltInFunc), 2u);
        EXPECT_EQ(ChangeFlags(context) & 0x10000000, 0u);
    });
}

TEST_F(ConstraintUiTest, RulesSharingAConditionAndTheFirstTrueRule) {
    // Rule 1 turns its own condition false; rule 2 shares the condition, so it is evaluated again
    // and does not apply; rule 3 has no condition and ends the run with its page id.
    SetItemValue(context, FieldId::dmCopies, 5);
    SetItemValue(context, FieldId::dmCollate, 0);
    const Equals fiveCopies(FieldId::dmCopies, 5);
    // The records are declared from last to first because each one holds the address of the next.
    ActionRecord oneCopy{.target = static_cast<std::int16_t>(FieldId::dmCopies), .value = 1};
    ActionRecord collate{.target = static_cast<std::int16_t>(FieldId::dmCollate), .value = 1};
    // With targetKind 1 the target is a page id, which becomes the result of the run, and not a
    // field to set.
    ActionRecord page{.target = 1017, .targetKind = 1};
    TransactRecord third{.next = nullptr, .judge = 0, .actionList = reinterpret_cast<std::uint64_t>(&page)};
    TransactRecord second{
        .next = &third, .judge = fiveCopies.Ref(), .actionList = reinterpret_cast<std::uint64_t>(&collate)};
    TransactRecord first{
        .next = &second, .judge = fiveCopies.Ref(), .actionList = reinterpret_cast<std::uint64_t>(&oneCopy)};
    // Must come before the run: finding a rule carries out no action, so dmCopies is still 5 and
    // the first rule is true.
    EXPECT_EQ(FindFirstTrueRule(&first, context), &first);
    // Rule 1 sees 5 == 5 and sets dmCopies to 1. Rule 2 then compares 1 with 5 and is skipped, so
    // dmCollate stays 0. Had the first answer been reused for the shared condition, dmCollate
    // would be 1. Rule 3 answers 1017.
    EXPECT_EQ(RunTransactList(&first, context), 1017);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), 1u);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCollate), 0u);
    EXPECT_EQ(FindFirstTrueRule(&first, context), &third);
    EXPECT_EQ(FindFirstTrueRule(&second, context), &third);
    EXPECT_EQ(FindFirstTrueRule(nullptr, context), nullptr);
    EXPECT_EQ(RunTransactList(nullptr, context), 0);

    // The choice record's entry with the key runs its list; no entry, no run.
    AlertActionRecord other{.next = nullptr, .key = 7, .transactList = 0, .pageId = 1003, .controlId = 2001};
    AlertActionRecord entry{.next = &other,
                            .key = 9,
                            .transactList = reinterpret_cast<std::uint64_t>(&third),
                            .pageId = 1003,
                            .controlId = 2002};
    EXPECT_EQ(FocusRuleItem(&entry, 9, context), 1017);
    // Key 7 has an entry, but its transactList is 0, so the answer is the same 0 as for the
    // missing key 8.
    EXPECT_EQ(FocusRuleItemOfNode(nullptr, &entry, 7, context), 0);
    EXPECT_EQ(FocusRuleItem(&entry, 8, context), 0);
    EXPECT_EQ(FocusRuleItem(nullptr, 9, context), 0);
}

// An option's own thirdJudge decides for that option, and the header's lastJudge decides for the
// node as a whole.
TEST_F(ConstraintUiTest, EnableConditionsOfNodesAndOptions) {
    SetItemValue(context, FieldId::dmCopies, 3);
    const Equals three(FieldId::dmCopies, 3);
    const Equals four(FieldId::dmCopies, 4);
    ItemRecord option4{.next = nullptr, .thirdJudge = four.Ref(), .optionValue = 22};
    ItemRecord option3{.next = &option4, .thirdJudge = three.Ref(), .optionValue = 21};
    ExclusiveRecord header{.itemList = reinterpret_cast<std::uint64_t>(&option3), .lastJudge = three.Ref()};
    UiEntry node{.rules = &header};
    // No option has the value 0, so this answer comes from lastJudge, 3 == 3.
    EXPECT_EQ(EvalEnableConditionOfNode(&node, 0, context), 1);
    EXPECT_EQ(EvalEnableCondition(&header, 21, context), 1);
    EXPECT_EQ(EvalEnableCondition(&header, 22, context), 0);
    // lastJudge is true here too, but an unknown option does not fall back on it.
    EXPECT_EQ(EvalEnableCondition(&header, 23, context), 0) << "no such option";
    EXPECT_EQ(EvalEnableCondition(nullptr, 0, context), 0);
    EXPECT_EQ(EvalEnableConditionOfNode(nullptr, 0, context), 0);
}

// Only paper size 256 has a user-size tray; size 9 answers 0 with either flag. Flag 0 answers the
// tray, 4, and changes nothing. Flag 1 answers 1 and writes the tray to dmDefaultSource.
TEST_F(ConstraintUiTest, UserSizeTray) {
    SetItemValue(context, FieldId::vdmPaperFreeSizeTray, 4);
    SetItemValue(context, FieldId::dmDefaultSource, 1);
    EXPECT_EQ(GetUserSizeTray(context, 9, 0), 0);
    EXPECT_EQ(GetUserSizeTray(context, 9, 1), 0);
    EXPECT_EQ(GetUserSizeTray(context, 256, 0), 4);
    // Checked before the call with flag 1, which changes the source from 1 to 4.
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 1u);
    EXPECT_EQ(GetUserSizeTray(context, 256, 2), 0);
    // 0x101 has the low byte 1, so it acts as flag 1 and not as an unknown flag such as 2.
    EXPECT_EQ(GetUserSizeTray(context, 256, 0x101), 1) << "only the low byte is the flag";
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 4u);
}

TEST_F(ConstraintUiTest, LockTableIsTheEnginesAndAllowedValues) {
    EXPECT_EQ(GetLockRuleCount(), 8);
    // Repeated calls hand out the same table, not a fresh copy.
    EXPECT_EQ(GetLockRules(), GetLockRules());
    const LockItemRow expected[] = {
        {13, FieldNumber(FieldId::vdmLock000InfoBitTray), FieldNumber(FieldId::wdmLock001Info), 0},
        {54, FieldNumber(FieldId::vdmLock000InfoBitMedia), FieldNumber(FieldId::wdmLock002Info), 0},
        {91, FieldNumber(FieldId::vdmLock000InfoBitNupKind), FieldNumber(FieldId::wdmLock003Info), 0},
        {0, FieldNumber(FieldId::vdmLock000InfoBitNupKindAll), FieldNumber(FieldId::wdmLock004Info), 0},
        {58, FieldNumber(FieldId::vdmLock000InfoBitDuplex), FieldNumber(FieldId::wdmLock005Info), 0},
        {689, FieldNumber(FieldId::vdmLock000InfoBitPrintType), FieldNumber(FieldId::wdmLock006Info), 0},
        {10434, FieldNumber(FieldId::vdmLock000InfoBitResolution), FieldNumber(FieldId::wdmLock007Info), 0},
        {15, FieldNumber(FieldId::vdmLock001InfoBitColor), FieldNumber(FieldId::wdmLock008Info), 0},
    };
    for (int i = 0; i < 8; ++i) {
        LockItemRow row{};
        ASSERT_EQ(ReadLockItemRow(i, &row), 1);
        EXPECT_EQ(row.itemId, expected[i].itemId) << i;
        EXPECT_EQ(row.lockBitItem, expected[i].lockBitItem) << i;
        EXPECT_EQ(row.lockInfoItem, expected[i].lockInfoItem) << i;
        EXPECT_EQ(row.reserved, 0) << i;
    }
    LockItemRow row{};
    // Valid rows are 0 to 7, so 8 and -1 are the nearest indexes outside the table.
    EXPECT_EQ(ReadLockItemRow(8, &row), 0);
    EXPECT_EQ(ReadLockItemRow(-1, &row), 0);

    EXPECT_EQ(HasAllowedValue(context, FieldNumber(FieldId::dmDefaultSource)), 1);
    // Item id 0 does occur in the lock table, in row 3, but it has no allowed value.
    EXPECT_EQ(HasAllowedValue(context, 0), 0);
    EXPECT_EQ(HasAllowedValue(nullptr, FieldNumber(FieldId::dmDefaultSource)), 0);
}

// Each setter writes one fixed value to one byte. The byte first gets the opposite value, so a
// setter that did nothing, or wrote to another field, would fail its case.
TEST_F(ConstraintUiTest, OneByteSettersOfThePrivateDevmode) {
    struct Case {
        void (*set)(SettingsContext*);
        FieldId field;
        std::uint32_t before;
        std::uint32_t after;
    } cases[] = {{gryn::ui::SetWorkField706To0, FieldId::vdmCallSrc, 1, 0},
                 {gryn::ui::SetWorkField708To0, FieldId::vdmBatchInst, 1, 0},
                 {gryn::ui::SetWorkField709To1, FieldId::vdmPrintLog, 0, 1},
                 {gryn::ui::SetWorkField711To1, FieldId::vdmNoPermission, 0, 1},
                 {gryn::ui::SetWorkField716To1, FieldId::vdmUserCodeGet, 0, 1},
                 {gryn::ui::SetWorkField718To1, FieldId::vdmPropertyType, 0, 1},
                 {gryn::ui::SetWorkField719To1, FieldId::vdmUserCodeDLL, 0, 1}};
    for (const Case& c : cases) {
        SetContextWorkByte(context, c.field, c.before);
        c.set(context);
        EXPECT_EQ(GetContextWorkByte(context, c.field), c.after) << FieldNumber(c.field);
    }
}

} // namespace
} // namespace gryn::test
