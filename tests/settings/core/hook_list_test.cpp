// The hook list: building and freeing it with the modules' private blocks, the broadcasts of
// commands and events in table order, running short of memory, and the two bit tests.
#include "settings/core/hook_list.h"

#include "context_fixture.h"

#include "settings/core/context_internal.h"
#include "settings/core/feature_bits.h"
#include "settings/engine/engine_start.h"
#include "settings/store/modules/feature_codes.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using gryn::test::FieldContext;

// An event is sent, answered and looked up as a FeatureEvent: a bare number where an event is
// expected does not build, and an event does not turn into a number by itself.
template <typename Event>
concept SentAsFeatureEvent = requires(SettingsContext* c, Event event, FeatureEventHandler handler) {
    SendFeatureEvent(c, event, nullptr);
    FeatureEventReachesNone(c, event);
    FeatureHandlerTakesEvent(handler, event);
    FindFeatureEvent(event);
    handler(c, event, nullptr, nullptr);
};
static_assert(SentAsFeatureEvent<FeatureEvent>);
static_assert(!SentAsFeatureEvent<int> && !SentAsFeatureEvent<std::int32_t> &&
              !SentAsFeatureEvent<std::uint16_t> && !SentAsFeatureEvent<std::int64_t>);
static_assert(!std::is_convertible_v<FeatureEvent, std::int32_t>);

// What the recording handlers saw: (row, event or command), and whether the row's private block
// was there when the event came.
struct Call {
    int row;
    std::int32_t code;
    bool hadData;
    bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;

template <int Row> std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void*, void* data) {
    if (data) {
        // The block is the row's own and writable while the event runs.
        std::memset(data, 0xA5, GetFeatureModules(nullptr)[Row].dataSize);
    }
    g_calls.push_back({Row, static_cast<std::int32_t>(event), data != nullptr});
    return 0;
}
template <int Row> std::int32_t RecordCommand(SettingsContext*, std::uint16_t command, void*) {
    g_calls.push_back({Row, command, false});
    return 0;
}

template <int... Rows> void PlugRecorders(std::integer_sequence<int, Rows...>) {
    (SetFeatureModuleHandlers(Rows, RecordCommand<Rows>, nullptr, RecordEvent<Rows>), ...);
}

// Every row of the library's table records what reaches it; the table is put back afterwards.
struct RecordingModules {
    RecordingModules() {
        g_calls.clear();
        PlugRecorders(std::make_integer_sequence<int, kFeatureModuleCount>{});
    }
    ~RecordingModules() { ResetFeatureModuleHandlers(); }
};

std::vector<Call> EachRow(std::int32_t code, int chapterRowData = -1) {
    std::vector<Call> calls;
    for (int row = 0; row < kFeatureModuleCount; ++row) {
        calls.push_back({row, code, row == chapterRowData});
    }
    return calls;
}

TEST(HookListTest, BuildCopiesTheTableWithPrivateBlocksAndAnnouncesIt) {
    RecordingModules modules;
    FieldContext f;
    SettingsContext* c = f.get();
    ChapterEntry* leftOver = reinterpret_cast<ChapterEntry*>(&f); // never freed by the build
    f.work->chapterTable = leftOver;
    f.work->chapterLimitsLoaded = 1;
    // A work area's preset slot is forgotten, not freed (it is not the build's to free).
    f.work->presetSlots[3] = PresetSlot{leftOver, 8};

    BuildHookList(c);
    HookList* list = f.work->hookList;
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, kFeatureModuleCount);
    std::int32_t count = 0;
    const FeatureModule* table = GetFeatureModules(&count);
    for (int row = 0; row < count; ++row) {
        SCOPED_TRACE(row);
        const FeatureModule& r = list->rows[row];
        EXPECT_EQ(r.OnCommand, table[row].OnCommand);
        EXPECT_EQ(r.OnMessage, table[row].OnMessage);
        EXPECT_EQ(r.OnEvent, table[row].OnEvent);
        EXPECT_EQ(r.dataSize, table[row].dataSize);
        EXPECT_EQ(r.data != nullptr, table[row].dataSize > 0);
    }
    EXPECT_EQ(f.work->chapterTable, nullptr);
    EXPECT_EQ(f.work->chapterLimitsLoaded, 0u);
    EXPECT_EQ(f.work->presetSlots[3].block, nullptr);
    EXPECT_EQ(f.work->presetSlots[3].size, 0u);
    // Event 1 once, to every row in order, each row with its block.
    EXPECT_EQ(g_calls, EachRow(static_cast<std::int32_t>(FeatureEvent::kAttached), kModuleChapters));

    // Commands go the same way.
    g_calls.clear();
    EXPECT_EQ(SendFeatureCommand(c, 250), 0);
    EXPECT_EQ(g_calls, EachRow(250));

    // Freeing: the chapter table and the preset snapshots go (the leak check sees it), then event
    // 2 while the blocks still exist.
    f.work->chapterTable = static_cast<ChapterEntry*>(AllocForContext(64));
    f.work->presetSlots[kPresetSlotCount - 1] = PresetSlot{AllocForContext(16), 16};
    g_calls.clear();
    FreeHookList(c);
    EXPECT_EQ(f.work->hookList, nullptr);
    EXPECT_EQ(f.work->chapterTable, nullptr);
    EXPECT_EQ(f.work->presetSlots[kPresetSlotCount - 1].block, nullptr);
    EXPECT_EQ(f.work->presetSlots[kPresetSlotCount - 1].size, 0u);
    EXPECT_EQ(g_calls, EachRow(static_cast<std::int32_t>(FeatureEvent::kDetaching), kModuleChapters));
    // A second free has no list to announce.
    g_calls.clear();
    FreeHookList(c);
    EXPECT_TRUE(g_calls.empty());
}

