// The job credentials of a document through the job-credential library stand-in of the driver
// folder: the items of the rendering library's mask into their fields, the authentication
// password through the library's transforms in the mode the printer data chooses, and what each
// failure of the library leaves of the fields.
#include "gr64/job/credential_bridge.h"

#include "contracts/job_credential_api.h"
#include "loaded_driver.h"
#include "names/field_dictionary.h"
#include "platform/machine.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace gryn::render;

namespace {

using gryn::test::RenderContextTest;

// The fields of the mask and the item each is read from.
const std::map<std::uint16_t, DWORD> kFieldItems = {
    {FieldNumber(FieldId::vdmUserCode), kJcItemUserCode},
    {FieldNumber(FieldId::vdmOwnerName), kJcItemOwnerName},
    {FieldNumber(FieldId::vdmJOBPassword), kJcItemJobPassword},
    {FieldNumber(FieldId::vdmUserID), kJcItemUserId},
    {FieldNumber(FieldId::vdmDocumentName), kJcItemDocumentName},
    {FieldNumber(FieldId::vdmStoredPassword), kJcItemStoredPassword},
    {FieldNumber(FieldId::wdmAuthenticationUserName), kJcItemAuthUserName},
    {FieldNumber(FieldId::wdmAuthenticationPassword), kJcItemAuthPassword},
    {FieldNumber(FieldId::wdmAuthenticationNetworkKey), kJcItemAuthNetworkKey},
};

// What the library holds for the user in these tests.
const std::map<DWORD, std::u16string> kHeld = {
    {kJcItemUserCode, u"UC1234"},      {kJcItemOwnerName, u"Owner Ann"}, {kJcItemJobPassword, u"9081"},
    {kJcItemUserId, u"ANN"},           {kJcItemDocumentName, u"Plans"},  {kJcItemTelNo, u"5550100"},
    {kJcItemStoredPassword, u"7766"},  {kJcItemAuthUserName, u"ann"},    {kJcItemAuthPassword, u"s3cret!"},
    {kJcItemAuthNetworkKey, u"NetK9"},
};

// Fixture that keeps the credential library loaded from the driver folder for the length of a
// test. It fills the library with known texts through the library's own interface, marks the
// context's fields, and reads them back once the bridge has run. Expected passwords come from the
// same library through Transformed, so the tests check which transforms the bridge chose and in
// what order, not fixed bytes.
class CredentialBridgeTest : public RenderContextTest {
  public:
    void SetUp() override {
        RenderContextTest::SetUp();
        // The copy has to come before LoadLibraryW, which loads the library by its path in that
        // folder.
        ASSERT_TRUE(machine.CopyLibrary("VELDA64.so", machine.DriverFolder()));
        // The test's own hold of the library keeps its store across the bridge's loads.
        library = LoadLibraryW((machine.DriverFolder() + kJobCredentialLibraryName).c_str());
        ASSERT_NE(library, nullptr);
        get = reinterpret_cast<JobCredentialGetInterfaceProc>(GetProcAddress(library, "JCGetInterface"));
        dispose = reinterpret_cast<JobCredentialDisposeInterfaceProc>(
            GetProcAddress(library, "JCDisposeInterface"));
        ASSERT_TRUE(get && dispose);
        machine.Set("Identity", "Administrator", "1");
        // Restore stores items through get and dispose, so it can run only after both exports have
        // been resolved.
        Restore();
    }
    // The library's switches off, no printer data of the secure mode, the held items as at first.
    void Restore() {
        // The switches must be cleared before the Hold calls below: a failure left over from an
        // earlier case, such as Fail set to Open, would make Hold's own open fail.
        for (const char* key : {"Version", "TransformVersion", "Fail", "FailItems"}) {
            machine.Set("JobCredentials", key, "");
        }
        // The result is not checked because the value is often absent, as in the first SetUp.
        DeletePrinterDataW(printer, u"AuthenticationSecureMode");
        for (const auto& [item, text] : kHeld) {
            Hold(item, text);
        }
    }
    void TearDown() override {
        // The handle is null when SetUp stopped at an assertion before the load, since TearDown
        // still runs then.
        if (library) {
            FreeLibrary(library);
        }
        RenderContextTest::TearDown();
    }

