// The batch install of the demo printer from "GRYN.ini": the keys it consumes, the marks it
// leaves, the secrets it hands to the job-credential library only, and the paths it refuses.
#include "install/batch_install.h"
#include "bundle_fixture.h"
#include "credentials/job_credential_ui.h"
#include "printer_data/safe_paths.h"
#include "contexts/ui_text.h"

#include "contracts/job_credential_api.h"
#include "settings/core/environment.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace gryn::ui;

namespace {

using gryn::test::BundleTest;
using gryn::test::UiServicesTest;
using gryn::test::Utf8;

constexpr const char16_t* kNetworkKeyName = u"SetAuthenticationNetworkKey";

class BatchInstallTest : public BundleTest {
  protected:
    void SetUp() override {
        BundleTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
        WCHAR path[MAX_PATH] = {};
        BatchIniPath(path, MAX_PATH);
        grynIni = path;
        ASSERT_FALSE(grynIni.empty());
        driverDir = ContextDriverDir(context);
        listPath = driverDir + u"GRYNDEF.INI";
        const std::string l = Utf8(language);
        AsAdministrator(true);
        ASSERT_TRUE(
            PutFile(driverDir + u"user0001.vsd", "[" + l + "]\r\nsetname=Preset 1\r\ndmCopies=11\r\n"));
        ASSERT_TRUE(PutFile(driverDir + u"fine.vsq", "[" + l + "]\r\nqualityname=Fine\r\n"));
        ASSERT_TRUE(PutFile(listPath, "[" + l +
                                          "]\r\nNumDeficonfiles=1\r\nDeficonfiles1=%windir%user0001.vsd\r\n"
                                          "NumDefqualityfiles=1\r\nDefqualityfiles1=%windir%fine.vsq\r\n"));
        CreateDirectoryW(u"C:\\Spool", nullptr);
        // The install runs with the rights of the spooler.
    }

    void Batch(const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(
            WritePrivateProfileStringW(kPrinterName.c_str(), key.c_str(), value.c_str(), grynIni.c_str()));
    }
    std::string BatchSection() const { return Section(grynIni, kPrinterName); }
    std::u16string Text(std::uint16_t id) {
        WCHAR buffer[260] = {};
        GetFieldText(context, FieldIdOf(id), buffer, 260);
        return buffer;
    }
    std::uint64_t Option(std::uint16_t id) {
        return GetFieldOption(context, FindField(context, FieldIdOf(id)));
    }
    std::u16string CommonUserIni() {
        WCHAR path[MAX_PATH] = {};
        ContextSharedDataPath(context, path, MAX_PATH, u"PRNCM170.ini");
        return path;
    }

    std::u16string grynIni;
    std::u16string driverDir;
    std::u16string listPath;
};

// Which keys make a section a batch install: "*" (or an empty value where nothing is the
// default) counts as absent.
TEST_F(BatchInstallTest, WhichKeysMakeABatchInstall) {
    AsAdministrator(true);
    EXPECT_EQ(LacksBatchInstallKeys(grynIni.c_str(), nullptr), 0);
    EXPECT_EQ(HasBatchInstallSettings(kPrinterName.c_str()), 0); // no file
    struct Case {
        const char16_t* key;
        const char16_t* value;
        int lacks;
    };
    const Case cases[] = {
        {u"DefaultVst", u"", 1},
        {u"DefaultVst", u"a.vst", 0},
        {u"SetUserCode", u"*", 1},
        {u"SetUserCode", u"", 0},
        {u"SetUserID", u"", 1},
        {u"SetOwnerID", u"Owner", 0},
        {kNetworkKeyName, u"*", 1},
        {kNetworkKeyName, u"", 0},
        {u"SetAuthenticationMode", u"1", 0},
        {u"GRYNDirectory", u"*", 1},
        {u"GRYNDirectory", u"C:\\Data", 0},
        {u"GRYNDirectoryClient", u"X", 0},
        {u"SpoolDirectory", u"C:\\Spool", 1}, // a folder key of the install event only
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName.c_str(), nullptr, nullptr, grynIni.c_str()));
        Batch(c.key, c.value);
        EXPECT_EQ(LacksBatchInstallKeys(grynIni.c_str(), kPrinterName.c_str()), c.lacks)
            << Utf8(c.key) << "=" << Utf8(c.value);
        EXPECT_EQ(HasBatchInstallSettings(kPrinterName.c_str()), 1 - c.lacks) << Utf8(c.key);
        EXPECT_EQ(HasBatchInstallSettingsCtx(context), 1 - c.lacks) << Utf8(c.key);
    }
    EXPECT_EQ(IsSettingsFilePath(listPath.c_str()), 1);
    EXPECT_EQ(IsSettingsFilePath((driverDir + u"missing.vst").c_str()), 0);
    EXPECT_EQ(IsBundleFile(listPath.c_str()), 0);
}

