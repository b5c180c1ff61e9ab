// Field access and item states of the user interface: the page or control of a window, the field
// bound to a control read and written, the display text of an entry's value for the settings
// summary, the authentication texts present, the lock information, whether the rules enable a
// control, the shell as host process and the device-query decision at sheet start.
#pragma once

#include "settings/engine/ui.h"

#include <cstddef>
#include <cstdint>

namespace gryn::ui {

// The page whose window is the handle (the pages in order); null when none or for a null handle.
PageRecord* FindItemByWindow(const SettingsContext* context, HWND window);
// The control whose window is the handle, on the page, or on every page in order for a null
// page; null when none or for a null handle.
ControlRecord* FindControlByWindow(const SettingsContext* context, PageRecord* page, HWND window);
// The option of the field of the UI entry id (the field whose model key it is); the descriptor is
// stored through field when given (null when there is none). 0 without a field.
std::uint64_t GetFieldOptionById(SettingsContext* context, std::uint16_t entryId, FieldDescriptor** field);
// The option of the control's field, and a write of it (marked changed, with its updates); 0
// without a control or field.
std::uint64_t FieldGetByItem(SettingsContext* context, const ControlRecord* control);
int FieldSetByItem(SettingsContext* context, const ControlRecord* control, std::uint64_t option);
// The text of the field of the control with the dialog control id (searched on every page) into
// the buffer of capacity characters; the write of a text into it. Null when no control has the id
// or it has no field.
BYTE* GetItemText(SettingsContext* context, std::int16_t controlId, LPWSTR buffer, std::size_t capacity);
BYTE* SetItemText(SettingsContext* context, std::int16_t controlId, LPCWSTR text);
// The display text of the entry's current value into the buffer of capacity characters
// (terminated, cut to fit); answers its length, 0 for a null buffer or a capacity of 0.
int FormatItemValue(SettingsContext* context, std::uint16_t entryId, LPWSTR buffer, std::size_t capacity);
// Bits of the authentication texts that hold text, among those the mask asks for: bit 0 the user
// name, bit 1 the password, bit 2 the network key (only in the secure mode). 0 while
// authentication is off.
std::uint32_t TextItemsPresent(SettingsContext* context, std::uint32_t mask);
// The value of vdmLockInfoLockInfo.
std::uint64_t GetLockInfo(SettingsContext* context);
// 1 when the rules enable the control: only a control with the enable-condition marker in a model
// of setting locks (feature 2); its option's or its entry's enable condition, else its linked
// field's value. 0 otherwise and for a null control.
int IsItemEnabled(SettingsContext* context, const ControlRecord* control);
// 1 when the control is locked by its rules: the control's lock marker (its enable-condition
// marker) names a rule that holds, or, without a rule, its lock condition field (the linked field)
// is non-zero; the test of IsItemEnabled. The page refresh explains a locked control by an icon.
int IsControlLocked(SettingsContext* context, const ControlRecord* control);
// 1 when the process's executable is explorer.exe of the Windows folder (case ignored).
int IsExplorerHost();
// The device-query decision at sheet start: 1 at once for a model that cannot query; otherwise
// the model's device information or the modules' device query (FeatureEvent::kDeviceInfoQuery with data).
int ReadBidiFlags(SettingsContext* context, void* data);

} // namespace gryn::ui
