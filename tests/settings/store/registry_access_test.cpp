// The companion-tool test on the maker's registry keys.
#include "settings/core/registry_access.h"

#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winreg.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void PutHklm(const std::u16string& key, LPCWSTR name, const std::string& bytes) {
    // The write runs as an administrator, and the identity is cleared at the end so that the query
    // under test does not run under it.
    gryn::machine::SetProcessIdentity(u"admin", true);
    HKEY k = nullptr;
    // RegCreateKeyExW opens a key that already exists, so a second call with the same key and name
    // replaces the value.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
        ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(k, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(k);
    gryn::machine::ClearProcessIdentity();
}

TEST(RegistryAccessTest, ACompanionToolIsInstalledWhenItsValueIsNotZero) {
    gryn::test::TempMachine machine;
    const std::u16string binder = u"Software\\KESMO\\ToolBlend\\VovEvozir";
    const std::u16string preview = u"Software\\KESMO\\ToolBlend\\Preview";
    for (int which : {2, 4, 8}) {
        EXPECT_EQ(IsCompanionFunctionInstalled(which, nullptr), 0) << "no key, which " << which;
    }
    // The length is given because the bytes hold zeros; without it the string would end at the
    // first one.
    PutHklm(binder, u"INSTALL_COUNT", std::string("\x02\x00\x00\x00", 4));
    PutHklm(preview, u"VERSION", std::string(4, '\0'));
    EXPECT_EQ(IsCompanionFunctionInstalled(kCompanionJobBinder, nullptr), 1);
    EXPECT_EQ(IsCompanionFunctionInstalled(kCompanionPreview, nullptr), 0) << "a zero value";
    // Read as a little-endian number this is 256. Its lowest byte is zero, so a test of the first
    // byte alone would miss it.
    PutHklm(preview, u"VERSION", std::string("\x00\x01\x00\x00", 4));
    EXPECT_EQ(IsCompanionFunctionInstalled(kCompanionPreview, nullptr), 1);
    // Any other tool number, and a value wider than 4 bytes, are not an installed tool.
    for (int which : {0, 1, 3, 4, 6, 16, -2}) {
        // Both tools are installed by now, so the 0 comes from the number. 6 is 2 and 4 together,
        // which shows that the numbers do not combine as bits.
        EXPECT_EQ(IsCompanionFunctionInstalled(which, nullptr), 0) << which;
    }
    // No byte is zero here, so only the width of 8 bytes can be the reason for the 0.
    PutHklm(binder, u"INSTALL_COUNT", std::string(8, '\x01'));
    EXPECT_EQ(IsCompanionFunctionInstalled(kCompanionJobBinder, nullptr), 0);
}

} // namespace
