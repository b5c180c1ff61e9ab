// Spooler: printers and drivers in the machine hive, info records by the two-call protocol,
// printer data with its access rights, shared between processes.
#include "child_process.h"
#include "machine_fixture.h"

#include "platform/store_reads.h"
#include "platform/winbase.h"
#include "platform/winreg.h"
#include "platform/winsec.h"
#include "platform/winspool.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using gryn::test::PrinterMachine;
using gryn::test::RunInChild;
using gryn::test::TempMachine;
using gryn::test::TestPrinter;

namespace {

// Path below HKEY_LOCAL_MACHINE of the printer that the PrinterMachine fixture installs by
// default. The name stands in it unchanged because it has no backslash; a name with backslashes is
// written with commas in its key.
const std::u16string kPrinterKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\GRYN Test Printer";

// Fetches an info record by the two-call protocol into an 8-aligned buffer.
template <class Fetch> std::vector<std::uint64_t> FetchInfo(Fetch fetch) {
    DWORD needed = 0;
    // The size query has to fail: with no buffer the call can only report the bytes it needs, and
    // the error says that size was the sole obstacle.
    EXPECT_FALSE(fetch(nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Rounds the size up to whole 8-byte units, so 100 bytes become (100 + 7) / 8 = 13 units, or
    // 104 bytes. The element type also gives the buffer the alignment the records' pointers need.
    std::vector<std::uint64_t> buf((needed + 7) / 8);
    DWORD again = 0;
    // Offers exactly the size asked for, not the rounded one, so a call that needs even one byte
    // more than it reported fails here.
    EXPECT_TRUE(fetch(reinterpret_cast<BYTE*>(buf.data()), needed, &again)) << GetLastError();
    EXPECT_EQ(again, needed);
    // Returning the vector keeps its heap storage, so the pointers inside the record stay valid
    // for as long as the caller holds the result.
    return buf;
}

// Gives the record of the level as raw storage, which the caller casts to the matching
// PRINTER_INFO type. Strings and devmode point into that storage, so assigning a new result to the
// same vector ends any record pointer taken from the old one.
std::vector<std::uint64_t> PrinterInfo(HANDLE h, DWORD level) {
    return FetchInfo([&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterW(h, level, b, n, need); });
}

// Same contract as PrinterInfo, for the driver's records. The null environment asks for the
// machine's own, which the level 3 record reports as "Windows x64".
std::vector<std::uint64_t> DriverInfo(HANDLE h, DWORD level) {
    return FetchInfo(
        [&](BYTE* b, DWORD n, DWORD* need) { return GetPrinterDriverW(h, nullptr, level, b, n, need); });
}

// Turns a null pointer into the text "(null)", so a missing string fails a comparison with a
// readable message and stays distinct from an empty one.
std::u16string Str(LPCWSTR s) {
    return s ? std::u16string(s) : std::u16string(u"(null)");
}

// Tests a half-open range: the first byte counts as inside, the byte past the end does not. The up
// to 7 bytes of rounding from FetchInfo count too. Only the address given is checked; for an
// object's extent, pass its last byte as well.
bool Inside(const void* p, const std::vector<std::uint64_t>& buf) {
    auto* b = reinterpret_cast<const BYTE*>(buf.data());
    auto* q = static_cast<const BYTE*>(p);
    return q >= b && q < b + buf.size() * 8;
}

// The value arrives as a copy, so its address can be handed over without touching the caller's
// variable. The result is the error code itself; the printer data calls return it instead of
// leaving it to GetLastError.
DWORD SetData(HANDLE h, const char16_t* name, DWORD v) {
    return SetPrinterDataW(h, name, REG_DWORD, reinterpret_cast<BYTE*>(&v), sizeof v);
}

// Answers 0 when the read fails, which looks the same as a stored 0. A test that has to tell a
// missing value from a zero passes rc, and the others store nonzero values.
DWORD GetData(HANDLE h, const char16_t* name, DWORD* rc = nullptr) {
    DWORD v = 0;
    DWORD needed = 0;
    DWORD r = GetPrinterDataW(h, name, nullptr, reinterpret_cast<BYTE*>(&v), sizeof v, &needed);
    if (rc) {
        *rc = r;
    }
    return v;
}

// Writes a value into the printer's key through the registry, as an administrator.
void SetPrinterValue(TempMachine& machine, const char16_t* name, DWORD type, const std::string& bytes) {
    // The machine hive takes this write from an administrator, so the identity is raised for its
    // duration.
    machine.Set("Identity", "Administrator", "1");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinterKey.c_str(), 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // The length comes from the string's size, not from a terminator, so binary values with zero
    // bytes are stored whole.
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Sets the identity to a plain user whatever it was before; a test that needs administrator
    // rights after this helper has to ask for them again.
    machine.Set("Identity", "Administrator", "0");
}

} // namespace

// Checks the handle's life and the three kinds of bad argument. A name that cannot be resolved, a
// null name included, is a name error, while a null place for the handle is a parameter error.
TEST(SpoolerTest, OpensPrintersByNameWithoutRegardToCase) {
    PrinterMachine machine;
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"gryn TEST printer", &h, nullptr)) << GetLastError();
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(ClosePrinter(h));
    // The first close ended the handle, so closing it again is an error and not a silent success.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    for (const char16_t* name :
         {u"No Such Printer", u"", u"GRYN Test Printer,LocalOnly", u"\\\\X\\GRYN Test Printer"}) {
        // Starts from a non-null value, so the null found after the failed open proves that the
        // call cleared it.
        HANDLE other = reinterpret_cast<HANDLE>(1);
        EXPECT_FALSE(OpenPrinterW(name, &other, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
        EXPECT_EQ(other, nullptr);
    }
    EXPECT_FALSE(OpenPrinterW(nullptr, &h, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
    EXPECT_FALSE(OpenPrinterW(u"GRYN Test Printer", nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Runs each access mask under both identities. The identity is switched on a living machine, so
// this also shows that an open goes by the identity in force at that moment.
TEST(SpoolerTest, OnlyAnAdministratorMayOpenForAdministering) {
    PrinterMachine machine;
    struct Case {
        ACCESS_MASK access;
        bool plainUserMay;
    };
    // The flag says what a plain user gets. Asking for nothing, for use or for reading passes; a
    // mask that includes administering, directly or through an all-access mask, does not.
    const Case cases[] = {{0, true},
                          {PRINTER_ACCESS_USE, true},
                          {GENERIC_READ, true},
                          {PRINTER_ACCESS_ADMINISTER, false},
                          {PRINTER_ALL_ACCESS, false},
                          {GENERIC_ALL, false}};
    for (const char* admin : {"0", "1"}) {
        machine.Set("Identity", "Administrator", admin);
        for (const Case& c : cases) {
            PRINTER_DEFAULTSW defaults{nullptr, nullptr, c.access};
            HANDLE h = nullptr;
            // An administrator may open with all six masks, so the row's flag matters only in the
            // round with "0".
            bool may = c.plainUserMay || admin[0] == '1';
            // Comparing with FALSE turns the BOOL into a bool, so that any nonzero answer matches
            // true.
            EXPECT_EQ(OpenPrinterW(u"GRYN Test Printer", &h, &defaults) != FALSE, may) << c.access << admin;
            if (may) {
                ClosePrinter(h);
            } else {
                EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            }
        }
    }
}

TEST(SpoolerTest, ATestCanRefuseEachAccessMaskOnItsOwn) {
    PrinterMachine machine;
    // Without administrator rights PRINTER_ALL_ACCESS would be denied anyway, and the refusals
    // below would prove nothing.
    machine.Set("Identity", "Administrator", "1");
    // Reports whether a mask opens, and closes the handle at once. A false answer also checks the
    // error, so a printer that could not be found would not pass for a refusal.
    auto opens = [](ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        if (!OpenPrinterW(u"GRYN Test Printer", &h, &defaults)) {
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
            return false;
        }
        ClosePrinter(h);
        return true;
    };
    GrynRefusePrinterAccess(PRINTER_ALL_ACCESS);
    // The second refusal adds to the first instead of replacing it: both masks fail below.
    GrynRefusePrinterAccess(0xF0003);
    EXPECT_FALSE(opens(PRINTER_ALL_ACCESS));
    EXPECT_FALSE(opens(0xF0003));
    // Refusals match a whole mask, not its bits. PRINTER_ACCESS_USE is one of the bits in
    // PRINTER_ALL_ACCESS and still opens while the larger mask is refused.
    EXPECT_TRUE(opens(PRINTER_ACCESS_USE)) << "only the masks named are refused";
    EXPECT_TRUE(opens(0x20008));
    // Zero clears the list, so the mask that failed above opens again.
    GrynRefusePrinterAccess(0);
    EXPECT_TRUE(opens(PRINTER_ALL_ACCESS));
}

// Walks the identity from client to spooler and back. The token that the revert hands out is the
// one way back shown here, it works once, and failed attempts leave the spooler's identity in
// force.
TEST(SpoolerTest, TheClientIdentityComesBackOnlyWithTheTokenOfTheRevert) {
    TempMachine machine;
    ASSERT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT);
    HANDLE token = RevertToPrinterSelf();
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_SPOOLER);
    // A second revert must not produce another token, since there is no client identity left to
    // save; it answers null with ERROR_NO_TOKEN.
    EXPECT_EQ(RevertToPrinterSelf(), nullptr) << "the spooler's identity is already in force";
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
    HANDLE process = nullptr;
    // A genuine token handle that did not come from the revert: being a valid token is not enough
    // to restore the client.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &process));
    for (HANDLE other : {process, static_cast<HANDLE>(nullptr)}) {
        EXPECT_FALSE(ImpersonatePrinterClient(other));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_SPOOLER);
    }
    CloseHandle(process);
    // Success consumes the token by closing it, so the caller must not use or close it afterwards;
    // the repeated call below fails for that reason.
    EXPECT_TRUE(ImpersonatePrinterClient(token));
    EXPECT_EQ(GrynPrinterIdentity(), GRYN_IDENTITY_CLIENT);
    EXPECT_FALSE(ImpersonatePrinterClient(token)) << "the token was closed";
}

// Checks the level 2 record of a local printer with no stored devmode, both its contents and the
// rule that all it points to lies in the caller's own buffer.
TEST(SpoolerTest, GetPrinterLevel2PacksTheRecordIntoTheCallersBuffer) {
    PrinterMachine machine;
    HANDLE h = machine.Open();
    ASSERT_NE(h, nullptr);

    // Too small by one byte: refused with the size, the buffer untouched.
    DWORD needed = 0;
    ASSERT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
    ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size covers more than the structure because the strings are packed into the same buffer.
    ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
    // The fill value makes a partial write visible: if the refused call had begun to store the
    // record, the first byte would no longer be 0xCC.
    std::vector<BYTE> small(needed - 1, 0xCC);
    DWORD again = 0;
    EXPECT_FALSE(GetPrinterW(h, 2, small.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(small[0], 0xCC);

    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    // A printer without a server part in its name has a null server name, while an unset text such
    // as the comment below is an empty string and not null.
    EXPECT_EQ(info->pServerName, nullptr);
    EXPECT_EQ(Str(info->pPrinterName), u"GRYN Test Printer");
    EXPECT_EQ(Str(info->pDriverName), machine.Printer().driverName);
    EXPECT_EQ(Str(info->pPortName), u"LPT1:");
    EXPECT_EQ(Str(info->pComment), u"");
    EXPECT_EQ(info->Attributes, PRINTER_ATTRIBUTE_LOCAL);
    EXPECT_EQ(info->pDevMode, nullptr);
    // None of the ten strings may be null or lie elsewhere: a pointer into the spooler's own
    // memory could go stale while the caller still held the record.
    for (LPCWSTR s :
         {info->pPrinterName, info->pShareName, info->pPortName, info->pDriverName, info->pComment,
          info->pLocation, info->pSepFile, info->pPrintProcessor, info->pDatatype, info->pParameters}) {
        EXPECT_TRUE(s && Inside(s, buf));
    }
    EXPECT_TRUE(ClosePrinter(h));
}

TEST(SpoolerTest, GetPrinterPacksTheStoredDefaultDevmode) {
    PrinterMachine machine;
    DEVMODEW dm{};
    // Copies 36 bytes: the 17 characters of the name and its terminator, 18 units of 2 bytes each.
    std::memcpy(dm.dmDeviceName, u"GRYN Test Printer", 36);
    dm.dmSize = sizeof(DEVMODEW);
    // Announces 16 private bytes behind the structure; the loop below appends them as 0xA0 to
    // 0xAF, so a shifted or shortened copy shows in the comparison.
    dm.dmDriverExtra = 16;
    std::string bytes(reinterpret_cast<const char*>(&dm), sizeof dm);
    for (int i = 0; i < 16; ++i) {
        bytes += static_cast<char>(0xA0 + i);
    }
    // Stores 8 bytes more than dmSize + dmDriverExtra. A stored value longer than its devmode is
    // still answered, with the length taken from the devmode's own fields.
    SetPrinterValue(machine, u"Default DevMode", REG_BINARY, bytes + "trailing");

    HANDLE h = machine.Open();
    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_TRUE(Inside(info->pDevMode, buf));
    // A devmode behind strings of varying length could start at any even address; it has to be
    // placed at a multiple of 8 instead.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(info->pDevMode) % 8, 0u);
    EXPECT_EQ(std::memcmp(info->pDevMode, bytes.data(), bytes.size()), 0) << "dmSize + dmDriverExtra bytes";
    // The start being inside does not prove the end is, so the last byte is checked as well.
    EXPECT_TRUE(Inside(reinterpret_cast<const BYTE*>(info->pDevMode) + bytes.size() - 1, buf));

    // A devmode whose sizes do not fit what is stored is not answered.
    dm.dmDriverExtra = 200;
    // Only the structure is stored while its header announces 200 further bytes; following the
    // header would read past the stored value.
    std::string damaged(reinterpret_cast<const char*>(&dm), sizeof dm);
    SetPrinterValue(machine, u"Default DevMode", REG_BINARY, damaged);
    // The handle from before the change is used again: the record comes from what is stored now,
    // not from what was stored at the open.
    buf = PrinterInfo(h, 2);
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(buf.data())->pDevMode, nullptr);
    ClosePrinter(h);
}

// Covers the direct way to set the default devmode, which works here without the Administrator
// setting. It is stricter than reading: the length has to match dmSize + dmDriverExtra exactly.
TEST(SpoolerTest, TheSpoolersStoreTakesAndRemovesADefaultDevmode) {
    PrinterMachine machine;
    DEVMODEW dm{};
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 4;
    dm.u1.s1.dmCopies = 7;
    std::string bytes(reinterpret_cast<const char*>(&dm), sizeof dm);
    // Four bytes to match dmDriverExtra, which brings the string to exactly the length the header
    // gives.
    bytes += "WXYZ";
    ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name, bytes));

    HANDLE h = machine.Open();
    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(std::memcmp(info->pDevMode, bytes.data(), bytes.size()), 0);

    // Sizes that do not match the bytes, and an unknown printer, are refused; the stored one stays.
    EXPECT_FALSE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name, bytes + "!"));
    EXPECT_FALSE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name, bytes.substr(0, 20)));
    EXPECT_FALSE(gryn::machine::SetPrinterDefaultDevmode(u"No Such Printer", bytes));
    buf = PrinterInfo(h, 2);
    ASSERT_NE(reinterpret_cast<const PRINTER_INFO_2W*>(buf.data())->pDevMode, nullptr);

    // An empty string is the request to remove the devmode, not a devmode of the wrong size, so it
    // succeeds and the record's pointer becomes null.
    ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name, ""));
    buf = PrinterInfo(h, 2);
    EXPECT_EQ(reinterpret_cast<const PRINTER_INFO_2W*>(buf.data())->pDevMode, nullptr);
    ClosePrinter(h);
}

