// The slider kinds: spins (23, 81), horizontal scroll bars (82, and 84 painted by the pages), the
// track bar (85), and one step of an auto-repeat button.
#include "sheets/controls/kinds/entry_kinds.h"

#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/entry_common.h"

#include "contexts/field_access.h"
#include "names/feature_event_codes.h"
#include "platform/winmodule.h"
#include "settings/engine/ui.h"
#include "ui/commctrl.h"
#include "ui/prsht.h"
#include "ui/winpaint.h"

#include <algorithm>

namespace gryn::ui {
namespace {

using entry::FieldInDisplayUnit;
using entry::FieldValueNumber;
using entry::IsDisabled;
using entry::IsLength;
using entry::WriteFieldNumber;

// The horizontal-bar functions below test for this kind before they answer a colour request, drop
// the visual style, mirror a position or open a pressed-arrow window.
constexpr std::uint16_t kKindPaintedBar = 84;
// The range of a spin without a Numeric record, and of a bar or track bar.
constexpr std::int32_t kSpinLow = -100;
constexpr std::int32_t kSpinHigh = 100;
constexpr std::int32_t kBarLow = 0;
constexpr std::int32_t kBarHigh = 200;

// The scroll steps of the control when its type-3 descriptor names a track bitmap; else null.
const ScrollStepsDescriptor* ScrollSteps(const ControlRecord* control) {
    const auto* steps =
        control ? DescriptorAs<ScrollStepsDescriptor>(control->descriptor, kind_descriptor::kScrollSteps)
                : nullptr;
    // Without a track bitmap the descriptor's steps do not count either, so the callers fall back
    // to their own: page step 0 for a spin, line step 1 and page step 10 for a bar.
    return steps && steps->trackBitmapId != 0 ? steps : nullptr;
}

// The colour request of a painted bar with a track bitmap (lParam its window): the bar paints its
// own track, so the dialog's result is the stock null brush. 1, else 0.
std::int64_t AnswerTrackColour(const PageRecord* page, const ControlRecord* control, LPARAM lParam) {
    if (!control || control->kind != kKindPaintedBar || !control->window ||
        reinterpret_cast<HWND>(lParam) != control->window || !ScrollSteps(control) || !page ||
        !page->window) {
        return 0;
    }
    SetWindowLongPtrW(page->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
    return 1;
}

// Both ends are inclusive. They are plain ints because SBM_GETRANGE writes through two int
// pointers.
struct BarRange {
    int low;
    int high;
};
// The window itself holds the working range, so the message handlers clamp to what the init or
// show step last set there. Both ends start at 0, which PaintScrollBar treats as nothing to draw.
BarRange RangeOf(HWND bar) {
    BarRange range{0, 0};
    SendMessageW(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&range.low),
                 reinterpret_cast<LPARAM>(&range.high));
    return range;
}
// The value arrives in 64 bits so that a step or a mirrored difference cannot overflow before it
// is narrowed. The ends are sorted first because std::clamp is undefined for a low bound above the
// high one: with 100 and 0, a value of 120 gives 100.
int Clamp(std::int64_t value, BarRange range) {
    return static_cast<int>(
        std::clamp<std::int64_t>(value, std::min(range.low, range.high), std::max(range.low, range.high)));
}

// The record's range, or the given default without a Numeric record.
BarRange RecordRange(const ControlRecord* control, BarRange fallback) {
    NumericRecordView record{};
    return ReadNumericRecord(control->node, &record) ? BarRange{record.minimum, record.maximum} : fallback;
}

// This only switches a window off; nothing here enables it again once access returns. The
// IsWindowEnabled test spares a repeated call on each show.
void DisableWhenDenied(const ControlRecord* control) {
    if (IsDisabled(control) && IsWindowEnabled(control->window)) {
        EnableWindow(control->window, FALSE);
    }
}

// The position a bar's request moves to: line and page steps, the thumb's place (the signed high
// word), one to either end; other requests keep the position.
std::int64_t StepPosition(WORD request, WPARAM wParam, std::int64_t position, std::int64_t lineStep,
                          std::int64_t pageStep, bool vertical) {
    // The up arrow of a vertical spin raises the number, while the same request code on a
    // horizontal bar means left and lowers it. From position 5 with line step 1, SB_LINEUP gives 6
    // when vertical and 4 when horizontal.
    const std::int64_t sign = vertical ? -1 : 1;
    switch (request) {
    case SB_LINEUP:
        return position - sign * lineStep;
    case SB_LINEDOWN:
        return position + sign * lineStep;
    case SB_PAGEUP:
        return position - sign * pageStep;
    case SB_PAGEDOWN:
        return position + sign * pageStep;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // The signed cast keeps negative positions: a high word of 0xFFFB is -5, not 65531. It
        // also limits a dragged thumb to 16 bits.
        return static_cast<std::int16_t>(HIWORD(wParam));
    // SB_LEFT and SB_RIGHT have the same values as SB_TOP and SB_BOTTOM, so a vertical spin
    // ignores them, and a horizontal bar moves by one instead of jumping to the end.
    case SB_LEFT:
        return vertical ? position : position - 1;
    case SB_RIGHT:
        return vertical ? position : position + 1;
    default:
        // SB_ENDSCROLL lands here too, so the callers write the unchanged position once more when
        // the scrolling ends.
        return position;
    }
}

// A minus from left to right, 2 pixels high at the box's half height, and for a plus a bar 2
// pixels wide at its half width from 4 below its top to 4 above its bottom.
void DrawSign(HDC dc, HBRUSH brush, const RECT& box, bool plus, LONG left, LONG right) {
    const LONG middle = (box.top + box.bottom) / 2;
    // The bottom and right edges are exclusive for FillRect: in a box from 0 to 17 the middle is
    // 8, and rows 7 and 8 are filled.
    const RECT minus{left, middle - 1, right, middle + 1};
    FillRect(dc, &minus, brush);
    if (plus) {
        const LONG centre = (box.left + box.right) / 2;
        const RECT bar{centre - 1, box.top + 4, centre + 1, box.bottom - 4};
        FillRect(dc, &bar, brush);
    }
}

} // namespace

// --- Spins.

std::int64_t InitSpin(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    BarRange range = RecordRange(control, BarRange{kSpinLow, kSpinHigh});
    std::int32_t low = 0;
    std::int32_t high = 0;
    // A length's range is its size limits in the display unit (a feature module's limits among
    // them, converted); another number's a feature module may give as it is.
    if (IsLength(control) ? NodeSizeLimits(context, control, &low, &high) != 0
                          : AskControlRange(context, control, &low, &high) != 0) {
        range = BarRange{low, high};
    }
    // The range goes in before the value is shown, because a scroll bar holds a position set by
    // SBM_SETPOS to its current range.
    SendMessageW(control->window, SBM_SETRANGE, static_cast<WPARAM>(range.low), range.high);
    ShowControlValue(context, page, control);
    return 0;
}

std::int64_t ShowSpinValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    std::int32_t position = FieldValueNumber(context, control->field);
    if (IsLength(control)) {
        std::int32_t low = 0;
        std::int32_t high = 0;
        const BarRange range = RangeOf(control->window);
        // A length's limits are read again at each show, and the window's range is replaced only
        // when an end differs. SpinMessage clamps to that range, so a stale one would stop the
        // spin at the old limits.
        if (NodeSizeLimits(context, control, &low, &high) && (low != range.low || high != range.high)) {
            SendMessageW(control->window, SBM_SETRANGE, static_cast<WPARAM>(low), high);
        }
        // The range of a length is in the display unit, so the raw field number read above gives
        // way to the converted one.
        position = FieldInDisplayUnit(context, control->field);
    }
    SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    DisableWhenDenied(control);
    return 0;
}

