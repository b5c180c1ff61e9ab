// The font substitution pages played by a user: a printer font chosen for a TrueType face is kept
// in the substitution table and shown when the page opens again; printer font 0 takes the face out
// of the table; the user dialog shows the substitutions without letting them change; the defaults
// button brings the printer's default table; and a table that cannot be built keeps the one in
// force.
#include "ui_services_fixture.h"

#include "features/font_subst/font_subst_page.h"
#include "lists/named_lists_ui.h"
#include "contexts/constraint_ui.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "ui/host.h"
#include "ui/wininput.h"
#include "ui/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kDevicePage = 1009;
constexpr std::int16_t kUserPage = 4004;
constexpr int kModalSubDialog = 4;

// A substitution line as the user reads it: the face padded to 31 characters, " > ", the font.
std::string Line(const std::string& face, const std::string& printerFont) {
    return face + std::string(face.size() < 31 ? 31 - face.size() : 0, ' ') + " > " + printerFont;
}

struct Row {
    char16_t trueType[32];
    char16_t printerFont[32];
};
static_assert(sizeof(Row) == kEngineFontTableRowBytes);

class FontSubstPageTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        BuildHookList(context);
        ResetUi();
    }
    void TearDown() override {
        GrynFailGlobalAllocAt(0);
        ResetUi();
        UiServicesTest::TearDown();
    }
    // Plays the script on the page opened as a dialog of its own; the dialog's answer.
    INT_PTR Play(std::int16_t page, const std::string& script) {
        ResetUi();
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = OpenPageSubDialog(context, kModalSubDialog, page, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::u16string Substitute(const char16_t* face) { return FindFontSubstitute(context, face); }
    std::int32_t TableRows() {
        return static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmFontTableNum));
    }
    void SetTable(std::vector<Row> rows) {
        ASSERT_EQ(SetContextFontSubstTable(context, rows.data(), static_cast<std::int32_t>(rows.size())), 1);
    }
};

// A printer font chosen for a face on the font page is kept when the page is accepted and shown
// on its line when the page opens again; printer font 0 chosen again takes the face out of the
// table. A cancelled page leaves the table as it was.
TEST_F(FontSubstPageTest, AFontMappedIsShownOnReopening) {
    ASSERT_EQ(std::u16string(GetPrinterFontName(context, 0)), u"Courier");
    ASSERT_EQ(Substitute(u"DejaVu Serif"), u"Courier");
    const std::int32_t rowsBefore = TableRows();
    ASSERT_EQ(
        Play(kDevicePage, "select 2385 " + Line("DejaVu Serif", "Courier") + "\nselect 2384 Roman\nok\n"),
        IDOK);
    EXPECT_EQ(Substitute(u"DejaVu Serif"), u"Roman");

    ASSERT_EQ(Play(kDevicePage, "select 2385 " + Line("DejaVu Serif", "Roman") +
                                    "\nshow 2383\nshow 2384\n"
                                    "select 2384 Courier\nshow 2385\nok\n"),
              IDOK);
    const std::vector<std::string> shown = UiScriptShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "2383: Edit \"DejaVu Serif\"");
    EXPECT_EQ(shown[1].rfind("2384: ListBox selected \"Roman\" data 0 lines [\"Courier\" data 0, ", 0), 0u)
        << shown[1];
    EXPECT_NE(shown[2].find("selected \"" + Line("DejaVu Serif", "Courier") + "\""), std::string::npos)
        << shown[2];
    EXPECT_EQ(Substitute(u"DejaVu Serif"), u"Courier");
    EXPECT_EQ(TableRows(), 0) << "printer font 0 needs no row (the rows before: " << rowsBefore << ")";

    ASSERT_EQ(
        Play(kDevicePage, "select 2385 " + Line("DejaVu Sans", "Courier") + "\nselect 2384 Sans\ncancel\n"),
        IDCANCEL);
    EXPECT_EQ(Substitute(u"DejaVu Sans"), u"Courier");
}

