// The printer install event on the demo printer: what each event type writes, the caller's
// devmode, the install programs and store batches, the folder keys an installer leaves in INI
// files, and the adoption of a renamed printer's settings.
#include "install/batch_install.h"
#include "install/install_events.h"
#include "printer_data/safe_paths.h"
#include "ui_library_policy.h"
#include "ui_services_fixture.h"

#include "platform/machine.h"
#include "settings/engine/engine_start.h"
#include "platform/store_batch.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;
using gryn::test::Utf8;

const std::u16string kDriverKey = u"SOFTWARE\\KESMO\\GrynDrv";

class InstallEventsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ClearRefusedPaths();
        // The shared data folder, as the driver's installation makes it; the event runs with the
        // rights of the spooler.
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        AsAdministrator(true);
    }
    std::u16string PrinterName() const { return machine.Printer().name; }
    std::u16string SettingsIni() { return std::u16string(ContextIniPath(context)); }
    void DeleteData(const std::u16string& name) { DeletePrinterDataW(printer, name.c_str()); }
    std::string DriverValue(const std::u16string& name) { return Registry(kDriverKey, name); }
    void DeleteDriverValue(const std::u16string& name) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriverKey.c_str(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, name.c_str());
            RegCloseKey(key);
        }
    }
    static ULONGLONG WriteTime(const std::u16string& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME time{};
        if (h != INVALID_HANDLE_VALUE) {
            GetFileTime(h, nullptr, nullptr, &time);
            CloseHandle(h);
        }
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
    static void SetOldWriteTime(const std::u16string& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        const FILETIME old{0x12345678, 0x01D00000};
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &old));
        CloseHandle(h);
    }
};

// What each event type writes: the connection mark only for a connection, the model libraries'
// registration for an install, the installed printer's printer data, and the caller's devmode
// only for a default-devmode request (whole, and nothing past it).
TEST_F(InstallEventsTest, EachEventTypeWritesItsOwnMarks) {
    const std::u16string database = u"C:\\Windows\\system32\\kesdb.ini";
    const std::uint32_t devmodeSize = GetDevmodeSize();
    ASSERT_GT(devmodeSize, 220u);
    struct Case {
        int type;
        bool connectionMark; // "DrvInstVersion"
        bool registered;     // the model libraries in "kesdb.ini"
        bool installData;    // "HelpFileName", "BidiFlag"
        bool logFileName;    // "LogFileName"
        bool devmode;
    };
    const Case cases[] = {
        {kInstallEventDefaultDevmode, false, true, true, true, true},
        {kInstallEventInitialise, false, true, true, true, false},
        {kInstallEventConnection, true, false, false, false, false},
        {kInstallEventAfterConversion, false, true, true, true, true},
        {kInstallEventUserFiles, false, false, false, false, false},
        {kInstallEventFirstUse, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        WritePrivateProfileStringW(PrinterName().c_str(), u"DrvInstVersion", nullptr, SettingsIni().c_str());
        DeleteFileW(database.c_str());
        for (const char16_t* name : {u"HelpFileName", u"BidiFlag", u"LogFileName"}) {
            DeleteData(name);
        }
        std::vector<BYTE> out(devmodeSize + 64, 0xCC);
        EXPECT_EQ(OnPrinterInstallEvent(printer, out.data(), static_cast<DWORD>(out.size()), c.type), 1);
        EXPECT_EQ(Ini(SettingsIni(), PrinterName(), u"DrvInstVersion"),
                  c.connectionMark ? u"6.62" : u"<none>");
        EXPECT_EQ(Ini(database, u"tallix Pro Q710", u"ResDll") != u"<none>", c.registered);
        EXPECT_EQ(Data(u"HelpFileName") != "<missing>", c.installData);
        EXPECT_EQ(Data(u"BidiFlag"), c.installData ? Dword(0) : "<missing>");
        EXPECT_EQ(Data(u"LogFileName") != "<missing>", c.logFileName);
        WORD dmSize = 0;
        std::memcpy(&dmSize, out.data() + 68, sizeof dmSize);
        EXPECT_EQ(dmSize, c.devmode ? 220 : 0xCCCC);
        EXPECT_EQ(std::vector<BYTE>(out.begin() + devmodeSize, out.end()), std::vector<BYTE>(64, 0xCC));
        EXPECT_EQ(LastInstallEventFailedSteps() & kInstallFailedDevmode, 0u);
    }
}

// A devmode buffer too small for the devmode gets nothing, and the event says so; a type the
// event does not know, or a printer it cannot use, changes nothing.
TEST_F(InstallEventsTest, ShortDevmodeBufferAndBadArgumentsAreRefused) {
    const std::uint32_t devmodeSize = GetDevmodeSize();
    std::vector<BYTE> out(devmodeSize, 0xCC);
    SetLastError(0);
    EXPECT_EQ(OnPrinterInstallEvent(printer, out.data(), devmodeSize - 1, kInstallEventDefaultDevmode), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_NE(LastInstallEventFailedSteps() & kInstallFailedDevmode, 0u);
    EXPECT_EQ(out, std::vector<BYTE>(devmodeSize, 0xCC));
    EXPECT_NE(Data(u"HelpFileName"), "<missing>") << "the install itself ran";

    // Without a buffer a default-devmode event is an install like any other.
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventDefaultDevmode), 1);
    EXPECT_EQ(LastInstallEventFailedSteps() & kInstallFailedDevmode, 0u);

    DeleteData(u"HelpFileName");
    for (int type : {3, 4, -1, 8}) {
        SetLastError(0);
        EXPECT_EQ(OnPrinterInstallEvent(printer, out.data(), devmodeSize, type), 0) << type;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << type;
    }
    EXPECT_EQ(OnPrinterInstallEvent(nullptr, out.data(), devmodeSize, kInstallEventDefaultDevmode), 0);
    EXPECT_EQ(Data(u"HelpFileName"), "<missing>");
    EXPECT_EQ(out, std::vector<BYTE>(devmodeSize, 0xCC));
}

