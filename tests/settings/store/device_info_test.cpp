// The reloads of the stored settings (new contexts, the devmode merge, the reload kinds) and the
// copy of printer data values from the terminal-server status service.
#include "settings/store/device_info.h"

#include "store_fixture.h"

#include "settings/core/devmode.h"
#include "settings/store/persistent_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;
using DeviceInfoTest = StoreTest;

// The INI section the test printer's settings are read from. Lines written under another section
// would not reach the context.
constexpr WCHAR kSection[] = u"GRYN Test Printer";
// Item numbers as GetItemValue and SetItemValue take them, while the stores use the names as text.
// In these tests PrnMethod, FrontFunc and ChapterMax come from the INI, Tray1Paper and Logging
// from printer data.
constexpr std::uint16_t kPrnMethod = 209;
constexpr std::uint16_t kFrontFunc = 348;
constexpr std::uint16_t kChapterMax = 994;
constexpr std::uint16_t kTray1Paper = 10175;
constexpr std::uint16_t kLogging = 10275;

// A status service of the test: the server's printer data by value name, and what it was asked.
struct FakeService {
    std::map<std::string, Bytes> values;
    // A nonzero value makes the size call fail, and failData does the same for the data call, so
    // each step can fail alone.
    std::int32_t failSize = 0;
    std::int32_t failData = 0;
    std::string key;
    std::string value;
    std::u16string printerName;
    std::uint64_t connection = 0;
    BYTE connectionByte = 0;
};
// The service's entry points are plain functions with no argument for test state, so they share
// this object. A test that uses it resets it first, or it would see the values and failures of an
// earlier test.
FakeService g_service;

std::int32_t ServiceSize(std::uint64_t connection, BYTE connectionByte, LPCWSTR printerName, const char* key,
                         const char* value, DWORD* size) {
    // The arguments are recorded before the lookup, so they can be checked even for a call that
    // fails.
    g_service.connection = connection;
    g_service.connectionByte = connectionByte;
    g_service.printerName = printerName;
    g_service.key = key;
    g_service.value = value;
    auto found = g_service.values.find(value);
    // A name the service does not have fails like a planted failure: a nonzero answer, with the
    // size left unset.
    if (g_service.failSize || found == g_service.values.end()) {
        return 5;
    }
    *size = static_cast<DWORD>(found->second.size());
    return 0;
}

std::int32_t ServiceData(std::uint64_t, BYTE, LPCWSTR, const char*, const char* value, DWORD size,
                         BYTE* buffer) {
    // Throws for an unknown name, so this relies on the size call having succeeded for the same
    // name first.
    const Bytes& data = g_service.values.at(value);
    // The size has to be exactly the one the size call reported; a larger buffer is refused too.
    if (g_service.failData || size != data.size()) {
        return 6;
    }
    std::memcpy(buffer, data.data(), size);
    return 0;
}

CommonDriverApi ServiceBlock() {
    CommonDriverApi block{};
    // Wider than 32 bits, so a connection cut to 32 bits on its way to the service would show.
    block.connection = 0x1234567890;
    block.connectionByte = 3;
    std::u16string name = u"\\\\server\\GRYN";
    // The terminator is copied as well: 13 characters and the zero make 28 bytes.
    std::memcpy(block.printerName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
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
    EXPECT_EQ(g_service.printerName, u"\\\\server\\GRYN");
    EXPECT_EQ(g_service.connection, 0x1234567890u);
    EXPECT_EQ(g_service.connectionByte, 3);
    // ServiceBlock leaves keyName empty, so the copy itself has filled it in.
    EXPECT_EQ(std::string(block.keyName), "PrinterDriverData");
    EXPECT_EQ(Bytes(buffer, buffer + 2), Le(0x0B, 2));
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 2u);
    // Besides filling the buffer, the copy writes the value to the local printer data.
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(0x0B, 2));

    // Another size, a failing service, or no block: nothing is kept.
    g_service.values["Tray2Paper"] = Le(0x0C, 4);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray2Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    EXPECT_FALSE(Value(u"Tray2Paper").found);
    // The service has this value in the right size, so the failures that follow come from the
    // planted flags alone.
    g_service.values["Tray3Paper"] = Le(0x0D, 2);
    g_service.failData = 1;
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    // Cleared before the size failure is planted, so that each call meets one failure only.
    g_service.failData = 0;
    g_service.failSize = 1;
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 0);
    EXPECT_FALSE(Value(u"Tray3Paper").found);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, nullptr), 0);
    // A block without entry points is treated like no block.
    CommonDriverApi empty{};
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &empty), 0);

    // A user who may not write printer data still gets the value.
    g_service.failSize = 0;
    AsAdministrator(false);
    EXPECT_EQ(CopyPrinterDataValue(printer, u"Tray3Paper", &type, buffer, 2, &size, REG_BINARY, &block), 1);
    EXPECT_EQ(Bytes(buffer, buffer + 2), Le(0x0D, 2));
    EXPECT_FALSE(Value(u"Tray3Paper").found);
}

