// The user's locale and country code from the machine settings.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winlocale.h"

using gryn::test::TempMachine;

TEST(LocaleInfoTest, TheCountryCodeOfTheUsersLocale) {
    TempMachine machine;
    EXPECT_EQ(GetUserDefaultLCID(), 1033u);
    WCHAR text[7] = {};
    // The count includes the terminator: a new machine's "1" answers 2, and "49" further down
    // answers 3.
    EXPECT_EQ(GetLocaleInfoW(GetUserDefaultLCID(), LOCALE_ICOUNTRY, text, 7), 2);
    EXPECT_EQ(std::u16string(text), u"1");
    machine.Set("System", "UserLocale", "1031");
    machine.Set("System", "Country", "49");
    EXPECT_EQ(GetUserDefaultLCID(), 1031u);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 7), 3);
    EXPECT_EQ(std::u16string(text), u"49");
    // A null buffer asks for the size only when the size given is 0 as well; a null with size 7 is
    // refused in the next test.
    EXPECT_EQ(GetLocaleInfoW(1031, LOCALE_ICOUNTRY, nullptr, 0), 3) << "the size needed";
    // Values that are no country code give the default.
    for (const char* bad : {"", "4x", "1234567", "-1"}) {
        machine.Set("System", "Country", bad);
        EXPECT_EQ(GetLocaleInfoW(1031, LOCALE_ICOUNTRY, text, 7), 2) << bad;
        EXPECT_EQ(std::u16string(text), u"1") << bad;
    }
}

TEST(LocaleInfoTest, RefusesWhatItDoesNotKnowAndWhatDoesNotFit) {
    TempMachine machine;
    machine.Set("System", "Country", "358");
    WCHAR text[7] = {u'x'};
    // "358" needs three digits and a terminator, so 4 units. The "1" of a new machine would have
    // fitted into 3, so the refusal also shows that the code comes from the Country setting and
    // not from locale 1033.
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_ICOUNTRY, text, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(text[0], u'x') << "untouched";
    // The user locale of this machine is still 1033, so 1041 is refused; 1031 was answered above
    // once UserLocale named it.
    EXPECT_EQ(GetLocaleInfoW(1041, LOCALE_ICOUNTRY, text, 7), 0) << "another locale";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(1033, 0x2, text, 7), 0) << "another item";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_ICOUNTRY, nullptr, 7), 0);
    EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_ICOUNTRY, text, -1), 0);
}
