// The driver's pages in the sheets the common printer UI builds, and the call of the common UI.
#include "sheets/sheet_pages.h"

#include "contexts/apply_sheets.h"
#include "contexts/environment_ui.h"
#include "sheets/pages/page_dialog.h"
#include "sheets/pages/page_dialog_steps.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"

#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/prsht.h"
#include "ui/winpaint.h"

namespace gryn::ui {
namespace {

// The record size the driver fills in a page record (the third version's).
constexpr DWORD kPageRecordSize = PROPSHEETPAGEW_V3_SIZE;
// The captions of the extra buttons (save as a new preset, overwrite the preset).
constexpr std::uint32_t kCaptionNewPreset = 372;
constexpr std::uint32_t kCaptionOverwrite = 373;
constexpr std::size_t kButtonCaptionChars = 256;

// The pages of the sheets until the page and control table lands: the document sheets' pages
// 1001-1006, 1042 and 1010, the device sheets' 1011, 1009, 1008 and 1015, none tied to an item.
constexpr SheetPage kPages[] = {
    {1001, FieldId{}, 0x1},  {1002, FieldId{}, 0x11}, {1003, FieldId{}, 0x11}, {1004, FieldId{}, 0x11},
    {1042, FieldId{}, 0x11}, {1005, FieldId{}, 0x11}, {1006, FieldId{}, 0x1},  {1010, FieldId{}, 0x5},
    {1011, FieldId{}, 0x6},  {1009, FieldId{}, 0x2},  {1008, FieldId{}, 0x2},  {1015, FieldId{}, 0x6},
};

} // namespace

std::span<const SheetPage> SheetPageTable() {
    return kPages;
}

std::vector<std::uint16_t> ChooseSheetPages(std::span<const SheetPage> table, std::uint16_t kind,
                                            const std::function<bool(FieldId)>& disabled) {
    std::vector<std::uint16_t> chosen;
    for (const SheetPage& page : table) {
        if ((page.kindMask & kind) == 0) {
            continue;
        }
        if (page.item != FieldId{} && disabled && disabled(page.item)) {
            continue;
        }
        chosen.push_back(page.templateId);
    }
    return chosen;
}

int AddDriverPages(SettingsContext* context, std::uint16_t kind) {
    EngineSheetState* state = ContextSheetState(context);
    if (!state || !state->comPropSheet || !state->comPropSheetHandle) {
        return 0;
    }
    state->pageApplied = 0;
    // A new sheet: the first of its pages made runs the apply work (a context may serve sheets
    // one after another).
    if (EnginePageState* pages = ContextPageState(context)) {
        pages->firstPageId = 0;
    }
    auto* add = reinterpret_cast<PFNCOMPROPSHEET>(state->comPropSheet);
    const HMODULE resources = ResDllLoad(context);
    const std::vector<std::uint16_t> pages = ChooseSheetPages(
        kPages, kind, [context](FieldId item) { return IsContextItemDisabled(context, item) != 0; });
    int added = 0;
    for (std::uint16_t templateId : pages) {
        PROPSHEETPAGEW page{};
        page.dwSize = kPageRecordSize;
        page.dwFlags = PSP_HASHELP;
        page.hInstance = resources;
        page.pszTemplate = MAKEINTRESOURCEW(templateId);
        page.pfnDlgProc = AddedPageDialogProc;
        page.lParam = reinterpret_cast<LPARAM>(context);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&page);
        if (!handle) {
            continue;
        }
        LONG_PTR scratch = 0;
        if (add(state->comPropSheetHandle, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LONG_PTR>(handle),
                reinterpret_cast<LONG_PTR>(&scratch)) != 0) {
            ++added;
        } else {
            DestroyPropertySheetPage(handle);
        }
    }
    return added;
}

