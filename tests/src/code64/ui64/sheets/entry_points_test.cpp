// The entry points of the user-interface library: document properties without a sheet, the
// check of a context's settings image, the printer's properties with its write probe, the sheet
// callbacks under a stand-in common UI, and the document events.
#include "ui_services_fixture.h"

#include "settings/core/image.h"
#include "sheets/entry_points.h"
#include "sheets/sheet_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace gryn::test {
namespace {

// 1236 bytes are the 220 public bytes of DEVMODEW plus 1016 private ones. The size queries, the
// written records and the settings image are all held to this one sum.
constexpr LONG kDevmodeBytes = 1236;
constexpr DWORD kPublicBytes = 220;

// A devmode buffer of exactly the bytes its header claims, so that a read past them is caught.
std::vector<BYTE> DevmodeBuffer(std::size_t bytes) {
    return std::vector<BYTE>(bytes, 0);
}

// The view borrows the vector's bytes, so it lasts only until the vector is resized or destroyed.
// The smallest buffer used here, 76 bytes, ends right after dmFields: dmSize lies at 68,
// dmDriverExtra at 70 and dmFields at 72 to 75.
DEVMODEW* AsDevmode(std::vector<BYTE>& buffer) {
    return reinterpret_cast<DEVMODEW*>(buffer.data());
}

class EntryPointsTest : public UiServicesTest {
  protected:
    void TearDown() override {
        SetCommonPropertySheetUIForTests(nullptr);
        UiServicesTest::TearDown();
    }
    // Drops const only to fit the LPWSTR parameter. The pointer refers to the machine's own string
    // and must not be kept beyond a change of the printer's name.
    LPWSTR Name() { return const_cast<LPWSTR>(machine.Printer().name.c_str()); }
    // The printer's devmode written out by document properties without a sheet (DM_COPY).
    std::vector<BYTE> CopiedDevmode(DEVMODEW* input = nullptr, DWORD mode = kDmCopy) {
        std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
        // EXPECT is used because an ASSERT cannot return from a function with a result. On a
        // failure the caller still gets the buffer, and its own checks then run on it.
        EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), input, mode), IDOK);
        return out;
    }
};

TEST_F(EntryPointsTest, WithoutModeOrOutputTheDevmodeSizeIsAnswered) {
    std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
    EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr, 0), kDevmodeBytes);
    // DM_COPY with a null output is a size query as well: the missing buffer decides, not the
    // mode.
    EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), nullptr, nullptr, kDmCopy), kDevmodeBytes);
    EXPECT_EQ(AdvancedDocumentProperties(nullptr, printer, Name(), nullptr, nullptr), kDevmodeBytes);
    EXPECT_EQ(out, DevmodeBuffer(kDevmodeBytes)) << "nothing written";

    // The header leaves fMode and the devmode pointers at zero, so this is the same size query by
    // way of the sheet callback. The answer comes back twice, as the result and in cbOut.
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    EXPECT_EQ(DocumentPropertySheets(nullptr, reinterpret_cast<LONG_PTR>(&header)), kDevmodeBytes);
    EXPECT_EQ(header.cbOut, static_cast<DWORD>(kDevmodeBytes));
    EXPECT_EQ(DocumentPropertySheets(nullptr, 0), -1);
}

TEST_F(EntryPointsTest, ModifyWithoutInputWritesTheStoredSettingsAndAnInputIsMerged) {
    // DM_MODIFY with no input devmode: the output comes from the stored and default settings.
    std::vector<BYTE> stored = CopiedDevmode(nullptr, kDmCopy | kDmModify);
    // This view into stored is read again at the end of the test, so stored must stay unchanged.
    // The edits below are made on a copy.
    const DEVMODEW* out = AsDevmode(stored);
    EXPECT_EQ(out->dmSize, kPublicBytes);
    EXPECT_EQ(out->dmSize + out->dmDriverExtra, static_cast<DWORD>(kDevmodeBytes));
    // The private part starts directly behind the public one, at offset 220, with these four
    // characters.
    EXPECT_EQ(std::memcmp(stored.data() + kPublicBytes, "GRYN", 4), 0);
    EXPECT_EQ(stored, CopiedDevmode()) << "DM_COPY alone writes the same settings";

    // The caller's devmode is merged with DM_MODIFY, and ignored without it.
    std::vector<BYTE> input = stored;
    AsDevmode(input)->u1.s1.dmCopies = 3;
    // The value alone is not enough in a devmode: dmFields tells which members are meant, so the
    // bit is set together with the count.
    AsDevmode(input)->dmFields |= DM_COPIES;
    std::vector<BYTE> modified = CopiedDevmode(AsDevmode(input), kDmCopy | kDmModify);
    EXPECT_EQ(AsDevmode(modified)->u1.s1.dmCopies, 3);
    // The very same input goes in with only DM_COPY. The copies must equal those of the first
    // output, which shows that the mode and not the pointer lets the input in.
    std::vector<BYTE> unmodified = CopiedDevmode(AsDevmode(input), kDmCopy);
    EXPECT_EQ(AsDevmode(unmodified)->u1.s1.dmCopies, out->u1.s1.dmCopies);
}

