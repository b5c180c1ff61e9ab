// Message boxes of the user-interface library: the message composed from prefix, format,
// insertion and suffix, the caption, the style and the owner, as the window system records the
// boxes; the rejected requests; the wait dialog; the system's error texts.
#include "contexts/message_boxes.h"
#include "ui_library_policy.h"

#include "machine_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winspool.h"
#include "settings/core/context.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::PrinterMachine;
using gryn::test::Utf8;
using gryn::ui::MessageBoxRecord;

// The caption expected of a box whose request has caption id 0, and the title expected of the wait
// dialog.
constexpr std::u16string_view kPrinter = u"GRYN Test Printer";
// Stands between prefix and body and between body and suffix. A suffix is also followed by one,
// while a body without a suffix ends bare.
constexpr std::u16string_view kCrLf2 = u"\r\n\r\n";

// Gives each test an open printer on a machine of its own and a user-interface context made for
// it. The second context, with the French library, is made only by the tests that ask for it.
class MessageBoxesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        gryn::ui::ResetUi();
        // The build is chosen before the context is created, so the context is made under the UI
        // build. TearDown goes back to the shared build.
        SelectUiBuild(EngineBuild::Ui);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        english = CreateContext(printer, printer, nullptr, ContextKind::kUserInterface);
        ASSERT_NE(english, nullptr);
    }
    void TearDown() override {
        // Allocation failures are switched off first, so that the contexts are released with
        // allocation working normally.
        GrynFailGlobalAllocAt(0);
        // The contexts go before the printer handle they were created with. Either may be null:
        // french in tests that never call French(), english when SetUp stopped early.
        for (SettingsContext* c : {english, french}) {
            if (c) {
                DestroyContextEx(c, ReleaseType::kDestroy);
            }
        }
        ClosePrinter(printer);
        SelectEngineBuild(EngineBuild::Shared);
        gryn::machine::ClearProcessIdentity();
        gryn::ui::ResetUi();
    }
    // A context whose UI resource library is the tests' "fr" library (formats with numbers).
    SettingsContext* French() {
        // Created on the first call and kept for later ones; TearDown destroys it. The library
        // copy and the printer data come before the context is created.
        if (!french) {
            EXPECT_TRUE(machine.CopyLibrary("PRNUI1fr.so", machine.DriverFolder()));
            // The identity is set just for the write of the printer data and cleared again before
            // the context is created.
            gryn::machine::SetProcessIdentity(u"user", true);
            std::u16string help = u"PRNDV1fr.chm";
            // The size is in bytes and includes the terminator: 12 characters and the zero make 13
            // * 2 = 26 bytes.
            EXPECT_EQ(SetPrinterDataW(printer, u"HelpFileName", REG_SZ, reinterpret_cast<LPBYTE>(help.data()),
                                      static_cast<DWORD>((help.size() + 1) * sizeof(char16_t))),
                      ERROR_SUCCESS);
            gryn::machine::ClearProcessIdentity();
            french = CreateContextEx(printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings,
                                     ContextKind::kDuz, 0, nullptr);
        }
        return french;
    }
    // Returns a copy of the records so far. A box shown later is not in it, so a test has to call
    // this again to see it.
    static std::vector<MessageBoxRecord> Boxes() { return gryn::ui::RecordedMessageBoxes(); }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* english = nullptr;
    SettingsContext* french = nullptr;
};

std::u16string Cat(std::initializer_list<std::u16string_view> parts) {
    std::u16string text;
    for (auto p : parts) {
        text += p;
    }
    return text;
}

