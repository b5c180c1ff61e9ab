// Code-page conversions: round trips, the size protocol, lead bytes and the native-layer pair.
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <iconv.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using gryn::test::TempMachine;

namespace {

// Gives two lowercase digits and a space per byte, so 93 FA prints as "93 fa ". The loop variable
// is unsigned because a signed 0x93 would be negative and index outside the digit table.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
        out += ' ';
    }
    return out;
}

// What glibc's converter of the code page makes of the bytes in the given direction (to UTF-16LE
// or from it); "failed" when it has no converter or refuses some input.
std::string ThroughIconv(UINT cp, const std::string& bytes, bool decode) {
    // glibc knows the single- and double-byte pages as "CP" plus the number (932 becomes "CP932");
    // 65001 is asked for under its usual name instead.
    const std::string name = cp == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(cp);
    // iconv_open takes the target encoding first, so the two calls differ only in the order of the
    // names. Naming the byte order keeps a byte-order mark out of the output.
    iconv_t cd = decode ? iconv_open("UTF-16LE", name.c_str()) : iconv_open(name.c_str(), "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return "failed";
    }
    // iconv wants a pointer to non-const input and moves it forward, so it works on a copy of the
    // caller's bytes.
    std::string input = bytes;
    // Four output bytes per input byte is ample for 7-bit text, which at most doubles: 127 bytes
    // become 254 in UTF-16LE, and the buffer has 4 * 127 + 16 = 524. The 16 leaves room for empty
    // input.
    std::string output(4 * bytes.size() + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    // The second call, with null input, flushes what a converter holds back; some keep the last
    // letter in case a combining mark follows, and it would otherwise be missing. Success is
    // tested against -1 because iconv may return a positive count of inexact conversions.
    const bool whole = iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1) &&
                       iconv(cd, nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    // outLeft counts the bytes still unused, so the size minus outLeft is the length written.
    return whole ? output.substr(0, output.size() - outLeft) : "failed";
}

// Asks for the size with a null destination, then converts into exactly that much room and expects
// the same count again. A failed size call returns 0 and gives an empty text, so a comparison with
// a non-empty expected text fails. The length is passed explicitly, so no terminator is converted.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n),
                  n);
    }
    return out;
}

// The mirror of ToWide, with the same size call and exact-fit conversion. Both calls get the same
// default character and flag pointer, so the flag the caller sees comes from the last call made.
// The flags argument is fixed at 0; tests of strict conversion call the function directly.
std::string ToBytes(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr,
                    LPCSTR defaultChar = nullptr) {
    int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar,
                                usedDefault);
    std::string out(static_cast<size_t>(n), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                                      defaultChar, usedDefault),
                  n);
    }
    return out;
}

// A text and its bytes in one code page, which must convert into each other exactly in both
// directions: a row whose text needs the default character would fail the used-default check.
struct RoundTrip {
    UINT codePage;
    std::u16string text;
    std::string bytes;
};

// In the first row the byte literal is split before the "e", since a hex escape takes in as many
// hex digits as follow and would swallow it. A row picked by the thread test must also fit that
// test's buffers of 16 units and 16 bytes.
const std::vector<RoundTrip> kRoundTrips = {
    {1252, u"Gr\u00FC\u00DFe \u20AC\u2019",
     "Gr\xFC\xDF"
     "e \x80\x92"},
    // The five bytes 1252 leaves undefined are the same-valued C1 code points, both ways.
    {1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
    {1250, u"\u0142\u0161", "\xB3\x9A"},
    {1251, u"\u041F\u0440", "\xCF\xF0"},
    {1253, u"\u03A9", "\xD9"},
    {874, u"\u0E01", "\xA1"},
    // 932: 0x5C stays a backslash, and also serves as a trail byte (U+8868 is 95 5C).
    {932, u"a\\\u65E5\u672C\u8868\uFF71", "a\\\x93\xFA\x96\x7B\x95\x5C\xB1"},
    {936, u"\u4E2D\u6587", "\xD6\xD0\xCE\xC4"},
    {949, u"\uD55C", "\xC7\xD1"},
    {950, u"\u4E2D", "\xA4\xA4"},
    {65001, u"\u00E9\U0001F600", "\xC3\xA9\xF0\x9F\x98\x80"},
};

} // namespace

