// The feature-module table: its rows, what a row answers while its module is not plugged in,
// plugging a module in, the tables of the commands and events the modules answer, the modules'
// computed rule fields, and the registry that gives every new context its modules.
#include "settings/store/modules/feature_modules.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/core/feature_module.h"
#include "settings/core/hook_list.h"
#include "settings/core/name_tables.h"
#include "settings/core/setting_rules.h"
#include "settings/store/modules/feature_codes.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/judge_hook_fields.h"
#include "settings/store/modules/module_text_checks.h"
#include "settings/store/modules/module_locks.h"
#include "settings/store/modules/module_font_subst.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/modules/module_color_profiles.h"
#include "settings/store/modules/module_chapters.h"
#include "names/feature_event_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using gryn::test::FieldContext;
using ByteList = std::vector<BYTE>;

// Starts from the library's table without plugged modules (an earlier test of the program may
// have started the engine, which plugs its modules in) and puts it back afterwards.
struct TableGuard {
    // The handler table is shared by the whole program. Resetting it in the destructor too means
    // that a test left early by a failed ASSERT still takes its plugged handlers out. Tests
    // declare the guard first, so it is destroyed last, after the contexts they built.
    TableGuard() { ResetFeatureModuleHandlers(); }
    ~TableGuard() { ResetFeatureModuleHandlers(); }
};

// Handlers are compared by address, so the two variants of the do-nothing command and event
// handlers are not interchangeable here: custom paper size needs the second command variant,
// option icons and settings summary the second event variant.
TEST(FeatureModulesTest, TenRowsInTableOrderWithTheirBlocksAndDefaults) {
    TableGuard guard;
    struct Row {
        const char* name;
        std::uint64_t dataSize;
        FeatureCommandHandler onCommand;
        FeatureEventHandler onEvent;
    };
    const Row expected[] = {
        {"presets", 0, IgnoreModuleCommand, IgnoreModuleEvent},
        {"stamps", 0, IgnoreModuleCommand, IgnoreModuleEvent},
        {"colour profiles", 0, IgnoreModuleCommand, IgnoreModuleEvent},
        {"custom paper size", 0, IgnoreModuleCommand2, IgnoreModuleEvent},
        {"chapters", 8, IgnoreModuleCommand, IgnoreModuleEvent},
        {"option icons", 0, IgnoreModuleCommand, IgnoreModuleEvent2},
        {"font substitution", 0, IgnoreModuleCommand, IgnoreModuleEvent},
        {"settings summary", 0, IgnoreModuleCommand, IgnoreModuleEvent2},
        {"setting locks", 0, IgnoreModuleCommand, IgnoreModuleEvent},
        {"text-entry checks", 0, IgnoreModuleCommand, IgnoreModuleEvent},
    };
    // Starting at -1 makes a call that leaves the count unwritten fail the check for 10.
    std::int32_t count = -1;
    const FeatureModule* table = GetFeatureModules(&count);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(count, 10);
    // The count pointer is optional; a null one still returns the same table.
    EXPECT_EQ(GetFeatureModules(nullptr), table);
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        EXPECT_STREQ(FeatureModuleName(row), expected[row].name);
        EXPECT_EQ(table[row].dataSize, expected[row].dataSize);
        // The shared table holds only the size of a private block, 8 bytes for the chapters. The
        // block itself belongs to a context's hook list, so the pointer has to stay null here.
        EXPECT_EQ(table[row].data, nullptr);
        EXPECT_EQ(table[row].OnCommand, expected[row].onCommand);
        EXPECT_EQ(table[row].OnMessage, IgnoreModuleMessage);
        EXPECT_EQ(table[row].OnEvent, expected[row].onEvent);
    }
    // Rows 0 to 9 are valid, so -1 and 10 are the nearest numbers outside and answer null instead
    // of reading past the table.
    EXPECT_EQ(FeatureModuleName(-1), nullptr);
    EXPECT_EQ(FeatureModuleName(10), nullptr);
}

