// Test helper of the named-list tests: a context of the test printer, the settings INI written as
// the host sees it, and list files and list sections written with a setting of the test's choice
// through the settings-file code, so that what a list restores shows in that setting.
#pragma once

#include "store_fixture.h"

#include "settings/core/field_dictionary.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/named_lists/named_lists_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {

class NamedListTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(context, nullptr);
        ini = IniPath(context);
    }

    // Writes the settings INI whole (host bytes, CR LF lines).
    void WriteIni(const std::string& text) { ASSERT_TRUE(machine.WriteHostFile(machine.Host(ini), text)); }
    // The printer section's value of a key ("" when absent).
    std::u16string IniValue(LPCWSTR key, LPCWSTR section = u"GRYN Test Printer") const {
        WCHAR value[600] = {};
        IniReadString(section, key, u"", value, 600, ini.c_str());
        return value;
    }
    // 1 when the settings INI has the section.
    bool HasIniSection(const std::string& section) const {
        return IniBytes(context).find("[" + section + "]\r\n") != std::string::npos;
    }
    std::uint64_t Option(std::uint16_t id) const { return GetItemOption(context, FieldIdOf(id)); }
    std::uint64_t Value(std::uint16_t id) const { return GetItemValue(context, FieldIdOf(id)); }
    std::u16string Text(std::uint16_t id) const { return FieldText(context, id); }

    // A list file at path written in the mode from the context's settings with the field set to
    // value for the save; the setting is put back afterwards.
    void SaveListFileWith(const std::u16string& path, std::uint32_t mode, std::uint16_t field,
                          std::uint64_t value) {
        const std::uint64_t kept = Value(field);
        SetItemValue(context, FieldIdOf(field), value);
        ASSERT_EQ(SaveListFile(context, path.c_str(), mode), 1);
        SetItemValue(context, FieldIdOf(field), kept);
    }

    SettingsContext* context = nullptr;
    std::u16string ini;
};

} // namespace gryn::test
