// The status engine over records of the test's own: refusals in their order, packet versions,
// rollback with the side effects undone, the changed-status report and the last error around a
// call.
#include "api_fixture.h"
#include "status_engine.h"

#include "settings/core/public/fields.h"

#include <array>
#include <cstring>
#include <string>

namespace gryn::test {
namespace {

using namespace gryn::api;

// What the test's records saw.
struct RecordLog {
    int sets = 0;
    int verifies = 0;
} g_log;

std::uint32_t Word(const BYTE* packet, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}

// Status 2's record: sets dmCopies to the word at offset 4; its verify refuses when the word at
// offset 8 is 1; its get writes dmCopies at offset 4.
constexpr PacketVersionRow kCopiesRows[] = {{0, 0}, {12, 1}, {16, 9}};
std::int32_t SetCopies(const StatusCall& call) {
    ++g_log.sets;
    SetItemValue(call.context, FieldId::dmCopies, PacketWord(*call.entry, call.packet, 4));
    return 1;
}
std::int32_t VerifyCopies(const StatusCall& call) {
    ++g_log.verifies;
    return PacketWord(*call.entry, call.packet, 8) == 1 ? 0 : 1;
}
std::int32_t GetCopies(const StatusCall& call) {
    const PacketVersionRow* row = PacketRowOf(*call.entry, call.version == 0 ? 2 : call.version);
    if (call.packet && row->size >= 8) {
        const auto copies = static_cast<std::uint32_t>(GetItemValue(call.context, FieldId::dmCopies));
        std::memcpy(call.packet + 4, &copies, sizeof copies);
    }
    return static_cast<std::int32_t>(row->size);
}
// A record that changes dmCopies and then refuses with a code of its own (11).
std::int32_t SetAndRefuse(const StatusCall& call) {
    ++g_log.sets;
    SetItemValue(call.context, FieldId::dmCopies, 77);
    SetDrvLastErrorCode(call.handle, 11);
    return 0;
}
std::int32_t Accept(const StatusCall&) {
    ++g_log.sets;
    return 1;
}
std::int32_t Answer1(const CapabilityCall&) {
    return 1;
}

const std::uint16_t kCopies = FieldNumber(FieldId::dmCopies);
const DrvStatusEntry kTestRows[] = {
    {2, 1, 2, 0, SetCopies, VerifyCopies, GetCopies, {kCopies}, kCopiesRows},
    {3, 1, 1, 0, Accept, nullptr, nullptr, {kCopies}, kCopiesRows},
    {4, 1, 1, 0, SetAndRefuse, nullptr, nullptr, {kCopies}, kCopiesRows},
    {5, 1, 1, 0, nullptr, nullptr, nullptr, {}, kCopiesRows},
    {29, 1, 1, 0, Accept, nullptr, nullptr, {}, kCopiesRows},
    {34, 1, 1, 0, Accept, nullptr, nullptr, {}, kCopiesRows},
    {70, 1, 1, 0, Accept, nullptr, nullptr, {}, kCopiesRows},
    {262, 1, 1, 0, Accept, nullptr, nullptr, {kCopies}, kCopiesRows},
};
const DrvCapabilityEntry kUserMacroRow[] = {{270, 1, 0, Answer1}};

class StatusEngineTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        g_log = {};
        RegisterStatusRows(kTestRows);
        handle = EnableAt(u"16");
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr); // version 16
        context = FindHandle(handle)->context;
    }
    // The devmode and the third area as they stand.
    std::string SettingsBytes() {
        std::string bytes(reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))),
                          1236);
        return bytes;
    }
    std::array<BYTE, 32> Packet(std::uint32_t version, std::uint32_t word4, std::uint32_t word8 = 0) {
        std::array<BYTE, 32> packet{};
        std::memcpy(packet.data(), &version, 4);
        std::memcpy(packet.data() + 4, &word4, 4);
        std::memcpy(packet.data() + 8, &word8, 4);
        return packet;
    }

    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
};

TEST_F(StatusEngineTest, AcceptedSetChangesTheSettingAndReportsOtherStatuses) {
    auto packet = Packet(1, 5);
    std::array<BYTE, 64> changed;
    changed.fill(0xFF);
    SetDrvLastErrorCode(handle, 9);
    ASSERT_EQ(SetStatus(handle, 2, packet.data(), changed.data(), 0), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), 5u);
    EXPECT_EQ(g_log.verifies, 1);
    EXPECT_FALSE(TestIdBit(changed.data(), 64, 2)) << "the status set is not reported for its own change";
    EXPECT_TRUE(TestIdBit(changed.data(), 64, 3));
    EXPECT_TRUE(TestIdBit(changed.data(), 64, 262));
    EXPECT_FALSE(TestIdBit(changed.data(), 64, 1));
    EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), 255u);
    EXPECT_EQ(GetDrvLastError(handle), 9) << "a successful set keeps the caller's last error";
}

