// Process environment of the engine: library locks, the global mutex, spooler wrappers,
// printer facts of a context, and the operating-system, terminal-server and administrator tests.
#include "settings/core/environment.h"

#include "platform/store_batch.h"
#include "platform/winbase.h"
#include "platform/winmodule.h"
#include "platform/winsec.h"
#include "platform/winsync.h"
#include "settings/core/context_api.h"
#include "settings/core/paths.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Process-wide state of this library image.
CRITICAL_SECTION g_locks[2];
std::atomic<int> g_lockCreated[2];
std::mutex g_lockCreation;
HANDLE g_mutex;
std::mutex g_mutexCreation;
std::atomic<int> g_nt5Answer{0};
std::atomic<int> g_win9xAnswer{0};
std::atomic<int> g_terminalServerAnswer{0};

constexpr DWORD kSpinCount = 4000;
constexpr ULONG_PTR kProbeAnswerYes = 1;
constexpr WCHAR kProbeLibrary[] = u"PRNCM150.dll";
constexpr char kProbeExport[] = "_IsTSE_WMICOM_GRYN_Printer_Driver";

void ReleaseProbeLibraries();

// Copies a text into a work-area slot when it fits with its terminator; a text that does not
// fit leaves the slot as it was (never cut).
void CopyIntoSlot(WCHAR* slot, std::size_t chars, LPCWSTR text) {
    if (!text) {
        return;
    }
    std::size_t n = std::char_traits<char16_t>::length(text);
    if (n + 1 > chars) {
        return;
    }
    std::memcpy(slot, text, (n + 1) * sizeof(WCHAR));
}

} // namespace

void InitLibraryLocks() {
    ResetContextCaches();
    ForgetPrinterTexts();
    // An attach that follows another without a detach keeps the locks already made.
    std::lock_guard<std::mutex> guard(g_lockCreation);
    for (int i = 0; i < 2; ++i) {
        if (g_lockCreated[i].load() != 1) {
            g_lockCreated[i] = InitializeCriticalSectionAndSpinCount(&g_locks[i], kSpinCount) ? 1 : 0;
        }
    }
    g_mutex = nullptr;
}

void FreeLibraryLocks() {
    // The kept printer information and probe libraries go with the library (a library image that
    // is unloaded leaves no block and no library behind).
    ForgetPrinterTexts();
    ReleaseProbeLibraries();
    std::lock_guard<std::mutex> guard(g_lockCreation);
    for (int i = 0; i < 2; ++i) {
        if (g_lockCreated[i] == 1) {
            DeleteCriticalSection(&g_locks[i]);
            g_lockCreated[i] = 0;
        }
    }
    if (g_mutex) {
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
}

void EnterLibraryLock(int which) {
    if (which != 1 && which != 2) {
        return;
    }
    int i = which - 1;
    if (g_lockCreated[i].load() == 0) {
        // Two threads that find the lock missing together must create it once, or each
        // would enter a lock of its own.
        std::lock_guard<std::mutex> guard(g_lockCreation);
        if (g_lockCreated[i].load() == 0) {
            g_lockCreated[i] = InitializeCriticalSectionAndSpinCount(&g_locks[i], kSpinCount) ? 1 : 0;
        }
    }
    if (g_lockCreated[i].load() == 1) {
        EnterCriticalSection(&g_locks[i]);
    }
}

void LeaveLibraryLock(int which) {
    if ((which == 1 || which == 2) && g_lockCreated[which - 1].load() == 1) {
        LeaveCriticalSection(&g_locks[which - 1]);
    }
}

HANDLE CreateGlobalMutex() {
    // Everyone may wait on the mutex and release it; only administrators and the system get
    // full control, so no other user can change its security or take it over.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID everyone = nullptr;
    PSID admins = nullptr;
    PSID system = nullptr;
    HANDLE handle = nullptr;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
        AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                 0, &admins) &&
        AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system)) {
        alignas(8) BYTE aclBuffer[256] = {};
        auto* acl = reinterpret_cast<ACL*>(aclBuffer);
        SECURITY_DESCRIPTOR descriptor{};
        if (InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, SYNCHRONIZE | MUTEX_MODIFY_STATE, everyone) &&
            AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, admins) &&
            AddAccessAllowedAce(acl, ACL_REVISION, MUTEX_ALL_ACCESS, system) &&
            InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
            SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE)) {
            SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
            handle = CreateMutexExW(&attributes, kGlobalMutexName, 0, SYNCHRONIZE | MUTEX_MODIFY_STATE);
        }
    }
    FreeSid(system);
    FreeSid(admins);
    FreeSid(everyone);
    return handle;
}

