// The user-interface library's settings contexts: the help language by mode, the install
// correction, the sheets' brushes, its builds of the merge (the compact-block step, untrusted
// devmodes), the derived work bytes and the item defaults, and the readers of a context.
#include "contexts/ui_context.h"
#include "ui_library_policy.h"

#include "devmode_bytes.h"
#include "machine_fixture.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/wingdi.h"
#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/devmode.h"
#include "settings/core/context_internal.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/engine/engine_start.h"
#include "settings/engine/ui.h"
#include "platform/winfile.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/modules/feature_modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace gryn::ui;

namespace {

using gryn::test::PrinterMachine;
using Bytes = std::vector<BYTE>;

// The INI section that ReadIni and WriteIni use. It is also the printer name under which the help
// language test installs the printer again, so the two uses have to stay equal.
constexpr WCHAR kSection[] = u"GRYN Test Printer";
using gryn::test::kMarker;
using gryn::test::kMarkerAt;
// Byte offsets of 16-bit members in DEVMODEW: the device name takes 32 two-byte characters, so
// dmSpecVersion starts at 64, dmSize at 68 and dmDriverExtra at 70. The fixed header these tests
// rely on therefore ends at byte 72.
constexpr std::size_t kDmSpecVersionAt = 64;
constexpr std::size_t kDmSizeAt = 68;
constexpr std::size_t kDmDriverExtraAt = 70;
// The public part comes first and the private part follows directly, so a whole devmode of this
// driver is 220 + 1016 = 1236 bytes. The buffer sizes in the tests below are built from these two
// numbers.
constexpr std::size_t kPublicBytes = 220;
constexpr std::size_t kPrivateBytes = 1016;

// The engine's devmode places and work bytes are asked for by field id: a bare number where a field
// is expected does not build, and a context is created with CreateFlags, not a number.
template <typename Id>
concept AsksByFieldId = requires(SettingsContext* c, Id id, DevmodeFieldPlace* place) {
    // The concept holds when all three calls compile for the type. A negative assert therefore
    // shows that at least one of the calls refuses the type, not that each one does.
    GetDevmodeFieldPlace(id, place);
    GetContextWorkByte(c, id);
    SetContextWorkByte(c, id, 0u);
};
static_assert(AsksByFieldId<FieldId>);
// These are checks at compile time: an overload or an implicit conversion that lets a plain number
// through stops the build of this test file instead of failing a test at run time.
static_assert(!AsksByFieldId<int> && !AsksByFieldId<std::uint16_t> && !AsksByFieldId<unsigned>);
template <typename Flags>
concept CreatesUiContextsWith = requires(HANDLE h, Flags flags) {
    CreateContextExUi(h, h, nullptr, flags, ContextKind::kUserInterface);
};
static_assert(CreatesUiContextsWith<CreateFlags>);
static_assert(!CreatesUiContextsWith<int> && !CreatesUiContextsWith<std::uint16_t>);

// Stores the low 16 bits, low byte first, and drops the rest; 0x400 becomes the bytes 00 04 and
// 240 becomes F0 00. Writing bytes avoids any demand on the alignment of the buffer.
void PutLe16(BYTE* at, std::uint32_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

// Reads the text straight from the field's bytes in the context. The length is bounded by the
// field's size, so a text that fills its field without a terminator is not read past its end. The
// answer "<no place>" keeps a field without an address apart from an empty text.
std::string FieldText(SettingsContext* context, std::uint16_t id) {
    const BYTE* place = FieldAddress(context, FindField(context, FieldIdOf(id)));
    if (!place) {
        return "<no place>";
    }
    const std::uint32_t size = FieldSize(FindField(context, FieldIdOf(id)));
    return std::string(reinterpret_cast<const char*>(place),
                       strnlen(reinterpret_cast<const char*>(place), size));
}

// What the feature modules were sent during a merge: event 52 with its flags, and event 53 (the
// recalculation after the merge).
std::vector<std::string> g_events;
// The handler that RecordEvents registers. The argument of the merge event is read as a 64-bit
// flag word and written in decimal, so flags of 8 give "event 52 8". A merge event without an
// argument leaves no entry, and neither do other events.
std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    if (event == FeatureEvent::kDevmodeMerged && argument) {
        g_events.push_back("event 52 " + std::to_string(*static_cast<const std::uint64_t*>(argument)));
    } else if (event == FeatureEvent::kRecalculated) {
        g_events.push_back("event 53");
    }
    return 0;
}

// The compact-block step of the tests: what it saw, and whether it asks for the recalculation.
struct CompactStepLog {
    int calls = 0;
    // True when the step was handed an image other than the context's own.
    bool sawTemporaryImage = false;
    // True when the image handed to the step already carried the marker of the incoming devmode.
    bool temporaryHeldIncoming = false;
    // True when the context's own image did not yet carry the marker. Together with the flag above
    // it pins the order: the step runs after the incoming bytes are read and before they reach the
    // context.
    bool contextStillWithout = false;
    // The one input among these members, set by the test before the merge. The others are results
    // that RecordCompactStep fills in.
    bool askRecalculation = false;
} g_compact;
// Stands in the engine policy as the compact-block step. It compares image addresses and looks at
// the marker byte in both images, so a test has to clear the marker in the context first;
// otherwise contextStillWithout would be false whatever the order.
int RecordCompactStep(SettingsContext* context, SettingsImage* image) {
    ++g_compact.calls;
    g_compact.sawTemporaryImage = image != context->image;
    g_compact.temporaryHeldIncoming = image->bytes[kMarkerAt] == kMarker;
    g_compact.contextStillWithout = context->image->bytes[kMarkerAt] != kMarker;
    if (g_compact.askRecalculation) {
        // The request travels through the context's work flags, not through the return value,
        // which is 1 in either case.
        context->work->mergeFlags |= DevmodeMergeFlags::kAfterMerge;
    }
    return 1;
}

// Fixture for tests that choose the build, the policy and the creation mode themselves. SetUp
// therefore opens the printer but creates no context: a test does that after its choices are made,
// and TearDown destroys whatever context still points to.
class UiContextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(machine.Error(), "");
        // The process attach comes before any context is created, and TearDown pairs it with the
        // detach after the context is gone.
        EngineProcessAttach();
        SelectUiBuild(EngineBuild::Ui);
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        // The two logs are globals that outlive a test, so they are emptied here; otherwise events
        // or calls of an earlier test would be counted in this one.
        g_events.clear();
        g_compact = CompactStepLog{};
    }
    void TearDown() override {
        // The context goes first, while its handlers, the attached engine and the open printer are
        // still there. A test that has already released its context sets the pointer to null so
        // that it is not destroyed a second time here.
        DestroyContextEx(context, ReleaseType::kDestroy);
        ResetFeatureModuleHandlers();
        EngineProcessDetach();
        ClosePrinter(printer);
        // The chosen build is not tied to a context or to this fixture, so it is set back for the
        // tests that run afterwards.
        SelectEngineBuild(EngineBuild::Shared);
    }

    // A new context (never a parked one: the test destroys its contexts at once).
    SettingsContext* Create(CreateFlags flags) {
        return CreateContextExUi(printer, printer, nullptr, flags, ContextKind::kUserInterface);
    }
    // Destroys the old context before creating the new one, so the new one is built from what
    // printer data, INI files and the selected build say now. Pointers taken from the old context,
    // such as the result of Image(), are no longer valid afterwards.
    void Recreate(CreateFlags flags) {
        DestroyContextEx(context, ReleaseType::kDestroy);
        context = Create(flags);
        ASSERT_NE(context, nullptr);
    }
    void AsAdministrator(bool on) { machine.Set("Identity", "Administrator", on ? "1" : "0"); }
    // Stores the text as narrow bytes including its terminator, so "4321" is written as 5 bytes.
    // The administrator's right is held just for the write and dropped again, so that the code
    // under test runs as a plain user.
    void SetPrinterText(LPCWSTR name, const std::string& text) {
        AsAdministrator(true);
        EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name), REG_BINARY,
                                  reinterpret_cast<LPBYTE>(const_cast<char*>(text.c_str())),
                                  static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
        AsAdministrator(false);
    }
    // The size is given in bytes and includes the terminator: "PRNDV1gm.chm" has 12 characters,
    // which makes 13 * 2 = 26 bytes.
    void SetHelpFileName(const std::u16string& name) {
        AsAdministrator(true);
        EXPECT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(u"HelpFileName"), REG_SZ,
                                  reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name.c_str())),
                                  static_cast<DWORD>((name.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        AsAdministrator(false);
    }
    std::u16string InstallIni() {
        WCHAR path[MAX_PATH] = {};
        JoinSystemDir(path, MAX_PATH, u"GRYN.ini");
        return path;
    }
    std::u16string ReadIni(const std::u16string& file, LPCWSTR key) {
        WCHAR value[64] = {};
        GetPrivateProfileStringW(kSection, key, u"<none>", value, 64, file.c_str());
        return value;
    }
    // (A null value deletes the key.)
    void WriteIni(const std::u16string& file, LPCWSTR key, LPCWSTR value) {
        ASSERT_TRUE(WritePrivateProfileStringW(kSection, key, value, file.c_str()));
    }
    // Looks the image up through the current context on each call, so it needs a context and
    // follows a Recreate.
    BYTE* Image() { return context->image->bytes; }
    // The context's devmode as an incoming buffer of exactly its bytes, with the marker.
    Bytes OwnDevmode() { return gryn::test::MarkedDevmode(context); }
    int Merge(const Bytes& devmode, DevmodeMergeFlags flags) {
        return gryn::test::MergeDevmodeBytes(DevmodeMerge, context, devmode, flags);
    }
    // The handler is registered before the hook list is built for the context, so a context has to
    // exist when this is called. TearDown takes the handler out again.
    void RecordEvents() {
        SetFeatureModuleHandlers(kModulePresets, nullptr, nullptr, RecordEvent);
        BuildHookList(context);
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

TEST_F(UiContextTest, HelpLanguageCodeByModeAndBuild) {
    // The installed driver's help file is "PRNDV1us.chm"; printer data names another.
    SetHelpFileName(u"PRNDV1gm.chm");
    // The codes are the two letters before the extension of the help file's name. With both
    // sources present, the one row that expects the driver's "us" is the library's build in the
    // mode without stored settings; the other rows take "gm" from printer data.
    struct Case {
        EngineBuild build;
        CreateFlags mode;
        std::u16string code;
    } const cases[] = {
        {EngineBuild::Ui, CreateFlags::kModeFull, u"gm"},
        {EngineBuild::Ui, CreateFlags::kModeWithoutStoredSettings, u"us"},
        {EngineBuild::Ui, CreateFlags::kModeWithoutDriverName, u"gm"},
        {EngineBuild::Ui, CreateFlags::kModeFromDefaults, u"gm"},
        {EngineBuild::Shared, CreateFlags::kModeWithoutStoredSettings, u"gm"},
        {EngineBuild::Shared, CreateFlags::kModeFull, u"gm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode)
                                        << (c.build == EngineBuild::Ui ? " ui" : " shared"));
        // The build has to be selected before the context is created, because the language code is
        // read from the new context without any further call.
        SelectUiBuild(c.build);
        Recreate(c.mode);
        EXPECT_EQ(std::u16string(context->work->languageCode), c.code);
    }
    // With the driver's help file naming German and printer data naming none, mode 1 still finds
    // it and the other modes fall back to "us"; with neither, every mode answers "us".
    SelectUiBuild(EngineBuild::Ui);
    AsAdministrator(true);
    // With the printer data value gone, the driver's help file is the one remaining source of a
    // language, which the loop below sets to a German name and then to none.
    EXPECT_EQ(DeletePrinterDataW(printer, const_cast<LPWSTR>(u"HelpFileName")), ERROR_SUCCESS);
    AsAdministrator(false);
    for (const std::u16string& driverHelp : {std::u16string(u"PRNDV1gm.chm"), std::u16string()}) {
        gryn::machine::PrinterSetup setup;
        setup.printerName = kSection;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        setup.helpFile = driverHelp;
        // Installs the printer under the same name with another help file of the driver. The
        // context is created again afterwards so that it sees the new setup.
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        Recreate(CreateFlags::kModeWithoutStoredSettings);
        EXPECT_EQ(std::u16string(context->work->languageCode), driverHelp.empty() ? u"us" : u"gm");
        // Asks the driver's help file directly, so a wrong code in the context can be told from a
        // wrong reading of the file name.
        EXPECT_EQ(std::u16string(LanguageCodeOfDriverHelpFile(context)), driverHelp.empty() ? u"us" : u"gm");
        // In full mode the answer stays "us" even in the round where the driver's help file names
        // German, because this mode looks to printer data, which names nothing now.
        Recreate(CreateFlags::kModeFull);
        EXPECT_EQ(std::u16string(context->work->languageCode), u"us");
    }
}

// Starts each test with installer values in printer data and the correction marked as pending in
// the install INI, but with no context yet: the correction is a side effect of creating one, so
// each test decides when and in which mode it runs.
class InstallCorrectionTest : public UiContextTest {
  protected:
    void SetUp() override {
        UiContextTest::SetUp();
        // What an installer left in printer data under the fields' own names.
        SetPrinterText(u"vdmUserID", "INSTUSER");
        SetPrinterText(u"vdmOwnerName", "Owner One");
        SetPrinterText(u"vdmUserCode", "4321");
        SetPrinterText(u"vdmJOBPassword", "SECRET1");
        SetPrinterText(u"wdmAuthenticationPassword", "SECRET2");
        // The value 1 is what makes the correction due. It is written last, but what matters is
        // that it and the texts are in place before the first context is created.
        WriteIni(InstallIni(), u"DrvInstSet", u"1");
    }
    // Checks both sides of the correction: three identity fields arrive from printer data, while
    // the two password fields stay empty although printer data holds texts for them.
    void ExpectCorrected() {
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserID)), "INSTUSER");
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmOwnerName)), "Owner One");
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserCode)), "4321");
        // Passwords are never taken from printer data, which every user of the printer reads.
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmJOBPassword)), "");
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::wdmAuthenticationPassword)), "");
    }
    // A later installer value does not come in again: the correction ran once.
    void ExpectNotRepeated() {
        // Puts a new value where the correction would find it and creates a context in the mode
        // that runs it. If the mark were not honoured, "LATER" would show up in the field. The
        // value stays in printer data, so a caller that wants another round has to write its own
        // again.
        SetPrinterText(u"vdmUserID", "LATER");
        Recreate(CreateFlags::kModeFull);
        EXPECT_NE(FieldText(context, FieldNumber(FieldId::vdmUserID)), "LATER");
    }
};

