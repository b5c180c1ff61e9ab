// The printer-interface entry points of the user-interface library.
#include "sheets/entry_points.h"

#include "contexts/apply_sheets.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "contexts/ui_context.h"
#include "credentials/bidi_ui.h"
#include "credentials/job_credential_ui.h"
#include "credentials/user_code_ui.h"
#include "install/first_use.h"
#include "install/install_defaults.h"
#include "install/install_events.h"
#include "lists/settings_files_ui.h"
#include "lists/default_presets_ui.h"
#include "printer_data/printer_data_ui.h"
#include "server_sync/server_sync.h"
#include "sheets/pages/sub_dialogs.h"
#include "sheets/sheet_pages.h"
#include "sheets/string_table.h"

#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace gryn::ui {
namespace {

// Stays null until SetSheetModuleHandle stores it; AnswerInfoHeader hands it to the common UI as
// the instance the sheet icon belongs to, so it has to be set before a sheet opens.
HINSTANCE g_module = nullptr;

// The least bytes of a devmode that can be read at all: the header up to and with dmFields.
constexpr std::uint32_t kDevmodeHeaderBytes = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);
// The icon of the common printer UI the sheets show.
constexpr ULONG_PTR kSheetIconId = 64082;
// The document event codes the library answers.
constexpr int kEventCreateDcPre = 1;
constexpr int kEventCreateDcPost = 2;
constexpr int kEventStartDoc = 5;
constexpr int kEventStartPage = 6;
constexpr int kEventStartDocPost = 13;
// The kinds of Windows of the work settings.
constexpr std::uint32_t kOsKindNt40 = 1;
constexpr std::uint32_t kOsKind2000 = 2;
// Merge flags of the sheets.
constexpr std::uint32_t kMergeDocumentFlag = 0x2000000;
// Added only by MergeDocumentProperties, the path that merges without showing sheets.
constexpr std::uint32_t kMergeNoUiFlag = 0x20000000;
// Added to the document sheets' merge only while work field 712 is 0, together with the reading of
// the notification capabilities.
constexpr std::uint32_t kMergeJobNotifyFlag = 0x400000;
constexpr std::uint32_t kMergeDeviceSheetFlags = 0x400000A;

// The printer's level-2 information, or null.
std::unique_ptr<BYTE[]> AllocPrinterInfo2(HANDLE printer) {
    DWORD needed = 0;
    // The sizing call is expected to fail with ERROR_INSUFFICIENT_BUFFER and leave the size in
    // needed. Success, another error or a size of 0 all mean there is no block to fetch.
    if (GetPrinterW(printer, 2, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        needed == 0) {
        return nullptr;
    }
    // The strings of the information lie in the same block behind the structure, so the bytes are
    // owned as a whole and not as one PRINTER_INFO_2W. With nothrow, a lack of memory becomes the
    // null answer and no exception leaves the entry points.
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[needed]());
    if (!block || !GetPrinterW(printer, 2, block.get(), needed, &needed)) {
        return nullptr;
    }
    return block;
}

// A view into the block, valid only while the block lives; an empty block gives null.
const PRINTER_INFO_2W* InfoOf(const std::unique_ptr<BYTE[]>& block) {
    return reinterpret_cast<const PRINTER_INFO_2W*>(block.get());
}

// What the sheet preparation leaves for the rest of a call.
struct Preparation {
    std::unique_ptr<BYTE[]> info;
    // PrepareSheet tests this for 0 and the sheets test it for 1, so the user's files are updated
    // at one of two moments; any other answer skips both.
    int clientConnection = 0;
};

// Reads the printer's information, asks whether this is a client connection and, when it is not,
// brings the user's files up to date. False when either fails.
bool PrepareSheet(HANDLE printer, Preparation* out) {
    out->info = AllocPrinterInfo2(printer);
    if (!out->info) {
        return false;
    }
    out->clientConnection = IsClientConnection(printer, InfoOf(out->info));
    // For a client connection the update waits: the sheets run it themselves once a context exists
    // and CopyCommonIniSection has been called.
    if (out->clientConnection == 0 && UpdateUserFiles(printer, 1, InfoOf(out->info)) != 1) {
        out->info.reset();
        return false;
    }
    return true;
}

void SetWork(SettingsContext* context, FieldId field, std::uint32_t value) {
    SetContextWorkByte(context, field, value);
}

