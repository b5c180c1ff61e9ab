// The printer's font lists in printer data: the model's lists written on first use, saves and
// loads, hostile stored counts and names, and the font blocks a context holds for them.
#include "settings/store/device/printer_fonts.h"

#include "store_fixture.h"

#include "settings/core/font_blocks.h"
#include "settings/store/device/device_info.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;
using PrinterFontsTest = StoreTest;

// The font savers, readers and writers take their flags as a FontSaveFlags word: a bare number
// does not build.
template <typename Flags>
concept SavesFontsUnder = requires(HANDLE h, SettingsContext* c, FontSubstitutionEntry* rows, Flags flags) {
    // The four calls are checked together: the concept is false as soon as one of them does not
    // compile with the given type. Such a call makes the concept false instead of stopping the
    // build, which lets the assertions below test for a refusal.
    SaveDeviceFontData(h, c, flags);
    SaveFontTableData(h, c, flags);
    ReadFontTables(h, rows, 1, flags);
    WriteFontTableEntries(h, rows, 1, flags);
};
static_assert(SavesFontsUnder<FontSaveFlags>);
static_assert(!SavesFontsUnder<int> && !SavesFontsUnder<std::uint32_t>);

// A list as the context's items hold it.
struct Items {
    std::int64_t count = 0;
    std::uint32_t handle = 0;
    // Points into the context's own block, so it holds only until a load replaces the list or the
    // buffers are freed. After either, fetch the items again.
    const void* block = nullptr;
    std::uint32_t size = 0;
};
// Reads the count and the block handle from the context's current image, then looks the block up
// by that handle. The count is the stored number, not one worked out from the block's size, so a
// test can see the two apart.
Items ItemsOf(SettingsContext* c, std::uint16_t countId, std::uint16_t tableId) {
    Items items;
    items.count = ReadImageNumber(c, c->image, FieldIdOf(countId));
    items.handle = static_cast<std::uint32_t>(ReadImageNumber(c, c->image, FieldIdOf(tableId)));
    items.block = FindFontBlock(c, items.handle, &items.size);
    return items;
}
Items DeviceFonts(SettingsContext* c) {
    return ItemsOf(c, FieldNumber(FieldId::vdmDeviceFontNum), FieldNumber(FieldId::vdmDeviceFont));
}
Items OptionFonts(SettingsContext* c) {
    return ItemsOf(c, FieldNumber(FieldId::vdmOptionFontNum), FieldNumber(FieldId::vdmOptionFont));
}
Items FontTable(SettingsContext* c) {
    return ItemsOf(c, FieldNumber(FieldId::vdmFontTableNum), FieldNumber(FieldId::vdmFontTable));
}

// Takes the name up to its first zero character. The name has to be terminated within its 32
// places, because the length search has no bound of its own.
std::u16string NameOf(const WCHAR (&name)[kFontNameChars]) {
    return std::u16string(name, std::char_traits<char16_t>::length(name));
}
// The index is not checked against the count, nor the block against null. A caller has to know
// that the list holds the row; most tests assert the count first.
const DeviceFontEntry& FontRow(const Items& items, int i) {
    return static_cast<const DeviceFontEntry*>(items.block)[i];
}
const FontSubstitutionEntry& PairRow(const Items& items, int i) {
    return static_cast<const FontSubstitutionEntry*>(items.block)[i];
}

// A 64-byte name value.
Bytes NameBytes(std::u16string_view name) {
    // The value is zero-filled to its full size, as the stored names are compared whole. "Arial"
    // gives 10 bytes of text and 54 zero bytes; a name of 32 characters or more fills all 64 bytes
    // and has no terminator.
    Bytes bytes(sizeof(FontName), 0);
    std::memcpy(bytes.data(), name.data(), std::min(name.size() * 2, bytes.size()));
    return bytes;
}

