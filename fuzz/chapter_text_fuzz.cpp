// Fuzz entry point of the chapter dialog's page-text reader. The first byte chooses the form (bit 0:
// page ranges) and the bound (the rest, 0-127); every further byte is one character of the text.
// A text is either refused with the list left empty, or gives pages in strictly ascending order
// within 1-30000, no more than the bound and the page-text slots allow, each range text naming its
// own first page; a text that was taken reads back the same from the pages it gave.
#include "features/chapters/chapter_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::u16string Number(std::int32_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool ranges = (data[0] & 1) != 0;
    const std::int32_t bound = data[0] >> 1;
    std::u16string text;
    for (std::size_t i = 1; i < size; ++i) {
        text += static_cast<char16_t>(data[i]);
    }
    gryn::ui::ChapterPageList list;
    const gryn::ui::ChapterTextError error = gryn::ui::ParseChapterText(text, ranges, bound, &list);
    if (error != gryn::ui::ChapterTextError::kNone) {
        if (!list.pages.empty() || !list.texts.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    const auto most = static_cast<std::size_t>(
        std::min({bound, gryn::ui::kChapterPageTextSlots, gryn::ui::kChapterPageListSlots}));
    if (list.pages.empty() || list.pages.size() > most ||
        list.texts.size() != (ranges ? list.pages.size() : 0)) {
        __builtin_trap();
    }
    std::u16string again;
    for (std::size_t i = 0; i < list.pages.size(); ++i) {
        const std::int32_t page = list.pages[i];
        if (page < 1 || page > gryn::ui::kChapterTextLastPage || (i > 0 && list.pages[i - 1] >= page)) {
            __builtin_trap();
        }
        if (!again.empty()) {
            again += u',';
        }
        if (ranges) {
            const std::u16string range(list.texts[i].data());
            const std::u16string first = Number(page);
            if (range.compare(0, first.size(), first) != 0 ||
                (range.size() > first.size() && range[first.size()] != u'-')) {
                __builtin_trap();
            }
            again += range;
        } else {
            again += Number(page);
        }
    }
    gryn::ui::ChapterPageList back;
    if (gryn::ui::ParseChapterText(again, ranges, bound, &back) != gryn::ui::ChapterTextError::kNone ||
        back.pages != list.pages || back.texts != list.texts) {
        __builtin_trap();
    }
    return 0;
}
