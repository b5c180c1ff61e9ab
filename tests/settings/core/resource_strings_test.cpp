// Strings of the per-language UI resource library loaded through LoadLibraryW from the test
// machine's driver folder, their decoration with sizes, ranges and unit names in the user's unit
// and language, the handling of texts that are not the formats the engine expects, and the
// number and bitmap helpers.
#include "settings/core/resource_strings.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gryn::test::PrinterMachine;
using gryn::test::Utf8;

// A4 in 1200-dpi dots: 210.0 x 297.0 mm.
constexpr std::int32_t kA4Width = 9920;
// At 1200 dots to 25.4 mm, 9920 dots are 209.97 mm and 14030 dots are 296.97 mm, which the
// decorated texts show as 210.0 and 297.0.
constexpr std::int32_t kA4Length = 14030;

// User paper size 1 in the context's record (as a load of the user sizes leaves it): the name,
// the size, tray 4 and portrait.
void SetUserSize(SettingsContext* context, const char* name, std::int32_t width, std::int32_t length) {
    FreeSizeRecord& record = context->work->freeSizes[0];
    // Clears what an earlier call left, so that one test can set the same record several times.
    record = FreeSizeRecord{};
    // The name has to be shorter than the field, as strncpy writes no terminator after a name that
    // fills it.
    std::strncpy(record.name, name, sizeof record.name);
    record.width = width;
    record.length = length;
    record.tray = 4;
    record.orientation = 1;
}

// Owns the machine, the printer handle and every context made by Create, so a test that stops at a
// failed ASSERT still has its contexts destroyed in TearDown.
class ResourceStringsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
    }
    // Undoes SetUp in reverse: the contexts go while the engine is still attached and the printer
    // still open, then the engine is detached and the handle closed.
    void TearDown() override {
        for (SettingsContext* c : contexts) {
            DestroyContextEx(c, ReleaseType::kDestroy);
        }
        EngineProcessDetach();
        ClosePrinter(printer);
        gryn::machine::ClearProcessIdentity();
    }
    // A new context in the language of the help file name (none: English), with A4 as its
    // custom paper size in the unit given (0 0.1 mm, 1 0.01 inch).
    SettingsContext* Create(const std::u16string& helpFile, std::uint32_t unit = 0) {
        // The name is stored before the context is created, because the context takes its language
        // from it. An empty name writes nothing and so does not undo a name stored earlier on the
        // same printer; tests that want both the default language and another create the default
        // one first.
        if (!helpFile.empty()) {
            gryn::machine::SetProcessIdentity(u"user", true);
            // The size is in bytes and includes the terminator: "PRNDV1gm.chm" has 12 characters,
            // so 13 * 2 = 26 bytes.
            const auto bytes = static_cast<DWORD>((helpFile.size() + 1) * sizeof(char16_t));
            EXPECT_EQ(SetPrinterDataW(printer, u"HelpFileName", REG_SZ,
                                      reinterpret_cast<LPBYTE>(const_cast<char16_t*>(helpFile.c_str())),
                                      bytes),
                      ERROR_SUCCESS);
            gryn::machine::ClearProcessIdentity();
        }
        SettingsContext* c =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                            ContextKind::kDuz, 0, nullptr);
        if (c) {
            contexts.push_back(c);
            SetItemValue(c, FieldId::vdmDspUnit, unit);
            SetItemOption(c, FieldId::vdmPaperFreeSizeWidth, kA4Width);
            SetItemOption(c, FieldId::vdmPaperFreeSizeLength, kA4Length);
        }
        return c;
    }
    // Loads a text and checks on each call that the returned length equals the characters before
    // the terminator. The capacity counts the terminator, so 10 leaves room for 9 characters.
    static std::u16string Load(SettingsContext* c, std::uint32_t id, int decorate = 1,
                               std::size_t capacity = 256) {
        // Filled with '#' so that a buffer the call never wrote to cannot pass for an empty text.
        std::vector<WCHAR> buffer(capacity + 1, u'#');
        const int length = ResLoadString(c, id, buffer.data(), capacity, decorate);
        std::u16string text(buffer.data());
        EXPECT_EQ(static_cast<std::size_t>(length), text.size()) << Utf8(text);
        return text;
    }
    // Widens the name character by character, which is right for ASCII names, and gives the path
    // on the host so that std::filesystem can move the file.
    std::string DriverFile(const std::string& name) const {
        return machine.Host(machine.DriverFolder() + std::u16string(name.begin(), name.end()));
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::vector<SettingsContext*> contexts;
};

