// A user-interface context on the demo printer for the tests of settings bundles and default
// presets: files written and read by Windows path, the printer's lists in the settings INI, the
// clock fixed, and a folder outside the machine that links may point to.
#pragma once

#include "ui_services_fixture.h"

#include "platform/machine.h"
#include "platform/winfile.h"
#include "printer_data/safe_paths.h"
#include "ui/host.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {

class BundleTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::ui::ResetUi();
        ClearRefusedPaths();
        machine.Set("Clock", "SystemTime", "2026-12-14 20:15:07");
        CreateDirectoryW(kShared.c_str(), nullptr);
        iniPath = ContextIniPath(context);
        language = ContextLanguageCode(context);
        outside = std::filesystem::path(machine.Host(u"C:\\")).parent_path().parent_path() / "outside";
        std::filesystem::create_directories(outside);
        { std::ofstream(outside / "victim.vsd") << "keep"; }
    }
    void TearDown() override {
        std::filesystem::remove_all(outside);
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }

    // The names of the files of a folder, sorted.
    std::vector<std::string> Files(const std::u16string& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(folder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void SetIni(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), iniPath.c_str()));
    }
    void SetPrinterKey(const std::u16string& key, const std::u16string& value) {
        SetIni(kPrinterName, key, value);
    }
    std::u16string PrinterKey(const std::u16string& key) const { return Ini(iniPath, kPrinterName, key); }
    // The section of a file as "key=value" lines joined by '|'.
    static std::string Section(const std::u16string& file, const std::u16string& section) {
        std::vector<WCHAR> buffer(32767, 0);
        const DWORD n = GetPrivateProfileSectionW(section.c_str(), buffer.data(), 32767, file.c_str());
        std::string text;
        for (DWORD i = 0; i < n; ++i) {
            text += buffer[i] == 0 ? '|' : static_cast<char>(buffer[i]);
        }
        return text;
    }

    static inline const std::u16string kShared = u"C:\\_gryn";
    static inline const std::u16string kPrinterName = u"GRYN Test Printer";
    std::u16string iniPath;
    std::u16string language;
    std::filesystem::path outside;
};

} // namespace gryn::test
