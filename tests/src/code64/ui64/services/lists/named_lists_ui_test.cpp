// The named lists of the user-interface library on the demo printer: presets saved, loaded and
// rebuilt with their INI entries and settings files read back, a damaged preset replaced by
// preset 0, hostile list entries, failed saves, the secret filter, stamps, user paper sizes, the
// free settings file names and the small tables of the control painters.
#include "lists/named_lists_ui.h"

#include "contexts/environment_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"
#include "settings/core/feature_module.h"
#include "settings/store/modules/feature_modules.h"
#include "ui/host.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;
using gryn::test::Utf8;

// The preset snapshots are run by the operation's word; a bare operation number does not build.
template <typename Operation>
concept RunsPresetSlotsBy = requires(SettingsContext* c, Operation operation) {
    ContextPresetSlots(c, nullptr, operation);
};
static_assert(RunsPresetSlotsBy<PresetSlotOperation>);
static_assert(!RunsPresetSlotsBy<int> && !RunsPresetSlotsBy<unsigned>);

class NamedListsUiTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::ui::ResetUi();
        ClearRefusedPaths();
        ini = ContextIniPath(context);
        folder = ini.substr(0, ini.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
        section = ContextPrinterName(context);
    }
    void TearDown() override {
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    void SetKey(const std::u16string& key, const std::u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), ini.c_str()));
    }
    std::u16string Key(const std::u16string& key) { return Ini(ini, section, key); }
    void SetName(std::uint16_t id, const std::u16string& text) {
        FieldDescriptor* d = FindField(context, FieldIdOf(id));
        ASSERT_NE(d, nullptr);
        SetFieldText(context, d, text.c_str());
    }
    std::u16string Name(std::uint16_t id) {
        WCHAR text[1025] = {};
        GetFieldText(context, FieldIdOf(id), text, 1025);
        return text;
    }
    // A preset of the list saved under entry n with its own name.
    void SavePreset(int n, const std::u16string& file, const std::u16string& name) {
        SetKey(u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + n)), folder + u"\\" + file);
        SetName(FieldNumber(FieldId::wdmPresetName), name);
        SetName(FieldNumber(FieldId::wdmPresetComment), name + u" comment");
        ASSERT_EQ(SavePresetByIndex(context, n), 1);
    }
    std::vector<gryn::ui::MessageBoxRecord> Boxes() { return gryn::ui::RecordedMessageBoxes(); }

    std::u16string ini;
    std::u16string folder;
    std::u16string section;
};

// A preset saved and selected again: the settings file with its header, the INI entry's name and
// comment, and the texts restored into the settings.
TEST_F(NamedListsUiTest, PresetSavedAndSelectedAgain) {
    SavePreset(0, u"p0.vst", u"Office");
    SavePreset(1, u"p1.vst", u"Draft");
    EXPECT_EQ(Key(u"PresetList1Name"), u"Draft");
    EXPECT_EQ(Key(u"PresetList1Comment"), u"Draft comment");
    EXPECT_NE(Ini(folder + u"\\p1.vst", section, u"VstVersion"), u"<none>");
    EXPECT_NE(Ini(folder + u"\\p1.vst", section, u"VstMachine"), u"<none>");

    // Line breaks of a name never start a key of their own.
    SetKey(u"PresetList2", folder + u"\\p2.vst");
    SetName(FieldNumber(FieldId::wdmPresetName), u"A\r\nPresetList9=C:\\x.vst");
    ASSERT_EQ(SavePresetByIndex(context, 2), 1);
    EXPECT_EQ(Key(u"PresetList9"), u"<none>");

    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", u"3", ini.c_str()));
    SetName(FieldNumber(FieldId::wdmPresetName), u"");
    EXPECT_EQ(SelectPreset(context, 1), 1);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmPresetName)), u"Draft");
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmPresetComment)), u"Draft comment");
    for (int outside : {16, -1}) {
        EXPECT_EQ(SelectPreset(context, outside), 0);
        EXPECT_EQ(Name(FieldNumber(FieldId::wdmPresetName)), u"");
        EXPECT_EQ(Name(FieldNumber(FieldId::wdmPresetComment)), u"");
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(IsPresetWritable(context, 1), 1);
    ASSERT_TRUE(
        WritePrivateProfileStringW(section.c_str(), u"Readonly", u"1", (folder + u"\\p1.vst").c_str()));
    EXPECT_EQ(IsPresetWritable(context, 1), 0);
    EXPECT_EQ(IsPresetWritable(context, 16), 0);
    EXPECT_EQ(IsPresetWritable(context, 5), 1); // an empty entry
}

