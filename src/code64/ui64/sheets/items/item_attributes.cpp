// The one-time set-up of a context's fields and controls before its pages bind them: attribute
// words, control flags, the preset value map, shared settings and places, the picture
// descriptors, and the work fields that alias devmode fields.
#include "sheets/items/item_support.h"
#include "sheets/items/page_items.h"

#include <array>
#include <atomic>
#include <iterator>
#include <mutex>

namespace gryn::ui {

namespace {

// --- Step 1: the fields' attribute words.

constexpr std::uint64_t kAttributeListed = 0x1030000;
constexpr std::uint64_t kAttributeMargin = 0x80000000;
constexpr std::uint64_t kAttributeOutputOption = 0x100000;

struct FieldRun {
    FieldId first;
    FieldId last;
};
constexpr FieldRun kListedFields[] = {
    {FieldId::dmOrientation, FieldId::dmOrientation},
    {FieldId::dmPaperSize, FieldId::dmPaperSize},
    {FieldId::dmDefaultSource, FieldId::dmDefaultSource},
    {FieldId::vdmOutPaperSize, FieldId::vdmOutPaperSize},
    {FieldId::vdmMediaType, FieldId::vdmMediaType},
    {FieldId::vdmFuncSelectScale, FieldId::vdmFuncSelectNup},
    {FieldId::vdmFuncSelectDuplex, FieldId::vdmFuncSelectDuplex},
    {FieldId::vdmFuncSelectFold, FieldId::vdmFuncSelectFold},
    {FieldId::vdmNUPPOSTKind, FieldId::vdmNUPPOSTKind},
    {FieldId::vdmDuplexType, FieldId::vdmDuplexType},
    {FieldId::vdmPrnMethod, FieldId::vdmPrnMethod},
    {FieldId::vdmFoldType, FieldId::vdmFoldType},
    {FieldId::vdmMemoryType, FieldId::vdmSourceOptionTypeDuplex},
    {FieldId::vdmSourceOptionTypeLCT1, FieldId::vdmSourceOptionTypeLCT1},
    {FieldId::vdmSourceOptionTypeBank, FieldId::vdmSourceOptionTypeManual},
    {FieldId::vdmSourceOptionType1Step, FieldId::vdmSourceOptionType1Step},
    {FieldId::vdmOutputOptionTypeOutside, FieldId::vdmOutputOptionTypeFin1000},
    {FieldId::vdmOutputOptionTypeUpperBin, FieldId::vdmOutputOptionTypeFinBF},
    {FieldId::vdmOutputOptionTypeRemote, FieldId::vdmOutputOptionTypeRemote},
    {FieldId::vdmOutputOptionTypeTelLine4, FieldId::vdmOutputOptionTypeHDD},
    {FieldId::vdmTrayOrient0, FieldId::vdmTray32PaperExt3}, // tray orientations and tray papers
    {FieldId::vdmOutputOption3TypeFoldingUnit, FieldId::vdmOutputOption3TypeFoldingUnit},
};
// The shift, binding and creep margins.
constexpr FieldRun kMarginFields[] = {
    {FieldId::vdmShiftMarginX, FieldId::vdmMarginEven},
    {FieldId::vdmCreepMarginInside, FieldId::vdmCreepMarginOutside},
};
constexpr FieldId kOutputOptionFields[] = {FieldId::vdmOutputOptionTypeRemote,
                                           FieldId::vdmOutputOptionTypeHDD};

void AddAttributes(SettingsContext* context, FieldId id, std::uint64_t bits) {
    if (FieldDescriptor* d = FindField(context, id)) {
        SetFieldUiAttributes(d, GetFieldUiAttributes(d) | bits);
    }
}

void SetFieldAttributes(SettingsContext* context) {
    ClearFieldUiAttributes(context);
    for (const FieldRun& run : kListedFields) {
        for (unsigned id = FieldNumber(run.first); id <= FieldNumber(run.last); ++id) {
            AddAttributes(context, FieldIdOf(id), kAttributeListed);
        }
    }
    for (const FieldRun& run : kMarginFields) {
        for (unsigned id = FieldNumber(run.first); id <= FieldNumber(run.last); ++id) {
            AddAttributes(context, FieldIdOf(id), kAttributeMargin);
        }
    }
    for (FieldId id : kOutputOptionFields) {
        AddAttributes(context, id, kAttributeOutputOption);
    }
}

// --- Step 2: the controls' flags, by control id on every page.

struct FlagRule {
    std::uint16_t controlId;
    std::int16_t pageId; // 0: every page
    std::uint32_t flags;
    bool replace; // the flags become the word; else they are added
};
constexpr FlagRule kFlagRules[] = {
    {2032, 0, 0x100000, true},   {2041, 0, 0x100000, true},   {2100, 0, 0x10000, true},
    {2102, 0, 0x20000, true},    {2895, 0, 0x1000000, true},  {2038, 0, 0x2000000, false},
    {2080, 0, 0x2000000, false}, {2097, 0, 0x2000000, false}, {2115, 0, 0x2000000, false},
    {2715, 0, 0x2000000, false}, {2923, 0, 0x2000000, false}, {3115, 0, 0x2000000, false},
    {2263, 0, 0x200000, false},  {2266, 0, 0x200000, false},  {2269, 0, 0x200000, false},
    {2272, 0, 0x200000, false},  {2274, 0, 0x200000, false},  {2276, 0, 0x200000, false},
    {2322, 0, 0x200000, false},  {2325, 0, 0x200000, false},  {2328, 0, 0x200000, false},
    {2344, 0, 0x200000, false},  {2419, 0, 0x200000, false},  {2421, 0, 0x200000, false},
    {2470, 0, 0x200000, false},  {2602, 0, 0x200000, false},  {2649, 0, 0x200000, false},
    {2935, 0, 0x200000, false},  {2953, 0, 0x200000, false},  {2956, 0, 0x200000, false},
    {2965, 0, 0x200000, false},  {3031, 0, 0x200000, false},  {3034, 0, 0x200000, false},
    {3037, 0, 0x200000, false},  {2341, 0, 0x400000, false},  {2586, 0, 0x400000, false},
    {2243, 0, 0x800000, false},  {2423, 0, 0x800000, false},  {2532, 0, 0x800000, false},
    {2988, 0, 0x800000, false},  {2996, 0, 0x800000, false},  {2999, 0, 0x800000, false},
    {3003, 0, 0x800000, false},  {3006, 0, 0x800000, false},  {3058, 0, 0x800000, false},
    {3059, 0, 0x800000, false},  {3107, 0, 0x800000, false},  {2667, 1039, 0x800000, false},
};
// Kind 47 lists that show images only.
constexpr std::uint16_t kImageListKind = 47;
constexpr std::uint16_t kImageLists[] = {2085, 2087, 2100, 2102, 2895, 2941, 2457};
constexpr std::uint32_t kFlagImageList = 0x8000000;
// Lists (kinds 42-49) that are not rebuilt when their rules change.
constexpr std::uint16_t kKeptLists[] = {2164, 2036, 2078, 2095, 2921, 3112, 2109, 2713, 2134, 2384};
constexpr std::uint32_t kFlagKeptList = 0x4000000;
// Controls without context help in the document sheets (work setting 718 is 0).
constexpr PageControlPair kNoHelpControls[] = {{1025, 2361}, {4027, 3085}};
constexpr std::uint32_t kFlagNoHelp = 0x20000000;
constexpr FieldId kSheetKindWorkByte = FieldIdOf(718);
constexpr std::int16_t kLockPage = 4031;

template <typename T, std::size_t N> bool Contains(const T (&list)[N], T value) {
    for (const T& v : list) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

void SetControlFlags(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    const auto id = static_cast<std::uint16_t>(control->controlId);
    for (const FlagRule& rule : kFlagRules) {
        if (rule.controlId == id && (rule.pageId == 0 || rule.pageId == page->pageId)) {
            control->flags = rule.replace ? rule.flags : control->flags | rule.flags;
        }
    }
    if (control->kind == kImageListKind && Contains(kImageLists, id)) {
        control->flags |= kFlagImageList;
    }
    if (control->kind >= 42 && control->kind <= 49 && Contains(kKeptLists, id)) {
        control->flags |= kFlagKeptList;
    }
    for (const PageControlPair& pair : kNoHelpControls) {
        if (pair.pageId == page->pageId && pair.controlId == id &&
            GetContextWorkByte(context, kSheetKindWorkByte) == 0) {
            control->flags |= kFlagNoHelp;
        }
    }
    // A control of the lock page with a lock message can be locked by the setting lock.
    if (page->pageId == kLockPage && control->enableMarker != 0) {
        control->lockFlags |= kControlLockedBySettingLock;
    }
    if (IsSecretControl(context, control)) {
        control->flags |= kControlFlagSecret;
    }
}

void ForEachControl(SettingsContext* context, void (*step)(SettingsContext*, PageRecord*, ControlRecord*)) {
    for (int p = 0; p < ContextPageCount(context); ++p) {
        PageRecord* page = ContextPageAt(context, p);
        for (int c = 0; c < page->controlCount; ++c) {
            step(context, page, &page->controls[c]);
        }
    }
}

// --- Steps 3-5 and 8: value maps, shared settings and shared places.

ControlRecord* PairControl(SettingsContext* context, const PageControlPair& pair) {
    PageRecord* page = FindPageById(context, static_cast<std::int16_t>(pair.pageId));
    return page ? FindControlById(context, page, static_cast<std::int16_t>(pair.controlId)) : nullptr;
}

constexpr PageControlPair kPresetMaintenanceList{1007, 2139};

// The second control of a row shows the setting of the first.
struct SharedSetting {
    PageControlPair source;
    PageControlPair target;
};
constexpr SharedSetting kSharedSettings[] = {
    {{1002, 2036}, {1003, 2078}}, {{1002, 2036}, {1004, 2095}}, {{1002, 2036}, {4016, 2921}},
    {{1002, 2036}, {4030, 3112}}, {{1002, 2036}, {1005, 2109}}, {{1002, 2036}, {1042, 2713}},
    {{1007, 2145}, {1001, 2408}}, {{1007, 2145}, {1032, 2452}}, {{1007, 2146}, {1032, 2453}},
    {{1021, 2281}, {1033, 2455}}, {{4004, 2289}, {4004, 2385}}, {{1009, 2380}, {1009, 2385}},
    {{4004, 2290}, {4004, 2384}}, {{1009, 2382}, {1009, 2384}},
};
// The preset name and help fields, which belong to the layout set.
constexpr PageControlPair kLayoutNameFields[] = {{1007, 2145}, {1007, 2146}};
// The preset name fields of the pages, kept at the place of the maintenance page's name field.
constexpr PageControlPair kPresetNameSource{1007, 2145};
constexpr PageControlPair kPresetNameFields[] = {{1002, 2388}, {1003, 2389}, {1004, 2390}, {4016, 2924},
                                                 {4030, 3113}, {1005, 2391}, {1042, 2733}};
// The inch controls of the custom size page share the places of the millimetre controls.
constexpr SharedSetting kFreeSizePlaces[] = {{{1017, 2220}, {1017, 2392}},
                                             {{1017, 2221}, {1017, 2393}},
                                             {{1017, 2224}, {1017, 2394}},
                                             {{1017, 2225}, {1017, 2395}}};

// Binds the target control to the source control's setting: its record takes the source's field
// (and node), so that the pages keep that binding.
void ShareSetting(SettingsContext* context, const SharedSetting& shared) {
    ControlRecord* source = PairControl(context, shared.source);
    ControlRecord* target = PairControl(context, shared.target);
    FieldDescriptor* field = source ? ControlField(context, source) : nullptr;
    if (!target || !field) {
        return;
    }
    target->field = field;
    target->node = ControlNode(context, source);
}

// The target control's field row takes the place and value type of the source control's field.
void SharePlace(SettingsContext* context, const PageControlPair& sourcePair,
                const PageControlPair& targetPair) {
    ControlRecord* source = PairControl(context, sourcePair);
    ControlRecord* target = PairControl(context, targetPair);
    FieldDescriptor* from = source ? ControlField(context, source) : nullptr;
    FieldDescriptor* to = target ? ControlField(context, target) : nullptr;
    if (from && to && from != to) {
        AliasFieldPlace(to, from);
    }
}

void LinkSettings(SettingsContext* context) {
    UsePresetValueMap(FindField(context, FieldId::vdmPresetNo));
    if (ControlRecord* list = PairControl(context, kPresetMaintenanceList)) {
        UsePresetValueMap(ControlField(context, list));
    }
    for (const SharedSetting& shared : kSharedSettings) {
        ShareSetting(context, shared);
    }
    for (const PageControlPair& pair : kLayoutNameFields) {
        if (ControlRecord* control = PairControl(context, pair)) {
            SetFieldLayoutBits(context, ControlField(context, control), 1);
        }
    }
    for (const PageControlPair& pair : kPresetNameFields) {
        SharePlace(context, kPresetNameSource, pair);
    }
    for (const SharedSetting& shared : kFreeSizePlaces) {
        SharePlace(context, shared.source, shared.target);
    }
}

// --- Step 9: work fields that alias devmode fields.

struct FieldAlias {
    FieldId work;
    FieldId devmode;
};
constexpr FieldAlias kWorkAliases[] = {
    {FieldId::wdmNUPType, FieldId::vdmNUPType},
    {FieldId::wdmDuplexType, FieldId::vdmDuplexType},
    {FieldId::wdmPunchType, FieldId::vdmPunchType},
    {FieldId::wdmStapleType, FieldId::vdmStapleType},
    {FieldId::wdmFoldType, FieldId::vdmFoldType},
    {FieldId::wdmCopyProtectTileMask, FieldId::vdmCopyProtectTileMask},
    {FieldId::wdmPaperFreeSizeOrient2, FieldId::vdmPaperFreeSizeOrient},
    {FieldId::wdmPaperFreeSizeOrient3, FieldId::vdmPaperFreeSizeOrient},
    {FieldId::wdmPrintFreeSizeOrient2, FieldId::vdmPrintFreeSizeOrient},
    {FieldId::wdmPrintFreeSizeOrient3, FieldId::vdmPrintFreeSizeOrient},
    {FieldId::wdmFreeSizeOrient2, FieldId::wdmFreeSizeOrient},
    {FieldId::wdmFreeSizeOrient3, FieldId::wdmFreeSizeOrient},
};

void AliasWorkFields(SettingsContext* context) {
    for (const FieldAlias& alias : kWorkAliases) {
        AliasFieldPlace(FindField(context, alias.work), FindField(context, alias.devmode));
    }
}

// --- Steps 6 and 7: the picture descriptors.
//
// The descriptors are library data shared by every context: they are converted once, on the
// first context that sets up, and only read afterwards. Converting them again (a second context,
// or two sheets set up on two threads at once) would read field ids as control and item ids.

constexpr std::int16_t kSamplePage = 1038;
constexpr std::int16_t kSamplePicture = 2249;
constexpr std::int16_t kPreviewPage = 1002;
constexpr std::int16_t kPreview = 2039;
constexpr PageControlPair kPreviewUsers[] = {{1001, 2001}, {1007, 2139}};

constexpr std::size_t kSampleWords = 9;   // type, two words, six field ids
constexpr std::size_t kPreviewWords = 15; // type, fourteen field ids
constexpr std::size_t kSampleFirstEntry = 3;
// The sample picture's adjustments: the controls of brightness and contrast; the other four have
// no control and take their default fields.
constexpr std::array<std::uint16_t, kSampleWords> kSampleSource = {1, 0, 0, 2264, 2267, 0, 0, 0, 0};
constexpr FieldId kSampleDefaults[] = {FieldId::vdmBrightness,    FieldId::vdmContrast,
                                       FieldId::vdmSaturation,    FieldId::vdmColorBalanceR,
                                       FieldId::vdmColorBalanceG, FieldId::vdmColorBalanceB};
// The preview's watermark items (model entry ids), in the painter's order; word 2 (the face name)
// is always wdmWmFontName.
constexpr std::array<std::uint16_t, kPreviewWords> kPreviewSource = {
    8, 1032, 0, 1036, 1038, 1040, 1042, 1048, 1045, 1065, 1067, 1023, 1024, 1025, 1026};
constexpr std::size_t kPreviewFontWord = 2;

std::once_flag gDescriptorsOnce;
std::array<std::uint16_t, kSampleWords> gSampleDescriptor{};
std::array<std::uint16_t, kPreviewWords> gPreviewDescriptor{};
std::atomic<bool> gDescriptorsReady{false};

// The source words: the control's own descriptor when it has one of the type, else the built-in.
template <std::size_t N>
std::array<std::uint16_t, N> SourceWords(const ControlRecord* control,
                                         const std::array<std::uint16_t, N>& builtIn) {
    std::array<std::uint16_t, N> words = builtIn;
    if (control && control->descriptor && control->descriptor[0] == builtIn[0]) {
        for (std::size_t i = 0; i < N; ++i) {
            words[i] = control->descriptor[i];
        }
    }
    return words;
}

std::uint16_t FieldNumberOfKey(SettingsContext* context, std::uint16_t key) {
    const FieldDescriptor* field = key ? FindFieldByKey(context, key) : nullptr;
    return field ? FieldNumber(DescriptorFieldId(field)) : 0;
}

void BuildDescriptors(SettingsContext* context) {
    PageRecord* samplePage = FindPageById(context, kSamplePage);
    const ControlRecord* sample = FindControlById(context, samplePage, kSamplePicture);
    gSampleDescriptor = SourceWords(sample, kSampleSource);
    for (std::size_t i = 0; i < std::size(kSampleDefaults); ++i) {
        std::uint16_t& word = gSampleDescriptor[kSampleFirstEntry + i];
        // A control id becomes the field of that control; an empty entry, or an id of no control
        // with a field, takes the default field of its place.
        const ControlRecord* control =
            word && samplePage ? FindControlById(context, samplePage, static_cast<std::int16_t>(word))
                               : nullptr;
        const FieldDescriptor* field = control ? ControlField(context, control) : nullptr;
        word = field ? FieldNumber(DescriptorFieldId(field)) : FieldNumber(kSampleDefaults[i]);
    }
    const ControlRecord* preview = FindControlById(context, FindPageById(context, kPreviewPage), kPreview);
    gPreviewDescriptor = SourceWords(preview, kPreviewSource);
    for (std::size_t i = 1; i < kPreviewWords; ++i) {
        gPreviewDescriptor[i] = i == kPreviewFontWord ? FieldNumber(FieldId::wdmWmFontName)
                                                      : FieldNumberOfKey(context, gPreviewDescriptor[i]);
    }
    gDescriptorsReady.store(true);
}

void UseDescriptors(SettingsContext* context) {
    std::call_once(gDescriptorsOnce, BuildDescriptors, context);
    if (ControlRecord* sample =
            FindControlById(context, FindPageById(context, kSamplePage), kSamplePicture)) {
        sample->descriptor = gSampleDescriptor.data();
    }
    for (const PageControlPair& pair : kPreviewUsers) {
        if (ControlRecord* control = PairControl(context, pair)) {
            control->descriptor = gPreviewDescriptor.data();
        }
    }
    for (int p = 0; p < ContextPageCount(context); ++p) {
        if (ControlRecord* preview = FindControlById(context, ContextPageAt(context, p), kPreview)) {
            preview->descriptor = gPreviewDescriptor.data();
        }
    }
}

} // namespace

void InitItemAttributes(SettingsContext* context) {
    if (!context || ContextPageCount(context) <= 0 || !BeginFieldUiSetup(context)) {
        return;
    }
    SetFieldAttributes(context);
    ForEachControl(context, SetControlFlags);
    LinkSettings(context);
    UseDescriptors(context);
    AliasWorkFields(context);
}

const std::uint16_t* SamplePictureDescriptor() {
    return gDescriptorsReady.load() ? gSampleDescriptor.data() : nullptr;
}

const std::uint16_t* PreviewDescriptor() {
    return gDescriptorsReady.load() ? gPreviewDescriptor.data() : nullptr;
}

} // namespace gryn::ui
