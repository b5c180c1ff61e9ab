// The chapter module on the example model: entries merged in page order, refused changes that
// leave the table and its tray fields alone, the table stored in the settings INI and in settings
// files (bounded by the table when read back), deletes, the events and the cover media copies.
#include "settings/store/modules/module_chapters.h"

#include "store_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/core/setting_predicates.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "settings/store/modules/special_items.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::HasLine;
using gryn::test::StoreTest;

constexpr WCHAR kSection[] = u"GRYN Test Printer";
constexpr std::uint16_t kDefTray[3] = {10278, 10279, 10280};

// Tray values of wdmChapterTray on the example model and their bits in a set of used trays:
// 1 (bit 0), 3 (bit 1), 2 (bit 2).
constexpr std::int16_t kTrayA = 1;
constexpr std::int16_t kTrayB = 3;
constexpr std::int16_t kTrayC = 2;

// A row as the tests compare it.
struct Row {
    std::int32_t page, kind, tray, print;
    std::u16string range;
    bool operator==(const Row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Row& r) {
    return out << "{" << r.page << " k" << r.kind << " t" << r.tray << " p" << r.print << " '"
               << gryn::test::Utf8(r.range) << "'}";
}

std::vector<Row> Rows(SettingsContext* c) {
    std::vector<Row> rows;
    for (std::int32_t i = 0; const ChapterEntry* e = GetChapterEntry(c, i); ++i) {
        rows.push_back({e->page, e->kind, e->tray, e->print, e->range});
    }
    return rows;
}

std::vector<std::int32_t> Pages(SettingsContext* c) {
    std::vector<std::int32_t> pages;
    for (const Row& r : Rows(c)) {
        pages.push_back(r.page);
    }
    return pages;
}

std::int64_t Field(SettingsContext* c, std::uint16_t id) {
    return static_cast<std::int32_t>(GetItemValue(c, FieldIdOf(id)));
}

class ChapterTest : public StoreTest {
  protected:
    // A context whose table holds up to max entries of at most trayMax trays.
    SettingsContext* NewContext(std::int32_t max, std::int32_t trayMax) {
        SettingsContext* c = Create(CreateFlags::kModeFull);
        if (c) {
            SetItemValue(c, FieldId::wdmChapterMax, static_cast<std::uint64_t>(max));
            SetItemValue(c, FieldId::wdmChapterTrayMax, static_cast<std::uint64_t>(trayMax));
        }
        return c;
    }
    // Adds the pages as entries of the kind, tray and print value (range texts for kind 3).
    static std::int32_t Add(SettingsContext* c, std::vector<std::int32_t> pages, int kind, std::int16_t tray,
                            int print, std::vector<std::u16string> ranges = {}) {
        SetItemValue(c, FieldId::wdmChapterKind, static_cast<std::uint64_t>(kind));
        SetItemValue(c, FieldId::wdmChapterTray,
                     static_cast<std::uint64_t>(static_cast<std::uint16_t>(tray)));
        SetItemValue(c, FieldId::wdmChapterPrint, static_cast<std::uint64_t>(print));
        pages.push_back(0);
        std::vector<std::array<WCHAR, kChapterRangeChars>> texts(pages.size());
        for (std::size_t i = 0; i < ranges.size() && i < texts.size(); ++i) {
            ranges[i].copy(texts[i].data(), kChapterRangeChars - 1);
        }
        using RangeText = const WCHAR(*)[kChapterRangeChars];
        RangeText rangeTexts = ranges.empty() ? nullptr : reinterpret_cast<RangeText>(texts.data());
        return AddChapterPages(c, nullptr, pages.data(), rangeTexts);
    }
    // Writes a key of the printer's section of the context's settings INI.
    void Store(SettingsContext* c, const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(IniWriteString(kSection, key.c_str(), value.c_str(), IniPath(c).c_str()));
    }
};

TEST_F(ChapterTest, PagesAddedOutOfOrderAreListedInOrderAndStoredUnderTheirKeys) {
    SettingsContext* c = NewContext(10, 3);
    ASSERT_NE(c, nullptr);
    for (std::int32_t page : {3, 9, 5}) {
        EXPECT_EQ(Add(c, {page}, 0, kTrayA, 1), 0) << page;
    }
    EXPECT_EQ(Pages(c), (std::vector<std::int32_t>{3, 5, 9}));
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterNum)), 3);
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterTrayNum)), 1);
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterUseTray1)), kTrayA);

    // One list out of order gives the same table.
    SettingsContext* d = NewContext(10, 3);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Add(d, {9, 3, 5}, 0, kTrayA, 1), 0);
    EXPECT_EQ(Rows(d), Rows(c));

    // Saved with the stored settings: the numbered keys of each entry, and the count.
    ASSERT_EQ(SavePersistentSettingsAll(printer, c), 1);
    const std::string ini = IniBytes(c);
    for (const char* line :
         {"wdmChapterNum=3", "ChapterMax=10", "wdmChapterPage1=3", "wdmChapterPage2=5", "wdmChapterPage3=9",
          "wdmChapterTray2=1", "wdmChapterKind2=0", "wdmChapterPrint2=1", "wdmChapterPageRange2="}) {
        EXPECT_TRUE(HasLine(ini, line)) << line << "\n" << ini;
    }
    EXPECT_EQ(ini.find("wdmChapterPage4"), std::string::npos) << ini;

    // A new context loads them with its chapter limits, once.
    SettingsContext* e = Create(CreateFlags::kModeFull);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(SendFeatureEvent12(e), 1);
    EXPECT_EQ(Field(e, FieldNumber(FieldId::wdmChapterMax)), 10);
    EXPECT_EQ(Rows(e), Rows(c));
    EXPECT_EQ(e->work->chapterLimitsLoaded, 1u);
    Store(e, u"wdmChapterNum", u"1");
    EXPECT_EQ(SendFeatureEvent12(e), 1);
    EXPECT_EQ(Pages(e), (std::vector<std::int32_t>{3, 5, 9}));
}

