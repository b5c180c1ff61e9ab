// The migration of the user lists from the model INI into a settings INI and their repair, on the
// demo printer: the target states that ask for a migration, the keys copied, the default settings
// file of the model with the model INI's last-write time kept, and damaged lists repaired.
#include "lists/list_migration.h"

#include "lists/named_lists_ui.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;
using gryn::test::Utf8;
using std::u16string;

// The key names of the stamp fields, in their order.
const std::vector<u16string> kStampKeys = {u"vdmWmKind",           u"wdmWmOpaque",
                                           u"wdmWmUnit",           u"wdmWmDensity",
                                           u"wdmWmEffect",         u"wdmWmPosi",
                                           u"wdmWmPosiTile",       u"wdmWmPage",
                                           u"wdmWmStartPage",      u"wdmWmEndPage",
                                           u"wdmWmAngle",          u"vdmWmID",
                                           u"wdmWmFontName",       u"wdmWmFontPoint",
                                           u"wdmWmColor",          u"wdmWmColorR",
                                           u"wdmWmColorG",         u"wdmWmColorB",
                                           u"wdmWmFontStyle",      u"wdmWmFontScale",
                                           u"wdmWmChar",           u"wdmWmImage",
                                           u"wdmWmCharName",       u"wdmWmImageName",
                                           u"wdmWmFont",           u"wdmWMPrinterStamp2PlanePrint",
                                           u"wdmWMFuncSelectOrder"};
const std::vector<u16string> kSizeKeys = {u"wdmFreeSizeName", u"wdmFreeSizeWidth", u"wdmFreeSizeLength",
                                          u"wdmFreeSizeTray", u"wdmFreeSizeOrient"};

class ListMigrationTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ClearRefusedPaths();
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        model = ContextModelIniPath(context);
        ini = ContextIniPath(context);
        language = ContextLanguageCode(context);
        ASSERT_EQ(language, u"us");
        ASSERT_NE(ini, u"");
    }
    static void Put(const u16string& file, const u16string& section, const u16string& key,
                    const u16string& value) {
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()));
    }
    static void Drop(const u16string& file, const u16string& section, const u16string& key) {
        WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, file.c_str());
    }
    // The "key=value" lines of a section, in file order.
    static std::vector<u16string> Lines(const u16string& file, const u16string& section) {
        std::vector<WCHAR> buffer(65536, 0);
        const DWORD n = GetPrivateProfileSectionW(section.c_str(), buffer.data(), 65536, file.c_str());
        std::vector<u16string> lines;
        for (DWORD i = 0; i < n && buffer[i];) {
            u16string line(buffer.data() + i);
            i += static_cast<DWORD>(line.size()) + 1;
            lines.push_back(line);
        }
        return lines;
    }
    std::int64_t WriteTime(const u16string& file) const {
        return std::filesystem::last_write_time(machine.Host(file)).time_since_epoch().count();
    }
    void SetOldWriteTime(const u16string& file) const {
        // Whole seconds, so that the time survives the platform's 100 ns steps.
        const auto old = std::filesystem::last_write_time(machine.Host(file)) - std::chrono::hours(72);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(old.time_since_epoch());
        std::filesystem::last_write_time(machine.Host(file), std::filesystem::file_time_type(seconds));
    }
    // The settings INI filled from the model INI with complete lists (migrated once, then put back
    // byte for byte).
    void CompleteLists() {
        if (!complete.empty()) {
            ASSERT_TRUE(PutFile(ini, complete));
            return;
        }
        std::filesystem::remove(machine.Host(ini));
        ASSERT_EQ(MigrateUserLists(ini.c_str(), model.c_str(), context), 1);
        ASSERT_EQ(Ini(ini, language, u"FreeSizeCount"), u"10");
        ASSERT_EQ(Ini(ini, language, u"StampCount"), u"2");
        complete = FileBytes(ini);
    }

    u16string model;
    u16string ini;
    u16string language;
    std::string complete;
};

