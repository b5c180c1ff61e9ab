// The undo stack (three levels with their change-flag copies, pops without a push, the events it
// sends, the font blocks its levels own) and the snapshots of the field dictionary.
#include "settings/core/undo_stack.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/core/dictionary_snapshot.h"
#include "settings/core/environment.h"
#include "settings/core/font_blocks.h"
#include "settings/core/hook_list.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using gryn::test::FieldContext;

using ByteList = std::vector<BYTE>;

// A context with its dictionary, images and the three undo images; every font block goes with it.
struct UndoContext : FieldContext {
    // Fills the three undo slots up front, so tests built on this fixture push into images that
    // already exist. Tests on a plain FieldContext cover slots that start out null.
    UndoContext() {
        for (SettingsImage*& undo : work->undoImages) {
            undo = NewImage();
        }
    }
    // Runs before the FieldContext destructor, so the context and work can still be used here.
    ~UndoContext() {
        FreeAllFontBlocks(get());
        for (SettingsImage* undo : work->undoImages) {
            std::free(undo);
        }
    }
    std::int64_t Copies() { return static_cast<std::int16_t>(GetItemValue(get(), FieldId::dmCopies)); }
    bool Changed(std::uint16_t id) { return (Field(id)->flags & kFieldChangeMask) != 0; }
    // Stores a font table in the current image's place and answers its handle.
    std::uint32_t StoreTable(std::uint16_t countId, std::uint16_t tableId, BYTE fill,
                             std::uint32_t size = 128) {
        // This buffer dies on return, so reading the table back later relies on StoreFontBlock
        // keeping its own copy. The handle already in the image's place is overwritten without
        // being freed: a second call for the same place leaves two blocks, and the block counts
        // below take that into account.
        ByteList bytes(size, fill);
        const std::uint32_t handle = StoreFontBlock(get(), bytes.data(), size);
        WriteImageNumber(get(), context.image, FieldIdOf(countId), 1);
        WriteImageNumber(get(), context.image, FieldIdOf(tableId), handle);
        return handle;
    }
    std::uint32_t HandleIn(SettingsImage* image, std::uint16_t tableId) {
        return static_cast<std::uint32_t>(ReadImageNumber(get(), image, FieldIdOf(tableId)));
    }
    // The bytes of the block the image's place refers to; empty when it refers to none.
    ByteList TableIn(SettingsImage* image, std::uint16_t tableId) {
        std::uint32_t size = 0;
        const auto* block = static_cast<const BYTE*>(FindFontBlock(get(), HandleIn(image, tableId), &size));
        return block ? ByteList(block, block + size) : ByteList{};
    }
};

// Events that reach a hand-built one-row hook list.
std::vector<FeatureEvent> g_events;
std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void*, void*) {
    g_events.push_back(event);
    return 0;
}
// Puts a one-row hook list into the context for the recorder's lifetime, starting with no events.
// Declare it after the UndoContext it refers to, so that it is destroyed first and can still take
// its list out of work.
struct EventRecorder {
    explicit EventRecorder(UndoContext& f) : f(f) {
        g_events.clear();
        f.work->hookList = &list;
    }
    ~EventRecorder() { f.work->hookList = nullptr; }
    UndoContext& f;
    FeatureModule row{0, nullptr, nullptr, nullptr, RecordEvent};
    HookList list{&row, 1};
};

