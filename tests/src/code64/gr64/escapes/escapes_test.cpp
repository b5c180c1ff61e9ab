// The escapes of the rendering library on a device state with a settings context of the demo
// printer: every code with good, missing, short and hostile inputs and outputs, the table of
// localized texts, the settings INI path, and where a job password given by an escape goes.
#include "gr64/escapes/escapes.h"

#include "gr64/job/command_text.h"
#include "gr64/entry_points.h"
#include "loaded_driver.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/device/render_pdev.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "settings/core/context.h"
#include "settings/engine/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace gryn::render;

namespace {

using Bytes = std::vector<BYTE>;

// The bytes of a narrow text as an escape takes them. Without the terminator only the input's size
// ends the text, which is how the cases build inputs that have to be refused.
Bytes Text(const std::string& text, bool terminated = true) {
    Bytes bytes(text.begin(), text.end());
    if (terminated) {
        bytes.push_back(0);
    }
    return bytes;
}

// Low byte first, whatever the host's own order: Word16(122) gives 7A 00.
Bytes Word16(std::uint16_t value) {
    return Bytes{static_cast<BYTE>(value & 0xFF), static_cast<BYTE>(value >> 8)};
}

// Low byte first here too: 5000 is 0x1388 and gives 88 13 00 00.
Bytes Word32(std::uint32_t value) {
    return Bytes{static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                 static_cast<BYTE>(value >> 24)};
}

// UTF-16 with the low byte first, two bytes a character and two more for the terminator: u"a"
// gives 61 00 00 00.
Bytes Wide(const std::u16string& text, bool terminated = true) {
    Bytes bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminated) {
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

// Rows of an escape-122 input: key, string id, text.
Bytes StringRows(const std::vector<std::tuple<std::uint16_t, std::uint16_t, std::u16string>>& rows) {
    Bytes bytes(rows.size() * sizeof(EscapeStringRow), 0);
    // Each row is built in a zeroed struct and copied over whole, so a text shorter than its field
    // is followed by zeros. A text longer than kEscapeTextChars is cut there, and one of exactly
    // that length gets no terminator from the copy.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EscapeStringRow row{};
        row.key = std::get<0>(rows[i]);
        row.stringId = std::get<1>(rows[i]);
        const std::u16string& text = std::get<2>(rows[i]);
        std::memcpy(row.text, text.data(), std::min(text.size(), kEscapeTextChars) * sizeof(WCHAR));
        std::memcpy(bytes.data() + i * sizeof row, &row, sizeof row);
    }
    return bytes;
}

// Reads a text field back from the settings context. The length is bounded by the field's declared
// size, because a text may fill its field and leave no room for a terminator. A field without a
// place gives an empty string, so a caller can't tell it from a cleared one.
std::string FieldText(SettingsContext* context, std::uint16_t id) {
    const auto* place = reinterpret_cast<const char*>(GetItemOption(context, FieldIdOf(id), nullptr));
    return place ? std::string(place, strnlen(place, FieldSizeOf(FindField(context, FieldIdOf(id)))))
                 : std::string();
}

// Runs DrvEscape on a hand-made device state: the settings context and printer come from the base
// fixture, the pool, stream and page measures are set up here, and a bare surface leads to it all.
// Tests change single fields of pdev to reach a mode and look at pdev, the context or the text
// table afterwards.
class EscapeTest : public gryn::test::RenderContextTest {
  public:
    void SetUp() override {
        // The base goes first, since the context and printer stored in the device state below must
        // exist by then.
        RenderContextTest::SetUp();
        // The table of texts isn't part of the device state, so one test's texts would still be
        // there in the next. It is reset here and again in TearDown.
        GrResetEscapeStrings();
        pdev = std::make_unique<RenderPdev>();
        // Clears the whole state before any field is set; a later memset would wipe the values
        // below. What isn't named afterwards stays 0, so a test starts with no page open and
        // passthrough off.
        std::memset(pdev.get(), 0, sizeof(RenderPdev));
        // Both marks must hold for the state to be accepted; InvalidDeviceStateAnswersZero clears
        // the tail one alone and gets 0.
        pdev->headMagic = pdev->tailMagic = kRenderPdevMagic;
        pdev->pool = GrCreatePool();
        ASSERT_NE(pdev->pool, nullptr);
        pdev->context = context;
        pdev->printer = printer;
        pdev->copies = 1;
        // The width, length and two offsets come back as floats from kEscGetDeviceUnits, so the
        // tests expect these same numbers: 4761, 6816, 100 and 120.
        pdev->printableWidth = 4761;
        pdev->printableLength = 6816;
        pdev->offsetX = 100;
        pdev->offsetY = 120;
        // Twelve characters, so 13 bytes with the terminator in the narrow text that the escape
        // returns. The cases with 12 and 13 output bytes sit on either side of that limit.
        pdev->spoolLibraryName = u"PRNSL124.DLL";
        pdev->stream.owner = pdev.get();
        GrStreamReset(&pdev->stream);
        // DrvEscape gets only the surface, and this handle is its way to the device state. The
        // other fields of the surface stay zero.
        surface.dhpdev = reinterpret_cast<DHPDEV>(pdev.get());
    }
    void TearDown() override {
        // The pool goes while pdev still exists; pdev itself is freed later with the fixture. The
        // base comes last, because the device state points to its context.
        GrDestroyPool(pdev->pool);
        GrResetEscapeStrings();
        RenderContextTest::TearDown();
    }