// Which target states are migrated: a missing file, a missing "VstVersion" and another major
// version; the same major version is left alone. The lists event tells the modules which case it
// was: the colour-profile module keeps the target's "CmmCount" only when the lists were current.
TEST_F(ListMigrationTest, TargetStatesDecideTheMigration) {
    Put(model, language, u"CmmDefault", u"3");
    const u16string target = u"C:\\_gryn\\target.ini";
    struct Case {
        const char* name;
        const char16_t* version; // null: no "VstVersion"; "": no file at all
        bool migrated;
    } const kCases[] = {
        {"missing file", u"", true},
        {"same major", u"322", false},
        {"same major, other minor", u"399", false},
        {"older major", u"250", true},
        {"newer major", u"412", true},
        {"no version", nullptr, true},
        {"unreadable version", u"abc", true},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove(machine.Host(target));
        if (!k.version || k.version[0]) {
            Put(target, language, u"CmmCount", u"7");
            Put(target, u"FreeSize0us", u"wdmFreeSizeWidth", u"1");
            if (k.version) {
                Put(target, language, u"VstVersion", k.version);
            }
        }
        ASSERT_EQ(MigrateUserLists(target.c_str(), model.c_str(), context), 1);
        if (k.migrated) {
            EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"10");
            EXPECT_EQ(Ini(target, language, u"StampCount"), u"2");
            EXPECT_EQ(Ini(target, language, u"VstVersion"), u"322");
            EXPECT_EQ(Ini(target, u"FreeSize0us", u"wdmFreeSizeWidth"), u"4800");
            EXPECT_EQ(Ini(target, u"Stamp1us", u"wdmWmChar"), u"DRAFT");
            EXPECT_EQ(Ini(target, language, u"CmmCount"), u"3");
        } else {
            EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"<none>");
            EXPECT_EQ(Ini(target, language, u"VstVersion"), k.version);
            EXPECT_EQ(Ini(target, u"FreeSize0us", u"wdmFreeSizeWidth"), u"1");
            EXPECT_EQ(Ini(target, language, u"CmmCount"), u"7");
        }
        EXPECT_EQ(Ini(target, language, u"CmmDefault"), u"3") << "the lists event was sent";
    }
}

// The keys a migration writes, compared exactly: each entry's version only when the source has
// one, every field key empty or not (other keys left behind), the counts bounded to the lists'
// sizes, and the model keys of the language section.
TEST_F(ListMigrationTest, MigrationCopiesExactlyTheListKeys) {
    const u16string source = u"C:\\_gryn\\source.ini";
    const u16string target = u"C:\\_gryn\\copy.ini";
    Put(source, language, u"FreeSizeCount", u"12");
    Put(source, language, u"StampCount", u"1");
    Put(source, language, u"bIsBIDISupportForGRYN", u"1");
    Put(source, language, u"Unrelated", u"x");
    Put(source, u"FreeSize0us", u"VstVersion", u"321");
    Put(source, u"FreeSize0us", u"wdmFreeSizeName", u"Mine");
    Put(source, u"FreeSize0us", u"wdmFreeSizeWidth", u"1000");
    Put(source, u"FreeSize0us", u"wdmFreeSizeOrient", u"2");
    Put(source, u"FreeSize0us", u"Other", u"9");
    Put(source, u"FreeSize10us", u"wdmFreeSizeWidth", u"5");
    Put(source, u"Stamp0us", u"wdmWmChar", u"TOP SECRET");
    Put(source, u"Stamp0us", u"vdmWmKind", u"1");

    ASSERT_EQ(MigrateUserLists(target.c_str(), source.c_str(), context), 1);
    EXPECT_EQ(Lines(target, u"FreeSize0us"),
              (std::vector<u16string>{u"VstVersion=321", u"wdmFreeSizeName=Mine", u"wdmFreeSizeWidth=1000",
                                      u"wdmFreeSizeLength=", u"wdmFreeSizeTray=", u"wdmFreeSizeOrient=2"}));
    std::vector<u16string> empty;
    for (const u16string& key : kSizeKeys) {
        empty.push_back(key + u"=");
    }
    EXPECT_EQ(Lines(target, u"FreeSize9us"), empty);
    EXPECT_TRUE(Lines(target, u"FreeSize10us").empty()) << "a user size list holds ten sizes";
    std::vector<u16string> stamp;
    for (const u16string& key : kStampKeys) {
        stamp.push_back(key + u"=" +
                        (key == u"wdmWmChar"   ? u"TOP SECRET"
                         : key == u"vdmWmKind" ? u"1"
                                               : u""));
    }
    EXPECT_EQ(Lines(target, u"Stamp0us"), stamp);
    EXPECT_TRUE(Lines(target, u"Stamp1us").empty());
    const std::vector<u16string> head = Lines(target, language);
    for (const u16string& line :
         {u16string(u"FreeSizeCount=10"), u16string(u"StampCount=1"), u16string(u"VstVersion="),
          u16string(u"bIsBIDISupportForGRYNModel="), u16string(u"bIsBIDISupportForGRYNFont="),
          u16string(u"bIsBIDISupportForGRYN=1")}) {
        EXPECT_NE(std::find(head.begin(), head.end(), line), head.end()) << Utf8(line);
    }
    EXPECT_EQ(Ini(target, language, u"Unrelated"), u"<none>");

    // Counts that are negative or absurd make no entries, and no loop beyond the list's size.
    Put(source, language, u"FreeSizeCount", u"-4");
    Put(source, language, u"StampCount", u"-1");
    std::filesystem::remove(machine.Host(target));
    ASSERT_EQ(MigrateUserLists(target.c_str(), source.c_str(), context), 1);
    EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"0");
    EXPECT_EQ(Ini(target, language, u"StampCount"), u"0");
    EXPECT_TRUE(Lines(target, u"FreeSize0us").empty());
}

