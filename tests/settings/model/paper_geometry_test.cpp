// Paper geometry of the example model: printable areas by resolution and orientation, the
// extents of the current paper, the output paper and the user sizes, and the paper matched by size.
#include "propagation_fixture.h"

#include "settings/model/model_image.h"
#include "settings/model/model_readers.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/public_members.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using gryn::test::ExampleContextTest;
using gryn::test::Symbol;
using gryn::test::UserSizeRecords;

namespace {

// Each test gets a fresh context with user size records in place. The base SetUp has to run first,
// since the tests work on the context_ it prepares. The settings then stay in that context for the
// whole test, so a test that runs several cases sets again whatever the previous case may have
// changed.
class PaperGeometryTest : public ExampleContextTest {
  protected:
    void SetUp() override {
        ExampleContextTest::SetUp();
        UserSizeRecords::Install();
    }
    // Gives the raw settings image, for members that a test writes directly and not through a
    // field number, such as the devmode's own paper width and length.
    SettingsImage* Image() { return context_->image; }
};

} // namespace

TEST_F(PaperGeometryTest, PrintableAreaByResolutionOrientationAndCondition) {
    struct Case {
        const char* what;
        // Only what differs from the baseline that the loop sets first: portrait, 600 dpi and the
        // standard print area.
        std::vector<std::pair<std::uint16_t, std::uint64_t>> settings;
        const char* paper;
        int found;
        PaperRect rect;
        PaperExtent size;
    };
    // The third and fourth numbers of a rectangle are its far edges, not a width and height. A4 at
    // 600 dpi is 4961 by 7016 dots, and with a margin of 100 the edges lie at 4961 - 100 = 4861
    // and 7016 - 100 = 6916. At 1200 dpi the margin is 200 dots, so 9921 - 200 = 9721. The maximum
    // print area cuts the margin to 48, so 4961 - 48 = 4913.
    const Case cases[] = {
        {"A4 portrait at 600 dpi", {}, "IDS_PAPERSIZE_A4", 1, {100, 100, 4861, 6916}, {4961, 7016}},
        {"A4 landscape at 600 dpi",
         {{FieldNumber(FieldId::dmOrientation), 2}},
         "IDS_PAPERSIZE_A4",
         1,
         {100, 100, 6916, 4861},
         {7016, 4961}},
        {"A4 portrait at 1200 dpi",
         {{FieldNumber(FieldId::vdmDstResolutionW), 1200}},
         "IDS_PAPERSIZE_A4",
         1,
         {200, 200, 9721, 13831},
         {9921, 14031}},
        {"A4 with the maximum print area",
         {{FieldNumber(FieldId::vdmExtPrintArea), 2}},
         "IDS_PAPERSIZE_A4",
         1,
         {48, 48, 4913, 6968},
         {4961, 7016}},
        {"an orientation without records reads the first record turned",
         {{FieldNumber(FieldId::dmOrientation), 3}},
         "IDS_PAPERSIZE_A3",
         1,
         {100, 100, 9821, 6916},
         {9921, 7016}},
        {"a resolution without records",
         {{FieldNumber(FieldId::vdmDstResolutionW), 300}},
         "IDS_PAPERSIZE_A4",
         0,
         {-1, -1, -1, -1},
         {-1, -1}},
        {"A3 portrait at 600 dpi", {}, "IDS_PAPERSIZE_A3", 1, {100, 100, 6916, 9821}, {7016, 9921}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The context is shared by all cases, so the baseline is set again here. Without it the
        // landscape or 1200 dpi of one case would leak into the next.
        Set(FieldNumber(FieldId::dmOrientation), 1);
        Set(FieldNumber(FieldId::vdmDstResolutionW), 600);
        SetOption(FieldNumber(FieldId::vdmExtPrintArea), "IDS_PRINTAREA_STANDARD");
        for (const auto& [field, value] : c.settings) {
            // The print area is chosen by the name of its option, so the number 2 in the table
            // only marks the case and is never written to the field.
            if (field == FieldNumber(FieldId::vdmExtPrintArea)) {
                SetOption(FieldNumber(FieldId::vdmExtPrintArea), "IDS_PRINTAREA_MAX");
            } else {
                Set(field, value);
            }
        }
        // Starting from -1 shows whether the call wrote anything: the case that finds no record
        // expects both results still at -1.
        PaperRect rect{-1, -1, -1, -1};
        PaperExtent size{-1, -1};
        EXPECT_EQ(GetPaperInfo(context_, &rect, &size, Symbol(c.paper)), c.found);
        EXPECT_EQ(rect, c.rect);
        EXPECT_EQ(size, c.size);
    }
    PaperRect rect{-1, -1, -1, -1};
    // An unknown paper returns 0 and leaves the rectangle as it was. The size pointer is null in
    // this call and the next, and a null context also gives 0.
    EXPECT_EQ(GetPaperInfo(context_, &rect, nullptr, 999), 0);
    EXPECT_EQ(rect, (PaperRect{-1, -1, -1, -1}));
    EXPECT_EQ(GetPaperInfo(nullptr, &rect, nullptr, Symbol("IDS_PAPERSIZE_A4")), 0);
}

// Extents are in 0.1 mm, so A4 is 2100 by 2970. An empty FieldId asks for the current paper, and
// vdmOutPaperSize for the output paper.
TEST_F(PaperGeometryTest, ExtentsOfTheModelPapers) {
    PaperExtent extent{};
    ASSERT_EQ(GetPaperExtentById(context_, &extent, FieldId{}), 1);
    EXPECT_EQ(extent, (PaperExtent{2100, 2970}));
    Set(FieldNumber(FieldId::dmOrientation), 2);
    ASSERT_EQ(GetPaperExtentById(context_, &extent, FieldId{}), 1);
    EXPECT_EQ(extent, (PaperExtent{2970, 2100})) << "turned for landscape";
    // Back to portrait, so that the A3 extent below is expected unturned.
    Set(FieldNumber(FieldId::dmOrientation), 1);
    Set(FieldNumber(FieldId::vdmOutPaperSize), 8);
    ASSERT_EQ(GetPaperExtentById(context_, &extent, FieldId::vdmOutPaperSize), 1);
    EXPECT_EQ(extent, (PaperExtent{2970, 4200}));
    // GetPaperExtentById looks the value up as a paper and fails on 1024. GetOutputPaperExtent,
    // tested next, takes the same value to mean that the output follows the input paper.
    Set(FieldNumber(FieldId::vdmOutPaperSize), 1024);
    EXPECT_EQ(GetPaperExtentById(context_, &extent, FieldId::vdmOutPaperSize), 0)
        << "1024 is no paper of the model";
}

TEST_F(PaperGeometryTest, OutputPaperExtentChangesNoSetting) {
    PaperExtent extent{};
    Set(FieldNumber(FieldId::vdmOutPaperSize), 1024);
    ASSERT_EQ(GetOutputPaperExtent(context_, &extent), 1);
    EXPECT_EQ(extent, (PaperExtent{2100, 2970})) << "the output paper follows the A4 input paper";

    Set(FieldNumber(FieldId::vdmOutPaperSize), 8);
    FieldDescriptor* paper = FindField(context_, FieldId::dmPaperSize);
    // The change mark and the modified word are cleared just before the call, so anything set
    // afterwards comes from the call itself. Paper 8 differs from the input paper 9, so a value
    // written to dmPaperSize and left there would show too.
    paper->flags &= ~kFieldChangeMask;
    context_->work->modified = 0;
    ASSERT_EQ(GetOutputPaperExtent(context_, &extent), 1);
    EXPECT_EQ(extent, (PaperExtent{2970, 4200}));
    EXPECT_EQ(Value(FieldNumber(FieldId::dmPaperSize)), 9u);
    EXPECT_EQ(paper->flags & kFieldChangeMask, 0u) << "dmPaperSize is not marked as changed";
    EXPECT_EQ(context_->work->modified, 0u);

    Set(FieldNumber(FieldId::vdmOutPaperSize), 20);
    EXPECT_EQ(GetOutputPaperExtent(context_, &extent), 0) << "a paper the model does not have";
}

// The expected extents fit sizes held in 1/1200 inch and rounded up to 0.1 mm: 14000 * 254 / 1200
// = 2963.3 gives 2964, 10000 gives 2117 and 4724 gives 1000.
TEST_F(PaperGeometryTest, ExtentsOfUserSizes) {
    UserSizeRecords& records = UserSizeRecords::Get();
    // The records are one shared object, so the rows are filled before the cases run. Paper 384
    // loads row 0 and paper 385 loads row 1.
    records.rows[0] = {10000, 14000};
    records.rows[1] = {4724, 14000};
    UserSizeRecords::SetCustomSize(context_, 256, {4724, 14000});
    UserSizeRecords::SetCustomSize(context_, 448, {10000, 14000});
    struct Case {
        const char* what;
        std::int32_t paper;
        std::int32_t outPaper;
        // With bit 0x2 set, a current user size is loaded from the records. With it clear, the
        // devmode's own width and length are used and nothing is loaded.
        std::uint32_t dmFields;
        std::uint64_t freeShortOver;
        std::int16_t orientation;
        PaperExtent expected;
        std::vector<std::string> calls; // the user sizes loaded
    };
    // The devmode's own length and width: 1234 and 2345 (0.1 mm).
    const Case cases[] = {
        {"current user size, loaded", 384, 1024, 0x2, 0, 1, {2117, 2964}, {"load 0"}},
        {"current user size, loaded, landscape", 384, 1024, 0x2, 0, 2, {2964, 2117}, {"load 0"}},
        {"current custom paper, oversized", 256, 1024, 0x2, 1, 2, {2964, 1000}, {}},
        {"current user size from the devmode", 384, 1024, 0, 0, 2, {2345, 1234}, {}},
        {"output custom print size", 9, 448, 0x2, 0, 2, {2117, 2964}, {}},
        {"output user size", 9, 385, 0x2, 0, 2, {1000, 2964}, {"load 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The list of calls outlives a case, so it is emptied here. An empty expected list then
        // proves that the case loaded no user size.
        records.calls.clear();
        Set(FieldNumber(FieldId::dmPaperSize), static_cast<std::uint32_t>(c.paper));
        Set(FieldNumber(FieldId::vdmOutPaperSize), static_cast<std::uint32_t>(c.outPaper));
        Set(FieldNumber(FieldId::vdmFuncSelectFreeShortOver), c.freeShortOver);
        Set(FieldNumber(FieldId::dmOrientation), static_cast<std::uint32_t>(c.orientation));
        WriteMember32(Image(), kMemberFields, c.dmFields);
        WriteMember16(Image(), kMemberPaperWidth, 2345);
        WriteMember16(Image(), kMemberPaperLength, 1234);
        PaperExtent extent{-1, -1};
        ASSERT_EQ(GetOutputPaperExtent(context_, &extent), 1);
        EXPECT_EQ(extent, c.expected);
        EXPECT_EQ(records.calls, c.calls);
    }
}

// Only a PickPage entry of the paper item carries sizes and page records: the options of other
// entry types are shorter records in a compiled model and are never read as paper options.
TEST(PaperGeometryEntryTest, OnlyAPickPageEntryHasPaperGeometry) {
    gryn::test::FieldContext shell;
    auto* model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription)));
    ASSERT_NE(model, nullptr);
    PageValueRecord record{};
    for (int i = 0; i < 6; ++i) {
        // The numbers run 10, 20, ... 60. The first two are the origin, the next two are added to
        // it and the last two are the paper size, so the rectangle is 10, 20, 10 + 30 = 40 and 20
        // + 40 = 60, and the size is 50 by 60.
        record.numbers[i] = 10 * (i + 1);
    }
    UiOption option{};
    option.value = 41;
    option.widthOrCount = 2100;
    option.length = 2970;
    option.list1 = &record;
    UiEntry entry{};
    entry.itemId = 8;
    entry.key = 468;
    entry.options = &option;
    *HeaderItemSlot(&model->header, 8) = &entry;
    shell.context.model = model;
    SettingsContext* context = shell.get();
    SetItemValue(context, FieldId::dmPaperSize, 9); // A4, option 41

    PaperRect rect{};
    PaperExtent extent{};
    // The identity flag may be combined with the type and must not hide it, so both words give the
    // same geometry.
    for (std::uint16_t type : {kUiPickPage, static_cast<std::uint16_t>(kUiPickPage | kUiIdentity)}) {
        entry.typeWord = type;
        EXPECT_EQ(GetPaperInfo(context, &rect, &extent, 41), 1);
        EXPECT_EQ(rect, (PaperRect{10, 20, 40, 60}));
        EXPECT_EQ(extent, (PaperExtent{50, 60}));
        EXPECT_EQ(GetPaperExtentById(context, &extent, FieldId{}), 1);
        EXPECT_EQ(extent, (PaperExtent{2100, 2970}));
    }
    // The option and its record are still attached, so it is the type word alone that makes both
    // lookups return 0.
    for (std::uint16_t type : {kUiPickOne, kUiPickSlot, kUiFontTbl}) {
        entry.typeWord = type;
        EXPECT_EQ(GetPaperInfo(context, &rect, &extent, 41), 0) << type;
        EXPECT_EQ(GetPaperExtentById(context, &extent, FieldId{}), 0) << type;
    }
    // The index of the made-up entry goes with it.
    FreePaperIndexes();
    std::free(model);
}

