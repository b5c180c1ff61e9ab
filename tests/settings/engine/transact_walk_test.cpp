// The transact walk that follows a change runs only the steps the change can reach: two contexts
// of the same printer, one walking every step at every walk, go through the same changes (every
// option of every item, with merges, undo, snapshot restores and raw writes in between) and must
// hold the same settings after each.
#include "machine_fixture.h"
#include "settings_state_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/field_readers.h"
#include "settings/core/image.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/undo_stack.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_context.h"
#include "settings/engine/engine_start.h"
#include "settings/model/change_propagation.h"
#include "settings/model/computed_fields.h"
#include "settings/model/field_node_index.h"
#include "settings/model/transact_walk.h"
#include "names/field_dictionary.h"

#include "model_generator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The settings of a context that a walk can change: the image, the rows' change states, the
// modified word and the change-flag word.
using State = gryn::test::SettingsState;

// Empty when equal; else the first differences.
std::string Differences(const SettingsContext* context, const State& full, const State& reached) {
    std::ostringstream out;
    int shown = 0;
    for (std::size_t i = 0; i < full.image.size() && shown < 8; ++i) {
        if (full.image[i] != reached.image[i]) {
            out << "image byte " << i << ": " << int(full.image[i]) << " walking every step, "
                << int(reached.image[i]) << " walking the reached ones\n";
            ++shown;
        }
    }
    for (std::size_t i = 0; i < full.changeStates.size() && shown < 16; ++i) {
        if (full.changeStates[i] != reached.changeStates[i]) {
            out << "change state of field " << context->dictionary->rows[i].id << ": "
                << int(full.changeStates[i]) << " / " << int(reached.changeStates[i]) << "\n";
            ++shown;
        }
    }
    if (full.modified != reached.modified) {
        out << "modified " << full.modified << " / " << reached.modified << "\n";
    }
    if (full.changeFlags != reached.changeFlags) {
        out << "change flags " << full.changeFlags << " / " << reached.changeFlags << "\n";
    }
    return out.str();
}

class TransactWalkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        machine.Set("Identity", "Administrator", "1");
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, nullptr);
    }
    void TearDown() override { EngineDllMain(nullptr, DLL_PROCESS_DETACH, nullptr, nullptr); }

    std::u16string InstallModel(const std::string& description, int number) {
        return machine.InstallModelPrinter(description, "GEN", u"Walk Printer", number);
    }

    // Both contexts go through the same operation; their settings must then be the same.
    template <class Operation> void Both(const std::string& what, Operation operation) {
        operation(full_);
        operation(reached_);
        ++operations_;
        const std::string differences =
            Differences(SettingsOf(full_), gryn::test::CaptureSettingsState(SettingsOf(full_)),
                        gryn::test::CaptureSettingsState(SettingsOf(reached_)));
        if (!differences.empty() && failures_++ < 5) {
            ADD_FAILURE() << what << ":\n" << differences;
        }
    }

    // An item set to an option by name.
    struct ItemOption {
        const char* item;
        std::int64_t option;
    };

    // Every option of every item of the printer's model, with other ways of writing the settings
    // between the changes; the prelude's changes first.
    void WalkEveryOption(const std::u16string& printer, const std::vector<ItemOption>& prelude = {}) {
        const EngineContextOptions options{EngineUse::UserInterface, false};
        full_ = EngineOpenContext(printer.c_str(), options);
        reached_ = EngineOpenContext(printer.c_str(), options);
        ASSERT_NE(full_, nullptr);
        ASSERT_NE(reached_, nullptr);
        ASSERT_EQ(SetFullTransactWalk(SettingsOf(full_), true), 1);
        const TransactWalkIndex* index = GetTransactWalkIndex(SettingsOf(reached_));
        ASSERT_NE(index, nullptr);
        alwaysRun_ = 0;
        opaque_ = 0;
        notice_ = 0;
        freeSizeAlways_ = 0;
        recordSteps_ = 0;
        const std::vector<FieldNodeStep>* steps = GetFieldNodeSteps(SettingsOf(reached_));
        ASSERT_NE(steps, nullptr);
        for (std::size_t i = 0; i < index->always.size(); ++i) {
            alwaysRun_ += index->always[i];
            opaque_ += index->opaque[i];
            notice_ += index->notice[i];
            freeSizeAlways_ += (*steps)[i].node ? 0 : index->always[i];
            recordSteps_ += (*steps)[i].record ? 1 : 0;
        }
        // The contexts start from the same stored settings; a first walk on both.
        Both("the first walk", [](EngineContext* c) { RefreshAllFieldNodes(SettingsOf(c)); });
        for (const ItemOption& change : prelude) {
            Both(std::string(change.item) + "=" + std::to_string(change.option),
                 [&](EngineContext* c) { EngineSetItem(c, EngineFindItem(c, change.item), change.option); });
        }
        // An old devmode of the context, merged back later.
        std::vector<BYTE> oldDevmode(SettingsOf(reached_)->image->bytes,
                                     SettingsOf(reached_)->image->bytes + kDevmodeSize);
        int turn = 0;
        for (const EngineItem* item = EngineFirstItem(reached_); item;
             item = EngineNextItem(reached_, item)) {
            EngineItemState state;
            ASSERT_TRUE(EngineDescribeItem(reached_, item, &state));
            std::vector<std::int64_t> values;
            for (const EngineOption& option : EngineItemOptions(reached_, item)) {
                values.push_back(option.option);
            }
            if (state.valuesAreOptions && !state.isText) {
                values = {state.defaultOption, state.defaultOption + 1, 0};
            }
            for (std::int64_t value : values) {
                const std::string what = state.name + "=" + std::to_string(value);
                Both(what, [&](EngineContext* c) {
                    const EngineItem* found = EngineFindItem(c, state.name);
                    if (found) {
                        EngineSetItem(c, found, value);
                    }
                });
                switch (++turn % 7) {
                case 1: // a raw write of a field read by rules, then a change
                    Both(what + ", raw write", [&](EngineContext* c) {
                        SettingsContext* s = SettingsOf(c);
                        const std::uint64_t duplex = GetItemValue(s, FieldId::vdmFuncSelectDuplex);
                        SetItemValue(s, FieldId::vdmFuncSelectDuplex, duplex ? 0 : 1);
                        RefreshAllFieldNodes(s);
                    });
                    break;
                case 2: // undone: the image of before, no row changed, modified 0
                    Both(what + ", undo", [&](EngineContext* c) {
                        SettingsContext* s = SettingsOf(c);
                        PushUndo(s);
                        const EngineItem* found = EngineFindItem(c, state.name);
                        EngineSetItem(c, found, values.front());
                        PopUndo(s, 1);
                        RefreshAllFieldNodes(s);
                    });
                    break;
                case 3: // a snapshot restored after a change
                    Both(what + ", snapshot", [&](EngineContext* c) {
                        SettingsContext* s = SettingsOf(c);
                        SettingsSnapshot* snapshot = TakeSettingsSnapshot(s);
                        const EngineItem* found = EngineFindItem(c, state.name);
                        EngineSetItem(c, found, values.back());
                        RestoreSettingsSnapshot(s, snapshot);
                        RefreshAllFieldNodes(s);
                    });
                    break;
                case 4: // the old devmode merged
                    Both(what + ", merge", [&](EngineContext* c) {
                        DevmodeMerge(SettingsOf(c), reinterpret_cast<const DEVMODEW*>(oldDevmode.data()),
                                     oldDevmode.size(),
                                     DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kRefreshGroup);
                    });
                    break;
                case 5: // change states cleared by hand, the image kept
                    Both(what + ", change states cleared", [&](EngineContext* c) {
                        SettingsContext* s = SettingsOf(c);
                        for (int i = 0; i < s->dictionary->count; ++i) {
                            FieldDescriptor* row = &s->dictionary->rows[i];
                            SetRowFlags(s, row, row->flags & ~kFieldChangeMask);
                        }
                        s->work->modified = 1;
                        RefreshAllFieldNodes(s);
                    });
                    break;
                case 6: // change states cleared, then a change asked inside a query scope, whose
                        // end puts the rows back as they were before the walk inside it
                    Both(what + ", query", [&](EngineContext* c) {
                        SettingsContext* s = SettingsOf(c);
                        for (int i = 0; i < s->dictionary->count; ++i) {
                            FieldDescriptor* row = &s->dictionary->rows[i];
                            SetRowFlags(s, row, row->flags & ~kFieldChangeMask);
                        }
                        {
                            const SettingsQueryScope scope(s);
                            const EngineItem* found = EngineFindItem(c, state.name);
                            EngineSetItem(c, found, values.back());
                        }
                        RefreshAllFieldNodes(s);
                    });
                    break;
                default:
                    break;
                }
            }
        }
        EngineReleaseContext(full_);
        EngineReleaseContext(reached_);
        EXPECT_GT(operations_, 20);
    }

    gryn::test::PrinterMachine machine;
    EngineContext* full_ = nullptr;
    EngineContext* reached_ = nullptr;
    int operations_ = 0;
    int failures_ = 0;
    int alwaysRun_ = 0;      // steps of the model's walk that run at every walk
    int opaque_ = 0;         // of which those whose changes are looked for in the whole image
    int notice_ = 0;         // steps with an action on the built-in function field
    int freeSizeAlways_ = 0; // free-size steps (entry chosen at each run) that run at every walk
    int recordSteps_ = 0;    // steps that run one record of an entry's transact list
};

