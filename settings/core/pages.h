// Property pages and their controls as the settings engine looks them up, and the lookups.
//
// The user-interface library's sheets give these records their other members; the engine uses a
// page's id, name and controls, and a control's model entry and dialog control id.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/contexts.h"

#include <cstdint>

struct UiEntry;
struct FieldDescriptor;

struct ControlRecord {
    std::int16_t entryId;   // model entry of the control
    std::int16_t controlId; // dialog control id
    std::uint16_t state;    // bits 0-1 visibility (0 shown), bits 2-3 access (0 enabled); kept by
                            // the user-interface library, 0 elsewhere
    // Run-time members of the user-interface library's sheets (null and 0 elsewhere): the UI
    // entry of the control's model entry, the field it shows, its window on the page, the marker
    // that the rules' enable condition decides the control, and the field whose value enables
    // it when the entry has no condition.
    UiEntry* node;
    FieldDescriptor* field;
    HWND window;
    std::uint16_t enableMarker;
    std::uint16_t linkedFieldId;
};

struct PageRecord {
    std::int16_t pageId;
    const char* name;
    ControlRecord* controls;
    std::int16_t controlCount;
    std::uint16_t flags; // page flags of the user-interface library's page table (kPageFlag...)
    HWND window;         // the page's dialog window while it exists (user-interface library)
};

// Page flag of the user quality sub-dialogs, whose cancelling puts back the colour-matching
// values that a profile deletion changed.
constexpr std::uint16_t kPageFlagUserQuality = 0x20;

// A context's pages: count and array.
struct PageVector {
    std::int16_t count;
    PageRecord* pages;
};

// The library's template pages, which a new context copies: empty, as the engine's libraries keep
// no page table of their own.
const PageVector* GetTemplatePages();

// The page of that name (exact comparison) of the context, or of the template for a null
// context; null when none.
PageRecord* FindPageByName(const SettingsContext* context, const char* name);
// The same by the control's model entry id.
ControlRecord* FindControlByEntry(const SettingsContext* context, PageRecord* page, std::int16_t entryId);
// ModelEntryByName, then FindControlByEntry with its entry id.
ControlRecord* FindControlByEntryName(const SettingsContext* context, PageRecord* page, const char* name);
