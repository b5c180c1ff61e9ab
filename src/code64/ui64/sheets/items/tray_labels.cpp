// The owner-painted labels of the trays: caption, paper name, orientation icon and media name of
// a tray, drawn from the tray's settings.
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/item_support.h"
#include "sheets/items/page_items.h"

#include "contexts/field_access.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <vector>

namespace gryn::ui {

namespace {

// The row order matters as well as the pairs: when a page erases its background, PaintTrayLabel
// walks the rows from the top and paints only the first label it finds shown. Several controls
// share one tray index (2410, 2458 and 2462 all show tray 0), but a control id stands in one row
// only, so the search by control id has one answer.
constexpr TrayLabelRow kTrayLabels[] = {
    {2410, 0},  {2412, 1},  {2413, 2},  {2411, 28}, {2458, 0},  {2459, 1},  {2460, 2},  {2461, 28},
    {2462, 0},  {2463, 1},  {2464, 2},  {2465, 28}, {2518, 0},  {2519, 1},  {2520, 2},  {2521, 28},
    {2538, 3},  {2539, 25}, {2540, 27}, {2541, 3},  {2542, 25}, {2543, 27}, {2544, 3},  {2545, 25},
    {2546, 27}, {2547, 3},  {2548, 25}, {2549, 27}, {2566, 25}, {2567, 25}, {2568, 25}, {2569, 25},
    {2770, 4},  {2768, 4},  {2717, 4},  {2809, 29}, {2718, 4},  {2810, 29}, {2772, 0},  {2782, 1},
    {2783, 2},  {2786, 3},  {2787, 25}, {2784, 25}, {2788, 27}, {2785, 28}, {2720, 4},  {2812, 29},
    {2754, 0},  {2760, 1},  {2761, 2},  {2764, 3},  {2765, 25}, {2762, 25}, {2766, 27}, {2763, 28},
    {2719, 4},  {2811, 29},
};
// The header states this row count, so a row added or removed must change both places.
static_assert(std::size(kTrayLabels) == 58);

constexpr std::int16_t kTrayNamePage = 1010; // its labels show their own window text
constexpr std::int16_t kPaperSizeControl = 2168;
constexpr std::int16_t kMediaControl = 2170;
constexpr std::uint32_t kCaptionSeparator = 854;
constexpr std::uint16_t kIconPlain = 6193;
constexpr std::uint16_t kIconTurned = 6194;
// DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an "&" in a paper or
// media name from turning into an underline.
constexpr UINT kLineFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;

// Null until a painter is installed. PaintLabel loads it once into a local, so the pointer it
// tests is the one it calls.
std::atomic<TrayIconPainter> gIconPainter{nullptr};

// A label the user sees: shown by its state, with a visible window.
bool IsShownLabel(const ControlRecord* label) {
    // Both low state bits must be clear. IsWindowVisible also answers false while a parent window
    // is hidden, so a label on a page that is not showing does not count.
    return label && (label->state & 0x3) == 0 && label->window && IsWindowVisible(label->window);
}

// The block starts zeroed, so a load that writes nothing gives an empty text, and the result ends
// at the first null character.
std::u16string LoadText(SettingsContext* context, std::uint32_t stringId) {
    std::vector<WCHAR> text(kLoadedTextChars, u'\0');
    ResLoadString(context, stringId, text.data(), text.size(), 1);
    return text.data();
}

// The name of the option that the control's field maps the tray setting's value to.
std::u16string OptionName(SettingsContext* context, std::int16_t controlId, FieldId setting) {
    // The control is looked up without a page, so the label can name paper and media although
    // those controls sit on another page. The option number found for the setting's value serves
    // directly as the string id.
    const ControlRecord* control = FindControlById(context, nullptr, controlId);
    const FieldDescriptor* field = ControlField(context, control);
    const std::uint64_t option = MapFieldValueToOption(context, field, GetItemValue(context, setting));
    return LoadText(context, static_cast<std::uint32_t>(option));
}

// The width of a text in the device context's font.
LONG TextWidth(HDC dc, const std::u16string& text) {
    // DT_CALCRECT draws nothing and only stretches the rectangle. Its left edge stays at 0, so the
    // right edge is the width.
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &r, kLineFormat | DT_CALCRECT);
    return r.right;
}

// Paints in one pass from left to right, each part starting where the last one ended. The texts
// come from ComposeTrayLabel, whose empty members decide which parts are left out; the colour and
// both device contexts are given back in reverse order at the end.
std::int64_t PaintLabel(SettingsContext* context, PageRecord* page, ControlRecord* control,
                        std::uint16_t trayIndex, int style) {
    HWND window = control->window;
    PAINTSTRUCT paint{};
    // BeginPaint also marks the window as painted; without it Windows would go on sending
    // WM_PAINT. The drawing itself uses the page's device context, not the one in the paint
    // structure.
    if (!BeginPaint(window, &paint)) {
        return 0;
    }
    const TrayLabelTexts texts = ComposeTrayLabel(context, page, control, trayIndex, style);
    HDC dc = GetPageDC(context, window);
    const bool disabled = (control->state & 0xC) != 0;
    const COLORREF oldColor = SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    RECT client{};
    GetClientRect(window, &client);
    // The whole client area is filled because PaintLabelControl answers WM_ERASEBKGND without
    // erasing. Otherwise a longer old text would show behind a shorter new one.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));

    // The caption at the left, then the paper name cut so that the icon's and the media name's
    // room stays free, then the icon and "/" with the media name.
    RECT box = client;
    DrawTextW(dc, texts.caption.c_str(), -1, &box, kLineFormat);
    box.left += TextWidth(dc, texts.caption);
    if (style != 2 && (texts.icon != 0 || !texts.paper.empty())) {
        // This call only measures the line height, and it may change the box, so the next line
        // rebuilds it from the caption's end and the client area.
        const LONG lineHeight = DrawTextW(dc, u"", 0, &box, kLineFormat | DT_CALCRECT);
        box = RECT{box.left, client.top, client.right, client.bottom};
        const LONG iconRoom = texts.icon ? lineHeight : 0;
        const std::u16string mediaText = texts.media.empty() ? u"" : u"/" + texts.media;
        const LONG mediaRoom = mediaText.empty() ? 0 : TextWidth(dc, mediaText);
        // With the caption ending at 60, a client width of 200, a line height of 16 and a media
        // text of 40, the paper name gets 60 to 144. When the room is too small, std::max makes
        // the box empty instead of letting its right edge pass its left.
        RECT paperBox{box.left, client.top, std::max(box.left, client.right - iconRoom - mediaRoom),
                      client.bottom};
        DrawTextW(dc, texts.paper.c_str(), -1, &paperBox, kLineFormat | DT_END_ELLIPSIS);
        // The next part starts at the end of the visible paper name: a name 50 wide from 60 ends
        // at 110, while one 120 wide was cut with an ellipsis and ends at the box's edge, 144.
        LONG x = std::min(paperBox.right, paperBox.left + TextWidth(dc, texts.paper));
        if (texts.icon) {
            // The icon is a square as high as the text line, centred vertically: in a client 24
            // high with a line of 16 it starts 4 below the top.
            const LONG top = client.top + (client.bottom - client.top - lineHeight) / 2;
            const RECT iconBox{x, top, x + lineHeight, top + lineHeight};
            if (const TrayIconPainter painter = gIconPainter.load()) {
                painter(context, dc, iconBox, texts.icon);
            }
            x += lineHeight;
        }
        if (!mediaText.empty()) {
            RECT mediaBox{x, client.top, client.right, client.bottom};
            DrawTextW(dc, mediaText.c_str(), -1, &mediaBox, kLineFormat);
        }
    }
    SetTextColor(dc, oldColor);
    ReleasePageDC(context, window, dc);
    EndPaint(window, &paint);
    return 1;
}

} // namespace

