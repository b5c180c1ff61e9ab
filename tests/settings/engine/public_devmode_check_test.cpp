// Hostile public members of a devmode, whatever road the devmode comes by: the printer's default
// devmode taken into a new context, a caller's devmode merged, a settings file restored, the
// default section read. Each refused member falls back to its default; the others stay.
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/engine.h"
#include "settings/engine/engine_start.h"
#include "settings/core/field_dictionary.h"
#include "settings/engine/public_devmode.h"
#include "settings/engine/public_devmode_internal.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using gryn::test::PrinterMachine;
using namespace pubdm;
using Bytes = std::vector<BYTE>;

const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";
const std::u16string kSettingsFile = u"C:\\Users\\user\\hostile.vst";

// The members the cases look at, with the values of the printer's own devmode (all of them
// other than a new context's defaults, and offered by the example model).
struct Member {
    const char* name;
    const char* key; // the field's key in a settings file
    std::size_t at;
    std::uint32_t bit;
    std::int16_t own;
};
constexpr Member kMembers[] = {
    {"dmOrientation", "dmOrientation", kOrientation, DM_ORIENTATION, 2},
    {"dmPaperSize", "dmPaperSize", kPaperSize, DM_PAPERSIZE, 11},
    {"dmCopies", "dmCopies", kCopies, DM_COPIES, 3},
    {"dmDefaultSource", "dmDefaultSource", kDefaultSource, DM_DEFAULTSOURCE, 1},
    {"dmPrintQuality", "dmPrintQuality", kPrintQuality, DM_PRINTQUALITY, 1200},
    {"dmColor", "dmColor", kColor, DM_COLOR, 1},
    {"dmDuplex", "dmDuplex", kDuplex, DM_DUPLEX, 3},
    {"dmTTOption", "dmTTOption", kTTOption, DM_TTOPTION, 2},
};

// One hostile value of one member.
struct Hostile {
    std::size_t member; // index into kMembers
    std::uint16_t value;
};
constexpr Hostile kHostile[] = {
    {0, 0}, {0, 3},      {0, 0x7FFF}, {0, 0xFFFF}, // orientation
    {1, 0}, {1, 0x7FFF}, {1, 0xFFFF},              // paper size
    {2, 0}, {2, 0xFFFF}, {2, 0x7FFF}, {2, 1000},   // copies
    {3, 0}, {3, 0x7FFF}, {3, 0xFFFF},              // default source
    {4, 0}, {4, 0x7FFF},                           // print quality
    {5, 0}, {5, 3},      {5, 0xFFFF},              // colour
    {6, 0}, {6, 0x7FFF},                           // duplex
    {7, 0}, {7, 0xFFFF},                           // TrueType option
};

std::string CaseName(const Hostile& h) {
    return std::string(kMembers[h.member].name) + "=" + std::to_string(h.value);
}

class PublicDevmodeCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        // The defaults: a context of a printer without a default devmode. The printer's own
        // devmode: those settings with the members' own values and the private resolution and
        // duplex settings that go with them.
        SettingsContext* fresh = Create(CreateFlags::kModeFull);
        ASSERT_NE(fresh, nullptr);
        // The printer's installed options (the duplex unit among them) stored whole in printer
        // data, as they are stored with every default devmode the driver stores: a context that
        // takes the default devmode builds no defaults for them but reads them from there, and
        // brings its settings within the model's rules by them (without them, no duplex unit).
        machine.Set("Identity", "Administrator", "1");
        EXPECT_EQ(SavePersistentSettings(printer, fresh, PersistArea::kDevice, PersistFlags::kNoCompare), 1);
        machine.Set("Identity", "Administrator", "0");
        for (const Member& m : kMembers) {
            defaults.push_back(Short(fresh->image, m.at));
            Write16(fresh->image->bytes + m.at, static_cast<std::uint16_t>(m.own));
        }
        for (std::uint16_t resolution : {17, 38, 39}) {
            SetItemValue(fresh, FieldIdOf(resolution), 1200);
        }
        SetItemValue(fresh, FieldId::vdmFuncSelectDuplex, 1);
        own.assign(fresh->image->bytes, fresh->image->bytes + GetDevmodeSize());
        DestroyContextEx(fresh, ReleaseType::kDestroy);
        for (std::size_t i = 0; i < std::size(kMembers); ++i) {
            ASSERT_NE(defaults[i], kMembers[i].own) << kMembers[i].name;
        }
    }
    void TearDown() override {
        EngineProcessDetach();
        ClosePrinter(printer);
    }

    SettingsContext* Create(CreateFlags mode) {
        return CreateContextEx(printer, printer, nullptr, mode, ContextKind::kDuz, 0, nullptr);
    }
    void SetDefaultDevmode(const Bytes& devmode) {
        machine.Set("Identity", "Administrator", "1");
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey.c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode.data(),
                                 static_cast<DWORD>(devmode.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        machine.Set("Identity", "Administrator", "0");
    }
    Bytes Corrupted(const Hostile& h) const {
        Bytes devmode = own;
        Write16(devmode.data() + kMembers[h.member].at, h.value);
        return devmode;
    }
    // The hostile member holds its default and every other member its own value; a print quality
    // may instead go back to the destination resolution stored with it, and the two agree.
    void ExpectFallBack(const SettingsContext* context, const Hostile& h) {
        for (std::size_t i = 0; i < std::size(kMembers); ++i) {
            const std::int16_t value = Short(context->image, kMembers[i].at);
            if (i != h.member) {
                EXPECT_EQ(value, kMembers[i].own) << kMembers[i].name;
            } else if (kMembers[i].at == kPrintQuality && value == kMembers[i].own) {
                EXPECT_EQ(GetItemValue(context, FieldId::vdmDstResolutionW), 1200u);
            } else {
                EXPECT_EQ(value, defaults[i]) << kMembers[i].name;
            }
        }
        EXPECT_EQ(Short(context->image, kYResolution), Short(context->image, kPrintQuality));
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDstResolutionW),
                  static_cast<std::uint64_t>(Short(context->image, kPrintQuality)));
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    std::vector<std::int16_t> defaults;
    Bytes own;
};

