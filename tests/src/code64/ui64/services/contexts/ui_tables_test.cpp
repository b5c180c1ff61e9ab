// The user-interface library's constant tables: what each must keep against the pages and
// controls of the property sheets, the field dictionary, the model entries and the value names.
#include "contexts/ui_tables.h"

#include "names/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/engine/ui.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace gryn::ui;

namespace {

// More rows than any of the tables has: a walk that finds no end row stops here.
constexpr int kWalkLimit = 1000;

// The pages of the property sheets, in the order of the page table.
constexpr std::uint16_t kPageIds[] = {
    1001, 1002, 1003, 1004, 1042, 1005, 1006, 1010, 1011, 1009, 1008, 1015, 1007, 1012, 1013, 1014,
    1016, 1017, 1018, 1019, 1020, 1021, 1038, 4004, 1029, 1022, 1023, 1024, 1030, 1034, 1035, 1036,
    1037, 1039, 1040, 1041, 1031, 1043, 1044, 4014, 4015, 4016, 4017, 4013, 4018, 4019, 4020, 4021,
    4022, 4023, 4024, 4025, 4026, 4027, 4028, 4029, 4030, 4031, 4032, 4033, 4034, 1065, 1032, 1033,
    1025, 1026, 1027, 1028, 4005, 4006, 4001, 4002, 4003, 4007, 4008, 4009, 4010, 4011, 4012,
};

// The controls of the owner-drawn kinds (image list, combo box with icons, check list, preset
// list) on each page that has any, as the page and control table lists them.
struct PageControls {
    std::uint16_t page;
    std::vector<std::uint16_t> controls;
};
const PageControls kOwnerDrawnControls[] = {
    {1001, {2001, 2009, 2007, 2011, 2017, 2023, 2032, 2013}},
    {1002, {2036, 2041, 2044, 2017, 2053, 2070, 2064, 2007, 2066}},
    {1003, {2078, 2083, 2085, 2466, 2087, 2467, 2089}},
    {1004, {2095, 2100, 2476, 2102, 2477, 2895}},
    {1042, {2713, 2813}},
    {1005, {2109, 2117}},
    {1006, {3027, 2134, 2135}},
    {1010, {2152}},
    {1011, {2164, 2617, 2168, 2170}},
    {1009, {2385, 2384}},
    {1007, {2139}},
    {1017, {2217, 2364}},
    {1021, {2632, 2256, 2260, 2709, 2572, 2574, 2251, 2253, 2258, 2278}},
    {4004, {2385, 2384}},
    {1029, {2303, 2885}},
    {1022, {2305, 2314, 2316, 2318, 2320}},
    {1023, {2334}},
    {1024, {2647, 2653, 2655, 2658, 2660, 2663, 2665, 3184, 2349}},
    {1030, {2440, 2861}},
    {1034, {2485, 2484}},
    {1035, {2491}},
    {1041, {2697}},
    {1031, {2443, 2863}},
    {1043, {2752, 2865}},
    {1044, {2781, 2771, 2867, 2791, 2800}},
    {4014, {2846, 2855}},
    {4015, {1121, 1137}},
    {4016, {2921, 2912, 2914}},
    {4017, {2937, 2941, 2948, 2950, 2958}},
    {4024, {3029}},
    {4028, {3100, 3105}},
    {4030, {3112, 3138, 3132, 3134}},
    {4031, {3148}},
    {4034, {3223, 3227, 3225}},
    {1065, {2817}},
    {1033, {2457}},
    {4001, {1121, 1137}},
    {4002, {1121, 1137}},
    {4003, {1121, 1137}},
    {4007, {1121, 1137}},
    {4008, {1121, 1137}},
    {4009, {1121, 1137}},
    {4010, {2256, 2572, 2574}},
};

// The item sizes the sheets' description gives for particular controls; every other
// owner-drawn control measures 16 x 14.
struct SizeClass {
    std::int16_t width;
    std::int16_t height;
    std::vector<std::uint16_t> controls;
};
const SizeClass kSizeClasses[] = {
    {16, 16, {2164, 2364, 2384, 2385, 2572, 2574, 2752, 2800, 2813, 2817}},
    {108, 107, {2001, 2139}},
    {77, 78, {2085, 2466}},
    {91, 51, {2087, 2467}},
    {49, 42, {2100, 2102, 2476, 2477}},
    {42, 42, {2134, 2457}},
    {0, 0, {1121, 1137}},
};

std::set<std::uint16_t> OwnerDrawnControlIds() {
    std::set<std::uint16_t> ids;
    for (const PageControls& page : kOwnerDrawnControls) {
        ids.insert(page.controls.begin(), page.controls.end());
    }
    return ids;
}

// The rows of the owner-drawn item sizes before their end row.
std::vector<OwnerDrawItemSize> SizeRows() {
    std::vector<OwnerDrawItemSize> rows;
    for (const OwnerDrawItemSize* row = GetOwnerDrawItemSizes(); row->control != 0; ++row) {
        if (rows.size() == kWalkLimit) {
            ADD_FAILURE() << "no end row";
            break;
        }
        rows.push_back(*row);
    }
    return rows;
}

// The size the sheets take for a control: its first row, as their linear search finds it.
const OwnerDrawItemSize* FindSize(std::uint16_t control) {
    for (const OwnerDrawItemSize* row = GetOwnerDrawItemSizes(); row->control != 0; ++row) {
        if (row->control == control) {
            return row;
        }
    }
    return nullptr;
}

TEST(UiTablesTest, OwnerDrawnItemSizesCoverTheOwnerDrawnControlsOfThePages) {
    std::size_t records = 0;
    for (const PageControls& page : kOwnerDrawnControls) {
        records += page.controls.size();
    }
    ASSERT_EQ(records, 131u) << "the owner-drawn control records of the pages";
    const std::set<std::uint16_t> ownerDrawn = OwnerDrawnControlIds();

    // Every row names an owner-drawn control of a page; only 1121 and 1137 have a second row,
    // which their first (0 x 0) row hides.
    std::set<std::uint16_t> seen;
    std::set<std::uint16_t> twice;
    for (const OwnerDrawItemSize& row : SizeRows()) {
        EXPECT_TRUE(ownerDrawn.count(row.control)) << "row of control " << row.control;
        if (!seen.insert(row.control).second) {
            twice.insert(row.control);
        }
    }
    EXPECT_EQ(twice, (std::set<std::uint16_t>{1121, 1137}));

    // Every owner-drawn control has a row, and its first row gives the described size.
    std::map<std::uint16_t, std::pair<std::int16_t, std::int16_t>> described;
    for (const SizeClass& size : kSizeClasses) {
        for (std::uint16_t control : size.controls) {
            EXPECT_TRUE(ownerDrawn.count(control)) << "described control " << control;
            described[control] = {size.width, size.height};
        }
    }
    for (std::uint16_t control : ownerDrawn) {
        SCOPED_TRACE(control);
        const OwnerDrawItemSize* row = FindSize(control);
        ASSERT_NE(row, nullptr);
        const auto it = described.find(control);
        const auto expected =
            it != described.end() ? it->second : std::make_pair<std::int16_t, std::int16_t>(16, 14);
        EXPECT_EQ(std::make_pair(row->width, row->height), expected);
    }
}

// The name of the option that stands for the field's value, from the value names; null when
// no option does.
const char* OptionNameOf(std::uint16_t field, std::uint32_t value) {
    for (const SymbolTable* table : {GetSymbolTable1(), GetSymbolTable2()}) {
        for (int i = 0; i < table->count; ++i) {
            const SymbolRow& row = table->rows[i];
            if (FieldNumber(row.fieldId) == field && row.flags != 0 && (row.storedValue & 0xFFFF) == value) {
                return row.name;
            }
        }
    }
    return nullptr;
}

TEST(UiTablesTest, NupChoicesAreTheKindsOfTheNupLayouts) {
    std::uint32_t count = 0;
    const NupChoice* rows = GetNupChoiceTable(&count);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(GetNupChoiceTable(nullptr), rows);
    // A row's kind is its number; kind 0 prints one page on a sheet, and every other kind is the
    // value of the N-up kind setting whose option is named after its pages per sheet.
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].kind, i);
        if (rows[i].kind == 0) {
            EXPECT_EQ(rows[i].pagesPerSheet, 1u);
            continue;
        }
        const char* option = OptionNameOf(FieldNumber(FieldId::vdmNUPPOSTKind), rows[i].kind);
        ASSERT_NE(option, nullptr);
        EXPECT_STREQ(option, ("IDS_NUP_" + std::to_string(rows[i].pagesPerSheet) + "IN1").c_str());
    }
}

