// The job-credential wiring of the user-interface library.
#include "credentials/job_credential_ui.h"

#include "printer_data/printer_data_ui.h"
#include "credentials/user_code_ui.h"

#include "names/field_dictionary.h"
#include "settings/engine/ui.h"

#include "contracts/job_credential_api.h"

namespace gryn::ui {

namespace {

// The one item whose field is cleared by writing the number 0; the rows with a text field are
// cleared with an empty string.
constexpr DWORD kTelLineItem = 7;
// Characters of a user code without the terminator, so the buffers built from it hold 10.
constexpr std::uint32_t kUserCodeChars = 9;

// The load, save and clear functions walk this table from front to back and find a row by its bit
// or item number, never by position: 256-258 stand between 8 and 9. The array bound is a constant
// of the header, so a new row needs that constant raised too. If the constant alone is raised, the
// rest is filled with zero rows, and item 0 would then match one.
constexpr JobCredentialItemRow kRows[kJobCredentialItemRows] = {
    {1, JobCredentialItems::kUserCode, FieldId::vdmUserCode},
    {2, JobCredentialItems::kOwnerName, FieldId::vdmOwnerName},
    {3, JobCredentialItems::kJobPassword, FieldId::vdmJOBPassword},
    {4, JobCredentialItems::kUserId, FieldId::vdmUserID},
    {5, JobCredentialItems::kDocumentName, FieldId::vdmDocumentName},
    {6, JobCredentialItems::kTelNo, FieldId::vdmTelNo},
    {7, JobCredentialItems::kTelLine, FieldId::vdmTelLine},
    {8, JobCredentialItems::kStoredPassword, FieldId::vdmStoredPassword},
    {256, JobCredentialItems::kProduct, FieldId{}},
    {257, JobCredentialItems::kDriverVersion, FieldId{}},
    {258, JobCredentialItems::kLanguage, FieldId{}},
    {9, JobCredentialItems::kAuthUserName, FieldId::wdmAuthenticationUserName},
    {10, JobCredentialItems::kAuthPassword, FieldId::wdmAuthenticationPassword},
    {11, JobCredentialItems::kAuthNetworkKey, FieldId::wdmAuthenticationNetworkKey},
};

} // namespace

// Points at static storage, so the caller frees nothing. There is no end row: a walk has to stop
// after kJobCredentialItemRows entries.
const JobCredentialItemRow* JobCredentialItemTable() {
    return kRows;
}

std::int32_t RequestJobCredentialReset(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcResetWorkFields, JobCredentialItems::kNone);
}

std::int32_t StartJobCredentialPlugin(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcOpen, JobCredentialItems::kNone);
}

std::int32_t StopJobCredentialPlugin(SettingsContext* context) {
    return DispatchJobCredentialRequest(context, kJcClose, JobCredentialItems::kNone);
}

std::int32_t RequestJobCredentialRead(SettingsContext* context, JobCredentialItems mask) {
    return DispatchJobCredentialRequest(context, kJcReadItems, mask);
}

std::int32_t RequestJobCredentialSend(SettingsContext* context, JobCredentialItems mask) {
    return DispatchJobCredentialRequest(context, kJcSendItems, mask);
}

std::int32_t RequestJobCredentialClearAndSend(SettingsContext* context, JobCredentialItems mask) {
    return DispatchJobCredentialRequest(context, kJcClearAndSendItems, mask);
}

// The connection is not tested here, unlike in JobCredentialSetLanguage; the item goes to the
// engine's call as it is.
DWORD CallJobCredentialInterface(SettingsContext* context, DWORD item) {
    return CallJobCredentialItemAction(context, item);
}

