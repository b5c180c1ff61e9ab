// Test helper of the plug-in tests: plug-ins registered in the registry and the plug-in INI of
// the test printer's driver folder, and the driver folder in the form the listing takes it.
#pragma once

#include "store_fixture.h"

#include "platform/winreg.h"
#include "settings/store/plugins/plugin_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gryn::test {

// A registry plug-in: absent values stay absent.
struct RegistryPlugin {
    std::u16string category;
    std::u16string id;
    std::optional<std::u16string> name;
    std::optional<std::u16string> installPath;
    std::optional<DWORD> forceRaw;
    std::optional<DWORD> perPrinter;
};

class PluginTest : public StoreTest {
  protected:
    // The driver folder without its trailing backslash, as 8-bit text (the test machine's folder
    // is plain ASCII).
    std::string Directory() const {
        std::u16string folder = machine.DriverFolder();
        folder.pop_back();
        return std::string(folder.begin(), folder.end());
    }
    std::u16string DirectoryW() const {
        std::u16string folder = machine.DriverFolder();
        folder.pop_back();
        return folder;
    }

    // Registers the plug-in under HKLM "Software\KESMO\GrynPlugins\<category>\<id>".
    static void Register(const RegistryPlugin& plugin) {
        HKEY key = nullptr;
        const std::u16string path = u"Software\\KESMO\\GrynPlugins\\" + plugin.category + u"\\" + plugin.id;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        auto putText = [&](LPCWSTR valueName, const std::optional<std::u16string>& text) {
            if (text) {
                EXPECT_EQ(RegSetValueExW(key, valueName, 0, REG_SZ,
                                         reinterpret_cast<const BYTE*>(text->c_str()),
                                         static_cast<DWORD>((text->size() + 1) * sizeof(WCHAR))),
                          ERROR_SUCCESS);
            }
        };
        auto putNumber = [&](LPCWSTR valueName, const std::optional<DWORD>& number) {
            if (number) {
                EXPECT_EQ(RegSetValueExW(key, valueName, 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&*number), sizeof(DWORD)),
                          ERROR_SUCCESS);
            }
        };
        putText(u"Name", plugin.name);
        putText(u"InstallPath", plugin.installPath);
        putNumber(u"ForceRAW", plugin.forceRaw);
        putNumber(u"PerPrinter", plugin.perPrinter);
        RegCloseKey(key);
    }

    // Writes the plug-in INI "GRYNPLUG.ini" of the driver folder.
    void WritePluginIni(const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(machine.DriverFolder() + u"GRYNPLUG.ini"), text));
    }

    // The identifiers of a list in order, "" for a null list.
    static std::string Ids(const PluginList* list) {
        std::string ids;
        for (std::uint32_t i = 0; list && i < list->count; ++i) {
            ids += (i ? "," : "") + std::string(list->items[i]->id);
        }
        return ids;
    }
};

// A text value of a plug-in record, "(null)" when absent.
inline std::string Text(const char* text) {
    return text ? std::string(text) : std::string("(null)");
}

} // namespace gryn::test
