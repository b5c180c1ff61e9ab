// Clock, Windows environment, system folders, version facts and the current user's name.
#include "platform/winbase.h"

#include "machine_state.h"
#include "wide.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

using namespace gryn::platform;

namespace gryn::platform {

namespace {
// Guards g_tickOffset. It is not recursive, so BaseTicks, which runs while it is held, must not
// take it.
std::mutex g_clockLock;
LONGLONG g_tickOffset = 0; // added to the base tick count, moved by SetTickCount / AdvanceTickCount

// A TickCount setting freezes the base, which then moves only through g_tickOffset; otherwise the
// steady clock is used, so changes to the wall clock cannot make ticks jump.
LONGLONG BaseTicks() {
    auto settings = Machine();
    std::string fixed = settings->Get("Clock", "TickCount");
    if (!fixed.empty()) {
        // Base 0 lets the text choose its radix: "0x10" reads as 16 and "010" as 8. Text that is
        // no number gives 0.
        return std::strtoll(fixed.c_str(), nullptr, 0);
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The two epochs lie 134774 days apart, and each day has 864000000000 units of 100 ns.
constexpr ULONGLONG kEpochDiff = 116444736000000000ULL; // 1601-01-01 to 1970-01-01 in 100 ns

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
LONGLONG DaysFromCivil(LONGLONG y, unsigned m, unsigned d) {
    // The year is counted from March, so a leap day falls at its end and January and February
    // belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 first to round down;
    // yoe then stays within 0 to 399.
    const LONGLONG era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<LONGLONG>(doe) - 719468;
}

ULONGLONG NowFileTime() {
    std::string fixed = Machine()->Get("Clock", "SystemTime");
    if (!fixed.empty()) {
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        // Three fields are enough: "1970-01-02" means midnight and adds 86400 seconds to the
        // epoch. With fewer than three the setting is ignored and the real clock answers. A parsed
        // setting gives the same time on every call, whatever the tick functions do.
        if (std::sscanf(fixed.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) >= 3) {
            LONGLONG days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
            LONGLONG secs = days * 86400 + h * 3600 + mi * 60 + s;
            return kEpochDiff + static_cast<ULONGLONG>(secs) * 10000000ULL;
        }
    }
    using namespace std::chrono;
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    // The system clock counts from 1970 in nanoseconds; dividing by 100 gives FILETIME units.
    return kEpochDiff + static_cast<ULONGLONG>(ns / 100);
}

FILETIME ToFileTime(ULONGLONG v) {
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFF), static_cast<DWORD>(v >> 32)};
}

// The process's Windows environment, rebuilt from the machine when it changes.
std::mutex g_envLock;
std::map<std::u16string, std::pair<std::u16string, std::u16string>> g_env; // folded name -> (name, value)
// The machine generation g_env was built from; like the map, it is touched only with g_envLock
// held.
std::uint64_t g_envGeneration = 0;

// Folds each UTF-16 unit by itself, so names that differ only in case share one key in g_env.
std::u16string Fold(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out) {
        c = FoldCase(c);
    }
    return out;
}

// The caller holds g_envLock. When the machine generation has moved on, the whole map is rebuilt,
// which also discards everything SetEnvironmentVariableW stored before.
void EnsureEnvironment() {
    if (g_envGeneration == MachineGeneration()) {
        return;
    }
    g_envGeneration = MachineGeneration();
    g_env.clear();
    // The folded name is the key, while the spelling given is kept beside the value.
    auto put = [](std::u16string name, std::u16string value) { g_env[Fold(name)] = {name, value}; };
    std::u16string win = WindowsDir();
    put(u"SystemRoot", win);
    put(u"windir", win);
    // The first two characters are the drive: "C:\Windows" gives "C:".
    put(u"SystemDrive", win.substr(0, 2));
    put(u"PATH", SystemDir() + u";" + win);
    put(u"USERNAME", ProcessUserName());
    put(u"USERPROFILE", ProcessProfileDir());
}
} // namespace

void ResetClock() {
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_tickOffset = 0;
}

void SetTicks(DWORD ticks) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    // Stores the distance from the base, so the count reads as ticks now and runs on from there.
    // With a base of 5000 and ticks of 1000 the offset is -4000.
    g_tickOffset = static_cast<LONGLONG>(ticks) - BaseTicks();
}

void AdvanceTicks(DWORD ms) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_tickOffset += ms;
}

} // namespace gryn::platform