    // The escape with the input (null when absent) and an output of outputBytes bytes (null when
    // absent), behind which a guard must stay as it was.
    struct Call {
        ULONG answer = 0;
        Bytes output;
    };
    Call Escape(ULONG code, const Bytes* input, ULONG outputBytes, bool hasOutput) {
        constexpr std::size_t kGuard = 16;
        Bytes in = input ? *input : Bytes{};
        // The input in a block of exactly its size.
        std::unique_ptr<BYTE[]> inBlock(new BYTE[in.size() + 1]);
        if (!in.empty()) {
            std::memcpy(inBlock.get(), in.data(), in.size());
        }
        // The output and the 16 guard bytes behind it start as 0xA5. With outputBytes 4, bytes 4
        // to 19 must still hold it after the call, and an output that an escape refused to fill
        // reads A5 A5 A5 A5, which the cases compare with.
        Bytes out(outputBytes + kGuard, 0xA5);
        Call call;
        call.answer =
            DrvEscape(&surface, code, static_cast<ULONG>(in.size()), input ? inBlock.get() : nullptr,
                      outputBytes, hasOutput ? out.data() : nullptr);
        for (std::size_t i = outputBytes; i < out.size(); ++i) {
            EXPECT_EQ(out[i], 0xA5) << "escape " << code << " wrote past its output at " << i;
        }
        // Only the declared output is returned, without the guard. When no output was passed these
        // bytes are still the fill and say nothing about the escape.
        call.output.assign(out.begin(), out.begin() + outputBytes);
        return call;
    }