TEST_F(ChapterTest, AStoredCountLargerThanTheTableLoadsOnlyWhatFits) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    Store(c, u"ChapterMax", u"4");
    Store(c, u"wdmChapterNum", u"9");
    for (int n = 1; n <= 9; ++n) {
        const std::u16string number = std::u16string(1, static_cast<char16_t>(u'0' + n));
        Store(c, u"wdmChapterPage" + number, std::u16string(1, static_cast<char16_t>(u'0' + n)));
        Store(c, u"wdmChapterKind" + number, u"1");
    }
    SettingsContext* d = Create(CreateFlags::kModeFull);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SendFeatureEvent12(d), 1);
    EXPECT_EQ(Pages(d), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(Field(d, FieldNumber(FieldId::wdmChapterNum)), 4);
    EXPECT_EQ(GetChapterEntry(d, 4), nullptr);

    // Damaged rows end the list at the first page a row cannot hold; damaged values read as 0.
    struct Case {
        const char16_t* page3;
        std::vector<std::int32_t> pages;
    } const kCases[] = {
        {u"0", {1, 2}}, {u"40000", {1, 2}}, {u"-3", {1, 2}}, {u"x", {1, 2}}, {u"3", {1, 2, 3, 4}}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(k.page3));
        Store(c, u"wdmChapterPage3", k.page3);
        SetItemValue(d, FieldId::wdmChapterNum, 9);
        EXPECT_EQ(LoadChapterTable(d, nullptr, 0), static_cast<std::int32_t>(k.pages.size()));
        EXPECT_EQ(Pages(d), k.pages);
        EXPECT_EQ(Field(d, FieldNumber(FieldId::wdmChapterNum)), static_cast<std::int64_t>(k.pages.size()));
    }
    Store(c, u"wdmChapterKind2", u"300");
    Store(c, u"wdmChapterTray2", u"70000");
    Store(c, u"wdmChapterPageRange2", u"1234567890123456789");
    SetItemValue(d, FieldId::wdmChapterNum, 2);
    LoadChapterTable(d, nullptr, 0);
    EXPECT_EQ(Rows(d)[1], (Row{2, 0, 0, 0, u"123456789012345"}));

    // With a count of 0 nothing is read and the table stays.
    SetItemValue(d, FieldId::wdmChapterNum, 0);
    EXPECT_EQ(LoadChapterTable(d, nullptr, 0), 0);
    SetItemValue(d, FieldId::wdmChapterNum, 2);
    EXPECT_EQ(Pages(d), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ChapterTest, ARefusedChangeLeavesTheTableAndItsTrayFieldsAsTheyWere) {
    SettingsContext* c = NewContext(4, 2);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {3}, 0, kTrayA, 1), 0);
    ASSERT_EQ(Add(c, {9}, 0, kTrayB, 1), 0);
    ASSERT_EQ(Add(c, {12}, 3, kTrayA, 1, {u"12-15"}), 0);
    const std::vector<Row> before = Rows(c);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(Field(c, FieldNumber(FieldId::wdmChapterTrayNum)), 2);
    ASSERT_EQ(Field(c, FieldNumber(FieldId::wdmChapterUseTray2)), kTrayB);
    SetItemValue(c, FieldId::vdmFuncSelectCover, 1);
    SetItemValue(c, FieldId::vdmCoverType, 2);

    struct Case {
        const char* what;
        std::vector<std::int32_t> pages;
        int kind;
        std::int16_t tray;
        int print;
        std::vector<std::u16string> ranges;
    } const kCases[] = {
        {"a third tray", {5}, 0, kTrayC, 1, {}},
        {"a blank sheet on a tray that prints", {5}, 0, kTrayA, 2, {}},
        {"a range inside a range", {13}, 3, kTrayA, 1, {u"13-14"}},
        {"a range over a single entry", {8}, 3, kTrayA, 1, {u"8-10"}},
        {"a range from page 1 under a front cover", {1}, 3, kTrayA, 1, {u"1-2"}},
        {"more entries than the table holds", {5, 6}, 1, kTrayA, 1, {}},
        {"a page no row can hold", {40000}, 1, kTrayA, 1, {}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Add(c, k.pages, k.kind, k.tray, k.print, k.ranges), 1);
        EXPECT_EQ(Rows(c), before);
        EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterNum)), 3);
        EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterTrayNum)), 2);
        EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterUseTray1)), kTrayA);
        EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterUseTray2)), kTrayB);
        EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterUseTray3)), 0);
    }
    // The same pages pass where the rule they broke does not hold.
    SetItemValue(c, FieldId::vdmCoverType, 1);
    EXPECT_EQ(Add(c, {1}, 3, kTrayA, 1, {u"1-2"}), 0);
    EXPECT_EQ(Pages(c), (std::vector<std::int32_t>{1, 3, 9, 12}));
}