// Every built-in function id of the rule language (the BUILT_IN_FUNC_ symbols of field 1018).
std::vector<std::uint16_t> BuiltInFunctionIds() {
    std::vector<std::uint16_t> ids;
    const SymbolTable* symbols = GetSymbolTable1();
    for (int i = 0; i < symbols->count; ++i) {
        const SymbolRow& row = symbols->rows[i];
        // Both the field and the name prefix have to match, so a symbol of the same field with
        // another kind of name is left out of the ids.
        if (row.fieldId == FieldId::wdmBuiltInFunc && std::string(row.name).starts_with("BUILT_IN_FUNC_")) {
            ids.push_back(static_cast<std::uint16_t>(row.value));
        }
    }
    return ids;
}

TEST(FeatureModulesTest, WithoutTheirModulesTheRowsAnswerNothingAndChangeNothing) {
    TableGuard guard;
    FieldContext f;
    SettingsContext* c = f.get();
    // The list is built before the image and the dictionary rows are copied, so the comparisons at
    // the end show only what the commands, events and messages did, not what building the list
    // did.
    BuildHookList(c);
    ASSERT_NE(f.work->hookList, nullptr);
    const ByteList image(f.Bytes(), f.Bytes() + GetSettingsImageSize());
    const std::vector<FieldDescriptor> rows(c->dictionary->rows, c->dictionary->rows + c->dictionary->count);

    // Every built-in function (those the modules will answer included), every lock key, and ids
    // beyond both.
    std::vector<std::uint16_t> commands = BuiltInFunctionIds();
    // A filter that finds too few symbols would make the loop below test less without failing, so
    // the number of ids is pinned first.
    ASSERT_EQ(commands.size(), 66u);
    // This adds the 1977 lock keys from 10000 to 11976; the extra ids after the loop include 9999
    // and 11977, the neighbours on either side of that range.
    for (std::uint32_t key = 10000; key <= 11976; ++key) {
        commands.push_back(static_cast<std::uint16_t>(key));
    }
    commands.insert(commands.end(), {0, 5, 999, 9999, 11977, 0xFFFF});
    for (std::uint16_t id : commands) {
        ASSERT_EQ(SendFeatureCommand(c, id), 0) << id;
    }
    // Every event code with a record, and without one.
    for (std::int32_t event = -1; event <= 100; ++event) {
        // The record starts as zeros and is new for each event, so any byte a handler writes shows
        // up and can be tied to the event code in the failure message.
        BYTE record[64] = {};
        ASSERT_EQ(SendFeatureEvent(c, static_cast<FeatureEvent>(event), record), 0) << event;
        ASSERT_EQ(ByteList(record, record + sizeof record), ByteList(sizeof record)) << event;
        ASSERT_EQ(SendFeatureEvent(c, static_cast<FeatureEvent>(event), nullptr), 0) << event;
    }
    // And the page messages.
    for (int row = 0; row < kFeatureModuleCount; ++row) {
        // The message handler is called straight from the context's own row and is given that
        // row's private block, which is null for rows that ask for none.
        const FeatureModule& r = f.work->hookList->rows[row];
        EXPECT_EQ(r.OnMessage(c, nullptr, nullptr, 0x0110, 1, 2, r.data), 0);
    }
    EXPECT_EQ(ByteList(f.Bytes(), f.Bytes() + GetSettingsImageSize()), image);
    // The field descriptors are compared as well as the settings image, because a change to a
    // field's description would not show in the image bytes.
    EXPECT_EQ(std::memcmp(c->dictionary->rows, rows.data(), rows.size() * sizeof(FieldDescriptor)), 0);
    EXPECT_EQ(f.work->modified, 0u);
    EXPECT_EQ(f.work->changeFlags, 0u);
    // The test built the list by hand, so it also frees it before the context goes away.
    FreeHookList(c);
}

