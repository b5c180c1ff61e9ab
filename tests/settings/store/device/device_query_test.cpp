// The device query against the stand-in library pv4man64: what a device answers lands in the
// settings and in printer data or the common INI; hostile and failing devices change nothing.
#include "settings/store/device/device_query.h"

#include "store_fixture.h"

#include "platform/winbase.h"
#include "settings/core/driver_api_block.h"
#include "settings/core/feature_bits.h"
#include "settings/core/image.h"
#include "context_fixture.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_query_internal.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/module_chapters.h"
#include "settings/store/modules/module_text_checks.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using gryn::test::StoreTest;

// The query takes its flags as a DeviceQueryFlags word: a bare number does not build.
template <typename Flags>
concept QueriesUnder = requires(SettingsContext* c, Flags flags) {
    RunDeviceQuery(c, nullptr, flags);
    ProbeBidiLibrary(c, flags);
    RunBidiLibraryStep(flags, c);
};
static_assert(QueriesUnder<DeviceQueryFlags>);
static_assert(!QueriesUnder<int> && !QueriesUnder<std::uint32_t>);

// A device of the example model: three trays (A4 with the cover and lock bits; Letter fed the
// other way with plain paper 2 and the multi-purpose bit; Letter with no medium and the cover and
// reverse-cover bits), two options, 512 MB, memory kind 2 and three texts.
constexpr char kDevice[] = "model tallix Pro Q710\n"
                           "tray 3 9 1 0x5\n"
                           "tray 4 22 3 0x8\n"
                           "tray 5 23 0 0x204\n"
                           "option 1\n"
                           "option 6\n"
                           "memory 524288\n"
                           "memorytype 2\n"
                           "system SYS 1.02\n"
                           "emulation EMU 3.4\n"
                           "other OTHER-X\n";

// The text-check module wants the full tray information (event 21).
std::int32_t WantFullTrays(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event == FeatureEvent::kFullTrayInformation) {
        static_cast<DeviceTrayInfoRecord*>(argument)->answer = 1;
        return 1;
    }
    return 0;
}

class DeviceQueryTest : public StoreTest {
  protected:
    void SetUp() override {
        InstallBidiPrinter();
        StoreTest::SetUp();
        SetFeatureModuleHandlers(kModuleTextChecks, nullptr, nullptr, WantFullTrays);
    }
    void TearDown() override {
        StoreTest::TearDown();
        ResetFeatureModuleHandlers();
    }

    void Device(const std::string& text) { BidiDevice(text); }
    static std::string Text(SettingsContext* c, std::uint16_t id) {
        return reinterpret_cast<const char*>(GetItemValue(c, FieldIdOf(id)));
    }
    static std::vector<BYTE> Area2(SettingsContext* c) {
        const BYTE* area = GetSettingsArea2(c);
        return std::vector<BYTE>(area, area + GetSettingsArea2Size());
    }
    std::string CommonIni() const { return HostBytes(u"C:\\_gryn\\PRNCM171.ini"); }
};

