// Hostile descriptions: truncated, random and oversized inputs never crash the reader or the
// compilers; they give a failed parse or drop the statements they break.
#include "machine_fixture.h"

#include "settings/model/desc_reader.h"
#include "settings/model/model_dump.h"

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
