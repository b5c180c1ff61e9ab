// The status records of shift margins, sorting, stapling and punching, the output options, the
// user id, the paper rotation, the job actions, the output resolution and the colour planes on the
// demo printer: per record group a table of sets, gets and refusals with the changed-status
// bitmap, and every refusal leaving the settings as they were.
#include "api_fixture.h"
#include "status_engine.h"

#include "settings/core/public/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

constexpr std::int32_t kRefused = -1;

// A packet of 392 bytes (the largest of these records) given as {offset, word} pairs.
struct Packet {
    std::vector<BYTE> bytes = std::vector<BYTE>(392, 0);
    Packet(std::uint32_t version, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> words) {
        Put(0, version);
        for (const auto& [offset, word] : words) {
            Put(offset, word);
        }
    }
    void Put(std::uint32_t offset, std::uint32_t word) { std::memcpy(bytes.data() + offset, &word, 4); }
    std::uint32_t Word(std::uint32_t offset) const {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, 4);
        return word;
    }
    BYTE* data() { return bytes.data(); }
};

// The ids a changed-status bitmap marks, as "a b c" ("" for none), all or those of 18 to 35.
std::string MarkedIds(const BYTE* bitmap, std::uint32_t first = 1, std::uint32_t last = 512) {
    std::string ids;
    for (std::uint32_t id = first; id <= last; ++id) {
        if (TestIdBit(bitmap, 64, id)) {
            ids += (ids.empty() ? "" : " ") + std::to_string(id);
        }
    }
    return ids;
}

// One row of a record's table: a set (or none) and then a get, with what each answers.
struct Row {
    const char* what;
    std::uint32_t id;
    Packet packet;       // the set's packet
    std::int32_t answer; // the set's answer
    std::uint32_t error; // the last error after a refusal
    std::string changed; // the changed-status bitmap's ids among 18 to 35 after an accepted set
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got; // {offset, word} of a get afterwards
};

class StatusRecords18To35Test : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        handle = EnableAt(u"16");
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr); // the model's version, 16
        context = FindHandle(handle)->context;
    }

    // The devmode and private settings as they stand.
    std::string SettingsBytes() const {
        return std::string(
            reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))), 1236);
    }
    std::uint64_t Item(FieldId id) const { return GetItemValue(context, id); }
    // The settings INI's folder, which a fresh machine does not have yet.
    void MakeIniFolder() {
        const std::u16string path(ApiIniPath(context));
        CreateDirectoryW(path.substr(0, path.rfind(u'\\')).c_str(), nullptr);
    }

    // A set with a changed-status bitmap; its answer, the bitmap's ids in changedIds. A refusal must
    // leave every setting as it was and the bitmap empty.
    std::int32_t Set(std::uint32_t id, Packet packet, std::string* changedIds = nullptr) {
        BYTE changed[64];
        std::memset(changed, 0xA5, sizeof changed);
        const std::string before = SettingsBytes();
        const std::int32_t answer = SetStatus(handle, id, packet.data(), changed, 0);
        if (answer == kRefused) {
            EXPECT_EQ(SettingsBytes(), before) << "a refused set of status " << id << " changed the settings";
            EXPECT_EQ(MarkedIds(changed), "") << id;
        }
        if (changedIds) {
            *changedIds = MarkedIds(changed, 18, 35);
        }
        return answer;
    }
    // A get into a packet filled with 0xEE behind the version word.
    Packet Get(std::uint32_t id, std::uint32_t version, std::int32_t* answer) {
        Packet packet(0, {});
        std::memset(packet.data() + 4, 0xEE, packet.bytes.size() - 4);
        *answer = GetStatus(handle, id, packet.data(), version);
        return packet;
    }

    // Runs a table: each row on the settings as the previous rows left them.
    void Run(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            std::string changed;
            SetDrvLastErrorCode(handle, 0);
            const std::int32_t answer = Set(row.id, row.packet, &changed);
            EXPECT_EQ(answer, row.answer);
            if (answer == kRefused) {
                EXPECT_EQ(static_cast<std::uint32_t>(GetDrvLastError(handle)), row.error);
            } else {
                EXPECT_EQ(changed, row.changed);
            }
            std::int32_t size = 0;
            const Packet got = Get(row.id, 0, &size);
            EXPECT_GT(size, 0);
            for (const auto& [offset, word] : row.got) {
                EXPECT_EQ(got.Word(offset), word) << "offset " << offset;
            }
        }
    }

    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
};

