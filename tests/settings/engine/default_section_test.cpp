// The printer's default section of the settings INI: written and read back, its presence test,
// hostile contents, and RefreshDefaultDevmode with and without a section.
#include "settings/engine/devmode_upgrade.h"

#include "store_fixture.h"

#include "platform/winfile.h"
#include "platform/winreg.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::StoreTest;

// Stored values of vdmMediaType: plain paper (the model's default) and one that is no option.
constexpr std::uint32_t kMediaPlain = 1;
constexpr std::uint32_t kMediaUnknown = 999;

const std::string kSectionHeader = "[GRYN Test Printer.DefaultSection]\r\n";

class DefaultSectionTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
    }

    std::string Text(std::uint16_t id) {
        WCHAR buffer[300] = {};
        GetFieldText(context, FieldIdOf(id), buffer, 300);
        return gryn::test::Utf8(buffer);
    }
    void SetText(std::uint16_t id, const char16_t* text) { SetFieldText(context, FieldIdOf(id), text); }
    std::uint64_t Item(std::uint16_t id) { return GetItemValue(context, FieldIdOf(id)); }

    // The user's settings that the tests write and expect back.
    void SetUserSettings() {
        SetItemValue(context, FieldId::dmCopies, 5);
        SetItemValue(context, FieldId::vdmScaleH, 150);
        SetText(FieldNumber(FieldId::vdmUserID), u"ALICE");
        SetItemValue(context, FieldId::vdmPrinterMemory, 512);
        SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"Upper tray");
        SetItemValue(context, FieldId::vdmServerLogCode, 1);
        SetItemValue(context, FieldId::vdmFontTable, 0x0101);
    }

    void PutIni(const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(IniPath(context)), text));
    }

    SettingsContext* context = nullptr;
};

TEST_F(DefaultSectionTest, WrittenAndReadBack) {
    PutIni("[Other]\r\nkey=1\r\n");
    SetUserSettings();
    ASSERT_EQ(SaveDefaultSection(context), 1);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");

    // The section leads the file, under the header of a settings file; the other section follows.
    const std::string ini = IniBytes(context);
    ASSERT_EQ(ini.rfind(kSectionHeader + "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=", 0), 0u) << ini;
    EXPECT_NE(ini.find("\r\n[Other]\r\nkey=1\r\n"), std::string::npos);
    for (const char* line : {"\r\nvdmMachineID=", "\r\ndmCopies=5\r\n", "\r\nvdmUserID=ALICE\r\n",
                             "\r\nvdmPrinterMemory=512\r\n", "\r\nwdmPrintPostTray1Name=Upper tray\r\n",
                             "\r\nvdmFontTable=0\r\n"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }
    // Neither passwords nor the log codes nor the stamp's own fields.
    for (const char* key : {"vdmJOBPassword=", "wdmAuthenticationPassword=", "vdmServerLogCode=",
                            "vdmLogCode=", "wdmWmLinePitch="}) {
        EXPECT_EQ(ini.find(std::string("\n") + key), std::string::npos) << key;
    }
    // The printer-section transfer file got the printer's fields.
    const std::string transfer = HostBytes(u"C:\\_gryn\\PRNCM172.txt");
    EXPECT_NE(transfer.find("[GRYNPrnSection]"), std::string::npos);
    EXPECT_NE(transfer.find("vdmPrinterMemory=512"), std::string::npos);

    // Other values in the context; the load brings the section's back.
    SetItemValue(context, FieldId::dmCopies, 1);
    SetItemValue(context, FieldId::vdmScaleH, 100);
    SetText(FieldNumber(FieldId::vdmUserID), u"BOB");
    SetItemValue(context, FieldId::vdmPrinterMemory, 0);
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"");
    SetItemValue(context, FieldId::vdmFontTable, 0x0202);
    SetItemValue(context, FieldId::vdmServerLogCode, 0);
    ASSERT_EQ(LoadDefaultSection(context), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::dmCopies)), 5u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 150u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "ALICE");
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPrinterMemory)), 512u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmPrintPostTray1Name)), "Upper tray");
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPresetNo)), 255u);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    // Never from the file: the font-table handle and the log codes.
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFontTable)), 0x0202u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmServerLogCode)), 0u);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");
}

