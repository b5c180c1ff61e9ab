// The host's sheet command: plays the application that opens a printer's sheets (through the
// spooler's DocumentPropertiesW and PrinterPropertiesW) and the user that works them (a UI
// script), and tells what the sheets showed and left behind.
#include "sheet_command.h"

#include "host_util.h"

#include "platform/winbase.h"
#include "platform/winspool.h"
#include "ui/host.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;

namespace {

// Adjacent literals join into one string, so each printed line carries its own \n. The text states
// what SheetCommand and ReadOptions accept and must change with them.
const char kSheetUsage[] =
    "  sheet --machine DIR --printer NAME [--device] [--devmode FILE] [--devmode-out FILE]\n"
    "        [--png DIR] [SCRIPT]\n"
    "                                 open the printer's printing-preferences sheet (with --device\n"
    "                                 its printer-properties sheet) as an application does, through\n"
    "                                 the spooler, which loads the driver's PRNDV130; play the UI\n"
    "                                 script SCRIPT (without one the sheet is cancelled at once) and\n"
    "                                 print the sheet's pages, the message boxes shown, the outcome\n"
    "                                 the sheet reports (OK or Cancel), the output devmode on OK and\n"
    "                                 every file of the machine the sheet wrote (on Cancel: none).\n"
    "                                 --devmode FILE is the input devmode (a file of settings\n"
    "                                 --devmode-out), --devmode-out FILE receives the output devmode\n"
    "                                 on OK, --png DIR draws every page shown into\n"
    "                                 DIR/page-ID.png\n"
    "                                 UI script: one statement a line; blank lines and lines that\n"
    "                                 start with '#' are skipped; IDs are decimal or 0x hexadecimal.\n"
    "                                 Available now:\n"
    "                                   page ID        show the page of dialog template ID\n"
    "                                   dialog ID      the sub-dialog of template ID is up (the\n"
    "                                                  steps after it act on it)\n"
    "                                   click ID       click the button ID (the page's, else the\n"
    "                                                  sheet's: 1 OK, 2 Cancel, 0x3021 Apply)\n"
    "                                   ok | cancel | apply   press the sheet's button\n"
    "                                   answer N       the next message box's answer: a button id\n"
    "                                                  or ok, cancel, abort, retry, ignore, yes,\n"
    "                                                  no, tryagain, continue\n"
    "                                   wait MS        let MS milliseconds of the clock pass\n"
    "                                   png FILE       draw the page shown into FILE\n"
    "                                 On the controls of a page (the driver's pages get theirs\n"
    "                                 with the page and control table):\n"
    "                                   check ID on|off   click a check box until it shows that\n"
    "                                   select ID OPTION  choose a line, tab or tree item by its\n"
    "                                                     text, or move a track bar, up-down or\n"
    "                                                     scroll bar to the number OPTION\n"
    "                                   type ID TEXT      type TEXT over an edit box's text\n"
    "                                   show ID           print what the control shows: its\n"
    "                                                     class, value (texts in quotes, a\n"
    "                                                     password as stars, a position with\n"
    "                                                     its range, the selected line, tab or\n"
    "                                                     item), a list's, combo's or tab\n"
    "                                                     control's lines in [...], a check,\n"
    "                                                     then read-only, hidden, disabled\n"
    "                                 A step the user could not do (a page or control not there,\n"
    "                                 hidden or disabled, no box to answer) ends the sheet as Cancel\n"
    "                                 and fails the command with the script's line\n";

constexpr DWORD kDmCopy = 0x2;   // DM_OUT_BUFFER
constexpr DWORD kDmPrompt = 0x4; // DM_IN_PROMPT
constexpr DWORD kDmModify = 0x8; // DM_IN_BUFFER
// DocumentPropertiesW answers the id of the button that closed the sheet, 1 for OK.
// RunDocumentSheet takes any other answer that is not negative as Cancel.
constexpr LONG kIdOk = 1;

// What ReadOptions took from the command line. An empty string means the option was not given,
// which is how the later steps decide whether to read, write or draw anything.
struct SheetOptions {
    std::string dir;
    std::string printer;
    bool device = false;
    std::string devmodeIn;
    std::string devmodeOut;
    std::string pngFolder;
    std::string script;
};

// A file of the machine as a stamp that moves with every write (an atomic write renames a new file).
struct FileStamp {
    // Size and time are compared together: a file rewritten with the same 10 bytes still differs
    // by its time.
    std::uintmax_t size = 0;
    fs::file_time_type written;
    bool operator==(const FileStamp&) const = default;
};

// The regular files of the machine root by their path relative to the root; links (the fonts
// are the host's) and the platform's named kernel objects ("objects") are no files of the machine.
std::map<std::string, FileStamp> StampMachine(const std::string& root) {
    std::map<std::string, FileStamp> files;
    std::error_code ec;
    // The calls in the body share ec, but increment sets it anew before the loop tests it. A
    // single file that cannot be examined therefore does not end the walk, while a failure to open
    // the root or to step on does, leaving the files found so far.
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // Only an entry directly below the root is meant, so a folder named "objects" deeper down
        // is stamped like any other. Skipping the entry alone would not do: without
        // disable_recursion_pending the iterator would still descend into it.
        if (it.depth() == 0 && it->path().filename() == "objects") {
            it.disable_recursion_pending();
            continue;
        }
        // The link test has to come first, because is_regular_file follows a link and would accept
        // one that points to a regular file.
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) {
            continue;
        }
        FileStamp stamp{it->file_size(ec), it->last_write_time(ec)};
        // Paths relative to the root are the keys that let ChangedFiles match the two walks, and
        // they are what gets printed.
        files[fs::relative(it->path(), root, ec).string()] = stamp;
    }
    return files;
}

