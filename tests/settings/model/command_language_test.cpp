// The command statements and the command language: command strings, option commands, and the
// blocks of command groups with their Command, ElseIf, Else and Type lines.
#include "rule_fixture.h"

#include "settings/core/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A block written as text: "[judge| first... / second...]" with elements G<key>:<alias>,
// S<number>, F, and nested blocks; "-" for none.
std::string Show(const CommandBlock* block);

// Siblings are joined by single spaces and nested blocks go back through Show, so the two
// functions recurse into each other until the tree is written out. An empty list gives an empty
// text.
std::string ShowList(const CommandElement* element) {
    std::string text;
    for (; element; element = element->next) {
        if (!text.empty()) {
            text += " ";
        }
        switch (element->kind) {
        case kElementOptionCommand:
            text += "G" + std::to_string(element->payload.item.key) + ":" +
                    std::to_string(element->payload.item.aliasKey);
            break;
        case kElementCommandString:
            // The cast settles which to_string overload is used and prints the number as signed.
            text += "S" + std::to_string(static_cast<std::int64_t>(element->payload.stringNumber));
            break;
        case kElementBlock:
            text += Show(element->payload.block);
            break;
        case kElementFontList:
            text += "F";
            break;
        default:
            // An unexpected kind is written with its number instead of being skipped, so a
            // comparison fails visibly and names the kind.
            text += "?" + std::to_string(element->kind);
            break;
        }
    }
    return text;
}

// A null block gives "-", which keeps an empty slot apart from a block that exists. Judge 0 in the
// text stands for an unconditional block, and the part after the slash is the Else branch.
std::string Show(const CommandBlock* block) {
    if (!block) {
        return "-";
    }
    return "[" + std::to_string(block->judge) + "| " + ShowList(block->first) + " / " +
           ShowList(block->second) + "]";
}

class CommandTest : public RuleParseTest {
  protected:
    // Runs a CommandGroup statement; answers the handler's result.
    int Group(const std::string& value) { return Run(OnCommandGroup, "", value); }
    // The pointer comes straight from the header. Fetch it again after each Group call, because a
    // later group for the same event replaces what the slot holds.
    const CommandBlock* Slot(int slot) const { return parse_->header->commandGroups[slot]; }
    std::string JobStart() const { return Show(Slot(kGroupJobStart)); }
};

// The event's own block is unconditional, hence the outer judge 0. Command becomes one nested
// block with judge 7, and Else adds no block of its own: its FontType goes into the second list of
// that same block.
TEST_F(CommandTest, CommandWithElseNestsItsBlocks) {
    EXPECT_EQ(Group("JobStart {\n"
                    "  Command: Judge7 {\n"
                    "    Type: StringType 12\n"
                    "  }\n"
                    "  Else {\n"
                    "    Type: FontType\n"
                    "  }\n"
                    "}"),
              1);
    EXPECT_EQ(JobStart(), "[0| [7| S12 / F] / ]");
}

TEST_F(CommandTest, EventsFillTheirSlots) {
    const std::pair<const char*, int> kEvents[] = {{"JobStart", kGroupJobStart},
                                                   {"JobEnd", kGroupJobEnd},
                                                   {"PageStart", kGroupPageStart},
                                                   {"PageEnd", kGroupPageEnd},
                                                   {"DocReset", kGroupDocReset}};
    // Each event gets its own string number, 1 to 5, so a statement that wrote into another
    // event's slot would show in the text.
    int number = 1;
    for (const auto& [event, slot] : kEvents) {
        EXPECT_EQ(Group(std::string(event) + " { Type: StringType " + std::to_string(number) + " }"), 1)
            << event;
        EXPECT_EQ(Show(Slot(slot)), "[0| S" + std::to_string(number) + " / ]") << event;
        ++number;
    }
    // A later group replaces the earlier one; an empty block leaves the slot empty.
    EXPECT_EQ(Group("JobStart{Type: FontType}"), 1);
    EXPECT_EQ(JobStart(), "[0| F / ]");
    EXPECT_EQ(Group("JobStart { }"), 1);
    EXPECT_EQ(Slot(kGroupJobStart), nullptr);
}

