// Cached field readers of the computed rule fields, the finisher option groups and the sheet
// orientation.
#include "settings/core/field_readers.h"

#include "settings/core/field_dictionary.h"
#include "names/field_dictionary.h"

#include <array>
#include <atomic>
#include <initializer_list>

namespace {

// dmOrientation of a portrait document; the N-up types of the 2-up layouts and the first booklet
// duplex type, which print a portrait document on a landscape sheet.
constexpr std::uint64_t kPortraitDocument = 1;
constexpr std::uint64_t kFirstTwoUpType = 1;
constexpr std::uint64_t kLastTwoUpType = 18;
constexpr std::uint64_t kFirstBookletType = 17;

constexpr int kDriverSlotModelKind = 36;
constexpr int kDriverSlotMachineSubKind = 37;

// The field of every reader in slot order (data/reader_slots.tsv); the tray-5 readers have a
// second field for the model kinds whose tray 5 is the large-capacity tray.
struct ReaderRow {
    FieldId field;
    FieldId fieldOnLctModels; // kNoField: the same field on every model
};

constexpr std::array<ReaderRow, kReaderSlotCount> kReaderRows = {{
#include "tables/reader_slots.inc"
}};
static_assert(kReaderSlotCount == kFieldReaderSlots, "one work-area slot per reader");
static_assert(kReaderRows[kReadTray5Paper].field == FieldId::vdmTray5Paper &&
              kReaderRows[kReadTray7Paper].field == FieldId::vdmTray7Paper);
static_assert(kReaderRows[kReadOptFIN2NoPunchSecond].field == FieldId::vdmOutputOption2TypeFIN2NoPunch);

// The model kinds whose tray 5 has its own fields; every other kind reads the large-capacity tray.
bool HasOwnTray5(std::uint32_t modelKind) {
    return modelKind == 140 || modelKind == 144 || modelKind == 150;
}

std::uint32_t DriverSlot(const SettingsContext* context, int slot) {
    if (!context) {
        return 0;
    }
    const DriverRecord* record = context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return static_cast<std::uint32_t>(record->slot[slot]);
}

bool ValidSlot(ReaderSlot slot) {
    return slot >= 0 && slot < kReaderSlotCount;
}

// The slot's place in the work area, read and written without a lock: a context is used by one
// thread at a time, and two threads that share one anyway store the same descriptor.
std::atomic_ref<FieldDescriptor*> SlotRef(const SettingsContext* context, ReaderSlot slot) {
    return std::atomic_ref<FieldDescriptor*>(context->work->readerSlots[slot]);
}

// 1 when any of the readers reads non-zero, testing them in order.
int AnySet(const SettingsContext* context, std::initializer_list<ReaderSlot> slots) {
    for (ReaderSlot slot : slots) {
        if (ReadCachedField(context, slot) != 0) {
            return 1;
        }
    }
    return 0;
}

} // namespace

std::uint32_t GetModelKindNumber(const SettingsContext* context) {
    return DriverSlot(context, kDriverSlotModelKind);
}

std::uint32_t GetMachineSubKind(const SettingsContext* context) {
    return DriverSlot(context, kDriverSlotMachineSubKind);
}

FieldId ReaderFieldId(const SettingsContext* context, ReaderSlot slot) {
    if (!ValidSlot(slot)) {
        return kNoField;
    }
    const ReaderRow& row = kReaderRows[slot];
    if (row.fieldOnLctModels != kNoField && !HasOwnTray5(GetModelKindNumber(context))) {
        return row.fieldOnLctModels;
    }
    return row.field;
}

std::uint64_t ReadCachedField(const SettingsContext* context, ReaderSlot slot) {
    if (!context || !ValidSlot(slot)) {
        return 0;
    }
    if (!context->work) {
        return GetItemValue(context, ReaderFieldId(context, slot));
    }
    FieldDescriptor* cached = SlotRef(context, slot).load(std::memory_order_relaxed);
    if (cached) {
        return GetFieldValue(context, cached);
    }
    // First read (or the field was missing so far): find the field and keep its descriptor.
    FieldDescriptor* found = nullptr;
    const std::uint64_t value = GetItemValue(context, ReaderFieldId(context, slot), &found);
    if (found) {
        SlotRef(context, slot).store(found, std::memory_order_relaxed);
    }
    return value;
}

