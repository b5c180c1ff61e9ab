// The stamp list of the edit page played by a user: a new text stamp is listed, stored and drawn
// by the preview of the sheet; the delete and new-stamp buttons follow the list both ways; a fixed
// stamp is kept; and the font choice falls back to a face the machine has.
#include "ui_services_fixture.h"

#include "features/stamps/stamp_page.h"
#include "lists/named_lists_ui.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "names/feature_event_codes.h"
#include "platform/machine.h"
#include "ui/host.h"
#include "ui/winbitmap.h"
#include "ui/windc.h"
#include "ui/wininput.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kEditPage = 1003;
constexpr std::int16_t kPreviewControl = 2039;
constexpr int kModalSubDialog = 4;
constexpr COLORREF kSheetGrey = 0xC0C0C0;

class StampPageTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    static std::u16string Name(int n) { return u"Stamp " + Number(n); }
    static std::u16string Number(int n) {
        std::u16string text;
        for (char c : std::to_string(n)) {
            text.push_back(static_cast<char16_t>(c));
        }
        return text;
    }
    // The list holds count text stamps named "Stamp n"; stamp 0 selected, the watermark off.
    void StoreStamps(int count) {
        for (int n = 0; n < count; ++n) {
            ASSERT_EQ(SetItemOption(context, FieldId::vdmWmKind, 1), 1);
            ASSERT_NE(SetFieldText(context, FieldId::wdmWmCharName, Name(n).c_str()), nullptr);
            ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, (u"S" + Number(n)).c_str()), nullptr);
            ASSERT_EQ(SaveStampOfList(context, n), 1);
        }
        ASSERT_EQ(ContextStampCount(context), count);
        SetItemOption(context, FieldId::vdmWmID, 0);
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    }
    // Plays the script on the edit page opened as a dialog of its own; the dialog's answer.
    INT_PTR Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, kEditPage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::u16string StoredName(int n) {
        PushUndo(context);
        LoadStampEntry(context, n);
        WCHAR name[64] = {};
        GetFieldText(context, FieldId::wdmWmCharName, name, std::size(name));
        PopUndo(context, 1);
        return name;
    }
    // The pixels the stamp module's preview event draws on a grey sheet that are no longer grey.
    int PreviewPixels() {
        ControlRecord* preview = FindControlById(context, FindPageById(context, kEditPage), kPreviewControl);
        EXPECT_NE(preview, nullptr);
        HDC picture = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(picture, 60, 80);
        HGDIOBJ old = SelectObject(picture, bitmap);
        const RECT all{0, 0, 60, 80};
        HBRUSH grey = CreateSolidBrush(kSheetGrey);
        FillRect(picture, &all, grey);
        DeleteObject(grey);
        PictureOverlayEvent record{preview, 50, 69, picture, &all, 0};
        EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kPictureOverlay, &record), 1);
        int drawn = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 60; ++x) {
                drawn += GetPixel(picture, x, y) != kSheetGrey ? 1 : 0;
            }
        }
        SelectObject(picture, old);
        DeleteObject(bitmap);
        DeleteDC(picture);
        return drawn;
    }
};

// A text stamp made with the new-stamp button is added to the list and stored; switched on, the
// stamp read back from the list is what the preview of the sheet draws.
TEST_F(StampPageTest, ANewTextStampIsStoredAndDrawnInThePreview) {
    StoreStamps(5);
    ASSERT_EQ(
        Play("click 2091\ntype 2310 Draft\ntype 2312 DRAFT\ntype 2322 100\ntype 2325 72\nok\ncheck 2088 on\n"
             "show 2089\nok\n"),
        IDOK);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("selected \"Draft\" data 5 lines"), std::string::npos)
        << UiScriptShown()[0];
    EXPECT_EQ(ContextStampCount(context), 6);
    EXPECT_EQ(StoredName(5), u"Draft");
    EXPECT_EQ(GetItemOption(context, FieldId::vdmWmID), 5u);
    WCHAR text[16] = {};
    GetFieldText(context, FieldId::wdmWmChar, text, std::size(text));
    EXPECT_EQ(std::u16string(text), u"DRAFT");

    SetItemValue(context, FieldId::vdmDstPaperWidthDot, 4960);
    SetItemValue(context, FieldId::vdmDstPaperLengthDot, 7016);
    SetItemValue(context, FieldId::vdmDstResolutionW, 600);
    EXPECT_GT(PreviewPixels(), 0);
    // Switched off, the preview draws nothing.
    SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    EXPECT_EQ(PreviewPixels(), 0);
}

