// Start-up and shut-down of the settings engine.
#include "settings/engine/engine_start.h"

#include "settings/engine/build_variants.h"

#include "settings/core/context_api.h"
#include "settings/core/context_steps.h"
#include "settings/core/devmode_steps.h"
#include "settings/core/environment.h"
#include "settings/core/feature_bits.h"
#include "settings/core/feature_module.h"
#include "settings/engine/devmode_family.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "settings/core/user_size_records.h"
#include "settings/model/user_size_steps.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_query.h"
#include "settings/store/modules/feature_codes.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/modules/judge_hook_fields.h"
#include "settings/store/modules/module_chapters.h"
#include "settings/store/modules/module_color_profiles.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/modules/module_font_subst.h"
#include "settings/store/modules/module_locks.h"
#include "settings/store/modules/module_stamps.h"
#include "settings/store/modules/module_text_checks.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/settings_files/settings_file.h"

namespace {

constexpr BuildVariants kSharedVariants{.workDefaultsOverStoredDevmode = true,
                                        .lockedFieldsKeepValue = true,
                                        .win9xNarrowNames = true,
                                        .privatePartAtDmSize = true,
                                        .lockDataOffWin9xOnly = true,
                                        .companionBytesFromRegistry = true,
                                        .userSizeWithCustomPaperCode = false,
                                        .commandNodeByAlternative = false,
                                        .nodeTypeLowByte = false,
                                        .pageEventsOfModules = true,
                                        .userSizeDisplayNamesFromResources = true,
                                        .userMacroTakes160 = false,
                                        .userMacroLoadsName = true,
                                        .userMacroFromPresetList = false,
                                        .userSizeOrientationOfRendering = false,
                                        .restoreClearsAdjustMode = true,
                                        .stampModePromotesFields = true,
                                        .passThroughValuesAllowed = true,
                                        .builtInFuncAsNotice = false,
                                        .userSizeMembersFollowSheet = false,
                                        .companionBytesInDeriveFlags = false,
                                        .languageIdsOfDriverHelpFile = false,
                                        .compactBlockMark = false,
                                        .credentialReadInMerge = false,
                                        .bidiErrorToDriverApi = true};
constexpr BuildVariants kRenderVariants{.workDefaultsOverStoredDevmode = false,
                                        .lockedFieldsKeepValue = false,
                                        .win9xNarrowNames = false,
                                        .privatePartAtDmSize = false,
                                        .lockDataOffWin9xOnly = false,
                                        .companionBytesFromRegistry = false,
                                        .userSizeWithCustomPaperCode = true,
                                        .commandNodeByAlternative = true,
                                        .nodeTypeLowByte = true,
                                        .pageEventsOfModules = false,
                                        .userSizeDisplayNamesFromResources = false,
                                        .userMacroTakes160 = true,
                                        .userMacroLoadsName = false,
                                        .userMacroFromPresetList = false,
                                        .userSizeOrientationOfRendering = true,
                                        .restoreClearsAdjustMode = false,
                                        .stampModePromotesFields = true,
                                        .passThroughValuesAllowed = true,
                                        .builtInFuncAsNotice = false,
                                        .userSizeMembersFollowSheet = false,
                                        .companionBytesInDeriveFlags = false,
                                        .languageIdsOfDriverHelpFile = false,
                                        .compactBlockMark = false,
                                        .credentialReadInMerge = false,
                                        .bidiErrorToDriverApi = true};
// The user-interface library's builds: the shared steps but where a switch below differs.
constexpr BuildVariants kUiVariants = [] {
    BuildVariants ui = kSharedVariants;
    // The user macro selects the presets (32-39 and 160) and loads the preset's name.
    ui.userMacroTakes160 = true;
    ui.userMacroLoadsName = true;
    ui.userMacroFromPresetList = true;
    // The value checks answer what the rules found; a rule's built-in function is a notice.
    ui.passThroughValuesAllowed = false;
    ui.builtInFuncAsNotice = true;
    // A landscape user size is exchanged once, public members included.
    ui.userSizeMembersFollowSheet = true;
    // Item defaults without the locked-field exceptions and without the Windows 9x names.
    ui.lockedFieldsKeepValue = false;
    ui.win9xNarrowNames = false;
    // The merge: private parts at the fixed public size, lock data on every platform, the
    // job-credential read under DevmodeMergeFlags::kWorkPrompt.
    ui.privatePartAtDmSize = false;
    ui.lockDataOffWin9xOnly = false;
    ui.credentialReadInMerge = true;
    // The derived work bytes, the languages and the compact block's mark.
    ui.companionBytesInDeriveFlags = true;
    ui.languageIdsOfDriverHelpFile = true;
    ui.compactBlockMark = true;
    // The device query reads a failed call's last error without storing it.
    ui.bidiErrorToDriverApi = false;
    // Settings files: the merge after a plain restore keeps vdmAdjustMode as it is, and a stamp
    // transfer takes only the fields that carry the stamp class.
    ui.restoreClearsAdjustMode = false;
    ui.stampModePromotesFields = false;
    return ui;
}();

} // namespace

const BuildVariants& BuildVariantsOf(EngineBuild build) {
    switch (build) {
    case EngineBuild::Render:
        return kRenderVariants;
    case EngineBuild::Ui:
        return kUiVariants;
    case EngineBuild::Shared:
        return kSharedVariants;
    }
    return kSharedVariants;
}

namespace {
// The policy record of this library image (EngineDllMain); the engine's own steps until attach.
LibraryPolicy g_library{EnginePolicy{}};
} // namespace

