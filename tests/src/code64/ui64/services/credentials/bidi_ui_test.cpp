// The device-query wiring of the user-interface library against the stand-in bidirectional
// library: the version query of the pages and its model lists, the library step's error rule,
// the device-information flag, the tray copy, the common INI and the modules' questions.
#include "credentials/bidi_ui.h"
#include "printer_data/safe_paths.h"
#include "ui_library_policy.h"
#include "sid_bytes.h"
#include "ui_services_fixture.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/winsec.h"
#include "settings/core/driver_api_block.h"
#include "settings/core/hook_list.h"
#include "settings/store/modules/feature_modules.h"
#include "ui/host.h"

#include <unistd.h>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

constexpr char kDevice[] = "model tallix Pro Q710\n"
                           "tray 3 9 1 0x5\n"
                           "tray 4 22 3 0x8\n"
                           "memorytype 1\n"
                           "system SYS 1.02\n"
                           "emulation EMU 3.4\n"
                           "other OTHER-X\n";

class BidiUiTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        gryn::machine::PrinterSetup setup;
        setup.printerName = machine.Printer().name;
        setup.driverName = machine.Printer().driverName;
        setup.attributes = 0x40 | 0x800; // local, bidirectional
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = u"PRNDV1us.chm";
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        ASSERT_TRUE(machine.CopyLibrary("pv4man64.so", machine.DriverFolder()));
        Device(kDevice);
        DestroyContextEx(context, ReleaseType::kDestroy);
        context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
        modelIni = machine.DriverFolder() + u"PRNDV172.ini";
    }
    void TearDown() override {
        ResetFeatureModuleHandlers();
        UiServicesTest::TearDown();
    }
    void Device(const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/pv4man64.txt", text));
    }
    std::u16string Text(std::uint16_t id) {
        WCHAR text[260] = {};
        GetFieldText(context, FieldIdOf(id), text, 260);
        return text;
    }
    void SetText(std::uint16_t id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(context, FieldIdOf(id), text.c_str()), nullptr);
    }
    void SetModels(int n, LPCWSTR value) {
        const std::u16string section = u"Models" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), machine.Printer().driverName.c_str(), value,
                                               modelIni.c_str()));
    }
    void SetSettingsFlag(LPCWSTR key, LPCWSTR value) {
        const std::u16string ini(ContextIniPath(context));
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        ASSERT_TRUE(WritePrivateProfileStringW(u"us", key, value, ini.c_str()));
    }
    std::u16string CommonIni() {
        WCHAR path[MAX_PATH] = {};
        CommonIniPath(context, path, MAX_PATH);
        const std::u16string ini(path);
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        return ini;
    }

    std::u16string modelIni;
};

TEST_F(BidiUiTest, VersionQueryOfThePages) {
    // A model the settings INI does not mark as capable: 1, and the texts stay.
    SetText(FieldNumber(FieldId::vdmSystemVersion), u"OLD");
    SetSettingsFlag(u"bIsBIDISupportForGRYN", u"0");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmSystemVersion)), u"OLD");
    SetSettingsFlag(u"bIsBIDISupportForGRYN", u"1");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmSystemVersion)), u"SYS 1.02");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmEmulationVersion)), u"EMU 3.4");
    // Unlike the shared query the pages' query writes no "BidiFlag".
    EXPECT_EQ(Data(u"BidiFlag"), "<missing>");
    // The library step with the version flag and the full query.
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kVersionsOnly, context), 1);
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kNone, context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOther)), u"OTHER-X");
}

// With the model's bidirectional-support flag, the numbered model sections name the devices that
// are asked; a device of another model gives 0 and empty version texts.
TEST_F(BidiUiTest, ModelListsDecideWhichDeviceIsAsked) {
    SetSettingsFlag(u"bIsBIDISupportForGRYNModel", u"1");
    SetModels(1, u"tallix Pro Q700");
    SetModels(2, u"tallix Pro Q710");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmEmulationVersion)), u"EMU 3.4");
    Device(std::string(kDevice) + "model tallix Pro Q999\n");
    Device("model tallix Pro Q999\nemulation EMU 3.4\nsystem SYS 1.02\n");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmEmulationVersion)), u"");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmSystemVersion)), u"");
}

// OpenSession failing with last error 102 still reads the version; another error ends the query.
TEST_F(BidiUiTest, AlreadyOpenCountsAsSuccess) {
    Device(std::string(kDevice) + "fail openquery 102\n");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmEmulationVersion)), u"EMU 3.4");
    Device(std::string(kDevice) + "fail openquery 14\n");
    EXPECT_EQ(StartBidiQuery(context, nullptr), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmEmulationVersion)), u"");
}

