// The machine root: path mapping, machine settings, clock, version facts, environment, memory.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using gryn::test::TempMachine;

// A mapped path takes the host's spelling wherever a name matches without regard to case, and a
// last part that does not exist keeps the spelling asked for: C:\data\SUB\new.ini becomes
// drives/c/Data/Sub/new.ini.
TEST(PathMapTest, WindowsPathsFindHostFilesWithoutRegardToCase) {
    TempMachine machine;
    std::string root = machine.Root();
    fs::create_directories(root + "/drives/c/Data/Sub");
    fs::create_directories(root + "/unc/Server/Share");
    // The rows rest on a few rules. A ".." stops at the root of the drive or of the share, so
    // \\SERVER\share\..\..\f.txt stays in Share. A bare name belongs to system32, and a path with
    // a single leading backslash is on drive C. Doubled and closing slashes are dropped. The
    // folder Über is cancelled by the ".." after it although it is not on the disk.
    struct {
        std::u16string path;
        std::string host;
    } cases[] = {
        {u"C:\\data\\SUB\\new.ini", root + "/drives/c/Data/Sub/new.ini"},
        {u"c:/DATA/sub", root + "/drives/c/Data/Sub"},
        {u"C:\\Data\\.\\Sub\\..\\Sub", root + "/drives/c/Data/Sub"},
        {u"C:\\..\\..\\Data", root + "/drives/c/Data"},
        {u"\\\\SERVER\\share\\f.txt", root + "/unc/Server/Share/f.txt"},
        {u"\\\\?\\C:\\Data", root + "/drives/c/Data"},
        {u"x.dll", root + "/drives/c/Windows/system32/x.dll"},
        {u"\\Data", root + "/drives/c/Data"},
        {u"\\\\SERVER\\share\\..\\..\\f.txt", root + "/unc/Server/Share/f.txt"},
        {u"C:\\\\Data//\\sub\\", root + "/drives/c/Data/Sub"},
        {u"C:\\Data\\\u00dcber\\..\\\u00e9t\u00e9.ini", root + "/drives/c/Data/\xc3\xa9t\xc3\xa9.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(machine.Host(c.path), c.host) << gryn::test::Utf8(c.path);
    }
    // A folder missing on the way still maps (for messages), and drives without a folder too.
    EXPECT_EQ(machine.Host(u"C:\\Nope\\x"), root + "/drives/c/Nope/x");
    // The host's drive folders have lower-case letters, so Q: becomes drives/q.
    EXPECT_EQ(machine.Host(u"Q:\\x"), root + "/drives/q/x");
}

TEST(PathMapTest, NoMachineNoPaths) {
    ::unsetenv("GRYN_MACHINE");
    // Reload has to come after the variable is removed, as it makes the library look for its
    // machine again.
    gryn::machine::Reload();
    EXPECT_EQ(gryn::machine::HostPath(u"C:\\x"), "");
    EXPECT_EQ(gryn::machine::Root(), "");
    WCHAR dir[MAX_PATH];
    // This is answered even without a machine: C:\Windows\system32 is 3 + 7 + 1 + 8 = 19 units,
    // the terminator not counted.
    EXPECT_EQ(GetSystemDirectoryW(dir, MAX_PATH), 19u);
}

TEST(MachineSettingsTest, SetAndReadBack) {
    TempMachine machine;
    // Section and key names match in any case, and 1252 is what a new machine answers before
    // anything is set.
    EXPECT_EQ(gryn::machine::GetSetting("system", "ANSICODEPAGE"), "1252");
    machine.Set("Identity", "User", "alice");
    machine.Set("NewSection", "Key", "v");
    EXPECT_EQ(gryn::machine::GetSetting("identity", "user"), "alice");
    EXPECT_EQ(gryn::machine::GetSetting("NewSection", "key"), "v");
    WCHAR name[32];
    DWORD size = 32;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(std::u16string(name), u"alice");
    // The size counts the terminator, 5 letters + 1 = 6. A buffer of 3 is refused and size becomes
    // the same 6, so a caller can allocate that much and try again.
    EXPECT_EQ(size, 6u);
    size = 3;
    EXPECT_FALSE(GetUserNameW(name, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 6u);
}

// A key written twice: the machine settings and the profile functions both take its first entry
// (within a section and across the parts of a repeated section), and a machine setting's change
// rewrites the entry that is read.
TEST(MachineSettingsTest, TheFirstEntryOfAKeyWinsAsInTheProfileFunctions) {
    TempMachine machine;
    const struct {
        const char* name;
        std::string text;
        const char* expected;
    } cases[] = {
        {"same key twice", "[Identity]\nAdministrator=0\nAdministrator=1\n", "0"},
        {"other case", "[Identity]\nadministrator=1\nADMINISTRATOR=0\n", "1"},
        {"blanks around the first", "[Identity]\n \tAdministrator\t = 0 \r\nAdministrator=1\r\n", "0"},
        {"repeated section", "[Identity]\nAdministrator=0\n[System]\n[identity]\nAdministrator=1\n", "0"},
        {"only in the second part", "[Identity]\nUser=u\n[System]\n[IDENTITY]\nAdministrator=1\n", "1"},
        {"first one a comment", "[Identity]\n;Administrator=0\nAdministrator=1\nAdministrator=0\n", "1"},
    };
    const std::u16string profile = u"C:\\twice.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files get the same bytes, so the two readers can be compared row by row. The
        // settings file is written directly on the host, and Reload then makes the library read
        // it.
        ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/machine.ini", c.text));
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(profile), c.text));
        gryn::machine::Reload();
        EXPECT_EQ(gryn::machine::GetSetting("identity", "administrator"), c.expected);
        WCHAR value[16] = {};
        // The default "-" differs from the expected "0" and "1", so a key that is not found cannot
        // pass for a value.
        GetPrivateProfileStringW(u"Identity", u"Administrator", u"-", value, 16, profile.c_str());
        EXPECT_EQ(gryn::test::Utf8(value), c.expected);
        // Writing the machine hive takes the administrator the settings name.
        HKEY key = nullptr;
        const LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\GRYN", 0, nullptr, 0, KEY_WRITE,
                                           nullptr, &key, nullptr);
        // The hive opens for writing only where the first entry is "1"; a first entry of "0" is
        // refused even when a later line says 1.
        EXPECT_EQ(rc, std::string(c.expected) == "1" ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        RegCloseKey(key);
        // Had the change gone into a later duplicate, the read that follows would still give the
        // first entry's old value.
        EXPECT_TRUE(gryn::machine::SetSetting("Identity", "Administrator", "7"));
        EXPECT_EQ(gryn::machine::GetSetting("Identity", "Administrator"), "7");
    }
}

