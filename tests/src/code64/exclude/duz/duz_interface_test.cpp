// The Duz interface: the registry of live handles, the buffer protocol of every answer, the ANSI
// devmode, the INI name, the user code of a new handle, and the base and request blocks on the demo
// printer's own model.
#include "api_fixture.h"
#include "devmode_calls.h"
#include "duz/duz_interface.h"

#include "contracts/job_credential_api.h"
#include "platform/wincodepage.h"
#include "platform/winmodule.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/store/named_lists/named_lists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

using namespace gryn::duz;

// A base that sets the four required keys and a few more.
constexpr char kBase[] = "@PJL SET APLPAGESIZE = A4\r\n"
                         "@PJL SET APLPAGELAYOUT = PORTRAIT\r\n"
                         "@PJL SET PAPER = A4\r\n"
                         "@PJL SET TRAY = ALL\r\n"
                         "@PJL SET DUPLEX = OFF\r\n"
                         "@PJL SET COPIES = 1\r\n";

// A call of the size protocol: size, buffer, needed.
using SizedCall = std::function<std::int32_t(std::int32_t, char*, std::int32_t*)>;

// Base fixture of these tests. Handles come from Open() and needn't be freed by the test itself,
// since TearDown releases whatever is still registered.
class DuzTest : public ApiTest {
  protected:
    void TearDown() override {
        // The handles go before the base fixture is torn down, so none is carried over into the
        // next test or outlives the set-up it was opened on.
        FreeAllExclusive();
        ApiTest::TearDown();
    }
    DuzHandle* Open() { return GetExclusive(Name().c_str()); }
    // The answer fetched with a buffer of the size needed; empty when there is none.
    static std::string Fetch(const SizedCall& call) {
        // No answer has a size of -7, so a call that returns 1 without storing a size can't pass
        // for a real one.
        std::int32_t needed = -7;
        // Only 1 means there is something to fetch. Both 0 (no answer) and -1 (refused) end as an
        // empty string, so a test that must tell them apart has to make the call itself.
        if (call(0, nullptr, &needed) != 1) {
            return {};
        }
        std::string bytes(static_cast<std::size_t>(needed), '\x55');
        // The size goes in by value before the call can store to the same variable. The returned
        // string keeps every byte of the answer, the closing NUL included.
        EXPECT_EQ(call(needed, bytes.data(), &needed), 0);
        return bytes;
    }
    // The strings of a list answer.
    static std::vector<std::string> Items(const std::string& list) {
        std::vector<std::string> items;
        // The walk stops at an empty string or at the end. For "A\0B\0\0" it takes "A" at 0 and
        // "B" at 2, then stops at 4. The list must end in a NUL: without one, find gives npos,
        // npos + 1 wraps to 0 and the walk starts over.
        for (std::size_t at = 0; at < list.size() && list[at] != '\0'; at = list.find('\0', at) + 1) {
            items.emplace_back(list.c_str() + at);
        }
        return items;
    }
    // Stores three stamps in the printer's settings INI: text, image, text.
    void SaveStamps(DuzHandle* h) {
        const struct {
            std::uint64_t kind;
            FieldId field;
            const char16_t* text;
        } stamps[] = {{1, FieldId::wdmWmChar, u"CONFIDENTIAL"},
                      {2, FieldId::wdmWmImage, u"C:\\logo.bmp"},
                      {1, FieldId::wdmWmChar, u"DRAFT"}};
        // The shared data folder, which the driver's installation makes.
        std::filesystem::create_directories(machine.Host(u"C:\\_gryn"));
        int n = 0;
        for (const auto& stamp : stamps) {
            // The kind is set before the text because it goes with a different field: 1 with the
            // text field, 2 with the image field.
            SetItemValue(h->context, FieldId::vdmWmKind, stamp.kind);
            SetFieldText(h->context, stamp.field, stamp.text);
            // The stamps take the indexes 0, 1 and 2, in the order of the table.
            ASSERT_EQ(SaveStamp(h->context, n++), 1);
        }
        ASSERT_EQ(ApiStampCount(h->context), 3);
    }
    static std::string FieldText(DuzHandle* h, FieldId id) {
        WCHAR text[64] = {};
        GetFieldText(h->context, id, text, 64);
        return Utf8(text);
    }
};

