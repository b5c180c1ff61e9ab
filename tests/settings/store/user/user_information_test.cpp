// The user information file (wdmSpecial1-16 by the driver's feature mask, per user, driver or
// printer section, damaged and hostile files) and the per-user registry switch of the driver.
#include "settings/store/user/user_information.h"

#include "store_fixture.h"

#include "platform/winreg.h"
#include "settings/core/feature_bits.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;

// Checks how sixteen switches, whose field numbers run on from wdmSpecial1, are filled from an INI
// file, and how a registry value sets the second of them. The fixture gives each section its own
// range of numbers, so a value tells which section and key it came from. Point joins the two
// halves a load needs: the file's path in the model INI and the section kind in the info file.
// Switches are preset to 7, which no section holds, so a skipped switch can be told from a cleared
// one.
constexpr std::uint16_t kFirstSpecial = FieldNumber(FieldId::wdmSpecial1);
constexpr WCHAR kInfoFile[] = u"C:\\_gryn\\UserInfo.ini";

// The feature masks of the test: the driver's own, or every bit.
void AllFeatureBits(bool all) {
    RegisterFeatureMask(all ? FeatureMask{{0xFFFFFFFF, 0xFFFFFFFF}} : kDriverFeatureMask);
}

std::u16string Number(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) {
        text += static_cast<char16_t>(c);
    }
    return text;
}

class UserInformationTest : public StoreTest {
  protected:
    void TearDown() override {
        // The mask is registered without a context, so it is put back here for the next test, even
        // after a failed ASSERT.
        AllFeatureBits(false);
        StoreTest::TearDown();
    }
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
        modelIni = ModelIniPathOf(context);
        printerName = PrinterNameOf(context);
        driverName = DriverNameOf(context);
        // Three sections, one per kind, each switch n holding base + n.
        WriteSwitches(u"user", 100);
        // Bases 100 apart cannot overlap with n up to 16: 101-116, 201-216 and 301-316.
        WriteSwitches(driverName.c_str(), 200);
        WriteSwitches(printerName.c_str(), 300);
    }
    void WriteSwitches(LPCWSTR section, int base) {
        for (int n = 1; n <= 16; ++n) {
            ASSERT_TRUE(IniWriteString(section, (u"Function" + Number(n)).c_str(), Number(base + n).c_str(),
                                       kInfoFile));
        }
    }
    // The kind goes to kInfoFile whatever the path is, so a case with a bad path fails by its path
    // alone.
    void Point(LPCWSTR path, LPCWSTR kind) {
        ASSERT_TRUE(IniWriteString(printerName.c_str(), u"UserInfomationFile", path, modelIni.c_str()));
        ASSERT_TRUE(IniWriteString(u"Common", u"SectionName", kind, kInfoFile));
    }
    void PresetSwitches(std::uint32_t value) {
        for (int n = 0; n < 16; ++n) {
            SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kFirstSpecial + n)), value);
        }
    }
    // Counts from 1 as the keys do, while PresetSwitches counts from 0: Switch(8) reads
    // kFirstSpecial + 7.
    std::uint64_t Switch(int n) const {
        return GetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(kFirstSpecial + n - 1)));
    }

    SettingsContext* context = nullptr;
    std::u16string modelIni;
    std::u16string printerName;
    std::u16string driverName;
};

TEST_F(UserInformationTest, SwitchesOfTheChosenSectionAsTheFeatureMaskAllows) {
    const struct {
        const char16_t* kind;
        const char16_t* path;
        int base;
    } kCases[] = {
        {u"User", u"C:\\_gryn\\UserInfo.ini", 100},
        {u"dRiVeR", u"%SYSTEMDRIVE%\\_gryn\\UserInfo.ini", 200},
        {u"PRINTER", u"%systemdrive%\\_gryn\\UserInfo.ini", 300},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(c.kind));
        Point(c.path, c.kind);
        // This driver's mask (bits 7 and 11): switches 8 and 12, every other one 0.
        PresetSwitches(7);
        LoadUserInformationFile(context);
        for (int n = 1; n <= 16; ++n) {
            // Bits count from 0 and switches from 1, so bit 7 lets through switch 8, which is 108
            // with base 100. The others must be 0, not the preset 7.
            EXPECT_EQ(Switch(n), n == 8 || n == 12 ? static_cast<std::uint64_t>(c.base + n) : 0u) << n;
        }
        // Every bit: all sixteen, the two-digit keys too.
        AllFeatureBits(true);
        LoadUserInformationFile(context);
        for (int n = 1; n <= 16; ++n) {
            EXPECT_EQ(Switch(n), static_cast<std::uint64_t>(c.base + n)) << n;
        }
        AllFeatureBits(false);
    }
}

