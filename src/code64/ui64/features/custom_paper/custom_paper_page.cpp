// The custom paper size module of the user interface: the user-size dialog keeps the ten stored
// user sizes in step with the edited size fields (915-919), the custom-size dialog keeps the inch
// entry within its limits, and the display-unit dialog converts the custom size when the unit
// changes.
#include "features/custom_paper/custom_paper_page.h"

#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/kind_dispatch.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/model/public/size_limits.h"
#include "ui/wininput.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <utility>

namespace gryn::ui {
namespace {

constexpr int kUserSizes = 10;
constexpr std::int16_t kUnitPage = 1013;
constexpr std::int16_t kUserSizePage = 1017;
constexpr std::int16_t kCustomSizePage = 1041;

// Page 1017.
constexpr std::int16_t kEntryList = 2364;
constexpr std::int16_t kUserSizeTray = 2217;
constexpr std::int16_t kUserSizeDefault = 2227;
constexpr std::int16_t kUserSizeEdits[] = {2365, 2220, 2224, 2392, 2394, 2398, 2400};
constexpr std::int16_t kUserSizeSpins[] = {2221, 2225, 2393, 2395, 2399, 2401};
// Page 1041.
constexpr std::int16_t kCustomSizeTray = 2697;
constexpr std::int16_t kCustomSizeDefault = 2704;
constexpr std::int16_t kCustomSizeOrient[] = {2701, 2702};
constexpr std::int16_t kFirstLengthControl = 2682; // the length edits 2682-2684 and spins 2685-2687
constexpr std::int16_t kFirstWidthControl = 2689;  // the width edits 2689-2691 and spins 2692-2694

// The entry list's rows: the names are the strings 109-118, kept as each row's item data.
constexpr std::uint32_t kFirstEntryString = 109;

// List-box notifications of a WM_COMMAND.
constexpr WORD kListSelectionChange = 1;
constexpr WORD kListFocusGained = 4;
constexpr WORD kListFocusLost = 5;

// Commands of the module.
constexpr std::uint16_t kBindPaper = 200;
constexpr std::uint16_t kBindPrint = 201;
constexpr std::uint16_t kLengthIsLonger = 202;
constexpr std::uint16_t kTrayOfPaper = 203;
constexpr std::uint16_t kTrayOfPrint = 204;
constexpr std::uint16_t kStoreUserSize = 205;

// Paper ids of the user sizes and of the custom paper and print size.
constexpr std::uint64_t kCustomPaper = 256;
constexpr std::uint64_t kCustomPrint = 448;
constexpr std::uint64_t kFirstUserPaper = 384;
constexpr std::uint64_t kLastUserPaper = 393;

constexpr std::uint64_t kMillimetres = 0;

bool IsOneOf(std::int16_t id, const auto& ids) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

std::int32_t& EntrySlot(SettingsContext* context) {
    static std::int32_t none = 0;
    EnginePageState* state = ContextPageState(context);
    return state ? state->userSizeEntry : none;
}

PageRecord* Mutable(const PageRecord* page) {
    return const_cast<PageRecord*>(page);
}

ControlRecord* Mutable(const ControlRecord* control) {
    return const_cast<ControlRecord*>(control);
}

HWND EntryListWindow(SettingsContext* context, const PageRecord* page) {
    const ControlRecord* list = FindControlById(context, Mutable(page), kEntryList);
    return list ? list->window : nullptr;
}

// The current entry's row is selected again and the list repainted with it.
void ShowCurrentEntry(SettingsContext* context, const PageRecord* page) {
    if (HWND list = EntryListWindow(context, page)) {
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(CurrentUserSizeEntry(context)), 0);
        InvalidateRect(list, nullptr, TRUE);
    }
}

// Makes entry n the one edited: its size goes into the edited fields.
void MakeCurrent(SettingsContext* context, int n) {
    EntrySlot(context) = n;
    EditUserSizeEntry(context, n);
}

// The entry list gets one row per user size (text and item data the string id), entry 0 current.
std::int64_t InitEntryList(SettingsContext* context, const PageRecord* page, const ControlRecord* control) {
    HWND list = control->window;
    if (!list) {
        return 0;
    }
    const int count = UserSizeEntryCount(context);
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) != count) {
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        for (int i = 0; i < count; ++i) {
            WCHAR name[64] = {};
            ResLoadString(context, kFirstEntryString + static_cast<std::uint32_t>(i), name, std::size(name),
                          1);
            const LRESULT row = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
            if (row >= 0) {
                SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(row),
                             static_cast<LPARAM>(kFirstEntryString + static_cast<std::uint32_t>(i)));
            }
        }
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    MakeCurrent(context, 0);
    ReadControlValue(context, Mutable(page), Mutable(control),
                     MAKEWPARAM(static_cast<WORD>(control->controlId), kListSelectionChange),
                     reinterpret_cast<LPARAM>(list));
    return 1;
}