// The version migration, the printer information and the failures of the copies.
TEST_F(ListMigrationTest, VersionAndPrinterInformation) {
    const u16string target = u"C:\\_gryn\\info.ini";
    Put(target, language, u"VstVersion", u"201");
    Put(target, u"PrinterInformation", u"KESMOINFO", u"old");
    EXPECT_EQ(MigrateVstVersion(target.c_str(), model.c_str(), context), 1);
    EXPECT_EQ(Ini(target, language, u"VstVersion"), u"322");
    EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"<none>");
    EXPECT_EQ(ReadPrinterInformation(u"ignored", target.c_str(), model.c_str()), 1);
    EXPECT_EQ(Ini(target, u"PrinterInformation", u"KESMOINFO"),
              u"tallix Pro Q710: A3 colour laser printer, 600/1200 dpi, 35 pages per minute");
    // A source without the keys empties them.
    const u16string bare = u"C:\\_gryn\\bare.ini";
    Put(bare, u"x", u"y", u"z");
    EXPECT_EQ(ReadPrinterInformation(nullptr, target.c_str(), bare.c_str()), 1);
    EXPECT_EQ(Ini(target, u"PrinterInformation", u"KESMOINFO"), u"");
    EXPECT_EQ(MigrateVstVersion(target.c_str(), bare.c_str(), context), 1);
    EXPECT_EQ(Ini(target, language, u"VstVersion"), u"");

    EXPECT_EQ(MigrateVstVersion(target.c_str(), model.c_str(), nullptr), 0);
    EXPECT_EQ(MigrateVstVersion(nullptr, model.c_str(), context), 0);
    EXPECT_EQ(ReadPrinterInformation(nullptr, nullptr, model.c_str()), 0);
    EXPECT_EQ(MigrateUserLists(target.c_str(), model.c_str(), nullptr), 0);
    EXPECT_EQ(MigrateUserLists(target.c_str(), nullptr, context), 0);
    EXPECT_EQ(MigrateSettingsFile(target.c_str(), model.c_str(), nullptr), 0);
    EXPECT_EQ(RepairUserLists(nullptr), 0);
    EXPECT_EQ(InitUserIniFromModel(printer, 0, 0, nullptr), 0);
    EXPECT_EQ(InitContextIniFromModel(nullptr), 0);
}