TEST_F(UserInformationTest, AFileOrSectionThatCannotBeFoundClearsTheSwitches) {
    // 9 + 260 + 4 = 273 characters, above the 260 of MAX_PATH.
    const std::u16string tooLong = u"C:\\_gryn\\" + std::u16string(260, u'a') + u".ini";
    const std::u16string hugeKind(5000, u'P');
    const struct {
        const char* what;
        const char16_t* path;
        const char16_t* kind;
    } kCases[] = {
        {"no file named", u"", u"Printer"},
        {"a relative path", u"_gryn\\UserInfo.ini", u"Printer"},
        {"a server path", u"\\\\server\\share\\UserInfo.ini", u"Printer"},
        {"a path too long for a path buffer", tooLong.c_str(), u"Printer"},
        {"a file that does not exist", u"C:\\_gryn\\Missing.ini", u"Printer"},
        {"no section name", kInfoFile, u""},
        {"an unknown section name", kInfoFile, u"Everyone"},
        {"a section name with more after it", kInfoFile, u"Printers"},
        {"a huge section name", kInfoFile, hugeKind.c_str()},
    };
    // With every bit set the mask hides nothing, so a 0 can only come from the file or section not
    // being found.
    AllFeatureBits(true);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Point(c.path, c.kind);
        // Preset again for each case, since the zeros left by the last one would satisfy the
        // checks without a load.
        PresetSwitches(7);
        LoadUserInformationFile(context);
        for (int n = 1; n <= 16; ++n) {
            EXPECT_EQ(Switch(n), 0u) << n;
        }
    }
    LoadUserInformationFile(nullptr);
}

TEST_F(UserInformationTest, HostileValuesAreReadBounded) {
    Point(kInfoFile, u"Printer");
    // A number followed by a very long tail, and a missing key.
    ASSERT_TRUE(IniWriteString(printerName.c_str(), u"Function8",
                               (u"42" + std::u16string(20000, u'x')).c_str(), kInfoFile));
    // The null value removes the key that SetUp wrote, so switch 12 must read 0 and not 312.
    ASSERT_TRUE(IniWriteString(printerName.c_str(), u"Function12", nullptr, kInfoFile));
    PresetSwitches(7);
    LoadUserInformationFile(context);
    EXPECT_EQ(Switch(8), 42u);
    EXPECT_EQ(Switch(12), 0u);
}

TEST_F(UserInformationTest, TheStoredSettingsLoadReadsTheFile) {
    Point(kInfoFile, u"Printer");
    PresetSwitches(7);
    // The file's loader is not called directly here: 308 and 312 show that the stored settings
    // load runs it, with the driver's mask still clearing switch 1.
    ASSERT_EQ(LoadPersistentSettings(printer, context, PersistArea::kWork, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(Switch(8), 308u);
    EXPECT_EQ(Switch(12), 312u);
    EXPECT_EQ(Switch(1), 0u);
}

// The per-user registry switch.
class DriverSettingsFlagTest : public UserInformationTest {
  protected:
    // RegCreateKeyExW opens the key if it is already there, so each call replaces the value; its
    // size is that of the bytes, which lets the cases store wrong lengths.
    void PutEnabled(const Bytes& bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\KESMO\\DRIVER\\SETTINGS", 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExW(key, u"Enabled", 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(DriverSettingsFlagTest, EnabledMapsToTheSecondSwitch) {
    // 9 is not a result of the mapping, so the 0 below shows that the output is written even when
    // the read fails.
    std::uint32_t value = 9;
    // No key yet.
    EXPECT_EQ(ReadDriverSettingsEnabled(&value), 0);
    EXPECT_EQ(value, 0u);
    // A stored 1 gives 2 and a stored 0 gives 1; the 4-byte 5 is still answered with 1 but gives
    // 0. A wrong length answers 0.
    const struct {
        Bytes stored;
        int answer;
        std::uint32_t value;
    } kCases[] = {
        {Le(1, 4), 1, 2},
        {Le(0, 4), 1, 1},
        {Le(5, 4), 1, 0},
        {Le(1, 2), 0, 0},                      // not 4 bytes
        {Bytes{1, 0, 0, 0, 0, 0, 0, 0}, 0, 0}, // larger than 4 bytes
    };
    for (const auto& c : kCases) {
        PutEnabled(c.stored);
        value = 9;
        EXPECT_EQ(ReadDriverSettingsEnabled(&value), c.answer) << c.stored.size();
        EXPECT_EQ(value, c.value) << c.stored.size();
    }
    EXPECT_EQ(ReadDriverSettingsEnabled(nullptr), 0);

    // Only with feature bit 1, which this driver's mask leaves clear.
    PutEnabled(Le(1, 4));
    SetItemValue(context, FieldId::wdmSpecial2, 7);
    LoadDriverSettingsFlag(context);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmSpecial2), 7u);
    AllFeatureBits(true);
    LoadDriverSettingsFlag(context);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmSpecial2), 2u);
    // Two bytes are not an accepted length, so the failed read sets the switch to 0 instead of
    // leaving the 2 from before.
    PutEnabled(Le(3, 2));
    LoadDriverSettingsFlag(context);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmSpecial2), 0u);
}

} // namespace
