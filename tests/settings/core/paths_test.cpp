// Paths: directory joins, path forms, data folders and the names bound to a context.
#include "child_process.h"
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/core/registry_access.h"

#include <string>

using gryn::test::ContextShell;
using gryn::test::PrinterMachine;
using gryn::test::TempMachine;
using gryn::test::TestPrinter;

namespace {

// Checks how paths are built and resolved, how the driver, shared and per-user folders are found,
// and the file, INI and text helpers that work with them. Tests run on a simulated machine whose
// registry, printer data, files and identity they change between calls. A ContextShell without a
// printer shows the fallbacks. Look-ups read the machine afresh unless a SharedDataDirOnce or
// DriverFolderOnce scope keeps an answer, so the order of change, scope and look-up matters in
// those tests. Registry values under HKLM and printer data are written as administrator.
std::u16string Str(LPCWSTR s) {
    return s ? std::u16string(s) : std::u16string(u"<null>");
}

// A path buffer filled with text.
struct PathBuffer {
    // The text has to leave room for its terminator: at most kPathChars - 1 characters, as nothing
    // is cut here.
    explicit PathBuffer(std::u16string_view text = u"") {
        text.copy(data, text.size());
        data[text.size()] = 0;
    }
    std::u16string Text() const { return std::u16string(data); }
    WCHAR data[kPathChars] = {};
};

// Sets a value under HKLM as the machine's installer would.
void SetDriverRegistryValue(TempMachine& machine, LPCWSTR name, std::u16string_view value) {
    // The write needs an administrator. The identity is dropped again at the end, so the code
    // under test runs as an ordinary user.
    machine.Set("Identity", "Administrator", "1");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KESMO\\GrynDrv", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // A string_view need not end in a zero, so the text is copied to a string whose c_str does.
    // The size written counts that terminator.
    std::u16string v(value);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    machine.Set("Identity", "Administrator", "0");
}

// The counterpart of SetDriverRegistryValue for printer data: raise the identity, write the text
// with its terminator, drop the identity.
void SetPrinterString(PrinterMachine& machine, HANDLE printer, LPCWSTR name, std::u16string_view value) {
    machine.Set("Identity", "Administrator", "1");
    std::u16string v(value);
    ASSERT_EQ(SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<LPBYTE>(v.data()),
                              static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    machine.Set("Identity", "Administrator", "0");
}

} // namespace

TEST(DirectoryJoinTest, JoinsAndRefusals) {
    TempMachine machine;
    PathBuffer b;
    EXPECT_EQ(Str(JoinSystemDir(b.data, kPathChars, u"x.ini")), u"C:\\Windows\\system32\\x.ini");
    EXPECT_EQ(Str(JoinWindowsDir(b.data, kPathChars, u"x.ini")), u"C:\\Windows\\x.ini");
    // The token is replaced by the directory with a separator, and the backslash that follows the
    // token in the text stays, hence two. The drive case below has no backslash after its token
    // and gets just one.
    EXPECT_EQ(Str(JoinSystemRoot(b.data, kPathChars, u"%SystemRoot%\\a")), u"C:\\Windows\\\\a");
    EXPECT_EQ(Str(JoinSystemDrive(b.data, kPathChars, u"%SYSTEMDRIVE%data\\a")), u"C:\\data\\a");
    // The answer is the length of "C:\Windows\system32" without terminator: 3 + 7 + 1 + 8 = 19.
    EXPECT_EQ(SystemDirOf(b.data, kPathChars), 19u);

    // A result that does not fit empties the buffer; a null name or size 0 leaves it alone.
    PathBuffer small(u"keep");
    // The full path has 20 + 5 = 25 characters and needs 26 places with its terminator, so 20 are
    // too few.
    EXPECT_EQ(Str(JoinSystemDir(small.data, 20, u"x.ini")), u"");
    PathBuffer kept(u"keep");
    JoinSystemDir(kept.data, kPathChars, nullptr);
    JoinSystemDir(kept.data, 0, u"x");
    EXPECT_EQ(kept.Text(), u"keep");
    EXPECT_EQ(JoinSystemDir(nullptr, kPathChars, u"x"), nullptr);
    // "C:\abcd" has 7 characters, so a size of 7 lacks the place for the terminator and 8 is the
    // smallest that works.
    EXPECT_EQ(Str(JoinSystemDrive(b.data, 7, u"%SYSTEMDRIVE%abcd")), u"");
    EXPECT_EQ(Str(JoinSystemDrive(b.data, 8, u"%SYSTEMDRIVE%abcd")), u"C:\\abcd");
}

TEST(DirectoryJoinTest, ResolveUpDirs) {
    TempMachine machine;
    struct {
        const char16_t* name;
        const char16_t* expected;
    } cases[] = {
        {u"..\\x.ini", u"C:\\Windows\\x.ini"}, {u"..\\..\\x.ini", u"C:\\x.ini"},
        {u"..\\..\\..\\x.ini", u""}, // C:\Windows\system32 has only two parts to strip
        {u"..\\..\\..\\..\\x.ini", u""},       {u"x.ini", u"C:\\Windows\\system32\\x.ini"},
    };
    // Each leading "..\" strips one part from C:\Windows\system32. One leaves C:\Windows, two
    // leave C:\, and a third has nothing left to strip, so the result is empty instead of stopping
    // at the root.
    for (const auto& c : cases) {
        PathBuffer b;
        EXPECT_EQ(Str(ResolveUpDirs(b.data, kPathChars, c.name)), c.expected)
            << gryn::test::Utf8(Str(c.name));
    }
}

TEST(ExpandDataPathTest, ShortFormsInModeOne) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    // This folder ends in a backslash. That is why the %WINDIR% case, which keeps its own
    // backslash as well, expects two.
    std::u16string driver = machine.DriverFolder();
    struct {
        const char16_t* text;
        std::u16string expected;
        int answer;
    } cases[] = {
        {u"C:\\data\\a.vsd", u"C:\\data\\a.vsd", 1},
        {u"%WINDIR%\\a.vsd", driver + u"\\a.vsd", 1},
        {u".\\a.vsd", driver + u"a.vsd", 1},
        {u"a.vsd", driver + u"a.vsd", 1},
        {u"%sysdir%\\a.vsd", u"C:\\_gryn\\\\a.vsd", 1},
        {u"..\\a.vsd", u"C:\\Windows\\a.vsd", 1},
    };
    // In mode 1 %WINDIR%, ".\" and a bare name lead to the driver folder, %sysdir% leads to the
    // shared data folder, and "..\" still starts from the system directory. The text is expanded
    // in place, so each case needs a fresh buffer.
    for (const auto& c : cases) {
        PathBuffer b(c.text);
        EXPECT_EQ(ExpandDataPath(b.data, kPathChars, 1, shell.get()), c.answer)
            << gryn::test::Utf8(Str(c.text));
        EXPECT_EQ(b.Text(), c.expected) << gryn::test::Utf8(Str(c.text));
    }
    // A token form of 260 characters is refused; a long plain name fails at the join.
    std::u16string longToken = u"%windir%\\" + std::u16string(251, u'a');
    // The token with its backslash has 9 characters and the letters 251, which makes 260. The
    // substr only guards the buffer of the test.
    PathBuffer token(longToken.substr(0, kPathChars - 1));
    EXPECT_EQ(ExpandDataPath(token.data, kPathChars, 1, shell.get()), 0);
    PathBuffer plain(std::u16string(250, u'b'));
    EXPECT_EQ(ExpandDataPath(plain.data, kPathChars, 1, shell.get()), 0);
    // The name itself fits, but the driver folder in front of it does not, and the failed join
    // leaves an empty text.
    EXPECT_EQ(plain.Text(), u"");
    // The check wants a short extension.
    PathBuffer longExt(u"a.vsdx");
    EXPECT_EQ(ExpandDataPathCheck(longExt.data, kPathChars, shell.get()), 0);
    PathBuffer goodExt(u"a.vsd");
    EXPECT_EQ(ExpandDataPathCheck(goodExt.data, kPathChars, shell.get()), 1);
    ClosePrinter(printer);
}