// A preset whose file cannot be taken gives way to preset 0: its entry is emptied and warning
// 10023 names the file once; a file of another header, damaged text and a refused path alike.
TEST_F(NamedListsUiTest, DamagedPresetFallsBackToPresetZero) {
    SavePreset(0, u"p0.vst", u"Office");
    const std::u16string foreign = folder + u"\\foreign.vst";
    const std::u16string damaged = folder + u"\\damaged.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(foreign), "[" + Utf8(section) +
                                                                 "]\r\nVstVersion=1\r\nVstMachine=77\r\n"
                                                                 "VstLanguage=1\r\n"));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(damaged), std::string(64, '\0') + "[x"));
    for (const std::u16string& file : {foreign, damaged, std::u16string(u"C:\\Windows\\evil.vst")}) {
        SCOPED_TRACE(Utf8(file));
        gryn::ui::ResetUi();
        SetKey(u"PresetList3", file);
        SetKey(u"PresetList3Name", u"Broken");
        ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
        EXPECT_EQ(LoadPresetUi(context, u"PresetList3"), 0);
        EXPECT_EQ(Key(u"PresetList3"), u"");
        EXPECT_EQ(Name(FieldNumber(FieldId::wdmPresetName)), u"Broken");
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].text.find(file), std::u16string::npos) << Utf8(boxes[0].text);
        EXPECT_EQ(boxes[0].caption, section);
    }
    // The key's own entry being empty, the preset of entry 0 is loaded without a warning.
    gryn::ui::ResetUi();
    ContextPresetSlots(context, nullptr, PresetSlotOperation::kFree);
    EXPECT_EQ(LoadPresetUi(context, u"PresetList3"), 1);
    EXPECT_TRUE(Boxes().empty());
}

// Hostile entries: paths outside the data folders, through links, overlong, and a count far
// beyond the sixteen presets. None of them is read, written or deleted; each is reported.
TEST_F(NamedListsUiTest, HostileEntriesAreRefusedWithoutTouchingOtherFiles) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    const std::string outsideHost = machine.Host(u"C:\\Outside");
    ASSERT_TRUE(machine.WriteHostFile(outsideHost + "/victim.vst", "keep"));
    ASSERT_EQ(
        ::symlink((outsideHost + "/victim.vst").c_str(), (machine.Host(folder) + "/linked.vst").c_str()), 0);
    const std::u16string hostile[] = {
        u"C:\\Outside\\victim.vst",
        folder + u"\\..\\..\\Outside\\victim.vst",
        folder + u"\\linked.vst",
        u"\\\\server\\share\\victim.vst",
        folder + u"\\" + std::u16string(300, u'a') + u".vst",
        folder + u"\\nul.vst",
    };
    int n = 0;
    for (const std::u16string& path : hostile) {
        SetKey(u"PresetList" + std::u16string(1, static_cast<char16_t>(u'0' + n++)), path);
    }
    // An entry beyond the sixteen that an index addresses, with a good path, is not rebuilt.
    SetKey(u"PresetList20", folder + u"\\twenty.vst");
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", u"2147483647", ini.c_str()));
    EXPECT_EQ(ReloadPresetList(context), 1);
    EXPECT_EQ(FileBytes(u"C:\\Outside\\victim.vst"), "keep");
    EXPECT_FALSE(FileExists(folder + u"\\twenty.vst"));
    EXPECT_GE(RefusedPaths().size(), std::size(hostile));
    for (int i = 0; i < static_cast<int>(std::size(hostile)); ++i) {
        ClearRefusedPaths();
        EXPECT_EQ(SavePresetByIndex(context, i), 0) << i;
        EXPECT_NE(LastPathRefusal().reason, PathRefusalReason::kNone) << i;
    }
    EXPECT_EQ(FileBytes(u"C:\\Outside\\victim.vst"), "keep");
    // A quality list with a huge count is worked through only as far as a list can hold.
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"QualityCount", u"2147483647", ini.c_str()));
    EXPECT_EQ(RefreshQualityList(context), 0);
    EXPECT_EQ(AppendQualityList(context, (folder + u"\\q.vst").c_str(), u"Q"), 0);
}