// Gives the context's table items a new block of the rows.
void PutTable(SettingsContext* c, const std::vector<FontSubstitutionEntry>& rows) {
    const auto bytes = static_cast<std::uint32_t>(rows.size() * sizeof(FontSubstitutionEntry));
    // An empty list gets handle 0 and no block at all, which is the state the empty-table test
    // needs.
    const std::uint32_t handle = rows.empty() ? 0 : StoreFontBlock(c, rows.data(), bytes);
    // The count and the handle are separate items and have to be set together, or the count would
    // describe another block's rows.
    WriteImageNumber(c, c->image, FieldId::vdmFontTableNum, static_cast<std::uint32_t>(rows.size()));
    WriteImageNumber(c, c->image, FieldId::vdmFontTable, handle);
}
FontSubstitutionEntry Pair(std::u16string_view trueType, std::u16string_view printerFont) {
    // Zeroed first, so that each name is terminated and the places after it are zero. The copies
    // stop at 31 characters to keep the last place free, and whole rows can be compared byte by
    // byte.
    FontSubstitutionEntry e{};
    trueType.copy(e.trueTypeName, kFontNameChars - 1);
    printerFont.copy(e.printerFontName, kFontNameChars - 1);
    return e;
}

// Creating the first context is what writes the model's lists to printer data, as the store starts
// without them. The test checks the stored values, then the context's items, then a second context
// made after one stored name was changed.
TEST_F(PrinterFontsTest, TheModelsListsAreWrittenOnFirstUseAndReadBackByLaterContexts) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Value(u"DeviceFontNum").bytes, Le(14, 2));
    // The device fonts are one value of whole rows with nothing before them, so its size is the
    // count times the row size. The font table is stored differently, with a separate value for
    // each name.
    EXPECT_EQ(Value(u"DeviceFont").bytes.size(), 14u * sizeof(DeviceFontEntry));
    EXPECT_EQ(Value(u"OptionFontNum").bytes, Le(2, 2));
    EXPECT_EQ(Value(u"FontTableNum").bytes, Le(6, 2));
    // FontTableNum is written before the pairs and LastFontTableNum after them. A save that stops
    // in between can leave the two unequal, as the empty-table test shows.
    EXPECT_EQ(Value(u"LastFontTableNum").bytes, Le(6, 2));
    // Value names count pairs from 1 while rows count from 0: row 0 is TTFontTable1 with
    // DevFontTable1, and row 5 is pair 6, the last.
    EXPECT_EQ(Value(u"TTFontTable1").bytes, NameBytes(u"Arial"));
    EXPECT_EQ(Value(u"DevFontTable6").bytes, NameBytes(u"Dingbats"));
    EXPECT_EQ(Value(u"TTFontTable1").type, REG_BINARY);

    const Items devices = DeviceFonts(c);
    ASSERT_EQ(devices.count, 14);
    ASSERT_NE(devices.block, nullptr);
    EXPECT_EQ(FontRow(devices, 0).fontId, 1u);
    EXPECT_EQ(NameOf(FontRow(devices, 0).name), u"Courier");
    EXPECT_EQ(NameOf(FontRow(devices, 13).name), u"OCR-B");
    const Items options = OptionFonts(c);
    ASSERT_EQ(options.count, 2);
    EXPECT_EQ(FontRow(options, 1).fontId, 102u);
    EXPECT_EQ(NameOf(FontRow(options, 1).name), u"Forms Cartridge");
    const Items table = FontTable(c);
    ASSERT_EQ(table.count, 6);
    EXPECT_EQ(NameOf(PairRow(table, 1).trueTypeName), u"Arial Narrow");
    EXPECT_EQ(NameOf(PairRow(table, 1).printerFontName), u"Sans");

    // A later context reads printer data, not the model.
    PutValue(u"DevFontTable2", REG_BINARY, NameBytes(u"Courier"));
    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    // Pair 2 is row 1, which read "Sans" in the first context. "Courier" can come only from the
    // changed value.
    EXPECT_EQ(NameOf(PairRow(FontTable(later), 1).printerFontName), u"Courier");
    EXPECT_EQ(DeviceFonts(later).count, 14);
}

