// The stamps module's pages: the stamp list of the edit page kept in step with the stored stamps,
// the three stamp dialogs, the font choices of the stamp, margin and copy-guard dialogs, the
// enable states of the stamp buttons and the previews of the stamp on a sheet of paper.
#include "features/stamps/stamp_page.h"

#include "contexts/field_access.h"
#include "contexts/message_boxes.h"
#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/pages/page_dialog_steps.h"
#include "sheets/pages/sub_dialogs.h"
#include "sheets/previews/stamp_previews.h"
#include "settings/core/public/feature_rows.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/engine/ui.h"
#include "names/feature_event_codes.h"
#include "ui/winfont.h"
#include "ui/wininput.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {
namespace {

// Pages.
constexpr std::int16_t kEditPage = 1003;
constexpr std::int16_t kTextStampPage = 1022;
constexpr std::int16_t kImageStampPage = 1023;
constexpr std::int16_t kOverlayPage = 1037;
constexpr std::int16_t kMarginPage = 1024;
constexpr std::int16_t kCopyGuardPage = 4017;

// The edit page's stamp controls.
constexpr std::int16_t kStampCheck = 2088;
constexpr std::int16_t kStampList = 2089;
constexpr std::int16_t kEditStampButton = 2090;
constexpr std::int16_t kNewTextButton = 2091;
constexpr std::int16_t kNewImageButton = 2092;
constexpr std::int16_t kNewOverlayButton = 2407;
constexpr std::int16_t kDeleteButton = 2406;
constexpr std::int16_t kEditDefaultButton = 2093;

// The stamp dialogs' name and content edits, font choice and default buttons.
constexpr std::int16_t kStampTextEdits[] = {2310, 2339, 2584, 2312, 2341, 2586};
constexpr std::int16_t kTextFontChoice = 2314;
constexpr std::int16_t kTextDefaultButton = 2330;
constexpr std::int16_t kImageDefaultButton = 2347;
constexpr std::int16_t kOverlayDefaultButton = 2581;

// The margin dialog and the copy-guard dialog.
constexpr std::int16_t kMarginEdits[] = {2352, 2355, 2396, 2605};
constexpr std::int16_t kMarginDefaultButton = 2357;
constexpr std::int16_t kHeaderFooterFontChoice = 2647;
constexpr std::int16_t kCopyGuardFontChoice = 2948;
constexpr std::int16_t kCopyGuardDefaultButton = 2973;

// Messages and title strings of the resource library.
constexpr std::uint16_t kMessageFixedStamp = 10041;
constexpr std::uint16_t kMessageDeleteStamp = 10029;
constexpr std::uint16_t kMessageDeleteStampNoOverlay = 10063;

// Change flags: a new stamp's dialog starts from its default button (low 16 bits its id); an
// edited stamp's dialog takes a title (low 16 bits the string id).
constexpr std::uint32_t kFlagNewStamp = 0x20000000u;
constexpr std::uint32_t kFlagDialogTitle = 0x2000000u;
constexpr std::uint32_t kFlagLowWord = 0xFFFFu;

// The mode of a modal dialog of one page.
constexpr int kSubDialogModal = 4;
// The characters of a stamp's name, of a face name and of the locked face (without the end).
constexpr std::size_t kNameChars = 1025;
constexpr std::size_t kFaceChars = 64;
constexpr std::size_t kLockedFaceChars = 32;
// The model feature of the setting locks.
constexpr std::uint16_t kLockFeature = 2;

// The kinds of stamp (vdmWmKind).
constexpr std::uint64_t kTextStamp = 1;
constexpr std::uint64_t kImageStamp = 2;
constexpr std::uint64_t kOverlayStamp = 3;

template <std::size_t N> bool IsOneOf(const std::int16_t (&ids)[N], std::int16_t id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

WORD CommandId(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

WORD Notification(std::uint64_t wparam) {
    return static_cast<WORD>((wparam >> 16) & 0xFFFF);
}

HWND ListWindow(SettingsContext* context) {
    PageRecord* page = FindPageById(context, kEditPage);
    ControlRecord* list = page ? FindControlById(context, page, kStampList) : nullptr;
    return list ? list->window : nullptr;
}

LRESULT RowCount(HWND combo) {
    return combo ? SendMessageW(combo, CB_GETCOUNT, 0, 0) : 0;
}

LRESULT Selection(HWND combo) {
    return combo ? SendMessageW(combo, CB_GETCURSEL, 0, 0) : CB_ERR;
}

// The name of the stamp loaded in the settings, by its kind; "read error" for an unknown kind.
std::u16string LoadedStampName(SettingsContext* context) {
    WCHAR name[kNameChars] = {};
    switch (GetItemOption(context, FieldId::vdmWmKind)) {
    case kTextStamp:
        GetFieldText(context, FieldId::wdmWmCharName, name, kNameChars);
        return name;
    case kImageStamp:
    case kOverlayStamp:
        GetFieldText(context, FieldId::wdmWmImageName, name, kNameChars);
        return name;
    default:
        return u"read error";
    }
}

// Every row's item data is its index again.
void RenumberRows(HWND combo) {
    const LRESULT count = RowCount(combo);
    for (LRESULT row = 0; row < count; ++row) {
        SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
    }
}

void LoadAndSelect(SettingsContext* context, int n) {
    LoadStampEntry(context, n);
    SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
}

// The stamp list is filled once per page: each stored stamp read for its name under an undo frame
// that puts the settings back; the row of vdmWmID is selected.
std::int64_t FillStampList(SettingsContext* context, ControlRecord* list) {
    HWND combo = list->window;
    if (!combo) {
        return 0;
    }
    if (RowCount(combo) == 0) {
        PushUndo(context);
        const int count = std::min(ContextStampCount(context), kMaxListEntries);
        for (int i = 0; i < count; ++i) {
            LoadAndSelect(context, i);
            const std::u16string name = LoadedStampName(context);
            const LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            if (row >= 0) {
                SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
            }
        }
        PopUndo(context, 1);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(GetItemOption(context, FieldId::vdmWmID)), 0);
    return 1;
}

// The stamp check: a click that turns the watermark on selects the stamp of the list.
std::int64_t StampCheckClicked(SettingsContext* context, PageRecord* page, ControlRecord* check,
                               std::uint64_t wparam, std::int64_t lparam) {
    const bool checked = check->window && SendMessageW(check->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const bool on = GetItemOption(context, FieldId::vdmFuncSelectWaterMark) != 0;
    if (checked == on) {
        return 0;
    }
    if (checked) {
        const LRESULT row = Selection(ListWindow(context));
        if (row >= 0) {
            LoadAndSelect(context, static_cast<int>(row));
        }
    }
    ReadControlValue(context, page, check, wparam, lparam);
    return 1;
}

// The delete button: a stamp below the fixed ones is deleted after the user's OK, the later stamps
// move up, and the watermark is switched off.
std::int64_t DeleteStamp(SettingsContext* context, PageRecord* page) {
    HWND combo = ListWindow(context);
    const LRESULT r = Selection(combo);
    if (r < kFixedStamps) {
        ShowMessageNum(context, page->window, kMessageFixedStamp,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
        return 1;
    }
    const ControlRecord* overlay = FindControlById(context, page, kNewOverlayButton);
    const bool overlaysHidden = overlay && overlay->window && !IsWindowVisible(overlay->window);
    if (ShowMessageNum(context, page->window,
                       overlaysHidden ? kMessageDeleteStampNoOverlay : kMessageDeleteStamp,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OKCANCEL), 0) != IDOK) {
        return 1;
    }
    SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(r), 0);
    RenumberStamps(context, static_cast<int>(r));
    RenumberRows(combo);
    auto selected = static_cast<LRESULT>(GetItemOption(context, FieldId::vdmWmID));
    if (selected < 0 || selected >= RowCount(combo)) {
        selected = 0;
    }
    LoadAndSelect(context, static_cast<int>(selected));
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    InvalidateRect(combo, nullptr, TRUE);
    SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    if (ControlRecord* check = FindControlById(context, page, kStampCheck)) {
        ShowControlValue(context, page, check);
    }
    RefreshPageControls(context, page, 0);
    return 1;
}

// What each stamp button opens: the dialog of its kind, its title (edit) or default button (new).
struct StampDialog {
    std::uint64_t kind;
    std::int16_t pageId;
    std::uint16_t titleId;
    std::int16_t defaultButton;
};
constexpr StampDialog kStampDialogs[] = {{kTextStamp, kTextStampPage, 5005, kTextDefaultButton},
                                         {kImageStamp, kImageStampPage, 5006, kImageDefaultButton},
                                         {kOverlayStamp, kOverlayPage, 5007, kOverlayDefaultButton}};

const StampDialog* DialogOfKind(std::uint64_t kind) {
    for (const StampDialog& dialog : kStampDialogs) {
        if (dialog.kind == kind) {
            return &dialog;
        }
    }
    return nullptr;
}

// The edit and new-stamp buttons: the stamp's dialog opens; an accepted dialog renames the row (or
// adds one, while the list has room) and saves the stamp at its row.
std::int64_t StampButton(SettingsContext* context, PageRecord* page, std::int16_t button) {
    HWND combo = ListWindow(context);
    if (!combo) {
        return 0;
    }
    LRESULT r = Selection(combo);
    LRESULT n = RowCount(combo);
    bool accepted = false;
    if (button == kEditStampButton) {
        if (n <= 0) {
            return 1;
        }
        if (HasModelFeature(kLockFeature)) {
            SetItemOption(context, FieldId::wdmWorkFuncValidDefaultStamp, 1);
        }
        const StampDialog* dialog = DialogOfKind(GetItemOption(context, FieldId::vdmWmKind));
        if (dialog) {
            RaiseChangeFlags(context, kFlagDialogTitle + dialog->titleId);
            OpenPageSubDialog(context, kSubDialogModal, dialog->pageId, page->window);
            ClearChangeFlags(context, kFlagDialogTitle);
            accepted = SheetApplied(context) != 0;
        }
        if (accepted && r >= 0) {
            const std::u16string name = LoadedStampName(context);
            SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(r), 0);
            SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(r),
                         reinterpret_cast<LPARAM>(name.c_str()));
        }
    } else {
        const std::uint64_t kind = button == kNewTextButton    ? kTextStamp
                                   : button == kNewImageButton ? kImageStamp
                                                               : kOverlayStamp;
        const StampDialog* dialog = DialogOfKind(kind);
        if (HasModelFeature(kLockFeature)) {
            SetItemOption(context, FieldId::wdmWorkFuncValidDefaultStamp, 0);
        }
        RaiseChangeFlags(context, kFlagNewStamp + static_cast<std::uint32_t>(dialog->defaultButton));
        OpenPageSubDialog(context, kSubDialogModal, dialog->pageId, page->window);
        ClearChangeFlags(context, kFlagNewStamp);
        accepted = SheetApplied(context) != 0;
        // A full list takes no further stamp, whatever the button's state was.
        if (accepted && (n >= kMaxStamps || ContextStampCount(context) >= kMaxStamps)) {
            accepted = false;
        }
        if (accepted) {
            SetItemOption(context, FieldId::vdmWmKind, kind);
            const std::u16string name = LoadedStampName(context);
            r = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(r), 0);
            ++n;
        }
    }
    if (n > 0 && accepted && r >= 0) {
        SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(r));
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(r), 0);
        SaveStampOfList(context, static_cast<int>(r));
        RenumberRows(combo);
    }
    for (std::int16_t id : {kEditStampButton, kNewTextButton, kNewImageButton, kNewOverlayButton}) {
        if (const ControlRecord* control = FindControlById(context, page, id); control && control->window) {
            InvalidateRect(control->window, nullptr, TRUE);
        }
    }
    RefreshPageControls(context, page, 0);
    return 1;
}

