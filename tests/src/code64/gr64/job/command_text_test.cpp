// The command template interpreter on the example model: job and page text of each construct,
// the two passes, hostile texts, and the sink's capacity.
#include "gr64/job/command_text.h"

#include "loaded_driver.h"
#include "machine_fixture.h"
#include "gr64/stream/output_stream.h"
#include "gr64/device/render_pdev.h"
#include "names/field_dictionary.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/render.h"
#include "settings/model/model_fonts.h"
#include "settings/model/model_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

using namespace gryn::render;

namespace {

// The command groups are asked for by their word and an item's kind is read as a word: a bare
// number is neither.
template <typename Group>
concept AsksForCommandGroup = requires(const SettingsContext* c, Group group) {
    GetCommandGroup(c, group);
};
static_assert(AsksForCommandGroup<CommandGroup>);
static_assert(!AsksForCommandGroup<int> && !AsksForCommandGroup<unsigned> &&
              !AsksForCommandGroup<std::size_t>);
static_assert(std::is_same_v<decltype(CommandItemView::kind), CommandItemKind> &&
              !std::is_convertible_v<CommandItemKind, std::uint64_t> &&
              !std::is_convertible_v<std::uint64_t, CommandItemKind>);

using Expander = int (*)(SettingsContext*, int, char*, std::int32_t*);

// The two passes of an expansion, as the output stream runs them: count, then write into a
// buffer of the counted length plus one byte.
struct Expansion {
    int countResult = 0;
    std::int32_t counted = -1;
    int writeResult = 0;
    std::int32_t written = -1;
    std::string text;
};

Expansion Expand(Expander expand, SettingsContext* context) {
    Expansion e;
    e.countResult = expand(context, 0, nullptr, &e.counted);
    if (e.countResult < 0 || e.counted <= 0) {
        return e;
    }
    std::vector<char> buffer(static_cast<std::size_t>(e.counted) + 1, '#');
    e.writeResult = expand(context, e.counted, buffer.data(), &e.written);
    e.text.assign(buffer.data(), static_cast<std::size_t>(std::max(e.written, 0)));
    return e;
}

// Job text made readable in failure messages.
std::string Shown(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
        } else {
            out += c;
        }
    }
    return out;
}

class CommandTextTest : public gryn::test::RenderContextTest {
  public:
    // The job text carries the date and time of printing: the clock stands still.
    void SetUp() override {
        machine.Set("Clock", "SystemTime", "2010-12-15 09:08:07");
        RenderContextTest::SetUp();
    }
    void SetText(std::uint16_t id, const std::string& text) {
        std::vector<char> bytes(512, 0);
        std::memcpy(bytes.data(), text.data(), std::min<std::size_t>(text.size(), 511));
        ASSERT_EQ(SetItemValue(context, FieldIdOf(id), reinterpret_cast<std::uint64_t>(bytes.data())), 1);
    }
    // The UI entry of a field in the context's compiled model (the item's own entry).
    UiEntry* EntryOf(std::uint16_t itemId) {
        for (UiEntry* e = context->model->header.entries; e; e = e->next) {
            if (e->itemId == itemId && e->aliasKey == 0) {
                return e;
            }
        }
        return nullptr;
    }
    // Replaces the device-font list of the settings with these rows.
    void SetDeviceFonts(const std::vector<std::pair<std::uint32_t, std::u16string>>& fonts) {
        std::vector<DeviceFontEntry> rows(fonts.size());
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            rows[i].fontId = fonts[i].first;
            std::copy_n(fonts[i].second.begin(),
                        std::min<std::size_t>(fonts[i].second.size(), kFontNameChars), rows[i].name);
        }
        std::uint32_t handle =
            static_cast<std::uint32_t>(GetItemOption(context, FieldId::vdmDeviceFont, nullptr));
        std::uint32_t size = 0;
        void* block = FindFontBlock(context, handle, &size);
        ASSERT_NE(block, nullptr);
        ASSERT_GE(size, rows.size() * sizeof(DeviceFontEntry));
        std::memcpy(block, rows.data(), rows.size() * sizeof(DeviceFontEntry));
        ASSERT_EQ(SetItemValue(context, FieldId::vdmDeviceFontNum, rows.size()), 1);
    }
};

