// Private helpers of the settings-file code: the checked loader of a file's text, a row keyed for
// one call, the printer-name slot held by another name, and small shared steps.
#pragma once

#include "settings/core/context.h"
#include "settings/core/field_dictionary.h"
#include "settings/store/persist/ini_text.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Field ids the settings-file code treats on its own.
constexpr int kSfFreeSizeFields = 5;
constexpr std::uint16_t kSfFieldSpecialFirst = FieldNumber(FieldId::wdmSpecial1);    // wdmSpecial1
constexpr std::uint16_t kSfFieldSpecialLast = FieldNumber(FieldId::wdmSpecial16);    // wdmSpecial16
constexpr std::uint16_t kSfFirstStampOnly = FieldNumber(FieldId::wdmWmLinePitch);    // wdmWmLinePitch
constexpr std::uint16_t kSfLastStampOnly = FieldNumber(FieldId::wdmWmSecretPattern); // wdmWmSecretPattern

// Slots of the driver record: the current version key, the model kind, the settings-file version.
constexpr int kSfSlotVersionKey = 35;
constexpr int kSfSlotMachine = 36;
constexpr int kSfSlotFileVersion = 58;

// The settings of a context kept around a step that must leave them as they were: the image, each
// row's change state, the modified word and the change-flag word, in one block.
struct KeptSettings;
// Keeps the context's settings; null when memory is short or for a context without image, work
// area or dictionary. The block is the caller's until PutBackSettings or ReleaseKeptSettings.
KeptSettings* KeepSettings(SettingsContext* context);
// Puts the kept settings back into the context and frees the block; nothing for null.
void PutBackSettings(SettingsContext* context, KeptSettings* kept);
// Frees the block of kept settings without putting them back; nothing for null.
void ReleaseKeptSettings(KeptSettings* kept);

// The field's name (its settings-file key); null for a row without one.
inline LPCWSTR SettingsFileKeyOf(const FieldDescriptor* row) {
    return row && row->side ? row->side->name : nullptr;
}

// A number slot of the context's driver record (the template's when the context has none).
std::uint32_t SettingsFileDriverSlot(const SettingsContext* context, int slot);
// The decimal text of a number.
std::u16string SettingsFileDecimal(std::int64_t value);
// Marks the row changed and the context modified, as a typed write does.
void MarkSettingsFileRowChanged(SettingsContext* context, FieldDescriptor* row);
// True for a text field whose text holds CR or LF: its key line would end early and the rest
// become a key or a section of its own, so such a text is left out of a file.
bool HoldsLineBreak(SettingsContext* context, const FieldDescriptor* row);

// Bytes that the key line of a row may take at most: its key (a key line's key is shorter than
// kIniNameBytes), "=", the value (up to four bytes for each character of the field) and CR LF.
std::uint64_t SettingsFileLineRoom(const FieldDescriptor* row);

// The text of a settings file, checked as untrusted input before any key is looked for: the file
// at most kSettingsFileMaxBytes bytes without a zero byte, and the section that is read at most
// kSettingsFileMaxSectionLines lines of at most kSettingsFileMaxLineBytes bytes each, without a
// control character other than TAB, CR and LF. A missing file gives an empty text (no section).
class SettingsFileText {
  public:
    // Reads the file at a drive path ("X:..."); ok() is false when it cannot be read or fails the
    // checks of the whole file (nothing is kept then).
    explicit SettingsFileText(LPCWSTR path);
    // Takes a copy of the bytes of a file that the caller read, under the same limit and checks;
    // no file is read.
    explicit SettingsFileText(std::string_view bytes);
    ~SettingsFileText();
    SettingsFileText(const SettingsFileText&) = delete;
    SettingsFileText& operator=(const SettingsFileText&) = delete;

