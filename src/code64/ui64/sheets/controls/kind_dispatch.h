// The kind dispatch of the pages' controls: every control record names a kind, whose row of the
// kind table holds the handlers that fill, show and read the control, answer its messages and
// stand in as its window procedure.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// The handlers of a kind (any slot may be null).
using AdvanceHandler = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                        UINT message, WPARAM wParam, LPARAM lParam);
using InitHandler = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control);
using ShowHandler = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control);
using ReadHandler = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                     WPARAM wParam, LPARAM lParam);
using MessageHandler = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                        UINT message, WPARAM wParam, LPARAM lParam);

// A row of the kind table: the kind (its low 16 bits are compared) and its six handler slots.
struct ControlKindHandlers {
    std::uint32_t kind;
    AdvanceHandler advance;
    InitHandler init;
    ShowHandler show;
    ReadHandler read;
    MessageHandler message;
    WNDPROC windowProc;
};

// Kinds the dispatch itself tells apart.
inline constexpr std::uint16_t kKindGroupBox = 4;
inline constexpr std::uint16_t kKindPaintedScrollBar = 84;
// The preset list, whose right button press is its own.
inline constexpr std::int16_t kPresetListControl = 2001;
// Bits of a control's state word: visibility (0 shown, 1 hidden by the rules or an inactive tab),
// access (0 enabled).
inline constexpr std::uint16_t kVisibilityBits = 0x3;
inline constexpr std::uint16_t kAccessBits = 0xC;

// The window procedure the kinds share: the control keeps behaving as its class does, through the
// procedure it had before it was attached (its record, the window's user data, keeps it); a window
// without a record gets the default handling.
LRESULT KeepClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The number of rows of the kind table (34), and row n in table order (null outside them).
int ControlKindRowCount();
const ControlKindHandlers* ControlKindRow(int index);
// The first row of the kind table whose kind has the same low 16 bits; null when none.
const ControlKindHandlers* FindControlKindHandlers(std::uint32_t kind);

// Binds the control's window to its kind: the feature modules first (WM_INITDIALOG; an answer of
// 1 leaves the control alone), then the kind's window procedure once per window (the old
// procedure kept in the record, the record as the window's user data), then the kind's init
// handler. The init handler's answer; 0 when nothing ran, for a kind without a row and for null
// records.
std::int64_t AttachPageControl(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Shows the control's value: the feature modules first (WM_PAINT; 1 ends there), then the kind's
// show handler. 0 for null records.
std::int64_t ShowControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Reads the control's value after a command through the kind's read handler; 1 when the value
// changed and the page is to be repainted; 0 without a handler or for null records.
std::int64_t ReadControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              WPARAM wParam, LPARAM lParam);

// A command of the page for the control: the feature modules first (WM_COMMAND), then, when none
// answered and the command's low word is the control's id, the read of the control. A non-zero
// answer posts WM_PAINT to the page window. Answers the answer; 0 for null records.
std::int64_t ControlCommand(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);

// A message for the control: the kind's message handler, or 0; a left button press on a painted
// scroll bar answers 0 at once.
std::int64_t ControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

// A message of the page forwarded to the control: 0 for the preset list's right button press and
// for a control hidden by the rules (visibility state 1); otherwise the feature modules first,
// then ControlMessage. A non-zero answer posts WM_PAINT to the page window, except for
// WM_DRAWITEM, WM_CTLCOLORLISTBOX and WM_CTLCOLORSCROLLBAR, whose painting is already under way.
std::int64_t ForwardControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                   UINT message, WPARAM wParam, LPARAM lParam);

// Selects the first line of the page's combo box controlId whose item data equals data and reads
// the control as after a selection change (CBN_SELCHANGE), answering the read. 0 when the page has
// no such control; the line count when no line has the data.
std::int64_t SelectComboByItemData(SettingsContext* context, PageRecord* page, std::uint16_t controlId,
                                   LONG_PTR data);

// The advance handler of pictures and option icons: steps the control's field to the next allowed
// option after its current one, wrapping to the first. 1 when stepped; 0 when the control has no
// UI entry or field, its current value is not among the options, or no other option is allowed
// (the value then stays).
std::int64_t AdvanceOption(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                           WPARAM wParam, LPARAM lParam);

// The control's kind descriptor when its type word is type; else null (also without one).
const std::uint16_t* GetKindDescriptor(const ControlRecord* control, std::uint16_t type);

// The control a control links to by dialog control id: on the page that holds the linking control
// first (a page given, else the context's page whose records hold it), then on every page of the
// context in order. Null for no link, null records, or an id no control has (the link then names
// a group of controls by entry id).
ControlRecord* FindLinkedControl(const SettingsContext* context, PageRecord* page,
                                 const ControlRecord* control);

// Clears the rule-dialog guard (a rule's sub-dialog for a UI entry) when force is set, at PSN_APPLY
// and PSN_RESET (WM_NOTIFY; lParam the notification header) and at a WM_COMMAND of the dialog's
// OK, Cancel, Yes, No or Close. Nothing without a context.
void ResetApplyState(SettingsContext* context, UINT message, WPARAM wParam, LPARAM lParam, int force);

// The high 16 bits of a message parameter.
std::uint16_t PageHiWord(ULONG_PTR value);
// 1 when the two values are equal, else 0.
int SameValue(std::uint64_t a, std::uint64_t b);

} // namespace gryn::ui
