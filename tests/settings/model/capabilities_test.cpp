// Capabilities in the device-capability formats: the example model's papers, trays and
// resolutions as tables, the number and range answers, bounded name slots and outputs, and
// queries that leave the settings as they found them.
#include "propagation_fixture.h"

#include "platform/winfile.h"
#include "settings/engine/engine_start.h"
#include "settings/core/font_blocks.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/model/capabilities.h"
#include "settings/model/model_image.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

using gryn::test::ExampleContextTest;
using gryn::test::FieldContext;
using gryn::test::Symbol;
using gryn::test::UserSizeRecords;

namespace {

// The resolution list is asked for in a form named by its word; a bare mode number does not build.
template <typename Form>
concept ListsResolutionsIn = requires(SettingsContext* c, Form form) {
    // Only checked for whether it compiles, never run, so the null output and the room of 0 do not
    // matter.
    BuildResolutionList(c, nullptr, 0, form);
};
static_assert(ListsResolutionsIn<ResolutionListForm>);
// Holds as long as the form is a scoped enumeration, which an integer does not convert to; with a
// plain integer parameter both would compile and this assertion would fail.
static_assert(!ListsResolutionsIn<int> && !ListsResolutionsIn<unsigned>);

// Not zero, so a slot that lacks its terminator is not mistaken for a terminated one.
constexpr WCHAR kUnwritten = 0xAAAA;

// The field of a model entry named in the example model.
std::uint16_t FieldOf(const char* entry) {
    const ModelEntry* row = ModelEntryByName(nullptr, entry);
    EXPECT_NE(row, nullptr) << entry;
    // A missing entry is reported by the check above and gives field 0, so the test goes on
    // without reading through a null pointer.
    return row ? FieldNumber(row->fieldId) : 0;
}

// The names of a list of slots, as UTF-8 for the expectations.
std::vector<std::string> SlotTexts(const std::vector<WCHAR>& slots, std::size_t width, std::int32_t count) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < count; ++i) {
        // Slot i starts at i times the width, whatever the length of the names before it, and is
        // read up to its NUL. A failed query's negative count gives no texts.
        texts.push_back(gryn::test::Utf8(slots.data() + static_cast<std::size_t>(i) * width));
    }
    return texts;
}

// Each helper asks twice, once into a buffer with room to spare and once with no buffer, and
// expects the same number, so the tests below check counting along with content.
class CapabilitiesTest : public ExampleContextTest {
  protected:
    void SetUp() override {
        ExampleContextTest::SetUp();
        UserSizeRecords::Install();
    }

    std::vector<std::uint16_t> Papers(std::uint16_t field) {
        std::vector<std::uint16_t> papers(64, 0xFFFF);
        const std::int32_t n = ListPaperSizes(context_, papers.data(), 64, FieldIdOf(field));
        // A failure is a negative number and becomes an empty list here; on success the vector is
        // cut to the entries written.
        papers.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(ListPaperSizes(context_, nullptr, 0, FieldIdOf(field)), n)
            << "counting gives the same answer";
        return papers;
    }
    std::vector<std::string> PaperNames(std::uint16_t field) {
        // One block holds 64 slots side by side, each of the fixed name width.
        std::vector<WCHAR> slots(64 * kPaperNameChars, kUnwritten);
        const std::int32_t n = ListPaperNames(context_, slots.data(), kPaperNameChars, 64, FieldIdOf(field));
        // The slot width is passed even when only counting: a width of 0 makes the names query
        // fail.
        EXPECT_EQ(ListPaperNames(context_, nullptr, kPaperNameChars, 0, FieldIdOf(field)), n);
        return SlotTexts(slots, kPaperNameChars, n);
    }
    std::vector<PaperExtent> PaperSizes(std::uint16_t field) {
        std::vector<PaperExtent> sizes(64);
        // The extents come in the order of the paper codes, so one index serves codes, names and
        // sizes.
        const std::int32_t n = ListPaperExtents(context_, sizes.data(), 64, FieldIdOf(field));
        sizes.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(ListPaperExtents(context_, nullptr, 0, FieldIdOf(field)), n);
        return sizes;
    }
    std::vector<std::uint16_t> Bins() {
        std::vector<std::uint16_t> bins(16);
        const std::int32_t n = ListTrayBins(context_, bins.data(), 16);
        bins.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        EXPECT_EQ(ListTrayBins(context_, nullptr, 0), n);
        return bins;
    }
    std::vector<std::string> BinNames() {
        std::vector<WCHAR> slots(16 * kBinNameChars, kUnwritten);
        const std::int32_t n = ListTrayNames(context_, slots.data(), kBinNameChars, 16);
        EXPECT_EQ(ListTrayNames(context_, nullptr, kBinNameChars, 0), n);
        return SlotTexts(slots, kBinNameChars, n);
    }
};

