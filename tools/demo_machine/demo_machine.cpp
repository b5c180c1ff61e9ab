// The demo machine: a machine root with one printer on the bundled example model.
#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winspool.h"

#include <cstdlib>
#include <fstream>
#include <utility>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace gryn::demo {

namespace {

// Copies a host file into a Windows folder of the machine in use (the folder made as needed).
bool CopyInto(const fs::path& source, const std::u16string& windowsFolder, const std::string& name) {
    const std::string folder = gryn::machine::HostPath(windowsFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    return ReplaceWithCopy(source, fs::path(folder) / name);
}

bool HoldsModel(const fs::path& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(folder / kModelFile, ec);
}

} // namespace

bool ReplaceWithCopy(const fs::path& source, const fs::path& target) {
    fs::path temporary = target;
    temporary += ".new-" + std::to_string(::getpid());
    std::error_code ec;
    fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        fs::rename(temporary, target, ec);
    }
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return !ec;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path();
}

fs::path LibraryFolder() {
    return ProgramFolder().parent_path() / "lib";
}

fs::path FindDataFolder(const fs::path& given) {
    if (!given.empty()) {
        return HoldsModel(given) ? given : fs::path();
    }
    const fs::path program = ProgramFolder();
    if (program.empty()) {
        return {};
    }
    for (const fs::path& folder : {program, program.parent_path() / "share" / "gryn"}) {
        if (HoldsModel(folder)) {
            return folder;
        }
    }
    return {};
}

std::string InstallFonts() {
    WCHAR windows[260] = {};
    UINT length = GetWindowsDirectoryW(windows, 260);
    const std::string folder = length == 0 || length >= 260
                                   ? std::string()
                                   : gryn::machine::HostPath(std::u16string(windows, length) + u"\\Fonts");
    std::error_code ec;
    if (!folder.empty()) {
        fs::create_directories(folder, ec);
    }
    if (folder.empty() || ec) {
        return "cannot make the machine's Fonts folder";
    }
    for (const char* file : kHostFontFiles) {
        const fs::path source(file);
        const fs::path target = fs::path(folder) / source.filename();
        if (!fs::is_regular_file(source, ec) || fs::exists(fs::symlink_status(target, ec))) {
            continue;
        }
        fs::create_symlink(source, target, ec);
        if (ec) {
            return "cannot link " + source.string() + " into " + folder;
        }
    }
    return {};
}