TEST_F(ResourceStringsTest, EachLanguageLoadsItsOwnLibraryFromTheDriverFolder) {
    SettingsContext* english = Create(u"");
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(Load(english, 2), u"Tray 1");
    WCHAR path[300] = {};
    ASSERT_NE(ResDllLoad(english), nullptr);
    GetModuleFileNameW(ResDllLoad(english), path, 300);
    EXPECT_EQ(std::u16string(path), machine.DriverFolder() + u"PRNUI1us.so");

    SettingsContext* german = Create(u"PRNDV1gm.chm");
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(Load(german, 2), u"Fach 1");
    EXPECT_EQ(Load(german, 41), u"A4");
    // The two contexts hold their own modules side by side; loading the German one does not
    // replace the English one.
    EXPECT_NE(ResDllLoad(german), ResDllLoad(english));
    // The engine's own road to a text: a text field set by string id takes the decorated text.
    ASSERT_EQ(SetItemOptionOrText(german, FieldId::wdmPrintPostTray1Name, 3), 1);
    EXPECT_EQ(std::u16string(german->work->text), u"Fach 2");
}

TEST_F(ResourceStringsTest, SizesReadWithADecimalCommaInTheDecimalCommaLanguage) {
    SettingsContext* german = Create(u"PRNDV1gm.chm");
    ASSERT_NE(german, nullptr);
    // The comma expected in all the sizes below depends on the language being a listed one, so
    // this is settled first.
    ASSERT_EQ(IsListedLanguage(german), 1);
    SetUserSize(german, "A", kA4Width, kA4Length);
    // Text 109 takes its name and size from the first user record, whereas 752 keeps the library's
    // name and takes the custom paper size that Create has set.
    EXPECT_EQ(Load(german, 109), u"A(210,0 x 297,0 mm)");
    EXPECT_EQ(Load(german, 752), u"Benutzerdefiniertes Papierformat(210,0 x 297,0 mm)");
    // The name before the '(' keeps its dots; a size outside its tray's limits is clamped.
    SetUserSize(german, "A.4 quer", 10, 99999);
    // 10 dots are about 0.2 mm and are raised to the lower limit of the width, 100.1; 99999 dots
    // are about 2117 mm and are lowered to the upper limit of the length, 593.8.
    EXPECT_EQ(Load(german, 109), u"A.4 quer(100,1 x 593,8 mm)");
    SetItemValue(german, FieldId::vdmDspUnit, 1);
    SetUserSize(german, "A", kA4Width, kA4Length);
    // 14030 / 1200 is 11.692 inches, yet the text says 11,70: the size is not rounded to the
    // nearest hundredth, which would give 11,69. The width, 8.267, becomes 8,27.
    EXPECT_EQ(Load(german, 109), u"A(8,27 x 11,70 Zoll)");
    EXPECT_EQ(Load(german, 109, 0), u"Benutzerformat 1") << "undecorated";
}

TEST_F(ResourceStringsTest, SizesReadWithADecimalPointInEnglish) {
    SettingsContext* english = Create(u"PRNDV1us.chm");
    ASSERT_NE(english, nullptr);
    SetUserSize(english, "A", kA4Width, kA4Length);
    EXPECT_EQ(Load(english, 109), u"A(210.0 x 297.0 mm)");
    EXPECT_EQ(Load(english, 13379), u"Paper Size(210.0 x 297.0 mm)");
    SetItemValue(english, FieldId::vdmDspUnit, 1);
    EXPECT_EQ(Load(english, 752), u"Custom Paper Size(8.27 x 11.70 inch)");
    // Either unit name asked for with decoration is the display unit's.
    EXPECT_EQ(Load(english, 153), u" inch");
    // Undecorated, 153 is the library's own text, " mm", even while the display unit is the inch;
    // the " inch" above came from the decoration.
    EXPECT_EQ(Load(english, 153, 0), u" mm");
    SetItemValue(english, FieldId::vdmDspUnit, 0);
    EXPECT_EQ(Load(english, 154), u" mm");
    // Texts without a decoration row are returned as loaded; a user size that holds nothing (its
    // record empty) shows an empty name and size.
    EXPECT_EQ(Load(english, 48), u"Letter");
    EXPECT_EQ(Load(english, 110), u"(0.0 x 0.0 mm)");
}

