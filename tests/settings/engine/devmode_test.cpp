// The private devmode: the default image of a context on the example model, the identity tests,
// the spooler's default devmode, and the merge of incoming devmodes (hostile ones included) with
// the order of its steps.
#include "settings/engine/devmode_family.h"

#include "context_fixture.h"
#include "devmode_bytes.h"
#include "machine_fixture.h"

#include "platform/winreg.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/core/context_internal.h"
#include "settings/engine/field_defaults.h"
#include "settings/engine/validators.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/hook_list.h"
#include "settings/core/setting_locks.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The merge takes its flags as DevmodeMergeFlags: a bare number does not build, while the
// flags' names do.
template <typename Flags>
concept MergesUnder = requires(SettingsContext* c, Flags flags) {
    // The call stands in a requires expression, so it is only checked for whether it compiles and
    // is never run; the null devmode and the size 0 are there just to complete the argument list.
    DevmodeMerge(c, nullptr, 0, flags);
};
// Both checks happen at build time. They hold because C++ has no implicit conversion from an
// integer to an enumeration; an added overload taking a plain number would stop the build here.
static_assert(MergesUnder<DevmodeMergeFlags>);
static_assert(!MergesUnder<int> && !MergesUnder<std::uint32_t> && !MergesUnder<std::uint64_t>);

using gryn::test::PrinterMachine;
using Bytes = std::vector<BYTE>;

using gryn::test::kMarkerAt;
constexpr std::size_t kSecondMarkerAt = 1201;
using gryn::test::kMarker;
// Devmode offsets of the header words.
constexpr std::size_t kDmDriverVersionAt = 66;
// In a DEVMODEW the device name takes 64 bytes and two 16-bit words follow, which puts dmSize at
// 68. It gives the length of the public part, 220 here, and so the place where the private part
// starts.
constexpr std::size_t kDmSizeAt = 68;
// The length of the private part. With the image's own words 220 + 1016 = 1236 bytes make the
// whole devmode.
constexpr std::size_t kDmDriverExtraAt = 70;
// The first bytes of the private part, directly behind the 220 public ones.
constexpr std::size_t kSignatureAt = 220;
constexpr std::size_t kModelIdAt = 349;
// The private part states its own length a second time, apart from dmDriverExtra; the tests change
// the two independently.
constexpr std::size_t kPrivateSizeAt = 353;
constexpr std::size_t kVersionKeyAt = 357;
// Three 16-bit words, at 361, 363 and 365. The tests number them as areas 1 to 3, so area n is at
// 361 + 2 * (n - 1).
constexpr std::size_t kAreaBasesAt = 361;
constexpr std::size_t kMachineIdAt = 368;
constexpr std::size_t kDriverTypeAt = 811;

// The spooler's registry key of the test printer, below HKEY_LOCAL_MACHINE; its value "Default
// DevMode" is what SetStoredDevmode writes.
const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";

// Builds the number byte by byte, lowest first, so odd offsets such as 349 need no aligned access.
// The bytes 0x42 0x01 give 0x142 = 322. At most 4 bytes fit the result.
std::uint32_t Le(const BYTE* at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    }
    return v;
}

// The counterpart of Le: writes the lowest byte first and drops whatever does not fit. 1236 =
// 0x4D4 in two bytes is stored as 0xD4 0x04.
void PutLe(BYTE* at, int bytes, std::uint32_t value) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

// What the feature modules were sent during a merge, in order: events (event 18 with its area and
// mode, event 52 with its flags) and commands.
std::vector<std::string> g_sent;
// The handlers are plain functions with no state of their own, hence the global list. The argument
// is read only for the two events whose payload the tests compare, and returning 0 leaves the
// answer to the other modules.
std::int32_t RecordEvent(SettingsContext*, FeatureEvent event, void* argument, void*) {
    std::string entry = "event " + std::to_string(static_cast<int>(event));
    if (event == FeatureEvent::kStoredSettingsLoaded && argument) {
        const auto* area = static_cast<const std::int32_t*>(argument);
        entry += " " + std::to_string(area[0]) + " " + std::to_string(area[1]);
    }
    // The flags arrive as a 64-bit value and are logged in decimal, so the expected texts of the
    // step test are decimal too.
    if (event == FeatureEvent::kDevmodeMerged && argument) {
        entry += " " + std::to_string(*static_cast<const std::uint64_t*>(argument));
    }
    g_sent.push_back(entry);
    return 0;
}
std::int32_t RecordCommand(SettingsContext*, std::uint16_t command, void*) {
    g_sent.push_back("command " + std::to_string(command));
    return 0;
}