TEST_F(ChapterTest, RangesAreJudgedAgainstTheirNeighboursAndANewPageReplacesItsOldEntry) {
    struct Case {
        const char* what;
        std::vector<Row> table;
        std::int32_t page;
        std::u16string range;
        std::int32_t answer;
        std::vector<std::int32_t> pages;
    } const kCases[] = {
        {"range 4-10 over range 6-8", {{6, 3, kTrayA, 1, u"6-8"}}, 4, u"4-10", 1, {6}},
        {"range 4-10 before a single entry at 12", {{12, 0, kTrayA, 1, u""}}, 4, u"4-10", 0, {4, 12}},
        {"range 4-10 after range 1-3", {{1, 3, kTrayA, 1, u"1-3"}}, 4, u"4-10", 0, {1, 4}},
        {"range 4-10 into range 1-4", {{1, 3, kTrayA, 1, u"1-4"}}, 4, u"4-10", 1, {1}},
        {"range 7 alone inside range 6-8", {{6, 3, kTrayA, 1, u"6-8"}}, 7, u"7", 1, {6}},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        SettingsContext* c = NewContext(5, 3);
        ASSERT_NE(c, nullptr);
        for (const Row& r : k.table) {
            ASSERT_EQ(Add(c, {r.page}, r.kind, static_cast<std::int16_t>(r.tray), r.print, {r.range}), 0);
        }
        EXPECT_EQ(Add(c, {k.page}, 3, kTrayA, 1, {k.range}), k.answer);
        EXPECT_EQ(Pages(c), k.pages);
    }

    // A new page 9 takes the place of the old entry at 9; kinds without a tray carry none.
    SettingsContext* c = NewContext(5, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {3, 9}, 0, kTrayA, 1), 0);
    ASSERT_EQ(Add(c, {9, 9}, 1, kTrayB, 1), 0);
    EXPECT_EQ(Rows(c), (std::vector<Row>{{3, 0, kTrayA, 1, u""}, {9, 1, 0, 0, u""}}));
}