// Without a printer there is no driver folder to put in. Mode 1 then still answers 1 but leaves
// the token in the text, so an answer of 1 does not promise a full path.
TEST(ExpandDataPathTest, UnreadableDriverKeepsTextAndOtherModeUsesSystemFolders) {
    TempMachine machine;
    ContextShell shell(nullptr);
    PathBuffer kept(u"%windir%\\a.vsd");
    EXPECT_EQ(ExpandDataPath(kept.data, kPathChars, 1, shell.get()), 1);
    EXPECT_EQ(kept.Text(), u"%windir%\\a.vsd");

    PathBuffer win(u"%windir%\\a.vsd");
    // In mode 0 the tokens have their usual meaning: %windir% is the Windows directory and ".\"
    // the system directory. No printer is needed.
    EXPECT_EQ(ExpandDataPath(win.data, kPathChars, 0, shell.get()), 1);
    EXPECT_EQ(win.Text(), u"C:\\Windows\\\\a.vsd");
    PathBuffer sys(u".\\a.vsd");
    EXPECT_EQ(ExpandDataPath(sys.data, kPathChars, 0, shell.get()), 1);
    EXPECT_EQ(sys.Text(), u"C:\\Windows\\system32\\a.vsd");

    PathBuffer root(u"%SYSTEMROOT%\\x.vsd");
    EXPECT_EQ(ExpandSystemPath(root.data, kPathChars, shell.get()), 1);
    EXPECT_EQ(root.Text(), u"C:\\Windows\\\\x.vsd");
    PathBuffer other(u"x.vsd");
    // Without a token or a drive the text is refused, unlike in ExpandDataPath, which joins a bare
    // name to a folder.
    EXPECT_EQ(ExpandSystemPath(other.data, kPathChars, shell.get()), 0);
    PathBuffer drive(u"D:\\x.vsd");
    EXPECT_EQ(ExpandSystemPath(drive.data, kPathChars, shell.get()), 1);
    EXPECT_EQ(AcceptUserSettings(u"x", shell.get()), 1);
}

