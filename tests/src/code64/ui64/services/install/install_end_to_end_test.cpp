// The install of the demo printer with an administrator's batch-install INI, run step by step in
// the order of the printer install event: the model's install programs, the install defaults,
// the settings INI filled from the model INI, the batch install and the model database. Then
// every file and value the install leaves is compared whole, and the secrets are looked for in
// every file of the machine.
#include "install/batch_install.h"
#include "bundle_fixture.h"
#include "printer_data/file_expansion.h"
#include "install/install_defaults.h"
#include "credentials/job_credential_ui.h"
#include "lists/list_migration.h"
#include "printer_data/model_database.h"
#include "contexts/ui_text.h"

#include "names/field_dictionary.h"
#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace gryn::ui;

namespace {

using gryn::test::BundleTest;
using gryn::test::Utf8;
namespace fs = std::filesystem;

constexpr char16_t kNetworkKey[] = u"Nk7QzX84";
constexpr char16_t kUserName[] = u"Un7QzX86";

class InstallEndToEndTest : public BundleTest {
  protected:
    void SetUp() override {
        BundleTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
        driverDir = machine.DriverFolder();
        grynIni = u"C:\\Windows\\system32\\GRYN.ini";
        commonIni = kShared + u"\\PRNCM170.ini";
        AsAdministrator(true);
        InstallPrograms();
        WriteSettingsFile();
        // The installer's INI names the model's package library and version.
        const std::u16string installerIni = driverDir + u"QCINST.INI";
        ASSERT_TRUE(WritePrivateProfileStringW(u"tallix Pro Q710", u"LoadDll32", u"PRNLD32.dll",
                                               installerIni.c_str()));
        ASSERT_TRUE(
            WritePrivateProfileStringW(u"tallix Pro Q710", u"Version32", u"6.62", installerIni.c_str()));
        // Another printer's section stays as it is.
        ASSERT_TRUE(WritePrivateProfileStringW(u"Other Printer", u"SetUserCode", u"777", grynIni.c_str()));
        for (const auto& [key, value] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
                 {u"DefaultVst", u"batch.vst"},
                 {u"SetUserCode", u"4321"},
                 {u"SetUserID", u"User7"},
                 {u"SetOwnerID", u"Owner"},
                 {u"SetAuthenticationNetworkKey", kNetworkKey},
                 {u"SetAuthenticationUserName", kUserName},
                 {u"SetAuthenticationMode", u"1"},
                 {u"SpoolDirectory", u"%SYSTEMDRIVE%\\Spool"}}) {
            Batch(key, value);
        }
        CreateDirectoryW(u"C:\\Spool", nullptr);
    }

    void TearDown() override {
        BundleTest::TearDown();
        // A test that made the machine a terminal server leaves no answer of it behind.
        ResetEnvironmentForTests();
    }

