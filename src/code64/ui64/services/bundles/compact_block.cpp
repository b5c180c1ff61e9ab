// The compact settings block: its code maps, the apply of the codes under the rules and the
// capability bytes.
#include "bundles/compact_block.h"

#include "settings/engine/ui.h"

#include "names/field_dictionary.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>

namespace gryn::ui {

namespace {

// The items the block may write; a position is the item's bit in the change mask. The first is
// the private flags word (FieldId::vdmJobBinder).
constexpr FieldId kCompactItemList[] = {
    FieldId::vdmJobBinder,        FieldId::vdmDstResolutionW,  FieldId::vdmOutPaperSize,
    FieldId::vdmOutputTrayID,     FieldId::vdmFuncSelectScale, FieldId::vdmFuncSelectNup,
    FieldId::vdmFuncSelectDuplex, FieldId::vdmFuncSelectSort,  FieldId::vdmFuncSelectPunch,
    FieldId::vdmFuncSelectStaple, FieldId::vdmScaleType,       FieldId::vdmScaleH,
    FieldId::vdmNUPPOSTKind,      FieldId::vdmNUPType,         FieldId::vdmDuplexType,
    FieldId::vdmSortType,         FieldId::vdmPunchType,       FieldId::vdmStapleType,
    FieldId::vdmExtPrintArea,     FieldIdOf(0xFFFF),
};
constexpr std::uint32_t kCompactItemCount = std::size(kCompactItemList) - 1;
static_assert(kCompactItemCount == 19);

constexpr FinisherTrayRow kFinisherTrays[] = {
#include "tables/finisher_trays.inc"
    {FieldIdOf(0xFFFF), 0, 0},
};
constexpr std::uint32_t kFinisherRowCount = std::size(kFinisherTrays) - 1;
static_assert(kFinisherRowCount == 35);

// A code of a member byte and the value it stands for.
struct CodeValue {
    std::uint16_t code;
    std::uint16_t value;
};

// Codes 2-4 of duplex, sort and punch: the type that the function is switched on with (code 1
// switches it off).
constexpr CodeValue kDuplexTypes[] = {{2, 1}, {3, 2}, {4, 3}};
constexpr CodeValue kSortTypes[] = {{2, 1}, {3, 4}, {4, 6}};
constexpr CodeValue kPunchTypes[] = {{2, 1}, {3, 2}, {4, 3}};
constexpr CodeValue kStapleTypes[] = {{2, 34}, {3, 33}, {4, 50},  {5, 49},  {6, 50}, {7, 49},
                                      {8, 65}, {9, 67}, {10, 66}, {11, 50}, {12, 49}};
// Output trays; 5-13 give code + 10; 14 and 15 are the installed finisher's trays.
constexpr CodeValue kOutputTrays[] = {{1, 0}, {2, 2}, {3, 13}, {4, 4}, {16, 14}, {17, 1}};
constexpr std::uint8_t kTrayFinisherSecond = 14;
constexpr std::uint8_t kTrayFinisherFirst = 15;
constexpr CodeValue kResolutions[] = {{1, 400}, {2, 600}, {3, 1200}};
constexpr CodeValue kPrintAreas[] = {{1, 0}, {2, 1}};
constexpr CodeValue kOutPapers[] = {{1, 8},    {2, 9},    {3, 11},  {4, 70},  {5, 12}, {6, 13},
                                    {7, 88},   {8, 1},    {9, 5},   {10, 43}, {11, 6}, {12, 3},
                                    {13, 267}, {14, 268}, {15, 66}, {18, 269}};
// Scale codes: 0x4001 and the six after it stand for fixed percentages; any other non-zero code
// is the percentage itself.
constexpr std::uint16_t kScaleCodeBase = 0x4001;
constexpr std::uint16_t kScalePercents[] = {67, 70, 75, 80, 88, 100, 115};
// N-up codes 3-7: {kind, layout}; code 2 takes layout 1 in portrait, 3 in landscape.
struct NupCode {
    std::uint8_t code;
    std::uint16_t kind;
    std::uint16_t layout;
};
constexpr NupCode kNupCodes[] = {{3, 1, 2}, {4, 2, 33}, {5, 2, 34}, {6, 2, 37}, {7, 2, 38}};

// The capability bits: a value of a list sets bit `bit` of caps byte `byte`.
struct CapsBit {
    std::uint16_t value;
    std::uint8_t byte;
    std::uint8_t bit;
};
constexpr CapsBit kSortCaps[] = {{1, 2, 0x01}, {4, 2, 0x02}, {6, 2, 0x04}};
constexpr CapsBit kPunchCaps[] = {{1, 4, 0x01}, {2, 4, 0x02}, {3, 4, 0x04}};
constexpr CapsBit kStapleCaps[] = {{34, 5, 0x01}, {33, 5, 0x02}, {18, 5, 0x04}, {17, 5, 0x08},
                                   {2, 5, 0x10},  {1, 5, 0x20},  {65, 5, 0x40}, {67, 5, 0x80},
                                   {66, 6, 0x01}, {50, 6, 0x02}, {49, 6, 0x04}};
constexpr CapsBit kTrayCaps[] = {{0, 7, 0x01},  {2, 7, 0x02},  {13, 7, 0x04}, {4, 7, 0x08},  {15, 7, 0x10},
                                 {16, 7, 0x20}, {17, 7, 0x40}, {18, 7, 0x80}, {19, 8, 0x01}, {20, 8, 0x02},
                                 {21, 8, 0x04}, {22, 8, 0x08}, {23, 8, 0x10}, {14, 8, 0x80}};
constexpr CapsBit kOutPaperCaps[] = {{8, 13, 0x01},   {9, 13, 0x02},   {11, 13, 0x04}, {70, 13, 0x08},
                                     {12, 13, 0x10},  {13, 13, 0x20},  {88, 13, 0x40}, {1, 13, 0x80},
                                     {5, 14, 0x01},   {43, 14, 0x02},  {6, 14, 0x04},  {3, 14, 0x08},
                                     {267, 14, 0x10}, {268, 14, 0x20}, {66, 14, 0x40}, {269, 15, 0x02}};
constexpr CapsBit kResolutionCaps[] = {{400, 10, 0x01}, {600, 10, 0x02}, {1200, 10, 0x04}};
// Trays the caps table does not name: a finisher's second tray, else its first.
constexpr std::uint8_t kCapsFinisherSecond = 0x20;
constexpr std::uint8_t kCapsFinisherFirst = 0x40;

template <std::size_t N> bool Lookup(const CodeValue (&map)[N], std::uint32_t code, std::uint16_t* value) {
    for (const CodeValue& row : map) {
        if (row.code == code) {
            *value = row.value;
            return true;
        }
    }
    return false;
}

template <std::size_t N>
bool SetCapsBit(const CapsBit (&map)[N], std::uint32_t value, std::array<BYTE, kCompactBlockBytes>& caps) {
    for (const CapsBit& row : map) {
        if (row.value == value) {
            caps[row.byte] |= row.bit;
            return true;
        }
    }
    return false;
}

// The 32 bytes of a block field of an image (its devmode place); null for a null image.
BYTE* BlockOf(SettingsImage* image, FieldId field) {
    DevmodeFieldPlace place{};
    BYTE* bytes = SettingsImageDevmodeBytes(image);
    if (!bytes || !GetDevmodeFieldPlace(field, &place) || place.size != kCompactBlockBytes) {
        return nullptr;
    }
    return bytes + place.offset;
}

// Applies a function with a type: code 1 switches it off; a listed code switches it on and sets
// the type; 0 and unlisted codes leave both alone. The type is written only when the switch was.
template <std::size_t N>
void ApplySwitchedType(SettingsContext* context, std::uint32_t* mask, std::uint8_t code, FieldId switchField,
                       FieldId typeField, const CodeValue (&types)[N]) {
    if (code == 1) {
        *mask |= SetCompactItem(context, switchField, 0);
        return;
    }
    std::uint16_t type = 0;
    if (!Lookup(types, code, &type)) {
        return;
    }
    const std::uint32_t on = SetCompactItem(context, switchField, 1);
    if (on) {
        *mask |= on | SetCompactItem(context, typeField, type);
    }
}

template <std::size_t N>
void ApplyMapped(SettingsContext* context, std::uint32_t* mask, std::uint8_t code, FieldId field,
                 const CodeValue (&map)[N]) {
    std::uint16_t value = 0;
    if (Lookup(map, code, &value)) {
        *mask |= SetCompactItem(context, field, value);
    }
}

void ApplyOutputTray(SettingsContext* context, std::uint32_t* mask, std::uint8_t code) {
    std::uint16_t tray = 0;
    if (code >= 5 && code <= 13) {
        tray = static_cast<std::uint16_t>(code + 10);
    } else if (code == kTrayFinisherSecond || code == kTrayFinisherFirst) {
        // With no finisher installed the end row gives tray 0.
        const FinisherTrayRow* row = FindInstalledFinisherRow(context);
        tray = code == kTrayFinisherSecond ? row->second : row->first;
        if (tray == kNoFinisherTray) {
            return;
        }
    } else if (!Lookup(kOutputTrays, code, &tray)) {
        return;
    }
    *mask |= SetCompactItem(context, FieldId::vdmOutputTrayID, tray);
}

void ApplyScale(SettingsContext* context, std::uint32_t* mask, std::uint16_t code) {
    if (code == 0) {
        return;
    }
    std::int32_t percent = code;
    if (code >= kScaleCodeBase && code < kScaleCodeBase + std::size(kScalePercents)) {
        percent = kScalePercents[code - kScaleCodeBase];
    }
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    if (!GetFieldNumericRange(context, FieldId::vdmScaleH, &minimum, &maximum)) {
        return; // the model offers no scale
    }
    percent = percent < minimum ? minimum : percent > maximum ? maximum : percent;
    const std::uint32_t on = SetCompactItem(context, FieldId::vdmFuncSelectScale, 1);
    if (!on) {
        return;
    }
    *mask |= on;
    const std::uint32_t type = SetCompactItem(context, FieldId::vdmScaleType, 1);
    *mask |= type;
    // With scale type 1 the vertical scale follows the horizontal one in the write.
    if (type) {
        *mask |= SetCompactItem(context, FieldId::vdmScaleH, static_cast<std::uint32_t>(percent));
    }
}

void ApplyNup(SettingsContext* context, std::uint32_t* mask, std::uint8_t code) {
    if (code == 1) {
        *mask |= SetCompactItem(context, FieldId::vdmFuncSelectNup, 0);
        return;
    }
    std::uint16_t kind = 0;
    std::uint16_t layout = 0;
    if (code == 2) {
        kind = 1;
        layout = GetItemValue(context, FieldId::dmOrientation, nullptr) == 1 ? 1 : 3;
    } else {
        const NupCode* found = nullptr;
        for (const NupCode& row : kNupCodes) {
            if (row.code == code) {
                found = &row;
            }
        }
        if (!found) {
            return;
        }
        kind = found->kind;
        layout = found->layout;
    }
    const std::uint32_t on = SetCompactItem(context, FieldId::vdmFuncSelectNup, 1);
    if (on) {
        *mask |= on | SetCompactItem(context, FieldId::vdmNUPPOSTKind, kind);
        *mask |= SetCompactItem(context, FieldId::vdmNUPType, layout);
    }
}

// Writes the member codes into the context's items (the context holds the merged image); the
// change mask of what was written.
std::uint32_t ApplyMemberCodes(SettingsContext* context, const std::array<BYTE, kCompactBlockBytes>& member) {
    std::uint32_t mask = SetCompactItem(context, kCompactItemList[0], 0);
    ApplySwitchedType(context, &mask, member[kCompactDuplex], FieldId::vdmFuncSelectDuplex,
                      FieldId::vdmDuplexType, kDuplexTypes);
    const std::uint8_t sort = member[kCompactSort];
    ApplySwitchedType(context, &mask, sort, FieldId::vdmFuncSelectSort, FieldId::vdmSortType, kSortTypes);
    // Collation follows the sort function as the codes leave it, also where the sort byte leaves
    // the function alone (0 or a code of no sort type); not an item of the block.
    SetItemValue(context, FieldId::dmCollate,
                 GetItemValue(context, FieldId::vdmFuncSelectSort, nullptr) ? 1 : 0);
    ApplySwitchedType(context, &mask, member[kCompactPunch], FieldId::vdmFuncSelectPunch,
                      FieldId::vdmPunchType, kPunchTypes);
    ApplySwitchedType(context, &mask, member[kCompactStaple], FieldId::vdmFuncSelectStaple,
                      FieldId::vdmStapleType, kStapleTypes);
    ApplyOutputTray(context, &mask, member[kCompactOutputTray]);
    ApplyMapped(context, &mask, member[kCompactResolution], FieldId::vdmDstResolutionW, kResolutions);
    ApplyMapped(context, &mask, member[kCompactPrintArea], FieldId::vdmExtPrintArea, kPrintAreas);
    ApplyScale(context, &mask,
               static_cast<std::uint16_t>(member[kCompactScaleLow] | (member[kCompactScaleLow + 1] << 8)));
    ApplyNup(context, &mask, member[kCompactNup]);
    ApplyMapped(context, &mask, member[kCompactOutPaper], FieldId::vdmOutPaperSize, kOutPapers);
    return mask;
}

// Operations 2-4: the context's image reset to its defaults and/or updated from the device, then
// copied into the given image. A failed query puts both images back as they were.
int RunBlockOperation(SettingsContext* context, SettingsImage* image, std::uint8_t operation) {
    SettingsImage* own = GetSettingsImage(context);
    if (operation == kCompactReset) {
        DevmodeInitDefaults(context);
        CopySettingsImage(image, own);
        return 1;
    }
    SettingsImage* keptOwn = AllocSettingsImageCopy(own);
    SettingsImage* keptGiven = AllocSettingsImageCopy(image);
    int answer = 0;
    if (keptOwn && keptGiven) {
        if (operation == kCompactResetAndQuery) {
            DevmodeInitDefaults(context);
            ReloadPersistentSettings(ContextPrinterHandle(context), ReloadKind::kArea2, context);
            CopySettingsImage(image, own);
        }
        if (RunDeviceQueryForBlock(context)) {
            CopySettingsImage(image, own);
            answer = 1;
        } else {
            CopySettingsImage(own, keptOwn);
            CopySettingsImage(image, keptGiven);
        }
    }
    FreeSettingsImageCopy(keptOwn);
    FreeSettingsImageCopy(keptGiven);
    return answer;
}

// The values the rules allow for the field (its job variable); false when memory is short.
bool AllowedValues(SettingsContext* context, FieldId field, std::unique_ptr<std::uint32_t[]>* values,
                   std::uint32_t* count) {
    *count = 0;
    if (ItemListValues(context, FieldNumber(field), 0, nullptr, count) < 0) {
        return false;
    }
    if (*count == 0) {
        return true;
    }
    values->reset(new (std::nothrow) std::uint32_t[*count]);
    if (!*values) {
        return false;
    }
    std::uint32_t filled = 0;
    if (ItemListValues(context, FieldNumber(field), *count, values->get(), &filled) != 0 || filled > *count) {
        return false;
    }
    *count = filled;
    return true;
}

template <std::size_t N>
bool CapsFromValues(SettingsContext* context, FieldId field, const CapsBit (&map)[N],
                    std::array<BYTE, kCompactBlockBytes>& caps) {
    std::unique_ptr<std::uint32_t[]> values;
    std::uint32_t count = 0;
    if (!AllowedValues(context, field, &values, &count)) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        SetCapsBit(map, values[i], caps);
    }
    return true;
}

bool TrayCaps(SettingsContext* context, std::array<BYTE, kCompactBlockBytes>& caps) {
    caps[7] = 0x02; // tray 2 is always offered
    const std::int32_t count = ListAllowedOutputTrays(context, nullptr, 0);
    if (count <= 0) {
        return true;
    }
    std::unique_ptr<std::uint16_t[]> trays(new (std::nothrow) std::uint16_t[count]);
    if (!trays) {
        return false;
    }
    const std::int32_t filled = ListAllowedOutputTrays(context, trays.get(), count);
    for (std::int32_t i = 0; i < filled && i < count; ++i) {
        if (SetCapsBit(kTrayCaps, trays[i], caps)) {
            continue;
        }
        if (IsFinisherTrayId(trays[i], ' ')) {
            caps[8] |= kCapsFinisherSecond;
        } else if (IsFinisherTrayId(trays[i], 'F')) {
            caps[8] |= kCapsFinisherFirst;
        }
    }
    return true;
}

bool ResolutionCaps(SettingsContext* context, std::array<BYTE, kCompactBlockBytes>& caps) {
    const std::int32_t count = ListResolutions(context, nullptr, 0);
    if (count <= 0) {
        return true;
    }
    std::unique_ptr<std::int32_t[]> pairs(new (std::nothrow)
                                              std::int32_t[2 * static_cast<std::size_t>(count)]);
    if (!pairs) {
        return false;
    }
    const std::int32_t filled = ListResolutions(context, pairs.get(), count);
    for (std::int32_t i = 0; i < filled && i < count; ++i) {
        const std::int32_t x = pairs[2 * i];
        if (x == pairs[2 * i + 1] && x > 0) {
            SetCapsBit(kResolutionCaps, static_cast<std::uint32_t>(x), caps);
        }
    }
    return true;
}

} // namespace

