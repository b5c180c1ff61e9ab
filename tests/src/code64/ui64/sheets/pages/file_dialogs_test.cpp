// The pages' file dialogs: the kinds' patterns, filter rows, titles and folder keys, the folder a
// dialog remembers, and UI scripts that save, load and delete settings files through the
// settings-file dialog and choose the spool folder.
#include "ui_services_fixture.h"

#include "sheets/pages/file_dialogs.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

PageRecord PageOfMask(std::uint16_t mask, std::int16_t id = 4100) {
    PageRecord page{};
    page.pageId = id;
    page.flags = mask;
    return page;
}

// The rows of a filter text: name, pattern, name, pattern, ... up to the empty name.
std::vector<std::u16string> FilterRows(const WCHAR* filter) {
    std::vector<std::u16string> rows;
    while (*filter) {
        rows.emplace_back(filter);
        filter += rows.back().size() + 1;
    }
    return rows;
}

class FileDialogTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ResetUi();
        // The folder of the settings INI, which the sheets' first use makes.
        std::u16string folder(ContextIniPath(context));
        folder.resize(folder.rfind(u'\\'));
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    void TearDown() override {
        ResetUi();
        UiServicesTest::TearDown();
    }
    // Runs the page's file dialog under the script; the dialog's answer.
    INT_PTR Run(std::int16_t pageId, const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        return RunPageFileDialog(context, FindPageById(context, pageId), nullptr);
    }
    static std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const MessageBoxRecord& box : RecordedMessageBoxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::u16string Text(std::uint16_t id) {
        WCHAR text[1025] = {};
        ResLoadString(context, id, text, 1025, 0);
        return text;
    }
    static bool Exists(const std::u16string& path) { return FileExistsAnsi(path.c_str()) == 1; }
    // The bytes of a file of the machine; empty when it cannot be read.
    static std::string ReadHostFile(const std::u16string& path) {
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return {};
        }
        std::string bytes(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }
    void WritePrinterKey(LPCWSTR key, LPCWSTR value) {
        ASSERT_TRUE(WritePrivateProfileStringW(PrinterNameOf(context), key, value, ContextIniPath(context)));
    }
};

