// Stand-in of a per-language UI resource library: the string table of one language, generated
// from the library's data file (GRYN_STRING_TABLE names the generated rows), and the dialog
// templates of the pages of the page and control table (the sheets' pages, their sub-dialogs,
// the file dialogs' hook pages and the wait dialog 4006), laid out at build time by pagegen
// (GRYN_PAGE_TEMPLATES names its rows), exported in the resource table format of
// platform/resource_table.h.
#include "platform/resource_table.h"

#include <array>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// A page's template as pagegen lays it out: the dialog's id, style, size and title, and its
// items, kTemplateItems[first] on, count of them.
struct TemplatePage {
    std::uint32_t id;
    std::uint32_t style;
    std::int16_t cx;
    std::int16_t cy;
    const char16_t* title;
    std::size_t first;
    std::size_t count;
};
// An item: its control id, class (a class number, else the class's name), style, place and
// size in dialog units, and caption (empty for none).
struct TemplateItem {
    std::uint16_t id;
    std::uint16_t itemClass;
    const char16_t* className;
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    const char16_t* text;
};

#ifdef GRYN_PAGE_TEMPLATES
#include GRYN_PAGE_TEMPLATES
constexpr std::size_t kPageCount = sizeof(kTemplatePages) / sizeof(kTemplatePages[0]);
constexpr std::size_t kItemCount = sizeof(kTemplateItems) / sizeof(kTemplateItems[0]);
#else
// A library of strings only: no pages (rows that are not counted).
constexpr TemplatePage kTemplatePages[] = {{0, 0, 0, 0, u"", 0, 0}};
constexpr TemplateItem kTemplateItems[] = {{0, 0, nullptr, 0, 0, 0, 0, 0, u""}};
constexpr std::size_t kPageCount = 0;
constexpr std::size_t kItemCount = 0;
#endif

// The pages are listed each once, in ascending order (the dialogs' order in the table), each
// with a title and no more items than a template holds, and their items follow one another.
constexpr bool PagesAreOrdered() {
    std::size_t next = 0;
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const TemplatePage& page = kTemplatePages[i];
        if (!page.title || page.title[0] == 0 || (i > 0 && kTemplatePages[i - 1].id >= page.id) ||
            page.first != next || page.count > kDialogMaxItems) {
            return false;
        }
        next += page.count;
    }
    return next == kItemCount;
}
static_assert(PagesAreOrdered(), "page templates must be ascending, titled and their items in order");

// The bytes of one dialog template: the header, the items, then the title, texts and class names.
class TemplateWriter {
  public:
    explicit TemplateWriter(const TemplatePage& page) {
        bytes_.resize(sizeof(GrynDialogTemplate) + page.count * sizeof(GrynDialogItem));
        GrynDialogTemplate header{kDialogTemplateSignature,
                                  page.style,
                                  0,
                                  0,
                                  page.cx,
                                  page.cy,
                                  0,
                                  0,
                                  static_cast<std::uint32_t>(sizeof(GrynDialogTemplate)),
                                  static_cast<std::uint32_t>(page.count)};
        header.titleChars = Append(page.title, &header.titleOffset);
        std::memcpy(bytes_.data(), &header, sizeof header);
        for (std::size_t i = 0; i < page.count; ++i) {
            const TemplateItem& from = kTemplateItems[page.first + i];
            GrynDialogItem item{from.style,     from.x, from.y, from.cx, from.cy, from.id,
                                from.itemClass, 0,      0,      0,       0};
            item.textChars = Append(from.text, &item.textOffset);
            if (from.className) {
                item.classChars = Append(from.className, &item.classOffset);
            }
            std::memcpy(bytes_.data() + sizeof header + i * sizeof item, &item, sizeof item);
        }
    }
    std::vector<unsigned char> Take() { return std::move(bytes_); }

  private:
    // Appends the text without its terminator; its length, its offset in *offset.
    std::uint32_t Append(const char16_t* text, std::uint32_t* offset) {
        const std::size_t length = std::char_traits<char16_t>::length(text);
        *offset = static_cast<std::uint32_t>(bytes_.size());
        bytes_.resize(bytes_.size() + length * sizeof(char16_t));
        std::memcpy(bytes_.data() + *offset, text, length * sizeof(char16_t));
        return static_cast<std::uint32_t>(length);
    }
    std::vector<unsigned char> bytes_;
};

// The pictures bmpgen draws from prnui1_bitmaps.tsv (GRYN_BITMAPS names the rows), ascending by id.
struct GeneratedBitmap {
    std::uint32_t id;
    const unsigned char* bytes;
    std::size_t size;
};
#ifdef GRYN_BITMAPS
#include GRYN_BITMAPS
constexpr std::size_t kBitmapCount = sizeof(kGeneratedBitmaps) / sizeof(kGeneratedBitmaps[0]);
#else
constexpr GeneratedBitmap kGeneratedBitmaps[] = {{0, nullptr, 0}};
constexpr std::size_t kBitmapCount = 0;
#endif

// The cursors the pages show over what a click changes: the pointing hand (8000) and the hand
// that holds (8001), 32 by 32 pixels.
constexpr std::uint32_t kHandCursorId = 8000;
constexpr std::uint32_t kGrabCursorId = 8001;
constexpr GrynCursor kHandCursor{kCursorSignature, 32, 32, 6, 0, 0};
constexpr GrynCursor kGrabCursor{kCursorSignature, 32, 32, 12, 8, 0};

