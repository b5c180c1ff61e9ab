// The reloads of the stored settings (new contexts, the devmode merge, the reload kinds) and the
// copy of printer data values from the terminal-server status service.
#include "settings/store/device/device_info.h"

#include "render_library_policy.h"
#include "store_fixture.h"

#include "settings/engine/devmode_family.h"
#include "settings/core/image.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoredValue;
using gryn::test::StoreTest;
using DeviceInfoTest = StoreTest;

// A reload takes its kind as a ReloadKind: a bare number does not build.
template <typename Kind>
concept ReloadsBy = requires(HANDLE h, SettingsContext* c, Kind kind) {
    // A requires expression only asks whether the call compiles. Nothing is reloaded here.
    ReloadPersistentSettings(h, kind, c);
};
// The positive check gives the negative one its meaning: without it, a changed parameter list
// would make the call fail for all types and the next line would still pass.
static_assert(ReloadsBy<ReloadKind>);
static_assert(!ReloadsBy<int> && !ReloadsBy<std::uint32_t>);

constexpr WCHAR kSection[] = u"GRYN Test Printer";

// A status service of the test: the server's printer data by value name, and what it was asked.
struct FakeService {
    // A name that is not in the map makes the size query fail, as it would for a value the server
    // does not have.
    std::map<std::string, Bytes> values;
    // A nonzero failSize fails the size query and a nonzero failData fails the data query, so a
    // test can break either step of the exchange on its own.
    std::int32_t failSize = 0;
    std::int32_t failData = 0;
    // ServiceSize records this and the fields below. ServiceData records nothing, so they describe
    // the latest size query.
    std::string key;
    std::string value;
    std::string printerName;
    std::uint64_t connection = 0;
    BYTE connectionByte = 0;
};
// The callbacks are plain function pointers and carry no state of their own, so the service has to
// be global. Tests that use it assign an empty one first, or values and failures of an earlier
// test would remain.
FakeService g_service;

// Answers the first step of a fetch. It records its arguments before it can fail, so a refused
// request can be inspected too. On failure it returns 5 and leaves the size untouched.
std::int32_t ServiceSize(std::uint64_t connection, BYTE connectionByte, const char* printerName,
                         const char* key, const char* value, DWORD* size) {
    g_service.connection = connection;
    g_service.connectionByte = connectionByte;
    g_service.printerName = printerName;
    g_service.key = key;
    g_service.value = value;
    // Looking up with find keeps a query for an unknown name from adding an empty entry, which a
    // later query would then find.
    auto found = g_service.values.find(value);
    if (g_service.failSize || found == g_service.values.end()) {
        return 5;
    }
    *size = static_cast<DWORD>(found->second.size());
    return 0;
}

// Answers the second step. The size must be exactly the stored one, so a caller has to pass on
// what ServiceSize reported. An unknown name throws from at, so this relies on a successful size
// query before it.
std::int32_t ServiceData(std::uint64_t, BYTE, const char*, const char*, const char* value, DWORD size,
                         BYTE* buffer) {
    const Bytes& data = g_service.values.at(value);
    if (g_service.failData || size != data.size()) {
        return 6;
    }
    std::memcpy(buffer, data.data(), size);
    return 0;
}

// Builds a block that leads to the fake service. Value initialization leaves everything not set
// here at zero, including keyName, which the copy is expected to fill in.
CommonDriverApi ServiceBlock() {
    CommonDriverApi block{};
    // The number needs more than 32 bits, so a connection cut to 32 bits on its way to the service
    // would fail the comparison in the test.
    block.connection = 0x1234567890;
    block.connectionByte = 3;
    std::strcpy(block.printerName, "\\\\server\\GRYN");
    block.VMGetPrinterDataSize = ServiceSize;
    block.VMGetPrinterData = ServiceData;
    return block;
}