TEST(UiTablesTest, OnlyTheStatusAndVersionDialogsLeaveTheParentSheetAlone) {
    ASSERT_EQ(std::size(kPageIds), 79u);
    for (std::uint16_t page : kPageIds) {
        EXPECT_EQ(PageNeedsParentRefresh(page), page == 1020 || page == 1025 ? 0 : 1) << page;
    }
    EXPECT_EQ(PageNeedsParentRefresh(0), 1);
    EXPECT_EQ(PageNeedsParentRefresh(0xFFFF), 1);
}

// The controls that show the linked fields, as the page and control table lists them: page,
// dialog control and the model entry the control is bound by.
struct LinkedControl {
    std::uint16_t page;
    std::uint16_t control;
    const char* entry;
};
constexpr LinkedControl kLinkedControls[] = {
    {1002, 2007, "VPD_IDC_PRESET_CHOICE_SOURCETRAY2"},
    {1002, 2064, "VPD_IDC_BASIC_CHOICE_MEDIATYPE"},
    {1002, 2066, "VPD_IDC_BASIC_CHOICE_OUTPUT"},
    {1002, 2017, "VPD_IDC_PRESET_CHOICE_PAPERSIZE2"},
    {1002, 2053, "VPD_IDC_BASIC_CHOICE_PRINTSIZE"},
    {1002, 2041, "VPD_IDC_BASIC_CHOICE_PRINT_TYPE"},
    {1042, 2071, "VPD_IDC_BASIC_CHOICE_COVER2"},
    {1042, 2073, "VPD_IDC_BASIC_CHOICE_MARKPAPER2"},
    {1038, 2633, "VPD_RADIOLIST_16"},
    {1038, 2635, "VPD_RADIOLIST_17"},
    {1001, 2001, "VPD_IDC_PRESET_ICONLIST"},
};

