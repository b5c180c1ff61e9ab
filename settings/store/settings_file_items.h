// Settings files: the fields of a context read from or written to one INI section under a small
// header that names the driver version, the model kind and the language, and ranges of fields
// read from or merged into a section by their names.
//
// This build has the plain kinds of the item loop, a plain read (flags exactly 1) and a plain
// write (flags exactly 2), which the default section of the settings INI uses; the kinds of the
// named lists and of the language sections come with the operations that use them.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/ini_text.h"

#include <cstdint>

// Flags of the item loop and of SettingsFileItemRange.
constexpr std::uint32_t kSettingsFileRead = 0x1;
constexpr std::uint32_t kSettingsFileWrite = 0x2;
constexpr std::uint32_t kSettingsFileLanguage = 0x8; // also: a range leaves out 10001-10003
constexpr std::uint32_t kSettingsFileStamp = 0x20;
constexpr std::uint32_t kSettingsFileUserSize = 0x80;
constexpr std::uint32_t kSettingsFileSrcUserSize = 0x200;
constexpr std::uint32_t kSettingsFileLanguageRead = 0x2000;

// Settings-file results, kept as the context's preset-load flag until the next settings-file
// operation.
constexpr std::int32_t kSettingsFileReadOk = 0;
constexpr std::int32_t kSettingsFileHeaderMismatch = 1;
constexpr std::int32_t kSettingsFileUnreadable = 2;
constexpr std::int32_t kSettingsFileLockedDiffer = 3;

// The feature event sent for every candidate row (a module that keeps the row itself answers 1
// and the row is left out), and the one sent at the end of the loop.
constexpr std::int32_t kEventSettingsFileRow = 6;
constexpr std::int32_t kEventSettingsFileDone = 24;
struct SettingsFileRowEvent {
    FieldDescriptor* row;
    std::int32_t answer;
};
struct SettingsFileDoneEvent {
    std::uint32_t flags;
    LPCWSTR path;
};

// The printer-section transfer file in the shared folder (or the system directory) and its section.
inline constexpr char16_t kPrinterSectionFileName[] = u"PRNCM172.txt";
inline constexpr char16_t kPrinterSectionName[] = u"GRYNPrnSection";

// Reads (flags exactly 1) or writes (flags exactly 2) the settings of the section named by the
// context's printer-name slot (brackets turned into commas) of the file at path, a drive path.
// The section begins with the header "VstVersion", "VstMachine", "VstLanguage", "VstOSKind". A
// read loads the file once and finds the keys in order with one cursor; a header that does not
// match (a missing key, another model kind, another language, another hundred of versions) sets
// result kSettingsFileHeaderMismatch and answers 1 with no field touched; a header of an older
// minor version runs the conversion steps first; while any setting lock is on, locked settings
// of the file that differ from the context's set kSettingsFileLockedDiffer and answer 0 with no
// field touched. A write builds the section in memory, puts it at the top of the file in one
// atomic rewrite (the other sections follow unchanged) and then writes the printer-section
// transfer file. The fields: ids 1-696 and 915-1249 without the authentication and lock
// information fields, a read only the document settings (IsSettingsFileItem) without 562 and
// 563, a write all but the passwords and stored file names and 1022-1032; a read leaves
// vdmPresetNo at 255. Each found field is marked changed. Answers 1 when every selected field
// was found or written, else 0; 0 also for a path without a drive, an unreadable file (result
// kSettingsFileUnreadable), other flags (nothing read or written), no memory, or a context
// without dictionary or work area. The result is the context's preset-load flag.
int SettingsFileItems(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context);
// Reads (without kSettingsFileWrite) or writes (with it) every named field from first to last id
// under its name in the section of the file, as key reads and writes of the profile functions
// would (a written key already in the section takes the new value in its place, a new one is
// appended); the file is read once and, for a write, rewritten once atomically. With
// kSettingsFileLanguage the log-code fields 10001-10003 are left out. The font-table fields
// 10004-10011, whose places hold handles of the context, are never taken from a file (a read
// leaves them as they were) and are written as 0; vdmLockInfoLockInfo (10386) is written as 1
// when any lock bit is set, else 0. 1 when every field was found or written, else 0 (also for a
// null argument, an unreadable file, or a file without the section: nothing read).
int SettingsFileItemRange(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                          std::uint16_t first, std::uint16_t last);
// Writes (a write: flags without kSettingsFileRead, or with kSettingsFileLanguageRead) or tests
// (a read) the header of the section. Stamps and user sizes have the version alone; source user
// sizes and language sections none. A read takes the keys from the section body with the
// cursor, else (no body) from the file through the profile functions; it answers 0 only for a
// mismatch: a missing key, "VstMachine" other than the model kind (slot 36 of the driver
// record), "VstLanguage" other than vdmLanguageID, or a "VstVersion" outside the hundred of the
// settings-file version (slot 58; exactly that version with sameHundred 0). A version of 300 or
// more that is an older minor version of the current key runs RunConversionSteps to it. A write
// appends to the output buffer (or, without one, writes with the profile functions) and answers
// 1 (0 when a line does not fit the buffer).
int SettingsFileCheckHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                            const char* body, IniTextBuffer* output, std::uint32_t* cursor, int sameHundred);
// Appends the header lines to the output buffer, or without one writes them into the section of
// the file: "VstVersion" and, unless versionOnly, "VstMachine", "VstLanguage", "VstOSKind". 1 when
// every line was written, else 0 (also for a null context).
int SettingsFileWriteHeader(LPCWSTR path, IniTextBuffer* output, SettingsContext* context, LPCWSTR section,
                            int versionOnly);
// 1 when the low 16 bits of the two versions divided by 100 are equal.
int IsSameVersionHundred(std::uint32_t a, std::uint32_t b);
// 1 when every key setting of the file's section that a setting lock binds (tray, media, N-up
// kind, print method, duplex, colour, resolution) equals the context's value (stops at the first
// that does not: 0); settings that no lock binds pass.
int SettingsFileCheckKeyItems(SettingsContext* context, LPCWSTR path, LPCWSTR section);
// One key setting: 1 when no lock binds it; else 1 when the file's value (an empty or missing
// key fails) equals the field's value, or, for vdmNUPPOSTKind (91) while every N-up kind is
// locked, is 1-4. vdmDstResolutionBoth (152) is bound only while the resolution is locked and
// numeric (GetLockedResolution 1); a resolution form that does not apply (-1) fails at once.
int CheckSettingsFileKeyItem(SettingsContext* context, LPCWSTR path, LPCWSTR section, LPCWSTR key,
                             std::uint16_t id);
// Writes the printer-section fields (10004-10434 and 1453-1543, as SettingsFileItemRange writes
// them) into section "GRYNPrnSection" of "PRNCM172.txt" in the shared folder or the system
// directory. 1, or 0 when the file's path cannot be built or a key was not written.
int TransferPrinterSectionFile(SettingsContext* context);
