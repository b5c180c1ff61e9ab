// Start-up and shut-down of the settings engine.
#include "settings/engine/engine_start.h"

#include "settings/core/context_api.h"
#include "settings/core/context_steps.h"
#include "settings/core/devmode_steps.h"
#include "settings/core/feature_module.h"
#include "settings/core/seams.h"
#include "settings/core/setting_locks.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/engine/public_devmode.h"
#include "settings/core/resource_strings.h"
#include "settings/core/setting_predicates.h"
#include "settings/model/allowed_values.h"
#include "settings/model/change_propagation.h"
#include "settings/model/computed_fields.h"
#include "settings/model/model_image.h"
#include "settings/model/paper_geometry.h"
#include "settings/model/rule_eval.h"
#include "settings/store/device_query.h"
#include "settings/store/feature_modules.h"
#include "settings/store/job_credentials.h"
#include "settings/store/lock_data.h"
#include "settings/store/module_chapters.h"
#include "settings/store/module_color_profiles.h"
#include "settings/store/module_font_subst.h"
#include "settings/store/module_locks.h"
#include "settings/store/module_stamps.h"
#include "settings/store/module_custom_paper.h"
#include "settings/store/module_text_checks.h"
#include "settings/store/named_lists.h"
#include "settings/store/settings_file.h"
#include "settings/store/stored_settings_seams.h"
#include "settings/store/user_code.h"
#include "settings/store/user_settings.h"

namespace {

// The policy record of this library image (EngineDllMain); the engine's own steps until attach.
EnginePolicy g_policy{};

} // namespace

void RegisterLayerSteps() {
    RegisterContextSteps(ContextSteps{
        .loadModel = [](SettingsContext* context) -> const ModelDescription* { return LoadModel(context); },
        .allocEvalStack = AllocEvalStack,
        .freeEvalStack = FreeEvalStack,
        .uiResourceLibraryName = [](const SettingsContext* context) -> LPCWSTR {
            return context->model->header.uiResDllName;
        }});
    RegisterDevmodeSteps(DevmodeSteps{.merge = DevmodeMerge,
                                      .repairPublicMembers = RepairPublicMembers,
                                      .afterMerge = AfterDevmodeMerge,
                                      .compareVersionNumbers = CompareVersionNumbers,
                                      .runConversionSteps = RunConversionSteps});
    // The hook lists copy the store's feature-module table.
    std::int32_t count = 0;
    const FeatureModule* rows = GetFeatureModules(&count);
    RegisterFeatureModuleTable(rows, count);
}

const EnginePolicy& GetEnginePolicy() {
    return g_policy;
}

void EngineProcessAttach() {
    InitLibraryLocks();
    RegisterLayerSteps();
    // The parts of the engine answer the core's questions about the model.
    InstallRuleEvalSeams();
    InstallComputedFieldSeams();
    InstallFeatureModuleSeams();
    InstallChapterModule();
    // Chapter default trays name the device's trays by the device query's tray map.
    SetChapterTrayMapper(MapTrayCode);
    InstallStampModule();
    InstallColorProfileModule();
    InstallCustomPaperModule();
    InstallChangePropagationSeams();
    InstallPaperGeometrySeams();
    // The allowed values of the driver API's variables (the sort types among them).
    InstallAllowedValueSeams();
    InstallStoredSettingsSeams();
    InstallSettingPredicateSeams();
    GetStoredSettingsSeams().isDefaultLocked = [](SettingsContext* context) {
        return IsDefaultLocked(context);
    };
    // The context's default image is built from the model's and the built-in defaults.
    InstallDevmodeSeams();
    GetCoreSeams().loadPrinterDefaultDevmode = LoadPrinterDefaultDevmode;
    InstallPublicDevmodeSeams();
    // Older devmodes are upgraded by the model's conversion rules; locked defaults are read.
    InstallDevmodeUpgradeSeams();
    InstallLockDataSeams();
    // Languages and the texts of the UI resource library.
    InstallLocaleSeams();
    InstallResourceStringSeams();
    // Settings files are restored by the settings-file code.
    InstallSettingsFileSeams();
    // The named lists go through the settings files, which store what the settings select into
    // the lists again.
    InstallNamedListSeams();
    // A quality set of another file kind is merged into the user's copy; the devmode merge's
    // user-code load keeps to this library's gate.
    InstallUserSettingsSeams();
    InstallUserCodeSeams();
    // Job credentials are exchanged with the job-credential library of the driver folder.
    InstallJobCredentialSeams();
    // The feature modules plug into their rows of the module table.
    InstallFontSubstModule();
    InstallLockModule();
    InstallTextCheckModule();
    // Event 17 asks for a device query of the context's own settings; the code the sender passes
    // names no image of ours, so it is not taken as one.
    GetTextCheckLinks().obtainDeviceInfo = [](SettingsContext* context, std::uint64_t) -> std::int32_t {
        return context ? ObtainDeviceInfo(context, context->image) : 0;
    };
}

void EngineProcessDetach() {
    // The models first, then every parked context (which never frees a model), then the locks
    // the caches used.
    FreeModelList();
    FlushContextCaches(1);
    FreeLibraryLocks();
}

BOOL EngineDllMain(HINSTANCE module, DWORD reason, HINSTANCE* keepModule, const EnginePolicy* policy) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (keepModule) {
            *keepModule = module;
        }
        g_policy = policy ? *policy : EnginePolicy{};
        EngineProcessAttach();
        break;
    case DLL_PROCESS_DETACH:
        EngineProcessDetach();
        break;
    default:
        break;
    }
    return TRUE;
}
