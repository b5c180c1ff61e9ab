// Users' settings files: the condition rules, the "disable" section and the watermark test that
// decide whether a file is for this printer, its naming as a preset, the merge into a user's copy
// (versioned, its sections carried, the context left alone, nothing secret written) and the
// per-user names of the copies.
#include "user_settings_fixture.h"

#include "settings/core/image.h"
#include "settings/core/locale.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gryn::test::ConditionModelTest;
using gryn::test::kDriverName;
using gryn::test::kSharedFolder;
using gryn::test::UserSettingsTest;
using gryn::test::Utf8;
using namespace std::string_literals;

// The condition options of the test model: each is disabled while its printer option is missing.
constexpr char kA3[] = "IDS_PAPERSIZE_A3"; // without the hard disk
constexpr char kA4[] = "IDS_PAPERSIZE_A4"; // without the duplex unit
constexpr char kA5[] = "IDS_PAPERSIZE_A5"; // without the finisher

std::string Line(const std::string& key, const std::string& value) {
    return key + "=" + value + "\r\n";
}

TEST(ParseConditionTokenTest, NamesNegationsAndConnectors) {
    struct Case {
        const char* text;
        int used;
        const char* name;
        int negate;
        int andFlag;
    } const kCases[] = {
        {"A&B", 2, "A", 0, 1},  {" \t!A3 | B", 7, "A3", 1, 0}, {"NAME", 4, "NAME", 0, 0},
        {"A  B", 3, "A", 0, 0}, // no connector: the blanks are consumed, B is the next name
        {"  ", 2, "", 0, 0},    // an empty name ends a line
        {"", 0, "", 0, 0},
    };
    for (const Case& c : kCases) {
        char name[16] = "x";
        int negate = 7;
        int andFlag = 7;
        EXPECT_EQ(ParseConditionToken(c.text, name, sizeof name, &negate, &andFlag), c.used) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_EQ(negate, c.negate) << c.text;
        EXPECT_EQ(andFlag, c.andFlag) << c.text;
    }
    // A name longer than the buffer is cut and passed over whole.
    char small[4] = {};
    int negate = 0;
    int andFlag = 0;
    EXPECT_EQ(ParseConditionToken("ABCDEFG|X", small, sizeof small, &negate, &andFlag), 8);
    EXPECT_STREQ(small, "ABC");
    EXPECT_EQ(ParseConditionToken(nullptr, small, sizeof small, &negate, &andFlag), 0);
    EXPECT_EQ(ParseConditionToken("A", small, 0, &negate, &andFlag), 0);
    EXPECT_EQ(ParseConditionToken("A", small, sizeof small, nullptr, &andFlag), 0);
}

class ConditionRulesTest : public ConditionModelTest {
  protected:
    // A file of condition lines, each {group, line, text}.
    struct ConditionLine {
        int group;
        int line;
        std::string text;
    };
    int Eval(const std::vector<ConditionLine>& lines) {
        std::string file = "[condition]\r\n";
        for (const ConditionLine& l : lines) {
            file += Line("ConditionOption" + std::to_string(l.group) + "_" + std::to_string(l.line), l.text);
        }
        Put(kFile, file);
        return EvalConditionOptions(kFile.c_str(), context);
    }
    // Which printer options are installed (a missing one disables its condition option).
    void Installed(bool hdd, bool duplex, bool finisher) {
        SetItemValue(context, FieldId::vdmOutputOptionTypeHDD, hdd ? 1 : 0);
        SetItemValue(context, FieldId::vdmSourceOptionTypeDuplex, duplex ? 1 : 0);
        SetItemValue(context, FieldId::vdmOutputOptionTypeFin2000, finisher ? 1 : 0);
    }
    const std::u16string kFile = kSharedFolder + u"cond.vsd";
};

TEST_F(ConditionRulesTest, LinesAreReadFromLeftToRight) {
    const std::string a3 = kA3;
    const std::string a4 = kA4;
    const std::string a5 = kA5;
    struct Case {
        const char* what;
        std::string line;
        bool hdd, duplex, finisher;
        int answer;
    } const kCases[] = {
        {"a disabled option", a3, false, true, true, 1},
        {"an option that is not disabled", a4, false, true, true, 0},
        {"!A with A not disabled", "!" + a4, true, true, true, 1},
        {"!A with A disabled", "!" + a3, false, true, true, 0},
        {"no option of that name", "IDS_NO_SUCH_OPTION", false, false, false, 0},
        {"A|B with A disabled skips B", a3 + "|IDS_NO_SUCH_OPTION", false, true, true, 1},
        {"A|B with B disabled", a4 + " | " + a3, false, true, true, 1},
        {"A&B both disabled", a3 + "&" + a5, false, true, false, 1},
        {"A&B with B not disabled", a3 + "&" + a4, false, true, false, 0},
        // A is not disabled: the '&' ends the line false before C, which is disabled, is read.
        {"A&B|C with A not disabled", a4 + "&" + a3 + "|" + a5, false, true, false, 0},
        {"!A&B", "!" + a4 + "&" + a3, false, true, true, 1},
    };
    for (const Case& c : kCases) {
        Installed(c.hdd, c.duplex, c.finisher);
        EXPECT_EQ(Eval({{0, 0, c.line}}), c.answer) << c.what << ": " << c.line;
    }
}

