// The refresh of a user's lists from the server's copy of the settings INI after a mode-7
// synchronisation: once per synchronisation, the lists rewritten to the shared data folder, values
// the settings refuse left out, and nothing imported into the shared INI itself.
#include "server_sync/server_sync.h"
#include "server_sync/server_sync_binding.h"
#include "server_sync_fixture.h"

#include "install/first_use.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/engine/render.h"

using namespace gryn::ui;

namespace {

using gryn::test::ServerSyncTest;
using gryn::test::Utf8;

// A field's key name and the check of an imported value take a field id; a bare number (of any
// width) does not build.
template <typename Id>
concept AsksImportsByFieldId = requires(SettingsContext* c, Id id, LPCWSTR text) {
    FieldKeyNameOf(c, id);
    IsImportedFieldTextAccepted(c, id, text);
};
static_assert(AsksImportsByFieldId<FieldId>);
static_assert(!AsksImportsByFieldId<int> && !AsksImportsByFieldId<std::uint16_t> &&
              !AsksImportsByFieldId<unsigned> && !AsksImportsByFieldId<std::uint64_t>);

class RefreshTest : public ServerSyncTest {
  protected:
    void SetUp() override {
        ServerSyncTest::SetUp();
        ServiceAvailable();
        const std::u16string ini = ContextIniPath(context);
        iniName = ini.substr(ini.rfind(u'\\') + 1);
        language = ContextLanguageCode(context);
        WCHAR folder[MAX_PATH] = {};
        ASSERT_EQ(PrinterCopyFolder(context, folder), 1);
        copyFolder = folder;
    }

    std::string Key(FieldId id) const { return Utf8(FieldKeyNameOf(context, id)); }

    // The server's INI: two user sizes (the second with refused values), a stamp, a preset and a
    // quality set.
    std::string ServerIni(const std::string& angle) const {
        const std::string l = Utf8(language);
        return "[" + l + "]\nFreeSizeCount=2\nStampCount=1\n" + "[FreeSize0" + l + "]\nVstVersion=7\n" +
               Key(FieldId::wdmFreeSizeName) + "=Card\n" + Key(FieldId::wdmFreeSizeWidth) + "=1000\n" +
               Key(FieldId::wdmFreeSizeLength) + "=2000\n" + "[FreeSize1" + l + "]\n" +
               Key(FieldId::wdmFreeSizeName) + "=" + std::string(600, 'n') + "\n" +
               Key(FieldId::wdmFreeSizeWidth) + "=12abc\n" + "[Stamp0" + l + "]\n" +
               Key(FieldId::wdmWmCharName) + "=SECRET\n" + Key(FieldId::wdmWmAngle) + "=" + angle + "\n" +
               "[\\\\server\\GRYN-S]\nCount=1\nPresetList0=D:\\lists\\user0001.vst\nPresetList0Name=Server "
               "preset\n"
               "PresetList0Comment=From the server\nQualityCount=1\nQualityList0=D:\\lists\\fine.vsq\n"
               "QualityList0Name=Fine\n";
    }
    std::string Script(const std::string& angle) const {
        return "kind 18\nname \\\\server\\GRYN-S\n"
               "file %SystemDrive%\\_gryn\\PRNCM171.ini\n[\\\\server\\GRYN-S]\nBidiFlag=1\nBidiFunc=3\nend\n"
               "file %SystemDrive%\\_gryn\\" +
               Utf8(iniName) + "\n" + ServerIni(angle) +
               "end\n"
               "file D:\\lists\\user0001.vst\n[\\\\server\\GRYN-S]\nsetname=Server preset\nend\n"
               "file D:\\lists\\fine.vsq\n[\\\\server\\GRYN-S]\nqualityname=Fine\nend\n";
    }
    // The synchronisation at the installation, then the user's files brought up to it.
    void Synchronise(const std::string& angle = "45") {
        ServerSyncTest::Script(Script(angle));
        AsAdministrator(true);
        ASSERT_EQ(SyncServerConfigMode7(context), 1);
        AsAdministrator(false);
        const std::u16string ini = UserIni();
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        WritePrivateProfileStringW(machine.Printer().name.c_str(), u"DrvInstTime", u"20260301100000",
                                   ini.c_str());
        std::uint16_t state = 0xFFFF;
        ASSERT_EQ(GetUserFilesStateP(printer, &state), 1);
        ASSERT_EQ(state, kUserFilesCurrent);
        ClearCalls();
    }
    std::u16string UserIni() const { return ContextIniPath(context); }
    std::u16string Section(const std::string& name) const { return std::u16string(name.begin(), name.end()); }