// The lines of the driver and printer names and the date and time, under the test's clock.
#define SPECIAL_LINES                                                                                        \
    "@PJL SET GRYNDRIVERNAME = \"KESMO tallix Pro Q710 GRYN\" \r\n"                                          \
    "@PJL SET PRINTERNAME = \"GRYN Test Printer\" \r\n"                                                      \
    "@PJL SET DATE = \"2010/12/15\" \r\n"                                                                    \
    "@PJL SET TIME = \"09:08:07\" \r\n"
const char kSpecialLines[] = SPECIAL_LINES;
const char kDefaultJobStart[] =
    "\x1b%-12345X@PJL\r\n"
    "@PJL JOB\r\n" SPECIAL_LINES "@PJL SET JOBTYPE=NORMAL\r\n"
    "@PJL SET COPIES=1\r\n"
    "@PJL SET PAPER=A4\r\n"
    "@PJL SET ORIENTATION=PORTRAIT\r\n"
    "@PJL SET TRAY=ALL\r\n"
    "@PJL SET MEDIATYPE=PLAIN\r\n"
    "@PJL SET OUTBIN=UPPER\r\n"
    "@PJL SET COLORSELECT=COLOR\r\n"
    "@PJL SET RENDERMODE=COLOR\r\n"
    "@PJL SET RESOLUTION=600\r\n"
    "@PJL SET EDGETOEDGE=OFF\r\n"
    "@PJL SET ECONOMODE=OFF\r\n"
    "@PJL SET DUPLEX=OFF\r\n"
    "@PJL SET NUP=OFF\r\n"
    "@PJL SET COLLATE=OFF\r\n"
    "@PJL SET STAPLE=OFF\r\n"
    "@PJL SET PUNCH=OFF\r\n"
    "@PJL SET TRUETYPE=SUBSTITUTE\r\n"
    "@PJL SET SUBFONTTABLE = \"Arial+Sans/Arial Narrow+Sans/Times New Roman+Roman/Courier New+Courier/"
    "Symbol+Symbol/Wingdings+Dingbats\" \r\n"
    "@PJL SET DEVFONTID = \"1+Courier/2+Courier Bold/3+Roman/4+Roman Bold/5+Roman Italic/6+Sans/"
    "7+Sans Bold/8+Sans Italic/9+Letter Gothic/10+Line Printer/11+Symbol/12+Dingbats/13+OCR-A/14+OCR-B\" \r\n"
    "@PJL ENTER LANGUAGE=VPDL\r\n";
// The two font lines of the default job text.
const char kSubFontTableLine[] =
    "@PJL SET SUBFONTTABLE = \"Arial+Sans/Arial Narrow+Sans/Times New Roman+Roman/Courier New+Courier/"
    "Symbol+Symbol/Wingdings+Dingbats\" \r\n";
const char kDevFontIdLine[] =
    "@PJL SET DEVFONTID = \"1+Courier/2+Courier Bold/3+Roman/4+Roman Bold/5+Roman Italic/6+Sans/"
    "7+Sans Bold/8+Sans Italic/9+Letter Gothic/10+Line Printer/11+Symbol/12+Dingbats/13+OCR-A/14+OCR-B\" "
    "\r\n";

