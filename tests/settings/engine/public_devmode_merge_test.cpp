// The merge of an incoming devmode's public members on the example model: what each dmFields bit
// takes, what is repaired, the paper, print quality, collation and form name rules, the second
// pass into the private settings, and whole merges of older application devmodes.
#include "public_devmode_fixture.h"
#include "render_library_policy.h"

#include "platform/winfile.h"
#include "settings/core/paths.h"
#include "settings/engine/devmode_family.h"
#include "settings/core/units.h"
#include "settings/store/named_lists/named_lists.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <cstring>
#include <map>

namespace {

using gryn::test::BitAfter;
using gryn::test::BitExpected;
using gryn::test::kAllFields;
using gryn::test::kNoFields;
using gryn::test::PublicDevmodeContext;
using gryn::test::Sent;
using namespace pubdm;

constexpr std::uint32_t kDefaultFields = 0x7F03;

// What every merge does to the destination's dmFields: dmYResolution follows the print quality and
// its bit is set; DM_SCALE is cleared, and so is DM_COLLATE on the example model (it offers no sort
// types).
constexpr std::uint32_t kMergeSets = DM_YRESOLUTION;
constexpr std::uint32_t kMergeClears = DM_SCALE | DM_COLLATE;

// The page-size test of a merged print quality applies the current paper, which names it in
// dmFields (a destination holding a user-defined extent keeps its bits).
constexpr std::uint32_t kPageTestSets = DM_PAPERSIZE;

// The destination's dmFields after a merge from start that sets and clears the given bits besides
// what every merge does; every other bit stays as it was.
std::uint32_t FieldsAfter(std::uint32_t start, std::uint32_t set, std::uint32_t cleared) {
    return (start & ~(cleared | kMergeClears)) | set | kMergeSets;
}

// The members the merge takes, with the incoming values of the tests (all valid on the example
// model) and those of a new context.
struct TakenMember {
    const char* name;
    std::size_t at;
    bool dword;
    std::int32_t incoming;
};
constexpr TakenMember kMembers[] = {
    {"orientation", kOrientation, false, 2},
    {"paper", kPaperSize, false, 8},
    {"length", kPaperLength, false, 3000},
    {"width", kPaperWidth, false, 2000},
    {"scale", kScale, false, 50},
    {"copies", kCopies, false, 5},
    {"source", kDefaultSource, false, 3},
    {"quality", kPrintQuality, false, 1200},
    {"color", kColor, false, 1},
    {"duplex", kDuplex, false, 2},
    {"yres", kYResolution, false, 300},
    {"ttoption", kTTOption, false, 2},
    {"collate", kCollate, false, 1},
    {"icmmethod", kICMMethod, true, 2},
    {"icmintent", kICMIntent, true, 2},
    {"media", kMediaType, true, 2},
    {"dither", kDitherType, true, 2},
};

std::int32_t Read(const SettingsImage* image, const TakenMember& m) {
    return m.dword ? static_cast<std::int32_t>(Dword(image, m.at)) : Short(image, m.at);
}
void Write(SettingsImage* image, const TakenMember& m, std::int32_t value) {
    m.dword ? SetDword(image, m.at, static_cast<std::uint32_t>(value)) : SetShort(image, m.at, value);
}

class PublicDevmodeMergeTest : public PublicDevmodeContext {
  protected:
    void SetUp() override {
        PublicDevmodeContext::SetUp();
        Open(ModelText());
        source = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
    }
    void TearDown() override {
        std::free(source);
        PublicDevmodeContext::TearDown();
    }
    // The source: the context's devmode with the incoming values and form name, then the given
    // member changes and dmFields.
    void PrepareSource(std::uint32_t fields, const std::map<std::size_t, std::int32_t>& changes = {}) {
        *source = *Image();
        for (const TakenMember& m : kMembers) {
            Write(source, m, m.incoming);
        }
        PutFormName(source, u"Letter");
        for (const auto& [at, value] : changes) {
            for (const TakenMember& m : kMembers) {
                if (m.at == at) {
                    Write(source, m, value);
                }
            }
        }
        SetDword(source, kFields, fields);
    }
    void MergePublic(std::uint32_t fields, const std::map<std::size_t, std::int32_t>& changes = {}) {
        PrepareSource(fields, changes);
        MergePublicDevmode(Image(), source, context);
    }
    // Every member as the merge left it against the expected changes from the image before.
    void ExpectMembers(const SettingsImage& before, const std::map<std::size_t, std::int32_t>& expected) {
        for (const TakenMember& m : kMembers) {
            const auto found = expected.find(m.at);
            EXPECT_EQ(Read(Image(), m), found != expected.end() ? found->second : Read(&before, m)) << m.name;
        }
    }

    // The model of the printer; empty for the example model.
    virtual std::string ModelText() { return {}; }