TEST(UndoTest, ThreePushesThenRestoresComeBackInReverseOrder) {
    UndoContext f;
    SettingsContext* c = f.get();
    EventRecorder events(f);
    // State n: dmCopies n, change-flag word 0x10 * n.
    for (int n = 1; n <= 3; ++n) {
        SetItemValue(c, FieldId::dmCopies, n);
        f.work->changeFlags = 0x10u * n;
        PushUndo(c);
        EXPECT_EQ(UndoDepth(c), n);
    }
    // Slot 0 is the newest level. Each push moves the older words one slot down, so 0x10, the
    // first one saved, has reached slot 2 after three pushes.
    EXPECT_EQ(f.work->undoChangeFlags[0], 0x30u);
    EXPECT_EQ(f.work->undoChangeFlags[1], 0x20u);
    EXPECT_EQ(f.work->undoChangeFlags[2], 0x10u);
    EXPECT_EQ(g_events, (std::vector<FeatureEvent>{FeatureEvent::kUndoPushed, FeatureEvent::kUndoPushed,
                                                   FeatureEvent::kUndoPushed}));
    SetItemValue(c, FieldId::dmCopies, 4);
    f.work->changeFlags = 0x40;

    g_events.clear();
    for (int n = 3; n >= 1; --n) {
        PopUndo(c, 1);
        EXPECT_EQ(f.Copies(), n);
        EXPECT_EQ(f.work->changeFlags, 0x10u * n);
        EXPECT_EQ(UndoDepth(c), n - 1);
    }
    EXPECT_EQ(g_events, (std::vector<FeatureEvent>{FeatureEvent::kUndoRestored, FeatureEvent::kUndoRestored,
                                                   FeatureEvent::kUndoRestored}));
}

// A context is made without undo images: each level gets its block at its first push, and the
// levels come back as they would with blocks made beforehand.
TEST(UndoTest, LevelsGetTheirImagesAtTheirFirstPush) {
    // UndoContext would fill the slots beforehand, so a plain FieldContext is used. Two pushes
    // fill slots 0 and 1, and slot 2 stays null until a third one needs it.
    FieldContext f;
    SettingsContext* c = f.get();
    for (int n = 1; n <= 2; ++n) {
        SetItemValue(c, FieldId::dmCopies, n);
        PushUndo(c);
    }
    EXPECT_NE(f.work->undoImages[0], nullptr);
    EXPECT_NE(f.work->undoImages[1], nullptr);
    EXPECT_EQ(f.work->undoImages[2], nullptr);
    SetItemValue(c, FieldId::dmCopies, 3);
    PopUndo(c, 1);
    EXPECT_EQ(static_cast<std::int16_t>(GetItemValue(c, FieldId::dmCopies)), 2);
    PopUndo(c, 1);
    EXPECT_EQ(static_cast<std::int16_t>(GetItemValue(c, FieldId::dmCopies)), 1);
    // Does the cleanup that the UndoContext destructor does elsewhere. These images were allocated
    // by PushUndo, hence FreeGlobal in place of std::free.
    FreeAllFontBlocks(c);
    for (SettingsImage* undo : f.work->undoImages) {
        FreeGlobal(undo);
    }
}

TEST(UndoTest, RestoreClearsTheChangeStatesAndAcceptKeepsEverything) {
    for (int restore : {1, 0}) {
        SCOPED_TRACE(restore);
        UndoContext f;
        SettingsContext* c = f.get();
        SetItemValue(c, FieldId::dmCopies, 2);
        // SetItemValue marks both the context and the field as changed. Clearing both before the
        // push means that marks found after an accept come from the two writes that follow the
        // push.
        f.work->modified = 0;
        f.Field(FieldNumber(FieldId::dmCopies))->flags &= ~kFieldChangeMask;
        f.work->changeFlags = 0x5;
        PushUndo(c);
        SetItemValue(c, FieldId::dmCopies, 7);
        SetItemValue(c, FieldId::dmPaperSize, 3);
        f.work->changeFlags = 0x9;
        const ByteList image(f.Bytes(), f.Bytes() + GetSettingsImageSize());
        // Created after the push, so kUndoPushed is not in the list and the restore branch can
        // expect exactly one event.
        EventRecorder events(f);
        PopUndo(c, restore);
        EXPECT_EQ(UndoDepth(c), 0);
        if (restore) {
            EXPECT_EQ(f.Copies(), 2);
            EXPECT_EQ(GetItemValue(c, FieldId::dmPaperSize), 0u);
            EXPECT_EQ(f.work->changeFlags, 0x5u);
            EXPECT_EQ(f.work->modified, 0u);
            for (int i = 0; i < c->dictionary->count; ++i) {
                ASSERT_EQ(c->dictionary->rows[i].flags & kFieldChangeMask, 0u) << c->dictionary->rows[i].id;
            }
            EXPECT_EQ(g_events, std::vector<FeatureEvent>{FeatureEvent::kUndoRestored});
        } else {
            EXPECT_EQ(ByteList(f.Bytes(), f.Bytes() + GetSettingsImageSize()), image);
            EXPECT_EQ(f.work->changeFlags, 0x9u);
            EXPECT_EQ(f.work->modified, 1u);
            EXPECT_TRUE(f.Changed(FieldNumber(FieldId::dmCopies)));
            EXPECT_TRUE(f.Changed(FieldNumber(FieldId::dmPaperSize)));
            EXPECT_TRUE(g_events.empty());
        }
    }
}

