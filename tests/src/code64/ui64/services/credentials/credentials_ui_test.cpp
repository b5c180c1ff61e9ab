// The user code (common user INI, server push through printer data) and the job-credential wiring
// of the user-interface library: request entries, the library's item action and language calls,
// the credential fields in printer data, the driver information, and that no secret set through
// the user interface reaches any file of the machine.
#include "contexts/environment_ui.h"
#include "credentials/job_credential_ui.h"
#include "lists/named_lists_ui.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"
#include "credentials/user_code_ui.h"

#include "contracts/job_credential_api.h"
#include "names/field_dictionary.h"
#include "platform/machine.h"
#include "platform/winmodule.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

class CredentialsUiTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    }
    std::u16string Text(std::uint16_t id) {
        WCHAR buffer[260] = {};
        GetFieldText(context, FieldIdOf(id), buffer, 260);
        return buffer;
    }
    void SetText(std::uint16_t id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(context, FieldIdOf(id), text.c_str()), nullptr) << id;
    }
    std::u16string CommonUserIni() {
        WCHAR path[MAX_PATH] = {};
        ContextSharedDataPath(context, path, MAX_PATH, u"PRNCM170.ini");
        const std::u16string ini(path);
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        return ini;
    }
};

// The user code in the common user INI, by mode.
TEST_F(CredentialsUiTest, UserCodeExportedToTheCommonUserIni) {
    const std::u16string ini = CommonUserIni();
    const std::u16string section = machine.Printer().name;
    auto values = [&] {
        return std::vector<std::u16string>{Ini(ini, section, u"UserCode"), Ini(ini, section, u"UserCodeFIX"),
                                           Ini(ini, section, u"UserCodeString")};
    };
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLogCodeUse, 1), 1);
    SetText(FieldNumber(FieldId::vdmLogCode), u"AB12");
    EXPECT_EQ(ExportUserCodeToIni(section.c_str(), 0, context), 1);
    EXPECT_EQ(values(), (std::vector<std::u16string>{u"1", u"1", u"AB12"}));
    EXPECT_EQ(ExportUserCodeToIni(section.c_str(), 2, context), 1);
    EXPECT_EQ(values(), (std::vector<std::u16string>{u"0", u"0", u"AB12"}));
    // A set use flag with an empty code leaves the flags at "0".
    SetText(FieldNumber(FieldId::vdmLogCode), u"");
    EXPECT_EQ(ExportUserCodeToIni(section.c_str(), 0, context), 0);
    EXPECT_EQ(values(), (std::vector<std::u16string>{u"0", u"0", u""}));
    EXPECT_EQ(ExportUserCodeToIni(nullptr, 0, context), 0);

    // A link planted in place of the INI is refused: nothing is written through it.
    ASSERT_TRUE(DeleteFileW(ini.c_str()));
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    ASSERT_EQ(::symlink((machine.Host(u"C:\\Outside") + "/target.ini").c_str(), machine.Host(ini).c_str()),
              0);
    ClearRefusedPaths();
    EXPECT_EQ(ExportUserCodeToIni(section.c_str(), 2, context), 0);
    EXPECT_EQ(LastPathRefusal().reason, PathRefusalReason::kLink);
    EXPECT_EQ(GetFileAttributesW(u"C:\\Outside\\target.ini"), INVALID_FILE_ATTRIBUTES);
}

