// Field value validators, their repairs, the member validators and the paper-size predicates, on
// the bundled example model, on hand-built entries and on a context without a model.
#include "context_fixture.h"
#include "propagation_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/change_propagation.h"
#include "settings/engine/validators.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

using gryn::test::FieldContext;
using gryn::test::TempMachine;

namespace {

// A context on the bundled example model (models/PRNDV171.GRD).
using ValidatorsOnExampleModelTest = gryn::test::ExampleContextTest;

// UI entries built by hand for cases the example model has no item for.
struct HandEntries {
    HandEntries() { model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription))); }
    ~HandEntries() { std::free(model); }
    HandEntries(const HandEntries&) = delete;
    HandEntries& operator=(const HandEntries&) = delete;

    UiEntry* Entry(std::uint16_t itemId, std::uint16_t type) {
        UiEntry& e = entries.emplace_back();
        e = UiEntry{};
        e.key = static_cast<std::int16_t>(entries.size());
        e.itemId = itemId;
        e.typeWord = type;
        e.next = model->header.entries;
        model->header.entries = &e;
        if (UiEntry** slot = HeaderItemSlot(&model->header, itemId)) {
            *slot = &e;
        }
        return &e;
    }
    void Options(UiEntry* e, std::initializer_list<std::uint16_t> values, std::int16_t defaultIndex = 0) {
        auto** link = reinterpret_cast<UiOption**>(&e->options);
        for (std::uint16_t v : values) {
            UiOption& o = options.emplace_back();
            o = UiOption{};
            o.value = v;
            *link = &o;
            link = &o.next;
        }
        e->defaultValue = defaultIndex;
    }
    // A rule record whose option is disabled or hidden by a constant Judge program.
    void OptionRule(UiEntry* e, std::int16_t option, bool disabled, bool hidden) {
        if (!e->rules) {
            ExclusiveRecord& x = exclusives.emplace_back();
            x = ExclusiveRecord{};
            x.key = e->key;
            e->rules = &x;
        }
        ItemRecord& item = items.emplace_back();
        item = ItemRecord{};
        item.optionValue = option;
        item.disabledJudge = disabled ? Program(1) : 0;
        item.hiddenJudge = hidden ? Program(1) : 0;
        item.next = reinterpret_cast<ItemRecord*>(e->rules->itemList);
        e->rules->itemList = reinterpret_cast<std::uint64_t>(&item);
    }
    std::uint64_t Program(std::int16_t constant) {
        programs.push_back({{kCellConstant, constant}, {kCellOperator, kOpEnd}});
        return reinterpret_cast<std::uint64_t>(programs.back().data());
    }

    ModelDescription* model = nullptr;
    std::deque<UiEntry> entries;
    std::deque<UiOption> options;
    std::deque<ExclusiveRecord> exclusives;
    std::deque<ItemRecord> items;
    std::deque<std::vector<JudgeCell>> programs;
};

// A context with the dictionary and images and the hand-built entries as its model.
struct HandContext : FieldContext {
    explicit HandContext(HandEntries& hand) {
        context.model = hand.model;
        EXPECT_EQ(AllocEvalStack(&context), 0);
    }
    ~HandContext() { FreeEvalStack(&context); }
};

using Validator = int (*)(std::uint16_t, std::uint32_t, SettingsContext*);

} // namespace

