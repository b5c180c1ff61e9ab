// The text-entry checks played by a user: names typed and pasted into the print-type dialog, a
// password asked for a second time, the job-merge file name checked against its folder, the
// printer data of the hidden-function and disk-limit dialogs, the version text of the version
// dialog, and the filters themselves as tables.
#include "ui_services_fixture.h"

#include "features/text_checks/text_check_page.h"
#include "sheets/entry_points.h"
#include "sheets/pages/page_dialog.h"
#include "sheets/sheet_pages.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/hook_list.h"
#include "settings/core/name_tables.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/store/public/device.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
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
    TextCheckPageTest() = default;
    explicit TextCheckPageTest(TestPrinter printerOfMachine)
        : UiSettingsIniTest(std::move(printerOfMachine)) {}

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
    // Plays the script on a property sheet of the one page, as a sheet shows its pages; the
    // sheet's answer (1 OK, 0 Cancel).
    INT_PTR PlaySheet(std::int16_t pageId, const std::string& script, DWORD flags = PSH_NOAPPLYNOW) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        PROPSHEETPAGEW record{};
        record.dwSize = PROPSHEETPAGEW_V3_SIZE;
        record.hInstance = ResDllLoad(context);
        record.pszTemplate = MAKEINTRESOURCEW(static_cast<WORD>(pageId));
        record.pfnDlgProc = ui::AddedPageDialogProc;
        record.lParam = reinterpret_cast<LPARAM>(context);
        HPROPSHEETPAGE handle = CreatePropertySheetPageW(&record);
        EXPECT_NE(handle, nullptr);
        PROPSHEETHEADERW header{};
        header.dwSize = sizeof header;
        header.dwFlags = flags;
        header.hInstance = record.hInstance;
        header.pszCaption = ContextPrinterName(context);
        header.nPages = 1;
        header.phpage = &handle;
        const INT_PTR answer = PropertySheetW(&header);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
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

// The demo printer with the text entries of the authentication and network-key dialogs described
// (their lengths, and the secrets shown as password characters).
class AuthenticationPagesTest : public TextCheckPageTest {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    AuthenticationPagesTest()
        : TextCheckPageTest(TestPrinter{.dataFile = u"VAUTHEN1.GRD",
                                        .modelAppendix = ReadModelFixture("authentication.grd")}) {}
    void SetUp() override {
        TextCheckPageTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    }
    std::u16string MessageText(std::uint16_t id) {
        WCHAR text[512] = {};
        ResLoadString(context, id, text, std::size(text), 1);
        return text;
    }
    // The messages shown since the last reset, each as the id of the text it shows (0: another).
    std::vector<std::uint16_t> Shown(std::initializer_list<std::uint16_t> candidates) {
        std::vector<std::uint16_t> ids;
        for (const MessageBoxRecord& box : RecordedMessageBoxes()) {
            std::uint16_t found = 0;
            for (std::uint16_t id : candidates) {
                if (!MessageText(id).empty() && box.text.find(MessageText(id)) != std::u16string::npos) {
                    found = id;
                }
            }
            ids.push_back(found);
        }
        return ids;
    }
    bool AnyBoxHolds(const std::u16string& text) {
        for (const MessageBoxRecord& box : RecordedMessageBoxes()) {
            if (box.text.find(text) != std::u16string::npos ||
                box.caption.find(text) != std::u16string::npos) {
                return true;
            }
        }
        return false;
    }
};