// The face name of the dialog window's own font; empty when it has none.
std::u16string DialogFace(HWND dialog) {
    auto font = reinterpret_cast<HFONT>(dialog ? SendMessageW(dialog, WM_GETFONT, 0, 0) : 0);
    LOGFONTW logFont{};
    if (!font || GetObjectW(font, sizeof logFont, &logFont) != sizeof logFont) {
        return {};
    }
    logFont.lfFaceName[LF_FACESIZE - 1] = u'\0';
    return logFont.lfFaceName;
}

// A stamp dialog opens: a new stamp starts from its default button's rules with empty names and
// texts; an edited one shows its title; the dialog's page sets the stamp's kind.
void StartStampDialog(SettingsContext* context, PageRecord* page) {
    const std::uint32_t flags = ChangeFlags(context);
    if (flags & kFlagNewStamp) {
        ClearChangeFlags(context, kFlagNewStamp | kFlagLowWord);
        const auto button = static_cast<std::int16_t>(flags & kFlagLowWord);
        if (ControlRecord* control = FindControlById(context, page, button)) {
            ApplyDependentRules(context, page, control->node, control->action);
        }
        for (std::int16_t id : kStampTextEdits) {
            if (ControlRecord* edit = FindControlById(context, nullptr, id); edit && edit->field) {
                SetFieldText(context, edit->field, u"");
            }
        }
        if (const std::u16string face = DialogFace(page->window); !face.empty()) {
            SetFieldText(context, FieldId::wdmWmFontName, face.c_str());
        }
    }
    if (const std::uint32_t now = ChangeFlags(context); now & kFlagDialogTitle) {
        ClearChangeFlags(context, kFlagDialogTitle | kFlagLowWord);
        WCHAR title[kNameChars] = {};
        if (ResLoadString(context, now & kFlagLowWord, title, kNameChars, 0) > 0 && page->window) {
            SetWindowTextW(page->window, title);
        }
    }
    switch (page->pageId) {
    case kTextStampPage:
        SetItemOption(context, FieldId::vdmWmKind, kTextStamp);
        break;
    case kImageStampPage:
        SetItemOption(context, FieldId::vdmWmKind, kImageStamp);
        break;
    case kOverlayPage:
        SetItemOption(context, FieldId::vdmWmKind, kOverlayStamp);
        break;
    default:
        break;
    }
}

