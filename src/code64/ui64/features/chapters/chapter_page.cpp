// The chapter module's pages: the chapter dialog's additions and deletes, the chapter lists of
// the chapter dialog and of the covers and inserts page, the tray choices with their default trays
// marked, the delete button's access, the chapter dialog's cancel and the undo copy of the table.
#include "features/chapters/chapter_page.h"

#include "contexts/message_boxes.h"
#include "features/chapters/chapter_text.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/kinds/list_kinds.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/store/public/chapters.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gryn::ui {
namespace {

// Pages.
constexpr std::int16_t kCoverPage = 1030;
constexpr std::int16_t kMarkPage = 1031;
constexpr std::int16_t kCoversAndInsertsPage = 1042;
constexpr std::int16_t kBackCoverPage = 1043;
constexpr std::int16_t kChapterPage = 1044;
constexpr std::int16_t kReverseCoverPage = 4014;

// The chapter dialog's controls.
constexpr std::int16_t kPageText = 2776;
constexpr std::int16_t kChapterTray = 2771;
constexpr std::int16_t kChapterList = 2800;
constexpr std::int16_t kAddButton = 2792;
constexpr std::int16_t kDeleteButton = 2802;
constexpr std::int16_t kDeleteAllButton = 2803;
// The covers and inserts page's controls.
constexpr std::int16_t kChaptersOn = 2726;
constexpr std::int16_t kReadOnlyChapterList = 2813;

// Commands.
constexpr std::uint16_t kAddPages = 300;
constexpr std::uint16_t kDeleteSelected = 301;
constexpr std::uint16_t kDeleteAll = 302;
constexpr std::uint16_t kFirstMediaCopy = 303;
constexpr std::uint16_t kLastMediaCopy = 307;

// Messages.
constexpr std::uint16_t kMessageDeleteOne = 10064;
constexpr std::uint16_t kMessageDeleteAll = 12001;
constexpr std::uint16_t kMessageDocumentTray = 10074;
// The feature bit that asks for the other wording of the character refusal.
constexpr std::uint32_t kAltCharacterMessageBit = 9;

// Strings of the chapter list's columns and of the tray marks.
constexpr std::uint32_t kKindStrings[] = {906, 907, 908, 13535};
// Indexed by an entry's print value, as the kind strings are by its kind. RowTexts checks the
// index against the array size first, so a value without a string leaves its column empty.
constexpr std::uint32_t kPrintStrings[] = {915, 909, 910};
// Position n here, in kFlagChapterTrays and in the two field arrays of FillChapterTrays belongs to
// the same default tray, so the four arrays must keep the same order and length.
constexpr std::uint32_t kChapterTrayMarks[] = {912, 913, 914};
// The placeholder text of the list's rows; the rows are drawn from the table, never from it.
constexpr WCHAR kPlaceholderRow[] = u"ABCDEFG";

// Default-tray flags of the device query (work field vdmBidiFunc).
constexpr std::uint32_t kFlagCoverTray = 0x01;
constexpr std::uint32_t kFlagMarkTray = 0x02;
constexpr std::uint32_t kFlagChapterTrays[] = {0x04, 0x08, 0x10};
constexpr std::uint32_t kFlagReverseCoverTray = 0x40;

constexpr std::uint64_t kAutomaticSource = 7;
constexpr int kSubDialogOk = 1;
constexpr int kSubDialogCancel = 2;

// What the module keeps for a context between messages: the undo copy of the table and the
// chapter count of the chapter dialog when it opened (given back by its Cancel).
struct ChapterUiState {
    std::vector<ChapterEntry> undo;
    // Tells an undo copy with no rows from no copy at all. Without it, an event 27 with nothing
    // kept would restore an empty table.
    bool hasUndo = false;
    // -1 means that no chapter dialog has opened for this context yet; Cancel then leaves the
    // count alone.
    std::int32_t savedCount = -1;
};

// Guards the map and the states in it. The mutex is not recursive, so the undo functions and the
// Cancel branch take what they need under it and call the engine outside it; a call that came back
// into this module's events would otherwise lock it twice.
std::mutex g_statesLock;
std::map<const SettingsContext*, ChapterUiState>& States() {
    static std::map<const SettingsContext*, ChapterUiState> states;
    return states;
}

// Creates an empty state on the first request for a context, so it changes the map even when the
// caller only reads. The caller must hold g_statesLock for as long as it uses the reference.
ChapterUiState& StateOf(const SettingsContext* context) {
    return States()[context];
}

// The low word is the control id and the high word the notification code. A WM_COMMAND wparam of
// 0x00010AF0, for example, splits into control 2800 and code 1, LBN_SELCHANGE. For WM_DRAWITEM the
// control id is in the same low word.
WORD CommandId(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

WORD Notification(std::uint64_t wparam) {
    return static_cast<WORD>((wparam >> 16) & 0xFFFF);
}

std::int32_t FieldInt(SettingsContext* context, FieldId field) {
    return static_cast<std::int32_t>(GetItemValue(context, field));
}

// The field is cut to 16 bits before it is widened, so the count lies between 0 and 65535 and
// cannot come out negative, whatever the upper bits of the item value hold.
std::int32_t ChapterCount(SettingsContext* context) {
    return static_cast<std::int32_t>(
        static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterNum)));
}

