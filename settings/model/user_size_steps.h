// What the model asks of the store about the user paper sizes: the sizes are kept as sections of
// the printer's settings INI, which the store's named lists read (settings/store/named_lists/named_lists.h),
// while the paper geometry, the capabilities and the change propagation of the model use them.
// The engine registers the steps once at start-up; a test that runs the model without the engine
// registers its own through the same call.
#pragma once

#include "settings/core/context.h"
#include "settings/core/context_policy.h"

struct UserSizeSteps {
    // LoadUserSize: user size n (0-9) read from its section into the free-size fields 915-919 and
    // the fields of user size n + 1; 1 when read, 0 for n outside 0-9.
    int (*loadUserSize)(SettingsContext* context, int n);
    // LoadAllUserSizes: the ten user sizes into their records (user_size_records.h) once per
    // context; 1, 0 for a null context.
    int (*loadAllUserSizes)(SettingsContext* context);
};

// Registers the steps (copied). Not locked: called at process attach.
void RegisterUserSizeSteps(const UserSizeSteps& steps);
// The registered steps. Calling one before they are registered is a programming error.
const UserSizeSteps& GetUserSizeSteps();

// How the paper steps of a library's build treat the orientation of user paper sizes
// (UserSizePaperRules) is a part of the library's policy that each context carries
// (ContextPolicyOf(context).userSizePaperRules).
