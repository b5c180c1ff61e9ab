// The kind dispatch of the pages' controls: the kind table, attach, show, read, command and
// message dispatch, the combo selection by item data, stepping an option and the rule-dialog guard.
#include "sheets/controls/kind_dispatch.h"

#include "sheets/controls/control_window.h"
#include "sheets/controls/kinds/button_kinds.h"
#include "sheets/controls/kinds/choice_kinds.h"
#include "sheets/controls/kinds/entry_kinds.h"
#include "sheets/controls/kinds/kind_common.h"
#include "sheets/controls/kinds/list_kinds.h"
#include "sheets/controls/kinds/tab_tree_kinds.h"

#include "contexts/control_states.h"
#include "lists/named_lists_ui.h"

#include "settings/engine/ui.h"
#include "ui/prsht.h"

#include <algorithm>
#include <iterator>

namespace gryn::ui {

// Routes the work of a page's controls through one table, keyed by the kind in each control
// record. Attaching hooks the control's window and fills it; after that, showing, reading and
// messages look the row up again and call its handler, an empty slot counting as 0. Attach, show,
// command and forward ask the feature callbacks first, whose answer can end the dispatch. The
// control record ties the steps together: it keeps the window's former procedure, and the window's
// user data points back to it, so a record must stay at its address while its window can still
// receive messages.
LRESULT KeepClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const auto* control = reinterpret_cast<const ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The record must name this very window, because the procedure it keeps was taken from that
    // window and may not suit another one. Without a match or a kept procedure the default
    // handling answers.
    if (control && control->window == window && control->previousProc) {
        return CallWindowProcW(control->previousProc, window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

// The kind table in its order. A row binds the control (its window procedure: the common one,
// ControlSubclassProc, or the buttons' own); a slot left empty makes the dispatch answer 0.
constexpr ControlKindHandlers kKindTable[] = {
    {1, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {2, AdvanceOption, nullptr, InvalidateControl, nullptr, nullptr, ControlSubclassProc},
    {3, AdvanceOption, nullptr, ShowOptionIcon, nullptr, nullptr, ControlSubclassProc},
    {4, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {5, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {6, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {21, nullptr, InitButtonLabel, ShowValueText, ReadButton, DrawOwnerButton, ButtonWindowProc},
    {24, nullptr, InitTwoLineButton, ShowValueText, ReadButton, DrawOwnerButton, ButtonWindowProc},
    {22, ToggleCheckBox, nullptr, ShowCheckBox, ReadCheckBox, nullptr, ControlSubclassProc},
    {41, SelectRadio, nullptr, ShowRadio, ReadRadio, nullptr, ControlSubclassProc},
    {42, nullptr, FillListBox, ListShowValue, ReadListSelection, nullptr, ControlSubclassProc},
    {43, nullptr, FillComboBox, ComboShowValue, ReadComboSelection, nullptr, ControlSubclassProc},
    {44, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {45, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {46, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {47, nullptr, FillOwnerList, nullptr, ReadListSelection, ImageListMessage, ControlSubclassProc},
    {48, nullptr, FillComboBox, ShowChangedComboValue, ReadComboSelection, DrawIconComboItem,
     ControlSubclassProc},
    {49, nullptr, FillOwnerList, nullptr, ReadListSelection, CheckListMessage, ControlSubclassProc},
    {50, nullptr, FillPresetList, nullptr, ReadPresetList, PresetListMessage, ControlSubclassProc},
    {61, nullptr, InitTextEntry, ShowTextEntry, ReadTextEntry, nullptr, ControlSubclassProc},
    {62, nullptr, InitTextEntry, ShowTextEntry, ReadTextEntry, nullptr, ControlSubclassProc},
    {63, nullptr, InitNumericEntry, ShowNumericEntry, ReadNumericEntry, NumericEntryMessage,
     ControlSubclassProc},
    {23, nullptr, InitSpin, ShowSpinValue, nullptr, SpinMessage, ControlSubclassProc},
    {64, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {65, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {81, nullptr, InitSpin, ShowSpinValue, nullptr, SpinMessage, ControlSubclassProc},
    {82, nullptr, InitScrollBar, ShowScrollBarValue, nullptr, ScrollBarMessage, ControlSubclassProc},
    {83, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {84, nullptr, InitScrollBar, ShowPaintedScrollBar, nullptr, ScrollBarMessage, ControlSubclassProc},
    {85, nullptr, InitTrackBar, ShowTrackBarValue, nullptr, TrackBarMessage, ControlSubclassProc},
    {101, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {102, nullptr, nullptr, ShowValueText, nullptr, nullptr, ControlSubclassProc},
    {104, nullptr, InitTabControl, nullptr, nullptr, TabMessage, ControlSubclassProc},
    {105, nullptr, FillControlTree, nullptr, nullptr, IgnoreTreeMessage, ControlSubclassProc},
};
// Adding or removing a row must change this number too, along with the count the header states.
// The check sees only the count: with two rows of one kind, the lookup would take the first.
static_assert(std::size(kKindTable) == 34, "the kind table has 34 rows");

// The state of a control that the rules hide (or that lies on an inactive tab).
constexpr std::uint16_t kHiddenByRules = 1;
// The selection change of a combo box as the high word of a command.
constexpr WPARAM kComboSelChange = static_cast<WPARAM>(CBN_SELCHANGE) << 16;

// Hands the callbacks' answer on unchanged, since the callers read it differently: attach and show
// stop only at exactly 1, while command and forward stop at any non-zero answer.
std::int64_t RunCallbacks(SettingsContext* context, const PageRecord* page, const ControlRecord* control,
                          UINT message, WPARAM wParam, LPARAM lParam) {
    return RunExtensionCallbacks(context, page, control, message, wParam, lParam);
}

// The message is posted, not sent, so the handler that caused the change returns before the page
// deals with it. Without a page or a window nothing happens.
void RepaintPage(const PageRecord* page) {
    if (page && page->window) {
        PostMessageW(page->window, WM_PAINT, 0, 0);
    }
}

// Replaces the control window's procedure with the kind's once: the record keeps the procedure the
// window had and becomes its user data. A window that already runs the kind's procedure is left
// as it is, so that the record never keeps the kind's own procedure as the one to call on.
void SubclassOnce(ControlRecord* control, WNDPROC procedure) {
    // A kept procedure doubles as the mark that the window is already attached, so attaching the
    // same record again changes nothing here.
    if (control->previousProc || !control->window) {
        return;
    }
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control->window, GWLP_WNDPROC));
    // Keeping the kind's own procedure as the previous one would make it call itself without end.
    // On this early return the window's user data is left alone as well.
    if (!current || current == procedure) {
        return;
    }
    SetWindowLongPtrW(control->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    control->previousProc = current;
    SetWindowLongPtrW(control->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
}

// The page of the context whose control records hold the control; null when none does.
PageRecord* PageHolding(const SettingsContext* context, const ControlRecord* control) {
    // The test is by address, not by id: the control must lie inside the page's record array, so a
    // copy of a record is found on no page. A negative count is raised to 0, which makes the range
    // empty.
    for (int i = 0; i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (page && page->controls && control >= page->controls &&
            control < page->controls + std::max<std::int16_t>(page->controlCount, 0)) {
            return page;
        }
    }
    return nullptr;
}

} // namespace

int ControlKindRowCount() {
    return static_cast<int>(std::size(kKindTable));
}

const ControlKindHandlers* ControlKindRow(int index) {
    return index >= 0 && index < ControlKindRowCount() ? &kKindTable[index] : nullptr;
}

const ControlKindHandlers* FindControlKindHandlers(std::uint32_t kind) {
    // The rows are not sorted by kind (24 stands before 22, and 23 after 63), so the search runs
    // from the start. Only the low words count: a kind of 0x10015 gives 0x15, which is 21, and
    // finds the push button's row.
    for (const ControlKindHandlers& row : kKindTable) {
        if ((row.kind & 0xFFFF) == (kind & 0xFFFF)) {
            return &row;
        }
    }
    return nullptr;
}

std::int64_t AttachPageControl(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control) {
        return 0;
    }
    // The callbacks run before the table lookup, so they are asked even about a kind that has no
    // row. An answer of 1 skips both the hooking and the init handler.
    if (RunCallbacks(context, page, control, WM_INITDIALOG, 0, 0) == 1) {
        return 0;
    }
    const ControlKindHandlers* row = FindControlKindHandlers(control->kind);
    if (!row) {
        return 0;
    }
    if (row->windowProc) {
        // Hooking comes before init, so messages that the init handler sends to the window already
        // pass through the kind's procedure and find the record in the user data.
        SubclassOnce(control, row->windowProc);
    }
    return row->init ? row->init(context, page, control) : 0;
}

std::int64_t ShowControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    // The callbacks get WM_PAINT merely as the sign for showing a value; no paint message is sent
    // to the control here.
    if (!control || RunCallbacks(context, page, control, WM_PAINT, 0, 0) == 1) {
        return 0;
    }
    const ControlKindHandlers* row = FindControlKindHandlers(control->kind);
    return row && row->show ? row->show(context, page, control) : 0;
}

std::int64_t ReadControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              WPARAM wParam, LPARAM lParam) {
    // No callbacks are asked here. ControlCommand has asked them before it calls, while
    // SelectComboByItemData comes here directly and so bypasses them.
    const ControlKindHandlers* row = control ? FindControlKindHandlers(control->kind) : nullptr;
    return row && row->read ? row->read(context, page, control, wParam, lParam) : 0;
}

std::int64_t ControlCommand(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam) {
    if (!control) {
        return 0;
    }
    std::int64_t result = RunCallbacks(context, page, control, WM_COMMAND, wParam, lParam);
    // The callbacks above see every command, but the read runs only for the control's own id. The
    // cast matters for ids with the top bit set: a low word of 0xFFFF becomes -1 and can match a
    // signed id of -1, where 65535 would not.
    if (result == 0 && static_cast<std::int16_t>(LOWORD(wParam)) == control->controlId) {
        result = ReadControlValue(context, page, control, wParam, lParam);
    }
    if (result != 0) {
        RepaintPage(page);
    }
    return result;
}

std::int64_t ControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam) {
    // The callbacks are not asked here; a message that they should see first has to come through
    // ForwardControlMessage.
    if (!control || (message == WM_LBUTTONDOWN && control->kind == kKindPaintedScrollBar)) {
        return 0;
    }
    const ControlKindHandlers* row = FindControlKindHandlers(control->kind);
    return row && row->message ? row->message(context, page, control, message, wParam, lParam) : 0;
}

std::int64_t ForwardControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                   UINT message, WPARAM wParam, LPARAM lParam) {
    // Only visibility state 1 is turned away. A state word of 0x5 gives 0x5 & 0x3 = 1 and ends
    // here, while 0x4 gives 0 and goes on, so a control that is shown but not enabled still gets
    // its messages.
    if (!control || (message == WM_RBUTTONDOWN && control->controlId == kPresetListControl) ||
        (control->state & kVisibilityBits) == kHiddenByRules) {
        return 0;
    }
    std::int64_t result = RunCallbacks(context, page, control, message, wParam, lParam);
    if (result == 0) {
        result = ControlMessage(context, page, control, message, wParam, lParam);
    }
    // Owner drawing and the colours of a list or bar are answered while their painting runs.
    if (result != 0 && message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX &&
        message != WM_CTLCOLORSCROLLBAR) {
        // For the three messages left out, a non-zero answer means an item drawn or a brush
        // supplied, not a changed value. Repainting the page for it could set off the same drawing
        // again.
        RepaintPage(page);
    }
    return result;
}

std::int64_t SelectComboByItemData(SettingsContext* context, PageRecord* page, std::uint16_t controlId,
                                   LONG_PTR data) {
    ControlRecord* control =
        page ? FindControlById(context, page, static_cast<std::int16_t>(controlId)) : nullptr;
    if (!control) {
        return 0;
    }
    const LRESULT count = control->window ? SendMessageW(control->window, CB_GETCOUNT, 0, 0) : 0;
    for (LRESULT line = 0; line < count; ++line) {
        if (SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(line), 0) == data) {
            SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
            // CB_SETCURSEL sends no notification to the parent, so the read is called by hand with
            // the code a user's choice would carry. The low word stays 0 instead of the control's
            // id, which does no harm because the id is compared only in ControlCommand.
            return ReadControlValue(context, page, control, kComboSelChange, 0);
        }
    }
    // An empty list, a missing window and a failed count (CB_ERR, which is -1) all end as 0.
    return count > 0 ? count : 0;
}

std::int64_t AdvanceOption(SettingsContext* context, PageRecord*, ControlRecord* control, UINT, WPARAM,
                           LPARAM) {
    if (!control || !control->node || !control->field) {
        return 0;
    }
    const UiEntry* node = control->node;
    const std::uint64_t current = GetFieldOption(context, control->field);
    const UiOption* at = NodeOptionList(node);
    // Finds the place to step from by value; if several options share the current value, the first
    // one counts.
    while (at && NodeValue(node, at, nullptr) != current) {
        at = NextNodeOption(at);
    }
    if (!at) {
        return 0;
    }
    // After the current option to the end, then from the first option up to the current one.
    std::uint16_t value = 0;
    // With options 1, 2, 3, 4 and a current value of 3, this loop tries 4 and the next one tries 1
    // and then 2. The first allowed option is stored and ends the search.
    for (const UiOption* option = NextNodeOption(at); option; option = NextNodeOption(option)) {
        if (IsAllowedOption(context, node, option, &value)) {
            SetFieldOption(context, control->field, value);
            return 1;
        }
    }
    // The loop needs no null test because the current option is in this same list and stops it.
    // The current option itself is never tried, so 1 is answered only after another option was
    // stored.
    for (const UiOption* option = NodeOptionList(node); option != at; option = NextNodeOption(option)) {
        if (IsAllowedOption(context, node, option, &value)) {
            SetFieldOption(context, control->field, value);
            return 1;
        }
    }
    return 0;
}

const std::uint16_t* GetKindDescriptor(const ControlRecord* control, std::uint16_t type) {
    // The first word of a descriptor is its type. The pointer returned still starts at that word,
    // so the data that belongs to the type begins at index 1.
    return control && control->descriptor && control->descriptor[0] == type ? control->descriptor : nullptr;
}

ControlRecord* FindLinkedControl(const SettingsContext* context, PageRecord* page,
                                 const ControlRecord* control) {
    if (!control || control->linked == 0) {
        return nullptr;
    }
    const auto id = static_cast<std::int16_t>(control->linked);
    // A page passed in is used as it is, without a check that it holds the control; the search by
    // address runs only when none was given. Trying the near page first matters when several pages
    // use the same id.
    PageRecord* own = page ? page : PageHolding(context, control);
    if (ControlRecord* found = own ? FindControlById(context, own, id) : nullptr) {
        return found;
    }
    return FindControlById(context, nullptr, id);
}

void ResetApplyState(SettingsContext* context, UINT message, WPARAM wParam, LPARAM lParam, int force) {
    EnginePageState* state = ContextPageState(context);
    if (!state) {
        return;
    }
    bool reset = force != 0;
    // Only for WM_NOTIFY is lParam a pointer to a header; for other messages it holds something
    // else and must not be read this way.
    if (message == WM_NOTIFY && lParam != 0) {
        const UINT code = reinterpret_cast<const NMHDR*>(lParam)->code;
        reset = reset || code == PSN_APPLY || code == PSN_RESET;
    }
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        reset = reset || id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDCLOSE;
    }
    if (reset) {
        // The flag and the node describe one pending dialog and are cleared together, so that no
        // node is left behind without its flag.
        state->ruleDialogPending = 0;
        state->ruleDialogNode = nullptr;
    }
}

std::uint16_t PageHiWord(ULONG_PTR value) {
    // Takes bits 16 to 31 even where the parameter has 64 bits: 0x10000 gives 1, and anything
    // above bit 31 is dropped.
    return HIWORD(value);
}

int SameValue(std::uint64_t a, std::uint64_t b) {
    return a == b ? 1 : 0;
}

} // namespace gryn::ui
