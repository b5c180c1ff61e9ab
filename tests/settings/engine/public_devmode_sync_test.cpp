// The public devmode in step with the model and the private settings: the synchronisation of a
// new context's public members, the private header texts and the recalculation after a merge.
#include "public_devmode_fixture.h"

#include "settings/engine/devmode_family.h"
#include "settings/core/units.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace {

using gryn::test::BitAfter;
using gryn::test::BitExpected;
using gryn::test::kAllFields;
using gryn::test::kNoFields;
using gryn::test::PublicDevmodeContext;
using gryn::test::Sent;
using namespace pubdm;

// The recalculation after a merge takes its kind as a MergeRecalcKind: a bare number does not
// build.
template <typename Kind>
concept RecalculatesAfter = requires(SettingsImage* image, SettingsContext* c, Kind kind) {
    RecalcAfterMerge(image, c, kind);
    AfterDevmodeMerge(image, c, kind);
    AfterContextDevmodeMerge(c, kind);
};
static_assert(RecalculatesAfter<MergeRecalcKind>);
static_assert(!RecalculatesAfter<int> && !RecalculatesAfter<std::int32_t>);

// The example model describes orientation, paper size, copies, default source, print quality
// and colour; nothing else of the public part.
constexpr std::uint32_t kDefaultFields = 0x7F03;

// A small model: the paper length and width and dmYResolution as Numeric entries, copies 1-99,
// no colour entry.
const char kSmallModel[] = "*FileVersion: 6.62\n"
                           "*OpenUI *VPD_SrcPaperLengthMM: Numeric\n"
                           "*NumericValue: 1 \"1 0 0 6000\"\n"
                           "*CloseUI: *VPD_SrcPaperLengthMM\n"
                           "*OpenUI *VPD_SrcPaperWidthMM: Numeric\n"
                           "*NumericValue: 1 \"1 0 0 6000\"\n"
                           "*CloseUI: *VPD_SrcPaperWidthMM\n"
                           "*OpenUI *VPD_YResolution: Numeric\n"
                           "*NumericValue: 1 \"1 600 300 1200\"\n"
                           "*CloseUI: *VPD_YResolution\n"
                           "*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
                           "*NumericValue: 1 \"1 1 1 99\"\n"
                           "*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n";

class PublicDevmodeSyncTest : public PublicDevmodeContext {
  protected:
    void Sync() { SyncPublicDevmode(Image(), 1, context); }
    // No model describes dmFields: the synchronisation starts it again from the driver record's
    // default, which a test sets to show what each member does to its bit.
    void SetDefaultFields(std::uint32_t fields) { context->driverRecord->slot[kSlotFields] = fields; }
};

TEST_F(PublicDevmodeSyncTest, NewContextOnTheExampleModel) {
    Open();
    EXPECT_EQ(Member(kSpecVersion), 0x401);
    EXPECT_EQ(Member(kDriverVersion), 0x400);
    EXPECT_EQ(Member(kSize), 220);
    EXPECT_EQ(Member(kDriverExtra), 1016);
    EXPECT_EQ(Fields(), kDefaultFields);
    EXPECT_EQ(Member(kOrientation), 1);
    EXPECT_EQ(Member(kPaperSize), 9);
    // The extent of A4 from the model, by the recalculation that follows the synchronisation.
    EXPECT_EQ(Member(kPaperLength), 2970);
    EXPECT_EQ(Member(kPaperWidth), 2100);
    EXPECT_EQ(Member(kScale), 100);
    EXPECT_EQ(Member(kCopies), 1);
    EXPECT_EQ(Member(kDefaultSource), 7);
    EXPECT_EQ(Member(kPrintQuality), 600);
    EXPECT_EQ(Member(kYResolution), 600);
    EXPECT_EQ(Member(kDuplex), 1);
    EXPECT_EQ(Member(kTTOption), 3);
    EXPECT_EQ(Member(kCollate), 0);
    EXPECT_EQ(FormName(), u"A4");
    for (std::size_t at : {kICMMethod, kICMIntent, kMediaType, kDitherType}) {
        EXPECT_EQ(Member32(at), 1u) << at;
    }
    // The private header texts of the driver record.
    const BYTE* b = Image()->bytes;
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 228), "PRNDV170.ini");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 244), "01.00");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 260), "01.00");
}

