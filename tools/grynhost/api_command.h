// The host's api command.
#pragma once

#include "platform/loaded_library.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// grynhost api --machine DIR --printer NAME [--api-version N] VERB...: calls the printer's settings
// library (PRNDV140, loaded from the printer's driver folder as a program loads it) through its
// GRYNDrv interface and prints the answer. Answers the exit status (0 success; 1 with the reason
// on stderr for bad arguments, a library or printer that cannot be had, or a call that failed).
int ApiCommand(std::vector<std::string> args);
// The api command's lines of the host's usage.
std::string ApiUsage();
// One export a command takes from the settings library: its name and the function pointer its
// address goes into.
struct SettingsExport {
    template <typename Fn>
    SettingsExport(const char* exportName, Fn& fn)
        : name(exportName), slot(&fn),
          take([](const gryn::platform::LoadedLibrary& library, const char* n, void* s) {
              Fn found = library.Export<Fn>(n);
              *static_cast<Fn*>(s) = found;
              return found != nullptr;
          }) {}
    const char* name;
    void* slot;
    bool (*take)(const gryn::platform::LoadedLibrary& library, const char* name, void* slot);
};

// Loads the printer's settings library (PRNDV140 from its driver folder, as a program loads it)
// and looks up each export into its function pointer. Null when the printer or its driver is
// unknown, the library does not load or an export is missing, with *error saying which, led by
// the command's name; the family names the calls in that last message.
std::unique_ptr<gryn::platform::LoadedLibrary>
LoadSettingsLibrary(const std::string& command, const std::string& printer, const std::string& family,
                    std::initializer_list<SettingsExport> exports, std::string* error);
