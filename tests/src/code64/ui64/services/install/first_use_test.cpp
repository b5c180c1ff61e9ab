// First use per user on a terminal server: the user-files state, the install stamps, the default
// files, the path correction of the user's lists, the copy out of the LocalAppDataLow folder, the
// install-in-progress state of a thread, and users served on their own threads.
#include "contexts/environment_ui.h"
#include "install/first_use.h"
#include "install/install_stamp.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"
#include "contexts/ui_text.h"

#include "platform/machine.h"
#include "settings/core/environment.h"

#include <filesystem>
#include <thread>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;
using gryn::test::Utf8;

// Sets up one printer on a simulated terminal server, with a user INI and a shared INI whose paths
// both come from GetSettingsIniPath, so a test edits the same files the setup functions read. Most
// of the tests write stamps, counts and list paths there, run a setup call and read the INIs and
// folders back. The state decides what an update does: a first use copies the default files, and
// later states compare the user's stamp with the shared one. The terminal-server answer is cached
// for the process, so it is changed together with ResetEnvironmentForTests, here and in the last
// test.
class FirstUseTest : public UiServicesTest {
  protected:
    void SetUp() override {
        // The engine asks once per process whether it runs on a terminal server.
        machine.Set("System", "TerminalServer", "1");
        // Drops an answer cached by an earlier test. It has to come after the value is set and
        // before the base SetUp, so that the printer and the context are made under the
        // terminal-server answer.
        ResetEnvironmentForTests();
        machine.Set("Clock", "SystemTime", "2026-03-01 10:00:00");
        UiServicesTest::SetUp();
        name = machine.Printer().name;
        WCHAR path[MAX_PATH] = {};
        // The third argument chooses the file: 1 gives the current user's INI, 0 the shared one.
        ASSERT_EQ(GetSettingsIniPath(path, MAX_PATH, 1, printer, nullptr), 1);
        userIni = path;
        ASSERT_EQ(GetSettingsIniPath(path, MAX_PATH, 0, printer, nullptr), 1);
        sharedIni = path;
        // Cut at the last backslash, so the folder has no separator at its end and tests append
        // names that begin with one.
        userFolder = userIni.substr(0, userIni.rfind(u'\\'));
        sharedFolder = sharedIni.substr(0, sharedIni.rfind(u'\\'));
        // If both were one folder, a file "copied" to the user would simply be the shared file,
        // and the copy tests would prove nothing.
        ASSERT_NE(userFolder, sharedFolder);
        // The INI functions don't create folders, so the shared one must exist before Put writes
        // there. The user's folder is left to the tests that need it.
        CreateDirectoryW(sharedFolder.c_str(), nullptr);
        // Refused paths are recorded outside the fixture. Entries left by an earlier test would
        // satisfy a check that merely asks for a non-empty list.
        ClearRefusedPaths();
    }
    // The base goes first, while the answer its objects were made under still holds. Then the
    // setting and the cached answer are both dropped, or the next test in the process would still
    // run as on a terminal server.
    void TearDown() override {
        UiServicesTest::TearDown();
        machine.Set("System", "TerminalServer", "0");
        ResetEnvironmentForTests();
    }

    // Moves the simulated clock that the install stamps are taken from: "2026-03-01 10:00:00"
    // becomes the stamp 20260301100000.
    void At(const char* time) { machine.Set("Clock", "SystemTime", time); }
    // A failing ASSERT leaves only this helper. The calling test is marked as failed but runs on
    // with the key unwritten.
    void Put(const std::u16string& file, const std::u16string& section, const std::u16string& key,
             const std::u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    }
    std::uint16_t State() {
        // Starts at a marker value, so a call that reports 1 without filling in the state shows up
        // in the comparison.
        std::uint16_t state = 0xFF;
        EXPECT_EQ(GetUserFilesStateP(printer, &state), 1);
        return state;
    }
    // The mark is printer data, a four-byte REG_DWORD, and not an INI key; deleting the INIs does
    // not clear it.
    void SetAdminChange(DWORD value) { SetData(u"AdminChange", REG_DWORD, &value, 4); }
    // The record lies inside the member buffer, so the pointer holds until the next call replaces
    // it. An empty read gives null, which tests check before they use the record for the path
    // correction.
    PRINTER_INFO_2W* Info() {
        info = ReadPrinterInfo2(printer);
        return info.empty() ? nullptr : reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    }