    SettingsImage* source = nullptr;
};

// The example model whose duplex types include the booklets (22, 21, 19 and 18 pictured on a
// portrait document, 20 and 17 on a landscape one), so that the validation at the end of a merge
// keeps them.
class PublicDevmodeBookletMergeTest : public PublicDevmodeMergeTest {
  protected:
    std::string ModelText() override {
        std::ifstream in(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        std::string text = bytes.str();
        const auto insertAfter = [&text](const std::string& line, const std::string& added) {
            const std::size_t at = text.find(line);
            EXPECT_NE(at, std::string::npos) << line;
            text.insert(text.find("\r\n", at) + 2, added);
        };
        const std::string option = "*VPD_IDC_EDIT_CHOICE_DUPLEX_TYPE ";
        insertAfter(option + "IDB_E_DUP_T_P:", option + "IDB_E_BOO_AL_P: \"BOOKLET\"\r\n" + option +
                                                   "IDB_E_BOO_AR_P: \"BOOKLET\"\r\n" + option +
                                                   "IDB_E_BOO_BL_P: \"BOOKLET\"\r\n" + option +
                                                   "IDB_E_BOO_BR_P: \"BOOKLET\"\r\n");
        insertAfter(option + "IDB_E_DUP_T_L:",
                    option + "IDB_E_BOO_AT_L: \"BOOKLET\"\r\n" + option + "IDB_E_BOO_BT_L: \"BOOKLET\"\r\n");
        return text;
    }
};

// Each bit alone in the source's dmFields: the members it takes, the repairs that follow and the
// bits it sets and clears in the destination's dmFields, from a destination that holds none of the
// bits and from one that holds all of them (besides the bits a case needs held or absent).
// dmYResolution always follows dmPrintQuality.
TEST_F(PublicDevmodeMergeTest, EachBitAloneTakesItsMember) {
    struct Case {
        const char* what;
        std::uint32_t bit;
        std::map<std::size_t, std::int32_t> changed;
        std::uint32_t set;
        std::uint32_t cleared;
        std::uint32_t held = 0;   // in the destination's dmFields from either start
        std::uint32_t absent = 0; // not in it from either start
    } const kCases[] = {
        {"orientation: A4 turned",
         DM_ORIENTATION,
         {{kOrientation, 2}, {kPaperLength, 2100}, {kPaperWidth, 2970}},
         DM_ORIENTATION,
         0,
         DM_PAPERSIZE},
        {"orientation without a paper size in the destination: no extent",
         DM_ORIENTATION,
         {{kOrientation, 2}},
         DM_ORIENTATION,
         0,
         0,
         DM_PAPERSIZE},
        {"paper size: A3 with its extent",
         DM_PAPERSIZE,
         {{kPaperSize, 8}, {kPaperLength, 4200}, {kPaperWidth, 2970}},
         DM_PAPERSIZE,
         DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"paper length alone: taken raw", DM_PAPERLENGTH, {{kPaperLength, 3000}}, 0, 0},
        {"paper width alone: taken raw", DM_PAPERWIDTH, {{kPaperWidth, 2000}}, 0, 0},
        {"scale: taken, bit cleared", DM_SCALE, {{kScale, 50}}, 0, 0},
        {"copies", DM_COPIES, {{kCopies, 5}}, DM_COPIES, 0},
        {"default source", DM_DEFAULTSOURCE, {{kDefaultSource, 3}}, DM_DEFAULTSOURCE, 0},
        {"print quality and dmYResolution",
         DM_PRINTQUALITY,
         {{kPrintQuality, 1200}, {kYResolution, 1200}},
         DM_PRINTQUALITY | kPageTestSets,
         0},
        {"colour", DM_COLOR, {{kColor, 1}}, DM_COLOR, 0},
        {"duplex", DM_DUPLEX, {{kDuplex, 2}}, DM_DUPLEX, 0},
        {"dmYResolution alone: back to the print quality", DM_YRESOLUTION, {}, 0, 0},
        {"TrueType option", DM_TTOPTION, {{kTTOption, 2}}, DM_TTOPTION, 0},
        {"collate: not offered", DM_COLLATE, {}, 0, 0},
        {"form name", DM_FORMNAME, {}, DM_FORMNAME, 0},
        {"ICM method", DM_ICMMETHOD, {{kICMMethod, 2}}, DM_ICMMETHOD, 0},
        {"ICM intent", DM_ICMINTENT, {{kICMIntent, 2}}, DM_ICMINTENT, 0},
        {"media type: no bit", DM_MEDIATYPE, {{kMediaType, 2}}, 0, 0},
        {"dither type", DM_DITHERTYPE, {{kDitherType, 2}}, DM_DITHERTYPE, 0},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        for (std::uint32_t from : {kNoFields, kAllFields}) {
            SCOPED_TRACE(testing::Message() << c.what << " from 0x" << std::hex << from);
            const std::uint32_t start = (from | c.held) & ~c.absent;
            *Image() = pristine;
            SetFields(start);
            MergePublic(c.bit);
            ExpectMembers(pristine, c.changed);
            EXPECT_EQ(Fields(), FieldsAfter(start, c.set, c.cleared));
            EXPECT_EQ(FormName(), c.bit == DM_FORMNAME ? u"Letter" : u"A4");
        }
    }
}

// A refused value gives the model's default where the model describes the member, else the
// driver record's; which bits end set, cleared or as they were.
TEST_F(PublicDevmodeMergeTest, RefusedMembersAreRepaired) {
    struct Case {
        const char* what;
        std::uint32_t bit;
        std::size_t at;
        std::int32_t value;
        std::map<std::size_t, std::int32_t> changed;
        std::uint32_t set;
        std::uint32_t cleared;
    } const kCases[] = {
        {"orientation 3: the model's", DM_ORIENTATION, kOrientation, 3, {}, DM_ORIENTATION, 0},
        {"default source 2: the model's", DM_DEFAULTSOURCE, kDefaultSource, 2, {}, DM_DEFAULTSOURCE, 0},
        {"paper 66: the model's",
         DM_PAPERSIZE,
         kPaperSize,
         66,
         {},
         DM_PAPERSIZE,
         DM_PAPERLENGTH | DM_PAPERWIDTH},
        {"scale 0: 100", DM_SCALE, kScale, 0, {}, 0, 0},
        {"scale 1001: 100", DM_SCALE, kScale, 1001, {}, 0, 0},
        {"copies 1000: 1", DM_COPIES, kCopies, 1000, {}, DM_COPIES, 0},
        {"copies 0: 1", DM_COPIES, kCopies, 0, {}, DM_COPIES, 0},
        {"copies 999", DM_COPIES, kCopies, 999, {{kCopies, 999}}, DM_COPIES, 0},
        {"print quality -2: the model's",
         DM_PRINTQUALITY,
         kPrintQuality,
         -2,
         {},
         DM_PRINTQUALITY | kPageTestSets,
         0},
        {"colour 3: the model's", DM_COLOR, kColor, 3, {}, DM_COLOR, 0},
        {"duplex 9: the built-in 1", DM_DUPLEX, kDuplex, 9, {}, DM_DUPLEX, 0},
        {"TrueType 9: the built-in 3, bit as it was", DM_TTOPTION, kTTOption, 9, {}, 0, 0},
        {"ICM method 9: the built-in 1, no bit", DM_ICMMETHOD, kICMMethod, 9, {}, 0, 0},
        {"ICM intent 3: the built-in 1, no bit", DM_ICMINTENT, kICMIntent, 3, {}, 0, 0},
        {"media type 99: the built-in 1", DM_MEDIATYPE, kMediaType, 99, {}, 0, 0},
        {"dither type 5: the built-in 1, no bit", DM_DITHERTYPE, kDitherType, 5, {}, 0, 0},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        for (std::uint32_t start : {kNoFields, kAllFields}) {
            SCOPED_TRACE(testing::Message() << c.what << " from 0x" << std::hex << start);
            *Image() = pristine;
            SetFields(start);
            MergePublic(c.bit, {{c.at, c.value}});
            ExpectMembers(pristine, c.changed);
            EXPECT_EQ(Fields(), FieldsAfter(start, c.set, c.cleared));
        }
    }
}

TEST_F(PublicDevmodeMergeTest, UserDefinedSizeOf256) {
    struct Case {
        const char* what;
        std::uint64_t paperSizeBit;
        std::uint64_t shortOver;
        std::int16_t paper;
        std::uint32_t set;
        std::uint32_t cleared;
        bool event44;
    } const kCases[] = {
        {"a user-defined size", 0, 0, 256, DM_PAPERLENGTH | DM_PAPERWIDTH, DM_PAPERSIZE, true},
        {"with vdmHidden2Func24", 1, 0, 256, DM_PAPERLENGTH | DM_PAPERWIDTH | DM_PAPERSIZE, 0, true},
        {"while the user size is oversized: the paper-size path", 0, 1, 256, DM_PAPERSIZE,
         DM_PAPERLENGTH | DM_PAPERWIDTH, false},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        for (std::uint32_t start : {kNoFields, kAllFields}) {
            SCOPED_TRACE(testing::Message() << c.what << " from 0x" << std::hex << start);
            *Image() = pristine;
            SetFields(start);
            Sent() = {};
            SetItemValue(context, FieldId::vdmHidden2Func24, c.paperSizeBit);
            SetItemValue(context, FieldId::vdmFuncSelectFreeShortOver, c.shortOver);
            SetItemValue(context, FieldId::vdmPaperFreeSizeWidth, 0);
            SetItemValue(context, FieldId::vdmPaperFreeSizeLength, 0);
            MergePublic(DM_PAPERSIZE, {{kPaperSize, 256}, {kPaperLength, 2970}, {kPaperWidth, 2100}});
            EXPECT_EQ(Member(kPaperSize), c.paper);
            EXPECT_EQ(Fields(), FieldsAfter(start, c.set, c.cleared));
            if (c.event44) {
                EXPECT_EQ(Member(kPaperLength), 2970);
                EXPECT_EQ(Member(kPaperWidth), 2100);
                EXPECT_EQ(Sent().userPaperDevmodes, std::vector<SettingsImage*>{Image()});
                EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeLength),
                          UnitsToDotsEven(1, 2970, 1200));
                EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeWidth),
                          UnitsToDotsEven(1, 2100, 1200));
            } else {
                EXPECT_TRUE(Sent().userPaperDevmodes.empty());
                EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeLength), 0u);
            }
        }
    }
}

