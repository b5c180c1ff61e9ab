// The driver's pages in the sheets the common printer UI builds, and the call of the common UI.
#pragma once

#include "platform/compstui.h"
#include "platform/wintypes.h"
#include "ui/winuser.h"
#include "settings/engine/ui.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace gryn::ui {

// Kind bits of a page: a page of the document sheets, of the device sheets, a sub-dialog page.
inline constexpr std::uint16_t kPageOfDocumentSheets = 0x1;
inline constexpr std::uint16_t kPageOfDeviceSheets = 0x2;
inline constexpr std::uint16_t kSubDialogPage = 0x4;

// A page of the sheets: its dialog template id in the UI resource library, the item whose
// disabled state leaves the page out (FieldId 0: none) and its kind bits.
struct SheetPage {
    std::uint16_t templateId;
    FieldId item;
    std::uint16_t kindMask;
};
// The pages of the sheets in table order.
std::span<const SheetPage> SheetPageTable();

// The template ids of the pages of the table that a sheet of the kind (kPageOfDocumentSheets or
// kPageOfDeviceSheets) shows, in table order: a page is left out when its kind bits lack the
// kind or when `disabled` holds for its item.
std::vector<std::uint16_t> ChooseSheetPages(std::span<const SheetPage> table, std::uint16_t kind,
                                            const std::function<bool(FieldId)>& disabled);

// Adds the pages of the kind to the sheet the context's sheet state names (its common UI callback
// and handle): each chosen page is created from its template with AddedPageDialogProc and handed
// over with CPSFUNC_ADD_HPROPSHEETPAGE. Clears the pages' apply flag first. The number of pages
// the common UI took; 0 without a context, sheet state or callback. A page that cannot be created
// is not counted: never a failure.
int AddDriverPages(SettingsContext* context, std::uint16_t kind);

// The page procedure the sheet gets: WM_INITDIALOG makes the page of the template id the
// context's current page and hands the context on; at PSN_APPLY it sets the pages' apply flag (and
// applies the sheet at once), at PSN_RESET clears it; everything else goes to PageDialogProc.
INT_PTR AddedPageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Loads "compstui.dll" by name and calls its CommonPropertySheetUIW with the arguments; its answer,
// or -1 (the result variable untouched) when the library or the entry point is missing.
LONG CallCommonPropertySheetUI(HWND owner, PFNPROPSHEETUI callback, LONG_PTR lParam, LPDWORD result);
// A test's stand-in for the common UI's entry point, which CallCommonPropertySheetUI then calls
// instead of loading the library; null goes back to the library.
void SetCommonPropertySheetUIForTests(PFNCOMMONPROPERTYSHEETUIW entry);

} // namespace gryn::ui
