// The job text of the settings that have a routine of their own (date and time, names, scaled
// margins, file names, page form, chapters), on the bundled model with an entry for each of them
// and a PageEnd group that writes them all, under a fixed clock.
#include "gr64/job/command_text.h"

#include "gr64/escapes/escapes.h"
#include "loaded_driver.h"
#include "render_library_policy.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/render.h"
#include "settings/model/model_desc.h"
#include "settings/model/model_image.h"
#include "settings/store/modules/module_chapters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace gryn::render;

namespace {

// A file that can't be opened gives an empty string rather than an error, so a caller has to treat
// empty as missing. Binary mode keeps the \r\n line ends that the job text is compared with.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(GRYN_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Both lengths start at -1, so a pass that never ran can't pass for one that wrote nothing. If the
// count pass reports 0, the write pass is skipped, written stays -1, and a check that written
// equals counted fails.
struct Expansion {
    int countResult = 0;
    std::int32_t counted = -1;
    int writeResult = 0;
    std::int32_t written = -1;
    std::string text;
};

// Runs the expansion as count pass, optional hook, write pass. The count pass gets capacity 0 and
// no buffer and gives only a length; the write pass is then held to that length. A failed or empty
// count returns early, so the hook does not run either.
Expansion ExpandPageEnd(SettingsContext* context, const std::function<void()>& between = {}) {
    Expansion e;
    e.countResult = GrExpandPageEndCommands(context, 0, nullptr, &e.counted);
    if (e.countResult < 0 || e.counted <= 0) {
        return e;
    }
    // This is the one point where a test can change process-wide state after the length is fixed
    // but before the text is written.
    if (between) {
        between();
    }
    // One byte more than the capacity passed on. The '#' fill makes a place that the write pass
    // counted but did not write visible in the text.
    std::vector<char> buffer(static_cast<std::size_t>(e.counted) + 1, '#');
    e.writeResult = GrExpandPageEndCommands(context, e.counted, buffer.data(), &e.written);
    // A negative length cast to size_t would become a huge one, so it is raised to 0 first.
    e.text.assign(buffer.data(), static_cast<std::size_t>(std::max(e.written, 0)));
    return e;
}

// The values a test gives for one ChapterEntry row. In these tests the entries of kind 3 carry a
// range such as "5-7", and the others leave it empty and go by page.
struct Chapter {
    std::int16_t page;
    std::int16_t tray;
    std::uint8_t kind;
    std::uint8_t print;
    std::u16string range;
};

class SpecialItemsTest : public ::testing::Test {
  public:
    SpecialItemsTest()
        // A data file of its own name: the process keeps each compiled model under its data file's path.
        : machine(gryn::test::TestPrinter{.dataFile = u"SPECIAL1.GRD",
                                          .modelAppendix = ReadFixture("models/special_items.grd")}) {}
    // The clock and the identity are set before the printer is opened and the context created, so
    // both come up under the fixed values. The escape string table belongs to the process, so it
    // is reset here and again in TearDown to keep one test's texts out of the next.
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        machine.Set("Clock", "SystemTime", "2010-12-15 09:08:07");
        machine.Set("Identity", "Administrator", "1");
        SelectRenderBuild(EngineBuild::Render);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        SetLogFileName(u"C:\\Logs\\gryn.log");
        GrResetEscapeStrings();
        NewContext();
    }
    // The context was created from the printer handle, so it goes first and the handle is closed
    // after it.
    void TearDown() override {
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
        GrResetEscapeStrings();
    }
    // Replaces the context, so item values and chapters set on the old one are gone. Changes to
    // the compiled model, the clock or the printer's data outlive it and need undoing by
    // themselves.
    void NewContext() {
        if (context) {
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
        context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(context, nullptr);
    }
    // The size is in bytes and includes the terminator: "ab" is stored as (2 + 1) * 2 = 6 bytes.
    // Cases call this after their context exists and still expect the new name in the text.
    void SetLogFileName(const std::u16string& name) {
        ASSERT_EQ(SetPrinterDataW(printer, u"LogFileName", REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                                  static_cast<DWORD>((name.size() + 1) * sizeof(char16_t))),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Also switches the chapter function on, so a test that wants it off must do so after this
    // call.
    void SetChapters(std::uint32_t trayCap, const std::vector<Chapter>& chapters) {
        SetItemValue(context, FieldId::vdmFuncSelectChapter, 1);
        SetItemValue(context, FieldId::wdmChapterMax, 20);
        SetItemValue(context, FieldId::wdmChapterTrayMax, trayCap);
        SetItemValue(context, FieldId::wdmChapterNum, chapters.size());
        for (std::size_t i = 0; i < chapters.size(); ++i) {
            ChapterEntry* row = GetChapterEntry(context, static_cast<std::int32_t>(i));
            ASSERT_NE(row, nullptr) << i;
            row->page = chapters[i].page;
            row->tray = chapters[i].tray;
            row->kind = chapters[i].kind;
            row->print = chapters[i].print;
            // Clears the whole range first, since the copy below brings no terminator: the zeros
            // left behind it end the text. A range must therefore be shorter than the row's array.
            std::memset(row->range, 0, sizeof row->range);
            std::memcpy(row->range, chapters[i].range.data(), chapters[i].range.size() * sizeof(char16_t));
        }
    }
    // Entries that share the item's id but have a nonzero aliasKey are passed over; null means no
    // entry matched. The result points into the shared compiled model, so a test that writes
    // through it must put the old value back.
    UiEntry* EntryOf(std::uint16_t itemId) {
        for (UiEntry* e = context->model->header.entries; e; e = e->next) {
            if (e->itemId == itemId && e->aliasKey == 0) {
                return e;
            }
        }
        return nullptr;
    }

    gryn::test::PrinterMachine machine;
    HANDLE printer = nullptr;
    // Null until the first NewContext, which tells by this that there is nothing to destroy yet.
    SettingsContext* context = nullptr;
};

// Every routine in one text: the committed output, written beside the build when it differs.
TEST_F(SpecialItemsTest, PageEndTextMatchesTheCommittedOutput) {
    // The table of localized texts as a document start left it; the page form's text replaces the
    // row's.
    std::vector<BYTE> texts(kEscapeStringInputBytes, 0);
    ASSERT_EQ(GrSetProcessEscapeStrings(texts.data(), texts.size()), 1);
    SetItemValue(context, FieldId::vdmMarginOdd, 100);
    SetItemValue(context, FieldId::vdmShiftMarginX, 10);
    SetItemValue(context, FieldId::vdmShiftMarginY, 10);
    SetItemValue(context, FieldId::vdmShiftDir, 4);
    SetItemValue(context, FieldId::vdmHFPageForm, 3);
    SetItemValue(context, FieldId::vdmFuncSelectDuplex, 1);
    // Trays: TRAY1 (value 1), TRAY2 (3), TRAY3 (2); the cap of two trays leaves TRAY3 unlisted.
    SetChapters(2, {{2, 1, 0, 2},
                    {3, 1, 0, 1},
                    {5, 3, 3, 0, u"5-7"},
                    {9, 2, 0, 2},
                    {12, 0, 1, 0},
                    {14, 3, 3, 0, u"14"}});
    const Expansion e = ExpandPageEnd(context);
    EXPECT_EQ(e.countResult, 1);
    EXPECT_EQ(e.writeResult, 0);
    EXPECT_EQ(e.written, e.counted);
    const std::string name = "special_items_page_end.txt";
    const std::string expected = ReadFixture("render/" + name);
    // An absent fixture reads as empty and fails here too, so the text is still written out for
    // comparison.
    if (expected.empty() || e.text != expected) {
        // The output stream does not create directories, so the folder has to exist before the
        // file is opened.
        std::filesystem::create_directories(GRYN_TEST_OUTPUT_DIR);
        std::ofstream(std::string(GRYN_TEST_OUTPUT_DIR) + "/" + name, std::ios::binary) << e.text;
        ADD_FAILURE() << "the text got is in " << GRYN_TEST_OUTPUT_DIR << "/" << name << ":\n" << e.text;
    }
    // The page form's loaded text stays in the process-wide table.
    EXPECT_EQ(std::u16string(GrEscapeStringSnapshot().rows[1].text), u"A., B., C.");
}

TEST_F(SpecialItemsTest, EachRoutineOnItsEdges) {
    // Each change gets a fresh context and is applied before the count pass, so both passes see
    // it.
    struct Case {
        const char* what;
        std::function<void(SpecialItemsTest&)> change;
        std::string present; // a run the text holds ("" for none)
        std::string absent;  // a run it must not hold ("" for none)
    };
    const Case cases[] = {
        {"a margin factor without a divisor writes nothing",
         [](SpecialItemsTest& t) {
             static_cast<NumericValueRecord*>(t.EntryOf(FieldNumber(FieldId::vdmMarginOdd))->options)
                 ->number1 = 0;
         },
         "", "MARGINODD"},
        {"a margin near the 32-bit limit is scaled in 64 bits",
         [](SpecialItemsTest& t) {
             // The factor and the value multiply to 30000 * 30000 = 900000000. The expected
             // 450000000 is half of that, so the case also rests on the divisor the model gives
             // this entry, which is left alone.
             auto* record =
                 static_cast<NumericValueRecord*>(t.EntryOf(FieldNumber(FieldId::vdmMarginOdd))->options);
             record->lead = 30000;
             SetItemValue(t.context, FieldId::vdmMarginOdd, 30000);
         },
         "@PJL SET MARGINODD=450000000\r\n", ""},
        {"shift direction 2 negates only the horizontal shift",
         [](SpecialItemsTest& t) {
             // The same input of 10 on both axes comes out as -5 and 7: the axes are scaled
             // differently, and only X changes sign.
             SetItemValue(t.context, FieldId::vdmShiftMarginX, 10);
             SetItemValue(t.context, FieldId::vdmShiftMarginY, 10);
             SetItemValue(t.context, FieldId::vdmShiftDir, 2);
         },
         "@PJL SET SHIFTX=-5\r\n@PJL SET SHIFTY=7\r\n", ""},
        {"a log file name of two characters is written as it is",
         [](SpecialItemsTest& t) { t.SetLogFileName(u"ab"); },
         "@PJL SET LOG=ab\r\n@PJL SET DRIVERFILE=ab\r\n", ""},
        {"an unreadable log file name writes neither name",
         [](SpecialItemsTest& t) { DeletePrinterDataW(t.printer, u"LogFileName"); }, "", "LOG="},
        {"a page form without a row of the table writes its option's text",
         [](SpecialItemsTest& t) { SetItemValue(t.context, FieldId::vdmHFPageForm, 0); },
         "@PJL SET PAGEFORM=NUMBER\r\n", ""},
        {"chapters off: only the off text",
         [](SpecialItemsTest& t) {
             t.SetChapters(2, {{2, 1, 0, 1}});
             // Has to follow SetChapters, which turns the function on.
             SetItemValue(t.context, FieldId::vdmFuncSelectChapter, 0);
         },
         "@PJL SET CHAPTER=OFF\r\n", "CHAPTERPAGE"},
        {"chapters on without a tray capacity: only the on text",
         [](SpecialItemsTest& t) {
             t.SetChapters(0, {{2, 1, 0, 1}});
         },
         "@PJL SET CHAPTER=ON\r\n", "CHAPTERPAGE"},
        {"two entries on one tray, the second printing: one tray pair, duplex on",
         [](SpecialItemsTest& t) {
             // Both entries name tray value 1, so they share slot 1 and no CHAPTERPRINTTRAY2 may
             // appear.
             t.SetChapters(4, {{2, 1, 0, 0}, {4, 1, 0, 1}});
             SetItemValue(t.context, FieldId::vdmFuncSelectDuplex, 1);
         },
         "@PJL SET CHAPTERPRINTTRAY1 = TRAY1 \r\n@PJL SET CHAPTERPRINTDUPLEX1 = ON \r\n"
         "@PJL SET CHAPTERPAGENUMBER1 = 2 \r\n",
         "CHAPTERPRINTTRAY2"},
        {"a range of one page starts and ends there",
         [](SpecialItemsTest& t) {
             // Tray value 3 is TRAY2, yet the line names CHAPTERPRINTTRAY1: the number is the slot
             // in the list of trays used, not the tray's own.
             t.SetChapters(4, {{7, 3, 3, 0, u"7"}});
         },
         "@PJL SET CHAPTERPAGESTART1 = 7 \r\n@PJL SET CHAPTERPAGEEND1 = 7 \r\n"
         "@PJL SET CHAPTERPAGETRAY1 = CHAPTERPRINTTRAY1 \r\n",
         "CHAPTERPAGENUMBER1"},
        {"a range of hostile digits stays a 32-bit number",
         [](SpecialItemsTest& t) {
             // Fifteen nines exceed 32 bits, and the start page is expected to stop at the largest
             // signed value, 2147483647.
             t.SetChapters(4, {{7, 3, 3, 0, u"999999999999999"}});
         },
         "@PJL SET CHAPTERPAGESTART1 = 2147483647 \r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock and the log file name live outside the context, so what an earlier case did to
        // them is reset by hand.
        machine.Set("Clock", "SystemTime", "2010-12-15 09:08:07");
        SetLogFileName(u"C:\\Logs\\gryn.log");
        NewContext();
        // The compiled model is shared: changes of its entries are undone after the case.
        UiEntry* margin = EntryOf(FieldNumber(FieldId::vdmMarginOdd));
        ASSERT_NE(margin, nullptr);
        // Only the margin's record is saved and restored. A case that changes another model entry
        // needs an undo of its own.
        const NumericValueRecord saved = *static_cast<NumericValueRecord*>(margin->options);
        c.change(*this);
        const Expansion e = ExpandPageEnd(context);
        *static_cast<NumericValueRecord*>(margin->options) = saved;
        EXPECT_EQ(e.countResult, 1);
        EXPECT_EQ(e.written, e.counted);
        if (!c.present.empty()) {
            EXPECT_NE(e.text.find(c.present), std::string::npos) << e.text;
        }
        // The guard is needed because find reports an empty string at position 0, which would fail
        // the check.
        if (!c.absent.empty()) {
            EXPECT_EQ(e.text.find(c.absent), std::string::npos) << e.text;
        }
    }
}

// The two passes of a job text agree even when another document sends its table of localized
// texts between them: the write pass reads what the count pass took.
TEST_F(SpecialItemsTest, PassesAgreeWhateverTheTableDoesBetweenThem) {
    // Page form 4 goes with row 2 of the table, the row overwritten below.
    SetItemValue(context, FieldId::vdmHFPageForm, 4);
    std::vector<BYTE> other(kEscapeStringInputBytes, 0);
    const std::u16string longText(200, u'w');
    // Skips two whole rows and the 4 bytes ahead of the text in the third, then copies 200
    // characters as 400 bytes.
    std::memcpy(other.data() + 2 * sizeof(EscapeStringRow) + 4, longText.data(), longText.size() * 2);
    const Expansion e =
        ExpandPageEnd(context, [&] { ASSERT_EQ(GrSetProcessEscapeStrings(other.data(), other.size()), 1); });
    EXPECT_EQ(e.writeResult, 0);
    EXPECT_EQ(e.written, e.counted);
    // The replacement is 200 characters of 'w', so finding the short text shows that the write
    // pass did not pick up the new row.
    EXPECT_NE(e.text.find("@PJL SET PAGEFORM=Page 1\r\n"), std::string::npos) << e.text;
}

// The date and the time keep their widths whatever the clock says, so both passes measure alike.
TEST_F(SpecialItemsTest, DateAndTimeKeepTheirWidths) {
    // Month, day, hour, minute and second are all single digits, so without zero padding the texts
    // would be shorter than the 10 and 8 characters expected.
    machine.Set("Clock", "SystemTime", "2099-01-02 03:04:05");
    NewContext();
    const Expansion e = ExpandPageEnd(context);
    EXPECT_EQ(e.written, e.counted);
    EXPECT_NE(e.text.find("@PJL SET DATE = \"2099/01/02\" \r\n@PJL SET TIME = \"03:04:05\" \r\n"),
              std::string::npos)
        << e.text;
}

} // namespace
