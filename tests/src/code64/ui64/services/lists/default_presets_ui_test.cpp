// Default settings files of the driver package: the default presets and quality sets installed
// from the model INI's list (a damaged preset skipped, a quality set without a name listed under
// the fallback name), the listed install files copied only into the data folders, a failed list
// write reported, and the one-time preset refresh after a pack install with its message, its
// sub-dialog, the question before presets go and its marks.
#include "lists/default_presets_ui.h"

#include "bundle_fixture.h"
#include "sheets/entry_points.h"
#include "sheets/pages/sub_dialogs.h"

#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"
#include "ui/winuser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::BundleTest;
using gryn::test::Utf8;

// The installers of the default files take their flags as PresetInstallFlags: a bare number does
// not build.
template <typename Flags>
concept InstallsDefaultsUnder = requires(SettingsContext* c, LPCWSTR path, Flags flags) {
    InstallDefaultPresetList(path, path, flags, c);
    InstallDefaultQualitySets(path, path, flags, c);
    EnsureUserFolders(c, flags);
};
static_assert(InstallsDefaultsUnder<PresetInstallFlags>);
static_assert(!InstallsDefaultsUnder<int> && !InstallsDefaultsUnder<std::uint32_t> &&
              !InstallsDefaultsUnder<SettingsFileFlags>);

// The sub-dialog of the tests: accepts or cancels as told, and counts its openings.
int g_subDialogAnswer = 0;
int g_subDialogOpened = 0;
int AnswerSubDialog(SettingsContext* context, std::uint16_t mode, std::int16_t pageId, void*) {
    ++g_subDialogOpened;
    EXPECT_EQ(mode, kSubDialogModeRefresh);
    EXPECT_EQ(pageId, kPageDefaultPresets);
    SetSubDialogResult(context, static_cast<std::uint32_t>(g_subDialogAnswer));
    return 1;
}

// The page engine's opening of a sub-dialog, as the library's attach wires it: records the page
// and mode and closes as the test says.
INT_PTR g_pageAnswer = IDCANCEL;
std::vector<std::pair<int, int>> g_pagesOpened; // {page, mode}
INT_PTR OpenPageForTests(SettingsContext*, int mode, std::int16_t pageId, HWND) {
    g_pagesOpened.emplace_back(pageId, mode);
    return g_pageAnswer;
}

class DefaultPresetsUiTest : public BundleTest {
  protected:
    void SetUp() override {
        BundleTest::SetUp();
        driverDir = ContextDriverDir(context);
        modelIni = ContextModelIniPath(context);
        listPath = driverDir + u"GRYNDEF.INI";
        const std::string l = Utf8(language);
        AsAdministrator(true);
        for (int n = 1; n <= 3; ++n) {
            ASSERT_TRUE(PutFile(Package(n), "[" + l + "]\r\nsetname=Preset " + std::to_string(n) +
                                            "\r\nsetcomment=Comment\r\ndmCopies=" + std::to_string(10 + n) +
                                            "\r\n"));
        }
        ASSERT_TRUE(
            PutFile(driverDir + u"fine.vsq", "[" + l + "]\r\nqualityname=Fine\r\nvdmDstResolutionBoth=2\r\n"));
        ASSERT_TRUE(PutFile(driverDir + u"draft.vsq", "[" + l + "]\r\nvdmDstResolutionBoth=1\r\n"));
        ASSERT_TRUE(
            PutFile(listPath, "[" + l +
                              "]\r\nNumDeficonfiles=3\r\nDeficonfiles1=%windir%user0001.vsd\r\n"
                              "Deficonfiles2=%windir%user0002.vsd\r\nDeficonfiles3=%windir%user0003.vsd\r\n"
                              "NumDefqualityfiles=3\r\nDefqualityfiles1=%windir%fine.vsq\r\n"
                              "Defqualityfiles2=C:\\Windows\\planted.vsq\r\n"
                              "Defqualityfiles3=%windir%draft.vsq\r\n"));
        ASSERT_TRUE(
            WritePrivateProfileStringW(language.c_str(), u"DefaultVst", u"GRYNDEF.INI", modelIni.c_str()));
        AsAdministrator(false);
        ASSERT_TRUE(PutFile(u"C:\\Windows\\planted.vsq", "[" + l + "]\r\nqualityname=Planted\r\n"));
        SetPrinterKey(u"DefaultVst", listPath);
        g_subDialogAnswer = 0;
        g_subDialogOpened = 0;
        SetPageSubDialogOpener(AnswerSubDialog);
    }
    void TearDown() override {
        SetPageSubDialogOpener(nullptr);
        BundleTest::TearDown();
    }

