// The job-credential exchange with the stand-in library: a round trip of every item, item masks,
// the request codes, what the library is told, values the library should not have answered, the
// failures of the library, and no credential left in the clear in any file of the machine.
#include "store_fixture.h"

#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "settings/core/image.h"
#include "settings/model/rule_eval.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using gryn::test::StoreTest;

// A request is a JobCredentialRequest: a bare number does not build, while the request's name does.
template <typename Request>
concept DispatchesRequestsOf = requires(SettingsContext* c, Request request) {
    DispatchJobCredentialRequest(c, request, JobCredentialItems::kAll);
};
static_assert(DispatchesRequestsOf<JobCredentialRequest>);
static_assert(!DispatchesRequestsOf<int> && !DispatchesRequestsOf<std::uint32_t>);
// The items of a request are a JobCredentialItems word: a bare mask does not build.
template <typename Items>
concept ExchangesItemsOf = requires(SettingsContext* c, Items items) {
    DispatchJobCredentialRequest(c, kJcReadCycle, items);
    LoadJobCredentialFields(c, items);
    JobCredentialExchange2IfEnabled(c, items);
};
static_assert(ExchangesItemsOf<JobCredentialItems>);
static_assert(!ExchangesItemsOf<int> && !ExchangesItemsOf<std::uint64_t> && !ExchangesItemsOf<std::uint32_t>);

// The credential texts of the round trip, by field (and the item mask bit of each).
struct TextItem {
    std::uint16_t field;
    JobCredentialItems bit;
    std::u16string text;
};
const std::vector<TextItem> kTexts = {
    {FieldNumber(FieldId::vdmUserCode), JobCredentialItems::kUserCode, u"UC4711"},
    {FieldNumber(FieldId::vdmOwnerName), JobCredentialItems::kOwnerName, u"Owner Name"},
    {FieldNumber(FieldId::vdmJOBPassword), JobCredentialItems::kJobPassword, u"PW9137"},
    {FieldNumber(FieldId::vdmUserID), JobCredentialItems::kUserId, u"JDOE"},
    {FieldNumber(FieldId::vdmDocumentName), JobCredentialItems::kDocumentName, u"Quarterly"},
    {FieldNumber(FieldId::vdmTelNo), JobCredentialItems::kTelNo, u"0049301234567"},
    {FieldNumber(FieldId::vdmStoredPassword), JobCredentialItems::kStoredPassword, u"SP2468"},
    {FieldNumber(FieldId::wdmAuthenticationUserName), JobCredentialItems::kAuthUserName, u"jdoe@example"},
    {FieldNumber(FieldId::wdmAuthenticationPassword), JobCredentialItems::kAuthPassword, u"AP-secret-77"},
    {FieldNumber(FieldId::wdmAuthenticationNetworkKey), JobCredentialItems::kAuthNetworkKey, u"NK-key-55"},
};

class JobCredentialsTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
    }

    std::u16string Text(SettingsContext* c, std::uint16_t id) const {
        WCHAR buffer[260] = {};
        GetFieldText(c, FieldIdOf(id), buffer, 260);
        return buffer;
    }
    void SetText(SettingsContext* c, std::uint16_t id, const std::u16string& text) {
        ASSERT_NE(SetFieldText(c, FieldIdOf(id), text.c_str()), nullptr) << id;
    }
    void SetAll(SettingsContext* c) {
        for (const TextItem& t : kTexts) {
            SetText(c, t.field, t.text);
        }
        SetItemValue(c, FieldId::vdmTelLine, 3);
    }
    static bool BindingIsEmpty(SettingsContext* c) {
        const JobCredentialBinding& b = c->work->jobCredentials;
        return !b.module && !b.connection && !b.table && !b.getInterface && !b.disposeInterface;
    }
};

