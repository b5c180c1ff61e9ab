// The sixteen in-memory preset snapshots of a context: the places of the layout-set and
// watermark-set fields as they were when a preset was loaded.
//
// A snapshot describes itself: a header, one entry {field id, size} per field it holds, then the
// places' bytes in the same order. It is sized by the fields that belong to the sets when it is
// taken; a field that joins a set later (the stamp fields do) is simply not in it, and an unpack
// copies only what the snapshot holds into places of the same size.
#include "settings/store/named_lists/named_lists.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/text_util.h"

#include <cstring>

namespace {

struct SnapshotHeader {
    std::uint32_t count;
    std::uint32_t dataBytes;
};
struct SnapshotEntry {
    std::uint16_t id;
    std::uint16_t reserved;
    std::uint32_t size;
};
static_assert(sizeof(SnapshotHeader) == 8 && sizeof(SnapshotEntry) == 8);

// Flags bits of the layout set (2-3) and the watermark set (6-7).
constexpr std::uint64_t kSnapshotSets = 0xC | 0xC0;

bool IsSnapshotMember(const SettingsContext* context, const FieldDescriptor* d) {
    return (d->flags & kSnapshotSets) != 0 && FieldSize(d) != 0 && FieldAddress(context, d) != nullptr;
}

void FreeSlot(PresetSlot& slot) {
    FreeGlobal(slot.block);
    slot.block = nullptr;
    slot.size = 0;
}

// The slot of the key "PresetList0" ... "PresetList15"; -1 for none.
int SlotOfKey(LPCWSTR key) {
    for (int i = 0; key && i < kPresetSlotCount; ++i) {
        WCHAR name[kListKeyChars] = {};
        if (EqualsNoCase(WView(key), WView(PresetKey(name, i, kPresetPath)))) {
            return i;
        }
    }
    return -1;
}

// A new snapshot of the current member fields into the slot (the old one is freed first).
void PackSlot(SettingsContext* context, PresetSlot& slot) {
    FreeSlot(slot);
    const FieldDictionary* dictionary = context->dictionary;
    std::uint32_t count = 0;
    std::uint64_t dataBytes = 0;
    for (int i = 0; i < dictionary->count; ++i) {
        const FieldDescriptor* d = &dictionary->rows[i];
        if (IsSnapshotMember(context, d)) {
            ++count;
            dataBytes += FieldSize(d);
        }
    }
    const std::uint64_t total = sizeof(SnapshotHeader) + count * sizeof(SnapshotEntry) + dataBytes;
    auto* block = static_cast<BYTE*>(AllocZeroed(static_cast<std::uint32_t>(total)));
    if (!block) {
        return;
    }
    const SnapshotHeader header{count, static_cast<std::uint32_t>(dataBytes)};
    std::memcpy(block, &header, sizeof header);
    BYTE* entries = block + sizeof(SnapshotHeader);
    BYTE* data = entries + count * sizeof(SnapshotEntry);
    for (int i = 0; i < dictionary->count; ++i) {
        const FieldDescriptor* d = &dictionary->rows[i];
        if (!IsSnapshotMember(context, d)) {
            continue;
        }
        const SnapshotEntry entry{static_cast<std::uint16_t>(d->id), 0, FieldSize(d)};
        std::memcpy(entries, &entry, sizeof entry);
        std::memcpy(data, FieldAddress(context, d), entry.size);
        entries += sizeof entry;
        data += entry.size;
    }
    slot.block = block;
    slot.size = static_cast<std::uint32_t>(total);
}

// 1 when the snapshot's entries and bytes add up to its block.
bool IsWholeSnapshot(const PresetSlot& slot) {
    if (!slot.block || slot.size < sizeof(SnapshotHeader)) {
        return false;
    }
    SnapshotHeader header{};
    std::memcpy(&header, slot.block, sizeof header);
    const std::uint64_t total =
        sizeof(SnapshotHeader) + std::uint64_t{header.count} * sizeof(SnapshotEntry) + header.dataBytes;
    return total == slot.size;
}

// Copies the snapshot back into the fields it holds; a field whose place has another size now,
// or has none, is left alone.
void UnpackSlot(SettingsContext* context, const PresetSlot& slot) {
    const auto* block = static_cast<const BYTE*>(slot.block);
    SnapshotHeader header{};
    std::memcpy(&header, block, sizeof header);
    const BYTE* entries = block + sizeof(SnapshotHeader);
    const BYTE* data = entries + std::uint64_t{header.count} * sizeof(SnapshotEntry);
    const BYTE* end = block + slot.size;
    for (std::uint32_t i = 0; i < header.count; ++i, entries += sizeof(SnapshotEntry)) {
        SnapshotEntry entry{};
        std::memcpy(&entry, entries, sizeof entry);
        if (entry.size > static_cast<std::uint64_t>(end - data)) {
            return;
        }
        const BYTE* bytes = data;
        data += entry.size;
        const FieldDescriptor* d = FindField(context, FieldIdOf(entry.id));
        BYTE* place = d && FieldSize(d) == entry.size ? FieldAddress(context, d) : nullptr;
        if (!place) {
            continue;
        }
        const std::uint32_t code = FieldTypeCode(d);
        if (!IsBitType(code)) {
            std::memcpy(place, bytes, entry.size);
            continue;
        }
        // A bit field shares its place with others: only its own bit is taken.
        const std::uint32_t bit = code - kTypeFirstBit;
        const auto mask = static_cast<BYTE>(1u << (bit & 7));
        place[bit >> 3] = static_cast<BYTE>((place[bit >> 3] & ~mask) | (bytes[bit >> 3] & mask));
    }
}

} // namespace

int PresetSlots(SettingsContext* context, LPCWSTR key, int operation) {
    if (!context || !context->work) {
        return 0;
    }
    PresetSlot* slots = context->work->presetSlots;
    if (operation == kPresetSlotsForget || operation == kPresetSlotsFree) {
        ClearPresetSlots(context, operation == kPresetSlotsFree);
        return 0;
    }
    const int index = SlotOfKey(key);
    if (index < 0 || !context->dictionary || !context->dictionary->rows) {
        return 0;
    }
    PresetSlot& slot = slots[index];
    if (operation == kPresetSlotsUnpack) {
        if (!IsWholeSnapshot(slot)) {
            return 0;
        }
        UnpackSlot(context, slot);
        return 1;
    }
    PackSlot(context, slot);
    return 0;
}
