// The default presets of the driver package: the refresh of the preset list (the defaults added
// once, copies whose rules no longer hold dropped), planted and damaged entries of the default
// preset list skipped while the others install, the installation's flags (checks, full list,
// copies from the driver directory) and the preset check against the preset control's alerts.
#include "user_settings_fixture.h"

#include "settings/core/locale.h"
#include "settings/core/name_tables.h"
#include "settings/core/pages.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/named_lists/named_list_keys.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_code.h"
#include "settings/store/user/user_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::kDriverName;
using gryn::test::kPrinterSection;
using gryn::test::kSharedFolder;
using gryn::test::UserSettingsTest;
using gryn::test::Utf8;
using namespace std::string_literals;

class DefaultPresetTest : public UserSettingsTest {
  protected:
    void SetUp() override {
        UserSettingsTest::SetUp();
        listPath = DriverFile(u"GRYNDEF.INI");
        SetSettingsIniKey(u"DefaultVst", listPath);
        language = Utf8(LanguageCodeOf(context));
        for (int n = 1; n <= 3; ++n) {
            Package(n);
        }
    }

    static std::u16string Name(int n) {
        return u"user000" + std::u16string(1, static_cast<char16_t>(u'0' + n));
    }
    // Default preset n of the package (driver directory): its names and a number of copies.
    void Package(int n, const std::string& more = "") {
        Put(DriverFile(Name(n) + u".vsd"), "[" + language + "]\r\nsetname=Preset " + std::to_string(n) +
                                               "\r\nsetcomment=Comment " + std::to_string(n) +
                                               "\r\ndmCopies=" + std::to_string(10 + n) + "\r\n" + more);
    }
    // The default preset list with its entries.
    void List(const std::vector<std::string>& entries) {
        std::string text = "[" + language + "]\r\nNumDeficonfiles=" + std::to_string(entries.size()) + "\r\n";
        for (std::size_t k = 0; k < entries.size(); ++k) {
            text += "Deficonfiles" + std::to_string(k + 1) + "=" + entries[k] + "\r\n";
        }
        Put(listPath, text);
    }
    static std::vector<std::string> ThreeDefaults() {
        return {"%windir%user0001.vsd", "%windir%user0002.vsd", "%windir%user0003.vsd"};
    }
    // The user's copy of default n.
    static std::u16string Copy(int n) { return kSharedFolder + Name(n) + u".vsr"; }
    // The preset list: file and name of each entry.
    std::vector<std::string> Presets() const {
        std::vector<std::string> list;
        for (int i = 0; i < PresetCount(context); ++i) {
            WCHAR key[kListKeyChars] = {};
            list.push_back(Utf8(SettingsIniKey(PresetKey(key, i, kPresetPath))) + " | " +
                           Utf8(SettingsIniKey(PresetKey(key, i, kPresetName))));
        }
        return list;
    }
    int Install(PresetInstallFlags flags) {
        return InstallDefaultPresets(listPath.c_str(), LanguageCodeOf(context), flags, context, 0, nullptr);
    }

    std::u16string listPath;
    std::string language;
};

TEST_F(DefaultPresetTest, RefreshAddsTheDefaultsOnce) {
    List(ThreeDefaults());
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    // The first default is never added by the refresh; the others are, as the users' copies.
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\user0002.vsr | Preset 2",
                                                   "C:\\_gryn\\user0003.vsr | Preset 3"}));
    EXPECT_EQ(SettingsIniKey(u"PresetList0Comment"), u"Comment 2");
    EXPECT_FALSE(Exists(Copy(1)));
    EXPECT_EQ(IniKey(Copy(2), kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(Copy(3), kPrinterSection, u"dmCopies"), u"13");

    // A second refresh finds them in the list: nothing is added, merged or rewritten.
    const std::string ini = IniBytes(context);
    const std::string copy2 = HostBytes(Copy(2));
    const std::string copy3 = HostBytes(Copy(3));
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    EXPECT_EQ(IniBytes(context), ini);
    EXPECT_EQ(HostBytes(Copy(2)), copy2);
    EXPECT_EQ(HostBytes(Copy(3)), copy3);
}