// The companion tools' work settings.
void SetCompanionWork(SettingsContext* context) {
    SetWork(context, FieldId::vdmJBInstalled, ContextCompanionToolInstalled(context, 2) ? 1 : 0);
    SetWork(context, FieldId::vdmCompanionViewer, ContextCompanionToolInstalled(context, 8) ? 1 : 0);
}

// The document paths' rules for the caller's source (706) and the kind of Windows (707).
void SetDocumentSourceWork(SettingsContext* context, DWORD mode) {
    // The cases are tested in order. Windows 2000 before SP4 gives 1 whatever the mode is.
    // Otherwise a mode with kDmUserDefault gives 0 only on Windows 2000 SP4 outside Explorer, and
    // 1 elsewhere. A mode without that bit gives 0. DocumentPropertySheets later refreshes the
    // presets only when the value is 1, so this has to be set before that test.
    std::uint32_t source = 0;
    bool before2000Sp4 = IsWindows2000BeforeSp4() != 0;
    if (before2000Sp4) {
        source = 1;
    } else if (mode & kDmUserDefault) {
        source = IsWindows2000Sp4() && !IsExplorerHost() ? 0 : 1;
    }
    SetWork(context, FieldId::vdmCallSrc, source);
    SetWork(context, FieldId::vdmOSKind, before2000Sp4 || IsOsVersion5OrLater() ? kOsKind2000 : kOsKindNt40);
}

// After a merge: the companion settings again and the user-code pair from before the merge.
void SetAfterMergeWork(SettingsContext* context, bool userCodeGet) {
    // Callers read userCodeGet from work field 716 before DevmodeMerge and pass it in here, so
    // both user-code settings get the earlier value whatever the merge did to them.
    SetCompanionWork(context);
    SetWork(context, FieldId::vdmUserCodeGet, userCodeGet ? 1 : 0);
    SetWork(context, FieldId::vdmUserCodeDLL, userCodeGet ? 1 : 0);
}

// The common INI of the user: a finished install takes its display language, a pending one its
// defaults.
void ApplyUserCommonIni(SettingsContext* context) {
    WCHAR path[kEnginePathChars] = {};
    if (!ContextSharedDataPath(context, path, kEnginePathChars, u"PRNCM170.ini")[0] ||
        GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    LPCWSTR section = ContextPrinterName(context);
    // A missing key answers -1, which the cast turns into 255. That matches neither 1 nor 0, so a
    // file without the key for this printer changes nothing.
    const auto done = static_cast<BYTE>(GetPrivateProfileIntW(section, u"GrynInstDone", -1, path));
    if (done == 1) {
        // A missing DispLang reads as 0, and that 0 is written to the language item like any other
        // value.
        const auto language = static_cast<BYTE>(GetPrivateProfileIntW(section, u"DispLang", 0, path));
        SetItemValues(context, {{FieldId::vdmLanguageID, language}});
    } else if (done == 0) {
        ApplyInstallDefaults(ContextPrinterName(context), context);
    }
}

// Both sheets call this after ApplyUserCommonIni and before the devmode merge.
void SetSheetEnvironmentWork(SettingsContext* context) {
    SetWork(context, FieldId::vdmTSE, DetectTerminalServer(ContextPrinterHandle(context)) ? 1 : 0);
    SetWork(context, FieldId::vdmAdmin, ContextAdministratorIfRequired(context) ? 1 : 0);
}

// Answers the header of the common UI for either sheet.
LONG AnswerInfoHeader(LONG_PTR lParam, LPWSTR title) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (!header) {
        return -1;
    }
    // The common UI shows no Apply button and adds its own properties wording to the title. The
    // title is passed on as a pointer, not copied here, so the caller's printer name must outlive
    // the sheet.
    header->Flags = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
    header->pTitle = title;
    header->hInst = g_module;
    header->IconID = kSheetIconId;
    return 1;
}

// Stores the result for the common UI to pick up and, for CPSUI_OK, also sends it through the UI's
// callback when there is one. Cancelled sheets don't come through here: they write CPSUI_CANCEL to
// the field directly.
void ReportResult(PROPSHEETUI_INFO* info, ULONG_PTR result) {
    info->Result = result;
    if (result == static_cast<ULONG_PTR>(CPSUI_OK) && info->pfnComPropSheet) {
        info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
    }
}

