// The devmode and quality-data calls of the driver API: a devmode taken from one handle and
// merged into another, refused requests and devmodes, the building requests, and the quality copy.
#include "api_fixture.h"
#include "devmode_calls.h"

#include "platform/machine.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/public/fields.h"
#include "settings/store/named_lists/named_lists.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

using Devmode = std::array<BYTE, kApiDevmodeBytes>;

class DevmodeCallsTest : public ApiTest {
  protected:
    // A handle at version 16 with that version in force (the last error is kept).
    DrvHandle Open() {
        const DrvHandle handle = EnableAt(u"16");
        InitApi(1, nullptr);
        return handle;
    }
    static SettingsContext* ContextOf(DrvHandle handle) { return FindHandle(handle)->context; }
    static std::string DevmodeBytes(DrvHandle handle) {
        const BYTE* bytes = SettingsImageDevmodeBytes(GetSettingsImage(ContextOf(handle)));
        return std::string(reinterpret_cast<const char*>(bytes), kApiDevmodeBytes);
    }
    static void PutWord(Devmode& devmode, std::size_t at, WORD value) {
        std::memcpy(devmode.data() + at, &value, sizeof value);
    }
};

TEST_F(DevmodeCallsTest, DevmodeOfOneHandleMergedIntoAnotherCarriesItsSettings) {
    const DrvHandle from = Open();
    const DrvHandle into = Open();
    ASSERT_NE(from, 0u);
    ASSERT_NE(into, 0u);
    SetItemValue(ContextOf(from), FieldId::dmCopies, 7);
    SetItemValue(ContextOf(from), FieldId::dmOrientation, 2); // landscape
    Devmode devmode{};
    ASSERT_EQ(GetDevmode(from, kDevmodeRefresh, devmode.data()), kApiDevmodeBytes);
    EXPECT_EQ(DevmodeBytes(from), std::string(reinterpret_cast<const char*>(devmode.data()), devmode.size()));
    ASSERT_NE(GetItemValue(ContextOf(into), FieldId::dmCopies), 7u);

    Devmode merged{};
    ASSERT_EQ(GetDevmodeEx(into, kDevmodeMerge, merged.data(), devmode.data()), kApiDevmodeBytes);
    for (const FieldId id : {FieldId::dmCopies, FieldId::dmOrientation, FieldId::dmPaperSize,
                             FieldId::vdmFuncSelectDuplex, FieldId::vdmColorMode}) {
        SCOPED_TRACE(FieldNumber(id));
        EXPECT_EQ(GetItemValue(ContextOf(into), id), GetItemValue(ContextOf(from), id));
    }
    EXPECT_EQ(GetItemValue(ContextOf(into), FieldId::dmCopies), 7u);
    EXPECT_EQ(DevmodeBytes(into), std::string(reinterpret_cast<const char*>(merged.data()), merged.size()));
}

TEST_F(DevmodeCallsTest, BadDevmodesAreRefusedBeforeTheyAreRead) {
    const DrvHandle from = Open();
    const DrvHandle into = Open();
    ASSERT_NE(into, 0u);
    Devmode good{};
    ASSERT_EQ(GetDevmode(from, kDevmodeRefresh, good.data()), kApiDevmodeBytes);
    constexpr std::size_t kSize = offsetof(DEVMODEW, dmSize);
    constexpr std::size_t kExtra = offsetof(DEVMODEW, dmDriverExtra);
    struct Case {
        const char* name;
        void (*spoil)(Devmode&);
    };
    const Case cases[] = {
        {"public size unknown", [](Devmode& d) { PutWord(d, kSize, 200); }},
        {"public size zero", [](Devmode& d) { PutWord(d, kSize, 0); }},
        {"public size past the driver's", [](Devmode& d) { PutWord(d, kSize, 1000); }},
        {"private size above 1016", [](Devmode& d) { PutWord(d, kExtra, 1017); }},
        {"private part truncated before the signature", [](Devmode& d) { PutWord(d, kExtra, 2); }},
        {"no private part", [](Devmode& d) { PutWord(d, kExtra, 0); }},
        {"signature spoilt", [](Devmode& d) { d[sizeof(DEVMODEW) + 1] ^= 0x20; }},
    };
    const std::string before = DevmodeBytes(into);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Devmode bad = good;
        c.spoil(bad);
        Devmode out{};
        SetDrvLastError(into, DrvError::kNone);
        EXPECT_EQ(GetDevmodeEx(into, kDevmodeMerge, out.data(), bad.data()), -1);
        EXPECT_EQ(GetDrvLastError(into), 1);
        EXPECT_EQ(DevmodeBytes(into), before);
    }
    EXPECT_EQ(GetDevmodeEx(into, kDevmodeMerge, nullptr, nullptr), -1);
    EXPECT_EQ(GetDrvLastError(into), 5);
    EXPECT_EQ(DevmodeBytes(into), before);
}