TEST_F(DefaultPresetTest, LeftoverCopiesOfAnotherVersionAreMergedAgain) {
    // Copies left from an earlier install, not in the list: one written by an older driver, one
    // by a newer one within the same hundred, one by this driver.
    const auto copy = [&](const char* version, const char* copies) {
        return "[GRYN Test Printer]\r\nVstVersion="s + version +
               "\r\nVstMachine=150\r\nVstLanguage=" + std::to_string(Item(169)) + "\r\ndmCopies=" + copies +
               "\r\n";
    };
    Package(4);
    List({"%windir%user0001.vsd", "%windir%user0002.vsd", "%windir%user0003.vsd", "%windir%user0004.vsd"});
    Put(Copy(2), copy("310", "98"));
    Put(Copy(3), copy("330", "97"));
    Put(Copy(4), copy("322", "96"));
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    EXPECT_EQ(Presets().size(), 3u);
    EXPECT_EQ(IniKey(Copy(2), kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(Copy(2), kPrinterSection, u"dmCopies"), u"12");
    EXPECT_EQ(IniKey(Copy(3), kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(Copy(3), kPrinterSection, u"dmCopies"), u"13");
    // A copy of this driver's version keeps the user's own settings.
    EXPECT_EQ(HostBytes(Copy(4)), copy("322", "96"));
}

TEST_F(DefaultPresetTest, ShortNamesAreFoundInTheListToo) {
    Put(DriverFile(u"std.vsd"), "[" + language + "]\r\nsetname=Standard\r\n");
    List({"%windir%user0001.vsd", "%windir%std.vsd"});
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\std.vsr | Standard"}));
}

TEST_F(DefaultPresetTest, PlantedEntriesAreSkippedWhileTheOthersInstall) {
    // Files a planted entry would reach: under the Windows folder and in the shared folder.
    const std::string planted = "[" + language + "]\r\nsetname=Planted\r\ndmCopies=66\r\n";
    Put(u"C:\\Windows\\evil.vsd", planted);
    Put(kSharedFolder + u"evil2.vsd", planted);
    Put(DriverFile(u"evil.vsd"), "[" + language + "]\r\nsetname=Overwrite\r\n");
    List({"%windir%user0001.vsd", "..\\evil.vsd", "%windir%user0002.vsd", "C:\\Windows\\evil.vsd",
          "..\\..\\_gryn\\evil2.vsd", "%windir%..\\..\\..\\..\\evil.vsd", "%windir%user0003.vsd",
          "\\\\server\\share\\evil.vsd", "%windir%" + std::string(300, 'x') + ".vsd"});
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\user0002.vsr | Preset 2",
                                                   "C:\\_gryn\\user0003.vsr | Preset 3"}));

    // The installer's other steps skip them too: nothing copied over them, merged or deleted.
    ResetIniListCount(context);
    EXPECT_EQ(Install(PresetInstallFlags::kAddToList | PresetInstallFlags::kCopyFiles |
                      PresetInstallFlags::kMerge | PresetInstallFlags::kBatch),
              1);
    EXPECT_EQ(Presets().size(), 3u);
    for (const char* name : {"evil", "evil2"}) {
        EXPECT_FALSE(Exists(kSharedFolder + std::u16string(name, name + std::strlen(name)) + u".vsr"))
            << name;
    }
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vsd"), planted);
    EXPECT_EQ(HostBytes(kSharedFolder + u"evil2.vsd"), planted);
    EXPECT_NE(Item(12), 66u);
}

TEST_F(DefaultPresetTest, DamagedDefaultFilesAreNeverTaken) {
    Put(DriverFile(Name(2) + u".vsd"), "[" + language + "]\r\nsetname=Bad\r\n\0\0binary"s);
    Put(DriverFile(Name(3) + u".vsd"),
        "[" + language + "]\r\nsetname=Long\r\ndmCopies=" + std::string(5000, '9'));
    List(ThreeDefaults());
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    // Neither is a settings file of this driver: neither is listed nor merged into a copy.
    EXPECT_TRUE(Presets().empty());
    EXPECT_FALSE(Exists(Copy(2)));
    EXPECT_FALSE(Exists(Copy(3)));
}

TEST_F(DefaultPresetTest, DisableSectionAndTestsDecideWhatIsAdded) {
    Package(2, "[disable]\r\n" + kDriverName + "=1\r\n");
    List(ThreeDefaults());
    // Without the tests every enabled file is added, the list emptied first.
    SetSettingsIniKey(u"Count", u"5");
    ASSERT_EQ(Install(PresetInstallFlags::kAddToList), 1);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\user0001.vsr | Preset 1",
                                                   "C:\\_gryn\\user0003.vsr | Preset 3"}));
    // With the tests, a file that turns the watermark on while the tint-block UI is on is left out.
    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, 1);
    Put(DriverFile(Name(3) + u".vsd"), "[" + language + "]\r\nsetname=Preset 3\r\n" +
                                           Utf8(FieldKeyName(context, FieldId::vdmFuncSelectWaterMark)) +
                                           "=1\r\n");
    ResetIniListCount(context);
    ASSERT_EQ(
        Install(PresetInstallFlags::kAddToList | PresetInstallFlags::kChecked | PresetInstallFlags::kBatch),
        1);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\user0001.vsr | Preset 1"}));
    EXPECT_EQ(IniKey(listPath, u"us", u"DrvInstPresetDone"), u"1");
}