// The files made, changed or removed between the two stamps, in name order.
std::vector<std::string> ChangedFiles(const std::map<std::string, FileStamp>& before,
                                      const std::map<std::string, FileStamp>& after) {
    std::vector<std::string> changed;
    // Walks the later stamps first, which finds new and changed files; removed ones can only be
    // found from the earlier stamps. They follow as a second group, each group in the key order of
    // its map.
    for (const auto& [path, stamp] : after) {
        const auto was = before.find(path);
        if (was == before.end() || !(was->second == stamp)) {
            changed.push_back(path);
        }
    }
    for (const auto& [path, stamp] : before) {
        if (!after.count(path)) {
            changed.push_back(path + " (removed)");
        }
    }
    return changed;
}

// Takes the options; false (the reason on stderr) for a missing or unknown one.
bool ReadOptions(std::vector<std::string> args, SheetOptions* options) {
    // The loop below relies on TakeOption having removed each option it found together with its
    // value: a "--printer" left in args would be refused as unknown.
    if (!host::TakeOption(args, "--machine", options->dir) ||
        !host::TakeOption(args, "--printer", options->printer)) {
        Fail("sheet: --machine DIR and --printer NAME are needed");
        return false;
    }
    // These three may be missing, so the results are not looked at and the fields just stay empty.
    host::TakeOption(args, "--devmode", options->devmodeIn);
    host::TakeOption(args, "--devmode-out", options->devmodeOut);
    host::TakeOption(args, "--png", options->pngFolder);
    for (const std::string& arg : args) {
        if (arg == "--device") {
            // A plain switch without a value, so it is recognised here among the remaining
            // arguments, before the test that refuses every other argument starting with '-'.
            options->device = true;
        } else if (!arg.empty() && arg[0] == '-') {
            Fail("sheet: unknown option " + arg);
            return false;
        } else if (options->script.empty()) {
            options->script = arg;
        } else {
            Fail("sheet: more than one script");
            return false;
        }
    }
    return true;
}

// Reads the script and hands it to the window system; false (the file and line on stderr) when it
// cannot be read or a statement does not read.
bool SetScript(const std::string& file) {
    std::string text;
    std::string error;
    // Without a script nothing is read and the empty text is still handed over, so the window
    // system gets a script in either case.
    if (!file.empty() && !host::ReadFile(file, text, host::kLargestHostFile, &error)) {
        Fail("sheet: " + error);
        return false;
    }
    gryn::ui::ScriptFailure failure;
    // The statements are read here, before a printer is opened, so a script with a bad statement
    // fails without a sheet ever being shown.
    if (!gryn::ui::SetUiScript(text, &failure)) {
        Fail("sheet: " + file + ":" + std::to_string(failure.line) + ": " + failure.message);
        return false;
    }
    return true;
}

