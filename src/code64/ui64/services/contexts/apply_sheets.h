// Applying the property sheets: OK and Apply of the printing-preferences sheet (the document
// sheet) and of the printer-properties sheet (the device sheet), and document properties without
// a sheet. The settings of the context reach the caller's output devmode, printer data, the
// settings INI, the job-credential library and the common property sheet UI.
//
// The sheet a context serves is described by its sheet state (ContextSheetState,
// settings/engine/ui.h): its kind, the apply flag, the caller's devmodes and the common
// UI's callback; the document-properties mode is the context's (GetDocPropertiesMode).
//
// Every step runs even when an earlier one failed, but a failure is never reported as success:
// each operation answers 1 when everything it saved was saved (printer data, settings INI, the
// output devmode), else 0, and a sheet whose apply failed is not told OK.
#pragma once

#include "settings/store/public/job_credentials.h"

#include <cstdint>

struct SettingsContext;
enum class MergeRecalcKind : std::int32_t; // settings/core/public/contexts.h

namespace gryn::ui {

// Sheet kinds of the sheet state.
inline constexpr std::uint32_t kDocumentSheetKind = 1;
inline constexpr std::uint32_t kDeviceSheetKind = 2;
// The credential items the apply exchanges with the job-credential library (all but the
// telephone number and line and the driver information).
inline constexpr JobCredentialItems kApplyCredentialItems = JobCredentialItems::kJobItems;

// An apply on any page of either sheet: sets the apply flag, runs ApplySheetSettings, refreshes
// the saved copy of the settings that a later cancel returns to (only when the apply succeeded:
// the device save writes only what differs from that copy), reads the job credentials back
// (work byte 712 kept as it was), and, with the common UI's callback: for the device sheet asks
// for the printer's directory update, then (both sheets; the document sheet only in the
// document-properties modes 1 and 2) sets the sheet's result to OK when the apply succeeded.
// 1, or 0 when a save failed or for a context without a sheet state.
int ApplyDeviceSheet(SettingsContext* context);
// The settings of the context's sheet kind sent and saved. Device sheet: the network key sent to
// the job-credential library (see the .cpp for when an empty one clears the stored key), the
// secure mode off while authentication is off, the pack-install preset refresh, then
// SaveDeviceSheetSettings. Document sheet: the credentials sent and the user code read, then
// SaveDocumentSheetInMode kDocumentApply. 1, or 0 when a save failed or the sheet kind is neither.
int ApplySheetSettings(SettingsContext* context);
// OK of the document sheet: SaveDocumentSheetInMode kSheetOk. 1, or 0 when a save failed.
int SaveDocumentSheetSettings(SettingsContext* context);
// OK of the device sheet: SaveDeviceSheetInMode kSheetOk. 1, or 0 when a save failed.
int SaveDeviceSheetSettings(SettingsContext* context);
// The recalculation of the context's settings in the merge mode, then ApplyDocumentSheetAndSave
// (document sheet), or the user code and SaveDeviceSettingsToPrinterData (device sheet). 1, or 0
// when a save failed.
int SaveDocumentSheetInMode(SettingsContext* context, MergeRecalcKind mode);
int SaveDeviceSheetInMode(SettingsContext* context, MergeRecalcKind mode);
// ApplyDocumentSheet, then the stored settings of classes 3 and 1 (printer data and settings
// INI). 1, or 0 when either failed.
int ApplyDocumentSheetAndSave(SettingsContext* context);
// Only in the document-properties modes 1 (update) and 2 (copy): with mode 2 the compact settings
// block's capabilities are rebuilt; the credential fields are emptied (they never leave in a
// devmode); with mode 2 or in a context of document properties without a sheet, the settings go
// into the caller's output devmode (when given) with its collate members set by the collate rule;
// with mode 1 alone they go into the output devmode (when given) and the collate rule is applied
// to the context's own settings. 1, or 0 when the output devmode could not be written.
int ApplyDocumentSheet(SettingsContext* context);

} // namespace gryn::ui