TEST_F(DefaultPresetTest, AFullListStopsTheInstallation) {
    List(ThreeDefaults());
    SetSettingsIniKey(u"Count", u"15");
    ASSERT_EQ(Install(PresetInstallFlags::kAddToList | PresetInstallFlags::kChecked |
                      PresetInstallFlags::kBatch | PresetInstallFlags::kMerge),
              1);
    EXPECT_EQ(PresetCount(context), 16);
    EXPECT_EQ(SettingsIniKey(u"PresetList15"), Copy(1));
    // The files after that point are not processed: no merge into their copies.
    EXPECT_TRUE(Exists(Copy(1)));
    EXPECT_FALSE(Exists(Copy(2)));
    EXPECT_FALSE(Exists(Copy(3)));
}

TEST_F(DefaultPresetTest, EmptyListChangesNothing) {
    List({});
    SetSettingsIniKey(u"Count", u"1");
    SetSettingsIniKey(u"PresetList0", kSharedFolder + u"mine.vst");
    const std::string ini = IniBytes(context);
    EXPECT_EQ(Install(kRefreshInstallFlags | PresetInstallFlags::kCopyFiles), 1);
    EXPECT_EQ(IniBytes(context), ini);
    // A list file outside the package's folders is not read.
    EXPECT_EQ(InstallDefaultPresets(u"C:\\Windows\\GRYNDEF.INI", u"us", PresetInstallFlags::kAddToList,
                                    context, 0, nullptr),
              0);
    EXPECT_EQ(IniBytes(context), ini);
}

TEST_F(DefaultPresetTest, CopiesFromTheDriverDirectoryCarryNoSecrets) {
    // The user's code and the job password are in the context while the package is installed.
    Put(kSharedFolder + u"PRNCM170.ini", "[GRYN Test Printer]\r\nUserCode=1\r\nUserCodeString=UC4242\r\n");
    ASSERT_EQ(LoadUserCodeFromIni(context), 1);
    SetText(FieldNumber(FieldId::vdmJOBPassword), u"S3cret!");
    SetText(FieldNumber(FieldId::vdmUserCode), u"UC4242");
    List({"%sysdir%user0001.vsd"});
    const std::string package = HostBytes(DriverFile(u"user0001.vsd"));
    ASSERT_EQ(Install(PresetInstallFlags::kCopyFiles | PresetInstallFlags::kMerge |
                      PresetInstallFlags::kBatch | PresetInstallFlags::kAddToList),
              1);
    // The file is copied as it is into its place, the user's copy made from it and merged.
    EXPECT_EQ(HostBytes(kSharedFolder + u"user0001.vsd"), package);
    EXPECT_EQ(IniKey(Copy(1), kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(Copy(1), kPrinterSection, u"dmCopies"), u"11");
    EXPECT_EQ(IniKey(listPath, u"us", u"DrvInstPresetDone"), u"1");
    for (const std::u16string& file : {kSharedFolder + u"user0001.vsd", Copy(1), IniPath(context)}) {
        const std::string bytes = HostBytes(file);
        EXPECT_EQ(bytes.find("UC4242"), std::string::npos) << Utf8(file);
        EXPECT_EQ(bytes.find("S3cret!"), std::string::npos) << Utf8(file);
    }
}

TEST_F(DefaultPresetTest, RefreshDropsCopiesWhoseRulesNoLongerHold) {
    List(ThreeDefaults());
    const std::u16string mine = kSharedFolder + u"mine.vst";
    Put(mine, PlainFile("dmCopies=4\r\n"));
    AppendIniListEntry(context, mine.c_str(), u"Mine", u"");
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    ASSERT_EQ(Presets().size(), 3u);
    // The copy of default 2 now turns the watermark on, which the tint-block UI refuses.
    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, 1);
    ASSERT_TRUE(IniWriteString(kPrinterSection.c_str(),
                               FieldKeyName(context, FieldId::vdmFuncSelectWaterMark), u"1",
                               Copy(2).c_str()));
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    // The entry goes, the others are numbered from 0 again; the default is not added again.
    EXPECT_EQ(Presets(),
              (std::vector<std::string>{"C:\\_gryn\\mine.vst | Mine", "C:\\_gryn\\user0003.vsr | Preset 3"}));
}