const FieldId* GetCompactItemList(std::uint32_t* count) {
    if (count) {
        *count = kCompactItemCount;
    }
    return kCompactItemList;
}

const FinisherTrayRow* GetFinisherTrayTable(std::uint32_t* count) {
    if (count) {
        *count = kFinisherRowCount;
    }
    return kFinisherTrays;
}

std::uint32_t SetCompactItem(SettingsContext* context, FieldId id, std::uint64_t value) {
    for (std::uint32_t i = 0; i < kCompactItemCount; ++i) {
        if (kCompactItemList[i] != id) {
            continue;
        }
        FieldDescriptor* d = FindField(context, id);
        if (!d || CanSetFieldValueByNode(d, id, static_cast<std::uint32_t>(value), context) != 1) {
            return 0;
        }
        return SetItemValue(context, id, value) ? 1u << i : 0;
    }
    return 0;
}

void ApplyCompactItemRules(SettingsContext* context, std::uint32_t mask) {
    for (std::uint32_t i = 0; i < kCompactItemCount; ++i) {
        if (!(mask & (1u << i))) {
            continue;
        }
        if (const UiEntry* node = GetFieldNode(kCompactItemList[i], context)) {
            RunNodeTransacts(node, context);
        }
    }
}

const FinisherTrayRow* FindInstalledFinisherRow(SettingsContext* context) {
    for (std::uint32_t i = 0; i < kFinisherRowCount; ++i) {
        if (GetItemValue(context, kFinisherTrays[i].option, nullptr) != 0) {
            return &kFinisherTrays[i];
        }
    }
    return &kFinisherTrays[kFinisherRowCount];
}

