// The registry of the user paper size steps that the model asks of the store.
#include "settings/model/user_size_steps.h"

#include <cassert>

namespace {
UserSizeSteps g_userSizeSteps{};
} // namespace

void RegisterUserSizeSteps(const UserSizeSteps& steps) {
    g_userSizeSteps = steps;
}

const UserSizeSteps& GetUserSizeSteps() {
    assert(g_userSizeSteps.loadUserSize && g_userSizeSteps.loadAllUserSizes &&
           "the engine registers the user size steps at start-up");
    return g_userSizeSteps;
}