// Each member that the model does not accept takes the driver record's default. dmFields starts
// again from its default (no model describes it), then each member sets its bit, clears it or
// leaves it: shown from a default dmFields without any bit and from one with all of them.
TEST_F(PublicDevmodeSyncTest, MembersTheModelRefusesTakeTheBuiltInDefault) {
    Open();
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
        std::int32_t expected;
        std::uint32_t bit;
        BitAfter after;
    } const kCases[] = {
        {"orientation 3", kOrientation, 3, 1, DM_ORIENTATION, BitAfter::kSet},
        {"orientation 2", kOrientation, 2, 2, DM_ORIENTATION, BitAfter::kSet},
        {"paper 200", kPaperSize, 200, 9, DM_PAPERSIZE, BitAfter::kSet},
        {"paper 300 (a driver's own size)", kPaperSize, 300, 300, DM_PAPERSIZE, BitAfter::kSet},
        {"paper length (not described)", kPaperLength, 2970, 0, DM_PAPERLENGTH, BitAfter::kCleared},
        {"scale 0", kScale, 0, 100, DM_SCALE, BitAfter::kUnchanged},
        {"copies 1000", kCopies, 1000, 1, DM_COPIES, BitAfter::kSet},
        {"copies 0", kCopies, 0, 1, DM_COPIES, BitAfter::kSet},
        {"copies 999", kCopies, 999, 999, DM_COPIES, BitAfter::kSet},
        {"default source 16", kDefaultSource, 16, 7, DM_DEFAULTSOURCE, BitAfter::kSet},
        {"default source 260", kDefaultSource, 260, 260, DM_DEFAULTSOURCE, BitAfter::kSet},
        {"print quality 0", kPrintQuality, 0, 600, DM_PRINTQUALITY, BitAfter::kSet},
        {"print quality -2 (a constant)", kPrintQuality, -2, -2, DM_PRINTQUALITY, BitAfter::kSet},
        {"colour 0: the default, bit as it was", kColor, 0, 1, DM_COLOR, BitAfter::kUnchanged},
        {"colour 2", kColor, 2, 2, DM_COLOR, BitAfter::kSet},
        {"duplex 2 (not described)", kDuplex, 2, 1, DM_DUPLEX, BitAfter::kSet},
        {"dmYResolution follows the print quality, bit as it was", kYResolution, 300, 600, DM_YRESOLUTION,
         BitAfter::kUnchanged},
        {"TrueType option 0", kTTOption, 0, 3, DM_TTOPTION, BitAfter::kSet},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        for (std::uint32_t defaults : {kNoFields, kAllFields}) {
            SCOPED_TRACE(testing::Message() << c.what << " from 0x" << std::hex << defaults);
            *Image() = pristine;
            SetDefaultFields(defaults);
            SetFields(~defaults);
            SetMember(c.at, c.value);
            Sync();
            EXPECT_EQ(Member(c.at), c.expected);
            EXPECT_EQ((Fields() & c.bit) != 0, BitExpected(c.after, (defaults & c.bit) != 0));
        }
    }
}

TEST_F(PublicDevmodeSyncTest, HeaderWordsFormNameAndWhatIsAlwaysKept) {
    Open();
    SetMember(kSpecVersion, 0x400);
    SetMember(kDriverVersion, 0x123);
    SetMember(kSize, 212);
    SetMember(kDriverExtra, 0);
    SetFields(0);
    PutFormName(Image(), u"Letter");
    SetMember(offsetof(DEVMODEW, dmLogPixels), 96);
    SetDword(Image(), offsetof(DEVMODEW, dmPanningWidth), 0x12345678);
    SetDword(Image(), kDitherType, 0);
    Sync();
    EXPECT_EQ(Member(kSpecVersion), 0x401);
    EXPECT_EQ(Member(kDriverVersion), 0x400);
    EXPECT_EQ(Member(kSize), 220);
    EXPECT_EQ(Member(kDriverExtra), 1016);
    // dmFields starts again from the default, with the bits of the members that follow.
    EXPECT_EQ(Fields(), kDefaultFields);
    EXPECT_EQ(FormName(), u"A4");
    EXPECT_EQ(Member(offsetof(DEVMODEW, dmLogPixels)), 96);
    EXPECT_EQ(Dword(Image(), offsetof(DEVMODEW, dmPanningWidth)), 0x12345678u);
    EXPECT_EQ(Dword(Image(), kDitherType), 1u);
}