int IsFinisherTrayId(std::uint16_t id, char selector) {
    if (id == kNoFinisherTray) {
        return 0;
    }
    for (std::uint32_t i = 0; i < kFinisherRowCount; ++i) {
        const FinisherTrayRow& row = kFinisherTrays[i];
        if ((selector == ' ' ? row.second : row.first) == id) {
            return 1;
        }
    }
    return 0;
}

std::int32_t CountFieldOptionsUi(SettingsContext* context, std::uint16_t* out, std::int32_t capacity,
                                 FieldId fieldId) {
    const UiEntry* node = GetFieldNode(fieldId, context);
    const UiOption* option = NodeOptionList(node);
    if (!option) {
        return -1;
    }
    FieldDescriptor* d = FindField(context, fieldId);
    std::int32_t count = 0;
    for (; option; option = NextNodeOption(option)) {
        // The option number (what the rules judge) and the item value it stands for.
        const std::uint64_t number = NodeOptionValue(option);
        const std::uint64_t code = MapOptionToValue(context, d, number);
        if (number > 0xFFFF || code > 0xFFFF) {
            return -1;
        }
        if (IsOptionDisabled(node, static_cast<std::uint16_t>(number), context)) {
            continue;
        }
        if (out && count < capacity) {
            out[count] = static_cast<std::uint16_t>(code);
        }
        ++count;
    }
    return count;
}