// The edit button opens the selected stamp's dialog: OK renames its row and stores it at that
// row; Cancel changes neither the list nor the stored stamp.
TEST_F(StampPageTest, TheEditButtonRenamesTheSelectedStampOnlyWhenAccepted) {
    const struct {
        const char* close;
        const char* listed;
        const char16_t* stored;
    } cases[] = {{"ok", "selected \"Renamed\" data 5", u"Renamed"},
                 {"cancel", "selected \"Stamp 5\" data 5", u"Stamp 5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        ResetUi();
        StoreStamps(6);
        ASSERT_EQ(Play(std::string("select 2089 Stamp 5\nclick 2090\ndialog 1022\ntype 2310 Renamed\n") +
                       c.close + "\nshow 2089\nok\n"),
                  IDOK);
        ASSERT_EQ(UiScriptShown().size(), 1u);
        EXPECT_NE(UiScriptShown()[0].find(c.listed), std::string::npos) << UiScriptShown()[0];
        EXPECT_EQ(ContextStampCount(context), 6);
        EXPECT_EQ(StoredName(5), c.stored);
    }
}

// The image and overlay buttons add a stamp of their kind, named in their own dialog.
TEST_F(StampPageTest, ImageAndOverlayStampsAreAddedWithTheirKind) {
    const struct {
        const char* button;
        const char* dialog;
        const char* nameEdit;
        const char* fileEdit;
        const char* file;
        std::uint64_t kind;
    } cases[] = {{"2092", "1023", "2339", "2341", "\\stamp.bmp", 2},
                 {"2407", "1037", "2584", "2586", "\\form.vpo", 3}};
    // A bitmap for the image stamp, and a file of the overlays' own extension for the overlay.
    for (const char16_t* name : {u"\\stamp.bmp", u"\\form.vpo"}) {
        std::filesystem::copy_file(std::filesystem::path(GRYN_FIXTURE_DIR) / "ui" / "stamp_red_blue.bmp",
                                   machine::HostPath(folder + name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    const std::string folderText(folder.begin(), folder.end());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ResetUi();
        ASSERT_EQ(SetContextStampCount(context, 0), 1);
        StoreStamps(5);
        ASSERT_EQ(Play(std::string("click ") + c.button + "\ndialog " + c.dialog + "\ntype " + c.nameEdit +
                       " Logo\ntype " + c.fileEdit + " " + folderText + c.file + "\nok\nshow 2089\nok\n"),
                  IDOK);
        ASSERT_EQ(UiScriptShown().size(), 1u);
        EXPECT_NE(UiScriptShown()[0].find("selected \"Logo\" data 5"), std::string::npos)
            << UiScriptShown()[0];
        EXPECT_EQ(ContextStampCount(context), 6);
        PushUndo(context);
        LoadStampEntry(context, 5);
        WCHAR name[64] = {};
        GetFieldText(context, FieldId::wdmWmImageName, name, std::size(name));
        EXPECT_EQ(GetItemValue(context, FieldId::vdmWmKind), c.kind);
        PopUndo(context, 1);
        EXPECT_EQ(std::u16string(name), u"Logo");
    }
}

// The delete button is usable only after the five fixed stamps and the new-stamp buttons only
// while the list has room: each is enabled again once the reason has gone. A delete asks, moves
// the later stamps up and switches the watermark off.
TEST_F(StampPageTest, TheStampButtonsFollowTheListBothWays) {
    StoreStamps(32);
    ASSERT_EQ(Play("select 2089 Stamp 31\nshow 2406\nshow 2091\nselect 2089 Stamp 2\nshow 2406\n"
                   "select 2089 Stamp 30\nclick 2406\nanswer ok\nshow 2091\nshow 2092\nshow 2089\nok\n"),
              IDOK);
    const std::vector<std::string> shown = UiScriptShown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(
        std::vector<std::string>(shown.begin(), shown.begin() + 5),
        (std::vector<std::string>{"2406: Button \"Stamp del\"", "2091: Button \"Text stamp...\" disabled",
                                  "2406: Button \"Stamp del\" disabled", "2091: Button \"Text stamp...\"",
                                  "2092: Button \"Image stamp...\""}));
    // The later stamps moved up: the selection stays at its row, now the stamp after the deleted one.
    EXPECT_NE(shown[5].find("selected \"Stamp 31\" data 30"), std::string::npos) << shown[5];
    EXPECT_EQ(ContextStampCount(context), 31);
    EXPECT_EQ(StoredName(30), u"Stamp 31");
    EXPECT_EQ(GetItemOption(context, FieldId::vdmFuncSelectWaterMark), 0u);
}

// While the new stamp's dialog is open another window adds the 32nd stamp: the new stamp is then
// neither listed nor saved over it.
SettingsContext* g_otherWindow = nullptr;
UINT_PTR g_timer = 0;
void AddStampElsewhere(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_timer);
    if (SettingsContext* other = std::exchange(g_otherWindow, nullptr)) {
        PushUndo(other);
        SetItemOption(other, FieldId::vdmWmKind, 1);
        SetFieldText(other, FieldId::wdmWmCharName, u"Elsewhere");
        SaveStampOfList(other, 31);
        PopUndo(other, 1);
    }
}

TEST_F(StampPageTest, AStampBeyondTheThirtySecondIsNotSaved) {
    StoreStamps(31);
    g_otherWindow = context;
    g_timer = SetTimer(nullptr, 0, 10, AddStampElsewhere);
    ASSERT_NE(g_timer, 0u);
    ASSERT_EQ(Play("click 2091\ntype 2310 Mine\nwait 50\nok\nshow 2089\nok\n"), IDOK);
    EXPECT_EQ(g_otherWindow, nullptr);
    EXPECT_EQ(ContextStampCount(context), 32);
    EXPECT_EQ(StoredName(31), u"Elsewhere");
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_EQ(UiScriptShown()[0].find("Mine"), std::string::npos) << UiScriptShown()[0];
}

// The text stamp's font choice lists the faces of the machine's Fonts folder and shows the
// stamp's face; a face the machine lacks falls back to the default font and, as the machine lacks
// that too, to the first face listed, which the stamp then takes.
TEST_F(StampPageTest, TheFontChoiceFallsBackToAFaceTheMachineHas) {
    const std::pair<const char16_t*, const char*> cases[] = {{u"DejaVu Serif", "DejaVu Serif"},
                                                             {u"No Such Face", "DejaVu Sans"}};
    for (const auto& [face, shown] : cases) {
        SCOPED_TRACE(shown);
        ResetUi();
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmFontName, face), nullptr);
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript("show 2314\nok\n", &failure));
        ui::OpenPageSubDialog(context, kModalSubDialog, 1022, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        ASSERT_EQ(UiScriptShown().size(), 1u);
        EXPECT_NE(UiScriptShown()[0].find(std::string("\"") + shown + "\""), std::string::npos)
            << UiScriptShown()[0];
        WCHAR taken[64] = {};
        GetFieldText(context, FieldId::wdmWmFontName, taken, std::size(taken));
        EXPECT_EQ(std::u16string(taken),
                  std::u16string(shown, shown + std::char_traits<char>::length(shown)));
    }
}