TEST_F(InstallCorrectionTest, RunsOnceForModeZeroAndResetsTheMark) {
    // Other modes leave it pending.
    context = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserID)), "");
    // The mark is still 1, so a context of another mode does not use up the correction that the
    // full mode is to make.
    EXPECT_EQ(ReadIni(InstallIni(), u"DrvInstSet"), u"1");
    Recreate(CreateFlags::kModeFull);
    ExpectCorrected();
    EXPECT_EQ(ReadIni(InstallIni(), u"DrvInstSet"), u"0");
    // Since the install INI could be written, its own mark was set to 0 and no separate done mark
    // was needed.
    EXPECT_EQ(ReadIni(IniPathOf(context), u"DrvInstSetDone"), u"<none>");
    ExpectNotRepeated();
}

TEST_F(InstallCorrectionTest, KeepsItsDoneMarkWhereTheUserMayWrite) {
    // A plain user may not write the install INI of the system directory: the mark goes to the
    // shared settings INI, or, where that folder is missing, to the user's own settings INI.
    const std::string host = machine.Host(InstallIni());
    // Takes the write permission from the file itself, so the mark in the install INI cannot be
    // changed to 0 and the correction has to remember elsewhere that it ran.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    WCHAR userFolder[MAX_PATH] = {};
    UserDataDirP(printer, userFolder, MAX_PATH);
    const std::u16string userIni = std::u16string(userFolder) + u"\\PRNDV170.ini";
    // The user's folder is created beforehand so that the first round has a place for the done
    // mark.
    std::filesystem::create_directories(machine.Host(userFolder));
    // The order of the rounds matters: the first needs the shared folder to be missing, and the
    // second creates it and leaves it there.
    for (const bool sharedFolder : {false, true}) {
        SCOPED_TRACE(sharedFolder ? "shared folder" : "user folder");
        if (sharedFolder) {
            std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
            // The first round ended with "LATER" in printer data, so the value ExpectCorrected
            // looks for is put back.
            SetPrinterText(u"vdmUserID", "INSTUSER");
            // Deletes the done mark of the first round. Without this the second round could find
            // the correction already done and would not show where a new mark goes.
            WriteIni(userIni, u"DrvInstSetDone", nullptr);
        }
        Recreate(CreateFlags::kModeFull);
        ExpectCorrected();
        const std::u16string markFile = sharedFolder ? std::u16string(IniPathOf(context)) : userIni;
        EXPECT_NE(markFile, InstallIni());
        // The install INI still says 1, so it is the done mark alone that keeps ExpectNotRepeated
        // from seeing a second correction.
        EXPECT_EQ(ReadIni(InstallIni(), u"DrvInstSet"), u"1");
        EXPECT_EQ(ReadIni(markFile, u"DrvInstSetDone"), u"1");
        ExpectNotRepeated();
    }
}