std::int32_t ListAllowedOutputTrays(SettingsContext* context, std::uint16_t* out, std::int32_t capacity) {
    return CountFieldOptionsUi(context, out, capacity, FieldId::vdmOutputTrayID);
}

std::int32_t ListResolutions(SettingsContext* context, std::int32_t* out, std::int32_t capacity) {
    return BuildResolutionList(context, out, out ? capacity : 0, ResolutionListForm::kPairs);
}

int RunDeviceQueryForBlock(SettingsContext* context) {
    return RunDeviceQuery(context, nullptr, DeviceQueryFlags::kNoWindow);
}

int ApplyCompactBlock(SettingsContext* context, SettingsImage* image) {
    SettingsImage* own = GetSettingsImage(context);
    const BYTE* block = BlockOf(image, FieldId::vdmVcomMember);
    if (!own || !block) {
        return 0;
    }
    std::array<BYTE, kCompactBlockBytes> member{};
    std::memcpy(member.data(), block, member.size());
    if (member[kCompactApplyFlag] != 1) {
        return 1;
    }
    SetContextMergeFlags(context, GetContextMergeFlags(context) | kCompactMergeFlag);
    const std::uint8_t operation = member[kCompactOperation];
    if (operation == kCompactReset || operation == kCompactQuery || operation == kCompactResetAndQuery) {
        return RunBlockOperation(context, image, operation);
    }
    // The codes are written into the context holding the given image's devmode, under the rules;
    // the result goes back into the given image and the context keeps its own settings. Only the
    // devmode is taken over: the merge's copy holds nothing else, and the rules read the device's
    // options from the context's own work areas.
    SettingsImage* kept = AllocSettingsImageCopy(own);
    if (!kept) {
        return 0;
    }
    if (image != own) {
        std::memcpy(SettingsImageDevmodeBytes(own), SettingsImageDevmodeBytes(image), GetDevmodeSize());
    }
    const std::uint32_t mask = ApplyMemberCodes(context, member);
    ApplyCompactItemRules(context, mask);
    RecalcDstResolution(own, context);
    GetEffectiveDuplex(own, context);
    if (image != own) {
        CopySettingsImage(image, own);
        CopySettingsImage(own, kept);
    }
    FreeSettingsImageCopy(kept);
    return 1;
}

