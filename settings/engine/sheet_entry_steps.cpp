// What the user-interface library's entry points ask of a context before a sheet or a document
// properties call works on it: the settings image made trustworthy, the model's item and paper
// tests, and the environment answers of the sheets' work settings.
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/devmode.h"
#include "settings/core/devmode_steps.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/registry_access.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/model/capabilities_internal.h"
#include "settings/model/item_nodes.h"
#include "settings/model/model_desc.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device/device_info.h"

int CheckSheetSettingsImage(SettingsContext* context) {
    if (!context || !context->model || !context->image) {
        return 0;
    }
    SettingsImage* image = context->image;
    const auto* devmode = reinterpret_cast<const DEVMODEW*>(SettingsImageDevmodeBytes(image));
    const std::uint32_t bytes = static_cast<std::uint32_t>(devmode->dmSize) + devmode->dmDriverExtra;
    bool reset = bytes != GetDevmodeSize();
    bool upgrade = false;
    if (!reset && !DevmodeMatchesTemplate(image)) {
        upgrade = DevmodeIsSameModel(image) && CompareDevmodeVersions(image) == kVersionOlder;
        reset = !upgrade;
    }
    if (reset) {
        // An image of another size or another model is never merged field by field: it starts
        // again from the defaults and the stored settings.
        DevmodeInitDefaults(context);
        FreeFontBuffers(context);
        RefreshAfterDeviceQuery(context);
    } else if (upgrade) {
        UpgradeDevmode(image, context);
    }
    return 1;
}

int IsContextItemDisabled(SettingsContext* context, FieldId fieldId) {
    return context && context->model ? IsItemDisabled(context, fieldId) : 0;
}

int ContextCompanionToolInstalled(SettingsContext* context, int which) {
    return IsCompanionFunctionInstalled(which, context);
}

int ContextAdministratorIfRequired(const SettingsContext* context) {
    return IsAdministratorIfRequired(context);
}

int ContextModelPapers(SettingsContext* context, std::vector<EnginePaperSize>* papers) {
    if (!context || !context->model || !papers) {
        return 0;
    }
    papers->clear();
    const UiEntry* entry = LookupFieldNode(FieldId::dmPaperSize, context);
    if (!entry || BaseUiType(entry) != kUiPickPage) {
        return 0;
    }
    for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
        papers->push_back({option->widthOrCount, option->length});
    }
    return papers->empty() ? 0 : 1;
}

int ContextApplyLocaleDefaults(SettingsContext* context) {
    return context ? ApplyLocaleDefaults(context) : 0;
}
