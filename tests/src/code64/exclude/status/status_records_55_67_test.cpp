// The status records 55 to 67 on the demo printer: per record its sets, gets and refusals, the
// codes a refusal leaves, the texts read within their slots, the password and key that a get never
// hands back, and refused sets that leave every setting as it was. The capabilities that gate
// several records (the model offers none of them) answer through rows of the test's own.
#include "api_fixture.h"
#include "caps/caps_support.h"
#include "status_engine.h"

#include "settings/core/paths.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/engine/engine.h"
#include "settings/store/public/settings_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::api;

constexpr std::int32_t kRefused = -1;

std::uint32_t Word(const BYTE* packet, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, packet + offset, sizeof value);
    return value;
}
void PutWord(BYTE* packet, std::size_t offset, std::uint32_t value) {
    std::memcpy(packet + offset, &value, sizeof value);
}
void PutText(BYTE* packet, std::size_t offset, const std::string& text) {
    std::memcpy(packet + offset, text.c_str(), text.size() + 1);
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

// The answers of the capabilities that the records ask (0: does not answer).
std::array<std::int32_t, 128> g_capability{};
std::int32_t TestCapability(const CapabilityCall& call) {
    return g_capability[call.id];
}
constexpr DrvCapabilityEntry kCapabilityRows[] = {{82, 1, 0, TestCapability}, {84, 1, 0, TestCapability},
                                                  {85, 1, 0, TestCapability}, {87, 1, 0, TestCapability},
                                                  {89, 1, 0, TestCapability}, {90, 1, 0, TestCapability},
                                                  {91, 1, 0, TestCapability}};

class StatusRecords55To67Test : public ApiTest {
  protected:
    StatusRecords55To67Test() = default;
    explicit StatusRecords55To67Test(TestPrinter printer) : ApiTest(std::move(printer)) {}

    void SetUp() override {
        ApiTest::SetUp();
        RegisterLibraryCapabilityRows();
        handle = EnableAt(u"16");
        ASSERT_NE(handle, 0u);
        InitApi(1, nullptr); // version 16
        context = FindHandle(handle)->context;
        g_capability.fill(0);
        RegisterCapabilityRows(kCapabilityRows);
    }
    void AtVersion(std::int32_t version) {
        const DrvCallerInfo info{0, version};
        InitApi(1, &info);
    }
    std::uint32_t Value(FieldId id) const { return static_cast<std::uint32_t>(GetItemValue(context, id)); }
    void Put(FieldId id, std::uint32_t value) { SetItemValue(context, id, value); }
    std::u16string Text(FieldId id) const {
        char16_t buffer[300] = {};
        GetFieldText(context, id, reinterpret_cast<LPWSTR>(buffer), std::size(buffer));
        return buffer;
    }
    // The devmode (public and private part) as it stands.
    std::string Settings() const {
        return std::string(
            reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(context))),
            GetDevmodeSize());
    }
    // A set; a refusal must leave every setting as it was.
    std::int32_t Set(std::uint32_t id, std::vector<BYTE> packet) {
        const std::string before = Settings();
        const std::int32_t answer = SetStatus(handle, id, packet.data(), nullptr, 0);
        if (answer == kRefused) {
            EXPECT_EQ(Settings(), before) << "a refused set of status " << id << " changed the settings";
        }
        return answer;
    }
    // A get into a packet of the size filled with 0xEE behind the version word.
    std::vector<BYTE> Get(std::uint32_t id, std::size_t size, std::uint32_t version, std::int32_t* answer,
                          std::initializer_list<std::pair<std::size_t, std::uint32_t>> words = {}) {
        std::vector<BYTE> packet(size, 0xEE);
        PutWord(packet.data(), 0, 0);
        for (const auto& [offset, value] : words) {
            PutWord(packet.data(), offset, value);
        }
        *answer = GetStatus(handle, id, packet.data(), version);
        return packet;
    }
    std::uint32_t Error() const { return static_cast<std::uint32_t>(GetDrvLastError(handle)); }

    DrvHandle handle = 0;
    SettingsContext* context = nullptr;
};

// One set of a table: what it answers and, after a refusal, the last error.
struct SetCase {
    const char* what;
    std::vector<BYTE> packet;
    std::int32_t answer;
    std::uint32_t error; // after a refusal
};

// --- Status 55: the security pattern. The model has no entries for the pattern's colours, fonts
// or positions, so a text pattern is refused; the copy guard alone needs none.

std::vector<BYTE> PatternPacket(std::uint32_t mode, const std::string& text = "",
                                const std::string& font = "") {
    auto packet = Packet(172, 1, {{4, mode}, {124, 10}});
    PutText(packet.data(), 24, text);
    PutText(packet.data(), 89, font);
    return packet;
}

TEST_F(StatusRecords55To67Test, SecurityPatternSwitchesTheCopyGuard) {
    auto noTerminator = PatternPacket(3);
    std::memset(noTerminator.data() + 24, 'x', 65);
    const SetCase cases[] = {
        // The demo model keeps no copy guard: the recalculation after the set clears it, and the
        // check after the set refuses what does not stand.
        {"copy guard alone, which the model does not keep", PatternPacket(1), kRefused, 7},
        {"a text pattern without entries for its values", PatternPacket(2, "COPY", "Arial"), kRefused, 7},
        {"a text without its terminator", noTerminator, kRefused, 7},
        {"a font that is not installed", PatternPacket(3, "COPY", "No Such Font"), kRefused, 8},
        {"no font", PatternPacket(3, "COPY", ""), kRefused, 7},
        {"an unknown mode", PatternPacket(4), kRefused, 7},
        {"off", PatternPacket(0), 0, 0},
    };
    Put(FieldId::vdmFuncSelectCopyProtect, 1);
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(55, c.packet), c.answer);
        if (c.answer == kRefused) {
            EXPECT_EQ(Error(), c.error);
        }
    }
    EXPECT_EQ(Value(FieldId::vdmFuncSelectCopyProtect), 0u);
}

