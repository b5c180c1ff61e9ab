// UTF-16 into the printer code page: the printer's two-byte rows, the single-byte table, and the
// system's Shift-JIS conversion.
#include "gr64/job/output_path.h"

#include "machine_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gryn::render;

namespace {

std::vector<BYTE> Convert(std::u16string_view text, std::uint32_t charset) {
    std::vector<BYTE> out(text.size() * 2 + 1, 0xEE);
    const std::size_t n = GrUnicodeToPrinterCodePage(out.data(), text.data(), text.size() * 2, charset);
    out.resize(n);
    return out;
}

TEST(PrinterCodePageTest, ConvertsByCharacterSet) {
    gryn::test::TempMachine machine;
    machine.Set("System", "AnsiCodePage", "932");
    struct Case {
        std::u16string text;
        std::uint32_t charset;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {u"A", 0xFE, {0x9F, 0x41}},
        {u"\u3042", 0xFE, {0x99, 0x42}},
        {u"\uFA41", 0xFE, {0x9D, 0x41}},
        {u"\u2000", 0xFE, {0x91, 0x00}},
        {u"\uFA50\u4E00", 0xFE, {0x80, 0x80}},
        {u"C:\\x", 0x80, {'C', ':', '\\', 'x'}},
        {u"\u0080", 0x80, {0x80}},       // single byte, no lead byte of Shift-JIS
        {u"\u2026", 0x80, {0x81, 0x63}}, // its single byte is a lead byte: the system's form
        {u"\u3042", 0x80, {0x82, 0xA0}}, // Shift-JIS by the system
        {u"\u2026", 0x00, {0x85}},       // single byte of the other sets
        {u"\u3042", 0x00, {0x99, 0x42}}, // the row form of the other sets
        {u"\u00E9", 0x00, {0xE9}},
        {u"\u2122", 0x00, {0x99}},
        // The system's code page 932: kanji, full-width and half-width katakana, symbols.
        {u"\u4E00", 0x80, {0x88, 0xEA}},
        {u"\u660E\u671D", 0x80, {0x96, 0xBE, 0x92, 0xA9}},
        {u"@\uFF7A\uFF9E\uFF7C\uFF6F\uFF78", 0x80, {0x40, 0xBA, 0xDE, 0xBC, 0xAF, 0xB8}},
        {u"\uFF24\uFF26\uFF27", 0x80, {0x82, 0x63, 0x82, 0x65, 0x82, 0x66}},
        {u"\u00A7", 0x80, {0x81, 0x98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << static_cast<unsigned>(c.text[0]) << " set " << c.charset);
        EXPECT_EQ(Convert(c.text, c.charset), c.bytes);
    }
}

} // namespace
