// The user as a script: the statements read, and the modal loops that run the thread's messages
// and take the next statement whenever nothing else is left to do.
#include "controls/controls.h"
#include "window_state.h"

#include "platform/machine.h"
#include "platform/utf.h"
#include "platform/winbase.h"
#include "ui/wininput.h"

#include <cctype>
#include <chrono>
#include <sstream>

using gryn::ui::ScriptFailure;
using gryn::ui::detail::ModalTarget;
using gryn::ui::detail::ScriptStep;
using gryn::ui::detail::State;

namespace {

// What a statement takes after its verb.
enum class Operands {
    None,
    Number,       // a number
    NumberOnOff,  // a control id, then on or off
    NumberOption, // a control id, then the rest of the line (an option, a text; may be empty)
    Text,         // the rest of the line (a file's name)
};
struct Verb {
    const char* name;
    Operands operands;
};
constexpr Verb kVerbs[] = {{"page", Operands::Number},
                           {"click", Operands::Number},
                           {"check", Operands::NumberOnOff},
                           {"select", Operands::NumberOption},
                           {"type", Operands::NumberOption},
                           {"show", Operands::Number},
                           {"answer", Operands::Number},
                           {"wait", Operands::Number},
                           {"ok", Operands::None},
                           {"png", Operands::Text},
                           {"cancel", Operands::None},
                           {"apply", Operands::None},
                           {"paste", Operands::NumberOption},
                           {"pastex", Operands::NumberOption},
                           {"typex", Operands::NumberOption},
                           {"hold", Operands::NumberOption},
                           {"dialog", Operands::Number},
                           {"file", Operands::Text},
                           {"point", Operands::NumberOption},
                           {"cursor", Operands::None},
                           {"menu", Operands::Number},
                           {"rclick", Operands::NumberOption},
                           {"dclick", Operands::NumberOption}};

struct AnswerName {
    const char* name;
    int answer;
};
constexpr AnswerName kAnswers[] = {{"ok", IDOK},       {"cancel", IDCANCEL},     {"abort", IDABORT},
                                   {"retry", IDRETRY}, {"ignore", IDIGNORE},     {"yes", IDYES},
                                   {"no", IDNO},       {"tryagain", IDTRYAGAIN}, {"continue", IDCONTINUE}};

// A decimal or 0x hexadecimal number that fits 32 bits; false when the word is none.
bool ReadNumber(const std::string& word, long long* value) {
    if (word.empty()) {
        return false;
    }
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const std::string digits = hex ? word.substr(2) : word;
    long long v = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        }
        if (d < 0) {
            return false;
        }
        v = v * (hex ? 16 : 10) + d;
        if (v > 0xFFFFFFFFll) {
            return false;
        }
    }
    *value = v;
    return true;
}

// Drops what is left of the script and keeps the failure (the first one counts).
void Fail(const ScriptStep& step, const std::string& message) {
    auto& state = State();
    std::lock_guard guard(state.lock);
    if (state.failure.line == 0) {
        state.failure = ScriptFailure{step.line, message};
    }
    state.script.clear();
}

// The reason the user could not reach the control (to click it, check it, choose in it or type in
// it), empty when they could.
std::string CannotReach(HWND control, int id) {
    const std::string name = "control " + std::to_string(id);
    if (!control) {
        return name + " is not there";
    }
    if (!IsWindowVisible(control)) {
        return name + " is hidden";
    }
    for (HWND w = control; w; w = GetParent(w)) {
        if (!IsWindowEnabled(w)) {
            return name + " is disabled";
        }
        if (!(GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD)) {
            break;
        }
    }
    return {};
}

// Moves the machine clock on; a clock that is not fixed moves by itself, so the wait is real.
void Wait(long long ms) {
    const ULONGLONG start = GetTickCount64();
    gryn::machine::AdvanceTickCount(static_cast<DWORD>(ms));
    const ULONGLONG moved = GetTickCount64() - start;
    if (moved < static_cast<ULONGLONG>(ms)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms - static_cast<long long>(moved)));
    }
}

// Draws the window the user looks at into the PNG file; why not, when it cannot.
std::string DrawShown(ModalTarget& target, const std::string& path) {
    HWND shown = target.Shown();
    if (!shown) {
        return "no window to draw";
    }
    std::string error;
    return gryn::ui::DrawWindowToPng(shown, path, &error) ? std::string() : error;
}

// The steps on a control: each answers an empty text when done, else why the user could not.
using ControlAct = std::string (*)(HWND control, const ScriptStep& step);

std::string Click(HWND control, const ScriptStep&) {
    // The button takes the focus as the user's press goes down, then the click.
    SetFocus(control);
    if (IsWindow(control)) {
        SendMessageW(control, BM_CLICK, 0, 0);
    }
    return {};
}