std::int32_t ChapterCapacity(SettingsContext* context) {
    return static_cast<std::int32_t>(
        static_cast<std::uint16_t>(GetItemValue(context, FieldId::wdmChapterMax)));
}

// The buffer starts zeroed, so a string that is not loaded into it gives an empty text.
std::u16string LoadText(SettingsContext* context, std::uint32_t id) {
    WCHAR text[256] = {};
    ResLoadString(context, id, text, std::size(text), 1);
    return text;
}

// Answers null when the page is unknown, the control is unknown or its window does not exist.
// Callers take each of these as "not shown" and go on without the control.
HWND ControlWindow(SettingsContext* context, std::int16_t pageId, std::int16_t controlId) {
    PageRecord* page = FindPageById(context, pageId);
    ControlRecord* control = page ? FindControlById(context, page, controlId) : nullptr;
    return control ? control->window : nullptr;
}

HWND PageWindow(SettingsContext* context, std::int16_t pageId) {
    PageRecord* page = FindPageById(context, pageId);
    return page ? page->window : nullptr;
}

void FocusPageText(SettingsContext* context) {
    if (HWND edit = ControlWindow(context, kChapterPage, kPageText)) {
        SetFocus(edit);
    }
}

// The chapter lists are repainted; the chapter dialog's list selects the row.
void RepaintLists(SettingsContext* context, LRESULT selectRow) {
    // No list items are added or removed here. The rows are drawn from the table at paint time, so
    // invalidating the window is enough to show a changed table. A negative selectRow keeps the
    // current selection.
    if (HWND list = ControlWindow(context, kChapterPage, kChapterList)) {
        if (selectRow >= 0) {
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selectRow), 0);
        }
        InvalidateRect(list, nullptr, TRUE);
    }
    if (HWND list = ControlWindow(context, kCoversAndInsertsPage, kReadOnlyChapterList)) {
        InvalidateRect(list, nullptr, TRUE);
    }
}

// Every error without a message of its own ends at the syntax message. kNone is listed only to
// complete the switch, since AddChapterText asks for a message after it has ruled kNone out.
std::uint16_t MessageOfTextError(ChapterTextError error) {
    switch (error) {
    case ChapterTextError::kCharacter:
        return DriverFeatureBit(kAltCharacterMessageBit) ? kChapterMessageCharactersAlt
                                                         : kChapterMessageCharacters;
    case ChapterTextError::kTooMany:
        return kChapterMessageTooMany;
    case ChapterTextError::kOverlap:
        return kChapterMessageOverlap;
    case ChapterTextError::kSyntax:
    case ChapterTextError::kNone:
        break;
    }
    return kChapterMessageSyntax;
}

// kNone can arrive here because AddChapterText starts with that value: an addition that fails
// without giving a reason leaves it unchanged, and the user is then told that there are too many
// pages.
std::uint16_t MessageOfRefusal(ChapterRefusal refusal) {
    switch (refusal) {
    case ChapterRefusal::kOverlap:
        return kChapterMessageOverlap;
    case ChapterRefusal::kRangeAtCover:
        return kChapterMessageRangeAtCover;
    case ChapterRefusal::kTooManyTrays:
        return kChapterMessageTrays;
    case ChapterRefusal::kPrintConflict:
        return kChapterMessagePrint;
    case ChapterRefusal::kFull:
    case ChapterRefusal::kNone: // short of memory: the table could not take the pages
        break;
    }
    return kChapterMessageTooMany;
}