// Each page's typed and pasted texts as a user enters them: the filter of the edit swallows a
// refused character (control characters among them) and refuses a whole paste.
TEST_F(AuthenticationPagesTest, TypedAndPastedTextsOfThePages) {
    struct Case {
        std::int16_t page;
        std::int16_t control;
        const char* step; // typex or pastex, with escapes
        const char* text;
        const char* shown; // what the edit shows afterwards
    };
    const Case cases[] = {
        // Print type: names without quotes or control characters; the user id letters and digits.
        {1019, 2423, "typex", R"(Ow"n\ter)", R"(2423: Edit "Owner")"},
        {1019, 3058, "typex", R"(Hold\x1b"1)", R"(3058: Edit "Hold1")"},
        {1019, 2532, "pastex", R"(Job\x1bname)", R"(2532: Edit "")"},
        {1019, 2243, "pastex", "merge", R"(2243: Edit "merge")"},
        {1019, 2241, "pastex", "abc-1234", R"(2241: Edit "")"},
        // Device information: the user id paste looks at its first eight characters only.
        {1010, 2241, "pastex", "abcd1234", R"(2241: Edit "abcd1234")"},
        {1010, 2241, "pastex", R"(ab\tcd)", R"(2241: Edit "")"},
        // Advanced page: the network key takes printable characters and is never pasted.
        {4019, 2988, "typex", R"(k\x01e\ty~)", R"(2988: Edit "****")"},
        {4019, 2988, "pastex", "pasted", R"(2988: Edit "")"},
        // Authentication: the user without quotes and colons, the password printable, not pasted.
        {4022, 3003, "typex", R"(dom:ain"user\r)", R"(3003: Edit "domainuser")"},
        {4022, 3003, "pastex", "user.name", R"(3003: Edit "user.name")"},
        {4022, 3003, "pastex", "dom:user", R"(3003: Edit "")"},
        {4022, 3006, "typex", R"(p:"w\x7f\x02)", R"(3006: Edit "****")"},
        {4022, 3006, "pastex", "secret", R"(3006: Edit "")"},
        // The second entries: the password's filter and the key's, shown as password characters.
        {4020, 2996, "typex", R"(a\tb:)", R"(2996: Edit "***")"},
        {4021, 2999, "typex", R"(k\x1b~)", R"(2999: Edit "**")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.control) + " " + c.step + " " + c.text);
        ResetUi();
        const std::string id = std::to_string(c.control);
        Play(c.page, "dialog " + std::to_string(c.page) + "\n" + c.step + " " + id + " " + c.text +
                         "\nshow " + id + "\ncancel\n");
        EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{c.shown}));
    }
}

// The authentication dialog hands the user and the password to the job-credential library once
// the password is confirmed; the password reaches no file, not even after the printer's settings
// are saved. A confirmation that differs keeps the dialog open with the password emptied, tells
// so without the password, and hands nothing over.
TEST_F(AuthenticationPagesTest, TheAuthenticationIsHandedOverOnlyWhenConfirmed) {
    constexpr DWORD kUserItem = 9;
    constexpr DWORD kPasswordItem = 10;
    const std::u16string password = u"Pa55:word";
    ASSERT_EQ(Play(4022, "dialog 4022\n"
                         "check 3000 on\n"
                         "type 3003 alice\n"
                         "type 3006 Pa55:word\n"
                         "ok\n"
                         "dialog 4020\n"
                         "type 2996 Pa55:wort\n"
                         "ok\n"
                         "answer ok\n"
                         "dialog 4022\n"
                         "show 3006\n"
                         "cancel\n"),
              IDCANCEL);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"3006: Edit \"\""}));
    EXPECT_EQ(Shown({12013}), (std::vector<std::uint16_t>{12013}));
    EXPECT_FALSE(AnyBoxHolds(password));
    EXPECT_EQ(LibraryText(kPasswordItem), u"<none>");
    EXPECT_EQ(LibraryText(kUserItem), u"<none>");

    // Cancelling the second entry keeps the dialog open as well, with no message.
    ResetUi();
    ASSERT_EQ(Play(4022, "dialog 4022\n"
                         "check 3000 on\n"
                         "type 3006 Pa55:word\n"
                         "ok\n"
                         "dialog 4020\n"
                         "type 2996 Pa55:word\n"
                         "cancel\n"
                         "dialog 4022\n"
                         "show 3006\n"
                         "cancel\n"),
              IDCANCEL);
    EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"3006: Edit \"\""}));
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    ResetUi();
    ASSERT_EQ(Play(4022, "dialog 4022\n"
                         "check 3000 on\n"
                         "type 3003 alice\n"
                         "type 3006 Pa55:word\n"
                         "ok\n"
                         "dialog 4020\n"
                         "type 2996 Pa55:word\n"
                         "ok\n"),
              IDOK);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(LibraryText(kUserItem), u"alice");
    EXPECT_EQ(LibraryText(kPasswordItem), password);
    AsAdministrator(true);
    ASSERT_EQ(SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNone), 1);
    EXPECT_EQ(FilesHolding(password), std::vector<std::string>{});
}

