// The preset list of the settings INI: entries appended, selected, counted and reset; file names
// outside the list's folder skipped; the stamp a loaded preset selects.
#include "settings/store/named_lists/named_lists.h"

#include "named_lists_fixture.h"

#include "settings/core/image.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::NamedListTest;

// Tests of the preset list share one marker: a preset file holds 3 copies while the context is set
// to 1, so the copies value tells whether a file was restored.
class PresetsTest : public NamedListTest {
  protected:
    // A preset file that sets dmCopies to 3.
    void WritePreset(const std::u16string& path) {
        // The fixture puts the old copies value back after the save, so the 3 exists only in the
        // file.
        SaveListFileWith(path, kListModePreset, FieldNumber(FieldId::dmCopies), 3);
    }
};

// The text of a settings file with each key's line set to its value (appended when missing).
std::string WithKeys(std::string text, const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [key, value] : keys) {
        // The leading CR LF ties the match to the start of a line, so a key that is only the tail
        // of a longer key is not taken for it.
        const std::size_t at = text.find("\r\n" + key + "=");
        if (at == std::string::npos) {
            text += key + "=" + value + "\r\n";
            continue;
        }
        // The search starts behind the CR LF that precedes the key, so it finds this line's own
        // end. For "[S]\r\nK=1\r\n" and key K, at is 3 and end is 8, and the three characters
        // "K=1" are replaced with both line breaks left in place.
        const std::size_t end = text.find("\r\n", at + 2);
        text.replace(at + 2, end - at - 2, key + "=" + value);
    }
    return text;
}

bool HasLine(const std::string& text, const std::string& line) {
    // Both ends of the line are matched, so "Count=4" is not satisfied by "QualityCount=4" or
    // "Count=41". The rfind from position 0 covers the first line, which has no line break before
    // it.
    return text.find("\r\n" + line + "\r\n") != std::string::npos || text.rfind(line + "\r\n", 0) == 0;
}

TEST_F(PresetsTest, EntriesAreAppendedSelectedCountedAndReset) {
    WriteIni("[GRYN Test Printer]\r\nCount=3\r\n"
             "PresetList0=C:\\_gryn\\user0000.vst\r\nPresetList1=C:\\_gryn\\user0001.vst\r\n"
             "PresetList2=C:\\_gryn\\user0002.vst\r\n");
    EXPECT_EQ(PresetCount(context), 3);
    // The old count is the index of the new entry: 3 gives the PresetList3 keys and a count of 4.
    // The line break in the comment must come out as a single blank.
    EXPECT_EQ(AppendIniListEntry(context, u"C:\\_gryn\\user0003.vst", u"Fourth", u"For the\r\nboard"), 1);
    const std::string bytes = IniBytes(context);
    EXPECT_TRUE(HasLine(bytes, "PresetList3=C:\\_gryn\\user0003.vst")) << bytes;
    EXPECT_TRUE(HasLine(bytes, "PresetList3Name=Fourth")) << bytes;
    EXPECT_TRUE(HasLine(bytes, "PresetList3Comment=For the board")) << bytes;
    EXPECT_TRUE(HasLine(bytes, "Count=4")) << bytes;
    EXPECT_EQ(PresetCount(context), 4);

    // Selecting a preset restores its file; there are sixteen keys and no more.
    WritePreset(u"C:\\_gryn\\user0003.vst");
    // The copies are moved away from 3 first, so the 3 expected below can only come from the
    // preset's file.
    SetItemValue(context, FieldId::dmCopies, 1);
    EXPECT_EQ(LoadPresetByIndex(context, 3), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 3u);
    EXPECT_EQ(GetPresetLoadFlag(context), 0);
    SetItemValue(context, FieldId::dmCopies, 1);
    // The valid indexes run from 0 to 15, so 16 is the first one refused. The copies staying at 1
    // shows that neither refused call restored anything.
    EXPECT_EQ(LoadPresetByIndex(context, 16), 0);
    EXPECT_EQ(LoadPresetByIndex(context, -1), 0);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 1u);

    // A reset empties the count; the entries' keys stay.
    EXPECT_EQ(ResetIniListCount(context), 1);
    EXPECT_EQ(PresetCount(context), 0);
    EXPECT_EQ(IniValue(u"Count"), u"0");
    EXPECT_EQ(IniValue(u"PresetList3"), u"C:\\_gryn\\user0003.vst");
}