// A feature module of a test that answers one event with 1.
FeatureEvent g_answeredEvent{};
// A plain function cannot capture anything, so the event to answer is passed through the global
// above. For another event it returns 0 and leaves the argument alone; for the chosen one it
// writes 1 into the argument and returns 1.
std::int32_t AnswerEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event != g_answeredEvent) {
        return 0;
    }
    *static_cast<std::int32_t*>(argument) = 1;
    return 1;
}

} // namespace

// The three queries run separately and must agree by index: code, name and size at position i
// describe one paper.
TEST_F(CapabilitiesTest, PapersOfTheExampleModelAsATable) {
    // Records hold 1200ths of an inch and the queries answer in 0.1 mm: 9921 x 254 / 1200 is
    // 2099.9, given as 2100, and 14031 becomes 2970.
    UserSizeRecords::Get().rows[0] = {9921, 14031}; // 210 x 297 mm at 1200 dpi
    // 4724 x 254 / 1200 is 999.9, so the custom size appears as 1000 by 1000.
    UserSizeRecords::SetCustomSize(context_, 256, {4724, 4724});
    UserSizeRecords::Get().names[0] = "Invoice";
    struct Row {
        std::uint16_t code;
        const char* name;
        PaperExtent size;
    };
    // In list order, 24 rows. Sizes are in 0.1 mm, so Letter's 8.5 inches are 2159. User size n
    // has the code 383 + n; those without a record are still listed, under a default name and with
    // the size 0 by 0.
    const Row rows[] = {
        {8, "A3", {2970, 4200}},
        {9, "A4", {2100, 2970}},
        {11, "A5", {1480, 2100}},
        {70, "A6", {1050, 1480}},
        {12, "B4 (JIS)", {2570, 3640}},
        {13, "B5 (JIS)", {1820, 2570}},
        {88, "B6 (JIS)", {1280, 1820}},
        {1, "Letter", {2159, 2794}},
        {5, "Legal", {2159, 3556}},
        {6, "Statement", {1397, 2159}},
        {3, "Ledger", {2794, 4318}},
        {43, "Postcard", {1000, 1480}},
        {82, "Double Postcard", {1480, 2000}},
        {256, "Custom Size", {1000, 1000}}, // the custom paper size's record 10
        {384, "Invoice", {2100, 2970}},     // user size 1, named
        {385, "User Size 2", {0, 0}},
        {386, "User Size 3", {0, 0}},
        {387, "User Size 4", {0, 0}},
        {388, "User Size 5", {0, 0}},
        {389, "User Size 6", {0, 0}},
        {390, "User Size 7", {0, 0}},
        {391, "User Size 8", {0, 0}},
        {392, "User Size 9", {0, 0}},
        {393, "User Size 10", {0, 0}},
    };
    const std::vector<std::uint16_t> papers = Papers(FieldNumber(FieldId::dmPaperSize));
    const std::vector<std::string> names = PaperNames(FieldNumber(FieldId::dmPaperSize));
    const std::vector<PaperExtent> sizes = PaperSizes(FieldNumber(FieldId::dmPaperSize));
    // These end the test on a wrong length, because the loop below indexes all three lists by the
    // row number.
    ASSERT_EQ(papers.size(), std::size(rows));
    ASSERT_EQ(names.size(), std::size(rows));
    ASSERT_EQ(sizes.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(papers[i], rows[i].code);
        EXPECT_EQ(names[i], rows[i].name);
        EXPECT_EQ(sizes[i], rows[i].size);
    }
}

TEST_F(CapabilitiesTest, RulesDropPapersOfThePaperItemOnly) {
    // Without the bypass tray the model disables the postcards, A6, B6 and the custom sizes.
    Set(FieldOf("VPD_OptionManualTray"), 0);
    // Of the 24 papers 15 go: 70, 88, 43, 82, 256 and the ten user sizes from 384. The nine left
    // keep their order.
    EXPECT_EQ(Papers(FieldNumber(FieldId::dmPaperSize)),
              (std::vector<std::uint16_t>{8, 9, 11, 12, 13, 1, 5, 6, 3}));
    // Names and sizes are filtered by the same rules as the codes; otherwise their indexes would
    // no longer match.
    EXPECT_EQ(PaperNames(FieldNumber(FieldId::dmPaperSize)).size(), 9u);
    EXPECT_EQ(PaperSizes(FieldNumber(FieldId::dmPaperSize)).size(), 9u);
    // The output paper lists every option of its own entry, the same paper first.
    EXPECT_EQ(Papers(FieldNumber(FieldId::vdmOutPaperSize)),
              (std::vector<std::uint16_t>{1024, 8, 9, 11, 12, 13, 1, 5, 6, 3}));
    const std::vector<std::string> names = PaperNames(FieldNumber(FieldId::vdmOutPaperSize));
    ASSERT_EQ(names.size(), 10u);
    // Index 2 rather than 1, because the entry for the same paper stands in front of A3 and A4.
    EXPECT_EQ(names[2], "A4");
    // Its sizes are those of the paper entry's options; "same as the paper" has none.
    const std::vector<PaperExtent> sizes = PaperSizes(FieldNumber(FieldId::vdmOutPaperSize));
    ASSERT_EQ(sizes.size(), 10u);
    EXPECT_EQ(sizes[0], (PaperExtent{0, 0}));
    EXPECT_EQ(sizes[1], (PaperExtent{2970, 4200}));
    // A field without a paper entry of its kind has no paper list.
    EXPECT_EQ(ListPaperSizes(context_, nullptr, 0, FieldId::dmCopies), kCapsFailed);
    // The tray field does have an entry, but not one of papers, so it fails just like the copies
    // field.
    EXPECT_EQ(ListPaperNames(context_, nullptr, kPaperNameChars, 0, FieldId::dmDefaultSource), kCapsFailed);
    // A missing context gives the failure code, not a count of 0.
    EXPECT_EQ(ListPaperExtents(nullptr, nullptr, 0, FieldId::dmPaperSize), kCapsFailed);
}

