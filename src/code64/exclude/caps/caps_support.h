// What the capability records share: the answer of a list (a size query, then a fill that writes
// at most what the size query told the caller), the option walks of the model, and the tests of
// settings the flags ask.
#pragma once

#include "api_tables.h"

#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SettingsContext;

namespace gryn::api {

// A list as a handler builds it in its own storage; nullopt is a failed list (-1).
using ValueList = std::optional<std::vector<std::int32_t>>;
using NameList = std::optional<std::vector<std::u16string>>;

// The answer of a value list. A size query (null buffer) answers the count and remembers it for
// the handle and id; a fill whose list has grown beyond the count the caller was told answers -1
// and writes nothing. A failed list answers -1, an empty one 0.
std::int32_t AnswerValues(const CapabilityCall& call, const ValueList& values);
// The same for a list of extent pairs {width, length}.
std::int32_t AnswerPairs(const CapabilityCall& call, const std::optional<std::vector<std::int32_t>>& pairs);
// The same for names in ANSI slots of slotBytes bytes: each name is converted whole into its slot
// with its terminator (the bytes behind it keep what the buffer held); a name that does not fit
// answers -1 before anything is written.
std::int32_t AnswerNames(const CapabilityCall& call, const NameList& names, std::size_t slotBytes);
// The same for slots of which some stay as the buffer holds them (nullopt).
std::int32_t AnswerSlots(const CapabilityCall& call,
                         const std::optional<std::vector<std::optional<std::u16string>>>& names,
                         std::size_t slotBytes);
// Forgets the counts remembered for the handle (at disable) or for every handle (handle 0).
void ForgetToldCounts(DrvHandle handle);

// The ANSI form of a name in a slot of slotBytes bytes with its terminator; nullopt when it does
// not fit.
std::optional<std::string> AnsiInSlot(const std::u16string& name, std::size_t slotBytes);

// --- Option walks.

// The values of the item's selectable options as the rules allow them (ItemListValues), with the
// output-tray rule for vdmOutputTrayID; an empty list when there are none.
ValueList QueryOptionList(SettingsContext* context, FieldId item);
// The symbol values of the enabled options of the item's PickOne node; nullopt when the node is
// missing, not PickOne, without options, an option has no valid symbol, or no option is left.
ValueList CountFieldOptions(SettingsContext* context, FieldId item);
// The symbol values of every option (or, with dropUnusable, of those neither disabled nor hidden).
ValueList ListOptionIdsEx(SettingsContext* context, FieldId item, bool dropUnusable);
// The UI resource strings named by the options' ids, in the same walk.
NameList ListOptionNamesEx(SettingsContext* context, FieldId item, bool dropUnusable);
// The names of the values of QueryOptionList, looked up by value in the model's list of values
// and names; a value the model list lacks gets UI string 204.
NameList QueryOptionNames(SettingsContext* context, FieldId item, const ValueList& modelValues,
                          const NameList& modelNames);

// The names of the values of CountFieldOptions by the field's value map: mode 1 takes the UI
// string of the first row's option id; mode 0 the string that OptionStringTable gives for the
// option id of every row holding the value (a later row overwrites). A value without a name gets
// an empty slot (nullopt in the list: its slot is left as the caller's buffer holds it).
using SlotList = std::optional<std::vector<std::optional<std::u16string>>>;
SlotList QueryItemValueNames(SettingsContext* context, FieldId item, int mode);
// The UI string id that OptionStringTable gives for the option id; 0 when the table lacks it.
std::uint16_t OptionStringOf(std::uint16_t optionId);

// The colour profiles registered with the colour feature module; 0 when the query fails.
std::int32_t CountColourProfiles(SettingsContext* context);
// The name of profile index (at most 64 UTF-16 characters); false when it cannot be had.
bool GetColourProfileName(SettingsContext* context, std::int32_t index, std::u16string* name);
// 1 when authentication page 4019 exists, its own rule does not disable it, and the secure
// authentication mode is usable (the third authentication mode).
int IsSecureAuthenticationOffered(SettingsContext* context);

// --- Tests of settings.

// present(x): the setting has a node whose UI type is known.
int IsPresent(SettingsContext* context, FieldId item);
// 1 when the control of that id on that page exists with a node key and (flags bit 0) its rules
// do not disable it and (flags bit 1) do not hide it.
int IsOptionUsable(SettingsContext* context, std::int16_t pageId, std::int16_t controlId,
                   std::uint32_t flags);
// 1 when the item's node is bound to a control of the page and the rules do not disable the node.
int IsItemOnPage(SettingsContext* context, FieldId item, std::int16_t pageId);

// Runs another capability's record directly (the same answer as through the dispatch); 0 for an
// id without a record.
std::int32_t AskCapability(const CapabilityCall& call, std::uint32_t id, void* buffer = nullptr);

// GRYNDrvGetCaps as the all-capabilities block's build asks it (its counts are its own).
std::int32_t AskAsBlockBuild(DrvHandle handle, std::uint32_t id, void* buffer);

// --- The records by group, in id order.
std::span<const DrvCapabilityEntry> ListCapabilityRows();
std::span<const DrvCapabilityEntry> ValueCapabilityRows();
// Every capability row of the library (lists, values and the always-allowed row).
void RegisterLibraryCapabilityRows();

} // namespace gryn::api
