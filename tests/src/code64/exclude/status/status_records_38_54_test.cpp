// The status records of the colour adjustments, the colour balance, the header and footer, the
// output options, the command status, folding, the job notifications and the authentication mode
// on the demo printer with a few more items (fixtures/models/status_38_54.grd: the header and
// footer, the brightness, the job binder value and the work prompt): per record a table of sets,
// gets and refusals, every refusal leaving the settings as they were.
#include "api_fixture.h"
#include "caps/caps_support.h"
#include "status_engine.h"

#include "platform/machine.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/store/public/named_lists.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

constexpr std::int32_t kRefused = -1;
constexpr std::uint32_t kFilled = 0xEEEEEEEE;

// A packet of 300 bytes (the largest of these records): words, halves and texts at their offsets.
struct Packet {
    std::vector<BYTE> bytes = std::vector<BYTE>(300, 0);
    explicit Packet(std::uint32_t version,
                    std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> words = {}) {
        Put(0, version);
        for (const auto& [offset, word] : words) {
            Put(offset, word);
        }
    }
    Packet& Put(std::uint32_t offset, std::uint32_t word) {
        std::memcpy(bytes.data() + offset, &word, 4);
        return *this;
    }
    Packet& Half(std::uint32_t offset, std::int16_t half) {
        std::memcpy(bytes.data() + offset, &half, 2);
        return *this;
    }
    Packet& Text(std::uint32_t offset, const std::string& text) {
        std::memcpy(bytes.data() + offset, text.c_str(), text.size() + 1);
        return *this;
    }
    std::uint32_t Word(std::uint32_t offset) const {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, 4);
        return word;
    }
    std::int16_t HalfAt(std::uint32_t offset) const {
        std::int16_t half = 0;
        std::memcpy(&half, bytes.data() + offset, 2);
        return half;
    }
    // The text at the offset up to its terminator or the packet's end.
    std::string TextAt(std::uint32_t offset) const {
        const auto* text = reinterpret_cast<const char*>(bytes.data() + offset);
        return std::string(text, strnlen(text, bytes.size() - offset));
    }
    BYTE* data() { return bytes.data(); }
};

// Capabilities with the answers a test gives them.
std::int32_t g_answers[4] = {};
std::vector<std::int32_t> g_stamps;
std::int32_t Answer80(const CapabilityCall&) {
    return g_answers[0];
}
std::int32_t Answer81(const CapabilityCall&) {
    return g_answers[1];
}
std::int32_t Answer82(const CapabilityCall&) {
    return g_answers[2];
}
std::int32_t StampList(const CapabilityCall& call) {
    if (call.buffer) {
        std::memcpy(call.buffer, g_stamps.data(), g_stamps.size() * sizeof(std::int32_t));
    }
    return static_cast<std::int32_t>(g_stamps.size());
}
constexpr DrvCapabilityEntry kAnsweredRows[] = {
    {80, 1, 0, Answer80}, {81, 1, 0, Answer81}, {82, 1, 0, Answer82}, {32, 1, 0, StampList}};