TEST_F(StatusRecords55To67Test, SecurityPatternGetReportsTheModeAndTextsWithinTheirSlots) {
    std::int32_t answer = 0;
    Get(55, 172, 1, &answer);
    EXPECT_EQ(answer, kRefused) << "without capability 84";
    g_capability[84] = 1;
    EXPECT_EQ(GetStatus(handle, 55, nullptr, 1), 172);

    struct Row {
        std::uint32_t on, guard;
        const char16_t* text;
        std::uint32_t mode;
    };
    const Row rows[] = {{0, 1, u"T", 0}, {1, 1, u"T", 3}, {1, 0, u"T", 2}, {1, 1, u"", 1}, {1, 0, u"", 0}};
    for (const Row& row : rows) {
        Put(FieldId::vdmFuncSelectCopyProtect, row.on);
        Put(FieldId::vdmCopyProtectFuncSelectCopyGuard, row.guard);
        SetFieldText(context, FieldId::vdmCopyProtectChar, row.text);
        const auto packet = Get(55, 172, 1, &answer);
        EXPECT_EQ(answer, 172);
        EXPECT_EQ(Word(packet.data(), 4), row.mode) << row.on << row.guard << Utf8(row.text);
    }
    // A text as long as its field holds (64 characters) and a font name fill their slots with the
    // terminator; the bytes behind the named fields stay the caller's.
    const std::u16string longText(64, u'W');
    SetFieldText(context, FieldId::vdmCopyProtectChar, longText.c_str());
    SetFieldText(context, FieldId::vdmCopyProtectFontName, u"Courier");
    Put(FieldId::vdmCopyProtectFuncSelectRepeat, 1);
    Put(FieldId::vdmCopyProtectFuncSelectWhiteBackground, 1);
    const auto packet = Get(55, 172, 1, &answer);
    EXPECT_EQ(TextAt(packet.data(), 24), std::string(64, 'W'));
    EXPECT_EQ(TextAt(packet.data(), 89), "Courier");
    EXPECT_EQ(packet[89 + 34], 0);
    EXPECT_EQ(Word(packet.data(), 136), 64u) << "a repeated pattern";
    EXPECT_EQ(Word(packet.data(), 148), 255u) << "white background";
    EXPECT_EQ(packet[152], 0xEE);
    EXPECT_EQ(packet[171], 0xEE);
}

// --- Status 56: presets, numbered from 1, with their names and comments in the settings INI.

TEST_F(StatusRecords55To67Test, PresetsAreReadByNumberAndRefusedOutsideTheList) {
    std::u16string ini;
    std::u16string section;
    {
        // The settings INI of the context's printer, whose folder a fresh machine lacks.
        const CallPrinter printer(FindHandle(handle), 0);
        ini = ApiIniPath(context);
        section = ApiIniSection(context);
    }
    ASSERT_FALSE(ini.empty());
    CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
    WritePrivateProfileStringW(section.c_str(), u"Count", u"2", ini.c_str());
    WritePrivateProfileStringW(section.c_str(), u"PresetList1Name", u"Booklet", ini.c_str());
    WritePrivateProfileStringW(section.c_str(), u"PresetList1Comment", u"two\\nlines", ini.c_str());
    const std::u16string longName(60, u'N');
    WritePrivateProfileStringW(section.c_str(), u"PresetList0Name", longName.c_str(), ini.c_str());
    g_capability[85] = 2;

    std::int32_t answer = 0;
    auto packet = Get(56, 824, 2, &answer, {{816, 2}});
    ASSERT_EQ(answer, 824) << Error();
    EXPECT_EQ(Word(packet.data(), 0), 2u);
    EXPECT_EQ(TextAt(packet.data(), 264), "Booklet");
    EXPECT_EQ(TextAt(packet.data(), 301), "two\r\nlines") << "backslash n reads back as CR LF";
    EXPECT_EQ(packet[4], 0xEE) << "bytes before the name stay the caller's";
    packet = Get(56, 824, 2, &answer, {{816, 1}});
    EXPECT_EQ(TextAt(packet.data(), 264), std::string(36, 'N')) << "a long name is cut to its slot";

    struct GetCase {
        const char* what;
        std::int32_t version;
        std::uint32_t number;
        std::int32_t answer;
        std::uint32_t error;
    };
    const GetCase gets[] = {
        {"above the list", 16, 3, kRefused, 7},
        {"below 1", 16, 0xFFFFFFFF, kRefused, 7},
        {"the current preset needs interface version 14", 13, 0, kRefused, 7},
        {"no current preset: no texts", 14, 0, 824, 0},
    };
    for (const GetCase& c : gets) {
        SCOPED_TRACE(c.what);
        AtVersion(c.version);
        SetItemOption(context, FieldId::vdmPresetNo, kPresetNoneValue);
        SetDrvLastErrorCode(handle, 0);
        packet = Get(56, 824, 2, &answer, {{816, c.number}});
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Error(), c.error);
        if (answer == 824) {
            EXPECT_EQ(packet[264], 0xEE);
        }
    }
    AtVersion(16);
    Put(FieldId::vdmPresetNo, 1);
    packet = Get(56, 824, 2, &answer, {{816, 0}});
    EXPECT_EQ(TextAt(packet.data(), 264), "Booklet") << "number 0 reads the preset in use";

    const SetCase sets[] = {
        {"packet version 1", Packet(824, 1, {{816, 1}}), kRefused, 7},
        {"number 0", Packet(824, 2, {{816, 0}}), kRefused, 7},
        {"above the list", Packet(824, 2, {{816, 3}}), kRefused, 7},
    };
    for (const SetCase& c : sets) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Set(56, c.packet), c.answer);
        EXPECT_EQ(Error(), c.error);
    }
    EXPECT_EQ(Set(56, Packet(824, 2, {{816, 2}})), kRefused) << "preset 2 has no settings file to load";
}

