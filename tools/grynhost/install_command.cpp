// The host's install command: a machine with the driver's files and a printer on the bundled
// example model.
#include "install_command.h"

#include "host_util.h"

#include "demo_machine.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/public/environment.h"
#include "settings/engine/engine.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;
using host::Narrow;
using host::Wide;

namespace {

constexpr char kDefaultPrinter[] = "GRYN Demo";
// The folder of the job files that the spool library writes.
constexpr char16_t kJobFolder[] = u"C:\\GrynJobs";

// The job file of a printer: "C:\GrynJobs\<printer name>.prn", with every character that a file
// name cannot hold replaced by "_".
std::u16string JobFileOf(const std::u16string& printer) {
    std::u16string name = printer;
    for (char16_t& c : name) {
        if (c < 0x20 || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) {
            c = u'_';
        }
    }
    return std::u16string(kJobFolder) + u"\\" + name + u".prn";
}

// Names the printer's job file in its printer data ("GrynJobFile"), which the spool library
// writes every job into; false when the folder or the value cannot be made.
bool SetJobFile(const std::u16string& printer, const std::u16string& jobFile) {
    std::error_code ec;
    fs::create_directories(gryn::machine::HostPath(kJobFolder), ec);
    HANDLE handle = nullptr;
    std::u16string name = printer;
    if (ec || !OpenPrinterW(name.data(), &handle, nullptr)) {
        return false;
    }
    const DWORD rc = SetPrinterDataW(handle, u"GrynJobFile", REG_SZ,
                                     reinterpret_cast<LPBYTE>(const_cast<char16_t*>(jobFile.c_str())),
                                     static_cast<DWORD>((jobFile.size() + 1) * sizeof(char16_t)));
    ClosePrinter(handle);
    return rc == ERROR_SUCCESS;
}

// A printer name as a message shows it: in quotes, a control character as "\xHH".
std::string Shown(const std::string& name) {
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            const char digits[] = "0123456789ABCDEF";
            out += std::string("\\x") + digits[c >> 4] + digits[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Refuses a printer that the machine already has under the name in any case, so that its
// stored settings, data and default devmode stay as they are. Answers 0 when the name is free.
int RefuseInstalledName(const std::string& dir, const std::string& printer) {
    std::u16string installed;
    const DWORD rc = gryn::machine::FindInstalledPrinter(Wide(printer), installed);
    if (rc == ERROR_INVALID_PRINTER_NAME) {
        return 0;
    }
    if (rc != ERROR_SUCCESS) {
        return Fail("install: cannot read the printers of the machine in " + dir + " (error " +
                    std::to_string(rc) + ")");
    }
    const std::string name = gryn::machine::Utf8(installed);
    return Fail("install: the machine in " + dir + " already has a printer named " + Shown(name) +
                (name == printer ? "" : " (printer names match without regard to case)") +
                "; it stays as it is, with its settings: choose another name with --printer");
}

} // namespace

int InstallCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer = kDefaultPrinter;
    std::string dataOption;
    if (!host::TakeOption(args, "--machine", dir)) {
        return Fail("install: --machine DIR is needed");
    }
    host::TakeOption(args, "--printer", printer);
    const bool dataGiven = host::TakeOption(args, "--data", dataOption);
    if (!args.empty()) {
        return Fail("install: unexpected argument " + args[0]);
    }
    if (!gryn::machine::IsValidPrinterName(Wide(printer))) {
        return Fail("install: " + Shown(printer) + " cannot be a printer name (a printer name has 1 to " +
                    std::to_string(gryn::machine::kMaxPrinterNameChars) +
                    " characters, no space at either end, no control characters, and no , ! or \\ but in "
                    "\\\\SERVER\\NAME)");
    }
    // The bundled model and the demo device: from --data, else beside the program, else in the
    // share folder beside its bin folder.
    const fs::path data = gryn::demo::FindDataFolder(dataGiven ? fs::absolute(dataOption) : fs::path());
    if (data.empty()) {
        return Fail(dataGiven
                        ? "install: " + dataOption + " does not hold the bundled model " +
                              gryn::demo::kModelFile
                        : std::string("install: cannot find the bundled model ") + gryn::demo::kModelFile +
                              " beside the program or in its share folder; name its folder with --data");
    }
    // A new machine makes its creator its administrator; on an existing machine only an
    // administrator may install, and the machine's settings stay as they are.
    const bool existing = fs::exists(fs::path(dir) / "machine.ini");
    if (existing) {
        if (!host::UseMachine(dir)) {
            return Fail("install: cannot use the machine in " + dir);
        }
        if (!IsAdministrator()) {
            return Fail("install: only an administrator of the machine in " + dir +
                        " may install a printer on it");
        }
        if (int refused = RefuseInstalledName(dir, printer)) {
            return refused;
        }
    } else if (!gryn::machine::Create(fs::absolute(dir).string()) || !host::UseMachine(dir)) {
        return Fail("install: cannot create a machine in " + dir);
    }
    gryn::demo::DemoPrinter setup;
    setup.name = Wide(printer);
    setup.wholeDriver = true;
    // Installing a printer takes an administrator; the user who created the machine is that
    // administrator.
    const std::string error = gryn::demo::InstallDemoPrinter(setup, data, host::LibraryFolder());
    if (!error.empty()) {
        return Fail("install: " + error);
    }
    if (!existing && !gryn::machine::SetSetting("Identity", "Administrator", "1")) {
        return Fail("install: cannot install the printer");
    }
    const std::u16string jobFile = JobFileOf(setup.name);
    if (!SetJobFile(setup.name, jobFile)) {
        return Fail("install: cannot set the job file of the printer");
    }
    host::Print("installed printer \"" + printer + "\" on " + Narrow(gryn::demo::kDriverName) + " in " + dir +
                "\n");
    host::Print("job file: " + Narrow(jobFile.c_str()) + "\n");
    return 0;
}
