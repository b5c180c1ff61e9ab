// Settings files of the user-interface library: the path forms, the restore and its messages, the
// transfer file, the default settings file and the key test, on the demo printer.
#include "lists/settings_files_ui.h"

#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"
#include "ui/host.h"

#include "platform/winbase.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

using gryn::test::Utf8;

class SettingsFilesUiTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::ui::ResetUi();
        ClearRefusedPaths();
        const std::u16string ini(ContextIniPath(context));
        folder = ini.substr(0, ini.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
        section = ContextPrinterName(context);
    }
    void TearDown() override {
        gryn::ui::ResetUi();
        UiServicesTest::TearDown();
    }
    std::vector<gryn::ui::MessageBoxRecord> Boxes() { return gryn::ui::RecordedMessageBoxes(); }

    std::u16string folder;
    std::u16string section;
};

TEST_F(SettingsFilesUiTest, ResolveClientPathKeepsDrivePathsAndJoinsOthersToTheDriverFolder) {
    const std::u16string driver = machine.DriverFolder();
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"D:\\data\\a.vst", u"D:\\data\\a.vst"},
        {u"c:x.vst", u"c:x.vst"},
        {u"default.vst", driver + u"default.vst"},
        {u"sub\\default.vst", driver + u"sub\\default.vst"},
        {u"", driver},
    };
    for (const Case& c : cases) {
        WCHAR path[260] = {};
        std::copy(c.in.begin(), c.in.end(), path);
        EXPECT_EQ(ResolveClientPath(path, 260, context), path);
        EXPECT_EQ(std::u16string(path), c.out) << gryn::test::Utf8(c.in);
    }
    // A join that does not fit the caller's capacity empties the buffer: no relative remainder.
    WCHAR tight[260] = u"default.vst";
    ResolveClientPath(tight, driver.size() + 5, context);
    EXPECT_EQ(std::u16string(tight), u"");
    // A name as long as a whole buffer is not cut into another name either.
    std::u16string longName(259, u'a');
    WCHAR full[260] = {};
    std::copy(longName.begin(), longName.end(), full);
    ResolveClientPath(full, 260, context);
    EXPECT_EQ(std::u16string(full), u"");
    EXPECT_EQ(ResolveClientPath(nullptr, 260, context), nullptr);
}

TEST_F(SettingsFilesUiTest, ExpandSettingsPathExpandsTheWindowsAndSystemForms) {
    WCHAR windows[260] = {};
    GetWindowsDirectoryW(windows, 260);
    WCHAR system[260] = {};
    GetSystemDirectoryW(system, 260);
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    const Case cases[] = {
        {u"E:\\keep\\a.vsd", u"E:\\keep\\a.vsd"},
        {u"%windir%\\a.vsd", std::u16string(windows) + u"\\a.vsd"},
        {u"%WINDIR%\\a.vsd", std::u16string(windows) + u"\\a.vsd"},
        {u"%sysdir%\\b.vsd", std::u16string(system) + u"\\b.vsd"},
        {u"%windir%c.vsd", std::u16string(windows) + u"\\c.vsd"},
        {u".\\c.vsd", std::u16string(system) + u"\\c.vsd"},
    };
    for (const Case& c : cases) {
        WCHAR path[260] = {};
        std::copy(c.in.begin(), c.in.end(), path);
        EXPECT_EQ(ExpandSettingsPath(path, 260, context), 1) << gryn::test::Utf8(c.in);
        EXPECT_EQ(std::u16string(path), c.out) << gryn::test::Utf8(c.in);
    }
    // A text longer than a path buffer is refused.
    std::u16string longName = u"%windir%\\" + std::u16string(300, u'a');
    std::vector<WCHAR> path(longName.begin(), longName.end());
    path.push_back(0);
    EXPECT_EQ(ExpandSettingsPath(path.data(), path.size(), context), 0);
    EXPECT_EQ(ExpandSettingsPath(nullptr, 260, context), 0);
}