// Covers the default of 1252 without a setting, a valid setting, and the fall back to 1252 for a
// value that is no ANSI code page.
TEST(CodePageTest, AnsiCodePageComesFromTheMachine) {
    TempMachine machine;
    EXPECT_EQ(GetACP(), 1252u);
    machine.Set("System", "AnsiCodePage", "932");
    EXPECT_EQ(GetACP(), 932u);
    // CP_ACP follows the machine: the same bytes decode differently.
    EXPECT_EQ(ToWide(CP_ACP, "\x93\xFA"), u"\u65E5");
    machine.Set("System", "AnsiCodePage", "437"); // an OEM code page is no ANSI code page
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(ToWide(CP_OEMCP, "\x81"), u"\u00FC"); // 1252's OEM partner is 437
}

// The code page is kept per thread; a setting change and a switch to another machine reach a
// thread that read the old one.
TEST(CodePageTest, KeptCodePageFollowsReloadInEveryThread) {
    // The two counters hand the turn back and forth: the worker reads the code page only after
    // asked reaches its round, and the main thread changes nothing until answered has caught up.
    // Each read therefore falls between two known settings.
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};
    std::vector<std::pair<UINT, bool>> seen; // (GetACP, lead byte 0x93) per round
    // Must equal the number of ask calls below. With more rounds the worker would wait forever and
    // the join would hang; with fewer, the last ask would never be answered.
    constexpr int kRounds = 4;
    // One thread serves all rounds, because a new thread per round would have no old code page to
    // hold on to.
    std::thread worker([&] {
        for (int round = 1; round <= kRounds; ++round) {
            while (asked.load() != round) {
                std::this_thread::yield();
            }
            // Both values are recorded because they must change together: 0x93 is a lead byte in
            // 932 but an ordinary character in 1252. The vector needs no lock, as the main thread
            // reads it only after the join.
            seen.emplace_back(GetACP(), IsDBCSLeadByte(0x93) != FALSE);
            answered = round;
        }
    });
    auto ask = [&](int round) {
        asked = round;
        while (answered.load() != round) {
            std::this_thread::yield();
        }
    };
    {
        TempMachine first;
        first.Set("System", "AnsiCodePage", "932");
        ask(1);
        first.Set("System", "AnsiCodePage", "1252");
        ask(2);
        first.Set("System", "AnsiCodePage", "932");
        ask(3);
        // Takes over while the first machine still exists. The worker last saw 932 in round 3, so
        // 1252 in round 4 shows that it dropped the value kept from the other machine.
        TempMachine second; // another machine, with the default code page
        EXPECT_EQ(GetACP(), 1252u);
        ask(4);
    }
    worker.join();
    std::vector<std::pair<UINT, bool>> want = {{932u, true}, {1252u, false}, {932u, true}, {1252u, false}};
    EXPECT_EQ(seen, want);
}

TEST(CodePageTest, RoundTripsEveryDocumentedCodePage) {
    TempMachine machine;
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.codePage);
        EXPECT_EQ(ToWide(c.codePage, c.bytes), c.text);
        // Starts as TRUE so that the check below passes only if the conversion itself writes
        // FALSE.
        BOOL usedDefault = TRUE;
        // Windows refuses a used-default pointer for UTF-8, so that row passes null and skips the
        // check.
        BOOL* flag = c.codePage == CP_UTF8 ? nullptr : &usedDefault;
        std::string bytes = ToBytes(c.codePage, c.text, flag);
        EXPECT_EQ(bytes, c.bytes) << Hex(bytes);
        if (flag) {
            EXPECT_FALSE(usedDefault);
        }
    }
}