TEST(ClockTest, FixedClockMovesOnlyWhenTold) {
    TempMachine machine;
    machine.Set("Clock", "TickCount", "1000");
    machine.Set("Clock", "SystemTime", "2024-02-29 13:45:10");
    EXPECT_EQ(GetTickCount(), 1000u);
    gryn::machine::AdvanceTickCount(501);
    EXPECT_EQ(GetTickCount(), 1501u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010, and its low 32 bits are 0x10.
    gryn::machine::SetTickCount(0xFFFFFFF0u);
    gryn::machine::AdvanceTickCount(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u); // the 32-bit count wraps
    SYSTEMTIME st{};
    GetSystemTime(&st);
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 10);
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    // The byte comparison takes in the day of the week and the milliseconds too, so the way back
    // has to work out Thursday from the FILETIME alone.
    EXPECT_EQ(std::memcmp(&st, &back, sizeof st), 0);
    FILETIME epoch{0, 0};
    ASSERT_TRUE(FileTimeToSystemTime(&epoch, &back));
    EXPECT_EQ(back.wYear, 1601);
    EXPECT_EQ(back.wDayOfWeek, 1); // 1601-01-01 was a Monday
    // Month 13 is refused and not carried over into the next year.
    SYSTEMTIME bad = st;
    bad.wMonth = 13;
    EXPECT_FALSE(SystemTimeToFileTime(&bad, &ft));
}

TEST(VersionTest, RecordsAndConditions) {
    TempMachine machine;
    machine.Set("System", "MajorVersion", "5");
    machine.Set("System", "MinorVersion", "2");
    machine.Set("System", "ProductType", "3");
    machine.Set("System", "TerminalServer", "1");
    OSVERSIONINFOW plain{};
    // GetVersionExW tells the plain record from the extended one by the size stored in it, so the
    // size has to be set before the call. The 100 further down matches neither and is refused.
    plain.dwOSVersionInfoSize = sizeof plain;
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 5u);
    EXPECT_EQ(plain.dwMinorVersion, 2u);
    EXPECT_EQ(plain.dwPlatformId, VER_PLATFORM_WIN32_NT);
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.wProductType, VER_NT_SERVER);
    EXPECT_EQ(ex.wSuiteMask & VER_SUITE_TERMINAL, VER_SUITE_TERMINAL);
    OSVERSIONINFOW wrong{};
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExW(&wrong));

    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof want;
    want.wSuiteMask = VER_SUITE_TERMINAL;
    // VER_AND asks that the suite bits in want are set on the machine. Once TerminalServer is 0
    // the bit is gone, and the same question fails without a Reload in between.
    ULONGLONG suite = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_SUITENAME, suite));
    machine.Set("System", "TerminalServer", "0");
    EXPECT_FALSE(VerifyVersionInfoW(&want, VER_SUITENAME, suite));
    EXPECT_EQ(GetLastError(), ERROR_OLD_WIN_VERSION);

    want.dwMajorVersion = 5;
    want.dwMinorVersion = 1;
    // Major and minor count as one version. On 5.2, "at least 5.1" holds and "at least 5.3" does
    // not; for 4.3 the major 5 is already greater, so minor 2 against 3 no longer matters.
    ULONGLONG atLeast = VerSetConditionMask(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL),
                                            VER_MINORVERSION, VER_GREATER_EQUAL);
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, atLeast));
    want.dwMinorVersion = 3;
    EXPECT_FALSE(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, atLeast));
    want.dwMajorVersion = 4;
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION, atLeast));

    // The record is kept between calls; switching to another machine reads that machine's.
    TempMachine other;
    other.Set("System", "PlatformId", "1");
    // Both records still hold their sizes and the first machine's values, so these checks show
    // that the fields are written anew: major 5 becomes the default 10, and the terminal suite bit
    // goes away.
    ASSERT_TRUE(GetVersionExW(&plain));
    EXPECT_EQ(plain.dwMajorVersion, 10u);
    EXPECT_EQ(plain.dwPlatformId, 1u);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex)));
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
    EXPECT_EQ(ex.wSuiteMask & VER_SUITE_TERMINAL, 0);
}

