// A user-interface context on the demo printer with the readers the tests of the printer-data,
// name, user-code, credential and device-query services share: printer data, INI values and
// registry values read back as texts or bytes.
#pragma once

#include "machine_fixture.h"
#include "ui_library_policy.h"
#include "contracts/job_credential_api.h"
#include "platform/winmodule.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "contexts/ui_context.h"
#include "features/modules/ui_feature_modules.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {

class UiServicesTest : public ::testing::Test {
  protected:
    UiServicesTest() = default;
    // A machine whose printer is the one given (its model, say, with rules of the test's own).
    explicit UiServicesTest(TestPrinter printerOfMachine) : machine(std::move(printerOfMachine)) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        EngineProcessAttach();
        gryn::ui::InstallUiFeatureModules();
        SelectUiBuild(EngineBuild::Ui);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override {
        GrynFailPrinterDataWriteAt(0);
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
    }

    void AsAdministrator(bool on) { machine.Set("Identity", "Administrator", on ? "1" : "0"); }

    // The forms a value can take in a file: its UTF-16 and 8-bit bytes, and those bytes as the
    // hex pairs (either case) in which the registry hives keep printer data and registry values.
    static std::vector<std::string> StoredForms(const std::u16string& text) {
        const std::string wide(reinterpret_cast<const char*>(text.data()), text.size() * 2);
        std::string narrow;
        for (char16_t c : text) {
            narrow += static_cast<char>(c);
        }
        auto hex = [](const std::string& bytes, const char* digits) {
            std::string out;
            for (unsigned char b : bytes) {
                out += digits[b >> 4];
                out += digits[b & 0xF];
            }
            return out;
        };
        return {wide,
                narrow,
                hex(wide, "0123456789abcdef"),
                hex(wide, "0123456789ABCDEF"),
                hex(narrow, "0123456789abcdef"),
                hex(narrow, "0123456789ABCDEF")};
    }
    // The regular files under the machine root.
    std::vector<std::filesystem::path> MachineFiles() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
    // The files under the machine root that hold the text in any of its stored forms.
    std::vector<std::string> FilesHolding(const std::u16string& text) const {
        const std::vector<std::string> forms = StoredForms(text);
        std::vector<std::string> found;
        for (const std::filesystem::path& path : MachineFiles()) {
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string& form : forms) {
                if (bytes.find(form) != std::string::npos) {
                    found.push_back(path.string());
                    break;
                }
            }
        }
        return found;
    }
    // Installs a printer connection of the demo printer's driver under the given server name and
    // opens it; null when either fails. The caller closes the handle.
    HANDLE OpenConnection(const std::u16string& name = u"\\\\SERVER\\Remote") {
        gryn::machine::PrinterSetup setup;
        setup.printerName = name;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        HANDLE remote = nullptr;
        if (!gryn::machine::InstallPrinter(setup) ||
            !OpenPrinterW(setup.printerName.c_str(), &remote, nullptr)) {
            return nullptr;
        }
        return remote;
    }

    // A printer data value's bytes; "<missing>" when it cannot be read.
    std::string Data(const std::u16string& name) {
        DWORD type = 0;
        DWORD needed = 0;
        const DWORD rc = GetPrinterDataW(printer, name.c_str(), &type, nullptr, 0, &needed);
        if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) {
            return "<missing>";
        }
        std::string bytes(needed, '\0');
        if (GetPrinterDataW(printer, name.c_str(), &type, reinterpret_cast<LPBYTE>(bytes.data()), needed,
                            &needed) != ERROR_SUCCESS) {
            return "<missing>";
        }
        return bytes;
    }
    // A printer data string value (its text without the terminator), or "<missing>".
    std::u16string DataText(const std::u16string& name) {
        const std::string bytes = Data(name);
        if (bytes == "<missing>") {
            return u"<missing>";
        }
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        return text.substr(0, text.find(u'\0'));
    }
    DWORD DataType(const std::u16string& name) {
        DWORD type = 0;
        DWORD needed = 0;
        GetPrinterDataW(printer, name.c_str(), &type, nullptr, 0, &needed);
        return type;
    }
    void SetData(const std::u16string& name, DWORD type, const void* bytes, DWORD size) {
        AsAdministrator(true);
        ASSERT_EQ(
            SetPrinterDataW(printer, name.c_str(), type, static_cast<LPBYTE>(const_cast<void*>(bytes)), size),
            ERROR_SUCCESS);
        AsAdministrator(false);
    }
    void SetDataText(const std::u16string& name, const std::u16string& text) {
        SetData(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    }
    // An INI value, or "<none>".
    static std::u16string Ini(const std::u16string& file, const std::u16string& section,
                              const std::u16string& key) {
        WCHAR value[300] = {};
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"<none>", value, 300, file.c_str());
        return value;
    }
    // An HKLM value's bytes, or "<missing>".
    static std::string Registry(const std::u16string& key, const std::u16string& name) {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
            return "<missing>";
        }
        DWORD size = 0;
        DWORD type = 0;
        RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size);
        std::string bytes(size, '\0');
        const LSTATUS rc = RegQueryValueExW(opened, name.c_str(), nullptr, &type,
                                            reinterpret_cast<LPBYTE>(bytes.data()), &size);
        RegCloseKey(opened);
        return rc == ERROR_SUCCESS ? bytes : "<missing>";
    }
    static std::string Bytes(const std::u16string& text) {
        return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
    }
    static std::string Dword(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

    // The text the job-credential library keeps for an item of the printer and user; "<none>".
    std::u16string LibraryText(DWORD item) {
        HMODULE module = LoadLibraryW((machine.DriverFolder() + kJobCredentialLibraryName).c_str());
        if (!module) {
            return u"<no library>";
        }
        auto get = reinterpret_cast<JobCredentialGetInterfaceProc>(GetProcAddress(module, "JCGetInterface"));
        auto dispose =
            reinterpret_cast<JobCredentialDisposeInterfaceProc>(GetProcAddress(module, "JCDisposeInterface"));
        JobCredentialInterface* table = nullptr;
        std::u16string text = u"<none>";
        JobCredentialConnection connection = nullptr;
        if (get && dispose && get(kJobCredentialInterfaceVersion, &table) == 0 &&
            table->open(machine.Printer().name.c_str(), &connection) == 0) {
            DWORD needed = 0;
            if (table->getItem(connection, item, kJobCredentialKindText, nullptr, 0, &needed) ==
                kJobCredentialMoreData) {
                std::u16string value(needed / 2, u'\0');
                table->getItem(connection, item, kJobCredentialKindText, value.data(), needed, &needed);
                text = value.c_str();
            }
            table->close(connection);
            dispose(table);
        }
        FreeLibrary(module);
        return text;
    }
    // The bytes of a machine file; "<missing>" when it cannot be read.
    std::string FileBytes(const std::u16string& path) const {
        std::ifstream in(machine.Host(path), std::ios::binary);
        if (!in) {
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Writes (replaces) a machine file through the platform; true when written.
    static bool PutFile(const std::u16string& path, const std::string& text) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(h);
        return ok != FALSE;
    }
    static bool FileExists(const std::u16string& path) {
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

// The UI services over the context's settings INI: its path, its folder (made) and the printer's
// section, with the UI's recorded state reset around each test.
class UiSettingsIniTest : public UiServicesTest {
  protected:
    using UiServicesTest::UiServicesTest;

    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::ui::ResetUi();
        ini = ContextIniPath(context);
        folder = ini.substr(0, ini.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
        section = ContextPrinterName(context);
    }
    void TearDown() override {
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    void SetKey(const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), ini.c_str()));
    }
    std::u16string Key(const std::u16string& key) { return Ini(ini, section, key); }

    std::u16string ini;
    std::u16string folder;
    std::u16string section;
};

} // namespace gryn::test