class StatusRecords38To54Test : public ::testing::Test {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    StatusRecords38To54Test()
        : machine(TestPrinter{.dataFile = u"VSTAT38.GRD",
                              .modelAppendix = ReadModelFixture("status_38_54.grd")}) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        ResetApiGlobals();
        ResetStatusRows();
        ResetCapabilityRows();
        ResetLoadShareModes();
        EngineProcessAttach();
        RegisterLibraryCapabilityRows();
        const std::u16string ini = machine.DriverFolder() + u"PRNDV172.ini";
        WritePrivateProfileStringW(u"GRYNAPI", u"GRYNAPIVer", u"16", ini.c_str());
        handle = EnableHandle(Utf8(machine.Printer().name).c_str());
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr); // the model's version, 16
        context = FindHandle(handle)->context;
        g_answers[0] = g_answers[1] = g_answers[2] = 0;
        g_stamps.clear();
    }
    void TearDown() override {
        machine::ClearProcessIdentity();
        DisableAllHandles();
        EngineProcessDetach();
        ResetStatusRows();
        ResetCapabilityRows();
        ResetApiGlobals();
    }

    void AtVersion(std::int32_t version) { ApiGlobals().versionInForce = version; }
    std::string SettingsBytes() const {
        return std::string(
            reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))),
            GetDevmodeSize());
    }
    std::uint32_t Item(FieldId id) const { return static_cast<std::uint32_t>(GetItemValue(context, id)); }
    std::u16string Text(FieldId id) const {
        char16_t buffer[300] = {};
        GetFieldText(context, id, buffer, std::size(buffer) - 1);
        return buffer;
    }

    // A set; a refusal must leave every setting as it was.
    std::int32_t Set(std::uint32_t id, Packet& packet) {
        const std::string before = SettingsBytes();
        SetDrvLastErrorCode(handle, 0);
        const std::int32_t answer = SetStatus(handle, id, packet.data(), nullptr, 0);
        if (answer == kRefused) {
            EXPECT_EQ(SettingsBytes(), before) << "a refused set of status " << id << " changed the settings";
        }
        return answer;
    }
    // A get into the packet as given, every byte behind the version word first filled with 0xEE.
    std::int32_t Get(std::uint32_t id, Packet& packet, std::uint32_t version = 0) {
        std::memset(packet.data() + 4, 0xEE, packet.bytes.size() - 4);
        return GetStatus(handle, id, packet.data(), version);
    }
    // A get of the command status: the sub-command, value and extra words stay as given, the
    // version and text slots are first filled with 0xEE.
    std::int32_t GetCommand(Packet& packet) {
        std::memset(packet.data() + 8, 0xEE, 16);
        std::memset(packet.data() + 32, 0xEE, packet.bytes.size() - 32);
        return GetStatus(handle, 50, packet.data(), 0);
    }
    // A record's own operation, outside the engine's refusals.
    std::int32_t Direct(std::uint32_t id, StatusOperation DrvStatusEntry::*operation, Packet& packet) {
        const DrvStatusEntry* entry = FindStatusEntry(id);
        return (entry->*operation)(StatusCall{handle, context, entry, id, packet.data(), nullptr, 0, 1});
    }

    PrinterMachine machine;
    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
};

