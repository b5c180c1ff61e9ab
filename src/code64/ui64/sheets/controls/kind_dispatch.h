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

// The first row of the kind table whose kind has the same low 16 bits; null when none.
const ControlKindHandlers* FindControlKindHandlers(std::uint32_t kind);

// Binds the control's window to its kind: the feature modules first (WM_INITDIALOG; an answer of
// 1 leaves the control alone), then the kind's window procedure once per window, then the kind's
// init handler. The init handler's answer; 0 when nothing ran.
std::int64_t AttachPageControl(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Shows the control's value: the feature modules first (WM_PAINT; 1 ends there), then the kind's
// show handler.
std::int64_t ShowControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Reads the control's value after a command through the kind's read handler; 0 without one.
std::int64_t ReadControlValue(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              WPARAM wParam, LPARAM lParam);

// A command of the page for the control: the feature modules first, then the read of the control
// when the command is its own. A non-zero answer repaints the page.
std::int64_t ControlCommand(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                            LPARAM lParam);

// A message for the control: the kind's message handler, or 0.
std::int64_t ControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                            WPARAM wParam, LPARAM lParam);

// A message of the page forwarded to the control: the feature modules first, then ControlMessage.
std::int64_t ForwardControlMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                   UINT message, WPARAM wParam, LPARAM lParam);

// Selects the first line of the page's combo box controlId whose item data equals data and reads
// the control as after a selection change.
std::int64_t SelectComboByItemData(SettingsContext* context, PageRecord* page, std::uint16_t controlId,
                                   LONG_PTR data);

// Steps the control's field to its next allowed option; 1 when stepped.
std::int64_t AdvanceOption(SettingsContext* context, PageRecord* page, ControlRecord* control);

// The control's kind descriptor when its type word is type; else null.
const std::uint16_t* GetKindDescriptor(const ControlRecord* control, std::uint16_t type);

// The device context the page's painting uses for the window, and its release.
HDC GetPageDC(SettingsContext* context, HWND window);
void ReleasePageDC(SettingsContext* context, HWND window, HDC dc);

} // namespace gryn::ui