TEST_F(DeviceInfoTest, AServiceValueOfTheExpectedSizeIsCopiedAndKeptLocally) {
    g_service = {};
    g_service.values["Tray1Paper"] = Le(0x0B, 2);
    CommonDriverApi block = ServiceBlock();
    BYTE buffer[2] = {};
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray1Paper", &type, buffer, 2, &size, REG_BINARY, &block), 1);
    EXPECT_EQ(g_service.key, "PrinterDriverData");
    EXPECT_EQ(g_service.value, "Tray1Paper");
    EXPECT_EQ(g_service.printerName, "\\\\server\\GRYN");
    EXPECT_EQ(g_service.connection, 0x1234567890u);
    EXPECT_EQ(g_service.connectionByte, 3);
    // The block started with an empty keyName, so the copy itself wrote the key there.
    EXPECT_EQ(std::string(block.keyName), "PrinterDriverData");
    EXPECT_EQ(Bytes(buffer, buffer + 2), Le(0x0B, 2));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 2u);
    // The value went to the caller's buffer and also into the local printer data, under the same
    // name.
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(0x0B, 2));

    // Another size, a failing service, or no block: nothing is kept.
    g_service.values["Tray2Paper"] = Le(0x0C, 4);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray2Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    EXPECT_FALSE(Value(u"Tray2Paper").found);
    g_service.values["Tray3Paper"] = Le(0x0D, 2);
    // Here the size query succeeds and the data query fails, so the copy is stopped after it
    // already knows the size. The next case fails one step earlier.
    g_service.failData = 1;
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    g_service.failData = 0;
    g_service.failSize = 1;
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    EXPECT_FALSE(Value(u"Tray3Paper").found);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, nullptr), 0);
    // This block exists but has null function pointers, which must give the same 0 as having no
    // block.
    CommonDriverApi empty{};
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &empty), 0);

    // A user who may not write printer data still gets the value.
    g_service.failSize = 0;
    AsAdministrator(false);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 1);
    EXPECT_EQ(Bytes(buffer, buffer + 2), Le(0x0D, 2));
    EXPECT_FALSE(Value(u"Tray3Paper").found);
}

// Follows the values through the whole loader: from the service into the context's items and also
// into local printer data. Each is kept with the type of its own item, DWORD for Logging and
// binary for the tray paper.
TEST_F(DeviceInfoTest, TheLoaderFetchesPrinterDataThroughTheServiceBlock) {
    g_service = {};
    g_service.values["Tray1Paper"] = Le(0x0B, 2);
    g_service.values["Logging"] = Le(3, 4);
    CommonDriverApi block = ServiceBlock();
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadPersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kServiceBlock, &block),
              1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), 0x0Bu);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), 3u);
    EXPECT_EQ(Value(u"Logging").type, REG_DWORD);
    EXPECT_EQ(Value(u"Tray1Paper").type, REG_BINARY);
}

TEST_F(DeviceInfoTest, NewContextsReloadInMode0OrOnRequest) {
    {
        // This context serves to find the INI path and prepare the stored values. The contexts
        // under test are created afterwards, so they meet those values at creation.
        SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(c, nullptr);
        // Proof printing, with the hard disk it needs installed.
        ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"2", IniPath(c).c_str()));
        PutValue(u"HDD", REG_BINARY, Le(1, 4));
        PutValue(u"Logging", REG_DWORD, Le(9, 4));
    }
    struct Case {
        CreateFlags flags;
        // Whether creation with these flags should pick up the stored Logging value of 9.
        bool reloaded;
    } const kCases[] = {{CreateFlags::kModeFull, true},
                        {CreateFlags::kModeWithoutStoredSettings, false},
                        {CreateFlags::kModeWithoutStoredSettings | CreateFlags::kReloadStored, true},
                        {CreateFlags::kModeWithoutDriverName, false},
                        {CreateFlags::kModeFromDefaults, false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(static_cast<int>(k.flags));
        SettingsContext* c = Create(k.flags);
        ASSERT_NE(c, nullptr);
        // The comparison with 9 is itself checked against the expected flag, so the cases without
        // a reload need not know which default the item has.
        EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging) == 9u, k.reloaded);
        // A creation of mode 1 loads printer data but not the INI.
        EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod) == 2u,
                  k.reloaded && ModeOf(k.flags) != CreateFlags::kModeWithoutStoredSettings);
    }
}