// The row whose text is the face exactly; -1 when none.
LRESULT FindFaceRow(HWND combo, std::u16string_view face) {
    const LRESULT count = RowCount(combo);
    for (LRESULT row = 0; row < count; ++row) {
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
        if (length < 0 || static_cast<std::size_t>(length) != face.size()) {
            continue;
        }
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length));
        if (text == face) {
            return row;
        }
    }
    return -1;
}

std::u16string RowText(HWND combo, LRESULT row) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
    if (length < 0) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The row of the face, else of the default font, else row 0, selected with its face written into
// the font field.
void SelectFaceOrDefault(SettingsContext* context, ControlRecord* combo, FieldId fontField,
                         std::u16string_view face) {
    HWND window = combo->window;
    LRESULT row = FindFaceRow(window, face);
    if (row < 0) {
        WCHAR fallback[kFaceChars] = {};
        ContextDefaultFontName(context, fallback, kFaceChars);
        row = std::max<LRESULT>(FindFaceRow(window, fallback), 0);
    }
    SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    if (combo->field) {
        SetFieldOption(context, combo->field, static_cast<std::uint64_t>(row));
    }
    if (RowCount(window) > 0) {
        SetFieldText(context, fontField, RowText(window, row).c_str());
    }
}

int AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM lParam) {
    auto* faces = reinterpret_cast<std::vector<std::u16string>*>(lParam);
    if (font && font->lfFaceName[0] != u'@') {
        faces->emplace_back(font->lfFaceName);
    }
    return 1;
}

