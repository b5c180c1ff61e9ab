// The host's settings command.
#pragma once

#include <string>
#include <vector>

// grynhost settings --machine DIR --printer NAME [--set ITEM=OPTION ...]: lists every item of the
// printer's model with its current option, its default and its rules; with --set, first sets the
// items through the engine and saves them as the printer's stored settings. Answers the exit
// status (0 success).
int SettingsCommand(std::vector<std::string> args);