// Status 18 to 21: margins, sorting, stapling and punching. The demo model has no shift-margin
// items and a staple type without values; sorting offers types 1 and 6, punching 1 to 3.
TEST_F(StatusRecords18To35Test, SwitchedFinishingRecords) {
    Run({
        {"margins without a model entry are refused",
         18,
         Packet(1, {{4, 1}, {8, 50}, {12, 20}, {28, 0}}),
         kRefused,
         7,
         "",
         {{4, 0}, {8, 0}, {12, 0}}},
        {"sorting with type 6", 19, Packet(1, {{4, 6}, {28, 1}}), 0, 0, "", {{4, 6}, {28, 1}}},
        {"a sort type without an option is refused",
         19,
         Packet(1, {{4, 3}, {28, 1}}),
         kRefused,
         7,
         "",
         {{4, 6}, {28, 1}}},
        {"switch 0 turns sorting off and ignores the type",
         19,
         Packet(1, {{4, 3}, {28, 0}}),
         0,
         0,
         "",
         {{4, 6}, {28, 0}}},
        {"a version-2 packet: without separation sheets offered their words are not read",
         19,
         Packet(2, {{4, 1}, {8, 77}, {12, 77}, {28, 1}}),
         0,
         0,
         "",
         {{4, 1}, {8, 0}, {12, 0}, {28, 1}}},
        // The demo's rules disable stapling and punching (no finisher is fitted): every set is
        // refused before the record runs, switching off included.
        {"stapling", 20, Packet(1, {{4, 34}, {28, 1}}), kRefused, 7, "", {{4, 34}, {28, 0}}},
        {"stapling off", 20, Packet(1, {{4, 34}, {28, 0}}), kRefused, 7, "", {{4, 34}, {28, 0}}},
        {"punching", 21, Packet(1, {{4, 2}, {28, 1}}), kRefused, 7, "", {{4, 3}, {28, 0}}},
    });
}

// Status 22 to 27: the output options, the user id and the print area. The demo model offers only
// the user id and the print area (1 and 2).
TEST_F(StatusRecords18To35Test, OutputOptionAndUserIdRecords) {
    Run({
        {"output direction without a model entry", 22, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"collated output without a model entry", 23, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"white paper without a model entry", 24, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"emulation without a model entry", 25, Packet(1, {{4, 2}}), kRefused, 7, "", {{4, 0}}},
        {"print area 2", 27, Packet(1, {{4, 2}}), 0, 0, "", {{4, 2}}},
        {"a print area without an option", 27, Packet(1, {{4, 3}}), kRefused, 7, "", {{4, 2}}},
        // "abc123" in the slot at 12; the get writes the text and its terminator within the 9 bytes.
        {"user id abc123",
         26,
         Packet(1, {{12, 0x31636261}, {16, 0x3332}}),
         0,
         0,
         "",
         {{8, 1}, {12, 0x31636261}, {16, 0x3332}, {20, 0xEEEEEE00}}},
        {"a user id with a character that is no letter or digit",
         26,
         Packet(1, {{12, 0x312D6261}}),
         kRefused,
         7,
         "",
         {{8, 1}, {12, 0x31636261}}},
        {"nine characters leave no room for the terminator",
         26,
         Packet(1, {{12, 0x44434241}, {16, 0x48474645}, {20, 0x49}}),
         kRefused,
         11,
         "",
         {{12, 0x31636261}}},
        {"an empty user id while the print method is 0 clears it",
         26,
         Packet(1, {}),
         0,
         0,
         "",
         {{8, 0}, {12, 0}, {16, 0}}},
    });
}

