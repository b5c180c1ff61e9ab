// The chapter dialog's page text read as pages and page ranges: what is taken, in what order and
// with which range texts, and every form of text that is refused, with the reason.
#include "features/chapters/chapter_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

using ui::ChapterPageList;
using ui::ChapterTextError;

// Widens byte by byte, so it is right only for ASCII text, which is what every text in the table
// of good cases is.
std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The parser's range texts come as arrays of wide characters. Each is cut at its first zero, or at
// the array's end if it has none, and narrowed so that it compares with plain strings. The cast
// keeps only the low byte, enough for digits and hyphens.
std::vector<std::string> Texts(const ChapterPageList& list) {
    std::vector<std::string> out;
    for (const auto& text : list.texts) {
        std::string narrow;
        // The size is tested before the character is read, so a text that fills its array without
        // a closing zero is not read past the end.
        for (std::size_t i = 0; i < text.size() && text[i]; ++i) {
            narrow += static_cast<char>(text[i]);
        }
        out.push_back(narrow);
    }
    return out;
}

constexpr std::int32_t kRoomy = 500;

TEST(ChapterTextTest, GoodTextsGiveTheirPagesInOrder) {
    struct Case {
        std::string text;
        bool ranges;
        // With ranges on, this holds only the first page of each range, in ascending order: "5-3"
        // gives 3 here and "3-5" in the texts.
        std::vector<std::int32_t> pages;
        // Runs parallel to the pages when ranges are on, and stays empty when they are off.
        std::vector<std::string> texts;
    } const kCases[] = {
        {"1-3,5,9-10", false, {1, 2, 3, 5, 9, 10}, {}},
        {"1-3,5,9-10", true, {1, 5, 9}, {"1-3", "5", "9-10"}},
        {"5-3", false, {3, 4, 5}, {}},
        {"5-3", true, {3}, {"3-5"}},
        {"4-4", true, {4}, {"4"}},
        {"9-10,1-3", true, {1, 9}, {"1-3", "9-10"}},
        {"7,3,7,1", false, {1, 3, 7}, {}},
        {"1-2,2,1", false, {1, 2}, {}},
        {"3-5,3", true, {3}, {"3-5"}},
        {"1,2,", false, {1, 2}, {}},
        {"0007", false, {7}, {}},
        {"30000", false, {30000}, {}},
        {"29999-30000", true, {29999}, {"29999-30000"}},
        {"3-5,6-8", true, {3, 6}, {"3-5", "6-8"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text + (c.ranges ? " as ranges" : ""));
        ChapterPageList list;
        // An assertion rather than an expectation, because the list is not worth comparing once
        // the parse has failed; it ends the whole test, so later cases do not run.
        ASSERT_EQ(ui::ParseChapterText(Wide(c.text), c.ranges, kRoomy, &list), ChapterTextError::kNone);
        EXPECT_EQ(list.pages, c.pages);
        EXPECT_EQ(Texts(list), c.texts);
    }
}

TEST(ChapterTextTest, BadTextsAreRefusedWithTheirReasonAndLeaveNoPages) {
    struct Case {
        std::u16string text;
        bool ranges;
        std::int32_t bound;
        // An overlap is expected only with ranges on. A shared first page is not one: "3-5,3" is
        // among the good texts and keeps the wider range, while "3-5,4" is refused.
        ChapterTextError error;
    } const kCases[] = {
        {u"", false, kRoomy, ChapterTextError::kSyntax},
        {u",", false, kRoomy, ChapterTextError::kSyntax},
        {u",3-5", false, kRoomy, ChapterTextError::kSyntax},
        {u",5", false, kRoomy, ChapterTextError::kSyntax},
        {u"3-", false, kRoomy, ChapterTextError::kSyntax},
        {u"-3", false, kRoomy, ChapterTextError::kSyntax},
        {u"3--5", false, kRoomy, ChapterTextError::kSyntax},
        {u"1-3-5", true, kRoomy, ChapterTextError::kSyntax},
        {u"3-,5", false, kRoomy, ChapterTextError::kSyntax},
        {u"3,,5", false, kRoomy, ChapterTextError::kSyntax},
        {u"1,,", false, kRoomy, ChapterTextError::kSyntax},
        {u"0", false, kRoomy, ChapterTextError::kSyntax},
        {u"0-5", false, kRoomy, ChapterTextError::kSyntax},
        {u"5-0", true, kRoomy, ChapterTextError::kSyntax},
        {u"30001", false, kRoomy, ChapterTextError::kSyntax},
        {u"29999-30001", true, kRoomy, ChapterTextError::kSyntax},
        // Numbers that would wrap to a small page in 16 or 32 bits stay out of range.
        {u"65537", false, kRoomy, ChapterTextError::kSyntax},
        {u"4294967297", false, kRoomy, ChapterTextError::kSyntax},
        {u"1-4294967298", false, kRoomy, ChapterTextError::kSyntax},
        {u"1 2", false, kRoomy, ChapterTextError::kCharacter},
        {u"1;2", false, kRoomy, ChapterTextError::kCharacter},
        {u"+3", false, kRoomy, ChapterTextError::kCharacter},
        {u"\uFF11", false, kRoomy, ChapterTextError::kCharacter},
        {u"1-6", false, 5, ChapterTextError::kTooMany},
        {u"1,2,3,4,5,6", false, 5, ChapterTextError::kTooMany},
        {u"1-2,4-5,7-8", true, 2, ChapterTextError::kTooMany},
        {u"1-30000", false, kRoomy, ChapterTextError::kTooMany},
        {u"3-5,4-6", true, kRoomy, ChapterTextError::kOverlap},
        {u"3-5,4", true, kRoomy, ChapterTextError::kOverlap},
        {u"2-9,4-5", true, kRoomy, ChapterTextError::kOverlap},
    };
    for (const Case& c : kCases) {
        // The narrowing serves the trace alone and garbles the full-width digit; the parser gets
        // the wide text unchanged.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + (c.ranges ? " as ranges" : ""));
        ChapterPageList list;
        // A leftover page is put in first, so the check for empty pages shows that a refusal
        // clears the list and not merely that nothing was added.
        list.pages = {99};
        EXPECT_EQ(ui::ParseChapterText(c.text, c.ranges, c.bound, &list), c.error);
        EXPECT_TRUE(list.pages.empty());
        EXPECT_TRUE(list.texts.empty());
    }
}

// One addition holds at most 111 pages (the page texts the work area keeps), whatever the bound.
TEST(ChapterTextTest, AnAdditionHoldsAtMostTheSlotsOfItsPageTexts) {
    // One list serves all three calls, so its size must be checked before the next call changes
    // it.
    ChapterPageList list;
    EXPECT_EQ(ui::ParseChapterText(u"1-111", false, kRoomy, &list), ChapterTextError::kNone);
    EXPECT_EQ(list.pages.size(), 111u);
    EXPECT_EQ(ui::ParseChapterText(u"1-112", false, kRoomy, &list), ChapterTextError::kTooMany);
    // The limit counts the sum over all parts: 110 pages from the range and two single ones make
    // 112.
    EXPECT_EQ(ui::ParseChapterText(u"1-110,200,300", false, kRoomy, &list), ChapterTextError::kTooMany);
}

} // namespace
} // namespace gryn::test