TEST_F(CapabilitiesTest, TraysOfTheExampleModelAsATable) {
    EXPECT_EQ(Bins(), (std::vector<std::uint16_t>{7, 1, 3, 4}));
    // The names stand in the order of the bin codes: 7 is the automatic choice, 1 and 3 are trays
    // 1 and 2, and 4 is the bypass tray.
    EXPECT_EQ(BinNames(), (std::vector<std::string>{"Auto Tray Select", "Tray 1", "Tray 2", "Bypass Tray"}));

    // A postcard goes through the bypass tray only: the other trays are disabled.
    SetOption(FieldNumber(FieldId::dmPaperSize), "IDS_PAPERSIZE_POSTCARD");
    EXPECT_EQ(Bins(), (std::vector<std::uint16_t>{4}));
    EXPECT_EQ(BinNames(), (std::vector<std::string>{"Bypass Tray"}));

    // A feature module that asks for every tray gets the disabled ones too.
    FeatureModule module{0, nullptr, nullptr, nullptr, AnswerEvent};
    // The module list lives on the stack and holds the one module that answers the event.
    HookList hooks{&module, 1};
    // The context's own list has to be put back before the test ends, or the context would keep a
    // pointer to a local that no longer exists when the fixture tears down.
    HookList* own = context_->work->hookList;
    context_->work->hookList = &hooks;
    g_answeredEvent = FeatureEvent::kAllTrays;
    // The postcard is still selected, so the three extra trays come from the module's answer and
    // not from a changed paper.
    EXPECT_EQ(Bins(), (std::vector<std::uint16_t>{7, 1, 3, 4}));
    EXPECT_EQ(BinNames().size(), 4u);
    context_->work->hookList = own;
}

TEST_F(CapabilitiesTest, ResolutionsOfTheExampleModel) {
    ResolutionPair pairs[4] = {};
    // The form argument decides what is written per entry, here the two dpi values; the return
    // value is the number of entries.
    ASSERT_EQ(BuildResolutionList(context_, pairs, 4, ResolutionListForm::kPairs), 2);
    EXPECT_EQ(pairs[0].x, 600);
    EXPECT_EQ(pairs[0].y, 600);
    EXPECT_EQ(pairs[1].x, 1200);
    EXPECT_EQ(pairs[1].y, 1200);
    std::int32_t codes[4] = {};
    // The same two resolutions as codes instead of dpi: 3 for 600 and 4 for 1200.
    ASSERT_EQ(GetResolutionList(context_, codes, 4), 2);
    EXPECT_EQ(codes[0], 3);
    EXPECT_EQ(codes[1], 4);
    // Toner saving hides 1200 dpi but does not disable it: it stays in the list.
    Set(FieldOf("VPD_IDC_USER_OTHERS_CHOICE_TONERSAVE_MODE"), 1);
    EXPECT_EQ(BuildResolutionList(context_, nullptr, 0, ResolutionListForm::kPairs), 2);
}

