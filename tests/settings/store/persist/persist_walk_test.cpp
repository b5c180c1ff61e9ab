// The load and save walks of the persistent settings on the example model: settings that cross
// processes, refused saves, the grouped values, the area, mode and kind filters, the comparison
// with the saved image and the rows the feature modules leave to the settings INI.
#include "settings/store/persist/persistent_settings.h"

#include "store_fixture.h"

#include "child_process.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using gryn::test::Bytes;
using gryn::test::FieldText;
using gryn::test::HasLine;
using gryn::test::Le;
using gryn::test::StoreTest;
using PersistWalkTest = StoreTest;

// Runs the walks that load or save many rows in one call and checks which rows they touch. The
// area picks the store: kDevmode and kWork rows are seen in the settings INI, kDevice rows in
// printer data. A context made with kModeFull already loads stored values while it is created, so
// the tests seed the stores first; those that want to call the load themselves use
// kModeWithoutDriverName. A save answers 1 only if no row failed, and it still goes through the
// remaining rows after a failure.
constexpr WCHAR kSection[] = u"GRYN Test Printer";

// The stored areas are PersistArea and the load mode and save flags PersistFlags: a bare number
// builds as neither, through the store's walks or through its public loads and saves.
template <typename Area, typename Flags>
concept PersistsBy = requires(HANDLE h, SettingsContext* c, Area area, Flags flags) {
    LoadPersistentSettings(h, c, area, flags, nullptr);
    LoadPersistentSettingsClass(h, c, area, flags);
    SavePersistentSettings(h, c, area, flags);
};
// The accepted pair is checked first. Without it the refusals below would also hold if the concept
// failed for some unrelated reason, such as a changed parameter list.
static_assert(PersistsBy<PersistArea, PersistFlags>);
// The last case has the two types swapped, which plain integers would let through unnoticed.
static_assert(!PersistsBy<int, PersistFlags> && !PersistsBy<PersistArea, int> &&
              !PersistsBy<PersistArea, std::uint32_t> && !PersistsBy<std::int32_t, std::uint32_t> &&
              !PersistsBy<PersistFlags, PersistArea>);
// Conversion is ruled out for the flags in both directions, so they cannot slip into an integer
// parameter either.
static_assert(!std::is_convertible_v<int, PersistArea> &&
              !std::is_convertible_v<std::uint32_t, PersistFlags> &&
              !std::is_convertible_v<PersistFlags, std::uint32_t>);

TEST_F(PersistWalkTest, ASettingSavedByOneProcessIsReadByAnother) {
    // The result of the lambda is what Join returns: 2 when no context could be made, 3 when a
    // save failed, 0 otherwise. The number tells which step went wrong in the other process.
    gryn::test::Child child([&](gryn::test::Child&) {
        SettingsContext* c =
            CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0, nullptr);
        if (!c) {
            return 2;
        }
        // Proof printing, with the hard disk it needs installed.
        SetItemValue(c, FieldId::vdmPrnMethod, 2);
        SetItemValue(c, FieldId::vdmOutputOptionTypeHDD, 1);
        SetItemValue(c, FieldId::vdmLogging, 0x01020304);
        SetFieldText(c, FieldId::wdmPrintPostTray1Name, u"Bin A");
        // Two saves are needed: the first brings PrnMethod to the INI, the second writes the
        // device area to printer data. Both run before the results are combined, so a failure of
        // the first does not skip the second.
        const int all = SavePersistentSettingsAll(printer, c);
        const int area2 = SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNone);
        DestroyContextEx(c, ReleaseType::kDestroy);
        return all && area2 ? 0 : 3;
    });
    ASSERT_EQ(child.Join(), 0);

    // What the other process stored: one INI line, and printer data of the field's width.
    const std::string ini = HostBytes(u"C:\\_gryn\\PRNDV170.ini");
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the file begins with the section header.
    EXPECT_EQ(ini.rfind("[GRYN Test Printer]\r\n", 0), 0u) << ini;
    EXPECT_TRUE(HasLine(ini, "PrnMethod=2")) << ini;
    const gryn::test::StoredValue logging = Value(u"Logging");
    EXPECT_EQ(logging.type, REG_DWORD);
    EXPECT_EQ(logging.bytes, (Bytes{0x04, 0x03, 0x02, 0x01}));
    const gryn::test::StoredValue tray = Value(u"Tray1");
    EXPECT_EQ(tray.type, REG_BINARY);
    Bytes name(17, 0);
    // Only the five letters are copied. The other 12 bytes stay zero, as the stored name is padded
    // to the full 17.
    std::memcpy(name.data(), "Bin A", 5);
    EXPECT_EQ(tray.bytes, name);

    // A new context of this process reads them.
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod), 2u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), 0x01020304u);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::wdmPrintPostTray1Name)), u"Bin A");
}

