// The settings summary on the demo printer: the preset maintenance page's and the quality status
// dialog's lists of the default settings against committed texts, which lines the settings show,
// the text kept within its buffer with the cut-off marker, the line-break escapes of a multi-line
// status, and a window text set only when it changed.
#include "ui_services_fixture.h"

#include "features/summary/settings_summary.h"
#include "contexts/field_access.h"
#include "sheets/pages/sub_dialogs.h"
#include "platform/utf.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/core/ui_summary_lists.h"
#include "ui/host.h"
#include "ui/winuser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

using ui_descriptors::kPresetSummaryList;
using ui_descriptors::kQualitySummaryList;

constexpr int kModalSubDialog = 4;
constexpr std::int16_t kPageMaintenance = 1007;

class SettingsSummaryTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    std::u16string Compose(const SummaryListDescriptor& list, std::size_t capacity = ui::kSummaryChars,
                           std::size_t reserve = ui::kSummaryReserve) {
        std::vector<WCHAR> text(capacity, u'?');
        const std::size_t length = ui::ComposeSettingsSummary(context, &list, text.data(), capacity, reserve);
        EXPECT_EQ(std::char_traits<char16_t>::length(text.data()), length);
        return text.data();
    }
    // The 1-based numbers of the list's rows that the current settings show.
    std::vector<int> ShownRows(const SummaryListDescriptor& list) {
        ui::SummaryCounts counts{};
        std::vector<int> shown;
        for (int i = 0; i < list.rowCount; ++i) {
            if (ui::IsSummaryRowShown(context, list.rows[i], &counts)) {
                shown.push_back(i + 1);
            }
        }
        return shown;
    }
    static bool Has(const std::vector<int>& rows, int row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
    std::u16string Value(std::uint16_t entryId) {
        WCHAR text[256] = {};
        ui::FormatItemValue(context, entryId, text, std::size(text));
        return text;
    }
    // The committed text of a fixture: its lines joined by CR LF, "# " lines left out.
    static std::u16string Fixture(const std::string& name) {
        std::ifstream in(std::filesystem::path(GRYN_FIXTURE_DIR) / "ui" / name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        std::string line;
        std::string text;
        bool first = true;
        while (std::getline(in, line)) {
            if (line.rfind("# ", 0) == 0) {
                continue;
            }
            text += (first ? "" : "\r\n") + line;
            first = false;
        }
        return platform::FromUtf8(text);
    }
    // A dialog that plays the script; the lines its "show" steps kept.
    std::vector<std::string> ShowInDialog(std::int16_t pageId, const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        ui::OpenPageSubDialog(context, kModalSubDialog, pageId, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return UiScriptShown();
    }
    // How the script's "show" writes a read-only edit with the text.
    static std::string ShownEdit(int controlId, const std::u16string& text) {
        std::string quoted;
        for (char c : platform::ToUtf8(text)) {
            switch (c) {
            case '\r':
                quoted += "\\r";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\t':
                quoted += "\\t";
                break;
            case '"':
            case '\\':
                quoted += std::string("\\") + c;
                break;
            default:
                quoted += c;
            }
        }
        return std::to_string(controlId) + ": Edit \"" + quoted + "\" read-only";
    }
};

// The demo printer's defaults give the committed texts, and the two dialogs show them.
TEST_F(SettingsSummaryTest, TheDefaultsGiveTheCommittedTextsInBothDialogs) {
    const std::u16string preset = Compose(kPresetSummaryList);
    const std::u16string quality = Compose(kQualitySummaryList);
    EXPECT_EQ(platform::ToUtf8(preset), platform::ToUtf8(Fixture("settings_summary_preset_defaults.txt")));
    EXPECT_EQ(platform::ToUtf8(quality), platform::ToUtf8(Fixture("settings_summary_quality_defaults.txt")));

    EXPECT_EQ(ShowInDialog(kPageMaintenance, "show 2148\n"),
              (std::vector<std::string>{ShownEdit(ui::kMaintenanceStatus, preset)}));
    EXPECT_EQ(ShowInDialog(ui::kPageQualityStatus, "show 2248\n"),
              (std::vector<std::string>{ShownEdit(ui::kQualityStatusList, quality)}));
}

// The maintenance page's summary is the settings of the moment: a feature switched on before the
// dialog opens brings its lines.
TEST_F(SettingsSummaryTest, TheMaintenancePageShowsTheSettingsOfTheMoment) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectCover, 1), 1);
    const std::u16string withCover = Compose(kPresetSummaryList);
    ASSERT_NE(withCover, Fixture("settings_summary_preset_defaults.txt"));
    EXPECT_EQ(ShowInDialog(kPageMaintenance, "show 2148\n"),
              (std::vector<std::string>{ShownEdit(ui::kMaintenanceStatus, withCover)}));
}

