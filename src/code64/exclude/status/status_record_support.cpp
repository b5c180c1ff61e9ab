// What the status records share.
#include "status/status_record_support.h"

#include "api_globals.h"
#include "api_handles.h"

#include "platform/wincodepage.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/api.h"

#include <cstring>

namespace gryn::api::status {

std::uint32_t Word(const BYTE* packet, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}

void PutWord(BYTE* packet, std::size_t offset, std::uint32_t value) {
    std::memcpy(packet + offset, &value, sizeof value);
}

bool ValueAllowed(SettingsContext* context, FieldId item, std::uint32_t value) {
    const int answer = ApiIsFieldValueAllowed(context, item, value);
    return answer != 0 && answer != 2 && answer != 3;
}

std::uint32_t Value(SettingsContext* context, FieldId item) {
    return static_cast<std::uint32_t>(GetItemValue(context, item));
}

void Store(SettingsContext* context, FieldId item, std::uint32_t value) {
    SetItemValue(context, item, value);
}

void SetCode(const StatusCall& call, DWORD code) {
    SetDrvLastErrorCode(call.handle, code);
}

std::uint32_t SetVersion(const StatusCall& call) {
    return Word(call.packet, 0);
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
    fields = (fields & ~clear) | set;
    std::memcpy(devmode + offsetof(DEVMODEW, dmFields), &fields, sizeof fields);
}

void WriteDevmodeMember(SettingsContext* context, FieldId item, std::uint32_t value) {
    BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(context));
    DevmodeFieldPlace place{};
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

} // namespace gryn::api::status
