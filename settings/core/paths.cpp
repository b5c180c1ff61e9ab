// Directory joins, path forms and the data folders of the settings engine.
//
// Data folders:
// - shared data folder: for a printer reached through a print server, the folder that
//   printer data "_GRYNDirectoryClient" names; else the registry value "_GRYNDirectory" under
//   HKLM "SOFTWARE\KESMO\GrynDrv"; else "_gryn" in the root of the system drive. A folder
//   named by printer data or the registry is taken only when it is an absolute local path
//   without ".." parts, so a value written by another program cannot move the settings files
//   onto a share or out of their folder.
// - shared folder or system: the shared data folder on Windows NT 5 or later, else the system
//   directory.
// - per-user data folder: the user's profile folder, "\_gryn".
#include "settings/core/paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winsec.h"
#include "settings/core/environment.h"
#include "settings/core/text_util.h"
#include "settings/core/registry_access.h"

#include <string>

namespace {

// Names both the shared folder on the system drive and the folder below the user's profile, so
// changing it moves both.
constexpr std::u16string_view kDataFolderName = u"_gryn";

std::u16string SystemDirText() {
    WCHAR dir[kPathChars];
    UINT n = GetSystemDirectoryW(dir, kPathChars);
    // On success the call answers the length without the terminator; for a buffer that is too
    // small it answers the size needed. A value of kPathChars or more therefore means the buffer
    // holds no usable path.
    if (n == 0 || n >= kPathChars) {
        return u"";
    }
    return std::u16string(dir, n);
}

std::u16string WindowsDirText() {
    WCHAR dir[kPathChars];
    UINT n = GetWindowsDirectoryW(dir, kPathChars);
    if (n == 0 || n >= kPathChars) {
        return u"";
    }
    return std::u16string(dir, n);
}

// dir "\" name into the buffer, or an empty buffer when the directory is empty or the result
// does not fit.
LPWSTR JoinInto(LPWSTR buffer, std::size_t size, const std::u16string& dir, std::u16string_view name) {
    // An empty directory means its look-up failed. Joining anyway would give "\name", a path on
    // the current drive's root.
    if (dir.empty()) {
        buffer[0] = 0;
        return buffer;
    }
    std::u16string joined = dir + u"\\" + std::u16string(name);
    PutText(buffer, size, joined);
    return buffer;
}

// True when a join has nothing to work with; the callers then hand the buffer back untouched.
bool NullJoin(LPWSTR buffer, std::size_t size, LPCWSTR name) {
    return !buffer || !name || size == 0;
}

// The text of the buffer as a string (the buffer may be rewritten afterwards).
std::u16string Take(LPCWSTR buffer) {
    return std::u16string(WView(buffer));
}

} // namespace

std::size_t SystemDirOf(LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::u16string dir = SystemDirText();
    // Both failures give the same result, an empty buffer and 0, so a caller cannot tell an
    // unreadable directory from a buffer that is too small.
    if (dir.empty() || !PutText(buffer, size, dir)) {
        buffer[0] = 0;
        return 0;
    }
    return dir.size();
}

LPWSTR JoinSystemDir(LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (NullJoin(buffer, size, name)) {
        return buffer;
    }
    return JoinInto(buffer, size, SystemDirText(), Take(name));
}

LPWSTR JoinWindowsDir(LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (NullJoin(buffer, size, name)) {
        return buffer;
    }
    return JoinInto(buffer, size, WindowsDirText(), Take(name));
}

LPWSTR JoinSharedDir(const SettingsContext* context, LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (NullJoin(buffer, size, name)) {
        return buffer;
    }
    // The name is copied before anything is written, because callers may pass the same memory as
    // name and buffer.
    std::u16string rest = Take(name);
    WCHAR dir[kPathChars] = {};
    // The cast only fits the parameter type of SharedDirOrSystem. The folder goes into a local
    // buffer first, so the caller's size limits only the finished path.
    SharedDirOrSystem(const_cast<SettingsContext*>(context), dir, kPathChars);
    return JoinInto(buffer, size, Take(dir), rest);
}

LPWSTR JoinDriverDir(HANDLE printer, LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (NullJoin(buffer, size, name)) {
        return buffer;
    }
    std::u16string dir;
    if (!DriverFileFolder(printer, &dir)) {
        return buffer;
    }
    // No backslash is added, since DriverFileFolder answers the folder with its trailing one.
    PutText(buffer, size, dir + Take(name));
    return buffer;
}

