// What the status records share.
#include "status/status_record_support.h"

#include "api_globals.h"
#include "api_handles.h"
#include "api_helpers.h"
#include "devmode_calls.h"
#include "status_engine.h"

#include "platform/wincodepage.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"
#include "settings/model/public/rules.h"

#include <cstring>

namespace gryn::api::status {

// Gives the status record handlers their common ground: reading and writing packet words, choosing
// the packet layout, checking and storing settings, and turning slot text into UTF-16 and back. A
// set takes its version from word 0 of the packet, a get from the call, and both are capped at the
// entry's own version. SetValueRecord shows the usual path: read the word, pass ValueAllowed, then
// Store. The devmode helpers share the one devmode inside the settings image, so a trial must take
// a DevmodeCopy first and restore it.
std::uint32_t Word(const BYTE* packet, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}

// Copying bytes works at offsets that are not a multiple of four. No length is checked, so the
// caller must know that offset + 4 lies within the packet.
void PutWord(BYTE* packet, std::size_t offset, std::uint32_t value) {
    std::memcpy(packet + offset, &value, sizeof value);
}

std::uint32_t LayoutWord(const StatusCall& call, std::uint32_t offset) {
    if (!call.entry->packetRows) {
        // In the single 32-byte layout the last whole word starts at 28; an offset of 29, or a
        // null packet, reads as 0.
        return call.packet && offset + 4 <= 32 ? Word(call.packet, offset) : 0;
    }
    return PacketWord(*call.entry, call.packet, offset);
}

bool ValueAllowed(SettingsContext* context, FieldId item, std::uint32_t value) {
    const int answer = ApiIsFieldValueAllowed(context, item, value);
    // Only the answers 0, 2 and 3 refuse; a 1 or a 4, say, lets the value through.
    return answer != 0 && answer != 2 && answer != 3;
}

std::uint32_t Value(SettingsContext* context, FieldId item) {
    return static_cast<std::uint32_t>(GetItemValue(context, item));
}

void Store(SettingsContext* context, FieldId item, std::uint32_t value) {
    SetItemValue(context, item, value);
}

bool ValueAllowed(const StatusCall& call, FieldId item, std::uint32_t value) {
    return ValueAllowed(call.context, item, value);
}

std::uint32_t Value(const StatusCall& call, FieldId item) {
    return Value(call.context, item);
}

void Store(const StatusCall& call, FieldId item, std::uint32_t value) {
    Store(call.context, item, value);
}

void SetCode(const StatusCall& call, DWORD code) {
    SetDrvLastErrorCode(call.handle, code);
}

// Needs a packet, as the version is read from it. Asked 5 with an own version of 3 gives 3; a 0
// stays 0 here, whereas FillVersion counts it as 1.
std::uint32_t SetVersion(const StatusCall& call) {
    const std::uint32_t version = Word(call.packet, 0);
    return version < call.entry->packetVersion ? version : call.entry->packetVersion;
}

bool SetRowAllowed(const StatusCall& call) {
    const PacketVersionRow* row = PacketRowOf(*call.entry, SetVersion(call));
    return !row || row->lowestVersion <= static_cast<std::uint32_t>(GetDrvApiVersion());
}

const PacketVersionRow* GetRow(const StatusCall& call) {
    static constexpr PacketVersionRow kSingle{32, 1};
    const PacketVersionRow* row = PacketRowOf(*call.entry, call.version);
    if (!row) {
        return &kSingle;
    }
    if (row->lowestVersion > static_cast<std::uint32_t>(GetDrvApiVersion())) {
        SetCode(call, static_cast<DWORD>(DrvError::kPacketVersion));
        return nullptr;
    }
    return row;
}

std::uint32_t FillVersion(const StatusCall& call) {
    const std::uint32_t own = call.entry->packetVersion;
    const std::uint32_t asked = call.version == 0 ? 1 : call.version;
    return asked < own ? asked : own;
}

// The version is written only together with a row, so it must not be used after a null result.
const PacketVersionRow* GetLayout(const StatusCall& call, std::uint32_t* version) {
    const PacketVersionRow* row = GetRow(call);
    if (row) {
        *version = FillVersion(call);
    }
    return row;
}

bool CapabilityAnswers(const StatusCall& call, std::uint32_t id) {
    const std::int32_t answer = GetCaps(call.handle, id, nullptr);
    return answer != -1 && answer != 0;
}

namespace {

// The dmFields bit of a public devmode item that a value record sets; 0 for a private item.
std::uint32_t FieldBitOf(FieldId item) {
    // The values are the Windows DM_ flags: DM_DEFAULTSOURCE 0x200, DM_COLOR 0x800, DM_ORIENTATION
    // 0x1 and DM_COPIES 0x100.
    switch (item) {
    case FieldId::dmDefaultSource:
        return 0x200;
    case FieldId::dmColor:
        return 0x800;
    case FieldId::dmOrientation:
        return 0x1;
    case FieldId::dmCopies:
        return 0x100;
    default:
        return 0;
    }
}

} // namespace

std::int32_t SetValueRecord(const StatusCall& call) {
    const FieldId item = FieldIdOf(call.entry->mainItem);
    const std::uint32_t value = LayoutWord(call, 4);
    if (!ValueAllowed(call, item, value)) {
        return 0;
    }
    Store(call, item, value);
    // Readers of a public devmode go by dmFields, so a stored member needs its bit to count.
    // Private items have none and skip this step.
    if (const std::uint32_t bit = FieldBitOf(item)) {
        ChangeDevmodeFields(call.context, bit, 0);
    }
    return 1;
}

// Compares with the setting as it is now, so it answers 0 when a later change has moved the value
// away from the packet's.
std::int32_t VerifyValueRecord(const StatusCall& call) {
    return Value(call, FieldIdOf(call.entry->mainItem)) == LayoutWord(call, 4) ? 1 : 0;
}

std::int32_t GetValueRecord(const StatusCall& call) {
    if (call.packet) {
        PutWord(call.packet, 4, Value(call, FieldIdOf(call.entry->mainItem)));
    }
    return 32;
}

// Ids without a case of their own end at the punch item, 16 for instance, so only ids of
// switchable functions may be passed.
FieldId SwitchItemOf(std::uint32_t id) {
    switch (id) {
    case 11:
        return FieldId::vdmFuncSelectScale;
    case 12:
        return FieldId::vdmFuncSelectCover;
    case 13:
        return FieldId::vdmFuncSelectMark;
    case 14:
        return FieldId::vdmFuncSelectNup;
    case 15:
        return FieldId::vdmFuncSelectDuplex;
    case 17:
        return FieldId::vdmFuncSelectWaterMark;
    case 18:
        return FieldId::vdmFuncSelectMargin;
    case 19:
        return FieldId::vdmFuncSelectSort;
    case 20:
        return FieldId::vdmFuncSelectStaple;
    default:
        return FieldId::vdmFuncSelectPunch;
    }
}

void UpdateEffectiveDuplex(SettingsContext* context) {
    GetEffectiveDuplex(GetSettingsImage(context), context);
}

bool TrialSwitchOn(const StatusCall& call, FieldId switchItem, FieldId item, std::uint32_t value) {
    SettingsContext* context = call.context;
    // With the function on already, the value itself is not looked at; the caller has to check it.
    if (Value(context, switchItem) != 0) {
        return true;
    }
    // Taken before the first Store, so a failed copy leaves nothing to undo.
    const DevmodeCopy copy(context);
    if (!copy.Taken()) {
        SetCode(call, static_cast<DWORD>(DrvError::kInternal));
        return false;
    }
    Store(context, switchItem, 1);
    Store(context, item, value);
    if (switchItem == FieldId::vdmFuncSelectDuplex) {
        UpdateEffectiveDuplex(context);
    }
    EvalNodeDefaultOf(context, switchItem);
    UpdateEffectiveDuplex(context);
    RebuildState(context, nullptr, 0);
    // Both answers must be read before Restore, which brings back the old values. DevmodeCopy does
    // not restore by itself when it goes out of scope.
    const bool stands = Value(context, switchItem) != 0 && ValueAllowed(context, item, value);
    copy.Restore();
    return stands;
}

std::uint32_t DevmodeFields(SettingsContext* context) {
    const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    DWORD fields = 0;
    if (devmode) {
        std::memcpy(&fields, devmode + offsetof(DEVMODEW, dmFields), sizeof fields);
    }
    return fields;
}

void ChangeDevmodeFields(SettingsContext* context, std::uint32_t set, std::uint32_t clear) {
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (!devmode) {
        return;
    }
    DWORD fields = 0;
    std::memcpy(&fields, devmode + offsetof(DEVMODEW, dmFields), sizeof fields);
    // Clearing comes first, so a bit named in both masks ends up set: 0x101 with clear 0x100 and
    // set 0x900 gives 0x901.
    fields = (fields & ~clear) | set;
    std::memcpy(devmode + offsetof(DEVMODEW, dmFields), &fields, sizeof fields);
}

void WriteDevmodeMember(SettingsContext* context, FieldId item, std::uint32_t value) {
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    DevmodeFieldPlace place{};
    // Members that have a bit position and those wider than four bytes are left alone. A two-byte
    // member gets the low half: 0x12345 is written as 0x2345.
    if (devmode && GetDevmodeFieldPlace(item, &place) && place.bit < 0 && place.size <= sizeof value) {
        std::memcpy(devmode + place.offset, &value, place.size);
    }
}

DevmodeCopy::DevmodeCopy(SettingsContext* context) : context_(context) {
    const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (devmode) {
        bytes_.assign(devmode, devmode + GetDevmodeSize());
    }
}

void DevmodeCopy::Restore() const {
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context_));
    if (devmode && !bytes_.empty()) {
        std::memcpy(devmode, bytes_.data(), bytes_.size());
    }
}

