// The print-notification capability read through the stand-in library VAVOVad of the system
// folder, which answers from the machine settings.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/print_notification.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>

using gryn::test::ContextShell;
using gryn::test::PrinterMachine;

namespace {

// The four flags are compared as one value, and the tables below fill them by position: {1, 0, 0,
// 1} reads as completion supported, errors not supported, completion setting off, error setting
// on.
struct Fields {
    std::uint64_t supportComplete;
    std::uint64_t supportErr;
    std::uint64_t complete;
    std::uint64_t err;
    bool operator==(const Fields&) const = default;
};

// Lets gtest print a failed comparison in readable form: {1, 0, 0, 1} appears as "support 10
// settings 01". It stands in the namespace of Fields so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "support " << f.supportComplete << f.supportErr << " settings " << f.complete << f.err;
}

class PrintNotificationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        printer_ = machine_.Open();
        ASSERT_NE(printer_, nullptr);
        shell_ = std::make_unique<ContextShell>(printer_);
        shell_->WithImages();
    }
    // The shell was built on the printer handle, so it has to go before the handle is closed.
    void TearDown() override {
        shell_.reset();
        ClosePrinter(printer_);
    }
    SettingsContext* context() { return shell_->get(); }
    // Gives the four fields known values, because the call under test may leave some of them
    // alone: after a preset of all ones, a 0 read back must have been written by the call.
    void Preset(const Fields& f) {
        SetItemValue(context(), FieldId::vdmSupportFunc2SelectJobComplete, f.supportComplete);
        SetItemValue(context(), FieldId::vdmSupportFunc2SelectJobErr, f.supportErr);
        SetItemValue(context(), FieldId::vdmFunc2SelectJobComplete, f.complete);
        SetItemValue(context(), FieldId::vdmFunc2SelectJobErr, f.err);
    }
    Fields Read() {
        return {GetItemValue(context(), FieldId::vdmSupportFunc2SelectJobComplete),
                GetItemValue(context(), FieldId::vdmSupportFunc2SelectJobErr),
                GetItemValue(context(), FieldId::vdmFunc2SelectJobComplete),
                GetItemValue(context(), FieldId::vdmFunc2SelectJobErr)};
    }
    std::string SystemLibrary() { return machine_.Host(u"C:\\Windows\\system32\\VAVOVad.so"); }

    PrinterMachine machine_;
    HANDLE printer_ = nullptr;
    std::unique_ptr<ContextShell> shell_;
};

} // namespace

TEST_F(PrintNotificationTest, CapabilitiesAndSettingsFromTheLibrary) {
    const struct {
        const char* capability; // machine setting, "" for none
        const char* value;
        int mode;
        int answer;
        // Bit 0 stands for completion and bit 1 for errors, in both machine settings. Capability
        // "1" with value "2" therefore gives support 1, 0 and settings 0, 1. The two are
        // independent: capability "0x2" with value "3" still switches the completion setting on
        // although its support is 0.
        Fields expected;
    } cases[] = {
        {"3", "1", 0, 1, {1, 1, 1, 0}},
        {"1", "2", 0, 1, {1, 0, 0, 1}},
        {"0x2", "3", 0, 1, {0, 1, 1, 1}},
        {"0xFC", "0xFC", 0, 1, {0, 0, 0, 0}}, // only bits 0 and 1 count
        // Capabilities only: the settings keep their values.
        {"3", "0", 1, 1, {1, 1, 1, 1}},
        // Settings the library cannot give: kept.
        {"3", "", 0, 1, {1, 1, 1, 1}},
        {"3", "many", 0, 1, {1, 1, 1, 1}},
        // A printer the library knows no capabilities of cannot notify; the settings stay.
        {"", "0", 0, 0, {0, 0, 1, 1}},
        {"-1", "0", 0, 0, {0, 0, 1, 1}},
        {"0x100000000", "0", 0, 0, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        machine_.Set("PrintNotification", "Capability", c.capability);
        machine_.Set("PrintNotification", "Value", c.value);
        Preset({1, 1, 1, 1});
        EXPECT_EQ(ReadPrintNotificationCaps(context(), c.mode), c.answer) << c.capability << " " << c.value;
        EXPECT_EQ(Read(), c.expected)
            << "capability \"" << c.capability << "\" value \"" << c.value << "\" mode " << c.mode;
    }
    EXPECT_EQ(ReadPrintNotificationCaps(nullptr, 0), 0);
}

TEST_F(PrintNotificationTest, MissingLibraryOrExportMeansNoNotification) {
    // If the library answered, these two would give {1, 1, 0, 0}, so the {0, 0, 1, 1} expected
    // below cannot come from a library that was still found.
    machine_.Set("PrintNotification", "Capability", "3");
    machine_.Set("PrintNotification", "Value", "0");
    // remove returns true only for a file that existed, which proves that the library was in place
    // before.
    ASSERT_TRUE(std::filesystem::remove(SystemLibrary()));
    Preset({1, 1, 1, 1});
    EXPECT_EQ(ReadPrintNotificationCaps(context(), 0), 0);
    EXPECT_EQ(Read(), (Fields{0, 0, 1, 1})) << "library missing";

    // A library of that name without the exports.
    ASSERT_TRUE(machine_.CopyLibrary("UserEnv.so", u"C:\\Windows\\system32\\VAVOVad"));
    // CopyLibrary puts the file under its own name in the folder given, so it goes to a side
    // folder first and is then renamed to the name that is looked for.
    std::filesystem::rename(machine_.Host(u"C:\\Windows\\system32\\VAVOVad\\UserEnv.so"), SystemLibrary());
    Preset({1, 1, 1, 1});
    EXPECT_EQ(ReadPrintNotificationCaps(context(), 0), 0);
    EXPECT_EQ(Read(), (Fields{0, 0, 1, 1})) << "exports missing";

    // Only the library of the system folder is asked, not one beside the driver.
    std::filesystem::remove(SystemLibrary());
    ASSERT_TRUE(machine_.CopyLibrary("VAVOVad.so", machine_.DriverFolder()));
    Preset({1, 1, 1, 1});
    EXPECT_EQ(ReadPrintNotificationCaps(context(), 0), 0);
    EXPECT_EQ(Read(), (Fields{0, 0, 1, 1})) << "library only in the driver folder";
}