// The pending case of the document sheets: device information not yet available although the
// printer reports it.
bool DeviceInfoPending(SettingsContext* context) {
    const bool available = IsDeviceInfoAvailable(context) != 0;
    bool bidi = false;
    // The flag in the INI file is used only outside server-client mode 1 and only when the file
    // has one; in all other cases the printer is asked through its handle.
    if (GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && HasBidiFlagInIni(context)) {
        bidi = IsBidiFlagSet(context) != 0;
    } else {
        bidi = IsDeviceInfoObtained(ContextPrinterHandle(context)) != 0;
    }
    return !available && bidi;
}

// The credentials of the device sheets at OK: the network key to the job-credential library
// (emptied first when none is present), the secure mode off while authentication is off.
void SendDeviceSheetCredentials(SettingsContext* context) {
    constexpr std::uint32_t kNetworkKeyPresent = 4;
    const std::uint32_t present = TextItemsPresent(context, kNetworkKeyPresent);
    // The calls up to StopJobCredentialPlugin need the library started, so an early return added
    // between the two would leave it running.
    StartJobCredentialPlugin(context);
    if ((present & kNetworkKeyPresent) == 0) {
        ClearJobCredentialFields(context, JobCredentialItems::kAuthNetworkKey);
    }
    RequestJobCredentialSend(context, JobCredentialItems::kAuthNetworkKey);
    if (GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode) == 0) {
        SetItemValues(context, {{FieldId::vdmPrnFuncAuthenticationSecureMode, 0}});
    }
    StopJobCredentialPlugin(context);
}

// The credentials of the document sheets at OK: the job's items sent, an absent user name or
// password emptied (the library told of a missing user name), then the user code read back.
void SendDocumentSheetCredentials(SettingsContext* context) {
    constexpr std::uint32_t kUserNamePresent = 1;
    constexpr std::uint32_t kPasswordPresent = 2;
    constexpr DWORD kNoUserNameAction = 9;
    StartJobCredentialPlugin(context);
    RequestJobCredentialSend(context, JobCredentialItems::kOwnerName | JobCredentialItems::kJobPassword |
                                          JobCredentialItems::kUserId | JobCredentialItems::kDocumentName |
                                          JobCredentialItems::kStoredPassword);
    // Presence is taken before anything below empties a field, so both tests see what the user
    // left in the sheet.
    const std::uint32_t present = TextItemsPresent(context, kUserNamePresent | kPasswordPresent);
    if ((present & kUserNamePresent) == 0) {
        CallJobCredentialInterface(context, kNoUserNameAction);
        ClearJobCredentialFields(context, JobCredentialItems::kAuthUserName);
    }
    if ((present & kPasswordPresent) == 0) {
        // The password is not among the items of the first send, so the emptied field is sent by a
        // request of its own.
        ClearJobCredentialFields(context, JobCredentialItems::kAuthPassword);
        RequestJobCredentialSend(context, JobCredentialItems::kAuthPassword);
    }
    RequestJobCredentialRead(context, JobCredentialItems::kUserCode);
    StopJobCredentialPlugin(context);
}

// The reasons both sheets answer alike: SET_RESULT keeps the result the common UI reports, GET_ICON
// leaves the icon to the common UI (its default icon), any other reason answers 1.
LONG AnswerLaterReason(PROPSHEETUI_INFO* info, LONG_PTR lParam) {
    // A null lParam leaves the stored result as it was and still answers 1.
    if (info->Reason == PROPSHEETUI_REASON_SET_RESULT) {
        const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
        if (result) {
            info->Result = static_cast<ULONG_PTR>(result->Result);
        }
        return 1;
    }
    return info->Reason == PROPSHEETUI_REASON_GET_ICON ? -1 : 1;
}

} // namespace

void SetSheetModuleHandle(HINSTANCE module) {
    g_module = module;
}

namespace {
// The page's sub-dialog for the preset refresh: the user has confirmed when it closed with OK.
int OpenSubDialogForServices(SettingsContext* context, std::uint16_t mode, std::int16_t pageId, void* owner) {
    // Only IDOK is recorded in the context. Any other answer goes back to the caller unchanged and
    // leaves the recorded sub-dialog result untouched.
    const INT_PTR answer = OpenPageSubDialog(context, mode, pageId, static_cast<HWND>(owner));
    if (answer == IDOK) {
        SetSubDialogResult(context, 1);
    }
    return static_cast<int>(answer);
}
} // namespace

