// Small helpers the host's commands share: errors, options, text and the machine in use.
#pragma once

#include "host_file.h"

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Writes the text as it stands to standard output (Print) or standard error (PrintError). The
// program writes through the C streams: one that includes no C++ standard stream (<iostream>)
// does not set those streams and their locale up at every start.
void Print(std::string_view text);
void PrintError(std::string_view text);
// Prints "grynhost: message" on stderr; answers 1 (the exit status of a failure).
int Fail(const std::string& message);
// Writes the bytes as the whole file (a temporary file beside it, then renamed over it, so the
// old content stays whole when the write fails); false when it cannot be written.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
// Takes "--name VALUE" out of the arguments; false when the option is missing.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
// Takes every "--name VALUE" out of the arguments, in order.
std::vector<std::string> TakeAllOptions(std::vector<std::string>& args, const std::string& name);
// ASCII text to UTF-16 and back ('?' for characters beyond ASCII).
std::u16string Wide(const std::string& text);
std::string Narrow(const WCHAR* text);
// UTF-16 text to UTF-8 (a lone surrogate becomes U+FFFD); empty for null.
std::string Utf8(const WCHAR* text);
// The folder of this program's built libraries (bin/../lib).
std::filesystem::path LibraryFolder();
// Names the machine root for the platform (GRYN_MACHINE) and reloads its settings.
bool UseMachine(const std::string& dir);

// Tests end the host at a named point (the environment variable GRYNHOST_TEST_KILL_AT): with a
// signal that cannot be caught, as a crash or an impatient user would ("point"), or with the
// terminate signal ("point/term"). Built into the debug builds with the tests only; elsewhere it
// does nothing.
void TestKillPoint(const std::string& point);

// The engine started as a library's process starts it (before its first context) for the life of
// the object, and shut down after.
class EngineRun {
  public:
    EngineRun() { EngineDllMain(nullptr, DLL_PROCESS_ATTACH, nullptr, nullptr); }
    ~EngineRun() { EngineDllMain(nullptr, DLL_PROCESS_DETACH, nullptr, nullptr); }
    EngineRun(const EngineRun&) = delete;
    EngineRun& operator=(const EngineRun&) = delete;
};

// A context of the printer for a command, held for the command's scope; when it cannot be had,
// a holder of nothing, with the reason printed as "COMMAND: no printer "NAME" on the machine" or
// "COMMAND: the printer's model cannot be loaded".
EngineContextHold OpenCommandContext(const std::string& command, const std::string& printer,
                                     const EngineContextOptions& options);

} // namespace host