// The input devmode of the file in a buffer of at least a public devmode's size (zeros after the
// file's bytes); false (the reason on stderr) when the file is no devmode whose sizes fit it.
bool ReadDevmode(const std::string& file, std::vector<BYTE>* devmode) {
    std::string bytes;
    std::string error;
    if (!host::ReadFile(file, bytes, host::kLargestDevmodeFile, &error)) {
        Fail("sheet: " + error);
        return false;
    }
    DEVMODEW header{};
    // Copies no more than the file holds. The header starts as zeros, so the fields a short file
    // does not reach read as 0 instead of leftover memory.
    std::memcpy(&header, bytes.data(), std::min(bytes.size(), sizeof header));
    // The least that counts as a devmode reaches through dmFields: 72 bytes before it plus its own
    // 4 make 76. Both the file and the dmSize it claims must reach that far.
    constexpr std::size_t kLeast = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
    // The public part and the driver's part together must lie inside the file. With dmSize 220 and
    // dmDriverExtra 80 a file of 300 bytes passes; with dmDriverExtra 100 the sum is 320 and it is
    // refused. A file longer than the sum is accepted.
    if (bytes.size() < kLeast || header.dmSize < kLeast ||
        static_cast<std::size_t>(header.dmSize) + header.dmDriverExtra > bytes.size()) {
        Fail("sheet: " + file + " is no devmode (its sizes do not fit its " + std::to_string(bytes.size()) +
             " bytes)");
        return false;
    }
    // A devmode with a shorter public part than DEVMODEW is padded, so that reading the whole
    // structure stays inside the buffer.
    devmode->assign(std::max(bytes.size(), sizeof(DEVMODEW)), 0);
    std::memcpy(devmode->data(), bytes.data(), bytes.size());
    return true;
}

// Opens the printer with administer rights where the user has them, else for use; null (the reason
// on stderr) when the machine has no such printer.
HANDLE OpenSheetPrinter(const std::string& name) {
    std::u16string wide = host::Wide(name);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    // The handle passes to the caller; RunSheet closes it once the sheet is done.
    if (OpenPrinterW(wide.c_str(), &printer, &all)) {
        return printer;
    }
    // Only a refusal of rights is worth a second try. Null defaults ask for no particular access,
    // so a user without administer rights can still open the sheet; any other error goes straight
    // to the message.
    if (GetLastError() == ERROR_ACCESS_DENIED && OpenPrinterW(wide.c_str(), &printer, nullptr)) {
        return printer;
    }
    Fail("sheet: no printer \"" + name + "\" on the machine");
    return nullptr;
}

// The sheets' outcome as the spooler answered it.
enum class Outcome { Ok, Cancel, Failed };