TEST_F(PresetsTest, DamagedCountsReadAsZero) {
    // Each list has its own count, and a negative number or a word in any of them must read as an
    // empty list.
    WriteIni("[GRYN Test Printer]\r\nCount=-5\r\nQualityCount=many\r\n[us]\r\nStampCount=-1\r\n");
    EXPECT_EQ(PresetCount(context), 0);
    EXPECT_EQ(QualityCount(context), 0);
    EXPECT_EQ(StampCount(context), 0);
    // Appending starts from the count as read, 0, and not from the stored -5, so the entry becomes
    // PresetList0 and the count 1. A null name and a null comment are accepted.
    EXPECT_EQ(AppendIniListEntry(context, u"C:\\_gryn\\user0000.vst", nullptr, nullptr), 1);
    EXPECT_EQ(IniValue(u"PresetList0"), u"C:\\_gryn\\user0000.vst");
    EXPECT_EQ(IniValue(u"Count"), u"1");
}

TEST_F(PresetsTest, NamesAndCommentsWithLineBreaksStayOnTheirLine) {
    // Name and comment carry text that would form lines of their own if written as given. A CR LF
    // pair, a lone LF and a lone CR each become one blank.
    EXPECT_EQ(AppendIniListEntry(context, u"C:\\_gryn\\user0000.vst", u"A\r\nCount=99\r\n[Evil]\nB",
                                 u"x\rPresetList0=C:\\Windows\\evil.vst"),
              1);
    const std::string bytes = IniBytes(context);
    EXPECT_TRUE(HasLine(bytes, "PresetList0Name=A Count=99 [Evil] B")) << bytes;
    EXPECT_TRUE(HasLine(bytes, "PresetList0Comment=x PresetList0=C:\\Windows\\evil.vst")) << bytes;
    EXPECT_EQ(bytes.find("\r\n[Evil]"), std::string::npos) << bytes;
    // Had the name's "Count=99" or the comment's "PresetList0=" become a line, these reads could
    // give that value instead of the entry's own.
    EXPECT_EQ(IniValue(u"Count"), u"1");
    EXPECT_EQ(IniValue(u"PresetList0"), u"C:\\_gryn\\user0000.vst");
    // A file name with a line break is no file name: nothing is appended.
    EXPECT_EQ(AppendIniListEntry(context, u"C:\\_gryn\\a.vst\r\nCount=9", u"n", u"c"), 0);
    EXPECT_EQ(PresetCount(context), 1);
}

TEST_F(PresetsTest, PlantedFileNamesAreSkippedWhileTheOthersLoad) {
    // Entry 1 climbs out by a relative path, entry 2 begins with the list's folder but leaves it
    // through "..", and entry 3 names another folder outright. Comparing only the start of the
    // path would let entry 2 through.
    WriteIni("[GRYN Test Printer]\r\nCount=5\r\n"
             "PresetList0=C:\\_gryn\\user0000.vst\r\n"
             "PresetList1=..\\..\\Windows\\evil.vst\r\n"
             "PresetList2=C:\\_gryn\\..\\Windows\\evil.vst\r\n"
             "PresetList3=C:\\Windows\\evil.vst\r\n"
             "PresetList4=C:\\_gryn\\user0004.vst\r\n");
    // The file outside the folder really exists, so a load that fails cannot be explained by a
    // missing file.
    const std::string planted = machine.Host(u"C:\\Windows\\evil.vst");
    ASSERT_TRUE(machine.WriteHostFile(planted, "[x]\r\nkeep=1\r\n"));
    // A preset that is restored changes the copies.
    WritePreset(u"C:\\_gryn\\user0000.vst");
    WritePreset(u"C:\\_gryn\\user0004.vst");
    const std::uint32_t imageSize = GetSettingsImageSize();
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        SetItemValue(context, FieldId::dmCopies, 1);
        // The whole settings image is copied before each load, because a skipped preset must leave
        // every byte alone and not just the copies.
        const std::vector<BYTE> before(context->image->bytes, context->image->bytes + imageSize);
        const bool good = n == 0 || n == 4;
        EXPECT_EQ(LoadPresetByIndex(context, n), good ? 1 : 0);
        if (!good) {
            EXPECT_EQ(GetPresetLoadFlag(context), 2);
            EXPECT_EQ(std::memcmp(before.data(), context->image->bytes, imageSize), 0);
            EXPECT_EQ(PresetSlots(context, u"PresetList1", kPresetSlotsUnpack), 0) << "no snapshot";
        } else {
            EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 3u);
        }
    }
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n");
}

