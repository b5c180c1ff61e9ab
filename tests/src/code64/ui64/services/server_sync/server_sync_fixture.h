// The demo printer on a terminal server with the scripted status-service library: its switch in
// the registry, its library in the system directory, its script and the calls it recorded.
#pragma once

#include "ui_services_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winreg.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {

class ServerSyncTest : public UiServicesTest {
  protected:
    ServerSyncTest() { machine.Set("System", "TerminalServer", "1"); }
    void SetUp() override {
        UiServicesTest::SetUp();
        WCHAR system[MAX_PATH] = {};
        ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
        systemDir = system;
    }

    // The service's switch "VMBIDI_FLG" in HKLM.
    void Switch(DWORD value) {
        AsAdministrator(true);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\Common Printer Driver", 0, nullptr,
                                  0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, u"VMBIDI_FLG", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        AsAdministrator(false);
    }
    // The built library (or a variant of it) as "ZIVUVIRA.dll" of the system directory.
    void InstallLibrary(const std::string& built = "ZIVUVIRA") {
        const std::string folder = machine.Host(systemDir);
        std::filesystem::create_directories(folder);
        for (const char* name : {"/ZIVUVIRA.so", "/ZIVUVIRA.dll"}) {
            std::filesystem::copy_file(BuiltLibraryDir() + "/" + built + ".so", folder + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    // Switch on, library in place.
    void ServiceAvailable() {
        Switch(1);
        InstallLibrary();
    }
    void Script(const std::string& text) {
        std::ofstream out(machine.Root() + "/zivuvira.txt", std::ios::trunc);
        out << text;
    }
    // The recorded calls, one per entry: the export's name and its arguments, tab-separated.
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        std::ifstream in(machine.Root() + "/zivuvira.log");
        for (std::string line; std::getline(in, line);) {
            calls.push_back(line);
        }
        return calls;
    }
    // The names of the recorded calls, a run of printer-data calls as one "<printer data>".
    std::vector<std::string> CallNames() const {
        std::vector<std::string> names;
        for (const std::string& call : Calls()) {
            std::string name = call.substr(0, call.find('\t'));
            if (name == "VMGetPrinterDataSize" || name == "VMGetPrinterData") {
                name = "<printer data>";
                if (!names.empty() && names.back() == name) {
                    continue;
                }
            }
            names.push_back(name);
        }
        return names;
    }
    void ClearCalls() { std::filesystem::remove(machine.Root() + "/zivuvira.log"); }

    // A printer data value's bytes; "<missing>" when it cannot be read.
    std::string Data(const std::u16string& name) {
        DWORD type = 0;
        DWORD needed = 0;
        const DWORD rc = GetPrinterDataW(printer, name.c_str(), &type, nullptr, 0, &needed);
        if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) {
            return "<missing>";
        }
        std::string bytes(needed, '\0');
        GetPrinterDataW(printer, name.c_str(), &type, reinterpret_cast<LPBYTE>(bytes.data()), needed,
                        &needed);
        return bytes;
    }
    void SetData(const std::u16string& name, DWORD value) {
        AsAdministrator(true);
        ASSERT_EQ(SetPrinterDataW(printer, name.c_str(), REG_BINARY, reinterpret_cast<LPBYTE>(&value), 4),
                  ERROR_SUCCESS);
        AsAdministrator(false);
    }
    static std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
    static std::u16string Ini(const std::u16string& file, const std::u16string& section,
                              const std::u16string& key) {
        WCHAR value[1100] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", value, 1100, file.c_str());
        return value;
    }
    std::string FileBytes(const std::u16string& path) const {
        std::ifstream in(machine.Host(path), std::ios::binary);
        if (!in) {
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every regular file under the machine root, as host paths relative to it.
    std::vector<std::string> AllFiles() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
            if (entry.is_regular_file()) {
                files.push_back(std::filesystem::relative(entry.path(), machine.Root()).string());
            }
        }
        return files;
    }

    std::u16string systemDir;
};

} // namespace gryn::test
