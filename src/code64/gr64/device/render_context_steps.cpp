// The rendering library's own steps of a context's life.
#include "gr64/device/render_context_steps.h"

#include "settings/engine/render.h"

namespace gryn::render {

int RefreshAfterDeviceQueryRender(SettingsContext* context) {
    if (!context) {
        return 1;
    }
    ReloadPersistentSettings(ContextPrinterHandle(context), ReloadKind::kAll, context);
    if (GetSettingsImage(context) && GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 &&
        IsBidiFlagSet(context)) {
        ReloadBidiSettings(context);
    }
    return 1;
}

} // namespace gryn::render
