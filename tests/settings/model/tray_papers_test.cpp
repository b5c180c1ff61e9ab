// Tray paper lookups on the example model: the trays' papers and orientations as the model sets
// them, automatic selection with locks, the bypass forms, the tray-5 settings by model kind, the
// machines' paper classes and tray lists, and the bypass tests of the inserts.
#include "propagation_fixture.h"

#include "settings/core/field_readers.h"
#include "settings/model/tray_papers.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using gryn::test::ExampleContextTest;

namespace {

// These equal the Windows DMPAPER_ codes. They are 32-bit because the lookups take the paper as a
// 32-bit argument, which lets one case below pass 0x10000 + kA4 without losing the upper half.
constexpr std::int32_t kLetter = 1, kA3 = 8, kA4 = 9, kA5 = 11, kB4 = 12, kB5 = 13, kLegal = 5;

using Settings = std::vector<std::pair<std::uint16_t, std::uint64_t>>;

// The tests work on context_ from the base fixture. Changes pile up within a test, so the
// table-driven tests put the image back after each row, while the step-by-step tests rely on what
// earlier steps left behind.
class TrayPapersTest : public ExampleContextTest {
  protected:
    // Writes the pairs in order and stops at the first one SetItemValue refuses, leaving the
    // earlier ones in place. The ASSERT returns from this helper, not from the test, so the caller
    // goes on and its own checks then run on half-applied settings.
    void Apply(const Settings& settings) {
        for (const auto& [field, value] : settings) {
            ASSERT_TRUE(SetItemValue(context_, FieldIdOf(field), value)) << field;
        }
    }
    // The kind goes straight into the driver record, not through a setting, so restoring a saved
    // image does not undo it. The readers are reset after both slots are written, so the next
    // lookup starts from the new kind. Leaving out subKind sets it to 0, which clears one left by
    // an earlier call.
    void SetModelKind(std::uint32_t kind, std::uint32_t subKind = 0) {
        context_->driverRecord->slot[36] = kind;
        context_->driverRecord->slot[37] = subKind;
        ResetFieldReaders(context_);
    }
};

} // namespace

// Pins the starting state that the rows with an empty settings list in the later tables rest on.
// If the example model's defaults change, this test tells that apart from a fault in the lookups.
// Source 7 is what the later tests treat as Auto, and field 125 holding 4 makes the bypass the
// cover tray.
TEST_F(TrayPapersTest, ModelDefaultsFillTheTrays) {
    // Tray 1 A4 long edge first, tray 2 A3 short edge first, the bypass A4 short edge first.
    const std::pair<std::uint16_t, std::uint64_t> defaults[] = {
        {FieldNumber(FieldId::vdmTray1Paper), kA4},
        {FieldNumber(FieldId::vdmTrayOrient0), 1},
        {FieldNumber(FieldId::vdmTray2Paper), kA3},
        {FieldNumber(FieldId::vdmTrayOrient1), 0},
        {FieldNumber(FieldId::vdmTray28PaperManual), kA4},
        {FieldNumber(FieldId::vdmTrayOrient27), 0},
        {FieldNumber(FieldId::vdmTrayLock0), 0},
        {FieldNumber(FieldId::vdmTrayLock1), 0},
        {FieldNumber(FieldId::vdmTrayLock27), 0},
        {FieldNumber(FieldId::vdmSourceOptionTypeManual), 1},
        {FieldNumber(FieldId::dmDefaultSource), 7},
        {125, 4},
    };
    for (const auto& [field, value] : defaults) {
        EXPECT_EQ(Value(field), value) << field;
    }
    std::int16_t paper = 0;
    std::int32_t orientation = 0;
    // ASSERT, because a lookup that answers 0 leaves the outputs as they were. In the second call
    // the A4 left over from tray 1 would then pass the paper check.
    ASSERT_EQ(GetTrayPaper(context_, kTrayKindTray1, &paper, &orientation), 1);
    EXPECT_EQ(paper, kA4);
    EXPECT_EQ(orientation, 1);
    ASSERT_EQ(GetTrayPaper(context_, kTrayKindManual, &paper, &orientation), 1);
    EXPECT_EQ(paper, kA4);
    EXPECT_EQ(orientation, 0);
}