// The code a server pushes through printer data, and the common user INI without one.
TEST_F(CredentialsUiTest, ServerUserCode) {
    // Without "ServerUse" the code comes from the common user INI.
    const std::u16string ini = CommonUserIni();
    ASSERT_TRUE(WritePrivateProfileStringW(machine.Printer().name.c_str(), u"UserCode", u"1", ini.c_str()));
    ASSERT_TRUE(
        WritePrivateProfileStringW(machine.Printer().name.c_str(), u"UserCodeString", u"INI77", ini.c_str()));
    EXPECT_EQ(LoadServerUserCode(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"INI77");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLogCodeUse, nullptr), 1u);

    // Nine bytes without a terminator give the first eight characters.
    const BYTE one = 1;
    SetData(u"ServerUse", REG_BINARY, &one, 1);
    SetData(u"UserCodeUse", REG_BINARY, &one, 1);
    SetData(u"UserCode", REG_BINARY, "SRV123456", 9);
    EXPECT_EQ(LoadServerUserCode(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"SRV12345");
    // A value that cannot be read counts as 0 or empty.
    AsAdministrator(true);
    ASSERT_EQ(DeletePrinterDataW(printer, u"UserCodeUse"), ERROR_SUCCESS);
    ASSERT_EQ(DeletePrinterDataW(printer, u"UserCode"), ERROR_SUCCESS);
    AsAdministrator(false);
    EXPECT_EQ(LoadServerUserCode(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLogCodeUse, nullptr), 0u);

    EXPECT_EQ(LoadUserCodeIfEnabled(context), 1);
    SetUserCodeControls(context);
    SaveUserCodeIfEnabled(context);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmLogCode)), u"");
}

