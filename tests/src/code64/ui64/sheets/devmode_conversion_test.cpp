// The spooler's devmode conversion: the core's modes and sizes, the default devmode of a printer
// being set up, the upgrade after a conversion to this driver, and the settings image written
// into a caller's devmode of another layout.
#include "ui_services_fixture.h"

#include "contexts/devmode_convert_ui.h"
#include "contexts/environment_ui.h"
#include "printer_data/printer_data_ui.h"
#include "settings/core/image.h"
#include "sheets/devmode_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::test {
namespace {

constexpr LONG kDevmodeBytes = 1236;
constexpr LONG kLegacyBytes = 1204;
constexpr WORD kPublicBytes = 220;
constexpr BYTE kUntouched = 0xCC;

DEVMODEW* AsDevmode(std::vector<BYTE>& buffer) {
    return reinterpret_cast<DEVMODEW*>(buffer.data());
}

std::uint32_t VersionKey(const std::vector<BYTE>& devmode) {
    std::uint32_t key = 0;
    std::memcpy(&key, devmode.data() + kPublicBytes + kPrivVersionKey, 4);
    return key;
}

void SetVersionKey(std::vector<BYTE>& devmode, std::uint32_t key) {
    std::memcpy(devmode.data() + kPublicBytes + kPrivVersionKey, &key, 4);
}

class DevmodeConversionTest : public UiServicesTest {
  protected:
    // The context's settings image as a devmode of this driver.
    std::vector<BYTE> ImageDevmode() {
        const BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
        return std::vector<BYTE>(image, image + kDevmodeBytes);
    }
    LPWSTR Name() { return const_cast<LPWSTR>(machine.Printer().name.c_str()); }
    // The conversion as the spooler calls it: as the spooler's own identity, which may administer
    // the printer.
    BOOL Convert(LPWSTR name, const std::vector<BYTE>* input, std::vector<BYTE>* output, LONG* size,
                 DWORD mode) {
        AsAdministrator(true);
        const BOOL answer =
            DrvConvertDevModeBody(name, input ? reinterpret_cast<const DEVMODEW*>(input->data()) : nullptr,
                                  output ? AsDevmode(*output) : nullptr, size, mode);
        AsAdministrator(false);
        return answer;
    }
    std::u16string SharedIni() {
        WCHAR path[MAX_PATH] = {};
        EXPECT_EQ(GetSettingsIniPath(path, MAX_PATH, 0, printer, nullptr), 1);
        return path;
    }
};

TEST_F(DevmodeConversionTest, TheCoreChecksSizesAndConvertsByMode) {
    const std::vector<BYTE> input = ImageDevmode();
    const auto* source = reinterpret_cast<const DEVMODEW*>(input.data());
    struct Case {
        const char* what;
        DWORD mode;
        bool output;     // an output buffer of `bytes` bytes is given
        LONG bytes;      // the buffer's bytes and the size passed in
        WORD outputSize; // the output's dmSize before the call (kCdmConvert reads it)
        int answer;
        LONG sizeAfter;
        DWORD lastError;  // 0: the last error is left alone
        WORD dmSizeAfter; // 0: the output is not written
        WORD driverExtraAfter;
    };
    const Case cases[] = {
        {"default, size 0", kCdmDriverDefault, false, 0, 0, 0, kDevmodeBytes, ERROR_INSUFFICIENT_BUFFER, 0,
         0},
        {"default, one byte short", kCdmDriverDefault, true, kDevmodeBytes - 1, 0, 0, kDevmodeBytes,
         ERROR_INSUFFICIENT_BUFFER, 0, 0},
        {"default, room", kCdmDriverDefault, true, kDevmodeBytes, 0, 2, kDevmodeBytes, 0, 0, 0},
        {"older form, no output", kCdmConvert351, false, kLegacyBytes, 0, 0, kLegacyBytes,
         ERROR_INSUFFICIENT_BUFFER, 0, 0},
        {"older form, one byte short", kCdmConvert351, true, kLegacyBytes - 1, 0, 0, kLegacyBytes,
         ERROR_INSUFFICIENT_BUFFER, 0, 0},
        {"older form, exact", kCdmConvert351, true, kLegacyBytes, 0, 1, kLegacyBytes, 0, 188, 1016},
        {"convert, current layout", kCdmConvert, true, kDevmodeBytes, kPublicBytes, 1, kDevmodeBytes, 0,
         kPublicBytes, 1016},
        {"convert, layout past the size told", kCdmConvert, true, kDevmodeBytes - 1, kPublicBytes, 0,
         kDevmodeBytes - 1, ERROR_INVALID_PARAMETER, 0, 0},
        {"convert, size below the header", kCdmConvert, true, 8, kPublicBytes, 0, 8, ERROR_INVALID_PARAMETER,
         0, 0},
        {"convert, no output", kCdmConvert, false, kDevmodeBytes, 0, 0, kDevmodeBytes,
         ERROR_INVALID_PARAMETER, 0, 0},
        {"mode 3", 3, true, kDevmodeBytes, 0, 2, kDevmodeBytes, 0, 0, 0},
        {"mode 0", 0, true, kDevmodeBytes, 0, 2, kDevmodeBytes, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The buffer holds exactly the bytes told, so that a write past them is caught.
        std::vector<BYTE> out(static_cast<std::size_t>(c.bytes), kUntouched);
        if (c.outputSize && c.bytes >= kPublicBytes) {
            AsDevmode(out)->dmSpecVersion = source->dmSpecVersion;
            AsDevmode(out)->dmDriverVersion = source->dmDriverVersion;
            AsDevmode(out)->dmSize = c.outputSize;
            AsDevmode(out)->dmDriverExtra = 1016;
        }
        const std::vector<BYTE> before = out;
        LONG size = c.bytes;
        SetLastError(0);
        EXPECT_EQ(DrvConvertDevModeCore(nullptr, reinterpret_cast<const DEVMODEW*>(input.data()),
                                        c.output ? AsDevmode(out) : nullptr, &size, c.mode),
                  c.answer);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(GetLastError(), c.lastError);
        if (c.dmSizeAfter) {
            EXPECT_EQ(AsDevmode(out)->dmSize, c.dmSizeAfter);
            EXPECT_EQ(AsDevmode(out)->dmDriverExtra, c.driverExtraAfter);
            EXPECT_EQ(std::memcmp(out.data() + c.dmSizeAfter, input.data() + kPublicBytes, 4), 0)
                << "the private part is the input's";
        } else {
            EXPECT_EQ(out, before) << "nothing written";
        }
    }
    SetLastError(0);
    EXPECT_EQ(DrvConvertDevModeCore(nullptr, nullptr, nullptr, nullptr, kCdmDriverDefault), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(DevmodeConversionTest, TheExportAnswersFalseWhereTheCoreFailsOrConvertsNothing) {
    LONG size = 0;
    SetLastError(0);
    EXPECT_FALSE(Convert(Name(), nullptr, nullptr, &size, kCdmDriverDefault));
    EXPECT_EQ(size, kDevmodeBytes);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    std::vector<BYTE> out(kDevmodeBytes, kUntouched);
    size = kDevmodeBytes;
    SetLastError(0);
    EXPECT_FALSE(Convert(Name(), nullptr, &out, &size, 3));
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(out, std::vector<BYTE>(kDevmodeBytes, kUntouched));

    // The older form is a plain conversion: no printer work.
    std::vector<BYTE> legacy(kLegacyBytes, kUntouched);
    size = kLegacyBytes;
    const std::vector<BYTE> input = ImageDevmode();
    EXPECT_TRUE(Convert(nullptr, &input, &legacy, &size, kCdmConvert351));
}

// The default devmode of a printer being set up is the installed printer's devmode of this
// driver; an unknown printer fails; the install scope ends with the call either way.
TEST_F(DevmodeConversionTest, TheDefaultDevmodeComesFromTheInstallEvent) {
    std::vector<BYTE> out(kDevmodeBytes, kUntouched);
    LONG size = kDevmodeBytes;
    EXPECT_TRUE(Convert(Name(), nullptr, &out, &size, kCdmDriverDefault));
    EXPECT_FALSE(InstallInProgress());
    EXPECT_EQ(size, kDevmodeBytes);
    EXPECT_EQ(AsDevmode(out)->dmSize, kPublicBytes);
    EXPECT_EQ(AsDevmode(out)->dmSize + AsDevmode(out)->dmDriverExtra, static_cast<DWORD>(kDevmodeBytes));
    EXPECT_EQ(std::memcmp(out.data() + kPublicBytes, "GRYN", 4), 0);
    EXPECT_NE(Data(u"HelpFileName"), "<missing>") << "the install event ran";

    WCHAR unknown[] = u"No such printer";
    EXPECT_FALSE(Convert(unknown, nullptr, &out, &size, kCdmDriverDefault));
    EXPECT_FALSE(InstallInProgress());
}

// A printer whose device information was obtained ("BidiFlag") and which has a devmode of its
// own gets the defaults without a new install.
TEST_F(DevmodeConversionTest, AnInstalledPrinterWithDeviceInformationGetsTheDefaults) {
    // The printer's stored default devmode, as the spooler keeps it.
    const std::vector<BYTE> stored = ImageDevmode();
    AsAdministrator(true);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(
                  HKEY_LOCAL_MACHINE,
                  (u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + machine.Printer().name).c_str(),
                  0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, stored.data(), kDevmodeBytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
    AsAdministrator(false);
    ASSERT_EQ(HasPrinterDevmode(printer), 1);
    const DWORD one = 1;
    SetData(u"BidiFlag", REG_BINARY, &one, sizeof one);
    AsAdministrator(true);
    DeletePrinterDataW(printer, u"HelpFileName");
    AsAdministrator(false);
    std::vector<BYTE> out(kDevmodeBytes, kUntouched);
    LONG size = kDevmodeBytes;
    EXPECT_TRUE(Convert(Name(), nullptr, &out, &size, kCdmDriverDefault));
    EXPECT_FALSE(InstallInProgress());
    EXPECT_EQ(AsDevmode(out)->dmSize, kPublicBytes);
    EXPECT_EQ(std::memcmp(out.data() + kPublicBytes, "GRYN", 4), 0);
    EXPECT_EQ(Data(u"HelpFileName"), "<missing>") << "no install event";
}

// A printer whose settings cannot be had: the install event fails, and the install scope ends.
TEST_F(DevmodeConversionTest, AFailingInstallEventEndsTheInstallScope) {
    gryn::machine::PrinterSetup setup;
    setup.printerName = u"Broken";
    setup.driverName = u"No such driver";
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = u"MISSING.INI";
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    WCHAR name[] = u"Broken";
    // The printer opens, and its settings INI exists so that the upgrade does not stop early.
    HANDLE broken = nullptr;
    ASSERT_TRUE(OpenPrinterW(name, &broken, nullptr));
    WCHAR ini[MAX_PATH] = {};
    ASSERT_EQ(GetSettingsIniPath(ini, MAX_PATH, 0, broken, nullptr), 1);
    ClosePrinter(broken);
    std::filesystem::create_directories(std::filesystem::path(machine.Host(ini)).parent_path());
    IniWriteString(u"x", u"y", u"z", ini);
    for (DWORD mode : {kCdmDriverDefault, kCdmConvert}) {
        SCOPED_TRACE(mode);
        std::vector<BYTE> input = ImageDevmode();
        SetVersionKey(input, 222);
        std::vector<BYTE> out = ImageDevmode();
        LONG size = kDevmodeBytes;
        EXPECT_FALSE(Convert(name, &input, &out, &size, mode));
        EXPECT_FALSE(InstallInProgress());
    }
}

// After a conversion to this driver the printer's settings are upgraded when its settings INI
// exists; the caller's input devmode is never written.
TEST_F(DevmodeConversionTest, TheUpgradeAfterAConversionFollowsTheInputsVersion) {
    const std::vector<BYTE> image = ImageDevmode();
    const std::uint32_t current = VersionKey(image);
    ASSERT_GT(current % 100, 0u) << "an older minor version exists";
    const std::u16string ini = SharedIni();
    const std::string iniHost = machine.Host(ini);

    struct Case {
        const char* what;
        std::uint32_t key;
        bool iniExists;
        std::uint32_t keyAfter; // the output's version key
        bool copiesKept;        // the input's copies reach the output
    };
    const Case cases[] = {
        {"no settings INI: done at once", current - 1, false, current - 1, true},
        {"older: upgraded", current - 1, true, current, true},
        {"not older: kept", current, true, current, true},
        {"not comparable: the defaults", 222, true, current, false},
        // Key 0: a devmode of the public part alone, in a buffer of just that (read no further).
        {"public part only: the defaults", 0, true, current, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(iniHost);
        if (c.iniExists) {
            std::filesystem::create_directories(std::filesystem::path(iniHost).parent_path());
            IniWriteString(u"x", u"y", u"z", ini.c_str());
        }
        std::vector<BYTE> input = image;
        if (c.key) {
            SetVersionKey(input, c.key);
        } else {
            input.resize(kPublicBytes);
            AsDevmode(input)->dmDriverExtra = 0;
        }
        AsDevmode(input)->u1.s1.dmCopies = 7;
        AsDevmode(input)->dmFields |= DM_COPIES;
        const std::vector<BYTE> inputBefore = input;
        std::vector<BYTE> out(kDevmodeBytes, 0);
        AsDevmode(out)->dmSpecVersion = AsDevmode(input)->dmSpecVersion;
        AsDevmode(out)->dmDriverVersion = AsDevmode(input)->dmDriverVersion;
        AsDevmode(out)->dmSize = kPublicBytes;
        AsDevmode(out)->dmDriverExtra = kDevmodeBytes - kPublicBytes;
        LONG size = kDevmodeBytes;
        EXPECT_TRUE(Convert(Name(), &input, &out, &size, kCdmConvert));
        EXPECT_FALSE(InstallInProgress());
        EXPECT_EQ(input, inputBefore) << "the input is the caller's";
        EXPECT_EQ(size, kDevmodeBytes);
        EXPECT_EQ(VersionKey(out), c.keyAfter);
        EXPECT_EQ(AsDevmode(out)->u1.s1.dmCopies == 7, c.copiesKept);
    }
}

// The spooler keeps the devmode it is given as the printer's: an upgraded devmode and the default
// one carry none of the settings' secrets, though the caller's input and the stored settings do.
TEST_F(DevmodeConversionTest, TheSpoolersDevmodeCarriesNoSecret) {
    const auto holdsSecret = [](const std::vector<BYTE>& bytes) {
        const std::string narrow = "Zq7Sec";
        const std::u16string wide = u"Zq7Sec";
        const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const std::string_view wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        return all.find(narrow) != std::string_view::npos || all.find(wideBytes) != std::string_view::npos;
    };
    ASSERT_TRUE(SetFieldText(context, FieldId::vdmJOBPassword, u"Zq7Sec"));
    const std::vector<BYTE> image = ImageDevmode();
    ASSERT_TRUE(holdsSecret(image)) << "the settings image holds the password";
    const std::u16string ini = SharedIni();
    const std::string iniHost = machine.Host(ini);
    std::filesystem::create_directories(std::filesystem::path(iniHost).parent_path());
    IniWriteString(u"x", u"y", u"z", ini.c_str());

    std::vector<BYTE> input = image;
    SetVersionKey(input, VersionKey(image) - 1);
    std::vector<BYTE> out(image);
    LONG size = kDevmodeBytes;
    EXPECT_TRUE(Convert(Name(), &input, &out, &size, kCdmConvert));
    EXPECT_FALSE(holdsSecret(out));
}

// The image into a caller's devmode of another layout: the smaller private part (and public
// part) of the input's, never more bytes than the output holds.
TEST_F(DevmodeConversionTest, TheImageIsWrittenInTheInputsLayoutWithinTheOutput) {
    const std::vector<BYTE> image = ImageDevmode();
    struct Case {
        const char* what;
        WORD inputSize;
        WORD inputExtra;
        std::size_t outputBytes;
        int answer;
    };
    const Case cases[] = {
        {"smaller private part", kPublicBytes, 100, kPublicBytes + 100, 1},
        {"smaller private part, output one byte short", kPublicBytes, 100, kPublicBytes + 99, 0},
        {"smaller public part", 188, 1016, 188 + 1016, 1},
        {"same layout", kPublicBytes, 1016, kDevmodeBytes, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> input = image;
        AsDevmode(input)->dmSize = c.inputSize;
        AsDevmode(input)->dmDriverExtra = c.inputExtra;
        if (c.inputSize != kPublicBytes) {
            AsDevmode(input)->dmSpecVersion = 0x320;
        }
        input.resize(static_cast<std::size_t>(c.inputSize) + c.inputExtra);
        std::vector<BYTE> out(c.outputBytes, kUntouched);
        EXPECT_EQ(ConvertDevmode(GetSettingsImage(context), AsDevmode(input), input.size(), AsDevmode(out),
                                 out.size(), context),
                  c.answer);
        if (c.answer != 1) {
            EXPECT_EQ(out, std::vector<BYTE>(c.outputBytes, kUntouched));
            continue;
        }
        EXPECT_EQ(AsDevmode(out)->dmSize, c.inputSize);
        EXPECT_EQ(AsDevmode(out)->dmDriverExtra, c.inputExtra);
        EXPECT_EQ(std::memcmp(out.data() + c.inputSize, image.data() + kPublicBytes, c.inputExtra), 0);
    }
    std::vector<BYTE> out(kDevmodeBytes - 1, kUntouched);
    EXPECT_EQ(ConvertDevmode(GetSettingsImage(context), nullptr, 0, AsDevmode(out), out.size(), context), 0);
    EXPECT_EQ(ConvertDevmode(GetSettingsImage(context), nullptr, 0, nullptr, 0, context), -1);
}

} // namespace
} // namespace gryn::test