TEST_F(CapabilitiesTest, NumbersAndRangesOfTheExampleModel) {
    EXPECT_EQ(GetMaxCopies(context_), 999);
    // 555 differs from the expected 999, so the driver record would show if it were consulted.
    context_->driverRecord->slot[5] = 555;
    EXPECT_EQ(GetMaxCopies(context_), 999) << "the model's copies entry decides";
    EXPECT_EQ(GetLandscapeAngle(context_), 90);
    EXPECT_EQ(HasDuplexUnit(context_), 1);
    Set(FieldOf("VPD_OptionDuplex"), 0);
    EXPECT_EQ(HasDuplexUnit(context_), 0);

    // The user-size bounds in 0.1 mm whatever the display unit.
    for (std::uint64_t unit : {0u, 1u}) {
        // Run in both display units with the same expected numbers, so a conversion to the
        // displayed unit would fail one of the passes.
        SCOPED_TRACE(unit);
        Set(FieldNumber(FieldId::vdmDspUnit), unit);
        ExtentLimit limit{};
        // The return value packs both bounds, the length in the upper 16 bits and the width in the
        // lower. The maximum of 432 by 594 mm is therefore 5940 << 16 | 4320.
        EXPECT_EQ(GetPaperExtentLimit(context_, &limit, kExtentLimitMinimum), (1000 << 16) | 1000);
        EXPECT_EQ(limit.width, 1000);
        EXPECT_EQ(limit.length, 1000);
        EXPECT_EQ(GetPaperExtentLimit(context_, &limit, kExtentLimitMaximum), (5940 << 16) | 4320);
        EXPECT_EQ(limit.width, 4320);
        EXPECT_EQ(limit.length, 5940);
        // The output may be null, since the packed return value carries the same numbers. A
        // selector of 5 gives the maximum.
        EXPECT_EQ(GetPaperExtentLimit(context_, nullptr, 5), (5940 << 16) | 4320);
        PaperExtent pair{};
        // In the pair form the result only tells success, and the selector is a plain index: 0 for
        // the minimum, 1 for the maximum.
        EXPECT_EQ(GetPaperExtentLimitPair(context_, &pair, 0), 1);
        EXPECT_EQ(pair, (PaperExtent{1000, 1000}));
        EXPECT_EQ(GetPaperExtentLimitPair(context_, &pair, 1), 1);
        EXPECT_EQ(pair, (PaperExtent{4320, 5940}));
    }

    ScalePair minimum{};
    ScalePair maximum{};
    ASSERT_EQ(GetScaleRange(context_, &minimum, &maximum), 1);
    EXPECT_EQ(minimum.horizontal, 25);
    EXPECT_EQ(minimum.vertical, 25);
    EXPECT_EQ(maximum.horizontal, 400);
    EXPECT_EQ(maximum.vertical, 400);
    // With neither output asked for, the answer is 0 although the model has a scale range.
    EXPECT_EQ(GetScaleRange(context_, nullptr, nullptr), 0);

    // The example model has no margin items.
    std::int32_t low = -1;
    std::int32_t high = -1;
    // Without an entry for the margin the query answers 0 and leaves the outputs alone, which the
    // -1 in low confirms after the three calls.
    EXPECT_EQ(GetMarginRange(context_, &low, &high, nullptr, nullptr), 0);
    EXPECT_EQ(GetShiftMarginRange(context_, nullptr, nullptr, &low, nullptr), 0);
    EXPECT_EQ(GetCreepMarginRange(context_, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(low, -1);
}

TEST_F(CapabilitiesTest, NameSlotsAreBoundedAndTerminated) {
    // A user's name of 63 characters into paper name slots of 8 characters.
    UserSizeRecords::Get().names[0] = std::string(63, 'N');
    // Counting does not depend on the slot width: 24, as with full-width slots.
    const std::int32_t count = ListPaperNames(context_, nullptr, 8, 0, FieldId::dmPaperSize);
    ASSERT_EQ(count, 24);
    // One slot more than the list needs, left as filler, to show a write past the last name.
    std::vector<WCHAR> slots(static_cast<std::size_t>(count) * 8 + 8, kUnwritten);
    ASSERT_EQ(ListPaperNames(context_, slots.data(), 8, count, FieldId::dmPaperSize), count);
    const std::vector<std::string> names = SlotTexts(slots, 8, count);
    // "B4 (JIS)" has eight characters, and a slot of 8 holds seven and the terminator, so the
    // closing bracket is lost.
    EXPECT_EQ(names[4], "B4 (JIS") << "cut to seven characters and terminated";
    // Index 14 is user size 1, whose 63 letters are cut to the same seven characters.
    EXPECT_EQ(names[14], "NNNNNNN");
    EXPECT_EQ(names[15], "User Si");
    for (std::int32_t i = 0; i < count; ++i) {
        // Checks the last character of each slot, also where the name is short: "A3" ends at index
        // 2, yet index 7 must be zero and not filler.
        EXPECT_EQ(slots[static_cast<std::size_t>(i) * 8 + 7], 0) << "slot " << i << " ends in a terminator";
    }
    EXPECT_EQ(slots[static_cast<std::size_t>(count) * 8], kUnwritten) << "nothing after the last slot";

    // Tray names in their 24-character slots; a slot of 0 characters holds nothing.
    std::vector<WCHAR> bins(4 * 4 + 1, kUnwritten);
    // Four trays in slots of four characters fill exactly 16, so index 16 is the first that must
    // stay untouched.
    ASSERT_EQ(ListTrayNames(context_, bins.data(), 4, 4), 4);
    EXPECT_EQ(SlotTexts(bins, 4, 4), (std::vector<std::string>{"Aut", "Tra", "Tra", "Byp"}));
    EXPECT_EQ(bins[16], kUnwritten);
    EXPECT_EQ(ListTrayNames(context_, bins.data(), 0, 4), kCapsFailed);
}

// Too little room fails as a whole: the queries write no partial list, unlike a copy that stops
// when the buffer is full.
TEST_F(CapabilitiesTest, AnOutputTooSmallForTheListReceivesNothing) {
    const std::int32_t papers = ListPaperSizes(context_, nullptr, 0, FieldId::dmPaperSize);
    ASSERT_GT(papers, 1);
    std::vector<std::uint16_t> codes(static_cast<std::size_t>(papers), 0xFFFF);
    // One entry short is the closest miss. The call below with exactly the needed room succeeds,
    // so the bound is not off by one.
    EXPECT_EQ(ListPaperSizes(context_, codes.data(), papers - 1, FieldId::dmPaperSize), kCapsFailed);
    EXPECT_EQ(codes, std::vector<std::uint16_t>(static_cast<std::size_t>(papers), 0xFFFF));
    EXPECT_EQ(ListPaperSizes(context_, codes.data(), papers, FieldId::dmPaperSize), papers);

    std::vector<WCHAR> slots(kPaperNameChars, kUnwritten);
    EXPECT_EQ(ListPaperNames(context_, slots.data(), kPaperNameChars, 1, FieldId::dmPaperSize), kCapsFailed);
    EXPECT_EQ(slots, std::vector<WCHAR>(kPaperNameChars, kUnwritten));
    PaperExtent extent{-1, -1};
    EXPECT_EQ(ListPaperExtents(context_, &extent, 1, FieldId::dmPaperSize), kCapsFailed);
    EXPECT_EQ(extent, (PaperExtent{-1, -1}));
    std::uint16_t bin = 0xFFFF;
    EXPECT_EQ(ListTrayBins(context_, &bin, 1), kCapsFailed);
    EXPECT_EQ(bin, 0xFFFF);
    ResolutionPair pair{-1, -1};
    // The model has two resolutions, so a room of one is too small.
    EXPECT_EQ(BuildResolutionList(context_, &pair, 1, ResolutionListForm::kPairs), kCapsFailed);
    EXPECT_EQ(pair.x, -1);
}

// The list operations load the user paper sizes and ask the rules; the settings image, its
// change states and flags are as they were afterwards, even when loading the user sizes brought
// stored sizes into the settings.
TEST_F(CapabilitiesTest, NoQueryChangesTheSettings) {
    RegisterUserSizeSteps(UserSizeSteps{.loadUserSize = GetUserSizeSteps().loadUserSize,
                                        .loadAllUserSizes = [](SettingsContext* context) {
                                            // Loads once and then relies on the flag. A query that
                                            // restored the fields but left the flag raised would
                                            // make later loads skip the stored sizes.
                                            if (!(ChangeFlags(context) & kChangeUserSizesLoaded)) {
                                                // the stored user size 1 into its fields
                                                SetItemValue(context, FieldId::wdmFreeSize1Width, 9921);
                                                SetItemValue(context, FieldId::wdmFreeSize1Length, 14031);
                                                RaiseChangeFlags(context, kChangeUserSizesLoaded);
                                            }
                                            return 1;
                                        }});
    SetOption(FieldOf("VPD_IDC_PRESET_CHOICE_MEDIATYPE"), "IDS_MEDIATYPE_THICK"); // a pending change
    // Taken after the pending change, so the queries have to keep that change and its marks, not
    // reset the settings to a clean state.
    const std::vector<BYTE> before(context_->image->bytes, context_->image->bytes + GetSettingsImageSize());
    const std::uint32_t flags = ChangeFlags(context_);
    const std::uint32_t modified = context_->work->modified;
    std::vector<std::uint32_t> states;
    for (int i = 0; i < context_->dictionary->count; ++i) {
        // Only the change bits of a row are kept; its other flags are not part of the comparison.
        states.push_back(context_->dictionary->rows[i].flags & kFieldChangeMask);
    }

    // The paper names and the tray names share this buffer, so it must hold 64 slots of either
    // width.
    std::vector<WCHAR> names(64 * kPaperNameChars);
    std::vector<PaperExtent> sizes(64);
    std::vector<std::uint16_t> codes(64);
    std::vector<ResolutionPair> pairs(8);
    using Query = std::int32_t (*)(SettingsContext*, void*);
    // Lambdas without captures convert to one function pointer type, and the untyped output lets
    // queries with different element types share a table. The order has to match the outputs array
    // below, as each lambda casts its pointer back.
    const Query queries[] = {
        [](SettingsContext* c, void* out) {
            return ListPaperNames(c, static_cast<LPWSTR>(out), kPaperNameChars, 64, FieldId::dmPaperSize);
        },
        [](SettingsContext* c, void* out) {
            return ListPaperExtents(c, static_cast<PaperExtent*>(out), 64, FieldId::dmPaperSize);
        },
        [](SettingsContext* c, void* out) {
            return ListPaperSizes(c, static_cast<std::uint16_t*>(out), 64, FieldId::vdmOutPaperSize);
        },
        [](SettingsContext* c, void* out) { return ListTrayBins(c, static_cast<std::uint16_t*>(out), 64); },
        [](SettingsContext* c, void* out) {
            return ListTrayNames(c, static_cast<LPWSTR>(out), kBinNameChars, 64);
        },
        [](SettingsContext* c, void* out) {
            return BuildResolutionList(c, out, 8, ResolutionListForm::kPairs);
        },
    };
    void* outputs[] = {names.data(), sizes.data(), codes.data(), codes.data(), names.data(), pairs.data()};
    for (std::size_t i = 0; i < std::size(queries); ++i) {
        SCOPED_TRACE(i);
        // A positive count is required, because a query that failed early would also leave the
        // settings unchanged and prove nothing.
        EXPECT_GT(queries[i](context_, outputs[i]), 0);
        // Compared after each query and not once at the end, so the trace names the query that
        // changed something.
        EXPECT_TRUE(std::memcmp(context_->image->bytes, before.data(), before.size()) == 0);
        EXPECT_EQ(ChangeFlags(context_), flags);
        EXPECT_EQ(context_->work->modified, modified);
        for (int row = 0; row < context_->dictionary->count; ++row) {
            ASSERT_EQ(context_->dictionary->rows[row].flags & kFieldChangeMask,
                      states[static_cast<std::size_t>(row)])
                << "row " << row;
        }
    }
    // The tray names were written over the paper names in the shared buffer, so it is read with
    // the tray slot width.
    EXPECT_EQ(SlotTexts(names, kBinNameChars, 1)[0], "Bypass Tray") << "thick paper takes the bypass tray";
    // Loading the user sizes alone does change the settings: that is what the queries put back.
    GetUserSizeSteps().loadAllUserSizes(context_);
    // The loading step runs here only if its flag is still clear, so the changed image also shows
    // that the queries put the flag back.
    EXPECT_FALSE(std::memcmp(context_->image->bytes, before.data(), before.size()) == 0);
}

// --- Hand-built models: the resolution walks, missing entries and the range reads.

namespace {

// Builds a small model by hand. The zeroed description is owned here and freed in the destructor,
// and its links point into the deques below, so the object must outlive any context that uses it.
struct HandModel {
    HandModel() { model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription))); }
    ~HandModel() { std::free(model); }
    // A copy would free the same description twice.
    HandModel(const HandModel&) = delete;
    HandModel& operator=(const HandModel&) = delete;

    UiEntry* Entry(std::uint16_t itemId, std::uint16_t type) {
        // The model keeps the address of this element. Growing a deque at its end leaves
        // references to its elements valid, which a vector would not.
        UiEntry& e = entries.emplace_back();
        e.itemId = itemId;
        e.typeWord = type;
        // Put in front of the chain, so the chain runs in reverse order of the calls; the item
        // slot set below leads to the entry directly by its id.
        e.next = model->header.entries;
        model->header.entries = &e;
        *HeaderItemSlot(&model->header, itemId) = &e;
        return &e;
    }
    void Option(UiEntry* e, std::uint16_t value) {
        UiOption& o = options.emplace_back();
        o.value = value;
        // Walks from link to link, starting at the entry's own pointer, so the first option needs
        // no special case and the options keep the order of the calls.
        auto** link = reinterpret_cast<UiOption**>(&e->options);
        while (*link) {
            link = &(*link)->next;
        }
        *link = &o;
    }
    void Range(UiEntry* e, std::int32_t minimum, std::int32_t maximum) {
        NumericValueRecord& r = ranges.emplace_back();
        r.minimum = minimum;
        r.maximum = maximum;
        // The same pointer serves an option chain or a range record, depending on the entry's
        // type, so an entry gets either Option or Range, not both.
        e->options = &r;
    }

    ModelDescription* model = nullptr;
    std::deque<UiEntry> entries;
    std::deque<UiOption> options;
    std::deque<NumericValueRecord> ranges;
};