TEST_F(PresetsTest, AnEmptyEntryLoadsTheFirstPresetButNeverAPlantedOne) {
    // The second entry has its key but no value, which makes the load fall back to the file of
    // PresetList0.
    WriteIni("[GRYN Test Printer]\r\nCount=2\r\nPresetList0=C:\\_gryn\\user0000.vst\r\nPresetList1=\r\n");
    WritePreset(u"C:\\_gryn\\user0000.vst");
    SetItemValue(context, FieldId::dmCopies, 1);
    EXPECT_EQ(LoadPreset(context, u"PresetList1"), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 3u) << "the first preset's file";
    // The snapshot belongs to the key asked for.
    EXPECT_EQ(PresetSlots(context, u"PresetList1", kPresetSlotsUnpack), 1);
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsUnpack), 0);

    SetItemValue(context, FieldId::dmCopies, 1);
    // The INI now has no PresetList1 key and its first entry names a server share, so the
    // fallback's file name must pass the same folder rule as a direct one.
    WriteIni("[GRYN Test Printer]\r\nPresetList0=\\\\server\\share\\evil.vst\r\n");
    EXPECT_EQ(LoadPreset(context, u"PresetList1"), 0);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmCopies)), 1u);
}

TEST_F(PresetsTest, ALoadedPresetKeepsOnlyAStampOfTheList) {
    // The stamp count is 3, so stamps 0 to 2 belong to the list. Stamp 3 resets the ID to 0 and
    // turns the watermark off, while kind 4 keeps both the watermark and the ID but leaves the
    // text unloaded.
    struct Case {
        const char* what;
        std::uint64_t stamp;
        std::uint64_t kind;
        std::uint64_t watermark; // after the load
        std::uint64_t stampAfter;
        bool stampLoaded;
    } const kCases[] = {
        {"a stamp of the list is loaded", 2, 1, 1, 2, true},
        {"a frame stamp too", 0, 3, 1, 0, true},
        {"a stamp past the count switches the watermark off", 3, 1, 0, 0, false},
        {"another kind keeps the stamp unloaded", 1, 4, 1, 1, false},
    };
    WriteIni("[GRYN Test Printer]\r\nPresetList0=C:\\_gryn\\user0000.vst\r\n[us]\r\nStampCount=3\r\n");
    // The stamps of the list, each with its own text.
    for (int n = 0; n < 4; ++n) {
        // The digit after "STAMP" also names the section: n = 2 gives the text "STAMP2" and the
        // section "Stamp2us". Section 3 is written too, so that stamp can only be refused because
        // of the count.
        const std::u16string text = u"STAMP" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, text.c_str()), nullptr);
        ASSERT_EQ(SaveListSection(context, (u"Stamp" + text.substr(5) + u"us").c_str(), kListModeStamp), 1);
    }
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.what);
        // The preset's file turns the watermark on with its stamp and kind.
        ASSERT_EQ(SaveListFile(context, u"C:\\_gryn\\user0000.vst", kListModePreset), 1);
        const std::string file =
            WithKeys(HostBytes(u"C:\\_gryn\\user0000.vst"), {{"vdmFuncSelectWaterMark", "1"},
                                                             {"vdmWmKind", std::to_string(k.kind)},
                                                             {"vdmWmID", std::to_string(k.stamp)}});
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\_gryn\\user0000.vst"), file));
        SetItemOption(context, FieldId::vdmFuncSelectWaterMark, 0);
        // ID 9 and the text "MINE" are no stamp's result, so what is found after the load shows
        // what the load itself changed.
        SetItemOption(context, FieldId::vdmWmID, 9);
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmChar, u"MINE"), nullptr);

        EXPECT_EQ(LoadPresetByIndex(context, 0), 1);
        EXPECT_EQ(Option(FieldNumber(FieldId::vdmFuncSelectWaterMark)), k.watermark);
        EXPECT_EQ(Option(FieldNumber(FieldId::vdmWmID)), k.stampAfter);
        const std::u16string loaded = u"STAMP" + std::u16string(1, static_cast<char16_t>(u'0' + k.stamp));
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmWmChar)), k.stampLoaded ? loaded : u"MINE");
        // The stamp is read from a section of its own, and the work area must name the printer
        // again afterwards.
        EXPECT_EQ(std::u16string(context->work->printerName), u"GRYN Test Printer");
    }
}

} // namespace
