// The host's install command.
#pragma once

#include <string>
#include <vector>

// grynhost install --machine DIR [--printer NAME]: creates a machine in DIR (its creator becomes
// its administrator) or uses the existing one (only an administrator may install on it), copies
// the driver's libraries, the stand-ins and the bundled example model into it and installs the
// printer (default "GRYN Demo") on the model's driver. Answers the exit status (0 success; 1 with
// the reason on stderr).
int InstallCommand(std::vector<std::string> args);