    // The stand-in program as the model's install program of both folders.
    void InstallPrograms() {
        const std::string driver = machine.Host(driverDir);
        fs::copy_file(gryn::test::BuiltLibraryDir() + "/GrynSetup", driver + "/GrynSetup.exe");
        gryn::machine::PrinterSetup setup;
        setup.printerName = machine.Printer().name;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = u"PRNDV1us.chm";
        for (const char16_t* file : {u"PRNDV172.ini", u"GrynSetup.exe"}) {
            setup.dependentFiles += std::u16string(file) + u'\0';
        }
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        const std::u16string modelIni = driverDir + u"PRNDV172.ini";
        for (const auto& [key, value] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
                 {u"SystemDirfiles", u"1"},
                 {u"SystemDir1", u"GrynSetup.exe"},
                 {u"DriverDirfiles", u"1"},
                 {u"DriverDir1", u"GrynSetup.exe"}}) {
            ASSERT_TRUE(WritePrivateProfileStringW(u"Expand File", key, value, modelIni.c_str()));
        }
    }

    // The administrator's settings file in the driver folder: settings, an authentication mode of
    // 0, a user code (which the batch key beats), its preset and quality-set lists, one user
    // paper size and one stamp.
    void WriteSettingsFile() {
        const std::string l = Utf8(language);
        auto key = [&](FieldId id) { return Utf8(WView(FieldKeyNameOf(context, id))); };
        ASSERT_TRUE(
            PutFile(driverDir + u"user0001.vsd", "[" + l + "]\r\nsetname=Preset 1\r\ndmCopies=11\r\n"));
        ASSERT_TRUE(PutFile(driverDir + u"fine.vsq", "[" + l + "]\r\nqualityname=Fine\r\n"));
        const std::u16string file = driverDir + u"batch.vst";
        ASSERT_TRUE(PutFile(file, ""));
        ASSERT_EQ(WriteSettingsFileHeader(file.c_str(), language.c_str(), context), 1);
        std::string body = key(FieldId::dmCopies) + "=3\r\n" + key(FieldId::vdmPrnFuncAuthenticationMode) +
                           "=0\r\n" + key(FieldId::vdmUserCode) + "=9999\r\n" +
                           "NumDeficonfiles=1\r\nDeficonfiles1=%windir%user0001.vsd\r\n"
                           "NumDefqualityfiles=1\r\nDefqualityfiles1=%windir%fine.vsq\r\n"
                           "FreeSizeCount=1\r\nStampCount=1\r\n";
        std::string text = FileBytes(file) + body + "[FreeSize0" + l +
                           "]\r\nVstVersion=322\r\nwdmFreeSizeName=Batch card\r\nwdmFreeSizeWidth=5000\r\n"
                           "wdmFreeSizeLength=8000\r\nwdmFreeSizeTray=1\r\nwdmFreeSizeOrient=1\r\n[Stamp0" +
                           l +
                           "]\r\nVstVersion=322\r\nvdmWmKind=1\r\nwdmWmChar=BATCH\r\nwdmWmCharName=Batch\r\n"
                           "wdmWmFontName=Arial\r\nwdmWmFontPoint=48\r\n";
        ASSERT_TRUE(PutFile(file, text));
    }

    void Batch(const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(
            WritePrivateProfileStringW(kPrinterName.c_str(), key.c_str(), value.c_str(), grynIni.c_str()));
    }

    // The steps of the install event that this test follows, in its order, on the context.
    void Install(SettingsContext* on, int cameAs6, std::vector<InstallProgramRun>* runs) {
        ExpandInstallFiles(on, 20000, runs);
        ApplyInstallDefaults(kPrinterName.c_str(), on);
        InitUserIniFromModel(printer, 0, 0, on);
        const bool batch = HasBatchInstallSettingsCtx(on) != 0;
        if (batch) {
            StartJobCredentialPlugin(on);
        }
        if (!ApplyBatchInstallToContext(on) || !ApplyBatchInstall(PresetInstallFlags::kNone, on, cameAs6)) {
            ApplyModelDefaultSettings(PresetInstallFlags::kNone, 0, on);
        }
        WriteJobPathKeys(on, 0, nullptr);
        RegisterModelDlls(on);
        if (batch) {
            StopJobCredentialPlugin(on);
        }
    }

    std::string Log() const {
        std::ifstream in(machine.Root() + "/install-programs.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every printer data value of the printer: its name and bytes.
    std::map<std::string, std::string> PrinterData() const {
        std::map<std::string, std::string> values;
        const std::u16string key =
            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + kPrinterName + u"\\PrinterDriverData";
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
            return values;
        }
        for (DWORD i = 0;; ++i) {
            WCHAR name[300] = {};
            DWORD nameChars = 300;
            DWORD type = 0;
            DWORD bytes = 0;
            if (RegEnumValueW(opened, i, name, &nameChars, nullptr, &type, nullptr, &bytes) !=
                ERROR_SUCCESS) {
                break;
            }
            std::string data(bytes, '\0');
            nameChars = 300;
            RegEnumValueW(opened, i, name, &nameChars, nullptr, &type, reinterpret_cast<LPBYTE>(data.data()),
                          &bytes);
            values[Utf8(name)] = data;
        }
        RegCloseKey(opened);
        return values;
    }
    // The values that are new or changed since the earlier list, as "name=bytes" (a value of
    // UTF-16 text as its text, others as hex bytes).
    static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after) {
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : after) {
            const auto it = before.find(name);
            if (it != before.end() && it->second == bytes) {
                continue;
            }
            std::string shown;
            for (unsigned char c : bytes) {
                static const char* digits = "0123456789abcdef";
                shown += digits[c >> 4];
                shown += digits[c & 15];
            }
            changed.push_back(name + "=" + shown);
        }
        return changed;
    }
    std::u16string Text(SettingsContext* on, std::uint16_t id) {
        WCHAR buffer[260] = {};
        GetFieldText(on, FieldIdOf(id), buffer, 260);
        return buffer;
    }
    std::uint64_t Option(SettingsContext* on, std::uint16_t id) {
        return GetFieldOption(on, FindField(on, FieldIdOf(id)));
    }

    std::u16string driverDir;
    std::u16string grynIni;
    std::u16string commonIni;
};

