// Settings contexts: building from the template, the two caches of parked contexts (matching,
// expiry across the tick wrap, pushing out the oldest), contexts without an image, allocation
// failures, process detach, and the saved image's own font tables.
#include "settings/core/context_api.h"

#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_internal.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "names/field_dictionary.h"

#include "settings/model/model_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

namespace {

using gryn::test::PrinterMachine;

// A context is created for a ContextKind and nothing else: a bare number where a kind is expected
// does not build, while the kind's name does.
template <typename Kind>
concept CreatesContextsOf = requires(HANDLE h, Kind kind) {
    // Nothing is called here: a requires expression only asks whether the calls would compile, and
    // the concept is false as soon as one of them does not.
    CreateContext(h, h, nullptr, kind);
    CreateContextEx(h, h, nullptr, CreateFlags::kModeFull, kind, 0, nullptr);
};
static_assert(CreatesContextsOf<ContextKind>);
// Integer types convert to one another implicitly, so these asserts break the build if the kind
// parameter ever becomes a plain number.
static_assert(!CreatesContextsOf<int> && !CreatesContextsOf<unsigned> && !CreatesContextsOf<std::uint16_t> &&
              !CreatesContextsOf<std::uint64_t>);
// Nor is a number creation flags: the flags are CreateFlags, a mode combined with flags by name, and
// a numbered mode is CreateMode(n).
template <typename Flags>
concept CreatesContextsWith = requires(HANDLE h, Flags flags) {
    // The kind is fixed at a valid one, so that only the type of the flags decides whether the two
    // forms of CreateContextEx and the direct cache lookup compile.
    CreateContextEx(h, h, nullptr, flags, ContextKind::kDuz, 0, nullptr);
    CreateContextEx(h, h, nullptr, flags, ContextKind::kDuz, 0, nullptr, nullptr);
    TakeCachedContext(h, nullptr, nullptr, flags, ContextKind::kDuz, 0, nullptr);
};
static_assert(CreatesContextsWith<CreateFlags>);
static_assert(!CreatesContextsWith<int> && !CreatesContextsWith<unsigned> &&
              !CreatesContextsWith<std::uint16_t> && !CreatesContextsWith<std::uint8_t>);
// Both directions are closed: a number does not turn into flags, and flags do not slip into a
// 16-bit word. Where the tests want the number, they cast.
static_assert(!std::is_convertible_v<int, CreateFlags> && !std::is_convertible_v<CreateFlags, std::uint16_t>);
// ModeOf drops the flags from a combination and keeps the mode whole, even one as large as 0xFF.
// Modes compare by number, so 5 lies above kModeWithoutImage, which is 4.
static_assert(ModeOf(CreateFlags::kModeFromDefaults | CreateFlags::kReloadStored |
                     CreateFlags::kTakeParkedAnyHandle) == CreateFlags::kModeFromDefaults &&
              ModeOf(CreateMode(0xFF) | CreateFlags::kNoGlobalMutex) == CreateMode(0xFF) &&
              CreateMode(4) == CreateFlags::kModeWithoutImage &&
              ModeOf(CreateMode(5)) > CreateFlags::kModeWithoutImage);
// A context is released with a ReleaseType: a bare number does not build.
template <typename Type>
concept ReleasesContextsBy = requires(SettingsContext* c, Type type) {
    DestroyContextEx(c, type);
};
static_assert(ReleasesContextsBy<ReleaseType>);
static_assert(!ReleasesContextsBy<int> && !ReleasesContextsBy<std::uint16_t>);

// A machine with the test printer on a settable clock (1000 ms), two handles of the printer and
// empty caches; every context must be gone at the end.
class ContextTest : public ::testing::Test {
  protected:
    // The clock starts at a fixed tick, so that the ages of parked contexts are exact.
    // FlushContextCaches(1) empties the caches whatever the age of their contexts, while 0 removes
    // expired ones only; the live count must therefore start at zero.
    void SetUp() override {
        machine.Set("Clock", "TickCount", "1000");
        printer = machine.Open();
        otherHandle = machine.Open();
        ASSERT_NE(printer, nullptr);
        ASSERT_NE(otherHandle, nullptr);
        FlushContextCaches(1);
        ASSERT_EQ(LiveContextCount(), 0);
        // Each test loads the model of its own machine: one loaded by an earlier test of the
        // program would stand in for a model file this test removes.
        FreeModelList();
    }
    // A failed ASSERT leaves a test early, possibly with an allocation failure still armed, so
    // that is switched off first. The flush then destroys the parked contexts, and whatever is
    // still counted was never released by the test. The handles are closed last, because contexts
    // hold them.
    void TearDown() override {
        FailContextAllocation(0);
        FlushContextCaches(1);
        EXPECT_EQ(LiveContextCount(), 0) << "contexts left behind";
        ClosePrinter(printer);
        ClosePrinter(otherHandle);
    }

    // A null handle stands for the fixture's first one, and the same handle fills both handle
    // places. The result may be null, which some tests expect, so callers check it.
    SettingsContext* Create(ContextKind kind, CreateFlags flags = CreateFlags::kModeFull,
                            HANDLE handle = nullptr, std::uint32_t extra = 0) {
        HANDLE h = handle ? handle : printer;
        return CreateContextEx(h, h, nullptr, flags, kind, extra, nullptr);
    }