TEST_F(DeviceInfoTest, TheLoaderFetchesPrinterDataThroughTheServiceBlock) {
    g_service = {};
    g_service.values["Tray1Paper"] = Le(0x0B, 2);
    g_service.values["Logging"] = Le(3, 4);
    CommonDriverApi block = ServiceBlock();
    // Mode 2 does not load stored settings at creation, so the values checked below can come only
    // from the explicit load.
    SettingsContext* c = Create(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(LoadPersistentSettings(printer, c, kArea2, kPersistServiceBlock, &block), 1);
    EXPECT_EQ(GetItemValue(c, kTray1Paper), 0x0Bu);
    EXPECT_EQ(GetItemValue(c, kLogging), 3u);
    // The type kept locally follows the item: the four-byte Logging is stored as a number, the
    // two-byte Tray1Paper as binary.
    EXPECT_EQ(Value(u"Logging").type, REG_DWORD);
    EXPECT_EQ(Value(u"Tray1Paper").type, REG_BINARY);
}

TEST_F(DeviceInfoTest, NewContextsReloadInMode0OrOnRequest) {
    {
        // This context serves only to find the INI path. The stored values have to be in place
        // before the contexts of the cases are created.
        SettingsContext* c = Create(2);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"2", IniPath(c).c_str()));
        PutValue(u"Logging", REG_DWORD, Le(9, 4));
    }
    struct Case {
        std::uint16_t flags;
        bool reloaded;
    } const kCases[] = {{0, true}, {1, false}, {1 | kCreateReloadStored, true}, {2, false}, {3, false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.flags);
        SettingsContext* c = Create(k.flags);
        ASSERT_NE(c, nullptr);
        // Compares two truth values, so a case that must not reload fails if the stored 9 turns up
        // anyway.
        EXPECT_EQ(GetItemValue(c, kLogging) == 9u, k.reloaded);
        // A creation of mode 1 loads printer data but not the INI.
        EXPECT_EQ(GetItemValue(c, kPrnMethod) == 2u, k.reloaded && (k.flags & kCreateModeMask) != 1);
    }
}

TEST_F(DeviceInfoTest, TheReloadKindsChooseTheAreas) {
    SettingsContext* c = Create(2);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"2", IniPath(c).c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ChapterMax", u"5", IniPath(c).c_str()));
    PutValue(u"Logging", REG_DWORD, Le(9, 4));
    struct Case {
        int kind;
        bool devmodeIni;
        bool area3Ini;
        bool printerData;
    } const kCases[] = {{kReloadAll, true, true, true},
                        {kReloadAreas3And1, true, true, false},
                        {kReloadArea2, false, false, true},
                        {0, false, false, false},
                        {3, false, false, false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.kind);
        // 7, 77 and 99 differ from the stored 2, 5 and 9, so each item tells whether its source
        // was read. They are set again for every case because the reload before may have replaced
        // them.
        SetItemValue(c, kPrnMethod, 7);
        SetItemValue(c, kChapterMax, 77);
        SetItemValue(c, kLogging, 99);
        // A kind that is not known, such as 0 or 3, reloads nothing and still answers 1.
        EXPECT_EQ(ReloadPersistentSettings(printer, k.kind, c), 1);
        EXPECT_EQ(GetItemValue(c, kPrnMethod), k.devmodeIni ? 2u : 7u);
        EXPECT_EQ(GetItemValue(c, kChapterMax), k.area3Ini ? 5u : 77u);
        EXPECT_EQ(GetItemValue(c, kLogging), k.printerData ? 9u : 99u);
    }
    EXPECT_EQ(RefreshAfterDeviceQuery(nullptr), 1);
}

TEST_F(DeviceInfoTest, TheDevmodeMergeReloadsTheDevmodeAreaFromTheIni) {
    SettingsContext* c = Create(2);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(IniWriteString(kSection, u"FrontFunc", u"5", IniPath(c).c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ChapterMax", u"5", IniPath(c).c_str()));
    SetItemValue(c, kFrontFunc, 7);
    SetItemValue(c, kChapterMax, 77);
    // No incoming devmode is given, so a changed item can only be the work of the reload flag.
    ASSERT_EQ(DevmodeMerge(c, nullptr, 0, kMergeDevmode | kMergeReloadGroup), 1);
    EXPECT_EQ(GetItemValue(c, kFrontFunc), 5u);
    // The INI holds 5 for this item too, but it lies outside the devmode area, so the merge leaves
    // the 77 in place.
    EXPECT_EQ(GetItemValue(c, kChapterMax), 77u);
}

} // namespace