    std::u16string Package(int n) const {
        return driverDir + u"user000" + std::u16string(1, u'0' + n) + u".vsd";
    }
    std::u16string Vsr(const std::u16string& name) {
        WCHAR path[kEnginePathChars] = {};
        EXPECT_EQ(ContextVsrPath(path, name.c_str(), kEnginePathChars, context), 1);
        return path;
    }
    // The preset or quality list: "file | name" per entry.
    std::vector<std::string> List(const std::u16string& countKey, const std::u16string& entryKey) const {
        std::vector<std::string> list;
        const int count = std::stoi(Utf8(PrinterKey(countKey) == u"<none>" ? u"0" : PrinterKey(countKey)));
        for (int i = 0; i < count; ++i) {
            const std::u16string key = entryKey + std::u16string(1, static_cast<char16_t>(u'0' + i));
            list.push_back(Utf8(PrinterKey(key)) + " | " + Utf8(PrinterKey(key + u"Name")));
        }
        return list;
    }

    std::u16string driverDir;
    std::u16string modelIni;
    std::u16string listPath;
};

TEST_F(DefaultPresetsUiTest, UserFoldersGetTheDefaultsAndADamagedPresetIsSkipped) {
    // Preset 3 of the package is damaged: a line longer than a settings file may hold.
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(Package(3), "[" + Utf8(language) + "]\r\nsetname=" + std::string(5000, 'x') + "\r\n"));
    AsAdministrator(false);
    ASSERT_EQ(EnsureUserFolders(context, PresetInstallFlags::kNone), 1);
    EXPECT_EQ(Ini(Vsr(u"user0001.vsd"), kPrinterName, u"dmCopies"), u"11");
    EXPECT_EQ(Ini(Vsr(u"user0002.vsd"), kPrinterName, u"dmCopies"), u"12");
    EXPECT_FALSE(FileExists(Vsr(u"user0003.vsd")));
    EXPECT_EQ(Ini(Vsr(u"fine.vsq"), kPrinterName, u"vdmDstResolutionBoth"), u"2");
    EXPECT_EQ(Ini(Vsr(u"draft.vsq"), kPrinterName, u"vdmDstResolutionBoth"), u"1");
    EXPECT_FALSE(FileExists(Vsr(u"planted.vsq")));

    // With the lists: the presets that read, and every quality set that is the package's, a set
    // without a name under the fallback name.
    ASSERT_EQ(
        InstallDefaultPresetList(listPath.c_str(), language.c_str(), PresetInstallFlags::kAddToList, context),
        1);
    EXPECT_EQ(List(u"Count", u"PresetList"),
              (std::vector<std::string>{Utf8(Vsr(u"user0001.vsd")) + " | Preset 1",
                                        Utf8(Vsr(u"user0002.vsd")) + " | Preset 2"}));
    ASSERT_EQ(InstallDefaultQualitySets(listPath.c_str(), language.c_str(), PresetInstallFlags::kAddToList,
                                        context),
              1);
    EXPECT_EQ(List(u"QualityCount", u"QualityList"),
              (std::vector<std::string>{Utf8(Vsr(u"fine.vsq")) + " | Fine",
                                        Utf8(Vsr(u"draft.vsq")) + " | NoName"}));
    EXPECT_EQ(LastPathRefusal().path, u"C:\\Windows\\planted.vsq");
}

