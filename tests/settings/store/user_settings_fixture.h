// Test helper of the user-settings and default-preset tests: a context of the test printer (on the
// bundled model, or on the bundled model with the condition item of users' settings files), files
// of the machine written and read, and keys of INI files.
#pragma once

#include "settings_file_fixture.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/store/named_lists/named_lists.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace gryn::test {

// The settings INI, the shared folder's files and the section the tests read and write.
inline const std::u16string kSharedFolder = u"C:\\_gryn\\";
inline const std::u16string kPrinterSection = u"GRYN Test Printer";
// The driver's name, as the "disable" section names it.
inline const std::string kDriverName = "KESMO tallix Pro Q710 GRYN";

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class UserSettingsTest : public SettingsFileTest {
  protected:
    void SetUp() override {
        // The model is in place before the first context loads it.
        if (WithConditionItem()) {
            const std::string model =
                ReadTextFile(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD") +
                ReadTextFile(std::string(GRYN_FIXTURE_DIR) + "/models/condition_option.grd");
            ASSERT_TRUE(machine.WriteHostFile(machine.Host(DriverFile(machine.Printer().dataFile)), model));
        }
        SettingsFileTest::SetUp();
    }
    // True in fixtures whose model has the item "VPD_ConditionOption".
    virtual bool WithConditionItem() const { return false; }

    std::u16string DriverFile(const std::u16string& name) const { return machine.DriverFolder() + name; }
    static std::u16string SharedFile(const std::u16string& name) { return kSharedFolder + name; }
    bool Exists(const std::u16string& path) const {
        return std::ifstream(machine.Host(path), std::ios::binary).good();
    }
    // A key of an INI file as the profile functions read it ("" when missing).
    static std::u16string IniKey(const std::u16string& file, const std::u16string& section, LPCWSTR key) {
        WCHAR value[600] = {};
        IniReadString(section.c_str(), key, u"", value, 600, file.c_str());
        return value;
    }
    std::u16string SettingsIniKey(LPCWSTR key) const {
        return IniKey(IniPath(context), kPrinterSection, key);
    }
    void SetSettingsIniKey(LPCWSTR key, const std::u16string& value) {
        ASSERT_TRUE(IniWriteString(kPrinterSection.c_str(), key, value.c_str(), IniPath(context).c_str()));
    }
};

// The same on the model with the condition item.
class ConditionModelTest : public UserSettingsTest {
  protected:
    bool WithConditionItem() const override { return true; }
};

} // namespace gryn::test