// A whole batch install: the settings file's lists are installed, the user code, ids and
// authentication keys applied, every consumed key removed and the marks left; the network key
// and user name reach the job-credential library only.
TEST_F(BatchInstallTest, ABatchInstallConsumesItsKeysAndKeepsTheSecretsOutOfTheFiles) {
    const std::u16string networkKey = u"Nk7QzX84";
    const std::u16string userName = u"Un7QzX86";
    AsAdministrator(true);
    Batch(u"DefaultVst", u"GRYNDEF.INI"); // a relative name: the driver directory's file
    Batch(u"SetUserCode", u"1234");
    Batch(u"SetUserID", u"User7");
    Batch(u"SetOwnerID", u"Owner");
    Batch(kNetworkKeyName, networkKey);
    Batch(u"SetAuthenticationUserName", userName);
    Batch(u"SetAuthenticationMode", u"1");
    Batch(u"SpoolDirectory", u"%SYSTEMDRIVE%\\Spool");
    ASSERT_EQ(StartJobCredentialPlugin(context), 0);
    ASSERT_EQ(ApplyBatchInstallToContext(context), 1);
    ASSERT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, context, 0), 1);
    StopJobCredentialPlugin(context);
    EXPECT_EQ(GetBatchInstallState(context).saveFailed, 0u);
    EXPECT_EQ(GetBatchInstallState(context).userCodeMark, 1u);
    EXPECT_EQ(GetBatchInstallState(context).userCodeSecond, 1u);

    // "GRYN.ini" keeps only the marks.
    EXPECT_EQ(BatchSection(), "DrvInstSet=1|BatchInstallDone=1|DefaultVstName=" + Utf8(listPath) + "|");
    // The settings INI: the mark, the settings file and the installed lists.
    EXPECT_EQ(PrinterKey(u"BatchInstallDone"), u"1");
    EXPECT_EQ(PrinterKey(u"DefaultVst"), listPath);
    EXPECT_EQ(PrinterKey(u"BatchInstVst"), listPath);
    EXPECT_EQ(PrinterKey(u"Count"), u"1");
    EXPECT_EQ(PrinterKey(u"QualityCount"), u"1");
    // Printer data.
    EXPECT_EQ(Data(u"BatchInstallDone"), Dword(1));
    EXPECT_EQ(DataText(u"SpoolDirectory"), u"C:\\Spool");
    EXPECT_NE(Data(u"vdmOwnerName"), "<missing>");
    EXPECT_NE(Data(u"vdmUserID"), "<missing>");
    EXPECT_EQ(Data(u"wdmAuthenticationNetworkKey"), "<missing>");
    EXPECT_EQ(Data(u"wdmAuthenticationUserName"), "<missing>");
    // The settings: the batch keys won over the settings file.
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserCode)), u"1234");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"1234");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLogCodeUse, nullptr), 1u);
    EXPECT_EQ(GetWorkField709(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), u"User7");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName)), u"Owner");
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationNetworkKey)), networkKey);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 1u);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationSecureMode)), 1u);
    // The library keeps the secrets.
    EXPECT_EQ(LibraryText(11), networkKey);
    EXPECT_EQ(LibraryText(9), userName);
    // Neither is in any file of the machine.
    EXPECT_EQ(FilesHolding(networkKey), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(userName), std::vector<std::string>{});
    EXPECT_EQ(HasBatchInstallDoneData(printer, nullptr), 1);

    // Done once: the section no longer asks for a batch install.
    EXPECT_EQ(HasBatchInstallSettingsCtx(context), 0);
    EXPECT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, context, 0), 0);
}

