// The preset page's steps around the sheets it opens: the device items a refresh keeps aside and
// puts back, the stamp a cancelled change sheet leaves, and a control's rules the page runs on
// request.
#include "preset_fixture.h"

#include "features/presets/preset_page.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/page_records.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

namespace gryn::test {
namespace {

using gryn::ui::HandlePresetPageMessage;

// What the change sheet does before the user cancels it: stamp 1 is stored anew under another
// text, as the stamp dialog inside the sheet would.
std::u16string g_textSavedInSheet;
INT_PTR StoreStampThenCancel(SettingsContext* context, int, std::int16_t, HWND) {
    if (!g_textSavedInSheet.empty()) {
        PushUndo(context);
        LoadStampEntry(context, 1);
        SetFieldText(context, FieldId::wdmWmChar, g_textSavedInSheet.c_str());
        SaveStampOfList(context, 1);
        PopUndo(context, 1);
    }
    return IDCANCEL;
}

class PresetPageTest : public PresetListTest {
  protected:
    void SetUp() override {
        PresetListTest::SetUp();
        BuildHookList(context);
        ui::SetSubDialogOpenerForTests(StoreStampThenCancel);
        g_textSavedInSheet.clear();
    }
    void TearDown() override {
        ui::SetSubDialogOpenerForTests(nullptr);
        PresetListTest::TearDown();
    }
    std::int64_t Click(std::int16_t pageId, std::int16_t controlId) {
        PageRecord* page = FindPageById(context, pageId);
        ControlRecord* control = page ? FindControlById(context, page, controlId) : nullptr;
        EXPECT_NE(control, nullptr);
        return HandlePresetPageMessage(
            context, page, control, WM_COMMAND,
            static_cast<std::uint64_t>(controlId) | (std::uint64_t{BN_CLICKED} << 16), 0, nullptr);
    }
    std::u16string Text(FieldId id) {
        WCHAR text[128] = {};
        GetFieldText(context, id, text, std::size(text));
        return text;
    }
};

// The snapshot keeps the device items as they were taken; putting them back drops it.
TEST_F(PresetPageTest, TheDeviceItemSnapshotPutsTheDeviceItemsBack) {
    const FieldId item = FieldId::vdmServerLogCode;
    ASSERT_NE(FindField(context, item), nullptr);
    EXPECT_EQ(ui::RestoreDeviceItemSnapshot(context), 0) << "none taken yet";
    SetItemOption(context, item, 1);
    ASSERT_EQ(ui::TakeDeviceItemSnapshot(context), 1);
    SetItemOption(context, item, 0);
    EXPECT_EQ(ui::RestoreDeviceItemSnapshot(context), 1);
    EXPECT_EQ(GetItemOption(context, item), 1u);
    EXPECT_EQ(ui::RestoreDeviceItemSnapshot(context), 0) << "put back once";

    ASSERT_EQ(ui::TakeDeviceItemSnapshot(context), 1);
    ui::ForgetDeviceItemSnapshot(context);
    EXPECT_EQ(ui::RestoreDeviceItemSnapshot(context), 0);
}

// After a cancelled change sheet the chosen stamp is read again from its list (the sheet may have
// stored it anew); a watermark that is off or names a stamp beyond the list is cleared.
TEST_F(PresetPageTest, ACancelledChangeSheetReadsTheChosenStampAgain) {
    for (int n = 0; n < 2; ++n) {
        SetItemOption(context, FieldId::vdmWmKind, 1);
        SetFieldText(context, FieldId::wdmWmChar, (u"S" + Number(n)).c_str());
        ASSERT_EQ(SaveStampOfList(context, n), 1);
    }
    StoreList({u"Standard"});
    const struct {
        std::uint64_t on;
        std::uint64_t stamp;
        std::uint64_t kind;
        std::uint64_t onAfter;
        std::uint64_t stampAfter;
        const char16_t* textAfter;
    } cases[] = {
        {1, 1, 1, 1, 1, u"Changed"}, // the stored stamp is read again
        {1, 1, 0, 1, 1, u"S1"},      // a kind of no stamp: left as it is
        {1, 5, 1, 0, 0, u"S1"},      // beyond the list: cleared
        {0, 1, 1, 0, 0, u"S1"},      // the watermark off: cleared
    };
    for (const auto& c : cases) {
        LoadStampEntry(context, 1);
        SetItemValue(context, FieldId::vdmFuncSelectWaterMark, c.on);
        SetItemOption(context, FieldId::vdmWmID, c.stamp);
        SetItemValue(context, FieldId::vdmWmKind, c.kind);
        g_textSavedInSheet = u"Changed";
        EXPECT_EQ(Click(ui::kPagePresets, 2003), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectWaterMark), c.onAfter) << c.stamp;
        EXPECT_EQ(GetItemOption(context, FieldId::vdmWmID), c.stampAfter) << c.stamp;
        EXPECT_EQ(Text(FieldId::wdmWmChar), c.textAfter) << c.stamp << " " << c.kind;
        // Stamp 1 back to its own text for the next case.
        PushUndo(context);
        LoadStampEntry(context, 1);
        SetFieldText(context, FieldId::wdmWmChar, u"S1");
        SaveStampOfList(context, 1);
        PopUndo(context, 1);
    }
}

// The utility button asks the print-notification library again what the printer can report
// (capabilities only: the notification settings stay as the user chose them).
TEST_F(PresetPageTest, TheUtilityButtonReadsTheNotificationCapabilitiesAgain) {
    const struct {
        const char* capability; // what the library answers; "" for no answer
        std::uint64_t complete;
        std::uint64_t error;
    } cases[] = {{"1", 1, 0}, {"2", 0, 1}, {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capability);
        machine.Set("PrintNotification", "Capability", c.capability);
        machine.Set("PrintNotification", "Value", "0");
        SetItemValue(context, FieldId::vdmSupportFunc2SelectJobComplete, 1 - c.complete);
        SetItemValue(context, FieldId::vdmSupportFunc2SelectJobErr, 1 - c.error);
        SetItemValue(context, FieldId::vdmFunc2SelectJobComplete, 1);
        EXPECT_EQ(Click(ui::kPagePresets, 3010), 1);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmSupportFunc2SelectJobComplete), c.complete);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmSupportFunc2SelectJobErr), c.error);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmFunc2SelectJobComplete), 1u);
    }
}

// The request to run a control's rules is taken by the preset page alone, once.
TEST_F(PresetPageTest, TheRulesRequestIsTakenByThePresetPageOnce) {
    const std::uint32_t request = 0x20000000u | 2001u;
    PageRecord* basic = FindPageById(context, 1002);
    PageRecord* presets = FindPageById(context, ui::kPagePresets);
    ASSERT_NE(basic, nullptr);
    ASSERT_NE(presets, nullptr);
    RaiseChangeFlags(context, request);
    HandlePresetPageMessage(context, basic, nullptr, WM_PAINT, 0, 0, nullptr);
    EXPECT_EQ(ChangeFlags(context) & 0x20000000u, 0x20000000u) << "another page leaves it";
    HandlePresetPageMessage(context, presets, nullptr, WM_PAINT, 0, 0, nullptr);
    EXPECT_EQ(ChangeFlags(context) & 0x20000000u, 0u);
}

} // namespace
} // namespace gryn::test