    bool ok() const { return text_ != nullptr; }
    // True when the file or its folder does not exist (the text is then empty and ok).
    bool missing() const { return missing_; }
    // The whole text and its length (without the terminator); null and 0 when not ok.
    const char* text() const { return text_; }
    std::uint32_t length() const { return length_; }
    // The body of the section (FindIniTextSection); null when not ok or there is no such section,
    // and null with *damaged set (when given) for a section that fails the checks. The answer for
    // the last name asked is kept: a restore looks for the same section twice.
    const char* Section(LPCWSTR name, bool* damaged = nullptr) const;
    // True when every section of the text (and the text before the first one) passes the checks
    // that Section applies to the section it finds; false when not ok.
    bool AllSectionsAcceptable() const;

  private:
    // Keeps the zero-terminated text placed in the block when it holds no zero byte before its
    // length, else gives the block back (text null: nothing was placed, ok() stays false).
    void Keep(char* text, std::uint32_t length, char* block, std::uint32_t capacity);

    char* text_ = nullptr;
    std::uint32_t length_ = 0;
    bool missing_ = false;
    std::uint32_t capacity_ = 0; // bytes of the block that holds the text
    // The last name Section was asked for (empty: none) and its answer.
    mutable std::u16string lastName_;
    mutable const char* lastBody_ = nullptr;
    mutable bool lastDamaged_ = false;
};

// Whether a loop or range step of a settings file has the file it works on: a drive path
// ("X:..."), or without a path the loaded text of a read or the bytes that a write goes into
// (no file is read or written then). Every kind of read or write is treated alike.
inline bool ReachesSettingsFile(LPCWSTR path, bool write, const SettingsFileText* loaded,
                                const std::string* bytes) {
    if (!path) {
        return write ? bytes != nullptr : loaded != nullptr;
    }
    return path[0] != 0 && path[1] == u':';
}

// SettingsFileItems with the text of the file at path already loaded (null: the loop reads it), for
// a caller that has looked into the same file just before: the answers are those of
// SettingsFileItems, the file is not read a second time. A read of a loaded text needs no path
// (null): nothing is then read from a file. The ids of the fields that a read found in the file are
// appended to *found when it is given.
int SettingsFileItemsWithText(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                              const SettingsFileText* loaded, std::vector<std::uint16_t>* found = nullptr);
// SettingsFileItems with kSettingsFileWrite into the bytes of a settings file held in memory
// instead of the file at a path: they become what the file would hold after the loop (the
// printer-section transfer file of a plain write is written as ever; it is the machine's own).
// The same answers and result; 0 for null bytes or flags without kSettingsFileWrite.
int SettingsFileItemsIntoBytes(HANDLE printer, std::uint32_t flags, SettingsContext* context,
                               std::string* bytes);
// SettingsFileVsdItems of a read from the loaded text (null: the file at path is read), or of a
// write into the bytes of a file held in memory (null: the file at path is written); with either
// the path may be null.
int SettingsFileVsdItemsWithText(LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                                 std::uint16_t first, std::uint16_t last, const SettingsFileText* loaded,
                                 std::string* bytes = nullptr);
// Lines that a caller has just written into a section: their bytes (whole key lines, each ended by
// CR LF, none with the key of a field of the ranges written next) and the byte of the section's
// body where they stand unless the section was changed since.
struct SectionPlainLines {
    std::string_view lines;
    std::size_t at;
};
// SettingsFileItemRanges' write into a section that holds the plain lines: where the section read
// back holds them at their place, they are taken as they stand instead of being looked through for
// the keys of the ranges. The file ends as SettingsFileItemRanges leaves it; with bytes, the bytes
// of a file held in memory are written instead (the path may then be null).
int SettingsFileItemRangesAround(LPCWSTR path, std::uint32_t flags, SettingsContext* context, LPCWSTR section,
                                 std::span<const SettingsFileFieldRange> ranges,
                                 const SectionPlainLines& plain, std::string* bytes = nullptr);