// A user size id takes the extent of its record in 0.1 mm: the record of the size stored in the
// printer's settings INI.
TEST_F(PublicDevmodeMergeTest, UserSizeIdTakesTheExtentOfItsRecord) {
    // 386 is user size 3 (record 2), stored as 10000 x 14000 dots.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 10000);
    SetItemValue(context, FieldId::wdmFreeSizeLength, 14000);
    ASSERT_EQ(SaveUserSize(context, 2), 1);
    ClearChangeFlags(context, kChangeUserSizesLoaded);
    SetFields(kNoFields);
    MergePublic(DM_PAPERSIZE, {{kPaperSize, 386}});
    EXPECT_EQ(Member(kPaperSize), 386);
    EXPECT_EQ(Member(kPaperLength), static_cast<std::int16_t>(DotsToUnits(1, 14000, 1200)));
    EXPECT_EQ(Member(kPaperWidth), static_cast<std::int16_t>(DotsToUnits(1, 10000, 1200)));
    EXPECT_EQ(Fields(), FieldsAfter(kNoFields, DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 0));
}

TEST_F(PublicDevmodeMergeTest, FormNameOnlyWithoutPaperAndOrientation) {
    struct Case {
        const char* what;
        std::uint32_t fields;
        std::u16string destination;
        std::u16string incoming;
        std::u16string expected;
        BitAfter bit;
    } const kCases[] = {
        {"taken", DM_FORMNAME, u"A4", u"Letter", u"Letter", BitAfter::kSet},
        {"not with the orientation", DM_FORMNAME | DM_ORIENTATION, u"A4", u"Letter", u"A4",
         BitAfter::kUnchanged},
        {"not with the paper size", DM_FORMNAME | DM_PAPERSIZE, u"A4", u"Letter", u"A4",
         BitAfter::kUnchanged},
        {"not into an empty name", DM_FORMNAME, u"", u"Letter", u"", BitAfter::kCleared},
        {"an empty name empties it", DM_FORMNAME, u"A4", u"", u"", BitAfter::kCleared},
        {"an unterminated name is cut", DM_FORMNAME, u"A4", std::u16string(32, u'X'),
         std::u16string(31, u'X'), BitAfter::kSet},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        for (std::uint32_t start : {kNoFields, kAllFields}) {
            SCOPED_TRACE(testing::Message() << c.what << " from 0x" << std::hex << start);
            *Image() = pristine;
            PutFormName(Image(), c.destination);
            SetFields(start);
            PrepareSource(c.fields);
            PutFormName(source, c.incoming);
            MergePublicDevmode(Image(), source, context);
            EXPECT_EQ(FormName(), c.expected);
            EXPECT_EQ((Fields() & DM_FORMNAME) != 0, BitExpected(c.bit, (start & DM_FORMNAME) != 0));
        }
    }
}

