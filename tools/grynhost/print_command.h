// The host's print command: plays the graphics engine and the calling program for the rendering
// library.
#pragma once

#include "draw_module.h"

#include <string>
#include <vector>

// Runs the command with its arguments; the printer's settings that --raster asks for come from the
// host.
int PrintCommand(std::vector<std::string> args, const DrawHostCalls& host);
// The command's lines of the usage text, the script statements listed from the reader's table.
std::string PrintUsage();
