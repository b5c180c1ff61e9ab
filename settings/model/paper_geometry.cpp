// Paper geometry of the compiled model: printable areas, paper sizes, extents and the paper that
// matches a size.
#include "settings/model/paper_geometry.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/pages.h"
#include "settings/core/user_size_records.h"
#include "settings/core/settings_snapshot.h"
#include "settings/core/units.h"
#include "settings/model/value_checks.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "settings/model/user_size_steps.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr std::int16_t kCustomPaperSize = 256;
constexpr std::int16_t kCustomPrintSize = 448;
constexpr std::int16_t kLandscape = 2;
constexpr std::int32_t kFirstUserSize = 384;
constexpr std::int32_t kLastUserSize = 393;
// How much larger than a paper option a size may be and still match it (0.1 mm).
constexpr std::int32_t kSizeTolerance = 17;

// The paper entry: item 8's entry when it is a PickPage entry (only its options carry sizes and
// page records); null otherwise.
const UiEntry* PaperEntry(const SettingsContext* context) {
    const UiEntry* entry = LookupFieldNode(FieldId::dmPaperSize, context);
    if (!entry || (entry->typeWord & ~(kUiIdentity | kUiTypeUnknown)) != kUiPickPage) {
        return nullptr;
    }
    return entry;
}

} // namespace

// The options of a paper entry by value, and each option's page records grouped by resolution:
// a look-up reads a few contiguous rows instead of following the lists through the model.
struct PaperIndex {
    struct Option {
        std::uint16_t value;
        const UiOption* option;
        std::uint32_t recordsBegin; // the option's rows of records, by resolution, in list order
        std::uint32_t recordsEnd;
    };
    struct Record {
        std::uint16_t resolution;
        const PageValueRecord* record;
    };
    const UiEntry* entry = nullptr;
    const void* firstOption = nullptr; // the entry's list the index was made from
    std::vector<Option> options;       // ascending value, the first option of each value
    std::vector<Record> records;
};

namespace {

// The indexes of the paper entries of the loaded models, made at the first ask and freed with
// the models; the entries do not change while their model is loaded.
std::mutex g_paperIndexLock;
std::vector<std::unique_ptr<PaperIndex>>* g_paperIndexes = nullptr;

std::unique_ptr<PaperIndex> BuildPaperIndex(const UiEntry* entry) {
    auto index = std::make_unique<PaperIndex>();
    index->entry = entry;
    index->firstOption = entry->options;
    for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
        const auto begin = static_cast<std::uint32_t>(index->records.size());
        for (auto* r = static_cast<const PageValueRecord*>(option->list1); r; r = r->next) {
            index->records.push_back({static_cast<std::uint16_t>(r->resolution), r});
        }
        const auto end = static_cast<std::uint32_t>(index->records.size());
        std::stable_sort(index->records.begin() + begin, index->records.end(),
                         [](const PaperIndex::Record& a, const PaperIndex::Record& b) {
                             return a.resolution < b.resolution;
                         });
        index->options.push_back({static_cast<std::uint16_t>(option->value), option, begin, end});
    }
    std::stable_sort(
        index->options.begin(), index->options.end(),
        [](const PaperIndex::Option& a, const PaperIndex::Option& b) { return a.value < b.value; });
    index->options.erase(std::unique(index->options.begin(), index->options.end(),
                                     [](const PaperIndex::Option& a, const PaperIndex::Option& b) {
                                         return a.value == b.value;
                                     }),
                         index->options.end());
    return index;
}

