// Locks, environment probes, names and paths of the user-interface library, the preset and
// quality-set saves with hostile paths (the path check itself: safe_paths_test.cpp).
#include "contexts/environment_ui.h"
#include "lists/named_lists_ui.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "ui_services_fixture.h"

#include "names/field_dictionary.h"
#include "platform/winmodule.h"
#include "settings/model/model_image.h"
#include "ui/host.h"
#include "ui/winuser.h"

#include <unistd.h>

using namespace gryn::ui;

namespace {

using gryn::test::UiServicesTest;

// Extends the services fixture, whose printer handle and context the tests work on. The helpers
// turn a lock bit on in the context, make the settings INI's folder and put list keys into that
// INI under the printer's own section, which is where the preset and quality-set saves pick up the
// path they write to.
class EnvironmentUiTest : public UiServicesTest {
  protected:
    // A failing ASSERT in a helper returns from the helper only: the test is marked as failed but
    // goes on with its next line.
    void Lock(FieldId lockBit) { ASSERT_EQ(SetItemValue(context, lockBit, 1), 1); }
    // The folder of the context's settings INI (made when missing).
    std::u16string IniFolder() {
        const std::u16string ini(ContextIniPath(context));
        // Cuts at the last backslash, so the folder comes without a trailing one and callers add
        // their own.
        const std::u16string folder = ini.substr(0, ini.rfind(u'\\'));
        // The result is ignored on purpose: the call also fails when the folder already exists,
        // which is fine here.
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder;
    }
    void SetListKey(const std::u16string& key, const std::u16string& value) {
        const std::u16string ini(ContextIniPath(context));
        // WritePrivateProfileStringW creates a missing file but not a missing folder, so the
        // folder has to be there before the write.
        IniFolder();
        ASSERT_TRUE(
            WritePrivateProfileStringW(ContextPrinterName(context), key.c_str(), value.c_str(), ini.c_str()));
    }
    bool Exists(const std::u16string& path) {
        // True for a folder as well as for a file, since only the presence of attributes is
        // tested.
        return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
};

TEST_F(EnvironmentUiTest, LockBitsAndAuthenticationReads) {
    // Two different values, so that a read of the wrong info-bit value would show: 10418 must give
    // the first one (0x5) and 10426 the second (0x1).
    const BYTE bits0 = 0x5;
    const BYTE bits1 = 0x1;
    SetData(u"vdmLock000InfoBit", REG_BINARY, &bits0, 1);
    SetData(u"vdmLock001InfoBit", REG_BINARY, &bits1, 1);
    // 0xEE equals neither stored value, so it reveals whether a read touched the byte.
    BYTE read = 0xEE;
    EXPECT_EQ(ReadLockInfoBits(printer, &read, 10418), 1);
    EXPECT_EQ(read, 0x5);
    EXPECT_EQ(ReadLockInfoBits(printer, &read, 10426), 1);
    EXPECT_EQ(read, 0x1);
    read = 0xEE;
    // An id other than the two returns 0 and leaves the caller's byte as it was, so the caller
    // must test the result before using the byte.
    EXPECT_EQ(ReadLockInfoBits(printer, &read, 10419), 0);
    EXPECT_EQ(read, 0xEE);
    EXPECT_EQ(ReadLockInfoBits(printer, nullptr, 10418), 0);

    DWORD mode = 0;
    EXPECT_EQ(ReadAuthenticationMode(printer, &mode), 0);
    const DWORD three = 3;
    SetData(u"AuthenticationMode", REG_DWORD, &three, 4);
    EXPECT_EQ(ReadAuthenticationMode(printer, &mode), 1);
    EXPECT_EQ(mode, 3u);
    DWORD change = 0;
    EXPECT_EQ(ReadAdminChange(printer, &change), 0);
    const DWORD zero = 0;
    SetData(u"AdminChange", REG_DWORD, &zero, 4);
    // A stored 0 gives the same result as a missing value; only the nonzero 3 below gives 1. The
    // result therefore tells whether a change is flagged, not whether the value exists.
    EXPECT_EQ(ReadAdminChange(printer, &change), 0);
    SetData(u"AdminChange", REG_DWORD, &three, 4);
    EXPECT_EQ(ReadAdminChange(printer, &change), 1);
}

// Only the values of the locked settings are written, in their order; N-up locks write two.
TEST_F(EnvironmentUiTest, LockDataOfTheLockedSettings) {
    const std::u16string names[] = {u"LockTrayData",      u"LockMediaData",       u"LockPrnMethodData",
                                    u"LockColorData",     u"LockNUPPOSTKindData", u"LockNUPTypeData",
                                    u"LockDuplexTypeData"};
    // Collects the values that exist now, in the order of the names array. Expected lists must
    // follow that order too, and the time at which each value was written plays no part.
    auto written = [&] {
        std::vector<std::u16string> present;
        for (const std::u16string& name : names) {
            if (Data(name) != "<missing>") {
                present.push_back(name);
            }
        }
        return present;
    };
    AsAdministrator(true);
    EXPECT_EQ(WriteLockData(printer, context), 1);
    // With no lock bit set the call succeeds and writes nothing; success does not mean that data
    // was stored.
    EXPECT_TRUE(written().empty());
    Lock(FieldId::vdmLock000InfoBitNupKind);
    EXPECT_EQ(WriteLockData(printer, context), 1);
    EXPECT_EQ(written(), (std::vector<std::u16string>{u"LockNUPPOSTKindData", u"LockNUPTypeData"}));
    // The stored data is the context's current setting cut to a 32-bit DWORD, not the lock bit
    // itself.
    EXPECT_EQ(Data(u"LockNUPTypeData"),
              Dword(static_cast<DWORD>(GetItemValue(context, FieldId::vdmNUPType, nullptr))));
    // The N-up lock from above is still set. These five locks add one value each to its two, which
    // makes the 7 counted below.
    for (FieldId bit : {FieldId::vdmLock000InfoBitTray, FieldId::vdmLock000InfoBitMedia,
                        FieldId::vdmLock000InfoBitPrintType, FieldId::vdmLock001InfoBitColor,
                        FieldId::vdmLock000InfoBitDuplex}) {
        Lock(bit);
    }
    EXPECT_EQ(WriteLockData(printer, context), 1);
    EXPECT_EQ(written().size(), 7u);
    EXPECT_EQ(Data(u"LockTrayData"),
              Dword(static_cast<DWORD>(GetItemValue(context, FieldId::dmDefaultSource, nullptr))));
}

// A write that fails stops the run and puts back what was written before it: the lock values
// stay as they were, and a value that did not exist is gone again.
TEST_F(EnvironmentUiTest, LockDataFailureLeavesTheOldValues) {
    AsAdministrator(true);
    // An old value that differs from a missing one lets the test tell a restored value from a
    // deleted one. The media and N-up values are left missing to cover the other case.
    const DWORD oldTray = 0x77;
    ASSERT_EQ(SetPrinterDataW(printer, u"LockTrayData", REG_BINARY,
                              reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&oldTray)), 4),
              ERROR_SUCCESS);
    for (FieldId bit : {FieldId::vdmLock000InfoBitTray, FieldId::vdmLock000InfoBitMedia,
                        FieldId::vdmLock000InfoBitNupKind}) {
        Lock(bit);
    }
    // Writes: tray (1), media (2), N-up kind (3), N-up type (4).
    GrynFailPrinterDataWriteAt(4);
    // The first three writes succeed and the fourth fails, so the call has three values to take
    // back before it returns 0.
    EXPECT_EQ(WriteLockData(printer, context), 0);
    // Write positions count from 1, so 0 matches none. Without this the last call of the test
    // could fail through the forced error instead of the missing rights.
    GrynFailPrinterDataWriteAt(0);
    // Tray goes back to 0x77 rather than being deleted, while media and N-up kind, which had no
    // earlier value, are removed again. N-up type is the write that failed.
    EXPECT_EQ(Data(u"LockTrayData"), Dword(0x77));
    EXPECT_EQ(Data(u"LockMediaData"), "<missing>");
    EXPECT_EQ(Data(u"LockNUPPOSTKindData"), "<missing>");
    EXPECT_EQ(Data(u"LockNUPTypeData"), "<missing>");
    // Without rights nothing is written at all.
    AsAdministrator(false);
    // The three lock bits are still set, so there would be data to write; the 0 comes from the
    // missing rights alone.
    EXPECT_EQ(WriteLockData(printer, context), 0);
    EXPECT_EQ(Data(u"LockTrayData"), Dword(0x77));
}