// A step that fails does not fail the event, but the event says which: a plain user cannot
// write the printer's data.
TEST_F(InstallEventsTest, FailedStepsAreReported) {
    AsAdministrator(false);
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    EXPECT_NE(LastInstallEventFailedSteps() & kInstallFailedPrinterData, 0u);
    EXPECT_EQ(Data(u"HelpFileName"), "<missing>");
    AsAdministrator(true);
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    EXPECT_EQ(LastInstallEventFailedSteps() & kInstallFailedPrinterData, 0u);
}

// The install programs release the global mutex while they run; a thread inside a store batch
// cannot give up the batch's store-write lock, so the event does not run them there and says so.
TEST_F(InstallEventsTest, InstallProgramsDoNotRunInsideAStoreBatch) {
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    EXPECT_EQ(LastInstallEventFailedSteps() & kInstallFailedExpandFiles, 0u);

    ASSERT_TRUE(GrynBeginStoreBatch());
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    EXPECT_NE(LastInstallEventFailedSteps() & kInstallFailedExpandFiles, 0u);
    EXPECT_TRUE(GrynIsStoreBatchOpen()) << "the caller's batch is still the caller's";
    EXPECT_TRUE(GrynEndStoreBatch(TRUE));
}

class FolderKeysTest : public InstallEventsTest {
  protected:
    void SetUp() override {
        InstallEventsTest::SetUp();
        std::filesystem::create_directories(machine.Host(u"C:\\Data"));
    }
    // Writes the section's keys (a null value leaves the key out) and answers the INI's path.
    std::u16string Keys(const char16_t* folder, const char16_t* client) {
        const std::u16string ini = u"C:\\_gryn\\keys.ini";
        WritePrivateProfileStringW(PrinterName().c_str(), nullptr, nullptr, ini.c_str());
        WritePrivateProfileStringW(PrinterName().c_str(), u"Other", u"1", ini.c_str());
        if (folder) {
            WritePrivateProfileStringW(PrinterName().c_str(), u"GRYNDirectory", folder, ini.c_str());
        }
        if (client) {
            WritePrivateProfileStringW(PrinterName().c_str(), u"GRYNDirectoryClient", client, ini.c_str());
        }
        return ini;
    }
};