// Each test gets its own machine, printer and context. Most tests shape an incoming devmode from
// the context's own one, set its marker byte, merge it, and then look whether the marker arrived
// in the image while the image's header stayed its own.
class DevmodeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EngineProcessAttach();
        // The list is global and would otherwise still hold the steps of an earlier test.
        g_sent.clear();
        printer = machine.Open();
        ASSERT_NE(printer, nullptr);
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
        ASSERT_NE(context->image, nullptr);
    }
    void TearDown() override {
        // The module handlers and the planned allocation failure are not tied to a context, so
        // they are reset here, before the context is destroyed; left in place they would reach
        // into the next test.
        ResetFeatureModuleHandlers();
        FailContextAllocation(0);
        DestroyContextEx(context, ReleaseType::kDestroy);
        EngineProcessDetach();
        ClosePrinter(printer);
    }

    SettingsContext* Create(CreateFlags flags) {
        return CreateContextEx(printer, printer, nullptr, flags, ContextKind::kDuz, 0, nullptr);
    }
    // Fetches the pointer anew at each call, since a test may put another image into the context
    // for a while.
    BYTE* Image() { return context->image->bytes; }
    // The context's devmode as an incoming buffer of exactly its bytes, with the marker.
    Bytes OwnDevmode() { return gryn::test::MarkedDevmode(context); }
    int Merge(const Bytes& devmode, DevmodeMergeFlags flags) {
        return gryn::test::MergeDevmodeBytes(DevmodeMerge, context, devmode, flags);
    }
    // The context's feature modules with a recorder in the first row, which sees every event and
    // command of the merge first and lets the others answer.
    void RecordSteps() {
        // The recorder has to be registered before the hook list is built, because the list is
        // what brings the handlers to the context.
        SetFeatureModuleHandlers(kModulePresets, RecordCommand, nullptr, RecordEvent);
        BuildHookList(context);
    }
    // The context's own header: layout words, signature, identity and area bases.
    void ExpectOwnHeader() {
        // These values must survive any incoming devmode. Area 2 begins at 1236, right behind the
        // devmode of 220 + 1016 bytes, and area 3 at 6500, which leaves 5264 bytes for area 2.
        EXPECT_EQ(Le(Image() + kDmSizeAt, 2), 220u);
        EXPECT_EQ(Le(Image() + kDmDriverExtraAt, 2), 1016u);
        EXPECT_EQ(std::memcmp(Image() + kSignatureAt, "GRYN", 4), 0);
        EXPECT_EQ(DevmodeMatchesTemplate(context->image), 1);
        EXPECT_EQ(ImageAreaBase(context->image, 1), 0u);
        EXPECT_EQ(ImageAreaBase(context->image, 2), 1236u);
        EXPECT_EQ(ImageAreaBase(context->image, 3), 6500u);
    }
    // Writes the bytes straight into the registry, so a devmode of any shape and length can be
    // stored. The administrator identity is switched on for the write and off again, so that the
    // code under test then runs as a plain user.
    void SetStoredDevmode(const Bytes& devmode) {
        machine.Set("Identity", "Administrator", "1");
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey.c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, devmode.data(),
                                 static_cast<DWORD>(devmode.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        machine.Set("Identity", "Administrator", "0");
    }

    PrinterMachine machine;
    HANDLE printer = nullptr;
    SettingsContext* context = nullptr;
};

TEST_F(DevmodeTest, DefaultBuildStampsTheHeaderAndTheModelDefaults) {
    const BYTE* b = Image();
    EXPECT_EQ(std::memcmp(b + kSignatureAt, "GRYN", 4), 0);
    EXPECT_EQ(Le(b + 224, 4), 0u) << "job-binder word";
    EXPECT_EQ(Le(b + kModelIdAt, 4), 0x76697270u);
    EXPECT_EQ(Le(b + kPrivateSizeAt, 4), 1016u);
    EXPECT_EQ(Le(b + kVersionKeyAt, 4), 322u);
    EXPECT_EQ(Le(b + kAreaBasesAt, 2), 0u);
    EXPECT_EQ(Le(b + kAreaBasesAt + 2, 2), 1236u);
    EXPECT_EQ(Le(b + kAreaBasesAt + 4, 2), 6500u);
    // Byte 367, the single one between the area bases, which end at 366, and the machine id at
    // 368.
    EXPECT_EQ(b[220 + 147], 0) << "reserved";
    // The bytes 1188 to 1217, a run of 30 inside the private part.
    for (std::size_t at = 220 + 968; at < 220 + 998; ++at) {
        EXPECT_EQ(b[at], 0) << "reserved byte " << at;
    }
    EXPECT_EQ(Le(b + kDmSizeAt, 2), 220u);
    EXPECT_EQ(Le(b + kDmDriverExtraAt, 2), 1016u);
    EXPECT_EQ(b[kMachineIdAt], 150) << "the model kind number";
    EXPECT_EQ(DevmodeMatchesTemplate(context->image), 1);

    // Fields the model describes hold its defaults; the preset number its preset.
    for (std::uint16_t id : {7, 8, 13, 14, 46, 54, 87, 89}) {
        SCOPED_TRACE(id);
        // Asks for a non-zero default first: a field unknown to the model would otherwise pass the
        // next comparison as 0 against 0.
        EXPECT_NE(GetNodeDefaultValue(FieldIdOf(id), context), 0);
        EXPECT_EQ(GetItemOption(context, FieldIdOf(id)),
                  static_cast<std::uint64_t>(GetNodeDefaultValue(FieldIdOf(id), context)));
    }
    // The model's default is an option number, while the field holds the preset's own number,
    // which is 119 less and cut to eight bits; option 120 would be preset 1.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmPresetNo),
              static_cast<std::uint8_t>(GetNodeDefaultValue(FieldId::vdmPresetNo, context) - 119))
        << "vdmPresetNo";
    WCHAR text[64] = {};
    GetFieldText(context, FieldId::wdmDriverVersion, text, 64);
    EXPECT_EQ(std::u16string(text), u"6.62") << "wdmDriverVersion";
    GetFieldText(context, FieldId::vdmHFFontName, text, 64);
    EXPECT_EQ(std::u16string(text), u"Arial") << "vdmHFFontName";
    // Languages from the help file, which the test printer has none of.
    EXPECT_EQ(GetItemValue(context, FieldId::vdmLanguageID), 1u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmDspLanguageID), 1u);
}

