// Settings bundles: the base-36 counters and the pseudo second count, the export of a bundle (its
// file set and INI contents, no secret in any file) and its removal with the settings file, the
// import of a deployed bundle's default sections, and hostile lists, list files and deployed
// entries refused without touching any file outside the data folders.
#include "bundles/settings_bundles.h"

#include "bundle_fixture.h"

#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::BundleTest;
using gryn::test::Utf8;

// Turns the zero-terminated buffer into a string, so that a comparison looks at the characters and
// not at two pointers.
std::u16string Text(const WCHAR* text) {
    return text;
}

TEST(Base36Names, CountersAndPseudoSeconds) {
    struct Case {
        std::uint32_t value;
        const char16_t* name;
    };
    // Six base-36 digits hold 36^6 = 2176782336 values, so 2176782335 is the last name, ZZZZZZ,
    // and the next value wraps to 000000. The buffer starts without a terminator, which makes the
    // formatter supply its own in the seventh place, while the # in the eighth must survive.
    for (const Case& c : {Case{0, u"000000"}, Case{35, u"00000Z"}, Case{36, u"000010"},
                          Case{2176782335u, u"ZZZZZZ"}, Case{2176782336u, u"000000"}}) {
        WCHAR out[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'#'};
        FormatBase36Name(c.value, out);
        EXPECT_EQ(Text(out), c.name) << c.value;
        EXPECT_EQ(out[7], u'#');
    }
    struct Step {
        const char16_t* before;
        const char16_t* up;
    };
    // Digits sort before letters, so 9 steps to A and Z carries into the next place. ZZZZZZ wraps
    // to 000000, and the decrement has to undo each of these steps, the wrap included.
    for (const Step& s : {Step{u"000000", u"000001"}, Step{u"000009", u"00000A"}, Step{u"00000Z", u"000010"},
                          Step{u"U9UW97", u"U9UW98"}, Step{u"ZZZZZZ", u"000000"}}) {
        // A seventh character beside the counter is never touched.
        std::u16string text = std::u16string(s.before) + u"1";
        IncrementBase36Name(text.data());
        EXPECT_EQ(text, std::u16string(s.up) + u"1") << Utf8(s.before);
        DecrementBase36Name(text.data());
        EXPECT_EQ(text, std::u16string(s.before) + u"1") << Utf8(s.up);
    }
    // Fields that are not passed stay zero, so a plain date means midnight.
    const auto seconds = [](WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0,
                            WORD second = 0) {
        SYSTEMTIME t{};
        t.wYear = year;
        t.wMonth = month;
        t.wDay = day;
        t.wHour = hour;
        t.wMinute = minute;
        t.wSecond = second;
        return PseudoSecondsFromDate(t);
    };
    EXPECT_EQ(seconds(1970, 1, 1), 0u);
    EXPECT_EQ(seconds(2026, 2, 1) - seconds(2026, 1, 31), 86400u);
    // Each month counts as 31 days, which makes the first of March four days after the 28th of
    // February. The values still rise with the date, but they are not calendar seconds.
    EXPECT_EQ(seconds(2026, 3, 1) - seconds(2026, 2, 28), 4u * 86400u);
    // A year is 12 * 31 = 372 days: 56 * 372 + 11 * 31 + 13 = 21186 days, times 86400, plus 72907
    // seconds for 20:15:07. In base 36 this number is U9UW97, the counter in the file names that
    // the bundle tests expect.
    EXPECT_EQ(seconds(2026, 12, 14, 20, 15, 7), 1830543307u);
    EXPECT_EQ(BundleIndexChar(0), u'0');
    EXPECT_EQ(BundleIndexChar(10), u'A');
    // Fifteen is the last index with a single hexadecimal digit, which fits the limit of sixteen
    // entries that the tests with seventeen check.
    EXPECT_EQ(BundleIndexChar(15), u'F');
}