// With authentication off nothing is confirmed, and no user or password is handed over: the
// library is told to forget the user, and the password is emptied.
TEST_F(AuthenticationPagesTest, WithoutAuthenticationNothingIsHandedOver) {
    ASSERT_EQ(Play(4022, "dialog 4022\n"
                         "type 3003 alice\n"
                         "type 3006 secret\n"
                         "ok\n"),
              IDOK);
    EXPECT_EQ(LibraryText(9), u"<none>");
    EXPECT_EQ(LibraryText(10), u"<none>");
    EXPECT_EQ(Text(FieldId::wdmAuthenticationUserName), u"");
    EXPECT_EQ(Text(FieldId::wdmAuthenticationPassword), u"");
}

// Command 324 evaluates the rules of the control the user last worked on the current page: its
// alert shows when the rule holds; a control without rules, or no such control, shows nothing.
// The command is answered either way, so no other module takes it.
TEST_F(AuthenticationPagesTest, CommandCallAlertRunsTheRulesOfTheLastControl) {
    const SymbolRow* transparency = FindSymbolByName(context, "IDS_MEDIATYPE_TRANSPARENCY");
    const SymbolRow* plain = FindSymbolByName(context, "IDS_MEDIATYPE_NORMAL");
    ASSERT_NE(transparency, nullptr);
    ASSERT_NE(plain, nullptr);
    // The page table is bound to the settings once a page is made.
    ui::InitPageControls(context, nullptr);
    SetContextCurrentPageId(context, 1001);
    struct Case {
        std::uint16_t lastCommand;
        const SymbolRow* media;
        std::size_t boxes;
    };
    const Case cases[] = {
        {2009, transparency, 1}, // the media list: a manual-only media is told
        {2009, plain, 0},        // the rule does not hold
        {2003, transparency, 0}, // a button without rules
        {4711, transparency, 0}, // no control of the page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastCommand);
        ResetUi();
        ASSERT_EQ(SetItemOption(context, FieldId::vdmMediaType, c.media->value), 1);
        ContextPageState(context)->lastCommandId = c.lastCommand;
        EXPECT_EQ(ui::RunTextCheckUiCommand(context, 324, nullptr), 1);
        EXPECT_EQ(RecordedMessageBoxes().size(), c.boxes);
    }
    EXPECT_EQ(ui::RunTextCheckUiCommand(context, 325, nullptr), 0);
    EXPECT_EQ(ui::RunTextCheckUiCommand(nullptr, 324, nullptr), 0);
}

// The demo printer as a bidirectional printer with the device-query library and a device that
// answers its versions.
class DeviceQueryTest : public TextCheckPageTest {
  protected:
    void SetUp() override {
        TextCheckPageTest::SetUp();
        gryn::machine::PrinterSetup setup;
        setup.printerName = machine.Printer().name;
        setup.driverName = machine.Printer().driverName;
        setup.attributes = 0x40 | 0x800; // local, bidirectional
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        ASSERT_TRUE(machine.CopyLibrary("pv4man64.so", machine.DriverFolder()));
        Device("");
        // The context of the printer as it now is.
        DestroyContextEx(context, ReleaseType::kDestroy);
        context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
        BuildHookList(context);
        ASSERT_TRUE(WritePrivateProfileStringW(u"us", u"bIsBIDISupportForGRYN", u"1", ini.c_str()));
    }
    void Device(const std::string& more) {
        ASSERT_TRUE(
            machine.WriteHostFile(machine.Root() + "/pv4man64.txt",
                                  "model tallix Pro Q710\nsystem SYS 1.02\nemulation EMU 3.4\n" + more));
    }
};