// Runs the same context through two opposite environments and compares every work byte from 705 to
// 722, so a byte that wrongly depends on one of the inputs shows up.
TEST_F(DevmodeTest, ContextDeriveFlagsDescribesTheEnvironment) {
    struct Case {
        const char* what;
        const char* majorVersion;
        const char* terminalServer;
        bool skipAdminTest;
        DWORD attributes;
        std::uint32_t uiModeChange;
        std::uint32_t logCodeUse;
        // Entry i belongs to work byte 705 + i. For example entry 2 is byte 707, which is 2 under
        // system version 10 and 1 under version 4.
        BYTE expected[18]; // 705 ... 722 (722 is not the environment's)
    } const kCases[] = {
        {"plain workstation",
         "10",
         "0",
         false,
         0,
         0,
         0,
         {0, 1, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x77}},
        {"NT 4, terminal server, no admin test, bidi, UI mode, logging",
         "4",
         "1",
         true,
         PRINTER_ATTRIBUTE_ENABLE_BIDI,
         1,
         1,
         {0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0x77}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        machine.Set("System", "MajorVersion", c.majorVersion);
        machine.Set("System", "TerminalServer", c.terminalServer);
        // Comes after the machine's settings are changed, so that the environment is worked out
        // again from the new values and not carried over from the previous case.
        ResetEnvironmentForTests();
        context->work->adminTest = c.skipAdminTest ? 0 : 1;
        // Marks the attributes as already known, so that the value set on the next line is the one
        // used.
        context->work->attributesKnown = 1;
        context->work->printerAttributes = c.attributes;
        SetItemValue(context, FieldId::vdmUIModeChange, c.uiModeChange);
        SetItemValue(context, FieldId::vdmLogCodeUse, c.logCodeUse);
        for (int field = 705; field <= 722; ++field) {
            // A filler no case expects in 705 to 721: a byte the function forgets to write stays
            // 0x77 and fails the comparison, while 722 must still hold it.
            SetWorkByte(context->image, field, 0x77);
        }
        ContextDeriveFlags(context);
        for (int field = 705; field <= 722; ++field) {
            EXPECT_EQ(GetWorkByte(context->image, field), c.expected[field - 705]) << "work byte " << field;
        }
    }
    // Drops the environment of the last case, NT 4 with a terminal server, before other tests run.
    ResetEnvironmentForTests();
}

// The three tests differ in strictness. The template match wants every tried value to agree; the
// same-model test overlooks the private size and the version; the current test overlooks the
// version 315 but not an older private size. A foreign model id, machine id or driver type fails
// all three.
TEST_F(DevmodeTest, IdentityTestsOfADevmode) {
    struct Case {
        const char* what;
        std::size_t at;
        int bytes;
        std::uint32_t value;
        int matches, sameModel, current;
    } const kCases[] = {
        {"as built", kModelIdAt, 4, 0x76697270, 1, 1, 1},
        {"another model id", kModelIdAt, 4, 0x76697271, 0, 0, 0},
        {"an older private size", kPrivateSizeAt, 4, 900, 0, 1, 0},
        {"version 315", kVersionKeyAt, 4, 315, 0, 1, 1},
        {"another machine id", kMachineIdAt, 1, 151, 0, 0, 0},
        {"driver type 1 while slot 37 is 0", kDriverTypeAt, 1, 1, 0, 0, 0},
    };
    // The driver type row only means a mismatch while slot 37 is 0, so that is made sure of first.
    ASSERT_EQ(GetTemplateDriverRecord()->slot[37], 0u);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Each case changes one value in a fresh copy, so the cases cannot affect each other or
        // the context's image.
        SettingsImage copy = *context->image;
        PutLe(copy.bytes + c.at, c.bytes, c.value);
        EXPECT_EQ(DevmodeMatchesTemplate(&copy), c.matches);
        EXPECT_EQ(DevmodeIsSameModel(&copy), c.sameModel);
        EXPECT_EQ(DevmodeIsCurrent(&copy), c.current);
    }
    EXPECT_EQ(DevmodeMatchesTemplate(nullptr), 0);
    EXPECT_EQ(DevmodeIsSameModel(nullptr), 0);
    EXPECT_EQ(DevmodeIsCurrent(nullptr), 0);
    EXPECT_EQ(DevmodeHasSignature(nullptr), 0);
}

// Without one of the two merge bits the call answers 1 but does nothing, not even store its flags.
TEST_F(DevmodeTest, MergeWithoutTheMergeBitsChangesNothing) {
    const Bytes incoming = OwnDevmode();
    // A value that none of the calls passes, so that a stored flag word would be noticed.
    context->work->mergeFlags = static_cast<DevmodeMergeFlags>(0x1234);
    const SettingsImage before = *context->image;
    // No flag at all, the work prompt bit 0x4 alone, and every bit except the two merge bits.
    for (std::uint32_t flags :
         {0u, 0x4u,
          ~static_cast<std::uint32_t>(DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kDevmodeAlso)}) {
        EXPECT_EQ(Merge(incoming, static_cast<DevmodeMergeFlags>(flags)), 1);
        EXPECT_EQ(std::memcmp(&before, context->image, sizeof before), 0) << std::hex << flags;
        EXPECT_EQ(context->work->mergeFlags, static_cast<DevmodeMergeFlags>(0x1234));
    }
}