// A save that fails is reported: a settings file that cannot be rewritten, and an entry that
// names no file.
TEST_F(NamedListsUiTest, FailedSavesAreReported) {
    const std::u16string blocked = folder + u"\\blocked.vst";
    ASSERT_TRUE(CreateDirectoryW(blocked.c_str(), nullptr));
    SetKey(u"PresetList4", blocked);
    EXPECT_EQ(SavePresetByIndex(context, 4), 0);
    EXPECT_EQ(Key(u"PresetList4Name"), u"<none>");
    EXPECT_EQ(SavePresetByIndex(context, 5), 0);
    SetKey(u"QualityList0", blocked);
    EXPECT_EQ(SaveQualitySetByIndex(context, 0), 0);

    // The rebuild reports the preset it could not save.
    SavePreset(0, u"p0.vst", u"Office");
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", u"5", ini.c_str()));
    EXPECT_EQ(ReloadPresetList(context), 0);
}

// Passwords and user codes never reach a preset, the transfer file or the list.
TEST_F(NamedListsUiTest, SecretsNeverEnterListsOrSettingsFiles) {
    const std::u16string secret = u"S3cretPw";
    SetName(FieldNumber(FieldId::vdmJOBPassword), secret);
    SetName(FieldNumber(FieldId::vdmStoredPassword), secret);
    SetName(FieldNumber(FieldId::wdmPresetName), u"Office");
    SavePreset(0, u"p0.vst", u"Office");
    SetKey(u"QualityList0", folder + u"\\q0.vst");
    SetName(FieldNumber(FieldId::wdmUserSetName), u"Fine");
    EXPECT_EQ(SaveQualitySetByIndex(context, 0), 1);
    EXPECT_EQ(Key(u"QualityList0Name"), u"Fine");
    EXPECT_EQ(TransferSettingsFileAs(printer, nullptr, SettingsFileFlags::kNone, context), 1);
    WCHAR transfer[260] = {};
    ContextSharedDataPath(context, transfer, 260, u"PRNCM172.txt");
    for (const std::u16string& file :
         {folder + u"\\p0.vst", folder + u"\\q0.vst", std::u16string(transfer), ini}) {
        const std::string text = FileBytes(file);
        EXPECT_NE(text, "<missing>") << Utf8(file);
        EXPECT_EQ(text.find("S3cretPw"), std::string::npos) << Utf8(file);
        EXPECT_EQ(text.find("vdmJOBPassword"), std::string::npos) << Utf8(file);
    }
    // The context keeps its secrets.
    EXPECT_EQ(Name(FieldNumber(FieldId::vdmJOBPassword)), secret);
}

// Stamps: deleting stamp 0 of three moves stamps 1 and 2 down and leaves two.
TEST_F(NamedListsUiTest, StampsRenumberedAfterADeletion) {
    const std::u16string texts[] = {u"ZERO", u"ONE", u"TWO"};
    for (int i = 0; i < 3; ++i) {
        SetName(FieldNumber(FieldId::wdmWmChar), texts[i]);
        ASSERT_EQ(SaveStampOfList(context, i), 1);
    }
    ASSERT_EQ(ContextStampCount(context), 3);
    SetName(FieldNumber(FieldId::wdmWmChar), u"CURRENT");
    EXPECT_EQ(RenumberStamps(context, 0), 1);
    EXPECT_EQ(ContextStampCount(context), 2);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmWmChar)), u"CURRENT");
    const std::u16string language(ContextLanguageCode(context));
    const std::u16string key(FieldKeyNameOf(context, FieldId::wdmWmChar));
    EXPECT_EQ(Ini(ini, u"Stamp0" + language, key), u"ONE");
    EXPECT_EQ(Ini(ini, u"Stamp1" + language, key), u"TWO");
    EXPECT_EQ(RenumberStamps(context, 2), 0);
    EXPECT_EQ(RenumberStamps(context, -1), 0);
    EXPECT_EQ(ResaveStamps(context), 1);
    EXPECT_EQ(Ini(ini, u"Stamp1" + language, key), u"TWO");
}

