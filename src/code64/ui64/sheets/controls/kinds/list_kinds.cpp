// The list and combo kinds: filling the lines from the entry's options, showing the field's value
// as the selected line, and reading a user's pick back through the change path.
#include "sheets/controls/kinds/list_kinds.h"

#include "sheets/changes/value_changes.h"
#include "sheets/controls/kinds/kind_common.h"

#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"

namespace gryn::ui {
namespace {

// The messages of the two line-holding classes.
struct LineMessages {
    UINT reset;
    UINT add;
    UINT setData;
    UINT getData;
    UINT count;
    UINT getSelection;
    UINT setSelection;
};
constexpr LineMessages kListBox{LB_RESETCONTENT, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA,
                                LB_GETCOUNT,     LB_GETCURSEL, LB_SETCURSEL};
constexpr LineMessages kComboBox{CB_RESETCONTENT, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA,
                                 CB_GETCOUNT,     CB_GETCURSEL, CB_SETCURSEL};

// Value types of 16-bit fields, whose value a combo compares by its low 16 bits.
constexpr std::uint32_t kTypeSigned16 = 2;
constexpr std::uint32_t kTypeUnsigned16 = 5;

LRESULT Send(const ControlRecord* control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendMessageW(control->window, message, wParam, lParam);
}

// Empties the control and adds a line per listed option: its label (or an empty text), the
// option's value as the item data. A line that cannot be added is skipped. A control without an
// entry or options keeps its lines.
void FillLines(SettingsContext* context, const ControlRecord* control, const LineMessages& m, bool labels) {
    if (!control->node || !NodeOptionList(control->node)) {
        return;
    }
    Send(control, m.reset);
    for (const ListedOption& option : ListEntryOptions(context, control->node, labels)) {
        const LRESULT line = Send(control, m.add, 0, reinterpret_cast<LPARAM>(option.label.c_str()));
        if (line >= 0) {
            Send(control, m.setData, static_cast<WPARAM>(line), static_cast<LPARAM>(option.value));
        }
    }
}

// The line whose item data (32 bits) is the value; -1 when none.
LRESULT LineOfValue(const ControlRecord* control, const LineMessages& m, std::uint32_t value) {
    const LRESULT count = Send(control, m.count);
    for (LRESULT line = 0; line < count; ++line) {
        if (static_cast<std::uint32_t>(Send(control, m.getData, static_cast<WPARAM>(line))) == value) {
            return line;
        }
    }
    return -1;
}

// Selects the line of the value unless it is selected; no line: clears the selection when asked.
void SelectValueLine(const ControlRecord* control, const LineMessages& m, std::uint32_t value, bool clear) {
    const LRESULT line = LineOfValue(control, m, value);
    if (line < 0 && !clear) {
        return;
    }
    if (Send(control, m.getSelection) != line) {
        Send(control, m.setSelection, static_cast<WPARAM>(line));
    }
}

bool HasFieldAndWindow(const ControlRecord* control) {
    return control && control->field && control->window;
}

std::uint32_t ListValue(SettingsContext* context, const ControlRecord* control) {
    return static_cast<std::uint32_t>(GetFieldOption(context, control->field));
}

// The field's value as a combo compares it with its lines' data.
std::uint32_t ComboValue(SettingsContext* context, const ControlRecord* control) {
    const std::uint64_t value = GetFieldOption(context, control->field);
    const std::uint32_t type = FieldValueType(control->field);
    if (type == kTypeSigned16 || type == kTypeUnsigned16) {
        return static_cast<std::uint32_t>(value & 0xFFFF);
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::int64_t FillListBox(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->window) {
        return 0;
    }
    FillLines(context, control, kListBox, true);
    return 1;
}

std::int64_t ListShowValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!HasFieldAndWindow(control)) {
        return 0;
    }
    SelectValueLine(control, kListBox, ListValue(context, control), true);
    return 1;
}

std::int64_t ReadListSelection(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               WPARAM wParam, LPARAM) {
    if (!HasFieldAndWindow(control) || HIWORD(wParam) != LBN_SELCHANGE) {
        return 0;
    }
    const LRESULT line = Send(control, LB_GETCURSEL);
    if (line < 0) {
        return 0;
    }
    const auto value = static_cast<std::uint32_t>(Send(control, LB_GETITEMDATA, static_cast<WPARAM>(line)));
    if (value == ListValue(context, control)) {
        return 0;
    }
    if (RefuseChoice(context, control, static_cast<std::uint16_t>(value))) {
        ListShowValue(context, page, control);
        return 0;
    }
    SetItemFromControl(context, page, control, value);
    return 1;
}

std::int64_t FillComboBox(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control || !control->window) {
        return 0;
    }
    FillLines(context, control, kComboBox, true);
    ComboShowValue(context, page, control);
    return 1;
}

std::int64_t ComboShowValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!HasFieldAndWindow(control)) {
        return 0;
    }
    SelectValueLine(control, kComboBox, ComboValue(context, control), true);
    return 1;
}

std::int64_t ShowChangedComboValue(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!HasFieldAndWindow(control)) {
        return 0;
    }
    if (FieldChangeBits(control->field) != 0) {
        SelectValueLine(control, kComboBox, ComboValue(context, control), false);
    }
    return 1;
}

std::int64_t ReadComboSelection(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                WPARAM wParam, LPARAM) {
    if (!HasFieldAndWindow(control) || !page || HIWORD(wParam) != CBN_SELCHANGE ||
        static_cast<std::uint16_t>(page->pageId) != ContextCurrentPageId(context)) {
        return 0;
    }
    const LRESULT line = Send(control, CB_GETCURSEL);
    if (line < 0) {
        return 0;
    }
    const std::uint32_t old = ComboValue(context, control);
    const auto value = static_cast<std::uint32_t>(Send(control, CB_GETITEMDATA, static_cast<WPARAM>(line)));
    if (RefuseChoice(context, control, static_cast<std::uint16_t>(value))) {
        SelectValueLine(control, kComboBox, old, true);
        return 1;
    }
    // The value the field holds is chosen again: its rules run again (a rule may have put it back
    // while other settings moved on).
    if (value == old) {
        ControlValueChanged(context, page, control, 0, 0);
        return 1;
    }
    // The feature event of a changed combo value (67) is not sent: the engine's text-check module
    // reads that event's argument as a devmode record and would write through the control record.
    SetItemFromControl(context, page, control, value);
    return 1;
}

std::int64_t FillOwnerList(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control || !control->window) {
        return 0;
    }
    FillLines(context, control, kListBox, false);
    ListShowValue(context, page, control);
    return 1;
}

} // namespace gryn::ui