// "SetUserCode": digits set the code, an empty value clears it everywhere, anything else leaves
// it; the key goes in every case.
TEST_F(BatchInstallTest, TheUserCodeKey) {
    struct Case {
        const char16_t* value;
        const char16_t* code;
        int out;
        std::uint32_t mark;
    };
    const Case cases[] = {
        {u"5678", u"5678", 1, 1},
        {u"12a4", u"5678", 1, 0}, // not a code: the settings stay
        {u"*", u"5678", 0, 0},    // absent
        {u"", u"", 1, 1},         // cleared
    };
    AsAdministrator(true);
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName.c_str(), u"UserCode", u"1", CommonUserIni().c_str()));
    for (const Case& c : cases) {
        Batch(u"SetUserCode", c.value);
        int out = -1;
        EXPECT_EQ(ApplyBatchUserCode(grynIni.c_str(), kPrinterName.c_str(), &out, context), 1);
        EXPECT_EQ(out, c.out) << Utf8(c.value);
        EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserCode)), c.code) << Utf8(c.value);
        EXPECT_EQ(GetBatchInstallState(context).userCodeMark, c.mark) << Utf8(c.value);
        EXPECT_EQ(Ini(grynIni, kPrinterName, u"SetUserCode"), u"<none>");
    }
    EXPECT_EQ(Ini(CommonUserIni(), kPrinterName, u"UserCode"), u"0");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLogCodeUse, nullptr), 0u);
}

// The authentication keys: a refused network key switches nothing on; a cleared key clears the
// key but leaves the modes; values over their limits are ignored; every key goes, the network
// key blanked first.
TEST_F(BatchInstallTest, TheAuthenticationKeys) {
    AsAdministrator(true);
    SetFieldOption(context, FindField(context, FieldId::vdmPrnFuncAuthenticationMode), 0);
    SetFieldOption(context, FindField(context, FieldId::vdmPrnFuncAuthenticationSecureMode), 0);
    SetFieldText(context, FieldId::wdmAuthenticationNetworkKey, u"Old1");

    Batch(kNetworkKeyName, u"bad-key!");
    Batch(u"SetUserID", u"TooLongId9");
    Batch(u"SetOwnerID", u"An owner name that is too long");
    EXPECT_EQ(ApplyBatchAuthentication(grynIni.c_str(), kPrinterName.c_str(), context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationNetworkKey)), u"Old1");
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 0u);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationSecureMode)), 0u);
    EXPECT_NE(Text(FieldNumber(FieldId::vdmUserID)), u"TooLongId9");
    EXPECT_EQ(GetBatchInstallState(context).itemBits, 0u);
    EXPECT_EQ(BatchSection(), "");

    Batch(kNetworkKeyName, u"");
    EXPECT_EQ(ApplyBatchAuthentication(grynIni.c_str(), kPrinterName.c_str(), context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationNetworkKey)), u"");
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 0u);
    EXPECT_EQ(GetBatchInstallState(context).itemBits, kBatchNetworkKeyGiven | kBatchNetworkKeyCleared);
    EXPECT_EQ(BatchSection(), "DrvInstSet=1|");

    // The modes by their own keys; a value other than "0", "1" or empty is ignored.
    Batch(u"SetAuthenticationSecureMode", u"2");
    Batch(u"SetAuthenticationMode", u"1");
    EXPECT_EQ(ApplyBatchAuthentication(grynIni.c_str(), kPrinterName.c_str(), context), 1);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationSecureMode)), 0u);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 1u);
    EXPECT_EQ(BatchSection(), "DrvInstSet=1|");

    // Nothing given.
    EXPECT_EQ(ApplyBatchAuthentication(grynIni.c_str(), kPrinterName.c_str(), context), 0);
}