// The model INI's defaults: the free-size count only when it is exactly 10, the stamp count, and
// the user paper size table with its fall-backs.
TEST_F(NamedListsUiTest, DefaultsOfTheModelIni) {
    const std::u16string modelIni(ContextModelIniPath(context));
    const std::u16string language(ContextLanguageCode(context));
    for (const auto& [text, expected] : {std::pair{u"9", 0}, {u"10", 10}, {u"11", 0}, {u"-3", 0}}) {
        ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"FreeSizeCount", text, modelIni.c_str()));
        EXPECT_EQ(DefaultFreeSizeCount(context), expected) << Utf8(text);
    }
    ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"StampCount", u"4", modelIni.c_str()));
    EXPECT_EQ(DefaultStampCount(context), 4);
    // Size 2 with its width changed and its length missing: the length falls back to A4's.
    const std::u16string width(FieldKeyNameOf(context, FieldId::wdmFreeSizeWidth));
    const std::u16string length(FieldKeyNameOf(context, FieldId::wdmFreeSizeLength));
    const std::u16string size2 = u"FreeSize2" + language;
    ASSERT_TRUE(WritePrivateProfileStringW(size2.c_str(), width.c_str(), u"5000", modelIni.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(size2.c_str(), length.c_str(), nullptr, modelIni.c_str()));
    EXPECT_EQ(LoadFreeSizes(context), 1);
    UserSizeRowView row{};
    ASSERT_EQ(ReadUserSizeRow(context, 0, &row), 1);
    EXPECT_EQ(std::string(row.displayName), "User Size 1");
    EXPECT_EQ(std::string(row.name), "User Size 1");
    EXPECT_EQ(row.width, 4800);
    EXPECT_EQ(row.length, 7200);
    EXPECT_EQ(row.tray, 4);
    EXPECT_EQ(row.orientation, 2);
    ASSERT_EQ(ReadUserSizeRow(context, 2, &row), 1);
    EXPECT_EQ(row.width, 5000);
    EXPECT_EQ(row.length, 14031);
    // The model's own size 0 restored into the fields, and its stamp 1.
    EXPECT_EQ(LoadDefaultUserSize(context, 0), 1);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmFreeSizeName)), u"Index card 4x6");
    EXPECT_EQ(GetItemValue(context, FieldId::wdmFreeSizeWidth, nullptr), 4800u);
    EXPECT_EQ(std::u16string(ContextPrinterName(context)), section);
    LoadDefaultStamp(context, 1);
    EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileTransferred);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmWmChar)), u"DRAFT");
    EXPECT_EQ(StampCountOfFile(modelIni.c_str(), language.c_str()), 4);
    EXPECT_EQ(ReloadUserSizes(context), 1);
    EXPECT_EQ(Ini(ini, u"FreeSize2" + language, width), u"5000");
    EXPECT_EQ(SetFreeSizeCount(context, 10), 1);
    EXPECT_EQ(Ini(ini, language, u"FreeSizeCount"), u"10");
}

// Free settings file names: a name whose file holds "VstMachine", or that a link or folder
// occupies, is passed over; SaveStampEntry gives an empty or ".vsr" entry a new name.
TEST_F(NamedListsUiTest, FreeUserVstNames) {
    WCHAR shared[260] = {};
    ContextSharedDirOrSystem(context, shared, 260);
    const std::u16string dir(shared);
    CreateDirectoryW(dir.c_str(), nullptr);
    WCHAR name[kVstNameCapacity] = {};
    ASSERT_EQ(FindFreeUserVstName(context, name, kVstNameCapacity), 1);
    EXPECT_EQ(std::u16string(name), dir + u"\\user0000.vst");
    ASSERT_TRUE(
        WritePrivateProfileStringW(section.c_str(), u"VstMachine", u"5", (dir + u"\\user0000.vst").c_str()));
    ASSERT_EQ(::symlink("/etc/hostname", (machine.Host(dir) + "/user0001.vst").c_str()), 0);
    ASSERT_TRUE(CreateDirectoryW((dir + u"\\user0002.vst").c_str(), nullptr));
    ASSERT_EQ(FindFreeUserVstName(context, name, kVstNameCapacity), 1);
    EXPECT_EQ(std::u16string(name), dir + u"\\user0003.vst");
    EXPECT_EQ(FindFreeUserVstName(context, name, 10), 0);
    EXPECT_EQ(std::u16string(name), u"");

    SetKey(u"PresetList0", folder + u"\\copy.vsr");
    SaveStampEntry(context, 0);
    EXPECT_EQ(Key(u"PresetList0"), dir + u"\\user0003.vst");
    SetKey(u"PresetList1", u"");
    SaveStampEntry(context, 1);
    EXPECT_EQ(Key(u"PresetList1"), dir + u"\\user0003.vst");
    SetKey(u"PresetList2", folder + u"\\mine.vst");
    SaveStampEntry(context, 2);
    EXPECT_EQ(Key(u"PresetList2"), folder + u"\\mine.vst");
}