TEST_F(ChapterTest, SavingStopsAtAnEmptyRowAndSettingsFilesCarryTheTable) {
    SettingsContext* c = NewContext(6, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {2, 4, 6, 8}, 3, kTrayA, 1, {u"2-3", u"4", u"6-7", u"8-9"}), 0);

    // A settings file written (flags 2) and read (1, or 8 | 1 from the language section).
    const std::u16string file = u"C:\\_gryn\\chapters.txt";
    SettingsFileDoneEvent write{kSettingsFileWrite, file.c_str()};
    EXPECT_EQ(HandleChapterEvent(c, FeatureEvent::kSettingsFileDone, &write, nullptr), 0);
    const std::string text = HostBytes(file);
    EXPECT_TRUE(HasLine(text, "wdmChapterPageRange3=6-7")) << text;
    SettingsContext* d = NewContext(6, 3);
    ASSERT_NE(d, nullptr);
    SetItemValue(d, FieldId::wdmChapterNum, 4);
    SettingsFileDoneEvent read{kSettingsFileRead, file.c_str()};
    EXPECT_EQ(HandleChapterEvent(d, FeatureEvent::kSettingsFileDone, &read, nullptr), 0);
    EXPECT_EQ(Rows(d), Rows(c));
    // The same rows from the file's text that the read handed on, without a path to read.
    SettingsContext* e = NewContext(6, 3);
    ASSERT_NE(e, nullptr);
    SetItemValue(e, FieldId::wdmChapterNum, 4);
    SettingsFileDoneEvent fromText{kSettingsFileRead, nullptr, text.c_str()};
    EXPECT_EQ(HandleChapterEvent(e, FeatureEvent::kSettingsFileDone, &fromText, nullptr), 0);
    EXPECT_EQ(Rows(e), Rows(c));

    // wdmChapterNum is no layout-set field: a preset write or read leaves the table alone.
    SettingsFileDoneEvent presetRead{kSettingsFilePreset | kSettingsFileRead, u"C:\\_gryn\\none.txt"};
    EXPECT_EQ(HandleChapterEvent(d, FeatureEvent::kSettingsFileDone, &presetRead, nullptr), 0);
    EXPECT_EQ(Rows(d), Rows(c));
    SettingsFileDoneEvent presetWrite{kSettingsFilePreset | kSettingsFileWrite, u"C:\\_gryn\\preset.txt"};
    EXPECT_EQ(HandleChapterEvent(d, FeatureEvent::kSettingsFileDone, &presetWrite, nullptr), 0);
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\preset.txt"), "");

    ASSERT_TRUE(IniWriteString(u"us", u"wdmChapterPage1", u"5", file.c_str()));
    SetItemValue(d, FieldId::wdmChapterNum, 1);
    SettingsFileDoneEvent language{kSettingsFileLanguage | kSettingsFileRead, file.c_str()};
    EXPECT_EQ(HandleChapterEvent(d, FeatureEvent::kSettingsFileDone, &language, nullptr), 0);
    EXPECT_EQ(Pages(d), std::vector<std::int32_t>{5});

    // A row without a page ends the saved list and the count.
    GetChapterEntry(c, 2)->page = 0;
    EXPECT_EQ(SaveChapterTable(c, nullptr), 0);
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterNum)), 2);
    EXPECT_TRUE(HasLine(IniBytes(c), "wdmChapterPage3=0")) << IniBytes(c);
}

// A save into the bytes of a settings file held in memory writes the table as a save into the file
// does: the same keys in the same place, and the file's lines that the table's writes end anew
// (an other section's LF-only lines here) ended alike.
TEST_F(ChapterTest, ASaveIntoBytesWritesTheTableAsASaveIntoTheFile) {
    SettingsContext* c = NewContext(6, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {2, 4, 6}, 3, kTrayA, 1, {u"2-3", u"4", u"6-7"}), 0);
    // The table's limits count as loaded, as a printer with chapters stores them.
    c->work->chapterLimitsLoaded = 1;
    const std::string existing = "[Other]\nkey=1\n\n[More]\r\nx=2";
    const std::u16string file = u"C:\\_gryn\\chapters.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(file), existing));
    ASSERT_EQ(SettingsFileSave(printer, file.c_str(), SettingsFileFlags::kWrite, c), 1);
    const std::string written = HostBytes(file);
    ASSERT_TRUE(HasLine(written, "wdmChapterPageRange3=6-7")) << written;

    std::string bytes = existing;
    EXPECT_EQ(SettingsFileSaveBytes(printer, &bytes, kSettingsFileWrite, c), 1);
    EXPECT_TRUE(bytes == written) << bytes;
    EXPECT_EQ(Pages(c), (std::vector<std::int32_t>{2, 4, 6}));
}

