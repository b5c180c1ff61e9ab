// The choice kinds that show a value or take a click: value texts, clickable labels, option
// icons, check boxes and radio buttons, and the control under a point of a page.
#include "sheets/controls/kinds/choice_kinds.h"

#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"

#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace gryn::ui {
namespace {

// The widest width or precision a value-text format may ask for.
constexpr int kFormatFieldLimit = 64;
// FormatValueText uses this limit twice: to stop its loop and to trim the result.
constexpr std::size_t kValueTextLimit = kControlTextLength - 1;

// Conversions such as %s, %p and %n are left out on purpose: they would make snprintf treat the
// number as an address.
bool IsIntegerConversion(char16_t c) {
    return c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X' || c == u'o';
}

// A run of decimal digits at text[*at], capped at the format field limit; *at moves past it.
int ReadDigits(const char16_t* text, std::size_t* at, std::string* spec) {
    int n = 0;
    while (text[*at] >= u'0' && text[*at] <= u'9') {
        // Capping at each step keeps a long run from overflowing: "999" goes 9, then 99 cut to 64,
        // then 649 cut to 64.
        n = std::min(n * 10 + (text[*at] - u'0'), kFormatFieldLimit);
        ++*at;
    }
    // A run of zeros adds nothing and answers 0, just like no digits at all; the precision branch
    // of ConvertInteger writes its own 0 for both.
    if (n > 0) {
        *spec += std::to_string(n);
    }
    return n;
}

// The integer conversion that starts at format[start] (its '%'): the converted value into *out and
// the index after it; 0 when the text there is no integer conversion.
std::size_t ConvertInteger(const char16_t* format, std::size_t start, std::int32_t value,
                           std::u16string* out) {
    // The specification is rebuilt piece by piece, so snprintf gets only known flags, capped
    // numbers and a checked letter. "%-08ld" becomes "%-08d".
    std::string spec = "%";
    std::size_t at = start + 1;
    // Leading zeros are taken here as flags, so in "%05d" the 0 pads and only the 5 is read as the
    // width.
    while (format[at] == u'-' || format[at] == u'+' || format[at] == u' ' || format[at] == u'#' ||
           format[at] == u'0') {
        spec += static_cast<char>(format[at++]);
    }
    ReadDigits(format, &at, &spec);
    if (format[at] == u'.') {
        spec += '.';
        ++at;
        if (ReadDigits(format, &at, &spec) == 0) {
            spec += '0';
        }
    }
    // Length modifiers change nothing: the value is one 32-bit number.
    while (format[at] == u'h' || format[at] == u'l') {
        ++at;
    }
    if (!IsIntegerConversion(format[at])) {
        // Nothing has been appended to *out yet, so the caller can still copy the text literally.
        return 0;
    }
    spec += static_cast<char>(format[at]);
    // With width and precision capped at 64, these 144 characters leave room for the digits, a
    // sign or prefix and the terminator.
    char text[2 * kFormatFieldLimit + 16] = {};
    // The argument's type has to match the letter: -1 shows as "-1" with %d but as "4294967295"
    // with %u.
    if (format[at] == u'd' || format[at] == u'i') {
        std::snprintf(text, sizeof text, spec.c_str(), static_cast<int>(value));
    } else {
        std::snprintf(text, sizeof text, spec.c_str(), static_cast<unsigned>(value));
    }
    for (const char* c = text; *c; ++c) {
        out->push_back(static_cast<char16_t>(*c));
    }
    return at + 1;
}

std::uint64_t FieldValue(SettingsContext* context, const ControlRecord* control) {
    return GetFieldOption(context, control->field);
}

// Only BST_CHECKED counts; an indeterminate button reads as unchecked.
bool IsChecked(const ControlRecord* control) {
    return SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(const ControlRecord* control, bool checked) {
    SendMessageW(control->window, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

} // namespace

std::u16string FormatValueText(const char16_t* format, std::int32_t value) {
    std::u16string out;
    if (!format) {
        return out;
    }
    // Only the first integer conversion takes the value; later ones are copied as they stand, so
    // "%d of %d" with 5 gives "5 of %d".
    bool taken = false;
    std::size_t at = 0;
    while (format[at] != u'\0' && out.size() < kValueTextLimit) {
        // This test comes before the conversion, so a doubled percent sign is never taken as the
        // start of one. Reading the next character is within bounds because the current one is not
        // the terminator.
        if (format[at] == u'%' && format[at + 1] == u'%') {
            out.push_back(u'%');
            at += 2;
            continue;
        }
        if (format[at] == u'%' && !taken) {
            // A result of 0 falls through to the plain copy, which takes just the '%'; the
            // following characters are then copied in turn, so "%s" stays "%s".
            if (const std::size_t next = ConvertInteger(format, at, value, &out)) {
                taken = true;
                at = next;
                continue;
            }
        }
        out.push_back(format[at++]);
    }
    // A single conversion can add many characters at once, and the loop checks the size only
    // between steps, so the result may overshoot and is trimmed here.
    if (out.size() > kValueTextLimit) {
        out.resize(kValueTextLimit);
    }
    return out;
}

std::int64_t ShowValueText(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->node) {
        return 0;
    }
    std::u16string shown;
    bool found = false;
    const auto value = static_cast<std::int32_t>(FieldValue(context, control));
    for (const ListedOption& option : ListEntryOptions(context, control->node, false)) {
        WCHAR format[kControlTextLength + 1] = {};
        // The option's value serves as the string id. There is no break, so a later non-empty
        // string replaces an earlier one, while an empty one leaves it in place.
        if (ResLoadString(context, option.value, format, std::size(format), 1) > 0) {
            shown = FormatValueText(format, value);
            found = true;
        }
    }
    if (!found || !control->window) {
        return 0;
    }
    SetWindowTextW(control->window, shown.c_str());
    return 1;
}

std::int64_t InvalidateControl(SettingsContext*, PageRecord*, ControlRecord* control) {
    return control && control->window && InvalidateRect(control->window, nullptr, FALSE) ? 1 : 0;
}

std::int64_t ShowOptionIcon(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->node) {
        return 0;
    }
    const bool single = (NodeKindWord(control->node) & 0xFF) == kEngineNodeKindPickOne;
    // A linked control lifts the filter on the current value; the entry then takes its first
    // allowed option instead.
    const bool wantCurrent = single && control->linked == 0;
    // Without a field the wanted value is 0, so a filtered single choice matches an option whose
    // value is 0.
    const std::uint64_t wanted = wantCurrent && control->field ? FieldValue(context, control) : 0;
    std::int64_t chosen = 0;
    for (const ListedOption& option : ListEntryOptions(context, control->node, false)) {
        if (wantCurrent && option.value != wanted) {
            continue;
        }
        ++chosen;
        if (single) {
            break;
        }
    }
    return chosen;
}

std::int64_t ToggleCheckBox(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT, WPARAM,
                            LPARAM) {
    if (!control || !control->field) {
        return 0;
    }
    // Any value other than 0 becomes 0, so 2 turns into 0 and the next click gives 1. The button's
    // own check is not set here; ShowCheckBox does that from the field.
    SetItemFromControl(context, page, control, FieldValue(context, control) == 0 ? 1 : 0);
    return 1;
}

std::int64_t ShowCheckBox(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    SetChecked(control, FieldValue(context, control) != 0);
    return 1;
}

std::int64_t ReadCheckBox(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM,
                          LPARAM) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const std::uint64_t value = FieldValue(context, control);
    const bool checked = IsChecked(control);
    // The unchecked case asks for exactly 1, although ShowCheckBox checks the button for any value
    // but 0. A field holding 2 is therefore left alone, and the answer is 0.
    if ((!checked && value == 1) || (checked && value == 0)) {
        SetItemFromControl(context, page, control, value == 0 ? 1 : 0);
        return 1;
    }
    return 0;
}

