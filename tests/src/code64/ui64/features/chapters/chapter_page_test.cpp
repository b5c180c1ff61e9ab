// The chapter dialog played by a user: pages typed as text are sorted into the chapter table with
// the tray chosen, refusals are told with their message and leave the table as it was, deletes
// ask first, Cancel gives back the table, and the module's events and commands.
#include "ui_services_fixture.h"

#include "features/chapters/chapter_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/store/public/chapters.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kChapterPage = 1044;
constexpr int kModalSubDialog = 4;
// Values of wdmChapterTray: tray 1 and tray 2.
constexpr std::int16_t kTray1 = 1;
constexpr std::int16_t kTray2 = 3;

struct Row {
    std::int32_t page, kind, tray, print;
    std::u16string range;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.page << " k" << r.kind << " t" << r.tray << " p" << r.print << " '"
               << std::string(r.range.begin(), r.range.end()) << "'}";
}

class ChapterPageTest : public UiServicesTest {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    ChapterPageTest()
        : UiServicesTest(
              TestPrinter{.dataFile = u"VCHAPTR1.GRD", .modelAppendix = ReadModelFixture("chapters.grd")}) {}

    void SetUp() override {
        UiServicesTest::SetUp();
        ui::InstallUiFeatureModules();
        BuildHookList(context);
        ResetUi();
        Limits(200, 3);
    }
    void TearDown() override {
        ResetUi();
        UiServicesTest::TearDown();
    }
    void Limits(std::uint64_t max, std::uint64_t trayMax) {
        ASSERT_EQ(SetItemValue(context, FieldId::wdmChapterMax, max), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::wdmChapterTrayMax, trayMax), 1);
    }
    // Plays the script on the chapter dialog; the dialog's answer.
    INT_PTR Play(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, kChapterPage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (std::int32_t i = 0; const ChapterEntry* e = GetChapterEntry(context, i); ++i) {
            rows.push_back({e->page, e->kind, e->tray, e->print, e->range});
        }
        return rows;
    }
    std::int64_t Field(FieldId id) { return static_cast<std::int32_t>(GetItemValue(context, id)); }
    std::u16string MessageText(std::uint16_t id) {
        WCHAR text[512] = {};
        ResLoadString(context, id, text, std::size(text), 1);
        return text;
    }
    // The messages shown since the last reset, each as the id of the text it shows (0: another).
    std::vector<std::uint16_t> Shown(std::initializer_list<std::uint16_t> candidates) {
        std::vector<std::uint16_t> ids;
        for (const MessageBoxRecord& box : RecordedMessageBoxes()) {
            std::uint16_t found = 0;
            for (std::uint16_t id : candidates) {
                if (box.text.find(MessageText(id)) != std::u16string::npos) {
                    found = id;
                }
            }
            ids.push_back(found);
        }
        return ids;
    }
    // Adds the pages as entries of the kind, tray and print value, as the dialog would.
    std::uint16_t Add(const std::u16string& text, std::uint64_t kind, std::int16_t tray,
                      std::uint64_t print) {
        SetItemValue(context, FieldId::wdmChapterKind, kind);
        SetItemValue(context, FieldId::wdmChapterTray, static_cast<std::uint16_t>(tray));
        SetItemValue(context, FieldId::wdmChapterPrint, print);
        return ui::AddChapterText(context, text);
    }
};

std::vector<Row> Chapters(std::initializer_list<std::int32_t> pages, std::int16_t tray) {
    std::vector<Row> rows;
    for (std::int32_t page : pages) {
        rows.push_back({page, 0, tray, 0, u""});
    }
    return rows;
}

