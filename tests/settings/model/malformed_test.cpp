// Hostile descriptions: truncated, random and oversized inputs never crash the reader or the
// compilers; they give a failed parse or drop the statements they break.
#include "desc_fixture.h"
#include "machine_fixture.h"

#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"
#include "settings/model/rule_compiler.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// A small description using every kind of statement.
const char kSmallModel[] =
    "*% A small model for truncation tests\r\n"
    "*FileVersion: \"6.62\"\r\n"
    "*UIResDLLName: \"PRNUI1us.DLL\"\r\n"
    "*OpenUI *VPD_IDC_BASIC_CHOICE_ORIENTATION: PickOne\r\n"
    "*DefaultVPD_IDC_BASIC_CHOICE_ORIENTATION: DMORIENT_PORTRAIT\r\n"
    "*VPD_IDC_BASIC_CHOICE_ORIENTATION DMORIENT_PORTRAIT: \"@PJL SET ORIENTATION=PORTRAIT<0D0A>\"\r\n"
    "*VPD_IDC_BASIC_CHOICE_ORIENTATION DMORIENT_LANDSCAPE: \"@PJL SET ORIENTATION=LANDSCAPE<0D0A>\"\r\n"
    "*OptionCommand: { \"\" \"\" }\r\n"
    "*CloseUI: *VPD_IDC_BASIC_CHOICE_ORIENTATION\r\n"
    "*Judge 1=IsLandscape: VPD_IDC_BASIC_CHOICE_ORIENTATION == DMORIENT_LANDSCAPE\r\n"
    "*Judge 2: (IsLandscape) && (VPD_IDC_BASIC_CHOICE_ORIENTATION != 0)\r\n"
    "*Action 1: { VPD_IDC_BASIC_CHOICE_ORIENTATION Default }\r\n"
    "*Transact 1: { Judge1 Action1 }\r\n"
    "*Exclusive: { VPD_IDC_BASIC_CHOICE_ORIENTATION NULL NULL NULL NULL Transact1 NULL NULL }\r\n"
    "*CommandString 1: \"<1B>%-12345X@PJL<0D0A>\"\r\n"
    "*CommandGroup: JobStart {\r\n"
    "  Type: StringType 1\r\n"
    "  Command: Judge1 { Type: GroupType *VPD_IDC_BASIC_CHOICE_ORIENTATION }\r\n"
    "  ElseIf: Judge2 { Type: FontType }\r\n"
    "  Else { Type: StringType 1 }\r\n"
    "}\r\n";

void ParseAndDump(const std::string& bytes) {
    std::vector<DescWarning> warnings;
    DescParseOptions options{&warnings};
    DescParseContext* parse = DescParseBuffer(bytes.data(), bytes.size(), &options);
    if (parse) {
        std::string dump = DumpParsedModel(parse, &warnings);
        EXPECT_FALSE(dump.empty());
        DescFreeParse(parse);
    }
}

} // namespace

TEST(MalformedModelTest, TruncatedAtEveryByte) {
    gryn::test::TempMachine machine;
    std::string full(kSmallModel);
    for (std::size_t n = 0; n <= full.size(); ++n) {
        ParseAndDump(full.substr(0, n));
    }
    // The whole model parses.
    DescParseContext* parse = DescParseBuffer(full.data(), full.size());
    ASSERT_NE(parse, nullptr);
    DescFreeParse(parse);
}

TEST(MalformedModelTest, RandomBytesAndMutations) {
    gryn::test::TempMachine machine;
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        std::string bytes(static_cast<std::size_t>(random() % 2048), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random() & 0xFF);
        }
        ParseAndDump(bytes);
    }
    const std::string full(kSmallModel);
    const char interesting[] = "*:{}()\"%<>\r\n =!&|0123456789AZaz\x82\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = full;
        for (int k = 0; k < 4; ++k) {
            bytes[random() % bytes.size()] = interesting[random() % (sizeof(interesting) - 1)];
        }
        ParseAndDump(bytes);
    }
}

