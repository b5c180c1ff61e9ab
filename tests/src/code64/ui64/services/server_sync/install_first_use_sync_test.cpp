// A printer's life on a terminal server with the status service, end to end: the initialise
// event with its install stamp, the first use of one user, a reinstall stamp and that user again,
// a second user, and a reinstall with the administrator's change. After each step every mark the steps leave
// is compared whole: the printer sections of the shared and the users' settings INI, the printer data, the
// service's markers, the folders made and the calls the service received.
#include "install/first_use.h"
#include "install/install_stamp.h"
#include "install/install_events.h"
#include "server_sync/server_sync.h"
#include "server_sync_fixture.h"

#include "contexts/environment_ui.h"
#include "contexts/ui_text.h"

#include "platform/machine.h"
#include "settings/core/environment.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

using namespace gryn::ui;

namespace {

using gryn::test::ServerSyncTest;
using gryn::test::Utf8;

// The keys of a printer section that the install, the stamps and the first use write.
const char16_t* const kMarkKeys[] = {
    u"DrvInstTime",     u"DrvFirstInstTime", u"DrvInstType",   u"DrvInstVersion",   u"VstVersion",
    u"PackInstallDone", u"BatchInstallDone", u"PresetRefresh", u"TSIniCorrectDone", u"LocalLowCorrectDone"};
// The printer data values the install event and the synchronisation write.
const char16_t* const kDataNames[] = {u"DscomConnection", u"DscomIni",        u"PresetRefresh",
                                      u"GRYNPrinterName", u"DriverName",      u"HelpFileName",
                                      u"LogFileName",     u"BidiFlag",        u"BidiExFlag",
                                      u"BidiFunc",        u"BatchInstallDone"};

// A server holding a device-query INI and a settings INI that lists one preset.
constexpr char kServer[] = "kind 18\n"
                           "name \\\\server\\GRYN-S\n"
                           "file %SystemDrive%\\_gryn\\PRNCM171.ini\n"
                           "[\\\\server\\GRYN-S]\n"
                           "BidiFlag=1\n"
                           "end\n"
                           "file %SystemDrive%\\_gryn\\PRNDV170.ini\n"
                           "[\\\\server\\GRYN-S]\n"
                           "Count=1\n"
                           "PresetList0=D:\\lists\\user0001.vst\n"
                           "PresetList0Name=Server preset\n"
                           "end\n"
                           "file D:\\lists\\user0001.vst\n"
                           "[x]\n"
                           "setname=Server preset\n"
                           "end\n";

class InstallToFirstUseTest : public ServerSyncTest {
  protected:
    void SetUp() override {
        machine.Set("Clock", "SystemTime", "2026-03-01 10:00:00");
        ResetEnvironmentForTests();
        ServerSyncTest::SetUp();
        ServiceAvailable();
        name = machine.Printer().name;
        WCHAR path[MAX_PATH] = {};
        ASSERT_EQ(GetSettingsIniPath(path, MAX_PATH, 0, printer, nullptr), 1);
        sharedIni = path;
        iniName = sharedIni.substr(sharedIni.rfind(u'\\') + 1);
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        for (const char16_t* user : {u"C:\\Users\\alice", u"C:\\Users\\bob"}) {
            std::filesystem::create_directories(machine.Host(user));
        }
        ClearCalls();
    }
    void TearDown() override {
        ServerSyncTest::TearDown();
        ResetEnvironmentForTests();
    }

