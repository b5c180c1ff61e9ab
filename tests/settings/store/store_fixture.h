// Test helper of the stored-settings tests: a machine with the test printer on the example model,
// the engine started, contexts of the printer, and reads and writes of its printer data and
// settings INI as the host sees them.
#pragma once

#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace gryn::test {

using Bytes = std::vector<BYTE>;

// A stored printer data value as the spooler answers it.
struct StoredValue {
    bool found = false;
    DWORD type = 0;
    Bytes bytes;
};

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        // The shared data folder, as the driver's installation leaves it.
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        AsAdministrator(true);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
    }
    void TearDown() override {
        for (SettingsContext* c : contexts) {
            DestroyContextEx(c, ReleaseType::kDestroy);
        }
        EngineProcessDetach();
        ClosePrinter(printer);
        gryn::machine::ClearProcessIdentity();
    }

    static void AsAdministrator(bool administrator) {
        gryn::machine::SetProcessIdentity(u"user", administrator);
    }

    // A new context of the printer (destroyed at the end of the test).
    SettingsContext* Create(CreateFlags flags, ContextKind kind = ContextKind::kDuz) {
        SettingsContext* c = CreateContextEx(printer, printer, nullptr, flags, kind, 0, nullptr);
        if (c) {
            contexts.push_back(c);
        }
        return c;
    }

    StoredValue Value(LPCWSTR name) const {
        StoredValue v;
        DWORD needed = 0;
        DWORD type = 0;
        if (GetPrinterDataW(printer, name, &type, nullptr, 0, &needed) != ERROR_MORE_DATA && needed == 0) {
            return v;
        }
        v.bytes.resize(needed);
        v.found = GetPrinterDataW(printer, name, &v.type, v.bytes.data(), needed, &needed) == ERROR_SUCCESS;
        return v;
    }
    // Writes a printer data value as an administrator, whatever the test runs as.
    void PutValue(LPCWSTR name, DWORD type, const Bytes& bytes) {
        const bool wasAdmin = IsAdministrator() != 0;
        AsAdministrator(true);
        EXPECT_EQ(SetPrinterDataW(printer, name, type, const_cast<BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        AsAdministrator(wasAdmin);
    }

    // The settings INI of a context, its host path and its bytes ("" when missing).
    std::u16string IniPath(SettingsContext* c) const { return std::u16string(IniPathOf(c)); }
    std::string IniBytes(SettingsContext* c) const { return HostBytes(IniPath(c)); }
    std::string HostBytes(const std::u16string& windowsPath) const {
        std::ifstream in(machine.Host(windowsPath), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // Installs the test printer again with bidirectional support switched on and puts the device
    // stand-in pv4man64 into its driver folder; it answers as the machine's pv4man64.txt says
    // (BidiDevice). Run before StoreTest::SetUp opens the printer.
    void InstallBidiPrinter() {
        gryn::machine::PrinterSetup setup;
        setup.printerName = machine.Printer().name;
        setup.driverName = machine.Printer().driverName;
        setup.attributes = 0x40 | 0x800;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = u"PRNDV1us.chm";
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        ASSERT_TRUE(machine.CopyLibrary("pv4man64.so", machine.DriverFolder()));
    }
    // What the device stand-in answers (the lines of pv4man64.txt).
    void BidiDevice(const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/pv4man64.txt", text));
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::vector<SettingsContext*> contexts;
};

// The text of a context's field (up to 599 characters).
inline std::u16string FieldText(SettingsContext* c, std::uint16_t id) {
    WCHAR text[600] = {};
    GetFieldText(c, FieldIdOf(id), text, 600);
    return text;
}

// Whether an INI text holds the line whole, between line breaks.
inline bool HasLine(const std::string& ini, const std::string& line) {
    return ini.find("\r\n" + line + "\r\n") != std::string::npos;
}

// Little-endian bytes of a number.
inline Bytes Le(std::uint32_t value, std::size_t width) {
    Bytes b(width);
    for (std::size_t i = 0; i < width; ++i) {
        b[i] = static_cast<BYTE>(value >> (8 * i));
    }
    return b;
}

} // namespace gryn::test
