// The tab control, which shows the controls of its chosen tab page and hides the others', and the
// tree of every control of the context's pages with its value.
#include "sheets/controls/kinds/tab_tree_kinds.h"

#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"

#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "ui/commctrl.h"

#include <algorithm>
#include <string>

namespace gryn::ui {
namespace {

// The value shown for a secret field in the tree.
constexpr const char16_t* kMaskedValue = u"****";

// The kind descriptor is looked up by type before the cast, so callers must test the result for
// null: a control may carry a descriptor of another type.
const TabPagesDescriptor* TabPages(const ControlRecord* control) {
    return reinterpret_cast<const TabPagesDescriptor*>(GetKindDescriptor(control, kTabPagesDescriptor));
}

// Applies one ShowWindow command to a tab page's listed controls. Ids without a window on the page
// are skipped, and a count of 0 or less does nothing.
void ShowListed(HWND pageWindow, const TabPageEntry& entry, int how) {
    if (!entry.controlIds) {
        return;
    }
    for (int i = 0; i < entry.controlCount; ++i) {
        // The cast sign-extends the low 16 bits, so an id of 0xFFFF is looked up as -1.
        if (HWND window = GetDlgItem(pageWindow, static_cast<std::int16_t>(entry.controlIds[i]))) {
            ShowWindow(window, how);
        }
    }
}

// Turns each byte into one UTF-16 unit without decoding UTF-8: the bytes C3 A9 give two
// characters, U+00C3 and U+00E9's neighbour U+00A9. Null gives an empty string.
std::u16string Widen(const char* text) {
    std::u16string wide;
    for (const char* c = text; c && *c; ++c) {
        // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9.
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

HTREEITEM InsertItem(HWND tree, HTREEITEM parent, const std::u16string& text, SettingsContext* context) {
    TVINSERTSTRUCTW insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The const_cast is sound because an insert only reads the text, and the tree keeps its own
    // copy once SendMessageW returns.
    insert.item.pszText = const_cast<LPWSTR>(reinterpret_cast<LPCWSTR>(text.c_str()));
    insert.item.lParam = reinterpret_cast<LPARAM>(context);
    return reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The tree's text of a control: its model entry's name and value, or "none".
std::u16string ControlItemText(SettingsContext* context, const ControlRecord& control) {
    const char* name = ModelEntryNameById(context, control.entryId);
    if (!name) {
        return u"none";
    }
    std::u16string text = Widen(name) + u"\uFF1A";
    // Tested before GetFieldOption, so a secret's value is never fetched for the tree.
    if (control.field && IsSecretField(DescriptorFieldId(control.field))) {
        return text + kMaskedValue;
    }
    const auto value = control.field ? static_cast<std::int32_t>(GetFieldOption(context, control.field)) : 0;
    return text + Widen(std::to_string(value).c_str());
}

} // namespace

std::int64_t InitTabControl(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    const TabPagesDescriptor* tabs = TabPages(control);
    if (tabs && tabs->pages && control->window) {
        for (int i = 0; i < tabs->pageCount; ++i) {
            WCHAR label[kControlTextLength + 1] = {};
            ResLoadString(context, tabs->pages[i].labelStringId, label, std::size(label), 1);
            TCITEMW item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = label;
            item.lParam = reinterpret_cast<LPARAM>(context);
            // Inserting at i keeps tab indexes equal to indexes in tabs->pages, which TabMessage
            // relies on.
            SendMessageW(control->window, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item));
        }
    }
    // Inserting tabs sends no TCN_SELCHANGE, so the first page's controls must be shown here.
    return ShowTabControls(page, control, 0);
}

std::int64_t ShowTabControls(PageRecord* page, ControlRecord* control, int tab) {
    if (!control || !control->descriptor) {
        return 0;
    }
    const TabPagesDescriptor* tabs = TabPages(control);
    if (!tabs) {
        return control->descriptor[0];
    }
    // The listed controls are looked up as children of the page window; without one, the tab
    // control's parent stands in.
    HWND pageWindow = page && page->window ? page->window : GetParent(control->window);
    if (!tabs->pages || !pageWindow) {
        return 0;
    }
    // Hiding comes before showing, so a control listed on several tab pages ends up visible: with
    // id 5 on tabs 0 and 1, choosing tab 1 hides it here and shows it again below.
    for (int i = 0; i < tabs->pageCount; ++i) {
        if (i != tab) {
            ShowListed(pageWindow, tabs->pages[i], SW_HIDE);
        }
    }
    // Also takes the -1 that TCM_GETCURSEL gives when no tab is selected.
    if (tab < 0 || tab >= tabs->pageCount) {
        return 0;
    }
    ShowListed(pageWindow, tabs->pages[tab], SW_SHOW);
    return std::max<std::int16_t>(tabs->pages[tab].controlCount, 0);
}

std::int64_t TabMessage(SettingsContext*, PageRecord* page, ControlRecord* control, UINT message, WPARAM,
                        LPARAM lParam) {
    if (!control || message != WM_NOTIFY || lParam == 0) {
        return 0;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The window test keeps a header with a null hwndFrom from matching a control that has no
    // window.
    if (header->code == TCN_SELCHANGE && header->hwndFrom == control->window && control->window) {
        // TCN_SELCHANGE comes after the change, so this reads the new tab.
        const auto tab = static_cast<int>(SendMessageW(control->window, TCM_GETCURSEL, 0, 0));
        ShowTabControls(page, control, tab);
    }
    return 0;
}

std::int64_t FillControlTree(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->window) {
        return 0;
    }
    HWND tree = control->window;
    // Emptying first keeps a repeated fill from doubling the items.
    SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    std::int64_t added = 0;
    for (int i = 0; i < ContextPageCount(context); ++i) {
        const PageRecord* page = ContextPageAt(context, i);
        if (!page) {
            continue;
        }
        HTREEITEM pageItem = InsertItem(tree, TVI_ROOT, Widen(page->name), context);
        // Page items count too: two pages with 3 and 0 controls answer 5.
        ++added;
        for (int c = 0; page->controls && c < page->controlCount; ++c) {
            InsertItem(tree, pageItem, ControlItemText(context, page->controls[c]), context);
            ++added;
        }
    }
    return added;
}

// Nothing is refreshed here, so the tree keeps the values read by the last FillControlTree.
std::int64_t IgnoreTreeMessage(SettingsContext*, PageRecord*, ControlRecord*, UINT, WPARAM, LPARAM) {
    return 0;
}

} // namespace gryn::ui
