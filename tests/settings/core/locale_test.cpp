// Languages by id and code, the languages of file names and of the printer's help file, the locale
// defaults, the "Models" key, the language file name of the UI resource library and the default
// font name.
#include "settings/core/locale.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/model/model_image.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::PrinterMachine;
using gryn::test::Utf8;

// Checks how a language is found from an id, a code, a file name, the language setting or the
// printer's help file, and what follows from it: country defaults, the name of the UI library and
// the default font. Plain tests cover the table lookups, which fall back to "us" for what they do
// not know. The LocaleTest fixture starts the engine, opens the test printer and creates real
// contexts, which pick up their language from printer data at creation, so a test sets the help
// file before it calls Create. Several getters return a slot inside the context's work data, so
// results are copied into strings before they are compared.
std::u16string S(LPCWSTR text) {
    return text ? std::u16string(text) : u"(null)";
}

TEST(LanguageTable, LooksUpIdsAndCodesWithoutRegardToCase) {
    EXPECT_EQ(LanguageIdByCode(u"GM"), 4);
    EXPECT_EQ(LanguageIdByCode(u"ru"), 15);
    EXPECT_EQ(LanguageIdByCode(u"jp"), 0);
    EXPECT_EQ(S(FindLanguageCode(u"GM")), u"gm");
    EXPECT_EQ(S(LanguageCodeById(15)), u"ru");
    EXPECT_EQ(S(LanguageCodeById(16)), u"cs");
    // Unknown, missing and malformed codes and ids fall back to English.
    for (LPCWSTR code : {static_cast<LPCWSTR>(nullptr), u"", u"g", u"gmx", u"de", u"\xFFFF\xFFFF"}) {
        EXPECT_EQ(LanguageIdByCode(code), kLanguageUs) << Utf8(S(code));
        EXPECT_EQ(S(FindLanguageCode(code)), u"us") << Utf8(S(code));
    }
    EXPECT_EQ(S(LanguageCodeById(19)), u"us");
    // The table closes with a row of id 0xFFFF. A search that took it for a language would return
    // that row's code instead of the fallback.
    EXPECT_EQ(S(LanguageCodeById(0xFFFF)), u"us") << "the end row is no language";
}

TEST(LanguageTable, WindowsLanguageOfAnIdComparesItsLowByte) {
    // The odd start value shows that the lookup writes the sublanguage even when it is 0, as for
    // ids 4 and 20.
    std::uint16_t sub = 99;
    EXPECT_EQ(FindLanguageEntry(16, &sub), 0x04);
    EXPECT_EQ(sub, 2);
    // 0x110 has the low byte 0x10, which is 16, so it answers like id 16. IsKnownLanguageId below
    // compares all 16 bits and refuses the same value.
    EXPECT_EQ(FindLanguageEntry(0x110, &sub), 0x04);
    EXPECT_EQ(sub, 2);
    EXPECT_EQ(FindLanguageEntry(4, &sub), 0x07);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(FindLanguageEntry(20, &sub), 0);
    EXPECT_EQ(sub, 0);
    // The sublanguage pointer is optional; a null one only drops that part of the answer.
    EXPECT_EQ(FindLanguageEntry(17, nullptr), 0x04);
    // The whole id counts for the known-id test.
    EXPECT_EQ(IsKnownLanguageId(18), 1);
    EXPECT_EQ(IsKnownLanguageId(19), 0);
    EXPECT_EQ(IsKnownLanguageId(0x110), 0);
    EXPECT_EQ(IsKnownLanguageId(0xFFFF), 0);
}

