// The controls' window procedure: the message table, the auto-repeat loop of held buttons, arrow
// keys on numeric entries, the typing and paste filters of entries, painting and erasing of
// pictures and lists, and the press of a painted scroll bar.
#include "sheets/controls/control_window.h"

#include "sheets/controls/control_window_parts.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/choice_kinds.h"
#include "sheets/controls/kinds/entry_kinds.h"
#include "sheets/pages/page_dialog.h"

#include "lists/named_lists_ui.h"

#include "platform/wincodepage.h"
#include "settings/core/public/display_units.h"
#include "settings/core/public/kind_descriptors.h"
#include "settings/core/public/locale.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <string>

namespace gryn::ui {

using namespace window_parts;

namespace {

// The flag of a numeric entry whose arrow keys are left to the entry itself.
constexpr std::uint32_t kNoArrowStepping = 0x00200000u;
// The value-record flag of a text entry that takes letters and digits only.
constexpr std::uint16_t kLettersAndDigitsOnly = 0x0002;
// The longest window text the typing filter measures, in characters.
constexpr int kMeasuredChars = 1025;

bool IsRepeatingButton(const ControlRecord* control) {
    return control->kind == kKindPushButton && GetKindDescriptor(control, kind_descriptor::kAutoRepeat);
}

void RepaintPage(const ControlScene& scene) {
    PostMessageW(scene.pageWindow, WM_PAINT, 0, 0);
}

// --- Auto-repeat.

// One step of the button's targets, and the page repainted.
void RepeatStep(const ControlScene& scene) {
    AutoRepeatStep(scene.context, scene.page, scene.control);
    RepaintPage(scene);
}

// The loop that runs while a repeating button is held: a step at once, then one per tick of the
// button's timer after the first three, while the pointer is over the button (a press of the space
// key ignores the pointer). The thread's other messages are dispatched meanwhile; the stop message
// to the button ends the loop (a window gone or a quit ends it too).
LRESULT RunAutoRepeat(const ControlScene& scene, WPARAM startedBy) {
    if (startedBy == 0 || !IsRepeatingButton(scene.control)) {
        return 0;
    }
    HWND button = scene.window;
    RepeatStep(scene);
    SetTimer(button, kAutoRepeatTimer, kAutoRepeatInterval, nullptr);
    int skip = kAutoRepeatSkippedTicks;
    bool inside = true;
    for (;;) {
        if (!IsWindow(button)) {
            return 0;
        }
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (msg.message == kAutoRepeatMessage && msg.hwnd == button) {
            break;
        }
        if (msg.message == WM_MOUSEMOVE && startedBy != WM_KEYDOWN && msg.hwnd) {
            const POINT at = ScreenPointOf(msg.hwnd, msg.lParam);
            inside = ControlAtPoint(scene.page, at.x, at.y) == scene.control;
        }
        // Only the button's own ticks count: other timers of the thread run as they would.
        if (msg.message == WM_TIMER && msg.hwnd == button && msg.wParam == kAutoRepeatTimer) {
            if (skip > 0) {
                --skip;
            } else if (inside) {
                RepeatStep(scene);
            }
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (IsWindow(button)) {
        KillTimer(button, kAutoRepeatTimer);
    }
    return 0;
}

// --- Numeric entries.

// VK_UP or VK_DOWN on a numeric entry: the value steps by 1 (a display unit for a length) within
// the entry's range; a value at the end of the range stays and nothing is sent. Answers whether
// the key was taken.
bool StepNumericEntry(const ControlScene& scene, WPARAM key) {
    ControlRecord* control = scene.control;
    NumericRecordView record{};
    if (!control->field || !ReadNumericRecord(control->node, &record)) {
        return false;
    }
    const auto value =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(GetFieldOption(scene.context, control->field)));
    std::int32_t maximum = record.maximum;
    std::int32_t minimum = record.minimum;
    std::int32_t step = 1;
    if (control->flags & kControlFlagDisplayUnits) {
        step = FromDisplayUnit(scene.context, DescriptorFieldId(control->field), 1);
        std::int32_t high = 0;
        std::int32_t low = 0;
        if (GetControlSizeLimits(scene.context, control, &high, &low)) {
            maximum = high;
            minimum = low;
        }
    }
    std::int64_t next = value;
    if (key == VK_UP) {
        next = static_cast<std::int64_t>(value) + step;
        if (next > maximum) {
            if (value == maximum) {
                return true;
            }
            next = maximum;
        }
    } else {
        next = static_cast<std::int64_t>(value) - step;
        if (next < minimum) {
            if (value == minimum) {
                return true;
            }
            next = minimum;
        }
    }
    SendControlStepEvent(scene.context, control, static_cast<std::int32_t>(next));
    SetFieldOption(scene.context, control->field,
                   static_cast<std::uint32_t>(static_cast<std::int32_t>(next)));
    PostMessageW(scene.window, WM_PAINT, 0, 0);
    RepaintPage(scene);
    return true;
}

// --- Text entries.

// The bytes the text takes in the 8-bit code page in force.
int AnsiBytes(const std::u16string& text) {
    if (text.empty()) {
        return 0;
    }
    return WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()),
                               static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
}

// The entry's text, and its selection in *start and *end.
std::u16string EntryText(HWND window, DWORD* start, DWORD* end) {
    WCHAR text[kMeasuredChars + 1] = {};
    const int length = GetWindowTextW(window, text, kMeasuredChars + 1);
    *start = 0;
    *end = 0;
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(start), reinterpret_cast<LPARAM>(end));
    std::u16string result(reinterpret_cast<const char16_t*>(text),
                          static_cast<std::size_t>(std::max(length, 0)));
    *start = std::min<DWORD>(*start, static_cast<DWORD>(result.size()));
    *end = std::clamp<DWORD>(*end, *start, static_cast<DWORD>(result.size()));
    return result;
}

// Whether a typed character goes on to the text entry: the letters-and-digits rule of its value
// record, then the room its field has in bytes of the 8-bit code page (the selection typed over
// counts as free).
bool TextEntryTakes(const ControlScene& scene, WPARAM wParam) {
    const ControlRecord* control = scene.control;
    StringRecordView record{};
    if (!control->field || !ReadStringRecord(control->node, &record)) {
        return true;
    }
    const auto c = static_cast<char16_t>(wParam);
    if (c == VK_BACK) {
        return true;
    }
    const bool letterOrDigit =
        (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    if ((record.characterKinds & kLettersAndDigitsOnly) && !letterOrDigit) {
        return false;
    }
    DWORD start = 0;
    DWORD end = 0;
    std::u16string text = EntryText(scene.window, &start, &end);
    text.erase(start, end - start);
    const std::int64_t room = static_cast<std::int64_t>(FieldSizeOf(control->field)) - 1;
    return AnsiBytes(text) + AnsiBytes(std::u16string(1, c)) <= room;
}

// WM_PASTE on a text entry: refused when nothing is selected and the text already fills the field.
bool TextEntryRefusesPaste(const ControlScene& scene) {
    const ControlRecord* control = scene.control;
    if (control->kind != kKindTextEntry || !control->field || !control->node) {
        return false;
    }
    DWORD start = 0;
    DWORD end = 0;
    const std::u16string text = EntryText(scene.window, &start, &end);
    return start == end && AnsiBytes(text) >= static_cast<std::int64_t>(FieldSizeOf(control->field)) - 1;
}

LRESULT FilterCharacter(const ControlScene& scene, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = scene.control;
    if (control->kind == kKindCheckList) {
        ControlMessage(scene.context, scene.page, control, WM_CHAR, wParam, lParam);
    }
    if (control->kind == kKindNumericEntry && !IsNumericEntryChar(scene.context, wParam)) {
        return 0;
    }
    if (control->kind == kKindTextEntry && !TextEntryTakes(scene, wParam)) {
        return 0;
    }
    return CallPrevious(scene, WM_CHAR, wParam, lParam);
}

// --- Painting.

// WM_ERASEBKGND of icon lists, image lists, the preview picture and pictures without an id: the
// face brush while the control is not enabled, else white.
bool EraseControl(const ControlScene& scene, WPARAM wParam) {
    const ControlRecord* control = scene.control;
    const bool own = control->kind == kKindIconList || control->kind == kKindImageList ||
                     control->controlId == kPreviewPicture ||
                     (control->kind == kKindPicture && control->controlId == 0);
    if (!own) {
        return false;
    }
    HGDIOBJ* slot = ContextSheetBrushSlot(scene.context,
                                          Access(control) != 0 ? SheetBrush::DialogFace : SheetBrush::White);
    auto brush = static_cast<HBRUSH>(slot ? *slot : nullptr);
    if (!brush) {
        brush = GetSysColorBrush(Access(control) != 0 ? COLOR_BTNFACE : COLOR_WINDOW);
    }
    RECT client{};
    GetClientRect(scene.window, &client);
    FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
    return true;
}

// WM_PAINT of a painted scroll bar: the bar's own look, mirrored when a module runs it so.
LRESULT PaintBar(const ControlScene& scene) {
    PAINTSTRUCT paint{};
    if (!BeginPaint(scene.window, &paint)) {
        return 0;
    }
    EnginePageState* state = ContextPageState(scene.context);
    state->paintDc = nullptr;
    PaintScrollBar(scene.context, scene.page, scene.control,
                   AskMirroredScrollBar(scene.context, scene.control));
    state->paintDc = nullptr;
    EndPaint(scene.window, &paint);
    return 0;
}

// WM_PAINT of a picture: its layered preview drawn through the paint context.
LRESULT PaintPicture(const ControlScene& scene) {
    PAINTSTRUCT paint{};
    if (!BeginPaint(scene.window, &paint)) {
        return 0;
    }
    EnginePageState* state = ContextPageState(scene.context);
    state->paintDc = paint.hdc;
    DrawPreviewPicture(scene.context, scene.page, scene.control, nullptr, nullptr);
    state->paintDc = nullptr;
    EndPaint(scene.window, &paint);
    return 0;
}

// --- Painted scroll bars.

// A press on a painted scroll bar: refused on a disabled or hidden bar and on an inert arrow;
// otherwise the tip goes, an arrow shows pressed while the bar's own press handling runs.
LRESULT PressBar(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = scene.control;
    if (!IsShownAndEnabled(control)) {
        return 0;
    }
    NumericRecordView record{};
    if (control->field && ReadNumericRecord(control->node, &record)) {
        RECT rect{};
        const POINT at = ScreenPointOf(scene.window, lParam);
        if (!GetWindowRect(scene.window, &rect) || at.x < rect.left || at.x > rect.right || at.y < rect.top ||
            at.y > rect.bottom) {
            return CallPrevious(scene, message, wParam, lParam);
        }
        if (IsInertBarArrow(scene.context, control, at)) {
            return 0;
        }
    }
    UpdatePopupTip(scene.context, nullptr, scene.pageWindow, 0, 0);
    HWND overlay = PressScrollBarArrow(scene.context, control, lParam);
    const LRESULT result = CallPrevious(scene, message, wParam, lParam);
    if (overlay) {
        DestroyWindow(overlay);
    }
    return result;
}

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: a repeating button starts its repeat, a painted bar is
// pressed.
LRESULT PressControl(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsRepeatingButton(scene.control)) {
        PostMessageW(scene.window, kAutoRepeatMessage, message, 0);
    }
    if (scene.control->kind == kKindPaintedBar) {
        return PressBar(scene, message, wParam, lParam);
    }
    return CallPrevious(scene, message, wParam, lParam);
}

LRESULT KeyDown(const ControlScene& scene, WPARAM wParam, LPARAM lParam) {
    const ControlRecord* control = scene.control;
    if (wParam == VK_SPACE && IsRepeatingButton(control)) {
        return PressControl(scene, WM_KEYDOWN, wParam, lParam);
    }
    if ((wParam == VK_UP || wParam == VK_DOWN) && control->kind == kKindNumericEntry &&
        !(control->flags & kNoArrowStepping) && StepNumericEntry(scene, wParam)) {
        return 0;
    }
    return CallPrevious(scene, WM_KEYDOWN, wParam, lParam);
}

// The messages the procedure answers itself; everything else (and what these pass on) goes to the
// control's previous procedure.
LRESULT Dispatch(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = scene.control;
    switch (message) {
    case WM_KILLFOCUS:
        if (control->kind == kKindNumericEntry) {
            ControlMessage(scene.context, scene.page, control, message, wParam, lParam);
        } else if (control->kind == kKindPaintedBar) {
            InvalidateRect(scene.window, nullptr, FALSE);
        }
        break;
    case WM_PAINT:
        if (control->kind == kKindPaintedBar) {
            return PaintBar(scene);
        }
        if (control->kind == kKindPicture) {
            return PaintPicture(scene);
        }
        break;
    case WM_ERASEBKGND:
        if (EraseControl(scene, wParam)) {
            return 1;
        }
        break;
    case WM_SETCURSOR:
        if (CursorIsHand(scene.context) || CursorIsGrab(scene.context)) {
            return 1;
        }
        break;
    case WM_NCHITTEST:
        return HitTestControl(scene, wParam, lParam);
    case WM_KEYDOWN:
        return KeyDown(scene, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && IsRepeatingButton(control)) {
            return ClickControl(scene, WM_KEYUP, wParam, lParam);
        }
        break;
    case WM_CHAR:
        return FilterCharacter(scene, wParam, lParam);
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) && CursorIsHand(scene.context)) {
            ShowGrab(scene.context);
        }
        break;
    case WM_LBUTTONDOWN:
        if (CursorIsHand(scene.context)) {
            ShowGrab(scene.context);
        }
        return PressControl(scene, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        return PressControl(scene, message, wParam, lParam);
    case WM_LBUTTONUP:
        return ClickControl(scene, message, wParam, lParam);
    case WM_RBUTTONDOWN:
        if (wParam & MK_LBUTTON) {
            PostMessageW(scene.window, WM_LBUTTONUP, wParam, lParam);
        }
        break;
    case WM_PASTE:
        if (TextEntryRefusesPaste(scene)) {
            return 0;
        }
        break;
    case kAutoRepeatMessage:
        return RunAutoRepeat(scene, wParam);
    default:
        break;
    }
    return CallPrevious(scene, message, wParam, lParam);
}

} // namespace