// JobEnd is filled first so that the failing statements have something to damage. The one without
// a brace names JobEnd as well, and its F must survive.
TEST_F(CommandTest, UnknownEventOrMissingBraceHasNoEffect) {
    EXPECT_EQ(Group("JobEnd { Type: FontType }"), 1);
    EXPECT_EQ(Group("JobBegin { Type: StringType 3 }"), 0);
    EXPECT_EQ(Group("JobEnd Type: StringType 3"), 0);
    EXPECT_EQ(Group(""), 0);
    for (int slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(Show(Slot(slot)), slot == kGroupJobEnd ? "[0| F / ]" : "-") << slot;
    }
}

// Each ElseIf becomes a single block in the second list of the condition before it, so the chain
// grows inwards: 1, then 2, then 4 (the declared number of Duplex). The final Else belongs to the
// last condition of its own level, so S3 lands in block 4 and not in block 6, which sits inside
// the braces. S9 follows the whole chain in the outer first list.
TEST_F(CommandTest, ElseIfChainsNest) {
    ASSERT_EQ(RuleNameAdd("Duplex", 4, kNamesJudge), 0);
    EXPECT_EQ(Group("PageStart {\n"
                    "Command: Judge1 { Type: StringType 1 }\n"
                    "ElseIf: Judge2 { Type: StringType 2 }\n"
                    "ElseIf : Duplex {\n"
                    "  Command: Judge5 { Type: FontType } ElseIf: Judge6 { Type: StringType 6 }\n"
                    "}\n"
                    "Else { Type: StringType 3 }\n"
                    "Type: StringType 9\n"
                    "}"),
              1);
    EXPECT_EQ(Show(Slot(kGroupPageStart)), "[0| [1| S1 / [2| S2 / [4| [5| F / [6| S6 / ]] / S3]]] S9 / ]");
}

// Only a name that resolves to a Judge gives a condition. Stapled is declared as Judge 9, while
// NULL, an undeclared name and an Action name all give judge 0, and their contents are kept.
TEST_F(CommandTest, ConditionsWithoutJudgeAreUnconditional) {
    ASSERT_EQ(RuleNameAdd("Stapled", 9, kNamesJudge), 0);
    EXPECT_EQ(Group("JobStart { Command: Stapled { Type: FontType }\n"
                    "Command: NULL { Type: StringType 2 }\n"
                    "Command: Undeclared { Type: StringType 3 }\n"
                    "Command: Action4 { Type: StringType 4 } }"),
              1);
    EXPECT_EQ(JobStart(), "[0| [9| F / ] [0| S2 / ] [0| S3 / ] [0| S4 / ] / ]");
    // Without a Judge there is no Else: the line is of no known kind and ends the block.
    EXPECT_EQ(
        Group("JobEnd { Command: NULL { Type: FontType } Else { Type: StringType 5 } Type: StringType 6 }"),
        1);
    // The stray Else closes the JobEnd block early, so S6 after it is never read, yet the
    // statement still counts as accepted.
    EXPECT_EQ(Show(Slot(kGroupJobEnd)), "[0| [0| F / ] / ]");
}