// A range text with a control character but tab would break the file's section (a line of its
// own, or a byte the settings-file reader refuses): it is not stored, and the other keys are.
TEST_F(ChapterTest, ARangeTextWithAControlCharacterIsNotStored) {
    SettingsContext* c = NewContext(6, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {2, 4, 6, 8}, 3, kTrayA, 1, {u"2-3", u"4", u"6-7", u"8-9"}), 0);
    const std::u16string texts[] = {u"2\t3", u"4\x01", u"6\r7", u"8\x1f"};
    for (int i = 0; i < 4; ++i) {
        ChapterEntry* row = GetChapterEntry(c, i);
        ASSERT_NE(row, nullptr);
        std::fill(std::begin(row->range), std::end(row->range), u'\0');
        texts[i].copy(row->range, kChapterRangeChars - 1);
    }
    const std::u16string file = u"C:\\_gryn\\chapters.txt";
    SettingsFileDoneEvent write{kSettingsFileWrite, file.c_str()};
    EXPECT_EQ(HandleChapterEvent(c, FeatureEvent::kSettingsFileDone, &write, nullptr), 0);
    const std::string text = HostBytes(file);
    EXPECT_TRUE(HasLine(text, "wdmChapterPageRange1=2\t3")) << text;
    for (const char* key : {"wdmChapterPageRange2=", "wdmChapterPageRange3=", "wdmChapterPageRange4="}) {
        EXPECT_EQ(text.find(key), std::string::npos) << key;
    }
    EXPECT_TRUE(HasLine(text, "wdmChapterPage4=8")) << text;
}

// The example model has no chapter page, as a context of the driver interface has none: deletes,
// adds and clears through the special-item query need none.
TEST_F(ChapterTest, DeletingAndClearingNeedNoPageAndKeepTheOrder) {
    SettingsContext* c = NewContext(4, 3);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(Add(c, {3, 5, 9}, 1, kTrayA, 1), 0);
    ASSERT_EQ(FindPageById(c, 1044), nullptr);

    EXPECT_EQ(DeleteChapterEntry(c, 3), 1);
    EXPECT_EQ(DeleteChapterEntry(c, -1), 1);
    std::int32_t del[2] = {1, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterDelete, del), 1);
    EXPECT_EQ(del[1], 0);
    EXPECT_EQ(Pages(c), (std::vector<std::int32_t>{3, 9}));
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterNum)), 2);

    // The query adds a range of the first and last page.
    SetItemValue(c, FieldId::wdmChapterKind, 3);
    std::int32_t add[4] = {5, 0, 7, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterAdd, add), 1);
    EXPECT_EQ(add[3], 0);
    EXPECT_EQ(Rows(c)[1], (Row{5, 3, kTrayA, 1, u"5-7"}));

    std::int32_t clear[1] = {77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterClear, clear), 1);
    EXPECT_EQ(clear[0], 0);
    EXPECT_TRUE(Pages(c).empty());
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterNum)), 0);
    // A count raised again shows no entry that was cleared.
    SetItemValue(c, FieldId::wdmChapterNum, 3);
    EXPECT_EQ(Pages(c), (std::vector<std::int32_t>{0, 0, 0}));
}

TEST_F(ChapterTest, CompareLooksAtTheEntriesInUseWithoutTheirRangeTexts) {
    SettingsContext* c = NewContext(3, 3);
    ASSERT_NE(c, nullptr);
    SetItemValue(c, FieldId::wdmChapterNum, 2);
    ChapterEntry a[4] = {{3, 1, 0, 1, u"3"}, {5, 1, 0, 1, u""}, {7, 0, 0, 0, u""}, {}};
    ChapterEntry b[4] = {{3, 1, 0, 1, u"3-4"}, {5, 1, 0, 1, u""}, {8, 0, 0, 0, u""}, {}};
    EXPECT_EQ(CompareChapterTables(c, a, b), 0);
    b[1].tray = 2;
    EXPECT_EQ(CompareChapterTables(c, a, b), 1);
    EXPECT_EQ(CompareChapterTables(c, a, nullptr), 1);
    SpecialChapterCompareRecord compare{a, a, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterCompare, &compare), 1);
    EXPECT_EQ(compare.result, 0);
}

