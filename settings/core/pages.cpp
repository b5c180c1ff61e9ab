// Lookups of property pages and their controls.
#include "settings/core/pages.h"

#include "settings/core/name_tables.h"

#include <cstring>

namespace {

// A context's own page pointer is answered as it stands, even when null. Only a null context gets
// the template, so callers still test the vector and its array.
const PageVector* PagesOf(const SettingsContext* context) {
    return context ? context->pages : GetTemplatePages();
}

// The null tests sit in the loop condition, so a null page or a page without controls ends in
// null. The first match in array order wins, and the pointer answered points into the page's own
// array.
template <class Match> ControlRecord* FindInPage(PageRecord* page, Match match) {
    for (int i = 0; page && page->controls && i < page->controlCount; ++i) {
        if (match(page->controls[i])) {
            return &page->controls[i];
        }
    }
    return nullptr;
}

template <class Match>
ControlRecord* FindControl(const SettingsContext* context, PageRecord* page, Match match) {
    // A given page limits the search: when it holds no match the answer is null, and the other
    // pages are not tried.
    if (page) {
        return FindInPage(page, match);
    }
    const PageVector* pages = PagesOf(context);
    for (int i = 0; pages && pages->pages && i < pages->count; ++i) {
        if (ControlRecord* found = FindInPage(&pages->pages[i], match)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

const PageVector* GetTemplatePages() {
    static const PageVector empty{0, nullptr};
    return &empty;
}

// A null context answers null here without consulting the template; as the template is empty, the
// lookup by name ends the same way.
PageRecord* FindPageById(const SettingsContext* context, std::int16_t pageId) {
    const PageVector* pages = context ? context->pages : nullptr;
    for (int i = 0; pages && pages->pages && i < pages->count; ++i) {
        if (pages->pages[i].pageId == pageId) {
            return &pages->pages[i];
        }
    }
    return nullptr;
}

PageRecord* FindPageByName(const SettingsContext* context, const char* name) {
    const PageVector* pages = PagesOf(context);
    for (int i = 0; name && pages && pages->pages && i < pages->count; ++i) {
        if (pages->pages[i].name && std::strcmp(pages->pages[i].name, name) == 0) {
            return &pages->pages[i];
        }
    }
    return nullptr;
}

// Valid indexes run from 0 to controlCount - 1; with 3 controls, index 3 answers null.
ControlRecord* GetPageControl(PageRecord* page, int index) {
    if (!page || !page->controls || index < 0 || index >= page->controlCount) {
        return nullptr;
    }
    return &page->controls[index];
}

ControlRecord* FindControlById(const SettingsContext* context, PageRecord* page, std::int16_t controlId) {
    return FindControl(context, page, [&](const ControlRecord& c) { return c.controlId == controlId; });
}

ControlRecord* FindControlByEntry(const SettingsContext* context, PageRecord* page, std::int16_t entryId) {
    return FindControl(context, page, [&](const ControlRecord& c) { return c.entryId == entryId; });
}

ControlRecord* FindControlByEntryName(const SettingsContext* context, PageRecord* page, const char* name) {
    // The name is first turned into an entry id, so an unknown or null name ends here and is never
    // compared with controls.
    const ModelEntry* entry = ModelEntryByName(context, name);
    return entry ? FindControlByEntry(context, page, entry->entryId) : nullptr;
}