LibraryPolicy::LibraryPolicy(const EnginePolicy& policy) {
    Select(policy);
}

void LibraryPolicy::Select(const EnginePolicy& selected) {
    policy = selected;
    variants = &BuildVariantsOf(selected.build);
    const BuildVariants& v = *variants;
    const bool turns = v.userSizeOrientationOfRendering;
    layers = ContextPolicy{
        .library = this,
        // The library's own steps of its contexts' life, as its policy names them.
        .shareTemplatePages = selected.contextSteps.shareTemplatePages,
        .pageTable = selected.contextSteps.pageTable,
        .reloadStoredSettings = selected.contextSteps.reloadStoredSettings
                                    ? selected.contextSteps.reloadStoredSettings
                                    : RefreshAfterDeviceQuery,
        .copyHelpLanguageCode = selected.contextSteps.copyHelpLanguageCode,
        .afterStoredSettingsReload = selected.contextSteps.afterStoredSettingsReload,
        .releaseWorkAreaResources = selected.contextSteps.releaseWorkAreaResources,
        .userSizeDisplayNamesFromResources = v.userSizeDisplayNamesFromResources,
        .userSizePaperRules = UserSizePaperRules{.turnInputWithOrientation = turns,
                                                 .outputByRowOrientation = turns,
                                                 .outputExtentByRowOrientation = turns,
                                                 .inputMembersFollowSheet = v.userSizeMembersFollowSheet,
                                                 .currentExtentTurnsMembers = v.userSizeMembersFollowSheet},
        .constraintRules = ConstraintRules{.passThroughValuesAllowed = v.passThroughValuesAllowed,
                                           .builtInFuncAsNotice = v.builtInFuncAsNotice},
        // The modules' events of the property pages are answered by the builds that have pages.
        .customPaperRuleEvent = v.pageEventsOfModules,
        .textCheckDeviceEvents = v.pageEventsOfModules,
        .userMacroSelection = UserMacroSelectionRules{.takesMacro160 = v.userMacroTakes160,
                                                      .loadsName = v.userMacroLoadsName,
                                                      .presetList = v.userMacroFromPresetList},
        .restoreClearsAdjustMode = v.restoreClearsAdjustMode,
        .stampModePromotesFields = v.stampModePromotesFields,
        .bidiErrorToDriverApi = v.bidiErrorToDriverApi};
}

const LibraryPolicy& LibraryPolicyOf(const SettingsContext* context) {
    const ContextPolicy& layers = ContextPolicyOf(context);
    return layers.library ? *layers.library : g_library;
}

const BuildVariants& BuildVariantsOf(const SettingsContext* context) {
    return *LibraryPolicyOf(context).variants;
}

const LibraryPolicy& GetLibraryPolicy() {
    return g_library;
}

void RegisterLayerSteps() {
    // New contexts carry this library image's policy record, which names the library's own steps.
    RegisterContextSteps(ContextSteps{
        .loadModel = [](SettingsContext* context) -> const ModelDescription* { return LoadModel(context); },
        .allocEvalStack = AllocEvalStack,
        .freeEvalStack = FreeEvalStack,
        .uiResourceLibraryName = [](const SettingsContext* context) -> LPCWSTR {
            return context->model->header.uiResDllName;
        },
        .buildDefaultImage = DevmodeBuildDefault,
        .reloadStoredSettings = RefreshAfterDeviceQuery,
        .refreshAllFieldNodes = RefreshAllFieldNodes,
        .releaseJobCredentials = ReleaseJobCredentialBinding,
        .policy = &g_library.layers});
    RegisterDevmodeSteps(DevmodeSteps{.merge = DevmodeMerge,
                                      .repairPublicMembers = RepairPublicMembers,
                                      .afterMerge = AfterDevmodeMerge,
                                      .compareVersionNumbers = CompareVersionNumbers,
                                      .runConversionSteps = RunConversionSteps});
    // The hook lists copy the store's feature-module table; the rules read the modules' fields.
    std::int32_t count = 0;
    const FeatureModule* rows = GetFeatureModules(&count);
    RegisterFeatureModuleTable(FeatureModuleTable{.rows = rows,
                                                  .count = count,
                                                  .computeField = ComputeJudgeHookUcf,
                                                  .handlerTakesEvent = FeatureHandlerTakesEvent});
    // The model's paper geometry, capabilities and change propagation load the user paper sizes
    // that the store's named lists keep.
    RegisterUserSizeSteps(UserSizeSteps{.loadUserSize = LoadUserSize, .loadAllUserSizes = LoadAllUserSizes});
    RegisterFeatureMask(kDriverFeatureMask);
}

const EnginePolicy& GetEnginePolicy() {
    return g_library.policy;
}

void SelectEngineBuild(EngineBuild build) {
    SelectEnginePolicy(EnginePolicy{.library = g_library.policy.library, .build = build});
}

void SelectEnginePolicy(const EnginePolicy& policy) {
    g_library.Select(policy);
    RegisterLayerSteps();
}

void EngineProcessAttach() {
    InitLibraryLocks();
    RegisterLayerSteps();
    // The feature modules plug into their rows of the module table.
    InstallChapterModule();
    InstallStampModule();
    InstallColorProfileModule();
    InstallCustomPaperModule();
    InstallFontSubstModule();
    InstallLockModule();
    InstallTextCheckModule();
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
        g_library.Select(policy ? *policy : EnginePolicy{});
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