TEST(LanguageTable, FileNamesNameTheirLanguageBeforeTheLastDot) {
    // The code is the two characters before the last '.' of the file part, compared without regard
    // to case and returned in the table's spelling. A '.' in a folder name does not count, and a
    // name with fewer than two characters before its '.' gives English.
    const struct {
        LPCWSTR name;
        std::uint16_t id;
        std::u16string code;
    } cases[] = {
        {u"PRNDV1us.chm", 1, u"us"},
        {u"C:\\help\\PRNDV1GM.CHM", 4, u"gm"},
        {u"C:\\x.y\\PRNDV1fr.old.chm", 1, u"us"}, // "ld" before the last '.': no language
        {u"C:\\gm.dir\\help", 1, u"us"},          // the file part has no '.'
        {u"jp.chm", 0, u"jp"},
        {u"p.chm", 1, u"us"}, // one character before the '.'
        {u".chm", 1, u"us"},
        {u"\\ru.txt", 15, u"ru"},
        {nullptr, 1, u"us"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageIdFromFileName(c.name), c.id) << Utf8(S(c.name));
        EXPECT_EQ(S(LanguageCodeFromFileName(c.name)), c.code) << Utf8(S(c.name));
    }
}

TEST(LanguageTable, DecimalCommaLanguagesAreTheIdsTwoToFifteen) {
    gryn::test::FieldContext shell;
    // The range runs past both ends of the listed ids: 0 and 1 below, 16 to 19 above must answer
    // 0.
    for (std::uint32_t id = 0; id <= 19; ++id) {
        ASSERT_EQ(SetItemValue(shell.get(), FieldId::vdmLanguageID, id), 1);
        EXPECT_EQ(IsListedLanguage(shell.get()), id >= 2 && id <= 15 ? 1 : 0) << id;
    }
    EXPECT_EQ(IsListedLanguage(nullptr), 0);
}

TEST(LanguageTable, TheLanguageSettingGivesTheContextsCode) {
    gryn::test::FieldContext shell;
    SetItemValue(shell.get(), FieldId::vdmLanguageID, 6);
    EXPECT_EQ(S(GetLanguageCodeOfSetting(shell.get())), u"fr");
    EXPECT_EQ(S(LanguageCodeOfItem(shell.get())), u"fr");
    EXPECT_EQ(shell.work->languageCode[0], 0) << "reading the setting leaves the slot";
    // Only the copying variant fills the context's slot, and it returns that slot, so the text
    // changes with a later copy for the same context.
    LPCWSTR slot = CopyLanguageCode(shell.get());
    EXPECT_EQ(slot, shell.work->languageCode);
    EXPECT_EQ(S(slot), u"fr");
    // 77 is no id of the table, so the setting is kept as it is but its code falls back to
    // English.
    SetItemValue(shell.get(), FieldId::vdmLanguageID, 77);
    EXPECT_EQ(S(LanguageCodeOf(shell.get())), u"us");
    EXPECT_EQ(S(CopyLanguageCode(nullptr)), u"us");
}

// A machine with the test printer and the engine started.
class LocaleTest : public ::testing::Test {
  protected:
    // The engine is attached before the printer is opened and before a test can create a context.
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
    }
    // The reverse order of the set-up: contexts go while the engine is still attached and their
    // printer handle is still open. The identity is cleared last, whatever a test left behind.
    void TearDown() override {
        for (SettingsContext* c : contexts) {
            DestroyContextEx(c, ReleaseType::kDestroy);
        }
        EngineProcessDetach();
        ClosePrinter(printer);
        gryn::machine::ClearProcessIdentity();
    }
    // The fixture owns each context made here and destroys it in TearDown, so tests must not
    // release it themselves. A failed creation returns null and is not recorded, which is why
    // callers assert on the result.
    SettingsContext* Create() {
        SettingsContext* c =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                            ContextKind::kDuz, 0, nullptr);
        if (c) {
            contexts.push_back(c);
        }
        return c;
    }
    // Printer data "HelpFileName" as the driver's installation writes it (an administrator).
    void SetHelpFile(const std::u16string& name) {
        gryn::machine::SetProcessIdentity(u"user", true);
        // The byte count of a REG_SZ value includes the terminator: the 12 characters of
        // "PRNDV1GM.chm" give 13 * 2 = 26 bytes.
        const auto bytes = static_cast<DWORD>((name.size() + 1) * sizeof(char16_t));
        EXPECT_EQ(SetPrinterDataW(printer, u"HelpFileName", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())), bytes),
                  ERROR_SUCCESS);
        gryn::machine::ClearProcessIdentity();
    }

    // Declared first and so destroyed last, after the handle and the context list that depend on
    // it.
    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::vector<SettingsContext*> contexts;
};