    // The initialise event against the server, with the spooler's rights and the install in
    // progress, as the printer-event entry runs it, then the shared install stamp.
    void Install() {
        Script(kServer);
        AsAdministrator(true);
        {
            InstallInProgressScope installing;
            ASSERT_EQ(OnPrinterInstallEvent(printer, nullptr, 0, kInstallEventInitialise), 1);
            EXPECT_EQ(LastInstallEventFailedSteps(), 0u);
        }
        ASSERT_EQ(WriteInstallStamp(printer, 1, 2), 1);
        AsAdministrator(false);
    }
    // Runs the work on a thread of its own acting as the user (no administrator).
    static void AsUser(const std::u16string& user, const std::function<void()>& work) {
        std::thread thread([&] {
            gryn::machine::SetThreadIdentity(user, false);
            work();
            gryn::machine::ClearThreadIdentity();
        });
        thread.join();
    }
    // The user's files state before and after the user's setup, and the setup's answer.
    std::tuple<std::uint16_t, int, std::uint16_t> SetUpAs(const std::u16string& user) {
        std::uint16_t before = 0xFF;
        std::uint16_t after = 0xFF;
        int answer = -1;
        AsUser(user, [&] {
            GetUserFilesStateP(printer, &before);
            answer = EnsureUserSetup(printer);
            GetUserFilesStateP(printer, &after);
        });
        return {before, answer, after};
    }
    std::u16string UserIni(const std::u16string& user) const {
        return u"C:\\Users\\" + user + u"\\_gryn\\" + iniName;
    }

    // The mark keys of the printer section present in the INI, "key=value" in the order above.
    std::vector<std::string> Marks(const std::u16string& ini) const {
        std::vector<std::string> marks;
        for (const char16_t* key : kMarkKeys) {
            const std::u16string value = Ini(ini, name, key);
            if (value != u"<none>") {
                marks.push_back(Utf8(key) + "=" + Utf8(value));
            }
        }
        return marks;
    }
    // "VstVersion" and "LocalLowCorrectDone" of the language section, "key=value" when present.
    static std::vector<std::string> LanguageMarks(const std::u16string& ini, const std::u16string& language) {
        std::vector<std::string> marks;
        for (const char16_t* key : {u"VstVersion", u"LocalLowCorrectDone"}) {
            const std::u16string value = Ini(ini, language, key);
            if (value != u"<none>") {
                marks.push_back(Utf8(key) + "=" + Utf8(value));
            }
        }
        return marks;
    }
    // The printer data values present, "name=" and the bytes in hexadecimal.
    std::vector<std::string> DataValues() {
        std::vector<std::string> values;
        for (const char16_t* value : kDataNames) {
            const std::string bytes = Data(value);
            if (bytes != "<missing>") {
                values.push_back(Utf8(value) + "=" + Hex(bytes));
            }
        }
        return values;
    }
    // The bytes of a text with its terminator.
    static std::string Bytes(const std::u16string& text) {
        return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
    }
    static std::string Hex(const std::string& bytes) {
        std::string text;
        char two[3] = {};
        for (unsigned char c : bytes) {
            std::snprintf(two, sizeof two, "%02X", c);
            text += two;
        }
        return text;
    }
    // Every folder and file under the Windows folder given, as relative host paths, sorted.
    std::vector<std::string> Tree(const std::u16string& folder) const {
        std::vector<std::string> entries;
        const std::filesystem::path root = machine.Host(folder);
        if (!std::filesystem::exists(root)) {
            return entries;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            entries.push_back(std::filesystem::relative(entry.path(), root).string() +
                              (entry.is_directory() ? "/" : ""));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    std::u16string name, sharedIni, iniName;
};

TEST_F(InstallToFirstUseTest, InstallThenTwoUsersAndTwoReinstalls) {
    const std::string version = Utf8(WView(DriverRecordText(context, EngineDriverSlot::kDriverVersion)));
    const std::u16string language(WView(ContextLanguageCode(context)));
    const std::u16string aliceIni = UserIni(u"alice");
    const std::u16string bobIni = UserIni(u"bob");
    const std::string printerName = Utf8(name);

    // 1. The initialise event and the shared install stamp.
    ASSERT_NO_FATAL_FAILURE(Install());

    const std::vector<std::string> installed = {"DrvInstTime=20260301100000",
                                                "DrvFirstInstTime=20260301100000", "DrvInstType=1",
                                                "DrvInstVersion=" + version, "PresetRefresh=1"};
    EXPECT_EQ(Marks(sharedIni), installed);
    const std::vector<std::string> data = {"DscomConnection=01000000",
                                           "DscomIni=01000000",
                                           "PresetRefresh=01000000",
                                           "GRYNPrinterName=" + Hex(Bytes(name)),
                                           "DriverName=" + Hex(Bytes(machine.Printer().driverName)),
                                           "HelpFileName=" + Hex(Bytes(u"PRNDV1" + language + u".chm")),
                                           "LogFileName=" + Hex(Bytes(u"PRNDV100.log")),
                                           "BidiFlag=00000000",
                                           "BidiExFlag=00000000",
                                           "BidiFunc=00"};
    EXPECT_EQ(DataValues(), data);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{
                               "VMGetServerType", "VMSaveInformationClear", "VMPrintConfigConnectEx",
                               "VMClientOSType", "VMRegFileGetSize", "VMGetDataFile", "VMRegFileGetSize",
                               "VMGetDataFile", "VMRegFileGetSize", "VMGetDataFile", "<printer data>",
                               "VMPrintConfigDisConnect", "VMSetDevmode"}));
    const std::u16string copyFolder = u"C:\\_gryn\\" + name;
    EXPECT_EQ(Ini(copyFolder + u"\\" + iniName, u"dscom", u"DscomFlg"), u"1");
    EXPECT_EQ(FileBytes(copyFolder + u"\\user0001.vst"), "[x]\r\nsetname=Server preset\r\n");
    const std::vector<std::string> sharedFolder = {printerName + "/",
                                                   printerName + "/PRNCM171.ini",
                                                   printerName + "/PRNDV170.ini",
                                                   printerName + "/user0001.vst",
                                                   "PRNCM170.ini",
                                                   "PRNDV170.ini"};
    EXPECT_EQ(Tree(u"C:\\_gryn"), sharedFolder);
    EXPECT_EQ(Tree(u"C:\\Users"), (std::vector<std::string>{"alice/", "bob/", "user/"}));
    std::string sharedBytes = FileBytes(sharedIni);
    ClearCalls();