TEST(PathFormTest, NamesAndExtensions) {
    EXPECT_EQ(IsAbsolutePath(u"C:\\a"), 1);
    EXPECT_EQ(IsAbsolutePath(u"\\\\srv\\a"), 1);
    // A drive without a backslash is relative to the current directory of that drive, so it does
    // not count as absolute.
    EXPECT_EQ(IsAbsolutePath(u"C:a"), 0);
    EXPECT_EQ(IsAbsolutePath(u"a\\b"), 0);
    EXPECT_EQ(Str(FileNameOf(u"C:\\a\\b.c.ini")), u"b.c.ini");
    EXPECT_EQ(Str(FileNameOf(u"plain")), u"plain");
    std::size_t n = 99;
    EXPECT_EQ(Str(ExtensionOf(u"C:\\a.b\\c.d.ini", &n)), u"ini");
    EXPECT_EQ(n, 3u);
    // Without an extension the whole file name comes back with length 0. Callers have to test the
    // length, not the text.
    EXPECT_EQ(Str(ExtensionOf(u"C:\\a.b\\noext", &n)), u"noext");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(Str(BaseNameLength(u"C:\\x\\user.a.vst", &n)), u"user.a.vst");
    // The base name ends at the first '.', while ExtensionOf looks for the last one: "user.a.vst"
    // gives the 4 characters of "user".
    EXPECT_EQ(n, 4u);
    // A short extension has one to three characters and needs a name in front of its '.', so
    // "a.vsta", ".vst" and "a." fail.
    EXPECT_EQ(HasShortExtension(u"a.vst"), 1);
    EXPECT_EQ(HasShortExtension(u"a.vsta"), 0);
    EXPECT_EQ(HasShortExtension(u".vst"), 0);
    EXPECT_EQ(HasShortExtension(u"a."), 0);
    EXPECT_EQ(HasShortExtensionB(u"C:\\d.x\\a.v"), 1);

    WCHAR out[16];
    EXPECT_EQ(ReplaceExtension(out, 16, u"C:\\a.b\\c.vst", u"vsq"), 1);
    EXPECT_EQ(Str(out), u"C:\\a.b\\c.vsq");
    // A name without extension loses its whole file part, since ExtensionOf gives that part as the
    // place to replace. The result is "vsq" in the same folder.
    EXPECT_EQ(ToVsqName(out, 16, u"C:\\a.b\\name"), 1);
    EXPECT_EQ(Str(out), u"C:\\a.b\\vsq");
    // The result has 12 characters and needs 13 places, so it fits 16 but not 8.
    EXPECT_EQ(ReplaceExtension(out, 8, u"C:\\a.b\\c.vst", u"vsq"), 0);
    EXPECT_EQ(ReplaceExtension(out, 16, u"", u"vsq"), 0);
    EXPECT_EQ(ReplaceExtension(out, 16, nullptr, u"vsq"), 0);
}

TEST(DataFolderTest, SharedFolderFromRegistryOnlyWhenLocalAndAbsolute) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    PathBuffer b;
    // No registry value has been written yet, so this is the default folder.
    EXPECT_EQ(Str(SharedDataDirP(printer, b.data, kPathChars)), u"C:\\_gryn");

    struct {
        const char16_t* value;
        const char16_t* expected;
    } cases[] = {
        {u"D:\\Settings\\gryn", u"D:\\Settings\\gryn"},
        {u"\\\\server\\share\\gryn", u"C:\\_gryn"},
        {u"C:\\a\\..\\..\\b", u"C:\\_gryn"},
        {u"relative\\gryn", u"C:\\_gryn"},
        {u"", u"C:\\_gryn"},
    };
    // A value is taken only when it is a path on a local drive without "..". The others fall back
    // to the default folder. No scope is open, so each round sees the value just written.
    for (const auto& c : cases) {
        SetDriverRegistryValue(machine, u"_GRYNDirectory", c.value);
        EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), c.expected)
            << gryn::test::Utf8(Str(c.value));
        EXPECT_EQ(Str(SharedDirOrSystem(shell.get(), b.data, kPathChars)), c.expected)
            << gryn::test::Utf8(Str(c.value));
    }
    ClosePrinter(printer);
}

TEST(DataFolderTest, AScopeKeepsTheFolderOfItsFirstLookUpUntilItsOutermostLevelEnds) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    PathBuffer b;
    SetDriverRegistryValue(machine, u"_GRYNDirectory", u"D:\\First");
    {
        const SharedDataDirOnce outer;
        // The first look-up inside the scope reads the registry and fixes the folder. The change
        // that follows is not seen until the scope ends.
        EXPECT_EQ(Str(SharedDirOrSystem(shell.get(), b.data, kPathChars)), u"D:\\First");
        SetDriverRegistryValue(machine, u"_GRYNDirectory", u"D:\\Second");
        {
            const SharedDataDirOnce inner;
            // The kept folder also serves look-ups by printer handle and, below, the INI path
            // built on it, not just the function that read it first.
            EXPECT_EQ(Str(SharedDataDirP(printer, b.data, kPathChars)), u"D:\\First");
            const std::u16string ini = Str(IniPathOf(shell.get()));
            // rfind from position 0 tests for a prefix: the INI file has to lie in the kept
            // folder.
            EXPECT_EQ(ini.rfind(u"D:\\First\\", 0), 0u) << gryn::test::Utf8(ini);
        }
        // The inner scope's end keeps the outer one's folder.
        EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"D:\\First");
    }
    // Outside every scope each look-up reads the registry again.
    EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"D:\\Second");
    // An empty value counts as none, so the default folder returns.
    SetDriverRegistryValue(machine, u"_GRYNDirectory", u"");
    EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"C:\\_gryn");
    {
        // A scope begun after the change reads the changed value.
        const SharedDataDirOnce again;
        EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"C:\\_gryn");
    }
    ClosePrinter(printer);
}

