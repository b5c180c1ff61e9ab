// The settings engine's steps for the Duz interface of the settings library: the device
// information of a new handle, the user code of the job-credential library and the path of the
// printer's settings INI.
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/engine/api.h"
#include "settings/store/device/device_query.h"
#include "settings/store/job_credentials/job_credentials.h"

int ApiObtainDeviceInfoIfNeeded(SettingsContext* context, int mayQuery) {
    return ObtainDeviceInfoIfNeeded(context, mayQuery);
}

int ApiReadUserCode(HANDLE printer, std::u16string* code) {
    return ReadJobCredentialItemText(printer, kJcItemUserCode, code);
}

int ApiSettingsIniPathOf(HANDLE printer, LPWSTR buffer, std::size_t size) {
    return ExportIniFileName(buffer, size, IsTerminalServer(printer) ? 1 : 0, printer);
}
