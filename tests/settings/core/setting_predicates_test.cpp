// Shared setting predicates: the tray-field set, typed characters, UI node queries, the chapter
// limits of the settings INI and the chapter-limits notification.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/model/item_nodes.h"
#include "settings/core/hook_list.h"
#include "settings/core/paths.h"
#include "settings/core/setting_predicates.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using gryn::test::ContextShell;
using gryn::test::FieldContext;
using gryn::test::PrinterMachine;

// The set is checked from both sides: each id that GetTrayFields lists must answer 1, and then the
// whole 16-bit id range is asked. As long as the list holds no id twice, two totals of 34 mean
// that list and predicate describe the same set, so a tray field has to be added to both.
TEST(TrayFieldsTest, ExactlyTheThirtyFourTrayFields) {
    int count = 0;
    const FieldId* fields = GetTrayFields(&count);
    ASSERT_EQ(count, 34);
    // Every id of the set names a tray field of the dictionary, and no other id answers 1.
    FieldContext shell;
    for (int i = 0; i < count; ++i) {
        // The name is asserted before use because building a u16string from a null pointer is
        // undefined.
        LPCWSTR name = FieldKeyName(shell.get(), fields[i]);
        ASSERT_NE(name, nullptr) << FieldNumber(fields[i]);
        const std::u16string text(name);
        // dmDefaultSource is the one name accepted without "Tray" in it.
        EXPECT_TRUE(text.find(u"Tray") != text.npos || text == u"dmDefaultSource") << gryn::test::Utf8(text);
        EXPECT_EQ(IsTrayField(fields[i]), 1) << FieldNumber(fields[i]);
    }
    int answered = 0;
    // The counter is wider than an id on purpose: a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t id = 0; id <= 0xFFFF; ++id) {
        answered += IsTrayField(FieldIdOf(static_cast<std::uint16_t>(id)));
    }
    EXPECT_EQ(answered, 34);
    EXPECT_EQ(IsTrayField(FieldId::wdmChapterPrint),
              0); // wdmChapterUseTrayNum sits between the chapter trays
    EXPECT_EQ(IsTrayField(FieldId::wdmChapterUseTray4), 1);
    EXPECT_EQ(IsTrayField(FieldId::wdmFreeSize1Orient), 0);
}

// Kind 1 is a name and kind 2 a text. The edges matter most: 0x7F is refused in a name without bit
// 2 but accepted in a text with it, 0xFF is the last character bit 2 lets in, and backspace passes
// for both kinds although it lies below the printable range.
TEST(InputCharTest, NamesAndTextsInBothFeatureForms) {
    const struct {
        WCHAR character;
        int kind;
        int bit2;
        int expected;
    } cases[] = {
        // Names: printable ASCII without the double quote and the colon.
        {u'A', 1, 0, 1},
        {u' ', 1, 0, 1},
        {u'~', 1, 0, 1},
        {u'"', 1, 0, 0},
        {u':', 1, 0, 0},
        {0x08, 1, 0, 1},
        {0x1F, 1, 0, 0},
        {0x7F, 1, 0, 0},
        {0xE9, 1, 0, 0},
        {0x3042, 1, 0, 0},
        // Texts: printable ASCII and backspace.
        {u':', 2, 0, 1},
        {u'"', 2, 0, 1},
        {0x08, 2, 0, 1},
        {0x0D, 2, 0, 0},
        {0xE9, 2, 0, 0},
        // With feature bit 2 the Latin-1 range, and a name may hold a colon.
        {0xE9, 1, 1, 1},
        {0xFF, 1, 1, 1},
        {0x100, 1, 1, 0},
        {u':', 1, 1, 1},
        {u'"', 1, 1, 0},
        {0xA0, 2, 1, 1},
        {0x100, 2, 1, 0},
        {0x08, 2, 1, 1},
        {0x7F, 2, 1, 1},
        // Other kinds take nothing.
        {u'A', 0, 0, 0},
        {u'A', 3, 0, 0},
        {0x08, 3, 1, 0},
    };
    // The mask object lives for one pass, so each row is judged under the mask built from its own
    // bit2 value.
    for (const auto& c : cases) {
        // This driver's mask leaves bit 2 off.
        const gryn::test::FeatureMaskScope mask(gryn::test::DriverMaskWith(
            c.bit2 ? std::initializer_list<std::uint32_t>{2} : std::initializer_list<std::uint32_t>{}));
        // The cast prints the character as a number. std::hex stays in force for the kind and the
        // bit, whose small values read the same in decimal.
        EXPECT_EQ(IsAllowedInputChar(c.character, c.kind), c.expected)
            << "character 0x" << std::hex << static_cast<int>(c.character) << " kind " << c.kind << " bit 2 "
            << c.bit2;
    }
}

