// The push buttons: their captions (one line or two), their click, their owner-drawn face and
// their window procedure.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include "settings/core/public/kind_descriptors.h"

#include <cstdint>

namespace gryn::ui {

// The two-line caption descriptor of a button (TwoLineCaptionDescriptor): the first and the
// second caption's string id and the separator flag (not 0: a line is drawn between them).
inline constexpr std::uint16_t kTwoLineCaptionDescriptor = kind_descriptor::kTwoLineCaption;

// Init handler of push buttons: the window text becomes the string of the control's label string
// id when its label table row gives one (not 0); a button whose row says it shows a text of its
// own (0xFFFF) keeps its text. Answers 1; 0 for a null control.
std::int64_t InitButtonLabel(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Init handler of two-line push buttons: with a two-line caption descriptor the window text
// becomes the first caption, one space and the second. Answers 1; 0 for a null control.
std::int64_t InitTwoLineButton(SettingsContext* context, PageRecord* page, ControlRecord* control);

// Read handler of push buttons: when the control has a UI entry and none of its choice rules
// raises an alert, the rules that depend on the entry run with the control's action word.
// Answers 1; 0 for a null control.
std::int64_t ReadButton(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                        LPARAM lParam);

// Message handler of push buttons. WM_MEASUREITEM: the item takes the control's client size
// (answers 1). WM_DRAWITEM with a drawing, selection or focus action: the framed face, pressed
// while selected, with the focus frame, and the caption: the two captions of a two-line caption
// descriptor beside the icon square (embossed while the window is disabled), else the label of
// the control's label string. Answers 1 when drawn; 0 for every other message and for a null
// record or parameter.
std::int64_t DrawOwnerButton(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                             WPARAM wParam, LPARAM lParam);

// Window procedure of push buttons: every message goes on to the kinds' common procedure once the
// window's user data holds the control's record; before that it answers 0.
LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace gryn::ui