// Sizes 0, one byte short, negative and a null buffer give 1 with the size needed and write nothing;
// the exact size gives 0 and writes exactly that many bytes, the last a NUL.
void ExpectSizeProtocol(const char* what, const SizedCall& call, std::int32_t expected) {
    SCOPED_TRACE(what);
    // Everything below relies on a positive size: expected - 1 is used both as a call size and as
    // an index.
    ASSERT_GT(expected, 0);
    // One byte more than the answer, as a guard. With an expected size of 5 the buffer has 6
    // bytes: index 4 must become the NUL and index 5 must stay 0x55.
    std::vector<char> buffer(static_cast<std::size_t>(expected) + 1, '\x55');
    for (std::int32_t size : {0, expected - 1, -1, -expected}) {
        std::int32_t needed = -7;
        EXPECT_EQ(call(size, buffer.data(), &needed), 1) << size;
        EXPECT_EQ(needed, expected) << size;
        // Counting the filler over the whole buffer also catches a partial copy, not just a write
        // past the end.
        EXPECT_EQ(std::count(buffer.begin(), buffer.end(), '\x55'), expected + 1)
            << "written at size " << size;
    }
    std::int32_t needed = -7;
    // The size is large enough here, so the null buffer alone has to cause the 1.
    EXPECT_EQ(call(expected, nullptr, &needed), 1);
    EXPECT_EQ(needed, expected);
    // The call that succeeds comes last and only once, because an answer may be used up by being
    // copied, as the change block is.
    EXPECT_EQ(call(expected, buffer.data(), nullptr), 0) << "needed may be null";
    EXPECT_EQ(buffer[static_cast<std::size_t>(expected) - 1], '\0');
    EXPECT_EQ(buffer[static_cast<std::size_t>(expected)], '\x55') << "written past the size";
}

TEST_F(DuzTest, EveryHandleCallRefusesNullFreedAndUnknownHandles) {
    // The freed pointer is kept on purpose: each call has to look the handle up among the live
    // ones before it reads anything through it.
    DuzHandle* freed = Open();
    ASSERT_NE(freed, nullptr);
    ASSERT_EQ(FindLiveHandle(freed), freed);
    FreeExclusive(freed);
    FreeExclusive(freed); // a second free is ignored
    DuzHandle stranger{}; // never handed out
    const struct {
        const char* name;
        void* handle;
    } handles[] = {{"null", nullptr}, {"freed", freed}, {"unknown", &stranger}};
    for (const auto& bad : handles) {
        SCOPED_TRACE(bad.name);
        char buffer[64] = "untouched";
        // Neither the number nor the text may change. A refusal with -1 stores no size, unlike an
        // empty answer, which stores 0.
        std::int32_t needed = 1234;
        EXPECT_EQ(GetPrinterOption(bad.handle, "TRAY", 64, buffer, &needed), -1);
        EXPECT_EQ(GetPrinterValue(bad.handle, "TRAYPAPER1", 64, buffer, &needed), -1);
        EXPECT_EQ(GetWaterMarkList(bad.handle, 0, 64, buffer, &needed), -1);
        EXPECT_EQ(SetCommandBase(bad.handle, kBase, &needed), -1);
        EXPECT_EQ(GetCommandBase(bad.handle, 64, buffer, &needed), -1);
        EXPECT_EQ(UpdateCommand(bad.handle, "@PJL SET DUPLEX = ON\r\n", &needed), -1);
        EXPECT_EQ(GetCommandChange(bad.handle, 64, buffer, &needed), -1);
        EXPECT_EQ(GetCommandValue(bad.handle, "DUPLEX", 0, 64, buffer, &needed), -1);
        EXPECT_EQ(needed, 1234);
        EXPECT_STREQ(buffer, "untouched");
        // Freeing a handle that isn't live has to do nothing, for null and for the address of a
        // local object too.
        FreeExclusive(bad.handle);
    }
    EXPECT_EQ(stranger.context, nullptr) << "an unknown pointer is never used";
    // A live handle still works after the refusals.
    DuzHandle* live = Open();
    // Opened only after the loop, since a new handle could be given the address of the freed one,
    // which would then count as live again.
    ASSERT_NE(live, nullptr);
    std::int32_t needed = 0;
    // With no base set the answer is 0 with a size of 0. That is how a caller tells "nothing
    // there" from the -1 of a bad handle.
    EXPECT_EQ(GetCommandBase(live, 0, nullptr, &needed), 0);
    EXPECT_EQ(needed, 0);
}

TEST_F(DuzTest, ExclusiveHandleNeedsAPrinterAndHoldsAContextOfItsOwn) {
    // The cast gives the braced list one element type. A bare nullptr next to string literals
    // would not compile here.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "No Such Printer"}) {
        EXPECT_EQ(GetExclusive(bad), nullptr) << (bad ? bad : "null");
    }
    EXPECT_EQ(GetExclusive(std::string(300, 'P').c_str()), nullptr) << "a name past 259 characters";
    DuzHandle* a = Open();
    DuzHandle* b = Open();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->context, b->context);
    // The kind is tested as a bit mask, so other bits may be set in the same word.
    EXPECT_EQ(ContextKindWord(a->context) & ContextKind::kDuz, ContextKind::kDuz);
    EXPECT_EQ(a->slotCount, kKeySlotCount);
    // The value is written through one handle and read through the other, so a context shared by
    // both would show the 9.
    SetItemValue(a->context, FieldId::dmCopies, 9);
    EXPECT_NE(GetItemValue(b->context, FieldId::dmCopies), 9u) << "each handle's settings are its own";
    FreeExclusive(a);
    EXPECT_EQ(FindLiveHandle(a), nullptr);
    // Freeing one handle must not take its neighbour out of the registry.
    EXPECT_EQ(FindLiveHandle(b), b);
}

