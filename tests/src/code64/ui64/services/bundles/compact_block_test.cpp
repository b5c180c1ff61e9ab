// The compact settings block under the user-interface build, on a printer of the example model:
// member codes become item values (unknown codes ignored, values checked, the scale kept in the
// model's range), the operations that reset and query the device, and the capability bytes.
#include "bundles/compact_block.h"
#include "ui_library_policy.h"

#include "store_fixture.h"

#include "settings/core/context.h"
#include "settings/core/image.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace gryn::ui;

namespace {

using Member = std::array<BYTE, kCompactBlockBytes>;

class CompactBlockTest : public gryn::test::StoreTest {
  protected:
    void SetUp() override {
        InstallBidiPrinter();
        StoreTest::SetUp();
        SelectEnginePolicy(UiLibraryPolicy(EngineBuild::Ui, ApplyCompactBlock));
        context = Create(CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
        own = GetSettingsImage(context);
        pristine = std::make_unique<SettingsImage>(*own);
    }
    void TearDown() override {
        StoreTest::TearDown();
        SelectEngineBuild(EngineBuild::Shared);
    }

    static BYTE* Place(SettingsImage* image, FieldId field) {
        DevmodeFieldPlace place{};
        EXPECT_EQ(GetDevmodeFieldPlace(field, &place), 1);
        return image->bytes + place.offset;
    }
    static Member Block(SettingsImage* image, FieldId field) {
        Member bytes{};
        std::memcpy(bytes.data(), Place(image, field), bytes.size());
        return bytes;
    }
    // A copy of the context's image whose block holds the codes (apply flag set) for operation op.
    std::unique_ptr<SettingsImage> Given(Member member, BYTE op = 0) {
        member[kCompactOperation] = op;
        member[kCompactApplyFlag] = 1;
        auto image = std::make_unique<SettingsImage>(*own);
        std::memcpy(Place(image.get(), FieldId::vdmVcomMember), member.data(), member.size());
        return image;
    }
    std::uint64_t Item(std::uint16_t id) const { return GetItemValue(context, FieldIdOf(id), nullptr); }
    bool OwnIs(const SettingsImage& image) const { return std::memcmp(own, &image, sizeof image) == 0; }

    SettingsContext* context = nullptr;
    SettingsImage* own = nullptr;
    std::unique_ptr<SettingsImage> pristine;
};

// Codes of the member bytes and the item values they give on the example model (with or without
// its finisher option). Each case starts from the printer's defaults (duplex off with type 3, sort
// off with type 1, punch off with type 3, staple off with type 34, tray 2, 600 dpi, print area 1,
// scale off with type 1 and 100 %, N-up off with kind 1 and layout 1, output paper 1024, portrait)
// and its own settings; unknown codes and values the model or its rules refuse leave the items as
// they were.
TEST_F(CompactBlockTest, CodesBecomeItemValues) {
    using Pairs = std::vector<std::pair<std::uint16_t, std::uint64_t>>;
    struct Case {
        const char* name;
        bool finisher;
        std::vector<std::pair<int, std::uint16_t>> codes; // member byte (10: the 16-bit scale), code
        Pairs before;                                     // the context's own settings first
        Pairs expected;
    };
    const Case cases[] = {
        {"duplex on, type 1",
         false,
         {{2, 2}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1},
          {FieldNumber(FieldId::vdmDuplexType), 1},
          {FieldNumber(FieldId::dmDuplex), 3}}},
        {"duplex on, type 3",
         false,
         {{2, 4}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1},
          {FieldNumber(FieldId::vdmDuplexType), 3},
          {FieldNumber(FieldId::dmDuplex), 2}}},
        {"duplex off",
         false,
         {{2, 1}},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1}},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 0}, {FieldNumber(FieldId::dmDuplex), 1}}},
        {"duplex unknown code",
         false,
         {{2, 9}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 0}, {FieldNumber(FieldId::vdmDuplexType), 3}}},
        {"sort on, type 1, collated",
         false,
         {{3, 2}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmSortType), 1},
          {FieldNumber(FieldId::dmCollate), 1}}},
        {"sort type 4 refused without the finisher",
         false,
         {{3, 3}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::vdmSortType), 1}}},
        {"sort type 4 with the finisher",
         true,
         {{3, 3}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::vdmSortType), 4}}},
        {"sort type 6",
         false,
         {{3, 4}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::vdmSortType), 6}}},
        {"sort off, not collated",
         false,
         {{3, 1}},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 1}, {FieldNumber(FieldId::dmCollate), 1}},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0}, {FieldNumber(FieldId::dmCollate), 0}}},
        {"sort unknown code",
         false,
         {{3, 200}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectSort), 0},
          {FieldNumber(FieldId::vdmSortType), 1},
          {FieldNumber(FieldId::dmCollate), 0}}},
        {"punch type 2 through the finisher's tray",
         true,
         {{4, 3}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 2},
          {FieldNumber(FieldId::vdmOutputTrayID), 32}}},
        {"punch unknown code",
         true,
         {{4, 77}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectPunch), 0}, {FieldNumber(FieldId::vdmPunchType), 3}}},
        {"staple type 33",
         true,
         {{5, 3}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 33}}},
        {"staple type 67",
         true,
         {{5, 9}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 67}}},
        {"staple type 50 not a model value",
         true,
         {{5, 4}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 1}, {FieldNumber(FieldId::vdmStapleType), 34}}},
        {"staple unknown code",
         true,
         {{5, 13}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectStaple), 0},
          {FieldNumber(FieldId::vdmStapleType), 34},
          {FieldNumber(FieldId::vdmOutputTrayID), 2}}},
        {"tray: the finisher's second tray",
         true,
         {{6, 14}},
         {},
         {{FieldNumber(FieldId::vdmOutputTrayID), 32}}},
        {"tray: the finisher's first tray",
         true,
         {{6, 15}},
         {},
         {{FieldNumber(FieldId::vdmOutputTrayID), 31}}},
        {"tray: no finisher gives 0, not a model value",
         false,
         {{6, 14}},
         {},
         {{FieldNumber(FieldId::vdmOutputTrayID), 2}}},
        {"tray 2",
         false,
         {{6, 2}},
         {{FieldNumber(FieldId::vdmOutputTrayID), 31}},
         {{FieldNumber(FieldId::vdmOutputTrayID), 2}}},
        {"tray unknown code", true, {{6, 18}}, {}, {{FieldNumber(FieldId::vdmOutputTrayID), 2}}},
        {"resolution 1200",
         false,
         {{7, 3}},
         {},
         {{FieldNumber(FieldId::vdmDstResolutionW), 1200}, {FieldNumber(FieldId::dmYResolution), 1200}}},
        {"resolution 400 not a model value",
         false,
         {{7, 1}},
         {},
         {{FieldNumber(FieldId::vdmDstResolutionW), 600}}},
        {"print area 1",
         false,
         {{8, 2}},
         {{FieldNumber(FieldId::vdmExtPrintArea), 2}},
         {{FieldNumber(FieldId::vdmExtPrintArea), 1}}},
        {"scale 0x4001",
         false,
         {{10, 0x4001}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleType), 1},
          {FieldNumber(FieldId::vdmScaleH), 67},
          {FieldNumber(FieldId::vdmScaleV), 67}}},
        {"scale 0x4002", false, {{10, 0x4002}}, {}, {{FieldNumber(FieldId::vdmScaleH), 70}}},
        {"scale 0x4005", false, {{10, 0x4005}}, {}, {{FieldNumber(FieldId::vdmScaleH), 88}}},
        {"scale 0x4007",
         false,
         {{10, 0x4007}},
         {},
         {{FieldNumber(FieldId::vdmScaleH), 115}, {FieldNumber(FieldId::vdmScaleV), 115}}},
        {"scale 0x4008 kept to the model's 400",
         false,
         {{10, 0x4008}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectScale), 1}, {FieldNumber(FieldId::vdmScaleH), 400}}},
        {"scale 0x0032",
         false,
         {{10, 0x0032}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectScale), 1},
          {FieldNumber(FieldId::vdmScaleH), 50},
          {FieldNumber(FieldId::vdmScaleV), 50}}},
        {"scale 5 kept to the model's 25", false, {{10, 5}}, {}, {{FieldNumber(FieldId::vdmScaleH), 25}}},
        {"N-up 2, portrait",
         false,
         {{12, 2}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 1},
          {FieldNumber(FieldId::vdmNUPType), 1}}},
        {"N-up 2, landscape",
         false,
         {{12, 2}},
         {{FieldNumber(FieldId::dmOrientation), 2}},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 1},
          {FieldNumber(FieldId::vdmNUPType), 3}}},
        {"N-up 4",
         false,
         {{12, 4}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 2},
          {FieldNumber(FieldId::vdmNUPType), 33}}},
        {"N-up 7",
         false,
         {{12, 7}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 2},
          {FieldNumber(FieldId::vdmNUPType), 38}}},
        {"N-up off",
         false,
         {{12, 1}},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 1}},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 0}}},
        {"N-up unknown code",
         false,
         {{12, 8}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectNup), 0},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 1},
          {FieldNumber(FieldId::vdmNUPType), 1}}},
        {"output paper 8", false, {{13, 1}}, {}, {{FieldNumber(FieldId::vdmOutPaperSize), 8}}},
        {"output paper 1", false, {{13, 8}}, {}, {{FieldNumber(FieldId::vdmOutPaperSize), 1}}},
        {"output paper 66 not a model value",
         false,
         {{13, 15}},
         {},
         {{FieldNumber(FieldId::vdmOutPaperSize), 1024}}},
        {"output paper unknown codes",
         false,
         {{13, 16}},
         {},
         {{FieldNumber(FieldId::vdmOutPaperSize), 1024}}},
        {"every code at once",
         true,
         {{2, 3}, {3, 3}, {4, 2}, {5, 9}, {6, 15}, {7, 3}, {10, 0x4005}, {12, 4}, {13, 2}},
         {},
         {{FieldNumber(FieldId::vdmFuncSelectDuplex), 1},
          {FieldNumber(FieldId::vdmDuplexType), 2},
          {FieldNumber(FieldId::vdmFuncSelectSort), 1},
          {FieldNumber(FieldId::vdmSortType), 4},
          {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
          {FieldNumber(FieldId::vdmPunchType), 1},
          {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
          {FieldNumber(FieldId::vdmStapleType), 67},
          {FieldNumber(FieldId::vdmOutputTrayID), 31},
          {FieldNumber(FieldId::vdmDstResolutionW), 1200},
          {FieldNumber(FieldId::vdmScaleH), 88},
          {FieldNumber(FieldId::vdmFuncSelectNup), 1},
          {FieldNumber(FieldId::vdmNUPPOSTKind), 2},
          {FieldNumber(FieldId::vdmNUPType), 33},
          {FieldNumber(FieldId::vdmOutPaperSize), 9}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        *own = *pristine;
        if (k.finisher) {
            SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, 1);
        }
        for (const auto& [id, value] : k.before) {
            SetItemValue(context, FieldIdOf(id), value);
        }
        const SettingsImage before = *own;
        Member member{};
        for (const auto& [byte, code] : k.codes) {
            member[byte] = static_cast<BYTE>(code);
            if (byte == kCompactScaleLow) {
                member[byte + 1] = static_cast<BYTE>(code >> 8);
            }
        }
        auto given = Given(member);
        ASSERT_EQ(ApplyCompactBlock(context, given.get()), 1);
        EXPECT_TRUE(OwnIs(before)) << "the context keeps its own settings";
        *own = *given;
        for (const auto& [id, value] : k.expected) {
            EXPECT_EQ(Item(id), value) << "field " << id;
        }
    }
}

// Collation follows the sort function after every apply: whether the sort byte switches the
// function, leaves it alone (0) or names no sort type, and whatever dmCollate came in.
TEST_F(CompactBlockTest, CollationFollowsTheSortFunction) {
    for (BYTE sortCode : {0, 1, 2, 200}) {
        for (std::uint64_t sortBefore : {0, 1}) {
            for (std::uint64_t collateIn : {0, 1}) {
                SCOPED_TRACE("sort byte " + std::to_string(sortCode) + ", sort " +
                             std::to_string(sortBefore) + ", dmCollate " + std::to_string(collateIn));
                *own = *pristine;
                SetItemValue(context, FieldId::vdmFuncSelectSort, sortBefore);
                SetItemValue(context, FieldId::dmCollate, collateIn);
                Member member{};
                member[kCompactSort] = sortCode;
                auto given = Given(member);
                ASSERT_EQ(ApplyCompactBlock(context, given.get()), 1);
                *own = *given;
                const std::uint64_t sortAfter = sortCode == 1 ? 0 : sortCode == 2 ? 1 : sortBefore;
                EXPECT_EQ(Item(FieldNumber(FieldId::vdmFuncSelectSort)), sortAfter);
                EXPECT_EQ(Item(FieldNumber(FieldId::dmCollate)), sortAfter);
            }
        }
    }
}

// A devmode that another program gave a block of codes, merged into a context of the library's
// build: the merge applies the block (through the library's step of its policy) and the codes
// become the context's settings; the merge goes on as one that carried a block.
TEST_F(CompactBlockTest, AMergedDevmodeBringsItsCodes) {
    SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, 1);
    const std::uint32_t size = GetDevmodeSize();
    std::vector<BYTE> devmode(size);
    std::memcpy(devmode.data(), SettingsImageDevmodeBytes(own), size);
    BYTE* member = devmode.data() + (Place(own, FieldId::vdmVcomMember) - SettingsImageDevmodeBytes(own));
    const std::pair<int, std::uint16_t> codes[] = {
        {kCompactDuplex, 3},      {kCompactSort, 3}, {kCompactPunch, 2},   {kCompactStaple, 9},
        {kCompactOutputTray, 15}, {kCompactNup, 4},  {kCompactOutPaper, 2}};
    for (const auto& [byte, code] : codes) {
        member[byte] = static_cast<BYTE>(code);
    }
    member[kCompactScaleLow] = 0x32; // 50 %
    member[kCompactApplyFlag] = 1;
    *pristine = *own;

    ASSERT_EQ(DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(devmode.data()), devmode.size(),
                           DevmodeMergeFlags::kDevmode),
              1);
    EXPECT_TRUE(HasAnyFlag(GetContextMergeFlags(context), kCompactMergeFlag));
    // The scale takes the code's 50 %, but the model's rules turn scaling off while N-up or
    // another output paper is chosen.
    const std::pair<std::uint16_t, std::uint64_t> expected[] = {
        {FieldNumber(FieldId::vdmFuncSelectDuplex), 1}, {FieldNumber(FieldId::vdmDuplexType), 2},
        {FieldNumber(FieldId::vdmFuncSelectSort), 1},   {FieldNumber(FieldId::vdmSortType), 4},
        {FieldNumber(FieldId::dmCollate), 1},           {FieldNumber(FieldId::vdmFuncSelectPunch), 1},
        {FieldNumber(FieldId::vdmPunchType), 1},        {FieldNumber(FieldId::vdmFuncSelectStaple), 1},
        {FieldNumber(FieldId::vdmStapleType), 67},      {FieldNumber(FieldId::vdmOutputTrayID), 31},
        {FieldNumber(FieldId::vdmFuncSelectScale), 0},  {FieldNumber(FieldId::vdmScaleH), 50},
        {FieldNumber(FieldId::vdmScaleV), 50},          {FieldNumber(FieldId::vdmFuncSelectNup), 1},
        {FieldNumber(FieldId::vdmNUPPOSTKind), 2},      {FieldNumber(FieldId::vdmNUPType), 33},
        {FieldNumber(FieldId::vdmOutPaperSize), 9}};
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(Item(id), value) << "field " << id;
    }

    // The same devmode without the apply flag leaves the block's codes unread.
    *own = *pristine;
    SetContextMergeFlags(context, DevmodeMergeFlags::kNone);
    member[kCompactApplyFlag] = 0;
    ASSERT_EQ(DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(devmode.data()), devmode.size(),
                           DevmodeMergeFlags::kDevmode),
              1);
    EXPECT_FALSE(HasAnyFlag(GetContextMergeFlags(context), kCompactMergeFlag));
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFuncSelectDuplex)), 0u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 100u);
}

