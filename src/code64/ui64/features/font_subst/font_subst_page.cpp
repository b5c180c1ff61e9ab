// The font substitution pages: the list of the machine's TrueType faces with the printer font that
// replaces each, the list of printer fonts that changes a face's line, the defaults button, and
// the substitution table rebuilt from the lines after every change.
#include "features/font_subst/font_subst_page.h"

#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/kind_dispatch.h"
#include "settings/engine/ui.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "ui/prsht.h"
#include "ui/wininput.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gryn::ui {
namespace {

constexpr std::int16_t kDevicePage = 1009;
constexpr std::int16_t kUserPage = 4004;

constexpr std::int16_t kFaceEdit = 2383;
constexpr std::int16_t kUserFaceEdit = 2291;
constexpr std::int16_t kPrinterFontList = 2384;
constexpr std::int16_t kSubstitutionList = 2385;
constexpr std::int16_t kDefaultsButton = 2386;

// A row of the substitution table: the TrueType face and the printer font, each in a place of 32
// characters with its terminator.
constexpr std::size_t kFontNameChars = 32;
struct SubstitutionRow {
    WCHAR trueTypeName[kFontNameChars];
    WCHAR printerFontName[kFontNameChars];
};
static_assert(sizeof(SubstitutionRow) == kEngineFontTableRowBytes);

// The face column of a line: the padded face and the one space after it.
constexpr std::size_t kFaceColumnChars = 32;
// The characters a name of a table row keeps (its place holds a terminator after them).
constexpr std::size_t kRowNameChars = kFontNameChars - 1;

// What RefreshPageControls is asked to do after the defaults: every control again.
constexpr int kRefreshAll = 1;

WORD CommandId(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

WORD Notification(std::uint64_t wparam) {
    return static_cast<WORD>((wparam >> 16) & 0xFFFF);
}

// The text of a list line; empty for a line that is not there.
std::u16string ListLine(HWND list, LRESULT line) {
    const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(line), 0);
    if (length == LB_ERR || length < 0) {
        return {};
    }
    std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
    const LRESULT copied =
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied > 0 ? std::min(static_cast<std::size_t>(copied), text.size() - 1) : 0);
    return text;
}

std::u16string_view TrimRight(std::u16string_view text) {
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The face of a line (its first 32 characters without the padding) and its printer font.
std::u16string_view FaceOfLine(std::u16string_view line) {
    return TrimRight(line.substr(0, std::min(line.size(), kFaceColumnChars)));
}

std::u16string_view PrinterFontOfLine(std::u16string_view line) {
    return line.size() > kSubstLinePrinterFontAt ? line.substr(kSubstLinePrinterFontAt)
                                                 : std::u16string_view();
}

// A name copied into a row's place: its first 31 characters, terminated (a high surrogate the cut
// leaves alone at the end goes too).
void CopyRowName(WCHAR (&place)[kFontNameChars], std::u16string_view name) {
    std::size_t n = std::min(name.size(), kRowNameChars);
    if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF) {
        --n;
    }
    std::copy_n(name.begin(), n, place);
    place[n] = 0;
}

std::u16string DefaultPrinterFont(SettingsContext* context) {
    return GetPrinterFontName(context, 0);
}

HWND ControlWindow(SettingsContext* context, const PageRecord* page, std::int16_t id) {
    const ControlRecord* control = FindControlById(context, const_cast<PageRecord*>(page), id);
    return control ? control->window : nullptr;
}

// The face of the line in the edits of both pages (each page has one of them).
void ShowFace(const PageRecord* page, std::u16string_view line) {
    const std::u16string face(FaceOfLine(line));
    SetDlgItemTextW(page->window, kFaceEdit, face.c_str());
    SetDlgItemTextW(page->window, kUserFaceEdit, face.c_str());
}

void MarkSheetChanged(const PageRecord* page) {
    SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
}