TEST_F(ValidatorsOnExampleModelTest, PlainFormsAcrossTheAnswerCodes) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint16_t, std::uint64_t>> settings;
        std::uint16_t field;
        std::uint32_t value;
        int expected;
    };
    const Case cases[] = {
        {"plain paper is offered (stored 1, option 10)", {}, FieldNumber(FieldId::vdmMediaType), 1, 1},
        {"a media value the value map does not know", {}, FieldNumber(FieldId::vdmMediaType), 3, 0},
        {"a tray value whose option the entry lacks (stored 2, option 5)", {}, 13, 2, 0},
        {"portrait through the value map", {}, FieldNumber(FieldId::dmOrientation), 1, 1},
        {"600 dpi is an option of the print quality", {}, FieldNumber(FieldId::dmPrintQuality), 600, 1},
        {"300 dpi is not", {}, FieldNumber(FieldId::dmPrintQuality), 300, 0},
        {"machine id has no model entry binding", {}, 35, 150, 2},
        {"dmDuplex has no model entry binding", {}, 16, 1, 2},
        {"a field id that does not exist", {}, 5000, 1, 2},
        {"field id 0", {}, 0, 1, 2},
        {"source paper length: known to the vocabulary, no OpenUI", {}, 40, 5, 3},
        {"brightness: known to the vocabulary, no OpenUI", {}, 138, 0, 3},
        {"scale below the Numeric range 25-400", {}, FieldNumber(FieldId::vdmScaleH), 24, 0},
        {"scale at the minimum", {}, FieldNumber(FieldId::vdmScaleH), 25, 1},
        {"scale at the maximum", {}, FieldNumber(FieldId::vdmScaleH), 400, 1},
        {"scale above the maximum", {}, FieldNumber(FieldId::vdmScaleH), 401, 0},
        {"copies 0 below the range 1-999", {}, FieldNumber(FieldId::dmCopies), 0, 0},
        {"Boolean duplex on", {}, 58, 1, 1},
        {"Boolean duplex 2", {}, 58, 2, 0},
        {"thick paper disabled without the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::vdmMediaType),
         257,
         0},
        {"thick paper with the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 1}},
         FieldNumber(FieldId::vdmMediaType),
         257,
         1},
        {"postcard disabled without the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         FieldNumber(FieldId::dmPaperSize),
         43,
         0},
        {"postcard with the manual tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 1}},
         FieldNumber(FieldId::dmPaperSize),
         43,
         1},
        {"1200 dpi hidden by toner save is not refused",
         {{FieldNumber(FieldId::vdmFuncSelectTonerSave), 1}},
         FieldNumber(FieldId::dmPrintQuality),
         1200,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [field, value] : c.settings) {
            SetItemValue(context_, FieldIdOf(field), value);
        }
        EXPECT_EQ(IsFieldValueAllowed(FieldIdOf(c.field), c.value, context_), c.expected);
        EXPECT_EQ(IsFieldValueInRange(FieldIdOf(c.field), c.value, context_), c.expected);
    }
    // Without a context every field is unknown.
    EXPECT_EQ(IsFieldValueAllowed(FieldId::vdmMediaType, 1, nullptr), 2);
    EXPECT_EQ(CheckFieldValueEx(FieldId::vdmMediaType, 1, nullptr), 2);
}

TEST_F(ValidatorsOnExampleModelTest, CheckFieldValueExRepairsRefusedValues) {
    SetItemValue(context_, FieldId::vdmSourceOptionTypeManual, 0);
    // An allowed value is left alone.
    SetItemValue(context_, FieldId::vdmMediaType, 1);
    EXPECT_EQ(CheckFieldValueEx(FieldId::vdmMediaType, 1, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmMediaType)), 1u);

    // A disabled postcard takes the model default, A4 (option 41, stored 9).
    SetItemValue(context_, FieldId::dmPaperSize, 43);
    EXPECT_EQ(CheckFieldValueEx(FieldId::dmPaperSize, 43, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPaperSize)), 9u);

    // Merge flag 0x80000 keeps a disabled value, but not one the options lack.
    context_->work->mergeFlags = DevmodeMergeFlags::kKeepDisabledValue;
    SetItemValue(context_, FieldId::dmPaperSize, 43);
    EXPECT_EQ(CheckFieldValueEx(FieldId::dmPaperSize, 43, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPaperSize)), 43u);
    SetItemValue(context_, FieldId::vdmMediaType, 3);
    EXPECT_EQ(CheckFieldValueEx(FieldId::vdmMediaType, 3, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmMediaType)), 1u);

    // Without the clamp flag a refused scale takes the default 100.
    context_->work->mergeFlags = DevmodeMergeFlags::kNone;
    SetItemValue(context_, FieldId::vdmScaleH, 10);
    EXPECT_EQ(CheckFieldValueEx(FieldId::vdmScaleH, 10, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleH)), 100u);
}