// Supplies a printer with known lists and the sequence of calls an export needs. The names
// expected by the tests hold only for the moment 2026-12-14 20:15:07, since both the work folder
// and the counter are derived from it.
class SettingsBundleTest : public BundleTest {
  protected:
    void SetUp() override {
        BundleTest::SetUp();
        WCHAR profile[MAX_PATH] = {};
        GetEnvironmentVariableW(u"USERPROFILE", profile, MAX_PATH);
        // Only the paths are built here and no file is created, so a test can tell from the
        // existence of either file whether the code under test wrote it. The list file shares the
        // settings file's name and differs in its extension.
        settingsFile = std::u16string(profile) + u"\\My Settings.vst";
        listFile = std::u16string(profile) + u"\\My Settings.lst";
    }

    // The printer's lists: ten user sizes, one stamp, two presets and one quality set.
    void Lists() {
        // The language text is part of the section name, so size 9 lies in "FreeSize9" followed by
        // that text. No size count is written here, unlike the stamp count below.
        for (int n = 0; n < 10; ++n) {
            SetIni(u"FreeSize" + Num(n) + language, u"FreeSizeName", u"Size " + Num(n));
        }
        SetIni(language, u"StampCount", u"1");
        SetIni(u"Stamp0" + language, u"StampText", u"Draft");
        // A failed assertion in this helper leaves only the helper; the calling test goes on with
        // incomplete lists, and the failure is still reported.
        ASSERT_TRUE(PutFile(
            kPreset0, "[GRYN Test Printer]\r\ndmCopies=3\r\n[condition]\r\nConditionOption0_0=Duplex\r\n"
                      "[disable]\r\nGRYN=0\r\n"));
        ASSERT_TRUE(PutFile(kPreset1, "[GRYN Test Printer]\r\ndmCopies=4\r\n"));
        ASSERT_TRUE(PutFile(kQuality0, "[GRYN Test Printer]\r\nvdmDstResolutionBoth=2\r\n"));
        // The counts say how many entries are used, and the entries are numbered from 0. The
        // second preset has no comment, and its file has another extension than the first, yet
        // both are exported as .vsd files.
        SetPrinterKey(u"Count", u"2");
        SetPrinterKey(u"PresetList0", kPreset0);
        SetPrinterKey(u"PresetList0Name", u"Three copies");
        SetPrinterKey(u"PresetList0Comment", u"For the office");
        SetPrinterKey(u"PresetList1", kPreset1);
        SetPrinterKey(u"PresetList1Name", u"Four copies");
        SetPrinterKey(u"QualityCount", u"1");
        SetPrinterKey(u"QualityList0", kQuality0);
        SetPrinterKey(u"QualityList0Name", u"Fine");
    }
    static std::u16string Num(long long n) {
        std::u16string text;
        // The standard library has no to_string for char16_t, so the ASCII digits are widened one
        // by one.
        for (char c : std::to_string(n)) {
            text.push_back(static_cast<char16_t>(c));
        }
        return text;
    }
    // The dialog's export: the work folder, the settings saved into the base file, the export.
    int Export(std::u16string* base = nullptr) {
        WCHAR path[kBundlePathChars] = {};
        // The answer -1 keeps a missing work folder apart from a refused export, which gives 0.
        // Without it, the tests that expect 0 could pass before the export was ever called.
        if (!MakeBundlePath(settingsFile.c_str(), path, context)) {
            return -1;
        }
        // The base file is filled before the export receives the same path, so the two calls must
        // keep this order.
        SettingsFileSave(printer, path, SettingsFileFlags::kLanguageSave, context);
        // The path is handed out before the export runs, so the caller has it whatever the answer
        // is.
        if (base) {
            *base = path;
        }
        const int answer = ExportSettingsBundle(settingsFile.c_str(), path, context);
        // Cleaning up after a failure is the caller's part here. The answer of the removal is
        // dropped, so that the caller still sees the 0 of the export.
        if (!answer) {
            RemoveBundleFolder(path, printer);
        }
        return answer;
    }
    void SetText(std::uint16_t id, const std::u16string& text) {
        // An unknown field number ends the helper at the assertion, before the null descriptor
        // could be used.
        FieldDescriptor* d = FindField(context, FieldIdOf(id));
        ASSERT_NE(d, nullptr) << id;
        SetFieldText(context, d, text.c_str());
    }

