// The value queries of the PJL command-block engine on the demo printer: the values a key offers or
// would accept now, the current value of a value key, and the watermark lines of a text stamp.
#include "pjl_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::pjl;

// The texts of a NUL-separated list closed by one more NUL; the closing NUL is checked.
std::vector<std::string> Texts(const TextBuffer& list) {
    std::vector<std::string> texts;
    const std::string& bytes = list.str();
    if (bytes.empty()) {
        return texts;
    }
    EXPECT_EQ(bytes.back(), '\0');
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] != '\0') {
        const std::size_t end = bytes.find('\0', at);
        texts.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(at + 1, bytes.size());
    return texts;
}

const PjlVariable* Row(gryn::duz::DuzHandle* h, const char* key) {
    return FindCommandByName(h, key, kPjlJobKey | kPjlOptionKey | kPjlValueKey);
}

std::vector<std::string> Listed(gryn::duz::DuzHandle* h, const char* key, bool allowedOnly) {
    TextBuffer list;
    const PjlVariable* row = Row(h, key);
    EXPECT_NE(row, nullptr) << key;
    if (row && (row->flags & kPjlFromCommandNode)) {
        CmdListNumericRange(h, row, allowedOnly, list);
    } else if (row) {
        CmdListOptionValues(h, row, key, allowedOnly, list);
    }
    return Texts(list);
}

const std::string kBase =
    Block({"APLPAGESIZE = A4", "APLPAGELAYOUT = PORTRAIT", "PAPER = A4", "TRAY = TRAY1"});

TEST_F(PjlTest, ThePaperListFollowsTheModelsManualFeedSupport) {
    SetItemValue(h.context, FieldId::vdmInOptionSupportManual, 1);
    std::vector<std::string> paper = Listed(&h, "PAPER", false);
    EXPECT_EQ(paper.size(), 18u);
    EXPECT_EQ(paper.back(), "CUSTOM");
    SetItemValue(h.context, FieldId::vdmInOptionSupportManual, 0);
    paper = Listed(&h, "PAPER", false);
    EXPECT_EQ(paper.size(), 14u);
    EXPECT_EQ(std::count(paper.begin(), paper.end(), "CUSTOM"), 0);
    // A job key without option access lists every visible row.
    EXPECT_EQ(Listed(&h, "APLPAGELAYOUT", false), (std::vector<std::string>{"PORTRAIT", "LANDSCAPE"}));
}

TEST_F(PjlTest, ThePrinterOffersTheRowsWhoseConditionHolds) {
    auto offered = [this](const char* key) {
        const PjlVariable* row = Row(&h, key);
        std::vector<std::string> texts;
        for (std::uint64_t i = 0; i < row->values->count; ++i) {
            if (IsCommandApplicable(h.context, row, &row->values->values[i])) {
                texts.push_back(row->values->values[i].text);
            }
        }
        return texts;
    };
    SetItemValue(h.context, FieldId::vdmSourceOptionTypeManual, 1);
    const std::vector<std::string> paper = offered("PAPER");
    EXPECT_EQ(std::count(paper.begin(), paper.end(), "CUSTOM"), 11); // the visible row and ten hidden ones
    SetItemValue(h.context, FieldId::vdmSourceOptionTypeManual, 0);
    const std::vector<std::string> withoutManual = offered("PAPER");
    EXPECT_EQ(std::count(withoutManual.begin(), withoutManual.end(), "CUSTOM"), 0);
    // The hidden UPPER row of OUTBIN has no condition and is never offered.
    const std::vector<std::string> outbin = offered("OUTBIN");
    EXPECT_EQ(std::count(outbin.begin(), outbin.end(), "UPPER"), 1);
    EXPECT_EQ(IsCommandApplicable(nullptr, Row(&h, "OUTBIN"), &Row(&h, "OUTBIN")->values->values[0]), 0);
}

TEST_F(PjlTest, AllowedOnlyListsTryEachValueOnTheBaseAndLeaveNoTrace) {
    // Without a base nothing is allowed.
    EXPECT_TRUE(Listed(&h, "APLPAGELAYOUT", true).empty());
    EXPECT_TRUE(Listed(&h, "NUP", true).empty());

    ASSERT_GE(SetBase(kBase), 0);
    const auto slotSet = h.slotSet;
    const auto slotValue = h.slotValue;
    const std::uint64_t layout = Item(FieldId::dmOrientation);
    const std::string base = h.baseText;

    const std::vector<std::string> layouts = Listed(&h, "APLPAGELAYOUT", true);
    EXPECT_NE(std::find(layouts.begin(), layouts.end(), "PORTRAIT"), layouts.end());
    // The trials put the slots, the settings and the base back.
    EXPECT_EQ(h.slotSet, slotSet);
    EXPECT_EQ(h.slotValue, slotValue);
    EXPECT_EQ(Item(FieldId::dmOrientation), layout);
    EXPECT_EQ(h.baseText, base);

    // FORCEFEED lists its three choices, and allowed-only only the one in force once a staple or
    // punch setting is part of the handle.
    EXPECT_EQ(Listed(&h, "FORCEFEED", false), (std::vector<std::string>{"SEF", "LEF", "ALL"}));
    EXPECT_TRUE(Listed(&h, "FORCEFEED", true).empty());
    CmdSetSlot(&h, 63, 0);
    EXPECT_EQ(Listed(&h, "FORCEFEED", true).size(), 1u);
}

