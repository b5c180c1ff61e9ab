// The profile (INI) functions on 8-bit files in the machine's ANSI code page.
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/machine.h"

#include "file_security.h"
#include "machine_state.h"
#include "path_map.h"
#include "profile_text.h"
#include "store_file.h"
#include "store_changes.h"
#include "store_unit.h"
#include "wide.h"

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unordered_set>

using namespace gryn::platform;

namespace {

// The Windows path of a profile file: a name without a folder lives in the Windows folder, and
// no name at all stands for win.ini there.
std::u16string ProfileWindowsPath(LPCWSTR fileName) {
    std::u16string_view name = View(fileName);
    if (name.empty()) {
        name = u"win.ini";
    }
    if (name.find_first_of(u"\\/:") == std::u16string_view::npos) {
        return WindowsDir() + u"\\" + std::u16string(name);
    }
    return std::u16string(name);
}

DWORD ErrorOfErrno(int error, DWORD fallback) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return fallback;
    }
}

// A profile file as read (no lock: rewrites replace the file whole), or the Windows error that
// kept it from being read.
struct LoadedProfile {
    std::shared_ptr<const ProfileText> own; // the text read from the file
    const ProfileText* pending = nullptr;   // or the calling thread's batch's text, not copied
    DWORD error = ERROR_SUCCESS;

    const ProfileText& Text() const {
        static const ProfileText empty;
        return pending ? *pending : own ? *own : empty;
    }
};

// The texts of the profile files read last, by host path, with the bytes and the code page they
// were parsed from: a file read again with the same bytes is not parsed again (its bytes are
// still read and compared, so no change of the file is missed).
struct ParsedProfile {
    std::string bytes;
    UINT codePage = 0;
    std::shared_ptr<const ProfileText> text;
};
constexpr size_t kParsedProfiles = 32;
std::mutex g_parsedLock;

std::map<std::string, ParsedProfile>& ParsedProfiles() {
    static auto* parsed = new std::map<std::string, ParsedProfile>();
    return *parsed;
}

// The parse kept for the file's bytes, or null.
std::shared_ptr<const ProfileText> KeptParse(const std::string& host, std::string_view bytes, UINT codePage) {
    std::lock_guard<std::mutex> guard(g_parsedLock);
    auto it = ParsedProfiles().find(host);
    if (it != ParsedProfiles().end() && it->second.codePage == codePage && it->second.bytes == bytes) {
        return it->second.text;
    }
    return nullptr;
}

std::shared_ptr<const ProfileText> ParseProfile(const std::string& host, std::string bytes) {
    const UINT codePage = MachineAnsiCodePage();
    if (std::shared_ptr<const ProfileText> kept = KeptParse(host, bytes, codePage)) {
        return kept;
    }
    auto text = std::make_shared<const ProfileText>(ProfileText::Parse(bytes, 0));
    std::lock_guard<std::mutex> guard(g_parsedLock);
    std::map<std::string, ParsedProfile>& parsed = ParsedProfiles();
    if (parsed.size() >= kParsedProfiles && parsed.find(host) == parsed.end()) {
        parsed.erase(parsed.begin());
    }
    parsed.insert_or_assign(host, ParsedProfile{std::move(bytes), codePage, text});
    return text;
}

// A text to edit of a file's bytes (a missing file's is empty): a copy of the parse kept for
// them, which costs a few blocks, not a parse of every line. Bytes without a kept parse are
// parsed for the edit alone and not kept: the edit is there to replace them, and a parse kept
// for them would only be copied once more.
ProfileText EditableText(const std::string& host, const std::optional<std::string>& bytes) {
    if (!bytes) {
        return ProfileText::Parse("", 0);
    }
    if (std::shared_ptr<const ProfileText> kept = KeptParse(host, *bytes, MachineAnsiCodePage())) {
        return *kept;
    }
    return ProfileText::Parse(*bytes, 0);
}

