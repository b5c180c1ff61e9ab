// Settings files restored into and saved from a context: a file carried from one printer to
// another, refused files (another model kind, locked settings, hostile text) that change nothing,
// the secrets kept out, the driver's section, the derived settings of a plain restore and the
// named-list entries a save writes out and a restore stores.
#include "settings_file_fixture.h"

#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file_internal.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::kDriverSection;
using gryn::test::kSettingsFile;
using gryn::test::SettingsFileTest;
using namespace std::string_literals;

const std::u16string kSecondPrinter = u"GRYN Second Printer";

// The bytes of a context's settings image.
std::vector<BYTE> ImageOf(const SettingsContext* c) {
    return std::vector<BYTE>(c->image->bytes, c->image->bytes + GetSettingsImageSize());
}

class SettingsFileRestoreTest : public SettingsFileTest {
  protected:
    void TearDown() override {
        if (second) {
            ClosePrinter(second);
        }
        SettingsFileTest::TearDown();
    }

    // A second printer on the same driver and a context of it.
    SettingsContext* SecondPrinterContext() {
        gryn::machine::PrinterSetup setup;
        setup.printerName = kSecondPrinter;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = u"PRNDV1us.chm";
        EXPECT_TRUE(gryn::machine::InstallPrinter(setup));
        EXPECT_TRUE(OpenPrinterW(kSecondPrinter.c_str(), &second, nullptr));
        SettingsContext* c =
            CreateContextEx(second, second, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
        if (c) {
            contexts.push_back(c);
        }
        return c;
    }

    HANDLE second = nullptr;
};

TEST_F(SettingsFileRestoreTest, FileSavedFromOnePrinterRestoresIntoAnother) {
    SetItemValue(context, FieldId::dmCopies, 7);
    SetItemValue(context, FieldId::vdmScaleH, 150);
    SetText(FieldNumber(FieldId::vdmUserID), u"ALICE");
    SetText(FieldNumber(FieldId::vdmOwnerName), u"Alice Smith");
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string file = HostBytes(kSettingsFile);
    EXPECT_EQ(file.rfind(kDriverSection + "VstVersion=322\r\nVstMachine=150\r\nVstLanguage=", 0), 0u) << file;

    SettingsContext* other = SecondPrinterContext();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(Item(FieldNumber(FieldId::vdmScaleH), other), 150u);
    Restore(kSettingsFileRead, kSettingsFile, other);
    EXPECT_EQ(GetPresetLoadFlag(other), kSettingsFileReadOk);
    // Every field that the file carries and a plain restore takes is equal in both contexts, but
    // the preset number and the locale word, which the restore sets itself.
    int compared = 0;
    for (int i = 0; i < context->dictionary->count; ++i) {
        const FieldDescriptor* row = &context->dictionary->rows[i];
        const auto id = static_cast<std::uint16_t>(row->id);
        const std::string key = row->side && row->side->name ? gryn::test::Utf8(row->side->name) : "";
        if (id == FieldNumber(FieldId::vdmPresetNo) || id == FieldNumber(FieldId::vdmLocaleID) ||
            key.empty() || file.find("\r\n" + key + "=") == std::string::npos || !IsSettingsFileItem(row)) {
            continue;
        }
        ++compared;
        if (IsTextType(FieldTypeCode(row))) {
            EXPECT_EQ(Text(id, other), Text(id)) << key;
        } else {
            EXPECT_EQ(Item(id, other), Item(id)) << key;
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName), other), "Alice Smith");
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPresetNo), other), 255u);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(other)), gryn::test::Utf8(kSecondPrinter));
}

