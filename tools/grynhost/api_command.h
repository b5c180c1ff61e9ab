// The host's api command.
#pragma once

#include <string>
#include <vector>

// grynhost api --machine DIR --printer NAME [--api-version N] VERB...: calls the printer's settings
// library (PRNDV140, loaded from the printer's driver folder as a program loads it) through its
// GRYNDrv interface and prints the answer. Answers the exit status (0 success; 1 with the reason
// on stderr for bad arguments, a library or printer that cannot be had, or a call that failed).
int ApiCommand(std::vector<std::string> args);
// The api command's lines of the host's usage.
std::string ApiUsage();
// The Windows path of the settings library (PRNDV140) in the printer's driver folder; empty when
// the printer or its driver is unknown.
std::u16string SettingsLibraryPath(const std::string& printer);
