// The upgrade of older devmodes: the version comparisons, the conversion steps of the model's
// conversion entry, devmodes of each older version merged into a context, and damaged or foreign
// devmodes refused without harm.
#include "settings/engine/devmode_upgrade.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gryn::test::PrinterMachine;
using Bytes = std::vector<BYTE>;

// Devmode offsets of the header words (the private header at 220 + its offset).
constexpr std::size_t kDmSpecVersionAt = 64;
constexpr std::size_t kDmSizeAt = 68;
constexpr std::size_t kDmDriverExtraAt = 70;
constexpr std::size_t kModelIdAt = 220 + kPrivModelId;
constexpr std::size_t kPrivateSizeAt = 220 + kPrivPrivateSize;
constexpr std::size_t kVersionKeyAt = 220 + kPrivVersionKey;
// The size of the public part of a devmode of specification version 0x320.
constexpr std::size_t kLegacyPublicSize = 188;

// Fields the tests read.
// Stored values of vdmMediaType: special paper, which the conversion rules below turn into plain
// paper, and plain paper.
constexpr std::uint32_t kMediaSpecial = 258;
constexpr std::uint32_t kMediaPlain = 1;
// Conversion rules of the test's model: special paper, which older versions allowed everywhere,
// becomes plain paper. Whether a conversion step ran shows in the media type and in the step field
// (wdmConvertVersion), which holds the last step run.
constexpr char kConversionRules[] = R"(
*Judge 91=ConvertSpecialMedia: VPD_IDC_PRESET_CHOICE_MEDIATYPE == IDS_MEDIATYPE_SPECIAL
*Action 30=ConvertMediaPlain: {VPD_IDC_PRESET_CHOICE_MEDIATYPE IDS_MEDIATYPE_NORMAL}
*Transact 30=ConvertSteps: {
    {ConvertSpecialMedia ConvertMediaPlain}
}
*Exclusive: {VPD_ConvertDevmode NULL NULL NULL NULL ConvertSteps NULL NULL}
)";

void PutLe(BYTE* at, int bytes, std::uint32_t value) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