TEST(UndoTest, PopWithoutAMatchingPushChangesNothing) {
    UndoContext f;
    SettingsContext* c = f.get();
    // Level 0 holds an old state from an earlier push and pop; popping again must not bring it
    // back.
    SetItemValue(c, FieldId::dmCopies, 1);
    PushUndo(c);
    PopUndo(c, 0);
    SetItemValue(c, FieldId::dmCopies, 5);
    f.work->changeFlags = 0x77;
    const std::uint32_t table =
        f.StoreTable(FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable), 0x11);
    // A pop that matches a push frees the pending table, so finding this block after the calls
    // below shows that they stopped before that step.
    f.work->pendingFontTable = StoreFontBlock(c, ByteList(128, 0x22).data(), 128);
    const ByteList image(f.Bytes(), f.Bytes() + GetSettingsImageSize());
    const ByteList undoFlags(reinterpret_cast<BYTE*>(f.work->undoChangeFlags),
                             reinterpret_cast<BYTE*>(f.work->undoChangeFlags) +
                                 sizeof f.work->undoChangeFlags);
    EventRecorder events(f);
    // Restore, accept, then restore again: the last 1 checks that the accept in between left
    // nothing to bring back. The depth must stay at 0 and not go below it.
    for (int restore : {1, 0, 1}) {
        PopUndo(c, restore);
        EXPECT_EQ(ByteList(f.Bytes(), f.Bytes() + GetSettingsImageSize()), image);
        EXPECT_EQ(f.work->changeFlags, 0x77u);
        EXPECT_EQ(f.work->modified, 1u);
        EXPECT_TRUE(f.Changed(FieldNumber(FieldId::dmCopies)));
        EXPECT_EQ(ByteList(reinterpret_cast<BYTE*>(f.work->undoChangeFlags),
                           reinterpret_cast<BYTE*>(f.work->undoChangeFlags) + sizeof f.work->undoChangeFlags),
                  undoFlags);
        EXPECT_NE(FindFontBlock(c, table), nullptr);
        EXPECT_NE(FindFontBlock(c, f.work->pendingFontTable), nullptr);
        EXPECT_EQ(UndoDepth(c), 0);
    }
    EXPECT_TRUE(g_events.empty());
    PopUndo(nullptr, 1);
    PushUndo(nullptr);
}

TEST(UndoTest, AFourthPushDropsTheOldestLevel) {
    UndoContext f;
    SettingsContext* c = f.get();
    // The fill byte equals the copies value, so a level's image and its font table can be checked
    // against each other. StoreTable leaves the displaced block in place, which is why four of
    // them are still counted after the loop.
    for (int n = 1; n <= 4; ++n) {
        SetItemValue(c, FieldId::dmCopies, n);
        f.StoreTable(FieldNumber(FieldId::vdmDeviceFontNum), FieldNumber(FieldId::vdmDeviceFont),
                     static_cast<BYTE>(n));
        PushUndo(c);
    }
    EXPECT_EQ(UndoDepth(c), 3);
    // Four current tables and the copies of the three levels; the first level's copy is gone.
    EXPECT_EQ(FontBlockCount(c), 4 + 3);
    SetItemValue(c, FieldId::dmCopies, 9);
    // The pops answer 4, 3 and 2. The bytes are read through the handle in the current image, so
    // they also show that the handle still leads to a live block after the restore.
    for (int n = 4; n >= 2; --n) {
        PopUndo(c, 1);
        EXPECT_EQ(f.Copies(), n);
        EXPECT_EQ(f.TableIn(c->image, FieldNumber(FieldId::vdmDeviceFont)),
                  ByteList(128, static_cast<BYTE>(n)));
    }
    // The depth is 0 by now, so this pop must do nothing and leave the 2 from the last restore.
    PopUndo(c, 1);
    EXPECT_EQ(f.Copies(), 2) << "the first state is no longer on the stack";
}

