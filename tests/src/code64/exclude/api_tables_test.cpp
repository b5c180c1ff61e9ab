// The driver API's tables: version limits, supported ids, the bitmap of supported statuses and
// the packet layouts a record reads.
#include "api_globals.h"
#include "api_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace gryn::api {
namespace {

class ApiTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetApiGlobals();
        ResetStatusRows();
        ResetCapabilityRows();
    }
    void TearDown() override {
        ResetStatusRows();
        ResetApiGlobals();
    }
    // Every status id registered with a row of its own (enabled but 37, 44), and the bitmaps built
    // with the version in force as at an enable.
    void RegisterEveryStatus(std::int32_t modelVersion) {
        rows.clear();
        for (std::uint32_t id = 1; id <= kStatusTableALast; ++id) {
            rows.push_back(
                {id, id == 37 || id == 44 ? 0u : 1u, 1, 0, nullptr, nullptr, nullptr, {}, nullptr});
        }
        for (std::uint32_t id = kTableBFirstId; id <= kStatusTableBLast; ++id) {
            rows.push_back({id, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr});
        }
        RegisterStatusRows(rows);
        ApiGlobals().modelVersion = modelVersion;
        const ModelVersionInForce inForce;
        BuildSupportedIdBitmaps();
    }
    std::vector<DrvStatusEntry> rows;
};

TEST_F(ApiTablesTest, VersionsOutsideTheTablesUseTheirEdgeRows) {
    EXPECT_EQ(LimitsOf(-5).statusA, 0u);
    EXPECT_EQ(LimitsOf(25).statusA, 126u);
    EXPECT_EQ(LimitsOf(25).capabilityB, 282u);
    EXPECT_EQ(LimitsOf(6).statusB, 264u);
    EXPECT_EQ(LimitsOf(5).statusB, 36u);
}

TEST_F(ApiTablesTest, StatusBitmapIs32BytesAtVersion5And64AtVersion6) {
    RegisterEveryStatus(16);
    struct Case {
        std::int32_t version;
        std::size_t bytes;
        std::uint32_t last; // the last id set
    };
    for (const Case c : {Case{5, 32, 36}, Case{6, 64, 264}, Case{16, 64, 269}}) {
        SCOPED_TRACE(c.version);
        ApiGlobals().versionInForce = c.version;
        std::array<BYTE, 64> bitmap;
        bitmap.fill(0xEE);
        ASSERT_EQ(GetSupportedStatusBitmap(nullptr), c.bytes);
        ASSERT_EQ(GetSupportedStatusBitmap(bitmap.data()), c.bytes);
        for (std::size_t i = c.bytes; i < bitmap.size(); ++i) {
            EXPECT_EQ(bitmap[i], 0xEE) << "byte " << i << " written beyond the bitmap";
        }
        EXPECT_TRUE(TestIdBit(bitmap.data(), c.bytes, 1));
        EXPECT_TRUE(TestIdBit(bitmap.data(), c.bytes, c.last));
        EXPECT_FALSE(TestIdBit(bitmap.data(), c.bytes, 37)); // disabled, and not the model's
        EXPECT_FALSE(TestIdBit(bitmap.data(), c.bytes, 44));
        EXPECT_FALSE(TestIdBit(bitmap.data(), c.bytes, 263)); // a row, but not the model's
    }
    // Version 6: the table-A walk ends at 45, then jumps to 257.
    ApiGlobals().versionInForce = 6;
    std::array<BYTE, 64> bitmap{};
    GetSupportedStatusBitmap(bitmap.data());
    EXPECT_TRUE(TestIdBit(bitmap.data(), 64, 45));
    EXPECT_FALSE(TestIdBit(bitmap.data(), 64, 46));
    EXPECT_TRUE(TestIdBit(bitmap.data(), 64, 257));
    EXPECT_FALSE(TestIdBit(bitmap.data(), 64, 265));
    // Bit order: id 1 is the high bit of byte 0, id 257 the high bit of byte 32.
    EXPECT_EQ(bitmap[0] & 0x80, 0x80);
    EXPECT_EQ(bitmap[32] & 0x80, 0x80);
}

TEST_F(ApiTablesTest, BitmapsFollowTheModelVersionAndLookupsTheVersionInForce) {
    RegisterEveryStatus(16);
    ApiGlobals().versionInForce = 3;
    // Built for version 16: 257 passes the bitmap test but finds no entry at version 3.
    EXPECT_TRUE(IsIdSupported(IdKind::kStatus, 257));
    EXPECT_EQ(FindStatusEntry(257), nullptr);
    EXPECT_NE(FindStatusEntry(35), nullptr);
    EXPECT_EQ(FindStatusEntry(36), nullptr);
    ApiGlobals().versionInForce = 16;
    EXPECT_EQ(FindStatusEntry(80), nullptr); // the limit 126 reaches beyond the rows
    EXPECT_FALSE(IsIdSupported(IdKind::kStatus, 80));
    EXPECT_FALSE(IsIdSupported(IdKind::kStatus, 0));
    EXPECT_FALSE(IsIdSupported(IdKind::kStatus, 513));
    EXPECT_FALSE(IsIdSupported(IdKind::kCapability, 513));
}

TEST_F(ApiTablesTest, AlwaysAllowedCapabilityPassesEveryVersionWithoutABit) {
    for (std::int32_t version : {0, 3, 16}) {
        ApiGlobals().versionInForce = version;
        EXPECT_TRUE(IsIdSupported(IdKind::kCapability, kAlwaysAllowedCapability));
        EXPECT_NE(FindCapabilityEntry(kAlwaysAllowedCapability), nullptr);
    }
    EXPECT_EQ(FindAlwaysAllowedCapability(0), nullptr);
    for (BYTE b : ApiGlobals().capabilityBits) {
        EXPECT_EQ(b, 0);
    }
}

TEST_F(ApiTablesTest, ModelSupportsItsConstantSets) {
    for (std::uint32_t id : {37u, 44u, 263u}) {
        EXPECT_FALSE(ModelSupportsStatus(id)) << id;
    }
    for (std::uint32_t id : {1u, 36u, 38u, 79u, 257u, 262u, 264u, 269u}) {
        EXPECT_TRUE(ModelSupportsStatus(id)) << id;
    }
    for (std::uint32_t id : {58u, 59u, 68u, 273u, 283u}) {
        EXPECT_FALSE(ModelSupportsCapability(id)) << id;
    }
    EXPECT_TRUE(ModelSupportsCapability(282));
}

TEST_F(ApiTablesTest, PacketRowsClampTheVersionToTheRecordsOwn) {
    static constexpr PacketVersionRow kRows[] = {{0, 0}, {20, 1}, {28, 6}};
    const DrvStatusEntry entry{7, 1, 2, 0, nullptr, nullptr, nullptr, {}, kRows};
    EXPECT_EQ(PacketRowOf(entry, 0)->size, 0u);
    EXPECT_EQ(PacketRowOf(entry, 1)->size, 20u);
    EXPECT_EQ(PacketRowOf(entry, 9)->size, 28u);
    EXPECT_EQ(PacketRowOf(entry, 0xFFFFFFFFu)->size, 28u);
    const DrvStatusEntry bare{36, 1, 1, 0, nullptr, nullptr, nullptr, {}, nullptr};
    EXPECT_EQ(PacketRowOf(bare, 1), nullptr);
}

} // namespace
} // namespace gryn::api