TEST_F(CommandTextTest, DefaultSettingsGiveTheJobAndPageTexts) {
    struct Case {
        const char* group;
        Expander expand;
        std::string expected;
    };
    const Case cases[] = {
        {"JobStart", GrExpandJobStartCommands, kDefaultJobStart},
        {"PageStart", GrExpandPageStartCommands,
         "\x1b[PAGE PAPER=A4 TRAY=ALL ORIENT=PORTRAIT MEDIA=PLAIN SIDES=1]\r\n"},
        {"PageEnd", GrExpandPageEndCommands, "\x1b[ENDPAGE]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Expansion e = Expand(c.expand, context);
        EXPECT_EQ(e.countResult, 1);
        EXPECT_EQ(e.writeResult, 0);
        EXPECT_EQ(e.counted, static_cast<std::int32_t>(c.expected.size()));
        EXPECT_EQ(e.written, e.counted);
        EXPECT_EQ(e.text, c.expected) << Shown(e.text);
    }
}

BOOL AppendWrite(void* job, const void* bytes, DWORD count, DWORD* written) {
    static_cast<std::string*>(job)->append(static_cast<const char*>(bytes), count);
    *written = count;
    return TRUE;
}

// The three command groups reach the output as frames: the job text, the page-start text with the
// empty frame the display list follows, and the page-end text, each length the text's own.
TEST_F(CommandTextTest, CommandGroupsBecomeTheirFrames) {
    auto pdev = std::make_unique<RenderPdev>();
    std::memset(pdev.get(), 0, sizeof(RenderPdev));
    pdev->pool = GrCreatePool();
    ASSERT_NE(pdev->pool, nullptr);
    std::string out;
    OutputStream& stream = pdev->stream;
    stream.owner = pdev.get();
    stream.library = reinterpret_cast<HMODULE>(&out); // any non-null module
    stream.job = &out;
    stream.write = AppendWrite;
    GrStreamReset(&stream);

    EXPECT_EQ(GrJobStartBlock(&stream, context), 1);
    EXPECT_EQ(GrPageStartBlock(&stream, context), 1);
    EXPECT_EQ(GrPageEndBlock(&stream, context), 1);
    const std::string pageStart = "\x1b[PAGE PAPER=A4 TRAY=ALL ORIENT=PORTRAIT MEDIA=PLAIN SIDES=1]\r\n";
    const std::string pageEnd = "\x1b[ENDPAGE]\r\n";
    auto header = [](char type, std::size_t length) {
        std::string h{type, 0, 0, 0};
        for (int i = 0; i < 4; ++i) {
            h += static_cast<char>(length >> (8 * i));
        }
        return h;
    };
    const std::string jobStart = kDefaultJobStart;
    EXPECT_EQ(out, header('\xF3', jobStart.size()) + jobStart + header('\xF4', pageStart.size()) + pageStart +
                       header('\xF0', 0) + header('\xF1', pageEnd.size()) + pageEnd);
    EXPECT_EQ(pdev->stateFlags & kPdevJobFailed, 0u);
    GrDestroyPool(pdev->pool);
}

// Each construct of the job-start group: a setting changed and the job text it gives, written as
// the run of the default text that changes and what that run becomes; the whole text is compared.
// The command language has no loops; the repeated parts are the lists the font lines walk.
TEST_F(CommandTextTest, EachConstructWritesItsText) {
    struct Case {
        const char* what;
        std::function<void(CommandTextTest&)> change;
        std::string run;     // a run of the default job text (found once)
        std::string becomes; // what the run reads after the change
    };
    const Case cases[] = {
        {"literals; the Else list of a chain when no condition holds; an option without text "
         "(print size) writes neither text nor affixes; special items (printer name, time) write "
         "their own lines",
         [](CommandTextTest&) {}, std::string("@PJL JOB\r\n") + kSpecialLines + "@PJL SET JOBTYPE=NORMAL\r\n",
         std::string("@PJL JOB\r\n") + kSpecialLines + "@PJL SET JOBTYPE=NORMAL\r\n"},
        {"condition true: the first list, a PickOne option and an 8-bit text between affixes",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmPrnMethod, 55);
             t.SetText(FieldNumber(FieldId::vdmUserID), "ALICE");
         },
         "@PJL SET JOBTYPE=NORMAL\r\n", "@PJL SET JOBTYPE=PROOF\r\n@PJL SET USERID=\"ALICE\"\r\n"},
        {"ElseIf: the second condition's list",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmPrnMethod, 57);
             t.SetText(FieldNumber(FieldId::vdmUserID), "BOB");
             t.SetText(FieldNumber(FieldId::vdmJOBPassword), "1234");
         },
         "@PJL SET JOBTYPE=NORMAL\r\n",
         "@PJL SET JOBTYPE=SECURITY\r\n@PJL SET USERID=\"BOB\"\r\n@PJL SET PASSWORD=\"1234\"\r\n"},
        {"ElseIf of an ElseIf: the third list, with the item's alternative entry and its own affixes",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmPrnMethod, 56);
             t.SetText(FieldNumber(FieldId::vdmUserID), "DAVE");
         },
         "@PJL SET JOBTYPE=NORMAL\r\n",
         "@PJL SET JOBTYPE=STORED\r\n@PJL SET USERID=\"DAVE\"\r\n@PJL SET FOLDER=\"DAVE\"\r\n"},
        {"text setting with an empty text: neither text nor affixes",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmPrnMethod, 55); },
         "@PJL SET JOBTYPE=NORMAL\r\n", "@PJL SET JOBTYPE=PROOF\r\n"},
        {"text set by the application",
         [](CommandTextTest& t) { t.SetText(FieldNumber(FieldId::vdmOwnerName), "Carol"); },
         "@PJL SET JOBTYPE=NORMAL\r\n@PJL SET COPIES=1\r\n",
         "@PJL SET JOBTYPE=NORMAL\r\n@PJL SET OWNER = \"Carol\" \r\n@PJL SET COPIES=1\r\n"},
        {"numeric value, factor 1/1",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::dmCopies, 42); }, "@PJL SET COPIES=1\r\n",
         "@PJL SET COPIES=42\r\n"},
        {"condition without Else, true: a numeric value through its factor (percent in tenths)",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmFuncSelectScale, 1);
             SetItemValue(t.context, FieldId::vdmScaleH, 150);
         },
         "@PJL SET COPIES=1\r\n", "@PJL SET COPIES=1\r\n@PJL SET SCALE=1500\r\n"},
        {"paper option (PickPage)",
         [](CommandTextTest& t) { SetItemOption(t.context, FieldId::dmPaperSize, 40); },
         "@PJL SET PAPER=A4\r\n", "@PJL SET PAPER=A3\r\n"},
        {"PickOne option with its text",
         [](CommandTextTest& t) { SetItemOption(t.context, FieldId::vdmOutPaperSize, 41); },
         "@PJL SET PAPER=A4\r\n", "@PJL SET PAPER=A4\r\n@PJL SET FITTOPAPER=A4\r\n"},
        {"tray option (PickSlot)",
         [](CommandTextTest& t) { SetItemOption(t.context, FieldId::dmDefaultSource, 3); },
         "@PJL SET TRAY=ALL\r\n", "@PJL SET TRAY=TRAY2\r\n"},
        {"an identity entry: the option of the entry it stands for, between its own affixes",
         [](CommandTextTest& t) { SetItemOption(t.context, FieldId::dmColor, 39); },
         "@PJL SET COLORSELECT=COLOR\r\n@PJL SET RENDERMODE=COLOR\r\n",
         "@PJL SET COLORSELECT=MONO\r\n@PJL SET RENDERMODE=MONO\r\n"},
        {"condition with Else, true: the first list",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmFuncSelectTonerSave, 1); },
         "@PJL SET ECONOMODE=OFF\r\n", "@PJL SET ECONOMODE=ON\r\n@PJL SET ECONOLEVEL=1\r\n"},
        {"Boolean true text, and the condition without Else it opens",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmFuncSelectDuplex, 1); },
         "@PJL SET DUPLEX=OFF\r\n", "@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LEFT\r\n"},
        {"Boolean false text inside a condition's first list",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmFuncSelectNup, 1); },
         "@PJL SET NUP=OFF\r\n", "@PJL SET NUP=2IN1P1\r\n@PJL SET NUPENCLOSURE=OFF\r\n"},
        {"nested blocks: the outer condition holds, the first inner one too, the second takes its Else",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmOutputOptionTypeFin2000, 1);
             SetItemValue(t.context, FieldId::vdmFuncSelectStaple, 1);
         },
         "@PJL SET STAPLE=OFF\r\n@PJL SET PUNCH=OFF\r\n",
         "@PJL SET STAPLE=LEFTTOPSLANT\r\n@PJL SET PUNCH=OFF\r\n"},
        {"nested blocks: the second inner condition holds",
         [](CommandTextTest& t) {
             SetItemValue(t.context, FieldId::vdmOutputOptionTypeFin2000, 1);
             SetItemValue(t.context, FieldId::vdmFuncSelectPunch, 1);
         },
         "@PJL SET STAPLE=OFF\r\n@PJL SET PUNCH=OFF\r\n", "@PJL SET STAPLE=OFF\r\n@PJL SET PUNCH=LEFT\r\n"},
        {"condition without Else, false then true",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmFuncSelectCover, 1); },
         "@PJL SET PUNCH=OFF\r\n", "@PJL SET PUNCH=OFF\r\n@PJL SET COVERTRAY=MANUAL\r\n"},
        {"font table option without font pairs: its text and no substitution line",
         [](CommandTextTest& t) { SetItemOption(t.context, FieldId::vdmTTFont, 2284); },
         "@PJL SET TRUETYPE=SUBSTITUTE\r\n" + std::string(kSubFontTableLine), "@PJL SET TRUETYPE=AUTO\r\n"},
        {"font table option with pairs but an empty substitution table: no substitution line",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmFontTableNum, 0); },
         "@PJL SET TRUETYPE=SUBSTITUTE\r\n" + std::string(kSubFontTableLine),
         "@PJL SET TRUETYPE=SUBSTITUTE\r\n"},
        {"device fonts with an invalid id passed over",
         [](CommandTextTest& t) {
             t.SetDeviceFonts({{0xFFFF, u"Gone"}, {5, u"Alpha"}, {0xFFFF, u"X"}, {12, u"Beta"}});
         },
         kDevFontIdLine, "@PJL SET DEVFONTID = \"5+Alpha/12+Beta\" \r\n"},
        {"device fonts all invalid: no line at all",
         [](CommandTextTest& t) {
             t.SetDeviceFonts({{0xFFFF, u"Gone"}, {0xFFFF, u"Also"}});
         },
         kDevFontIdLine, ""},
        {"device font count 0: no line",
         [](CommandTextTest& t) { SetItemValue(t.context, FieldId::vdmDeviceFontNum, 0); }, kDevFontIdLine,
         ""},
    };
    const std::string defaults = kDefaultJobStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t at = defaults.find(c.run);
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(defaults.find(c.run, at + 1), std::string::npos);
        std::string expected = defaults;
        expected.replace(at, c.run.size(), c.becomes);

        DestroyContextEx(context, ReleaseType::kDestroy);
        context = CreateContext(printer, printer, nullptr, ContextKind::kRenderingRequest);
        ASSERT_NE(context, nullptr);
        c.change(*this);
        Expansion e = Expand(GrExpandJobStartCommands, context);
        EXPECT_EQ(e.countResult, 1);
        EXPECT_EQ(e.writeResult, 0);
        EXPECT_EQ(e.written, e.counted);
        EXPECT_EQ(e.text, expected) << Shown(e.text);
    }
}