// Plays the procedure that an application puts in front of a control's own. The test compares only
// its address, so the returned 7 has no meaning for the checks.
LRESULT SubclassProcedure(HWND, UINT, WPARAM, LPARAM) {
    return 7;
}
// The application's window procedure: the default handling (it lets its window be created).
LRESULT ApplicationProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Window creation sends WM_NCCREATE, and an answer of 0 there makes CreateWindowExW return
    // null; the default handling answers nonzero.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The children of a page that an application subclassed get their classes' procedures back only
// while that application's window exists.
TEST_F(EnvironmentUiTest, ForeignWindowProceduresReset) {
    // The test registers a window class and makes windows that it does not destroy itself, hence a
    // reset at both ends.
    gryn::ui::ResetUi();
    // "#32770" is the system's dialog class, so the page is a dialog-like parent for the three
    // controls.
    HWND page =
        CreateWindowExW(0, u"#32770", u"Page", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(page, nullptr);
    std::vector<HWND> controls;
    for (const char16_t* name : {u"Edit", u"Button", u"Static"}) {
        controls.push_back(
            CreateWindowExW(0, name, u"", WS_CHILD, 0, 0, 0, 0, page, nullptr, nullptr, nullptr));
        // Replaces the procedure of this one window. The class keeps its own, which is how the
        // original can still be looked up further down.
        SetWindowLongPtrW(controls.back(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProcedure));
    }
    // Reads the procedures afresh at each call, in the order of creation: Edit, Button, Static.
    // The expected vectors have to use the same order.
    auto procedures = [&] {
        std::vector<LONG_PTR> out;
        for (HWND control : controls) {
            out.push_back(GetWindowLongPtrW(control, GWLP_WNDPROC));
        }
        return out;
    };
    const std::vector<LONG_PTR> subclassed(3, reinterpret_cast<LONG_PTR>(&SubclassProcedure));
    ResetForeignWindowProcs(context, page);
    EXPECT_EQ(procedures(), subclassed) << "without the application's window nothing changes";

    WNDCLASSEXW application{};
    // RegisterClassExW rejects a structure whose cbSize is not set.
    application.cbSize = sizeof application;
    application.lpfnWndProc = &ApplicationProcedure;
    // The window made from this class has an empty title, so the class name is what identifies the
    // application.
    application.lpszClassName = u"CorelDRAW 9.0";
    ASSERT_NE(RegisterClassExW(&application), 0);
    ASSERT_NE(
        CreateWindowExW(0, u"CorelDRAW 9.0", u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
        nullptr);
    // The application's window exists from here on, but a null page names no children to reset, so
    // the controls keep the foreign procedure.
    ResetForeignWindowProcs(context, nullptr);
    EXPECT_EQ(procedures(), subclassed);
    ResetForeignWindowProcs(context, page);
    // The expected procedures come from the class registrations, not from the windows, because the
    // windows' own values were overwritten above. A null instance asks for the system's classes.
    std::vector<LONG_PTR> own;
    for (const char16_t* name : {u"Edit", u"Button", u"Static"}) {
        WNDCLASSEXW info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetClassInfoExW(nullptr, name, &info));
        own.push_back(reinterpret_cast<LONG_PTR>(info.lpfnWndProc));
    }
    EXPECT_EQ(procedures(), own);
    gryn::ui::ResetUi();
}

TEST_F(EnvironmentUiTest, OperatingSystemProbes) {
    // The last three columns are the expected answers of the three probes. 5.0 with service pack 3
    // or 4 sits on either side of the service pack limit, and 5.1 with pack 2 gives 0 everywhere:
    // it is below 6 but is not 5.0 either.
    struct Case {
        const char* major;
        const char* minor;
        const char* servicePack;
        int six;
        int beforeSp4;
        int sp4;
    } const cases[] = {
        {"10", "0", "0", 1, 0, 0}, {"6", "1", "1", 1, 0, 0}, {"5", "0", "3", 0, 1, 0},
        {"5", "0", "4", 0, 0, 1},  {"5", "1", "2", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.major) + "." + c.minor + " SP" + c.servicePack);
        // The version changes between cases within one run, so a probe that kept its first answer
        // would fail from a later case on.
        machine.Set("System", "MajorVersion", c.major);
        machine.Set("System", "MinorVersion", c.minor);
        machine.Set("System", "ServicePackMajor", c.servicePack);
        EXPECT_EQ(IsOsVersion6OrLater(), c.six);
        EXPECT_EQ(IsWindows2000BeforeSp4(), c.beforeSp4);
        EXPECT_EQ(IsWindows2000Sp4(), c.sp4);
    }
}