// Points the printer's driver registration at a driver file in another folder.
void MoveDriverFile(TempMachine& machine, const std::u16string& driverName, std::u16string_view path) {
    // The test printer's registration needs an administrator to change it, and the identity is
    // dropped once the value is written.
    machine.Set("Identity", "Administrator", "1");
    HKEY key = nullptr;
    const std::u16string keyPath =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\" +
        driverName;
    // Opens the key without creating it, so a wrong driver name fails here and does not leave a
    // registration that no printer uses.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::u16string v(path);
    ASSERT_EQ(RegSetValueExW(key, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                             static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    machine.Set("Identity", "Administrator", "0");
}

// Sets the "Driver" value of the printer's driver registration; false when it cannot (no test
// assertions: a child process runs it too).
bool SetDriverFileValue(const std::u16string& driverName, std::u16string_view path) {
    // Does not raise the identity itself: the caller has to be an administrator already.
    HKEY key = nullptr;
    const std::u16string keyPath =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\" +
        driverName;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    std::u16string v(path);
    // The result is kept so that the key is closed on success and failure alike before it is
    // reported.
    const LSTATUS rc = RegSetValueExW(key, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                                      static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// A scope told the printer's name answers the folder read by an earlier scope for that name, over
// printers opened and closed in between, until the driver registration is written: by this process,
// through another handle, or by another process of the machine.
TEST(DataFolderTest, AFolderKeptByPrinterNameHoldsUntilTheMachineIsWritten) {
    PrinterMachine machine;
    // Stays on for the whole test, because SetDriverFileValue runs with the identity it finds,
    // here and in the child process.
    machine.Set("Identity", "Administrator", "1");
    const std::u16string name = machine.Printer().name;
    const std::u16string driver = machine.Printer().driverName;
    // Opens and closes its own handle for each look-up, so an answer carried from one call to the
    // next can only have been kept under the printer's name. The failure is recorded with EXPECT
    // because a lambda that returns a value cannot use ASSERT.
    auto folderThroughNewHandle = [&] {
        HANDLE printer = machine.Open();
        std::u16string dir;
        {
            const DriverFolderOnce scope(printer, name);
            EXPECT_TRUE(DriverFileFolder(printer, &dir));
        }
        ClosePrinter(printer);
        return dir;
    };
    const std::u16string first = machine.DriverFolder();
    EXPECT_EQ(folderThroughNewHandle(), first);
    // The first call asks the spooler and the second may use the kept folder; both have to agree
    // as long as nothing has been written.
    EXPECT_EQ(folderThroughNewHandle(), first);
    {
        // Another handle open meanwhile writes the registration.
        HANDLE other = machine.Open();
        ASSERT_TRUE(SetDriverFileValue(driver, u"D:\\Moved\\PRNDV100.DLL"));
        // The write above has to drop the kept folder at once. The new answer is the driver's path
        // up to and including its last backslash.
        EXPECT_EQ(folderThroughNewHandle(), u"D:\\Moved\\");
        ClosePrinter(other);
    }
    EXPECT_EQ(folderThroughNewHandle(), u"D:\\Moved\\");
    // Another process writes it: the kept folder of this one goes.
    ASSERT_EQ(gryn::test::RunInChild([&] { return SetDriverFileValue(driver, u"E:\\Other\\PRNDV100.DLL"); }),
              0);
    // The child's exit code 0 stands for the true its function returned. This process wrote
    // nothing itself, so it has to notice the change from outside.
    EXPECT_EQ(folderThroughNewHandle(), u"E:\\Other\\");
}

TEST(DataFolderTest, APrinterScopeKeepsTheDriverFolderOfItsPrinterOnly) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    HANDLE other = machine.Open();
    const std::u16string first = machine.DriverFolder();
    std::u16string dir;
    {
        // The scope is given a handle but no name, so what it keeps holds for this handle only and
        // ends with it.
        const DriverFolderOnce scope(printer);
        ASSERT_TRUE(DriverFileFolder(printer, &dir));
        EXPECT_EQ(dir, first);
        // Writes the registration after the first look-up, so the kept answer and the spooler's
        // answer differ from here on.
        MoveDriverFile(machine, machine.Printer().driverName, u"D:\\Moved\\PRNDV100.DLL");
        // The scope's printer keeps its first answer; another handle asks the spooler.
        ASSERT_TRUE(DriverFileFolder(printer, &dir));
        EXPECT_EQ(dir, first);
        ASSERT_TRUE(DriverFileFolder(other, &dir));
        EXPECT_EQ(dir, u"D:\\Moved\\");
        {
            // The scope for the second handle must not replace the outer one: inside it and after
            // its end the first handle still gets its first answer.
            const DriverFolderOnce inner(other);
            ASSERT_TRUE(DriverFileFolder(other, &dir));
            EXPECT_EQ(dir, u"D:\\Moved\\");
            ASSERT_TRUE(DriverFileFolder(printer, &dir));
            EXPECT_EQ(dir, first);
        }
        ASSERT_TRUE(DriverFileFolder(printer, &dir));
        EXPECT_EQ(dir, first);
    }
    // Outside the scope the spooler's answer counts again.
    ASSERT_TRUE(DriverFileFolder(printer, &dir));
    EXPECT_EQ(dir, u"D:\\Moved\\");
    ClosePrinter(other);
    ClosePrinter(printer);
}

TEST(DataFolderTest, ClientFolderOfPrinterReachedThroughServer) {
    TestPrinter remote;
    // The leading "\\server\" in the name makes this a printer reached through a server, the case
    // in which the client folder is used.
    remote.name = u"\\\\PRINTSRV\\Floor 2";
    PrinterMachine machine(remote);
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    // The folder has to exist: the same look-up refuses "C:\Missing" below.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Windows\\GrynData", nullptr));
    struct {
        const char16_t* value;
        const char16_t* expected;
        int answer;
    } cases[] = {
        {u"%SystemRoot%\\GrynData", u"C:\\Windows\\GrynData\\_gryn", 1},
        {u"C:\\Windows\\GrynData\\", u"C:\\Windows\\GrynData\\_gryn", 1},
        {u"%USERPROFILE%\\anything", u"C:\\Users\\user\\_gryn", 1},
        {u"C:\\Missing", u"", 0},
        {u"C:\\Windows\\GrynData\\..", u"", 0},
        {u"\\\\server\\share", u"", 0},
    };
    // An accepted value gets "\_gryn" appended, with one separator whether or not it ended in a
    // backslash. For %USERPROFILE% the rest of the value is dropped and the profile folder is
    // used. A missing folder, a "..", and a network path answer 0 and leave the buffer empty.
    for (const auto& c : cases) {
        SetPrinterString(machine, printer, u"_GRYNDirectoryClient", c.value);
        PathBuffer b;
        EXPECT_EQ(FindDataFile(printer, u"_GRYNDirectoryClient", b.data, kPathChars), c.answer)
            << gryn::test::Utf8(Str(c.value));
        EXPECT_EQ(b.Text(), c.expected) << gryn::test::Utf8(Str(c.value));
    }
    // A result that does not fit the caller's buffer is not reported as found.
    SetPrinterString(machine, printer, u"_GRYNDirectoryClient", u"%SystemRoot%\\GrynData");
    PathBuffer small;
    // "C:\Windows\GrynData\_gryn" has 25 characters, so 10 places cannot hold it.
    EXPECT_EQ(FindDataFile(printer, u"_GRYNDirectoryClient", small.data, 10), 0);
    // The shared data folder of the context takes the client folder, else the default.
    PathBuffer b;
    EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"C:\\Windows\\GrynData\\_gryn");
    SetPrinterString(machine, printer, u"_GRYNDirectoryClient", u"C:\\Missing");
    EXPECT_EQ(Str(SharedDataDir(shell.get(), b.data, kPathChars)), u"C:\\_gryn");
    ClosePrinter(printer);
}

TEST(DataFolderTest, PerUserFolderAndItsFallback) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    PathBuffer b;
    EXPECT_EQ(Str(UserDataDirP(printer, b.data, kPathChars)), u"C:\\Users\\user\\_gryn");
    EXPECT_EQ(Str(UserDataDir(shell.get(), b.data, kPathChars)), u"C:\\Users\\user\\_gryn");
    EXPECT_EQ(UserProfileDirEx(b.data, kPathChars, printer, 1), 1);
    EXPECT_EQ(b.Text(), u"C:\\Users\\user");

    // Without the profile library the shared data folder stands in for the profile.
    ASSERT_TRUE(DeleteFileW(u"C:\\Windows\\system32\\UserEnv.so"));
    // The Ex form reports the missing profile and leaves the choice to its caller, while
    // UserProfileDir puts in the shared folder and succeeds.
    EXPECT_EQ(UserProfileDirEx(b.data, kPathChars, printer, 1), 0);
    EXPECT_EQ(UserProfileDir(b.data, kPathChars, printer), 1);
    EXPECT_EQ(b.Text(), u"C:\\_gryn");
    EXPECT_EQ(Str(UserDataDirP(printer, b.data, kPathChars)), u"C:\\_gryn\\_gryn");

    // A context whose INI path is already a full path keeps its folder.
    std::u16string ini = u"D:\\Profiles\\u\\_gryn\\PRNDV170.ini";
    // copy writes no terminator; the path ends at the zeros already behind it in the slot.
    ini.copy(shell.work->iniPath, ini.size());
    EXPECT_EQ(Str(UserDataDir(shell.get(), b.data, kPathChars)), u"D:\\Profiles\\u\\_gryn");
    ClosePrinter(printer);
}

TEST(ContextNameTest, IniPathFollowsTerminalServerAndKind) {
    struct {
        const char* terminalServer;
        ContextKind kind;
        const char16_t* iniName;
        const char16_t* expected;
    } cases[] = {
        {"0", ContextKind::kDuz, nullptr, u"C:\\_gryn\\PRNDV170.ini"},
        {"1", ContextKind::kDuz, nullptr, u"C:\\Users\\user\\_gryn\\PRNDV170.ini"},
        {"1", ContextKind::kUserInterface | ContextKind::kSharedIni, nullptr, u"C:\\_gryn\\PRNDV170.ini"},
        {"1", ContextKind::kDuz, u"E:\\fixed\\my.ini", u"E:\\fixed\\my.ini"},
        {"0", ContextKind::kDuz, u"E:\\fixed\\my.ini", u"E:\\fixed\\my.ini"},
    };
    // Without a terminal server the INI file lies in the shared folder, with one in the user's
    // folder, unless the kind asks for the shared INI. A name in the record's slot comes before
    // all of this and is used unchanged.
    for (const auto& c : cases) {
        PrinterMachine machine;
        machine.Set("System", "TerminalServer", c.terminalServer);
        // The environment was read for the previous machine, so it is reset before the first
        // look-up on this one.
        ResetEnvironmentForTests();
        HANDLE printer = machine.Open();
        ContextShell shell(printer, c.kind);
        if (c.iniName) {
            // The slot holds the address of the text and not a copy. Here it is a string literal,
            // which outlives the context.
            shell.record.slot[kDrvSettingsIniName] = reinterpret_cast<std::uint64_t>(c.iniName);
        }
        EXPECT_EQ(Str(IniPathOf(shell.get())), c.expected);
        ClosePrinter(printer);
    }
}

// The shared folder and the INI name are joined only when the whole path fits a path buffer.
TEST(ContextNameTest, IniPathThatDoesNotFitIsEmpty) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    const std::u16string name = u"PRNDV170.ini";
    // "D:\" and letters up to the longest folder whose path still fits with its terminator.
    const std::size_t longest = kPathChars - 1 - 1 - name.size();
    for (const std::size_t length : {longest, longest + 1}) {
        // The 3 characters of "D:\" are part of the length, so only the rest is filled with
        // letters.
        const std::u16string folder = u"D:\\" + std::u16string(length - 3, u'a');
        SetDriverRegistryValue(machine, u"_GRYNDirectory", folder);
        // One character more empties the path instead of cutting it, since a cut path would name
        // another file. The same context gives both answers, so the path is built anew for each
        // call.
        EXPECT_EQ(Str(IniPathOf(shell.get())), length == longest ? folder + u"\\" + name : u"") << length;
    }
    ClosePrinter(printer);
}