namespace {

// The sheet's OK button turned into the extra buttons that save a preset, as the context's change
// flags ask: OK widened to the left by a third; with both asked, a new button 11111 of OK's kind
// beside it; else OK itself becomes 11111 or 22222. The extra-button mode is armed.
void MakeExtraButtons(SettingsContext* context, HWND sheet) {
    const std::uint32_t flags = ChangeFlags(context);
    if (!(flags & (kChangeOfferNewPreset | kChangeOfferOverwrite))) {
        return;
    }
    HWND ok = GetDlgItem(sheet, IDOK);
    HWND cancel = GetDlgItem(sheet, IDCANCEL);
    if (!ok) {
        return;
    }
    RECT sheetRect{};
    RECT okRect{};
    RECT cancelRect{};
    GetWindowRect(sheet, &sheetRect);
    GetWindowRect(ok, &okRect);
    const LONG width = okRect.right - okRect.left;
    const LONG height = okRect.bottom - okRect.top;
    const LONG wide = width * 4 / 3;
    const LONG okLeft = okRect.right - sheetRect.left - wide;
    const LONG top = okRect.top - sheetRect.top;
    SetWindowPos(ok, nullptr, okLeft, top, wide, height, SWP_NOZORDER);
    WCHAR caption[kButtonCaptionChars] = {};
    if ((flags & kChangeOfferNewPreset) && (flags & kChangeOfferOverwrite)) {
        // The new button stands left of OK as far from it as OK stands from Cancel.
        LONG gap = 0;
        if (cancel && GetWindowRect(cancel, &cancelRect)) {
            gap = cancelRect.left - okRect.right;
        }
        const LONG_PTR style = GetWindowLongPtrW(ok, GWL_STYLE) & ~static_cast<LONG_PTR>(BS_DEFPUSHBUTTON);
        ResLoadString(context, kCaptionNewPreset, caption, kButtonCaptionChars, 0);
        HWND added = CreateWindowExW(
            static_cast<DWORD>(GetWindowLongPtrW(ok, GWL_EXSTYLE)), u"BUTTON", caption,
            static_cast<DWORD>(style), okLeft - gap - wide, top, wide, height, sheet,
            reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kExtraButtonNew)), nullptr, nullptr);
        if (added) {
            SetWindowLongPtrW(added, GWLP_WNDPROC, GetWindowLongPtrW(ok, GWLP_WNDPROC));
            SetWindowLongPtrW(added, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
        }
        ClearChangeFlags(context, kChangeOfferNewPreset);
    }
    if (ChangeFlags(context) & kChangeOfferNewPreset) {
        ResLoadString(context, kCaptionNewPreset, caption, kButtonCaptionChars, 0);
        SetWindowTextW(ok, caption);
        SetWindowLongPtrW(ok, GWLP_ID, kExtraButtonNew);
        ClearChangeFlags(context, kChangeOfferNewPreset);
    } else if (ChangeFlags(context) & kChangeOfferOverwrite) {
        ResLoadString(context, kCaptionOverwrite, caption, kButtonCaptionChars, 0);
        SetWindowTextW(ok, caption);
        SetWindowLongPtrW(ok, GWLP_ID, kExtraButtonOverwrite);
        ClearChangeFlags(context, kChangeOfferOverwrite);
    }
    RaiseChangeFlags(context, kChangeExtraButtonMode);
    ResetForeignWindowProcs(context, sheet);
}

} // namespace

INT_PTR AddedPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) {
        return PageDialogProc(window, message, wParam, lParam);
    }
    const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* context = page ? reinterpret_cast<SettingsContext*>(page->lParam) : nullptr;
    // The driver's pages name their templates by number: the page's id in the page table. A
    // template named otherwise is no page of the table.
    const auto templateId = page ? reinterpret_cast<ULONG_PTR>(page->pszTemplate) : 0;
    SetContextCurrentPageId(context, templateId < 0x10000 ? static_cast<std::uint16_t>(templateId) : 0);
    if (context) {
        MakeExtraButtons(context, GetParent(window));
        // The page's children stay hidden until its relayout shows them.
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            ShowWindow(child, SW_HIDE);
        }
    }
    return PageDialogProc(window, message, wParam, reinterpret_cast<LPARAM>(context));
}

namespace {
PFNCOMMONPROPERTYSHEETUIW g_testEntry = nullptr;
} // namespace

void SetCommonPropertySheetUIForTests(PFNCOMMONPROPERTYSHEETUIW entry) {
    g_testEntry = entry;
}

LONG CallCommonPropertySheetUI(HWND owner, PFNPROPSHEETUI callback, LONG_PTR lParam, LPDWORD result) {
    if (g_testEntry) {
        return g_testEntry(owner, callback, lParam, result);
    }
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library) {
        return -1;
    }
    auto entry =
        reinterpret_cast<PFNCOMMONPROPERTYSHEETUIW>(GetProcAddress(library, "CommonPropertySheetUIW"));
    LONG answer = -1;
    if (entry) {
        answer = entry(owner, callback, lParam, result);
    }
    FreeLibrary(library);
    return answer;
}

} // namespace gryn::ui