TEST_F(DevmodeCallsTest, RequestFlags) {
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    const std::uint64_t copies = GetItemValue(context, FieldId::dmCopies);
    SetItemValue(context, FieldId::dmCopies, copies + 3);
    const std::string changed = DevmodeBytes(handle);
    // No known request: refused, the settings as they were.
    for (const std::int32_t flags : {0, kDevmodeDeviceQuery, kDevmodeNotifyCaps | kDevmodePresets}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(GetDevmode(handle, flags, nullptr), -1);
        EXPECT_EQ(GetDrvLastError(handle), 1);
        EXPECT_EQ(DevmodeBytes(handle), changed);
    }
    // The merge flag goes only alone, and only to the Ex call.
    EXPECT_EQ(GetDevmodeEx(handle, kDevmodeMerge | kDevmodeDeviceQuery, nullptr, nullptr), -1);
    EXPECT_EQ(GetDrvLastError(handle), 1);
    EXPECT_EQ(GetDevmode(handle, kDevmodeMerge, nullptr), -1);
    EXPECT_EQ(DevmodeBytes(handle), changed);
    // A refresh keeps the change and needs no buffer.
    EXPECT_EQ(GetDevmode(handle, kDevmodeRefresh, nullptr), kApiDevmodeBytes);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies + 3);
    // Defaults (also under the Ex call with the merge flag beside them, whose devmode is not
    // read) bring the model's value back and clear the last error.
    SetDrvLastError(handle, DrvError::kRefused);
    const BYTE garbage[4] = {};
    EXPECT_EQ(GetDevmodeEx(handle, kDevmodeDefaults | kDevmodeMerge, nullptr, garbage), kApiDevmodeBytes);
    EXPECT_EQ(GetDrvLastError(handle), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies);
    // A new default devmode does the same, with the user macro of the defaults.
    SetItemValue(context, FieldId::dmCopies, copies + 3);
    Devmode out{};
    EXPECT_EQ(GetDevmode(handle, kDevmodeNew | kDevmodeDefaults, out.data()), kApiDevmodeBytes);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies);
    EXPECT_EQ(GetDevmode(handle, kDevmodeNew, out.data()), kApiDevmodeBytes);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies);
    // Handles that are not open.
    EXPECT_EQ(GetDevmode(0, kDevmodeRefresh, nullptr), -1);
    EXPECT_EQ(GetDevmodeEx(handle + 100, kDevmodeMerge, nullptr, out.data()), -1);
}

// The notification modifier of a request acts from version 10 on: 0x20 reads the print-notification
// capabilities (the test machine has no notification library, so the support items go to 0), also
// beside the presets modifier. (A defaults or new request sets the items to their defaults anyway.)
TEST_F(DevmodeCallsTest, NotificationModifierActsFromVersion10On) {
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    struct Case {
        std::int32_t flags;
        std::int32_t version;
        bool notificationRead;
    };
    const Case cases[] = {
        {kDevmodeRefresh | kDevmodeNotifyCaps, 9, false},
        {kDevmodeRefresh | kDevmodeNotifyCaps, 10, true},
        {kDevmodeRefresh, 16, false},
        {kDevmodeRefresh | kDevmodeNotifyCaps | kDevmodePresets, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " version " << c.version);
        const DrvCallerInfo caller{0, c.version};
        InitApi(1, &caller);
        SetItemValue(context, FieldId::vdmSupportFunc2SelectJobComplete, 1);
        EXPECT_EQ(GetDevmode(handle, c.flags, nullptr), kApiDevmodeBytes);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmSupportFunc2SelectJobComplete),
                  c.notificationRead ? 0u : 1u);
    }
}