// The pages typed as one text, each with the tray chosen, go into the table in page order and
// stay after OK; a second text with another tray is merged among them and takes a second tray slot.
TEST_F(ChapterPageTest, TypedPagesAreSortedIntoTheTableWithTheirTray) {
    ASSERT_EQ(Play("dialog 1044\ntype 2776 9-10,5,1-3\nselect 2771 Tray 2\nclick 2792\nok\n"), IDOK);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Rows(), Chapters({1, 2, 3, 5, 9, 10}, kTray2));
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 6);
    EXPECT_EQ(Field(FieldId::wdmChapterTrayNum), 1);
    EXPECT_EQ(Field(FieldId::wdmChapterUseTray1), kTray2);

    ResetUi();
    ASSERT_EQ(Play("dialog 1044\ntype 2776 4,7\nselect 2771 Tray 1\nclick 2792\nok\n"), IDOK);
    std::vector<Row> expected = Chapters({1, 2, 3}, kTray2);
    expected.push_back({4, 0, kTray1, 0, u""});
    expected.push_back({5, 0, kTray2, 0, u""});
    expected.push_back({7, 0, kTray1, 0, u""});
    expected.push_back({9, 0, kTray2, 0, u""});
    expected.push_back({10, 0, kTray2, 0, u""});
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Field(FieldId::wdmChapterTrayNum), 2);
    EXPECT_EQ(Field(FieldId::wdmChapterUseTray2), kTray1);
}

// 112 pages are more than one addition holds (its page texts have room for 111): refused with the
// message, and nothing is added; a smaller table refuses what does not fit it likewise.
TEST_F(ChapterPageTest, MorePagesThanFitAreRefusedBeforeAnyIsWritten) {
    ASSERT_EQ(Play("dialog 1044\ntype 2776 1-3\nclick 2792\nok\n"), IDOK);
    const std::vector<Row> before = Rows();
    ResetUi();
    ASSERT_EQ(Play("dialog 1044\ntype 2776 1-112\nclick 2792\nanswer ok\nok\n"), IDOK);
    EXPECT_EQ(Shown({ui::kChapterMessageTooMany}), std::vector<std::uint16_t>{ui::kChapterMessageTooMany});
    EXPECT_EQ(Rows(), before);

    Limits(6, 3);
    EXPECT_EQ(Add(u"10-14", 0, kTray1, 0), ui::kChapterMessageTooMany) << "3 + 5 pages in a table of 6";
    EXPECT_EQ(Rows(), before);
    EXPECT_EQ(Add(u"10-12", 0, kTray1, 0), 0);
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 6);
    EXPECT_EQ(Add(u"20", 0, kTray1, 0), ui::kChapterMessageTooMany) << "a full table";
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 6);
}

// Each refusal is told by its own message, and the table and its fields stay as they were.
TEST_F(ChapterPageTest, RefusalsTellTheirReasonAndKeepTheTable) {
    ASSERT_EQ(Add(u"3-5", 3, kTray1, 1), 0);
    ASSERT_EQ(Add(u"8", 0, kTray1, 1), 0);
    const std::vector<Row> before = Rows();
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0].range, u"3-5");
    const std::int64_t trays = Field(FieldId::wdmChapterTrayNum);
    struct Case {
        const char16_t* text;
        std::uint64_t kind;
        std::int16_t tray;
        std::uint64_t print;
        std::uint16_t message;
    } const kCases[] = {
        {u"1 2", 0, kTray1, 0, ui::kChapterMessageCharacters},
        {u"2,,4", 0, kTray1, 0, ui::kChapterMessageSyntax},
        {u"30001", 0, kTray1, 0, ui::kChapterMessageSyntax},
        {u"4294967299", 0, kTray1, 0, ui::kChapterMessageSyntax},
        {u"4-6", 3, kTray1, 0, ui::kChapterMessageOverlap},
        {u"1-9", 3, kTray1, 0, ui::kChapterMessageOverlap},
        {u"7-9", 3, kTray1, 0, ui::kChapterMessageOverlap},
        {u"10", 0, kTray1, 2, ui::kChapterMessagePrint},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(Add(c.text, c.kind, c.tray, c.print), c.message);
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Field(FieldId::wdmChapterTrayNum), trays);
    }
    // A range at page 1 while a front cover of another type than 1 takes it.
    SetItemValue(context, FieldId::vdmFuncSelectCover, 1);
    SetItemValue(context, FieldId::vdmCoverType, 2);
    EXPECT_EQ(Add(u"1-2", 3, kTray1, 0), ui::kChapterMessageRangeAtCover);
    EXPECT_EQ(Rows(), before);
}