// This library's build only reads a failed call's last error; the shared build stores it in the
// driver API block.
TEST_F(BidiUiTest, LibraryFailuresAreOnlyRead) {
    DrvApiBlock block{};
    context->work->driverApi = &block;
    Device(std::string(kDevice) + "fail modelname 14\n");
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kVersionsOnly, context), 0);
    EXPECT_EQ(block.lastError, 0u);
    SelectEngineBuild(EngineBuild::Shared);
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kVersionsOnly, context), 0);
    EXPECT_EQ(block.lastError, 201u);
    SelectUiBuild(EngineBuild::Ui);
    context->work->driverApi = nullptr;
}

TEST_F(BidiUiTest, DeviceInformationFlag) {
    // Printer data that cannot be rewritten (a plain user; or no "BidiFlag" to rewrite) could
    // not have stored the flag: available.
    EXPECT_EQ(IsDeviceInfoAvailable(context), 1);
    AsAdministrator(true);
    EXPECT_EQ(IsDeviceInfoAvailable(context), 1);
    const DWORD none = 0;
    SetData(u"BidiFlag", REG_BINARY, &none, 4);
    AsAdministrator(true);
    EXPECT_EQ(IsDeviceInfoAvailable(context), 0);
    SetBidiExFlag(context);
    EXPECT_EQ(Data(u"BidiExFlag"), Dword(1));
    EXPECT_EQ(IsDeviceInfoObtainedEx(printer), 1);
    EXPECT_EQ(IsDeviceInfoAvailable(context), 1);
    DWORD value = 0;
    EXPECT_EQ(GetBidiExFlagData(printer, &value), 1);
    EXPECT_EQ(SetBidiExFlagData(printer, 2), 1);
    EXPECT_EQ(IsDeviceInfoObtainedEx(printer), 0);
    BYTE func = 0;
    EXPECT_EQ(GetBidiFuncData(printer, &func), 0);

    // A section of the common INI that keeps the flag takes it there instead.
    const std::u16string ini = CommonIni();
    ASSERT_TRUE(WritePrivateProfileStringW(machine.Printer().name.c_str(), u"BidiExFlag", u"0", ini.c_str()));
    EXPECT_EQ(HasBidiExFlagInIni(context), 1);
    EXPECT_EQ(IsBidiExFlagSetInIni(context), 0);
    EXPECT_EQ(IsDeviceInfoAvailable(context), 0);
    SetBidiExFlag(context);
    EXPECT_EQ(Ini(ini, machine.Printer().name, u"BidiExFlag"), u"1");
    EXPECT_EQ(IsDeviceInfoAvailable(context), 1);
    EXPECT_EQ(Data(u"BidiExFlag"), Dword(2));
}

TEST_F(BidiUiTest, DefaultTraysWithoutDeviceInformation) {
    const DWORD none = 0;
    SetData(u"BidiFlag", REG_BINARY, &none, 4);
    AsAdministrator(true);
    ASSERT_EQ(SetItemOption(context, FieldId::vdmCoverDefTray, 2), 1);
    ASSERT_EQ(SetItemOption(context, FieldId::vdmChapterDefTray1, 3), 1);
    const std::u16string ini(ContextIniPath(context));
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    CopyDeviceDefaultTraysUi(context);
    EXPECT_EQ(GetItemOption(context, FieldId::vdmCoverInputTray, nullptr),
              GetItemOption(context, FieldId::vdmCoverDefTray, nullptr));
    EXPECT_EQ(GetItemOption(context, FieldId::vdmBackCoverInputTray, nullptr),
              GetItemOption(context, FieldId::vdmCoverDefTray, nullptr));
    EXPECT_EQ(GetItemOption(context, FieldId::wdmChapterTray, nullptr),
              GetItemOption(context, FieldId::vdmChapterDefTray1, nullptr));
    const std::u16string chapter = Ini(ini, ContextPrinterName(context), u"wdmChapterTray");
    EXPECT_EQ(chapter,
              std::u16string(
                  1, static_cast<char16_t>(u'0' + GetItemValue(context, FieldId::wdmChapterTray, nullptr))));
    // With device information nothing is copied.
    SetBidiExFlag(context);
    ASSERT_EQ(SetItemOption(context, FieldId::vdmCoverInputTray, 0), 1);
    CopyDeviceDefaultTraysUi(context);
    EXPECT_EQ(GetItemOption(context, FieldId::vdmCoverInputTray, nullptr), 0u);
}