// Which rows of the preset list the settings show.
TEST_F(SettingsSummaryTest, RowsFollowTheSettingsTheyDependOn) {
    struct Case {
        const char* what;
        std::vector<std::pair<FieldId, std::uint64_t>> values;
        std::vector<int> shown;
        std::vector<int> hidden;
    };
    const std::vector<Case> cases = {
        {"image stamp",
         {{FieldId::vdmFuncSelectWaterMark, 1}, {FieldId::vdmWmKind, 2}},
         {41, 42, 43, 44, 45, 46},
         {28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 47, 48, 49}},
        {"text stamp",
         {{FieldId::vdmFuncSelectWaterMark, 1}, {FieldId::vdmWmKind, 1}},
         {28, 29, 35, 36, 37, 38, 39, 40},
         {41, 42, 43, 44, 45, 46, 47, 48, 49}},
        {"overlay",
         {{FieldId::vdmFuncSelectWaterMark, 1}, {FieldId::vdmWmKind, 3}},
         {47, 48, 49},
         {28, 36, 39, 40, 41, 46}},
        {"stamp off",
         {{FieldId::vdmFuncSelectWaterMark, 0}, {FieldId::vdmWmKind, 2}},
         {27},
         {41, 42, 43, 46}},
        {"back cover only",
         {{FieldId::vdmFuncSelectCover, 0}, {FieldId::vdmFuncSelectMark, 0}, {FieldId::vdmFuncSelectBack, 1}},
         {18, 19, 20},
         {10, 11, 12, 14, 15, 16}},
        {"zoom apart", {{FieldId::vdmScaleType, 3}}, {5, 6, 7}, {8}},
        {"zoom uniform", {{FieldId::vdmScaleType, 1}}, {5, 8}, {6, 7}},
        {"n-up on", {{FieldId::vdmFuncSelectNup, 1}}, {22, 23, 24, 25}, {}},
        {"n-up off", {{FieldId::vdmFuncSelectNup, 0}}, {22}, {23, 24, 25}},
        {"margins with the date and a shift to the right",
         {{FieldId::vdmFuncSelectMargin, 1},
          {FieldId::vdmHFFuncSelectDate, 1},
          {FieldId::vdmHFFuncSelectPage, 0},
          {FieldId::vdmHFFuncSelectString, 0},
          {FieldId::vdmShiftDir, 2}},
         {51, 52, 53, 54, 55, 56, 57, 60, 63, 64, 66, 67, 69, 70, 71},
         {58, 59, 61, 62, 65, 68}},
        {"margins off", {{FieldId::vdmFuncSelectMargin, 0}}, {50, 72}, {51, 55, 63, 64, 65, 69, 71}},
        {"Windows NT 4.0", {{FieldId::vdmOSKind, 1}}, {79}, {}},
        {"Windows 2000", {{FieldId::vdmOSKind, 2}}, {78, 80}, {79}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [id, value] : c.values) {
            ASSERT_EQ(SetItemValue(context, id, value), 1) << FieldNumber(id);
        }
        const std::vector<int> shown = ShownRows(kPresetSummaryList);
        for (int row : c.shown) {
            EXPECT_TRUE(Has(shown, row)) << "row " << row;
        }
        for (int row : c.hidden) {
            EXPECT_FALSE(Has(shown, row)) << "row " << row;
        }
        // Rows without a rule are always there.
        for (int row : {1, 2, 3, 4, 9, 13, 17, 21, 26, 27, 50, 72, 73, 74, 75, 76, 77, 78}) {
            EXPECT_TRUE(Has(shown, row)) << "row " << row;
        }
    }
    // A counted label past the places its rule names has no rule: a third 1021, a fourth 1043.
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 0), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectMargin, 0), 1);
    constexpr SummaryRow kRepeated[] = {{1021, 0, 583},  {1021, 0, 583},  {1021, 0, 583}, {1043, 0, 1085},
                                        {1043, 0, 1090}, {1043, 0, 1095}, {1043, 0, 1085}};
    const SummaryListDescriptor repeated{kind_descriptor::kSummaryList, 7, kRepeated};
    EXPECT_EQ(ShownRows(repeated), (std::vector<int>{3, 7}));
    // The bold enhancement of the quality list is a line of NT 4.0 and 2000 only.
    SetItemValue(context, FieldId::vdmOSKind, 2);
    EXPECT_TRUE(Has(ShownRows(kQualitySummaryList), 5));
    SetItemValue(context, FieldId::vdmOSKind, 3);
    EXPECT_FALSE(Has(ShownRows(kQualitySummaryList), 5));
}