// Quality sets: appended entries, the name written with a save, the count cleared.
TEST_F(NamedListsUiTest, QualityList) {
    EXPECT_EQ(AddQualityEntry(nullptr, (folder + u"\\q0.vst").c_str(), nullptr, 0, context), 1);
    EXPECT_EQ(AppendQualityList(context, (folder + u"\\q1.vst").c_str(), u"Photo"), 1);
    EXPECT_EQ(Key(u"QualityCount"), u"2");
    EXPECT_EQ(Key(u"QualityList0"), folder + u"\\q0.vst");
    EXPECT_EQ(Key(u"QualityList0Name"), u"NoName");
    EXPECT_EQ(Key(u"QualityList1Name"), u"Photo");
    SetName(FieldNumber(FieldId::wdmUserSetName), u"Photo 2");
    EXPECT_EQ(SaveQualitySetByIndex(context, 1), 1);
    EXPECT_EQ(Key(u"QualityList1Name"), u"Photo 2");
    EXPECT_EQ(RefreshQualityList(context), 1);
    WCHAR key[kListKeyCapacity] = {};
    EXPECT_EQ(std::u16string(QualityListKey(key, kListKeyCapacity, 7, 1)), u"QualityList7Name");
    EXPECT_EQ(std::u16string(QualityListKey(key, kListKeyCapacity, 7, 0)), u"QualityList7");
    EXPECT_EQ(std::u16string(QualityListKey(key, 5, 7, 0)), u"");
    EXPECT_EQ(ClearQualityList(context), 1);
    EXPECT_EQ(Key(u"QualityCount"), u"0");
}

// The painters' tables, the printer fonts without lists and the feature modules' messages.
TEST_F(NamedListsUiTest, TablesFontsAndMessages) {
    struct Case {
        std::uint16_t option;
        std::uint16_t state;
        std::uint16_t image;
    };
    for (const Case& c :
         {Case{13137, 0, 7447}, {13137, 0x4, 7451}, {13137, 0x8, 7451}, {13140, 0, 7448}, {13141, 0, 0}}) {
        EXPECT_EQ(OptionImageIdOf(2937, c.state, c.option), c.image) << c.option << " " << c.state;
    }
    EXPECT_EQ(OptionImageIdOf(2938, 0, 13137), 0);
    EXPECT_EQ(OptionTipIdOf(2937, 13137), 0);
    EXPECT_EQ(SetControlLabelStringId(context, nullptr), 0);
    EXPECT_EQ(ContextControlLabelStringId(context), 0);

    EXPECT_EQ(GetPrinterFontCount(context),
              SettingsDeviceFontCount(context) + SettingsOptionFontCount(context));
    EXPECT_EQ(std::u16string(GetPrinterFontName(context, -1)), u"");
    EXPECT_EQ(std::u16string(GetPrinterFontName(context, 100000)), u"");
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"No Such Face")),
              std::u16string(GetPrinterFontName(context, 0)));
    EXPECT_EQ(RunExtensionCallbacks(nullptr, nullptr, nullptr, 0x110, 0, 0), 0);
}

// A substitution table set by the sheet: the first one is set aside for a cancel, the new one is
// found by its face, and a cancel puts the first one back.
TEST_F(NamedListsUiTest, FontSubstitutionTableSetAside) {
    struct Row {
        char16_t trueType[32];
        char16_t printerFont[32];
    };
    static_assert(sizeof(Row) == 128);
    Row first[1] = {{u"Arial", u"Helvetica"}};
    ASSERT_EQ(SetContextFontSubstTable(context, first, 1), 1);
    Row second[2] = {{u"Times New Roman", u"Times"}, {u"arial", u"Courier"}};
    EXPECT_EQ(SetFontSubstTable(context, 2, second), 1);
    EXPECT_EQ(HasFontSubstTableAside(context), 1);
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"Times New Roman")), u"Times");
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"arial")), u"Courier");
    EXPECT_EQ(SetFontSubstTable(context, 5000, second), 0);
    EndFontSubstTableAside(context, 1);
    EXPECT_EQ(HasFontSubstTableAside(context), 0);
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"Arial")), u"Helvetica");
}