struct HandContext : FieldContext {
    // Only the pointer is taken, so entries added to the hand model later are seen by an existing
    // context.
    explicit HandContext(HandModel& hand) { context.model = hand.model; }
};

} // namespace

TEST(CapabilitiesHandTest, ResolutionsOfTheCombinedResolutionEntry) {
    gryn::test::TempMachine machine;
    HandModel hand;
    // The horizontal resolution entry is Numeric and has no options to list, so the list is taken
    // from the combined entry 152.
    hand.Entry(38, kUiNumeric);
    UiEntry* both = hand.Entry(152, kUiPickOne);
    // Options 1-4 name the codes of 600 x 600, 600 x 600 again, 1200 x 1200 and 300 x 300 dpi.
    const SymbolRow rows[] = {{FieldId::vdmDstResolutionBoth, 0, 1, 1, "R600", 3},
                              {FieldId::vdmDstResolutionBoth, 0, 2, 1, "R600B", 17},
                              {FieldId::vdmDstResolutionBoth, 0, 3, 1, "R1200", 4},
                              {FieldId::vdmDstResolutionBoth, 0, 4, 1, "R300", 1}};
    // Four symbols but only options 1 to 3 are added below, so 300 dpi is known by name and yet
    // must not appear in a list.
    const SymbolTable table{4, rows};
    for (std::uint16_t v : {1, 2, 3}) {
        hand.Option(both, v);
    }
    HandContext c(hand);
    c.context.symbols1 = &table;
    // The current resolution equals one of the options here; it does not narrow the list to a
    // single entry.
    SetItemValue(c.get(), FieldId::vdmDstResolutionW, 600);

    ResolutionPair pairs[4] = {};
    ASSERT_EQ(BuildResolutionList(c.get(), pairs, 4, ResolutionListForm::kPairs), 2) << "600 once, then 1200";
    EXPECT_EQ(pairs[0].x, 600);
    EXPECT_EQ(pairs[1].x, 1200);
    std::int32_t codes[4] = {};
    // Codes are not merged as the pairs are: 3 and 17 both mean 600 dpi and both stay, giving
    // three codes against two pairs.
    ASSERT_EQ(GetResolutionList(c.get(), codes, 4), 3);
    EXPECT_EQ(codes[0], 3);
    EXPECT_EQ(codes[1], 17);
    EXPECT_EQ(codes[2], 4);

    // An option without a symbol makes the list unknown: the default resolution alone.
    hand.Option(both, 9);
    ASSERT_EQ(BuildResolutionList(c.get(), pairs, 4, ResolutionListForm::kPairs), 1);
    EXPECT_EQ(pairs[0].x, 600);
    EXPECT_EQ(pairs[0].y, 600);
    ASSERT_EQ(GetResolutionList(c.get(), codes, 4), 1);
    // In this fallback the list holds the dpi number itself, 600, not the code 3 that stands for
    // it above.
    EXPECT_EQ(codes[0], 600);
}

