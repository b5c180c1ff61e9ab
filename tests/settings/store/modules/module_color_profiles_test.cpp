// The colour-profile module on the test printer: profiles added, loaded in another process and
// deleted through the built-in functions, deletion whatever dialog controls exist, the list's
// limits, the fields the adjustment selects, the repair from the current quality set, the values
// remembered for a cancelled sub-dialog, the computed rule fields and the module's events.
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/module_color_profiles.h"

#include "child_process.h"
#include "named_lists_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/core/resource_strings.h"
#include "settings/store/modules/judge_hook_fields.h"
#include "settings/store/modules/special_items.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;

// The dialog controls as the user-interface library's page table gives them: each control's model
// entry binds the field it carries.
constexpr std::int16_t kSelectEntry = 1648; // wdmUserSetType, a byte
constexpr std::int16_t kModeEntry = 936;    // vdmOwnerName, 16 characters
constexpr std::int16_t kPathEntry = 1065;   // wdmWmImage, 259 characters

// Each of these four fields can point at a profile as 200 + its number, so 201 means profile 1.
// The order matters: the tests send kCommandCmmGetAll + i and kCommandCmmSetAll + i for the field
// kCmm[i].
constexpr std::uint16_t kCmm[4] = {133, 961, 962, 963};

// Which of the three controls a context's pages hold.
constexpr int kSelect = 1, kMode = 2, kPath = 4, kAllControls = 7;

// Gives a context the profile pages with the chosen controls for the life of the object.
class ProfilePages {
  public:
    // The context's page vector is swapped for one inside this object and the former pointer is
    // kept. The object must therefore end before its context does, and nested objects must end in
    // reverse order, which block scope gives.
    ProfilePages(SettingsContext* context, int controls, std::uint16_t qualityPageFlags = 0)
        : context_(context), kept_(context->pages) {
        // The chosen controls are packed from index 0, so with kPath alone the path control is
        // profile_[0]. This has to come before pages_[1] is filled, because that record copies
        // profileCount_.
        if (controls & kMode) {
            profile_[profileCount_++] = {kModeEntry, kCmmModeControl};
        }
        if (controls & kPath) {
            profile_[profileCount_++] = {kPathEntry, kCmmPathControl};
        }
        // The selection control is filled in every time; the control count of pages_[0], 1 or 0,
        // decides whether the page holds it.
        select_[0] = {kSelectEntry, kCmmSelectControl};
        pages_[0] = {.pageId = kCmmSelectPage,
                     .name = "Profiles",
                     .controls = select_,
                     .controlCount = static_cast<std::int16_t>(controls & kSelect ? 1 : 0)};
        pages_[1] = {.pageId = kCmmProfilePage,
                     .name = "AddProfile",
                     .controls = profile_,
                     .controlCount = profileCount_};
        // This page has no controls. It stands for the quality sub-dialog, and its flags decide
        // whether remembered values are restored for it.
        pages_[2] = {.pageId = 1021, .flags = qualityPageFlags, .name = "UserQuality"};
        vector_ = {3, pages_};
        context->pages = &vector_;
    }
    ~ProfilePages() { context_->pages = kept_; }
    // A copy's vector_ would still point at the source's pages_, and both destructors would write
    // the context's page pointer.
    ProfilePages(const ProfilePages&) = delete;
    ProfilePages& operator=(const ProfilePages&) = delete;
    const PageRecord* QualityPage() const { return &pages_[2]; }

  private:
    SettingsContext* context_;
    PageVector* kept_;
    ControlRecord select_[1] = {};
    ControlRecord profile_[2] = {};
    std::int16_t profileCount_ = 0;
    PageRecord pages_[3] = {};
    PageVector vector_{};
};

