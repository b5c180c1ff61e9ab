// The hot test and the click of the pages' controls: the hand cursor over pictures, option icons
// and lists that a click changes, the click regions of the tray pictures, the tip anchor, the
// inert arrows of painted scroll bars, and the click that steps a setting or selects a tray.
#include "sheets/controls/control_window_parts.h"

#include "sheets/controls/click_regions.h"
#include "sheets/controls/control_drawing.h"
#include "sheets/controls/kind_dispatch.h"

#include "contexts/field_access.h"

#include "settings/model/public/rules.h"
#include "ui/prsht.h"

#include <algorithm>

namespace gryn::ui::window_parts {

namespace {

bool Holds(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
bool HoldsWithEdges(const RECT& r, POINT p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Whether the page's list control id is there and enabled (access state 0).
bool PageListEnabled(const ControlScene& scene, std::int16_t id) {
    const ControlRecord* list = FindControlById(scene.context, scene.page, id);
    return list && Access(list) == 0;
}

// The point relative to the control: to its top-left corner, or to its top-right corner for the
// mirrored tray picture (x then negative).
POINT RelativeTo(const ControlRecord* control, const RECT& rect, POINT screen) {
    const LONG originX = control->controlId == kMirroredTrayPicture ? rect.right : rect.left;
    return POINT{screen.x - originX, screen.y - rect.top};
}

// The tray region under the relative point: the input tray's (while the page has its enabled
// list), else the output tray's. The region moved by its shifts in *moved, its list in *list.
const ClickRegion* HitTrayRegion(const ControlScene& scene, POINT relative, RECT* moved, std::int16_t* list) {
    if (PageListEnabled(scene, kInputTrayList)) {
        if (const ClickRegion* hit =
                HitTestClickRegion(scene.context, moved, relative, GetInputTrayRegions(0))) {
            *list = kInputTrayList;
            return hit;
        }
    }
    if (PageListEnabled(scene, kOutputTrayList)) {
        if (const ClickRegion* hit =
                HitTestClickRegion(scene.context, moved, relative, GetOutputTrayRegions(0))) {
            *list = kOutputTrayList;
            return hit;
        }
    }
    return nullptr;
}

// The first placement row of the bitmap id; null when none.
const BitmapPlacement* PlacementOf(std::uint64_t bitmapId) {
    for (const BitmapPlacement* row = GetBitmapPlacementTable(); row && row->bitmapId != 0; ++row) {
        if (row->bitmapId == bitmapId) {
            return row;
        }
    }
    return nullptr;
}

// Whether the relative point lies on the bitmap of an allowed option of the control's entry (an
// option's value names its illustration bitmap).
bool OverOptionBitmap(SettingsContext* context, const ControlRecord* control, POINT relative) {
    for (const UiOption* option = NodeOptionList(control->node); option; option = NextNodeOption(option)) {
        const std::uint64_t value = NodeOptionValue(option);
        const auto option16 = static_cast<std::uint16_t>(value);
        if (value == 0 || IsOptionDisabled(control->node, option16, context) ||
            IsOptionHidden(control->node, option16, context)) {
            continue;
        }
        const BitmapPlacement* at = PlacementOf(value);
        if (at && relative.x >= at->x && relative.x < at->x + at->width && relative.y >= at->y &&
            relative.y < at->y + at->height) {
            return true;
        }
    }
    return false;
}

// The control a picture links to: by control id on any page, else the first shown and enabled
// control of the linked entry id. Null when none.
ControlRecord* LinkedTargetOfPicture(SettingsContext* context, const ControlRecord* control) {
    if (ControlRecord* byId = FindControlById(context, nullptr, static_cast<std::int16_t>(control->linked))) {
        return byId;
    }
    for (int p = 0; p < ContextPageCount(context); ++p) {
        PageRecord* page = ContextPageAt(context, p);
        for (int i = 0; page && i < page->controlCount; ++i) {
            ControlRecord* each = GetPageControl(page, i);
            if (each->entryId == static_cast<std::int16_t>(control->linked) && IsShownAndEnabled(each)) {
                return each;
            }
        }
    }
    return nullptr;
}

// Whether another window of the page lies under the point: a child that is none of the page's
// controls, or a later shown control (tab controls aside) whose window holds it.
bool CoveredAt(const ControlScene& scene, POINT screen) {
    for (HWND child = GetWindow(scene.pageWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        bool isControl = false;
        for (int i = 0; i < scene.page->controlCount && !isControl; ++i) {
            isControl = scene.page->controls[i].window == child;
        }
        RECT rect{};
        if (!isControl && IsWindowVisible(child) && GetWindowRect(child, &rect) && Holds(rect, screen)) {
            return true;
        }
    }
    const auto own = static_cast<int>(scene.control - scene.page->controls);
    for (int i = own + 1; i < scene.page->controlCount; ++i) {
        const ControlRecord& later = scene.page->controls[i];
        RECT rect{};
        if (later.kind != kKindTab && Visibility(&later) == 0 && later.window &&
            GetWindowRect(later.window, &rect) && HoldsWithEdges(rect, screen)) {
            return true;
        }
    }
    return false;
}

// The hot test proper: whether a click would change something, and the tip anchor of a tray
// region in *anchor (screen coordinates; untouched otherwise).
bool IsHot(const ControlScene& scene, const RECT& rect, POINT screen, POINT* anchor, bool* trayAnchor) {
    ControlRecord* control = scene.control;
    const std::uint16_t kind = control->kind;
    if (!IsShownAndEnabled(control) ||
        !(kind == kKindPicture || kind == kKindOptionIcon ||
          (kind == kKindImageList && control->controlId != kUnhotImageList) || kind == kKindIconList)) {
        return false;
    }
    bool hot = kind == kKindImageList || kind == kKindIconList;
    const POINT relative = RelativeTo(control, rect, screen);
    if (IsTrayPicture(control)) {
        // The tip of a tray picture names the tray under the pointer.
        control->tipStringId = 0;
        RECT moved{};
        std::int16_t list = 0;
        if (const ClickRegion* region = HitTrayRegion(scene, relative, &moved, &list)) {
            control->tipStringId = region->regionId;
            const LONG x = control->controlId == kMirroredTrayPicture ? rect.right + moved.left
                                                                      : rect.left + moved.right;
            *anchor = POINT{x, rect.top + moved.top};
            *trayAnchor = true;
            hot = true;
        }
    } else if (!hot && control->node && NodeOptionList(control->node) && control->linked != 0 &&
               control->controlId != kPreviewPicture && control->controlId != 0) {
        hot = OverOptionBitmap(scene.context, control, relative);
    }
    if (hot && kind == kKindPicture && control->linked != 0) {
        const ControlRecord* target = LinkedTargetOfPicture(scene.context, control);
        if (target && (Visibility(target) == 1 || Access(target) == 1)) {
            hot = false;
        }
    }
    return hot;
}

// The tip anchor of a control that is no hot tray picture: the pointer over an icon list (snapped
// to the centre of the icon column in its first row), else 4 pixels under the bottom-left corner.
POINT TipAnchor(const ControlRecord* control, const RECT& rect, POINT screen) {
    if (control->kind != kKindIconList) {
        return POINT{rect.left, rect.bottom + 4};
    }
    POINT anchor = screen;
    const OwnerDrawItemSize* size = FindOwnerDrawItemSize(static_cast<std::uint16_t>(control->controlId));
    if (size && size->width > 0 && screen.y < rect.top + size->height) {
        anchor.x = rect.left + ((screen.x - rect.left) / size->width) * size->width + size->width / 2;
    }
    return anchor;
}

// The position a painted scroll bar shows for its field (mirrored when a module runs it so); false
// without a field or a ranged entry.
bool BarPosition(SettingsContext* context, const ControlRecord* control, NumericRecordView* record,
                 std::int32_t* position) {
    if (!control->field || !ReadNumericRecord(control->node, record)) {
        return false;
    }
    *position =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(GetFieldOption(context, control->field)));
    if (AskMirroredScrollBar(context, control)) {
        *position = std::clamp(record->maximum - *position, record->minimum, record->maximum);
    }
    return true;
}

// The group member a click on a label of a group (linked entry id) moves to: on the first page
// that has the member whose control id is the group's value, the next shown and enabled member
// after it, else the first such member whose id is not the value. Null when none.
ControlRecord* NextGroupMember(SettingsContext* context, std::int16_t entryId) {
    for (int p = 0; p < ContextPageCount(context); ++p) {
        PageRecord* page = ContextPageAt(context, p);
        int current = -1;
        std::uint64_t value = 0;
        for (int i = 0; page && i < page->controlCount && current < 0; ++i) {
            ControlRecord* member = GetPageControl(page, i);
            if (member->entryId == entryId) {
                value = FieldGetByItem(context, member);
                current = static_cast<std::uint64_t>(static_cast<std::uint16_t>(member->controlId)) == value
                              ? i
                              : -1;
            }
        }
        if (current < 0) {
            continue;
        }
        for (int i = current + 1; i < page->controlCount; ++i) {
            ControlRecord* member = GetPageControl(page, i);
            if (member->entryId == entryId && IsShownAndEnabled(member)) {
                return member;
            }
        }
        for (int i = 0; i < page->controlCount; ++i) {
            ControlRecord* member = GetPageControl(page, i);
            if (member->entryId == entryId && IsShownAndEnabled(member) &&
                static_cast<std::uint64_t>(static_cast<std::uint16_t>(member->controlId)) != value) {
                return member;
            }
        }
    }
    return nullptr;
}

// The tray of a clicked region selected in the page's list; the tray lock keeps every tray but the
// locked one from the input list. Answers false when the lock refused the click.
bool SelectTray(const ControlScene& scene, const ClickRegion* region, std::int16_t list) {
    if (list == kInputTrayList && GetItemOption(scene.context, FieldId::vdmLock000InfoBitTray) != 0 &&
        region->regionId != GetItemOption(scene.context, FieldId::wdmLock001Info)) {
        return false;
    }
    SelectComboByItemData(scene.context, scene.page, static_cast<std::uint16_t>(list), region->regionId);
    PostMessageW(scene.pageWindow, WM_PAINT, 0, 0);
    if (HWND sheet = GetParent(scene.pageWindow)) {
        SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(scene.pageWindow), 0);
    }
    return true;
}

} // namespace

bool IsInertBarArrow(SettingsContext* context, const ControlRecord* control, POINT screen) {
    NumericRecordView record{};
    std::int32_t position = 0;
    RECT rect{};
    if (!BarPosition(context, control, &record, &position) || !GetWindowRect(control->window, &rect)) {
        return false;
    }
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    return (screen.x <= rect.left + arrow && position <= record.minimum) ||
           (screen.x >= rect.right - arrow && position >= record.maximum);
}

LRESULT HitTestControl(const ControlScene& scene, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = scene.control;
    const POINT screen = PointOfLParam(lParam);
    RECT rect{};
    if (CoveredAt(scene, screen) || !GetWindowRect(scene.window, &rect)) {
        return CallPrevious(scene, WM_NCHITTEST, wParam, lParam);
    }
    POINT anchor{};
    bool trayAnchor = false;
    const bool hot = IsHot(scene, rect, screen, &anchor, &trayAnchor);
    EnginePageState* state = ContextPageState(scene.context);
    if (!hot) {
        if (state->savedCursor) {
            SetCursor(state->savedCursor);
            state->savedCursor = nullptr;
        }
    } else if (!CursorIsHand(scene.context) && !CursorIsGrab(scene.context) && state->handCursor) {
        state->savedCursor = SetCursor(state->handCursor);
    }
    if (!trayAnchor) {
        anchor = TipAnchor(control, rect, screen);
    }
    ScreenToClient(scene.pageWindow, &anchor);
    UpdatePopupTip(scene.context, control, scene.pageWindow, anchor.x, anchor.y);
    if (control->kind >= kKindStaticText && control->kind <= kKindGroupFrame) {
        return HTCLIENT;
    }
    if (control->kind == kKindPaintedBar && IsInertBarArrow(scene.context, control, screen)) {
        return HTERROR;
    }
    return CallPrevious(scene, WM_NCHITTEST, wParam, lParam);
}

LRESULT ClickControl(const ControlScene& scene, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlRecord* control = scene.control;
    PostMessageW(scene.window, kAutoRepeatMessage, 0, 0);
    if (CursorIsGrab(scene.context)) {
        ShowHand(scene.context);
    }
    if (control->kind == kKindCheckList) {
        ControlMessage(scene.context, scene.page, control, message, wParam, lParam);
        return CallPrevious(scene, message, wParam, lParam);
    }
    if (control->kind == kKindPaintedBar && !IsShownAndEnabled(control)) {
        return 0;
    }
    const EnginePageState* state = ContextPageState(scene.context);
    const bool clickable =
        control->kind == kKindPicture || control->kind == kKindOptionIcon || (state && state->savedCursor);
    const POINT screen = ScreenPointOf(scene.window, lParam);
    RECT rect{};
    if (!clickable || !GetWindowRect(scene.window, &rect) || !HoldsWithEdges(rect, screen)) {
        return CallPrevious(scene, message, wParam, lParam);
    }
    if (IsTrayPicture(control)) {
        RECT moved{};
        std::int16_t list = 0;
        const ClickRegion* region = HitTrayRegion(scene, RelativeTo(control, rect, screen), &moved, &list);
        if (region && !SelectTray(scene, region, list)) {
            return CallPrevious(scene, message, wParam, lParam);
        }
        return 0;
    }
    ControlRecord* target = control;
    if (control->linked != 0) {
        target = FindControlById(scene.context, nullptr, static_cast<std::int16_t>(control->linked));
        if (!target) {
            target = NextGroupMember(scene.context, static_cast<std::int16_t>(control->linked));
        }
        if (!target || !IsShownAndEnabled(target)) {
            return CallPrevious(scene, message, wParam, lParam);
        }
    }
    const ControlKindHandlers* row = FindControlKindHandlers(target->kind);
    if (row && row->advance &&
        row->advance(scene.context, scene.page, target, message, wParam, lParam) != 0) {
        if (target->window) {
            SetFocus(target->window);
        }
        PostMessageW(scene.pageWindow, WM_PAINT, 0, 0);
        return 0;
    }
    return CallPrevious(scene, message, wParam, lParam);
}

} // namespace gryn::ui::window_parts
