// The install defaults from the common user INI or the locale, the job-path keys of the settings
// INI, the job folders and the model database INI, on the demo printer.
#include "contexts/environment_ui.h"
#include "install/install_defaults.h"
#include "printer_data/model_database.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

// Works with three INI files. The common INI passes install defaults on, with GrynInstDone at 0
// while they are pending and at 1 once taken; the model INI in the driver folder supplies job
// paths and model lists; the settings INI of the context receives the job-path keys. A test fills
// one of them, calls an install function and reads another file or the context's fields. The
// refused paths are cleared before each test, because several tests check the last refusal or the
// whole list.
class InstallDefaultsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ClearRefusedPaths();
        // The shared data folder, as the driver's installation makes it.
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
    }
    std::u16string CommonIni() const { return u"C:\\_gryn\\PRNCM170.ini"; }
    std::u16string PrinterName() const { return machine.Printer().name; }
    // DriverFolder ends with its own separator, so the file name follows directly.
    std::u16string ModelIni() const { return machine.DriverFolder() + u"PRNDV172.ini"; }
    std::u16string SettingsIni() { return std::u16string(ContextIniPath(context)); }
    // A failing ASSERT ends only this helper, and the test goes on without the value.
    static void Write(const std::u16string& file, const std::u16string& section, const std::u16string& key,
                      const std::u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    }
    std::u16string Common(const std::u16string& key) { return Ini(CommonIni(), PrinterName(), key); }
    std::uint64_t Item(std::uint16_t id) { return GetItemValue(context, FieldIdOf(id), nullptr); }
};

// With nothing pending, the values are worked out, put into the context's fields and stored in the
// common INI. GrynInstDone is not created along the way, so the next install works them out again
// and replaces the 0 written by hand.
TEST_F(InstallDefaultsTest, WithoutPendingDefaultsTheLocaleAndHelpFileDecideAndAreWrittenBack) {
    // The machine's locale: English (United States), country code 1; help file "PRNDV1us.chm".
    ApplyInstallDefaults(PrinterName().c_str(), context);
    EXPECT_EQ(Common(u"DispLang"), u"1");
    EXPECT_EQ(Common(u"DefPaper"), u"9"); // model variant 0: A4 whatever the locale
    EXPECT_EQ(Common(u"DefUnit"), u"1");
    EXPECT_EQ(Common(u"GrynInstDone"), u"<none>");
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLanguageID)), 1u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmDspLanguageID)), 1u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLocaleID)), 1u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmDspUnit)), 1u);
    EXPECT_EQ(Item(FieldNumber(FieldId::dmPaperSize)), 9u);

    // Without "GrynInstDone" every install writes fresh values.
    Write(CommonIni(), PrinterName(), u"DefUnit", u"0");
    ApplyInstallDefaults(PrinterName().c_str(), context);
    EXPECT_EQ(Common(u"DefUnit"), u"1");
}

// Reading hands out the stored values and sets GrynInstDone to 1, so a second read returns 0.
// Applying does the same and also puts the values into the context.
TEST_F(InstallDefaultsTest, PendingDefaultsAreTakenOnceWithTheUserCode) {
    for (const auto& [key, value] : {std::pair<std::u16string, std::u16string>{u"GrynInstDone", u"0"},
                                     {u"DispLang", u"1"},
                                     {u"DefPaper", u"1"},
                                     {u"DefUnit", u"0"},
                                     {u"UserCode", u"1"},
                                     {u"UserCodeFIX", u"1"},
                                     {u"UserCodeString", u"AB12CD34EF"}}) {
        Write(CommonIni(), PrinterName(), key, value);
    }
    InstallDefaults d;
    ASSERT_EQ(ReadInstallDefaults(PrinterName().c_str(), context, &d), 1);
    EXPECT_EQ(d.displayLanguage, 1);
    EXPECT_EQ(d.paper, 1);
    EXPECT_EQ(d.unit, 0);
    EXPECT_EQ(d.userCode, 1);
    EXPECT_EQ(d.userCodeFixed, 1);
    EXPECT_EQ(std::u16string(d.userCodeString), u"AB12CD34"); // at most 8 characters
    EXPECT_EQ(Common(u"GrynInstDone"), u"1");
    // Taken: nothing is pending any more.
    EXPECT_EQ(ReadInstallDefaults(PrinterName().c_str(), context, &d), 0);

    // The values are still in the INI after the read. Setting the mark back to 0 is enough to make
    // them pending again.
    Write(CommonIni(), PrinterName(), u"GrynInstDone", u"0");
    ApplyInstallDefaults(PrinterName().c_str(), context);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmLogCodeUse)), 1u);
    WCHAR code[16] = {};
    GetFieldText(context, FieldId::vdmLogCode, code, 16);
    EXPECT_EQ(std::u16string(code), u"AB12CD34");
    EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmUserCodeFIX), 1u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmDspUnit)), 0u);
    // The stored paper was 1, and the read above returned it unchanged. Applying puts the model's
    // 9 in its place and writes that back, while the stored unit 0 is kept.
    EXPECT_EQ(Item(FieldNumber(FieldId::dmPaperSize)), 9u);
    EXPECT_EQ(Common(u"DefPaper"), u"9");
    EXPECT_EQ(Common(u"GrynInstDone"), u"1");
}