// The index of the paper entry, kept with the context for its next ask; null when memory is short.
const PaperIndex* PaperIndexOf(const SettingsContext* context, const UiEntry* entry) {
    UiState* work = context->work;
    if (work && work->paperIndexEntry == entry && work->paperIndex &&
        work->paperIndex->firstOption == entry->options) {
        return work->paperIndex;
    }
    const PaperIndex* found = nullptr;
    try {
        std::lock_guard<std::mutex> guard(g_paperIndexLock);
        if (!g_paperIndexes) {
            g_paperIndexes = new std::vector<std::unique_ptr<PaperIndex>>();
        }
        for (const auto& index : *g_paperIndexes) {
            if (index->entry == entry && index->firstOption == entry->options) {
                found = index.get();
                break;
            }
        }
        if (!found) {
            g_paperIndexes->push_back(BuildPaperIndex(entry));
            found = g_paperIndexes->back().get();
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (work) {
        work->paperIndex = found;
        work->paperIndexEntry = entry;
    }
    return found;
}

// The entry's first option whose value (low 16 bits) is the one asked for, with its index row
// (null when the index could not be made); null for none.
const UiOption* FindPaperOption(const SettingsContext* context, const UiEntry* entry, std::uint16_t value,
                                const PaperIndex::Option** row = nullptr) {
    if (const PaperIndex* index = PaperIndexOf(context, entry)) {
        const auto it = std::lower_bound(
            index->options.begin(), index->options.end(), value,
            [](const PaperIndex::Option& option, std::uint16_t v) { return option.value < v; });
        if (it == index->options.end() || it->value != value) {
            return nullptr;
        }
        if (row) {
            *row = &*it;
        }
        return it->option;
    }
    for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
        if (static_cast<std::uint16_t>(option->value) == value) {
            return option;
        }
    }
    return nullptr;
}

// A record's condition holds when it has none or the field of its key has its option.
bool ConditionHolds(const SettingsContext* context, const PageValueRecord* record) {
    if (record->conditionKey == 0) {
        return true;
    }
    const FieldDescriptor* d = FindFieldByKey(context, static_cast<std::uint16_t>(record->conditionKey));
    return d && static_cast<std::uint16_t>(GetFieldOption(context, d)) ==
                    static_cast<std::uint16_t>(record->conditionValue);
}

bool SameOption(std::int16_t recordValue, std::uint64_t option) {
    return static_cast<std::uint16_t>(recordValue) == static_cast<std::uint16_t>(option);
}

void FillInfo(const PageValueRecord* record, bool turned, PaperRect* rect, PaperExtent* size) {
    const std::int32_t* n = record->numbers;
    const int x = turned ? 1 : 0;
    const int y = turned ? 0 : 1;
    if (rect) {
        *rect = {n[x], n[y], n[x] + n[x + 2], n[y] + n[y + 2]};
    }
    if (size) {
        *size = {n[4 + x], n[4 + y]};
    }
}

// The extent of the paper option, exchanged in landscape; false when the entry lacks it.
bool ExtentOfOption(const SettingsContext* context, const UiEntry* entry, std::uint64_t optionValue,
                    PaperExtent* extent) {
    const UiOption* option = FindPaperOption(context, entry, static_cast<std::uint16_t>(optionValue));
    if (!option) {
        return false;
    }
    if (GetItemValue(context, FieldId::dmOrientation) == static_cast<std::uint64_t>(kLandscape)) {
        *extent = {option->length, option->widthOrCount};
    } else {
        *extent = {option->widthOrCount, option->length};
    }
    return true;
}

// 1200-dpi dots of a user size to 0.1 mm; a negative count counts as 0.
std::int32_t DotsToTenthMm(std::int64_t dots) {
    if (dots <= 0) {
        return 0;
    }
    return static_cast<std::int32_t>(
        DotsToUnits(kUnitSelectTenthMm, static_cast<std::uint32_t>(dots), kUserSizeDpi));
}

PaperExtent ConvertedExtent(std::int64_t width, std::int64_t length) {
    return {DotsToTenthMm(width), DotsToTenthMm(length)};
}

// The extent that loading user size record k puts into the free-size fields, into *extent. The
// load runs inside a snapshot of the settings: the free-size fields, the size's own fields, their
// change marks and the modified word are put back, so asking for the extent changes no setting.
// False (nothing loaded) when the settings cannot be kept.
bool LoadedUserSize(SettingsContext* context, int k, PaperExtent* extent) {
    const SettingsSnapshotScope scope(context);
    if (!scope.Kept()) {
        return false;
    }
    GetUserSizeSteps().loadUserSize(context, k);
    *extent = ConvertedExtent(static_cast<std::int32_t>(GetItemValue(context, FieldId::wdmFreeSizeWidth)),
                              static_cast<std::int32_t>(GetItemValue(context, FieldId::wdmFreeSizeLength)));
    return true;
}

// User size record k after the custom size of paperId was copied into it.
PaperExtent CustomUserSize(SettingsContext* context, std::int16_t paperId, int k) {
    UserSizeFromCustom(context, paperId, k);
    std::int32_t width = 0;
    std::int32_t length = 0;
    UserSizeExtent(context, k, &width, &length);
    return ConvertedExtent(width, length);
}

PaperExtent Turned(const SettingsContext* context, PaperExtent extent) {
    if (GetItemValue(context, FieldId::dmOrientation) == static_cast<std::uint64_t>(kLandscape)) {
        return {extent.length, extent.width};
    }
    return extent;
}

// The size lies in [w, w + tolerance] x [l, l + tolerance].
bool WithinSize(std::int32_t width, std::int32_t length, std::int32_t w, std::int32_t l,
                std::int32_t tolerance) {
    return width >= w && width <= w + tolerance && length >= l && length <= l + tolerance;
}

// A paper the output paper may name: vdmOutPaperSize allows it, and it is no custom or user size.
bool IsMatchablePaper(SettingsContext* context, std::uint64_t paper) {
    const auto code = static_cast<std::int32_t>(static_cast<std::int16_t>(paper));
    if (code == kCustomPaperSize || (code >= kFirstUserSize && code <= kLastUserSize)) {
        return false;
    }
    const int allowed =
        IsFieldValueAllowed(FieldId::vdmOutPaperSize, static_cast<std::uint32_t>(paper), context);
    return allowed != kFieldValueRefused && allowed != kFieldNotInVocabulary && allowed != kFieldNoEntry;
}

} // namespace

