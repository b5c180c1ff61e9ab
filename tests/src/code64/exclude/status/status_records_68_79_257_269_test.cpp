// The status records of the margin marks, the paper face, page separation, near-standard output,
// font reduction, the pause and save actions, folding, the colour adjust object, the macros, eco
// colour, toner saving and colour matching: per record group a table of sets, gets and refusals
// on the demo printer (and on the demo model with the margin function, the colour adjust items
// and the macro items added), every refusal leaving the settings as they were.
#include "api_fixture.h"
#include "caps/caps_support.h"
#include "status_engine.h"

#include "settings/core/public/fields.h"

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

// A 32-byte packet given as {offset, word} pairs.
struct Packet {
    std::vector<BYTE> bytes = std::vector<BYTE>(32, 0);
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
    std::int16_t Half(std::uint32_t offset) const {
        std::int16_t half = 0;
        std::memcpy(&half, bytes.data() + offset, 2);
        return half;
    }
    BYTE* data() { return bytes.data(); }
};

// One row of a record's table: a set and then a get, with what each answers.
struct Row {
    const char* what;
    std::uint32_t id;
    Packet packet;                                            // the set's packet
    std::int32_t answer;                                      // the set's answer
    std::uint32_t error;                                      // the last error after a refusal
    std::vector<std::pair<std::uint32_t, std::uint32_t>> got; // {offset, word} of a get afterwards
};

// What the tests of both models share: a handle at the model's version 16, sets that check their
// refusals left the settings as they were, gets into a packet of 0xEE bytes.
class StatusRecordCalls {
  protected:
    void Open(PrinterMachine& machine) {
        machine_ = &machine;
        RegisterLibraryCapabilityRows(); // the records ask the model's capabilities
        WriteModelIni(u"GRYNAPIVer", u"16");
        handle = EnableHandle(Utf8(machine.Printer().name).c_str());
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr);
        context = FindHandle(handle)->context;
    }
    void WriteModelIni(const char16_t* key, const char16_t* value) const {
        const std::u16string ini = machine_->DriverFolder() + u"PRNDV172.ini";
        WritePrivateProfileStringW(u"GRYNAPI", key, value, ini.c_str());
    }

    std::string SettingsBytes() const {
        return std::string(
            reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))), 1236);
    }
    std::uint64_t Item(FieldId id) const { return GetItemValue(context, id); }
    void SetItem(FieldId id, std::uint64_t value) const { SetItemValue(context, id, value); }

    std::int32_t Set(std::uint32_t id, Packet packet) {
        BYTE changed[64];
        std::memset(changed, 0xA5, sizeof changed);
        const std::string before = SettingsBytes();
        const std::int32_t answer = SetStatus(handle, id, packet.data(), changed, 0);
        if (answer == kRefused) {
            EXPECT_EQ(SettingsBytes(), before) << "a refused set of status " << id << " changed the settings";
        }
        return answer;
    }
    Packet Get(std::uint32_t id, std::int32_t* answer) {
        Packet packet(0, {});
        std::memset(packet.data() + 4, 0xEE, packet.bytes.size() - 4);
        *answer = GetStatus(handle, id, packet.data(), 0);
        return packet;
    }

    // Runs a table: each row on the settings as the previous rows left them.
    void RunTable(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            SetDrvLastErrorCode(handle, 0);
            const std::int32_t answer = Set(row.id, row.packet);
            EXPECT_EQ(answer, row.answer);
            if (answer == kRefused) {
                EXPECT_EQ(static_cast<std::uint32_t>(GetDrvLastError(handle)), row.error);
            }
            if (row.got.empty()) {
                continue;
            }
            std::int32_t size = 0;
            const Packet got = Get(row.id, &size);
            EXPECT_EQ(size, 32);
            for (const auto& [offset, word] : row.got) {
                EXPECT_EQ(got.Word(offset), word) << "offset " << offset;
            }
        }
    }

    PrinterMachine* machine_ = nullptr;
    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
};

// --- On the demo printer, whose model has none of the margin, folding or colour matching items.

class StatusRecords68To269DemoTest : public ApiTest, protected StatusRecordCalls {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        Open(machine);
    }
};