// The bytes of a settings file that the caller read restore as the file does, with no file to
// read: the same settings as a restore of the file, and the record of what the file gave. Bytes
// that are no settings file are refused alike.
TEST_F(SettingsFileRestoreTest, BytesRestoreAsTheFileDoes) {
    SetItemValue(context, FieldId::dmCopies, 7);
    SetItemValue(context, FieldId::vdmScaleH, 150);
    SetText(FieldNumber(FieldId::vdmOwnerName), u"Alice Smith");
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string bytes = HostBytes(kSettingsFile);

    SettingsContext* byPath = Create(CreateFlags::kModeFull);
    SettingsContext* fromBytes = Create(CreateFlags::kModeFull);
    ASSERT_TRUE(byPath && fromBytes);
    const int answer = Restore(kSettingsFileRead, kSettingsFile, byPath);
    ASSERT_EQ(GetPresetLoadFlag(byPath), kSettingsFileReadOk);
    // The file is gone: the bytes are all there is.
    ASSERT_TRUE(DeleteFileW(kSettingsFile.c_str()));
    SettingsFileReadRecord record;
    EXPECT_EQ(SettingsFileRestoreBytes(printer, bytes, kSettingsFileRead, fromBytes, &record), answer);
    EXPECT_EQ(GetPresetLoadFlag(fromBytes), kSettingsFileReadOk);
    EXPECT_TRUE(ImageOf(fromBytes) == ImageOf(byPath));
    EXPECT_EQ(Item(FieldNumber(FieldId::dmCopies), fromBytes), 7u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName), fromBytes), "Alice Smith");
    // The record: the fields the file gave, and the settings as the file left them.
    EXPECT_NE(std::find(record.fields.begin(), record.fields.end(), FieldNumber(FieldId::vdmScaleH)),
              record.fields.end());
    ASSERT_EQ(record.image.size(), GetSettingsImageSize());
    FieldDescriptor* scale = FindField(fromBytes, FieldId::vdmScaleH);
    ASSERT_NE(scale, nullptr);
    std::uint16_t read = 0;
    std::memcpy(&read, record.image.data() + (FieldAddress(fromBytes, scale) - fromBytes->image->bytes), 2);
    EXPECT_EQ(read, 150u);

    const std::vector<BYTE> before = ImageOf(fromBytes);
    const struct {
        std::string bytes;
        std::int32_t result;
    } kRefused[] = {{bytes + "vdmUserID=A\0B\r\n"s, kSettingsFileUnreadable},
                    {bytes + std::string(kSettingsFileMaxBytes, ';'), kSettingsFileUnreadable},
                    {"", kSettingsFileHeaderMismatch},
                    {PlainFile("dmCopies=3\r\n", "151"), kSettingsFileHeaderMismatch}};
    for (const auto& refused : kRefused) {
        SettingsFileRestoreBytes(printer, refused.bytes, kSettingsFileRead, fromBytes, &record);
        EXPECT_EQ(GetPresetLoadFlag(fromBytes), refused.result);
        EXPECT_TRUE(ImageOf(fromBytes) == before);
        EXPECT_TRUE(record.fields.empty() && record.image.empty());
    }
}