// A "DefaultVst" outside the driver and data folders, of another form or through a link is not
// read; the batch install is marked done so that the model's defaults follow.
TEST_F(BatchInstallTest, HostileSettingsFilesAreRefused) {
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(u"C:\\Windows\\planted.vst", "[" + Utf8(language) + "]\r\nNumDeficonfiles=0\r\n"));
    const std::u16string hostile[] = {
        u"C:\\Windows\\planted.vst",
        u"..\\..\\..\\..\\planted.vst",
        u"\\\\server\\share\\planted.vst",
        u"C:planted.vst",
        driverDir + u"..\\..\\..\\..\\planted.vst",
        u"C:\\_gryn\\CON.vst",
    };
    for (const std::u16string& value : hostile) {
        ClearRefusedPaths();
        ASSERT_TRUE(WritePrivateProfileStringW(kPrinterName.c_str(), nullptr, nullptr, grynIni.c_str()));
        Batch(u"DefaultVst", value);
        WCHAR buffer[260] = {};
        ASSERT_EQ(ReadBatchDefaultVst(buffer, context), 1);
        EXPECT_EQ(ResolveBatchSettingsFile(buffer, context), 0) << Utf8(value);
        EXPECT_EQ(std::u16string(buffer), u"");
        EXPECT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, context, 0), 0) << Utf8(value);
        EXPECT_FALSE(RefusedPaths().empty()) << Utf8(value);
        EXPECT_EQ(BatchSection(), "BatchInstallDone=1|DefaultVstName=|") << Utf8(value);
        EXPECT_EQ(PrinterKey(u"BatchInstVst"), u"<none>");
    }
}

// A spool folder key that is no plain local folder is refused; the keys go all the same.
TEST_F(BatchInstallTest, HostileSpoolFoldersAreRefused) {
    AsAdministrator(true);
    for (const std::u16string value :
         {u"C:\\Spool\\..\\Windows", u"\\\\server\\share", u"C:\\Spool\\CON", u"C:\\Sp*ol", u"Spool"}) {
        ClearRefusedPaths();
        Batch(u"SpoolDirectory", value);
        Batch(u"SpoolDirectoryAll", u"ON");
        EXPECT_EQ(ApplySpoolFolderKeys(grynIni.c_str(), kPrinterName.c_str(), context), 1);
        EXPECT_EQ(LastPathRefusal().path, value);
        EXPECT_EQ(Registry(u"SOFTWARE\\KESMO\\GrynDrv", u"SpoolDirectory"), "<missing>");
        EXPECT_EQ(DataText(u"SpoolDirectory"), u"<missing>");
        EXPECT_EQ(BatchSection(), "");
    }
    Batch(u"SpoolDirectory", u"C:\\Spool");
    Batch(u"SpoolDirectoryAll", u"ON");
    EXPECT_EQ(ApplySpoolFolderKeys(grynIni.c_str(), kPrinterName.c_str(), context), 1);
    EXPECT_EQ(Registry(u"SOFTWARE\\KESMO\\GrynDrv", u"SpoolDirectory"), UiServicesTest::Bytes(u"C:\\Spool"));
}

// Marks that cannot be written are reported: the batch install answers 0 and says why.
TEST_F(BatchInstallTest, AFailedSaveIsReported) {
    AsAdministrator(true);
    Batch(u"DefaultVst", listPath);
    SetPrinterKey(u"Count", u"0");
    ASSERT_TRUE(SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ApplyBatchInstall(PresetInstallFlags::kNone, context, 0), 0);
    SetFileAttributesW(iniPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetBatchInstallState(context).saveFailed, 1u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));

    EXPECT_EQ(MarkBatchInstallDone(iniPath.c_str(), kPrinterName.c_str(), 1, 1, context), 1);
    GrynFailPrinterDataWriteAt(1);
    EXPECT_EQ(MarkBatchInstallDone(iniPath.c_str(), kPrinterName.c_str(), 1, 1, context), 0);
}