TEST_F(DefaultPresetTest, RefusedListsChangeNothing) {
    List(ThreeDefaults());
    const auto refresh = [&](const char* what) {
        const std::string ini = IniBytes(context);
        EXPECT_EQ(PresetRefreshDefaults(context), 0) << what;
        EXPECT_EQ(IniBytes(context), ini) << what;
    };
    SetSettingsIniKey(u"Count", u"17");
    refresh("a preset list beyond 16 entries");
    SetSettingsIniKey(u"Count", u"0");
    for (const char16_t* path :
         {u"C:\\Windows\\GRYNDEF.INI", u"..\\GRYNDEF.INI", u"C:\\_gryn\\..\\GRYNDEF.INI", u""}) {
        Put(u"C:\\Windows\\GRYNDEF.INI", HostBytes(listPath));
        SetSettingsIniKey(u"DefaultVst", path);
        refresh(Utf8(path).c_str());
    }
    SetSettingsIniKey(u"DefaultVst", listPath);
    List({"%windir%user0001.vsd", "", "%windir%user0002.vsd"});
    refresh("an empty entry");
    Put(listPath, "[" + language + "]\r\nNumDeficonfiles=257\r\n");
    refresh("too many files");
    Put(listPath, "[" + language + "]\r\n");
    refresh("no count");
}

TEST_F(DefaultPresetTest, ListPathOfTheSettingsIni) {
    WCHAR path[kPathChars] = {};
    struct Case {
        std::u16string value;
        int answer;
    } const kCases[] = {
        {listPath, 1},
        {u"C:\\_gryn\\GRYNDEF.INI", 1},
        {u"C:\\Windows\\GRYNDEF.INI", 0},
        {u"C:\\_gryn\\sub\\GRYNDEF.INI", 0},
        {u"C:\\_gryn\\..\\Windows\\GRYNDEF.INI", 0},
        {u"C:\\_gryn\\" + std::u16string(300, u'x') + u".ini", 0},
        {u"", 0},
    };
    for (const Case& c : kCases) {
        SetSettingsIniKey(u"DefaultVst", c.value);
        EXPECT_EQ(GetDefaultPresetListPath(path, context), c.answer) << Utf8(c.value);
        EXPECT_EQ(std::u16string(path), c.answer ? c.value : u"") << Utf8(c.value);
    }
    EXPECT_EQ(GetDefaultPresetListPath(nullptr, context), 0);
}

TEST(FindPresetByFileNameTest, FirstEightCharactersOfTheName) {
    static PresetEntry entries[3] = {};
    const char16_t* paths[] = {u"C:\\_gryn\\std.vsr", u"C:\\_gryn\\user0001.vsr",
                               u"C:\\_gryn\\longname1.vsr"};
    for (int i = 0; i < 3; ++i) {
        std::u16string(paths[i]).copy(entries[i].path, kPathChars - 1);
    }
    struct Case {
        const char16_t* path;
        int found;
        int index;
    } const kCases[] = {
        {u"C:\\Windows\\USER0001.vsd", 1, 1}, {u"C:\\x\\STD.vsd", 1, 0}, {u"C:\\x\\longname2.vsd", 1, 2},
        {u"C:\\x\\user0002.vsd", 0, -1},      {u"C:\\x\\st.vsd", 0, -1}, {u"std", 1, 0},
    };
    for (const Case& c : kCases) {
        int index = -1;
        EXPECT_EQ(FindPresetByFileName(c.path, 3, entries, &index), c.found) << Utf8(c.path);
        EXPECT_EQ(index, c.index) << Utf8(c.path);
    }
    int index = 0;
    EXPECT_EQ(FindPresetByFileName(nullptr, 3, entries, &index), 0);
    EXPECT_EQ(FindPresetByFileName(u"x", 3, nullptr, &index), 0);
}

