// The text-entry checks played by a user: names typed and pasted into the print-type dialog, a
// password asked for a second time, the job-merge file name checked against its folder, the
// printer data of the hidden-function and disk-limit dialogs, the version text of the version
// dialog, and the filters themselves as tables.
#include "ui_services_fixture.h"

#include "features/text_checks/text_check_page.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr int kModalSubDialog = 4;
constexpr std::int16_t kPrintTypePage = 1019;
constexpr std::int16_t kHiddenFunctionPage = 1065;
constexpr std::int16_t kDiskLimitPage = 4029;
constexpr std::int16_t kVersionPage = 1025;

class TextCheckPageTest : public UiSettingsIniTest {
  protected:
    void SetUp() override {
        UiSettingsIniTest::SetUp();
        BuildHookList(context);
    }
    void TearDown() override {
        ui::SetTextCheckAllocationFailureForTests(false);
        UiSettingsIniTest::TearDown();
    }
    // Plays the script on the page as a modal sub-dialog; the dialog's answer.
    INT_PTR Play(std::int16_t pageId, const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, pageId, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::u16string Text(FieldId id) {
        WCHAR text[300] = {};
        GetFieldText(context, id, text, std::size(text));
        return text;
    }
    std::vector<std::u16string> Boxes() {
        std::vector<std::u16string> texts;
        for (const MessageBoxRecord& box : RecordedMessageBoxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    std::u16string WindowsDirectory() {
        WCHAR windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        return windows;
    }
};

// The typed-character filters, by character.
TEST(TextCheckFilters, TypedCharacters) {
    using ui::CharFilter;
    struct Case {
        CharFilter filter;
        std::uint32_t character;
        bool passes;
    };
    const Case cases[] = {
        {CharFilter::kNoQuote, u'"', false},   {CharFilter::kNoQuote, u'a', true},
        {CharFilter::kNoQuote, u'\r', false},  {CharFilter::kNoQuote, u'\n', false},
        {CharFilter::kNoQuote, 0x1B, false},   {CharFilter::kNoQuote, 0x08, true},
        {CharFilter::kNoQuote, 0x16, true},    {CharFilter::kNoQuote, 0x4E00, true},
        {CharFilter::kUserText, u':', false},  {CharFilter::kUserText, u'"', false},
        {CharFilter::kUserText, u'a', true},   {CharFilter::kUserText, 0x08, true},
        {CharFilter::kPassword, u':', true},   {CharFilter::kPassword, u'"', true},
        {CharFilter::kPassword, u'\t', false}, {CharFilter::kPrintable, u'~', true},
        {CharFilter::kPrintable, 0x7F, false}, {CharFilter::kPrintable, u' ', true},
        {CharFilter::kPrintable, 0xE9, false}, {CharFilter::kPrintable, 0x08, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::CharPasses(c.filter, c.character), c.passes)
            << static_cast<int>(c.filter) << " " << c.character;
    }
}

// The paste filters over the 8-bit text: only the first bytes count for the character rules, a
// control character anywhere refuses the names that reach job text.
TEST(TextCheckFilters, PastedTexts) {
    using ui::PasteFilter;
    struct Case {
        PasteFilter filter;
        std::string text;
        bool passes;
    };
    const Case cases[] = {
        {PasteFilter::kUserId, "abcd1234-x y", true},
        {PasteFilter::kUserId, "abc-1234", false},
        {PasteFilter::kUserId, "", true},
        {PasteFilter::kAuthUser, "user.name", true},
        {PasteFilter::kAuthUser, "domain:user", false},
        {PasteFilter::kOwner, "Owner", true},
        {PasteFilter::kOwner, "Own\"er", false},
        {PasteFilter::kOwner, "0123456789abcdef\"", true},
        {PasteFilter::kJobName, "Job\r\nname", false},
        {PasteFilter::kJobName, "0123456789abcdefghij\n", false},
        {PasteFilter::kJobName, "0123456789abcdefg\"", true},
        {PasteFilter::kJobName, "0123456789abcdef\"", false},
        {PasteFilter::kMergeName, "merge\tjob", false},
        {PasteFilter::kMergeName, "merge", true},
        {PasteFilter::kNever, "1234", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::PasteTextPasses(c.filter, c.text), c.passes)
            << static_cast<int>(c.filter) << " " << c.text;
    }
}

// In a double-byte code page a double-byte character is skipped whole (its trail byte may be a
// double quote), and a lead byte just before the end ends the scan.
TEST_F(TextCheckPageTest, DoubleByteCharactersAreSkippedWhole) {
    machine.Set("System", "AnsiCodePage", "932");
    EXPECT_TRUE(ui::PasteTextPasses(ui::PasteFilter::kOwner, "a\x81\x22z"));
    EXPECT_FALSE(ui::PasteTextPasses(ui::PasteFilter::kOwner, "a\x81\x41\x22"));
    EXPECT_TRUE(ui::PasteTextPasses(ui::PasteFilter::kOwner, std::string("a\x81\0\x22", 4)));
    EXPECT_FALSE(ui::PasteTextPasses(ui::PasteFilter::kUserId, "ab\x81\x41"));
}

// The job-merge folder from the printer's settings INI, and the names the merge check refuses.
TEST_F(TextCheckPageTest, JobMergeFolderAndNames) {
    const std::u16string windows = WindowsDirectory();
    struct Case {
        std::u16string value; // empty: no key
        std::u16string folder;
    };
    const Case cases[] = {
        {u"", windows + u"\\Temp\\Vmp"},
        {u"<OS>\\Merge", windows + u"\\Merge"},
        {u"<OSDRIVE>\\Jobs\\Merge", windows.substr(0, 2) + u"\\Jobs\\Merge"},
        {u"D:\\Shared\\Merge", u"D:\\Shared\\Merge"},
    };
    for (const Case& c : cases) {
        if (!c.value.empty()) {
            SetKey(u"DrvDefJobMergePath", c.value);
        }
        EXPECT_EQ(ui::JobMergeFolder(context), c.folder);
    }
    EXPECT_EQ(ui::JobMergeExtension(context), u"vmp");
    SetKey(u"DrvDefJobMergeFileExt", u"job");
    EXPECT_EQ(ui::JobMergeExtension(context), u"job");

    for (const char16_t* name : {u"a:b", u"a\\b", u"a/b", u"a;b", u"a,b", u"a*b", u"a?b", u"a\"b", u"a<b",
                                 u"a>b", u"a|b", u"a\tb"}) {
        EXPECT_TRUE(ui::MergeNameRefused(name));
    }
    EXPECT_FALSE(ui::MergeNameRefused(u"Report 2026.v1"));
}

// A job name pasted with a line break is refused: the edit keeps its text, the field stays empty.
TEST_F(TextCheckPageTest, AJobNameWithAPastedLineBreakIsRefused) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, 3), 1);
    ASSERT_EQ(Play(kPrintTypePage, "dialog 1019\n"
                                   "pastex 2532 Report\\r\\n@PJL SET COPIES=99\n"
                                   "show 2532\n"
                                   "paste 2423 Owner\n"
                                   "show 2423\n"
                                   "ok\n"),
              IDOK);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2532: Edit \"\"", "2423: Edit \"Owner\""}));
    EXPECT_EQ(Text(FieldId::vdmDocumentName), u"");
    EXPECT_EQ(Text(FieldId::vdmOwnerName), u"Owner");
}

