// Applying the property sheets of the user-interface library.
#include "contexts/apply_sheets.h"

#include "bundles/compact_block.h"
#include "lists/default_presets_ui.h"
#include "contexts/devmode_convert_ui.h"
#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "credentials/job_credential_ui.h"
#include "printer_data/printer_data_ui.h"
#include "credentials/user_code_ui.h"

#include "names/field_dictionary.h"
#include "platform/compstui.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"
#include "ui/winuser.h"

#include <cstddef>
#include <cstring>

namespace gryn::ui {

namespace {

// The document-properties modes whose apply writes the output devmode.
constexpr DocPropertiesMode kModesWritingDevmode = DocPropertiesMode::kUpdate | DocPropertiesMode::kCopy;
// The credential items of each apply step: the network key alone; the document sheet's items
// (owner name, job password, user id, document name, stored password, authentication user name
// and password); the user code.
constexpr JobCredentialItems kNetworkKeyItem = JobCredentialItems::kAuthNetworkKey;
constexpr JobCredentialItems kDocumentSheetItems =
    JobCredentialItems::kJobItems & ~(JobCredentialItems::kUserCode | JobCredentialItems::kAuthNetworkKey);
constexpr JobCredentialItems kUserCodeItem = JobCredentialItems::kUserCode;
// The network key's bit of TextItemsPresent.
constexpr std::uint32_t kNetworkKeyText = 4;
// The network key's edit control on the device sheet's authentication page.
constexpr std::int16_t kAuthenticationPage = 4019;
constexpr std::int16_t kNetworkKeyControl = 2988;

// True when the network key is in use: authentication on in its secure mode. Only then does an
// empty key field mean that the user emptied the key.
bool IsNetworkKeyInUse(SettingsContext* context) {
    return GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, nullptr) != 0 &&
           GetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, nullptr) != 0;
}

// Empties the network key's edit control on the authentication page when it has a window.
void EmptyNetworkKeyControl(SettingsContext* context) {
    PageRecord* page = FindPageById(context, kAuthenticationPage);
    ControlView view{};
    if (page && ReadControlRecord(FindControlById(context, page, kNetworkKeyControl), &view) && view.window) {
        SetWindowTextW(view.window, u"");
    }
}

// The network key of the device sheet sent to the job-credential library. A key that the field
// holds is sent. An empty field clears the key stored in the library (and the edit control) only
// while the key is in use: with authentication or its secure mode off the field reads as empty
// whatever it holds (TextItemsPresent), and switching authentication off is not a request to
// forget the key, so the key stored earlier is left as it is.
void SendNetworkKey(SettingsContext* context) {
    const bool present = (TextItemsPresent(context, kNetworkKeyText) & kNetworkKeyText) != 0;
    StartJobCredentialPlugin(context);
    if (present) {
        RequestJobCredentialSend(context, kNetworkKeyItem);
    } else if (IsNetworkKeyInUse(context)) {
        SetFieldText(context, FieldId::wdmAuthenticationNetworkKey, u"");
        RequestJobCredentialSend(context, kNetworkKeyItem);
        EmptyNetworkKeyControl(context);
    }
    if (GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, nullptr) == 0) {
        SetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, 0);
    }
    StopJobCredentialPlugin(context);
}

// The collate members a devmode gets from the settings: DM_COLLATE with dmCollate from the sort
// setting when the model offers collation, else neither.
void CollateMembers(SettingsContext* context, DWORD* fields, SHORT* collate) {
    if (IsCollateSupported(context)) {
        *fields |= DM_COLLATE;
        *collate = GetItemValue(context, FieldId::vdmFuncSelectSort, nullptr) != 0 ? 1 : 0;
        return;
    }
    *fields &= ~DM_COLLATE;
    *collate = 0;
}

// The collate rule on the caller's output devmode (its header checked by the conversion): an
// input devmode that asks for collation keeps the converted members on Windows 2000 before
// service pack 4 or when the sort rules did not set work byte 706.
void ApplyCollateToOutput(SettingsContext* context, const EngineSheetState& sheet) {
    DEVMODEW* out = sheet.outputDevmode;
    if (out->dmSize < offsetof(DEVMODEW, dmCollate) + sizeof(out->dmCollate)) {
        return;
    }
    const DEVMODEW* in = sheet.inputDevmode;
    const bool inputAsks = in && in->dmSize >= offsetof(DEVMODEW, dmFields) + sizeof(in->dmFields) &&
                           (in->dmFields & DM_COLLATE) != 0;
    if (IsCollateSupported(context) && inputAsks &&
        (IsWindows2000BeforeSp4() || GetContextWorkByte(context, FieldId::vdmCallSrc) != 1)) {
        return;
    }
    CollateMembers(context, &out->dmFields, &out->dmCollate);
}

// The collate rule on the context's own settings (no input-devmode exception).
void ApplyCollateToImage(SettingsContext* context) {
    BYTE* image = SettingsImageDevmodeBytes(GetSettingsImage(context));
    if (!image) {
        return;
    }
    DWORD fields = 0;
    SHORT collate = 0;
    std::memcpy(&fields, image + offsetof(DEVMODEW, dmFields), sizeof fields);
    CollateMembers(context, &fields, &collate);
    std::memcpy(image + offsetof(DEVMODEW, dmFields), &fields, sizeof fields);
    std::memcpy(image + offsetof(DEVMODEW, dmCollate), &collate, sizeof collate);
}