// Each storage place is watched through one item: PrnMethod for the devmode area of the INI,
// ChapterMax for area 3 of the INI, and Logging for printer data.
TEST_F(DeviceInfoTest, TheReloadKindsChooseTheAreas) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"2", IniPath(c).c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ChapterMax", u"5", IniPath(c).c_str()));
    PutValue(u"Logging", REG_DWORD, Le(9, 4));
    struct Case {
        ReloadKind kind;
        // The three flags tell which of the watched items should change to its stored value. An
        // item whose flag is false must keep the number set at the start of the round.
        bool devmodeIni;
        bool area3Ini;
        bool printerData;
    } const kCases[] = {{ReloadKind::kAll, true, true, true},
                        {ReloadKind::kAreas3And1, true, true, false},
                        {ReloadKind::kArea2, false, false, true},
                        {static_cast<ReloadKind>(0), false, false, false},
                        {static_cast<ReloadKind>(3), false, false, false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(static_cast<int>(k.kind));
        // The numbers 7, 77 and 99 differ from the stored 2, 5 and 9, and they are set again in
        // each round. Otherwise a value loaded by an earlier kind would look like a reload by the
        // current one.
        SetItemValue(c, FieldId::vdmPrnMethod, 7);
        SetItemValue(c, FieldId::wdmChapterMax, 77);
        SetItemValue(c, FieldId::vdmLogging, 99);
        // The result is 1 even for the kinds 0 and 3, which reload nothing. A caller cannot learn
        // from it whether anything was read.
        EXPECT_EQ(ReloadPersistentSettings(printer, k.kind, c), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod), k.devmodeIni ? 2u : 7u);
        EXPECT_EQ(GetItemValue(c, FieldId::wdmChapterMax), k.area3Ini ? 5u : 77u);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), k.printerData ? 9u : 99u);
    }
    // A null context counts as success here, unlike the INI functions for the same information,
    // which return 0 for it.
    EXPECT_EQ(RefreshAfterDeviceQuery(nullptr), 1);
}

TEST_F(DeviceInfoTest, TheDevmodeMergeReloadsTheDevmodeAreaFromTheIni) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(IniWriteString(kSection, u"FrontFunc", u"5", IniPath(c).c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ChapterMax", u"5", IniPath(c).c_str()));
    SetItemValue(c, FieldId::vdmFrontFunc, 7);
    SetItemValue(c, FieldId::wdmChapterMax, 77);
    // No devmode is passed, so the 5 that FrontFunc gets can only come from the INI. ChapterMax
    // has a 5 waiting in the same section but keeps its 77, because it belongs to another area.
    ASSERT_EQ(DevmodeMerge(c, nullptr, 0, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kReloadGroup), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmFrontFunc), 5u);
    EXPECT_EQ(GetItemValue(c, FieldId::wdmChapterMax), 77u);
}

// What a full device query leaves in a context: tray 1 with A3 on recycled paper, tray 3 present,
// 512 MB, a system version, tray 2 as the cover tray, and the result flags 0x41; its reader has
// stored the device items in printer data where the user may write there.
void SimulateQuery(SettingsContext* c) {
    SetItemValue(c, FieldId::vdmTray1Paper, 8);
    SetItemValue(c, FieldId::vdmTray1Media, 260);
    SetItemValue(c, FieldId::vdmTrayField2, 1);
    SetItemValue(c, FieldId::vdmPrinterMemory, 512);
    SetItemValue(c, FieldId::vdmCoverDefTray, 3);
    SetFieldText(c, FieldId::vdmSystemVersion, u"SV 1.02");
    SetWorkField722(c, 0x41);
    // The result is not checked, because tests also call this as a plain user, for whom nothing
    // arrives in printer data.
    SavePersistentSettings(c->printer, c, PersistArea::kDevice, PersistFlags::kPrinterSection);
}

