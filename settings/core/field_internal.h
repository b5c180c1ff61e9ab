// Internals shared by the field dictionary's sources.
#pragma once

#include <cstdint>

// Takes the settings image size of the platform the process runs on, which closes area 3 for the
// place checks; called when a dictionary is created, so that the typed accessors never ask the
// platform. Until it is called the first place check takes it.
void NoteSettingsImageSize();