// 7-bit text is the same bytes and units in every code page, whole or cut at the room given.
TEST(CodePageTest, SevenBitTextIsTheSameInEveryCodePage) {
    TempMachine machine;
    std::string ascii;
    // Runs from 1 to 0x7F, 127 characters with the control characters among them; zero is left
    // out.
    for (int c = 1; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
    }
    const std::u16string wide(ascii.begin(), ascii.end());
    // The same text as UTF-16LE bytes, low byte first and then a zero, for comparison with the
    // converter's raw output.
    std::string wideBytes;
    for (char c : ascii) {
        wideBytes += c;
        wideBytes += '\0';
    }
    for (UINT cp : {874u,  932u,  936u,   949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u,
                    1257u, 1258u, 65001u, 437u, 737u, 775u,  850u,  852u,  855u,  857u,  862u,  866u}) {
        SCOPED_TRACE(cp);
        EXPECT_EQ(ToWide(cp, ascii), wide);
        EXPECT_EQ(ToBytes(cp, wide), ascii);
        // The layer converts 7-bit text without the converter: the converter gives the same.
        EXPECT_EQ(ThroughIconv(cp, ascii, true), wideBytes);
        EXPECT_EQ(ThroughIconv(cp, wideBytes, false), ascii);
    }
    machine.Set("System", "AnsiCodePage", "932");
    char out[8];
    ULONG written = 0;
    // The native pair cuts to the room and still reports success, unlike WideCharToMultiByte,
    // which fails. Seven characters into five bytes leave "abcde".
    EXPECT_EQ(RtlUnicodeToMultiByteN(out, 5, &written, u"abcdefg", 7 * sizeof(WCHAR)), STATUS_SUCCESS);
    EXPECT_EQ(std::string(out, written), "abcde");
    WCHAR units[8];
    // Room and count are in bytes here, so 6 bytes hold three units and written is 6.
    EXPECT_EQ(RtlMultiByteToUnicodeN(units, 6, &written, "abcdefg", 7), STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(units, written / sizeof(WCHAR)), u"abc");
}

// One unit above 0x7F is found wherever it stands: in a first, middle or last word of eight
// bytes, or in the tail after them; U+0102 has only its high byte above 0x7F.
TEST(CodePageTest, OneNonAsciiUnitAnywhereTakesTheConverter) {
    TempMachine machine;
    machine.Set("System", "AnsiCodePage", "1250");
    // For the byte strings, 1, 3 and 7 are shorter than a word, 8 is exactly one, 9 leaves a tail
    // of one, 16 is two words and 21 is two words with a tail of five.
    for (const std::size_t length : {1u, 3u, 7u, 8u, 9u, 16u, 21u}) {
        for (std::size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(std::to_string(length) + " " + std::to_string(at));
            std::string bytes(length, 'a');
            bytes[at] = '\xC3';
            std::u16string wide(length, u'a');
            wide[at] = u'\u0102';
            EXPECT_EQ(ToWide(1250, bytes), wide);
            EXPECT_EQ(ToBytes(1250, wide), bytes);
            WCHAR units[32];
            char out[32];
            ULONG written = 0;
            // The native calls take no code page argument and use the machine's, which is why 1250
            // was set above. Buffers of 32 hold the longest text of 21.
            ASSERT_EQ(RtlMultiByteToUnicodeN(units, sizeof units, &written, bytes.data(),
                                             static_cast<ULONG>(length)),
                      STATUS_SUCCESS);
            EXPECT_EQ(std::u16string(units, written / sizeof(WCHAR)), wide);
            ASSERT_EQ(RtlUnicodeToMultiByteN(out, sizeof out, &written, wide.data(),
                                             static_cast<ULONG>(length * sizeof(WCHAR))),
                      STATUS_SUCCESS);
            EXPECT_EQ(std::string(out, written), bytes);
        }
    }
}

