// Applying the sheets: the output devmode (layout, collate members, capability bytes), the stored
// settings, the sheet's result through the common UI's callback, a failed save reported as a
// failure, the network key kept or cleared, and no secret in any file of the machine.
#include "contexts/apply_sheets.h"

#include "contexts/devmode_convert_ui.h"
#include "ui_services_fixture.h"

#include "contracts/job_credential_api.h"
#include "names/field_dictionary.h"
#include "platform/compstui.h"
#include "platform/winmodule.h"
#include "settings/core/pages.h"
#include "ui/host.h"
#include "ui/winuser.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

// The document-properties mode is a DocPropertiesMode: a bare number does not build.
template <typename Mode>
concept SetsDocPropertiesMode = requires(SettingsContext* c, Mode mode) {
    SetDocPropertiesMode(c, mode);
};
static_assert(SetsDocPropertiesMode<DocPropertiesMode>);
static_assert(!SetsDocPropertiesMode<int> && !SetsDocPropertiesMode<std::uint32_t>);
static_assert(!std::is_convertible_v<DocPropertiesMode, std::uint32_t>);

// What the common UI's callback was asked: function and the two arguments.
struct CallbackCall {
    UINT function;
    LONG_PTR first;
    LONG_PTR second;
    bool operator==(const CallbackCall&) const = default;
};
std::vector<CallbackCall> g_callbacks;
LONG_PTR RecordCallback(HANDLE, UINT function, LONG_PTR first, LONG_PTR second) {
    g_callbacks.push_back({function, first, second});
    return 1;
}
const HANDLE kSheetHandle = reinterpret_cast<HANDLE>(0x5EE7);
const CallbackCall kResultOk{CPSFUNC_SET_RESULT, 0x5EE7, CPSUI_OK};

class ApplySheetsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
        g_callbacks.clear();
        gryn::ui::ResetUi();
        // The settings INI's folder, as the installation leaves it.
        const std::u16string ini(ContextIniPath(context));
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        input = Devmode();
        output.assign(GetDevmodeSize(), 0xCD);
    }
    void TearDown() override {
        if (other) {
            DestroyContextEx(other, ReleaseType::kDestroy);
        }
        UiServicesTest::TearDown();
    }

    // The context's devmode as it stands.
    std::vector<BYTE> Devmode() const {
        const BYTE* bytes = SettingsImageDevmodeBytes(GetSettingsImage(context));
        return std::vector<BYTE>(bytes, bytes + GetDevmodeSize());
    }
    // The sheet state of a sheet of the kind over the test's devmodes, with the callback.
    EngineSheetState& Sheet(std::uint32_t kind, SettingsContext* of = nullptr) {
        EngineSheetState& sheet = *ContextSheetState(of ? of : context);
        sheet = EngineSheetState{};
        sheet.sheetKind = kind;
        sheet.inputDevmode = reinterpret_cast<const DEVMODEW*>(input.data());
        sheet.inputBytes = static_cast<std::uint32_t>(input.size());
        sheet.outputDevmode = reinterpret_cast<DEVMODEW*>(output.data());
        sheet.outputBytes = static_cast<std::uint32_t>(output.size());
        sheet.comPropSheet = reinterpret_cast<void*>(&RecordCallback);
        sheet.comPropSheetHandle = kSheetHandle;
        return sheet;
    }
    const DEVMODEW& Out() const { return *reinterpret_cast<const DEVMODEW*>(output.data()); }
    DEVMODEW& In() { return *reinterpret_cast<DEVMODEW*>(input.data()); }
    // The bytes of a devmode field's place in a devmode of this build's layout.
    static std::vector<BYTE> PlaceBytes(const std::vector<BYTE>& devmode, FieldId id) {
        DevmodeFieldPlace place{};
        EXPECT_EQ(GetDevmodeFieldPlace(id, &place), 1);
        return std::vector<BYTE>(devmode.begin() + place.offset, devmode.begin() + place.offset + place.size);
    }
    void PutImageBytes(FieldId id, BYTE value) {
        DevmodeFieldPlace place{};
        ASSERT_EQ(GetDevmodeFieldPlace(id, &place), 1);
        std::memset(SettingsImageDevmodeBytes(GetSettingsImage(context)) + place.offset, value, place.size);
    }
    void SetText(FieldId id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(context, id, text.c_str()), nullptr) << FieldNumber(id);
    }
    std::u16string Text(FieldId id) {
        WCHAR buffer[260] = {};
        GetFieldText(context, id, buffer, 260);
        return buffer;
    }
    void Authentication(std::uint64_t mode, std::uint64_t secure) {
        ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, mode), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, secure), 1);
    }
    // A context of document properties without a sheet, released at the end.
    SettingsContext* DocumentPropertiesContext() {
        other = CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull,
                                  ContextKind::kDocumentProperties);
        return other;
    }

    std::vector<BYTE> input;
    std::vector<BYTE> output;
    SettingsContext* other = nullptr;
};