std::string Check(HWND control, const ScriptStep& step) {
    return gryn::ui::controls::UserCheck(control, step.text == "on");
}

std::string Select(HWND control, const ScriptStep& step) {
    return gryn::ui::controls::UserSelect(control, gryn::platform::FromUtf8(step.text));
}

std::string Type(HWND control, const ScriptStep& step) {
    return gryn::ui::controls::UserType(control, gryn::platform::FromUtf8(step.text));
}

// `paste`: the text goes on the clipboard, then the control pastes it where its selection is.
std::string PasteText(HWND control, const std::u16string& text) {
    SetFocus(control);
    auto* block = static_cast<char16_t*>(GlobalAlloc(0, (text.size() + 1) * sizeof(char16_t)));
    if (!block) {
        return "cannot hold the text";
    }
    std::copy(text.begin(), text.end(), block);
    block[text.size()] = 0;
    if (!OpenClipboard(nullptr)) {
        GlobalFree(block);
        return "cannot open the clipboard";
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, block)) {
        GlobalFree(block);
    }
    CloseClipboard();
    if (IsWindow(control)) {
        SendMessageW(control, WM_PASTE, 0, 0);
    }
    return {};
}

std::string Paste(HWND control, const ScriptStep& step) {
    return PasteText(control, gryn::platform::FromUtf8(step.text));
}

// The escapes \n, \r, \t, \\ and \xHH (two hex digits) of a step's text resolved into *text;
// an error for an unknown escape.
std::string Unescape(const std::string& in, std::string* out) {
    std::string& text = *out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            text += in[i];
            continue;
        }
        const char e = in[++i];
        if (e == 'n') {
            text += '\n';
        } else if (e == 'r') {
            text += '\r';
        } else if (e == 't') {
            text += '\t';
        } else if (e == '\\') {
            text += '\\';
        } else if (e == 'x' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
            text += static_cast<char>(std::stoi(in.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            return "has an unknown escape \\" + std::string(1, e);
        }
    }
    return {};
}

// `pastex`: as `paste`, with the escapes of Unescape in the text, so that a text with line breaks
// or other control characters can be pasted.
std::string PasteEscaped(HWND control, const ScriptStep& step) {
    std::string text;
    std::string error = Unescape(step.text, &text);
    return error.empty() ? PasteText(control, gryn::platform::FromUtf8(text)) : error;
}

// `typex`: as `type`, with the escapes of Unescape, so that control characters can be typed.
std::string TypeEscaped(HWND control, const ScriptStep& step) {
    std::string text;
    std::string error = Unescape(step.text, &text);
    return error.empty() ? gryn::ui::controls::UserType(control, gryn::platform::FromUtf8(text)) : error;
}

// The point of `point`: "X Y" of the client area, or nothing for the centre; false when the text
// is neither.
bool ReadPoint(const std::string& text, POINT* point, bool* centre) {
    std::istringstream words(text);
    std::string x;
    std::string y;
    std::string more;
    *centre = !(words >> x);
    if (*centre) {
        return true;
    }
    long long px = 0;
    long long py = 0;
    if (!(words >> y) || (words >> more) || !ReadNumber(x, &px) || !ReadNumber(y, &py) || px > 0x7FFF ||
        py > 0x7FFF) {
        return false;
    }
    *point = POINT{static_cast<LONG>(px), static_cast<LONG>(py)};
    return true;
}

// The text of `hold`: MS, then X Y of the client area or nothing (the centre); false when it is
// neither.
bool ReadHold(const std::string& text, long long* millis, POINT* point, bool* centre) {
    std::istringstream words(text);
    std::string ms;
    words >> ms;
    std::string rest;
    std::getline(words, rest);
    return ReadNumber(ms, millis) && *millis >= 0 && *millis <= 0x7FFFFFFF && ReadPoint(rest, point, centre);
}

// `hold`: the mouse goes down at the control's centre, or at (X, Y) of its client area when the
// line gives them after MS (a scroll bar's arrow), and stays down while the clock runs; the release
// comes through the queue once the time has run.
std::string Hold(HWND control, const ScriptStep& step) {
    long long millis = 0;
    POINT at{};
    bool centre = false;
    if (!ReadHold(step.text, &millis, &at, &centre)) {
        return "expects MS [X Y]";
    }
    if (centre) {
        RECT client{};
        GetClientRect(control, &client);
        at = POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    }
    const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    POINT screen = at;
    ClientToScreen(control, &screen);
    SetCursorPos(screen.x, screen.y);
    SetFocus(control);
    if (!IsWindow(control)) {
        return {};
    }
    // The hold counts from the press: the time the press itself took (a control that sets a timer
    // as it goes down) is part of the hold, so a timer due just after the hold's end stays unfired
    // however slowly the press ran.
    const ULONGLONG pressed = GetTickCount64();
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, where);
    const auto spent = static_cast<long long>(GetTickCount64() - pressed);
    gryn::ui::HoldWindow(control, WM_LBUTTONUP, 0, where,
                         static_cast<DWORD>(millis > spent ? millis - spent : 0));
    return {};
}

