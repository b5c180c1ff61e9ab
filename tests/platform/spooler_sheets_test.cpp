// The spooler's document and printer properties and device capabilities: the printer's
// configuration library loaded from the driver folder, the size protocol and the no-sheet path,
// and the failures of a handle, a printer or a library that is not there.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::PrinterMachine;

TEST(SpoolerSheetsTest, AHandleThatIsNoPrinterFails) {
    PrinterMachine machine;
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(PrinterPropertiesW(nullptr, reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// Without the configuration library in the driver folder nothing runs; with it, the size is the
// driver's devmode and a copy without a sheet writes that devmode.
TEST(SpoolerSheetsTest, TheConfigurationLibraryAnswersFromTheDriverFolder) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    SetLastError(0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_FALSE(PrinterPropertiesW(nullptr, printer));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
    const LONG size = DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0);
    ASSERT_GT(size, static_cast<LONG>(sizeof(DEVMODEW)));
    // A mode without an output devmode only asks the size too.
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, nullptr, nullptr, 0x2), size);
    std::vector<BYTE> out(static_cast<std::size_t>(size), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer, nullptr, devmode, nullptr, 0x2), 1); // IDOK
    EXPECT_EQ(devmode->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(static_cast<LONG>(devmode->dmSize + devmode->dmDriverExtra), size);
    ClosePrinter(printer);
}

// DeviceCapabilitiesW opens the printer by name and answers what its configuration library
// answers: the count of a list first, then the list.
TEST(SpoolerSheetsTest, DeviceCapabilitiesAskTheConfigurationLibrary) {
    PrinterMachine machine;
    const std::u16string name = machine.Printer().name;
    constexpr WORD kDcSize = 8;
    constexpr WORD kDcPapers = 2;
    SetLastError(0);
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcSize, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    for (LPCWSTR device : {static_cast<LPCWSTR>(u"No Such Printer"), static_cast<LPCWSTR>(nullptr)}) {
        SetLastError(0);
        EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, kDcSize, nullptr, nullptr), -1);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    }

    ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcSize, nullptr, nullptr),
              static_cast<int>(sizeof(DEVMODEW)));
    const int papers = DeviceCapabilitiesW(name.c_str(), nullptr, kDcPapers, nullptr, nullptr);
    ASSERT_GT(papers, 0);
    std::vector<WORD> codes(static_cast<std::size_t>(papers) + 1, 0xEEEE);
    EXPECT_EQ(DeviceCapabilitiesW(name.c_str(), nullptr, kDcPapers, reinterpret_cast<LPWSTR>(codes.data()),
                                  nullptr),
              papers);
    EXPECT_NE(codes.front(), 0xEEEE);
    EXPECT_EQ(codes.back(), 0xEEEE) << "nothing past the list";
}

// The conversion loads the configuration library of the named printer and answers with its
// DrvConvertDevMode: the size protocol of the default devmode, then the devmode itself.
TEST(SpoolerSheetsTest, TheConversionCallsTheConfigurationLibrary) {
    PrinterMachine machine;
    // The spooler converts as itself, which may administer the printer.
    machine.Set("Identity", "Administrator", "1");
    std::u16string name = machine.Printer().name;
    LONG size = 0;
    SetLastError(0);
    EXPECT_FALSE(ConvertDevModeW(name.data(), nullptr, nullptr, &size, 4));
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    std::u16string unknown = u"No such printer";
    EXPECT_FALSE(ConvertDevModeW(unknown.data(), nullptr, nullptr, &size, 4));

    ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
    SetLastError(0);
    EXPECT_FALSE(ConvertDevModeW(name.data(), nullptr, nullptr, &size, 4));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, static_cast<LONG>(sizeof(DEVMODEW)));
    std::vector<BYTE> out(static_cast<std::size_t>(size), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(out.data());
    EXPECT_TRUE(ConvertDevModeW(name.data(), nullptr, devmode, &size, 4));
    EXPECT_EQ(devmode->dmSize, sizeof(DEVMODEW));
    EXPECT_EQ(static_cast<LONG>(devmode->dmSize + devmode->dmDriverExtra), size);
}

} // namespace