// The format filler alone: only the arguments supplied are filled; sequences that are not
// conversions of ours, and conversions beyond the arguments, stay as written.
TEST(MessageFormatTest, FillsOnlyTheArgumentsSupplied) {
    // The text holds %s and %n itself, which shows that inserted text is not scanned again for
    // conversions.
    const MessageArgument path{true, u"C:\\a%s%n\\b.ini", 0};
    const MessageArgument n5{false, {}, 5};
    const MessageArgument n65535{false, {}, 65535};
    const MessageArgument n42{false, {}, 42};
    // The kind of the argument decides what is written, not the conversion letter: 42 into %s
    // gives "42". Width and precision work together: %6.3d with 42 is first made "042" and then
    // padded to "   042". Sequences that are not conversions, such as %n or %p, use up no
    // argument.
    const struct {
        const char* name;
        std::u16string_view format;
        std::vector<MessageArgument> arguments;
        // Empty marks the one case that is checked by its length alone.
        std::u16string_view expected;
    } cases[] = {
        {"text into %s", u"File %s missing.", {path}, u"File C:\\a%s%n\\b.ini missing."},
        {"text argument is never a format", u"%s|%s", {path}, u"C:\\a%s%n\\b.ini|%s"},
        {"no arguments", u"100%% %s %d", {}, u"100% %s %d"},
        {"numbers in bases", u"%u %d %x %X %i", {n65535, n5, n42, n42, n5}, u"65535 5 2a 2A 5"},
        {"flags, widths, precision",
         u"[%05u][%-4d][%4d][%.3u][%6.3d]",
         {n42, n5, n5, n5, n42},
         u"[00042][5   ][   5][005][   042]"},
        {"size letters", u"%hu %lu %lld %ls", {n5, n5, n5, path}, u"5 5 5 C:\\a%s%n\\b.ini"},
        {"number into %s, text into %d", u"%s %d", {n42, path}, u"42 C:\\a%s%n\\b.ini"},
        {"text precision", u"%.4s", {path}, u"C:\\a"},
        {"sequences that are no conversions", u"%n %p %c %f %", {n5, n5}, u"%n %p %c %f %"},
        {"huge width is bounded", u"%99999999999d|", {n5}, std::u16string_view()},
    };
    for (const auto& c : cases) {
        WCHAR out[2048];
        const std::size_t n = FormatMessageText(out, 2048, c.format, c.arguments.data(), c.arguments.size());
        // The field is cut to 1024 characters and the bar after it adds one, so 1025 are expected.
        // The buffer of 2048 is larger than that, so the cut comes from the width limit and not
        // from the buffer.
        if (c.expected.empty()) {
            EXPECT_EQ(n, 1024u + 1) << c.name << ": the width is cut at 1024";
            continue;
        }
        EXPECT_EQ(std::u16string(out), c.expected) << c.name << ": " << Utf8(out);
        EXPECT_EQ(n, c.expected.size()) << c.name;
    }
    // Cut to the buffer and terminated; nothing for no buffer.
    WCHAR small[6];
    // The capacity counts the terminator: "ab" and the first three characters of the path fill
    // five places, and the rest of the path and the "d" are dropped. The result is the length
    // written, not the length the whole text would need.
    EXPECT_EQ(FormatMessageText(small, 6, u"ab%scd", &path, 1), 5u);
    EXPECT_EQ(std::u16string(small), u"abC:\\");
    EXPECT_EQ(FormatMessageText(nullptr, 6, u"x", nullptr, 0), 0u);
    EXPECT_EQ(FormatMessageText(small, 0, u"x", nullptr, 0), 0u);
}