TEST(ContextNameTest, NamesAndDriverFolder) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    std::u16string driver = machine.DriverFolder();
    EXPECT_EQ(Str(PrinterNameOf(shell.get())), machine.Printer().name);
    EXPECT_EQ(Str(DriverNameOf(shell.get())), machine.Printer().driverName);
    EXPECT_EQ(Str(DriverDirOf(shell.get())), driver);
    EXPECT_EQ(Str(DriverFilePath(shell.get(), u"PRNCM150.dll")), driver + u"PRNCM150.dll");
    EXPECT_EQ(Str(ModelIniPathOf(shell.get())), driver + u"PRNDV172.ini");
    PathBuffer b;
    DriverDirOfPrinter(printer, b.data);
    EXPECT_EQ(b.Text(), driver);

    WCHAR out[kPathChars];
    // The third argument chooses the folder: 0 the shared one, 1 the user's.
    EXPECT_EQ(ExportIniFileName(out, kPathChars, 0, printer), 1);
    EXPECT_EQ(Str(out), u"C:\\_gryn\\PRNDV170.ini");
    EXPECT_EQ(ExportIniFileName(out, kPathChars, 1, printer), 1);
    EXPECT_EQ(Str(out), u"C:\\Users\\user\\_gryn\\PRNDV170.ini");
    EXPECT_EQ(ExportIniFileName(out, 10, 1, printer), 0);

    WCHAR vsr[kPathChars];
    // Only the file name of the source counts: its folder is replaced by the shared folder and its
    // extension by "vsr". Without an extension the whole name gives way, as in ReplaceExtension.
    EXPECT_EQ(VsrPathOf(vsr, u"C:\\x\\user0001.vst", kPathChars, shell.get()), 1);
    EXPECT_EQ(Str(vsr), u"C:\\_gryn\\user0001.vsr");
    EXPECT_EQ(VsrPathOf(vsr, u"noext", kPathChars, shell.get()), 1);
    EXPECT_EQ(Str(vsr), u"C:\\_gryn\\vsr");
    ClosePrinter(printer);
}