TEST(FieldOptionLinkTest, FindsTheLinkOfAField) {
    const FieldOptionLink* link = FindFieldOptionLink(FieldId::vdmPresetNo); // vdmPresetNo
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->entry, 1001);
    EXPECT_EQ(link->option, 2001);
    EXPECT_EQ(FindFieldOptionLink(FieldId::dmPaperSize)->option, 2017);
    EXPECT_EQ(FindFieldOptionLink(FieldId::dmCopies), nullptr);
    // FieldId{} is 0, the same field number the end row carries. A search that compared the field
    // before testing for the end would hand out the end row as a link.
    EXPECT_EQ(FindFieldOptionLink(FieldId{}), nullptr) << "the end row is no link";
}

namespace {

// A model of hand-built entries for the node queries.
struct NodeModel {
    // The zeroed block makes header.entries null, so the entry list starts out empty.
    NodeModel() { model = static_cast<ModelDescription*>(std::calloc(1, sizeof(ModelDescription))); }
    // Only the model is freed. The entries belong to the test that added them.
    ~NodeModel() { std::free(model); }
    // A copy would free the same block a second time.
    NodeModel(const NodeModel&) = delete;
    NodeModel& operator=(const NodeModel&) = delete;

    // Puts the entry at the head of the model's list, so the one added last is met first. The list
    // keeps the address, so the entry must outlive the queries. The entry is returned so that the
    // caller can attach rules to it.
    UiEntry* Add(UiEntry& entry, std::int16_t key, std::uint16_t type) {
        entry.key = key;
        entry.typeWord = type;
        // The old head is taken over before the head is replaced; the other order would link the
        // entry to itself.
        entry.next = model->header.entries;
        model->header.entries = &entry;
        return &entry;
    }

    ModelDescription* model = nullptr;
};

} // namespace