// Compositions of prefix, body and suffix, the caption and the style, read back from the boxes.
TEST_F(MessageBoxesTest, ComposesPrefixBodySuffixCaptionAndStyle) {
    const std::u16string fileFormat =
        u"The settings file %s does not match the locked settings of this printer.";
    const std::u16string presets = u"The presets will be deleted. Continue?";
    // The percent sequences in the path have to reach the box unchanged.
    const std::u16string path = u"C:\\Users\\u\\%n%s..\\x.ini";
    const struct {
        const char* name;
        // Fields in order: format string id, caption string id (0 for the printer's name), two
        // style words that are combined (48 and 1 give 49), prefix, kind of insertion (1 text, 2
        // numbers), count of numbers, pointer to the insertion, suffix. Only the body is a format:
        // a prefix "P %s" keeps its %s.
        MessageRequest request;
        std::u16string text;
        std::u16string caption;
        UINT style;
    } cases[] = {
        {"format alone, printer caption",
         {10017, 0, 48, 0, nullptr, 0, 0, nullptr, nullptr},
         presets,
         std::u16string(kPrinter),
         48},
        {"styles combine",
         {10017, 0, 48, 1, nullptr, 0, 0, nullptr, nullptr},
         presets,
         std::u16string(kPrinter),
         49},
        {"caption string", {10017, 2, 0x40, 0, nullptr, 0, 0, nullptr, nullptr}, presets, u"Tray 1", 0x40},
        {"missing caption string is empty",
         {10017, 65000, 0, 0, nullptr, 0, 0, nullptr, nullptr},
         presets,
         u"",
         0},
        {"missing format is empty",
         {65000, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr},
         u"",
         std::u16string(kPrinter),
         0},
        {"text insertion",
         {12041, 0, 48, 0, nullptr, 1, 0, path.c_str(), nullptr},
         u"The settings file " + path + u" does not match the locked settings of this printer.",
         std::u16string(kPrinter),
         48},
        {"kind 1 without a text shows the format",
         {12041, 0, 48, 0, nullptr, 1, 0, nullptr, nullptr},
         fileFormat,
         std::u16string(kPrinter),
         48},
        {"unknown kind without a pointer shows the format",
         {12041, 0, 0, 0, nullptr, 7, 0, nullptr, nullptr},
         fileFormat,
         std::u16string(kPrinter),
         0},
        {"prefix",
         {10017, 0, 0, 0, u"Before", 0, 0, nullptr, nullptr},
         Cat({u"Before", kCrLf2, presets}),
         std::u16string(kPrinter),
         0},
        {"suffix",
         {10017, 0, 0, 0, nullptr, 0, 0, nullptr, u"After"},
         Cat({presets, kCrLf2, u"After", kCrLf2}),
         std::u16string(kPrinter),
         0},
        {"prefix, insertion and suffix",
         {12041, 0, 0, 0, u"P %s", 1, 0, u"F", u"S %d"},
         Cat({u"P %s", kCrLf2, u"The settings file F does not match the locked settings of this printer.",
              kCrLf2, u"S %d", kCrLf2}),
         std::u16string(kPrinter),
         0},
    };
    for (const auto& c : cases) {
        // Drops the boxes of the case before, so that the single record expected below belongs to
        // this one.
        gryn::ui::ResetUi();
        EXPECT_EQ(ShowMessage(english, &c.request, nullptr), IDOK) << c.name;
        const auto boxes = Boxes();
        // Stops the test when no box was recorded, since the lines below read the first record.
        ASSERT_EQ(boxes.size(), 1u) << c.name;
        EXPECT_EQ(boxes[0].text, c.text) << c.name << ": " << Utf8(boxes[0].text);
        EXPECT_EQ(boxes[0].caption, c.caption) << c.name;
        EXPECT_EQ(boxes[0].style, c.style) << c.name;
        EXPECT_EQ(boxes[0].owner, nullptr) << c.name << ": ShowMessage keeps a null owner";
    }
}

// Numbers: up to eight fill the format in order; any other count formats only the first.
TEST_F(MessageBoxesTest, NumbersFillTheFormatUpToEight) {
    SettingsContext* c = French();
    ASSERT_NE(c, nullptr);
    // Twelve values, as many as the largest count in the table, so no case names more numbers than
    // the array holds.
    const std::uint16_t numbers[12] = {5, 65535, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // For string 7101: 255 goes into %s, 3 into %08X as 00000003, 9 into %-4d as "9" and three
    // spaces, and 42 into %5.3d as "  042". The %n, the %p and the lone percent sign take none of
    // them.
    const std::uint16_t hostile[4] = {255, 3, 9, 42};
    const struct {
        const char* name;
        std::uint16_t id;
        std::uint16_t count;
        const std::uint16_t* values;
        std::u16string_view text;
    } cases[] = {
        {"three numbers", 7100, 3, numbers, u"Page 5 de 65535, 3 copies"},
        {"two of three", 7100, 2, numbers, u"Page 5 de 65535, %u copies"},
        {"eight: the first three read", 7100, 8, numbers, u"Page 5 de 65535, 3 copies"},
        {"nine: only the first", 7100, 9, numbers, u"Page 5 de %u, %u copies"},
        {"twelve: only the first", 7100, 12, numbers, u"Page 5 de %u, %u copies"},
        {"no conversions of ours stay", 7101, 4, hostile, u"%n%p<255> 00000003 9   |%   042"},
        {"conversions beyond the count stay", 7101, 2, hostile, u"%n%p<255> 00000003 %-4d|% %5.3d"},
    };
    for (const auto& k : cases) {
        gryn::ui::ResetUi();
        // Kind 2: the pointer leads to k.count 16-bit numbers. With a count of 9 only the 5 is
        // filled in, and the other conversions stay in the text as written.
        const MessageRequest request{k.id, 0, 0x30, 0, nullptr, 2, k.count, k.values, nullptr};
        EXPECT_EQ(ShowMessage(c, &request, nullptr), IDOK) << k.name;
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << k.name;
        EXPECT_EQ(boxes[0].text, k.text) << k.name << ": " << Utf8(boxes[0].text);
    }
    // A text into the same format: inserted as it stands, the rest left.
    gryn::ui::ResetUi();
    // The text goes into the first conversion, the %s between the angle brackets. Its own %s and
    // %n are left alone, and the later conversions stay because no argument remains.
    EXPECT_EQ(ShowMessageText(c, nullptr, 7101, u"%s%n"), IDOK);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"%n%p<%s%n> %08X %-4d|% %5.3d");
}