TEST(UndoTest, EveryLevelOwnsItsOwnFontTables) {
    UndoContext f;
    SettingsContext* c = f.get();
    constexpr std::uint16_t kTables[] = {
        FieldNumber(FieldId::vdmFontTable), FieldNumber(FieldId::vdmDeviceFont),
        FieldNumber(FieldId::vdmOptionFont), FieldNumber(FieldId::vdmInstOptionFont)};
    f.StoreTable(FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable), 0xF1);
    f.StoreTable(FieldNumber(FieldId::vdmDeviceFontNum), FieldNumber(FieldId::vdmDeviceFont), 0xD1, 68);
    f.StoreTable(FieldNumber(FieldId::vdmOptionFontNum), FieldNumber(FieldId::vdmOptionFont), 0x01, 136);
    f.StoreTable(FieldNumber(FieldId::vdmInstOptionFontNum), FieldNumber(FieldId::vdmInstOptionFont), 0x1F,
                 68);
    PushUndo(c);
    SettingsImage* level = f.work->undoImages[0];
    for (std::uint16_t id : kTables) {
        SCOPED_TRACE(id);
        EXPECT_NE(f.HandleIn(level, id), 0u);
        EXPECT_NE(f.HandleIn(level, id), f.HandleIn(c->image, id)) << "a copy, not the current block";
        EXPECT_EQ(f.TableIn(level, id), f.TableIn(c->image, id));
    }
    EXPECT_EQ(FontBlockCount(c), 8);

    // Push and pop the three levels in every pattern of restore and accept: after each pop every
    // place of the current image finds its block, and no block is left without an owner.
    for (int pattern = 0; pattern < 8; ++pattern) {
        SCOPED_TRACE(pattern);
        // Each round starts at depth 1, from the push above or the one that ends the previous
        // round, so two more fill the three levels. Four tables for the current image and four per
        // level make 16.
        PushUndo(c);
        PushUndo(c);
        EXPECT_EQ(FontBlockCount(c), 4 * 4);
        for (int pop = 0; pop < 3; ++pop) {
            // Bit number pop of the pattern picks restore or accept: pattern 5, binary 101,
            // restores, accepts and restores.
            PopUndo(c, (pattern >> pop) & 1);
            for (std::uint16_t id : kTables) {
                ASSERT_NE(FindFontBlock(c, f.HandleIn(c->image, id)), nullptr) << id;
            }
            // A restore frees the current tables and takes over the level's; an accept frees the
            // level's. Either way four blocks go, so the count falls from 16 to 12, 8 and 4.
            EXPECT_EQ(FontBlockCount(c), 4 * (1 + UndoDepth(c)));
        }
        PushUndo(c);
    }
    EXPECT_EQ(f.TableIn(c->image, FieldNumber(FieldId::vdmFontTable)), ByteList(128, 0xF1));
    EXPECT_EQ(f.TableIn(c->image, FieldNumber(FieldId::vdmOptionFont)), ByteList(136, 0x01));
}