// The settings-file mode of a preset's file (no plain rules, preset).
constexpr std::uint32_t kPresetFileMode = 0x8004;

// A preset whose settings file lies beside the settings INI is loaded by number: its settings and
// its number are in force after the set. The file is saved as the preset list saves a preset, with
// its own number among its settings (the set checks the number after the load).
TEST_F(StatusRecords55To67Test, APresetIsLoadedFromItsSettingsFile) {
    std::u16string ini;
    std::u16string section;
    {
        const CallPrinter printer(FindHandle(handle), 0);
        ini = ApiIniPath(context);
        section = ApiIniSection(context);
    }
    ASSERT_FALSE(ini.empty());
    const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::u16string file = folder + u"\\booklet.vsd";
    {
        const CallPrinter printer(FindHandle(handle), 0);
        Put(FieldId::dmCopies, 11);
        Put(FieldId::vdmPresetNo, 1);
        ASSERT_NE(SettingsFileSave(ContextPrinterHandle(context), file.c_str(),
                                   static_cast<SettingsFileFlags>(kPresetFileMode), context),
                  0);
        Put(FieldId::dmCopies, 1);
        Put(FieldId::vdmPresetNo, kPresetNoneValue);
    }
    WritePrivateProfileStringW(section.c_str(), u"Count", u"2", ini.c_str());
    WritePrivateProfileStringW(section.c_str(), u"PresetList1", file.c_str(), ini.c_str());
    WritePrivateProfileStringW(section.c_str(), u"PresetList1Name", u"Booklet", ini.c_str());
    ASSERT_NE(Value(FieldId::dmCopies), 11u);

    EXPECT_EQ(Set(56, Packet(824, 2, {{816, 2}})), 0) << Error();
    EXPECT_EQ(Value(FieldId::vdmPresetNo), 1u);
    EXPECT_EQ(Value(FieldId::dmCopies), 11u) << "the preset's copies are in force";
}

// --- Status 57: preview printing, only where the model offers it.

TEST_F(StatusRecords55To67Test, PreviewPrintingNeedsItsCapability) {
    std::int32_t answer = 0;
    Get(57, 32, 1, &answer);
    EXPECT_EQ(answer, kRefused);
    EXPECT_EQ(Set(57, Packet(32, 1, {{4, 1}})), kRefused);
    EXPECT_EQ(Error(), 7u);
}

// --- Status 58: the manual tray's orientation; the demo model has no entries for it, so only
// switching it off is taken.

TEST_F(StatusRecords55To67Test, ManualTrayOrientationIsSwitchedOff) {
    Put(FieldId::vdmExtOutput2OrientationManualTray, 1);
    Put(FieldId::vdmOrientationManualTray, 2);
    EXPECT_EQ(Set(58, Packet(32, 1, {{4, 1}, {8, 1}})), kRefused);
    EXPECT_EQ(Set(58, Packet(32, 1, {{4, 0}, {8, 1}})), 0);
    std::int32_t answer = 0;
    const auto packet = Get(58, 32, 1, &answer);
    EXPECT_EQ(answer, 32);
    EXPECT_EQ(Word(packet.data(), 4), 0u);
    EXPECT_EQ(Word(packet.data(), 8), 2u) << "the orientation stays";
}

// --- Status 59 and 60: the user's name and password, the mode and the network key.

std::vector<BYTE> UserPacket(const std::string& name, const std::string& password) {
    auto packet = Packet(524, 1);
    PutText(packet.data(), 8, name);
    PutText(packet.data(), 265, password);
    return packet;
}

TEST_F(StatusRecords55To67Test, UserNameAndPasswordAreCheckedAndNeverHandedBack) {
    EXPECT_EQ(Set(59, UserPacket("anna", "pw")), kRefused) << "without the capabilities";
    g_capability[82] = 2;
    g_capability[89] = 1;
    g_capability[90] = 8;
    g_capability[91] = 6;
    const SetCase cases[] = {
        {"a name of 8 characters and a password", UserPacket("annalena", "secret"), 0, 0},
        {"an empty password", UserPacket("anna", ""), 0, 0},
        {"a name one longer than capability 90 allows", UserPacket("annalenaX", "pw"), kRefused, 7},
        {"an empty name", UserPacket("", "pw"), kRefused, 7},
        {"a double quote in the name", UserPacket("an\"na", "pw"), kRefused, 11},
        {"a password one longer than capability 91 allows", UserPacket("anna", "secret7"), kRefused, 7},
        {"a control character in the password", UserPacket("anna", "p\tw"), kRefused, 11},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(59, c.packet), c.answer);
        EXPECT_EQ(Error(), c.error);
    }
    EXPECT_EQ(Text(FieldId::wdmAuthenticationUserName), u"anna");
    EXPECT_EQ(Text(FieldId::wdmAuthenticationPassword), u"");

    // Under interface version 12 with secure mode on, an empty password is refused.
    Put(FieldId::vdmPrnFuncAuthenticationMode, 1);
    Put(FieldId::vdmPrnFuncAuthenticationSecureMode, 1);
    AtVersion(12);
    EXPECT_EQ(Set(59, UserPacket("anna", "")), kRefused);
    EXPECT_EQ(Set(59, UserPacket("anna", "pw")), 0);
    AtVersion(16);
    EXPECT_EQ(Set(59, UserPacket("anna", "")), 0);

    // The gets report the mode and leave the name, password and key slots as the caller put them.
    SetFieldText(context, FieldId::wdmAuthenticationPassword, u"secret");
    SetFieldText(context, FieldId::wdmAuthenticationNetworkKey, u"networkkey");
    std::int32_t answer = 0;
    auto packet = Get(59, 524, 1, &answer);
    EXPECT_EQ(answer, 524);
    EXPECT_EQ(Word(packet.data(), 4), 2u);
    EXPECT_EQ(std::vector<BYTE>(packet.begin() + 8, packet.end()), std::vector<BYTE>(516, 0xEE));
    packet = Get(60, 44, 1, &answer);
    EXPECT_EQ(answer, 44);
    EXPECT_EQ(Word(packet.data(), 4), 2u);
    EXPECT_EQ(std::vector<BYTE>(packet.begin() + 8, packet.end()), std::vector<BYTE>(36, 0xEE));
    g_capability[82] = 0;
    Get(59, 524, 1, &answer);
    EXPECT_EQ(answer, kRefused) << "without authentication";
}