TEST_F(PublicDevmodeMergeTest, CollationWhenTheModelOffersSortTypes) {
    // The hard disk makes the example model offer sort types.
    SetItemValue(context, FieldId::vdmOutputOptionTypeHDD, 1);
    struct Case {
        std::uint32_t fields;
        std::int32_t incoming;
        std::uint64_t sortSwitch;
        std::int16_t expected;
    } const kCases[] = {
        {DM_COLLATE, 1, 0, 1}, {DM_COLLATE, 2, 1, 0}, {DM_COLLATE, 0, 1, 0}, {0, 1, 1, 1}, {0, 1, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fields + c.incoming * 10 + c.sortSwitch);
        SetItemValue(context, FieldId::vdmFuncSelectSort, c.sortSwitch);
        SetFields(kNoFields);
        MergePublic(c.fields, {{kCollate, c.incoming}});
        EXPECT_EQ(Member(kCollate), c.expected);
        EXPECT_TRUE(Fields() & DM_COLLATE);
    }
}

// A print quality the model refuses goes to the modules with event 32; what they answer is taken.
TEST_F(PublicDevmodeMergeTest, RefusedPrintQualityGoesToTheModules) {
    MergePublic(DM_PRINTQUALITY, {{kPrintQuality, 300}});
    // No module answers: the value stays and is offered again after the resolution check.
    EXPECT_EQ(Sent().refusedResolutionFields, (std::vector<std::uint16_t>{38, 38}));
    EXPECT_EQ(Sent().refusedResolutionValues, (std::vector<std::int32_t>{300, 300}));
    EXPECT_EQ(Member(kPrintQuality), 300);
    EXPECT_EQ(Member(kYResolution), 300);

    Sent() = {};
    Sent().resolutionAnswer = 1200;
    SetFields(kNoFields);
    MergePublic(DM_PRINTQUALITY, {{kPrintQuality, 300}});
    EXPECT_EQ(Sent().refusedResolutionValues, std::vector<std::int32_t>{300});
    EXPECT_EQ(Member(kPrintQuality), 1200);
    EXPECT_EQ(Member(kYResolution), 1200);
    EXPECT_TRUE(Fields() & DM_PRINTQUALITY);
}

