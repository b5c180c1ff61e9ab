// Setting up a machine root and reading or changing its settings (tests and the host).
#include "platform/machine.h"

#include "machine_state.h"
#include "path_map.h"
#include "store_file.h"
#include "wide.h"

#include <cstdlib>
#include <sstream>

using namespace gryn::platform;

namespace gryn::machine {

// Creates a machine root on the host and lets the host program read and change its settings,
// identity and clock. Most functions hand straight on to the machine state, the path mapping or
// the clock. Create and SetSetting write machine.ini themselves; SetSetting then reloads, so that
// later reads parse the new text. Create does not reload, and it takes its root as an argument,
// while the other settings functions work on the root that Machine() found.
std::string Root() {
    return Machine()->root;
}

void Reload() {
    DropMachineSettings();
    ResetClock();
}

// Stops at the first folder that cannot be made and leaves the earlier ones in place. The settings
// come last, so a root whose folders failed gets no new machine.ini; one already there is replaced
// by these defaults.
bool Create(const std::string& root) {
    const char* folders[] = {
        "/drives/c/Windows/system32/spool/drivers/x64/3",
        "/drives/c/Windows/system32/spool/drivers/w32x86/3",
        "/drives/c/Windows/Temp",
        "/drives/c/Users/user",
        "/unc",
        "/registry/users",
        "/objects/locks",
        "/objects/mutex",
    };
    for (const char* f : folders) {
        if (!MakeDirs(root + f)) {
            return false;
        }
    }
    const char* settings = "; Machine settings of this machine root.\n"
                           "[System]\n"
                           "MajorVersion=10\n"
                           "MinorVersion=0\n"
                           "BuildNumber=19045\n"
                           "PlatformId=2\n"
                           "ProductType=1\n"
                           "SuiteMask=0\n"
                           "TerminalServer=0\n"
                           "AnsiCodePage=1252\n"
                           "UserLocale=1033\n"
                           "Country=1\n"
                           "[Identity]\n"
                           "User=user\n"
                           "Administrator=0\n"
                           "[Clock]\n";
    return AtomicWriteFile(root + "/machine.ini", settings);
}

void SetProcessIdentity(const std::u16string& user, bool administrator) {
    SetIdentityOverride(true, user, administrator);
}

void ClearProcessIdentity() {
    SetIdentityOverride(false, std::u16string(), false);
}

void SetThreadIdentity(const std::u16string& user, bool administrator) {
    SetThreadIdentityOverride(true, user, administrator);
}

void ClearThreadIdentity() {
    SetThreadIdentityOverride(false, std::u16string(), false);
}

std::string GetSetting(const std::string& section, const std::string& key) {
    return Machine()->Get(section, key);
}

bool SetSetting(const std::string& section, const std::string& key, const std::string& value) {
    std::string root = Machine()->root;
    if (root.empty()) {
        return false;
    }
    std::string path = root + "/machine.ini";
    bool ok = false;
    {
        // Held from the read to the write: a change made by another holder between the two would
        // otherwise be lost. The scope ends before Reload.
        StoreLock lock(path);
        std::string text = ReadWholeFile(path).value_or("");
        // Rewrite the line the reader takes (the key's first entry in the section, lines read as
        // ParseSimpleIni reads them), or add one at the end of the section's first part, or add
        // the section.
        std::istringstream in(text);
        std::string line;
        std::string out;
        bool done = false;
        bool inSection = false;
        // Adds the entry at the end of the section being left. Setting y=2 in [A] turns "[A] x=1
        // [B]" into "[A] x=1 y=2 [B]", one item to a line.
        auto flushInSection = [&]() {
            if (inSection && !done) {
                out += key + "=" + value + "\n";
                done = true;
            }
        };
        while (std::getline(in, line)) {
            const SimpleIniLine parsed = ParseSimpleIniLine(line);
            if (parsed.kind == SimpleIniLine::Kind::Section) {
                // Must run before inSection is reassigned, since it tests the section that ends
                // here, not the one that starts.
                flushInSection();
                inSection = UpperAscii(parsed.name) == UpperAscii(section);
            } else if (inSection && !done && parsed.kind == SimpleIniLine::Kind::Entry &&
                       UpperAscii(parsed.name) == UpperAscii(key)) {
                out += key + "=" + value + "\n";
                done = true;
                // Skips the copy below, so the old line is dropped. Later duplicates of the key
                // are copied unchanged; the reader ignores them because the first entry wins.
                continue;
            }
            out += line + "\n";
        }
        // The target section may be the last one, with no following header to trigger the
        // insertion.
        flushInSection();
        if (!done) {
            out += "[" + section + "]\n" + key + "=" + value + "\n";
        }
        ok = AtomicWriteFile(path, out);
    }
    Reload();
    return ok;
}

std::string HostPath(const std::u16string& windowsPath) {
    MappedPath m = MapPath(windowsPath);
    // Just ERROR_INVALID_NAME yields an empty string; with another mapping error the host path is
    // still returned as MapPath left it.
    return m.error == ERROR_INVALID_NAME ? std::string() : m.host;
}

std::string Utf8(std::u16string_view text) {
    return gryn::platform::ToUtf8(text);
}

void SetTickCount(DWORD ticks) {
    SetTicks(ticks);
}

void AdvanceTickCount(DWORD ms) {
    AdvanceTicks(ms);
}

std::u16string DriverFolder() {
    return SystemDir() + u"\\spool\\drivers\\x64\\3\\";
}

} // namespace gryn::machine