    // Marks a context so that a later creation can tell it from a new one.
    static void Mark(SettingsContext* context, std::int32_t mark) { context->work->presetLoadFlag = mark; }
    // The field merely carries the mark. Comparing addresses would not do once the first context
    // has been destroyed, since a new allocation may reuse its address; a mark that is still there
    // shows that the context itself came back.
    static std::int32_t MarkOf(const SettingsContext* context) { return context->work->presetLoadFlag; }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    HANDLE otherHandle = nullptr;
};

// Separates what a new context copies from what it shares: the pages and the driver record get
// addresses of their own, while the symbol and message tables are the common ones. The template
// itself has no dictionary; each creation has to supply one.
TEST_F(ContextTest, NewContextHasItsOwnCopiesOfTheTemplate) {
    const SettingsContext* tmpl = GetTemplateContext();
    EXPECT_EQ(tmpl->dictionary, nullptr);
    EXPECT_EQ(tmpl->driverRecord, GetTemplateDriverRecord());
    EXPECT_EQ(tmpl->modelEntries, GetModelEntryTable());
    ASSERT_NE(tmpl->work, nullptr);
    EXPECT_EQ(tmpl->work->kind, ContextKind::kNone);

    // Each of the two flags turns off one switch of the work area. The context created without
    // flags at the end of the test has both switches at 1.
    SettingsContext* c = Create(ContextKind::kDuz, CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->printer, printer);
    EXPECT_EQ(c->secondHandle, printer);
    ASSERT_NE(c->dictionary, nullptr);
    EXPECT_NE(FindField(c, FieldId::vdmJobBinder), nullptr);
    ASSERT_NE(c->pages, nullptr);
    EXPECT_NE(c->pages, tmpl->pages);
    ASSERT_NE(c->driverRecord, nullptr);
    // A different address with equal bytes means a real copy: a change to this context's record
    // does not reach the template or the contexts built from it later.
    EXPECT_NE(c->driverRecord, tmpl->driverRecord);
    EXPECT_EQ(std::memcmp(c->driverRecord, tmpl->driverRecord, sizeof(DriverRecord)), 0);
    EXPECT_EQ(c->symbols1, GetSymbolTable1());
    EXPECT_EQ(c->messages, GetMessageTable());
    // The work area: printer facts, switches from the flags, images.
    UiState* w = c->work;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::u16string(w->printerName), machine.Printer().name);
    EXPECT_EQ(std::u16string(w->driverName), machine.Printer().driverName);
    EXPECT_EQ(w->remotePrinter, 2u);
    EXPECT_EQ(w->useGlobalMutex, 0u);
    EXPECT_EQ(w->adminTest, 0u);
    EXPECT_EQ(w->mode, CreateFlags::kModeFull);
    EXPECT_EQ(w->kind, ContextKind::kDuz);
    EXPECT_EQ(w->modelCapability, 0u);
    // The undo levels' images come with their first push.
    for (SettingsImage* undo : w->undoImages) {
        EXPECT_EQ(undo, nullptr);
    }
    EXPECT_NE(w->savedImage, nullptr);
    EXPECT_NE(w->defaultImage, nullptr);
    EXPECT_NE(w->evalStack, nullptr);
    EXPECT_NE(c->model, nullptr);
    ASSERT_NE(c->image, nullptr);
    EXPECT_EQ(ImageAreaBase(c->image, 2), GetDevmodeSize());
    // The saved image is a copy of the current one, but for the handles of its font tables (the
    // printer's stored font lists), which name its own copies of the tables.
    std::vector<BYTE> saved(w->savedImage->bytes, w->savedImage->bytes + GetSettingsImageSize());
    std::vector<BYTE> current(c->image->bytes, c->image->bytes + GetSettingsImageSize());
    for (FieldId id : {FieldId::vdmDeviceFont, FieldId::vdmOptionFont, FieldId::vdmFontTable}) {
        const std::int64_t savedHandle = ReadImageNumber(c, w->savedImage, id);
        const std::int64_t currentHandle = ReadImageNumber(c, c->image, id);
        // A table is either present in both images or absent from both. Where it is present the
        // handles must differ; with a shared handle, freeing the saved table would take the
        // current one away.
        EXPECT_EQ(savedHandle != 0, currentHandle != 0) << FieldNumber(id);
        if (currentHandle != 0) {
            EXPECT_NE(savedHandle, currentHandle) << FieldNumber(id);
        }
        // The field's offset is its address in the current image less the start of that image's
        // bytes. Both images have the same layout, so one offset blanks the field in both copies,
        // and the rest can be compared byte for byte.
        const auto offset =
            static_cast<std::size_t>(FieldAddressIn(c->image, FindField(c, id)) - c->image->bytes);
        std::memset(saved.data() + offset, 0, FieldSize(FindField(c, id)));
        std::memset(current.data() + offset, 0, FieldSize(FindField(c, id)));
    }
    EXPECT_TRUE(saved == current);
    DestroyContextEx(c, ReleaseType::kDestroy);

    // The first context was destroyed with kDestroy and not parked, so this one is newly built and
    // its switches come from its own flags.
    SettingsContext* d = Create(ContextKind::kDuz);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->work->useGlobalMutex, 1u);
    EXPECT_EQ(d->work->adminTest, 1u);
    DestroyContextEx(d, ReleaseType::kDestroy);
}

