// The re-initialisation of fixed lists of controls after another page changed their data, and
// the masking of secret controls.
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/items/item_support.h"
#include "sheets/items/page_items.h"

#include "contexts/field_access.h"

#include <atomic>
#include <iterator>

namespace gryn::ui {

namespace {

// Null selects the normal route through AttachPageControl; Reinit reads it on each refill.
std::atomic<ControlReinit> gReinitForTests{nullptr};

// Rows are page id, then control id. The zero row is what stops RefreshControlList, so a table
// passed to it must end with one.
constexpr PageControlPair kInputTrayControls[] = {{1001, 2007}, {1002, 2007}, {0, 0}};
constexpr PageControlPair kPaperSizeControls[] = {
    {1001, 2017}, {1001, 2023}, {1002, 2017}, {1002, 2053}, {0, 0}};
constexpr PageControlPair kOutputTrayControls[] = {{1001, 2011}, {1002, 2066}, {0, 0}};
constexpr PageControlPair kImageListControls[] = {{1003, 2085}, {1003, 2087}, {0, 0}};
// The preset lists (the first two rows) and the preset name fields and lists of the pages.
constexpr PageControlPair kPresetControls[] = {
    {1007, 2139}, {1001, 2001}, {1002, 2036}, {1002, 2388}, {1003, 2078}, {1003, 2389},
    {1004, 2095}, {1004, 2390}, {4016, 2921}, {4016, 2924}, {4030, 3112}, {4030, 3113},
    {1005, 2109}, {1005, 2391}, {1042, 2713}, {1042, 2733},
};
// Counts the leading rows of kPresetControls whose selection RefreshPresetControls checks, so
// those two must stay first. That table has no zero row and is walked by its size.
constexpr int kPresetLists = 2;

constexpr std::int16_t kStampPage = 1003;
constexpr std::int16_t kWatermarkList = 2089;

// The control of the pair when its page exists and has a window and the control is on it.
ControlRecord* ShownControl(SettingsContext* context, const PageControlPair& pair, PageRecord** page) {
    *page = FindPageById(context, static_cast<std::int16_t>(pair.pageId));
    // A page without a window has nothing on screen to refill, so callers skip the pair. *page may
    // be set even when the answer is null; callers test the control.
    if (!*page || !(*page)->window) {
        return nullptr;
    }
    return FindControlById(context, *page, static_cast<std::int16_t>(pair.controlId));
}

// Fills the control anew from the settings, and masks it again when it is a secret.
void Reinit(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    // Loaded once, so the test and the call use the same pointer even if another thread changes
    // the hook in between.
    const ControlReinit reinit = gReinitForTests.load();
    if (reinit) {
        reinit(context, page, control);
    } else {
        AttachPageControl(context, page, control);
    }
    MaskSecretControl(context, control);
}

} // namespace

void SetControlReinitForTests(ControlReinit reinit) {
    gReinitForTests.store(reinit);
}

// A pair that is not shown is skipped and the rest of the list still runs, so one table can name
// pages that are not open.
void RefreshControlList(SettingsContext* context, const PageControlPair* pairs) {
    if (!context || !pairs) {
        return;
    }
    for (const PageControlPair* pair = pairs; pair->pageId != 0; ++pair) {
        PageRecord* page = nullptr;
        if (ControlRecord* control = ShownControl(context, *pair, &page)) {
            Reinit(context, page, control);
        }
    }
}

void RefreshInputTrayControls(SettingsContext* context) {
    RefreshControlList(context, kInputTrayControls);
}

void RefreshPaperSizeControls(SettingsContext* context) {
    RefreshControlList(context, kPaperSizeControls);
}

void RefreshOutputTrayControls(SettingsContext* context) {
    RefreshControlList(context, kOutputTrayControls);
}

void RefreshImageListControls(SettingsContext* context) {
    RefreshControlList(context, kImageListControls);
}

void RefreshPresetControls(SettingsContext* context) {
    if (!context) {
        return;
    }
    // Walked here rather than through RefreshControlList, because the preset lists need their
    // stored value checked before they are refilled.
    for (std::size_t i = 0; i < std::size(kPresetControls); ++i) {
        PageRecord* page = nullptr;
        ControlRecord* control = ShownControl(context, kPresetControls[i], &page);
        if (!control) {
            continue;
        }
        // A preset list pointing past the last preset (one was deleted) falls back to the first.
        if (i < kPresetLists) {
            // The stored value becomes a zero-based position. With three presets, 0 to 2 are valid
            // and 3 is reset. Signed 64-bit arithmetic makes a value below the first option
            // negative, and it is left alone, instead of wrapping to a huge position.
            const auto preset = static_cast<std::int64_t>(FieldGetByItem(context, control)) -
                                static_cast<std::int64_t>(kFirstPresetOption);
            if (preset >= PresetCount(context)) {
                // Stored before Reinit, so that the refill already reads the corrected selection.
                FieldSetByItem(context, control, kFirstPresetOption);
            }
        }
        Reinit(context, page, control);
    }
}

void RefreshWatermarkList(SettingsContext* context) {
    // With no watermark selected (-1) the list is left as it is.
    if (!context || GetSelectedWatermarkId(context) == -1) {
        return;
    }
    PageRecord* page = nullptr;
    ControlRecord* control =
        ShownControl(context, PageControlPair{kStampPage, static_cast<std::uint16_t>(kWatermarkList)}, &page);
    if (!control) {
        return;
    }
    // The combo box is emptied first, so the refill starts without the old entries. The other
    // refreshes here send no such message.
    SendDlgItemMessageW(page->window, kWatermarkList, CB_RESETCONTENT, 0, 0);
    Reinit(context, page, control);
}

// The flag answers first, then the field. SetControlFlags stores a positive answer in the flag, so
// it holds even if the control is bound to another field later; a control bound to a secret field
// after that step is still found through its field.
int IsSecretControl(const SettingsContext* context, const ControlRecord* control) {
    if (!control) {
        return 0;
    }
    if (control->flags & kControlFlagSecret) {
        return 1;
    }
    const FieldDescriptor* field = ControlField(context, control);
    return field && IsSecretField(DescriptorFieldId(field)) ? 1 : 0;
}

// Answers 1 for a secret control with a window, also when the style was already set.
// IsSecretControl answers 0 for null, so it must stay ahead of the window test.
int MaskSecretControl(const SettingsContext* context, ControlRecord* control) {
    if (!IsSecretControl(context, control) || !control->window) {
        return 0;
    }
    const LONG_PTR style = GetWindowLongPtrW(control->window, GWL_STYLE);
    if (!(style & ES_PASSWORD)) {
        SetWindowLongPtrW(control->window, GWL_STYLE, style | ES_PASSWORD);
        InvalidateRect(control->window, nullptr, TRUE);
    }
    return 1;
}

// A field bound to the record wins over the lookup by entryId. ShareSetting relies on this to make
// one control show another's setting. Null when the key has no field either, so callers must
// check.
FieldDescriptor* ControlField(const SettingsContext* context, const ControlRecord* control) {
    if (!control) {
        return nullptr;
    }
    return control->field ? control->field
                          : FindFieldByKey(context, static_cast<std::uint16_t>(control->entryId));
}

// The bound node comes first, as with the field. The fallback goes through ControlField, so a
// control with a shared field but no node gets the node of the shared field, not that of its own
// entryId.
UiEntry* ControlNode(SettingsContext* context, const ControlRecord* control) {
    if (!control) {
        return nullptr;
    }
    if (control->node) {
        return control->node;
    }
    const FieldDescriptor* field = ControlField(context, control);
    return field ? NodeOfItemDirect(context, DescriptorFieldId(field)) : nullptr;
}

} // namespace gryn::ui
