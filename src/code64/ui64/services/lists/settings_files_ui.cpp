// Settings files of the user-interface library.
#include "lists/settings_files_ui.h"

#include "credentials/job_credential_ui.h"
#include "contexts/message_boxes.h"
#include "printer_data/safe_paths.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "settings/engine/ui.h"
#include "contexts/ui_text.h"

#include <cstring>
#include <string>
#include <vector>

namespace gryn::ui {

namespace {

// The transfer file of the preset fields (its section "GRYNVsdSection" is the mode's).
constexpr char16_t kTransferFileName[] = u"PRNCM172.txt";
// The job-credential items a restore reads from the library and sends to it.
constexpr JobCredentialItems kCredentialReadMask = JobCredentialItems::kUserCode;
constexpr JobCredentialItems kCredentialSendMask =
    JobCredentialItems::kJobItems & ~JobCredentialItems::kUserCode;
// The value a missing key reads as.
constexpr INT kMissingKey = 0x7FFF;
// The files the item loop may write: settings files, the settings INI and the transfer file.
constexpr std::initializer_list<std::u16string_view> kWritableFileExtensions = {u"vsd", u"vsq", u"vsr",
                                                                                u"vst", u"ini", u"txt"};

bool HasOnly(SettingsFileFlags mode, SettingsFileFlags bits) {
    return (mode & ~bits) == SettingsFileFlags::kNone;
}

// The messages of an item transfer's outcome: a header of another kind (unless the mode asks for
// none, or a quality set, which is merged as a user-settings file instead) and key settings that
// differ from the locks.
void ReportOutcome(SettingsContext* context, LPCWSTR path, SettingsFileFlags mode) {
    const std::int32_t result = GetSettingsFileResult(context);
    if (result == kSettingsFileOtherHeader && !HasAnyFlag(mode, SettingsFileFlags::kNoWarning) &&
        !HasAnyFlag(mode, SettingsFileFlags::kQuality)) {
        ShowMessageText(context, nullptr, kMessageSettingsFileNotLoadable, path);
    } else if (result == kSettingsFileKeyItemsDiffer) {
        ShowMessageText(context, nullptr, kMessageSettingsFileLocked, path);
    }
}

// The context's printer name replaced by another name for the life of the object (when one is
// given), and put back afterwards.
class PrinterNameHeld {
  public:
    PrinterNameHeld(SettingsContext* context, LPCWSTR name)
        : context_(context), kept_(WView(ContextPrinterName(context))) {
        active_ = name && SetContextPrinterName(context, name) != 0;
        if (name && !active_) {
            SetContextPrinterName(context_, kept_.c_str());
        }
    }
    ~PrinterNameHeld() {
        if (active_) {
            SetContextPrinterName(context_, kept_.c_str());
        }
    }
    bool ok(LPCWSTR name) const { return !name || active_; }
    PrinterNameHeld(const PrinterNameHeld&) = delete;
    PrinterNameHeld& operator=(const PrinterNameHeld&) = delete;