TEST(HookListTest, EachContextHasItsOwnZeroFilledBlocks) {
    FieldContext a;
    FieldContext b;
    BuildHookList(a.get());
    BuildHookList(b.get());
    void* blockA = a.work->hookList->rows[kModuleChapters].data;
    void* blockB = b.work->hookList->rows[kModuleChapters].data;
    ASSERT_NE(blockA, nullptr);
    ASSERT_NE(blockB, nullptr);
    EXPECT_NE(blockA, blockB);
    EXPECT_EQ(std::memcmp(blockA, std::vector<BYTE>(8).data(), 8), 0);
    // Building again replaces the list without leaking the old one.
    BuildHookList(a.get());
    ASSERT_NE(a.work->hookList, nullptr);
    EXPECT_EQ(a.work->hookList->count, kFeatureModuleCount);
    FreeHookList(a.get());
    FreeHookList(b.get());
}

// Rows 1 and 3 take only the events of code 40, the others every code but 40.
bool TakesAllBut40OrOnly40(FeatureEventHandler handler, FeatureEvent event) {
    const bool only40 = handler == RecordEvent<1> || handler == RecordEvent<3>;
    const auto code = static_cast<std::int32_t>(event);
    return only40 ? code == 40 : code != 40;
}

std::vector<int> RowsReached(SettingsContext* c, std::int32_t event) {
    g_calls.clear();
    EXPECT_EQ(SendFeatureEvent(c, static_cast<FeatureEvent>(event), nullptr), 0);
    std::vector<int> rows;
    for (const Call& call : g_calls) {
        EXPECT_EQ(call.code, event);
        rows.push_back(call.row);
    }
    return rows;
}

