// The user-interface half of the presets module: the focus request of the pages that name a
// preset, the save dialog's check of the name, the maintenance dialog of the stored presets
// (move, delete, import, rename) and the enable states of its buttons.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/feature_rows.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/page_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gryn::ui {

// Pages and controls of the module.
inline constexpr std::int16_t kPagePresets = 1001;
inline constexpr std::int16_t kPagePresetMaintenance = 1007;
inline constexpr std::int16_t kPagePresetSave = 1032;
inline constexpr std::int16_t kMaintenancePresetList = 2139;
inline constexpr std::int16_t kMaintenanceDelete = 2140;
inline constexpr std::int16_t kMaintenanceRefresh = 2141;
inline constexpr std::int16_t kMaintenanceLoad = 2142;
inline constexpr std::int16_t kMaintenanceMoveBack = 2143;
inline constexpr std::int16_t kMaintenanceMoveNext = 2144;
inline constexpr std::int16_t kMaintenanceName = 2145;
inline constexpr std::int16_t kMaintenanceComment = 2146;
inline constexpr std::int16_t kMaintenanceSave = 2705;
inline constexpr std::int16_t kSaveDialogName = 2452;
// The most presets a list holds.
inline constexpr int kMaxStoredPresets = 16;

// Messages of the module (warnings with the printer name as caption) and the proposed name's prefix.
inline constexpr std::uint16_t kMessagePresetNameUsed = 10052;
inline constexpr std::uint16_t kMessagePresetListFull = 10049;
inline constexpr std::uint16_t kMessagePresetNotWritable = 10024;
inline constexpr std::uint16_t kMessagePresetOverwrite = 10032;
inline constexpr std::uint16_t kMessagePresetNameEmpty = 10031;
inline constexpr std::uint32_t kProposedNamePrefixString = 564;

// OnMessage of row 0: the focus request of the pages with a name field, the save dialog and the
// maintenance dialog. 1 when handled (the page engine then skips its own work).
std::int64_t HandlePresetPageMessage(SettingsContext* context, const PageRecord* page,
                                     const ControlRecord* control, std::uint32_t message,
                                     std::uint64_t wparam, std::int64_t lparam, void* data);
// OnEvent of row 0: the enable state of the maintenance dialog's buttons (event 3); 1 when answered.
std::int32_t HandlePresetPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// The maintenance dialog's messages (part of HandlePresetPageMessage).
std::int64_t HandleMaintenanceDialogMessage(SettingsContext* context, PageRecord* page,
                                            ControlRecord* control, std::uint32_t message,
                                            std::uint64_t wparam, std::int64_t lparam);

// --- The device-item snapshot: the options of the device items (and of the custom media entries
// while custom media is on) taken by the maintenance dialog's refresh, which re-imports the install
// presets, and put back by the button that opened the dialog.

struct DeviceItemOption {
    FieldId id;
    std::uint64_t option;
};
// Takes the context's snapshot anew (an earlier one is dropped); 1 when a field was kept, 0 when
// none qualified (no snapshot then).
int TakeDeviceItemSnapshot(SettingsContext* context);
// Sets each kept field back to its option, in order, and drops the snapshot; 1 when there was one.
int RestoreDeviceItemSnapshot(SettingsContext* context);
void ForgetDeviceItemSnapshot(SettingsContext* context);

// --- The stored list, as the maintenance dialog changes it.

// Exchanges the path, name and comment of entries a and b in the settings INI and drops the
// in-memory preset copies. 1 when every value was written.
int SwapPresetEntries(SettingsContext* context, int a, int b);
// Removes entry row (1 to "Count" - 1): it moves to the end, its keys are emptied and "Count"
// shrinks by one. 1 when removed; 0 for row 0 or a row beyond the list.
int RemovePresetEntry(SettingsContext* context, int row);
// Appends the preset stored in the file: its name and comment are read from the file's section
// of the printer (an empty name becomes the file's base name). 1 when appended; 0 when the list
// already holds kMaxStoredPresets entries or the write failed.
int ImportPresetFile(SettingsContext* context, const std::u16string& path);
// The files of a file dialog's answer: the path, or with several names the folder (the text up to
// the name offset) followed by each blank-separated name. Empty for an offset beyond the text.
std::vector<std::u16string> ChosenFiles(const std::u16string& path, int nameOffset);
// Imports the files one by one while the list has room; answers how many were imported.
int ImportPresetFiles(SettingsContext* context, const std::vector<std::u16string>& files);

// The section of the printer in an INI file: its name with "[" and "]" turned into ",".
std::u16string PresetIniSection(SettingsContext* context);
// The text under the key of the file's section (at most 1024 characters); empty when absent.
std::u16string ReadIniText(LPCWSTR file, const std::u16string& section, const std::u16string& key);

} // namespace gryn::ui