void EnterGlobalMutex(const SettingsContext* context) {
    if (context && context->work && context->work->useGlobalMutex == 0) {
        return;
    }
    HANDLE handle = nullptr;
    {
        // Two threads that reach the first creation together end with one handle.
        std::lock_guard<std::mutex> guard(g_mutexCreation);
        if (!g_mutex) {
            g_mutex = CreateGlobalMutex();
        }
        handle = g_mutex;
    }
    if (!handle) {
        return;
    }
    // An abandoned mutex (its owner ended while holding it) counts as acquired: the robust
    // platform mutex reports it, so this wait cannot hang on a dead owner.
    WaitForSingleObject(handle, INFINITE);
}

void LeaveGlobalMutex(const SettingsContext* context) {
    if (context && context->work && context->work->useGlobalMutex == 0) {
        return;
    }
    HANDLE handle = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_mutexCreation);
        handle = g_mutex;
    }
    if (handle) {
        ReleaseMutex(handle);
    }
}

StoredSettingsUnit::StoredSettingsUnit(const SettingsContext* context) : context_(context) {
    EnterGlobalMutex(context_);
    GrynBeginStoreBatch();
}

StoredSettingsUnit::~StoredSettingsUnit() {
    End(true);
}

bool StoredSettingsUnit::End(bool commit) {
    if (!ended_) {
        ended_ = true;
        written_ = GrynEndStoreBatch(commit ? TRUE : FALSE) != FALSE;
        LeaveGlobalMutex(context_);
    }
    return written_;
}

void* AllocZeroed(std::uint32_t bytes) {
    return GlobalAlloc(GPTR, bytes);
}

void FreeGlobal(void* block) {
    if (block) {
        GlobalFree(block);
    }
}

namespace {
// The two-call protocol of the spooler's information calls.
template <class Call> void* AllocBySizeQuery(Call call) {
    DWORD needed = 0;
    if (call(nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    void* block = AllocZeroed(needed);
    if (!block) {
        return nullptr;
    }
    DWORD again = 0;
    if (!call(static_cast<LPBYTE>(block), needed, &again)) {
        FreeGlobal(block);
        return nullptr;
    }
    return block;
}
} // namespace

namespace {

struct KeptPrinterText {
    HANDLE printer = nullptr;
    PrinterText what = PrinterText::DriverFolder;
    ULONGLONG count = 0;
    std::u16string text;
};

// A few handles are in use at a time; the oldest row gives way to a new one.
constexpr std::size_t kKeptPrinterTexts = 8;
std::mutex g_keptLock;
KeptPrinterText g_kept[kKeptPrinterTexts];
std::size_t g_keptNext = 0;

} // namespace

bool FindPrinterText(HANDLE printer, PrinterText what, std::u16string* text) {
    if (!printer || !text) {
        return false;
    }
    const ULONGLONG now = GrynSpoolerChangeCount();
    std::lock_guard<std::mutex> guard(g_keptLock);
    for (const KeptPrinterText& row : g_kept) {
        if (row.printer == printer && row.what == what && row.count == now) {
            *text = row.text;
            return true;
        }
    }
    return false;
}

void KeepPrinterText(HANDLE printer, PrinterText what, ULONGLONG count, std::u16string text) {
    if (!printer) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_keptLock);
    KeptPrinterText* slot = nullptr;
    for (KeptPrinterText& row : g_kept) {
        if (row.printer == printer && row.what == what) {
            slot = &row;
        }
    }
    if (!slot) {
        slot = &g_kept[g_keptNext];
        g_keptNext = (g_keptNext + 1) % kKeptPrinterTexts;
    }
    *slot = KeptPrinterText{printer, what, count, std::move(text)};
}

namespace {

// The last level-2 information fetched: every creation of a context asks for it (to find a parked
// context by the printer's name and to fill the context's printer facts), so it is kept, with the
// spooler's change count read before it was fetched, and handed out as copies.
struct KeptPrinterInfo {
    HANDLE printer = nullptr;
    ULONGLONG count = 0;
    PRINTER_INFO_2W* block = nullptr;
    std::size_t size = 0;
};
std::mutex g_infoLock;
KeptPrinterInfo g_keptInfo;

// A copy of a level-2 block whose texts and devmode point into the copy.
PRINTER_INFO_2W* CopyPrinterInfo(const PRINTER_INFO_2W* from, std::size_t size) {
    auto* copy = static_cast<PRINTER_INFO_2W*>(AllocZeroed(static_cast<std::uint32_t>(size)));
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy, from, size);
    const auto* oldBase = reinterpret_cast<const BYTE*>(from);
    auto* newBase = reinterpret_cast<BYTE*>(copy);
    auto move = [&](auto*& member) {
        const auto* at = reinterpret_cast<const BYTE*>(member);
        if (at >= oldBase && at < oldBase + size) {
            member = reinterpret_cast<std::remove_reference_t<decltype(member)>>(newBase + (at - oldBase));
        }
    };
    move(copy->pServerName);
    move(copy->pPrinterName);
    move(copy->pShareName);
    move(copy->pPortName);
    move(copy->pDriverName);
    move(copy->pComment);
    move(copy->pLocation);
    move(copy->pDevMode);
    move(copy->pSepFile);
    move(copy->pPrintProcessor);
    move(copy->pDatatype);
    move(copy->pParameters);
    move(copy->pSecurityDescriptor);
    return copy;
}

void* FetchPrinterInfo(HANDLE printer, DWORD level, DWORD* size) {
    return AllocBySizeQuery([&](LPBYTE buf, DWORD bytes, LPDWORD needed) {
        const bool ok = GetPrinterW(printer, level, buf, bytes, needed) != 0;
        if (ok && size) {
            *size = bytes;
        }
        return ok;
    });
}

} // namespace