TEST_F(DefaultPresetsUiTest, QualityListsAreEmptiedAndAFailedWriteIsReported) {
    SetPrinterKey(u"QualityCount", u"2");
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(listPath, "[" + Utf8(language) + "]\r\nNumDeficonfiles=0\r\n"));
    AsAdministrator(false);
    ASSERT_EQ(InstallDefaultQualitySets(listPath.c_str(), language.c_str(), PresetInstallFlags::kAddToList,
                                        context),
              1);
    EXPECT_EQ(PrinterKey(u"QualityCount"), u"0");
    // A settings INI that cannot be written: the list is not installed.
    SetPrinterKey(u"QualityCount", u"2");
    ASSERT_TRUE(SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(InstallDefaultQualitySets(listPath.c_str(), language.c_str(), PresetInstallFlags::kAddToList,
                                        context),
              0);
    SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    // A list file outside the package's and data folders is not read.
    ASSERT_TRUE(PutFile(u"C:\\Windows\\GRYNDEF.INI", "[" + Utf8(language) +
                                                     "]\r\nNumDefqualityfiles=1\r\n"
                                                     "Defqualityfiles1=%windir%fine.vsq\r\n"));
    EXPECT_EQ(InstallDefaultQualitySets(u"C:\\Windows\\GRYNDEF.INI", language.c_str(),
                                        PresetInstallFlags::kAddToList, context),
              0);
    EXPECT_EQ(PrinterKey(u"QualityCount"), u"0");
}

TEST_F(DefaultPresetsUiTest, ListedInstallFilesGoOnlyIntoTheDataFolders) {
    const std::string l = Utf8(language);
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(driverDir + u"GRYNLOGO.BMP", "logo"));
    ASSERT_TRUE(PutFile(driverDir + u"GRYNOLD.TXT", "old"));
    for (const auto& [key, value] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"NumInstallfiles", u"7"},
             {u"Installfiles1", u"C:\\_gryn\\GRYNLOGO.BMP"},
             {u"Installfiles2", u"C:\\Windows\\GRYNLOGO.BMP"},
             {u"Installfiles3", u"C:\\_gryn\\..\\Windows\\GRYNLOGO.BMP"},
             {u"Installfiles4", u"C:\\_gryn\\notours.bmp"},
             {u"Installfiles5", u"C:\\_gryn\\GRYNOLD.TXT"},
             {u"Installfiles6", u"C:\\_gryn\\linked.bmp"},
             {u"Installfiles7", u"%sysdir%GRYNLOGO.BMP"}}) {
        ASSERT_TRUE(
            WritePrivateProfileStringW(language.c_str(), key.c_str(), value.c_str(), modelIni.c_str()));
    }
    AsAdministrator(false);
    // The copy in the shared folder that is newer than the driver's file is left alone.
    ASSERT_TRUE(PutFile(u"C:\\_gryn\\GRYNOLD.TXT", "newer"));
    HANDLE h = CreateFileW(u"C:\\_gryn\\GRYNOLD.TXT", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME later{0xFFFFFFFF, 0x7FFFFFF};
    SetFileTime(h, nullptr, nullptr, &later);
    CloseHandle(h);
    std::filesystem::create_symlink(outside / "victim.vsd", machine.Host(u"C:\\_gryn\\linked.bmp"));

    ASSERT_EQ(InstallListedFiles(modelIni.c_str(), language.c_str(), context), 1);
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\GRYNLOGO.BMP"), "logo");
    EXPECT_FALSE(FileExists(u"C:\\Windows\\GRYNLOGO.BMP"));
    EXPECT_FALSE(FileExists(u"C:\\Windows\\system32\\GRYNLOGO.BMP"));
    EXPECT_FALSE(FileExists(u"C:\\_gryn\\notours.bmp"));
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\GRYNOLD.TXT"), "newer");
    std::ifstream victim(outside / "victim.vsd");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    EXPECT_EQ(RefusedPaths().size(), 5u);
}