// A block is used only when its apply flag is 1; then it marks the context's merge flags.
TEST_F(CompactBlockTest, OnlyAnApplyFlagOfOneUsesTheBlock) {
    SetContextMergeFlags(context, DevmodeMergeFlags::kDevmode);
    *pristine = *own;
    for (BYTE flag : {0, 2, 0xFF}) {
        SCOPED_TRACE(static_cast<int>(flag));
        Member member{};
        member[kCompactDuplex] = 2;
        member[kCompactScaleLow] = 0x32;
        auto given = Given(member);
        Place(given.get(), FieldId::vdmVcomMember)[kCompactApplyFlag] = flag;
        const SettingsImage sent = *given;
        EXPECT_EQ(ApplyCompactBlock(context, given.get()), 1);
        EXPECT_EQ(std::memcmp(given.get(), &sent, sizeof sent), 0);
        EXPECT_TRUE(OwnIs(*pristine));
        EXPECT_EQ(GetContextMergeFlags(context), DevmodeMergeFlags::kDevmode);
    }
    Member member{};
    auto given = Given(member);
    EXPECT_EQ(ApplyCompactBlock(context, given.get()), 1);
    EXPECT_EQ(GetContextMergeFlags(context), DevmodeMergeFlags::kDevmode | kCompactMergeFlag);
    // Nothing to read from is a failure, not a crash.
    EXPECT_EQ(ApplyCompactBlock(context, nullptr), 0);
    EXPECT_EQ(ApplyCompactBlock(nullptr, given.get()), 0);
}