// Each row asks three questions about one tray kind and one paper. A named kind looks at its own
// tray, and Auto gathers the trays that are unlocked and present. For A4 on the defaults, tray 1
// gives orientation 1 and the bypass orientation 0, so Auto matches both ways. Locking tray 1
// leaves the bypass, and the answers become 1, 0, 1.
TEST_F(TrayPapersTest, MatchingByTrayKindPaperAndOrientation) {
    struct Case {
        const char* what;
        Settings settings;
        std::uint32_t kind;
        // 32 bits wide so that 0x10000 + 9 = 65545 reaches the call whole. Its low 16 bits are 9,
        // so it has to match A4.
        std::int32_t paper;
        int portrait;  // TrayMatchesPaper with orientation bit 0
        int landscape; // with bit 1
        // In each row this is 1 exactly when portrait or landscape is 1, since the call takes no
        // orientation. A new row should keep to that.
        int holds;     // TrayHoldsPaper
    };
    // Settings are applied on top of the model defaults, so a row lists just what differs. The
    // large-capacity row without an orientation, for example, expects portrait because that tray's
    // default is 0. Its option counts in Auto but not when the tray is named directly. The last
    // row asks for paper 0: trays without paper, such as tray 3, must not count as a match for it.
    const Case cases[] = {
        {"tray 1 holds A4 long edge first", {}, kTrayKindTray1, kA4, 0, 1, 1},
        {"tray 2 holds A3 short edge first", {}, kTrayKindTray2, kA3, 1, 0, 1},
        {"tray 2 does not hold A4", {}, kTrayKindTray2, kA4, 0, 0, 0},
        {"tray 3 reports no paper", {}, kTrayKindTray3, kA4, 0, 0, 0},
        {"the bypass (manual form) holds A4", {}, kTrayKindManual, kA4, 1, 0, 1},
        {"Auto finds A4 both ways", {}, kTrayKindAuto, kA4, 1, 1, 1},
        {"Auto finds A3 in tray 2", {}, kTrayKindAuto, kA3, 1, 0, 1},
        {"Auto finds no A5", {}, kTrayKindAuto, kA5, 0, 0, 0},
        {"a locked tray is out of Auto",
         {{FieldNumber(FieldId::vdmTrayLock0), 1}},
         kTrayKindAuto,
         kA4,
         1,
         0,
         1},
        {"a locked tray named directly still counts",
         {{FieldNumber(FieldId::vdmTrayLock0), 1}},
         kTrayKindTray1,
         kA4,
         0,
         1,
         1},
        {"locked bypass and tray 1 leave Auto without A4",
         {{FieldNumber(FieldId::vdmTrayLock0), 1}, {FieldNumber(FieldId::vdmTrayLock27), 1}},
         kTrayKindAuto,
         kA4,
         0,
         0,
         0},
        {"the large-capacity tray needs its option in Auto",
         {{FieldNumber(FieldId::vdmTray26PaperLCT1), kB5}, {FieldNumber(FieldId::vdmTrayOrient25), 1}},
         kTrayKindAuto,
         kB5,
         0,
         0,
         0},
        {"the large-capacity tray with its option",
         {{FieldNumber(FieldId::vdmTray26PaperLCT1), kB5},
          {FieldNumber(FieldId::vdmTrayOrient25), 1},
          {FieldNumber(FieldId::vdmSourceOptionTypeLCT1), 1}},
         kTrayKindAuto,
         kB5,
         0,
         1,
         1},
        {"the large-capacity tray named directly",
         {{FieldNumber(FieldId::vdmTray26PaperLCT1), kB5}},
         kTrayKindLargeCapacity,
         kB5,
         1,
         0,
         1},
        {"without the bypass option kind 4 has no tray",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0}},
         kTrayKindManual,
         kA4,
         0,
         0,
         0},
        {"the multi bypass when only its option is set",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0},
          {FieldNumber(FieldId::vdmSourceOptionTypeMulti), 1},
          {FieldNumber(FieldId::vdmTray29PaperMulti), kLegal},
          {FieldNumber(FieldId::vdmTrayOrient28), 0}},
         kTrayKindManual,
         kLegal,
         1,
         0,
         1},
        {"the multi bypass in Auto",
         {{FieldNumber(FieldId::vdmSourceOptionTypeManual), 0},
          {FieldNumber(FieldId::vdmSourceOptionTypeMulti), 1},
          {FieldNumber(FieldId::vdmTray29PaperMulti), kLegal}},
         kTrayKindAuto,
         kLegal,
         1,
         0,
         1},
        {"the cover feeder is no source tray", {{10204, kA4}}, kTrayKindCoverFeeder, kA4, 0, 0, 0},
        {"an unknown kind", {}, 99, kA4, 0, 0, 0},
        {"paper codes compare as 16-bit values", {}, kTrayKindTray1, 0x10000 + kA4, 0, 1, 1},
        {"no paper matches a tray without one", {}, kTrayKindAuto, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Adds the row's text to each failure below, including one raised inside Apply.
        SCOPED_TRACE(c.what);
        // The whole image is kept, not just the listed fields, so that anything else SetItemValue
        // writes into it goes back as well.
        SettingsImage* saved = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
        std::memcpy(saved, context_->image, sizeof(SettingsImage));
        Apply(c.settings);
        // Taken after Apply, so that the comparison below shows writes made by the lookups and not
        // those made by the row's own settings.
        SettingsImage* applied = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
        std::memcpy(applied, context_->image, sizeof(SettingsImage));
        // The last argument is the orientation itself, 0 or 1, and not a mask.
        EXPECT_EQ(TrayMatchesPaper(context_, c.kind, c.paper, 0), c.portrait);
        EXPECT_EQ(TrayMatchesPaper(context_, c.kind, c.paper, 1), c.landscape);
        EXPECT_EQ(TrayHoldsPaper(context_, c.kind, c.paper), c.holds);
        // The lookups read the settings and change nothing.
        EXPECT_EQ(std::memcmp(applied, context_->image, sizeof(SettingsImage)), 0);
        // Puts the defaults back for the next row. The checks before this are EXPECTs because a
        // failing ASSERT would leave the test here, skipping the restore and both frees.
        std::memcpy(context_->image, saved, sizeof(SettingsImage));
        std::free(applied);
        std::free(saved);
    }
}