// A table whose rows cannot be kept leaves the table in force, on the first change (which has
// set the table aside for a cancel) and on a later one.
TEST_F(NamedListsUiTest, AFontTableThatCannotBeKeptLeavesTheTableInForce) {
    struct Row {
        char16_t trueType[32];
        char16_t printerFont[32];
    };
    Row first[1] = {{u"Arial", u"Helvetica"}};
    ASSERT_EQ(SetContextFontSubstTable(context, first, 1), 1);
    Row second[1] = {{u"Arial", u"Courier"}};
    Row third[1] = {{u"Arial", u"Times"}};
    GrynFailGlobalAllocAt(1);
    EXPECT_EQ(SetFontSubstTable(context, 1, second), 0);
    GrynFailGlobalAllocAt(0);
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"Arial")), u"Helvetica");
    EXPECT_EQ(HasFontSubstTableAside(context), 0);

    ASSERT_EQ(SetFontSubstTable(context, 1, second), 1);
    GrynFailGlobalAllocAt(1);
    EXPECT_EQ(SetFontSubstTable(context, 1, third), 0);
    GrynFailGlobalAllocAt(0);
    EXPECT_EQ(std::u16string(FindFontSubstitute(context, u"Arial")), u"Courier");
}

} // namespace

namespace {

// The rebuild applies a preset's language companion from the shared folder (its section named by
// the language code) and keeps the file's "Readonly"; a companion planted as a link is not read.
TEST_F(NamedListsUiTest, RebuildAppliesTheLanguageCompanion) {
    SavePreset(0, u"p0.vst", u"Office");
    SavePreset(1, u"p1.vst", u"Draft");
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"Count", u"2", ini.c_str()));
    ASSERT_TRUE(
        WritePrivateProfileStringW(section.c_str(), u"Readonly", u"1", (folder + u"\\p0.vst").c_str()));
    WCHAR companion[260] = {};
    ContextSharedDataPath(context, companion, 260, u"p0.vsd");
    const std::u16string language(ContextLanguageCode(context));
    const std::string header = "VstVersion=" + Utf8(Ini(folder + u"\\p0.vst", section, u"VstVersion")) +
                               "\r\nVstMachine=" + Utf8(Ini(folder + u"\\p0.vst", section, u"VstMachine")) +
                               "\r\nVstLanguage=" + Utf8(Ini(folder + u"\\p0.vst", section, u"VstLanguage"));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(companion), "[" + Utf8(language) + "]\r\n" + header +
                                                                   "\r\ndmCopies=7\r\ndmOrientation=2\r\n"));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Outside") + "/p1.vsd",
                                      "[" + Utf8(language) + "]\r\n" + header + "\r\ndmCopies=9\r\n"));
    WCHAR linked[260] = {};
    ContextSharedDataPath(context, linked, 260, u"p1.vsd");
    ASSERT_EQ(::symlink((machine.Host(u"C:\\Outside") + "/p1.vsd").c_str(), machine.Host(linked).c_str()), 0);
    const std::uint64_t copies = GetItemValue(context, FieldId::dmCopies, nullptr);
    EXPECT_EQ(ReloadPresetList(context), 1);
    EXPECT_EQ(Ini(folder + u"\\p0.vst", section, u"dmCopies"), u"7");
    EXPECT_EQ(Ini(folder + u"\\p0.vst", section, u"Readonly"), u"1");
    EXPECT_EQ(Ini(folder + u"\\p1.vst", section, u"dmCopies"), std::u16string(u"1"));
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(Key(u"PresetList1Name"), u"Draft");
    // The current settings are as they were.
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies, nullptr), copies);
}