// A missing alias number reads as 0, and a tab or a minus sign before the digits is accepted. The
// unknown entry gives no element, and the closing brace directly after the last name is not taken
// as part of it.
TEST_F(CommandTest, GroupTypeWithAndWithoutAliasNumber) {
    const int a = EntryOf(kEntryA);
    const int b = EntryOf(kEntryB);
    EXPECT_EQ(Group(std::string("DocReset {\n") + "Type: GroupType *" + kEntryA + " 2\n" +
                    "Type: GroupType *" + kEntryB + "\n" + "Type: GroupType *" + kEntryA + "\t-3\n" +
                    "Type: GroupType *NoSuchEntry 4 5\n" + "Type: GroupType *" + kEntryB + "}"),
              1);
    EXPECT_EQ(Show(Slot(kGroupDocReset)), "[0| G" + std::to_string(a) + ":2 G" + std::to_string(b) + ":0 G" +
                                              std::to_string(a) + ":-3 G" + std::to_string(b) + ":0 / ]");
    // The number belongs to the same line only.
    EXPECT_EQ(Group(std::string("PageEnd { Type: GroupType *") + kEntryA + "\n7 }"), 1);
    EXPECT_EQ(Show(Slot(kGroupPageEnd)), "[0| G" + std::to_string(a) + ":0 / ]");
}

// String number 0, a word in place of the number and an unknown type are each dropped without
// ending the block, so S8 is still reached.
TEST_F(CommandTest, TypesThatGiveNoElement) {
    EXPECT_EQ(Group("JobStart {\n"
                    "Type: StringType 0\n"
                    "Type: StringType none\n"
                    "Type: PaperType 3\n"
                    "Type: StringType 8\n"
                    "}"),
              1);
    EXPECT_EQ(JobStart(), "[0| S8 / ]");
}

// Judge1 has no brace, so its line is dropped and the FontType below it stays in the outer block,
// unconditional. Empty blocks vanish from the inside out: Judge4 holds nothing, which leaves
// Judge3 with nothing to hold either.
TEST_F(CommandTest, CommandLineWithoutBlockLeavesNothing) {
    EXPECT_EQ(Group("JobStart {\n"
                    "Command: Judge1\n"
                    "Type: FontType\n"
                    "Command: Judge2 { }\n"
                    "Command: Judge3 { Command: Judge4 { } }\n"
                    "}"),
              1);
    EXPECT_EQ(JobStart(), "[0| F / ]");
}

// The rest of the Judge1 block is skipped by matching braces. Stopping at the first closing brace,
// the one after "nested", would read S2 into the outer block. The second unknown line lacks its
// colon and ends JobStart itself, so neither S4 nor S5 appears.
TEST_F(CommandTest, UnknownLineEndsItsBlockOnly) {
    EXPECT_EQ(Group("JobStart {\n"
                    "Command: Judge1 { Type: StringType 1\n"
                    "  Emit: something { nested } Type: StringType 2 }\n"
                    "Type: StringType 3\n"
                    "Command Judge2 { Type: StringType 4 }\n"
                    "Type: StringType 5\n"
                    "}"),
              1);
    EXPECT_EQ(JobStart(), "[0| [1| S1 / ] S3 / ]");
}

// Kind 1 is Command, 2 is Type and 0 is neither. The colon must follow on the same line, blanks
// before it are allowed, and a leading star is passed over.
TEST_F(CommandTest, LineKinds) {
    const std::pair<const char*, int> kLines[] = {{"Command: x", 1}, {"Type : x", 2},     {"Type:x", 2},
                                                  {"Command x", 0},  {"Command\n: x", 0}, {"Else: x", 0},
                                                  {"", 0},           {"*Type: x", 2}};
    for (const auto& [line, kind] : kLines) {
        TestStatement statement(line);
        statement.value()->length = 0;
        EXPECT_EQ(ReadCommandLineKind(statement.value()), kind) << line;
    }
}