TEST_F(PersistWalkTest, APlainUsersSaveThatPrinterDataRefusesKeepsTheOldValuesAndFails) {
    SettingsContext* admin = Create(CreateFlags::kModeFull);
    ASSERT_NE(admin, nullptr);
    SetItemValue(admin, FieldId::vdmLogging, 5);
    SetItemValue(admin, FieldId::vdmTray1Paper, 9);
    // kNoCompare writes the rows whether or not they differ from the saved image, so both old
    // values are certain to be stored before the rights are taken away.
    ASSERT_EQ(SavePersistentSettings(printer, admin, PersistArea::kDevice, PersistFlags::kNoCompare), 1);

    AsAdministrator(false);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // Reading needs no administrator rights: the plain user's context has loaded the stored 5 at
    // its creation.
    EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), 5u);
    SetItemValue(c, FieldId::vdmLogging, 6);
    SetItemValue(c, FieldId::vdmTray1Paper, 11);
    // Both fields now differ from the saved image, so the walk has to try to write them, and the
    // refusals make the result 0.
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNone), 0);
    EXPECT_EQ(Value(u"Logging").bytes, Le(5, 4));
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(9, 2));
}

TEST_F(PersistWalkTest, AFailedWriteFailsTheSaveButTheWalkGoesOn) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetFieldText(c, FieldId::wdmOvlPath, u"C:\\ovl");
    SetItemValue(c, FieldId::wdmChapterMax, 4);
    // This save has to succeed, since the old path it stores is what must still be there after the
    // refused one.
    ASSERT_EQ(SavePersistentSettingsAll(printer, c), 1);
    // A path with a line break would make a section of its own: it is refused, the rows after
    // it are still written, and the save reports the failure.
    SetFieldText(c, FieldId::wdmOvlPath, u"C:\\x\r\n[Evil]\r\nPrnMethod=9");
    SetItemValue(c, FieldId::wdmChapterMax, 7);
    // The embedded line asks for PrnMethod=9 while the field holds 3, so the file shows which of
    // the two was written.
    SetItemValue(c, FieldId::vdmPrnMethod, 3);
    EXPECT_EQ(SavePersistentSettingsAll(printer, c), 0);
    const std::string ini = IniBytes(c);
    EXPECT_TRUE(HasLine(ini, "OverlayDataPath=C:\\ovl")) << ini;
    EXPECT_TRUE(HasLine(ini, "ChapterMax=7")) << ini;
    EXPECT_TRUE(HasLine(ini, "PrnMethod=3")) << ini;
    EXPECT_EQ(ini.find("Evil"), std::string::npos) << ini;
}

// The group value holds one bit for each action field. When it is missing but single keys exist,
// the load takes the fields from those keys and writes the group; once the group is there, it
// alone decides.
TEST_F(PersistWalkTest, TheActionGroupIsTakenOnceFromTheSingleKeys) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    const std::u16string ini = IniPath(c);
    // Neither the group nor a single key stored: nothing to carry over, nothing written.
    EXPECT_EQ(LoadPersistentSettings(printer, c, PersistArea::kDevmode, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(IniBytes(c).find("vdmAction"), std::string::npos) << IniBytes(c);
    ASSERT_TRUE(IniWriteString(kSection, u"ACT_SECUREPRINT", u"1", ini.c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ACT_PROOFPRINT", u"1", ini.c_str()));
    ASSERT_TRUE(IniWriteString(kSection, u"ACT_REMOTEPRINT", u"0", ini.c_str()));
    // All sixteen action fields are set to 0 before a load, so a 1 found afterwards comes from the
    // INI and not from an earlier load.
    auto clearActions = [&] {
        for (std::uint16_t id = 211; id <= 226; ++id) {
            SetItemValue(c, FieldIdOf(id), 0);
        }
    };
    clearActions();
    // The row is copied and not pointed to, because FindField returns the live row and a pointer
    // would show any change on both sides of the comparison.
    const FieldDescriptor before = *FindField(c, FieldId::vdmActionSecurity);
    EXPECT_EQ(LoadPersistentSettings(printer, c, PersistArea::kDevmode, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionSecurity), 1u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionProof), 1u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionRemote), 0u);
    // Security is bit 0 and proof is bit 1, so the keys 1, 1 and 0 give 1 + 2 = 3.
    EXPECT_TRUE(HasLine(IniBytes(c), "vdmAction=3")) << IniBytes(c);
    const FieldDescriptor* after = FindField(c, FieldId::vdmActionSecurity);
    // Reading the old keys must leave the row's own key and type as they were, or later loads and
    // saves would treat it as a different kind of row.
    EXPECT_EQ(after->key, before.key);
    EXPECT_EQ(after->typeWord, before.typeWord);

    // From then on the group value counts and the single keys are ignored.
    ASSERT_TRUE(IniWriteString(kSection, u"ACT_SECUREPRINT", u"0", ini.c_str()));
    // 5 is binary 101: security and stored on, proof off. It contradicts the single keys on
    // purpose, since those now say security off and proof on.
    ASSERT_TRUE(IniWriteString(kSection, u"vdmAction", u"5", ini.c_str()));
    clearActions();
    EXPECT_EQ(LoadPersistentSettings(printer, c, PersistArea::kDevmode, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionSecurity), 1u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionProof), 0u);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmActionStored), 1u);
    EXPECT_EQ(FindField(c, FieldId::vdmActionSecurity)->typeWord, before.typeWord);
}