// Saves and restores of each kind on the bytes of a file held in memory answer as the same save or
// restore on the file does, with the same result: a save leaves the bytes the file holds
// afterwards, a restore the same settings.
TEST_F(SettingsFileRestoreTest, EveryKindOnBytesAnswersAsOnTheFile) {
    SetItemValue(context, FieldId::dmCopies, 7);
    const std::string existing = "[Mine]\r\na=1\r\n" + PlainFile("dmCopies=9\r\n") + "[Lf]\nkey = 1\n";
    for (std::uint32_t flags : {kSettingsFileWrite, kSettingsFileWrite | kSettingsFileNoPlainRules,
                                kSettingsFileWrite | kSettingsFilePreset, kSettingsFileLanguageSave,
                                kSettingsFileWrite | kSettingsFileQuality, kSettingsFileStamp,
                                kSettingsFileUserSize, kSettingsFileWrite | kSettingsFileVsdSection}) {
        SCOPED_TRACE(flags);
        Put(kSettingsFile, existing);
        const int fileAnswer = Save(flags);
        const std::int32_t fileResult = GetPresetLoadFlag(context);
        std::string bytes = existing;
        EXPECT_EQ(SettingsFileSaveBytes(printer, &bytes, flags, context), fileAnswer);
        EXPECT_EQ(GetPresetLoadFlag(context), fileResult);
        EXPECT_TRUE(bytes == HostBytes(kSettingsFile)) << bytes << "\n--\n" << HostBytes(kSettingsFile);
    }

    // A file with the sections of a plain, a layout and a language save.
    Put(kSettingsFile, "");
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    ASSERT_EQ(Save(kSettingsFileWrite | kSettingsFilePreset), 1);
    ASSERT_EQ(Save(kSettingsFileLanguageSave), 1);
    const std::string file = HostBytes(kSettingsFile);
    for (std::uint32_t flags :
         {kSettingsFileRead, kSettingsFileRead | kSettingsFileNoPlainRules,
          kSettingsFileRead | kSettingsFilePreset, kSettingsFileLanguageRead | kSettingsFileRead,
          kSettingsFileRead | kSettingsFileDriverSection, kSettingsFileRead | kSettingsFileVsdSection}) {
        SCOPED_TRACE(flags);
        SettingsContext* byPath = Create(CreateFlags::kModeFull);
        SettingsContext* fromBytes = Create(CreateFlags::kModeFull);
        ASSERT_TRUE(byPath && fromBytes);
        const int fileAnswer = Restore(flags, kSettingsFile, byPath);
        EXPECT_EQ(SettingsFileRestoreBytes(printer, file, flags, fromBytes), fileAnswer);
        EXPECT_EQ(GetPresetLoadFlag(fromBytes), GetPresetLoadFlag(byPath));
        EXPECT_TRUE(ImageOf(fromBytes) == ImageOf(byPath));
    }
    // The step of the lock and authentication lines, which kinds other than the plain ones pass
    // over, answers for them alike on the file, on its text and on its bytes.
    const SettingsFileText text{std::string_view(file)};
    std::string bytes = file;
    constexpr std::uint16_t kFirst = FieldNumber(FieldId::vdmServerLogCode);
    constexpr std::uint16_t kLast = FieldNumber(FieldId::vdmLockDstResolutionBoth);
    for (std::uint32_t flags :
         {kSettingsFileRead | kSettingsFilePreset, kSettingsFileWrite | kSettingsFilePreset}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(SettingsFileVsdItemsWithText(nullptr, flags, context, kFirst, kLast, &text, &bytes),
                  SettingsFileVsdItems(kSettingsFile.c_str(), flags, context, kFirst, kLast));
    }
}

TEST_F(SettingsFileRestoreTest, RefusedFilesChangeNothing) {
    SetItemValue(context, FieldId::vdmScaleH, 100);
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    ASSERT_EQ(SavePersistentSettingsAll(printer, context), 1);
    struct Case {
        const char* what;
        std::string file;
        std::uint16_t lockBit;
        int answer;
        std::int32_t result;
    } const kCases[] = {
        {"another model kind", PlainFile("vdmScaleH=150\r\n", "151"), 0, 1, kSettingsFileHeaderMismatch},
        {"no model kind", kDriverSection + "VstVersion=322\r\nVstLanguage=1\r\nvdmScaleH=150\r\n", 0, 1,
         kSettingsFileHeaderMismatch},
        {"tray locked, another tray", PlainFile("dmDefaultSource=2\r\nvdmScaleH=150\r\n"),
         FieldNumber(FieldId::vdmLock000InfoBitTray), 0, kSettingsFileLockedDiffer},
        {"a section beyond its lines", PlainFile([] {
             std::string lines;
             for (int i = 0; i < 9000; ++i) {
                 lines += "k" + std::to_string(i) + "=1\r\n";
             }
             return lines;
         }()),
         0, 0, kSettingsFileUnreadable},
        {"a very long line", PlainFile("vdmScaleH=150\r\nvdmUserID=" + std::string(5000, 'X') + "\r\n"), 0, 0,
         kSettingsFileUnreadable},
        {"control bytes", PlainFile(std::string("vdmScaleH=150\r\nvdmUserID=A\x01\x1b[2J\r\n")), 0, 0,
         kSettingsFileUnreadable},
        {"a zero byte", PlainFile("vdmScaleH=150\r\nvdmUserID=A\0B\r\n"s), 0, 0, kSettingsFileUnreadable},
        {"larger than a settings file",
         PlainFile("vdmScaleH=150\r\n") + "[Other]\r\n" + std::string(kSettingsFileMaxBytes, ';'), 0, 0,
         kSettingsFileUnreadable},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        SetItemValue(context, FieldId::vdmLock000InfoBitTray, c.lockBit ? 1 : 0);
        Put(kSettingsFile, c.file);
        const std::vector<BYTE> image = ImageOf(context);
        const auto stored = gryn::test::MachineFileBytes(machine.Root());
        EXPECT_EQ(Restore(kSettingsFileRead), c.answer);
        EXPECT_EQ(GetPresetLoadFlag(context), c.result);
        EXPECT_TRUE(ImageOf(context) == image) << "the context's settings changed";
        EXPECT_TRUE(gryn::test::MachineFileBytes(machine.Root()) == stored) << "a stored file changed";
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 100u);
    }
}