TEST_F(DefaultPresetsUiTest, TheDocumentSheetsRefreshOnceAfterTheSubDialogIsConfirmed) {
    // Cancelled: the message and the sub-dialog, nothing else.
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(g_subDialogOpened, 1);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"<none>");
    EXPECT_EQ(PrinterKey(u"Count"), u"<none>");

    g_subDialogAnswer = 1;
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"1");
    EXPECT_EQ(List(u"Count", u"PresetList").size(), 2u);

    // Never again, in any mode.
    for (int mode : {kRefreshDocumentSheets, kRefreshDeviceSheetsApply, kRefreshDeviceSheetsOpening}) {
        ASSERT_EQ(RefreshPresetsAfterPackInstall(context, mode), 1);
    }
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 2u);
    EXPECT_EQ(g_subDialogOpened, 2);
}

// The library's attach hands the refresh the page engine's sub-dialogs: the confirmation page
// opens through OpenPageSubDialog, and only its OK counts as the user's confirmation.
TEST_F(DefaultPresetsUiTest, AttachWiresTheRefreshToThePageSubDialogs) {
    AttachSheetServices();
    SetSubDialogOpenerForTests(OpenPageForTests);
    g_pagesOpened.clear();
    g_pageAnswer = IDCANCEL;
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_EQ(g_subDialogOpened, 0) << "the test's own opener was replaced";
    ASSERT_EQ(g_pagesOpened.size(), 1u);
    EXPECT_EQ(g_pagesOpened[0], std::make_pair(int{kPageDefaultPresets}, int{kSubDialogModeRefresh}));
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"<none>");

    g_pageAnswer = IDOK;
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_EQ(g_pagesOpened.size(), 2u);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"1");
    SetSubDialogOpenerForTests(nullptr);
}

TEST_F(DefaultPresetsUiTest, PackInstallsAndTerminalServersTakeTheirOwnWays) {
    // A terminal server shows nothing in the document sheets.
    machine.Set("System", "TerminalServer", "1");
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_TRUE(gryn::ui::RecordedMessageBoxes().empty());
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"<none>");
    machine.Set("System", "TerminalServer", "0");

    // After a pack install the opening device sheets do nothing; the document sheets refresh at
    // once, without a message.
    SetPrinterKey(u"PackInstallDone", u"1");
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsOpening), 1);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"<none>");
    ASSERT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets), 1);
    EXPECT_TRUE(gryn::ui::RecordedMessageBoxes().empty());
    EXPECT_EQ(g_subDialogOpened, 0);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"1");
}

TEST_F(DefaultPresetsUiTest, AMarkThatCannotBeWrittenIsReported) {
    ASSERT_TRUE(SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsApply), 0);
    EXPECT_EQ(RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsOpening), 0);
    SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(PrinterKey(u"PresetRefresh"), u"<none>");
}

TEST_F(DefaultPresetsUiTest, TheUserIsAskedBeforePresetsGo) {
    ASSERT_EQ(PresetRefreshDefaultsUi(context, 1), 1);
    ASSERT_EQ(List(u"Count", u"PresetList").size(), 2u);
    EXPECT_TRUE(gryn::ui::RecordedMessageBoxes().empty());
    // The copy of default 2 now turns the watermark on, which the tint-block UI refuses.
    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, 1);
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName.c_str(),
                                           FieldKeyName(context, FieldId::vdmFuncSelectWaterMark), u"1",
                                           Vsr(u"user0002.vsd").c_str()));
    const std::vector<std::string> before = List(u"Count", u"PresetList");
    gryn::ui::QueueMessageBoxAnswers({IDCANCEL});
    EXPECT_EQ(PresetRefreshDefaultsUi(context, 1), 0);
    EXPECT_EQ(List(u"Count", u"PresetList"), before);
    ASSERT_EQ(gryn::ui::RecordedMessageBoxes().size(), 1u);
    gryn::ui::QueueMessageBoxAnswers({IDOK});
    EXPECT_EQ(PresetRefreshDefaultsUi(context, 1), 1);
    EXPECT_EQ(List(u"Count", u"PresetList"), (std::vector<std::string>{before[1]}));
}

} // namespace