std::string BundledModelText() {
    std::ifstream in(std::string(GRYN_MODELS_DIR) + "/PRNDV171.GRD", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DevmodeUpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override { EngineProcessAttach(); }
    void TearDown() override {
        if (context) {
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
        EngineProcessDetach();
        if (printer) {
            ClosePrinter(printer);
        }
    }

    // A context of the test printer on the bundled model, with the conversion rules or without.
    void Open(bool withConversionRules = true) {
        const std::string text = BundledModelText() + (withConversionRules ? kConversionRules : "");
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(machine.DriverFolder() + u"PRNDV171.GRD"), text));
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                  ContextKind::kDuz, 0, nullptr);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
    }
    // Special paper and the step field at 0: what a conversion step changes.
    void BeforeSteps() {
        SetItemValue(context, FieldId::vdmMediaType, kMediaSpecial);
        SetItemValue(context, FieldId::wdmConvertVersion, 0);
    }

    BYTE* Place(SettingsImage* image, std::uint16_t id) {
        return FieldAddressIn(image, FindField(context, FieldIdOf(id)));
    }

    // A devmode of this model written by an older driver version: the private layout is the one of
    // this driver (the header words at their fixed places, the fields at their dictionary places),
    // with the older version key and settings of the user's: 12 copies, special paper, a scale of
    // 150 and the user id "ALICE". With legacyPublic the public part is the 188 bytes of
    // specification version 0x320.
    Bytes OlderDevmode(std::uint32_t versionKey, bool legacyPublic = false) {
        SettingsImage image = *context->image;
        PutLe(image.bytes + kVersionKeyAt, 4, versionKey);
        PutLe(Place(&image, FieldNumber(FieldId::dmCopies)), 2, 12);
        PutLe(Place(&image, FieldNumber(FieldId::vdmMediaType)), 2, kMediaSpecial);
        PutLe(Place(&image, FieldNumber(FieldId::vdmScaleH)), 2, 150);
        std::memcpy(Place(&image, FieldNumber(FieldId::vdmUserID)), "ALICE", 6);
        Bytes devmode(image.bytes, image.bytes + kDevmodeSize);
        if (legacyPublic) {
            devmode.erase(devmode.begin() + kLegacyPublicSize, devmode.begin() + kPublicDevmodeSize);
            PutLe(devmode.data() + kDmSpecVersionAt, 2, 0x320);
            PutLe(devmode.data() + kDmSizeAt, 2, kLegacyPublicSize);
        }
        return devmode;
    }

    int Merge(const Bytes& devmode) {
        // dmCopies is taken as a public member by its dmFields bit.
        return DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(devmode.data()), devmode.size(),
                            DevmodeMergeFlags::kDevmode);
    }

    // The context's image keeps its own header: this driver's version key and area bases.
    void ExpectCurrentHeader() {
        EXPECT_EQ(GetDevmodeVersionKey(context->image), 322u);
        EXPECT_EQ(DevmodeMatchesTemplate(context->image), 1);
        EXPECT_EQ(ImageAreaBase(context->image, 2), kDevmodeSize);
        EXPECT_EQ(ImageAreaBase(context->image, 3), kDevmodeSize + kArea2Size);
    }

    std::string UserId() {
        return reinterpret_cast<const char*>(Place(context->image, FieldNumber(FieldId::vdmUserID)));
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

TEST(CompareVersionNumbersTest, OlderOnlyWithinTheSameMajorVersion) {
    struct Case {
        std::uint32_t a;
        std::uint32_t b;
        int answer;
    } const kCases[] = {
        {315, 322, kVersionOlder},         {320, 322, kVersionOlder},
        {300, 399, kVersionOlder},         {322, 322, kVersionNotOlder},
        {330, 322, kVersionNotOlder},      {410, 322, kVersionNotOlder},
        {222, 322, kVersionNotComparable}, {215, 250, kVersionNotComparable},
        {0, 322, kVersionNotComparable},   {299, 200, kVersionNotComparable},
        {322, 222, kVersionNotOlder},      {0xFFFFFFFF, 322, kVersionNotOlder},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(CompareVersionNumbers(c.a, c.b), c.answer) << c.a << " against " << c.b;
    }
}

TEST(CompareDevmodeVersionsTest, DamagedPrivatePartsCannotBeCompared) {
    struct Case {
        const char* what;
        std::size_t at;
        int bytes;
        std::uint32_t value;
        int answer;
    } const kCases[] = {
        {"version 315", kVersionKeyAt, 4, 315, kVersionOlder},
        {"version 322", kVersionKeyAt, 4, 322, kVersionNotOlder},
        {"version 330", kVersionKeyAt, 4, 330, kVersionNotOlder},
        {"version 222", kVersionKeyAt, 4, 222, kVersionNotComparable},
        {"private size word 900", kPrivateSizeAt, 4, 900, kVersionNotComparable},
        {"private size word 0xFFFFFFFF", kPrivateSizeAt, 4, 0xFFFFFFFF, kVersionNotComparable},
        {"dmSize 0", kDmSizeAt, 2, 0, kVersionNotComparable},
        {"dmSize past the devmode", kDmSizeAt, 2, 221, kVersionNotComparable},
        {"dmSize 0xFFFF", kDmSizeAt, 2, 0xFFFF, kVersionNotComparable},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SettingsImage image{};
        PutLe(image.bytes + kDmSizeAt, 2, kPublicDevmodeSize);
        PutLe(image.bytes + kDmDriverExtraAt, 2, kPrivateDevmodeSize);
        PutLe(image.bytes + kPrivateSizeAt, 4, kPrivateDevmodeSize);
        PutLe(image.bytes + kVersionKeyAt, 4, 315);
        PutLe(image.bytes + c.at, c.bytes, c.value);
        EXPECT_EQ(CompareDevmodeVersions(&image), c.answer);
    }
    EXPECT_EQ(CompareDevmodeVersions(nullptr), -1);
}

// One step per version from the older one up to the current one: the step field is left at the
// last step run; no step runs unless the first version is older within the same major version.
TEST_F(DevmodeUpgradeTest, ConversionRunsOneStepPerVersion) {
    Open();
    struct Case {
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t lastStep; // 0: none ran
    } const kCases[] = {
        {320, 322, 322}, {315, 322, 322}, {300, 322, 322}, {320, 321, 321},
        {322, 322, 0},   {330, 322, 0},   {222, 322, 0},   {0xFFFFFFFF, 322, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        BeforeSteps();
        EXPECT_EQ(RunConversionSteps(c.from, c.to, context), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmConvertVersion), c.lastStep);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), c.lastStep ? kMediaPlain : kMediaSpecial);
    }
    EXPECT_EQ(RunConversionSteps(320, 322, nullptr), 0);
}

TEST_F(DevmodeUpgradeTest, ModelWithoutConversionRulesConvertsNothing) {
    Open(false);
    // The entry is in the name table, but the model gives it no rules: the steps change nothing.
    BeforeSteps();
    EXPECT_EQ(RunConversionSteps(320, 322, context), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), kMediaSpecial);
    // The devmode's key is still raised.
    SettingsImage older = *context->image;
    PutLe(older.bytes + kVersionKeyAt, 4, 320);
    *context->image = older;
    EXPECT_EQ(UpgradeDevmode(context->image, context), 1);
    EXPECT_EQ(GetDevmodeVersionKey(context->image), 322u);
    EXPECT_EQ(std::memcmp(context->image->bytes, older.bytes, kVersionKeyAt), 0);
}

TEST(RunConversionStepsTest, NoConversionEntryInTheNameTable) {
    gryn::test::FieldContext shell;
    const ModelEntry rows[] = {{kNoField, 0, kConvertDevmodeEntry}, {kNoField, 30, "VPD_ConditionOption"}};
    for (const ModelEntryTable& table : {ModelEntryTable{2, rows}, ModelEntryTable{1, rows + 1}}) {
        shell.context.modelEntries = &table;
        SetItemValue(shell.get(), FieldId::wdmConvertVersion, 7);
        EXPECT_EQ(RunConversionSteps(320, 322, shell.get()), 0);
        EXPECT_EQ(GetItemValue(shell.get(), FieldId::wdmConvertVersion), 7u);
    }
}