// Countries 1, 55 and 27 give paper 1 (Letter) with unit 1, while 49 and 81 give paper 9 (A4) with
// unit 0. The result is the locale's choice alone: country 1 gives paper 1 here, although the
// first test ends with 9 for this model.
TEST_F(InstallDefaultsTest, TheLocaleCountryChoosesPaperUnitAndCountry) {
    struct Case {
        const char* country;
        // The code is a numbering of its own and not the telephone code: 55 becomes 5 and 27
        // becomes 2, with 0 for 49 and 81.
        std::uint16_t paper, unit, code;
    };
    for (const Case& c : {Case{"1", 1, 1, 1}, Case{"55", 1, 1, 5}, Case{"27", 1, 1, 2}, Case{"49", 9, 0, 0},
                          Case{"81", 9, 0, 0}}) {
        // No reset is needed as for the terminal-server answer, because the country is read anew
        // by each computation.
        machine.Set("System", "Country", c.country);
        InstallDefaults d;
        ASSERT_EQ(ComputeInstallDefaults(PrinterName().c_str(), context, &d), 1);
        EXPECT_EQ(d.paper, c.paper) << c.country;
        EXPECT_EQ(d.unit, c.unit) << c.country;
        EXPECT_EQ(d.country, c.code) << c.country;
        EXPECT_EQ(d.displayLanguage, 1) << c.country; // English (US) has no index: the help file's
    }
    EXPECT_EQ(ComputeInstallDefaults(PrinterName().c_str(), context, nullptr), 0);
}

// The values travel from the context to the common INI and are taken in the same call, which is
// why GrynInstDone ends at 1 and not at 0. Locale 5 is the code that country 55 gets in the test
// above, and it goes with paper 1.
TEST_F(InstallDefaultsTest, TheCopyWritesTheContextsValuesAsPendingAndTakesThem) {
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmLocaleID, 5));
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmDspUnit, 1));
    ASSERT_EQ(ApplyInstallDefaultsCopy(PrinterName().c_str(), context), 1);
    EXPECT_EQ(Common(u"DispLang"), u"1");
    EXPECT_EQ(Common(u"DefPaper"), u"1");
    EXPECT_EQ(Common(u"DefUnit"), u"1");
    EXPECT_EQ(Common(u"UserCode"), u"0");
    EXPECT_EQ(Common(u"GrynInstDone"), u"1");
}

// The link leads to an ordinary file that could be written, so only the check for links keeps it
// empty. The result of ApplyInstallDefaults is not looked at; the untouched target and the
// recorded reason stand for it.
TEST_F(InstallDefaultsTest, TheCommonIniThroughALinkIsNotWritten) {
    const std::string target = machine.Root() + "/elsewhere.ini";
    machine.WriteHostFile(target, "");
    std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
    std::filesystem::create_symlink(target, machine.Host(CommonIni()));
    EXPECT_EQ(ApplyInstallDefaultsCopy(PrinterName().c_str(), context), 0);
    ApplyInstallDefaults(PrinterName().c_str(), context);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
}