// A text with a control byte would make the reader refuse the whole section: the text alone is
// left out, and the other settings are written and read back.
TEST_F(DefaultSectionTest, ATextWithAControlByteIsLeftOutAndTheRestKept) {
    PutIni("[Other]\r\nkey=1\r\n");
    SetUserSettings();
    SetText(FieldNumber(FieldId::vdmUserID), u"AL\x01ICE");
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"Upper\ttray");
    ASSERT_EQ(SaveDefaultSection(context), 1);
    const std::string ini = IniBytes(context);
    EXPECT_EQ(ini.find("vdmUserID="), std::string::npos) << ini;
    for (const char* line : {"\r\ndmCopies=5\r\n", "\r\nvdmPrinterMemory=512\r\n",
                             "\r\nwdmPrintPostTray1Name=Upper\ttray\r\n"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line;
    }
    SetItemValue(context, FieldId::dmCopies, 1);
    SetItemValue(context, FieldId::vdmPrinterMemory, 0);
    SetText(FieldNumber(FieldId::wdmPrintPostTray1Name), u"");
    ASSERT_EQ(LoadDefaultSection(context), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::dmCopies)), 5u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPrinterMemory)), 512u);
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmPrintPostTray1Name)), "Upper\ttray");
}

TEST_F(DefaultSectionTest, SectionWithoutMachineIdIsAbsent) {
    SetText(FieldNumber(FieldId::vdmUserID), u"BOB");
    for (const std::string body : {"", "vdmMachineID=\r\n", "vdmMachineId_=1\r\n"}) {
        SCOPED_TRACE(body);
        PutIni(kSectionHeader + "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=1\r\n" + body +
               "vdmUserID=EVE\r\nvdmPrinterMemory=64\r\n");
        EXPECT_EQ(LoadDefaultSection(context), 0);
        EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "BOB");
        EXPECT_NE(Item(FieldNumber(FieldId::vdmPrinterMemory)), 64u);
    }
}

// Hostile values in the section: the fields take what fits them, handles never come from it,
// and nothing is written outside the fields; a section with lines beyond what a settings file
// holds is refused whole.
TEST_F(DefaultSectionTest, HostileSectionValuesStayInsideTheirFields) {
    SetItemValue(context, FieldId::vdmFontTable, 0x0303);
    SetItemValue(context, FieldId::vdmInstOptionFont, 0x0404);
    const std::uint64_t language = Item(169);
    const std::string longText(4000, 'X');
    const std::string section =
        kSectionHeader + "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=" + std::to_string(language) +
        "\r\nvdmMachineID=1\r\ndmCopies=99999999999999\r\nvdmUserID=" + longText +
        "\r\nvdmFontTable=4660\r\nvdmInstOptionFont=4660\r\nvdmScaleH=-5\r\n" +
        "vdmPrinterMemory=" + longText + "\r\n" + longText + "\r\n";
    PutIni(section);
    const SettingsImage before = *context->image;
    ASSERT_EQ(LoadDefaultSection(context), 1);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmFontTable)), 0x0303u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmInstOptionFont)), 0x0404u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), std::string(8, 'X'));
    EXPECT_EQ(GetDevmodeVersionKey(context->image), 322u);
    EXPECT_EQ(std::memcmp(before.bytes + 220, context->image->bytes + 220, 141), 0) << "private header";
    // A line longer than a settings file's lines: nothing of the section is taken.
    SetText(FieldNumber(FieldId::vdmUserID), u"BOB");
    PutIni(section + "vdmScaleV=" + std::string(100000, '9') + "\r\n");
    ASSERT_EQ(LoadDefaultSection(context), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "BOB");
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileUnreadable);
}

