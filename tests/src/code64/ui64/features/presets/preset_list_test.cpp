// The stored list as the maintenance dialog changes it: entries swapped and removed, files
// imported while the list has room, the file dialog's answer split into files, and the enable
// states of the dialog's buttons.
#include "preset_fixture.h"

#include "features/presets/preset_page.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/pages/page_dialog.h"
#include "settings/engine/ui.h"
#include "settings/core/public/feature_rows.h"
#include "settings/store/public/named_lists.h"

#include <fstream>

namespace gryn::test {
namespace {

using gryn::ui::ChosenFiles;
using gryn::ui::ImportPresetFile;
using gryn::ui::ImportPresetFiles;
using gryn::ui::RemovePresetEntry;
using gryn::ui::SwapPresetEntries;

using PresetListOpsTest = PresetListTest;

TEST_F(PresetListOpsTest, EntriesSwapAndAreRemovedWithTheirPathsAndComments) {
    StoreList({u"Standard", u"A", u"B", u"C"});
    ASSERT_EQ(SwapPresetEntries(context, 1, 3), 1);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"C", u"B", u"A"}));
    EXPECT_EQ(Key(u"PresetList1"), folder + u"\\preset3.vst");
    EXPECT_EQ(Key(u"PresetList3Comment"), u"A notes");

    // Row 0 and rows beyond the list are never removed.
    EXPECT_EQ(RemovePresetEntry(context, 0), 0);
    EXPECT_EQ(RemovePresetEntry(context, 4), 0);
    EXPECT_EQ(ListedNames().size(), 4u);

    ASSERT_EQ(RemovePresetEntry(context, 1), 1);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"B", u"A"}));
    EXPECT_EQ(Key(u"Count"), u"3");
    EXPECT_EQ(Key(u"PresetList2"), folder + u"\\preset1.vst");
    for (const char16_t* part : {u"", u"Name", u"Comment"}) {
        EXPECT_EQ(Key(std::u16string(u"PresetList3") + part), u"") << "the removed entry's keys are emptied";
    }
}

TEST_F(PresetListOpsTest, ImportedFilesStopAtSixteenEntries) {
    StoreList({u"P0", u"P1", u"P2", u"P3", u"P4", u"P5", u"P6", u"P7", u"P8", u"P9", u"P10", u"P11", u"P12",
               u"P13", u"P14"});
    // A file with its stored name, and one without (listed under its file name a.b).
    const std::u16string named = folder + u"\\named.vst";
    const std::u16string unnamed = folder + u"\\a.b.vst";
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"wdmPresetName", u"Brochure", named.c_str()));
    ASSERT_TRUE(
        WritePrivateProfileStringW(section.c_str(), u"wdmPresetComment", u"A4 folded", named.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"VstVersion", u"322", unnamed.c_str()));

    // Two files chosen at once while one place is left: the second is refused.
    EXPECT_EQ(ImportPresetFiles(context, {named, unnamed}), 1);
    EXPECT_EQ(PresetCount(context), 16);
    EXPECT_EQ(PresetName(15), u"Brochure");
    EXPECT_EQ(Key(u"PresetList15Comment"), u"A4 folded");
    EXPECT_EQ(Key(u"PresetList15"), named);
    EXPECT_EQ(ImportPresetFile(context, unnamed), 0);
    EXPECT_EQ(PresetCount(context), 16);
    EXPECT_EQ(Key(u"PresetList16"), u"<none>");

    // With room, a file without a stored name is listed under its base name.
    StoreList({u"P0"});
    EXPECT_EQ(ImportPresetFiles(context, {unnamed}), 1);
    EXPECT_EQ(PresetName(1), u"a.b");
}