// The stand-in bound directly, as another program of the process would use it.
class DirectLibrary {
  public:
    DirectLibrary(const std::u16string& driverFolder, LPCWSTR printerName) {
        module_ = LoadLibraryW((driverFolder + kJobCredentialLibraryName).c_str());
        if (!module_) {
            return;
        }
        get_ = reinterpret_cast<JobCredentialGetInterfaceProc>(GetProcAddress(module_, "JCGetInterface"));
        dispose_ = reinterpret_cast<JobCredentialDisposeInterfaceProc>(
            GetProcAddress(module_, "JCDisposeInterface"));
        if (get_ && get_(kJobCredentialInterfaceVersion, &table_) == 0) {
            table_->open(printerName, &connection_);
        }
    }
    ~DirectLibrary() {
        if (table_) {
            table_->close(connection_);
            dispose_(table_);
        }
        if (module_) {
            FreeLibrary(module_);
        }
    }
    JobCredentialInterface* Table() const { return table_; }
    JobCredentialGetInterfaceProc Get() const { return get_; }
    DWORD SetText(DWORD item, const std::u16string& text) const {
        return table_->setItem(connection_, item, kJobCredentialKindText, text.c_str(),
                               static_cast<DWORD>((text.size() + 1) * 2));
    }
    // The stored text of an item; "<none>" when the library has none.
    std::u16string GetText(DWORD item) const {
        DWORD needed = 0;
        if (table_->getItem(connection_, item, kJobCredentialKindText, nullptr, 0, &needed) ==
            kJobCredentialNoValue) {
            return u"<none>";
        }
        std::u16string text(needed / 2, u'\0');
        table_->getItem(connection_, item, kJobCredentialKindText, text.data(), needed, &needed);
        return std::u16string(text.c_str());
    }
    DWORD GetValue(DWORD item) const {
        DWORD value = 0;
        DWORD needed = 0;
        table_->getItem(connection_, item, kJobCredentialKindValue, &value, sizeof value, &needed);
        return value;
    }
    JobCredentialConnection Connection() const { return connection_; }

  private:
    HMODULE module_ = nullptr;
    JobCredentialGetInterfaceProc get_ = nullptr;
    JobCredentialDisposeInterfaceProc dispose_ = nullptr;
    JobCredentialInterface* table_ = nullptr;
    JobCredentialConnection connection_ = nullptr;
};

TEST_F(JobCredentialsTest, RoundTripThroughTheLibraryRespectsItemMasks) {
    SettingsContext* writer = Create(CreateFlags::kModeFull);
    ASSERT_NE(writer, nullptr);
    SetAll(writer);
    // The write cycle of the rule evaluator sends every item and leaves nothing bound.
    ASSERT_EQ(RunJobCredentialExchange2(writer, JobCredentialItems::kAll), 0);
    EXPECT_TRUE(BindingIsEmpty(writer));

    // A new context reads only what the mask asks for.
    SettingsContext* reader = Create(CreateFlags::kModeFull);
    ASSERT_NE(reader, nullptr);
    SetWorkField716(reader, 1);
    SetWorkField719(reader, 1);
    ASSERT_EQ(RunJobCredentialExchange(reader, JobCredentialItems::kUserCode |
                                                   JobCredentialItems::kJobPassword |
                                                   JobCredentialItems::kAuthPassword),
              0);
    for (const TextItem& t : kTexts) {
        const bool masked = t.field == FieldNumber(FieldId::vdmUserCode) ||
                            t.field == FieldNumber(FieldId::vdmJOBPassword) ||
                            t.field == FieldNumber(FieldId::wdmAuthenticationPassword);
        EXPECT_EQ(Text(reader, t.field), masked ? t.text : u"") << t.field;
    }
    EXPECT_EQ(GetWorkField716(reader), 0);
    EXPECT_EQ(GetWorkField719(reader), 0);
    EXPECT_TRUE(BindingIsEmpty(reader));

    // The whole mask through the driver API's read cycle brings the rest, the line among them.
    ASSERT_EQ(JobCredentialExchangeIfEnabled(reader, JobCredentialItems::kAll), 0);
    for (const TextItem& t : kTexts) {
        EXPECT_EQ(Text(reader, t.field), t.text) << t.field;
    }
    EXPECT_EQ(GetItemValue(reader, FieldId::vdmTelLine), 3u);

    // Another user of the process has credentials of their own.
    AsAdministrator(false);
    gryn::machine::SetProcessIdentity(u"other", false);
    SettingsContext* other = Create(CreateFlags::kModeFull);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(JobCredentialExchangeIfEnabled(other, JobCredentialItems::kAll), 0);
    EXPECT_EQ(Text(other, FieldNumber(FieldId::vdmUserCode)), u"");
}