TEST_F(InstallCorrectionTest, MissingOrZeroMarkDoesNothing) {
    // Three marks that must leave the correction undone: 0, the value 32767, which counts like no
    // mark, and a null pointer, with which the INI call deletes the key.
    for (LPCWSTR mark : {u"0", u"32767", static_cast<LPCWSTR>(nullptr)}) {
        SCOPED_TRACE(mark ? gryn::test::Utf8(mark) : "missing");
        ASSERT_TRUE(WritePrivateProfileStringW(kSection, u"DrvInstSet", mark, InstallIni().c_str()));
        Recreate(CreateFlags::kModeFull);
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserID)), "");
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserCode)), "");
    }
}

TEST_F(UiContextTest, BrushesGoWithTheDestroyedContextOnly) {
    // A brush that no context owns. It is checked after each release to show that a context
    // deletes its own brushes and no others.
    const HGDIOBJ other = CreateSolidBrush(0x123456);
    // Parked, a context keeps its brushes; destroyed (here, flushed from the cache), it deletes
    // both, and nothing else.
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    const HGDIOBJ face = CreateSolidBrush(0xC0C0C0);
    const HGDIOBJ white = CreateSolidBrush(0xFFFFFF);
    context->work->dialogFaceBrush = face;
    context->work->whiteBrush = white;
    // Parking keeps the context alive in a cache, so both brushes must still exist afterwards. The
    // test's pointer is dropped because the cache holds the context now and TearDown must not
    // destroy it as well.
    DestroyContextEx(context, ReleaseType::kPark);
    context = nullptr;
    EXPECT_EQ(GetObjectType(face), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    // Flushing the cache is what destroys the parked context. GetObjectType answers 0 for a handle
    // that is no longer an object, which shows that both brushes are gone.
    EXPECT_EQ(FlushContextCaches(1), 1);
    EXPECT_EQ(GetObjectType(face), 0u);
    EXPECT_EQ(GetObjectType(white), 0u);
    EXPECT_EQ(GetObjectType(other), OBJ_BRUSH);
    // One brush set, destroyed at once; a context without brushes deletes nothing.
    for (const bool withBrush : {true, false}) {
        context = Create(CreateFlags::kModeFull);
        ASSERT_NE(context, nullptr);
        const HGDIOBJ one = withBrush ? CreateSolidBrush(0xC0C0C0) : nullptr;
        context->work->whiteBrush = one;
        DestroyContextEx(context, ReleaseType::kDestroy);
        context = nullptr;
        // In the round without a brush the handle is null, for which GetObjectType answers 0
        // anyway; what counts in that round is that the destroy call runs through and the other
        // brush survives.
        EXPECT_EQ(GetObjectType(one), 0u);
        EXPECT_EQ(GetObjectType(other), OBJ_BRUSH);
    }
    EXPECT_TRUE(DeleteObject(other));
}

TEST_F(UiContextTest, MergeWithoutItsFlagsLeavesTheContextAlone) {
    SelectEnginePolicy(UiLibraryPolicy(EngineBuild::Ui, RecordCompactStep));
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // A copy of the whole settings image, so a change to any byte shows, not just one at the
    // marker.
    const Bytes before(Image(), Image() + GetSettingsImageSize());
    const DevmodeMergeFlags mergeFlags = context->work->mergeFlags;
    // None of these values holds bit 8, the flag of an ordinary devmode merge. The last one sets
    // every bit except 8 and 0x02000000, so no other flag, alone or combined, may start a merge.
    // The call still answers 1.
    for (const std::uint32_t flags : {0u, 4u, 0x40000000u, 0xFDFFFFF7u}) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(Merge(OwnDevmode(), static_cast<DevmodeMergeFlags>(flags)), 1);
        EXPECT_EQ(std::memcmp(before.data(), Image(), before.size()), 0);
        EXPECT_EQ(context->work->mergeFlags, mergeFlags);
    }
    // The recording step is installed here so that this count proves something: a merge without
    // its flags ends before the compact-block step.
    EXPECT_EQ(g_compact.calls, 0);
}

