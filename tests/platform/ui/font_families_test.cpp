// The font families a device context enumerates: the families of the machine's Fonts folder, each
// once, or only the one named.
#include "machine_fixture.h"

#include "ui/host.h"
#include "ui/winfont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gryn::test::TempMachine;

// What Collect keeps of one callback. The name is copied, so it stays valid after the enumeration
// has returned.
struct Seen {
    std::u16string name;
    DWORD type;
    BYTE pitch;
};

// Travels through lParam to Collect, which fills it; it has to live until the enumeration returns.
struct Enumeration {
    std::vector<Seen> seen;
    int stopAfter = 0; // answer 0 at this call (0: never)
};

int Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM lParam) {
    auto* e = reinterpret_cast<Enumeration*>(lParam);
    e->seen.push_back({font->lfFaceName, type, metrics->tmPitchAndFamily});
    // The family is stored before the test, so the one that stops the walk is in the list too.
    // With stopAfter 0 the count, at least 1 here, never matches.
    return static_cast<int>(e->seen.size()) == e->stopAfter ? 0 : 1;
}

class FontFamiliesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gryn::ui::ResetUi();
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        gryn::ui::ResetUi();
    }
    // An empty face asks for all families. The result is the callback's last answer, or 1 when
    // there was nothing to call it for.
    int Enumerate(const char16_t* face, Enumeration* e) {
        LOGFONTW font{};
        font.lfCharSet = DEFAULT_CHARSET;
        std::u16string name(face);
        // The copy brings no terminator; the zeroed LOGFONTW supplies it, so a face may have at
        // most 31 characters.
        std::copy(name.begin(), name.end(), font.lfFaceName);
        return EnumFontFamiliesExW(dc, &font, Collect, reinterpret_cast<LPARAM>(e), 0);
    }

    TempMachine machine_;
    HDC dc = nullptr;
};

TEST_F(FontFamiliesTest, EveryFamilyOfTheFontsFolderComesOnceAsTrueType) {
    Enumeration all;
    EXPECT_EQ(Enumerate(u"", &all), 1);
    std::vector<std::u16string> names;
    for (const Seen& s : all.seen) {
        names.push_back(s.name);
        EXPECT_EQ(s.type, TRUETYPE_FONTTYPE);
        EXPECT_EQ(s.pitch, TMPF_TRUETYPE);
    }
    // The regular and bold files of a family make one family; names keep their case.
    for (const char16_t* family : {u"DejaVu Sans", u"DejaVu Sans Mono", u"DejaVu Serif", u"VL Gothic"}) {
        // Counts these four only, so other installed families do not disturb the test.
        EXPECT_EQ(std::count(names.begin(), names.end(), family), 1) << gryn::test::Utf8(family);
    }
}

TEST_F(FontFamiliesTest, ANamedFamilyComesAloneAndTheCallbackEndsTheWalk) {
    struct Case {
        const char16_t* face;
        int stopAfter;
        int answer;
        std::vector<std::u16string> seen;
    };
    // A name matches whole and without regard to case: "dejavu serif" finds its family, while
    // "DejaVu" finds none although several families begin with it.
    const Case cases[] = {
        {u"dejavu serif", 0, 1, {u"DejaVu Serif"}},
        {u"DejaVu", 0, 1, {}},
        {u"No Such Family", 0, 1, {}},
        {u"VL Gothic", 1, 0, {u"VL Gothic"}},
    };
    for (const Case& c : cases) {
        Enumeration e;
        e.stopAfter = c.stopAfter;
        EXPECT_EQ(Enumerate(c.face, &e), c.answer) << gryn::test::Utf8(c.face);
        std::vector<std::u16string> names;
        for (const Seen& s : e.seen) {
            names.push_back(s.name);
        }
        EXPECT_EQ(names, c.seen) << gryn::test::Utf8(c.face);
    }
    // Stopped at the first family, the walk goes no further.
    Enumeration first;
    first.stopAfter = 1;
    EXPECT_EQ(Enumerate(u"", &first), 0);
    EXPECT_EQ(first.seen.size(), 1u);

    LOGFONTW font{};
    Enumeration none;
    // A handle that is no context, a missing LOGFONTW and a missing callback each answer 0. A
    // callback that stops the walk gives 0 as well, so the empty list is what shows that Collect
    // was not called.
    EXPECT_EQ(EnumFontFamiliesExW(reinterpret_cast<HDC>(0x1234), &font, Collect,
                                  reinterpret_cast<LPARAM>(&none), 0),
              0);
    EXPECT_EQ(EnumFontFamiliesExW(dc, nullptr, Collect, reinterpret_cast<LPARAM>(&none), 0), 0);
    EXPECT_EQ(EnumFontFamiliesExW(dc, &font, nullptr, 0, 0), 0);
    EXPECT_TRUE(none.seen.empty());
}

} // namespace