TEST_F(TransactWalkTest, BundledModelEndsAsTheWalkOfEveryStep) {
    WalkEveryOption(machine.Printer().name);
}

// The steps that run at every walk or by their reads: a text target (a resource text), the
// horizontal scale that the vertical one follows, and an action on the built-in function field (a
// notice under the user-interface library's rules, which recalculates the paper geometry, and a
// plain write elsewhere). Beside them a list whose first action turns the document and whose next
// judge asks again whether the sheet is landscape: a computed value kept from before the write
// would be stale there. The free sizes have entries whose disabled judges choose whether their
// lists run: the width's list runs while centring is on (a judge the list itself does not read),
// the length's judge tests the free-size type, which the choice sets to 1 while it judges.
TEST_F(TransactWalkTest, StepsOfEveryWalkEndAsTheWalkOfEveryStep) {
    std::ifstream in(gryn::demo::FindDataFolder() / gryn::demo::kModelFile, std::ios::binary);
    std::ostringstream model;
    model << in.rdbuf() << R"(
*OpenUI *VPD_IDC_BASIC_CHOICE_CENTERING: Boolean
*DefaultVPD_IDC_BASIC_CHOICE_CENTERING: False
*CloseUI: *VPD_IDC_BASIC_CHOICE_CENTERING
*Judge 901=WalkCentered: VPD_IDC_BASIC_CHOICE_CENTERING == 1
*Judge 902=WalkNotCentered: VPD_IDC_BASIC_CHOICE_CENTERING == 0
*Action 901=WalkFontName: {VPD_HFFontName IDS_PAPERSIZE_A3}
*Action 902=WalkScale: {VPD_IDC_PRESET_EDIT_SCALE 150}
*Action 903=WalkPaperNotice: {VPD_BuiltInFunc 1}
*Judge 903=WalkPortraitSheet: VPD_PrintPaperOrient == 0
*Judge 904=WalkLandscapeSheet: VPD_PrintPaperOrient == 1
*Action 904=WalkTurn: {
    {VPD_IDC_PRESET_EDIT_SCALE 100}
    {VPD_RADIOLIST_1 IDC_PRESET_RADIO_LANDSCAPE}
}
*Action 905=WalkScaleDown: {VPD_IDC_PRESET_EDIT_SCALE 50}
*Transact 901=WalkFixups: {
    {WalkCentered WalkFontName}
    {WalkCentered WalkScale}
    {WalkNotCentered WalkPaperNotice}
    {WalkPortraitSheet WalkTurn}
    {WalkLandscapeSheet WalkScaleDown}
}
*Exclusive: {VPD_IDC_BASIC_CHOICE_CENTERING NULL NULL NULL NULL WalkFixups NULL NULL}
*OpenUI *VPD_IDC_FREE_EDIT_WIDTH1: Numeric
*NumericValue: 1 "1 2100 1000 4800"
*CloseUI: *VPD_IDC_FREE_EDIT_WIDTH1
*OpenUI *VPD_IDC_FREE_EDIT_LENGTH1: Numeric
*NumericValue: 1 "1 2970 1000 4800"
*CloseUI: *VPD_IDC_FREE_EDIT_LENGTH1
*Judge 906=WalkFreeTypeOther: VPD_InputFreeSizeType != 1
*Action 906=WalkFreeCopies: {VPD_IDC_PRESET_EDIT_COPIES 7}
*Transact 902=WalkFreeWidth: {{NULL WalkFreeCopies}}
*Transact 903=WalkFreeLength: {{WalkLandscapeSheet WalkScaleDown}}
*Exclusive: {VPD_IDC_FREE_EDIT_WIDTH1 WalkNotCentered NULL NULL NULL WalkFreeWidth NULL NULL}
*Exclusive: {VPD_IDC_FREE_EDIT_LENGTH1 WalkFreeTypeOther NULL NULL NULL WalkFreeLength NULL NULL}
)";
    const std::u16string printer = InstallModel(model.str(), 3);
    WalkEveryOption(printer);
    EXPECT_EQ(opaque_, 0) << "the built-in function field is written like any other";
    EXPECT_EQ(notice_, 1) << "the step of the built-in function field";
    EXPECT_EQ(freeSizeAlways_, 0);
    // Under the user-interface library's rules the action is a notice, which the walk runs at
    // every walk and looks for in the whole image.
    SelectEngineBuild(EngineBuild::Ui);
    operations_ = 0;
    WalkEveryOption(printer);
    SelectEngineBuild(EngineBuild::Shared);
}