void* AllocPrinterInfo(HANDLE printer, DWORD level) {
    if (level != 2 || !printer) {
        return FetchPrinterInfo(printer, level, nullptr);
    }
    const ULONGLONG count = GrynSpoolerChangeCount();
    {
        std::lock_guard<std::mutex> guard(g_infoLock);
        if (g_keptInfo.block && g_keptInfo.printer == printer && g_keptInfo.count == count) {
            return CopyPrinterInfo(g_keptInfo.block, g_keptInfo.size);
        }
    }
    DWORD size = 0;
    auto* info = static_cast<PRINTER_INFO_2W*>(FetchPrinterInfo(printer, level, &size));
    PRINTER_INFO_2W* kept = info && size >= sizeof(PRINTER_INFO_2W) ? CopyPrinterInfo(info, size) : nullptr;
    if (kept) {
        std::lock_guard<std::mutex> guard(g_infoLock);
        FreeGlobal(g_keptInfo.block);
        g_keptInfo = KeptPrinterInfo{printer, count, kept, size};
    }
    return info;
}

void ForgetPrinterTexts() {
    {
        std::lock_guard<std::mutex> guard(g_keptLock);
        for (KeptPrinterText& row : g_kept) {
            row = KeptPrinterText{};
        }
    }
    ForgetDriverFoldersByName();
    std::lock_guard<std::mutex> guard(g_infoLock);
    FreeGlobal(g_keptInfo.block);
    g_keptInfo = KeptPrinterInfo{};
}

void* AllocPrinterDriverInfo(HANDLE printer, DWORD level) {
    return AllocBySizeQuery([&](LPBYTE buf, DWORD size, LPDWORD needed) {
        return GetPrinterDriverW(printer, nullptr, level, buf, size, needed) != 0;
    });
}

void CachePrinterInfo(const PRINTER_INFO_2W* info, SettingsContext* context) {
    if (!info || !context || !context->work) {
        return;
    }
    UiState* work = context->work;
    if (work->remotePrinter == 0) {
        work->remotePrinter = info->pServerName ? 1 : 2;
    }
    if (work->printerName[0] == 0) {
        CopyIntoSlot(work->printerName, kNameChars, info->pPrinterName);
    }
    if (work->driverName[0] == 0) {
        CopyIntoSlot(work->driverName, kNameChars, info->pDriverName);
    }
    if (work->attributesKnown == 0) {
        work->attributesKnown = 1;
        work->printerAttributes = info->Attributes;
    }
}

