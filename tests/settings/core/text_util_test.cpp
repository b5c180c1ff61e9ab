// The UTF-16 search for any of three characters, four characters at a time and one by one at the
// tail.
#include "settings/core/text_util.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HoldsAnyOfTest, FindsTheCharactersAtEveryPlaceAndNothingElse) {
    // Every length from empty to past two words, with the sought character at each place.
    for (std::size_t length = 0; length <= 9; ++length) {
        const std::u16string plain(length, u'a');
        EXPECT_FALSE(HoldsAnyOf(plain, u'\r', u'\n', u'=')) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const char16_t sought : {u'\r', u'\n', u'='}) {
                std::u16string text = plain;
                text[at] = sought;
                EXPECT_TRUE(HoldsAnyOf(text, u'\r', u'\n', u'=')) << length << " " << at;
            }
        }
    }
    // Characters that share a byte with a sought one, or sit next to one in value, are not it.
    const std::u16string nearMisses = u"\u010D\u0D00\u0A0A\u000C\u000E\u003C\u003E\u3D3D\u0D0A\uFFFF";
    EXPECT_FALSE(HoldsAnyOf(nearMisses, u'\r', u'\n', u'='));
    EXPECT_TRUE(HoldsAnyOf(nearMisses + u"\n", u'\r', u'\n', u'\n'));
    // A character above 0x7FFF is found too, and a zero character is a character like any other.
    EXPECT_TRUE(HoldsAnyOf(u"abcd\uFFFFe", u'\uFFFF', u'\uFFFF', u'\uFFFF'));
    EXPECT_TRUE(HoldsAnyOf(std::u16string_view(u"ab\0cdef", 7), u'\0', u'x', u'x'));
    EXPECT_FALSE(HoldsAnyOf(u"abcdefgh", u'\0', u'x', u'y'));
}

} // namespace