TEST_F(StatusRecords18To35Test, EmptyUserIdIsRefusedWhileThePrintMethodNeedsOne) {
    {
        const CallPrinter printer(FindHandle(handle), 0);
        MakeIniFolder();
        SetItemValue(context, FieldId::vdmPrnMethod, 2);
        ASSERT_TRUE(StoreItem(context, FieldId::vdmPrnMethod)); // a set reloads the stored settings
    }
    Run({
        {"an empty user id", 26, Packet(1, {}), kRefused, 7, "", {{8, 0}}},
        {"a user id", 26, Packet(1, {{12, 0x4A}}), 0, 0, "", {{8, 1}, {12, 0x4A}}},
    });
}

// Status 28 to 33: rotation and the job actions, none of which the demo model offers; a rotation
// packet of a version without fields is taken and stores nothing.
TEST_F(StatusRecords18To35Test, RotationAndActionRecords) {
    Run({
        {"rotation, version 1", 28, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}, {8, 1}}},
        {"rotation, version 3, mode 1",
         28,
         Packet(3, {{4, 1}, {8, 1}, {12, 2}, {16, 2}}),
         kRefused,
         7,
         "",
         {{4, 0}, {8, 1}, {12, 0}, {16, 0}}},
        {"a packet of version 0 stores nothing", 28, Packet(0, {{4, 1}, {8, 2}}), 0, 0, "", {{4, 0}, {8, 1}}},
        {"file merge needs the job-binder tool", 29, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"proof print", 30, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"secure print", 31, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"stored print", 32, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
        {"form overlay", 33, Packet(1, {{4, 1}}), kRefused, 7, "", {{4, 0}}},
    });
    // A get of an older layout writes only that layout's words.
    std::int32_t size = 0;
    const Packet old = Get(28, 1, &size);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(old.Word(0), 1u);
    EXPECT_EQ(old.Word(4), 0u);
    EXPECT_EQ(old.Word(8), 0xEEEEEEEEu);
}

// Status 34 and 35: the demo model chooses the resolution from the codes of vdmDstResolutionW
// (600 and 1200 dpi) and has no colour-plane items.
TEST_F(StatusRecords18To35Test, ResolutionAndPlaneRecords) {
    const std::uint32_t code600 = static_cast<std::uint32_t>(ApiResolutionCodeOfDpi(600, 600));
    const std::uint32_t code1200 = static_cast<std::uint32_t>(ApiResolutionCodeOfDpi(1200, 1200));
    const std::uint32_t code300 = static_cast<std::uint32_t>(ApiResolutionCodeOfDpi(300, 300));
    ASSERT_EQ(ResolutionKindOf(context), 0);
    Run({
        {"1200 dpi by its code", 34, Packet(1, {{4, code1200}}), 0, 0, "", {{4, code1200}}},
        {"a code outside the table", 34, Packet(1, {{4, 999}}), kRefused, 100, "", {{4, code1200}}},
        {"a resolution the model does not offer",
         34,
         Packet(1, {{4, code300}}),
         kRefused,
         7,
         "",
         {{4, code1200}}},
        {"600 dpi, the code's high half not read",
         34,
         Packet(1, {{4, 0x50000 | code600}}),
         0,
         0,
         "",
         {{4, code600}}},
        {"colour planes without a model entry",
         35,
         Packet(1, {{4, 1}, {8, 0}, {12, 1}, {16, 1}}),
         kRefused,
         2,
         "",
         {{4, 1}, {8, 1}, {12, 1}, {16, 1}}},
    });
    EXPECT_EQ(Item(FieldId::vdmDstResolutionW), 600u);
}