    std::u16string name, userIni, sharedIni, userFolder, sharedFolder;
    std::vector<BYTE> info;
};

// The user's stamp is judged first against the first install and then against the latest one. With
// 20260301100000 on both sides the user is current; a shared stamp one second later,
// 20260301100001, makes it a newer install. AdminChange only splits that last result in two.
TEST_F(FirstUseTest, UserFilesStateFromTheStampsAndAdminChange) {
    struct Case {
        const char* what;
        bool userIni;
        // A stamp has to be fourteen digits that form a real time. The rows with 13 digits, with
        // month 13, with a trailing x and with a lone 9 all behave as if the key were missing.
        const char16_t* user;   // user "DrvInstTime"
        const char16_t* first;  // shared "DrvFirstInstTime"
        const char16_t* shared; // shared "DrvInstTime"
        // The value 7 in the "user newer" row shows that the mark has no effect as long as the
        // shared stamp is not later than the user's.
        DWORD adminChange;
        std::uint16_t state;
    } cases[] = {
        {"no user INI", false, u"", u"", u"20260301100000", 0, kUserFilesFirstUse},
        {"no user stamp", true, u"", u"", u"20260301100000", 0, kUserFilesFirstUse},
        {"user copy predates the first install", true, u"20250101000000", u"20250601000000", u"", 0,
         kUserFilesFirstUse},
        {"a user stamp that is no time counts as missing", true, u"2026030110000", u"", u"", 0,
         kUserFilesFirstUse},
        {"month 13 is no time", true, u"20261301100000", u"", u"", 0, kUserFilesFirstUse},
        {"no shared stamp", true, u"20260301100000", u"", u"", 0, kUserFilesCurrent},
        {"same install", true, u"20260301100000", u"20260101000000", u"20260301100000", 0, kUserFilesCurrent},
        {"user newer than the install", true, u"20260301100000", u"", u"20260201100000", 7,
         kUserFilesCurrent},
        {"a shared stamp that is no time counts as missing", true, u"20260301100000", u"", u"20260401100000x",
         0, kUserFilesCurrent},
        {"newer install", true, u"20260301100000", u"20260101000000", u"20260301100001", 0,
         kUserFilesNewerInstall},
        {"a first stamp that is no time is passed over", true, u"20260301100000", u"9", u"20260401000000", 0,
         kUserFilesNewerInstall},
        {"newer install, administrator's change", true, u"20260301100000", u"", u"20260401000000", 1,
         kUserFilesNewerInstallAdmin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files go, so that no stamp of the previous row is left over. The results are
        // ignored because there may be nothing to delete.
        DeleteFileW(userIni.c_str());
        DeleteFileW(sharedIni.c_str());
        // Set in every row, since it outlives the deleted INIs.
        SetAdminChange(c.adminChange);
        if (c.userIni) {
            // The result is ignored: after the first row that comes here, the folder exists
            // already.
            CreateDirectoryW(userFolder.c_str(), nullptr);
            Put(userIni, name, u"DrvInstTime", c.user);
        }
        Put(sharedIni, name, u"DrvFirstInstTime", c.first);
        Put(sharedIni, name, u"DrvInstTime", c.shared);
        EXPECT_EQ(State(), c.state);
    }
}

// Follows one user through the states in order: first use, current, newer install, newer install
// with the administrator's change. Each step builds on the stamps left by the one before, so the
// steps can't be reordered.
TEST_F(FirstUseTest, FirstUseCopiesTheDefaultFilesAndTheStampsMakeItCurrent) {
    // The installation stamps the shared INI and lists a preset and a quality set there.
    ASSERT_EQ(WriteInstallStamp(printer, 1, 2), 1);
    EXPECT_EQ(Ini(sharedIni, name, u"DrvFirstInstTime"), u"20260301100000");
    EXPECT_EQ(Ini(sharedIni, name, u"DrvInstType"), u"1");
    EXPECT_EQ(Ini(sharedIni, name, u"DrvInstVersion"),
              WView(DriverRecordText(context, EngineDriverSlot::kDriverVersion)));
    ASSERT_TRUE(PutFile(sharedFolder + u"\\user0001.vsd", "[x]\r\na=1\r\n"));
    ASSERT_TRUE(PutFile(sharedFolder + u"\\fine.vsq", "[x]\r\nb=2\r\n"));
    Put(sharedIni, name, u"Count", u"1");
    // The list names user0001.vst, but only user0001.vsd is on the disk. The copy looks for the
    // default file with the same base name, .vsd for a .vst entry and .vsq for a .vsr entry.
    Put(sharedIni, name, u"PresetList0", sharedFolder + u"\\user0001.vst");
    Put(sharedIni, name, u"QualityCount", u"1");
    Put(sharedIni, name, u"QualityList0", sharedFolder + u"\\fine.vsr");

    EXPECT_EQ(State(), kUserFilesFirstUse);
    // The whole first use copies the default files before it reinitialises the user's lists.
    UpdateUserFiles(printer, 0, nullptr);
    EXPECT_EQ(FileBytes(userFolder + u"\\user0001.vsd"), "[x]\r\na=1\r\n");
    EXPECT_EQ(FileBytes(userFolder + u"\\fine.vsq"), "[x]\r\nb=2\r\n");

    // The user's stamp, a second later, makes the user current (the lists the reinitialisation
    // writes are there).
    Put(userIni, name, u"Count", u"0");
    At("2026-03-01 10:00:01");
    // The last argument picks the INI: 1 stamps the user's, while 2 above and 0 below stamp the
    // shared one.
    ASSERT_EQ(WriteInstallStamp(printer, 1, 1), 1);
    EXPECT_EQ(Ini(userIni, name, u"DrvInstTime"), u"20260301100001");
    EXPECT_EQ(State(), kUserFilesCurrent);
    EXPECT_EQ(UpdateUserFiles(printer, 0, nullptr), 1);

    // A reinstallation stamps the shared INI again: a newer install, with the administrator's
    // change the one that reinitialises.
    At("2026-04-01 09:00:00");
    ASSERT_EQ(WriteInstallStamp(printer, 1, 0), 1);
    // The first stamp must survive a reinstallation. If it moved to April as well, the user's
    // stamp of March would predate it and the user would fall back to a first use instead of a
    // newer install.
    EXPECT_EQ(Ini(sharedIni, name, u"DrvFirstInstTime"), u"20260301100000");
    EXPECT_EQ(State(), kUserFilesNewerInstall);
    SetAdminChange(1);
    EXPECT_EQ(State(), kUserFilesNewerInstallAdmin);
}

// One of four entries is copied and the call still returns 1, so a refused entry is skipped and
// does not stop the rest. The evil file really exists, which means its absence from the user's
// folder can't come from a missing source.
TEST_F(FirstUseTest, DefaultFileNamesFromTheSharedIniStayInTheUsersFolder) {
    CreateDirectoryW(userFolder.c_str(), nullptr);
    ASSERT_TRUE(PutFile(sharedFolder + u"\\good.vsd", "good"));
    ASSERT_TRUE(PutFile(u"C:\\Windows\\evil.vsd", "evil"));
    // The last entry begins with the shared folder's own text and then climbs out of it, so
    // comparing only the start of the path would let it through.
    const std::u16string paths[] = {
        sharedFolder + u"\\good.vst",
        u"C:\\Windows\\evil.vst",    // read from outside the data folders
        sharedFolder + u"\\CON.vst", // a device name
        sharedFolder + u"\\..\\..\\Windows\\evil.vst",
    };
    const int count = static_cast<int>(std::size(paths));
    // Count tells the copy how many PresetList keys to read. Taking it from the array keeps a new
    // entry from being left out.
    Put(sharedIni, name, u"Count", Decimal(count));
    for (int i = 0; i < count; ++i) {
        Put(sharedIni, name, u"PresetList" + Decimal(i), paths[i]);
    }
    ASSERT_EQ(CopyDefaultSettingsFiles(printer), 1);
    EXPECT_EQ(FileBytes(userFolder + u"\\good.vsd"), "good");
    EXPECT_FALSE(FileExists(userFolder + u"\\evil.vsd"));
    EXPECT_FALSE(RefusedPaths().empty());
}

// The state belongs to a thread and nests: a scope gives back what it found, so it stays true
// until the outermost one ends. The same create call is made three times, inside the scope, on
// another thread and after the scope, and only the first context gets kSharedIni.
TEST_F(FirstUseTest, InstallInProgressBelongsToItsThreadAndMarksItsContexts) {
    EXPECT_FALSE(InstallInProgress());
    {
        InstallInProgressScope outer;
        {
            InstallInProgressScope inner;
            EXPECT_TRUE(InstallInProgress());
        }
        EXPECT_TRUE(InstallInProgress()) << "the inner scope gives back the outer state";
        // The caller asks for kUserInterface alone; kSharedIni is added from the thread's state
        // when the context is created.
        SettingsContext* installing =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(installing, nullptr);
        EXPECT_TRUE(HasAnyFlag(ContextKindWord(installing), ContextKind::kSharedIni));
        DestroyContextEx(installing, ReleaseType::kDestroy);

        // Both start with the values that the checks below reject. A null context also reports
        // kSharedIni, so a failed creation can't pass for a context without the flag.
        ContextKind otherKind = ContextKind::kSharedIni;
        bool otherFlag = true;
        std::thread other([&] {
            otherFlag = InstallInProgress();
            SettingsContext* plain = CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                                       ContextKind::kUserInterface);
            otherKind = plain ? ContextKindWord(plain) : ContextKind::kSharedIni;
            DestroyContextEx(plain, ReleaseType::kDestroy);
        });
        // The join must come before the captured locals are read and while the outer scope is
        // still open; otherwise the thread would not be tested against a running install.
        other.join();
        EXPECT_FALSE(otherFlag);
        EXPECT_FALSE(HasAnyFlag(otherKind, ContextKind::kSharedIni));
    }
    EXPECT_FALSE(InstallInProgress());
    SettingsContext* plain =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(HasAnyFlag(ContextKindWord(plain), ContextKind::kSharedIni));
    DestroyContextEx(plain, ReleaseType::kDestroy);
}

