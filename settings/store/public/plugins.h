// The plug-in lists of the driver directory.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include <cstdint>

struct PluginList;

// The plug-ins of the category (8-bit) for the driver directory (8-bit, without a trailing
// backslash): the registry's under HKLM "Software\KESMO\GrynPlugins\<category>", then those the
// INI "<directory>\GRYNPLUG.ini" adds. A plug-in whose library is not a bare file name of the
// driver directory (a path elsewhere, a drive, a UNC path, "..") is left out, with one exception:
// an output filter (category kPluginCategoryFilter, without regard to case) that the registry key
// names by a full path ("X:\folder\file", no "." or ".." part) is listed with that path, since
// only administrators can write that key. Null when an argument is null, when neither source
// lists a plug-in, or when memory runs short. The caller frees the list with FreePluginList.
PluginList* ReadPluginList(const char* category, const char* directory);

// Frees the list, its array, its records and their strings; null is accepted. Answers 1.
int FreePluginList(PluginList* list);
