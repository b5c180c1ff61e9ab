// The job user code taken from the common user INI "PRNCM170.ini": the printer's code, the most
// recent code when the printer has none, the file created when missing, the gate of the devmode
// merge's load, and the code kept out of settings files.
#include "user_settings_fixture.h"

#include "settings/core/image.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_code.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::kPrinterSection;
using gryn::test::kSharedFolder;
using gryn::test::UserSettingsTest;

// Runs the job code loaders against a common INI in the shared folder and checks what ends up in
// the context's fields, in byte 715 of the settings image and in the file itself. A test first
// puts the file there or leaves it missing, because the loader takes the printer's section first
// and MRUUserCode second, and creates the file when there is none. The last test follows a loaded
// code through three saves and searches the written bytes for it.
class UserCodeTest : public UserSettingsTest {
  protected:
    const std::u16string kCommonIni = kSharedFolder + u"PRNCM170.ini";
    std::u16string Common(const std::u16string& section, LPCWSTR key) const {
        return IniKey(kCommonIni, section, key);
    }
};

TEST_F(UserCodeTest, PrintersCodeIsTakenAndCutToEightCharacters) {
    // Both sections hold a code, so the checks below show that the printer's own one wins over
    // OTHER.
    Put(kCommonIni, "[GRYN Test Printer]\r\nUserCode=1\r\nUserCodeString=ABCDEFGHIJ\r\nUserCodeFIX=1\r\n"
                    "[KESMO UserCode]\r\nMRUUserCode=OTHER\r\n");
    const std::string before = HostBytes(kCommonIni);
    ASSERT_EQ(LoadUserCodeFromIni(context), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLogCodeUse)), 1u);
    // Of the ten stored characters the first eight stay, in both fields: ABCDEFGHIJ becomes
    // ABCDEFGH.
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), "ABCDEFGH");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmDllLogCode)), "ABCDEFGH");
    EXPECT_EQ(GetWorkByte(context->image, 715), 1);
    EXPECT_EQ(HostBytes(kCommonIni), before) << "nothing is written back";
}

TEST_F(UserCodeTest, MostRecentCodeWhenThePrinterHasNone) {
    Put(kCommonIni, "[KESMO UserCode]\r\nMRUUserCode=7777\r\n");
    // Preset to 1 so that the 0 expected below must come from the load.
    SetItemValue(context, FieldId::vdmLogCodeUse, 1);
    ASSERT_EQ(LoadUserCodeFromIni(context), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLogCodeUse)), 0u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), "7777");
    EXPECT_EQ(GetWorkByte(context->image, 715), 0);
    // The fallback code is also stored under the printer, with UserCode=0, so the file changes
    // here, unlike in the test above.
    EXPECT_EQ(Common(kPrinterSection, u"UserCode"), u"0");
    EXPECT_EQ(Common(kPrinterSection, u"UserCodeString"), u"7777");
}

TEST_F(UserCodeTest, MissingFileIsCreatedWithEmptyValues) {
    SetText(FieldNumber(FieldId::vdmLogCode), u"OLD");
    ASSERT_EQ(LoadUserCodeFromIni(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), "");
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLogCodeUse)), 0u);
    ASSERT_TRUE(Exists(kCommonIni));
    EXPECT_EQ(Common(kPrinterSection, u"UserCode"), u"0");
    // Raw bytes are searched because IniKey gives an empty string for a missing key as well as for
    // an empty value.
    EXPECT_NE(HostBytes(kCommonIni).find("UserCodeString="), std::string::npos);
    EXPECT_NE(HostBytes(kCommonIni).find("[KESMO UserCode]\r\nMRUUserCode="), std::string::npos);
    EXPECT_EQ(LoadUserCodeFromIni(nullptr), 0);
}

TEST_F(UserCodeTest, MergeGateLoadsNothingInThisDriver) {
    // The devmode merge's load is switched off: it answers 1 and reads or creates nothing.
    EXPECT_EQ(UserCodeLoad(context), 1);
    // The full loader would have created the file, so its absence shows the gate did not reach it.
    EXPECT_FALSE(Exists(kCommonIni));
    // A local printer loads through the server check.
    Put(kCommonIni, "[GRYN Test Printer]\r\nUserCode=1\r\nUserCodeString=1234\r\n");
    ASSERT_EQ(LoadUserCodeUnlessServer(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), "1234");
}

TEST_F(UserCodeTest, CodeStaysOutOfSettingsFiles) {
    Put(kCommonIni, "[GRYN Test Printer]\r\nUserCode=1\r\nUserCodeString=UC4242\r\n");
    ASSERT_EQ(LoadUserCodeFromIni(context), 1);
    const std::u16string files[] = {kSharedFolder + u"plain.vst", kSharedFolder + u"preset.vst",
                                    kSharedFolder + u"printer.vst"};
    ASSERT_EQ(Save(kSettingsFileWrite, files[0]), 1);
    // The answers of these two saves are not checked; the Exists assertion in the loop catches a
    // file that was not written.
    Save(kSettingsFileWrite | kSettingsFilePreset | kSettingsFileLanguageRead, files[1]);
    Save(kSettingsFileWrite | kSettingsFilePrinterSection, files[2]);
    for (const std::u16string& file : files) {
        ASSERT_TRUE(Exists(file));
        EXPECT_EQ(HostBytes(file).find("UC4242"), std::string::npos) << gryn::test::Utf8(file);
    }
    EXPECT_EQ(HostBytes(kSharedFolder + u"PRNCM172.txt").find("UC4242"), std::string::npos);
    EXPECT_EQ(IniBytes(context).find("UC4242"), std::string::npos);
}

} // namespace