TEST_F(EntryPointsTest, AnImpossibleInputDevmodeFailsAndIsNotReadPastItsHeader) {
    struct Case {
        const char* what;
        WORD size;
        WORD extra;
        std::size_t bufferBytes;
        LONG answer;
    };
    // The sizes are claims that the buffer does not back. In the row with extra 0xFFFF the header
    // claims 220 + 65535 = 65755 bytes while 220 exist, and the call must still succeed from the
    // public part.
    const Case cases[] = {
        {"size 0", 0, 0, 76, -1},
        {"size below the header", 40, 0, 76, -1},
        {"size above the public record", 0xFFFF, 0, 220, -1},
        // A private part longer than the driver's is not read: only the public part is offered.
        {"extra beyond the driver's private part", 220, 0xFFFF, 220, IDOK},
        {"public part only", 220, 0, 220, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> input = DevmodeBuffer(c.bufferBytes);
        AsDevmode(input)->dmSize = c.size;
        AsDevmode(input)->dmDriverExtra = c.extra;
        std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
        EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), AsDevmode(input),
                                     kDmCopy | kDmModify),
                  c.answer);
        // The output began as zeros, so comparing it with a fresh buffer shows that a refused
        // input leaves no partly written devmode behind.
        if (c.answer < 0) {
            EXPECT_EQ(out, DevmodeBuffer(kDevmodeBytes)) << "nothing written on failure";
        }
    }
}

TEST_F(EntryPointsTest, AForeignOrResizedImageStartsFromDefaultsAndAnOlderOneIsUpgraded) {
    // This points at the context's live image, not at a copy: edits made through it are what the
    // check sees. The test also reads results through the same pointer after the check.
    BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
    auto* devmode = reinterpret_cast<DEVMODEW*>(image);
    const std::int16_t defaultCopies = devmode->u1.s1.dmCopies;
    auto readKey = [&] {
        std::uint32_t key = 0;
        // Copied with memcpy because the key lies at a byte offset in the private part, where a
        // direct read as a 32-bit number could be misaligned.
        std::memcpy(&key, image + kPublicBytes + kPrivVersionKey, 4);
        return key;
    };
    const std::uint32_t current = readKey();
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas of the table capture nothing and get
        // the image as their argument.
        void (*damage)(BYTE* image);
        bool keepsSettings;
    };
    const Case cases[] = {
        {"wrong extra", [](BYTE* b) { reinterpret_cast<DEVMODEW*>(b)->dmDriverExtra = 100; }, false},
        {"another model", [](BYTE* b) { b[kPublicBytes + kPrivModelId] ^= 0x5A; }, false},
        {"current image", [](BYTE*) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 7 marks the settings in use. After the check it is still there only if the image was
        // kept; if the image was rebuilt, the count taken at the start is back.
        devmode->u1.s1.dmCopies = 7;
        c.damage(image);
        ASSERT_EQ(CheckSheetSettingsImage(context), 1);
        // This holds for the damaged rows too. In the first row the extra size was set to 100 and
        // has to be back at 1016, which also gives the next row a whole image to start from.
        EXPECT_EQ(devmode->dmSize + devmode->dmDriverExtra, static_cast<DWORD>(kDevmodeBytes));
        EXPECT_EQ(devmode->u1.s1.dmCopies, c.keepsSettings ? 7 : defaultCopies);
    }
    // The last two decimal digits are the minor version. With a key of 305, one less is 304 and
    // the hundreds stay the same; with 300 it would be 299, a different case, so the block is
    // skipped then.
    if (current % 100 > 0) {
        // An older minor version of this model keeps its settings and is brought forward.
        devmode->u1.s1.dmCopies = 5;
        const std::uint32_t older = current - 1;
        std::memcpy(image + kPublicBytes + kPrivVersionKey, &older, 4);
        ASSERT_EQ(CheckSheetSettingsImage(context), 1);
        EXPECT_EQ(devmode->u1.s1.dmCopies, 5);
        // Keeping the copies is only half of the upgrade: the key in the image must also have been
        // raised to the current one.
        EXPECT_EQ(readKey(), current);
    }
    EXPECT_EQ(CheckSheetSettingsImage(nullptr), 0);
}