TEST(CapabilitiesHandTest, WithoutEntriesTheDriverRecordAnswers) {
    gryn::test::TempMachine machine;
    HandModel hand;
    HandContext c(hand);
    ResolutionPair pair{};
    // With no resolution entry at all the answer is still one pair, 600 by 600, not a failure.
    EXPECT_EQ(BuildResolutionList(c.get(), &pair, 1, ResolutionListForm::kPairs), 1);
    EXPECT_EQ(pair.x, 600);
    EXPECT_EQ(pair.y, 600);
    EXPECT_EQ(GetMaxCopies(c.get()), 999);
    // Papers and trays have no such fallback: without an entry the queries fail.
    EXPECT_EQ(ListPaperSizes(c.get(), nullptr, 0, FieldId::dmPaperSize), kCapsFailed);
    EXPECT_EQ(ListTrayBins(c.get(), nullptr, 0), kCapsFailed);
    EXPECT_EQ(ListTrayNames(c.get(), nullptr, kBinNameChars, 0), kCapsFailed);

    // A Numeric resolution entry without a combined entry is no list either; with one that is
    // Numeric too, the current resolution is the only one.
    hand.Entry(38, kUiNumeric);
    // The field is set to 1200 but the list still says 600: the current value is not consulted
    // until the combined entry exists too.
    SetItemValue(c.get(), FieldId::vdmDstResolutionW, 1200);
    EXPECT_EQ(BuildResolutionList(c.get(), &pair, 1, ResolutionListForm::kPairs), 1);
    EXPECT_EQ(pair.x, 600);
    // Added after the context was made. The same field value now shows up as 1200 by 1200.
    hand.Entry(152, kUiNumeric);
    EXPECT_EQ(BuildResolutionList(c.get(), &pair, 1, ResolutionListForm::kPairs), 1);
    EXPECT_EQ(pair.x, 1200);
    EXPECT_EQ(pair.y, 1200);
}

