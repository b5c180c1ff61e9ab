// The host's pjl command: a base block and request lines sent through the settings library's Duz
// calls as another program sends them, and the lines the driver's constraints changed printed.
#include "pjl_command.h"

#include "api_command.h"
#include "host_file.h"
#include "host_util.h"

#include "gryn/gryndrv.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The failure after what was printed so far: standard output is flushed first, so that the lines
// before the fault stand before its reason.
int Fail(const std::string& message) {
    std::fflush(stdout);
    return host::Fail(message);
}

namespace {

// The largest block the command reads from a file or standard input.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

// Plain function pointers, null until RunPjl hands each one with its export name to
// LoadSettingsLibrary. The helpers below take the struct by reference and call through it
// unchecked, so it may be used only after that load has succeeded.
struct DuzCalls {
    DuzGetExclusiveFn getExclusive = nullptr;
    DuzFreeExclusiveFn freeExclusive = nullptr;
    DuzSetCommandBaseFn setCommandBase = nullptr;
    DuzGetCommandBaseFn getCommandBase = nullptr;
    DuzUpdateCommandFn updateCommand = nullptr;
    DuzGetCommandChangeFn getCommandChange = nullptr;
    DuzGetCommandValueFn getCommandValue = nullptr;
    DuzGetPrinterOptionFn getPrinterOption = nullptr;
    DuzGetPrinterValueFn getPrinterValue = nullptr;
};

// The handle of the command, freed when it leaves scope.
class ExclusiveHandle {
  public:
    // The object keeps a reference to calls, not a copy, because the destructor calls through it
    // again: the DuzCalls must outlive the handle. A failed call leaves get() null, which the
    // creator has to test before using the handle.
    ExclusiveHandle(const DuzCalls& calls, const std::string& printer)
        : calls_(calls), handle_(calls.getExclusive(printer.c_str())) {}
    ~ExclusiveHandle() { calls_.freeExclusive(handle_); }
    ExclusiveHandle(const ExclusiveHandle&) = delete;
    ExclusiveHandle& operator=(const ExclusiveHandle&) = delete;
    GRYNDUZ_HANDLE get() const { return handle_; }

  private:
    const DuzCalls& calls_;
    GRYNDUZ_HANDLE handle_;
};

// A block from a file, or from standard input for "-". Lines may end in LF alone: each bare LF
// becomes CR LF, the line end of a block.
bool ReadBlock(const std::string& path, std::string* block, std::string* error) {
    std::string bytes;
    if (path == "-") {
        char chunk[4096];
        std::size_t n = 0;
        // Input is read in chunks and the limit is tested after each one, so an endless stream on
        // standard input is given up at most one chunk past kLargestBlock instead of filling
        // memory.
        while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
            bytes.append(chunk, n);
            if (bytes.size() > kLargestBlock) {
                *error = "standard input holds more than " + std::to_string(kLargestBlock) + " bytes";
                return false;
            }
        }
    } else if (!host::ReadFile(path, bytes, kLargestBlock, error)) {
        return false;
    }
    // The block later goes to the library as a C string through c_str(), where a NUL would
    // silently cut off the lines after it; it is refused here instead.
    if (bytes.find('\0') != std::string::npos) {
        *error = (path == "-" ? std::string("standard input") : path) + " holds a NUL byte";
        return false;
    }
    block->clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // An LF that already follows a CR is copied as it is, so a block with proper line ends
        // passes unchanged and a mixed one comes out uniform: "A\nB\r\n" becomes "A\r\nB\r\n". The
        // i == 0 test keeps the look back from reading before the first byte.
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
            block->push_back('\r');
        }
        block->push_back(bytes[i]);
    }
    return true;
}