// Without a model entry, an offering capability or the model's support, every set is refused and
// changes nothing; the gets of settings without a capability answer the settings as they stand.
TEST_F(StatusRecords68To269DemoTest, RecordsTheModelDoesNotOffer) {
    RunTable({
        {"edge mark off without a margin function", 68, Packet(1, {{28, 0}}), kRefused, 7, {{4, 1}, {28, 0}}},
        {"margin overlap", 69, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"crop marks", 70, Packet(1, {{4, 1}, {8, 1}}), kRefused, 7, {{4, 0}, {8, 0}}},
        {"creep margins", 71, Packet(1, {{4, 3}, {8, 3}}), kRefused, 7, {{4, 0}, {8, 0}}},
        {"paper face", 72, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"near-standard output", 74, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"font reduction has no set", 75, Packet(1, {{4, 1}}), kRefused, 100, {{4, 0}}},
        {"pause", 76, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"save", 77, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"print and save", 78, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"folding is on no page", 79, Packet(1, {{4, 255}}), kRefused, 2, {{4, 255}, {8, 0}, {12, 0}}},
        {"the colour adjust object has no entry", 257, Packet(1, {{4, 1}}), kRefused, 7, {{4, 0}}},
        {"eco colour is not supported", 263, Packet(1, {{4, 1}}), kRefused, 2, {}},
        {"macros without offered macros or a user macro entry",
         262,
         Packet(1, {{12, 160}, {28, 1}}),
         kRefused,
         7,
         {{4, 0}, {8, 0}, {12, 0}, {28, 0}}},
        // The demo model shows toner saving among the user quality sets (capability 274 answers 2).
        {"toner saving without the user macro 160",
         264,
         Packet(1, {{4, 1}, {28, 1}}),
         kRefused,
         1000,
         {{4, 1}, {28, 0}}},
    });
}

// Colour matching and its companions answer only while their capabilities do; a get then answers
// -1, with or without a packet, and writes nothing.
TEST_F(StatusRecords68To269DemoTest, ColourMatchingRecordsNeedTheirCapabilities) {
    for (std::uint32_t id : {265u, 266u, 267u, 268u, 269u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Set(id, Packet(1, {{4, 1}, {8, 1}})), kRefused);
        EXPECT_EQ(GetDrvLastError(handle), 7);
        std::int32_t answer = 0;
        const Packet got = Get(id, &answer);
        EXPECT_EQ(answer, -1);
        EXPECT_EQ(got.Word(4), 0xEEEEEEEEu);
        EXPECT_EQ(got.Word(8), 0xEEEEEEEEu);
        EXPECT_EQ(GetStatus(handle, id, nullptr, 0), -1);
    }
    // Colour matching on or off, the colour matching mode stays refused.
    SetItem(FieldId::vdmColorMatching, 1);
    EXPECT_EQ(Set(269, Packet(1, {{8, 1}})), kRefused);
}

// Page separation is offered by bit 512 of the model's API feature word, read at every call.
TEST_F(StatusRecords68To269DemoTest, PageSeparationFollowsTheFeatureBit) {
    EXPECT_EQ(GetStatus(handle, 73, nullptr, 0), -1);
    RunTable({{"without the feature bit", 73, Packet(1, {{4, 1}}), kRefused, 7, {}}});
    WriteModelIni(u"GRYNAPIFunc1", u"514");
    EXPECT_EQ(GetStatus(handle, 73, nullptr, 0), 32);
    RunTable({
        {"on", 73, Packet(1, {{4, 1}}), 0, 0, {{4, 1}}},
        {"only 0 and 1", 73, Packet(1, {{4, 2}}), kRefused, 7, {{4, 1}}},
        {"off", 73, Packet(1, {{4, 0}}), 0, 0, {{4, 0}}},
    });
    WriteModelIni(u"GRYNAPIFunc1", u"511");
    EXPECT_EQ(GetStatus(handle, 73, nullptr, 0), -1);
}

// The model's toner-save answers as a test sets them: where toner saving is shown (capability 274:
// 1 on the quality page, 2 among the user quality sets) and how many levels are offered (275).
std::int32_t g_tonerSaveShown = 0;
std::int32_t g_tonerSaveLevels = 0;
std::int32_t TonerSaveShown(const CapabilityCall&) {
    return g_tonerSaveShown;
}
std::int32_t TonerSaveLevels(const CapabilityCall&) {
    return g_tonerSaveLevels;
}

