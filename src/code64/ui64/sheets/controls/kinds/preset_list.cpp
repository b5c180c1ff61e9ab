// The preset list (kind 50): one line per stored preset, keyed by the text of its line; picking a
// line loads the preset through the change path, and each line is drawn from its own preset's
// settings inside an undo frame that puts the sheet's settings back.
#include "sheets/controls/kinds/list_drawing.h"
#include "sheets/controls/kinds/list_kinds.h"

#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kinds/kind_common.h"

#include "lists/named_lists_ui.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/store/public/named_lists.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace gryn::ui {
namespace {

// The characters of a preset's key with its terminator.
constexpr std::size_t kPresetKeyCapacity = 32;
// The default beep of a refused preset.
constexpr UINT kDefaultBeep = 0xFFFFFFFF;
// The settings a line of the current preset keeps from the sheet while it is drawn.
constexpr std::array kSheetKeptFields = {FieldId::dmDefaultSource, FieldId::vdmMediaType,
                                         FieldId::vdmOutputTrayID, FieldId::dmColor};

// Loads the preset of the line and writes the line's value into the field. 0 for a line that
// does not exist.
bool LoadPresetLine(SettingsContext* context, const ControlRecord* control, LRESULT line) {
    const LRESULT count = SendMessageW(control->window, LB_GETCOUNT, 0, 0);
    if (line < 0 || line >= count) {
        return false;
    }
    const std::u16string key = ListLineText(control->window, line, false);
    LoadPresetUi(context, key.c_str());
    SetFieldOption(context, control->field,
                   static_cast<std::uint32_t>(
                       SendMessageW(control->window, LB_GETITEMDATA, static_cast<WPARAM>(line), 0)));
    return true;
}

// The name strip at the bottom of a preset line: the preset's name centred on the background.
void DrawPresetName(SettingsContext* context, const DRAWITEMSTRUCT* item, const std::u16string& key,
                    COLORREF background) {
    WCHAR name[kControlTextLength + 1] = {};
    GetPresetListText(context, key.c_str(), 1, name, std::size(name));
    SIZE size{};
    TextExtent(item->hDC, name[0] ? name : nullptr, &size);
    RECT strip = item->rcItem;
    strip.top = std::max(strip.top, strip.bottom - (size.cy + 4));
    FillColour(item->hDC, strip, background);
    COLORREF ink = 0;
    if (background == GetSysColor(COLOR_HIGHLIGHT)) {
        ink = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (background == GetSysColor(COLOR_BTNFACE)) {
        ink = GetSysColor(COLOR_GRAYTEXT);
    }
    const COLORREF old = SetTextColor(item->hDC, ink);
    DrawTextW(item->hDC, name, -1, &strip,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SetTextColor(item->hDC, old);
}

} // namespace

std::int64_t FillPresetList(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    if (!control || !control->window) {
        return 0;
    }
    if (!control->node || !NodeOptionList(control->node)) {
        return 1;
    }
    SendMessageW(control->window, LB_RESETCONTENT, 0, 0);
    const LRESULT presets = PresetCount(context);
    for (const ListedOption& option : ListEntryOptions(context, control->node, false)) {
        if (SendMessageW(control->window, LB_GETCOUNT, 0, 0) >= presets) {
            break;
        }
        WCHAR key[kPresetKeyCapacity] = {};
        ResLoadString(context, option.value, key, std::size(key), 0);
        const LRESULT line = SendMessageW(control->window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(key));
        if (line >= 0) {
            SendMessageW(control->window, LB_SETITEMDATA, static_cast<WPARAM>(line),
                         static_cast<LPARAM>(option.value));
        }
    }
    ListShowValue(context, page, control);
    return 1;
}

std::int64_t ReadPresetList(SettingsContext* context, PageRecord* page, ControlRecord* control, WPARAM wParam,
                            LPARAM) {
    if (!control || !control->field || !control->window || HIWORD(wParam) != LBN_SELCHANGE) {
        return 0;
    }
    const LRESULT line = SendMessageW(control->window, LB_GETCURSEL, 0, 0);
    if (line < 0) {
        return 0;
    }
    // The snapshots of the presets are dropped, so that the pick reads its preset afresh.
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    PushUndo(context);
    LoadPresetLine(context, control, line);
    if (ControlValueChanged(context, page, control, 0, 0) != 0) {
        // Refused: the settings go back, and the first preset stands in for the pick.
        PopUndo(context, 1);
        MessageBeep(kDefaultBeep);
        LoadPresetLine(context, control, 0);
        if (GetItemValue(context, FieldId::vdmHiddenFunc13) != 0 ||
            GetItemValue(context, FieldId::vdmHiddenFunc14) != 0) {
            ApplyDependentRules(context, page, control->node, control->action);
        }
        ListShowValue(context, page, control);
    } else {
        PopUndo(context, 0);
    }
    RefreshPageControls(context, page, 1);
    return 1;
}

std::int64_t PresetListMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               UINT message, WPARAM, LPARAM lParam) {
    const DRAWITEMSTRUCT* item = DrawItemFor(control, message, lParam);
    if (!item || !DrawsLine(item)) {
        return 0;
    }
    // The line's preset is loaded only to be drawn; the line of the current settings keeps the
    // sheet's paper source, media type, output tray and colour.
    PushUndo(context);
    const std::u16string key = ListLineText(control->window, static_cast<LRESULT>(item->itemID), false);
    std::array<std::uint64_t, kSheetKeptFields.size()> kept{};
    for (std::size_t i = 0; i < kSheetKeptFields.size(); ++i) {
        kept[i] = GetItemOption(context, kSheetKeptFields[i]);
    }
    LoadPresetUi(context, key.c_str());
    if (item->itemAction != ODA_SELECT && (item->itemState & ODS_SELECTED)) {
        for (std::size_t i = 0; i < kSheetKeptFields.size(); ++i) {
            SetItemOption(context, kSheetKeptFields[i], kept[i]);
        }
    }
    ApplyDependentRules(context, page, control->node, control->action);

    // The name strip; the preset's picture above it is the preview's to draw on the same
    // background.
    if (item->itemData != 0) {
        COLORREF background = 0xFFFFFF;
        if (IsControlDisabled(control)) {
            background = GetSysColor(COLOR_BTNFACE);
        } else if (item->itemState & ODS_SELECTED) {
            background = GetSysColor(COLOR_HIGHLIGHT);
        }
        EnginePageState* state = ContextPageState(context);
        const std::uint32_t oldBackground = state ? state->pictureBackground : 0;
        if (state) {
            state->pictureBackground = background;
        }
        DrawPresetName(context, item, key, background);
        if (state) {
            state->pictureBackground = oldBackground;
        }
    }
    PopUndo(context, 1);
    DrawLineFocus(item);
    return 1;
}

} // namespace gryn::ui
