// Settings files at the level of a context: restore and save under the global mutex, with the
// section of the printer's driver, the named-list entries the settings point to written out in
// full, and the dependent settings derived again after a plain restore.
//
// The named lists (presets, quality sets, stamps, user paper sizes), the per-user copies of
// user-settings files and the device information call these with their own flags (the
// kSettingsFile... bits of settings_file_items.h); the operations of those parts that a restore or
// a save calls in turn come through GetSettingsFileSeams().
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/settings_file_items.h"

#include <cstddef>
#include <cstdint>

// Reads the settings file at path into the context under the global mutex. A plain restore (flags
// holding nothing but kSettingsFileRead and kSettingsFileNoPlainRules), or one with
// kSettingsFileDriverSection, reads the section named after the printer's driver when the file's
// section of that name holds "VstVersion", else the printer's own section. Then
// SettingsFileItems with kSettingsFileRead added; when its result is kSettingsFileReadOk, the
// authentication lines (SettingsFileVsdItems) and, for a plain restore, the derived settings: the
// special words 1169-1184 and the OS kind keep their values, the user paper sizes, stamp and
// quality set that the settings select are stored into their lists, the colour-matching fields
// follow the OS kind the context had, vdmPresetNo becomes 255, the locale defaults apply and the
// devmode merge runs without a devmode. A header of another file kind with kSettingsFileQuality
// merges the file into the user's copy of the set instead. A file that fails (result
// kSettingsFileHeaderMismatch, kSettingsFileUnreadable or kSettingsFileLockedDiffer) leaves the
// context's settings as they were. Answers the item loop's answer (0 also when the authentication
// lines failed; 1 after the quality-set merge); the settings-file result (GetPresetLoadFlag) tells
// why. 0 for a null context or one without work area or dictionary. The printer-name slot is the
// printer's again afterwards.
int SettingsFileRestore(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);
// Writes the context's settings into the file at path. With kSettingsFileLanguageSave the section
// is named after the context's language code; a plain save (flags holding nothing but
// kSettingsFileWrite and kSettingsFileNoPlainRules) uses the driver's name; any other kind the
// printer-name slot. While custom media is active (and the flags are 0 or hold
// kSettingsFileLanguageSave, and vdmHidden2Func21 is 0) the custom media types are written as
// option 1. Answers 1 when the section was written and the lock and authentication lines of a
// plain save too; 0 when memory is short (nothing written), when the file could not be rewritten
// (the Windows error code is the settings-file result) or a line was not written. The context's
// settings and its printer-name slot are as before afterwards.
int SettingsFileSave(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);
// The save of SettingsFileSave under the global mutex, in the section the printer-name slot names
// now. Plain and layout saves (flags holding nothing but kSettingsFileWrite, kSettingsFilePreset
// and kSettingsFileNoPlainRules) first load into a copy of the settings the named-list entries that
// the settings point to (source and output user paper size, stamp, user quality set), so that the
// file holds their full values; the settings, their change states and the modified word are put
// back afterwards. Answers as SettingsFileSave.
int SettingsFileWrite(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);

// The seven media-type fields a save writes as option 1 while they hold a custom media type
// (1025-1040): dmMediaType, vdmMediaType, vdmCoverMediaType, vdmBackCoverMediaType,
// vdmMPInputMediaType, vdmChapterMediaType, vdmReverseCoverMediaType.
constexpr int kCustomMediaTypeFields = 7;
// What SubstituteCustomMediaTypes replaced: the values kept and which fields were changed.
struct CustomMediaTypesKept {
    std::uint32_t values[kCustomMediaTypeFields];
    bool substituted[kCustomMediaTypeFields];
};
// Keeps the current value of each media-type field in the record and sets the field to option 1
// when the value is a custom media type. 1; 0 for a null argument (nothing changed).
int SubstituteCustomMediaTypes(SettingsContext* context, CustomMediaTypesKept* kept);
// Gives the substituted fields their kept values. Nothing for a null argument.
void RestoreCustomMediaTypes(SettingsContext* context, const CustomMediaTypesKept* kept);

// Operations of later parts that a restore or a save calls. Each starts with the answer given
// while its part is missing; the part installs its own at start-up.
struct SettingsFileSeams {
    // Named lists: the number of stamps ("StampCount"; -1 not known, which skips the stamp steps),
    // a stamp read into or saved from the settings, a user paper size section read into the
    // source fields 920-924 or saved from the fields 915-919, the fields 915-919 or 920-924
    // copied into a user size record, and a quality set saved from the settings. Not known: -1,
    // and nothing done.
    int (*stampCount)(SettingsContext* context);
    void (*loadStamp)(SettingsContext* context, int index);
    void (*saveStamp)(SettingsContext* context, int index);
    void (*loadSrcUserSize)(SettingsContext* context, int index);
    void (*saveUserSize)(SettingsContext* context, int index);
    void (*itemsToUserSize)(SettingsContext* context, int index);
    void (*srcItemsToUserSize)(SettingsContext* context, int index);
    void (*saveQualityByIndex)(SettingsContext* context, int index);
    // User-settings files: the per-user path of a settings file (1 when written into the
    // destination of size characters) and the merge of a source file into a target file in a
    // mode. Not known: 0, and nothing merged.
    int (*userSettingsPath)(LPWSTR destination, LPCWSTR file, std::size_t size, SettingsContext* context);
    void (*mergeUserSettingsFile)(LPCWSTR target, LPCWSTR source, std::uint32_t mode,
                                  SettingsContext* context);
};

// The seams of this library image; later parts replace their own entries at start-up.
SettingsFileSeams& GetSettingsFileSeams();

// Installs SettingsFileRestore behind the core's settingsFileRestore seam. Run at process attach.
void InstallSettingsFileSeams();
