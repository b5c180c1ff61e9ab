// What a library's build of the engine steps does differently from the shared steps, and the
// record of a library's policy that the contexts it creates hold. Each library names its build in
// its policy at attach (EnginePolicy::build); the engine fills the library's record from it, the
// contexts the library creates carry the record, and a step reads the record of the context it
// works on: the engine's steps the build's variants (BuildVariantsOf), the lower layers' steps
// their part of the record (ContextPolicyOf, settings/core/context_policy.h).
#pragma once

#include "settings/core/context_policy.h"
#include "settings/engine/engine.h"

struct BuildVariants {
    // DevmodeBuildDefault: after the printer's default devmode is taken, the work fields of area 3
    // take their model defaults and wdmDriverVersion the driver version text.
    bool workDefaultsOverStoredDevmode;
    // DevmodeApplyItemDefaults: a field whose setting lock is on (tray, media, N-up kind, duplex,
    // print type, resolution, colour) keeps its value; on Windows 9x the device and form names
    // are 8-bit texts of half the size.
    bool lockedFieldsKeepValue;
    bool win9xNarrowNames;
    // DevmodeMerge: the private part of a devmode is found at its dmSize; otherwise at the fixed
    // size of the public part (220), whatever dmSize says.
    bool privatePartAtDmSize;
    // DevmodeMerge: the lock data (and the remote printer's lock events) are loaded only off
    // Windows 9x; otherwise on every platform whenever the flags ask for them.
    bool lockDataOffWin9xOnly;
    // DevmodeMerge: work bytes 717 (job binder) and 705 (preview) are set from the companion
    // tools installed; otherwise they stay as the merged devmode brought them.
    bool companionBytesFromRegistry;
    // MergePublicDevmode: a user size (both lengths) is taken with a custom paper code also when
    // DM_PAPERSIZE is set, the lengths are exchanged in landscape and the free-size fields follow
    // also for a stored user size (the rendering library's paper steps).
    bool userSizeWithCustomPaperCode;
    // The option items of command groups find their UI entry by key and alternative (or an entry
    // for every alternative); otherwise the first entry of the key, whatever its alternative.
    bool commandNodeByAlternative;
    // GetFieldNodeType: only the low 8 bits of the node's type word (PickPage, PickSlot and
    // FontTbl read as PickOne); otherwise the word without its two flag bits.
    bool nodeTypeLowByte;
    // The custom paper module answers event 47 and the text check module events 17 and 21 (the
    // steps of the property pages); otherwise they answer 0.
    bool pageEventsOfModules;
    // ItemsToUserSize, SrcItemsToUserSize: the two display names of a user-size row are the
    // size's resource string; otherwise the size's own name, as in the first name slot.
    bool userSizeDisplayNamesFromResources;
    // ApplyUserMacroSelection: also macro 160 selects a set (index 128); the set's name is loaded
    // under merge flag 0x80000; the set's file is read under "PresetList%d" (the preset list)
    // instead of "QualityList%d".
    bool userMacroTakes160;
    bool userMacroLoadsName;
    bool userMacroFromPresetList;
    // The paper steps turn user sizes by the rendering library's rules (UserSizePaperRules): the
    // input paper with the devmode's landscape in every form, public members included; the output
    // paper and its extent with the orientation of the size's own row; the output paper that
    // follows the input paper by the source geometry alone. Otherwise by the shared rules.
    bool userSizeOrientationOfRendering;
    // SettingsFileRestore: the merge after a plain restore runs with vdmAdjustMode 1 cleared for
    // its time; otherwise it keeps it.
    bool restoreClearsAdjustMode;
    // The settings-file item loop in stamp mode first makes the stamp's own fields (1022-1032)
    // members of the watermark set; otherwise only fields that carry the stamp class take part.
    bool stampModePromotesFields;
    // CanSetFieldValue: the pass-through values (vdmUserPrintMacro 160, vdmColorMode 255) are
    // allowed whatever the checks found; otherwise the checks' answer stands.
    bool passThroughValuesAllowed;
    // The rule lists (ApplyRuleList) pass an action on wdmBuiltInFunc to NotifyItemChange instead
    // of storing it.
    bool builtInFuncAsNotice;
    // ApplyPaperSizeWithDefaults: a user size turned with landscape is written turned into the
    // public paper members too; GetCurrentCustomPaperExtent then turns those members back.
    bool userSizeMembersFollowSheet;
    // ContextDeriveFlags: work bytes 717 (job binder) and 705 (preview) from the companion tools
    // installed; otherwise 0.
    bool companionBytesInDeriveFlags;
    // DevmodeApplyItemDefaults: vdmLanguageID and vdmDspLanguageID from the installed driver's
    // help file name; otherwise from the help file name in printer data.
    bool languageIdsOfDriverHelpFile;
    // StampHeaderStrings: the compact settings block's mark "VCOMMON" and version 5; otherwise an
    // empty mark and version 0.
    bool compactBlockMark;
    // DevmodeMerge: after the companion bytes, the job-credential read of the items 0x389F when
    // the flags hold DevmodeMergeFlags::kWorkPrompt.
    bool credentialReadInMerge;
    // The device query: a failed call of the bidirectional library stores its mapped error in the
    // driver API block of the context's work area; otherwise the last error is only read.
    bool bidiErrorToDriverApi;
};

// The variants of a build.
const BuildVariants& BuildVariantsOf(EngineBuild build);

// A library's policy as the contexts it creates hold it: the policy the library handed over, the
// variants of its build and the part the lower layers read (whose library member points back at
// the record). Not copyable: contexts point at it. A program or test that runs contexts of two
// libraries' builds in one process keeps one record for each and creates each context with its
// record's layers (CreateContextEx); the record outlives the contexts.
struct LibraryPolicy {
    explicit LibraryPolicy(const EnginePolicy& policy);
    LibraryPolicy(const LibraryPolicy&) = delete;
    LibraryPolicy& operator=(const LibraryPolicy&) = delete;
    // Fills the record from the policy (its build's variants and steps), in place.
    void Select(const EnginePolicy& policy);

    EnginePolicy policy;
    const BuildVariants* variants;
    ContextPolicy layers;
};

// The record of the library whose policy the context follows: the context's own, else that of
// this library image (the policy it attached with). Never null.
const LibraryPolicy& LibraryPolicyOf(const SettingsContext* context);
// The variants of the build the context follows (LibraryPolicyOf).
const BuildVariants& BuildVariantsOf(const SettingsContext* context);
// The record of this library image: the default of the contexts it creates.
const LibraryPolicy& GetLibraryPolicy();
