// The settings snapshot: what it keeps and puts back, the font-table handles a nested undo level
// hands the image, its scope, and the contexts it cannot keep or put back.
#include "settings/core/settings_snapshot.h"

#include "context_fixture.h"

#include "settings/core/font_blocks.h"
#include "settings/core/undo_stack.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using gryn::test::FieldContext;
using ByteList = std::vector<BYTE>;

// A context with its dictionary, images and undo images; every font block goes with it.
struct SnapshotContext : FieldContext {
    SnapshotContext() {
        for (SettingsImage*& undo : work->undoImages) {
            undo = NewImage();
        }
    }
    ~SnapshotContext() {
        FreeAllFontBlocks(get());
        for (SettingsImage* undo : work->undoImages) {
            std::free(undo);
        }
    }
    // Stores a font table of size bytes of fill in the current image's place; answers its handle.
    std::uint32_t StoreTable(std::uint16_t countId, std::uint16_t tableId, BYTE fill, std::uint32_t size) {
        ByteList bytes(size, fill);
        const std::uint32_t handle = StoreFontBlock(get(), bytes.data(), size);
        WriteImageNumber(get(), context.image, FieldIdOf(countId), 1);
        WriteImageNumber(get(), context.image, FieldIdOf(tableId), handle);
        return handle;
    }
    std::uint32_t Handle(std::uint16_t tableId) {
        return static_cast<std::uint32_t>(ReadImageNumber(get(), context.image, FieldIdOf(tableId)));
    }
    // The bytes of the block the current image's place refers to; empty when it refers to none.
    ByteList Table(std::uint16_t tableId) {
        std::uint32_t size = 0;
        const auto* block = static_cast<const BYTE*>(FindFontBlock(get(), Handle(tableId), &size));
        return block ? ByteList(block, block + size) : ByteList{};
    }
    ByteList ImageBytes() { return ByteList(Bytes(), Bytes() + GetSettingsImageSize()); }
    std::vector<std::uint64_t> RowFlags() {
        std::vector<std::uint64_t> flags;
        for (int i = 0; i < context.dictionary->count; ++i) {
            flags.push_back(context.dictionary->rows[i].flags);
        }
        return flags;
    }
    void SetRowFlags(const std::vector<std::uint64_t>& flags) {
        for (int i = 0; i < context.dictionary->count; ++i) {
            context.dictionary->rows[i].flags = flags[static_cast<std::size_t>(i)];
        }
    }
    // Changes every part of the state a snapshot keeps.
    void Disturb() {
        SetItemValue(get(), FieldId::dmCopies, 9);
        SetItemValue(get(), FieldId::dmPaperSize, 11);
        Field(FieldNumber(FieldId::dmPaperSize))->flags |= kFieldWatermarkSet;
        work->modified = 0x55;
        work->changeFlags = 0x99;
        work->presetLoadFlag = 4;
    }
};

TEST(SettingsSnapshotTest, RestoreBringsBackTheWholeSettingsState) {
    SnapshotContext f;
    SettingsContext* c = f.get();
    SetItemValue(c, FieldId::dmCopies, 3);
    f.work->modified = 1;
    f.work->changeFlags = 0x12;
    f.work->presetLoadFlag = 2;
    const ByteList image = f.ImageBytes();
    const std::vector<std::uint64_t> flags = f.RowFlags();

    SettingsSnapshot* snapshot = TakeSettingsSnapshot(c);
    ASSERT_NE(snapshot, nullptr);
    f.Disturb();
    ASSERT_NE(f.ImageBytes(), image);
    RestoreSettingsSnapshot(c, snapshot);
    EXPECT_EQ(f.ImageBytes(), image);
    EXPECT_EQ(f.RowFlags(), flags) << "change states and set membership";
    EXPECT_EQ(f.work->modified, 1u);
    EXPECT_EQ(f.work->changeFlags, 0x12u);
    EXPECT_EQ(f.work->presetLoadFlag, 2);
}

