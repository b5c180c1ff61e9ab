// The engine's code pages, its conversion into the machine's ANSI code page, and its clock.
#include "machine_fixture.h"

#include "gdi/gdi.h"
#include "gdi/host.h"

#include <string>

using gryn::test::TempMachine;

namespace {

// The cast to unsigned char comes first because plain char may be signed: byte 0xFC would shift to
// a negative index. Unsigned, it gives digits[15] and digits[12], "fc".
std::string Hex(const char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(GdiCodePageTest, TheMachinesAnsiAndOemCodePages) {
    struct Case {
        const char* setting; // "" leaves the machine's default
        USHORT oem;
        USHORT ansi;
    };
    // An empty setting must still give the pair 437 and 1252. One ANSI setting fixes both answers,
    // so "1251" expects OEM 866 beside ANSI 1251.
    const Case cases[] = {{"", 437, 1252}, {"932", 932, 932}, {"1251", 866, 1251}, {"1250", 852, 1250}};
    for (const Case& c : cases) {
        TempMachine machine;
        if (*c.setting) {
            machine.Set("System", "AnsiCodePage", c.setting);
        }
        USHORT oem = 0, ansi = 0;
        EngGetCurrentCodePage(&oem, &ansi);
        EXPECT_EQ(oem, c.oem) << c.setting;
        EXPECT_EQ(ansi, c.ansi) << c.setting;
        EngGetCurrentCodePage(nullptr, &ansi); // either pointer may be null
        EngGetCurrentCodePage(&oem, nullptr);
    }
}

TEST(GdiCodePageTest, UnicodeToMultiByteInTheAnsiCodePage) {
    struct Case {
        const char* codePage;
        std::u16string text;
        ULONG room;
        std::string bytes; // hexadecimal
    };
    const Case cases[] = {
        {"1252", u"Gr\u00FC\u00DFe", 16, "4772fcdf65"},
        {"1252", u"Gr\u00FC\u00DFe", 3, "4772fc"},   // cut at the room
        {"1252", u"\u65E5", 16, "3f"},               // not in the code page
        {"932", u"A\u65E5\u672C", 16, "4193fa967b"}, // double-byte characters
        {"932", u"A\u65E5\u672C", 4, "4193fa"},      // never split
        {"932", u"\uFF71", 16, "b1"},                // half-width katakana: one byte
    };
    for (const Case& c : cases) {
        TempMachine machine;
        machine.Set("System", "AnsiCodePage", c.codePage);
        char out[32] = {};
        // No case can write 99 bytes, so a count left untouched would show.
        ULONG written = 99;
        // The source length is in bytes, two for each UTF-16 unit: "A" and two kanji are 3 units,
        // so 6 is passed. With room 4 the output stops at 3 bytes, since the second kanji needs
        // two and one is left.
        EngUnicodeToMultiByteN(out, c.room, &written, c.text.data(), static_cast<ULONG>(c.text.size() * 2));
        EXPECT_EQ(Hex(out, written), c.bytes) << c.codePage;
        // The buffer is zeroed and longer than the largest room, 16, so this index stays inside
        // it.
        EXPECT_EQ(out[written], '\0') << "no terminator added";
    }
    // Nothing to write into or from: nothing written, no crash.
    ULONG written = 99;
    EngUnicodeToMultiByteN(nullptr, 16, &written, u"abc", 6);
    EXPECT_EQ(written, 0u);
    char out[4] = {};
    EngUnicodeToMultiByteN(out, 4, &written, nullptr, 6);
    EXPECT_EQ(written, 0u);
    // The count pointer is optional. The characters are still converted, so the check reads them
    // from the buffer.
    EngUnicodeToMultiByteN(out, 4, nullptr, u"ab", 4);
    EXPECT_EQ(std::string(out, 2), "ab");
}

TEST(GdiClockTest, LocalTimeFromTheMachinesFixedClock) {
    TempMachine machine;
    machine.Set("Clock", "SystemTime", "2024-02-29 13:45:10");
    ENG_TIME_FIELDS now{};
    EngQueryLocalTime(&now);
    EXPECT_EQ(now.usYear, 2024);
    EXPECT_EQ(now.usMonth, 2);
    EXPECT_EQ(now.usDay, 29);
    EXPECT_EQ(now.usHour, 13);
    EXPECT_EQ(now.usMinute, 45);
    EXPECT_EQ(now.usSecond, 10);
    EXPECT_EQ(now.usMilliseconds, 0);
    // Days count from Sunday as 0, which makes Thursday 4.
    EXPECT_EQ(now.usWeekday, 4); // a Thursday
    EngQueryLocalTime(nullptr);
}

} // namespace
