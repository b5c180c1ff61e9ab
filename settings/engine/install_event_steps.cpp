// The services of the user-interface library's printer install event: model defaults and custom
// functions of fields, the device-query section, the second job-credential exchange, the
// print-notification capabilities, the status service, the locked default settings and the lock
// state of a printer connection, and the context's kind word.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/print_notification.h"
#include "settings/core/setting_locks.h"
#include "settings/core/units.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/device_info.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/persist/lock_data.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <cstring>

namespace {
// The printer-data type code of the grouped lock bits, and their storage class.
constexpr std::uint32_t kLockGroupTypeCode = 4;
constexpr int kLockGroupClass = 2;
} // namespace

int SaveCurrentAsLockDefault(SettingsContext* context) {
    if (!context || !context->work || !context->image || !context->work->defaultImage) {
        return 0;
    }
    std::memcpy(context->work->defaultImage->bytes, context->image->bytes, GetSettingsImageSize());
    return SaveLockDefaultData(context->printer, context);
}

int LoadConnectionLockState(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    HANDLE printer = context->printer;
    LoadFieldRange(printer, context, FindField(context, FieldId::vdmLock000InfoBitDefault), kLockGroupClass,
                   kLockGroupTypeCode, u"vdmLock000InfoBit", FieldNumber(FieldId::vdmLock000InfoBitDefault),
                   FieldNumber(FieldId::vdmLock000InfoBitResolution));
    LoadFieldRange(printer, context, FindField(context, FieldId::vdmLock001InfoBitColor), kLockGroupClass,
                   kLockGroupTypeCode, u"vdmLock001InfoBit", FieldNumber(FieldId::vdmLock001InfoBitColor),
                   FieldNumber(FieldId::vdmLock001InfoBit7));
    ReadFieldFromPrinterData(printer, context, FindField(context, FieldId::vdmLockDstResolutionBoth),
                             PersistFlags::kNone, nullptr);
    return LoadLockData(printer, context);
}

void SetContextKindWord(SettingsContext* context, ContextKind kind) {
    if (context && context->work) {
        context->work->kind = kind;
    }
}
