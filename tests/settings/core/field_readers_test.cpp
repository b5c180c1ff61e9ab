// The cached field readers: which field each reader reads, the slot filled at the first read and
// used afterwards, values written in between, the tray-5 readers by model kind, and the finisher
// option groups.
#include "context_fixture.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/field_readers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

using gryn::test::FieldContext;

namespace {

// Index into the driver record's slot array. The tests write the model kind here, so it has to be
// the slot that GetModelKindNumber and ReaderFieldId depend on; with another index the tray-5
// cases would not switch.
constexpr int kDriverSlotModelKind = 36;

// Narrows the wide field name one unit at a time, which is exact only for ASCII names such as
// those in the table below. A null name gives an empty string, so a reader without a field fails
// the comparison instead of crashing the test.
std::string NameOf(const SettingsContext* context, FieldId id) {
    LPCWSTR name = FieldKeyName(context, id);
    std::string out;
    for (; name && *name; ++name) {
        out.push_back(static_cast<char>(*name));
    }
    return out;
}

// The field names of the readers in slot order on the driver's own model kind (150).
const std::array<const char*, kReaderSlotCount> kReaderNames = {
    "dmOrientation",
    "dmDefaultSource",
    "vdmCoverInputTray",
    "vdmMPInputTray",
    "vdmFuncSelectStaple",
    "vdmStapleType",
    "vdmFuncSelectPunch",
    "vdmPunchType",
    "vdmFuncSelectNup",
    "vdmNUPType",
    "vdmFuncSelectDuplex",
    "vdmDuplexType",
    "vdmTray29PaperMulti",
    "vdmTray28PaperManual",
    "vdmTray26PaperLCT1",
    "vdmTray1Paper",
    "vdmTray2Paper",
    "vdmTray3Paper",
    "vdmTray4Paper",
    "vdmTray30PaperExt1",
    "vdmTray5Paper",
    "vdmTray6Paper",
    "vdmTrayOrient28",
    "vdmTrayOrient27",
    "vdmTrayOrient25",
    "vdmTrayOrient0",
    "vdmTrayOrient1",
    "vdmTrayOrient2",
    "vdmTrayOrient3",
    "vdmTrayOrient29",
    "vdmTrayOrient4",
    "vdmTrayOrient5",
    "vdmTrayLock28",
    "vdmTrayLock25",
    "vdmTrayLock0",
    "vdmTrayLock1",
    "vdmTrayLock2",
    "vdmTrayLock3",
    "vdmTrayLock27",
    "vdmTrayLock4",
    "vdmTrayLock5",
    "vdmSourceOptionTypeManual",
    "vdmSourceOptionTypeMulti",
    "vdmSourceOptionTypeLCT1",
    "vdmOutputOptionTypeFin2000",
    "vdmOutputOptionTypeFin2000NA",
    "vdmOutputOptionTypeFin2000EU",
    "vdmOutputOptionTypeFin2000NE",
    "vdmOutputOptionTypeFin2000NoPunch",
    "vdmOutputOptionTypeFin1000",
    "vdmOutputOptionTypeFinBF",
    "vdmOutputOptionType14",
    "vdmOutputOptionType15",
    "vdmOutputOptionTypeFin3000",
    "vdmOutputOption2TypeFin3000NA2",
    "vdmOutputOption2TypeFin3000EU2",
    "vdmOutputOption2TypeFin3000NA3",
    "vdmOutputOption2TypeFin3000NoPunch",
    "vdmOutputOption2TypeFinMF",
    "vdmOutputOption2TypeFIN1NA",
    "vdmOutputOption2TypeFIN1EU",
    "vdmOutputOption2TypeFIN1NE",
    "vdmOutputOption2TypeFIN1NoPunch",
    "vdmOutputOption2TypeFIN2NA",
    "vdmOutputOption2TypeFIN2EU",
    "vdmOutputOption2TypeFIN2NE",
    "vdmOutputOption2TypeFIN2NoPunch",
    "vdmOutputOption2TypeFin100",
    "vdmOutputOption2TypeFIN3NA",
    "vdmOutputOption2TypeFIN3EU",
    "vdmOutputOption2TypeFIN3NE",
    "vdmOutputOption2TypeFIN3NoPunch",
    "vdmTray7Paper",
    "vdmTrayOrient6",
    "vdmTrayLock6",
    "vdmOutputOption2TypeFin1Dom",
    "vdmOutputOption2TypeFIN4NA2",
    "vdmOutputOption2TypeFIN4EU",
    "vdmOutputOption2TypeFIN4NE",
    "vdmOutputOption2TypeFIN4NoPunch",
    "vdmOutputOption2TypeFin2Dom",
    "vdmOutputOption2TypeFin50",
    "vdmOutputOption2TypeFIN2NA",
    "vdmOutputOption2TypeFIN2EU",
    "vdmOutputOption2TypeFIN2NE",
    "vdmOutputOption2TypeFIN2NoPunch",
};

// GoogleTest builds a new fixture for each test, so slots filled or a model kind set in one test
// do not reach the next.
class FieldReadersTest : public ::testing::Test {
  protected:
    // Writes the record directly and leaves the reader slots alone, so a reader that has already
    // found its field is not redirected by this.
    void SetModelKind(std::uint32_t kind) { shell_.record.slot[kDriverSlotModelKind] = kind; }
    SettingsContext* Context() { return shell_.get(); }