std::int64_t SpinMessage(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT message,
                         WPARAM wParam, LPARAM lParam) {
    // A page can hold several scroll bars that all send WM_VSCROLL, so the sender's window in
    // lParam decides whether the message belongs to this control.
    if (!control || message != WM_VSCROLL || !control->window ||
        reinterpret_cast<HWND>(lParam) != control->window || IsDisabled(control) || !control->field) {
        return 0;
    }
    const ScrollStepsDescriptor* steps = ScrollSteps(control);
    // With a page step of 0, SB_PAGEUP and SB_PAGEDOWN leave the position where it is.
    const std::int64_t pageStep = steps ? steps->pageStep : 0;
    const auto current = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
    // The line step is fixed at 1, even when the descriptor gives another. At 100 in a range of
    // -100 to 100, SB_LINEUP asks for 101 and the clamp returns 100.
    const int position =
        Clamp(StepPosition(LOWORD(wParam), wParam, current, 1, pageStep, true), RangeOf(control->window));
    std::int64_t value = position;
    if (IsLength(control)) {
        // The event carries the position in the display unit and goes out before the field is
        // written. Only the value for the field is converted back, with a negative position
        // counted as 0.
        SendControlLengthEvent(context, control, FeatureEvent::kCustomSizeSpin, position);
        value = FromDisplayUnit(context, kNoField, std::max(position, 0));
    }
    WriteFieldNumber(context, control->field, value);
    SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    // The buddy entry shows the new value; the sheet hears that the page changed.
    if (ControlRecord* buddy = FindLinkedControl(context, page, control); buddy && buddy->window) {
        // Posted rather than sent, so the buddy handles it after this message, when the field
        // already holds the new value.
        PostMessageW(buddy->window, WM_PAINT, 0, 0);
    }
    if (page && page->window) {
        SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
    }
    return 1;
}