// The answer of a call by the size protocol: asked with no buffer first, then with the size needed.
// The bytes in *out (empty for an empty answer); the last result.
std::int32_t Fetch(const std::function<std::int32_t(std::int32_t, char*, std::int32_t*)>& call,
                   std::string* out) {
    std::int32_t needed = 0;
    std::int32_t result = call(0, nullptr, &needed);
    out->clear();
    // Result 1 to the sizing call means that an answer of needed bytes is waiting. Another result
    // ends the exchange with *out empty: 0 is an empty answer, which callers take as success, and
    // the rest are failures.
    if (result != 1) {
        return result;
    }
    std::vector<char> buffer(static_cast<std::size_t>(needed));
    result = call(needed, buffer.data(), &needed);
    if (result == 0) {
        // The whole buffer is kept, NULs included, because a list answer holds NULs between its
        // strings. Callers that expect a single string cut it at the first NUL with c_str().
        out->assign(buffer.data(), buffer.size());
    }
    return result;
}

// The strings of a list answer.
std::vector<std::string> ListItems(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The list is a run of strings, each ended by a NUL, and an empty string closes it:
    // "A4\0A3\0\0" gives A4 and A3, then the loop stops at the NUL where a third string would
    // start.
    while (start < list.size() && list[start] != '\0') {
        const std::size_t end = list.find('\0', start);
        items.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

// The lines of a block that are not blank, each without its blanks before the CR LF and the CR LF.
std::vector<std::string> BlockLines(const std::string& block) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < block.size()) {
        std::size_t end = block.find("\r\n", start);
        // The start of the next line is worked out before end is replaced below, since a last line
        // without CR LF has no line end to step over. For "A = 1 \r\n\r\nB = 2" the lines start at
        // 0, 8 and 10; the middle one is blank and dropped, leaving "A = 1" and "B = 2".
        const std::size_t next = end == std::string::npos ? block.size() : end + 2;
        if (end == std::string::npos) {
            end = block.size();
        }
        const std::string line = block.substr(start, end - start);
        const std::size_t last = line.find_last_not_of(" \t");
        if (last != std::string::npos) {
            lines.push_back(line.substr(0, last + 1));
        }
        start = next;
    }
    return lines;
}

// Prints the pending change block's lines indented, or "  no change".
int PrintChange(const DuzCalls& calls, GRYNDUZ_HANDLE handle, std::int32_t result, const std::string& what) {
    std::string change;
    // Only result 1 of the call that set the base or sent a line says that a change block is
    // pending. For other results nothing is fetched, change stays empty and "no change" is
    // printed.
    if (result == 1 &&
        Fetch([&](std::int32_t size, char* buffer,
                  std::int32_t* needed) { return calls.getCommandChange(handle, size, buffer, needed); },
              &change) != 0) {
        return Fail("pjl: the change block of the " + what + " cannot be fetched");
    }
    // The fetched bytes may carry a terminating NUL; going through c_str() drops it, so that it
    // does not count as text of a last line.
    const std::string text = change.empty() ? std::string() : std::string(change.c_str());
    const std::vector<std::string> lines = BlockLines(text);
    std::string out;
    if (lines.empty()) {
        out = "  no change\n";
    }
    for (const std::string& line : lines) {
        out += "  " + line + "\n";
    }
    host::Print(out);
    return 0;
}

// Sets the base block on the handle and, unless quiet, prints what the constraints changed in it.
// The negative results are refusals and end the command with status 1; any other result goes on to
// PrintChange, which tells a change from none.
int SetBase(const DuzCalls& calls, GRYNDUZ_HANDLE handle, const std::string& block, bool quiet) {
    std::int32_t needed = 0;
    const std::int32_t result = calls.setCommandBase(handle, block.c_str(), &needed);
    if (result == -1) {
        return Fail("pjl: a line of the base block does not parse as \"@PJL SET KEY = VALUE\"");
    }
    if (result == -2) {
        return Fail(
            "pjl: the base block is empty or does not set APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY");
    }
    // The values form sets a base only to have values judged against it, so its output holds the
    // value lists alone.
    if (quiet) {
        return 0;
    }
    host::Print("base:\n");
    return PrintChange(calls, handle, result, "base");
}