// The records of a paper are found among those of its option in list order, whatever the order
// of resolutions and orientations in the list: the first of the resolution and orientation, else
// the first of the resolution read turned; of two options of one value the first counts.
TEST(PaperGeometryEntryTest, RecordsAreFoundInListOrderAmongTheOptionsResolution) {
    gryn::test::FieldContext shell;
    SettingsContext* context = shell.get();
    // The options the current settings give, as the records name them.
    auto optionOf = [&](FieldId field, std::uint64_t value) {
        // Each call overwrites the setting made by the one before. That does no harm, because the
        // cases below set resolution and orientation again before each lookup.
        SetItemValue(context, field, value);
        return static_cast<std::int16_t>(GetItemOption(context, field));
    };
    const std::int16_t portrait = optionOf(FieldId::dmOrientation, 1);
    const std::int16_t landscape = optionOf(FieldId::dmOrientation, 2);
    const std::int16_t at300 = optionOf(FieldId::vdmDstResolutionW, 300);
    const std::int16_t at600 = optionOf(FieldId::vdmDstResolutionW, 600);
    const std::int16_t at1200 = optionOf(FieldId::vdmDstResolutionW, 1200);
    // Record numbers b, b + 10, ... b + 50.
    auto record = [](std::int16_t resolution, std::int16_t orientation, std::int32_t b) {
        PageValueRecord r{};
        r.resolution = resolution;
        r.orientation = orientation;
        for (int i = 0; i < 6; ++i) {
            r.numbers[i] = b + 10 * i;
        }
        return r;
    };
    // The order is mixed on purpose. For 600 dpi portrait, the 1200 dpi and landscape records are
    // passed over and 300 is found before 400. For 600 dpi with orientation 3 nothing matches, so
    // the first 600 dpi record, 200, is read turned.
    PageValueRecord first[] = {record(at1200, portrait, 100), record(at600, landscape, 200),
                               record(at600, portrait, 300), record(at600, portrait, 400)};
    PageValueRecord again[] = {record(at600, portrait, 900)};
    PageValueRecord other[] = {record(at300, landscape, 500)};
    // Only the first three records are linked. The fourth keeps the null next of its empty
    // initializer and ends the list.
    for (PageValueRecord* list : {first, first + 1, first + 2}) {
        list->next = list + 1;
    }
    UiOption options[3] = {};
    options[0] = {&options[1], 41, nullptr, 2100, 2970, first, nullptr};
    options[1] = {&options[2], 42, nullptr, 2970, 4200, other, nullptr};
    // Repeats the value 41 with another extent and record, so a lookup that took this option would
    // show up as 900 or 1000 by 1000.
    options[2] = {nullptr, 41, nullptr, 1000, 1000, again, nullptr};
    auto* model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription)));
    ASSERT_NE(model, nullptr);
    UiEntry entry{};
    entry.itemId = 8;
    entry.key = 468;
    entry.typeWord = kUiPickPage;
    entry.options = options;
    *HeaderItemSlot(&model->header, 8) = &entry;
    shell.context.model = model;

    struct Case {
        std::uint64_t resolution;
        std::uint64_t orientation;
        std::uint32_t paper;
        std::int32_t b; // the record found; 0 none
        bool turned;
    };
    // Paper 42 has only a 300 dpi record, so 600 dpi finds nothing: a record of another resolution
    // is no substitute. Paper 43 has no option at all.
    const Case cases[] = {
        {600, 1, 41, 300, false}, {600, 2, 41, 200, false}, {1200, 1, 41, 100, false},
        {1200, 2, 41, 100, true}, {600, 3, 41, 200, true},  {300, 2, 42, 500, false},
        {300, 1, 42, 500, true},  {600, 1, 42, 0, false},   {300, 1, 43, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.resolution << " dpi, orientation " << c.orientation << ", paper " << c.paper);
        SetItemValue(context, FieldId::vdmDstResolutionW, c.resolution);
        SetItemValue(context, FieldId::dmOrientation, c.orientation);
        PaperRect rect{-1, -1, -1, -1};
        PaperExtent size{-1, -1};
        EXPECT_EQ(GetPaperInfo(context, &rect, &size, c.paper), c.b != 0 ? 1 : 0);
        const std::int32_t b = c.b;
        if (b == 0) {
            EXPECT_EQ(rect, (PaperRect{-1, -1, -1, -1}));
        } else if (c.turned) {
            // Turning swaps the two numbers of each pair. With b = 100 the record 100, 110, 120,
            // 130, 140, 150 gives the rectangle 110, 100, 240, 220 and the size 150 by 140.
            EXPECT_EQ(rect, (PaperRect{b + 10, b, 2 * b + 40, 2 * b + 20}));
            EXPECT_EQ(size, (PaperExtent{b + 50, b + 40}));
        } else {
            EXPECT_EQ(rect, (PaperRect{b, b + 10, 2 * b + 20, 2 * b + 40}));
            EXPECT_EQ(size, (PaperExtent{b + 40, b + 50}));
        }
    }
    // The extent of a value that two options carry is the first's.
    SetItemValue(context, FieldId::dmOrientation, 1);
    PaperExtent extent{};
    SetItemValue(context, FieldId::dmPaperSize, 9);
    ASSERT_EQ(GetPaperExtentById(context, &extent, FieldId{}), 1);
    EXPECT_EQ(extent, (PaperExtent{2100, 2970}));
    // The index is dropped while the entry and options it was made from still exist, as they are
    // locals of this test.
    FreePaperIndexes();
    std::free(model);
}

