// The binding of the page table to a context once per context, and the layout of a page's
// controls in its client area.
#include "sheets/pages/page_dialog.h"

#include "lists/named_lists_ui.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/page_items.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"
#include "platform/wingdi.h"
#include "ui/wininput.h"
#include "ui/winpaint.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gryn::ui {

namespace {

constexpr std::uint16_t kKindSpin = 23;
// The first quality set of vdmUserPrintMacro's options.
constexpr std::uint64_t kFirstQualityOption = 32;
constexpr std::size_t kPresetTextChars = 1025;
constexpr COLORREF kWhite = 0xFFFFFF;
// The cursors of the UI resource library the controls show over hot regions.
constexpr std::uint16_t kHandCursorId = 8000;
constexpr std::uint16_t kGrabCursorId = 8001;

// The UI entry of a model entry: the entry of the field the entry keys; none without a compiled
// model.
UiEntry* EntryNode(SettingsContext* context, const FieldDescriptor* field) {
    return field ? NodeOfItemDirect(context, DescriptorFieldId(field)) : nullptr;
}

bool PageIsBound(const PageRecord* page) {
    for (int i = 0; page && i < page->controlCount; ++i) {
        if (page->controls[i].node || page->controls[i].field) {
            return true;
        }
    }
    return false;
}

void BindControl(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    // A control the set-up bound to another control's setting keeps that binding.
    if (control->field || control->node) {
        return;
    }
    control->field = FindFieldByKey(context, static_cast<std::uint16_t>(control->entryId));
    const ControlRecord* source = control;
    if (control->kind == kKindSpin && control->linked != 0) {
        // A spin steps the value its linked control shows.
        if (const ControlRecord* linked =
                FindControlById(context, page, static_cast<std::int16_t>(control->linked))) {
            source = linked;
        }
    }
    const FieldDescriptor* keyed = source == control
                                       ? control->field
                                       : FindFieldByKey(context, static_cast<std::uint16_t>(source->entryId));
    // An entry that keys no field (a picture's layers) is found by the entry itself.
    control->node = keyed ? EntryNode(context, keyed) : NodeOfModelEntry(context, source->entryId);
}

// The pages' brushes, made once per context.
void MakeSheetBrushes(SettingsContext* context) {
    const std::pair<SheetBrush, COLORREF> brushes[] = {{SheetBrush::DialogFace, GetSysColor(COLOR_BTNFACE)},
                                                       {SheetBrush::White, kWhite}};
    for (const auto& [which, colour] : brushes) {
        HGDIOBJ* slot = ContextSheetBrushSlot(context, which);
        if (slot && !*slot) {
            *slot = CreateSolidBrush(colour);
        }
    }
}

// The name and comment of the stored preset the settings select, from the preset list.
void LoadSelectedPresetTexts(SettingsContext* context) {
    const std::uint64_t option = GetItemOption(context, FieldId::vdmPresetNo);
    if (option < kFirstPresetOption ||
        option - kFirstPresetOption >= static_cast<std::uint64_t>(kPresetIndexCount)) {
        return;
    }
    WCHAR key[kListKeyCapacity] = {};
    PresetKey(key, static_cast<int>(option - kFirstPresetOption), 0);
    std::vector<WCHAR> text(kPresetTextChars);
    GetPresetListText(context, key, 1, text.data(), text.size());
    SetFieldText(context, FieldId::wdmPresetName, text.data());
    GetPresetListText(context, key, 2, text.data(), text.size());
    SetFieldText(context, FieldId::wdmPresetComment, text.data());
}

// A watermark that names a stamp of the list of a text, bitmap or frame kind loads the stamp; an
// id beyond the list switches the watermark off.
void LoadSelectedStamp(SettingsContext* context) {
    const std::uint64_t stamp = GetItemOption(context, FieldId::vdmWmID);
    const int count = ContextStampCount(context);
    if (GetItemOption(context, FieldId::vdmFuncSelectWaterMark) != 0 && count > 0 &&
        stamp < static_cast<std::uint64_t>(count)) {
        const std::uint64_t kind = GetItemOption(context, FieldId::vdmWmKind);
        if (kind >= 1 && kind <= 3) {
            LoadStampEntry(context, static_cast<int>(stamp));
            SetItemOption(context, FieldId::vdmWmID, stamp);
        }
        return;
    }
    SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
    SetItemOption(context, FieldId::vdmWmID, 0);
}

// The rectangle of a child window in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
    RECT origin{};
    RECT rect{};
    GetWindowRect(parent, &origin);
    GetWindowRect(child, &rect);
    return RECT{rect.left - origin.left, rect.top - origin.top, rect.right - origin.left,
                rect.bottom - origin.top};
}

