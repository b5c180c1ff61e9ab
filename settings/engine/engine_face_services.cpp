// The services of the driver libraries (services.h) that are not the layers' own operations: small
// readers over the context, the paper geometry and the plug-in lists.
#include "settings/engine/services.h"

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/model/paper_geometry.h"
#include "settings/store/plugins/plugin_registry.h"

HANDLE ContextPrinterHandle(const SettingsContext* context) {
    return context ? context->printer : nullptr;
}

int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length) {
    PaperExtent extent{};
    if (!context || !ComputeCurrentPaperExtent(context, &extent)) {
        return 0;
    }
    if (width) {
        *width = extent.width;
    }
    if (length) {
        *length = extent.length;
    }
    return 1;
}

LPCWSTR DriverRecordText(const SettingsContext* context, int slot) {
    return context ? DriverRecordText(context->driverRecord, slot) : nullptr;
}

std::uint32_t PluginListCount(const PluginList* list) {
    return list ? list->count : 0;
}

std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index) {
    return list && index < list->count && list->items[index] ? list->items[index]->forceRaw : 0;
}

const char* PluginListInstallPath(const PluginList* list, std::uint32_t index) {
    return list && index < list->count && list->items[index] ? list->items[index]->installPath : nullptr;
}
