// Test helper: a fresh machine root per test, optionally with one printer installed.
#include "machine_fixture.h"

#include "platform/winspool.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace gryn::test {

// Works unit by unit. For example, 0xE9 takes the two-byte branch: 0xE9 >> 6 is 3, which gives
// 0xC3, and the low six bits, 0x29, give 0xA9.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // For example, 0x20AC becomes 0xE2 0x82 0xAC: its top four bits, then two groups of
            // six.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::map<std::string, std::string> MachineFileBytes(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path relative = fs::relative(entry.path(), root);
        // Only the first component of the path is compared, so a folder named "objects" deeper
        // down is still read. Folders get no entry themselves, so an empty one does not show in
        // the map.
        if (entry.is_regular_file() && *relative.begin() != "objects") {
            // One read a file: a machine holds the driver libraries (tens of MB each in a
            // sanitizer build), which a character-by-character read takes minutes over.
            std::ifstream in(entry.path(), std::ios::binary);
            std::string& bytes = files[relative.string()];
            bytes.resize(static_cast<std::size_t>(entry.file_size()));
            in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            // Cut to what was really read: a file that cannot be opened keeps an entry with no
            // bytes instead of one filled with zeros.
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
    }
    return files;
}

std::string BuiltLibraryDir() {
    return GRYN_LIB_DIR;
}

TempMachine::TempMachine() {
    // The base class has already tried to make the machine. A constructor cannot use the ASSERT
    // macros, so its error text becomes a non-fatal failure and the test body still runs.
    if (!Error().empty()) {
        ADD_FAILURE() << Error();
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
    // The error code is not looked at; the caller learns the outcome from the copy's own answer.
    std::error_code ec;
    fs::create_directories(dir, ec);
    return gryn::demo::ReplaceWithCopy(BuiltLibraryDir() + "/" + soName, dir + "/" + soName);
}

bool TempMachine::WriteHostFile(const std::string& hostPath, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(fs::path(hostPath).parent_path(), ec);
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// The base class is built first, so the machine exists before anything is installed. The parameter
// is moved from here, so the body must use printer_.
PrinterMachine::PrinterMachine(TestPrinter printer) : printer_(std::move(printer)) {
    const fs::path data = gryn::demo::FindDataFolder();
    if (data.empty()) {
        ADD_FAILURE() << "cannot find the bundled model beside the test program";
        return;
    }
    EXPECT_EQ(gryn::demo::InstallDemoPrinter(printer_, data, BuiltLibraryDir()), "");
}

// The number goes into the file, driver and printer names, so calls with different numbers do not
// collide. Stems "M" and u"P" with 7 give the data file "M7.GRD" and the printer "P 7".
std::u16string PrinterMachine::InstallModelPrinter(const std::string& description,
                                                   const std::string& fileStem,
                                                   const std::u16string& printerStem, int number) const {
    const std::string digits = std::to_string(number);
    const std::string file = fileStem + digits + ".GRD";
    // The unnamed stream is closed at the end of this statement, so the description is written out
    // before InstallPrinter is called.
    std::ofstream(gryn::machine::HostPath(gryn::machine::DriverFolder()) + "/" + file, std::ios::binary)
        << description;
    const std::u16string suffix(digits.begin(), digits.end());
    gryn::machine::PrinterSetup setup;
    setup.printerName = printerStem + u" " + suffix;
    setup.driverName = printer_.driverName + u" " + suffix;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.helpFile = u"PRNDV1us.chm";
    // Widens byte by byte, which keeps the name intact only for an ASCII fileStem.
    setup.dataFile = std::u16string(file.begin(), file.end());
    gryn::machine::InstallPrinter(setup);
    return setup.printerName;
}

HANDLE PrinterMachine::Open() const {
    HANDLE h = nullptr;
    std::u16string name = printer_.name;
    if (!OpenPrinterW(name.c_str(), &h, nullptr)) {
        return nullptr;
    }
    return h;
}

std::string ReadModelFixture(const std::string& name) {
    std::ifstream in(std::string(GRYN_FIXTURE_DIR) + "/models/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace gryn::test