TEST_F(UiContextTest, CompactBlockStepSeesTheIncomingDevmodeBeforeTheContext) {
    SelectEnginePolicy(UiLibraryPolicy(EngineBuild::Ui, RecordCompactStep));
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    RecordEvents();
    // The step asking for the recalculation makes the merge go on as if the caller had passed
    // 0x40000000: event 52 gets it, and the recalculation after the merge runs (event 53).
    struct Case {
        bool ask;
        // The number is the decimal form of the combined flags: 0x40000000 | 8 = 0x40000008 =
        // 1073741832. Without the request the caller's 8 arrives alone and no recalculation
        // follows.
        std::vector<std::string> events;
    } const cases[] = {
        {false, {"event 52 8"}},
        {true, {"event 52 1073741832", "event 53"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        g_compact = CompactStepLog{.askRecalculation = c.ask};
        g_events.clear();
        // Clears the marker in the context so that it can come in through the merge alone, here
        // and in the second round, where the first merge has left it behind.
        Image()[kMarkerAt] = 0;
        EXPECT_EQ(Merge(OwnDevmode(), DevmodeMergeFlags::kDevmode), 1);
        EXPECT_EQ(g_compact.calls, 1);
        EXPECT_TRUE(g_compact.sawTemporaryImage);
        EXPECT_TRUE(g_compact.temporaryHeldIncoming);
        EXPECT_TRUE(g_compact.contextStillWithout);
        EXPECT_EQ(Image()[kMarkerAt], kMarker);
        EXPECT_EQ(g_events, c.events);
    }
}

TEST_F(UiContextTest, MergeOfAPromptingJobReadsTheJobCredentials) {
    ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // The user's credentials as the library keeps them.
    ASSERT_NE(SetFieldText(context, FieldId::vdmUserID, u"JDOE"), nullptr);
    ASSERT_NE(SetFieldText(context, FieldId::vdmUserCode, u"7788"), nullptr);
    // Hands over the two fields just set. The merges below blank them in the incoming devmode, so
    // a later "JDOE" has to come from these stored credentials.
    ASSERT_EQ(RunJobCredentialExchange2(context, JobCredentialItems::kUserCode | JobCredentialItems::kUserId),
              0);
    // The library's build reads them in a merge whose flags prompt for them (4), the shared build
    // and a merge without the prompt do not.
    struct Case {
        EngineBuild build;
        DevmodeMergeFlags flags;
        std::string userId;
    } const cases[] = {
        {EngineBuild::Ui, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt, "JDOE"},
        {EngineBuild::Ui, DevmodeMergeFlags::kDevmode, ""},
        {EngineBuild::Shared, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.flags));
        SelectUiBuild(c.build);
        // The buffer is a copy of the context's devmode, which still carries the user ID and code.
        // Both are set to zero, since otherwise the texts would come back with the merge itself
        // and say nothing about the stored credentials.
        Bytes incoming = OwnDevmode();
        for (const FieldId id : {FieldId::vdmUserID, FieldId::vdmUserCode}) {
            DevmodeFieldPlace place{};
            ASSERT_EQ(GetDevmodeFieldPlace(id, &place), 1);
            std::memset(incoming.data() + place.offset, 0, place.size);
        }
        EXPECT_EQ(Merge(incoming, c.flags), 1);
        // The first case leaves "JDOE" in the context, so the empty text expected in the second
        // also shows that the merge took over the blanked fields.
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserID)), c.userId);
        EXPECT_EQ(FieldText(context, FieldNumber(FieldId::vdmUserCode)), c.userId.empty() ? "" : "7788");
    }
}

