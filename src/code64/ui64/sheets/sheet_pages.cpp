// The driver's pages in the sheets the common printer UI builds, and the call of the common UI.
#include "sheets/sheet_pages.h"

#include "contexts/apply_sheets.h"
#include "contexts/environment_ui.h"
#include "sheets/pages/page_dialog.h"
#include "settings/engine/ui.h"

#include "platform/winmodule.h"
#include "platform/winresource.h"
#include "ui/prsht.h"

namespace gryn::ui {
namespace {

// The record size the driver fills in a page record (the third version's).
constexpr DWORD kPageRecordSize = PROPSHEETPAGEW_V3_SIZE;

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

INT_PTR AddedPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* context = page ? reinterpret_cast<SettingsContext*>(page->lParam) : nullptr;
        // The driver's pages name their templates by number: the page's id in the page table. A
        // template named otherwise is no page of the table.
        const auto templateId = page ? reinterpret_cast<ULONG_PTR>(page->pszTemplate) : 0;
        SetContextCurrentPageId(context, templateId < 0x10000 ? static_cast<std::uint16_t>(templateId) : 0);
        return PageDialogProc(window, message, wParam, reinterpret_cast<LPARAM>(context));
    }
    if (message == WM_NOTIFY && lParam != 0) {
        auto* context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        EngineSheetState* state = ContextSheetState(context);
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        if (state && code == PSN_APPLY) {
            state->pageApplied = 1;
            // From Windows 5.0 on every apply saves at once and reports OK to the common UI.
            if (IsOsVersion5OrLater()) {
                ApplyDeviceSheet(context);
            }
            return TRUE;
        }
        if (state && code == PSN_RESET) {
            state->pageApplied = 0;
            return TRUE;
        }
    }
    return PageDialogProc(window, message, wParam, lParam);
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