TEST_F(EnvironmentUiTest, ConnectionProbes) {
    EXPECT_EQ(IsLocalPrinterHandle(printer), 1);
    std::vector<BYTE> info = ReadPrinterInfo2(printer);
    ASSERT_FALSE(info.empty());
    // Copies the structure only. Its string pointers still lead into the info buffer, which must
    // outlive the record; the copy lets the test set a server name without touching that buffer.
    PRINTER_INFO_2W record = *reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    EXPECT_EQ(IsServerPrinterRecord(&record), 0);
    EXPECT_EQ(IsServerPrinterRecord(nullptr), 0);
    // No stored name: a fresh client setup.
    EXPECT_EQ(IsClientConnection(printer, &record), 1);
    // The stored name differs from the printer's real name, "GRYN Test Printer", in case alone.
    // The comparison ignores case, so this counts as the same printer.
    SetDataText(u"GRYNPrinterName", u"gryn TEST printer");
    EXPECT_EQ(IsClientConnection(printer, &record), 0);
    SetDataText(u"GRYNPrinterName", u"Renamed Printer");
    EXPECT_EQ(IsClientConnection(printer, &record), 1);
    EXPECT_EQ(IsClientConnection(printer, nullptr), 0);
    WCHAR server[] = u"\\\\SERVER";
    record.pServerName = server;
    EXPECT_EQ(IsServerPrinterRecord(&record), 1);
    // The stored name still differs, which gave 1 before. The server name now decides, and the
    // record no longer counts as a client connection.
    EXPECT_EQ(IsClientConnection(printer, &record), 0);
}

