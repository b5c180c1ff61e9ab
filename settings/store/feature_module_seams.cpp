// Installs the hook list, the feature-module broadcasts, the feature mask, the model capability
// test and the modules' computed rule fields into the core's seams.
#include "settings/core/feature_bits.h"
#include "settings/core/hook_list.h"
#include "settings/core/seams.h"
#include "settings/store/feature_modules.h"
#include "settings/store/judge_hook_fields.h"

namespace {

int SendEventSeam(SettingsContext* context, int event, std::uint64_t* answer) {
    return SendFeatureEvent(context, event, answer);
}

int FeatureBitSeam(SettingsContext*, int bit) {
    return bit < 0 ? 0 : FeatureBit(static_cast<std::uint32_t>(bit));
}

// The seam's argument is the capability mask.
int ModelCapabilitySeam(SettingsContext* context, int mask) {
    return HasModelCapability(context, static_cast<std::uint32_t>(mask));
}

} // namespace

void InstallFeatureModuleSeams() {
    CoreSeams& seams = GetCoreSeams();
    seams.buildHookList = BuildHookList;
    seams.freeHookList = FreeHookList;
    seams.sendFeatureEvent = SendEventSeam;
    seams.featureBit = FeatureBitSeam;
    seams.hasModelCapability = ModelCapabilitySeam;
    seams.computeJudgeHookUcf = ComputeJudgeHookUcf;
}