TEST(FeatureCodesTest, CommandRunsNameTheRuleLanguagesSymbols) {
    int count = 0;
    const FeatureCommandRun* runs = GetFeatureCommandRuns(&count);
    ASSERT_EQ(count, 13);
    for (int i = 0; i < count; ++i) {
        // A run is tied to the rule language by the name of its first command: the symbol's value
        // has to equal the run's first id, so renumbering one side without the other fails here.
        const SymbolRow* symbol = FindSymbolByName(GetTemplateContext(), runs[i].symbol);
        ASSERT_NE(symbol, nullptr) << runs[i].symbol;
        EXPECT_EQ(symbol->value, runs[i].first) << runs[i].symbol;
        EXPECT_EQ(symbol->fieldId, FieldId::wdmBuiltInFunc) << runs[i].symbol;
    }
    // The built-in functions no module of this library answers.
    std::set<std::uint16_t> unanswered;
    for (std::uint16_t id : BuiltInFunctionIds()) {
        if (!FindFeatureCommand(id)) {
            unanswered.insert(id);
        }
    }
    // The ranges expand to 4 + 11 + 6 + 1 + 3 + 4 + 14 + 1 = 44 ids. Sets are compared whole, so
    // the test fails when one of these functions gains a module, when another function is left
    // without one, and when a listed id is not a built-in function at all.
    std::set<std::uint16_t> expected;
    const std::pair<int, int> kNoModule[] = {{1, 4},     {100, 110}, {200, 205}, {250, 250},
                                             {300, 302}, {308, 311}, {313, 326}, {900, 900}};
    for (auto [first, last] : kNoModule) {
        for (int id = first; id <= last; ++id) {
            expected.insert(static_cast<std::uint16_t>(id));
        }
    }
    EXPECT_EQ(unanswered, expected);
}

TEST(FeatureCodesTest, LookupsFindTheAnsweringModule) {
    struct CommandCase {
        std::uint16_t id;
        int row; // -1 for none
    };
    // Most ids sit on the edges of a run, where an off-by-one would show: 110 and 111, 124 and 125
    // around the colour profiles, 302 and 303, 307 and 308 around the chapters, 9999 and 10000,
    // 11976 and 11977 around the lock keys.
    for (const CommandCase& k :
         {CommandCase{110, -1}, CommandCase{111, kModuleColorProfiles},
          CommandCase{117, kModuleColorProfiles}, CommandCase{124, kModuleColorProfiles},
          CommandCase{125, -1}, CommandCase{250, -1}, CommandCase{302, -1}, CommandCase{303, kModuleChapters},
          CommandCase{307, kModuleChapters}, CommandCase{308, -1}, CommandCase{312, kModuleLocks},
          CommandCase{327, kModuleStamps}, CommandCase{901, kModuleTextChecks}, CommandCase{9999, -1},
          CommandCase{10000, kModuleLocks}, CommandCase{11976, kModuleLocks}, CommandCase{11977, -1}}) {
        const FeatureCommandRun* run = FindFeatureCommand(k.id);
        EXPECT_EQ(run ? static_cast<int>(run->row) : -1, k.row) << k.id;
    }
    struct EventCase {
        std::int32_t code;
        int row;
        int endsBroadcast;
    };
    // The broadcast flag belongs to a run of codes, not to a module: the chapters row has it set
    // for 5 and 13 but clear for 18, 23 and 24. A code without a run is compared as row -1 and
    // flag 0.
    for (const EventCase& k : {EventCase{1, -1, 0},
                               EventCase{2, -1, 0},
                               EventCase{3, kModuleFontSubst, 1},
                               EventCase{5, kModuleChapters, 1},
                               EventCase{6, -1, 0},
                               EventCase{13, kModuleChapters, 1},
                               EventCase{14, -1, 0},
                               EventCase{16, kModuleColorProfiles, 1},
                               EventCase{18, kModuleChapters, 0},
                               EventCase{23, kModuleChapters, 0},
                               EventCase{24, kModuleChapters, 0},
                               EventCase{26, -1, 0},
                               EventCase{27, -1, 0},
                               EventCase{33, -1, 0},
                               EventCase{44, kModuleCustomPaper, 1},
                               EventCase{48, -1, 0},
                               EventCase{54, kModuleTextChecks, 1},
                               EventCase{57, -1, 0},
                               EventCase{58, kModuleColorProfiles, 1},
                               EventCase{60, kModuleLocks, 1},
                               EventCase{67, kModuleTextChecks, 1},
                               EventCase{68, -1, 0},
                               EventCase{-5, -1, 0}}) {
        const FeatureEventRun* run = FindFeatureEvent(static_cast<FeatureEvent>(k.code));
        EXPECT_EQ(run ? static_cast<int>(run->row) : -1, k.row) << k.code;
        EXPECT_EQ(run ? run->endsBroadcast : 0, k.endsBroadcast) << k.code;
    }
}