// Texts from outside the model reach the job sanitized, one byte for one, so that the count and
// the write pass agree and a quoted PJL value can neither end early nor add a command.
TEST_F(CommandTextTest, OutsideTextsAreSanitizedAlikeInBothPasses) {
    SetItemValue(context, FieldId::vdmPrnMethod, 55);
    SetText(FieldNumber(FieldId::vdmUserID), "a\"\r\n@P\x7f\x01");
    SetText(FieldNumber(FieldId::vdmOwnerName), "x\" \r\n@PJL RDYMSG");
    SetDeviceFonts({{7, u"Q\"uote\r\n@PJL"}});
    Expansion e = Expand(GrExpandJobStartCommands, context);
    EXPECT_EQ(e.countResult, 1);
    EXPECT_EQ(e.writeResult, 0);
    EXPECT_EQ(e.written, e.counted);
    EXPECT_NE(e.text.find("@PJL SET USERID=\"a'  @P  \"\r\n"), std::string::npos) << Shown(e.text);
    EXPECT_NE(e.text.find("@PJL SET OWNER = \"x'   @PJL RDYMSG\" \r\n"), std::string::npos) << Shown(e.text);
    EXPECT_NE(e.text.find("@PJL SET DEVFONTID = \"7+Q'uote  @PJL\" \r\n"), std::string::npos)
        << Shown(e.text);
    // Every line of the job text is one of the model's commands.
    std::size_t lines = 0;
    for (std::size_t at = e.text.find("\r\n"); at != std::string::npos; at = e.text.find("\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, std::count(e.text.begin(), e.text.end(), '\n'));
    EXPECT_EQ(std::count(e.text.begin(), e.text.end(), '\n'), 29) << Shown(e.text);
}

// A text that fills its field's place without a terminator ends with the place, not in the field
// that follows it.
TEST_F(CommandTextTest, TextFillingItsPlaceEndsThere) {
    SetItemValue(context, FieldId::vdmPrnMethod, 55);
    SetText(FieldNumber(FieldId::vdmUserCode), "SECRET");
    SetText(FieldNumber(FieldId::vdmUserID), "ABCDEFGHI");
    Expansion e = Expand(GrExpandJobStartCommands, context);
    EXPECT_EQ(e.written, e.counted);
    EXPECT_NE(e.text.find("@PJL SET USERID=\"ABCDEFGHI\"\r\n"), std::string::npos) << Shown(e.text);
    EXPECT_EQ(e.text.find("SECRET"), std::string::npos) << Shown(e.text);
}

// A PJL SET line whose name or value holds a control byte is refused whole, alike in the count
// and the write pass; a plain line is written as it stands.
TEST(PjlSetLine, ControlBytesRefuseTheLine) {
    struct Case {
        const char* name;
        const char* value;
        std::string expected;
    };
    const Case cases[] = {
        {"CHAPTERPAGE1", "COPY", "@PJL SET CHAPTERPAGE1 = COPY \r\n"},
        {"CHAPTERPAGE1", "COPY\r\n@PJL SET COPIES=99", ""},
        {"CHAPTERPAGE1", "A\tB", ""},
        {"CHAPTERPAGE1", "A\x7f", ""},
        {"CHAPTER\nPAGE1", "COPY", ""},
        {"CHAPTERPAGE1", nullptr, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = c.value ? c.value : "(none)";
        JobTextSink counting;
        GrWritePjlSetLine(c.name, c.value, counting);
        char buffer[64] = {};
        JobTextSink writing(buffer, sizeof buffer - 1);
        GrWritePjlSetLine(c.name, c.value, writing);
        EXPECT_EQ(std::string(buffer, writing.Position()), c.expected) << shown;
        EXPECT_EQ(counting.Position(), writing.Position()) << shown;
        EXPECT_FALSE(writing.Failed());
    }
}

TEST(JobTextSanitizer, ControlBytesBlankQuotesApostropheOthersKept) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const char expected = b < 0x20 || b == 0x7F ? ' ' : b == '"' ? '\'' : c;
        EXPECT_EQ(SanitizeJobTextByte(c), expected) << b;
    }
}

// Font names in code page 932: converted, cut at 32 bytes without splitting a double-byte
// character, and the two passes agree.
TEST_F(CommandTextTest, DoubleByteNamesAreCutOnCharacterBoundaries) {
    machine.Set("System", "AnsiCodePage", "932");
    struct Case {
        const char* what;
        std::u16string name;
        std::string expected;
    };
    // U+3042 (HIRAGANA A) is 0x82 0xA0 in code page 932.
    const std::string a = "\x82\xa0";
    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += a;
    }
    const Case cases[] = {
        {"20 double-byte characters: the first 16", std::u16string(20, u'\u3042'), sixteen},
        {"one byte then 16 double-byte: 31 bytes", u"A" + std::u16string(16, u'\u3042'),
         "A" + sixteen.substr(0, 30)},
        {"mixed, short", u"Mincho \u3042", "Mincho " + a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[33];
        EXPECT_EQ(GrAnsiText(reinterpret_cast<LPCWSTR>(c.name.c_str()), out, 32), c.expected.size());
        EXPECT_EQ(std::string(out), c.expected);
        SetDeviceFonts({{3, c.name}});
        Expansion e = Expand(GrExpandJobStartCommands, context);
        EXPECT_EQ(e.written, e.counted);
        EXPECT_NE(e.text.find("@PJL SET DEVFONTID = \"3+" + c.expected + "\" \r\n"), std::string::npos)
            << Shown(e.text);
    }
}

// The write pass holds to the capacity it is given: a text longer than it fails the expansion
// and nothing lands past the capacity.
TEST_F(CommandTextTest, WritePassNeverPassesItsCapacity) {
    std::int32_t counted = 0;
    ASSERT_EQ(GrExpandJobStartCommands(context, 0, nullptr, &counted), 1);
    // Settings that changed between the passes make the text longer than counted.
    SetItemValue(context, FieldId::dmCopies, 999);
    std::vector<char> buffer(static_cast<std::size_t>(counted) + 16, '#');
    std::int32_t written = -1;
    EXPECT_EQ(GrExpandJobStartCommands(context, counted, buffer.data(), &written), -1);
    EXPECT_LE(written, counted);
    EXPECT_TRUE(std::all_of(buffer.begin() + counted + 1, buffer.end(), [](char c) { return c == '#'; }));
    // A capacity of 10 stops in the second literal.
    std::fill(buffer.begin(), buffer.end(), '#');
    EXPECT_EQ(GrExpandJobStartCommands(context, 10, buffer.data(), &written), -1);
    EXPECT_TRUE(std::all_of(buffer.begin() + 11, buffer.end(), [](char c) { return c == '#'; }));
    // A negative capacity writes nothing.
    EXPECT_EQ(GrExpandJobStartCommands(context, -5, buffer.data(), &written), -1);
    EXPECT_EQ(written, 0);
}

// Changes to the compiled model, put back when the test ends.
class CommandTextModelTest : public CommandTextTest {
  public:
    // The patches are undone last first, so a place patched twice gets its first value back (the
    // compiled model is shared with the contexts of later tests in the process).
    void TearDown() override {
        for (auto restore = restores.rbegin(); restore != restores.rend(); ++restore) {
            (*restore)();
        }
        CommandTextTest::TearDown();
    }
    template <class T> void Patch(T& place, T value) {
        T old = place;
        place = value;
        restores.push_back([&place, old] { place = old; });
    }
    std::vector<std::function<void()>> restores;
};

TEST_F(CommandTextModelTest, NumericDivisorZeroWritesNothing) {
    UiEntry* copies = EntryOf(FieldNumber(FieldId::dmCopies));
    ASSERT_NE(copies, nullptr);
    auto* record = static_cast<NumericValueRecord*>(copies->options);
    Patch(record->number1, std::int16_t{0});
    Expansion e = Expand(GrExpandJobStartCommands, context);
    EXPECT_EQ(e.countResult, 1);
    EXPECT_EQ(e.written, e.counted);
    EXPECT_NE(e.text.find("@PJL SET JOBTYPE=NORMAL\r\n@PJL SET PAPER=A4\r\n"), std::string::npos)
        << Shown(e.text);
}

TEST_F(CommandTextModelTest, NumericFactorTruncates) {
    UiEntry* copies = EntryOf(FieldNumber(FieldId::dmCopies));
    ASSERT_NE(copies, nullptr);
    auto* record = static_cast<NumericValueRecord*>(copies->options);
    Patch(record->lead, std::int16_t{10});
    Patch(record->number1, std::int16_t{3});
    SetItemValue(context, FieldId::dmCopies, 7);
    Expansion e = Expand(GrExpandJobStartCommands, context);
    EXPECT_NE(e.text.find("@PJL SET COPIES=23\r\n"), std::string::npos) << Shown(e.text);
}

// Formatter forms that the example model does not use, made by changing its compiled entries:
// each change and the run of the default job text it turns into what.
TEST_F(CommandTextModelTest, FormsOnlyAnEntryChangeGives) {
    struct Case {
        const char* what;
        std::function<void(CommandTextModelTest&)> change;
        std::string run;
        std::string becomes;
    };
    const Case cases[] = {
        {"an entry marked as writing no text (numeric)",
         [](CommandTextModelTest& t) {
             UiEntry* e = t.EntryOf(FieldNumber(FieldId::dmCopies));
             t.Patch(e->typeWord, static_cast<std::uint16_t>(e->typeWord | kUiTypeUnknown));
         },
         "@PJL SET COPIES=1\r\n", ""},
        {"an entry marked as writing no text (font table): no substitution line either",
         [](CommandTextModelTest& t) {
             UiEntry* e = t.EntryOf(FieldNumber(FieldId::vdmTTFont));
             t.Patch(e->typeWord, static_cast<std::uint16_t>(e->typeWord | kUiTypeUnknown));
         },
         "@PJL SET TRUETYPE=SUBSTITUTE\r\n" + std::string(kSubFontTableLine), ""},
        {"Boolean without the text of its value: no text, no affixes",
         [](CommandTextModelTest& t) {
             auto* record = static_cast<BooleanValueRecord*>(
                 t.EntryOf(FieldNumber(FieldId::vdmFuncSelectDuplex))->options);
             t.Patch(record->falseText, static_cast<char*>(nullptr));
         },
         "@PJL SET DUPLEX=OFF\r\n", ""},
        {"Boolean without a value record",
         [](CommandTextModelTest& t) {
             t.Patch(t.EntryOf(FieldNumber(FieldId::vdmFuncSelectDuplex))->options,
                     static_cast<void*>(nullptr));
         },
         "@PJL SET DUPLEX=OFF\r\n", ""},
        {"UTF-16 text converted to the code page, when no routine of its own takes the field",
         [](CommandTextModelTest& t) {
             FieldDescriptor* name = FindField(t.context, FieldId::dmDeviceName);
             t.Patch(name->specialKind, decltype(name->specialKind){0});
             std::u16string text(32, u'\0');
             text.replace(0, 9, u"B\u00fcro \"2\"");
             ASSERT_EQ(
                 SetItemValue(t.context, FieldId::dmDeviceName, reinterpret_cast<std::uint64_t>(text.data())),
                 1);
         },
         std::string("@PJL JOB\r\n") + kSpecialLines,
         "@PJL JOB\r\n@PJL SET PRINTERNAME = B\xfcro '2' \r\n@PJL SET DATE = \"2010/12/15\" \r\n"
         "@PJL SET TIME = \"09:08:07\" \r\n"},
    };
    const std::string defaults = kDefaultJobStart;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t at = defaults.find(c.run);
        ASSERT_NE(at, std::string::npos);
        std::string expected = defaults;
        expected.replace(at, c.run.size(), c.becomes);
        c.change(*this);
        Expansion e = Expand(GrExpandJobStartCommands, context);
        EXPECT_EQ(e.countResult, 1);
        EXPECT_EQ(e.writeResult, 0);
        EXPECT_EQ(e.written, e.counted);
        EXPECT_EQ(e.text, expected) << Shown(e.text);
        for (auto& restore : restores) {
            restore();
        }
        restores.clear();
    }
}

