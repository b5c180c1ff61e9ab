// Test helper: a fresh machine root per test, optionally with one printer installed.
#include "machine_fixture.h"

#include "platform/winspool.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace gryn::test {

std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string BuiltLibraryDir() {
    return GRYN_LIB_DIR;
}

TempMachine::TempMachine() {
    std::string tmpl = (fs::temp_directory_path() / "gryn-machine-XXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    if (!made) {
        ADD_FAILURE() << "cannot make a temporary machine folder";
        return;
    }
    root_ = made;
    if (!gryn::machine::Create(root_)) {
        ADD_FAILURE() << "cannot create the machine in " << root_;
    }
    ::setenv("GRYN_MACHINE", root_.c_str(), 1);
    gryn::machine::Reload();
}

TempMachine::~TempMachine() {
    ::unsetenv("GRYN_MACHINE");
    gryn::machine::Reload();
    std::error_code ec;
    if (!root_.empty() && std::getenv("GRYN_KEEP_MACHINE") == nullptr) {
        fs::remove_all(root_, ec);
    }
}

std::string TempMachine::Host(const std::u16string& windowsPath) const {
    return gryn::machine::HostPath(windowsPath);
}

void TempMachine::Set(const std::string& section, const std::string& key, const std::string& value) {
    ASSERT_TRUE(gryn::machine::SetSetting(section, key, value));
}

bool TempMachine::CopyLibrary(const std::string& soName, const std::u16string& windowsFolder) {
    std::string dir = Host(windowsFolder);
    if (dir.empty()) {
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::copy_file(BuiltLibraryDir() + "/" + soName, dir + "/" + soName, fs::copy_options::overwrite_existing,
                  ec);
    return !ec;
}

bool TempMachine::WriteHostFile(const std::string& hostPath, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(hostPath).parent_path(), ec);
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

PrinterMachine::PrinterMachine(TestPrinter printer) : printer_(std::move(printer)) {
    gryn::machine::PrinterSetup setup;
    setup.printerName = printer_.name;
    setup.driverName = printer_.driverName;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = printer_.dataFile;
    setup.helpFile = u"PRNDV1us.chm";
    EXPECT_TRUE(gryn::machine::InstallPrinter(setup)) << "cannot install the test printer";
    std::u16string driverFolder = gryn::machine::DriverFolder();
    EXPECT_TRUE(CopyLibrary("PRNCM150.so", driverFolder));
    EXPECT_TRUE(CopyLibrary("PRNUI1us.so", driverFolder));
    EXPECT_TRUE(CopyLibrary("PRNUI1gm.so", driverFolder));
    EXPECT_TRUE(CopyLibrary("UserEnv.so", u"C:\\Windows\\system32"));
    EXPECT_TRUE(CopyLibrary("VAVOVad.so", u"C:\\Windows\\system32"));
    // The bundled example model is the printer's data file, with its model INI beside it.
    std::error_code ec;
    fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", Host(driverFolder + printer_.dataFile),
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "cannot install the example model";
    fs::copy_file(std::string(GRYN_MODELS_DIR) + "/PRNDV172.ini", Host(driverFolder + u"PRNDV172.ini"),
                  fs::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << "cannot install the model INI";
}

HANDLE PrinterMachine::Open() const {
    HANDLE h = nullptr;
    std::u16string name = printer_.name;
    if (!OpenPrinterW(name.c_str(), &h, nullptr)) {
        return nullptr;
    }
    return h;
}

} // namespace gryn::test