TEST_F(DeviceQueryTest, FillsTraysOptionsMemoryAndVersionsAndRemembersThem) {
    Device(kDevice);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetItemValue(c, FieldId::vdmSourceOptionTypeManual, 1); // an option the device does not report is cleared
    ASSERT_EQ(ObtainDeviceInfoIfNeeded(c, 1), 1);

    const std::pair<std::uint16_t, std::uint64_t> expected[] = {
        {FieldNumber(FieldId::vdmTrayField0), 1},
        {FieldNumber(FieldId::vdmTrayField1), 1},
        {FieldNumber(FieldId::vdmTrayField2), 1},
        {FieldNumber(FieldId::vdmTray1Paper), 9},
        {FieldNumber(FieldId::vdmTrayOrient0), 0},
        {FieldNumber(FieldId::vdmTray2Paper), 1},
        {FieldNumber(FieldId::vdmTrayOrient1), 1},
        {FieldNumber(FieldId::vdmTray3Paper), 1},
        {FieldNumber(FieldId::vdmTray1Media), 1},
        {FieldNumber(FieldId::vdmTray2Media), 2},
        {FieldNumber(FieldId::vdmTray3Media), 1},
        {FieldNumber(FieldId::vdmTrayLock0), 1},
        {FieldNumber(FieldId::vdmTrayLock1), 0},
        {FieldNumber(FieldId::vdmSourceOptionTypeDuplex), 1},
        {FieldNumber(FieldId::vdmOutputOptionTypeOutside), 1},
        {FieldNumber(FieldId::vdmSourceOptionTypeManual), 0},
        {FieldNumber(FieldId::vdmPrinterMemory), 512},
        {FieldNumber(FieldId::vdmMemoryType), 0},
        {FieldNumber(FieldId::vdmCoverDefTray), 1},
        {FieldNumber(FieldId::vdmMPDefTray), 3},
        {FieldNumber(FieldId::vdmReverseCoverDefTray), 2},
    };
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(GetItemValue(c, FieldIdOf(id)), value) << "field " << id;
    }
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmSystemVersion)), "SYS 1.02");
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmEmulationVersion)), "EMU 3.4");
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmOther)), "OTHER-X");
    EXPECT_EQ(GetWorkField710(c), 1);
    EXPECT_EQ(GetWorkField722(c), kBidiFuncCover | kBidiFuncMultiPurpose | kBidiFuncReverseCover);

    // Printer data holds the outcome; a later context finds it and does not ask the device again.
    EXPECT_EQ(Value(u"BidiFlag").bytes, gryn::test::Le(1, 4));
    EXPECT_EQ(Value(u"BidiFunc").bytes, gryn::test::Le(0x43, 1));
    EXPECT_EQ(Value(u"RAM").bytes, gryn::test::Le(512, 4));
    Device("fail open 2\n");
    SettingsContext* later = Create(CreateFlags::kModeFull);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(GetItemValue(later, FieldId::vdmPrinterMemory), 512u);
    EXPECT_EQ(ObtainDeviceInfoIfNeeded(later, 1), 1);
    EXPECT_EQ(GetWorkField710(later), 1);

    // The job's trays take the device's default trays.
    CopyDeviceDefaultTrays(c);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmCoverInputTray), 1u);        // vdmCoverInputTray
    EXPECT_EQ(GetItemValue(c, FieldId::vdmBackCoverInputTray), 1u);    // vdmBackCoverInputTray
    EXPECT_EQ(GetItemValue(c, FieldId::vdmMPInputTray), 3u);           // vdmMPInputTray
    EXPECT_EQ(GetItemValue(c, FieldId::vdmReverseCoverInputTray), 2u); // vdmReverseCoverInputTray
}

// The engine's own modules answer the query's events: the text checks want the full trays (21),
// the chapter module judges separator trays (8), takes their default trays (9) and resets the
// others to the tray of device code 3 (10). Trays: A4 with the cover bit; Letter with the
// multi-purpose bit; Legal with no medium, separator kind 1 and the reverse-cover bit; the manual
// feed (slot 27), locked, with Letter fed the other way and separator kinds 2 and 3; and device
// code 2, a tray of the regular map that the override map of this driver does not know.
TEST_F(DeviceQueryTest, FeatureModulesTakeTheSeparatorAndDefaultTrays) {
    InstallTextCheckModule();
    Device("model tallix Pro Q710\n"
           "tray 3 9 1 0x4\n"
           "tray 4 23 3 0x8\n"
           "tray 5 21 0 0x220\n"
           "tray 1 22 1 0xC1\n"
           "tray 2 9 1 0\n"
           "memory 262144\n");
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetItemValue(c, FieldId::vdmTrayField28, 1); // cleared by the query; device code 2 does not set it
    ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);

    const std::pair<std::uint16_t, std::uint64_t> expected[] = {
        {FieldNumber(FieldId::vdmTrayField0), 1},
        {FieldNumber(FieldId::vdmTrayField1), 1},
        {FieldNumber(FieldId::vdmTrayField2), 1},
        {FieldNumber(FieldId::vdmTrayField27), 1},
        {FieldNumber(FieldId::vdmTrayField28), 0},
        {FieldNumber(FieldId::vdmTray1Paper), 9},
        {FieldNumber(FieldId::vdmTray2Paper), 1},
        {FieldNumber(FieldId::vdmTray3Paper), 5},
        {FieldNumber(FieldId::vdmTray28PaperManual), 1},
        {FieldNumber(FieldId::vdmTrayOrient27), 1},
        {FieldNumber(FieldId::vdmTray3Media), 1},
        {FieldNumber(FieldId::vdmTrayLock27), 1},
        {FieldNumber(FieldId::vdmCoverDefTray), 1},        // device code 3
        {FieldNumber(FieldId::vdmMPDefTray), 3},           // device code 4
        {FieldNumber(FieldId::vdmReverseCoverDefTray), 2}, // device code 5
        {FieldNumber(FieldId::vdmChapterDefTray1), 2},     // the Legal tray, kind 1
        {FieldNumber(FieldId::vdmChapterDefTray2), 4},     // the manual feed: its first kind is 2
        {FieldNumber(FieldId::vdmChapterDefTray3), 1}, // no tray of kind 3 first: the tray of device code 3
        {FieldNumber(FieldId::vdmTrayChapterSep1), 1u << 2},
        {FieldNumber(FieldId::vdmTrayChapterSep2), 0}, // slot 27 lies beyond the 16 slots of the mask field
        {FieldNumber(FieldId::vdmTrayChapterSep3), 0},
    };
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(GetItemValue(c, FieldIdOf(id)), value) << "field " << id;
    }
    // Kinds 2 and 3 are found on the manual feed although their masks cannot hold its slot.
    EXPECT_EQ(GetWorkField722(c), kBidiFuncCover | kBidiFuncMultiPurpose | kBidiFuncReverseCover |
                                      kBidiFuncChapter1 | kBidiFuncChapter2 | kBidiFuncChapter3);
    EXPECT_EQ(Value(u"BidiFunc").bytes, gryn::test::Le(0x5F, 1));
}

