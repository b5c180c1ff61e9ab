// Integrity of the library's page and control table: the pages and their controls, the model
// entries they resolve to, the links between controls and the kind descriptors they name.
#include "settings/core/name_tables.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/ui_page_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

namespace {

// Walks the static page table, its control arrays and the flat row list side by side, so that a
// slip in one shows up against the others. Pages are reached by index or by page id, and each page
// points at its own run of control records. The rows carry the same controls in one sequence, so a
// running position ties a record to its row. Model entries are looked up through the entry ids
// stored in the records. The tests only read the table and need no order among themselves, though
// some index the records in a way that relies on the layout another test verifies.
const PageRecord& Page(int index) {
    return UiPageTable()->pages[index];
}

// Scans in table order and returns a pointer into the table itself, or null for an unknown id. The
// first match wins, so a second page with the same id would never be reached here; the uniqueness
// of ids is checked separately below.
const PageRecord* PageById(int pageId) {
    const PageVector* table = UiPageTable();
    for (int i = 0; i < table->count; ++i) {
        if (table->pages[i].pageId == pageId) {
            return &table->pages[i];
        }
    }
    return nullptr;
}

bool PageHasControl(const PageRecord& page, int controlId) {
    for (int i = 0; i < page.controlCount; ++i) {
        if (page.controls[i].controlId == controlId) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(UiPageTableTest, PagesHoldEveryControlOnceInTableOrder) {
    const PageVector* table = UiPageTable();
    // A fatal check, because the fixed index 78 used at the end of this test is only valid with 79
    // pages.
    ASSERT_EQ(table->count, 79);
    // Where the next page's array has to begin. It starts at the first page's own array, so the
    // comparison says something only from the second page on.
    const ControlRecord* next = table->pages[0].controls;
    const UiControlRow* rows = UiControlRows();
    int total = 0;
    for (int i = 0; i < table->count; ++i) {
        const PageRecord& page = Page(i);
        SCOPED_TRACE(page.pageId);
        EXPECT_EQ(page.controls, next); // the pages' arrays follow each other without gap
        ASSERT_GT(page.controlCount, 0);
        for (int c = 0; c < page.controlCount; ++c) {
            // Here total still counts only the controls of the earlier pages, which makes total +
            // c the position in the flat list. The first page holds 42 controls, so the second
            // page's first control must be row 42.
            EXPECT_EQ(rows[total + c].pageId, page.pageId);
        }
        next += page.controlCount;
        total += page.controlCount;
    }
    EXPECT_EQ(total, kUiControlCount);
    // The literal pins the size itself; the comparison with the constant alone would still pass if
    // table and constant changed together.
    EXPECT_EQ(total, 1397);

    const struct {
        int pageId;
        int count;
        std::uint16_t flags;
        std::uint32_t help;
    } cases[] = {
        {1001, 42, 0x0001, 20101}, {1002, 54, 0x0011, 22001}, {1024, 68, 0x0004, 22601},
        {1025, 13, 0x0004, 0},     {4006, 1, 0x0004, 0},      {4015, 10, 0x8000, 0},
        {4012, 8, 0x0004, 0},      {1021, 36, 0x0020, 21601}, {4033, 2, 0x0004, 0},
    };
    for (const auto& k : cases) {
        const PageRecord* page = PageById(k.pageId);
        ASSERT_NE(page, nullptr) << k.pageId;
        EXPECT_EQ(page->controlCount, k.count) << k.pageId;
        EXPECT_EQ(page->flags, k.flags) << k.pageId;
        EXPECT_EQ(page->helpId, k.help) << k.pageId;
    }
    EXPECT_EQ(Page(0).pageId, 1001);
    EXPECT_EQ(Page(78).pageId, 4012);
}

TEST(UiPageTableTest, PagesAreTheirModelEntriesInOrder) {
    std::set<int> ids;
    for (int i = 0; i < kUiPageCount; ++i) {
        const PageRecord& page = Page(i);
        // Page entries form one unbroken run in page order: index 0 has entry 376 and index 78 has
        // entry 454. Inserting or moving a page therefore shifts the entry ids expected of the
        // pages after it.
        EXPECT_EQ(page.entryId, 376 + i) << page.name;
        const ModelEntry* entry = ModelEntryById(nullptr, page.entryId);
        ASSERT_NE(entry, nullptr) << page.name;
        EXPECT_STREQ(entry->name, page.name);
        // The insertion reports false when the id is already in the set, which is how a duplicate
        // is caught.
        EXPECT_TRUE(ids.insert(page.pageId).second) << "page id twice: " << page.pageId;
        EXPECT_EQ(page.window, nullptr);
        EXPECT_EQ(page.modalMark, 0u);
    }
}

TEST(UiPageTableTest, ControlsAreTheirModelEntriesWithTheirFields) {
    const UiControlRow* rows = UiControlRows();
    // Runs on across pages and is not reset for each one, since the rows are a single list while c
    // restarts at zero on every page.
    int index = 0;
    for (int p = 0; p < kUiPageCount; ++p) {
        const PageRecord& page = Page(p);
        for (int c = 0; c < page.controlCount; ++c, ++index) {
            const ControlRecord& control = page.controls[c];
            const UiControlRow& row = rows[index];
            SCOPED_TRACE(testing::Message() << page.pageId << "/" << control.controlId);
            // Needed before the string comparison, which treats two null pointers as equal and
            // would let a missing name pass.
            ASSERT_NE(row.name, nullptr);
            const ModelEntry* entry = ModelEntryById(nullptr, control.entryId);
            ASSERT_NE(entry, nullptr);
            EXPECT_STREQ(entry->name, row.name);
            EXPECT_EQ(FieldNumber(entry->fieldId), row.fieldId);
            EXPECT_EQ(control.controlId, row.controlId);
            EXPECT_EQ(control.kind, row.kind);
            EXPECT_EQ(control.linked, row.linked);
            EXPECT_EQ(control.action, row.action);
            EXPECT_EQ(control.tipStringId, row.tip);
            EXPECT_EQ(control.messageStringId, row.message);
            // The whole flags word is compared, so any bit other than the display units one fails
            // as well.
            EXPECT_EQ(control.flags, row.units ? kControlFlagDisplayUnits : 0u);
            // Run-time members start empty.
            EXPECT_EQ(control.node, nullptr);
            EXPECT_EQ(control.field, nullptr);
            EXPECT_EQ(control.previousProc, nullptr);
            EXPECT_EQ(control.window, nullptr);
            // The OR is zero only when each of the members is zero, so one comparison covers them
            // all.
            EXPECT_EQ(control.state | control.lockFlags | control.enableMarker | control.linkedFieldId, 0u);
        }
    }
}

TEST(UiPageTableTest, ChosenNamesAndSharedEntries) {
    // The version page's notice texts are bound to the model's notice entries.
    const PageRecord* version = PageById(1025);
    ASSERT_NE(version, nullptr);
    const std::map<int, const char*> notices = {{2882, "VPD_IDC_VERSION_STATIC_COPYRIGHT_OEM"},
                                                {2362, "VPD_IDC_VERSION_STATIC_COPYRIGHT_MS"},
                                                {2363, "VPD_IDC_VERSION_STATIC_COPYRIGHT_KESMO"}};
    int found = 0;
    for (int c = 0; c < version->controlCount; ++c) {
        const ControlRecord& control = version->controls[c];
        if (auto it = notices.find(control.controlId); it != notices.end()) {
            EXPECT_STREQ(ModelEntryById(nullptr, control.entryId)->name, it->second);
            ++found;
        }
    }
    // Without this count the loop would pass silently if the page had lost the notice controls.
    EXPECT_EQ(found, 3);
    // Radio buttons of one group share one entry; the first two controls of page 1013 after
    // its group box are such a pair.
    const PageRecord* unit = PageById(1013);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->controls[1].entryId, unit->controls[2].entryId);
    EXPECT_NE(unit->controls[1].controlId, unit->controls[2].controlId);
}

// A link names a control id, looked for on the linking control's page first and then on the
// others, or else the entry id of a group of controls.
TEST(UiPageTableTest, EveryLinkResolves) {
    for (int p = 0; p < kUiPageCount; ++p) {
        const PageRecord& page = Page(p);
        for (int c = 0; c < page.controlCount; ++c) {
            const int linked = page.controls[c].linked;
            // Zero means no link, and a target on the same page settles the matter before the
            // wider search.
            if (linked == 0 || PageHasControl(page, linked)) {
                continue;
            }
            bool elsewhere = false;
            for (int q = 0; q < kUiPageCount && !elsewhere; ++q) {
                elsewhere = PageHasControl(Page(q), linked);
            }
            // The entry lookup is the last resort, tried only when no page has a control with that
            // id.
            EXPECT_TRUE(elsewhere || ModelEntryById(nullptr, static_cast<std::int16_t>(linked)))
                << page.pageId << "/" << page.controls[c].controlId << " links " << linked;
        }
    }
}

TEST(UiPageTableTest, KindsAndDescriptorTypesMatch) {
    const std::set<int> kinds = {1, 2, 4, 21, 22, 23, 41, 42, 43, 47, 48, 49, 50, 61, 63, 81, 82, 84, 105};
    // The kinds each shared descriptor type serves.
    const std::map<int, std::set<int>> descriptorKinds = {
        {1, {2}}, {3, {84}}, {4, {48, 61}}, {5, {21}}, {6, {104}}, {8, {2}}, {9, {21}},
    };
    const UiControlRow* rows = UiControlRows();
    for (int i = 0; i < kUiControlCount; ++i) {
        const UiControlRow& row = rows[i];
        SCOPED_TRACE(testing::Message() << row.pageId << "/" << row.controlId);
        EXPECT_TRUE(kinds.count(row.kind));
        // Type 0 marks a row without a descriptor, so there is no pairing to check.
        if (row.descriptorType == 0) {
            continue;
        }
        if (row.controlId == 2817) {
            // The hidden-function list's descriptor is its own data, not a shared type.
            EXPECT_EQ(row.kind, 49);
            continue;
        }
        auto it = descriptorKinds.find(row.descriptorType);
        // Fatal, because the next check dereferences the iterator.
        ASSERT_NE(it, descriptorKinds.end());
        EXPECT_TRUE(it->second.count(row.kind));
        // Type 8 belongs to the preview picture alone.
        EXPECT_TRUE(row.descriptorType != 8 || row.controlId == 2039);
    }
}

// The records carry the descriptors their rows name: what the kinds read behind the pointer is
// sound (bars step within sense, the repeat buttons step bars of their own page, the hidden-function
// list names the 32 hidden-function switches).
TEST(UiPageTableTest, RecordsCarryTheDescriptorsTheirRowsName) {
    const UiControlRow* rows = UiControlRows();
    // The first page's array is indexed as if it held the records of the whole table. That works
    // only because the pages' arrays lie back to back, as the first test verifies.
    const ControlRecord* records = UiPageTable()->pages[0].controls;
    int scrollBars = 0;
    int repeatButtons = 0;
    for (int i = 0; i < kUiControlCount; ++i) {
        const UiControlRow& row = rows[i];
        const ControlRecord& record = records[i];
        SCOPED_TRACE(testing::Message() << row.pageId << "/" << row.controlId);
        // Stops at the first mismatch, since once records and rows are out of step the later
        // comparisons would pair unrelated controls.
        ASSERT_EQ(record.controlId, static_cast<std::int16_t>(row.controlId));
        // Types 1 and 8 are named in the row yet carry no data, so their records hold null just
        // like those of type 0.
        if (row.descriptorType == 0 || row.descriptorType == 1 || row.descriptorType == 8) {
            EXPECT_EQ(record.descriptor, nullptr);
            continue;
        }
        ASSERT_NE(record.descriptor, nullptr);
        // The first element of a descriptor is its type number, which is what tells the layouts
        // apart.
        EXPECT_EQ(record.descriptor[0], row.descriptorType);
        if (const auto* steps =
                DescriptorAs<ScrollStepsDescriptor>(record.descriptor, kind_descriptor::kScrollSteps)) {
            ++scrollBars;
            EXPECT_GE(steps->lineStep, 1);
            // With a line step of at least 1, the page step is at least 2.
            EXPECT_GT(steps->pageStep, steps->lineStep);
            EXPECT_NE(steps->trackBitmapId, 0);
        }
        if (const auto* repeat =
                DescriptorAs<AutoRepeatDescriptor>(record.descriptor, kind_descriptor::kAutoRepeat)) {
            ++repeatButtons;
            const PageRecord* page = PageById(row.pageId);
            ASSERT_NE(page, nullptr);
            // An empty target list would skip the loop below and pass unchecked.
            ASSERT_GT(repeat->targetCount, 0);
            for (int t = 0; t < repeat->targetCount; ++t) {
                EXPECT_TRUE(PageHasControl(*page, repeat->targets[t].controlId));
                EXPECT_NE(repeat->targets[t].step, 0);
            }
        }
        if (row.controlId == 2817) {
            for (int line = 0; line < 32; ++line) {
                // The list runs from 349 to 380. Its first element is also compared with the row's
                // descriptor type above, so that row has to name 349 as its type.
                EXPECT_EQ(record.descriptor[line], 349 + line);
            }
        }
    }
    // The totals prove that the two conditional blocks above were really entered, and for the
    // expected number of controls.
    EXPECT_EQ(scrollBars, 10);
    EXPECT_EQ(repeatButtons, 2);
}
