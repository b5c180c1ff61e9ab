// The device items and their ranges: which settings a device query produces, and which values
// each may take when it comes back from the shared INI.
#include "settings/store/device/device_items.h"

#include "store_fixture.h"

#include <gtest/gtest.h>

namespace {

using DeviceItemsTest = gryn::test::StoreTest;

TEST_F(DeviceItemsTest, OnlyWhatADeviceQueryProducesIsADeviceItem) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    struct Case {
        std::uint16_t id;
        int item;
    } const kCases[] = {
        {10001, 0}, {10003, 0}, {10005, 0}, {10011, 0}, // log codes, font lists
        {10012, 1}, {10013, 1}, {10014, 1}, {10109, 1}, // memory, options
        {10110, 0},                                     // vdm1StepOptionNum
        {10111, 1}, {10174, 1}, {10175, 1}, {10238, 1}, // trays
        {10239, 0}, {10270, 0}, {10271, 1}, {10272, 1}, // tray locks, versions
        {10273, 0}, {10274, 1}, {10275, 0},             // user code, vdmOther, logging
        {10276, 1}, {10280, 1}, {10281, 0}, {10284, 0}, // default trays, gamma
        {10285, 1}, {10288, 1}, {10289, 0},             // separator masks, reverse cover, counter
        {10290, 1}, {10353, 1}, {10354, 0}, {10385, 0}, // options, printer functions
        {10386, 0}, {10418, 0}, {10433, 0}, {10434, 0}, // setting locks
        {1495, 0},  {1543, 0},  {8, 0},     {722, 0},   // custom media, others
    };
    for (const Case& k : kCases) {
        EXPECT_EQ(IsDeviceItem(FindField(c, FieldIdOf(k.id))), k.item) << k.id;
    }
    EXPECT_EQ(IsDeviceItem(nullptr), 0);
}

TEST_F(DeviceItemsTest, EachDeviceItemTakesOnlyTheValuesOfItsRange) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    struct Case {
        std::uint16_t id;
        std::int64_t value;
        int allowed;
    } const kCases[] = {
        {10012, 512, 1}, {10012, 768, 1},    {10012, 500, 0},   {10012, 0, 0},     // memory: the map
        {10013, 1, 1},   {10013, 2, 0},      {10014, 1, 1},     {10014, -1, 0},    // flags
        {10113, 0, 1},   {10250, 1, 0},      {10250, 0, 0},                        // trays; no locks
        {10175, 0, 1},   {10175, 8, 1},      {10175, 9999, 0},  {10175, 70000, 0}, // tray paper
        {10180, 8, 0},                                                             // unmapped tray
        {10207, 0, 1},   {10207, 260, 1},    {10230, 264, 1},   {10207, 7777, 0},  // media
        {10276, 0, 1},   {10276, 3, 1},      {10288, 298, 1},   {10276, 7, 0},     // default trays
        {10276, -3, 0},  {10285, -32768, 1}, {10287, 32767, 1}, {10286, 32768, 0}, // masks
        {10271, 1, 0},   {10275, 1, 0},      {10419, 0, 0},                        // text, others
    };
    for (const Case& k : kCases) {
        EXPECT_EQ(IsDeviceItemValueAllowed(c, FindField(c, FieldIdOf(k.id)), k.value), k.allowed)
            << k.id << " = " << k.value;
    }
    EXPECT_EQ(IsDeviceItemValueAllowed(nullptr, FindField(c, FieldId::vdmMemoryType), 1), 0);
}

TEST_F(DeviceItemsTest, TextItemsTakePrintableTextsThatFitWithTheirTerminator) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(c, nullptr);
    const FieldDescriptor* version = FindField(c, FieldId::vdmSystemVersion); // 16 bytes
    const FieldDescriptor* other = FindField(c, FieldId::vdmOther);           // 33 bytes
    EXPECT_EQ(IsDeviceItemTextAllowed(version, u"SV 1.02"), 1);
    EXPECT_EQ(IsDeviceItemTextAllowed(version, u""), 1);
    EXPECT_EQ(IsDeviceItemTextAllowed(version, u"123456789012345"), 1);
    EXPECT_EQ(IsDeviceItemTextAllowed(version, u"1234567890123456"), 0);
    EXPECT_EQ(IsDeviceItemTextAllowed(other, u"tab\there"), 0);
    EXPECT_EQ(IsDeviceItemTextAllowed(other, u"del\x7F"), 0);
    EXPECT_EQ(IsDeviceItemTextAllowed(other, nullptr), 0);
    EXPECT_EQ(IsDeviceItemTextAllowed(FindField(c, FieldId::vdmDllLogCode), u"1234"), 0);
    EXPECT_EQ(IsDeviceTextItem(version), 1);
    EXPECT_EQ(IsDeviceTextItem(FindField(c, FieldId::vdmPrinterMemory)), 0);
}

} // namespace
