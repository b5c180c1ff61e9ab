// The terminal-server status service: its switch in the registry, its library in the system
// directory and the printer's connection through it.
#include "settings/store/device/device_info.h"

#include "store_fixture.h"

#include "platform/winreg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::Le;
using StatusServiceTest = gryn::test::StoreTest;

// Creates the key when it is not there yet, so the first call works on a fresh machine. A failed
// assertion leaves only this helper, and the calling test goes on.
void PutServiceSwitch(LPCWSTR name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\Common Printer Driver", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Not an assertion that returns, so the key is closed even when the value cannot be set.
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(StatusServiceTest, ThePrinterIsServedThroughTheServiceOnlyWhenEverythingIsInPlace) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    WCHAR path[kPathChars] = {};
    ASSERT_EQ(GetStatusServiceDllPath(path, kPathChars, c), 1);
    // Copied, because the next call with a short buffer empties path, while the library's place is
    // needed again below.
    const std::u16string library(path);
    // 13 is the length of the backslash, the eight letters and ".dll".
    EXPECT_EQ(library.substr(library.size() - 13), u"\\ZIVUVIRA.dll");
    EXPECT_EQ(GetStatusServiceDllPath(path, 10, c), 0);
    EXPECT_EQ(path[0], 0);

    // Not a terminal server.
    machine.Set("System", "TerminalServer", "0");
    // From here the conditions are met one by one, and the state stays 0 until the last is in
    // place.
    EXPECT_EQ(GetStatusServiceState(c), 0);
    machine.Set("System", "TerminalServer", "1");
    EXPECT_EQ(GetStatusServiceState(c), 0) << "no switch";
    PutServiceSwitch(u"DSCOM_FLG", 1);
    EXPECT_EQ(IsStatusServiceEnabled(c), 0) << "the switch of the other service";
    PutServiceSwitch(u"VMBIDI_FLG", 1);
    EXPECT_EQ(IsStatusServiceEnabled(c), 0) << "no library";
    // A file of that name is enough for the check; its content is not a library.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(library), "stand-in"));
    EXPECT_EQ(IsStatusServiceEnabled(c), 1);
    EXPECT_EQ(GetStatusServiceState(c), 2);
    PutValue(u"DscomConnection", REG_BINARY, Le(1, 4));
    // The service without a stored connection gives 2, and with DscomConnection at 1 it gives 1.
    EXPECT_EQ(GetStatusServiceState(c), 1);
    DWORD connection = 0;
    EXPECT_EQ(ReadDscomConnection(c, &connection), 1);
    EXPECT_EQ(connection, 1u);
    // Another nonzero value does not count as on.
    PutServiceSwitch(u"VMBIDI_FLG", 2);
    EXPECT_EQ(GetStatusServiceState(c), 0);
    EXPECT_EQ(GetStatusServiceState(nullptr), 0);
}

} // namespace