// Another row chosen: the edited size is kept in the entry it belongs to, then the chosen entry
// is edited.
std::int64_t EntryListCommand(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                              WPARAM wParam, LPARAM lParam) {
    switch (HIWORD(wParam)) {
    case kListSelectionChange: {
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        const LRESULT row = control->window ? SendMessageW(control->window, LB_GETCURSEL, 0, 0) : -1;
        if (row >= 0 && row < UserSizeEntryCount(context)) {
            MakeCurrent(context, static_cast<int>(row));
        }
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        ShowCurrentEntry(context, page);
        RefreshPageControls(context, Mutable(page), 0);
        return 1;
    }
    case kListFocusGained:
        // The list's own selection follows the entry being edited; the press at the dialog's
        // corner takes away the list's pressed state.
        ShowCurrentEntry(context, page);
        if (page->window) {
            SendMessageW(page->window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageW(page->window, WM_LBUTTONUP, 0, 0);
        }
        return 1;
    case kListFocusLost:
        return 1;
    default:
        return 0;
    }
}

// The default button: every user size back to the model's defaults, entry 0 edited.
std::int64_t ResetUserSizes(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                            WPARAM wParam, LPARAM lParam) {
    LoadFreeSizes(context);
    for (int i = 0; i < UserSizeEntryCount(context); ++i) {
        EditUserSizeEntry(context, i);
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        EntrySlot(context) = i;
        KeepEditedUserSizeEntry(context, i);
    }
    if (HWND list = EntryListWindow(context, page)) {
        SendMessageW(list, LB_SETCURSEL, 0, 0);
    }
    MakeCurrent(context, 0);
    ShowCurrentEntry(context, page);
    RefreshPageControls(context, Mutable(page), 0);
    return 1;
}

std::int64_t UserSizePageMessage(SettingsContext* context, const PageRecord* page,
                                 const ControlRecord* control, std::uint32_t message, WPARAM wParam,
                                 LPARAM lParam) {
    const std::int16_t id = control->controlId;
    if (message == WM_INITDIALOG) {
        return id == kEntryList ? InitEntryList(context, page, control) : 0;
    }
    if (message == WM_VSCROLL && IsOneOf(id, kUserSizeSpins) &&
        reinterpret_cast<HWND>(lParam) == control->window) {
        // The spin's step is read by its kind, then kept in the entry.
        ControlMessage(context, Mutable(page), Mutable(control), message, wParam, lParam);
        ShowCurrentEntry(context, page);
        KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        return 1;
    }
    // A command is offered with every control of the page: only the control it comes from acts.
    if (message != WM_COMMAND || static_cast<std::int16_t>(LOWORD(wParam)) != id) {
        return 0;
    }
    const WORD code = HIWORD(wParam);
    if (id == kEntryList) {
        return EntryListCommand(context, page, control, wParam, lParam);
    }
    if (id == kUserSizeTray) {
        // The tray belongs to the entry the list shows; the choice itself is read as usual.
        KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        return 0;
    }
    if (id == kUserSizeDefault && code == BN_CLICKED) {
        return ResetUserSizes(context, page, control, wParam, lParam);
    }
    if (IsOneOf(id, kUserSizeEdits) && (code == EN_KILLFOCUS || code == EN_CHANGE)) {
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        ShowCurrentEntry(context, page);
        KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        return 1;
    }
    return 0;
}

// Inch entry: the custom paper size is entered in 0.01 inch (display unit inch, the custom paper
// size chosen, the paper's size being entered).
bool IsInchEntry(SettingsContext* context) {
    // Stored values, not option numbers: the unit and the paper have options of their own.
    return GetItemValue(context, FieldId::vdmDspUnit) != kMillimetres &&
           GetItemValue(context, FieldId::dmPaperSize) == kCustomPaper &&
           GetItemValue(context, FieldId::wdmInputFreeSizeType) == 1;
}

bool IsSizeControl(std::int16_t id) {
    return (id >= kFirstLengthControl && id < kFirstLengthControl + 6) ||
           (id >= kFirstWidthControl && id < kFirstWidthControl + 6);
}

std::int64_t CustomSizePageMessage(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, WPARAM wParam,
                                   LPARAM lParam) {
    const std::int16_t id = control->controlId;
    const bool spin = (id >= kFirstLengthControl + 3 && id < kFirstLengthControl + 6) ||
                      (id >= kFirstWidthControl + 3 && id < kFirstWidthControl + 6);
    if (message == WM_VSCROLL && spin && reinterpret_cast<HWND>(lParam) == control->window) {
        ControlMessage(context, Mutable(page), Mutable(control), message, wParam, lParam);
        return 1;
    }
    if (message != WM_COMMAND || static_cast<std::int16_t>(LOWORD(wParam)) != id) {
        return 0;
    }
    const WORD code = HIWORD(wParam);
    if (IsSizeControl(id) && !spin && (code == EN_KILLFOCUS || code == EN_CHANGE)) {
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        return 1;
    }
    if ((id == kCustomSizeTray || id == kCustomSizeDefault || IsOneOf(id, kCustomSizeOrient)) &&
        IsInchEntry(context)) {
        // A new tray or orientation has other limits: the inch size is kept within them.
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        KeepCustomSizeInchesInLimits(context);
        return 1;
    }
    return 0;
}

// The first shown size control of a group on page 1041, whose limits count.
const ControlRecord* LimitControl(SettingsContext* context, bool length) {
    return CustomSizeLimitControl(context, length ? 1 : 0);
}

// The display-unit limits of the control; false when it has none.
bool DisplayLimits(SettingsContext* context, const ControlRecord* control, std::int32_t* low,
                   std::int32_t* high) {
    return control && NodeSizeLimits(context, control, low, high) != 0;
}

// OK of the display-unit dialog: when the unit changed, the custom size goes into the other form
// (1200-dpi dots to 0.01 inch for inch entry, back to dots for millimetres), within its limits.
void ConvertCustomSize(SettingsContext* context) {
    const std::uint64_t unit = GetItemValue(context, FieldId::vdmDspUnit);
    if (unit == GetItemValue(context, FieldId::wdmDspUnit)) {
        return;
    }
    SetItemValue(context, FieldId::wdmDspUnit, unit);
    const std::pair<FieldId, FieldId> pairs[] = {
        {FieldId::vdmPaperFreeSizeLength, FieldId::vdmPaperINCHLength},
        {FieldId::vdmPaperFreeSizeWidth, FieldId::vdmPaperINCHWidth}};
    if (IsInchEntry(context)) {
        for (int i = 0; i < 2; ++i) {
            const auto dots = static_cast<std::uint32_t>(GetItemOption(context, pairs[i].first));
            auto inches = static_cast<std::int32_t>(DotsToInchHundredths(dots));
            std::int32_t low = 0;
            std::int32_t high = 0;
            if (DisplayLimits(context, LimitControl(context, i == 0), &low, &high)) {
                inches = std::clamp(inches, low, std::max(low, high));
            }
            SetItemOption(context, pairs[i].second, static_cast<std::uint64_t>(inches));
        }
    } else if (unit == kMillimetres && GetItemValue(context, FieldId::dmPaperSize) == kCustomPaper &&
               GetItemValue(context, FieldId::wdmInputFreeSizeType) == 1) {
        for (int i = 0; i < 2; ++i) {
            const auto inches = static_cast<std::uint32_t>(GetItemOption(context, pairs[i].second));
            auto dots = FromDisplayUnit(context, kNoField,
                                        static_cast<std::int32_t>(InchHundredthsToMmTenths(inches)));
            std::int32_t low = 0;
            std::int32_t high = 0;
            if (DisplayLimits(context, LimitControl(context, i == 0), &low, &high)) {
                dots = std::clamp(dots, FromDisplayUnit(context, kNoField, low),
                                  std::max(FromDisplayUnit(context, kNoField, low),
                                           FromDisplayUnit(context, kNoField, high)));
            }
            SetItemOption(context, pairs[i].first, static_cast<std::uint64_t>(dots));
        }
    }
}

// Commands 200 and 201: the custom-size dialog's controls show the paper or the print size.
void BindCustomSizeControls(SettingsContext* context, bool paper) {
    PageRecord* page = FindPageById(context, kCustomSizePage);
    if (!page) {
        return;
    }
    struct Binding {
        std::int16_t first;
        std::int16_t last;
        FieldId paper;
        FieldId print;
    };
    constexpr Binding kBindings[] = {
        {kFirstLengthControl, kFirstLengthControl + 5, FieldId::vdmPaperFreeSizeLength,
         FieldId::vdmPrintFreeSizeLength},
        {kFirstWidthControl, kFirstWidthControl + 5, FieldId::vdmPaperFreeSizeWidth,
         FieldId::vdmPrintFreeSizeWidth},
        {kCustomSizeTray, kCustomSizeTray, FieldId::vdmPaperFreeSizeTray, FieldId::vdmPrintFreeSizeTray},
        {2701, 2702, FieldId::vdmPaperFreeSizeOrient, FieldId::vdmPrintFreeSizeOrient},
        {3073, 3074, FieldId::wdmPaperFreeSizeOrient2, FieldId::wdmPrintFreeSizeOrient2},
    };
    for (const Binding& binding : kBindings) {
        for (std::int16_t id = binding.first; id <= binding.last; ++id) {
            if (ControlRecord* control = FindControlById(context, page, id)) {
                control->field = FindField(context, paper ? binding.paper : binding.print);
            }
        }
    }
}

// Command 202: the length is the longer side of each size.
void KeepLengthLonger(SettingsContext* context) {
    const std::pair<FieldId, FieldId> pairs[] = {
        {FieldId::wdmFreeSizeLength, FieldId::wdmFreeSizeWidth},
        {FieldId::vdmPaperFreeSizeLength, FieldId::vdmPaperFreeSizeWidth},
        {FieldId::vdmPrintFreeSizeLength, FieldId::vdmPrintFreeSizeWidth}};
    const auto exchange = [context](FieldId length, FieldId width) {
        const auto l = static_cast<std::uint32_t>(GetItemOption(context, length));
        const auto w = static_cast<std::uint32_t>(GetItemOption(context, width));
        if (l >= w) {
            return false;
        }
        SetItemOption(context, length, w);
        SetItemOption(context, width, l);
        return true;
    };
    for (std::size_t i = 0; i < std::size(pairs); ++i) {
        if (exchange(pairs[i].first, pairs[i].second) && i == 0) {
            KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        }
    }
    if (IsInchEntry(context)) {
        exchange(FieldId::vdmPaperINCHLength, FieldId::vdmPaperINCHWidth);
    }
}

// Commands 203 and 204: a user or custom size takes the tray stored with it.
void TakeUserSizeTray(SettingsContext* context, FieldId paperField) {
    // The paper code is the stored value (its option is the paper's own option number).
    const std::uint64_t paper = GetItemValue(context, paperField);
    if ((paper >= kFirstUserPaper && paper <= kLastUserPaper) || paper == kCustomPaper ||
        paper == kCustomPrint) {
        GetUserSizeTray(context, static_cast<std::int16_t>(paper), 1);
    }
}

} // namespace