    // The folder name is the time stamp followed by the settings file's name without path and
    // extension.
    static inline const std::u16string kWork = u"C:\\_gryn\\gryn\\20261214201507My Settings";
    static inline const std::u16string kPreset0 = u"C:\\_gryn\\user0001.vsr";
    static inline const std::u16string kPreset1 = u"C:\\_gryn\\mine.vst";
    static inline const std::u16string kQuality0 = u"C:\\_gryn\\fine.vsq";
    std::u16string settingsFile;
    std::u16string listFile;
};

TEST_F(SettingsBundleTest, ExportWritesTheBundleAndTheDeleteRemovesIt) {
    Lists();
    std::u16string base;
    ASSERT_EQ(Export(&base), 1);
    EXPECT_EQ(base, kWork + u"\\VU9UW971.vsb");
    // Presets share the counter C and differ in the index character; quality sets use C + 1.
    EXPECT_EQ(Files(kWork),
              (std::vector<std::string>{"VU9UW970.vsd", "VU9UW971.vsb", "VU9UW971.vsd", "VU9UW980.vsq"}));

    const std::u16string& l = language;
    // The entries in the base file are numbered from 1, while the printer's lists start at 0, so
    // PresetList1 becomes Deficonfiles2. The file name follows %sysdir% directly, with no
    // backslash between them.
    EXPECT_EQ(Ini(base, l, u"NumDeficonfiles"), u"2");
    EXPECT_EQ(Ini(base, l, u"Deficonfiles1"), u"%sysdir%VU9UW970.vsd");
    EXPECT_EQ(Ini(base, l, u"Deficonfiles2"), u"%sysdir%VU9UW971.vsd");
    EXPECT_EQ(Ini(base, l, u"NumDefqualityfiles"), u"1");
    EXPECT_EQ(Ini(base, l, u"Defqualityfiles1"), u"%sysdir%VU9UW980.vsq");
    EXPECT_EQ(Ini(base, l, u"VstVersion"), u"322");
    EXPECT_EQ(Ini(base, l, u"VstMachine"), u"150");
    EXPECT_EQ(Ini(base, l, u"FreeSizeCount"), u"10");
    EXPECT_EQ(Ini(base, l, u"StampCount"), u"1");
    EXPECT_EQ(Ini(base, l, u"vdmFontTableNum"), u"0");
    // Section gives the keys of a section in file order, each closed by a bar, so these
    // comparisons also fail on an extra key or a changed order.
    EXPECT_EQ(Section(base, u"FreeSize9" + l), "FreeSizeName=Size 9|");
    EXPECT_EQ(Section(base, u"Stamp0" + l), "StampText=Draft|");
    EXPECT_EQ(Ini(base, u"ScenarioInstallData", u"DriverType"), u"GRYN");
    EXPECT_EQ(Ini(base, u"ScenarioInstallData", u"VstFileOSVersion"), u"1");
    EXPECT_EQ(Ini(base, u"ScenarioInstallData", u"DriverVersion"), u"6.62");
    EXPECT_EQ(Ini(base, u"ScenarioInstallData", u"DrvInst"), std::u16string(ContextDriverName(context)));
    // This entry names the settings file the user chose, not the base file in the work folder.
    EXPECT_EQ(Ini(base, u"ScenarioInstallData", u"DefaultVstName"), settingsFile);

    const std::u16string preset0 = kWork + u"\\VU9UW970.vsd";
    // The name and comment come from the printer's list and are added behind the preset's own
    // keys, which makes the exported file complete without that list.
    EXPECT_EQ(Section(preset0, l), "dmCopies=3|setname=Three copies|setcomment=For the office|");
    EXPECT_EQ(Section(preset0, u"condition"), "ConditionOption0_0=Duplex|");
    EXPECT_EQ(Section(preset0, u"disable"), "GRYN=0|");
    EXPECT_EQ(Ini(preset0, u"ScenarioInstallData", u"DriverType"), u"GRYN");
    EXPECT_EQ(Ini(kWork + u"\\VU9UW971.vsd", l, u"setname"), u"Four copies");
    EXPECT_EQ(Section(kWork + u"\\VU9UW980.vsq", l), "vdmDstResolutionBoth=2|qualityname=Fine|");

    // Unlike the base file, the list file holds full paths, and OtherFiles is numbered through
    // from the presets to the quality sets. The deletion depends on the first key: without it the
    // file does not count as a bundle list.
    EXPECT_EQ(Section(listFile, u"ScenarioInstallData"),
              "KESMOGRYNDriverFileList=1|DefaultVst=" + Utf8(base) + "|OtherFiles1=" + Utf8(preset0) +
                  "|OtherFiles2=" + Utf8(kWork) + "\\VU9UW971.vsd|OtherFiles3=" + Utf8(kWork) +
                  "\\VU9UW980.vsq|DriverType=GRYN|VstFileOSVersion=1|DriverVersion=6.62|DrvInst=" +
                  Utf8(ContextDriverName(context)) + "|");
    // The helper saves the settings into the base file only, so this section in the user's
    // settings file was written by the export itself.
    EXPECT_EQ(Ini(settingsFile, u"ScenarioInstallData", u"DriverType"), u"GRYN");

    // Deleting the settings file takes the bundle and its list file with it.
    ASSERT_EQ(DeleteScenarioBundle(settingsFile.c_str(), printer), 1);
    EXPECT_FALSE(FileExists(kWork));
    EXPECT_FALSE(FileExists(listFile));
    // The deletion covers the bundle and the list file. The settings file itself and the source
    // files of the presets stay where they are.
    EXPECT_TRUE(FileExists(settingsFile));
    EXPECT_TRUE(FileExists(kPreset0));
}