// --- Horizontal scroll bars.

std::int64_t InitScrollBar(SettingsContext*, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const BarRange range = RecordRange(control, BarRange{kBarLow, kBarHigh});
    // SIF_RANGE makes the bar take only the two ends; the zeros for page size and position are
    // ignored, and the position is left to the show step.
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, range.low, range.high, 0, 0, 0};
    SendMessageW(control->window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
    SendMessageW(control->window, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
    if (control->kind == kKindPaintedBar) {
        // The painted bar loses its visual style where the theme library is at hand.
        if (HMODULE theme = LoadLibraryW(u"UxTheme.DLL")) {
            using SetThemeProc = LONG (*)(HWND, LPCWSTR, LPCWSTR);
            // The function is looked up at run time, so a system without the library or the export
            // simply keeps the bar's style.
            if (auto setTheme = reinterpret_cast<SetThemeProc>(GetProcAddress(theme, "SetWindowTheme"))) {
                // A single space as both names matches no theme class, which turns the visual
                // style off for this window alone.
                setTheme(control->window, u" ", u" ");
            }
            FreeLibrary(theme);
        }
    }
    return 1;
}

std::int64_t ShowScrollBarValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(FieldValueNumber(context, control->field)),
                 TRUE);
    DisableWhenDenied(control);
    return 0;
}

std::int64_t ShowPaintedScrollBar(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const bool mirrored = AskMirroredScrollBar(context, control) != 0;
    const BarRange range = RangeOf(control->window);
    const std::int64_t value = FieldValueNumber(context, control->field);
    // A mirrored bar counts from its high end: in a range of 0 to 200, a field value of 30 puts
    // the thumb at 170. ScrollBarMessage applies the same subtraction to get back from 170 to 30.
    const int position = Clamp(mirrored ? range.high - value : value, range);
    SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    DisableWhenDenied(control);
    // The painting comes after SBM_SETPOS because it reads the position from the window, not from
    // the field.
    PaintScrollBar(context, page, control, mirrored ? 1 : 0);
    return 0;
}

std::int64_t ScrollBarMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSCROLLBAR) {
        return AnswerTrackColour(page, control, lParam);
    }
    if (!control || message != WM_HSCROLL || !control->window ||
        reinterpret_cast<HWND>(lParam) != control->window || IsDisabled(control) || !control->field) {
        return 0;
    }
    const ScrollStepsDescriptor* steps = ScrollSteps(control);
    const std::int64_t lineStep = steps ? steps->lineStep : 1;
    const std::int64_t pageStep = steps ? steps->pageStep : 10;
    const bool mirrored = control->kind == kKindPaintedBar && AskMirroredScrollBar(context, control) != 0;
    const BarRange range = RangeOf(control->window);
    const auto current = static_cast<int>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
    // Steps are taken in the bar's own positions, so the right arrow moves the thumb right in
    // either direction of counting; only the result is turned into a value. Mirrored in 0 to 200,
    // SB_LINEDOWN from 170 with step 1 gives position 171 and value 29.
    const int position =
        Clamp(StepPosition(LOWORD(wParam), wParam, current, lineStep, pageStep, false), range);
    const std::int64_t value = mirrored ? range.high - position : position;
    SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
    // Unlike the spin, which writes its number directly, the bar uses the same call as a pick in
    // the lists, with the value first saturated to what the field can hold.
    SetItemFromControl(context, page, control,
                       static_cast<std::uint32_t>(entry::SaturateToField(control->field, value)));
    RefreshPageControls(context, page, 0);
    return 1;
}