// A file of another machine, version or language is not taken (result 1, answer 1): message
// 10023 names it for a preset restore, not for one that asks for no warning, nor for a quality set
// (which is merged as a user-settings file instead).
TEST_F(SettingsFilesUiTest, ForeignHeaderWarnsOnlyWhenAsked) {
    const std::u16string foreign = folder + u"\\foreign.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(foreign), "[" + Utf8(section) +
                                                                 "]\r\nVstVersion=1\r\nVstMachine=77\r\n"
                                                                 "VstLanguage=1\r\n"));
    struct Case {
        SettingsFileFlags mode;
        std::size_t boxes;
    };
    for (const Case& c : {Case{SettingsFileFlags::kPreset, 1},
                          {SettingsFileFlags::kNoWarning | SettingsFileFlags::kPreset, 0},
                          {SettingsFileFlags::kQuality, 0}}) {
        const auto mode = static_cast<std::uint32_t>(c.mode);
        gryn::ui::ResetUi();
        EXPECT_EQ(SettingsFileRestoreUnder(printer, foreign.c_str(), c.mode, nullptr, context), 1) << mode;
        EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileOtherHeader) << mode;
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes) << mode;
        if (c.boxes) {
            EXPECT_NE(boxes[0].text.find(foreign), std::u16string::npos);
            EXPECT_EQ(boxes[0].caption, section);
        }
    }
    gryn::ui::ResetUi();
    EXPECT_EQ(
        SettingsFileCheckHeaderUi(foreign.c_str(), section.c_str(), SettingsFileFlags::kRead, 1, context, 1),
        0);
    EXPECT_EQ(
        SettingsFileCheckHeaderUi(foreign.c_str(), section.c_str(), SettingsFileFlags::kRead, 0, context, 1),
        0);
    EXPECT_EQ(Boxes().size(), 1u);
    // A missing or damaged file is not taken; a path without a drive fails at once.
    SettingsFileRestoreUnder(printer, (folder + u"\\missing.vst").c_str(),
                             SettingsFileFlags::kNoWarning | SettingsFileFlags::kPreset, nullptr, context);
    EXPECT_NE(GetSettingsFileResult(context), kSettingsFileTransferred);
    const std::u16string damaged = folder + u"\\damaged.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(damaged), std::string(16, '\0') + "[x"));
    EXPECT_EQ(SettingsFileRestoreUnder(printer, damaged.c_str(),
                                       SettingsFileFlags::kNoWarning | SettingsFileFlags::kPreset, nullptr,
                                       context),
              0);
    EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileNotReadable);
    EXPECT_EQ(SettingsFileItemsUi(printer, u"relative.vst", SettingsFileFlags::kRead, context), 0);
}

// A file saved and restored: the settings come back; with the tray locked, a file whose tray
// differs is refused with message 12041 and leaves the settings as they were.
TEST_F(SettingsFilesUiTest, RestoreOfASavedFileAndTheLockCheck) {
    const std::u16string file = folder + u"\\saved.vst";
    const std::uint64_t tray = GetItemValue(context, FieldId::dmDefaultSource, nullptr);
    ASSERT_EQ(SettingsFileSave(printer, file.c_str(), SettingsFileFlags::kWrite, context), 1);
    const std::u16string driver(ContextDriverName(context));
    EXPECT_NE(Ini(file, driver, u"VstVersion"), u"<none>");
    SettingsFileRestoreUnder(printer, file.c_str(), SettingsFileFlags::kRead, nullptr, context);
    EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileTransferred);
    EXPECT_EQ(std::u16string(ContextPrinterName(context)), section);
    EXPECT_TRUE(Boxes().empty());

    const std::u16string key(FieldKeyNameOf(context, FieldId::dmDefaultSource));
    const std::u16string other = tray == 2 ? u"3" : u"2";
    ASSERT_TRUE(WritePrivateProfileStringW(driver.c_str(), key.c_str(), other.c_str(), file.c_str()));
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1), 1);
    EXPECT_EQ(SettingsFileRestoreUnder(printer, file.c_str(), SettingsFileFlags::kRead, nullptr, context), 0);
    EXPECT_EQ(GetSettingsFileResult(context), kSettingsFileKeyItemsDiffer);
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource, nullptr), tray);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(file), std::u16string::npos) << Utf8(boxes[0].text);
}