// Steps the demo model does not reach through the engine, taken one by one: the record
// operations themselves, the shift conversion and the shared stored place of the actions.
TEST_F(StatusRecords18To35Test, RecordStepsTheDemoModelDoesNotReach) {
    const DrvStatusEntry* planes = FindStatusEntry(35);
    ASSERT_NE(planes, nullptr);
    Packet zeros(1, {});
    EXPECT_EQ(planes->set(StatusCall{handle, context, planes, 35, zeros.data(), nullptr, 0, 0}), 0)
        << "four zero planes are refused";

    const struct {
        std::int32_t tenths, dots, back;
    } shifts[] = {{0, 0, 0}, {50, 236, 50}, {-50, -236, -50}, {1, 4, 1}, {3, 14, 3}, {2540, 12000, 2540}};
    for (const auto& shift : shifts) {
        EXPECT_EQ(ApiTenthsMmToDots(shift.tenths), shift.dots) << shift.tenths;
        EXPECT_EQ(ApiDotsToTenthsMm(shift.dots), shift.back) << shift.dots;
    }

    // The actions share one stored value under "vdmAction": the whole action word as it stands
    // when the last one was written.
    const CallPrinter printer(FindHandle(handle), 0);
    MakeIniFolder();
    const std::u16string section(ApiIniSection(context));
    const std::u16string path(ApiIniPath(context));
    auto stored = [&] { return GetPrivateProfileIntW(section.c_str(), u"vdmAction", -1, path.c_str()); };
    SetItemValue(context, FieldId::vdmActionProof, 1);
    ASSERT_TRUE(StoreActionItem(context, FieldId::vdmActionProof));
    const int withProof = stored();
    ASSERT_NE(withProof, -1);
    EXPECT_EQ(withProof & 0x2, 0x2);
    SetItemValue(context, FieldId::vdmActionProof, 0);
    SetItemValue(context, FieldId::vdmActionStored, 1);
    ASSERT_TRUE(StoreActionItem(context, FieldId::vdmActionStored));
    EXPECT_EQ(stored(), (withProof & ~0x2) | 0x4) << "the last action written is the one stored";
    EXPECT_EQ(GetItemValue(context, FieldId::vdmActionStored), 1u) << "the row keeps its own key and type";
}

// Below interface version 10 the sort packet's version 2 and below 12 and 14 the rotation packet's
// versions 2 and 3 are not yet known: a get of the driver's own layout answers the newest one the
// interface allows, a get or set of a newer one is refused.
TEST_F(StatusRecords18To35Test, LayoutsFollowTheInterfaceVersion) {
    ApiGlobals().versionInForce = 9;
    const struct {
        std::uint32_t id, version;
        std::int32_t answer;
        std::uint32_t word8; // the packet's word at 8 after the get
    } gets[] = {
        {19, 0, 32, 0xEEEEEEEE}, // the layout of version 1
        {19, 1, 32, 0xEEEEEEEE}, {19, 2, kRefused, 0xEEEEEEEE},
        {28, 0, 32, 0xEEEEEEEE}, {28, 2, kRefused, 0xEEEEEEEE},
    };
    for (const auto& get : gets) {
        SCOPED_TRACE(testing::Message() << get.id << " version " << get.version);
        std::int32_t answer = 0;
        const Packet packet = Get(get.id, get.version, &answer);
        EXPECT_EQ(answer, get.answer);
        if (answer == kRefused) {
            EXPECT_EQ(GetDrvLastError(handle), 6);
        }
        EXPECT_EQ(packet.Word(8), get.word8);
    }
    std::string changed;
    EXPECT_EQ(Set(19, Packet(2, {{4, 6}, {28, 1}}), &changed), kRefused);
    EXPECT_EQ(Set(19, Packet(1, {{4, 6}, {28, 1}}), &changed), 0);
    EXPECT_EQ(Item(FieldId::vdmSortType), 6u);
}

} // namespace
} // namespace gryn::test
