// Threads acting as other users: each thread's user name, HKCU, profile
// folder and LocalAppDataLow known folder, while the process keeps its own identity.
#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/knownfolders.h"
#include "platform/winmodule.h"
#include "platform/winreg.h"

#include <cstdint>
#include <string>
#include <thread>

using gryn::test::TempMachine;

namespace {

std::u16string EnvText(const char16_t* name) {
    WCHAR value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::u16string(value, n) : u"<none>";
}

std::u16string CurrentUser() {
    WCHAR name[64] = {};
    // Counted in characters, terminator included.
    DWORD size = 64;
    return GetUserNameW(name, &size) ? std::u16string(name) : u"<none>";
}

bool PutUserValue(const std::u16string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The size is in bytes and includes the terminator: "alice" gives (5 + 1) * 2 = 12.
    const LSTATUS status = RegSetValueExW(key, u"Who", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                          static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::u16string UserValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test", 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return u"<none>";
    }
    WCHAR value[64] = {};
    // Here the size is in bytes, 128 for the 64 characters.
    DWORD size = sizeof value;
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, u"Who", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(value) : u"<none>";
}

// The LocalAppDataLow known folder through the shell, as a program asks for it.
std::u16string LocalLow() {
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    auto get = shell ? reinterpret_cast<GetKnownFolderPathFn>(GetProcAddress(shell, "SHGetKnownFolderPath"))
                     : nullptr;
    std::u16string answer = u"<none>";
    WCHAR* path = nullptr;
    if (get && get(&kFolderIdLocalAppDataLow, kKnownFolderDontVerify, nullptr, &path) >= 0 && path) {
        answer = path;
        // The path is the caller's to free, once its text has been copied into the answer.
        LocalFree(path);
    }
    if (shell) {
        // Freed last, because get points into the library.
        FreeLibrary(shell);
    }
    return answer;
}

struct Seen {
    std::u16string user, profile, userName, hkcu, localLow;
};

} // namespace

TEST(ThreadIdentityTest, EachThreadActsAsItsOwnUser) {
    TempMachine machine;
    ASSERT_TRUE(machine.CopyLibrary("shell32.so", u"C:\\Windows\\system32"));
    // Written before the threads start, so that a thread writing to the process's HKCU would be
    // noticed at the end.
    ASSERT_TRUE(PutUserValue(u"process"));

    auto actAs = [](const std::u16string& user, bool administrator, Seen* seen) {
        gryn::machine::SetThreadIdentity(user, administrator);
        // Each thread stores its own name under the same key path and reads it back later, so a
        // shared HKCU could show the other thread's name.
        PutUserValue(user);
        seen->user = CurrentUser();
        seen->profile = EnvText(u"USERPROFILE");
        // Asked for in small letters, since environment names ignore case.
        seen->userName = EnvText(u"username");
        seen->hkcu = UserValue();
        seen->localLow = LocalLow();
        gryn::machine::ClearThreadIdentity();
    };
    // One record per thread, read only after the joins, so no lock is needed.
    Seen a, b;
    std::thread first(actAs, u"alice", false, &a);
    std::thread second(actAs, u"bob", true, &b);
    first.join();
    second.join();

    EXPECT_EQ(a.user, u"alice");
    EXPECT_EQ(a.userName, u"alice");
    EXPECT_EQ(a.profile, u"C:\\Users\\alice");
    EXPECT_EQ(a.hkcu, u"alice");
    EXPECT_EQ(a.localLow, u"C:\\Users\\alice\\AppData\\LocalLow");
    EXPECT_EQ(b.user, u"bob");
    EXPECT_EQ(b.profile, u"C:\\Users\\bob");
    EXPECT_EQ(b.hkcu, u"bob");
    EXPECT_EQ(b.localLow, u"C:\\Users\\bob\\AppData\\LocalLow");

    // The process and its own thread kept their identity and their HKCU.
    EXPECT_EQ(CurrentUser(), u"user");
    EXPECT_EQ(EnvText(u"USERPROFILE"), u"C:\\Users\\user");
    // Still the value from before the threads, so alice's and bob's writes went to hives of their
    // own.
    EXPECT_EQ(UserValue(), u"process");
    EXPECT_EQ(LocalLow(), u"C:\\Users\\user\\AppData\\LocalLow");
}

TEST(ThreadIdentityTest, AThreadIdentityComesBeforeTheProcessOneAndEnds) {
    TempMachine machine;
    gryn::machine::SetProcessIdentity(u"svc", false);
    EXPECT_EQ(CurrentUser(), u"svc");
    // Set while "svc" is in force: the thread's identity covers the process's without replacing
    // it.
    gryn::machine::SetThreadIdentity(u"carol", false);
    EXPECT_EQ(CurrentUser(), u"carol");
    EXPECT_EQ(EnvText(u"USERPROFILE"), u"C:\\Users\\carol");
    gryn::machine::ClearThreadIdentity();
    // Ending the thread's identity falls back to the process's, not straight to the machine's
    // default user.
    EXPECT_EQ(CurrentUser(), u"svc");
    EXPECT_EQ(EnvText(u"USERNAME"), u"svc");
    gryn::machine::ClearProcessIdentity();
    EXPECT_EQ(CurrentUser(), u"user");
}