// Operation 2 resets the context's own settings to their defaults and hands them on.
TEST_F(CompactBlockTest, ResetGivesTheContextAndTheImageTheDefaults) {
    Member member{};
    member[kCompactDuplex] = 2; // not applied: the operation wins
    auto given = Given(member, kCompactReset);
    SetItemValue(context, FieldId::vdmFuncSelectDuplex, 1);
    SetItemValue(context, FieldId::vdmScaleH, 50);
    EXPECT_EQ(ApplyCompactBlock(context, given.get()), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFuncSelectDuplex)), 0u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 100u);
    EXPECT_EQ(std::memcmp(given.get(), own, sizeof(SettingsImage)), 0);
}

// Operations 3 and 4 ask the device; 4 first resets the settings and reloads the stored device
// settings. A failed query answers 0 with both images as they were.
TEST_F(CompactBlockTest, DeviceQueryOperations) {
    const std::string device = "model tallix Pro Q710\n"
                               "tray 3 9 1 0x5\n"
                               "option 1\n"
                               "memory 524288\n";
    for (BYTE op : {kCompactQuery, kCompactResetAndQuery}) {
        SCOPED_TRACE(static_cast<int>(op));
        *own = *pristine;
        SetItemValue(context, FieldId::vdmFuncSelectDuplex, 1);
        SetItemValue(context, FieldId::vdmPrinterMemory, 64);

        BidiDevice("fail open 2\n");
        auto given = Given(Member{}, op);
        const SettingsImage ownBefore = *own;
        const SettingsImage givenBefore = *given;
        EXPECT_EQ(ApplyCompactBlock(context, given.get()), 0);
        EXPECT_TRUE(OwnIs(ownBefore));
        EXPECT_EQ(std::memcmp(given.get(), &givenBefore, sizeof givenBefore), 0);

        BidiDevice(device);
        EXPECT_EQ(ApplyCompactBlock(context, given.get()), 1);
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmPrinterMemory)), 512u);
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmFuncSelectDuplex)), op == kCompactQuery ? 1u : 0u);
        EXPECT_EQ(std::memcmp(given.get(), own, sizeof(SettingsImage)), 0);
    }
}