TEST_F(PrinterFontsTest, AUserWhoMayNotWritePrinterDataGetsTheModelsListsAsTheyAre) {
    // Set before the context is created, because it is the creation that would write the lists.
    AsAdministrator(false);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(Value(u"DeviceFontNum").found);
    EXPECT_FALSE(Value(u"FontTableNum").found);
    EXPECT_EQ(DeviceFonts(c).count, 14);
    EXPECT_EQ(OptionFonts(c).count, 2);
    const Items table = FontTable(c);
    ASSERT_EQ(table.count, 6);
    EXPECT_EQ(NameOf(PairRow(table, 5).trueTypeName), u"Wingdings");
    // Saving needs printer data.
    EXPECT_EQ(SaveDeviceFontData(printer, c, FontSaveFlags::kNone), 0);
    EXPECT_EQ(SaveFontTableData(printer, c, FontSaveFlags::kNone), 0);
}

TEST_F(PrinterFontsTest, SavedListsLoadBackAndUnchangedOnesAreNotWrittenAgain) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // Changes only the current image. The saved image still has the six pairs loaded at creation,
    // so the change test in the next call finds a difference and writes.
    PutTable(c, {Pair(u"Verdana", u"Sans"), Pair(u"Georgia", u"Roman")});
    EXPECT_EQ(SaveFontTableData(printer, c, FontSaveFlags::kIfChanged), 1);
    EXPECT_EQ(Value(u"FontTableNum").bytes, Le(2, 2));
    EXPECT_EQ(Value(u"LastFontTableNum").bytes, Le(2, 2));
    EXPECT_EQ(Value(u"TTFontTable2").bytes, NameBytes(u"Georgia"));
    // Pairs beyond the count stay in place; the count keeps them out.
    EXPECT_EQ(Value(u"TTFontTable3").bytes, NameBytes(u"Times New Roman"));
    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    const Items table = FontTable(later);
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(NameOf(PairRow(table, 1).printerFontName), u"Roman");

    // The device fonts equal those of the saved image: nothing is written under the change test.
    Bytes planted = Value(u"DeviceFont").bytes;
    // Byte 4 is the low byte of the first character of row 0's name, the C of "Courier". The
    // stored list now begins with "Kourier" while the context's own list is unchanged.
    planted[4] = 'K';
    PutValue(u"DeviceFont", REG_BINARY, planted);
    // The change test compares the context's two images and does not look at printer data, so the
    // planted K survives. Skipping the write still answers 1.
    EXPECT_EQ(SaveDeviceFontData(printer, c, FontSaveFlags::kIfChanged), 1);
    EXPECT_EQ(Value(u"DeviceFont").bytes, planted);
    // Without the change test the list is written whatever the images say, which puts the C back.
    EXPECT_EQ(SaveDeviceFontData(printer, c, FontSaveFlags::kNone), 1);
    EXPECT_EQ(Value(u"DeviceFont").bytes[4], 'C');

    // The model's lists on request; the default table under its own names.
    PutValue(u"OptionFontNum", REG_BINARY, Le(1, 2));
    // The count was planted as 1, so the 2 read afterwards shows that the model's list was really
    // written.
    EXPECT_EQ(SaveOptionFontData(printer, c, FontSaveFlags::kModelList), 1);
    EXPECT_EQ(Value(u"OptionFontNum").bytes, Le(2, 2));
    // The default table has its own count and its own pair names, so the ordinary table keeps the
    // two pairs saved above. Here the model's six pairs go under the default names.
    EXPECT_EQ(SaveFontTableData(printer, c, FontSaveFlags::kModelList | FontSaveFlags::kDefaultTable), 1);
    EXPECT_EQ(Value(u"DefFontTableNum").bytes, Le(6, 2));
    EXPECT_EQ(Value(u"TTFontDefTable4").bytes, NameBytes(u"Courier New"));
    EXPECT_EQ(Value(u"FontTableNum").bytes, Le(2, 2));
}