// The limit is inclusive: a context parked at tick 1000 is still handed out at 1500, but not at
// 1501. The clock is not set back between the cases, which does no harm because only the
// difference of ticks counts.
TEST_F(ContextTest, ParkedContextIsHandedOutUpTo500msAndReplacedAfter) {
    struct Case {
        std::uint32_t wait;
        bool same;
    };
    for (Case k : {Case{0, true}, Case{500, true}, Case{501, false}, Case{100000, false}}) {
        SCOPED_TRACE(k.wait);
        SettingsContext* first = Create(ContextKind::kDuz);
        ASSERT_NE(first, nullptr);
        Mark(first, 4711);
        DestroyContext(first);
        EXPECT_EQ(LiveContextCount(), 1) << "parked, not destroyed";
        gryn::machine::AdvanceTickCount(k.wait);
        SettingsContext* second = Create(ContextKind::kDuz);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(MarkOf(second) == 4711, k.same);
        EXPECT_EQ(LiveContextCount(), 1) << "an expired context is destroyed by the creation";
        // Destroying the second context outright leaves the caches empty, so the next case cannot
        // pick up a context of this one.
        DestroyContextEx(second, ReleaseType::kDestroy);
    }
}

// With the context parked at 0xFFFFFF00, tick + 500 wraps to 244. After 16 ms the clock shows
// 0xFFFFFF10, which is greater than 244 although the context is young. The unsigned difference of
// the ticks stays right across the wrap: at tick 144 it is 400, at 244 it is 500, and at 245 it is
// 501, the first expired age.
TEST_F(ContextTest, AgeSurvivesTheWrapOfTheTickCounter) {
    // Parked 256 ms before the counter wraps: (tick + 500) wraps too, and an age test made of it
    // would call the context expired at once.
    struct Case {
        std::uint32_t wait;
        bool same;
    };
    for (Case k : {Case{16, true}, Case{400, true}, Case{500, true}, Case{501, false}}) {
        SCOPED_TRACE(k.wait);
        gryn::machine::SetTickCount(0xFFFFFF00u);
        SettingsContext* first = Create(ContextKind::kDuz);
        ASSERT_NE(first, nullptr);
        Mark(first, 99);
        DestroyContext(first);
        gryn::machine::AdvanceTickCount(k.wait);
        // A flush with 0 applies the same limit as a creation and answers how many contexts it
        // destroyed, so it must leave the young one for the creation that follows.
        EXPECT_EQ(FlushContextCaches(0), k.same ? 0 : 1);
        SettingsContext* second = Create(ContextKind::kDuz);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(MarkOf(second) == 99, k.same);
        DestroyContextEx(second, ReleaseType::kDestroy);
    }
}

// A cache holds two contexts. ReleaseContext answers null while there is room; on the third
// release it parks the new context and answers the one pushed out, which then belongs to the
// caller.
TEST_F(ContextTest, ThirdReleaseIntoAFullCachePushesOutTheOldest) {
    // Ticks of the three releases; the oldest by age is pushed out, the first of equal ones when
    // they were parked at the same tick, and the one parked before the wrap across it.
    struct Case {
        // The tick at which each of the three contexts is released, in order of release; pushedOut
        // is the index of the one that must come back.
        std::uint32_t ticks[3];
        int pushedOut;
    };
    // In the last case the third release happens at 0x20. The first context is then 0x30 (48) ms
    // old and the second 0x10 (16) ms, so the first goes, although its tick is the largest number.
    // Picking the smallest tick would push out the second.
    const Case cases[] = {
        {{1000, 1010, 1020}, 0},
        {{1000, 1000, 1000}, 0},
        {{1010, 1000, 1020}, 1},
        {{0xFFFFFFF0u, 0x10, 0x20}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pushedOut);
        SettingsContext* c[3];
        for (int i = 0; i < 3; ++i) {
            // All three are created before the first release; otherwise a creation would be served
            // from the cache and the same context would turn up twice.
            c[i] = Create(ContextKind::kDuz);
            ASSERT_NE(c[i], nullptr);
        }
        for (int i = 0; i < 3; ++i) {
            gryn::machine::SetTickCount(k.ticks[i]);
            SettingsContext* out = ReleaseContext(c[i], ReleaseType::kPark);
            EXPECT_EQ(out, i < 2 ? nullptr : c[k.pushedOut]);
        }
        // The pushed-out context is no longer in the cache, so neither a flush nor a later
        // creation would find it; it has to be destroyed here.
        DestroyContextEx(c[k.pushedOut], ReleaseType::kDestroy);
        // The other two are still parked and handed out again.
        std::set<SettingsContext*> parked;
        for (int i = 0; i < 3; ++i) {
            if (i != k.pushedOut) {
                parked.insert(c[i]);
            }
        }
        SettingsContext* a = Create(ContextKind::kDuz);
        SettingsContext* b = Create(ContextKind::kDuz);
        // Compared as sets, since the order in which the two parked contexts are handed out is not
        // part of the rule.
        EXPECT_EQ((std::set<SettingsContext*>{a, b}), parked);
        DestroyContextEx(a, ReleaseType::kDestroy);
        DestroyContextEx(b, ReleaseType::kDestroy);
        gryn::machine::SetTickCount(1000);
    }
}