    std::unique_ptr<RenderPdev> pdev;
    SURFOBJ surface{};
};

TEST_F(EscapeTest, EveryCodeChecksItsSizesBeforeReadingOrWriting) {
    const Bytes untouched4(4, 0xA5);
    const Bytes untouched25(25, 0xA5);
    // The offsets are expected as 0, although SetUp gives 100 and 120, because no page is open in
    // this test.
    float units[4] = {4761.0f, 6816.0f, 0.0f, 0.0f};
    Bytes unitBytes(sizeof units);
    std::memcpy(unitBytes.data(), units, sizeof units);
    // Twenty-five characters, 26 bytes with the terminator: an output of 25 must stay untouched
    // and one of 26 takes the whole text.
    const Bytes version = Text("VUZUDA.LIB MASTER 1.66.05");
    struct Case {
        const char* what;
        ULONG code;
        bool hasInput;
        Bytes input;
        ULONG outputBytes;
        bool hasOutput;
        // What success looks like depends on the code: 1 for most cases that work, 999 for the
        // query of the copy count, while a copy count input that is missing or has the wrong size
        // gives kGrEscapeError instead of 0.
        ULONG answer;
        Bytes output; // what the output holds afterwards (unchecked when empty)
    };
    // Sizes are tried at their limits: 15 and 16 bytes for four floats, 4 and 5 for the technology
    // name. Copy counts are clamped to 1 through 999, so 0 gives 1 and 5000 gives 999. The
    // telephone number 99999999999999 is above 4294967295, the largest 32-bit value. The expected
    // print method is read from the context while the table is built, so it follows the printer's
    // setting.
    const Case cases[] = {
        {"query without input", kEscQuerySupport, false, {}, 0, false, 0, {}},
        {"query with one byte", kEscQuerySupport, true, {17}, 0, false, 0, {}},
        {"query of the copy count", kEscQuerySupport, true, Word16(17), 0, false, 999, {}},
        {"query of passthrough outside passthrough mode",
         kEscQuerySupport,
         true,
         Word16(19),
         0,
         false,
         0,
         {}},
        {"query of the text table", kEscQuerySupport, true, Word16(122), 0, false, 1, {}},
        {"query of an unknown code", kEscQuerySupport, true, Word16(4096), 0, false, 0, {}},
        {"copy count without input", kEscSetCopyCount, false, {}, 0, false, kGrEscapeError, {}},
        {"copy count of three bytes", kEscSetCopyCount, true, {5, 0, 0}, 0, false, kGrEscapeError, {}},
        {"copy count 0 becomes 1", kEscSetCopyCount, true, Word32(0), 4, true, 1, Word32(1)},
        {"copy count 5000 becomes 999", kEscSetCopyCount, true, Word32(5000), 4, true, 1, Word32(999)},
        {"copy count 0xFFFFFFFF becomes 999", kEscSetCopyCount, true, Word32(0xFFFFFFFF), 0, false, 1, {}},
        {"copy count with an output of three bytes", kEscSetCopyCount, true, Word32(7), 3, true, 0,
         Bytes(3, 0xA5)},
        {"passthrough outside passthrough mode", kEscPassthrough, true, {1, 0, 'x'}, 0, false, 0, {}},
        {"technology without output", kEscGetTechnology, false, {}, 0, false, 0, {}},
        {"technology into four bytes", kEscGetTechnology, false, {}, 4, true, 0, untouched4},
        {"technology", kEscGetTechnology, false, {}, 5, true, 1, Text("GRYN")},
        {"device units into 15 bytes", kEscGetDeviceUnits, false, {}, 15, true, 0, Bytes(15, 0xA5)},
        {"device units before a page", kEscGetDeviceUnits, false, {}, 16, true, 1, unitBytes},
        {"default source without output", kEscGetDefaultSource, false, {}, 0, false, 1, {}},
        {"default source into one byte", kEscGetDefaultSource, false, {}, 1, true, 0, Bytes(1, 0xA5)},
        {"print method",
         kEscGetPrintMethod,
         false,
         {},
         2,
         true,
         1,
         Word16(static_cast<std::uint16_t>(GetItemValue(context, FieldId::vdmPrnMethod, nullptr)))},
        {"API use flag into one byte", kEscGetApiUseFlag, false, {}, 1, true, 0, Bytes(1, 0xA5)},
        {"core version into 25 bytes", kEscCoreVersion, false, {}, 25, true, 0, untouched25},
        {"core version", kEscCoreVersion, false, {}, 26, true, 1, version},
        {"spool library name into 12 bytes", kEscSpoolLibraryName, false, {}, 12, true, 0, Bytes(12, 0xA5)},
        {"spool library name", kEscSpoolLibraryName, false, {}, 13, true, 1, Text("PRNSL124.DLL")},
        {"spool library name without output", kEscSpoolLibraryName, false, {}, 0, false, 0, {}},
        {"text table without input", kEscStringTable, false, {}, 0, false, 0, {}},
        {"text table one byte short of three rows",
         kEscStringTable,
         true,
         Bytes(kEscapeStringInputBytes - 1, 0),
         0,
         false,
         0,
         {}},
        {"text table of three rows",
         kEscStringTable,
         true,
         Bytes(kEscapeStringInputBytes, 0),
         0,
         false,
         1,
         {}},
        {"user code with its terminator in fewer bytes than the field",
         kEscUserCode,
         true,
         Text("ALICE"),
         0,
         false,
         1,
         {}},
        {"user code filling the field without a terminator",
         kEscUserCode,
         true,
         Text("123456789", false),
         0,
         false,
         0,
         {}},
        {"user code of three bytes without a terminator",
         kEscUserCode,
         true,
         Text("ABC", false),
         0,
         false,
         0,
         {}},
        {"telephone line without input", kEscTelLine, false, {}, 0, false, 0, {}},
        {"telephone line without a terminator",
         kEscTelLine,
         true,
         Text("1111111111111111", false),
         0,
         false,
         0,
         {}},
        {"telephone line beyond 32 bits", kEscTelLine, true, Text("99999999999999"), 0, false, 0, {}},
        {"settings INI path without input", kEscSettingsIniPath, false, {}, 0, false, 0, {}},
        {"unknown code", 4096, true, Word32(1), 4, true, 0, untouched4},
        {"code 0", 0, false, {}, 0, false, 0, {}},
    };
    // The cases share one device state and context and run in table order, so each sees what the
    // earlier ones stored. The checks after the loop rely on it; a new copy count or user code
    // case may change what they must expect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Call call = Escape(c.code, c.hasInput ? &c.input : nullptr, c.outputBytes, c.hasOutput);
        EXPECT_EQ(call.answer, c.answer);
        // An empty expectation skips the comparison, which suits the cases that pass no output.
        if (!c.output.empty()) {
            EXPECT_EQ(call.output, c.output);
        }
    }
    // The refused copy count left the count as the last good call set it.
    EXPECT_EQ(pdev->copies, 999);
    // The escape keeps the count in two places, the device state and the settings, and both must
    // hold the clamped value.
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies, nullptr), 999u);
    // ALICE was accepted before the two user codes without a terminator, so finding it here shows
    // that a refused text leaves the field alone.
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserCode)), "ALICE");
}

