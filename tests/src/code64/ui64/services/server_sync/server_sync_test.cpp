// The terminal-server settings synchronisation against the scripted status service: when the
// service is available, the server kinds of the common start, the full synchronisation of a new
// connection, the devmode fetch of a conversion, and the answers of a hostile service.
#include "server_sync/server_sync.h"
#include "server_sync/server_sync_binding.h"
#include "server_sync_fixture.h"

#include "printer_data/safe_paths.h"

#include "platform/winspool.h"

#include <algorithm>

using namespace gryn::ui;

namespace {

using gryn::test::ServerSyncTest;
using gryn::test::Utf8;

// The strip works in place on a buffer whose capacity is given in characters. Every terminated
// text answers 1, the empty one included, so 1 means the text was processed and not that something
// was removed.
TEST(StripPathCharacters, RemovesTheCharactersNoFolderNameMayHold) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // Removed characters leave no separator behind: \\server\GRYN loses its three backslashes and
    // joins up as serverGRYN, and C:stream becomes Cstream.
    for (const Case& c : std::vector<Case>{{u"GRYN/Office?", u"GRYNOffice"},
                                           {u"a\"*<>|\\b", u"ab"},
                                           {u"\\\\server\\GRYN", u"serverGRYN"},
                                           {u"C:stream", u"Cstream"},
                                           {u"", u""}}) {
        // std::copy brings no terminator along, so the zeroed buffer supplies it; an input must
        // stay shorter than 260 characters.
        WCHAR text[260] = {};
        std::copy(c.in.begin(), c.in.end(), text);
        EXPECT_EQ(StripPathCharacters(text, 260), 1) << Utf8(c.in);
        EXPECT_EQ(std::u16string(text), c.out) << Utf8(c.in);
    }
    // A text that fills its buffer without a terminator is left alone.
    WCHAR full[4] = {u'a', u'/', u'b', u'c'};
    EXPECT_EQ(StripPathCharacters(full, 4), 0);
    // The explicit length of 4 is needed because the array has no terminator to stop at. The slash
    // is still there, so a refused text is not stripped halfway.
    EXPECT_EQ(std::u16string(full, 4), u"a/bc");
    EXPECT_EQ(StripPathCharacters(nullptr, 4), 0);
}