// The printer-section fields of a settings file come from its language section (the
// authentication mode, a tray name), never its log code; the file is only read, whatever
// the caller's flags ask.
TEST_F(BatchInstallTest, ThePrinterSectionFieldsOfASettingsFileAreOnlyRead) {
    const std::u16string file = driverDir + u"batch.vst";
    auto line = [&](FieldId id, const char* value) {
        return Utf8(WView(FieldKeyNameOf(context, id))) + "=" + value + "\r\n";
    };
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(
        file, "[" + Utf8(language) + "]\r\n" + line(FieldId::vdmPrnFuncAuthenticationMode, "1") +
                  line(FieldId::wdmPrintPostTray1Name, "Tray A") + line(FieldId::vdmLogCode, "9999")));
    const std::string before = FileBytes(file);
    for (SettingsFileFlags flags :
         {SettingsFileFlags::kLanguage, SettingsFileFlags::kLanguage | SettingsFileFlags::kWrite}) {
        SetFieldOption(context, FindField(context, FieldId::vdmPrnFuncAuthenticationMode), 0);
        SetFieldText(context, FieldId::wdmPrintPostTray1Name, u"");
        SetFieldText(context, FieldId::vdmLogCode, u"1111");
        ReadPrinterSectionItems(file.c_str(), flags, context);
        EXPECT_EQ(Option(FieldNumber(FieldId::vdmPrnFuncAuthenticationMode)), 1u)
            << static_cast<std::uint32_t>(flags);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmPrintPostTray1Name)), u"Tray A")
            << static_cast<std::uint32_t>(flags);
        EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"1111") << static_cast<std::uint32_t>(flags);
        EXPECT_EQ(FileBytes(file), before) << static_cast<std::uint32_t>(flags);
    }
    EXPECT_EQ(ReadPrinterSectionItems(nullptr, SettingsFileFlags::kLanguage, context), 0);
    EXPECT_EQ(ReadPrinterSectionItems(file.c_str(), SettingsFileFlags::kLanguage, nullptr), 0);
}

// The user paper sizes of a settings file become the printer's user sizes 0 to 9: a size whose
// section is missing keeps what the printer had, and a count beyond ten is not followed.
TEST_F(BatchInstallTest, TheUserPaperSizesOfASettingsFile) {
    const std::u16string file = driverDir + u"batch.vst";
    const std::string l = Utf8(language);
    auto size = [&](int n, const char* name, const char* width) {
        return "[FreeSize" + std::to_string(n) + l + "]\r\nVstVersion=322\r\nwdmFreeSizeName=" + name +
               "\r\nwdmFreeSizeWidth=" + width +
               "\r\nwdmFreeSizeLength=8000\r\nwdmFreeSizeTray=1\r\n"
               "wdmFreeSizeOrient=1\r\n";
    };
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(file, "[" + l + "]\r\nFreeSizeCount=40\r\n" + size(0, "Batch A", "5000") +
                                  size(2, "Batch C", "7000") + size(10, "Beyond", "9000")));
    const std::u16string sectionOne = u"FreeSize1" + language;
    const std::u16string keptOne = Ini(iniPath, sectionOne, u"wdmFreeSizeName");
    EXPECT_EQ(ImportBatchUserSizes(file.c_str(), language.c_str(), context), 1);
    EXPECT_EQ(Ini(iniPath, u"FreeSize0" + language, u"wdmFreeSizeName"), u"Batch A");
    EXPECT_EQ(Ini(iniPath, u"FreeSize0" + language, u"wdmFreeSizeWidth"), u"5000");
    EXPECT_EQ(Ini(iniPath, u"FreeSize2" + language, u"wdmFreeSizeName"), u"Batch C");
    EXPECT_EQ(Ini(iniPath, sectionOne, u"wdmFreeSizeName"), keptOne);
    EXPECT_EQ(Ini(iniPath, u"FreeSize10" + language, u"wdmFreeSizeName"), u"<none>");
    EXPECT_EQ(ImportBatchUserSizes(file.c_str(), nullptr, context), 0);
}