// Status 38, 45, 48, 49, 52 and 53: value records. Only the image print (0 and 1) has an entry in
// the model; the job notifications are refused while their capabilities do not answer.
TEST_F(StatusRecords38To54Test, ValueRecords) {
    const struct {
        const char* what;
        std::uint32_t id, value;
        std::int32_t answer;
        std::uint32_t error;
        std::int32_t getAnswer;
        std::uint32_t got;
    } rows[] = {
        {"adjust mode without a model entry", 38, 1, kRefused, 7, 32, 0},
        {"A4 fit without a model entry", 45, 1, kRefused, 7, 32, 0},
        {"EMF spooling on no page", 48, 0, kRefused, 2, 32, 1},
        {"image print on", 49, 1, 0, 0, 32, 1},
        {"an image print value without an option", 49, 2, kRefused, 7, 32, 1},
        {"job completion while capability 80 does not answer", 52, 1, kRefused, 7, kRefused, kFilled},
        {"job errors while capability 81 does not answer", 53, 1, kRefused, 7, kRefused, kFilled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Packet packet(1, {{4, row.value}});
        EXPECT_EQ(Set(row.id, packet), row.answer);
        if (row.answer == kRefused) {
            EXPECT_EQ(GetDrvLastError(handle), row.error);
        }
        Packet got(0);
        EXPECT_EQ(Get(row.id, got), row.getAnswer);
        EXPECT_EQ(got.Word(4), row.got);
    }
    EXPECT_EQ(Item(FieldId::vdmImagePrint), 1u);
}

// A get that names a capability answers -1 before it reads the packet while the capability does
// not answer, also for a null packet; status 54 reports the authentication mode in three steps.
TEST_F(StatusRecords38To54Test, NotificationAndAuthenticationGetsFollowTheirCapabilities) {
    RegisterCapabilityRows(kAnsweredRows);
    for (const std::uint32_t id : {52u, 53u, 54u}) {
        EXPECT_EQ(GetStatus(handle, id, nullptr, 0), kRefused) << id;
    }
    g_answers[0] = g_answers[1] = g_answers[2] = 1;
    for (const std::uint32_t id : {52u, 53u, 54u}) {
        EXPECT_EQ(GetStatus(handle, id, nullptr, 0), 32) << id;
    }
    SetItemValue(context, FieldId::vdmFunc2SelectJobErr, 1);
    Packet got(0);
    EXPECT_EQ(Get(53, got), 32);
    EXPECT_EQ(got.Word(4), 1u);
    // The capability answers, yet the model has no entry for the setting.
    Packet set(1, {{4, 1}});
    EXPECT_EQ(Set(52, set), kRefused);

    const struct { std::uint32_t mode, secure, answer; } modes[] = {{0, 1, 0}, {1, 0, 1}, {1, 1, 2}};
    for (const auto& mode : modes) {
        SetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, mode.mode);
        SetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, mode.secure);
        Packet packet(0);
        EXPECT_EQ(Get(54, packet), 32);
        EXPECT_EQ(packet.Word(4), mode.answer) << mode.mode << " " << mode.secure;
    }
    Packet none(1, {{4, 1}});
    EXPECT_EQ(SetStatus(handle, 54, none.data(), nullptr, 0), kRefused) << "status 54 is read only";
}

// Status 40: the brightness (-50 to 50) with its alternates for text, lines and images.
TEST_F(StatusRecords38To54Test, AdjustmentsWriteTheItemOrItsAlternate) {
    Packet dark = Packet(1).Half(8, -5);
    ASSERT_EQ(Set(40, dark), 0) << GetDrvLastError(handle);
    EXPECT_EQ(static_cast<std::int16_t>(Item(FieldId::vdmBrightness)), -5);
    Packet tooBright = Packet(1).Half(8, 60);
    EXPECT_EQ(Set(40, tooBright), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 7);

    // While the adjust mode is on, the alternate of the adjusted object takes the value.
    SetItemValue(context, FieldId::vdmAdjustMode, 1);
    SetItemValue(context, FieldId::vdmAdjustObject, 1);
    const FieldId lines = ItemAlternate(FieldId::vdmBrightness, 1);
    ASSERT_NE(lines, FieldId::vdmBrightness);
    Packet toLines = Packet(1).Half(8, 7);
    EXPECT_EQ(Direct(40, &DrvStatusEntry::set, toLines), 1);
    EXPECT_EQ(Item(lines), 7u);
    EXPECT_EQ(static_cast<std::int16_t>(Item(FieldId::vdmBrightness)), -5);
    EXPECT_EQ(Direct(40, &DrvStatusEntry::verify, toLines), 1);
    SetItemValue(context, lines, 8);
    EXPECT_EQ(Direct(40, &DrvStatusEntry::verify, toLines), 0) << "the rules changed the alternate";

    // The get: the item at 8, its alternates at 10, 12 and 14; bytes 4 to 7 and 16 to 31 stay.
    for (std::int32_t column = 0; column < 3; ++column) {
        SetItemValue(context, ItemAlternate(FieldId::vdmBrightness, column),
                     static_cast<std::uint64_t>(static_cast<std::uint16_t>(-10 * (column + 1))));
    }
    Packet got(0);
    ASSERT_EQ(Get(40, got), 32);
    EXPECT_EQ(got.HalfAt(8), -5);
    EXPECT_EQ(got.HalfAt(10), -10);
    EXPECT_EQ(got.HalfAt(12), -20);
    EXPECT_EQ(got.HalfAt(14), -30);
    EXPECT_EQ(got.Word(4), kFilled);
    for (std::uint32_t offset = 16; offset < 32; offset += 4) {
        EXPECT_EQ(got.Word(offset), kFilled) << offset;
    }
}