TEST_F(FileDialogTest, EachKindHasItsPatternFilterTitleAndKey) {
    struct Case {
        std::uint16_t mask;
        FileDialogKind kind;
        std::u16string pattern;
        std::vector<std::u16string> rows;
        std::u16string title;
        const char16_t* key;
    };
    const std::vector<Case> cases = {
        {0x0100, FileDialogKind::kOpenSettings, u"*.vst", {Text(376), u"*.vst"}, Text(5002), u"OpenFilePath"},
        {0x0200, FileDialogKind::kSaveSettings, u"*.vst", {Text(376), u"*.vst"}, Text(5003), u"SaveFilePath"},
        {0x4400,
         FileDialogKind::kColorProfile,
         u"*.vcm",
         {Text(918), u"*.vcm", Text(920), u"*.*"},
         Text(917),
         u"RefFile2Path"},
        {0x0400, FileDialogKind::kBitmap, u"*.bmp", {Text(377), u"*.bmp"}, Text(5004), u"RefFilePath"},
        {0x0800, FileDialogKind::kOverlay, u"*.vpo", {Text(433), u"*.vpo"}, Text(5008), nullptr},
        {0x1000,
         FileDialogKind::kOverlayReference,
         u"*.vpo",
         {Text(433), u"*.vpo"},
         Text(5009),
         u"VporefPath"},
        {0x2000,
         FileDialogKind::kSaveSettingsFile,
         u"*.vst",
         {Text(376), u"*.vst"},
         Text(5010),
         u"VstSavePath"},
        {0x8000, FileDialogKind::kSpoolFolder, u"*.vst", {}, u"", nullptr},
        {0x0004, FileDialogKind::kNone, u"", {}, u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        PageRecord page = PageOfMask(c.mask);
        EXPECT_EQ(FileDialogKindOfPage(&page), c.kind);
        EXPECT_EQ(std::u16string(FileFilterOfPage(&page)), c.pattern);
        EXPECT_EQ(FilePathKeyOfPage(&page) ? std::u16string(FilePathKeyOfPage(&page)) : u"<none>",
                  c.key ? std::u16string(c.key) : u"<none>");
        FileDialogBlock block{};
        EXPECT_EQ(PrepareFileDialog(context, &page, &block), c.kind == FileDialogKind::kNone ? 0 : 1);
        EXPECT_EQ(FilterRows(block.filter), c.rows);
        EXPECT_EQ(std::u16string(block.title), c.title);
    }
    // The string texts are there (an empty text would make the rows above agree by accident).
    EXPECT_FALSE(Text(376).empty());
    EXPECT_FALSE(Text(917).empty());
    // The overlay check page has the overlay pattern without being a file dialog.
    PageRecord overlayCheck = PageOfMask(0x0004, 1037);
    EXPECT_EQ(std::u16string(FileFilterOfPage(&overlayCheck)), u"*.vpo");
}

TEST_F(FileDialogTest, TheExtensionMatchesAsWrittenOrInUpperCase) {
    PageRecord settings = PageOfMask(0x0200);
    struct Case {
        const char16_t* lastFour;
        int matches;
    };
    for (const Case& c :
         {Case{u".vst", 1}, Case{u".VST", 1}, Case{u".Vst", 1}, Case{u".vsT", 1}, Case{u".vsd", 0},
          Case{u"xvst", 0}, Case{u".vs", 0}, Case{u"", 0}, Case{u".vSTx", 0}}) {
        EXPECT_EQ(MatchesPageFilter(&settings, c.lastFour), c.matches);
    }
    EXPECT_EQ(MatchesPageFilter(nullptr, u".vst"), 0);
    EXPECT_EQ(MatchesPageFilter(&settings, nullptr), 0);
}

TEST_F(FileDialogTest, TheFilterIsCutToWholeRowsInsideItsBuffer) {
    // The colour-profile rows take 51 characters: with room for 40 only the first row is kept, with
    // room for 20 none; nothing is written past the room given.
    PageRecord profile = PageOfMask(0x4000);
    for (std::size_t room : {std::size_t{40}, std::size_t{20}, std::size_t{2}}) {
        SCOPED_TRACE(room);
        FileDialogBlock block{};
        std::fill(std::begin(block.filter), std::end(block.filter), u'#');
        WriteFileFilter(context, &profile, block.filter, room);
        const std::vector<std::u16string> rows = FilterRows(block.filter);
        EXPECT_EQ(rows.size(), room == 40 ? 2u : 0u);
        for (std::size_t i = room; i < kFileDialogChars; ++i) {
            ASSERT_EQ(block.filter[i], u'#') << i;
        }
    }
}

TEST_F(FileDialogTest, TheFolderRememberedIsCutAtTheLastBackslash) {
    PageRecord open = PageOfMask(0x0100);
    struct Case {
        const char16_t* path;
        int written;
        const char16_t* folder;
    };
    for (const Case& c : {Case{u"C:\\a.vst", 1, u"C:\\"}, Case{u"C:\\x\\a.vst", 1, u"C:\\x"},
                          Case{u"D:\\x\\y\\a.vst", 1, u"D:\\x\\y"}, Case{u"a.vst", 0, u"D:\\x\\y"}}) {
        SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)));
        EXPECT_EQ(RememberFolder(context, &open, c.path), c.written);
        WCHAR folder[260] = {};
        EXPECT_EQ(ReadRememberedFolder(context, &open, folder),
                  static_cast<int>(std::u16string(c.folder).size()));
        EXPECT_EQ(std::u16string(folder), c.folder);
    }
    // A kind without a key remembers nothing and reads nothing.
    PageRecord overlay = PageOfMask(0x0800);
    EXPECT_EQ(RememberFolder(context, &overlay, u"C:\\x\\a.vpo"), 0);
    WCHAR folder[260] = {u'?'};
    EXPECT_EQ(ReadRememberedFolder(context, &overlay, folder), 0);
    EXPECT_EQ(folder[0], u'\0');
}

