// The records of the property pages and their controls: the static binding of each dialog control
// to its kind, model entry and settings field (the page and control table), and the members the
// user-interface library fills at run time. A public header of its layer: the user-interface
// library reads and writes the records of its contexts' own copies.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

struct UiEntry;
struct FieldDescriptor;

// Window procedure of a control, as the control's window keeps it (the standard window
// procedure signature, spelt by its underlying types).
using ControlWindowProc = LONG_PTR (*)(HWND, UINT, ULONG_PTR, LONG_PTR);

// A control of a page: the static binding of a dialog control to its kind, model entry and
// settings field, then the members a context fills at run time (null and 0 in the table).
struct ControlRecord {
    std::int16_t entryId;          // model entry of the control
    std::int16_t controlId;        // dialog control id
    std::uint16_t kind;            // control kind: selects the kind's handler row
    std::uint16_t helpId;          // help context id, 0 for none
    std::uint16_t tipStringId;     // string id of the tip text, 0 for none
    std::uint16_t messageStringId; // string id of the explanation of a disabled control, 0 for none
    std::uint16_t linked;          // a control id on the page, else the entry id of a group; 0 for none
    std::uint16_t action;          // what a change of the control runs (NotifyItemChange)
    // The UI entry of the control's model entry, the field it shows.
    UiEntry* node;
    FieldDescriptor* field;
    ControlWindowProc previousProc;  // window procedure before the kind's was attached
    const std::uint16_t* descriptor; // kind-specific static data, first word its type; or null
    std::uint32_t flags;             // kControlFlag...
    // Bits 0-1 visibility (0 shown), bits 2-3 access (0 enabled); kept by the user-interface
    // library, 0 elsewhere.
    std::uint16_t state;
    HWND window;             // the control's window on the page while the page has one
    std::uint32_t lockFlags; // bit 0 locked by the setting lock, bit 1 skip the next list rebuild
    // The marker that the rules' enable condition decides the control, and the field whose
    // value enables it when the entry has no condition.
    std::uint16_t enableMarker;
    std::uint16_t linkedFieldId;
};

// Control flag: the control shows a length in display units.
constexpr std::uint32_t kControlFlagDisplayUnits = 0x80000000u;

struct PageRecord {
    std::int16_t pageId;
    std::int16_t entryId; // model entry of the page
    std::uint16_t flags;  // page flags (kPageFlag...)
    const char* name;
    std::uint32_t helpId; // help context id of the page, 0 for none
    ControlRecord* controls;
    std::int16_t controlCount;
    HWND window;             // the page's dialog window while it exists (user-interface library)
    std::uint32_t modalMark; // 1 while the page runs as a modal sub-dialog
};

// Page flag of the user quality sub-dialogs, whose cancelling puts back the colour-matching
// values that a profile deletion changed.
constexpr std::uint16_t kPageFlagUserQuality = 0x20;

// A context's pages: count and array.
struct PageVector {
    std::int16_t count;
    PageRecord* pages;
};