// The user is taken from the calling thread, so the same printer handle leads to different
// folders. User A's stamp of March is later than the install of January and stays current, while
// bob has no INI and gets a first use.
TEST_F(FirstUseTest, AnotherUserOnItsOwnThreadHasItsOwnFiles) {
    ASSERT_TRUE(PutFile(sharedFolder + u"\\user0001.vsd", "preset"));
    Put(sharedIni, name, u"Count", u"1");
    Put(sharedIni, name, u"PresetList0", sharedFolder + u"\\user0001.vst");
    Put(sharedIni, name, u"DrvInstTime", u"20260101000000");
    // User A is current.
    CreateDirectoryW(userFolder.c_str(), nullptr);
    Put(userIni, name, u"DrvInstTime", u"20260301100000");
    ASSERT_EQ(State(), kUserFilesCurrent);

    // Only the profile folder is made. The data folder below it is left to the calls under test.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Users\\bob", nullptr));
    // Start values that fail the checks, should the thread not fill them in.
    std::uint16_t bobState = 0xFF;
    int bobCopied = 0;
    std::u16string bobIni;
    std::thread bob([&] {
        // Has to come before the first call that looks up the user's folder. The results go out
        // through captured locals and are checked on the main thread after the join.
        gryn::machine::SetThreadIdentity(u"bob", false);
        GetUserFilesStateP(printer, &bobState);
        bobCopied = CopyDefaultSettingsFiles(printer);
        WCHAR path[MAX_PATH] = {};
        GetSettingsIniPath(path, MAX_PATH, 1, printer, nullptr);
        bobIni = path;
        gryn::machine::ClearThreadIdentity();
    });
    bob.join();
    EXPECT_EQ(bobState, kUserFilesFirstUse);
    EXPECT_EQ(bobCopied, 1);
    // The file name is the same for both users; only the folder in front of it changes.
    EXPECT_EQ(bobIni, u"C:\\Users\\bob\\_gryn\\" + userIni.substr(userIni.rfind(u'\\') + 1));
    EXPECT_EQ(FileBytes(u"C:\\Users\\bob\\_gryn\\user0001.vsd"), "preset");
    EXPECT_FALSE(FileExists(userFolder + u"\\user0001.vsd")) << "user A's folder is left alone";
    EXPECT_EQ(State(), kUserFilesCurrent);
}