// Rules that test a field whose option maps through other settings, or a computed field whose value
// the walk compares instead of re-running its readers: the N-up type and the staple type, whose
// landscape pictures stand for the same stored values as the portrait ones (a turn of the
// document or the sheet changes the option tested, not the field's bytes), the page-size check of
// the resolution (no read list: asked again after every write) and the sheet orientation (a read
// list). Each action writes a setting that the test changes too, or that the tested value follows.
// Two cases have a second rule, judged after the first one's write within the same list: one
// whose first write turns the document, which the kept sheet orientation was computed from, and
// one whose first write moves the vertical scale with the horizontal one (a side effect of the
// write) before the second rule tests the vertical scale.
TEST_F(TransactWalkTest, RulesOfMappedAndComputedFieldsEndAsTheWalkOfEveryStep) {
    // Option numbers: 4-up layout A in portrait (stored as 33, which the landscape layout A
    // stands for too), two staples on the right in portrait (66, the same), a landscape document.
    constexpr std::int64_t kFourUpPortrait = 6249;
    constexpr std::int64_t kTwoStaplesPortrait = 6363;
    constexpr std::int64_t kLandscape = 2027;
    struct Case {
        const char* what;
        const char* judge;
        const char* action;
        std::vector<ItemOption> prelude; // the tested option set, then the document turned
        const char* thenJudge = nullptr; // a second rule of the list, if any
        const char* thenAction = nullptr;
    };
    const Case cases[] = {
        {"N-up type",
         "VPD_IDC_EDIT_CHOICE_NUP_TYPE == IDB_E_LAY_4A_L",
         "{VPD_IDC_BASIC_CHOICE_CENTERING 1}",
         {{"VPD_IDC_EDIT_CHOICE_NUP", 1},
          {"VPD_IDC_EDIT_CHOICE_NUP_TYPE", kFourUpPortrait},
          {"VPD_RADIOLIST_1", kLandscape}}},
        {"staple type",
         "VPD_IDC_FINISH_CHOICE_STAPLE_TYPE == IDB_E_STP_2R_L",
         "{VPD_IDC_BASIC_CHOICE_CENTERING 1}",
         {{"VPD_IDC_FINISH_CHOICE_STAPLE", 1},
          {"VPD_IDC_FINISH_CHOICE_STAPLE_TYPE", kTwoStaplesPortrait},
          {"VPD_RADIOLIST_1", kLandscape}}},
        {"page-size check", "VPD_ResolutionOverCheck == 0", "{VPD_IDC_EDIT_CHOICE_NUP 1}", {}},
        {"sheet orientation", "VPD_PrintPaperOrient == 1", "{VPD_RADIOLIST_1 IDC_PRESET_RADIO_PORTRAIT}", {}},
        {"sheet orientation asked again after a write of its input",
         "VPD_PrintPaperOrient == 0",
         "{VPD_RADIOLIST_1 IDC_PRESET_RADIO_LANDSCAPE}",
         {},
         "VPD_PrintPaperOrient == 0",
         "{VPD_IDC_PRESET_EDIT_SCALE 50}"},
        {"vertical scale moved by a write of the horizontal one",
         "VPD_IDC_PRESET_EDIT_SCALE_V != 150",
         "{VPD_IDC_PRESET_EDIT_SCALE 150}",
         {},
         "VPD_IDC_PRESET_EDIT_SCALE_V == 150",
         "{VPD_RADIOLIST_1 IDC_PRESET_RADIO_LANDSCAPE}"},
    };
    int number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ifstream in(gryn::demo::FindDataFolder() / gryn::demo::kModelFile, std::ios::binary);
        std::ostringstream model;
        model << in.rdbuf() << R"(
*OpenUI *VPD_IDC_BASIC_CHOICE_CENTERING: Boolean
*DefaultVPD_IDC_BASIC_CHOICE_CENTERING: False
*CloseUI: *VPD_IDC_BASIC_CHOICE_CENTERING
*Judge 901=WalkTested: )"
              << c.judge << R"(