bool IsPageControlWindow(const PageRecord* page, HWND child) {
    for (int i = 0; page && i < page->controlCount; ++i) {
        if (page->controls[i].window == child) {
            return true;
        }
    }
    return false;
}

LONG Scale(LONG value, LONG target, LONG needed) {
    return static_cast<LONG>(static_cast<std::int64_t>(value) * target / needed);
}

} // namespace

void InitPageControls(SettingsContext* context, PageRecord* page) {
    if (!context || ContextPageCount(context) == 0) {
        return;
    }
    // The sheet has started: the start mark is kept without counting as a change.
    FieldDescriptor* start = nullptr;
    if (GetItemOption(context, FieldId::wdmUIStart, &start) == 0 && start) {
        SetItemOption(context, FieldId::wdmUIStart, 1);
        SetFieldChangeState(context, start, 0);
    }
    EnsureChapterLimits(context);
    if (PageIsBound(page ? page : ContextPageAt(context, 0))) {
        return;
    }
    InitItemAttributes(context);
    for (int p = 0; p < ContextPageCount(context); ++p) {
        PageRecord* each = ContextPageAt(context, p);
        for (int c = 0; c < each->controlCount; ++c) {
            BindControl(context, each, GetPageControl(each, c));
        }
    }
    RaiseChangeFlags(context, 0);
    LoadAllUserSizes(context);
    EnginePageState* state = ContextPageState(context);
    // The hand over what a click changes, and the hand that holds while the button is down.
    if (HMODULE resources = ResDllLoad(context)) {
        state->handCursor = LoadCursorW(resources, MAKEINTRESOURCEW(kHandCursorId));
        state->grabCursor = LoadCursorW(resources, MAKEINTRESOURCEW(kGrabCursorId));
    }
    state->savedCursor = nullptr;
    state->pictureBackground = GetSysColor(COLOR_BTNFACE);
    MakeSheetBrushes(context);
    LoadSelectedPresetTexts(context);
    LoadSelectedStamp(context);
    if (GetItemOption(context, FieldId::vdmUseUserMacro) == 1) {
        const std::uint64_t macro = GetItemOption(context, FieldId::vdmUserPrintMacro);
        if (macro >= kFirstQualityOption) {
            LoadQualityEntryFile(context, static_cast<int>(macro - kFirstQualityOption));
        }
    }
    state->forceRefresh = 0;
    ClearItemChangeBits(context);
    PushUndo(context);
}

void RelayoutPage(SettingsContext* context, HWND window) {
    PageRecord* page = nullptr;
    for (int i = 0; context && i < ContextPageCount(context); ++i) {
        if (PageWindowOf(ContextPageAt(context, i)) == window) {
            page = ContextPageAt(context, i);
        }
    }
    RECT client{};
    if (!page || !GetClientRect(window, &client)) {
        return;
    }
    // The controls must fit the client area less a small margin: one that sticks out scales every
    // child down by the same factor.
    const LONG width = std::max<LONG>(client.right - 3, 1);
    const LONG height = std::max<LONG>(client.bottom - 3, 1);
    LONG neededWidth = width;
    LONG neededHeight = height;
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
        const RECT rect = ChildRect(window, child);
        neededWidth = std::max(neededWidth, rect.right);
        neededHeight = std::max(neededHeight, rect.bottom);
    }
    if (neededWidth != width || neededHeight != height) {
        for (HWND child : children) {
            const RECT rect = ChildRect(window, child);
            const LONG left = Scale(rect.left, width, neededWidth);
            const LONG top = Scale(rect.top, height, neededHeight);
            const LONG right = Scale(rect.right, width, neededWidth);
            const LONG bottom = Scale(rect.bottom, height, neededHeight);
            SetWindowPos(child, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER);
        }
    }
    // The page's own controls are shown by the refresh as their rules say; the rest now.
    for (HWND child : children) {
        if (!IsPageControlWindow(page, child)) {
            ShowWindow(child, SW_SHOWNA);
        }
    }
    EnableWindow(window, TRUE);
    ContextPageState(context)->pageInitPending = 0;
    ClearItemChangeBits(context);
    RefreshPageControls(context, page, 1);
}

} // namespace gryn::ui
