// What the lower layers ask of the devmode family, which sits in the engine layer above them:
// the merge of an incoming devmode, the repair of its public members, the recalculation after a
// merge and the conversion steps of an older devmode version. The engine registers the steps
// once at start-up; a test that runs a lower layer alone registers its own through the same call.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstddef>
#include <cstdint>

// Answers of the version comparisons.
constexpr int kVersionNotOlder = 0;
constexpr int kVersionOlder = 1;
constexpr int kVersionNotComparable = 2;

struct DevmodeSteps {
    // DevmodeMerge (engine/devmode_family.h): the incoming devmode of incomingBytes bytes merged
    // into the context under the flags; 1 on success.
    int (*merge)(SettingsContext* context, const DEVMODEW* incoming, std::size_t incomingBytes,
                 DevmodeMergeFlags flags);
    // RepairPublicMembers (engine/public_devmode.h): the image's public members brought back to
    // values the driver takes.
    void (*repairPublicMembers)(SettingsImage* image, SettingsContext* context);
    // AfterDevmodeMerge (engine/public_devmode.h): the recalculation after a merge of the kind.
    void (*afterMerge)(SettingsImage* image, SettingsContext* context, MergeRecalcKind kind);
    // CompareVersionNumbers and RunConversionSteps (engine/devmode_upgrade.h): the order of two
    // version numbers, and the model's conversion steps from one version to another.
    int (*compareVersionNumbers)(std::uint32_t a, std::uint32_t b);
    int (*runConversionSteps)(std::uint32_t from, std::uint32_t to, SettingsContext* context);
};

// Registers the steps (copied). Not locked: called at process attach.
void RegisterDevmodeSteps(const DevmodeSteps& steps);
// The registered steps. Calling one before they are registered is a programming error.
const DevmodeSteps& GetDevmodeSteps();