constexpr DWORD kNetworkKeyItem = 11;

// OK and Apply of the document sheet in the copy mode: the output devmode in the driver's layout
// with the collate members and the rebuilt capability bytes, the stored settings in the settings
// INI, the saved copy refreshed and the sheet told OK.
TEST_F(ApplySheetsTest, DocumentSheetApplyWritesOutputDevmodeAndStoredSettings) {
    // The example model offers no sort types: the output never asks for collation.
    ASSERT_EQ(IsCollateSupported(context), 0);
    SetDocPropertiesMode(context, DocPropertiesMode::kCopy);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectSort, 1), 1);
    PutImageBytes(FieldId::vdmVcomCaps, 0x5A);
    PutImageBytes(FieldId::vdmVcomMember, 0x5A);
    In().dmFields |= DM_COLLATE;
    const std::u16string ini(ContextIniPath(context));
    const std::u16string section(ContextPrinterName(context));
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(section.c_str(), u"PrnMethod", u"77", ini.c_str()));
    EngineSheetState& sheet = Sheet(kDocumentSheetKind);

    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(sheet.applied, 1u);
    EXPECT_EQ(Out().dmSize, 220);
    EXPECT_EQ(Out().dmDriverExtra, GetPrivateDevmodeSize());
    EXPECT_EQ(Out().dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(Out().dmCollate, 0);
    // The capability bytes were rebuilt from what the device and the rules allow, the member
    // bytes zeroed, and the output carries them.
    const std::vector<BYTE> caps = PlaceBytes(output, FieldId::vdmVcomCaps);
    EXPECT_EQ(caps, PlaceBytes(Devmode(), FieldId::vdmVcomCaps));
    std::vector<BYTE> expected{0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00,
                               0x00, 0x06, 0x01, 0x3F, 0xFF, 0x4F, 0x02, 0x00, 0x01};
    expected.resize(caps.size(), 0);
    EXPECT_EQ(caps, expected);
    const std::vector<BYTE> member = PlaceBytes(output, FieldId::vdmVcomMember);
    EXPECT_EQ(member, std::vector<BYTE>(member.size(), 0));
    // The stored settings: the settings INI holds the context's value again.
    const std::string method = std::to_string(GetItemValue(context, FieldId::vdmPrnMethod, nullptr));
    EXPECT_EQ(Ini(ini, section, u"PrnMethod"), std::u16string(method.begin(), method.end()));
    EXPECT_EQ(g_callbacks, std::vector<CallbackCall>{kResultOk});
}

// The collate members of the output devmode when the model offers no collation: DM_COLLATE
// cleared and dmCollate 0, whatever the sort setting, the converted image (dmCollate 1) and an
// input that asks for collation on Windows 2000 before service pack 4 say.
TEST_F(ApplySheetsTest, CollateRuleOfTheOutputDevmode) {
    ASSERT_EQ(IsCollateSupported(context), 0);
    machine.Set("System", "MajorVersion", "5");
    machine.Set("System", "MinorVersion", "0");
    machine.Set("System", "ServicePackMajor", "3");
    SetDocPropertiesMode(context, DocPropertiesMode::kCopy);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectSort, 1), 1);
    for (bool inputAsks : {false, true}) {
        SCOPED_TRACE(inputAsks);
        BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
        const SHORT one = 1;
        std::memcpy(image + offsetof(DEVMODEW, dmCollate), &one, sizeof one);
        In().dmFields = inputAsks ? (In().dmFields | DM_COLLATE) : (In().dmFields & ~DM_COLLATE);
        Sheet(kDocumentSheetKind);
        EXPECT_EQ(ApplyDocumentSheet(context), 1);
        EXPECT_EQ(Out().dmFields & DM_COLLATE, 0u);
        EXPECT_EQ(Out().dmCollate, 0);
    }
}