// A push and a restoring pop inside the snapshot or the query scope hand the image new copies of
// its font blocks and free the old ones: the image put back names the copies, with their counts,
// and a place the trial left alone gets its own count back. The query scope hands the context its
// own image back.
TEST(SettingsSnapshotTest, FontTablesKeepTheBlocksANestedUndoLevelHandedOver) {
    for (const bool query : {false, true}) {
        SCOPED_TRACE(query ? "query scope" : "snapshot");
        SnapshotContext f;
        SettingsContext* c = f.get();
        SettingsImage* const own = c->image;
        const std::uint32_t table = f.StoreTable(FieldNumber(FieldId::vdmFontTableNum),
                                                 FieldNumber(FieldId::vdmFontTable), 0xF1, 128);
        const std::uint32_t device = f.StoreTable(FieldNumber(FieldId::vdmDeviceFontNum),
                                                  FieldNumber(FieldId::vdmDeviceFont), 0xD1, 68);
        WriteImageNumber(c, c->image, FieldId::vdmDeviceFontNum, 3);
        SetItemValue(c, FieldId::dmCopies, 3);

        SettingsSnapshot* snapshot = query ? nullptr : TakeSettingsSnapshot(c);
        std::optional<SettingsQueryScope> scope;
        if (query) {
            scope.emplace(c);
            ASSERT_TRUE(scope->Kept());
        } else {
            ASSERT_NE(snapshot, nullptr);
        }
        PushUndo(c);
        SetItemValue(c, FieldId::dmCopies, 7);
        PopUndo(c, 1);
        const std::uint32_t tableNow = f.Handle(FieldNumber(FieldId::vdmFontTable));
        const std::uint32_t deviceNow = f.Handle(FieldNumber(FieldId::vdmDeviceFont));
        ASSERT_NE(tableNow, table);
        ASSERT_NE(deviceNow, device);
        ASSERT_EQ(FindFontBlock(c, table), nullptr) << "the pop freed the old block";
        // The trial also rewrites the count of a replaced table, and writes a count in a place it
        // gives no new block.
        WriteImageNumber(c, c->image, FieldId::vdmDeviceFontNum, 4);
        WriteImageNumber(c, c->image, FieldId::vdmOptionFontNum, 5);
        if (query) {
            scope.reset();
        } else {
            RestoreSettingsSnapshot(c, snapshot);
        }

        EXPECT_EQ(c->image, own);
        EXPECT_EQ(f.Handle(FieldNumber(FieldId::vdmFontTable)), tableNow);
        EXPECT_EQ(f.Handle(FieldNumber(FieldId::vdmDeviceFont)), deviceNow);
        EXPECT_EQ(f.Table(FieldNumber(FieldId::vdmFontTable)), ByteList(128, 0xF1));
        EXPECT_EQ(f.Table(FieldNumber(FieldId::vdmDeviceFont)), ByteList(68, 0xD1));
        EXPECT_EQ(ReadImageNumber(c, c->image, FieldId::vdmFontTableNum), 1);
        EXPECT_EQ(ReadImageNumber(c, c->image, FieldId::vdmDeviceFontNum), 4);
        EXPECT_EQ(ReadImageNumber(c, c->image, FieldId::vdmOptionFontNum), 0);
        EXPECT_EQ(GetItemValue(c, FieldId::dmCopies), 3u);
        EXPECT_EQ(FontBlockCount(c), 2);
    }
}

TEST(SettingsSnapshotTest, ScopePutsTheStateBackWhenItEnds) {
    SnapshotContext f;
    SettingsContext* c = f.get();
    const ByteList image = f.ImageBytes();
    const std::vector<std::uint64_t> flags = f.RowFlags();
    {
        const SettingsSnapshotScope scope(c);
        EXPECT_TRUE(scope.Kept());
        f.Disturb();
    }
    EXPECT_EQ(f.ImageBytes(), image);
    EXPECT_EQ(f.RowFlags(), flags);
    EXPECT_EQ(f.work->presetLoadFlag, 0);

    const SettingsSnapshotScope none(nullptr);
    EXPECT_FALSE(none.Kept());
}