// The colour modes capability 61 lists, as a test sets them.
std::vector<std::int32_t> g_colourModes;
std::int32_t ColourModes(const CapabilityCall& call) {
    if (call.buffer) {
        std::memcpy(call.buffer, g_colourModes.data(), g_colourModes.size() * sizeof(std::int32_t));
    }
    return static_cast<std::int32_t>(g_colourModes.size());
}

// Status 39, 42 and 46 through whole sets and gets: the colour mode (0 to 255 in the model), the
// saturation (-50 to 50) and the colour revision switch. The colour mode 255, a colour profile,
// needs capability 61 to list it and no adjustment of text or line art going on.
TEST_F(StatusRecords38To54Test, ColourModeSaturationAndRevision) {
    // The capability answers only while the colour mode is on a page, as its own row does.
    const DrvCapabilityEntry rows[] = {{61, 1, FieldNumber(FieldId::vdmColorMode), ColourModes}};
    RegisterCapabilityRows(rows);
    g_colourModes = {0, 1};
    struct Case {
        const char* what;
        std::uint32_t id;
        std::int16_t value;
        std::int32_t answer;
        std::uint32_t error;
        std::int16_t stands; // the value a get reports afterwards
    };
    const auto run = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Packet packet = Packet(1).Half(8, c.value);
            EXPECT_EQ(Set(c.id, packet), c.answer);
            if (c.answer == kRefused) {
                EXPECT_EQ(GetDrvLastError(handle), c.error);
            }
            Packet got(0);
            ASSERT_EQ(Get(c.id, got), 32);
            EXPECT_EQ(got.HalfAt(8), c.stands);
        }
    };
    run({
        {"colour mode 1", 39, 1, 0, 0, 1},
        {"the profile while capability 61 does not list it", 39, 255, kRefused, 7, 1},
        {"a colour mode beyond the model's", 39, 256, kRefused, 7, 1},
        {"saturation -50", 42, -50, 0, 0, -50},
        {"saturation beyond 50", 42, 51, kRefused, 7, -50},
        {"colour revision on", 46, 1, 0, 0, 1},
        {"colour revision 2", 46, 2, kRefused, 7, 1},
    });
    g_colourModes = {0, 1, 255};
    run({{"the listed profile", 39, 255, 0, 0, 255}, {"back to colour mode 0", 39, 0, 0, 0, 0}});

    // Adjusting text, the profile is refused; adjusting images, it goes to the image alternate.
    SetItemValue(context, FieldId::vdmAdjustMode, 1);
    SetItemValue(context, FieldId::vdmAdjustObject, 0);
    run({{"the profile while text is adjusted", 39, 255, kRefused, 7, 0}});
    SetItemValue(context, FieldId::vdmAdjustObject, 2);
    run({{"the profile while images are adjusted", 39, 255, 0, 0, 0}});
    EXPECT_EQ(Item(ItemAlternate(FieldId::vdmColorMode, 2)), 255u);
    EXPECT_EQ(Item(FieldId::vdmColorMode), 0u);
}