// The version test: the hundreds decide, a missing key or file counts as differing and says so.
TEST_F(ListMigrationTest, VersionDiffersInTheHundreds) {
    const u16string file = u"C:\\_gryn\\version.ini";
    struct Case {
        const char16_t* version; // null: missing
        int differs;
        int missing;
    } const kCases[] = {{u"322", 0, 0}, {u"300", 0, 0}, {u"399", 0, 0}, {u"299", 1, 0},
                        {u"400", 1, 0}, {u"0", 1, 0},   {nullptr, 1, 1}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.version ? Utf8(k.version) : "missing");
        Put(file, u"x", u"y", u"z");
        if (k.version) {
            Put(file, language, u"VstVersion", k.version);
        } else {
            Drop(file, language, u"VstVersion");
        }
        int missing = 0;
        EXPECT_EQ(VstVersionDiffers(file.c_str(), nullptr, &missing, context), k.differs);
        EXPECT_EQ(missing, k.missing);
        EXPECT_EQ(VstVersionDiffers(file.c_str(), nullptr, nullptr, context), k.differs);
    }
    int missing = 0;
    EXPECT_EQ(VstVersionDiffers(u"C:\\_gryn\\none.ini", nullptr, &missing, context), 1);
    EXPECT_EQ(missing, 1);
}

// The model's default settings file gives its non-empty user-size keys to the target; the model
// INI is marked with its last-write time kept.
TEST_F(ListMigrationTest, DefaultSettingsFileAndTheModelMark) {
    const u16string target = u"C:\\_gryn\\sizes.ini";
    const u16string defaults = machine.DriverFolder() + u"model.vst";
    Put(defaults, u"FreeSize1us", u"wdmFreeSizeWidth", u"1234");
    Put(defaults, u"FreeSize1us", u"wdmFreeSizeLength", u"");
    Put(defaults, u"FreeSize1us", u"wdmFreeSizeName", u"From file");
    Put(defaults, u"FreeSize12us", u"wdmFreeSizeWidth", u"99");
    Put(target, u"FreeSize1us", u"wdmFreeSizeLength", u"5555");
    Put(model, language, u"DefaultVst", u"model.vst");
    SetOldWriteTime(model);
    const std::int64_t before = WriteTime(model);

    EXPECT_EQ(MigrateSettingsFile(target.c_str(), model.c_str(), context), 1);
    EXPECT_EQ(Lines(target, u"FreeSize1us"),
              (std::vector<u16string>{u"wdmFreeSizeLength=5555", u"wdmFreeSizeName=From file",
                                      u"wdmFreeSizeWidth=1234"}));
    EXPECT_TRUE(Lines(target, u"FreeSize0us").empty());
    EXPECT_EQ(Ini(model, u"BatchInstallDone", u"BatchInstallDone"), u"1");
    EXPECT_EQ(WriteTime(model), before);

    // An absolute name is taken as it is.
    Drop(model, u"BatchInstallDone", u"BatchInstallDone");
    Put(model, language, u"DefaultVst", defaults);
    Put(defaults, u"FreeSize1us", u"wdmFreeSizeWidth", u"4321");
    EXPECT_EQ(MigrateSettingsFile(target.c_str(), model.c_str(), context), 1);
    EXPECT_EQ(Ini(target, u"FreeSize1us", u"wdmFreeSizeWidth"), u"4321");
    EXPECT_EQ(Ini(model, u"BatchInstallDone", u"BatchInstallDone"), u"1");
}