// Each devmode is merged as far as it is this model's and lies inside its buffer; nothing of it is
// read past its buffer (which is exactly its size), and the image keeps its own header.
TEST_F(DevmodeTest, IncomingDevmodesAreTakenOrRefused) {
    // Each shape changes a good devmode in place. privateTaken says whether the marker in the
    // private part must reach the image; the call itself answers 1 in every case, so a refusal
    // shows only in the image.
    struct Case {
        const char* what;
        void (*shape)(Bytes& devmode);
        bool privateTaken;
    } const kCases[] = {
        {"ours", [](Bytes&) {}, true},
        {"ours in a longer buffer", [](Bytes& d) { d.resize(d.size() + 100, 0xEE); }, true},
        {"public part only",
         [](Bytes& d) {
             // Both the buffer and dmDriverExtra say that no private part follows, so the devmode
             // is consistent and merely has nothing private to offer.
             d.resize(220);
             PutLe(d.data() + kDmDriverExtraAt, 2, 0);
         },
         false},
        {"another driver's",
         [](Bytes& d) {
             std::memcpy(d.data() + kSignatureAt, "ABCD", 4);
             PutLe(d.data() + kModelIdAt, 4, 0x12345678);
         },
         false},
        {"another signature only", [](Bytes& d) { std::memcpy(d.data() + kSignatureAt, "GRYX", 4); }, false},
        {"another model id only", [](Bytes& d) { PutLe(d.data() + kModelIdAt, 4, 0x12345678); }, false},
        {"ours from an older private size",
         [](Bytes& d) {
             // The buffer, dmDriverExtra and the private size agree on 900 bytes, so 1120 in all.
             // The marker at 720 lies within them, and the check of that byte after the merge
             // shows that nothing of the older layout was copied to the same place.
             d.resize(220 + 900);
             PutLe(d.data() + kDmDriverExtraAt, 2, 900);
             PutLe(d.data() + kPrivateSizeAt, 4, 900);
             PutLe(d.data() + kVersionKeyAt, 4, 315);
             d[220 + 500] = kMarker;
         },
         false},
        {"ours of version 315 (upgraded)", [](Bytes& d) { PutLe(d.data() + kVersionKeyAt, 4, 315); }, true},
        {"ours of version 222 (not comparable)", [](Bytes& d) { PutLe(d.data() + kVersionKeyAt, 4, 222); },
         false},
        {"ours with area bases 0xFFF0",
         [](Bytes& d) {
             // Bases far outside the image do not make the devmode foreign: its private part is
             // taken, and only the bases are left behind.
             for (int i = 0; i < 3; ++i) {
                 PutLe(d.data() + kAreaBasesAt + 2 * i, 2, 0xFFF0);
             }
         },
         true},
        {"dmDriverExtra larger than the buffer",
         [](Bytes& d) { PutLe(d.data() + kDmDriverExtraAt, 2, 0xFFFF); }, false},
        {"dmDriverExtra one byte more than the buffer",
         [](Bytes& d) { PutLe(d.data() + kDmDriverExtraAt, 2, 1017); }, false},
        {"dmSize 0", [](Bytes& d) { PutLe(d.data() + kDmSizeAt, 2, 0); }, false},
        {"dmSize below the header", [](Bytes& d) { PutLe(d.data() + kDmSizeAt, 2, 75); }, false},
        {"dmSize larger than the buffer", [](Bytes& d) { PutLe(d.data() + kDmSizeAt, 2, 0x8000); }, false},
        {"dmSize 1000 with the rest as private part",
         [](Bytes& d) {
             // 1000 + 236 is still 1236, so the two lengths fit the buffer exactly; the devmode
             // must be refused although their sum looks right.
             PutLe(d.data() + kDmSizeAt, 2, 1000);
             PutLe(d.data() + kDmDriverExtraAt, 2, 236);
         },
         false},
        {"shorter than the header", [](Bytes& d) { d.resize(40); }, false},
        {"empty", [](Bytes& d) { d.clear(); }, false},
    };
    // Kept to start every case from the same image, because a taken marker would otherwise still
    // be there when the next case expects 0.
    const SettingsImage pristine = *context->image;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        *context->image = pristine;
        Bytes incoming = OwnDevmode();
        c.shape(incoming);
        // A devmode of the given size on the heap, so that a read past it is caught.
        EXPECT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
        // The pristine image has 0 at this place, so the marker can only come from the incoming
        // devmode.
        EXPECT_EQ(Image()[kMarkerAt], c.privateTaken ? kMarker : 0);
        EXPECT_EQ(Image()[220 + 500], pristine.bytes[220 + 500]);
        ExpectOwnHeader();
    }
    // A non-null devmode of 0 bytes is not read at all.
    *context->image = pristine;
    const BYTE nothing = 0;
    EXPECT_EQ(
        DevmodeMerge(context, reinterpret_cast<const DEVMODEW*>(&nothing), 0, DevmodeMergeFlags::kDevmode),
        1);
    ExpectOwnHeader();
}

TEST_F(DevmodeTest, AreaBasesNeverComeFromTheIncomingDevmode) {
    Bytes incoming = OwnDevmode();
    for (int i = 0; i < 3; ++i) {
        // Gives the three bases the values 0xFFF0, 0xFFEF and 0xFFEE, all far beyond the own base
        // of area 3, 6500.
        PutLe(incoming.data() + kAreaBasesAt + 2 * i, 2, 0xFFF0 - i);
    }
    ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(Image()[kMarkerAt], kMarker);
    ExpectOwnHeader();
}