// The trays of kind-0 entries are bounded by wdmChapterTrayMax: the one past it is refused.
TEST_F(ChapterPageTest, ATrayPastTheLimitIsRefused) {
    Limits(200, 2);
    ASSERT_EQ(Add(u"1", 0, kTray1, 0), 0);
    ASSERT_EQ(Add(u"2", 0, kTray2, 0), 0);
    EXPECT_EQ(Add(u"3", 0, 4, 0), ui::kChapterMessageTrays);
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 2);
    EXPECT_EQ(Field(FieldId::wdmChapterTrayNum), 2);
    EXPECT_EQ(Field(FieldId::wdmChapterUseTray1), kTray1);
    EXPECT_EQ(Field(FieldId::wdmChapterUseTray2), kTray2);
    EXPECT_EQ(Add(u"3", 1, 4, 0), 0) << "a slip sheet takes no tray of its own";
}

// A page already in the table is replaced by the new entry with the new kind, tray and print.
TEST_F(ChapterPageTest, APageEnteredAgainTakesTheNewValues) {
    ASSERT_EQ(Add(u"2,4", 0, kTray1, 1), 0);
    ASSERT_EQ(Add(u"4", 0, kTray2, 0), 0);
    EXPECT_EQ(Rows(), (std::vector<Row>{{2, 0, kTray1, 1, u""}, {4, 0, kTray2, 0, u""}}));
}

// Deletes ask first: Cancel keeps the entry, OK deletes the selected one (the delete button is
// usable while the selected row holds an entry); delete all empties the table. Cancel of the dialog
// gives back the table it opened with.
TEST_F(ChapterPageTest, DeletesAskFirstAndCancelGivesBackTheTable) {
    ASSERT_EQ(Add(u"2,4,6", 0, kTray1, 0), 0);
    ASSERT_EQ(Play("dialog 1044\nclick 2802\nanswer cancel\nclick 2802\nanswer ok\nok\n"), IDOK);
    EXPECT_EQ(Shown({10064}), (std::vector<std::uint16_t>{10064, 10064}));
    EXPECT_EQ(Rows(), Chapters({4, 6}, kTray1));

    ResetUi();
    ASSERT_EQ(Play("dialog 1044\nclick 2803\nanswer ok\ntype 2776 9\nclick 2792\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Shown({12001}), std::vector<std::uint16_t>{12001});
    EXPECT_EQ(Rows(), Chapters({4, 6}, kTray1));
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 2);

    ResetUi();
    ASSERT_EQ(Play("dialog 1044\nclick 2803\nanswer ok\nok\n"), IDOK);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Field(FieldId::wdmChapterNum), 0);
}

// The delete button is disabled while no row with an entry is selected, and a state set so is
// cleared again once the selection holds an entry (here: no list, so nothing is selected).
TEST_F(ChapterPageTest, TheDeleteButtonIsDisabledWithoutASelectedEntry) {
    PageRecord* page = FindPageById(context, kChapterPage);
    ASSERT_NE(page, nullptr);
    ModuleControlState button{2802, 0};
    ControlAccessEventRecord record{&button, page, 0};
    EXPECT_EQ(ui::HandleChapterPageEvent(context, FeatureEvent::kControlAccess, &record, nullptr), 1);
    EXPECT_EQ(button.state & kControlAccessMask, kControlDisabled);
    EXPECT_EQ(record.answer, 1);
    ModuleControlState other{2803, 0};
    ControlAccessEventRecord otherRecord{&other, page, 0};
    EXPECT_EQ(ui::HandleChapterPageEvent(context, FeatureEvent::kControlAccess, &otherRecord, nullptr), 0);
    EXPECT_EQ(other.state, 0);
}

// Commands 303-307 copy one cover media type to the other four; other commands are not the module's.
TEST_F(ChapterPageTest, MediaTypeCommandsCopyToTheOthers) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmChapterMediaType, 2), 1);
    EXPECT_EQ(ui::RunChapterUiCommand(context, 306, nullptr), 1);
    for (FieldId id : {FieldId::vdmCoverMediaType, FieldId::vdmBackCoverMediaType,
                       FieldId::vdmMPInputMediaType, FieldId::vdmReverseCoverMediaType}) {
        EXPECT_EQ(GetItemValue(context, id), 2u);
    }
    EXPECT_EQ(ui::RunChapterUiCommand(context, 299, nullptr), 0);
    EXPECT_EQ(ui::RunChapterUiCommand(nullptr, 300, nullptr), 0);
}

} // namespace
} // namespace gryn::test