std::vector<BYTE> KeyPacket(std::uint32_t mode, const std::string& key) {
    auto packet = Packet(44, 1, {{4, mode}});
    PutText(packet.data(), 8, key);
    return packet;
}

TEST_F(StatusRecords55To67Test, NetworkKeyIsAnAdministratorsSet) {
    g_capability[82] = 2;
    EXPECT_EQ(Set(60, KeyPacket(1, "")), kRefused);
    EXPECT_EQ(Error(), 14u) << "a plain user";
    machine.Set("Identity", "Administrator", "1");

    auto noTerminator = KeyPacket(2, "");
    std::memset(noTerminator.data() + 8, 'k', 33);
    const SetCase cases[] = {
        {"secure mode with a key", KeyPacket(2, "Key-0123456789"), 0, 0},
        {"on", KeyPacket(1, ""), 0, 0},
        {"a mode above 2", KeyPacket(3, ""), kRefused, 7},
        {"a key of 33 characters", noTerminator, kRefused, 7},
        {"a byte above 127 in the key", KeyPacket(2, "ke\xE9y"), kRefused, 11},
        {"a control character in the key", KeyPacket(2, "k\x1Fy"), kRefused, 11},
        {"off", KeyPacket(0, ""), 0, 0},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(60, c.packet), c.answer);
        EXPECT_EQ(Error(), c.error);
        if (std::string(c.what) == "secure mode with a key") {
            EXPECT_EQ(Text(FieldId::wdmAuthenticationNetworkKey), u"Key-0123456789");
            EXPECT_EQ(Value(FieldId::vdmPrnFuncAuthenticationSecureMode), 1u);
        }
    }
    EXPECT_EQ(Value(FieldId::vdmPrnFuncAuthenticationMode), 0u);
    EXPECT_EQ(Value(FieldId::vdmPrnFuncAuthenticationSecureMode), 0u);
    g_capability[82] = 1;
    EXPECT_EQ(Set(60, KeyPacket(2, "key")), kRefused) << "secure mode is not offered";
}

// --- Status 61 and 62: load sharing and index rotation.

TEST_F(StatusRecords55To67Test, LoadSharingTakesOnlyOfferedModes) {
    // The demo model offers no load-sharing mode.
    for (std::uint32_t value : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(Set(61, Packet(32, 1, {{4, value}})), kRefused) << value;
    }
    std::int32_t answer = 0;
    const auto packet = Get(61, 32, 1, &answer);
    EXPECT_EQ(answer, 32);
    EXPECT_EQ(Word(packet.data(), 4), 0xEEEEEEEEu) << "no offered mode holds the setting";
}

