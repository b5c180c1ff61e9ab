// Settings files: the fields of a context read from or written to one INI section under a small
// header that names the driver version, the model kind and the language, and ranges of fields
// moved through the profile functions.
//
// One flags word chooses the kind of file: the section, the header and the fields that take part
// (the kSettingsFile... bits below). A settings file is untrusted input: its text is checked
// whole (size, bytes, line lengths, lines of a section) before any key is looked for, and a file
// that fails a check is refused as unreadable. Passwords and user codes (IsNotSecretItem) are never
// written into a settings file nor taken from one.
#pragma once

#include "settings/store/public/settings_files.h"
#include "platform/wintypes.h"
#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/ini_text.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

// The item loop and the ranges work on the flags word as its bits (SettingsFileFlags, the
// settings files' public header); the typed word and its bits convert both ways here.
constexpr std::uint32_t SettingsFileBits(SettingsFileFlags flags) {
    return static_cast<std::uint32_t>(flags);
}
constexpr SettingsFileFlags AsSettingsFileFlags(std::uint32_t bits) {
    return static_cast<SettingsFileFlags>(bits);
}
constexpr std::uint32_t kSettingsFileRead = SettingsFileBits(SettingsFileFlags::kRead);
constexpr std::uint32_t kSettingsFileWrite = SettingsFileBits(SettingsFileFlags::kWrite);
constexpr std::uint32_t kSettingsFilePreset = SettingsFileBits(SettingsFileFlags::kPreset);
constexpr std::uint32_t kSettingsFileLanguage = SettingsFileBits(SettingsFileFlags::kLanguage);
constexpr std::uint32_t kSettingsFileQuality = SettingsFileBits(SettingsFileFlags::kQuality);
constexpr std::uint32_t kSettingsFileStamp = SettingsFileBits(SettingsFileFlags::kStamp);
constexpr std::uint32_t kSettingsFileUserSize = SettingsFileBits(SettingsFileFlags::kUserSize);
constexpr std::uint32_t kSettingsFilePrinterSection = SettingsFileBits(SettingsFileFlags::kPrinterSection);
constexpr std::uint32_t kSettingsFileSrcUserSize = SettingsFileBits(SettingsFileFlags::kSrcUserSize);
constexpr std::uint32_t kSettingsFileVsdSection = SettingsFileBits(SettingsFileFlags::kVsdSection);
constexpr std::uint32_t kSettingsFileArea3 = SettingsFileBits(SettingsFileFlags::kArea3);
constexpr std::uint32_t kSettingsFileLanguageRead = SettingsFileBits(SettingsFileFlags::kLanguageRead);
constexpr std::uint32_t kSettingsFileNoPlainRules = SettingsFileBits(SettingsFileFlags::kNoPlainRules);
constexpr std::uint32_t kSettingsFileLanguageSave = SettingsFileBits(SettingsFileFlags::kLanguageSave);
constexpr std::uint32_t kSettingsFileDriverSection = SettingsFileBits(SettingsFileFlags::kDriverSection);

// Settings-file results, kept as the context's preset-load flag until the next settings-file
// operation (after a failed rewrite by a save: the Windows error code of the failed step).
constexpr std::int32_t kSettingsFileReadOk = 0;
constexpr std::int32_t kSettingsFileHeaderMismatch = 1;
constexpr std::int32_t kSettingsFileUnreadable = 2;
constexpr std::int32_t kSettingsFileLockedDiffer = 3;

// Limits of a settings file's text: a larger file, a longer line or a section of more lines is
// not a settings file of this driver and is refused as unreadable.
constexpr std::uint32_t kSettingsFileMaxBytes = 4u << 20;
constexpr std::uint32_t kSettingsFileMaxLineBytes = 4096;
constexpr std::uint32_t kSettingsFileMaxSectionLines = 8192;
// The first size of the output buffer of a section; it grows as the lines need.
constexpr std::uint32_t kSettingsFileBufferBytes = 32768;

// The feature event sent for every candidate row (a module that keeps the row itself answers 1
// and the row is left out), and the one sent at the end of the loop.
struct SettingsFileRowEvent {
    FieldDescriptor* row;
    std::int32_t answer;
};
// The end of a loop: its flags; the file's path (null for a read of a text handed in and for a
// write into a file held in memory); for a read, the whole text of the file that the loop read
// (zero-terminated; null for a write), which the modules read their own keys from; and for a write
// into a file held in memory, its bytes, which the modules write their own keys into as into the
// file (null otherwise).
struct SettingsFileDoneEvent {
    std::uint32_t flags;
    LPCWSTR path;
    const char* text;
    std::string* bytes;
};

