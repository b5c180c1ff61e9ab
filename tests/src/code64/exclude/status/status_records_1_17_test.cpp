// The status records 1 to 17 on the demo printer: get, set and refusal per record with the
// changed-status bitmap, the user paper size kept portrait, the watermark colour forced to one
// colour, the passwords that a get never hands out, and refused sets that leave every setting.
#include "api_fixture.h"
#include "caps/caps_support.h"
#include "status/status_record_support.h"
#include "status_engine.h"

#include "platform/wincodepage.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/paths.h"
#include "settings/engine/engine.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

std::uint32_t Word(const BYTE* packet, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}
void PutWord(BYTE* packet, std::size_t offset, std::uint32_t value) {
    std::memcpy(packet + offset, &value, sizeof value);
}
void PutText(BYTE* packet, std::size_t offset, const char* text) {
    std::memcpy(packet + offset, text, std::strlen(text) + 1);
}
std::string TextAt(const BYTE* packet, std::size_t offset) {
    return std::string(reinterpret_cast<const char*>(packet + offset));
}

// A packet of the size with the version word and words at offsets.
std::vector<BYTE> Packet(std::size_t size, std::uint32_t version,
                         std::initializer_list<std::pair<std::size_t, std::uint32_t>> words = {}) {
    std::vector<BYTE> packet(size, 0);
    PutWord(packet.data(), 0, version);
    for (const auto& [offset, value] : words) {
        PutWord(packet.data(), offset, value);
    }
    return packet;
}

// Capability 77 (the stamp kinds that print in one colour) answering the text kind.
std::int32_t TextKindList(const CapabilityCall& call) {
    if (call.buffer) {
        static_cast<std::int32_t*>(call.buffer)[0] = 1;
    }
    return 1;
}
constexpr DrvCapabilityEntry kTextKindRow[] = {{77, 1, 0, TextKindList}};

class StatusRecordsTest : public ApiTest {
  protected:
    void SetUp() override {
        ApiTest::SetUp();
        RegisterLibraryCapabilityRows();
        handle = EnableAt(u"16");
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr); // version 16
        context = FindHandle(handle)->context;
    }
    void AtVersion(std::int32_t version) {
        const DrvCallerInfo info{0, version};
        InitApi(1, &info);
    }
    std::uint32_t Value(FieldId id) { return static_cast<std::uint32_t>(GetItemValue(context, id)); }
    std::u16string Text(FieldId id) {
        char16_t buffer[300] = {};
        GetFieldText(context, id, reinterpret_cast<LPWSTR>(buffer), std::size(buffer));
        return buffer;
    }
    // The devmode (public and private part) as it stands.
    std::string Settings() {
        return std::string(
            reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))),
            GetDevmodeSize());
    }
    std::uint32_t DevmodeFields() {
        DWORD fields = 0;
        std::memcpy(&fields,
                    SettingsImageDevmodeBytes(GetSettingsImage(context)) + offsetof(DEVMODEW, dmFields),
                    sizeof fields);
        return fields;
    }
    // A usable value of the item other than the current one; 0 when it has none.
    std::uint32_t OtherValue(FieldId id) {
        std::vector<ApiFieldOption> options;
        ApiFieldOptions(context, id, ApiOptionWalk::kUsable, &options);
        for (const ApiFieldOption& option : options) {
            if (option.valid && static_cast<std::uint32_t>(option.value) != Value(id)) {
                return static_cast<std::uint32_t>(option.value);
            }
        }
        return 0;
    }
    std::int32_t Set(std::uint32_t id, std::vector<BYTE>& packet) {
        changed.fill(0xEE);
        return SetStatus(handle, id, packet.data(), changed.data(), 0);
    }
    std::int32_t Get(std::uint32_t id, std::vector<BYTE>& packet, std::uint32_t version) {
        return GetStatus(handle, id, packet.data(), version);
    }
    bool Changed(std::uint32_t id) const { return TestIdBit(changed.data(), changed.size(), id); }
    bool ChangedNone() const {
        for (BYTE b : changed) {
            if (b) {
                return false;
            }
        }
        return true;
    }

    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
    std::array<BYTE, 64> changed{};
};

// --- Records 2 to 6 and 9: one value each.