    FieldContext shell_;
};

} // namespace

TEST_F(FieldReadersTest, EveryReaderReadsItsFieldAndTrayFiveFollowsTheModelKind) {
    // The name table holds for kind 150 only. Under another default the tray-5 rows would fail for
    // the wrong reason, so the test stops here.
    ASSERT_EQ(GetModelKindNumber(Context()), 150u);
    for (int slot = 0; slot < kReaderSlotCount; ++slot) {
        // The slot number is also the index into kReaderNames, so a reader added in the middle of
        // ReaderSlot needs its name at the same position.
        EXPECT_EQ(NameOf(Context(), ReaderFieldId(Context(), static_cast<ReaderSlot>(slot))),
                  kReaderNames[slot])
            << "slot " << slot;
    }
    // Model kinds 140 and 144 read tray 5 as 150 does; every other kind the large-capacity tray.
    const struct {
        std::uint32_t kind;
        const char* paper;
        // Paper fields count trays from 1, orientation and lock fields from 0. Tray 5 therefore
        // pairs vdmTray5Paper with vdmTrayOrient4 and vdmTrayLock4, and the large-capacity tray
        // pairs 26 with 25.
        const char* orient;
        const char* lock;
    } kinds[] = {{140, "vdmTray5Paper", "vdmTrayOrient4", "vdmTrayLock4"},
                 {144, "vdmTray5Paper", "vdmTrayOrient4", "vdmTrayLock4"},
                 {142, "vdmTray26PaperLCT1", "vdmTrayOrient25", "vdmTrayLock25"},
                 {0, "vdmTray26PaperLCT1", "vdmTrayOrient25", "vdmTrayLock25"}};
    for (const auto& k : kinds) {
        SetModelKind(k.kind);
        // ReaderFieldId works from the current model kind, so the one context gives a new answer
        // after each SetModelKind. ReadCachedField would keep the field it found first.
        EXPECT_EQ(NameOf(Context(), ReaderFieldId(Context(), kReadTray5Paper)), k.paper) << k.kind;
        EXPECT_EQ(NameOf(Context(), ReaderFieldId(Context(), kReadTray5Orient)), k.orient) << k.kind;
        EXPECT_EQ(NameOf(Context(), ReaderFieldId(Context(), kReadTray5Lock)), k.lock) << k.kind;
    }
    // The slot count is the first number past the end and -1 the last one before the start, so
    // both bounds of the range check are covered.
    EXPECT_EQ(ReaderFieldId(Context(), kReaderSlotCount), kNoField);
    EXPECT_EQ(ReaderFieldId(Context(), static_cast<ReaderSlot>(-1)), kNoField);
}