// Lets a test compare the two places a profile's texts live: the context's text fields, which the
// dialog edits, and the numbered INI sections, which the commands read and write. CmmCount says
// how many of those sections belong to the list.
class ColorProfileTest : public NamedListTest {
  protected:
    // The texts the mode and path controls carry.
    void SetTexts(SettingsContext* c, const char16_t* mode, const char16_t* path) {
        SetFieldText(c, FieldId::vdmOwnerName, mode);
        SetFieldText(c, FieldId::wdmWmImage, path);
    }
    static std::u16string TextOf(SettingsContext* c, std::uint16_t id) {
        // The buffer starts zeroed, so a field that yields no text compares as empty, and it is
        // longer than the 259 characters of the path field.
        WCHAR text[600] = {};
        GetFieldText(c, FieldIdOf(id), text, 600);
        return text;
    }
    static std::u16string Section(int n) {
        // Profile 2 gives "ColorMatching2us". The digits are plain ASCII, so widening them one by
        // one is enough.
        std::u16string name = u"ColorMatching";
        for (char c : std::to_string(n)) {
            name.push_back(static_cast<char16_t>(c));
        }
        return name + u"us";
    }
    // A profile's two stored texts, "mode|path".
    std::u16string Stored(int n) const {
        // A missing key reads as an empty text, so a section that was never written gives just
        // "|".
        return IniValue(u"vdmColorMatchingMode", Section(n).c_str()) + u"|" +
               IniValue(u"wdmColorProfilePath", Section(n).c_str());
    }
    std::u16string Count() const { return IniValue(u"CmmCount", u"us"); }
    // Three profiles A, B, C as the settings INI holds them.
    static std::string ThreeProfiles(const std::string& extra = "") {
        // The extra text lands behind CmmCount, still inside [us], so it can add keys there or
        // open sections of its own. It must end with a line break, or the next section header
        // would join its last line.
        return "[us]\r\nCmmCount=3\r\n" + extra +
               "[ColorMatching0us]\r\nvdmColorMatchingMode=A\r\n"
               "wdmColorProfilePath=a.icc\r\n[ColorMatching1us]\r\nvdmColorMatchingMode=B\r\n"
               "wdmColorProfilePath=b.icc\r\n[ColorMatching2us]\r\nvdmColorMatchingMode=C\r\n"
               "wdmColorProfilePath=c.icc\r\n";
    }
};

// Both add commands append the texts currently in the fields, so the texts are changed between
// them: the first call makes profile 0, the second profile 1.
TEST_F(ColorProfileTest, AProfileIsAddedLoadedInANewProcessAndDeleted) {
    {
        ProfilePages pages(context, kAllControls);
        SetTexts(context, u"Photo", u"C:\\icc\\photo.icc");
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmAdd), 1);
        SetTexts(context, u"Office", u"C:\\icc\\office.icc");
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmAddOk), 1);
    }
    EXPECT_EQ(Count(), u"2");
    EXPECT_EQ(Stored(0), u"Photo|C:\\icc\\photo.icc");
    EXPECT_EQ(Stored(1), u"Office|C:\\icc\\office.icc");

    // Another process of the machine finds both: the list's count, the profile a field points to,
    // and a profile's text through the special-item query.
    const int child = gryn::test::RunInChild([&] {
        // The child needs a context of its own. Its checks are gathered in ok, because a failed
        // EXPECT would be recorded in the child process and not in this one.
        SettingsContext* c = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutDriverName,
                                             ContextKind::kDuz, 0, nullptr);
        if (!c) {
            return false;
        }
        bool ok = false;
        {
            // The inner block ends before DestroyContextEx, since the destructor of pages still
            // writes to the context.
            ProfilePages pages(c, kAllControls);
            std::int32_t count[1] = {};
            // 201 points at profile 1, and GetAll + 1 reads this very field, so "Office" has to
            // arrive in the text fields.
            SetItemValue(c, FieldIdOf(kCmm[1]), 201);
            SendFeatureCommand(c, kCommandCmmGetAll + 1);
            ok = TextOf(c, FieldNumber(FieldId::vdmOwnerName)) == u"Office" &&
                 TextOf(c, FieldNumber(FieldId::wdmWmImage)) == u"C:\\icc\\office.icc";
            WCHAR name[kSpecialProfileNameChars] = {};
            // The special-item query takes the bare profile number, 0 here, not the 200-based
            // field value, and writes the text into name.
            SpecialCmmLoadRecord load{0, name};
            ok = ok && QuerySpecialItem(c, kSpecialCmmCount, count) == 1 && count[0] == 2 &&
                 QuerySpecialItem(c, kSpecialCmmLoad, &load) == 1 && std::u16string(name) == u"Photo";
        }
        DestroyContextEx(c, ReleaseType::kDestroy);
        return ok;
    });
    EXPECT_EQ(child, 0);

    // The chosen profile 0 is deleted; profile 1 moves into its section.
    SettingsContext* fresh = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(fresh, nullptr);
    ProfilePages pages(fresh, kAllControls);
    // 200 is profile 0. After its deletion the count falls from 2 to 1 and "Office" moves from
    // section 1 to section 0.
    SetItemValue(fresh, FieldId::wdmUserSetType, 200);
    EXPECT_EQ(SendFeatureCommand(fresh, kCommandCmmDelete), 1);
    EXPECT_EQ(Count(), u"1");
    EXPECT_EQ(Stored(0), u"Office|C:\\icc\\office.icc");
    EXPECT_EQ(GetCmmCount(fresh), 1);
}