TEST_F(UiContextTest, OtherPublicSizesAreReadWhereTheirPrivatePartIs) {
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // The public part of the 4.00 form is 212 bytes; a public part of 240 bytes is no form this
    // driver knows. Either way the private part follows the public part.
    for (const std::size_t publicBytes : {std::size_t{212}, std::size_t{240}}) {
        SCOPED_TRACE(publicBytes);
        const Bytes own = OwnDevmode();
        // Builds the public part at its new length: 212 bytes are cut from the 220, while for 240
        // the 220 are copied and 20 zero bytes added. The private part is then appended from
        // offset 220 of the original, giving 1228 or 1256 bytes.
        Bytes other(own.begin(), own.begin() + std::min(publicBytes, kPublicBytes));
        other.resize(publicBytes, 0);
        other.insert(other.end(), own.begin() + kPublicBytes, own.end());
        if (publicBytes < kPublicBytes) {
            // The shorter form also gets the version number that goes with it; the longer one
            // keeps the version of the driver's own devmode.
            PutLe16(other.data() + kDmSpecVersionAt, 0x400);
        }
        // The stated size has to match the new length, as it is what tells the reader where the
        // private part begins.
        PutLe16(other.data() + kDmSizeAt, static_cast<std::uint32_t>(publicBytes));
        const BYTE* area = DevmodePrivateArea(reinterpret_cast<const DEVMODEW*>(other.data()), other.size());
        EXPECT_EQ(area, other.data() + publicBytes);
        Image()[kMarkerAt] = 0;
        EXPECT_EQ(Merge(other, DevmodeMergeFlags::kDevmode), 1);
        EXPECT_EQ(Image()[kMarkerAt], kMarker);
    }
}