LPWSTR JoinSystemRoot(LPWSTR buffer, std::size_t size, LPCWSTR text) {
    if (NullJoin(buffer, size, text)) {
        return buffer;
    }
    // 12 is the length of "%SYSTEMROOT%". The caller has to check that prefix, as it is not
    // compared here; the minimum keeps substr from throwing on a shorter text.
    std::u16string rest = Take(text).substr(std::min<std::size_t>(WView(text).size(), 12));
    return JoinInto(buffer, size, WindowsDirText(), rest);
}

LPWSTR JoinSystemDrive(LPWSTR buffer, std::size_t size, LPCWSTR text) {
    if (NullJoin(buffer, size, text)) {
        return buffer;
    }
    // 13 is the length of "%SYSTEMDRIVE%"; as in JoinSystemRoot, the prefix is cut by length
    // without being compared.
    std::u16string rest = Take(text).substr(std::min<std::size_t>(WView(text).size(), 13));
    std::u16string dir = SystemDirText();
    // The 4 counts the three characters of the drive root, such as "C:\", and the terminator. With
    // a size of 10, at most 6 characters of rest fit.
    if (dir.size() < 3 || rest.size() + 4 > size) {
        buffer[0] = 0;
        return buffer;
    }
    PutText(buffer, size, dir.substr(0, 3) + rest);
    return buffer;
}

// Counts the leading "..\" groups, then cuts that many parts off the system directory. With
// "C:\WINDOWS\system32", "..\a.dat" gives "C:\WINDOWS\a.dat" and "..\..\a.dat" gives "C:\a.dat".
// Only leading groups are resolved; a later "..\" stays in the tail.
LPWSTR ResolveUpDirs(LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (NullJoin(buffer, size, name)) {
        return buffer;
    }
    std::u16string_view rest = WView(name);
    std::size_t groups = 0;
    while (StartsWithNoCase(rest, u"..\\")) {
        rest.remove_prefix(3);
        ++groups;
    }
    std::u16string tail(rest);
    std::u16string dir = SystemDirText();
    // Strip as many trailing parts as there were groups: find the backslash that ends the
    // remaining directory, counting from the end.
    std::size_t cut = dir.size();
    for (std::size_t i = 0; i < groups && cut != std::u16string::npos; ++i) {
        // Each step moves to the previous backslash. In "C:\WINDOWS\system32" the cut goes from 19
        // to 10, then to 2; a third group finds none, and npos makes the whole call refuse with an
        // empty buffer.
        cut = cut == 0 ? std::u16string::npos : dir.rfind(u'\\', cut - 1);
    }
    if (dir.empty() || cut == std::u16string::npos) {
        buffer[0] = 0;
        return buffer;
    }
    // Without a group the name joins the whole system directory.
    std::u16string head = groups == 0 ? dir + u"\\" : dir.substr(0, cut + 1);
    PutText(buffer, size, head + tail);
    return buffer;
}

namespace {

// The expansion of one short form into the buffer; answers whether it was refused outright.
int ExpandModeOne(LPWSTR buffer, std::size_t size, const std::u16string& text,
                  const SettingsContext* context) {
    HANDLE printer = context ? context->printer : nullptr;
    // In this mode the tokens do not mean the system's own folders: "%windir%" stands for the
    // printer's driver folder and "%sysdir%" for the shared folder or system. Each token is 8
    // characters long, hence the substr(8).
    if (StartsWithNoCase(text, u"%windir%")) {
        JoinDriverDir(printer, buffer, size, text.substr(8).c_str());
    } else if (StartsWithNoCase(text, u"%sysdir%")) {
        JoinSharedDir(context, buffer, size, text.substr(8).c_str());
    } else if (text.rfind(u"..\\", 0) == 0) {
        ResolveUpDirs(buffer, size, text.c_str());
    } else if (text.rfind(u".\\", 0) == 0) {
        JoinDriverDir(printer, buffer, size, text.substr(2).c_str());
    } else {
        // A plain name is taken as relative to the driver folder, just like one that begins with
        // ".\".
        JoinDriverDir(printer, buffer, size, text.c_str());
    }
    return buffer[0] != 0 ? 1 : 0;
}

// Here the tokens mean the real Windows and system directories, and no printer is needed. A
// leading "..\" has no branch of its own: it is joined unresolved, as in
// "C:\WINDOWS\system32\..\a.dat".
int ExpandOtherMode(LPWSTR buffer, std::size_t size, const std::u16string& text) {
    if (StartsWithNoCase(text, u"%windir%")) {
        JoinWindowsDir(buffer, size, text.substr(8).c_str());
    } else if (StartsWithNoCase(text, u"%sysdir%")) {
        JoinSystemDir(buffer, size, text.substr(8).c_str());
    } else if (text.rfind(u".\\", 0) == 0) {
        JoinSystemDir(buffer, size, text.substr(2).c_str());
    } else {
        JoinSystemDir(buffer, size, text.c_str());
    }
    return buffer[0] != 0 ? 1 : 0;
}

} // namespace