// "GRYNDirectory": the system prefixes expanded, "_gryn" appended to a folder that exists with
// room to spare, an empty value stored as empty, a missing one or "*" not stored; the key goes
// from the INI in every case and the INI keeps its last-write time.
TEST_F(FolderKeysTest, DataFolderKeyValues) {
    const std::u16string deep = u"C:\\Data\\" + std::u16string(204, u'd'); // 212 characters
    const std::u16string deeper = deep + u"d";                             // 213 characters
    std::filesystem::create_directories(machine.Host(deep));
    std::filesystem::create_directories(machine.Host(deeper));
    std::filesystem::create_directories(machine.Host(u"C:\\Windows\\Data"));
    struct Case {
        const char16_t* value; // null: no key
        std::string stored;    // the registry value's bytes, or "<missing>"
    };
    const Case cases[] = {
        {u"C:\\Data", Bytes(u"C:\\Data\\_gryn")},
        {u"C:\\Data\\", Bytes(u"C:\\Data\\_gryn")},
        {u"%systemdrive%\\Data", Bytes(u"C:\\Data\\_gryn")},
        {u"%SYSTEMROOT%\\Data", Bytes(u"C:\\Windows\\Data\\_gryn")},
        {u"", Bytes(u"")},
        {u"*", "<missing>"},
        {nullptr, "<missing>"},
        {u"C:\\Missing", "<missing>"},
        {deep.c_str(), Bytes(deep + u"\\_gryn")}, // 213 + 46 < 260
        {deeper.c_str(), "<missing>"},            // 214 + 46 is not below 260
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? Utf8(c.value) : "no key");
        DeleteDriverValue(u"_GRYNDirectory");
        const std::u16string ini = Keys(c.value, nullptr);
        SetOldWriteTime(ini);
        const ULONGLONG before = WriteTime(ini);
        EXPECT_EQ(ApplyDataFolderKeys(printer, PrinterName().c_str(), ini.c_str()), 1);
        EXPECT_EQ(DriverValue(u"_GRYNDirectory"), c.stored);
        EXPECT_EQ(Ini(ini, PrinterName(), u"GRYNDirectory"), u"<none>");
        EXPECT_EQ(Ini(ini, PrinterName(), u"Other"), u"1");
        EXPECT_EQ(WriteTime(ini), before);
    }
    EXPECT_TRUE(RefusedPaths().empty());
}

// The spool folder keys the install takes beside the data folder keys: 21 characters stay free
// below the path limit, an empty folder clears the machine's value only with "SpoolDirectoryAll"
// "ON", and the INI keeps its last-write time.
TEST_F(FolderKeysTest, SpoolFolderKeyValues) {
    const std::u16string at238 = u"C:\\Data\\" + std::u16string(230, u's');
    const std::u16string at239 = at238 + u"t";
    std::filesystem::create_directories(machine.Host(at238));
    std::filesystem::create_directories(machine.Host(at239));
    struct Case {
        const char16_t* folder; // null: no key
        const char16_t* all;    // null: no key
        std::string registry;
        std::string printerData;
    };
    const Case cases[] = {
        {at238.c_str(), nullptr, "<missing>", Bytes(at238)},
        {at238.c_str(), u"ON", Bytes(at238), "<missing>"},
        {at239.c_str(), u"ON", "<missing>", "<missing>"}, // 239 + 21 is not below 260
        {u"", u"ON", Bytes(u""), "<missing>"},
        {u"", u"OFF", "<missing>", "<missing>"},
        {nullptr, u"ON", "<missing>", "<missing>"},
        {u"*", u"ON", "<missing>", "<missing>"},
        {u"C:\\Data", u"on", "<missing>", Bytes(u"C:\\Data")}, // only "ON" itself means the machine
    };
    const std::u16string ini = u"C:\\_gryn\\spool.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder ? Utf8(c.folder).substr(0, 20) : "no key");
        DeleteDriverValue(u"SpoolDirectory");
        DeleteData(u"SpoolDirectory");
        WritePrivateProfileStringW(PrinterName().c_str(), u"Other", u"1", ini.c_str());
        WritePrivateProfileStringW(PrinterName().c_str(), u"SpoolDirectory", c.folder, ini.c_str());
        WritePrivateProfileStringW(PrinterName().c_str(), u"SpoolDirectoryAll", c.all, ini.c_str());
        SetOldWriteTime(ini);
        const ULONGLONG before = WriteTime(ini);
        EXPECT_EQ(ApplySpoolFolderKeys(ini.c_str(), PrinterName().c_str(), context), 1);
        EXPECT_EQ(DriverValue(u"SpoolDirectory"), c.registry);
        EXPECT_EQ(Data(u"SpoolDirectory"), c.printerData);
        EXPECT_EQ(Ini(ini, PrinterName(), u"SpoolDirectory"), u"<none>");
        EXPECT_EQ(Ini(ini, PrinterName(), u"SpoolDirectoryAll"), u"<none>");
        EXPECT_EQ(WriteTime(ini), before);
    }
}