// The query scope puts back the image and words as the snapshot does, and the flags of every row
// written while it lives, by whichever writer: a typed write, a set bit, the change states that
// a restoring undo pop clears, a nested query scope or snapshot, and a row written again after a
// nested scope ended.
TEST(SettingsSnapshotTest, QueryScopePutsBackEveryRowItsWritersChanged) {
    struct Case {
        const char* what;
        void (*write)(SnapshotContext& f);
    };
    const Case cases[] = {
        {"typed writes",
         [](SnapshotContext& f) {
             SetItemValue(f.get(), FieldId::dmCopies, 9);
             SetItemValue(f.get(), FieldId::dmPaperSize, 11);
         }},
        {"a set bit written twice",
         [](SnapshotContext& f) {
             FieldDescriptor* d = f.Field(FieldNumber(FieldId::dmPaperSize));
             SetRowFlags(f.get(), d, d->flags | kFieldWatermarkSet);
             SetRowFlags(f.get(), d, d->flags | kFieldChanged);
         }},
        {"a restoring undo pop",
         [](SnapshotContext& f) {
             PushUndo(f.get());
             SetItemValue(f.get(), FieldId::dmCopies, 7);
             PopUndo(f.get(), 1);
         }},
        {"nested scopes, then the rows written again",
         [](SnapshotContext& f) {
             {
                 const SettingsQueryScope inner(f.get());
                 SetItemValue(f.get(), FieldId::dmOrientation, 2);
             }
             {
                 const SettingsSnapshotScope inner(f.get());
                 SetItemValue(f.get(), FieldId::dmCopies, 5);
             }
             SetItemValue(f.get(), FieldId::dmOrientation, 1);
             SetItemValue(f.get(), FieldId::dmCopies, 4);
         }},
        {"a nested scope that was written first",
         [](SnapshotContext& f) {
             SetItemValue(f.get(), FieldId::dmOrientation, 2);
             const SettingsQueryScope inner(f.get());
             SetItemValue(f.get(), FieldId::dmOrientation, 1);
             SetItemValue(f.get(), FieldId::dmPaperSize, 11);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SnapshotContext f;
        SettingsContext* c0 = f.get();
        SetItemValue(c0, FieldId::dmCopies, 3);
        SetItemValue(c0, FieldId::dmDuplex, 2);
        f.work->modified = 1;
        f.work->changeFlags = 0x12;
        SettingsImage* const own = c0->image;
        const ByteList image = f.ImageBytes();
        const std::vector<std::uint64_t> flags = f.RowFlags();
        {
            const SettingsQueryScope scope(c0);
            ASSERT_TRUE(scope.Kept());
            c.write(f);
            f.work->modified = 0x55;
            f.work->changeFlags = 0x99;
            f.work->presetLoadFlag = 4;
            ASSERT_NE(f.RowFlags(), flags);
        }
        EXPECT_EQ(c0->image, own);
        EXPECT_EQ(f.ImageBytes(), image);
        EXPECT_EQ(f.RowFlags(), flags);
        EXPECT_EQ(f.work->modified, 1u);
        EXPECT_EQ(f.work->changeFlags, 0x12u);
        EXPECT_EQ(f.work->presetLoadFlag, 0);
        EXPECT_EQ(f.work->rowFlagsLog, nullptr);
    }
    const SettingsQueryScope none(nullptr);
    EXPECT_FALSE(none.Kept());
}

// Nothing to keep without a context, an image or a work area; without a dictionary the rest is
// kept; a snapshot whose image or rows no longer fit the context puts back only what still fits.
TEST(SettingsSnapshotTest, ContextsThatCannotBeKeptOrNoLongerFit) {
    EXPECT_EQ(TakeSettingsSnapshot(nullptr), nullptr);
    gryn::test::ContextShell bare(nullptr);
    EXPECT_EQ(TakeSettingsSnapshot(bare.get()), nullptr) << "no image";
    RestoreSettingsSnapshot(bare.get(), nullptr);
    FreeSettingsSnapshot(nullptr);

    SnapshotContext f;
    SettingsContext* c = f.get();
    FieldDictionary* dictionary = c->dictionary;
    c->dictionary = nullptr;
    SettingsSnapshot* noRows = TakeSettingsSnapshot(c);
    c->dictionary = dictionary;
    ASSERT_NE(noRows, nullptr);
    const std::vector<std::uint64_t> clean = f.RowFlags();
    f.Disturb();
    const std::vector<std::uint64_t> disturbed = f.RowFlags();
    ASSERT_NE(disturbed, clean);
    RestoreSettingsSnapshot(c, noRows);
    EXPECT_EQ(GetItemValue(c, FieldId::dmCopies), 0u);
    EXPECT_EQ(f.RowFlags(), disturbed) << "no rows were kept";
    EXPECT_EQ(f.work->presetLoadFlag, 0);

    // A dictionary of another row count keeps its flags; the image still comes back.
    f.SetRowFlags(clean);
    SettingsSnapshot* snapshot = TakeSettingsSnapshot(c);
    ASSERT_NE(snapshot, nullptr);
    f.Disturb();
    dictionary->count = static_cast<std::int16_t>(dictionary->count - 1);
    RestoreSettingsSnapshot(c, snapshot);
    dictionary->count = static_cast<std::int16_t>(dictionary->count + 1);
    EXPECT_EQ(GetItemValue(c, FieldId::dmCopies), 0u);
    EXPECT_EQ(f.RowFlags(), disturbed);

    // A null context only frees the snapshot (the sanitizer would report the leak).
    RestoreSettingsSnapshot(nullptr, TakeSettingsSnapshot(c));
}

} // namespace