TEST_F(EscapeTest, JobTextsReachTheirFields) {
    const Bytes two = Text("2");
    EXPECT_EQ(Escape(kEscTelLine, &two, 0, false).answer, 1u);
    // This field is a number: the text "2" is converted, where the other escapes of this test
    // store their text as it is.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmTelLine, nullptr), 2u);
    const Bytes owner = Text("Carol");
    EXPECT_EQ(Escape(kEscOwnerName, &owner, 0, false).answer, 1u);
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmOwnerName)), "Carol");
    // A full-width text of the widest field.
    const Bytes password = Text(std::string(192, 'p'));
    // 193 bytes go in, the terminator included, and all 192 characters must come back, none lost
    // to a terminator.
    EXPECT_EQ(Escape(kEscAuthPassword, &password, 0, false).answer, 1u);
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::wdmAuthenticationPassword)), std::string(192, 'p'));
    // Without an input the field is cleared.
    EXPECT_EQ(Escape(kEscOwnerName, nullptr, 0, false).answer, 1u);
    // A null input is an order here, not an error; the telephone line, in contrast, answers 0
    // without one.
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmOwnerName)), "");
}

TEST_F(EscapeTest, DeviceUnitsGiveTheOffsetsOnlyDuringAPage) {
    // The open page is the only difference from the "before a page" case, so the offsets 100 and
    // 120 in place of 0 come from this flag.
    pdev->stateFlags |= kPdevPageOpen;
    Call call = Escape(kEscGetDeviceUnits, nullptr, 16, true);
    ASSERT_EQ(call.answer, 1u);
    float units[4];
    // Copied out, because a byte vector can't properly be read through a float pointer.
    std::memcpy(units, call.output.data(), sizeof units);
    EXPECT_EQ(units[0], 4761.0f);
    EXPECT_EQ(units[1], 6816.0f);
    EXPECT_EQ(units[2], 100.0f);
    EXPECT_EQ(units[3], 120.0f);
}