// The quality set of the user macro and the page-size limit decide the print quality last.
TEST_F(PublicDevmodeMergeTest, UserMacroQualitySetAndPageSizeLimit) {
    // Macro 33 selects quality set 1, whose file sets 1200 dpi and the thick media type.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    const std::u16string ini = IniPathOf(context);
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(ini),
                                      "[GRYN Test Printer]\r\nQualityList1=C:\\_gryn\\fine.vst\r\n"));
    ASSERT_TRUE(
        machine.WriteHostFile(machine.Host(u"C:\\_gryn\\fine.vst"),
                              "[GRYN Test Printer]\r\nVstVersion=322\r\nVstMachine=150\r\nVstLanguage=" +
                                  std::to_string(GetItemValue(context, FieldId::vdmLanguageID)) +
                                  "\r\nVstOSKind=0\r\nvdmDstResolutionW=1200\r\nvdmMediaType=264\r\n"));
    SetItemValue(context, FieldId::vdmUseUserMacro, 1);
    SetItemValue(context, FieldId::vdmUserPrintMacro, 33);
    const std::uint64_t media = GetItemValue(context, FieldId::vdmMediaType);
    struct Case {
        DevmodeMergeFlags flags;
        std::int16_t quality; // 1200 when the quality set was loaded
    } const kCases[] = {
        {DevmodeMergeFlags::kDevmode, 600},
        {DevmodeMergeFlags::kDevmodeAlso, 600},
        {DevmodeMergeFlags::kDevmodeAlso | DevmodeMergeFlags::kWorkPrompt, 1200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.flags));
        context->work->mergeFlags = c.flags;
        MergePublic(DM_PRINTQUALITY, {{kPrintQuality, 600}});
        EXPECT_EQ(Member(kPrintQuality), c.quality);
        // The quality set was loaded inside an undo frame: only the resolution stays.
        EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), media);
    }
    // A3 zoomed to 200 % at 1200 dpi in load-share mode 16 is past the page-size limit of 1200
    // dpi: 600 dpi is forced.
    for (auto [field, value] :
         {std::pair{8, 8}, {46, 1024}, {227, 16}, {56, 0}, {55, 1}, {87, 1}, {89, 200}}) {
        SetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(field)),
                     static_cast<std::uint64_t>(value));
    }
    SetItemValue(context, FieldId::vdmUseUserMacro, 0);
    context->work->mergeFlags = DevmodeMergeFlags::kDevmode;
    MergePublic(DM_PRINTQUALITY, {{kPrintQuality, 1200}});
    EXPECT_EQ(Member(kPrintQuality), 600);
    EXPECT_EQ(Member(kYResolution), 600);
    context->work->mergeFlags = DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kNoStoredReload;
    MergePublic(DM_PRINTQUALITY, {{kPrintQuality, 1200}});
    EXPECT_EQ(Member(kPrintQuality), 1200);
}

// A model whose orientation entry is Numeric: the validator repairs a refused orientation itself,
// and the merge keeps the repair instead of the refused value.
class PublicDevmodeNumericOrientation : public PublicDevmodeContext {};

TEST_F(PublicDevmodeNumericOrientation, RepairedOrientationIsKept) {
    Open("*FileVersion: 6.62\n"
         "*OpenUI *VPD_RADIOLIST_1: Numeric\n"
         "*NumericValue: 1 \"1 2 1 2\"\n"
         "*CloseUI: *VPD_RADIOLIST_1\n");
    auto* source = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
    *source = *Image();
    SetShort(source, kOrientation, 7);
    SetDword(source, kFields, DM_ORIENTATION);
    SetMember(kOrientation, 1);
    SetFields(kNoFields);
    MergePublicDevmode(Image(), source, context);
    EXPECT_EQ(Member(kOrientation), 2) << "the model's default";
    EXPECT_TRUE(Fields() & DM_ORIENTATION);
    std::free(source);
}

// A model whose destination resolution is Numeric: dmPrintQuality is tested as a resolution code
// of vdmDstResolutionBoth, the first code of its dpi that the model allows.
class PublicDevmodeResolutionCodes : public PublicDevmodeContext {};

// A Numeric destination resolution: dmPrintQuality is tested as a resolution code of
// vdmDstResolutionBoth, which no model entry describes, so that every code of the dpi passes; a
// print quality the model's resolutions refuse goes to the modules first.
TEST_F(PublicDevmodeResolutionCodes, PrintQualityAsAResolutionCode) {
    Open("*FileVersion: 6.62\n"
         "*OpenUI *VPD_IDC_USER_QUALITY_CHOICE_RESOLUTION: Numeric\n"
         "*NumericValue: 1 \"1 600 300 1200\"\n"
         "*CloseUI: *VPD_IDC_USER_QUALITY_CHOICE_RESOLUTION\n");
    struct Case {
        const char* what;
        std::int16_t quality;
        std::uint64_t userMacro, currentCode;
        std::int32_t answer;
        std::vector<std::int32_t> refused; // offered to the modules as the destination resolution
        std::int16_t expected;
    } const kCases[] = {
        {"600: a code of 600 dpi", 600, 0, 0, 17, {}, 600},
        {"600 with the user macro's code", 600, 1, 18, 17, {}, 600},
        {"1200: a code of 1200 dpi", 1200, 0, 0, 17, {}, 1200},
        {"500: refused, no answer", 500, 0, 0, 0, {500}, 500},
        {"500: refused, the modules answer 600", 500, 0, 0, 600, {500}, 600},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        *Image() = pristine;
        Sent() = {};
        Sent().resolutionAnswer = c.answer;
        SetItemValue(context, FieldId::vdmUseUserMacro, c.userMacro);
        SetItemValue(context, FieldId::vdmDstResolutionBoth, c.currentCode);
        SetFields(kNoFields);
        auto* source = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
        *source = *Image();
        SetShort(source, kPrintQuality, c.quality);
        MergePrintQuality(Image(), source, context);
        std::free(source);
        EXPECT_EQ(Sent().refusedResolutionValues, c.refused);
        if (!c.refused.empty()) {
            EXPECT_EQ(Sent().refusedResolutionFields, std::vector<std::uint16_t>{38});
        }
        EXPECT_EQ(Member(kPrintQuality), c.expected);
        EXPECT_TRUE(Fields() & DM_PRINTQUALITY);
    }
}