// Status 264: toner saving where the model shows it. Among the user quality sets it needs the
// user macro 160 (code 1000); a single offered level can only be confirmed, not changed.
TEST_F(StatusRecords68To269DemoTest, TonerSaveWhereTheModelShowsIt) {
    const DrvCapabilityEntry rows[] = {{274, 1, 0, TonerSaveShown}, {275, 1, 0, TonerSaveLevels}};
    RegisterCapabilityRows(rows);
    g_tonerSaveShown = 2;
    g_tonerSaveLevels = 1;
    RunTable({{"among the user quality sets without the user macro 160",
               264,
               Packet(1, {{4, 1}, {28, 1}}),
               kRefused,
               1000,
               {{4, 1}, {28, 0}}}});
    SetItem(FieldId::vdmUseUserMacro, 1);
    SetItem(FieldId::vdmUserPrintMacro, 160);
    RunTable({
        {"the one level confirmed", 264, Packet(1, {{4, 1}, {28, 1}}), 0, 0, {{4, 1}, {28, 1}}},
        {"the one level cannot change", 264, Packet(1, {{4, 2}, {28, 1}}), kRefused, 7, {{4, 1}, {28, 1}}},
        {"off, whatever the level", 264, Packet(1, {{4, 9}, {28, 0}}), 0, 0, {{4, 1}, {28, 0}}},
    });
    g_tonerSaveShown = 1;
    g_tonerSaveLevels = 2;
    RunTable({
        {"on the quality page, level 2", 264, Packet(1, {{4, 2}, {28, 1}}), 0, 0, {{4, 2}, {28, 1}}},
        {"a level the model lacks", 264, Packet(1, {{4, 3}, {28, 1}}), kRefused, 7, {{4, 2}, {28, 1}}},
    });
    g_tonerSaveShown = 0;
    RunTable({{"shown nowhere", 264, Packet(1, {{4, 1}, {28, 0}}), kRefused, 7, {{4, 2}, {28, 1}}}});
}

// --- On the demo model with the margin function, the colour adjust items and the macro items.

class StatusRecords68To269ModelTest : public ::testing::Test, protected StatusRecordCalls {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    StatusRecords68To269ModelTest()
        : machine(TestPrinter{.dataFile = u"VSTAT681.GRD",
                              .modelAppendix = ReadModelFixture("status_records_68_269.grd")}) {}

    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        ResetApiGlobals();
        ResetStatusRows();
        ResetCapabilityRows();
        ResetLoadShareModes();
        EngineProcessAttach();
        Open(machine);
    }
    void TearDown() override {
        DisableAllHandles();
        EngineProcessDetach();
        ResetStatusRows();
        ResetCapabilityRows();
        ResetApiGlobals();
    }

    PrinterMachine machine;
};

// The edge mark's switch 0 needs only a visible margin function: it turns the mark off and leaves
// the function as it was. Hidden by the rules, the margin function refuses every margin record.
TEST_F(StatusRecords68To269ModelTest, MarginRecordsNeedAVisibleMarginFunction) {
    SetItem(FieldId::vdmFunc2SelectEdgeCorner, 1);
    RunTable({
        {"edge mark off", 68, Packet(1, {{4, 7}, {28, 0}}), 0, 0, {{4, 1}, {28, 0}}},
        {"an edge mark position without a model entry", 68, Packet(1, {{4, 2}, {28, 1}}), kRefused, 7, {}},
    });
    EXPECT_EQ(Item(FieldId::vdmFuncSelectMargin), 0u);

    SetItem(FieldId::vdmFunc2SelectEdgeCorner, 1);
    SetItem(FieldId::vdmAdjustMode, 1); // colours adjusted per object hide the margin function
    RunTable({{"edge mark off, margin function hidden", 68, Packet(1, {{28, 0}}), kRefused, 7, {{28, 1}}}});
}

// Status 257 writes the colour adjust object the model offers. A model with a user macro takes
// colour changes only while the user macro is the current quality data (160).
TEST_F(StatusRecords68To269ModelTest, ColourAdjustObject) {
    RunTable(
        {{"while the user macro is no quality data", 257, Packet(1, {{4, 1}}), kRefused, 1000, {{4, 0}}}});
    SetItem(FieldId::vdmUseUserMacro, 1);
    SetItem(FieldId::vdmUserPrintMacro, 160);
    RunTable({
        {"lines", 257, Packet(1, {{4, 1}}), 0, 0, {{4, 1}}},
        {"images", 257, Packet(1, {{4, 2}}), 0, 0, {{4, 2}}},
        {"no such object", 257, Packet(1, {{4, 3}}), kRefused, 7, {{4, 2}}},
    });
}