std::span<const TrayLabelRow> TrayLabelTable() {
    return kTrayLabels;
}

void SetTrayIconPainter(TrayIconPainter painter) {
    gIconPainter.store(painter);
}

// Fills the texts in the order caption, paper, icon, media and returns as soon as the style, tray
// or missing control rules out the rest, so the later members keep their empty defaults.
TrayLabelTexts ComposeTrayLabel(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint16_t trayIndex, int style) {
    TrayLabelTexts texts;
    // The tray index is used below to step from the first tray's field to this tray's, so an index
    // above 29 must stop before it reaches fields of other settings.
    if (!context || !control || trayIndex > kTrayWithoutMedia) {
        return texts;
    }
    if (page && page->pageId == kTrayNamePage) {
        WCHAR own[kLoadedTextChars] = {};
        if (control->window) {
            GetWindowTextW(control->window, own, static_cast<int>(kLoadedTextChars));
        }
        texts.caption = own;
    } else {
        // On the other pages the value of the control's field is itself the string id of the
        // caption.
        texts.caption = LoadText(context, static_cast<std::uint32_t>(FieldGetByItem(context, control)));
    }
    if (style == 2) {
        return texts;
    }
    texts.caption += LoadText(context, kCaptionSeparator);
    // Tested after the separator is added, so a label without the paper-size control still ends
    // its caption with the separator.
    if (!FindControlById(context, nullptr, kPaperSizeControl)) {
        return texts;
    }
    texts.paper = OptionName(context, kPaperSizeControl, FieldIdAfter(FieldId::vdmTray1Paper, trayIndex));
    if (trayIndex == kTrayWithoutMedia) {
        return texts;
    }
    // The icon shows the tray's orientation as the machine feeds it.
    const bool turned = GetItemValue(context, FieldIdAfter(FieldId::vdmTrayOrient0, trayIndex)) != 0;
    const bool feedOne = GetItemValue(context, FieldId::vdmMachineTypeFeed) == 1;
    // The icon turns on whether the two flags agree: an unturned tray with feed type 0 and a
    // turned tray with feed type 1 both give 6194, and the two mixed cases give 6193.
    texts.icon = turned == feedOne ? kIconTurned : kIconPlain;
    if (style == 0) {
        texts.media = OptionName(context, kMediaControl, FieldIdAfter(FieldId::vdmTray1Media, trayIndex));
    }
    return texts;
}