// The document-properties modes: without 1 or 2 nothing is written and the sheet is not told OK;
// mode 1 alone in a sheet converts into the output devmode when there is one and sets the collate
// members of the context's own settings; document properties without a sheet convert in mode 1.
TEST_F(ApplySheetsTest, DocumentPropertiesModes) {
    SetDocPropertiesMode(context, DocPropertiesMode::kNone);
    Sheet(kDocumentSheetKind);
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(output, std::vector<BYTE>(output.size(), 0xCD));
    EXPECT_TRUE(g_callbacks.empty());

    // Mode 1 in a sheet without an output devmode: the image's collate members follow the rule.
    SetDocPropertiesMode(context, DocPropertiesMode::kUpdate);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmFuncSelectSort, 1), 1);
    BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
    const DWORD collate = DM_COLLATE;
    const SHORT one = 1;
    std::memcpy(image + offsetof(DEVMODEW, dmFields), &collate, sizeof collate);
    std::memcpy(image + offsetof(DEVMODEW, dmCollate), &one, sizeof one);
    Sheet(kDocumentSheetKind).outputDevmode = nullptr;
    EXPECT_EQ(ApplyDocumentSheet(context), 1);
    EXPECT_EQ(output, std::vector<BYTE>(output.size(), 0xCD));
    const DEVMODEW* own =
        reinterpret_cast<const DEVMODEW*>(SettingsImageDevmodeBytes(GetSettingsImage(context)));
    EXPECT_EQ(own->dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(own->dmCollate, 0);
    // With an output devmode it is written.
    Sheet(kDocumentSheetKind);
    EXPECT_EQ(ApplyDocumentSheet(context), 1);
    EXPECT_EQ(Out().dmSize, 220);

    // Document properties without a sheet, mode 1: the output devmode with the collate rule.
    SettingsContext* properties = DocumentPropertiesContext();
    ASSERT_NE(properties, nullptr);
    SetDocPropertiesMode(properties, DocPropertiesMode::kUpdate);
    ASSERT_EQ(SetItemValue(properties, FieldId::vdmFuncSelectSort, 1), 1);
    output.assign(output.size(), 0xCD);
    Sheet(kDocumentSheetKind, properties).comPropSheet = nullptr;
    EXPECT_EQ(ApplyDocumentSheet(properties), 1);
    EXPECT_EQ(Out().dmSize, 220);
    EXPECT_EQ(Out().dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(Out().dmCollate, 0);
}

// The output devmode in the layout of the caller's input, and untrusted inputs refused with the
// output left alone.
TEST_F(ApplySheetsTest, OutputDevmodeLayoutAndUntrustedInputs) {
    SettingsImage* image = GetSettingsImage(context);
    auto convert = [&](std::size_t inputBytes, std::size_t outputBytes) {
        output.assign(GetDevmodeSize(), 0xCD);
        return ConvertDevmode(image, reinterpret_cast<const DEVMODEW*>(input.data()), inputBytes,
                              reinterpret_cast<DEVMODEW*>(output.data()), outputBytes, context);
    };
    // A smaller private part of the input: only that much is taken, the rest stays.
    In().dmDriverExtra = 100;
    EXPECT_EQ(convert(input.size(), output.size()), 1);
    EXPECT_EQ(Out().dmDriverExtra, 100);
    EXPECT_EQ(Out().dmSize, 220);
    const std::vector<BYTE> own = Devmode();
    EXPECT_EQ(std::vector<BYTE>(output.begin() + 220, output.begin() + 320),
              std::vector<BYTE>(own.begin() + 220, own.begin() + 320));
    EXPECT_EQ(output[320], 0xCD);
    // The smaller public part of an older input (dmSize 212).
    In().dmDriverExtra = static_cast<WORD>(GetPrivateDevmodeSize());
    In().dmSize = 212;
    EXPECT_EQ(convert(input.size(), output.size()), 1);
    EXPECT_EQ(Out().dmSize, 212);
    EXPECT_EQ(Out().dmSpecVersion, 0x400);
    In().dmSize = 220;

    const struct {
        const char* name;
        std::size_t inputBytes;
        std::size_t outputBytes;
    } refused[] = {
        {"an input shorter than its header", 40, GetDevmodeSize()},
        {"an input shorter than its sizes say", GetDevmodeSize() - 1, GetDevmodeSize()},
        {"an output buffer too small for the layout", GetDevmodeSize(), GetDevmodeSize() - 1},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(convert(r.inputBytes, r.outputBytes), 0) << r.name;
        EXPECT_EQ(output, std::vector<BYTE>(output.size(), 0xCD)) << r.name;
    }
    EXPECT_EQ(ConvertDevmode(image, nullptr, 0, nullptr, 0, context), -1);
    // Without an input the image is copied whole.
    EXPECT_EQ(
        ConvertDevmode(image, nullptr, 0, reinterpret_cast<DEVMODEW*>(output.data()), output.size(), context),
        1);
    EXPECT_EQ(output, Devmode());
}

// A save that fails makes the apply answer 0 and the sheet is not told OK; the other steps still
// run, and the next OK saves what the failed apply could not. The device sheet: a failed
// printer-data write (and a user who may not write printer data at all); the document sheet: a
// settings INI that cannot be rewritten, an output devmode that cannot be written.
TEST_F(ApplySheetsTest, FailedSaveIsReportedAsFailure) {
    AsAdministrator(true);
    Sheet(kDeviceSheetKind);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrinterMemory, 64), 1);
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(Data(u"RAM"), Dword(64));
    EXPECT_EQ(g_callbacks, std::vector<CallbackCall>{kResultOk});
    EXPECT_EQ(Ini(ContextIniPath(context), ContextPrinterName(context), u"PresetRefresh"), u"1")
        << "the pack-install refresh ran";

    g_callbacks.clear();
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrinterMemory, 128), 1);
    GrynFailPrinterDataWriteAt(1);
    EXPECT_EQ(ApplyDeviceSheet(context), 0);
    EXPECT_TRUE(g_callbacks.empty());
    EXPECT_EQ(Data(u"RAM"), Dword(64));
    EXPECT_EQ(SaveDeviceSheetSettings(context), 1);
    EXPECT_EQ(Data(u"RAM"), Dword(128)) << "the OK after the failed apply stores the value";

    AsAdministrator(false);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmPrinterMemory, 256), 1);
    EXPECT_EQ(ApplyDeviceSheet(context), 0) << "a user who may not write printer data";
    EXPECT_EQ(Data(u"RAM"), Dword(128));

    SetDocPropertiesMode(context, DocPropertiesMode::kCopy);
    Sheet(kDocumentSheetKind);
    const std::u16string ini(ContextIniPath(context));
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    ASSERT_TRUE(WritePrivateProfileStringW(ContextPrinterName(context), u"PrnMethod", u"1", ini.c_str()));
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_READONLY));
    g_callbacks.clear();
    EXPECT_EQ(ApplyDeviceSheet(context), 0);
    EXPECT_TRUE(g_callbacks.empty());
    EXPECT_EQ(Out().dmSize, 220) << "the output devmode is still written";
    EXPECT_EQ(SaveDocumentSheetSettings(context), 0);
    ASSERT_TRUE(SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(SaveDocumentSheetSettings(context), 1);

    // An output devmode that cannot be written fails the apply too; a context without a sheet
    // kind applies nothing.
    Sheet(kDocumentSheetKind).outputBytes = 100;
    EXPECT_EQ(ApplyDocumentSheet(context), 0);
    Sheet(0);
    EXPECT_EQ(ApplySheetSettings(context), 0);
    EXPECT_EQ(ApplyDeviceSheet(nullptr), 0);
}