// "%SYSTEMDRIVE%" is the drive of the Windows directory, wherever that lies.
TEST_F(FolderKeysTest, SystemDriveIsTheWindowsDirectorysDrive) {
    std::filesystem::create_directories(machine.Host(u"D:\\Data"));
    machine.Set("System", "WindowsDir", "D:\\Windows");
    const std::u16string ini = Keys(u"%SystemDrive%\\Data", nullptr);
    EXPECT_EQ(ApplyDataFolderKeys(printer, PrinterName().c_str(), ini.c_str()), 1);
    EXPECT_EQ(DriverValue(u"_GRYNDirectory"), Bytes(u"D:\\Data\\_gryn"));
}

// Values that name no folder of ours, or would be taken cut short, are refused and reported; the
// key still goes.
TEST_F(FolderKeysTest, HostileDataFolderValuesAreRefused) {
    const std::filesystem::path outside =
        std::filesystem::path(machine.Host(u"C:\\")).parent_path().parent_path() / "outside-folder";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directory_symlink(outside, machine.Host(u"C:\\Data\\link"));
    // A value longer than a path whose first 259 characters name a folder that exists.
    const std::u16string prefix = u"C:\\Data\\" + std::u16string(251, u'p');
    std::filesystem::create_directories(machine.Host(prefix));
    const std::u16string tooLong = prefix + u"\\" + std::u16string(40, u'q');
    for (const std::u16string& value :
         {std::u16string(u"C:\\Data\\..\\Windows"), std::u16string(u"\\\\server\\share"),
          std::u16string(u"C:\\Data\\link"), std::u16string(u"C:\\Data\\CON"), std::u16string(u"Data"),
          std::u16string(u"%SYSTEMDRIVE%"), tooLong}) {
        SCOPED_TRACE(Utf8(value));
        DeleteDriverValue(u"_GRYNDirectory");
        ClearRefusedPaths();
        const std::u16string ini = Keys(value.c_str(), nullptr);
        EXPECT_EQ(ApplyDataFolderKeys(printer, PrinterName().c_str(), ini.c_str()), 1);
        EXPECT_EQ(DriverValue(u"_GRYNDirectory"), "<missing>");
        EXPECT_EQ(RefusedPaths().size(), 1u);
        EXPECT_EQ(Ini(ini, PrinterName(), u"GRYNDirectory"), u"<none>");
    }
    std::filesystem::remove_all(outside);
}

