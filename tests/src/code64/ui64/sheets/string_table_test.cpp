// The value texts of the user-interface library's items, and the table of localized texts that
// the start of a document sends to the rendering library: read from the help companion library
// that the printer data names, loaded for its resources only, sent on the document's device
// context, also through the spooler's DocumentEventW with the library loaded from the driver
// folder.
#include "ui_services_fixture.h"

#include "platform/machine.h"
#include "platform/wingdi.h"
#include "platform/winmodule.h"
#include "settings/core/context.h"
#include "sheets/entry_points.h"
#include "sheets/string_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gryn::test {
namespace {

// What the device contexts of a test were sent: each escape's code and input bytes.
struct SentEscape {
    int escape;
    std::vector<BYTE> input;
    bool output;
};
std::mutex g_sentLock;
std::vector<SentEscape> g_sent;

int RecordEscape(void*, int escape, int inputBytes, const void* input, int, void* output) {
    std::lock_guard<std::mutex> guard(g_sentLock);
    const auto* bytes = static_cast<const BYTE*>(input);
    g_sent.push_back({escape, bytes ? std::vector<BYTE>(bytes, bytes + inputBytes) : std::vector<BYTE>{},
                      output != nullptr});
    return 1;
}

// The rows of a sent table.
std::vector<EscapeStringRow> Rows(const SentEscape& sent) {
    std::vector<EscapeStringRow> rows(sent.input.size() / sizeof(EscapeStringRow));
    std::memcpy(rows.data(), sent.input.data(), rows.size() * sizeof(EscapeStringRow));
    return rows;
}

const std::u16string kCompanionTexts[] = {u"Left, Centre, Right", u"Left., Centre., Right.",
                                          u"Page 1 of the help"};

class StringTableTest : public UiServicesTest {
  protected:
    void SetUp() override {
        UiServicesTest::SetUp();
        ASSERT_TRUE(machine.CopyLibrary("PRNDV1us.so", machine.DriverFolder()));
        dc = GrynCreateDeviceContext(RecordEscape, nullptr);
        ASSERT_NE(dc, nullptr);
        std::lock_guard<std::mutex> guard(g_sentLock);
        g_sent.clear();
    }
    void TearDown() override {
        DeleteDC(dc);
        UiServicesTest::TearDown();
    }
    std::vector<SentEscape> Sent() {
        std::lock_guard<std::mutex> guard(g_sentLock);
        return std::exchange(g_sent, {});
    }
    // The texts of the one table sent since the last call, checked for its layout: escape 122,
    // the three keyed rows and the end row, no output.
    std::vector<std::u16string> SentTexts() {
        const std::vector<SentEscape> sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        if (sent.size() != 1) {
            return {};
        }
        EXPECT_EQ(sent[0].escape, 122);
        EXPECT_FALSE(sent[0].output);
        EXPECT_EQ(sent[0].input.size(), 4 * 526u);
        std::vector<std::u16string> texts;
        const std::vector<EscapeStringRow> rows = Rows(sent[0]);
        const std::uint16_t keys[] = {731, 733, 735, 0};
        const std::uint16_t ids[] = {15000, 15001, 15002, 0};
        for (std::size_t i = 0; i < rows.size() && i < 4; ++i) {
            EXPECT_EQ(rows[i].key, keys[i]);
            EXPECT_EQ(rows[i].stringId, ids[i]);
            if (i < 3) {
                texts.emplace_back(rows[i].text);
            } else {
                EXPECT_EQ(rows[i].text[0], 0);
            }
        }
        return texts;
    }
    static std::vector<std::u16string> Empty() { return {u"", u"", u""}; }