std::int64_t SelectRadio(SettingsContext* context, PageRecord* page, ControlRecord* control, UINT, WPARAM,
                         LPARAM) {
    if (!control || !control->field) {
        return 0;
    }
    SetItemFromControl(context, page, control, static_cast<std::uint16_t>(control->controlId));
    return 1;
}

std::int64_t ShowRadio(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    // Both sides are cut to 16 bits, matching what SelectRadio writes, so higher bits cannot make
    // the two differ.
    const auto value = static_cast<std::uint16_t>(FieldValue(context, control));
    SetChecked(control, value == static_cast<std::uint16_t>(control->controlId));
    return 1;
}

std::int64_t ReadRadio(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM, LPARAM) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const auto id = static_cast<std::uint16_t>(control->controlId);
    const bool selected = static_cast<std::uint16_t>(FieldValue(context, control)) == id;
    const bool checked = IsChecked(control);
    // A disagreement either way writes this button's id: a button that is unchecked while the
    // field holds its id writes the same id again and answers 1.
    if (checked == selected) {
        return 0;
    }
    SetItemFromControl(context, page, control, id);
    return 1;
}

ControlRecord* ControlAtPoint(PageRecord* page, int x, int y) {
    if (!page || !page->controls) {
        return nullptr;
    }
    // Going backwards lets the later record win where controls overlap; a count of 0 skips the
    // loop and gives null.
    for (int i = page->controlCount - 1; i >= 0; --i) {
        ControlRecord* control = &page->controls[i];
        RECT r{};
        if (!control->window || (control->state & kVisibilityBits) != 0 ||
            !GetWindowRect(control->window, &r)) {
            continue;
        }
        // The half-open test keeps neighbours apart: with rectangles 10 to 20 and 20 to 30, x = 20
        // belongs only to the second.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
            return control;
        }
    }
    return nullptr;
}

} // namespace gryn::ui