// Status 262 with the print and balance macros offered, and the user macro a quality set: 160
// keeps the current quality data as quality set 128 instead of loading one.
TEST_F(StatusRecords68To269ModelTest, UserPrintMacro) {
    // Quality set 128 is named after set 0 of the settings INI.
    const std::u16string ini(ApiIniPath(context));
    const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    WritePrivateProfileStringW(ApiIniSection(context), u"QualityList0", (folder + u"\\set0.vqs").c_str(),
                               ini.c_str());
    AddQualityEntry128(context);
    const std::u16string set128 = folder + u"\\sety.vqs";
    ASSERT_EQ(GetFileAttributesW(set128.c_str()), INVALID_FILE_ATTRIBUTES);

    RunTable({
        {"the DTP macro",
         262,
         Packet(1, {{4, 2}, {8, 17}, {28, 0}}),
         0,
         0,
         {{4, 2}, {8, 17}, {12, 32}, {28, 0}}},
        {"photo and fast macros",
         262,
         Packet(1, {{4, 1}, {8, 17}, {28, 0}}),
         0,
         0,
         {{4, 1}, {8, 17}, {12, 32}, {28, 0}}},
        {"a print macro the model lacks",
         262,
         Packet(1, {{4, 64}, {8, 17}, {28, 0}}),
         kRefused,
         7,
         {{4, 1}, {8, 17}}},
        {"a user macro outside the range",
         262,
         Packet(1, {{12, 161}, {28, 1}}),
         kRefused,
         7,
         {{12, 32}, {28, 0}}},
        {"the current quality data",
         262,
         Packet(1, {{12, 160}, {28, 1}}),
         0,
         0,
         {{4, 1}, {8, 17}, {12, 160}, {28, 1}}},
    });
    EXPECT_NE(GetFileAttributesW(set128.c_str()), INVALID_FILE_ATTRIBUTES);
    // Another user macro is a stored quality set (33: set 1), loaded when it exists.
    RunTable({{"quality set 1", 262, Packet(1, {{12, 33}, {28, 1}}), 0, 0, {{12, 33}, {28, 1}}}});
    // While the user macro is off the resolution decides the balance macro (17 at 600 dpi): the
    // check after the set finds 18 replaced and the set is undone.
    RunTable({
        {"a balance macro the resolution replaces",
         262,
         Packet(1, {{4, 0}, {8, 18}, {28, 0}}),
         kRefused,
         7,
         {{4, 1}, {8, 17}, {12, 33}, {28, 1}}},
        {"back to the macros",
         262,
         Packet(1, {{4, 0}, {8, 17}, {28, 0}}),
         0,
         0,
         {{4, 0}, {8, 17}, {12, 32}, {28, 0}}},
    });
}

// Status 71 keeps the creep margins as the even 1200-dpi dot counts of their 0.1-mm lengths and
// turns the margin function on; the check after the set reads them back to the lengths asked.
// While the margin function is off the get reports 0 and 0.
TEST_F(StatusRecords68To269ModelTest, CreepMarginsAreEvenDotsOfTheirLengths) {
    SetItem(FieldId::vdmCreepMarginInside, 14);
    std::int32_t answer = 0;
    EXPECT_EQ(Get(71, &answer).Word(4), 0u) << "while the margin function is off";
    RunTable({
        {"2 and 25 tenths", 71, Packet(1, {{4, 2}, {8, 25}}), 0, 0, {{4, 2}, {8, 25}, {12, 0xEEEEEEEEu}}},
        {"beyond the model's range", 71, Packet(1, {{4, 1300}, {8, 25}}), kRefused, 7, {{4, 2}, {8, 25}}},
        {"a negative length", 71, Packet(1, {{4, 0xFFFFFFFFu}, {8, 25}}), kRefused, 7, {{4, 2}, {8, 25}}},
    });
    EXPECT_EQ(Item(FieldId::vdmFuncSelectMargin), 1u);
    for (const FieldId item : {FieldId::vdmCreepMarginInside, FieldId::vdmCreepMarginOutside}) {
        EXPECT_EQ(Item(item) % 2, 0u) << FieldNumber(item);
    }
    EXPECT_EQ(Item(FieldId::vdmCreepMarginInside), static_cast<std::uint64_t>(ApiTenthsMmToDots(2)));
    EXPECT_EQ(Item(FieldId::vdmCreepMarginOutside), static_cast<std::uint64_t>(ApiTenthsMmToDots(25)));
}