TEST_F(DeviceQueryTest, PlainUsersQueryLandsInTheCommonIniAndAnAdministratorPromotesIt) {
    Device(kDevice);
    AsAdministrator(false);
    SettingsContext* user = Create(CreateFlags::kModeFull);
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(RunDeviceQuery(user, nullptr, DeviceQueryFlags::kQuiet), 1);
    EXPECT_FALSE(Value(u"BidiFlag").found);
    EXPECT_FALSE(Value(u"RAM").found);
    const std::string ini = CommonIni();
    EXPECT_NE(ini.find("[GRYN Test Printer]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BidiFlag=1"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BidiFunc=67"), std::string::npos) << ini;
    EXPECT_NE(ini.find("vdmPrinterMemory=512"), std::string::npos) << ini;
    // Another plain user's context sees the device information through the INI.
    SettingsContext* again = Create(CreateFlags::kModeFull);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetItemValue(again, FieldId::vdmPrinterMemory), 512u);
    EXPECT_EQ(ObtainDeviceInfoIfNeeded(again, 0), 1);

    AsAdministrator(true);
    SettingsContext* admin = Create(CreateFlags::kModeFull);
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(GetItemValue(admin, FieldId::vdmPrinterMemory), 512u);
    EXPECT_EQ(Value(u"BidiFlag").bytes, gryn::test::Le(1, 4));
    EXPECT_EQ(Value(u"RAM").bytes, gryn::test::Le(512, 4));
    EXPECT_EQ(CommonIni().find("[GRYN Test Printer]"), std::string::npos) << CommonIni();
}

// Devices that fail or answer what does not fit: the query answers 0 and area 2 stays as it was,
// or answers 1 with only checked values written; nothing reads past a buffer (ASan watches).
TEST_F(DeviceQueryTest, FailingDevicesChangeNothing) {
    struct Case {
        const char* name;
        std::string device;
        DWORD apiError; // the driver API's last error afterwards (7 for none recorded)
    };
    const std::string base = kDevice;
    const Case cases[] = {
        {"no device file", "", 200},
        {"open times out", base + "timeout open\n", 200},
        {"open out of memory", base + "fail open 14\n", 201},
        {"initializer fails", base + "fail init 1\n", 7},
        {"model name fails", base + "fail modelname 10\n", 202},
        {"query handle refused", base + "fail openquery 55\n", 200},
        {"another model", "model tallix Pro Q999\ntray 3 9 1 0\n", 7},
        {"model name longer than its buffer", "model tallix Pro Q710 with a far too long model name\n", 7},
        {"tray schema larger than any buffer", base + "size 1 0x7FFFFFFF\n", 7},
        {"options fail after the trays", base + "size 2 100000\n", 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (!k.device.empty()) {
            Device(k.device);
        } else {
            std::remove((machine.Root() + "/pv4man64.txt").c_str());
        }
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        DrvApiBlock block{7};
        c->work->driverApi = &block;
        SetWorkField710(c, 1);
        const std::vector<BYTE> before = Area2(c);
        EXPECT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 0);
        EXPECT_EQ(GetWorkField710(c), 0);
        EXPECT_TRUE(Area2(c) == before);
        EXPECT_EQ(block.lastError, k.apiError);
        EXPECT_FALSE(Value(u"BidiFlag").found);
        c->work->driverApi = nullptr;
    }
}

TEST_F(DeviceQueryTest, HostileAnswersAreCutToWhatFits) {
    std::string device = "model tallix Pro Q710\n"
                         "system " +
                         std::string(300, 'S') +
                         "\n"
                         "emulation EMU\x01\x02\n"
                         "other " +
                         std::string(100, 'O') +
                         "\n"
                         "memory 999999\n"
                         "memorytype 7\n"
                         "count 1 100000\n"
                         "count 20 100000\n"
                         "count 2 -5\n"
                         "option 1\n";
    // Forty trays, most with codes no map knows; the schema claims far more entries still.
    for (int i = 0; i < 40; ++i) {
        const int code = i == 0 ? 3 : (i % 2 ? 3 + i : 900 + i);
        device += "tray " + std::to_string(code) + " 12345 999 0xFFFFFFFF\n";
    }
    Device(device);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    const std::uint64_t memoryBefore = GetItemValue(c, FieldId::vdmPrinterMemory);
    ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmSystemVersion)), std::string(15, 'S'));
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmEmulationVersion)), ""); // control characters: not taken
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmOther)), std::string(32, 'O'));
    EXPECT_EQ(GetItemValue(c, FieldId::vdmMemoryType), 1u);              // an unknown memory kind
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrinterMemory), memoryBefore); // a size the model does not offer
    EXPECT_EQ(GetItemValue(c, FieldId::vdmSourceOptionTypeDuplex), 0u);  // a negative count delivers nothing
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayField0), 1u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Paper), 0u); // an unknown paper code
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTray1Media), 1u); // an unknown medium: plain paper
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayLock0), 1u);
}

