// Stand-in of a per-language UI resource library: the string table of one language, generated
// from the library's data file (GRYN_STRING_TABLE names the generated rows), and the dialogs the
// user-interface library builds from the library (the sheets' pages, from the page data file that
// GRYN_PAGE_TABLE names, and the modeless wait dialog 4006), exported in the resource table format
// of platform/resource_table.h.
#include "platform/resource_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct StringRow {
    std::uint32_t id;
    const char16_t* text;
};

constexpr StringRow kStrings[] = {
#include GRYN_STRING_TABLE
};
constexpr std::size_t kStringCount = sizeof(kStrings) / sizeof(kStrings[0]);

// The data file lists each id once, in ascending order, with a text that is not empty: the
// order the table's lookups rely on.
constexpr bool RowsAreOrdered() {
    for (std::size_t i = 0; i < kStringCount; ++i) {
        if (!kStrings[i].text || kStrings[i].text[0] == 0 ||
            (i > 0 && kStrings[i - 1].id >= kStrings[i].id)) {
            return false;
        }
    }
    return true;
}
static_assert(RowsAreOrdered(), "string rows must be non-empty, with ids strictly ascending");

// The wait dialog: a small visible pop-up whose one static text (5005) the caller fills in; its
// title is set by the caller too. The same in every language.
constexpr std::uint32_t kWaitDialogId = 4006;
constexpr std::uint16_t kWaitTextId = 5005;
constexpr std::uint32_t kPopupVisibleCaption = 0x80000000u | 0x10000000u | 0x00C00000u;
constexpr std::uint32_t kChildVisible = 0x40000000u | 0x10000000u;
constexpr char16_t kWaitTitle[] = u"Please wait";
constexpr char16_t kWaitText[] = u"...";
constexpr std::uint32_t kWaitTitleChars = sizeof(kWaitTitle) / 2 - 1;
constexpr std::uint32_t kWaitTextChars = sizeof(kWaitText) / 2 - 1;

struct WaitDialogData {
    GrynDialogTemplate dialog;
    GrynDialogItem text;
    char16_t title[kWaitTitleChars];
    char16_t textChars[kWaitTextChars];
};

template <std::size_t N> constexpr void CopyChars(char16_t (&to)[N], const char16_t* from) {
    for (std::size_t i = 0; i < N; ++i) {
        to[i] = from[i];
    }
}

constexpr WaitDialogData MakeWaitDialog() {
    WaitDialogData data{};
    data.dialog = GrynDialogTemplate{kDialogTemplateSignature,
                                     kPopupVisibleCaption,
                                     0,
                                     0,
                                     200,
                                     50,
                                     static_cast<std::uint32_t>(offsetof(WaitDialogData, title)),
                                     kWaitTitleChars,
                                     static_cast<std::uint32_t>(offsetof(WaitDialogData, text)),
                                     1};
    data.text = GrynDialogItem{kChildVisible,
                               10,
                               15,
                               180,
                               20,
                               kWaitTextId,
                               kDialogItemStatic,
                               static_cast<std::uint32_t>(offsetof(WaitDialogData, textChars)),
                               kWaitTextChars};
    CopyChars(data.title, kWaitTitle);
    CopyChars(data.textChars, kWaitText);
    return data;
}
constexpr WaitDialogData kWaitDialog = MakeWaitDialog();

// The sheets' pages: a child dialog of the page's size with its title and no controls yet (the
// page and control table fills them in later). None in a library without a page table.
struct PageRow {
    std::uint32_t id;
    std::int16_t cx;
    std::int16_t cy;
    const char16_t* title;
};
constexpr PageRow kPageRows[] = {
#ifdef GRYN_PAGE_TABLE
#include GRYN_PAGE_TABLE
#else
    {0, 0, 0, nullptr}, // no pages: a row that is not counted
#endif
};
#ifdef GRYN_PAGE_TABLE
constexpr std::size_t kPageCount = sizeof(kPageRows) / sizeof(kPageRows[0]);
#else
constexpr std::size_t kPageCount = 0;
#endif
constexpr std::size_t kMaxPageTitle = 40;
constexpr std::uint32_t kChildCaption = 0x40000000u | 0x00C00000u;

struct PageDialogData {
    GrynDialogTemplate dialog;
    char16_t title[kMaxPageTitle];
};

// The pages are listed each once, in ascending order below the wait dialog (the dialogs' order in
// the table), with a title that fits.
constexpr bool PagesAreOrdered() {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const std::size_t length = std::char_traits<char16_t>::length(kPageRows[i].title);
        if (length == 0 || length >= kMaxPageTitle || kPageRows[i].id >= kWaitDialogId ||
            (i > 0 && kPageRows[i - 1].id >= kPageRows[i].id)) {
            return false;
        }
    }
    return true;
}
static_assert(PagesAreOrdered(), "page rows must be ascending below 4006, with titles that fit");

constexpr std::array<PageDialogData, kPageCount> MakePages() {
    std::array<PageDialogData, kPageCount> pages{};
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const PageRow& row = kPageRows[i];
        const auto length = static_cast<std::uint32_t>(std::char_traits<char16_t>::length(row.title));
        pages[i].dialog = GrynDialogTemplate{kDialogTemplateSignature,
                                             kChildCaption,
                                             0,
                                             0,
                                             row.cx,
                                             row.cy,
                                             static_cast<std::uint32_t>(offsetof(PageDialogData, title)),
                                             length,
                                             static_cast<std::uint32_t>(sizeof(GrynDialogTemplate)),
                                             0};
        for (std::uint32_t c = 0; c < length; ++c) {
            pages[i].title[c] = row.title[c];
        }
    }
    return pages;
}
constexpr std::array<PageDialogData, kPageCount> kPages = MakePages();

// The dialogs first (kind 5: the pages, then the wait dialog), then the strings (kind 6): the
// table's order.
constexpr std::size_t kEntryCount = kPageCount + 1 + kStringCount;

constexpr std::array<GrynResourceEntry, kEntryCount> MakeEntries() {
    std::array<GrynResourceEntry, kEntryCount> entries{};
    for (std::size_t i = 0; i < kPageCount; ++i) {
        entries[i] =
            GrynResourceEntry{kResourceKindDialog, kPageRows[i].id, sizeof(PageDialogData), 0, &kPages[i]};
    }
    entries[kPageCount] =
        GrynResourceEntry{kResourceKindDialog, kWaitDialogId, sizeof(WaitDialogData), 0, &kWaitDialog};
    for (std::size_t i = 0; i < kStringCount; ++i) {
        const auto length = std::char_traits<char16_t>::length(kStrings[i].text);
        entries[kPageCount + 1 + i] =
            GrynResourceEntry{kResourceKindString, kStrings[i].id,
                              static_cast<std::uint32_t>(length * sizeof(char16_t)), 0, kStrings[i].text};
    }
    return entries;
}

constexpr std::array<GrynResourceEntry, kEntryCount> kEntries = MakeEntries();
constexpr GrynResourceTable kTable{kResourceTableSignature, kResourceTableVersion, sizeof(GrynResourceEntry),
                                   static_cast<std::uint32_t>(kEntryCount), kEntries.data()};

} // namespace

// The library's resource table; it lives as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const GrynResourceTable* GrynGetResourceTable() {
    return &kTable;
}