TEST_F(DevmodeTest, ImageWithBrokenHeaderWordsTakesNothing) {
    Bytes incoming = OwnDevmode();
    // The incoming devmode is consistent in itself, with 0x7000 private bytes announced and
    // present. What is wrong is the image, whose dmDriverExtra is set to 0xFFFF below; the merge
    // must not use such a word as the room it has for a copy.
    incoming.resize(220 + 0x7000, 0xEE);
    PutLe(incoming.data() + kDmDriverExtraAt, 2, 0x7000);
    SetItemValue(context, FieldId::dmDriverExtra, 0xFFFF);
    ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(Image()[kMarkerAt], 0);
    EXPECT_EQ(ImageAreaBase(context->image, 2), 1236u);
    EXPECT_EQ(ImageAreaBase(context->image, 3), 6500u);
    // With its own words the image takes the private part of a devmode of its layout.
    SetItemValue(context, FieldId::dmDriverExtra, 1016);
    ASSERT_EQ(Merge(OwnDevmode(), DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(Image()[kMarkerAt], kMarker);
    ExpectOwnHeader();
}

TEST_F(DevmodeTest, MergeKeepsTheContextsEnvironmentBytes) {
    Bytes incoming = OwnDevmode();
    for (int field = 705; field <= 722; ++field) {
        // The context's bytes get distinct values, 5 for field 705 up to 22 for 722, while the
        // incoming ones are all 0x5A, so each byte tells later which side it came from.
        SetWorkByte(context->image, field, static_cast<BYTE>(field - 700));
        incoming[kWorkBytesOffset + field - 705] = 0x5A;
    }
    SetDevmodeFrontFunc(context->image, 0x11223344);
    // The word at 852 is the incoming counterpart of the value set on the line above; the
    // different numbers show that the context's one stays.
    PutLe(incoming.data() + 852, 4, 0x55667788);
    ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(Image()[kMarkerAt], kMarker);
    // These describe the machine and the user of the context, not the job, so the incoming 0x5A
    // must not replace them. Field 706, for instance, must still be 6.
    for (int field : {706, 707, 708, 709, 710, 711, 718, 720, 721, 722}) {
        EXPECT_EQ(GetWorkByte(context->image, field), field - 700) << "kept " << field;
    }
    // The remaining bytes of the range come along with the private part.
    for (int field : {715, 716, 719}) {
        EXPECT_EQ(GetWorkByte(context->image, field), 0x5A) << "taken " << field;
    }
    // The second public pass describes the printer afresh: UI mode, bidirectional, remote.
    EXPECT_EQ(GetWorkByte(context->image, 712), GetItemValue(context, FieldId::vdmUIModeChange) != 0 ? 1 : 0);
    EXPECT_EQ(GetWorkByte(context->image, 713), IsBidiEnabledOnPrinter(context));
    EXPECT_EQ(GetWorkByte(context->image, 714), IsRemotePrinter(context));
    // The companion tools are not installed on the test machine.
    EXPECT_EQ(GetWorkByte(context->image, 705), 0);
    EXPECT_EQ(GetWorkByte(context->image, 717), 0);
    EXPECT_EQ(GetDevmodeFrontFunc(context->image), 0x11223344u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmExtOutputEMFSpool), 1u) << "vdmExtOutputEMFSpool";
    EXPECT_EQ(GetItemValue(context, FieldId::wdmUIStart), 0u) << "wdmUIStart";
}

// The work prompt follows its flag, 1 when given and 0 when not, unless kNoStoredReload is set:
// then the field keeps its earlier value, even where kWorkPrompt asks for 1.
TEST_F(DevmodeTest, MergeKeepsItsFlagsAndSetsTheWorkPrompt) {
    struct Case {
        DevmodeMergeFlags flags;
        std::uint64_t before;
        std::uint64_t after;
    } const kCases[] = {
        {DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt, 0, 1},
        {DevmodeMergeFlags::kDevmode, 1, 0},
        {DevmodeMergeFlags::kDevmodeAlso | DevmodeMergeFlags::kWorkPrompt, 0, 1},
        {DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kNoStoredReload, 1, 1},
        {DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt | DevmodeMergeFlags::kNoStoredReload, 0,
         0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.flags));
        SetItemValue(context, FieldId::wdmCtrlWorkPrompt, c.before);
        // An empty devmode is enough here, since the flags and the prompt are handled without any
        // incoming bytes.
        EXPECT_EQ(Merge({}, c.flags), 1);
        EXPECT_EQ(context->work->mergeFlags, c.flags);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmCtrlWorkPrompt), c.after) << "wdmCtrlWorkPrompt";
        ExpectOwnHeader();
    }
}

TEST_F(DevmodeTest, ShortMemoryAnswers0AndLeavesTheImage) {
    const Bytes incoming = OwnDevmode();
    SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 0);
    const SettingsImage before = *context->image;
    // 1: the copy T of the context's devmode; 2: the copy of the incoming devmode.
    for (int step : {1, 2}) {
        SCOPED_TRACE(step);
        // The number picks which allocation from now on fails, so each round stops the merge at a
        // later point.
        FailContextAllocation(step);
        EXPECT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt), 0);
        // The flags and the work prompt are set before the first copy is made, so they are changed
        // even when the merge then gives up.
        EXPECT_EQ(context->work->mergeFlags, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmCtrlWorkPrompt), 1u);
        // The saved image was taken with the prompt at 0, so it is put back before the two images
        // are compared.
        SetItemValue(context, FieldId::wdmCtrlWorkPrompt, 0);
        EXPECT_EQ(std::memcmp(&before, context->image, sizeof before), 0);
    }
    FailContextAllocation(0);
    EXPECT_EQ(DevmodeMerge(nullptr, nullptr, 0, DevmodeMergeFlags::kDevmode), 0);
}

