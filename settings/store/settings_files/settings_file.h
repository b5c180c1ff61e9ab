// Settings files at the level of a context: restore and save under the global mutex, with the
// section of the printer's driver, the named-list entries the settings point to written out in
// full, and the dependent settings derived again after a plain restore.
//
// The named lists (presets, quality sets, stamps, user paper sizes), the per-user copies of
// user-settings files and the device information call these with their own flags (the
// kSettingsFile... bits of settings_file_items.h), and a restore or a save calls theirs in turn.
#pragma once

#include "settings/store/public/settings_files.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/store/settings_files/settings_file_items.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a restore read from a settings file (SettingsFileRestore).
struct SettingsFileReadRecord {
    std::vector<std::uint16_t> fields; // the fields the file gave, in the loop's order
    std::vector<BYTE> image;           // the settings image as the file left it (GetSettingsImageSize)
};

// Reads the settings file at path into the context under the global mutex. A plain restore (flags
// holding nothing but kSettingsFileRead and kSettingsFileNoPlainRules), or one with
// kSettingsFileDriverSection, reads the section named after the printer's driver when the file's
// section of that name holds "VstVersion", else the printer's own section; the steps after the
// file's section was read work with the printer's name again. Then
// SettingsFileItems with kSettingsFileRead set (and kSettingsFileWrite cleared); when its result is
// kSettingsFileReadOk, the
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
// printer's again afterwards. The merge runs with vdmAdjustMode 1 set to 0 for its time, unless
// the library's build keeps it (ContextPolicy::restoreClearsAdjustMode).
//
// The record, when given, is filled by a restore whose file's section was read (result
// kSettingsFileReadOk), before anything is derived from it: the ids of the fields the file gave
// and a copy of the settings image as the file left them, so that a caller can tell which of the
// file's settings the printer did not keep. It holds the context's settings: the caller wipes it.
int SettingsFileRestore(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                        SettingsFileReadRecord* record = nullptr);
// SettingsFileRestore of a settings file's bytes that the caller read (at most
// kSettingsFileMaxBytes; a larger block is unreadable): no file is read or written for it, and a
// quality set of another kind is not merged into the user's copy. The same answers and record.
int SettingsFileRestoreBytes(HANDLE printer, std::string_view bytes, std::uint32_t flags,
                             SettingsContext* context, SettingsFileReadRecord* record = nullptr);
// SettingsFileSave into the bytes of a settings file held in memory instead of the file at a path:
// *bytes holds the file's bytes (empty for a file that is not there yet) and afterwards those that
// the file would hold after SettingsFileSave, also where that answers 0 part of the way; no file of
// the caller is read or written for it (the printer-section transfer file of a plain save, the
// machine's own, is written as ever). The same answers and settings-file results; 0 for null bytes.
int SettingsFileSaveBytes(HANDLE printer, std::string* bytes, std::uint32_t flags, SettingsContext* context);
// The save of SettingsFileSave under the global mutex, in the section the printer-name slot names
// now. Plain and layout saves (flags holding nothing but kSettingsFileWrite, kSettingsFilePreset
// and kSettingsFileNoPlainRules) first load into a copy of the settings the named-list entries that
// the settings point to (source and output user paper size, stamp, user quality set), so that the
// file holds their full values; the settings, their change states and the modified word are put
// back afterwards. The item loop runs with kSettingsFileWrite set and kSettingsFileRead cleared.
// Answers as SettingsFileSave.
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