TEST_F(InstallEndToEndTest, ABatchInstallLeavesExactlyItsFilesAndValues) {
    std::vector<InstallProgramRun> runs;
    const auto before = PrinterData();
    Install(context, 0, &runs);

    // The model's install programs ran once each, in the system and then the driver folder.
    const std::string program = Utf8(driverDir) + "GrynSetup.exe";
    EXPECT_EQ(Log(), "ran " + program + " in " + machine.Host(u"C:\\Windows\\system32") +
                         " args inherited 0\n" + "ran " + program + " in " +
                         machine.Host(driverDir.substr(0, driverDir.size() - 1)) + " args inherited 0\n");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].outcome, InstallProgramOutcome::kRan);
    EXPECT_EQ(runs[1].outcome, InstallProgramOutcome::kRan);

    // The settings INI: the installed lists, the settings file and the marks, then the job-path
    // keys and the stored settings; the model's lists with the settings file's user size and stamp.
    const std::string vst = Utf8(driverDir) + "batch.vst";
    EXPECT_EQ(
        Section(iniPath, kPrinterName),
        "Count=1|PresetList0=C:\\_gryn\\user0001.vsr|PresetList0Name=Preset 1|PresetList0Comment=|"
        "QualityCount=1|QualityList0=C:\\_gryn\\fine.vsr|QualityList0Name=Fine|DefaultVst=" +
            vst + "|BatchInstVst=" + vst +
            "|BatchInstallDone=1|MergeKey=|MergeSubKey=|MergeFilePath=|MergeFileName=|"
            "DrvDefJobMergeFileName=|DrvDefJobMergeFileExt=|DrvDefJobMergePath=|APIJobMergeFileName=|"
            "APIJobMergePath=|APIUseFlag=0|DriverJobMergeFileName=|DriverJobMergePath=|SAVEPrnMethod=|"
            "SAVEACT_FILEMERGEPRINT=|APIAPLName=|APIAPLInfo=|PresetRefresh=0|DrvDefPreviewPath=|"
            "OverlayDataPath=|ChapterMax=0|ChapterTrayMax=0|wdmChapterNum=0|wdmChapterUseTray1=0|"
            "wdmChapterUseTray2=0|wdmChapterUseTray3=0|wdmChapterTrayNum=0|wdmChapterPage=|wdmChapterTray=0|"
            "wdmChapterPrint=0|wdmChapterKind=0|wdmChapterUseTray4=0|wdmChapterUseTray5=0|"
            "wdmChapterUseTray6=0|wdmChapterUseTray7=0|wdmChapterUseTray8=0|PrnMethod=0|FrontFunc=0|"
            "vdmAction=8|");
    EXPECT_EQ(Section(iniPath, language),
              "FreeSizeCount=10|StampCount=2|CmmMax=0|CmmDefault=0|CmmCount=0|VstVersion=322|"
              "bIsBIDISupportForGRYNModel=1|bIsBIDISupportForGRYNFont=0|bIsBIDISupportForGRYN=1|");
    EXPECT_EQ(Section(iniPath, u"FreeSize0" + language),
              "VstVersion=322|wdmFreeSizeName=Batch card|wdmFreeSizeWidth=5000|wdmFreeSizeLength=8000|"
              "wdmFreeSizeTray=1|wdmFreeSizeOrient=1|");
    EXPECT_EQ(Ini(iniPath, u"FreeSize1" + language, u"wdmFreeSizeName"), u"Index card 5x8");
    EXPECT_EQ(Ini(iniPath, u"Stamp0" + language, u"wdmWmChar"), u"BATCH");
    EXPECT_EQ(Ini(iniPath, u"Stamp1" + language, u"wdmWmChar"), u"DRAFT");
    // The common user INI: the install defaults, no user code.
    EXPECT_EQ(FileBytes(commonIni), "[GRYN Test Printer]\r\nDispLang=1\r\nDefPaper=9\r\nDefUnit=1\r\n");
    EXPECT_EQ(FileBytes(u"C:\\Windows\\system32\\kesdb.ini"),
              "[tallix Pro Q710]\r\nLoadDll=PRNLD32.dll\r\nResDll=LX50d64.dll\r\nVersion=6.62\r\n");
    // "GRYN.ini": every consumed key gone, the marks left; another printer's section untouched.
    EXPECT_EQ(FileBytes(grynIni),
              "[Other Printer]\r\nSetUserCode=777\r\n[GRYN Test Printer]\r\nDrvInstSet=1\r\n"
              "BatchInstallDone=1\r\nDefaultVstName=" +
                  vst + "\r\n");
    // Printer data: the values the install wrote, none of them a secret.
    EXPECT_EQ(Changed(before, PrinterData()), (std::vector<std::string>{
                                                  "BatchInstallDone=01000000",
                                                  "SpoolDirectory=43003a005c00530070006f006f006c000000",
                                                  "vdmLogCode=343332310000000000",
                                                  "vdmLogCodeUse=01",
                                                  "vdmOwnerName=4f776e6572000000000000000000000000",
                                                  "vdmUserCode=343332310000000000",
                                                  "vdmUserID=557365723700000000",
                                              }));
    // The settings: the batch keys won over the settings file, whose other settings were taken.
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies, nullptr), 3u);
    EXPECT_EQ(Text(context, FieldNumber(FieldId::vdmUserCode)), u"4321");
    EXPECT_EQ(Option(context, FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 1u);
    EXPECT_EQ(Text(context, FieldNumber(FieldId::wdmAuthenticationNetworkKey)), kNetworkKey);
    // The secrets are the job-credential library's only.
    EXPECT_EQ(LibraryText(11), kNetworkKey);
    EXPECT_EQ(LibraryText(9), kUserName);
    EXPECT_EQ(FilesHolding(kNetworkKey), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(kUserName), std::vector<std::string>{});
}