// On the user dialog, and on the font page of a sheet that does not edit the defaults, the
// printer-font list is disabled: a face chosen still shows its printer font there, but no font
// can be chosen for it.
TEST_F(FontSubstPageTest, TheSubstitutionsCanOnlyBeLookedAtWhereTheyCannotBeEdited) {
    SetTable({{u"DejaVu Serif", u"Roman"}});
    const struct {
        std::int16_t page;
        bool documentSheet;
        const char* faceEdit;
    } cases[] = {{kUserPage, false, "2291"}, {kDevicePage, true, "2383"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        if (c.documentSheet) {
            SetWorkField706To0(context);
        }
        ASSERT_EQ(Play(c.page, "select 2385 " + Line("DejaVu Serif", "Roman") + "\nshow " + c.faceEdit +
                                   "\nshow 2384\ncancel\n"),
                  IDCANCEL);
        const std::vector<std::string> shown = UiScriptShown();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], std::string(c.faceEdit) + ": Edit \"DejaVu Serif\"");
        EXPECT_EQ(shown[1].rfind("2384: ListBox selected \"Roman\"", 0), 0u) << shown[1];
        EXPECT_EQ(shown[1].substr(shown[1].size() - 9), " disabled") << shown[1];

        ResetUi();
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript("select 2385 " + Line("DejaVu Serif", "Roman") + "\nselect 2384 Sans\nok\n",
                                &failure));
        OpenPageSubDialog(context, kModalSubDialog, c.page, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 2) << UiScriptFailure().message;
        EXPECT_EQ(Substitute(u"DejaVu Serif"), u"Roman");
    }
}

// A face chosen selects its printer font in the printer-font list, and scrolls the list to it
// only while the list is disabled (the user cannot scroll it there himself).
TEST_F(FontSubstPageTest, AFaceChosenScrollsTheDisabledPrinterFontListToItsFont) {
    PageRecord* page = FindPageById(context, kUserPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* faces = FindControlById(context, page, 2385);
    ControlRecord* fonts = FindControlById(context, page, 2384);
    ASSERT_NE(faces, nullptr);
    ASSERT_NE(fonts, nullptr);
    HWND owner = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    faces->window = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 50, 50, owner,
                                    reinterpret_cast<HMENU>(2385), nullptr, nullptr);
    fonts->window = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 50, 50, owner,
                                    reinterpret_cast<HMENU>(2384), nullptr, nullptr);
    page->window = owner;
    const std::u16string line = SubstitutionLine(u"Face", u"Roman");
    SendMessageW(faces->window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessageW(faces->window, LB_SETCURSEL, 0, 0);
    ASSERT_EQ(HandleFontSubstPageMessage(context, page, fonts, WM_INITDIALOG, 0, 0, nullptr), 1);
    const LRESULT roman = SendMessageW(fonts->window, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(u"Roman"));
    ASSERT_GT(roman, 0);
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        EnableWindow(fonts->window, enabled ? TRUE : FALSE);
        SendMessageW(fonts->window, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(HandleFontSubstPageMessage(context, page, faces, WM_COMMAND,
                                             MAKEWPARAM(2385, LBN_SELCHANGE), 0, nullptr),
                  1);
        EXPECT_EQ(SendMessageW(fonts->window, LB_GETCURSEL, 0, 0), roman);
        EXPECT_EQ(SendMessageW(fonts->window, LB_GETTOPINDEX, 0, 0), enabled ? 0 : roman);
    }
    // Another control's command, and a page of another module, are not the module's.
    EXPECT_EQ(HandleFontSubstPageMessage(context, page, faces, WM_COMMAND, MAKEWPARAM(2384, LBN_SELCHANGE), 0,
                                         nullptr),
              0);
    EXPECT_EQ(
        HandleFontSubstPageMessage(context, FindPageById(context, 1003), faces, WM_INITDIALOG, 0, 0, nullptr),
        0);
    EXPECT_EQ(HandleFontSubstPageMessage(context, page, nullptr, WM_INITDIALOG, 0, 0, nullptr), 0);
    faces->window = nullptr;
    fonts->window = nullptr;
    page->window = nullptr;
    DestroyWindow(owner);
}

// The defaults button takes the printer's default table: every line shows its substitute from
// there (printer font 0 for a face the table does not name) and the user's own rows are gone.
TEST_F(FontSubstPageTest, TheDefaultsButtonShowsThePrintersDefaultTable) {
    const Row defaults[] = {{u"DejaVu Serif", u"Roman Bold"}};
    AsAdministrator(true);
    ASSERT_EQ(WriteFontSubstRows(printer, defaults, 1, FontSaveFlags::kDefaultTable), 1);
    AsAdministrator(false);
    SetTable({{u"DejaVu Sans", u"Sans"}});
    ASSERT_EQ(Play(kDevicePage, "click 2386\nselect 2385 " + Line("DejaVu Serif", "Roman Bold") +
                                    "\nselect 2385 " + Line("DejaVu Sans", "Courier") + "\nok\n"),
              IDOK);
    EXPECT_EQ(Substitute(u"DejaVu Serif"), u"Roman Bold");
    EXPECT_EQ(Substitute(u"DejaVu Sans"), u"Courier");
}