// The font field of each font choice.
struct FontChoice {
    std::int16_t pageId;
    std::int16_t controlId;
    std::int16_t defaultButton;
    FieldId fontField;
};
constexpr FontChoice kFontChoices[] = {
    {kTextStampPage, kTextFontChoice, kTextDefaultButton, FieldId::wdmWmFontName},
    {kMarginPage, kHeaderFooterFontChoice, kMarginDefaultButton, FieldId::vdmHFFontName},
    {kCopyGuardPage, kCopyGuardFontChoice, kCopyGuardDefaultButton, FieldId::vdmCopyProtectFontName},
};

const FontChoice* FontChoiceOf(const PageRecord* page) {
    for (const FontChoice& choice : kFontChoices) {
        if (choice.pageId == page->pageId) {
            return &choice;
        }
    }
    return nullptr;
}

// A default button of a dialog with a font choice: after its own defaults, the font is the locked
// face where the default settings are locked (margin and copy-guard dialogs), else the default
// font.
std::int64_t SelectDefaultFont(SettingsContext* context, PageRecord* page, ControlRecord* button,
                               const FontChoice& choice, std::uint64_t wparam, std::int64_t lparam) {
    ReadControlValue(context, page, button, wparam, lparam);
    WCHAR face[kFaceChars] = {};
    if (choice.fontField != FieldId::wdmWmFontName && HasModelFeature(kLockFeature) &&
        IsDefaultLocked(context)) {
        // The locked face is read within its own 32 characters.
        GetFieldText(context, choice.fontField, face, kLockedFaceChars + 1);
    } else {
        ContextDefaultFontName(context, face, kFaceChars);
    }
    if (ControlRecord* combo = FindControlById(context, page, choice.controlId); combo && combo->window) {
        SelectFaceOrDefault(context, combo, choice.fontField, face);
        ShowControlValue(context, page, combo);
    }
    return 1;
}