TEST_F(PrinterFontsTest, AnEmptyTableIsSavedAsCount0) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // No block: the count is written, the pairs cannot be.
    PutTable(c, {});
    // The count goes out first, so it is stored as 0 although the call answers 0. The step for the
    // pairs then fails for want of a block, and LastFontTableNum keeps the 6 of the first save.
    EXPECT_EQ(SaveFontTableData(printer, c, FontSaveFlags::kNone), 0);
    EXPECT_EQ(Value(u"FontTableNum").bytes, Le(0, 2));
    EXPECT_EQ(Value(u"LastFontTableNum").bytes, Le(6, 2));
    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    // A stored count of 0 is a table of its own and not a missing one: the later context does not
    // fall back to the model's six pairs.
    EXPECT_EQ(FontTable(later).count, 0);
    EXPECT_EQ(LoadFontTable(printer, later), 1);
    // Rows and a count of 0: only the count after the pairs is written.
    const FontSubstitutionEntry row = Pair(u"A", u"B");
    // The row is passed only so that the pointer is not null; with a count of 0 no pair is stored.
    EXPECT_EQ(WriteFontTableEntries(printer, &row, 0, FontSaveFlags::kNone), 1);
    EXPECT_EQ(Value(u"LastFontTableNum").bytes, Le(0, 2));
}

TEST_F(PrinterFontsTest, HostileCountsAreRefusedAndTheContextKeepsWhatItHad) {
    // Each case plants the bytes as the named count, runs one loader and reads the same list's
    // items, so value, load and items have to belong together. Counts are signed 16-bit numbers:
    // 0xFFFF is -1, 0x8000 is -32768 and 0xFFFE is -2. A font count has to match the stored rows
    // exactly, so 15 for 14 rows and 1 for 2 rows are both refused.
    struct Case {
        const char* what;
        LPCWSTR value;
        Bytes bytes;
        int (*load)(HANDLE, SettingsContext*);
        Items (*items)(SettingsContext*);
    } const kCases[] = {
        {"negative device font count", u"DeviceFontNum", Le(0xFFFF, 2), LoadDeviceFonts, DeviceFonts},
        {"most negative count", u"DeviceFontNum", Le(0x8000, 2), LoadDeviceFonts, DeviceFonts},
        {"count above the limit", u"DeviceFontNum", Le(5000, 2), LoadDeviceFonts, DeviceFonts},
        {"count beyond the stored rows", u"DeviceFontNum", Le(15, 2), LoadDeviceFonts, DeviceFonts},
        {"count below the stored rows", u"OptionFontNum", Le(1, 2), LoadOptionFonts, OptionFonts},
        {"count of three bytes", u"OptionFontNum", Le(2, 3), LoadOptionFonts, OptionFonts},
        {"negative table count", u"FontTableNum", Le(0xFFFE, 2), LoadFontTable, FontTable},
        {"table count above the limit", u"FontTableNum", Le(32767, 2), LoadFontTable, FontTable},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // Created while the stored counts are still good, so that the context holds a full list
        // before the bad count is planted.
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        const Items before = k.items(c);
        // An empty list would make the comparisons after the load meaningless.
        ASSERT_GT(before.count, 0);
        PutValue(k.value, REG_BINARY, k.bytes);
        EXPECT_EQ(k.load(printer, c), 0);
        const Items after = k.items(c);
        EXPECT_EQ(after.count, before.count);
        // The same handle shows that the old list was kept, not freed and loaded again with equal
        // rows.
        EXPECT_EQ(after.handle, before.handle);
        EXPECT_NE(after.block, nullptr);
        // The loader refuses the bad count but does not repair it in printer data.
        EXPECT_EQ(Value(k.value).bytes, k.bytes);
        // Restore for the next case's context.
        PutValue(k.value, REG_BINARY, Le(static_cast<std::uint32_t>(before.count), 2));
    }

    // A count the pairs do not bear out leaves the table unloaded.
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // 8 is within the limit, so the loader goes on to the pairs, but only 6 are stored. Unlike a
    // count refused outright, this failure leaves the context with count 0 and handle 0 instead of
    // its former table.
    PutValue(u"FontTableNum", REG_BINARY, Le(8, 2));
    EXPECT_EQ(LoadFontTable(printer, c), 0);
    EXPECT_EQ(FontTable(c).count, 0);
    EXPECT_EQ(FontTable(c).handle, 0u);
}

