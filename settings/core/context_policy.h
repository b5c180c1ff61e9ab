// The part of a library's policy that the core, model and store steps read: how the library's
// build of those steps differs from the shared steps. Each context carries the record of the
// library that created it (SettingsContext::policy), and a step reads the record of the context it
// works on (ContextPolicyOf), so contexts of different libraries step differently in one process.
// The engine fills the records from each library's policy; a lower layer only reads them.
#pragma once

#include <cstdint>

struct SettingsContext;
// The engine's whole record of a library's policy, of which this is the lower layers' part. Opaque
// to the lower layers, which hand it back to the engine untouched.
struct LibraryPolicy;
struct PageVector;

// How the paper steps of a library's build treat the orientation of user paper sizes. All off
// (the default) is the shared rule: width and length follow the devmode's landscape only in the
// forms with defaults, and the public paper members keep the size's own sides.
struct UserSizePaperRules {
    // ApplyPaperSize and ApplyPaperSizeWithDefaults alike: width and length are exchanged
    // whenever dmOrientation is 2, and dmPaperLength and dmPaperWidth are written exchanged.
    bool turnInputWithOrientation = false;
    // ApplyOutputPaperSize and its form with defaults: the output paper that follows the input
    // paper (1024) always takes the source geometry and then the input user size's row into the
    // free-size fields; a user size's width and length are exchanged when the orientation of its
    // own row is 2.
    bool outputByRowOrientation = false;
    // GetOutputCustomPaperExtent: the extent of a user size is exchanged when the orientation of
    // its row is 2.
    bool outputExtentByRowOrientation = false;
    // ApplyPaperSizeWithDefaults: a user size turned with the devmode's landscape is also written
    // turned into dmPaperLength and dmPaperWidth (one exchange, not two).
    bool inputMembersFollowSheet = false;
    // GetCurrentCustomPaperExtent: the extent read from dmPaperWidth and dmPaperLength is
    // exchanged in landscape too, as those members hold the turned sheet.
    bool currentExtentTurnsMembers = false;
};

// How the checks and rule lists of a library's build differ from the shared ones. The shared
// rule (the default): the pass-through values (vdmUserPrintMacro 160, vdmColorMode 255) are always
// allowed, and a rule action on wdmBuiltInFunc stores it like any other item.
struct ConstraintRules {
    // CanSetFieldValue answers 1 for the pass-through values whatever the checks found.
    bool passThroughValuesAllowed = true;
    // RunTransactList passes an action on wdmBuiltInFunc to NotifyItemChange with its value
    // instead of storing it.
    bool builtInFuncAsNotice = false;
};

// How a library's build selects the quality set of the user macro (ApplyUserMacroSelection). The
// shared rule (the default): macros 32-39, the set's file under "QualityList%d", its name loaded.
struct UserMacroSelectionRules {
    // Macro 160 also selects a set (index 128).
    bool takesMacro160 = false;
    // The set's name is loaded (LoadQualityName) under merge flag 0x80000.
    bool loadsName = true;
    // The set's file is read under the preset key "PresetList%d" instead of "QualityList%d".
    bool presetList = false;
};

// A library's variants of the lower layers' steps. The defaults are the shared steps.
struct ContextPolicy {
    // The engine's record this part belongs to (null for a record of the lower layers alone).
    const LibraryPolicy* library = nullptr;

    // --- The context's life (core).
    // A new context points at the template's page and control table instead of a copy of its
    // own (the rendering library's contexts, which show no property pages). The shared table is
    // never written through the context nor freed with it.
    bool shareTemplatePages = false;
    // The page and control table a new context copies (null: the template's pages, none): the
    // user-interface library's, whose contexts show and bind its property pages.
    const PageVector* (*pageTable)() = nullptr;
    // The stored settings and the remembered device-query results reloaded into a new context
    // (null: the registered step, ContextSteps::reloadStoredSettings).
    int (*reloadStoredSettings)(SettingsContext* context) = nullptr;
    // The help-language code of a new context into its work area (null: CopyHelpLanguageCode).
    void (*copyHelpLanguageCode)(SettingsContext* context) = nullptr;
    // Runs on a new context of mode 0 after its stored settings were reloaded and brought within
    // the rules, before the saved image takes its font tables (null: nothing).
    void (*afterStoredSettingsReload)(SettingsContext* context) = nullptr;
    // Releases what a library keeps in the work area of a context destroyed for good, after its
    // hook list is freed and before the work area goes (null: nothing).
    void (*releaseWorkAreaResources)(SettingsContext* context) = nullptr;

    // --- User paper sizes (core, model).
    // ItemsToUserSize, SrcItemsToUserSize: the two display names of a user-size row are the
    // size's resource string; otherwise the size's own name, as in the first name slot.
    bool userSizeDisplayNamesFromResources = true;
    UserSizePaperRules userSizePaperRules{};

    // --- Checks and rule lists (model).
    ConstraintRules constraintRules{};

    // --- Store.
    // The custom paper module answers event 47 (the user sizes of the custom paper page applied
    // and the paper recomputed); otherwise the event answers 0.
    bool customPaperRuleEvent = true;
    // The text check module answers events 17 (device information) and 21 (full tray
    // information); otherwise they answer 0.
    bool textCheckDeviceEvents = true;
    UserMacroSelectionRules userMacroSelection{};
    // SettingsFileRestore: the merge after a plain restore runs with vdmAdjustMode 1 cleared for
    // its time; otherwise it keeps it.
    bool restoreClearsAdjustMode = true;
    // The settings-file item loop in stamp mode first makes the stamp's own fields (1022-1032)
    // members of the watermark set; otherwise only fields that carry the stamp class take part.
    bool stampModePromotesFields = true;
    // The device query: a failed call of the bidirectional library stores its mapped error in the
    // driver API block of the context's work area; otherwise the last error is only read.
    bool bidiErrorToDriverApi = true;
};

// The policy record a step of the context follows: the context's own record; for a null context
// or one that carries none (a context set up by hand), the record registered as the default of
// new contexts (ContextSteps::policy); the shared steps when none is registered. Never null.
const ContextPolicy& ContextPolicyOf(const SettingsContext* context);