TEST_F(ConditionRulesTest, EveryGroupWithLinesMustHold) {
    const std::string a3 = kA3;
    const std::string a4 = kA4;
    const std::string a5 = kA5;
    // A&B in group 0 and C in group 1: accepted only when A, B and C are all disabled.
    const std::vector<ConditionLine> twoGroups = {{0, 0, a3 + "&" + a4}, {1, 0, a5}};
    Installed(false, false, false);
    EXPECT_EQ(Eval(twoGroups), 1);
    Installed(false, false, true);
    EXPECT_EQ(Eval(twoGroups), 0) << "group 1 fails";
    Installed(false, true, false);
    EXPECT_EQ(Eval(twoGroups), 0) << "group 0 fails";

    // A group holds when one of its lines holds; the lines end at the first missing one.
    Installed(true, true, false);
    EXPECT_EQ(Eval({{0, 0, a3}, {0, 1, a5}}), 1);
    EXPECT_EQ(Eval({{0, 0, a3}, {0, 2, a5}}), 0) << "line 1 is missing, so line 2 is never read";
    // Groups 0 and 2 present, group 1 absent: group 1 is passed over.
    EXPECT_EQ(Eval({{0, 0, a5}, {2, 0, a5}}), 1);
    EXPECT_EQ(Eval({{0, 0, a5}, {2, 0, a3}}), 0);
    // No condition at all, or no file: nothing to hold.
    EXPECT_EQ(Eval({}), 1);
    EXPECT_EQ(EvalConditionOptions((kSharedFolder + u"missing.vsd").c_str(), context), 1);
}

TEST_F(ConditionRulesTest, DamagedFilesFailAndArgumentsAreChecked) {
    Put(kFile, "[condition]\r\nConditionOption0_0=IDS_PAPERSIZE_A5\r\n\x01\x02\r\n"s);
    EXPECT_EQ(EvalConditionOptions(kFile.c_str(), context), 0);
    Put(kFile, "[condition]\r\nConditionOption0_0=X\0\r\n"s);
    EXPECT_EQ(EvalConditionOptions(kFile.c_str(), context), 0);
    EXPECT_EQ(EvalConditionOptions(nullptr, context), 0);
    EXPECT_EQ(EvalConditionOptions(kFile.c_str(), nullptr), 0);
}

TEST_F(UserSettingsTest, WithoutTheConditionItemEveryFileHolds) {
    Put(kSharedFolder + u"cond.vsd", "[condition]\r\nConditionOption0_0=IDS_NO_SUCH_OPTION\r\n");
    EXPECT_EQ(EvalConditionOptions((kSharedFolder + u"cond.vsd").c_str(), context), 1);
}

TEST_F(UserSettingsTest, DisableSectionAndNamingAsPreset) {
    const std::u16string file = kSharedFolder + u"user0001.vsr";
    struct Case {
        const char* what;
        std::string text;
        int enabled;
    } const kCases[] = {
        {"no file", "", 1},
        {"no disable section", "[us]\r\nsetname=A\r\n", 1},
        {"disabled for another driver", "[disable]\r\nOther Driver=1\r\n", 1},
        {"0 under this driver", "[disable]\r\n" + Line(kDriverName, "0"), 1},
        {"disabled for this driver", "[disable]\r\n" + Line(kDriverName, "1"), 0},
        {"a damaged file", "[disable]\r\nX=\0\r\n"s, 0},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove(machine.Host(file));
        if (!c.text.empty()) {
            Put(file, c.text);
        }
        EXPECT_EQ(IsUserSettingsEnabled(file.c_str(), context), c.enabled) << c.what;
    }
    // A disabled file is appended only without the checks.
    Put(file, "[disable]\r\n" + Line(kDriverName, "1"));
    EXPECT_EQ(NameUserSettings(file.c_str(), u"Mine", u"My comment", kNameUserSettingsChecked, context), 1);
    EXPECT_EQ(PresetCount(context), 0);
    EXPECT_EQ(NameUserSettings(file.c_str(), u"Mine", u"My comment", 0, context), 1);
    EXPECT_EQ(PresetCount(context), 1);
    EXPECT_EQ(SettingsIniKey(u"PresetList0"), file);
    EXPECT_EQ(SettingsIniKey(u"PresetList0Name"), u"Mine");
    EXPECT_EQ(SettingsIniKey(u"PresetList0Comment"), u"My comment");
    // An empty name becomes "NoName", the comment stays.
    Put(file, "[us]\r\n");
    EXPECT_EQ(NameUserSettings(file.c_str(), u"", u"kept", kNameUserSettingsChecked, context), 1);
    EXPECT_EQ(SettingsIniKey(u"PresetList1Name"), u"NoName");
    EXPECT_EQ(SettingsIniKey(u"PresetList1Comment"), u"kept");
    EXPECT_EQ(PresetCount(context), 2);
}