// Without a usable default settings file nothing is written, the model INI not marked.
TEST_F(ListMigrationTest, DefaultSettingsFileRefused) {
    const u16string target = u"C:\\_gryn\\sizes.ini";
    const u16string outside = u"C:\\Windows\\elsewhere.vst";
    Put(outside, u"FreeSize0us", u"wdmFreeSizeWidth", u"1");
    const u16string wrongKind = machine.DriverFolder() + u"model.txt";
    Put(wrongKind, u"FreeSize0us", u"wdmFreeSizeWidth", u"1");
    const u16string linked = machine.DriverFolder() + u"linked.vst";
    ASSERT_EQ(::symlink(machine.Host(outside).c_str(), machine.Host(linked).c_str()), 0);
    struct Case {
        const char* name;
        const char16_t* defaultVst; // null: no key
        const char16_t* modelPath;  // null: the model INI
    } const kCases[] = {
        {"no key", nullptr, nullptr},
        {"missing file", u"absent.vst", nullptr},
        {"outside the allowed folders", u"C:\\Windows\\elsewhere.vst", nullptr},
        {"climbing out of the driver folder", u"..\\..\\elsewhere.vst", nullptr},
        {"not a settings file", u"model.txt", nullptr},
        {"a link", u"linked.vst", nullptr},
        {"relative model INI", u"model.vst", u"PRNDV172.ini"},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        if (k.defaultVst) {
            Put(model, language, u"DefaultVst", k.defaultVst);
        } else {
            Drop(model, language, u"DefaultVst");
        }
        const u16string path = k.modelPath ? u16string(k.modelPath) : model;
        EXPECT_EQ(MigrateSettingsFile(target.c_str(), path.c_str(), context), 0);
        EXPECT_FALSE(FileExists(target));
        EXPECT_EQ(Ini(model, u"BatchInstallDone", u"BatchInstallDone"), u"<none>");
    }
}