// Keeps taken one inside another and one after another (each may reuse the block of an ended
// one): each puts back the image, the change states and the modified word of its own keep.
TEST_F(SettingsFileRestoreTest, EachKeepPutsBackTheSettingsOfItsOwnKeep) {
    FieldDescriptor* row = FindField(context, FieldId::vdmScaleH);
    ASSERT_NE(row, nullptr);
    const auto keep = [&](std::uint64_t scale, std::uint64_t changeState, std::uint32_t modified) {
        SetItemValue(context, FieldId::vdmScaleH, scale);
        row->flags = (row->flags & ~kFieldChangeMask) | changeState;
        context->work->modified = modified;
        return KeepSettings(context);
    };
    const auto expectKept = [&](std::uint64_t scale, std::uint64_t changeState, std::uint32_t modified) {
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), scale);
        EXPECT_EQ(row->flags & kFieldChangeMask, changeState);
        EXPECT_EQ(context->work->modified, modified);
    };
    for (std::uint64_t round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        KeptSettings* outer = keep(100 + round, 1, 5);
        ASSERT_NE(outer, nullptr);
        const std::vector<BYTE> image = ImageOf(context);
        KeptSettings* inner = keep(120 + round, 2, 6);
        ASSERT_NE(inner, nullptr);
        SetItemValue(context, FieldId::vdmScaleH, 140);
        PutBackSettings(context, inner);
        expectKept(120 + round, 2, 6);
        PutBackSettings(context, outer);
        expectKept(100 + round, 1, 5);
        EXPECT_TRUE(ImageOf(context) == image);
        // A keep that ends without putting back leaves the settings as they are.
        ReleaseKeptSettings(keep(160 + round, 0, 7));
        expectKept(160 + round, 0, 7);
    }
}

TEST_F(SettingsFileRestoreTest, LockedSettingsAreKept) {
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    // The file agrees with the locked tray and tries to unlock it: the other settings are taken,
    // the lock and the tray stay.
    Put(kSettingsFile, PlainFile("dmDefaultSource=7\r\nvdmScaleH=150\r\nvdmLock000InfoBitTray=0\r\n"
                                 "vdmLockInfoLockInfo=0\r\n"));
    Restore(kSettingsFileRead);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 150u);
    EXPECT_EQ(Item(FieldNumber(FieldId::dmDefaultSource)), 7u);
    EXPECT_EQ(IsTrayLocked(context), 1);
}

TEST_F(SettingsFileRestoreTest, PasswordsAndUserCodesStayOutOfEveryFile) {
    struct Secret {
        std::uint16_t id;
        const char16_t* value;
    } const kSecrets[] = {
        {203, u"UC203"}, {207, u"PW207"},   {208, u"PW208"},   {610, u"PW610"},     {682, u"PW682"},
        {990, u"UC990"}, {1113, u"PW1113"}, {1114, u"NK1114"}, {10003, u"UC10003"}, {10273, u"UC10273"},
    };
    for (const Secret& s : kSecrets) {
        SetText(s.id, s.value);
    }
    const std::u16string transfer = u"C:\\_gryn\\PRNCM172.txt";
    for (std::uint32_t flags :
         {kSettingsFileWrite, kSettingsFileLanguage, kSettingsFilePrinterSection, kSettingsFileArea3,
          kSettingsFilePreset | kSettingsFileDriverSection, kSettingsFileLanguageSave}) {
        SCOPED_TRACE(flags);
        DeleteFileW(kSettingsFile.c_str());
        ASSERT_EQ(Save(flags), 1);
        const std::string text = HostBytes(kSettingsFile) + HostBytes(transfer);
        EXPECT_GT(text.size(), 100u);
        for (const Secret& s : kSecrets) {
            EXPECT_EQ(text.find(gryn::test::Utf8(s.value)), std::string::npos) << s.id;
            EXPECT_EQ(text.find(gryn::test::Utf8(FieldKeyName(context, FieldIdOf(s.id))) + "="),
                      std::string::npos)
                << s.id;
        }
    }
    // A file that names the secrets does not set them.
    std::string planted;
    for (const Secret& s : kSecrets) {
        planted += gryn::test::Utf8(FieldKeyName(context, FieldIdOf(s.id))) + "=EVIL\r\n";
    }
    const std::string printerSection =
        "[GRYN Test Printer]\r\nVstVersion=322\r\nVstMachine=150\r\nVstLanguage=" +
        std::to_string(Item(169)) + "\r\n";
    Put(kSettingsFile, PlainFile("vdmScaleH=150\r\n" + planted) + printerSection + planted);
    for (std::uint32_t flags : {kSettingsFileRead, kSettingsFileNoPlainRules, kSettingsFilePrinterSection}) {
        Restore(flags);
    }
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 150u);
    for (const Secret& s : kSecrets) {
        EXPECT_EQ(Text(s.id), gryn::test::Utf8(s.value)) << s.id;
    }
}

