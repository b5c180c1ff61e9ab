// Data folders of the user-interface library.
#include "printer_data/data_folders.h"

#include "printer_data/safe_paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/knownfolders.h"
#include "platform/winmodule.h"
#include "platform/winsec.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace gryn::ui {

namespace {

constexpr std::size_t kPathChars = 260;
constexpr ACCESS_MASK kAllFileAccess = 0x1F01FF;

// The files the driver keeps in its data folders: settings INI files, preset, quality-set,
// user-settings and stamp files, print options, colour-matching and bundle files, work files
// and pictures. A removal deletes these and nothing else.
constexpr std::u16string_view kOwnFileExtensions[] = {u"ini", u"vsd", u"vsq", u"vsr", u"vst", u"vpo",
                                                      u"vcm", u"vsb", u"tmp", u"bmp", u"txt"};

bool IsOwnFile(std::u16string_view name) {
    // The last dot decides: "a.ini" is the driver's own, "a.ini.bak" is not, and a name without a
    // dot is left alone.
    const std::size_t dot = name.rfind(u'.');
    if (dot == std::u16string_view::npos) {
        return false;
    }
    for (std::u16string_view extension : kOwnFileExtensions) {
        if (EqualsNoCase(name.substr(dot + 1), extension)) {
            return true;
        }
    }
    return false;
}

// True when one folder is the other or lies inside it (compared without regard to case).
bool IsSameOrInside(std::u16string_view inner, std::u16string_view outer) {
    // Backslashes at the end are dropped from both texts, so that "C:\data\" and "C:\data" compare
    // as equal; a drive root keeps its own.
    while (outer.size() > 3 && outer.back() == u'\\') {
        outer.remove_suffix(1);
    }
    while (inner.size() > 3 && inner.back() == u'\\') {
        inner.remove_suffix(1);
    }
    if (outer.empty() || inner.size() < outer.size() || !EqualsNoCase(inner.substr(0, outer.size()), outer)) {
        return false;
    }
    // "C:\data2" begins with "C:\data" but has a '2' where the separator should be, so it is not
    // inside. A root such as "C:\" brings its separator with it. Equal lengths are tested first,
    // which keeps the index in range.
    return inner.size() == outer.size() || outer.back() == u'\\' || inner[outer.size()] == u'\\';
}

// Copies the text into the buffer when it fits; its length, else 0 (the buffer then empty).
int PutText(LPWSTR buffer, int size, std::u16string_view text) {
    if (!buffer || size <= 0) {
        return 0;
    }
    // The size counts the terminator: a text of 10 characters needs a size of 11. A text that does
    // not fit is not shortened, since a cut path would name another folder.
    if (text.size() + 1 > static_cast<std::size_t>(size)) {
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, text.data(), text.size() * sizeof(WCHAR));
    buffer[text.size()] = 0;
    return static_cast<int>(text.size());
}

// The printer's shared data folder when it is one we take; empty (a refusal reported) otherwise.
std::u16string SharedFolderOf(HANDLE printer, const char* what) {
    WCHAR folder[kPathChars] = {};
    SharedDataDirP(printer, folder, kPathChars);
    // No folder found is answered as empty without a report; a report is made just for a folder
    // that was found and refused.
    if (folder[0] == 0) {
        return {};
    }
    if (!IsAcceptedDataFolder(WView(folder))) {
        ReportRefusedPath(WView(folder), what);
        return {};
    }
    return std::u16string(folder);
}

// The walk of DeleteFolderTree: files deleted (only the driver's own with ownFilesOnly),
// subfolders emptied and removed, links left alone. False when the folder cannot be searched.
bool DeleteTree(const std::u16string& folder, bool ownFilesOnly) {
    // Kept on the heap because the walk calls itself for each subfolder, and the structure would
    // otherwise take stack space at every depth. Each way out below has to free it.
    auto* data = static_cast<WIN32_FIND_DATAW*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAW)));
    if (!data) {
        return false;
    }
    const std::u16string pattern = folder + u"\\*.*";
    HANDLE find = pattern.size() < kPathChars ? FindFirstFileW(pattern.c_str(), data) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) {
        GlobalFree(data);
        return false;
    }
    do {
        const std::u16string_view name(data->cFileName);
        // Skipping links keeps the walk from deleting files outside the folder. The continue goes
        // to the loop's condition, so the next entry is still fetched.
        if (name == u"." || name == u".." || (data->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            folder.size() + 1 + name.size() >= kPathChars) {
            continue;
        }
        const std::u16string full = folder + u"\\" + std::u16string(name);
        if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The answer is not needed: RemoveDirectoryW fails on a folder that still holds
            // something, so a subfolder with files that were kept stays.
            DeleteTree(full, ownFilesOnly);
            RemoveDirectoryW(full.c_str());
        } else if (!ownFilesOnly || IsOwnFile(name)) {
            DeleteFileW(full.c_str());
        }
    } while (FindNextFileW(find, data));
    FindClose(find);
    GlobalFree(data);
    // True says that the folder was searched, not that each file in it could be deleted.
    return true;
}