TEST_F(ColorProfileTest, DeletingRemovesTheChosenProfileWhateverControlsExist) {
    // Every combination here includes the selection control; only the mode and path controls vary,
    // and they must not influence the result.
    for (int controls : {kSelect, kSelect | kMode, kSelect | kPath, kAllControls}) {
        SCOPED_TRACE(controls);
        // Each round deletes a profile, so the list is written anew to start from three again.
        WriteIni(ThreeProfiles());
        ProfilePages pages(context, controls);
        SetTexts(context, u"Mine", u"mine.icc");
        // 201 chooses profile 1 of A, B, C. C is copied from section 2 into section 1 and the
        // count drops to 2, while section 2 itself is not erased.
        SetItemValue(context, FieldId::wdmUserSetType, 201);
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmDelete), 1);
        EXPECT_EQ(Count(), u"2");
        EXPECT_EQ(Stored(0), u"A|a.icc");
        EXPECT_EQ(Stored(1), u"C|c.icc");
        EXPECT_EQ(Stored(2), u"C|c.icc") << "a section beyond the count stays";
        // The texts move section to section; the dialog's fields keep what the user typed.
        EXPECT_EQ(TextOf(context, FieldNumber(FieldId::vdmOwnerName)), u"Mine");
        EXPECT_EQ(TextOf(context, FieldNumber(FieldId::wdmWmImage)), u"mine.icc");
    }
    // Nothing chosen (no selection control, or a value that points at no profile): nothing goes.
    for (auto [controls, value] :
         {std::pair{kMode | kPath, 201}, std::pair{kAllControls, 203}, std::pair{kAllControls, 199}}) {
        // With three profiles the valid values are 200 to 202: 203 is one past the end and 199
        // would be profile -1. The value 201 would be valid, but without a selection control it is
        // not used. The command answers 1 in all three rounds, so only the count shows that
        // nothing was deleted.
        WriteIni(ThreeProfiles());
        ProfilePages pages(context, controls);
        SetItemValue(context, FieldId::wdmUserSetType, value);
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmDelete), 1);
        EXPECT_EQ(Count(), u"3") << controls << " " << value;
    }
    // The function takes the profile number itself and answers 0 outside 0 to count - 1. The last
    // loop round left three profiles, so 3 and -1 fail, while 2 is the last one and its removal
    // moves no other profile.
    EXPECT_EQ(DeleteCmmProfile(context, 3), 0);
    EXPECT_EQ(DeleteCmmProfile(context, -1), 0);
    EXPECT_EQ(DeleteCmmProfile(context, 2), 1);
    EXPECT_EQ(Count(), u"2");
}