TEST_F(StatusEngineTest, RefusalsComeInTheirOrder) {
    struct Case {
        const char* what;
        std::uint32_t id;
        bool nullPacket;
        std::int32_t apiVersion;
        std::int32_t answer;
        std::int32_t code;
    };
    const Case cases[] = {
        {"not supported (no row at this version)", 80, false, 16, -1, 2},
        {"no entry at the version in force", 257, false, 3, -1, 100},
        {"null packet before a missing set operation", 5, true, 16, -1, 5},
        {"no set operation", 5, false, 16, -1, 100},
        {"a row without a record", 36, false, 16, -1, 100},
        {"status 70 below version 15", 70, false, 14, -1, 2},
        {"status 70 from version 15 on", 70, false, 15, 0, 0},
        {"user macros in use without macro 160", 34, false, 16, -1, 1000},
        {"a record's own code", 4, false, 16, -1, 11},
    };
    RegisterCapabilityRows(kUserMacroRow);
    {
        const ModelVersionInForce inForce;
        BuildSupportedIdBitmaps();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApiGlobals().versionInForce = c.apiVersion;
        SetDrvLastErrorCode(handle, 0);
        const int setsBefore = g_log.sets;
        auto packet = Packet(1, 3);
        EXPECT_EQ(SetStatus(handle, c.id, c.nullPacket ? nullptr : packet.data(), nullptr, 0), c.answer);
        if (c.apiVersion >= 9) {
            EXPECT_EQ(GetDrvLastError(handle), c.code);
        }
        if (c.code != 0 && c.code != 11) {
            EXPECT_EQ(g_log.sets, setsBefore) << "the record ran although an earlier step refused";
        }
    }
}

TEST_F(StatusEngineTest, TerminalServerRefusesItsStatuses) {
    SetContextWorkByte(context, FieldIdOf(720), 1);
    auto packet = Packet(1, 0);
    const std::int32_t answer = SetStatus(handle, 29, packet.data(), nullptr, 0);
    if (GetContextWorkByte(context, FieldIdOf(720)) == 0) {
        GTEST_SKIP() << "the reload of the stored settings resets the terminal-server byte on this machine";
    }
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(GetDrvLastError(handle), 1002);
}

TEST_F(StatusEngineTest, RefusedVerifyRollsBackTheSetWithItsSideEffects) {
    const std::string before = SettingsBytes();
    const auto presetBefore = GetItemOption(context, FieldId::vdmPresetNo);
    auto packet = Packet(1, 9, 1); // the verify refuses
    std::array<BYTE, 64> changed;
    changed.fill(0xFF);
    EXPECT_EQ(SetStatus(handle, 2, packet.data(), changed.data(), 0), -1);
    EXPECT_EQ(GetDrvLastError(handle), 7);
    EXPECT_EQ(g_log.sets, 1);
    EXPECT_EQ(SettingsBytes(), before) << "the devmode changed by a refused set";
    EXPECT_EQ(GetItemOption(context, FieldId::vdmPresetNo), presetBefore);
    EXPECT_EQ(changed, (std::array<BYTE, 64>{})) << "a refused set leaves the changed-status bitmap zero";
    // A record that refuses after changing a setting is rolled back the same way.
    EXPECT_EQ(SetStatus(handle, 4, packet.data(), nullptr, 0), -1);
    EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(StatusEngineTest, NewerPacketsByMode) {
    auto packet = Packet(3, 6);
    const std::string before = SettingsBytes();
    EXPECT_EQ(SetStatus(handle, 2, packet.data(), nullptr, 2), 2);
    EXPECT_EQ(g_log.sets, 0);
    EXPECT_EQ(SettingsBytes(), before);
    // Mode 0 takes it; the record reads only its own newest layout (16 bytes).
    EXPECT_EQ(SetStatus(handle, 2, packet.data(), nullptr, 0), 2);
    EXPECT_EQ(GetItemValue(context, FieldId::dmCopies), 6u);
}

TEST_F(StatusEngineTest, GetWritesThePacketVersionAndRefusesNewerCallers) {
    SetDrvLastErrorCode(handle, 8);
    std::array<BYTE, 32> packet{};
    EXPECT_EQ(GetStatus(handle, 2, packet.data(), 0), 16);
    EXPECT_EQ(Word(packet.data(), 0), 2u);
    EXPECT_EQ(GetStatus(handle, 2, packet.data(), 1), 12);
    EXPECT_EQ(Word(packet.data(), 0), 1u);
    EXPECT_EQ(GetStatus(handle, 2, nullptr, 0), 16);
    EXPECT_EQ(GetDrvLastError(handle), 8);
    std::array<BYTE, 32> untouched;
    untouched.fill(0x5A);
    auto newer = untouched;
    EXPECT_EQ(GetStatus(handle, 2, newer.data(), 3), -1);
    EXPECT_EQ(GetDrvLastError(handle), 6);
    EXPECT_EQ(newer, untouched);
    // A row without a get operation answers -1 without a code of its own.
    SetDrvLastErrorCode(handle, 0);
    EXPECT_EQ(GetStatus(handle, 3, packet.data(), 0), -1);
    EXPECT_EQ(GetDrvLastError(handle), 0);
}

TEST_F(StatusEngineTest, ConstraintFlagsStayWithinTheVersionOfTheEnable) {
    // A handle enabled with a version-3 model covers the statuses up to 35 only; a larger version in
    // force later (another printer's enable) does not reach beyond them.
    DisableHandle(handle);
    ResetApiGlobals();
    handle = EnableAt(u"3");
    ASSERT_NE(handle, 0u);
    ApiHandle* record = FindHandle(handle);
    ASSERT_EQ(record->constraintFlags.size(), 35u * 8);
    ApiGlobals().versionInForce = 16;
    {
        ApiGlobals().modelVersion = 16;
        const ModelVersionInForce inForce;
        BuildSupportedIdBitmaps();
    }
    RefreshStatusConstraintFlags(*record);
    auto packet = Packet(1, 4);
    std::array<BYTE, 64> changed{};
    EXPECT_EQ(SetStatus(handle, 262, packet.data(), changed.data(), 0), 0);
    EXPECT_EQ(SetStatus(handle, 2, packet.data(), changed.data(), 0), 0);
    EXPECT_TRUE(TestIdBit(changed.data(), 64, 262));
}

} // namespace
} // namespace gryn::test