TEST_F(UiContextTest, ShortAndHostileDevmodesAreNotReadPastTheirEnd) {
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // Each case sets the real buffer length against the sizes the devmode claims. One byte short
    // means 1235 bytes where 220 + 1016 = 1236 are claimed, and that is already enough for no
    // private part to be found.
    struct Case {
        const char* what;
        std::size_t bufferBytes;
        std::uint32_t dmSize;
        std::uint32_t driverExtra;
        std::ptrdiff_t privateAt; // -1: none
    } const cases[] = {
        {"whole devmode", kPublicBytes + kPrivateBytes, kPublicBytes, kPrivateBytes, kPublicBytes},
        {"longer public part", 240 + kPrivateBytes, 240, kPrivateBytes, 240},
        {"private part one byte short", kPublicBytes + kPrivateBytes - 1, kPublicBytes, kPrivateBytes, -1},
        {"public part only", kPublicBytes, kPublicBytes, 0, -1},
        {"dmSize past the buffer", 100, kPublicBytes, 0, -1},
        {"dmSize below the header", kPublicBytes + kPrivateBytes, 40, kPrivateBytes, -1},
        {"huge sizes", kPublicBytes + kPrivateBytes, 0xFFFF, 0xFFFF, -1},
        {"shorter than the header", 60, kPublicBytes, kPrivateBytes, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly the buffer's bytes: a read past it is a sanitizer's error.
        Bytes dm(c.bufferBytes);
        const Bytes own = OwnDevmode();
        std::memcpy(dm.data(), own.data(), std::min(dm.size(), own.size()));
        // The two size members end at byte 72. A buffer shorter than that, such as the one of 60
        // bytes, has no room for them, and writing them would run past its end in the test itself.
        if (dm.size() >= 72) {
            PutLe16(dm.data() + kDmSizeAt, c.dmSize);
            PutLe16(dm.data() + kDmDriverExtraAt, c.driverExtra);
        }
        const BYTE* area = DevmodePrivateArea(reinterpret_cast<const DEVMODEW*>(dm.data()), dm.size());
        EXPECT_EQ(area, c.privateAt < 0 ? nullptr : dm.data() + c.privateAt);
        Image()[kMarkerAt] = 0;
        // A devmode whose private part cannot be used is no error for the merge: it answers 1 and,
        // as the marker shows, leaves the context's private bytes as they were.
        EXPECT_EQ(Merge(dm, DevmodeMergeFlags::kDevmode), 1);
        // The marker is checked just for the cases without a private part. In the case with the
        // longer public part the bytes were copied without moving the private part to 240, so the
        // marker's place there is not a fair test.
        if (c.privateAt < 0) {
            EXPECT_EQ(Image()[kMarkerAt], 0);
        }
    }
    EXPECT_EQ(DevmodePrivateArea(nullptr, 4096), nullptr);
}

TEST_F(UiContextTest, CompanionPreviewFromTheRegistry) {
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // The order matters, because the registry value is never deleted: the case without a value has
    // to come first, and the last case finds the same version 3 as the one before it, so its 0 is
    // due to the shared build.
    struct Case {
        EngineBuild build;
        DWORD version; // 0xFFFFFFFF: no value
        std::uint32_t expected;
    } const cases[] = {
        {EngineBuild::Ui, 0xFFFFFFFF, 0},
        {EngineBuild::Ui, 0, 0},
        {EngineBuild::Ui, 3, 1},
        {EngineBuild::Shared, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        if (c.version != 0xFFFFFFFF) {
            // The key lies under the local machine, so it is written as administrator; the
            // derivation afterwards runs as a plain user.
            AsAdministrator(true);
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\ToolBlend\\Preview", 0, nullptr,
                                      0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            EXPECT_EQ(RegSetValueExW(key, u"VERSION", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.version),
                                     sizeof c.version),
                      ERROR_SUCCESS);
            RegCloseKey(key);
            AsAdministrator(false);
        }
        SelectUiBuild(c.build);
        // Starts from 7, a value no case expects, so that an expected 0 proves the byte was
        // written and not merely left alone. The same context serves all cases.
        SetContextWorkByte(context, FieldId::vdmCompanionViewer, 7);
        ContextDeriveFlags(context);
        EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmCompanionViewer), c.expected);
        EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmJBInstalled), 0u); // no job binder on this machine
        EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmCallSrc), 1u);
    }
}