// True when the shared data folder of a printer of the machine (local or a connection) is the
// folder, lies in it or holds it; also when the printers cannot be listed.
bool AnyPrinterUsesFolder(std::u16string_view folder) {
    DWORD needed = 0;
    DWORD count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // Without a buffer the call succeeds just when there is nothing to list. Otherwise it fails
    // and puts the bytes it wants into needed.
    if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count)) {
        return false; // no printers
    }
    // Any other error leaves the printers unknown, and the folder then counts as used, so that it
    // is not deleted on a guess.
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return true;
    }
    // Holds the records and also the names they point to, so it must outlive the loop. If the list
    // grows between the two calls, the second fails and the folder counts as used.
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) {
        return true;
    }
    const auto* printers = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        HANDLE other = nullptr;
        if (!OpenPrinterW(printers[i].pPrinterName, &other, nullptr)) {
            continue;
        }
        WCHAR shared[kPathChars] = {};
        SharedDataDirP(other, shared, kPathChars);
        ClosePrinter(other);
        // Both directions matter: deleting a folder also takes the data of a folder inside it, and
        // a folder inside another printer's data belongs to that printer.
        if (shared[0] != 0 &&
            (IsSameOrInside(WView(shared), folder) || IsSameOrInside(folder, WView(shared)))) {
            return true;
        }
    }
    return false;
}

// True when the printer's shared or user data folder (null: the machine's), or the shared data
// folder of any printer of the machine, is the folder, lies in it or holds it; also when one of
// the printer's folders cannot be determined.
bool DataLiveIn(std::u16string_view folder, HANDLE printer) {
    WCHAR shared[kPathChars] = {};
    SharedDataDirP(printer, shared, kPathChars);
    WCHAR user[kPathChars] = {};
    UserDataDirP(printer, user, kPathChars);
    // An empty path means the folder could not be determined, and that counts as in use: the
    // callers delete on a false answer.
    for (LPCWSTR live : {static_cast<LPCWSTR>(shared), static_cast<LPCWSTR>(user)}) {
        if (live[0] == 0 || IsSameOrInside(WView(live), folder) || IsSameOrInside(folder, WView(live))) {
            return true;
        }
    }
    return AnyPrinterUsesFolder(folder);
}

// Writes a descriptor to the folder (and its entries) under the information kind.
int ApplyFolderDescriptor(LPCWSTR path, DWORD flags, PSECURITY_DESCRIPTOR descriptor, DWORD information) {
    // The folder comes first, then its entries unless kFolderAlone is set. The outcome of the
    // single writes is not passed on; the answer is 1 in each case.
    SetFileSecurityW(path, information, descriptor);
    if (!(flags & kFolderAlone)) {
        ApplySecurityToFolderItems(path, descriptor, flags, information);
    }
    return 1;
}

} // namespace

// Tries three sources in order: the client data file for a printer with a server name, the
// registry value, and the default folder. A refused folder is reported and the next source is
// tried, but an accepted one that does not fit the buffer ends the search with 0.
int SharedDataDirOfInfo(LPWSTR buffer, int size, HANDLE printer, const PRINTER_INFO_2W* info) {
    if (!buffer || size <= 0) {
        return 0;
    }
    buffer[0] = 0;
    WCHAR value[kPathChars + 1] = {};
    if (info && info->pServerName && info->pServerName[0] != 0 &&
        FindDataFile(printer, u"_GRYNDirectoryClient", value, kPathChars) == 1) {
        if (IsAcceptedDataFolder(WView(value))) {
            return PutText(buffer, size, WView(value));
        }
        ReportRefusedPath(WView(value), "SharedDataDirOfInfo");
    }
    // The registry value, read with room for its terminator whatever the caller's size.
    std::memset(value, 0, sizeof value);
    const std::size_t chars =
        static_cast<std::size_t>(size) < kPathChars ? static_cast<std::size_t>(size) : kPathChars;
    // The length is in bytes and leaves out the terminator: a size of 100 reads at most 99
    // characters, 198 bytes.
    if (ReadDriverRegistryValue(u"_GRYNDirectory", reinterpret_cast<BYTE*>(value),
                                static_cast<DWORD>((chars - 1) * sizeof(WCHAR))) &&
        value[0] != 0) {
        if (IsAcceptedDataFolder(WView(value))) {
            return PutText(buffer, size, WView(value));
        }
        ReportRefusedPath(WView(value), "SharedDataDirOfInfo");
    }
    return DefaultDataDir(buffer, size);
}