// Rewrites the path in place and answers 1 when the buffer ends up holding a path. Mode 1 on NT 5
// or later works with the printer's folders; another mode, or an older system, uses the system
// directories.
int ExpandDataPath(LPWSTR buffer, std::size_t size, int mode, const SettingsContext* context) {
    if (!buffer || size == 0) {
        return 0;
    }
    // The text is copied out first because the joins below write their result into this same
    // buffer.
    std::u16string text = Take(buffer);
    // A colon in second place marks a path that already has a drive, so it is left as it is and
    // counts as success.
    if (text.size() >= 2 && text[1] == u':') {
        return 1;
    }
    bool tokenOrRelative = StartsWithNoCase(text, u"%windir%") || StartsWithNoCase(text, u"%sysdir%") ||
                           text.rfind(u"..\\", 0) == 0 || text.rfind(u".\\", 0) == 0;
    // Every form is worked on through a copy of at most kPathChars characters.
    if (text.size() >= kPathChars) {
        // An overlong plain name is emptied, while an overlong token or relative form stays in the
        // buffer; both answer 0.
        if (!tokenOrRelative) {
            buffer[0] = 0;
        }
        return 0;
    }
    if (mode == 1 && IsNtFamily5OrLater()) {
        return ExpandModeOne(buffer, size, text, context);
    }
    return ExpandOtherMode(buffer, size, text);
}

int ExpandDataPathCheck(LPWSTR buffer, std::size_t size, const SettingsContext* context) {
    // The extension is tested on the expanded path. When only that test fails the answer is 0, yet
    // the buffer keeps the expansion.
    return ExpandDataPath(buffer, size, 1, context) && HasShortExtensionB(buffer) ? 1 : 0;
}

int ExpandSystemPath(LPWSTR buffer, std::size_t size, const SettingsContext*) {
    if (!buffer || size == 0) {
        return 0;
    }
    std::u16string text = Take(buffer);
    if (text.size() >= 2 && text[1] == u':') {
        return 1;
    }
    bool drive = StartsWithNoCase(text, u"%SYSTEMDRIVE%");
    bool root = StartsWithNoCase(text, u"%SYSTEMROOT%");
    // Text without a drive and without either token is not an error for the buffer: it stays
    // unchanged, and 0 tells the caller that nothing was expanded.
    if (!drive && !root) {
        return 0;
    }
    if (text.size() >= kPathChars) {
        return 0;
    }
    if (drive) {
        JoinSystemDrive(buffer, size, text.c_str());
    } else {
        JoinSystemRoot(buffer, size, text.c_str());
    }
    return buffer[0] != 0 ? 1 : 0;
}

int AcceptUserSettings(LPCWSTR, const SettingsContext*) {
    return 1;
}

// Only the shape is tested: the first character need not be a letter, and forward slashes do not
// count, so "C:/x" answers 0.
int IsAbsolutePath(LPCWSTR path) {
    std::u16string_view p = WView(path);
    if (p.size() >= 3 && p[1] == u':' && p[2] == u'\\') {
        return 1;
    }
    return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\' ? 1 : 0;
}

// The answer points into the path itself, so it lives only as long as the path. Only the backslash
// separates parts: "a/b.txt" comes back whole, and a path ending in a backslash gives an empty
// text.
LPCWSTR FileNameOf(LPCWSTR path) {
    if (!path) {
        return nullptr;
    }
    std::size_t cut = WView(path).rfind(u'\\');
    return cut == std::u16string_view::npos ? path : path + cut + 1;
}