TEST_F(ValidatorsOnExampleModelTest, ScaleClampUnderMergeFlag) {
    context_->work->mergeFlags = DevmodeMergeFlags::kClampScale;
    const struct {
        std::uint32_t value;
        std::uint64_t expected;
    } cases[] = {{10, 25}, {500, 400}, {0xFFFFFFFF, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SetItemValue(context_, FieldId::vdmScaleH, 200);
        EXPECT_EQ(CheckFieldValueEx(FieldId::vdmScaleH, c.value, context_), 1);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleH)), c.expected);
    }
    // A refused value inside the range takes the default; other fields are reset, not clamped.
    FieldDescriptor* scale = FindField(context_, FieldId::vdmScaleH);
    for (std::uint32_t inside : {25u, 150u, 400u}) {
        SetItemValue(context_, FieldId::vdmScaleH, 200);
        ClampScaleOrResetDefault(context_, scale, FieldId::vdmScaleH, inside);
        EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleH)), 100u) << inside;
    }
    SetItemValue(context_, FieldId::dmCopies, 0);
    EXPECT_EQ(CheckFieldValueEx(FieldId::dmCopies, 5000, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 1u);
    ClampScaleOrResetDefault(context_, nullptr, FieldId::vdmScaleH, 10); // nothing to write
}

TEST_F(ValidatorsOnExampleModelTest, CheckFieldValueRangeExRepairs) {
    // A refused orientation of the mapped PickOne entry answers whether the map knows the value;
    // nothing is changed.
    SetItemValue(context_, FieldId::dmOrientation, 2);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::dmOrientation, 3, context_), 0);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmOrientation)), 2u);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::dmOrientation, 1, context_), 1);

    // A mapped value whose option a rule disables still counts as known to the map.
    SetItemValue(context_, FieldId::vdmSourceOptionTypeManual, 0);
    SetItemValue(context_, FieldId::dmPaperSize, 43);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::dmPaperSize, 43, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPaperSize)), 43u);

    // Fields without a value map are reset to the model default; the merge flags play no part.
    context_->work->mergeFlags = DevmodeMergeFlags::kClampScale | DevmodeMergeFlags::kKeepDisabledValue;
    SetItemValue(context_, FieldId::vdmScaleH, 10);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmScaleH, 10, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmScaleH)), 100u);
    SetItemValue(context_, FieldId::dmPrintQuality, 300);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::dmPrintQuality, 300, context_), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPrintQuality)), 600u);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmSrcPaperLengthDot, 5, context_), 3);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmMachineID, 5, context_), 2);
}

TEST_F(ValidatorsOnExampleModelTest, MemberValidatorsAskTheModelFirst) {
    SetItemValue(context_, FieldId::vdmSourceOptionTypeManual, 0);
    // The model describes the default source, the paper, the print quality, orientation and
    // colour: its answer wins over the built-in ranges.
    EXPECT_EQ(IsDefaultSourceValid(7, context_), 1);
    EXPECT_EQ(IsDefaultSourceValid(2, context_), 0);
    EXPECT_EQ(IsPaperSizeInModel(9, context_), 1);
    EXPECT_EQ(IsPaperSizeInModel(43, context_), 0); // postcard disabled by a rule
    EXPECT_EQ(IsPrintQualityValid(1200, context_), 1);
    EXPECT_EQ(IsPrintQualityValid(300, context_), 0);
    EXPECT_EQ(IsOrientationValid(2, context_), 1);
    EXPECT_EQ(IsOrientationValid(3, context_), 0);
    EXPECT_EQ(IsColorValid(2, context_), 1);
    EXPECT_EQ(IsColorValid(3, context_), 0);
    // dmDuplex and dmMediaType have no model entry binding: the built-in ranges decide.
    EXPECT_EQ(IsDuplexValid(3, context_), 1);
    EXPECT_EQ(IsDuplexValid(4, context_), 0);
    EXPECT_EQ(IsMediaTypeValid(260, context_), 1);
}