// The substitution list is filled with the machine's TrueType faces; line 0 is selected and
// shown, and the printer-font list loses its selection.
std::int64_t FillSubstitutionList(SettingsContext* context, const PageRecord* page,
                                  const ControlRecord* control) {
    HWND list = control->window;
    if (!list) {
        return 1;
    }
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (HDC dc = GetDC(list)) {
        FontFillContext fill{context, control};
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &all, FontEnumProc, reinterpret_cast<LPARAM>(&fill), 0);
        ReleaseDC(list, dc);
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    ShowFace(page, ListLine(list, 0));
    if (HWND fonts = ControlWindow(context, page, kPrinterFontList)) {
        SendMessageW(fonts, LB_SETTOPINDEX, 0, 0);
        SendMessageW(fonts, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
    InvalidateRect(list, nullptr, TRUE);
    return 1;
}

// The printer-font list holds the printer fonts in their order, without the '@' faces.
std::int64_t FillPrinterFontList(SettingsContext* context, const ControlRecord* control) {
    HWND list = control->window;
    if (!list) {
        return 1;
    }
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const int count = GetPrinterFontCount(context);
    for (int n = 0; n < count; ++n) {
        const std::u16string name = GetPrinterFontName(context, n);
        if (!name.empty() && name.front() == u'@') {
            continue;
        }
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    InvalidateRect(list, nullptr, TRUE);
    return 1;
}

// One text of an item, clipped to its column, drawn opaque and centred down.
void DrawColumn(HDC dc, std::u16string_view text, RECT column, COLORREF background) {
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &column, brush);
    DeleteObject(brush);
    const std::u16string shown(text);
    DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &column,
              DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

// An item of either list: the face column (and for the substitution list a separator and the
// printer font from the item's middle, with a rule along its bottom), in the colours of its state.
std::int64_t DrawListItem(const ControlRecord* control, std::int64_t lparam) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (!item || !item->hDC) {
        return 0;
    }
    const bool whole = (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
    const bool focus = (item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS);
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    if (whole && item->itemID != static_cast<UINT>(-1)) {
        const bool disabled = (item->itemState & ODS_DISABLED) || !IsWindowEnabled(item->hwndItem);
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        const COLORREF background = GetSysColor(disabled   ? COLOR_BTNFACE
                                                : selected ? COLOR_HIGHLIGHT
                                                           : COLOR_WINDOW);
        const COLORREF text = GetSysColor(disabled   ? COLOR_GRAYTEXT
                                          : selected ? COLOR_HIGHLIGHTTEXT
                                                     : COLOR_MENUTEXT);
        const std::u16string line = ListLine(item->hwndItem, static_cast<LRESULT>(item->itemID));
        const COLORREF oldText = SetTextColor(dc, text);
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const std::u16string_view face =
            std::u16string_view(line).substr(0, std::min(line.size(), kFaceColumnChars));
        if (control->controlId == kSubstitutionList) {
            const LONG middle = (r.left + r.right) / 2;
            DrawColumn(dc, face, RECT{r.left, r.top, middle, r.bottom}, background);
            DrawColumn(dc, PrinterFontOfLine(line), RECT{middle, r.top, r.right, r.bottom}, background);
            const COLORREF oldPen = SetDCPenColor(dc, text);
            DrawLine(dc, middle - 1, r.top, middle - 1, r.bottom);
            DrawLine(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
            SetDCPenColor(dc, oldPen);
        } else {
            DrawColumn(dc, face, r, background);
        }
        SetBkMode(dc, oldMode);
        SetTextColor(dc, oldText);
    }
    if (focus) {
        DrawFocusRect(dc, &r);
    }
    return 1;
}

// A line chosen in the substitution list: its face is shown and its printer font selected in the
// printer-font list, which is scrolled to it while it cannot be changed.
std::int64_t SubstitutionChosen(SettingsContext* context, const PageRecord* page, HWND list) {
    const LRESULT line = SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (line < 0) {
        return 1;
    }
    const std::u16string text = ListLine(list, line);
    ShowFace(page, text);
    HWND fonts = ControlWindow(context, page, kPrinterFontList);
    if (!fonts) {
        return 1;
    }
    const std::u16string printerFont(PrinterFontOfLine(text));
    const LRESULT match = SendMessageW(fonts, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(printerFont.c_str()));
    SendMessageW(fonts, LB_SETCURSEL, static_cast<WPARAM>(match >= 0 ? match : -1), 0);
    if (match >= 0 && !IsWindowEnabled(fonts)) {
        SendMessageW(fonts, LB_SETTOPINDEX, static_cast<WPARAM>(match), 0);
    }
    return 1;
}

// A printer font chosen while a face is selected: the face's line takes the font and the table
// is rebuilt. A table that cannot be rebuilt keeps the table in force and the line as it was.
std::int64_t PrinterFontChosen(SettingsContext* context, const PageRecord* page, HWND fonts) {
    HWND list = ControlWindow(context, page, kSubstitutionList);
    const LRESULT line = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    const LRESULT font = SendMessageW(fonts, LB_GETCURSEL, 0, 0);
    if (line < 0 || font < 0) {
        return 1;
    }
    const std::u16string old = ListLine(list, line);
    const std::u16string changed = SubstitutionLine(FaceOfLine(old), ListLine(fonts, font));
    const auto ReplaceLine = [list, line](const std::u16string& text) {
        SendMessageW(list, LB_INSERTSTRING, static_cast<WPARAM>(line),
                     reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, LB_DELETESTRING, static_cast<WPARAM>(line + 1), 0);
        SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    };
    ReplaceLine(changed);
    if (!StoreFontSubstitutions(context, list)) {
        ReplaceLine(old);
        return 1;
    }
    MarkSheetChanged(page);
    return 1;
}

// The defaults: the printer's default table, the substitution list filled anew and the page
// shown again.
std::int64_t TakeDefaults(SettingsContext* context, const PageRecord* page) {
    SetFontSubstTable(context, 0, nullptr);
    auto* ownPage = const_cast<PageRecord*>(page);
    AttachPageControl(context, ownPage, FindControlById(context, ownPage, kSubstitutionList));
    MarkSheetChanged(page);
    RefreshPageControls(context, ownPage, kRefreshAll);
    return 1;
}

// The messages of the two lists: their fill, their items' drawing and the user's choice of a line.
std::int64_t ListMessage(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                         std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    const bool substitutions = control->controlId == kSubstitutionList;
    switch (message) {
    case WM_INITDIALOG:
        return substitutions ? FillSubstitutionList(context, page, control)
                             : FillPrinterFontList(context, control);
    case WM_DRAWITEM:
        return DrawListItem(control, lparam);
    case WM_COMMAND:
        if (Notification(wparam) != LBN_SELCHANGE || !control->window) {
            return 0;
        }
        return substitutions ? SubstitutionChosen(context, page, control->window)
                             : PrinterFontChosen(context, page, control->window);
    default:
        return 0;
    }
}

} // namespace

std::u16string SubstitutionLine(std::u16string_view face, std::u16string_view printerFont) {
    std::u16string line(face.substr(0, std::min(face.size(), kSubstLineFaceChars)));
    line.resize(kSubstLineFaceChars, u' ');
    line += u" > ";
    line += printerFont;
    return line;
}

int FontEnumProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM lParam) {
    auto* fill = reinterpret_cast<const FontFillContext*>(lParam);
    if (!font || !fill || !fill->control || !fill->control->window || !(fontType & TRUETYPE_FONTTYPE) ||
        font->lfFaceName[0] == u'@') {
        return 1;
    }
    const std::u16string face(font->lfFaceName,
                              std::find(font->lfFaceName, font->lfFaceName + LF_FACESIZE, u'\0'));
    HWND window = fill->control->window;
    if (fill->control->controlId == kSubstitutionList) {
        const std::u16string substitute = FindFontSubstitute(fill->context, face.c_str());
        const std::u16string line = SubstitutionLine(face, substitute);
        SendMessageW(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        return 1;
    }
    const LRESULT row = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face.c_str()));
    if (row >= 0) {
        SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
    }
    return 1;
}

int StoreFontSubstitutions(SettingsContext* context, HWND list) {
    const LRESULT count = list ? SendMessageW(list, LB_GETCOUNT, 0, 0) : LB_ERR;
    if (!context || count < 0) {
        return 0;
    }
    const std::u16string first = DefaultPrinterFont(context);
    std::vector<std::u16string> lines;
    for (LRESULT i = 0; i < count; ++i) {
        std::u16string line = ListLine(list, i);
        if (PrinterFontOfLine(line) != first) {
            lines.push_back(std::move(line));
        }
    }
    // The rows go to the table as one block; with no row the table is emptied, never reloaded
    // from the defaults (the table of none would be).
    static const SubstitutionRow kNoRow{};
    SubstitutionRow* rows = nullptr;
    if (!lines.empty()) {
        rows = static_cast<SubstitutionRow*>(GlobalAlloc(GPTR, lines.size() * sizeof(SubstitutionRow)));
        if (!rows) {
            return 0;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CopyRowName(rows[i].trueTypeName, FaceOfLine(lines[i]));
        CopyRowName(rows[i].printerFontName, PrinterFontOfLine(lines[i]));
    }
    const int stored =
        SetFontSubstTable(context, static_cast<std::int32_t>(lines.size()), rows ? rows : &kNoRow);
    if (rows) {
        GlobalFree(rows);
    }
    return stored ? 1 : 0;
}

std::int64_t HandleFontSubstPageMessage(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void* data) {
    if (!page || (page->pageId != kDevicePage && page->pageId != kUserPage)) {
        return 0;
    }
    return HandleFontSubstPageControl(context, page, control, message, wparam, lparam, data);
}

std::int64_t HandleFontSubstPageControl(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page || !control ||
        (message == WM_COMMAND && CommandId(wparam) != static_cast<WORD>(control->controlId))) {
        return 0;
    }
    switch (control->controlId) {
    case kSubstitutionList:
    case kPrinterFontList:
        return ListMessage(context, page, control, message, wparam, lparam);
    case kDefaultsButton:
        return message == WM_COMMAND && Notification(wparam) == BN_CLICKED ? TakeDefaults(context, page) : 0;
    default:
        return 0;
    }
}

} // namespace gryn::ui