// Status 79: a folding type with its variant and options, refusals of what the model lacks, and
// folding off (type 255), which turns only the switch off and reads nothing else; the get then
// reports 255 with the variant and options that stand.
TEST_F(StatusRecords68To269ModelTest, FoldingOnAndOff) {
    RunTable({
        {"custom folding 2, punched, corner",
         79,
         Packet(1, {{4, 6}, {8, 2}, {12, 3}}),
         0,
         0,
         {{4, 6}, {8, 2}, {12, 3}}},
        {"a type the model lacks", 79, Packet(1, {{4, 8}, {12, 0}}), kRefused, 7, {{4, 6}, {8, 2}, {12, 3}}},
        {"a variant the model lacks",
         79,
         Packet(1, {{4, 5}, {8, 4}}),
         kRefused,
         7,
         {{4, 6}, {8, 2}, {12, 3}}},
        {"off, the options unread",
         79,
         Packet(1, {{4, 255}, {8, 9}, {12, 0}}),
         0,
         0,
         {{4, 255}, {8, 2}, {12, 3}}},
    });
    EXPECT_EQ(Item(FieldId::vdmFunc2SelectFolding), 0u);
    EXPECT_EQ(Item(FieldId::vdmFoldingType), 6u);
    EXPECT_EQ(Item(FieldId::vdmFoldingCustomType), 2u);
    RunTable({{"long fan 1, no options",
               79,
               Packet(1, {{4, 5}, {8, 1}, {12, 0}}),
               0,
               0,
               {{4, 5}, {8, 1}, {12, 0}}}});
    EXPECT_EQ(Item(FieldId::vdmFoldingCustomType), 2u) << "another type's variant stays";
}

std::int32_t Offered(const CapabilityCall&) {
    return 1;
}

// Status 269: the colour matching mode the model offers, only while colour matching is off.
TEST_F(StatusRecords68To269ModelTest, ColourMatchingModeWhileColourMatchingIsOff) {
    const DrvCapabilityEntry rows[] = {{281, 1, 0, Offered}};
    RegisterCapabilityRows(rows);
    SetItem(FieldId::vdmUseUserMacro, 1);
    SetItem(FieldId::vdmUserPrintMacro, 160);
    const auto mode = [&] {
        std::int32_t answer = 0;
        const Packet got = Get(269, &answer);
        EXPECT_EQ(answer, 32);
        return got.Half(8);
    };
    RunTable({
        {"mode 2", 269, Packet(1, {{8, 2}}), 0, 0, {}},
        {"mode 4, beyond the model's", 269, Packet(1, {{8, 4}}), kRefused, 7, {}},
        {"a negative mode", 269, Packet(1, {{8, 0xFFFF}}), kRefused, 7, {}},
    });
    EXPECT_EQ(mode(), 2);
    SetItem(FieldId::vdmColorMatching, 1);
    RunTable({{"mode 1 while colour matching is on", 269, Packet(1, {{8, 1}}), kRefused, 7, {}}});
    EXPECT_EQ(mode(), 2);
}

std::int32_t NoPrintMacros(const CapabilityCall&) {
    return 0;
}

// With only the balance macros offered, a user macro other than 160 reads as not in use; 160 is
// reported in use.
TEST_F(StatusRecords68To269ModelTest, UserMacroWithOnlyBalanceMacros) {
    const DrvCapabilityEntry rows[] = {{266, 1, 0, NoPrintMacros}};
    RegisterCapabilityRows(rows);
    SetItem(FieldId::vdmUseUserMacro, 1);
    SetItem(FieldId::vdmUserPrintMacro, 33);
    std::int32_t answer = 0;
    const Packet got = Get(262, &answer);
    EXPECT_EQ(got.Word(12), 33u);
    EXPECT_EQ(got.Word(28), 0u);
    RunTable({{"the current quality data",
               262,
               Packet(1, {{4, 7}, {12, 160}, {28, 1}}),
               0,
               0,
               {{4, 0}, {12, 160}, {28, 1}}}});
}

} // namespace
} // namespace gryn::test