std::int64_t PaintLabelControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, std::uint16_t trayIndex, int style) {
    if (!context || !control || !control->window) {
        return 0;
    }
    if (message == WM_ERASEBKGND) {
        PostMessageW(control->window, WM_PAINT, 0, 0);
        return 1;
    }
    if (message != WM_PAINT) {
        return 0;
    }
    return PaintLabel(context, page, control, trayIndex, style);
}

std::int64_t PaintTrayLabelFull(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                UINT message, std::uint16_t trayIndex) {
    return PaintLabelControl(context, page, control, message, trayIndex, 0);
}

std::int64_t PaintTrayLabelPaper(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 UINT message, std::uint16_t trayIndex) {
    return PaintLabelControl(context, page, control, message, trayIndex, 1);
}

std::int64_t PaintTrayLabelName(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                UINT message, std::uint16_t trayIndex) {
    return PaintLabelControl(context, page, control, message, trayIndex, 2);
}

std::int64_t PaintTrayLabel(SettingsContext* context, PageRecord* page, ControlRecord* control,
                            UINT message) {
    if (!context || !page) {
        return 0;
    }
    if (!control) {
        if (message != WM_ERASEBKGND) {
            return 0;
        }
        // The page's background erase paints its first label that is shown.
        for (const TrayLabelRow& row : kTrayLabels) {
            ControlRecord* label = FindControlById(context, page, static_cast<std::int16_t>(row.controlId));
            if (IsShownLabel(label)) {
                return PaintLabelControl(context, page, label, WM_PAINT, row.trayIndex, 0);
            }
        }
        return 0;
    }
    // A control handed in is tested by its state bits only, while the search above also wants a
    // visible window.
    if ((control->state & 0x3) != 0) {
        return 0;
    }
    for (const TrayLabelRow& row : kTrayLabels) {
        if (row.controlId == static_cast<std::uint16_t>(control->controlId)) {
            return PaintLabelControl(context, page, control, message, row.trayIndex, 0);
        }
    }
    return 0;
}

} // namespace gryn::ui