// What the stand-in common UI saw of the last sheet it ran.
struct SheetRun {
    WORD headerFlags = 0;
    // The 0xFF here and in the next field is neither of the expected answers 0 and 1, so a run
    // that never recorded them cannot pass by accident.
    BYTE noPermissionWork = 0xFF;
    std::uint32_t deviceWritable = 0xFF;
    LONG initAnswer = 0;
    LONG iconAnswer = 0;
    PROPSHEETUI_INFO_HEADER infoHeader{};
    bool apply = false;
    ULONG_PTR result = 0;
    int pagesOffered = 0;
};
SheetRun g_run;

// Takes the place of the common UI's page function. It only counts the pages and answers 1, a
// nonzero handle, so that the sheet code sees the page as added; other functions get 0.
LONG_PTR CollectPages(HANDLE, UINT function, LONG_PTR, LONG_PTR) {
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
        ++g_run.pagesOffered;
        return 1;
    }
    return 0;
}

// Runs the sheet as the common UI does: INIT, the header, the icon, an optional apply, DESTROY.
LONG FakeCommonUi(HWND, PFNPROPSHEETUI callback, LONG_PTR lParam, LPDWORD result) {
    g_run.headerFlags = reinterpret_cast<DEVICEPROPERTYHEADER*>(lParam)->Flags;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.hComPropSheet = reinterpret_cast<HANDLE>(0x1234);
    info.pfnComPropSheet = CollectPages;
    info.lParamInit = lParam;
    info.Reason = PROPSHEETUI_REASON_INIT;
    g_run.initAnswer = callback(&info, 0);
    // After a refused INIT there is no context to look at, so the run ends before UserData is used
    // and without a DESTROY call.
    if (g_run.initAnswer < 0) {
        return -1;
    }
    auto* context = reinterpret_cast<SettingsContext*>(info.UserData);
    g_run.noPermissionWork = static_cast<BYTE>(GetWorkField711(context));
    g_run.deviceWritable = ContextSheetState(context)->deviceWritable;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    g_run.infoHeader.cbSize = sizeof g_run.infoHeader;
    callback(&info, reinterpret_cast<LONG_PTR>(&g_run.infoHeader));
    info.Reason = PROPSHEETUI_REASON_GET_ICON;
    g_run.iconAnswer = callback(&info, 0);
    // Marks the sheet as applied, as pressing OK would. It has to happen before DESTROY, since the
    // context is not touched after that call and the result is read right behind it.
    if (g_run.apply) {
        ContextSheetState(context)->pageApplied = 1;
    }
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    callback(&info, 0);
    g_run.result = info.Result;
    *result = static_cast<DWORD>(info.Result);
    return 1;
}