// A line is the label and straight after it the value: item B while item A is on, item A's own
// value while it is off; a heading holds its label alone. A break follows every row but the last,
// so hidden rows at the end leave the text ending in a break.
TEST_F(SettingsSummaryTest, LinesShowTheValueTheSwitchChooses) {
    constexpr SummaryRow kRows[] = {{1112, 0, 0}, {253, 516, 517}, {1009, 521, 0}, {1010, 0, 1144}};
    const SummaryListDescriptor list{kind_descriptor::kSummaryList, 4, kRows};
    const std::u16string heading = u"  [All Objects]\r\n";

    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectScale, 0), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectCover, 0), 1);
    EXPECT_EQ(Compose(list),
              heading + u"Zoom: " + Value(516) + u"\r\nFront Cover: " + Value(521) + u"\r\n");

    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectScale, 1), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectCover, 1), 1);
    EXPECT_NE(Value(517), Value(516));
    EXPECT_EQ(Compose(list), heading + u"Zoom: " + Value(517) + u"\r\nFront Cover: " + Value(521) +
                                 u"\r\n  Cover Tray: " + Value(1144));

    // No rows, and no buffer, give nothing.
    const SummaryListDescriptor empty{kind_descriptor::kSummaryList, 0, kRows};
    EXPECT_EQ(Compose(empty), u"");
    EXPECT_EQ(ui::ComposeSettingsSummary(context, &list, nullptr, 100, 10), 0u);
}

// Every write is bounded by the buffer: at each small capacity the text and its terminator stay
// inside, and a text cut by the reserve ends with a line break and as much of the marker as fits.
TEST_F(SettingsSummaryTest, TheTextStaysWithinItsBufferAtEveryCapacity) {
    const std::u16string whole = Compose(kPresetSummaryList, ui::kSummaryChars, 0);
    const std::u16string marker = ui::kSummaryCutOffMarker;
    constexpr std::size_t kGuard = 16;
    for (std::size_t capacity = 1; capacity <= 400; ++capacity) {
        for (std::size_t reserve : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
            SCOPED_TRACE(std::to_string(capacity) + " characters, reserve " + std::to_string(reserve));
            std::vector<WCHAR> buffer(capacity + kGuard, u'#');
            const std::size_t length =
                ui::ComposeSettingsSummary(context, &kPresetSummaryList, buffer.data(), capacity, reserve);
            ASSERT_LT(length, capacity);
            ASSERT_EQ(buffer[length], u'\0');
            ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(capacity), buffer.end(),
                                    [](WCHAR c) { return c == u'#'; }));
            const std::u16string text(buffer.data(), length);
            const std::size_t cut = text.find(marker.substr(0, 1));
            if (cut == std::u16string::npos) {
                // Not cut by the reserve: the whole text up to where the buffer ended.
                EXPECT_EQ(text, whole.substr(0, length));
                continue;
            }
            EXPECT_EQ(text.substr(0, cut), whole.substr(0, cut));
            EXPECT_EQ(text.substr(cut - 2, 2), u"\r\n");
            EXPECT_EQ(text.substr(cut), marker.substr(0, text.size() - cut));
            EXPECT_LT(capacity - 1 - cut, reserve) << "cut only once the reserve is reached";
        }
    }
}