int GetPaperInfo(SettingsContext* context, PaperRect* rect, PaperExtent* size, std::uint32_t paperOption) {
    const UiEntry* entry = PaperEntry(context);
    if (!entry) {
        return 0;
    }
    const std::uint64_t resolution = GetItemOption(context, FieldId::vdmDstResolutionW);
    const std::uint64_t orientation = GetItemOption(context, FieldId::dmOrientation);
    const PaperIndex::Option* row = nullptr;
    const UiOption* option = FindPaperOption(context, entry, static_cast<std::uint16_t>(paperOption), &row);
    if (!option) {
        return 0;
    }
    if (row) {
        // The option's records of the resolution, in list order: the same records the lists give.
        const PaperIndex* index = context->work->paperIndex;
        const auto* begin = index->records.data() + row->recordsBegin;
        const auto* end = index->records.data() + row->recordsEnd;
        const auto resolution16 = static_cast<std::uint16_t>(resolution);
        const auto* from =
            std::lower_bound(begin, end, resolution16,
                             [](const PaperIndex::Record& r, std::uint16_t v) { return r.resolution < v; });
        const auto* to = from;
        while (to != end && to->resolution == resolution16) {
            ++to;
        }
        for (const auto* r = from; r != to; ++r) {
            if (SameOption(r->record->orientation, orientation) && ConditionHolds(context, r->record)) {
                FillInfo(r->record, false, rect, size);
                return 1;
            }
        }
        for (const auto* r = from; r != to; ++r) {
            if (ConditionHolds(context, r->record)) {
                FillInfo(r->record, true, rect, size);
                return 1;
            }
        }
        return 0;
    }
    const auto* first = static_cast<const PageValueRecord*>(option->list1);
    // The record of this resolution and orientation, else one of this resolution read turned.
    for (const PageValueRecord* r = first; r; r = r->next) {
        if (SameOption(r->resolution, resolution) && SameOption(r->orientation, orientation) &&
            ConditionHolds(context, r)) {
            FillInfo(r, false, rect, size);
            return 1;
        }
    }
    for (const PageValueRecord* r = first; r; r = r->next) {
        if (SameOption(r->resolution, resolution) && ConditionHolds(context, r)) {
            FillInfo(r, true, rect, size);
            return 1;
        }
    }
    return 0;
}

int GetPaperExtentById(SettingsContext* context, PaperExtent* extent, FieldId fieldId) {
    const UiEntry* entry = PaperEntry(context);
    if (!entry || !extent) {
        return 0;
    }
    const std::uint64_t option =
        fieldId != kNoField
            ? GetItemOption(context, fieldId)
            : GetFieldOption(context, FindFieldByKey(context, static_cast<std::uint16_t>(entry->key)));
    return ExtentOfOption(context, entry, option, extent) ? 1 : 0;
}

int ComputeCurrentPaperExtent(SettingsContext* context, PaperExtent* extent) {
    const UiEntry* entry = PaperEntry(context);
    if (!entry || !extent) {
        return 0;
    }
    const FieldDescriptor* paperField = FindFieldByKey(context, static_cast<std::uint16_t>(entry->key));
    const auto paper = static_cast<std::int16_t>(GetFieldValue(context, paperField));
    if (IsCustomPaperSize(paper)) {
        return GetCurrentCustomPaperExtent(context, extent, paper);
    }
    return GetPaperExtentById(context, extent, kNoField);
}