void Warn(SettingsContext* context, std::uint16_t messageId) {
    ShowMessageNum(context, PageWindow(context, kChapterPage), messageId,
                   static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
}

// Command 300: the typed pages are added; a refusal is told and the focus goes back to the text.
void AddTypedPages(SettingsContext* context) {
    // The command can also come through RunChapterUiCommand, not just from the dialog's button, so
    // the page is looked up before anything is read.
    if (!FindPageById(context, kChapterPage)) {
        return;
    }
    // One character more than is read, so that a longer text is noticed and refused.
    WCHAR text[kChapterTextChars + 2] = {};
    // The edit's own text when it is shown (its last keys may not have reached the field yet).
    if (HWND edit = ControlWindow(context, kChapterPage, kPageText)) {
        // GetWindowTextW writes at most the buffer size less one characters and then the
        // terminator. With a limit of 10 the buffer would hold 12: a longer text arrives as 11
        // characters, and 11 > 10 refuses it instead of adding a silently shortened list.
        GetWindowTextW(edit, text, static_cast<int>(std::size(text)));
    } else {
        GetFieldText(context, FieldId::wdmChapterPage, text, std::size(text));
    }
    const std::u16string_view typed(text);
    // The length is checked first, so an overlong text never reaches the parser. Both branches
    // give a message id, and 0 stands for success.
    const std::uint16_t refusal =
        typed.size() > kChapterTextChars ? kChapterMessageSyntax : AddChapterText(context, typed);
    if (refusal != 0) {
        // The focus is set after the message box has closed, because the box takes the focus while
        // it is open. The -1 keeps the list's selection, as a refused addition leaves the table as
        // it was.
        Warn(context, refusal);
        FocusPageText(context);
        RepaintLists(context, -1);
        return;
    }
    // Selects the row of the last entry: with 5 entries that is row 4. The lower bound of 0
    // matters for an empty table, where -1 would mean "keep the selection" to RepaintLists.
    RepaintLists(context, std::max(ChapterCount(context) - 1, 0));
}

HWND ChapterListWindow(SettingsContext* context) {
    return ControlWindow(context, kChapterPage, kChapterList);
}

// Command 301: the selected entry goes after the user's OK; the selection stays on its row, or
// moves up one when the last entry went.
void DeleteSelected(SettingsContext* context) {
    HWND owner = PageWindow(context, kChapterPage);
    if (ShowMessageNum(context, owner, kMessageDeleteOne,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OKCANCEL), 0) != IDOK) {
        return;
    }
    // The row is read after the user's answer, so it is the selection at the time of the deletion.
    // It can be passed on as the table index because InitChapterList adds one list row for each
    // table slot, in order.
    HWND list = ChapterListWindow(context);
    const LRESULT row = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    // A missing list and a list without a selection both give LB_ERR, which is negative, so the
    // table is not touched. The same early return leaves the selection alone when the deletion
    // itself is refused.
    if (row < 0 || DeleteChapterEntry(context, static_cast<std::int32_t>(row)) != 0) {
        return;
    }
    const std::int32_t left = ChapterCount(context);
    // With 4 entries, deleting row 1 leaves 3 and 1 < 3 keeps row 1, which now shows the next
    // entry. Deleting row 3 also leaves 3, so the selection moves to row 2. Deleting the only
    // entry gives row 0, not -1.
    RepaintLists(context, row < left ? row : std::max<LRESULT>(row - 1, 0));
}

// Command 302: every entry goes after the user's OK.
void DeleteAll(SettingsContext* context) {
    if (ShowMessageNum(context, PageWindow(context, kChapterPage), kMessageDeleteAll,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OKCANCEL), 0) != IDOK) {
        return;
    }
    ClearChapterTable(context);
    RepaintLists(context, 0);
}

// --- The chapter lists.

std::int64_t InitChapterList(SettingsContext* context, PageRecord* page, const ControlRecord* control) {
    HWND list = control->window;
    if (!list) {
        return 0;
    }
    // Emptied first, so that initialising the same list again does not append a second set of
    // rows.
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendFeatureEvent(context, FeatureEvent::kValidateChapterTrays, nullptr);
    const std::int32_t rows = ChapterCapacity(context);
    // One row is added for each slot of the table, not for each entry. Adding or deleting chapters
    // then needs a repaint only, and a row's index equals its table index; slots without an entry
    // are drawn with just their number.
    for (std::int32_t i = 0; i < rows; ++i) {
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPlaceholderRow));
    }
    SendMessageW(list, LB_SETCURSEL, 0, 0);
    // The read-only list of the covers and inserts page is filled by this function too. It must
    // not store a count, or it would replace the value that the chapter dialog's Cancel gives
    // back.
    if (page->pageId == kChapterPage) {
        std::lock_guard lock(g_statesLock);
        StateOf(context).savedCount = ChapterCount(context);
    }
    return 1;
}

