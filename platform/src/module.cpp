// Module loading by Windows name: "NAME.DLL" is the shared library "NAME.so", found without
// regard to case, with its DllMain run at the first load and the last free.
#include "platform/machine.h"
#include "platform/winmodule.h"

#include "platform/resource_table.h"
#include "module_internal.h"

#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "machine_state.h"
#include "path_map.h"
#include "wide.h"

#include <dirent.h>
#include <dlfcn.h>
#include <list>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace gryn::platform;

namespace {

constexpr DWORD kDataFileFlags = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

struct Module {
    void* dl = nullptr;
    std::string hostPath;
    std::u16string windowsPath;
    std::u16string baseName; // file name without folder, as loaded ("PRNCM150.so")
    int refs = 0;
    bool dataFile = false; // loaded for its resources only: no DllMain, no exports
};

// Modules live in a list so that their addresses (the HMODULE values) stay put.
std::recursive_mutex g_lock;
std::list<Module>& Modules() {
    static auto* modules = new std::list<Module>();
    return *modules;
}

bool IsFile(const std::string& host) {
    struct stat st {};
    return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "NAME.DLL" -> "NAME.so"; "NAME" -> "NAME.so"; "NAME.so" stays.
std::u16string SharedObjectName(std::u16string name) {
    size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos) {
        std::u16string ext = name.substr(dot);
        if (EqualNoCase(ext, u".dll") || EqualNoCase(ext, u".so")) {
            name.resize(dot);
        }
    }
    return name + u".so";
}

// What identifies one state of a folder's list of names: a file added, removed or renamed in it
// changes its modification and change times.
struct FolderStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FolderStamp& o) const {
        return dev == o.dev && ino == o.ino && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// A folder changed within this many seconds may change again inside the file system's timestamp
// resolution without its stamp moving, so its stamp is not trusted.
constexpr time_t kRacyFolderSeconds = 2;

// The folder's stamp; false when it is not a folder or changed too recently to be trusted.
bool StampFolder(const std::string& host, FolderStamp& stamp) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec <= kRacyFolderSeconds) {
        return false;
    }
    stamp = FolderStamp{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim};
    return true;
}

// Libraries asked for by a path that were not there: a UI resource library of a language the
// driver does not ship is asked for again at every string. The answer is remembered per path
// (with the machine root) as long as the folder's stamp stays the same, so the next ask costs one
// stat of the folder instead of resolving the path part by part; a library copied into the
// folder later changes the stamp and is found.
struct AbsentLibrary {
    std::string hostFolder;
    FolderStamp stamp;
};
std::mutex g_absentLock;
std::map<std::u16string, AbsentLibrary>& AbsentLibraries() {
    static auto* absent = new std::map<std::u16string, AbsentLibrary>();
    return *absent;
}

std::u16string AbsentKey(const std::u16string& folder, const std::u16string& soName) {
    std::u16string key = FromUtf8(Machine()->root) + u'|' + folder + u'\\' + soName;
    for (char16_t& c : key) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - (u'a' - u'A'));
        }
    }
    return key;
}

bool IsKnownAbsent(const std::u16string& key) {
    std::lock_guard<std::mutex> guard(g_absentLock);
    auto it = AbsentLibraries().find(key);
    if (it == AbsentLibraries().end()) {
        return false;
    }
    FolderStamp now;
    if (StampFolder(it->second.hostFolder, now) && now == it->second.stamp) {
        return true;
    }
    AbsentLibraries().erase(it);
    return false;
}

// The folder's host path and stamp, taken before the folder is searched so that a library added
// while it is searched changes the stamp that is remembered. False for a folder that does not
// exist: it has no stamp that would tell when it appears, so nothing is remembered.
bool StampWindowsFolder(const std::u16string& folder, AbsentLibrary& entry) {
    MappedPath mapped = MapPath(folder);
    if (mapped.error != 0 || !mapped.exists) {
        return false;
    }
    entry.hostFolder = mapped.host;
    return StampFolder(mapped.host, entry.stamp);
}