LoadedProfile LoadProfile(LPCWSTR fileName) {
    LoadedProfile loaded;
    MappedPath path = MapPath(ProfileWindowsPath(fileName));
    // The calling thread reads back what its open batch wrote, without a look at the file.
    StoreBatch* batch = path.error ? nullptr : CurrentStoreBatch();
    if (PendingFile* pending = batch ? batch->Find(path.host) : nullptr; pending && pending->profile) {
        loaded.pending = &*pending->profile;
        return loaded;
    }
    if (!path.error) {
        SettleStores(path.host);
    }
    if (path.error || !path.exists) {
        loaded.error = path.error ? path.error : ERROR_FILE_NOT_FOUND;
        return loaded;
    }
    std::optional<std::string> bytes = ReadWholeFile(path.host);
    if (!bytes) {
        loaded.error = ErrorOfErrno(errno, ERROR_READ_FAULT);
        return loaded;
    }
    loaded.own = ParseProfile(path.host, std::move(*bytes));
    return loaded;
}

// Copies one value: a value that does not fit is cut to nSize - 1 characters and answers that
// count. nSize is at least 1.
DWORD CopyValue(std::u16string_view value, LPWSTR buffer, DWORD nSize, bool& truncated) {
    truncated = value.size() >= nSize;
    size_t n = truncated ? nSize - 1 : value.size();
    value.copy(buffer, n);
    buffer[n] = 0;
    return static_cast<DWORD>(n);
}

// Copies a list of strings, each already ended by its NUL, and ends the list by a second NUL. A
// list that does not fit is cut to nSize - 2 characters, ends with two NULs and answers
// nSize - 2. nSize is at least 1.
DWORD CopyJoined(const std::u16string& all, LPWSTR buffer, DWORD nSize, bool& truncated) {
    truncated = all.size() + 1 > nSize;
    if (!truncated) {
        all.copy(buffer, all.size());
        buffer[all.size()] = 0;
        if (all.empty() && nSize >= 2) {
            buffer[1] = 0;
        }
        return static_cast<DWORD>(all.size());
    }
    if (nSize < 2) {
        buffer[0] = 0;
        return 0;
    }
    all.copy(buffer, nSize - 2);
    buffer[nSize - 2] = 0;
    buffer[nSize - 1] = 0;
    return nSize - 2;
}

// The same for separate strings. Empty strings are left out, since they would end the list.
DWORD CopyList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD nSize, bool& truncated) {
    std::u16string all;
    for (const std::u16string& item : items) {
        if (!item.empty()) {
            all += item;
            all += u'\0';
        }
    }
    return CopyJoined(all, buffer, nSize, truncated);
}

// Ends a read of a list: copies it out and sets the last error, ERROR_MORE_DATA for a cut list,
// else the read's own outcome.
DWORD AnswerList(const std::vector<std::u16string>& items, LPWSTR buffer, DWORD nSize, DWORD error) {
    bool truncated = false;
    DWORD answer = CopyList(items, buffer, nSize, truncated);
    SetLastError(truncated ? ERROR_MORE_DATA : error);
    return answer;
}

// The same for a single value.
DWORD AnswerValue(std::u16string_view value, LPWSTR buffer, DWORD nSize, DWORD error) {
    bool truncated = false;
    DWORD answer = CopyValue(value, buffer, nSize, truncated);
    SetLastError(truncated ? ERROR_MORE_DATA : error);
    return answer;
}

std::vector<std::u16string> KeyNames(const ProfileText& text, std::u16string_view section) {
    std::vector<std::u16string> names;
    std::unordered_set<std::u16string> seen;
    for (const ProfileLine* entry : text.Entries(section)) {
        std::u16string folded(text.Name(*entry));
        for (char16_t& c : folded) {
            c = FoldCase(c);
        }
        if (seen.insert(folded).second) {
            names.emplace_back(text.Name(*entry));
        }
    }
    return names;
}

bool HasLineBreak(std::u16string_view s) {
    return s.find_first_of(u"\r\n") != std::u16string_view::npos;
}

// A key that reads back as itself: one line, no '=', not taken for a header or a comment.
bool IsWritableKey(std::u16string_view key) {
    std::u16string_view name = TrimBlanks(key);
    return !HasLineBreak(key) && key.find(u'=') == std::u16string_view::npos &&
           (name.empty() || (name.front() != u'[' && name.front() != u';'));
}

// True when a change of the file may not be written: it exists and has no write permission left
// (the read-only attribute), or its security refuses writing it (creating it, when it is
// missing). One look at the file serves both checks.
bool IsWriteRefused(const std::string& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) {
        return CheckCreateAccess(host, false) != 0;
    }
    if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) {
        return true;
    }
    return CheckEntryAccess(host, S_ISDIR(st.st_mode), FILE_GENERIC_WRITE) != 0;
}

