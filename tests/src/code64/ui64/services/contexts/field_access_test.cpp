// Field access and item states of the user interface: windows to pages and controls, the field of
// a control, the display texts of the settings summary, the authentication texts, enable states
// and the shell as host process.
#include "contexts/field_access.h"
#include "ui_context_fixture.h"

#include "settings/core/paths.h"
#include "settings/model/model_desc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace gryn::ui;

namespace gryn::test {
namespace {

HWND Window(std::uintptr_t n) {
    return reinterpret_cast<HWND>(n);
}

class FieldAccessTest : public UiContextTest {
  public:
    std::u16string Format(const char* entry, std::size_t capacity = 128) {
        std::vector<WCHAR> text(capacity + 1, u'#');
        const int n =
            FormatItemValue(context, static_cast<std::uint16_t>(Entry(entry)), text.data(), capacity);
        EXPECT_EQ(static_cast<std::size_t>(n), std::char_traits<char16_t>::length(text.data())) << entry;
        return text.data();
    }
    void SetOption(const char* entry, std::uint64_t option) {
        FieldDescriptor* d = FieldOf(entry);
        ASSERT_NE(d, nullptr) << entry;
        SetFieldOption(context, d, option);
    }
    void SetText(std::uint16_t field, const char16_t* text) { SetFieldText(context, FieldIdOf(field), text); }
};

TEST_F(FieldAccessTest, WindowsFindTheirPagesAndControls) {
    ControlRecord first[] = {{.controlId = 2001, .window = Window(0x11)},
                             {.controlId = 2002, .window = Window(0x12)}};
    ControlRecord second[] = {{.controlId = 2003, .window = Window(0x12)},
                              {.controlId = 2004, .window = Window(0x13)}};
    std::vector<PageRecord> pages = {
        {.pageId = 1001, .controls = first, .controlCount = 2, .window = Window(0x1)},
        {.pageId = 1002, .controls = second, .controlCount = 2, .window = Window(0x2)}};
    UsePages(pages);
    EXPECT_EQ(FindItemByWindow(context, Window(0x2)), &pages[1]);
    EXPECT_EQ(FindItemByWindow(context, Window(0x3)), nullptr);
    EXPECT_EQ(FindItemByWindow(context, nullptr), nullptr);
    // A null page searches the pages in their order: the first match wins.
    EXPECT_EQ(FindControlByWindow(context, nullptr, Window(0x12)), &first[1]);
    EXPECT_EQ(FindControlByWindow(context, nullptr, Window(0x13)), &second[1]);
    // A page is searched alone.
    EXPECT_EQ(FindControlByWindow(context, &pages[1], Window(0x12)), &second[0]);
    EXPECT_EQ(FindControlByWindow(context, &pages[0], Window(0x13)), nullptr);
    EXPECT_EQ(FindControlByWindow(context, nullptr, nullptr), nullptr);
}

// The number 0 is one field id (none) through FieldIdOf, not also a null descriptor: the id of a
// descriptor has a name of its own, which answers kNoField for null.
static_assert(FieldIdOf(0) == kNoField);

TEST_F(FieldAccessTest, FieldsOfEntriesAndControls) {
    FieldDescriptor* d = nullptr;
    SetOption("VPD_RADIOLIST_7", 2185);
    EXPECT_EQ(GetFieldOptionById(context, static_cast<std::uint16_t>(Entry("VPD_RADIOLIST_7")), &d), 2185u);
    EXPECT_EQ(d, FieldOf("VPD_RADIOLIST_7"));
    EXPECT_EQ(FindField(context, DescriptorFieldId(d)), d);
    EXPECT_EQ(DescriptorFieldId(nullptr), kNoField);
    EXPECT_EQ(GetFieldOptionById(context, 0x7FFF, &d), 0u);
    EXPECT_EQ(d, nullptr);

    ControlRecord sort = ControlOf("VPD_RADIOLIST_7", 2184);
    EXPECT_EQ(FieldSetByItem(context, &sort, 2184), 1);
    EXPECT_EQ(FieldGetByItem(context, &sort), 2184u);
    EXPECT_EQ(FieldGetByItem(context, nullptr), 0u);
    EXPECT_EQ(FieldSetByItem(context, nullptr, 1), 0);

    // Texts by dialog control id, searched on every page.
    ControlRecord texts[] = {ControlOf("VPD_IDC_PRINTTYPE_EDIT_USERID", 2310)};
    std::vector<PageRecord> pages = {{.pageId = 1003, .controls = texts, .controlCount = 1}};
    UsePages(pages);
    EXPECT_NE(SetItemText(context, 2310, u"alice"), nullptr);
    WCHAR text[64] = {};
    EXPECT_NE(GetItemText(context, 2310, text, 64), nullptr);
    EXPECT_EQ(std::u16string(text), u"alice");
    EXPECT_EQ(GetItemText(context, 2311, text, 64), nullptr);
    EXPECT_EQ(SetItemText(context, 2311, u"bob"), nullptr);
}

struct FormatCase {
    const char* entry;
    std::function<void(FieldAccessTest&)> setUp;
    std::u16string text;
};

TEST_F(FieldAccessTest, DisplayTextsOfEntries) {
    ControlRecord names[] = {ControlOf("VPD_IDC_PRINTTYPE_EDIT_USERID", 2339)};
    std::vector<PageRecord> pages = {{.pageId = 1023, .controls = names, .controlCount = 1}};
    UsePages(pages);
    SetText(FieldNumber(FieldId::vdmUserID), u"Logo");
    auto kind = [](std::uint64_t k) {
        return [k](FieldAccessTest& t) { SetItemValue(t.context, FieldId::vdmWmKind, k); };
    };
    const FormatCase cases[] = {
        {"VPD_StampKind", kind(1), u"文字ｽﾀﾝﾌﾟ"},
        {"VPD_StampKind", kind(2), u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ"},
        {"VPD_StampKind", kind(3), u"合成"},
        {"VPD_StampKind", kind(0), u"None"},
        {"VPD_StampKind", kind(4), u"None"},
        // The stamp's name is the text of the kind's dialog control, when the pages have it.
        {"VPD_WmID", kind(2), u"Logo"},
        {"VPD_WmID", kind(3), u"None"},
        {"VPD_WmID", kind(0), u"None"},
        // Lists: the value's text by the value-text table, or the value as a string id.
        {"VPD_RADIOLIST_7", [](FieldAccessTest& t) { t.SetOption("VPD_RADIOLIST_7", 2185); }, u"Shift"},
        {"VPD_RADIOLIST_7", [](FieldAccessTest& t) { t.SetOption("VPD_RADIOLIST_7", 2184); }, u"Standard"},
        {"VPD_IDC_PRESET_CHOICE_SOURCETRAY",
         [](FieldAccessTest& t) {
             t.SetOption("VPD_IDC_PRESET_CHOICE_SOURCETRAY", t.Symbol("IDS_SOURCE_TRAY1"));
         },
         u"Tray 1"},
        {"VPD_IDC_EDIT_CHOICE_DUPLEX",
         [](FieldAccessTest& t) { t.SetOption("VPD_IDC_EDIT_CHOICE_DUPLEX", 1); }, u"On"},
        {"VPD_IDC_EDIT_CHOICE_DUPLEX",
         [](FieldAccessTest& t) { t.SetOption("VPD_IDC_EDIT_CHOICE_DUPLEX", 0); }, u"Off"},
        {"VPD_IDC_PRESET_EDIT_COPIES",
         [](FieldAccessTest& t) { t.SetOption("VPD_IDC_PRESET_EDIT_COPIES", 12); }, u"12"},
        {"VPD_IDC_PRINTTYPE_EDIT_OWNER",
         [](FieldAccessTest& t) { t.SetText(FieldNumber(FieldId::vdmOwnerName), u"Ann"); }, u"Ann"},
    };
    for (const FormatCase& c : cases) {
        c.setUp(*this);
        EXPECT_EQ(Format(c.entry), c.text) << c.entry << " " << Utf8(c.text);
    }
    // A list value that names no string of the resource library.
    const std::uint16_t proof = Symbol("IDS_PRINTTYPE_PROOF");
    ASSERT_NE(proof, 0);
    SetOption("VPD_IDC_PRESET_CHOICE_PRINTTYPE", proof);
    const std::string digits = std::to_string(proof);
    EXPECT_EQ(Format("VPD_IDC_PRESET_CHOICE_PRINTTYPE"),
              std::u16string(digits.begin(), digits.end()) + u" is not string-ID");
    // Cut to the capacity, terminated.
    SetOption("VPD_RADIOLIST_7", 2185);
    EXPECT_EQ(Format("VPD_RADIOLIST_7", 4), u"Shi");
    WCHAR none[1] = {u'#'};
    EXPECT_EQ(FormatItemValue(context, static_cast<std::uint16_t>(Entry("VPD_RADIOLIST_7")), none, 0), 0);
    EXPECT_EQ(none[0], u'#');
}

struct AuthCase {
    std::uint64_t mode;
    std::uint64_t secure;
    const char16_t* user;
    const char16_t* password;
    const char16_t* key;
    std::uint32_t mask;
    std::uint32_t present;
};

TEST_F(FieldAccessTest, AuthenticationTextsPresent) {
    const AuthCase cases[] = {
        {0, 1, u"u", u"p", u"k", 7, 0}, // authentication off: nothing, whatever the texts
        {1, 0, u"u", u"p", u"k", 7, 3}, // the key counts only in the secure mode
        {1, 1, u"u", u"p", u"k", 7, 7}, {1, 0, u"u", u"p", u"k", 4, 0}, {1, 1, u"", u"", u"k", 4, 4},
        {1, 1, u"u", u"", u"", 7, 1},   {1, 1, u"u", u"p", u"k", 2, 2}, {1, 1, u"", u"p", u"", 5, 0},
    };
    for (const AuthCase& c : cases) {
        SetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, c.mode);
        SetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, c.secure);
        SetText(FieldNumber(FieldId::wdmAuthenticationUserName), c.user);
        SetText(FieldNumber(FieldId::wdmAuthenticationPassword), c.password);
        SetText(FieldNumber(FieldId::wdmAuthenticationNetworkKey), c.key);
        EXPECT_EQ(TextItemsPresent(context, c.mask), c.present) << c.mode << c.secure << " mask " << c.mask;
    }
    for (std::uint64_t lock : {1, 0}) {
        SetItemValue(context, FieldId::vdmLockInfoLockInfo, lock);
        EXPECT_EQ(GetLockInfo(context), lock);
    }
}

TEST_F(FieldAccessTest, EnabledByTheRulesOnlyWithTheMarker) {
    // A list node whose option 2101 and whose entry carry enable conditions on dmCopies.
    const JudgeCell copiesIsTwo[] = {{kCellField, static_cast<std::int16_t>(FieldId::dmCopies)},
                                     {kCellConstant, 2},
                                     {kCellOperator, kOpEqual},
                                     {kCellOperator, kOpEnd}};
    const JudgeCell copiesIsThree[] = {{kCellField, static_cast<std::int16_t>(FieldId::dmCopies)},
                                       {kCellConstant, 3},
                                       {kCellOperator, kOpEqual},
                                       {kCellOperator, kOpEnd}};
    ItemRecord option{.thirdJudge = reinterpret_cast<std::uint64_t>(copiesIsTwo), .optionValue = 2101};
    ExclusiveRecord header{.itemList = reinterpret_cast<std::uint64_t>(&option),
                           .lastJudge = reinterpret_cast<std::uint64_t>(copiesIsThree)};
    UiOption choice{.value = 2101};
    UiEntry node{.rules = &header, .options = &choice, .typeWord = kUiPickOne};
    SetItemValue(context, FieldId::dmCopies, 2);
    SetItemValue(context, FieldId::dmCollate, 1);

    struct Case {
        ControlRecord control;
        int enabled;
    } cases[] = {
        // Without the marker nothing is enabled, whatever the rules or the linked field say.
        {{.controlId = 2101, .node = &node, .linkedFieldId = FieldNumber(FieldId::dmCollate)}, 0},
        // The option's own condition, then the entry's, then the linked field.
        {{.controlId = 2101, .node = &node, .enableMarker = 1}, 1},
        {{.controlId = 2102, .node = &node, .enableMarker = 1}, 0},
        {{.controlId = 2102,
          .node = nullptr,
          .enableMarker = 1,
          .linkedFieldId = FieldNumber(FieldId::dmCollate)},
         1},
        {{.controlId = 2102,
          .node = nullptr,
          .enableMarker = 1,
          .linkedFieldId = FieldNumber(FieldId::dmCopies)},
         1},
        {{.controlId = 2102, .node = nullptr, .enableMarker = 1}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsItemEnabled(context, &c.control), c.enabled) << c.control.controlId;
    }
    SetItemValue(context, FieldId::dmCopies, 3);
    EXPECT_EQ(IsItemEnabled(context, &cases[1].control), 0);
    EXPECT_EQ(IsItemEnabled(context, &cases[2].control), 1) << "the entry's condition";
    SetItemValue(context, FieldId::dmCollate, 0);
    EXPECT_EQ(IsItemEnabled(context, &cases[3].control), 0);
    EXPECT_EQ(IsItemEnabled(context, nullptr), 0);
}

// Runs in a child process started from a copy of this program: exits with 10 when the process
// counts as the shell, else 11.
TEST(ExplorerHostProbe, Report) {
    if (!std::getenv("GRYN_EXPLORER_PROBE")) {
        GTEST_SKIP() << "runs only as the probe of IsExplorerHostOnlyForTheWindowsFolder";
    }
    std::_Exit(IsExplorerHost() ? 10 : 11);
}

// Starts a copy of this program at the Windows path and answers its probe's exit code.
int RunProbeAs(const TempMachine& machine, const std::u16string& windowsPath) {
    const std::string host = machine.Host(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::filesystem::copy_file("/proc/self/exe", host, std::filesystem::copy_options::overwrite_existing);
    const pid_t child = fork();
    if (child == 0) {
        setenv("GRYN_EXPLORER_PROBE", "1", 1);
        execl(host.c_str(), host.c_str(), "--gtest_filter=ExplorerHostProbe.Report",
              static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove(host);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FieldAccessShellTest, IsExplorerHostOnlyForTheWindowsFolder) {
    TempMachine machine;
    ASSERT_EQ(machine.Error(), "");
    WCHAR shell[260] = {};
    ASSERT_NE(JoinWindowsDir(shell, 260, u"EXPLORER.EXE"), nullptr);
    EXPECT_EQ(RunProbeAs(machine, shell), 10);
    EXPECT_EQ(RunProbeAs(machine, u"C:\\Tools\\explorer.exe"), 11);
    EXPECT_EQ(IsExplorerHost(), 0) << "the test program is not the shell";
}

} // namespace
} // namespace gryn::test

namespace gryn::test {
namespace {

class BidiFlagsTest : public UiContextTest {
  public:
    void PutPrinterData(LPCWSTR name, DWORD type, std::vector<BYTE> bytes) {
        gryn::machine::SetProcessIdentity(u"user", true);
        EXPECT_EQ(SetPrinterDataW(printer, name, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  static_cast<DWORD>(ERROR_SUCCESS));
        gryn::machine::ClearProcessIdentity();
    }
};

TEST_F(BidiFlagsTest, DeviceFunctionsTakenOnceTheDeviceWasQueried) {
    ASSERT_EQ(IsModelBidiCapable(context), 1);
    // The device information was obtained: the model's flag answers and the functions the device
    // reported come from printer data.
    PutPrinterData(u"BidiFlag", REG_DWORD, {1, 0, 0, 0});
    PutPrinterData(u"BidiFunc", REG_BINARY, {0x41});
    SetContextWorkByte(context, FieldId::vdmBidiFunc, 0);
    EXPECT_EQ(ReadBidiFlags(context, nullptr), SetDeviceInfoFlagFromModel(context));
    EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmBidiFunc), 0x41u);

    // Not obtained yet: the device query of the modules answers, the functions stay.
    PutPrinterData(u"BidiFlag", REG_DWORD, {0, 0, 0, 0});
    SetContextWorkByte(context, FieldId::vdmBidiFunc, 7);
    ReadBidiFlags(context, nullptr);
    EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmBidiFunc), 7u);
}

} // namespace
} // namespace gryn::test