TEST_F(PresetListOpsTest, TheFileDialogsAnswerIsSplitAtItsNameOffset) {
    const struct {
        std::u16string path;
        int offset;
        std::vector<std::u16string> files;
    } kCases[] = {
        {u"C:\\presets\\one.vst", 11, {u"C:\\presets\\one.vst"}},
        {u"C:\\presets one.vst two.vst", 11, {u"C:\\presets\\one.vst", u"C:\\presets\\two.vst"}},
        {u"C:\\ one.vst  two.vst", 4, {u"C:\\one.vst", u"C:\\two.vst"}},
        // An offset that does not belong to the path names nothing.
        {u"C:\\a.vst", 40, {}},
        {u"C:\\a.vst", -1, {}},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(ChosenFiles(c.path, c.offset), c.files);
    }
}

// The file-name offset belongs to the context's last path: an offset beyond that path's length
// is never handed on.
TEST_F(PresetListOpsTest, TheFileNameOffsetIsKeptWithItsPath) {
    LPWSTR path = LastFilePath(context);
    ASSERT_NE(path, nullptr);
    const std::u16string chosen = u"C:\\dir\\a.vst";
    std::copy(chosen.begin(), chosen.end(), path);
    path[chosen.size()] = u'\0';
    gryn::ui::SetLastFileNameOffset(context, 7);
    EXPECT_EQ(gryn::ui::GetLastFileNameOffset(context), 7);
    // A shorter path chosen later without a new offset: the old offset does not fit it.
    path[3] = u'\0';
    EXPECT_EQ(gryn::ui::GetLastFileNameOffset(context), 0);
    gryn::ui::SetLastFileNameOffset(context, 5000);
    EXPECT_EQ(gryn::ui::GetLastFileNameOffset(context), 0);
    EXPECT_EQ(gryn::ui::GetLastFileNameOffset(nullptr), 0);
    gryn::ui::SetLastFileNameOffset(nullptr, 3);
}

// The maintenance dialog's buttons as the selected row s of n entries allows them.
TEST_F(PresetListOpsTest, TheMaintenanceButtonsAreEnabledByTheSelectedRow) {
    PageRecord* page = FindPageById(context, gryn::ui::kPagePresetMaintenance);
    ASSERT_NE(page, nullptr);
    InitPageControls(context, page);
    ControlRecord* list = FindControlById(context, page, gryn::ui::kMaintenancePresetList);
    ASSERT_TRUE(list && list->field);
    const struct {
        int s;
        int n;
        std::int16_t control;
        bool disabled;
    } kCases[] = {
        {0, 3, 2143, true},  {1, 3, 2143, true},  {2, 3, 2143, false}, {3, 3, 2143, true},
        {0, 3, 2144, true},  {1, 3, 2144, false}, {2, 3, 2144, true},  {0, 3, 2140, true},
        {1, 3, 2140, false}, {2, 3, 2140, false}, {3, 3, 2140, true},  {1, 15, 2142, false},
        {1, 16, 2142, true}, {-1, 3, 2705, true}, {0, 3, 2705, false},
    };
    for (const auto& c : kCases) {
        std::vector<std::u16string> names;
        for (int i = 0; i < c.n; ++i) {
            names.push_back(u"P" + Number(i));
        }
        StoreList(names);
        SetFieldOption(context, list->field, static_cast<std::uint64_t>(119 + c.s));
        // Enabled on the way in when a disabled answer is due, and the other way round.
        ModuleControlState state{.controlId = c.control,
                                 .state = static_cast<std::uint16_t>(c.disabled ? 0 : 4)};
        ControlAccessEventRecord record{.control = &state, .page = page, .answer = 0};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kControlAccess, &record), 1);
        EXPECT_EQ(record.answer, 1);
        EXPECT_EQ((state.state & 0xC) != 0, c.disabled)
            << "s " << c.s << " n " << c.n << " control " << c.control;
    }
    // Another control is not the module's.
    ModuleControlState other{.controlId = 2145, .state = 0};
    ControlAccessEventRecord record{.control = &other, .page = page, .answer = 0};
    EXPECT_EQ(gryn::ui::HandlePresetPageEvent(context, FeatureEvent::kControlAccess, &record, nullptr), 0);
}

} // namespace
} // namespace gryn::test