// Status 43 sets the three balances together, or none of them. The get lays out the three values
// and each alternate column's three.
TEST_F(StatusRecords38To54Test, ColourBalance) {
    Packet warm = Packet(1).Half(8, 5).Half(10, -5).Half(12, 50);
    ASSERT_EQ(Set(43, warm), 0) << GetDrvLastError(handle);
    Packet tooBlue = Packet(1).Half(8, 0).Half(10, 0).Half(12, 51);
    EXPECT_EQ(Set(43, tooBlue), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 7);
    Packet set(0);
    ASSERT_EQ(Get(43, set), 32);
    EXPECT_EQ(set.HalfAt(8), 5);
    EXPECT_EQ(set.HalfAt(10), -5);
    EXPECT_EQ(set.HalfAt(12), 50);

    const FieldId balance[] = {FieldId::vdmColorBalanceR, FieldId::vdmColorBalanceG,
                               FieldId::vdmColorBalanceB};
    for (std::int32_t colour = 0; colour < 3; ++colour) {
        SetItemValue(context, balance[colour], static_cast<std::uint64_t>(colour + 1));
        for (std::int32_t column = 0; column < 3; ++column) {
            SetItemValue(context, ItemAlternate(balance[colour], column),
                         static_cast<std::uint64_t>(10 * (column + 1) + colour + 1));
        }
    }
    Packet got(0);
    ASSERT_EQ(Get(43, got), 32);
    const std::int16_t expected[] = {1, 2, 3, 11, 12, 13, 21, 22, 23, 31, 32, 33};
    for (std::uint32_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(got.HalfAt(8 + 2 * i), expected[i]) << "offset " << 8 + 2 * i;
    }
}

// --- Status 47: the header and footer.

// A header and footer packet of version 2: date at position 1 form 2, page at 3 form 1, the own
// text "Draft" at 4, font DejaVu Sans 12 points, order 1.
Packet HeaderPacket(std::uint32_t parts) {
    return Packet(2, {{4, parts}, {40, 12}, {44, 1}, {48, 2}, {52, 3}, {56, 1}, {60, 4}, {64, 2}, {104, 1}})
        .Text(8, "DejaVu Sans")
        .Text(68, "Draft");
}

TEST_F(StatusRecords38To54Test, HeaderAndFooterSetsAndRefusals) {
    // Bits beyond the three parts are cleared in the caller's packet.
    Packet all = HeaderPacket(0x0F);
    ASSERT_EQ(Set(47, all), 0) << GetDrvLastError(handle);
    EXPECT_EQ(all.Word(4), 7u);
    EXPECT_EQ(Item(FieldId::vdmFuncSelectMargin), 1u);
    EXPECT_EQ(Text(FieldId::vdmHFString), u"Draft");
    EXPECT_EQ(Text(FieldId::vdmHFFontName), u"DejaVu Sans");

    const struct {
        const char* what;
        Packet packet;
        std::uint32_t error;
    } refusals[] = {
        {"the own text empty", HeaderPacket(4).Text(68, ""), 7},
        {"the own text without its terminator in the slot",
         HeaderPacket(4).Text(68, std::string(35, 'T')).Put(100, 0x54545454), 7},
        {"a font that is not installed", HeaderPacket(1).Text(8, "No Such Font"), 8},
        {"no font name", HeaderPacket(2).Text(8, ""), 7},
        {"a font name without its terminator",
         HeaderPacket(2).Text(8, std::string(31, 'F')).Put(36, 0x46464646), 7},
        {"a date position out of range", HeaderPacket(1).Put(44, 9), 7},
        {"a page form out of range", HeaderPacket(2).Put(56, 9), 7},
        {"a font size out of range", HeaderPacket(1).Put(40, 100), 7},
        {"an order out of range", HeaderPacket(1).Put(104, 2), 7},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        Packet packet = refusal.packet;
        EXPECT_EQ(Set(47, packet), kRefused);
        EXPECT_EQ(GetDrvLastError(handle), refusal.error);
    }

    // A part that is off reads nothing of its fields: out-of-range values pass.
    Packet pageOnly = HeaderPacket(2).Put(44, 9).Text(68, "");
    ASSERT_EQ(Set(47, pageOnly), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Item(FieldId::vdmHFFuncSelectDate), 0u);
    EXPECT_EQ(Item(FieldId::vdmHFFuncSelectPage), 1u);
    EXPECT_EQ(Item(FieldId::vdmHFFuncSelectString), 0u);

    // No part: everything off, the font not read at all.
    Packet none = HeaderPacket(0).Text(8, "No Such Font");
    ASSERT_EQ(Set(47, none), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Item(FieldId::vdmHFFuncSelectPage), 0u);
    EXPECT_EQ(Text(FieldId::vdmHFFontName), u"DejaVu Sans");
}

