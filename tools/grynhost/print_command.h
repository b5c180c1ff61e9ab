// The host's print command: plays the graphics engine and the calling program for the rendering
// library.
#pragma once

#include <string>
#include <vector>

int PrintCommand(std::vector<std::string> args);
// The command's lines of the usage text, the script statements listed from the reader's table.
std::string PrintUsage();
