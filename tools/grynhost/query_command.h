// The host's query command.
#pragma once

#include <string>
#include <vector>

// grynhost query --machine DIR --printer NAME: runs a device query of the printer through the
// bidirectional library as the process's user, then prints where the outcome was stored and what
// was stored: "BidiFlag", "BidiFunc" and every device item that is not zero or empty. Answers the
// exit status (0 success; 1 with the reason on stderr for bad arguments, a printer or model that
// cannot be had, or a query that failed).
int QueryCommand(std::vector<std::string> args);