TEST_F(MessageBoxesTest, RejectedRequestsShowNothing) {
    const std::uint16_t numbers[1] = {1};
    // Kind 0 means no insertion, so a pointer given with it makes the request invalid. Kind 2
    // needs a count as well, with or without a pointer.
    const MessageRequest pointerWithoutKind{10017, 0, 0, 0, nullptr, 0, 0, numbers, nullptr};
    const MessageRequest numbersWithoutCount{10017, 0, 0, 0, nullptr, 2, 0, numbers, nullptr};
    const MessageRequest noPointerNoCount{10017, 0, 0, 0, nullptr, 2, 0, nullptr, nullptr};
    EXPECT_EQ(ShowMessage(english, nullptr, nullptr), 0);
    EXPECT_EQ(ShowMessage(english, &pointerWithoutKind, nullptr), 0);
    EXPECT_EQ(ShowMessage(english, &numbersWithoutCount, nullptr), 0);
    EXPECT_EQ(ShowMessage(english, &noPointerNoCount, nullptr), 0);
    EXPECT_TRUE(Boxes().empty());
    // Each of the three work buffers failing: 0, nothing shown, nothing left allocated.
    const MessageRequest plain{10017, 0, 0, 0, nullptr, 0, 0, nullptr, nullptr};
    for (DWORD n = 1; n <= 3; ++n) {
        // Armed anew in each round, so n counts the allocations of this one call: the first, then
        // the second, then the third fails.
        GrynFailGlobalAllocAt(n);
        EXPECT_EQ(ShowMessage(english, &plain, nullptr), 0) << "allocation " << n;
        GrynFailGlobalAllocAt(0);
    }
    EXPECT_TRUE(Boxes().empty());
    // A prefix and suffix near the format's size still fit whole.
    const std::u16string longPrefix(3000, u'p');
    // The whole message has 6050 characters: twice 3000, the body of 38 and three separators of 4.
    const MessageRequest framed{10017, 0, 0, 0, longPrefix.c_str(), 0, 0, nullptr, longPrefix.c_str()};
    EXPECT_EQ(ShowMessage(english, &framed, nullptr), IDOK);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Cat({longPrefix, kCrLf2, u"The presets will be deleted. Continue?", kCrLf2,
                                    longPrefix, kCrLf2}));
}