// The printer-section transfer file in the shared folder (or the system directory) and its section.
inline constexpr char16_t kPrinterSectionFileName[] = u"PRNCM172.txt";
inline constexpr char16_t kPrinterSectionName[] = u"GRYNPrnSection";
// The section of the kSettingsFileVsdSection kind.
inline constexpr char16_t kVsdSectionName[] = u"GRYNVsdSection";

// --- The item loop.

// --- The header.

// Writes (a write) or tests (a read) the header of the section. Stamps and user sizes have the
// version alone; source user sizes and language sections none; a read with
// kSettingsFileLanguageRead is not tested (and writes nothing). A read takes the keys from the
// section body with the cursor, else (no body) from the file through the profile functions; it
// answers 0 only for a mismatch: a missing key, "VstMachine" other than the model kind (slot 36
// of the driver record), "VstLanguage" other than vdmLanguageID, or a "VstVersion" outside the
// hundred of the settings-file version (slot 58; exactly that version with sameHundred 0). A
// version of 300 or more that is an older minor version of the current key runs
// RunConversionSteps to it. A write appends to the output buffer (or, without one, writes with
// the profile functions) and answers 1 (0 when a line was not written).
int SettingsFileCheckHeader(LPCWSTR path, LPCWSTR section, std::uint32_t flags, SettingsContext* context,
                            const char* body, IniTextBuffer* output, std::uint32_t* cursor, int sameHundred);
// Appends the header lines to the output buffer, or without one writes them into the section of
// the file: "VstVersion" and, unless versionOnly, "VstMachine", "VstLanguage", "VstOSKind". 1 when
// every line was written, else 0 (also for a null context).
int SettingsFileWriteHeader(LPCWSTR path, IniTextBuffer* output, SettingsContext* context, LPCWSTR section,
                            int versionOnly);
// 1 when the low 16 bits of the two versions divided by 100 are equal.
int IsSameVersionHundred(std::uint32_t a, std::uint32_t b);
// The integer "VstOSKind" of the printer-name section of the file; 0xFFFF when absent, for a
// file that fails the checks of a settings file, or for null arguments.
std::uint32_t GetSettingsFileOsKind(LPCWSTR path, SettingsContext* context);

// --- The lock check of a plain read.

// 1 when every key setting of the file's section that a setting lock binds (tray, media, N-up
// kind, print method, duplex, colour, resolution) equals the context's value (stops at the first
// that does not: 0); settings that no lock binds pass. The values are read as the item loop reads
// them (GetIniTextString, as many characters as a number takes), so a value passes the check only
// as the loop would take it; a key with several lines passes only when every line does.
int SettingsFileCheckKeyItems(SettingsContext* context, LPCWSTR path, LPCWSTR section);
// SettingsFileCheckKeyItems on a section body of INI text already read (null: every bound key
// setting is missing).
int SettingsFileCheckKeyItemsIn(SettingsContext* context, const char* body);
// One key setting: 1 when no lock binds it; else 1 when the file's value (an empty or missing
// key fails) equals the field's value, or, for vdmNUPPOSTKind (91) while every N-up kind is
// locked, is 1-4. vdmDstResolutionBoth (152) is bound only while the resolution is locked and
// numeric (GetLockedResolution 1); a resolution form that does not apply (-1) fails at once.
int CheckSettingsFileKeyItem(SettingsContext* context, LPCWSTR path, LPCWSTR section, LPCWSTR key,
                             std::uint16_t id);
// CheckSettingsFileKeyItem on a section body of INI text already read.
int CheckSettingsFileKeyItemIn(SettingsContext* context, const char* body, LPCWSTR key, std::uint16_t id);

// --- Ranges of fields through the profile functions' form.