TEST(CodePageTest, TerminatedInputCountsItsTerminator) {
    TempMachine machine;
    WCHAR wide[8];
    // The filler makes a write past the expected end visible.
    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_EQ(MultiByteToWideChar(932, 0,
                                  "\x93\xFA"
                                  "a",
                                  -1, nullptr, 0),
              3);
    EXPECT_EQ(MultiByteToWideChar(932, 0,
                                  "\x93\xFA"
                                  "a",
                                  -1, wide, 8),
              3);
    // The two bytes 93 FA become one unit, then come "a" and the terminator: three units. The
    // fourth must still be the filler.
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"\u65E5a\0#", 4));
    // An explicit length adds no terminator.
    std::fill(std::begin(wide), std::end(wide), u'#');
    EXPECT_EQ(MultiByteToWideChar(932, 0, "ab", 2, wide, 8), 2);
    EXPECT_EQ(wide[2], u'#');

    char bytes[8];
    std::fill(std::begin(bytes), std::end(bytes), '#');
    // Two bytes for U+65E5, one for "a" and one for the terminator make 4, both for the size query
    // and for the conversion.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5a", -1, nullptr, 0, nullptr, nullptr), 4);
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5a", -1, bytes, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(bytes, 5), std::string("\x93\xFA"
                                                 "a\0#",
                                                 5));
}

