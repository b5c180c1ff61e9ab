// The two steps of a header read that the item loop runs apart: the test, then the conversion of
// an older file (after the lock check, so that a refused file changes nothing).
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The test of SettingsFileCheckHeader for a read, without the conversion: 1 when the header
// passes (or the kind has none to test), 0 for a mismatch. *version receives the file's
// "VstVersion" (0xFFFF when missing; 0 when the kind reads none). The keys come from the section's
// body when given, else from the file at path through the profile functions; with neither they
// are missing.
int TestSettingsFileHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                           const char* body, std::uint32_t* cursor, int sameHundred, std::uint32_t* version);
// Runs the conversion steps from the file's version to the current version key when the file is
// of version 300 or more and an older minor version of it; nothing otherwise.
void ConvertSettingsFileVersion(std::uint32_t version, SettingsContext* context);