// The device modifier 0x10 asks the device quietly beside a defaults or new request, and its
// default trays come into the settings; a refresh leaves the device alone, with or without it.
TEST_F(DevmodeCallsTest, DeviceModifierTakesTheDeviceTraysOnDefaultsAndNewRequests) {
    // The printer again with bidirectional support and the device stand-in in its driver folder.
    gryn::machine::PrinterSetup setup;
    setup.printerName = machine.Printer().name;
    setup.driverName = machine.Printer().driverName;
    setup.attributes = 0x40 | 0x800;
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = machine.Printer().dataFile;
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    ASSERT_TRUE(machine.CopyLibrary("pv4man64.so", machine.DriverFolder()));
    // A4 with the cover bit; Letter fed the other way with the multi-purpose bit; Letter with the
    // cover and reverse-cover bits.
    ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/pv4man64.txt", "model tallix Pro Q710\n"
                                                                        "tray 3 9 1 0x5\n"
                                                                        "tray 4 22 3 0x8\n"
                                                                        "tray 5 23 0 0x204\n"));
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    auto trays = [&] {
        return std::vector<std::uint64_t>{GetItemValue(context, FieldId::vdmCoverInputTray),
                                          GetItemValue(context, FieldId::vdmBackCoverInputTray),
                                          GetItemValue(context, FieldId::vdmMPInputTray),
                                          GetItemValue(context, FieldId::vdmReverseCoverInputTray)};
    };
    const std::vector<std::uint64_t> device{1, 1, 3, 2};

    ASSERT_EQ(GetDevmode(handle, kDevmodeDefaults, nullptr), kApiDevmodeBytes);
    const std::vector<std::uint64_t> model = trays();
    ASSERT_NE(model, device);
    EXPECT_EQ(GetDevmode(handle, kDevmodeRefresh | kDevmodeDeviceQuery, nullptr), kApiDevmodeBytes);
    EXPECT_EQ(trays(), model);

    struct Case {
        std::int32_t flags;
        bool deviceTrays;
    };
    const Case cases[] = {
        {kDevmodeDefaults | kDevmodeDeviceQuery, true},
        {kDevmodeDefaults, false},
        {kDevmodeNew | kDevmodeDeviceQuery, true},
        {kDevmodeNew, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(GetDevmode(handle, c.flags, nullptr), kApiDevmodeBytes);
        EXPECT_EQ(trays(), c.deviceTrays ? device : model);
    }
}

// The presets modifier 0x40 refreshes the preset list with the driver package's default presets
// from version 11 on; below it the list stays as it is.
TEST_F(DevmodeCallsTest, PresetsModifierInstallsTheDefaultPresetsFromVersion11On) {
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    const std::string language = Utf8(LanguageCodeOf(context));
    const std::u16string listPath = machine.DriverFolder() + u"GRYNDEF.INI";
    std::string list = "[" + language + "]\r\nNumDeficonfiles=3\r\n";
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "user000" + std::to_string(n);
        list += "Deficonfiles" + std::to_string(n) + "=%windir%" + name + ".vsd\r\n";
        ASSERT_TRUE(machine.WriteHostFile(
            machine.Host(machine.DriverFolder() + std::u16string(name.begin(), name.end()) + u".vsd"),
            "[" + language + "]\r\nsetname=Preset " + std::to_string(n) +
                "\r\ndmCopies=" + std::to_string(10 + n) + "\r\n"));
    }
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(listPath), list));
    // The settings INI's folder, which the machine does not have yet.
    const std::string ini = machine.Host(IniPathOf(context));
    std::filesystem::create_directories(std::filesystem::path(ini).parent_path());
    ASSERT_TRUE(WritePrivateProfileStringW(IniSectionOf(context), u"DefaultVst", listPath.c_str(),
                                           IniPathOf(context)));
    ASSERT_EQ(PresetCount(context), 0);

    for (const std::int32_t version : {10, 11}) {
        SCOPED_TRACE(version);
        const DrvCallerInfo caller{0, version};
        InitApi(1, &caller);
        EXPECT_EQ(GetDevmode(handle, kDevmodeRefresh | kDevmodePresets, nullptr), kApiDevmodeBytes);
        // The refresh never adds the list's first default: the two others come in.
        EXPECT_EQ(PresetCount(context), version >= 11 ? 2 : 0);
    }
    // A request without the modifier leaves the list as the refresh made it.
    EXPECT_EQ(GetDevmode(handle, kDevmodeDefaults, nullptr), kApiDevmodeBytes);
    EXPECT_EQ(PresetCount(context), 2);
}

