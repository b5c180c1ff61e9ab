// The job check, the driver upgrade and the printer events of the user-interface library: their
// answers, the printer opens they fall back through, the install they run and under which
// identity each file is written.
#include "ui_services_fixture.h"

#include "contexts/environment_ui.h"
#include "install/batch_install.h"
#include "sheets/entry_points.h"
#include "sheets/forms.h"
#include "sheets/printer_events.h"

#include "platform/machine.h"
#include "settings/core/environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace gryn::test {
namespace {

// Length of the buffer PrinterDevmode fills. The job check cuts its shorter devmodes out of one
// this long, so no case may ask for more bytes than this.
constexpr std::size_t kDevmodeBytes = 1236;

// A file write as the platform saw it: the path, the identity in force and whether an install was
// in progress on the writing thread.
struct Write {
    // Empty when the platform reports a write without a path.
    std::u16string path;
    DWORD identity;
    bool installing;
};

// The data pointer must be the vector handed to GrynSetFileWriteObserver. Identity and install
// state are sampled here, during the write, because both are back to normal by the time the event
// returns.
void RecordWrite(LPCWSTR path, void* data) {
    static_cast<std::vector<Write>*>(data)->push_back(
        {path ? std::u16string(path) : std::u16string(), GrynPrinterIdentity(), InstallInProgress()});
}

// Compares one UTF-16 unit at a time after upper-casing, so a path matches however its case was
// spelled. An empty prefix matches every text; the length test keeps text[i] in range.
bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (GrynCharUpperW(text[i]) != GrynCharUpperW(prefix[i])) {
            return false;
        }
    }
    return true;
}

// Runs the call with the nth allocation failing (1 the first), for n = 1, 2, ... until the call
// makes no allocation that fails; each answer goes to check(n, answer). Answers the answer of the
// call in which nothing failed.
template <class Call, class Check> BOOL SweepAllocationFailures(Call call, Check check) {
    // The upper bound turns a call that keeps allocating into a test failure instead of an endless
    // loop.
    for (DWORD n = 1; n < 100000; ++n) {
        GrynFailGlobalAllocAt(n);
        const BOOL answer = call();
        // An allocation failure still armed was not reached by the call.
        HGLOBAL probe = GlobalAlloc(GPTR, 1);
        // Disarmed before check runs, so the allocations made by the check itself cannot fail.
        GrynFailGlobalAllocAt(0);
        // With a call that makes three allocations, n = 1 to 3 fail inside it and the probe
        // succeeds. At n = 4 the probe is the fourth allocation and comes back null, so the call
        // ran undisturbed. That last answer is returned and not passed to check.
        if (!probe) {
            return answer;
        }
        GlobalFree(probe);
        check(n, answer);
    }
    ADD_FAILURE() << "the call never ran out of allocations";
    return FALSE;
}