// Checks the numeric items that SimulateQuery sets. The system version and the result flags are
// not covered, so a test that cares about them checks them itself.
void ExpectQueryResults(SettingsContext* c) {
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), 8u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Media), 260u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayField2), 1u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrinterMemory), 512u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmCoverDefTray), 3u);
}

// A function that returns a value cannot use ASSERT_EQ, so a failure is recorded and the test goes
// on, with an empty path if nothing was written to the buffer.
std::u16string CommonIni(SettingsContext* c) {
    WCHAR path[kPathChars] = {};
    EXPECT_EQ(CommonIniPath(c, path, kPathChars), 1);
    return path;
}

std::u16string IniValue(const std::u16string& path, LPCWSTR key, LPCWSTR section = kSection) {
    WCHAR value[64] = {};
    IniReadString(section, key, u"<none>", value, 64, path.c_str());
    return value;
}

std::u16string TextOf(SettingsContext* c, std::uint16_t id) {
    WCHAR text[64] = {};
    GetFieldText(c, FieldIdOf(id), text, 64);
    return text;
}

TEST_F(DeviceInfoTest, AnAdministratorKeepsTheDeviceInformationInPrinterData) {
    SettingsContext* a = Create(CreateFlags::kModeFull);
    ASSERT_NE(a, nullptr);
    SimulateQuery(a);
    EXPECT_EQ(RememberDeviceQueryResults(a), 1);
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(8, 2));
    EXPECT_EQ(Value(u"RAM").bytes, Le(512, 4));
    // The flag takes four bytes in printer data and the result flags take one, so the expected
    // lengths differ.
    EXPECT_EQ(Value(u"BidiFlag").bytes, Le(1, 4));
    EXPECT_EQ(Value(u"BidiFunc").bytes, Le(0x41, 1));
    EXPECT_EQ(IsDeviceInfoObtained(printer), 1);
    const std::u16string ini = CommonIni(a);
    // The results are kept in one place: with printer data written, the common INI gets no flag.
    // The later context below must therefore have its values from printer data.
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"<none>");

    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    ExpectQueryResults(later);
}

TEST_F(DeviceInfoTest, APlainUserKeepsTheDeviceInformationInTheCommonIni) {
    AsAdministrator(false);
    SettingsContext* p = Create(CreateFlags::kModeFull);
    ASSERT_NE(p, nullptr);
    SimulateQuery(p);
    EXPECT_EQ(RememberDeviceQueryResults(p), 1);
    // Neither SimulateQuery nor RememberDeviceQueryResults could write printer data for this user,
    // which leaves the common INI as the one source for the later context.
    EXPECT_FALSE(Value(u"Tray1Paper").found);
    EXPECT_FALSE(Value(u"BidiFlag").found);
    const std::u16string ini = CommonIni(p);
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"1");
    // 0x41 is 4 * 16 + 1 = 65, stored in decimal as in the printer's section generally.
    EXPECT_EQ(IniValue(ini, u"BidiFunc"), u"65");
    EXPECT_EQ(IniValue(ini, u"BidiExFlag"), u"1");
    EXPECT_EQ(IniValue(ini, u"VstMachine"), u"150");
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"8");
    EXPECT_EQ(IniValue(ini, u"vdmSystemVersion"), u"SV 1.02");
    // Nothing but device items goes into the shared file.
    EXPECT_EQ(IniValue(ini, u"vdmLogging"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"vdmDllLogCode"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"vdmLockInfoLockInfo"), u"<none>");

    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    ExpectQueryResults(later);
    EXPECT_EQ(TextOf(later, FieldNumber(FieldId::vdmSystemVersion)), u"SV 1.02");
    EXPECT_EQ(GetWorkField722(later), 0x41);
    // Creating another context as a plain user has read the section but not moved it, so the next
    // user still finds it.
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"1");
}