// The settings-file page (save, load and delete buttons): a settings file saved through the dialog
// in a folder whose name lies outside the ANSI code page, loaded back, and a preset's file that the
// delete button refuses.
TEST_F(FileDialogTest, SettingsAreSavedLoadedAndAPresetsFileIsNotDeleted) {
    const std::u16string folder = u"C:\\Настройки";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::u16string first = folder + u"\\first.vst";
    const std::u16string second = folder + u"\\second.vst";
    ASSERT_EQ(SetItemValue(context, FieldId::vdmShiftMarginX, 600), 1);

    // A name without an extension gets the page's.
    EXPECT_EQ(Run(4002, "file C:\\Настройки\\first\n"), 1);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_TRUE(Exists(first));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(std::u16string(LastFilePath(context)), first);
    EXPECT_EQ(GetLastFileNameOffset(context), static_cast<int>(folder.size() + 1));

    // Another extension is asked about and replaced.
    ResetUi();
    EXPECT_EQ(Run(4002, "file C:\\Настройки\\second.txt\nanswer ok\n"), 1);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Text(10025)});
    EXPECT_TRUE(Exists(second));
    EXPECT_FALSE(Exists(folder + u"\\second.txt"));

    // An existing file is asked about: Cancel keeps the dialog open and the file as it was, OK
    // saves over it.
    ASSERT_EQ(SetItemValue(context, FieldId::vdmShiftMarginX, 300), 1);
    const std::string before = ReadHostFile(second);
    ResetUi();
    EXPECT_EQ(Run(4002, "type 1152 C:\\Настройки\\second.vst\nok\nanswer cancel\ncancel\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Text(10026)});
    EXPECT_EQ(ReadHostFile(second), before);
    ResetUi();
    EXPECT_EQ(Run(4002, "file C:\\Настройки\\second.vst\nanswer ok\n"), 1);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Text(10026)});

    // Loading the first file brings its settings back.
    ASSERT_EQ(SetItemValue(context, FieldId::vdmShiftMarginX, 120), 1);
    ResetUi();
    EXPECT_EQ(Run(4002, "type 1152 C:\\Настройки\\first.vst\nclick 5002\n"), 1);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(GetItemValue(context, FieldId::vdmShiftMarginX), 600u);

    // A preset's file (named in another case and form; the settings INI holds 8-bit text): the
    // delete button refuses it with message 375 and deletes nothing; the second file is deleted
    // once confirmed.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\vst", nullptr));
    const std::u16string preset = u"C:\\vst\\preset.vst";
    ASSERT_TRUE(CopyFileW(first.c_str(), preset.c_str(), TRUE));
    WritePrinterKey(u"Count", u"1");
    WritePrinterKey(u"PresetList0", u"c:/VST/./sub/../PRESET.vst");
    ResetUi();
    EXPECT_EQ(Run(4002, "type 1152 C:\\vst\\preset.vst\nclick 5003\nanswer ok\ncancel\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, Text(375));
    EXPECT_EQ(RecordedMessageBoxes()[0].style & MB_ICONMASK, MB_ICONWARNING);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, machine.Printer().name);
    EXPECT_TRUE(Exists(preset));
    EXPECT_EQ(IsPresetDataFile(context, preset.c_str()), 1);
    EXPECT_EQ(IsPresetDataFile(context, second.c_str()), 0);

    ResetUi();
    EXPECT_EQ(Run(4002, "type 1152 C:\\Настройки\\second.vst\nclick 5003\nanswer ok\n"), 1);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Text(10028)});
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(first));
}

// Names the buttons refuse, and a choice the hook keeps refusing: the script fails on its line
// rather than waiting.
TEST_F(FileDialogTest, RefusedNamesKeepTheDialogOpen) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\vst", nullptr));
    EXPECT_EQ(Run(4002,
                  "type 1152 C:\\vst\\\nclick 5001\nanswer ok\ntype 1152 C:\\vst\\none.vst\nclick 5002\n"
                  "answer ok\nclick 5003\nanswer ok\ncancel\n"),
              0);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(Boxes(), (std::vector<std::u16string>{
                           Text(10024), Text(10023).replace(Text(10023).find(u"%s"), 2, u"C:\\vst\\none.vst"),
                           Text(10027)}));

    ResetUi();
    EXPECT_EQ(Run(4002, "file C:\\vst\\\nanswer ok\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 1);
    EXPECT_NE(UiScriptFailure().message.find("stays open"), std::string::npos) << UiScriptFailure().message;
}

// The spool folder: the Windows folder's "temp" is stored as an empty value, another folder as it
// is; all printers' folder is offered to an administrator only.
TEST_F(FileDialogTest, TheSpoolFolderIsStoredAndAllPrintersAreForAnAdministrator) {
    WCHAR windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const std::u16string temp = std::u16string(windows) + u"\\temp";
    CreateDirectoryW(temp.c_str(), nullptr);
    ASSERT_TRUE(CreateDirectoryW(u"C:\\spool", nullptr));
    const auto stored = [this]() {
        WCHAR value[300] = {u'?'};
        DWORD type = 0;
        DWORD needed = 0;
        if (GetPrinterDataW(printer, u"SpoolDirectory", &type, reinterpret_cast<LPBYTE>(value), sizeof value,
                            &needed) != ERROR_SUCCESS) {
            return std::u16string(u"<none>");
        }
        return std::u16string(value);
    };

    AsAdministrator(true);
    EXPECT_EQ(Run(4015, "show 2897\ntype 1152 C:\\spool\nok\nok\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(stored(), u"C:\\spool");
    ResetUi();
    EXPECT_EQ(Run(4015, "click 2887\nok\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
    EXPECT_EQ(stored(), u"");

    // A plain user cannot choose all printers' folder.
    AsAdministrator(false);
    ResetUi();
    EXPECT_EQ(Run(4015, "show 2897\ncheck 2897 on\n"), 0);
    EXPECT_EQ(UiScriptFailure().line, 2);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(UiScriptShown()[0].find("disabled"), std::string::npos) << UiScriptShown()[0];
}

} // namespace
} // namespace gryn::test