std::int64_t FontChoiceMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    const FontChoice* choice = FontChoiceOf(page);
    if (!choice) {
        return 0;
    }
    if (control->controlId == choice->controlId) {
        if (message == WM_INITDIALOG) {
            return FillFontChoice(context, page, control, choice->fontField);
        }
        if (message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(control->controlId) &&
            Notification(wparam) == CBN_SELCHANGE && control->window) {
            const LRESULT row = Selection(control->window);
            if (row >= 0) {
                if (control->field) {
                    SetFieldOption(context, control->field, static_cast<std::uint64_t>(row));
                }
                SetFieldText(context, choice->fontField, RowText(control->window, row).c_str());
            }
            return 1;
        }
        return 0;
    }
    if (control->controlId == choice->defaultButton && message == WM_COMMAND &&
        CommandId(wparam) == static_cast<WORD>(control->controlId) && Notification(wparam) == BN_CLICKED) {
        return SelectDefaultFont(context, page, control, *choice, wparam, lparam);
    }
    return 0;
}

std::int64_t StampListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (!control) {
        if (message == WM_INITDIALOG) {
            StartStampDialog(context, page);
        }
        return 0;
    }
    if (page->pageId == kTextStampPage) {
        return FontChoiceMessage(context, page, control, message, wparam, lparam);
    }
    const std::int16_t id = control->controlId;
    if (id == kStampList) {
        if (message == WM_INITDIALOG) {
            return FillStampList(context, control);
        }
        if (message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(id) &&
            Notification(wparam) == CBN_SELCHANGE) {
            const LRESULT row = Selection(control->window);
            if (row >= 0) {
                LoadAndSelect(context, static_cast<int>(row));
            }
            ReadControlValue(context, page, control, wparam, lparam);
            RefreshPageControls(context, page, 0);
            return 1;
        }
        return 0;
    }
    if (message != WM_COMMAND || CommandId(wparam) != static_cast<WORD>(id) ||
        Notification(wparam) != BN_CLICKED || page->pageId != kEditPage) {
        return 0;
    }
    switch (id) {
    case kStampCheck:
        return StampCheckClicked(context, page, control, wparam, lparam);
    case kEditDefaultButton:
        ReadControlValue(context, page, control, wparam, lparam);
        LoadStampEntry(context, static_cast<int>(GetItemOption(context, FieldId::vdmWmID)));
        return 1;
    case kDeleteButton:
        return DeleteStamp(context, page);
    case kEditStampButton:
    case kNewTextButton:
    case kNewImageButton:
    case kNewOverlayButton:
        return StampButton(context, page, id);
    default:
        return 0;
    }
}