// Reads (without kSettingsFileWrite) or writes (with it) every named field from first to last id
// under its name in the section of the file, as key reads and writes of the profile functions
// would (a written key already in the section takes the new value in its place, a new one is
// appended); the file is read once (checked as a settings file) and, for a write, rewritten once
// atomically. With kSettingsFileLanguage the log-code fields 10001-10003 are left out; the secrets
// (IsNotSecretItem) always. The font-table fields 10004-10011, whose places hold handles of the
// context, are never taken from a file (a read leaves them as they were) and are written as 0;
// vdmLockInfoLockInfo (10386) is written as 1 when any lock bit is set, else 0. 1 when every
// field was found or written, else 0 (also for a null argument, an unreadable or damaged file, or
// a file without the section: nothing read).
int SettingsFileItemRange(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                          std::uint16_t first, std::uint16_t last);
// A range of field ids, first to last.
struct SettingsFileFieldRange {
    std::uint16_t first;
    std::uint16_t last;
};
// SettingsFileItemRange for several ranges of distinct fields in the same section, in turn, with
// one read of the file and, for a write, one rewrite: the file ends as a call per range would leave
// it. 1 when every field of every range was found or written, else 0.
int SettingsFileItemRanges(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                           std::span<const SettingsFileFieldRange> ranges);
// A plain write of the item loop (SettingsFileItems with kSettingsFileWrite), then the ranges
// written into the loop's section with kSettingsFileLanguage (SettingsFileItemRanges): the file
// ends as those two writes leave it. The range write takes the lines of the loop's rows as they
// stand where the section still holds them (none of them has a key of the ranges), instead of
// looking through each for a key. 1 when both wrote every field, else 0.
int SettingsFileItemsWithRanges(HANDLE printer, LPCWSTR path, SettingsContext* context,
                                std::span<const SettingsFileFieldRange> ranges);
// While an object of this class lives, the range writes of this thread (SettingsFileItemRanges,
// TransferPrinterSectionItems and the item loop's printer-section transfer) share their new lines:
// a write of the same ranges of the same context with the same flags takes the lines that the last
// one built, as long as the context's image holds the same bytes as then (else it builds them
// again). A save that writes the printer-section ranges into two files builds their lines once.
// The files are read and rewritten as before. Objects nest; the innermost one is used.
class SettingsFileRangeLinesShared {
  public:
    SettingsFileRangeLinesShared();
    ~SettingsFileRangeLinesShared();
    SettingsFileRangeLinesShared(const SettingsFileRangeLinesShared&) = delete;
    SettingsFileRangeLinesShared& operator=(const SettingsFileRangeLinesShared&) = delete;

    // The lines last built and what they were built from; defined with the range writes.
    struct Lines;
    // The innermost live object of this thread; null for none.
    static SettingsFileRangeLinesShared* Active();
    // The lines kept by this object, made on first use.
    Lines* lines();

  private:
    std::unique_ptr<Lines> lines_;
    SettingsFileRangeLinesShared* outer_;
};
// The lock and authentication lines of a plain settings file, in the section the item loop would
// choose. Flags exactly 2: writes vdmPrnFuncAuthenticationMode (10354),
// vdmPrnFuncAuthenticationSecureMode (10355), vdmLockInfoLockInfo (10386, as whether any lock bit
// is set) and the lock bits 10418-10434 that lie between first and last, with one rewrite of the
// file. Flags exactly 1: reads only 10354 and 10355, and only when the caller may write the
// printer's data (RestoreBidiFlag). Other flags: nothing. 1 when every read or write succeeded
// (or nothing was to be done); 0 for a path without a drive or a null context.
int SettingsFileVsdItems(LPCWSTR path, std::uint32_t flags, SettingsContext* context, std::uint16_t first,
                         std::uint16_t last);
// The printer-section fields 10001-10434 and then 1453-1543 through SettingsFileItemRange in
// section "GRYNPrnSection" of the file (a read with kSettingsFileLanguage: the language-code
// section). 1 when both ranges succeeded, else 0.
int TransferPrinterSectionItems(LPCWSTR path, std::uint32_t flags, SettingsContext* context);
// With kSettingsFileLanguage the file is "PRNCM172.txt" in the shared folder or the system
// directory (the path argument is ignored); then TransferPrinterSectionItems with
// kSettingsFileWrite set. The log codes 10001-10003 and the user code never go into it. A file
// whose section already holds exactly the new lines, first in the file, is left as it is: its
// rewrite would give the same bytes. 1, or 0 when the file's path cannot be built or a field was
// not written.
int TransferPrinterSectionFile(LPCWSTR path, std::uint32_t flags, SettingsContext* context);