TEST(SpoolerTest, GetPrinterLevel1AndItsErrors) {
    PrinterMachine machine;
    HANDLE h = machine.Open();
    std::vector<std::uint64_t> buf = PrinterInfo(h, 1);
    const auto* info = reinterpret_cast<const PRINTER_INFO_1W*>(buf.data());
    EXPECT_EQ(info->Flags, PRINTER_ENUM_ICON8);
    EXPECT_EQ(Str(info->pName), u"GRYN Test Printer");
    // The description is joined from the printer's name and its driver's name, each followed by a
    // comma; the last comma stays even with nothing behind it.
    EXPECT_EQ(Str(info->pDescription), u"GRYN Test Printer," + machine.Printer().driverName + u",");

    DWORD needed = 0;
    BYTE tiny[8];
    // The 8-byte buffer would be too small for any record, yet the error names the level: an
    // unknown level is rejected before sizes matter.
    EXPECT_FALSE(GetPrinterW(h, 3, tiny, sizeof tiny, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(GetPrinterW(h, 2, tiny, sizeof tiny, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ClosePrinter(h);
    // After the close the same arguments fail on the handle, for the printer call and the driver
    // call alike.
    EXPECT_FALSE(GetPrinterW(h, 2, tiny, sizeof tiny, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 3, tiny, sizeof tiny, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// The directory publication of level 7: asked for through a handle with administer rights, kept
// pending (the machine has no directory) and reported by GetPrinterW level 7.
TEST(SpoolerTest, DirectoryActionStaysPendingWithThePrinter) {
    PrinterMachine machine;
    // Copies the action out of the record, because the buffer is gone when the lambda returns. The
    // size protocol is checked along the way by FetchInfo.
    auto pending = [](HANDLE h) {
        std::vector<std::uint64_t> buf = PrinterInfo(h, 7);
        return reinterpret_cast<const PRINTER_INFO_7W*>(buf.data())->dwAction;
    };
    // Opened before the identity is raised, so this handle carries no administer rights.
    HANDLE user = machine.Open();
    EXPECT_EQ(pending(user), DSPRINT_UNPUBLISH) << "never published";
    PRINTER_INFO_7W update{nullptr, DSPRINT_UPDATE};
    EXPECT_FALSE(SetPrinterW(user, 7, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a handle for use only";

    machine.Set("Identity", "Administrator", "1");
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"GRYN Test Printer", &admin, &all));
    // An accepted request still returns FALSE: ERROR_IO_PENDING is how a stored but unfinished
    // publication is reported, and a caller has to treat that code apart from real failures.
    EXPECT_FALSE(SetPrinterW(admin, 7, reinterpret_cast<LPBYTE>(&update), 0));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    // Read through the other handle, which shows that the action is kept with the printer and not
    // with the handle that asked for it.
    EXPECT_EQ(pending(user), DSPRINT_UPDATE | DSPRINT_PENDING);

    PRINTER_INFO_7W unknown{nullptr, 3};
    // Each row departs from the accepted call in one respect, in turn the level, the record, the
    // action and the command, so each error has a single cause. The administrator's handle rules
    // out a denial.
    const struct {
        DWORD level;
        LPBYTE record;
        DWORD command;
        DWORD error;
    } refused[] = {{2, reinterpret_cast<LPBYTE>(&update), 0, ERROR_INVALID_LEVEL},
                   {7, nullptr, 0, ERROR_INVALID_PARAMETER},
                   {7, reinterpret_cast<LPBYTE>(&unknown), 0, ERROR_INVALID_PARAMETER},
                   {7, reinterpret_cast<LPBYTE>(&update), 1, ERROR_INVALID_PARAMETER}};
    for (const auto& r : refused) {
        EXPECT_FALSE(SetPrinterW(admin, r.level, r.record, r.command));
        EXPECT_EQ(GetLastError(), r.error) << r.level << " " << r.command;
    }
    ClosePrinter(admin);
    ClosePrinter(user);
}

// A name of the form \\server\printer yields its server part as pServerName. The open ignores
// case, and the record answers with the spelling given at installation, not the one used to open.
TEST(SpoolerTest, PrinterReachedThroughAServerNamesIt) {
    TestPrinter remote;
    remote.name = u"\\\\PRINTSRV\\Office Laser";
    PrinterMachine machine(remote);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"\\\\printsrv\\office laser", &h, nullptr)) << GetLastError();
    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(Str(info->pServerName), u"\\\\PRINTSRV");
    EXPECT_EQ(Str(info->pPrinterName), u"\\\\PRINTSRV\\Office Laser");
    EXPECT_TRUE(Inside(info->pServerName, buf));
    ClosePrinter(h);

    // Its key writes the backslashes as commas.
    HKEY key = nullptr;
    // A backslash separates keys in a registry path, so it cannot be part of a key's name:
    // \\PRINTSRV\Office Laser is stored as ,,PRINTSRV,Office Laser.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                            u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\,,PRINTSRV,Office Laser",
                            0, KEY_READ, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Installs a driver by bare file names and expects full paths back, for single files and for the
// list of dependent files alike.
TEST(SpoolerTest, GetPrinterDriverAnswersFullPathsInTheDriverFolder) {
    TempMachine machine;
    gryn::machine::PrinterSetup setup;
    setup.printerName = u"Driver Probe";
    setup.driverName = u"KESMO Probe";
    setup.driverFile = u"PRNDV100.DLL";
    setup.configFile = u"PRNDV130.DLL";
    setup.dataFile = u"PRNDV171.GRD";
    setup.helpFile = u"PRNDV1us.chm";
    // The explicit length keeps the embedded zero: 12 characters, the separator and 10 characters
    // make 23. Without it the string would end after the first file name.
    setup.dependentFiles = std::u16string(u"PRNCM150.DLL\0PRNDV1.INI", 23);
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(u"Driver Probe", &h, nullptr));
    const std::u16string folder = gryn::machine::DriverFolder();
    ASSERT_EQ(folder, u"C:\\Windows\\system32\\spool\\drivers\\x64\\3\\");

    std::vector<std::uint64_t> buf = DriverInfo(h, 3);
    const auto* info = reinterpret_cast<const DRIVER_INFO_3W*>(buf.data());
    EXPECT_EQ(info->cVersion, 3u);
    EXPECT_EQ(Str(info->pName), u"KESMO Probe");
    EXPECT_EQ(Str(info->pEnvironment), u"Windows x64");
    EXPECT_EQ(Str(info->pDriverPath), folder + u"PRNDV100.DLL");
    EXPECT_EQ(Str(info->pConfigFile), folder + u"PRNDV130.DLL");
    EXPECT_EQ(Str(info->pDataFile), folder + u"PRNDV171.GRD");
    EXPECT_EQ(Str(info->pHelpFile), folder + u"PRNDV1us.chm");
    // The folder goes before each name, not just before the list. A zero ends each path and one
    // more ends the list, so an empty entry marks the end.
    std::u16string list = folder + u"PRNCM150.DLL" + u'\0' + folder + u"PRNDV1.INI" + u'\0' + u'\0';
    ASSERT_TRUE(Inside(info->pDependentFiles, buf));
    // Compared by length, because Str would stop at the zero after the first path and miss the
    // rest.
    EXPECT_EQ(std::u16string(info->pDependentFiles, list.size()), list);

    buf = DriverInfo(h, 2);
    EXPECT_EQ(Str(reinterpret_cast<const DRIVER_INFO_2W*>(buf.data())->pDataFile), folder + u"PRNDV171.GRD");

    DWORD needed = 0;
    BYTE tiny[8];
    // The environment's name is matched without regard to case. The buffer still fits because it
    // was sized for this same level 2 record.
    EXPECT_TRUE(GetPrinterDriverW(h, u"windows X64", 2, reinterpret_cast<BYTE*>(buf.data()), buf.size() * 8,
                                  &needed));
    // The environment and the level are both rejected before the 8-byte buffer is found too small.
    EXPECT_FALSE(GetPrinterDriverW(h, u"Windows NT x86", 3, tiny, sizeof tiny, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ENVIRONMENT);
    EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 1, tiny, sizeof tiny, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    ClosePrinter(h);
}

// Uses one handle, opened as a plain user, throughout. Its write succeeds once the identity is
// raised, so these calls judge the identity at the time of the call and not the one at the open.
TEST(SpoolerTest, PrinterDataWritesNeedAnAdministrator) {
    PrinterMachine machine;
    HANDLE h = machine.Open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SetData(h, u"Duplex", 1), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Duplex", REG_BINARY, nullptr, 0),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(DeletePrinterDataW(h, u"Duplex"), ERROR_ACCESS_DENIED);
    DWORD rc = 0;
    // The denied writes must leave no trace: the value is absent, not present with empty data. The
    // returned number is ignored, since it is 0 in either case.
    GetData(h, u"Duplex", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);

    machine.Set("Identity", "Administrator", "1");
    EXPECT_EQ(SetData(h, u"Duplex", 2), ERROR_SUCCESS);
    machine.Set("Identity", "Administrator", "0");
    EXPECT_EQ(GetData(h, u"duplex"), 2u) << "a plain user reads printer data";
    // The denied deletion is followed by a read, which shows that the value survived and not
    // merely that an error came back.
    EXPECT_EQ(DeletePrinterDataW(h, u"Duplex"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(GetData(h, u"Duplex"), 2u);

    // The user's own registry stays writable meanwhile.
    HKEY user = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &user, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(user);
    ClosePrinter(h);
}

// Follows one 12-byte value through size query, short buffer, full read and deletion, spelling its
// name in changing case. Unlike the info records, printer data reports a short buffer as
// ERROR_MORE_DATA.
TEST(SpoolerTest, PrinterDataFollowsTheTwoCallProtocol) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    BYTE payload[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ASSERT_EQ(SetPrinterDataW(h, u"Stamp", REG_BINARY, payload, sizeof payload), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD needed = 0;
    // The query without a buffer already delivers the type along with the size, so a caller can
    // choose how to read the value before allocating.
    EXPECT_EQ(GetPrinterDataW(h, u"Stamp", &type, nullptr, 0, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 12u);
    EXPECT_EQ(type, REG_BINARY);
    BYTE buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    needed = 0;
    // One byte short of 12: the call reports the full size again and copies nothing, not even the
    // 11 bytes that would fit.
    EXPECT_EQ(GetPrinterDataW(h, u"STAMP", &type, buf, 11, &needed), ERROR_MORE_DATA);
    EXPECT_EQ(needed, 12u);
    EXPECT_EQ(buf[0], 0xEE);
    EXPECT_EQ(GetPrinterDataW(h, u"stamp", &type, buf, sizeof buf, &needed), ERROR_SUCCESS);
    EXPECT_EQ(needed, 12u);
    EXPECT_EQ(std::memcmp(buf, payload, 12), 0);
    // The first byte past the value keeps its fill, so the call writes the value's length and not
    // the buffer's.
    EXPECT_EQ(buf[12], 0xEE);

    // The place for the size is required even when the buffer is large enough.
    EXPECT_EQ(GetPrinterDataW(h, u"Stamp", &type, buf, sizeof buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetPrinterDataW(h, nullptr, &type, buf, sizeof buf, &needed), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(DeletePrinterDataW(h, u"sTAMP"), ERROR_SUCCESS);
    EXPECT_EQ(DeletePrinterDataW(h, u"Stamp"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataW(h, u"Stamp", &type, buf, sizeof buf, &needed), ERROR_FILE_NOT_FOUND);

    // The identity is still an administrator here, so the three calls can fail only because of the
    // handle.
    HANDLE bogus = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x77770));
    EXPECT_EQ(GetPrinterDataW(bogus, u"Stamp", &type, buf, sizeof buf, &needed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetPrinterDataW(bogus, u"Stamp", REG_BINARY, payload, 4), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DeletePrinterDataW(bogus, u"Stamp"), ERROR_INVALID_HANDLE);
    ClosePrinter(h);
}

// Values of the same name in different subkeys are independent. The plain calls and
// PrinterDriverData share one key, while DsDriver\Extra is a nested path that the write creates.
TEST(SpoolerTest, PrinterDataExUsesTheNamedSubkeys) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    DWORD v = 5;
    // Points at v itself, so assigning 9 to v later changes what the second write stores.
    auto* bytes = reinterpret_cast<BYTE*>(&v);
    EXPECT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Copies", REG_DWORD, bytes, 4), ERROR_SUCCESS);
    EXPECT_EQ(GetData(h, u"Copies"), 5u) << "PrinterDriverData is the key of the plain calls";
    v = 9;
    EXPECT_EQ(SetPrinterDataExW(h, u"DsDriver\\Extra", u"Copies", REG_DWORD, bytes, 4), ERROR_SUCCESS);
    EXPECT_EQ(GetData(h, u"Copies"), 5u);

    DWORD out = 0;
    DWORD needed = 0;
    EXPECT_EQ(GetPrinterDataExW(h, u"dsdriver\\EXTRA", u"copies", nullptr, reinterpret_cast<BYTE*>(&out), 4,
                                &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(out, 9u);
    // A missing subkey is reported the same way as a missing value, so a reader needs one check
    // for both; an empty or null subkey name is a caller's mistake and gets a different code.
    EXPECT_EQ(
        GetPrinterDataExW(h, u"NoSuchKey", u"Copies", nullptr, reinterpret_cast<BYTE*>(&out), 4, &needed),
        ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetPrinterDataExW(h, u"", u"Copies", nullptr, reinterpret_cast<BYTE*>(&out), 4, &needed),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetPrinterDataExW(h, nullptr, u"Copies", REG_DWORD, bytes, 4), ERROR_INVALID_PARAMETER);

    // The data lives in the machine hive under the printer's key.
    HKEY key = nullptr;
    std::u16string path = kPrinterKey + u"\\DsDriver\\Extra";
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD size = sizeof out;
    // Reads past the spooler, through the registry, to pin down where the value lives. The size
    // variable tells the call how much room there is and receives the value's length.
    EXPECT_EQ(RegQueryValueExW(key, u"Copies", nullptr, nullptr, reinterpret_cast<BYTE*>(&out), &size), 0);
    EXPECT_EQ(out, 9u);
    RegCloseKey(key);
    ClosePrinter(h);
}

TEST(SpoolerTest, PrinterDataWrittenByAnotherProcessIsSeen) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    ASSERT_EQ(SetData(h, u"Generation", 1), ERROR_SUCCESS);
    // Reads the value before the child changes it, so an answer kept in this process would show up
    // as stale in the later check.
    ASSERT_EQ(GetData(h, u"Generation"), 1u);

    // The child opens its own handle and answers with a bool, which the parent receives as status
    // 0 for success.
    int status = RunInChild([] {
        HANDLE child = nullptr;
        if (!OpenPrinterW(u"GRYN Test Printer", &child, nullptr)) {
            return false;
        }
        bool ok = SetData(child, u"Generation", 2) == ERROR_SUCCESS && SetData(child, u"FromChild", 7) == 0;
        // ClosePrinter comes first in the expression, so the child closes its handle even when a
        // write failed.
        return ClosePrinter(child) && ok;
    });
    ASSERT_EQ(status, 0);
    machine.Set("Identity", "Administrator", "0");
    EXPECT_EQ(GetData(h, u"Generation"), 2u);
    EXPECT_EQ(GetData(h, u"FromChild"), 7u);
    ClosePrinter(h);
}

// Closing a printer moves the spooler's change count (what a caller kept of that handle's answers
// goes with it) but changes no hive: an open read scope keeps the hives it found.
TEST(SpoolerTest, AClosedPrinterMovesTheChangeCountAndLeavesTheReadScopeAsItIs) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    ASSERT_EQ(SetData(h, u"Generation", 1), ERROR_SUCCESS);
    ASSERT_TRUE(GrynBeginStoreReads());
    // The read inside the scope takes in the hive with generation 1; the scope has to keep
    // answering from it while the child writes 2.
    EXPECT_EQ(GetData(h, u"Generation"), 1u);
    ASSERT_EQ(RunInChild([] {
                  HANDLE child = nullptr;
                  return OpenPrinterW(u"GRYN Test Printer", &child, nullptr) &&
                         SetData(child, u"Generation", 2) == ERROR_SUCCESS && ClosePrinter(child);
              }),
              0);
    const ULONGLONG before = GrynSpoolerChangeCount();
    // Opens and closes a second handle, because h is still needed for the reads that follow.
    ASSERT_TRUE(ClosePrinter(machine.Open()));
    // Only a difference is expected, not a certain step: callers compare the count with the one
    // they kept and may not rely on how far it moves.
    EXPECT_NE(GrynSpoolerChangeCount(), before);
    // The old value is the expected one: neither the child's write nor the close may refresh the
    // hives while the scope is open. Once it ends, the same read gives 2.
    EXPECT_EQ(GetData(h, u"Generation"), 1u);
    ASSERT_TRUE(GrynEndStoreReads());
    EXPECT_EQ(GetData(h, u"Generation"), 2u);
    ClosePrinter(h);
}

// The new setup differs from the installed printer in case, port and driver files. The replacement
// takes over its spelling and drops the earlier printer's data instead of merging the two.
TEST(SpoolerTest, InstallPrinterReplacesAnEarlierOne) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    ASSERT_EQ(SetData(h, u"Old", 1), ERROR_SUCCESS);
    machine.Set("Identity", "Administrator", "0");

    // The installer writes as the machine, whoever runs it.
    gryn::machine::PrinterSetup setup;
    setup.printerName = u"gryn test printer";
    setup.driverName = machine.Printer().driverName;
    setup.portName = u"FILE:";
    setup.driverFile = u"PRNDV100.DLL";
    ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    // The handle was opened on the earlier printer and still works: it reaches the printer that
    // now has the name.
    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(Str(info->pPortName), u"FILE:");
    EXPECT_EQ(Str(info->pPrinterName), u"gryn test printer");
    DWORD rc = 0;
    GetData(h, u"Old", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
    ClosePrinter(h);

    // The backslash forms are a server with no printer, an empty server and a third name part;
    // only \\server\name is allowed. Commas are barred since a key writes backslashes as commas,
    // and two names could otherwise share one key.
    for (const char16_t* bad : {u"", u"a,b", u"a\\b", u"\\\\SERVER", u"\\\\\\Name", u"\\\\S\\a\\b"}) {
        setup.printerName = bad;
        EXPECT_FALSE(gryn::machine::InstallPrinter(setup)) << setup.printerName.size();
    }
}

TEST(SpoolerTest, InstallRefusesNamesNoPrinterCanHave) {
    TempMachine machine;
    // The limit is tested from both sides: kMaxPrinterNameChars characters pass and one more
    // fails. The last row has 2 + 100 + 1 + 200 = 303 characters and fails although its form is
    // right.
    const struct {
        std::u16string name;
        bool valid;
    } cases[] = {
        {u"", false},
        {u" ", false},
        {u"\t", false},
        {u"a\tb", false},
        {u"a\nb", false},
        {u"a\x7f", false},
        {u"a,b", false},
        {u"a!b", false},
        {u"!a", false},
        {u"a\\b", false},
        {u" a", false},
        {u"a ", false},
        {std::u16string(gryn::machine::kMaxPrinterNameChars, u'n'), true},
        {std::u16string(gryn::machine::kMaxPrinterNameChars + 1, u'n'), false},
        {u"Office 2 (A3) \u00c9t\u00e9 #1", true},
        {u"\\\\SRV\\Name", true},
        {u"\\\\SRV\\ Name", false},
        {u"\\\\SRV\\", false},
        {u"\\\\\\Name", false},
        {u"\\\\S!\\Name", false},
        {u"\\\\S\\a\\b", false},
        {u"\\\\" + std::u16string(100, u's') + u"\\" + std::u16string(200, u'n'), false}, // no key holds it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(gryn::test::Utf8(c.name));
        // The same verdict is asked for three times, from the check, the installer and the open,
        // so the three cannot drift apart.
        EXPECT_EQ(gryn::machine::IsValidPrinterName(c.name), c.valid);
        gryn::machine::PrinterSetup setup;
        setup.printerName = c.name;
        setup.driverName = u"GRYN Test Driver";
        // Clears the error so that valid rows can expect 0: a successful installation leaves the
        // last error alone.
        SetLastError(0);
        EXPECT_EQ(gryn::machine::InstallPrinter(setup), c.valid);
        EXPECT_EQ(GetLastError(), c.valid ? 0u : ERROR_INVALID_PRINTER_NAME);
        HANDLE h = nullptr;
        EXPECT_EQ(OpenPrinterW(c.name.c_str(), &h, nullptr) != FALSE, c.valid);
        ClosePrinter(h);
    }
}

// An installer that asks for it is refused a name that an installed printer has in any case, and
// that printer keeps its data, its default devmode and the spelling of its name.
TEST(SpoolerTest, InstallAsNewRefusesAnInstalledNameInAnyCase) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    ASSERT_EQ(SetData(h, u"Old", 1), ERROR_SUCCESS);
    // A bare structure with dmDriverExtra left at zero, so its length is exactly what its header
    // announces and the store accepts it.
    const std::string devmode = [] {
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        return std::string(reinterpret_cast<const char*>(&dm), sizeof dm);
    }();
    ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(machine.Printer().name, devmode));
    // Reads the file anew at each call, so the two results compare the hive on disk before and
    // after the refused installations.
    auto hiveBytes = [&] {
        std::ifstream in(machine.Root() + "/registry/HKLM.hive", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the data and devmode are written, since those change the hive too.
    const std::string hive = hiveBytes();

    gryn::machine::PrinterSetup setup;
    setup.driverName = machine.Printer().driverName;
    setup.portName = u"FILE:";
    setup.refuseExisting = true;
    for (const char16_t* name : {u"GRYN Test Printer", u"gryn test printer", u"GRYN TEST PRINTER"}) {
        SCOPED_TRACE(gryn::test::Utf8(name));
        std::u16string installed;
        EXPECT_EQ(gryn::machine::FindInstalledPrinter(name, installed), ERROR_SUCCESS);
        // The answer is the installed spelling and not the one asked for, which lets an installer
        // show the user the printer that is in the way.
        EXPECT_EQ(installed, u"GRYN Test Printer");
        setup.printerName = name;
        EXPECT_FALSE(gryn::machine::InstallPrinter(setup));
        EXPECT_EQ(GetLastError(), ERROR_PRINTER_ALREADY_EXISTS);
    }
    // Comparing the whole file shows that a refusal writes nothing at all. EXPECT_TRUE keeps a
    // failure from printing two binary hives.
    EXPECT_TRUE(hiveBytes() == hive);
    EXPECT_EQ(GetData(h, u"Old"), 1u);
    std::vector<std::uint64_t> buf = PrinterInfo(h, 2);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buf.data());
    EXPECT_EQ(Str(info->pPrinterName), u"GRYN Test Printer");
    EXPECT_EQ(Str(info->pPortName), u"LPT1:");
    ASSERT_NE(info->pDevMode, nullptr);
    ClosePrinter(h);

    // A name no printer has is installed, and found afterwards.
    std::u16string installed;
    // A free name and, further down, an impossible one get the same error, so this search alone
    // cannot tell that a name may be installed.
    EXPECT_EQ(gryn::machine::FindInstalledPrinter(u"GRYN Second", installed), ERROR_INVALID_PRINTER_NAME);
    setup.printerName = u"GRYN Second";
    EXPECT_TRUE(gryn::machine::InstallPrinter(setup));
    EXPECT_EQ(gryn::machine::FindInstalledPrinter(u"gryn SECOND", installed), ERROR_SUCCESS);
    EXPECT_EQ(installed, u"GRYN Second");
    EXPECT_EQ(gryn::machine::FindInstalledPrinter(u"a,b", installed), ERROR_INVALID_PRINTER_NAME);
}

// A hive that cannot be read must be told apart from one without the printer: open, info and data
// calls answer ERROR_BADDB instead of an unknown name or a missing value.
TEST(SpoolerTest, DamagedMachineHiveAnswersAnError) {
    PrinterMachine machine;
    HANDLE h = machine.Open();
    ASSERT_NE(h, nullptr);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next line runs.
    std::ofstream(machine.Root() + "/registry/HKLM.hive", std::ios::trunc) << "not a hive\n";
    // The file was changed behind the store's back, so the store is told of a write before the
    // calls below look at it.
    GrynNoteStoreWritten();
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_BADDB);
    EXPECT_EQ(GetPrinterDataW(h, u"x", nullptr, nullptr, 0, &needed), ERROR_BADDB);
    HANDLE other = nullptr;
    EXPECT_FALSE(OpenPrinterW(u"GRYN Test Printer", &other, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BADDB);
    ClosePrinter(h);
}

// Two handles of one printer separate what belongs to the printer from what belongs to the handle:
// either one can read the job, but only the one that started it can end it.
TEST(SpoolerTest, AStartedDocumentIsAJobOfThePrinterUntilItEnds) {
    PrinterMachine machine;
    HANDLE h = machine.Open();
    HANDLE other = machine.Open();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(other, nullptr);
    // Far longer than a usual title, so a fixed-size field or a cut-off copy would show in the
    // size and in the comparison.
    const std::u16string longName(5000, u'd');
    DOC_INFO_1W doc{const_cast<LPWSTR>(longName.c_str()), nullptr, nullptr};
    const DWORD id = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(id, 0u) << GetLastError();
    // One document at a time on a handle.
    EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_STATE);

    // Too small by one byte: refused with the size, the buffer untouched.
    DWORD needed = 0;
    ASSERT_FALSE(GetJobW(h, id, 2, nullptr, 0, &needed));
    ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The name alone takes 5000 * 2 = 10000 bytes beyond the structure.
    ASSERT_GT(needed, sizeof(JOB_INFO_2W) + longName.size() * 2);
    std::vector<BYTE> small(needed - 1, 0xCC);
    DWORD again = 0;
    EXPECT_FALSE(GetJobW(h, id, 2, small.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(again, needed);
    EXPECT_EQ(small[0], 0xCC);

    // Any handle of the printer reads the job; the strings lie after the record.
    std::vector<std::uint64_t> buf =
        FetchInfo([&](BYTE* b, DWORD n, DWORD* need) { return GetJobW(other, id, 2, b, n, need); });
    const auto* job = reinterpret_cast<const JOB_INFO_2W*>(buf.data());
    EXPECT_EQ(job->JobId, id);
    EXPECT_EQ(Str(job->pDocument), longName);
    EXPECT_EQ(Str(job->pPrinterName), u"GRYN Test Printer");
    EXPECT_EQ(Str(job->pDriverName), machine.Printer().driverName);
    EXPECT_EQ(Str(job->pDatatype), u"RAW");
    EXPECT_EQ(job->Status, JOB_STATUS_SPOOLING);
    EXPECT_EQ(job->pDevMode, nullptr);
    for (LPCWSTR s : {job->pPrinterName, job->pUserName, job->pDocument, job->pNotifyName, job->pDatatype,
                      job->pPrintProcessor, job->pParameters, job->pDriverName}) {
        EXPECT_TRUE(s && Inside(s, buf));
        // Being inside the buffer is not enough here: a string that began within the structure
        // would overwrite its fields.
        EXPECT_GE(reinterpret_cast<const BYTE*>(s),
                  reinterpret_cast<const BYTE*>(buf.data()) + sizeof(JOB_INFO_2W));
    }

    // Another level, an unknown id, a missing size pointer.
    EXPECT_FALSE(GetJobW(h, id, 1, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_FALSE(GetJobW(h, id + 1, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetJobW(h, id, 2, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // These two run on the handle without a document, because on h the error for a document
    // already started could hide the one under test.
    EXPECT_EQ(StartDocPrinterW(other, 2, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_EQ(StartDocPrinterW(other, 1, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The end of the document ends the job; closing a handle ends the job it started.
    EXPECT_FALSE(EndDocPrinter(other));
    EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
    // Asked while the job still exists, so the empty answer means that the document named no
    // output file. After the end it would be empty in any case.
    EXPECT_EQ(gryn::machine::JobOutputFile(h, id), u"");
    EXPECT_TRUE(EndDocPrinter(h));
    EXPECT_FALSE(GetJobW(h, id, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The output file a document names goes with its job, to the job's end.
    std::u16string output = u"C:\\out\\job.prn";
    doc.pOutputFile = output.data();
    // Started on the second handle, so that closing that handle can be shown to end its job while
    // h stays open to look for it.
    const DWORD next = StartDocPrinterW(other, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(next, 0u);
    // The ended job's number is not handed out again at once, so a caller that still holds it does
    // not reach the new job.
    EXPECT_NE(next, id);
    EXPECT_EQ(gryn::machine::JobOutputFile(h, next), output);
    EXPECT_EQ(gryn::machine::JobOutputFile(nullptr, next), u"");
    EXPECT_TRUE(ClosePrinter(other));
    EXPECT_FALSE(GetJobW(h, next, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(gryn::machine::JobOutputFile(h, next), u"");
    // With the handle closed, the error concerns the handle and not the ended job.
    EXPECT_FALSE(GetJobW(other, id, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(ClosePrinter(h));
}

// The failure control of the printer data writes: the nth write or deletion fails once and
// changes nothing; the ones before and after it go through.
TEST(SpoolerTest, ChosenPrinterDataWriteFailsOnce) {
    PrinterMachine machine;
    machine.Set("Identity", "Administrator", "1");
    HANDLE h = machine.Open();
    ASSERT_EQ(SetData(h, u"Old", 1), ERROR_SUCCESS);
    // Counting starts here, so the write above is not included: First is number 1 and passes, and
    // Old is number 2 and fails.
    GrynFailPrinterDataWriteAt(2);
    EXPECT_EQ(SetData(h, u"First", 1), ERROR_SUCCESS);
    EXPECT_EQ(SetData(h, u"Old", 2), ERROR_WRITE_FAULT);
    EXPECT_EQ(GetData(h, u"Old"), 1u);
    // The failure is spent after one hit, so the same write now succeeds without resetting
    // anything.
    EXPECT_EQ(SetData(h, u"Old", 3), ERROR_SUCCESS);
    // Arms a new count that a deletion uses up just as a write does.
    GrynFailPrinterDataWriteAt(1);
    EXPECT_EQ(DeletePrinterDataW(h, u"Old"), ERROR_WRITE_FAULT);
    EXPECT_EQ(GetData(h, u"Old"), 3u);
    EXPECT_EQ(DeletePrinterDataW(h, u"Old"), ERROR_SUCCESS);
    // Zero arms no failure and leaves the control off at the end of the test.
    GrynFailPrinterDataWriteAt(0);
    ClosePrinter(h);
}

TEST(SpoolerTest, EnumPrintersListsLocalPrintersAndConnections) {
    TempMachine machine;
    // Installed out of order and in mixed case, so the order expected below has to come from the
    // listing and not from the installation.
    for (const char16_t* name : {u"Local B", u"\\\\PRINTSRV\\Floor 2", u"local a"}) {
        gryn::machine::PrinterSetup setup;
        setup.printerName = name;
        setup.driverName = u"GRYN Test Driver";
        ASSERT_TRUE(gryn::machine::InstallPrinter(setup));
    }
    // Lists the names and servers for the flags given, checking the size protocol on the way. It
    // copies the strings, since those in the records end with the buffer.
    auto list = [](DWORD flags) {
        DWORD needed = 0;
        // A nonzero start, so that the 0 expected for an empty list must have been written by the
        // call.
        DWORD count = 7;
        std::vector<std::pair<std::u16string, std::u16string>> names;
        // Success without a buffer is possible only when there is nothing to list; otherwise the
        // size is reported as an error.
        if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count)) {
            EXPECT_EQ(count, 0u);
            return names;
        }
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        std::vector<BYTE> buffer(needed);
        // Offers one byte less than needed. The call writes the size back into the same variable,
        // so the next line again passes the full size.
        EXPECT_FALSE(EnumPrintersW(flags, nullptr, 4, buffer.data(), needed - 1, &needed, &count));
        EXPECT_TRUE(EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count));
        const auto* records = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i) {
            names.emplace_back(records[i].pPrinterName,
                               records[i].pServerName ? records[i].pServerName : u"");
        }
        return names;
    };
    using Names = std::vector<std::pair<std::u16string, std::u16string>>;
    // Sorted without regard to case: by character codes "Local B" would come first, since L
    // precedes l.
    EXPECT_EQ(list(PRINTER_ENUM_LOCAL), (Names{{u"local a", u""}, {u"Local B", u""}}));
    EXPECT_EQ(list(PRINTER_ENUM_CONNECTIONS), (Names{{u"\\\\PRINTSRV\\Floor 2", u"\\\\PRINTSRV"}}));
    // The flags add up, giving 2 local printers and 1 connection; with no flag set the list is
    // empty and not an error.
    EXPECT_EQ(list(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS).size(), 3u);
    EXPECT_TRUE(list(0).empty());
    DWORD needed = 0;
    DWORD count = 0;
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
}