TEST(CapabilitiesHandTest, MarginRangesReadOnlyTheFieldsAskedFor) {
    gryn::test::TempMachine machine;
    HandModel hand;
    hand.Range(hand.Entry(98, kUiNumeric), 0, 500); // vdmMarginOdd; vdmMarginEven has no entry
    hand.Range(hand.Entry(96, kUiNumeric), -200, 200);
    hand.Range(hand.Entry(97, kUiNumeric), -100, 100);
    // Has an entry but no range, which the scale query must treat as no answer.
    hand.Entry(89, kUiNumeric); // vdmScaleH without a range record
    HandContext c(hand);
    std::int32_t a = -1;
    std::int32_t b = -1;
    std::int32_t d = -1;
    std::int32_t e = -1;
    // Asks for the odd margin only, so the even margin's missing entry does not matter; asking for
    // one of its bounds in the next call of this function fails.
    EXPECT_EQ(GetMarginRange(c.get(), &a, &b, nullptr, nullptr), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 500);
    EXPECT_EQ(GetMarginRange(c.get(), nullptr, nullptr, &d, nullptr), 0) << "vdmMarginEven has no range";
    // The first two outputs are the bounds of entry 96 and the last two those of entry 97.
    EXPECT_EQ(GetShiftMarginRange(c.get(), &a, &b, &d, &e), 1);
    EXPECT_EQ(a, -200);
    EXPECT_EQ(b, 200);
    EXPECT_EQ(d, -100);
    EXPECT_EQ(e, 100);
    EXPECT_EQ(GetMarginRange(c.get(), nullptr, nullptr, nullptr, nullptr), 0);
    // Starts at 7 so that a failed query which clears or half fills its output is noticed.
    ScalePair minimum{7, 7};
    EXPECT_EQ(GetScaleRange(c.get(), &minimum, nullptr), 0);
    EXPECT_EQ(minimum.horizontal, 7) << "nothing written";
}