// The offer of the model, without its rules: a postcard that a rule disables is offered, a paper
// the model does not list is not; members the model does not describe take the built-in ranges
// (for the paper: IsPaperSizeBuiltIn).
TEST_F(ValidatorsOnExampleModelTest, PublicMembersOfferedWithoutTheRules) {
    SetItemValue(context_, FieldId::vdmSourceOptionTypeManual, 0);
    const std::pair<std::uint16_t, std::int16_t> offered[] = {{8, 43}, {8, 9}, {13, 4}, {7, 2}, {16, 3}};
    const std::pair<std::uint16_t, std::int16_t> refused[] = {{8, 66}, {8, 0},  {13, 2},
                                                              {7, 3},  {16, 4}, {14, 300}};
    for (const auto& [field, value] : offered) {
        EXPECT_EQ(IsPublicMemberOffered(FieldIdOf(field), static_cast<std::uint32_t>(value), context_), 1)
            << field << "=" << value;
    }
    for (const auto& [field, value] : refused) {
        EXPECT_EQ(IsPublicMemberOffered(FieldIdOf(field), static_cast<std::uint32_t>(value), context_), 0)
            << field << "=" << value;
    }
    EXPECT_EQ(IsFieldValueOffered(FieldId::dmPaperSize, 43, context_), kFieldValueAllowed);
    EXPECT_EQ(IsFieldValueInRange(FieldId::dmPaperSize, 43, context_), kFieldValueRefused);
    EXPECT_EQ(IsFieldValueOffered(FieldId::dmDuplex, 3, context_), kFieldNotInVocabulary);

    FieldContext f;
    EXPECT_EQ(IsPublicMemberOffered(FieldId::dmPaperSize, 9, f.get()), 1);
    EXPECT_EQ(IsPublicMemberOffered(FieldId::dmPaperSize, 119, f.get()), 0);
    EXPECT_EQ(IsPublicMemberOffered(FieldId::dmOrientation, static_cast<std::uint32_t>(-1), f.get()), 0);
}

// The example model offers the pictures of both sheet orientations: the N-up, duplex, staple and
// punch types reset to their defaults (portrait pictures) in landscape hold a value the model
// offers there too.
TEST_F(ValidatorsOnExampleModelTest, PictureItemsAreOfferedInBothOrientations) {
    for (std::uint64_t orientation : {1, 2}) {
        SetItemValue(context_, FieldId::dmOrientation, orientation);
        for (std::uint16_t field : {92, 94, 121, 120}) {
            ASSERT_EQ(ItemResetDefault(context_, FindField(context_, FieldIdOf(field))), 1);
            EXPECT_EQ(
                IsFieldValueOffered(FieldIdOf(field), static_cast<std::uint32_t>(Value(field)), context_),
                kFieldValueAllowed)
                << field << " in orientation " << orientation << ": " << Value(field);
        }
    }
}