int DefaultDataDir(LPWSTR buffer, int size) {
    WCHAR system[kPathChars] = {};
    const UINT n = GetSystemDirectoryW(system, kPathChars);
    // GetSystemDirectoryW answers 0 on failure and the needed size when the buffer is too small,
    // so both ends are tested before the text is used.
    if (n < 3 || n >= kPathChars) {
        if (buffer && size > 0) {
            buffer[0] = 0;
        }
        return 0;
    }
    // Of "C:\Windows\system32" the first three characters, "C:\", are kept, so the data folder
    // lies at the root of the system drive.
    return PutText(buffer, size, std::u16string(system, 3) + std::u16string(kDataFolderName));
}

int GetProfileFolder(LPWSTR buffer, int size, HANDLE printer) {
    if (!buffer || size <= 0) {
        return 0;
    }
    return UserProfileDirEx(buffer, static_cast<std::size_t>(size), printer, 1) ? 1 : 0;
}

int GetLocalAppDataLow(LPWSTR buffer, int size) {
    using TaskMemFree = void (*)(void*);
    if (!buffer || size <= 0) {
        return 0;
    }
    HMODULE shell = LoadLibraryW(u"shell32.dll");
    HMODULE ole = LoadLibraryW(u"ole32.dll");
    int result = 0;
    // Both libraries are needed: one gives the path and the other frees it, so the path is not
    // even asked for when it could not be freed.
    if (shell && ole) {
        auto getPath = reinterpret_cast<GetKnownFolderPathFn>(GetProcAddress(shell, "SHGetKnownFolderPath"));
        auto taskFree = reinterpret_cast<TaskMemFree>(GetProcAddress(ole, "CoTaskMemFree"));
        if (getPath && taskFree) {
            WCHAR* path = nullptr;
            // The length must be below the size to leave room for the terminator. A longer path
            // gives 0 and leaves the buffer untouched instead of cutting the path.
            if (getPath(&kFolderIdLocalAppDataLow, 0, nullptr, &path) >= 0 && path &&
                static_cast<std::size_t>(lstrlenW(path)) < static_cast<std::size_t>(size)) {
                lstrcpynW(buffer, path, size);
                result = 1;
            }
            // Freed while the library that frees it is still loaded.
            taskFree(path);
        }
    }
    // Each library is released on its own, since one may have loaded when the other did not.
    if (shell) {
        FreeLibrary(shell);
    }
    if (ole) {
        FreeLibrary(ole);
    }
    return result;
}

int CreateDataFolder(HANDLE printer) {
    const std::u16string folder = SharedFolderOf(printer, "CreateDataFolder");
    if (folder.empty()) {
        return 0;
    }
    int created = 0;
    // A folder that is already there counts as created. The error is read at once, before another
    // call can change it.
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) {
        created = 1;
    }
    // Attribute, owner and access list are set again for an existing folder too. kFolderAlone
    // leaves the entries inside as they are.
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_HIDDEN);
    SetFolderOwner(folder.c_str(), kFolderAlone);
    SetFolderSecurity(folder.c_str(), kFolderAlone);
    return created;
}

int CreateDataFolderOf(SettingsContext* context) {
    return CreateDataFolder(ContextPrinterHandle(context));
}

int RemoveDataFolder(HANDLE printer, void* /*unused*/) {
    WCHAR defaultFolder[kPathChars] = {};
    if (!DefaultDataDir(defaultFolder, kPathChars) || !IsAcceptedDataFolder(WView(defaultFolder))) {
        return 0;
    }
    // The data must have moved: the folder the printer's data live in now is neither the default
    // folder, nor inside it, nor around it; nor does any other printer of the machine keep its
    // settings there.
    if (DataLiveIn(WView(defaultFolder), printer)) {
        return 0;
    }
    // Files that are not the driver's own stay, and one of them is enough to make RemoveDirectoryW
    // below fail: the folder then remains and the answer is 0.
    if (!DeleteTree(std::u16string(defaultFolder), true)) {
        return 0;
    }
    return RemoveDirectoryW(defaultFolder) ? 1 : 0;
}

int ResetDataFolderSecurity(SettingsContext* context) {
    return SecureDataFolder(ContextPrinterHandle(context));
}