TEST_F(ColorProfileTest, TheListStopsAtItsMaximumAndItsCountsAreBounded) {
    ProfilePages pages(context, kAllControls);
    SetTexts(context, u"New", u"new.icc");
    // A new profile takes the old count as its number: with 16 profiles and a maximum of 20 it
    // becomes number 16 and the count turns 17.
    struct Case {
        const char* ini;
        const char16_t* countAfter;
        int added; // the new profile's number, -1 for none
    } const kCases[] = {
        {"[us]\r\nCmmCount=16\r\n", u"16", -1}, // "CmmMax" 16 by default
        {"[us]\r\nCmmCount=16\r\nCmmMax=20\r\n", u"17", 16},
        {"[us]\r\nCmmCount=-4\r\n", u"1", 0},                      // a negative count reads as 0
        {"[us]\r\nCmmCount=9999\r\nCmmMax=9999\r\n", u"9999", -1}, // both bounded: full
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.ini);
        WriteIni(k.ini);
        // The command answers 1 even when the list is full, so success has to be read from the
        // INI.
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmAdd), 1);
        EXPECT_EQ(Count(), k.countAfter);
        // When nothing is added, section 16 must still be empty; in the first case that is where a
        // seventeenth profile would have gone.
        EXPECT_EQ(Stored(k.added < 0 ? 16 : k.added), k.added < 0 ? u"|" : u"New|new.icc");
    }
    // A count beyond the limit reads as kCmmProfileLimit and a negative default as 0. CmmMax is
    // absent here and reads as 16.
    WriteIni("[us]\r\nCmmCount=9999\r\nCmmDefault=-2\r\n");
    EXPECT_EQ(GetCmmCount(context), kCmmProfileLimit);
    EXPECT_EQ(GetCmmDefault(context), 0);
    EXPECT_EQ(GetCmmMax(context), 16);
    // With an empty INI the three values fall back separately: the count to 0 and the default to
    // 4, as checked below.
    WriteIni("");
    EXPECT_EQ(GetCmmCount(context), 0);
    EXPECT_EQ(GetCmmDefault(context), 4);
}

TEST_F(ColorProfileTest, EditingWritesTheChosenProfileOnOneLine) {
    WriteIni(ThreeProfiles());
    ProfilePages pages(context, kAllControls);
    // A line break in a text would start a key or section of its own.
    SetTexts(context, u"X\r\n[us]", u"x\n.icc");
    SetItemValue(context, FieldId::wdmUserSetType, 202);
    EXPECT_EQ(SendFeatureCommand(context, kCommandCmmEditOk), 1);
    // The pair of carriage return and line feed became one space, and so did the lone line feed,
    // so each text stays a single value.
    EXPECT_EQ(Stored(2), u"X [us]|x .icc");
    EXPECT_EQ(Count(), u"3");
    // 118-121 write into the profile their field points at; a field pointing at none writes nothing.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The rounds write to profiles 0, 1, 0, 1. The texts M0 to M3 differ, so M2 in section 0
        // proves that the third command wrote and not the first.
        SetItemValue(context, FieldIdOf(kCmm[i]), 200 + (i % 2));
        const std::u16string mode = u"M" + std::u16string(1, char16_t(u'0' + i));
        SetTexts(context, mode.c_str(), u"p.icc");
        EXPECT_EQ(SendFeatureCommand(context, static_cast<std::uint16_t>(kCommandCmmSetAll + i)), 1);
        EXPECT_EQ(Stored(i % 2), mode + u"|p.icc");
    }
    // 203 is one past the three profiles. The write is dropped rather than growing the list, so
    // section 3 stays empty although the command answers 1.
    SetItemValue(context, FieldIdOf(kCmm[0]), 203);
    SetTexts(context, u"None", u"none.icc");
    EXPECT_EQ(SendFeatureCommand(context, kCommandCmmSetAll), 1);
    EXPECT_EQ(Stored(3), u"|");
}