TEST_F(UiContextTest, DefaultsTakeTheDriversLanguageAndIgnoreTheLocks) {
    // Gives the two sources different languages: printer data now names German while the driver's
    // help file still names "us". Without this both builds would answer alike.
    SetHelpFileName(u"PRNDV1gm.chm");
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    const std::uint16_t german = LanguageIdByCode(u"gm");
    ASSERT_NE(german, kLanguageUs);
    // The colour the defaults give, and another one.
    DevmodeApplyItemDefaults(context);
    const std::uint64_t defaultColor = GetItemValue(context, FieldId::dmColor);
    // Picks a colour that differs from the default whatever the default is: 2 when it is 1,
    // otherwise 1. A reset can then be told from a kept value.
    const std::uint16_t otherColor = defaultColor == 1 ? 2 : 1;
    // The shared build keeps a locked colour and takes the language of printer data; the
    // library's build resets the colour and takes the language of the driver's help file.
    struct Case {
        EngineBuild build;
        std::uint16_t language;
        std::uint64_t color;
    } const cases[] = {{EngineBuild::Ui, kLanguageUs, defaultColor},
                       {EngineBuild::Shared, german, otherColor}};
    for (const Case& c : cases) {
        SelectUiBuild(c.build);
        // Both rounds use one context, so languages, colour and lock are set anew each time; the
        // library's round has just reset the colour that the shared build is expected to keep.
        SetItemValue(context, FieldId::vdmLanguageID, 9);
        SetItemValue(context, FieldId::vdmDspLanguageID, 9);
        SetItemValue(context, FieldId::dmColor, otherColor);
        SetItemValue(context, FieldId::vdmLock001InfoBitColor, 1);
        DevmodeApplyItemDefaults(context);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmLanguageID), c.language);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDspLanguageID), c.language);
        EXPECT_EQ(GetItemValue(context, FieldId::dmColor), c.color);
    }
}

TEST_F(UiContextTest, CompactBlockHeaderOfTheLibrary) {
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    // Three areas in a row within the image: 8 bytes of mark at 276, one version byte at 284 and
    // 64 bytes from 285 on, which end before 349.
    constexpr std::size_t kMarkAt = 276;
    constexpr std::size_t kVersionAt = 284;
    constexpr std::size_t kMemberAt = 285;
    for (const EngineBuild build : {EngineBuild::Ui, EngineBuild::Shared}) {
        SelectUiBuild(build);
        // Fills all 73 bytes with a letter first, so that each zero expected below must have been
        // written by the call.
        std::memset(Image() + kMarkAt, 'x', 8 + 1 + 64);
        StampHeaderStrings(context);
        const bool ui = build == EngineBuild::Ui;
        // The length 8 is given explicitly so that the closing zero byte belongs to the
        // comparison; the shared build leaves eight zero bytes instead of the mark.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(Image() + kMarkAt), 8),
                  ui ? std::string("VCOMMON\0", 8) : std::string(8, '\0'));
        EXPECT_EQ(Image()[kVersionAt], ui ? 5 : 0);
        EXPECT_EQ(Bytes(Image() + kMemberAt, Image() + kMemberAt + 64), Bytes(64, 0));
    }
}