namespace window_parts {

PageRecord* PageOfWindow(SettingsContext* context, HWND pageWindow) {
    for (int i = 0; context && pageWindow && i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (page && page->window == pageWindow) {
            return page;
        }
    }
    return nullptr;
}

LRESULT CallPrevious(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam) {
    if (scene.control->previousProc) {
        return CallWindowProcW(scene.control->previousProc, scene.window, message, wParam, lParam);
    }
    return DefWindowProcW(scene.window, message, wParam, lParam);
}

bool CursorIsHand(SettingsContext* context) {
    const EnginePageState* state = ContextPageState(context);
    return state && state->handCursor && GetCursor() == state->handCursor;
}

bool CursorIsGrab(SettingsContext* context) {
    const EnginePageState* state = ContextPageState(context);
    return state && state->grabCursor && GetCursor() == state->grabCursor;
}

void ShowHand(SettingsContext* context) {
    if (const EnginePageState* state = ContextPageState(context); state && state->handCursor) {
        SetCursor(state->handCursor);
    }
}

void ShowGrab(SettingsContext* context) {
    if (const EnginePageState* state = ContextPageState(context); state && state->grabCursor) {
        SetCursor(state->grabCursor);
    }
}

POINT ScreenPointOf(HWND window, LPARAM lParam) {
    POINT at = PointOfLParam(lParam);
    ClientToScreen(window, &at);
    return at;
}

} // namespace window_parts

int IsNumericEntryChar(const SettingsContext* context, WPARAM character) {
    const auto c = static_cast<unsigned char>(character & 0xFF);
    const unsigned char separator = IsListedLanguage(context) ? ',' : '.';
    return (c >= '0' && c <= '9') || c == VK_BACK || c == separator ? 1 : 0;
}

LRESULT ControlSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = reinterpret_cast<ControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!control) {
        return 0;
    }
    ControlScene scene{window, control, GetParent(window), nullptr, nullptr};
    scene.context = reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(scene.pageWindow, GWLP_USERDATA));
    scene.page = PageOfWindow(scene.context, scene.pageWindow);
    if (!scene.context || !scene.page) {
        return CallPrevious(scene, message, wParam, lParam);
    }
    if (RunExtensionCallbacks(scene.context, scene.page, control, message, wParam, lParam) == 1) {
        return 0;
    }
    return Dispatch(scene, message, wParam, lParam);
}

} // namespace gryn::ui
