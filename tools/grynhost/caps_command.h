// The host's caps command.
#pragma once

#include <string>
#include <vector>

// grynhost caps --machine DIR --printer NAME CAP: prints what the printer's model answers to one
// device capability (CapsUsage lists them), one row per entry. Answers the exit status (0
// success; 1 with the reason on stderr for bad arguments or a capability the model cannot answer).
int CapsCommand(std::vector<std::string> args);
// The usage lines of the command and its capabilities, for the host's --help.
std::string CapsUsage();