// Goes by the last '.' of the file part: for "a.b.txt" it answers "txt" with length 7 - 3 - 1 = 3.
// Without a '.', the length of 0 is what separates "no extension" from a real one.
LPCWSTR ExtensionOf(LPCWSTR path, std::size_t* length) {
    LPCWSTR file = FileNameOf(path);
    std::u16string_view name = WView(file);
    std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        if (length) {
            *length = 0;
        }
        return file;
    }
    if (length) {
        *length = name.size() - dot - 1;
    }
    return file + dot + 1;
}

// Goes by the first '.', unlike ExtensionOf: "a.b.txt" has a base length of 1. The text answered
// is not cut there, so callers must use the length.
LPCWSTR BaseNameLength(LPCWSTR path, std::size_t* length) {
    LPCWSTR file = FileNameOf(path);
    std::u16string_view name = WView(file);
    std::size_t dot = name.find(u'.');
    if (length) {
        *length = dot == std::u16string_view::npos ? name.size() : dot;
    }
    return file;
}

int HasShortExtension(LPCWSTR path) {
    std::u16string_view name = WView(FileNameOf(path));
    std::size_t dot = name.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0) {
        return 0;
    }
    // Everything after the first '.' counts as the extension: "a.vsq" has 3 characters and passes,
    // while "a.b.txt" has 5 and does not.
    std::size_t ext = name.size() - dot - 1;
    return ext >= 1 && ext <= 3 ? 1 : 0;
}

int HasShortExtensionB(LPCWSTR path) {
    return HasShortExtension(path);
}

int ReplaceExtension(LPWSTR destination, std::size_t capacity, LPCWSTR source, LPCWSTR extension) {
    if (!destination || !source || !extension || !*source || capacity == 0) {
        return 0;
    }
    // Working on a copy lets source and destination be the same buffer.
    std::u16string text = Take(source);
    std::size_t fileStart = text.rfind(u'\\');
    fileStart = fileStart == std::u16string::npos ? 0 : fileStart + 1;
    std::size_t dot = text.rfind(u'.');
    // A '.' before the file part belongs to a folder name and must not be cut at. For
    // "C:\a.b\file" the '.' is at 4 and the file starts at 7, so "file" is replaced whole and
    // "C:\a.b\vsq" results for "vsq".
    if (dot == std::u16string::npos || dot < fileStart) {
        text.resize(fileStart);
    } else {
        text.resize(dot + 1);
    }
    text += WView(extension);
    return PutText(destination, capacity, text) ? 1 : 0;
}

int ToVsqName(LPWSTR destination, std::size_t capacity, LPCWSTR source) {
    return ReplaceExtension(destination, capacity, source, u"vsq");
}

