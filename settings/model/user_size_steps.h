// What the model asks of the store about the user paper sizes: the sizes are kept as sections of
// the printer's settings INI, which the store's named lists read (settings/store/named_lists/named_lists.h),
// while the paper geometry, the capabilities and the change propagation of the model use them.
// The engine registers the steps once at start-up; a test that runs the model without the engine
// registers its own through the same call.
#pragma once

#include "settings/core/context.h"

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

// How the paper steps of a library's build treat the orientation of user paper sizes. All off
// (the default) is the shared rule: width and length follow the devmode's landscape only in the
// forms with defaults, and the public paper members keep the size's own sides.
struct UserSizePaperRules {
    // ApplyPaperSize and ApplyPaperSizeWithDefaults alike: width and length are exchanged
    // whenever dmOrientation is 2, and dmPaperLength and dmPaperWidth are written exchanged.
    bool turnInputWithOrientation;
    // ApplyOutputPaperSize and its form with defaults: the output paper that follows the input
    // paper (1024) always takes the source geometry and then the input user size's row into the
    // free-size fields; a user size's width and length are exchanged when the orientation of its
    // own row is 2.
    bool outputByRowOrientation;
    // GetOutputCustomPaperExtent: the extent of a user size is exchanged when the orientation of
    // its row is 2.
    bool outputExtentByRowOrientation;
    // ApplyPaperSizeWithDefaults: a user size turned with the devmode's landscape is also written
    // turned into dmPaperLength and dmPaperWidth (one exchange, not two).
    bool inputMembersFollowSheet;
    // GetCurrentCustomPaperExtent: the extent read from dmPaperWidth and dmPaperLength is
    // exchanged in landscape too, as those members hold the turned sheet.
    bool currentExtentTurnsMembers;
};

// Sets the rules (copied). Not locked: called at process attach.
void SetUserSizePaperRules(const UserSizePaperRules& rules);
// The rules set; the shared rule before any is set.
const UserSizePaperRules& GetUserSizePaperRules();
