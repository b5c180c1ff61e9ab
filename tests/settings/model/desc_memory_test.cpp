// Memory of a parse: every allocation failing in turn gives no model and leaks nothing, every
// record kind the context can hold is freed once, and hostile texts never crash the reader.
#include "desc_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "settings/core/environment.h"
#include "settings/model/desc_reader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Allocation failure injection: while armed, the allocation numbered failAt fails.
int g_failAt = 0;
// Counts allocations only while a failure is armed. It is not reset by the allocator, so a test
// must set it to 0 before arming.
int g_calls = 0;

} // namespace

// Stands in front of the platform's GlobalAlloc for this test program (the engine allocates every
// record with it); unarmed it only passes the call on.
extern "C" HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    using Alloc = HGLOBAL (*)(UINT, SIZE_T);
    // Looks up the next definition of the function after this program's own; calling it by name
    // would enter this function again without end. The static keeps the address, so the lookup is
    // done on the first call only.
    static Alloc real = reinterpret_cast<Alloc>(dlsym(RTLD_NEXT, "GlobalAlloc"));
    // The order of the tests matters: with g_failAt at 0 the counter is not touched. Exactly one
    // call fails, the one whose number equals g_failAt, and later calls succeed again, so each
    // round meets a single failure at a known place.
    if (g_failAt > 0 && ++g_calls == g_failAt) {
        return nullptr;
    }
    return real(flags, bytes);
}