TEST_F(SettingsBundleTest, APrinterWithoutListsExportsTheBaseFileAlone) {
    Lists();
    // The entries of both lists are still there; only the counts change. This shows that the
    // counts alone decide what is exported.
    SetPrinterKey(u"Count", u"0");
    SetPrinterKey(u"QualityCount", u"0");
    std::u16string base;
    ASSERT_EQ(Export(&base), 1);
    EXPECT_EQ(Files(kWork), (std::vector<std::string>{"VU9UW971.vsb"}));
    EXPECT_EQ(Ini(base, language, u"NumDeficonfiles"), u"0");
    EXPECT_EQ(Ini(base, language, u"NumDefqualityfiles"), u"0");
    EXPECT_EQ(Ini(listFile, u"ScenarioInstallData", u"DefaultVst"), base);
    EXPECT_EQ(Ini(listFile, u"ScenarioInstallData", u"OtherFiles1"), u"<none>");
}

TEST_F(SettingsBundleTest, NoSecretEntersAnyFileOfTheBundle) {
    Lists();
    // Each field gets a text of its own, so a hit in a file points to the field it came from.
    const std::vector<std::pair<std::uint16_t, std::u16string>> secrets = {
        {FieldNumber(FieldId::wdmAuthenticationPassword), u"Pw4711secret"},
        {FieldNumber(FieldId::wdmAuthenticationNetworkKey), u"Nk0815secret"},
        {FieldNumber(FieldId::vdmLogCode), u"Lc2323"},
        {FieldNumber(FieldId::vdmDllLogCode), u"Dl9191"},
        {FieldNumber(FieldId::vdmUserCode), u"Uc5656"}};
    for (const auto& [id, text] : secrets) {
        SetText(id, text);
    }
    ASSERT_EQ(Export(), 1);
    // The dialog saves the settings file itself too.
    SettingsFileSave(printer, settingsFile.c_str(), SettingsFileFlags::kNone, context);
    std::vector<std::u16string> files = {settingsFile, listFile};
    for (const std::string& name : Files(kWork)) {
        files.push_back(kWork + u"\\" + std::u16string(name.begin(), name.end()));
    }
    // Settings file, list file and the four files of the bundle. The fixed number keeps the search
    // from passing just because files were not found.
    ASSERT_EQ(files.size(), 6u);
    for (const std::u16string& file : files) {
        const std::string bytes = FileBytes(file);
        ASSERT_NE(bytes, "<missing>") << Utf8(file);
        for (const auto& [id, text] : secrets) {
            const std::string utf8 = Utf8(text);
            // The bytes of the UTF-16 text are searched as well, since a file written in that
            // encoding would not contain the UTF-8 form.
            const std::string utf16(reinterpret_cast<const char*>(text.data()), text.size() * 2);
            EXPECT_EQ(bytes.find(utf8), std::string::npos) << Utf8(file) << " holds " << utf8;
            EXPECT_EQ(bytes.find(utf16), std::string::npos) << Utf8(file) << " holds " << utf8;
        }
    }
}