// The mark goes only into an existing model INI of the driver folder reached through no link, and
// a model INI that cannot be opened for writing is not written; the sizes are taken all the same.
TEST_F(ListMigrationTest, ModelMarkWithoutLinksOrNewFiles) {
    const u16string target = u"C:\\_gryn\\sizes.ini";
    const u16string defaults = machine.DriverFolder() + u"model.vst";
    Put(defaults, u"FreeSize0us", u"wdmFreeSizeWidth", u"777");
    Put(model, language, u"DefaultVst", u"model.vst");

    // A link in the driver folder to the model INI elsewhere: the INI behind it is not marked.
    const u16string elsewhere = u"C:\\_gryn\\realmodel.ini";
    ASSERT_TRUE(std::filesystem::copy_file(machine.Host(model), machine.Host(elsewhere)));
    const u16string link = machine.DriverFolder() + u"linkmodel.ini";
    ASSERT_EQ(::symlink(machine.Host(elsewhere).c_str(), machine.Host(link).c_str()), 0);
    EXPECT_EQ(MigrateSettingsFile(target.c_str(), link.c_str(), context), 1);
    EXPECT_EQ(Ini(target, u"FreeSize0us", u"wdmFreeSizeWidth"), u"777");
    EXPECT_EQ(Ini(elsewhere, u"BatchInstallDone", u"BatchInstallDone"), u"<none>");
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);

    // A model INI outside the driver folder is read but not marked.
    EXPECT_EQ(MigrateSettingsFile(target.c_str(), elsewhere.c_str(), context), 1);
    EXPECT_EQ(Ini(elsewhere, u"BatchInstallDone", u"BatchInstallDone"), u"<none>");
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kOutside);

    // A read-only model INI cannot be opened for writing: no mark, and its time stays.
    SetOldWriteTime(model);
    const std::int64_t before = WriteTime(model);
    ASSERT_TRUE(SetFileAttributesW(model.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(MigrateSettingsFile(target.c_str(), model.c_str(), context), 1);
    SetFileAttributesW(model.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Ini(model, u"BatchInstallDone", u"BatchInstallDone"), u"<none>");
    EXPECT_EQ(WriteTime(model), before);
}

// The user sizes are repaired as a whole when one lacks a width, length, tray or orientation; an
// empty name is no damage.
TEST_F(ListMigrationTest, RepairOfTheUserSizes) {
    CompleteLists();
    struct Case {
        const char16_t* key;
        bool repaired;
    } const kCases[] = {{u"wdmFreeSizeName", false},
                        {u"wdmFreeSizeWidth", true},
                        {u"wdmFreeSizeLength", true},
                        {u"wdmFreeSizeTray", true},
                        {u"wdmFreeSizeOrient", true}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(Utf8(k.key));
        Put(ini, u"FreeSize3us", u"wdmFreeSizeWidth", u"1111");
        Put(ini, u"FreeSize6us", k.key, u"");
        Put(ini, language, u"FreeSizeCount", u"4");
        EXPECT_EQ(RepairUserLists(context), 1);
        if (k.repaired) {
            EXPECT_EQ(Ini(ini, u"FreeSize3us", u"wdmFreeSizeWidth"), u"7654");
            EXPECT_EQ(Ini(ini, u"FreeSize6us", u"wdmFreeSizeWidth"), u"10200");
            EXPECT_EQ(Ini(ini, u"FreeSize6us", k.key), Ini(model, u"FreeSize6us", k.key));
            EXPECT_EQ(Ini(ini, language, u"FreeSizeCount"), u"10");
        } else {
            EXPECT_EQ(Ini(ini, u"FreeSize3us", u"wdmFreeSizeWidth"), u"1111");
            EXPECT_EQ(Ini(ini, language, u"FreeSizeCount"), u"4");
            Put(ini, u"FreeSize6us", k.key, u"Folio");
        }
    }
    // A model INI that does not hold exactly ten sizes gives none: the count becomes 0.
    Put(ini, u"FreeSize6us", u"wdmFreeSizeOrient", u"");
    Put(model, language, u"FreeSizeCount", u"9");
    EXPECT_EQ(RepairUserLists(context), 1);
    EXPECT_EQ(Ini(ini, language, u"FreeSizeCount"), u"0");
    EXPECT_EQ(Ini(ini, u"FreeSize6us", u"wdmFreeSizeOrient"), u"");
}

// Which stamps count as damaged: the text fields matter for a text stamp, the image fields for an
// image stamp, every other field for all.
TEST_F(ListMigrationTest, StampDamageByKind) {
    CompleteLists();
    struct Case {
        const char* name;
        const char16_t* kind;
        const char16_t* emptyKey;
        bool repaired;
    } const kCases[] = {
        {"text stamp without image name", u"1", u"wdmWmImageName", false},
        {"text stamp without text", u"1", u"wdmWmChar", true},
        {"text stamp without text name", u"1", u"wdmWmCharName", true},
        {"image stamp without image name", u"2", u"wdmWmImageName", true},
        {"image stamp without image", u"2", u"wdmWmImage", true},
        {"image stamp without text", u"2", u"wdmWmChar", false},
        {"any stamp without font name", u"1", u"wdmWmFontName", true},
        {"any stamp without the last field", u"2", u"wdmWMFuncSelectOrder", true},
        {"stamp without kind", u"", u"wdmWmImageName", true},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        CompleteLists();
        Put(ini, u"Stamp1us", u"wdmWmImage", u"logo.bmp");
        Put(ini, u"Stamp1us", u"wdmWmImageName", u"Logo");
        Put(ini, u"Stamp1us", u"vdmWmKind", k.kind);
        Put(ini, u"Stamp1us", k.emptyKey, u"");
        // A value of the user's that only a repair rewrites: the stamp's number.
        Put(ini, u"Stamp0us", u"vdmWmID", u"5");
        EXPECT_EQ(RepairUserLists(context), 1);
        EXPECT_EQ(Ini(ini, u"Stamp0us", u"vdmWmID"), k.repaired ? u"0" : u"5");
        EXPECT_EQ(Ini(ini, language, u"StampCount"), u"2");
    }
}

// A settings INI with two stamps and a model INI with five: five stamps, the first two keeping the
// user's values over the model's; a missing or damaged count repaired; the settings unchanged.
TEST_F(ListMigrationTest, RepairOfTheStamps) {
    CompleteLists();
    for (int n = 2; n < 5; ++n) {
        const u16string section = u"Stamp" + u16string(1, static_cast<char16_t>(u'0' + n)) + u"us";
        for (const u16string& line : Lines(model, u"Stamp1us")) {
            const std::size_t eq = line.find(u'=');
            Put(model, section, line.substr(0, eq), line.substr(eq + 1));
        }
        Put(model, section, u"wdmWmChar", u"MODEL" + u16string(1, static_cast<char16_t>(u'0' + n)));
    }
    Put(model, language, u"StampCount", u"5");
    Put(ini, u"Stamp0us", u"wdmWmChar", u"MINE");
    Put(ini, u"Stamp1us", u"wdmWmFontName", u"");
    // The current stamp number: every saved stamp sets it, the repair's end puts it back.
    SetItemValue(context, FieldId::vdmWmID, 7);
    EXPECT_EQ(RepairUserLists(context), 1);
    EXPECT_EQ(Ini(ini, language, u"StampCount"), u"5");
    EXPECT_EQ(Ini(ini, u"Stamp0us", u"wdmWmChar"), u"MINE");
    EXPECT_EQ(Ini(ini, u"Stamp1us", u"wdmWmChar"), u"DRAFT");
    EXPECT_EQ(Ini(ini, u"Stamp3us", u"wdmWmChar"), u"MODEL3");
    EXPECT_EQ(Ini(ini, u"Stamp4us", u"vdmWmID"), u"4");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmWmID, nullptr), 7u) << "the settings are put back";

    // Damaged counts: none, negative and absurd. The list ends up with the model's stamps at least
    // and never more than a list is worked through.
    struct Case {
        const char16_t* count; // null: no key
        const char16_t* expected;
    } const kCases[] = {{nullptr, u"5"}, {u"-3", u"5"}, {u"0", u"5"}, {u"2", u"5"}, {u"100000", u"256"}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.count ? Utf8(k.count) : "missing");
        if (k.count) {
            Put(ini, language, u"StampCount", k.count);
        } else {
            Drop(ini, language, u"StampCount");
        }
        EXPECT_EQ(RepairUserLists(context), 1);
        EXPECT_EQ(Ini(ini, language, u"StampCount"), k.expected);
        EXPECT_EQ(Ini(ini, u"Stamp4us", u"wdmWmChar"), u"MODEL4");
    }
    EXPECT_EQ(Ini(ini, u"Stamp255us", u"wdmWmChar"), u"CONFIDENTIAL") << "beyond the model: its stamp 0";
    EXPECT_EQ(Ini(ini, u"Stamp256us", u"wdmWmChar"), u"<none>");
}