// The copy-guard dialog's default button puts the default font back (the machine lacks it: the
// first face listed) over the face the user chose.
TEST_F(StampPageTest, TheCopyGuardDefaultButtonTakesTheDefaultFont) {
    ASSERT_NE(SetFieldText(context, FieldId::vdmCopyProtectFontName, u"DejaVu Serif"), nullptr);
    ScriptFailure failure;
    ASSERT_TRUE(SetUiScript("show 2948\nclick 2973\nshow 2948\nok\n", &failure));
    ui::OpenPageSubDialog(context, kModalSubDialog, 4017, nullptr);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    const std::vector<std::string> shown = UiScriptShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("selected \"DejaVu Serif\""), std::string::npos) << shown[0];
    EXPECT_NE(shown[1].find("selected \"DejaVu Sans\""), std::string::npos) << shown[1];
    WCHAR taken[64] = {};
    GetFieldText(context, FieldId::vdmCopyProtectFontName, taken, std::size(taken));
    EXPECT_EQ(std::u16string(taken), u"DejaVu Sans");
}

// With the default settings locked, the default buttons of the copy-guard and margin dialogs keep
// the locked face the field holds (read within its 32 characters) in place of the default font;
// the text stamp's default button takes the default font whatever the lock.
TEST_F(StampPageTest, ALockedDefaultKeepsTheLockedFace) {
    const struct {
        int page;
        const char* script;
        FieldId field;
        const char16_t* face;
        std::uint64_t locked;
        const char16_t* taken;
    } cases[] = {
        {4017, "click 2973\nok\n", FieldId::vdmCopyProtectFontName, u"DejaVu Serif", 1, u"DejaVu Serif"},
        {4017, "click 2973\nok\n", FieldId::vdmCopyProtectFontName, u"DejaVu Serif", 0, u"DejaVu Sans"},
        {1024, "click 2357\nok\n", FieldId::vdmHFFontName, u"DejaVu Serif", 1, u"DejaVu Serif"},
        // A face the machine lacks, filling the field's 32 characters: the first face listed.
        {1024, "click 2357\nok\n", FieldId::vdmHFFontName, u"No Such Face Of Thirty-Two Chars", 1,
         u"DejaVu Sans"},
        {1022, "click 2330\nok\n", FieldId::wdmWmFontName, u"DejaVu Serif", 1, u"DejaVu Sans"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script + std::to_string(c.locked));
        ResetUi();
        ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitDefault, c.locked), 1);
        ASSERT_EQ(IsDefaultLocked(context), static_cast<int>(c.locked));
        ASSERT_NE(SetFieldText(context, c.field, c.face), nullptr);
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript(c.script, &failure));
        ui::OpenPageSubDialog(context, kModalSubDialog, static_cast<std::int16_t>(c.page), nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        WCHAR taken[64] = {};
        GetFieldText(context, c.field, taken, std::size(taken));
        EXPECT_EQ(std::u16string(taken), c.taken);
    }
}