TEST_F(PjlTest, NumberRangesComeFromTheCommandNodeAndHonourTheirCondition) {
    ASSERT_GE(SetBase(kBase), 0);
    // PAPERSCALEW (vdmScaleH) has the bundled model's scale entry: factor 10, range 25 to 400.
    SetItemValue(h.context, FieldId::vdmScaleType, 0);
    EXPECT_EQ(Listed(&h, "PAPERSCALEW", false), (std::vector<std::string>{"2", "40", "0"}));
    EXPECT_TRUE(Listed(&h, "PAPERSCALEW", true).empty());
    // COPIES has no range condition: its limits pass through a trial of the settings.
    EXPECT_EQ(Listed(&h, "COPIES", false), (std::vector<std::string>{"1", "999", "0"}));
    const std::vector<std::string> copies = Listed(&h, "COPIES", true);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0], "1");
}

TEST_F(PjlTest, ValueKeysGiveTheirCurrentText) {
    auto current = [this](const char* key, std::int32_t size, std::int32_t* needed) {
        char buffer[64] = "untouched";
        const int answer =
            CmdGetCurrentValue(h.context, FindCommandByName(&h, key, kPjlValueKey), size, buffer, needed);
        return std::make_pair(answer, std::string(buffer));
    };
    std::int32_t needed = -1;
    SetItemValue(h.context, FieldId::vdmTray2Paper, 9);
    EXPECT_EQ(current("TRAYPAPER2", 64, &needed), std::make_pair(0, std::string("A4")));
    EXPECT_EQ(needed, 3);
    EXPECT_EQ(current("TRAYPAPER2", 3, &needed), std::make_pair(0, std::string("A4")));
    EXPECT_EQ(current("TRAYPAPER2", 2, &needed), std::make_pair(1, std::string("untouched")));
    EXPECT_EQ(needed, 3);
    EXPECT_EQ(CmdGetCurrentValue(h.context, FindCommandByName(&h, "TRAYPAPER2", kPjlValueKey), 64, nullptr,
                                 &needed),
              1);
    // A paper that list G lacks has no text.
    SetItemValue(h.context, FieldId::vdmTray2Paper, 70);
    EXPECT_EQ(current("TRAYPAPER2", 64, &needed), std::make_pair(0, std::string("untouched")));
    EXPECT_EQ(needed, 0);
    // The user code has no text while its use is off.
    SetItemValue(h.context, FieldId::vdmLogCodeUse, 0);
    EXPECT_EQ(current("USERCODE", 64, &needed).first, 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(PjlTest, ATextStampWritesItsLinesAndThePageRangeOnlyWithThePageSwitchOn) {
    auto lines = [this](std::int32_t kind) {
        TextBuffer list;
        EXPECT_EQ(CmdWaterMarkList(list, h.context, kind), 0);
        return list.str();
    };
    ASSERT_NE(SetFieldText(h.context, FieldId::wdmWmChar, u"DRAFT"), nullptr);
    SetItemValue(h.context, FieldId::wdmWmStartPage, 2);
    SetItemValue(h.context, FieldId::wdmWmEndPage, 5);
    SetItemValue(h.context, FieldId::wdmWmPage, 0);
    EXPECT_EQ(lines(0), std::string("@PJL SET WMKCHAR = \"DRAFT\" \r\n"
                                    "@PJL SET WMKPAGE = OFF \r\n"
                                    "@PJL SET WMKORDER = PAPER \r\n") +
                            std::string(1, '\0'));
    SetItemValue(h.context, FieldId::wdmWmPage, 1);
    EXPECT_EQ(lines(0), std::string("@PJL SET WMKCHAR = \"DRAFT\" \r\n"
                                    "@PJL SET WMKPAGE = ON \r\n"
                                    "@PJL SET WMKSTARTPAGE = 2 \r\n"
                                    "@PJL SET WMKENDPAGE = 5 \r\n"
                                    "@PJL SET WMKORDER = PAPER \r\n") +
                            std::string(1, '\0'));
    // The image stamp's rows are not those of a text stamp: its text line is missing.
    EXPECT_EQ(lines(1).find("WMKCHAR"), std::string::npos);
    // A stamp text that would end the quoted value or the line writes no text line.
    ASSERT_NE(SetFieldText(h.context, FieldId::wdmWmChar, u"A\" \r\n@PJL SET X"), nullptr);
    EXPECT_EQ(lines(0).find("WMKCHAR"), std::string::npos);
    TextBuffer list;
    EXPECT_EQ(CmdWaterMarkList(list, nullptr, 0), -1);
}

} // namespace
} // namespace gryn::test