TEST_F(PersistWalkTest, AFirstLoadWritesTheLockGroupsFromTheCurrentValues) {
    // The group must be absent before the context is created, because creating it with kModeFull
    // is the load that writes the group.
    ASSERT_FALSE(Value(u"vdmLockInfo").found);
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    auto word = [&](std::uint16_t first, std::uint16_t last) {
        std::uint32_t w = 0;
        for (std::uint16_t id = first; id <= last; ++id) {
            // The first id lands in bit 0 and each next one a bit higher. The cast comes before
            // the shift because the last of 32 fields moves to bit 31.
            w |= static_cast<std::uint32_t>(GetItemValue(c, FieldIdOf(id))) << (id - first);
        }
        return w;
    };
    struct Case {
        LPCWSTR name;
        std::uint16_t first;
        std::uint16_t last;
        // The width follows from the number of ids: 10386 to 10417 are 32 bits or 4 bytes, 10418
        // to 10425 are 8 bits or 1 byte.
        std::size_t width;
    } const kCases[] = {{u"vdmLockInfo", 10386, 10417, 4},
                        {u"vdmLock000InfoBit", 10418, 10425, 1},
                        {u"vdmLock001InfoBit", 10426, 10433, 1}};
    for (const Case& k : kCases) {
        const gryn::test::StoredValue v = Value(k.name);
        EXPECT_EQ(v.type, REG_BINARY) << gryn::test::Utf8(k.name);
        EXPECT_EQ(v.bytes, Le(word(k.first, k.last), k.width)) << gryn::test::Utf8(k.name);
    }
    // A stored group value gives its bits to the fields.
    PutValue(u"vdmLockInfo", REG_BINARY, Le(0x80000001, 4));
    PutValue(u"vdmLock000InfoBit", REG_BINARY, {0x06});
    SettingsContext* d = Create(CreateFlags::kModeFull);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLockInfoLockInfo), 1u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLockInfo1), 0u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLockInfoLockSmallPaperTray), 1u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLock000InfoBitDefault), 0u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLock000InfoBitTray), 1u);
    EXPECT_EQ(GetItemValue(d, FieldId::vdmLock000InfoBitMedia), 1u);
}

