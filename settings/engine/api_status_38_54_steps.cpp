// The engine's steps for the records of the command status: whether the job-credential library
// holds a user code, and the size of the punch-hole option names.
#include "settings/engine/api.h"

#include "settings/core/public/fields.h"

#include "settings/model/allowed_values.h"
#include "settings/store/job_credentials/job_credentials.h"

namespace {

// The job-credential item and kind of the user code.
constexpr DWORD kUserCodeItem = 1;
constexpr DWORD kUserCodeKind = 1;
// The keys whose option names the punch-hole list offers: the punching switch's own key, then
// the key that stands in when the first has none.
constexpr std::uint16_t kPunchHoleKeys[] = {FieldNumber(FieldId::vdmFuncSelectPunch), 723};

} // namespace

int ApiJobCredentialHasUserCode(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // The buffer is of the item's fixed size (18 bytes); the library cuts and terminates within it.
    char16_t code[9] = {};
    if (!ReadJobCredentialItem(ContextPrinterHandle(context), kUserCodeItem, kUserCodeKind, code)) {
        return 0;
    }
    code[8] = 0;
    return code[0] != 0 ? 1 : 0;
}

int ApiPunchHoleNamesSize(SettingsContext* context, std::uint32_t* size) {
    *size = 0;
    for (const std::uint16_t key : kPunchHoleKeys) {
        std::uint32_t bytes = 0;
        if (ItemListOptionNames(context, key, 0, nullptr, &bytes) == -1) {
            return -1;
        }
        if (bytes != 0) {
            *size = bytes;
            return 1;
        }
    }
    return 0;
}