// The device sheet's apply asks for the printer's directory update before it tells the sheet OK.
TEST_F(ApplySheetsTest, DeviceApplyPublishesThePrinterUpdate) {
    AsAdministrator(true);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(machine.Printer().name.c_str(), &admin, &all));
    SettingsContext* device =
        CreateContextExUi(admin, admin, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
    ASSERT_NE(device, nullptr);
    Sheet(kDeviceSheetKind, device);
    EXPECT_EQ(ApplyDeviceSheet(device), 1);
    std::vector<std::uint64_t> record(4);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(record.data()), 32, &needed));
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_7W*>(record.data())->dwAction,
              DSPRINT_UPDATE | DSPRINT_PENDING);
    EXPECT_EQ(g_callbacks, std::vector<CallbackCall>{kResultOk});
    DestroyContextEx(device, ReleaseType::kDestroy);
    ClosePrinter(admin);
}

// The network key on the device sheet's apply: a key is sent to the library; an empty key clears
// the stored one (and its edit control) only while authentication in its secure mode is on; with
// authentication off the key stored earlier stays and the secure mode goes off.
TEST_F(ApplySheetsTest, NetworkKeyKeptOrCleared) {
    AsAdministrator(true);
    Authentication(1, 1);
    SetText(FieldId::wdmAuthenticationNetworkKey, u"Nk7QzX84");
    Sheet(kDeviceSheetKind);
    ASSERT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(LibraryText(kNetworkKeyItem), u"Nk7QzX84");

    // Authentication switched off: the key field reads as empty, but nothing is lost.
    Authentication(0, 1);
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(LibraryText(kNetworkKeyItem), u"Nk7QzX84");
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, nullptr), 0u);
    // On again without the secure mode: still kept.
    Authentication(1, 0);
    SetText(FieldId::wdmAuthenticationNetworkKey, u"");
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(LibraryText(kNetworkKeyItem), u"Nk7QzX84");

    // In use and emptied by the user: cleared in the field, the library and the edit control. (The
    // apply read the stored key back into the field.)
    EXPECT_EQ(Text(FieldId::wdmAuthenticationNetworkKey), u"Nk7QzX84");
    Authentication(1, 1);
    SetText(FieldId::wdmAuthenticationNetworkKey, u"");
    HWND edit = gryn::ui::CreateApplicationWindow(u"Nk7QzX84");
    std::vector<ControlRecord> controls{ControlRecord{.controlId = 2988, .window = edit}};
    PageRecord page{};
    page.pageId = 4019;
    page.controlCount = static_cast<std::int16_t>(controls.size());
    page.controls = controls.data();
    PageVector* kept = context->pages;
    PageVector pages{1, &page};
    context->pages = &pages;
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    context->pages = kept;
    EXPECT_EQ(LibraryText(kNetworkKeyItem), u"<none>") << "the library holds no key any more";
    EXPECT_EQ(Text(FieldId::wdmAuthenticationNetworkKey), u"");
    WCHAR shown[32] = {};
    GetWindowTextW(edit, shown, 32);
    EXPECT_EQ(std::u16string(shown), u"");
}