// SettingsFileRestore with the text of the file at path already loaded (null: the restore reads
// it), on the same terms as SettingsFileItemsWithText: with a loaded text the path may be null, and
// no file is read then (a quality set of another kind is not merged into the user's copy). The
// record, when given, is filled as SettingsFileRestore fills it.
int SettingsFileRestoreWithText(HANDLE printer, LPCWSTR path, std::uint32_t flags, SettingsContext* context,
                                const SettingsFileText* loaded, SettingsFileReadRecord* record = nullptr);

// Gives the row a section and a key for the time of one read or write.
class RowKeyedAs {
  public:
    // Both are kept inline in the row loops that make one per row: a few stores each.
    [[gnu::always_inline]] RowKeyedAs(FieldDescriptor* row, LPCWSTR section, LPCWSTR key)
        : row_(row), section_(row->section), key_(row->key) {
        row->section = section;
        row->key = key;
    }
    [[gnu::always_inline]] ~RowKeyedAs() {
        row_->section = section_;
        row_->key = key_;
    }
    RowKeyedAs(const RowKeyedAs&) = delete;
    RowKeyedAs& operator=(const RowKeyedAs&) = delete;

  private:
    FieldDescriptor* row_;
    const WCHAR* section_;
    const WCHAR* key_;
};

// Puts another name into the context's printer-name slot for the life of the object (the
// settings-file loop works on the section that the slot names) and the slot's previous text back
// afterwards. A name that does not fit the slot leaves the slot alone (fits() is false).
class PrinterNameSlotHolds {
  public:
    PrinterNameSlotHolds(SettingsContext* context, std::u16string_view name);
    ~PrinterNameSlotHolds();
    PrinterNameSlotHolds(const PrinterNameSlotHolds&) = delete;
    PrinterNameSlotHolds& operator=(const PrinterNameSlotHolds&) = delete;
    bool fits() const { return held_; }

  private:
    WCHAR* slot_;
    WCHAR kept_[kNameChars];
    bool held_ = false;
};

// The output block of a section: starts at kSettingsFileBufferBytes and grows as its lines need,
// never beyond kSettingsFileMaxBytes (what a reader takes as a settings file). Lines are appended
// through get() after Reserve made room for them.
class SettingsFileSectionBuffer {
  public:
    SettingsFileSectionBuffer();
    ~SettingsFileSectionBuffer();
    SettingsFileSectionBuffer(const SettingsFileSectionBuffer&) = delete;
    SettingsFileSectionBuffer& operator=(const SettingsFileSectionBuffer&) = delete;

    // The buffer; its bytes are null when the first block could not be had.
    IniTextBuffer* get() { return &out_; }
    // Makes room for more bytes and the terminator behind the offset; false (nothing changed) when
    // the block cannot grow that far or memory is short.
    bool Reserve(std::uint64_t more);

  private:
    // Gives up the block.
    void ReleaseBlock();
    IniTextBuffer out_;
};

// A section's new text as key writes of the profile functions would leave it: the header line; the
// old lines, where the first line of each written key keeps its place and takes the new value; the
// written keys the section did not hold, in their order, before its trailing blank lines.
std::string MergeSettingsFileSection(std::string_view header, const char* oldBody, const char* written);
// The same text into a block of the caller's, which keeps its room for the next merge.
void MergeSettingsFileSection(std::string_view header, const char* oldBody, const char* written,
                              std::string& text);
// The same text for a section body that is head, plain and rest one after another, where the
// caller knows the plain lines: whole lines, each ended by exactly CR LF, none blank and none with
// the key of a written line (lines the caller has just written itself). They are copied as they
// stand; only the lines of head and rest are looked at. Head is whole lines, and the body holds no
// line starting with '['.
void MergeSettingsFileSectionWithPlainLines(std::string_view header, std::string_view head,
                                            std::string_view plain, std::string_view rest,
                                            const char* written, std::string& text);