// The client point of a mouse step: "X Y", or the centre for nothing.
POINT StepPoint(HWND control, const ScriptStep& step) {
    POINT at{};
    bool centre = false;
    ReadPoint(step.text, &at, &centre);
    if (centre) {
        RECT client{};
        GetClientRect(control, &client);
        at = POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    }
    POINT screen = at;
    ClientToScreen(control, &screen);
    SetCursorPos(screen.x, screen.y);
    return at;
}

// `point`: the pointer moves over the control; the control is hit-tested, asked for its cursor
// and told of the move, as the mouse's moves reach a window.
std::string Point(HWND control, const ScriptStep& step) {
    const POINT at = StepPoint(control, step);
    POINT screen = at;
    ClientToScreen(control, &screen);
    const LRESULT hit = SendMessageW(control, WM_NCHITTEST, 0,
                                     MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
    if (IsWindow(control)) {
        SendMessageW(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(WM_MOUSEMOVE)));
    }
    if (IsWindow(control)) {
        SendMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
    }
    return {};
}

// `rclick`: the right button goes down and up at the point (a pop-up menu may come up meanwhile).
std::string RightClick(HWND control, const ScriptStep& step) {
    const POINT at = StepPoint(control, step);
    const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    SendMessageW(control, WM_RBUTTONDOWN, MK_RBUTTON, where);
    if (IsWindow(control)) {
        SendMessageW(control, WM_RBUTTONUP, 0, where);
    }
    return {};
}

// `dclick`: the messages of a double click at the point: press, release, double click, release.
std::string DoubleClick(HWND control, const ScriptStep& step) {
    const POINT at = StepPoint(control, step);
    const LPARAM where = MAKELPARAM(static_cast<WORD>(at.x), static_cast<WORD>(at.y));
    SetFocus(control);
    for (const auto& [message, keys] :
         {std::pair{WM_LBUTTONDOWN, MK_LBUTTON}, std::pair{WM_LBUTTONUP, WPARAM{0}},
          std::pair{WM_LBUTTONDBLCLK, MK_LBUTTON}, std::pair{WM_LBUTTONUP, WPARAM{0}}}) {
        if (!IsWindow(control)) {
            break;
        }
        SendMessageW(control, message, keys, where);
    }
    return {};
}

struct ControlVerb {
    const char* name;
    ControlAct act;
};
constexpr ControlVerb kControlVerbs[] = {
    {"click", &Click}, {"check", &Check},         {"select", &Select},     {"type", &Type},
    {"paste", &Paste}, {"pastex", &PasteEscaped}, {"typex", &TypeEscaped}, {"hold", &Hold},
    {"point", &Point}, {"rclick", &RightClick},   {"dclick", &DoubleClick}};

// A step on a control of the target: the control must be there for the user, shown and enabled.
std::string ActOnControl(ModalTarget& target, const ScriptStep& step, ControlAct act) {
    const int id = static_cast<int>(step.number);
    HWND control = target.FindControl(id);
    std::string error = CannotReach(control, id);
    if (error.empty()) {
        error = act(control, step);
        if (!error.empty()) {
            error = "control " + std::to_string(id) + " " + error;
        }
    }
    return error;
}

// `show`: what the user sees of the control is kept (hidden or disabled included); a control that
// is not there fails.
std::string Show(ModalTarget& target, const ScriptStep& step) {
    const int id = static_cast<int>(step.number);
    HWND control = target.FindControl(id);
    if (!control) {
        return "control " + std::to_string(id) + " is not there";
    }
    const std::string line = std::to_string(id) + ": " + gryn::ui::controls::Describe(control);
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.shown.push_back(line);
    return {};
}

