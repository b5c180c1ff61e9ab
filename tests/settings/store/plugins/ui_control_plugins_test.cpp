// UI-control plug-ins loaded from the driver folder and asked whether they take over the copy
// guard and the watermark, through copies of the stand-in plug-in GrynUiCtrl.
#include "settings/store/plugins/plugin_registry.h"

#include "plugin_fixture.h"

#include "platform/winmodule.h"
#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using gryn::test::PluginTest;
using gryn::test::RegistryPlugin;

class UiControlPluginTest : public PluginTest {
  protected:
    void SetUp() override {
        PluginTest::SetUp();
        context = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(context, nullptr);
    }

    // Places a copy of a built library in a folder as "<name>.so", logging its calls, taking
    // over the items of the flag word (bit 0 copy guard, bit 1 watermark).
    void Install(const std::string& name, int controls, const std::string& built = "GrynUiCtrl.so",
                 std::u16string folder = u"") {
        if (folder.empty()) {
            folder = machine.DriverFolder();
        }
        ASSERT_TRUE(machine.CopyLibrary(built, folder));
        std::filesystem::rename(machine.Host(folder + std::u16string(built.begin(), built.end())),
                                machine.Host(folder + std::u16string(name.begin(), name.end()) + u".so"));
        machine.Set("UiControl " + name, "Controls", std::to_string(controls));
        machine.Set("UiControl " + name, "Log", "1");
    }
    // The "UIControl" plug-ins of the INI, in order, each "<name>.dll".
    void ListInIni(const std::vector<std::string>& names) {
        std::string ini = "[UIControl]\nCount=" + std::to_string(names.size()) + "\n";
        std::string sections;
        for (std::size_t i = 0; i < names.size(); ++i) {
            ini += "PluginID" + std::to_string(i) + "=ui." + names[i] + "\n";
            sections += "[ui." + names[i] + "]\nInstallPath=" + names[i] + ".dll\n";
        }
        WritePluginIni(ini + sections);
    }
    // The calls a copy logged, one a line; "" when it was never called.
    std::string Calls(const std::string& name) const {
        std::ifstream in(machine.Root() + "/uictrl-" + name + ".log");
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // The four fields as "541 542 79 60" after the query, with both features on before it.
    std::string Query() {
        SetItemValue(context, FieldId::vdmFuncSelectCopyProtect, 1);
        SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 1);
        QueryUiControlPlugins(context);
        return std::to_string(GetItemValue(context, FieldId::vdmFunc2SelectUICtrlCopyGuard)) + " " +
               std::to_string(GetItemValue(context, FieldId::vdmFunc2SelectUICtrlWaterMark)) + " " +
               std::to_string(GetItemValue(context, FieldId::vdmFuncSelectCopyProtect)) + " " +
               std::to_string(GetItemValue(context, FieldId::vdmFuncSelectWaterMark));
    }

    SettingsContext* context = nullptr;
};

constexpr char kFullCalls[] = "get interface\nopen\nquery 1\nquery 2\nclose\ndispose\n";

TEST_F(UiControlPluginTest, WithoutPluginsNothingIsTakenOver) {
    EXPECT_EQ(Query(), "0 0 1 1");
    QueryUiControlPlugins(nullptr);
}

TEST_F(UiControlPluginTest, OnlyTheSecondPluginControllingTheWatermarkTurnsOnlyTheWatermarkOff) {
    Install("UiCtlA", 0);
    Install("UiCtlB", 2);
    ListInIni({"UiCtlA", "UiCtlB"});
    EXPECT_EQ(Query(), "0 1 1 0");
    EXPECT_EQ(Calls("UiCtlA"), kFullCalls);
    EXPECT_EQ(Calls("UiCtlB"), kFullCalls);
    // Every library is freed again.
    EXPECT_EQ(GetModuleHandleW(u"UiCtlA"), nullptr);
    EXPECT_EQ(GetModuleHandleW(u"UiCtlB"), nullptr);
}

TEST_F(UiControlPluginTest, AnItemAlreadyTakenOverIsNotAskedAgain) {
    Install("UiCtlA", 1);
    Install("UiCtlB", 3);
    ListInIni({"UiCtlA", "UiCtlB"});
    EXPECT_EQ(Query(), "1 1 0 0");
    EXPECT_EQ(Calls("UiCtlA"), kFullCalls);
    EXPECT_EQ(Calls("UiCtlB"), "get interface\nopen\nquery 2\nclose\ndispose\n");
}

// Plug-ins that cannot serve are passed over, each left unloaded, and a good one after them is
// still asked.
TEST_F(UiControlPluginTest, PluginsThatCannotServeArePassedOverCleanly) {
    Install("UiCtlVer", 3);
    machine.Set("UiControl UiCtlVer", "Version", "255");
    Install("UiCtlNoDisp", 3, "GrynUiCtrlNoDispose.so");
    Install("UiCtlNoOpen", 3);
    machine.Set("UiControl UiCtlNoOpen", "Open", "0");
    ASSERT_TRUE(machine.CopyLibrary("PRNCM150.so", machine.DriverFolder()));
    std::filesystem::rename(machine.Host(machine.DriverFolder() + u"PRNCM150.so"),
                            machine.Host(machine.DriverFolder() + u"UiCtlNone.so"));
    ListInIni({"UiCtlVer", "UiCtlNoDisp", "UiCtlNoOpen", "UiCtlNone", "UiCtlMissing"});
    EXPECT_EQ(Query(), "0 0 1 1");
    EXPECT_EQ(Calls("UiCtlVer"), "version 256 refused\n");
    EXPECT_EQ(Calls("UiCtlNoDisp"), "") << "an interface that cannot be given back is not taken";
    EXPECT_EQ(Calls("UiCtlNoOpen"), "get interface\nopen refused\ndispose\n");
    for (LPCWSTR name : {u"UiCtlVer", u"UiCtlNoDisp", u"UiCtlNoOpen", u"UiCtlNone"}) {
        EXPECT_EQ(GetModuleHandleW(name), nullptr);
    }

    Install("UiCtlGood", 1);
    ListInIni({"UiCtlVer", "UiCtlNoDisp", "UiCtlNoOpen", "UiCtlNone", "UiCtlMissing", "UiCtlGood"});
    EXPECT_EQ(Query(), "1 0 0 1");
}

// A registry plug-in whose library lies outside the driver folder is never loaded, even when
// the library is there; the good one beside it is.
TEST_F(UiControlPluginTest, ARegistryPluginOutsideTheDriverFolderIsNotLoaded) {
    Install("UiCtlOut", 3, "GrynUiCtrl.so", u"C:\\Tools\\");
    Install("UiCtlUp", 3, "GrynUiCtrl.so", u"C:\\Windows\\system32\\spool\\drivers\\x64\\");
    Install("UiCtlIn", 2);
    Register({u"UIControl", u"a.out", u"Out", u"C:\\Tools\\UiCtlOut.dll", std::nullopt, std::nullopt});
    Register({u"UIControl", u"b.up", u"Up", DirectoryW() + u"\\..\\UiCtlUp.dll", std::nullopt, std::nullopt});
    Register({u"UIControl", u"c.in", u"In", DirectoryW() + u"\\UiCtlIn.dll", std::nullopt, std::nullopt});
    Register({u"UIControl", u"d.nopath", u"No library", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(Query(), "0 1 1 0");
    EXPECT_EQ(Calls("UiCtlOut"), "");
    EXPECT_EQ(Calls("UiCtlUp"), "");
    EXPECT_EQ(Calls("UiCtlIn"), kFullCalls);
}

} // namespace