    HDC dc = nullptr;
};

TEST_F(StringTableTest, TheStartOfADocumentSendsTheCompanionsTextsOrEmptyOnes) {
    // Without "HelpFileName" the three texts are empty, and the table is still sent.
    SendStringTable(printer, dc);
    EXPECT_EQ(SentTexts(), Empty());

    SetDataText(u"HelpFileName", u"PRNDV1us.chm");
    EXPECT_EQ(DocumentEvent(printer, dc, 5, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(SentTexts(),
              std::vector<std::u16string>(std::begin(kCompanionTexts), std::end(kCompanionTexts)));
    EXPECT_EQ(GetModuleHandleW(u"PRNDV1us.dll"), nullptr) << "freed after the table was sent";
    // Only the start of a document sends it.
    for (int event : {1, 2, 6, 13}) {
        DocumentEvent(printer, dc, event, 0, nullptr, 0, nullptr);
    }
    EXPECT_TRUE(Sent().empty());

    // A name whose library is missing, or one with another extension: "dll" replaces it.
    SetDataText(u"HelpFileName", u"PRNDV1gm.chm");
    SendStringTable(printer, dc);
    EXPECT_EQ(SentTexts(), Empty());
    SetDataText(u"HelpFileName", u"PRNDV1us");
    SendStringTable(printer, dc);
    EXPECT_EQ(SentTexts()[0], kCompanionTexts[0]);
}

TEST_F(StringTableTest, ANameThatIsNoBareFileNameLoadsNothing) {
    // Each hostile name would find a library if it were followed.
    const std::u16string driver = machine.DriverFolder();
    ASSERT_TRUE(machine.CopyLibrary("PRNDV1us.so", u"C:\\Windows\\system32\\spool\\drivers\\x64\\"));
    ASSERT_TRUE(machine.CopyLibrary("PRNDV1us.so", u"C:\\"));
    ASSERT_TRUE(machine.CopyLibrary("PRNDV1us.so", driver + u"a\\"));
    const std::u16string names[] = {
        u"..\\PRNDV1us.chm", u"C:\\PRNDV1us.chm",
        u"C:PRNDV1us.chm",   u"a/PRNDV1us.chm",
        u"a\\PRNDV1us.chm",  u"\\\\server\\share\\PRNDV1us.chm",
        u"..PRNDV1us.chm",   std::u16string(257, u'x') + u".chm",
    };
    for (const std::u16string& name : names) {
        SetDataText(u"HelpFileName", name);
        HMODULE slot = nullptr;
        EXPECT_EQ(LoadHelpCompanionLibrary(printer, &slot), nullptr) << Utf8(name);
        EXPECT_EQ(slot, nullptr);
        SendStringTable(printer, dc);
        EXPECT_EQ(SentTexts(), Empty()) << Utf8(name);
    }
    // A name of 260 characters is taken; the path it makes is too long for a path buffer.
    SetDataText(u"HelpFileName", std::u16string(256, u'x') + u".chm");
    HMODULE slot = nullptr;
    EXPECT_EQ(LoadHelpCompanionLibrary(printer, &slot), nullptr);
}

TEST_F(StringTableTest, TheCompanionIsLoadedForItsResourcesOnlyAndOnceASlot) {
    SetDataText(u"HelpFileName", u"PRNDV1us.chm");
    HMODULE slot = nullptr;
    const HMODULE module = LoadHelpCompanionLibrary(printer, &slot);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(slot, module);
    EXPECT_EQ(LoadHelpCompanionLibrary(printer, &slot), module) << "the slot's module is kept";
    EXPECT_EQ(GetProcAddress(module, "GrynGetResourceTable"), nullptr) << "no code of it is handed out";
    WCHAR text[8] = {};
    EXPECT_EQ(LoadHelpCompanionString(printer, &slot, 15002, text, 8), 7);
    EXPECT_EQ(std::u16string(text), u"Page 1 ");
    EXPECT_EQ(LoadHelpCompanionString(printer, &slot, 15003, text, 8), 0);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(LoadHelpCompanionString(printer, nullptr, 15000, text, 8), 0) << "no slot, no library";
    FreeLibrary(module);
}

TEST_F(StringTableTest, DocumentsStartedAtOnceEachSendAWholeTable) {
    SetDataText(u"HelpFileName", u"PRNDV1us.chm");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([this] {
            for (int n = 0; n < 10; ++n) {
                SendStringTable(printer, dc);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const std::vector<SentEscape> sent = Sent();
    ASSERT_EQ(sent.size(), 40u);
    for (const SentEscape& s : sent) {
        const std::vector<EscapeStringRow> rows = Rows(s);
        ASSERT_EQ(rows.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(std::u16string(rows[i].text), kCompanionTexts[i]);
        }
    }
}

// The spooler's road: DocumentEventW loads the printer's configuration library from the driver
// folder, whose start of a document sends the table on the device context.
TEST_F(StringTableTest, TheSpoolersDocumentEventReachesTheLoadedLibrary) {
    ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
    SetDataText(u"HelpFileName", u"PRNDV1us.chm");
    EXPECT_EQ(DocumentEventW(printer, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_SUCCESS);
    EXPECT_EQ(SentTexts(),
              std::vector<std::u16string>(std::begin(kCompanionTexts), std::end(kCompanionTexts)));
    EXPECT_EQ(DocumentEventW(printer, dc, 3, 0, nullptr, 0, nullptr), DOCUMENTEVENT_UNSUPPORTED);
    EXPECT_EQ(DocumentEventW(nullptr, dc, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE);
    EXPECT_TRUE(Sent().empty());
}

// ItemValueText is the settings core's decoration (tested there case by case); through the
// user-interface library's name: user sizes with the unit, the decimal comma, the tray's
// clamp, the unit swap, and the size ranges on the user-size page and elsewhere.
TEST_F(StringTableTest, ItemValueTextDecoratesTheLoadedText) {
    struct Case {
        const char* what;
        bool german;
        std::uint32_t unit;
        std::int32_t width;
        std::int32_t length;
        std::uint32_t page;
        std::uint32_t id;
        std::u16string loaded;
        std::u16string expected;
    };
    const Case cases[] = {
        {"user size in mm", false, 0, 9920, 14030, 0, 109, u"User 1", u"A(210.0 x 297.0 mm)"},
        {"decimal comma", true, 0, 9920, 14030, 0, 109, u"User 1", u"A(210,0 x 297,0 mm)"},
        {"clamped to the tray", false, 0, 10, 99999, 0, 109, u"User 1", u"A(100.1 x 593.8 mm)"},
        {"in inches", false, 1, 9920, 14030, 0, 109, u"User 1", u"A(8.27 x 11.70 inch)"},
        {"unit swap", false, 1, 9920, 14030, 0, 153, u" mm", u" inch"},
        {"range on the user-size page", false, 0, 0, 0, 1017, 13275, u"(%s - %s)", u"(100.1 - 431.8)"},
        {"range elsewhere", false, 0, 0, 0, 1041 + 1, 13275, u"(%s - %s)", u"(0 - 0)"},
        {"range elsewhere in inches", false, 1, 0, 0, 0, 13276, u"%s to %s", u"0.00 to 0.00"},
        {"a printf format stays text", false, 0, 0, 0, 1017, 13275, u"%d %n", u"%d %n"},
        {"no row", false, 0, 0, 0, 0, 48, u"Letter", u"Letter"},
    };
    for (const Case& c : cases) {
        SetDataText(u"HelpFileName", c.german ? u"PRNDV1gm.chm" : u"PRNDV1us.chm");
        SettingsContext* context =
            CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
        ASSERT_NE(context, nullptr);
        SetItemValue(context, FieldId::vdmDspUnit, c.unit);
        FreeSizeRecord& record = context->work->freeSizes[0];
        record = FreeSizeRecord{};
        std::strncpy(record.name, "A", sizeof record.name);
        record.width = c.width;
        record.length = c.length;
        record.tray = 4;
        record.orientation = 1;
        context->currentPage = c.page;
        SetItemValue(context, FieldId::wdmFreeSizeTray, 4);
        SetItemValue(context, FieldId::wdmFreeSizeOrient, 1);
        WCHAR text[64] = {};
        std::copy(c.loaded.begin(), c.loaded.end(), text);
        ItemValueText(context, c.id, text, std::size(text));
        EXPECT_EQ(std::u16string(text), c.expected) << c.what;
        DestroyContextEx(context, ReleaseType::kDestroy);
    }
}

} // namespace
} // namespace gryn::test