// TrayPaperOrientations takes no tray kind: it uses the tray chosen by dmDefaultSource, which is
// Auto unless a row changes it. The two orientation queries must agree with its mask bit by bit.
TEST_F(TrayPapersTest, SourceTrayOrientationMask) {
    struct Case {
        const char* what;
        Settings settings;
        std::int32_t paper;
        // Bit 0 stands for orientation 0 and bit 1 for orientation 1. On the defaults, A4 gets 2
        // from tray 1 and 1 from the bypass, together 3.
        int mask;
    };
    // In the second row tray 1 holds A4 at orientation 0 but is locked, the bypass is moved to A3,
    // and tray 2 gets A4 at orientation 1. That leaves bit 1 alone, so the mask is 2. In the last
    // row tray 2 keeps its default orientation 0, which gives 1.
    const Case cases[] = {
        {"Auto ORs tray 1 and the bypass", {}, kA4, 3},
        {"Auto with tray 1 locked and A4 landscape in tray 2",
         {{FieldNumber(FieldId::vdmTrayOrient0), 0},
          {FieldNumber(FieldId::vdmTrayLock0), 1},
          {FieldNumber(FieldId::vdmTray2Paper), kA4},
          {FieldNumber(FieldId::vdmTrayOrient1), 1},
          {FieldNumber(FieldId::vdmTray28PaperManual), kA3}},
         kA4,
         2},
        {"tray 1 as the source", {{FieldNumber(FieldId::dmDefaultSource), kTrayKindTray1}}, kA4, 2},
        {"the bypass as the source", {{FieldNumber(FieldId::dmDefaultSource), kTrayKindManual}}, kA4, 1},
        {"the source holds another paper", {{FieldNumber(FieldId::dmDefaultSource), kTrayKindTray2}}, kA4, 0},
        {"a source kind without a tray", {{FieldNumber(FieldId::dmDefaultSource), kTrayKindTray6}}, kA4, 0},
        {"Letter nowhere", {}, kLetter, 0},
        {"B4 put into tray 2", {{FieldNumber(FieldId::vdmTray2Paper), kB4}}, kB4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsImage* saved = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
        std::memcpy(saved, context_->image, sizeof(SettingsImage));
        Apply(c.settings);
        EXPECT_EQ(TrayPaperOrientations(context_, c.paper), c.mask);
        EXPECT_EQ(SourceTrayMatchesPaper(context_, c.paper, 0), c.mask & 1);
        // The query answers 0 or 1, so bit 1 is shifted down before comparing: mask 2 gives 1,
        // mask 1 gives 0.
        EXPECT_EQ(SourceTrayMatchesPaper(context_, c.paper, 1), (c.mask & 2) >> 1);
        std::memcpy(context_->image, saved, sizeof(SettingsImage));
        std::free(saved);
    }
    // With tray 1 locked, Auto does not find A4 portrait, tray 1 named directly does.
    Apply({{FieldNumber(FieldId::vdmTrayOrient0), 0},
           {FieldNumber(FieldId::vdmTrayLock0), 1},
           {FieldNumber(FieldId::vdmTray2Paper), kA4},
           {FieldNumber(FieldId::vdmTrayOrient1), 1},
           {FieldNumber(FieldId::vdmTray28PaperManual), kA3}});
    // Tray 1 is the one tray with A4 at orientation 0 here, since tray 2 has it at 1 and the
    // bypass holds A3. The lock therefore decides the Auto answer but has no say when tray 1 is
    // named.
    EXPECT_EQ(TrayMatchesPaper(context_, kTrayKindAuto, kA4, 0), 0);
    EXPECT_EQ(TrayMatchesPaper(context_, kTrayKindTray1, kA4, 0), 1);
}

// Whether a model has an Auto tray depends on its kind, and for 145 and 148 on the sub-kind too:
// 145/1 and 148/1 have one, 145/0 and 148/2 do not. The second half shows how
// SourceTrayMatchesPaperNoAuto uses that answer while the source setting stays at Auto.
TEST_F(TrayPapersTest, AutoTrayOfTheModelKinds) {
    const struct {
        std::uint32_t kind;
        std::uint32_t subKind;
        int autoTray;
    } kinds[] = {{150, 0, 1}, {138, 0, 1}, {158, 0, 1}, {145, 0, 0}, {145, 1, 1},
                 {148, 1, 1}, {148, 2, 0}, {131, 0, 0}, {143, 0, 0}, {0, 0, 0}};
    for (const auto& k : kinds) {
        SetModelKind(k.kind, k.subKind);
        EXPECT_EQ(ModelHasAutoTray(context_), k.autoTray) << k.kind << "/" << k.subKind;
    }
    // Without an Auto of its own, Auto stands for tray 1 (A4 long edge first only).
    SetModelKind(131);
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(context_, kA4, 0), 0);
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(context_, kA4, 1), 1);
    // The plain query does not replace Auto by tray 1 on this model kind, so it still finds the
    // bypass, which holds A4 at orientation 0.
    EXPECT_EQ(SourceTrayMatchesPaper(context_, kA4, 0), 1);
    SetModelKind(150);
    // Kind 150 has an Auto tray, so the bypass counts again and the answer changes from 0 to 1
    // with the same settings.
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(context_, kA4, 0), 1);
    // A named source is taken as it is.
    Set(FieldNumber(FieldId::dmDefaultSource), kTrayKindTray2);
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(context_, kA3, 0), 1);
    // Tray 1 holds A4 at orientation 1, but with tray 2 named as the source it is not looked at.
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(context_, kA4, 1), 0);
}

