// The requests of the job-credential exchange: loading and opening, reading and sending the
// masked items, closing and unloading, as one request code says.
#include "settings/core/image.h"
#include "settings/core/static_tables.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/job_credentials/job_credentials_internal.h"

namespace {

// Reads (kJcReadItems) or sends (kJcSendItems, kJcClearAndSendItems) every item of the mask, in
// table order. The single answers are not collected: an item the library cannot give leaves its
// field as it is.
void ExchangeItems(SettingsContext* context, std::uint32_t how, JobCredentialItems mask) {
    std::size_t count = 0;
    const JobCredentialItemRow* rows = JobCredentialItemRows(&count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!HasAnyFlag(rows[i].maskBit, mask)) {
            continue;
        }
        if (how == kJcReadItems) {
            JobCredentialItemToField(context, rows[i].item);
        } else {
            JobCredentialFieldToItem(context, rows[i].item, how);
        }
    }
}

// The exchange work fields VPD_vdmUserCodeGet (716) and VPD_vdmUserCodeDLL (719).
void ResetWorkFields(SettingsContext* context) {
    SetWorkField716To0(context);
    SetWorkField719To0(context);
}

void CloseAndUnload(SettingsContext* context, JobCredentialBinding* binding) {
    CloseJobCredentialPrinter(context);
    UnloadJobCredentialLibrary(binding, context);
}

// Load and open; the load's error or the open's result.
DWORD LoadAndOpen(SettingsContext* context, JobCredentialBinding* binding, bool* loaded) {
    const DWORD error = LoadJobCredentialLibrary(binding, context);
    *loaded = error == 0;
    return *loaded ? OpenJobCredentialPrinter(context) : error;
}

// A whole cycle (0x30040, 0x30080): load, open, the items, close, unload. A failed open skips
// the items but still closes and unloads; a failed load ends it at once.
std::int32_t RunCycle(SettingsContext* context, JobCredentialBinding* binding, std::uint32_t how,
                      JobCredentialItems mask) {
    bool loaded = false;
    const DWORD opened = LoadAndOpen(context, binding, &loaded);
    if (!loaded) {
        return static_cast<std::int32_t>(opened);
    }
    if (opened == 0) {
        ExchangeItems(context, how, mask);
    }
    CloseAndUnload(context, binding);
    if (how == kJcReadItems) {
        ResetWorkFields(context);
    }
    return static_cast<std::int32_t>(opened);
}

} // namespace

std::int32_t DispatchJobCredentialRequest(SettingsContext* context, JobCredentialRequest request,
                                          JobCredentialItems mask) {
    JobCredentialBinding* binding = BindingOf(context);
    if (!binding) {
        return 0;
    }
    bool loaded = false;
    switch (request) {
    case kJcReadItems:
    case kJcSendItems:
    case kJcClearAndSendItems:
        ExchangeItems(context, request, mask);
        return 0;
    case kJcOpen:
        return static_cast<std::int32_t>(LoadAndOpen(context, binding, &loaded));
    case kJcOpenAndReadAll: {
        const DWORD opened = LoadAndOpen(context, binding, &loaded);
        if (opened != 0) {
            return static_cast<std::int32_t>(opened);
        }
        ExchangeItems(context, kJcReadItems, JobCredentialItems::kAll);
        ResetWorkFields(context);
        return 0;
    }
    case kJcClose:
    case kJcCloseOther:
        CloseAndUnload(context, binding);
        return 0;
    case kJcResetWorkFields:
        ResetWorkFields(context);
        return 0;
    case kJcReadCycle:
        return RunCycle(context, binding, kJcReadItems, mask);
    case kJcWriteCycle:
        return RunCycle(context, binding, kJcSendItems, mask);
    default:
        return 0;
    }
}

std::int32_t RunJobCredentialExchange(SettingsContext* context, JobCredentialItems mask) {
    return DispatchJobCredentialRequest(context, kJcReadCycle, mask);
}

std::int32_t RunJobCredentialExchange2(SettingsContext* context, JobCredentialItems mask) {
    return DispatchJobCredentialRequest(context, kJcWriteCycle, mask);
}

std::int32_t JobCredentialExchangeIfEnabled(SettingsContext* context, JobCredentialItems mask) {
    return IsModelSwitchOn() == 1 ? DispatchJobCredentialRequest(context, kJcReadCycle, mask) : 0;
}

std::int32_t JobCredentialExchange2IfEnabled(SettingsContext* context, JobCredentialItems mask) {
    return IsModelSwitchOn() == 1 ? DispatchJobCredentialRequest(context, kJcWriteCycle, mask) : 0;
}

void ReleaseJobCredentialBinding(SettingsContext* context) {
    JobCredentialBinding* binding = BindingOf(context);
    if (binding && (binding->connection || binding->module)) {
        CloseAndUnload(context, binding);
    }
}