// The rendering library's contexts read the device information of the common INI as any other,
// but even an administrator's moves nothing into printer data and leaves the section in place;
// one of a client connection does not read it.
TEST_F(DeviceInfoTest, RenderingContextsReadTheCommonIniWithoutMovingIt) {
    // The section has to be written as a plain user, because an administrator's results would go
    // to printer data and leave nothing in the INI to read.
    AsAdministrator(false);
    SettingsContext* p = Create(CreateFlags::kModeFull);
    ASSERT_NE(p, nullptr);
    SimulateQuery(p);
    ASSERT_EQ(RememberDeviceQueryResults(p), 1);
    const std::u16string ini = CommonIni(p);

    AsAdministrator(true);
    SelectRenderBuild(EngineBuild::Render);
    SettingsContext* r = Create(CreateFlags::kModeFull, ContextKind::kRendering);
    // The shared build is selected again before the assertion, so a failed creation cannot leave
    // the following code on the render build.
    SelectEngineBuild(EngineBuild::Shared);
    ASSERT_NE(r, nullptr);
    ExpectQueryResults(r);
    // An administrator could have moved the section, so the missing printer data and the untouched
    // INI keys show that the rendering context does not.
    EXPECT_FALSE(Value(u"Tray1Paper").found);
    EXPECT_FALSE(Value(u"BidiFlag").found);
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"1");
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"8");

    // Work field 714 at 1 marks the context as one of a client connection. The 11 differs from the
    // 8 in the file, so a read would be noticed.
    SetWorkField714(r, 1);
    SetItemValue(r, FieldId::vdmTray1Paper, 11);
    EXPECT_EQ(gryn::render::RefreshAfterDeviceQueryRender(r), 1);
    EXPECT_EQ(GetItemValue(r, FieldId::vdmTray1Paper), 11u) << "a client connection reads nothing";
    // Only the field changes between the two calls, and now the same refresh brings back the 8.
    SetWorkField714(r, 0);
    EXPECT_EQ(gryn::render::RefreshAfterDeviceQueryRender(r), 1);
    EXPECT_EQ(GetItemValue(r, FieldId::vdmTray1Paper), 8u);
    EXPECT_EQ(gryn::render::RefreshAfterDeviceQueryRender(nullptr), 1);

    // The shared build's context of the same administrator moves it.
    SettingsContext* a = Create(CreateFlags::kModeFull);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Value(u"BidiFlag").bytes, Le(1, 4));
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"<none>");
}