// --- The second pass.

// A booklet type of the other orientation's pictures that the carry leaves (22 on a landscape
// document) is no option of the active pictures: the validation at the end gives the model's
// default (3).
TEST_F(PublicDevmodeBookletMergeTest, DuplexCarriedIntoThePrivateSettings) {
    struct Case {
        std::int16_t duplex, orientation;
        std::uint64_t switchBefore, typeBefore, customFunc0;
        std::uint64_t switchAfter, typeAfter;
    } const kCases[] = {
        {1, 1, 1, 3, 0, 0, 3},   {1, 1, 1, 3, 1, 1, 3}, {2, 2, 0, 3, 0, 1, 1},   {2, 1, 0, 1, 0, 1, 3},
        {3, 1, 0, 3, 0, 1, 1},   {3, 2, 0, 1, 0, 1, 3}, {2, 2, 1, 17, 0, 1, 17}, {2, 2, 1, 18, 0, 1, 17},
        {2, 2, 1, 21, 0, 1, 20}, {2, 2, 1, 3, 0, 1, 1}, {2, 1, 1, 19, 0, 1, 19}, {2, 1, 1, 17, 0, 1, 19},
        {2, 1, 1, 20, 0, 1, 22}, {2, 1, 1, 1, 0, 1, 3}, {3, 2, 1, 22, 0, 1, 3},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.duplex << " " << c.orientation << " " << c.switchBefore << " "
                                        << c.typeBefore << " " << c.customFunc0);
        SetMember(kDuplex, c.duplex);
        SetMember(kOrientation, c.orientation);
        SetItemValue(context, FieldId::vdmFuncSelectDuplex, c.switchBefore);
        SetItemValue(context, FieldId::vdmDuplexType, c.typeBefore);
        SetItemValue(context, FieldId::wdmCustomFunc0, c.customFunc0);
        PrepareSource(kDefaultFields);
        MergePublicDevmodeExtra(Image(), source, context);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectDuplex), c.switchAfter);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDuplexType), c.typeAfter);
    }
    // Without DM_DUPLEX in both devmodes nothing is carried.
    SetMember(kDuplex, 2);
    SetItemValue(context, FieldId::vdmFuncSelectDuplex, 0);
    PrepareSource(kDefaultFields & ~DM_DUPLEX);
    MergePublicDevmodeExtra(Image(), source, context);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectDuplex), 0u);
}

TEST_F(PublicDevmodeMergeTest, SecondPassModulesWorkBytesAndValidation) {
    SetDword(Image(), kMediaType, 0x10002);
    SetFields(kDefaultFields | DM_MEDIATYPE);
    SetItemValue(context, FieldId::wdmUIStart, 1);
    SetItemValue(context, FieldId::vdmLockPrnMethod, 1);
    SetWorkByte(Image(), 714, 7);
    const WCHAR empty[1] = {0};
    SetFieldText(context, FieldId::vdmOther, empty);
    PrepareSource(kDefaultFields | DM_MEDIATYPE);
    MergePublicDevmodeExtra(Image(), source, context);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), 2u) << "the low 16 bits of dmMediaType";
    EXPECT_EQ(Sent().events, (std::vector<int>{36, 13}));
    EXPECT_EQ(Sent().commands, std::vector<int>{124});
    EXPECT_EQ(GetItemValue(context, FieldId::wdmUIStart), 0u);
    EXPECT_EQ(GetWorkByte(Image(), 714), 0);
    WCHAR other[8] = {};
    GetFieldText(context, FieldId::vdmOther, other, 8);
    EXPECT_NE(other[0], 0) << "the model code";
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLockPrnMethod), 0u)
        << "the validation walk's built-in default";
    // Nothing without a devmode.
    Sent() = {};
    MergePublicDevmodeExtra(Image(), nullptr, context);
    MergePublicDevmode(nullptr, source, context);
    EXPECT_TRUE(Sent().events.empty());
}