TEST(UiTablesTest, FieldOptionLinksNameAControlThatShowsTheField) {
    const FieldOptionLinkUi* links = GetFieldOptionLinksUi();
    EXPECT_EQ(GetFieldOptionLinksUi(), links);
    std::vector<FieldOptionLinkUi> rows;
    for (const FieldOptionLinkUi* row = links; row->field != 0; ++row) {
        ASSERT_LT(rows.size(), static_cast<std::size_t>(kWalkLimit)) << "no end row";
        rows.push_back(*row);
    }
    ASSERT_EQ(rows.size(), 11u);
    ASSERT_EQ(GetFieldOptionLinkCount(), 11);

    const std::set<std::uint16_t> pages(std::begin(kPageIds), std::end(kPageIds));
    std::set<std::uint16_t> fields;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const FieldOptionLinkUi& row = rows[i];
        SCOPED_TRACE(testing::Message()
                     << "field " << row.field << " page " << row.page << " control " << row.control);
        // The engine's own rows, one row per field (a field is looked up by its id).
        std::uint16_t engine[3] = {};
        ASSERT_TRUE(GetFieldOptionLinkRow(static_cast<int>(i), engine));
        EXPECT_EQ(engine[0], row.field);
        EXPECT_EQ(engine[1], row.page);
        EXPECT_EQ(engine[2], row.control);
        EXPECT_TRUE(fields.insert(row.field).second) << "a second row of the field";
        // The page is a page of the sheets, and the control on it is bound to the same field.
        EXPECT_TRUE(pages.count(row.page));
        const LinkedControl* shown = nullptr;
        for (const LinkedControl& c : kLinkedControls) {
            if (c.page == row.page && c.control == row.control) {
                shown = &c;
            }
        }
        ASSERT_NE(shown, nullptr) << "no such control on the page";
        const ModelEntry* entry = ModelEntryByName(nullptr, shown->entry);
        ASSERT_NE(entry, nullptr) << shown->entry;
        EXPECT_EQ(FieldNumber(entry->fieldId), row.field) << shown->entry;
    }
}

} // namespace