TEST_F(StatusRecordsTest, ValueRecordsGetSetAndRefuse) {
    struct Row {
        std::uint32_t id;
        FieldId item;
        std::uint32_t fieldBit;
    };
    const Row rows[] = {
        {2, FieldId::dmDefaultSource, 0x200}, {3, FieldId::vdmMediaType, 0},
        {4, FieldId::vdmOutputTrayID, 0},     {5, FieldId::dmColor, 0x800},
        {6, FieldId::dmOrientation, 0x1},     {9, FieldId::dmCopies, 0x100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        auto packet = Packet(32, 1);
        ASSERT_EQ(Get(row.id, packet, 1), 32);
        EXPECT_EQ(Word(packet.data(), 4), Value(row.item));
        EXPECT_EQ(GetStatus(handle, row.id, nullptr, 1), 32);

        auto refused = Packet(32, 1, {{4, 0x7FFF1}});
        const std::string before = Settings();
        EXPECT_EQ(Set(row.id, refused), -1);
        EXPECT_EQ(GetDrvLastError(handle), 7);
        EXPECT_TRUE(ChangedNone());
        EXPECT_EQ(Settings(), before);

        // Copies are a number; the trays are slots of the tray list (capability 2: 7 1 3 2 ...).
        const std::uint32_t other = row.item == FieldId::dmCopies          ? 3
                                    : row.item == FieldId::dmDefaultSource ? (Value(row.item) == 1 ? 3 : 1)
                                                                           : OtherValue(row.item);
        if (other == 0) {
            continue; // the model offers no second value (the output tray of the demo)
        }
        auto set = Packet(32, 1, {{4, other}});
        ASSERT_EQ(Set(row.id, set), 0) << GetDrvLastError(handle);
        EXPECT_EQ(Value(row.item), other);
        EXPECT_FALSE(Changed(row.id)) << "a status is not reported for its own change";
        if (row.fieldBit) {
            EXPECT_EQ(DevmodeFields() & row.fieldBit, row.fieldBit);
        }
        ASSERT_EQ(Get(row.id, packet, 1), 32);
        EXPECT_EQ(Word(packet.data(), 4), other);
    }
}

// --- Status 7 and 8: paper and output paper.

TEST_F(StatusRecordsTest, PaperSizeKeepsTheUserSizePortrait) {
    struct Row {
        std::uint32_t version, paper;
        std::int32_t width, length;
        std::int32_t answer;
        std::int32_t gotWidth, gotLength; // after the set (0: not examined)
    };
    const Row rows[] = {
        {1, 9, 0, 0, 0, 0, 0},               // A4
        {1, 256, 2970, 2100, 0, 2100, 2970}, // landscape width and length come back swapped
        {2, 256, 1500, 2000, -1, 0, 0},      // the demo has no user-size orientation to check
        {1, 256, 1500, 2000, 0, 1500, 2000}, // portrait stays
        {1, 256, 0, 2100, -1, 0, 0},         // no width
        {1, 256, 5000, 2000, -1, 0, 0},      // wider than the model's largest user size
        {1, 256, 500, 2000, -1, 0, 0},       // narrower than its smallest
        {1, 0x7FFF, 0, 0, -1, 0, 0},         // no paper of the model
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.paper << " " << row.width << "x" << row.length);
        auto packet = Packet(32, row.version,
                             {{4, row.paper},
                              {8, static_cast<std::uint32_t>(row.width)},
                              {12, static_cast<std::uint32_t>(row.length)}});
        const std::string before = Settings();
        ASSERT_EQ(Set(7, packet), row.answer) << GetDrvLastError(handle);
        if (row.answer == -1) {
            EXPECT_EQ(Settings(), before);
            EXPECT_TRUE(ChangedNone());
            continue;
        }
        EXPECT_FALSE(Changed(7));
        EXPECT_EQ(Value(FieldId::dmPaperSize), row.paper);
        if (row.paper == 256) {
            EXPECT_EQ(static_cast<std::int32_t>(Word(packet.data(), 8)), row.gotWidth)
                << "the caller's packet";
            EXPECT_EQ(static_cast<std::int32_t>(Word(packet.data(), 12)), row.gotLength);
            EXPECT_EQ(DevmodeFields() & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE),
                      static_cast<std::uint32_t>(DM_PAPERWIDTH | DM_PAPERLENGTH));
        } else {
            EXPECT_EQ(DevmodeFields() & (DM_PAPERWIDTH | DM_PAPERLENGTH | DM_PAPERSIZE),
                      static_cast<std::uint32_t>(DM_PAPERSIZE));
        }
        auto got = Packet(32, 0);
        ASSERT_EQ(Get(7, got, 2), 32);
        EXPECT_EQ(Word(got.data(), 4), row.paper);
        if (row.paper == 256) {
            EXPECT_EQ(static_cast<std::int32_t>(Word(got.data(), 8)), row.gotWidth);
            EXPECT_EQ(static_cast<std::int32_t>(Word(got.data(), 12)), row.gotLength);
        }
    }
    // Version 0 asks the driver's own layout: the newest the interface in force allows (2 here),
    // answered with its size and named by the version word.
    auto zero = Packet(32, 0);
    EXPECT_EQ(Get(7, zero, 0), 32);
    EXPECT_EQ(Word(zero.data(), 0), 2u);
    EXPECT_EQ(Word(zero.data(), 4), 256u);
}