// The job-credential stand-in of the driver folder, bound as another program would use it.
class CredentialLibrary {
  public:
    CredentialLibrary(const std::u16string& driverFolder, const std::u16string& printer) {
        module_ = LoadLibraryW((driverFolder + kJobCredentialLibraryName).c_str());
        if (!module_) {
            // The table stays null, so the destructor has nothing to close or unload.
            return;
        }
        const auto get =
            reinterpret_cast<JobCredentialGetInterfaceProc>(GetProcAddress(module_, "JCGetInterface"));
        dispose_ = reinterpret_cast<JobCredentialDisposeInterfaceProc>(
            GetProcAddress(module_, "JCDisposeInterface"));
        // The table is asked for only when the dispose function was found too, so a table that was
        // obtained can be given back.
        if (get && dispose_ && get(kJobCredentialInterfaceVersion, &table_) == 0) {
            // The result isn't looked at here: Ready() tests the connection this call stores.
            table_->open(printer.c_str(), &connection_);
        }
    }
    // Releases in the reverse order of the constructor. Closing goes through the table, and the
    // code behind both the table and the dispose function lives in the module, so the module is
    // unloaded last.
    ~CredentialLibrary() {
        if (table_) {
            table_->close(connection_);
            dispose_(table_);
        }
        if (module_) {
            FreeLibrary(module_);
        }
    }
    // A copy would close the same connection and dispose of the same table a second time.
    CredentialLibrary(const CredentialLibrary&) = delete;
    CredentialLibrary& operator=(const CredentialLibrary&) = delete;
    bool Ready() const { return table_ && connection_; }
    // Call this only after Ready() has returned true, because the table pointer is used without a
    // test.
    DWORD SetUserCode(const std::u16string& code) const {
        // The length is in bytes and counts the terminator: "4711" is passed as (4 + 1) * 2 = 10.
        return table_->setItem(connection_, kJcItemUserCode, kJobCredentialKindText, code.c_str(),
                               static_cast<DWORD>((code.size() + 1) * sizeof(char16_t)));
    }

  private:
    HMODULE module_ = nullptr;
    JobCredentialInterface* table_ = nullptr;
    JobCredentialConnection connection_ = nullptr;
    JobCredentialDisposeInterfaceProc dispose_ = nullptr;
};

TEST_F(DuzTest, UserCodeOfTheJobCredentialLibraryIsTakenUpToEightCharacters) {
    DuzHandle* plain = Open();
    ASSERT_NE(plain, nullptr);
    // Read before the library is copied into the driver folder, so this is the user code a context
    // has without one. The refused codes below are expected to leave exactly this value.
    const std::string built = FieldText(plain, FieldId::vdmUserCode);
    FreeExclusive(plain);
    ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    const CredentialLibrary library(machine.DriverFolder(), machine.Printer().name);
    ASSERT_TRUE(library.Ready());
    const struct {
        std::u16string code;
        std::string expected; // empty: the value the context was built with
    } cases[] = {
        {u"4711", "4711"},
        {u"ABCDEFGH", "ABCDEFGH"},
        {u"ABCDEFGHI", ""}, // a cut code would be another user's: refused
        {std::u16string(40, u'9'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.code));
        // The library itself takes codes of any length in the table. The limit of eight is applied
        // when the handle reads the code, which is why this succeeds for the nine-character one as
        // well.
        ASSERT_EQ(library.SetUserCode(c.code), 0u);
        DuzHandle* h = Open();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(FieldText(h, FieldId::vdmUserCode), c.expected.empty() ? built : c.expected);
        // A reset reads the code again.
        SetFieldText(h->context, FieldId::vdmUserCode, u"X");
        // The X written before makes the reset visible. After a code that is too long the field
        // must return to the built value, not keep the X.
        ASSERT_EQ(ClearCommands(h, 1), 0);
        EXPECT_EQ(FieldText(h, FieldId::vdmUserCode), c.expected.empty() ? built : c.expected);
        FreeExclusive(h);
    }
}