// Without the edge settings the margin dialog closes up: their controls shrink to a point at the
// marker, the closing buttons move up to it, and the dialog loses the room below.
struct MarginGeometry {
    SettingsContext* context = nullptr;
    bool seen = false;
    RECT marker{}, ok{}, edge{}, window{};
};
MarginGeometry g_margin;
UINT_PTR g_marginTimer = 0;
RECT ClientRectOf(HWND dialog, int id) {
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(dialog, &corners[0]);
    ScreenToClient(dialog, &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
void MeasureMarginDialog(HWND, UINT, UINT_PTR, DWORD) {
    KillTimer(nullptr, g_marginTimer);
    PageRecord* page = FindPageById(g_margin.context, 1024);
    HWND dialog = page ? page->window : nullptr;
    if (!dialog) {
        return;
    }
    g_margin.seen = true;
    g_margin.marker = ClientRectOf(dialog, 3199);
    g_margin.ok = ClientRectOf(dialog, IDOK);
    g_margin.edge = ClientRectOf(dialog, 3181);
    GetWindowRect(dialog, &g_margin.window);
}

TEST_F(StampPageTest, TheMarginDialogClosesUpWithoutTheEdgeSettings) {
    ASSERT_EQ(DriverFeatureBit(6), 0);
    g_margin = MarginGeometry{context};
    g_marginTimer = SetTimer(nullptr, 0, 10, MeasureMarginDialog);
    ScriptFailure failure;
    ASSERT_TRUE(SetUiScript("wait 50\nok\n", &failure));
    ui::OpenPageSubDialog(context, kModalSubDialog, 1024, nullptr);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    ASSERT_TRUE(g_margin.seen);
    EXPECT_EQ(g_margin.edge.right - g_margin.edge.left, 1);
    EXPECT_EQ(g_margin.edge.top, g_margin.marker.top);
    EXPECT_EQ(g_margin.ok.top, g_margin.marker.top);
    EXPECT_GT(g_margin.ok.bottom, g_margin.ok.top) << "the button keeps its size";
}

} // namespace
} // namespace gryn::test
