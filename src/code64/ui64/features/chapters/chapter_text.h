// The page text of the chapter dialog: the pages or page ranges the user types ("1-3,5,9-10")
// read into a list of chapter pages in ascending order, each with the text the chapter list shows
// for a page range.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/chapters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gryn::ui {

// The highest page a chapter can start at.
inline constexpr std::int32_t kChapterTextLastPage = 30000;
// The most characters of a page text that are read.
inline constexpr std::size_t kChapterTextChars = 512;
// The texts the work area keeps for the pages of one addition, and the numbers its page list holds
// (the list's 512th slot ends it). An addition never needs more than the smaller of the two.
inline constexpr std::int32_t kChapterPageTextSlots = 111;
inline constexpr std::int32_t kChapterPageListSlots = 511;

// Why a page text was not taken.
enum class ChapterTextError {
    kNone,
    kCharacter, // a character other than a digit, ',' or '-'
    kSyntax,    // a misplaced ',' or '-', an empty item, or a page outside 1-30000
    kTooMany,   // more pages than the bound
    kOverlap,   // two of the typed page ranges share a page
};

using ChapterRangeText = std::array<WCHAR, kChapterRangeChars>;

// The pages of one addition: ascending, without repeats; for a page range each page is the range's
// first page and its text is "first-last" ("first" for a one-page range). Texts are kept only when
// the text was read as ranges.
struct ChapterPageList {
    std::vector<std::int32_t> pages;
    std::vector<ChapterRangeText> texts;
};

// 1 when every character is a digit, ',' or '-'.
bool IsChapterTextCharacters(std::u16string_view text);

// Reads the page text. The items are separated by ','; one ',' may end the text. An item is a page
// (1-30000) or a range "a-b" of two pages, taken in either order. With ranges (the page-range kind)
// each range is one entry from its smaller page with its text; otherwise a range gives each of its
// pages. A page typed twice is taken once; ranges that share a page are refused. More than bound
// entries (bound at most the page-text and page-list slots) are refused before any is kept past the
// bound. Numbers are read without wrapping: a page with too many digits is out of range. On an
// error the list is left empty.
ChapterTextError ParseChapterText(std::u16string_view text, bool ranges, std::int32_t bound,
                                  ChapterPageList* out);

// Sorts the list by page (a Shell sort whose gap starts at half the count and halves each round);
// a page's text moves with it.
void SortChapterPages(ChapterPageList* list);

} // namespace gryn::ui