TEST_F(DuzTest, IniFileNameIsTheSettingsIniThePrinterUses) {
    std::string expected;
    {
        HANDLE printer = machine.Open();
        // A context of the same kind as the one behind a handle, so both sides work out the path
        // in the same way.
        SettingsContext* context = CreateContext(printer, printer, nullptr, ContextKind::kDuz);
        ASSERT_NE(context, nullptr);
        expected = Utf8(ApiIniPath(context));
        // The context was created on the printer handle, so it is destroyed before that handle is
        // closed.
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
    }
    ASSERT_NE(expected, "");
    const std::string path = Fetch([&](std::int32_t size, char* buffer, std::int32_t* needed) {
        return GetIniFileName(Name().c_str(), size, buffer, needed);
    });
    // Fetch returns the terminator as part of the string. Going through c_str() cuts it off for
    // the comparison, and the next check then accounts for that one byte.
    EXPECT_EQ(std::string(path.c_str()), expected);
    EXPECT_EQ(path.size(), expected.size() + 1);
    ExpectSizeProtocol(
        "ini name",
        [&](std::int32_t size, char* buffer, std::int32_t* needed) {
            return GetIniFileName(Name().c_str(), size, buffer, needed);
        },
        static_cast<std::int32_t>(expected.size() + 1));
    std::int32_t needed = 55;
    char buffer[300];
    EXPECT_EQ(GetIniFileName("No Such Printer", 300, buffer, &needed), -1);
    EXPECT_EQ(GetIniFileName(nullptr, 300, buffer, &needed), -1);
    // A refused printer name leaves the size as it was, just as a refused handle does.
    EXPECT_EQ(needed, 55);
}

TEST_F(DuzTest, DriverDevmodeIsTheAnsiFormOfTheDefaults) {
    // The size test comes before the flags test.
    for (std::int32_t flags : {1, 2, 0}) {
        // One byte too small. With any of the three flags the answer is 1, even for 2, which is
        // refused further down once the buffer is large enough.
        std::vector<BYTE> small(kAnsiDevmodeBytes - 1, 0x55);
        std::int32_t needed = 0;
        EXPECT_EQ(GetDriverDevmode(Name().c_str(), flags, kAnsiDevmodeBytes - 1, small.data(), &needed), 1);
        EXPECT_EQ(needed, kAnsiDevmodeBytes);
        EXPECT_EQ(std::count(small.begin(), small.end(), 0x55), kAnsiDevmodeBytes - 1);
        EXPECT_EQ(GetDriverDevmode(Name().c_str(), flags, kAnsiDevmodeBytes, nullptr, &needed), 1);
        EXPECT_EQ(GetDriverDevmode(Name().c_str(), flags, -1, small.data(), &needed), 1);
    }
    // The extra bytes beyond the devmode are a guard, and they show that a buffer larger than
    // needed is accepted.
    std::vector<BYTE> ansi(kAnsiDevmodeBytes + 8, 0x55);
    // The size is sufficient now, so the flags are what gets the call refused.
    EXPECT_EQ(
        GetDriverDevmode(Name().c_str(), 2, static_cast<std::int32_t>(ansi.size()), ansi.data(), nullptr),
        -1);
    EXPECT_EQ(
        GetDriverDevmode("No Such Printer", 1, static_cast<std::int32_t>(ansi.size()), ansi.data(), nullptr),
        -1);
    ASSERT_EQ(
        GetDriverDevmode(Name().c_str(), 1, static_cast<std::int32_t>(ansi.size()), ansi.data(), nullptr), 0);
    EXPECT_EQ(ansi[kAnsiDevmodeBytes], 0x55) << "written past the devmode";

    // The wide defaults it is made from.
    std::array<BYTE, api::kApiDevmodeBytes> wide{};
    {
        HANDLE printer = machine.Open();
        SettingsContext* context = CreateContext(printer, printer, nullptr, ContextKind::kDuz);
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(api::ReadDefaultDevmode(context, wide.data()), api::kApiDevmodeBytes);
        DestroyContextEx(context, ReleaseType::kDestroy);
        ClosePrinter(printer);
    }
    // Copies the two bytes out instead of casting the pointer, which avoids questions of alignment
    // and aliasing in a byte buffer.
    const auto word = [](const BYTE* at) {
        WORD w = 0;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data())), Name());
    // The rest of the 32-byte name field must be zeroed, leaving no filler behind the name. A name
    // of 10 bytes has to be followed by 22 zeros.
    EXPECT_EQ(std::count(ansi.begin() + static_cast<long>(Name().size()), ansi.begin() + 32, 0),
              32 - static_cast<long>(Name().size()));
    // The size is that of the ANSI structure and can't be copied from the wide one, which has 220
    // bytes. The two differ by 64, because each of the two name fields shrinks from 64 bytes to
    // 32.
    EXPECT_EQ(word(ansi.data() + 36), 156) << "dmSize";
    EXPECT_EQ(word(ansi.data() + 38), word(wide.data() + 70)) << "dmDriverExtra";
    EXPECT_EQ(std::memcmp(ansi.data() + 32, wide.data() + 64, 4), 0);
    // Behind the device name every ANSI offset is 32 lower than the wide one, so 38 pairs with 70.
    // These 32 bytes reach up to the form name, at 70 in the ANSI form and 102 in the wide one.
    EXPECT_EQ(std::memcmp(ansi.data() + 38, wide.data() + 70, 32), 0) << "dmDriverExtra through dmCollate";
    std::string form;
    // The wide form name takes bytes 102 to 165, two per character, and may fill them without a
    // terminator. Keeping the low byte is enough as long as the name is plain ASCII.
    for (std::size_t i = 102; i < 166 && (wide[i] || wide[i + 1]); i += 2) {
        form.push_back(static_cast<char>(wide[i]));
    }
    EXPECT_NE(form, "");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data() + 70)), form) << "dmFormName";
    // Behind the second name field the shift grows from 32 to 64, so 102 pairs with 166. From
    // there to the end the bytes must be identical.
    EXPECT_EQ(std::memcmp(ansi.data() + 102, wide.data() + 166, kAnsiDevmodeBytes - 102), 0)
        << "the rest of the public part and the private part";
}

