// Stand-in of the common printer UI: runs a property sheet for a driver's sheet callback. The
// callback is asked, in order, to start (INIT: it adds its pages through the sheet function),
// for the sheet's header (GET_INFO_HEADER), for an icon when the header names none (GET_ICON),
// then the sheet runs with the pages collected, and the callback learns the outcome (SET_RESULT)
// and ends (DESTROY); what it leaves in its Result is the caller's result.
#include "platform/compstui.h"
#include "platform/winbase.h"
#include "ui/prsht.h"

#include <mutex>
#include <set>
#include <vector>

namespace {

// One run of CommonPropertySheetUIW: the handle the callback's sheet function names.
struct Run {
    std::vector<HPROPSHEETPAGE> pages;
    bool resultSet = false;
    LONG_PTR result = CPSUI_CANCEL;
};

std::mutex runsLock;
std::set<Run*>& Runs() {
    static std::set<Run*> runs; // empty whenever no call runs, so the library may unload
    return runs;
}

Run* FindRun(HANDLE handle) {
    std::lock_guard guard(runsLock);
    auto* run = static_cast<Run*>(handle);
    return Runs().count(run) ? run : nullptr;
}

// The sheet function the callback calls: adds a page (answers a handle for it, 0 for no page) or
// sets the sheet's result (answers 1); 0 for a handle that is no run or a function not served.
LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT function, LONG_PTR lParam1, LONG_PTR lParam2) {
    Run* run = FindRun(hComPropSheet);
    if (!run) {
        return 0;
    }
    switch (function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
        if (!lParam1) {
            return 0;
        }
        run->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
        return lParam1;
    case CPSFUNC_SET_RESULT:
        run->resultSet = true;
        run->result = lParam2;
        return 1;
    default:
        return 0;
    }
}

// Registers the run for as long as the object lives.
class RunScope {
  public:
    RunScope() {
        std::lock_guard guard(runsLock);
        Runs().insert(&run_);
    }
    ~RunScope() {
        std::lock_guard guard(runsLock);
        Runs().erase(&run_);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    Run& Get() { return run_; }

  private:
    Run run_;
};

constexpr WORD kInfoVersion = 0x0100;
constexpr int kIconSize = 32;
constexpr DWORD kErrorInvalidData = 13; // ERROR_INVALID_DATA

} // namespace

extern "C" __attribute__((visibility("default"))) LONG
CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LONG_PTR lParam, LPDWORD pResult) {
    if (!pfnPropSheetUI) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERR_CPSUI_GETLASTERROR;
    }
    RunScope scope;
    Run& run = scope.Get();
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = kInfoVersion;
    info.hComPropSheet = &run;
    info.pfnComPropSheet = &ComPropSheet;
    info.lParamInit = lParam;
    const auto call = [&](WORD reason, LONG_PTR argument) {
        info.Reason = reason;
        return pfnPropSheetUI(&info, argument);
    };
    const auto dropPages = [&run] {
        for (HPROPSHEETPAGE page : run.pages) {
            DestroyPropertySheetPage(page);
        }
        run.pages.clear();
    };

    if (call(PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        // The callback cleaned up after itself; there is nothing to destroy.
        dropPages();
        SetLastError(kErrorInvalidData);
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = hWndOwner;
    if (call(PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LONG_PTR>(&header)) <= 0 ||
        run.pages.empty()) {
        dropPages();
        call(PROPSHEETUI_REASON_DESTROY, FALSE);
        SetLastError(kErrorInvalidData);
        return ERR_CPSUI_GETLASTERROR;
    }
    if (header.IconID == 0) {
        // An answer of 0 or less leaves the common UI's own icon.
        call(PROPSHEETUI_REASON_GET_ICON, static_cast<LONG_PTR>(kIconSize | (kIconSize << 16)));
    }

    PROPSHEETHEADERW sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0) |
                    ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0);
    sheet.hwndParent = header.hWndParent && IsWindow(header.hWndParent) ? header.hWndParent : nullptr;
    sheet.hInstance = header.hInst;
    sheet.pszCaption = header.pTitle;
    std::vector<HPROPSHEETPAGE> pages = run.pages;
    run.pages.clear(); // the sheet's from here on
    sheet.nPages = static_cast<UINT>(pages.size());
    sheet.phpage = pages.data();
    const INT_PTR shown = PropertySheetW(&sheet);
    if (shown < 0) {
        const DWORD error = GetLastError();
        call(PROPSHEETUI_REASON_DESTROY, FALSE);
        SetLastError(error);
        return ERR_CPSUI_GETLASTERROR;
    }
    const bool ok = shown == 1;

    SETRESULT_INFO result{};
    result.cbSize = sizeof result;
    result.hSetResult = &run;
    result.Result = ok ? CPSUI_OK : (run.resultSet ? run.result : CPSUI_CANCEL);
    call(PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LONG_PTR>(&result));
    call(PROPSHEETUI_REASON_DESTROY, ok ? TRUE : FALSE);
    if (pResult) {
        *pResult = static_cast<DWORD>(info.Result);
    }
    return ok ? CPSUI_OK : CPSUI_CANCEL;
}
