// Module loading by Windows name, with attach and detach.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winmodule.h"

#include <chrono>
#include <filesystem>

using gryn::test::PrinterMachine;
using gryn::test::TempMachine;

TEST(ModuleTest, LoadsStandInByWindowsNameFromDriverFolder) {
    TempMachine machine;
    std::u16string folder = gryn::machine::DriverFolder();
    ASSERT_TRUE(machine.CopyLibrary("PRNCM150.so", folder));
    std::u16string path = folder + u"prncm150.dll";
    HMODULE h = LoadLibraryW(path.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    using Probe = ULONG_PTR (*)();
    auto probe = reinterpret_cast<Probe>(GetProcAddress(h, "_IsTSE_WMICOM_GRYN_Printer_Driver"));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe(), 0u);
    machine.Set("System", "TerminalServer", "1");
    EXPECT_EQ(probe(), 1u);
    EXPECT_EQ(GetProcAddress(h, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    WCHAR name[MAX_PATH];
    DWORD n = GetModuleFileNameW(h, name, MAX_PATH);
    EXPECT_EQ(std::u16string(name, n), folder + u"PRNCM150.so");
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(ModuleTest, ProcessImageHasAPathOnlyInsideTheMachine) {
    // This test program lies outside the machine: no Windows path (the image inside the machine
    // is shown by the shell check of the user-interface tests).
    TempMachine machine;
    WCHAR name[MAX_PATH] = {};
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, name, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(ModuleTest, MissingLibraryAnswersModNotFound) {
    TempMachine machine;
    EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\system32\\NOSUCH.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"NOSUCH.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(ModuleTest, BareNameSearchesSystemFolderAndPath) {
    TempMachine machine;
    ASSERT_TRUE(machine.CopyLibrary("UserEnv.so", u"C:\\Windows\\system32"));
    HMODULE h = LoadLibraryW(u"userenv.dll");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"USERENV.DLL"), h);
    EXPECT_TRUE(FreeLibrary(h));

    // A folder on the process's PATH is searched after the system folders.
    ASSERT_TRUE(machine.CopyLibrary("PRNCM150.so", u"C:\\Tools"));
    EXPECT_EQ(LoadLibraryW(u"PRNCM150.DLL"), nullptr);
    WCHAR path[1024];
    DWORD n = GetEnvironmentVariableW(u"PATH", path, 1024);
    std::u16string longer = std::u16string(path, n) + u";C:\\Tools";
    ASSERT_TRUE(SetEnvironmentVariableW(u"Path", longer.c_str()));
    h = LoadLibraryW(u"PRNCM150.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(FreeLibrary(h));
}

TEST(ModuleTest, AttachAndDetachRunOncePerLoadCount) {
    // The deliverables run the engine start-up in DllMain; loading twice shares one image.
    TempMachine machine;
    std::u16string folder = gryn::machine::DriverFolder();
    ASSERT_TRUE(machine.CopyLibrary("PRNDV140.so", folder));
    std::u16string path = folder + u"PRNDV140.DLL";
    HMODULE a = LoadLibraryW(path.c_str());
    HMODULE b = LoadLibraryW(path.c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(FreeLibrary(b));
    EXPECT_NE(GetModuleHandleW(u"PRNDV140.DLL"), nullptr);
    EXPECT_TRUE(FreeLibrary(a));
    EXPECT_EQ(GetModuleHandleW(u"PRNDV140.DLL"), nullptr);
    EXPECT_FALSE(FreeLibrary(a));
}

TEST(ModuleTest, MissingLibraryIsFoundOnceCopiedIntoItsFolder) {
    // A library missing from a settled folder is remembered as absent; copying it into the folder
    // changes the folder, and the next load finds it.
    TempMachine machine;
    const std::u16string folder = gryn::machine::DriverFolder();
    const std::string host = gryn::machine::HostPath(folder);
    std::filesystem::last_write_time(host,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    const std::u16string path = folder + u"PRNCM150.DLL";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    ASSERT_TRUE(machine.CopyLibrary("PRNCM150.so", folder));
    HMODULE h = LoadLibraryW(path.c_str());
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_TRUE(FreeLibrary(h));
}