TEST(EnvironmentTest, WindowsEnvironmentOfTheProcess) {
    TempMachine machine;
    WCHAR value[64];
    // With enough room the answer is the length without the terminator, here 10; with too little
    // it is the size needed including it, 11. GetSystemDirectoryW below follows the same rule with
    // 19 and 20.
    DWORD n = GetEnvironmentVariableW(u"systemroot", value, 64);
    EXPECT_EQ(std::u16string(value, n), u"C:\\Windows");
    EXPECT_EQ(GetEnvironmentVariableW(u"SystemRoot", value, 5), 11u); // size needed
    EXPECT_EQ(GetEnvironmentVariableW(u"NOPE", value, 64), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    EXPECT_TRUE(SetEnvironmentVariableW(u"Mine", u"1"));
    EXPECT_EQ(GetEnvironmentVariableW(u"MINE", value, 64), 1u);
    // A null value removes the variable, and since names match in any case, "mine" removes what
    // "Mine" set.
    EXPECT_TRUE(SetEnvironmentVariableW(u"mine", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(u"MINE", value, 64), 0u);
    EXPECT_EQ(GetSystemDirectoryW(value, 5), 20u);
    EXPECT_EQ(GetWindowsDirectoryW(value, 64), 10u);
}

TEST(MemoryTest, ZeroFilledBlocksAndSafeFrees) {
    // GPTR asks for fixed, zero-filled memory, so the result is the address itself and can be
    // indexed.
    auto* block = static_cast<unsigned char*>(GlobalAlloc(GPTR, 64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ(block[i], 0);
    }
    EXPECT_EQ(GlobalSize(block), 64u);
    // GlobalFree answers null on success and hands back its argument on failure, which is why the
    // stack address below comes back unchanged.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    int notOurs[8] = {};
    EXPECT_EQ(GlobalFree(&notOurs[4]), &notOurs[4]);
    EXPECT_EQ(LocalFree(LocalAlloc(LPTR, 0)), nullptr);
    // A request for 2^50 bytes has to end in null and an error code. The shift needs a SIZE_T
    // wider than 50 bits.
    EXPECT_EQ(GlobalAlloc(GPTR, SIZE_T(1) << 50), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
}

TEST(MemoryTest, TheNthGlobalAllocFailsOnceWhicheverThreadMakesIt) {
    // The count starts with this call: the third GlobalAlloc from here fails, and the fourth works
    // again.
    GrynFailGlobalAllocAt(3);
    void* first = GlobalAlloc(GPTR, 8);
    void* second = GlobalAlloc(GPTR, 8);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GPTR, 8), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    void* fourth = GlobalAlloc(GPTR, 8); // once only
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(fourth, nullptr);
    for (void* block : {first, second, fourth}) {
        GlobalFree(block);
    }
    EXPECT_EQ(LocalFree(LocalAlloc(LPTR, 8)), nullptr); // LocalAlloc is not counted

    // Across threads: exactly one of 400 calls fails.
    GrynFailGlobalAllocAt(250);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failed] {
            for (int i = 0; i < 100; ++i) {
                void* block = GlobalAlloc(GMEM_FIXED, 16);
                failed += block ? 0 : 1;
                GlobalFree(block);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failed.load(), 1);
    // The ten calls below go past the fifth, so a null among them would mean that 0 had not
    // switched the failure off.
    GrynFailGlobalAllocAt(5);
    GrynFailGlobalAllocAt(0); // off
    for (int i = 0; i < 10; ++i) {
        void* block = GlobalAlloc(GMEM_FIXED, 16);
        EXPECT_NE(block, nullptr);
        GlobalFree(block);
    }
}

TEST(StringTest, CompareWithoutRegardToCase) {
    EXPECT_EQ(lstrcmpiW(u"Printer", u"PRINTER"), 0);
    // Folding decides the order here. By raw codes 'a' (0x61) lies above 'A' (0x41) and the answer
    // would be positive; folded, the first two letters are equal and c comes before d.
    EXPECT_LT(lstrcmpiW(u"abc", u"ABD"), 0);
    EXPECT_EQ(lstrcmpiW(u"\u00e9t\u00e9", u"\u00c9T\u00c9"), 0);
    EXPECT_EQ(GrynStrCmpNIW(u"abcX", u"ABCy", 3), 0);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    WCHAR out[4];
    lstrcpynW(out, u"abcdef", 4);
    EXPECT_EQ(std::u16string(out), u"abc");
}
