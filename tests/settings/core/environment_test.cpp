// Process environment: library locks, the global mutex across processes, printer facts and the
// operating-system, terminal-server and administrator tests.
#include "child_process.h"
#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winsec.h"
#include "platform/winsync.h"
#include "settings/core/environment.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using gryn::test::Child;
using gryn::test::ContextShell;
using gryn::test::PrinterMachine;
using gryn::test::TempMachine;
using gryn::test::TestPrinter;

namespace {

// Enters and leaves the global mutex on another thread; answers whether it got in within the
// time given.
bool EntersWithin(std::chrono::milliseconds limit) {
    auto entered = std::async(std::launch::async, [] {
        EnterGlobalMutex(nullptr);
        LeaveGlobalMutex(nullptr);
        return true;
    });
    if (entered.wait_for(limit) == std::future_status::ready) {
        return entered.get();
    }
    // Leaves the thread waiting; the caller lets the holder go and then collects it.
    std::thread([f = std::move(entered)]() mutable { f.wait(); }).detach();
    return false;
}

} // namespace

// A second attach without a detach between (a test program's attaches, a lock made on first use)
// keeps the locks it finds: the leak check of the test run sees a lock made twice.
TEST(LibraryLockTest, AnAttachKeepsTheLocksItFinds) {
    InitLibraryLocks();
    EnterLibraryLock(1);
    InitLibraryLocks();
    // Still the same lock: its owner leaves it, and another thread can take it.
    LeaveLibraryLock(1);
    auto other = std::async(std::launch::async, [] {
        EnterLibraryLock(1);
        LeaveLibraryLock(1);
        return true;
    });
    EXPECT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    FreeLibraryLocks();
}