// A password whose confirmation differs keeps the print-type dialog open with the password
// emptied; typed alike, the dialog closes with it.
TEST_F(TextCheckPageTest, APasswordConfirmationThatDiffersKeepsTheDialogOpen) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, 1), 1);
    ASSERT_EQ(Play(kPrintTypePage, "dialog 1019\n"
                                   "type 2245 1234\n"
                                   "ok\n"
                                   "dialog 4005\n"
                                   "type 2527 9999\n"
                                   "ok\n"
                                   "answer ok\n"
                                   "dialog 1019\n"
                                   "show 2245\n"
                                   "cancel\n"),
              IDCANCEL);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2245: Edit \"\""}));
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_NE(RecordedMessageBoxes()[0].text.find(u"do not match"), std::u16string::npos);
    EXPECT_EQ(RecordedMessageBoxes()[0].text.find(u"1234"), std::u16string::npos);

    ResetUi();
    ASSERT_EQ(Play(kPrintTypePage, "dialog 1019\n"
                                   "type 2245 1234\n"
                                   "ok\n"
                                   "dialog 4005\n"
                                   "type 2527 1234\n"
                                   "ok\n"),
              IDOK);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Text(FieldId::vdmJOBPassword), u"1234");
    EXPECT_EQ(ChangeFlags(context) & 0x8000000u, 0u);
}