// The correction brings each listed file from the shared folder into the user's folder and
// rewrites its path, for presets and quality sets alike. An entry that already points into the
// user's folder is kept.
TEST_F(FirstUseTest, ListsPointingIntoTheSharedFolderMoveOnce) {
    CreateDirectoryW(userFolder.c_str(), nullptr);
    // The additional [condition] section shows that the whole file comes across and not just the
    // printer's own section.
    ASSERT_TRUE(PutFile(sharedFolder + u"\\p1.vst", "[" + Utf8(name) + "]\r\na=1\r\n[condition]\r\nc=2\r\n"));
    ASSERT_TRUE(PutFile(sharedFolder + u"\\q1.vsq", "[" + Utf8(name) + "]\r\nq=3\r\n"));
    Put(userIni, name, u"Count", u"2");
    Put(userIni, name, u"PresetList0", sharedFolder + u"\\p1.vst");
    Put(userIni, name, u"PresetList0Name", u"P1");
    Put(userIni, name, u"PresetList1", userFolder + u"\\own.vst");
    Put(userIni, name, u"PresetList1Name", u"Own");
    Put(userIni, name, u"QualityCount", u"1");
    Put(userIni, name, u"QualityList0", sharedFolder + u"\\q1.vsq");
    Put(userIni, name, u"QualityList0Name", u"Q1");

    PRINTER_INFO_2W* record = Info();
    ASSERT_NE(record, nullptr);
    // The state is 2 while lists wait for correction, 3 when the user INI has no lists, and 0 when
    // TSIniCorrectDone is set or no printer record is given.
    ASSERT_EQ(GetTsIniCorrectionState(printer, record), 2);
    ASSERT_EQ(CorrectTsIniPaths(printer, record), 0);
    EXPECT_EQ(Ini(userIni, name, u"PresetList0"), userFolder + u"\\p1.vst");
    // own.vst was never created on the disk. The entry stays because of where it points, without a
    // look for the file.
    EXPECT_EQ(Ini(userIni, name, u"PresetList1"), userFolder + u"\\own.vst");
    EXPECT_EQ(Ini(userIni, name, u"QualityList0"), userFolder + u"\\q1.vsq");
    EXPECT_EQ(Ini(userFolder + u"\\p1.vst", u"condition", u"c"), u"2");
    EXPECT_EQ(Ini(userFolder + u"\\q1.vsq", name, u"q"), u"3");
    EXPECT_EQ(Ini(userIni, name, u"TSIniCorrectDone"), u"1");

    // Once only: a list pointing into the shared folder again stays as it is.
    Put(userIni, name, u"PresetList0", sharedFolder + u"\\p1.vst");
    EXPECT_EQ(GetTsIniCorrectionState(printer, record), 0);
    // The whole update has to respect the mark too, and not only the state query.
    UpdateUserFiles(printer, 0, record);
    EXPECT_EQ(Ini(userIni, name, u"PresetList0"), sharedFolder + u"\\p1.vst");
}