TEST_F(DefaultSectionTest, RefreshWithoutSectionRevalidatesTheLockedDefaults) {
    // The administrator's locked defaults: another user id, three copies and a media type the
    // model does not offer.
    SettingsImage locked = *context->image;
    std::memcpy(FieldAddressIn(&locked, FindField(context, FieldId::vdmUserID)), "LOCK", 5);
    BYTE* media = FieldAddressIn(&locked, FindField(context, FieldId::vdmMediaType));
    media[0] = kMediaUnknown & 0xFF;
    media[1] = kMediaUnknown >> 8;
    BYTE* copies = FieldAddressIn(&locked, FindField(context, FieldId::dmCopies));
    copies[0] = 3;
    copies[1] = 0;
    PutValue(kLockDefaultDataValue, REG_BINARY, Bytes(locked.bytes, locked.bytes + sizeof locked.bytes));

    SetText(FieldNumber(FieldId::vdmUserID), u"CURRENT");
    // No field counts as changed before the refresh.
    for (int i = 0; i < context->dictionary->count; ++i) {
        context->dictionary->rows[i].flags &= ~kFieldChangeMask;
    }
    context->work->modified = 0;
    const SettingsImage before = *context->image;
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);

    // The current image, its change states and the printer name are as they were.
    EXPECT_EQ(std::memcmp(before.bytes, context->image->bytes, sizeof before.bytes), 0);
    EXPECT_EQ(context->work->modified, 0u);
    for (int i = 0; i < context->dictionary->count; ++i) {
        EXPECT_EQ(context->dictionary->rows[i].flags & kFieldChangeMask, 0u)
            << context->dictionary->rows[i].id;
    }
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");
    // The default image is the revalidated locked defaults.
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmCopies), 3u);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::vdmMediaType), kMediaPlain);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(FieldAddressDefault(context, FindField(context, FieldId::vdmUserID))),
        "LOCK");
    // Written back: the section and the locked default data hold the same.
    const std::string ini = IniBytes(context);
    EXPECT_EQ(ini.rfind(kSectionHeader, 0), 0u);
    EXPECT_NE(ini.find("\r\nvdmUserID=LOCK\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\nvdmMediaType=1\r\n"), std::string::npos);
    const gryn::test::StoredValue stored = Value(kLockDefaultDataValue);
    ASSERT_EQ(stored.bytes.size(), sizeof(SettingsImage));
    EXPECT_EQ(std::memcmp(stored.bytes.data(), context->work->defaultImage->bytes, sizeof(SettingsImage)), 0);

    // Now the section is there: the next refresh takes it, not the locked data.
    PutValue(kLockDefaultDataValue, REG_BINARY, Bytes(sizeof(SettingsImage), 0));
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(FieldAddressDefault(context, FindField(context, FieldId::vdmUserID))),
        "LOCK");
    EXPECT_EQ(std::memcmp(before.bytes, context->image->bytes, sizeof before.bytes), 0);
}

// A printer without locked default data: the default image the context started with (all zero)
// is revalidated, so the refused values take the model's defaults, and that is written.
TEST_F(DefaultSectionTest, RefreshOfANewPrinterWritesTheRevalidatedDefaultImage) {
    const SettingsImage before = *context->image;
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_EQ(std::memcmp(before.bytes, context->image->bytes, sizeof before.bytes), 0);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::vdmMediaType), kMediaPlain);
    EXPECT_EQ(ImageAreaBase(context->work->defaultImage, 3), kDevmodeSize + kArea2Size);
    const std::string ini = IniBytes(context);
    EXPECT_EQ(ini.rfind(kSectionHeader, 0), 0u);
    EXPECT_NE(ini.find("\r\nvdmMachineID=0\r\n"), std::string::npos);
    EXPECT_NE(ini.find("\r\nvdmMediaType=1\r\n"), std::string::npos);
    // The section is there now.
    EXPECT_EQ(LoadDefaultSection(context), 1);
}