// Command 250 asks the device for its versions from the current page; a device that cannot be
// reached leaves the version texts empty. The command is answered either way.
TEST_F(DeviceQueryTest, CommandVersionQueriesTheDevice) {
    SetContextCurrentPageId(context, 1001);
    ASSERT_NE(SetFieldText(context, FieldId::vdmSystemVersion, u"OLD"), nullptr);
    EXPECT_EQ(ui::RunTextCheckUiCommand(context, 250, nullptr), 1);
    EXPECT_EQ(Text(FieldId::vdmSystemVersion), u"SYS 1.02");
    EXPECT_EQ(Text(FieldId::vdmEmulationVersion), u"EMU 3.4");

    Device("fail openquery 14\n");
    EXPECT_EQ(ui::RunTextCheckUiCommand(context, 250, nullptr), 1);
    EXPECT_EQ(Text(FieldId::vdmSystemVersion), u"");
    EXPECT_EQ(Text(FieldId::vdmEmulationVersion), u"");
}

using AdvancedPageTest = AuthenticationPagesTest;

// The network key is asked a second time when the advanced page is applied while authentication runs in
// its secure mode: a second entry that differs keeps the sheet open with the key emptied and a
// message that does not show it; a cancelled one keeps it open without a message; one that agrees
// lets the sheet close with the key. With the secure mode off nothing is asked.
TEST_F(AdvancedPageTest, TheNetworkKeyIsConfirmedOnApply) {
    struct Case {
        const char* what;
        const char* secure;  // the secure mode's check
        const char* second;  // the steps in the second-entry dialog; null: not asked
        bool closes;         // the sheet closes with OK
        const char16_t* key; // the key kept
        std::vector<std::uint16_t> messages;
    };
    const Case cases[] = {
        {"differs", "on", "type 2999 Key-0001\nok\nanswer ok\n", false, u"", {12014}},
        {"cancelled", "on", "type 2999 Key-0000\ncancel\n", false, u"", {}},
        {"agrees", "on", "type 2999 Key-0000\nok\n", true, u"Key-0000", {}},
        {"secure mode off", "off", nullptr, true, u"Key-0000", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetUi();
        ASSERT_NE(SetFieldText(context, FieldId::wdmAuthenticationNetworkKey, u""), nullptr);
        std::string script =
            std::string("check 2985 on\ncheck 2986 ") + c.secure + "\ntype 2988 Key-0000\nok\n";
        if (c.second) {
            script += std::string("dialog 4021\n") + c.second;
        }
        if (!c.closes) {
            script += "show 2988\ncancel\n";
        }
        // The sheet answers 1 for OK, 0 for Cancel.
        EXPECT_EQ(PlaySheet(4019, script), c.closes ? 1 : 0);
        if (!c.closes) {
            EXPECT_EQ(UiScriptShown(), (std::vector<std::string>{"2988: Edit \"\""}));
        } else {
            EXPECT_EQ(Text(FieldId::wdmAuthenticationNetworkKey), c.key);
        }
        EXPECT_EQ(Shown({12014}), c.messages);
        EXPECT_FALSE(AnyBoxHolds(u"Key-0000"));
        EXPECT_EQ(ChangeFlags(context) & 0x400000u, 0u);
    }
}

// The print-post dialog: a tray's name typed into its edit is that tray's name, and the edit that
// has the focus names its tray (1 to 9) while it has it; the labels between the edits name none.
TEST_F(TextCheckPageTest, PrintPostTrayNamesAndTheTrayInFocus) {
    ASSERT_EQ(Play(1015, "dialog 1015\ntype 2197 Upper\ntype 2209 Ninth\nok\n"), IDOK);
    EXPECT_EQ(Text(FieldId::wdmPrintPostTray3Name), u"Upper");
    EXPECT_EQ(Text(FieldId::wdmPrintPostTray9Name), u"Ninth");

    PageRecord* page = FindPageById(context, 1015);
    ASSERT_NE(page, nullptr);
    struct Case {
        std::int16_t control;
        std::uint32_t message;
        std::uint64_t tray;
    };
    const Case cases[] = {
        {2193, WM_SETFOCUS, 1}, {2193, WM_KILLFOCUS, 0}, {2201, WM_SETFOCUS, 5},
        {2209, WM_SETFOCUS, 9}, {2194, WM_SETFOCUS, 9},  {2209, WM_KILLFOCUS, 0},
    };
    for (const Case& c : cases) {
        ControlRecord* control = FindControlById(context, page, c.control);
        ASSERT_NE(control, nullptr) << c.control;
        EXPECT_EQ(ui::HandleTextCheckPageMessage(context, page, control, c.message, 0, 0, nullptr), 0);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmPrintPostTrayNo), c.tray) << c.control;
    }
}