*Action 901=WalkFix: )"
              << c.action << "\n";
        if (c.thenJudge) {
            model << "*Judge 902=WalkThenTested: " << c.thenJudge
                  << "\n*Action 902=WalkThenFix: " << c.thenAction << "\n";
        }
        model << R"(*Transact 901=WalkFixups: {
    {WalkTested WalkFix}
)" << (c.thenJudge ? "    {WalkThenTested WalkThenFix}\n" : "")
              << R"(}
*Exclusive: {VPD_IDC_BASIC_CHOICE_CENTERING NULL NULL NULL NULL WalkFixups NULL NULL}
)";
        operations_ = 0;
        WalkEveryOption(InstallModel(model.str(), number++), c.prelude);
    }
}

// Every field that the computed fields' read lists name: the cached readers' fields and the
// fields the built-in functions read besides.
std::set<std::uint16_t> ListedComputedInputs(const SettingsContext* s) {
    std::set<std::uint16_t> inputs;
    for (int slot = 0; slot < kReaderSlotCount; ++slot) {
        inputs.insert(FieldNumber(ReaderFieldId(s, static_cast<ReaderSlot>(slot))));
    }
    for (FieldId field : ComputedFieldReads()) {
        inputs.insert(FieldNumber(field));
    }
    return inputs;
}

// The walk re-runs a rule that tests a computed field only when one of the field's listed inputs
// changed: a write of any other setting must leave every computed field with a read list as it
// was. Each numeric setting outside the lists is changed in turn (two values apart from its own),
// on the bundled model with every finisher, tray and insert function switched on so that the
// judgements take their longer paths.
TEST_F(TransactWalkTest, ComputedFieldsFollowOnlyTheirListedInputs) {
    EngineContext* context =
        EngineOpenContext(machine.Printer().name.c_str(), {EngineUse::UserInterface, false});
    ASSERT_NE(context, nullptr);
    SettingsContext* s = SettingsOf(context);
    const std::set<std::uint16_t> inputs = ListedComputedInputs(s);
    for (std::uint16_t field : inputs) {
        SetItemValue(s, FieldIdOf(field), 1);
    }
    auto values = [&] {
        std::vector<std::int32_t> out;
        for (std::uint16_t f = kFirstComputedField; f <= kLastComputedField; ++f) {
            out.push_back(HasComputedFieldReads(FieldIdOf(f)) ? CallBuiltInFunction(s, FieldIdOf(f)) : 0);
        }
        return out;
    };
    const std::vector<std::int32_t> before = values();
    int changed = 0;
    for (int i = 0; i < s->dictionary->count; ++i) {
        const FieldDescriptor& row = s->dictionary->rows[i];
        const std::uint32_t code = FieldTypeCode(&row);
        if (inputs.count(row.id) || (row.id >= kFirstComputedField && row.id <= kLastComputedField) ||
            !(code <= kTypeUnsigned32B || IsBitType(code)) || !FieldAddressIn(s->image, &row)) {
            continue;
        }
        const FieldId id = FieldIdOf(row.id);
        const std::uint64_t old = GetItemValue(s, id);
        for (std::uint64_t flip : {1, 2}) {
            SetItemValue(s, id, old ^ flip);
            ++changed;
            const std::vector<std::int32_t> after = values();
            for (std::size_t k = 0; k < after.size(); ++k) {
                EXPECT_EQ(after[k], before[k])
                    << "computed field " << kFirstComputedField + k << " follows field " << row.id << " ("
                    << old << " to " << (old ^ flip) << "), which its read list lacks";
            }
            SetItemValue(s, id, old);
        }
    }
    EXPECT_GT(changed, 100);
    EngineReleaseContext(context);
}