  private:
    SettingsContext* context_;
    std::u16string kept_;
    bool active_ = false;
};

} // namespace

LPWSTR ResolveClientPath(LPWSTR path, std::size_t capacity, SettingsContext* context) {
    if (!path || capacity == 0) {
        return nullptr;
    }
    const std::u16string_view text = WView(path);
    if (text.size() >= 2 && text[1] == u':') {
        return path;
    }
    // Room for the folder and the whole text: an empty join means the driver information could
    // not be read, never that the text was too long.
    std::vector<WCHAR> joined(text.size() + kEnginePathChars + 1, 0);
    JoinDriverDir(context ? ContextPrinterHandle(context) : nullptr, joined.data(), joined.size(),
                  std::u16string(text).c_str());
    const std::u16string_view result = WView(joined.data());
    if (result.empty()) {
        return path;
    }
    if (result.size() >= capacity) {
        path[0] = 0;
        return path;
    }
    std::memcpy(path, result.data(), result.size() * sizeof(WCHAR));
    path[result.size()] = 0;
    return path;
}

int ExpandSettingsPath(LPWSTR path, std::size_t capacity, SettingsContext* context) {
    if (!path || capacity == 0) {
        return 0;
    }
    const int expanded = ExpandDataPath(path, capacity, 0, context);
    // A folder joined with a text that begins with a backslash ("%windir%\\a.vsd") holds a doubled
    // separator: runs of backslashes after the drive become one, so that the path has no empty part.
    if (expanded && path[0] != 0 && path[1] == u':') {
        std::size_t out = 2;
        for (std::size_t in = 2; path[in] != 0; ++in) {
            if (path[in] == u'\\' && path[out - 1] == u'\\' && out > 2) {
                continue;
            }
            path[out++] = path[in];
        }
        path[out] = 0;
    }
    return expanded;
}

int SettingsFileRestoreUnder(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, LPCWSTR section,
                             SettingsContext* context) {
    if (!context || !path) {
        return 0;
    }
    int answer = 0;
    {
        const PrinterNameHeld name(context, section);
        if (!name.ok(section)) {
            SetSettingsFileResult(context, kSettingsFileNotReadable);
            return 0;
        }
        answer = RestoreSettingsFileMode(printer, path, mode, context);
    }
    const std::int32_t result = GetSettingsFileResult(context);
    if (result == kSettingsFileTransferred) {
        // The credentials the file's settings name go to the library under the printer's own name.
        StartJobCredentialPlugin(context);
        RequestJobCredentialRead(context, kCredentialReadMask);
        RequestJobCredentialSend(context, kCredentialSendMask);
        StopJobCredentialPlugin(context);
        SetSettingsFileResult(context, result);
    }
    ReportOutcome(context, path, mode);
    return answer;
}

int SettingsFileItemsUi(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, SettingsContext* context) {
    if (!context || !path) {
        return 0;
    }
    if (HasAnyFlag(mode, SettingsFileFlags::kWrite) &&
        !CheckDataPath(ContextPrinterHandle(context), WView(path), PathUse::kWrite, kWritableFileExtensions,
                       false, "SettingsFileItemsUi")) {
        return 0;
    }
    const int answer = SettingsFileItems(printer, path, mode, context);
    ReportOutcome(context, path, mode);
    return answer;
}

int SettingsFileCheckHeaderUi(LPCWSTR path, LPCWSTR section, SettingsFileFlags mode, int showMessage,
                              SettingsContext* context, int sameHundred) {
    if (!path || !section || !context) {
        return 0;
    }
    const int accepted = CheckSettingsFileHeader(path, section, mode, context, sameHundred);
    if (!accepted && HasAnyFlag(mode, SettingsFileFlags::kRead) &&
        !HasAnyFlag(mode, SettingsFileFlags::kWrite) && showMessage &&
        !HasAnyFlag(mode, SettingsFileFlags::kQuality)) {
        ShowMessageText(context, nullptr, kMessageSettingsFileNotLoadable, path);
    }
    return accepted;
}

int TransferSettingsFileAs(HANDLE printer, LPCWSTR, SettingsFileFlags mode, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    WCHAR shared[kEnginePathChars] = {};
    ContextSharedDataPath(context, shared, kEnginePathChars, kTransferFileName);
    if (shared[0] == 0) {
        return 0;
    }
    const std::u16string driverName(WView(ContextDriverName(context)));
    const bool asDriver = HasOnly(mode, SettingsFileFlags::kWrite | SettingsFileFlags::kNoWarning);
    const PrinterNameHeld name(context, asDriver ? driverName.c_str() : nullptr);
    if (!name.ok(asDriver ? driverName.c_str() : nullptr)) {
        return 0;
    }
    return SettingsFileItemsUi(printer, shared,
                               mode | SettingsFileFlags::kWrite | SettingsFileFlags::kVsdSection, context);
}

int RefreshSettingsFiles(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const std::u16string modelIni(WView(ContextModelIniPath(context)));
    if (modelIni.size() < 2 || modelIni[1] != u':') {
        return 1;
    }
    const std::u16string language(WView(ContextLanguageCode(context)));
    WCHAR path[kEnginePathChars] = {};
    GetPrivateProfileStringW(language.c_str(), u"DefaultVst", u"", path, kEnginePathChars, modelIni.c_str());
    if (path[0] == 0) {
        return 1;
    }
    ResolveClientPath(path, kEnginePathChars, context);
    if (!CheckDataPath(ContextPrinterHandle(context), WView(path), PathUse::kWrite, kSettingsFileExtensions,
                       false, "RefreshSettingsFiles")) {
        return 0;
    }
    int written = WriteSettingsFileHeader(path, language.c_str(), context);
    written &= WritePrinterSectionFields(path, language.c_str(), context);
    return written ? 1 : 0;
}

int HasSettingsKey(LPCWSTR path, LPCWSTR section, LPCWSTR key) {
    if (!path || !section || !key) {
        return 0;
    }
    const INT value = static_cast<INT>(GetPrivateProfileIntW(section, key, kMissingKey, path));
    return value != 0 && value != kMissingKey ? 1 : 0;
}

} // namespace gryn::ui