    // Stores the text as the library's item for the printer and the user.
    void Hold(DWORD item, const std::u16string& text) {
        JobCredentialInterface* table = nullptr;
        ASSERT_EQ(get(kJobCredentialInterfaceVersion, &table), 0u);
        JobCredentialConnection connection = nullptr;
        ASSERT_EQ(table->open(machine.Printer().name.c_str(), &connection), 0u);
        // The size is in bytes and includes the terminator: "UC1234" has 6 characters, so it is
        // stored as (6 + 1) * 2 = 14 bytes.
        EXPECT_EQ(table->setItem(connection, item, kJobCredentialKindText, text.c_str(),
                                 static_cast<DWORD>((text.size() + 1) * 2)),
                  0u);
        table->close(connection);
        dispose(table);
    }
    // What the library's two transforms make of an 8-bit password in the first mode (the bound
    // mode with the user name and network key); "<failed>" when a step fails.
    std::string Transformed(DWORD mode, const std::string& password, const std::u16string& user = u"",
                            const std::u16string& key = u"") {
        JobCredentialInterface* handed = nullptr;
        if (get(kCredentialTransformInterfaceVersion, &handed) != 0) {
            return "<failed>";
        }
        // The one get function hands out both kinds of table, so this cast is right only because
        // the transform version was asked for above.
        auto* t = reinterpret_cast<CredentialTransformInterface*>(handed);
        auto run = [&](DWORD m, const std::string& in, std::string* out) {
            CredentialTransformHandle h = nullptr;
            // A failed open leaves no handle to close, so this returns before the close at the
            // end.
            if (t->open(m, &h) != 0) {
                return false;
            }
            const CredentialTransformNames names{user.c_str(), key.c_str()};
            DWORD length = 0;
            // Only the bound mode is given the names, and it gets them before its first transform.
            // The transform is then called with no output buffer just to learn the length, which
            // sizes the string for the second call.
            bool ok = (m != kCredentialTransformModeBound ||
                       t->setParameter(h, kCredentialTransformParameterNames, &names, sizeof names) == 0) &&
                      t->transform(h, reinterpret_cast<const BYTE*>(in.data()), static_cast<DWORD>(in.size()),
                                   nullptr, 0, &length) == 0;
            out->assign(length, '\0');
            ok =
                ok && t->transform(h, reinterpret_cast<const BYTE*>(in.data()), static_cast<DWORD>(in.size()),
                                   reinterpret_cast<BYTE*>(out->data()), length, &length) == 0;
            t->close(h);
            return ok;
        };
        std::string first;
        std::string finished;
        const bool ok = run(mode, password, &first) && run(kCredentialTransformModeFinish, first, &finished);
        // The table is given back after both runs, whatever their outcome, because each run calls
        // through it.
        dispose(handed);
        return ok ? finished : "<failed>";
    }
    std::string Text(std::uint16_t id) {
        const auto* place = reinterpret_cast<const char*>(GetItemValue(context, FieldIdOf(id), nullptr));
        return place ? std::string(place) : "<none>";
    }
    void SetText(std::uint16_t id, const std::string& text) {
        // The buffer is zeroed, so the text is terminated as long as it is at most 255 bytes. The
        // value is handed over as the buffer's address in a 64-bit integer.
        std::vector<char> bytes(256, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        ASSERT_EQ(SetItemValue(context, FieldIdOf(id), reinterpret_cast<std::uint64_t>(bytes.data())), 1)
            << id;
    }
    // Every field of the mask and the telephone number set to a mark of its own.
    void MarkFields() {
        for (const auto& [id, item] : kFieldItems) {
            SetText(id, "old" + std::to_string(item));
        }
        SetText(FieldNumber(FieldId::vdmTelNo), "old6");
    }
    void SecureMode(const void* bytes, DWORD size) {
        ASSERT_EQ(SetPrinterDataW(printer, u"AuthenticationSecureMode", REG_BINARY,
                                  static_cast<LPBYTE>(const_cast<void*>(bytes)), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Gives an empty string when the name cannot be had. The size counts characters, not bytes.
    static std::u16string UserName() {
        WCHAR name[300] = {};
        DWORD size = 300;
        return GetUserNameW(name, &size) ? std::u16string(name) : std::u16string();
    }
    // What the library still holds open or handed out, as "connections transforms tables".
    std::string LibraryHolds() {
        auto count = [&](const char* name) {
            auto f = reinterpret_cast<DWORD (*)()>(GetProcAddress(library, name));
            return f ? std::to_string(f()) : std::string("?");
        };
        return count("VeldaOpenConnectionCount") + " " + count("VeldaOpenTransformCount") + " " +
               count("VeldaHandedOutTableCount");
    }

    // Held from SetUp to TearDown. The two function pointers below point into this library and are
    // valid only while it stays loaded.
    HMODULE library = nullptr;
    JobCredentialGetInterfaceProc get = nullptr;
    JobCredentialDisposeInterfaceProc dispose = nullptr;
};

TEST_F(CredentialBridgeTest, ReadsTheItemsOfTheMaskIntoTheirFields) {
    MarkFields();
    // Texts longer than their read are cut to it: 8 characters of the user code, 16 of the owner.
    Hold(kJcItemUserCode, u"ABCDEFGHIJKL");
    Hold(kJcItemOwnerName, u"Owner with a long name");
    EXPECT_EQ(GrFetchJobCredentialsIfEnabled(context, printer, 0), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserCode)), "ABCDEFGH");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName)), "Owner with a lon");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmJOBPassword)), "9081");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "ANN");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmDocumentName)), "Plans");
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmStoredPassword)), "7766");
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationUserName)), "ann");
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationNetworkKey)), "NetK9");
    // Without printer data the password goes through the plain transform, then the finishing one;
    // the telephone number is outside the mask.
    const std::string plain = Transformed(kCredentialTransformModePlain, "s3cret!");
    EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationPassword)), plain);
    // The two transforms turn the 7 characters of "s3cret!" into 14.
    EXPECT_EQ(plain.size(), 14u);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmTelNo)), "old6");
    EXPECT_EQ(LibraryHolds(), "0 0 0");

    // A mask of one item reads that item only.
    MarkFields();
    EXPECT_EQ(GrFetchJobCredentials(context, printer, 0, JobCredentialItems::kUserId), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "ANN");
    // The owner name was within the full mask above and was filled there; with the narrower mask
    // it keeps its mark.
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmOwnerName)), "old2");
    EXPECT_EQ(GrFetchJobCredentials(nullptr, printer, 0, kGrJobCredentialMask), 0);
}

