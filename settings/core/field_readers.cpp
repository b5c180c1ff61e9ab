// Cached field readers of the computed rule fields, the finisher option groups and the sheet
// orientation.
#include "settings/core/field_readers.h"

#include "settings/core/field_dictionary.h"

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

// The field of every reader in slot order; the tray-5 readers have a second field for the model
// kinds whose tray 5 is the large-capacity tray.
struct ReaderRow {
    std::uint16_t field;
    std::uint16_t fieldOnLctModels; // 0: the same field on every model
};

constexpr std::array<ReaderRow, kReaderSlotCount> kReaderRows = {{
    {7, 0},     {13, 0},    {125, 0},       {123, 0},   {63, 0},        {121, 0},   {62, 0},
    {120, 0},   {56, 0},    {92, 0},        {58, 0},    {94, 0},        {10203, 0}, {10202, 0},
    {10200, 0}, {10175, 0}, {10176, 0},     {10177, 0}, {10178, 0},     {10204, 0}, {10179, 10200},
    {10180, 0}, {10171, 0}, {10170, 0},     {10168, 0}, {10143, 0},     {10144, 0}, {10145, 0},
    {10146, 0}, {10172, 0}, {10147, 10168}, {10148, 0}, {10267, 0},     {10264, 0}, {10239, 0},
    {10240, 0}, {10241, 0}, {10242, 0},     {10266, 0}, {10243, 10264}, {10244, 0}, {10021, 0},
    {10022, 0}, {10018, 0}, {10058, 0},     {10074, 0}, {10075, 0},     {10076, 0}, {10077, 0},
    {10049, 0}, {10059, 0}, {10060, 0},     {10061, 0}, {10050, 0},     {10078, 0}, {10079, 0},
    {10080, 0}, {10081, 0}, {10082, 0},     {10086, 0}, {10087, 0},     {10088, 0}, {10089, 0},
    {10090, 0}, {10091, 0}, {10092, 0},     {10093, 0}, {10084, 0},     {10094, 0}, {10095, 0},
    {10096, 0}, {10097, 0}, {10181, 0},     {10149, 0}, {10245, 0},     {10102, 0}, {10098, 0},
    {10099, 0}, {10100, 0}, {10101, 0},     {10103, 0}, {10083, 0},     {10090, 0}, {10091, 0},
    {10092, 0}, {10093, 0},
}};
static_assert(kReaderSlotCount == kFieldReaderSlots, "one work-area slot per reader");
static_assert(kReaderRows[kReadTray5Paper].field == 10179 && kReaderRows[kReadTray7Paper].field == 10181);
static_assert(kReaderRows[kReadOptFIN2NoPunchSecond].field == 10093);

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

std::uint16_t ReaderFieldId(const SettingsContext* context, ReaderSlot slot) {
    if (!ValidSlot(slot)) {
        return 0;
    }
    const ReaderRow& row = kReaderRows[slot];
    if (row.fieldOnLctModels != 0 && !HasOwnTray5(GetModelKindNumber(context))) {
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
    return context ? GetItemValue(context, 127) : 0;
}

std::uint64_t ReadChapterTray(const SettingsContext* context) {
    return context ? GetItemValue(context, 1003) : 0;
}

std::uint64_t ReadReverseCoverInputTray(const SettingsContext* context) {
    return context ? GetItemValue(context, 408) : 0;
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