TEST_F(ColorProfileTest, LoadingFollowsTheFieldTheAdjustmentSelects) {
    WriteIni(ThreeProfiles());
    ProfilePages pages(context, kAllControls);
    SetItemValue(context, FieldIdOf(kCmm[0]), 200);
    SetItemValue(context, FieldIdOf(kCmm[1]), 201);
    SetItemValue(context, FieldIdOf(kCmm[2]), 202);
    SetItemValue(context, FieldIdOf(kCmm[3]), 199); // the model's own value: no profile
    // Mode 0 with object 2 loads through kCmm[0]; in mode 1, object 0 uses kCmm[1] and object 1
    // uses kCmm[2]. The last three pairs load nothing while kCmm[3] holds 199.
    struct Case {
        std::uint32_t mode, object;
        const char16_t* loaded; // null: nothing loaded
    } const kCases[] = {{0, 2, u"A"},    {1, 0, u"B"},    {1, 1, u"C"},
                        {1, 2, nullptr}, {1, 5, nullptr}, {7, 0, nullptr}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.object));
        // The dash is reset for each case, so a text loaded by the case before cannot pass for
        // this one's result.
        SetTexts(context, u"-", u"-");
        SetItemValue(context, FieldId::vdmAdjustMode, k.mode);
        SetItemValue(context, FieldId::vdmAdjustObject, k.object);
        EXPECT_EQ(SendFeatureCommand(context, kCommandCmmGetDataId), 1);
        EXPECT_EQ(TextOf(context, FieldNumber(FieldId::vdmOwnerName)), k.loaded ? k.loaded : u"-");
    }
    // With object 5 the image field counts: once it points at profile 1, its profile is loaded.
    SetItemValue(context, FieldIdOf(kCmm[3]), 201);
    // The loop's last case left mode 7 and object 0, so both are set again.
    SetItemValue(context, FieldId::vdmAdjustMode, 1);
    SetItemValue(context, FieldId::vdmAdjustObject, 5);
    EXPECT_EQ(SendFeatureCommand(context, kCommandCmmGetDataId), 1);
    EXPECT_EQ(TextOf(context, FieldNumber(FieldId::vdmOwnerName)), u"B");
    // 114-117 load the profile of their own field.
    for (int i = 0; i < 3; ++i) {
        // The adjustment is still mode 1 with object 5, yet each command loads through its own
        // field: fields 0 to 2 hold 200 to 202 and give A, B and C.
        EXPECT_EQ(SendFeatureCommand(context, static_cast<std::uint16_t>(kCommandCmmGetAll + i)), 1);
        EXPECT_EQ(TextOf(context, FieldNumber(FieldId::vdmOwnerName)), std::u16string(1, char16_t(u'A' + i)));
        EXPECT_EQ(TextOf(context, FieldNumber(FieldId::wdmWmImage)),
                  std::u16string(1, char16_t(u'a' + i)) + u".icc");
    }
}

// Adds one user quality set to the three profiles, so the repair has somewhere to take replacement
// values from.
class ColorProfileQualityTest : public ColorProfileTest {
  protected:
    void SetUp() override {
        // The base goes first, because everything below uses the context and machine inherited
        // from it.
        ColorProfileTest::SetUp();
        WriteIni(ThreeProfiles("[GRYN Test Printer]\r\nQualityCount=1\r\n"
                               "QualityList0=C:\\_gryn\\user0005.vst\r\n"));
        // The per-user copy of the set holds 5, 6, 7, 8 in the four fields (and other settings).
        ASSERT_TRUE(
            machine.WriteHostFile(machine.Host(u"C:\\_gryn\\user0005.vsq"),
                                  "[us]\r\nvdmColorMatchingMode=5\r\nwdmColorMatchingText=6\r\n"
                                  "wdmColorMatchingLine=7\r\nwdmColorMatchingImage=8\r\ndmCopies=44\r\n"));
        SetItemValue(context, FieldId::vdmUseUserMacro, 1);
        SetItemValue(context, FieldId::vdmUserPrintMacro, 32); // quality set 0
        // The set's file says 44 copies. A different number here makes it visible if reading the
        // set leaks more than the four colour fields.
        SetItemValue(context, FieldId::dmCopies, 2);
    }
    std::vector<std::uint64_t> CmmValues() const {
        return {Value(kCmm[0]), Value(kCmm[1]), Value(kCmm[2]), Value(kCmm[3])};
    }
};