TEST_F(PublicDevmodeSyncTest, CollationFollowsTheSortTypesOfTheModel) {
    Open();
    // The default dmFields decides whether DM_COLLATE is already set when the member is reached.
    struct Case {
        bool offered;
        std::uint32_t defaults;
        std::int16_t before;
        std::uint64_t sortSwitch;
        std::int16_t expected;
        bool bitAfter;
    } const kCases[] = {
        {false, kAllFields, 1, 1, 0, false},
        {true, kNoFields, 0, 1, 1, true},
        {true, kNoFields, 1, 0, 0, true},
        {true, kAllFields, 0, 1, 0, true}, // already set: kept
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.offered << " 0x" << std::hex << c.defaults << " " << c.before
                                        << " " << c.sortSwitch);
        // The hard disk makes the example model offer sort types.
        SetItemValue(context, FieldId::vdmOutputOptionTypeHDD, c.offered ? 1 : 0);
        SetDefaultFields(c.defaults);
        SetItemValue(context, FieldId::vdmFuncSelectSort, c.sortSwitch);
        SetMember(kCollate, c.before);
        Sync();
        EXPECT_EQ(Member(kCollate), c.expected);
        EXPECT_EQ((Fields() & DM_COLLATE) != 0, c.bitAfter);
    }
}

// A model that describes the paper extent and dmYResolution as Numeric entries and no colour.
TEST_F(PublicDevmodeSyncTest, NumericEntriesOfASmallModel) {
    Open(kSmallModel);
    for (std::uint32_t defaults : {kNoFields, kAllFields}) {
        SCOPED_TRACE(testing::Message() << "default dmFields 0x" << std::hex << defaults);
        SetDefaultFields(defaults);
        struct Case {
            const char* what;
            std::int16_t length, width;
            std::int16_t expectedLength;
            BitAfter lengthBit;
        } const kCases[] = {
            {"length 0 keeps the default's bit", 0, 2100, 0, BitAfter::kUnchanged},
            {"length with a width", 2970, 2100, 2970, BitAfter::kSet},
            {"length without a width", 2970, 0, 2970, BitAfter::kCleared},
            {"negative length", -5, 2100, 0, BitAfter::kCleared},
        };
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            SetMember(kPaperLength, c.length);
            SetMember(kPaperWidth, c.width);
            Sync();
            EXPECT_EQ(Member(kPaperLength), c.expectedLength);
            EXPECT_EQ((Fields() & DM_PAPERLENGTH) != 0,
                      BitExpected(c.lengthBit, (defaults & DM_PAPERLENGTH) != 0));
        }
        // No colour entry: the default 1, the bit as the default dmFields has it.
        SetMember(kColor, 2);
        Sync();
        EXPECT_EQ(Member(kColor), 1);
        EXPECT_EQ(Fields() & DM_COLOR, defaults & DM_COLOR);
        // dmYResolution inside its range stands with its bit; outside it takes the built-in 600
        // (the print quality has no entry to follow) and its bit stays as it was.
        SetMember(kYResolution, 300);
        Sync();
        EXPECT_EQ(Member(kYResolution), 300);
        EXPECT_TRUE(Fields() & DM_YRESOLUTION);
        SetMember(kYResolution, 2400);
        Sync();
        EXPECT_EQ(Member(kYResolution), 600);
        EXPECT_EQ(Fields() & DM_YRESOLUTION, defaults & DM_YRESOLUTION);
    }
    // Copies by the model's range.
    SetMember(kCopies, 100);
    Sync();
    EXPECT_EQ(Member(kCopies), 1);
}

TEST_F(PublicDevmodeSyncTest, HeaderTextsAreCutAndTerminated) {
    Open();
    BYTE* b = Image()->bytes;
    std::memset(b + 220 + 8, 0x55, 129 - 8);
    const std::uint64_t iniName = context->driverRecord->slot[2];
    context->driverRecord->slot[2] = reinterpret_cast<std::uint64_t>(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ.ini");
    StampHeaderStrings(context);
    context->driverRecord->slot[2] = iniName;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 228)), "ABCDEFGHIJKLMNO");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 244), "01.00");
    for (std::size_t at = 276; at < 349; ++at) {
        EXPECT_EQ(b[at], 0) << "Vcom byte " << at;
    }
    StampHeaderStrings(nullptr);
}

