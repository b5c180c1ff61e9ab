// The merge of two job devmodes across a device-state reset: which fields come from the new
// devmode, the output fields' condition, the refusals, and devmodes of different sizes.
#include "gr64/device/reset_merge.h"

#include "loaded_driver.h"
#include "names/field_dictionary.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace gryn::render;

namespace {

constexpr std::uint32_t kDevmodeBytes = 1236;

// A devmode buffer of `bytes` bytes whose header says `said` bytes (public part 220).
std::vector<BYTE> MakeDevmode(std::uint32_t bytes = kDevmodeBytes, std::uint32_t said = kDevmodeBytes) {
    std::vector<BYTE> d(bytes, 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(d.data());
    dm->dmSize = 220;
    dm->dmDriverExtra = static_cast<WORD>(said - 220);
    dm->u1.s1.dmPrintQuality = 600;
    dm->dmColor = 2;
    return d;
}

void Put(std::vector<BYTE>& d, FieldId id, std::uint32_t value) {
    gryn::test::PutDevmodeField(d, id, value);
}

std::uint32_t Get(const std::vector<BYTE>& d, FieldId id) {
    DevmodeFieldPlace place{};
    EXPECT_TRUE(GetDevmodeFieldPlace(id, &place)) << FieldNumber(id);
    const BYTE* at = d.data() + place.offset;
    if (place.bit >= 0) {
        return (at[place.bit / 8] >> (place.bit % 8)) & 1;
    }
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < place.size && i < 4; ++i) {
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    }
    return value;
}

int Merge(const std::vector<BYTE>& old, std::vector<BYTE>& fresh) {
    return GrMergeResetDevmode(
        reinterpret_cast<const DEVMODEW*>(old.data()), static_cast<std::uint32_t>(old.size()),
        reinterpret_cast<DEVMODEW*>(fresh.data()), static_cast<std::uint32_t>(fresh.size()));
}

TEST(ResetMergeTest, KeepsTheOldJobButForThePageFields) {
    auto old = MakeDevmode();
    auto fresh = MakeDevmode();
    // Job settings of the old devmode that the new one differs in: they stay as the old job had them.
    Put(old, FieldId::vdmPrnMethod, 3);
    Put(fresh, FieldId::vdmPrnMethod, 5);
    Put(old, FieldId::vdmExtOutputDirection, 1); // shares the word of the EMF spooling bit
    Put(fresh, FieldId::vdmExtOutputDirection, 0);
    // Page fields: taken from the new devmode.
    Put(old, FieldId::dmOrientation, 1);
    Put(fresh, FieldId::dmOrientation, 2);
    Put(old, FieldId::dmPaperSize, 9);
    Put(fresh, FieldId::dmPaperSize, 11);
    Put(fresh, FieldId::vdmImagePrint, 1);
    Put(fresh, FieldId::vdmExtOutputEMFSpool, 1);
    Put(fresh, FieldId::vdmTonerSaveDensityImage, 7);
    Put(fresh, FieldId::vdmPlaneUseCMYKMagenta, 1); // the byte of the plane bits goes whole
    ASSERT_EQ(Merge(old, fresh), 1);
    EXPECT_EQ(Get(fresh, FieldId::vdmPrnMethod), 3u);
    EXPECT_EQ(Get(fresh, FieldId::vdmExtOutputDirection), 1u);
    EXPECT_EQ(Get(fresh, FieldId::dmOrientation), 2u);
    EXPECT_EQ(Get(fresh, FieldId::dmPaperSize), 11u);
    EXPECT_EQ(Get(fresh, FieldId::vdmImagePrint), 1u);
    EXPECT_EQ(Get(fresh, FieldId::vdmExtOutputEMFSpool), 1u);
    EXPECT_EQ(Get(fresh, FieldId::vdmTonerSaveDensityImage), 7u);
    EXPECT_EQ(Get(fresh, FieldId::vdmPlaneUseCMYKMagenta), 1u);
}

// One field of the merge: its value in the old devmode and in the new one, and what the merged
// devmode must hold, with the old devmode's output paper size (the output fields are taken only
// when it is the user's own, 1024).
struct FieldCase {
    FieldId id;
    std::uint32_t oldValue;
    std::uint32_t newValue;
    std::uint32_t expected;
    std::uint32_t oldOutSize = 9;
};

// Every page field the reset takes from the new devmode, in the order of the merge; a bit field
// that shares its byte or word with others stands for the whole place (both ends of the plane
// byte and of the quality word are listed). Then the output fields with and without the user's
// output size, the bits taken alone (their neighbours stay as the old devmode had them) and job
// settings that are no page fields.
const FieldCase kFieldCases[] = {
    {FieldId::vdmExtPrintArea, 1, 2, 2},
    {FieldId::dmOrientation, 1, 2, 2},
    {FieldId::dmPaperSize, 9, 11, 11},
    {FieldId::dmCopies, 1, 12, 12},
    {FieldId::vdmScaleH, 100, 141, 141},
    {FieldId::vdmScaleV, 100, 71, 71},
    {FieldId::vdmOutPaperSize, 1024, 11, 11, 1024},
    {FieldId::dmDefaultSource, 1, 4, 4, 1024},
    {FieldId::dmMediaType, 1, 0x10002, 0x10002, 1024},
    {FieldId::vdmMediaType, 1, 260, 260, 1024},
    {FieldId::vdmOutputTrayID, 2, 3, 3, 1024},
    {FieldId::vdmImagePrint, 0, 1, 1},
    {FieldId::vdmColorProcess, 1, 2, 2},
    {FieldId::vdmExtOutputEMFSpool, 0, 1, 1},
    {FieldId::vdmColorMatching, 0, 1, 1},
    {FieldId::vdmColorMatchingMode, 0, 2, 2},
    {FieldId::vdmICMType, 0, 3, 3},
    {FieldId::vdmICMIntent, 0, 4, 4},
    {FieldId::vdmAdjustMode, 0, 1, 1},
    {FieldId::vdmAdjustObject, 0, 2, 2},
    {FieldId::vdmColorMode, 0, 3, 3},
    {FieldId::vdmCharBlack, 0, 1, 1},
    {FieldId::vdmAutoCorrectPhoto, 0, 1, 1},
    {FieldId::vdmDitherType, 1, 300, 300},
    {FieldId::vdmBrightness, 0, 20, 20},
    {FieldId::vdmContrast, 0, 30, 30},
    {FieldId::vdmSaturation, 0, 40, 40},
    {FieldId::vdmColorBalanceR, 0, 5, 5},
    {FieldId::vdmColorBalanceG, 0, 6, 6},
    {FieldId::vdmColorBalanceB, 0, 7, 7},
    {FieldId::vdmPlaneUseCMYKCyan, 0, 1, 1},
    {FieldId::vdmPlaneUseCMYK7, 1, 0, 0},
    {FieldId::vdmDstResolutionBoth, 1, 2, 2},
    {FieldId::vdmQualityFunc168Line, 0, 1, 1},
    {FieldId::vdmQualityFuncReducedToneLevel, 1, 0, 0},
    {FieldId::vdmUseUserMacro, 0, 1, 1},
    {FieldId::vdmPrintMacro, 0, 2, 2},
    {FieldId::vdmBalanceMacro, 0, 3, 3},
    {FieldId::vdmUserPrintMacro, 32, 35, 35},
    {FieldId::vdmTTFont, 0, 1, 1},
    {FieldId::vdmResBorder, 0, 1, 1},
    {FieldId::vdmSmoothing, 0, 1, 1},
    {FieldId::vdmExtOutputprinterSide, 1, 0, 0},
    {FieldId::vdmCosmeticLine, 0, 1, 1},
    {FieldId::vdmFuncSelectTonerSave, 0, 1, 1},
    {FieldId::vdmTonerSave, 0, 2, 2},
    {FieldId::vdmTonerSaveDensityType, 0, 1, 1},
    {FieldId::vdmTonerSaveDensityText, 0, 2, 2},
    {FieldId::vdmTonerSaveDensityLine, 0, 3, 3},
    {FieldId::vdmTonerSaveDensityImage, 0, 4, 4},
    // The output fields stay the old job's under another output size.
    {FieldId::vdmOutPaperSize, 9, 11, 9},
    {FieldId::dmDefaultSource, 1, 4, 1},
    {FieldId::dmMediaType, 1, 0x10002, 1},
    {FieldId::vdmMediaType, 1, 260, 1},
    {FieldId::vdmOutputTrayID, 2, 3, 2},
    // Neighbours of the bits taken alone, and job settings.
    {FieldId::vdmExtOutputDirection, 1, 0, 1},
    {FieldId::vdmExtOutputPaperRotation, 1, 0, 1},
    {FieldId::vdmFuncSelectMargin, 1, 0, 1},
    {FieldId::vdmPrnMethod, 3, 5, 3},
    {FieldId::vdmNUPType, 1, 2, 1},
};

TEST(ResetMergeTest, EachFieldFromTheDevmodeTheMergeNamesForIt) {
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(testing::Message() << "field " << FieldNumber(c.id) << " old " << c.oldValue << " new "
                                        << c.newValue << " old output size " << c.oldOutSize);
        auto old = MakeDevmode();
        auto fresh = MakeDevmode();
        Put(old, FieldId::vdmOutPaperSize, c.oldOutSize);
        Put(fresh, FieldId::vdmOutPaperSize, c.oldOutSize);
        Put(old, c.id, c.oldValue);
        Put(fresh, c.id, c.newValue);
        ASSERT_EQ(Get(old, c.id), c.oldValue) << "the value must fit the field";
        ASSERT_EQ(Get(fresh, c.id), c.newValue) << "the value must fit the field";
        ASSERT_EQ(Merge(old, fresh), 1);
        EXPECT_EQ(Get(fresh, c.id), c.expected);
    }
}

