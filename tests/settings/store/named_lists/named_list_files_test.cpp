// The named lists through the real settings files: stamps and user paper sizes written as
// sections of the settings INI and read back, presets and quality sets restored from and saved
// into their files, and files outside the lists' folder left alone although they are valid.
#include "settings/store/named_lists/named_lists.h"

#include "store_fixture.h"

#include "settings/store/settings_files/settings_file.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gryn::test::StoreTest;

// Value and Text read the context in memory, while Section reads the bytes of the settings INI. A
// test can therefore check separately what was stored and what a load brought back.
class NamedListFilesTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(context, nullptr);
    }
    std::u16string Text(std::uint16_t id) const { return gryn::test::FieldText(context, id); }
    std::uint64_t Value(std::uint16_t id) const { return GetItemValue(context, FieldIdOf(id)); }
    void SetText(std::uint16_t id, const char16_t* text) { SetFieldText(context, FieldIdOf(id), text); }
    // The lines of a section of the settings INI, from its header to the next one.
    std::string Section(const std::string& name) const {
        const std::string ini = IniBytes(context);
        // The brackets and the line break are part of the search, so asking for "us" finds "[us]"
        // and not the end of "[Stamp4us]".
        const std::size_t start = ini.find("[" + name + "]\r\n");
        if (start == std::string::npos) {
            // A missing section gives an empty text, so a search for an expected key in it fails
            // the test.
            return "";
        }
        // The search begins after the section's own start and looks for a line break followed by a
        // bracket. The +2 keeps that line break as the end of the last line; a section with no
        // successor runs to the end of the file.
        const std::size_t end = ini.find("\r\n[", start + 1);
        return ini.substr(start, end == std::string::npos ? std::string::npos : end + 2 - start);
    }

    SettingsContext* context = nullptr;
};

TEST_F(NamedListFilesTest, AStampIsWrittenAsAnIniSectionAndReadBack) {
    SetText(FieldNumber(FieldId::wdmWmChar), u"CONFIDENTIAL");
    SetItemValue(context, FieldId::wdmWmNum, 3);
    // The angle is passed as unsigned 32 bits but must appear in the INI as the signed text -45,
    // and is cast back to signed after the load.
    SetItemValue(context, FieldId::wdmWmAngle, static_cast<std::uint32_t>(-45));
    SetItemValue(context, FieldId::wdmWmLinePitch, 7);
    ASSERT_EQ(SaveStamp(context, 4), 1);
    // Saving at index 4 makes the count 5, since indices start at 0 and the count has to cover the
    // saved one.
    EXPECT_EQ(StampCount(context), 5);
    const std::string section = Section("Stamp4us");
    // rfind with position 0 can match only at the very start, so this checks that the section
    // opens with its header and the version line.
    EXPECT_EQ(section.rfind("[Stamp4us]\r\nVstVersion=322\r\n", 0), 0u) << section;
    EXPECT_NE(section.find("\r\nwdmWmChar=CONFIDENTIAL\r\n"), std::string::npos) << section;
    EXPECT_NE(section.find("\r\nwdmWmAngle=-45\r\n"), std::string::npos) << section;
    EXPECT_NE(section.find("\r\nwdmWmLinePitch=7\r\n"), std::string::npos) << section;
    EXPECT_EQ(section.find("VstMachine"), std::string::npos) << "a stamp's header is the version alone";
    EXPECT_EQ(section.find("dmDuplex"), std::string::npos) << "only watermark fields";
    EXPECT_NE(Section("us").find("StampCount=5"), std::string::npos);

    // The saved fields are overwritten in memory before the load, so the values checked afterwards
    // can only come from the INI. vdmWmID is set to 0 because the load must also select stamp 4.
    SetText(FieldNumber(FieldId::wdmWmChar), u"DRAFT");
    SetItemValue(context, FieldId::wdmWmNum, 0);
    SetItemValue(context, FieldId::wdmWmAngle, 0);
    SetItemValue(context, FieldId::wdmWmLinePitch, 0);
    SetItemValue(context, FieldId::vdmWmID, 0);
    EXPECT_EQ(LoadStamp(context, 4), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmWmChar)), u"CONFIDENTIAL");
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmNum)), 3u);
    EXPECT_EQ(static_cast<std::int32_t>(Value(FieldNumber(FieldId::wdmWmAngle))), -45);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmWmLinePitch)), 7u);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmWmID)), 4u);
    // Loading a stamp must leave the printer name in the working state as it was.
    EXPECT_EQ(std::u16string(context->work->printerName), u"GRYN Test Printer");
}