TEST_F(StatusRecords55To67Test, IndexRotationNeedsIndexPaper) {
    EXPECT_EQ(Set(62, Packet(32, 1, {{4, 1}})), kRefused);
    EXPECT_EQ(Error(), 15u);
    // Each set on index paper (the demo model's rules choose another paper afterwards, which the
    // rotation does not depend on).
    struct Case {
        std::uint32_t value;
        std::int32_t answer;
        std::uint32_t rotation, shift, got;
    };
    const Case cases[] = {{2, 0, 1, 1, 2}, {1, 0, 1, 0, 1}, {3, kRefused, 1, 0, 1}, {0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Put(FieldId::vdmMediaType, 272);
        EXPECT_EQ(Set(62, Packet(32, 1, {{4, c.value}})), c.answer);
        EXPECT_EQ(Value(FieldId::vdmExtOutputIndexRotation), c.rotation);
        EXPECT_EQ(Value(FieldId::vdmExtOutputShiftPrint), c.shift);
        std::int32_t size = 0;
        EXPECT_EQ(Word(Get(62, 32, 1, &size).data(), 4), c.got);
    }
}

// --- Status 63: what the settings hold for a tray.

TEST_F(StatusRecords55To67Test, TrayInformationOfListedTrays) {
    std::int32_t answer = 0;
    auto packet = Get(63, 56, 1, &answer, {{4, 5}});
    EXPECT_EQ(answer, kRefused) << "tray 5 is not listed";
    EXPECT_EQ(Error(), 7u);
    EXPECT_EQ(GetStatus(handle, 63, nullptr, 1), 56);

    // Tray 2 is slot 2 of the tray table.
    Put(FieldIdAfter(FieldId::vdmTray1Paper, 2), 9);
    Put(FieldIdAfter(FieldId::vdmTrayOrient0, 2), 1);
    Put(FieldIdAfter(FieldId::vdmTray1Media, 2), 3);
    Put(FieldIdAfter(FieldId::vdmTrayLock0, 2), 1);
    packet = Get(63, 56, 1, &answer, {{4, 2}});
    ASSERT_EQ(answer, 56) << Error();
    EXPECT_EQ(Word(packet.data(), 0), 1u);
    EXPECT_EQ(Word(packet.data(), 4), 2u);
    EXPECT_EQ(Word(packet.data(), 8), 9u);
    EXPECT_EQ(Word(packet.data(), 12), 1u);
    EXPECT_EQ(Word(packet.data(), 16), 3u);
    EXPECT_EQ(Word(packet.data(), 20), 1u);
    for (std::size_t offset = 24; offset < 56; offset += 4) {
        EXPECT_EQ(Word(packet.data(), offset), 0u) << "tray 2 has no size limits; offset " << offset;
    }

    // Tray 4 (the bypass tray, slots 27 and 28) has a size-limit row of each type.
    Put(FieldIdAfter(FieldId::vdmTray1Paper, 27), 9);
    Put(FieldIdAfter(FieldId::vdmTray1Paper, 28), 11);
    packet = Get(63, 56, 1, &answer, {{4, 4}});
    ASSERT_EQ(answer, 56) << Error();
    // The demo's tray list has no option 8, and the rule of a missing option holds: only slot 27
    // counts.
    EXPECT_EQ(Word(packet.data(), 8), 9u);
    for (std::size_t offset = 24; offset < 56; offset += 4) {
        EXPECT_GT(Word(packet.data(), offset), 0u) << "offset " << offset;
    }
    EXPECT_GT(Word(packet.data(), 24), Word(packet.data(), 28)) << "maximum before minimum";
}

// --- Status 64, 65 and 66: covers and their media.

TEST_F(StatusRecords55To67Test, CoversAreRefusedWithoutTheirEntriesAndSwitchedOff) {
    Put(FieldId::vdmFuncSelectDuplex, 0);
    struct Case {
        const char* what;
        std::uint32_t id, mode;
        std::int32_t answer;
        std::uint32_t error;
    };
    const Case cases[] = {
        {"back cover with duplex while duplex is off", 64, 3, kRefused, 15},
        {"back cover mode 4", 64, 4, kRefused, 7},
        {"back cover in a tray without an entry", 64, 1, kRefused, 7},
        {"reverse cover mode 3", 65, 3, kRefused, 7},
        {"reverse cover in a tray without an entry", 65, 2, kRefused, 7},
        {"back cover off", 64, 0, 0, 0},
        {"reverse cover off", 65, 0, 0, 0},
    };
    Put(FieldId::vdmFuncSelectBack, 1);
    Put(FieldId::vdmBackCoverType, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(c.id, Packet(32, 1, {{4, c.mode}, {8, 1}})), c.answer);
        EXPECT_EQ(Error(), c.error);
    }
    EXPECT_EQ(Value(FieldId::vdmFuncSelectBack), 0u);
    EXPECT_EQ(Value(FieldId::vdmFuncSelectReverseCover), 0u);

    // The get maps the type back to the mode.
    struct GetCase {
        std::uint32_t id, on, type, mode;
    };
    const GetCase gets[] = {{64, 1, 0, 1},          {64, 1, 2, 2}, {64, 1, 3, 3}, {64, 0, 3, 0},
                            {64, 1, 7, 0xEEEEEEEE}, {65, 1, 1, 1}, {65, 1, 2, 2}, {65, 1, 0, 0xEEEEEEEE}};
    for (const GetCase& g : gets) {
        Put(g.id == 64 ? FieldId::vdmFuncSelectBack : FieldId::vdmFuncSelectReverseCover, g.on);
        Put(g.id == 64 ? FieldId::vdmBackCoverType : FieldId::vdmReverseCoverType, g.type);
        std::int32_t answer = 0;
        const auto packet = Get(g.id, 32, 1, &answer);
        EXPECT_EQ(answer, 32);
        EXPECT_EQ(Word(packet.data(), 4), g.mode) << g.id << " type " << g.type;
    }

    Put(FieldId::vdmMPInputMediaType, 5);
    EXPECT_EQ(Set(66, Packet(32, 1, {{4, 5}})), kRefused) << "no cover media entry";
    std::int32_t answer = 0;
    EXPECT_EQ(Word(Get(66, 32, 1, &answer).data(), 4), 5u);
}

// --- Status 67: chapters. The demo printer gives no chapter limits, so no chapter can be added;
// switching them on without chapters leaves them off.

std::vector<BYTE> ChapterPacket(std::uint32_t version, std::uint32_t on, std::uint32_t operation,
                                std::initializer_list<std::pair<std::size_t, std::uint32_t>> words = {}) {
    auto packet = Packet(version == 1 ? 36 : 40, version, {{4, on}, {8, operation}});
    for (const auto& [offset, value] : words) {
        PutWord(packet.data(), offset, value);
    }
    return packet;
}