// Registers the function above as the opener of page sub-dialogs, which is how code outside the
// sheets reaches OpenPageSubDialog.
void AttachSheetServices() {
    SetPageSubDialogOpener(&OpenSubDialogForServices);
}

// Answers how many bytes of a caller's devmode may be read, judged by its own header, or 0 when it
// can't be used. Null also gives 0, so callers that allow a null devmode test the pointer as well
// before they refuse. For example, a dmSize of 220 (the full DEVMODEW) with a dmDriverExtra of 100
// gives 320 when this driver's private part has at least 100 bytes, and 220 when it is smaller.
std::uint32_t ReadableDevmodeBytes(const DEVMODEW* devmode) {
    if (!devmode) {
        return 0;
    }
    const std::uint32_t size = devmode->dmSize;
    // A shorter public part is accepted as long as it reaches past dmFields; a dmSize beyond the
    // known structure is refused, not cut down.
    if (size < kDevmodeHeaderBytes || size > sizeof(DEVMODEW)) {
        return 0;
    }
    // GetDevmodeSize counts the public and the private part together, so the difference is the
    // private part alone.
    const std::uint32_t privateBytes = GetDevmodeSize() - static_cast<std::uint32_t>(sizeof(DEVMODEW));
    // A private part longer than this driver's is no devmode of it: only the public part is read.
    return devmode->dmDriverExtra <= privateBytes ? size + devmode->dmDriverExtra : size;
}