TEST_F(JobCredentialsTest, LibraryIsToldProductDriverVersionAndLanguage) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetText(c, FieldNumber(FieldId::wdmDriverVersion), u"6.62");
    const DirectLibrary library(machine.DriverFolder(), PrinterNameOf(c));
    ASSERT_NE(library.Table(), nullptr);
    // Windows language identifiers: sublanguage << 10 | primary language.
    const std::pair<std::uint32_t, DWORD> languages[] = {{1, 0x0009}, {16, 0x0804}};
    for (const auto& [language, windows] : languages) {
        SetItemValue(c, FieldId::vdmLanguageID, language);
        ASSERT_EQ(DispatchJobCredentialRequest(c, kJcWriteCycle,
                                               JobCredentialItems::kProduct |
                                                   JobCredentialItems::kDriverVersion |
                                                   JobCredentialItems::kLanguage),
                  0);
        EXPECT_EQ(library.GetValue(kJcItemLanguage), windows) << language;
    }
    EXPECT_EQ(library.GetText(kJcItemProduct), u"GRYN");
    EXPECT_EQ(library.GetText(kJcItemDriverVersion), u"6.62");
    // The flags query reports the items the library holds (bit n-1 for item n): none of 1-11.
    EXPECT_EQ(QueryJobCredentialFlags(library.Table(), library.Connection()), 0u);
    library.SetText(kJcItemJobPassword, u"1234");
    EXPECT_EQ(QueryJobCredentialFlags(library.Table(), library.Connection()), 0x4u);
    EXPECT_EQ(QueryJobCredentialFlags(nullptr, library.Connection()), 0u);
}

