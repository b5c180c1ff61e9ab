// The font substitution module of the user interface (row 6 of the feature-module table): the
// TrueType fonts of the machine, each with the printer font that replaces it in print, on the
// device sheet's font page (1009) and, to look at only, on the user dialog of TrueType fonts
// (4004).
#pragma once

#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "platform/wintypes.h"
#include "ui/winfont.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gryn::ui {

// The characters of a substitution line before its printer font: the face padded with spaces to
// 31 characters, then " > ".
constexpr std::size_t kSubstLineFaceChars = 31;
constexpr std::size_t kSubstLinePrinterFontAt = 34;

// The line of list 2385 for a face and the printer font that replaces it.
std::u16string SubstitutionLine(std::u16string_view face, std::u16string_view printerFont);

// What FontEnumProc fills: the settings context and the control whose window takes the faces.
struct FontFillContext {
    SettingsContext* context;
    const ControlRecord* control;
};

// The font-family callback (lParam a FontFillContext): a TrueType family whose face does not
// begin with '@' is added to the control's window: for the substitution list 2385 as its
// substitution line (LB_ADDSTRING), for any other control as the face in a combo box
// (CB_ADDSTRING, the new row's item data its own index). Always answers 1 (go on); a null
// record, fill context or control window adds nothing.
int FontEnumProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM lParam);

// Rebuilds the context's substitution table from the lines of list window: one row for each line
// whose printer font is not printer font 0, in list order, the names cut to 31 characters. 1 when
// the table was replaced; 0 for a list error, no context, or rows that cannot be allocated or kept
// (the table in force then stays as it is).
int StoreFontSubstitutions(SettingsContext* context, HWND list);

// The module's page and control messages (OnMessage): on pages 1009 and 4004 the control's
// message goes to HandleFontSubstPageControl; 0 for any other page.
std::int64_t HandleFontSubstPageMessage(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void* data);

// The controls of the two pages: the substitution list 2385, the printer-font list 2384 and the
// defaults button 2386 (fill, owner drawing, selection changes, defaults). 1 when the message was
// handled; 0 without a control, for a command of another control and for anything else.
std::int64_t HandleFontSubstPageControl(SettingsContext* context, const PageRecord* page,
                                        const ControlRecord* control, std::uint32_t message,
                                        std::uint64_t wparam, std::int64_t lparam, void* data);

} // namespace gryn::ui