TEST(ValidatorsTest, MemberValidatorsFallBackWithoutAModel) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();
    struct Case {
        const char* what;
        int answer;
        int expected;
    };
    const Case cases[] = {
        {"default source 7", IsDefaultSourceValid(7, c), 1},
        {"default source 15", IsDefaultSourceValid(15, c), 1},
        {"default source 16 (not listed)", IsDefaultSourceValid(16, c), 0},
        {"default source 256 (listed)", IsDefaultSourceValid(256, c), 1},
        {"default source 0", IsDefaultSourceValid(0, c), 0},
        {"orientation 1", IsOrientationValid(1, c), 1},
        {"orientation 2", IsOrientationValid(2, c), 1},
        {"orientation 3", IsOrientationValid(3, c), 0},
        {"paper size A4 without a model", IsPaperSizeInModel(9, c), 0},
        {"print quality 600", IsPrintQualityValid(600, c), 1},
        {"print quality 2400", IsPrintQualityValid(2400, c), 1},
        {"print quality 500", IsPrintQualityValid(500, c), 0},
        {"print quality -1", IsPrintQualityValid(-1, c), 0},
        {"duplex 1", IsDuplexValid(1, c), 1},
        {"duplex 0", IsDuplexValid(0, c), 0},
        {"colour 2", IsColorValid(2, c), 1},
        {"colour 3", IsColorValid(3, c), 0},
        {"TrueType 4", IsTTOptionValid(4, c), 1},
        {"TrueType 5", IsTTOptionValid(5, c), 0},
        {"ICM method 4", IsICMMethodValid(4, c), 1},
        {"ICM method 5", IsICMMethodValid(5, c), 0},
        {"ICM intent 2", IsICMIntentValid(2, c), 1},
        {"ICM intent 3", IsICMIntentValid(3, c), 0},
        {"media type 3", IsMediaTypeValid(3, c), 1},
        {"media type 4 (not listed)", IsMediaTypeValid(4, c), 0},
        {"media type 271 (listed)", IsMediaTypeValid(271, c), 1},
        {"dither type 10", IsDitherTypeValid(10, c), 1},
        {"dither type 5", IsDitherTypeValid(5, c), 0},
        {"dither type 0xFFFFFFFF", IsDitherTypeValid(0xFFFFFFFF, c), 0},
        {"null context uses the built-in range", IsDuplexValid(2, nullptr), 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.answer, k.expected) << k.what;
    }
}

TEST(ValidatorsTest, TypeWordsOfHandBuiltEntries) {
    TempMachine machine;
    HandEntries hand;
    UiEntry* media = hand.Entry(FieldNumber(FieldId::vdmMediaType), kUiTypeUnknown); // type word exactly 8192
    hand.Options(media, {10, 11});
    UiEntry* color = hand.Entry(15, kUiPickOne | kUiTypeUnknown); // consulted as PickOne
    hand.Options(color, {38, 39});
    UiEntry* quality = hand.Entry(FieldNumber(FieldId::dmPrintQuality), kUiPickOne | kUiIdentity);
    hand.Options(quality, {300, 600, 1200}, 1);
    hand.OptionRule(quality, 1200, false, true);
    hand.OptionRule(quality, 300, true, true);
    HandContext h(hand);
    SettingsContext* c = h.get();

    EXPECT_EQ(IsFieldValueAllowed(FieldId::vdmMediaType, 1, c), 3);
    EXPECT_EQ(CheckFieldValueEx(FieldId::vdmMediaType, 99, c), 3);
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmColor, 2, c), 1); // stored 2 stands for option 38
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmColor, 7, c), 0); // unknown to the value map
    EXPECT_EQ(IsFieldValueInRange(FieldId::dmColor, 7, c), 0);

    // Hidden: allowed by the full check and by the range check; disabled and hidden: refused.
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmPrintQuality, 1200, c), 1);
    EXPECT_EQ(IsFieldValueInRange(FieldId::dmPrintQuality, 1200, c), 1);
    EXPECT_EQ(
        CanSetFieldValue(FindField(c, FieldId::dmPrintQuality), FieldId::dmPrintQuality, 1200, c, quality),
        5);
    EXPECT_EQ(
        CanSetFieldValue(FindField(c, FieldId::dmPrintQuality), FieldId::dmPrintQuality, 300, c, quality), 4);
    EXPECT_EQ(IsFieldValueAllowed(FieldId::dmPrintQuality, 300, c), 0);
    EXPECT_EQ(IsFieldValueInRange(FieldId::dmPrintQuality, 300, c), 0);
    // A missing entry accepts any value.
    EXPECT_EQ(
        CanSetFieldValueCore(c, FindField(c, FieldId::dmPrintQuality), FieldId::dmPrintQuality, 7, nullptr),
        1);

    // A disabled value is reset to the default option (600) unless merge flag 0x80000 keeps it.
    SetItemValue(c, FieldId::dmPrintQuality, 300);
    EXPECT_EQ(CheckFieldValueEx(FieldId::dmPrintQuality, 300, c), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::dmPrintQuality), 600u);
    h.work->mergeFlags = DevmodeMergeFlags::kKeepDisabledValue;
    SetItemValue(c, FieldId::dmPrintQuality, 300);
    EXPECT_EQ(CheckFieldValueEx(FieldId::dmPrintQuality, 300, c), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::dmPrintQuality), 300u);
}