TEST_F(DuzTest, DriverDevmodeNamesALongPrinterByItsFirstThirtyOneBytes) {
    TestPrinter longName;
    longName.name = u"Printer With A Name Of Forty CharactersX";
    ASSERT_EQ(longName.name.size(), 40u);
    ASSERT_EQ(gryn::demo::InstallDemoPrinter(longName, gryn::demo::FindDataFolder(), BuiltLibraryDir()), "");
    std::vector<BYTE> ansi(kAnsiDevmodeBytes, 0x55);
    ASSERT_EQ(GetDriverDevmode(Utf8(longName.name).c_str(), 1, kAnsiDevmodeBytes, ansi.data(), nullptr), 0);
    // The string is built with an explicit length of 32 so that the last byte is compared too: 31
    // bytes of the name and then a NUL, not 32 bytes without an end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ansi.data()), 32),
              Utf8(longName.name).substr(0, 31) + std::string(1, '\0'));
}

TEST_F(DuzTest, BaseBlocksAcceptedRefusedAndMalformed) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    const std::string noTray =
        "@PJL SET APLPAGESIZE = A4\r\n@PJL SET APLPAGELAYOUT = PORTRAIT\r\n@PJL SET PAPER = A4\r\n";
    // A malformed line gives -1, and a block that is well formed or blank but lacks a required key
    // gives -2. The malformed cases lack required keys as well and still give -1, so the form of
    // the lines decides first.
    const struct {
        const char* name;
        const char* block;
        std::int32_t result;
    } cases[] = {
        {"null block", nullptr, -2},
        {"empty block", "", -2},
        {"blanks only", " \t ", -2},
        {"without TRAY", noTray.c_str(), -2},
        {"first line without CR LF", "@PJL SET APLPAGESIZE = A4", -1},
        {"a bad line after good ones", "@PJL SET APLPAGESIZE = A4\r\n@PJL SET PAPER A4\r\n", -1},
        {"LF alone", "@PJL SET APLPAGESIZE = A4\n", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t needed = 77;
        EXPECT_EQ(SetCommandBase(h, c.block, &needed), c.result);
        // The refusals of a base do store a size of 0, unlike those of a bad handle.
        EXPECT_EQ(needed, 0);
        // No base is kept, and none is reported.
        needed = 77;
        char buffer[8] = "x";
        EXPECT_EQ(GetCommandBase(h, 8, buffer, &needed), 0);
        EXPECT_EQ(needed, 0);
        EXPECT_EQ(h->baseLength, 0);
    }
    // A good base is kept, keys the table lacks skipped.
    const std::string withUnknown = std::string(kBase) + "@PJL SET NOSUCHKEY = 1\r\n  \t";
    std::int32_t needed = -1;
    const std::int32_t result = SetCommandBase(h, withUnknown.c_str(), &needed);
    // Both results mean that the base was accepted. With 1 a change block is waiting and its
    // length is in needed; with 0 there is none.
    ASSERT_TRUE(result == 0 || result == 1) << result;
    EXPECT_EQ(needed, result == 1 ? h->changeLength : 0);
    EXPECT_GT(h->baseLength, 0);
    const std::string base = Fetch(
        [&](std::int32_t size, char* buffer, std::int32_t* n) { return GetCommandBase(h, size, buffer, n); });
    EXPECT_NE(base.find("@PJL SET APLPAGESIZE = A4"), std::string::npos);
    ExpectSizeProtocol(
        "base",
        [&](std::int32_t size, char* buffer, std::int32_t* n) { return GetCommandBase(h, size, buffer, n); },
        h->baseLength);
    // A refused base afterwards leaves none.
    EXPECT_EQ(SetCommandBase(h, noTray.c_str(), &needed), -2);
    // Setting a base replaces the old one even when the new one is refused, so the good base from
    // above is gone.
    EXPECT_EQ(h->baseLength, 0);
}