// DestroyContextEx does the whole release: where ReleaseContext would hand a pushed-out context
// back, it destroys that context itself, so its callers have nothing left to free.
TEST_F(ContextTest, DestroyContextExParksOrDestroysByType) {
    // A third release of type 0 destroys the pushed-out context at once.
    SettingsContext* c[3];
    for (auto& one : c) {
        one = Create(ContextKind::kDuz);
    }
    for (auto* one : c) {
        // The clock moves on by 1 ms after each release, which gives the three contexts different
        // ages. The third release destroys the first context, and two stay parked.
        DestroyContext(one);
        gryn::machine::AdvanceTickCount(1);
    }
    EXPECT_EQ(LiveContextCount(), 2);
    // The contexts are only a few milliseconds old, so the answer of 2 also shows that a flush
    // with 1 ignores the age.
    EXPECT_EQ(FlushContextCaches(1), 2);
    // Types other than 0 and 4 destroy at once; 4 parks in the device-capabilities cache.
    for (std::uint16_t type : {1, 2, 3, 5, 6, 0xFFFF}) {
        // The cast is needed because ReleaseType takes no bare number; it lets the test pass
        // values that have no name, such as 0xFFFF.
        DestroyContextEx(Create(ContextKind::kDuz), static_cast<ReleaseType>(type));
        EXPECT_EQ(LiveContextCount(), 0) << type;
    }
    DestroyContextEx(Create(ContextKind::kDeviceCaps), ReleaseType::kParkDeviceCaps);
    EXPECT_EQ(LiveContextCount(), 1);
    // Null is accepted by both release functions and leaves the parked context alone.
    DestroyContextEx(nullptr, ReleaseType::kPark);
    EXPECT_EQ(ReleaseContext(nullptr, ReleaseType::kPark), nullptr);
}

// The release type picks the cache a context is parked in, and the kind asked for picks the cache
// that is searched. A context comes back only if both lead to the same cache and the kinds agree.
TEST_F(ContextTest, ParkedContextOnlyServesItsKindAndCache) {
    struct Case {
        ContextKind kind;
        ReleaseType type;
        ContextKind askedKind;
        bool same;
    };
    // Each row gives the kind created, how it is released, the kind asked for next, and whether
    // the parked context must serve. A rendering request may take a parked kRendering context,
    // because a context created for a request is itself recorded as kRendering.
    const Case cases[] = {
        {ContextKind::kDuz, ReleaseType::kPark, ContextKind::kDuz, true},
        {ContextKind::kDriverApi, ReleaseType::kPark, ContextKind::kDuz, false},
        {ContextKind::kDuz, ReleaseType::kPark, ContextKind::kDriverApi, false},
        {ContextKind::kDeviceCaps, ReleaseType::kParkDeviceCaps, ContextKind::kDeviceCaps, true},
        // Released with type 0 it sits in cache 2, which device-capabilities creations never ask.
        {ContextKind::kDeviceCaps, ReleaseType::kPark, ContextKind::kDeviceCaps, false},
        // Parked in cache 1 it serves no other kind.
        {ContextKind::kDuz, ReleaseType::kParkDeviceCaps, ContextKind::kDuz, false},
        {ContextKind::kRenderingRequest, ReleaseType::kPark, ContextKind::kRenderingRequest, true},
        {ContextKind::kRendering, ReleaseType::kPark, ContextKind::kRenderingRequest, true},
        {ContextKind::kUserInterface, ReleaseType::kPark, ContextKind::kDocumentProperties, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << static_cast<std::uint32_t>(k.kind) << " type " << static_cast<int>(k.type)
                     << " asked " << static_cast<std::uint32_t>(k.askedKind));
        SettingsContext* first = Create(k.kind);
        ASSERT_NE(first, nullptr);
        Mark(first, 7);
        DestroyContextEx(first, k.type);
        SettingsContext* second = Create(k.askedKind);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(MarkOf(second) == 7, k.same);
        // One live context means that the parked one was handed out again; two mean that a new one
        // was built while the parked one stayed where it was.
        EXPECT_EQ(LiveContextCount(), k.same ? 1 : 2);
        DestroyContextEx(second, ReleaseType::kDestroy);
        // Where the parked context was refused it is still in its cache and could serve the next
        // case, so the caches are emptied here.
        FlushContextCaches(1);
    }
}

// The request kind is a way of asking and is not kept: the work area records kRendering. Code that
// looks at a finished context's kind must therefore test for that value.
TEST_F(ContextTest, RenderingRequestYieldsTheRenderingKind) {
    SettingsContext* c = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->work->kind, ContextKind::kRendering);
    DestroyContextEx(c, ReleaseType::kDestroy);
}