FieldDescriptor* ReaderSlotDescriptor(const SettingsContext* context, ReaderSlot slot) {
    if (!context || !context->work || !ValidSlot(slot)) {
        return nullptr;
    }
    return SlotRef(context, slot).load(std::memory_order_relaxed);
}

void ResetFieldReaders(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    for (int slot = 0; slot < kReaderSlotCount; ++slot) {
        SlotRef(context, static_cast<ReaderSlot>(slot)).store(nullptr, std::memory_order_relaxed);
    }
}

std::uint64_t ReadBackCoverInputTray(const SettingsContext* context) {
    return context ? GetItemValue(context, FieldId::vdmBackCoverInputTray) : 0;
}

std::uint64_t ReadChapterTray(const SettingsContext* context) {
    return context ? GetItemValue(context, FieldId::wdmChapterTray) : 0;
}

std::uint64_t ReadReverseCoverInputTray(const SettingsContext* context) {
    return context ? GetItemValue(context, FieldId::vdmReverseCoverInputTray) : 0;
}

int HasFin2000Group(const SettingsContext* context) {
    return AnySet(context, {kReadOptFin2000, kReadOptFin2000NA, kReadOptFin2000EU, kReadOptFin2000NE,
                            kReadOptFin2000NoPunch});
}

int HasFin3000Group(const SettingsContext* context) {
    return AnySet(context, {kReadOptFin3000, kReadOptFin3000NA2, kReadOptFin3000EU2, kReadOptFin3000NA3,
                            kReadOptFin3000NoPunch});
}

int HasFin2250Finisher(const SettingsContext* context) {
    return HasFin2000Group(context) || HasFin3000Group(context) ? 1 : 0;
}

int HasFinMFGroup(const SettingsContext* context) {
    return AnySet(context,
                  {kReadOptFinMF, kReadOptFIN1NA, kReadOptFIN1EU, kReadOptFIN1NE, kReadOptFIN1NoPunch});
}

int HasFIN2Group(const SettingsContext* context) {
    return AnySet(context, {kReadOptFIN2NA, kReadOptFIN2EU, kReadOptFIN2NE, kReadOptFIN2NoPunch});
}

int HasFin50FIN2Group(const SettingsContext* context) {
    return AnySet(context, {kReadOptFin50, kReadOptFIN2NASecond, kReadOptFIN2EUSecond, kReadOptFIN2NESecond,
                            kReadOptFIN2NoPunchSecond});
}

int HasFIN3Group(const SettingsContext* context) {
    return AnySet(context,
                  {kReadOptFin100, kReadOptFIN3NA, kReadOptFIN3EU, kReadOptFIN3NE, kReadOptFIN3NoPunch});
}

int HasFIN4Group(const SettingsContext* context) {
    return AnySet(context, {kReadOptFin1Dom, kReadOptFIN4NA2, kReadOptFIN4EU, kReadOptFIN4NE,
                            kReadOptFIN4NoPunch, kReadOptFin2Dom});
}

int HasFinType14Finisher(const SettingsContext* context) {
    return AnySet(context, {kReadOptType14});
}

int HasFin1000Finisher(const SettingsContext* context) {
    return AnySet(context, {kReadOptFin1000});
}

int HasFinBF11Finisher(const SettingsContext* context) {
    return AnySet(context, {kReadOptFinBF});
}

int HasFinTalonFinisher(const SettingsContext* context) {
    return AnySet(context, {kReadOptType15});
}

int IsSheetLandscape(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const bool portraitDocument = ReadCachedField(context, kReadOrientation) == kPortraitDocument;
    const std::uint64_t nupType = ReadCachedField(context, kReadNupType);
    if (ReadCachedField(context, kReadFuncNup) == 1 && nupType >= kFirstTwoUpType &&
        nupType <= kLastTwoUpType) {
        return portraitDocument ? 1 : 0;
    }
    if (ReadCachedField(context, kReadFuncDuplex) == 1 &&
        ReadCachedField(context, kReadDuplexType) >= kFirstBookletType) {
        return portraitDocument ? 1 : 0;
    }
    return portraitDocument ? 0 : 1;
}