TEST_F(EscapeTest, PassthroughChecksItsCount) {
    // With this at 0 the same query and the same escape both answer 0, as the case table shows.
    pdev->passthrough = 1;
    const Bytes query = Word16(19);
    EXPECT_EQ(Escape(kEscQuerySupport, &query, 0, false).answer, 1u);
    // The input is a 16-bit count followed by that many data bytes: 03 00 and then abc. The answer
    // is the number of bytes taken, 3.
    Bytes data = Word16(3);
    data.insert(data.end(), {'a', 'b', 'c'});
    EXPECT_EQ(Escape(kEscPassthrough, &data, 0, false).answer, 3u);
    // The count promises 10 bytes but only 2 follow. The call is refused as a whole; the two bytes
    // there don't make the answer 2.
    Bytes short_ = Word16(10);
    short_.insert(short_.end(), {'a', 'b'});
    EXPECT_EQ(Escape(kEscPassthrough, &short_, 0, false).answer, 0u);
    // One byte can't even hold the count, so there is nothing to compare the size with.
    const Bytes one = {1};
    EXPECT_EQ(Escape(kEscPassthrough, &one, 0, false).answer, 0u);
    EXPECT_EQ(Escape(kEscPassthrough, nullptr, 0, false).answer, 0u);
}

TEST_F(EscapeTest, InvalidDeviceStateAnswersZero) {
    // The head mark stays valid, so this shows that the tail is checked as well.
    pdev->tailMagic = 0;
    // Cleared first, so that the error read below can only come from this call.
    SetLastError(0);
    // A 5-byte output is enough for the name when the state is valid, so the 0 is due to the mark
    // and not to the size.
    EXPECT_EQ(Escape(kEscGetTechnology, nullptr, 5, true).answer, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(DrvEscape(nullptr, kEscGetTechnology, 0, nullptr, 0, nullptr), 0u);
    // Restored so that TearDown works on a valid state.
    pdev->tailMagic = kRenderPdevMagic;
}

// The texts go by position, whatever the input's keys; a text that does not end in its row
// refuses the whole table.
TEST_F(EscapeTest, TextTableIsCopiedByPositionAndWhole) {
    // Four rows are accepted as well as the three that the size check asks for; the next table has
    // only three.
    const Bytes ui =
        StringRows({{731, 15000, u"Eins"}, {733, 15001, u"Zwei"}, {735, 15002, u"Drei"}, {0, 0, u""}});
    EXPECT_EQ(Escape(kEscStringTable, &ui, 0, false).answer, 1u);
    EscapeStringTable table = GrEscapeStringSnapshot();
    EXPECT_EQ(std::u16string(table.rows[0].text), u"Eins");
    EXPECT_EQ(std::u16string(table.rows[2].text), u"Drei");

    // Keys and ids that match nothing in the table: 1, 3, 5 and 2, 4, 6. Only the texts may be
    // taken over.
    const Bytes other = StringRows({{1, 2, u"Alpha"}, {3, 4, u"Beta"}, {5, 6, u"Gamma"}});
    EXPECT_EQ(Escape(kEscStringTable, &other, 0, false).answer, 1u);
    // The snapshot is a copy and doesn't follow later escapes, so it is taken again after each
    // call.
    table = GrEscapeStringSnapshot();
    const std::uint16_t keys[] = {731, 733, 735, 0};
    const std::u16string texts[] = {u"Alpha", u"Beta", u"Gamma", u""};
    // The keys stay 731, 733 and 735 and the ids 15000 to 15002, each beside the text that came at
    // its position. The fourth row is the empty end of the table.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table.rows[i].key, keys[i]);
        EXPECT_EQ(table.rows[i].stringId, i < 3 ? 15000 + i : 0);
        EXPECT_EQ(std::u16string(table.rows[i].text), texts[i]);
    }

    Bytes unterminated = StringRows({{731, 15000, u"New"}, {733, 15001, u"New"}, {735, 15002, u""}});
    const std::u16string full(kEscapeTextChars, u'x');
    // Skips two whole rows and the 4 bytes of the third row's key and id, then fills its text with
    // kEscapeTextChars characters and no zero.
    std::memcpy(unterminated.data() + 2 * sizeof(EscapeStringRow) + 4, full.data(),
                full.size() * sizeof(WCHAR));
    EXPECT_EQ(Escape(kEscStringTable, &unterminated, 0, false).answer, 0u);
    table = GrEscapeStringSnapshot();
    // The first row of the refused input was well formed, yet "New" isn't here: every row has to
    // be checked before the first is copied.
    EXPECT_EQ(std::u16string(table.rows[0].text), u"Alpha");
    EXPECT_EQ(std::u16string(table.rows[2].text), u"Gamma");
}