TEST_F(ChapterTest, EventsAndCommandsOfTheModule) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // Events 4 and 5: the chapter fields 996-1009 go to the walk, every other field is kept.
    for (FeatureEvent event : {FeatureEvent::kSaveStoredField, FeatureEvent::kLoadStoredField}) {
        StoredFieldEvent count{PersistFlags::kModuleRows, FindField(c, FieldId::wdmChapterNum), 0};
        EXPECT_EQ(SendFeatureEvent(c, event, &count), 0);
        EXPECT_EQ(count.answer, 0);
        StoredFieldEvent other{PersistFlags::kModuleRows, FindField(c, FieldId::dmDefaultSource), 0};
        EXPECT_EQ(SendFeatureEvent(c, event, &other), 1);
        EXPECT_EQ(other.answer, 1);
    }

    struct FlagCase {
        std::uint32_t flags;
        std::int32_t kind;
        std::uint16_t answer;
    } const kFlagCases[] = {{0x40, 0, 1}, {0x80, 0, 1}, {0, 0, 0},    {0x20, 1, 1}, {0x40, 1, 0},
                            {0x40, 2, 1}, {0x80, 3, 1}, {0x20, 3, 0}, {0xE0, 4, 0}, {0xE0, -1, 0}};
    for (const FlagCase& k : kFlagCases) {
        ChapterTrayQueryEvent query{k.flags, k.kind, 77};
        EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kChapterTrayQuery, &query), 1);
        EXPECT_EQ(query.answer, k.answer) << std::hex << k.flags << " kind " << k.kind;
    }

    // Event 9: the first separator bit chooses the default tray and its result flag.
    std::uint8_t found = 0x01;
    ChapterDefaultTrayEvent tray{0xC0, 7, &found};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kChapterDefaultTray, &tray), 1);
    EXPECT_EQ(Field(c, kDefTray[1]), 7);
    EXPECT_EQ(found, 0x09);
    tray = {0x10, 8, &found};
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kChapterDefaultTray, &tray), 1);
    EXPECT_EQ(found, 0x09);

    // Event 10: the tray of device code 3 by the device query's tray map: tray 1.
    for (std::uint16_t field : kDefTray) {
        SetItemValue(c, FieldIdOf(field), 77);
    }
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kResetChapterDefaultTrays, nullptr), 1);
    for (std::uint16_t field : kDefTray) {
        EXPECT_EQ(Field(c, field), 1);
    }

    // Built-ins 303-307 copy one cover media type into the other four.
    const std::uint16_t media[5] = {404, 405, 406, 407, 409};
    for (std::uint16_t command = 303; command <= 307; ++command) {
        SCOPED_TRACE(command);
        for (std::uint16_t field : media) {
            SetItemValue(c, FieldIdOf(field), 1);
        }
        SetItemValue(c, FieldIdOf(media[command - 303]), 12);
        EXPECT_EQ(SendFeatureCommand(c, command), 1);
        for (std::uint16_t field : media) {
            EXPECT_EQ(Field(c, field), 12) << field;
        }
    }
    EXPECT_EQ(RunChapterCommand(c, 308, nullptr), 0);
    EXPECT_EQ(RunChapterCommand(c, 302, nullptr), 0);

    // Event 13 loads the limits only while chapters are on.
    Store(c, u"ChapterMax", u"6");
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kChapterLimitsIfChapters, nullptr), 1);
    EXPECT_EQ(c->work->chapterLimitsLoaded, 0u);
    SetItemValue(c, FieldId::vdmFuncSelectChapter, 1);
    EXPECT_EQ(SendFeatureEvent(c, FeatureEvent::kChapterLimitsIfChapters, nullptr), 1);
    EXPECT_EQ(c->work->chapterLimitsLoaded, 1u);
    EXPECT_EQ(Field(c, FieldNumber(FieldId::wdmChapterMax)), 6);
}

} // namespace