int TestPrinterAttribute(DWORD mask, SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    UiState* work = context->work;
    if (work->attributesKnown) {
        return (work->printerAttributes & mask) != 0 ? 1 : 0;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(context->printer, 2));
    if (!info) {
        return 0;
    }
    work->attributesKnown = 1;
    work->printerAttributes = info->Attributes;
    CachePrinterInfo(info, context);
    int answer = (info->Attributes & mask) != 0 ? 1 : 0;
    FreeGlobal(info);
    return answer;
}

int IsBidiEnabledOnPrinter(SettingsContext* context) {
    return TestPrinterAttribute(PRINTER_ATTRIBUTE_ENABLE_BIDI, context);
}

int QueryRemotePrinter(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(context->printer, 2));
    if (!info) {
        return 0;
    }
    CachePrinterInfo(info, context);
    int answer = info->pServerName ? 1 : 0;
    FreeGlobal(info);
    return answer;
}

int IsRemotePrinter(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    UiState* work = context->work;
    if (work->remotePrinter != 0) {
        return work->remotePrinter == 1 ? 1 : 0;
    }
    int answer = QueryRemotePrinter(context);
    // A failed query is remembered as a local printer.
    work->remotePrinter = answer ? 1 : 2;
    return answer;
}

int PrinterHasServerName(HANDLE printer) {
    auto* info = static_cast<PRINTER_INFO_2W*>(AllocPrinterInfo(printer, 2));
    if (!info) {
        return 0;
    }
    int answer = info->pServerName ? 1 : 0;
    FreeGlobal(info);
    return answer;
}

int IsRemotePrinterHandle(HANDLE printer) {
    return PrinterHasServerName(printer);
}

BOOL GetOsVersion(OSVERSIONINFOW* info) {
    if (!info) {
        return FALSE;
    }
    std::memset(info, 0, sizeof(OSVERSIONINFOW));
    info->dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(info);
}

