// The refresh after settings were loaded, on the demo printer: the device settings reach printer
// data of a local printer and stay out of the printer data of one reached through a server; the
// job-path keys and each of the lists are written again.
#include "lists/named_lists_ui.h"
#include "contexts/ui_context.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"
#include "platform/machine.h"
#include "ui/host.h"

#include <string>

using namespace gryn::ui;

namespace {

using gryn::test::UiSettingsIniTest;

class RefreshAfterLoadTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        language = ContextLanguageCode(context);
    }
    // Deletes the key of the file's section, and makes sure it is gone.
    void Remove(const std::u16string& file, const std::u16string& fileSection, const std::u16string& key) {
        ASSERT_NE(Ini(file, fileSection, key), u"<none>") << gryn::test::Utf8(file + u" " + key);
        ASSERT_TRUE(WritePrivateProfileStringW(fileSection.c_str(), key.c_str(), nullptr, file.c_str()));
        ASSERT_EQ(Ini(file, fileSection, key), u"<none>");
    }

    std::u16string language;
};

TEST_F(RefreshAfterLoadTest, ALocalPrinterGetsItsDeviceSettingsAndTheListsAreWrittenAgain) {
    AsAdministrator(true);
    // One preset, one quality set and one stamp in their files, each missing a key a save writes.
    const std::u16string preset = folder + u"\\p0.vst";
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"PresetList0", preset.c_str(), ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", u"1", ini.c_str()));
    ASSERT_EQ(SavePresetByIndex(context, 0), 1);
    Remove(preset, section, u"dmCopies");
    const std::u16string quality = folder + u"\\q0.vst";
    ASSERT_EQ(AppendQualityList(context, quality.c_str(), u"Photo"), 1);
    ASSERT_EQ(SaveQualitySetByIndex(context, 0), 1);
    Remove(quality, section, u"VstMachine");
    const std::u16string stampKey(FieldKeyNameOf(context, FieldId::wdmWmChar));
    SetFieldText(context, FieldId::wdmWmChar, u"DRAFT");
    ASSERT_EQ(SaveStampOfList(context, 0), 1);
    Remove(ini, u"Stamp0" + language, stampKey);
    // No user paper size and no preset-refresh mark yet; a device setting of the user's.
    const std::u16string widthKey(FieldKeyNameOf(context, FieldId::wdmFreeSizeWidth));
    ASSERT_EQ(Ini(ini, u"FreeSize0" + language, widthKey), u"<none>");
    ASSERT_EQ(Ini(ini, section, u"PresetRefresh"), u"<none>");
    SetItemValue(context, FieldId::vdmLogging, 0x01020304);

    EXPECT_EQ(RefreshAfterLoad(printer, context), 1);
    EXPECT_EQ(Data(u"Logging"), Dword(0x01020304));
    EXPECT_EQ(Ini(ini, section, u"PresetRefresh"), u"1");
    EXPECT_NE(Ini(preset, section, u"dmCopies"), u"<none>");
    EXPECT_NE(Ini(quality, section, u"VstMachine"), u"<none>");
    EXPECT_NE(Ini(ini, u"Stamp0" + language, stampKey), u"<none>");
    EXPECT_NE(Ini(ini, u"FreeSize0" + language, widthKey), u"<none>");
    EXPECT_TRUE(gryn::ui::RecordedMessageBoxes().empty());
    EXPECT_EQ(RefreshAfterLoad(printer, nullptr), 1);
}

TEST_F(RefreshAfterLoadTest, APrinterReachedThroughAServerKeepsItsPrinterData) {
    HANDLE remote = OpenConnection();
    ASSERT_NE(remote, nullptr);
    SettingsContext* connection =
        CreateContextExUi(remote, remote, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(IsRemotePrinter(connection), 1);
    AsAdministrator(true); // a write of printer data would succeed
    SetItemValue(connection, FieldId::vdmLogging, 0x0A0B0C0D);
    EXPECT_EQ(RefreshAfterLoad(remote, connection), 1);
    DWORD type = 0;
    DWORD value = 0;
    DWORD needed = 0;
    const DWORD read =
        GetPrinterDataW(remote, u"Logging", &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed);
    EXPECT_TRUE(read != ERROR_SUCCESS || value != 0x0A0B0C0D) << value;
    DestroyContextEx(connection, ReleaseType::kDestroy);
    ClosePrinter(remote);
}

} // namespace
