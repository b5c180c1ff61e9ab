// The model's font lists in their printer-data form: the example model's lists, and hand-made
// headers for long names, flagged FontTbl entries and empty lists.
#include "settings/model/model_fonts.h"

#include "propagation_fixture.h"

#include "settings/core/environment.h"
#include "settings/model/model_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gryn::test::ExampleContextTest;

namespace {

// Stops at the first zero character, so the name must already be terminated inside its array; on
// an unterminated one the length search would run past the end.
std::u16string NameOf(const WCHAR (&name)[kFontNameChars]) {
    return std::u16string(name, std::char_traits<char16_t>::length(name));
}

// Takes a void pointer so that one deleter serves both row types. unique_ptr skips the deleter for
// null, so a null list may be held too.
struct FreeRows {
    void operator()(void* rows) const { FreeGlobal(rows); }
};
template <typename T> using Rows = std::unique_ptr<T, FreeRows>;

using ModelFontsTest = ExampleContextTest;

TEST_F(ModelFontsTest, TheExampleModelsListsComeWithIdsAndNames) {
    // Starts at -1, a count no list can have, so a call that left it unwritten would fail the next
    // check.
    std::int32_t count = -1;
    Rows<DeviceFontEntry> devices(GetModelDeviceFonts(context_, &count));
    ASSERT_EQ(count, 14);
    EXPECT_EQ(devices.get()[0].fontId, 1u);
    EXPECT_EQ(NameOf(devices.get()[0].name), u"Courier");
    EXPECT_EQ(NameOf(devices.get()[12].name), u"OCR-A");
    Rows<DeviceFontEntry> cartridges(GetModelCartridgeFonts(context_, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(cartridges.get()[0].fontId, 101u);
    EXPECT_EQ(NameOf(cartridges.get()[0].name), u"Barcode Cartridge");
    Rows<FontSubstitutionEntry> table(GetFontList(context_, &count));
    ASSERT_EQ(count, 6);
    EXPECT_EQ(NameOf(table.get()[2].trueTypeName), u"Times New Roman");
    EXPECT_EQ(NameOf(table.get()[2].printerFontName), u"Roman");
}

// A model header made by hand, with one font list and one FontTbl entry.
struct HandModel {
    // calloc leaves the other header fields null or zero, which is how the cartridge list comes to
    // be missing. The header and context point at members of this same object, so a HandModel must
    // stay where it was built and not be copied.
    HandModel() : block(static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription)))) {
        entries[0] = &fonts[0];
        entries[1] = &fonts[1];
        block->header.deviceFonts = entries;
        block->header.deviceFontCount = 2;
        option.widthOrCount = 1;
        option.list1 = first;
        option.list2 = second;
        entry.typeWord = kUiFontTbl;
        entry.options = &option;
        block->header.entries = &entry;
        context.model = block.get();
    }
    struct Free {
        void operator()(ModelDescription* m) const { std::free(m); }
    };
    std::unique_ptr<ModelDescription, Free> block;
    // Forty letters and the NUL. Cut to 31 characters, the name keeps the 26 capitals and then
    // "abcde".
    char longName[41] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
    char shortName[6] = "Short";
    FontIdEntry fonts[2] = {{7, 0, longName}, {-1, 0, shortName}};
    FontIdEntry* entries[2];
    char* first[1] = {longName};
    char* second[1] = {shortName};
    UiOption option{};
    UiEntry entry{};
    SettingsContext context{};
};

TEST(ModelFontsHand, LongNamesAreCutTo31Characters) {
    HandModel m;
    std::int32_t count = 0;
    Rows<DeviceFontEntry> devices(GetModelDeviceFonts(&m.context, &count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(NameOf(devices.get()[0].name), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde");
    // The id -1 of the second record comes out as 0xFFFFFFFF because the row's id is unsigned.
    EXPECT_EQ(devices.get()[1].fontId, 0xFFFFFFFFu);
    Rows<FontSubstitutionEntry> table(GetFontList(&m.context, &count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(NameOf(table.get()[0].trueTypeName).size(), 31u);
    EXPECT_EQ(NameOf(table.get()[0].printerFontName), u"Short");
}

TEST(ModelFontsHand, MissingListsAndFlaggedEntriesGiveNone) {
    HandModel m;
    std::int32_t count = 5;
    EXPECT_EQ(GetModelCartridgeFonts(&m.context, &count), nullptr);
    EXPECT_EQ(count, 0);
    // An entry with a flag bit beside FontTbl is not the default table.
    m.entry.typeWord = kUiFontTbl | kUiIdentity;
    // Set to a nonzero value again, so that the zero below proves the call wrote it.
    count = 5;
    EXPECT_EQ(GetFontList(&m.context, &count), nullptr);
    EXPECT_EQ(count, 0);
    // An option without pairs is passed over.
    m.entry.typeWord = kUiFontTbl;
    // Both name lists are still set; the zero count alone makes the option count as having no
    // pairs.
    m.option.widthOrCount = 0;
    EXPECT_EQ(GetFontList(&m.context, &count), nullptr);
    SettingsContext none{};
    EXPECT_EQ(GetModelDeviceFonts(&none, &count), nullptr);
    // Both the context and the count may be null.
    EXPECT_EQ(GetModelDeviceFonts(nullptr, nullptr), nullptr);
    EXPECT_EQ(count, 0);
}

TEST(ModelFontsHand, NamesAreTerminatedWithinTheirPlaces) {
    WCHAR name[kFontNameChars];
    for (WCHAR& c : name) {
        c = u'Q';
    }
    // All 32 places hold a letter and there is no zero, so the last place is given up for the
    // terminator and 31 letters stay.
    TerminateFontName(name);
    EXPECT_EQ(NameOf(name), std::u16string(31, u'Q'));
    // A high surrogate left alone at the end goes with the cut.
    for (WCHAR& c : name) {
        c = u'Q';
    }
    // Index 30 is the last place before the terminator. Half of a surrogate pair there is no whole
    // character, so the result is 30 letters and not 31.
    name[30] = 0xD83D;
    TerminateFontName(name);
    EXPECT_EQ(NameOf(name), std::u16string(30, u'Q'));
    // A zero in the middle ends the name at three letters, and the Z behind it must be cleared as
    // well, so that no old text stays after the end.
    name[3] = 0;
    name[4] = u'Z';
    TerminateFontName(name);
    EXPECT_EQ(NameOf(name), u"QQQ");
    EXPECT_EQ(name[4], 0);
    // Null text gives an empty name, replacing the "QQQ" still held there.
    SetFontNameFromAnsi(name, nullptr);
    EXPECT_EQ(name[0], 0);
}

} // namespace