// "GRYNDirectoryClient" goes to printer data unchanged, only for a local printer; the key goes in
// every case.
TEST_F(FolderKeysTest, ClientFolderKeyOnlyForALocalPrinter) {
    std::u16string ini = Keys(nullptr, u"E:\\Client Data\\");
    EXPECT_EQ(ApplyDataFolderKeys(printer, PrinterName().c_str(), ini.c_str()), 1);
    EXPECT_EQ(Data(u"_GRYNDirectoryClient"), Bytes(u"E:\\Client Data\\"));
    EXPECT_EQ(DataType(u"_GRYNDirectoryClient"), static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Ini(ini, PrinterName(), u"GRYNDirectoryClient"), u"<none>");

    DeleteData(u"_GRYNDirectoryClient");
    // A value longer than a path is dropped, not stored cut short.
    const std::u16string tooLong = u"E:\\" + std::u16string(300, u'c');
    for (const char16_t* value : {u"*", u"", u"C:\\x\\..\\..", u"%SYSTEMDRIVE%\\Data", tooLong.c_str()}) {
        ini = Keys(nullptr, value);
        EXPECT_EQ(ApplyDataFolderKeys(printer, PrinterName().c_str(), ini.c_str()), 1);
        EXPECT_EQ(Data(u"_GRYNDirectoryClient"), "<missing>") << Utf8(value);
        EXPECT_EQ(Ini(ini, PrinterName(), u"GRYNDirectoryClient"), u"<none>");
    }

    gryn::machine::PrinterSetup setup;
    setup.printerName = u"\\\\PRINTSRV\\Floor 2";
    setup.driverName = machine.Printer().driverName;
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    HANDLE remote = nullptr;
    ASSERT_TRUE(OpenPrinterW(setup.printerName.data(), &remote, nullptr));
    ini = Keys(nullptr, u"E:\\Client");
    EXPECT_EQ(ApplyDataFolderKeys(remote, PrinterName().c_str(), ini.c_str()), 1);
    EXPECT_EQ(Ini(ini, PrinterName(), u"GRYNDirectoryClient"), u"<none>");
    DWORD type = 0;
    DWORD needed = 0;
    EXPECT_NE(GetPrinterDataW(remote, u"_GRYNDirectoryClient", &type, nullptr, 0, &needed),
              static_cast<DWORD>(ERROR_MORE_DATA));
    ClosePrinter(remote);
}

// The event takes the keys of "GRYN.ini" and of the model INI, and the batch INI that holds none
// is neither created nor touched.
TEST_F(FolderKeysTest, TheEventTakesTheBatchAndModelIniKeys) {
    WCHAR path[MAX_PATH] = {};
    ASSERT_NE(BatchIniPath(path, MAX_PATH), nullptr);
    const std::u16string batchIni = path;
    EXPECT_EQ(ApplyBatchIniFolderKeys(printer, PrinterName().c_str()), 1);
    EXPECT_FALSE(FileExists(batchIni));

    const std::u16string modelIni = machine.DriverFolder() + u"PRNDV172.ini";
    ASSERT_TRUE(WritePrivateProfileStringW(PrinterName().c_str(), u"GRYNDirectoryClient", u"F:\\Clients",
                                           modelIni.c_str()));
    ASSERT_TRUE(
        WritePrivateProfileStringW(PrinterName().c_str(), u"GRYNDirectory", u"C:\\Data", batchIni.c_str()));
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    EXPECT_EQ(DriverValue(u"_GRYNDirectory"), Bytes(u"C:\\Data\\_gryn"));
    EXPECT_EQ(Data(u"_GRYNDirectoryClient"), Bytes(u"F:\\Clients"));
    EXPECT_EQ(Ini(modelIni, PrinterName(), u"GRYNDirectoryClient"), u"<none>");
    EXPECT_EQ(Ini(batchIni, PrinterName(), u"GRYNDirectory"), u"<none>");
    EXPECT_TRUE(FileExists(u"C:\\Data\\_gryn")) << "the data folder is made where the key says";
    EXPECT_EQ(LastInstallEventFailedSteps() & (kInstallFailedFolderKeys | kInstallFailedDataFolder), 0u);
}