TEST_F(StatusRecords55To67Test, ChaptersWithoutAChapterStayOff) {
    ASSERT_EQ(Value(FieldId::wdmChapterNum), 0u);
    const SetCase cases[] = {
        {"switching on without chapters", ChapterPacket(2, 1, 0), 0, 0},
        {"on must be 0 or 1", ChapterPacket(2, 2, 0), kRefused, 7},
        {"removing chapter 1 of none", ChapterPacket(2, 1, 2, {{16, 1}}), kRefused, 7},
        {"an unknown operation", ChapterPacket(2, 1, 4), kRefused, 7},
        {"a page above 30000", ChapterPacket(2, 1, 1, {{20, 30001}, {24, 1}}), kRefused, 7},
        {"a kind of 2", ChapterPacket(2, 1, 1, {{20, 5}, {24, 2}}), kRefused, 7},
        {"a chapter tray without an entry", ChapterPacket(2, 1, 1, {{20, 5}, {24, 0}, {28, 1}}), kRefused, 7},
        {"an add without room: the printer gives no chapter limits",
         ChapterPacket(2, 1, 1, {{20, 5}, {24, 1}}), kRefused, 15},
    };
    Put(FieldId::vdmFuncSelectDuplex, 0);
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(67, c.packet), c.answer);
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(Value(FieldId::vdmFuncSelectChapter), 0u);
    }
    AtVersion(14);
    EXPECT_EQ(Set(67, ChapterPacket(1, 1, 1, {{20, 5}, {24, 3}})), kRefused) << "kind 3 below version 15";
    EXPECT_EQ(Set(67, ChapterPacket(2, 1, 0)), kRefused) << "layout 2 below version 15";

    std::int32_t answer = 0;
    Get(67, 40, 2, &answer);
    EXPECT_EQ(answer, kRefused);
    EXPECT_EQ(Error(), 6u);
    auto packet = Get(67, 40, 1, &answer, {{16, 0}});
    EXPECT_EQ(answer, 36);
    EXPECT_EQ(Word(packet.data(), 4), 0u);
    EXPECT_EQ(Word(packet.data(), 12), 0u);
    EXPECT_EQ(Word(packet.data(), 20), 0xEEEEEEEEu) << "no chapter read for index 0";
    AtVersion(16);
    Get(67, 40, 2, &answer, {{16, 1}});
    EXPECT_EQ(answer, kRefused) << "index above the count";
    EXPECT_EQ(Error(), 7u);
    EXPECT_EQ(GetStatus(handle, 67, nullptr, 0), 40);
}

// --- The records on a model with entries for load sharing, the manual tray, the back cover and the
// cover media (fixtures/models/status_55_67.grd).

class StatusRecordsWithEntriesTest : public StatusRecords55To67Test {
  protected:
    // A data file of its own name: the process keeps each compiled model under its data file's path.
    StatusRecordsWithEntriesTest()
        : StatusRecords55To67Test(TestPrinter{.dataFile = u"STAT5567.GRD",
                                              .modelAppendix = ReadModelFixture("status_55_67.grd")}) {}
};

TEST_F(StatusRecordsWithEntriesTest, LoadSharingOfferedTwiceForOneValueNeverVerifies) {
    const LoadShareMode* modes = LoadShareModes();
    ASSERT_TRUE(modes[0].offered && modes[1].offered && modes[2].offered) << "settings 0, 16 and 1 offered";
    EXPECT_EQ(Set(61, Packet(32, 1, {{4, 1}})), 0);
    EXPECT_EQ(Value(FieldId::vdmLoadShare), 1u);
    std::int32_t answer = 0;
    EXPECT_EQ(Word(Get(61, 32, 1, &answer).data(), 4), 1u);
    // Value 0 stands for settings 0 and 16: whichever is written, the other fails the check.
    EXPECT_EQ(Set(61, Packet(32, 1, {{4, 0}})), kRefused);
    EXPECT_EQ(Error(), 7u);
    EXPECT_EQ(Value(FieldId::vdmLoadShare), 1u) << "rolled back";
    EXPECT_EQ(Set(61, Packet(32, 1, {{4, 2}})), kRefused) << "not offered";
}

TEST_F(StatusRecordsWithEntriesTest, ManualTrayOrientationIsSetWithItsSwitch) {
    EXPECT_EQ(Set(58, Packet(32, 1, {{4, 1}, {8, 0}})), 0);
    EXPECT_EQ(Value(FieldId::vdmExtOutput2OrientationManualTray), 1u);
    EXPECT_EQ(Value(FieldId::vdmOrientationManualTray), 0u);
    EXPECT_EQ(Set(58, Packet(32, 1, {{4, 1}, {8, 7}})), kRefused) << "no such orientation";
    EXPECT_EQ(Set(58, Packet(32, 1, {{4, 0}, {8, 7}})), 0) << "off reads no orientation";
    std::int32_t answer = 0;
    const auto packet = Get(58, 32, 1, &answer);
    EXPECT_EQ(Word(packet.data(), 4), 0u);
    EXPECT_EQ(Word(packet.data(), 8), 0u);
}