TEST(ValidatorsTest, PresetNumberRepair) {
    TempMachine machine;
    HandEntries hand;
    // The preset item offers only the codes of presets 0 and 1.
    UiEntry* preset = hand.Entry(FieldNumber(FieldId::vdmPresetNo), kUiPickOne);
    hand.Options(preset, {119, 120});
    HandContext h(hand);
    SettingsContext* c = h.get();

    const struct {
        std::uint32_t value;
        DevmodeMergeFlags flags;
        std::uint64_t expected; // vdmPresetNo afterwards, starting from 5
    } cases[] = {
        {0, DevmodeMergeFlags::kNone, 5},   // allowed (stored 0 is code 119)
        {120, DevmodeMergeFlags::kNone, 5}, // refused, but code 120 stands for preset 1
        {118, DevmodeMergeFlags::kNone, 5}, // code 118 stands for preset 255
        {100, DevmodeMergeFlags::kNone, 5}, // a preset number 0-127
        {200, DevmodeMergeFlags::kNone, 0}, // beyond the presets: option 0
        {200, DevmodeMergeFlags::kClampScale | DevmodeMergeFlags::kKeepDisabledValue, 0},
        {511, DevmodeMergeFlags::kNone, 5}, // low byte 0xFF
        {0x1000, DevmodeMergeFlags::kNone, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        h.work->mergeFlags = k.flags;
        SetItemValue(c, FieldId::vdmPresetNo, 5);
        EXPECT_EQ(CheckFieldValueEx(FieldId::vdmPresetNo, k.value, c), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmPresetNo), k.expected);
    }
    // The range form of a mapped pick field only asks the value map.
    SetItemValue(c, FieldId::vdmPresetNo, 5);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmPresetNo, 200, c), 0);
    EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmPresetNo, 15, c), 1); // known to the map (code 134)
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPresetNo), 5u);
}

TEST(ValidatorsTest, PresetNumberRepairOfTheRangeForm) {
    TempMachine machine;
    HandEntries hand;
    UiEntry* preset = hand.Entry(FieldNumber(FieldId::vdmPresetNo), kUiNumeric);
    NumericValueRecord range{};
    range.maximum = 15;
    preset->options = &range;
    HandContext h(hand);
    SettingsContext* c = h.get();
    const struct {
        std::uint32_t value;
        std::uint64_t expected;
    } cases[] = {{3, 5}, {120, 5}, {200, 0}, {255, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        SetItemValue(c, FieldId::vdmPresetNo, 5);
        EXPECT_EQ(CheckFieldValueRangeEx(FieldId::vdmPresetNo, k.value, c), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmPresetNo), k.expected);
    }
}

TEST(ValidatorsTest, OrientationUnderANonPickEntryIsReset) {
    TempMachine machine;
    HandEntries hand;
    UiEntry* orientation = hand.Entry(FieldNumber(FieldId::dmOrientation), kUiNumeric);
    NumericValueRecord range{};
    range.defaultValue = 1;
    range.minimum = 1;
    range.maximum = 2;
    orientation->options = &range;
    HandContext h(hand);
    SettingsContext* c = h.get();
    SetItemValue(c, FieldId::dmOrientation, 2);
    // 5 lies outside the Numeric range: refused, reset to the default (option 1, which the value
    // map does not name and so is stored as it stands) and answered as valid.
    EXPECT_EQ(IsOrientationValid(5, c), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::dmOrientation), 1u);
}

