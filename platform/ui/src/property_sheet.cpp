// Property sheets: pages made from dialog templates, and the modal sheet that shows them. The
// sheet is a dialog window with OK, Cancel and (unless the header says not) Apply; a page's dialog
// is made the first time it is shown, a child of the sheet, and learns what happens through
// WM_NOTIFY: set active when shown, kill active before it is left (or before OK and Apply), apply
// on OK and Apply, reset on Cancel. Each sheet is recorded for the host and the tests (its pages,
// those shown, its result), with the pictures of its pages when they are asked for.
#include "ui/host.h"
#include "ui/prsht.h"
#include "window_state.h"

#include "platform/winbase.h"
#include "platform/winresource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// A page: the sheet's copy of the caller's record (with what the caller put after it, as far as
// its dwSize reaches), and its dialog once shown.
struct Page {
    std::unique_ptr<std::max_align_t[]> storage;
    PROPSHEETPAGEW* record = nullptr;
};

// The pages that live, to tell a page handle from anything else.
std::mutex pagesLock;
std::set<Page*>& LivePages() {
    static auto* pages = new std::set<Page*>; // lives as long as the process
    return *pages;
}

Page* TakePage(HPROPSHEETPAGE handle) {
    std::lock_guard guard(pagesLock);
    auto* page = reinterpret_cast<Page*>(handle);
    return LivePages().erase(page) ? page : nullptr;
}

void ReleasePage(Page* page) {
    PROPSHEETPAGEW* record = page->record;
    if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback) {
        record->pfnCallback(nullptr, PSPCB_RELEASE, record);
    }
    delete page;
}

// The upper bound of a page record with the caller's own data after it.
constexpr DWORD kMaxPageRecord = 1u << 16;

} // namespace

HPROPSHEETPAGE CreatePropertySheetPageW(const PROPSHEETPAGEW* constPropSheetPagePointer) {
    const PROPSHEETPAGEW* source = constPropSheetPagePointer;
    if (!source || source->dwSize < PROPSHEETPAGEW_V1_SIZE || source->dwSize > kMaxPageRecord) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::size_t bytes = std::max<std::size_t>(source->dwSize, sizeof(PROPSHEETPAGEW));
    auto page = std::make_unique<Page>();
    page->storage.reset(
        new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]{});
    std::memcpy(page->storage.get(), source, source->dwSize);
    page->record = reinterpret_cast<PROPSHEETPAGEW*>(page->storage.get());
    std::lock_guard guard(pagesLock);
    LivePages().insert(page.get());
    return reinterpret_cast<HPROPSHEETPAGE>(page.release());
}

BOOL DestroyPropertySheetPage(HPROPSHEETPAGE hPropPage) {
    Page* page = hPropPage ? TakePage(hPropPage) : nullptr;
    if (!page) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ReleasePage(page);
    return TRUE;
}