// The steps build on each other with no restore between them: the bypass option stays 0 from the
// first line on, and each SetModelKind changes how the same settings are read. Moving a step
// changes what the later ones prove.
TEST_F(TrayPapersTest, BypassFormAndTrayFiveFollowTheModelKind) {
    // Kind 4 without the bypass options on model kind 150: no tray, the outputs stay unchanged.
    Set(FieldNumber(FieldId::vdmSourceOptionTypeManual), 0);
    // Starting values that differ from what the trays hold, so that a write by the failing lookup
    // would show.
    std::int16_t paper = 77;
    std::int32_t orientation = 5;
    EXPECT_EQ(GetTrayPaper(context_, kTrayKindManual, &paper, &orientation), 0);
    EXPECT_EQ(paper, 77);
    EXPECT_EQ(orientation, 5);
    EXPECT_EQ(TrayPaperOrientations(context_, kA4), 2); // only tray 1 now
    // The manual-form models have the manual bypass without the option.
    SetModelKind(143);
    // The bypass option is still 0 here. The answer changes from 0 to 1 through the model kind
    // alone.
    EXPECT_EQ(GetTrayPaper(context_, kTrayKindManual, &paper, &orientation), 1);
    EXPECT_EQ(paper, kA4);
    EXPECT_EQ(orientation, 0);
    EXPECT_EQ(GetTrayPaper(context_, 5, &paper, &orientation), 0);
    // Both output pointers may be null. The call then just reports whether the kind has a tray.
    EXPECT_EQ(GetTrayPaper(context_, kTrayKindTray1, nullptr, nullptr), 1);

    // Tray 5 reads its own settings on model kind 150 and the large-capacity tray's on 142.
    Set(FieldNumber(FieldId::vdmTray5Paper), kB5);
    // The two fields get different papers, so one TrayHoldsPaper call per paper shows which field
    // tray 5 was read from.
    Set(FieldNumber(FieldId::vdmTray26PaperLCT1), kLetter);
    SetModelKind(150);
    EXPECT_EQ(TrayHoldsPaper(context_, kTrayKindTray5, kB5), 1);
    EXPECT_EQ(TrayHoldsPaper(context_, kTrayKindTray5, kLetter), 0);
    SetModelKind(142);
    EXPECT_EQ(TrayHoldsPaper(context_, kTrayKindTray5, kB5), 0);
    EXPECT_EQ(TrayHoldsPaper(context_, kTrayKindTray5, kLetter), 1);
    ASSERT_EQ(GetTrayPaper(context_, kTrayKindTray5, &paper, &orientation), 1);
    EXPECT_EQ(paper, kLetter);
    // The cover feeder is known to GetTrayPaper.
    Set(10204, kA4);
    Set(10172, 1);
    // Fields 10204 and 10172 are this tray's paper and orientation. The matching queries answer 0
    // for the same tray kind in the case table above, so knowing a tray in GetTrayPaper does not
    // make it a paper source.
    ASSERT_EQ(GetTrayPaper(context_, kTrayKindCoverFeeder, &paper, &orientation), 1);
    EXPECT_EQ(paper, kA4);
    EXPECT_EQ(orientation, 1);
}