// The margin dialog's controls that move or shrink when the driver has no edge, creep and crop
// settings (feature bit 6 clear).
constexpr std::uint32_t kEdgeFeatureBit = 6;
constexpr std::int16_t kMarginMarker = 3199;
constexpr std::int16_t kFormMarker = 2664;
constexpr std::int16_t kUnitButton = 2505;
constexpr std::int16_t kFirstEdgeControl = 3181;
constexpr std::int16_t kLastEdgeControl = 3195;
constexpr std::int16_t kMoreEdgeControls[] = {3198, 3209};
constexpr std::int16_t kClosingButtons[] = {IDOK, IDCANCEL, 9, kMarginDefaultButton};

// The control's rectangle in the dialog's client coordinates; false without the control.
bool ClientRect(HWND dialog, int id, RECT* rect) {
    HWND control = GetDlgItem(dialog, id);
    if (!control || !GetWindowRect(control, rect)) {
        return false;
    }
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    return true;
}

void Place(HWND dialog, int id, LONG x, LONG y, LONG width, LONG height) {
    if (HWND control = GetDlgItem(dialog, id)) {
        SetWindowPos(control, HWND_TOP, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Without the edge settings their controls shrink to a point at the marker, the closing buttons
// and the unit button move up, and the dialog loses the room they took.
void RelayoutMarginDialog(PageRecord* page) {
    HWND dialog = page->window;
    RECT marker{};
    RECT ok{};
    if (!dialog || DriverFeatureBit(kEdgeFeatureBit) || !ClientRect(dialog, kMarginMarker, &marker) ||
        !ClientRect(dialog, IDOK, &ok)) {
        return;
    }
    for (int id = kFirstEdgeControl; id <= kLastEdgeControl; ++id) {
        Place(dialog, id, marker.left, marker.top, 1, 1);
    }
    for (std::int16_t id : kMoreEdgeControls) {
        Place(dialog, id, marker.left, marker.top, 1, 1);
    }
    for (std::int16_t id : kClosingButtons) {
        if (RECT button{}; ClientRect(dialog, id, &button)) {
            Place(dialog, id, button.left, marker.top, button.right - button.left,
                  button.bottom - button.top);
        }
    }
    if (RECT unit{}, form{};
        ClientRect(dialog, kUnitButton, &unit) && ClientRect(dialog, kFormMarker, &form)) {
        Place(dialog, kUnitButton, unit.left, form.top, unit.right - unit.left, unit.bottom - unit.top);
    }
    RECT window{};
    RECT parent{};
    HWND owner = GetParent(dialog);
    if (!owner || !GetWindowRect(dialog, &window) || !GetWindowRect(owner, &parent)) {
        return;
    }
    const LONG height = std::max<LONG>(1, (window.bottom - window.top) - (ok.top - marker.bottom));
    SetWindowPos(dialog, HWND_TOP, parent.left, parent.top + (ok.bottom - ok.top), window.right - window.left,
                 height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::int64_t MarginMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                           std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (!control) {
        if (message == WM_INITDIALOG) {
            RelayoutMarginDialog(page);
        }
        return 0;
    }
    if (IsOneOf(kMarginEdits, control->controlId)) {
        if (message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(control->controlId) &&
            (Notification(wparam) == EN_KILLFOCUS || Notification(wparam) == EN_CHANGE)) {
            ReadControlValue(context, page, control, wparam, lparam);
            RefreshPageControls(context, page, 1);
            return 1;
        }
        return 0;
    }
    return FontChoiceMessage(context, page, control, message, wparam, lparam);
}

// Event 3: the delete button is usable for a stamp after the fixed ones, the new-stamp buttons
// while the list has room. Each follows the list both ways: a state this module disabled is
// enabled again once the reason has gone.
std::int32_t StampButtonAccess(SettingsContext* context, ControlAccessEventRecord* record) {
    const std::int16_t id = record->control->controlId;
    const bool isNew = id == kNewTextButton || id == kNewImageButton || id == kNewOverlayButton;
    if (id != kDeleteButton && !isNew) {
        return 0;
    }
    HWND combo = ListWindow(context);
    if (!combo) {
        return 1;
    }
    const bool disabled = isNew ? RowCount(combo) >= kMaxStamps : Selection(combo) < kFixedStamps;
    const bool wasDisabled = (record->control->state & kControlAccessMask) != 0;
    if (disabled || wasDisabled) {
        SetControlStateBits(record->control, kControlAccessMask, disabled ? kControlDisabled : 0);
        record->answer = 1;
    }
    return 1;
}

} // namespace

std::int64_t FillFontChoice(SettingsContext* context, PageRecord* page, ControlRecord* combo,
                            FieldId fontField) {
    if (!context || !combo || !combo->window) {
        return 0;
    }
    HWND window = combo->window;
    SendMessageW(window, CB_RESETCONTENT, 0, 0);
    std::vector<std::u16string> faces;
    if (HDC dc = GetDC(window)) {
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(&faces), 0);
        ReleaseDC(window, dc);
    }
    for (const std::u16string& face : faces) {
        const LRESULT row = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
        if (row >= 0) {
            SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
        }
    }
    RenumberRows(window);
    WCHAR current[kFaceChars] = {};
    GetFieldText(context, fontField, current, kFaceChars);
    SelectFaceOrDefault(context, combo, fontField, current);
    if (page) {
        ShowControlValue(context, page, combo);
    }
    return 1;
}

std::int64_t HandleStampPageMessage(SettingsContext* context, const PageRecord* page,
                                    const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                    std::int64_t lparam, void*) {
    if (!context || !page) {
        return 0;
    }
    auto* ownPage = const_cast<PageRecord*>(page);
    auto* ownControl = const_cast<ControlRecord*>(control);
    switch (page->pageId) {
    case kEditPage:
    case kTextStampPage:
    case kImageStampPage:
    case kOverlayPage:
        return StampListMessage(context, ownPage, ownControl, message, wparam, lparam);
    case kMarginPage:
        return MarginMessage(context, ownPage, ownControl, message, wparam, lparam);
    case kCopyGuardPage:
        if (!control ||
            (message == WM_COMMAND && CommandId(wparam) != static_cast<WORD>(control->controlId))) {
            return 0;
        }
        return FontChoiceMessage(context, ownPage, ownControl, message, wparam, lparam);
    default:
        return 0;
    }
}

std::int32_t HandleStampPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    if (!context || !argument) {
        return 0;
    }
    if (event == FeatureEvent::kControlAccess) {
        auto* record = static_cast<ControlAccessEventRecord*>(argument);
        if (!record->control || !record->page || record->page->pageId != kEditPage) {
            return 0;
        }
        return StampButtonAccess(context, record);
    }
    if (event == FeatureEvent::kPictureOverlay) {
        auto* record = static_cast<PictureOverlayEvent*>(argument);
        if (!record->control) {
            return 1;
        }
        DrawWatermarkPreview(context, record->control, record->sheetWidth, record->sheetHeight, record->dc,
                             record->rect);
        DrawCopyProtectPreview(context, record->control, record->sheetWidth, record->sheetHeight, record->dc,
                               record->rect);
        return 1;
    }
    return 0;
}

} // namespace gryn::ui