PLATFORM_API ULONGLONG GetTickCount64() {
    std::lock_guard<std::mutex> guard(g_clockLock);
    return static_cast<ULONGLONG>(BaseTicks() + g_tickOffset);
}

PLATFORM_API DWORD GetTickCount() {
    // Keeps the low 32 bits, so the count wraps to 0 after 4294967295 ms, about 49.7 days.
    return static_cast<DWORD>(GetTickCount64() & 0xFFFFFFFF);
}

PLATFORM_API void GetSystemTimeAsFileTime(FILETIME* out) {
    if (out) {
        *out = ToFileTime(NowFileTime());
    }
}

PLATFORM_API BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
    if (!ft || !st) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ULONGLONG v = (static_cast<ULONGLONG>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
    // Values with the top bit set would be negative as signed 64-bit times and are refused.
    if (v >= 0x8000000000000000ULL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Units of 100 ns become whole milliseconds; the remainder below one millisecond is dropped.
    ULONGLONG ms = v / 10000;
    LONGLONG days = static_cast<LONGLONG>(ms / 86400000ULL);
    ULONGLONG rem = ms % 86400000ULL;
    // Civil date from days since 1601-01-01 (a Monday).
    LONGLONG z = days - 134774 + 719468;
    // The inverse of DaysFromCivil: z counts days from a 1 March that starts a 400-year era of
    // 146097 days, and the shift for negative z makes the division round down.
    LONGLONG era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term keeps the final day of an era
    // in year 399: for doe 146096 it is 145999 / 365 = 399, where 146000 would give 400.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    LONGLONG y = static_cast<LONGLONG>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. Day 306 of such a year gives mp 10, which is January, and d =
    // 306 - 306 + 1 = 1.
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so they get one year back.
    st->wYear = static_cast<WORD>(y + (m <= 2));
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    // Day 0 is a Monday and Sunday is 0, hence the added 1.
    st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    st->wHour = static_cast<WORD>(rem / 3600000);
    st->wMinute = static_cast<WORD>(rem / 60000 % 60);
    st->wSecond = static_cast<WORD>(rem / 1000 % 60);
    st->wMilliseconds = static_cast<WORD>(rem % 1000);
    return TRUE;
}

PLATFORM_API BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
    // wDayOfWeek is neither checked nor used, since the date alone fixes the result.
    if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
        st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONGLONG days = DaysFromCivil(st->wYear, st->wMonth, st->wDay);
    // Negative before 1970. The unsigned sum below wraps back to the right value: 1601-01-01 gives
    // -11644473600000 ms, which cancels kEpochDiff to 0.
    LONGLONG ms =
        ((days * 24 + st->wHour) * 60 + st->wMinute) * 60000LL + st->wSecond * 1000LL + st->wMilliseconds;
    *ft = ToFileTime(kEpochDiff + static_cast<ULONGLONG>(ms) * 10000ULL);
    return TRUE;
}

PLATFORM_API void GetSystemTime(SYSTEMTIME* st) {
    FILETIME ft = ToFileTime(NowFileTime());
    FileTimeToSystemTime(&ft, st);
}

PLATFORM_API void GetLocalTime(SYSTEMTIME* st) {
    // The machine runs on UTC.
    GetSystemTime(st);
}

// Joins the halves into 64-bit numbers so the high part decides first. Both pointers must be
// valid.
PLATFORM_API LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
    ULONGLONG x = (static_cast<ULONGLONG>(a->dwHighDateTime) << 32) | a->dwLowDateTime;
    ULONGLONG y = (static_cast<ULONGLONG>(b->dwHighDateTime) << 32) | b->dwLowDateTime;
    return x < y ? -1 : (x > y ? 1 : 0);
}

PLATFORM_API void Sleep(DWORD ms) {
    // Waits in real time and leaves g_tickOffset alone, so a fixed TickCount does not advance
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

PLATFORM_API DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
    std::lock_guard<std::mutex> guard(g_envLock);
    EnsureEnvironment();
    const std::u16string name = Fold(View(lpName));
    // A thread acting as another user sees that user's name and profile folder.
    std::u16string own;
    if (lpName && HasThreadIdentity() && (name == Fold(u"USERNAME") || name == Fold(u"USERPROFILE"))) {
        // An empty answer here falls back to the process's own entry below.
        own = name == Fold(u"USERNAME") ? UserName() : ProfileDir();
    }
    auto it = g_env.find(name);
    if (!lpName || (own.empty() && it == g_env.end())) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // The iterator is followed only when own is empty, and the check above has then proved it
    // valid.
    const std::u16string& value = own.empty() ? it->second.second : own;
    if (!lpBuffer || value.size() + 1 > nSize) {
        // A missing or short buffer gets the size needed with the terminator; success returns the
        // length without it.
        return static_cast<DWORD>(value.size() + 1);
    }
    CopyOut(value, lpBuffer, nSize);
    return static_cast<DWORD>(value.size());
}