// With the defaults locked, a defaults request renews only the locked default devmode: the current
// settings stand as they are (the other building steps do not run), and the last error is cleared.
TEST_F(DevmodeCallsTest, LockedDefaultsLeaveTheCurrentSettingsStanding) {
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    const std::uint64_t copies = GetItemValue(context, FieldId::dmCopies);
    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 1);
    SetItemValue(context, FieldId::dmCopies, copies + 3);
    SetDrvLastError(handle, DrvError::kRefused);
    EXPECT_EQ(GetDevmode(handle, kDevmodeDefaults, nullptr), kApiDevmodeBytes);
    EXPECT_EQ(GetDrvLastError(handle), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies + 3);
    // Unlocked, the same request brings the model's value back.
    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 0);
    EXPECT_EQ(GetDevmode(handle, kDevmodeDefaults, nullptr), kApiDevmodeBytes);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), copies);
}

TEST_F(DevmodeCallsTest, QualityDataComesBackAndOtherSettingsStay) {
    const DrvHandle handle = Open();
    ASSERT_NE(handle, 0u);
    SettingsContext* context = ContextOf(handle);
    // A numeric field of a quality set, and a field of none.
    FieldDescriptor* quality = nullptr;
    for (int i = 0; i < ContextFieldRowCount(context) && !quality; ++i) {
        FieldDescriptor* d = ContextFieldRowAt(context, i);
        if ((d->flags & 0x30) && FieldSize(d) == 2 && d->id != FieldNumber(FieldId::vdmUIModeChange)) {
            quality = d;
        }
    }
    ASSERT_NE(quality, nullptr);
    FieldDescriptor* other = FindField(context, FieldId::dmCopies);
    ASSERT_EQ(other->flags & 0x30, 0);
    const FieldId qualityId = FieldIdOf(quality->id);
    const std::uint64_t saved = GetItemValue(context, qualityId);
    const std::uint64_t macro = GetItemValue(context, FieldId::vdmPrintMacro);

    ASSERT_EQ(SaveQualityData(handle), 1);
    SetItemValue(context, qualityId, saved + 1);
    SetItemValue(context, FieldId::vdmPrintMacro, macro + 1);
    SetItemValue(context, FieldId::dmCopies, 9);
    ASSERT_EQ(RestoreQualityData(handle), 1);
    EXPECT_EQ(GetItemValue(context, qualityId), saved);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPrintMacro), macro);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), 9u);
    // A later save keeps the settings of its moment.
    SetItemValue(context, qualityId, saved + 1);
    ASSERT_EQ(SaveQualityData(handle), 1);
    SetItemValue(context, qualityId, saved);
    ASSERT_EQ(RestoreQualityData(handle), 1);
    EXPECT_EQ(GetItemValue(context, qualityId), saved + 1);

    EXPECT_EQ(SaveQualityData(0), 0);
    EXPECT_EQ(RestoreQualityData(0), 0);
    DisableHandle(handle);
    EXPECT_EQ(RestoreQualityData(handle), 0);
}

} // namespace
} // namespace gryn::test