TEST_F(DuzTest, UpdatesApplyTheFirstLineOfAKeyTheBaseSet) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    std::int32_t needed = 0;
    ASSERT_GE(SetCommandBase(h, kBase, &needed), 0);
    // Setting the base may itself leave a change block. It is fetched whole here, which drops it,
    // so the updates below start with nothing pending.
    GetCommandChange(h, 0, nullptr, &needed);
    if (needed > 0) {
        std::string drop(static_cast<std::size_t>(needed), '\0');
        ASSERT_EQ(GetCommandChange(h, needed, drop.data(), &needed), 0);
    }
    const std::uint64_t copies = GetItemValue(h->context, FieldId::dmCopies);

    // A null request answers 0 and leaves needed as it was.
    needed = 4321;
    EXPECT_EQ(UpdateCommand(h, nullptr, &needed), 0);
    EXPECT_EQ(needed, 4321);
    const struct {
        const char* name;
        const char* request;
        std::int32_t result;
    } refused[] = {
        {"empty", "", 0},
        {"blanks", "   ", 0},
        {"not a line", "@PJL SET COPIES 3\r\n", -1},
        {"no CR LF", "@PJL SET COPIES = 3", -1},
        {"a key the base never set", "@PJL SET NUP = 2IN1P1\r\n", 0},
        {"a key the table lacks", "@PJL SET NOSUCHKEY = 3\r\n", 0},
        {"a value-only key", "@PJL SET MEMORYSIZE = 3\r\n", 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        needed = 99;
        // Only a malformed line is an error. A well-formed line that can't be applied gives 0, the
        // same as a blank request, so the result doesn't tell a caller that its key was skipped.
        EXPECT_EQ(UpdateCommand(h, c.request, &needed), c.result);
        EXPECT_EQ(needed, 0);
        EXPECT_EQ(GetItemValue(h->context, FieldId::dmCopies), copies);
    }
    // Two lines: only the first is applied.
    EXPECT_GE(UpdateCommand(h, "@PJL SET COPIES = 3\r\n@PJL SET DUPLEX = ON\r\n", &needed), 0);
    EXPECT_EQ(GetItemValue(h->context, FieldId::dmCopies), 3u);
    EXPECT_EQ(GetItemValue(h->context, FieldId::vdmFuncSelectDuplex), 0u);
}

TEST_F(DuzTest, ALineReadsTheSameWithOrWithoutBlanksAroundItsEquals) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    const std::string required = "@PJL SET APLPAGESIZE = A4\r\n"
                                 "@PJL SET APLPAGELAYOUT = PORTRAIT\r\n"
                                 "@PJL SET PAPER = A4\r\n"
                                 "@PJL SET TRAY = ALL\r\n";
    for (const char* equals : {" = ", "=", " =", "= "}) {
        const std::string copies = std::string("@PJL SET COPIES") + equals;
        SCOPED_TRACE(copies);
        std::int32_t needed = 0;
        // Each round sets the base again, which brings COPIES back to 2. The 3 left by the round
        // before therefore can't hide an update that failed.
        ASSERT_GE(SetCommandBase(h, (required + copies + "2\r\n").c_str(), &needed), 0);
        EXPECT_EQ(GetItemValue(h->context, FieldId::dmCopies), 2u);
        EXPECT_EQ(UpdateCommand(h, (copies + "3\r\n").c_str(), &needed), 0);
        EXPECT_EQ(GetItemValue(h->context, FieldId::dmCopies), 3u);
        // The base kept afterwards is written in the driver's own form.
        const std::string base = Fetch([&](std::int32_t size, char* buffer, std::int32_t* n) {
            return GetCommandBase(h, size, buffer, n);
        });
        // The base follows the update: it was given with 2 and now reads 3. Whatever the spelling
        // of the input, the line comes back with blanks around the equals sign and one more before
        // CR LF.
        EXPECT_NE(base.find("@PJL SET COPIES = 3 \r\n"), std::string::npos) << base;
    }
}