TEST_F(ResourceStringsTest, SizeRangesFollowThePageBeingShown) {
    SettingsContext* english = Create(u"");
    ASSERT_NE(english, nullptr);
    // No custom size page: both bounds are zero.
    EXPECT_EQ(Load(english, 13273), u"(0 - 0)");
    SetItemValue(english, FieldId::vdmDspUnit, 1);
    // In inches a zero bound keeps its two decimals. Leaving out a zero fraction, as in the "0"
    // above, belongs to the millimetre form.
    EXPECT_EQ(Load(english, 13276), u"Width: 0.00 to 0.00");
    SetItemValue(english, FieldId::vdmDspUnit, 0);
    // The user paper size page with tray 4 in portrait: the limits rounded inwards; a bound
    // whose tenth is 0 is written without it.
    english->currentPage = 1017;
    // The limits depend on the page, the tray and the orientation together, so all three are set
    // before a range is loaded.
    SetItemValue(english, FieldId::wdmFreeSizeTray, 4);
    SetItemValue(english, FieldId::wdmFreeSizeOrient, 1);
    EXPECT_EQ(Load(english, 13274), u"Length: 148.1 to 593.8");
    EXPECT_EQ(Load(english, 13275), u"(100.1 - 431.8)");
    SetItemValue(english, FieldId::wdmFreeSizeTray, 5);
    EXPECT_EQ(Load(english, 13275), u"(0 - 0)") << "no limits for tray 5";

    SettingsContext* german = Create(u"PRNDV1gm.chm", 1);
    ASSERT_NE(german, nullptr);
    german->currentPage = 1017;
    SetItemValue(german, FieldId::wdmFreeSizeTray, 4);
    SetItemValue(german, FieldId::wdmFreeSizeOrient, 1);
    // The same width limits in inches: 100.1 / 25.4 is 3.94 and 431.8 / 25.4 is 17.00. This text
    // has no '(', so the decimal comma applies to the whole of it.
    EXPECT_EQ(Load(german, 13276), u"Breite: 3,94 bis 17,00");
}

TEST_F(ResourceStringsTest, TextsThatAreNotOurFormatsAreShownAsTheyStand) {
    // The French library is not in the driver folder from the start, so it is copied there before
    // the context needs it.
    ASSERT_TRUE(machine.CopyLibrary("PRNUI1fr.so", machine.DriverFolder()));
    SettingsContext* c = Create(u"PRNDV1fr.chm");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(GetItemValue(c, FieldId::vdmLanguageID), 6u);
    // Real limits are set up so that the one well-formed range shows numbers; the other ranges
    // then stay unfilled because of their format and not for want of limits.
    c->currentPage = 1017;
    SetItemValue(c, FieldId::wdmFreeSizeTray, 4);
    SetItemValue(c, FieldId::wdmFreeSizeOrient, 1);
    // The expected texts hold the placeholders unchanged. Passed to a printf-style call, they
    // would read arguments that were never given, and %n would even write through one. In the last
    // two rows the %n after "mm" stands where the unit name goes, so the unit text is copied as it
    // is too.
    const struct {
        std::uint32_t id;
        std::u16string text;
    } cases[] = {
        {13273, u"%s - %s %n"},                              // a %n after the two placeholders
        {13274, u"%d to %s"},                                // a number placeholder
        {13275, u"%s%s%s"},                                  // one placeholder too many
        {13276, u"100% of 100,1 .. 431,8"},                  // ours: filled, "%%" is a percent
        {752, u"Taille %s %d(210,0 x 297,0 mm %n)"},         // appended to, never formatted
        {13379, u"%08x%08x%08x%08x%p(210,0 x 297,0 mm %n)"}, // the same
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Load(c, k.id), k.text) << k.id;
    }
}

TEST_F(ResourceStringsTest, AMissingLibraryGivesEmptyTextsAndIsTriedAgain) {
    const std::string library = DriverFile("PRNUI1us.so");
    const std::string aside = library + ".aside";
    // Moved aside instead of deleted, so that the same file can come back later in the test.
    std::filesystem::rename(library, aside);
    SettingsContext* c = Create(u"");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Load(c, 2), u"");
    EXPECT_EQ(Load(c, 109), u"") << "nothing loaded, nothing decorated";
    EXPECT_EQ(ResDllLoad(c), nullptr);
    // A failed load leaves the module empty in the context, which lets the next call look for the
    // file again; the text below is found without a new context.
    EXPECT_EQ(c->resourceModule, nullptr);
    std::filesystem::rename(aside, library);
    EXPECT_EQ(Load(c, 2), u"Tray 1");

    // A language without a library at all (Italian).
    SetItemValue(c, FieldId::vdmLanguageID, 7);
    // The context still holds the English module; freeing it makes the next load go by the new
    // language.
    ResDllFree(c);
    EXPECT_EQ(Load(c, 2), u"");
    EXPECT_EQ(ResLoadString(c, 2, nullptr, 10, 1), 0);
    EXPECT_EQ(ResLoadString(nullptr, 2, c->work->text, 10, 1), 0);
    // A null context still leaves an empty text in the buffer, so a caller that ignores the
    // returned 0 shows nothing.
    EXPECT_EQ(c->work->text[0], 0);
}

