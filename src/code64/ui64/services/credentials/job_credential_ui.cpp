// The job-credential wiring of the user-interface library.
#include "credentials/job_credential_ui.h"

#include "printer_data/printer_data_ui.h"
#include "credentials/user_code_ui.h"

#include "names/field_dictionary.h"
#include "settings/engine/ui.h"

#include "contracts/job_credential_api.h"

namespace gryn::ui {

namespace {

constexpr std::uint64_t kUserCodeMask = 0x1;
constexpr std::uint64_t kDriverInfoMask = 0x700;
constexpr DWORD kTelLineItem = 7;
constexpr std::uint32_t kUserCodeChars = 9;

constexpr JobCredentialItemRow kRows[kJobCredentialItemRows] = {
    {1, 0x1, FieldId::vdmUserCode},
    {2, 0x2, FieldId::vdmOwnerName},
    {3, 0x4, FieldId::vdmJOBPassword},
    {4, 0x8, FieldId::vdmUserID},
    {5, 0x10, FieldId::vdmDocumentName},
    {6, 0x20, FieldId::vdmTelNo},
    {7, 0x40, FieldId::vdmTelLine},
    {8, 0x80, FieldId::vdmStoredPassword},
    {256, 0x100, FieldId{}},
    {257, 0x200, FieldId{}},
    {258, 0x400, FieldId{}},
    {9, 0x800, FieldId::wdmAuthenticationUserName},
    {10, 0x1000, FieldId::wdmAuthenticationPassword},
    {11, 0x2000, FieldId::wdmAuthenticationNetworkKey},
};

} // namespace

const JobCredentialItemRow* JobCredentialItemTable() {
    return kRows;
}

std::int32_t RequestJobCredentialReset(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcResetWorkFields, 0);
}

std::int32_t StartJobCredentialPlugin(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcOpen, 0);
}

std::int32_t StopJobCredentialPlugin(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcClose, 0);
}

std::int32_t RequestJobCredentialRead(SettingsContext* context, std::uint64_t mask) {
    return DispatchJobCredentialRequest(context, kJcReadItems, mask);
}

std::int32_t RequestJobCredentialSend(SettingsContext* context, std::uint64_t mask) {
    return DispatchJobCredentialRequest(context, kJcSendItems, mask);
}

std::int32_t RequestJobCredentialClearAndSend(SettingsContext* context, std::uint64_t mask) {
    return DispatchJobCredentialRequest(context, kJcClearAndSendItems, mask);
}

DWORD CallJobCredentialInterface(SettingsContext* context, DWORD item) {
    return CallJobCredentialItemAction(context, item);
}

DWORD JobCredentialSetLanguage(SettingsContext* context) {
    if (!HasJobCredentialConnection(context)) {
        return 0;
    }
    JobCredentialLanguage block{};
    block.size = sizeof block;
    block.primary = ContextLanguageIds(context, &block.sublanguage);
    return CallJobCredentialSetLanguage(context, kJobCredentialLanguageCode, &block);
}

std::int32_t LoadJobCredentialFieldsUi(SettingsContext* context, std::uint64_t mask) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    for (const JobCredentialItemRow& row : kRows) {
        if ((mask & row.bit) && row.fieldId != kNoField && (row.bit & kJobCredentialSecretMask) == 0) {
            LoadFieldByAltName(printer, context, FindField(context, row.fieldId));
        }
    }
    return 0;
}

std::int32_t SaveJobCredentialFields(SettingsContext* context, std::uint64_t mask) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    for (const JobCredentialItemRow& row : kRows) {
        if ((mask & row.bit) && row.fieldId != kNoField && (row.bit & kJobCredentialSecretMask) == 0) {
            SaveFieldByAltNameData(printer, context, FindField(context, row.fieldId));
        }
    }
    // The secrets are kept by the job-credential library only: sent through the open connection,
    // or in a send cycle of their own when none is open.
    const std::uint64_t secrets = mask & kJobCredentialSecretMask;
    if (secrets != 0) {
        DispatchJobCredentialRequest(
            context, HasJobCredentialConnection(context) ? kJcSendItems : kJcWriteCycle, secrets);
    }
    return 0;
}

std::int32_t ClearJobCredentialFields(SettingsContext* context, std::uint64_t mask) {
    for (const JobCredentialItemRow& row : kRows) {
        if (mask & row.bit) {
            ClearJobCredentialField(context, row.item);
        }
    }
    return 0;
}

DWORD ClearJobCredentialField(SettingsContext* context, DWORD item) {
    for (const JobCredentialItemRow& row : kRows) {
        if (row.item != item) {
            continue;
        }
        if (row.fieldId == kNoField) {
            return kJobCredentialMoreData;
        }
        if (item == kTelLineItem) {
            SetFieldValue(context, FindField(context, row.fieldId), 0);
        } else {
            SetFieldText(context, FindField(context, row.fieldId), u"");
        }
        return 0;
    }
    return 0;
}

std::int32_t JobCredentialSendDriverInfo(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    if (!ProbeJobCredentialPrinter(context)) {
        RequestJobCredentialReset(context);
        WCHAR code[kUserCodeChars + 1] = {};
        if (LoadServerUserCode(context) &&
            (GetItemValue(context, FieldId::vdmLogCodeUse, nullptr) & 0xFF) != 0 &&
            GetFieldText(context, FindField(context, FieldId::vdmLogCode), code, kUserCodeChars + 1) &&
            code[0]) {
            SetFieldText(context, FindField(context, FieldId::vdmUserCode), code);
            DispatchJobCredentialRequest(context, kJcWriteCycle, kUserCodeMask);
        }
    }
    return DispatchJobCredentialRequest(context, kJcWriteCycle, kDriverInfoMask);
}

} // namespace gryn::ui