TEST_F(JobCredentialsTest, RequestsOnAnOpenConnectionAndWithoutOne) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetAll(c);
    // Without a connection the item requests change nothing, in the library or the fields.
    for (JobCredentialRequest request : {kJcReadItems, kJcSendItems, kJcClearAndSendItems}) {
        EXPECT_EQ(DispatchJobCredentialRequest(c, request, JobCredentialItems::kAll), 0);
    }
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmUserCode)), u"UC4711");
    const DirectLibrary library(machine.DriverFolder(), PrinterNameOf(c));
    EXPECT_EQ(library.GetText(kJcItemUserCode), u"<none>");

    // Open, send, then clear the user code and the line and send both.
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcOpen, JobCredentialItems::kNone), 0);
    EXPECT_NE(c->work->jobCredentials.connection, nullptr);
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcSendItems, JobCredentialItems::kAll), 0);
    EXPECT_EQ(library.GetText(kJcItemUserCode), u"UC4711");
    EXPECT_EQ(library.GetText(kJcItemTelLine), u"3");
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcClearAndSendItems,
                                           JobCredentialItems::kUserCode | JobCredentialItems::kTelLine),
              0);
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmUserCode)), u"");
    EXPECT_EQ(GetItemValue(c, FieldId::vdmTelLine),
              static_cast<std::uint64_t>(GetNodeDefaultValue(FieldId::vdmTelLine, c)));
    EXPECT_EQ(library.GetText(kJcItemUserCode), u"<none>");
    EXPECT_EQ(library.GetText(kJcItemTelLine), u"0");
    EXPECT_EQ(library.GetText(kJcItemOwnerName), u"Owner Name");

    // Reading on the open connection, then close and unload.
    SetText(c, FieldNumber(FieldId::vdmOwnerName), u"changed");
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcReadItems, JobCredentialItems::kOwnerName), 0);
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmOwnerName)), u"Owner Name");
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcClose, JobCredentialItems::kNone), 0);
    EXPECT_TRUE(BindingIsEmpty(c));

    // Load, open and read all; a read cycle of the product word alone reads nothing.
    SetText(c, FieldNumber(FieldId::vdmOwnerName), u"changed");
    SetWorkField716(c, 1);
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcOpenAndReadAll, JobCredentialItems::kNone), 0);
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmOwnerName)), u"Owner Name");
    EXPECT_EQ(GetWorkField716(c), 0);
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcCloseOther, JobCredentialItems::kNone), 0);
    EXPECT_TRUE(BindingIsEmpty(c));
    SetWorkField719(c, 1);
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcReadCycle, JobCredentialItems::kProduct), 0);
    EXPECT_EQ(GetWorkField719(c), 0);
    EXPECT_TRUE(BindingIsEmpty(c));
    // Unknown requests and item numbers.
    EXPECT_EQ(
        DispatchJobCredentialRequest(c, static_cast<JobCredentialRequest>(0x12345), JobCredentialItems::kAll),
        0);
    EXPECT_EQ(DispatchJobCredentialRequest(nullptr, kJcReadCycle, JobCredentialItems::kAll), 0);
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcOpen, JobCredentialItems::kNone), 0);
    for (DWORD item : {0u, 12u, 255u, 259u}) {
        EXPECT_EQ(JobCredentialFieldToItem(c, item, kJcSendItems), kJobCredentialMoreData) << item;
    }
    for (DWORD item : {0u, 12u, 256u, 258u}) {
        EXPECT_EQ(JobCredentialItemToField(c, item), kJobCredentialMoreData) << item;
    }
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcClose, JobCredentialItems::kNone), 0);
}

TEST_F(JobCredentialsTest, AnswersTheDriverShouldNotKeepAreCutOrRefused) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    const DirectLibrary library(machine.DriverFolder(), PrinterNameOf(c));
    ASSERT_NE(library.Table(), nullptr);
    // A value longer than its field is cut to the field (8 characters and the terminator).
    ASSERT_EQ(library.SetText(kJcItemUserCode, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 0u);
    ASSERT_EQ(library.SetText(kJcItemAuthNetworkKey, std::u16string(1000, u'k')), 0u);
    // The line is taken only as a number the field knows.
    struct LineCase {
        std::u16string text;
        std::uint64_t expected;
    };
    const LineCase lines[] = {{u"2", 2}, {u"99", 2}, {u"x1", 2}, {u"-1", 2}, {u"99999999999999", 2},
                              {u"4", 4}};
    for (const LineCase& line : lines) {
        ASSERT_EQ(library.SetText(kJcItemTelLine, line.text), 0u);
        ASSERT_EQ(DispatchJobCredentialRequest(c, kJcReadCycle, JobCredentialItems::kAll), 0);
        EXPECT_EQ(GetItemValue(c, FieldId::vdmTelLine), line.expected) << gryn::test::Utf8(line.text);
    }
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmUserCode)), u"ABCDEFGH");
    EXPECT_EQ(Text(c, FieldNumber(FieldId::wdmAuthenticationNetworkKey)), std::u16string(32, u'k'));

    // The read for a printer handle keeps what its caller's buffer holds, terminated.
    ASSERT_EQ(library.SetText(kJcItemTelNo, std::u16string(100, u'7')), 0u);
    char16_t telNo[65] = {};
    ASSERT_EQ(ReadJobCredentialItem(printer, kJcItemTelNo, kJobCredentialKindText, telNo), 1);
    EXPECT_EQ(std::u16string(telNo), std::u16string(64, u'7'));
    char16_t owner[17] = {u'x', 0};
    EXPECT_EQ(ReadJobCredentialItem(printer, kJcItemOwnerName, kJobCredentialKindText, owner), 0);
    EXPECT_EQ(owner[0], u'x') << "no value leaves the buffer alone";
    EXPECT_EQ(ReadJobCredentialItem(printer, kJcItemTelNo, kJobCredentialKindText, nullptr), 0);
}