// The pop-up menu of the preset page's list (20001): one submenu whose items are the maintenance
// (command 20003) and the change (20002), named as the page's two buttons are.
constexpr std::uint32_t kPresetMenuId = 20001;
constexpr std::uint32_t kPresetPage = 1001;
constexpr std::uint16_t kMaintenanceCommand = 20003;
constexpr std::uint16_t kChangeCommand = 20002;
constexpr std::uint16_t kMaintenanceButton = 2002;
constexpr std::uint16_t kChangeButton = 2003;

// The caption of a control of a page's template, "" when there is none.
const char16_t* CaptionOf(std::uint32_t pageId, std::uint16_t controlId) {
    for (std::size_t i = 0; i < kPageCount; ++i) {
        const TemplatePage& page = kTemplatePages[i];
        for (std::size_t j = 0; page.id == pageId && j < page.count; ++j) {
            if (kTemplateItems[page.first + j].id == controlId) {
                return kTemplateItems[page.first + j].text;
            }
        }
    }
    return u"";
}

std::vector<unsigned char> PresetMenu() {
    struct Row {
        std::uint16_t id;
        std::uint16_t flags;
        const char16_t* text;
    };
    const Row rows[] = {{0, kMenuItemPopup | kMenuItemEnd, u"Preset"},
                        {kMaintenanceCommand, 0, CaptionOf(kPresetPage, kMaintenanceButton)},
                        {kChangeCommand, kMenuItemEnd, CaptionOf(kPresetPage, kChangeButton)}};
    constexpr std::size_t kRows = sizeof rows / sizeof rows[0];
    std::vector<unsigned char> bytes(sizeof(GrynMenuTemplate) + kRows * sizeof(GrynMenuItem));
    const GrynMenuTemplate header{kMenuTemplateSignature, sizeof(GrynMenuTemplate), kRows, 0};
    std::memcpy(bytes.data(), &header, sizeof header);
    for (std::size_t i = 0; i < kRows; ++i) {
        const std::size_t length = std::char_traits<char16_t>::length(rows[i].text);
        const GrynMenuItem item{rows[i].id, rows[i].flags, static_cast<std::uint32_t>(bytes.size()),
                                static_cast<std::uint32_t>(length), 0};
        bytes.resize(bytes.size() + length * sizeof(char16_t));
        std::memcpy(bytes.data() + item.textOffset, rows[i].text, length * sizeof(char16_t));
        std::memcpy(bytes.data() + sizeof header + i * sizeof item, &item, sizeof item);
    }
    return bytes;
}

// The library's resources: the cursors first (kind 1), the bitmaps (kind 2), the menu (kind 4), then the
// dialogs (kind 5, by id), then the strings (kind 6): the table's order. Made once, on the first call, and
// kept while the library is loaded.
struct Resources {
    std::vector<std::vector<unsigned char>> dialogs;
    std::vector<unsigned char> menu;
    std::vector<GrynResourceEntry> entries;
    GrynResourceTable table{};

    Resources() {
        entries.push_back(
            GrynResourceEntry{kResourceKindCursor, kHandCursorId, sizeof kHandCursor, 0, &kHandCursor});
        entries.push_back(
            GrynResourceEntry{kResourceKindCursor, kGrabCursorId, sizeof kGrabCursor, 0, &kGrabCursor});
        for (std::size_t i = 0; i < kBitmapCount; ++i) {
            const GeneratedBitmap& row = kGeneratedBitmaps[i];
            entries.push_back(GrynResourceEntry{kResourceKindBitmap, row.id,
                                                static_cast<std::uint32_t>(row.size), 0, row.bytes});
        }
        if (kPageCount > 0) {
            menu = PresetMenu();
            entries.push_back(GrynResourceEntry{kResourceKindMenu, kPresetMenuId,
                                                static_cast<std::uint32_t>(menu.size()), 0, menu.data()});
        }
        dialogs.reserve(kPageCount);
        for (std::size_t i = 0; i < kPageCount; ++i) {
            const TemplatePage& page = kTemplatePages[i];
            dialogs.push_back(TemplateWriter(page).Take());
            entries.push_back(GrynResourceEntry{kResourceKindDialog, page.id,
                                                static_cast<std::uint32_t>(dialogs.back().size()), 0,
                                                dialogs.back().data()});
        }
        for (const StringRow& row : kStrings) {
            const auto length = std::char_traits<char16_t>::length(row.text);
            entries.push_back(GrynResourceEntry{kResourceKindString, row.id,
                                                static_cast<std::uint32_t>(length * sizeof(char16_t)), 0,
                                                row.text});
        }
        table = GrynResourceTable{kResourceTableSignature, kResourceTableVersion, sizeof(GrynResourceEntry),
                                  static_cast<std::uint32_t>(entries.size()), entries.data()};
    }
};

} // namespace

// The library's resource table; it lives as long as the library is loaded.
extern "C" __attribute__((visibility("default"))) const GrynResourceTable* GrynGetResourceTable() {
    static const Resources resources;
    return &resources.table;
}