// A model whose hidden function vdmHidden2Func7 is on by default: its install removes the default
// data folder once the data moved elsewhere.
class DataFolderMoveTest : public ::testing::Test {
  protected:
    DataFolderMoveTest()
        // A data file of its own name: the process keeps each compiled model under its data file's path.
        : machine(gryn::test::TestPrinter{.dataFile = u"MOVEDATA.GRD",
                                          .modelAppendix = "*OpenUI *VPD_HiddenFunc39: Boolean\n"
                                                           "*VPD_HiddenFunc39 True: \"\"\n"
                                                           "*VPD_HiddenFunc39 False: \"\"\n"
                                                           "*DefaultVPD_HiddenFunc39: True\n"
                                                           "*CloseUI: *VPD_HiddenFunc39\n"}) {}
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        machine.Set("Identity", "Administrator", "1");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        std::ofstream(machine.Host(u"C:\\_gryn\\PRNCM171.ini")) << "[a]\r\n";
    }
    void TearDown() override {
        ClosePrinter(printer);
        EngineProcessDetach();
        SelectEngineBuild(EngineBuild::Shared);
    }
    static void SetDataFolderValue(const std::u16string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDriverKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"_GRYNDirectory", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    bool DefaultFolderKept() const {
        return std::filesystem::exists(machine.Host(u"C:\\_gryn\\PRNCM171.ini"));
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
};

// The default folder stays while the data live there, and when the folder they moved to cannot be
// made; it goes once they live in the new folder.
TEST_F(DataFolderMoveTest, TheDefaultFolderGoesOnlyOnceTheDataMoved) {
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventDefaultDevmode), 1);
    EXPECT_TRUE(DefaultFolderKept()) << "no new folder named";

    SetDataFolderValue(u"C:\\Missing\\Deeper\\_gryn");
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventDefaultDevmode), 1);
    EXPECT_NE(LastInstallEventFailedSteps() & kInstallFailedDataFolder, 0u);
    EXPECT_TRUE(DefaultFolderKept()) << "the new folder could not be made";

    std::filesystem::create_directories(machine.Host(u"C:\\Data"));
    SetDataFolderValue(u"C:\\Data\\_gryn");
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventDefaultDevmode), 1);
    EXPECT_EQ(LastInstallEventFailedSteps() & kInstallFailedDataFolder, 0u);
    EXPECT_FALSE(DefaultFolderKept());
    EXPECT_FALSE(std::filesystem::exists(machine.Host(u"C:\\_gryn")));
    EXPECT_TRUE(std::filesystem::is_directory(machine.Host(u"C:\\Data\\_gryn")));
}

// A printer reached through a print server.
class RemotePrinterTest : public ::testing::Test {
  protected:
    RemotePrinterTest() : machine(gryn::test::TestPrinter{.name = u"\\\\PRINTSRV\\Remote Q710"}) {}
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        machine.Set("Identity", "Administrator", "1");
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        ClosePrinter(printer);
        EngineProcessDetach();
        SelectEngineBuild(EngineBuild::Shared);
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
};