TEST_F(JobCredentialsTest, FailuresOfTheLibraryGiveClearResultsAndChangeNothing) {
    struct FailureCase {
        const char* name;
        const char* key; // machine setting of the stand-in (section JobCredentials)
        const char* value;
        std::int32_t readAnswer;
    };
    const FailureCase cases[] = {
        {"another interface version", "Version", "518", static_cast<std::int32_t>(ERROR_NOT_SUPPORTED)},
        {"open fails", "Fail", "Open", 0x4711},
        {"reads fail", "Fail", "GetItem", 0},
        {"item states fail", "Fail", "ItemState", 0},
    };
    SettingsContext* writer = Create(CreateFlags::kModeFull);
    ASSERT_NE(writer, nullptr);
    SetAll(writer);
    ASSERT_EQ(DispatchJobCredentialRequest(writer, kJcWriteCycle, JobCredentialItems::kAll), 0);
    for (const FailureCase& f : cases) {
        machine.Set("JobCredentials", f.key, f.value);
        machine.Set("JobCredentials", "FailCode", "0x4711");
        SettingsContext* c = Create(CreateFlags::kModeFull);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(DispatchJobCredentialRequest(c, kJcReadCycle, JobCredentialItems::kAll), f.readAnswer)
            << f.name;
        EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmUserCode)), u"") << f.name;
        EXPECT_EQ(Text(c, FieldNumber(FieldId::wdmAuthenticationPassword)), u"") << f.name;
        EXPECT_TRUE(BindingIsEmpty(c)) << f.name;
        machine.Set("JobCredentials", f.key, "");
    }
    machine.Set("JobCredentials", "FailCode", "");
    // A failed open of a load-and-open request keeps the library for the close request.
    machine.Set("JobCredentials", "Fail", "Open");
    SettingsContext* c = Create(CreateFlags::kModeFull);
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcOpen, JobCredentialItems::kNone), 31)
        << "ERROR_GEN_FAILURE by default";
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcOpenAndReadAll, JobCredentialItems::kNone), 31);
    EXPECT_EQ(c->work->jobCredentials.connection, nullptr);
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcClose, JobCredentialItems::kNone), 0);
    EXPECT_TRUE(BindingIsEmpty(c));
    // A failed send is not collected; the library keeps what it had.
    machine.Set("JobCredentials", "Fail", "SetItem");
    SetText(c, FieldNumber(FieldId::vdmUserCode), u"NEWCODE");
    EXPECT_EQ(DispatchJobCredentialRequest(c, kJcWriteCycle, JobCredentialItems::kUserCode), 0);
    machine.Set("JobCredentials", "Fail", "");
    SettingsContext* reader = Create(CreateFlags::kModeFull);
    ASSERT_EQ(DispatchJobCredentialRequest(reader, kJcReadCycle, JobCredentialItems::kUserCode), 0);
    EXPECT_EQ(Text(reader, FieldNumber(FieldId::vdmUserCode)), u"UC4711");

    // The library refuses any version but the one it serves.
    const DirectLibrary library(machine.DriverFolder(), PrinterNameOf(c));
    ASSERT_NE(library.Get(), nullptr);
    JobCredentialInterface* table = reinterpret_cast<JobCredentialInterface*>(1);
    EXPECT_EQ(library.Get()(516, &table), ERROR_NOT_SUPPORTED);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(ReadJobCredentialItem(printer, kJcItemUserCode, kJobCredentialKindText, nullptr), 0);
}