// An edit of the calling thread's batch: applied to the batch's copy of the file's text, which
// starts from the file's content (the batch holds the store-write lock from its first edit on).
BOOL EditPendingProfile(StoreBatch& batch, const std::string& host,
                        const std::function<bool(ProfileText&)>& edit) {
    bool fresh = false;
    DWORD error = ERROR_SUCCESS;
    PendingFile* pending = batch.Touch(host, &fresh, &error);
    if (!pending) {
        SetLastError(error);
        return FALSE;
    }
    if (fresh) {
        SettleStores(host);
        std::optional<std::string> bytes = ReadWholeFile(host);
        if (!bytes && errno != ENOENT) {
            SetLastError(ErrorOfErrno(errno, ERROR_READ_FAULT));
            batch.Drop(host);
            return FALSE;
        }
        pending->profile = EditableText(host, bytes);
    }
    // A read-only file takes no change: the edit goes to a copy only to learn whether it would
    // change the text. Otherwise the batch's text is edited in place.
    if (IsWriteRefused(host)) {
        ProfileText text = *pending->profile;
        if (!edit(text)) {
            return TRUE;
        }
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    edit(*pending->profile);
    return TRUE;
}

// One locked read-modify-write of a profile file. A missing file starts empty and is created
// only when the edit changes something; its folder must exist.
BOOL RewriteProfile(LPCWSTR fileName, const std::function<bool(ProfileText&)>& edit) {
    NoteFileWrite(fileName);
    MappedPath path = MapPath(ProfileWindowsPath(fileName));
    if (path.error) {
        SetLastError(path.error);
        return FALSE;
    }
    if (StoreBatch* batch = CurrentStoreBatch()) {
        return EditPendingProfile(*batch, path.host, edit);
    }
    StoreWriteLock writeLock;
    StoreLock lock(path.host);
    if (!writeLock.Held() || !lock.Held()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SettleStores(path.host);
    std::optional<std::string> bytes = ReadWholeFile(path.host);
    if (!bytes && errno != ENOENT) {
        SetLastError(ErrorOfErrno(errno, ERROR_READ_FAULT));
        return FALSE;
    }
    ProfileText text = EditableText(path.host, bytes);
    if (!edit(text)) {
        return TRUE;
    }
    if (IsWriteRefused(path.host)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    NoteStoreWriteStarts();
    if (!AtomicWriteFile(path.host, text.Serialize())) {
        SetLastError(ErrorOfErrno(errno, ERROR_WRITE_FAULT));
        return FALSE;
    }
    return TRUE;
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault,
                               LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LoadedProfile loaded = LoadProfile(lpFileName);
    if (!lpAppName) {
        std::vector<std::u16string> names =
            loaded.error ? std::vector<std::u16string>() : loaded.Text().SectionNames();
        return AnswerList(names, lpReturnedString, nSize, loaded.error);
    }
    if (!lpKeyName) {
        bool found = !loaded.error && loaded.Text().HasSection(lpAppName);
        std::vector<std::u16string> names =
            found ? KeyNames(loaded.Text(), lpAppName) : std::vector<std::u16string>();
        DWORD error = found ? ERROR_SUCCESS : (loaded.error ? loaded.error : ERROR_FILE_NOT_FOUND);
        return AnswerList(names, lpReturnedString, nSize, error);
    }
    const ProfileLine* entry = loaded.error ? nullptr : loaded.Text().FindEntry(lpAppName, lpKeyName);
    std::u16string_view value =
        entry ? Unquote(loaded.Text().Value(*entry)) : TrimTrailingBlanks(View(lpDefault));
    DWORD error = entry ? ERROR_SUCCESS : (loaded.error ? loaded.error : ERROR_FILE_NOT_FOUND);
    return AnswerValue(value, lpReturnedString, nSize, error);
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
    if (!lpAppName || !lpKeyName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return static_cast<UINT>(nDefault);
    }
    LoadedProfile loaded = LoadProfile(lpFileName);
    const ProfileLine* entry = loaded.error ? nullptr : loaded.Text().FindEntry(lpAppName, lpKeyName);
    if (!entry) {
        SetLastError(loaded.error ? loaded.error : ERROR_FILE_NOT_FOUND);
        return static_cast<UINT>(nDefault);
    }
    SetLastError(ERROR_SUCCESS);
    std::u16string_view text = TrimBlanks(Unquote(loaded.Text().Value(*entry)));
    if (text.empty()) {
        return static_cast<UINT>(nDefault);
    }
    // A leading sign, then decimal digits up to the first other character (modulo 2^32).
    bool negative = text.front() == u'-';
    if (negative || text.front() == u'+') {
        text.remove_prefix(1);
    }
    UINT value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        value = value * 10 + static_cast<UINT>(c - u'0');
    }
    return negative ? 0U - value : value;
}

namespace {

// Whether the arguments of a key write are ones the profile functions take: a section, and texts
// that read back as written.
bool IsWritableEntry(LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    return section && !HasLineBreak(View(section)) && IsWritableKey(View(key)) && !HasLineBreak(View(value));
}

// The edit of a key write: the section deleted (null key), the key deleted (null value), or the
// key set. Answers whether the text changed.
bool EditEntry(ProfileText& text, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    if (!key) {
        return text.DeleteSection(View(section));
    }
    if (!value) {
        return text.DeleteKey(View(section), View(key));
    }
    return text.SetValue(View(section), View(key), View(value));
}

} // namespace

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
    if (!lpAppName && !lpKeyName && !lpString) {
        return TRUE; // nothing is cached, so a flush has nothing to do
    }
    if (!IsWritableEntry(lpAppName, lpKeyName, lpString)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return RewriteProfile(lpFileName,
                          [&](ProfileText& text) { return EditEntry(text, lpAppName, lpKeyName, lpString); });
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpAppName || !lpReturnedString || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LoadedProfile loaded = LoadProfile(lpFileName);
    bool found = !loaded.error && loaded.Text().HasSection(lpAppName);
    // The lines "key=value" (or the key alone) joined as the list gives them, in one string.
    std::u16string all;
    if (found) {
        const ProfileText& text = loaded.Text();
        for (const ProfileLine* entry : text.Entries(lpAppName)) {
            const std::size_t start = all.size();
            all += text.Name(*entry);
            if (entry->hasValue) {
                all += u'=';
                all += text.Value(*entry);
            }
            if (all.size() > start) {
                all += u'\0';
            }
        }
    }
    DWORD error = found ? ERROR_SUCCESS : (loaded.error ? loaded.error : ERROR_FILE_NOT_FOUND);
    bool truncated = false;
    const DWORD answer = CopyJoined(all, lpReturnedString, nSize, truncated);
    SetLastError(truncated ? ERROR_MORE_DATA : error);
    return answer;
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
    std::u16string_view section = View(lpAppName);
    if (!lpAppName || HasLineBreak(section)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The lines of the double-NUL list; none may break into two lines or start a section.
    std::vector<std::u16string> lines;
    for (LPCWSTR p = lpString; p && *p; p += lines.back().size() + 1) {
        lines.emplace_back(p);
        std::u16string_view line = TrimBlanks(lines.back());
        if (HasLineBreak(line) || (!line.empty() && line.front() == u'[')) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    return RewriteProfile(lpFileName, [&](ProfileText& text) {
        return lpString ? text.ReplaceSection(section, lines) : text.DeleteSection(section);
    });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
    if (!lpszReturnBuffer || nSize == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LoadedProfile loaded = LoadProfile(lpFileName);
    std::vector<std::u16string> names =
        loaded.error ? std::vector<std::u16string>() : loaded.Text().SectionNames();
    return AnswerList(names, lpszReturnBuffer, nSize, loaded.error);
}

namespace gryn::machine {

BOOL WriteProfileStringInBytes(std::string& bytes, LPCWSTR section, LPCWSTR key, LPCWSTR value) {
    if (!IsWritableEntry(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The edit of a file's text, made on a parse of the bytes: a file rewritten by the edit would
    // hold the text serialised.
    ProfileText text = ProfileText::Parse(bytes, 0);
    if (EditEntry(text, section, key, value)) {
        bytes = text.Serialize();
    }
    return TRUE;
}

void ForgetParsedProfile(const std::u16string& windowsPath) {
    const MappedPath path = MapPath(ProfileWindowsPath(windowsPath.c_str()));
    std::lock_guard<std::mutex> guard(g_parsedLock);
    ParsedProfiles().erase(path.host);
}

} // namespace gryn::machine