// The capability bytes on the example model, without its finisher and with it. Without: sort,
// punch and staple allow only "off" (value 0, no bit), only tray 2 is offered. With: sort type 4
// (byte 2: 0x02), punch types 1-3 (byte 4: 0x07), staple types 34, 33, 65, 67 (byte 5: 0xC3) and
// 66, 50, 49 (byte 6: 0x07), trays 2, 31 (a first finisher tray: byte 8 0x40) and 32 (a second
// one: 0x20). Both: the duplex unit of the printer's defaults (byte 1: 7), byte 3: 3, byte 7 bit
// 0x02, the square resolutions 600 and 1200 (byte 10: 0x06), bytes 11 and 12: 1 and 0x3F, output
// papers 8, 9, 11, 70, 12, 13, 88, 1 (byte 13: 0xFF), 5, 43, 6, 3, 66 (byte 14: 0x4F; not 267,
// 268) and 269 (byte 15: 0x02), byte 17: 1; every other byte 0.
TEST_F(CompactBlockTest, CapabilityBytesOfTheExampleModel) {
    using Caps = std::array<BYTE, kCompactBlockBytes>;
    constexpr Caps kPlain = {0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00,
                             0x00, 0x06, 0x01, 0x3F, 0xFF, 0x4F, 0x02, 0x00, 0x01};
    constexpr Caps kFinisher = {0x00, 0x07, 0x02, 0x03, 0x07, 0xC3, 0x07, 0x02, 0x60,
                                0x00, 0x06, 0x01, 0x3F, 0xFF, 0x4F, 0x02, 0x00, 0x01};
    ASSERT_EQ(Item(FieldNumber(FieldId::vdmSourceOptionTypeDuplex)), 1u);
    for (bool finisher : {false, true}) {
        SCOPED_TRACE(finisher);
        *own = *pristine;
        SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, finisher ? 1 : 0);
        Member junk;
        junk.fill(0x5A);
        std::memcpy(Place(own, FieldId::vdmVcomMember), junk.data(), junk.size());
        std::memcpy(Place(own, FieldId::vdmVcomCaps), junk.data(), junk.size());
        ASSERT_EQ(BuildCompactBlock(context), 1);
        EXPECT_EQ(Block(own, FieldId::vdmVcomCaps), finisher ? kFinisher : kPlain);
        EXPECT_EQ(Block(own, FieldId::vdmVcomMember), Member{});
    }
    // Tray 2 is marked even when the rules do not offer it.
    *own = *pristine;
    SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, 1);
    SetItemValue(context, FieldId::vdmFuncSelectStaple, 1);
    std::uint16_t trays[4] = {};
    ASSERT_EQ(ListAllowedOutputTrays(context, trays, 4), 2);
    EXPECT_EQ((std::vector<std::uint16_t>(trays, trays + 2)), (std::vector<std::uint16_t>{31, 32}));
    ASSERT_EQ(BuildCompactBlock(context), 1);
    EXPECT_EQ(Block(own, FieldId::vdmVcomCaps)[7] & 0x02, 0x02);
}