TEST_F(NamedListFilesTest, AUserSizeIsWrittenAsAnIniSectionAndReadBack) {
    SetText(FieldNumber(FieldId::wdmFreeSizeName), u"Poster");
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 9600);
    SetItemValue(context, FieldId::wdmFreeSizeLength, 14400);
    SetItemValue(context, FieldId::wdmFreeSizeTray, 2);
    SetItemValue(context, FieldId::wdmFreeSizeOrient, 1);
    ASSERT_EQ(SaveUserSize(context, 2), 1);
    const std::string section = Section("FreeSize2us");
    // The whole section is compared, which fixes the order of the keys and rules out extra ones.
    EXPECT_EQ(section,
              "[FreeSize2us]\r\nVstVersion=322\r\nwdmFreeSizeName=Poster\r\nwdmFreeSizeWidth=9600\r\n"
              "wdmFreeSizeLength=14400\r\nwdmFreeSizeTray=2\r\nwdmFreeSizeOrient=1\r\n");
    // Saving also updates the context's own size table: the first field in row 2 holds the width
    // just saved.
    EXPECT_EQ(Value(FieldNumber(UserSizeFieldTable()[2][0])), 9600u);

    // The loop clears the edited size by walking the field numbers from name to orientation, so it
    // relies on the size fields lying between those two.
    for (std::uint16_t id = FieldNumber(FieldId::wdmFreeSizeName);
         id <= FieldNumber(FieldId::wdmFreeSizeOrient); ++id) {
        SetItemValue(context, FieldIdOf(id), 0);
    }
    EXPECT_EQ(LoadUserSize(context, 2), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmFreeSizeName)), u"Poster");
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeLength)), 14400u);
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmFreeSizeOrient)), 1u);
    // The same stored section also fills the separate source size fields, so one saved size serves
    // both.
    EXPECT_EQ(LoadSrcUserSize(context, 2), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmSrcFreeSizeName)), u"Poster");
    EXPECT_EQ(Value(FieldNumber(FieldId::wdmSrcFreeSizeWidth)), 9600u);

    // Another context finds the size among all ten.
    SettingsContext* other = Create(CreateFlags::kModeWithoutDriverName);
    // The second context did not save the size itself, so what it returns for index 2 must have
    // come through the INI.
    ASSERT_EQ(LoadAllUserSizes(other), 1);
    FreeSizeRecord record{};
    ASSERT_EQ(GetUserSizeRecord(other, 2, &record), 1);
    EXPECT_STREQ(record.name, "Poster");
    EXPECT_EQ(record.width, 9600);
    EXPECT_EQ(record.length, 14400);
    EXPECT_EQ(record.tray, 2);
    EXPECT_EQ(record.orientation, 1);
}