// The stamps of a settings file become the printer's stamps: a stamp whose section is missing
// keeps what the printer had, and is not overwritten by the stamp read before it.
TEST_F(BatchInstallTest, TheStampsOfASettingsFile) {
    const std::u16string file = driverDir + u"batch.vst";
    const std::string l = Utf8(language);
    auto stamp = [&](int n, const char* text) {
        return "[Stamp" + std::to_string(n) + l + "]\r\nVstVersion=322\r\nvdmWmKind=1\r\nwdmWmChar=" + text +
               "\r\nwdmWmFontName=Arial\r\nwdmWmFontPoint=48\r\n";
    };
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(file, "[" + l + "]\r\nStampCount=3\r\n" + stamp(0, "BATCH A") + stamp(2, "BATCH C")));
    const std::u16string sectionOne = u"Stamp1" + language;
    ASSERT_TRUE(WritePrivateProfileStringW(sectionOne.c_str(), u"wdmWmChar", u"KEPT", iniPath.c_str()));
    EXPECT_EQ(ImportBatchStamps(file.c_str(), language.c_str(), context), 1);
    EXPECT_EQ(Ini(iniPath, u"Stamp0" + language, u"wdmWmChar"), u"BATCH A");
    EXPECT_EQ(Ini(iniPath, sectionOne, u"wdmWmChar"), u"KEPT");
    EXPECT_EQ(Ini(iniPath, u"Stamp2" + language, u"wdmWmChar"), u"BATCH C");
    EXPECT_EQ(ImportBatchStamps(nullptr, language.c_str(), context), 0);
}

// The batch-install lists of the shared settings INI merged into a user's on a terminal server:
// the settings file's user sizes go into the user's INI, each list file is copied into the
// user's data folder with its sections, and an entry that names a file outside the printer's
// folders is refused and skipped.
class BatchMergeTest : public BatchInstallTest {
  protected:
    void SetUp() override {
        BatchInstallTest::SetUp();
        machine.Set("System", "TerminalServer", "1");
        ResetEnvironmentForTests();
        WCHAR folder[MAX_PATH] = {};
        PrinterUserDataDir(printer, folder, MAX_PATH);
        userFolder = folder;
        ASSERT_FALSE(userFolder.empty());
        userIni = userFolder + u"\\PRNDV170.ini";
        sharedIni = kShared + u"\\PRNDV170.ini";
        DWORD needed = 0;
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        infoBytes.resize(needed);
        ASSERT_TRUE(GetPrinterW(printer, 2, infoBytes.data(), needed, &needed));
        const std::string l = Utf8(language);
        const std::string p = Utf8(kPrinterName);
        AsAdministrator(true);
        ASSERT_TRUE(
            PutFile(driverDir + u"batch.vst", "[" + l + "]\r\nFreeSizeCount=1\r\n[FreeSize0" + l +
                                                  "]\r\nVstVersion=322\r\nwdmFreeSizeName=Merged\r\n"
                                                  "wdmFreeSizeWidth=5000\r\nwdmFreeSizeLength=8000\r\n"
                                                  "wdmFreeSizeTray=1\r\nwdmFreeSizeOrient=1\r\n"));
        ASSERT_TRUE(PutFile(
            kShared + u"\\user0001.vsd",
            "[" + p + "]\r\ndmCopies=3\r\n[condition]\r\nc=1\r\n[disable]\r\nd=1\r\n[other]\r\no=1\r\n"));
        ASSERT_TRUE(PutFile(kShared + u"\\fine.vsq", "[" + p + "]\r\nq=1\r\n[disable]\r\nd=1\r\n"));
        ASSERT_TRUE(PutFile(u"C:\\Windows\\planted.vsd", "[" + p + "]\r\nx=1\r\n"));
        for (const auto& [key, value] : std::initializer_list<std::pair<const char16_t*, std::u16string>>{
                 {u"DefaultVst", driverDir + u"batch.vst"},
                 {u"BatchInstVst", u"batch.vst"},
                 {u"Count", u"2"},
                 {u"PresetList0", kShared + u"\\user0001.vsd"},
                 {u"PresetList0Name", u"Preset 1"},
                 {u"PresetList0Comment", u"For all"},
                 {u"PresetList1", u"C:\\Windows\\planted.vsd"},
                 {u"PresetList1Name", u"Planted"},
                 {u"QualityCount", u"1"},
                 {u"QualityList0", kShared + u"\\fine.vsq"},
                 {u"QualityList0Name", u"Fine"}}) {
            ASSERT_TRUE(
                WritePrivateProfileStringW(kPrinterName.c_str(), key, value.c_str(), sharedIni.c_str()));
        }
        AsAdministrator(false);
    }
    void TearDown() override {
        machine.Set("System", "TerminalServer", "0");
        ResetEnvironmentForTests();
        BatchInstallTest::TearDown();
    }
    const PRINTER_INFO_2W* Info() const { return reinterpret_cast<const PRINTER_INFO_2W*>(infoBytes.data()); }