// The walk asks a computed field again only when a field that its last computation read changed:
// every listed input that the computation did not read must leave the value as it was. Each
// computed field with a read list is computed within a read record from a few settings (the
// stored ones, every listed input 1, every listed input 0, so that the judgements take their
// other paths); then each listed input outside the record is changed in turn.
TEST_F(TransactWalkTest, ComputedFieldsFollowOnlyTheFieldsTheirComputationRead) {
    EngineContext* context =
        EngineOpenContext(machine.Printer().name.c_str(), {EngineUse::UserInterface, false});
    ASSERT_NE(context, nullptr);
    SettingsContext* s = SettingsOf(context);
    const std::set<std::uint16_t> inputs = ListedComputedInputs(s);
    const std::vector<std::uint8_t> stored(s->image->bytes, s->image->bytes + kSettingsImageSize);
    struct Start {
        const char* what;
        int inputsTo; // -1: as stored
    };
    int unread = 0;
    for (const Start start : {Start{"stored settings", -1}, Start{"inputs 1", 1}, Start{"inputs 0", 0}}) {
        SCOPED_TRACE(start.what);
        std::memcpy(s->image->bytes, stored.data(), stored.size());
        if (start.inputsTo >= 0) {
            for (std::uint16_t field : inputs) {
                SetItemValue(s, FieldIdOf(field), static_cast<std::uint64_t>(start.inputsTo));
            }
        }
        for (std::uint16_t f = kFirstComputedField; f <= kLastComputedField; ++f) {
            const FieldId id = FieldIdOf(f);
            if (!HasComputedFieldReads(id)) {
                continue;
            }
            std::int32_t value = 0;
            std::vector<std::uint64_t> rows;
            {
                const FieldReadRecord record(s);
                value = CallBuiltInFunction(s, id);
                rows.assign(record.Rows(), record.Rows() + kFieldReadWords);
            }
            ASSERT_EQ(rows[kFieldCount >> 6] >> (kFieldCount & 63) & 1, 0u)
                << "computed field " << f << " read a field outside the dictionary";
            for (std::uint16_t input : inputs) {
                FieldDescriptor* d = FindField(s, FieldIdOf(input));
                if (!d) {
                    continue;
                }
                const auto row = static_cast<std::size_t>(d - s->dictionary->rows);
                if (rows[row >> 6] >> (row & 63) & 1) {
                    continue;
                }
                ++unread;
                const std::uint64_t old = GetFieldValue(s, d);
                for (std::uint64_t flip : {1, 2}) {
                    SetFieldValue(s, d, old ^ flip);
                    EXPECT_EQ(CallBuiltInFunction(s, id), value)
                        << "computed field " << f << " follows field " << input << " (" << old << " to "
                        << (old ^ flip) << "), which its computation did not read";
                    SetFieldValue(s, d, old);
                }
            }
        }
    }
    EXPECT_GT(unread, 100);
    EngineReleaseContext(context);
}

// A computed field reads only what its answer follows, so that the walk asks it again only then:
// without the BF11 finisher its fields answer from the finisher's option alone, and its support
// size from the output paper, none of them from the sheet's orientation (which a change of the
// orientation or of the N-up or duplex layout moves).
TEST_F(TransactWalkTest, FinisherFieldsWithoutTheirFinisherReadNoSheetOrientation) {
    EngineContext* context =
        EngineOpenContext(machine.Printer().name.c_str(), {EngineUse::UserInterface, false});
    ASSERT_NE(context, nullptr);
    SettingsContext* s = SettingsOf(context);
    ASSERT_EQ(SetItemValue(s, ReaderFieldId(s, kReadOptFinBF), 0), 1);
    const FieldDescriptor* orientation = FindField(s, FieldId::dmOrientation);
    ASSERT_NE(orientation, nullptr);
    const auto row = static_cast<std::size_t>(orientation - s->dictionary->rows);
    for (std::uint16_t f = 787; f <= 792; ++f) {
        const FieldReadRecord record(s);
        CallBuiltInFunction(s, FieldIdOf(f));
        EXPECT_EQ(record.Rows()[row >> 6] >> (row & 63) & 1, 0u)
            << "computed field " << f << " read the orientation";
    }
    EngineReleaseContext(context);
}

// The largest generated model has steps with an action on the built-in function field, written
// here like any other (StepsOfEveryWalkEndAsTheWalkOfEveryStep walks one as a notice too). The
// generated groups' lists run one record a step, against the walk that runs them whole.
TEST_F(TransactWalkTest, GeneratedModelsEndAsTheWalkOfEveryStep) {
    int number = 4;
    int notice = 0;
    for (std::size_t bytes : {60000, 170000, 1000000}) {
        SCOPED_TRACE(bytes);
        operations_ = 0;
        const std::u16string printer =
            InstallModel(gryn::modelgen::GenerateModelDescription(bytes), number++);
        WalkEveryOption(printer);
        notice += notice_;
        EXPECT_GT(recordSteps_, 0) << "lists run one record a step";
    }
    EXPECT_GT(notice, 0) << "a step with an action on the built-in function field";
}

} // namespace