TEST_F(CommandTest, NestingIsBounded) {
    auto nested = [](int levels) {
        std::string text = "JobStart { ";
        for (int i = 0; i < levels; ++i) {
            text += "Command: Judge1 { ";
        }
        text += "Type: FontType";
        // One brace more than the levels, because JobStart's own block needs closing too.
        return text + std::string(levels + 1, '}');
    };
    EXPECT_EQ(Group(nested(kMaxCommandNesting)), 1);
    const CommandBlock* block = Slot(kGroupJobStart);
    int depth = 0;
    // The event's block is the starting point and is not counted. Each step down adds one, and the
    // walk stops at the innermost block, whose first element is the font list.
    while (block && block->first && block->first->kind == kElementBlock) {
        block = block->first->payload.block;
        ++depth;
    }
    EXPECT_EQ(depth, kMaxCommandNesting);
    EXPECT_EQ(Group(nested(kMaxCommandNesting + 1)), 0);
    // A depth far beyond the limit must be refused in the same way as one level too many, without
    // recursing through all of it.
    EXPECT_EQ(Group(nested(20000)), 0);
    // The statement that failed left the slot as it was.
    EXPECT_NE(Slot(kGroupJobStart), nullptr);
    // Refusing the depth is a failure of this statement only and must not be reported as a lack of
    // memory.
    EXPECT_FALSE(parse_->outOfMemory);
}

// The argument is how many allocations succeed before one fails. The finished group has two blocks
// and three elements, which matches the five failing counts from 0 to 4.
TEST_F(CommandTest, RunningOutOfMemoryFailsTheStatementAndTheParse) {
    const std::string group = "JobStart { Command: Judge1 { Type: FontType } Else { Type: StringType 2 } }";
    for (int successes = 0; successes < 5; ++successes) {
        // The flag has to be cleared in each round, or the check below would pass on the value
        // left by the round before.
        parse_->outOfMemory = false;
        SetRuleAllocFailureForTests(successes);
        EXPECT_EQ(Group(group), 0) << successes;
        // -1 switches the forced failure off again, so that it does not reach later allocations.
        SetRuleAllocFailureForTests(-1);
        EXPECT_TRUE(parse_->outOfMemory) << successes;
        // The slot is filled only once the whole group has been read, so no half-built tree shows
        // up at any failure point.
        EXPECT_EQ(Slot(kGroupJobStart), nullptr);
    }
    parse_->outOfMemory = false;
    SetRuleAllocFailureForTests(6);
    EXPECT_EQ(Group(group), 1);
    SetRuleAllocFailureForTests(-1);
    EXPECT_EQ(JobStart(), "[0| [1| F / S2] / ]");
    EXPECT_FALSE(parse_->outOfMemory);
}

// --- Command strings

TEST_F(CommandTest, CommandStringsKeepTheirDecodedBytes) {
    // The code in angle brackets becomes one byte and the percent sign escapes the quote after it.
    // That leaves four bytes, and the length of 5 includes the closing zero.
    EXPECT_EQ(Run(OnCommandString, "12", "\"<1B>E%\"x\""), 1);
    // The number is taken from the digits at the end of the keyword, and text after the closing
    // quote is ignored.
    EXPECT_EQ(Run(OnCommandString, "CommandString3", "\"a<00>b\" trailing"), 1);
    EXPECT_EQ(Run(OnCommandString, "4", "\"\""), 0);
    EXPECT_EQ(Run(OnCommandString, "5", "no quotes"), 0);
    CommandStringRecord* first = parse_->commandStrings;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->number, 12);
    EXPECT_EQ(first->length, 5);
    // The lengths are explicit because the bytes include zeros. The literal is split after the
    // escape because E is a hex digit and would otherwise be read as part of it.
    EXPECT_EQ(std::string(first->text, 5), std::string("\x1b"
                                                       "E\"x\0",
                                                       5));
    CommandStringRecord* second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->number, 3);
    EXPECT_EQ(second->length, 4);
    EXPECT_EQ(std::string(second->text, 4), std::string("a\0b\0", 4));
    EXPECT_EQ(second->next, nullptr);
}

// The first allocation succeeds and a later one fails, so the record is already begun. It must not
// be linked into the list.
TEST_F(CommandTest, CommandStringWithoutMemoryFailsTheParse) {
    SetRuleAllocFailureForTests(1);
    EXPECT_EQ(Run(OnCommandString, "1", "\"abc\""), 0);
    SetRuleAllocFailureForTests(-1);
    EXPECT_TRUE(parse_->outOfMemory);
    EXPECT_EQ(parse_->commandStrings, nullptr);
}