// The printer's default devmode, taken whole into a new context: by the stored default devmode
// (modes 0 to 2) and by the spooler's devmode after the defaults are built (mode 3).
TEST_F(PublicDevmodeCheckTest, PrinterDefaultDevmodeFallsBackMemberByMember) {
    SetDefaultDevmode(own);
    for (CreateFlags mode :
         {CreateFlags::kModeFull, CreateFlags::kModeWithoutStoredSettings, CreateFlags::kModeFromDefaults}) {
        SettingsContext* context = Create(mode);
        ASSERT_NE(context, nullptr);
        for (std::size_t i = 0; i < std::size(kMembers); ++i) {
            EXPECT_EQ(Short(context->image, kMembers[i].at), kMembers[i].own)
                << "taken: " << kMembers[i].name;
        }
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
    for (const Hostile& h : kHostile) {
        SetDefaultDevmode(Corrupted(h));
        for (CreateFlags mode : {CreateFlags::kModeFull, CreateFlags::kModeWithoutStoredSettings,
                                 CreateFlags::kModeFromDefaults}) {
            SCOPED_TRACE(CaseName(h) + " mode " + std::to_string(static_cast<int>(mode)));
            SettingsContext* context = Create(mode);
            ASSERT_NE(context, nullptr);
            ExpectFallBack(context, h);
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
    }
}

// A caller's devmode merged into a context that holds the printer's own settings: the member is
// named by dmFields.
TEST_F(PublicDevmodeCheckTest, MergedDevmodeFallsBackMemberByMember) {
    SetDefaultDevmode(own);
    for (const Hostile& h : kHostile) {
        SCOPED_TRACE(CaseName(h));
        SettingsContext* context = Create(CreateFlags::kModeFull);
        ASSERT_NE(context, nullptr);
        Bytes incoming = Corrupted(h);
        Write32(incoming.data() + kFields, Read32(incoming.data() + kFields) | kMembers[h.member].bit);
        ASSERT_EQ(DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(incoming.data()), incoming.size(),
                               DevmodeMergeFlags::kDevmode),
                  1);
        ExpectFallBack(context, h);
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
}

// A settings file restored into a context that holds the printer's own settings, with the
// member's bit in dmFields and without it.
TEST_F(PublicDevmodeCheckTest, RestoredSettingsFileFallsBackMemberByMember) {
    SetDefaultDevmode(own);
    SettingsContext* saver = Create(CreateFlags::kModeFull);
    ASSERT_NE(saver, nullptr);
    const int saved = SettingsFileSave(printer, kSettingsFile.c_str(), SettingsFileFlags::kWrite, saver);
    DestroyContextEx(saver, ReleaseType::kDestroy);
    ASSERT_EQ(saved, 1);
    std::ostringstream file;
    file << std::ifstream(machine.Host(kSettingsFile), std::ios::binary).rdbuf();
    for (const Hostile& h : kHostile) {
        for (bool named : {true, false}) {
            SCOPED_TRACE(CaseName(h) + (named ? " named" : " not named"));
            std::string text = file.str();
            const Member& m = kMembers[h.member];
            const std::string line = std::string("\r\n") + m.key + "=";
            const std::size_t at = text.find(line);
            ASSERT_NE(at, std::string::npos);
            const std::size_t end = text.find("\r\n", at + line.size());
            text.replace(at + line.size(), end - at - line.size(),
                         std::to_string(static_cast<std::int16_t>(h.value)));
            if (!named) {
                const std::size_t fields = text.find("\r\ndmFields=");
                ASSERT_NE(fields, std::string::npos);
                const std::size_t fieldsEnd = text.find("\r\n", fields + 2);
                text.replace(fields, fieldsEnd - fields, "\r\ndmFields=0");
            }
            ASSERT_TRUE(machine.WriteHostFile(machine.Host(kSettingsFile), text));
            SettingsContext* context = Create(CreateFlags::kModeFull);
            ASSERT_NE(context, nullptr);
            SettingsFileRestore(printer, kSettingsFile.c_str(), kSettingsFileRead, context);
            EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
            ExpectFallBack(context, h);
            DestroyContextEx(context, ReleaseType::kDestroy);
        }
    }
}

// A default devmode of a landscape document whose orientation was damaged: the orientation falls
// back to the model's portrait, and the N-up, duplex, staple and punch types stored with their
// landscape pictures take the portrait pictures of the same layouts. No item of the model is left
// at a value that none of its options holds.
TEST_F(PublicDevmodeCheckTest, ARepairedOrientationTakesThePictureItemsAlong) {
    const EngineContextOptions options{EngineUse::UserInterface, false};
    EngineContext* landscape = EngineCreateContext(printer, options);
    ASSERT_NE(landscape, nullptr);
    const struct {
        const char* item;
        const char* option;
    } kSettings[] = {{"dmOrientation", "2"},
                     {"VPD_IDC_EDIT_CHOICE_NUP", "1"},
                     {"VPD_IDC_EDIT_CHOICE_NUP_TYPE", "IDB_E_LAY_2A_L"},
                     {"VPD_IDC_EDIT_CHOICE_DUPLEX_TYPE", "IDB_E_DUP_L_L"}};
    for (const auto& setting : kSettings) {
        const EngineItem* item = EngineFindItem(landscape, setting.item);
        std::int64_t option = 0;
        ASSERT_TRUE(item && EngineFindOption(landscape, item, setting.option, &option)) << setting.item;
        ASSERT_EQ(EngineSetItem(landscape, item, option), EngineSetResult::Set) << setting.item;
    }
    std::string devmode;
    ASSERT_TRUE(EngineContextDevmode(landscape, &devmode));
    EngineReleaseContext(landscape);

    for (std::uint16_t orientation : {0, 3, 0x7FFF, 0xFFFF}) {
        SCOPED_TRACE(orientation);
        Bytes stored(devmode.begin(), devmode.end());
        Write16(stored.data() + kOrientation, orientation);
        SetDefaultDevmode(stored);
        EngineContext* context = EngineCreateContext(printer, options);
        ASSERT_NE(context, nullptr);
        EngineItemState state;
        for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
            EngineDescribeItem(context, item, &state);
            const std::vector<EngineOption> offered = EngineItemOptions(context, item);
            if (state.field.empty() || state.type == EngineItemType::PickMany || offered.empty()) {
                continue;
            }
            EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                                    [&](const EngineOption& o) { return o.option == state.current; }))
                << state.name << " holds " << state.current;
        }
        const std::pair<const char*, const char*> kPortrait[] = {
            {"dmOrientation", "IDC_PRESET_RADIO_PORTRAIT"},
            {"VPD_IDC_EDIT_CHOICE_NUP_TYPE", "IDB_E_LAY_2A_P"},
            {"VPD_IDC_EDIT_CHOICE_DUPLEX_TYPE", "IDB_E_DUP_L_P"}};
        for (const auto& [name, picture] : kPortrait) {
            const EngineItem* item = EngineFindItem(context, name);
            ASSERT_NE(item, nullptr);
            EngineDescribeItem(context, item, &state);
            EXPECT_EQ(EngineOptionName(item, state.current), picture) << name;
        }
        EngineReleaseContext(context);
    }
}

// A device name of 32 characters without its terminator is cut inside the member.
TEST_F(PublicDevmodeCheckTest, UnterminatedDeviceNameIsCutInsideItsMember) {
    Bytes devmode = own;
    for (int i = 0; i < CCHDEVICENAME; ++i) {
        Write16(devmode.data() + 2 * i, u'A' + (i % 26));
    }
    SetDefaultDevmode(devmode);
    for (CreateFlags mode : {CreateFlags::kModeFull, CreateFlags::kModeFromDefaults}) {
        SCOPED_TRACE(static_cast<int>(mode));
        SettingsContext* context = Create(mode);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(Read16(context->image->bytes + 2 * (CCHDEVICENAME - 1)), 0u);
        WCHAR name[80] = {};
        GetFieldText(context, FieldId::dmDeviceName, name, 80);
        EXPECT_EQ(std::u16string(name), std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE"));
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
}

} // namespace
