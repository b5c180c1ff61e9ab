// The batch install of a printer from "GRYN.ini" and the model's default settings bundle.
#include "install/batch_install.h"

#include "contexts/environment_ui.h"
#include "printer_data/data_folders.h"
#include "lists/default_presets_ui.h"
#include "printer_data/file_utilities.h"
#include "install/install_defaults.h"
#include "credentials/job_credential_ui.h"
#include "lists/named_lists_ui.h"
#include "printer_data/printer_data_ui.h"
#include "printer_data/safe_paths.h"
#include "lists/settings_files_ui.h"
#include "contexts/ui_text.h"
#include "credentials/user_code_ui.h"

#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <map>
#include <mutex>
#include <string>

namespace gryn::ui {

namespace {

using std::u16string;

constexpr std::size_t kPathChars = 260;
// ReadBatchDefaultVst and ReadModelDefaultVst write up to this many characters into a buffer their
// callers size with kPathChars, so it must not grow beyond kPathChars.
constexpr DWORD kFolderChars = 260;
// Given as the default of an INI read, so that a missing key reads as "*" while a key with nothing
// after the equals sign reads as empty. The two differ in effect: an empty SetUserCode clears the
// code, a missing one leaves it. A literal "*" in the file counts as missing.
constexpr WCHAR kAbsentMark[] = u"*";
// Names both the INI key and the printer data value of the done mark.
constexpr WCHAR kDoneKey[] = u"BatchInstallDone";
constexpr WCHAR kDefaultVstKey[] = u"DefaultVst";
constexpr WCHAR kNetworkKeyKey[] = u"SetAuthenticationNetworkKey";
constexpr WCHAR kSecureModeKey[] = u"SetAuthenticationSecureMode";
constexpr WCHAR kUserNameKey[] = u"SetAuthenticationUserName";
constexpr WCHAR kModeKey[] = u"SetAuthenticationMode";
constexpr const char* kWhat = "BatchInstall";

// The items sent after a settings file was loaded: the items of a job but the user code.
constexpr JobCredentialItems kItemsAfterSettingsFile =
    JobCredentialItems::kJobItems & ~JobCredentialItems::kUserCode;
// The item of the library's action that forgets the authentication user name.
constexpr DWORD kJobCredentialItemAuthUserName = 9;

// A batch install never takes more stamps than this from a settings file.
constexpr int kMostStamps = 256;

// Guards the map below. UpdateState, GetBatchInstallState and ClearBatchInstallState take it; code
// that calls States() directly must hold it as well.
std::mutex stateLock;
// The results of the batch steps, kept per context between calls. The key is the context's
// address, so an entry has to be erased when its context goes, or a later context at the same
// address would find it.
std::map<const SettingsContext*, BatchInstallState>& States() {
    static std::map<const SettingsContext*, BatchInstallState> states;
    return states;
}

// Runs the change under the lock and creates a default entry when the context has none. The mutex
// is not recursive, so the change must not call UpdateState or GetBatchInstallState itself.
template <typename F> void UpdateState(const SettingsContext* context, F change) {
    std::lock_guard<std::mutex> guard(stateLock);
    change(States()[context]);
}

// A value of the INI read into a buffer of `chars` characters (with its terminator).
u16string ReadKey(LPCWSTR ini, LPCWSTR section, LPCWSTR key, LPCWSTR fallback, DWORD chars) {
    u16string value(chars, u'\0');
    // A longer value is cut to chars - 1 characters. Callers with a length limit therefore pass
    // the limit plus 2: SetUserID allows 8 and reads with 10, so a value of 9 or more arrives as 9
    // characters and is refused instead of being shortened into a valid one.
    GetPrivateProfileStringW(section, key, fallback, value.data(), chars, ini);
    // Copies up to the first terminator, dropping the unused rest of the buffer.
    return u16string(value.c_str());
}

// Deletes the key; true when the INI no longer holds it.
bool DeleteKey(LPCWSTR ini, LPCWSTR section, LPCWSTR key) {
    IniWriteString(section, key, nullptr, ini);
    // Success is judged by reading back, not by the write's answer. The default U+0001 comes back
    // only when the key is gone; a key that is still there but empty reads as an empty text and
    // counts as present.
    return ReadKey(ini, section, key, u"\x1", 4) == u"\x1";
}

// Overwrites the key's value with a single blank, then deletes the key, so that a secret does not
// stay in the file. True when the file no longer holds the key.
bool BlankAndDeleteKey(LPCWSTR ini, LPCWSTR section, LPCWSTR key) {
    // The answer of this write is not looked at: the read-back in DeleteKey decides the result.
    IniWriteString(section, key, u" ", ini);
    return DeleteKey(ini, section, key);
}

// Accepts 0-9 only, no other script's digits. An empty text is no number, so callers handle the
// empty case on their own.
bool IsDigits(const u16string& text) {
    if (text.empty()) {
        return false;
    }
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// Letters and digits of the 8-bit character set only (each one byte), at most `most` of them.
bool IsAlnumName(const u16string& text, std::size_t most) {
    if (text.empty() || text.size() > most) {
        return false;
    }
    for (char16_t c : text) {
        const bool alnum = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// The length of the text's 8-bit form; SIZE_MAX when it has none.
std::size_t AnsiLength(const u16string& text) {
    // WideCharToMultiByte fails for a length of 0, which would turn an empty text into SIZE_MAX.
    if (text.empty()) {
        return 0;
    }
    // With no output buffer the call only counts the bytes needed. The explicit length keeps the
    // terminator out of the count.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    // SIZE_MAX is above any limit, so a text that cannot be converted fails the caller's length
    // test.
    return n > 0 ? static_cast<std::size_t>(n) : SIZE_MAX;
}

u16string Text(SettingsContext* context, FieldId id) {
    WCHAR buffer[kPathChars] = {};
    GetFieldText(context, id, buffer, kPathChars);
    return buffer;
}
void SetText(SettingsContext* context, FieldId id, const u16string& text) {
    SetFieldText(context, id, text.c_str());
}
std::uint64_t Option(SettingsContext* context, FieldId id) {
    return GetFieldOption(context, FindField(context, id));
}
void SetOption(SettingsContext* context, FieldId id, std::uint64_t option) {
    SetFieldOption(context, FindField(context, id), option);
}
// SaveFieldByAltNameData must answer exactly 1; any other answer counts as a failed save.
bool SaveToPrinterData(SettingsContext* context, FieldId id) {
    return SaveFieldByAltNameData(ContextPrinterHandle(context), context, FindField(context, id)) == 1;
}

// Empty when BatchIniPath could not build the path; callers test for that before they use it.
u16string GrynIni() {
    WCHAR path[kPathChars] = {};
    BatchIniPath(path, kPathChars);
    return path;
}

// Sends the credential items to the library and saves the ones that are no secret in printer
// data. The authentication user name goes to the library only.
void SendAndSaveCredentials(SettingsContext* context, JobCredentialItems mask) {
    RequestJobCredentialSend(context, mask);
    // The user name is not part of kJobCredentialSecretMask, so SaveJobCredentialFields would
    // write it to printer data if it were not taken out here. The real secrets may stay in the
    // mask: that function routes them to the library.
    SaveJobCredentialFields(context, mask & ~JobCredentialItems::kAuthUserName);
}

// The flag stays set until the context's state is reset or cleared, so one failed step remains
// visible after later steps succeed. The error code is set last so that the work on the map cannot
// replace it.
void ReportSaveFailure(SettingsContext* context) {
    UpdateState(context, [](BatchInstallState& s) { s.saveFailed = 1; });
    SetLastError(ERROR_WRITE_FAULT);
}

// "0" or "1" as that number; -1 for any other text.
int ModeValue(const u16string& text) {
    // The comparison is on the whole text: "01" and the empty text both give -1. Callers that let
    // an empty value mean 0 test for it separately.
    return text == u"0" ? 0 : text == u"1" ? 1 : -1;
}

// The extension of the path's file name (without the dot); empty when it has none.
std::u16string_view ExtensionOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    const std::size_t dot = path.rfind(u'.');
    // A dot before the last separator belongs to a folder: in "C:\a.b\file" the dot is at 4 and
    // the separator at 6, so there is no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash)) {
        return {};
    }
    return path.substr(dot + 1);
}

u16string Decimal(int value) {
    const std::string text = std::to_string(value);
    return u16string(text.begin(), text.end());
}

bool FolderExists(const u16string& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace

LPWSTR BatchIniPath(LPWSTR buffer, std::size_t size) {
    if (!buffer || size == 0) {
        return buffer;
    }
    // Emptied first, so each failure below leaves an empty path rather than old contents.
    buffer[0] = 0;
    WCHAR system[kPathChars] = {};
    const UINT n = GetSystemDirectoryW(system, kPathChars);
    // A result of the buffer size or more means the folder did not fit and the buffer holds no
    // usable path. Zero is a failure; ruling it out also makes path.back() below valid.
    if (n == 0 || n >= kPathChars) {
        return buffer;
    }
    u16string path(system);
    if (path.back() != u'\\') {
        path += u'\\';
    }
    path += kBatchIniName;
    // Strictly less, to leave room for the terminator. A path that does not fit leaves the buffer
    // empty, since a shortened one would name a different file.
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = 0;
    }
    return buffer;
}

// Returns a copy, so the caller can read it without the lock but does not see later updates. A
// context without an entry gets the default state and none is created.
BatchInstallState GetBatchInstallState(const SettingsContext* context) {
    std::lock_guard<std::mutex> guard(stateLock);
    const auto it = States().find(context);
    return it == States().end() ? BatchInstallState{} : it->second;
}

void ClearBatchInstallState(const SettingsContext* context) {
    std::lock_guard<std::mutex> guard(stateLock);
    States().erase(context);
}

// --- Tests.

int LacksBatchInstallKeys(LPCWSTR iniPath, LPCWSTR section) {
    if (!iniPath || !section) {
        return 0;
    }
    // True when the key counts as absent, that is, when the read gives the text in the last
    // argument.
    auto is = [&](LPCWSTR key, LPCWSTR fallback, DWORD chars, LPCWSTR absent) {
        return ReadKey(iniPath, section, key, fallback, chars) == WView(absent);
    };
    // DefaultVst, SetUserID and SetOwnerID are absent when empty, because an empty value asks for
    // nothing. SetUserCode is absent only when missing: "SetUserCode=" with no value is an order
    // to clear the code.
    if (!is(kDefaultVstKey, u"", kFolderChars, u"") || !is(u"SetUserCode", kAbsentMark, 9, kAbsentMark) ||
        !is(u"SetUserID", u"", 10, u"") || !is(u"SetOwnerID", u"", 18, u"")) {
        return 0;
    }
    // The authentication keys count only on a model with feature 0, the same condition under which
    // ApplyBatchAuthentication reads them. On other models a section with nothing else counts as
    // lacking its keys.
    if (HasModelFeature(0) &&
        (!is(kNetworkKeyKey, kAbsentMark, 34, kAbsentMark) ||
         !is(kSecureModeKey, kAbsentMark, 3, kAbsentMark) ||
         !is(kUserNameKey, kAbsentMark, 130, kAbsentMark) || !is(kModeKey, kAbsentMark, 3, kAbsentMark))) {
        return 0;
    }
    // Either of these two keys alone also makes the section a batch install. The spool folder keys
    // and the done marks are not looked at, so a section with only those answers 1.
    return is(u"GRYNDirectory", kAbsentMark, kFolderChars, kAbsentMark) &&
                   is(u"GRYNDirectoryClient", kAbsentMark, kFolderChars, kAbsentMark)
               ? 1
               : 0;
}

int HasBatchInstallSettings(LPCWSTR printerName) {
    const u16string ini = GrynIni();
    // The name and the file must be tested first: LacksBatchInstallKeys answers 0 for a null
    // section, which negated would read as keys being present.
    return printerName && !ini.empty() && FileExists(ini.c_str()) &&
                   !LacksBatchInstallKeys(ini.c_str(), printerName)
               ? 1
               : 0;
}

int HasBatchInstallSection(HANDLE printer) {
    constexpr std::size_t kSectionNameChars = 262;
    WCHAR name[kSectionNameChars] = {};
    if (!CopyPrinterNameOfHandle(printer, name, kSectionNameChars) || !name[0]) {
        return 0;
    }
    const u16string ini = GrynIni();
    if (ini.empty() || !FileExists(ini.c_str())) {
        return 0;
    }
    // Only whether the section has a line matters: a first piece of it is enough.
    WCHAR lines[64] = {};
    // The section must exist with at least one line before its keys are tested.
    if (GetPrivateProfileSectionW(name, lines, 64, ini.c_str()) == 0) {
        return 0;
    }
    return LacksBatchInstallKeys(ini.c_str(), name) ? 0 : 1;
}

// Asks the same question of the model's INI in the driver directory instead of "GRYN.ini", again
// with the printer name as the section.
int HasBatchInstallSettingsInDir(LPCWSTR printerName, SettingsContext* context) {
    if (!printerName || !context) {
        return 0;
    }
    LPCWSTR model = DriverRecordText(context, EngineDriverSlot::kModelIni);
    if (!model || !*model) {
        return 0;
    }
    WCHAR path[kPathChars] = {};
    JoinDriverDir(ContextPrinterHandle(context), path, kPathChars, model);
    return path[0] && FileExists(path) && !LacksBatchInstallKeys(path, printerName) ? 1 : 0;
}

int HasBatchInstallSettingsCtx(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const u16string section = PrinterNameOf(context);
    return HasBatchInstallSettings(section.c_str());
}

int ReadBatchInstallDoneData(HANDLE printer, DWORD* value) {
    if (!printer || !value) {
        return 0;
    }
    DWORD type = 0;
    DWORD needed = 0;
    // Read into a local first, so that the caller's value stays untouched when the call fails or
    // the size is wrong.
    DWORD read = 0;
    if (GetPrinterDataW(printer, kDoneKey, &type, reinterpret_cast<LPBYTE>(&read), sizeof(read), &needed) !=
            ERROR_SUCCESS ||
        needed != sizeof(read)) {
        return 0;
    }
    *value = read;
    return 1;
}

// A stored 0 and a value that cannot be read both answer 0. ApplyModelDefaultSettings stores 0
// when its lists could not be installed, so that case reads as not done.
int HasBatchInstallDoneData(HANDLE printer, void*) {
    DWORD value = 0;
    return ReadBatchInstallDoneData(printer, &value) && value != 0 ? 1 : 0;
}

int WriteBatchInstallDoneData(HANDLE printer, DWORD value) {
    if (!printer) {
        return 0;
    }
    // Written as 4 bytes, the exact size ReadBatchInstallDoneData insists on.
    return SetPrinterDataW(printer, kDoneKey, REG_BINARY, reinterpret_cast<LPBYTE>(&value), sizeof(value)) ==
                   ERROR_SUCCESS
               ? 1
               : 0;
}

int IsSettingsFilePath(LPCWSTR path) {
    // Accepts an extension of one to three characters whatever it is; which extensions are allowed
    // is decided in ResolveBatchSettingsFile.
    const std::u16string_view extension = ExtensionOf(WView(path));
    return !extension.empty() && extension.size() <= 3 && FileExists(path) ? 1 : 0;
}

int IsBundleFile(LPCWSTR path) {
    return EqualsNoCase(ExtensionOf(WView(path)), u"vsb") && FileExists(path) ? 1 : 0;
}

// --- Keys and marks.

int ReadBatchDefaultVst(LPWSTR buffer, SettingsContext* context) {
    if (!buffer || !context) {
        return 0;
    }
    buffer[0] = 0;
    const u16string ini = GrynIni();
    // Goes on only with a path that begins with a drive. The profile functions look for a bare
    // file name in the Windows folder, which would read some other INI.
    if (ini.size() < 2 || ini[1] != u':') {
        return 0;
    }
    const u16string section = PrinterNameOf(context);
    // Writes up to kFolderChars characters with the terminator; the caller's buffer must be that
    // large.
    GetPrivateProfileStringW(section.c_str(), kDefaultVstKey, u"", buffer, kFolderChars, ini.c_str());
    return buffer[0] ? 1 : 0;
}

// Works like ReadBatchDefaultVst, but on the model's INI, where the section is the context's
// language code instead of the printer name.
int ReadModelDefaultVst(LPWSTR buffer, SettingsContext* context) {
    if (!buffer || !context) {
        return 0;
    }
    buffer[0] = 0;
    const u16string ini = ContextModelIniPath(context);
    if (ini.size() < 2 || ini[1] != u':') {
        return 0;
    }
    const u16string language = ContextLanguageCode(context);
    GetPrivateProfileStringW(language.c_str(), kDefaultVstKey, u"", buffer, kFolderChars, ini.c_str());
    return buffer[0] ? 1 : 0;
}

// Works in place: the buffer brings the name from the INI and leaves with the resolved path, so it
// needs kPathChars characters even for a short name.
int ResolveBatchSettingsFile(LPWSTR buffer, SettingsContext* context) {
    if (!buffer || !context) {
        return 0;
    }
    if (!buffer[0]) {
        return 0;
    }
    // Kept because ResolveClientPath overwrites the buffer, and a refusal is reported with the
    // name as it was given.
    const u16string given = buffer;
    ResolveClientPath(buffer, kPathChars, context);
    // A name that could not be joined to the driver directory is never taken against the
    // process's current folder.
    if (!buffer[0] || buffer[1] != u':' ||
        !CheckDataPath(ContextPrinterHandle(context), WView(buffer), PathUse::kRead,
                       {u"vst", u"vsd", u"vsq", u"vsr", u"vsb", u"ini"}, false, kWhat)) {
        // Only the path without a drive is reported here, and then not as an empty one.
        if (buffer[0] && buffer[1] != u':') {
            ReportRefusedPath(given, kWhat, PathRefusalReason::kBadForm);
        }
        // Emptied so that a refused path cannot be used further: ApplyBatchInstall later writes
        // this buffer to "DefaultVstName" even when the file was not taken.
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

int WriteBatchInstallDone(LPCWSTR iniPath, LPCWSTR section, int value) {
    if (!iniPath || !section) {
        return 0;
    }
    return IniWriteString(section, kDoneKey, Decimal(value).c_str(), iniPath) ? 1 : 0;
}

int WriteDrvInstSet(LPCWSTR iniPath, LPCWSTR section, int value) {
    if (!iniPath || !section) {
        return 0;
    }
    return IniWriteString(section, u"DrvInstSet", Decimal(value).c_str(), iniPath) ? 1 : 0;
}

int ReadDrvInstSet(LPCWSTR iniPath, LPCWSTR section) {
    return HasSettingsKey(iniPath, section, u"DrvInstSet");
}

int MarkBatchInstallDone(LPCWSTR iniPath, LPCWSTR section, int value, int alsoPrinterData,
                         SettingsContext* context) {
    int ok = WriteBatchInstallDone(iniPath, section, value);
    if (alsoPrinterData) {
        // The bitwise form keeps going after a failure: printer data is written even when the INI
        // could not be, and the answer is 1 only if both worked.
        ok &= WriteBatchInstallDoneData(ContextPrinterHandle(context), static_cast<DWORD>(value));
    }
    if (!ok) {
        SetLastError(ERROR_WRITE_FAULT);
    }
    return ok;
}

// --- Actions.

int ApplyBatchUserCode(LPCWSTR iniPath, LPCWSTR section, int* out, SettingsContext* context) {
    if (out) {
        *out = 0;
    }
    if (!iniPath || !section || !context) {
        return 0;
    }
    // Reset before the key is read, so that a mark from an earlier run cannot stand for this one.
    UpdateState(context, [](BatchInstallState& s) { s.userCodeMark = 0; });
    const u16string value = ReadKey(iniPath, section, u"SetUserCode", kAbsentMark, 9);
    bool saved = true;
    int given = 0;
    int mark = 0;
    if (value.empty()) {
        // Present and empty: the user code is cleared everywhere.
        ExportUserCodeToIni(section, 2, context);
        // The fields must hold their new values before SendAndSaveCredentials, which passes on
        // what the context's fields contain at that moment.
        SetItemValue(context, FieldId::vdmLogCodeUse, 0);
        SetContextWorkByte(context, FieldId::vdmUserCodeFIX, 0);
        SetText(context, FieldId::vdmLogCode, u"");
        SetText(context, FieldId::vdmUserCode, u"");
        SendAndSaveCredentials(context, JobCredentialItems::kUserCode);
        // Each save is tried even when one before it failed; the failures are gathered and
        // reported once at the end.
        saved &= SaveToPrinterData(context, FieldId::vdmLogCodeUse);
        saved &= SaveToPrinterData(context, FieldId::vdmLogCode);
        SetContextWorkByte(context, FieldId::vdmPrintLog, 0);
        // The mark says the code was settled by this key. ApplyBatchInstall sees it and then does
        // not send credentials from the settings file.
        mark = 1;
        given = 1;
    } else if (value != kAbsentMark && IsDigits(value)) {
        // Digits switch the code on and go into both fields: vdmLogCode, which is saved to printer
        // data below, and vdmUserCode, which is the credential item sent to the library.
        SetItemValue(context, FieldId::vdmLogCodeUse, 1);
        SetText(context, FieldId::vdmLogCode, value);
        SetText(context, FieldId::vdmUserCode, value);
        SendAndSaveCredentials(context, JobCredentialItems::kUserCode);
        saved &= SaveToPrinterData(context, FieldId::vdmLogCodeUse);
        saved &= SaveToPrinterData(context, FieldId::vdmLogCode);
        SetContextWorkByte(context, FieldId::vdmPrintLog, 1);
        mark = 1;
        given = 1;
    } else {
        // "*", missing, or a value that is no code: the settings stay.
        SetContextWorkByte(context, FieldId::vdmPrintLog, 0);
        // A refused value still counts as given, though it sets no mark. "12a" gives 1 with mark
        // 0, "1234" gives 1 with mark 1, and a missing key gives 0 with mark 0.
        given = value != kAbsentMark ? 1 : 0;
    }
    UpdateState(context, [mark](BatchInstallState& s) { s.userCodeMark = static_cast<std::uint32_t>(mark); });
    if (out) {
        *out = given;
    }
    // Deleted in all three cases, so a refused value is not met again on the next run.
    saved &= DeleteKey(iniPath, section, u"SetUserCode");
    if (!saved) {
        ReportSaveFailure(context);
        return 0;
    }
    // Says that the saves and the deletion worked, not that a code was found; that is what out is
    // for.
    return 1;
}

int ApplyBatchAuthentication(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context) {
    if (!iniPath || !section || !context) {
        return 0;
    }
    // The locals keep apart what happened: bits records which settings were given or cleared, for
    // ApplyBatchInstall; mask holds the items still to be sent; modeSet notes an explicit "0" or
    // "1"; present is the answer, set even by a refused value.
    std::uint32_t bits = 0;
    JobCredentialItems mask = JobCredentialItems::kNone;
    bool modeSet = false;
    bool present = false;
    bool saved = true;

    // Reads at most 9 characters where 8 are allowed, so that a longer value shows as too long.
    const u16string userId = ReadKey(iniPath, section, u"SetUserID", u"", 10);
    if (!userId.empty()) {
        present = true;
        if (IsAlnumName(userId, 8)) {
            SetText(context, FieldId::vdmUserID, userId);
            mask |= JobCredentialItems::kUserId;
        }
    }
    // Deleted whether the value was taken or refused, as with the other keys here, so the section
    // is used up by one run.
    saved &= DeleteKey(iniPath, section, u"SetUserID");

    const u16string owner = ReadKey(iniPath, section, u"SetOwnerID", u"", 18);
    if (!owner.empty()) {
        present = true;
        // The limit is in bytes of the 8-bit form, not characters: nine characters that take two
        // bytes each make 18 and are refused, though nine plain letters pass.
        if (AnsiLength(owner) <= 16) {
            SetText(context, FieldId::vdmOwnerName, owner);
            mask |= JobCredentialItems::kOwnerName;
        }
    }
    saved &= DeleteKey(iniPath, section, u"SetOwnerID");

    if (HasModelFeature(0)) {
        const u16string key = ReadKey(iniPath, section, kNetworkKeyKey, kAbsentMark, 34);
        if (key != kAbsentMark) {
            present = true;
            if (key.empty()) {
                // A cleared key switches nothing on: authentication without a key is of no use.
                SetText(context, FieldId::wdmAuthenticationNetworkKey, u"");
                mask |= JobCredentialItems::kAuthNetworkKey;
                // Says that the key was given, so the empty value wins over one in the settings
                // file, but leaves out the mode bits, so both modes can still come from elsewhere.
                bits |= kBatchNetworkKeyGiven | kBatchNetworkKeyCleared;
            } else if (IsAlnumName(key, 32)) {
                SetText(context, FieldId::wdmAuthenticationNetworkKey, key);
                mask |= JobCredentialItems::kAuthNetworkKey;
                // A valid key also decides both modes. The two mode keys are deleted right away so
                // that the reads further down find them missing and cannot switch the modes back.
                bits |= kBatchNetworkKeyGiven | kBatchModeGiven | kBatchSecureModeGiven;
                SetOption(context, FieldId::vdmPrnFuncAuthenticationSecureMode, 1);
                SetOption(context, FieldId::vdmPrnFuncAuthenticationMode, 1);
                saved &= DeleteKey(iniPath, section, kSecureModeKey);
                saved &= DeleteKey(iniPath, section, kModeKey);
            }
            // A key that is refused changes nothing, not the modes either.
        }
        // Whether given or not, the file must not keep a value of the key.
        saved &= BlankAndDeleteKey(iniPath, section, kNetworkKeyKey);

        const u16string secure = ReadKey(iniPath, section, kSecureModeKey, kAbsentMark, 3);
        if (secure != kAbsentMark) {
            present = true;
            const int number = ModeValue(secure);
            // An empty value means 0. "0" and "1" are taken as they stand, and anything else, such
            // as "2", changes nothing.
            if (secure.empty() || number >= 0) {
                SetOption(context, FieldId::vdmPrnFuncAuthenticationSecureMode, number < 0 ? 0 : number);
                bits |= kBatchModeGiven | kBatchSecureModeGiven;
                // An empty value sets the option but does not count as an explicit mode, so on its
                // own it does not lead to the "DrvInstSet" write below.
                modeSet |= number >= 0;
                // Authentication itself is switched on even for secure mode 0, and its own key is
                // removed so that it cannot contradict this.
                SetOption(context, FieldId::vdmPrnFuncAuthenticationMode, 1);
                saved &= DeleteKey(iniPath, section, kModeKey);
            }
        }
        saved &= DeleteKey(iniPath, section, kSecureModeKey);

        const u16string user = ReadKey(iniPath, section, kUserNameKey, kAbsentMark, 130);
        if (user != kAbsentMark) {
            present = true;
            bool taken = false;
            if (user.empty()) {
                SetText(context, FieldId::wdmAuthenticationUserName, u"");
                // A cleared user name, unlike a cleared network key, still switches authentication
                // on.
                bits |= kBatchModeGiven | kBatchUserNameGiven | kBatchUserNameCleared;
                taken = true;
            } else if (IsAlnumName(user, 128)) {
                SetText(context, FieldId::wdmAuthenticationUserName, user);
                bits |= kBatchModeGiven | kBatchUserNameGiven;
                taken = true;
            }
            if (taken) {
                mask |= JobCredentialItems::kAuthUserName;
                // A name that was taken decides the mode as well; a refused one leaves the mode
                // key for the read below.
                SetOption(context, FieldId::vdmPrnFuncAuthenticationMode, 1);
                saved &= DeleteKey(iniPath, section, kModeKey);
            }
        }
        // The user name goes to the job-credential library only: the file does not keep it.
        saved &= BlankAndDeleteKey(iniPath, section, kUserNameKey);

        // Must come last. The key is still there only if no valid network key, secure mode or user
        // name removed it, so a "0" here takes effect only when none of those was accepted.
        const u16string mode = ReadKey(iniPath, section, kModeKey, kAbsentMark, 3);
        if (mode != kAbsentMark) {
            present = true;
            const int number = ModeValue(mode);
            if (mode.empty() || number >= 0) {
                SetOption(context, FieldId::vdmPrnFuncAuthenticationMode, number < 0 ? 0 : number);
                modeSet |= number >= 0;
                bits |= kBatchModeGiven;
            }
        }
        saved &= DeleteKey(iniPath, section, kModeKey);
    }
    // Stored even when 0 and before anything is sent; ApplyBatchInstall uses the bits to decide
    // which fields to put back after a settings file was loaded.
    UpdateState(context, [bits](BatchInstallState& s) { s.itemBits = bits; });

    if (mask != JobCredentialItems::kNone || modeSet) {
        if (mask != JobCredentialItems::kNone) {
            // A cleared key is sent and saved by itself and leaves the mask, so the common send
            // below does not repeat it.
            if (bits & kBatchNetworkKeyCleared) {
                SetText(context, FieldId::wdmAuthenticationNetworkKey, u"");
                RequestJobCredentialSend(context, JobCredentialItems::kAuthNetworkKey);
                SaveJobCredentialFields(context, JobCredentialItems::kAuthNetworkKey);
                mask &= ~JobCredentialItems::kAuthNetworkKey;
            }
            if (bits & kBatchUserNameCleared) {
                // A cleared name is forgotten through the library's item action rather than sent
                // as an empty text. Its bit then leaves the mask, which may be empty by the time
                // of the common send.
                CallJobCredentialInterface(context, kJobCredentialItemAuthUserName);
                mask &= ~JobCredentialItems::kAuthUserName;
            }
            SendAndSaveCredentials(context, mask);
        }
        // A read-only INI would refuse the mark written next.
        ClearReadOnly(iniPath);
        saved &= WriteDrvInstSet(iniPath, section, 1) == 1;
    }
    if (!saved) {
        ReportSaveFailure(context);
        return 0;
    }
    // Answers 1 when a key was there, even if its value was refused. A 0 means either no key or a
    // failed save; the saveFailed flag tells the two apart.
    return present ? 1 : 0;
}

int ApplySpoolFolderKeys(LPCWSTR iniPath, LPCWSTR section, SettingsContext* context) {
    if (!iniPath || !section || !context) {
        return 0;
    }
    u16string folder = ReadKey(iniPath, section, u"SpoolDirectory", kAbsentMark, kFolderChars);
    const u16string all = ReadKey(iniPath, section, u"SpoolDirectoryAll", u"OFF", 32);
    // Only the exact text "ON" counts, in capitals. It selects the driver's registry value for the
    // machine; otherwise the folder goes to this printer's data.
    const bool machineWide = all == u"ON";
    bool saved = true;
    if (!folder.empty() && folder != kAbsentMark) {
        // Only this one variable is expanded, in any letter case and only at the start of the
        // value.
        constexpr std::u16string_view kSystemDrive = u"%SYSTEMDRIVE%";
        if (folder.size() >= kSystemDrive.size() &&
            EqualsNoCase(std::u16string_view(folder).substr(0, kSystemDrive.size()), kSystemDrive)) {
            WCHAR windows[kPathChars] = {};
            if (GetWindowsDirectoryW(windows, kPathChars) >= 2) {
                // The first two characters of the Windows folder are its drive: with "C:\Windows",
                // the value "%SystemDrive%\Spool" becomes "C:\Spool". If the folder cannot be
                // read, the value stays as it is and goes through the check below.
                folder = u16string(windows, 2) + folder.substr(kSystemDrive.size());
            }
        }
        if (!IsAcceptedFolderValue(folder)) {
            ReportRefusedPath(folder, "ApplySpoolFolderKeys", PathRefusalReason::kBadForm);
        } else if (FolderExists(folder) && folder.size() + 21 < kPathChars) {
            // Here the folder exists and has at most 238 characters, since 238 + 21 is still below
            // 260. A missing or longer folder is passed over without counting as a failed save.
            // The size includes the terminator: "C:\Spool" has 8 characters and takes 18 bytes.
            const DWORD bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(WCHAR));
            saved &= (machineWide ? WriteDriverRegistryValue(u"SpoolDirectory", folder.c_str(), bytes)
                                  : SetPrinterDataString(ContextPrinterHandle(context), folder.c_str(), bytes,
                                                         u"SpoolDirectory")) == 1;
        }
    } else if (folder.empty() && machineWide) {
        // An empty folder together with "ON" empties the machine's value; the size is that of the
        // terminator alone. An empty folder without "ON" changes no setting.
        saved &= WriteDriverRegistryValue(u"SpoolDirectory", u"", sizeof(WCHAR)) == 1;
    }
    // Both keys go, the INI keeping its last-write time; a key that is not there is left alone.
    for (LPCWSTR key : {u"SpoolDirectory", u"SpoolDirectoryAll"}) {
        // Compares with the default U+0001, so a key that is present but empty is still found and
        // deleted.
        if (ReadKey(iniPath, section, key, u"\x1", 4) != u"\x1") {
            IniWriteStringKeepTime(section, key, nullptr, iniPath);
            saved &= ReadKey(iniPath, section, key, u"\x1", 4) == u"\x1";
        }
    }
    if (!saved) {
        ReportSaveFailure(context);
        return 0;
    }
    return 1;
}

int ApplyBatchInstallToContext(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const u16string ini = GrynIni();
    if (ini.empty() || !FileExists(ini.c_str())) {
        return 0;
    }
    // Starts from a clean state, so nothing from an earlier run on this context, a failure flag
    // included, reaches ApplyBatchInstall.
    UpdateState(context, [](BatchInstallState& s) { s = BatchInstallState{}; });
    const u16string section = PrinterNameOf(context);
    int result = 0;
    // This test and the read of DefaultVst must come before the keys are applied below, because
    // applying them deletes keys the test looks for. A section with only SetUserCode would
    // otherwise count as having none.
    if (!LacksBatchInstallKeys(ini.c_str(), section.c_str())) {
        WCHAR file[kPathChars] = {};
        if (ReadBatchDefaultVst(file, context)) {
            if (ResolveBatchSettingsFile(file, context)) {
                const u16string language = ContextLanguageCode(context);
                // This step copies the files and installs the lists without setting a done mark;
                // ApplyBatchInstall sets it after it has dealt with the settings file itself.
                constexpr PresetInstallFlags kBatchCopies =
                    PresetInstallFlags::kBatch | PresetInstallFlags::kCopyFiles;
                InstallDefaultPresetList(file, language.c_str(), kBatchCopies, context);
                InstallDefaultQualitySets(file, language.c_str(), kBatchCopies, context);
            }
            // Set even when the path was refused: the answer says that the section names a
            // settings file, not that it could be used.
            result = 1;
        } else {
            ClearReadOnly(ini.c_str());
            const u16string settingsIni = ContextIniPath(context);
            // Without a settings file nothing is left for ApplyBatchInstall to load, so the mark
            // is set here in three places: "GRYN.ini", the settings INI and printer data. If the
            // first write fails the other two are not tried.
            if (!WriteBatchInstallDone(ini.c_str(), section.c_str(), 1) ||
                !MarkBatchInstallDone(settingsIni.c_str(), section.c_str(), 1, 1, context)) {
                ReportSaveFailure(context);
            }
        }
    }
    int given = 0;
    // Runs even when the section lacks its keys; the fields then stay as they are and the state
    // still gets its values.
    ApplyBatchUserCode(ini.c_str(), section.c_str(), &given, context);
    ApplyBatchAuthentication(ini.c_str(), section.c_str(), context);
    // 1 when the work field is not zero or a SetUserCode value was given, whether it was accepted
    // or refused.
    const std::uint32_t second = GetWorkField709(context) != 0 || given != 0 ? 1 : 0;
    UpdateState(context, [second](BatchInstallState& s) { s.userCodeSecond = second; });
    const u16string model = ContextModelIniPath(context);
    if (!model.empty() && FileExists(model.c_str())) {
        // The model's INI comes first, so a folder in "GRYN.ini" written to the same place
        // afterwards wins.
        ApplySpoolFolderKeys(model.c_str(), section.c_str(), context);
    }
    ApplySpoolFolderKeys(ini.c_str(), section.c_str(), context);
    return result;
}

int LoadBatchSettingsFile(LPCWSTR file, LPCWSTR, SettingsContext* context) {
    if (!file || !context) {
        return 0;
    }
    // This overwrites the context's fields. A caller that wants to keep some of them has to save
    // them first, as ApplyBatchInstall does.
    SettingsFileRestoreUnder(ContextPrinterHandle(context), file, SettingsFileFlags::kLanguage, nullptr,
                             context);
    // The printer-section fields (authentication modes, locks, ...) are no part of that restore.
    ReadPrinterSectionItems(file, SettingsFileFlags::kLanguage, context);
    // Derived from vdmUIModeChange after both reads, so that it follows the loaded value.
    SetContextWorkByte(context, FieldId::vdmPresentUIMode,
                       GetItemValue(context, FieldId::vdmUIModeChange, nullptr) != 0 ? 1 : 0);
    return 1;
}

int ImportBatchStamps(LPCWSTR file, LPCWSTR language, SettingsContext* context) {
    if (!file || !context) {
        return 0;
    }
    int n = StampCountOfFile(file, language);
    // The count comes from the file, so it is held between 0 and kMostStamps: -1 becomes 0 and 300
    // becomes 256.
    n = n < 0 ? 0 : n > kMostStamps ? kMostStamps : n;
    // The list is only made longer. A file with fewer stamps than the printer leaves the extra
    // ones in place.
    if (ContextStampCount(context) < n) {
        SetContextStampCount(context, n);
    }
    // Loading and saving stamps works through the context's fields, so the selected stamp is
    // remembered here and put back after the loop.
    const std::uint64_t mark = GetItemValue(context, FieldId::vdmWmID, nullptr);
    // A stamp whose section the file lacks keeps what the printer had: saving the fields as they
    // stand would copy the stamp loaded before it over it.
    for (int i = 0; i < n; ++i) {
        if (FileHasStampSection(file, i, context)) {
            LoadStampFromFile(file, language, i, context);
            // Takes the fields just loaded and stores them as entry i, so it must directly follow
            // the load of the same stamp.
            SaveStampOfList(context, i);
        }
    }
    SetItemValue(context, FieldId::vdmWmID, mark);
    return 1;
}

int InstallSettingsFileLists(LPCWSTR file, LPCWSTR language, PresetInstallFlags flags,
                             SettingsContext* context) {
    if (!file || !language || !context) {
        return 0;
    }
    ReadPrinterSectionItems(file, SettingsFileFlags::kLanguage, context);
    // Both installs are attempted even if the first fails, and the answer is 1 only when both gave
    // 1. Lists installed before a failure are not taken back here.
    const int presets =
        InstallDefaultPresetList(file, language, flags | PresetInstallFlags::kAddToList, context);
    const int qualities =
        InstallDefaultQualitySets(file, language, flags | PresetInstallFlags::kAddToList, context);
    return presets == 1 && qualities == 1 ? 1 : 0;
}

int ApplyBatchInstall(PresetInstallFlags flags, SettingsContext* context, int cameAs6) {
    if (!context) {
        return 0;
    }
    const u16string ini = GrynIni();
    if (ini.empty() || !FileExists(ini.c_str())) {
        return 0;
    }
    const u16string section = PrinterNameOf(context);
    const u16string settingsIni = ContextIniPath(context);
    const bool terminalServer = IsContextTerminalServer(context) != 0;
    const bool lacks = LacksBatchInstallKeys(ini.c_str(), section.c_str()) != 0;
    // On a terminal server the first run has used up the section's keys, so their absence alone
    // would end here. The done mark in "GRYN.ini" shows that a batch install did take place and
    // lets the later call go on.
    const bool rerun =
        cameAs6 && terminalServer && GetPrivateProfileIntW(section.c_str(), kDoneKey, 0, ini.c_str()) != 0;
    if (lacks && !rerun) {
        return 0;
    }
    WCHAR file[kPathChars] = {};
    int found = 0;
    // The first run deleted DefaultVst from "GRYN.ini", so a later run on a terminal server looks
    // for the name in the context's own settings INI.
    if (terminalServer && lacks) {
        GetPrivateProfileStringW(section.c_str(), kDefaultVstKey, u"", file, kFolderChars,
                                 settingsIni.c_str());
        found = file[0] ? 1 : 0;
    } else {
        found = ReadBatchDefaultVst(file, context);
    }
    if (!found) {
        // With no settings file named, nothing is loaded and no done mark is written on this path.
        WriteJobPathKeys(context, 4, nullptr);
        return 0;
    }
    const u16string language = ContextLanguageCode(context);
    // The copy is taken once here; it holds what ApplyBatchUserCode and ApplyBatchAuthentication
    // recorded for this context.
    const BatchInstallState state = GetBatchInstallState(context);
    const bool feature0 = HasModelFeature(0) != 0;
    int result = 0;
    // The path is resolved and checked before the disk is asked for the file, and everything below
    // uses this same resolved path.
    if (!language.empty() && ResolveBatchSettingsFile(file, context) && IsSettingsFilePath(file)) {
        // A full copy of the settings to go back to if the lists cannot be installed. Without it
        // the file is not loaded at all, and the result stays 0.
        SettingsImage* kept = AllocSettingsImageCopy(GetSettingsImage(context));
        // These hold what the batch keys may have put into the context, and must be read before
        // the file is loaded over them.
        const u16string userId = Text(context, FieldId::vdmUserID);
        const u16string owner = Text(context, FieldId::vdmOwnerName);
        const u16string networkKey = feature0 ? Text(context, FieldId::wdmAuthenticationNetworkKey) : u"";
        const u16string userName = feature0 ? Text(context, FieldId::wdmAuthenticationUserName) : u"";
        const std::uint64_t mode = feature0 ? Option(context, FieldId::vdmPrnFuncAuthenticationMode) : 0;
        const std::uint64_t secure =
            feature0 ? Option(context, FieldId::vdmPrnFuncAuthenticationSecureMode) : 0;
        if (kept) {
            LoadBatchSettingsFile(file, language.c_str(), context);
            // The batch-install keys win over the file.
            if (!userId.empty()) {
                SetText(context, FieldId::vdmUserID, userId);
            }
            if (!owner.empty()) {
                SetText(context, FieldId::vdmOwnerName, owner);
            }
            // Decided by the recorded bit, not by whether the text is empty: a key that was
            // cleared on purpose has to win over one in the file too.
            if (feature0 && (state.itemBits & kBatchNetworkKeyGiven)) {
                SetText(context, FieldId::wdmAuthenticationNetworkKey, networkKey);
            }
            if (feature0 && (state.itemBits & kBatchUserNameGiven)) {
                SetText(context, FieldId::wdmAuthenticationUserName, userName);
            }
            if (!InstallSettingsFileLists(file, language.c_str(), flags | PresetInstallFlags::kBatch,
                                          context)) {
                // Undoes the load as a whole, including the fields put back above, so the context
                // is as it was before the file.
                CopySettingsImage(GetSettingsImage(context), kept);
            } else {
                // The modes are put back only now, because InstallSettingsFileLists reads the
                // printer section again and would overwrite them if this were done with the texts
                // above.
                if (feature0 && (state.itemBits & kBatchModeGiven)) {
                    SetOption(context, FieldId::vdmPrnFuncAuthenticationMode, mode);
                }
                if (feature0 && (state.itemBits & kBatchSecureModeGiven)) {
                    SetOption(context, FieldId::vdmPrnFuncAuthenticationSecureMode, secure);
                }
                WriteJobPathKeys(context, 3, file);
                result = 1;
            }
            // Reached after success and after the rollback alike, so the copy is released on both
            // paths.
            FreeSettingsImageCopy(kept);
        }
    } else {
        WriteJobPathKeys(context, 4, nullptr);
    }

    // A re-run for a user's files on a terminal server finds the machine's marks (printer data,
    // "GRYN.ini") set by the install, and a user may not write printer data: there only the user's
    // own settings INI must take its writes.
    const bool userRerun = terminalServer && lacks;
    // Failures are kept in two groups: writes to the context's own settings, and writes to the
    // machine's places, which a user's later run may be unable to make.
    bool saved = true;
    bool machineSaved = true;
    if (result == 1) {
        saved &= ImportBatchUserSizes(file, language.c_str(), context) == 1;
        ImportBatchStamps(file, language.c_str(), context);
        // Skipped when SetUserCode already settled the code: that step has sent its item, and the
        // credentials of the settings file are not sent then.
        if (state.userCodeMark == 0) {
            // The file is the resolved and checked one: the same path in every step.
            JobCredentialItems mask = kItemsAfterSettingsFile;
            LPCWSTR key = FieldKeyNameOf(context, FieldId::vdmUserCode);
            const u16string code = key ? ReadKey(file, language.c_str(), key, u"", 9) : u"";
            // The user code joins the items only if the file gives digits for it; an empty or
            // other value leaves it out of the send and of the printer data saves below.
            if (IsDigits(code)) {
                SetContextWorkByte(context, FieldId::vdmPrintLog, 0);
                mask |= JobCredentialItems::kUserCode;
            }
            SendAndSaveCredentials(context, mask);
            ClearReadOnly(ini.c_str());
            machineSaved &= WriteDrvInstSet(ini.c_str(), section.c_str(), 1) == 1;
            if (HasAnyFlag(mask, JobCredentialItems::kUserCode)) {
                machineSaved &= SaveToPrinterData(context, FieldId::vdmLogCodeUse);
                machineSaved &= SaveToPrinterData(context, FieldId::vdmLogCode);
            }
        }
    }
    // From here on the steps run even when the file was refused or its lists failed, so the
    // install is marked as done and is not repeated with the same file.
    ClearReadOnly(ini.c_str());
    machineSaved &= WriteBatchInstallDone(ini.c_str(), section.c_str(), 1) == 1;
    saved &= WriteBatchInstallDone(settingsIni.c_str(), section.c_str(), 1) == 1;
    machineSaved &= WriteBatchInstallDoneData(ContextPrinterHandle(context), 1) == 1;
    machineSaved &= IniWriteString(section.c_str(), u"DefaultVstName", file, ini.c_str()) != 0;
    // Removing the name ends the batch install for this section: the next call finds no DefaultVst
    // here, and the file last used can still be read under "DefaultVstName".
    machineSaved &= DeleteKey(ini.c_str(), section.c_str(), kDefaultVstKey);
    // In a user's later run a failed machine write is forgiven. In any other run it counts like a
    // failed write to the settings INI.
    saved &= machineSaved || userRerun;
    if (!saved) {
        ReportSaveFailure(context);
        return 0;
    }
    return result;
}

int ApplyModelDefaultSettings(PresetInstallFlags flags, int installType, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const u16string section = PrinterNameOf(context);
    const u16string settingsIni = ContextIniPath(context);
    WCHAR file[kPathChars] = {};
    // The name comes from the language section of the model's INI and passes the same path check
    // as a batch file.
    if (ReadModelDefaultVst(file, context) && ResolveBatchSettingsFile(file, context)) {
        const u16string language = ContextLanguageCode(context);
        if (!language.empty() && IsBundleFile(file)) {
            const int installed = InstallSettingsFileLists(file, language.c_str(), flags, context);
            // The mark takes the outcome: 1 when both lists were installed, 0 when not, which
            // later reads as not done. With installType 2 it goes to the settings INI only, not to
            // printer data.
            if (!MarkBatchInstallDone(settingsIni.c_str(), section.c_str(), installed, installType != 2,
                                      context)) {
                ReportSaveFailure(context);
            }
            SetContextWorkByte(context, FieldId::vdmBatchInst, installed);
        }
        WriteJobPathKeys(context, 1, file);
    }
    WriteJobPathKeys(context, 4, nullptr);
    const u16string ini = GrynIni();
    if (!ini.empty() && FileExists(ini.c_str())) {
        // Removes the traces of an earlier batch install for this printer. Without the done key,
        // the rerun test in ApplyBatchInstall finds 0 and does not take this printer for a
        // batch-installed one.
        DeleteKey(ini.c_str(), section.c_str(), u"DefaultVstName");
        DeleteKey(ini.c_str(), section.c_str(), kDoneKey);
    }
    // Answers 1 for every context that is not null, also when the model names no file or its lists
    // failed; the outcome is in the done mark and in vdmBatchInst.
    return 1;
}

} // namespace gryn::ui