TEST_F(PrinterFontsTest, StoredNamesAreTerminatedWithinTheirPlaces) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    Bytes list = Value(u"DeviceFont").bytes;
    ASSERT_EQ(list.size(), 14u * sizeof(DeviceFontEntry));
    // Row 0: 32 characters without a terminator; row 1: "Ab", a terminator, then other bytes.
    auto* rows = reinterpret_cast<DeviceFontEntry*>(list.data());
    for (WCHAR& ch : rows[0].name) {
        ch = u'X';
    }
    // Each character becomes 0x4141. After the next three lines the row reads "Ab", a terminator
    // and 29 characters of leftover text.
    std::memset(rows[1].name, 0x41, sizeof rows[1].name);
    rows[1].name[0] = u'A';
    rows[1].name[1] = u'b';
    rows[1].name[2] = 0;
    PutValue(u"DeviceFont", REG_BINARY, list);
    // 64 bytes of 0x59 are 32 characters of 0x5959 with no terminator among them.
    PutValue(u"TTFontTable1", REG_BINARY, Bytes(64, 0x59));
    // The pair's other name is an ordinary one, to show that cutting the overlong name leaves it
    // whole.
    PutValue(u"DevFontTable1", REG_BINARY, NameBytes(u"Mono"));

    ASSERT_EQ(LoadPrinterFonts(printer, c), 1);
    // Fetched after the load, which gives the items new blocks.
    const Items devices = DeviceFonts(c);
    // The 32nd character gives way to the terminator, so 31 of the 32 remain.
    EXPECT_EQ(NameOf(FontRow(devices, 0).name), std::u16string(31, u'X'));
    EXPECT_EQ(FontRow(devices, 0).name[31], 0);
    EXPECT_EQ(NameOf(FontRow(devices, 1).name), u"Ab");
    // Starts at the terminator: what followed it in the stored row is cleared and does not reach
    // the context.
    for (std::size_t i = 2; i < kFontNameChars; ++i) {
        EXPECT_EQ(FontRow(devices, 1).name[i], 0) << i;
    }
    const Items table = FontTable(c);
    EXPECT_EQ(NameOf(PairRow(table, 0).trueTypeName), std::u16string(31, u'\x5959'));
    EXPECT_EQ(NameOf(PairRow(table, 0).printerFontName), u"Mono");
}

TEST_F(PrinterFontsTest, ReloadsFreeTheListsTheyReplaceAndTheContextFreesTheRest) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    const int held = FontBlockCount(c);
    EXPECT_GE(held, 6); // three lists in the current image, three copies in the saved one
    // Far more reloads than the context has block rows: every replaced block is freed.
    for (int i = 0; i < 3 * kFontBlockRows; ++i) {
        ASSERT_EQ(ReloadPersistentSettings(printer, ReloadKind::kAll, c), 1);
    }
    // Each reload stores new blocks for the lists, so an equal count means that as many were freed
    // as were stored.
    EXPECT_EQ(FontBlockCount(c), held);
    EXPECT_EQ(LoadPrinterFonts(printer, c), 1);
    EXPECT_EQ(FreeFontBuffers(c), 1);
    EXPECT_EQ(DeviceFonts(c).handle, 0u);
    // Only the three lists of the current image are freed, and their handles set to 0. The copies
    // that belong to the saved image stay.
    EXPECT_EQ(FontBlockCount(c), held - 3);
    EXPECT_EQ(FreeFontBuffers(nullptr), 1);
}