PLATFORM_API BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue) {
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(g_envLock);
    // Must come before the edit: otherwise a rebuild still due would wipe the new value at the
    // next read.
    EnsureEnvironment();
    // A null value deletes the variable, and succeeds even when there was none.
    if (!lpValue) {
        g_env.erase(Fold(View(lpName)));
        return TRUE;
    }
    g_env[Fold(View(lpName))] = {std::u16string(View(lpName)), std::u16string(View(lpValue))};
    return TRUE;
}

namespace {
UINT AnswerFolder(const std::u16string& dir, LPWSTR buf, UINT size) {
    // "C:\Windows" has 10 characters: a size of 10 writes nothing and returns 11, while a size of
    // 11 copies the text and returns 10.
    if (!buf || dir.size() + 1 > size) {
        return static_cast<UINT>(dir.size() + 1);
    }
    CopyOut(dir, buf, size);
    return static_cast<UINT>(dir.size());
}
} // namespace

PLATFORM_API UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return AnswerFolder(SystemDir(), lpBuffer, uSize);
}

PLATFORM_API UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    return AnswerFolder(WindowsDir(), lpBuffer, uSize);
}

namespace {
// The version record of the machine's settings, every field filled.
OSVERSIONINFOEXW ReadVersion() {
    // One settings object serves all the fields, so they cannot come from two different machines.
    auto m = Machine();
    OSVERSIONINFOEXW v{};
    v.dwMajorVersion = static_cast<DWORD>(m->GetInt("System", "MajorVersion", 10));
    v.dwMinorVersion = static_cast<DWORD>(m->GetInt("System", "MinorVersion", 0));
    v.dwBuildNumber = static_cast<DWORD>(m->GetInt("System", "BuildNumber", 19045));
    v.dwPlatformId = static_cast<DWORD>(m->GetInt("System", "PlatformId", VER_PLATFORM_WIN32_NT));
    std::u16string csd = FromUtf8(m->Get("System", "CSDVersion"));
    // Cut to 127 characters to leave room for the terminator in the field of 128.
    CopyOut(csd.substr(0, 127), v.szCSDVersion, 128);
    v.wServicePackMajor = static_cast<WORD>(m->GetInt("System", "ServicePackMajor", 0));
    v.wServicePackMinor = static_cast<WORD>(m->GetInt("System", "ServicePackMinor", 0));
    WORD suite = static_cast<WORD>(m->GetInt("System", "SuiteMask", 0));
    // The TerminalServer setting adds its bit to whatever SuiteMask already holds.
    if (m->GetInt("System", "TerminalServer", 0) != 0) {
        suite |= VER_SUITE_TERMINAL;
    }
    v.wSuiteMask = suite;
    v.wProductType = static_cast<BYTE>(m->GetInt("System", "ProductType", VER_NT_WORKSTATION));
    return v;
}

// The version record; the extended fields stay zero unless ex. The engine asks on every devmode
// merge, so the process keeps the record with the machine generation it was read at (read before
// the settings, so a Reload in between only makes the next call read again).
void FillVersion(OSVERSIONINFOEXW& v, bool ex) {
    static std::mutex lock;
    static std::uint64_t generation = 0;
    static OSVERSIONINFOEXW kept{};
    std::uint64_t now = MachineGeneration();
    {
        // Held through the refill and the copy, so no thread sees a half-filled record.
        std::lock_guard<std::mutex> guard(lock);
        if (generation != now) {
            kept = ReadVersion();
            generation = now;
        }
        v = kept;
    }
    if (!ex) {
        v.wServicePackMajor = 0;
        v.wServicePackMinor = 0;
        v.wSuiteMask = 0;
        v.wProductType = 0;
        v.wReserved = 0;
    }
}

bool Compare(ULONGLONG have, ULONGLONG want, BYTE cond) {
    switch (cond) {
    case VER_EQUAL:
        return have == want;
    case VER_GREATER:
        return have > want;
    case VER_GREATER_EQUAL:
        return have >= want;
    case VER_LESS:
        return have < want;
    case VER_LESS_EQUAL:
        return have <= want;
    // Also reached when no condition was set for a field (0), so such a comparison fails.
    default:
        return false;
    }
}

// Reads back the three bits VerSetConditionMask stored for a type; both must derive the index
// alike.
BYTE ConditionOf(ULONGLONG mask, DWORD type) {
    int index = 0;
    while (type > 1) {
        type >>= 1;
        ++index;
    }
    return static_cast<BYTE>((mask >> (index * 3)) & 7);
}
} // namespace