// On a terminal server, where the user's INI and the shared INI lie in folders of their own and
// the install stamps are written.
class PrinterEventsTest : public UiServicesTest {
  protected:
    void SetUp() override {
        // The engine asks once per process whether it runs on a terminal server.
        machine.Set("System", "TerminalServer", "1");
        // Has to follow the change of the setting and precede the base set-up, otherwise an answer
        // cached by an earlier test would decide where the INI files lie.
        ResetEnvironmentForTests();
        UiServicesTest::SetUp();
        const std::u16string shared = IniOf(printer, 0);
        // Shows that the terminal-server setting took effect. The tests tell a user's write from a
        // shared one by its path alone, which needs two different folders.
        ASSERT_NE(FolderOf(IniOf(printer, 1)), FolderOf(shared));
        CreateDirectoryW(FolderOf(shared).c_str(), nullptr);
        CreateDirectoryW(FolderOf(IniOf(printer, 1)).c_str(), nullptr);
    }
    // Runs even after a failed assertion, so a test that stops halfway cannot leave its observer,
    // refusals, armed allocation failure or identity to the next one. The terminal-server answer
    // is reset last, after the base fixture has finished with it.
    void TearDown() override {
        GrynSetFileWriteObserver(nullptr, nullptr);
        GrynRefusePrinterAccess(0);
        GrynFailGlobalAllocAt(0);
        GrynResetPrinterIdentity();
        UiServicesTest::TearDown();
        machine.Set("System", "TerminalServer", "0");
        ResetEnvironmentForTests();
    }
    // The cast only satisfies parameters declared as LPWSTR. The text stays with the machine's
    // printer record and is not the caller's to free.
    LPWSTR Name() { return const_cast<LPWSTR>(machine.Printer().name.c_str()); }
    // The printer's devmode as document properties write it.
    std::vector<BYTE> PrinterDevmode() {
        std::vector<BYTE> out(kDevmodeBytes, 0);
        // EXPECT and not ASSERT, because a fatal assertion can only stand in a function returning
        // void. On failure the caller still gets a buffer of full length.
        EXPECT_EQ(DocumentProperties(nullptr, printer, Name(), reinterpret_cast<DEVMODEW*>(out.data()),
                                     nullptr, kDmCopy),
                  IDOK);
        return out;
    }
    // The INI of the given kind (1 the user's, 0 the shared one) of a printer handle.
    static std::u16string IniOf(HANDLE handle, int kind) {
        // Zeroed first, so a lookup that writes nothing yields an empty path and not stray
        // characters.
        WCHAR path[260] = {};
        GetSettingsIniPath(path, 260, kind, handle, nullptr);
        return path;
    }
    // Gives the folder without its trailing backslash: "C:\a\b.ini" becomes "C:\a". A path with no
    // backslash comes back whole, since rfind then answers npos.
    static std::u16string FolderOf(const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); }
    // Runs an event with the file writes recorded.
    BOOL RecordedEvent(const std::u16string& name, int event, std::vector<Write>* writes) {
        // The platform keeps a plain pointer to the vector, so the observer is removed again
        // before returning. INI writes a test makes before or after the event are therefore not
        // recorded. Entries are appended; the vector is not cleared here.
        GrynSetFileWriteObserver(RecordWrite, writes);
        const BOOL answer = PrinterEventBody(const_cast<LPWSTR>(name.c_str()), event, 0, 0);
        GrynSetFileWriteObserver(nullptr, nullptr);
        return answer;
    }
};