TEST_F(DuzTest, ChangeBlockIsKeptUntilCopiedWhole) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    // A change block of the handle's own, as the engine stores one.
    const std::string block = "@PJL SET DUPLEX = OFF \r\n";
    h->changeText = block;
    // The text and its length are set together, and the length counts the terminator: this block
    // has 24 characters, so the length is 25.
    h->changeLength = static_cast<std::int32_t>(block.size() + 1);
    std::vector<char> buffer(block.size() + 2, '\x55');
    std::int32_t needed = 0;
    EXPECT_EQ(GetCommandChange(h, h->changeLength - 1, buffer.data(), &needed), 1);
    EXPECT_EQ(needed, static_cast<std::int32_t>(block.size() + 1));
    EXPECT_EQ(h->changeLength, needed) << "too small a buffer keeps the block";
    ExpectSizeProtocol(
        "change",
        [&](std::int32_t size, char* out, std::int32_t* n) {
            // Each round sees the block again (the exact size drops it).
            h->changeText = block;
            h->changeLength = static_cast<std::int32_t>(block.size() + 1);
            return GetCommandChange(h, size, out, n);
        },
        static_cast<std::int32_t>(block.size() + 1));
    h->changeText = block;
    h->changeLength = static_cast<std::int32_t>(block.size() + 1);
    // The size passed is still the 25 stored by the first call, as the size checks in between use
    // a variable of their own. This copy drops the block.
    ASSERT_EQ(GetCommandChange(h, needed, buffer.data(), &needed), 0);
    EXPECT_EQ(std::string(buffer.data()), block);
    EXPECT_EQ(GetCommandChange(h, 100, buffer.data(), &needed), 0);
    EXPECT_EQ(needed, 0) << "copied blocks are dropped";
    // An update drops a pending block first, also when it changes nothing.
    h->changeText = block;
    h->changeLength = static_cast<std::int32_t>(block.size() + 1);
    // The empty request has nothing to apply and answers 0, yet the pending block is gone. A
    // caller that wants it must fetch it before the next update.
    EXPECT_EQ(UpdateCommand(h, "", &needed), 0);
    EXPECT_EQ(h->changeLength, 0);
}

TEST_F(DuzTest, QueriesOfKeysOfAnotherAccessAnswerNothing) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    // These questions have no answer but are not errors: each gives 0 with a size of 0 and leaves
    // the buffer alone, although the handle is valid.
    const struct {
        const char* name;
        SizedCall call;
    } cases[] = {
        {"value of an option key",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetPrinterValue(h, "DUPLEX", s, b, n); }},
        {"options of a value key",
         [&](std::int32_t s, char* b, std::int32_t* n) {
             return GetPrinterOption(h, "TRAYPAPER1", s, b, n);
         }},
        {"job values of a value key",
         [&](std::int32_t s, char* b, std::int32_t* n) {
             return GetCommandValue(h, "TRAYPAPER1", 0, s, b, n);
         }},
        {"an unknown key",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetPrinterOption(h, "NOSUCHKEY", s, b, n); }},
        {"a null key",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetPrinterValue(h, nullptr, s, b, n); }},
        {"allowed values of a key the base did not set",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetCommandValue(h, "DUPLEX", 1, s, b, n); }},
        {"stamps when none is stored",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetWaterMarkList(h, 1, s, b, n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t needed = 66;
        char buffer[16] = "untouched";
        EXPECT_EQ(c.call(16, buffer, &needed), 0);
        EXPECT_EQ(needed, 0);
        EXPECT_STREQ(buffer, "untouched");
    }
}

TEST_F(DuzTest, ListAnswersFollowTheSizeProtocol) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    SaveStamps(h);
    std::int32_t needed = 0;
    // The base comes before the queries, and the stamps are stored as well, so that every list
    // below has something to return.
    ASSERT_GE(SetCommandBase(h, kBase, &needed), 0);
    // The checks after the loop pick entries by index (0, 2 and 3), so the order of this table
    // matters.
    const struct {
        const char* name;
        SizedCall call;
    } lists[] = {
        {"printer options of TRAY",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetPrinterOption(h, "TRAY", s, b, n); }},
        {"current TRAYPAPER1",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetPrinterValue(h, "TRAYPAPER1", s, b, n); }},
        {"values of DUPLEX",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetCommandValue(h, "DUPLEX", 0, s, b, n); }},
        {"range of COPIES",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetCommandValue(h, "COPIES", 0, s, b, n); }},
        {"text stamps",
         [&](std::int32_t s, char* b, std::int32_t* n) { return GetWaterMarkList(h, 0, s, b, n); }},
    };
    for (const auto& list : lists) {
        std::int32_t size = 0;
        // The size reported here becomes the expected one for the checks that follow. They prove
        // that the calls agree with each other, not that this number is right.
        ASSERT_EQ(list.call(0, nullptr, &size), 1) << list.name;
        ExpectSizeProtocol(list.name, list.call, size);
    }
    // The lists end in two NULs and hold what the printer offers.
    const std::string trays = Fetch(lists[0].call);
    ASSERT_GE(trays.size(), 2u);
    // One NUL ends the last string and the second ends the list.
    EXPECT_EQ(trays.substr(trays.size() - 2), std::string(2, '\0'));
    const std::vector<std::string> offered = Items(trays);
    EXPECT_NE(std::find(offered.begin(), offered.end(), "TRAY1"), offered.end());
    const std::vector<std::string> duplex = Items(Fetch(lists[2].call));
    EXPECT_NE(std::find(duplex.begin(), duplex.end(), "OFF"), duplex.end());
    EXPECT_EQ(Items(Fetch(lists[3].call)).size(), 3u) << "lowest, highest, step";
}