// The keys come from the model INI's language section and go into the printer's section of the
// settings INI. Installing overwrites what is there, while refreshing respects the user's values,
// so the order of the two calls matters to the values checked.
TEST_F(InstallDefaultsTest, JobPathKeysAreCopiedRefreshedAndSet) {
    Write(ModelIni(), u"us", u"MergeKey", u"K1");
    // The key ending in 2k wins over the plain one and is stored under the plain name:
    // DrvDefJobMergePath becomes C:\merge and not C:\not-this.
    Write(ModelIni(), u"us", u"DrvDefJobMergePath2k", u"C:\\merge");
    Write(ModelIni(), u"us", u"DrvDefJobMergePath", u"C:\\not-this");
    Write(ModelIni(), u"us", u"DriverJobMergePath", u"C:\\drv");
    Write(ModelIni(), u"us", u"DrvDefPreviewPath2k", u"C:\\preview");
    ASSERT_EQ(WriteJobPathKeys(context, 0, nullptr), 1);
    const std::u16string ini = SettingsIni();
    const std::u16string section = PrinterName();
    EXPECT_EQ(Ini(ini, section, u"MergeKey"), u"K1");
    EXPECT_EQ(Ini(ini, section, u"DrvDefJobMergePath"), u"C:\\merge");
    EXPECT_EQ(Ini(ini, section, u"DriverJobMergePath"), u"C:\\drv");
    EXPECT_EQ(Ini(ini, section, u"DrvDefPreviewPath"), u"C:\\preview");
    EXPECT_EQ(Ini(ini, section, u"MergeSubKey"), u"");
    EXPECT_EQ(Ini(ini, section, u"APIAPLInfo"), u"");
    EXPECT_EQ(Ini(ini, section, u"PresetRefresh"), u"0");
    EXPECT_EQ(Ini(ini, section, u"DefaultVst"), u"<none>");

    // The refresh keeps what the user edited where the model INI has a value and empties the rest.
    Write(ini, section, u"DriverJobMergePath", u"C:\\mine");
    Write(ini, section, u"MergeSubKey", u"edited");
    ASSERT_EQ(RefreshJobPathKeys(context), 1);
    EXPECT_EQ(Ini(ini, section, u"DriverJobMergePath"), u"C:\\mine");
    EXPECT_EQ(Ini(ini, section, u"MergeSubKey"), u"");
    EXPECT_EQ(Ini(ini, section, u"PresetRefresh"), u"1");

    // The install copy reads the printer's preset-refresh mark.
    const DWORD one = 1;
    // The mark is printer data. Without it the first copy wrote PresetRefresh as 0; with it the
    // next copy writes 1.
    SetData(u"PresetRefresh", REG_DWORD, &one, 4);
    ASSERT_EQ(WriteJobPathKeys(context, 0, nullptr), 1);
    EXPECT_EQ(Ini(ini, section, u"PresetRefresh"), u"1");
    // Unlike the refresh, the install copy puts the model INI's value back over the user's
    // C:\mine.
    EXPECT_EQ(Ini(ini, section, u"DriverJobMergePath"), u"C:\\drv");

    // The batch-install kinds.
    ASSERT_EQ(WriteJobPathKeys(context, 1, u"C:\\_gryn\\a.vst"), 1);
    EXPECT_EQ(Ini(ini, section, u"DefaultVst"), u"C:\\_gryn\\a.vst");
    // Kind 1 writes DefaultVst alone, and kind 3 writes BatchInstVst as well. Kind 4 then removes
    // BatchInstVst and leaves DefaultVst with the path from kind 3.
    ASSERT_EQ(WriteJobPathKeys(context, 3, u"C:\\_gryn\\b.vst"), 1);
    EXPECT_EQ(Ini(ini, section, u"DefaultVst"), u"C:\\_gryn\\b.vst");
    EXPECT_EQ(Ini(ini, section, u"BatchInstVst"), u"C:\\_gryn\\b.vst");
    ASSERT_EQ(WriteJobPathKeys(context, 4, nullptr), 1);
    EXPECT_EQ(Ini(ini, section, u"BatchInstVst"), u"<none>");
    EXPECT_EQ(Ini(ini, section, u"DefaultVst"), u"C:\\_gryn\\b.vst");

    // A kind that stores a path needs one, 5 is not an accepted kind, and without a context there
    // is no INI to write to. Each of these returns 0.
    EXPECT_EQ(WriteJobPathKeys(context, 1, nullptr), 0);
    EXPECT_EQ(WriteJobPathKeys(context, 5, u"x"), 0);
    EXPECT_EQ(WriteJobPathKeys(nullptr, 0, nullptr), 0);
}