// The common UI calls this once for each reason, and the context in UserData ties the calls
// together. INIT creates and fills it and adds the pages, later reasons find it there, and DESTROY
// saves when a page was applied and then parks it. A negative answer refuses the call.
LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam) {
    if (!info || !info->lParamInit) {
        return -1;
    }
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info->lParamInit);
    Preparation prep;
    // DESTROY skips the preparation, so a printer whose information can no longer be read does not
    // keep the sheets from saving and giving up their context.
    if (info->Reason != PROPSHEETUI_REASON_DESTROY && !PrepareSheet(header->hPrinter, &prep)) {
        return -1;
    }
    const bool noPermission = (header->Flags & DPS_NOPERMISSION) != 0;
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        // The hold owns the context until it is released into UserData, so each failing return in
        // between also gives the context up.
        ContextHold hold(CreateContextExUi(header->hPrinter, header->hPrinter, nullptr,
                                           CreateFlags::kModeFull, ContextKind::kUserInterface, 0,
                                           InfoOf(prep.info)));
        if (!hold || !CheckSheetSettingsImage(hold.get())) {
            return -1;
        }
        SettingsContext* context = hold.get();
        if (prep.clientConnection == 1) {
            CopyCommonIniSection(context);
            // This is the update PrepareSheet left out for client connections; it comes after the
            // common INI section has been copied.
            if (UpdateUserFiles(ContextPrinterHandle(context), 1, InfoOf(prep.info)) != 1) {
                return -1;
            }
        }
        ApplyUserCommonIni(context);
        SetSheetEnvironmentWork(context);
        if (GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && IsBidiFlagSet(context)) {
            ReloadBidiSettings(context);
        }
        QueryExtensionEvent17(context, 0);
        SetWork(context, FieldId::vdmOSKind, IsOsVersion5OrLater() ? kOsKind2000 : kOsKindNt40);
        // This setting and the next two are written again in the switch below, after the merge and
        // the locale defaults, so they hold whatever those steps did.
        SetWork(context, FieldId::vdmCallSrc, 1);
        SetWork(context, FieldId::vdmPropertyType, 1);
        SetWork(context, FieldId::vdmNoPermission, noPermission ? 1 : 0);
        SetCompanionWork(context);
        SetUserCodeControls(context);
        JobCredentialExchangeIfEnabled(context, JobCredentialItems::kAuthNetworkKey);
        if (GetWorkField711(context) == 0 && GetWorkField710(context) == 0) {
            RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsOpening);
        }
        // The device sheets have no caller's devmode: null and 0 bytes are passed, and the flags
        // alone direct the merge.
        if (!DevmodeMerge(context, nullptr, 0, static_cast<DevmodeMergeFlags>(kMergeDeviceSheetFlags))) {
            return -1;
        }
        // Ownership moves to UserData here. From now on only DESTROY gives the context back.
        info->UserData = reinterpret_cast<ULONG_PTR>(hold.release());
    }
    // UserData is 0 before a successful INIT and again after DESTROY, so a call outside that span
    // is refused here.
    auto* context = reinterpret_cast<SettingsContext*>(info->UserData);
    if (!context) {
        return -1;
    }
    // The printer's directory data is published again whenever the sheets are asked anything;
    // a refusal changes nothing here.
    PRINTER_INFO_7W publish{nullptr, DSPRINT_UPDATE};
    SetPrinterW(header->hPrinter, 7, reinterpret_cast<LPBYTE>(&publish), 0);
    EngineSheetState* state = ContextSheetState(context);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        // INIT arrives here in the same call that created the context above; this half prepares
        // the sheet state and the pages.
        ContextApplyLocaleDefaults(context);
        SetWork(context, FieldId::vdmCallSrc, 1);
        SetWork(context, FieldId::vdmPropertyType, 1);
        SetWork(context, FieldId::vdmNoPermission, noPermission ? 1 : 0);
        state->deviceWritable = noPermission ? 0 : 1;
        state->comPropSheet = reinterpret_cast<void*>(info->pfnComPropSheet);
        state->comPropSheetHandle = info->hComPropSheet;
        state->applied = 0;
        state->sheetKind = kDeviceSheetKind;
        // The pages come last, once the state holds the write permission, the common UI's callback
        // and the sheet kind.
        AddDriverPages(context, kPageOfDeviceSheets);
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        return AnswerInfoHeader(lParam, header->pszPrinterName);
    case PROPSHEETUI_REASON_DESTROY:
        // pageApplied decides whether anything is saved, not the applied field that INIT resets.
        // Credentials go out before the settings are saved, and the files and presets are
        // refreshed after that.
        if (state->pageApplied == 1) {
            SendDeviceSheetCredentials(context);
            SaveDeviceSheetSettings(context);
            if (SaveDeviceSetupFlag(context)) {
                RefreshSettingsFiles(context);
            }
            RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsApply);
            if (RestoreBidiFlag(context)) {
                ClearBidiIniSection(context);
            }
            ReportResult(info, CPSUI_OK);
        } else {
            info->Result = CPSUI_CANCEL;
        }
        // The context is parked, not destroyed, so the state is zeroed first: its next user must
        // not find this sheet's callback and handle.
        std::memset(state, 0, sizeof *state);
        info->UserData = 0;
        DestroyContextEx(context, ReleaseType::kPark);
        return 1;
    default:
        return AnswerLaterReason(info, lParam);
    }
}