// Apply and OK of both sheets with every secret set: the library keeps them, no file of the
// machine (printer data, INI files, registry hives) holds any of them in any form.
TEST_F(ApplySheetsTest, NoSecretReachesAnyFile) {
    const std::u16string secrets[] = {u"Jp7QzX81", u"Sp7QzX82", u"Ap7QzX83", u"Nk7QzX84"};
    const FieldId fields[] = {FieldId::vdmJOBPassword, FieldId::vdmStoredPassword,
                              FieldId::wdmAuthenticationPassword, FieldId::wdmAuthenticationNetworkKey};
    AsAdministrator(true);
    Authentication(1, 1);
    auto setAll = [&] {
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            SetText(fields[i], secrets[i]);
        }
    };
    setAll();
    Sheet(kDeviceSheetKind);
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    EXPECT_EQ(SaveDeviceSheetSettings(context), 1);
    setAll();
    SetDocPropertiesMode(context, DocPropertiesMode::kCopy);
    Sheet(kDocumentSheetKind);
    EXPECT_EQ(ApplyDeviceSheet(context), 1);
    setAll();
    EXPECT_EQ(SaveDocumentSheetSettings(context), 1);
    EXPECT_EQ(LibraryText(kNetworkKeyItem), secrets[3]);
    // The devmode handed to the caller carries none of those it has places for.
    for (FieldId id : fields) {
        DevmodeFieldPlace place{};
        if (GetDevmodeFieldPlace(id, &place)) {
            EXPECT_EQ(PlaceBytes(output, id), std::vector<BYTE>(place.size, 0)) << FieldNumber(id);
        }
    }

    for (const std::u16string& secret : secrets) {
        EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{}) << gryn::test::Utf8(secret);
    }
    EXPECT_GT(MachineFiles().size(), 10u);
}

} // namespace