TEST_F(ResourceStringsTest, ABuildScopeLooksForAMissingLibraryOnceUnderEachName) {
    const std::string library = DriverFile("PRNUI1us.so");
    const std::string aside = library + ".aside";
    SettingsContext* c = Create(u"");
    ASSERT_NE(c, nullptr);
    const std::uint64_t english = GetItemValue(c, FieldId::vdmLanguageID);
    std::filesystem::rename(library, aside);
    {
        // The memory of missing libraries lasts as long as this object, so the braces mark where
        // it ends, and the last check of the test stands outside them.
        const ResourceLibraryBuildScope scope;
        EXPECT_EQ(ResDllLoad(c), nullptr);
        std::filesystem::rename(aside, library);
        // The file is back in its place by now, so a null here can come only from the remembered
        // miss.
        EXPECT_EQ(ResDllLoad(c), nullptr) << "remembered as missing within the scope";
        // Another language names another library, which is looked for.
        SetItemValue(c, FieldId::vdmLanguageID, 4);
        EXPECT_NE(ResDllLoad(c), nullptr);
        // The German module has to be released before the language goes back, or the context would
        // still hold it at the next load.
        ResDllFree(c);
        SetItemValue(c, FieldId::vdmLanguageID, english);
        // A context freed within the scope starts again with nothing remembered.
        EXPECT_NE(ResDllLoad(c), nullptr);
        // Freed once more so that the load after the scope has to find the library itself instead
        // of using a module already held.
        ResDllFree(c);
    }
    EXPECT_EQ(Load(c, 2), u"Tray 1") << "found once the scope has ended";
}

TEST_F(ResourceStringsTest, ItemDefaultsBuiltWithoutTheLibraryLeaveItToBeFoundLater) {
    const std::string library = DriverFile("PRNUI1us.so");
    const std::string aside = library + ".aside";
    SettingsContext* c = Create(u"");
    ASSERT_NE(c, nullptr);
    // Drops a module that creating the context may have loaded; otherwise the defaults would be
    // built with the library still at hand.
    ResDllFree(c);
    std::filesystem::rename(library, aside);
    DevmodeApplyItemDefaults(c);
    EXPECT_EQ(ResDllLoad(c), nullptr);
    std::filesystem::rename(aside, library);
    EXPECT_EQ(Load(c, 2), u"Tray 1") << "the defaults remember the missing library no longer";
}

TEST_F(ResourceStringsTest, AStringTheLibraryLacksIsStillDecoratedAndCutToTheBuffer) {
    ASSERT_TRUE(machine.CopyLibrary("PRNUI1fr.so", machine.DriverFolder()));
    SettingsContext* c = Create(u"PRNDV1fr.chm");
    ASSERT_NE(c, nullptr);
    SetFieldText(c, FieldId::wdmPrintPostTray1Name, u"Mail");
    // The decoration appends ':' and the field's text to whatever was loaded, here to an empty
    // string. Id 12345, with neither a string nor a decoration row, stays empty.
    EXPECT_EQ(Load(c, 29), u":Mail") << "the test library has no string 29";
    EXPECT_EQ(Load(c, 12345), u"");

    SettingsContext* english = Create(u"PRNDV1us.chm");
    ASSERT_NE(english, nullptr);
    SetFieldText(english, FieldId::wdmPrintPostTray1Name, u"Mail");
    EXPECT_EQ(Load(english, 29), u"Finisher Tray 1:Mail");
    EXPECT_EQ(Load(english, 29, 1, 10), u"Finisher ");
    // The cut applies to the finished text and may fall inside the decoration: 20 characters of
    // "Custom Paper Size(210.0 x 297.0 mm)" end after "21".
    EXPECT_EQ(Load(english, 752, 1, 21), u"Custom Paper Size(21");
    EXPECT_EQ(Load(english, 565), u"Color Profile 1") << "no feature module fills it in";
}