// The lines: a face of 31 characters gets no padding, a shorter one is padded to 31.
TEST_F(FontSubstPageTest, SubstitutionLinesPadTheFaceTo31Characters) {
    const std::u16string full = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde";
    ASSERT_EQ(full.size(), 31u);
    EXPECT_EQ(SubstitutionLine(full, u"Sans"), full + u" > Sans");
    EXPECT_EQ(SubstitutionLine(u"Face", u"Roman"), u"Face" + std::u16string(27, u' ') + u" > Roman");
    EXPECT_EQ(SubstitutionLine(u"Face", u"Roman").find(u"Roman"), kSubstLinePrinterFontAt);
}

// The font enumeration adds TrueType faces only, and none that begins with '@': to the
// substitution list as its line, to any other control as a combo row whose data is its index.
TEST_F(FontSubstPageTest, TheFontEnumerationTakesTrueTypeFacesWithoutTheVerticalOnes) {
    HWND owner = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 50, 50, owner,
                                reinterpret_cast<HMENU>(2385), nullptr, nullptr);
    HWND combo = CreateWindowExW(0, u"ComboBox", u"", WS_CHILD, 0, 0, 50, 50, owner,
                                 reinterpret_cast<HMENU>(2314), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(combo, nullptr);
    ControlRecord listRecord{};
    listRecord.controlId = 2385;
    listRecord.window = list;
    ControlRecord comboRecord{};
    comboRecord.controlId = 2314;
    comboRecord.window = combo;
    SetTable({{u"Kept", u"Sans"}});
    const struct {
        const char16_t* face;
        DWORD type;
    } fonts[] = {{u"Kept", TRUETYPE_FONTTYPE},
                 {u"@Kept", TRUETYPE_FONTTYPE},
                 {u"Outline", 0},
                 {u"Other", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE}};
    for (ControlRecord* record : {&listRecord, &comboRecord}) {
        FontFillContext fill{context, record};
        for (const auto& f : fonts) {
            LOGFONTW font{};
            std::u16string(f.face).copy(font.lfFaceName, LF_FACESIZE - 1);
            TEXTMETRICW metrics{};
            EXPECT_EQ(FontEnumProc(&font, &metrics, f.type, reinterpret_cast<LPARAM>(&fill)), 1);
        }
    }
    FontFillContext empty{context, nullptr};
    LOGFONTW font{};
    EXPECT_EQ(FontEnumProc(&font, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&empty)), 1);
    EXPECT_EQ(FontEnumProc(nullptr, nullptr, TRUETYPE_FONTTYPE, 0), 1);

    WCHAR text[80] = {};
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Kept" + std::u16string(27, u' ') + u" > Sans");
    SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::u16string(text), u"Other" + std::u16string(26, u' ') + u" > Courier");
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 1);
    DestroyWindow(owner);
}

// The table rebuilt from the lines: one row for each line whose printer font is not printer font
// 0, its names cut to 31 characters. Rows that cannot be allocated, or a table block that cannot
// be kept, leave the table in force.
TEST_F(FontSubstPageTest, TheTableIsRebuiltFromTheLinesOrKeptWhenItCannotBe) {
    HWND owner = CreateWindowExW(0, u"Static", u"", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExW(0, u"ListBox", u"", WS_CHILD | LBS_HASSTRINGS, 0, 0, 50, 50, owner,
                                reinterpret_cast<HMENU>(2385), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    const std::u16string longFont = u"Printer Font Whose Name Runs Past 31 Characters";
    // A character of two units across the cut goes whole.
    const std::u16string pairAtCut = std::u16string(30, u'x') + u"\U0001F600";
    for (const std::u16string& line :
         {SubstitutionLine(u"First", u"Courier"), SubstitutionLine(u"Second", u"Roman"),
          SubstitutionLine(u"Third", longFont), SubstitutionLine(u"Fourth", pairAtCut)}) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    SetTable({{u"Before", u"Sans"}});
    for (DWORD failing : {1u, 2u}) {
        SCOPED_TRACE(failing);
        GrynFailGlobalAllocAt(failing);
        EXPECT_EQ(StoreFontSubstitutions(context, list), 0);
        GrynFailGlobalAllocAt(0);
        EXPECT_EQ(Substitute(u"Before"), u"Sans");
        EXPECT_EQ(TableRows(), 1);
    }
    ASSERT_EQ(StoreFontSubstitutions(context, list), 1);
    EXPECT_EQ(TableRows(), 3);
    EXPECT_EQ(Substitute(u"Before"), u"Courier");
    EXPECT_EQ(Substitute(u"First"), u"Courier");
    EXPECT_EQ(Substitute(u"Second"), u"Roman");
    EXPECT_EQ(Substitute(u"Third"), longFont.substr(0, 31));
    EXPECT_EQ(Substitute(u"Fourth"), std::u16string(30, u'x'));
    EXPECT_EQ(StoreFontSubstitutions(context, nullptr), 0);
    DestroyWindow(owner);
}

} // namespace
} // namespace gryn::test