TEST_F(StatusRecords38To54Test, HeaderAndFooterGetsByLayout) {
    Packet all = HeaderPacket(7);
    ASSERT_EQ(Set(47, all), 0) << GetDrvLastError(handle);

    const struct {
        std::uint32_t asked;
        std::int32_t answer;
        std::uint32_t order; // the word at 104
    } gets[] = {{0, 108, 1}, {2, 108, 1}, {1, 104, kFilled}};
    for (const auto& get : gets) {
        SCOPED_TRACE(get.asked);
        Packet got(0);
        ASSERT_EQ(Get(47, got, get.asked), get.answer);
        EXPECT_EQ(got.Word(4), 7u);
        EXPECT_EQ(got.TextAt(8), "DejaVu Sans");
        EXPECT_EQ(got.Word(40), 12u);
        const std::uint32_t positions[] = {1, 2, 3, 1, 4, 2};
        for (std::uint32_t i = 0; i < 6; ++i) {
            EXPECT_EQ(got.Word(44 + 4 * i), positions[i]) << 44 + 4 * i;
        }
        EXPECT_EQ(got.TextAt(68), "Draft");
        EXPECT_EQ(got.Word(104), get.order);
    }

    // Interface version 9 knows layout 1 only.
    AtVersion(9);
    Packet got(0);
    EXPECT_EQ(Get(47, got, 2), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 6);
    EXPECT_EQ(Get(47, got, 0), 104);
    Packet newer = HeaderPacket(7);
    EXPECT_EQ(Set(47, newer), kRefused);
    Packet older = HeaderPacket(7).Put(0, 1).Put(104, 0);
    EXPECT_EQ(Set(47, older), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Item(FieldId::vdmHFFuncSelectOrder), 1u) << "a version-1 packet has no order";
}

// --- Status 50: the command status.

Packet Command(std::uint32_t command, std::uint32_t value = kFilled) {
    return Packet(1, {{4, command}, {24, value}});
}

TEST_F(StatusRecords38To54Test, CommandGetsBySubCommand) {
    Packet versions = Command(0);
    ASSERT_EQ(GetCommand(versions), 300);
    EXPECT_EQ(versions.TextAt(8), "6.62");
    EXPECT_EQ(versions.TextAt(40), "6.649");

    SetItemValue(context, FieldId::vdmJobBinder, 2);
    Packet binder = Command(254);
    ASSERT_EQ(GetCommand(binder), 300);
    EXPECT_EQ(binder.Word(24), 2u);

    // The settings of 249 to 253 are not usable on this model: each reads 0.
    for (std::uint32_t command = 249; command <= 253; ++command) {
        Packet packet = Command(command);
        ASSERT_EQ(GetCommand(packet), 300) << command;
        EXPECT_EQ(packet.Word(24), 0u) << command;
    }

    Packet copy = Command(247);
    EXPECT_EQ(GetCommand(copy), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 13);

    // Sub-command 248 offers the size query only; this model has no punch-hole names, and the
    // packet stays as it was.
    const struct {
        std::uint32_t value, extra;
        std::int32_t answer;
    } punch[] = {{0, 0, 300}, {1, 0x1000, kRefused}, {1, 0, kRefused}, {2, 0, kRefused}};
    for (const auto& ask : punch) {
        SCOPED_TRACE(ask.value);
        Packet packet = Command(248, ask.value).Put(28, ask.extra);
        const std::vector<BYTE> before = packet.bytes;
        SetDrvLastErrorCode(handle, 0);
        EXPECT_EQ(GetStatus(handle, 50, packet.data(), 0), ask.answer);
        if (ask.answer == kRefused) {
            EXPECT_EQ(GetDrvLastError(handle), 7);
        }
        EXPECT_TRUE(std::equal(before.begin() + 4, before.end(), packet.bytes.begin() + 4));
    }

    // Below their interface versions the sub-commands fill nothing.
    AtVersion(11);
    Packet early = Command(254);
    EXPECT_EQ(GetCommand(early), 300);
    EXPECT_EQ(early.Word(24), kFilled);
    EXPECT_EQ(GetStatus(handle, 50, nullptr, 0), 300);
}