TEST_F(CommandTextModelTest, MissingGroupsAndFailedItems) {
    auto& header = const_cast<ModelDescHeader&>(context->model->header);
    // No PageStart group: nothing, and no failure.
    Patch(header.commandGroups[CommandGroupSlot(CommandGroup::kPageStart)],
          static_cast<CommandBlock*>(nullptr));
    Expansion e = Expand(GrExpandPageStartCommands, context);
    EXPECT_EQ(e.countResult, 0);
    EXPECT_EQ(e.counted, 0);
    // An option item whose key has no field: the whole group fails in both passes.
    CommandElement* item = header.commandGroups[CommandGroupSlot(CommandGroup::kJobStart)]->first;
    while (item && item->kind != kElementOptionCommand) {
        item = item->next;
    }
    ASSERT_NE(item, nullptr);
    Patch(item->payload.item.key, std::int16_t{0x7FF0});
    std::int32_t length = -1;
    EXPECT_EQ(GrExpandJobStartCommands(context, 0, nullptr, &length), -1);
    std::vector<char> buffer(4096, '#');
    EXPECT_EQ(GrExpandJobStartCommands(context, 4095, buffer.data(), &length), -1);
    // An item of an unknown kind fails the group too.
    Patch(item->payload.item.key,
          header.commandGroups[CommandGroupSlot(CommandGroup::kJobStart)]->first->payload.item.key);
    Patch(item->kind, std::uint64_t{9});
    EXPECT_EQ(GrExpandJobStartCommands(context, 0, nullptr, &length), -1);
}

} // namespace