TEST_F(PersistWalkTest, TheAreaTheCreationModeAndTheKindChooseWhatIsLoaded) {
    {
        // This context is needed only for the path of the INI; the values stored here stay for all
        // the cases below.
        SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(c, nullptr);
        const std::u16string ini = IniPath(c);
        ASSERT_TRUE(IniWriteString(kSection, u"PrnMethod", u"2", ini.c_str()));
        ASSERT_TRUE(IniWriteString(kSection, u"ChapterMax", u"5", ini.c_str()));
        PutValue(u"Logging", REG_DWORD, Le(9, 4));
    }
    struct Case {
        CreateFlags flags;
        ContextKind kind;
        PersistArea area;
        // The three flags say which stored values must reach the fields. The area narrows the
        // choice first; a context without stored settings, or one for device capabilities or
        // document properties, then skips the INI but still reads printer data.
        bool devmodeIni;
        bool area3Ini;
        bool printerData;
    } const kCases[] = {
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDuz, PersistArea::kDevmode, true, false, false},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDuz, PersistArea::kWork, false, true, false},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDuz, PersistArea::kDevice, false, false, true},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDuz, PersistArea::kAll, true, true, true},
        {CreateFlags::kModeWithoutStoredSettings, ContextKind::kDuz, PersistArea::kAll, false, false, true},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDeviceCaps, PersistArea::kAll, false, false,
         true},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kDocumentProperties, PersistArea::kAll, false,
         false, true},
        {CreateFlags::kModeWithoutDriverName, ContextKind::kRendering, PersistArea::kAll, true, true, true},
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(testing::Message()
                     << "flags " << static_cast<int>(k.flags) << " kind " << std::hex
                     << static_cast<std::uint32_t>(k.kind) << " area " << static_cast<int>(k.area));
        SettingsContext* c = Create(k.flags, k.kind);
        ASSERT_NE(c, nullptr);
        // 7, 77 and 99 differ from the stored 2, 5 and 9, so each field shows whether it was
        // loaded or left alone.
        SetItemValue(c, FieldId::vdmPrnMethod, 7);
        SetItemValue(c, FieldId::wdmChapterMax, 77);
        SetItemValue(c, FieldId::vdmLogging, 99);
        // The load answers 1 even where a filter leaves rows out: skipping them is no failure.
        EXPECT_EQ(LoadPersistentSettings(printer, c, k.area, PersistFlags::kNone, nullptr), 1);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod), k.devmodeIni ? 2u : 7u);
        EXPECT_EQ(GetItemValue(c, FieldId::wdmChapterMax), k.area3Ini ? 5u : 77u);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), k.printerData ? 9u : 99u);
    }
}

TEST_F(PersistWalkTest, AnArea2SaveWritesOnlyWhatChangedSinceTheSavedImage) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // One more than the current value is certain to differ from the saved image, whatever the
    // model's default is.
    const auto paper = static_cast<std::uint32_t>(GetItemValue(c, FieldId::vdmTray1Paper) + 1);
    SetItemValue(c, FieldId::vdmTray1Paper, paper);
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNone), 1);
    EXPECT_EQ(Value(u"Tray1Paper").bytes, Le(paper, 2));
    // These rows were not changed, so the comparing save leaves them out of printer data
    // altogether.
    EXPECT_FALSE(Value(u"Tray2Paper").found);
    EXPECT_FALSE(Value(u"Logging").found);

    // The printer-section save leaves the post-tray names and the log switches out.
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice,
                                     PersistFlags::kPrinterSection | PersistFlags::kNoCompare),
              1);
    // With kNoCompare unchanged rows are written too, so a name still missing here was left out by
    // kPrinterSection and not by the comparison.
    EXPECT_TRUE(Value(u"Tray2Paper").found);
    EXPECT_TRUE(Value(u"Logging").found);
    EXPECT_FALSE(Value(u"Tray1").found);
    EXPECT_FALSE(Value(u"ServerUse").found);
    EXPECT_FALSE(Value(u"UserCodeUse").found);
    // The same save without the section flag writes the rows that were held back, which shows that
    // they do belong to this area.
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNoCompare), 1);
    EXPECT_EQ(Value(u"Tray1").bytes.size(), 17u);
    EXPECT_EQ(Value(u"ServerUse").bytes.size(), 1u);
}

TEST_F(PersistWalkTest, TheWalkReadsTheIniAsTheProfileFunctionsDo) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    // Blanks, quotes, a second part of the section, and a key of another section.
    ASSERT_TRUE(machine.WriteHostFile(machine.Host(IniPath(c)), "[GRYN Test Printer]\r\n"
                                                                "  PrnMethod = \"3\"  \r\n"
                                                                "OverlayDataPath= C:\\ovl \r\n"
                                                                "[Other]\r\nChapterMax=9\r\n"
                                                                "[gryn test printer]\r\nChapterMax=6\r\n"));
    // The file has ChapterMax=9 under another section and 6 under a second header that differs
    // only in case. Starting from 1 tells apart a load that found nothing, one that took the wrong
    // section and one that went on to the second part.
    SetItemValue(c, FieldId::wdmChapterMax, 1);
    EXPECT_EQ(LoadPersistentSettings(printer, c, PersistArea::kAll, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrnMethod), 3u);
    EXPECT_EQ(FieldText(c, FieldNumber(FieldId::wdmOvlPath)), u"C:\\ovl");
    EXPECT_EQ(GetItemValue(c, FieldId::wdmChapterMax), 6u);
    // The same as the single reads through the profile functions.
    SettingsContext* d = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(d, nullptr);
    // The second context reads the same three keys one by one, so the walk and the single reads
    // are held to the same rules for blanks, quotes and split sections.
    for (FieldId id : {FieldId::vdmPrnMethod, FieldId::wdmOvlPath, FieldId::wdmChapterMax}) {
        EXPECT_EQ(ReadFieldFromIni(d, FindField(d, id), IniPath(d).c_str(), nullptr, nullptr), 1)
            << FieldNumber(id);
    }
    EXPECT_EQ(GetItemValue(d, FieldId::vdmPrnMethod), 3u);
    EXPECT_EQ(FieldText(d, FieldNumber(FieldId::wdmOvlPath)), u"C:\\ovl");
    EXPECT_EQ(GetItemValue(d, FieldId::wdmChapterMax), 6u);
}