TEST_F(ColorProfileQualityTest, PointersToGoneProfilesTakeTheQualitySetsValues) {
    // With three profiles, 203 and 250 point past the list and become the set's 6 and 8. 202 is
    // profile 2 and stays; 199 lies below 200, so it points at no profile and stays too.
    const std::uint64_t values[4] = {202, 203, 199, 250};
    for (int i = 0; i < 4; ++i) {
        SetItemValue(context, FieldIdOf(kCmm[i]), values[i]);
    }
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr), 1);
    EXPECT_EQ(CmmValues(), (std::vector<std::uint64_t>{202, 6, 199, 8}));
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 2u)
        << "the quality set's other settings are rolled back";

    // Every pointer valid, or no user quality set: the set is not read.
    SetItemValue(context, FieldIdOf(kCmm[1]), 200);
    // 0 is below 200 like 199, so it does not count as a broken pointer. The 240 set next is
    // broken, but with vdmUseUserMacro at 0 there is no set to repair it from and it remains.
    SetItemValue(context, FieldIdOf(kCmm[3]), 0);
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr), 1);
    SetItemValue(context, FieldIdOf(kCmm[1]), 240);
    SetItemValue(context, FieldId::vdmUseUserMacro, 0);
    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr), 1);
    EXPECT_EQ(CmmValues(), (std::vector<std::uint64_t>{202, 240, 199, 0}));
}

// Stands in for the text-entry module: records the page events it gets.
std::vector<std::pair<FeatureEvent, const PageRecord*>> g_pageEvents;
// The answer is 1 only for the two page events, the ones whose argument is read as a
// PageEventRecord. The page pointer is stored so the test can compare it with the page it passed.
std::int32_t RecordPageEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event == FeatureEvent::kSubDialogAccepted || event == FeatureEvent::kSubDialogCancelled) {
        g_pageEvents.emplace_back(event, static_cast<PageEventRecord*>(argument)->page);
        return 1;
    }
    return 0;
}

TEST_F(ColorProfileQualityTest, CancellingAUserQualityPageRestoresTheValueADeletionChanged) {
    // The list is global and would otherwise keep the entries of an earlier run.
    g_pageEvents.clear();
    SetFeatureModuleHandlers(kModuleTextChecks, nullptr, nullptr, RecordPageEvent);
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    // This is a new context, so the quality set that SetUp chose on the other one has to be chosen
    // again.
    SetItemValue(c, FieldId::vdmUseUserMacro, 1);
    SetItemValue(c, FieldId::vdmUserPrintMacro, 32);
    ProfilePages quality(c, kAllControls, kPageFlagUserQuality);
    // Text is adjusted: deleting profile 2 remembers the text field's value (202, now pointing
    // past the list), and the repair sets it from the quality set.
    SetItemValue(c, FieldId::vdmAdjustMode, 1);
    SetItemValue(c, FieldId::vdmAdjustObject, 0);
    SetItemValue(c, FieldIdOf(kCmm[1]), 202);
    SetItemValue(c, FieldId::wdmUserSetType, 202);
    // The deletion leaves two profiles, so the text field's 202 is now past the end and the repair
    // replaces it with the set's 6.
    EXPECT_EQ(SendFeatureCommand(c, kCommandCmmDelete), 1);
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[1])), 6u);

    // Restoring first writes back the remembered 202, which no longer points at a profile, and the
    // repair then turns it into 6 again. The same call reports the page as accepted to the
    // text-entry handler.
    RestoreRememberedCmmFields(c, quality.QualityPage());
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[1])), 6u)
        << "the remembered pointer is gone, so it is repaired again";
    EXPECT_EQ(g_pageEvents, (std::vector<std::pair<FeatureEvent, const PageRecord*>>{
                                {FeatureEvent::kSubDialogAccepted, quality.QualityPage()}}));
    // The repair read the set, then the current set was saved into the set's file.
    EXPECT_NE(HostBytes(u"C:\\_gryn\\user0005.vst").find("\r\nwdmColorMatchingText=6\r\n"), std::string::npos)
        << HostBytes(u"C:\\_gryn\\user0005.vst");

    // A remembered value that still points at a profile is written back as it was.
    SetItemValue(c, FieldIdOf(kCmm[1]), 201);
    RememberCmmField(c);
    // 33 is below 200 and so is no pointer: the repair leaves it alone, and any change seen below
    // comes from restoring.
    SetItemValue(c, FieldIdOf(kCmm[1]), 33);
    ProfilePages plain(c, kAllControls, 0);
    RestoreRememberedCmmFields(c, plain.QualityPage());
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[1])), 33u) << "a page without the flag restores nothing";
    RestoreRememberedCmmFields(c, quality.QualityPage());
    // 201 is the last of the two profiles left, so it is still valid and no repair replaces it.
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[1])), 201u);
    // Accepting the page forgets the values.
    SetItemValue(c, FieldIdOf(kCmm[1]), 33);
    ClearRememberedCmmFields(c, quality.QualityPage());
    RestoreRememberedCmmFields(c, quality.QualityPage());
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[1])), 33u);
    // An adjustment object other than 0-2 remembers nothing.
    SetItemValue(c, FieldId::vdmAdjustObject, 5);
    SetItemValue(c, FieldIdOf(kCmm[3]), 201);
    RememberCmmField(c);
    SetItemValue(c, FieldIdOf(kCmm[3]), 34);
    RestoreRememberedCmmFields(c, quality.QualityPage());
    EXPECT_EQ(GetItemValue(c, FieldIdOf(kCmm[3])), 34u);
    // The handler was set without naming a context, so it has to be put back for the tests that
    // follow.
    ResetFeatureModuleHandlers();
}

