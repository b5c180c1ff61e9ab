// Store batches: registry and profile writes of one thread that reach their files as one unit,
// the journal that finishes a unit whose writer died, and the temporary files of ended processes.
#include "child_process.h"
#include "machine_fixture.h"

#include "platform/store_batch.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using gryn::test::Child;
using gryn::test::TempMachine;

namespace {

const std::u16string kIni = u"C:\\Data\\unit.ini";
constexpr const char16_t* kKey = u"Software\\Unit";

void SetBoth(const std::u16string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_TRUE(WritePrivateProfileStringW(u"Unit", u"Value", value.c_str(), kIni.c_str()));
}

// The registry value, or "?".
std::u16string ReadRegistry() {
    WCHAR text[64] = {};
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return u"?";
    }
    DWORD size = sizeof text - sizeof(WCHAR);
    const LSTATUS rc =
        RegQueryValueExW(key, u"Value", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::u16string(text) : u"?";
}

// The value in the registry and the one in the profile file, joined by '/'.
std::u16string ReadBoth() {
    const std::u16string registry = ReadRegistry();
    WCHAR profile[64] = {};
    GetPrivateProfileStringW(u"Unit", u"Value", u"?", profile, 64, kIni.c_str());
    return std::u16string(registry) + u"/" + profile;
}

// The files a writer leaves only while it works: the platform's temporary files and the journal.
std::vector<std::string> LeftWorkFiles(const std::string& root) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".gryn-", 0) == 0 || name == "store-journal") {
            left.push_back(entry.path().string());
        }
    }
    return left;
}

// A machine whose two stores hold "old", written by another process, so that this one uses
// their folders first after what a test's writer leaves in them.
struct UnitMachine : TempMachine {
    UnitMachine() {
        WriteHostFile(Host(u"C:\\Data") + "/keep.txt", "");
        EXPECT_EQ(gryn::test::RunInChild([] {
                      SetBoth(u"old");
                      return true;
                  }),
                  0);
    }
};

// Runs a batch that writes "new" into both stores in a child process, killed at the given step
// of its writes (0: not killed). Answers the child's exit code (-1 when it was killed).
int WriteNewInChild(unsigned long killAtStep) {
    Child child([killAtStep](Child&) {
        gryn::machine::SetStoreStepKill(killAtStep);
        GrynBeginStoreBatch();
        SetBoth(u"new");
        return GrynEndStoreBatch(TRUE) ? 0 : 1;
    });
    return child.Join();
}

} // namespace

