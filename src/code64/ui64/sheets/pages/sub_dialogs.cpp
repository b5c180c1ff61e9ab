// The further windows a page opens: a file dialog, a property sheet of child pages, or a modal
// dialog of one page, each on an undo copy of the settings.
#include "sheets/pages/sub_dialogs.h"

#include "contexts/environment_ui.h"
#include "contexts/ui_tables.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/items/page_items.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/pages/page_dialog.h"
#include "sheets/pages/page_dialog_steps.h"
#include "sheets/sheet_pages.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "platform/winresource.h"
#include "ui/prsht.h"

#include <vector>

namespace gryn::ui {

namespace {

SubDialogOpener g_opener = nullptr;

// The child sheet's kinds: the mode's bits 0xF0, and the page group of the user adjustments.
constexpr int kChildSheetModes = 0xF0;
constexpr std::uint16_t kPageGroupAdjustments = 0x20;
constexpr std::uint32_t kAdjustmentsCaption = 5001;
constexpr std::size_t kCaptionChars = 260;

// A page of the group that the model's rules disable is left out of the child sheet.
bool IsPageDisabled(SettingsContext* context, const PageRecord* page) {
    if (!(page->flags & kPageGroupAdjustments) || page->entryId == 0) {
        return false;
    }
    const UiEntry* node = NodeOfModelEntry(context, page->entryId);
    return node && IsOptionDisabled(node, 0, context);
}

// A property sheet of every page of the kind, starting at the requested page.
INT_PTR RunChildSheet(SettingsContext* context, std::uint16_t kind, std::int16_t pageId, HWND owner) {
    const HMODULE resources = ResDllLoad(context);
    std::vector<HPROPSHEETPAGE> handles;
    UINT start = 0;
    for (int i = 0; i < ContextPageCount(context); ++i) {
        PageRecord* each = ContextPageAt(context, i);
        if (!(each->flags & kind) || IsPageDisabled(context, each)) {
            continue;
        }
        each->window = nullptr;
        if (each->pageId == pageId) {
            start = static_cast<UINT>(handles.size());
        }
        PROPSHEETPAGEW record{};
        record.dwSize = PROPSHEETPAGEW_V3_SIZE;
        record.dwFlags = PSP_HASHELP;
        record.hInstance = resources;
        record.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(each->pageId));
        record.pfnDlgProc = AddedPageDialogProc;
        record.lParam = reinterpret_cast<LPARAM>(context);
        if (HPROPSHEETPAGE handle = CreatePropertySheetPageW(&record)) {
            handles.push_back(handle);
        }
    }
    if (handles.empty()) {
        return -1;
    }
    WCHAR caption[kCaptionChars] = {};
    if (kind == kPageGroupAdjustments) {
        ResLoadString(context, kAdjustmentsCaption, caption, kCaptionChars, 0);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_NOAPPLYNOW | PSH_HASHELP | (IsOsVersion6OrLater() ? PSH_NOCONTEXTHELP : 0);
    header.hwndParent = owner;
    header.hInstance = resources;
    header.pszCaption = kind == kPageGroupAdjustments ? caption : ContextPrinterName(context);
    header.nPages = static_cast<UINT>(handles.size());
    header.nStartPage = start;
    header.phpage = handles.data();
    return PropertySheetW(&header);
}

// A modal dialog of the one page.
INT_PTR RunModalPage(SettingsContext* context, PageRecord* page, HWND owner) {
    page->modalMark = 1;
    const INT_PTR answer =
        DialogBoxParamW(ResDllLoad(context), MAKEINTRESOURCEW(static_cast<WORD>(page->pageId)), owner,
                        PageDialogProc, reinterpret_cast<LPARAM>(context));
    page->modalMark = 0;
    EnginePageState* state = ContextPageState(context);
    if (state->firstPageId == static_cast<std::uint16_t>(page->pageId)) {
        state->firstPageId = 0;
    }
    return answer;
}

// Keeps the sub-dialog's changes when it closed with OK, else puts the settings back; the modules
// hear of either, and an accepted change shows on the page that opened it.
void FinishSubDialog(SettingsContext* context, std::int16_t pageId, std::uint16_t previousPageId,
                     HWND owner) {
    SetContextCurrentPageId(context, previousPageId);
    PageRecord* previous = FindPageById(context, static_cast<std::int16_t>(previousPageId));
    if (SheetApplied(context) == 0) {
        PopUndo(context, 1);
        SendSubDialogClosed(context, previous, 0);
        return;
    }
    PopUndo(context, 0);
    SendSubDialogClosed(context, previous, 1);
    if (!owner) {
        return;
    }
    // Only a page of a sheet (a child of it) has a sheet to tell.
    if (PageNeedsParentRefresh(static_cast<std::uint16_t>(pageId)) && previous && previous->window &&
        (GetWindowLongPtrW(previous->window, GWL_STYLE) & WS_CHILD)) {
        if (HWND sheet = GetParent(previous->window)) {
            SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(previous->window), 0);
        }
    }
    RefreshPageControls(context, previous, 0);
}

} // namespace

INT_PTR OpenPageSubDialog(SettingsContext* context, int mode, std::int16_t pageId, HWND owner) {
    if (g_opener) {
        return g_opener(context, mode, pageId, owner);
    }
    if (!context || !ResDllLoad(context)) {
        return -1;
    }
    const std::uint16_t previousPageId = ContextCurrentPageId(context);
    SetContextCurrentPageId(context, static_cast<std::uint16_t>(pageId));
    PushUndo(context);
    PageRecord* page = FindPageById(context, pageId);
    if (!page) {
        PopUndo(context, 1);
        SetContextCurrentPageId(context, previousPageId);
        return 0;
    }
    // The sub-dialog's own OK sets the flag; a dialog that ends otherwise leaves it cleared.
    SetSheetApplied(context, 0);
    INT_PTR answer = 0;
    const std::uint16_t kind = (page->flags & kPageGroupAdjustments)
                                   ? kPageGroupAdjustments
                                   : static_cast<std::uint16_t>(mode & kChildSheetModes);
    if (PageOpensFileDialog(page)) {
        answer = RunPageFileDialog(context, page, owner);
    } else if (kind != 0) {
        answer = RunChildSheet(context, kind, pageId, owner);
    } else {
        answer = RunModalPage(context, page, owner);
    }
    FinishSubDialog(context, pageId, previousPageId, owner);
    return answer;
}

void SetSubDialogOpenerForTests(SubDialogOpener opener) {
    g_opener = opener;
}

} // namespace gryn::ui
