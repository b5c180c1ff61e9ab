// Operations of later parts of the engine that the core calls. Each starts with the answer the
// core gives while the part is missing, and the part installs its own when it is built.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

struct CoreSeams {
    // 1 when the sheet is landscape (computed rule fields); the core answers 0.
    int (*isSheetLandscape)(SettingsContext* context);
    // Sends a feature event to the context's modules and answers the first non-zero answer, with
    // the answer word filled; the core answers 0 (no module answered).
    int (*sendFeatureEvent)(SettingsContext* context, int event, std::uint64_t* answer);
    // Loads a string of the user-interface resource library, decorated, into the buffer of
    // capacity characters; answers its length. The core answers 0 and leaves the buffer empty.
    int (*loadResourceString)(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer,
                              std::size_t capacity);
    // Applies a paper size to a paper field with the defaults that depend on it; the core does
    // nothing and answers 0.
    int (*applyPaperSizeWithDefaults)(SettingsContext* context, std::uint16_t fieldId, std::int32_t paper);
    int (*applyOutputPaperSizeWithDefaults)(SettingsContext* context, std::uint16_t fieldId,
                                            std::int32_t paper);
    // 1 when the field holds a tray value; 1 when the tray of the field is locked; the core
    // answers 0 to both.
    int (*isTrayField)(SettingsContext* context, std::uint16_t fieldId);
    int (*isTrayLocked)(SettingsContext* context, std::uint16_t fieldId);
    // The type of the field's UI node in the model, or -1 when it has none; the core answers -1.
    int (*fieldNodeType)(SettingsContext* context, std::uint16_t fieldId);
    // Loads user paper size n (0-9) into the free-size fields; the core answers 0.
    int (*loadUserSize)(SettingsContext* context, int index);
    // The value of a computed rule field: the built-in functions of fields 723-914 and the
    // feature modules' fields 1260-1419; the core answers 0.
    std::int32_t (*callBuiltInFunction)(SettingsContext* context, std::uint16_t fieldId);
    std::int32_t (*computeJudgeHookUcf)(SettingsContext* context, std::uint16_t fieldId);
    // Bit n of the driver's feature mask, and whether the model capability word has any bit of a
    // mask; the core answers 0.
    int (*featureBit)(SettingsContext* context, int bit);
    int (*hasModelCapability)(SettingsContext* context, int mask);
    // A request to the job-credential library; the core answers 0.
    std::int32_t (*dispatchJobCredentialRequest)(SettingsContext* context, std::uint32_t request,
                                                 std::uint64_t argument);

    // Seams of context creation and destruction.
    // The default image of a new context in a mode 0-3: a new block of at least
    // GetSettingsImageSize() bytes that the context owns, or null when memory is short. The core
    // answers a zero-filled image with its area bases stamped; DevmodeBuildDefault (devmode.h)
    // replaces it at engine start-up.
    SettingsImage* (*devmodeBuildDefault)(SettingsContext* context, std::uint16_t mode);
    // Builds the context's hook list of feature modules and frees it again; the core has no
    // modules and does nothing.
    void (*buildHookList)(SettingsContext* context);
    void (*freeHookList)(SettingsContext* context);
    // Reloads the stored settings and the stored device-query results into a new context; the
    // core does nothing and answers 1.
    int (*refreshAfterDeviceQuery)(SettingsContext* context);
    // Frees the font buffers the current image refers to and clears their places; answers 1. The
    // core frees the image's font blocks (FreeImageFontBlocks).
    int (*freeFontBuffers)(SettingsContext* context);
    // Gives a new context the language code of the printer's help file; the core does nothing.
    void (*copyHelpLanguageCode)(SettingsContext* context);
    // Closes the job-credential connection and frees the job-credential library that the
    // context's binding still holds, for a context destroyed for good (never for one parked for
    // reuse, which keeps them for its next user); the core binds no library and does nothing.
    void (*releaseJobCredentials)(SettingsContext* context);

