// The chapter dialog's page text read into pages and page ranges.
#include "features/chapters/chapter_text.h"

#include <algorithm>
#include <string>

namespace gryn::ui {
namespace {

// A page number of the text: digits only, read without wrapping (a number beyond the last page
// stays beyond it); -1 for an empty text or any other character.
std::int32_t ReadPage(std::u16string_view digits) {
    if (digits.empty()) {
        return -1;
    }
    std::int32_t value = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9') {
            return -1;
        }
        // Capping after each digit keeps the value at 30001 or below, so the next step is at most
        // 30001 * 10 + 9 = 300019 and fits in 32 bits. "99999" stops at 30001, which IsPage
        // refuses.
        value = std::min(value * 10 + (c - u'0'), kChapterTextLastPage + 1);
    }
    return value;
}

// ReadPage's two special results, -1 and 30001, both fall outside this range, and so does a typed
// 0.
bool IsPage(std::int32_t page) {
    return page >= 1 && page <= kChapterTextLastPage;
}

ChapterRangeText RangeText(std::int32_t first, std::int32_t last) {
    std::string text = std::to_string(first);
    if (last != first) {
        text += "-" + std::to_string(last);
    }
    ChapterRangeText out{};
    // The text stops one character before the end of the zero-filled array, so a zero ends it;
    // RangeEnd relies on that zero.
    for (std::size_t i = 0; i < text.size() && i + 1 < out.size(); ++i) {
        out[i] = static_cast<WCHAR>(text[i]);
    }
    return out;
}

// The last page of a range text made by RangeText.
std::int32_t RangeEnd(const ChapterRangeText& text, std::int32_t first) {
    std::size_t at = 0;
    while (at < text.size() && text[at] && text[at] != u'-') {
        ++at;
    }
    // A one-page text such as "7" has no dash, so the range ends where it starts.
    if (at >= text.size() || text[at] != u'-') {
        return first;
    }
    // The view takes its length from the closing zero, so ReadPage sees just the digits after the
    // dash: 12 for "9-12".
    std::u16string_view rest(text.data() + at + 1);
    return ReadPage(rest);
}

bool Contains(const std::vector<std::int32_t>& pages, std::int32_t page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
}

} // namespace

bool IsChapterTextCharacters(std::u16string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= u'0' && c <= u'9') || c == u',' || c == u'-'; });
}

ChapterTextError ParseChapterText(std::u16string_view text, bool ranges, std::int32_t bound,
                                  ChapterPageList* out) {
    if (!out) {
        return ChapterTextError::kSyntax;
    }
    out->pages.clear();
    out->texts.clear();
    if (!IsChapterTextCharacters(text)) {
        return ChapterTextError::kCharacter;
    }
    // A negative bound becomes 0, which makes the first page fail with kTooMany, and a large one
    // becomes 111, the smaller slot count.
    bound = std::clamp(bound, 0, std::min(kChapterPageTextSlots, kChapterPageListSlots));
    // The items between the commas; one comma may end the text.
    std::vector<std::u16string_view> items;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(u',', start);
        // Two commas in a row give an empty item here, which ReadPage later turns into a syntax
        // error.
        items.push_back(text.substr(start, comma == std::u16string_view::npos ? comma : comma - start));
        if (comma == std::u16string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // "4,7," gives three items and loses the empty last one. An empty text keeps its single empty
    // item and "," keeps one of its two, so both end as kSyntax.
    if (items.size() > 1 && items.back().empty()) {
        items.pop_back();
    }
    const auto fail = [out](ChapterTextError error) {
        out->pages.clear();
        out->texts.clear();
        return error;
    };
    // With ranges, pages and texts grow together, so an index means the same entry in both.
    const auto append = [out, ranges](std::int32_t page, std::int32_t last) {
        out->pages.push_back(page);
        if (ranges) {
            out->texts.push_back(RangeText(page, last));
        }
    };
    // The ranges first, then the single pages.
    for (const std::u16string_view item : items) {
        const std::size_t dash = item.find(u'-');
        if (dash == std::u16string_view::npos) {
            continue;
        }
        std::int32_t first = ReadPage(item.substr(0, dash));
        std::int32_t last = ReadPage(item.substr(dash + 1)); // -1 for a second '-' or nothing
        if (first < 0 || last < 0) {
            return fail(ChapterTextError::kSyntax);
        }
        if (last < first) {
            std::swap(first, last);
        }
        if (!IsPage(first) || !IsPage(last)) {
            return fail(ChapterTextError::kSyntax);
        }
        if (ranges) {
            if (static_cast<std::int32_t>(out->pages.size()) >= bound) {
                return fail(ChapterTextError::kTooMany);
            }
            append(first, last);
            continue;
        }
        // The bound is tested before each new page, so "1-30000" stops at the first page past it
        // instead of filling the list.
        for (std::int32_t page = first; page <= last; ++page) {
            if (Contains(out->pages, page)) {
                continue;
            }
            if (static_cast<std::int32_t>(out->pages.size()) >= bound) {
                return fail(ChapterTextError::kTooMany);
            }
            append(page, page);
        }
    }
    // With ranges, pages holds just the first pages here: after "1-3", a typed 1 is dropped as a
    // repeat, while a typed 2 is added and then fails the overlap check.
    for (const std::u16string_view item : items) {
        if (item.find(u'-') != std::u16string_view::npos) {
            continue;
        }
        const std::int32_t page = ReadPage(item);
        if (!IsPage(page)) {
            return fail(ChapterTextError::kSyntax);
        }
        if (Contains(out->pages, page)) {
            continue;
        }
        if (static_cast<std::int32_t>(out->pages.size()) >= bound) {
            return fail(ChapterTextError::kTooMany);
        }
        append(page, page);
    }
    SortChapterPages(out);
    if (ranges) {
        // Ranges in page order share a page when one starts before the one before it ends.
        for (std::size_t i = 1; i < out->pages.size(); ++i) {
            // Comparing neighbours is enough: while each range starts after the one before it
            // ends, the ends also rise. "1-3,3-5" fails because 3 <= 3, and "1-3,4-5" passes.
            if (out->pages[i] <= RangeEnd(out->texts[i - 1], out->pages[i - 1])) {
                return fail(ChapterTextError::kOverlap);
            }
        }
    }
    return ChapterTextError::kNone;
}

void SortChapterPages(ChapterPageList* list) {
    if (!list) {
        return;
    }
    // A list read without ranges has no texts, so the lengths differ and just the pages are moved.
    const bool texts = list->texts.size() == list->pages.size();
    const std::size_t count = list->pages.size();
    for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
        for (std::size_t i = gap; i < count; ++i) {
            for (std::size_t j = i; j >= gap && list->pages[j - gap] > list->pages[j]; j -= gap) {
                std::swap(list->pages[j - gap], list->pages[j]);
                if (texts) {
                    std::swap(list->texts[j - gap], list->texts[j]);
                }
            }
        }
    }
}

} // namespace gryn::ui