namespace {

// An absolute local folder: "X:\..." with a drive letter and no ".." part.
bool IsSafeLocalFolder(std::u16string_view path) {
    if (path.size() < 3 || path[1] != u':' || (path[2] != u'\\' && path[2] != u'/')) {
        return false;
    }
    char16_t letter = GrynCharUpperW(path[0]);
    if (letter < u'A' || letter > u'Z') {
        return false;
    }
    // Walks the parts after the drive root, with either slash as separator. Whole parts are
    // compared, so "C:\a\..\b" is refused but "C:\..a" passes. For "C:\" alone, the one empty part
    // at position 3 ends the loop.
    std::size_t start = 3;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of(u"\\/", start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (path.substr(start, end - start) == u"..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// The calling thread's open SharedDataDirOnce scopes and the folder the first look-up inside
// them found: a scope covers the look-ups its own thread makes inside it.
struct SharedDataDirKept {
    // Number of scopes open on this thread; the kept folder is used only while it is above 0.
    int depth = 0;
    // Tells whether folder was filled in the current outermost scope; folder alone cannot, since
    // an empty text is also a possible result.
    bool known = false;
    WCHAR folder[kPathChars] = {};
};
// One copy for each thread, so no lock is needed, and a scope must end on the thread that began
// it.
thread_local SharedDataDirKept t_sharedDataDir;

LPWSTR SharedDataDirRead(LPWSTR buffer, std::size_t size);

// Rules 2 and 3 of the shared data folder; inside a SharedDataDirOnce scope, the folder its first
// look-up found.
LPWSTR SharedDataDirLocal(LPWSTR buffer, std::size_t size) {
    SharedDataDirKept& kept = t_sharedDataDir;
    if (kept.depth == 0) {
        return SharedDataDirRead(buffer, size);
    }
    // The first look-up fills the kept folder at full size, so a small buffer of the caller cannot
    // spoil it for later ones. A failed look-up is kept too, as an empty folder, and is not tried
    // again within the scope.
    if (!kept.known) {
        SharedDataDirRead(kept.folder, kPathChars);
        kept.known = true;
    }
    PutText(buffer, size, WView(kept.folder));
    return buffer;
}

LPWSTR SharedDataDirRead(LPWSTR buffer, std::size_t size) {
    WCHAR value[kPathChars] = {};
    // The size passed leaves out the last character of the zeroed array, so the text stays
    // terminated even when the stored value has no terminator.
    if (ReadDriverRegistryValue(u"_GRYNDirectory", reinterpret_cast<BYTE*>(value),
                                sizeof(value) - sizeof(WCHAR)) &&
        value[0] != 0 && IsSafeLocalFolder(WView(value))) {
        PutText(buffer, size, WView(value));
        return buffer;
    }
    std::u16string dir = SystemDirText();
    if (dir.size() < 3) {
        buffer[0] = 0;
        return buffer;
    }
    // Takes the drive root from the system directory: "C:\WINDOWS\system32" gives "C:\_gryn".
    PutText(buffer, size, dir.substr(0, 3) + std::u16string(kDataFolderName));
    return buffer;
}

LPWSTR SharedDataDirOf(HANDLE printer, bool remote, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    // The folder named by printer data is asked for only when the printer is remote, and on every
    // call: SharedDataDirOnce does not cover it. An answer other than 1 falls through to the local
    // rules.
    if (remote && FindDataFile(printer, u"_GRYNDirectoryClient", buffer, size) == 1) {
        return buffer;
    }
    return SharedDataDirLocal(buffer, size);
}

} // namespace

SharedDataDirOnce::SharedDataDirOnce() {
    ++t_sharedDataDir.depth;
}

SharedDataDirOnce::~SharedDataDirOnce() {
    // Only the end of the outermost scope drops the folder. Clearing known is enough, because the
    // next scope's first look-up overwrites the text.
    if (--t_sharedDataDir.depth == 0) {
        t_sharedDataDir.known = false;
    }
}

bool IsSafeDataFolder(std::u16string_view path) {
    return IsSafeLocalFolder(path);
}

// A null context counts as local with no printer, so it goes straight to the registry value and
// the system drive.
LPWSTR SharedDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    return SharedDataDirOf(context ? context->printer : nullptr, context && IsRemotePrinter(context) == 1,
                           buffer, size);
}

LPWSTR SharedDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size) {
    return SharedDataDirOf(printer, printer && IsRemotePrinterHandle(printer) == 1, buffer, size);
}

LPWSTR SharedDirOrSystem(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    if (IsNtFamily5OrLater()) {
        return SharedDataDir(context, buffer, size);
    }
    SystemDirOf(buffer, size);
    return buffer;
}

LPWSTR SharedDirOrSystemP(HANDLE printer, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    if (IsNtFamily5OrLater()) {
        return SharedDataDirP(printer, buffer, size);
    }
    SystemDirOf(buffer, size);
    return buffer;
}

// Asks UserEnv.dll for the profile folder of the user the thread acts for. When that fails, the
// shared data folder takes its place, unless noFallback is set; then the buffer is empty and the
// answer 0.
int UserProfileDirEx(LPWSTR buffer, std::size_t size, HANDLE printer, int noFallback) {
    if (!buffer || size == 0) {
        return 0;
    }
    using GetProfileDir = BOOL (*)(HANDLE, LPWSTR, LPDWORD);
    BOOL done = FALSE;
    HANDLE token = nullptr;
    // Loaded at run time, so a system without the library or the function takes the fallback path
    // instead of failing to load this module.
    HMODULE library = LoadLibraryW(u"UserEnv.dll");
    auto query = library
                     ? reinterpret_cast<GetProfileDir>(GetProcAddress(library, "GetUserProfileDirectoryW"))
                     : nullptr;
    if (query) {
        // The thread's token comes first, so a thread that impersonates a user gets that user's
        // profile. TRUE makes the access check use the process's own identity.
        if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
            token = nullptr;
            // Only a thread without a token turns to the process token. After another error the
            // process's user could be the wrong one, so the token stays null and the query is not
            // made.
            if (GetLastError() == ERROR_NO_TOKEN &&
                !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
                token = nullptr;
            }
        }
        DWORD chars = static_cast<DWORD>(size);
        done = token && query(token, buffer, &chars);
    }
    if (!done) {
        buffer[0] = 0;
        if (!noFallback) {
            SharedDataDirP(printer, buffer, size);
            done = TRUE;
        }
    }
    if (token) {
        CloseHandle(token);
    }
    // Released only after the query, since the function pointer is valid only while the library is
    // loaded.
    if (library) {
        FreeLibrary(library);
    }
    return done && buffer[0] != 0 ? 1 : 0;
}