TEST(ValueFormat, FixedPointNumbers) {
    // The divisor sets the number of decimals: 10 gives one, 100 two, 10000 four, and 20 two, as
    // if it were 100. With 0, 1 or 100000 the number is written whole. -5 over 100 must keep its
    // sign although its whole part is 0, and INT32_MIN has no positive counterpart in 32 bits, so
    // it cannot simply be negated.
    const struct {
        std::int32_t divisor;
        std::int32_t value;
        std::u16string text;
    } cases[] = {
        {10, 2975, u"297.5"}, {100, 850, u"8.50"},    {10000, 123456, u"12.3456"},
        {1, 42, u"42"},       {100000, 42, u"42"},    {1000, 5, u"0.005"},
        {0, -7, u"-7"},       {10, -2975, u"-297.5"}, {100, -5, u"-0.05"},
        {20, 1234, u"12.34"}, {10, 0, u"0.0"},        {10, INT32_MIN, u"-214748364.8"},
    };
    for (const auto& k : cases) {
        WCHAR text[32] = {};
        EXPECT_EQ(FormatFixedPoint(text, 32, k.divisor, k.value, nullptr), static_cast<int>(k.text.size()));
        EXPECT_EQ(std::u16string(text), k.text) << k.divisor << " " << k.value;
    }
    // The decimal sign comes from the context's language: 4 gives the comma, while the null
    // context used above gives the point.
    gryn::test::FieldContext german;
    SetItemValue(german.get(), FieldId::vdmLanguageID, 4);
    WCHAR text[8] = {};
    FormatFixedPoint(text, 8, 100, 850, german.get());
    EXPECT_EQ(std::u16string(text), u"8,50");
    // The whole text would be "12345.6"; a capacity of 4 keeps three characters and the
    // terminator, and the length returned is that of the cut text.
    EXPECT_EQ(FormatFixedPoint(text, 4, 10, 123456, nullptr), 3) << "cut to the buffer";
    EXPECT_EQ(std::u16string(text), u"123");
    EXPECT_EQ(FormatFixedPoint(nullptr, 4, 10, 1, nullptr), 0);
}

TEST(ValueFormat, DecimalCommaOnlyAfterTheLastParenthesis) {
    // The change starts at the last '(' so that points in a name before it survive; a text without
    // '(' is changed throughout. In "(1.5) (2.5)" just the second number gets a comma, and in
    // "a.b(" nothing follows to change.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"A.4(210.0 x 297.0 mm)", u"A.4(210,0 x 297,0 mm)"},
        {u"1.5 and 2.5", u"1,5 and 2,5"},
        {u"(1.5) (2.5)", u"(1.5) (2,5)"},
        {u"a.b(", u"a.b("},
        {u"", u""},
    };
    for (const auto& k : cases) {
        std::u16string text = k.in;
        UseDecimalComma(text.data());
        EXPECT_EQ(text, k.out);
    }
    UseDecimalComma(nullptr);
}

TEST(ValueFormat, OnlyOurPlaceholdersAreFilled) {
    // A format is accepted or refused as a whole. Accepted are %s and %ls, at most two together,
    // and %%; fewer than two is fine. Anything else returns 0 and copies the format unchanged, so
    // in "%s %n" even the valid %s stays unfilled.
    const struct {
        std::u16string format;
        int filled;
        std::u16string text;
    } cases[] = {
        {u"%s - %s", 1, u"1 - 2"},
        {u"%ls to %ls", 1, u"1 to 2"},
        {u"%s", 1, u"1"},
        {u"no placeholder", 1, u"no placeholder"},
        {u"50%% %s", 1, u"50% 1"},
        {u"%s %s %s", 0, u"%s %s %s"},
        {u"%d %s", 0, u"%d %s"},
        {u"%s %n", 0, u"%s %n"},
        {u"%1!s! %s", 0, u"%1!s! %s"},
        {u"%S %s", 0, u"%S %s"},
        {u"trailing %", 0, u"trailing %"},
        {u"%.1000s", 0, u"%.1000s"},
    };
    for (const auto& k : cases) {
        WCHAR text[32] = {};
        EXPECT_EQ(FillTextPlaceholders(text, 32, k.format, u"1", u"2"), k.filled) << Utf8(k.format);
        EXPECT_EQ(std::u16string(text), k.text) << Utf8(k.format);
    }
    WCHAR small[5] = {};
    EXPECT_EQ(FillTextPlaceholders(small, 5, u"%s - %s", u"100", u"200"), 1);
    // The filled text is "100 - 200"; five units hold four characters and the terminator. Being
    // cut does not count as a failure, so the result is still 1.
    EXPECT_EQ(std::u16string(small), u"100 ");
    // A surrogate pair is never split by the cut.
    EXPECT_EQ(FillTextPlaceholders(small, 5, u"abc\U0001F600", u"", u""), 1);
    // The last character takes two UTF-16 units, so a plain cut after four units would keep its
    // first half alone. The text ends one unit earlier instead.
    EXPECT_EQ(std::u16string(small), u"abc");
}

