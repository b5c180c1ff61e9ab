// The printer's section of the common INI: the flags, the header of the device items, and what a
// damaged or hostile section gives.
#include "settings/store/device/device_info.h"

#include "store_fixture.h"

#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using gryn::test::StoreTest;

// The section is named after the test printer, so Put and Get reach the same keys as the functions
// under test.
constexpr WCHAR kSection[] = u"GRYN Test Printer";

class DeviceInfoIniTest : public StoreTest {
  protected:
    // The base set-up must run first, because Create needs its fixture. The path comes from the
    // context itself, so the helpers write to the file that the tested code reads.
    void SetUp() override {
        StoreTest::SetUp();
        c = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(c, nullptr);
        WCHAR path[kPathChars] = {};
        ASSERT_EQ(CommonIniPath(c, path, kPathChars), 1);
        ini = path;
    }
    void Put(LPCWSTR key, LPCWSTR value) { ASSERT_TRUE(IniWriteString(kSection, key, value, ini.c_str())); }
    std::u16string Get(LPCWSTR key) {
        WCHAR value[64] = {};
        IniReadString(kSection, key, u"<none>", value, 64, ini.c_str());
        return value;
    }
    std::u16string Text(std::uint16_t id) {
        WCHAR text[64] = {};
        GetFieldText(c, FieldIdOf(id), text, 64);
        return text;
    }
    // A section as SaveDeviceInfoToCommonIni writes it, with tray 1 on A3.
    void SaveSection() {
        // The file gets 8 and the context is then set to 9. After a reload, 8 means the section
        // was read and 9 means it was refused.
        SetItemValue(c, FieldId::vdmTray1Paper, 8);
        ASSERT_EQ(SaveDeviceInfoToCommonIni(c), 1);
        SetItemValue(c, FieldId::vdmTray1Paper, 9);
    }

    SettingsContext* c = nullptr;
    std::u16string ini;
};

TEST_F(DeviceInfoIniTest, TheFlagsOfTheSection) {
    EXPECT_EQ(HasBidiFlagInIni(c), 0);
    EXPECT_EQ(IsBidiFlagSet(c), 0);
    Put(u"BidiFunc", u"3");
    EXPECT_EQ(HasBidiFlagInIni(c), 0) << "a section without BidiFlag";
    // A flag written as 0 is present but not set, so from here the two queries give different
    // answers.
    EXPECT_EQ(WriteBidiFlagToIni(c, 0), 1);
    EXPECT_EQ(HasBidiFlagInIni(c), 1);
    EXPECT_EQ(IsBidiFlagSet(c), 0);
    EXPECT_EQ(WriteBidiFlagToIni(c, 1), 1);
    EXPECT_EQ(IsBidiFlagSet(c), 1);
    EXPECT_EQ(SaveBidiExFlag(c, 0), 1);
    EXPECT_EQ(Get(u"BidiExFlag"), u"0");

    // The result flags: the low 8 bits, read back only as flags a query sets.
    EXPECT_EQ(SaveBidiFuncToIni(c, 0x147), 1);
    // 0x147 loses its ninth bit and leaves 0x47, which is 4 * 16 + 7 = 71, written in decimal.
    EXPECT_EQ(Get(u"BidiFunc"), u"71");
    EXPECT_EQ(LoadBidiFuncFromIni(c), 1);
    EXPECT_EQ(GetWorkField722(c), 71);
    // 71 passed above, but 32 alone is refused, and 255 contains that same bit. "0x41" fails for
    // its notation, since the value is stored in decimal. The 9 set before each load proves that a
    // refused value clears the field rather than leaving it, while the load still returns 1.
    for (LPCWSTR hostile : {u"255", u"-1", u"256", u"0x41", u"32"}) {
        SetWorkField722(c, 9);
        Put(u"BidiFunc", hostile);
        EXPECT_EQ(LoadBidiFuncFromIni(c), 1);
        // Three characters can be taken from each literal, because the two-character ones supply
        // their terminator as the third.
        EXPECT_EQ(GetWorkField722(c), 0) << std::string(hostile, hostile + 3);
    }

    EXPECT_EQ(ClearBidiIniSection(c), 1);
    EXPECT_EQ(Get(u"BidiFlag"), u"<none>");
    // The list compiles because these functions share one signature. A null context gives 0 from
    // each of them.
    for (auto* f : {HasBidiFlagInIni, IsBidiFlagSet, LoadBidiFuncFromIni, ClearBidiIniSection,
                    SaveDeviceInfoToCommonIni, ReloadBidiSettings}) {
        EXPECT_EQ(f(nullptr), 0);
    }
}