namespace {

using gryn::test::EntriesOf;
using gryn::test::ParseText;

// A description with every kind of record the reader builds, shared lists included.
const char kRichDescription[] =
    "*FileVersion: 1.0\n"
    "*UIResDLLName: \"PRNUI.DLL\"\n"
    "*DuzDepDLLName: \"DUZ.DLL\"\n"
    "*OpenUI *VPD_vdmVovEvozir: PickOne\n"
    "*DefaultVPD_vdmVovEvozir: VDMVOVEVOZIR_VOVEVOZIR\n"
    "*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"off\"\n"
    "*VPD_vdmVovEvozir: IDList { VDMVOVEVOZIR_VOVEVOZIR {VDMVOVEVOZIR_CORVANTA2 \"c\"} }\n"
    "*CloseUI: *VPD_vdmVovEvozir\n"
    "*OpenUI *VPD_vdmVovEvozir 2: PickOne\n"
    "*VPD_vdmVovEvozir VDMVOVEVOZIR_JBPASS: \"j\"\n"
    "*CloseUI: *VPD_vdmVovEvozir\n"
    "*OpenUI *VPD_vdmBiDirect: Boolean\n"
    "*DefaultVPD_vdmBiDirect: True\n"
    "*VPD_vdmBiDirect True: \"on\"\n"
    "*VPD_vdmBiDirect False: \"off\"\n"
    "*CloseUI: *VPD_vdmBiDirect\n"
    "*OpenUI *VPD_IDC_BASIC_BMP_PRINTER: Identity *VPD_vdmBiDirect\n"
    "*DefaultVPD_IDC_BASIC_BMP_PRINTER: False\n"
    "*CloseUI: *VPD_IDC_BASIC_BMP_PRINTER\n"
    "*OpenUI *VPD_IDC_PRESET_EDIT_COPIES: Numeric\n"
    "*NumericValue: \"1 1 1 999\"\n"
    "*CloseUI: *VPD_IDC_PRESET_EDIT_COPIES\n"
    "*OpenUI *VPD_HFFontName: String\n"
    "*StringValue: 32 ASCII|Password\n"
    "*DefaultVPD_HFFontName: IDS_COLOR\n"
    "*CloseUI: *VPD_HFFontName\n"
    "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE: PickPage\n"
    "*VPD_IDC_PRESET_CHOICE_PAPERSIZE IDS_PAPERSIZE_A4: \"a4\"\n"
    "*PageMMValue P IDS_PAPERSIZE_A4: \"2100 2970\"\n"
    "*PageValue P IDS_PAPERSIZE_A4: VDMRESO_600DPI IDC_PRESET_RADIO_PORTRAIT \"1 2 3 4 5 6\"\n"
    "*PageValue P IDS_PAPERSIZE_A4: 300 IDC_PRESET_RADIO_LANDSCAPE \"1 2 3 4 5 6\"\n"
    "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
    "*OpenUI *VPD_IDC_PRESET_CHOICE_PAPERSIZE2: Identity *VPD_IDC_PRESET_CHOICE_PAPERSIZE\n"
    "*CloseUI: *VPD_IDC_PRESET_CHOICE_PAPERSIZE2\n"
    "*OpenUI *VPD_IDC_PRESET_CHOICE_SOURCETRAY: PickSlot\n"
    "*VPD_IDC_PRESET_CHOICE_SOURCETRAY IDS_SOURCE_TRAY1: \"t1\"\n"
    "*SlotPaper S IDS_SOURCE_TRAY1: {IDS_PAPERSIZE_A4 IDS_PAPERSIZE_A3}\n"
    "*SlotPaper S IDS_SOURCE_TRAY1: {IDS_PAPERSIZE_A4}\n"
    "*CloseUI: *VPD_IDC_PRESET_CHOICE_SOURCETRAY\n"
    "*OpenUI *VPD_WmID: FontTbl\n"
    "*VPD_WmID IDS_COLOR: \"\"\n"
    "*TTFS W IDS_COLOR: IDList { {\"Arial\" \"Helvetica\"} {\"Times\" \"Roman\"} }\n"
    "*TTFS W IDS_COLOR: IDList { {\"Courier\" \"Mono\"} }\n"
    "*CloseUI: *VPD_WmID\n"
    "*DeviceFonts: IDList { {\"Font A\" 5} {\"Font B\" 6} }\n"
    "*FontCartridge: IDList { {\"C1\" 1} }\n"
    "*FontCartridge: IDList { {\"C2\" 2} }\n"
    "*OpenUI *VPD_vdmCallSrc: PickOne\n";

// Gives each test its own temporary machine settings, which the last test uses to change the code
// page.
class DescMemory : public ::testing::Test {
  protected:
    gryn::test::TempMachine machine;
};

// Repeats the same parse with the first, then the second, then the third allocation failing, until
// a round finishes without reaching its number. If a whole parse made 100 allocations, rounds 1 to
// 100 would fail and round 101 would end the loop with 100 failures counted.
TEST_F(DescMemory, EveryAllocationFailureGivesNoModel) {
    std::string text = kRichDescription;
    auto full = ParseText(text);
    ASSERT_NE(full, nullptr);
    // The text opens 11 blocks. The second vdmVovEvozir block counts as an entry of its own, and
    // so does the last one, which is left open.
    ASSERT_EQ(EntriesOf(full.get()).size(), 11u);
    int failures = 0;
    // The upper limit only keeps the loop finite; the normal way out is the break after a complete
    // parse.
    for (int n = 1; n < 5000; ++n) {
        // Reset before arming, so that the count starts with the first allocation of this parse.
        g_calls = 0;
        g_failAt = n;
        DescParseContext* parse = DescParseBuffer(text.data(), text.size());
        // The count reaches n only if the parse asked for its nth allocation, which is the one
        // refused.
        bool failed = g_calls >= n;
        // Disarmed before any check runs or anything is freed, so that only allocations made by
        // the parse are counted or refused.
        g_failAt = 0;
        if (!failed) {
            // Fewer allocations than n: the parse ran whole and gave the full model.
            ASSERT_NE(parse, nullptr);
            EXPECT_EQ(EntriesOf(parse).size(), 11u);
            DescFreeParse(parse);
            break;
        }
        ++failures;
        // An EXPECT, so one bad position does not hide the others: the loop goes on and each is
        // reported with its number.
        EXPECT_EQ(parse, nullptr) << "allocation " << n;
        // Normally this passes null. Should a parse come back after all, it is released here, so a
        // failed expectation does not also show up as a leak.
        DescFreeParse(parse);
    }
    // The statement buffers, the context and each record: well over a few dozen allocations.
    EXPECT_GT(failures, 60);
}

// Parses the rich description and then hangs further records on the context by hand, so that one
// release has to walk all the lists, including records reached by two paths.
TEST_F(DescMemory, FreeingReleasesEveryRecordOnce) {
    auto parse = ParseText(kRichDescription);
    ASSERT_NE(parse, nullptr);
    // A plain view of the context that the smart pointer owns. It and the entries taken from it
    // are no longer valid once the parse is reset at the end.
    DescParseContext* p = parse.get();
    // The records must come from the allocator the release expects. The code below also relies on
    // zeroed memory: the last record of each list gets no next pointer and ends the list because
    // it is null.
    auto alloc = [](std::uint32_t bytes) { return AllocZeroed(bytes); };

    // Option commands: one owned by the first entry and shared by its alternative.
    auto entries = EntriesOf(p);
    // Makes sure the second entry really is the alternative opened with key 2, because the shared
    // command below is only meant for such a pair.
    ASSERT_EQ(entries[1]->aliasKey, 2);
    // One pair with both texts filled, hung on two entries. Releasing it once for each entry that
    // points to it would free the same memory twice.
    auto* pair = static_cast<OptionCommandPair*>(alloc(sizeof(OptionCommandPair)));
    pair->prefix = static_cast<char*>(alloc(4));
    pair->suffix = static_cast<char*>(alloc(4));
    entries[0]->optionCommand = pair;
    entries[1]->optionCommand = pair;
    // This pair belongs to one entry alone and has no suffix, which covers a command with only one
    // of its texts set.
    auto* own = static_cast<OptionCommandPair*>(alloc(sizeof(OptionCommandPair)));
    own->prefix = static_cast<char*>(alloc(4));
    entries[2]->optionCommand = own;

    // Rule records of every kind, chained through their first word.
    auto* judge = static_cast<JudgeRecord*>(alloc(sizeof(JudgeRecord)));
    // Only the first of the two judges gets a program; the second leaves it null, so both forms
    // are released.
    judge->program = static_cast<JudgeCell*>(alloc(16));
    judge->next = static_cast<JudgeRecord*>(alloc(sizeof(JudgeRecord)));
    p->judges = judge;
    // The sizes and the list heads below run in parallel: index 0 pairs ItemRecord with the item
    // lists, index 4 AlertRecord with the alert lists. A new kind has to be added at the same
    // place in both, and the loop bound raised.
    const std::uint32_t recordSizes[] = {sizeof(ItemRecord), sizeof(ActionRecord), sizeof(TransactRecord),
                                         sizeof(AlertActionRecord), sizeof(AlertRecord)};
    RuleList** heads[] = {&p->itemLists, &p->actionLists, &p->transactLists, &p->alertActionLists,
                          &p->alertLists};
    for (int kind = 0; kind < 5; ++kind) {
        // Two lists for each kind with two records in each, so the release has to follow the links
        // between lists as well as those between records.
        for (int l = 0; l < 2; ++l) {
            auto* list = static_cast<RuleList*>(alloc(sizeof(RuleList)));
            list->first = static_cast<RuleRecordLink*>(alloc(recordSizes[kind]));
            list->first->next = static_cast<RuleRecordLink*>(alloc(recordSizes[kind]));
            // The new list goes in front and keeps the old head as its next, so lists the parse
            // may have built already stay reachable.
            list->next = *heads[kind];
            *heads[kind] = list;
        }
    }
    // Two linked records, reached below both from the context and from its header, so they must be
    // released through one of the two only.
    auto* exclusive = static_cast<ExclusiveRecord*>(alloc(sizeof(ExclusiveRecord)));
    exclusive->next = static_cast<ExclusiveRecord*>(alloc(sizeof(ExclusiveRecord)));
    p->exclusives = exclusive;
    p->header->exclusives = exclusive; // the same list seen from the header
    // The first command string owns a text, the next one has none.
    auto* command = static_cast<CommandStringRecord*>(alloc(sizeof(CommandStringRecord)));
    command->text = static_cast<char*>(alloc(8));
    command->next = static_cast<CommandStringRecord*>(alloc(sizeof(CommandStringRecord)));
    p->commandStrings = command;
    // The sanitizers report a record left over or freed twice.
    parse.reset();
}

// The text ends without a CloseUI line, so the block is still open when the parse ends. The open
// keyword shows that state, and leaving the test then releases the context in it.
TEST_F(DescMemory, AnOpenBlockAtTheEndIsFreed) {
    auto parse = ParseText("*OpenUI *VPD_vdmVovEvozir: PickOne\n*VPD_vdmVovEvozir VDMVOVEVOZIR_OFF: \"x\"\n");
    ASSERT_NE(parse, nullptr);
    EXPECT_STREQ(parse->openKeyword, "VPD_vdmVovEvozir");
}

// Texts made of the description's own pieces in random order, and random bytes.
std::string HostileText(std::mt19937& random) {
    // The star, the line break and the quote are listed twice, so each is drawn twice as often as
    // the other pieces and more of the text takes the shape of statements.
    static const char* const kPieces[] = {"*",
                                          "*",
                                          "\n",
                                          "\n",
                                          " ",
                                          ":",
                                          "\"",
                                          "\"",
                                          "{",
                                          "}",
                                          "(",
                                          ")",
                                          "%",
                                          "<",
                                          ">",
                                          "1B",
                                          "*%",
                                          "OpenUI",
                                          "CloseUI",
                                          "*VPD_vdmVovEvozir",
                                          "VPD_vdmVovEvozir",
                                          "DefaultVPD_vdmVovEvozir",
                                          "VDMVOVEVOZIR_OFF",
                                          "VDMVOVEVOZIR_CORVANTA2",
                                          "PickOne",
                                          "PickPage",
                                          "PickSlot",
                                          "FontTbl",
                                          "Boolean",
                                          "Numeric",
                                          "String",
                                          "Identity",
                                          "|",
                                          "IDList",
                                          "TTFS",
                                          "SlotPaper",
                                          "PageValue",
                                          "PageMMValue",
                                          "NumericValue",
                                          "StringValue",
                                          "DeviceFonts",
                                          "FontCartridge",
                                          "UIResDLLName",
                                          "FileVersion",
                                          "*VPD_WmID",
                                          "VPD_WmID",
                                          "IDS_COLOR",
                                          "*VPD_IDC_PRESET_CHOICE_PAPERSIZE",
                                          "IDS_PAPERSIZE_A4",
                                          "*VPD_IDC_PRESET_CHOICE_SOURCETRAY",
                                          "IDS_SOURCE_TRAY1",
                                          "VDMRESO_600DPI",
                                          "IDC_PRESET_RADIO_PORTRAIT",
                                          "True",
                                          "False",
                                          "-",
                                          "12",
                                          "99999999999",
                                          "\x83",
                                          "\x00",
                                          "\r"};
    std::string text;
    // The number of pieces, not of bytes. A draw of 0 gives an empty text, which is tried as well.
    std::uniform_int_distribution<int> length(0, 400);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = length(random); n > 0; --n) {
        // About one step in eight adds a raw byte of any value instead of a piece.
        if (random() % 8 == 0) {
            text += static_cast<char>(byte(random));
        } else {
            const char* p = kPieces[piece(random)];
            // The NUL piece looks like an empty string when read through a char pointer and would
            // add nothing, so it is put in as one explicit zero byte. ParseText hands over the
            // length, so such bytes do not cut the text short.
            text += *p ? std::string(p) : std::string(1, '\0');
        }
    }
    return text;
}

// There is nothing to compare: a null result and a model are both accepted. The test passes if
// 1500 texts in each of two rounds are parsed and released without a fault.
TEST_F(DescMemory, HostileTextsNeverCrash) {
    // A fixed seed makes each run try the same texts, so a crash can be repeated.
    std::mt19937 random(20261213);
    std::vector<DescWarning> warnings;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 1500; ++i) {
            std::string text = HostileText(random);
            // Warnings are collected too, so the code that records them is exercised with the
            // broken texts.
            auto parse = ParseText(text, &warnings);
            // The vector is shared by all the parses and would otherwise keep growing.
            warnings.clear();
            (void)parse;
        }
        // The same texts again where lead bytes take the byte after them.
        machine.Set("System", "AnsiCodePage", "932");
        // Starts the sequence over, so the second round builds the same texts as the first and
        // only the code page differs. The distributions are made anew for each text and carry
        // nothing over.
        random.seed(20261213);
    }
}

} // namespace