TEST_F(CredentialBridgeTest, PrinterDataChoosesTheFirstTransform) {
    const std::string plain = Transformed(kCredentialTransformModePlain, "s3cret!");
    const std::string bound = Transformed(kCredentialTransformModeBound, "s3cret!", u"ann", u"NetK9");
    // If the two modes gave the same result, the cases below could not show which one the bridge
    // used.
    ASSERT_NE(plain, bound);
    ASSERT_NE(bound, "<failed>");
    struct Case {
        const char* what;
        std::vector<BYTE> data; // empty: no value
        std::string expected;
    };
    // The case without a value must come first, because nothing deletes the printer data between
    // cases; each later case overwrites it. 0x03 is binary 11, with bit 0 set, and 0x02 is binary
    // 10, with it clear. The last value also has bit 0 set, but it is 1 byte long instead of 4, so
    // the bit does not count.
    const Case cases[] = {
        {"no value: plain", {}, plain},
        {"bit 0 set: bound to the user name and network key", {0x03, 0, 0, 0}, bound},
        {"bit 0 clear: plain", {0x02, 0, 0, 0}, plain},
        {"not 4 bytes: plain", {0x01}, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.data.empty()) {
            SecureMode(c.data.data(), static_cast<DWORD>(c.data.size()));
        }
        MarkFields();
        EXPECT_EQ(GrFetchJobCredentialsIfEnabled(context, printer, 0), 1);
        EXPECT_EQ(Text(FieldNumber(FieldId::wdmAuthenticationPassword)), c.expected);
        EXPECT_EQ(LibraryHolds(), "0 0 0");
    }
}

TEST_F(CredentialBridgeTest, JobUserNameDecidesWhetherTheExchangeRuns) {
    // A job of the user "UNKNOWN": the thread's user is asked instead.
    const std::u16string self = UserName();
    ASSERT_FALSE(self.empty());
    // The identity is changed before the document starts so that the job is created under this
    // name, and set back afterwards so that the fallback finds a usable user.
    gryn::machine::SetProcessIdentity(u"UNKNOWN", false);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    gryn::machine::SetProcessIdentity(self, false);
    MarkFields();
    EXPECT_EQ(GrFetchJobCredentials(context, printer, job, kGrJobCredentialMask), 1);
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "ANN");

    // When the thread's user cannot be had either (a name longer than 256 characters), nothing
    // changes.
    gryn::machine::SetProcessIdentity(std::u16string(300, u'u'), false);
    MarkFields();
    EXPECT_EQ(GrFetchJobCredentials(context, printer, job, kGrJobCredentialMask), 0);
    // The refusal comes before any field is written: the user ID was filled a moment ago, was
    // marked again, and keeps "old4".
    EXPECT_EQ(Text(FieldNumber(FieldId::vdmUserID)), "old4");
    EXPECT_EQ(LibraryHolds(), "0 0 0");
    gryn::machine::ClearProcessIdentity();
    EndDocPrinter(printer);
}