TEST(ValidatorsTest, PaperPredicatesAndReaders) {
    TempMachine machine;
    FieldContext f;
    SettingsContext* c = f.get();

    for (std::int16_t v : {384, 385, 393, 256, 448}) {
        EXPECT_EQ(IsFormIndexKnown(v, c), 1) << v;
        EXPECT_EQ(IsCustomPaperSize(v), 1) << v;
    }
    for (std::int16_t v : {0, 9, 383, 394, 1024, -1}) {
        EXPECT_EQ(IsFormIndexKnown(v), 0) << v;
        EXPECT_EQ(IsCustomPaperSize(v), 0) << v;
    }
    EXPECT_EQ(IsUserPaperSize(1024), 1);
    EXPECT_EQ(IsUserPaperSize(1023), 0);
    for (std::int16_t v : {-4, -3, -2, -1}) {
        EXPECT_EQ(IsPrintQualityConstant(v), 1) << v;
    }
    EXPECT_EQ(IsPrintQualityConstant(-5), 0);
    EXPECT_EQ(IsPrintQualityConstant(0), 0);
    EXPECT_EQ(IsPaperSizeBuiltIn(1), 1);
    EXPECT_EQ(IsPaperSizeBuiltIn(118), 1);
    EXPECT_EQ(IsPaperSizeBuiltIn(119), 0);
    EXPECT_EQ(IsPaperSizeBuiltIn(384), 1); // listed for dmPaperSize
    EXPECT_EQ(IsPaperSizeBuiltIn(0), 0);
    EXPECT_EQ(IsDefaultSourceBuiltIn(15), 1);
    EXPECT_EQ(IsDefaultSourceBuiltIn(16), 0);
    EXPECT_EQ(IsDefaultSourceBuiltIn(261), 1);
    EXPECT_EQ(AlwaysValid(0xFFFFFFFF), 1);

    // Rows of the user paper sizes selected as paper and output paper.
    EXPECT_EQ(GetPaperSizeIndex(c), -1);
    SetItemValue(c, FieldId::dmPaperSize, 385);
    EXPECT_EQ(GetPaperSizeIndex(c), 1);
    SetItemValue(c, FieldId::dmPaperSize, 256); // the custom paper size is not a user size row
    EXPECT_EQ(GetPaperSizeIndex(c), -1);
    SetItemValue(c, FieldId::vdmOutPaperSize, 393);
    EXPECT_EQ(GetOutputPaperSizeIndex(c), 9);
    EXPECT_EQ(GetPaperSizeIndex(nullptr), -1);
    EXPECT_EQ(GetOutputPaperSizeIndex(nullptr), -1);

    // The watermark id counts only while the watermark is on.
    SetItemValue(c, FieldId::vdmWmID, 7);
    EXPECT_EQ(GetWatermarkIdIfSelected(c), -1);
    SetItemValue(c, FieldId::vdmFuncSelectWaterMark, 1);
    EXPECT_EQ(GetWatermarkIdIfSelected(c), 7);
    EXPECT_EQ(GetWatermarkIdIfSelected(nullptr), -1);

    // The user macro index: the option of vdmUserPrintMacro (stored 34 is option 137) - 135.
    SetItemValue(c, FieldId::vdmUserPrintMacro, 34);
    EXPECT_EQ(GetUserMacroIndex(c), -1);
    SetItemValue(c, FieldId::vdmUseUserMacro, 2);
    EXPECT_EQ(GetUserMacroIndex(c), -1);
    SetItemValue(c, FieldId::vdmUseUserMacro, 1);
    EXPECT_EQ(GetUserMacroIndex(c), 2);
    EXPECT_EQ(GetUserMacroIndex(nullptr), -1);
}