TEST_F(DuzTest, WaterMarkListGivesOneStringPerStampOfTheKindAndLeavesTheSettings) {
    DuzHandle* h = Open();
    ASSERT_NE(h, nullptr);
    SaveStamps(h);
    // Saving the stamps left the kind at 1. With 0, a listing that selected a kind for its own use
    // and didn't put it back would show in the comparison at the end.
    SetItemValue(h->context, FieldId::vdmWmKind, 0);
    const BYTE* devmode = SettingsImageDevmodeBytes(GetSettingsImage(h->context));
    // The bytes are copied, because the pointer leads to the live settings and would show any
    // change on both sides of the comparison.
    const std::string before(reinterpret_cast<const char*>(devmode), api::kApiDevmodeBytes);
    const auto list = [&](std::int32_t kind) {
        return Items(Fetch(
            [&](std::int32_t s, char* b, std::int32_t* n) { return GetWaterMarkList(h, kind, s, b, n); }));
    };
    // One string of lines per stamp of the kind: two text stamps, one image stamp.
    const std::vector<std::string> texts = list(0);
    ASSERT_EQ(texts.size(), 2u);
    for (const std::string& lines : texts) {
        // Searching backwards from position 0 can only match at the very start, so this tests the
        // prefix.
        EXPECT_EQ(lines.rfind("@PJL SET ", 0), 0u) << lines;
        EXPECT_EQ(lines.substr(lines.size() - 2), "\r\n") << lines;
    }
    // The lines of a stamp are separated by CR LF and the stamps by NUL, so the number of strings
    // is the number of stamps.
    EXPECT_EQ(list(1).size(), 1u);
    EXPECT_EQ(list(7).size(), 1u) << "any other kind selects the image stamps";
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(SettingsImageDevmodeBytes(GetSettingsImage(h->context))),
                    api::kApiDevmodeBytes),
        before);
}

TEST_F(DuzTest, LibraryExportsTheCallsByTheirPlainNames) {
    ASSERT_TRUE(machine.CopyLibrary("PRNDV140.so", machine.DriverFolder()));
    HMODULE library = LoadLibraryW((machine.DriverFolder() + u"PRNDV140.DLL").c_str());
    ASSERT_NE(library, nullptr);
    for (const char* name :
         {"DuzGetIniFileName", "DuzGetDriverDevmode", "DuzGetExclusive", "DuzFreeExclusive",
          "DuzGetPrinterOption", "DuzGetPrinterValue", "DuzGetWaterMarkList", "DuzSetCommandBase",
          "DuzGetCommandBase", "DuzUpdateCommand", "DuzGetCommandChange", "DuzGetCommandValue"}) {
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    }
    // The library's own registry: a handle it made works until it is freed there.
    using GetExclusiveCall = void* (*)(const char*);
    using FreeExclusiveCall = void (*)(void*);
    using GetCommandBaseCall = std::int32_t (*)(void*, std::int32_t, char*, std::int32_t*);
    const auto getExclusive = reinterpret_cast<GetExclusiveCall>(GetProcAddress(library, "DuzGetExclusive"));
    const auto freeExclusive =
        reinterpret_cast<FreeExclusiveCall>(GetProcAddress(library, "DuzFreeExclusive"));
    const auto getBase = reinterpret_cast<GetCommandBaseCall>(GetProcAddress(library, "DuzGetCommandBase"));
    // A missing export has already been reported by the loop above; the test here only keeps the
    // calls from going through a null pointer.
    if (getExclusive && freeExclusive && getBase) {
        void* handle = getExclusive(Name().c_str());
        ASSERT_NE(handle, nullptr);
        std::int32_t needed = 5;
        EXPECT_EQ(getBase(handle, 0, nullptr, &needed), 0);
        EXPECT_EQ(needed, 0);
        // This handle has to be freed through the library that made it, as the fixture's clean-up
        // works on the registry of the test program.
        freeExclusive(handle);
        freeExclusive(handle);
        // After the second free, which must be ignored, the library has to refuse the handle with
        // -1 instead of the earlier 0.
        EXPECT_EQ(getBase(handle, 0, nullptr, &needed), -1);
    }
    // Unloading comes last: the function pointers taken above lead into the library and can't be
    // called afterwards.
    EXPECT_TRUE(FreeLibrary(library));
}

} // namespace
} // namespace gryn::test