TEST(DecorationTable, RowsAreTheRunsOfTheirKinds) {
    const DecorationRow* table = GetDecorationTable();
    std::size_t rows = 0;
    // Indexed by the kind itself, which runs from 1 to 6, so slot 0 stays unused and is expected
    // to be 0.
    std::vector<std::uint32_t> perKind(7, 0);
    for (; table[rows].stringId != 0; ++rows) {
        const DecorationRow& row = table[rows];
        // These must be ASSERTs: a kind out of range has to end the test before it is used as an
        // index.
        ASSERT_GE(row.kind, 1u);
        ASSERT_LE(row.kind, 6u);
        ++perKind[row.kind];
        EXPECT_EQ(row.zero, 0);
        // Compares addresses, not contents: if two rows shared an id, the lookup could return just
        // one of them and the check would fail for the other.
        EXPECT_EQ(FindDecorationRow(row.stringId), &row) << "string ids are unique: " << row.stringId;
    }
    EXPECT_EQ(rows, kDecorationRowCount);
    // The counts add up to 79, which kDecorationRowCount has to match; a row added to the table
    // changes both.
    EXPECT_EQ(perKind, (std::vector<std::uint32_t>{0, 27, 14, 2, 16, 4, 16}));
    EXPECT_EQ(FieldNumber(FindDecorationRow(50025)->fieldId), 1461);
    EXPECT_EQ(FieldNumber(FindDecorationRow(118)->fieldId), 10);
    EXPECT_EQ(FieldNumber(FindDecorationRow(13383)->fieldId), 12);
    EXPECT_EQ(FieldNumber(FindDecorationRow(13723)->fieldId), 1527);
    // The table ends with a row of string id 0, and the lookup must not hand that end mark out as
    // a match.
    EXPECT_EQ(FindDecorationRow(0), nullptr);
    EXPECT_EQ(FindDecorationRow(48), nullptr);
}

TEST(BitmapFile, OnlyAFileWithTheFortyByteHeaderIsABitmap) {
    gryn::test::TempMachine machine;
    // Writes a file of zeros that starts with "BM" and carries the given header size at offset 14,
    // right after the 14-byte file header of a bitmap. At least 2 bytes are needed for the
    // signature.
    auto put = [&](const std::u16string& name, std::uint32_t headerSize, std::size_t bytes) {
        std::string data(bytes, '\0');
        data[0] = 'B';
        data[1] = 'M';
        // The size field fills bytes 14 to 17. The 17-byte file ends one byte before it is
        // complete, so no size is written there.
        if (bytes >= 18) {
            std::memcpy(data.data() + 14, &headerSize, 4);
        }
        EXPECT_TRUE(machine.WriteHostFile(machine.Host(name), data));
    };
    put(u"C:\\good.bmp", 40, 60);
    put(u"C:\\core.bmp", 12, 60);
    put(u"C:\\short.bmp", 40, 17);
    HANDLE file = nullptr;
    ASSERT_EQ(BitmapFileCheck(u"C:\\good.bmp", &file), 1);
    BYTE first[2] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, first, 2, &read, nullptr));
    EXPECT_EQ(first[0], 'B') << "the file is handed over at its start";
    // A successful check passes the open handle to the caller, who has to close it.
    CloseHandle(file);
    for (LPCWSTR path : {u"C:\\core.bmp", u"C:\\short.bmp", u"C:\\missing.bmp"}) {
        // Reset for each path, as the variable still holds the closed handle; the null check below
        // then shows that a failed check hands out none.
        file = nullptr;
        EXPECT_EQ(BitmapFileCheck(path, &file), 0) << Utf8(path);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(BitmapFileCheck(nullptr, &file), 0);
    EXPECT_EQ(BitmapFileCheck(u"C:\\good.bmp", nullptr), 0);
}

} // namespace
