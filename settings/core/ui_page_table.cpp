// The page and control tables turned into records while compiling.
//
// Every entry name is looked up in the model-entry table at compile time; a name that is not a
// model entry, a control row on no page, or a page whose control count differs from its rows
// stops the build, naming the offending row or page by its index.
#include "settings/core/ui_page_table.h"

#include "settings/core/ui_control_rows.h"

#include "settings/core/public/fields.h"
#include "settings/core/ui_kind_descriptors.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

struct PageSource {
    std::uint16_t pageId;
    const char* name;
    std::uint16_t flags;
    std::uint32_t helpId;
    std::int16_t controlCount;
};
struct EntrySource {
    FieldId fieldId;
    std::int16_t entryId;
    const char* name;
};

constexpr PageSource kPageSource[] = {
#include "tables/ui_pages.inc"
};
constexpr EntrySource kEntrySource[] = {
#include "tables/model_entries.inc"
};

static_assert(std::size(kPageSource) == kUiPageCount, "the page table must hold 79 pages");

constexpr int kNone = -1;

using ui_control_rows::kControlRows;

// Index of the model entry of that name, or kNone. The search starts at a hint and wraps: the
// controls of a page stand together in the entry table, so the previous hit is a close start.
constexpr int FindEntry(const char* name, int hint) {
    if (!name) {
        return kNone;
    }
    constexpr int count = static_cast<int>(std::size(kEntrySource));
    const std::string_view wanted(name);
    for (int step = 0; step < count; ++step) {
        const int i = (hint + step) % count;
        if (wanted == kEntrySource[i].name) {
            return i;
        }
    }
    return kNone;
}

// Model-entry index of each control row, or kNone.
constexpr std::array<int, kUiControlCount> kControlEntries = [] {
    std::array<int, kUiControlCount> entries{};
    int hint = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = FindEntry(kControlRows[i].name, hint);
        hint = entries[i] == kNone ? hint : entries[i];
    }
    return entries;
}();

// Model-entry index of each page, or kNone.
constexpr std::array<int, kUiPageCount> kPageEntries = [] {
    std::array<int, kUiPageCount> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = FindEntry(kPageSource[i].name, 0);
    }
    return entries;
}();

// Index of the first row where the check fails, or kNone.
constexpr int kFirstUnresolvedControl = [] {
    for (int i = 0; i < kUiControlCount; ++i) {
        if (kControlEntries[i] == kNone ||
            FieldNumber(kEntrySource[kControlEntries[i]].fieldId) != kControlRows[i].fieldId) {
            return i;
        }
    }
    return kNone;
}();
constexpr int kFirstUnresolvedPage = [] {
    for (int i = 0; i < kUiPageCount; ++i) {
        if (kPageEntries[i] == kNone) {
            return i;
        }
    }
    return kNone;
}();

// First row of each page's controls; the rows of a page stand together, pages in table order.
// kNone for the whole table when the rows do not follow the pages and their counts.
constexpr std::array<int, kUiPageCount + 1> kPageStarts = [] {
    std::array<int, kUiPageCount + 1> starts{};
    int row = 0;
    for (int page = 0; page < kUiPageCount; ++page) {
        starts[page] = row;
        for (int n = 0; n < kPageSource[page].controlCount; ++n, ++row) {
            if (row >= kUiControlCount || kControlRows[row].pageId != kPageSource[page].pageId) {
                starts.fill(kNone);
                starts[0] = page; // the page whose rows do not match
                return starts;
            }
        }
    }
    starts[kUiPageCount] = row;
    return starts;
}();
constexpr int kFirstMiscountedPage = kPageStarts[kUiPageCount] == kUiControlCount ? kNone : kPageStarts[0];

// Checks whose failure names the index (from 0, in data-row order) of the first control row or
// page at fault in the type of the error.
template <int kIndex> struct ControlRowWithUnknownEntryOrWrongField;
template <> struct ControlRowWithUnknownEntryOrWrongField<kNone> {};
template <int kIndex> struct PageWithUnknownEntry;
template <> struct PageWithUnknownEntry<kNone> {};
template <int kIndex> struct PageWhoseRowsDoNotMatchItsControlCount;
template <> struct PageWhoseRowsDoNotMatchItsControlCount<kNone> {};
[[maybe_unused]] constexpr ControlRowWithUnknownEntryOrWrongField<kFirstUnresolvedControl> kControlCheck{};
[[maybe_unused]] constexpr PageWithUnknownEntry<kFirstUnresolvedPage> kPageCheck{};
[[maybe_unused]] constexpr PageWhoseRowsDoNotMatchItsControlCount<kFirstMiscountedPage> kCountCheck{};

// Index of the first control row whose descriptor does not begin with the type word its row
// names (the sample picture's and the preview's, types 1 and 8, come from the pages' set-up), or
// that has a descriptor its row does not name; kNone when all agree.
constexpr int kFirstMismatchedDescriptor = [] {
    for (int i = 0; i < kUiControlCount; ++i) {
        const UiControlRow& row = kControlRows[i];
        const int entry = ui_descriptors::DescriptorRow(row.pageId, row.controlId);
        const bool fromSetUp = row.descriptorType == 1 || row.descriptorType == 8;
        if (fromSetUp ? entry >= 0 : (row.descriptorType == 0) != (entry < 0)) {
            return i;
        }
        if (entry >= 0 && ui_descriptors::kControlDescriptors[entry].words[0] != row.descriptorType) {
            return i;
        }
    }
    return kNone;
}();
template <int kIndex> struct ControlRowWhoseDescriptorDiffersFromItsType;
template <> struct ControlRowWhoseDescriptorDiffersFromItsType<kNone> {};
[[maybe_unused]] constexpr ControlRowWhoseDescriptorDiffersFromItsType<kFirstMismatchedDescriptor>
    kDescriptorCheck{};

constexpr std::array<ControlRecord, kUiControlCount> kControlRecords = [] {
    std::array<ControlRecord, kUiControlCount> records{};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const UiControlRow& row = kControlRows[i];
        records[i] = ControlRecord{.entryId = kEntrySource[kControlEntries[i]].entryId,
                                   .controlId = static_cast<std::int16_t>(row.controlId),
                                   .kind = row.kind,
                                   .tipStringId = row.tip,
                                   .messageStringId = row.message,
                                   .linked = row.linked,
                                   .action = row.action,
                                   .descriptor = ui_descriptors::DescriptorOf(row.pageId, row.controlId),
                                   .flags = row.units ? kControlFlagDisplayUnits : 0u};
    }
    return records;
}();

constinit std::array<ControlRecord, kUiControlCount> gControls = kControlRecords;

constexpr std::array<PageRecord, kUiPageCount> MakePages() {
    std::array<PageRecord, kUiPageCount> pages{};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const PageSource& page = kPageSource[i];
        pages[i] = PageRecord{.pageId = static_cast<std::int16_t>(page.pageId),
                              .entryId = kEntrySource[kPageEntries[i]].entryId,
                              .flags = page.flags,
                              .name = page.name,
                              .helpId = page.helpId,
                              .controls = gControls.data() + kPageStarts[i],
                              .controlCount = page.controlCount};
    }
    return pages;
}

constinit std::array<PageRecord, kUiPageCount> gPages = MakePages();
constinit PageVector gPageVector{kUiPageCount, gPages.data()};

} // namespace

PageVector* UiPageTable() {
    return &gPageVector;
}
