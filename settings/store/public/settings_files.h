// Settings files of a context: restore and save of named files, the user's settings file and the
// batch install's file, the user code of the common INI.
// A public header of its layer: the libraries and the host may include it.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/public/flag_words.h"

#include <cstdint>

struct SettingsContext;

// The flags word of a settings-file transfer: the direction, the kind of file (its section, its
// header and the fields that take part) and the filters.
enum class SettingsFileFlags : std::uint32_t {
    kNone = 0,
    kRead = 0x1,              // read the fields from the file
    kWrite = 0x2,             // write the fields to the file
    kPreset = 0x4,            // layout-set fields
    kLanguage = 0x8,          // language section; ranges: no log codes
    kQuality = 0x10,          // quality-set fields
    kStamp = 0x20,            // watermark-set fields, version header
    kUserSize = 0x80,         // fields 915-919, version header
    kPrinterSection = 0x100,  // printer-section and custom media
    kSrcUserSize = 0x200,     // fields 920-924, no header
    kVsdSection = 0x800,      // section "GRYNVsdSection", layout set
    kArea3 = 0x1000,          // only rows of area 3
    kLanguageRead = 0x2000,   // reads: language section, no header test
    kNoPlainRules = 0x8000,   // general filters only
    kNoWarning = 0x8000,      // the user-interface library shows no header warning (same bit)
    kLanguageSave = 0x10000,  // save: section named by the language code
    kDriverSection = 0x20000, // restore: the driver-name section
};
template <> inline constexpr bool kIsFlagWord<SettingsFileFlags> = true;

// The flags word of an installation of the default settings files a list file names (the
// default presets, the quality sets): what is done with each listed file.
enum class PresetInstallFlags : std::uint32_t {
    kNone = 0,
    kAddToList = 0x1,   // add the listed files to the printer's list
    kCopyFiles = 0x2,   // copy them from the driver directory, set up the user's copies
    kMerge = 0x10,      // merge each file into the user's copy
    kDeleteCopy = 0x20, // delete the user's copy afterwards
    kChecked = 0x40,    // add only files whose tests hold
    kNewOnly = 0x80,    // with kChecked: only files not in the list
    kBatch = 0x100,     // batch install: retry copies, create missing copies, mark done
    kKeepCopy = 0x1000, // leave an existing user's copy alone
};
template <> inline constexpr bool kIsFlagWord<PresetInstallFlags> = true;

// Merges the source file into the target (a user's copy): the target's "condition" and "disable"
// sections are replaced by the source's (removed when the source has none), the source's settings
// are restored into the context (SettingsFileRestore with the mode and kMergeLanguageSection) and
// saved into the target's printer section with the same mode, and a non-empty "Readonly" of the
// source's language section is written into the target's printer section. The context's settings
// are as before afterwards (an undo frame). Answers 1 when merged; 0 and nothing written when the
// source does not exist, cannot be read as a settings file or its settings cannot be restored, when
// the target is not a file inside the named lists' folders or the shared folder, or for a null
// argument or an unusable context.
int MergeUserSettingsFile(LPCWSTR target, LPCWSTR source, SettingsFileFlags mode, SettingsContext* context);

// 1 when "VstVersion" of the file's printer section (PrinterNameOf) holds a value other than 65535
// (read with the default 65535); 0 otherwise, for a file that fails the checks of a settings file,
// or for null.
int HasSettingsFileVersion(LPCWSTR file, SettingsContext* context);

