// The presets as a user works them on the demo printer's document sheet: saved from the edit
// sheet under a new name, renamed and deleted in the maintenance dialog, and imported from files
// while the list has room.
#include "devmode_fields.h"
#include "preset_fixture.h"

#include "sheets/controls/control_drawing.h"
#include "sheets/entry_points.h"
#include "sheets/pages/sub_dialogs.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"
#include "ui/winmenu.h"

#include <algorithm>
#include <cstring>

namespace gryn::test {
namespace {

class PresetScriptTest : public PresetListTest {
  protected:
    // Plays the script on the document sheet: the sheet's answer.
    LONG Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        buffer.assign(8192, 0);
        LPWSTR name = const_cast<LPWSTR>(machine.Printer().name.c_str());
        const LONG answer = gryn::ui::DocumentProperties(
            nullptr, printer, name, reinterpret_cast<DEVMODEW*>(buffer.data()), nullptr, kDmPrompt | kDmCopy);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::int64_t OutputField(FieldId id) const { return DevmodeFieldNumber(buffer, id); }
    std::vector<BYTE> buffer;
};

// The save dialog decides which preset the settings are saved as: a new name with no preset
// chosen adds one, the chosen preset under any new name is overwritten without a question, the
// name of another preset is asked about (none chosen) or refused (one chosen), and a full list
// takes no new name.
TEST_F(PresetScriptTest, TheSaveDialogChecksTheName) {
    StoreList({u"Standard", u"Draft"}, true);
    const auto save = [&](std::uint64_t chosen, const std::string& script) {
        SetItemOption(context, FieldId::vdmPresetNo, chosen);
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.message;
        const INT_PTR answer = gryn::ui::OpenPageSubDialog(context, 4, 1032, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << script << UiScriptFailure().message;
        return std::pair{answer, GetItemOption(context, FieldId::vdmPresetNo)};
    };
    using Result = std::pair<INT_PTR, std::uint64_t>;
    EXPECT_EQ(save(118, "type 2452 Brochure\nok\n"), (Result{IDOK, 118}));
    EXPECT_EQ(save(118, "type 2452 Draft\nok\nanswer no\ncancel\n"), (Result{IDCANCEL, 118}));
    EXPECT_EQ(save(118, "type 2452 Draft\nok\nanswer yes\n"), (Result{IDOK, 120}));
    EXPECT_EQ(save(120, "type 2452 Renamed\nok\n"), (Result{IDOK, 120}));
    EXPECT_EQ(save(120, "type 2452 Standard\nok\nanswer ok\ncancel\n"), (Result{IDCANCEL, 120}));
    std::vector<std::u16string> full;
    for (int n = 0; n < 16; ++n) {
        full.push_back(u"P" + Number(n));
    }
    StoreList(full);
    EXPECT_EQ(save(118, "type 2452 New\nok\nanswer ok\ncancel\n"), (Result{IDCANCEL, 118}));
    // The two questions, the name of another preset, the full list.
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 4u);
}

TEST_F(PresetScriptTest, APresetIsRenamedAndDeletedInTheMaintenanceDialog) {
    StoreList({u"Standard", u"Draft", u"Brochure"}, true);
    ASSERT_EQ(Play("page 1001\nclick 2002\ndialog 1007\nselect 2139 PresetList1\ntype 2145 Leaflet\nclick 8\n"
                   "ok\n"),
              IDOK);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"Leaflet", u"Brochure"}));

    ASSERT_EQ(Play("page 1001\nclick 2002\ndialog 1007\nselect 2139 PresetList1\nclick 2140\nclick 8\nok\n"),
              IDOK);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"Brochure"}));
    EXPECT_EQ(Key(u"PresetList1"), folder + u"\\preset2.vst");
    EXPECT_EQ(Key(u"PresetList2"), u"");
}

// A preset chosen in the list brings its settings onto the page: its controls show them, and OK
// hands back what the same changes by hand gave, with the preset's number.
TEST_F(PresetScriptTest, APresetChosenMakesItsControlsFollow) {
    StoreList({u"Standard"}, true);
    // Preset 1 is saved from the settings a run by hand gave: A5, landscape, 3 copies.
    ASSERT_EQ(Play("page 1001\nselect 2017 A5\nclick 2027\ntype 2029 3\nok\n"), IDOK);
    const std::vector<BYTE> byHand = buffer;
    ASSERT_EQ(OutputField(FieldId::vdmPresetNo), kPresetNoneValue);
    ASSERT_EQ(DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(byHand.data()), byHand.size(),
                           DevmodeMergeFlags::kDevmode),
              1);
    ASSERT_NE(SetFieldText(context, FieldId::wdmPresetName, u"Leaflet"), nullptr);
    SetKey(u"PresetList1", folder + u"\\preset1.vst");
    ASSERT_EQ(SavePresetByIndex(context, 1), 1);
    SetKey(u"Count", u"2");
    ResetUi();

    ASSERT_EQ(Play("page 1001\nselect 2001 PresetList1\nshow 2017\nshow 2027\nshow 2029\nok\n"), IDOK);
    const std::vector<std::string> shown = UiScriptShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0].find("selected \"A5\""), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("checked"), std::string::npos) << shown[1];
    EXPECT_EQ(shown[2], "2029: Edit \"3\"");
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 1);
    EXPECT_EQ(OutputField(FieldId::dmPaperSize), 11);
    // But for the preset's number, the devmode is the one the changes by hand gave.
    DevmodeFieldPlace place{};
    ASSERT_TRUE(GetDevmodeFieldPlace(FieldId::vdmPresetNo, &place));
    std::vector<BYTE> chosen = buffer;
    std::memcpy(chosen.data() + place.offset, byHand.data() + place.offset, place.size);
    EXPECT_TRUE(chosen == byHand);
}