TEST_F(CredentialBridgeTest, EachFailureOfTheLibraryLeavesWhatItShould) {
    // Worked out before the loop, while the library's failure switches are still off.
    const std::string plain = Transformed(kCredentialTransformModePlain, "s3cret!");
    // Four bytes with bit 0 of the first one set, which selects the bound transform.
    const BYTE secure[] = {1, 0, 0, 0};
    struct Case {
        const char* what;
        std::function<void(CredentialBridgeTest&)> arrange;
        // What GrFetchJobCredentials returns; the IfEnabled call returns 1 in each case.
        int answer;
        std::map<std::uint16_t, std::string> changed; // the fields that change, and to what
    };
    const std::map<std::uint16_t, std::string> allButPassword = {
        {FieldNumber(FieldId::vdmUserCode), "UC1234"},
        {FieldNumber(FieldId::vdmOwnerName), "Owner Ann"},
        {FieldNumber(FieldId::vdmJOBPassword), "9081"},
        {FieldNumber(FieldId::vdmUserID), "ANN"},
        {FieldNumber(FieldId::vdmDocumentName), "Plans"},
        {FieldNumber(FieldId::vdmStoredPassword), "7766"},
        {FieldNumber(FieldId::wdmAuthenticationUserName), "ann"},
        {FieldNumber(FieldId::wdmAuthenticationNetworkKey), "NetK9"},
    };
    // Takes the map by value and returns the altered copy, so calls can be nested and
    // allButPassword stays as it is. The text "<old>" removes the entry, which makes the check
    // expect the field's mark.
    auto with = [](std::map<std::uint16_t, std::string> fields, FieldId id, const std::string& text) {
        if (text == "<old>") {
            fields.erase(FieldNumber(id));
        } else {
            fields[FieldNumber(id)] = text;
        }
        return fields;
    };
    // Builds an arrange step that turns on one switch of the library.
    auto set = [](const char* key, const char* value) {
        return [key, value](CredentialBridgeTest& t) { t.machine.Set("JobCredentials", key, value); };
    };
    // The last case takes the library away.
    const Case cases[] = {
        {"no interface 517", set("Version", "516"), 0, {}},
        {"no transform interface", set("TransformVersion", "0"), 0, {}},
        {"the printer does not open", set("Fail", "Open"), 0, {}},
        {"no item can be read", set("Fail", "GetItem"), 1, {}},
        {"one item fails: the others are read", set("FailItems", "2"), 1,
         with(with(allButPassword, FieldId::vdmOwnerName, "<old>"), FieldId::wdmAuthenticationPassword,
              plain)},
        {"the transform does not open", set("Fail", "TransformOpen"), 1,
         with(allButPassword, FieldId::wdmAuthenticationPassword, "")},
        {"the transform fails", set("Fail", "Transform"), 1,
         with(allButPassword, FieldId::wdmAuthenticationPassword, "")},
        {"the bound transform's names cannot be set",
         [&](CredentialBridgeTest& t) {
             t.SecureMode(secure, sizeof secure);
             t.machine.Set("JobCredentials", "Fail", "SetParameter");
         },
         1, with(allButPassword, FieldId::wdmAuthenticationPassword, "")},
        {"the bound transform's network key cannot be read",
         [&](CredentialBridgeTest& t) {
             t.SecureMode(secure, sizeof secure);
             // Item 11 is the network key, which the bound mode needs, so one failed read touches
             // two fields: the key keeps its mark and the password is emptied.
             t.machine.Set("JobCredentials", "FailItems", "11");
         },
         1,
         with(with(allButPassword, FieldId::wdmAuthenticationNetworkKey, "<old>"),
              FieldId::wdmAuthenticationPassword, "")},
        {"a password whose result would not fit its field whole",
         [](CredentialBridgeTest& t) { t.Hold(kJcItemAuthPassword, std::u16string(97, u'p')); }, 1,
         with(allButPassword, FieldId::wdmAuthenticationPassword, "")},
        {"no library in the driver folder",
         [](CredentialBridgeTest& t) {
             // Restore does not put the file back, so this case has to stay last. The test's own
             // handle still serves the counters afterwards.
             ASSERT_TRUE(DeleteFileW((t.machine.DriverFolder() + u"VELDA64.so").c_str()));
         },
         0,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restore undoes the previous case, including the 97-character password, and must come
        // before arrange, which would otherwise have its switch cleared again.
        Restore();
        c.arrange(*this);
        MarkFields();
        EXPECT_EQ(GrFetchJobCredentialsIfEnabled(context, printer, 0), 1);
        // The fields are not marked again between the two calls, so the checks below see what both
        // left together.
        EXPECT_EQ(GrFetchJobCredentials(context, printer, 0, kGrJobCredentialMask), c.answer);
        for (const auto& [id, item] : kFieldItems) {
            const auto change = c.changed.find(id);
            // A field missing from the case's map must keep its mark. With FailItems set to 2, the
            // owner name is expected to read "old2" and the user code "UC1234".
            EXPECT_EQ(Text(id), change == c.changed.end() ? "old" + std::to_string(item) : change->second)
                << id;
        }
        // The failure paths too must close each connection and transform and give back each table.
        EXPECT_EQ(LibraryHolds(), "0 0 0");
    }
}

} // namespace