TEST_F(SettingsFileRestoreTest, TextsWithLineBreaksInjectNothing) {
    SetItemValue(context, FieldId::vdmScaleH, 120);
    SetText(FieldNumber(FieldId::vdmOwnerName), u"Me\r\n[Evil]\r\nX=1");
    SetText(1453, u"Up\nvdmScaleH=1");
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    const std::string text = HostBytes(kSettingsFile) + HostBytes(u"C:\\_gryn\\PRNCM172.txt");
    EXPECT_EQ(text.find("[Evil]"), std::string::npos);
    EXPECT_EQ(text.find("\nX=1"), std::string::npos);
    EXPECT_EQ(text.find("vdmScaleH=1\r"), std::string::npos);
    EXPECT_NE(text.find("\r\nvdmScaleH=120\r\n"), std::string::npos);
    EXPECT_EQ(text.find("vdmOwnerName="), std::string::npos) << "the text is left out";
}

TEST_F(SettingsFileRestoreTest, DriverSectionWinsOverThePrinterSection) {
    const std::string language = std::to_string(Item(169));
    const std::string printerSection =
        "[GRYN Test Printer]\r\nVstVersion=322\r\nVstMachine=150\r\nVstLanguage=" + language +
        "\r\nvdmScaleH=120\r\n";
    Put(kSettingsFile, printerSection);
    Restore(kSettingsFileRead);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 120u);
    // A driver section without "VstVersion" is not the file's section.
    Put(kSettingsFile, kDriverSection + "vdmScaleH=140\r\n" + printerSection);
    Restore(kSettingsFileRead);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 120u);
    Put(kSettingsFile, printerSection + PlainFile("vdmScaleH=130\r\n"));
    Restore(kSettingsFileRead);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 130u);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");
}

TEST_F(SettingsFileRestoreTest, PlainRestoreKeepsSpecialWordsAndResetsThePreset) {
    SetItemValue(context, FieldId::wdmSpecial1, 7);
    SetItemValue(context, FieldId::vdmPresetNo, 3);
    Put(kSettingsFile, PlainFile("wdmSpecial1=9\r\nvdmPresetNo=4\r\nvdmScaleH=150\r\n"));
    Restore(kSettingsFileRead);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileReadOk);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmScaleH)), 150u);
    EXPECT_EQ(Item(FieldNumber(FieldId::wdmSpecial1)), 7u);
    EXPECT_EQ(Item(FieldNumber(FieldId::vdmPresetNo)), 255u);
}