TEST_F(SettingsBundleTest, HostileListsFailTheExportWithoutTouchingOtherFiles) {
    ASSERT_TRUE(PutFile(u"C:\\Windows\\win.vsr", "[GRYN Test Printer]\r\nsecret=1\r\n"));
    const std::u16string link = u"C:\\_gryn\\linked.vsr";
    // The link lies inside the data folder while its target lies outside, so a check of the path's
    // text alone would accept it.
    std::filesystem::create_symlink(outside / "victim.vsd", machine.Host(link));
    const std::u16string longPath = u"C:\\_gryn\\" + std::u16string(300, u'a') + u".vsr";
    struct Case {
        const char* name;
        std::u16string key;
        std::u16string value;
    };
    // Each case spoils a single value of otherwise valid lists, so the failure can be put down to
    // that value. The two counts of seventeen are one above the limit and have too few entries
    // behind them.
    const std::vector<Case> cases = {
        {"preset file outside the data folders", u"PresetList1", u"C:\\Windows\\win.vsr"},
        {"preset file through a link", u"PresetList0", link},
        {"preset path too long", u"PresetList0", longPath},
        {"preset file with an up-level part", u"PresetList0", u"C:\\_gryn\\..\\Windows\\win.vsr"},
        {"seventeen presets", u"Count", u"17"},
        {"seventeen quality sets", u"QualityCount", u"17"},
        {"quality set outside the data folders", u"QualityList0", u"C:\\Windows\\win.vsr"},
        {"preset name too long for a section move", u"PresetList0Name", std::u16string(33000, u'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the lists anew restores the value the previous case replaced; otherwise the
        // cases would pile up and a later one could fail for an earlier reason.
        Lists();
        SetPrinterKey(c.key, c.value);
        const std::string windows = FileBytes(u"C:\\Windows\\win.vsr");
        // It must be exactly 0: the work folder was made and the export refused. One bad entry
        // fails the whole export, even when the others are valid.
        ASSERT_EQ(Export(), 0);
        EXPECT_EQ(FileBytes(u"C:\\Windows\\win.vsr"), windows);
        EXPECT_EQ(FileBytes(u"C:\\Windows\\win.vsr").find("dmCopies"), std::string::npos);
        std::ifstream victim(outside / "victim.vsd");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
        // The dialog empties and removes the work folder of a failed export.
        EXPECT_FALSE(FileExists(kWork));
        EXPECT_FALSE(FileExists(listFile));
    }
    EXPECT_FALSE(RefusedPaths().empty());
}

TEST_F(SettingsBundleTest, BaseFilesOutsideAWorkFolderAreRefused) {
    Lists();
    ASSERT_TRUE(PutFile(u"C:\\Windows\\VU9UW971.vsb", "keep"));
    ASSERT_TRUE(PutFile(u"C:\\_gryn\\VU9UW971.vsb", "keep"));
    // The first lies outside the data folders and the second directly in one, not in a work
    // folder. The third has the right depth, but neither its folder nor its file has the form
    // MakeBundlePath gives, and the last has no folder at all.
    for (const std::u16string& base :
         {std::u16string(u"C:\\Windows\\VU9UW971.vsb"), std::u16string(u"C:\\_gryn\\VU9UW971.vsb"),
          std::u16string(u"C:\\_gryn\\gryn\\work\\base.vsb"), std::u16string(u"VU9UW971.vsb")}) {
        SCOPED_TRACE(Utf8(base));
        ClearRefusedPaths();
        EXPECT_EQ(ExportSettingsBundle(settingsFile.c_str(), base.c_str(), context), 0);
        EXPECT_EQ(RemoveBundleFolder(base.c_str(), printer), 0);
    }
    EXPECT_EQ(FileBytes(u"C:\\Windows\\VU9UW971.vsb"), "keep");
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\VU9UW971.vsb"), "keep");
    // This preset lies in the same folder as the second base file, so it would be lost if the
    // removal emptied the folder of any path it is given.
    EXPECT_TRUE(FileExists(kPreset0));
    // A successful export writes into the settings file, so its absence shows that the refusal
    // comes before that write.
    EXPECT_FALSE(FileExists(settingsFile));
}

TEST_F(SettingsBundleTest, PlantedListFilesRemoveNothingOutsideAWorkFolder) {
    ASSERT_TRUE(PutFile(u"C:\\Windows\\V0000001.vsb", "keep"));
    ASSERT_TRUE(PutFile(u"C:\\_gryn\\V0000001.vsb", "keep"));
    ASSERT_TRUE(PutFile(u"C:\\_gryn\\PRNCM171.ini", "keep"));
    CreateDirectoryW(u"C:\\_gryn\\gryn", nullptr);
    // The linked folder looks like a work folder by its path, but its contents lie outside. The
    // file put there next is therefore the one looked for under outside at the end.
    std::filesystem::create_directory_symlink(outside, machine.Host(u"C:\\_gryn\\gryn\\linked"));
    ASSERT_TRUE(PutFile(u"C:\\_gryn\\gryn\\linked\\V0000001.vsb", "keep"));
    // The fourth path starts like one in a work folder, but its two up-level parts lead back to
    // C:\_gryn\V0000001.vsb. The last is longer than a Windows path of 260 characters.
    for (const std::u16string& planted :
         {std::u16string(u"C:\\Windows\\V0000001.vsb"), std::u16string(u"C:\\_gryn\\V0000001.vsb"),
          std::u16string(u"C:\\_gryn\\gryn\\linked\\V0000001.vsb"),
          std::u16string(u"C:\\_gryn\\gryn\\x\\..\\..\\V0000001.vsb"), std::u16string(400, u'x')}) {
        SCOPED_TRACE(Utf8(planted));
        // The marker key is present, so the file is accepted as a bundle list and the planted path
        // is really looked at. It is written again in each round because the deletion removes it.
        ASSERT_TRUE(PutFile(listFile, "[ScenarioInstallData]\r\nKESMOGRYNDriverFileList=1\r\nDefaultVst=" +
                                          Utf8(planted) + "\r\n"));
        // A refused base path does not change the answer: the list file goes and the result is
        // still 1.
        EXPECT_EQ(DeleteScenarioBundle(settingsFile.c_str(), printer), 1);
        EXPECT_FALSE(FileExists(listFile));
    }
    EXPECT_EQ(FileBytes(u"C:\\Windows\\V0000001.vsb"), "keep");
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\V0000001.vsb"), "keep");
    EXPECT_EQ(FileBytes(u"C:\\_gryn\\PRNCM171.ini"), "keep");
    EXPECT_TRUE(std::filesystem::exists(outside / "V0000001.vsb"));

    // A file beside the settings file that is no bundle list stays; an empty "DefaultVst" deletes
    // only the list file.
    ASSERT_TRUE(
        PutFile(listFile, "[ScenarioInstallData]\r\nDefaultVst=C:\\_gryn\\gryn\\w\\V0000001.vsb\r\n"));
    // The answer is 1 here too, although nothing is removed, so it does not tell whether there was
    // a bundle.
    EXPECT_EQ(DeleteScenarioBundle(settingsFile.c_str(), printer), 1);
    EXPECT_TRUE(FileExists(listFile));
    ASSERT_TRUE(PutFile(listFile, "[ScenarioInstallData]\r\nKESMOGRYNDriverFileList=1\r\nDefaultVst=\r\n"));
    EXPECT_EQ(DeleteScenarioBundle(settingsFile.c_str(), printer), 1);
    EXPECT_FALSE(FileExists(listFile));
}

TEST_F(SettingsBundleTest, RemoveLeavesAnEmptyWorkFolderAndItsSubfolders) {
    const std::u16string work = u"C:\\_gryn\\gryn\\20261214201507X";
    CreateDirectoryW(u"C:\\_gryn\\gryn", nullptr);
    CreateDirectoryW(work.c_str(), nullptr);
    // With no file in it the folder is not removed, and the answer is 0.
    EXPECT_EQ(RemoveBundleFolder((work + u"\\V0000001.vsb").c_str(), printer), 0);
    EXPECT_TRUE(FileExists(work));
    CreateDirectoryW((work + u"\\sub").c_str(), nullptr);
    ASSERT_TRUE(PutFile(work + u"\\V0000001.vsb", "x"));
    ASSERT_TRUE(PutFile(work + u"\\sub\\keep.vsd", "x"));
    // The answer 0 does not mean that nothing was deleted: the file directly in the folder is
    // gone, but the subfolder is not entered and keeps the work folder alive.
    EXPECT_EQ(RemoveBundleFolder((work + u"\\V0000001.vsb").c_str(), printer), 0);
    EXPECT_FALSE(FileExists(work + u"\\V0000001.vsb"));
    EXPECT_TRUE(FileExists(work + u"\\sub\\keep.vsd"));
}

TEST_F(SettingsBundleTest, LongSettingsFileNamesAreCutToFitTheFolder) {
    const std::u16string longFile = u"C:\\_gryn\\" + std::u16string(240, u'L') + u".vst";
    WCHAR base[kBundlePathChars] = {};
    ASSERT_EQ(MakeBundlePath(longFile.c_str(), base, context), 1);
    // 260 - (length of "C:\_gryn" + 34) characters of the name are kept.
    const std::u16string expected =
        u"C:\\_gryn\\gryn\\20261214201507" + std::u16string(260 - (8 + 34), u'L') + u"\\VU9UW971.vsb";
    EXPECT_EQ(Text(base), expected);
    EXPECT_LT(expected.size(), kBundlePathChars);
}

// Adds a deployed bundle to the printer: the model INI names a base file, which in turn names the
// combined files and the files their sections go to.
class ImportBundleTest : public SettingsBundleTest {
  protected:
    void SetUp() override {
        SettingsBundleTest::SetUp();
        modelIni = ContextModelIniPath(context);
        // The administrator role lasts only for the write to the model INI and is dropped again
        // before the test body, so the import runs without it.
        AsAdministrator(true);
        ASSERT_TRUE(WritePrivateProfileStringW(language.c_str(), u"DefaultVst", u"C:\\_gryn\\deploy.vsb",
                                               modelIni.c_str()));
        AsAdministrator(false);
    }
    void Deploy(int presets) {
        // Entry 0 is the combined file and the targets start at 1. Only the first target is valid;
        // the others use an up-level part, an absolute path outside, a link and an overlong name.
        // These five are written whatever count is passed, so 17 announces more than there are.
        std::string base =
            "[" + Utf8(language) +
            "]\r\nDeficonfiles0=C:\\_gryn\\combined.vsd\r\nNumDeficonfiles=" + std::to_string(presets) +
            "\r\nDeficonfiles1=%sysdir%VABCDEF0.vsd\r\nDeficonfiles2=%sysdir%..\\Windows\\evil.vsd\r\n"
            "Deficonfiles3=C:\\Windows\\evil.vsd\r\nDeficonfiles4=%sysdir%linked.vsd\r\n"
            "Deficonfiles5=%sysdir%" +
            std::string(300, 'z') +
            ".vsd\r\nDefqualityfiles0=C:\\_gryn\\combined.vsq\r\nNumDefqualityfiles=1\r\n"
            "Defqualityfiles1=%sysdir%VABCDEG0.vsq\r\n";
        ASSERT_TRUE(PutFile(u"C:\\_gryn\\deploy.vsb", base));
        const std::string l = Utf8(language);
        // A section's name is its plain name followed by the target's file name, which is how
        // sections for several files fit into one. The value 66 belongs to the hostile targets
        // alone, so it would give away a wrong write.
        ASSERT_TRUE(PutFile(
            u"C:\\_gryn\\combined.vsd",
            "[conditionVABCDEF0.vsd]\r\nConditionOption0_0=Duplex\r\n[disableVABCDEF0.vsd]\r\nGRYN=0\r\n[" +
                l + "VABCDEF0.vsd]\r\ndmCopies=7\r\n[" + l + "evil.vsd]\r\ndmCopies=66\r\n[" + l +
                "linked.vsd]\r\ndmCopies=66\r\n"));
        ASSERT_TRUE(
            PutFile(u"C:\\_gryn\\combined.vsq", "[" + l + "VABCDEG0.vsq]\r\nvdmDstResolutionBoth=3\r\n"));
    }
    std::u16string modelIni;
};

TEST_F(ImportBundleTest, DeployedSectionsGoIntoTheListedFilesAndHostileEntriesAreSkipped) {
    Deploy(5);
    ASSERT_TRUE(PutFile(u"C:\\Windows\\evil.vsd", "keep"));
    std::filesystem::create_symlink(outside / "victim.vsd", machine.Host(u"C:\\_gryn\\linked.vsd"));
    ASSERT_EQ(ImportDefaultSettingsFiles(context), 1);
    // The file name is cut from the section name on the way, so "conditionVABCDEF0.vsd" arrives as
    // "condition".
    EXPECT_EQ(Section(u"C:\\_gryn\\VABCDEF0.vsd", u"condition"), "ConditionOption0_0=Duplex|");
    EXPECT_EQ(Section(u"C:\\_gryn\\VABCDEF0.vsd", u"disable"), "GRYN=0|");
    EXPECT_EQ(Section(u"C:\\_gryn\\VABCDEF0.vsd", language), "dmCopies=7|");
    EXPECT_EQ(Section(u"C:\\_gryn\\VABCDEG0.vsq", language), "vdmDstResolutionBoth=3|");
    EXPECT_EQ(FileBytes(u"C:\\Windows\\evil.vsd"), "keep");
    std::ifstream victim(outside / "victim.vsd");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "keep");
    // Four of the five entries are hostile but three refusals are recorded, so this number is not
    // the number of skipped entries.
    EXPECT_EQ(RefusedPaths().size(), 3u);
}

TEST_F(ImportBundleTest, AListOfMoreThanSixteenEntriesIsRefusedWhole) {
    Deploy(17);
    ASSERT_EQ(ImportDefaultSettingsFiles(context), 1);
    // The first entry is valid and would be imported with a smaller count; the excess count drops
    // the preset list as a whole instead of cutting it at sixteen.
    EXPECT_FALSE(FileExists(u"C:\\_gryn\\VABCDEF0.vsd"));
    // The quality sets of the same bundle still come in.
    EXPECT_EQ(Section(u"C:\\_gryn\\VABCDEG0.vsq", language), "vdmDstResolutionBoth=3|");
}

TEST_F(ImportBundleTest, ABaseFileOutsideTheFoldersIsNotRead) {
    Deploy(1);
    // The same contents stay reachable under the old path, so only the link can be the reason for
    // the refusal. The original has to be removed first, because a link cannot be created over an
    // existing file.
    std::filesystem::copy_file(machine.Host(u"C:\\_gryn\\deploy.vsb"), outside / "deploy.vsb");
    std::filesystem::remove(machine.Host(u"C:\\_gryn\\deploy.vsb"));
    std::filesystem::create_symlink(outside / "deploy.vsb", machine.Host(u"C:\\_gryn\\deploy.vsb"));
    ASSERT_EQ(ImportDefaultSettingsFiles(context), 1);
    EXPECT_FALSE(FileExists(u"C:\\_gryn\\VABCDEF0.vsd"));
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
}

} // namespace