TEST_F(PaperGeometryTest, PapersMatchedBySize) {
    struct Case {
        const char* what;
        std::int16_t width;
        std::int16_t length;
        int tolerant;
        std::int32_t paper;
    };
    // A match works either way round. The tolerance is one-sided: up to 17 units over still match,
    // as 2117 for 2100, while 2118 or a single unit under, 2099, does not. The result is the
    // paper's dmPaperSize value, or 0 for none.
    const Case cases[] = {
        {"A4 exactly", 2100, 2970, 1, 9},
        {"A4 turned", 2970, 2100, 1, 9},
        {"A4 exactly, no tolerance", 2100, 2970, 0, 9},
        {"0.1 mm wider without the tolerance", 2101, 2970, 0, 0},
        {"1.7 mm wider and longer with the tolerance", 2117, 2987, 1, 9},
        {"1.8 mm wider is too wide", 2118, 2970, 1, 0},
        {"smaller than A4", 2099, 2970, 1, 0},
        {"Letter", 2159, 2794, 1, 1},
        {"A5 turned", 2100, 1480, 0, 11},
        {"a postcard, which the output paper does not offer", 1000, 1480, 1, 0},
        {"A6, which the output paper does not offer", 1050, 1480, 0, 0},
        {"the custom sizes have no size of their own", 0, 0, 1, 0},
        {"no paper of that size", 5000, 5000, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindPaperEntry(context_, c.width, c.length, c.tolerant), c.paper);
    }
    EXPECT_EQ(FindPaperEntry(nullptr, 2100, 2970, 1), 0);
}

TEST_F(PaperGeometryTest, ResourceLibraryNameAndListLengths) {
    LPCWSTR name = GetUiResLibraryName(context_);
    // The string built on the next line may not start from a null pointer, so the test stops here
    // if there is no name.
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), u"PRNUI1us.DLL");
    EXPECT_EQ(GetUiResLibraryName(nullptr), nullptr);
    const UiEntry* paper = LookupFieldNode(FieldId::dmPaperSize, context_);
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(CountListNodes(paper->options), 24);
    EXPECT_EQ(CountListNodes(nullptr), 0);
    // The count by field agrees with counting the options of the looked-up entry by hand.
    EXPECT_EQ(GetNodeValueCount(FieldId::dmPaperSize, context_), 24);
    // A list that loops is counted up to its bound, not for ever.
    UiOption loop{};
    loop.next = &loop;
    EXPECT_EQ(CountListNodes(&loop), 65536);
}
