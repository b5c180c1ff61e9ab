// The machine facts every part of the platform layer reads: root, settings, identity.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace gryn::platform {

// machine.ini parsed: section -> key -> value, names folded to upper case.
struct MachineSettings {
    std::string root; // host path of the machine, empty when GRYN_MACHINE is unset
    std::map<std::string, std::map<std::string, std::string>> values;
    // [System] WindowsDir without trailing backslashes, taken from the values when they are read:
    // the paths of the system and driver folders start with it at nearly every file lookup.
    std::u16string windowsDir;

    std::string Get(const std::string& section, const std::string& key,
                    const std::string& fallback = "") const;
    long GetInt(const std::string& section, const std::string& key, long fallback) const;
};

// The current machine facts; read once and kept until gryn::machine::Reload.
std::shared_ptr<const MachineSettings> Machine();
// A counter that Reload bumps, so that caches elsewhere know when to drop their state.
std::uint64_t MachineGeneration();

// Forgets the parsed settings (Reload) and the clock's offset.
void DropMachineSettings();
void ResetClock();
void SetTicks(DWORD ticks);
void AdvanceTicks(DWORD ms);

// Facts derived from the settings.
std::u16string WindowsDir(); // "C:\Windows"
std::u16string SystemDir();  // "C:\Windows\system32"
// The current user and whether it is an administrator: the process's identity override when
// one is set (SetProcessIdentity), else [Identity] of machine.ini.
std::u16string UserName();
bool UserIsAdministrator();
// Sets (or, with has = false, clears) the process's identity override.
void SetIdentityOverride(bool has, const std::u16string& user, bool administrator);
// Sets (or clears) the calling thread's identity, which comes before the process's; with it the
// profile folder is "C:\Users\<user>" whatever machine.ini says.
void SetThreadIdentityOverride(bool has, const std::u16string& user, bool administrator);
bool HasThreadIdentity();
// The process's user and profile folder, whatever identity the calling thread acts as (the
// Windows environment of the process is built from these).
std::u16string ProcessUserName();
std::u16string ProcessProfileDir();
std::u16string ProfileDir(); // "C:\Users\<user>"
// [System] AnsiCodePage, kept until the machine is reloaded or a setting changes.
UINT MachineAnsiCodePage();

// One line of a simple INI text as its reader takes it: "[section]" (the name runs to the last
// ']'), "key=value", or another line (blank, a ';' or '#' comment, a line without '='). Names
// and values have their blanks (spaces, tabs, a CR) trimmed.
struct SimpleIniLine {
    enum class Kind { Other, Section, Entry };
    Kind kind = Kind::Other;
    std::string name; // the section's name or the entry's key, as written
    std::string value;
};
SimpleIniLine ParseSimpleIniLine(std::string_view line);

// Parses an INI text of the simple form "[section]" / "key=value" (ASCII names, ';' comments).
// As the profile functions do, the first entry of a key in a section wins, and a section that
// appears more than once is the union of its parts.
std::map<std::string, std::map<std::string, std::string>> ParseSimpleIni(const std::string& text);
std::string UpperAscii(std::string s);

} // namespace gryn::platform