TEST_F(DefaultSectionTest, RefreshTakesTheSectionIntoTheDefaultImage) {
    SetText(FieldNumber(FieldId::vdmUserID), u"SECTION");
    SetItemValue(context, FieldId::dmCopies, 7);
    ASSERT_EQ(SaveDefaultSection(context), 1);
    SetText(FieldNumber(FieldId::vdmUserID), u"CURRENT");
    SetItemValue(context, FieldId::dmCopies, 2);
    const SettingsImage before = *context->image;
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_EQ(std::memcmp(before.bytes, context->image->bytes, sizeof before.bytes), 0);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(FieldAddressDefault(context, FindField(context, FieldId::vdmUserID))),
        "SECTION");
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmCopies), 7u);
    // A plain user may not write printer data: the locked default data stay as they were, and
    // the refresh goes on.
    const gryn::test::StoredValue stored = Value(kLockDefaultDataValue);
    AsAdministrator(false);
    SetText(FieldNumber(FieldId::vdmUserID), u"PLAIN");
    ASSERT_EQ(SaveDefaultSection(context), 1);
    EXPECT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_STREQ(
        reinterpret_cast<const char*>(FieldAddressDefault(context, FindField(context, FieldId::vdmUserID))),
        "PLAIN");
    EXPECT_EQ(Value(kLockDefaultDataValue).bytes, stored.bytes);
}

// Public members that neither source offers (a section anyone may edit, locked default data of
// another driver) take their defaults in the default image.
TEST_F(DefaultSectionTest, RefreshGivesRefusedPublicMembersTheirDefaults) {
    const std::uint64_t language = Item(169);
    PutIni(kSectionHeader + "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=" + std::to_string(language) +
           "\r\nvdmMachineID=1\r\ndmOrientation=32767\r\ndmColor=3\r\ndmCopies=5\r\n");
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmOrientation), 1u);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmColor), 2u);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmCopies), 5u);

    SettingsImage locked = *context->image;
    BYTE* orientation = FieldAddressIn(&locked, FindField(context, FieldId::dmOrientation));
    orientation[0] = 0xFF;
    orientation[1] = 0xFF;
    PutIni("");
    PutValue(kLockDefaultDataValue, REG_BINARY, Bytes(locked.bytes, locked.bytes + sizeof locked.bytes));
    ASSERT_EQ(RefreshDefaultDevmode(context), 1);
    EXPECT_EQ(GetItemValueDefault(context, FieldId::dmOrientation), 1u);
}

TEST_F(DefaultSectionTest, MissingPartsAnswerZero) {
    EXPECT_EQ(LoadDefaultSection(nullptr), 0);
    EXPECT_EQ(SaveDefaultSection(nullptr), 0);
    EXPECT_EQ(RefreshDefaultDevmode(nullptr), 0);
    SettingsImage* defaults = context->work->defaultImage;
    context->work->defaultImage = nullptr;
    EXPECT_EQ(RefreshDefaultDevmode(context), 0);
    context->work->defaultImage = defaults;
}

} // namespace

namespace {

// A printer name so long (a connection's, with its server) that the section's name does not fit
// the context's name slot: nothing is read or written, and the slot keeps the printer's name.
TEST(DefaultSectionNameTest, SectionNameThatDoesNotFitIsRefused) {
    gryn::test::TestPrinter longPrinter;
    longPrinter.name = u"\\\\" + std::u16string(30, u'S') + u"\\" + std::u16string(220, u'P');
    gryn::test::PrinterMachine machine(longPrinter);
    EngineProcessAttach();
    CreateDirectoryW(u"C:\\_gryn", nullptr);
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    SettingsContext* context = CreateContextEx(
        printer, printer, nullptr, CreateFlags::kModeWithoutStoredSettings, ContextKind::kDuz, 0, nullptr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(SaveDefaultSection(context), 0);
    EXPECT_EQ(LoadDefaultSection(context), 0);
    EXPECT_EQ(std::u16string(PrinterNameOf(context)), longPrinter.name);
    EXPECT_EQ(RefreshDefaultDevmode(context), 1);
    DestroyContextEx(context, ReleaseType::kDestroy);
    EngineProcessDetach();
    ClosePrinter(printer);
}

} // namespace
