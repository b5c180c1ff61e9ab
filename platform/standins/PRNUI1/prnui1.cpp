// Stand-in of a per-language UI resource library: the string table of one language, generated
// from the library's data file (GRYN_STRING_TABLE names the generated rows), and the dialogs the
// user-interface library builds from the library (the modeless wait dialog 4006), exported in
// the resource table format of platform/resource_table.h.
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

// The dialogs first (kind 5), then the strings (kind 6): the table's order.
constexpr std::size_t kEntryCount = 1 + kStringCount;

constexpr std::array<GrynResourceEntry, kEntryCount> MakeEntries() {
    std::array<GrynResourceEntry, kEntryCount> entries{};
    entries[0] =
        GrynResourceEntry{kResourceKindDialog, kWaitDialogId, sizeof(WaitDialogData), 0, &kWaitDialog};
    for (std::size_t i = 0; i < kStringCount; ++i) {
        const auto length = std::char_traits<char16_t>::length(kStrings[i].text);
        entries[1 + i] =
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