// Each row rebuilds the machine's state and then asks two separate questions: whether the service
// counts as available, and whether its library can be bound. Both are asked through the context
// and again through the printer alone, and the two ways must agree.
TEST_F(ServerSyncTest, TheServiceIsAvailableOnlyOnATerminalServerWithItsSwitchAndEveryExport) {
    struct Case {
        const char* what;
        const char* terminalServer;
        DWORD flag;
        const char* library; // null: none installed
        int available;
        int bound;
    };
    // The two answers differ in both directions. With the switch off the library still binds (0,
    // 1); with an export missing the service still counts as available but the bind fails (1, 0).
    // A switch value of 2 does not count as on.
    const Case cases[] = {
        {"everything in place", "1", 1, "ZIVUVIRA", 1, 1},
        {"not a terminal server", "0", 1, "ZIVUVIRA", 0, 1},
        {"switch off", "1", 0, "ZIVUVIRA", 0, 1},
        {"switch of another value", "1", 2, "ZIVUVIRA", 0, 1},
        {"library missing", "1", 1, nullptr, 0, 0},
        {"an export missing", "1", 1, "ZIVUVIRANoDevmodeClear", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The library of the previous row would otherwise still be found by the row that installs
        // none. Removing a file that does not exist is no error here.
        std::filesystem::remove(machine.Host(systemDir + u"\\ZIVUVIRA.so"));
        std::filesystem::remove(machine.Host(systemDir + u"\\ZIVUVIRA.dll"));
        machine.Set("System", "TerminalServer", c.terminalServer);
        Switch(c.flag);
        if (c.library) {
            InstallLibrary(c.library);
        }
        EXPECT_EQ(IsServerSyncAvailable(context), c.available);
        EXPECT_EQ(IsServerSyncAvailableForPrinter(printer), c.available);
        ServiceBinding binding{};
        EXPECT_EQ(BindServiceLibrary(&binding, context), c.bound);
        // The module is held whenever a library was found, even when the bind answered 0 for a
        // missing export. Unbinding therefore has to follow a failed bind too, and it must accept
        // a binding that never got a module.
        EXPECT_EQ(binding.module != nullptr, c.library != nullptr);
        UnbindServiceLibrary(&binding);
        EXPECT_EQ(binding.module, nullptr);
        ServiceBinding alone{};
        EXPECT_EQ(BindServiceLibraryForPrinter(&alone), c.bound);
        UnbindServiceLibrary(&alone);
        // No operation reaches the service when it is not available.
        if (!c.available) {
            ClearCalls();
            // A marker value, so that a refused query can be seen to leave the caller's byte
            // untouched.
            std::uint8_t kind = 0xEE;
            EXPECT_EQ(QueryServerType(printer, u"GRYN", &kind), 0);
            EXPECT_EQ(kind, 0xEE);
            EXPECT_EQ(ClearServerSavedInformation(context), 0);
            EXPECT_EQ(CheckServerSyncMode(7, context), 0);
            EXPECT_TRUE(Calls().empty());
        }
    }
    machine.Set("System", "TerminalServer", "1");
    // The last row left a state that counts as available, so this 0 comes from the null context
    // alone.
    EXPECT_EQ(IsServerSyncAvailable(nullptr), 0);
}

TEST_F(ServerSyncTest, TheCommonStartClearsForKinds17To19AndGoesOnOnlyFor17And18) {
    ServiceAvailable();
    struct Case {
        int kind;
        int cleared;                    // ClearServerSavedInformation's answer
        std::vector<std::string> calls; // of the clear
        std::string clearedKind;        // the kind the clear call got
    };
    // Kind 19 is cleared under kind 17 and still answers 0, while kind 16 stops after the query.
    // 0x112 is 274 in the script; its low byte 0x12 is 18, so it behaves as kind 18.
    const Case cases[] = {
        {17, 1, {"VMGetServerType", "VMSaveInformationClear"}, "17"},
        {18, 1, {"VMGetServerType", "VMSaveInformationClear"}, "18"},
        {19, 0, {"VMGetServerType", "VMSaveInformationClear"}, "17"},
        {16, 0, {"VMGetServerType"}, ""},
        {0x112, 1, {"VMGetServerType", "VMSaveInformationClear"}, "18"}, // only the low byte counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Script("kind " + std::to_string(c.kind) + "\n");
        ClearCalls();
        EXPECT_EQ(ClearServerSavedInformation(context), c.cleared);
        EXPECT_EQ(CallNames(), c.calls);
        // Kind 16 records only the query, so there is no second call to read in that row.
        if (!c.clearedKind.empty()) {
            EXPECT_EQ(Calls()[1],
                      "VMSaveInformationClear\t" + Utf8(machine.Printer().name) + "\t" + c.clearedKind);
        }
        EXPECT_EQ(Calls()[0], "VMGetServerType\t" + Utf8(machine.Printer().name) + "\t520\t512");
    }
    // A failed clear fails the start.
    Script("kind 18\nfail VMSaveInformationClear 5\n");
    // Kind 18 answered 1 in the table above, so the scripted failure of the clear is what turns
    // the answer to 0.
    EXPECT_EQ(ClearServerSavedInformation(context), 0);
    EXPECT_EQ(CheckServerSyncMode(6, context), 0);
}

TEST_F(ServerSyncTest, QueryServerTypeStoresTheKindByte) {
    ServiceAvailable();
    Script("kind 17\n");
    // Four marked bytes show that exactly one is written: the first becomes 17 and its neighbour
    // keeps 0xEE.
    std::uint8_t record[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(QueryServerType(printer, u"Other printer", record), 1);
    EXPECT_EQ(record[0], 17);
    EXPECT_EQ(record[1], 0xEE);
    // The service is asked about the name passed in, not about the printer behind the handle.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"VMGetServerType\tOther printer\t520\t512"}));
    EXPECT_EQ(QueryServerType(printer, nullptr, record), 0);
    EXPECT_EQ(QueryServerType(printer, u"x", nullptr), 0);
}

TEST_F(ServerSyncTest, TheConvertFetchTakesTheDevmodeOfAServerOfKind18Only) {
    ServiceAvailable();
    const DWORD size = GetDevmodeSize();
    std::string server(size, '\0');
    for (DWORD i = 0; i < size; ++i) {
        // Multiplying by 7 gives a pattern that repeats only every 256 bytes (0, 7, 14, and so
        // on), so a shifted or shortened copy would not compare equal.
        server[i] = static_cast<char>(i * 7);
    }
    ASSERT_TRUE(machine.WriteHostFile(machine.Root() + "/server.dm", server));
    struct Case {
        const char* what;
        std::string script;
        int answer;
        int kind;
        std::vector<std::string> calls;
    };
    // The kind is reported even when the fetch answers 0. Once connected, the fetch disconnects
    // even if the size does not match, and then never asks for the devmode; after a failed connect
    // there is nothing to disconnect. A failing disconnect does not spoil a devmode already
    // fetched.
    const Case cases[] = {
        {"server",
         "kind 18\ndevmode server.dm\n",
         1,
         18,
         {"VMGetServerType", "VMPrintConfigConnectEx", "VMDevmodeSize", "VMDevmode",
          "VMPrintConfigDisConnect"}},
        {"client connection", "kind 17\ndevmode server.dm\n", 0, 17, {"VMGetServerType"}},
        {"clear-only kind", "kind 19\ndevmode server.dm\n", 0, 19, {"VMGetServerType"}},
        {"devmode of another size",
         "kind 18\ndevmode server.dm\ndevmodesize " + std::to_string(size + 4) + "\n",
         0,
         18,
         {"VMGetServerType", "VMPrintConfigConnectEx", "VMDevmodeSize", "VMPrintConfigDisConnect"}},
        {"no connection",
         "kind 18\ndevmode server.dm\nfail VMPrintConfigConnectEx 5\n",
         0,
         18,
         {"VMGetServerType", "VMPrintConfigConnectEx"}},
        {"disconnect fails",
         "kind 18\ndevmode server.dm\nfail VMPrintConfigDisConnect 5\n",
         1,
         18,
         {"VMGetServerType", "VMPrintConfigConnectEx", "VMDevmodeSize", "VMDevmode",
          "VMPrintConfigDisConnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script(c.script);
        ClearCalls();
        // The filler differs from the server's pattern, so the comparison below can hold only if
        // the devmode was really copied.
        std::string out(size, '\x55');
        std::uint8_t kind = 0;
        EXPECT_EQ(SyncServerConfigForConvert(context, out.data(), &kind), c.answer);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(CallNames(), c.calls);
        EXPECT_EQ(out == server, c.answer == 1);
    }
    Script("kind 18\ndevmode server.dm\n");
    std::string out(size, '\0');
    // The kind output is optional, whereas the devmode buffer and the context are required.
    EXPECT_EQ(SyncServerConfigForConvert(context, out.data(), nullptr), 1);
    EXPECT_EQ(SyncServerConfigForConvert(context, nullptr, nullptr), 0);
    EXPECT_EQ(SyncServerConfigForConvert(nullptr, out.data(), nullptr), 0);
}

} // namespace