TEST_F(EntryPointsTest, PrinterPropertiesOpensTheSheetsWithoutPermissionWhenTheProbeIsRefused) {
    SetCommonPropertySheetUIForTests(FakeCommonUi);
    struct Case {
        const char* what;
        bool refused;
        bool apply;
        BOOL answer;
    };
    // The first two rows differ only in apply, and the answer changes with it: being refused does
    // not by itself make the call fail.
    const Case cases[] = {
        {"refused, cancelled", true, false, FALSE},
        {"refused, OK", true, true, TRUE},
        {"allowed, OK", false, true, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsAdministrator(true);
        // The user is an administrator in all rows, so this value alone decides whether the write
        // probe succeeds.
        machine.Set("PrinterAccess " + Utf8(machine.Printer().name), "DataWrite", c.refused ? "0" : "1");
        g_run = SheetRun{};
        g_run.apply = c.apply;
        // The counter is cleared right before the call, so that calls of the earlier rows cannot
        // satisfy the check for new ones below.
        GrynResetSetPrinterCalls();
        EXPECT_EQ(PrinterPropertiesBody(nullptr, printer), c.answer);
        EXPECT_EQ(g_run.initAnswer, 1);
        // A refusal is followed through three places: the flag in the sheet's header, the
        // context's work field and the device's writable state.
        EXPECT_EQ((g_run.headerFlags & DPS_NOPERMISSION) != 0, c.refused);
        EXPECT_EQ(g_run.noPermissionWork, c.refused ? 1 : 0);
        EXPECT_EQ(g_run.deviceWritable, c.refused ? 0u : 1u);
        EXPECT_EQ(g_run.iconAnswer, -1);
        EXPECT_EQ(g_run.infoHeader.Flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
        EXPECT_EQ(g_run.infoHeader.IconID, 64082u);
        EXPECT_GT(GrynSetPrinterCalls(), 0u) << "the directory data is published again";
        // The probe leaves its value only where writing is allowed. The allowed row comes last, so
        // nothing it stored can show up in a refused one.
        EXPECT_EQ(Data(u"Permission") != "<missing>", !c.refused);
    }
}

// What the stand-in common UI saw of the last document sheet.
struct DocumentRun {
    // As in SheetRun, 0xFF marks a byte that was never recorded; the expected values are 0 to 2.
    bool apply = false;
    LONG initAnswer = 0;
    BYTE callSource = 0xFF;
    BYTE osKind = 0xFF;
    int pages = 0;
};
DocumentRun g_document;

// The shorter run for document sheets: INIT, a look at the context's work bytes, an optional apply
// and DESTROY, with no request for the header or the icon.
LONG FakeDocumentUi(HWND, PFNPROPSHEETUI callback, LONG_PTR lParam, LPDWORD result) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.hComPropSheet = reinterpret_cast<HANDLE>(0x1234);
    info.pfnComPropSheet = CollectPages;
    info.lParamInit = lParam;
    info.Reason = PROPSHEETUI_REASON_INIT;
    g_run.pagesOffered = 0;
    g_document.initAnswer = callback(&info, 0);
    if (g_document.initAnswer < 0) {
        return -1;
    }
    auto* context = reinterpret_cast<SettingsContext*>(info.UserData);
    g_document.callSource = static_cast<BYTE>(GetContextWorkByte(context, FieldId::vdmCallSrc));
    g_document.osKind = static_cast<BYTE>(GetContextWorkByte(context, FieldId::vdmOSKind));
    if (g_document.apply) {
        ContextSheetState(context)->pageApplied = 1;
    }
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    callback(&info, 0);
    *result = static_cast<DWORD>(info.Result);
    return 1;
}

TEST_F(EntryPointsTest, TheDocumentSheetWritesTheOutputOnOkAndNothingOnCancel) {
    SetCommonPropertySheetUIForTests(FakeDocumentUi);
    struct Case {
        const char* what;
        bool apply;
        LONG answer;
    };
    for (const Case& c : {Case{"OK", true, IDOK}, Case{"Cancel", false, IDCANCEL}}) {
        SCOPED_TRACE(c.what);
        g_document = DocumentRun{};
        g_document.apply = c.apply;
        std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
        EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr, kDmPrompt | kDmCopy),
                  c.answer);
        // Makes sure that the sheet really started; an IDCANCEL could otherwise come from a sheet
        // that never opened.
        EXPECT_EQ(g_document.initAnswer, 1);
        // The buffer starts as zeros, so a dmSize of 0 after Cancel means that the record was not
        // written.
        EXPECT_EQ(AsDevmode(out)->dmSize, c.apply ? kPublicBytes : 0u);
    }
}

