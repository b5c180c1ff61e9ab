// Small helpers the host's commands share.
#include "host_util.h"

#include "platform/machine.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace host {

void Print(std::string_view text) {
    // The length goes along with the pointer, so the view needs no terminating zero, and a "%" in
    // the text is no format.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void PrintError(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
}

int Fail(const std::string& message) {
    PrintError("grynhost: " + message + "\n");
    return 1;
}

bool WriteFileAtomic(const std::string& path, const std::string& bytes) {
    const std::filesystem::path target(path);
    std::filesystem::path temporary = target;
    // Keeps the temporary in the target's own folder, hence on the same file system, which rename
    // needs; the process id keeps two hosts writing the same target off each other's temporary.
    temporary += ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // The flush belongs to the check: bytes still in the stream's buffer could otherwise fail
        // unnoticed at close, and the rename would put a short file in place.
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
    // A name standing last has no value and is not taken: from {"--machine", "d", "--printer"} the
    // last stays in args, where InstallCommand reports it as unexpected. value is written only on
    // a match, so a caller's default survives.
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == name) {
            value = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            return true;
        }
    }
    return false;
}

std::vector<std::string> TakeAllOptions(std::vector<std::string>& args, const std::string& name) {
    std::vector<std::string> values;
    std::string value;
    // Each round erases the first pair left, so the values come in argument order and the loop
    // ends.
    while (TakeOption(args, name, value)) {
        values.push_back(value);
    }
    return values;
}

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string Narrow(const WCHAR* text) {
    std::string out;
    for (; text && *text; ++text) {
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    }
    return out;
}

std::string Utf8(const WCHAR* text) {
    return gryn::machine::Utf8(text ? std::u16string_view(text) : std::u16string_view());
}

fs::path LibraryFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    // Drops the program's name, then its folder: /opt/gryn/bin/grynhost gives /opt/gryn/lib.
    return self.parent_path().parent_path() / "lib";
}

bool UseMachine(const std::string& dir) {
    // Made absolute so that a later change of working directory cannot move the root; the 1
    // replaces a value already set.
    if (::setenv("GRYN_MACHINE", fs::absolute(dir).c_str(), 1) != 0) {
        return false;
    }
    gryn::machine::Reload();
    return true;
}

void TestKillPoint(const std::string& point) {
#ifdef GRYN_HOST_TEST_HOOKS
    const char* at = std::getenv("GRYNHOST_TEST_KILL_AT");
    // With the variable at "copy/term", the point "copy" fails this comparison and matches the
    // next one, which raises SIGTERM.
    if (at && point == at) {
        ::raise(SIGKILL);
    } else if (at && point + "/term" == at) {
        ::raise(SIGTERM);
    }
#else
    (void)point;
#endif
}

} // namespace host