// The settings into the caller's output devmode (when there is one); false when it could not be
// written.
bool WriteOutputDevmode(SettingsContext* context, const EngineSheetState& sheet, bool collate) {
    if (!sheet.outputDevmode) {
        return true;
    }
    if (ConvertDevmode(GetSettingsImage(context), sheet.inputDevmode, sheet.inputBytes, sheet.outputDevmode,
                       sheet.outputBytes, context) != 1) {
        return false;
    }
    if (collate) {
        ApplyCollateToOutput(context, sheet);
    }
    return true;
}

// Tells the common UI that the sheet's apply went through; nothing without its callback.
void SetSheetResultOk(const EngineSheetState& sheet) {
    auto callback = reinterpret_cast<PFNCOMPROPSHEET>(sheet.comPropSheet);
    if (callback) {
        callback(sheet.comPropSheetHandle, CPSFUNC_SET_RESULT,
                 reinterpret_cast<LONG_PTR>(sheet.comPropSheetHandle), CPSUI_OK);
    }
}

// Asks for the printer's directory entry to be brought up to date with its settings. The answer is
// not waited for: without a directory the request stays pending with the printer.
void PublishPrinterUpdate(HANDLE printer) {
    PRINTER_INFO_7W update{nullptr, DSPRINT_UPDATE};
    SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&update), 0);
}

} // namespace

int ApplyDeviceSheet(SettingsContext* context) {
    EngineSheetState* sheet = ContextSheetState(context);
    if (!sheet) {
        return 0;
    }
    // The sheets' present user-interface mode comes through the apply as it was.
    const std::uint32_t kept = GetContextWorkByte(context, FieldId::vdmPresentUIMode);
    sheet->applied = 1;
    const int applied = ApplySheetSettings(context);
    // The saved copy is what the stores hold (the device save writes only what differs from it)
    // and what a cancel returns to: after a failed save it stays, so that the next OK writes
    // what this apply could not.
    if (applied) {
        RefreshSavedSettingsCopy(context);
    }
    JobCredentialExchangeIfEnabled(context, kApplyCredentialItems);
    SetContextWorkByte(context, FieldId::vdmPresentUIMode, kept);
    if (!sheet->comPropSheet) {
        return applied;
    }
    if (sheet->sheetKind == kDeviceSheetKind) {
        PublishPrinterUpdate(ContextPrinterHandle(context));
        if (applied) {
            SetSheetResultOk(*sheet);
        }
    } else if (applied && HasAnyFlag(GetDocPropertiesMode(context), kModesWritingDevmode)) {
        SetSheetResultOk(*sheet);
    }
    return applied;
}

int ApplySheetSettings(SettingsContext* context) {
    const EngineSheetState* sheet = ContextSheetState(context);
    if (!sheet) {
        return 0;
    }
    switch (sheet->sheetKind) {
    case kDeviceSheetKind: {
        SendNetworkKey(context);
        // A refresh mark that cannot be written into the settings INI is a failed save too.
        const int refreshed = RefreshPresetsAfterPackInstall(context, kRefreshDeviceSheetsApply);
        const int saved = SaveDeviceSheetSettings(context);
        return refreshed && saved ? 1 : 0;
    }
    case kDocumentSheetKind:
        StartJobCredentialPlugin(context);
        RequestJobCredentialSend(context, kDocumentSheetItems);
        RequestJobCredentialRead(context, kUserCodeItem);
        StopJobCredentialPlugin(context);
        return SaveDocumentSheetInMode(context, MergeRecalcKind::kDocumentApply);
    default:
        return 0;
    }
}

int SaveDocumentSheetSettings(SettingsContext* context) {
    return SaveDocumentSheetInMode(context, MergeRecalcKind::kSheetOk);
}

int SaveDeviceSheetSettings(SettingsContext* context) {
    return SaveDeviceSheetInMode(context, MergeRecalcKind::kSheetOk);
}

int SaveDocumentSheetInMode(SettingsContext* context, MergeRecalcKind mode) {
    if (!context) {
        return 0;
    }
    AfterContextDevmodeMerge(context, mode);
    return ApplyDocumentSheetAndSave(context);
}

int SaveDeviceSheetInMode(SettingsContext* context, MergeRecalcKind mode) {
    if (!context) {
        return 0;
    }
    SaveUserCodeIfEnabled(context);
    AfterContextDevmodeMerge(context, mode);
    return SaveDeviceSettingsToPrinterData(ContextPrinterHandle(context), context);
}

int ApplyDocumentSheetAndSave(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int applied = ApplyDocumentSheet(context);
    const int saved = SavePersistentSettingsOfContext(context);
    return applied && saved ? 1 : 0;
}

int ApplyDocumentSheet(SettingsContext* context) {
    const EngineSheetState* sheet = ContextSheetState(context);
    if (!sheet) {
        return 0;
    }
    const DocPropertiesMode mode = GetDocPropertiesMode(context);
    if (!HasAnyFlag(mode, kModesWritingDevmode)) {
        return 1;
    }
    if (HasAnyFlag(mode, DocPropertiesMode::kCopy)) {
        BuildCompactBlock(context);
    }
    // The secrets stay with the job-credential library; the devmode that leaves carries none.
    ClearJobCredentialFields(context, kApplyCredentialItems);
    if (HasAnyFlag(mode, DocPropertiesMode::kCopy) ||
        HasAnyFlag(ContextKindWord(context), ContextKind::kDocumentProperties)) {
        return WriteOutputDevmode(context, *sheet, true) ? 1 : 0;
    }
    const bool written = WriteOutputDevmode(context, *sheet, false);
    ApplyCollateToImage(context);
    return written ? 1 : 0;
}

} // namespace gryn::ui