// The search for the terminator stops at the slot's end, so a 9-byte slot holds 8 bytes of text at
// most. An empty slot is a success with an empty text; a failed conversion is not.
bool SlotText(const BYTE* slot, std::size_t slotBytes, std::u16string* text) {
    const void* end = std::memchr(slot, 0, slotBytes);
    if (!end) {
        return false;
    }
    const auto length = static_cast<int>(static_cast<const BYTE*>(end) - slot);
    text->clear();
    if (length == 0) {
        return true;
    }
    const auto* source = reinterpret_cast<LPCSTR>(slot);
    // The first call only counts the UTF-16 units. The length leaves out the NUL, so none ends up
    // in the text.
    const int units = MultiByteToWideChar(CP_ACP, 0, source, length, nullptr, 0);
    if (units <= 0) {
        return false;
    }
    text->resize(static_cast<std::size_t>(units));
    MultiByteToWideChar(CP_ACP, 0, source, length, reinterpret_cast<LPWSTR>(text->data()), units);
    return true;
}

void WriteSlotText(BYTE* slot, std::size_t slotBytes, const std::u16string& text) {
    if (slotBytes == 0) {
        return;
    }
    std::memset(slot, 0, slotBytes);
    std::size_t used = 0;
    // Character by character (a surrogate pair as one), so that a cut never splits a character.
    for (std::size_t i = 0; i < text.size();) {
        std::size_t units = 1;
        if (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) {
            units = 2;
        }
        char bytes[8] = {};
        const int written =
            WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data() + i),
                                static_cast<int>(units), bytes, sizeof bytes, nullptr, nullptr);
        // The 1 keeps room for the terminator: in a 5-byte slot with 3 bytes used, a one-byte
        // character still fits (3 + 1 + 1) and a two-byte one does not. Stopping there keeps the
        // result a true beginning of the text.
        if (written <= 0 || used + static_cast<std::size_t>(written) + 1 > slotBytes) {
            break;
        }
        std::memcpy(slot + used, bytes, static_cast<std::size_t>(written));
        used += static_cast<std::size_t>(written);
        i += units;
    }
}

