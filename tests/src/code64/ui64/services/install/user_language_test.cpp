// The language look-ups of the install code: the user's locale to a row of the language table,
// a row's primary language, and the language of the printer's help file.
#include "ui_services_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace gryn::test {
namespace {

using UserLanguageTest = UiServicesTest;

TEST_F(UserLanguageTest, TheUsersLocaleFindsItsLanguageRow) {
    struct Case {
        const char* locale;
        std::uint16_t index;
    };
    const Case cases[] = {
        {"1033", 1},      // English (United States): the English row takes any sublanguage
        {"2057", 1},      // English (United Kingdom)
        {"9", 1},         // English without a sublanguage
        {"1031", 4},      // German (Germany)
        {"1041", 0},      // Japanese
        {"1028", 17},     // Chinese (Taiwan): "ct"
        {"2052", 16},     // Chinese (PRC): "cs"
        {"3076", 0xFFFF}, // Chinese (Hong Kong): neither Chinese row
        {"4", 16},        // Chinese without a sublanguage: the first Chinese row
        {"1078", 0xFFFF}, // Afrikaans: no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        machine.Set("System", "UserLocale", c.locale);
        EXPECT_EQ(UserLanguageIndex(), c.index);
    }
}

TEST_F(UserLanguageTest, ARowsPrimaryLanguageAndTheHelpFilesCode) {
    EXPECT_EQ(LookupLanguageEntry(17), 4);  // "ct": Chinese
    EXPECT_EQ(LookupLanguageEntry(15), 25); // "ru": Russian, listed after a higher index
    EXPECT_EQ(LookupLanguageEntry(99), 0);

    struct Case {
        const char16_t* helpFile; // null: no printer data
        const char16_t* code;
    };
    const Case cases[] = {
        {u"PRNDV1gm.chm", u"gm"},
        {u"PRNDV1CT.HLP", u"ct"},
        {u"PRNDV1xx.chm", u"us"},
        {u"chm", u"us"},
        {u"", u"us"},
        {nullptr, u"us"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.helpFile ? Utf8(c.helpFile) : "none");
        AsAdministrator(true);
        DeletePrinterDataW(printer, u"HelpFileName");
        AsAdministrator(false);
        if (c.helpFile) {
            SetDataText(u"HelpFileName", c.helpFile);
        }
        EXPECT_EQ(std::u16string(LanguageCodeOfHelpFileData(printer)), c.code);
    }
    // A name longer than the buffer it is read into gives no code.
    SetDataText(u"HelpFileName", std::u16string(1100, u'a') + u"gm.chm");
    EXPECT_EQ(std::u16string(LanguageCodeOfHelpFileData(printer)), u"us");
}

} // namespace
} // namespace gryn::test