// The digits and the minus sign are plain ASCII, so widening them one by one gives valid UTF-16.
std::u16string Number(std::int32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The display text of the tray value: its option's string (its number when no row shows it).
std::u16string TrayText(SettingsContext* context, std::int16_t tray) {
    const ControlRecord* choice = nullptr;
    if (PageRecord* page = FindPageById(context, kChapterPage)) {
        choice = FindControlById(context, page, kChapterTray);
    }
    // The combo box of the chapter dialog lists the options by their texts with the value as data.
    if (choice && choice->window) {
        const LRESULT count = SendMessageW(choice->window, CB_GETCOUNT, 0, 0);
        for (LRESULT row = 0; row < count; ++row) {
            if (static_cast<std::int16_t>(
                    SendMessageW(choice->window, CB_GETITEMDATA, static_cast<WPARAM>(row), 0)) == tray) {
                const LRESULT length =
                    SendMessageW(choice->window, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
                // CB_ERR is negative and is caught here too. The break leaves the loop, and the
                // tray is then shown by its number.
                if (length <= 0 || length > 255) {
                    break;
                }
                std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
                SendMessageW(choice->window, CB_GETLBTEXT, static_cast<WPARAM>(row),
                             reinterpret_cast<LPARAM>(text.data()));
                // The string was made one longer than the text to hold the terminator that
                // CB_GETLBTEXT writes; this cuts it back to the real length.
                text.resize(std::char_traits<char16_t>::length(text.c_str()));
                // Without the default-tray mark after the three blanks.
                const std::size_t mark = text.find(u"   ");
                // Undoes what FillMarkedTrays appended, so the list shows the bare option name:
                // "Tray 2   Default" becomes "Tray 2". The separator must therefore stay the same
                // three blanks in both places.
                return mark == std::u16string::npos ? text : text.substr(0, mark);
            }
        }
    }
    return Number(tray);
}

// The five column texts of row i.
std::vector<std::u16string> RowTexts(SettingsContext* context, std::int32_t i) {
    // Starts with five empty texts, so each early return and each skipped column still gives
    // DrawChapterRow a complete row.
    std::vector<std::u16string> texts(5);
    texts[0] = Number(i + 1);
    const ChapterEntry* entry = GetChapterEntry(context, i);
    if (!entry || entry->page == 0) {
        return texts;
    }
    // Only these two kinds show a tray and a print value; for the other kinds the last two columns
    // stay empty.
    const bool ownTray = entry->kind == kChapterKindTray || entry->kind == kChapterKindRange;
    if (entry->kind == kChapterKindRange) {
        // The search stops at the end of the array, so a range text that fills it without a
        // terminating zero is still read within its bounds.
        texts[1] =
            std::u16string(entry->range, std::find(std::begin(entry->range), std::end(entry->range), 0));
    } else {
        texts[1] = Number(entry->page);
    }
    if (entry->kind < std::size(kKindStrings)) {
        texts[2] = LoadText(context, kKindStrings[entry->kind]);
    }
    if (ownTray) {
        texts[3] = TrayText(context, entry->tray);
        if (entry->print < std::size(kPrintStrings)) {
            texts[4] = LoadText(context, kPrintStrings[entry->print]);
        }
    }
    return texts;
}

std::int64_t DrawChapterRow(SettingsContext* context, const PageRecord* page, const DRAWITEMSTRUCT* item) {
    // Windows sends the item id -1 for a list box without items, when only the focus is to be
    // shown. There is no row to look up, so the message is simply answered as handled.
    if (item->itemID == static_cast<UINT>(-1)) {
        return 1;
    }
    HDC dc = item->hDC;
    const RECT& rect = item->rcItem;
    // A pure focus change skips the repaint and goes straight to the focus rectangle below.
    if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        int background = COLOR_WINDOW;
        int foreground = COLOR_MENUTEXT;
        // The read-only list keeps its grey colours for a selected row as well, because the page
        // is tested before the selection state.
        if (page->pageId == kCoversAndInsertsPage) {
            background = COLOR_BTNFACE;
            foreground = COLOR_GRAYTEXT;
        } else if (item->itemState & ODS_SELECTED) {
            background = COLOR_HIGHLIGHT;
            foreground = COLOR_HIGHLIGHTTEXT;
        }
        FillRect(dc, &rect, GetSysColorBrush(background));
        const COLORREF oldColour = SetTextColor(dc, GetSysColor(foreground));
        // Column boundaries as parts of the row's left plus right coordinate.
        constexpr LONG kParts[] = {24, 50, 142, 246};
        // Six edges enclose the five columns. For a row from 0 to 320 they are 0, 24, 50, 142, 246
        // and 320; for one from 0 to 640 the inner ones double to 48, 100, 284 and 492.
        LONG edges[std::size(kParts) + 2] = {rect.left};
        for (std::size_t k = 0; k < std::size(kParts); ++k) {
            edges[k + 1] = (rect.left + rect.right) * kParts[k] / 320;
        }
        edges[std::size(kParts) + 1] = rect.right;
        SetDCPenColor(dc, GetSysColor(COLOR_BTNSHADOW));
        const std::vector<std::u16string> texts = RowTexts(context, static_cast<std::int32_t>(item->itemID));
        for (std::size_t c = 0; c < texts.size(); ++c) {
            if (c > 0) {
                MoveToEx(dc, edges[c] - 1, rect.top, nullptr);
                LineTo(dc, edges[c] - 1, rect.bottom);
            }
            // The cell ends where the next column's line stands: with edges 24 and 50 it covers 24
            // to 48 and the line is drawn at 49. The maximum keeps the rectangle from turning
            // inside out when a column has no width.
            RECT cell{edges[c], rect.top, std::max(edges[c], edges[c + 1] - 1), rect.bottom};
            if (!texts[c].empty()) {
                DrawTextW(dc, texts[c].c_str(), static_cast<int>(texts[c].size()), &cell,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
        MoveToEx(dc, rect.left, rect.bottom - 1, nullptr);
        LineTo(dc, rect.right, rect.bottom - 1);
        // The device context belongs to the list box and is used for further rows, so its text
        // colour is put back.
        SetTextColor(dc, oldColour);
    }
    // DrawFocusRect inverts pixels, so a second call on the same rectangle removes it. On a pure
    // focus change this call draws or erases the frame; after a full repaint it draws the frame on
    // the fresh background.
    if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) {
        DrawFocusRect(dc, &rect);
    }
    return 1;
}

std::int64_t ChapterListMessage(SettingsContext* context, PageRecord* page, const ControlRecord* control,
                                std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (message == WM_INITDIALOG) {
        return InitChapterList(context, page, control);
    }
    // DeleteButtonAccess depends on the selected row, so the page's controls are refreshed
    // whenever the selection changes.
    if (message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(control->controlId) &&
        Notification(wparam) == LBN_SELCHANGE) {
        RefreshPageControls(context, page, 1);
        return 1;
    }
    if (message == WM_DRAWITEM && CommandId(wparam) == static_cast<WORD>(control->controlId) && lparam) {
        return DrawChapterRow(context, page, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    }
    return 0;
}

// --- Tray choices.

// A choice's rows get the default-tray mark after three blanks where markOf names one (0: none).
template <typename MarkOf>
std::int64_t FillMarkedTrays(SettingsContext* context, PageRecord* page, ControlRecord* control,
                             MarkOf markOf) {
    if (!control->window || FillComboBox(context, page, control) == 0) {
        return 0;
    }
    HWND combo = control->window;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT row = 0; row < count; ++row) {
        // Read before the row is deleted below, because the item data goes with the row.
        const auto value =
            static_cast<std::int32_t>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(row), 0));
        const std::uint32_t mark = markOf(value);
        const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
        if (mark == 0 || length < 0 || length > 255) {
            continue;
        }
        std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        text += u"   " + LoadText(context, mark);
        // A combo box has no message to change a row's text, so the row is deleted and inserted
        // again at the same index. CB_INSERTSTRING does not sort, so the order of the options is
        // kept, and the value is then attached to the new row.
        SendMessageW(combo, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
        const LRESULT at = SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(row),
                                        reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) {
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(value));
        }
    }
    // Must come after the loop: deleting the selected row clears the combo box's selection, so the
    // current value has to be shown again.
    ComboShowValue(context, page, control);
    return 1;
}

