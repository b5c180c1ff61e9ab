// The steps of the page dialog procedure that its files share: the page's apply, the closing
// commands of a sub-dialog, the extra buttons that save a preset, and the sheet's apply flag.
// Private to sheets/pages.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winuser.h"

#include <cstdint>

namespace gryn::ui {

// Page flags read by the page procedure.
inline constexpr std::uint16_t kPageFlagDocument = 0x0001;
inline constexpr std::uint16_t kPageFlagDevice = 0x0002;
inline constexpr std::uint16_t kPageFlagDocumentGroup = 0x0010;
inline constexpr std::uint16_t kPageFlagFileDialogs = 0x3F00;
inline constexpr std::uint16_t kPageFlagSpoolFolder = 0x8000;
// Control flags read by the page procedure.
inline constexpr std::uint32_t kControlFlagExtraButton = 0x02000000u;
inline constexpr std::uint32_t kControlFlagNoHelp = 0x20000000u;
// The extra sheet buttons and the press of the sheet's OK after a preset was saved.
inline constexpr WORD kExtraButtonNew = 11111;
inline constexpr WORD kExtraButtonOverwrite = 22222;
inline constexpr WORD kPressSheetOkCommand = 0x8003;
// Change flags of the extra buttons: offer adding (11111), offer overwriting (22222), the mode
// armed (apply becomes the extra command), and button 11111 at work.
inline constexpr std::uint32_t kChangeOfferNewPreset = 0x80000000u;
inline constexpr std::uint32_t kChangeOfferOverwrite = 0x40000000u;
inline constexpr std::uint32_t kChangeExtraButtonMode = 0x00800000u;
inline constexpr std::uint32_t kChangeNewPresetAtWork = 0x10000000u;
// The page's relayout, posted to itself when it is made.
inline constexpr UINT kRelayoutMessage = 0x8006;

// The sheet's apply flag (SheetApplied): 1 after an apply or a sub-dialog's accepting command.
// The set keeps the sub-dialog result of the settings services equal to it.
std::uint32_t SheetApplied(SettingsContext* context);
void SetSheetApplied(SettingsContext* context, std::uint32_t applied);

// Runs the page's own rules as on apply (SheetApplied set to 1 meanwhile): 1 when they accept,
// 0 when they refuse or a dialog a rule opened was cancelled. The flag is left as the check left it.
int ValidatePageRules(SettingsContext* context, PageRecord* page);
// PSN_APPLY of the page: validation, then the apply work on the sheet's first page. Answers TRUE
// with the result in the dialog's result slot when the apply is refused or turned into an extra
// button's command; FALSE when the notification goes on to the controls (PSNRET_NOERROR set).
INT_PTR ApplyPage(SettingsContext* context, PageRecord* page, HWND window);
// The closing commands (IDOK, IDCANCEL, IDYES, IDNO, IDCLOSE) of a sub-dialog page.
INT_PTR CloseSubDialogPage(SettingsContext* context, PageRecord* page, HWND window, WORD command);
// The extra buttons 11111 (save as a new preset) and 22222 (overwrite a preset).
INT_PTR SaveAsPresetCommand(SettingsContext* context, PageRecord* page, HWND window, WORD command);

} // namespace gryn::ui