int IsNtFamily5OrLater() {
    int answer = g_nt5Answer.load();
    if (answer == 0) {
        OSVERSIONINFOW info;
        answer = (GetOsVersion(&info) && info.dwMajorVersion >= 5) ? 1 : 2;
        g_nt5Answer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

int IsWin9xPlatform() {
    int answer = g_win9xAnswer.load();
    if (answer == 0) {
        OSVERSIONINFOW info;
        answer = GetOsVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS ? 1 : 2;
        g_win9xAnswer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

int IsWin9xMinorNonZero() {
    OSVERSIONINFOW info;
    return GetOsVersion(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0
               ? 1
               : 0;
}

int IsNt6OrServer52() {
    OSVERSIONINFOW info;
    if (!GetOsVersion(&info)) {
        return 0;
    }
    if (info.dwMajorVersion <= 4 || (info.dwMajorVersion == 5 && info.dwMinorVersion <= 1)) {
        return 0;
    }
    if (info.dwMajorVersion >= 6) {
        return 1;
    }
    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&ex))) {
        return 0;
    }
    return ex.wProductType != VER_NT_WORKSTATION ? 1 : 0;
}

namespace {
using Probe = ULONG_PTR (*)();

// The probe libraries stay loaded, each from its first load until the process detaches: every new
// context asks the probe, and loading and unloading a library costs several times what building
// the context does. The process keeps one reference of its own to each library it loaded; an ask
// still loads the library by its path (which then only counts a reference), so it always reaches
// the library that the path names now.
std::mutex g_probeLock;
std::vector<HMODULE> g_probeLibraries;

// Keeps the module loaded when the process holds no reference to it yet; else gives the ask's
// reference back.
void KeepOrFree(HMODULE module) {
    {
        std::lock_guard<std::mutex> guard(g_probeLock);
        if (std::find(g_probeLibraries.begin(), g_probeLibraries.end(), module) == g_probeLibraries.end()) {
            g_probeLibraries.push_back(module);
            return;
        }
    }
    FreeLibrary(module);
}

// Asks the terminal-server probe library in the printer's driver folder.
int AskProbeLibrary(HANDLE printer) {
    auto* path = static_cast<WCHAR*>(AllocZeroed(kPathChars * sizeof(WCHAR)));
    if (!path) {
        return 0;
    }
    int answer = 0;
    DriverDirOfPrinter(printer, path);
    std::size_t used = std::char_traits<char16_t>::length(path);
    std::size_t add = std::char_traits<char16_t>::length(kProbeLibrary);
    if (used + add + 1 <= kPathChars) {
        std::memcpy(path + used, kProbeLibrary, (add + 1) * sizeof(WCHAR));
        if (HMODULE module = LoadLibraryW(path)) {
            if (auto probe = reinterpret_cast<Probe>(GetProcAddress(module, kProbeExport))) {
                answer = probe() == kProbeAnswerYes ? 1 : 0;
            }
            KeepOrFree(module);
        }
    }
    FreeGlobal(path);
    return answer;
}

// Unloads the probe libraries kept loaded.
void ReleaseProbeLibraries() {
    std::vector<HMODULE> libraries;
    {
        std::lock_guard<std::mutex> guard(g_probeLock);
        libraries.swap(g_probeLibraries);
    }
    for (HMODULE module : libraries) {
        FreeLibrary(module);
    }
}
} // namespace

int DetectTerminalServer(HANDLE printer) {
    if (IsNt6OrServer52() == 1 && printer) {
        return AskProbeLibrary(printer);
    }
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    want.wSuiteMask = VER_SUITE_TERMINAL;
    ULONGLONG conditions = VerSetConditionMask(0, VER_SUITENAME, VER_AND);
    return VerifyVersionInfoW(&want, VER_SUITENAME, conditions) ? 1 : 0;
}

int IsTerminalServer(HANDLE printer) {
    int answer = g_terminalServerAnswer.load();
    if (answer == 0) {
        answer = DetectTerminalServer(printer) ? 1 : 2;
        g_terminalServerAnswer.store(answer);
    }
    return answer == 1 ? 1 : 0;
}

namespace {
// The access check of the administrator test, on an open token.
int CheckAdministratorsAccess(HANDLE token) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &admins)) {
        return 0;
    }
    int answer = 0;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = LocalAlloc(LPTR, sizeof(SECURITY_DESCRIPTOR));
    if (descriptor && InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        DWORD aclSize = GetLengthSid(admins) + 16;
        acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
        if (acl && InitializeAcl(acl, aclSize, ACL_REVISION) &&
            AddAccessAllowedAce(acl, ACL_REVISION, 3, admins) &&
            SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) &&
            SetSecurityDescriptorGroup(descriptor, admins, FALSE) &&
            SetSecurityDescriptorOwner(descriptor, admins, FALSE) && IsValidSecurityDescriptor(descriptor)) {
            GENERIC_MAPPING mapping{1, 2, 0, 3};
            BYTE privileges[20] = {};
            DWORD privilegeSize = sizeof privileges;
            DWORD granted = 0;
            BOOL status = FALSE;
            if (AccessCheck(descriptor, token, 1, &mapping, reinterpret_cast<PRIVILEGE_SET*>(privileges),
                            &privilegeSize, &granted, &status)) {
                answer = status ? 1 : 0;
            }
        }
    }
    LocalFree(acl);
    LocalFree(descriptor);
    FreeSid(admins);
    return answer;
}
} // namespace

int IsAdministrator() {
    bool impersonating = ImpersonateSelf(SecurityImpersonation) != 0;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, FALSE, &token)) {
        if (GetLastError() != ERROR_NO_TOKEN || !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
            token = nullptr;
        }
    }
    int answer = token ? CheckAdministratorsAccess(token) : 0;
    if (token) {
        CloseHandle(token);
    }
    if (impersonating) {
        RevertToSelf();
    }
    return answer;
}

int IsAdministratorIfRequired(const SettingsContext* context) {
    if (!context || !context->work || context->work->adminTest == 1) {
        return IsAdministrator();
    }
    return 1;
}

void ResetEnvironmentForTests() {
    g_nt5Answer.store(0);
    g_win9xAnswer.store(0);
    g_terminalServerAnswer.store(0);
    std::lock_guard<std::mutex> guard(g_mutexCreation);
    if (g_mutex) {
        CloseHandle(g_mutex);
        g_mutex = nullptr;
    }
}