// The parked context is created in full mode on the first handle, with the global mutex and the
// administrator test switched on. The second creation varies flags and handle against it.
TEST_F(ContextTest, CreationFlagsDecideWhetherAParkedContextMayBeTaken) {
    struct Case {
        CreateFlags flags;
        bool otherHandle;
        bool same;
    };
    constexpr CreateFlags kNoMutex = CreateFlags::kNoGlobalMutex;
    constexpr CreateFlags kAnyFlags = CreateFlags::kTakeParkedAnyFlags;
    constexpr CreateFlags kAnyHandle = CreateFlags::kTakeParkedAnyHandle;
    // No mode is named here, and flags without a mode mean kModeFull, as the first test shows
    // through the work area's mode. This combination therefore still agrees with the parked
    // context's mode.
    constexpr CreateFlags kAll = kAnyHandle | kAnyFlags | CreateFlags::kSkipAdminTest | kNoMutex;
    // Each of the two permissions lifts one condition only. kAnyFlags accepts a context whose
    // mutex switch differs but still wants the same handle, and kAnyHandle accepts another handle
    // but still wants the same switches. With both, the handle and the switches may differ
    // together. The last row differs in mode and is refused.
    const Case cases[] = {
        {CreateFlags::kModeFull, false, true},
        {CreateFlags::kModeFull, true, false},
        {kNoMutex | CreateFlags::kSkipAdminTest, false, false},
        {kAll, true, true},
        {kAll, false, true},
        {kAnyFlags | kNoMutex, false, true},
        {kAnyFlags | kNoMutex, true, false},
        {kAnyHandle | kNoMutex, true, false},
        {CreateFlags::kModeWithoutStoredSettings, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << static_cast<int>(k.flags) << (k.otherHandle ? " other handle" : ""));
        SettingsContext* first = Create(ContextKind::kDuz);
        ASSERT_NE(first, nullptr);
        Mark(first, 3);
        DestroyContext(first);
        SettingsContext* second = Create(ContextKind::kDuz, k.flags, k.otherHandle ? otherHandle : printer);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(MarkOf(second) == 3, k.same);
        DestroyContextEx(second, ReleaseType::kDestroy);
        FlushContextCaches(1);
    }
}

TEST_F(ContextTest, PrinterNameMustMatchTheParkedContext) {
    SettingsContext* first = Create(ContextKind::kDuz);
    ASSERT_NE(first, nullptr);
    DestroyContext(first);
    // Printer information naming another printer: the parked context is not taken.
    PRINTER_INFO_2W info{};
    // The name is kept in a local string because the structure holds a plain pointer to writable
    // characters; the string has to outlive the call.
    std::u16string otherName = u"Another Printer";
    info.pPrinterName = otherName.data();
    SettingsContext* second =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, &info);
    ASSERT_NE(second, nullptr);
    // Addresses can be compared here, because the first context is still parked and alive, so the
    // new one cannot have taken its place in memory.
    EXPECT_NE(second, first);
    EXPECT_EQ(std::u16string(second->work->printerName), otherName);
    DestroyContextEx(second, ReleaseType::kDestroy);
    // With the right name it is.
    std::u16string name = machine.Printer().name;
    info.pPrinterName = name.data();
    // Asks the cache directly, so nothing is created if no context fits. The clock has not moved
    // since the release, which leaves the name as the only thing that changed between the refusal
    // and this success. The context taken belongs to the caller again.
    EXPECT_EQ(
        TakeCachedContext(printer, nullptr, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, &info),
        first);
    DestroyContextEx(first, ReleaseType::kDestroy);
}

// The extra value narrows the search to parked contexts in mode 2. The first request takes the one
// that is, the second finds only the plain one and builds a new context, and the third, without
// the extra value, takes the plain one after all.
TEST_F(ContextTest, DocumentPropertiesWithExtra2TakesOnlyMode2) {
    // Both are created before either is parked, so that the second creation cannot be served with
    // the first context.
    SettingsContext* plain = Create(ContextKind::kDocumentProperties);
    SettingsContext* mode2 = Create(ContextKind::kDocumentProperties);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(mode2, nullptr);
    mode2->work->docPropertiesMode = DocPropertiesMode::kCopy;
    DestroyContext(plain);
    DestroyContext(mode2);
    EXPECT_EQ(Create(ContextKind::kDocumentProperties, CreateFlags::kModeFull, nullptr,
                     kExtraSameDocPropertiesMode),
              mode2);
    SettingsContext* fresh = Create(ContextKind::kDocumentProperties, CreateFlags::kModeFull, nullptr,
                                    kExtraSameDocPropertiesMode);
    EXPECT_NE(fresh, plain) << "the parked context is not in mode 2";
    EXPECT_EQ(Create(ContextKind::kDocumentProperties), plain);
    for (SettingsContext* c : {plain, mode2, fresh}) {
        DestroyContextEx(c, ReleaseType::kDestroy);
    }
}

// Only the lowest bit of the word decides: 1 and 3 (binary 11) have it set and the context is
// destroyed, while 2 (binary 10) and 0 leave it to be parked as usual.
TEST_F(ContextTest, JobBinderBitDestroysAtOnce) {
    struct Case {
        std::uint32_t word;
        bool parked;
    };
    for (Case k : {Case{1, false}, Case{3, false}, Case{2, true}, Case{0, true}}) {
        SCOPED_TRACE(k.word);
        SettingsContext* c = Create(ContextKind::kDuz);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(SetItemValue(c, FieldId::vdmJobBinder, k.word), 1);
        DestroyContext(c);
        EXPECT_EQ(LiveContextCount(), k.parked ? 1 : 0);
        FlushContextCaches(1);
    }
}