std::uint32_t DefaultTrayFlags(SettingsContext* context) {
    return GetContextWorkByte(context, FieldId::vdmBidiFunc);
}

std::int64_t FillChapterTrays(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    constexpr FieldId kDefaults[] = {FieldId::vdmChapterDefTray1, FieldId::vdmChapterDefTray2,
                                     FieldId::vdmChapterDefTray3};
    constexpr FieldId kMasks[] = {FieldId::vdmTrayChapterSep1, FieldId::vdmTrayChapterSep2,
                                  FieldId::vdmTrayChapterSep3};
    // The clamp keeps the loop inside the three-element arrays; a negative field value means that
    // no tray is marked.
    const std::int32_t defaults = std::clamp(FieldInt(context, FieldId::wdmChapterTrayMax), 0, 3);
    const std::uint32_t flags = DefaultTrayFlags(context);
    return FillMarkedTrays(context, page, control, [&](std::int32_t tray) -> std::uint32_t {
        // The cast to unsigned comes before the remainder, so the shift count is between 0 and 31
        // even for a negative code: 35 gives bit 3 and -1 gives bit 31.
        const auto bit = static_cast<std::uint32_t>(ChapterTrayCode(context, tray)) % 32;
        for (std::int32_t n = 0; n < defaults; ++n) {
            // The default field counts only when its device flag is set, while the mask below
            // marks a tray without any flag. The first n that matches decides, so a tray that is
            // default for both the first and the second gets the first mark.
            const bool isDefault = FieldInt(context, kDefaults[n]) == tray && (flags & kFlagChapterTrays[n]);
            const bool inMask = (static_cast<std::uint32_t>(GetItemValue(context, kMasks[n])) >> bit) & 1u;
            if (isDefault || inMask) {
                return kChapterTrayMarks[n];
            }
        }
        return 0;
    });
}