// Takes the next step for the target; without one the loop ends as Cancel.
void TakeStep(ModalTarget& target) {
    ScriptStep step;
    {
        auto& state = State();
        std::lock_guard guard(state.lock);
        if (state.script.empty()) {
            step.line = 0;
        } else {
            step = state.script.front();
            state.script.pop_front();
        }
    }
    if (step.line == 0) {
        target.ForceCancel();
        return;
    }
    std::string error;
    const int id = static_cast<int>(step.number);
    const ControlVerb* onControl = nullptr;
    for (const ControlVerb& verb : kControlVerbs) {
        if (step.verb == verb.name) {
            onControl = &verb;
        }
    }
    if (onControl) {
        error = ActOnControl(target, step, onControl->act);
    } else if (step.verb == "show") {
        error = Show(target, step);
    } else if (step.verb == "ok") {
        error = target.Ok();
    } else if (step.verb == "cancel") {
        error = target.Cancel();
    } else if (step.verb == "apply") {
        error = target.Apply();
    } else if (step.verb == "page") {
        error = target.Page(id);
    } else if (step.verb == "dialog") {
        error = target.Dialog(id);
    } else if (step.verb == "answer") {
        error = target.Answer(id);
    } else if (step.verb == "wait") {
        Wait(step.number);
    } else if (step.verb == "png") {
        error = DrawShown(target, step.text);
    } else if (step.verb == "file") {
        error = target.File(step.text);
    } else if (step.verb == "menu") {
        error = target.Menu(id);
    } else if (step.verb == "cursor") {
        const std::string line = "cursor: " + std::to_string(gryn::ui::CursorIdOf(GetCursor()));
        auto& state = State();
        std::lock_guard guard(state.lock);
        state.shown.push_back(line);
    }
    if (!error.empty()) {
        Fail(step, step.verb + ": " + error);
        target.ForceCancel();
    }
}

} // namespace

namespace gryn::ui::detail {

void RunModalLoop(ModalTarget& target) {
    while (!target.Done()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The loop ends and leaves the quit to the loop outside it.
                PostQuitMessage(static_cast<int>(msg.wParam));
                target.ForceCancel();
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        TakeStep(target);
    }
}

} // namespace gryn::ui::detail

namespace gryn::ui {

bool SetUiScript(const std::string& text, ScriptFailure* error) {
    std::deque<ScriptStep> steps;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    const auto refuse = [&](const std::string& why) {
        if (error) {
            *error = ScriptFailure{number, why};
        }
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb) || verb[0] == '#') {
            continue;
        }
        const Verb* known = nullptr;
        for (const Verb& v : kVerbs) {
            if (verb == v.name) {
                known = &v;
            }
        }
        if (!known) {
            return refuse("unknown statement '" + verb + "'");
        }
        ScriptStep step{number, verb, 0, {}};
        std::string argument;
        if (known->operands == Operands::Text) {
            // The rest of the line, without the blanks around it (a file name may hold blanks).
            std::getline(words >> std::ws, step.text);
            while (!step.text.empty() &&
                   (step.text.back() == ' ' || step.text.back() == '\t' || step.text.back() == '\r')) {
                step.text.pop_back();
            }
            if (step.text.empty()) {
                return refuse(verb + " needs a file name");
            }
        } else if (known->operands != Operands::None) {
            if (!(words >> argument)) {
                return refuse(verb + " needs a number");
            }
            bool named = false;
            if (verb == "answer") {
                for (const AnswerName& a : kAnswers) {
                    if (argument == a.name) {
                        step.number = a.answer;
                        named = true;
                    }
                }
            }
            if (!named && !ReadNumber(argument, &step.number)) {
                return refuse(verb + " needs a number, not '" + argument + "'");
            }
        }
        if (known->operands == Operands::NumberOnOff) {
            if (!(words >> step.text) || (step.text != "on" && step.text != "off")) {
                return refuse(verb + " needs on or off after the control");
            }
        } else if (known->operands == Operands::NumberOption) {
            // The rest of the line, without the blanks around it.
            std::getline(words, step.text);
            const auto first = step.text.find_first_not_of(" \t\r");
            step.text = first == std::string::npos
                            ? std::string()
                            : step.text.substr(first, step.text.find_last_not_of(" \t\r") - first + 1);
            if (verb == "select" && step.text.empty()) {
                return refuse("select needs an option after the control");
            }
            long long ms = 0;
            POINT at{};
            bool centre = false;
            if (verb == "hold" && !ReadHold(step.text, &ms, &at, &centre)) {
                return refuse("hold needs the milliseconds after the control, then X and Y or nothing");
            }
            if ((verb == "point" || verb == "rclick" || verb == "dclick") &&
                !ReadPoint(step.text, &at, &centre)) {
                return refuse(verb + " needs X and Y of the control's client area, or nothing");
            }
        }
        if (words >> argument) {
            return refuse("'" + argument + "' after " + verb);
        }
        steps.push_back(step);
    }
    auto& state = State();
    std::lock_guard guard(state.lock);
    state.script = std::move(steps);
    state.failure = ScriptFailure{};
    state.shown.clear();
    return true;
}

std::vector<std::string> UiScriptShown() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.shown;
}

ScriptFailure UiScriptFailure() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.failure;
}

std::size_t UiScriptStepsLeft() {
    auto& state = State();
    std::lock_guard guard(state.lock);
    return state.script.size();
}

} // namespace gryn::ui