    std::u16string iniName;
    std::u16string language;
    std::u16string copyFolder;
};

TEST_F(RefreshTest, ImportsTheServerListsOnceAfterEachSynchronisation) {
    Synchronise();
    ASSERT_EQ(RefreshFromServer(context), 1);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"VMGetServerType"})) << "no connection is made";

    const std::u16string ini = UserIni();
    const std::u16string printerSection = machine.Printer().name;
    const std::u16string l = language;
    EXPECT_EQ(Ini(ini, l, u"FreeSizeCount"), u"2");
    EXPECT_EQ(Ini(ini, u"FreeSize0" + l, u"VstVersion"), u"7");
    EXPECT_EQ(Ini(ini, u"FreeSize0" + l, FieldKeyNameOf(context, FieldId::wdmFreeSizeName)), u"Card");
    EXPECT_EQ(Ini(ini, u"FreeSize0" + l, FieldKeyNameOf(context, FieldId::wdmFreeSizeWidth)), u"1000");
    // Values the settings do not take are left out.
    EXPECT_EQ(Ini(ini, u"FreeSize1" + l, FieldKeyNameOf(context, FieldId::wdmFreeSizeName)), u"<none>");
    EXPECT_EQ(Ini(ini, u"FreeSize1" + l, FieldKeyNameOf(context, FieldId::wdmFreeSizeWidth)), u"<none>");
    EXPECT_EQ(Ini(ini, l, u"StampCount"), u"1");
    EXPECT_EQ(Ini(ini, u"Stamp0" + l, FieldKeyNameOf(context, FieldId::wdmWmCharName)), u"SECRET");
    EXPECT_EQ(Ini(ini, u"Stamp0" + l, FieldKeyNameOf(context, FieldId::wdmWmAngle)), u"45");
    // The lists name the user's own copies, saved in the folder of the user's lists.
    const std::u16string lists = ini.substr(0, ini.rfind(u'\\'));
    EXPECT_EQ(Ini(ini, printerSection, u"Count"), u"1");
    EXPECT_EQ(Ini(ini, printerSection, u"PresetList0"), lists + u"\\user0001.vst");
    // (Name and comment are then those of the restored settings, which the preset's save writes.)
    EXPECT_EQ(Ini(ini, printerSection, u"QualityCount"), u"1");
    EXPECT_EQ(Ini(ini, printerSection, u"QualityList0"), lists + u"\\fine.vsq");
    EXPECT_EQ(Ini(ini, printerSection, u"QualityList0Name"), u"Fine");
    EXPECT_NE(FileBytes(lists + u"\\user0001.vst"), "<missing>");
    EXPECT_NE(FileBytes(lists + u"\\fine.vsq"), "<missing>");
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\user0001.vst"), "<missing>") << "the shared folder is left alone";
    // The server's device information is the printer's own.
    WCHAR common[MAX_PATH] = {};
    ASSERT_EQ(CommonIniPath(context, common, MAX_PATH), 1);
    EXPECT_EQ(Ini(common, printerSection, u"BidiFlag"), u"1");

    EXPECT_EQ(Ini(copyFolder + u"\\" + iniName, u"dscom", u"DscomFlg"), u"2");
    // Imported once: the next refresh imports nothing.
    WritePrivateProfileStringW(u"\\\\server\\GRYN-S", u"Count", u"0", (copyFolder + u"\\" + iniName).c_str());
    ClearCalls();
    EXPECT_EQ(RefreshFromServer(context), 0);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"VMGetServerType"}));
    EXPECT_EQ(Ini(ini, printerSection, u"Count"), u"1");
}

TEST_F(RefreshTest, AStampValueThatIsNoNumberOfTheFieldIsLeftOut) {
    Synchronise("4x5");
    ASSERT_EQ(RefreshFromServer(context), 1);
    const std::u16string stamp = u"Stamp0" + language;
    EXPECT_EQ(Ini(UserIni(), stamp, FieldKeyNameOf(context, FieldId::wdmWmAngle)), u"<none>");
    EXPECT_EQ(Ini(UserIni(), stamp, FieldKeyNameOf(context, FieldId::wdmWmCharName)), u"SECRET");
}

TEST_F(RefreshTest, TheMarkersInPrinterDataMoveToTwo) {
    Synchronise();
    AsAdministrator(true);
    ASSERT_EQ(RefreshFromServer(context), 1);
    EXPECT_EQ(Data(u"DscomIni"), Dword(2));
    // With the printer's marker at 2 nothing is asked of the service.
    ClearCalls();
    EXPECT_EQ(RefreshFromServer(context), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RefreshTest, NeedsAConnectedPrinterAndTheServerFlag) {
    // Not connected.
    EXPECT_EQ(RefreshFromServer(context), 0);
    Synchronise();
    // The server INI copy without its flag.
    WritePrivateProfileStringW(u"dscom", u"DscomFlg", u"2", (copyFolder + u"\\" + iniName).c_str());
    EXPECT_EQ(RefreshFromServer(context), 0);
    EXPECT_EQ(Data(u"DscomIni"), Dword(1));
    EXPECT_EQ(RefreshFromServer(nullptr), 0);
}

TEST_F(RefreshTest, TheSharedIniItselfImportsNothing) {
    Synchronise();
    ASSERT_EQ(SetContextIniPathSlot(context, (u"C:\\_gryn\\" + iniName).c_str()), 1);
    ServiceBinding binding{};
    ASSERT_EQ(BindServiceLibrary(&binding, context), 1);
    std::u16string server = u"\\\\server\\GRYN-S";
    std::copy(server.begin(), server.end(), binding.serverPrinter);
    EXPECT_EQ(ImportServerLists(&binding, context), 0);
    UnbindServiceLibrary(&binding);
    EXPECT_EQ(Ini(u"C:\\_gryn\\" + iniName, machine.Printer().name, u"PresetList0"), u"<none>");
}

} // namespace