// Puts the same text into two password fields, saves, and then searches every regular file below
// the simulated machine's root. A new place where the save writes its data is covered without a
// change here, as long as it lies below that root.
TEST_F(InstallDefaultsTest, TheJobPathSaveLeavesNoSecretInTheClear) {
    const char secret[] = "Zq7Secret";
    ASSERT_TRUE(SetFieldText(context, FieldId::vdmJOBPassword, u"Zq7Secret"));
    ASSERT_TRUE(SetFieldText(context, FieldId::vdmUserCode, u"Zq7Secret"));
    // Saving with full rights means that a denied write can't be the reason why the text is not
    // found.
    AsAdministrator(true);
    ASSERT_EQ(WriteJobPathKeys(context, 0, nullptr), 1);
    AsAdministrator(false);
    // Nothing in the machine (printer data, registry, INI files) holds the secret, in 8-bit or
    // UTF-16 form.
    const std::u16string wide = u"Zq7Secret";
    // Two bytes for each char16_t, in the order they have in memory, so that the search also finds
    // text stored as UTF-16.
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
        // is_regular_file follows links, so links need their own check. A target below the root is
        // visited under its own name anyway.
        if (!entry.is_regular_file() || entry.is_symlink()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(wideBytes), std::string::npos) << entry.path();
    }
}

// The call does not make the user's data folder itself: it returns 0 until the folder exists.
// After that the two keys point to VMP and PREVIEW inside it.
TEST_F(InstallDefaultsTest, JobFoldersAreTheUsersDataFolder) {
    WCHAR ini[kEnginePathChars] = {};
    WCHAR folder[kEnginePathChars] = {};
    ASSERT_TRUE(GetSettingsIniPath(ini, kEnginePathChars, 1, printer, nullptr));
    PrinterUserDataDir(printer, folder, kEnginePathChars);
    // Before the user's data folder exists nothing can be written.
    EXPECT_EQ(CreateJobFolders(printer), 0);
    std::filesystem::create_directories(machine.Host(folder));
    ASSERT_EQ(CreateJobFolders(printer), 1);
    EXPECT_EQ(Ini(ini, PrinterName(), u"DrvDefJobMergePath"), std::u16string(folder) + u"\\VMP");
    EXPECT_EQ(Ini(ini, PrinterName(), u"DrvDefPreviewPath"), std::u16string(folder) + u"\\PREVIEW");
    EXPECT_EQ(CreateJobFolders(nullptr), 0);
}

class ModelDatabaseTest : public InstallDefaultsTest {
  protected:
    std::u16string Database() const { return u"C:\\Windows\\system32\\kesdb.ini"; }
    std::u16string InstallerIni() const { return machine.DriverFolder() + u"QCINST.INI"; }
    std::u16string Db(const std::u16string& model, const std::u16string& key) {
        return Ini(Database(), model, key);
    }
};

// The 32 at the end of the installer's keys is dropped on the way: LoadDll32 is stored as LoadDll
// and Version32 as Version.
TEST_F(ModelDatabaseTest, TheSingleModelGetsThePackageLibrary) {
    Write(InstallerIni(), u"tallix Pro Q710", u"LoadDll32", u"PRNLD32.dll");
    Write(InstallerIni(), u"tallix Pro Q710", u"Version32", u"6.62");
    ASSERT_EQ(RegisterModelDlls(context), 1);
    EXPECT_EQ(Db(u"tallix Pro Q710", u"LoadDll"), u"PRNLD32.dll");
    EXPECT_EQ(Db(u"tallix Pro Q710", u"ResDll"), u"LX50d64.dll");
    EXPECT_EQ(Db(u"tallix Pro Q710", u"Version"), u"6.62");

    // No model named: nothing.
    Write(ModelIni(), u"Models", machine.Printer().driverName, u"");
    EXPECT_EQ(RegisterModelDlls(context), 0);
    EXPECT_EQ(RegisterAllModelDlls(context), 0);
}