// The recalculation after a merge: the model code for kinds 1, 3 and 4, event 53, the EMF spool
// and UI-start switches, the environment work bytes.
TEST_F(PublicDevmodeSyncTest, RecalcAfterMergeByKind) {
    Open();
    for (MergeRecalcKind kind : {MergeRecalcKind::kStoredDevmode, MergeRecalcKind::kMerge,
                                 MergeRecalcKind::kSheetOk, MergeRecalcKind::kDocumentApply}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const WCHAR empty[1] = {0};
        SetFieldText(context, FieldId::vdmOther, empty);
        SetItemValue(context, FieldId::vdmExtOutputEMFSpool, 0);
        SetItemValue(context, FieldId::wdmUIStart, 1);
        SetWorkByte(Image(), 714, 9);
        Sent() = {};
        RecalcAfterMerge(Image(), context, kind);
        WCHAR other[8] = {};
        GetFieldText(context, FieldId::vdmOther, other, 8);
        EXPECT_EQ(other[0] != 0, kind != MergeRecalcKind::kMerge);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmExtOutputEMFSpool), 1u);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmUIStart), 0u);
        EXPECT_EQ(GetWorkByte(Image(), 714), 0);
        EXPECT_EQ(Sent().events, std::vector<int>{53});
    }
}

// After the orientation changed, the N-up and duplex types that the new orientation shows no
// picture for take the same layout where the model offers it, else the model's default; values
// the orientation shows stay.
TEST_F(PublicDevmodeSyncTest, RecalcAfterMergeCarriesThePictureTypesToTheOrientation) {
    Open();
    struct Case {
        std::uint64_t orientation;
        std::uint64_t nupBefore;
        std::uint64_t nupAfter;
        std::uint64_t duplexBefore;
        std::uint64_t duplexAfter;
    } const kCases[] = {
        {2, 1, 3, 3, 3},   // 2-up A to the landscape 2-up; left binding stays
        {2, 2, 3, 22, 3},  // 2-up B likewise; a booklet the model does not offer: its default
        {2, 33, 33, 1, 1}, // layouts of both orientations stay
        {1, 3, 1, 2, 2},   // the landscape 2-up back to the portrait one
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.nupBefore));
        SetItemValue(context, FieldId::dmOrientation, c.orientation);
        SetItemValue(context, FieldId::vdmNUPType, c.nupBefore);
        SetItemValue(context, FieldId::vdmDuplexType, c.duplexBefore);
        RecalcAfterMerge(Image(), context, MergeRecalcKind::kMerge);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmNUPType), c.nupAfter);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDuplexType), c.duplexAfter);
    }
}

TEST_F(PublicDevmodeSyncTest, AfterMergeDerivesTheMediaTypeAndWorksOnAnotherImage) {
    Open();
    SettingsImage* own = Image();
    const SettingsImage before = *own;
    SetItemValue(context, FieldId::vdmMediaType, 3);
    SetItemValue(context, FieldId::vdmDstResolutionW, 1200);
    // The other image is worked on as the context's for the call and the context's is untouched.
    auto* target = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
    *target = *own;
    *own = before;
    pubdm::SetDword(target, kMediaType, 1);
    AfterDevmodeMerge(target, context, MergeRecalcKind::kMerge);
    EXPECT_EQ(context->image, own);
    EXPECT_EQ(pubdm::Dword(target, kMediaType), 3u);
    EXPECT_EQ(pubdm::Short(target, kPrintQuality), 1200);
    EXPECT_EQ(std::memcmp(before.bytes, own->bytes, sizeof before.bytes), 0);
    std::free(target);
}

TEST_F(PublicDevmodeSyncTest, ResolutionAccessors) {
    Open();
    EXPECT_EQ(SetPrintQualityValue(context, -3), 1);
    EXPECT_EQ(GetPrintQualityValue(context), -3);
    EXPECT_EQ(SetYResolutionValue(context, 300), 1);
    EXPECT_EQ(Member(kYResolution), 300);
    EXPECT_EQ(SetDstResolutionW(context, 1200), 1);
    EXPECT_EQ(GetDstResolutionW(context), 1200);
    EXPECT_EQ(SetDstResolutionH(context, 300), 1);
    EXPECT_EQ(GetDstResolutionH(context), 300);
    EXPECT_EQ(GetPrintQualityValue(nullptr), 0);
    EXPECT_EQ(SetDstResolutionH(nullptr, 300), 0);
}

} // namespace