// The transfer file of the preset fields: written under "GRYNVsdSection" with the printer's name
// unchanged afterwards; a link planted in its place is refused and its target left alone.
TEST_F(SettingsFilesUiTest, TransferFileIsWrittenOnlyInPlace) {
    WCHAR transfer[260] = {};
    ContextSharedDataPath(context, transfer, 260, u"PRNCM172.txt");
    const std::u16string path(transfer);
    for (SettingsFileFlags mode :
         {SettingsFileFlags::kNone, SettingsFileFlags::kNoWarning | SettingsFileFlags::kWrite,
          SettingsFileFlags::kPreset}) {
        EXPECT_EQ(TransferSettingsFileAs(printer, u"C:\\ignored.vst", mode, context), 1)
            << static_cast<std::uint32_t>(mode);
        EXPECT_EQ(std::u16string(ContextPrinterName(context)), section);
        EXPECT_NE(Ini(path, u"GRYNVsdSection", u"VstVersion"), u"<none>");
    }
    EXPECT_EQ(FileBytes(u"C:\\ignored.vst"), "<missing>");
    ASSERT_TRUE(DeleteFileW(path.c_str()));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(u"C:\\Outside") + "/target.txt", "keep"));
    ASSERT_EQ(::symlink((machine.Host(u"C:\\Outside") + "/target.txt").c_str(), machine.Host(path).c_str()),
              0);
    EXPECT_EQ(TransferSettingsFileAs(printer, nullptr, SettingsFileFlags::kNone, context), 0);
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(FileBytes(u"C:\\Outside\\target.txt"), "keep");
}

// The model's default settings file: written in place inside the data folders, refused in the
// driver folder (a failed save is reported), nothing to do without a name.
TEST_F(SettingsFilesUiTest, RefreshOfTheDefaultSettingsFile) {
    const std::u16string modelIni(ContextModelIniPath(context));
    const std::u16string language(ContextLanguageCode(context));
    EXPECT_EQ(RefreshSettingsFiles(context), 1);
    const std::u16string target = folder + u"\\default.vsd";
    ASSERT_TRUE(
        WritePrivateProfileStringW(language.c_str(), u"DefaultVst", target.c_str(), modelIni.c_str()));
    EXPECT_EQ(RefreshSettingsFiles(context), 1);
    EXPECT_NE(Ini(target, language, u"VstVersion"), u"<none>");
    const std::u16string lockKey(FieldKeyNameOf(context, FieldId::vdmLockDstResolutionBoth));
    EXPECT_NE(Ini(target, language, lockKey), u"<none>");
    ASSERT_TRUE(
        WritePrivateProfileStringW(language.c_str(), u"DefaultVst", u"default.vsd", modelIni.c_str()));
    EXPECT_EQ(RefreshSettingsFiles(context), 0);
    EXPECT_EQ(LastPathRefusal().path, machine.DriverFolder() + u"default.vsd");
    EXPECT_EQ(FileBytes(machine.DriverFolder() + u"default.vsd"), "<missing>");
}

TEST_F(SettingsFilesUiTest, HasSettingsKeyReadsANonZeroNumber) {
    const std::u16string file = folder + u"\\keys.vst";
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(file),
                                      "[S]\r\nzero=0\r\nmarker=32767\r\none=1\r\nminus=-4\r\ntext=abc\r\n"));
    struct Case {
        const char16_t* key;
        int expected;
    };
    for (const Case& c :
         {Case{u"zero", 0}, {u"marker", 0}, {u"missing", 0}, {u"one", 1}, {u"minus", 1}, {u"text", 0}}) {
        EXPECT_EQ(HasSettingsKey(file.c_str(), u"S", c.key), c.expected) << Utf8(c.key);
    }
    EXPECT_EQ(HasSettingsKey(nullptr, u"S", u"one"), 0);
}

} // namespace