// A summary longer than the full buffer ends with a line break and the marker, short of the end
// by less than the reserve.
TEST_F(SettingsSummaryTest, ALongSummaryEndsWithTheMarker) {
    std::vector<SummaryRow> rows(2000, SummaryRow{1001, 0, 461});
    const SummaryListDescriptor list{kind_descriptor::kSummaryList, static_cast<std::int16_t>(rows.size()),
                                     rows.data()};
    const std::u16string text = Compose(list);
    const std::u16string ending = std::u16string(u"\r\n") + ui::kSummaryCutOffMarker;
    ASSERT_GT(text.size(), ending.size());
    EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
    EXPECT_LT(text.size(), ui::kSummaryChars);
    EXPECT_GT(text.size() - (ending.size() - 2), ui::kSummaryChars - 1 - ui::kSummaryReserve);
}

TEST_F(SettingsSummaryTest, LineBreakEscapesBecomeLineBreaks) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"a\\nb", u"a\r\nb"}, {u"\\n\\n", u"\r\n\r\n"}, {u"\\\\n", u"\\\r\n"},
        {u"end\\", u"end\\"},  {u"\\t\\x", u"\\t\\x"},   {u"", u""},
    };
    for (const auto& [in, out] : cases) {
        std::u16string text = in;
        ui::ExpandLineBreakEscapes(text.data());
        EXPECT_EQ(text, out) << platform::ToUtf8(in);
    }
}

// A status without a summary list: its field's text, else its own text again; the escapes become
// line breaks only in a multi-line edit.
TEST_F(SettingsSummaryTest, AStatusWithoutAListShowsItsFieldOrItsOwnText) {
    const auto status = [&](DWORD style, FieldId field, const std::u16string& text) {
        HWND window = CreateWindowExW(0, u"Edit", text.c_str(), style, 0, 0, 100, 40, nullptr, nullptr,
                                      nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        ControlRecord control{};
        control.controlId = 3086;
        control.field = field == kNoField ? nullptr : FindField(context, field);
        control.window = window;
        ui::BuildSettingsSummary(context, nullptr, &control);
        WCHAR shown[64] = {};
        GetWindowTextW(window, shown, 64);
        DestroyWindow(window);
        return std::u16string(shown);
    };
    EXPECT_EQ(status(ES_MULTILINE, kNoField, u"Version 1\\nBuild 2"), u"Version 1\r\nBuild 2");
    EXPECT_EQ(status(0, kNoField, u"Version 1\\nBuild 2"), u"Version 1\\nBuild 2");
    ASSERT_NE(SetFieldText(context, FieldId::wdmPresetComment, u"first\\nsecond"), nullptr);
    EXPECT_EQ(status(ES_MULTILINE, FieldId::wdmPresetComment, u"old"), u"first\r\nsecond");
}

// A paint with the same settings leaves the window's text alone; a change sets it once.
TEST_F(SettingsSummaryTest, TheTextIsSetOnlyWhenItChanged) {
    static int setTexts = 0;
    static WNDPROC previous = nullptr;
    setTexts = 0;
    HWND window = CreateWindowExW(0, u"Edit", u"", ES_MULTILINE | ES_READONLY, 0, 0, 100, 40, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        window, GWLP_WNDPROC,
        reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            setTexts += message == WM_SETTEXT ? 1 : 0;
            return CallWindowProcW(previous, hwnd, message, w, l);
        })));
    ControlRecord control{};
    control.controlId = ui::kQualityStatusList;
    control.descriptor = &kQualitySummaryList.type;
    control.window = window;
    PageRecord* page = FindPageById(context, ui::kPageQualityStatus);
    ASSERT_NE(page, nullptr);
    const auto paint = [&] {
        ui::HandleSummaryPageMessage(context, page, &control, WM_PAINT, 0, 0, nullptr);
    };
    paint();
    paint();
    EXPECT_EQ(setTexts, 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectTonerSave, 1), 1);
    paint();
    paint();
    EXPECT_EQ(setTexts, 2);
    WCHAR shown[ui::kSummaryChars] = {};
    GetWindowTextW(window, shown, static_cast<int>(std::size(shown)));
    EXPECT_EQ(std::u16string(shown), Compose(kQualitySummaryList));
    // Another message, or another control, builds nothing.
    control.controlId = ui::kMaintenanceStatus;
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectTonerSave, 0), 1);
    paint();
    EXPECT_EQ(ui::HandleSummaryPageMessage(context, page, &control, WM_COMMAND, 0, 0, nullptr), 0);
    EXPECT_EQ(setTexts, 2);
    DestroyWindow(window);
}

} // namespace
} // namespace gryn::test