// Modes from 4 upwards build no image and no model, which is why 5 and 0xFF stand beside the named
// mode. Such a context skips the caches even when a parking type is given.
TEST_F(ContextTest, ContextWithoutImageIsNeverParked) {
    for (CreateFlags mode : {CreateFlags::kModeWithoutImage, CreateMode(5), CreateMode(0xFF)}) {
        for (ReleaseType type : {ReleaseType::kPark, ReleaseType::kParkDeviceCaps, ReleaseType::kDestroy,
                                 ReleaseType::kDestroyKeepingFonts}) {
            SCOPED_TRACE(testing::Message()
                         << "mode " << static_cast<int>(mode) << " type " << static_cast<int>(type));
            SettingsContext* c = Create(ContextKind::kDuz, mode);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->image, nullptr);
            EXPECT_EQ(c->model, nullptr);
            EXPECT_EQ(c->work->mode, mode);
            // ReleaseContext hands the context straight back without freeing it, so it is still
            // valid for the call below, which destroys it whatever the type.
            EXPECT_EQ(ReleaseContext(c, type), c);
            DestroyContextEx(c, type);
            EXPECT_EQ(LiveContextCount(), 0);
        }
    }
}

TEST_F(ContextTest, ModelThatCannotBeLoadedGivesNoContext) {
    // This has an effect only because SetUp dropped the model list; a model that was already
    // loaded would be used without looking at the file.
    std::filesystem::remove(machine.Host(machine.DriverFolder() + machine.Printer().dataFile));
    for (CreateFlags mode : {CreateFlags::kModeFull, CreateFlags::kModeWithoutStoredSettings,
                             CreateFlags::kModeWithoutDriverName, CreateFlags::kModeFromDefaults}) {
        // Null alone is not enough: the live count shows that the half-built context was taken
        // down as well.
        EXPECT_EQ(Create(ContextKind::kDuz, mode), nullptr) << static_cast<int>(mode);
        EXPECT_EQ(LiveContextCount(), 0);
    }
    // Modes without a model do not need one.
    SettingsContext* c = Create(ContextKind::kDuz, CreateFlags::kModeWithoutImage);
    ASSERT_NE(c, nullptr);
    DestroyContextEx(c, ReleaseType::kDestroy);
    // Without a printer there is no model either.
    EXPECT_EQ(CreateContext(nullptr, nullptr, nullptr, ContextKind::kDuz), nullptr);
}

TEST_F(ContextTest, AllocationFailureLeavesNothingBehind) {
    // Every allocation step of a creation fails in turn. The saved and default images and
    // the hook list's parts (the list, its rows, a module's block) may be missing (the context is
    // built without them); any other failure answers null.
    int nulls = 0;
    int tolerated = 0;
    int step = 1;
    // The loop has no fixed end. It arms the first, second, third allocation and so on, and stops
    // at the first step that lies beyond the last allocation of a creation.
    for (;; ++step) {
        FailContextAllocation(step);
        SettingsContext* c = Create(ContextKind::kDuz);
        // A failure still pending means that the creation made fewer allocations than the step
        // number, so this context is complete. The failure is disarmed first, or it would strike a
        // later allocation.
        if (PendingContextAllocationFailure() != 0) {
            FailContextAllocation(0);
            DestroyContextEx(c, ReleaseType::kDestroy);
            break;
        }
        if (!c) {
            ++nulls;
            EXPECT_EQ(LiveContextCount(), 0) << "step " << step;
            continue;
        }
        ++tolerated;
        UiState* w = c->work;
        int missing = (w->savedImage ? 0 : 1) + (w->defaultImage ? 0 : 1);
        const HookList* list = w->hookList;
        // A missing list and a list without rows each count as one missing part. The rows are
        // looked at only if they exist, and a row counts when it declares a data size but has no
        // block.
        missing += list && list->rows ? 0 : 1;
        for (std::int32_t row = 0; list && list->rows && row < list->count; ++row) {
            missing += list->rows[row].dataSize > 0 && !list->rows[row].data ? 1 : 0;
        }
        // One failed allocation must cost exactly one optional part; more would mean that the
        // creation gave up on something it could still have built.
        EXPECT_EQ(missing, 1) << "step " << step;
        EXPECT_NE(c->image, nullptr);
        // Without a saved image the font tables are not copied.
        EXPECT_EQ(CopySavedFontTables(c), w->savedImage ? 1 : 0);
        DestroyContextEx(c, ReleaseType::kDestroy);
        EXPECT_EQ(LiveContextCount(), 0) << "step " << step;
    }
    // The five are the saved image, the default image, the hook list, its rows and one module's
    // block. A new optional allocation changes this number, while further required ones only raise
    // the count checked below.
    EXPECT_EQ(tolerated, 5);
    EXPECT_GE(nulls, 7) << "context, dictionary, pages, driver record, work area, stack, image";
}