// --- Option commands

class OptionCommandTest : public CommandTest {
  protected:
    UiEntry* AddEntry(std::int16_t key, std::int16_t aliasKey) {
        auto* entry = static_cast<UiEntry*>(AllocZeroed(sizeof(UiEntry)));
        EXPECT_NE(entry, nullptr);
        entry->key = key;
        entry->aliasKey = aliasKey;
        // Following the address of each next pointer lets an empty list and a filled one be
        // extended by the same assignment. The zeroed memory already ends the list.
        UiEntry** tail = &parse_->header->entries;
        while (*tail) {
            tail = &(*tail)->next;
        }
        *tail = entry;
        return entry;
    }
    // Key and alias key together tell the handler which entry the statement belongs to. Both are
    // needed, since an alternative entry shares its item's key.
    void Open(const UiEntry* entry) {
        parse_->openKey = entry->key;
        parse_->openAliasKey = entry->aliasKey;
    }
};

TEST_F(OptionCommandTest, PrefixAndSuffixOfTheOpenEntry) {
    UiEntry* entry = AddEntry(EntryOf(kEntryA), 0);
    Open(entry);
    EXPECT_EQ(Run(OnOptionCommand, "", "{ \"@PJL SET X=\" \"<0A>\" }"), 1);
    ASSERT_NE(entry->optionCommand, nullptr);
    EXPECT_STREQ(entry->optionCommand->prefix, "@PJL SET X=");
    EXPECT_STREQ(entry->optionCommand->suffix, "\n");
    // A prefix whose closing quote ends the value has no suffix; the pair is replaced.
    EXPECT_EQ(Run(OnOptionCommand, "", "{\"only\""), 1);
    EXPECT_STREQ(entry->optionCommand->prefix, "only");
    EXPECT_EQ(entry->optionCommand->suffix, nullptr);
    // An empty quoted prefix is stored as null, not as an empty string, and the suffix after it is
    // still read.
    EXPECT_EQ(Run(OnOptionCommand, "", "{ \"\" \"tail\" }"), 1);
    EXPECT_EQ(entry->optionCommand->prefix, nullptr);
    EXPECT_STREQ(entry->optionCommand->suffix, "tail");
    // Without a '{' the statement is not accepted and changes nothing.
    EXPECT_EQ(Run(OnOptionCommand, "", "\"x\" \"y\""), 0);
    EXPECT_STREQ(entry->optionCommand->suffix, "tail");
}

TEST_F(OptionCommandTest, AlternativeEntryReplacesASharedPairWithoutFreeingIt) {
    UiEntry* item = AddEntry(EntryOf(kEntryA), 0);
    Open(item);
    ASSERT_EQ(Run(OnOptionCommand, "", "{ \"shared\" \"end\" }"), 1);
    // The alternative block copied the item, option command included.
    UiEntry* alternative = AddEntry(item->key, 2);
    // Both entries now point at the same pair. The handler must give the open entry a new one,
    // because writing into or freeing the old pair would change the item too.
    alternative->optionCommand = item->optionCommand;
    Open(alternative);
    EXPECT_EQ(Run(OnOptionCommand, "", "{ \"own\" }"), 1);
    EXPECT_STREQ(item->optionCommand->prefix, "shared");
    EXPECT_STREQ(alternative->optionCommand->prefix, "own");
    // An entry that is not open is untouched; with none open the statement has no effect.
    parse_->openKey = EntryOf(kEntryB);
    // The result is still 1: a well-formed statement is accepted even when no entry matches,
    // unlike one without its brace, which gives 0.
    EXPECT_EQ(Run(OnOptionCommand, "", "{ \"lost\" }"), 1);
    EXPECT_STREQ(item->optionCommand->prefix, "shared");
}

} // namespace