TEST(StoreBatchTest, WritesAreSeenByTheirThreadOnlyUntilTheOutermostLevelEnds) {
    UnitMachine machine;
    // Another process answers what it reads at each question.
    Child observer([](Child& c) {
        while (c.Receive() == '?') {
            const std::u16string both = ReadBoth();
            c.Send(both == u"old/old" ? 'o' : both == u"new/new" ? 'n' : 'm');
        }
        return 0;
    });
    auto ask = [&observer] {
        observer.Send('?');
        return observer.Receive();
    };
    ASSERT_EQ(ask(), 'o');

    EXPECT_FALSE(GrynIsStoreBatchOpen());
    ASSERT_TRUE(GrynBeginStoreBatch());
    SetBoth(u"new");
    EXPECT_EQ(ReadBoth(), u"new/new");
    EXPECT_EQ(ask(), 'o');
    ASSERT_TRUE(GrynBeginStoreBatch());
    EXPECT_TRUE(GrynEndStoreBatch(TRUE));
    EXPECT_TRUE(GrynIsStoreBatchOpen()) << "the outer level is still open";
    EXPECT_EQ(ask(), 'o');
    EXPECT_TRUE(GrynEndStoreBatch(TRUE));
    EXPECT_FALSE(GrynIsStoreBatchOpen());
    EXPECT_EQ(ask(), 'n');

    // An inner level that gives up abandons the whole batch: nothing is written.
    ASSERT_TRUE(GrynBeginStoreBatch());
    ASSERT_TRUE(GrynBeginStoreBatch());
    SetBoth(u"third");
    EXPECT_TRUE(GrynEndStoreBatch(FALSE));
    EXPECT_FALSE(GrynEndStoreBatch(TRUE));
    EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
    EXPECT_EQ(ReadBoth(), u"new/new");
    EXPECT_EQ(ask(), 'n');
    EXPECT_FALSE(GrynEndStoreBatch(TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);

    observer.Send('x');
    EXPECT_EQ(observer.Join(), 0);
    EXPECT_EQ(LeftWorkFiles(machine.Root()), std::vector<std::string>());
}

// A batch edits its own copy of the hive, whose keys it shares with the hive as read until it
// changes one: every kind of change is seen by the batch's thread only, and a dropped batch leaves
// every key (changed, created, emptied or untouched) as it was.
TEST(StoreBatchTest, EveryKindOfChangeInADroppedBatchLeavesTheKeysAsTheyWere) {
    TempMachine machine;
    auto set = [](const char16_t* path, const char16_t* name, const std::u16string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    // The values of the keys as "path:name=text" lines, "-" for a missing value or key.
    auto state = [] {
        std::u16string out;
        for (const auto& [path, name] :
             {std::pair{u"Software\\A", u"One"}, std::pair{u"Software\\A", u"Two"},
              std::pair{u"Software\\A\\B", u"Three"}, std::pair{u"Software\\C", u"Four"},
              std::pair{u"Software\\D", u"Five"}}) {
            WCHAR text[32] = {};
            DWORD size = sizeof text - sizeof(WCHAR);
            HKEY key = nullptr;
            const bool found =
                RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS &&
                RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
                    ERROR_SUCCESS;
            if (key) {
                RegCloseKey(key);
            }
            out += std::u16string(name) + u"=" + (found ? text : u"-") + u" ";
        }
        return out;
    };
    set(u"Software\\A", u"One", u"1");
    set(u"Software\\A", u"Two", u"2");
    set(u"Software\\A\\B", u"Three", u"3");
    set(u"Software\\C", u"Four", u"4");
    const std::u16string before = state();
    ASSERT_EQ(before, u"One=1 Two=2 Three=3 Four=4 Five=- ");

    for (const BOOL commit : {FALSE, TRUE}) {
        ASSERT_TRUE(GrynBeginStoreBatch());
        set(u"Software\\A", u"One", u"one");
        HKEY a = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(a, u"Two"), ERROR_SUCCESS);
        RegCloseKey(a);
        set(u"Software\\A\\B", u"Three", u"three");
        set(u"Software\\D", u"Five", u"five");
        const std::u16string changed = u"One=one Two=- Three=three Four=4 Five=five ";
        EXPECT_EQ(state(), changed);
        if (commit) {
            EXPECT_TRUE(GrynEndStoreBatch(TRUE));
        } else {
            GrynEndStoreBatch(FALSE);
        }
        EXPECT_EQ(state(), commit ? changed : before);
    }
}

TEST(StoreBatchTest, AWriterKilledAtAnyStepLeavesOldOrNewAndTheNextReaderFinishesTheUnit) {
    std::vector<std::u16string> seen;
    int step = 1;
    for (; step <= 20; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        // A fresh machine each time: a process clears a folder's leftovers at its first use.
        UnitMachine machine;
        const int status = WriteNewInChild(static_cast<unsigned long>(step));
        const std::u16string both = ReadBoth();
        EXPECT_TRUE(both == u"old/old" || both == u"new/new") << gryn::test::Utf8(both);
        EXPECT_EQ(LeftWorkFiles(machine.Root()), std::vector<std::string>());
        seen.push_back(both);
        if (status == 0) {
            break;
        }
        EXPECT_EQ(status, -1);
    }
    // Killed before the journal was in place, the unit is not there; killed after it, the next
    // reader puts all of it in place.
    ASSERT_LE(step, 20) << "the writer never ran to its end";
    EXPECT_EQ(seen.front(), u"old/old");
    EXPECT_GE(std::count(seen.begin(), seen.end(), u"new/new"), 3);
}

TEST(StoreBatchTest, ADamagedJournalIsDroppedAndEachFileStaysWhole) {
    UnitMachine machine;
    // Killed right after its journal was put in place, before any file was written.
    ASSERT_EQ(WriteNewInChild(2), -1);
    const std::string journal = machine.Root() + "/objects/store-journal";
    std::string bytes;
    {
        std::ifstream in(journal, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 16u);
    bytes[bytes.size() / 2] ^= 0x5A;
    ASSERT_TRUE(machine.WriteHostFile(journal, bytes));
    EXPECT_EQ(ReadBoth(), u"old/old");
    EXPECT_EQ(LeftWorkFiles(machine.Root()), std::vector<std::string>());
}

TEST(StoreBatchTest, TemporaryFilesOfEndedProcessesGoAtTheFirstUseOfTheirFolder) {
    TempMachine machine;
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string gone = std::to_string(ended);
    const std::string folder = machine.Root() + "/registry/users/";
    struct Row {
        std::string name;
        bool stays;
    };
    const Row rows[] = {
        {".gryn-tmp-" + gone + "-0", false},
        {".gryn-copy-" + gone + "-12", false},
        {".gryn-tmp-" + std::to_string(::getpid()) + "-0", true},
        {".gryn-tmp-" + std::to_string(::getppid()) + "-0", true},
        {".gryn-tmp-" + gone, true},
        {".gryn--" + gone + "-0", true},
        {"gryn-tmp-" + gone + "-0", true},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(machine.WriteHostFile(folder + row.name, "x"));
    }
    // The first read of the user's hive in this process looks at its folder.
    ReadRegistry();
    for (const Row& row : rows) {
        EXPECT_EQ(std::filesystem::exists(folder + row.name), row.stays) << row.name;
    }

    // A process that ended cannot be opened; a live one can.
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(ended)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    HANDLE self = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_TRUE(CloseHandle(self));
}