// A built list passes by the rows whose handler leaves an event alone, as the registered table
// tells; codes beyond those worked out at the build, and a list made elsewhere, reach every row.
TEST(HookListTest, EventsPassByTheRowsWhoseHandlersLeaveThemAlone) {
    RecordingModules modules;
    FieldContext f;
    SettingsContext* c = f.get();
    std::int32_t count = 0;
    const FeatureModule* table = GetFeatureModules(&count);
    RegisterFeatureModuleTable(FeatureModuleTable{table, count, nullptr, TakesAllBut40OrOnly40});
    BuildHookList(c);
    RegisterLayerSteps();
    ASSERT_NE(f.work->hookList, nullptr);
    const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(RowsReached(c, 40), (std::vector<int>{1, 3}));
    EXPECT_EQ(RowsReached(c, 41), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(RowsReached(c, kHookListEventCodes - 1), (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(RowsReached(c, kHookListEventCodes), all);
    EXPECT_EQ(RowsReached(c, -1), all);
    HookList* built = f.work->hookList;
    HookList elsewhere{built->rows, built->count};
    f.work->hookList = &elsewhere;
    EXPECT_EQ(RowsReached(c, 40), all);
    f.work->hookList = built;
    FreeHookList(c);
}

// A hand-built list whose rows answer as the case says.
std::int32_t g_answers[4];
template <int Row> std::int32_t AnswerEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    g_calls.push_back({Row, static_cast<std::int32_t>(event), argument != nullptr});
    return g_answers[Row];
}
template <int Row> std::int32_t AnswerCommand(SettingsContext*, std::uint16_t command, void*) {
    g_calls.push_back({Row, command, false});
    return g_answers[Row];
}

TEST(HookListTest, BroadcastEndsAtTheFirstNonZeroAnswerAndSkipsRowsWithoutAHandler) {
    struct Case {
        std::int32_t answers[4];
        bool rowOneHasHandlers;
        std::int32_t result;
        std::vector<int> called;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, true, 0, {0, 1, 2, 3}},
        {{0, 0, 7, 9}, true, 7, {0, 1, 2}},
        {{-1, 5, 0, 0}, true, -1, {0}},
        {{0, 5, 0, 3}, false, 3, {0, 2, 3}}, // row 1 has no handler: skipped, the walk goes on
    };
    FieldContext f;
    SettingsContext* c = f.get();
    for (const Case& k : cases) {
        std::memcpy(g_answers, k.answers, sizeof g_answers);
        FeatureModule rows[4] = {
            {0, nullptr, AnswerCommand<0>, nullptr, AnswerEvent<0>},
            {0, nullptr, AnswerCommand<1>, nullptr, AnswerEvent<1>},
            {0, nullptr, AnswerCommand<2>, nullptr, AnswerEvent<2>},
            {0, nullptr, AnswerCommand<3>, nullptr, AnswerEvent<3>},
        };
        if (!k.rowOneHasHandlers) {
            rows[1].OnCommand = nullptr;
            rows[1].OnEvent = nullptr;
        }
        HookList list{rows, 4};
        f.work->hookList = &list;
        std::uint64_t record = 0;
        for (bool isEvent : {true, false}) {
            g_calls.clear();
            const std::int32_t answer = isEvent
                                            ? SendFeatureEvent(c, FeatureEvent::kLocalePaperSmall, &record)
                                            : SendFeatureCommand(c, 312);
            EXPECT_EQ(answer, k.result);
            std::vector<int> called;
            for (const Call& call : g_calls) {
                called.push_back(call.row);
                EXPECT_EQ(call.code, isEvent ? 54 : 312);
                EXPECT_EQ(call.hadData, isEvent) << "the event's record reaches the row";
            }
            EXPECT_EQ(called, k.called)
                << "answers " << k.answers[0] << k.answers[1] << k.answers[2] << k.answers[3];
        }
    }
    // No list, a list without rows, no context: nothing is called.
    g_calls.clear();
    HookList empty{nullptr, 3};
    f.work->hookList = &empty;
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kAttached, nullptr), 0);
    f.work->hookList = nullptr;
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kAttached, nullptr), 0);
    EXPECT_EQ(SendFeatureCommand(c, 1), 0);
    EXPECT_EQ(SendFeatureCommand(nullptr, 1), 0);
    EXPECT_EQ(SendFeatureEvent(nullptr, FeatureEvent::kAttached, nullptr), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST(HookListTest, ShortOfMemoryTheContextHasLessOfAList) {
    RecordingModules modules;
    // Allocation 1 is the list, 2 its rows, 3 the chapter module's block.
    struct Case {
        int failingStep;
        bool hasList;
        std::int32_t rows;
        bool chapterData;
        std::size_t events;
    };
    for (const Case& k : {Case{1, false, 0, false, 0}, Case{2, true, 0, false, 0},
                          Case{3, true, kFeatureModuleCount, false, kFeatureModuleCount}}) {
        SCOPED_TRACE(k.failingStep);
        FieldContext f;
        g_calls.clear();
        FailContextAllocation(k.failingStep);
        BuildHookList(f.get());
        FailContextAllocation(0);
        HookList* list = f.work->hookList;
        ASSERT_EQ(list != nullptr, k.hasList);
        EXPECT_EQ(g_calls.size(), k.events);
        if (list) {
            EXPECT_EQ(list->count, k.rows);
            EXPECT_EQ(list->rows != nullptr, k.rows > 0);
            if (list->rows) {
                EXPECT_EQ(list->rows[kModuleChapters].data, nullptr);
                EXPECT_EQ(g_calls[kModuleChapters],
                          (Call{kModuleChapters, static_cast<std::int32_t>(FeatureEvent::kAttached), false}));
            }
        }
        EXPECT_EQ(SendFeatureCommand(f.get(), 327), 0);
        FreeHookList(f.get());
        EXPECT_EQ(f.work->hookList, nullptr);
    }
}

TEST(HookListTest, NullContextsAndWorkAreasAreIgnored) {
    BuildHookList(nullptr);
    FreeHookList(nullptr);
    SettingsContext bare{};
    BuildHookList(&bare);
    FreeHookList(&bare);
    EXPECT_EQ(bare.work, nullptr);
}

TEST(FeatureBitsTest, FeatureMaskHasBits7_11And23) {
    for (std::uint32_t bit = 0; bit < 200; ++bit) {
        EXPECT_EQ(FeatureBit(bit), bit == 7 || bit == 11 || bit == 23 ? 1 : 0) << bit;
    }
    EXPECT_EQ(FeatureBit(0xFFFFFFFF), 0);
}

TEST(FeatureBitsTest, TheRegisteredMaskIsRead) {
    RegisterFeatureMask(FeatureMask{{0x1000, 0x20}});
    for (std::uint32_t bit = 0; bit < 64; ++bit) {
        EXPECT_EQ(FeatureBit(bit), bit == 12 || bit == 37 ? 1 : 0) << bit;
    }
    RegisterFeatureMask(kDriverFeatureMask);
    EXPECT_EQ(FeatureBit(12), 0);
    EXPECT_EQ(FeatureBit(23), 1);
}

TEST(FeatureBitsTest, ModelCapabilityAnswersAnyBitOfTheMask) {
    FieldContext f;
    struct Case {
        std::uint64_t word;
        std::uint32_t mask;
        int answer;
    };
    for (const Case& k : {Case{0, 1, 0}, Case{0, 0xFFFFFFFF, 0}, Case{1, 1, 1}, Case{6, 1, 0}, Case{6, 3, 1},
                          Case{0x80000000, 0x80000001, 1}, Case{5, 0, 0}}) {
        f.work->modelCapability = k.word;
        EXPECT_EQ(HasModelCapability(f.get(), k.mask), k.answer) << k.word << " " << k.mask;
    }
    EXPECT_EQ(HasModelCapability(nullptr, 1), 0);
}

} // namespace