TEST_F(EscapeTest, SettingsIniPathOnlyInsideTheDataFolders) {
    WCHAR user[kEnginePathChars] = {};
    WCHAR shared[kEnginePathChars] = {};
    UserDataDirP(printer, user, kEnginePathChars);
    SharedDataDirP(printer, shared, kEnginePathChars);
    const std::u16string userDir(user);
    const std::u16string sharedDir(shared);
    // With an empty folder name the cases below would be built on the root of a drive and prove
    // nothing about the folders.
    ASSERT_FALSE(userDir.empty());
    ASSERT_FALSE(sharedDir.empty());
    // The user folder in capitals, ASCII letters only (a, 0x61, becomes A, 0x41), to show that the
    // folder is compared without regard to case.
    std::u16string upper = userDir;
    for (auto& c : upper) {
        c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    }
    struct Case {
        std::u16string path;
        bool terminated;
        ULONG answer;
    };
    // Accepted are .ini files in either data folder or below it, even one with nothing before the
    // extension. Refused are dot segments, doubled separators, a stream name after a colon,
    // relative and network paths, and a name too long. The case with X appended to the folder
    // matters for a prefix comparison: the path begins with the folder's text but lies in a
    // sibling, so the match must end at a separator.
    const Case cases[] = {
        {userDir + u"\\PRNCM172.ini", true, 1},
        {upper + u"\\SUB\\OTHER.INI", true, 1},
        {sharedDir + u"\\PRNCM172.ini", true, 1},
        {userDir + u"\\PRNCM172.ini", false, 0},
        {userDir + u"\\PRNCM172.txt", true, 0},
        {userDir + u"\\.ini", true, 1},
        {userDir + u"\\..\\..\\Windows\\win.ini", true, 0},
        {userDir + u"\\.\\a.ini", true, 0},
        {userDir + u"\\a/../../b.ini", true, 0},
        {userDir + u"\\\\a.ini", true, 0},
        {userDir + u"\\a.ini:stream", true, 0},
        {userDir + u"X\\a.ini", true, 0},
        {userDir, true, 0},
        {u"C:\\Windows\\win.ini", true, 0},
        {u"PRNCM172.ini", true, 0},
        {u"\\\\server\\share\\a.ini", true, 0},
        {userDir + u"\\" + std::u16string(300, u'a') + u".ini", true, 0},
        {u"", true, 0},
    };
    const std::u16string before = context->work->iniPath;
    // The last accepted path. A refused case must leave it in the context, so every case is
    // checked against it and not just against its own path.
    std::u16string last = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(gryn::test::Utf8(c.path));
        const Bytes input = Wide(c.path, c.terminated);
        EXPECT_EQ(Escape(kEscSettingsIniPath, &input, 0, false).answer, c.answer);
        if (c.answer == 1) {
            last = c.path;
        }
        EXPECT_EQ(std::u16string(context->work->iniPath), last);
    }
    // An input whose size ends before the terminator: refused, though the bytes behind it end it.
    Bytes input = Wide(userDir + u"\\cut.ini");
    const Bytes whole = input;
    std::unique_ptr<BYTE[]> block(new BYTE[whole.size()]);
    std::memcpy(block.get(), whole.data(), whole.size());
    // Called directly, since Escape would copy only the stated bytes and the terminator wouldn't
    // lie behind them. The size is 2 less than the block, which cuts off exactly the one wide
    // zero.
    EXPECT_EQ(DrvEscape(&surface, kEscSettingsIniPath, static_cast<ULONG>(whole.size() - 2), block.get(), 0,
                        nullptr),
              0u);
    EXPECT_EQ(std::u16string(context->work->iniPath), last);
}