// With the driver feature of the output paper from a user size (this driver does not set it): the
// model paper of the size is taken as the output paper, the size of the source's own paper length
// and width (A4) or that of the stored user size (A5).
TEST_F(PublicDevmodeMergeTest, OutputPaperFromAUserSizeWithTheDriverFeature) {
    // User size 4 (387, record 3) stored in the printer's settings INI as A5: 148 x 210 mm.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 6992);
    SetItemValue(context, FieldId::wdmFreeSizeLength, 9921);
    ASSERT_EQ(SaveUserSize(context, 3), 1);
    struct Case {
        int feature;
        std::int16_t paper;
        std::uint32_t fields;
        std::uint64_t outPaper; // 1024 (same as the input) when nothing is taken
    } const kCases[] = {
        {0, 256, kDefaultFields | DM_PAPERLENGTH | DM_PAPERWIDTH, 1024},
        {1, 256, kDefaultFields | DM_PAPERLENGTH | DM_PAPERWIDTH, 9},
        {1, 387, kDefaultFields, 11},
        {1, 9, kDefaultFields, 1024},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.feature * 1000 + c.paper);
        *Image() = pristine;
        const gryn::test::FeatureMaskScope mask(gryn::test::DriverMaskWith(
            c.feature ? std::initializer_list<std::uint32_t>{4} : std::initializer_list<std::uint32_t>{}));
        context->work->mergeFlags = DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kOutputFromUserSize;
        SetItemValue(context, FieldId::vdmHidden2Func15, 1);
        SetItemValue(context, FieldId::vdmOutPaperSize, 1024);
        SetItemValue(context, FieldId::vdmFuncSelectNup, 0);
        SetItemValue(context, FieldId::vdmFuncSelectDuplex, 0);
        SetFields(c.fields);
        PrepareSource(c.fields, {{kPaperSize, c.paper}, {kPaperLength, 2970}, {kPaperWidth, 2100}});
        MergePublicDevmodeExtra(Image(), source, context);
        const bool taken = c.outPaper != 1024;
        EXPECT_EQ(GetItemValue(context, FieldId::vdmOutPaperSize), c.outPaper);
        if (taken) {
            for (auto [field, value] : {std::pair{173, 2}, {55, 1}, {87, 1}, {89, 100}, {90, 100}}) {
                EXPECT_EQ(GetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(field))),
                          static_cast<std::uint64_t>(value))
                    << field;
            }
        }
    }
}

// --- Whole merges of application devmodes through DevmodeMerge.

TEST_F(PublicDevmodeMergeTest, OlderApplicationDevmodesThroughTheWholeMerge) {
    struct Case {
        const char* what;
        std::uint16_t size;
        std::uint16_t extra;
    } const kCases[] = {
        {"version 0x320 without a private part", 188, 0},
        {"version 0x320 with another driver's private part", 188, 300},
        {"version 0x400 with another driver's private part", 212, 1016},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        *Image() = pristine;
        Image()->bytes[1200] = 0xA5; // a reserved byte of the context's private part
        std::vector<BYTE> devmode(std::size_t{c.size} + c.extra, 0x3C);
        std::memcpy(devmode.data(), Image()->bytes, 188);
        Write16(devmode.data() + kSize, c.size);
        Write16(devmode.data() + kDriverExtra, c.extra);
        Write32(devmode.data() + kFields, DM_ORIENTATION | DM_COPIES | DM_PAPERSIZE | DM_YRESOLUTION);
        Write16(devmode.data() + kOrientation, 2);
        Write16(devmode.data() + kCopies, 1000);
        Write16(devmode.data() + kPaperSize, 8);
        Write16(devmode.data() + kYResolution, 300);
        ASSERT_EQ(DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(devmode.data()), devmode.size(),
                               DevmodeMergeFlags::kDevmode),
                  1);
        EXPECT_EQ(Member(kOrientation), 2);
        EXPECT_EQ(Member(kCopies), 1);
        EXPECT_EQ(Member(kPaperSize), 8);
        EXPECT_EQ(Member(kPaperLength), 2970) << "A3 turned";
        EXPECT_EQ(Member(kPaperWidth), 4200);
        EXPECT_EQ(Member(kYResolution), Member(kPrintQuality));
        EXPECT_EQ(Member(kSize), 220);
        EXPECT_EQ(Member(kDriverExtra), 1016);
        EXPECT_EQ(Member(kSpecVersion), 0x401);
        EXPECT_EQ(Image()->bytes[1200], 0xA5) << "the context's private part stays";
        EXPECT_EQ(DevmodeMatchesTemplate(Image()), 1);
    }
}

} // namespace