int SecureDataFolder(HANDLE printer) {
    const std::u16string folder = SharedFolderOf(printer, "SecureDataFolder");
    if (folder.empty()) {
        return 0;
    }
    // Flags of 0 reach the folder and the files directly in it. Subfolders are neither changed nor
    // entered, as that takes kFolderSubfolders and kFolderWalk.
    SetFolderOwner(folder.c_str(), 0);
    return SetFolderSecurity(folder.c_str(), 0);
}

// Builds the descriptor, applies it and frees it again; the system keeps its own copy with the
// files. The answer 1 says that the descriptor could be built.
int SetFolderSecurity(LPCWSTR path, DWORD flags) {
    PSECURITY_DESCRIPTOR descriptor = BuildEveryoneAcl();
    if (!descriptor) {
        return 0;
    }
    ApplyFolderDescriptor(path, flags, descriptor, DACL_SECURITY_INFORMATION);
    FreeEveryoneAcl(descriptor);
    return 1;
}

// Works as SetFolderSecurity does, but hands over the owner alone, so the access list of the
// folder stays unchanged.
int SetFolderOwner(LPCWSTR path, DWORD flags) {
    PSECURITY_DESCRIPTOR descriptor = BuildAdministratorsOwner();
    if (!descriptor) {
        return 0;
    }
    ApplyFolderDescriptor(path, flags, descriptor, OWNER_SECURITY_INFORMATION);
    FreeAdministratorsOwner(descriptor);
    return 1;
}

void ApplySecurityToFolderItems(LPCWSTR folder, PSECURITY_DESCRIPTOR descriptor, DWORD flags,
                                DWORD information) {
    if (!folder) {
        return;
    }
    const std::u16string base(folder);
    const std::u16string pattern = base + u"\\*.*";
    auto* data = static_cast<WIN32_FIND_DATAW*>(GlobalAlloc(GPTR, sizeof(WIN32_FIND_DATAW)));
    if (!data) {
        return;
    }
    HANDLE find = pattern.size() < kPathChars ? FindFirstFileW(pattern.c_str(), data) : INVALID_HANDLE_VALUE;
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string_view name(data->cFileName);
            // Links are passed over, so that the descriptor is not carried to files outside the
            // folder.
            if (name == u"." || name == u".." || (data->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
                base.size() + 1 + name.size() >= kPathChars) {
                continue;
            }
            const std::u16string full = base + u"\\" + std::u16string(name);
            if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The two flags are independent: with kFolderWalk alone, the files inside a
                // subfolder get the descriptor while the subfolder itself does not; with
                // kFolderSubfolders alone it is the other way round.
                if (flags & kFolderSubfolders) {
                    SetFileSecurityW(full.c_str(), information, descriptor);
                }
                if (flags & kFolderWalk) {
                    ApplySecurityToFolderItems(full.c_str(), descriptor, flags, information);
                }
            } else {
                SetFileSecurityW(full.c_str(), information, descriptor);
            }
        } while (FindNextFileW(find, data));
        FindClose(find);
    }
    GlobalFree(data);
}

// The descriptor refers to the access list by pointer and does not contain it, so the result must
// be released with FreeEveryoneAcl; freeing the descriptor alone would leak the list.
PSECURITY_DESCRIPTOR BuildEveryoneAcl() {
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(LocalAlloc(LPTR, sizeof(SECURITY_DESCRIPTOR)));
    if (!descriptor || !InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        LocalFree(descriptor);
        return nullptr;
    }
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        LocalFree(descriptor);
        return nullptr;
    }
    // The ACE: header (allowed, object- and container-inherit, its size), mask, the SID.
    const DWORD sidLength = GetLengthSid(everyone);
    // Eight bytes of header and mask stand before the SID, and the list adds a header of eight.
    // The SID here has one sub-authority and 12 bytes, which makes an entry of 20 and a list of
    // 28.
    const DWORD aceSize = sidLength + 8;
    const DWORD aclSize = aceSize + 8;
    auto* ace = static_cast<BYTE*>(LocalAlloc(LPTR, aceSize));
    auto* acl = static_cast<PACL>(LocalAlloc(LPTR, aclSize));
    bool built = ace && acl;
    if (built) {
        ace[0] = ACCESS_ALLOWED_ACE_TYPE;
        ace[1] = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        const WORD size = static_cast<WORD>(aceSize);
        // The entry's size belongs at byte 2, the mask at byte 4 and the SID from byte 8; AddAce
        // reads the entry in this layout.
        std::memcpy(ace + 2, &size, sizeof size);
        const ACCESS_MASK mask = kAllFileAccess;
        std::memcpy(ace + 4, &mask, sizeof mask);
        std::memcpy(ace + 8, everyone, sidLength);
        // MAXDWORD appends the entry at the end of the list. The last FALSE marks the list as not
        // defaulted, which FreeEveryoneAcl requires before it frees it.
        built = InitializeAcl(acl, aclSize, ACL_REVISION) &&
                AddAce(acl, ACL_REVISION, MAXDWORD, ace, aceSize) &&
                SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE);
    }
    // The entry holds a copy of the SID and the list a copy of the entry, so both can go now. The
    // list must stay as long as the descriptor points to it.
    LocalFree(ace);
    FreeSid(everyone);
    if (!built) {
        LocalFree(acl);
        LocalFree(descriptor);
        return nullptr;
    }
    return descriptor;
}