TEST(LibraryLockTest, UnknownNumbersDoNothingAndLocksComeBackAfterFree) {
    InitLibraryLocks();
    EnterLibraryLock(3);
    LeaveLibraryLock(0);
    FreeLibraryLocks();
    // After the locks are freed, an enter creates the lock again and it guards as before.
    std::atomic<int> inside{0};
    std::atomic<int> overlap{0};
    auto worker = [&] {
        for (int i = 0; i < 200; ++i) {
            EnterLibraryLock(1);
            EnterLibraryLock(1); // recursive for its owner
            if (inside.fetch_add(1) != 0) {
                overlap.fetch_add(1);
            }
            inside.fetch_sub(1);
            LeaveLibraryLock(1);
            LeaveLibraryLock(1);
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    a.join();
    b.join();
    EXPECT_EQ(overlap.load(), 0);
    FreeLibraryLocks();
}

TEST(GlobalMutexTest, HolderInAnotherProcessBlocksUntilReleased) {
    TempMachine machine;
    ResetEnvironmentForTests();
    Child child([](Child& parent) {
        EnterGlobalMutex(nullptr);
        parent.Send('H');
        parent.Receive();
        LeaveGlobalMutex(nullptr);
        return 0;
    });
    ASSERT_EQ(child.Receive(), 'H');
    EXPECT_FALSE(EntersWithin(std::chrono::milliseconds(300)));

    // A context created with the flag that turns the mutex off passes straight through.
    ContextShell shell(nullptr);
    shell.work->useGlobalMutex = 0;
    auto passed = std::async(std::launch::async, [&] {
        EnterGlobalMutex(shell.get());
        LeaveGlobalMutex(shell.get());
        return true;
    });
    EXPECT_EQ(passed.wait_for(std::chrono::seconds(5)), std::future_status::ready);

    child.Send('R');
    EXPECT_EQ(child.Join(), 0);
    EXPECT_TRUE(EntersWithin(std::chrono::seconds(10)));
}

TEST(GlobalMutexTest, OwnerThatDiedCountsAsReleased) {
    TempMachine machine;
    ResetEnvironmentForTests();
    Child child([](Child& parent) {
        EnterGlobalMutex(nullptr);
        parent.Send('H');
        return 0; // ends holding the mutex
    });
    ASSERT_EQ(child.Receive(), 'H');
    EXPECT_EQ(child.Join(), 0);
    EXPECT_TRUE(EntersWithin(std::chrono::seconds(10)));
    // The abandoned state is reported once; the mutex works normally afterwards.
    EXPECT_TRUE(EntersWithin(std::chrono::seconds(10)));
}

TEST(GlobalMutexTest, OtherUsersMayOnlyWaitAndRelease) {
    TempMachine machine;
    ResetEnvironmentForTests();
    EnterGlobalMutex(nullptr);
    LeaveGlobalMutex(nullptr);
    Child child([](Child&) {
        gryn::machine::SetProcessIdentity(u"bob", false);
        ResetEnvironmentForTests();
        if (OpenMutexW(MUTEX_ALL_ACCESS, FALSE, kGlobalMutexName) || GetLastError() != ERROR_ACCESS_DENIED) {
            return 1;
        }
        if (CreateMutexW(nullptr, FALSE, kGlobalMutexName) || GetLastError() != ERROR_ACCESS_DENIED) {
            return 2;
        }
        HANDLE h = CreateGlobalMutex();
        if (!h) {
            return 3;
        }
        if (WaitForSingleObject(h, 5000) != WAIT_OBJECT_0 || !ReleaseMutex(h)) {
            return 4;
        }
        CloseHandle(h);
        return 0;
    });
    EXPECT_EQ(child.Join(), 0);
}

TEST(PrinterFactsTest, CachesNamesAttributesAndServerAnswer) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    ContextShell shell(printer);

    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(info, nullptr);
    CachePrinterInfo(info, shell.get());
    FreeGlobal(info);
    EXPECT_EQ(std::u16string(shell.work->printerName), machine.Printer().name);
    EXPECT_EQ(std::u16string(shell.work->driverName), machine.Printer().driverName);
    EXPECT_EQ(shell.work->remotePrinter, 2u);
    EXPECT_EQ(IsRemotePrinter(shell.get()), 0);
    EXPECT_EQ(IsBidiEnabledOnPrinter(shell.get()), 0);
    EXPECT_EQ(TestPrinterAttribute(PRINTER_ATTRIBUTE_LOCAL, shell.get()), 1);

    CachePrinterInfo(nullptr, shell.get());
    CachePrinterInfo(nullptr, nullptr);
    EXPECT_EQ(AllocPrinterInfo(nullptr, 2), nullptr);
    EXPECT_EQ(AllocPrinterDriverInfo(nullptr, 3), nullptr);
    ClosePrinter(printer);
}

TEST(PrinterFactsTest, FailedServerQueryIsRememberedAsLocal) {
    TempMachine machine;
    ContextShell shell(nullptr);
    EXPECT_EQ(IsRemotePrinter(shell.get()), 0);
    EXPECT_EQ(shell.work->remotePrinter, 2u);
    EXPECT_EQ(TestPrinterAttribute(0xFFFFFFFF, shell.get()), 0);
    EXPECT_EQ(shell.work->attributesKnown, 0u);
}

TEST(PrinterFactsTest, PrinterReachedThroughServer) {
    TestPrinter remote;
    remote.name = u"\\\\PRINTSRV\\Floor 2";
    PrinterMachine machine(remote);
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    ContextShell shell(printer);
    EXPECT_EQ(IsRemotePrinterHandle(printer), 1);
    EXPECT_EQ(IsRemotePrinter(shell.get()), 1);
    EXPECT_EQ(shell.work->remotePrinter, 1u);
    EXPECT_EQ(std::u16string(shell.work->printerName), remote.name);
    ClosePrinter(printer);
}

namespace {
struct OsCase {
    const char* major;
    const char* minor;
    const char* productType;
    int nt5;
    int nt6OrServer52;
};
} // namespace

TEST(OsVersionTest, VersionTestsFollowTheMachine) {
    const OsCase cases[] = {
        {"4", "0", "1", 0, 0}, {"5", "0", "3", 1, 0}, {"5", "1", "1", 1, 0},  {"5", "2", "1", 1, 0},
        {"5", "2", "3", 1, 1}, {"6", "0", "1", 1, 1}, {"10", "0", "1", 1, 1},
    };
    TempMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.major) + "." + c.minor + " type " + c.productType);
        machine.Set("System", "MajorVersion", c.major);
        machine.Set("System", "MinorVersion", c.minor);
        machine.Set("System", "ProductType", c.productType);
        ResetEnvironmentForTests();
        EXPECT_EQ(IsNtFamily5OrLater(), c.nt5);
        EXPECT_EQ(IsNt6OrServer52(), c.nt6OrServer52);
        EXPECT_EQ(IsWin9xPlatform(), 0);
    }
    machine.Set("System", "PlatformId", "1");
    machine.Set("System", "MajorVersion", "4");
    machine.Set("System", "MinorVersion", "10");
    ResetEnvironmentForTests();
    EXPECT_EQ(IsWin9xPlatform(), 1);
    EXPECT_EQ(IsWin9xMinorNonZero(), 1);
    machine.Set("System", "PlatformId", "2");
    ResetEnvironmentForTests();
}

namespace {
struct TerminalCase {
    const char* major;
    const char* minor;
    const char* productType;
    bool terminalServer; // the machine is one (probe and suite mask agree)
    bool probeInstalled;
    bool withPrinter;
    int expected;
};
} // namespace