PLATFORM_API BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    bool ex = info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW);
    OSVERSIONINFOEXW v{};
    FillVersion(v, ex);
    // Set after FillVersion, which overwrites the whole record; the copy below would otherwise
    // replace the caller's size with 0.
    v.dwOSVersionInfoSize = info->dwOSVersionInfoSize;
    std::memcpy(info, &v, info->dwOSVersionInfoSize);
    return TRUE;
}

// Each type bit owns three bits of the mask, at three times its bit position: type 4 has index 2
// and is shifted by 6. With several bits in type, the highest one decides.
PLATFORM_API ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD type, BYTE cond) {
    if (type == 0) {
        return mask;
    }
    int index = 0;
    DWORD t = type;
    while (t > 1) {
        t >>= 1;
        ++index;
    }
    // Conditions are ORed in, so a second call for the same type merges with the first: VER_EQUAL
    // (1) and VER_GREATER (2) become VER_GREATER_EQUAL (3).
    return mask | (static_cast<ULONGLONG>(cond & 7) << (index * 3));
}

PLATFORM_API BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* want, DWORD typeMask, ULONGLONG conditions) {
    if (!want || typeMask == 0 || conditions == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    OSVERSIONINFOEXW have{};
    FillVersion(have, true);
    bool ok = true;
    if (typeMask & VER_SUITENAME) {
        BYTE c = ConditionOf(conditions, VER_SUITENAME);
        WORD need = want->wSuiteMask;
        // With VER_OR one shared suite bit is enough; under any other condition all the wanted
        // bits must be present.
        ok = ok && (c == VER_OR ? (have.wSuiteMask & need) != 0 : (have.wSuiteMask & need) == need);
    }
    if (typeMask & VER_PRODUCT_TYPE) {
        ok = ok && Compare(have.wProductType, want->wProductType, ConditionOf(conditions, VER_PRODUCT_TYPE));
    }
    if (typeMask & VER_PLATFORMID) {
        ok = ok && Compare(have.dwPlatformId, want->dwPlatformId, ConditionOf(conditions, VER_PLATFORMID));
    }
    if (typeMask & VER_BUILDNUMBER) {
        ok = ok && Compare(have.dwBuildNumber, want->dwBuildNumber, ConditionOf(conditions, VER_BUILDNUMBER));
    }
    // Major, minor and service pack compare as one version number, in that order.
    DWORD versionTypes = typeMask & (VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR);
    if (versionTypes) {
        DWORD first = (typeMask & VER_MAJORVERSION)   ? VER_MAJORVERSION
                      : (typeMask & VER_MINORVERSION) ? VER_MINORVERSION
                                                      : VER_SERVICEPACKMAJOR;
        // Only the condition of the most significant field asked for is used; those given for the
        // lower fields are not read.
        BYTE c = ConditionOf(conditions, first);
        ULONGLONG h = 0, w = 0;
        if (typeMask & VER_MAJORVERSION) {
            h = have.dwMajorVersion;
            w = want->dwMajorVersion;
        }
        if (typeMask & VER_MINORVERSION) {
            // The factor keeps the fields apart so that the major number dominates: 10.0 becomes
            // 1000000 and 6.3 becomes 600003.
            h = h * 100000 + have.dwMinorVersion;
            w = w * 100000 + want->dwMinorVersion;
        }
        if (typeMask & VER_SERVICEPACKMAJOR) {
            h = h * 100000 + have.wServicePackMajor;
            w = w * 100000 + want->wServicePackMajor;
        }
        ok = ok && Compare(h, w, c);
    }
    if (!ok) {
        SetLastError(ERROR_OLD_WIN_VERSION);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
    if (!pcbBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string name = UserName();
    // The size counts characters with the terminator, and the caller gets it back on success too:
    // a name of 4 letters reports 5 either way.
    if (!lpBuffer || name.size() + 1 > *pcbBuffer) {
        *pcbBuffer = static_cast<DWORD>(name.size() + 1);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    CopyOut(name, lpBuffer, *pcbBuffer);
    *pcbBuffer = static_cast<DWORD>(name.size() + 1);
    return TRUE;
}
