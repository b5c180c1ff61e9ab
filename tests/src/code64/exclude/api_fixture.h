// The driver API's tests in this program: the API's code linked over the test's own engine, on a
// fresh machine with the demo printer, with the library's process-wide state as at load.
#pragma once

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "api_tables.h"
#include "machine_fixture.h"

#include "platform/winfile.h"
#include "settings/engine/api.h"
#include "settings/engine/engine_start.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace gryn::test {

class ApiTest : public ::testing::Test {
  protected:
    ApiTest() = default;
    // The demo printer as given (a model appendix of the test's own).
    explicit ApiTest(TestPrinter printer) : machine(std::move(printer)) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        api::ResetApiGlobals();
        api::ResetStatusRows();
        api::ResetCapabilityRows();
        api::ResetLoadShareModes();
        EngineProcessAttach();
    }
    void TearDown() override {
        api::DisableAllHandles();
        EngineProcessDetach();
        api::ResetStatusRows();
        api::ResetCapabilityRows();
        api::ResetApiGlobals();
    }

    // The printer's name as programs pass it.
    std::string Name() const { return Utf8(machine.Printer().name); }
    // Writes "GRYNAPIVer" into the printer's model INI; an empty value removes the section.
    void SetModelVersion(const std::u16string& value) {
        const std::u16string ini = machine.DriverFolder() + u"PRNDV172.ini";
        if (value.empty()) {
            WritePrivateProfileStringW(u"GRYNAPI", nullptr, nullptr, ini.c_str());
        } else {
            WritePrivateProfileStringW(u"GRYNAPI", u"GRYNAPIVer", value.c_str(), ini.c_str());
        }
    }
    // Enables a handle on the demo printer with the model at the version.
    api::DrvHandle EnableAt(const std::u16string& version) {
        SetModelVersion(version);
        return api::EnableHandle(Name().c_str());
    }

    PrinterMachine machine;
};

} // namespace gryn::test