// The channel's items: the memory kind decides vdmMemoryType; answered with no data it also ends
// the channel, so the emulation version and the other text are not asked.
TEST_F(DeviceQueryTest, TheMemoryKindAndTheChannelTexts) {
    const std::string base = "model tallix Pro Q710\n"
                             "tray 3 9 1 0x5\n"
                             "emulation EMU 3.4\n"
                             "other OTHER-X\n";
    struct Case {
        const char* name;
        std::string device;
        std::uint64_t memoryType;
        bool textsRead;
    } const kCases[] = {
        {"kind 2", base + "memorytype 2\n", 0, true},
        {"kind 1", base + "memorytype 1\n", 1, true},
        {"kind 7", base + "memorytype 7\n", 1, true},
        {"no data", base, 1, false},
        {"the item fails: kind as it was", base + "memorytype 2\nfail item258 5\n", 9, true},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.name);
        Device(k.device);
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        SetItemValue(c, FieldId::vdmMemoryType, 9);
        SetFieldText(c, FieldId::vdmEmulationVersion, u"E0");
        SetFieldText(c, FieldId::vdmOther, u"O0");
        ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmMemoryType), k.memoryType);
        EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmEmulationVersion)), k.textsRead ? "EMU 3.4" : "E0");
        EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmOther)), k.textsRead ? "OTHER-X" : "O0");
    }
}

// Queries one after another on one thread: a schema that reports more bytes than it delivers
// reads zeros past them, whatever earlier answers held (here option codes that are also tray
// codes).
TEST_F(DeviceQueryTest, ASchemaShortOfItsReportedSizeReadsZerosAfterLongerAnswers) {
    const std::string full = "model tallix Pro Q710\n"
                             "tray 3 9 1 0x5\ntray 4 22 3 0x8\ntray 5 23 0 0x204\n"
                             "option 3\noption 4\noption 5\n";
    const std::string shortTrays = "model tallix Pro Q710\n"
                                   "tray 3 9 1 0x5\n"
                                   "size 1 12\ncount 1 3\n";
    for (const std::string& device : {full, shortTrays, full, shortTrays}) {
        Device(device);
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);
        const std::uint64_t more = device == full ? 1 : 0;
        EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayField0), 1u);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayField1), more);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmTrayField2), more);
    }
}