// Lines are sent one at a time, so that each change is printed under the request line that caused
// it. The first line that fails stops the run; the lines before it have already taken effect on
// the handle, and later lines build on them.
int SendRequest(const DuzCalls& calls, GRYNDUZ_HANDLE handle, const std::string& request) {
    for (const std::string& line : BlockLines(request)) {
        host::Print("request: " + line + "\n");
        std::int32_t needed = 0;
        // BlockLines took the line end off, and the library is given a block, so CR LF is put
        // back.
        const std::int32_t result = calls.updateCommand(handle, (line + "\r\n").c_str(), &needed);
        if (result == -1) {
            return Fail("pjl: the request line does not parse as \"@PJL SET KEY = VALUE\": " + line);
        }
        if (PrintChange(calls, handle, result, "request") != 0) {
            return 1;
        }
    }
    return 0;
}

// The value of the key in the base in force; empty when the base does not set it.
std::string BaseValue(const DuzCalls& calls, GRYNDUZ_HANDLE handle, const std::string& key) {
    std::string base;
    if (Fetch([&](std::int32_t size, char* buffer,
                  std::int32_t* needed) { return calls.getCommandBase(handle, size, buffer, needed); },
              &base) != 0) {
        return {};
    }
    for (const std::string& line : BlockLines(base.c_str())) {
        char key2[272] = {};
        char value[272] = {};
        // The width 271 leaves room for the NUL in the 272-byte arrays. Each %271s stops at white
        // space, so "@PJL SET PAPER = A4" gives PAPER and A4, and a value with blanks in it would
        // give its first word. The key is compared exactly, case included.
        if (std::sscanf(line.c_str(), " @PJL SET %271s = %271s", key2, value) == 2 && key == key2) {
            return value;
        }
    }
    return {};
}

// Puts together whatever the library can tell about the key. Each query may fail without ending
// the listing, since a key need not be known to all of them; the command fails only when none of
// them yields a line.
int ListValues(const DuzCalls& calls, GRYNDUZ_HANDLE handle, const std::string& key, bool haveBase) {
    const std::string baseValue = haveBase ? BaseValue(calls, handle, key) : std::string();
    std::string out;
    const auto line = [&](const std::string& label, const std::string& list) {
        const std::vector<std::string> items = ListItems(list);
        // An empty list adds no line, not even its label, so that out stays empty when nothing was
        // found and the test at the end can rely on it.
        if (items.empty()) {
            return;
        }
        out += label + ":";
        for (const std::string& item : items) {
            out += " " + item;
        }
        out += "\n";
    };
    // The first pass asks for every value of the key, the second for those allowed at present.
    // What is allowed depends on the other settings in force, so the second pass is skipped
    // without a base.
    for (int allowedOnly : {0, 1}) {
        if (allowedOnly && !haveBase) {
            continue;
        }
        std::string list;
        if (Fetch(
                [&](std::int32_t size, char* buffer, std::int32_t* needed) {
                    return calls.getCommandValue(handle, key.c_str(), allowedOnly, size, buffer, needed);
                },
                &list) == 0) {
            line(allowedOnly ? "allowed" : "values", list);
        }
    }
    std::string list;
    if (Fetch(
            [&](std::int32_t size, char* buffer, std::int32_t* needed) {
                return calls.getPrinterOption(handle, key.c_str(), size, buffer, needed);
            },
            &list) == 0) {
        line("offered", list);
    }
    std::string current;
    // The printer's own value comes first; the value from the base stands in when the library
    // gives none for the key.
    if (Fetch(
            [&](std::int32_t size, char* buffer, std::int32_t* needed) {
                return calls.getPrinterValue(handle, key.c_str(), size, buffer, needed);
            },
            &current) == 0 &&
        !current.empty()) {
        out += "current: " + std::string(current.c_str()) + "\n";
    } else if (!baseValue.empty()) {
        out += "current: " + baseValue + "\n";
    }
    if (out.empty()) {
        return Fail("pjl: the key \"" + key + "\" has no values to list");
    }
    host::Print(out);
    return 0;
}