TEST(MalformedModelTest, VeryLongLinesAndDeepNesting) {
    gryn::test::TempMachine machine;
    ParseAndDump("*FileVersion: \"" + std::string(200000, 'x') + "\"\r\n");
    ParseAndDump("*Judge 1: " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\r\n");
    ParseAndDump("*Judge 1: " + std::string(100000, '!') + "\r\n");
    ParseAndDump("*CommandGroup: JobStart " + std::string(3000, '{') + std::string(3000, '}') + "\r\n");
    std::string nested = "*CommandGroup: JobStart {";
    for (int i = 0; i < 2000; ++i) {
        nested += " Command: Judge1 {";
    }
    nested += " Type: FontType " + std::string(2001, '}') + "\r\n";
    ParseAndDump(nested);
    ParseAndDump("*Exclusive: {" + std::string(100000, ' ') + "VPD_x }\r\n");
    ParseAndDump(std::string(100000, '*') + "\r\n");
    ParseAndDump(
        "*OpenUI *VPD_IDC_BASIC_CHOICE_ORIENTATION: PickOne\r\n*VPD_IDC_BASIC_CHOICE_ORIENTATION: IDList {" +
        std::string(50000, '{') + "\r\n");
}

namespace {

// The cells of a Judge program as "kind:value" words, end cell included.
std::string CellsText(const JudgeRecord* judge) {
    std::string text;
    for (std::uint32_t i = 0; judge && i < judge->byteLength / sizeof(JudgeCell); ++i) {
        text += std::to_string(judge->program[i].kind) + ":" + std::to_string(judge->program[i].value) + " ";
    }
    return text;
}

constexpr char kJudgeHead[] = "*OpenUI *VPD_vdmBiDirect: Boolean\r\n"
                              "*VPD_vdmBiDirect True: \"on\"\r\n"
                              "*CloseUI: *VPD_vdmBiDirect\r\n";

} // namespace

// A chain of 20,000 Judges each naming the one before reads in time linear in its length: every
// one holds the first one's program. A name or number declared again keeps naming its first
// declaration, also when the chain has grown the lookups many times over.
TEST(MalformedModelTest, LongChainOfJudgesNamingTheOneBefore) {
    gryn::test::TempMachine machine;
    constexpr int kChain = 20000;
    std::string text = kJudgeHead;
    text += "*Judge 1=J1: VPD_vdmBiDirect == 1\r\n";
    for (int k = 2; k <= kChain; ++k) {
        text +=
            "*Judge " + std::to_string(k) + "=J" + std::to_string(k) + ": J" + std::to_string(k - 1) + "\r\n";
    }
    text += "*Judge 1=Again: VPD_vdmBiDirect == 7\r\n"
            "*Judge 20001=J5: VPD_vdmBiDirect == 8\r\n"
            "*Judge 20002=Last: J5\r\n";
    gryn::test::ParsePtr parse = gryn::test::ParseText(text);
    ASSERT_NE(parse, nullptr);
    const JudgeRecord* first = parse->judges;
    ASSERT_NE(first, nullptr);
    const std::string program = CellsText(first);
    int count = 0;
    int differing = 0;
    for (const JudgeRecord* judge = first; judge; judge = judge->next) {
        ++count;
        bool own = judge->number == 20001 || (judge->number == 1 && judge != first);
        differing += own == (CellsText(judge) == program) ? 1 : 0;
    }
    EXPECT_EQ(count, kChain + 3);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(FindJudgeByNumber(parse.get(), 1), first);
    EXPECT_EQ(CellsText(FindJudgeByNumber(parse.get(), 20002)), program);
    EXPECT_EQ(FindJudgeByNumber(parse.get(), kChain)->number, kChain);
}

// Judges that copy a long program again and again would grow the parse with the square of the
// statements: once all the programs together would pass their total, the parse fails (no block
// could hold them). Judge 16 holds the longest program (2^16 cells) and each of the others 300
// copies it.
TEST(MalformedModelTest, JudgesCopiedPastTheTotalOfAllProgramsFailTheParse) {
    gryn::test::TempMachine machine;
    std::string text = kJudgeHead;
    text += "*Judge 1=J1: VPD_vdmBiDirect\r\n";
    for (int k = 2; k <= 16; ++k) {
        std::string previous = "J" + std::to_string(k - 1);
        text += "*Judge " + std::to_string(k) + "=J" + std::to_string(k) + ": " + previous + " && " +
                previous + "\r\n";
    }
    auto copies = [](int count) {
        std::string lines;
        for (int k = 17; k < 17 + count; ++k) {
            lines += "*Judge " + std::to_string(k) + ": J16\r\n";
        }
        return lines;
    };
    gryn::test::ParsePtr fits = gryn::test::ParseText(text + copies(150));
    ASSERT_NE(fits, nullptr);
    ASSERT_NE(FindJudgeByNumber(fits.get(), 166), nullptr);
    EXPECT_EQ(FindJudgeByNumber(fits.get(), 166)->byteLength, kMaxRuleCells * sizeof(JudgeCell));
    fits.reset();
    EXPECT_EQ(gryn::test::ParseText(text + copies(300)), nullptr);
}
