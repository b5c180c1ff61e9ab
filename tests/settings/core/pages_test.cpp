// Lookups of property pages and their controls.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "settings/core/name_tables.h"
#include "settings/core/pages.h"

using gryn::test::ContextShell;

// Checks the lookups of property pages by id and name and of controls by index, control id, model
// entry id and entry name. The context points to a vector of two page records, each with its own
// control array. The searches return pointers into these arrays, or null when nothing matches.
// Page names are compared with regard to case.
TEST(PageLookupTest, PagesAndControls) {
    // A search by entry name turns the name into an entry id first, so the control has to carry
    // the id from the static table.
    const ModelEntry* preset = ModelEntryByName(nullptr, "VPD_IDC_PRESET_BUTTON_CHANGE");
    ASSERT_NE(preset, nullptr);
    // Control id 2003 is on both pages, which shows the search order and the limit to one page.
    ControlRecord basic[] = {{100, 2001}, {preset->entryId, 2002}, {101, 2003}};
    ControlRecord layout[] = {{102, 2003}, {103, 2004}};
    PageRecord pages[] = {{.pageId = 4001, .name = "Basic", .controls = basic, .controlCount = 3},
                          {.pageId = 4002, .name = "Layout", .controls = layout, .controlCount = 2}};
    PageVector vector{2, pages};
    ContextShell shell(nullptr);
    shell.context.pages = &vector;
    SettingsContext* c = shell.get();

    EXPECT_EQ(FindPageById(c, 4002), &pages[1]);
    EXPECT_EQ(FindPageById(c, 4003), nullptr);
    EXPECT_EQ(FindPageByName(c, "Layout"), &pages[1]);
    EXPECT_EQ(FindPageByName(c, "layout"), nullptr);
    EXPECT_EQ(FindPageByName(nullptr, "Layout"), nullptr); // the template has no pages
    EXPECT_EQ(GetPageControl(&pages[0], 2), &basic[2]);
    EXPECT_EQ(GetPageControl(&pages[0], 3), nullptr);
    EXPECT_EQ(GetPageControl(&pages[0], -1), nullptr);
    EXPECT_EQ(GetPageControl(nullptr, 0), nullptr);
    // Without a page every page is searched in order; with one only that page.
    EXPECT_EQ(FindControlById(c, nullptr, 2003), &basic[2]);
    EXPECT_EQ(FindControlById(c, &pages[1], 2003), &layout[0]);
    EXPECT_EQ(FindControlById(c, &pages[1], 2001), nullptr);
    EXPECT_EQ(FindControlByEntry(c, nullptr, 103), &layout[1]);
    EXPECT_EQ(FindControlByEntryName(c, nullptr, "VPD_IDC_PRESET_BUTTON_CHANGE"), &basic[1]);
    EXPECT_EQ(FindControlByEntryName(c, nullptr, "no such entry"), nullptr);
}