namespace {

// The build the rendering library attaches with, for the time of a test step.
class BuildScope {
  public:
    explicit BuildScope(EngineBuild build) { SelectRenderBuild(build); }
    ~BuildScope() { SelectEngineBuild(EngineBuild::Shared); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// The rendering library's paper steps: a user size (both lengths) is taken also with DM_PAPERSIZE
// and a custom paper code, a code that is not custom becomes the user-defined code, and the
// lengths of a landscape page are exchanged before the free-size fields are set from them. The
// shared build takes the paper-size path for a code with DM_PAPERSIZE and exchanges nothing.
TEST_F(PublicDevmodeMergeTest, RenderingBuildTakesUserSizesWithCustomCodes) {
    constexpr std::int16_t kNotChecked = -1;
    struct Case {
        const char* what;
        EngineBuild build;
        std::uint32_t paperBit;
        std::int16_t paper;
        std::int16_t orientation;
        std::int16_t paperAfter;
        std::int16_t lengthAfter;
        std::int16_t widthAfter;
        bool userSize;
    } const kCases[] = {
        {"custom code, landscape", EngineBuild::Render, DM_PAPERSIZE, 385, 2, 385, 2000, 3000, true},
        {"custom code, portrait", EngineBuild::Render, DM_PAPERSIZE, 385, 1, 385, 3000, 2000, true},
        {"custom code in the shared build", EngineBuild::Shared, DM_PAPERSIZE, 385, 2, 385, kNotChecked,
         kNotChecked, false},
        {"a paper of the model with DM_PAPERSIZE", EngineBuild::Render, DM_PAPERSIZE, 9, 2, 9, kNotChecked,
         kNotChecked, false},
        {"a paper of the model without DM_PAPERSIZE", EngineBuild::Render, 0, 9, 2, 256, 2000, 3000, true},
        {"the same in the shared build", EngineBuild::Shared, 0, 9, 2, 9, 3000, 2000, true},
    };
    const SettingsImage pristine = *Image();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        BuildScope build(c.build);
        *Image() = pristine;
        Sent() = {};
        SetItemValue(context, FieldId::vdmHidden2Func24, 0);
        SetItemValue(context, FieldId::vdmFuncSelectFreeShortOver, 0);
        SetItemValue(context, FieldId::vdmPaperFreeSizeLength, 0);
        SetItemValue(context, FieldId::vdmPaperFreeSizeWidth, 0);
        MergePublic(c.paperBit | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_ORIENTATION,
                    {{kPaperSize, c.paper},
                     {kPaperLength, 3000},
                     {kPaperWidth, 2000},
                     {kOrientation, c.orientation}});
        EXPECT_EQ(Member(kOrientation), c.orientation);
        EXPECT_EQ(Member(kPaperSize), c.paperAfter);
        if (c.lengthAfter != kNotChecked) {
            EXPECT_EQ(Member(kPaperLength), c.lengthAfter);
            EXPECT_EQ(Member(kPaperWidth), c.widthAfter);
        }
        EXPECT_EQ(Sent().userPaperDevmodes.size(), c.userSize ? 1u : 0u);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeLength),
                  c.userSize ? UnitsToDotsEven(1, static_cast<std::uint32_t>(c.lengthAfter), 1200) : 0u);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeWidth),
                  c.userSize ? UnitsToDotsEven(1, static_cast<std::uint32_t>(c.widthAfter), 1200) : 0u);
    }
}

// A stored user size taken by its id, and a merge of the orientation alone over a user size or a
// user size id: the rendering build exchanges the lengths of a landscape page (and sets the
// free-size fields from a user size's); the shared build leaves them.
TEST_F(PublicDevmodeMergeTest, RenderingBuildExchangesStoredAndHeldUserSizes) {
    // 386 is user size 3 (record 2), stored as 10000 x 14000 dots.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 10000);
    SetItemValue(context, FieldId::wdmFreeSizeLength, 14000);
    ASSERT_EQ(SaveUserSize(context, 2), 1);
    const auto storedWidth = static_cast<std::int16_t>(DotsToUnits(1, 10000, 1200));
    const auto storedLength = static_cast<std::int16_t>(DotsToUnits(1, 14000, 1200));
    const SettingsImage pristine = *Image();
    for (EngineBuild b : {EngineBuild::Shared, EngineBuild::Render}) {
        const bool render = b == EngineBuild::Render;
        SCOPED_TRACE(render ? "render" : "shared");
        BuildScope build(b);

        *Image() = pristine;
        ClearChangeFlags(context, kChangeUserSizesLoaded);
        SetItemValue(context, FieldId::vdmPaperFreeSizeLength, 0);
        SetFields(kNoFields);
        MergePublic(DM_PAPERSIZE | DM_ORIENTATION, {{kPaperSize, 386}, {kOrientation, 2}});
        EXPECT_EQ(Member(kPaperLength), render ? storedWidth : storedLength);
        EXPECT_EQ(Member(kPaperWidth), render ? storedLength : storedWidth);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeLength),
                  render ? UnitsToDotsEven(1, static_cast<std::uint32_t>(storedWidth), 1200) : 0u);

        // The destination holds a user size; only the orientation comes.
        *Image() = pristine;
        SetItemValue(context, FieldId::vdmPaperFreeSizeLength, 0);
        SetFields(DM_PAPERLENGTH | DM_PAPERWIDTH);
        SetMember(kPaperSize, 256);
        SetMember(kPaperLength, 3000);
        SetMember(kPaperWidth, 2000);
        MergePublic(DM_ORIENTATION, {{kOrientation, 2}});
        EXPECT_EQ(Member(kPaperLength), render ? 2000 : 3000);
        EXPECT_EQ(Member(kPaperWidth), render ? 3000 : 2000);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmPaperFreeSizeLength),
                  render ? UnitsToDotsEven(1, 2000, 1200) : 0u);

        // The destination holds a user size id with DM_PAPERSIZE.
        *Image() = pristine;
        SetFields(DM_PAPERSIZE);
        SetMember(kPaperSize, 386);
        SetMember(kPaperLength, 3000);
        SetMember(kPaperWidth, 2000);
        MergePublic(DM_ORIENTATION, {{kOrientation, 2}});
        EXPECT_EQ(Member(kPaperLength), render ? 2000 : 3000);
        EXPECT_EQ(Member(kPaperWidth), render ? 3000 : 2000);
    }
}

} // namespace
