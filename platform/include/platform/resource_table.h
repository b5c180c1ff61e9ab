// The resource table of our resource libraries: the data format in which a library carries its
// strings (and, later, its dialogs and pictures) for the platform's resource functions.
//
// A resource library is an ordinary shared library that exports one C function,
//     const GrynResourceTable* GrynGetResourceTable(void);
// answering a table that lives as long as the library is loaded. The table:
//   signature   kResourceTableSignature ("GRRT" read as a little-endian word)
//   version     kResourceTableVersion (1)
//   entrySize   the bytes of one entry; a reader steps through the entries by this size and
//               reads only the members it knows, so a later version may add members at the end
//               of an entry (entrySize grows) without breaking older readers
//   count       the number of entries (at most kResourceTableMaxEntries)
//   entries     the first entry
// Each entry names one resource:
//   kind        the resource kind, numbered as the Windows resource types (kResourceKindCursor
//               1, kResourceKindDialog 5, kResourceKindString 6; later kinds: 2 bitmap, ...)
//   id          the resource id within its kind
//   size        bytes of the data (at most kResourceTableMaxSize)
//   data        the bytes; for a string its UTF-16 code units without a terminator (size is
//               twice the length; an odd size is not a string); for a dialog a
//               GrynDialogTemplate (below); for a cursor a GrynCursor (below); for a bitmap
//               (kResourceKindBitmap) a 40-byte information header, its colours and its bits
// Entries are sorted by kind, then id, with no two entries of the same kind and id; lookups are
// binary searches, so a table out of order only makes some lookups fail. A reader refuses a
// table whose header does not match (wrong signature or version, an entry size smaller than
// version 1's, too many entries) and an entry whose data is null with a non-zero size.
#pragma once

#include <cstdint>

constexpr std::uint32_t kResourceTableSignature = 0x54525247; // 'G' 'R' 'R' 'T'
constexpr std::uint32_t kResourceTableVersion = 1;
constexpr std::uint32_t kResourceTableMaxEntries = 1u << 20;
constexpr std::uint32_t kResourceTableMaxSize = 1u << 24;
constexpr std::uint32_t kResourceKindString = 6;
constexpr std::uint32_t kResourceKindDialog = 5;
constexpr std::uint32_t kResourceKindCursor = 1;
constexpr std::uint32_t kResourceKindBitmap = 2;
constexpr std::uint32_t kResourceKindMenu = 4;
// The name of the function a resource library exports.
constexpr char kResourceTableExport[] = "GrynGetResourceTable";

struct GrynResourceEntry {
    std::uint32_t kind;
    std::uint32_t id;
    std::uint32_t size;
    std::uint32_t reserved; // 0
    const void* data;
};
static_assert(sizeof(GrynResourceEntry) == 24);

struct GrynResourceTable {
    std::uint32_t signature;
    std::uint32_t version;
    std::uint32_t entrySize;
    std::uint32_t count;
    const GrynResourceEntry* entries;
};
static_assert(sizeof(GrynResourceTable) == 24);

using GrynGetResourceTableProc = const GrynResourceTable* (*)();

// A dialog template (kind kResourceKindDialog): the header at the start of the data, then its
// items and texts anywhere inside the data, named by byte offsets from the data's start. Texts
// are UTF-16 without a terminator; positions and sizes are dialog units. A reader refuses a
// template whose signature differs, or whose items or texts do not lie wholly inside the data.
constexpr std::uint32_t kDialogTemplateSignature = 0x4C445247; // 'G' 'R' 'D' 'L'
constexpr std::uint32_t kDialogMaxItems = 1024;
// The classes of dialog items, numbered as the system's predefined class atoms; an item of
// another class (a common control) names it by its class text instead.
constexpr std::uint16_t kDialogItemButton = 0x80;
constexpr std::uint16_t kDialogItemEdit = 0x81;
constexpr std::uint16_t kDialogItemStatic = 0x82;
constexpr std::uint16_t kDialogItemListBox = 0x83;
constexpr std::uint16_t kDialogItemScrollBar = 0x84;
constexpr std::uint16_t kDialogItemComboBox = 0x85;

struct GrynDialogTemplate {
    std::uint32_t signature; // kDialogTemplateSignature
    std::uint32_t style;     // window style bits of the dialog (WS_VISIBLE 0x10000000 shows it)
    std::int16_t x, y, cx, cy;
    std::uint32_t titleOffset;
    std::uint32_t titleChars;
    std::uint32_t itemsOffset; // itemCount GrynDialogItem records, one after the other
    std::uint32_t itemCount;
};
static_assert(sizeof(GrynDialogTemplate) == 32);

struct GrynDialogItem {
    std::uint32_t style;
    std::int16_t x, y, cx, cy;
    std::uint16_t id;
    std::uint16_t itemClass; // kDialogItem*; read only when classChars is 0
    std::uint32_t textOffset;
    std::uint32_t textChars;
    std::uint32_t classOffset; // the class's name ("msctls_updown32", ...), classChars long
    std::uint32_t classChars;
};
static_assert(sizeof(GrynDialogItem) == 32);

// A cursor (kind kResourceKindCursor): its size in pixels and the hot spot, the pixel that points.
// A reader refuses a cursor whose signature differs, whose size is not 1 to 256 pixels each way
// or whose hot spot lies outside it.
constexpr std::uint32_t kCursorSignature = 0x52435247; // 'G' 'R' 'C' 'R'
struct GrynCursor {
    std::uint32_t signature; // kCursorSignature
    std::int16_t cx, cy;
    std::int16_t hotX, hotY;
    std::uint32_t reserved; // 0
};
static_assert(sizeof(GrynCursor) == 16);

// A menu (kind kResourceKindMenu): the header, then its items one after the other, each level's
// items in order. An item flagged kMenuItemPopup opens a submenu whose items follow it directly;
// the last item of each level is flagged kMenuItemEnd. Texts are UTF-16 without a terminator,
// named by byte offsets from the data's start. A reader refuses a menu whose signature differs,
// whose items or texts do not lie wholly inside the data, whose levels do not all end (or end
// before the last item), or that nests deeper than kMenuMaxDepth.
constexpr std::uint32_t kMenuTemplateSignature = 0x4E4D5247; // 'G' 'R' 'M' 'N'
constexpr std::uint32_t kMenuMaxItems = 1024;
constexpr std::uint32_t kMenuMaxDepth = 8;
constexpr std::uint16_t kMenuItemGrayed = 0x0001;
constexpr std::uint16_t kMenuItemPopup = 0x0010;
constexpr std::uint16_t kMenuItemEnd = 0x0080;

struct GrynMenuTemplate {
    std::uint32_t signature; // kMenuTemplateSignature
    std::uint32_t itemsOffset;
    std::uint32_t itemCount;
    std::uint32_t reserved; // 0
};
static_assert(sizeof(GrynMenuTemplate) == 16);

struct GrynMenuItem {
    std::uint16_t id;    // the command id (0 for an item that opens a submenu)
    std::uint16_t flags; // kMenuItem*
    std::uint32_t textOffset;
    std::uint32_t textChars;
    std::uint32_t reserved; // 0
};
static_assert(sizeof(GrynMenuItem) == 16);