// With the engine's own user-size lists: loading the stored sizes passes through the undo stack,
// which hands the image copies of its font tables. The query leaves the settings as they were,
// with the font table handle naming the image's copy of the same table.
TEST(CapabilitiesEngineTest, StoredUserSizesAreNamedAndTheFontTablesKept) {
    gryn::test::PrinterMachine machine;
    // Goes before the context is created and is paired with the detach at the end, which runs only
    // after the context is destroyed.
    EngineProcessAttach();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    gryn::machine::SetProcessIdentity(u"user", true);
    HANDLE printer = machine.Open();
    SettingsContext* c = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                         ContextKind::kDeviceCaps, 0, nullptr);
    ASSERT_NE(c, nullptr);
    // User size 1 stored as "Invoice", 210 x 297 mm.
    ASSERT_NE(SetFieldText(c, FieldId::wdmFreeSizeName, u"Invoice"), nullptr);
    SetItemValue(c, FieldId::wdmFreeSizeWidth, 9921);
    SetItemValue(c, FieldId::wdmFreeSizeLength, 14031);
    // Index 0 is user size 1, which has the code 384 and so stands at position 14 of the paper
    // list.
    ASSERT_EQ(SaveUserSize(c, 0), 1);
    // With the flag clear the next query has to load the stored sizes itself, the path this test
    // is about.
    ClearChangeFlags(c, kChangeUserSizesLoaded);
    // A font table in the image.
    const char table[kFontTableRowSize] = "Arial";
    const std::uint32_t handle = StoreFontBlock(c, table, sizeof table);
    ASSERT_NE(handle, 0u);
    WriteImageNumber(c, c->image, FieldId::vdmFontTable, handle);
    WriteImageNumber(c, c->image, FieldId::vdmFontTableNum, 1);
    // Copied after the font fields are written, so the handle is part of the state that is
    // compared below.
    SettingsImage before = *c->image;

    std::vector<WCHAR> names(64 * kPaperNameChars);
    ASSERT_EQ(ListPaperNames(c, names.data(), kPaperNameChars, 64, FieldId::dmPaperSize), 24);
    EXPECT_EQ(SlotTexts(names, kPaperNameChars, 24)[14], "Invoice");
    PaperExtent sizes[24] = {};
    ASSERT_EQ(ListPaperExtents(c, sizes, 24, FieldId::dmPaperSize), 24);
    EXPECT_EQ(sizes[14], (PaperExtent{2100, 2970}));

    const auto now = static_cast<std::uint32_t>(ReadImageNumber(c, c->image, FieldId::vdmFontTable));
    std::uint32_t size = 0;
    const void* block = FindFontBlock(c, now, &size);
    // The handle may change because it only names a block; what has to stay the same is the
    // content, compared byte by byte further down.
    EXPECT_NE(now, handle) << "loading the user sizes handed the image a copy of its font table";
    ASSERT_NE(block, nullptr) << "the image's font table handle names a block";
    ASSERT_EQ(size, sizeof table);
    EXPECT_EQ(std::memcmp(block, table, sizeof table), 0);
    // Puts the new handle into the saved copy, so the comparison of the whole image accepts this
    // one difference and no other.
    WriteImageNumber(c, &before, FieldId::vdmFontTable, now);
    EXPECT_EQ(std::memcmp(before.bytes, c->image->bytes, GetSettingsImageSize()), 0);
    // The flag is clear again although the names query loaded the sizes: the query restores it
    // with the rest.
    EXPECT_EQ(ChangeFlags(c) & kChangeUserSizesLoaded, 0u);

    // Torn down in reverse: the context goes before the engine detaches, and the printer handle it
    // was created with is closed after that.
    DestroyContextEx(c, ReleaseType::kDestroy);
    EngineProcessDetach();
    ClosePrinter(printer);
    gryn::machine::ClearProcessIdentity();
}