// Names copied only when they fit, else the buffer emptied.
TEST_F(EnvironmentUiTest, NamesAreCopiedWholeOrNotAtAll) {
    const std::u16string name = u"GRYN Test Printer"; // 17 characters
    WCHAR buffer[40];
    // Capacities count characters with the terminating null. The 17-character name needs 18; with
    // 17 it would lose its terminator, and with 1 there is room for the terminator only.
    struct Case {
        std::size_t capacity;
        std::u16string expected;
    } const cases[] = {{18, name}, {17, u""}, {1, u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        // The buffer is returned even when the name did not fit, so a caller has to look at the
        // first character, not at the pointer, to notice an empty result.
        EXPECT_EQ(CopyPrinterNameOfHandle(printer, buffer, c.capacity), buffer);
        EXPECT_EQ(std::u16string(buffer), c.expected);
        // The first character past the stated capacity must keep its '#', which shows that nothing
        // was written beyond the limit. The buffer holds 40 characters, so the index is valid for
        // each case.
        EXPECT_EQ(buffer[c.capacity], u'#');
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        std::vector<BYTE> info = ReadPrinterInfo2(printer);
        // The handle is null here: this variant takes the name from the record.
        CopyPrinterNameOfRecord(nullptr, buffer, c.capacity, reinterpret_cast<PRINTER_INFO_2W*>(info.data()));
        EXPECT_EQ(std::u16string(buffer), c.expected);
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        GetPrinterNameOfHandle(printer, buffer, c.capacity);
        EXPECT_EQ(std::u16string(buffer), c.expected);
    }
    EXPECT_EQ(CopyPrinterNameOfHandle(printer, nullptr, 18), nullptr);
    EXPECT_EQ(std::u16string(GetDriverNameOfPrinter(printer, buffer, 40)), u"KESMO tallix Pro Q710 GRYN");
    // The driver name has 26 characters and so needs 27; a capacity of 26 empties the buffer.
    EXPECT_EQ(std::u16string(GetDriverNameOfPrinter(printer, buffer, 26)), u"");
    EXPECT_EQ(std::u16string(GetPrinterDisplayName(nullptr, context)), name);
    EXPECT_EQ(std::u16string(GetBatchInstallDoneKey()), u"BatchInstallDone");
    WCHAR windows[MAX_PATH];
    EXPECT_EQ(GetSystemWindowsDir(windows, MAX_PATH), 1);
    EXPECT_EQ(std::u16string(windows), u"C:\\Windows");
    // "C:\Windows" has 10 characters and needs 11. The call still returns 1 and only the empty
    // buffer shows that the path did not fit.
    EXPECT_EQ(GetSystemWindowsDir(windows, 10), 1);
    EXPECT_EQ(windows[0], 0);
}

TEST_F(EnvironmentUiTest, PathsOfTheDriverAndTheDataFolders) {
    WCHAR folder[MAX_PATH] = {};
    PrinterUserDataDir(printer, folder, MAX_PATH);
    ASSERT_NE(folder[0], 0);
    const std::u16string expected = std::u16string(folder) + u"\\user.vst";
    WCHAR buffer[MAX_PATH];
    // size() + 1 is the exact fit with the terminator; one less gives an empty string instead of a
    // cut path.
    EXPECT_EQ(std::u16string(UserDataFilePath(buffer, expected.size() + 1, u"user.vst", printer)), expected);
    EXPECT_EQ(std::u16string(UserDataFilePath(buffer, expected.size(), u"user.vst", printer)), u"");

    // Kind 1 puts the INI in the same per-user folder that PrinterUserDataDir gave above.
    EXPECT_EQ(GetSettingsIniPath(buffer, MAX_PATH, 1, printer, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(folder) + u"\\PRNDV170.ini");
    // Kind 0: the shared data folder that the printer information gives: the default folder, the
    // client folder of a connection, the folder the installation put in the registry.
    EXPECT_EQ(GetSettingsIniPath(buffer, MAX_PATH, 0, printer, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), u"C:\\_gryn\\PRNDV170.ini");
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Client", nullptr));
    SetDataText(u"_GRYNDirectoryClient", u"C:\\Client");
    // Only the server name is filled in, and that is enough to make the record a connection and
    // select the client folder stored just before.
    PRINTER_INFO_2W connection{};
    WCHAR server[] = u"\\\\PRINTSRV";
    connection.pServerName = server;
    EXPECT_EQ(GetSettingsIniPath(buffer, MAX_PATH, 0, printer, &connection), 1);
    EXPECT_EQ(std::u16string(buffer), u"C:\\Client\\_gryn\\PRNDV170.ini");
    const std::u16string installed = u"C:\\Data\\_gryn";
    // The rights are needed only for this registry write. The size passed is in bytes, two for
    // each character, and includes the terminator.
    AsAdministrator(true);
    ASSERT_EQ(WriteDriverRegistryValue(u"_GRYNDirectory", installed.c_str(),
                                       static_cast<DWORD>((installed.size() + 1) * 2)),
              1);
    AsAdministrator(false);
    // The same call as the first one of kind 0, now with a different answer: the registered folder
    // takes precedence over the default one.
    EXPECT_EQ(GetSettingsIniPath(buffer, MAX_PATH, 0, printer, nullptr), 1);
    EXPECT_EQ(std::u16string(buffer), installed + u"\\PRNDV170.ini");
    // In contrast to GetSystemWindowsDir, a buffer that is too small is reported by a result of 0
    // as well as by the emptied buffer.
    EXPECT_EQ(GetSettingsIniPath(buffer, 5, 1, printer, nullptr), 0);
    EXPECT_EQ(buffer[0], 0);

    const std::u16string driverDir = machine.DriverFolder();
    EXPECT_EQ(std::u16string(GetModelIniPathUi(printer, buffer, MAX_PATH)), driverDir + u"PRNDV172.ini");
    EXPECT_EQ(std::u16string(GetModelIniPathUi(printer, buffer, 10)), u"");
    // A model INI name that is a full path is taken as it is.
    auto* record = const_cast<DriverRecord*>(GetTemplateDriverRecord());
    // The template record is not the test's own and the slot holds a string pointer as a number.
    // The old pointer is kept and put back after the check, so that later lookups find the usual
    // name again.
    const std::uint64_t kept = record->slot[DriverSlotNumber(EngineDriverSlot::kModelIni)];
    record->slot[DriverSlotNumber(EngineDriverSlot::kModelIni)] =
        reinterpret_cast<std::uint64_t>(u"D:\\Models\\model.ini");
    EXPECT_EQ(std::u16string(GetModelIniPathUi(printer, buffer, MAX_PATH)), u"D:\\Models\\model.ini");
    record->slot[DriverSlotNumber(EngineDriverSlot::kModelIni)] = kept;

    EXPECT_EQ(std::u16string(DriverFilePathOfPrinter(printer, buffer, MAX_PATH, u"x.dll")),
              driverDir + u"x.dll");
    // "x.dll" has 5 characters, so this capacity holds the whole path but not its terminator and
    // the result is empty. The driver folder already ends in a backslash, so no separator is
    // counted.
    EXPECT_EQ(std::u16string(DriverFilePathOfPrinter(printer, buffer, driverDir.size() + 5, u"x.dll")), u"");
    EXPECT_EQ(std::u16string(GetInstallerIniPath(context)), driverDir + u"QCINST.INI");

    // The help file: the printer-data name in the driver folder; a name that is no plain file
    // name of the driver folder falls back to the resource library's "hlp" name.
    EXPECT_EQ(std::u16string(GetHelpFilePath(context)), driverDir + u"PRNUI1us.hlp");
    SetDataText(u"HelpFileName", u"PRNDV1gm.chm");
    EXPECT_EQ(std::u16string(GetHelpFilePath(context)), driverDir + u"PRNDV1gm.chm");
    // Covers a climb to a parent folder, a full path, the bare parent name and a forward slash as
    // separator. An accepted name was set just before, so the result also shows that the fallback
    // is the library's name and not the last good one.
    for (const std::u16string hostile : {u"..\\..\\evil.chm", u"C:\\evil.chm", u"..", u"sub/evil.chm"}) {
        SetDataText(u"HelpFileName", hostile);
        EXPECT_EQ(std::u16string(GetHelpFilePath(context)), driverDir + u"PRNUI1us.hlp")
            << gryn::test::Utf8(hostile);
    }
}

// The second resource library: its name, the refusal of a name too short to mark, and the load
// that keeps its handle and tries again after a failure.
TEST_F(EnvironmentUiTest, SecondResourceLibrary) {
    const std::u16string driverDir = machine.DriverFolder();
    EXPECT_EQ(std::u16string(GetResourceLibraryPath(context)), driverDir + u"PRNUC1XX.DLL");
    // The demo machine installs the library; without it the load fails and is tried again.
    ASSERT_EQ(::remove((machine.Host(driverDir) + "/PRNUC1XX.so").c_str()), 0);
    // The path alone does not prove that the library is there: it was returned above without a
    // load. A failed load gives null.
    EXPECT_EQ(LoadResourceLibrary(context), nullptr);
    ASSERT_TRUE(machine.CopyLibrary("PRNUC1XX.so", driverDir));
    // The same context succeeds once the file is back, so the earlier failure was not remembered.
    HMODULE module = LoadResourceLibrary(context);
    ASSERT_NE(module, nullptr);
    // A repeated call hands out the stored handle, which is also what ContextSecondModule returns.
    EXPECT_EQ(LoadResourceLibrary(context), module);
    EXPECT_EQ(ContextSecondModule(context), module);
}

TEST_F(EnvironmentUiTest, EscapesAndSwitches) {
    // Each bracket, opening or closing, becomes one comma, so the length stays the same: "a]b[c"
    // turns into "a,b,c".
    WCHAR text[] = u"[Printer] a]b[c";
    EXPECT_EQ(std::u16string(EscapeIniBracketsUi(text)), u",Printer, a,b,c");
    EXPECT_EQ(EscapeIniBracketsUi(nullptr), nullptr);
    EXPECT_EQ(IsGlobalSwitchOn(), 0);
    EXPECT_EQ(GetBuildSwitch(1), 1);
    // 0 and 2 are the direct neighbours of the one switch that is on, and 0xFFFF is the largest
    // number the parameter can take.
    for (std::uint16_t n : {0, 2, 8, 9, 0xFFFF}) {
        EXPECT_EQ(GetBuildSwitch(n), 0) << n;
    }
}

// The preset and quality-set saves write only into a settings file of the lists' folder: every
// hostile path under the key is refused and reported, and nothing is written anywhere.
TEST_F(EnvironmentUiTest, PresetSavesRefuseHostilePaths) {
    const std::u16string folder = IniFolder();
    const std::u16string good = folder + u"\\preset1.vst";
    SetListKey(u"PresetList1", good);
    // Index 1 stands for the key "PresetList1" written above; the save takes its target path from
    // that key.
    EXPECT_EQ(SavePresetFileByIndex(context, 1), 1);
    EXPECT_TRUE(Exists(good));
    SetListKey(u"Quality", folder + u"\\quality.vst");
    EXPECT_EQ(SaveQualitySetFileUi(context, u"Quality"), 1);
    EXPECT_TRUE(Exists(folder + u"\\quality.vst"));

    // A link in the folder to a file outside it, and a linked sub-folder.
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Outside", nullptr));
    // symlink is a POSIX call and needs paths of the host's file system, so the Windows-style
    // paths are translated first. The link's target does not exist yet: a write that followed the
    // link would create it, which the checks at the end would see.
    const std::string outsideHost = machine.Host(u"C:\\Outside");
    ASSERT_EQ(
        ::symlink((outsideHost + "/target.vst").c_str(), (machine.Host(folder) + "/linked.vst").c_str()), 0);
    ASSERT_EQ(::symlink(outsideHost.c_str(), (machine.Host(folder) + "/sub").c_str()), 0);

    // Several entries begin with the right folder, so comparing the start of the path is not
    // enough to refuse them: "..", device names with or without an extension, a stream suffix, a
    // wrong extension and the two links each need a check of their own.
    const std::u16string hostile[] = {
        u"..\\..\\evil.vst",
        folder + u"\\..\\evil.vst",
        u"C:\\Outside\\evil.vst",
        u"\\\\SERVER\\share\\evil.vst",
        folder + u"\\CON",
        folder + u"\\nul.vst",
        folder + u"\\evil.vst:stream",
        folder + u"\\evil.exe",
        folder + u"\\linked.vst",
        folder + u"\\sub\\evil.vst",
    };
    for (const std::u16string& path : hostile) {
        SCOPED_TRACE(gryn::test::Utf8(path));
        // Runs each path through both saves: 0 uses the preset key, 1 the quality-set key. Both
        // keys hold the same path, so the expectations are shared.
        for (int quality = 0; quality < 2; ++quality) {
            // Forgets the refusal of the previous save; otherwise a save that reported nothing
            // could pass on the old record.
            ClearRefusedPaths();
            SetListKey(u"PresetList2", path);
            SetListKey(u"Quality", path);
            const int saved =
                quality ? SaveQualitySetFileUi(context, u"Quality") : SavePresetFile(context, u"PresetList2");
            EXPECT_EQ(saved, 0);
            EXPECT_NE(LastPathRefusal().reason, PathRefusalReason::kNone);
            // The report holds the path exactly as the key gave it, before any resolving.
            EXPECT_EQ(LastPathRefusal().path, path);
        }
    }
    // These are places where a followed path would have ended: target.vst is behind linked.vst,
    // and evil.vst in the outside folder is reached both by its full path and through the linked
    // sub-folder.
    EXPECT_FALSE(Exists(u"C:\\Outside\\target.vst"));
    EXPECT_FALSE(Exists(u"C:\\Outside\\evil.vst"));
    EXPECT_FALSE(Exists(folder + u"\\evil.exe"));
    EXPECT_FALSE(Exists(u"C:\\evil.vst"));
}

} // namespace

namespace {

// A resource library name too short to take the second library's marks is refused: no path, no
// load, nothing patched outside the name.
TEST_F(EnvironmentUiTest, ShortResourceLibraryNameIsRefused) {
    // The model is const in the context, and the names set below are local arrays. The kept
    // pointer must be put back before the test ends, or the model would point at memory that is
    // gone.
    auto* model = const_cast<ModelDescription*>(context->model);
    WCHAR* kept = model->header.uiResDllName;
    // The names have 6, 7 and 8 characters with the extension, and 8 is the shortest that is
    // accepted.
    WCHAR shortName[] = u"UI.DLL";
    WCHAR sevenName[] = u"UIA.DLL";
    WCHAR eightName[] = u"UIAB.DLL";
    for (WCHAR* name : {shortName, sevenName}) {
        model->header.uiResDllName = name;
        EXPECT_EQ(std::u16string(GetResourceLibraryPath(context)), u"") << gryn::test::Utf8(name);
        EXPECT_EQ(LoadResourceLibrary(context), nullptr);
    }
    model->header.uiResDllName = eightName;
    EXPECT_EQ(std::u16string(GetResourceLibraryPath(context)), machine.DriverFolder() + u"CIXX.DLL");
    // The marks go into a copy; the model's own string stays unchanged.
    EXPECT_EQ(std::u16string(eightName), u"UIAB.DLL");
    model->header.uiResDllName = kept;
}

} // namespace