// The document sheet with the input devmode (none: the printer's settings); the output devmode
// in *output.
Outcome RunDocumentSheet(HWND window, HANDLE printer, const SheetOptions& options,
                         std::vector<BYTE>* output) {
    std::vector<BYTE> input;
    // The input is read before the spooler is asked for anything, so a bad file fails the command
    // with no sheet shown.
    if (!options.devmodeIn.empty() && !ReadDevmode(options.devmodeIn, &input)) {
        return Outcome::Failed;
    }
    std::u16string name = host::Wide(options.printer);
    // With mode 0 the call shows nothing and answers the number of bytes the output devmode needs.
    const LONG size = DocumentPropertiesW(window, printer, name.data(), nullptr, nullptr, 0);
    // The cast keeps the comparison signed: a negative error answer would otherwise turn into a
    // huge unsigned number and pass. The lower bound also guarantees that PrintOutcome can copy a
    // whole DEVMODEW out of the buffer.
    if (size < static_cast<LONG>(sizeof(DEVMODEW))) {
        Fail("sheet: the driver's devmode size cannot be had (error " + std::to_string(GetLastError()) + ")");
        return Outcome::Failed;
    }
    output->assign(static_cast<std::size_t>(size), 0);
    auto* in = input.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(input.data());
    // Without an input devmode the mode is 4 | 2 = 6; with one it is 14, and only then does the
    // spooler look at the input pointer.
    const DWORD mode = kDmPrompt | kDmCopy | (in ? kDmModify : 0);
    const LONG answer = DocumentPropertiesW(window, printer, name.data(),
                                            reinterpret_cast<DEVMODEW*>(output->data()), in, mode);
    // The answer has three cases: negative is a failure, 1 is OK, and the rest is Cancel. On
    // Cancel the buffer is left alone, since PrintOutcome reads it only for OK.
    if (answer < 0) {
        Fail("sheet: the printing-preferences sheet could not be shown (error " +
             std::to_string(GetLastError()) + ")");
        return Outcome::Failed;
    }
    return answer == kIdOk ? Outcome::Ok : Outcome::Cancel;
}

// Shows the printer-properties sheet. PrinterPropertiesW answers only true or false, so the last
// error has to tell a cancelled sheet from one that could not be shown, and it must be read before
// another call can change it. This sheet takes and gives no devmode, so --devmode and
// --devmode-out play no part with --device.
Outcome RunDeviceSheet(HWND window, HANDLE printer) {
    if (PrinterPropertiesW(window, printer)) {
        return Outcome::Ok;
    }
    if (GetLastError() == ERROR_CANCELLED) {
        return Outcome::Cancel;
    }
    Fail("sheet: the printer-properties sheet could not be shown (error " + std::to_string(GetLastError()) +
         ")");
    return Outcome::Failed;
}

// Joins the ids with single blanks: {5, 7} gives "5 7". An empty list gives "none", so the printed
// line never ends without a value.
std::string IdList(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) {
        text += (text.empty() ? "" : " ") + std::to_string(id);
    }
    return text.empty() ? "none" : text;
}

// The sheets shown and the message boxes, as the window system recorded them.
void PrintShown() {
    for (const gryn::ui::SheetRecord& sheet : gryn::ui::RecordedSheets()) {
        std::cout << "sheet: \"" << host::Utf8(sheet.title.c_str()) << "\"\n";
        std::cout << "pages: " << IdList(sheet.pages) << "\n";
        std::cout << "shown: " << IdList(sheet.shown) << "\n";
        for (const std::string& picture : sheet.pictures) {
            std::cout << "picture: " << picture << "\n";
        }
        if (!sheet.pictureError.empty()) {
            std::cout << "pictures not drawn: " << sheet.pictureError << "\n";
        }
    }
    // These come after all the sheets, not under the sheet they belong to.
    for (const std::string& control : gryn::ui::UiScriptShown()) {
        std::cout << "control " << control << "\n";
    }
    for (const gryn::ui::MessageBoxRecord& box : gryn::ui::RecordedMessageBoxes()) {
        std::cout << "message box: \"" << host::Utf8(box.caption.c_str()) << "\": \""
                  << host::Utf8(box.text.c_str()) << "\" -> " << box.answer << "\n";
    }
}