TEST(ContextNameTest, UnreadablePrinterFallsBack) {
    TempMachine machine;
    ContextShell shell(nullptr);
    // Each name has its own fallback when the printer cannot be asked: a fixed driver name, an
    // empty printer name, and a fixed folder below the system directory.
    EXPECT_EQ(Str(DriverNameOf(shell.get())), u"JP");
    EXPECT_EQ(Str(PrinterNameOf(shell.get())), u"");
    EXPECT_EQ(Str(DriverDirOf(shell.get())), u"C:\\Windows\\system32\\spool\\drivers\\w32x86\\2\\");
}

TEST(FileOperationTest, ExistenceTimesAndCopies) {
    TempMachine machine;
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\src\\a.txt"), "one"));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\src\\b.txt"), "two"));
    // File names are compared without regard to case, as on Windows, though the file was written
    // under another spelling.
    EXPECT_EQ(FileExists(u"c:\\SRC\\A.TXT"), 1);
    EXPECT_EQ(FileExists(u"C:\\src\\none.txt"), 0);

    // The first number is the low half of the time. The high halves are equal, so the low ones
    // alone decide which file is older.
    FILETIME older{0x10000000, 0x01D00000};
    FILETIME newer{0x20000000, 0x01D00000};
    auto setTime = [](LPCWSTR path, FILETIME t) {
        HANDLE f = CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &t));
        CloseHandle(f);
    };
    setTime(u"C:\\src\\a.txt", older);
    setTime(u"C:\\src\\b.txt", newer);
    // Mode 0 asks for equal times and mode 1 whether the first file is older than the second. A
    // missing file answers 0, which therefore does not show that the times were compared.
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\a.txt", u"C:\\src\\b.txt", 0), 0);
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\a.txt", u"C:\\src\\b.txt", 1), 1);
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\b.txt", u"C:\\src\\a.txt", 1), 0);
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\a.txt", u"C:\\src\\a.txt", 0), 1);
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\a.txt", u"C:\\src\\a.txt", 2), 0);
    EXPECT_EQ(CompareFileTimes(u"C:\\src\\a.txt", u"C:\\src\\none.txt", 0), 0);

    EXPECT_EQ(CopyFileNormal(u"C:\\src\\a.txt", u"C:\\src\\c.txt", TRUE), 1);
    // TRUE forbids replacing an existing file, so the second copy fails on the file the first one
    // made.
    EXPECT_EQ(CopyFileNormal(u"C:\\src\\a.txt", u"C:\\src\\c.txt", TRUE), 0);
    // DeleteFileW refuses a read-only file, so this checks that the forced delete gets past the
    // attribute.
    ASSERT_TRUE(SetFileAttributesW(u"C:\\src\\c.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(DeleteFileForce(u"C:\\src\\c.txt"), 1);
    EXPECT_EQ(FileExists(u"C:\\src\\c.txt"), 0);
    EXPECT_EQ(DeleteFileForce(u"C:\\src\\c.txt"), 0);

    HANDLE f =
        CreateFileW(u"C:\\src\\d.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteFileBytes(f, "abcd", 4), 4);
    // The write left the position at 4, the end of the file. Without going back the read would
    // return nothing.
    SetFilePointer(f, 0, nullptr, FILE_BEGIN);
    char back[4];
    EXPECT_EQ(ReadFileBytes(f, back, 4), 4);
    CloseHandle(f);
    // A bad handle answers -1, which keeps it apart from 0 bytes transferred.
    EXPECT_EQ(ReadFileBytes(nullptr, back, 4), -1);
    EXPECT_EQ(WriteFileBytes(nullptr, back, 4), -1);
}

TEST(FileOperationTest, InstallFromDriverFolder) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ContextShell shell(printer);
    std::u16string source = machine.DriverFolder() + u"PRNDV172.ini";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(source), "[Models]\n"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));

    // Mode 1 copies only when the target is missing.
    EXPECT_EQ(InstallToPath(u"C:\\_gryn\\model.ini", u"PRNDV172.ini", 1, shell.get()), 1);
    // Equal times show that the copy keeps the source's time. The other modes depend on this to
    // tell whether a target is in date.
    EXPECT_EQ(CompareFileTimes(source.c_str(), u"C:\\_gryn\\model.ini", 0), 1);
    // The target exists now, so nothing is copied, and mode 1 still counts that as success.
    EXPECT_EQ(InstallToPath(u"C:\\_gryn\\model.ini", u"PRNDV172.ini", 1, shell.get()), 1);
    EXPECT_EQ(InstallToPath(u"C:\\_gryn\\x.ini", u"missing.ini", 1, shell.get()), 0);

    // Other modes replace a target whose time differs, and leave one in date (answer 0).
    EXPECT_EQ(InstallToPath(u"C:\\_gryn\\model.ini", u"PRNDV172.ini", 2, shell.get()), 0);
    // Gives the target a time that differs from the source's, so the next call has a reason to
    // copy.
    FILETIME other{1, 0x01D00000};
    HANDLE f = CreateFileW(u"C:\\_gryn\\model.ini", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetFileTime(f, nullptr, nullptr, &other));
    CloseHandle(f);
    EXPECT_EQ(InstallToPath(u"C:\\_gryn\\model.ini", u"PRNDV172.ini", 2, shell.get()), 1);
    EXPECT_EQ(CompareFileTimes(source.c_str(), u"C:\\_gryn\\model.ini", 0), 1);

    // A target without a drive goes into the system directory; the target's file part names
    // the source when no name is given.
    EXPECT_EQ(InstallToPathEx(u"PRNDV172.ini", nullptr, 1, shell.get(), 0), 1);
    EXPECT_EQ(FileExists(u"C:\\Windows\\system32\\PRNDV172.ini"), 1);
    // A source that is its own target answers 1 in mode 2, although a separate target in date
    // answers 0.
    EXPECT_EQ(InstallToPath(source.c_str(), nullptr, 2, shell.get()), 1); // source and target equal
    ClosePrinter(printer);
}