// The class table and the tray list are chosen by the vdmMachineID setting, not by the kind in the
// driver record, so this test switches machines with Set. Without a tray list the answer is 0 even
// for A4 at orientation 1, which tray 1 holds.
TEST_F(TrayPapersTest, PaperClassesAndMachineTrayLists) {
    // The example machine (150) has no class table and no tray list.
    EXPECT_EQ(GetPaperClass(context_, 448), 0);
    EXPECT_EQ(GetPaperClass(context_, kA3), 0);
    EXPECT_EQ(AnyTrayHoldsPaper(context_, kA4, 1), 0);
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 2, 1), 0);
    // Both machines share these classes. Codes outside the table, here 66, 0 and -1, give class 0.
    const struct {
        std::int32_t paper;
        int paperClass;
    } classes[] = {{kA3, 1}, {kB4, 1}, {kLegal, 1}, {kA4, 2}, {kLetter, 2}, {kA5, 3}, {kB5, 3},
                   {448, 3}, {256, 3}, {393, 3},    {517, 3}, {66, 0},      {0, 0},   {-1, 0}};
    for (std::uint64_t machine : {144u, 158u}) {
        Set(FieldNumber(FieldId::vdmMachineID), machine);
        for (const auto& c : classes) {
            EXPECT_EQ(GetPaperClass(context_, c.paper), c.paperClass) << machine << " paper " << c.paper;
        }
    }
    // Machine 144 lists trays 1-7, machine 158 trays 1-4 and the large-capacity tray.
    Set(FieldNumber(FieldId::vdmMachineID), 144);
    // The loop above ended on machine 158, so 144 had to be set again before this. Tray 1 gives
    // the match, with A4 at orientation 1.
    EXPECT_EQ(AnyTrayHoldsPaper(context_, kA4, 1), 1);
    EXPECT_EQ(AnyTrayHoldsPaper(context_, kA4, 0), 0);    // the bypass is not on the list
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 1, 0), 1); // A3 in tray 2
    // A4 is the class 2 paper at hand, and tray 1 holds it at orientation 1. The bypass has it at
    // orientation 0 but is not on this machine's list.
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 2, 0), 0);
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 2, 1), 1);
    // 0x102 cut to 8 bits is 2, so this is the same question as the line before.
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 0x102, 1), 1); // compared as 8-bit values
    Set(FieldNumber(FieldId::vdmTray26PaperLCT1), kA5);
    Set(FieldNumber(FieldId::vdmTrayOrient25), 0);
    // The large-capacity tray now holds A5, a class 3 paper, at orientation 0, but machine 144
    // does not list that tray. Machine 158 does, so the same settings give 1 below.
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 3, 0), 0);
    Set(FieldNumber(FieldId::vdmMachineID), 158);
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 3, 0), 1);
    EXPECT_EQ(AnyTrayHoldsPaper(context_, kA5, 0), 1);
    // Trays without paper are no class-0 trays.
    EXPECT_EQ(AnyTrayHoldsPaperClass(context_, 0, 0), 0);
}