TEST_F(StatusRecords38To54Test, CommandSetsBySubCommand) {
    Packet binder = Command(254, 3);
    ASSERT_EQ(Set(50, binder), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Item(FieldId::vdmJobBinder), 3u);
    Packet badBinder = Command(254, 9);
    EXPECT_EQ(Set(50, badBinder), kRefused);
    for (std::uint32_t command = 248; command <= 253; ++command) {
        Packet packet = Command(command);
        EXPECT_EQ(Set(50, packet), kRefused) << command;
        EXPECT_EQ(GetDrvLastError(handle), 12) << command;
    }
    for (const std::uint32_t command : {0u, 100u, 255u, 257u}) {
        Packet packet = Command(command, 1);
        EXPECT_EQ(Set(50, packet), 0) << command << " is taken without effect";
    }

    // The track id keeps its first 20 characters, also of a slot without a terminator.
    Packet track = Command(256).Text(40, "TRACK-0123456789ABCDEFGH");
    ASSERT_EQ(Set(50, track), 0);
    EXPECT_EQ(Text(FieldId::vdmTrackID), u"TRACK-0123456789ABCD");
    Packet got = Command(256);
    ASSERT_EQ(GetCommand(got), 300);
    EXPECT_EQ(got.TextAt(40), "TRACK-0123456789ABCD");
    Packet unterminated = Command(256);
    std::memset(unterminated.data() + 40, 'X', 260);
    ASSERT_EQ(Set(50, unterminated), 0);
    EXPECT_EQ(Text(FieldId::vdmTrackID), std::u16string(20, u'X'));

    // Below interface version 12 sub-command 254 is taken without effect.
    AtVersion(11);
    Packet early = Command(254, 9);
    EXPECT_EQ(Set(50, early), 0);
    EXPECT_EQ(Item(FieldId::vdmJobBinder), 3u);
}