TEST_F(PrinterFontsTest, PairsAreReadAndWrittenOneByOne) {
    const FontSubstitutionEntry rows[2] = {Pair(u"Arial", u"Sans"), Pair(u"Symbol", u"Symbol")};
    EXPECT_EQ(WriteFontTableEntries(printer, nullptr, 1, FontSaveFlags::kNone), 0);
    EXPECT_EQ(WriteFontTableEntries(printer, rows, -1, FontSaveFlags::kNone), 0);
    EXPECT_EQ(WriteFontTableEntries(printer, rows, 2, FontSaveFlags::kDefaultTable), 1);
    EXPECT_EQ(Value(u"DevFontDefTable2").bytes, NameBytes(u"Symbol"));
    EXPECT_EQ(Value(u"DefFontTableNum").bytes, Le(2, 2));
    // No context is created in this test. Creating one would write the model's pairs and this
    // value with them.
    EXPECT_FALSE(Value(u"TTFontTable1").found);

    // Filled with text beforehand, so that a row the reader emptied can be told from one it did
    // not touch.
    FontSubstitutionEntry read[3] = {Pair(u"x", u"y"), Pair(u"x", u"y"), Pair(u"x", u"y")};
    EXPECT_EQ(ReadFontTables(printer, read, 2, FontSaveFlags::kDefaultTable), ERROR_SUCCESS);
    EXPECT_EQ(NameOf(read[1].trueTypeName), u"Symbol");
    // A missing pair: its error, the pair emptied, the others read.
    EXPECT_EQ(ReadFontTables(printer, read, 3, FontSaveFlags::kDefaultTable), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(NameOf(read[0].printerFontName), u"Sans");
    EXPECT_EQ(read[2].trueTypeName[0], 0);
    EXPECT_EQ(read[2].printerFontName[0], 0);
    // The refusals differ: a null buffer answers as a lack of memory, a negative count as a bad
    // parameter. A count of 0 is no error.
    EXPECT_EQ(ReadFontTables(printer, nullptr, 1, FontSaveFlags::kNone), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(ReadFontTables(printer, read, -1, FontSaveFlags::kNone), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ReadFontTables(printer, read, 0, FontSaveFlags::kNone), ERROR_SUCCESS);
    // Pairs past the ninth take both digits of their number.
    std::vector<FontSubstitutionEntry> twelve(12, Pair(u"TT", u"Dev"));
    // Index 9 is pair 10 and index 11 is pair 12. Their own names make a wrong number visible,
    // since the other ten rows are all alike.
    twelve[9] = Pair(u"Tenth", u"Ten");
    twelve[11] = Pair(u"Last", u"End");
    EXPECT_EQ(WriteFontTableEntries(printer, twelve.data(), 12, FontSaveFlags::kNone), 1);
    EXPECT_EQ(Value(u"TTFontTable10").bytes, NameBytes(u"Tenth"));
    EXPECT_EQ(Value(u"DevFontTable12").bytes, NameBytes(u"End"));
    std::vector<FontSubstitutionEntry> back(12);
    EXPECT_EQ(ReadFontTables(printer, back.data(), 12, FontSaveFlags::kNone), ERROR_SUCCESS);
    EXPECT_EQ(NameOf(back[9].printerFontName), u"Ten");
    EXPECT_EQ(NameOf(back[11].trueTypeName), u"Last");

    FontName trueType[2];
    FontName printerFonts[2];
    // Splitting turns the rows into two arrays, one for each side of the pairs, and joining undoes
    // it. The result has to equal the original rows in every byte, the zeros after each name
    // included.
    SplitFontSubstEntries(rows, trueType, printerFonts, 2);
    FontSubstitutionEntry joined[2] = {};
    JoinFontSubstEntries(joined, trueType, printerFonts, 2);
    EXPECT_EQ(std::memcmp(joined, rows, sizeof rows), 0);
    // There is no result to check for a null array: the two calls just have to return.
    SplitFontSubstEntries(nullptr, trueType, printerFonts, 2);
    JoinFontSubstEntries(joined, nullptr, printerFonts, 2);
}

} // namespace