// A stand-in module for row 1: answers the command it owns.
std::vector<int> g_seen;
// The command is logged before it is judged, so the log also shows commands that were offered and
// refused. With 327 it answers 1, with 312 it logs the number and answers 0.
std::int32_t SaveStampCommand(SettingsContext*, std::uint16_t command, void*) {
    g_seen.push_back(command);
    return command == 327 ? 1 : 0;
}
// The sign of the logged number tells whether the private block came along: the code itself when
// it did, the negated code when the pointer was null. A positive entry in the log therefore proves
// both the event and the block.
std::int32_t RecordChapterEvent(SettingsContext*, FeatureEvent event, void*, void* data) {
    // The chapter row's private block comes with every event.
    const auto code = static_cast<int>(event);
    g_seen.push_back(data ? code : -code);
    return 0;
}

// The broadcasts pass a handler by for the events it is not said to take: each module's own
// handler leaves those alone (it answers 0 and changes neither the record nor the settings), the
// do-nothing handlers take none, and a handler the library does not know takes every one.
TEST(FeatureCodesTest, AHandlerLeavesAloneTheEventsItIsNotSaidToTake) {
    TableGuard guard;
    FieldContext f;
    SettingsContext* c = f.get();
    const ByteList image(f.Bytes(), f.Bytes() + GetSettingsImageSize());
    const FeatureEventHandler kOwn[] = {HandleChapterEvent,   HandleColorProfileEvent, HandleCustomPaperEvent,
                                        HandleFontSubstEvent, HandleLockEvent,         HandleTextCheckEvent};
    for (const FeatureEventHandler handler : kOwn) {
        // Counting the taken events keeps the test from passing for the wrong reason: if the
        // library said that a handler takes nothing, every event would be sent and nothing else
        // would reveal the missing entries.
        int taken = 0;
        // The upper bound is included, so the codes run from one below zero up to the limit
        // itself.
        for (std::int32_t code = -1; code <= kHookListEventCodes; ++code) {
            const auto event = static_cast<FeatureEvent>(code);
            // Events the handler does take are only counted, not sent, since it may act on them
            // and the zeroed record is no real argument for them.
            if (FeatureHandlerTakesEvent(handler, event)) {
                ++taken;
                continue;
            }
            BYTE record[64] = {};
            // Eight bytes is the size of the chapters row's private block, the only one in the
            // table with a size above zero; the other handlers are given the same buffer.
            BYTE data[8] = {};
            ASSERT_EQ(handler(c, event, record, data), 0) << code;
            ASSERT_EQ(ByteList(record, record + sizeof record), ByteList(sizeof record)) << code;
            // An event that is not taken must also be harmless with a null record, so the handler
            // has to check the code before it reads the argument.
            ASSERT_EQ(handler(c, event, nullptr, data), 0) << code;
            ASSERT_EQ(ByteList(data, data + sizeof data), ByteList(sizeof data)) << code;
        }
        EXPECT_GT(taken, 0);
    }
    // The image is compared once, after all six handlers have run, so a difference here does not
    // say which of them caused it.
    EXPECT_EQ(ByteList(f.Bytes(), f.Bytes() + GetSettingsImageSize()), image);
    EXPECT_EQ(f.work->modified, 0u);
    EXPECT_EQ(f.work->changeFlags, 0u);

    EXPECT_TRUE(FeatureHandlerTakesEvent(HandleChapterEvent, FeatureEvent::kSettingsFileDone));
    EXPECT_FALSE(FeatureHandlerTakesEvent(HandleChapterEvent, FeatureEvent::kSettingsFileRow));
    EXPECT_TRUE(FeatureHandlerTakesEvent(HandleLockEvent, FeatureEvent::kRemoteLockData));
    EXPECT_FALSE(FeatureHandlerTakesEvent(HandleLockEvent, FeatureEvent::kCustomSizeShow));
    for (FeatureEvent event :
         {FeatureEvent::kAttached, FeatureEvent::kSettingsFileRow, FeatureEvent::kValueText}) {
        const auto code = static_cast<int>(event);
        EXPECT_FALSE(FeatureHandlerTakesEvent(IgnoreModuleEvent, event)) << code;
        EXPECT_FALSE(FeatureHandlerTakesEvent(IgnoreModuleEvent2, event)) << code;
        EXPECT_TRUE(FeatureHandlerTakesEvent(RecordChapterEvent, event)) << code;
    }
}