// Two entries compete here, one keyed by the field's id and one by the modelKey of its dictionary
// row. The lookup must go from field to row to model key to entry, and the disabled state is then
// read from that entry's rules.
TEST(NodeQueriesTest, NodeOfTheFieldsModelKeyAndWhetherRulesDisableIt) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    const auto key =
        static_cast<std::int16_t>(shell.Field(FieldNumber(FieldId::vdmFuncSelectDuplex))->modelKey);
    // Both conditions are needed for the test to mean anything: with a key equal to the id, the
    // two entries could not be told apart.
    ASSERT_NE(key, 0);
    ASSERT_NE(key, static_cast<std::int16_t>(FieldId::vdmFuncSelectDuplex));
    // The item is disabled while the duplex lock is on.
    const JudgeCell lockProgram[] = {
        {kCellField, static_cast<std::int16_t>(FieldId::vdmLock000InfoBitDuplex)}, {kCellOperator, kOpEnd}};
    // The record holds the address of the judge program as an integer, so lockProgram must stay
    // alive while the rules are evaluated.
    ExclusiveRecord rules{};
    rules.disabledJudge = reinterpret_cast<std::uint64_t>(lockProgram);
    NodeModel nodes;
    UiEntry byFieldId{};
    UiEntry byModelKey{};
    nodes.Add(byFieldId, static_cast<std::int16_t>(FieldId::vdmFuncSelectDuplex), kUiPickOne);
    // The rules hang on this entry alone, so a disabled answer also shows that the right entry was
    // found.
    nodes.Add(byModelKey, key, kUiPickOne)->rules = &rules;
    context->model = nodes.model;
    ASSERT_EQ(AllocEvalStack(context), 0);

    EXPECT_EQ(NodeOfItemDirect(context, FieldId::vdmFuncSelectDuplex), &byModelKey)
        << "the key is the field's model key, not its id";
    EXPECT_EQ(NodeOfItemDirect(context, FieldId::dmCopies), nullptr) << "no entry of dmCopies' key";
    EXPECT_EQ(NodeOfItemDirect(context, FieldIdOf(2000)), nullptr) << "no such field";
    // The program is one field cell and an end operator, so its result is the lock field's own
    // value: 0 leaves the item enabled and 1, set on the next line, disables it.
    EXPECT_EQ(IsItemDisabled(context, FieldId::vdmFuncSelectDuplex), 0);
    SetItemValue(context, FieldId::vdmLock000InfoBitDuplex, 1);
    EXPECT_EQ(IsItemDisabled(context, FieldId::vdmFuncSelectDuplex), 1);
    // An item without an entry has no rules to disable it and counts as enabled.
    EXPECT_EQ(IsItemDisabled(context, FieldId{}), 0);
    EXPECT_EQ(IsItemDisabled(context, FieldId::dmCopies), 0);
    FreeEvalStack(context);
    // The model is detached while it still exists. nodes is destroyed before shell, which would
    // otherwise be left holding a freed pointer.
    context->model = nullptr;
    EXPECT_EQ(NodeOfItemDirect(context, FieldId::vdmFuncSelectDuplex), nullptr) << "no model";
}

// The chain is first, second, end. For kinds that are no list the answer is null even though
// first.next is set, and the added kUiIdentity bit must not hide the pick-one kind.
TEST(NodeQueriesTest, NextOptionOnlyInListKinds) {
    UiOption second{};
    UiOption first{};
    first.next = &second;
    const struct {
        std::uint16_t type;
        bool list;
    } cases[] = {
        {kUiPickOne, true},  {kUiPickMany, true}, {kUiPickPage, true}, {kUiPickOne | kUiIdentity, true},
        {kUiBoolean, false}, {kUiNumeric, false}, {kUiString, false}};
    for (const auto& c : cases) {
        UiEntry node{};
        node.typeWord = c.type;
        EXPECT_EQ(NextOptionIfList(&node, &first), c.list ? &second : nullptr) << c.type;
        EXPECT_EQ(NextOptionIfList(&node, &second), nullptr) << c.type;
    }
    EXPECT_EQ(NextOptionIfList(nullptr, &first), nullptr);
}

namespace {

// A context on the test printer, without a model, whose settings INI is written directly.
class ChapterLimitsTest : public ::testing::Test {
  protected:
    // The order is fixed: the context is built on the open printer, and the section and path are
    // then derived from the context. A failed ASSERT here keeps the test body from running, but
    // TearDown still runs.
    void SetUp() override {
        // The shared data folder of the settings INI, as the driver's installation makes it.
        ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
        printer_ = machine_.Open();
        ASSERT_NE(printer_, nullptr);
        shell_ = std::make_unique<ContextShell>(printer_);
        shell_->WithImages();
        section_ = PrinterNameOf(context());
        iniPath_ = IniPathOf(context());
        ASSERT_FALSE(iniPath_.empty());
    }
    // The context goes before the printer handle it was built on.
    void TearDown() override {
        shell_.reset();
        ClosePrinter(printer_);
    }
    SettingsContext* context() { return shell_->get(); }
    // A failed ASSERT leaves this helper only; the calling test goes on.
    void Write(LPCWSTR key, LPCWSTR value) {
        ASSERT_TRUE(IniWriteString(section_.c_str(), key, value, iniPath_.c_str()));
    }