// A stamp holds only the fields of the stamp class: the tile pattern is neither written with a
// stamp nor taken from one.
TEST_F(NamedListsUiTest, StampsHoldOnlyTheStampClass) {
    const std::u16string language(ContextLanguageCode(context));
    const std::u16string tile(FieldKeyNameOf(context, FieldId::wdmWmTilePattern));
    ASSERT_EQ(SetItemValue(context, FieldId::wdmWmTilePattern, 5), 1);
    SetName(FieldNumber(FieldId::wdmWmChar), u"ZERO");
    ASSERT_EQ(SaveStampOfList(context, 0), 1);
    EXPECT_EQ(Ini(ini, u"Stamp0" + language, tile), u"<none>");
    ASSERT_TRUE(WritePrivateProfileStringW((u"Stamp0" + language).c_str(), tile.c_str(), u"9", ini.c_str()));
    ASSERT_EQ(SetItemValue(context, FieldId::wdmWmTilePattern, 3), 1);
    SetName(FieldNumber(FieldId::wdmWmChar), u"OTHER");
    LoadStampFromFile(ini.c_str(), nullptr, 0, context);
    EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileTransferred);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmWmChar)), u"ZERO");
    EXPECT_EQ(GetItemValue(context, FieldId::wdmWmTilePattern, nullptr), 3u);
}

// Quality sets take their name from the language section of the per-user "vsq" companion.
TEST_F(NamedListsUiTest, QualityNameFromTheUserCompanion) {
    SetKey(u"QualityList0", folder + u"\\q0.vst");
    WCHAR copy[260] = {};
    ASSERT_EQ(VsrPathOf(copy, (folder + u"\\q0.vst").c_str(), 260, context), 1);
    std::u16string vsq(copy);
    vsq.replace(vsq.size() - 3, 3, u"vsq");
    const std::u16string language(ContextLanguageCode(context));
    ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"qualityname", u"Fine lines", vsq.c_str()));
    EXPECT_EQ(LoadQualitySetByIndex(context, 0), 1);
    EXPECT_EQ(Name(FieldNumber(FieldId::wdmUserSetName)), u"Fine lines");
    WCHAR name[260] = {};
    EXPECT_EQ(SetQualityName(vsq.c_str(), language.c_str(), name), 1);
    EXPECT_EQ(std::u16string(name), u"Fine lines");
    EXPECT_EQ(LoadQualitySetByIndex(context, 3), 0);
}

} // namespace

namespace {

std::vector<std::string> g_messageCalls;

std::int64_t FirstModuleMessage(SettingsContext*, const PageRecord* page, const ControlRecord*,
                                std::uint32_t message, std::uint64_t wparam, std::int64_t lparam, void*) {
    g_messageCalls.push_back("first " + std::to_string(message) + " " + std::to_string(wparam) + " " +
                             std::to_string(lparam) + (page ? " page" : ""));
    return 0;
}

std::int64_t SecondModuleMessage(SettingsContext*, const PageRecord*, const ControlRecord*,
                                 std::uint32_t message, std::uint64_t, std::int64_t, void*) {
    g_messageCalls.push_back("second " + std::to_string(message));
    return 42;
}

// A window message goes to the feature modules' message handlers in table order until one answers.
TEST_F(NamedListsUiTest, ExtensionCallbacksReachTheModulesInOrder) {
    const FeatureModule* rows = GetFeatureModules(nullptr);
    const FeatureModule summary = rows[kModuleSummary];
    const FeatureModule locks = rows[kModuleLocks];
    SetFeatureModuleHandlers(kModuleSummary, summary.OnCommand, FirstModuleMessage, summary.OnEvent);
    SetFeatureModuleHandlers(kModuleLocks, locks.OnCommand, SecondModuleMessage, locks.OnEvent);
    SettingsContext* own =
        CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDeviceCaps);
    SetFeatureModuleHandlers(kModuleSummary, summary.OnCommand, summary.OnMessage, summary.OnEvent);
    SetFeatureModuleHandlers(kModuleLocks, locks.OnCommand, locks.OnMessage, locks.OnEvent);
    ASSERT_NE(own, nullptr);
    g_messageCalls.clear();
    EXPECT_EQ(RunExtensionCallbacks(own, nullptr, nullptr, 0x111, 7, -3), 42);
    EXPECT_EQ(g_messageCalls, (std::vector<std::string>{"first 273 7 -3", "second 273"}));
    DestroyContextEx(own, ReleaseType::kDestroy);
    // The context made before keeps the handlers it copied: nobody answers.
    g_messageCalls.clear();
    EXPECT_EQ(RunExtensionCallbacks(context, nullptr, nullptr, 0x111, 7, -3), 0);
    EXPECT_TRUE(g_messageCalls.empty());
}

} // namespace