// The device-information dialog: the option button tells that the device cannot be reached and
// stays on the dialog, choosing another print area is told, and the fit-to-paper check box names
// the paper of the country's sizes.
TEST_F(AuthenticationPagesTest, DeviceInformationDialog) {
    ASSERT_EQ(Play(1010, "dialog 1010\nclick 2160\nanswer ok\ndialog 1010\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Shown({7002}), (std::vector<std::uint16_t>{7002}));

    ResetUi();
    ASSERT_EQ(Play(1010, "dialog 1010\nselect 2152 Maximum\nanswer ok\nok\n"), IDOK);
    EXPECT_EQ(Shown({10056}), (std::vector<std::uint16_t>{10056}));

    for (const auto& [swapped, caption] :
         {std::pair{0, "Fit to paper (A4)"}, std::pair{1, "Fit to paper (Letter)"}}) {
        ResetUi();
        ASSERT_EQ(SetItemValue(context, FieldId::vdmHiddenFunc16, static_cast<std::uint64_t>(swapped)), 1);
        Play(1010, "dialog 1010\nshow 2877\ncancel\n");
        ASSERT_EQ(UiScriptShown().size(), 1u);
        EXPECT_EQ(UiScriptShown()[0].substr(0, UiScriptShown()[0].find(" unchecked")),
                  std::string("2877: Button \"") + caption + "\"");
    }
}

// A new choice in a list of the preset or basic page marks the sheet changed (its Apply button
// comes on) and is taken into the settings.
TEST_F(TextCheckPageTest, AListChoiceOfThePresetAndBasicPagesMarksTheSheetChanged) {
    struct Case {
        std::int16_t page;
        std::int16_t list;
        const char* option;
        FieldId field;
    };
    const Case cases[] = {
        {1001, 2007, "Tray 2", FieldId::dmDefaultSource},
        {1002, 2007, "Tray 2", FieldId::dmDefaultSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ResetUi();
        ASSERT_EQ(SetItemValue(context, c.field, 2), 1);
        const std::string list = std::to_string(c.list);
        EXPECT_EQ(PlaySheet(c.page, "show 12321\nselect " + list + " " + c.option + "\nshow 12321\nok\n", 0),
                  1);
        ASSERT_EQ(UiScriptShown().size(), 2u);
        EXPECT_NE(UiScriptShown()[0].find("disabled"), std::string::npos) << UiScriptShown()[0];
        EXPECT_EQ(UiScriptShown()[1].find("disabled"), std::string::npos) << UiScriptShown()[1];
        EXPECT_EQ(GetItemValue(context, c.field), 3u);
    }
}

} // namespace
} // namespace gryn::test
