// The host's sheet command.
#pragma once

#include <string>
#include <vector>

// grynhost sheet --machine DIR --printer NAME [--device] [--devmode FILE] [--devmode-out FILE]
// [--png DIR] [SCRIPT]: opens the printer's printing-preferences sheet (the printer-properties
// sheet with --device) as an application does, through the spooler, which loads the printer's
// configuration library; plays the UI script of the file SCRIPT (none: the sheet is cancelled at
// once) and prints the sheet's pages, the message boxes shown and the outcome: the devmode and
// the machine's files written on OK, nothing written on Cancel. Answers the exit status (0 when
// the sheet ran and the script played through, OK or Cancel).
int SheetCommand(std::vector<std::string> args);

// The command's lines of the usage text, with the UI script's statements.
const char* SheetUsage();