TEST_F(CredentialsUiTest, ServerUserCodeOfAPrinterConnection) {
    HANDLE remote = OpenConnection();
    ASSERT_NE(remote, nullptr);
    SettingsContext* connection =
        CreateContextExUi(remote, remote, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(connection, nullptr);
    SetFieldText(connection, FieldId::vdmLogCode, u"KEEP");
    EXPECT_EQ(LoadServerUserCode(connection), 0);
    WCHAR code[16] = {};
    GetFieldText(connection, FieldId::vdmLogCode, code, 16);
    EXPECT_EQ(std::u16string(code), u"KEEP");
    DestroyContextEx(connection, ReleaseType::kDestroy);
    ClosePrinter(remote);
}

// The request entries, and the two library calls only inside the span of an open connection.
TEST_F(CredentialsUiTest, PluginCallsOnlyWithAnOpenConnection) {
    // Both calls fail on purpose when they reach the library: an answer of 0 shows they did not.
    machine.Set("JobCredentials", "Fail", "ItemAction,SetLanguage");
    EXPECT_EQ(CallJobCredentialInterface(context, 2), 0u);
    EXPECT_EQ(JobCredentialSetLanguage(context), 0u);
    ASSERT_EQ(StartJobCredentialPlugin(context), 0);
    EXPECT_EQ(HasJobCredentialConnection(context), 1);
    EXPECT_EQ(CallJobCredentialInterface(context, 2), 31u);
    EXPECT_EQ(JobCredentialSetLanguage(context), 31u);
    machine.Set("JobCredentials", "Fail", "");
    for (DWORD item : {2u, 3u, 4u, 5u, 8u, 9u, 10u, 256u, 257u, 258u}) {
        EXPECT_EQ(CallJobCredentialInterface(context, item), 0u) << item;
    }
    EXPECT_EQ(CallJobCredentialInterface(context, 99), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(JobCredentialSetLanguage(context), 0u);
    // Send and read back through the open connection.
    SetText(FieldNumber(FieldId::vdmOwnerName), u"Owner");
    EXPECT_EQ(RequestJobCredentialSend(context, JobCredentialItems::kOwnerName), 0);
    SetText(FieldNumber(FieldId::vdmOwnerName), u"");
    EXPECT_EQ(LibraryText(2), u"Owner");
    EXPECT_EQ(RequestJobCredentialClearAndSend(context, JobCredentialItems::kOwnerName), 0);
    EXPECT_EQ(LibraryText(2), u"<none>");
    EXPECT_EQ(StopJobCredentialPlugin(context), 0);
    EXPECT_EQ(HasJobCredentialConnection(context), 0);
    machine.Set("JobCredentials", "Fail", "ItemAction");
    EXPECT_EQ(CallJobCredentialInterface(context, 2), 0u);
    EXPECT_EQ(RequestJobCredentialReset(context), 0);
}

TEST_F(CredentialsUiTest, ClearingTheCredentialFields) {
    const std::uint16_t texts[] = {FieldNumber(FieldId::vdmUserCode),
                                   FieldNumber(FieldId::vdmOwnerName),
                                   FieldNumber(FieldId::vdmJOBPassword),
                                   FieldNumber(FieldId::vdmUserID),
                                   FieldNumber(FieldId::vdmDocumentName),
                                   FieldNumber(FieldId::vdmTelNo),
                                   FieldNumber(FieldId::vdmStoredPassword),
                                   FieldNumber(FieldId::wdmAuthenticationUserName),
                                   FieldNumber(FieldId::wdmAuthenticationPassword),
                                   FieldNumber(FieldId::wdmAuthenticationNetworkKey)};
    for (std::uint16_t id : texts) {
        SetText(id, u"x1");
    }
    ASSERT_EQ(SetItemValue(context, FieldId::vdmTelLine, 3), 1);
    EXPECT_EQ(ClearJobCredentialFields(context, JobCredentialItems::kJobItems), 0);
    for (std::uint16_t id : texts) {
        EXPECT_EQ(Text(id), id == FieldNumber(FieldId::vdmTelNo) ? u"x1" : u"") << id;
    }
    EXPECT_EQ(GetItemValue(context, FieldId::vdmTelLine, nullptr), 3u);
    EXPECT_EQ(ClearJobCredentialField(context, 7), 0u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmTelLine, nullptr), 0u);
    for (DWORD item : {256u, 257u, 258u}) {
        EXPECT_EQ(ClearJobCredentialField(context, item), 0x20000001u);
    }
    EXPECT_EQ(ClearJobCredentialField(context, 12), 0u);
}

// The fields in printer data under their own names: the secrets never, in either direction.
TEST_F(CredentialsUiTest, CredentialFieldsInPrinterData) {
    AsAdministrator(true);
    SetText(FieldNumber(FieldId::vdmOwnerName), u"Owner");
    SetText(FieldNumber(FieldId::vdmUserID), u"User7");
    SetText(FieldNumber(FieldId::vdmJOBPassword), u"JobPw1");
    SetText(FieldNumber(FieldId::wdmAuthenticationNetworkKey), u"NetKey1");
    EXPECT_EQ(SaveJobCredentialFields(context, JobCredentialItems::kAll), 0);
    EXPECT_NE(Data(u"vdmOwnerName"), "<missing>");
    EXPECT_NE(Data(u"vdmUserID"), "<missing>");
    for (const char16_t* secret : {u"vdmJOBPassword", u"vdmStoredPassword", u"wdmAuthenticationPassword",
                                   u"wdmAuthenticationNetworkKey"}) {
        EXPECT_EQ(Data(secret), "<missing>") << gryn::test::Utf8(secret);
    }
    // The secrets went to the library instead.
    EXPECT_EQ(LibraryText(3), u"JobPw1");
    EXPECT_EQ(LibraryText(11), u"NetKey1");

    // Loads: a mask of the driver information loads nothing; a planted password is not taken.
    SetText(FieldNumber(FieldId::vdmOwnerName), u"");
    SetDataText(u"vdmJOBPassword", u"Planted");
    AsAdministrator(true);
    EXPECT_EQ(LoadJobCredentialFieldsUi(context, JobCredentialItems::kDriverInformation), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName)), u"");
    EXPECT_EQ(LoadJobCredentialFieldsUi(context, JobCredentialItems::kAll), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName)), u"Owner");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmJOBPassword)), u"JobPw1");
}

// Without the library the server's user code is still taken into vdmUserCode, and the answer is
// the failure of the final send.
TEST_F(CredentialsUiTest, DriverInformationWithoutTheLibrary) {
    ASSERT_TRUE(DeleteFileW((machine.DriverFolder() + u"VELDA64.so").c_str()));
    const BYTE one = 1;
    SetData(u"ServerUse", REG_BINARY, &one, 1);
    SetData(u"UserCodeUse", REG_BINARY, &one, 1);
    SetData(u"UserCode", REG_BINARY, "SRV1\0\0\0\0", 9);
    EXPECT_EQ(JobCredentialSendDriverInfo(context), static_cast<std::int32_t>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserCode)), u"SRV1");
}