class PresetCheckTest : public DefaultPresetTest {
  protected:
    // The preset control: page 1001, control 2001 bound to the print type item, whose alerts
    // refuse a proof print without a user id.
    void SetUp() override {
        DefaultPresetTest::SetUp();
        const ModelEntry* printType = ModelEntryByName(nullptr, "VPD_IDC_PRESET_CHOICE_PRINTTYPE");
        ASSERT_NE(printType, nullptr);
        controls[0] = {printType->entryId, 2001};
        ownPages = context->pages;
        context->pages = &vector;
        SetItemValue(context, FieldId::vdmOutputOptionTypeHDD, 1);
    }
    void TearDown() override {
        context->pages = ownPages;
        DefaultPresetTest::TearDown();
    }
    // The stored value of the proof print type.
    std::uint64_t ProofValue() {
        const SymbolRow* proof = FindSymbolByName(context, "IDS_PRINTTYPE_PROOF");
        const std::uint64_t before = Item(FieldNumber(FieldId::vdmPrnMethod));
        SetItemOption(context, FieldId::vdmPrnMethod, proof->value);
        const std::uint64_t value = Item(FieldNumber(FieldId::vdmPrnMethod));
        SetItemValue(context, FieldId::vdmPrnMethod, before);
        return value;
    }

    ControlRecord controls[1] = {};
    PageRecord pages[1] = {{.pageId = 1001, .name = "Preset", .controls = controls, .controlCount = 1}};
    PageVector vector{1, pages};
    PageVector* ownPages = nullptr;
};

TEST_F(PresetCheckTest, PresetsThatSetOffAnAlertAreRefused) {
    const std::u16string proof = kSharedFolder + u"proof.vst";
    const std::u16string plain = kSharedFolder + u"plain.vst";
    Put(proof, PlainFile("vdmPrnMethod=" + std::to_string(ProofValue()) + "\r\n")
                   .replace(1, 26, "GRYN Test Printer"));
    Put(plain, PlainFile("dmCopies=3\r\n").replace(1, 26, "GRYN Test Printer"));
    const std::uint64_t method = Item(FieldNumber(FieldId::vdmPrnMethod));
    EXPECT_EQ(CheckPresetFile(proof.c_str(), context), 0);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPrnMethod)), method) << "the settings are as before";
    EXPECT_EQ(CheckPresetFile(plain.c_str(), context), 1);
    // A file of another kind is not read: it may stay.
    Put(kSharedFolder + u"other.vst", "[us]\r\nvdmPrnMethod=1\r\n");
    EXPECT_EQ(CheckPresetFile((kSharedFolder + u"other.vst").c_str(), context), 1);
    // Files elsewhere are never read.
    Put(u"C:\\Windows\\proof.vst", HostBytes(proof));
    EXPECT_EQ(CheckPresetFile(u"C:\\Windows\\proof.vst", context), 1);

    // The refresh drops the refused preset and keeps the others in their order.
    List({"%windir%user0001.vsd"});
    for (const std::u16string& file : {plain, proof, std::u16string(u"C:\\Windows\\proof.vst")}) {
        AppendIniListEntry(context, file.c_str(), FileNameOf(file.c_str()), u"");
    }
    ASSERT_EQ(PresetRefreshDefaults(context), 1);
    EXPECT_EQ(Presets(), (std::vector<std::string>{"C:\\_gryn\\plain.vst | plain.vst",
                                                   "C:\\Windows\\proof.vst | proof.vst"}));
}

TEST_F(DefaultPresetTest, BatchInstallFileOfThePrinter) {
    EXPECT_EQ(BatchInstallVstPath(context), 0);
    SetSettingsIniKey(u"BatchInstVst", u"C:\\_gryn\\batch.vst");
    EXPECT_EQ(BatchInstallVstPath(context), 1);
    EXPECT_EQ(BatchInstallVstPath(nullptr), 0);
}

TEST(IniHelpersTest, ChecksAndNumbers) {
    gryn::test::PrinterMachine machine;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\_gryn", nullptr));
    const std::u16string file = u"C:\\_gryn\\x.ini";
    EXPECT_EQ(IniWriteInt(file.c_str(), u"s", -12, u"k"), 1);
    WCHAR value[kPathChars] = {u'x'};
    EXPECT_EQ(IniReadStringChecked(file.c_str(), u"s", u"k", value), 1);
    EXPECT_EQ(std::u16string(value), u"-12");
    EXPECT_EQ(IniReadStringChecked(file.c_str(), u"s", u"none", value), 0);
    EXPECT_EQ(value[0], 0);
    // A value too long for a path is refused, never cut.
    ASSERT_TRUE(IniWriteString(u"s", u"long", std::u16string(300, u'a').c_str(), file.c_str()));
    EXPECT_EQ(IniReadStringChecked(file.c_str(), u"s", u"long", value), 0);
    EXPECT_EQ(value[0], 0);
    EXPECT_EQ(IniWriteInt(nullptr, u"s", 1, u"k"), 0);
}

} // namespace