TEST_F(ColorProfileTest, TheComputedFieldsTellInstalledSelectionFullListAndUsableFile) {
    // CmmDefault installed profiles come first: by default 4, so 200 to 203 count as installed and
    // 204 does not, while a default of 5 includes 204. Full compares the count with CmmMax, and
    // usable is 0 only in the row without the path control. In the last row the selection control
    // is missing, so 210 is ignored and the answer is 1.
    struct Case {
        const char* ini;
        int controls;
        std::uint32_t selection;
        std::int32_t installed, full, usable;
    } const kCases[] = {
        {"[us]\r\nCmmCount=6\r\n", kAllControls, 203, 1, 0, 1}, // profile 3 of 4 installed
        {"[us]\r\nCmmCount=6\r\n", kAllControls, 204, 0, 0, 1},
        {"[us]\r\nCmmCount=6\r\nCmmDefault=5\r\n", kSelect | kMode, 204, 1, 0, 0},
        {"[us]\r\nCmmCount=16\r\n", kAllControls, 210, 0, 1, 1},
        {"[us]\r\nCmmCount=3\r\nCmmMax=3\r\n", kPath, 210, 1, 1, 1}, // no selection
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.ini + std::to_string(k.selection));
        WriteIni(k.ini);
        ProfilePages pages(context, k.controls);
        SetItemValue(context, FieldId::wdmUserSetType, k.selection);
        EXPECT_EQ(ComputeJudgeHookUcf(context, FieldId::wdmJudgeHookUcf20), k.installed);
        EXPECT_EQ(ComputeJudgeHookUcf(context, FieldId::wdmJudgeHookUcf21), k.full);
        EXPECT_EQ(ComputeJudgeHookUcf(context, FieldId::wdmJudgeHookUcf22), k.usable);
        EXPECT_EQ(ComputeJudgeHookUcf(context, FieldId::wdmJudgeHookUcf23), 0);
    }
}

