// The presets as a user works them on the demo printer's document sheet: saved from the edit
// sheet under a new name, renamed and deleted in the maintenance dialog, and imported from files
// while the list has room.
#include "preset_fixture.h"

#include "sheets/entry_points.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"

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
    std::int64_t OutputField(FieldId id) const {
        DevmodeFieldPlace place{};
        if (!GetDevmodeFieldPlace(id, &place) || place.size > 8 ||
            place.offset + place.size > buffer.size()) {
            ADD_FAILURE() << "no devmode place";
            return -1;
        }
        std::int64_t value = 0;
        std::memcpy(&value, buffer.data() + place.offset, place.size);
        return value;
    }
    std::vector<BYTE> buffer;
};

TEST_F(PresetScriptTest, APresetIsSavedUnderANewNameAndChosen) {
    StoreList({u"Standard"}, true);
    ASSERT_EQ(
        Play("page 1001\nclick 2003\nclick 11111\ndialog 1032\ntype 2452 Brochure\nok\nshow 2001\nok\n"),
        IDOK);
    EXPECT_EQ(PresetCount(context), 2);
    EXPECT_EQ(PresetName(1), u"Brochure");
    EXPECT_EQ(OutputField(FieldId::vdmPresetNo), 1);
}

TEST_F(PresetScriptTest, ThePresetNameMustBeNewOrTheChosenOnes) {
    StoreList({u"Standard", u"Draft"}, true);
    // A name of another preset while a new one is saved: asked whether to overwrite; No keeps the
    // dialog open, and Cancel leaves the list as it was.
    ASSERT_EQ(Play("page 1001\nclick 2003\nclick 11111\ndialog 1032\ntype 2452 Draft\nanswer no\nok\ncancel\n"
                   "cancel\ncancel\n"),
              IDCANCEL);
    EXPECT_EQ(ListedNames(), (std::vector<std::u16string>{u"Standard", u"Draft"}));
    const std::vector<gryn::ui::MessageBoxRecord> boxes = gryn::ui::RecordedMessageBoxes();
    ASSERT_FALSE(boxes.empty());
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

TEST_F(PresetScriptTest, TheImportRefusesASeventeenthPreset) {
    std::vector<std::u16string> names;
    for (int n = 0; n < 15; ++n) {
        names.push_back(u"P" + Number(n));
    }
    StoreList(names, true);
    // Two more settings files in the list's folder, chosen together while one place is left.
    for (const char16_t* extra : {u"\\extra1.vst", u"\\extra2.vst"}) {
        ASSERT_TRUE(CopyFileW((folder + u"\\preset1.vst").c_str(), (folder + extra).c_str(), FALSE));
    }
    SetKey(u"OpenFilePath", folder);
    ASSERT_EQ(
        Play("page 1001\nclick 2002\ndialog 1007\nclick 2142\nfile extra1.vst extra2.vst\nclick 8\nok\n"),
        IDOK);
    EXPECT_EQ(PresetCount(context), 16);
    EXPECT_EQ(Key(u"PresetList15"), folder + u"\\extra1.vst");
    EXPECT_EQ(Key(u"PresetList16"), u"<none>");
}

} // namespace
} // namespace gryn::test