// Prints the outcome and what was written; false when the output devmode could not be written.
bool PrintOutcome(Outcome outcome, const SheetOptions& options, const std::vector<BYTE>& output,
                  const std::vector<std::string>& changed) {
    // RunSheet returns before this call when the sheet failed, so whatever is not OK here is
    // Cancel.
    std::cout << "outcome: " << (outcome == Outcome::Ok ? "OK" : "Cancel") << "\n";
    bool written = true;
    if (outcome == Outcome::Ok && !options.device) {
        DEVMODEW devmode{};
        // Works on a copy of the public part; the buffer holds at least that much because
        // RunDocumentSheet refuses a smaller size.
        std::memcpy(&devmode, output.data(), sizeof devmode);
        // The length comes from the devmode's own header, which may differ from the size the
        // driver asked for earlier.
        const std::size_t bytes = static_cast<std::size_t>(devmode.dmSize) + devmode.dmDriverExtra;
        std::cout << "devmode: " << bytes << " bytes (dmSize " << devmode.dmSize << ", dmDriverExtra "
                  << devmode.dmDriverExtra << ")";
        if (!options.devmodeOut.empty()) {
            // Never reads past the buffer: a header that claims 500 bytes in a buffer of 400 gives
            // a file of 400, while the line printed above still says 500.
            const std::size_t kept = std::min(bytes, output.size());
            written = host::WriteFileAtomic(options.devmodeOut,
                                            std::string(reinterpret_cast<const char*>(output.data()), kept));
            std::cout << (written ? " written to " + options.devmodeOut
                                  : " not written: cannot write " + options.devmodeOut);
        }
        std::cout << "\n";
    }
    for (const std::string& file : changed) {
        std::cout << "written: " << file << "\n";
    }
    if (changed.empty()) {
        std::cout << "written: nothing\n";
    }
    return written;
}

// Opens the sheet of the options on the machine in use and plays the script; the exit status.
int RunSheet(const SheetOptions& options) {
    HANDLE printer = OpenSheetPrinter(options.printer);
    if (!printer) {
        return 1;
    }
    HWND window = gryn::ui::CreateApplicationWindow(u"grynhost");
    // Taken after the printer and the window are opened, so that only files touched from here on
    // count as the sheet's.
    const std::map<std::string, FileStamp> before = StampMachine(options.dir);
    std::vector<BYTE> output;
    const Outcome outcome = options.device ? RunDeviceSheet(window, printer)
                                           : RunDocumentSheet(window, printer, options, &output);
    // Closing comes before the second StampMachine below, so a file written while the printer
    // closes is still listed.
    ClosePrinter(printer);
    DestroyWindow(window);
    if (outcome == Outcome::Failed) {
        // The message boxes recorded up to the failure are often the best hint at its cause, so
        // they are printed here too.
        PrintShown();
        return 1;
    }
    PrintShown();
    // The second stamp is taken while the arguments are worked out, before PrintOutcome writes the
    // output devmode. A --devmode-out file inside the machine is therefore not listed as written
    // by the sheet.
    const bool written =
        PrintOutcome(outcome, options, output, ChangedFiles(before, StampMachine(options.dir)));
    // Puts the report out before a failure message goes to stderr, so the two keep their order
    // when both go to the same place.
    std::cout.flush();
    const gryn::ui::ScriptFailure failure = gryn::ui::UiScriptFailure();
    if (failure.line != 0) {
        return Fail("sheet: " + options.script + ":" + std::to_string(failure.line) + ": " + failure.message);
    }
    return written ? 0 : Fail("sheet: cannot write " + options.devmodeOut);
}

} // namespace

const char* SheetUsage() {
    return kSheetUsage;
}

// Runs the command in the order its parts depend on: options, machine, script and picture folder
// are all settled before RunSheet opens the sheet, because the call that shows it returns only
// when the sheet is closed. Each failure ends the command at once with its reason on stderr.
int SheetCommand(std::vector<std::string> args) {
    SheetOptions options;
    if (!ReadOptions(std::move(args), &options)) {
        return 1;
    }
    // The test for machine.ini comes first, so UseMachine is not called at all for a folder that
    // holds no machine.
    if (!fs::exists(fs::path(options.dir) / "machine.ini") || !host::UseMachine(options.dir)) {
        return Fail("sheet: no machine in " + options.dir);
    }
    if (!SetScript(options.script)) {
        return 1;
    }
    if (!options.pngFolder.empty()) {
        std::error_code ec;
        // A folder that is already there is no error, so pictures can go into the same one again.
        fs::create_directories(options.pngFolder, ec);
        if (ec) {
            return Fail("sheet: cannot make the folder " + options.pngFolder);
        }
        // The path is made absolute so that it names the same folder whatever the working
        // directory is when a page is drawn.
        gryn::ui::SetPagePictureFolder(fs::absolute(options.pngFolder).string());
    }
    return RunSheet(options);
}