// A query of the versions alone reads the two version texts and remembers its success, but stores
// none of the device items of area 2.
TEST_F(DeviceQueryTest, AVersionsOnlyQueryStoresNoDeviceItems) {
    Device(kDevice);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(Value(u"RAM").found);
    SetItemValue(c, FieldId::vdmPrinterMemory, 512); // not the model's default: a save writes it
    ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kVersionsOnly), 1);
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmSystemVersion)), "SYS 1.02");
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmEmulationVersion)), "EMU 3.4");
    EXPECT_EQ(Value(u"BidiFlag").bytes, gryn::test::Le(1, 4));
    EXPECT_FALSE(Value(u"RAM").found);
    // The full query stores them.
    ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);
    EXPECT_EQ(Value(u"RAM").bytes, gryn::test::Le(512, 4));
}

// The device's custom media are read only for a model whose capability word holds the custom media
// capability; a word with only another bit leaves them as they were.
TEST_F(DeviceQueryTest, CustomMediaOfAModelWithTheCapability) {
    // The driver's feature bits with bit 12 turned on, which custom media need besides bit 11.
    const gryn::test::FeatureMaskScope mask(gryn::test::DriverMaskWith({12}));
    Device(std::string(kDevice) + "media 3 128 Heavy A\nmedia 999 0 Coated B\n");
    struct Case {
        std::uint64_t word;
        bool read;
    } const kCases[] = {
        {0, false},
        {2, false},
        {kCustomMediaCapability, true},
        {kCustomMediaCapability | 2, true},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.word);
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        c->work->modelCapability = k.word;
        SetItemValue(c, FieldId::wdmCustomMediaDataNum, 5);
        ASSERT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kWithImage), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::wdmCustomMediaDataNum), k.read ? 2u : 5u);
        EXPECT_EQ(Text(c, FieldNumber(FieldId::wdmCustomMedia1Name)), k.read ? "Heavy A" : "");
        EXPECT_EQ(Text(c, FieldNumber(FieldId::wdmCustomMedia2Name)), k.read ? "Coated B" : "");
        if (k.read) {
            EXPECT_EQ(GetItemValue(c, FieldId::wdmCustomMedia1Quot), 2u);
            EXPECT_EQ(GetItemValue(c, FieldId::wdmMedia1NameCharSet), 128u);
            EXPECT_EQ(GetItemValue(c, FieldId::wdmCustomMedia2Quot), 1u); // a code no map knows: plain paper
        }
    }
}

TEST_F(DeviceQueryTest, ModelInisDecideWhichDevicesAreAsked) {
    Device(kDevice);
    const std::u16string modelIni = machine.DriverFolder() + u"PRNDV172.ini";
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    const std::u16string ini(IniPathOf(c));
    // A list of models that holds the device's, then one that does not.
    ASSERT_TRUE(
        IniWriteString(u"Models1", u"KESMO tallix Pro Q710 GRYN", u"tallix Pro Q700", modelIni.c_str()));
    ASSERT_TRUE(
        IniWriteString(u"Models2", u"KESMO tallix Pro Q710 GRYN", u"tallix Pro Q710", modelIni.c_str()));
    EXPECT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kNone), 1);
    ASSERT_TRUE(IniWriteString(u"Models2", nullptr, nullptr, modelIni.c_str()));
    EXPECT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kNone), 0);
    // A model that is not bidi capable is never asked, and that is no failure.
    ASSERT_TRUE(IniWriteString(u"us", u"bIsBIDISupportForGRYN", u"0", ini.c_str()));
    EXPECT_EQ(RunDeviceQuery(c, nullptr, DeviceQueryFlags::kNone), 1);
    EXPECT_EQ(GetWorkField710(c), 0);
    EXPECT_EQ(SetDeviceInfoFlagFromModel(c), 1);
    EXPECT_EQ(GetWorkField710(c), 0);
}