int CurrentUserSizeEntry(SettingsContext* context) {
    const std::int32_t n = EntrySlot(context);
    return n >= 0 && n < kUserSizes ? n : 0;
}

std::int32_t RunCustomPaperUiCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (!context) {
        return 0;
    }
    switch (command) {
    case kBindPaper:
    case kBindPrint:
        BindCustomSizeControls(context, command == kBindPaper);
        return 1;
    case kLengthIsLonger:
        KeepLengthLonger(context);
        return 1;
    case kTrayOfPaper:
        TakeUserSizeTray(context, FieldId::dmPaperSize);
        return 1;
    case kTrayOfPrint:
        TakeUserSizeTray(context, FieldId::vdmOutPaperSize);
        return 1;
    case kStoreUserSize:
        KeepEditedUserSizeEntry(context, CurrentUserSizeEntry(context));
        return 1;
    default:
        return 0;
    }
}

std::int64_t HandleCustomPaperPageMessage(SettingsContext* context, const PageRecord* page,
                                          const ControlRecord* control, std::uint32_t message,
                                          std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page) {
        return 0;
    }
    const auto wParam = static_cast<WPARAM>(wparam);
    const auto lParam = static_cast<LPARAM>(lparam);
    if (page->pageId == kUnitPage) {
        // OK reaches the modules for the page and for its button: the second finds the unit taken.
        if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
            ConvertCustomSize(context);
        }
        return 0;
    }
    if (!control) {
        return 0;
    }
    if (page->pageId == kUserSizePage) {
        return UserSizePageMessage(context, page, control, message, wParam, lParam);
    }
    if (page->pageId == kCustomSizePage) {
        return CustomSizePageMessage(context, page, control, message, wParam, lParam);
    }
    return 0;
}

} // namespace gryn::ui
