// The setting-lock module of the user interface (row 8 of the feature-module table): the lock
// dialog (page 4031) in which an administrator locks groups of the printer's default settings,
// the lock status dialog (page 4032), the built-in functions of the locks that the model's rules
// call, and the events that carry the locks into the stamps' lock sections and out of the
// settings files of an exported bundle.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "names/feature_event_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gryn::ui {

// The most characters of a locked value's text in the lock dialog (the terminator included).
inline constexpr std::size_t kLockTextChars = 1025;

// OnCommand: 312 fills the lock-information fields; 318-322 restore stamp 0-4 from its lock
// section while the defaults are locked; 323 reloads the locked defaults; 326 remembers the
// print type for the lock; a lock key 10000-11976 while the defaults are locked puts its setting
// back to its default (the answer of that reset). 1 for the others handled; 0 for every other
// command, for the stamp and reset commands while the defaults are not locked and for a null
// context.
std::int32_t RunLockUiCommand(SettingsContext* context, std::uint16_t command, void* data);

// OnMessage of pages 4031 and 4032; 1 when the message was handled (the page engine's own
// handling of it ends), else 0.
std::int64_t HandleLockPageMessage(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                   std::int64_t lparam, void* data);

// OnEvent: 59 and 60 carry the locks into the presets and quality sets, 61 stores and 62 deletes
// the stamps' lock sections, 63 and 64 take the lock entries out of the preset and quality-set
// files of an exported bundle (the argument a slot holding the address of the path text); 1 for
// those, 0 for every other event.
std::int32_t HandleLockPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data);

// Keeps the engine's own handlers of the module's row (its lock-information fields, lock keys and
// lock walks), which this library's handlers pass on to; called before the library's handlers take
// the row.
void KeepEngineLockHandlers();

// The N-up text of the lock dialog: with the N-up lock covering every kind, the names of all N-up
// kinds the rules allow, one a line ("\r\n" between them; a name that would not fit whole in
// kLockTextChars - 1 characters ends the list); else the name of the locked N-up kind.
std::u16string LockedNupText(SettingsContext* context);

// The lock entries ("<key>Lock") of the locked groups taken out of the bundle's preset files
// (extension "vsd") / quality-set files ("vsq", the name's counter one above the presets'). The
// path is the bundle's file-name template, at most 259 characters, ending in six base-36
// characters, an index character, a dot and a three-character extension; it is not changed. 1
// when the path has that form (the entries are removed from every file there is), else 0.
int RemovePresetFileLockKeys(SettingsContext* context, LPCWSTR path);
int RemoveQualityFileLockKeys(SettingsContext* context, LPCWSTR path);

} // namespace gryn::ui