TEST_F(ColorProfileTest, CountsAreCarriedIntoANewSettingsIni) {
    const std::u16string source = u"C:\\_gryn\\old.ini";
    const std::u16string destination = u"C:\\_gryn\\new.ini";
    // The source has no CmmCount; the 3 expected below comes from its CmmDefault. An existing
    // count of 7 survives only when keep is 1, whereas CmmMax is carried over in every case.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(source), "[us]\r\nCmmMax=12\r\nCmmDefault=3\r\n"));
    struct Case {
        const char* destinationIni;
        std::int32_t keep;
        const char16_t* count;
    } const kCases[] = {
        {"[us]\r\nCmmCount=7\r\n", 1, u"7"}, {"[us]\r\nCmmCount=7\r\n", 0, u"3"}, {"", 1, u"3"}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.keep);
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(destination), k.destinationIni));
        CmmCopyCountsEvent record{source.c_str(), destination.c_str(), k.keep};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kCmmCopyCounts, &record), 1);
        EXPECT_EQ(IniValue(u"CmmCount", u"us").size(), 0u) << "the context's own INI is not touched";
        WCHAR value[16] = {};
        // The destination is read by its own path, because IniValue looks at the context's INI.
        IniReadString(u"us", u"CmmCount", u"", value, 16, destination.c_str());
        EXPECT_EQ(std::u16string(value), k.count);
        IniReadString(u"us", u"CmmMax", u"", value, 16, destination.c_str());
        EXPECT_EQ(std::u16string(value), u"12");
    }
    // Without a destination path, or without a record, the handler answers 0. It is called
    // directly here so that its own answer is what gets checked.
    CmmCopyCountsEvent noPath{source.c_str(), nullptr, 0};
    EXPECT_EQ(HandleColorProfileEvent(context, FeatureEvent::kCmmCopyCounts, &noPath, nullptr), 0);
    EXPECT_EQ(HandleColorProfileEvent(context, FeatureEvent::kCmmCopyCounts, nullptr, nullptr), 0);
}

TEST_F(ColorProfileTest, ValueTextsPicturesAndScrollBars) {
    WriteIni(ThreeProfiles());
    {
        ProfilePages pages(context, kAllControls);
        WCHAR text[8] = u"old";
        ValueTextRequest request{566, text, 8};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kValueText, &request), 1);
        EXPECT_EQ(std::u16string(text), u"B");
        // 566 gave the text of profile 1. 581 is not answered, so the event returns 0 and the
        // buffer keeps what it held.
        request.stringId = 581;
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kValueText, &request), 0);
        EXPECT_EQ(std::u16string(text), u"B");
    }
    {
        ProfilePages pages(context, kPath);
        WCHAR text[8] = u"old";
        ValueTextRequest request{565, text, 8};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kValueText, &request), 1);
        EXPECT_EQ(std::u16string(text), u"old") << "without the mode control the text stays";
    }
    // The toner-save density pictures of control 3039.
    struct Picture {
        std::int32_t control;
        std::uint16_t picture, field;
        std::uint64_t option;
        std::int64_t answer;
    } const kPictures[] = {{3039, 6990, 606, 0, 25}, {3039, 6982, 604, 1, 13}, {3039, 7668, 605, 2, 0},
                           {3039, 7668, 605, 3, -1}, {3039, 7000, 605, 0, -1}, {3040, 6990, 606, 0, -1}};
    for (const Picture& k : kPictures) {
        SetItemOption(context, FieldIdOf(k.field), k.option);
        PreviewPictureEvent record{k.control, k.picture, -1};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kPreviewPicture, &record), 1);
        EXPECT_EQ(record.answer, k.answer) << k.control << " " << k.picture << " " << k.option;
    }
    for (auto [control, answer] :
         {std::pair{3032, 1}, std::pair{3035, 1}, std::pair{3038, 1}, std::pair{3033, 9}}) {
        // Starting from 9 shows which controls are answered: three are set to 1, and 3033 keeps
        // the 9.
        ScrollBarEvent record{control, 9};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kScrollBar, &record), 1);
        EXPECT_EQ(record.answer, answer) << control;
    }
    // Command numbers that the module does not handle are answered with 0.
    EXPECT_EQ(RunColorProfileCommand(context, 125, nullptr), 0);
    EXPECT_EQ(RunColorProfileCommand(context, 110, nullptr), 0);
}

} // namespace