TEST_F(DevmodeUpgradeTest, OnlyAnOlderDevmodeIsUpgraded) {
    Open();
    BeforeSteps();
    const SettingsImage current = *context->image;
    EXPECT_EQ(UpgradeDevmode(context->image, context), 0);
    EXPECT_EQ(std::memcmp(context->image->bytes, current.bytes, kDevmodeSize), 0);
    EXPECT_EQ(UpgradeDevmode(nullptr, context), 0);

    // The devmode may be the context's own image.
    PutLe(context->image->bytes + kVersionKeyAt, 4, 320);
    EXPECT_EQ(UpgradeDevmode(context->image, context), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmConvertVersion), 322u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), kMediaPlain);
    EXPECT_EQ(GetDevmodeVersionKey(context->image), 322u);
}

// A devmode of each older version, in this driver's layout and behind the public part of
// specification version 0x320, is merged into the context: the conversion runs from its version,
// the user's settings carry over, and the context's image ends in this driver's version.
TEST_F(DevmodeUpgradeTest, OlderDevmodesAreConvertedAndTheirSettingsTaken) {
    Open();
    struct Case {
        std::uint32_t version;
        bool legacyPublic;
    } const kCases[] = {{315, false}, {320, false}, {315, true}, {320, true}};
    const SettingsImage pristine = *context->image;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.version) + (c.legacyPublic ? " behind a 188-byte public part" : ""));
        *context->image = pristine;
        SetItemValue(context, FieldId::wdmConvertVersion, 0);
        const Bytes devmode = OlderDevmode(c.version, c.legacyPublic);
        ASSERT_EQ(Merge(devmode), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmConvertVersion), 322u) << "the steps ran up to 322";
        // Converted by the rules: special paper became plain paper.
        EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), kMediaPlain);
        // Carried over as they were.
        EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), 12u);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), 150u);
        EXPECT_EQ(UserId(), "ALICE");
        ExpectCurrentHeader();
        // The environment work bytes are the context's.
        for (int field : {706, 707, 720, 721}) {
            EXPECT_EQ(GetWorkByte(context->image, field), GetWorkByte(&pristine, field)) << field;
        }
    }
}

TEST_F(DevmodeUpgradeTest, OlderDevmodeWithoutConversionRulesKeepsItsValues) {
    Open(false);
    ASSERT_EQ(Merge(OlderDevmode(315)), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), kMediaSpecial);
    EXPECT_EQ(UserId(), "ALICE");
    ExpectCurrentHeader();
}

// Damaged and foreign devmodes: only their public part may be taken; the context's private
// settings and header stay valid.
TEST_F(DevmodeUpgradeTest, DamagedOrForeignDevmodesGiveOnlyTheirPublicPart) {
    Open();
    struct Case {
        const char* what;
        void (*damage)(Bytes& devmode);
    } const kCases[] = {
        {"private size word 900", [](Bytes& d) { PutLe(d.data() + kPrivateSizeAt, 4, 900); }},
        {"private size word 0xFFFFFFFF", [](Bytes& d) { PutLe(d.data() + kPrivateSizeAt, 4, 0xFFFFFFFF); }},
        {"version 222", [](Bytes& d) { PutLe(d.data() + kVersionKeyAt, 4, 222); }},
        {"version 0", [](Bytes& d) { PutLe(d.data() + kVersionKeyAt, 4, 0); }},
        {"another model", [](Bytes& d) { PutLe(d.data() + kModelIdAt, 4, 0x12345678); }},
        {"another signature", [](Bytes& d) { std::memcpy(d.data() + 220, "GRYX", 4); }},
        {"a private part cut short", [](Bytes& d) { d.resize(kPublicDevmodeSize + 600); }},
        {"dmDriverExtra past the buffer", [](Bytes& d) { PutLe(d.data() + kDmDriverExtraAt, 2, 0xFFFF); }},
        {"dmSize past the buffer", [](Bytes& d) { PutLe(d.data() + kDmSizeAt, 2, 0x8000); }},
    };
    std::memcpy(Place(context->image, FieldNumber(FieldId::vdmUserID)), "BOB", 4);
    const SettingsImage pristine = *context->image;
    const std::uint64_t scale = GetItemValue(context, FieldId::vdmScaleH);
    const std::uint64_t media = GetItemValue(context, FieldId::vdmMediaType);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        *context->image = pristine;
        SetItemValue(context, FieldId::wdmConvertVersion, 0);
        Bytes devmode = OlderDevmode(315);
        c.damage(devmode);
        EXPECT_EQ(Merge(devmode), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmConvertVersion), 0u) << "no conversion step ran";
        EXPECT_EQ(UserId(), "BOB");
        EXPECT_EQ(GetItemValue(context, FieldId::vdmScaleH), scale);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), media);
        ExpectCurrentHeader();
    }
}

} // namespace