    // 2. The first use of alice: the user INI made from the shared one, stamped with the install.
    std::uint16_t before = 0xFF;
    std::uint16_t after = 0xFF;
    int answer = -1;
    std::tie(before, answer, after) = SetUpAs(u"alice");
    EXPECT_EQ(before, kUserFilesFirstUse);
    EXPECT_EQ(after, kUserFilesCurrent);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(FileBytes(sharedIni), sharedBytes) << "a user's first use leaves the shared INI alone";
    const std::vector<std::string> aliceFirst = {"DrvInstTime=20260301100000", "DrvInstType=1",
                                                 "DrvInstVersion=" + version, "PresetRefresh=1",
                                                 "LocalLowCorrectDone=1"};
    EXPECT_EQ(Marks(aliceIni), aliceFirst);
    const std::string settingsVersion = "VstVersion=" + std::to_string(DriverSettingsFileVersion());
    EXPECT_EQ(LanguageMarks(sharedIni, language), (std::vector<std::string>{settingsVersion}));
    EXPECT_EQ(LanguageMarks(aliceIni, language),
              (std::vector<std::string>{settingsVersion, "LocalLowCorrectDone=1"}));
    EXPECT_EQ(DataValues(), data);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Tree(u"C:\\_gryn"), sharedFolder);
    EXPECT_EQ(Tree(u"C:\\Users"),
              (std::vector<std::string>{"alice/", "alice/_gryn/", "alice/_gryn/" + Utf8(iniName), "bob/",
                                        "user/"}));

    // 3. A reinstall stamps the shared INI later: alice is brought up to it.
    machine.Set("Clock", "SystemTime", "2026-04-01 09:30:00");
    AsAdministrator(true);
    ASSERT_EQ(WriteInstallStamp(printer, 2, 0), 1);
    AsAdministrator(false);
    const std::vector<std::string> reinstalled = {"DrvInstTime=20260401093000",
                                                  "DrvFirstInstTime=20260301100000", "DrvInstType=2",
                                                  "DrvInstVersion=" + version, "PresetRefresh=1"};
    EXPECT_EQ(Marks(sharedIni), reinstalled);
    sharedBytes = FileBytes(sharedIni);
    std::tie(before, answer, after) = SetUpAs(u"alice");
    EXPECT_EQ(before, kUserFilesNewerInstall);
    EXPECT_EQ(after, kUserFilesCurrent);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(FileBytes(sharedIni), sharedBytes);
    const std::vector<std::string> aliceAgain = {"DrvInstTime=20260401093000", "DrvInstType=1",
                                                 "DrvInstVersion=" + version, "PresetRefresh=1",
                                                 "LocalLowCorrectDone=1"};
    EXPECT_EQ(Marks(aliceIni), aliceAgain);
    EXPECT_EQ(DataValues(), data);
    EXPECT_TRUE(Calls().empty());