TEST_F(FieldReadersTest, FirstReadFillsTheSlotAndLaterReadsGoThroughIt) {
    SettingsContext* context = Context();
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray1Paper, 9));
    // Writing the field does not fill the slot; only a read through the reader does.
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), nullptr);
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 9u);
    FieldDescriptor* tray1 = FindField(context, FieldId::vdmTray1Paper);
    // Compares addresses: the slot holds the same descriptor that FindField returns, not a copy of
    // it.
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), tray1);

    // A value written between two reads is seen: the slot keeps the field, not its value.
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray1Paper, 8));
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 8u);
    // A new settings image is seen too.
    SettingsImage* other = FieldContext::NewImage();
    // The copy starts with the 8 written above and then gets 3, while the original keeps 8.
    // Reading 3 and later 8 again shows that the value is fetched through context->image at each
    // read.
    std::memcpy(other, context->image, sizeof(SettingsImage));
    SettingsImage* original = context->image;
    context->image = other;
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray1Paper, 3));
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 3u);
    // The original image has to be back in place before the copy is freed, or the next read would
    // go through freed memory.
    context->image = original;
    std::free(other);
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 8u);

    // The reader reads through its slot without looking the field up again: a slot pointed at
    // another field reads that field.
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray2Paper, 12));
    // Tray 1 still holds 8 at this point, so a result of 12 can only have come through the
    // redirected slot.
    context->work->readerSlots[kReadTray1Paper] = FindField(context, FieldId::vdmTray2Paper);
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 12u);
    // Clearing the slot makes the next read look the field up again, which brings back tray 1's
    // descriptor and its 8.
    ResetFieldReaders(context);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), nullptr);
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 8u);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), tray1);

    // Readers of one field keep their own slots.
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmOutputOption2TypeFIN2NoPunch, 1));
    // Two readers share this field, which is why its name stands twice in kReaderNames. Filling
    // the first one's slot must leave the second one's empty until that reader is used itself.
    EXPECT_EQ(ReadCachedField(context, kReadOptFIN2NoPunch), 1u);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadOptFIN2NoPunchSecond), nullptr);
    EXPECT_EQ(ReadCachedField(context, kReadOptFIN2NoPunchSecond), 1u);
}

TEST_F(FieldReadersTest, MissingFieldReadsZeroAndIsLookedUpAgain) {
    gryn::test::ContextShell bare(nullptr);
    SettingsContext* context = bare.get();
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 0u);
    // A failed lookup is not remembered. If it were, the reader would go on answering 0 after the
    // field appears.
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), nullptr);
    // Once the field exists the next read finds it.
    bare.WithImages(false);
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray1Paper, 5));
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 5u);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), FindField(context, FieldId::vdmTray1Paper));

    // Bad arguments read 0 and change nothing; a context without a work area reads uncached.
    EXPECT_EQ(ReadCachedField(nullptr, kReadTray1Paper), 0u);
    EXPECT_EQ(ReadCachedField(context, kReaderSlotCount), 0u);
    EXPECT_EQ(ReadCachedField(context, static_cast<ReaderSlot>(-3)), 0u);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReaderSlotCount), nullptr);
    // The slots live in the work area, so without one each read has to look the field up afresh.
    // The pointer is kept so that the context can get its work area back below.
    UiState* work = context->work;
    context->work = nullptr;
    EXPECT_EQ(ReadCachedField(context, kReadTray1Paper), 5u);
    EXPECT_EQ(ReaderSlotDescriptor(context, kReadTray1Paper), nullptr);
    // With no work area there are no slots to clear, and the call has to return without touching
    // anything.
    ResetFieldReaders(context);
    context->work = work;
    ResetFieldReaders(nullptr);
    EXPECT_EQ(GetModelKindNumber(nullptr), 0u);
}