TEST(IniAccessTest, BracketsInSectionNamesAndLongNames) {
    TempMachine machine;
    LPCWSTR file = u"C:\\Windows\\test.ini";
    // Brackets would end the section header early, so they are stored as commas. The raw API finds
    // the section as "a,b,c", and the wrappers convert the name in the same way for reading.
    EXPECT_TRUE(IniWriteString(u"a[b]c", u"Key", u"7", file));
    WCHAR out[32];
    EXPECT_EQ(GetPrivateProfileStringW(u"a,b,c", u"Key", u"", out, 32, file), 1u);
    EXPECT_EQ(Str(out), u"7");
    EXPECT_EQ(IniReadString(u"a[b]c", u"key", u"x", out, 32, file), 1u);
    EXPECT_EQ(Str(out), u"7");
    EXPECT_EQ(IniReadInt(u"A[B]C", u"KEY", 3, file), 7u);

    // A section name that does not fit the 261-character copy is refused, never cut.
    std::u16string longName(300, u's');
    EXPECT_FALSE(IniWriteString(longName.c_str(), u"Key", u"1", file));
    // A refused name behaves like a missing section on reading: the default comes back, and the
    // string form still cuts it to the buffer, 4 characters and the terminator.
    EXPECT_EQ(IniReadInt(longName.c_str(), u"Key", 42, file), 42u);
    EXPECT_EQ(IniReadString(longName.c_str(), u"Key", u"fallback", out, 5, file), 4u);
    EXPECT_EQ(Str(out), u"fall");
}

// A section's length as its lines are walked one by one: from after the header's ']', each line up
// to its line feed, a zero byte or the given length, until a line starts with '[' or a zero byte.
std::size_t SectionLengthByLines(const char* text, std::size_t length, std::size_t header,
                                 std::size_t nameLength) {
    // The 2 stands for the brackets. For "[S]" at 0 the walk starts at 3, so what follows the ']'
    // counts as the first line.
    std::size_t next = header + nameLength + 2;
    // For "[S]\r\nk=1\r\n[T]" the walk goes from 3 to 5 to 10 and stops at the '[', so the length
    // is 10. Each round moves on by at least one character, since an empty line still has its line
    // feed.
    while (next < length && text[next] && text[next] != '[') {
        std::size_t line = 0;
        while (next + line < length && text[next + line] && text[next + line] != '\n') {
            ++line;
        }
        // The line feed belongs to its line. At a zero byte or the end of the text there is none
        // to add.
        if (next + line < length && text[next + line] == '\n') {
            ++line;
        }
        next += line;
    }
    return next - header;
}