TEST_F(ContextTest, PageVectorCopyIsDeepAndFailsCleanly) {
    // A control record starts with the entry id, followed by the control id, so the checks below
    // find 101 in the second record of the first page and 20 in the first record of the second
    // page.
    ControlRecord controlsA[] = {{10, 100}, {11, 101}};
    ControlRecord controlsB[] = {{20, 200}};
    PageRecord pages[] = {{.pageId = 1, .name = "a", .controls = controlsA, .controlCount = 2},
                          {.pageId = 2, .name = "b", .controls = controlsB, .controlCount = 1},
                          {.pageId = 3, .name = "c", .controls = nullptr, .controlCount = 0}};
    const PageVector source{3, pages};
    PageVector* copy = CopyPageVector(&source);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->count, 3);
    EXPECT_NE(copy->pages, pages);
    EXPECT_NE(copy->pages[0].controls, controlsA);
    EXPECT_EQ(copy->pages[0].controls[1].controlId, 101);
    EXPECT_EQ(copy->pages[1].controls[0].entryId, 20);
    // A page without controls keeps its null pointer and takes no allocation, which is why the
    // copy needs four allocations and not five.
    EXPECT_EQ(copy->pages[2].controls, nullptr);
    FreePageVector(copy);
    // Vector, page array, two control arrays.
    for (int step = 1; step <= 4; ++step) {
        FailContextAllocation(step);
        EXPECT_EQ(CopyPageVector(&source), nullptr) << step;
    }
    FailContextAllocation(0);
    EXPECT_EQ(CopyPageVector(nullptr), nullptr);
}

// The three contexts are spread over both caches: the device-capabilities one in its own, the
// other two filling the second. The detach has to empty both.
TEST_F(ContextTest, ProcessDetachDestroysEveryParkedContext) {
    DestroyContextEx(Create(ContextKind::kDeviceCaps), ReleaseType::kParkDeviceCaps);
    DestroyContext(Create(ContextKind::kDuz));
    DestroyContext(Create(ContextKind::kDriverApi));
    EXPECT_EQ(LiveContextCount(), 3);
    EngineProcessDetach();
    EXPECT_EQ(LiveContextCount(), 0);
    // The engine is attached again because TearDown and the tests that follow in the same process
    // still use it.
    EngineProcessAttach();
}

// Contexts in mode 1 (the model's defaults without the printer's stored font lists), whose images
// hold no font tables of their own.
TEST_F(ContextTest, SavedImageGetsItsOwnFontTables) {
    SettingsContext* c = Create(ContextKind::kDuz, CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    // Device fonts: 2 rows; option fonts: a count without a table; font table: 3 rows counted
    // but only one in its block.
    std::vector<BYTE> devices(2 * kDeviceFontRowSize);
    // Rising byte values make a shifted or shortened copy show up in the comparison, which a
    // single fill value would not.
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i] = static_cast<BYTE>(i + 1);
    }
    std::vector<BYTE> substitutes(kFontTableRowSize, 0xAB);
    const std::uint32_t deviceHandle =
        StoreFontBlock(c, devices.data(), static_cast<std::uint32_t>(devices.size()));
    const std::uint32_t tableHandle =
        StoreFontBlock(c, substitutes.data(), static_cast<std::uint32_t>(substitutes.size()));
    ASSERT_NE(deviceHandle, 0u);
    ASSERT_NE(tableHandle, 0u);
    SettingsImage* image = c->image;
    // The count and the handle of a table are separate fields and are set separately. The option
    // fonts get the count 4 and no handle, to see what the copy makes of a count without a table.
    WriteImageNumber(c, image, FieldId::vdmDeviceFontNum, 2);
    WriteImageNumber(c, image, FieldId::vdmDeviceFont, deviceHandle);
    WriteImageNumber(c, image, FieldId::vdmOptionFontNum, 4);
    WriteImageNumber(c, image, FieldId::vdmFontTableNum, 3);
    WriteImageNumber(c, image, FieldId::vdmFontTable, tableHandle);

    ASSERT_EQ(CopySavedFontTables(c), 1);
    SettingsImage* saved = c->work->savedImage;
    // Two blocks were stored above and two are copies; the option fonts add none, and their count
    // in the saved image is set to 0 to match.
    EXPECT_EQ(FontBlockCount(c), 4);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmDeviceFontNum), 2);
    const auto savedDevices = static_cast<std::uint32_t>(ReadImageNumber(c, saved, FieldId::vdmDeviceFont));
    EXPECT_NE(savedDevices, deviceHandle);
    std::uint32_t size = 0;
    const auto* copy = static_cast<const BYTE*>(FindFontBlock(c, savedDevices, &size));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<BYTE>(copy, copy + size), devices);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmOptionFontNum), 0);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmOptionFont), 0);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmFontTableNum), 3);
    const auto* table = static_cast<const BYTE*>(FindFontBlock(
        c, static_cast<std::uint32_t>(ReadImageNumber(c, saved, FieldId::vdmFontTable)), &size));
    ASSERT_NE(table, nullptr);
    // The copy is sized by the row count, not by the source block: three rows, of which the first
    // comes from the block and the others are zero. The last byte of row 0 is therefore 0xAB and
    // the first byte of row 1 is 0.
    ASSERT_EQ(size, 3 * kFontTableRowSize);
    EXPECT_EQ(table[kFontTableRowSize - 1], 0xAB);
    EXPECT_EQ(table[kFontTableRowSize], 0);

    // A change of the current table leaves the saved copy alone; freeing the saved tables leaves
    // the current ones.
    static_cast<BYTE*>(FindFontBlock(c, deviceHandle))[0] = 0xEE;
    EXPECT_EQ(copy[0], 1);
    // Frees the two copies and clears their handles and counts in the saved image. The pointers
    // taken from those blocks above must not be read after this.
    EXPECT_EQ(FreeSavedFontTables(c), 1);
    EXPECT_EQ(FontBlockCount(c), 2);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmDeviceFont), 0);
    EXPECT_EQ(ReadImageNumber(c, saved, FieldId::vdmDeviceFontNum), 0);
    EXPECT_EQ(FindFontBlock(c, savedDevices), nullptr);
    EXPECT_NE(FindFontBlock(c, deviceHandle), nullptr);

    // Destroyed without freeing the font buffers, the context still frees every block.
    CopySavedFontTables(c);
    DestroyContextEx(c, ReleaseType::kDestroyKeepingFonts);
}