// The cover, back cover, mark sheet and reverse cover tray choices: their default tray marked.
struct CoverTrayChoice {
    std::int16_t pageId;
    std::int16_t controlId;
    FieldId defaultTray;
    std::uint32_t flag;
    std::uint32_t mark;
};
// CoverTrayMessage finds its row by page and control id together. The cover and the back cover
// share one default tray, flag and mark, so a change to one of these rows usually belongs in the
// other as well.
constexpr CoverTrayChoice kCoverTrayChoices[] = {
    {kCoverPage, 2440, FieldId::vdmCoverDefTray, kFlagCoverTray, 916},
    {kBackCoverPage, 2752, FieldId::vdmCoverDefTray, kFlagCoverTray, 916},
    {kMarkPage, 2443, FieldId::vdmMPDefTray, kFlagMarkTray, 911},
    {kReverseCoverPage, 2846, FieldId::vdmReverseCoverDefTray, kFlagReverseCoverTray, 919},
};

std::int64_t CoverTrayMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              std::uint32_t message) {
    if (message != WM_INITDIALOG) {
        return 0;
    }
    for (const CoverTrayChoice& choice : kCoverTrayChoices) {
        if (choice.pageId != page->pageId || choice.controlId != control->controlId) {
            continue;
        }
        // The flag and the default tray are read once before the combo box is filled; the lambda
        // then only compares each row's value with them.
        const bool flagged = (DefaultTrayFlags(context) & choice.flag) != 0;
        const std::int32_t defaultTray = FieldInt(context, choice.defaultTray);
        return FillMarkedTrays(context, page, control, [&](std::int32_t tray) -> std::uint32_t {
            return flagged && tray == defaultTray ? choice.mark : 0;
        });
    }
    return 0;
}