TEST_F(UserSettingsTest, WatermarkTestOfUsersFiles) {
    const std::string watermark = Utf8(FieldKeyName(context, FieldId::vdmFuncSelectWaterMark));
    const std::string language = Utf8(LanguageCodeOf(context));
    const std::string printerSection = "[" + Utf8(gryn::test::kPrinterSection) + "]\r\n";
    // While the tint-block UI is off every file passes.
    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, 0);
    Put(kSharedFolder + u"a.txt", "[" + language + "]\r\n" + Line(watermark, "1"));
    EXPECT_EQ(IsUserSettingsKindOk((kSharedFolder + u"a.txt").c_str(), context), 1);

    SetItemValue(context, FieldId::vdmFunc2SelectTintBlockUI, 1);
    struct Case {
        const char16_t* name;
        std::string text;
        int answer;
    } const kCases[] = {
        {u"a.vsd", "[" + language + "]\r\n" + Line(watermark, "1"), 0},
        {u"b.VSD", "[" + language + "]\r\n" + Line(watermark, "0"), 1},
        {u"c.vsd", printerSection + Line(watermark, "1"), 1}, // another section than the vsd's
        {u"d.vsr", printerSection + Line(watermark, "1"), 0},
        {u"e.vsr", printerSection + Line("dmCopies", "2"), 1},
        {u"f.vst", "[" + language + "]\r\n", 0},
        {u"noext", "", 0},
    };
    for (const Case& c : kCases) {
        Put(kSharedFolder + c.name, c.text);
        EXPECT_EQ(IsUserSettingsKindOk((kSharedFolder + c.name).c_str(), context), c.answer) << Utf8(c.name);
    }
}