// Relies on the argument check of PjlCommand: args[0] exists, and args[1] exists when args[0] is
// "values". Both input files are read before the library is loaded, so an unreadable one fails
// without touching the printer's driver.
int RunPjl(const std::string& printer, const std::string& baseFile, const std::vector<std::string>& args) {
    std::string base;
    std::string error;
    if (!baseFile.empty() && !ReadBlock(baseFile, &base, &error)) {
        return Fail("pjl: " + error);
    }
    std::string request;
    // The bare word selects the listing, so a request file of that name has to be given with a
    // path, such as ./values.
    const bool values = args[0] == "values";
    if (!values && !ReadBlock(args[0], &request, &error)) {
        return Fail("pjl: " + error);
    }
    DuzCalls calls;
    const auto library = LoadSettingsLibrary("pjl", printer, "Duz",
                                             {{"DuzGetExclusive", calls.getExclusive},
                                              {"DuzFreeExclusive", calls.freeExclusive},
                                              {"DuzSetCommandBase", calls.setCommandBase},
                                              {"DuzGetCommandBase", calls.getCommandBase},
                                              {"DuzUpdateCommand", calls.updateCommand},
                                              {"DuzGetCommandChange", calls.getCommandChange},
                                              {"DuzGetCommandValue", calls.getCommandValue},
                                              {"DuzGetPrinterOption", calls.getPrinterOption},
                                              {"DuzGetPrinterValue", calls.getPrinterValue}},
                                             &error);
    if (!library) {
        return Fail(error);
    }
    // Declared after calls and library so that it is destroyed before them: freeing the handle
    // calls into the library through calls, on every return below.
    const ExclusiveHandle handle(calls, printer);
    if (!handle.get()) {
        return Fail("pjl: DuzGetExclusive failed for \"" + printer + "\"");
    }
    // Without --base the request's own lines are the base.
    const std::string& baseBlock = base.empty() && !values ? request : base;
    // An empty FILE counts the same as no --base: a request then becomes the base itself, and a
    // listing goes without its allowed values.
    const bool haveBase = !baseBlock.empty();
    if (haveBase && SetBase(calls, handle.get(), baseBlock, values) != 0) {
        return 1;
    }
    if (values) {
        return ListValues(calls, handle.get(), args[1], haveBase);
    }
    // With no base of its own the request has already been set as the base above; sending it again
    // would repeat its lines as changes.
    return base.empty() ? 0 : SendRequest(calls, handle.get(), request);
}

} // namespace

std::string PjlUsage() {
    return "  pjl --machine DIR --printer NAME [--base FILE] REQUEST\n"
           "                                 work with the printer's settings as \"@PJL SET KEY = VALUE\"\n"
           "                                 lines through the settings library's Duz calls, on settings\n"
           "                                 of the command's own (the printer's stay as they are): sets\n"
           "                                 the base block of FILE, then sends each line of REQUEST (a\n"
           "                                 file, or - for standard input) and prints the lines the\n"
           "                                 driver's constraints changed. Without --base, REQUEST is the\n"
           "                                 base. Lines may end in LF alone. The base must set\n"
           "                                 APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY\n"
           "  pjl --machine DIR --printer NAME [--base FILE] values KEY\n"
           "                                 the values of KEY: every value of a job key, the ones it\n"
           "                                 would take now (allowed, with --base), the printer's offered\n"
           "                                 values of an option key, and its current value\n";
}

// Takes args by value because TakeOption removes what it finds; what is left over must be the
// request or the values form.
int PjlCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    std::string baseFile;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("pjl: --machine DIR and --printer NAME are needed");
    }
    // The result is ignored because --base is optional: baseFile stays empty without it, and
    // RunPjl reads that as no base.
    host::TakeOption(args, "--base", baseFile);
    const bool values = !args.empty() && args[0] == "values";
    // After the options are taken, "values PAPER" (two words) and "request.txt" (one word) pass;
    // "values" alone or two file names do not.
    if (args.empty() || (values && args.size() != 2) || (!values && args.size() != 1)) {
        return Fail("pjl: give one REQUEST file (or -), or values KEY\n" + PjlUsage());
    }
    // The machine has to be in use before RunPjl loads the library and opens the printer by name,
    // as both depend on it. The test for machine.ini comes first, so UseMachine is not called on a
    // folder without one.
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("pjl: no machine in " + dir);
    }
    return RunPjl(printer, baseFile, args);
}
