// The texts pages 1003 and 1011 fill when they open, and the file-dialog page test.
#include "sheets/items/item_support.h"
#include "sheets/items/page_items.h"

#include "contexts/control_states.h"

#include <vector>

namespace gryn::ui {

namespace {

constexpr std::int16_t kStampPage = 1003;
constexpr std::int16_t kOptionPage = 1011;
constexpr std::int16_t kOverlayButton = 2407;
constexpr int kStampList = 2088;
constexpr std::uint32_t kOverlayRefusedText = 563;
constexpr int kFeedCaptionFirst = 2173;
constexpr int kFeedCaptionSecond = 2175;
// The two captions of the feed direction, which the two controls swap with the feed type.
constexpr std::uint32_t kFeedTextOne = 13724;
constexpr std::uint32_t kFeedTextTwo = 13725;

// Loads the string (decorated) into a fresh block and sets it as the text of the page's item.
void SetItemTextFromString(SettingsContext* context, HWND pageWindow, int itemId, std::uint32_t stringId) {
    std::vector<WCHAR> text(kLoadedTextChars, u'\0');
    ResLoadString(context, stringId, text.data(), text.size(), 1);
    SetDlgItemTextW(pageWindow, itemId, text.data());
}

// Page 1003: the overlay button's own value refused by its node explains the stamp list.
void InitStampPageTexts(SettingsContext* context, PageRecord* page) {
    ControlRecord* overlay = FindControlById(context, page, kOverlayButton);
    if (!overlay) {
        return;
    }
    const UiEntry* node = ControlNode(context, overlay);
    if (IsNodeValueAllowed(context, node, static_cast<std::uint16_t>(kOverlayButton)) != 0) {
        SetItemTextFromString(context, page->window, kStampList, kOverlayRefusedText);
    }
}

// Page 1011: the two feed-direction captions follow the machine's feed type.
void InitOptionPageTexts(SettingsContext* context, PageRecord* page) {
    const bool feedZero = GetItemValue(context, FieldId::vdmMachineTypeFeed) == 0;
    SetItemTextFromString(context, page->window, kFeedCaptionFirst, feedZero ? kFeedTextTwo : kFeedTextOne);
    SetItemTextFromString(context, page->window, kFeedCaptionSecond, feedZero ? kFeedTextOne : kFeedTextTwo);
}

} // namespace

std::int64_t PreInitPageTexts(SettingsContext* context, PageRecord* page, ControlRecord* control,
                              UINT message) {
    if (!context || !page || control || message != WM_INITDIALOG) {
        return 0;
    }
    if (page->pageId == kStampPage) {
        InitStampPageTexts(context, page);
    } else if (page->pageId == kOptionPage) {
        InitOptionPageTexts(context, page);
    }
    return 0;
}

int PageOpensFileDialog(const PageRecord* page) {
    constexpr std::uint16_t kFileDialogPages = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;
    return page && (page->flags & kFileDialogPages) != 0 ? 1 : 0;
}

int PageOpensNoFileDialog(const PageRecord* page) {
    return PageOpensFileDialog(page) ? 0 : 1;
}

} // namespace gryn::ui