TEST(FeatureModulesTest, APluggedModuleReachesTheContextsBuiltAfterwards) {
    TableGuard guard;
    FieldContext before;
    // This list is built while the table still holds the defaults; it is used further down to show
    // that plugging a module in later does not reach it.
    BuildHookList(before.get());
    EXPECT_EQ(SetFeatureModuleHandlers(kModuleStamps, SaveStampCommand, nullptr, nullptr), 1);
    EXPECT_EQ(SetFeatureModuleHandlers(kModuleChapters, nullptr, nullptr, RecordChapterEvent), 1);
    // The row number is checked at both ends: -1 and the row count itself are refused with 0, and
    // the table stays as it is.
    EXPECT_EQ(SetFeatureModuleHandlers(-1, SaveStampCommand, nullptr, nullptr), 0);
    EXPECT_EQ(SetFeatureModuleHandlers(kFeatureModuleCount, SaveStampCommand, nullptr, nullptr), 0);
    // The pointer is fetched once and read again after later changes, which works because plugging
    // and resetting alter the table in place.
    const FeatureModule* table = GetFeatureModules(nullptr);
    EXPECT_EQ(table[kModuleStamps].OnEvent, IgnoreModuleEvent) << "a null handler keeps the default";
    EXPECT_EQ(table[kModuleChapters].OnCommand, IgnoreModuleCommand);
    EXPECT_EQ(table[kModuleChapters].OnMessage, IgnoreModuleMessage);

    // The log is a global that keeps its entries, so it is emptied just before the list whose
    // events are to be checked is built.
    g_seen.clear();
    FieldContext after;
    BuildHookList(after.get());
    // Building a list sends the attached event to its rows. The code is logged as positive, so the
    // chapters block already exists at that moment.
    EXPECT_EQ(g_seen, std::vector<int>{static_cast<int>(FeatureEvent::kAttached)});
    EXPECT_EQ(SendFeatureCommand(after.get(), 327), 1);
    EXPECT_EQ(SendFeatureCommand(after.get(), 312), 0);
    EXPECT_EQ(SendFeatureCommand(before.get(), 327), 0) << "a built list keeps the handlers it copied";
    FreeHookList(after.get());
    // The detaching event closes the log, again positive, so the private block is still there when
    // the row is told; freeing it before the event would log the negated code.
    EXPECT_EQ(g_seen, (std::vector<int>{static_cast<int>(FeatureEvent::kAttached), 327, 312,
                                        static_cast<int>(FeatureEvent::kDetaching)}));

    // Unplugging puts the defaults back; so does the reset.
    EXPECT_EQ(SetFeatureModuleHandlers(kModuleStamps, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(table[kModuleStamps].OnCommand, IgnoreModuleCommand);
    EXPECT_EQ(table[kModuleChapters].OnEvent, RecordChapterEvent);
    ResetFeatureModuleHandlers();
    EXPECT_EQ(table[kModuleChapters].OnEvent, IgnoreModuleEvent);
    FreeHookList(before.get());
}

// Says 1 for field numbers up to 1294 and 0 above, so a 1 seen by the test can only have come
// through this function.
std::int32_t ColorProfileField(SettingsContext*, FieldId fieldId) {
    return FieldNumber(fieldId) <= 1294 ? 1 : 0;
}

TEST(JudgeHookFieldsTest, CopiesBelowTheSeparationCycleAndTheColourProfileBlock) {
    TableGuard guard;
    // Without the colour-profile module's answer, as before the engine plugs it in.
    SetColorProfileJudgeField(nullptr);
    FieldContext f;
    SettingsContext* c = f.get();
    struct Case {
        std::int32_t copies;
        std::int32_t cycle;
        std::int32_t field1404;
    };
    // Both are read as signed 16-bit values.
    for (const Case& k : {Case{3, 5, 1}, Case{5, 5, 0}, Case{6, 5, 0}, Case{0, 0, 0}, Case{-1, 0, 1},
                          Case{0xFFFF, 1, 1}, Case{1, 0x8000, 0}}) {
        SetItemValue(c, FieldId::dmCopies, static_cast<std::uint32_t>(k.copies));
        SetItemValue(c, FieldId::vdmSeparationSheetCycle, static_cast<std::uint32_t>(k.cycle));
        EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf90), k.field1404)
            << k.copies << " " << k.cycle;
    }
    // With 3 copies and a cycle of 5 field 1404 would be 1, so the zeros that follow, its
    // neighbours 1403 and 1405 included, show that the comparison answers for that field alone.
    SetItemValue(c, FieldId::dmCopies, 3);
    SetItemValue(c, FieldId::vdmSeparationSheetCycle, 5);
    for (std::uint16_t id : {1260, 1291, 1292, 1294, 1307, 1403, 1405, 1419, 1420, 0, 12}) {
        EXPECT_EQ(ComputeJudgeHookUcf(c, FieldIdOf(id)), 0) << id;
    }
    EXPECT_EQ(ComputeJudgeHookUcf(nullptr, FieldId::wdmJudgeHookUcf90), 0);

    // The colour-profile module answers its block once plugged in, and nothing beyond it.
    SetColorProfileJudgeField(ColorProfileField);
    EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf20), 1);
    EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf22), 1);
    EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf23), 0);
    EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf115), 0);
    // After unplugging, the field that was 1 a moment ago is 0 again, so no earlier answer is
    // kept.
    SetColorProfileJudgeField(nullptr);
    EXPECT_EQ(ComputeJudgeHookUcf(c, FieldId::wdmJudgeHookUcf20), 0);
}