// Serves two kinds of caller. With info it is the common UI's sheet callback and the header comes
// from lParamInit; without info lParam is the header itself and the call is a plain merge with no
// sheets.
LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : lParam);
    if (!header) {
        return -1;
    }
    Preparation prep;
    // A call without sheets that only asks for the devmode size (mode 0 or no output) needs
    // nothing from the printer, so the preparation is skipped for it.
    if ((info || (header->fMode != 0 && header->pdmOut)) && !PrepareSheet(header->hPrinter, &prep)) {
        return -1;
    }
    if (!info) {
        return MergeDocumentProperties(header, InfoOf(prep.info), prep.clientConnection);
    }
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
        ContextHold hold(CreateContextExUi(header->hPrinter, header->hPrinter, nullptr,
                                           CreateFlags::kModeFull, ContextKind::kUserInterface, 0,
                                           InfoOf(prep.info)));
        if (!hold || !CheckSheetSettingsImage(hold.get())) {
            return -1;
        }
        SettingsContext* context = hold.get();
        // For a client connection the order is the common INI section, then the refresh from the
        // server, then the user's files.
        if (prep.clientConnection == 1) {
            CopyCommonIniSection(context);
        }
        RefreshFromServer(context);
        if (prep.clientConnection == 1 &&
            UpdateUserFiles(ContextPrinterHandle(context), 1, InfoOf(prep.info)) != 1) {
            return -1;
        }
        ApplyUserCommonIni(context);
        SetSheetEnvironmentWork(context);
        // The caller's mode is combined with these at the merge. With job notification added, the
        // sheets' own part is 0x2000000 | 0x400000 = 0x2400000.
        std::uint32_t mergeFlags = kMergeDocumentFlag;
        if (GetWorkField712(context) == 0) {
            ReadPrintNotificationCaps(context, 1);
            mergeFlags |= kMergeJobNotifyFlag;
        }
        if (GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && IsBidiFlagSet(context)) {
            ReloadBidiSettings(context);
        }
        ReadBidiFlags(context, nullptr);
        // A null input devmode is allowed and gives 0 bytes; only a devmode that is present but
        // unreadable is refused.
        const std::uint32_t inputBytes = ReadableDevmodeBytes(header->pdmIn);
        if (header->pdmIn && inputBytes == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        SettingsImage* snapshot = nullptr;
        if (DeviceInfoPending(context)) {
            CopyDeviceDefaultTraysUi(context);
            // Allocated before the merge but filled only after it, so a lack of memory is reported
            // before any settings change. The hold does not own it: each failing return after this
            // point has to free it, as the failed merge below does.
            snapshot = AllocSettingsImageCopy(nullptr);
            if (!snapshot) {
                return -1;
            }
        }
        SetDocumentSourceWork(context, header->fMode);
        SetWork(context, FieldId::vdmPropertyType, 0);
        SetWork(context, FieldId::vdmNoPermission, (header->fMode & kDmNoPermission) ? 1 : 0);
        SetCompanionWork(context);
        SetUserCodeControls(context);
        // Read before the merge so that SetAfterMergeWork can put the same value back.
        const bool userCodeGet = GetWorkField716(context) == 1;
        if (GetWorkField711(context) == 0 && GetContextWorkByte(context, FieldId::vdmCallSrc) == 1) {
            RefreshPresetsAfterPackInstall(context, kRefreshDocumentSheets);
        }
        if (!DevmodeMerge(context, header->pdmIn, inputBytes,
                          static_cast<DevmodeMergeFlags>(header->fMode | mergeFlags))) {
            FreeSettingsImageCopy(snapshot);
            return -1;
        }
        SetAfterMergeWork(context, userCodeGet);
        ContextApplyLocaleDefaults(context);
        if (snapshot) {
            CopyDeviceDefaultTraysUi(context);
            // Keeps the settings as the sheets open with them, after the merge and the locale
            // defaults; DESTROY copies them back when the user cancels.
            CopySettingsImage(snapshot, GetSettingsImage(context));
        }
        EngineSheetState* state = ContextSheetState(context);
        // Both devmodes are borrowed: the caller's buffers have to stay valid until DESTROY clears
        // the state.
        state->inputDevmode = header->pdmIn;
        state->inputBytes = inputBytes;
        state->outputDevmode = header->pdmOut;
        // The output buffer is taken to have the size this driver answers to a size query, so a
        // caller must allocate that much.
        state->outputBytes = header->pdmOut ? GetDevmodeSize() : 0;
        state->comPropSheet = reinterpret_cast<void*>(info->pfnComPropSheet);
        state->comPropSheetHandle = info->hComPropSheet;
        state->applied = 0;
        state->sheetKind = kDocumentSheetKind;
        // The state owns the snapshot from here on, and DESTROY frees it.
        state->snapshot = snapshot;
        SetDocPropertiesMode(context, static_cast<DocPropertiesMode>(header->fMode & (kDmUpdate | kDmCopy)));
        info->UserData = reinterpret_cast<ULONG_PTR>(hold.release());
        AddDriverPages(context, kPageOfDocumentSheets);
        return 1;
    }
    auto* context = reinterpret_cast<SettingsContext*>(info->UserData);
    if (!context) {
        return -1;
    }
    EngineSheetState* state = ContextSheetState(context);
    switch (info->Reason) {
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
        return AnswerInfoHeader(lParam, header->pszPrinterName);
    case PROPSHEETUI_REASON_DESTROY: {
        // Asked again, because the answer may have changed since the sheets opened, and asked
        // before the steps below that save settings and set the flag.
        const bool pending = DeviceInfoPending(context);
        if (state->pageApplied == 1) {
            SendDocumentSheetCredentials(context);
            if (header->fMode & (kDmUpdate | kDmCopy)) {
                SaveDocumentSheetSettings(context);
            }
            if (pending) {
                SetBidiExFlag(context);
            }
            if (SaveDeviceSetupFlag(context)) {
                RefreshSettingsFiles(context);
            }
            ReportResult(info, CPSUI_OK);
        } else if (IsOsVersion5OrLater() && state->applied) {
            // No page was applied at closing, but the state was marked applied earlier: the answer
            // is still OK, and nothing is saved at this point.
            if (pending) {
                SetBidiExFlag(context);
            }
            ReportResult(info, CPSUI_OK);
        } else if (pending) {
            // Cancelled while device information is pending: the settings from the opening of the
            // sheets are put back and saved, the flag is set, and the answer is OK so that the
            // caller takes this result.
            if (state->snapshot) {
                CopySettingsImage(GetSettingsImage(context), state->snapshot);
                FreeSettingsImageCopy(state->snapshot);
                // Cleared so that the release after these branches does not free the same copy
                // twice.
                state->snapshot = nullptr;
                SaveDocumentSheetSettings(context);
            }
            SetBidiExFlag(context);
            ReportResult(info, CPSUI_OK);
        } else {
            info->Result = CPSUI_CANCEL;
        }
        FreeSettingsImageCopy(state->snapshot);
        std::memset(state, 0, sizeof *state);
        info->UserData = 0;
        DestroyContextEx(context, ReleaseType::kPark);
        return 1;
    }
    default:
        return AnswerLaterReason(info, lParam);
    }
}