void FreeEveryoneAcl(PSECURITY_DESCRIPTOR descriptor) {
    if (!descriptor) {
        return;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    // The list is reached through the descriptor, so it has to be freed first.
    if (GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) && present && !defaulted && dacl) {
        LocalFree(dacl);
    }
    LocalFree(descriptor);
}

PSECURITY_DESCRIPTOR BuildAdministratorsOwner() {
    // Allocated with GlobalAlloc, unlike the descriptor of BuildEveryoneAcl, so the two release
    // functions must not be exchanged.
    auto* descriptor = static_cast<PSECURITY_DESCRIPTOR>(GlobalAlloc(GPTR, sizeof(SECURITY_DESCRIPTOR)));
    if (!descriptor || !InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION)) {
        if (descriptor) {
            GlobalFree(descriptor);
        }
        return nullptr;
    }
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    // The two sub-authorities name the built-in Administrators group. The descriptor keeps a
    // pointer to this SID, so on success it is not freed here but in FreeAdministratorsOwner.
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &administrators) ||
        !SetSecurityDescriptorOwner(descriptor, administrators, FALSE)) {
        FreeSid(administrators);
        GlobalFree(descriptor);
        return nullptr;
    }
    return descriptor;
}

void FreeAdministratorsOwner(PSECURITY_DESCRIPTOR descriptor) {
    if (!descriptor) {
        return;
    }
    PSID owner = nullptr;
    BOOL defaulted = FALSE;
    if (GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) && owner && !defaulted) {
        FreeSid(owner);
    }
    GlobalFree(descriptor);
}

int DeleteFolderTree(LPCWSTR folder, HANDLE printer) {
    if (!folder) {
        return 0;
    }
    WCHAR defaultFolder[kPathChars] = {};
    DefaultDataDir(defaultFolder, kPathChars);
    std::u16string_view path(folder);
    // Without this "C:\data\" would not equal the default folder "C:\data" and would take the
    // other branch of the checks.
    while (path.size() > 3 && path.back() == u'\\') {
        path.remove_suffix(1);
    }
    // If the default folder cannot be determined its buffer is empty, and the path is then treated
    // like any other and must pass CheckDataPath.
    const bool isDefault =
        defaultFolder[0] != 0 && EqualsNoCase(path, WView(defaultFolder)) && IsAcceptedDataFolder(path);
    if (!isDefault && !CheckDataPath(printer, path, PathUse::kWrite, {}, false, "DeleteFolderTree")) {
        return 0;
    }
    // The default folder is emptied only once no printer's settings live there any more.
    if (isDefault && DataLiveIn(path, printer)) {
        ReportRefusedPath(path, "DeleteFolderTree");
        return 0;
    }
    // Deletes files of every kind, unlike RemoveDataFolder, and leaves the emptied folder itself
    // in place.
    return DeleteTree(std::u16string(path), false) ? 1 : 0;
}

BOOL IniWriteStringKeepTime(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
    FILETIME written{};
    bool haveTime = false;
    // OPEN_ALWAYS creates a missing file, whose time is then the moment of this call. If the file
    // cannot be opened, the value is still written, but the time is not kept.
    HANDLE file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        haveTime = GetFileTime(file, nullptr, nullptr, &written) != FALSE;
        // Closed before the write, because a handle opened without sharing would keep
        // IniWriteString from opening the file.
        CloseHandle(file);
    }
    const BOOL result = IniWriteString(section, key, value, path);
    if (haveTime) {
        // The write has changed the file's time, so the old one is put back afterwards. The answer
        // remains that of the write, even if this step fails.
        file = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            SetFileTime(file, nullptr, nullptr, &written);
            CloseHandle(file);
        }
    }
    return result;
}

} // namespace gryn::ui