TEST_F(DeviceQueryTest, TwoThreadsQueryAtOnce) {
    Device(kDevice);
    SettingsContext* a = Create(CreateFlags::kModeFull);
    SettingsContext* b = Create(CreateFlags::kModeFull);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    int okA = 0;
    int okB = 0;
    auto run = [](SettingsContext* c, int* ok) {
        for (int i = 0; i < 10; ++i) {
            *ok += RunDeviceQuery(c, nullptr, DeviceQueryFlags::kVersionsOnly);
        }
    };
    std::thread first(run, a, &okA);
    std::thread second(run, b, &okB);
    first.join();
    second.join();
    EXPECT_EQ(okA, 10);
    EXPECT_EQ(okB, 10);
    EXPECT_EQ(Text(a, FieldNumber(FieldId::vdmSystemVersion)), "SYS 1.02");
    EXPECT_EQ(Text(b, FieldNumber(FieldId::vdmEmulationVersion)), "EMU 3.4");
}

TEST(DeviceCodesTest, TraysDefaultsAndErrors) {
    EXPECT_EQ(MapTrayCode(3), 1);
    EXPECT_EQ(MapTrayCode(1), 4);
    EXPECT_EQ(MapTrayCode(7), 261); // the override map, not the regular map's 11
    // The override map stands for the whole regular map: its other codes name no tray.
    for (const std::int32_t code : {2, 8, 9, 11, 12, 70, 101, 999}) {
        EXPECT_EQ(MapTrayCode(code), 0) << code;
    }
    const std::int32_t coverTrays[] = {0, 5, 3};
    EXPECT_EQ(SelectDefaultTrayCode(coverTrays, 3), 3);
    const std::int32_t unlisted[] = {99, 0};
    EXPECT_EQ(SelectDefaultTrayCode(unlisted, 2), 0);
    const std::int32_t tie[] = {101, 101};
    EXPECT_EQ(SelectDefaultTrayCode(tie, 2), 101);
    const std::pair<DWORD, DWORD> errors[] = {{14, 201}, {56, 201}, {10, 202}, {102, 0}, {31, 200}, {5, 200}};
    for (const auto& [code, result] : errors) {
        EXPECT_EQ(MapBidiError(code), result) << code;
    }
}

// The first row of the code in map order, up to the first row of value 0: what a look-up answers.
bool ScanForCode(const DeviceCodeRow* map, std::int32_t code, std::int32_t* value) {
    for (const DeviceCodeRow* row = map; row->value != 0; ++row) {
        if (row->code == code) {
            *value = row->value;
            return true;
        }
    }
    return false;
}

TEST(DeviceCodesTest, EveryMapAnswersWithTheFirstRowOfTheCode) {
    // A map of the caller's own, with a code twice and rows after a row of value 0.
    const DeviceCodeRow own[] = {{5, 20}, {6, 10}, {7, 20}, {0, 30}, {8, 30}, {0, 0}};
    const DeviceCodeRow* const maps[] = {own,
                                         GetOptionCodeMap(),
                                         GetTrayFieldCodeMap(),
                                         GetTrayOrientCodeMap(),
                                         GetTrayPaperCodeMap(),
                                         GetTrayMediaCodeMap(),
                                         GetTrayLockCodeMap(),
                                         GetTrayBinCodeMap(),
                                         GetTrayFieldCodeMapOverride(),
                                         GetTrayOrientCodeMapOverride(),
                                         GetTrayPaperCodeMapOverride(),
                                         GetTrayMediaCodeMapOverride(),
                                         GetTrayLockCodeMapOverride(),
                                         GetTrayBinCodeMapOverride(),
                                         GetPaperCodeMap(),
                                         GetPaperCodeMapRotated(),
                                         GetMediaCodeMap()};
    for (const DeviceCodeRow* map : maps) {
        std::vector<std::int32_t> codes = {INT32_MIN, -1, 0, INT32_MAX};
        for (const DeviceCodeRow* row = map; row->value != 0 || row->code != 0; ++row) {
            codes.insert(codes.end(), {row->code - 1, row->code, row->code + 1});
        }
        for (const std::int32_t code : codes) {
            std::int32_t expected = -7;
            std::int32_t got = -7;
            const bool found = ScanForCode(map, code, &expected);
            EXPECT_EQ(LookupDeviceCode(map, code, &got), found) << code;
            EXPECT_EQ(got, expected) << code;
        }
    }
    std::int32_t value = 0;
    EXPECT_TRUE(LookupDeviceCode(own, 20, &value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(LookupDeviceCode(own, 30, &value)) << "past the row of value 0";
    EXPECT_FALSE(LookupDeviceCode(nullptr, 20, &value));
    EXPECT_FALSE(LookupDeviceCode(own, 20, nullptr));
}

} // namespace