std::string InstallDemoPrinter(const DemoPrinter& printer, const fs::path& dataFolder,
                               const fs::path& libraryFolder) {
    if (std::string error = InstallFonts(); !error.empty()) {
        return error;
    }
    const std::u16string driverFolder = gryn::machine::DriverFolder();
    const std::u16string systemFolder = u"C:\\Windows\\system32";
    // The libraries the engine loads from the driver and system folders.
    std::vector<std::pair<const char*, std::u16string>> libraries;
    if (printer.standInLibraries || printer.wholeDriver) {
        libraries = {{"PRNCM150.so", driverFolder},
                     {"PRNUI1us.so", driverFolder},
                     {"PRNUI1gm.so", driverFolder},
                     // The driver's bitmap library, named after the UI resource library.
                     {"PRNUC1XX.so", driverFolder},
                     {"UserEnv.so", systemFolder},
                     {"VAVOVad.so", systemFolder}};
        // The shell's known folders and the task allocator that frees the shell's answers.
        libraries.emplace_back("shell32.so", systemFolder);
        libraries.emplace_back("ole32.so", systemFolder);
        // The common printer UI, which runs the driver's property sheets.
        libraries.emplace_back("compstui.so", systemFolder);
        // The common controls (version 6.00) and the visual-styles library the pictures' themed
        // background is drawn with.
        libraries.emplace_back("comctl32.so", systemFolder);
        libraries.emplace_back("UxTheme.so", systemFolder);
    }
    if (printer.wholeDriver) {
        for (const char* file :
             {"PRNDV100.so", "PRNDV130.so", "PRNDV140.so", "PRNSL124.so", "pv4man64.so", "PRNDV1us.so"}) {
            libraries.emplace_back(file, driverFolder);
        }
    }
    for (const auto& [file, folder] : libraries) {
        if (!CopyInto(libraryFolder / file, folder, file)) {
            return "cannot copy " + (libraryFolder / file).string();
        }
    }
    // The bundled model is the printer's data file (with what the caller appends), its model INI
    // beside it.
    const std::string dataPath = gryn::machine::HostPath(driverFolder + printer.dataFile);
    if (!CopyInto(dataFolder / kModelFile, driverFolder, gryn::machine::Utf8(printer.dataFile)) ||
        !CopyInto(dataFolder / kModelIniFile, driverFolder, kModelIniFile)) {
        return "cannot copy the model files from " + dataFolder.string();
    }
    if (!printer.modelAppendix.empty()) {
        std::ofstream out(dataPath, std::ios::binary | std::ios::app);
        if (!(out << printer.modelAppendix)) {
            return "cannot append to " + dataPath;
        }
    }
    gryn::machine::PrinterSetup setup;
    setup.printerName = printer.name;
    setup.driverName = printer.driverName;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = printer.dataFile;
    setup.helpFile = u"PRNDV1us.chm";
    setup.refuseExisting = true;
    if (printer.wholeDriver) {
        // The bidirectional library's stand-in plays the device file of the machine root; one
        // already there stays.
        std::error_code ec;
        fs::copy_file(dataFolder / kDeviceFile, fs::path(gryn::machine::Root()) / kDeviceFile,
                      fs::copy_options::skip_existing, ec);
        if (ec) {
            return "cannot install the bidirectional library's device from " + dataFolder.string();
        }
        setup.attributes = 0x40 | 0x800; // local, bidirectional
        setup.dependentFiles = std::u16string(u"PRNDV140.DLL") + u'\0' + u"PRNCM150.DLL" + u'\0' +
                               u"PRNUI1us.DLL" + u'\0' + u"PRNUI1gm.DLL" + u'\0' + u"PRNSL124.DLL" + u'\0' +
                               u"PRNDV1us.DLL" + u'\0' + u"PRNDV172.ini";
        // The shared data folder of the driver's settings files, as the driver's installation
        // makes it.
        fs::create_directories(gryn::machine::HostPath(u"C:\\_gryn"), ec);
        // The driver's install event names its help file in the printer data; the user-interface
        // library finds its help companion library by it.
        setup.printerData.emplace_back(u"HelpFileName", setup.helpFile);
    }
    if (!gryn::machine::InstallPrinter(setup)) {
        switch (GetLastError()) {
        case ERROR_PRINTER_ALREADY_EXISTS:
            return "cannot install the printer: the machine already has a printer of its name";
        case ERROR_INVALID_PRINTER_NAME:
            return "cannot install the printer: no printer can have its name";
        default:
            return "cannot install the printer";
        }
    }
    return {};
}

TempMachine::TempMachine(const fs::path& parent) {
    std::string pattern =
        ((parent.empty() ? fs::temp_directory_path() : parent) / "gryn-machine-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        Fail("cannot make a temporary machine folder");
        return;
    }
    root_ = pattern;
    if (!gryn::machine::Create(root_)) {
        Fail("cannot create the machine in " + root_);
    }
    ::setenv("GRYN_MACHINE", root_.c_str(), 1);
    gryn::machine::Reload();
    if (std::string error = InstallFonts(); !error.empty()) {
        Fail(error);
    }
}

TempMachine::~TempMachine() {
    ::unsetenv("GRYN_MACHINE");
    gryn::machine::Reload();
    std::error_code ec;
    if (!root_.empty() && std::getenv("GRYN_KEEP_MACHINE") == nullptr) {
        fs::remove_all(root_, ec);
    }
}

DemoMachine::DemoMachine(DemoPrinter printer, const fs::path& parent)
    : TempMachine(parent), printer_(std::move(printer)) {
    if (!Error().empty()) {
        return;
    }
    const fs::path data = FindDataFolder();
    if (data.empty()) {
        Fail("cannot find the bundled model beside " + ProgramFolder().string());
        return;
    }
    const std::string error = InstallDemoPrinter(printer_, data, LibraryFolder());
    if (!error.empty()) {
        Fail(error);
    }
}

HANDLE DemoMachine::Open() const {
    HANDLE handle = nullptr;
    std::u16string name = printer_.name;
    return OpenPrinterW(name.data(), &handle, nullptr) ? handle : nullptr;
}

} // namespace gryn::demo