// The allowed output trays through their item values, and the resolution pairs.
TEST_F(CompactBlockTest, AllowedTraysAndResolutions) {
    std::uint16_t trays[4] = {};
    EXPECT_EQ(ListAllowedOutputTrays(context, nullptr, 0), 1);
    EXPECT_EQ(ListAllowedOutputTrays(context, trays, 4), 1);
    EXPECT_EQ(trays[0], 2);
    SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, 1);
    EXPECT_EQ(ListAllowedOutputTrays(context, trays, 4), 3);
    EXPECT_EQ((std::vector<std::uint16_t>(trays, trays + 3)), (std::vector<std::uint16_t>{2, 31, 32}));
    std::uint16_t one[1] = {};
    EXPECT_EQ(ListAllowedOutputTrays(context, one, 1), 3); // only what fits is written
    EXPECT_EQ(one[0], 2);
    // No list node: a numeric field, a field the model does not have.
    EXPECT_EQ(CountFieldOptionsUi(context, nullptr, 0, FieldId::vdmScaleH), -1);
    EXPECT_EQ(CountFieldOptionsUi(context, nullptr, 0, FieldId::vdmOutputOptionTypeFin1000), -1);

    EXPECT_EQ(ListResolutions(context, nullptr, 0), 2);
    std::int32_t pairs[4] = {};
    EXPECT_EQ(ListResolutions(context, pairs, 2), 2);
    EXPECT_EQ((std::vector<std::int32_t>(pairs, pairs + 4)),
              (std::vector<std::int32_t>{600, 600, 1200, 1200}));
    EXPECT_EQ(ListResolutions(context, pairs, 1), -1);
}