    // Seams of the field value validators and the field default table.
    // The full check of a value against the field's UI entry (null: none): 1 allowed, 0 not
    // offered, 4 disabled by a rule, 5 hidden by a rule; and the plain check with the field's own
    // entry, 1 or 0. They belong to the change propagation, which adds the special cases of single
    // fields; the core answers with the entry's options or range and its rules
    // (CanSetFieldValueCore, CheckFieldValueRangeCore of validators.h).
    int (*canSetFieldValue)(SettingsContext* context, struct FieldDescriptor* d, std::uint16_t fieldId,
                            std::uint32_t value, struct UiEntry* entry);
    int (*checkFieldValueRange)(SettingsContext* context, struct FieldDescriptor* d, std::uint16_t fieldId,
                                std::uint32_t value);
    // 1 when the language id is in the language table; the core answers 0 (not known).
    int (*isKnownLanguageId)(std::uint32_t languageId);
    // A length in a unit (bit 0: 0.1 mm, bit 1: 0.01 inch) as the largest even count of 1200-dpi
    // dots that does not exceed it, expressed at dpi; the core answers 0 (no length known).
    std::int32_t (*unitsToDotsEven)(std::uint32_t unit, std::uint32_t length, std::uint32_t dpi);
    // Seams of the hook list.
    // The sixteen in-memory preset slots: operation kPresetSlotsForget sets every slot to none,
    // kPresetSlotsFree frees every slot and sets it to none (the other operations take the
    // preset's key). The core keeps no slots, does nothing and answers 0.
    int (*presetSlots)(SettingsContext* context, LPCWSTR key, int operation);
    // --- Seams of the private devmode (defaults, identity and merge: devmode_defaults.cpp,
    // devmode_merge.cpp). Their core answers are in devmode_seams.cpp; each says what it answers.
    // Public devmode conversion: takes what it can of source into destination (which holds a devmode
    // of the driver's own layout whose header words survive) and answers the bytes taken, or -1.
    // Both blocks are the engine's own, at least 220 bytes, and their dmSize + dmDriverExtra lie
    // inside them.
    int (*convertDevmodeVersion)(const DEVMODEW* source, DEVMODEW* destination);
    // Public devmode synchronisation with the model and the defaults of the fields the model does
    // not describe (while the defaults are built), and the two passes of a merge.
    void (*syncPublicDevmode)(SettingsImage* image, int mode, SettingsContext* context);
    void (*syncPublicDevmodeAll)(SettingsImage* image, SettingsContext* context);
    void (*mergePublicDevmode)(SettingsImage* destination, SettingsImage* source, SettingsContext* context);
    void (*mergePublicDevmodeExtra)(SettingsImage* destination, SettingsImage* source,
                                    SettingsContext* context);
    // Recalculations after a stored devmode was taken (kind 1) and after a merge (kind 2).
    void (*recalcAfterMerge)(SettingsImage* image, SettingsContext* context, int kind);
    void (*afterDevmodeMerge)(SettingsImage* image, SettingsContext* context, int kind);
    // The devmode's version against the driver's: 1 older within the same major version, 0 the
    // same or newer, 2 not comparable; and the upgrade of an older devmode put into the context's
    // image (0 when nothing was converted).
    int (*compareDevmodeVersions)(const SettingsImage* devmode);
    int (*upgradeDevmode)(SettingsImage* devmode, SettingsContext* context);
    // The printer's stored default devmode copied into the context's image: 1 when taken.
    int (*loadPrinterDefaultDevmode)(SettingsContext* context);
    // 1 when the companion tool (2 job binder, 8 preview) is installed.
    int (*isCompanionFunctionInstalled)(int which, SettingsContext* context);
    // Reloads the stored settings of one area (1 devmode, 2, 3; -1 all) in a mode.
    int (*loadPersistentSettingsClass)(HANDLE printer, SettingsContext* context, int area, int mode);
    // Applies the administrator's setting locks; 1 when every locked value was applied.
    int (*loadLockData)(HANDLE printer, SettingsContext* context);
    // Loads the user code settings; 1 on success.
    int (*userCodeLoad)(SettingsContext* context);
    // Runs the transacts of every field's node; answers the rows visited.
    int (*refreshAllFieldNodes)(SettingsContext* context);
    // Applies the output paper size (value of the field) with what depends on it.
    int (*applyOutputPaperSize)(std::int32_t paper, std::uint16_t fieldId, SettingsContext* context,
                                SettingsImage* image);
    // The default font name of the language into the buffer of capacity characters; its length.
    int (*defaultFontName)(SettingsContext* context, LPWSTR buffer, std::size_t capacity);
    // The ten user paper sizes: load them all, the record index of a paper id (0 when none), fill
    // a record from the custom size, copy a record into the source size fields.
    int (*loadAllUserSizes)(SettingsContext* context);
    int (*mapPaperIdBack)(std::int32_t paper, SettingsContext* context);
    int (*userSizeFromCustom)(SettingsContext* context, std::int32_t paper, int index);
    int (*srcUserSizeToItems)(SettingsContext* context, int index);
    // The width and length (1200-dpi dots) of user paper size record index (0-11); the core keeps
    // no records, answers 0 and leaves both outputs alone.
    int (*userSizeExtent)(SettingsContext* context, int index, std::int32_t* width, std::int32_t* length);
    // Copies user paper size record index into the free-size fields 915-919; the core answers 0.
    int (*userSizeToItems)(SettingsContext* context, int index);
    // wdmUserSetName := the name of the quality set stored under the key; the core does nothing.
    void (*loadQualityName)(SettingsContext* context, LPCWSTR key);
    // Restores the settings file at path into the context with the flags: 1 restored, 0 not. The
    // core answers 0 and changes nothing.
    int (*settingsFileRestore)(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);
    // Writes the context's settings into the settings file at path with the flags: 1 written, 0
    // not. The core answers 0 and writes nothing.
    int (*settingsFileSave)(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);
    // The values the PJL variable of the field key allows now: 0 done, 1 buffer missing or smaller
    // than capacity needs (*count tells how many), -1 out of memory. The core answers 0 with a
    // count of 0 (no values known).
    int (*itemListValues)(SettingsContext* context, std::uint16_t key, std::uint32_t capacity,
                          std::uint32_t* buffer, std::uint32_t* count);
    // 1 when the setting lock of the lock-bit field (10419 tray, 10420 media, 10421 N-up kind,
    // 10423 duplex, 10424 print type, 10425 resolution, 10426 colour) is on.
    int (*isSettingLocked)(SettingsContext* context, std::uint16_t lockField);
    // The language id of the printer's help file.
    std::uint16_t (*getHelpLanguageId)(SettingsContext* context);