int BuildCompactBlock(SettingsContext* context) {
    if (!GetSettingsImage(context)) {
        return 0;
    }
    std::array<BYTE, kCompactBlockBytes> caps{};
    caps[1] = HasDuplexUnit(context) ? 7 : 0;
    if (!CapsFromValues(context, FieldId::vdmSortType, kSortCaps, caps) ||
        !CapsFromValues(context, FieldId::vdmPunchType, kPunchCaps, caps) ||
        !CapsFromValues(context, FieldId::vdmStapleType, kStapleCaps, caps) ||
        !CapsFromValues(context, FieldId::vdmOutPaperSize, kOutPaperCaps, caps)) {
        return 0;
    }
    caps[3] = 3;
    if (!TrayCaps(context, caps) || !ResolutionCaps(context, caps)) {
        return 0;
    }
    caps[11] = 1;
    caps[12] = 0x3F;
    caps[16] = 0;
    caps[17] = 1;
    const std::array<BYTE, kCompactBlockBytes> cleared{};
    SetItemValues(context, {{FieldId::vdmVcomCaps, reinterpret_cast<std::uintptr_t>(caps.data())},
                            {FieldId::vdmVcomMember, reinterpret_cast<std::uintptr_t>(cleared.data())}});
    return 1;
}

} // namespace gryn::ui