std::string Narrow(const std::u16string& text) {
    if (text.empty()) {
        return {};
    }
    const auto* wide = reinterpret_cast<LPCWSTR>(text.c_str());
    const int bytes =
        WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(text.size()), out.data(), bytes, nullptr, nullptr);
    return out;
}

// --- Steps of records 68 to 79 and 257 to 269

std::uint32_t AlternateValue(const StatusCall& call) {
    // 0xFFFE in the packet becomes -2, returned as 0xFFFFFFFE.
    const auto value = static_cast<std::int16_t>(LayoutWord(call, kAlternateValueOffset) & 0xFFFF);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
}

bool SetAdjustedValue(const StatusCall& call, FieldId item) {
    const std::uint32_t value = AlternateValue(call);
    if (!ValueAllowed(call, item, value)) {
        return false;
    }
    Store(call, AdjustedItem(call.context, item), value);
    return true;
}

std::int32_t VerifyAdjustedValue(const StatusCall& call, FieldId item) {
    // Both sides are widened from 16 bits, so a setting held as 0xFFFE or as 0xFFFFFFFE matches
    // the packet's 0xFFFE.
    const auto stored = static_cast<std::int16_t>(Value(call, AdjustedItem(call.context, item)) & 0xFFFF);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(stored)) == AlternateValue(call) ? 1 : 0;
}

void PutAlternates(const StatusCall& call, FieldId item) {
    if (!call.packet) {
        return;
    }
    auto put = [&](std::size_t offset, FieldId from) {
        // The upper half is dropped; for -2 that leaves 0xFFFE, which AlternateValue widens back.
        const auto half = static_cast<std::uint16_t>(Value(call, from) & 0xFFFF);
        std::memcpy(call.packet + offset, &half, sizeof half);
    };
    put(kAlternateValueOffset, item);
    for (int column = 0; column < 3; ++column) {
        put(kAlternateValueOffset + 2 + 2 * static_cast<std::size_t>(column), ItemAlternate(item, column));
    }
}

} // namespace gryn::api::status