// With the library the printer opens: the driver information goes to it and vdmUserCode stays.
TEST_F(CredentialsUiTest, DriverInformationWithTheLibrary) {
    SetText(FieldNumber(FieldId::vdmUserCode), u"");
    const BYTE one = 1;
    SetData(u"ServerUse", REG_BINARY, &one, 1);
    SetData(u"UserCodeUse", REG_BINARY, &one, 1);
    SetData(u"UserCode", REG_BINARY, "SRV1\0\0\0\0", 9);
    EXPECT_EQ(JobCredentialSendDriverInfo(context), 0);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserCode)), u"");
    EXPECT_NE(LibraryText(257), u"<none>");
    // The probe leaves a connection of the caller's open.
    ASSERT_EQ(StartJobCredentialPlugin(context), 0);
    EXPECT_EQ(ProbeJobCredentialPrinter(context), 1);
    EXPECT_EQ(HasJobCredentialConnection(context), 1);
    EXPECT_EQ(StopJobCredentialPlugin(context), 0);
}

// No secret set through the user interface reaches a file of the machine: every file under the
// machine root is searched for each secret's bytes in UTF-16 and in the ANSI code page.
TEST_F(CredentialsUiTest, NoSecretReachesAnyFileOfTheMachine) {
    // Each fits its field whole (the job and stored passwords take 8 characters), so that the
    // search looks for exactly what the settings hold.
    const std::u16string secrets[] = {u"Jp7QzX81", u"Sp7QzX82", u"Ap7QzX83", u"Nk7QzX84"};
    const std::uint16_t fields[] = {
        FieldNumber(FieldId::vdmJOBPassword), FieldNumber(FieldId::vdmStoredPassword),
        FieldNumber(FieldId::wdmAuthenticationPassword), FieldNumber(FieldId::wdmAuthenticationNetworkKey)};
    AsAdministrator(true);
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        SetText(fields[i], secrets[i]);
        ASSERT_EQ(Text(fields[i]), secrets[i]);
    }
    // A credential that is no secret goes to printer data: the search must find it there.
    const std::u16string owner = u"Ow7QzX85";
    SetText(FieldNumber(FieldId::vdmOwnerName), owner);
    // Every road of these services that writes printer data, INI files, settings files or the
    // registry.
    EXPECT_EQ(SaveJobCredentialFields(context, JobCredentialItems::kAll), 0);
    EXPECT_EQ(SaveDeviceSettingsToPrinterData(printer, context), 1);
    SaveDefaultDeviceSettingsToPrinterData(printer, context);
    UpdateDriverFileNames(printer, context);
    UpdateLogFileName(1, context);
    WriteLockData(printer, context);
    ExportUserCodeToIni(machine.Printer().name.c_str(), 0, context);
    ASSERT_EQ(StartJobCredentialPlugin(context), 0);
    RequestJobCredentialSend(context, JobCredentialItems::kAll);
    JobCredentialSetLanguage(context);
    StopJobCredentialPlugin(context);
    JobCredentialSendDriverInfo(context);
    const std::u16string ini(ContextIniPath(context));
    const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(ContextPrinterName(context), u"PresetList1",
                                           (folder + u"\\preset1.vst").c_str(), ini.c_str()));
    EXPECT_EQ(SavePresetFileByIndex(context, 1), 1);
    ASSERT_TRUE(WritePrivateProfileStringW(ContextPrinterName(context), u"Quality",
                                           (folder + u"\\quality.vst").c_str(), ini.c_str()));
    EXPECT_EQ(SaveQualitySetFileUi(context, u"Quality"), 1);
    // The secrets are kept by the library.
    EXPECT_EQ(LibraryText(3), secrets[0]);

    for (const std::u16string& secret : secrets) {
        EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{}) << gryn::test::Utf8(secret);
    }
    EXPECT_GT(MachineFiles().size(), 10u);
    EXPECT_FALSE(FilesHolding(owner).empty());
}

} // namespace