// The chapters box of the covers and inserts page turned on: a chapter fed from the document's
// own tray is worth a warning.
void WarnOfDocumentTray(SettingsContext* context, PageRecord* page, const ControlRecord* control) {
    const bool checked = control->window && SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const std::uint64_t source = GetItemValue(context, FieldId::dmDefaultSource);
    if (!checked || GetItemValue(context, FieldId::vdmFuncSelectChapter) != 0 || source == kAutomaticSource) {
        return;
    }
    // The loop has no count of its own: it ends at the first index for which GetChapterEntry
    // answers null.
    for (std::int32_t i = 0; const ChapterEntry* entry = GetChapterEntry(context, i); ++i) {
        // The tray is signed, so it goes through 16 unsigned bits before it is widened. A tray of
        // -1 becomes 65535; widened directly it would become a 64-bit value that no 16-bit source
        // could equal.
        if (static_cast<std::uint64_t>(static_cast<std::uint16_t>(entry->tray)) == source) {
            ShowMessageNum(context, page->window, kMessageDocumentTray,
                           static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
            // One warning is enough, however many chapters use the tray.
            return;
        }
    }
}

std::int64_t ChapterPagesMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    const std::int16_t id = control->controlId;
    if ((page->pageId == kChapterPage && id == kChapterList) ||
        (page->pageId == kCoversAndInsertsPage && id == kReadOnlyChapterList)) {
        return ChapterListMessage(context, page, control, message, wparam, lparam);
    }
    if (page->pageId == kChapterPage && id == kPageText && message == WM_INITDIALOG) {
        // Each opening of the dialog starts with an empty page text. The 0 answered here leaves
        // the message marked as not handled, although the field has been changed.
        SetFieldText(context, FieldId::wdmChapterPage, u"");
        return 0;
    }
    if (page->pageId == kChapterPage && id == kChapterTray && message == WM_INITDIALOG) {
        return FillChapterTrays(context, page, control);
    }
    if (page->pageId == kChapterPage && message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(id) &&
        Notification(wparam) == BN_CLICKED) {
        // The dialog's buttons run the module's commands themselves.
        switch (id) {
        case kAddButton:
            AddTypedPages(context);
            return 1;
        case kDeleteButton:
            DeleteSelected(context);
            return 1;
        case kDeleteAllButton:
            DeleteAll(context);
            return 1;
        default:
            break;
        }
    }
    if (page->pageId == kCoversAndInsertsPage && id == kChaptersOn && message == WM_COMMAND &&
        CommandId(wparam) == static_cast<WORD>(id) && Notification(wparam) == BN_CLICKED) {
        // The warning does not claim the click: the function still answers 0 afterwards.
        WarnOfDocumentTray(context, page, control);
    }
    return 0;
}

// Event 3: the delete button is usable while the list's selection holds an entry; a state this
// module set is cleared again once the reason has gone.
std::int32_t DeleteButtonAccess(SettingsContext* context, ControlAccessEventRecord* record) {
    // Without the list there is no selection, so the row is LB_ERR, no entry is found and the
    // button is disabled. A row beyond the entries ends the same way, by a null entry or by page
    // 0.
    HWND list = ChapterListWindow(context);
    const LRESULT row = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    const ChapterEntry* entry = row >= 0 ? GetChapterEntry(context, static_cast<std::int32_t>(row)) : nullptr;
    const bool disabled = !entry || entry->page == 0;
    const bool wasDisabled = (record->control->state & kControlAccessMask) != 0;
    // When an entry is selected and no access bit is set, the record is left untouched, so an
    // answer already in it stands. The bits are written only to disable the button or to lift an
    // earlier disabling.
    if (disabled || wasDisabled) {
        SetControlStateBits(record->control, kControlAccessMask, disabled ? kControlDisabled : 0);
        record->answer = disabled ? 1 : 0;
    }
    return 1;
}

// Events 26 and 27: the rows of the table kept with the settings' undo level, and given back (the
// count comes back with the settings).
void PushUndoCopy(SettingsContext* context) {
    // Made as large as the table can get, then shortened to the number of rows that were really
    // copied.
    std::vector<ChapterEntry> copy(static_cast<std::size_t>(ChapterCapacity(context)));
    copy.resize(static_cast<std::size_t>(
        CopyChapterRows(context, copy.data(), static_cast<std::int32_t>(copy.size()))));
    std::lock_guard lock(g_statesLock);
    ChapterUiState& state = StateOf(context);
    // There is one copy for each context, so a second push replaces the first.
    state.undo = std::move(copy);
    state.hasUndo = true;
}

void PopUndoCopy(SettingsContext* context) {
    std::vector<ChapterEntry> copy;
    {
        std::lock_guard lock(g_statesLock);
        ChapterUiState& state = StateOf(context);
        if (!state.hasUndo) {
            return;
        }
        // Copied, not moved, so the kept rows can be restored again by a later event.
        copy = state.undo;
    }
    RestoreChapterRows(context, copy.data(), static_cast<std::int32_t>(copy.size()));
}

} // namespace