// The text-entry check module's answer to event 54 (the locale paper).
std::uint64_t g_localeAnswer = 0;
// The argument has to point to a 64-bit value, which receives the answer; the return value of 1
// tells the sender that it was filled in. Other events and a null argument are left alone with 0.
std::int32_t AnswerLocalePaper(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event != FeatureEvent::kLocalePaperSmall || !argument) {
        return 0;
    }
    *static_cast<std::uint64_t*>(argument) = g_localeAnswer;
    return 1;
}

// The engine registers the store's table and the modules' fields for the lower layers.
TEST(FeatureModuleRegistryTest, EveryNewContextGetsItsModulesThroughTheRegistry) {
    TableGuard guard;
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    std::int32_t registered = 0;
    // The registry hands out the very same table, not a copy, so the handler plugged in below
    // reaches contexts that are created through the registry.
    EXPECT_EQ(GetRegisteredFeatureModules(&registered), GetFeatureModules(nullptr));
    EXPECT_EQ(registered, kFeatureModuleCount);
    // This has to come before the context is created, because a hook list copies the handlers when
    // it is built.
    SetFeatureModuleHandlers(kModuleTextChecks, nullptr, nullptr, AnswerLocalePaper);

    SettingsContext* c =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(c, nullptr);
    HookList* list = c->work->hookList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, kFeatureModuleCount);
    // Creating the context has built the list and given the chapters row its own block; no
    // separate call to build the list is needed here.
    EXPECT_NE(list->rows[kModuleChapters].data, nullptr);

    // The core reaches the modules through the hook list, the rules their computed fields.
    SetItemValue(c, FieldId::vdmDriverType, 0); // a metric locale: A4 when small, A3 otherwise
    SetItemValue(c, FieldId::vdmHiddenFunc16, 0);
    // The answer of 1 stands for a small paper and gives paper 9, A4; the answer of 2 gives paper
    // 8, A3.
    g_localeAnswer = 1;
    EXPECT_EQ(LocalePaper(c), 9);
    g_localeAnswer = 2;
    EXPECT_EQ(LocalePaper(c), 8);
    SetItemValue(c, FieldId::dmCopies, 2);
    SetItemValue(c, FieldId::vdmSeparationSheetCycle, 3);
    EXPECT_EQ(ComputeFeatureModuleField(c, FieldId::wdmJudgeHookUcf90), 1);
    // The program is one field cell and the end operator, so its result is the computed field
    // itself: 2 copies are below a cycle of 3, which makes field 1404 equal to 1.
    const JudgeCell program[] = {{kCellField, 1404}, {kCellOperator, kOpEnd}};
    EXPECT_EQ(EvaluateRuleProgram(program, c), 1);

    // Destruction frees the list with the blocks (the leak check sees anything left).
    DestroyContextEx(c, ReleaseType::kDestroy);
    EXPECT_EQ(LiveContextCount(), 0);
    ClosePrinter(printer);
}

} // namespace