    // 4. Bob: his own user INI, alice's left as it was.
    std::tie(before, answer, after) = SetUpAs(u"bob");
    EXPECT_EQ(before, kUserFilesFirstUse);
    EXPECT_EQ(after, kUserFilesCurrent);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(FileBytes(sharedIni), sharedBytes);
    EXPECT_EQ(Marks(aliceIni), aliceAgain);
    EXPECT_EQ(Marks(bobIni), aliceAgain) << "bob's stamp is the reinstall's time";
    EXPECT_EQ(LanguageMarks(bobIni, language),
              (std::vector<std::string>{settingsVersion, "LocalLowCorrectDone=1"}));
    EXPECT_EQ(Ini(copyFolder + u"\\" + iniName, u"dscom", u"DscomFlg"), u"1");
    // Each user's INI names only that user's folder, the shared one no user's.
    EXPECT_EQ(FileBytes(sharedIni).find("C:\\Users"), std::string::npos);
    EXPECT_EQ(FileBytes(aliceIni).find("bob"), std::string::npos);
    EXPECT_EQ(FileBytes(bobIni).find("alice"), std::string::npos);
    EXPECT_NE(FileBytes(bobIni).find("C:\\Users\\bob\\_gryn\\VMP"), std::string::npos);
    EXPECT_EQ(DataValues(), data);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Tree(u"C:\\_gryn"), sharedFolder);
    EXPECT_EQ(Tree(u"C:\\Users"),
              (std::vector<std::string>{"alice/", "alice/_gryn/", "alice/_gryn/" + Utf8(iniName), "bob/",
                                        "bob/_gryn/", "bob/_gryn/" + Utf8(iniName), "user/"}));

    // 5. Another reinstall with the administrator's change set: alice's files are reinitialised
    // (state 3), bob's stay as they were.
    const std::string bobBytes = FileBytes(bobIni);
    SetData(u"AdminChange", 1);
    machine.Set("Clock", "SystemTime", "2026-05-01 08:00:00");
    AsAdministrator(true);
    ASSERT_EQ(WriteInstallStamp(printer, 2, 0), 1);
    AsAdministrator(false);
    sharedBytes = FileBytes(sharedIni);
    std::tie(before, answer, after) = SetUpAs(u"alice");
    EXPECT_EQ(before, kUserFilesNewerInstallAdmin);
    EXPECT_EQ(after, kUserFilesCurrent);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(FileBytes(sharedIni), sharedBytes);
    EXPECT_EQ(Marks(aliceIni), (std::vector<std::string>{"DrvInstTime=20260501080000", "DrvInstType=1",
                                                         "DrvInstVersion=" + version, "PresetRefresh=1",
                                                         "LocalLowCorrectDone=1"}));
    EXPECT_EQ(FileBytes(bobIni), bobBytes);
    EXPECT_EQ(FileBytes(aliceIni).find("bob"), std::string::npos);
    EXPECT_EQ(DataValues(), data) << "a plain user's reinitialisation writes no printer data";
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Tree(u"C:\\_gryn"), sharedFolder);
}