void PaintScrollBar(SettingsContext* context, PageRecord*, ControlRecord* control, int mirrored) {
    if (!control || !control->window) {
        return;
    }
    HDC dc = GetPageDC(context, control->window);
    if (!dc) {
        return;
    }
    const BarRange range = RangeOf(control->window);
    const std::int64_t span = static_cast<std::int64_t>(range.high) - range.low;
    // An empty range has no place for the thumb and would divide by zero below. The drawing is
    // skipped inside the block, so the device context is still released at the end.
    if (span != 0) {
        const bool focused = GetFocus() == control->window;
        const std::int64_t position = SendMessageW(control->window, SBM_GETPOS, 0, 0) - range.low;
        RECT client{};
        GetClientRect(control->window, &client);
        // One system metric serves as the width of each arrow box and of the thumb;
        // PressScrollBarArrow uses the same one, so its hit areas match the boxes painted here.
        const LONG a = GetSystemMetrics(SM_CXHSCROLL);
        const LONG trackLeft = client.left + a;
        const LONG trackRight = client.right - a;
        // The thumb travels the track less its own width. For a client 234 wide and a metric of 17
        // the track runs from 17 to 217 and the travel is 183: position 100 of 200 puts the thumb
        // at 108, position 200 at 200, where its right edge meets 217.
        const LONG thumbLeft = trackLeft + static_cast<LONG>((trackRight - trackLeft - a) * position / span);
        // The arrow boxes (frames without caption): a minus on the left and a plus on the right, swapped when
        // mirrored.
        RECT left{client.left, client.top, trackLeft, client.bottom};
        // The sign is placed from a copy, since DrawControlFrame takes the rectangle by a pointer
        // through which it could change it.
        const RECT leftBox = left;
        DrawControlFrame(context, nullptr, control, nullptr, dc, &left, kFrame3D, 0, 0);
        DrawSign(dc, GetSysColorBrush(COLOR_MENUTEXT), leftBox, mirrored != 0, leftBox.left + 3,
                 leftBox.right - 4);
        RECT right{trackRight, client.top, client.right, client.bottom};
        const RECT rightBox = right;
        DrawControlFrame(context, nullptr, control, nullptr, dc, &right, kFrame3D, 0, 0);
        DrawSign(dc, GetSysColorBrush(COLOR_MENUTEXT), rightBox, mirrored == 0, rightBox.left + 3,
                 rightBox.right - 4);
        RECT thumb{thumbLeft, client.top, thumbLeft + a, client.bottom};
        // While the bar has the keyboard focus, the thumb's frame gets the same two closing
        // arguments as the pressed arrow in PressScrollBarArrow.
        DrawControlFrame(context, nullptr, control, nullptr, dc, &thumb, kFrame3D, focused ? 1 : 0,
                         focused ? 1 : 0);
    }
    ReleasePageDC(context, control->window, dc);
}

// Covers the arrow under the mouse with a small popup that shows it pressed, and returns that
// window, or null when the press is not on an arrow or no window could be made. Nothing here keeps
// or destroys the popup, so that falls to the caller.
HWND PressScrollBarArrow(SettingsContext* context, ControlRecord* control, LPARAM lParam) {
    if (!control || control->kind != kKindPaintedBar || !control->window) {
        return nullptr;
    }
    RECT client{};
    GetClientRect(control->window, &client);
    const LONG a = GetSystemMetrics(SM_CXHSCROLL);
    // The signed cast keeps a point left of the client negative; it then counts as the left arrow.
    const LONG x = static_cast<std::int16_t>(LOWORD(lParam));
    // With a metric of 17 and a client 234 wide, 18 to 216 is the track, 17 and below the left
    // arrow, 217 and above the right one.
    if (a < x && x < client.right - a) {
        return nullptr;
    }
    // The arrow pressed shows the sign it carries: the plus on the right, on the left when mirrored.
    const bool right = x > a;
    const bool plus = right != (AskMirroredScrollBar(context, control) != 0);
    RECT bar{};
    GetWindowRect(control->window, &bar);
    const LONG height = bar.bottom - bar.top;
    // A popup is placed in screen coordinates, which is why the bar's window rectangle is used and
    // not its client rectangle.
    HWND pressed = CreateWindowExW(0, u"STATIC", u"", WS_POPUP, right ? bar.right - a : bar.left, bar.top, a,
                                   height, GetParent(control->window), nullptr, ResDllLoad(context), nullptr);
    if (!pressed) {
        return nullptr;
    }
    // Shown without activation, so the focus and the active window stay where they are.
    ShowWindow(pressed, SW_SHOWNA);
    if (HDC dc = GetDC(pressed)) {
        RECT face{0, 0, a, height};
        const RECT box = face;
        DrawControlFrame(context, nullptr, control, nullptr, dc, &face, kFrame3D, 1, 1);
        if (HBRUSH black = CreateSolidBrush(0)) {
            DrawSign(dc, black, box, plus, 4, a - 4);
            DeleteObject(black);
        }
        ReleaseDC(pressed, dc);
    }
    // The face was drawn directly, so the pending paint is cancelled; otherwise the empty static
    // control would paint over it.
    ValidateRect(pressed, nullptr);
    return pressed;
}