// The steps of a merge, by what they send the feature modules: the lock data (command 312, before
// and after the public passes, with events 60 and 59 for a remote printer), the stored settings of
// area 1 (event 18), the user sizes loaded inside an undo frame (events 26 and 27) with the public
// size of a user size (event 45), the second public pass (events 36 and 13, command 124), the
// merge's own event 52 with its flags and the recalculation after the merge (event 53). The node
// refresh shows in the print quality that toner saving brings from 1200 to 600 dpi, the companion
// tools in the work bytes 705 (preview, installed) and 717 (job binder, not installed).
TEST_F(DevmodeTest, MergeStepsRunInOrderByTheirFlagGroups) {
    struct Case {
        const char* what;
        DevmodeMergeFlags flags;
        bool withDevmode;
        bool remote;
        std::int16_t paper;
        // The number after event 52 is the merge's flag word in decimal: 8 is kDevmode, 12 adds
        // kWorkPrompt, 268435468 is 0x1000000C and adds kNoStoredReload. A change to a flag's
        // value therefore has to be followed here.
        std::vector<std::string> expected;
        bool refreshed;
    } const kCases[] = {
        {"merge only",
         DevmodeMergeFlags::kDevmode,
         true,
         false,
         9,
         {"event 36", "event 13", "command 124", "event 52 8"},
         false},
        {"work prompt: locks before and after the public passes, stored settings, refresh, after-merge",
         DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt,
         true,
         false,
         9,
         {"command 312", "event 18 1 0", "event 36", "event 13", "command 124", "command 312", "event 52 12",
          "event 53"},
         true},
        {"remote printer: events 60 and 59 after the lock data",
         DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt,
         false,
         true,
         9,
         {"command 312", "event 60", "event 59", "event 18 1 0", "event 36", "event 13", "command 124",
          "command 312", "event 52 12", "event 53"},
         true},
        {"no stored reload",
         DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kWorkPrompt | DevmodeMergeFlags::kNoStoredReload,
         false,
         false,
         9,
         {"command 312", "event 36", "event 13", "command 124", "command 312", "event 52 268435468",
          "event 53"},
         true},
        {"image-form job bit of both groups, user size paper",
         DevmodeMergeFlags::kDevmodeAlso | DevmodeMergeFlags::kImageFormJob,
         false,
         false,
         386,
         {"command 312", "event 26", "event 27", "event 18 1 0", "event 36", "event 13", "command 124",
          "event 45", "command 312", "event 52 33685504"},
         true},
        {"refresh group only, after-merge bit",
         DevmodeMergeFlags::kDevmode | static_cast<DevmodeMergeFlags>(0x1000000) |
             DevmodeMergeFlags::kAfterMerge,
         false,
         false,
         9,
         {"event 36", "event 13", "command 124", "event 52 1090519048", "event 53"},
         true},
    };
    // The preview companion is installed on the machine, the job binder is not.
    machine.Set("Identity", "Administrator", "1");
    // The work byte 705 is 1 in every case below because of this key and its VERSION value; no
    // such key is made for the job binder, so 717 stays 0.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\KESMO\\ToolBlend\\Preview", 0, nullptr, 0,
                              KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD version = 1;
    EXPECT_EQ(RegSetValueExW(key, u"VERSION", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&version),
                             sizeof version),
              ERROR_SUCCESS);
    RegCloseKey(key);
    machine.Set("Identity", "Administrator", "0");
    // The recorder is set up once for all cases, after the context was created, so the steps of
    // its creation are not recorded.
    RecordSteps();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Sets the context's answer directly, 1 for a remote printer and 2 for a local one,
        // instead of changing the printer itself.
        context->work->remotePrinter = c.remote ? 1 : 2;
        SetItemValue(context, FieldId::dmPaperSize, static_cast<std::uint16_t>(c.paper));
        // Toner saving at 1200 dpi: the print quality's transact gives 600 dpi.
        SetItemValue(context, FieldId::vdmFuncSelectTonerSave, 1);
        // Set again in each round, because a case with a refresh leaves 600 behind.
        SetItemValue(context, FieldId::dmPrintQuality, 1200);
        // Cleared after the fields are prepared, so that only what the merge itself sends is
        // compared.
        g_sent.clear();
        EXPECT_EQ(Merge(c.withDevmode ? OwnDevmode() : Bytes{}, c.flags), 1);
        // The rows of the settings files read on the way (events 6 and 24) are left out.
        std::vector<std::string> steps;
        // Whole entries are compared, not their beginnings: "event 6" is dropped while "event 60"
        // of the remote case stays.
        std::copy_if(g_sent.begin(), g_sent.end(), std::back_inserter(steps),
                     [](const std::string& e) { return e != "event 6" && e != "event 24"; });
        EXPECT_EQ(steps, c.expected);
        EXPECT_EQ(GetItemValue(context, FieldId::dmPrintQuality), c.refreshed ? 600u : 1200u);
        EXPECT_EQ(GetWorkByte(context->image, 705), 1);
        EXPECT_EQ(GetWorkByte(context->image, 717), 0);
    }
}

// An older devmode of this driver (version 315, which the comparison finds older) is upgraded in
// the context's image (with the context's area bases) and its result is what the merge takes.
TEST_F(DevmodeTest, OlderDevmodeIsUpgradedInTheImageThenTaken) {
    Bytes incoming = OwnDevmode();
    PutLe(incoming.data() + kVersionKeyAt, 4, 315);
    for (int i = 0; i < 3; ++i) {
        PutLe(incoming.data() + kAreaBasesAt + 2 * i, 2, 0xFFF0);
    }
    const SettingsImage before = *context->image;
    ASSERT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(Image()[kMarkerAt], kMarker);
    // The incoming key was 315, so 322 shows that the upgraded result was taken and not the bytes
    // as they came.
    EXPECT_EQ(GetDevmodeVersionKey(context->image), 322u);
    ExpectOwnHeader();
    // Areas 2 and 3 are the context's: the upgrade's image was put back.
    EXPECT_EQ(std::memcmp(before.bytes + 1236, Image() + 1236, 100), 0);

    // Short memory for the image's copy: nothing is taken.
    *context->image = before;
    // The first two allocations are the copies every merge with a devmode makes; the third is
    // needed only for the upgrade, so this failure hits just that step.
    FailContextAllocation(3);
    EXPECT_EQ(Merge(incoming, DevmodeMergeFlags::kDevmode), 0);
    EXPECT_EQ(Image()[kMarkerAt], 0);
    ExpectOwnHeader();
}