// The items the block writes, their bits, and the change rules of what was written.
TEST_F(CompactBlockTest, CompactItemsAndTheirRules) {
    std::uint32_t count = 0;
    const FieldId* items = GetCompactItemList(&count);
    ASSERT_EQ(count, 19u);
    EXPECT_EQ(items[2], FieldId::vdmOutPaperSize);
    EXPECT_EQ(items[count], FieldIdOf(0xFFFF));

    EXPECT_EQ(SetCompactItem(context, FieldId::vdmOutPaperSize, 8), 1u << 2);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmOutPaperSize)), 8u);
    EXPECT_EQ(SetCompactItem(context, FieldId::dmCopies, 5), 0u); // not a block item
    EXPECT_NE(Item(FieldNumber(FieldId::dmCopies)), 5u);
    EXPECT_EQ(SetCompactItem(context, FieldId::vdmOutPaperSize, 0xFFFFFFFF), 0u); // not a model value
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmOutPaperSize)), 8u);

    // Punch on sends the job to the finisher's tray, but only when its rules run.
    SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, 1);
    const std::uint32_t punch = SetCompactItem(context, FieldId::vdmFuncSelectPunch, 1);
    ASSERT_NE(punch, 0u);
    ApplyCompactItemRules(context, 0);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmOutputTrayID)), 2u);
    ApplyCompactItemRules(context, punch);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmOutputTrayID)), 32u);
}