TEST_F(DeviceInfoIniTest, TheSectionIsReadOnlyUnderAMatchingHeader) {
    SaveSection();
    EXPECT_EQ(Get(u"VstVersion"), u"322");
    EXPECT_EQ(Get(u"VstMachine"), u"150");
    EXPECT_EQ(ReloadBidiSettings(c), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), 8u);

    const std::u16string language = Get(u"VstLanguage");
    struct Case {
        const char* what;
        LPCWSTR key;
        LPCWSTR value;
        // Whether the reload should accept the section after this one change to its header.
        bool read;
    } const kCases[] = {
        {"an older version of the same hundred", u"VstVersion", u"310", true},
        {"a version of another hundred", u"VstVersion", u"422", false},
        {"a version below 300", u"VstVersion", u"299", false},
        {"another machine", u"VstMachine", u"151", false},
        {"another language", u"VstLanguage", u"99999", false},
        {"no language", u"VstLanguage", nullptr, false},
        {"no machine", u"VstMachine", nullptr, false},
    };
    // SaveSection rewrites the header in each round, so a case never inherits the damage of the
    // one before. Versions are compared by their hundreds: 310 and 322 both give 3 and match,
    // while 422 gives 4 and 299 gives 2.
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        SaveSection();
        ASSERT_TRUE(IniWriteString(kSection, k.key, k.value, ini.c_str()));
        EXPECT_EQ(ReloadBidiSettings(c), k.read ? 1 : 0);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), k.read ? 8u : 9u);
    }
    ASSERT_EQ(ClearBidiIniSection(c), 1);
    EXPECT_EQ(ReloadBidiSettings(c), 0);
    EXPECT_EQ(ReloadBidiSettingsFrom(c, u"relative.ini"), 0);
}

TEST_F(DeviceInfoIniTest, DamagedOrHostileValuesLeaveTheirItemsAlone) {
    // These starting values differ from the hostile ones, so a value that slipped through would
    // show. They are set before SaveSection, and the hostile strings then replace them in the
    // file.
    SetItemValue(c, FieldId::vdmPrinterMemory, 256);
    SetFieldText(c, FieldId::vdmSystemVersion, u"old");
    SetFieldText(c, FieldId::vdmOther, u"other");
    SetItemValue(c, FieldId::vdmTrayChapterSep1, 5);
    SaveSection();
    const std::pair<LPCWSTR, LPCWSTR> hostile[] = {
        {u"vdmTray1Paper", u"8 "},                  // a blank after the number
        {u"vdmPrinterMemory", u"512abc"},           // not a number
        {u"vdmSystemVersion", u"1234567890123456"}, // no room for the terminator
        {u"vdmOther", u"\"quoted\"\x01"},           // a control character
        {u"vdmTrayChapterSep1", u"99999999999"},    // more digits than any field holds
    };
    for (const auto& [key, value] : hostile) {
        Put(key, value);
    }
    // The reload still succeeds, because a bad value costs only its own item and not the section.
    EXPECT_EQ(ReloadBidiSettings(c), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), 9u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrinterMemory), 256u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmSystemVersion)), u"old");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOther)), u"other");
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayChapterSep1), 5u);

    // Well-formed values in range are taken.
    Put(u"vdmSystemVersion", u"123456789012345");
    Put(u"vdmTrayChapterSep1", u"-2");
    Put(u"vdmPrinterMemory", u"768");
    EXPECT_EQ(ReloadBidiSettings(c), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmSystemVersion)), u"123456789012345");
    // The item is read back as an unsigned number. The cast keeps its low 16 bits, 0xFFFE, and
    // reads them as -2.
    EXPECT_EQ(static_cast<std::int16_t>(GetItemValue(c, FieldId::vdmTrayChapterSep1)), -2);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrinterMemory), 768u);
}

TEST_F(DeviceInfoIniTest, TheFlagsInPrinterDataTellWhoMayWriteIt) {
    DWORD value = 0;
    EXPECT_EQ(GetBidiFlagData(printer, &value), 0);
    EXPECT_EQ(IsDeviceInfoObtained(printer), 0);
    EXPECT_EQ(RestoreBidiFlag(c), 0) << "no BidiFlag yet";
    // Without a BidiFlag the write test stores "no device information".
    AsAdministrator(false);
    EXPECT_EQ(MayWritePrinterData(c), 0);
    AsAdministrator(true);
    // The write test has a side effect: run as administrator it creates the missing flag with the
    // value 0, which the next two checks find.
    EXPECT_EQ(MayWritePrinterData(c), 1);
    EXPECT_EQ(GetBidiFlagData(printer, &value), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(SetBidiFlagData(printer, 3), 1);
    EXPECT_EQ(IsDeviceInfoObtained(printer), 1);
    // Restoring keeps the stored value: it is still 3 afterwards, not reset to 0 or 1.
    EXPECT_EQ(RestoreBidiFlag(c), 1);
    EXPECT_EQ(GetBidiFlagData(printer, &value), 1);
    EXPECT_EQ(value, 3u);
    AsAdministrator(false);
    EXPECT_EQ(RestoreBidiFlag(c), 0);
    EXPECT_EQ(MayWritePrinterData(c), 0);
    EXPECT_EQ(SetBidiFuncData(printer, 0x41), 0);
    // The flag exists at this point, so the 0 comes from the null output pointer.
    EXPECT_EQ(GetBidiFlagData(printer, nullptr), 0);
}

} // namespace