TEST_F(StatusRecordsTest, OutputPaperSize) {
    // The user output size needs a packet of version 2.
    auto v1 = Packet(32, 1, {{4, 448}, {8, 1000}, {12, 1500}});
    EXPECT_EQ(Set(8, v1), -1);
    // The output paper follows the input paper.
    auto same = Packet(32, 1, {{4, 1024}});
    ASSERT_EQ(Set(8, same), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Value(FieldId::vdmOutPaperSize), 1024u);
    auto got = Packet(32, 0);
    ASSERT_EQ(Get(8, got, 3), 32);
    EXPECT_EQ(Word(got.data(), 4), 1024u);
    EXPECT_EQ(Word(got.data(), 8), Value(FieldId::dmPaperWidth));
    EXPECT_EQ(Word(got.data(), 12), Value(FieldId::dmPaperLength));
    // A version above the interface version in force is refused by set and get alike.
    AtVersion(9);
    auto v2 = Packet(32, 2, {{4, 1024}});
    EXPECT_EQ(Set(8, v2), -1);
    EXPECT_EQ(Get(8, got, 2), -1);
    EXPECT_EQ(GetDrvLastError(handle), 6);
}

// --- Switch records: 11 to 15 and 17.

TEST_F(StatusRecordsTest, SwitchRecordsTurnTheirFunctionOnAndOff) {
    const std::uint32_t scaleType = OtherValue(FieldId::vdmScaleType);
    const std::uint32_t nupType = Value(FieldId::vdmNUPType);
    const std::uint32_t duplexType = Value(FieldId::vdmDuplexType);
    const std::uint32_t coverTray = Value(FieldId::vdmCoverInputTray);
    struct Row {
        const char* what;
        std::uint32_t id, version;
        std::uint32_t word4, word8, word12, word28;
        std::int32_t answer;
        FieldId switchItem;
        std::uint32_t switchAfter;
    };
    const Row rows[] = {
        {"scale on", 11, 1, scaleType, 100, 100, 1, 0, FieldId::vdmFuncSelectScale, 1},
        {"scale off with fields that would be refused", 11, 1, 0x7FFF, 0x7FFF, 0, 0, 0,
         FieldId::vdmFuncSelectScale, 0},
        {"scale type unknown", 11, 1, 0x7FFF, 100, 100, 1, -1, FieldId::vdmFuncSelectScale, 0},
        {"N-up on", 14, 1, nupType, 0, 0, 1, 0, FieldId::vdmFuncSelectNup, 1},
        {"N-up off", 14, 1, 0x7FFF, 0, 0, 0, 0, FieldId::vdmFuncSelectNup, 0},
        {"N-up type unknown", 14, 1, 0x7FFF, 0, 0, 1, -1, FieldId::vdmFuncSelectNup, 0},
        // The demo's duplex types carry margins, and the demo has no margin settings to check them.
        {"duplex on", 15, 1, duplexType, 0, 0, 1, -1, FieldId::vdmFuncSelectDuplex, 0},
        {"duplex off", 15, 1, 0x7FFF, 0, 0, 0, 0, FieldId::vdmFuncSelectDuplex, 0},
        {"duplex type unknown", 15, 1, 0x7FFF, 0, 0, 1, -1, FieldId::vdmFuncSelectDuplex, 0},
        {"cover with an unknown type", 12, 1, 0x7FFF, coverTray, 0, 1, -1, FieldId::vdmFuncSelectCover, 0},
        {"cover off", 12, 1, 0x7FFF, 0x7FFF, 0, 0, 0, FieldId::vdmFuncSelectCover, 0},
        {"mark paper the model lacks", 13, 1, 1, 1, 0, 1, -1, FieldId::vdmFuncSelectMark, 0},
        {"stamp not in the list", 17, 1, 5, 0, 0, 1, -1, FieldId::vdmFuncSelectWaterMark, 0},
        {"watermark off", 17, 1, 5, 0, 0, 0, 0, FieldId::vdmFuncSelectWaterMark, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto packet =
            Packet(32, row.version, {{4, row.word4}, {8, row.word8}, {12, row.word12}, {28, row.word28}});
        const std::string before = Settings();
        ASSERT_EQ(Set(row.id, packet), row.answer) << GetDrvLastError(handle);
        if (row.answer == -1) {
            EXPECT_EQ(Settings(), before);
            EXPECT_TRUE(ChangedNone());
            continue;
        }
        EXPECT_EQ(Value(row.switchItem), row.switchAfter);
        EXPECT_FALSE(Changed(row.id));
        auto got = Packet(32, 0);
        ASSERT_EQ(Get(row.id, got, row.version), 32);
        EXPECT_EQ(Word(got.data(), 28), row.switchAfter);
        if (row.switchAfter) {
            EXPECT_EQ(Word(got.data(), 4), row.word4);
        }
    }
}

TEST_F(StatusRecordsTest, NupTypesThatNeedALaterInterfaceAreRefused) {
    AtVersion(14);
    auto packet = Packet(32, 1, {{4, 129}, {28, 1}});
    const std::string before = Settings();
    EXPECT_EQ(Set(14, packet), -1);
    EXPECT_EQ(Settings(), before);
}

// --- Status 10: print method and job codes.

TEST_F(StatusRecordsTest, PrintMethodChecksItsTextsAndNeverHandsOutPasswords) {
    struct Row {
        const char* what;
        std::uint32_t version, method, flags;
        const char* user;
        std::int32_t answer;
    };
    // The demo's rules leave only method 0 (normal printing); its job passwords have 8 digits.
    const Row rows[] = {
        {"user id", 2, 0, 0x1, "abc", 0},
        {"a version-1 packet with 8-digit job passwords", 1, 0, 0x1, "abc", -1},
        {"user id not alphanumeric", 2, 0, 0x1, "a-b", -1},
        {"user id not terminated in its slot", 2, 0, 0x1, nullptr, -1},
        {"a method the rules disable", 2, 1, 0x1, "abc", -1},
        {"no such method", 2, 4, 0, "", -1},
    };
    const std::uint32_t sizes[] = {0, 392, 408, 484};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto packet = Packet(sizes[row.version], row.version, {{4, row.method}, {8, row.flags}});
        if (row.user) {
            PutText(packet.data(), 12, row.user);
        } else {
            std::memset(packet.data() + 12, 'a', 9);
        }
        const std::string before = Settings();
        ASSERT_EQ(Set(10, packet), row.answer) << GetDrvLastError(handle);
        if (row.answer == -1) {
            EXPECT_EQ(GetDrvLastError(handle), 7);
            EXPECT_EQ(Settings(), before);
            continue;
        }
        EXPECT_EQ(Value(FieldId::vdmPrnMethod), row.method);
        EXPECT_EQ(Text(FieldId::vdmUserID), u"abc");
    }
    // Passwords the settings remember stay in the private devmode, and a get never hands them out:
    // their slots zero and their flags clear.
    SetFieldText(context, FieldId::vdmJOBPassword, u"12345678");
    SetFieldText(context, FieldId::vdmStoredPassword, u"8765");
    auto got = Packet(484, 0);
    std::memset(got.data() + 4, 0xAB, got.size() - 4);
    ASSERT_EQ(Get(10, got, 3), 484);
    EXPECT_EQ(Word(got.data(), 4), 0u);
    EXPECT_EQ(TextAt(got.data(), 12), "abc");
    const std::uint32_t flags = Word(got.data(), 8);
    EXPECT_EQ(flags & (0x2 | 0x4 | 0x80 | 0x100 | 0x800 | 0x2000), 0u);
    EXPECT_EQ(flags & 0x1, 0x1u);
    for (const std::size_t offset : {21u, 26u, 390u, 399u, 442u, 468u}) {
        EXPECT_EQ(got[offset], 0) << offset;
    }
    EXPECT_EQ(Text(FieldId::vdmJOBPassword), u"12345678");
    EXPECT_EQ(Text(FieldId::vdmStoredPassword), u"8765");
    // Version 1 is not served while the job passwords have 8 digits; nothing is written then.
    auto v1 = Packet(392, 0);
    EXPECT_EQ(Get(10, v1, 1), -1);
    EXPECT_EQ(GetDrvLastError(handle), 6);
    EXPECT_EQ(std::vector<BYTE>(v1.begin() + 4, v1.end()), std::vector<BYTE>(388, 0))
        << "only the version word";
}