// The simple forms: the warning style, OK and Cancel, the active window as owner, the answer the
// script gives (else the default button).
TEST_F(MessageBoxesTest, SimpleFormsUseTheActiveWindowAndTheScriptedAnswer) {
    HWND app = gryn::ui::CreateApplicationWindow(u"Application");
    // The window created last is the active one, so a null owner below has to become this window
    // and not the first.
    HWND other = gryn::ui::CreateApplicationWindow(u"Other");
    ASSERT_EQ(GetActiveWindow(), other);
    // The first two boxes take these answers in order. The other three find none left and answer
    // with their default button.
    gryn::ui::QueueMessageBoxAnswers({IDCANCEL, IDOK});
    EXPECT_EQ(ShowMessageStrAlt(english, nullptr, 10017), IDCANCEL);
    // An owner that is given is kept, although another window is active.
    EXPECT_EQ(ShowMessageStr(english, app, 7002), IDOK);
    EXPECT_EQ(ShowWarningMessage(english, nullptr, 7004, 0x4), IDYES) << "the default button of Yes/No";
    // The two style words are combined: 0x40 and 0x1 give 0x41.
    EXPECT_EQ(ShowMessageNum(english, nullptr, 7004, 0x40, 0x1), IDOK);
    EXPECT_EQ(ShowMessageText(english, nullptr, 12041, u"C:\\f.ini"), IDOK);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    const struct {
        HWND owner;
        UINT style;
        int answer;
    } expected[] = {
        {other, 49, IDCANCEL}, {app, 48, IDOK}, {other, 52, IDYES}, {other, 0x41, IDOK}, {other, 48, IDOK}};
    // The rows stand in the order of the calls above.
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].owner, expected[i].owner) << i;
        EXPECT_EQ(boxes[i].style, expected[i].style) << i;
        EXPECT_EQ(boxes[i].answer, expected[i].answer) << i;
        EXPECT_EQ(boxes[i].caption, kPrinter) << i;
    }
    EXPECT_EQ(boxes[3].text, u"The default settings of this printer will now be set up.");
    // An owner that is no window: the box is not shown.
    EXPECT_EQ(ShowMessageStr(english, reinterpret_cast<HWND>(0x4321), 7002), 0);
    EXPECT_EQ(Boxes().size(), 5u);
}

TEST_F(MessageBoxesTest, WaitDialogShowsTheMessageUnderThePrinterName) {
    HWND app = gryn::ui::CreateApplicationWindow(u"Application");
    // Counted after the application window exists, so the differences below come from the dialog
    // alone.
    const std::size_t before = gryn::ui::LiveWindowCount();
    HWND dialog = ShowWaitDialog(english, nullptr, 7001);
    ASSERT_NE(dialog, nullptr);
    gryn::ui::WindowInfo info;
    ASSERT_TRUE(gryn::ui::GetWindowInfo(dialog, &info));
    // The class name the system gives to dialogs.
    EXPECT_EQ(info.className, u"#32770");
    EXPECT_EQ(info.text, kPrinter);
    EXPECT_EQ(info.owner, app);
    EXPECT_FALSE(info.hasProcedure);
    WCHAR text[256];
    EXPECT_GT(GetDlgItemTextW(dialog, kWaitDialogTextControl, text, 256), 0u);
    EXPECT_EQ(std::u16string(text), u"Communicating with the printer. Please wait...");
    EXPECT_EQ(std::u16string(ContextTextBuffer(english)), text) << "the context's text buffer holds it";
    EXPECT_EQ(gryn::ui::LiveWindowCount(), before + 2) << "the dialog and its text control";
    EXPECT_TRUE(Boxes().empty());

    // Closing the dialog takes its text control along, so the window count returns to its start.
    EXPECT_EQ(CloseWaitDialog(nullptr, dialog), TRUE);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(gryn::ui::LiveWindowCount(), before);
    EXPECT_EQ(CloseWaitDialog(nullptr, dialog), FALSE) << "already gone";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    // Without a resource library there is no template: no dialog, and nothing left.
    EXPECT_EQ(ShowWaitDialog(nullptr, nullptr, 7001), nullptr);
    EXPECT_EQ(gryn::ui::LiveWindowCount(), before);
}

TEST_F(MessageBoxesTest, SystemErrorShowsTheSystemTextWhenThereIsOne) {
    EXPECT_EQ(ShowSystemError(english, ERROR_FILE_NOT_FOUND, nullptr), 1);
    // The result is 1 for an unknown code too, so it does not tell whether a box was shown; only
    // the records do.
    EXPECT_EQ(ShowSystemError(english, 0xDEAD, nullptr), 1);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u) << "an unknown code shows nothing";
    // The line break at the end of the system's text is kept in the box.
    EXPECT_EQ(boxes[0].text, u"No such file was found.\r\n");
    EXPECT_EQ(boxes[0].caption, kPrinter);
    EXPECT_EQ(boxes[0].style, 48u);
}

} // namespace