// Font blocks belong to the context and not to an image, so a context without one is enough here.
TEST_F(ContextTest, FontBlockHandles) {
    SettingsContext* c = Create(ContextKind::kDuz, CreateFlags::kModeWithoutImage);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(StoreFontBlock(c, nullptr, 0), 0u);
    EXPECT_EQ(StoreFontBlock(nullptr, nullptr, 8), 0u);
    // Null data with a size is allowed and reserves a block of that size; a size of zero or a null
    // context gives handle 0, which stands for no block.
    const std::uint32_t first = StoreFontBlock(c, nullptr, 8);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(FreeFontBlock(c, first), 1);
    EXPECT_EQ(FreeFontBlock(c, first), 0);
    // The row is used again under a new handle; the old one finds nothing.
    const std::uint32_t again = StoreFontBlock(c, nullptr, 8);
    EXPECT_NE(again, first);
    // The low byte of a handle names the row and stays the same when the row is reused; the bits
    // above it change. A handle kept after its block was freed therefore cannot reach the block
    // that took its row.
    EXPECT_EQ(again & 0xFF, first & 0xFF);
    EXPECT_EQ(FindFontBlock(c, first), nullptr);
    EXPECT_NE(FindFontBlock(c, again), nullptr);
    for (std::uint32_t bad : {0u, 0xFFu, 0x100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(FindFontBlock(c, bad), nullptr) << bad;
        EXPECT_EQ(FreeFontBlock(c, bad), 0) << bad;
    }
    // A full table stores nothing more.
    while (FontBlockCount(c) < kFontBlockRows) {
        ASSERT_NE(StoreFontBlock(c, nullptr, 4), 0u);
    }
    EXPECT_EQ(StoreFontBlock(c, nullptr, 4), 0u);
    DestroyContextEx(c, ReleaseType::kDestroy);
}

// This mode starts without font tables of its own, so the three blocks stored here are the only
// ones and the count must fall to zero. The handles in the image are cleared too, or they would
// name blocks that no longer exist.
TEST_F(ContextTest, FreeFontBuffersClearsTheCurrentImagePlaces) {
    SettingsContext* c = Create(ContextKind::kDuz, CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    for (FieldId id : {FieldId::vdmDeviceFont, FieldId::vdmOptionFont, FieldId::vdmFontTable}) {
        WriteImageNumber(c, c->image, id, StoreFontBlock(c, nullptr, 68));
    }
    EXPECT_EQ(FreeImageFontBlocks(c), 1);
    EXPECT_EQ(FontBlockCount(c), 0);
    for (FieldId id : {FieldId::vdmDeviceFont, FieldId::vdmOptionFont, FieldId::vdmFontTable}) {
        EXPECT_EQ(ReadImageNumber(c, c->image, id), 0);
    }
    DestroyContextEx(c, ReleaseType::kDestroy);
}

TEST_F(ContextTest, PrinterNameAndModelList) {
    // The name comes in global memory that belongs to the caller, who frees it with FreeGlobal.
    LPWSTR name = GetPrinterNameOf(printer);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), machine.Printer().name);
    FreeGlobal(name);
    EXPECT_EQ(GetPrinterNameOf(nullptr), nullptr);

    const SettingsContext* tmpl = GetTemplateContext();
    ASSERT_EQ(ModelRowCount(tmpl), 1);
    const ModelRow* row = ModelRowAt(tmpl, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::u16string(row->driverName), u"KESMO tallix Pro Q710 GRYN");
    EXPECT_EQ(row->capability, 0u);
    EXPECT_EQ(FindModelByName(tmpl, u"KESMO tallix Pro Q710 GRYN"), row);
    // The lookup wants the whole name with the same case: neither the lower-case form nor the name
    // without its last word finds the row, and an empty name finds none.
    for (LPCWSTR other : {u"kesmo tallix pro q710 gryn", u"KESMO tallix Pro Q710", u""}) {
        EXPECT_EQ(FindModelByName(tmpl, other), nullptr);
    }
    EXPECT_EQ(FindModelByName(tmpl, nullptr), nullptr);
    EXPECT_EQ(FindModelByName(nullptr, u"KESMO tallix Pro Q710 GRYN"), nullptr);
    // The table has one row, so 0 is the only valid index; an index past the end or below zero
    // answers null.
    EXPECT_EQ(ModelRowAt(tmpl, 1), nullptr);
    EXPECT_EQ(ModelRowAt(tmpl, -1), nullptr);
    EXPECT_EQ(ModelRowCount(nullptr), 0);
}

} // namespace