TEST_F(StatusRecordsWithEntriesTest, BackCoverModesMapToItsTypes) {
    Put(FieldId::vdmFuncSelectDuplex, 1);
    struct Case {
        std::uint32_t mode, tray;
        std::int32_t answer;
        std::uint32_t type;
    };
    const Case cases[] = {{1, 3, 0, 0}, {2, 1, 0, 2}, {3, 3, 0, 3}, {1, 2, kRefused, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetDrvLastErrorCode(handle, 0);
        const std::int32_t answer = Set(64, Packet(32, 1, {{4, c.mode}, {8, c.tray}}));
        ASSERT_EQ(answer, c.answer) << Error();
        EXPECT_EQ(Value(FieldId::vdmBackCoverType), c.type);
        if (answer == 0) {
            EXPECT_EQ(Value(FieldId::vdmFuncSelectBack), 1u);
            EXPECT_EQ(Value(FieldId::vdmBackCoverInputTray), c.tray);
            std::int32_t size = 0;
            EXPECT_EQ(Word(Get(64, 32, 1, &size).data(), 4), c.mode);
        }
    }
}

// Status 65: the reverse cover's modes 1 and 2 are its types 1 and 2, with a tray and whether the
// outside is printed; mode 0 turns only the switch off.
TEST_F(StatusRecordsWithEntriesTest, ReverseCoverModesTraysAndOutside) {
    struct Case {
        const char* what;
        std::uint32_t mode, tray, outside;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"mode 1 from tray 3, outside printed", 1, 3, 1, 0},
        {"mode 2 from tray 1", 2, 1, 0, 0},
        {"mode 3", 3, 1, 0, kRefused},
        {"a tray the model lacks", 1, 7, 0, kRefused},
        {"an outside value the model lacks", 1, 1, 2, kRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(65, Packet(32, 1, {{4, c.mode}, {8, c.tray}, {12, c.outside}})), c.answer) << Error();
        if (c.answer == kRefused) {
            EXPECT_EQ(Error(), 7u);
            continue;
        }
        EXPECT_EQ(Value(FieldId::vdmFuncSelectReverseCover), 1u);
        EXPECT_EQ(Value(FieldId::vdmReverseCoverType), c.mode);
        EXPECT_EQ(Value(FieldId::vdmReverseCoverInputTray), c.tray);
        EXPECT_EQ(Value(FieldId::vdmExtOutput2ReverseCoverOutside), c.outside);
        std::int32_t answer = 0;
        EXPECT_EQ(Word(Get(65, 32, 1, &answer).data(), 4), c.mode);
    }
    EXPECT_EQ(Set(65, Packet(32, 1, {{4, 0}, {8, 7}})), 0) << "off reads no tray";
    EXPECT_EQ(Value(FieldId::vdmFuncSelectReverseCover), 0u);
    EXPECT_EQ(Value(FieldId::vdmReverseCoverInputTray), 1u);
}

TEST_F(StatusRecordsWithEntriesTest, CoverMediaGoesToEveryCover) {
    EXPECT_EQ(Set(66, Packet(32, 1, {{4, 257}})), 0);
    for (const FieldId item :
         {FieldId::vdmCoverMediaType, FieldId::vdmBackCoverMediaType, FieldId::vdmMPInputMediaType,
          FieldId::vdmChapterMediaType, FieldId::vdmReverseCoverMediaType}) {
        EXPECT_EQ(Value(item), 257u) << FieldNumber(item);
    }
    EXPECT_EQ(Set(66, Packet(32, 1, {{4, 260}})), kRefused) << "not an option of the cover media";
}

// --- Status 67 on a model with the chapter dialog's kind, tray and print choices
// (fixtures/models/chapters.grd). The library is loaded without the user-interface library, so its
// contexts have no chapter page: the chapter list is edited in the work area and its settings INI.
// The sets ask for no changed statuses; the list is stored all the same, as the gets read it back
// from the settings INI.

// Values of wdmChapterTray on that model.
constexpr std::uint32_t kTray1 = 1;
constexpr std::uint32_t kTray2 = 3;

class StatusChaptersTest : public StatusRecords55To67Test {
  protected:
    StatusChaptersTest()
        : StatusRecords55To67Test(
              TestPrinter{.dataFile = u"STATCHAP.GRD", .modelAppendix = ReadModelFixture("chapters.grd")}) {}
    void SetUp() override {
        StatusRecords55To67Test::SetUp();
        Limits(u"3", u"2");
        Put(FieldId::vdmFuncSelectDuplex, 1);
    }
    // The chapter limits as the printer's settings INI gives them to the driver.
    void Limits(const char16_t* max, const char16_t* trayMax) {
        const std::u16string ini(IniPathOf(context));
        CreateDirectoryW(ini.substr(0, ini.rfind(u'\\')).c_str(), nullptr);
        ASSERT_TRUE(IniWriteString(PrinterNameOf(context), u"ChapterMax", max, ini.c_str()));
        ASSERT_TRUE(IniWriteString(PrinterNameOf(context), u"ChapterTrayMax", trayMax, ini.c_str()));
    }
    // Chapters on, adding one (version 2 packet).
    std::int32_t Add(std::uint32_t page, std::uint32_t kind, std::uint32_t tray = 0, std::uint32_t print = 0,
                     std::uint32_t endPage = 0) {
        return Set(67,
                   ChapterPacket(2, 1, 1, {{20, page}, {24, kind}, {28, tray}, {32, print}, {36, endPage}}));
    }
    struct Chapter {
        std::uint32_t page, kind, tray, print, endPage;
        bool operator==(const Chapter&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Chapter& c) {
            return out << "{" << c.page << " k" << c.kind << " t" << c.tray << " p" << c.print << " e"
                       << c.endPage << "}";
        }
    };
    // What the get reports: whether chapters are on, and every chapter read back by its index.
    std::pair<std::uint32_t, std::vector<Chapter>> Listed() {
        std::int32_t answer = 0;
        const auto head = Get(67, 40, 2, &answer, {{16, 0}});
        EXPECT_EQ(answer, 40);
        std::vector<Chapter> chapters;
        for (std::uint32_t index = 1; index <= Word(head.data(), 12); ++index) {
            const auto p = Get(67, 40, 2, &answer, {{16, index}});
            EXPECT_EQ(answer, 40) << index;
            chapters.push_back({Word(p.data(), 20), Word(p.data(), 24), Word(p.data(), 28),
                                Word(p.data(), 32), Word(p.data(), 36)});
        }
        return {Word(head.data(), 4), chapters};
    }
};