TEST_F(StatusRecords38To54Test, UserCodeNeedsAnAdministratorAndDigits) {
    Packet code = Command(246).Text(40, "1234");
    EXPECT_EQ(Set(50, code), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 14) << "not an administrator";

    machine::SetProcessIdentity(u"user", true);
    const struct {
        const char* text;
        std::int32_t answer;
        std::uint32_t error;
    } rows[] = {
        {"123456789", kRefused, 7}, {"12a", kRefused, 11}, {"", kRefused, 7}, {"1234", 0, 0},
        {"87654321", 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Packet packet = Command(246).Text(40, row.text);
        EXPECT_EQ(Set(50, packet), row.answer);
        if (row.answer == kRefused) {
            EXPECT_EQ(GetDrvLastError(handle), row.error);
        }
    }
    // Digits filling the whole slot without a terminator are refused, not read beyond it.
    Packet unterminated = Command(246);
    std::memset(unterminated.data() + 40, '1', 260);
    EXPECT_EQ(Set(50, unterminated), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 7);
    EXPECT_EQ(Text(FieldId::vdmUserCode), u"87654321");
    Packet got = Command(246);
    ASSERT_EQ(GetCommand(got), 300);
    EXPECT_EQ(got.Word(24), 1u) << "the user code is offered";
    EXPECT_EQ(got.TextAt(40), "87654321");

    // With interface version 12 the sub-command is taken and changes nothing.
    AtVersion(12);
    Packet early = Command(246).Text(40, "12a");
    EXPECT_EQ(Set(50, early), 0);
    EXPECT_EQ(Text(FieldId::vdmUserCode), u"87654321");
}

TEST_F(StatusRecords38To54Test, CopyStampAddsOneStoredStampAndKeepsTheSettings) {
    {
        const CallPrinter printer(FindHandle(handle), 0);
        const std::u16string ini(ApiIniPath(context));
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        PushUndo(context);
        for (int n = 0; n < 2; ++n) {
            SetItemValue(context, FieldId::vdmWmKind, 1);
            SetFieldText(context, FieldId::wdmWmChar, n == 0 ? u"FIRST" : u"SECOND");
            ASSERT_TRUE(SaveStampOfList(context, n));
        }
        PopUndo(context, 1);
        ASSERT_EQ(ApiStampCount(context), 2);
    }
    RegisterCapabilityRows(kAnsweredRows);
    g_stamps = {256, 1, 2};
    for (const std::uint32_t number : {256u, 3u, 0u}) {
        Packet packet = Command(247, number);
        EXPECT_EQ(Set(50, packet), kRefused) << number;
    }
    // A set first reloads the stored settings; a set without effect brings them in beforehand.
    Packet noEffect = Command(0);
    ASSERT_EQ(Set(50, noEffect), 0);
    const std::string before = SettingsBytes();
    Packet second = Command(247, 2);
    ASSERT_EQ(Set(50, second), 0) << GetDrvLastError(handle);
    const CallPrinter printer(FindHandle(handle), 0);
    EXPECT_EQ(ApiStampCount(context), 3);
    EXPECT_EQ(SettingsBytes(), before) << "the settings stay as they were";
    PushUndo(context);
    ApiLoadStamp(context, 2);
    EXPECT_EQ(Text(FieldId::wdmWmChar), u"SECOND");
    PopUndo(context, 1);

    // With 256 stored stamps a copy would take the place of the interface's own stamp: refused.
    ASSERT_TRUE(SetContextStampCount(context, 256));
    Packet full = Command(247, 1);
    EXPECT_EQ(Set(50, full), kRefused);
    EXPECT_EQ(ApiStampCount(context), 256);
}

// --- Status 51: folding. The model has no folding: the engine refuses it as a setting on no page,
// and the record itself refuses a fold type without an entry, yet turning folding off always
// passes, whatever the type says.
TEST_F(StatusRecords38To54Test, FoldingOffIgnoresTheType) {
    Packet on(1, {{4, 1}, {28, 1}});
    EXPECT_EQ(Set(51, on), kRefused);
    EXPECT_EQ(GetDrvLastError(handle), 2);
    EXPECT_EQ(Direct(51, &DrvStatusEntry::set, on), 0);

    SetItemValue(context, FieldId::vdmFuncSelectFold, 1);
    SetItemValue(context, FieldId::vdmFoldType, 2);
    Packet off(1, {{4, 999}, {28, 0}});
    EXPECT_EQ(Direct(51, &DrvStatusEntry::set, off), 1);
    EXPECT_EQ(Item(FieldId::vdmFuncSelectFold), 0u);
    EXPECT_EQ(Item(FieldId::vdmFoldType), 2u);
    EXPECT_EQ(Direct(51, &DrvStatusEntry::verify, off), 1);
    EXPECT_EQ(Direct(51, &DrvStatusEntry::verify, on), 0) << "folding asked on but off";

    Packet got(0);
    ASSERT_EQ(Get(51, got), 32);
    EXPECT_EQ(got.Word(4), 2u);
    EXPECT_EQ(got.Word(28), 0u);
}

} // namespace
} // namespace gryn::test