TEST(UndoTest, PendingFontTableGoesWithRestoreAndAccept) {
    for (int restore : {1, 0}) {
        SCOPED_TRACE(restore);
        UndoContext f;
        SettingsContext* c = f.get();
        const std::uint32_t original =
            f.StoreTable(FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable), 0xAA);
        PushUndo(c);
        // The user-interface library replaces the table and keeps the one in force as pending.
        f.work->pendingFontTable = original;
        f.work->pendingFontTableCount = 1;
        // StoreTable does not free the block it displaces, so from here the original is referred
        // to only by pendingFontTable. Three blocks exist: the original, its copy in the level and
        // the replacement.
        const std::uint32_t replaced =
            f.StoreTable(FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable), 0xBB);
        PopUndo(c, restore);
        EXPECT_EQ(f.work->pendingFontTable, 0u);
        EXPECT_EQ(f.work->pendingFontTableCount, 0u);
        EXPECT_EQ(FindFontBlock(c, original), nullptr) << "the pending table is freed";
        // Both ways end at one block. Restore frees the original and the replacement and keeps the
        // level's copy; accept frees the original and the level's copy and keeps the replacement.
        EXPECT_EQ(FontBlockCount(c), 1);
        if (restore) {
            EXPECT_EQ(FindFontBlock(c, replaced), nullptr);
            EXPECT_EQ(f.TableIn(c->image, FieldNumber(FieldId::vdmFontTable)), ByteList(128, 0xAA));
        } else {
            EXPECT_EQ(f.HandleIn(c->image, FieldNumber(FieldId::vdmFontTable)), replaced);
        }
    }
}

TEST(UndoTest, AFontTableThatCannotBeCopiedIsLeftOutOfTheLevel) {
    UndoContext f;
    SettingsContext* c = f.get();
    f.StoreTable(FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable), 0x33);
    // Fill the font-block table so that no copy finds a row.
    while (StoreFontBlock(c, nullptr, 4) != 0) {
    }
    PushUndo(c);
    SettingsImage* level = f.work->undoImages[0];
    // Handle and count are both zero in the level. Had it kept the current image's handle, two
    // images would own one block, and freeing it for one would break the other.
    EXPECT_EQ(f.HandleIn(level, FieldNumber(FieldId::vdmFontTable)), 0u);
    EXPECT_EQ(ReadImageNumber(c, level, FieldId::vdmFontTableNum), 0);
    // Restoring that level frees the current table and leaves the image without one.
    PopUndo(c, 1);
    EXPECT_EQ(f.HandleIn(c->image, FieldNumber(FieldId::vdmFontTable)), 0u);
    // The table was full and the pop freed one block, the current table. No image refers to the
    // filler blocks, so they stay until the fixture's destructor frees them.
    EXPECT_EQ(FontBlockCount(c), kFontBlockRows - 1);
}

TEST(UndoTest, ContextWithoutUndoImagesKeepsOnlyTheChangeFlags) {
    FieldContext f;
    SettingsContext* c = f.get();
    SetItemValue(c, FieldId::dmCopies, 3);
    f.work->changeFlags = 0x21;
    // The level's image cannot be made at its push.
    GrynFailGlobalAllocAt(1);
    // The failure is set for the next global allocation, the image of this level, and switched off
    // right after the push so that later allocations are not hit.
    PushUndo(c);
    GrynFailGlobalAllocAt(0);
    EXPECT_EQ(f.work->undoImages[0], nullptr);
    SetItemValue(c, FieldId::dmCopies, 4);
    f.work->changeFlags = 0x42;
    PopUndo(c, 1);
    // The level counts although it has no image: the pop takes the flag word from 0x42 back to
    // 0x21 and the depth to 0, while the image keeps the 4 written after the push.
    EXPECT_EQ(GetItemValue(c, FieldId::dmCopies), 4u);
    EXPECT_EQ(f.work->changeFlags, 0x21u);
    EXPECT_EQ(UndoDepth(c), 0);
}

TEST(UndoTest, RealContextSurvivesPushPopAndDestruction) {
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    SettingsContext* c =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(c, nullptr);
    const auto store = [c](FieldId countId, FieldId tableId, BYTE fill) {
        ByteList bytes(128, fill);
        WriteImageNumber(c, c->image, countId, 1);
        WriteImageNumber(c, c->image, tableId, StoreFontBlock(c, bytes.data(), 128));
    };
    store(FieldId::vdmFontTableNum, FieldId::vdmFontTable, 1);
    store(FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont, 2);
    PushUndo(c);
    PushUndo(c);
    // This table is in the current image but in neither level, so the restoring pop has to free it
    // with the other current ones. The depth goes 2, 1, 2, which leaves two levels parked at
    // destruction.
    store(FieldId::vdmOptionFontNum, FieldId::vdmOptionFont, 3);
    PopUndo(c, 1);
    PushUndo(c);
    // Parked levels and their blocks go with the context; the leak check sees any left behind.
    DestroyContextEx(c, ReleaseType::kDestroy);
    EXPECT_EQ(LiveContextCount(), 0);
    ClosePrinter(printer);
}