TEST_F(JobCredentialsTest, MissingLibraryAnswersModuleNotFound) {
    std::filesystem::remove(machine.Host(machine.DriverFolder() + u"VELDA64.so"));
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetText(c, FieldNumber(FieldId::vdmUserCode), u"KEEP");
    for (JobCredentialRequest request : {kJcReadCycle, kJcWriteCycle, kJcOpen, kJcOpenAndReadAll}) {
        EXPECT_EQ(DispatchJobCredentialRequest(c, request, JobCredentialItems::kAll),
                  static_cast<std::int32_t>(ERROR_MOD_NOT_FOUND))
            << std::hex << request;
        EXPECT_TRUE(BindingIsEmpty(c));
    }
    EXPECT_EQ(RunJobCredentialExchange(c, JobCredentialItems::kUserCode),
              static_cast<std::int32_t>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmUserCode)), u"KEEP");
    char16_t buffer[9] = {};
    EXPECT_EQ(ReadJobCredentialItem(printer, kJcItemUserCode, kJobCredentialKindText, buffer), 0);
}

// How a context holding an open connection leaves: destroyed at once, or parked and then let go
// by the caches or the engine.
enum class Leaving { Destroyed, ReleasedUnparked, Flushed, AgedOut, PushedOut, EngineDetached };

TEST_F(JobCredentialsTest, ContextLeavingForGoodClosesItsConnectionAndFreesTheLibrary) {
    // A fixed clock: a parked context ages out only when the test says so.
    machine.Set("Clock", "TickCount", "1000");
    const auto create = [&] {
        return CreateContextEx(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kDuz, 0,
                               nullptr);
    };
    const auto loaded = [] { return GetModuleHandleW(kJobCredentialLibraryName) != nullptr; };
    // The stand-in's count of open connections (its state outlives a load, the library is never
    // unmapped).
    const std::u16string libraryPath = machine.DriverFolder() + kJobCredentialLibraryName;
    const auto openConnections = [&] {
        HMODULE module = LoadLibraryW(libraryPath.c_str());
        const auto count = reinterpret_cast<DWORD (*)()>(GetProcAddress(module, "VeldaOpenConnectionCount"));
        const DWORD answer = count ? count() : 0xFFFFFFFF;
        FreeLibrary(module);
        return answer;
    };
    ASSERT_EQ(openConnections(), 0u);

    // A parked context keeps its connection for its next user, whose close request ends it.
    SettingsContext* c = create();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcOpen, JobCredentialItems::kNone), 0);
    DestroyContext(c);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(openConnections(), 1u);
    SettingsContext* again = create();
    ASSERT_EQ(again, c) << "the parked context is handed out again";
    EXPECT_NE(again->work->jobCredentials.connection, nullptr);
    EXPECT_EQ(DispatchJobCredentialRequest(again, kJcClose, JobCredentialItems::kNone), 0);
    EXPECT_EQ(openConnections(), 0u);
    DestroyContextEx(again, ReleaseType::kDestroy);

    const std::pair<Leaving, const char*> cases[] = {
        {Leaving::Destroyed, "destroyed at once"},  {Leaving::ReleasedUnparked, "released unparked"},
        {Leaving::Flushed, "parked, flushed"},      {Leaving::AgedOut, "parked, aged out"},
        {Leaving::PushedOut, "parked, pushed out"}, {Leaving::EngineDetached, "parked, engine detached"},
    };
    for (const auto& [leaving, name] : cases) {
        SCOPED_TRACE(name);
        // Two more contexts to fill the cache with, made before c is parked so as not to take it.
        SettingsContext* others[2] = {};
        if (leaving == Leaving::PushedOut) {
            others[0] = create();
            others[1] = create();
        }
        c = create();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(DispatchJobCredentialRequest(c, kJcOpen, JobCredentialItems::kNone), 0);
        ASSERT_TRUE(loaded());
        ASSERT_EQ(openConnections(), 1u);
        SettingsContext* created = nullptr;
        if (leaving == Leaving::Destroyed || leaving == Leaving::ReleasedUnparked) {
            DestroyContextEx(c, leaving == Leaving::Destroyed ? ReleaseType::kDestroy
                                                              : ReleaseType::kDestroyKeepingFonts);
        } else {
            DestroyContext(c);
            EXPECT_EQ(openConnections(), 1u) << "parked";
        }
        if (leaving == Leaving::Flushed) {
            EXPECT_EQ(FlushContextCaches(1), 1);
        } else if (leaving == Leaving::AgedOut) {
            gryn::machine::AdvanceTickCount(kContextMaxAgeMs + 1);
            created = create();
        } else if (leaving == Leaving::PushedOut) {
            for (SettingsContext* other : others) {
                gryn::machine::AdvanceTickCount(1);
                DestroyContext(other);
            }
            others[0] = others[1] = nullptr;
        } else if (leaving == Leaving::EngineDetached) {
            EngineProcessDetach();
            EngineProcessAttach();
        }
        EXPECT_EQ(openConnections(), 0u);
        EXPECT_FALSE(loaded());
        for (SettingsContext* left : {others[0], others[1], created}) {
            DestroyContextEx(left, ReleaseType::kDestroy);
        }
        FlushContextCaches(1);
    }
}