// Cancelling the second entry keeps the dialog open with an empty password.
TEST_F(TextCheckPageTest, CancellingTheSecondEntryEmptiesThePassword) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, 1), 1);
    ASSERT_EQ(Play(kPrintTypePage, "dialog 1019\n"
                                   "type 2245 1234\n"
                                   "ok\n"
                                   "dialog 4005\n"
                                   "cancel\n"
                                   "dialog 1019\n"
                                   "show 2245\n"
                                   "cancel\n"),
              IDCANCEL);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2245: Edit \"\""}));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// The merge file name on OK with print type 5: a character a file name may not hold, and a name
// whose file exists in the folder, keep the dialog open with their messages; a new name closes it.
TEST_F(TextCheckPageTest, TheMergeFileNameIsCheckedAgainstItsFolder) {
    const std::u16string merge = folder + u"\\Merge";
    ASSERT_TRUE(CreateDirectoryW(merge.c_str(), nullptr));
    ASSERT_TRUE(PutFile(merge + u"\\taken.vmp", "x"));
    SetKey(u"DrvDefJobMergePath", merge);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, 5), 1);
    struct Case {
        const char* name;
        INT_PTR answer;
        const char16_t* message; // a part of the message shown; null for none
    };
    const Case cases[] = {
        {"a:b", IDCANCEL, u"may not hold"},
        {"taken", IDCANCEL, u"already exists"},
        {"fresh", IDOK, nullptr},
    };
    for (const Case& c : cases) {
        ResetUi();
        const std::string script = std::string("dialog 1019\ntype 2243 ") + c.name + "\nok\n" +
                                   (c.message ? "answer ok\ndialog 1019\ncancel\n" : "");
        EXPECT_EQ(Play(kPrintTypePage, script), c.answer) << c.name;
        const auto boxes = Boxes();
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_NE(boxes[0].find(c.message), std::u16string::npos) << c.name;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.name;
        }
    }
}

// A check that cannot hold its text refuses: the paste does not happen and OK keeps the dialog.
TEST_F(TextCheckPageTest, ACheckWithoutMemoryRefuses) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, 5), 1);
    ui::SetTextCheckAllocationFailureForTests(true);
    ASSERT_EQ(Play(kPrintTypePage, "dialog 1019\n"
                                   "paste 2243 merged\n"
                                   "show 2243\n"
                                   "ok\n"
                                   "cancel\n"),
              IDCANCEL);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2243: Edit \"\""}));
}