DWORD JobCredentialSetLanguage(SettingsContext* context) {
    if (!HasJobCredentialConnection(context)) {
        return 0;
    }
    JobCredentialLanguage block{};
    // The block carries its own size, and the initialiser has zeroed the other members before the
    // two language numbers are filled in.
    block.size = sizeof block;
    // One call gives both halves of the language: the primary number as its result, the
    // sublanguage through the pointer.
    block.primary = ContextLanguageIds(context, &block.sublanguage);
    return CallJobCredentialSetLanguage(context, kJobCredentialLanguageCode, &block);
}

std::int32_t LoadJobCredentialFieldsUi(SettingsContext* context, JobCredentialItems mask) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    for (const JobCredentialItemRow& row : kRows) {
        // A row must be asked for, have a field and hold no secret. For a mask of kUserId and
        // kJobPassword, only vdmUserID is loaded and the password field keeps what it had.
        if (HasAnyFlag(mask, row.bit) && row.fieldId != kNoField &&
            !HasAnyFlag(row.bit, kJobCredentialSecretMask)) {
            LoadFieldByAltName(printer, context, FindField(context, row.fieldId));
        }
    }
    return 0;
}

std::int32_t SaveJobCredentialFields(SettingsContext* context, JobCredentialItems mask) {
    if (!context) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    for (const JobCredentialItemRow& row : kRows) {
        // Same filter as in the load, so the two functions agree on which items live in printer
        // data. The secrets left out here are picked up after the loop.
        if (HasAnyFlag(mask, row.bit) && row.fieldId != kNoField &&
            !HasAnyFlag(row.bit, kJobCredentialSecretMask)) {
            SaveFieldByAltNameData(printer, context, FindField(context, row.fieldId));
        }
    }
    // The secrets are kept by the job-credential library only: sent through the open connection,
    // or in a send cycle of their own when none is open.
    const JobCredentialItems secrets = mask & kJobCredentialSecretMask;
    if (secrets != JobCredentialItems::kNone) {
        DispatchJobCredentialRequest(
            context, HasJobCredentialConnection(context) ? kJcSendItems : kJcWriteCycle, secrets);
    }
    return 0;
}

// Secrets are cleared like the rest, but only in the context's fields: printer data and the
// library keep their values until a save or send follows. The answer for the driver information
// items is dropped.
std::int32_t ClearJobCredentialFields(SettingsContext* context, JobCredentialItems mask) {
    for (const JobCredentialItemRow& row : kRows) {
        if (HasAnyFlag(mask, row.bit)) {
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
        // Tested before any write, because the driver information rows have no field to look up.
        if (row.fieldId == kNoField) {
            return kJobCredentialMoreData;
        }
        if (item == kTelLineItem) {
            SetFieldValue(context, FindField(context, row.fieldId), 0);
        } else {
            SetFieldText(context, row.fieldId, u"");
        }
        return 0;
    }
    // An item number that is not in the table changes nothing and answers 0, just as a successful
    // clear does.
    return 0;
}

std::int32_t JobCredentialSendDriverInfo(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    if (!ProbeJobCredentialPrinter(context)) {
        RequestJobCredentialReset(context);
        WCHAR code[kUserCodeChars + 1] = {};
        // The order of the tests matters: LoadServerUserCode may fill vdmLogCodeUse and
        // vdmLogCode, which the next two tests read. A code that is switched off or empty sends
        // nothing.
        if (LoadServerUserCode(context) &&
            (GetItemValue(context, FieldId::vdmLogCodeUse, nullptr) & 0xFF) != 0 &&
            GetFieldText(context, FieldId::vdmLogCode, code, kUserCodeChars + 1) && code[0]) {
            SetFieldText(context, FieldId::vdmUserCode, code);
            DispatchJobCredentialRequest(context, kJcWriteCycle, JobCredentialItems::kUserCode);
        }
    }
    // Reached whether or not the probe succeeded; the result of the user code's own cycle above
    // does not affect the answer.
    return DispatchJobCredentialRequest(context, kJcWriteCycle, JobCredentialItems::kDriverInformation);
}

} // namespace gryn::ui
