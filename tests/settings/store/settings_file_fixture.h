// Test helper of the settings-file tests: a context of the test printer, texts of its fields and
// files of the machine.
#pragma once

#include "store_fixture.h"

#include "settings/store/settings_files/settings_file.h"

#include <string>

namespace gryn::test {

// The driver of the test printer names the section of a plain settings file.
inline const std::string kDriverSection = "[KESMO tallix Pro Q710 GRYN]\r\n";
inline const std::u16string kSettingsFile = u"C:\\_gryn\\user.vst";

class SettingsFileTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeFull);
        ASSERT_NE(context, nullptr);
    }

    std::string Text(std::uint16_t id, SettingsContext* c = nullptr) {
        WCHAR buffer[600] = {};
        GetFieldText(c ? c : context, FindField(c ? c : context, FieldIdOf(id)), buffer, 600);
        return Utf8(buffer);
    }
    void SetText(std::uint16_t id, const char16_t* text, SettingsContext* c = nullptr) {
        ASSERT_NE(SetFieldText(c ? c : context, FindField(c ? c : context, FieldIdOf(id)), text), nullptr)
            << id;
    }
    std::uint64_t Item(std::uint16_t id, SettingsContext* c = nullptr) {
        return GetItemValue(c ? c : context, FieldIdOf(id));
    }

    void Put(const std::u16string& path, const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), text));
    }
    // A plain settings file of the test printer's driver with the header and the lines.
    std::string PlainFile(const std::string& lines, const std::string& machineKind = "150") {
        return kDriverSection + "VstVersion=322\r\nVstMachine=" + machineKind +
               "\r\nVstLanguage=" + std::to_string(Item(169)) + "\r\nVstOSKind=0\r\n" + lines;
    }

    int Save(std::uint32_t flags, const std::u16string& path = kSettingsFile, SettingsContext* c = nullptr) {
        return SettingsFileSave(printer, path.c_str(), AsSettingsFileFlags(flags), c ? c : context);
    }
    int Restore(std::uint32_t flags, const std::u16string& path = kSettingsFile,
                SettingsContext* c = nullptr) {
        return SettingsFileRestore(printer, path.c_str(), flags, c ? c : context);
    }

    SettingsContext* context = nullptr;
};

} // namespace gryn::test