TEST(ResetMergeTest, OutputFieldsOnlyWhenTheOldOutputSizeIsTheUsersOwn) {
    for (std::uint32_t outSize : {1024u, 9u}) {
        SCOPED_TRACE(outSize);
        auto old = MakeDevmode();
        auto fresh = MakeDevmode();
        Put(old, FieldId::vdmOutPaperSize, outSize);
        Put(fresh, FieldId::vdmOutPaperSize, 11);
        Put(old, FieldId::dmDefaultSource, 1);
        Put(fresh, FieldId::dmDefaultSource, 4);
        Put(old, FieldId::vdmOutputTrayID, 2);
        Put(fresh, FieldId::vdmOutputTrayID, 3);
        ASSERT_EQ(Merge(old, fresh), 1);
        const bool taken = outSize == 1024;
        EXPECT_EQ(Get(fresh, FieldId::vdmOutPaperSize), taken ? 11u : outSize);
        EXPECT_EQ(Get(fresh, FieldId::dmDefaultSource), taken ? 4u : 1u);
        EXPECT_EQ(Get(fresh, FieldId::vdmOutputTrayID), taken ? 3u : 2u);
    }
}

TEST(ResetMergeTest, RefusesDevmodesOfAnotherResolutionColourOrDuplexSwitch) {
    struct Case {
        const char* what;
        FieldId id;
    };
    for (const Case& c : {Case{"quality", FieldId::dmPrintQuality}, Case{"colour", FieldId::dmColor},
                          Case{"duplex", FieldId::vdmFuncSelectDuplex}}) {
        SCOPED_TRACE(c.what);
        auto old = MakeDevmode();
        auto fresh = MakeDevmode();
        Put(fresh, c.id, Get(old, c.id) == 1 ? 2 : 1);
        Put(old, FieldId::dmPaperSize, 9);
        Put(fresh, FieldId::dmPaperSize, 11);
        const auto before = fresh;
        EXPECT_EQ(Merge(old, fresh), 0);
        EXPECT_EQ(fresh, before);
    }
    auto one = MakeDevmode();
    EXPECT_EQ(GrMergeResetDevmode(nullptr, 0, reinterpret_cast<DEVMODEW*>(one.data()), kDevmodeBytes), 0);
    EXPECT_EQ(GrMergeResetDevmode(reinterpret_cast<DEVMODEW*>(one.data()), kDevmodeBytes, nullptr, 0), 0);
}