// The merge without sheets. Answers the devmode size for a size query, 1 when done and -1 on
// failure. info may be null, as it is when RunDocumentProperties calls.
LONG MergeDocumentProperties(DOCUMENTPROPERTYHEADER* header, const PRINTER_INFO_2W* info,
                             int clientConnection) {
    if (!header) {
        return -1;
    }
    const auto size = static_cast<LONG>(GetDevmodeSize());
    // Filled in before the first return below, so a size query gets the size both in the header
    // and as the answer.
    header->cbOut = static_cast<DWORD>(size);
    if (header->fMode == 0 || !header->pdmOut) {
        return size;
    }
    // The caller's devmode is read only within what its header says it holds, and only when that
    // is a devmode at all; nothing of it is merged otherwise.
    const bool merging = (header->fMode & kDmModify) && header->pdmIn;
    // An input devmode that is present is checked even when the mode does not ask for a merge, so
    // an unreadable one fails the call in either case.
    const std::uint32_t inputBytes = ReadableDevmodeBytes(header->pdmIn);
    if (header->pdmIn && inputBytes == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // The context serves this one call: it is destroyed afterwards, so that what the caller's
    // devmode brought never reaches the next caller through a parked context.
    ContextHold hold(CreateContextExUi(header->hPrinter, header->hPrinter, nullptr, CreateFlags::kModeFull,
                                       ContextKind::kDocumentProperties, 0, info),
                     ReleaseType::kDestroy);
    if (!hold || !CheckSheetSettingsImage(hold.get())) {
        return -1;
    }
    SettingsContext* context = hold.get();
    EngineSheetState* state = ContextSheetState(context);
    // ApplyDocumentSheet is given only the context, so the caller's buffers and their sizes are
    // recorded here first. They are borrowed for the length of this call.
    state->inputDevmode = header->pdmIn;
    state->inputBytes = inputBytes;
    state->outputDevmode = header->pdmOut;
    state->outputBytes = GetDevmodeSize();
    SetDocPropertiesMode(context, static_cast<DocPropertiesMode>(header->fMode & (kDmUpdate | kDmCopy)));
    if (clientConnection == 1) {
        CopyCommonIniSection(context);
    }
    RefreshFromServer(context);
    // Without the printer information the update is skipped and the call goes on; with it, a
    // failed update ends the call.
    if (clientConnection == 1 && info && UpdateUserFiles(header->hPrinter, 1, info) != 1) {
        return -1;
    }
    SetDocumentSourceWork(context, header->fMode);
    SetWork(context, FieldId::vdmNoPermission, (header->fMode & kDmNoPermission) ? 1 : 0);
    SetWork(context, FieldId::vdmServerClientMode, IsRemotePrinter(context) ? 1 : 0);
    SetCompanionWork(context);
    SetUserCodeControls(context);
    const bool userCodeGet = GetWorkField716(context) == 1;
    // Without kDmModify or an input devmode nothing is merged, and the context's own settings go
    // on to the step below.
    if (merging) {
        const auto flags =
            static_cast<DevmodeMergeFlags>(header->fMode | kDmModify | kMergeDocumentFlag | kMergeNoUiFlag);
        if (!DevmodeMerge(context, header->pdmIn, inputBytes, flags)) {
            return -1;
        }
        SetAfterMergeWork(context, userCodeGet);
    }
    // A mode with neither bit succeeds without the document settings being applied.
    if (header->fMode & (kDmUpdate | kDmCopy)) {
        ApplyDocumentSheet(context);
    }
    std::memset(state, 0, sizeof *state);
    return 1;
}

// Turns the answer of RunDocumentProperties into dialog codes: above 0 becomes IDOK, 0 becomes
// IDCANCEL and a negative answer passes unchanged. Size queries are answered first, so a positive
// answer further down can only mean success and never a size.
LONG DocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode) {
    if (mode == 0 || !output) {
        return static_cast<LONG>(GetDevmodeSize());
    }
    EnsureUserSetup(printer);
    const LONG answer = RunDocumentProperties(window, printer, deviceName, output, input, mode);
    if (answer > 0) {
        return IDOK;
    }
    return answer == 0 ? IDCANCEL : answer;
}