TEST(IniAccessTest, ASectionEndsWhereItsLinesWalkedOneByOneEnd) {
    // The texts hold the awkward cases: a '[' inside or indented in a line, a lone carriage
    // return, empty lines, a repeated section and zero bytes. Those with a zero byte are built
    // with a length, because the constructor would otherwise stop at it.
    const std::string texts[] = {
        std::string("[S]\r\nk=1\r\n[T]\r\nx=2\r\n"),
        std::string("[S][T]\r\nk=1\r\n"),
        std::string("[S]  note\r\nk=[1]\r\n  [T]\r\nm=2\r\n[T]"),
        std::string("[S]\rk=1\r[T]\r\n"),
        std::string("[S]\nk=1\n\n\n"),
        std::string("[S]\r\nk=1\0\n[T]\r\n", 16),
        std::string("[S]\r\nk=1\r\n\0[T]\r\n", 17),
        std::string("[S]"),
        std::string("[S]\r\n\n[\n[T]"),
        std::string("x=0\r\n[S]\r\nk=1\r\n[S]\r\nk=2\r\n"),
    };
    for (const std::string& text : texts) {
        // Trying each prefix puts the end of the text at each possible place, inside a header,
        // between '\r' and '\n' or right after a ']'.
        for (std::size_t length = 0; length <= text.size(); ++length) {
            SCOPED_TRACE(testing::PrintToString(text.substr(0, length)));
            std::size_t section = 0;
            const char* found = FindIniSection("s", text.data(), length, &section);
            // A short prefix may not contain the whole header yet, and then there is no length to
            // compare.
            if (!found) {
                continue;
            }
            const auto header = static_cast<std::size_t>(found - text.data());
            EXPECT_EQ(section, SectionLengthByLines(text.data(), length, header, 1));
        }
    }
}

TEST(IniAccessTest, FindSectionInText) {
    const char text[] = "[Printer]\r\na=1\r\n[PRINTER 2]\r\nb=2\r\n\r\n[Other]\r\nc=3";
    // Leaves out the terminator, so the last section has to end at the given length and not at a
    // zero byte.
    std::size_t length = sizeof(text) - 1;
    std::size_t section = 0;
    // The whole name has to match; a beginning of it finds nothing.
    EXPECT_EQ(FindIniSection("Pr", text, length, &section), nullptr);
    const char* found = FindIniSection("printer", text, length, &section);
    ASSERT_EQ(found, text);
    // The length counts the header line too, so it can be used from the returned pointer: 11 + 5 =
    // 16 characters.
    EXPECT_EQ(section, std::string("[Printer]\r\na=1\r\n").size());
    found = FindIniSection("printer 2", text, length, &section);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found, section), "[PRINTER 2]\r\nb=2\r\n\r\n");
    found = FindIniSection("other", text, length, &section);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found, section), "[Other]\r\nc=3");
    // The search never reads past the given length.
    EXPECT_EQ(FindIniSection("other", text, 20, &section), nullptr);
    EXPECT_EQ(FindIniSection(nullptr, text, length, nullptr), nullptr);
    // A zero byte ends a line, a section and the text.
    const char zero[] = "[A]\r\nk=1\0\n[B]\r\n";
    ASSERT_NE(FindIniSection("a", zero, sizeof zero - 1, &section), nullptr);
    EXPECT_EQ(std::string(zero, section), "[A]\r\nk=1");
    // "[B]" does stand in the buffer, but behind the zero byte that ends the text.
    EXPECT_EQ(FindIniSection("b", zero, sizeof zero - 1, &section), nullptr);

    std::size_t n = 0;
    const char* two = "ab\ncd";
    // The length of a line includes its line feed, so the result is the start plus that length.
    // The last line ends at the zero byte instead.
    EXPECT_EQ(NextLine(two, &n), two + 3);
    EXPECT_EQ(n, 3u);
    const char* end = "xyz";
    EXPECT_EQ(NextLine(end, &n), end + 3);
    EXPECT_EQ(n, 3u);
}

TEST(TextConversionTest, BoundedBothWays) {
    // Conversions use the machine's ANSI code page, which the test changes further down.
    TempMachine machine;
    WCHAR wide[8];
    EXPECT_EQ(AnsiToWide(wide, "abc", 8), 3);
    EXPECT_EQ(Str(wide), u"abc");
    // Eight letters need nine places with the terminator. The call answers -1 and leaves an empty
    // text rather than a cut one.
    EXPECT_EQ(AnsiToWide(wide, "abcdefgh", 8), -1);
    EXPECT_EQ(Str(wide), u"");
    // A marker: with a size of 0 or less not even the terminator may be written, so it has to
    // survive both calls.
    wide[0] = u'k';
    EXPECT_EQ(AnsiToWide(wide, "abc", 0), -1);
    EXPECT_EQ(AnsiToWide(wide, "abc", -5), -1);
    EXPECT_EQ(wide[0], u'k');

    char narrow[8];
    EXPECT_EQ(WideToAnsi(narrow, u"abc", 8), 3);
    EXPECT_STREQ(narrow, "abc");
    EXPECT_EQ(WideToAnsi(narrow, u"abcdefgh", 8), -1);
    EXPECT_STREQ(narrow, "");
    narrow[0] = 'k';
    EXPECT_EQ(WideToAnsi(narrow, u"abc", 0), -1);
    EXPECT_EQ(narrow[0], 'k');

    // Double-byte text in code page 932: a character is never split at the end.
    machine.Set("System", "AnsiCodePage", "932");
    // The count is in bytes: two characters of two bytes each.
    EXPECT_EQ(WideToAnsi(narrow, u"\u65E5\u672C", 8), 4);
    EXPECT_EQ(std::string(narrow), "\x93\xfa\x96\x7b");
    // The 4 bytes would fit without a terminator. With it 5 are needed, so the conversion fails as
    // a whole.
    EXPECT_EQ(WideToAnsi(narrow, u"\u65E5\u672C", 4), -1);
    EXPECT_EQ(AnsiToWide(wide, "\x93\xfa\x96\x7b", 8), 2);
    EXPECT_EQ(Str(wide), u"\u65E5\u672C");
}