TEST_F(UserSettingsTest, PerUserNames) {
    WCHAR path[kPathChars] = {};
    struct Case {
        const char16_t* file;
        std::uint32_t flags;
        const char16_t* expected; // null: refused
    } const kCases[] = {
        {u"C:\\data\\user0001.vst", kUserSettingsPathVsq, u"C:\\_gryn\\user0001.vsq"},
        {u"C:\\data\\user0001.vst", kUserSettingsPathVsd, u"C:\\_gryn\\user0001.vsd"},
        {u"C:\\data\\user0001.vst", 0, u"C:\\_gryn\\user0001.vst"},
        {u"noext", kUserSettingsPathVsq, u"C:\\_gryn\\noext"},
        {u"C:\\data\\..", 0, nullptr},
        {u"C:\\data\\..", kUserSettingsPathVsq, u"C:\\_gryn\\..vsq"}, // a name of its own
        {u"C:\\data\\", kUserSettingsPathVsq, nullptr},
        {u"C:\\data\\CON", kUserSettingsPathVsq, nullptr},
        {u"C:\\data\\x:y.vst", kUserSettingsPathVsq, nullptr},
    };
    for (const Case& c : kCases) {
        const int answer = UserSettingsPathEx(path, c.file, kPathChars, c.flags, context);
        EXPECT_EQ(answer, c.expected ? 1 : 0) << Utf8(c.file);
        EXPECT_EQ(std::u16string(path), c.expected ? c.expected : u"") << Utf8(c.file);
    }
    EXPECT_EQ(UserSettingsPath(path, u"C:\\x\\q.vst", kPathChars, context), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\_gryn\\q.vsq");
    // A destination too small is never written past.
    WCHAR small[8] = {u'x'};
    EXPECT_EQ(UserSettingsPath(small, u"C:\\x\\q.vst", 8, context), 0);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(ToVsdName(path, u"C:\\_gryn\\user0001.vsr", kPathChars), 1);
    EXPECT_EQ(std::u16string(path), u"C:\\_gryn\\user0001.vsd");
}

class MergeTest : public UserSettingsTest {
  protected:
    // A default preset file of the language section with a few settings and its own sections.
    std::string SourceFile(const std::string& settings, const std::string& more = "") {
        return "[" + Utf8(LanguageCodeOf(context)) + "]\r\nsetname=Brochure\r\n" + settings + more;
    }
    const std::u16string kSource = kSharedFolder + u"user0001.vsd";
    const std::u16string kTarget = kSharedFolder + u"user0001.vsr";
};

TEST_F(MergeTest, SourceMergedIntoVersionedCopyAndContextLeftAlone) {
    SetItemValue(context, FieldId::dmCopies, 3);
    SetText(FieldNumber(FieldId::vdmJOBPassword), u"S3cret!");
    Put(kSource, SourceFile(Line("dmCopies", "7") + Line("Readonly", "1"),
                            "[condition]\r\nConditionOption0_0=IDS_PAPERSIZE_A3\r\n"));
    // The copy is older: no version, its own condition and disable sections, another section.
    Put(kTarget, "[other]\r\nkeep=1\r\n[condition]\r\nConditionOption0_0=OLD\r\n[disable]\r\nX=1\r\n");
    ASSERT_EQ(HasSettingsFileVersion(kTarget.c_str(), context), 0);
    const std::vector<BYTE> image(context->image->bytes, context->image->bytes + GetSettingsImageSize());

    EXPECT_EQ(MergeUserSettingsFile(kTarget.c_str(), kSource.c_str(), SettingsFileFlags::kPreset, context),
              1);
    const std::string copy = HostBytes(kTarget);
    EXPECT_EQ(HasSettingsFileVersion(kTarget.c_str(), context), 1) << copy;
    EXPECT_EQ(IniKey(kTarget, gryn::test::kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(kTarget, gryn::test::kPrinterSection, u"dmCopies"), u"7");
    EXPECT_EQ(IniKey(kTarget, gryn::test::kPrinterSection, u"Readonly"), u"1");
    EXPECT_EQ(IniKey(kTarget, u"condition", u"ConditionOption0_0"), u"IDS_PAPERSIZE_A3");
    EXPECT_EQ(copy.find("[disable]"), std::string::npos) << "the source has none";
    EXPECT_EQ(IniKey(kTarget, u"other", u"keep"), u"1");
    EXPECT_EQ(copy.find("S3cret!"), std::string::npos);
    // The context's settings are as before.
    // (The font tables are the undo frame's copies of the same blocks: other handles.)
    std::vector<BYTE> now(context->image->bytes, context->image->bytes + GetSettingsImageSize());
    std::vector<BYTE> before = image;
    for (const std::uint16_t fontTable : {10005, 10007, 10009, 10011}) {
        const std::size_t at =
            FieldAddress(context, FindField(context, FieldIdOf(fontTable))) - context->image->bytes;
        std::fill_n(now.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
        std::fill_n(before.begin() + static_cast<std::ptrdiff_t>(at), 4, 0);
    }
    EXPECT_EQ(now, before);
    EXPECT_EQ(Item(FieldNumber(FieldId::dmCopies)), 3u);
}

TEST_F(MergeTest, AnOlderOrNewerCopyTakesTheCurrentVersion) {
    // The header test a copy must pass to be left alone is the exact version of this driver.
    for (const char* version : {"310", "399", "400"}) {
        Put(kSource, SourceFile(Line("dmCopies", "4")));
        Put(kTarget, "[" + Utf8(gryn::test::kPrinterSection) + "]\r\nVstVersion=" + version +
                         "\r\nVstMachine=150\r\nVstLanguage=" + std::to_string(Item(169)) +
                         "\r\ndmCopies=9\r\n");
        EXPECT_EQ(SettingsFileCheckHeader(kTarget.c_str(), gryn::test::kPrinterSection.c_str(),
                                          kSettingsFileRead, context, nullptr, nullptr, nullptr, 0),
                  0)
            << version;
        EXPECT_EQ(
            MergeUserSettingsFile(kTarget.c_str(), kSource.c_str(), SettingsFileFlags::kPreset, context), 1)
            << version;
        EXPECT_EQ(IniKey(kTarget, gryn::test::kPrinterSection, u"VstVersion"), u"322") << version;
        EXPECT_EQ(IniKey(kTarget, gryn::test::kPrinterSection, u"dmCopies"), u"4") << version;
        EXPECT_EQ(SettingsFileCheckHeader(kTarget.c_str(), gryn::test::kPrinterSection.c_str(),
                                          kSettingsFileRead, context, nullptr, nullptr, nullptr, 0),
                  1)
            << version;
    }
}

TEST_F(MergeTest, RefusedMergesWriteNothing) {
    const std::string oldCopy = "[condition]\r\nConditionOption0_0=OLD\r\n";
    struct Case {
        const char* what;
        std::u16string source;
        std::string sourceText; // empty: no file
        std::u16string target;
    } const kCases[] = {
        {"no source", kSource, "", kTarget},
        {"a binary source", kSource, "[us]\r\ndmCopies=2\r\n\0\0\0"s, kTarget},
        {"a section of control bytes", kSource, "[us]\r\ndmCopies=2\r\n\x07\x08\r\n", kTarget},
        {"a target outside the users' folders", kSource, SourceFile(Line("dmCopies", "2")),
         u"C:\\Windows\\user0001.vsr"},
        {"a source outside the folders", u"C:\\Windows\\user0001.vsd", SourceFile(Line("dmCopies", "2")),
         kTarget},
    };
    for (const Case& c : kCases) {
        std::filesystem::remove(machine.Host(c.source));
        if (!c.sourceText.empty()) {
            Put(c.source, c.sourceText);
        }
        Put(kTarget, oldCopy);
        EXPECT_EQ(
            MergeUserSettingsFile(c.target.c_str(), c.source.c_str(), SettingsFileFlags::kPreset, context), 0)
            << c.what;
        EXPECT_EQ(HostBytes(kTarget), oldCopy) << c.what;
        EXPECT_FALSE(Exists(u"C:\\Windows\\user0001.vsr")) << c.what;
    }
    EXPECT_EQ(MergeUserSettingsFile(nullptr, kSource.c_str(), SettingsFileFlags::kPreset, context), 0);
    EXPECT_EQ(MergeUserSettingsFile(kTarget.c_str(), kSource.c_str(), SettingsFileFlags::kPreset, nullptr),
              0);
}

// The rule sections reach the copy whole, whether they are empty, short, or longer than the
// first buffer they are read through (2,048 characters).
TEST_F(MergeTest, RuleSectionsOfEverySizeAreCopiedWhole) {
    for (const int keys : {0, 1, 150, 700}) {
        std::string disable = "[disable]\r\n";
        for (int i = 0; i < keys; ++i) {
            disable += "Rule" + std::to_string(i) + "=IDS_PAPERSIZE_A" + std::to_string(i % 6) + "\r\n";
        }
        Put(kSource, SourceFile(Line("dmCopies", "2"), disable));
        Put(kTarget, "[disable]\r\nOld=1\r\n");
        ASSERT_EQ(
            MergeUserSettingsFile(kTarget.c_str(), kSource.c_str(), SettingsFileFlags::kPreset, context), 1)
            << keys;
        EXPECT_EQ(IniKey(kTarget, u"disable", u"Old"), u"") << keys;
        for (const int i : {0, keys / 2, keys - 1}) {
            if (i >= 0 && i < keys) {
                const std::string key = "Rule" + std::to_string(i);
                EXPECT_EQ(IniKey(kTarget, u"disable", std::u16string(key.begin(), key.end()).c_str()),
                          u"IDS_PAPERSIZE_A" + std::u16string(1, static_cast<char16_t>(u'0' + i % 6)))
                    << keys << " " << key;
            }
        }
        const std::string copy = HostBytes(kTarget);
        std::size_t lines = 0;
        for (std::size_t at = copy.find("\r\nRule"); at != std::string::npos;
             at = copy.find("\r\nRule", at + 1)) {
            ++lines;
        }
        EXPECT_EQ(lines, static_cast<std::size_t>(keys)) << keys;
    }
}

TEST_F(MergeTest, QualitySetOfAnotherKindIsMergedIntoTheUsersCopy) {
    // A quality set whose file has no header of this driver: the restore merges it into the user's
    // copy ("vsq" in the shared folder).
    const std::u16string set = kSharedFolder + u"quality1.vst";
    Put(set, SourceFile(Line("vdmBrightness", "5")));
    EXPECT_EQ(SettingsFileRestore(printer, set.c_str(), kSettingsFileQuality, context), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileHeaderMismatch);
    const std::u16string copy = kSharedFolder + u"quality1.vsq";
    ASSERT_TRUE(Exists(copy));
    EXPECT_EQ(IniKey(copy, gryn::test::kPrinterSection, u"VstVersion"), u"322");
    EXPECT_EQ(IniKey(copy, gryn::test::kPrinterSection, u"vdmBrightness"), u"5");
}

} // namespace