TEST_F(NamedListFilesTest, ANameWithALineBreakInjectsNoSection) {
    // Written out unchanged, the line breaks in this name would start a section [Evil] with its
    // own key. Neither may appear in the INI, while the width saved along with the name must still
    // reach its section.
    SetText(FieldNumber(FieldId::wdmFreeSizeName), u"A\r\n[Evil]\r\nCount=9");
    SetItemValue(context, FieldId::wdmFreeSizeWidth, 4800);
    SaveUserSize(context, 0);
    const std::string ini = IniBytes(context);
    EXPECT_EQ(ini.find("[Evil]"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Count=9"), std::string::npos) << ini;
    EXPECT_NE(Section("FreeSize0us").find("wdmFreeSizeWidth=4800"), std::string::npos) << ini;
}

TEST_F(NamedListFilesTest, PresetsLoadFromTheirFilesButNeverFromElsewhere) {
    // Two valid preset files: one in the data folder, the same bytes planted in another folder.
    SetItemValue(context, FieldId::dmDuplex, 2);
    ASSERT_EQ(SettingsFileSave(printer, u"C:\\_gryn\\user0000.vst",
                               SettingsFileFlags::kPreset | SettingsFileFlags::kDriverSection, context),
              1);
    const std::string preset = HostBytes(u"C:\\_gryn\\user0000.vst");
    ASSERT_NE(preset.find("dmDuplex=2"), std::string::npos) << preset;
    // The bytes are the same as in the good preset, so only the location can be the reason for
    // refusing this file.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Windows\\evil.vst"), preset));
    ASSERT_EQ(AppendIniListEntry(context, u"C:\\_gryn\\user0000.vst", u"Duplex", u""), 1);
    ASSERT_EQ(AppendIniListEntry(context, u"C:\\Windows\\evil.vst", u"Planted", u""), 1);
    // This path begins with the right folder but leaves it again through "..", so comparing the
    // beginning of the path would not be enough to refuse it.
    ASSERT_TRUE(IniWriteString(u"GRYN Test Printer", u"PresetList2", u"C:\\_gryn\\..\\Windows\\evil.vst",
                               IniPath(context).c_str()));

    for (int n : {1, 2}) {
        // Duplex is set to 1 because the files hold 2. A load that went through would therefore
        // show in the field.
        SetItemValue(context, FieldId::dmDuplex, 1);
        EXPECT_EQ(LoadPresetByIndex(context, n), 0);
        EXPECT_EQ(Value(FieldNumber(FieldId::dmDuplex)), 1u);
        // A refused load leaves the flag at 2; the successful one below sets it to 0.
        EXPECT_EQ(GetPresetLoadFlag(context), 2);
    }
    EXPECT_EQ(LoadPresetByIndex(context, 0), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), 0);
    EXPECT_EQ(Value(FieldNumber(FieldId::dmDuplex)), 2u);
    // Nothing in this test packs slot 0 directly, yet unpacking answers 1, so loading the preset
    // from its file also left a snapshot there.
    EXPECT_EQ(PresetSlots(context, u"PresetList0", kPresetSlotsUnpack), 1);
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), preset);
}

TEST_F(NamedListFilesTest, AQualitySetIsSavedIntoItsFileOnlyInsideTheFolder) {
    const std::u16string ini = IniPath(context);
    ASSERT_TRUE(
        IniWriteString(u"GRYN Test Printer", u"QualityList0", u"C:\\_gryn\\user0001.vst", ini.c_str()));
    ASSERT_TRUE(IniWriteString(u"GRYN Test Printer", u"QualityList0Name", u"Fine", ini.c_str()));
    ASSERT_TRUE(IniWriteString(u"GRYN Test Printer", u"QualityList1", u"C:\\Windows\\evil.vst", ini.c_str()));
    // The outside file gets known contents, so the comparison after the refused save shows that
    // not a byte was changed.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n"));
    SetItemValue(context, FieldId::vdmDstResolutionW, 1200);
    EXPECT_EQ(SaveQualityByIndex(context, 0), 1);
    EXPECT_EQ(SaveQualityByIndex(context, 1), 0);
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), "[x]\r\nkeep=1\r\n");
    const std::string file = HostBytes(u"C:\\_gryn\\user0001.vst");
    EXPECT_NE(file.find("vdmDstResolutionW=1200"), std::string::npos) << file;
    EXPECT_EQ(file.find("dmDuplex"), std::string::npos) << "only quality fields";

    // The field is moved away from the saved 1200, so that only reading the file can bring it
    // back.
    SetItemValue(context, FieldId::vdmDstResolutionW, 600);
    EXPECT_EQ(LoadQualityByIndex(context, 0), 1);
    EXPECT_EQ(Value(FieldNumber(FieldId::vdmDstResolutionW)), 1200u);
    // Loading the set also puts its display name, stored under QualityList0Name, into field 927.
    EXPECT_EQ(Text(927), u"Fine");
}

} // namespace
