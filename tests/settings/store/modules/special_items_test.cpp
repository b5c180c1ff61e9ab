// The special-item query: what it answers without the colour-profile and chapter modules, how it
// hands records to plugged-in modules, and the stored chapter entries it reads itself.
#include "settings/store/modules/special_items.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/paths.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::FieldContext;

constexpr std::int16_t kOwnerNameEntry = 936;

// Puts the operations without modules back after a test that plugs some in.
struct HandlersGuard {
    ~HandlersGuard() { SetSpecialItemHandlers(nullptr); }
};

// A context with the colour-profile page (its mode control bound to vdmOwnerName) and, on request,
// the chapter page.
struct PagedContext : FieldContext {
    explicit PagedContext(bool withChapterPage) {
        pages[count++] = {.pageId = 4011, .name = "Profiles", .controls = profileControls, .controlCount = 1};
        if (withChapterPage) {
            pages[count++] = {
                .pageId = 1044, .name = "Chapters", .controls = chapterControls, .controlCount = 1};
        }
        vector = {count, pages};
        context.pages = &vector;
    }
    ControlRecord profileControls[1] = {{kOwnerNameEntry, 2823}};
    ControlRecord chapterControls[1] = {{0, 2800}};
    PageRecord pages[2] = {};
    std::int16_t count = 0;
    PageVector vector{};
};

struct Recorded {
    std::int32_t loadedIndex = -1;
    std::int16_t pageId = -1; // of the page handed to an add; 0 for none
    std::vector<std::int32_t> pages;
    std::u16string range;
    std::int32_t deletedIndex = -1;
};
Recorded g_seen;

std::int32_t ThreeProfiles(SettingsContext*) {
    return 3;
}
void LoadProfile(SettingsContext* context, std::int32_t index) {
    g_seen.loadedIndex = index;
    SetFieldText(context, FieldId::vdmOwnerName, u"Photo");
}
std::int32_t AcceptPages(SettingsContext*, PageRecord* page, const std::int32_t* pages,
                         const WCHAR (*ranges)[16]) {
    g_seen.pageId = page ? page->pageId : 0;
    g_seen.pages.clear();
    for (; *pages; ++pages) {
        g_seen.pages.push_back(*pages);
    }
    g_seen.range = ranges ? std::u16string(ranges[0]) : u"";
    return 0;
}
std::int32_t AcceptDelete(SettingsContext*, std::int32_t index) {
    g_seen.deletedIndex = index;
    return 0;
}

TEST(SpecialItemTest, WithoutModulesNothingIsFoundAndEveryEditIsRefused) {
    PagedContext shell(false);
    SettingsContext* c = shell.get();

    std::int32_t count[1] = {77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmCount, count), 1);
    EXPECT_EQ(count[0], 0);
    std::int32_t add[4] = {5, 0, 9, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterAdd, add), 1);
    EXPECT_EQ(add[3], 1);
    std::int32_t del[2] = {0, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterDelete, del), 1);
    EXPECT_EQ(del[1], 1);
    std::int32_t clear[1] = {77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterClear, clear), 1);
    EXPECT_EQ(clear[0], 0);
    ChapterEntry* table = reinterpret_cast<ChapterEntry*>(count);
    SpecialChapterCompareRecord compare{table, nullptr, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterCompare, &compare), 1);
    EXPECT_EQ(compare.result, 1); // a missing table always differs
    compare = {table, table, 77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterCompare, &compare), 1);
    EXPECT_EQ(compare.result, 0);
}

TEST(SpecialItemTest, UnknownOperationsAndMissingControlsAnswer0AndTouchNothing) {
    PagedContext withoutChapters(false);
    SettingsContext* c = withoutChapters.get();
    for (std::int32_t operation : {7, 8, -1, 1000}) {
        std::int32_t record[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(QuerySpecialItem(c, operation, record), 0) << operation;
        EXPECT_EQ(record[5], 6) << operation;
    }
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterAdd, nullptr), 0);
    std::int32_t add[4] = {5, 0, 9, 77};
    EXPECT_EQ(QuerySpecialItem(nullptr, kSpecialCmmCount, add), 0);

    // The profile's mode control missing, or bound to no field: nothing copied.
    WCHAR name[kSpecialProfileNameChars] = u"old";
    SpecialCmmLoadRecord load{0, name};
    FieldContext noPages;
    EXPECT_EQ(QuerySpecialItem(noPages.get(), kSpecialCmmLoad, &load), 0);
    withoutChapters.profileControls[0].entryId = 0;
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmLoad, &load), 0);
    EXPECT_EQ(std::u16string(name), u"old");
}