// The authentication mode of "GRYN.ini" beats the settings file's; without a mode key the
// settings file's mode is taken.
TEST_F(InstallEndToEndTest, TheModeOfTheBatchIniBeatsTheSettingsFile) {
    struct Case {
        const char16_t* batchMode; // null: no key
        const char* fileMode;
        std::uint64_t before;
        std::uint64_t after;
    };
    const Case cases[] = {
        {u"1", "0", 0, 1},
        {u"0", "1", 1, 0},
        {nullptr, "0", 1, 0},
        {nullptr, "1", 0, 1},
    };
    const std::u16string file = driverDir + u"batch.vst";
    const std::u16string modeKey(WView(FieldKeyNameOf(context, FieldId::vdmPrnFuncAuthenticationMode)));
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName.c_str(), nullptr, nullptr, grynIni.c_str()));
        Batch(u"DefaultVst", u"batch.vst");
        if (c.batchMode) {
            Batch(u"SetAuthenticationMode", c.batchMode);
        }
        const std::u16string fileMode(c.fileMode, c.fileMode + 1);
        ASSERT_TRUE(
            WritePrivateProfileStringW(language.c_str(), modeKey.c_str(), fileMode.c_str(), file.c_str()));
        SetFieldOption(context, FindField(context, FieldId::vdmPrnFuncAuthenticationMode), c.before);
        ASSERT_EQ(ApplyBatchInstallToContext(context), 1);
        ASSERT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, context, 0), 1);
        EXPECT_EQ(Option(context, FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), c.after)
            << (c.batchMode ? Utf8(c.batchMode) : "none") << " " << c.fileMode;
    }
}

