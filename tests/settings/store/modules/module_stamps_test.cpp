// The stamp module on the test printer: the rule language's "write the stamp file" saves the
// selected stamp when the watermark is on and the stamp is in the list.
#include "settings/store/modules/module_stamps.h"

#include "named_lists_fixture.h"

#include "settings/core/hook_list.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;
using StampModuleTest = NamedListTest;

TEST_F(StampModuleTest, TheSelectedStampIsSavedOnlyWhenOnAndListed) {
    WriteIni("[us]\r\nStampCount=3\r\n");
    struct Case {
        const char* what;
        std::uint64_t watermark;
        std::uint64_t stamp;
        bool saved;
    } const kCases[] = {
        {"on, stamp 2 of 3", 1, 2, true},
        {"on, stamp 0", 1, 0, true},
        {"on, stamp 3 is not in the list", 1, 3, false},
        {"on, stamp 256 has its own section but is not counted", 1, 256, false},
        {"off", 0, 1, false},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // The stamp's text tells which case wrote its section.
        const std::string text = "CASE" + std::to_string(&k - kCases);
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, std::u16string(text.begin(), text.end()).c_str()),
                  nullptr);
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, k.watermark);
        SetItemOption(context, FieldId::vdmWmID, k.stamp);
        EXPECT_EQ(SendFeatureCommand(context, kCommandStampWriteFile), 1);
        const std::string section = "Stamp" + std::to_string(k.stamp) + "us";
        const std::u16string stored =
            IniValue(u"wdmWmChar", std::u16string(section.begin(), section.end()).c_str());
        EXPECT_EQ(stored, k.saved ? std::u16string(text.begin(), text.end()) : u"");
        EXPECT_EQ(Option(FieldNumber(FieldId::vdmWmID)), k.stamp);
    }
    EXPECT_EQ(StampCount(context), 3) << "saving a listed stamp keeps the count";
    EXPECT_EQ(RunStampCommand(context, 326, nullptr), 0);
    EXPECT_EQ(RunStampCommand(nullptr, kCommandStampWriteFile, nullptr), 0);
}

} // namespace