TEST(DictionarySnapshotTest, RestoreBringsBackTheRowsButNotTheValues) {
    FieldContext f;
    SettingsContext* c = f.get();
    f.Field(FieldNumber(FieldId::dmPaperSize))->flags |= 0x300; // other words of the row come back too
    f.Field(FieldNumber(FieldId::dmPaperSize))->uiAttributes = 0x1234;
    const std::vector<FieldDescriptor> before(c->dictionary->rows,
                                              c->dictionary->rows + c->dictionary->count);
    DictionarySnapshot* snapshot = SnapshotDictionary(c);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->count, c->dictionary->count);
    // These writes touch two places: the values in the image and the change marks in the
    // dictionary rows. The snapshot holds just the rows, so a restore undoes the marks and leaves
    // the values.
    SetItemValue(c, FieldId::dmCopies, 6);
    SetItemValue(c, FieldId::dmPaperSize, 2);
    f.Field(FieldNumber(FieldId::dmPaperSize))->flags = 0;
    f.Field(FieldNumber(FieldId::dmPaperSize))->uiAttributes = 0;
    RestoreDictionary(c, snapshot);
    EXPECT_FALSE((f.Field(FieldNumber(FieldId::dmCopies))->flags & kFieldChangeMask) != 0);
    EXPECT_EQ(std::memcmp(c->dictionary->rows, before.data(), before.size() * sizeof(FieldDescriptor)), 0);
    EXPECT_EQ(GetItemValue(c, FieldId::dmCopies), 6u) << "the value written stays in the image";
    EXPECT_EQ(GetItemValue(c, FieldId::dmPaperSize), 2u);
}

TEST(DictionarySnapshotTest, ShortOfMemoryOrWithoutRowsNothingIsRestored) {
    FieldContext f;
    SettingsContext* c = f.get();
    // Allocation 1 is the snapshot, 2 its rows.
    FailContextAllocation(1);
    EXPECT_EQ(SnapshotDictionary(c), nullptr);
    // When the rows cannot be allocated, the caller still gets an object, with count 0 and null
    // rows. RestoreDictionary has to take it as nothing to restore, so the change mark set below
    // survives.
    FailContextAllocation(2);
    DictionarySnapshot* empty = SnapshotDictionary(c);
    FailContextAllocation(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    EXPECT_EQ(empty->rows, nullptr);
    SetItemValue(c, FieldId::dmCopies, 6);
    RestoreDictionary(c, empty);
    EXPECT_TRUE((f.Field(FieldNumber(FieldId::dmCopies))->flags & kFieldChangeMask) != 0);
    // A snapshot of another dictionary size is not copied over the rows.
    DictionarySnapshot* other = SnapshotDictionary(c);
    ASSERT_NE(other, nullptr);
    // Lowering the count by one imitates a dictionary of another size. The change bits are then
    // set to 2, and a refused restore must leave exactly that value.
    other->count -= 1;
    f.Field(FieldNumber(FieldId::dmCopies))->flags &= ~kFieldChangeMask;
    f.Field(FieldNumber(FieldId::dmCopies))->flags |= 2;
    RestoreDictionary(c, other);
    EXPECT_EQ(f.Field(FieldNumber(FieldId::dmCopies))->flags & kFieldChangeMask, 2u);
    // Null arguments.
    RestoreDictionary(c, nullptr);
    RestoreDictionary(nullptr, SnapshotDictionary(c));
    EXPECT_EQ(SnapshotDictionary(nullptr), nullptr);
    // Value initialisation leaves dictionary null. Unlike a null context, which answers null, a
    // context without a dictionary answers an empty snapshot.
    SettingsContext noDictionary{};
    DictionarySnapshot* none = SnapshotDictionary(&noDictionary);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count, 0);
    FreeDictionarySnapshot(none);
}

} // namespace