// Each value is judged by itself. ModelB loses both of its libraries but still gets Version 3, and
// the call returns 1. A library name has to be a bare file name ending in .dll, with upper or
// lower case accepted.
TEST_F(ModelDatabaseTest, ListedModelsTakeOnlyPlainLibraryNames) {
    const std::u16string driver = machine.Printer().driverName;
    Write(ModelIni(), u"Models1", driver, u"ModelA");
    // The blanks in front of the name must be cut off, or the sections called ModelB would not be
    // found.
    Write(ModelIni(), u"Models2", driver, u"   ModelB");
    Write(ModelIni(), u"Models3", driver, u"ModelC");
    Write(InstallerIni(), u"ModelA", u"LoadDll32", u"LoadA.dll");
    Write(InstallerIni(), u"ModelA", u"Version32", u"1.2");
    Write(ModelIni(), u"ModelA", u"ResDll", u"ResA.DLL");
    Write(InstallerIni(), u"ModelB", u"LoadDll32", u"..\\evil.dll");
    Write(InstallerIni(), u"ModelB", u"Version32", u"3");
    Write(ModelIni(), u"ModelB", u"ResDll", u"C:\\x\\ResB.dll");
    Write(InstallerIni(), u"ModelC", u"LoadDll32", u"LoadC.exe");
    Write(ModelIni(), u"ModelC", u"ResDll", u"..");
    ASSERT_EQ(RegisterModelDlls(context), 1);
    EXPECT_EQ(Db(u"ModelA", u"LoadDll"), u"LoadA.dll");
    EXPECT_EQ(Db(u"ModelA", u"ResDll"), u"ResA.DLL");
    EXPECT_EQ(Db(u"ModelA", u"Version"), u"1.2");
    EXPECT_EQ(Db(u"ModelB", u"LoadDll"), u"<none>");
    EXPECT_EQ(Db(u"ModelB", u"ResDll"), u"<none>");
    EXPECT_EQ(Db(u"ModelB", u"Version"), u"3");
    EXPECT_EQ(Db(u"ModelC", u"LoadDll"), u"<none>");
    EXPECT_EQ(Db(u"ModelC", u"ResDll"), u"<none>");
    std::vector<std::u16string> refused;
    for (const PathRefusal& r : RefusedPaths()) {
        refused.push_back(r.path);
    }
    // Compares the order as well as the content: model by model, with LoadDll before ResDll. A
    // change in the order of registration would show up here.
    EXPECT_EQ(refused,
              (std::vector<std::u16string>{u"..\\evil.dll", u"C:\\x\\ResB.dll", u"LoadC.exe", u".."}));

    // Registered again only when a value differs (without regard to case).
    Write(Database(), u"ModelA", u"LoadDll", u"LOADA.DLL");
    ASSERT_EQ(RegisterAllModelDlls(context), 1);
    // Still in capitals, which proves that nothing was written: names that differ only in case
    // count as equal.
    EXPECT_EQ(Db(u"ModelA", u"LoadDll"), u"LOADA.DLL");
    Write(Database(), u"ModelB", u"Version", u"9");
    ASSERT_EQ(RegisterAllModelDlls(context), 1);
    EXPECT_EQ(Db(u"ModelB", u"Version"), u"3");
    // Only ModelB's version differed, yet ModelA's entry is back in its original spelling. One
    // difference is enough to write the other models again too.
    EXPECT_EQ(Db(u"ModelA", u"LoadDll"), u"LoadA.dll");
}

// A link in place of the database stops the registration with 0. The target is read directly as a
// host file, past the INI functions, so a write through the link would be seen.
TEST_F(ModelDatabaseTest, ADatabaseThatIsALinkIsNotWritten) {
    const std::string target = machine.Root() + "/other.ini";
    machine.WriteHostFile(target, "");
    std::filesystem::create_symlink(target, machine.Host(Database()));
    EXPECT_EQ(RegisterModelDlls(context), 0);
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "");
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
}

} // namespace