    // --- Seams of the public devmode merge (public_devmode.h).
    // The print quality that the page size limits the resolution to, 0 for no limit; the core
    // answers 0.
    std::int32_t (*printQualityForPageSize)(SettingsContext* context);
    // Loads quality set n of the settings INI into the context; the core loads nothing.
    void (*loadQualityByIndex)(SettingsContext* context, int index);
    // Loads the selected stamp when the watermark is on with a valid kind; the core answers 0.
    int (*selectStampIfValid)(SettingsContext* context);
    // The first model paper of about width x length (0.1 mm; tolerance 1 allows the model's
    // tolerance) that vdmOutPaperSize allows, 0 for none; the core answers 0.
    std::int32_t (*findPaperEntry)(SettingsContext* context, std::int32_t width, std::int32_t length,
                                   int tolerance);

    // --- Seams of the value texts.
    // Copies user paper size record index (0-11) into the record: 1, or 0 when there is no such
    // record (the record is then left alone). The core keeps no records and answers 0.
    int (*getUserSizeRecord)(SettingsContext* context, int index, FreeSizeRecord* record);
};

// Operations of the presetSlots seam that the hook list uses.
constexpr int kPresetSlotsForget = 0;
constexpr int kPresetSlotsFree = 3;

// Node type of a hidden UI item.
constexpr int kHiddenNodeType = 8192;

// The seams of this library image; parts replace their own entries at start-up.
CoreSeams& GetCoreSeams();
