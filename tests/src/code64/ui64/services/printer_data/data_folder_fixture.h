// A machine with the demo printer for the tests of the file utilities and data folders: files
// written and dated, links planted to places outside the machine, the registry and printer data
// values that name data folders, and the security read back from a path.
#pragma once

#include "machine_fixture.h"
#include "sid_bytes.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winsec.h"
#include "platform/winspool.h"
#include "printer_data/safe_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {

// Each test gets its own fixture object: SetUp opens the demo printer, makes the default folder
// and a host directory beside the machine, and TearDown closes the printer, clears the process
// identity and deletes that directory. File helpers use the machine's Win32 calls, while link
// targets are real host files, so a test can see whether a function followed a link out. The
// registry and printer data setters act as an administrator and clear the identity when done, so a
// test that needs an identity must set it after them. The list of refused paths is shared, so
// SetUp clears it and TakeRefused empties it.
class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        ClearRefusedPaths();
        // The result is not checked, so a folder that exists already does not fail the setup.
        CreateDirectoryW(u"C:\\_gryn", nullptr);
        WCHAR profile[MAX_PATH] = {};
        GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
        userFolder = std::u16string(profile) + u"\\_gryn";
        // If the host path ends in a slash, the first parent_path only drops it: /m/c/ gives /m/c,
        // then /m, and the result is /m/outside.
        outside = std::filesystem::path(machine.Host(u"C:\\")).parent_path().parent_path() / "outside";
        std::filesystem::create_directories(outside / "dir");
        { std::ofstream(outside / "victim.vsd") << "keep"; }
        { std::ofstream(outside / "dir" / "inner.ini") << "keep"; }
    }
    void TearDown() override {
        ClosePrinter(printer);
        gryn::machine::ClearProcessIdentity();
        std::filesystem::remove_all(outside);
    }

    // CREATE_ALWAYS replaces an existing file; the text is written byte for byte, without a
    // terminator.
    static bool Write(const std::u16string& path, const std::string& text) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(h);
        return ok != FALSE;
    }
    // Returns at most the first 256 bytes, and "<missing>" for any failure to open, so it suits
    // short test files only.
    static std::string Read(const std::u16string& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return "<missing>";
        }
        char buffer[256];
        DWORD n = 0;
        ReadFile(h, buffer, sizeof buffer, &n, nullptr);
        CloseHandle(h);
        return std::string(buffer, n);
    }
    static bool Exists(const std::u16string& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Sets the last-write time to a fixed day plus the seconds given.
    static void SetWriteTime(const std::u16string& path, int seconds) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // File times count units of 100 ns, ten million to the second: 500 seconds add
        // 5,000,000,000 ticks. The sum is then split into two 32-bit halves.
        const ULONGLONG ticks = 132000000000000000ULL + static_cast<ULONGLONG>(seconds) * 10000000ULL;
        const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        // Only an EXPECT, so that a failure still reaches CloseHandle.
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
        CloseHandle(h);
    }
    // Gives 0 when the file cannot be opened.
    static ULONGLONG WriteTime(const std::u16string& path) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME time{};
        if (h != INVALID_HANDLE_VALUE) {
            GetFileTime(h, nullptr, nullptr, &time);
            CloseHandle(h);
        }
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    }
    // A link in the machine to a host path outside it.
    void PlantLink(const std::u16string& windowsPath, const std::filesystem::path& target) {
        // The target must exist by now, since its kind selects the call. A link that cannot be
        // made throws and fails the test.
        if (std::filesystem::is_directory(target)) {
            std::filesystem::create_directory_symlink(target, machine.Host(windowsPath));
        } else {
            std::filesystem::create_symlink(target, machine.Host(windowsPath));
        }
    }
    void SetDriverRegistryValue(LPCWSTR name, const std::u16string& value) {
        gryn::machine::SetProcessIdentity(u"admin", true);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\KESMO\\GrynDrv", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: the 8 characters of C:\_gryn give 18,
        // and an empty value still stores 2.
        ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        gryn::machine::ClearProcessIdentity();
    }
    void SetPrinterString(LPCWSTR name, const std::u16string& value) {
        gryn::machine::SetProcessIdentity(u"admin", true);
        // A copy, because SetPrinterDataW takes a pointer to non-const bytes.
        std::u16string v(value);
        ASSERT_EQ(SetPrinterDataW(printer, name, REG_SZ, reinterpret_cast<LPBYTE>(v.data()),
                                  static_cast<DWORD>((v.size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
        gryn::machine::ClearProcessIdentity();
    }
    // The paths refused since the last look, and forgets them.
    static std::vector<std::u16string> TakeRefused() {
        std::vector<std::u16string> paths;
        for (const PathRefusal& r : RefusedPaths()) {
            paths.push_back(r.path);
        }
        ClearRefusedPaths();
        return paths;
    }

    // The owner and ACEs recorded for a path (GetFileSecurityW).
    struct Security {
        std::vector<BYTE> owner;
        struct Ace {
            BYTE type;
            BYTE flags;
            ACCESS_MASK mask;
            std::vector<BYTE> sid;
            // Compares all four fields, so an inherited ACE differs from a directly set one by its
            // flags alone.
            bool operator==(const Ace&) const = default;
        };
        std::vector<Ace> aces;
    };
    static Security SecurityOf(const std::u16string& path) {
        Security out;
        DWORD needed = 0;
        const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
        // Called without a buffer only to learn the size; a size of 0 ends in an empty Security.
        GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed);
        std::vector<BYTE> bytes(needed);
        if (needed == 0 || !GetFileSecurityW(path.c_str(), what, bytes.data(), needed, &needed)) {
            return out;
        }
        PSID owner = nullptr;
        BOOL defaulted = FALSE;
        GetSecurityDescriptorOwner(bytes.data(), &owner, &defaulted);
        if (owner) {
            out.owner.assign(static_cast<BYTE*>(owner), static_cast<BYTE*>(owner) + GetLengthSid(owner));
        }
        BOOL present = FALSE;
        PACL dacl = nullptr;
        GetSecurityDescriptorDacl(bytes.data(), &present, &dacl, &defaulted);
        if (dacl) {
            // Skips the 8-byte ACL header. Each ACE then holds type, flags, a 2-byte size, a
            // 4-byte mask and the SID from offset 8, so a 20-byte ACE has a 12-byte SID.
            const BYTE* at = reinterpret_cast<const BYTE*>(dacl) + 8;
            for (WORD i = 0; i < dacl->AceCount; ++i) {
                WORD size = 0;
                std::memcpy(&size, at + 2, 2);
                ACCESS_MASK mask = 0;
                std::memcpy(&mask, at + 4, 4);
                out.aces.push_back({at[0], at[1], mask, std::vector<BYTE>(at + 8, at + size)});
                at += size;
            }
        }
        return out;
    }
    static std::vector<BYTE> Sid(BYTE authority, std::initializer_list<DWORD> subs) {
        return SidBytes(authority, subs);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::u16string userFolder;
    // A host path, not a machine path: use std::filesystem on it, not the Win32 helpers.
    std::filesystem::path outside;
};

} // namespace gryn::test
