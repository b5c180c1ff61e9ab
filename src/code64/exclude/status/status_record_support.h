// What the status records share: packet words, the value check, last-error codes, the packet
// layout a call uses, the devmode's field bits and a devmode copy put back on refusal.
#pragma once

#include "api_tables.h"

#include "names/field_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SettingsContext;

namespace gryn::api::status {

std::uint32_t Word(const BYTE* packet, std::size_t offset);
void PutWord(BYTE* packet, std::size_t offset, std::uint32_t value);
// A word of a set's packet read within the layout of the packet's version (0 beyond it); a record
// without a layout table has the one 32-byte layout.
std::uint32_t LayoutWord(const StatusCall& call, std::uint32_t offset);

// The value check the records share: refused when the model has no entry, no node (or a hidden
// entry), or the check fails; a value a rule disables or hides is taken (the rules settle it).
bool ValueAllowed(SettingsContext* context, FieldId item, std::uint32_t value);
std::uint32_t Value(SettingsContext* context, FieldId item);
void Store(SettingsContext* context, FieldId item, std::uint32_t value);
bool ValueAllowed(const StatusCall& call, FieldId item, std::uint32_t value);
std::uint32_t Value(const StatusCall& call, FieldId item);
void Store(const StatusCall& call, FieldId item, std::uint32_t value);

// Sets the last error of the call's handle.
void SetCode(const StatusCall& call, DWORD code);

// The packet version of a set (word 0; a newer one counts as the record's own) and whether its
// layout may be used at the version in force.
std::uint32_t SetVersion(const StatusCall& call);
bool SetRowAllowed(const StatusCall& call);
// A get's layout check: the row of the version asked; null (code 6 set) when the version in force
// may not use it. The version whose fields a get fills: the one asked, 0 counting as 1, at most
// the entry's own.
const PacketVersionRow* GetRow(const StatusCall& call);
std::uint32_t FillVersion(const StatusCall& call);
// GetRow and FillVersion in one: the row (null, code 6 set, when it may not be used) and its version.
const PacketVersionRow* GetLayout(const StatusCall& call, std::uint32_t* version);

// Whether the capability query of the id answers (neither -1 nor 0).
bool CapabilityAnswers(const StatusCall& call, std::uint32_t id);

// --- Value records: the packet's value at offset 4 is the entry's main item; an item of the public
// devmode also marks its dmFields bit on a set.
std::int32_t SetValueRecord(const StatusCall& call);
std::int32_t VerifyValueRecord(const StatusCall& call);
std::int32_t GetValueRecord(const StatusCall& call);

// --- Functions switched on and off as a whole (records 11 to 20): the switch item of the record
// (its function is on while the item is non-zero).
FieldId SwitchItemOf(std::uint32_t id);
// Whether the value would stand with the function switched on: the switch item and the item set on
// a copy of the settings, the switch's rules run and the settings rebuilt; yes at once when the
// function is on already. The settings are put back in every case; no memory for the copy: code
// 100, no.
bool TrialSwitchOn(const StatusCall& call, FieldId switchItem, FieldId item, std::uint32_t value);
// The effective duplex re-derived after a change of the duplex items.
void UpdateEffectiveDuplex(SettingsContext* context);

// The public devmode's dmFields: the bits of set added, those of clear taken away.
void ChangeDevmodeFields(SettingsContext* context, std::uint32_t set, std::uint32_t clear);
std::uint32_t DevmodeFields(SettingsContext* context);
// A devmode member written directly (no derived changes).
void WriteDevmodeMember(SettingsContext* context, FieldId item, std::uint32_t value);

// A copy of the devmode part of the settings image, put back with Restore.
class DevmodeCopy {
  public:
    explicit DevmodeCopy(SettingsContext* context);
    bool Taken() const { return !bytes_.empty(); }
    void Restore() const;

  private:
    SettingsContext* context_;
    std::vector<BYTE> bytes_;
};

// An 8-bit text of the system code page as UTF-16, read within its slot; false when the slot holds
// no terminator.
bool SlotText(const BYTE* slot, std::size_t slotBytes, std::u16string* text);
// A UTF-16 text written as system-code-page text into a slot: cut at a character boundary so that
// it and its terminator fit; the rest of the slot zeroed.
void WriteSlotText(BYTE* slot, std::size_t slotBytes, const std::u16string& text);
// The text in the system code page.
std::string Narrow(const std::u16string& text);

// --- Steps of records 68 to 79 and 257 to 269
// The alternates packet: a 16-bit signed value at offset 8; a get reports the item there and the
// values of its three alternates (ItemAlternate columns 0, 1, 2) at 10, 12 and 14.
inline constexpr std::uint32_t kAlternateValueOffset = 8;
// The set's 16-bit value at offset 8, widened with its sign.
std::uint32_t AlternateValue(const StatusCall& call);
// The value checked on the item and written to the setting that AdjustedItem names for it.
bool SetAdjustedValue(const StatusCall& call, FieldId item);
// 1 when the 16-bit value of the setting AdjustedItem names equals the packet's.
std::int32_t VerifyAdjustedValue(const StatusCall& call, FieldId item);
// Writes the item and its three alternates as 16-bit values (nothing for a null packet).
void PutAlternates(const StatusCall& call, FieldId item);

} // namespace gryn::api::status