// Two outcomes must be kept apart. An unusable path or a missing name ends the call with 3 and
// leaves the mark unwritten, so the correction stays due; a refused file name ends it with 0 and
// the mark, and the path stays as it was.
TEST_F(FirstUseTest, DamagedOrHostileListEntriesOfTheCorrection) {
    CreateDirectoryW(userFolder.c_str(), nullptr);
    PRINTER_INFO_2W* record = Info();
    ASSERT_NE(record, nullptr);
    struct Case {
        const char* what;
        std::u16string path;
        std::u16string name;
        int result;
        std::u16string after; // the path afterwards
    } cases[] = {
        {"an empty path", u"", u"P", 3, u""},
        {"a path without a folder", u"p.vst", u"P", 3, u"p.vst"},
        {"no name (the path moved first)", sharedFolder + u"\\p.vst", u"", 3, userFolder + u"\\p.vst"},
        {"a device name is not moved", sharedFolder + u"\\NUL.vst", u"P", 0, sharedFolder + u"\\NUL.vst"},
        {"another extension is not moved", sharedFolder + u"\\p.exe", u"P", 0, sharedFolder + u"\\p.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes the mark that an earlier row may have left.
        DeleteFileW(userIni.c_str());
        Put(userIni, name, u"Count", u"1");
        Put(userIni, name, u"PresetList0", c.path);
        // c.name is the display name of the list entry, while the plain name is the printer's and
        // serves as the section.
        Put(userIni, name, u"PresetList0Name", c.name);
        // A result of 3 undoes nothing: in the row without a name, the path points into the user's
        // folder already when the call gives up. That p.vst does not exist on the disk, and its
        // path moves all the same.
        EXPECT_EQ(CorrectTsIniPaths(printer, record), c.result);
        EXPECT_EQ(Ini(userIni, name, u"PresetList0"), c.after);
        EXPECT_EQ(Ini(userIni, name, u"TSIniCorrectDone"), c.result == 0 ? u"1" : u"<none>");
    }
    // A user INI with lists but none yet: the full copy of a first use.
    DeleteFileW(userIni.c_str());
    EXPECT_EQ(GetTsIniCorrectionState(printer, record), 3);
    EXPECT_EQ(GetTsIniCorrectionState(printer, nullptr), 0);
}

// The machine's part is kept in the shared INI under the connection's own name. The stored driver
// version decides whether it is due: mode 1 replaces 6.00 with the current version, while mode 0
// leaves 6.00 standing.
TEST_F(FirstUseTest, TheMachineSetupOfAConnectionRunsOncePerDriverVersion) {
    const std::u16string connection = u"\\\\SERVER\\Remote";
    HANDLE remote = OpenConnection(connection);
    ASSERT_NE(remote, nullptr);
    const std::u16string version(WView(DriverRecordText(context, EngineDriverSlot::kDriverVersion)));

    // On a terminal server the first call only marks the machine's part done.
    UpdateUserFiles(remote, 1, nullptr);
    EXPECT_EQ(Ini(sharedIni, connection, u"BatchInstallDone"), u"1");
    EXPECT_EQ(Ini(sharedIni, connection, u"DrvInstVersion"), version);

    // Another driver version is brought up to this one; without mode bit 0 nothing is looked at.
    Put(sharedIni, connection, u"DrvInstVersion", u"6.00");
    UpdateUserFiles(remote, 0, nullptr);
    EXPECT_EQ(Ini(sharedIni, connection, u"DrvInstVersion"), u"6.00");
    UpdateUserFiles(remote, 1, nullptr);
    EXPECT_EQ(Ini(sharedIni, connection, u"DrvInstVersion"), version);
    ClosePrinter(remote);
}

// Adds the old place of the user's files, AppData\LocalLow\_gryn in the profile. SetUp works out
// the paths but does not make the folder, because one test needs it to be missing at first. The
// language code names a second INI section, which is copied and marked beside the printer's.
class LocalLowTest : public FirstUseTest {
  protected:
    void SetUp() override {
        // Must run first, since the paths below are cut from its userFolder and userIni.
        FirstUseTest::SetUp();
        WCHAR code[8] = {};
        ASSERT_EQ(LanguageCodeOfPrinterHelpFile(printer, code, 8), 1);
        language = code;
        // Cutting off the last part leaves the profile: C:\Users\bob\_gryn would give
        // C:\Users\bob.
        profile = userFolder.substr(0, userFolder.rfind(u'\\'));
        oldFolder = profile + u"\\AppData\\LocalLow\\_gryn";
        // The piece cut from userIni keeps its leading backslash, so no separator is added.
        oldIni = oldFolder + userIni.substr(userIni.rfind(u'\\'));
    }
    // CreateDirectoryW makes one level at a time, hence the three steps. They fail if a folder
    // exists already, so a test can call this once.
    void MakeOldFolder() {
        ASSERT_TRUE(CreateDirectoryW((profile + u"\\AppData").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((profile + u"\\AppData\\LocalLow").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(oldFolder.c_str(), nullptr));
    }
    std::u16string language, profile, oldFolder, oldIni;
};

// The printer's section and the language section each get their own mark. They are written even
// when there is nothing to copy, which is what makes the second call leave the old INI unread.
TEST_F(LocalLowTest, TheMarksAreWrittenEvenWithoutTheOldFolder) {
    PRINTER_INFO_2W* record = Info();
    ASSERT_EQ(CopyFromLocalLowFolder(printer, record), 1);
    EXPECT_EQ(Ini(userIni, name, u"LocalLowCorrectDone"), u"1");
    EXPECT_EQ(Ini(userIni, language, u"LocalLowCorrectDone"), u"1");

    // Tried once: an old folder that appears later is not read.
    MakeOldFolder();
    Put(oldIni, name, u"Count", u"0");
    ASSERT_EQ(CopyFromLocalLowFolder(printer, record), 1);
    EXPECT_EQ(Ini(userIni, name, u"Count"), u"<none>");
    EXPECT_EQ(CopyFromLocalLowFolder(printer, nullptr), 1);
}

// Paths into the old folder are rewritten to the user's folder, and paths that lead elsewhere are
// kept. The preview path changes although no such folder was made, so for that key only the text
// counts.
TEST_F(LocalLowTest, TheOldFilesComeIntoTheUsersFolder) {
    MakeOldFolder();
    ASSERT_TRUE(PutFile(oldFolder + u"\\a.vst", "[" + Utf8(name) + "]\r\nx=1\r\n[disable]\r\nd=1\r\n"));
    const std::string section = "[" + Utf8(name) + "]\r\n";
    std::string old = section + "Count=1\r\nPresetList0=" + Utf8(oldFolder) +
                      "\\a.vst\r\nPresetList0Name=A\r\n" + "DrvDefPreviewPath=" + Utf8(oldFolder) +
                      "\\PREVIEW\r\nDrvDefJobMergePath=C:\\Elsewhere\\VMP\r\n";
    // A section longer than one read buffer (61440 characters) is copied whole.
    for (int i = 0; i < 1500; ++i) {
        // The 1500 entries have 47 characters each plus one to four digits, 75390 in all without
        // line ends. Filler1499 therefore lies beyond the first buffer, and finding it proves that
        // reading went on.
        old += "Filler" + std::to_string(i) + "=" + std::string(40, 'f') + "\r\n";
    }
    // StampCount=1 goes with one more section, named Stamp0 followed by the language code.
    old += "[" + Utf8(language) + "]\r\nStampCount=1\r\n[Stamp0" + Utf8(language) +
           "]\r\ntext=Stamp text\r\n" + "[PrinterInformation]\r\nKESMOINFO=1\r\n";
    ASSERT_TRUE(PutFile(oldIni, old));

    ASSERT_EQ(CopyFromLocalLowFolder(printer, Info()), 1);
    EXPECT_EQ(Ini(userIni, name, u"PresetList0"), userFolder + u"\\a.vst");
    EXPECT_EQ(Ini(userIni, name, u"PresetList0Name"), u"A");
    EXPECT_EQ(Ini(userFolder + u"\\a.vst", u"disable", u"d"), u"1");
    EXPECT_EQ(Ini(userIni, name, u"DrvDefPreviewPath"), userFolder + u"\\PREVIEW");
    EXPECT_EQ(Ini(userIni, name, u"DrvDefJobMergePath"), u"C:\\Elsewhere\\VMP");
    EXPECT_EQ(Ini(userIni, u"Stamp0" + language, u"text"), u"Stamp text");
    EXPECT_EQ(Ini(userIni, u"PrinterInformation", u"KESMOINFO"), u"1");
    EXPECT_EQ(Ini(userIni, name, u"Filler1499"), std::u16string(40, u'f'));
    EXPECT_EQ(Ini(userIni, name, u"LocalLowCorrectDone"), u"1");
}

// The list is reached in two steps: DefaultVst in the old INI names a file, and that file's
// language section holds the Deficonfiles keys. Each value has to be "%sysdir%" followed by a bare
// file name with an accepted extension.
TEST_F(LocalLowTest, HostileDefaultFileNamesAreRefused) {
    MakeOldFolder();
    ASSERT_TRUE(PutFile(oldFolder + u"\\good.vsd", "good"));
    ASSERT_TRUE(PutFile(profile + u"\\AppData\\evil.vsd", "evil"));
    ASSERT_TRUE(PutFile(oldFolder + u"\\evil.exe", "evil"));
    ASSERT_TRUE(PutFile(u"C:\\Windows\\outside.vsd", "outside"));
    // The name link.vsd passes every check of its text; only a look at the file itself shows that
    // it leads to C:\Windows.
    std::filesystem::create_symlink(machine.Host(u"C:\\Windows\\outside.vsd"),
                                    machine.Host(oldFolder + u"\\link.vsd"));
    const std::u16string values[] = {
        u"%sysdir%good.vsd",
        u"plain.vsd",            // no "%sysdir%": nothing to copy
        u"%sysdir%..\\evil.vsd", // a folder part
        u"%sysdir%../evil.vsd",
        u"%sysdir%C:evil.vsd",
        u"%sysdir%..",
        u"%sysdir%evil.exe",
        u"%sysdir%AUX.vsd",
        u"%sysdir%link.vsd", // a link out of the old folder
    };
    // The temporary buffer lives until the end of this statement, long enough for the path to be
    // copied into the string.
    const std::u16string defaultVst =
        DriverFilePathOfPrinter(printer, std::vector<WCHAR>(MAX_PATH).data(), MAX_PATH, u"GRYNDEF.vsd");
    std::string list =
        "[" + Utf8(language) + "]\r\nNumDeficonfiles=" + std::to_string(std::size(values)) + "\r\n";
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // These keys count from 1, unlike PresetList0: the nine values become Deficonfiles1 to
        // Deficonfiles9.
        list += "Deficonfiles" + std::to_string(i + 1) + "=" + Utf8(values[i]) + "\r\n";
    }
    // Administrator rights are used only to put the list among the driver's files. They are
    // dropped before the copy, which has to work as a plain user.
    AsAdministrator(true);
    ASSERT_TRUE(PutFile(defaultVst, list));
    AsAdministrator(false);
    Put(oldIni, language, u"StampCount", u"0");
    Put(oldIni, name, u"DefaultVst", defaultVst);

    ASSERT_EQ(CopyFromLocalLowFolder(printer, Info()), 1);
    EXPECT_EQ(FileBytes(userFolder + u"\\good.vsd"), "good");
    for (const char16_t* absent :
         {u"\\plain.vsd", u"\\evil.vsd", u"\\evil.exe", u"\\AUX.vsd", u"\\link.vsd"}) {
        EXPECT_FALSE(FileExists(userFolder + absent)) << Utf8(absent);
    }
    EXPECT_EQ(FileBytes(profile + u"\\AppData\\evil.vsd"), "evil");
    // Seven of the nine values are bad. "plain.vsd" is passed over without being refused, and the
    // lower bound avoids tying the test to an exact number of records.
    EXPECT_GE(RefusedPaths().size(), 5u);
}

// The calls return 1 here although they do nothing for this printer, so the result can't tell
// "done" from "not needed". The missing stamp and the missing mark show which it was.
TEST_F(FirstUseTest, OffATerminalServerOnlyConnectionsWork) {
    machine.Set("System", "TerminalServer", "0");
    // SetUp has already cached the opposite answer, so changing the setting alone would have no
    // effect.
    ResetEnvironmentForTests();
    ASSERT_EQ(WriteInstallStamp(printer, 1, 2), 1);
    EXPECT_EQ(Ini(sharedIni, name, u"DrvInstTime"), u"<none>");
    EXPECT_EQ(UpdateUserFiles(printer, 1, nullptr), 1);
    EXPECT_EQ(EnsureUserSetup(printer), 1);
    EXPECT_EQ(UpdateClientFiles(printer, Info()), 1);
    EXPECT_EQ(Ini(userIni, name, u"LocalLowCorrectDone"), u"<none>");
}

} // namespace