TEST_F(StatusChaptersTest, ChaptersAreAddedReadBackRemovedAndCleared) {
    ASSERT_EQ(FindPageById(context, 1044), nullptr) << "no chapter page in the settings library";
    // A range of pages from tray 1, a chapter fed from tray 2 and printed, and a sheet, added out of
    // page order: they are listed in page order. (A range takes the print value the settings hold,
    // which the packet does not set; here still the first.)
    ASSERT_EQ(Add(5, 3, kTray1, 0, 7), 0) << Error();
    ASSERT_EQ(Add(9, 0, kTray2, 1), 0) << Error();
    ASSERT_EQ(Add(3, 1), 0) << Error();
    using Chapters = std::vector<Chapter>;
    // Only a range reports an end page.
    const Chapter nine{9, 0, kTray2, 1, 0}, three{3, 1, 0, 0, 0}, range{5, 3, kTray1, 0, 7};
    EXPECT_EQ(Listed(), std::make_pair(1u, Chapters{three, range, nine}));
    EXPECT_EQ(Value(FieldId::wdmChapterNum), 3u);
    EXPECT_EQ(Value(FieldId::wdmChapterTrayNum), 1u) << "the range's tray is not counted";

    // The same page again replaces its chapter.
    ASSERT_EQ(Add(3, 0, kTray1, 2), 0) << Error();
    const Chapter threeFromTray1{3, 0, kTray1, 2, 0};
    EXPECT_EQ(Listed().second, (Chapters{threeFromTray1, range, nine}));

    // Removing by index (from 1) moves the later chapters up; switching off keeps them.
    ASSERT_EQ(Set(67, ChapterPacket(2, 1, 2, {{16, 2}})), 0) << Error();
    EXPECT_EQ(Listed(), std::make_pair(1u, Chapters{threeFromTray1, nine}));
    ASSERT_EQ(Set(67, ChapterPacket(2, 0, 0)), 0);
    EXPECT_EQ(Listed(), std::make_pair(0u, Chapters{threeFromTray1, nine}));

    // Removing all turns chapters off.
    ASSERT_EQ(Set(67, ChapterPacket(2, 1, 3)), 0) << Error();
    EXPECT_EQ(Listed(), std::make_pair(0u, Chapters{}));

    // Removing the only chapter turns chapters off too.
    ASSERT_EQ(Add(12, 1), 0) << Error();
    EXPECT_EQ(Listed().first, 1u);
    ASSERT_EQ(Set(67, ChapterPacket(2, 1, 2, {{16, 1}})), 0) << Error();
    EXPECT_EQ(Listed(), std::make_pair(0u, Chapters{}));
}

TEST_F(StatusChaptersTest, RefusedChaptersLeaveTheListAsItWas) {
    Limits(u"3", u"1");
    ASSERT_EQ(Add(4, 0, kTray1, 1), 0) << Error();
    ASSERT_EQ(Add(10, 3, kTray1, 0, 12), 0) << Error();
    const auto before = Listed();
    ASSERT_EQ(before.second.size(), 2u);
    auto add = [](std::uint32_t page, std::uint32_t kind, std::uint32_t tray, std::uint32_t print,
                  std::uint32_t endPage) {
        return ChapterPacket(2, 1, 1, {{20, page}, {24, kind}, {28, tray}, {32, print}, {36, endPage}});
    };
    // In order: each refusal leaves the list as it was; the one add fills it.
    const SetCase cases[] = {
        {"a range whose end is before its start", add(20, 3, kTray1, 0, 19), kRefused, 7},
        {"a range ending past page 30000", add(20, 3, kTray1, 0, 30001), kRefused, 7},
        {"page 0", add(0, 1, 0, 0, 0), kRefused, 7},
        {"a page past 30000", add(30001, 1, 0, 0, 0), kRefused, 7},
        {"a tray that is not offered", add(20, 0, 99, 0, 0), kRefused, 7},
        {"a print value of 3", add(20, 0, kTray1, 3, 0), kRefused, 7},
        {"a range over another range", add(11, 3, kTray1, 0, 14), kRefused, 15},
        {"a range over a chapter", add(2, 3, kTray1, 0, 6), kRefused, 15},
        {"a second tray over the limit of one", add(20, 0, kTray2, 0, 0), kRefused, 15},
        {"a sheet that fills the list", add(20, 1, 0, 0, 0), 0, 0},
        {"the list full", add(25, 1, 0, 0, 0), kRefused, 15},
        {"an operation of 4", ChapterPacket(2, 1, 4), kRefused, 7},
        {"removing chapter 0", ChapterPacket(2, 1, 2, {{16, 0}}), kRefused, 7},
        {"removing chapter 4 of 3", ChapterPacket(2, 1, 2, {{16, 4}}), kRefused, 7},
    };
    auto expected = before.second;
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetDrvLastErrorCode(handle, 0);
        ASSERT_EQ(Set(67, c.packet), c.answer);
        EXPECT_EQ(Error(), c.error);
        if (c.answer == 0) {
            expected.push_back({20, 1, 0, 0, 0});
        }
        EXPECT_EQ(Listed(), std::make_pair(1u, expected));
    }
    // A blank sheet from the tray that another chapter prints on.
    ASSERT_EQ(Set(67, ChapterPacket(2, 1, 2, {{16, 3}})), 0) << Error();
    SetDrvLastErrorCode(handle, 0);
    EXPECT_EQ(Set(67, add(6, 0, kTray1, 2, 0)), kRefused);
    EXPECT_EQ(Error(), 15u);
    EXPECT_EQ(Listed().second, before.second);
}

} // namespace
} // namespace gryn::test