// Each insert has a tray field and a switch, such as 125 with 65 for covers or 123 with 64 for
// mark sheets. The tray counts towards NoManualTraySelected while its switch is on. The row with
// covers on sets just field 65, because field 125 is 4 by default.
TEST_F(TrayPapersTest, ManualTraySelectedBySourceOrInsert) {
    struct Case {
        const char* what;
        Settings settings;
        // Inverted sense: 1 when neither the source nor a switched-on insert uses the bypass, 0
        // when one does.
        int noManual;
        // Looks at the chapter tray list without asking whether chapters are on. The last row has
        // them off and still expects 1, while noManual is 1 as well. The single chapter tray in
        // field 1003 does not set it.
        int chapterManual;
    };
    const Case cases[] = {
        {"defaults: Auto, no inserts (the cover tray is the bypass but covers are off)", {}, 1, 0},
        {"the source is the bypass", {{FieldNumber(FieldId::dmDefaultSource), kTrayKindManual}}, 0, 0},
        {"covers on from the bypass", {{65, 1}}, 0, 0},
        {"covers on from tray 1", {{65, 1}, {125, kTrayKindTray1}}, 1, 0},
        {"mark sheets from the bypass", {{123, 4}, {64, 1}}, 0, 0},
        {"mark sheets off", {{123, 4}}, 1, 0},
        {"back covers from the bypass", {{127, 4}, {66, 1}}, 0, 0},
        {"reverse covers from the bypass", {{408, 4}, {70, 1}}, 0, 0},
        {"chapters from the bypass", {{1003, 4}, {69, 1}}, 0, 0},
        {"chapters off", {{1003, 4}}, 1, 0},
        {"a chapter tray list naming the bypass", {{1007, 4}, {69, 1}}, 0, 1},
        {"a chapter tray list naming the bypass, chapters off", {{997, 4}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsImage* saved = static_cast<SettingsImage*>(std::malloc(sizeof(SettingsImage)));
        std::memcpy(saved, context_->image, sizeof(SettingsImage));
        Apply(c.settings);
        EXPECT_EQ(NoManualTraySelected(context_), c.noManual);
        EXPECT_EQ(ChapterUsesManualTray(context_), c.chapterManual);
        std::memcpy(context_->image, saved, sizeof(SettingsImage));
        std::free(saved);
    }
}

TEST_F(TrayPapersTest, NullContextAnswersZeroAndWritesNothing) {
    // Starting values other than tray 1's A4 and orientation 1, so that a write would show.
    std::int16_t paper = 3;
    std::int32_t orientation = 4;
    EXPECT_EQ(GetTrayPaper(nullptr, kTrayKindTray1, &paper, &orientation), 0);
    EXPECT_EQ(paper, 3);
    EXPECT_EQ(orientation, 4);
    EXPECT_EQ(TrayMatchesPaper(nullptr, kTrayKindAuto, kA4, 0), 0);
    EXPECT_EQ(TrayHoldsPaper(nullptr, kTrayKindAuto, kA4), 0);
    EXPECT_EQ(TrayPaperOrientations(nullptr, kA4), 0);
    EXPECT_EQ(SourceTrayMatchesPaperNoAuto(nullptr, kA4, 0), 0);
    EXPECT_EQ(ModelHasAutoTray(nullptr), 0);
    // For this query 0 otherwise means that the bypass is in use, so a null context gives the same
    // answer as a selected bypass. A caller that needs to tell them apart must check the context
    // first.
    EXPECT_EQ(NoManualTraySelected(nullptr), 0);
    EXPECT_EQ(AnyTrayHoldsPaper(nullptr, kA4, 0), 0);
}

TEST_F(TrayPapersTest, ParkedContextKeepsItsReadersValid) {
    // A context released into the cache and taken again keeps its dictionary, and with it the
    // descriptors its readers found.
    SettingsContext* context =
        CreateContextEx(printer_, printer_, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(context, nullptr);
    // This lookup comes first so that the reader for tray 1's paper has been used before its
    // descriptor is noted.
    EXPECT_EQ(TrayHoldsPaper(context, kTrayKindTray1, kA4), 1);
    FieldDescriptor* tray1 = ReaderSlotDescriptor(context, kReadTray1Paper);
    ASSERT_NE(tray1, nullptr);
    DestroyContext(context);
    SettingsContext* again =
        CreateContextEx(printer_, printer_, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    // The same arguments must bring back the parked context itself. ASSERT, because comparing
    // descriptors of two different contexts would prove nothing.
    ASSERT_EQ(again, context);
    EXPECT_EQ(ReaderSlotDescriptor(again, kReadTray1Paper), tray1);
    // An equal pointer is not enough: the kept descriptor must also still lead to the live
    // setting, so a new value is written and read back through the lookup.
    ASSERT_TRUE(SetItemValue(again, FieldId::vdmTray1Paper, kB5));
    EXPECT_EQ(TrayHoldsPaper(again, kTrayKindTray1, kB5), 1);
    // Asks for the context to be destroyed, unlike the DestroyContext call above that parked it.
    // Its tray 1 now holds B5, which a later taker of a parked context would not expect.
    DestroyContextEx(again, ReleaseType::kDestroy);
}