void RememberAbsent(const std::u16string& key, AbsentLibrary entry) {
    std::lock_guard<std::mutex> guard(g_absentLock);
    AbsentLibraries().insert_or_assign(key, std::move(entry));
}

// The host path of the library in a Windows folder, or empty.
std::string FindInFolder(const std::u16string& folder, const std::u16string& soName) {
    std::u16string dir = folder;
    while (!dir.empty() && (dir.back() == u'\\' || dir.back() == u'/')) {
        dir.pop_back();
    }
    MappedPath mapped = MapPath(dir + u"\\" + soName);
    if (mapped.error != 0 || !mapped.exists || !IsFile(mapped.host)) {
        return "";
    }
    return mapped.host;
}

// The Windows folder of the module that holds the given code address, when it lies in the
// machine.
std::u16string CallerFolder(const void* address) {
    Dl_info info{};
    if (!address || !::dladdr(address, &info) || !info.dli_fname) {
        return u"";
    }
    std::u16string win = WindowsPathOf(info.dli_fname);
    size_t cut = win.find_last_of(u'\\');
    return cut == std::u16string::npos ? u"" : win.substr(0, cut);
}

std::vector<std::u16string> SearchFolders(const void* caller) {
    std::vector<std::u16string> folders;
    std::u16string own = CallerFolder(caller);
    if (!own.empty()) {
        folders.push_back(own);
    }
    folders.push_back(SystemDir());
    folders.push_back(WindowsDir());
    WCHAR path[4096];
    DWORD n = GetEnvironmentVariableW(u"PATH", path, 4096);
    if (n > 0 && n < 4096) {
        std::u16string list(path, n);
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find(u';', start);
            if (end == std::u16string::npos) {
                end = list.size();
            }
            if (end > start) {
                folders.push_back(list.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    return folders;
}

Module* FindLoaded(const std::string& hostPath, bool dataFile) {
    for (auto& m : Modules()) {
        if (m.hostPath == hostPath && m.refs > 0 && m.dataFile == dataFile) {
            return &m;
        }
    }
    return nullptr;
}

Module* FromHandle(HMODULE h) {
    for (auto& m : Modules()) {
        if (reinterpret_cast<HMODULE>(&m) == h && m.refs > 0) {
            return &m;
        }
    }
    return nullptr;
}

HMODULE LoadFrom(const std::string& host, bool dataFile) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (Module* loaded = FindLoaded(host, dataFile)) {
        ++loaded->refs;
        return reinterpret_cast<HMODULE>(loaded);
    }
    void* dl = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Modules().push_back(Module{dl, host, WindowsPathOf(host), u"", 1, dataFile});
    Module& m = Modules().back();
    size_t cut = host.rfind('/');
    m.baseName = FromUtf8(host.substr(cut == std::string::npos ? 0 : cut + 1));
    HMODULE handle = reinterpret_cast<HMODULE>(&m);
    if (dataFile) {
        return handle;
    }
    auto entry = reinterpret_cast<DllMainProc>(::dlsym(dl, "DllMain"));
    if (entry && !entry(reinterpret_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
        m.refs = 0;
        ::dlclose(dl);
        Modules().remove_if([&](const Module& x) { return &x == &m; });
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return handle;
}

} // namespace

namespace {

// LoadLibraryW for the caller's return address (whose module's folder a bare name is searched in
// first).
HMODULE LoadByName(LPCWSTR lpLibFileName, const void* caller, bool dataFile = false) {
    std::u16string name(View(lpLibFileName));
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string folder;
    std::u16string file;
    SplitWindowsPath(name, folder, file);
    std::u16string soName = SharedObjectName(file);
    bool hasFolder = name.find_first_of(u"\\/") != std::u16string::npos;
    if (hasFolder) {
        const std::u16string dir = folder.empty() ? u"\\" : folder;
        const std::u16string key = AbsentKey(dir, soName);
        if (IsKnownAbsent(key)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        AbsentLibrary entry;
        const bool stamped = StampWindowsFolder(dir, entry);
        std::string host = FindInFolder(dir, soName);
        if (host.empty()) {
            if (stamped) {
                RememberAbsent(key, std::move(entry));
            }
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        return LoadFrom(host, dataFile);
    }
    for (const auto& dir : SearchFolders(caller)) {
        std::string host = FindInFolder(dir, soName);
        if (!host.empty()) {
            return LoadFrom(host, dataFile);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

} // namespace

PLATFORM_API __attribute__((noinline)) HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    return LoadByName(lpLibFileName, __builtin_return_address(0));
}

PLATFORM_API __attribute__((noinline)) HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile,
                                                              DWORD dwFlags) {
    const void* caller = __builtin_return_address(0);
    if (hFile || (dwFlags & ~kDataFileFlags) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadByName(lpLibFileName, caller, dwFlags != 0);
}

PLATFORM_API __attribute__((noinline)) HMODULE LoadLibraryA(LPCSTR lpLibFileName) {
    const void* caller = __builtin_return_address(0);
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int chars = MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, nullptr, 0);
    if (chars <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string name(static_cast<std::size_t>(chars), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, lpLibFileName, -1, name.data(), chars) != chars) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return LoadByName(name.c_str(), caller);
}

PLATFORM_API BOOL FreeLibrary(HMODULE hLibModule) {
    std::unique_lock<std::recursive_mutex> guard(g_lock);
    Module* m = FromHandle(hLibModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->refs > 0) {
        return TRUE;
    }
    auto entry = m->dataFile ? nullptr : reinterpret_cast<DllMainProc>(::dlsym(m->dl, "DllMain"));
    if (entry) {
        entry(reinterpret_cast<HINSTANCE>(hLibModule), DLL_PROCESS_DETACH, nullptr);
    }
    ::dlclose(m->dl);
    Modules().remove_if([&](const Module& x) { return &x == m; });
    return TRUE;
}

PLATFORM_API FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Module* m = FromHandle(hModule);
    if (!m || !lpProcName) {
        SetLastError(m ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (m->dataFile) {
        // A module loaded for its resources hands out no code.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* sym = ::dlsym(m->dl, lpProcName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

void* ResourceTableSymbol(HMODULE hModule) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Module* m = FromHandle(hModule);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* sym = ::dlsym(m->dl, kResourceTableExport);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return sym;
}

PLATFORM_API HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    std::u16string folder;
    std::u16string file;
    SplitWindowsPath(View(lpModuleName), folder, file);
    std::u16string soName = SharedObjectName(file);
    for (auto& m : Modules()) {
        if (m.refs > 0 && EqualNoCase(m.baseName, soName)) {
            return reinterpret_cast<HMODULE>(&m);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

namespace {

// The Windows path of the process's executable: empty when it lies outside the machine.
std::u16string ProcessImagePath() {
    // A machine can name the image its processes run as (a test of what the shell's process sees).
    const std::string configured = gryn::machine::GetSetting("Process", "ImagePath");
    if (!configured.empty()) {
        std::u16string path;
        for (unsigned char c : configured) {
            path.push_back(static_cast<char16_t>(c));
        }
        return path;
    }
    char host[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", host, sizeof host - 1);
    return n > 0 ? WindowsPathOf(std::string(host, static_cast<std::size_t>(n))) : std::u16string();
}

} // namespace

PLATFORM_API DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    Module* m = hModule ? FromHandle(hModule) : nullptr;
    const std::u16string image = hModule ? std::u16string() : ProcessImagePath();
    const bool found = m || !image.empty();
    if (!found || !lpFilename || nSize == 0) {
        SetLastError(found ? ERROR_INVALID_PARAMETER : ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::u16string& path = m ? m->windowsPath : image;
    if (path.size() + 1 > nSize) {
        // Windows cuts the name and terminates it within the buffer.
        std::u16string cut = path.substr(0, nSize - 1);
        CopyOut(cut, lpFilename, nSize);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    CopyOut(path, lpFilename, nSize);
    return static_cast<DWORD>(path.size());
}
