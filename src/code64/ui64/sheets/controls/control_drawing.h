// What the kinds' painters share: the device context of a page's painting, text measuring,
// framed owner-drawn buttons, filled frames, the owner-drawn item sizes and the context help of a
// control.
#pragma once

#include "contexts/ui_tables.h"
#include "settings/core/public/page_records.h"
#include "settings/engine/ui.h"
#include "ui/winpaint.h"

#include <cstdint>

namespace gryn::ui {

// The device context the page's painters draw on for the window: the context's painting context
// while one is set (PaintDc), else the window's own (clipped to its client area). Null for a null
// window while no painting context is set.
HDC GetPageDC(SettingsContext* context, HWND window);
// Releases a context of GetPageDC; the painting context is left alone.
void ReleasePageDC(SettingsContext* context, HWND window, HDC dc);

// The size of the text in the context's font into *size; for a null text the average character
// width and the height of the font. 0 (size zeroed) for an unknown context or a null size.
int TextExtent(HDC dc, LPCWSTR text, SIZE* size);

// Fills the rectangle and outlines it in one colour. Nothing for an unknown context or null
// rectangle.
void FillFrameRect(HDC dc, const RECT* rect, COLORREF colour);

// Styles of DrawControlFrame: the low four bits a 3D frame (kFrame3D) or arrow halves (kFrameArrows,
// with the bitmaps of each half in bits 0x30 and 0xC0).
inline constexpr std::uint32_t kFrame3D = 2;
inline constexpr std::uint32_t kFrameArrows = 4;
// Paints an owner-drawn button into the rectangle: the face, the frame of the style (pressed or
// not), the caption of the context's label string id (0xFFFF none, 0 "...") centred, embossed when
// the window is disabled, "<" and ">" as triangles, and the focus frame. The rectangle is shrunk
// by the frame as it is painted. Answers the caption's width; 0 for an unknown device context or
// a null rectangle, or without a window (the caption needs one).
int DrawControlFrame(SettingsContext* context, PageRecord* page, ControlRecord* control, HWND window, HDC dc,
                     RECT* rect, std::uint32_t style, int pressed, int focused);

// The owner-drawn item size of the control id (first row); null when the id has none.
const OwnerDrawItemSize* FindOwnerDrawItemSize(std::uint16_t controlId);

// The context help of a control: the page and the control of the windows (on the context's
// pages), then WinHelp with the context's help file and {control id, help id} and a zero pair:
// HELP_WM_HELP for WM_HELP on the control's window, else HELP_CONTEXTMENU, on the page window for
// a group box. Nothing when the page or the control is not found or the control is not shown.
void ShowControlHelp(SettingsContext* context, HWND pageWindow, HWND controlWindow, UINT message);

} // namespace gryn::ui