// A row whose stored value already matches needs no write access. kNoCompare turns off only the
// comparison with the saved image, so even that save succeeds while both stores are locked.
TEST_F(PersistWalkTest, ValuesThatAreStoredAlreadyAreNotWrittenAgain) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(SavePersistentSettingsAll(printer, c), 1);
    ASSERT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNoCompare), 1);
    // Neither store may be written now; saving the same values needs no write.
    ASSERT_TRUE(SetFileAttributesW(IniPath(c).c_str(), FILE_ATTRIBUTE_READONLY));
    AsAdministrator(false);
    EXPECT_EQ(SavePersistentSettingsAll(printer, c), 1);
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNoCompare), 1);
    // One changed value is enough to need a write, which the read-only file refuses. This shows
    // that the lock works and that the successes above did not come from writes going through.
    SetItemValue(c, FieldId::vdmPrnMethod, GetItemValue(c, FieldId::vdmPrnMethod) + 1);
    EXPECT_EQ(SavePersistentSettingsAll(printer, c), 0);
    SetItemValue(c, FieldId::vdmLogging, GetItemValue(c, FieldId::vdmLogging) + 1);
    EXPECT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNoCompare), 0);
    // The file is made writable again at the end, so that the read-only mark does not outlast the
    // test.
    ASSERT_TRUE(SetFileAttributesW(IniPath(c).c_str(), FILE_ATTRIBUTE_NORMAL));
}

// Claims each row it is asked about, both in the event's answer and in its return value. The
// argument is read as a StoredFieldEvent for the two stored-field events only; other events get 0
// and their argument is left alone.
std::int32_t KeepEveryRow(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event == FeatureEvent::kSaveStoredField || event == FeatureEvent::kLoadStoredField) {
        static_cast<StoredFieldEvent*>(argument)->answer = 1;
        return 1;
    }
    return 0;
}

TEST_F(PersistWalkTest, OnlyTheRowsNoModuleKeepsMoveToTheIniUnderTheirNames) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    // No module claims this row, so it is saved to the INI with its own field name as the key.
    SetItemValue(c, FieldId::wdmChapterUseTray4, 3);
    EXPECT_EQ(SavePersistentSettingsAll(printer, c), 1);
    const std::string ini = IniBytes(c);
    EXPECT_TRUE(HasLine(ini, "wdmChapterUseTray4=3")) << ini;
    EXPECT_EQ(ini.find("wdmSpecial1="), std::string::npos) << ini;
    // The rows of the other stores keep them.
    const FieldDescriptor* logging = FindField(c, FieldId::vdmLogging);
    EXPECT_EQ(logging->storageClass, kStoredPrinterData);
    EXPECT_EQ(std::u16string(logging->key), u"Logging");
    EXPECT_EQ(FindField(c, FieldId::wdmChapterUseTray4)->storageClass, kStoredIni);

    // A chapter module that keeps every row leaves nothing to the walk.
    struct Reset {
        // The handlers outlive a context, and a failed ASSERT leaves the test early. Resetting
        // them in a destructor keeps KeepEveryRow from staying in place for later tests on either
        // way out.
        ~Reset() { ResetFeatureModuleHandlers(); }
    } reset;
    // The handler has to be in place before the context is created, since that is when the rows
    // get the storage class and key checked below.
    SetFeatureModuleHandlers(kModuleChapters, nullptr, nullptr, KeepEveryRow);
    SettingsContext* d = Create(CreateFlags::kModeFull);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SavePersistentSettings(printer, d, PersistArea::kWork, PersistFlags::kModuleRows), 1);
    // A row claimed by a module has neither a store nor a key, so the walk has nothing to write
    // for it and the save still answers 1.
    EXPECT_EQ(FindField(d, FieldId::wdmChapterUseTray4)->storageClass, kNotStored);
    EXPECT_EQ(FindField(d, FieldId::wdmChapterUseTray4)->key, nullptr);
}

} // namespace
