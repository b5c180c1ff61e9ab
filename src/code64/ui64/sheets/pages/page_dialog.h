// The dialog procedure of the driver's pages: the binding of the page table to the context's
// fields and model once per context, and the routing of a page's messages to its controls.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>
#include <vector>

namespace gryn::ui {

// Binds every control of every page of the context to its field (the row whose key is the
// control's entry id) and UI entry (none without a compiled model; a spin with a linked control
// takes the linked control's entry), once per context: a table that is already bound (a control
// of the page, or of the first page when page is null, has a field or a UI entry) is left alone.
// The binding is preceded by the fields' and controls' one-time set-up (whose shared settings are
// kept) and followed by the start of the sheet's change tracking: change flags and change bits
// cleared, the user paper sizes loaded, the settings pushed on the undo stack. Nothing for a null
// context or one without pages.
void InitPageControls(SettingsContext* context, PageRecord* page);

// The dialog procedure of the driver's pages and sub-dialogs (lParam of WM_INITDIALOG the
// context; the page is the one whose id is the context's current page id). A new page is disabled
// and bound, its relayout posted to itself; PSN_SETACTIVE makes it current and refreshes it in
// full; PSN_APPLY checks the page's own rules (a refusal keeps the sheet on the page) and runs the
// apply work on the sheet's first page; the closing commands of a sub-dialog check its controls
// and end it; the extra buttons 11111 and 22222 save the settings as a preset; help, context
// help, mouse and paint messages are answered; other commands and messages go to the controls.
// The feature modules see every message first. FALSE for a window without a context or page.
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Fits the controls of the page whose dialog is the window into its client area (less 3 pixels):
// when a child sticks out, every child is scaled down by the same factors; a page whose children
// fit is left alone. The children that are no controls of the page are shown, the page enabled,
// its refresh let go and run in full. Nothing for a window that is no page of the context.
void RelayoutPage(SettingsContext* context, HWND window);

// One option bitmap of a preview picture: the bitmap (the option's value) and the layer flags it
// is drawn with (1 an overlay on what was drawn before, 2 with the colour adjustments).
struct PictureLayer {
    std::uint16_t bitmapId;
    std::uint32_t layerFlags;
};
// Paints the picture control (a layered preview of its UI entry's options): into the device
// context at the rectangle when one is given, else into the control's window. The ground is
// filled in the pictures' background (white for the watermark preview drawn on its window); the
// options drawn are the current one (an entry of alternative 1 whose control has no linked
// control) or all, each allowed by the rules, in option order; a module may give an option an
// adjustment of its own (event 56); the first drawn bitmap that lies on a sheet of paper gets the
// modules' overlay (event 7), and a picture without a control id the modules' painting (event 29).
// Answers the option bitmaps in drawing order (none without a context or control); the adjustments
// and the background are as before afterwards.
std::vector<PictureLayer> DrawPreviewPicture(SettingsContext* context, PageRecord* page,
                                             ControlRecord* control, HDC dc, const RECT* rect);

} // namespace gryn::ui