TEST_F(DeviceInfoTest, AnAdministratorsContextPromotesOnlyCheckedDeviceItemsFromTheCommonIni) {
    // The printer's stored settings as an administrator left them.
    SettingsContext* first = Create(CreateFlags::kModeFull);
    ASSERT_NE(first, nullptr);
    // These values are taken before anything is planted. They are compared again at the end, so
    // the test does not depend on the defaults of the items.
    const std::uint64_t logging = GetItemValue(first, FieldId::vdmLogging);
    const std::u16string userCode = TextOf(first, FieldNumber(FieldId::vdmDllLogCode));
    const std::uint64_t tray2Paper = GetItemValue(first, FieldId::vdmTray2Paper);
    const std::uint64_t tray2Media = GetItemValue(first, FieldId::vdmTray2Media);
    // The stored bytes are kept as well as the items, because a planted value could reach printer
    // data without showing in the context.
    const StoredValue lockBits = Value(u"vdmLock000InfoBit");
    const StoredValue lockInfo = Value(u"vdmLockInfo");
    const StoredValue storedLogging = Value(u"Logging");
    const StoredValue storedUserCode = Value(u"DllUserCode");

    // A plain user's query, then values planted in the shared file.
    AsAdministrator(false);
    SettingsContext* p = Create(CreateFlags::kModeFull);
    ASSERT_NE(p, nullptr);
    SimulateQuery(p);
    ASSERT_EQ(RememberDeviceQueryResults(p), 1);
    const std::u16string ini = CommonIni(p);
    // The first four keys name items that are not device information. The last two name real
    // device items, but with a paper and a medium that must not be accepted. They are planted
    // after the results are stored, next to a valid header and valid items.
    const std::pair<LPCWSTR, LPCWSTR> planted[] = {
        {u"vdmLock000InfoBitTray", u"1"}, {u"vdmLockInfoLockInfo", u"1"}, {u"vdmLogging", u"1"},
        {u"vdmDllLogCode", u"1234"},      {u"vdmTray2Paper", u"9999"},    {u"vdmTray2Media", u"7777"},
    };
    for (const auto& [key, value] : planted) {
        ASSERT_TRUE(IniWriteString(kSection, key, value, ini.c_str()));
    }
    // A plain user's context has to apply the same checks: it takes the query's results and
    // ignores the planted lock and logging values.
    SettingsContext* plain = Create(CreateFlags::kModeFull);
    ASSERT_NE(plain, nullptr);
    ExpectQueryResults(plain);
    EXPECT_EQ(GetItemValue(plain, FieldId::vdmLock000InfoBitTray), 0u);
    EXPECT_EQ(GetItemValue(plain, FieldId::vdmLogging), logging);

    // The administrator's next context moves the device items into printer data.
    AsAdministrator(true);
    // Creation alone does the move; no further call is needed. The good items have to arrive
    // although planted ones stand beside them in the section.
    SettingsContext* a = Create(CreateFlags::kModeFull);
    ASSERT_NE(a, nullptr);
    ExpectQueryResults(a);
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(8, 2));
    EXPECT_EQ(Value(u"Tray1Media").bytes, Le(260, 2));
    // Value names do not follow from the item names: vdmTrayField2 is stored as "Tray3Field" and
    // vdmPrinterMemory as "RAM".
    EXPECT_EQ(Value(u"Tray3Field").bytes, Le(1, 4));
    EXPECT_EQ(Value(u"RAM").bytes, Le(512, 4));
    EXPECT_EQ(Value(u"CoverTray").bytes, Le(3, 2));
    EXPECT_EQ(Value(u"BidiFlag").bytes, Le(1, 4));
    EXPECT_EQ(Value(u"BidiFunc").bytes, Le(0x41, 1));
    // After the move the section is gone from the INI, so its planted values cannot be read again
    // by a later context.
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"<none>");
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"<none>");
    // What the shared file must not decide stays as the administrator left it.
    EXPECT_EQ(GetItemValue(a, FieldId::vdmLock000InfoBitTray), 0u);
    EXPECT_EQ(GetItemValue(a, FieldId::vdmLockInfoLockInfo), 0u);
    EXPECT_EQ(GetItemValue(a, FieldId::vdmLogging), logging);
    EXPECT_EQ(TextOf(a, FieldNumber(FieldId::vdmDllLogCode)), userCode);
    EXPECT_EQ(GetItemValue(a, FieldId::vdmTray2Paper), tray2Paper);
    EXPECT_EQ(GetItemValue(a, FieldId::vdmTray2Media), tray2Media);
    EXPECT_EQ(Value(u"vdmLock000InfoBit").bytes, lockBits.bytes);
    EXPECT_EQ(Value(u"vdmLockInfo").bytes, lockInfo.bytes);
    EXPECT_EQ(Value(u"Logging").bytes, storedLogging.bytes);
    EXPECT_EQ(Value(u"DllUserCode").bytes, storedUserCode.bytes);
    // The stored paper may be missing or hold an accepted value. What matters is that 9999 was not
    // written.
    EXPECT_NE(Value(u"Tray2Paper").bytes, Le(9999, 2));
}

