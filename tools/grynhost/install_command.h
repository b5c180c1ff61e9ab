// The host's install command.
#pragma once

#include <string>
#include <vector>

// grynhost install --machine DIR [--printer NAME] [--data DIR]: creates a machine in DIR (its
// creator becomes its administrator) or uses the existing one (only an administrator may install
// on it), copies the driver's libraries, the stand-ins and the bundled example model into it and
// installs the printer (default "GRYN Demo") on the model's driver (the demo machine's set-up). The
// model, its INI and the demo device come from the --data folder, else from beside the program,
// else from share/gryn beside its bin folder. Answers the exit status (0 success; 1 with the reason
// on stderr).
int InstallCommand(std::vector<std::string> args);
