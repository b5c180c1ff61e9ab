// The stamp list: the count in the language section, stamps saved and loaded as sections of the
// settings INI, and the stamp a merge selects.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;
using StampsTest = NamedListTest;

// Widening character by character is enough here, because to_string gives only ASCII digits and a
// minus sign.
std::u16string Digits(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

TEST_F(StampsTest, SavingAStampPastTheCountRaisesIt) {
    WriteIni("[us]\r\nStampCount=2\r\n");
    // The cases run in order on one INI, so each count builds on the one before. A stamp at or
    // past the count raises it to the stamp plus one: 5 turns 2 into 6, 1 leaves 6 alone, and 6
    // makes it 7. kStampOwnSection is saved without changing the count.
    struct Case {
        int stamp;
        int count; // afterwards
    } const kCases[] = {{5, 6}, {kStampOwnSection, 6}, {1, 6}, {6, 7}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.stamp);
        // The stamp's section holds the settings of the save.
        const std::u16string text = u"TEXT" + std::u16string(1, static_cast<char16_t>(u'A' + k.stamp % 26));
        // The text differs between stamps 5, 1 and 6 (F, B and G at its end), so a section left
        // from an earlier case cannot pass for the new one.
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, text.c_str()), nullptr);
        EXPECT_EQ(SaveStamp(context, k.stamp), 1);
        EXPECT_EQ(StampCount(context), k.count);
        EXPECT_EQ(Option(FieldNumber(FieldId::vdmWmID)), static_cast<std::uint64_t>(k.stamp));
        const std::u16string section = u"Stamp" + Digits(k.stamp) + u"us";
        EXPECT_EQ(IniValue(u"wdmWmChar", section.c_str()), text);
        EXPECT_EQ(std::u16string(context->work->printerName), u"GRYN Test Printer");
    }
    // A negative stamp and a negative count are both refused, and the count keeps the 7 of the
    // last case.
    EXPECT_EQ(SaveStamp(context, -1), 0);
    EXPECT_EQ(SetStampCount(context, -3), 0);
    EXPECT_EQ(StampCount(context), 7);
}

TEST_F(StampsTest, ALoadedStampBecomesTheSelectedOne) {
    // The count is 0 and the section is written without SaveStamp, the call that raises it. Stamp
    // 3 still loads by its number, so LoadStamp does not ask for a stamp within the count.
    EXPECT_EQ(StampCount(context), 0);
    ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, u"THIRD"), nullptr);
    ASSERT_EQ(SaveListSection(context, u"Stamp3us", kListModeStamp), 1);
    // The saved text is replaced in the context, so "THIRD" can only come back from the section.
    ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, u"MINE"), nullptr);
    EXPECT_EQ(LoadStamp(context, 3), 1);
    EXPECT_EQ(Option(FieldNumber(FieldId::vdmWmID)), 3u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmWmChar)), u"THIRD");
    EXPECT_EQ(LoadStamp(context, -1), 0);
}

TEST_F(StampsTest, AMergeSelectsTheStampOnlyWithTheWatermarkOnAndAKnownKind) {
    ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, u"SECOND"), nullptr);
    ASSERT_EQ(SaveListSection(context, u"Stamp2us", kListModeStamp), 1);
    struct Case {
        const char* what;
        std::uint64_t watermark;
        std::uint64_t kind;
        int answer;
    } const kCases[] = {
        {"on with a text stamp", 1, 1, 1},
        {"on with kind 128", 1, 128, 1},
        {"on with an unknown kind", 1, 4, 0},
        {"off", 0, 1, 0},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // An earlier case may have loaded "SECOND", so the text is set anew each time. The stamp's
        // section exists in all cases, which leaves the watermark switch and the kind to decide.
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, u"MINE"), nullptr);
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, k.watermark);
        SetItemOption(context, FieldId::vdmWmKind, k.kind);
        SetItemOption(context, FieldId::vdmWmID, 2);
        EXPECT_EQ(SelectStampIfValid(context), k.answer);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmWmChar)), k.answer ? u"SECOND" : u"MINE");
    }
}

} // namespace