// --- The track bar.

std::int64_t InitTrackBar(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const BarRange range = RecordRange(control, BarRange{kBarLow, kBarHigh});
    // TBM_SETRANGE packs both ends into 16-bit words, so a record's range must fit them. It does
    // not redraw, because the TBM_SETPOS that follows does.
    SendMessageW(control->window, TBM_SETRANGE, FALSE,
                 MAKELPARAM(static_cast<WORD>(range.low), static_cast<WORD>(range.high)));
    SendMessageW(control->window, TBM_SETPOS, TRUE, FieldValueNumber(context, control->field));
    return 1;
}

std::int64_t ShowTrackBarValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    // The track bar takes the redraw flag in wParam and the position in lParam, the reverse of
    // SBM_SETPOS.
    SendMessageW(control->window, TBM_SETPOS, TRUE, FieldValueNumber(context, control->field));
    return 0;
}

std::int64_t TrackBarMessage(SettingsContext* context, PageRecord*, ControlRecord* control, UINT message,
                             WPARAM, LPARAM lParam) {
    if (!control || message != WM_HSCROLL || !control->field || !control->window ||
        reinterpret_cast<HWND>(lParam) != control->window) {
        return 0;
    }
    // A track bar has already moved its slider when it sends WM_HSCROLL, so the position is read
    // back and the request code needs no decoding.
    WriteFieldNumber(context, control->field, SendMessageW(control->window, TBM_GETPOS, 0, 0));
    return 1;
}

// --- Auto-repeat buttons.

std::int64_t AutoRepeatStep(SettingsContext* context, PageRecord* page, ControlRecord* button) {
    // One call makes one step for the button's targets, each by its own amount; the repeating is
    // up to the caller. The answer is 1 even when nothing was stepped.
    const auto* descriptor =
        button ? DescriptorAs<AutoRepeatDescriptor>(button->descriptor, kind_descriptor::kAutoRepeat)
               : nullptr;
    if (!descriptor || !descriptor->targets) {
        return 1;
    }
    for (std::int16_t i = 0; i < descriptor->targetCount; ++i) {
        const AutoRepeatTarget& target = descriptor->targets[i];
        ControlRecord* control = FindControlById(context, page, static_cast<std::int16_t>(target.controlId));
        NumericRecordView record{};
        // A target without a field or a Numeric record has no limits to hold it, so it is passed
        // over and the remaining ones are still stepped.
        if (!control || !control->field || !control->node || !ReadNumericRecord(control->node, &record)) {
            continue;
        }
        // The low 32 bits are read as signed, so a stored 0xFFFFFFFF steps on from -1 and not from
        // 4294967295.
        std::int64_t value =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(FieldGetByItem(context, control)));
        // The sum is made in 64 bits and then held to the record: 98 with a step of 5 and a
        // maximum of 100 gives 100, and 3 with a step of -5 and a minimum of 0 gives 0.
        value = std::max<std::int64_t>(std::min<std::int64_t>(value + target.step, record.maximum),
                                       record.minimum);
        FieldSetByItem(context, control,
                       static_cast<std::uint32_t>(entry::SaturateToField(control->field, value)));
    }
    return 1;
}

} // namespace gryn::ui