namespace {

struct Sheet {
    HWND hwnd = nullptr;
    std::size_t record = 0; // the index of its record in the window system's sheets
    std::vector<Page*> pages;
    std::vector<HWND> windows; // a page's dialog, null until first shown
    int current = -1;
    bool ended = false;
    INT_PTR result = 0;
    std::set<HWND> changed;
};

Sheet* SheetOf(HWND hwnd) {
    return reinterpret_cast<Sheet*>(GetWindowLongPtrW(hwnd, DWLP_USER));
}

LRESULT Notify(Sheet& sheet, int index, UINT code, LPARAM lParam) {
    PSHNOTIFY notify{{sheet.hwnd, 0, code}, lParam};
    return SendMessageW(sheet.windows[index], WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

// The sheet's layout: its pages at the margin from its top left, the buttons in a row along the
// bottom right, under the largest page made so far.
constexpr LONG kSheetMargin = 7;
constexpr LONG kButtonWidth = 75;
constexpr LONG kButtonHeight = 23;
constexpr LONG kButtonGap = 6;
constexpr int kSheetButtons[] = {ID_APPLY_NOW, IDCANCEL, IDOK}; // from the right

void FitSheet(Sheet& sheet, HWND page) {
    using gryn::ui::detail::State;
    auto& state = State();
    std::lock_guard guard(state.lock);
    auto* sheetWindow = FindWindowLocked(state, sheet.hwnd);
    auto* pageWindow = FindWindowLocked(state, page);
    if (!sheetWindow || !pageWindow) {
        return;
    }
    const LONG width = pageWindow->rect.right - pageWindow->rect.left;
    const LONG height = pageWindow->rect.bottom - pageWindow->rect.top;
    pageWindow->rect = RECT{kSheetMargin, kSheetMargin, kSheetMargin + width, kSheetMargin + height};
    RECT& frame = sheetWindow->rect;
    frame.right = frame.left + std::max(frame.right - frame.left, width + 2 * kSheetMargin);
    frame.bottom = frame.top + std::max(frame.bottom - frame.top, height + 3 * kSheetMargin + kButtonHeight);
    LONG right = frame.right - frame.left - kSheetMargin;
    const LONG top = frame.bottom - frame.top - kSheetMargin - kButtonHeight;
    for (int id : kSheetButtons) {
        for (HWND child : sheetWindow->children) {
            auto* button = FindWindowLocked(state, child);
            if (button && button->id == id && button->className == u"Button") {
                button->rect = RECT{right - kButtonWidth, top, right, top + kButtonHeight};
                right -= kButtonWidth + kButtonGap;
            }
        }
    }
    gryn::ui::detail::InvalidateLocked(state, sheet.hwnd, nullptr, true);
}

// The page's dialog template id; 0 for a template named by text.
int TemplateId(const PROPSHEETPAGEW* record) {
    const auto value = reinterpret_cast<std::uintptr_t>(record->pszTemplate);
    return value >> 16 == 0 ? static_cast<int>(value) : 0;
}

// Changes the sheet's record.
template <typename Change> void UpdateRecord(const Sheet& sheet, Change change) {
    auto& state = gryn::ui::detail::State();
    std::lock_guard guard(state.lock);
    if (sheet.record < state.sheets.size()) {
        change(state.sheets[sheet.record]);
    }
}

// Draws the page as it is now into the picture folder's page-ID.png when pictures are asked for.
void DrawPagePicture(const Sheet& sheet, int index) {
    std::string folder;
    {
        auto& state = gryn::ui::detail::State();
        std::lock_guard guard(state.lock);
        folder = state.pictureFolder;
    }
    if (folder.empty() || index < 0 || !sheet.windows[index]) {
        return;
    }
    const std::string path =
        folder + "/page-" + std::to_string(TemplateId(sheet.pages[index]->record)) + ".png";
    std::string why;
    const bool drawn = gryn::ui::DrawWindowToPng(sheet.windows[index], path, &why);
    UpdateRecord(sheet, [&](gryn::ui::SheetRecord& record) {
        if (!drawn) {
            if (record.pictureError.empty()) {
                record.pictureError = path + ": " + why;
            }
        } else if (std::find(record.pictures.begin(), record.pictures.end(), path) == record.pictures.end()) {
            record.pictures.push_back(path);
        }
    });
}

// Makes the page's dialog the first time it is shown; false when it cannot be made.
bool MakePage(Sheet& sheet, int index) {
    if (sheet.windows[index]) {
        return true;
    }
    PROPSHEETPAGEW* record = sheet.pages[index]->record;
    if ((record->dwFlags & PSP_USECALLBACK) && record->pfnCallback &&
        !record->pfnCallback(nullptr, PSPCB_CREATE, record)) {
        return false;
    }
    HWND page = gryn::ui::detail::CreateDialogFromTemplate(record->hInstance, record->pszTemplate, sheet.hwnd,
                                                           record->pfnDlgProc,
                                                           reinterpret_cast<LPARAM>(record), true);
    if (!page) {
        return false;
    }
    sheet.windows[index] = page;
    FitSheet(sheet, page);
    return true;
}

// The current page asked to let go: false when it keeps the focus (answers TRUE).
bool KillActive(Sheet& sheet) {
    return sheet.current < 0 || !Notify(sheet, sheet.current, PSN_KILLACTIVE, 0);
}

// Shows the page: the current one is asked to let go first (unless it is the page itself or
// leaving is not asked), then the page is made if it was not yet.
enum class Selected { Shown, Kept, Failed };
Selected SelectPage(Sheet& sheet, int index, bool askCurrent) {
    if (index == sheet.current) {
        return Selected::Shown;
    }
    if (askCurrent && !KillActive(sheet)) {
        return Selected::Kept;
    }
    if (!MakePage(sheet, index)) {
        return Selected::Failed;
    }
    const int previous = sheet.current;
    sheet.current = index;
    Notify(sheet, index, PSN_SETACTIVE, 0);
    if (previous >= 0 && sheet.windows[previous]) {
        DrawPagePicture(sheet, previous);
        ShowWindow(sheet.windows[previous], SW_HIDE);
    }
    ShowWindow(sheet.windows[index], SW_SHOW);
    const int id = TemplateId(sheet.pages[index]->record);
    UpdateRecord(sheet, [id](gryn::ui::SheetRecord& record) {
        if (std::find(record.shown.begin(), record.shown.end(), id) == record.shown.end()) {
            record.shown.push_back(id);
        }
    });
    DrawPagePicture(sheet, index);
    return Selected::Shown;
}

// PSN_APPLY to every page made, in order; false when one refused (the sheet then shows that page
// for PSNRET_INVALID, stays where it is for PSNRET_INVALID_NOCHANGEPAGE).
bool ApplyAll(Sheet& sheet, bool ok) {
    for (int i = 0; i < static_cast<int>(sheet.windows.size()); ++i) {
        if (!sheet.windows[i]) {
            continue;
        }
        const LRESULT answer = Notify(sheet, i, PSN_APPLY, ok ? TRUE : FALSE);
        if (answer == PSNRET_INVALID) {
            SelectPage(sheet, i, false);
            return false;
        }
        if (answer == PSNRET_INVALID_NOCHANGEPAGE) {
            return false;
        }
    }
    return true;
}

void PressOk(Sheet& sheet) {
    if (KillActive(sheet) && ApplyAll(sheet, true)) {
        sheet.ended = true;
        sheet.result = 1;
    }
}

void PressApply(Sheet& sheet) {
    HWND apply = GetDlgItem(sheet.hwnd, ID_APPLY_NOW);
    if (!apply || !IsWindowEnabled(apply)) {
        return;
    }
    if (KillActive(sheet) && ApplyAll(sheet, false)) {
        sheet.changed.clear();
        EnableWindow(apply, FALSE);
    }
}

void PressCancel(Sheet& sheet) {
    for (int i = 0; i < static_cast<int>(sheet.windows.size()); ++i) {
        if (sheet.windows[i]) {
            Notify(sheet, i, PSN_RESET, FALSE);
        }
    }
    sheet.ended = true;
    sheet.result = 0;
}

INT_PTR SheetProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Sheet* sheet = SheetOf(hwnd);
    if (!sheet || sheet->ended) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            PressOk(*sheet);
            return TRUE;
        case IDCANCEL:
            PressCancel(*sheet);
            return TRUE;
        case ID_APPLY_NOW:
            PressApply(*sheet);
            return TRUE;
        default:
            // A command the sheet does not know (a button a page added to the sheet, or one it
            // gave a new id) goes to the page shown, whose button it is.
            if (sheet->current >= 0 && sheet->windows[sheet->current]) {
                SendMessageW(sheet->windows[sheet->current], WM_COMMAND, wParam, lParam);
                return TRUE;
            }
            return FALSE;
        }
    case WM_CLOSE:
        PressCancel(*sheet);
        return TRUE;
    case PSM_CHANGED:
    case PSM_UNCHANGED: {
        HWND page = reinterpret_cast<HWND>(wParam);
        if (message == PSM_CHANGED) {
            sheet->changed.insert(page);
        } else {
            sheet->changed.erase(page);
        }
        if (HWND apply = GetDlgItem(hwnd, ID_APPLY_NOW)) {
            EnableWindow(apply, sheet->changed.empty() ? FALSE : TRUE);
        }
        return TRUE;
    }
    case PSM_SETCURSEL: {
        int index = static_cast<int>(wParam);
        for (int i = 0; lParam && i < static_cast<int>(sheet->pages.size()); ++i) {
            if (reinterpret_cast<LPARAM>(sheet->pages[i]) == lParam) {
                index = i;
            }
        }
        const bool selected = index >= 0 && index < static_cast<int>(sheet->pages.size()) &&
                              SelectPage(*sheet, index, true) == Selected::Shown;
        SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, selected ? TRUE : FALSE);
        return TRUE;
    }
    case PSM_GETCURRENTPAGEHWND:
        SetWindowLongPtrW(
            hwnd, DWLP_MSGRESULT,
            reinterpret_cast<LONG_PTR>(sheet->current >= 0 ? sheet->windows[sheet->current] : nullptr));
        return TRUE;
    case PSM_PRESSBUTTON: {
        // Pressed once the page's own message is done, as a click of the button would be.
        const WORD id = wParam == PSBTN_OK ? IDOK : wParam == PSBTN_CANCEL ? IDCANCEL : ID_APPLY_NOW;
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// The script's view of a sheet: the page shown and the sheet's own buttons.
class SheetTarget final : public gryn::ui::detail::ModalTarget {
  public:
    explicit SheetTarget(Sheet& sheet) : sheet_(sheet) {}
    HWND Root() const override { return sheet_.hwnd; }
    HWND Shown() const override { return sheet_.current >= 0 ? sheet_.windows[sheet_.current] : sheet_.hwnd; }
    HWND FindControl(int id) override {
        if (sheet_.current >= 0) {
            if (HWND control = GetDlgItem(sheet_.windows[sheet_.current], id)) {
                return control;
            }
        }
        // The sheet's own buttons, and the buttons a page added to the sheet or renumbered; never
        // a page window itself.
        HWND control = GetDlgItem(sheet_.hwnd, id);
        const bool page =
            std::find(sheet_.windows.begin(), sheet_.windows.end(), control) != sheet_.windows.end();
        return page ? nullptr : control;
    }
    std::string Ok() override { return Click(IDOK, "OK"); }
    std::string Cancel() override { return Click(IDCANCEL, "Cancel"); }
    std::string Apply() override { return Click(ID_APPLY_NOW, "Apply"); }
    std::string Page(int id) override {
        for (int i = 0; i < static_cast<int>(sheet_.pages.size()); ++i) {
            if (sheet_.pages[i]->record->pszTemplate == MAKEINTRESOURCEW(id)) {
                // A page that keeps the focus is the sheet's answer to the user, no failure.
                if (SelectPage(sheet_, i, true) == Selected::Failed) {
                    return "page " + std::to_string(id) + " cannot be shown";
                }
                return {};
            }
        }
        return "the sheet has no page " + std::to_string(id);
    }
    std::string Answer(int) override { return "no message box is up"; }
    bool Done() const override { return sheet_.ended; }
    void ForceCancel() override {
        if (!sheet_.ended) {
            PressCancel(sheet_);
        }
    }

  private:
    std::string Click(int id, const char* name) {
        HWND button = GetDlgItem(sheet_.hwnd, id);
        if (!button) {
            return std::string("the sheet has no ") + name + " button";
        }
        if (!IsWindowEnabled(button)) {
            return std::string(name) + " is disabled";
        }
        // The press takes the focus first (the field left tells its parent), then the click.
        SetFocus(button);
        if (IsWindow(button)) {
            SendMessageW(button, BM_CLICK, 0, 0);
        }
        return {};
    }
    Sheet& sheet_;
};

HWND MakeButton(HWND sheet, int id, const char16_t* text, DWORD extra) {
    return CreateWindowExW(0, u"Button", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, 0, 0, 50, 14,
                           sheet, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

} // namespace

INT_PTR PropertySheetW(const PROPSHEETHEADERW* lppsph) {
    if (!lppsph || lppsph->dwSize < offsetof(PROPSHEETHEADERW, pfnCallback) || !lppsph->phpage ||
        lppsph->nPages == 0 || (lppsph->hwndParent && !IsWindow(lppsph->hwndParent))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The pages are the sheet's from here on, whatever happens.
    Sheet sheet;
    bool allPages = true;
    for (UINT i = 0; i < lppsph->nPages; ++i) {
        Page* page = TakePage(lppsph->phpage[i]);
        if (page) {
            sheet.pages.push_back(page);
        } else {
            allPages = false;
        }
    }
    const auto release = [&sheet] {
        for (Page* page : sheet.pages) {
            ReleasePage(page);
        }
    };
    if (!allPages) {
        release();
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::u16string title = lppsph->pszCaption ? std::u16string(lppsph->pszCaption) : std::u16string();
    if (lppsph->dwFlags & PSH_PROPTITLE) {
        title += u" Properties";
    }
    sheet.windows.assign(sheet.pages.size(), nullptr);
    {
        gryn::ui::SheetRecord record;
        record.title = title;
        for (Page* page : sheet.pages) {
            record.pages.push_back(TemplateId(page->record));
        }
        record.result = -1;
        auto& state = gryn::ui::detail::State();
        std::lock_guard guard(state.lock);
        sheet.record = state.sheets.size();
        state.sheets.push_back(std::move(record));
    }
    sheet.hwnd = CreateWindowExW(0, u"#32770", title.c_str(), WS_POPUP | WS_CAPTION, 0, 0, 300, 300,
                                 lppsph->hwndParent, nullptr, lppsph->hInstance, nullptr);
    if (!sheet.hwnd) {
        release();
        return -1;
    }
    SetWindowLongPtrW(sheet.hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(&sheet));
    SetWindowLongPtrW(sheet.hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&SheetProcedure));
    MakeButton(sheet.hwnd, IDOK, u"OK", BS_DEFPUSHBUTTON);
    MakeButton(sheet.hwnd, IDCANCEL, u"Cancel", 0);
    if (!(lppsph->dwFlags & PSH_NOAPPLYNOW)) {
        MakeButton(sheet.hwnd, ID_APPLY_NOW, u"&Apply", WS_DISABLED);
    }
    HWND owner = lppsph->hwndParent;
    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) {
        EnableWindow(owner, FALSE);
    }
    ShowWindow(sheet.hwnd, SW_SHOWNORMAL);
    const UINT start = lppsph->nStartPage < lppsph->nPages ? lppsph->nStartPage : 0;
    INT_PTR result = 0;
    if (SelectPage(sheet, static_cast<int>(start), false) != Selected::Shown) {
        // The first page cannot be shown: the sheet fails as the real one does without a page.
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        result = -1;
    } else {
        SheetTarget target(sheet);
        gryn::ui::detail::RunModalLoop(target);
        result = sheet.result;
        DrawPagePicture(sheet, sheet.current);
    }
    UpdateRecord(sheet,
                 [result](gryn::ui::SheetRecord& record) { record.result = static_cast<int>(result); });
    sheet.ended = true;
    if (disableOwner && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(sheet.hwnd);
    release();
    return result;
}