TEST_F(FieldReadersTest, TrayFiveSlotKeepsTheFieldItFoundFirst) {
    SettingsContext* context = Context();
    // The two trays get different values so that the number read tells which field was used: 9 for
    // tray 5, 12 for the large-capacity tray.
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray5Paper, 9));       // tray 5
    ASSERT_TRUE(SetItemValue(context, FieldId::vdmTray26PaperLCT1, 12)); // large capacity
    SetModelKind(144);
    EXPECT_EQ(ReadCachedField(context, kReadTray5Paper), 9u);
    // The model kind does not change for a living context; the slot keeps tray 5 regardless.
    SetModelKind(142);
    EXPECT_EQ(ReadCachedField(context, kReadTray5Paper), 9u);

    // A second context has its own slots. Its kind is set to 142 before the first read, so the
    // same reader finds the large-capacity tray and gives 12.
    FieldContext other;
    other.record.slot[kDriverSlotModelKind] = 142;
    ASSERT_TRUE(SetItemValue(other.get(), FieldId::vdmTray5Paper, 9));
    ASSERT_TRUE(SetItemValue(other.get(), FieldId::vdmTray26PaperLCT1, 12));
    EXPECT_EQ(ReadCachedField(other.get(), kReadTray5Paper), 12u);
    // Two different readers resolve to one field here, so their values must agree.
    EXPECT_EQ(ReadCachedField(other.get(), kReadTray5Paper), ReadCachedField(other.get(), kReadLctPaper));
}

TEST_F(FieldReadersTest, OptionGroupsAnswerForTheirOptions) {
    using Group = int (*)(const SettingsContext*);
    // The names are only labels that link a function to the expected lists below; a label misspelt
    // in a case would count as not present.
    const struct {
        const char* name;
        Group group;
    } groups[] = {
        {"Fin2000", HasFin2000Group},    {"Fin3000", HasFin3000Group},    {"Fin2250", HasFin2250Finisher},
        {"FinMF", HasFinMFGroup},        {"FIN2", HasFIN2Group},          {"Fin50FIN2", HasFin50FIN2Group},
        {"FIN3", HasFIN3Group},          {"FIN4", HasFIN4Group},          {"Type14", HasFinType14Finisher},
        {"Fin1000", HasFin1000Finisher}, {"FinBF11", HasFinBF11Finisher}, {"FinTalon", HasFinTalonFinisher}};
    struct Case {
        std::vector<std::uint16_t> options; // fields set to 1
        std::vector<const char*> present;   // groups that answer 1
    };
    // Groups overlap: 10093 turns on both FIN2 and Fin50FIN2, while 10083 turns on Fin50FIN2
    // alone. The last case sets two options and expects the groups of both together.
    const Case cases[] = {
        {{}, {}},
        {{10058}, {"Fin2000", "Fin2250"}},
        {{10077}, {"Fin2000", "Fin2250"}},
        {{10081}, {"Fin3000", "Fin2250"}},
        {{10078}, {"Fin3000", "Fin2250"}},
        {{10089}, {"FinMF"}},
        {{10093}, {"FIN2", "Fin50FIN2"}},
        {{10090}, {"FIN2", "Fin50FIN2"}},
        {{10083}, {"Fin50FIN2"}},
        {{10084}, {"FIN3"}},
        {{10097}, {"FIN3"}},
        {{10102}, {"FIN4"}},
        {{10103}, {"FIN4"}},
        {{10060}, {"Type14"}},
        {{10049}, {"Fin1000"}},
        {{10059}, {"FinBF11"}},
        {{10061}, {"FinTalon"}},
        {{10074, 10082}, {"Fin2000", "Fin2250", "FinMF"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh context, since options set to 1 by an earlier case would
        // otherwise keep their groups answering.
        FieldContext shell;
        for (std::uint16_t field : c.options) {
            ASSERT_TRUE(SetItemValue(shell.get(), FieldIdOf(field), 1)) << field;
        }
        // All groups are asked in each case, so a group that answers when it should not fails as
        // surely as one that stays silent.
        for (const auto& g : groups) {
            bool expected = false;
            for (const char* name : c.present) {
                // Building a std::string makes this compare the characters; comparing two const
                // char pointers would compare addresses.
                expected = expected || std::string(name) == g.name;
            }
            // The answer must be exactly 1, not merely nonzero.
            EXPECT_EQ(g.group(shell.get()), expected ? 1 : 0)
                << g.name << " with " << c.options.size() << " options, first "
                << (c.options.empty() ? 0 : c.options[0]);
        }
    }
    for (const auto& g : groups) {
        // Without a context there are no options to find, so each group answers 0 rather than
        // reading through the null pointer.
        EXPECT_EQ(g.group(nullptr), 0) << g.name;
    }
}