// Always prompts, and answers 1 for OK and 0 for both cancel and failure, so a caller cannot tell
// those two apart.
LONG AdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                DEVMODEW* input) {
    if (!output) {
        return static_cast<LONG>(GetDevmodeSize());
    }
    EnsureUserSetup(printer);
    return RunDocumentProperties(window, printer, deviceName, output, input,
                                 kDmPrompt | kDmCopy | kDmAdvanced) > 0
               ? 1
               : 0;
}

LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = deviceName;
    header.pdmIn = input;
    header.pdmOut = output;
    header.fMode = mode;
    // Without a prompt the merge runs directly. It gets no printer information and is told this is
    // a client connection, so it copies the common INI section but skips the update of the user's
    // files.
    if ((mode & kDmPrompt) == 0) {
        return MergeDocumentProperties(&header, nullptr, 1);
    }
    // The result stays a failure unless the common UI reports one of its own.
    DWORD result = static_cast<DWORD>(-1);
    // The header lives on this stack frame and reaches the sheets as lParamInit; that holds
    // because the common UI returns only after the sheets have closed.
    if (CallCommonPropertySheetUI(window, DocumentPropertySheets, reinterpret_cast<LONG_PTR>(&header),
                                  &result) < 0) {
        return -1;
    }
    return static_cast<LONG>(result);
}

// Opens the device sheets. A printer that can't be written to still shows them: the header then
// carries DPS_NOPERMISSION, which DevicePropertySheets turns into a state that is not writable.
BOOL PrinterPropertiesBody(HWND window, HANDLE printer) {
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    const DWORD probe = 1;
    if (!WritePermission(printer, &probe, sizeof probe)) {
        header.Flags |= DPS_NOPERMISSION;
    }
    // The sheet's result, kept apart from the probe's value: no sheet is no success.
    DWORD result = CPSUI_CANCEL;
    if (CallCommonPropertySheetUI(window, DevicePropertySheets, reinterpret_cast<LONG_PTR>(&header),
                                  &result) < 0) {
        return FALSE;
    }
    // CPSUI_CANCEL is 0, so a cancelled sheet answers FALSE and any other result TRUE.
    return result != 0 ? TRUE : FALSE;
}

int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG, void*, ULONG, void*) {
    // Only the low 16 bits name the event: 0x10005, for example, is handled as 5, the start of a
    // document. Answer 1 means the event was accepted, 0 that it is not one handled here.
    switch (event & 0xFFFF) {
    case kEventCreateDcPre:
    case kEventCreateDcPost:
    case kEventStartDocPost:
        return 1;
    case kEventStartDoc:
        // The user's setup is ensured before the string table is sent for the same printer.
        EnsureUserSetup(printer);
        SendStringTable(printer, dc);
        return 1;
    case kEventStartPage:
        EnsureUserSetup(printer);
        return 1;
    default:
        return 0;
    }
}

} // namespace gryn::ui