// The stamp the restored settings select is stored into the printer's stamp list (a section of
// its settings INI); a number beyond the list becomes the next free one.
TEST_F(SettingsFileRestoreTest, RestoreStoresTheSelectedStamp) {
    const std::u16string ini = IniPath(context);
    ASSERT_TRUE(IniWriteString(u"us", u"StampCount", u"2", ini.c_str()));
    const struct {
        int wmId;
        std::uint64_t expected;
        const char* text;
    } kCases[] = {{1, 1, "FIRST"}, {5, 2, "NEXT"}};
    for (const auto& c : kCases) {
        Put(kSettingsFile, PlainFile("vdmFuncSelectWaterMark=1\r\nvdmWmID=" + std::to_string(c.wmId) +
                                     "\r\nwdmWmChar=" + c.text + "\r\n"));
        Restore(kSettingsFileRead);
        EXPECT_EQ(Item(FieldNumber(FieldId::vdmWmID)), c.expected);
    }
    WCHAR text[64] = {};
    IniReadString(u"Stamp1us", u"wdmWmChar", u"", text, 64, ini.c_str());
    EXPECT_EQ(gryn::test::Utf8(text), "FIRST");
    IniReadString(u"Stamp2us", u"wdmWmChar", u"", text, 64, ini.c_str());
    EXPECT_EQ(gryn::test::Utf8(text), "NEXT");
    EXPECT_EQ(IniReadInt(u"us", u"StampCount", 0, ini.c_str()), 3u);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");
}

// A save writes the selected stamp's full values, as the printer's stamp list holds them, into
// the file and leaves the settings as they were.
TEST_F(SettingsFileRestoreTest, SaveWritesTheSelectedStampAndLeavesTheSettings) {
    SetText(FieldNumber(FieldId::wdmWmChar), u"GRYNSTAMP2");
    ASSERT_EQ(SaveStamp(context, 2), 1);
    SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 1);
    SetItemValue(context, FieldId::vdmWmID, 2);
    SetText(FieldNumber(FieldId::wdmWmChar), u"MINE");
    FindField(context, FieldId::wdmWmChar)->flags &= ~kFieldChangeMask;
    context->work->modified = 0;
    const std::vector<BYTE> image = ImageOf(context);
    ASSERT_EQ(Save(kSettingsFileWrite), 1);
    EXPECT_NE(HostBytes(kSettingsFile).find("\r\nwdmWmChar=GRYNSTAMP2\r\n"), std::string::npos);
    EXPECT_TRUE(ImageOf(context) == image);
    EXPECT_EQ(FindField(context, FieldId::wdmWmChar)->flags & kFieldChangeMask, 0u);
    EXPECT_EQ(context->work->modified, 0u);
    EXPECT_EQ(gryn::test::Utf8(PrinterNameOf(context)), "GRYN Test Printer");
}

// A quality set of another file kind is merged into the user's copy of the set ("vsq" beside it).
TEST_F(SettingsFileRestoreTest, QualitySetOfAnotherKindMergesIntoTheUserCopy) {
    // The merge takes the set's settings from the file's language section.
    Put(kSettingsFile,
        "[GRYN Test Printer]\r\nVstVersion=222\r\nvdmScaleH=150\r\n[us]\r\nwdmColorBalanceBText=3\r\n");
    EXPECT_EQ(Restore(kSettingsFileQuality), 1);
    EXPECT_EQ(GetPresetLoadFlag(context), kSettingsFileHeaderMismatch);
    const std::string copy = HostBytes(u"C:\\_gryn\\user.vsq");
    EXPECT_EQ(copy.rfind("[GRYN Test Printer]\r\nVstVersion=322\r\n", 0), 0u) << copy;
    EXPECT_NE(copy.find("\r\nwdmColorBalanceBText=3\r\n"), std::string::npos) << copy;
    EXPECT_NE(Item(FieldNumber(FieldId::vdmScaleH)), 150u);
}

TEST_F(SettingsFileRestoreTest, FailedWritesAreReported) {
    // No such folder: the rewrite cannot create its file.
    for (std::uint32_t flags : {kSettingsFileWrite, kSettingsFileStamp, kSettingsFileUserSize}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Save(flags, u"C:\\missing\\user.vst"), 0);
        EXPECT_NE(GetPresetLoadFlag(context), kSettingsFileReadOk);
    }
    EXPECT_EQ(Save(kSettingsFileWrite, u"user.vst"), 0);
    EXPECT_EQ(Restore(kSettingsFileRead, u"user.vst"), 0);
}

TEST_F(SettingsFileRestoreTest, ReadOfTheLanguageSectionWritesNothing) {
    const std::string text = "[us]\r\nvdmScaleH=150\r\n";
    Put(kSettingsFile, text);
    Restore(kSettingsFileLanguageRead | kSettingsFileQuality);
    EXPECT_EQ(HostBytes(kSettingsFile), text);
}

} // namespace