TEST_F(PrinterEventsTest, TheJobCheckAnswersAndWritesBackAFormNamedByTheDevmode) {
    DWORD formCount = 0;
    BYTE* formBlock = EnumFormsOfPrinter(printer, &formCount);
    ASSERT_NE(formBlock, nullptr);
    // With two or more forms the last one has number 2 or higher, which differs from the paper
    // size of 1 that the form-name case starts with. A missing write-back therefore shows.
    ASSERT_GE(formCount, 2u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(formBlock);
    const DWORD lastForm = formCount - 1;
    // Copied while the block is still there, as pName points into the memory released on the next
    // line.
    const std::u16string lastName = forms[lastForm].pName;
    delete[] formBlock;

    struct Case {
        const char* what;
        // Works on the full-length devmode before it is cut to bufferBytes, so a shape may touch
        // any field.
        void (*shape)(DEVMODEW* devmode, const std::u16string& form);
        std::size_t bufferBytes; // the bytes the job's devmode really has
        BOOL answer;
        int paperSize; // dmPaperSize afterwards; 0: the devmode is left as it was
    };
    const Case cases[] = {
        {"a paper size that matches no form",
         [](DEVMODEW* d, const std::u16string&) {
             d->dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
             d->u1.s1.dmPaperWidth = 1234;
             d->u1.s1.dmPaperLength = 2345;
         },
         kDevmodeBytes, TRUE, 0},
        {"a form named by DM_FORMNAME",
         [](DEVMODEW* d, const std::u16string& form) {
             // The bits for paper size, width and length are cleared so that the name alone can
             // select the form.
             d->dmFields = (d->dmFields & ~(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH)) | DM_FORMNAME;
             std::memset(d->dmFormName, 0, sizeof d->dmFormName);
             // Copies the characters without a terminator; the memset before it supplies the
             // ending zero. The name has to be shorter than dmFormName for this to hold.
             std::memcpy(d->dmFormName, form.c_str(), form.size() * 2);
             // A stale number the check must replace. Forms are numbered from 1 in the order of
             // enumeration, so with five forms lastForm is 4 and the expected dmPaperSize is 5.
             d->u1.s1.dmPaperSize = 1;
         },
         kDevmodeBytes, TRUE, static_cast<int>(lastForm + 1)},
        // A public part that ends before the form name is neither read for it nor written.
        {"a short public part",
         [](DEVMODEW* d, const std::u16string&) {
             d->dmSize = offsetof(DEVMODEW, dmFormName);
             // No private part follows, so the sizes in the devmode add up to exactly the bytes in
             // the buffer.
             d->dmDriverExtra = 0;
             d->dmFields = DM_FORMNAME;
         },
         offsetof(DEVMODEW, dmFormName), TRUE, 0},
        {"an impossible size",
         [](DEVMODEW* d, const std::u16string&) {
             // Twelve bytes would end inside the device name, before the dmSize field itself, so
             // no real devmode can have this size. The buffer is longer than that, which lets the
             // check read the field and refuse.
             d->dmSize = 12;
             d->dmDriverExtra = 0;
         },
         offsetof(DEVMODEW, dmFormName), FALSE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> whole = PrinterDevmode();
        c.shape(reinterpret_cast<DEVMODEW*>(whole.data()), lastName);
        // A buffer of exactly the job devmode's bytes, so that a read or write past them is caught.
        std::vector<BYTE> devmode(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.bufferBytes));
        // Kept for a byte-by-byte comparison, which also catches changes to fields the test does
        // not name.
        const std::vector<BYTE> before = devmode;
        DEVQUERYPRINT_INFO info{};
        info.cbSize = sizeof info;
        info.Level = 1;
        info.hPrinter = printer;
        info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
        // The x here and the 77 below are markers. They must survive acceptance and refusal alike,
        // which shows that the check fills in neither an error text nor a needed length.
        WCHAR reason[8] = {u'x'};
        info.pszErrorStr = reason;
        info.cchErrorStr = 8;
        info.cchNeeded = 77;
        EXPECT_EQ(DevQueryPrintExBody(&info), c.answer);
        EXPECT_EQ(reason[0], u'x');
        EXPECT_EQ(info.cchNeeded, 77u);
        const auto* after = reinterpret_cast<const DEVMODEW*>(devmode.data());
        // Zero can stand for "unchanged" because form numbers begin at 1.
        if (c.paperSize == 0) {
            EXPECT_EQ(devmode, before);
        } else {
            EXPECT_EQ(after->u1.s1.dmPaperSize, c.paperSize);
            EXPECT_EQ(std::u16string(after->dmFormName), lastName);
        }
    }

    // Size and level stay zero here, and the check still answers TRUE when there is no devmode.
    DEVQUERYPRINT_INFO empty{};
    empty.hPrinter = printer;
    EXPECT_EQ(DevQueryPrintExBody(nullptr), FALSE);
    EXPECT_EQ(DevQueryPrintExBody(&empty), TRUE) << "no devmode: nothing to check";
}

TEST_F(PrinterEventsTest, AJobCheckThatRunsOutOfMemoryRefusesTheJobAndWritesNothing) {
    std::vector<BYTE> devmode = PrinterDevmode();
    const std::vector<BYTE> before = devmode;
    DEVQUERYPRINT_INFO info{};
    info.hPrinter = printer;
    info.pDevMode = reinterpret_cast<DEVMODEW*>(devmode.data());
    // Establishes that this devmode passes when memory suffices, so a refusal in the sweep comes
    // from the failed allocation.
    ASSERT_EQ(DevQueryPrintExBody(&info), TRUE);
    // Each allocation of the check fails in turn: a failed context or merge refuses the job and
    // leaves its devmode as it was.
    int refused = 0;
    const BOOL answer = SweepAllocationFailures([&] { return DevQueryPrintExBody(&info); },
                                                [&](DWORD n, BOOL a) {
                                                    // Only refusals are compared. A failure the check
                                                    // can absorb may still end in TRUE, and the test
                                                    // makes no claim about the devmode then.
                                                    if (a == FALSE) {
                                                        ++refused;
                                                        EXPECT_EQ(devmode, before) << n;
                                                    }
                                                });
    // Without at least one refusal the comparison inside the sweep would never have run and the
    // test would prove nothing.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(answer, TRUE);
}

TEST_F(PrinterEventsTest, TheUpgradeWritesTheDriverFileNamesIntoPrinterData) {
    const std::u16string names[] = {u"SPLUserModePrinterDriver", u"DriverIniFileName", u"DriverGRFileName",
                                    u"DriverEDFileName"};
    // The model INI names the library of the driver's extension.
    WCHAR modelIni[520] = {};
    ASSERT_NE(GetModelIniPathUi(printer, modelIni, 520)[0], 0);
    ASSERT_TRUE(WritePrivateProfileStringW(u"DriversFileName", u"DriverEDFileName", u"GRYNED.DLL", modelIni));
    AsAdministrator(true);
    // Values left from an earlier install are removed first, so whatever is found afterwards was
    // written by the upgrade.
    for (const std::u16string& name : names) {
        DeletePrinterDataW(printer, name.c_str());
    }
    DRIVER_UPGRADE_INFO_1 upgrade{Name(), nullptr};
    EXPECT_EQ(UpgradePrinterBody(1, reinterpret_cast<LPBYTE>(&upgrade)), TRUE);
    for (const std::u16string& name : names) {
        // Tests that each value exists, not what it says.
        EXPECT_NE(DataText(name), u"<missing>") << Utf8(name);
    }

    struct Case {
        const char* what;
        DWORD level;
        LPWSTR printerName;
        bool administrator;
    };
    // Each case departs from the successful call above in one respect: the level, the record, the
    // printer or the caller's rights.
    const Case cases[] = {
        {"level 2", 2, Name(), true},
        {"no record", 1, nullptr, true},
        {"an unknown printer", 1, const_cast<LPWSTR>(u"Nobody"), true},
        {"no right to administer the printer", 1, Name(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsAdministrator(c.administrator);
        DRIVER_UPGRADE_INFO_1 record{c.printerName, nullptr};
        // Cleared so that the error read below was set by this call. A lack of rights is also
        // reported as ERROR_INVALID_PARAMETER, not as denied access.
        SetLastError(0);
        // A null printer name in the table means that no record is passed at all, not a record
        // with an empty name.
        EXPECT_EQ(UpgradePrinterBody(c.level, c.printerName ? reinterpret_cast<LPBYTE>(&record) : nullptr),
                  FALSE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(PrinterEventsTest, EachEventOpensThePrinterThroughItsFallbacksAndAnswers) {
    const std::u16string shared = IniOf(printer, 0);
    const std::u16string user = IniOf(printer, 1);
    // The INI files keep one section per printer, named after the printer.
    const std::u16string section = machine.Printer().name;
    const ACCESS_MASK all = PRINTER_ALL_ACCESS;
    struct Case {
        const char* what;
        int event;
        // Access masks whose opens fail. Refusals add up with each call, and a mask of 0 lifts
        // them all.
        std::vector<ACCESS_MASK> refused;
        BOOL answer;
        bool worked; // the event's file work was done (a stamp, or the user INI's marks)
    };
    // Initialising has no fallback: once all access is refused it answers FALSE. Deleting a
    // connection still works with the first two masks refused, and with all three refused it does
    // nothing yet answers TRUE. Deleting the printer and an unknown event answer TRUE without
    // touching the marks.
    const Case cases[] = {
        {"initialise", PRINTER_EVENT_INITIALIZE, {}, TRUE, true},
        {"initialise without all access", PRINTER_EVENT_INITIALIZE, {all}, FALSE, false},
        {"delete connection", PRINTER_EVENT_DELETE_CONNECTION, {}, TRUE, true},
        {"delete connection, administer rights", PRINTER_EVENT_DELETE_CONNECTION, {all}, TRUE, true},
        {"delete connection, use only", PRINTER_EVENT_DELETE_CONNECTION, {all, 0xF0003}, TRUE, true},
        {"delete connection, no open",
         PRINTER_EVENT_DELETE_CONNECTION,
         {all, 0xF0003, PRINTER_ACCESS_USE},
         TRUE,
         false},
        {"delete printer", PRINTER_EVENT_DELETE, {}, TRUE, false},
        {"delete printer, no open", PRINTER_EVENT_DELETE, {all, 0xF0003, PRINTER_ACCESS_USE}, TRUE, false},
        {"an unknown event", 99, {}, TRUE, false},
    };
    AsAdministrator(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null value deletes the key, so a stamp found later belongs to this event and not to
        // the previous case.
        WritePrivateProfileStringW(section.c_str(), u"DrvInstTime", nullptr, shared.c_str());
        // Starts at 1 so that the reset to 0 by a deleted connection can be told from an event
        // that left the file alone.
        WritePrivateProfileStringW(section.c_str(), u"BatchInstallDone", u"1", user.c_str());
        GrynRefusePrinterAccess(0);
        for (ACCESS_MASK mask : c.refused) {
            GrynRefusePrinterAccess(mask);
        }
        std::vector<Write> writes;
        EXPECT_EQ(RecordedEvent(section, c.event, &writes), c.answer);
        GrynRefusePrinterAccess(0);
        for (const Write& w : writes) {
            if (StartsWithNoCase(w.path, user)) {
                EXPECT_EQ(w.identity, GRYN_IDENTITY_CLIENT) << "the user's INI is written as the client";
            }
        }
        if (c.event == PRINTER_EVENT_INITIALIZE) {
            EXPECT_EQ(Ini(shared, section, u"DrvInstTime") != u"<none>", c.worked);
        } else {
            EXPECT_EQ(Ini(shared, section, u"DrvInstTime"), u"<none>") << "no install stamp";
            EXPECT_EQ(Ini(user, section, u"BatchInstallDone"), c.worked ? u"0" : u"1");
            if (c.worked) {
                EXPECT_EQ(Ini(user, section, u"DrvInstVersion"), u"");
            }
        }
        // Checked after failed opens too: whatever identity the event took on, the caller must get
        // the client's back.
        EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT);
        EXPECT_FALSE(InstallInProgress());
    }
}

TEST_F(PrinterEventsTest, InitialisingSkipsTheInstallForDeviceInformationOrABatchSection) {
    const std::u16string shared = IniOf(printer, 0);
    const std::u16string section = machine.Printer().name;
    AsAdministrator(true);
    struct Case {
        const char* what;
        DWORD bidiFlag;
        bool batchSection;
        bool stamped;
    };
    const Case cases[] = {
        {"device information kept", 1, false, false},
        {"a batch-install section", 0, true, false},
        {"neither", 0, false, true},
    };
    WCHAR batchIni[260] = {};
    BatchIniPath(batchIni, 260);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written in every case, also as 0, so the flag of the first case does not carry over to
        // the later ones.
        SetData(u"BidiFlag", REG_BINARY, &c.bidiFlag, sizeof c.bidiFlag);
        // The null value removes the key, which leaves the last case without the batch entry the
        // second one made.
        WritePrivateProfileStringW(section.c_str(), u"DefaultVst", c.batchSection ? u"x.vst" : nullptr,
                                   batchIni);
        AsAdministrator(true);
        WritePrivateProfileStringW(section.c_str(), u"DrvInstTime", nullptr, shared.c_str());
        std::vector<Write> writes;
        // Skipping the install counts as success, so all three cases answer TRUE.
        EXPECT_EQ(RecordedEvent(section, PRINTER_EVENT_INITIALIZE, &writes), TRUE);
        EXPECT_EQ(Ini(shared, section, u"DrvInstTime") != u"<none>", c.stamped);
        for (const Write& w : writes) {
            EXPECT_EQ(w.identity, GRYN_IDENTITY_SPOOLER) << Utf8(w.path) << ": printer-wide work";
            EXPECT_TRUE(w.installing) << Utf8(w.path);
        }
        // A skipped install writes no file at all. This also keeps the loop above from passing on
        // an empty list when the install should have run.
        EXPECT_EQ(writes.empty(), !c.stamped);
    }
}

TEST_F(PrinterEventsTest, AFailingInstallLeavesNoInstallInProgressAndTheClientInForce) {
    AsAdministrator(true);
    // Each allocation of the event fails in turn; whatever fails, the install scope is closed and
    // the client's identity in force again.
    int failed = 0;
    const BOOL answer =
        SweepAllocationFailures([&] { return PrinterEventBody(Name(), PRINTER_EVENT_INITIALIZE, 0, 0); },
                                [&](DWORD n, BOOL a) {
                                    // Counts only the failures that make the event answer FALSE;
                                    // some allocations may fail without that. The state checks
                                    // below apply to both outcomes.
                                    failed += a == FALSE ? 1 : 0;
                                    EXPECT_FALSE(InstallInProgress()) << n;
                                    EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT) << n;
                                });
    EXPECT_GT(failed, 0) << "some allocation failure fails the install";
    EXPECT_EQ(answer, TRUE);
}

TEST_F(PrinterEventsTest, AnAddedConnectionInstallsAsTheSpoolerAndWritesTheUsersFilesAsTheClient) {
    // Opened only to learn where the connection's INI files lie, and closed before the events so
    // that each of them has to open the printer itself.
    HANDLE remote = OpenConnection();
    ASSERT_NE(remote, nullptr);
    const std::u16string name = u"\\\\SERVER\\Remote";
    const std::u16string userFolder = FolderOf(IniOf(remote, 1));
    const std::u16string sharedIni = IniOf(remote, 0);
    ClosePrinter(remote);
    ASSERT_FALSE(userFolder.empty());

    struct Case {
        const char* what;
        bool administrator;
        std::vector<ACCESS_MASK> refused;
        BOOL answer;
    };
    // A plain user succeeds without administrator rights. When both access masks are refused there
    // is no further fallback, and the event answers FALSE.
    const Case cases[] = {
        {"all access", true, {}, TRUE},
        {"use only for a plain user", false, {}, TRUE},
        {"neither right", true, {PRINTER_ALL_ACCESS, 0x20008}, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AsAdministrator(c.administrator);
        for (ACCESS_MASK mask : c.refused) {
            GrynRefusePrinterAccess(mask);
        }
        std::vector<Write> writes;
        EXPECT_EQ(RecordedEvent(name, PRINTER_EVENT_ADD_CONNECTION, &writes), c.answer);
        GrynRefusePrinterAccess(0);
        EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT);
        EXPECT_FALSE(InstallInProgress());
        // Without a printer handle the event must stop before its first write, so there are no
        // paths to sort.
        if (c.answer == FALSE) {
            EXPECT_TRUE(writes.empty());
            continue;
        }
        bool userWrites = false;
        bool spoolerStamp = false;
        for (const Write& w : writes) {
            // The added backslash keeps a folder whose name merely begins the same from matching,
            // as "C:\Users" would match "C:\Users2\a.ini".
            if (StartsWithNoCase(w.path, userFolder + u"\\")) {
                userWrites = true;
                EXPECT_EQ(w.identity, GRYN_IDENTITY_CLIENT) << Utf8(w.path) << ": a user's file";
                // The user's files are written outside the install scope, unlike the printer-wide
                // work of the initialise event.
                EXPECT_FALSE(w.installing) << Utf8(w.path);
            } else if (StartsWithNoCase(w.path, sharedIni)) {
                // One write to the shared INI as the spooler is enough; writes to it under another
                // identity are not counted as errors.
                spoolerStamp = spoolerStamp || w.identity == GRYN_IDENTITY_SPOOLER;
            }
        }
        // The flags make sure that both kinds of write occurred, as the checks in the loop say
        // nothing about a kind that is absent.
        EXPECT_TRUE(userWrites) << "the user's files were brought up";
        EXPECT_TRUE(spoolerStamp) << "the shared INI was stamped as the spooler";
    }
}

// The machine's installer plays the spooler adding a printer: it loads the printer's configuration
// library from the driver folder and sends it the initialise event, which stamps the shared INI
// even for a user who is not an administrator. Without the library
// in the driver folder the printer is installed all the same, without the event.
TEST_F(PrinterEventsTest, AnInstalledPrinterGetsTheInitialiseEventFromItsLibrary) {
    AsAdministrator(false);
    struct Case {
        const char16_t* name;
        bool libraryThere;
    };
    // The order matters: the copied library stays in the driver folder, so the case without it has
    // to come first.
    for (const Case c : {Case{u"Added Before", false}, Case{u"Added After", true}}) {
        SCOPED_TRACE(Utf8(c.name));
        if (c.libraryThere) {
            ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
        }
        gryn::machine::PrinterSetup setup;
        setup.printerName = c.name;
        setup.driverName = machine.Printer().driverName;
        setup.driverFile = u"PRNDV100.DLL";
        setup.configFile = u"PRNDV130.DLL";
        setup.dataFile = machine.Printer().dataFile;
        // An arbitrary marker, set directly before the install so that nothing else can change it.
        SetLastError(1234);
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
        EXPECT_EQ(GetLastError(), 1234u) << "the caller's last error is kept";
        HANDLE added = nullptr;
        // The open asks for no particular access, which suits the plain user this test runs as.
        ASSERT_TRUE(OpenPrinterW(setup.printerName.data(), &added, nullptr));
        const std::u16string shared = IniOf(added, 0);
        ClosePrinter(added);
        // The printer opens in both cases; only the stamp tells whether its library received the
        // event.
        EXPECT_EQ(Ini(shared, c.name, u"DrvInstTime") != u"<none>", c.libraryThere);
        EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT);
        EXPECT_FALSE(InstallInProgress());
    }
}

TEST_F(PrinterEventsTest, TheLibraryExportsTheThreeEntryPoints) {
    ASSERT_TRUE(machine.CopyLibrary("PRNDV130.so", machine.DriverFolder()));
    HMODULE library = LoadLibraryW((machine.DriverFolder() + u"PRNDV130.DLL").c_str());
    ASSERT_NE(library, nullptr);
    using JobCheck = BOOL (*)(DEVQUERYPRINT_INFO*);
    using Upgrade = BOOL (*)(DWORD, LPBYTE);
    using Event = BOOL (*)(LPWSTR, int, DWORD, LPARAM);
    // The names must match the exports exactly. The casts are unchecked, so the three signatures
    // above have to agree with those of the library.
    auto check = reinterpret_cast<JobCheck>(GetProcAddress(library, "DevQueryPrintEx"));
    auto upgrade = reinterpret_cast<Upgrade>(GetProcAddress(library, "DrvUpgradePrinter"));
    auto event = reinterpret_cast<Event>(GetProcAddress(library, "DrvPrinterEvent"));
    // All three are looked up before the first call, so a missing export ends the test instead of
    // being called through a null pointer.
    ASSERT_TRUE(check && upgrade && event);
    // Each entry point gets input it can answer without real printer work: no record, an
    // unsupported level and an unknown event. The answers match those of the functions called
    // directly in the tests above.
    EXPECT_EQ(check(nullptr), FALSE);
    SetLastError(0);
    EXPECT_EQ(upgrade(2, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(event(Name(), 99, 0, 0), TRUE);
    // Last, because the three pointers are invalid once the library is unloaded.
    FreeLibrary(library);
}

} // namespace
} // namespace gryn::test
