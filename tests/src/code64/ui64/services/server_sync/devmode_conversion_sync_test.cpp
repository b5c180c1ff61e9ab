// The default devmode of a printer being set up on a terminal server: the install stamp's mode
// by the printer's name and the server kind, and the server's devmode taken by its version.
#include "server_sync_fixture.h"

#include "contexts/environment_ui.h"
#include "settings/core/image.h"
#include "sheets/devmode_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::ServerSyncTest;

constexpr LONG kDevmodeBytes = 1236;
constexpr WORD kPublicBytes = 220;

class DefaultDevmodeSyncTest : public ServerSyncTest {
  protected:
    void SetUp() override {
        ServerSyncTest::SetUp();
        ServiceAvailable();
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
    }
    // The default devmode asked for as the spooler asks (its identity may administer printers).
    BOOL DefaultDevmode(const std::u16string& name, std::vector<BYTE>* out) {
        out->assign(kDevmodeBytes, 0);
        LONG size = kDevmodeBytes;
        std::u16string writable = name;
        AsAdministrator(true);
        const BOOL answer = DrvConvertDevModeBody(
            writable.data(), nullptr, reinterpret_cast<DEVMODEW*>(out->data()), &size, kCdmDriverDefault);
        AsAdministrator(false);
        return answer;
    }
    // A stamp key of the printer's section in its shared settings INI.
    std::u16string Stamp(const std::u16string& name, const std::u16string& key) {
        HANDLE handle = nullptr;
        if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
            return u"<no printer>";
        }
        WCHAR ini[MAX_PATH] = {};
        GetSettingsIniPath(ini, MAX_PATH, 0, handle, nullptr);
        ClosePrinter(handle);
        return Ini(ini, name, key);
    }
    std::vector<BYTE> ImageDevmode() {
        const BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
        return std::vector<BYTE>(image, image + kDevmodeBytes);
    }
};

// A printer reached by a name holding "\Client" (exact case) but reported without a server, or
// a server that answers the client kind, gets the stamp without its first-install time.
TEST_F(DefaultDevmodeSyncTest, TheStampModeFollowsTheNameAndTheServerKind) {
    for (const char16_t* name : {u"\\\\HOST\\Client1", u"\\\\HOST\\client2"}) {
        HANDLE connection = OpenConnection(name);
        ASSERT_NE(connection, nullptr);
        ClosePrinter(connection);
        // The spooler's record of the printer names no server: a printer of this machine.
        std::u16string printerKey =
            std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + name;
        std::replace(printerKey.begin() + printerKey.rfind(u"Printers\\") + 9, printerKey.end(), u'\\', u',');
        AsAdministrator(true);
        HKEY opened = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, printerKey.c_str(), 0, KEY_ALL_ACCESS, &opened),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(opened, u"Server", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2),
                  ERROR_SUCCESS);
        RegCloseKey(opened);
        AsAdministrator(false);
    }
    const std::u16string demo = machine.Printer().name;
    struct Case {
        const char* what;
        std::u16string printerName;
        std::string script;
        bool firstInstallTime;
    };
    const Case cases[] = {
        {"server kind 18", demo, "kind 18\n", true},
        {"client kind 17", demo, "kind 17\n", false},
        {"name with \\Client", u"\\\\HOST\\Client1", "kind 18\n", false},
        {"name with \\client", u"\\\\HOST\\client2", "kind 18\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script);
        std::vector<BYTE> out;
        EXPECT_TRUE(DefaultDevmode(c.printerName, &out));
        EXPECT_EQ(Stamp(c.printerName, u"DrvInstType"), u"1");
        EXPECT_EQ(Stamp(c.printerName, u"DrvFirstInstTime") != u"<none>", c.firstInstallTime);
        AsAdministrator(true);
        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(c.printerName.c_str(), &handle, nullptr));
        WCHAR ini[MAX_PATH] = {};
        GetSettingsIniPath(ini, MAX_PATH, 0, handle, nullptr);
        ClosePrinter(handle);
        WritePrivateProfileStringW(c.printerName.c_str(), nullptr, nullptr, ini);
        AsAdministrator(false);
    }
}

// The server's devmode of this driver is the default as it stands, an older one is upgraded, and
// one that cannot be compared leaves the install event's devmode.
TEST_F(DefaultDevmodeSyncTest, TheServersDevmodeIsTakenByItsVersion) {
    const std::vector<BYTE> image = ImageDevmode();
    std::uint32_t current = 0;
    std::memcpy(&current, image.data() + kPublicBytes + kPrivVersionKey, 4);
    struct Case {
        const char* what;
        std::uint32_t key;
        bool serverCopies; // the server's copies reach the output
        std::uint32_t keyAfter;
        bool sameAsServer;
    };
    const Case cases[] = {
        {"this version", current, true, current, true},
        {"older", current - 1, true, current, false},
        {"not comparable", 222, false, current, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> server = image;
        std::memcpy(server.data() + kPublicBytes + kPrivVersionKey, &c.key, 4);
        reinterpret_cast<DEVMODEW*>(server.data())->u1.s1.dmCopies = 7;
        ASSERT_TRUE(
            machine.WriteHostFile(machine.Root() + "/server.dm", std::string(server.begin(), server.end())));
        Script("kind 18\ndevmode server.dm\n");
        std::vector<BYTE> out;
        EXPECT_TRUE(DefaultDevmode(machine.Printer().name, &out));
        const auto* devmode = reinterpret_cast<const DEVMODEW*>(out.data());
        EXPECT_EQ(devmode->u1.s1.dmCopies == 7, c.serverCopies);
        std::uint32_t key = 0;
        std::memcpy(&key, out.data() + kPublicBytes + kPrivVersionKey, 4);
        EXPECT_EQ(key, c.keyAfter);
        EXPECT_EQ(out == server, c.sameAsServer);
        EXPECT_EQ(Stamp(machine.Printer().name, u"DrvFirstInstTime") != u"<none>", true);
    }
}

} // namespace