// Two users whose first use runs at the same time after the install: each ends with a user INI
// of its own, stamped with the install, naming only its own folder, and the shared INI is left
// as the install made it.
TEST_F(InstallToFirstUseTest, TwoUsersAtTheSameTimeEachGetTheirOwnFiles) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::string sharedBytes = FileBytes(sharedIni);
    ClearCalls();

    std::uint16_t states[2] = {0xFF, 0xFF};
    int answers[2] = {-1, -1};
    const std::u16string users[2] = {u"alice", u"bob"};
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i] = std::thread([&, i] {
            gryn::machine::SetThreadIdentity(users[i], false);
            answers[i] = EnsureUserSetup(printer);
            GetUserFilesStateP(printer, &states[i]);
            gryn::machine::ClearThreadIdentity();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const std::string version = Utf8(WView(DriverRecordText(context, EngineDriverSlot::kDriverVersion)));
    const std::vector<std::string> stamped = {"DrvInstTime=20260301100000", "DrvInstType=1",
                                              "DrvInstVersion=" + version, "PresetRefresh=1",
                                              "LocalLowCorrectDone=1"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(Utf8(users[i]));
        EXPECT_EQ(answers[i], 1);
        EXPECT_EQ(states[i], kUserFilesCurrent);
        EXPECT_EQ(Marks(UserIni(users[i])), stamped);
        const std::string other = Utf8(users[1 - i]);
        EXPECT_EQ(FileBytes(UserIni(users[i])).find(other), std::string::npos);
    }
    EXPECT_EQ(FileBytes(sharedIni), sharedBytes);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Tree(u"C:\\Users"),
              (std::vector<std::string>{"alice/", "alice/_gryn/", "alice/_gryn/" + Utf8(iniName), "bob/",
                                        "bob/_gryn/", "bob/_gryn/" + Utf8(iniName), "user/"}));
}

// The sheets' refresh after the first use: the first user to open a sheet imports the server's
// preset into a list of its own, once for the synchronisation; a later user finds the copy marked
// done and imports nothing.
TEST_F(InstallToFirstUseTest, TheRefreshImportsTheServerListIntoTheFirstUsersOwnFilesOnce) {
    ASSERT_NO_FATAL_FAILURE(Install());
    const std::vector<std::string> data = DataValues();
    const std::u16string serverCopy = u"C:\\_gryn\\" + name + u"\\" + iniName;
    // The refresh of a user's sheet, after the user's first use or (for a user who never opened the
    // printer) bringing the user's files up itself.
    auto refresh = [&](const std::u16string& user, bool firstUseBefore) {
        int answer = -1;
        AsUser(user, [&] {
            if (firstUseBefore) {
                EXPECT_EQ(EnsureUserSetup(printer), 1);
            }
            SettingsContext* own = CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                                     ContextKind::kUserInterface);
            answer = own ? RefreshFromServer(own) : -2;
            DestroyContextEx(own, ReleaseType::kDestroy);
        });
        return answer;
    };
    ClearCalls();
    EXPECT_EQ(refresh(u"alice", true), 1);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"VMGetServerType"}));
    EXPECT_EQ(Ini(serverCopy, u"dscom", u"DscomFlg"), u"2");
    const std::u16string aliceIni = UserIni(u"alice");
    EXPECT_EQ(Ini(aliceIni, name, u"Count"), u"1");
    EXPECT_EQ(Ini(aliceIni, name, u"PresetList0"), u"C:\\Users\\alice\\_gryn\\user0001.vst");
    // A plain user cannot write printer data: "DscomIni" stays as the synchronisation left it and the
    // copy's "DscomFlg" alone records the import.
    EXPECT_EQ(DataValues(), data);
    EXPECT_EQ(Ini(sharedIni, name, u"Count"), u"<none>") << "the shared INI is no user's list";

    ClearCalls();
    EXPECT_EQ(refresh(u"bob", false), 0);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"VMGetServerType"}));
    EXPECT_EQ(Ini(UserIni(u"bob"), name, u"Count"), u"<none>");
    EXPECT_EQ(Ini(UserIni(u"bob"), name, u"DrvInstTime"), u"20260301100000") << "bob's files were brought up";
    EXPECT_EQ(Tree(u"C:\\Users"),
              (std::vector<std::string>{"alice/", "alice/_gryn/", "alice/_gryn/" + Utf8(iniName),
                                        "alice/_gryn/user0001.vst", "bob/", "bob/_gryn/",
                                        "bob/_gryn/" + Utf8(iniName), "user/"}));
}

} // namespace