// A connection's install marks the connection and registers nothing; a printer reached through a
// server never adopts another printer's common section.
TEST_F(RemotePrinterTest, ConnectionInstallAndNoAdoption) {
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventConnection), 1);
    SettingsContext* context =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(context, nullptr);
    const std::u16string name(PrinterNameOf(context));
    WCHAR version[32] = {};
    GetPrivateProfileStringW(name.c_str(), u"DrvInstVersion", u"", version, 32, ContextIniPath(context));
    EXPECT_EQ(std::u16string(version), u"6.62");
    WCHAR resDll[32] = {};
    GetPrivateProfileStringW(u"tallix Pro Q710", u"ResDll", u"", resDll, 32,
                             u"C:\\Windows\\system32\\kesdb.ini");
    EXPECT_EQ(std::u16string(resDll), u"");

    // An initialise event of a remote printer does not register the model libraries either.
    EXPECT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
    GetPrivateProfileStringW(u"tallix Pro Q710", u"ResDll", u"", resDll, 32,
                             u"C:\\Windows\\system32\\kesdb.ini");
    EXPECT_EQ(std::u16string(resDll), u"");

    std::u16string stored = u"Old Printer Name";
    ASSERT_EQ(SetPrinterDataW(printer, u"GRYNPrinterName", REG_SZ, reinterpret_cast<LPBYTE>(stored.data()),
                              static_cast<DWORD>((stored.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    ASSERT_TRUE(WritePrivateProfileStringW(stored.c_str(), u"Adopted", u"1", u"C:\\_gryn\\PRNCM171.ini"));
    EXPECT_EQ(CopyCommonIniSection(context), 0);
    WCHAR adopted[8] = {};
    GetPrivateProfileStringW(name.c_str(), u"Adopted", u"", adopted, 8, u"C:\\_gryn\\PRNCM171.ini");
    EXPECT_EQ(std::u16string(adopted), u"");
    DestroyContextEx(context, ReleaseType::kDestroy);
}

class CommonSectionTest : public InstallEventsTest {
  protected:
    std::u16string CommonIni() const { return u"C:\\_gryn\\PRNCM171.ini"; }
    std::u16string Common(const std::u16string& section, const std::u16string& key) {
        return Ini(CommonIni(), section, key);
    }
};

// A stored name that differs only in letter case is the same printer: nothing is adopted.
TEST_F(CommonSectionTest, SameNameInOtherCaseDoesNothing) {
    std::u16string other = PrinterName();
    for (char16_t& c : other) {
        c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    }
    ASSERT_NE(other, PrinterName());
    SetDataText(u"GRYNPrinterName", other);
    ASSERT_TRUE(WritePrivateProfileStringW(other.c_str(), u"Adopted", u"1", CommonIni().c_str()));
    const ContextKind kind = ContextKindWord(context);
    EXPECT_EQ(CopyCommonIniSection(context), 0);
    EXPECT_EQ(DataText(u"GRYNPrinterName"), other);
    EXPECT_EQ(ContextKindWord(context), kind);
    // The INI's sections are found without regard to case: the one section is still the old one.
    WCHAR names[256] = {};
    GetPrivateProfileSectionNamesW(names, 256, CommonIni().c_str());
    EXPECT_EQ(std::u16string(names), other);
}

// A renamed printer adopts the common section of its old name, however large, and the kind word
// is its own again afterwards.
TEST_F(CommonSectionTest, RenamedPrinterAdoptsTheSectionWhole) {
    const std::u16string old = u"Old Printer Name";
    SetDataText(u"GRYNPrinterName", old);
    std::string text = "[" + Utf8(old) + "]\r\n";
    for (int i = 0; i < 2000; ++i) {
        text += "Key" + std::to_string(i) + "=Value number " + std::to_string(i) + "\r\n";
    }
    ASSERT_GT(text.size(), 30720u + 1000u);
    ASSERT_TRUE(PutFile(CommonIni(), text));
    const ContextKind kind = ContextKindWord(context);
    const int result = CopyCommonIniSection(context);
    EXPECT_EQ(ContextKindWord(context), kind);
    EXPECT_EQ(Common(PrinterName(), u"Key0"), u"Value number 0");
    EXPECT_EQ(Common(PrinterName(), u"Key1999"), u"Value number 1999") << "never cut short";
    EXPECT_EQ(Common(old, u"Key1999"), u"Value number 1999");
    // The names in printer data follow when the install stamp was written.
    EXPECT_EQ(DataText(u"GRYNPrinterName") == PrinterName(), result == 1);
}

// A printer reached through a server, or with a client name, never adopts another's settings.
TEST_F(CommonSectionTest, ConnectionsDoNothing) {
    SetDataText(u"GRYNPrinterName", u"Old Printer Name");
    ASSERT_TRUE(WritePrivateProfileStringW(u"Old Printer Name", u"Adopted", u"1", CommonIni().c_str()));
    SetDataText(u"ClientName", u"CLIENT7");
    EXPECT_EQ(HasClientName(context), 1);
    EXPECT_EQ(HasClientNameP(printer), 1);
    EXPECT_EQ(CopyCommonIniSection(context), 0);
    EXPECT_EQ(Common(PrinterName(), u"Adopted"), u"<none>");
    SetDataText(u"ClientName", u"");
    EXPECT_EQ(HasClientName(context), 0);
    EXPECT_EQ(HasClientName(nullptr), 0);
    EXPECT_EQ(CopyCommonIniSection(nullptr), 0);
}

} // namespace
