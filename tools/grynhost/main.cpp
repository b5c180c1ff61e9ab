// grynhost: plays the print subsystem (spooler, graphics engine, calling program) for the
// driver's libraries on a machine root.
#include "api_command.h"
#include "pjl_command.h"
#include "caps_command.h"
#include "draw_module.h"
#include "host_util.h"
#include "install_command.h"
#include "query_command.h"
#include "settings_command.h"

#include "settings/engine/engine.h"

#include <string>
#include <vector>

using host::Fail;

namespace {

// Runs one command per process: main takes the first argument as the command's name, hands the
// arguments after it to that command's function and returns the function's result as the exit
// code. The model dump command is carried out here, by reading a file into memory, letting the
// engine turn it into text and printing that text. The usage text is joined from this block and
// the pieces the other commands supply, and is printed on request or when no known command was
// named.
const char kUsage[] =
    "usage: grynhost <command> [options]\n"
    "commands:\n"
    "  install --machine DIR [--printer NAME] [--data DIR]\n"
    "                                 create a machine with a printer (default \"GRYN Demo\") on the\n"
    "                                 bundled example model; the user who creates the machine is its\n"
    "                                 administrator, and only an administrator may install a printer\n"
    "                                 on an existing machine. The model, its INI and the demo device\n"
    "                                 come from --data DIR, else from beside this program, else from\n"
    "                                 share/gryn beside its bin folder. A printer the machine has\n"
    "                                 (its name in any case) is refused and keeps its settings\n"
    "  settings --machine DIR --printer NAME [--restore-file F] [--set ITEM=OPTION ...]\n"
    "           [--save-file F] [--devmode-out F]\n"
    "                                 list the printer's settings; --restore-file first restores the\n"
    "                                 settings file F, --set then sets items (by model item or field\n"
    "                                 name, option by name or number) through the model's rules, and\n"
    "                                 both are saved as the printer's stored settings; --save-file\n"
    "                                 writes the settings into the settings file F (its other\n"
    "                                 sections are kept). F is a path of this computer; a file\n"
    "                                 outside the machine is read into memory and written in place\n"
    "                                 (a temporary file beside it, then renamed): no copy of it is\n"
    "                                 made in the machine. A file that is not restored or written\n"
    "                                 is reported with its result code. --devmode-out writes the\n"
    "                                 printer's devmode as a job carries it (without passwords and\n"
    "                                 user codes) into F, to be given to print --devmode\n"
    "  query --machine DIR --printer NAME\n"
    "                                 ask the printer's device (through the bidirectional library)\n"
    "                                 for its trays, options, memory and versions, and print what\n"
    "                                 was stored and where (printer data, or the common INI for a\n"
    "                                 user who may not write printer data)\n"
    "  model dump FILE [--warnings]   parse a model description and print what was understood;\n"
    "                                 --warnings also lists the statements dropped, by line\n";

// The usage text with the commands that list their own lines (print's, decode's and sheet's are the
// drawing module's).
std::string Usage() {
    // The sum runs left to right from a character array, so the first piece added to it has to be
    // a std::string. Nothing is put between the pieces, so each has to end its own last line.
    return kUsage + CapsUsage() + ApiUsage() + PjlUsage() + host::DrawUsage();
}

// Takes the arguments after "model dump", the file and the option in either order. Each failed
// check returns Fail's result before any dump text is printed, so 0 means that the whole dump was
// handed to Print.
int ModelDump(const std::vector<std::string>& args) {
    std::string file;
    bool warnings = false;
    for (const std::string& a : args) {
        if (a == "--warnings") {
            warnings = true;
        } else if (!a.empty() && a[0] == '-') {
            // A file whose name begins with a dash ends up here as well; it can be given with a
            // folder in front, as in ./-name.
            return Fail("model dump: unknown option " + a);
        } else if (file.empty()) {
            // An empty argument taken here leaves the file unset, so a later argument can still
            // fill it; if none does, the check after the loop reports that no file was given.
            file = a;
        } else {
            return Fail("model dump: more than one file");
        }
    }
    if (file.empty()) {
        return Fail("model dump: no file given");
    }
    std::string bytes;
    std::string error;
    if (!host::ReadFile(file, bytes, host::kLargestHostFile, &error)) {
        return Fail("model dump: " + error);
    }
    std::string text;
    // The string serves as a byte buffer, and its size goes along with the pointer so that a zero
    // byte in the file does not mark the end.
    if (!EngineDumpModel(bytes.data(), bytes.size(), warnings, &text)) {
        return Fail("model dump: " + file + " is not a readable model description");
    }
    host::Print(text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The program's own name is left out, so args[0] is the command: "grynhost settings --machine
    // m" has an argc of 4 and gives three entries.
    std::vector<std::string> args(argv + 1, argv + argc);
    // Has to come before the comparisons below, which read args[0] without checking. A missing
    // command counts as an error and returns 1, while usage that was asked for returns 0.
    if (args.empty()) {
        host::PrintError(Usage());
        return 1;
    }
    // Looked for only as the first argument; in "install --help" the option goes to
    // InstallCommand.
    if (args[0] == "--help" || args[0] == "help") {
        host::Print(Usage());
        return 0;
    }
    if (args[0] == "install") {
        return InstallCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "settings") {
        return SettingsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "caps") {
        return CapsCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "print" || args[0] == "decode" || args[0] == "sheet") {
        // One function serves these three commands, so it is given the name as well as the
        // remaining arguments.
        return host::RunDrawCommand(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "api") {
        return ApiCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "pjl") {
        return PjlCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    if (args[0] == "query") {
        return QueryCommand(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    // The size is tested first, so that "model" alone does not read a second argument and falls
    // through to the unknown command message.
    if (args.size() >= 2 && args[0] == "model" && args[1] == "dump") {
        return ModelDump(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    // The command named first, then the usage, so that the name is not lost above the usage.
    const bool model = args[0] == "model" && args.size() >= 2;
    // The second word is shown only after "model": "model show" is reported in full, while "foo
    // bar" is reported as "foo". Fail's result is not used here, as the usage still has to follow.
    Fail("unknown command \"" + args[0] + (model ? " " + args[1] : "") + "\"");
    host::PrintError(Usage());
    return 1;
}