TEST(SpecialItemTest, PluggedModulesReceiveTheRecords) {
    HandlersGuard guard;
    SpecialItemHandlers handlers{};
    handlers.cmmCount = ThreeProfiles;
    handlers.loadCmmProfile = LoadProfile;
    handlers.addChapterPages = AcceptPages;
    handlers.deleteChapterEntry = AcceptDelete;
    SetSpecialItemHandlers(&handlers);
    PagedContext shell(true);
    SettingsContext* c = shell.get();

    std::int32_t count[1] = {0};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmCount, count), 1);
    EXPECT_EQ(count[0], 3);

    WCHAR name[kSpecialProfileNameChars] = {};
    SpecialCmmLoadRecord load{2, name};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmLoad, &load), 1);
    EXPECT_EQ(g_seen.loadedIndex, 2);
    EXPECT_EQ(std::u16string(name), u"Photo");

    // The range text: the first page alone unless a different last page is given.
    struct Case {
        std::int32_t first, last;
        const char16_t* range;
    } cases[] = {{5, 0, u"5"}, {5, 5, u"5"}, {5, 9, u"5-9"}, {12, 3, u"12-3"}};
    for (const Case& k : cases) {
        std::int32_t add[4] = {k.first, 0, k.last, 77};
        EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterAdd, add), 1);
        EXPECT_EQ(add[3], 0);
        EXPECT_EQ(g_seen.pages, std::vector<std::int32_t>{k.first});
        EXPECT_EQ(g_seen.range, k.range) << k.first << "-" << k.last;
    }

    EXPECT_EQ(g_seen.pageId, 1044) << "the chapter page is handed on";
    // A context without the chapter page (the driver interface's) adds alike, with no page.
    PagedContext pageless(false);
    std::int32_t add[4] = {7, 0, 0, 77};
    EXPECT_EQ(QuerySpecialItem(pageless.get(), kSpecialChapterAdd, add), 1);
    EXPECT_EQ(add[3], 0);
    EXPECT_EQ(g_seen.pageId, 0);
    EXPECT_EQ(g_seen.pages, std::vector<std::int32_t>{7});

    std::int32_t del[2] = {4, 77};
    EXPECT_EQ(QuerySpecialItem(pageless.get(), kSpecialChapterDelete, del), 1);
    EXPECT_EQ(g_seen.deletedIndex, 4);
    EXPECT_EQ(del[1], 0);

    // A null member keeps the answer without its module.
    std::int32_t clear[1] = {77};
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterClear, clear), 1);
    EXPECT_EQ(clear[0], 0);

    // Another module plugging in its own members leaves the ones plugged before.
    SpecialItemHandlers chapterOnly{};
    chapterOnly.deleteChapterEntry = [](SettingsContext*, std::int32_t) { return 1; };
    SetSpecialItemHandlers(&chapterOnly);
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmCount, count), 1);
    EXPECT_EQ(count[0], 3);
    EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterDelete, del), 1);
    EXPECT_EQ(del[1], 1);
    // A null argument puts back the answers without modules.
    SetSpecialItemHandlers(nullptr);
    EXPECT_EQ(QuerySpecialItem(c, kSpecialCmmCount, count), 1);
    EXPECT_EQ(count[0], 0);
}

TEST(SpecialItemTest, StoredChapterEntriesAreReadFromTheSettingsIni) {
    gryn::test::PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    SettingsContext* c =
        CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(c, nullptr);
    const std::u16string section(PrinterNameOf(c));
    const std::u16string ini(IniPathOf(c));
    ASSERT_FALSE(ini.empty());
    // The settings INI's folder is made when the driver first saves settings; here it may not exist.
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    auto store = [&](const char16_t* key, const char16_t* value) {
        ASSERT_TRUE(IniWriteString(section.c_str(), key, value, ini.c_str()));
    };
    // Entry 0: a range "4-12"; entry 1: a range without text; entry 2: a range without a hyphen;
    // entry 3: a single page; entry 4: not stored.
    store(u"wdmChapterPage1", u"4");
    store(u"wdmChapterKind1", u"3");
    store(u"wdmChapterTray1", u"2");
    store(u"wdmChapterPrint1", u"1");
    store(u"wdmChapterPageRange1", u"4-12");
    store(u"wdmChapterPage2", u"6");
    store(u"wdmChapterKind2", u"3");
    store(u"wdmChapterPage3", u"8");
    store(u"wdmChapterKind3", u"3");
    store(u"wdmChapterPageRange3", u"15");
    store(u"wdmChapterPage4", u"20");
    store(u"wdmChapterKind4", u"1");

    struct Case {
        std::int32_t index;
        std::int32_t page, kind, tray, print, last;
    } cases[] = {{0, 4, 3, 2, 1, 12},
                 {1, 6, 3, 0, 0, 6},
                 {2, 8, 3, 0, 0, 15},
                 {3, 20, 1, 0, 0, -1},
                 {4, 0, 0, 0, 0, -1}};
    for (const Case& k : cases) {
        std::int32_t record[6] = {k.index, 77, 77, 77, 77, -1};
        EXPECT_EQ(QuerySpecialItem(c, kSpecialChapterRead, record), 1);
        EXPECT_EQ((std::vector<std::int32_t>(record + 1, record + 6)),
                  (std::vector<std::int32_t>{k.page, k.kind, k.tray, k.print, k.last}))
            << "entry " << k.index;
    }
    DestroyContextEx(c, ReleaseType::kDestroy);
    ClosePrinter(printer);
}

} // namespace