TEST_F(UiContextTest, ReadersOfTheContextAndItsImage) {
    context = Create(CreateFlags::kModeFull);
    ASSERT_NE(context, nullptr);
    const std::pair<FieldId, BYTE (*)(const SettingsContext*)> workFields[] = {
        {FieldId::vdmPrintLog, GetWorkField709},
        {FieldId::vdmBiDirect, GetWorkField710},
        {FieldId::vdmNoPermission, GetWorkField711},
        {FieldId::vdmPresentUIMode, GetWorkField712},
        {FieldId::vdmUserCodeGet, GetWorkField716}};
    for (const auto& [field, reader] : workFields) {
        // Derives the value from the low four bits of the field's number, so a number ending in
        // hex 5 gives 0xC5. Fields that differ in those bits get different values, which exposes a
        // reader that looks at a neighbour's byte.
        const std::uint32_t value = 0xC0 + (FieldNumber(field) & 0xF);
        SetContextWorkByte(context, field, value);
        EXPECT_EQ(reader(context), value) << FieldNumber(field);
    }
    EXPECT_EQ(GetWorkField709(nullptr), 0);

    const SettingsImage* image = context->image;
    SetItemValue(context, FieldId::vdmDriverType, 3);
    SetItemValue(context, FieldId::vdmNUPPOSTKind, 2);
    // Stored as the 16-bit pattern 0xFFFE; the reader below must give it back as the signed value
    // -2.
    SetItemValue(context, FieldId::dmColor, static_cast<std::uint16_t>(-2));
    SetItemValue(context, FieldId::vdmMachineTypeColor, 1);
    SetItemValue(context, FieldId::vdmMachineTypeFeed, 0);
    SetItemValue(context, FieldId::vdmMachineType3, 1);
    EXPECT_EQ(GetStateDriverType(image), 3u);
    EXPECT_EQ(GetStateNupPostKind(image), 2u);
    EXPECT_EQ(GetStateColor(image), -2);
    // The mask 0x0B keeps bits 0, 1 and 3 and ignores the other machine type bits, which this test
    // does not set. With colour and the third type on and feed off, bits 0 and 3 remain: 0x01 +
    // 0x08 = 0x09.
    EXPECT_EQ(GetStateMachineTypeBits(image) & 0x0B, 0x09u);
    EXPECT_EQ(GetStateColor(nullptr), 0);

    // The colour answer of the device capabilities.
    struct Case {
        // The rows spell out the rule: without the machine's colour bit the answer is 0; with it
        // the answer is 1, unless bit 0 of the lock bits is set and the colour is 1. The row with
        // 0xFE has every lock bit but that one and still gives 1.
        std::uint32_t colorBit;
        std::uint32_t lockBits;
        std::int16_t color;
        int answer;
    } const cases[] = {
        {0, 0, 2, 0}, {1, 0, 2, 1}, {1, 0, 1, 1}, {1, 1, 1, 0}, {1, 1, 2, 1}, {1, 0xFE, 1, 1},
    };
    for (const Case& c : cases) {
        SetItemValue(context, FieldId::vdmMachineTypeColor, c.colorBit);
        SetItemValue(context, FieldId::dmColor, static_cast<std::uint16_t>(c.color));
        EXPECT_EQ(AnswerColorDevice(c.lockBits, image), c.answer)
            << c.colorBit << " " << c.lockBits << " " << c.color;
    }
    EXPECT_EQ(AnswerColorDevice(0, nullptr), 0);
    // The image has the layout of a devmode, so the same function finds its private part 220 bytes
    // in.
    EXPECT_EQ(DevmodePrivateArea(reinterpret_cast<const DEVMODEW*>(image), GetDevmodeSize()),
              reinterpret_cast<const BYTE*>(image) + kPublicBytes);

    // 0xA5 is 10100101 in binary, so bits 0, 2, 5 and 7 give 1. The loop also asks for -1 and 8,
    // just outside the byte, which must give 0; the range test in the expected value keeps the
    // test from shifting by a negative count.
    for (int bit = -1; bit <= 8; ++bit) {
        EXPECT_EQ(GetFlagBit(0xA5, bit), bit >= 0 && bit < 8 ? (0xA5 >> bit) & 1 : 0) << bit;
    }
}

} // namespace