int UserProfileDir(LPWSTR buffer, std::size_t size, HANDLE printer) {
    return UserProfileDirEx(buffer, size, printer, 0);
}

LPWSTR UserDataDirP(HANDLE printer, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    WCHAR profile[kPathChars] = {};
    if (!UserProfileDir(profile, kPathChars, printer)) {
        buffer[0] = 0;
        return buffer;
    }
    std::u16string result;
    if (IsWin9xPlatform()) {
        std::u16string_view p = WView(profile);
        std::size_t cut = p.rfind(u'\\');
        std::u16string last(cut == std::u16string_view::npos ? p : p.substr(cut + 1));
        result = SystemDirText() + u"\\kesmo\\" + std::u16string(kDataFolderName) + u"\\" + last;
    } else {
        result = Take(profile) + u"\\" + std::u16string(kDataFolderName);
    }
    PutText(buffer, size, result);
    return buffer;
}

LPWSTR UserDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    // A full path in the INI slot decides the folder before any profile look-up: "D:\cfg\a.ini"
    // gives "D:\cfg", without the trailing backslash.
    if (context && context->work && context->work->iniPath[1] == u':') {
        std::u16string_view ini = WView(context->work->iniPath);
        std::size_t cut = ini.rfind(u'\\');
        PutText(buffer, size, cut == std::u16string_view::npos ? std::u16string_view() : ini.substr(0, cut));
        return buffer;
    }
    return UserDataDirP(context ? context->printer : nullptr, buffer, size);
}

// Chooses a folder, then adds the file part of name with its extension changed to "vsr"; a folder
// inside name is dropped. Without a context or its work area it answers 0 and leaves the
// destination untouched.
int VsrPathOf(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context) {
    if (!destination || !name || size == 0 || !context || !context->work) {
        return 0;
    }
    WCHAR folder[kPathChars] = {};
    std::u16string_view iniName = WView(DriverRecordText(context->driverRecord, kDrvSettingsIniName));
    // A settings INI name with a drive comes first, and its folder is used. Otherwise a terminal
    // server gives each user a folder of their own, unless the context is marked kSharedIni; the
    // remaining cases share one folder.
    if (iniName.size() >= 2 && iniName[1] == u':') {
        std::size_t cut = iniName.rfind(u'\\');
        PutText(folder, kPathChars, cut == std::u16string_view::npos ? iniName : iniName.substr(0, cut));
    } else if (IsTerminalServer(context->printer) &&
               !HasAnyFlag(context->work->kind, ContextKind::kSharedIni)) {
        UserDataDir(context, folder, kPathChars);
    } else {
        SharedDirOrSystem(context, folder, kPathChars);
    }
    if (folder[0] == 0) {
        destination[0] = 0;
        return 0;
    }
    std::u16string file(WView(FileNameOf(name)));
    std::size_t dot = file.rfind(u'.');
    // "set.abc" becomes "set.vsr" and "a.b.abc" becomes "a.b.vsr"; a name without a '.' is
    // replaced whole by "vsr", the same rule as in ReplaceExtension.
    file = dot == std::u16string::npos ? std::u16string(u"vsr") : file.substr(0, dot + 1) + u"vsr";
    return PutText(destination, size, Take(folder) + u"\\" + file) ? 1 : 0;
}
