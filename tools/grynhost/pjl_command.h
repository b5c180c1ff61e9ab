// The host's pjl command.
#pragma once

#include <string>
#include <vector>

// grynhost pjl --machine DIR --printer NAME [--base FILE] REQUEST | values KEY: works with the
// printer's settings as "@PJL SET" lines through the settings library's Duz interface (PRNDV140,
// loaded from the printer's driver folder as a program loads it), on a handle whose settings are
// its own: the printer's stored settings do not change. Answers the exit status (0 success; 1 with
// the reason on stderr for bad arguments, a library, printer or file that cannot be had, or a block
// the library refuses).
int PjlCommand(std::vector<std::string> args);
// The pjl command's lines of the host's usage.
std::string PjlUsage();