std::uint16_t AddChapterText(SettingsContext* context, std::u16string_view text) {
    if (!context) {
        return kChapterMessageSyntax;
    }
    const bool ranges = GetItemValue(context, FieldId::wdmChapterKind) == kChapterKindRange;
    ChapterPageList list;
    const ChapterTextError error = ParseChapterText(text, ranges, ChapterCapacity(context), &list);
    if (error != ChapterTextError::kNone) {
        return MessageOfTextError(error);
    }
    // AddChapterPagesTellingWhy gets no length, so a 0 is appended to end the list: pages 3 and 8
    // are passed as 3, 8, 0.
    std::vector<std::int32_t> pages(list.pages);
    pages.push_back(0);
    std::unique_ptr<WCHAR[][kChapterRangeChars]> texts;
    if (ranges) {
        // One text for each element of pages, the closing 0 included. make_unique zeroes the
        // array, so a range text shorter than its slot is followed by zeros. For the other kinds
        // the pointer stays null.
        texts = std::make_unique<WCHAR[][kChapterRangeChars]>(pages.size());
        for (std::size_t i = 0; i < list.texts.size(); ++i) {
            std::copy(list.texts[i].begin(), list.texts[i].end(), texts[i]);
        }
    }
    ChapterRefusal why = ChapterRefusal::kNone;
    if (AddChapterPagesTellingWhy(context, FindPageById(context, kChapterPage), pages.data(), texts.get(),
                                  &why) != 0) {
        return MessageOfRefusal(why);
    }
    return 0;
}

std::int32_t RunChapterUiCommand(SettingsContext* context, std::uint16_t command, void* data) {
    if (!context) {
        return 0;
    }
    switch (command) {
    case kAddPages:
        AddTypedPages(context);
        return 1;
    case kDeleteSelected:
        DeleteSelected(context);
        return 1;
    case kDeleteAll:
        DeleteAll(context);
        return 1;
    default:
        // The media copies are passed on to the engine's command function with their data, and its
        // answer is returned; a command outside 303 to 307 gives 0.
        return command >= kFirstMediaCopy && command <= kLastMediaCopy
                   ? RunChapterCommand(context, command, data)
                   : 0;
    }
}

std::int64_t HandleChapterPageMessage(SettingsContext* context, const PageRecord* page,
                                      const ControlRecord* control, std::uint32_t message,
                                      std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page || !control) {
        return 0;
    }
    // The constness is dropped because the combo box functions and the control refresh further
    // down take modifiable records.
    auto* ownPage = const_cast<PageRecord*>(page);
    auto* ownControl = const_cast<ControlRecord*>(control);
    switch (page->pageId) {
    case kCoverPage:
    case kMarkPage:
    case kBackCoverPage:
    case kReverseCoverPage:
        return CoverTrayMessage(context, ownPage, ownControl, message);
    case kCoversAndInsertsPage:
    case kChapterPage:
        return ChapterPagesMessage(context, ownPage, ownControl, message, wparam, lparam);
    default:
        return 0;
    }
}

std::int32_t HandleChapterPageEvent(SettingsContext* context, FeatureEvent event, void* argument,
                                    void* data) {
    if (!context) {
        return 0;
    }
    switch (event) {
    case FeatureEvent::kAttached: {
        std::lock_guard lock(g_statesLock);
        // The map is keyed by address, and a new context can get the address of an old one.
        // Erasing here as well as on detaching keeps it from inheriting that context's undo rows
        // and count.
        States().erase(context);
        return 0;
    }
    case FeatureEvent::kDetaching: {
        std::lock_guard lock(g_statesLock);
        States().erase(context);
        return 0;
    }
    case FeatureEvent::kControlAccess: {
        auto* record = static_cast<ControlAccessEventRecord*>(argument);
        if (!record || !record->control || !record->page || record->page->pageId != kChapterPage ||
            record->control->controlId != kDeleteButton) {
            return 0;
        }
        return DeleteButtonAccess(context, record);
    }
    case FeatureEvent::kSubDialogCommand: {
        const auto* record = static_cast<const PageCommandEvent*>(argument);
        if (!record || !record->page || record->page->pageId != kChapterPage) {
            return 0;
        }
        if (record->command == kSubDialogOk) {
            RecountChapterTrays(context);
        } else if (record->command == kSubDialogCancel) {
            std::int32_t saved = -1;
            {
                std::lock_guard lock(g_statesLock);
                saved = StateOf(context).savedCount;
            }
            // If the dialog opened with 3 entries and 2 were added, Cancel sets the count from 5
            // back to 3. A saved count of 0 is valid and is restored too; only -1 is skipped.
            if (saved >= 0) {
                SetItemValue(context, FieldId::wdmChapterNum, static_cast<std::uint64_t>(saved));
            }
        }
        return 0;
    }
    case FeatureEvent::kUndoPushed:
        PushUndoCopy(context);
        return 0;
    case FeatureEvent::kUndoRestored:
        PopUndoCopy(context);
        return 0;
    default:
        // Just the events not named above reach the engine's handler; the named ones end in this
        // function, even when their record is for another page or control.
        return HandleChapterEvent(context, event, argument, data);
    }
}

} // namespace gryn::ui