TEST(TerminalServerTest, ProbeOrSuiteMaskDecides) {
    const TerminalCase cases[] = {
        // NT 6 and 5.2 servers with a printer: the probe library alone answers.
        {"10", "0", "1", true, true, true, 1},
        {"10", "0", "1", true, false, true, 0},
        {"10", "0", "1", false, true, true, 0},
        {"5", "2", "3", true, true, true, 1},
        {"5", "2", "3", true, false, true, 0},
        // Without a printer, and on 5.0, 5.1 and 5.2 workstations: the suite mask.
        {"10", "0", "1", true, false, false, 1},
        {"5", "1", "1", true, false, true, 1},
        {"5", "2", "1", true, false, true, 1},
        {"5", "1", "1", false, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.major) + "." + c.minor + " type " + c.productType);
        PrinterMachine machine;
        machine.Set("System", "MajorVersion", c.major);
        machine.Set("System", "MinorVersion", c.minor);
        machine.Set("System", "ProductType", c.productType);
        machine.Set("System", "TerminalServer", c.terminalServer ? "1" : "0");
        if (!c.probeInstalled) {
            ASSERT_TRUE(DeleteFileW((machine.DriverFolder() + u"PRNCM150.so").c_str()));
        }
        HANDLE printer = c.withPrinter ? machine.Open() : nullptr;
        EXPECT_EQ(DetectTerminalServer(printer), c.expected);
        if (printer) {
            ClosePrinter(printer);
        }
    }
}

// Every new context asks the probe: its library is loaded once and stays until the library locks
// go (process detach), and it still answers from the machine as it is at each ask.
TEST(TerminalServerTest, ProbeLibraryStaysLoadedUntilTheLibraryDetaches) {
    PrinterMachine machine;
    machine.Set("System", "MajorVersion", "10");
    machine.Set("System", "TerminalServer", "1");
    HANDLE printer = machine.Open();
    // A probe library an earlier test of the program loaded goes with the library's state.
    FreeLibraryLocks();
    EXPECT_EQ(GetModuleHandleW(u"PRNCM150"), nullptr);
    EXPECT_EQ(DetectTerminalServer(printer), 1);
    EXPECT_NE(GetModuleHandleW(u"PRNCM150"), nullptr);
    machine.Set("System", "TerminalServer", "0");
    EXPECT_EQ(DetectTerminalServer(printer), 0);
    FreeLibraryLocks();
    EXPECT_EQ(GetModuleHandleW(u"PRNCM150"), nullptr);
    EXPECT_EQ(DetectTerminalServer(printer), 0);
    FreeLibraryLocks();
    ClosePrinter(printer);
}

TEST(TerminalServerTest, FirstAnswerIsKeptForTheImage) {
    PrinterMachine machine;
    machine.Set("System", "TerminalServer", "1");
    ResetEnvironmentForTests();
    HANDLE printer = machine.Open();
    EXPECT_EQ(IsTerminalServer(printer), 1);
    machine.Set("System", "TerminalServer", "0");
    EXPECT_EQ(DetectTerminalServer(printer), 0);
    EXPECT_EQ(IsTerminalServer(nullptr), 1);
    ClosePrinter(printer);
    // The kept answer is the process's: later tests of the program start without it.
    ResetEnvironmentForTests();
}

TEST(AdministratorTest, TokenDecidesUnlessTheContextSkipsTheTest) {
    TempMachine machine;
    EXPECT_EQ(IsAdministrator(), 0);
    EXPECT_EQ(IsAdministratorIfRequired(nullptr), 0);
    ContextShell shell(nullptr);
    EXPECT_EQ(IsAdministratorIfRequired(shell.get()), 0);
    shell.work->adminTest = 0;
    EXPECT_EQ(IsAdministratorIfRequired(shell.get()), 1);
    machine.Set("Identity", "Administrator", "1");
    EXPECT_EQ(IsAdministrator(), 1);
    // The test leaves no impersonation behind.
    HANDLE token = nullptr;
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), ERROR_NO_TOKEN);
}

TEST(PrinterFactsTest, PrinterInformationFollowsTheSpoolerAndIsACopyOfItsOwn) {
    PrinterMachine machine;
    HANDLE printer = machine.Open();
    ASSERT_NE(printer, nullptr);
    // Every answer is a block of its own whose texts and devmode lie inside it.
    auto inside = [](const PRINTER_INFO_2W* info, const void* at) {
        const auto* base = reinterpret_cast<const BYTE*>(info);
        const auto* p = static_cast<const BYTE*>(at);
        return p > base && p < base + 65536;
    };
    auto* first = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    auto* second = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(inside(second, second->pPrinterName));
    EXPECT_TRUE(inside(second, second->pDriverName));
    EXPECT_EQ(second->pDevMode, nullptr);
    second->pPrinterName[0] = u'X';
    FreeGlobal(second);
    EXPECT_EQ(std::u16string(first->pPrinterName), machine.Printer().name);
    FreeGlobal(first);

    // A default devmode stored for the printer is in the next answer.
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmSpecVersion = 0x401;
    devmode.dmFields = 0x1234;
    ASSERT_TRUE(gryn::machine::SetPrinterDefaultDevmode(
        machine.Printer().name, std::string(reinterpret_cast<const char*>(&devmode), sizeof devmode)));
    auto* changed = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    ASSERT_NE(changed, nullptr);
    ASSERT_NE(changed->pDevMode, nullptr);
    EXPECT_TRUE(inside(changed, changed->pDevMode));
    EXPECT_EQ(changed->pDevMode->dmFields, 0x1234u);
    FreeGlobal(changed);

    // A closed handle has no information.
    ClosePrinter(printer);
    EXPECT_EQ(AllocPrinterInfo(printer, 2), nullptr);
}