// The hidden-function dialog writes its non-zero values and deletes the zero ones; a write that
// fails shows the system's error and keeps the dialog open.
TEST_F(TextCheckPageTest, HiddenFunctionsWriteOrDeleteTheirPrinterData) {
    AsAdministrator(true);
    SetData(u"VMFSave", REG_DWORD, "\1\0\0\0", 4);
    AsAdministrator(true);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmHidden2Func3, 0), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmHidden2Func4, 1), 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmHidden2Func5, 0), 1);
    ASSERT_EQ(Play(kHiddenFunctionPage, "dialog 1065\nok\n"), IDOK);
    EXPECT_EQ(Data(u"VMFSave"), "<missing>");
    EXPECT_EQ(Data(u"VDFSave"), Dword(1));

    ResetUi();
    GrynFailPrinterDataWriteAt(2);
    ASSERT_EQ(Play(kHiddenFunctionPage, "dialog 1065\nok\nanswer ok\ndialog 1065\ncancel\n"), IDCANCEL);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
}

// The disk limit: -1 (not entered) keeps the dialog open; a value is written to printer data, and
// a failed write keeps the dialog open with the system's error.
TEST_F(TextCheckPageTest, TheDiskLimitIsWrittenOnlyOnceEntered) {
    AsAdministrator(true);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmDiskSpace, static_cast<std::uint64_t>(-1)), 1);
    ASSERT_EQ(Play(kDiskLimitPage, "dialog 4029\nok\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Data(u"DiskLimit"), "<missing>");

    ASSERT_EQ(SetItemValue(context, FieldId::vdmDiskSpace, 500), 1);
    GrynFailPrinterDataWriteAt(1);
    ASSERT_EQ(Play(kDiskLimitPage, "dialog 4029\nok\nanswer ok\ndialog 4029\nok\n"), IDOK);
    EXPECT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(Data(u"DiskLimit"), Dword(500));
}

// The version dialog shows the model INI's substitute version cut to its 8 bytes, and OK puts the
// driver's own version back.
TEST_F(TextCheckPageTest, TheSubstituteVersionIsCutAndPutBack) {
    const std::u16string model = ContextModelIniPath(context);
    ASSERT_TRUE(WritePrivateProfileStringW(u"common", u"DummyVersion", u"9.87.654.3210", model.c_str()));
    ASSERT_NE(SetFieldText(context, FieldId::wdmDriverVersion, u"1.2.3"), nullptr);
    const PageRecord* page = FindPageById(context, kVersionPage);
    ASSERT_NE(page, nullptr);
    ui::HandleTextCheckPageMessage(context, page, nullptr, WM_INITDIALOG, 0, 0, nullptr);
    EXPECT_EQ(Text(FieldId::wdmDriverVersion), u"9.87.654");
    ui::HandleTextCheckPageMessage(context, page, nullptr, WM_COMMAND, IDOK, 0, nullptr);
    EXPECT_EQ(Text(FieldId::wdmDriverVersion), u"1.2.3");

    // Without a substitute nothing is saved, so OK leaves the version as it is.
    ASSERT_TRUE(WritePrivateProfileStringW(u"common", u"DummyVersion", nullptr, model.c_str()));
    ui::HandleTextCheckPageMessage(context, page, nullptr, WM_INITDIALOG, 0, 0, nullptr);
    ASSERT_NE(SetFieldText(context, FieldId::wdmDriverVersion, u"2.0"), nullptr);
    ui::HandleTextCheckPageMessage(context, page, nullptr, WM_COMMAND, IDOK, 0, nullptr);
    EXPECT_EQ(Text(FieldId::wdmDriverVersion), u"2.0");
}

// Every page answers the rule engine's focus request, so that it reaches no further module.
TEST_F(TextCheckPageTest, EveryPageAnswersTheFocusRequest) {
    for (std::int16_t id : {std::int16_t{1001}, kPrintTypePage, std::int16_t{4022}, kDiskLimitPage}) {
        const PageRecord* page = FindPageById(context, id);
        ASSERT_NE(page, nullptr) << id;
        EXPECT_EQ(ui::HandleTextCheckPageMessage(context, page, nullptr, 0x8007, 0, 0, nullptr), 1) << id;
    }
}

} // namespace
} // namespace gryn::test