    std::u16string userFolder;
    std::u16string userIni;
    std::u16string sharedIni;
    std::vector<BYTE> infoBytes;
};

TEST_F(BatchMergeTest, TheListsAndTheSettingsFileReachTheUsersFiles) {
    ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
    ClearRefusedPaths();
    EXPECT_EQ(MergeBatchInstallSettings(printer, Info()), 0);
    // The user's settings were saved into the user's INI too (the keys of their own).
    for (const auto& [key, value] : std::initializer_list<std::pair<const char16_t*, std::u16string>>{
             {u"DefaultVst", driverDir + u"batch.vst"},
             {u"BatchInstVst", u"batch.vst"},
             {u"Count", u"2"},
             {u"PresetList0", userFolder + u"\\user0001.vsd"},
             {u"PresetList0Name", u"Preset 1"},
             {u"PresetList0Comment", u"For all"},
             {u"PresetList1", u"<none>"},
             {u"PresetList1Name", u"<none>"},
             {u"QualityCount", u"1"},
             {u"QualityList0", userFolder + u"\\fine.vsq"},
             {u"QualityList0Name", u"Fine"}}) {
        EXPECT_EQ(Ini(userIni, kPrinterName, key), value) << Utf8(key);
    }
    EXPECT_EQ(Ini(userIni, u"FreeSize0" + language, u"wdmFreeSizeName"), u"Merged");
    EXPECT_EQ(Ini(sharedIni, u"FreeSize0" + language, u"wdmFreeSizeName"), u"<none>");
    EXPECT_EQ(Section(userFolder + u"\\user0001.vsd", kPrinterName), "dmCopies=3|");
    EXPECT_EQ(Section(userFolder + u"\\user0001.vsd", u"condition"), "c=1|");
    EXPECT_EQ(Section(userFolder + u"\\user0001.vsd", u"disable"), "d=1|");
    EXPECT_EQ(Section(userFolder + u"\\user0001.vsd", u"other"), "");
    EXPECT_EQ(Section(userFolder + u"\\fine.vsq", kPrinterName), "q=1|");
    EXPECT_EQ(Section(userFolder + u"\\fine.vsq", u"disable"), "");
    EXPECT_FALSE(FileExists(userFolder + u"\\planted.vsd"));
    ASSERT_EQ(RefusedPaths().size(), 1u);
    EXPECT_EQ(RefusedPaths()[0].path, u"C:\\Windows\\planted.vsd");
}

TEST_F(BatchMergeTest, WithoutBothSettingsFilesOnlyTheFoundOneIsCopied) {
    ASSERT_TRUE(CreateDirectoryW(userFolder.c_str(), nullptr));
    AsAdministrator(true);
    ASSERT_TRUE(
        WritePrivateProfileStringW(kPrinterName.c_str(), u"BatchInstVst", nullptr, sharedIni.c_str()));
    AsAdministrator(false);
    EXPECT_EQ(MergeBatchInstallSettings(printer, Info()), 0);
    EXPECT_EQ(Section(userIni, kPrinterName), "DefaultVst=" + Utf8(driverDir) + "batch.vst|");
    EXPECT_EQ(MergeBatchInstallSettings(printer, nullptr), 0);
}

// A user INI that cannot be written fails the merge (1), so that the caller does not take the
// user's files for set up.
TEST_F(BatchMergeTest, AUserIniThatCannotBeWrittenFailsTheMerge) {
    EXPECT_EQ(MergeBatchInstallSettings(printer, Info()), 1);
    EXPECT_FALSE(FileExists(userIni));
}

} // namespace