TEST(ResetMergeTest, LargerOldDevmodeIsCutToTheNewBuffer) {
    // The old devmode carries 200 bytes more private part than the new buffer holds: the copy
    // stays inside the new buffer (the sanitizer build sees a write past it) and its size fields
    // tell the bytes it holds.
    auto old = MakeDevmode(kDevmodeBytes + 200, kDevmodeBytes + 200);
    std::memset(old.data() + kDevmodeBytes, 0x5A, 200);
    Put(old, FieldId::dmPaperSize, 9);
    std::vector<BYTE> fresh = MakeDevmode();
    Put(fresh, FieldId::dmPaperSize, 11);
    ASSERT_EQ(Merge(old, fresh), 1);
    const auto* dm = reinterpret_cast<const DEVMODEW*>(fresh.data());
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, kDevmodeBytes);
    EXPECT_EQ(Get(fresh, FieldId::dmPaperSize), 11u);
}

TEST(ResetMergeTest, SmallerNewDevmodeGivesNoFieldsItDoesNotHold) {
    // The new devmode holds only the first 500 bytes (the duplex switch among them): no field
    // beyond them is compared with bytes the new one lacks.
    auto old = MakeDevmode();
    Put(old, FieldId::vdmImagePrint, 1);
    auto fresh = MakeDevmode(kDevmodeBytes, 500);
    Put(fresh, FieldId::vdmImagePrint, 0);
    Put(old, FieldId::dmPaperSize, 9);
    Put(fresh, FieldId::dmPaperSize, 11);
    ASSERT_EQ(Merge(old, fresh), 1);
    EXPECT_EQ(Get(fresh, FieldId::dmPaperSize), 11u);
    EXPECT_EQ(Get(fresh, FieldId::vdmImagePrint), 1u);
    // One that does not even hold the duplex switch cannot be matched: it is used as it is.
    auto bare = MakeDevmode(kDevmodeBytes, 220);
    Put(bare, FieldId::dmPaperSize, 11);
    const auto before = bare;
    EXPECT_EQ(Merge(old, bare), 0);
    EXPECT_EQ(bare, before);
}

} // namespace
