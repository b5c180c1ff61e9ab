// The small operations the pages, sub-dialogs and feature pages share: the texts a page fills
// when it opens, the re-initialisation of fixed lists of controls, the one-time set-up of a
// context's field attributes and control links, the owner-painted tray labels, and the test
// whether a page is a file-dialog page. Pages and controls are named by page id and dialog
// control id.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/page_records.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <cstdint>
#include <span>
#include <string>

namespace gryn::ui {

// A page and a control on it, by page id and dialog control id. A list of them ends at the first
// row whose page id is 0.
struct PageControlPair {
    std::uint16_t pageId;
    std::uint16_t controlId;
};

// Control flags the set-up gives (besides those the page table and the pages' own Parts name).
// A control bound to a secret field (password, user code, authentication secret): always shown
// masked, whatever the model's display flag says.
inline constexpr std::uint32_t kControlFlagSecret = 0x40000000u;
// Lock flag: the control is locked by the setting-lock feature.
inline constexpr std::uint32_t kControlLockedBySettingLock = 0x1u;

// --- Page texts.

// The pre-handler of every page message: at WM_INITDIALOG of page 1003 or 1011, with no control
// given, fills the page's texts (1003: the explanation of stamp list 2088 when the overlay button
// 2407's own value is refused by its node; 1011: the feed-direction captions of 2173 and 2175 from
// vdmMachineTypeFeed). Changes nothing otherwise. Always answers 0 (the other handlers run).
std::int64_t PreInitPageTexts(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message);

// 1 when the page is a hook page of a file dialog or page 4015 (page flags 0x100-0x2000, 0x8000);
// else 0, also for a null page. PageOpensNoFileDialog answers the opposite (1 for a null page).
int PageOpensFileDialog(const PageRecord* page);
int PageOpensNoFileDialog(const PageRecord* page);

// --- Re-initialising controls after another page changed their data.

// For each pair up to the end row: when the page exists and has a window and the control exists
// on it, its kind fills it anew from the settings (AttachPageControl), and a secret control is
// masked again (MaskSecretControl). Nothing for a null context or list.
void RefreshControlList(SettingsContext* context, const PageControlPair* pairs);
// The fixed lists: the input-tray lists, the paper-size lists, the output-tray lists, the image
// lists of page 1003.
void RefreshInputTrayControls(SettingsContext* context);
void RefreshPaperSizeControls(SettingsContext* context);
void RefreshOutputTrayControls(SettingsContext* context);
void RefreshImageListControls(SettingsContext* context);
// The preset lists and preset name fields of every page that shows them; a preset list whose
// value lies beyond the last preset falls back to the first preset (option 119) first.
void RefreshPresetControls(SettingsContext* context);
// While a watermark is selected: empties the stamp list 2089 of page 1003 and fills it anew.
void RefreshWatermarkList(SettingsContext* context);

// The re-initialisation RefreshControlList runs for each control; a test sets its own to see
// which controls are reached (null: back to AttachPageControl).
using ControlReinit = std::int64_t (*)(SettingsContext* context, PageRecord* page, ControlRecord* control);
void SetControlReinitForTests(ControlReinit reinit);

// --- Set-up of a context's fields and controls, once per context.

// Runs once per context (later calls do nothing), when its first page is initialised and before
// the controls are bound to their fields: the fields' UI attribute words, the controls' flags,
// the preset value map, the controls bound to another control's setting, the fields that share a
// place, the picture descriptors of the sample picture (type 1) and the preview (type 8), and the
// work fields that alias devmode fields; secret controls get kControlFlagSecret. A pair whose page
// or control does not exist is skipped. Nothing for a null context or one without pages.
void InitItemAttributes(SettingsContext* context);

// The type-1 descriptor of the sample picture and the type-8 descriptor of the preview, as the
// set-up converts them (words after the type word are field ids): made once for the library, read
// only afterwards. Null until the first InitItemAttributes.
const std::uint16_t* SamplePictureDescriptor();
const std::uint16_t* PreviewDescriptor();

// 1 when the control shows a secret field (kControlFlagSecret, or its field is a secret); 0 for
// a null control.
int IsSecretControl(const SettingsContext* context, const ControlRecord* control);
// Gives a secret control's window the password style, so that its text is shown masked whatever
// the model's display flag. 1 when the control is secret and has a window; else 0.
int MaskSecretControl(const SettingsContext* context, ControlRecord* control);

// --- Tray labels.

// The tray label table: control id and tray index (0-29; 29 is a tray without media and
// orientation settings), 58 rows.
struct TrayLabelRow {
    std::uint16_t controlId;
    std::uint16_t trayIndex;
};
std::span<const TrayLabelRow> TrayLabelTable();
// The tray index that is a tray without media and orientation.
inline constexpr std::uint16_t kTrayWithoutMedia = 29;

// What a tray label shows: the caption (with the separator string 854 for styles 0 and 1), the
// paper name, the media name (style 0, not tray 29) and the orientation icon's bitmap (6193 or
// 6194; 0 for none). The paper and media names are empty while the paper-size control 2168 does
// not exist; the icon is 0 for tray 29 and for style 2.
struct TrayLabelTexts {
    std::u16string caption;
    std::u16string paper;
    std::u16string media;
    std::uint16_t icon = 0;
};
TrayLabelTexts ComposeTrayLabel(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint16_t trayIndex, int style);

// Paints the label of a tray (style 0: caption, paper, icon and media; 1: caption, paper and icon;
// 2: the caption alone). WM_ERASEBKGND posts WM_PAINT to the control and answers 1; WM_PAINT
// paints and answers 1; any other message, or a control without a window, answers 0.
std::int64_t PaintLabelControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, std::uint16_t trayIndex, int style);
std::int64_t PaintTrayLabelFull(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                UINT message, std::uint16_t trayIndex);
std::int64_t PaintTrayLabelPaper(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 UINT message, std::uint16_t trayIndex);
std::int64_t PaintTrayLabelName(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                UINT message, std::uint16_t trayIndex);
// Without a control and at WM_ERASEBKGND: paints the first control of the tray label table that
// exists on the page and is shown (its state and its window visible), as at WM_PAINT. With a control: paints
// it with style 0 and its row's tray index. 0 for a missing or hidden control, or one that is not in the
// table.
std::int64_t PaintTrayLabel(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message);

// Draws an illustration bitmap into the rectangle of the device context (the orientation icons
// of the tray labels). The illustration installs it; while none is installed the icon's room is
// kept and nothing is drawn there.
using TrayIconPainter = void (*)(SettingsContext* context, HDC dc, const RECT& rect, std::uint16_t bitmapId);
void SetTrayIconPainter(TrayIconPainter painter);

} // namespace gryn::ui