// On a terminal server the install works on the shared settings INI; a user's files then get the
// batch-install lists merged, and the re-run for the user's files (came as 6) repeats the batch
// install from the user's settings INI.
TEST_F(InstallEndToEndTest, ATerminalServerRerunForAUsersFiles) {
    machine.Set("System", "TerminalServer", "1");
    ResetEnvironmentForTests();
    const CreateFlags flags =
        CreateFlags::kModeWithoutStoredSettings | CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest;
    SettingsContext* install = CreateContextExUi(printer, printer, nullptr, flags,
                                                 ContextKind::kUserInterface | ContextKind::kSharedIni);
    ASSERT_NE(install, nullptr);
    Install(install, 0, nullptr);
    DestroyContextEx(install, ReleaseType::kDestroy);

    AsAdministrator(false);
    WCHAR folder[MAX_PATH] = {};
    PrinterUserDataDir(printer, folder, MAX_PATH);
    const std::u16string userFolder = folder;
    const std::u16string userIni = userFolder + u"\\PRNDV170.ini";
    ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed));
    EXPECT_EQ(MergeBatchInstallSettings(printer, reinterpret_cast<const PRINTER_INFO_2W*>(info.data())), 0);
    const std::u16string vst = driverDir + u"batch.vst";
    EXPECT_EQ(Ini(userIni, kPrinterName, u"DefaultVst"), vst);
    EXPECT_EQ(Ini(userIni, kPrinterName, u"BatchInstVst"), vst);
    EXPECT_EQ(Ini(userIni, kPrinterName, u"PresetList0"), userFolder + u"\\user0001.vsr");
    EXPECT_EQ(Ini(userIni, kPrinterName, u"QualityList0"), userFolder + u"\\fine.vsr");
    EXPECT_TRUE(FileExists(userFolder + u"\\user0001.vsr"));
    EXPECT_EQ(Ini(userIni, u"FreeSize0" + language, u"wdmFreeSizeName"), u"Batch card");
    EXPECT_EQ(Ini(userIni, kPrinterName, u"BatchInstallDone"), u"<none>");
    const std::string grynBefore = FileBytes(grynIni);

    // The re-run for the user's files: "GRYN.ini" holds no keys any more, but the install's mark.
    SettingsContext* user = CreateContextExUi(printer, printer, nullptr, flags, ContextKind::kUserInterface);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(std::u16string(WView(ContextIniPath(user))), userIni);
    EXPECT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, user, 0), 0);
    EXPECT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, user, 1), 1);
    EXPECT_EQ(GetBatchInstallState(user).saveFailed, 0u);
    EXPECT_EQ(Ini(userIni, kPrinterName, u"BatchInstallDone"), u"1");
    EXPECT_EQ(Ini(userIni, kPrinterName, u"BatchInstVst"), vst);
    EXPECT_EQ(Ini(userIni, kPrinterName, u"Count"), u"1");
    EXPECT_EQ(GetItemValue(user, FieldId::dmCopies, nullptr), 3u);
    EXPECT_EQ(FileBytes(grynIni), grynBefore);
    EXPECT_EQ(FilesHolding(kNetworkKey), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(kUserName), std::vector<std::string>{});
    DestroyContextEx(user, ReleaseType::kDestroy);
}

} // namespace