TEST_F(EntryPointsTest, TheCallersSourceSettingFollowsTheSystemAndTheHostProcess) {
    SetCommonPropertySheetUIForTests(FakeDocumentUi);
    struct Case {
        const char* what;
        const char* major;
        const char* servicePack;
        const char* image;
        DWORD mode;
        BYTE callSource;
        BYTE osKind;
    };
    // With version 10 the user-default bit alone gives the source 1. Before SP4 of version 5 it is
    // 1 even without the bit. From SP4 on the bit is not enough: explorer.exe keeps 1 and app.exe
    // gets 0. Version 4 is the only row with the system kind 1.
    const Case cases[] = {
        {"user defaults", "10", "0", "", kDmUserDefault, 1, 2},
        {"no user defaults", "10", "0", "", 0, 0, 2},
        {"Windows 2000 before SP4", "5", "3", "", 0, 1, 2},
        {"Windows 2000 SP4 in the shell", "5", "4", "C:\\Windows\\explorer.exe", kDmUserDefault, 1, 2},
        {"Windows 2000 SP4 in an application", "5", "4", "C:\\Program Files\\app.exe", kDmUserDefault, 0, 2},
        {"Windows NT 4", "4", "6", "", kDmUserDefault, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four settings are written again in each pass, so no row inherits a version or a
        // process path from the one before.
        machine.Set("System", "MajorVersion", c.major);
        machine.Set("System", "MinorVersion", "0");
        machine.Set("System", "ServicePackMajor", c.servicePack);
        machine.Set("Process", "ImagePath", c.image);
        g_document = DocumentRun{};
        std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
        // Nothing is applied in these runs, hence IDCANCEL. The bytes of interest were recorded
        // during the run, before the sheet was destroyed.
        EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr, kDmPrompt | c.mode),
                  IDCANCEL);
        EXPECT_EQ(g_document.callSource, c.callSource);
        EXPECT_EQ(g_document.osKind, c.osKind);
    }
}

TEST_F(EntryPointsTest, WithoutTheCommonUiTheSheetsAnswerFailure) {
    // No common printer UI on this machine: neither the probe's value nor an unset result leaks.
    std::error_code ec;
    ASSERT_TRUE(std::filesystem::remove(machine.Host(u"C:\\Windows\\system32\\compstui.so"), ec))
        << ec.message();
    AsAdministrator(true);
    EXPECT_EQ(PrinterPropertiesBody(nullptr, printer), FALSE);
    std::vector<BYTE> out = DevmodeBuffer(kDevmodeBytes);
    EXPECT_EQ(RunDocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr, kDmPrompt | kDmCopy),
              -1);
    EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr, kDmPrompt | kDmCopy), -1);
    // This entry point reports the failure as 0, where the two calls above answer -1.
    EXPECT_EQ(AdvancedDocumentProperties(nullptr, printer, Name(), AsDevmode(out), nullptr), 0);
    EXPECT_EQ(out, DevmodeBuffer(kDevmodeBytes));
}

TEST_F(EntryPointsTest, SheetCallbacksRefuseMissingRecords) {
    EXPECT_EQ(DevicePropertySheets(nullptr, 0), -1);
    PROPSHEETUI_INFO info{};
    info.Reason = PROPSHEETUI_REASON_INIT;
    EXPECT_EQ(DevicePropertySheets(&info, 0), -1) << "no header";
    DEVICEPROPERTYHEADER header{};
    header.hPrinter = printer;
    // Now the header and the printer are present, so what is left to refuse is the empty UserData:
    // INIT never succeeded on this record.
    info.lParamInit = reinterpret_cast<LONG_PTR>(&header);
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(DevicePropertySheets(&info, 0), -1) << "no context in UserData";
}

TEST_F(EntryPointsTest, DocumentEventsAnswerByTheLowWordOfTheCode) {
    struct Case {
        int event;
        int answer;
    };
    // The last two rows carry a high word: 0x10005 has the low word 5 and answers 1 like event 5,
    // while 0x10003 has the low word 3 and answers 0.
    const Case cases[] = {{1, 1}, {2, 1}, {5, 1},  {6, 1},  {13, 1},      {0, 0},      {3, 0},
                          {4, 0}, {7, 0}, {12, 0}, {14, 0}, {0x10005, 1}, {0x10003, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DocumentEvent(printer, nullptr, c.event, 0, nullptr, 0, nullptr), c.answer) << c.event;
    }
}

} // namespace
} // namespace gryn::test