TEST(CodePageTest, TooSmallDestinationFailsAndLeavesItAlone) {
    TempMachine machine;
    WCHAR wide[2] = {u'#', u'#'};
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(wide[0], u'#');

    // Three characters of 932 need five bytes.
    char bytes[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5\u672Ca", 3, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(bytes[0], '#');
    // A size of 0 makes the call a size query even with a buffer given: it returns 2 + 2 + 1 = 5
    // instead of failing.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5\u672Ca", 3, bytes, 0, nullptr, nullptr), 5);
}

TEST(CodePageTest, BadArgumentsGiveWindowsErrors) {
    TempMachine machine;
    WCHAR wide[4];
    char bytes[4];
    // Source and destination of the overlap case: the source takes bytes 0 to 2 and the
    // destination starts at byte 2, so they share one byte.
    char shared[16] = "abc";
    // The call is stored as a function so that it runs in the loop below, after the last error has
    // been cleared, and not while the table is built.
    struct Case {
        const char* what;
        std::function<int()> call;
        DWORD error;
    };
    // Each row spoils one aspect of the call. As a refusal always returns 0 here, the error code
    // is what tells a bad flag from the other bad arguments.
    const Case cases[] = {
        {"null source", [&] { return MultiByteToWideChar(1252, 0, nullptr, 3, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"zero length", [&] { return MultiByteToWideChar(1252, 0, "a", 0, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"length -2", [&] { return MultiByteToWideChar(1252, 0, "a", -2, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown code page", [&] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); },
         ERROR_INVALID_PARAMETER},
        {"null destination", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); },
         ERROR_INVALID_PARAMETER},
        {"negative size", [&] { return MultiByteToWideChar(1252, 0, "a", 1, wide, -1); },
         ERROR_INVALID_PARAMETER},
        {"overlapping buffers",
         [&] { return MultiByteToWideChar(1252, 0, shared, 3, reinterpret_cast<LPWSTR>(shared + 2), 3); },
         ERROR_INVALID_PARAMETER},
        {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x100, "a", 1, wide, 4); },
         ERROR_INVALID_FLAGS},
        {"wide null source",
         [&] { return WideCharToMultiByte(1252, 0, nullptr, 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide zero length",
         [&] { return WideCharToMultiByte(1252, 0, u"a", 0, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide null destination",
         [&] { return WideCharToMultiByte(1252, 0, u"a", 1, nullptr, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"UTF-8 with a default",
         [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, bytes, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"strict flag outside UTF-8",
         [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, bytes, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        // Cleared per row, so that the error left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

TEST(CodePageTest, UndecodableBytesAndUnmappableCharacters) {
    TempMachine machine;
    // A lead byte with a bad trail byte, and a lone lead byte at the end.
    EXPECT_EQ(ToWide(932, "\x81 x\x82"), u"\uFFFD x\uFFFD");
    // 0xFF occurs nowhere in valid UTF-8. It costs one replacement character, and the "z" after it
    // is still decoded.
    EXPECT_EQ(ToWide(CP_UTF8, "a\xFFz"), u"a\uFFFDz");
    SetLastError(0);
    // With the strict flag the bad pair fails already in the size query, instead of being counted
    // as a replacement character.
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, "\x81 ", 2, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // 1252's five undefined bytes are valid characters, even under MB_ERR_INVALID_CHARS.
    EXPECT_EQ(ToWide(1252, "\x81\x8D", MB_ERR_INVALID_CHARS), u"\u0081\u008D");

    BOOL usedDefault = FALSE;
    // Without a default character from the caller an unmappable one becomes "?", and the flag,
    // FALSE before the call, must turn TRUE.
    EXPECT_EQ(ToBytes(1252, u"a\u65E5b", &usedDefault), "a?b");
    EXPECT_TRUE(usedDefault);
    // The caller's default character takes the place of "?".
    EXPECT_EQ(ToBytes(1252, u"\u65E5", nullptr, "*"), "*");
    // A double-byte default character of 932 (U+30FB, 81 45); U+0080 has no 1252 byte.
    EXPECT_EQ(ToBytes(932, u"\U0001F600", nullptr, "\x81\x45"), "\x81\x45");
    EXPECT_EQ(ToBytes(1252, u"\u0080"), "?");

    // UTF-8: an unpaired surrogate is U+FFFD, or an error when asked to be strict.
    EXPECT_EQ(ToBytes(CP_UTF8, u"a\xD800z"), "a\xEF\xBF\xBDz");
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, nullptr, 0, nullptr, nullptr),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePageTest, LeadBytesFollowEachDoubleByteCodePage) {
    TempMachine machine;
    // Tries all 256 byte values, so both ends of each range and the gaps between them are checked.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        auto byte = static_cast<BYTE>(b);
        // 932 has two lead ranges; the bytes between them, 0xA0 to 0xDF, stand alone.
        bool sjis = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        bool wide = b >= 0x81 && b <= 0xFE;
        EXPECT_EQ(IsDBCSLeadByteEx(932, byte) != FALSE, sjis);
        EXPECT_EQ(IsDBCSLeadByteEx(936, byte) != FALSE, wide);
        EXPECT_EQ(IsDBCSLeadByteEx(949, byte) != FALSE, wide);
        EXPECT_EQ(IsDBCSLeadByteEx(950, byte) != FALSE, wide);
        EXPECT_FALSE(IsDBCSLeadByteEx(1252, byte));
        EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, byte));
        EXPECT_FALSE(IsDBCSLeadByte(byte)); // the machine is on 1252
    }
    machine.Set("System", "AnsiCodePage", "932");
    EXPECT_TRUE(IsDBCSLeadByte(0x93));
    // CP_ACP resolves to the machine's 932, and 0xE0 is the first byte of its second lead range.
    EXPECT_TRUE(IsDBCSLeadByteEx(CP_ACP, 0xE0));
    EXPECT_FALSE(IsDBCSLeadByte(0xB1)); // half-width katakana is one byte
    SetLastError(0);
    // FALSE is also the answer for an ordinary byte, so only the last error shows that the code
    // page was unknown.
    EXPECT_FALSE(IsDBCSLeadByteEx(12345, 0x81));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePageTest, NativeToMultiByteNeverSplitsADoubleByteCharacter) {
    TempMachine machine;
    machine.Set("System", "AnsiCodePage", "932");
    const std::u16string text = u"a\u65E5\u672C"; // a (1 byte), 日 (2), 本 (2)
    const std::string full = "a\x93\xFA\x96\x7B";
    // Indexed by the room in bytes. Characters end at bytes 1, 3 and 5, so the count stays at the
    // last end that fits: room 2 gives 1, room 4 gives 3, and room beyond 5 adds nothing.
    const ULONG expected[] = {0, 1, 1, 3, 3, 5, 5, 5};
    for (ULONG room = 0; room < 8; ++room) {
        SCOPED_TRACE(room);
        char out[8];
        std::fill(std::begin(out), std::end(out), '#');
        // A value no round expects, so a count that was never written is noticed, even where the
        // right answer is 0.
        ULONG written = 99;
        // With no room a null destination is accepted and the call succeeds with a count of 0;
        // null with room is refused, as the last check shows.
        EXPECT_EQ(RtlUnicodeToMultiByteN(room ? out : nullptr, room, &written, text.data(),
                                         static_cast<ULONG>(text.size() * sizeof(WCHAR))),
                  STATUS_SUCCESS);
        EXPECT_EQ(written, expected[room]);
        EXPECT_EQ(std::string(out, written), full.substr(0, written));
        EXPECT_EQ(out[written], '#'); // no terminator added
    }
    // A terminator in the input is converted like any character; the count may be left out.
    char out[8];
    // The input length of 4 bytes covers the character and its terminator, which come out as 93 FA
    // 00.
    EXPECT_EQ(RtlUnicodeToMultiByteN(out, 8, nullptr, u"\u65E5", 2 * sizeof(WCHAR)), STATUS_SUCCESS);
    EXPECT_EQ(std::string(out, 3), std::string("\x93\xFA\0", 3));
    EXPECT_EQ(RtlUnicodeToMultiByteN(nullptr, 4, nullptr, u"a", 2), STATUS_INVALID_PARAMETER);
}

TEST(CodePageTest, NativeToUnicodeCountsBytesAndKeepsCharactersWhole) {
    TempMachine machine;
    machine.Set("System", "AnsiCodePage", "932");
    const std::string bytes = "a\x93\xFA\x96\x7B"; // a 日 本
    const std::u16string full = u"a\u65E5\u672C";
    for (ULONG room = 0; room < 10; ++room) {
        SCOPED_TRACE(room);
        WCHAR out[5];
        std::fill(std::begin(out), std::end(out), u'#');
        ULONG written = 99;
        EXPECT_EQ(RtlMultiByteToUnicodeN(room ? out : nullptr, room, &written, bytes.data(),
                                         static_cast<ULONG>(bytes.size())),
                  STATUS_SUCCESS);
        // An odd last byte of room is not used: room 5 gives two units and a count of 4. The text
        // has three units, so more room changes nothing.
        ULONG units = std::min<ULONG>(room / 2, 3);
        EXPECT_EQ(written, units * sizeof(WCHAR));
        EXPECT_EQ(std::u16string(out, units), full.substr(0, units));
        EXPECT_EQ(out[units], u'#');
    }
    // Under UTF-8 a surrogate pair goes whole or not at all.
    machine.Set("System", "AnsiCodePage", "65001");
    WCHAR out[2] = {u'#', u'#'};
    ULONG written = 99;
    // Two bytes are room for one unit, half of the pair, so nothing is written and the call still
    // succeeds. With four bytes the pair fits.
    EXPECT_EQ(RtlMultiByteToUnicodeN(out, 2, &written, "\xF0\x9F\x98\x80", 4), STATUS_SUCCESS);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(RtlMultiByteToUnicodeN(out, 4, &written, "\xF0\x9F\x98\x80", 4), STATUS_SUCCESS);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(std::u16string(out, 2), u"\U0001F600");
}

TEST(CodePageTest, ThreadsConvertAtTheSameTime) {
    TempMachine machine;
    // The threads only count mismatches; the one assertion is made on the main thread after they
    // have ended.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the thread runs; wrong is
        // shared by reference and outlives the threads, which are joined below.
        threads.emplace_back([&wrong, t] {
            // Threads 0 to 3 take rows 0, 2, 4 and 6, which are code pages 1252, 1250, 1253 and
            // 932, so converter state shared between threads would show as wrong text. The
            // remainder keeps the index inside a shorter table.
            const RoundTrip& c = kRoundTrips[static_cast<size_t>(t) * 2 % kRoundTrips.size()];
            for (int i = 0; i < 500; ++i) {
                WCHAR wide[16];
                char bytes[16];
                int n = MultiByteToWideChar(c.codePage, 0, c.bytes.data(), static_cast<int>(c.bytes.size()),
                                            wide, 16);
                int m = WideCharToMultiByte(c.codePage, 0, wide, n, bytes, 16, nullptr, nullptr);
                // A failed conversion returns 0 and gives an empty string, which matches no row
                // used here and so counts as wrong.
                if (std::u16string(wide, static_cast<size_t>(n)) != c.text ||
                    std::string(bytes, static_cast<size_t>(m)) != c.bytes) {
                    ++wrong;
                }
            }
        });
    }
    // Joining comes before the count is read and before the machine goes away at the end of the
    // test.
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