TEST_F(DevmodeTest, PrintTypeLockAndJobNotificationsAreKeptWhenTheFlagsSaySo) {
    // The context's print type, 2, stays only when it is locked, the flag 0x10000 is absent and
    // the incoming devmode is no preview. In the other cases the result is 0, neither the
    // context's 2 nor the incoming 1.
    struct Case {
        const char* what;
        int locked;
        std::uint32_t previewFlag;
        DevmodeMergeFlags flags;
        BYTE lockPrnMethod;
        std::uint32_t notifyBits;
    } const kCases[] = {
        {"locked: the context's print type", 1, 0, DevmodeMergeFlags::kDevmode, 2, 0},
        {"not locked: the built-in default", 0, 0, DevmodeMergeFlags::kDevmode, 0, 0},
        {"locked but flag 0x10000", 1, 0, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kKeepPrintTypeLock,
         0, 0},
        {"locked but preview", 1, 1, DevmodeMergeFlags::kDevmode, 0, 0},
        {"job notification bits kept", 0, 0, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kKeepJobNotify,
         0, 3},
        {"both kept", 1, 0, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kKeepJobNotify, 2, 3},
    };
    // With the public passes: the kept values outlast the validation walk of the second one,
    // which gives these fields (unknown to the model) their built-in defaults.
    const SettingsImage pristine = *context->image;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        *context->image = pristine;
        SetItemValue(context, FieldId::vdmLock000InfoBitPrintType, static_cast<std::uint64_t>(c.locked));
        SetDevmodeLockPrnMethod(context->image, 2);
        // The two selections, 1 and 2, show up as the two lowest bits checked at the end, which
        // makes 3 when both are kept.
        SetDevmodeJobCompleteSelect(context->image, 1);
        SetDevmodeJobErrSelect(context->image, 2);
        // The incoming devmode: print type 1, no notification bits, the preview flag (bit 31 of
        // the word at 1016) as the case says.
        Bytes incoming = OwnDevmode();
        incoming[1178] = 1;
        PutLe(incoming.data() + 1020, 4, 0);
        // Replaces bit 31 alone and leaves the other 31 bits of the word as the context had them;
        // a previewFlag of 1 becomes 0x80000000.
        PutLe(incoming.data() + 1016, 4,
              (Le(incoming.data() + 1016, 4) & 0x7FFFFFFFu) | (c.previewFlag << 31));
        ASSERT_EQ(Merge(incoming, c.flags), 1);
        EXPECT_EQ(GetDevmodeLockPrnMethod(context->image), c.lockPrnMethod);
        EXPECT_EQ(GetDevmodeSupportFunc2(context->image) & 3u, c.notifyBits);
    }
}

// The same-size output needs two things together, the flag of the merge and the field
// wdmImageFormJob at 1. The first two merges each lack one of them and must leave the output paper
// at 9; the third has both and also turns off the scaling and the fit.
TEST_F(DevmodeTest, ImageFormJobTakesTheSameSizeOutput) {
    SetItemValue(context, FieldId::vdmFuncSelectScale, 1);
    SetItemValue(context, FieldId::vdmOutPaperSize, 9);
    SetItemValue(context, FieldId::vdmExtOutput2A4Fit, 1);
    SetItemValue(context, FieldId::wdmImageFormJob, 0);
    ASSERT_EQ(Merge({}, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kImageFormJob), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmOutPaperSize), 9u) << "not an image-form job";
    SetItemValue(context, FieldId::wdmImageFormJob, 1);
    ASSERT_EQ(Merge({}, DevmodeMergeFlags::kDevmode), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmOutPaperSize), 9u) << "without the flag";
    ASSERT_EQ(Merge({}, DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kImageFormJob), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectScale), 0u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmOutPaperSize), 1024u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmExtOutput2A4Fit), 0u);
}

// Stricter than the merge: version 315, which the merge upgrades, is refused here, and so is a
// different driver version or a shorter private part. As with the merge, foreign area bases are no
// reason to refuse.
TEST_F(DevmodeTest, SpoolerDefaultDevmodeIsTakenOnlyWhenItIsOurs) {
    struct Case {
        const char* what;
        void (*shape)(Bytes& devmode);
        int taken;
    } const kCases[] = {
        {"ours", [](Bytes&) {}, 1},
        {"ours with area bases 0xFFF0",
         [](Bytes& d) {
             for (int i = 0; i < 3; ++i) {
                 PutLe(d.data() + kAreaBasesAt + 2 * i, 2, 0xFFF0);
             }
         },
         1},
        {"another signature", [](Bytes& d) { std::memcpy(d.data() + kSignatureAt, "ABCD", 4); }, 0},
        {"version 315", [](Bytes& d) { PutLe(d.data() + kVersionKeyAt, 4, 315); }, 0},
        {"another driver version", [](Bytes& d) { PutLe(d.data() + kDmDriverVersionAt, 2, 0x401); }, 0},
        {"a shorter private part",
         [](Bytes& d) {
             // The buffer and dmDriverExtra are shortened together to 1220 bytes in all, so the
             // devmode fits its own words and differs only from the layout expected.
             d.resize(220 + 1000);
             PutLe(d.data() + kDmDriverExtraAt, 2, 1000);
         },
         0},
        {"dmSize 0", [](Bytes& d) { PutLe(d.data() + kDmSizeAt, 2, 0); }, 0},
    };
    const SettingsImage pristine = *context->image;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes stored = OwnDevmode();
        c.shape(stored);
        SetStoredDevmode(stored);
        *context->image = pristine;
        // Here the answer itself tells whether the stored devmode was taken, unlike the merge,
        // which answers 1 after a refusal too.
        EXPECT_EQ(LoadSpoolerDevmode(context), c.taken);
        EXPECT_EQ(Image()[kMarkerAt], c.taken ? kMarker : 0);
        ExpectOwnHeader();
    }
    // A new context takes the spooler's devmode after its defaults.
    SetStoredDevmode(OwnDevmode());
    // A second context on the same printer handle; it is destroyed at the end of the test, since
    // TearDown knows only the first one.
    SettingsContext* other = Create(CreateFlags::kModeWithoutStoredSettings);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->image->bytes[kMarkerAt], kMarker);
    DestroyContextEx(other, ReleaseType::kDestroy);
}

