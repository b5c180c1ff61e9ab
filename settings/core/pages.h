// Property pages and their controls as the settings engine looks them up, and the lookups.
//
// The static members come from the page and control table (ui_page_table.h); the run-time members
// are the user-interface library's sheets'. The engine uses a page's id, name and controls, and a
// control's model entry and dialog control id.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/page_records.h"
#include "settings/core/public/contexts.h"

#include <cstdint>

// The template's pages: empty, as the engine keeps no page table of its own. A library that shows
// property pages gives its contexts its page and control table (ContextPolicy::pageTable).
const PageVector* GetTemplatePages();

// The page of that name (exact comparison) of the context, or of the template for a null
// context; null when none.
PageRecord* FindPageByName(const SettingsContext* context, const char* name);
// The same by the control's model entry id.
ControlRecord* FindControlByEntry(const SettingsContext* context, PageRecord* page, std::int16_t entryId);
// ModelEntryByName, then FindControlByEntry with its entry id.
ControlRecord* FindControlByEntryName(const SettingsContext* context, PageRecord* page, const char* name);