    PrinterMachine machine_;
    HANDLE printer_ = nullptr;
    std::unique_ptr<ContextShell> shell_;
    std::u16string section_;
    std::u16string iniPath_;
};

} // namespace

TEST_F(ChapterLimitsTest, ReadFromThePrintersSectionOfTheSettingsIni) {
    Write(u"ChapterMax", u"30");
    Write(u"ChapterTrayMax", u"2");
    // The value of another section must not leak in: reading 99 instead of 30 would mean that the
    // printer's name was ignored.
    ASSERT_TRUE(IniWriteString(u"Another Printer", u"ChapterMax", u"99", iniPath_.c_str()));
    ReadChapterLimits(context());
    EXPECT_EQ(GetItemValue(context(), FieldId::wdmChapterMax), 30u);
    EXPECT_EQ(GetItemValue(context(), FieldId::wdmChapterTrayMax), 2u);

    // A key that is absent reads 0.
    ASSERT_TRUE(IniWriteString(section_.c_str(), u"ChapterTrayMax", nullptr, iniPath_.c_str()));
    // The second read has to overwrite the 2 of the first one, so a removed key does not leave an
    // old limit behind.
    ReadChapterLimits(context());
    EXPECT_EQ(GetItemValue(context(), FieldId::wdmChapterMax), 30u);
    EXPECT_EQ(GetItemValue(context(), FieldId::wdmChapterTrayMax), 0u);
}

TEST_F(ChapterLimitsTest, DamagedNumbersGiveNoChapters) {
    // A number counts up to 65535, and what lies outside becomes 0 instead of being clamped or cut
    // to 16 bits: 70000 would otherwise give 4464. Leading digits are enough, so "12abc" reads 12,
    // while "x7" has none and reads 0.
    const struct {
        LPCWSTR text;
        std::uint64_t expected;
    } cases[] = {{u"-1", 0},        {u"70000", 0}, {u"4294967295", 0},
                 {u"65535", 65535}, {u"x7", 0},    {u"12abc", 12}};
    for (const auto& c : cases) {
        // The 5 makes sure that an expected 0 was written by the read and was not there before.
        SetItemValue(context(), FieldId::wdmChapterMax, 5);
        Write(u"ChapterMax", c.text);
        ReadChapterLimits(context());
        EXPECT_EQ(GetItemValue(context(), FieldId::wdmChapterMax), c.expected) << gryn::test::Utf8(c.text);
    }
}

namespace {

// Starts at 0, so a later 1 shows both that the handler ran and which value it was given.
std::int32_t g_presetAnswer = 0;

// The chapter module's answer to the limits event: the load's result.
std::int32_t ChapterLimitsLoaded(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event != FeatureEvent::kChapterLimits) {
        return 0;
    }
    auto* answer = static_cast<std::int32_t*>(argument);
    // The value is saved first because the same variable carries the answer back.
    g_presetAnswer = *answer;
    *answer = 0;
    return 1;
}

} // namespace

TEST(ChapterLimitsEventTest, AnswerIsPresetToOneAndTakenFromTheModule) {
    FieldContext shell;
    // No hook list has been built yet, so the preset 1 comes back unchanged.
    EXPECT_EQ(SendFeatureEvent12(shell.get()), 1) << "no module answers";
    // The handler is set before BuildHookList so that the list built next can contain it.
    ASSERT_EQ(SetFeatureModuleHandlers(kModuleChapters, nullptr, nullptr, ChapterLimitsLoaded), 1);
    BuildHookList(shell.get());
    EXPECT_EQ(SendFeatureEvent12(shell.get()), 0);
    EXPECT_EQ(g_presetAnswer, 1);
    // The handlers are set without a context and would outlive this shell, so they are reset for
    // the tests that follow.
    FreeHookList(shell.get());
    ResetFeatureModuleHandlers();
}