// --- Status 1: a settings file.

TEST_F(StatusRecordsTest, SettingsFilePathsAreReadWithinTheirSlot) {
    CreateDirectoryW(u"C:\\Temp", nullptr);
    struct Row {
        const char* what;
        std::string path; // empty: 260 bytes without a terminator
    };
    const Row rows[] = {
        {"no terminator", std::string()},
        {"relative", "settings.vst"},
        {"missing", "C:\\Temp\\none.vst"},
        {"a folder", "C:\\Temp"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto packet = Packet(824, 1);
        if (row.path.empty()) {
            std::memset(packet.data() + 4, 'a', 260);
        } else {
            PutText(packet.data(), 4, row.path.c_str());
        }
        const std::string before = Settings();
        EXPECT_EQ(Set(1, packet), -1);
        EXPECT_EQ(GetDrvLastError(handle), 10);
        EXPECT_EQ(Get(1, packet, 1), -1);
        EXPECT_EQ(GetDrvLastError(handle), 10);
        EXPECT_EQ(Settings(), before);
    }
    EXPECT_EQ(GetStatus(handle, 1, nullptr, 1), 824);
}

TEST_F(StatusRecordsTest, SettingsFileIsDescribedAndLoaded) {
    CreateDirectoryW(u"C:\\Temp", nullptr);
    const char16_t* path = u"C:\\Temp\\saved.vst";
    {
        EngineContextHold saved(
            EngineOpenContext(reinterpret_cast<LPCWSTR>(machine.Printer().name.c_str()), {}));
        ASSERT_TRUE(saved);
        ASSERT_TRUE(EngineSaveSettingsFile(saved.get(), reinterpret_cast<LPCWSTR>(path)));
    }
    const std::u16string section = machine.Printer().name;
    const std::u16string longName(50, u'N');
    WritePrivateProfileStringW(reinterpret_cast<LPCWSTR>(section.c_str()), u"wdmPresetName",
                               reinterpret_cast<LPCWSTR>(longName.c_str()), reinterpret_cast<LPCWSTR>(path));
    WritePrivateProfileStringW(reinterpret_cast<LPCWSTR>(section.c_str()), u"wdmPresetComment", u"one\\ntwo",
                               reinterpret_cast<LPCWSTR>(path));
    auto packet = Packet(824, 1);
    PutText(packet.data(), 4, "C:\\Temp\\saved.vst");
    std::memset(packet.data() + 264, 0xAB, 824 - 264);
    const std::string before = Settings();
    ASSERT_EQ(Get(1, packet, 1), 824) << GetDrvLastError(handle);
    EXPECT_EQ(Settings(), before) << "a description leaves the settings";
    EXPECT_EQ(TextAt(packet.data(), 264), std::string(36, 'N'));
    EXPECT_EQ(TextAt(packet.data(), 301), "one\r\ntwo");
    EXPECT_EQ(packet[264 + 36], 0);
    ASSERT_EQ(Set(1, packet), 0) << GetDrvLastError(handle);
}

// --- Status 16 and 17: the interface's own stamp.

TEST_F(StatusRecordsTest, WatermarkDefinitionForcesOneColourAndIsSelectedAsStamp256) {
    RegisterCapabilityRows(kTextKindRow);
    {
        // Stamps live in the settings INI, whose folder a fresh machine lacks.
        const CallPrinter printer(FindHandle(handle), 0);
        const std::u16string ini(IniPathOf(context));
        ASSERT_FALSE(ini.empty());
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    }
    auto packet = Packet(420, 3, {{4, 1}, {8, 0}, {28, 3}, {32, 50}, {36, 48}});
    PutText(packet.data(), 44, "DRAFT");
    PutText(packet.data(), 77, "DejaVu Sans");
    const std::uint32_t kindBefore = Value(FieldId::vdmWmKind);
    ASSERT_EQ(Set(16, packet), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Word(packet.data(), 28), 0u) << "the caller's packet says the colour printed";
    EXPECT_EQ(Value(FieldId::vdmWmKind), kindBefore) << "the definition lives in the stamp only";
    EXPECT_TRUE(Text(FieldId::wdmWmChar).empty());

    auto got = Packet(420, 0);
    ASSERT_EQ(Get(16, got, 3), 420) << GetDrvLastError(handle);
    EXPECT_EQ(Word(got.data(), 4), 1u);
    EXPECT_EQ(Word(got.data(), 28), 0u);
    EXPECT_EQ(Word(got.data(), 36), 48u);
    EXPECT_EQ(TextAt(got.data(), 44), "DRAFT");
    EXPECT_EQ(TextAt(got.data(), 77), "DejaVu Sans");

    auto select = Packet(32, 1, {{4, 256}, {28, 1}});
    ASSERT_EQ(Set(17, select), 0) << GetDrvLastError(handle);
    EXPECT_EQ(Value(FieldId::vdmWmID), 256u);
    auto selected = Packet(32, 0);
    ASSERT_EQ(Get(17, selected, 1), 32);
    EXPECT_EQ(Word(selected.data(), 4), 256u);
    EXPECT_EQ(Word(selected.data(), 28), 1u);

    // Refusals of the definition keep stamp 256 as it was.
    struct Row {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
    };
    const Row refusals[] = {{"font size 5", 36, 5},
                            {"density above 100", 32, 101},
                            {"angle 360", 40, 360},
                            {"pages 2", 16, 2},
                            {"kind unknown", 4, 77}};
    for (const Row& row : refusals) {
        SCOPED_TRACE(row.what);
        auto bad = packet;
        PutWord(bad.data(), row.offset, row.value);
        EXPECT_EQ(Set(16, bad), -1);
        ASSERT_EQ(Get(16, got, 3), 420);
        EXPECT_EQ(Word(got.data(), 36), 48u);
    }
    auto noFont = packet;
    std::memset(noFont.data() + 77, 0, 32);
    PutText(noFont.data(), 77, "No Such Family");
    EXPECT_EQ(Set(16, noFont), -1);
    EXPECT_EQ(GetDrvLastError(handle), 8);
}

// --- Texts written into slots.

TEST(StatusSlotText, IsCutAtACharacterBoundaryAndAlwaysTerminated) {
    BYTE slot[6];
    std::memset(slot, 0xAB, sizeof slot);
    status::WriteSlotText(slot, sizeof slot, u"abcdefgh");
    EXPECT_STREQ(reinterpret_cast<const char*>(slot), "abcde");
    // A character that does not fit whole is left out with all behind it.
    const std::u16string wide = u"ab\u00e9\u00e9\u00e9";
    std::memset(slot, 0xAB, sizeof slot);
    status::WriteSlotText(slot, sizeof slot, wide);
    std::u16string back;
    ASSERT_TRUE(status::SlotText(slot, sizeof slot, &back));
    EXPECT_EQ(wide.substr(0, back.size()), back);
    EXPECT_EQ(slot[sizeof slot - 1], 0);
    // A slot without a terminator is no text.
    const BYTE full[3] = {'a', 'b', 'c'};
    EXPECT_FALSE(status::SlotText(full, sizeof full, &back));
}

} // namespace
} // namespace gryn::test