int GetOutputPaperExtent(SettingsContext* context, PaperExtent* extent) {
    if (!context || !extent) {
        return 0;
    }
    const auto paper = static_cast<std::int16_t>(GetItemValue(context, FieldId::vdmOutPaperSize));
    if (IsUserPaperSize(paper)) {
        return ComputeCurrentPaperExtent(context, extent);
    }
    if (IsCustomPaperSize(paper)) {
        return GetOutputCustomPaperExtent(context, extent, paper);
    }
    // The model paper of the output paper size, as the paper field would map it; read without
    // putting the size into dmPaperSize, so no setting is marked as changed.
    const UiEntry* entry = PaperEntry(context);
    if (!entry) {
        return 0;
    }
    const FieldDescriptor* paperField = FindFieldByKey(context, static_cast<std::uint16_t>(entry->key));
    const std::uint64_t option =
        MapValueToOption(context, paperField, static_cast<std::uint32_t>(static_cast<std::int32_t>(paper)));
    return ExtentOfOption(context, entry, option, extent) ? 1 : 0;
}

int GetCurrentCustomPaperExtent(SettingsContext* context, PaperExtent* extent, std::int16_t paperId) {
    if (!context || !extent) {
        return 0;
    }
    const int k = MapPaperIdBack(paperId, context);
    const SettingsImage* image = context->image;
    const auto current = static_cast<std::int16_t>(GetItemValue(context, FieldId::dmPaperSize));
    if ((ReadMember32(image, kMemberFields) & kDmFieldPaperSize) && current != kCustomPaperSize) {
        UserSizeFromCustom(context, paperId, k);
        PaperExtent loaded{};
        if (!LoadedUserSize(context, k, &loaded)) {
            return 0;
        }
        *extent = Turned(context, loaded);
    } else if (GetItemValue(context, FieldId::vdmFuncSelectFreeShortOver) == 1) {
        *extent = Turned(context, CustomUserSize(context, paperId, k));
    } else {
        const PaperExtent members{ReadMember16(image, kMemberPaperWidth),
                                  ReadMember16(image, kMemberPaperLength)};
        *extent = ContextPolicyOf(context).userSizePaperRules.currentExtentTurnsMembers
                      ? Turned(context, members)
                      : members;
    }
    return 1;
}

int GetOutputCustomPaperExtent(SettingsContext* context, PaperExtent* extent, std::int16_t paperId) {
    if (!context || !extent) {
        return 0;
    }
    const int k = MapPaperIdBack(paperId, context);
    if (paperId == kCustomPrintSize) {
        *extent = CustomUserSize(context, paperId, k);
    } else if (!LoadedUserSize(context, k, extent)) {
        return 0;
    }
    // The rendering library's rule: the size turns with the orientation of its own row.
    FreeSizeRecord row{};
    if (ContextPolicyOf(context).userSizePaperRules.outputExtentByRowOrientation &&
        GetUserSizeRecord(context, k, &row) && row.orientation == kLandscape) {
        *extent = {extent->length, extent->width};
    }
    return 1;
}

std::int32_t FindPaperEntry(SettingsContext* context, std::int16_t width, std::int16_t length, int tolerant) {
    const UiEntry* entry = PaperEntry(context);
    if (!entry) {
        return 0;
    }
    const std::int32_t tolerance = tolerant ? kSizeTolerance : 0;
    const FieldDescriptor* paperField = FindField(context, FieldId::dmPaperSize);
    for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
        const std::int32_t w = option->widthOrCount;
        const std::int32_t l = option->length;
        if (!WithinSize(width, length, w, l, tolerance) && !WithinSize(length, width, w, l, tolerance)) {
            continue;
        }
        const std::uint64_t paper = MapOptionToValue(context, paperField, option->value);
        if (IsMatchablePaper(context, paper)) {
            return static_cast<std::int16_t>(paper);
        }
    }
    return 0;
}

int NodeSizeLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* minimum,
                   std::int32_t* maximum) {
    if (!context || !control || !minimum || !maximum) {
        return 0;
    }
    // The limits of the tray and orientation that the shown custom-size page edits.
    CustomSizeLimitsEvent page{control, 0, 0, 0};
    SendFeatureEvent(context, FeatureEvent::kCustomSizeLimits, &page);
    if (page.found != 0) {
        *maximum = ToDisplayUnit(context, kNoField, ToInt32Length(page.maximum));
        *minimum = ToDisplayUnit(context, kNoField, ToInt32Length(page.minimum));
        return 1;
    }
    // Else the value range of the control's Numeric node.
    const UiEntry* node = FindNodeByKey(control->entryId, context);
    if (!node || (node->typeWord & 0xFF) != kUiNumeric || !node->options) {
        return 0;
    }
    const auto* range = static_cast<const NumericValueRecord*>(node->options);
    RoundLimitsInwards(context, range->minimum, range->maximum, minimum, maximum);
    return 1;
}

void FreePaperIndexes() {
    std::lock_guard<std::mutex> guard(g_paperIndexLock);
    delete g_paperIndexes;
    g_paperIndexes = nullptr;
}