// The file dialog counts the names chosen together on top of the list: two while one place is
// left are refused with a message and the dialog stays; one is then imported as the sixteenth.
TEST_F(PresetScriptTest, TheImportRefusesASeventeenthPreset) {
    std::vector<std::u16string> names;
    for (int n = 0; n < 15; ++n) {
        names.push_back(u"P" + Number(n));
    }
    StoreList(names, true);
    // Two more settings files in the list's folder.
    for (const char16_t* extra : {u"\\extra1.vst", u"\\extra2.vst"}) {
        ASSERT_TRUE(CopyFileW((folder + u"\\preset1.vst").c_str(), (folder + extra).c_str(), FALSE));
    }
    SetKey(u"OpenFilePath", folder);
    // The script ends with the import: the dialogs and the sheet then end as Cancel, which puts
    // back no entry of the list.
    ASSERT_EQ(Play("page 1001\nclick 2002\ndialog 1007\nclick 2142\ntype 1152 extra1.vst extra2.vst\nok\n"
                   "answer ok\nfile extra1.vst\n"),
              IDCANCEL);
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(PresetCount(context), 16);
    EXPECT_EQ(Key(u"PresetList15"), folder + u"\\extra1.vst");
    EXPECT_EQ(Key(u"PresetList16"), u"<none>");
}

// The client point of the preset list's first row (its lines start under a 2-pixel frame; a row is
// as tall as a preset's icon).
std::string FirstPresetRow() {
    const OwnerDrawItemSize* size = gryn::ui::FindOwnerDrawItemSize(2001);
    const int height = size && size->height > 0 ? size->height : 16;
    return "5 " + std::to_string(2 + height / 2);
}

// The right button on the preset list selects the row under it and offers the maintenance and the
// change in a menu; the maintenance item opens the dialog on that row.
TEST_F(PresetScriptTest, TheListsMenuOpensTheMaintenanceOnTheRowUnderThePointer) {
    StoreList({u"Standard", u"Draft"}, true);
    ASSERT_EQ(Play("page 1001\nselect 2001 PresetList1\nrclick 2001 " + FirstPresetRow() +
                   "\nmenu 20003\ndialog 1007\nshow 2145\nclick 8\nok\n"),
              IDOK);
    const auto popups = gryn::ui::RecordedPopupMenus();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_EQ(popups[0].items.size(), 2u);
    EXPECT_EQ(popups[0].items[0].id, 20003u);
    EXPECT_EQ(popups[0].items[1].id, 20002u);
    EXPECT_EQ(popups[0].items[0].state | popups[0].items[1].state, MF_ENABLED);
    EXPECT_EQ(popups[0].chosen, 20003u);
    const std::vector<std::string> shown = UiScriptShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "2145: Edit \"Standard\"");
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 0);
}

// The menu's change item and a double click on a row both open the change's sheet of the edit
// page; the sheets are cancelled here.
TEST_F(PresetScriptTest, TheChangeSheetOpensFromTheMenuAndFromADoubleClick) {
    StoreList({u"Standard", u"Draft"}, true);
    ASSERT_EQ(Play("page 1001\nrclick 2001 " + FirstPresetRow() +
                   "\nmenu 20002\ncancel\nselect 2001 PresetList1\n"
                   "dclick 2001 " +
                   FirstPresetRow() + "\ncancel\nok\n"),
              IDOK);
    const std::vector<gryn::ui::SheetRecord> sheets = gryn::ui::RecordedSheets();
    ASSERT_EQ(sheets.size(), 3u) << "the document sheet and two change sheets";
    for (std::size_t i = 1; i < sheets.size(); ++i) {
        EXPECT_NE(std::find(sheets[i].pages.begin(), sheets[i].pages.end(), 1003), sheets[i].pages.end());
        EXPECT_EQ(sheets[i].result, 0);
    }
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 0) << "the double-clicked row is chosen";
}

// The change sheet's save button (the sheet's OK, renumbered) opens the save dialog; the settings
// changed on the sheet are stored under the typed name as a new preset, which the list then chooses.
TEST_F(PresetScriptTest, TheChangeSheetSavesItsSettingsAsANewPreset) {
    StoreList({u"Standard", u"Draft"}, true);
    ASSERT_EQ(Play("page 1001\nclick 2003\npage 1003\nclick 11111\ndialog 1032\n"
                   "type 2452 Leaflet\nok\nok\n"),
              IDOK);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"Draft", u"Leaflet"}));
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 2) << "the new preset is chosen";
}

// The refresh re-imports the install presets; a name two entries share is reported and its later
// entry selected, ready to be renamed (the dialog does not close while a name is shared); that
// entry is the one chosen after the dialog.
TEST_F(PresetScriptTest, TheRefreshSelectsAPresetWhoseNameIsShared) {
    StoreList({u"Standard", u"Draft", u"Draft"}, true);
    ASSERT_EQ(Play("page 1001\nclick 2002\ndialog 1007\nclick 2141\nanswer ok\nshow 2145\ntype 2145 Leaflet\n"
                   "click 8\nok\n"),
              IDOK);
    EXPECT_EQ(gryn::ui::RecordedMessageBoxes().size(), 1u) << "the shared name, once";
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2145: Edit \"Draft\""}));
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"Draft", u"Leaflet"}));
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 2);
}

} // namespace
} // namespace gryn::test
