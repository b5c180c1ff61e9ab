// Internals of the named lists shared by their source files: the settings-file calls on list
// files and list sections and the counters of the settings INI.
#pragma once

#include "settings/store/public/named_lists.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/user_size_records.h"

#include <cstddef>
#include <cstdint>

// Settings-file result of a file that cannot be read.
constexpr std::int32_t kListResultUnreadable = 2;

// Restores / saves the settings file at path into / from the context with the flags through the
// settings-file code. A restore answers 1 when the settings-file result (left in the preset-load
// flag) is 0, the file's section read; a save answers the settings-file code's answer (1 written).
int RestoreListFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags);
int SaveListFile(SettingsContext* context, LPCWSTR path, std::uint32_t flags);
// The same on a section of the settings INI itself: the context's printer-name slot holds the
// section name while the settings-file code runs (it works on that slot's section) and gets the
// printer's name back afterwards. 0 without a settings INI path or for a section name that does
// not fit the slot.
int RestoreListSection(SettingsContext* context, LPCWSTR section, std::uint32_t flags);
int SaveListSection(SettingsContext* context, LPCWSTR section, std::uint32_t flags);

// A count of the settings INI: the integer under the key in the section (the printer section when
// section is null); 0 when absent, negative or not a number.
int ReadListCount(SettingsContext* context, LPCWSTR section, LPCWSTR key);
// Writes the number in decimal under the key; 1, or 0 when the write fails.
int WriteListNumber(SettingsContext* context, LPCWSTR section, LPCWSTR key, std::int64_t value);
