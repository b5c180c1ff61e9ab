// Stand-ins for the model loader and the rule evaluator's stack, until those parts are built.
#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"

// A model of all zeros for every printer whose data file exists; null when the driver information
// cannot be read or its data file is missing, as the real loader answers.
ModelDescription* LoadModel(SettingsContext* context) {
    static ModelDescription zeroModel{};
    if (!context) {
        return nullptr;
    }
    auto* info = static_cast<DRIVER_INFO_2W*>(AllocPrinterDriverInfo(context->printer, 2));
    const bool present = info && info->pDataFile && FileExists(info->pDataFile);
    FreeGlobal(info);
    return present ? &zeroModel : nullptr;
}

void FreeModelList() {}