TEST_F(CompactBlockTest, InstalledFinisherAndItsTrays) {
    EXPECT_EQ(FindInstalledFinisherRow(context)->option, FieldIdOf(0xFFFF)); // the end row
    EXPECT_EQ(FindInstalledFinisherRow(context)->first, 0);
    SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000NoPunch, 1);
    EXPECT_EQ(FindInstalledFinisherRow(context)->option, FieldId::vdmOutputOptionTypeFin2000NoPunch);
    SetItemValue(context, FieldId::vdmOutputOptionTypeFinBF, 1); // an earlier row wins
    const FinisherTrayRow* row = FindInstalledFinisherRow(context);
    EXPECT_EQ(row->option, FieldId::vdmOutputOptionTypeFinBF);
    EXPECT_EQ(row->first, 33);
    EXPECT_EQ(row->second, 34);
}

} // namespace

// The finisher rows: 35 option flags in id order, then the end row; tray ids by selector.
TEST(FinisherTrayTableTest, RowsAndTrayIds) {
    std::uint32_t count = 0;
    const FinisherTrayRow* rows = GetFinisherTrayTable(&count);
    ASSERT_EQ(count, 35u);
    EXPECT_EQ(rows[0].option, FieldId::vdmOutputOptionTypeFin1000);
    EXPECT_EQ(rows[34].option, FieldId::vdmOutputOption2TypeFin2Dom);
    for (std::uint32_t i = 1; i < count; ++i) {
        EXPECT_LT(rows[i - 1].option, rows[i].option) << i;
    }
    EXPECT_EQ(FieldNumber(rows[count].option), 0xFFFF);
    EXPECT_EQ(rows[count].first, 0);
    EXPECT_EQ(rows[count].second, 0);

    const std::tuple<std::uint16_t, char, int> cases[] = {{32, ' ', 1},
                                                          {31, ' ', 0},
                                                          {31, 'F', 1},
                                                          {33, ' ', 1},
                                                          {33, 'F', 1},
                                                          {5, ' ', 1},
                                                          {5, 'F', 0},
                                                          {2, ' ', 0},
                                                          {0, 'F', 0},
                                                          {kNoFinisherTray, 'F', 0},
                                                          {kNoFinisherTray, ' ', 0}};
    for (const auto& [id, selector, expected] : cases) {
        EXPECT_EQ(IsFinisherTrayId(id, selector), expected) << id << " '" << selector << "'";
    }
}