TEST_F(DeviceInfoTest, ClientConnectionsAndPlainUsersLeaveTheSectionInPlace) {
    AsAdministrator(false);
    SettingsContext* p = Create(CreateFlags::kModeFull);
    ASSERT_NE(p, nullptr);
    SimulateQuery(p);
    ASSERT_EQ(RememberDeviceQueryResults(p), 1);
    const std::u16string ini = CommonIni(p);
    // A client connection neither reads the section nor stores a query's results in it.
    AsAdministrator(true);
    // This mode does not load the stored settings. A full creation as administrator would already
    // have moved the section into printer data, before the context could be marked as a client
    // connection.
    SettingsContext* client = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(client, nullptr);
    SetWorkField714(client, 1);
    RefreshDeviceInformation(client);
    // The section still offers 8 for tray 1, so any other value shows that the refresh did not
    // read it.
    EXPECT_NE(GetItemValue(client, FieldId::vdmTray1Paper), 8u);
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"1");
    AsAdministrator(false);
    // Had the results been stored, the 8 in the INI would now be 11. The 0 returned below tells
    // the caller that nothing was remembered.
    SetItemValue(client, FieldId::vdmTray1Paper, 11);
    EXPECT_EQ(RememberDeviceQueryResults(client), 0);
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"8");
    // A section whose flag is 0 is not read.
    ASSERT_TRUE(IniWriteString(kSection, u"BidiFlag", u"0", ini.c_str()));
    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    EXPECT_NE(GetItemValue(later, FieldId::vdmTray1Paper), 8u);
}

TEST_F(DeviceInfoTest, PresetRefreshCopiesAnotherPrintersDeviceInformation) {
    AsAdministrator(false);
    SettingsContext* p = Create(CreateFlags::kModeFull);
    ASSERT_NE(p, nullptr);
    SimulateQuery(p);
    ASSERT_EQ(RememberDeviceQueryResults(p), 1);
    // The section is copied to a source file under another printer's name.
    const std::u16string source = u"C:\\_gryn\\source.ini";
    const std::u16string ini = CommonIni(p);
    // The copy needs the three header values, since a section without a matching header is not
    // read. One item and the two flags are enough to recognize the result.
    for (LPCWSTR key :
         {u"VstVersion", u"VstMachine", u"VstLanguage", u"vdmTray1Paper", u"BidiFlag", u"BidiFunc"}) {
        ASSERT_TRUE(IniWriteString(u"Other [1]", key, IniValue(ini, key).c_str(), source.c_str()));
    }
    // With the printer's own section removed, the 8 found later can only come from the source
    // file.
    ASSERT_TRUE(ClearBidiIniSection(p));

    AsAdministrator(true);
    SettingsContext* a = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PresetRefresh(source.c_str(), u"Other [1]", a), 1);
    EXPECT_EQ(GetItemValue(a, FieldId::vdmTray1Paper), 8u);
    // The settings were read under another printer's name, but the context must still carry its
    // own, and the copied section must appear under that one.
    EXPECT_EQ(std::u16string(PrinterNameOf(a)), kSection);
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"8");
    EXPECT_EQ(IniValue(ini, u"BidiFlag"), u"1");
    // A successful refresh leaves its mark twice, in printer data and in the printer's INI.
    EXPECT_EQ(Value(u"PresetRefresh").bytes, Le(1, 4));
    EXPECT_EQ(IniValue(IniPath(a), u"PresetRefresh"), u"1");

    // A source without "BidiFlag" removes the printer's section and marks nothing.
    ASSERT_TRUE(DeletePrinterDataW(printer, u"PresetRefresh") == ERROR_SUCCESS);
    // A source section that does not exist still returns 1, and the printer's own section is
    // emptied to match. The return value does not tell whether there was anything to copy.
    EXPECT_EQ(PresetRefresh(source.c_str(), u"Nobody", a), 1);
    EXPECT_EQ(IniValue(ini, u"vdmTray1Paper"), u"<none>");
    EXPECT_FALSE(Value(u"PresetRefresh").found);
    // The zeroed record has an empty printer name, which is accepted and gives 1.
    PresetRefreshSource record{};
    EXPECT_EQ(PresetRefreshFromSource(source.c_str(), &record, a), 1);
    // Filling the whole array leaves no terminator in the name. The call has to notice this within
    // the bounds of the array and return 0 rather than read on past its end.
    for (WCHAR& ch : record.printerName) {
        ch = u'x';
    }
    EXPECT_EQ(PresetRefreshFromSource(source.c_str(), &record, a), 0);
    EXPECT_EQ(PresetRefresh(nullptr, u"Nobody", a), 0);
}

} // namespace