TEST_F(LocaleTest, ANewContextSpeaksTheLanguageOfThePrintersHelpFile) {
    SettingsContext* english = Create();
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(GetHelpLanguageId(english), kLanguageUs) << "no help file name in printer data";
    EXPECT_EQ(S(english->work->languageCode), u"us");
    EXPECT_EQ(GetItemValue(english, FieldId::vdmLanguageID), 1u);

    SetHelpFile(u"PRNDV1GM.chm");
    SettingsContext* german = Create();
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(S(german->work->languageCode), u"gm") << "the table's spelling";
    EXPECT_EQ(GetItemValue(german, FieldId::vdmLanguageID), 4u);
    EXPECT_EQ(GetItemValue(german, FieldId::vdmDspLanguageID), 4u) << "vdmDspLanguageID";
    EXPECT_EQ(GetHelpLanguageId(german), 4);
    EXPECT_EQ(S(GetHelpLanguageCode(german)), u"gm");
    EXPECT_EQ(S(german->work->helpFileName), u"PRNDV1GM.chm");

    // The same context answered 4 a moment ago and now answers English, so the help language is
    // read from printer data at the call and not from what the creation stored.
    SetHelpFile(u"PRNDV1xx.chm");
    EXPECT_EQ(GetHelpLanguageId(german), kLanguageUs) << "a code the table lacks";
    EXPECT_EQ(S(CopyHelpLanguageCode(german)), u"us");
}

TEST_F(LocaleTest, TheFirstDigitOfTheCountryCodeChoosesLetterAndInch) {
    SettingsContext* c = Create();
    ASSERT_NE(c, nullptr);
    // Answers 1, 2 and 5 are the first digit itself and choose paper 1 (letter) and unit 1. Other
    // first digits answer 0, as 49, 81 and 358 do, with paper 9 (A4) and unit 0.
    const struct {
        const char* country;
        int answer;
        std::uint32_t paper;
        std::uint32_t unit;
    } cases[] = {
        {"1", 1, 1, 1},  {"27", 2, 1, 1},  {"55", 5, 1, 1}, {"49", 0, 9, 0},
        {"81", 0, 9, 0}, {"358", 0, 9, 0}, {"x1", 1, 1, 1}, // not a number: the machine's default "1"
    };
    for (const auto& k : cases) {
        machine.Set("System", "Country", k.country);
        EXPECT_EQ(UserCountryCode(c), k.answer) << k.country;
        EXPECT_EQ(ApplyLocaleDefaults(c), 1) << k.country;
        EXPECT_EQ(c->work->localePaper, k.paper) << k.country;
        EXPECT_EQ(c->work->localeUnit, k.unit) << k.country;
        EXPECT_EQ(GetItemValue(c, FieldId::vdmLocaleID), static_cast<std::uint64_t>(k.answer)) << k.country;
    }
    EXPECT_EQ(ApplyLocaleDefaults(nullptr), 0);
}

TEST_F(LocaleTest, TheModelsKeyIsTheDriversValueInTheModelIni) {
    SettingsContext* c = Create();
    ASSERT_NE(c, nullptr);
    const std::string ini = machine.Host(std::u16string(ModelIniPathOf(c)));
    EXPECT_EQ(S(ReadModelsKey(c)), u"tallix Pro Q710") << "the example model INI";
    ASSERT_TRUE(machine.WriteHostFile(ini, "[Models]\r\nKESMO tallix Pro Q710 GRYN=Q710\r\nOther=X\r\n"));
    EXPECT_EQ(S(ReadModelsKey(c)), u"Q710");
    // The result is the context's own slot, so the next successful read replaces the text behind
    // an earlier pointer.
    EXPECT_EQ(ReadModelsKey(c), c->work->modelsValue);
    // A value longer than the slot is cut to 32 characters.
    ASSERT_TRUE(machine.WriteHostFile(ini, "[Models]\r\nKESMO tallix Pro Q710 GRYN=" + std::string(40, 'M') +
                                               "\r\n"));
    EXPECT_EQ(S(ReadModelsKey(c)), std::u16string(32, u'M'));
    // A key with an empty value counts as missing: the answer is null, not an empty string.
    ASSERT_TRUE(machine.WriteHostFile(ini, "[Models]\r\nKESMO tallix Pro Q710 GRYN=\r\n"));
    EXPECT_EQ(ReadModelsKey(c), nullptr);
}