// A job password given by an escape goes to the device in the job text, and into no settings
// block, stored setting or file of the machine.
TEST_F(EscapeTest, JobPasswordReachesOnlyTheJobText) {
    const std::string secret = "73915";
    SetItemValue(context, FieldId::vdmPrnMethod, 57);
    const Bytes user = Text("BOB");
    const Bytes password = Text(secret);
    // Asserted, because the searches below look for the password's absence and would pass for
    // nothing if it had never been stored.
    ASSERT_EQ(Escape(kEscUserId, &user, 0, false).answer, 1u);
    ASSERT_EQ(Escape(kEscJobPassword, &password, 0, false).answer, 1u);
    ASSERT_EQ(Escape(kEscStoredPassword, &password, 0, false).answer, 1u);

    // Expansion takes two calls: without a buffer it answers 1 and gives the length needed, with
    // enough room it answers 0 and writes the text.
    std::int32_t length = 0;
    ASSERT_EQ(GrExpandJobStartCommands(context, 0, nullptr, &length), 1);
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    ASSERT_EQ(GrExpandJobStartCommands(context, length, text.data(), &length), 0);
    // The one place where the password must appear. The search covers the returned length and
    // doesn't depend on a terminator.
    EXPECT_NE(std::string(text.data(), static_cast<std::size_t>(length))
                  .find("@PJL SET PASSWORD=\"" + secret + "\""),
              std::string::npos);

    std::vector<BYTE> block(GetJobSettingsBlockSize(context));
    ASSERT_FALSE(block.empty());
    CopySettingsImageWithoutSecrets(context, block.data(), static_cast<std::uint32_t>(block.size()));
    // Built from the full range of bytes, so zeros inside the block don't end the search early.
    const std::string blockText(block.begin(), block.end());
    EXPECT_EQ(blockText.find(secret), std::string::npos);
    // The context still holds the password, so its absence from the block is the work of the copy
    // and not of a value lost before.
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmJOBPassword)), secret);

    // The context goes back to the cache as a device state leaves it; nothing of the machine holds
    // the password.
    DestroyContextEx(context, ReleaseType::kPark);
    // Flushed before the folder is searched, so that whatever the caches would still write is on
    // disk by then.
    FlushContextCaches(1);
    // The member still pointed to the released context; a new one leaves the fixture with a live
    // context.
    context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
    ASSERT_NE(context, nullptr);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine.Root())) {
        if (!entry.is_regular_file()) {
            continue;
        }
        // Binary, so that the bytes are searched exactly as they are stored.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(secret), std::string::npos) << entry.path();
    }
}

} // namespace