// The printer's settings INI in the shared data folder filled from the model INI (lists or only
// the version), and the context's own INI.
TEST_F(ListMigrationTest, InitialisationFromTheModel) {
    WCHAR shared[260] = {};
    ContextSharedDataPath(context, shared, 260, u"PRNDV170.ini");
    const u16string target(shared);
    ASSERT_NE(target, u"");
    std::filesystem::remove(machine.Host(target));
    Put(target, language, u"VstVersion", u"201");
    EXPECT_EQ(InitUserIniFromModel(printer, 0, 1, context), 1);
    EXPECT_EQ(Ini(target, language, u"VstVersion"), u"322");
    EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"<none>");
    EXPECT_NE(Ini(target, u"PrinterInformation", u"KESMOINFO"), u"");

    Put(target, language, u"VstVersion", u"201");
    EXPECT_EQ(InitUserIniFromModel(printer, 0, 0, context), 1);
    EXPECT_EQ(Ini(target, language, u"FreeSizeCount"), u"10");
    EXPECT_EQ(Ini(target, u"Stamp0us", u"wdmWmChar"), u"CONFIDENTIAL");

    std::filesystem::remove(machine.Host(ini));
    EXPECT_EQ(InitContextIniFromModel(context), 1);
    EXPECT_EQ(Ini(ini, language, u"StampCount"), u"2");
    EXPECT_EQ(Ini(ini, language, u"VstVersion"), u"322");
    EXPECT_NE(Ini(ini, u"PrinterInformation", u"KESMOINFO"), u"<none>");
}

} // namespace