// Reads (kSettingsFileRead) or writes (kSettingsFileWrite) the fields that the flags select in one
// section of the file at path, a drive path ("X:..."). The section: with kSettingsFileLanguageRead
// or kSettingsFileLanguage a read uses the context's language code; with kSettingsFileVsdSection
// "GRYNVsdSection"; otherwise the context's printer-name slot (brackets turned into commas).
// The fields: positions 0-1248 of the dictionary without 696-913 (every row with
// kSettingsFilePrinterSection; the five free-size fields with kSettingsFileUserSize or
// kSettingsFileSrcUserSize), filtered by the flags; never the authentication and lock information
// fields, the rows a feature module claims (event 6), nor the secrets (IsNotSecretItem). A plain
// read (flags exactly 1) takes the document settings (IsSettingsFileItem) without 562 and 563
// and leaves vdmPresetNo at 255; a plain write (flags exactly 2) all but the passwords and stored
// file names, and then writes the printer-section transfer file.
// A read loads and checks the file once (an unreadable or damaged file: result
// kSettingsFileUnreadable, answer 0), tests the header (a mismatch: result
// kSettingsFileHeaderMismatch, answer 1, no field touched), and while any setting lock is on
// refuses a file whose locked settings differ (result kSettingsFileLockedDiffer, answer 0, the
// context as before); then each found field is stored and marked changed. A read of a settings
// file proper (flags holding nothing but kSettingsFileRead and kSettingsFileNoPlainRules) that
// finds none of its fields is refused: result kSettingsFileUnreadable, answer 0, the context as
// before (no conversion step, no event). A write builds the
// section in a buffer that grows as needed and puts it at the top of the file in one atomic
// rewrite (the other sections follow unchanged); a text holding a line break is left out of the
// file. Answers 1 when every selected field was found (read) or written (write), else 0; 0 also
// for a path without a drive, flags with both or neither of read and write, no memory, or a
// context without dictionary or work area. The result is the context's preset-load flag.
int SettingsFileItems(HANDLE printer, LPCWSTR path, SettingsFileFlags flags, SettingsContext* context);

// Writes the context's settings into the file at path. With kSettingsFileLanguageSave the section
// is named after the context's language code; a plain save (flags holding nothing but
// kSettingsFileWrite and kSettingsFileNoPlainRules) uses the driver's name; any other kind the
// printer-name slot. The named-list entries of a plain or layout save (SettingsFileWrite) are the
// printer's, loaded before the slot takes the section's name. While custom media is active (and the flags are
// 0 or hold kSettingsFileLanguageSave, and vdmHidden2Func21 is 0) the custom media types are written as
// option 1. Answers 1 when the section was written and the lock and authentication lines of a
// plain save too; 0 when memory is short (nothing written), when the file could not be rewritten
// (the Windows error code is the settings-file result) or a line was not written. A save that
// writes the lock and authentication lines too (flags kSettingsFileWrite or 0) into a file that is
// there and is no settings file's text (larger than kSettingsFileMaxBytes, a zero byte in it, or
// unreadable) writes nothing: 0 with result kSettingsFileUnreadable, as a restore refuses it. The
// context's settings and its printer-name slot are as before afterwards.
int SettingsFileSave(HANDLE printer, LPCWSTR path, SettingsFileFlags flags, SettingsContext* context);

// Loads the user code of the context's printer: vdmLogCodeUse (10002) := "UserCode" (0 when it is
// empty or missing), vdmLogCode (10003) and vdmDllLogCode (10273) := "UserCodeString" (at most 259
// characters read, at most 8 stored), work field 715 := "UserCodeFIX" (default 0). Without
// "UserCode" the most recent code is taken with the use flag 0, and "UserCode" := "0" and
// "UserCodeString" := that code are written for the printer; without the file, "UserCode" := "0",
// "UserCodeString" := "" and "MRUUserCode" := "" create it. Answers 1; 0 for a null context, one
// without a work area or image, or when the INI's path cannot be built (nothing changed).
int LoadUserCodeFromIni(SettingsContext* context);

// 1 when "BatchInstVst" of the printer's section of the settings INI in the shared folder (or the
// system directory) is not empty; 0 otherwise, for an empty printer name or no folder.
int BatchInstallVstPath(SettingsContext* context);

// PresetRefreshDefaults (the preset list refreshed against the default presets) with a
// confirmation asked before any entry goes: once the entries that go are known, and only when
// there are some, confirm is called with the names of those entries (each preceded by two blanks)
// and the caller's data; when it answers 0 nothing changes and the answer is 0. A null confirm
// asks nothing. 1 when refreshed.
using PresetRefreshConfirm = int (*)(SettingsContext* context, LPCWSTR names, void* data);
int PresetRefreshDefaultsConfirmed(SettingsContext* context, PresetRefreshConfirm confirm, void* data);