// The printer's stored default devmode (the spooler's, when it is this driver's current one)
// replaces the defaults in modes 0-2, and is taken after the defaults are built in mode 3; it
// keeps the image's area bases and the work-area defaults.
TEST_F(DevmodeTest, StoredDefaultDevmodeIsTakenInEveryMode) {
    Bytes stored = OwnDevmode();
    for (int i = 0; i < 3; ++i) {
        PutLe(stored.data() + kAreaBasesAt + 2 * i, 2, 0xFFF0);
    }
    SetStoredDevmode(stored);
    struct Case {
        CreateFlags mode;
        BYTE marker;
    } const kCases[] = {{CreateFlags::kModeFull, kMarker},
                        {CreateFlags::kModeWithoutStoredSettings, kMarker},
                        {CreateFlags::kModeWithoutDriverName, kMarker},
                        {CreateFlags::kModeFromDefaults, kMarker}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SettingsImage* previous = context->image;
        // Returns a newly allocated image and leaves the context's own in place, so the caller has
        // to free it.
        SettingsImage* built = DevmodeBuildDefault(context, c.mode);
        ASSERT_NE(built, nullptr);
        EXPECT_EQ(context->image, previous);
        EXPECT_EQ(built->bytes[kMarkerAt], c.marker);
        EXPECT_EQ(ImageAreaBase(built, 2), 1236u);
        EXPECT_EQ(ImageAreaBase(built, 3), 6500u);
        // The work area's defaults (wdmDriverVersion) in every case.
        context->image = built;
        // GetFieldText reads from the image the context holds, which is why the new one is put in
        // for this check.
        WCHAR text[16] = {};
        GetFieldText(context, FieldId::wdmDriverVersion, text, 16);
        EXPECT_EQ(std::u16string(text), u"6.62");
        // The old image goes back before the new one is freed; otherwise the context would hold
        // freed memory in the next round and when it is destroyed.
        context->image = previous;
        FreeGlobal(built);
    }
    EXPECT_EQ(DevmodeBuildDefault(nullptr, CreateFlags::kModeFull), nullptr);
}

TEST_F(DevmodeTest, ItemResetDefaultTakesTheModelDefault) {
    FieldDescriptor* orientation = FindField(context, FieldId::dmOrientation);
    const auto model = static_cast<std::uint64_t>(GetNodeDefaultValue(FieldId::dmOrientation, context));
    // Picks an option that is surely not the default, 2 when the default is 1 and otherwise 1, so
    // that the reset has something to change.
    SetFieldOption(context, orientation, model == 1 ? 2 : 1);
    EXPECT_EQ(ItemResetDefault(context, orientation), 1);
    EXPECT_EQ(GetItemOption(context, FieldId::dmOrientation), model);
    EXPECT_EQ(ItemResetDefault(context, nullptr), 0);
    EXPECT_EQ(ItemResetDefault(nullptr, orientation), 0);
}

// The walk visits only the fields of the field default table: the numbers and bits of the fields
// 616-646 and 648-678 and the header stay as they are in both modes.
TEST_F(DevmodeTest, FixupWalkLeavesFieldsWithoutAnEntryAndTheHeader) {
    std::vector<std::uint16_t> unvisited;
    for (int id = 616; id <= 678; ++id) {
        const FieldDescriptor* d = FindField(context, FieldIdOf(static_cast<std::uint16_t>(id)));
        // Leaves out 647, fields the dictionary lacks, and byte fields, whose content is not a
        // single number that could be set and compared.
        if (id != 647 && d && !IsBytesType(FieldTypeCode(d))) {
            unvisited.push_back(static_cast<std::uint16_t>(id));
        }
    }
    // With an empty list the loops below would check nothing and still pass.
    ASSERT_FALSE(unvisited.empty());
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        for (std::uint16_t id : unvisited) {
            SetItemValue(context, FieldIdOf(id), 1);
        }
        std::vector<std::uint64_t> before;
        for (std::uint16_t id : unvisited) {
            // Reads the values back instead of expecting 1, so the test holds whatever each field
            // makes of the value written.
            before.push_back(GetItemValue(context, FieldIdOf(id)));
        }
        ItemFixupWalk(context->image, context, mode);
        for (std::size_t i = 0; i < unvisited.size(); ++i) {
            EXPECT_EQ(GetItemValue(context, FieldIdOf(unvisited[i])), before[i]) << unvisited[i];
        }
        ExpectOwnHeader();
    }
}

TEST(DevmodeHeader, StampAndPrivateOffsetOfAnyBuffer) {
    SettingsImage image{};
    // Without a context there is no model to name, so the model id is 0, while the signature, the
    // private size and the area bases are stamped as usual.
    DevmodeStampHeader(&image, nullptr);
    EXPECT_EQ(std::memcmp(image.bytes + kSignatureAt, "GRYN", 4), 0);
    EXPECT_EQ(Le(image.bytes + kModelIdAt, 4), 0u);
    EXPECT_EQ(Le(image.bytes + kPrivateSizeAt, 4), 1016u);
    EXPECT_EQ(ImageAreaBase(&image, 3), 6500u);
    DevmodeStampHeader(nullptr, nullptr);

    // The offset is dmSize itself if that is at least 76 and 1016 bytes still fit behind it,
    // otherwise 0. So 76 + 1016 = 1092 just fits, 220 in 1235 is one byte short, and 75 is refused
    // even in 2000 bytes.
    struct Case {
        std::uint32_t dmSize;
        std::size_t buffer;
        std::uint32_t expected;
    } const kCases[] = {
        {220, 1236, 220}, {220, 1235, 0},    {76, 1092, 76}, {75, 2000, 0},
        {0, 1236, 0},     {0xFFFF, 1236, 0}, {220, 40, 0},
    };
    for (const Case& c : kCases) {
        // At least 72 bytes are allocated, so that dmSize at 68 can be written even for the buffer
        // of 40; the function is still told the smaller length.
        Bytes devmode(std::max<std::size_t>(c.buffer, 72), 0);
        PutLe(devmode.data() + kDmSizeAt, 2, c.dmSize);
        EXPECT_EQ(DevmodePrivateOffset(devmode.data(), c.buffer), c.expected)
            << c.dmSize << " in " << c.buffer;
    }
    EXPECT_EQ(DevmodePrivateOffset(nullptr, 1236), 0u);
}

} // namespace