// The access entries of a file's own DACL as {flags, mask, SID}; empty without a DACL.
struct AceRead {
    BYTE flags;
    ACCESS_MASK mask;
    std::vector<BYTE> sid;
    bool operator==(const AceRead&) const = default;
};
std::vector<AceRead> DaclOf(const std::u16string& path) {
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    std::vector<AceRead> aces;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (needed == 0 ||
        !GetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, bytes.data(), needed, &needed) ||
        !GetSecurityDescriptorDacl(bytes.data(), &present, &dacl, &defaulted) || !dacl) {
        return aces;
    }
    const BYTE* at = reinterpret_cast<const BYTE*>(dacl) + 8;
    for (WORD i = 0; i < dacl->AceCount; ++i) {
        WORD size = 0;
        ACCESS_MASK mask = 0;
        std::memcpy(&size, at + 2, 2);
        std::memcpy(&mask, at + 4, 4);
        aces.push_back({at[1], mask, std::vector<BYTE>(at + 8, at + size)});
        at += size;
    }
    return aces;
}

// The common INI: created with CR LF and the Everyone access list of its own (object- and
// container-inherit, all file access), an existing one keeps its contents and gets the list, a
// link is refused.
TEST_F(BidiUiTest, CommonIniCreation) {
    const std::vector<AceRead> everyone{{0x3, 0x1F01FF, gryn::test::SidBytes(1, {0})}};
    const std::u16string ini = CommonIni();
    EXPECT_EQ(CreateCommonIni(context), 1);
    EXPECT_EQ(DaclOf(ini), everyone);
    HANDLE file = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[8] = {};
    DWORD read = 0;
    ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    EXPECT_EQ(std::string(bytes, read), "\r\n");
    // A file that another program wrote (no list of its own) keeps its contents and gets the list.
    ASSERT_TRUE(DeleteFileW(ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"Kept", u"Key", u"1", ini.c_str()));
    ASSERT_NE(DaclOf(ini), everyone);
    EXPECT_EQ(CreateCommonIni(context), 1);
    EXPECT_EQ(Ini(ini, u"Kept", u"Key"), u"1");
    EXPECT_EQ(DaclOf(ini), everyone);

    ASSERT_TRUE(DeleteFileW(ini.c_str()));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    ASSERT_EQ(::symlink((machine.Host(u"C:\\Outside") + "/x.ini").c_str(), machine.Host(ini).c_str()), 0);
    ClearRefusedPaths();
    EXPECT_EQ(CreateCommonIni(context), 0);
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Outside\\x.ini"), INVALID_FILE_ATTRIBUTES);
}

std::uint64_t g_seenArgument = 0;
std::int32_t AnswerQueries(SettingsContext*, FeatureEvent event, void* argument, void*) {
    auto* words = static_cast<std::uint64_t*>(argument);
    if (event == FeatureEvent::kDeviceInfoQuery) {
        g_seenArgument = words[0];
        words[1] = 0x1234500000007ULL;
        return 1;
    }
    if (event == FeatureEvent::kDeviceQueryAtSheetStart) {
        words[0] = 9;
        return 1;
    }
    return 0;
}

TEST_F(BidiUiTest, QuestionsToTheFeatureModules) {
    // Without a module that answers event 65 the word stays 0.
    EXPECT_EQ(QueryExtensionEvent65(context), 0);
    SetFeatureModuleHandlers(kModulePresets, nullptr, nullptr, AnswerQueries);
    BuildHookList(context);
    EXPECT_EQ(QueryExtensionEvent17(context, 5), 7);
    EXPECT_EQ(g_seenArgument, 5u);
    EXPECT_EQ(QueryExtensionEvent65(context), 9);
}

} // namespace

namespace {

// The pages' query shows the wait dialog around the library step and closes it again; a failed
// query's message is the resource library's string 7002.
TEST_F(BidiUiTest, WaitDialogAndMessage) {
    gryn::ui::ResetUi();
    context->work->text[0] = 0;
    EXPECT_EQ(StartBidiQuery(context, nullptr), 1);
    EXPECT_EQ(std::u16string(context->work->text), u"Communicating with the printer. Please wait...");
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 0u);
    // The library step shows it only when asked (flag 1).
    context->work->text[0] = 0;
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kVersionsOnly, context), 1);
    EXPECT_EQ(context->work->text[0], 0);
    EXPECT_EQ(RunBidiQueryUi(DeviceQueryFlags::kWaitDialog | DeviceQueryFlags::kVersionsOnly, context), 1);
    EXPECT_EQ(std::u16string(context->work->text), u"Communicating with the printer. Please wait...");
    EXPECT_EQ(gryn::ui::LiveWindowCount(), 0u);

    ShowBidiMessage(context, nullptr);
    const std::vector<gryn::ui::MessageBoxRecord> boxes = gryn::ui::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"The printer could not be reached."), std::u16string::npos);
    EXPECT_EQ(boxes[0].caption, machine.Printer().name);
    gryn::ui::ResetUi();
}

} // namespace