TEST_F(LocaleTest, TheResourceLibraryIsNamedInTheLanguageOfTheSetting) {
    SettingsContext* c = Create();
    ASSERT_NE(c, nullptr);
    const std::u16string folder = machine.DriverFolder();
    EXPECT_EQ(S(LanguageFileName(c)), folder + u"PRNUI1us.DLL");
    // The full path is built in the driverDir slot, so a later call with another language
    // overwrites it.
    EXPECT_EQ(LanguageFileName(c), c->work->driverDir);
    EXPECT_EQ(IsJapaneseFile(c), 0);
    WCHAR font[32] = {};
    // The answer counts characters without the terminator. With a buffer of 3, below, two
    // characters and the terminator fit, so it is 2.
    EXPECT_EQ(DefaultFontName(c, font, 32), 5);
    EXPECT_EQ(S(font), u"Arial");

    SetItemValue(c, FieldId::vdmLanguageID, 4);
    EXPECT_EQ(S(LanguageFileName(c)), folder + u"PRNUI1gm.DLL");
    SetItemValue(c, FieldId::vdmLanguageID, 0);
    EXPECT_EQ(S(LanguageFileName(c)), folder + u"PRNUI1jp.DLL");
    EXPECT_EQ(IsJapaneseFile(c), 1);
    EXPECT_EQ(DefaultFontName(c, font, 32), 8);
    EXPECT_EQ(S(font), u"ＭＳ Ｐゴシック");
    EXPECT_EQ(DefaultFontName(c, font, 3), 2) << "cut to the buffer";
    EXPECT_EQ(S(font), u"ＭＳ");
}

TEST_F(LocaleTest, AJapaneseHelpFileGivesTheJapaneseDefaultFonts) {
    // Code page and help file are in place before Create, because the context takes its language
    // and its default font names while it is being created.
    machine.Set("System", "AnsiCodePage", "932");
    SetHelpFile(u"PRNDV1jp.chm");
    SettingsContext* c = Create();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmLanguageID), 0u);
    WCHAR font[64] = {};
    GetFieldText(c, FieldId::vdmHFFontName, font, 64); // vdmHFFontName
    EXPECT_EQ(S(font), u"ＭＳ Ｐゴシック");
}

TEST(LanguageFile, ModelsWithoutAPlainLibraryNameGiveTheDriverDirectoryAlone) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    gryn::test::ContextShell shell(printer);
    shell.WithImages(false);
    const std::u16string folder = machine.DriverFolder();
    EXPECT_EQ(S(LanguageFileName(shell.get())), folder) << "no model";

    // A fake model header with the names a description may carry.
    auto* model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription)));
    // The header comes from calloc, so whatever the loop does not set is zero or null.
    shell.context.model = model;
    const struct {
        std::u16string name;
        std::u16string file;
    } cases[] = {
        {u"PRNUI1us.DLL", u"PRNUI1jp.DLL"},
        {u"ui.DLL", u"jp.DLL"},
        {u"u.DLL", u"u.DLL"},       // one character before the '.'
        {u"PRNUI1", u"PRNUI1"},     // no '.'
        {u"..\\..\\evil.DLL", u""}, // a folder part leads out of the driver directory
        {u"C:evil.DLL", u""},
        {u"sub/evil.DLL", u""},
    };
    for (const auto& k : cases) {
        // The header takes a pointer to writable text, so each case gets its own copy, which must
        // live until the lookup has returned.
        std::u16string name = k.name;
        model->header.uiResDllName = name.data();
        EXPECT_EQ(S(LanguageFileName(shell.get())), folder + k.file) << Utf8(k.name);
    }
    // The pointer still refers to the last copy of the loop, which is gone by now. Both it and the
    // context's model are cleared before the block is freed, so nothing reaches freed memory when
    // the shell ends.
    model->header.uiResDllName = nullptr;
    shell.context.model = nullptr;
    std::free(model);
    ClosePrinter(printer);
}

} // namespace
