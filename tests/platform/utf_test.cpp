// UTF-8 and UTF-16 conversions: well-formed text both ways, and what each way of handling errors
// makes of malformed UTF-8.
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>

using gryn::platform::Utf8Errors;

namespace {

// Checks the conversions between UTF-8 and UTF-16 against fixed byte and code unit sequences.
// Well-formed text must come out the same under each Utf8Errors value, and the modes part only on
// malformed input: Replace and AsLatin1 still succeed with different text, while Reject returns
// false. FromUtf8 has no mode argument and is held to the results of Replace.
TEST(Utf, WellFormedTextRoundTrips) {
    const std::string utf8 = "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"; // a, e acute, U+65E5, U+1F600
    const std::u16string utf16 = u"a\u00E9\u65E5\U0001F600";
    EXPECT_EQ(gryn::platform::FromUtf8(utf8), utf16);
    EXPECT_EQ(gryn::platform::ToUtf8(utf16), utf8);
    // Runs of ASCII before, between and after the longer sequences.
    const std::string mixed = "ab\xC3\xA9"
                              "cd \xE6\x97\xA5\xF0\x9F\x98\x80xyz";
    const std::u16string mixed16 = u"ab\u00E9cd \u65E5\U0001F600xyz";
    for (Utf8Errors errors : {Utf8Errors::Replace, Utf8Errors::AsLatin1, Utf8Errors::Reject}) {
        // Old content shows that the output is replaced and not appended to; the second conversion
        // overwrites the first in the same way.
        std::u16string out = u"old";
        EXPECT_TRUE(gryn::platform::Utf8ToUtf16(utf8, errors, &out));
        EXPECT_EQ(out, utf16);
        EXPECT_TRUE(gryn::platform::Utf8ToUtf16(mixed, errors, &out));
        EXPECT_EQ(out, mixed16);
    }
}

TEST(Utf, UnpairedSurrogatesBecomeReplacementCharacters) {
    // Each lone surrogate becomes U+FFFD, three bytes in UTF-8, and the x between them is kept.
    EXPECT_EQ(gryn::platform::ToUtf8(u"\xD800x\xDC00"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    EXPECT_EQ(gryn::platform::ToUtf8(std::u16string(1, u'\xD83D')), "\xEF\xBF\xBD");
}

TEST(Utf, MalformedUtf8ByWayOfHandlingErrors) {
    // Replacements are not always one per sequence: the cut E2 82 gives two, the complete F4 90 80
    // 80 gives one. Overlong and surrogate forms are decoded by both lenient modes: ED A0 80
    // carries the bits of 0xD800 and comes out as that lone unit.
    const struct {
        const char* what;
        std::string utf8;
        std::u16string replaced;
        std::u16string asLatin1;
    } cases[] = {
        {"no lead byte", "a\xFF", u"a\uFFFD", u"a\u00FF"},
        {"continuation without lead", "\x80z", u"\uFFFDz", u"\u0080z"},
        {"cut short", "a\xE2\x82", u"a\uFFFD\uFFFD", u"a\u00E2\u0082"},
        {"not continued", "\xC3(", u"\uFFFD(", u"\u00C3("},
        {"overlong form", std::string("\xC0\x80", 2), std::u16string(1, u'\0'), std::u16string(1, u'\0')},
        {"surrogate code point", "\xED\xA0\x80", std::u16string(1, u'\xD800'), std::u16string(1, u'\xD800')},
        // Above U+10FFFF there is no UTF-16 form: one replacement, or the four bytes.
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD", u"\u00F4\u0090\u0080\u0080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string out;
        EXPECT_TRUE(gryn::platform::Utf8ToUtf16(c.utf8, Utf8Errors::Replace, &out));
        EXPECT_EQ(out, c.replaced);
        EXPECT_EQ(gryn::platform::FromUtf8(c.utf8), c.replaced);
        EXPECT_TRUE(gryn::platform::Utf8ToUtf16(c.utf8, Utf8Errors::AsLatin1, &out));
        EXPECT_EQ(out, c.asLatin1);
        // Reject refuses each row, even the overlong and surrogate forms that the other two modes
        // decode. What it leaves in the output is not checked.
        EXPECT_FALSE(gryn::platform::Utf8ToUtf16(c.utf8, Utf8Errors::Reject, &out));
    }
}

} // namespace