// Every file of the machine, whole.
std::vector<std::string> MachineFiles(const std::string& root) {
    std::vector<std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            contents.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return contents;
}

// The 8-bit and the UTF-16LE form of an ASCII text, each also as lower-case hexadecimal digits
// (the form in which the machine's registry hives keep value data).
std::vector<std::string> Forms(const std::u16string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string narrow;
    std::string wide;
    for (char16_t c : text) {
        narrow.push_back(static_cast<char>(c));
        wide.push_back(static_cast<char>(c));
        wide.push_back('\0');
    }
    std::vector<std::string> forms{narrow, wide};
    for (const std::string& plain : {narrow, wide}) {
        std::string hex;
        for (unsigned char b : plain) {
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 0xF]);
        }
        forms.push_back(hex);
    }
    return forms;
}

TEST_F(JobCredentialsTest, NoCredentialIsStoredInTheClearInAnyFileOfTheMachine) {
    SettingsContext* c = Create(CreateFlags::kModeFull);
    ASSERT_NE(c, nullptr);
    SetAll(c);
    SetText(c, FieldNumber(FieldId::vdmDllLogCode), u"DLC8080");
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcWriteCycle, JobCredentialItems::kAll), 0);
    ASSERT_EQ(DispatchJobCredentialRequest(c, kJcReadCycle, JobCredentialItems::kAll), 0);
    // Everything the settings are stored in: printer data and the settings INI, a settings file,
    // and the devmode as the printer's default devmode in the form the host stores it.
    ASSERT_EQ(SavePersistentSettings(printer, c, PersistArea::kDevice, PersistFlags::kNoCompare), 1);
    ASSERT_EQ(SavePersistentSettingsAll(printer, c), 1);
    ASSERT_EQ(SettingsFileSave(printer, u"C:\\_gryn\\saved.vst", SettingsFileFlags::kWrite, c), 1);
    std::vector<BYTE> copy(sizeof(SettingsImage));
    std::memcpy(copy.data(), c->image->bytes, copy.size());
    ClearSecretPlaces(c, reinterpret_cast<SettingsImage*>(copy.data()));
    ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(
        machine.Printer().name, std::string(reinterpret_cast<const char*>(copy.data()), GetDevmodeSize())));

    const std::vector<std::string> files = MachineFiles(machine.Root());
    for (const char16_t* secret :
         {u"UC4711", u"PW9137", u"SP2468", u"AP-secret-77", u"NK-key-55", u"DLC8080"}) {
        for (const std::string& form : Forms(secret)) {
            for (const std::string& file : files) {
                EXPECT_EQ(file.find(form), std::string::npos) << gryn::test::Utf8(secret);
            }
        }
    }
    // The context still holds them for the job.
    EXPECT_EQ(Text(c, FieldNumber(FieldId::vdmJOBPassword)), u"PW9137");
    EXPECT_EQ(Text(c, FieldNumber(FieldId::wdmAuthenticationPassword)), u"AP-secret-77");
}

} // namespace
