// The private editor of 8-bit INI text: a whole file read into memory and searched with a cursor,
// and a section built in a buffer and put into the file with one atomic rewrite.
//
// The text is the file's bytes in the system's ANSI code page with a terminating zero byte. A
// section header is a line whose first byte is '[' followed by the name and ']' (the rest of the
// line is ignored); a key line begins with the key in its first byte, followed at once by '=' and
// the value up to CR, LF or the end of the text. No blanks are skipped anywhere. Section names and
// keys match without regard to ASCII case. The files are the same as those of the profile
// functions (IniReadString / IniWriteString), which read what this editor writes and the other
// way round for values without leading or trailing blanks or enclosing quotes.
#pragma once

#include "platform/wintypes.h"
#include "settings/core/context.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Files larger than this are not read (a settings file is a few kilobytes).
constexpr std::uint32_t kIniTextMaxBytes = 64u << 20;
// The large-only flag of LoadIniText / ReadFileAsText: files below this size give null.
constexpr std::uint32_t kIniTextLargeBytes = 65536;
// Bytes of an 8-bit section name or key (names are converted within this room).
constexpr int kIniNameBytes = 522;

// A caller's zero-filled output block of capacity bytes and the write offset into it. Each append
// advances the offset past what it wrote and leaves the text terminated: a line that does not fit
// in front of the last byte is not appended at all.
struct IniTextBuffer {
    char* bytes;
    std::uint32_t capacity;
    std::uint32_t offset;
};

// --- Reading.

// ReadFileAsText of a local path ("X:..."). Null for a null or empty path, a path whose second
// character is not ':', or when the text cannot be read. The caller frees it with FreeIniText.
char* LoadIniText(LPCWSTR path, int largeOnly);
// The whole file in a new block of its length + 1 bytes, zero-terminated. A missing file is not
// created: it gives an empty text, or null with the large-only flag. With the large-only flag a
// file below kIniTextLargeBytes gives null; a file above kIniTextMaxBytes, one that cannot be
// opened, a failed or short read, or no memory give null. The caller frees it with FreeIniText.
char* ReadFileAsText(int largeOnly, LPCWSTR path);
// Frees a text of LoadIniText / ReadFileAsText (null is ignored); answers 1.
int FreeIniText(char* text);

// The body of the first section of that name (the position after its header line), or null for
// none, a null name or text, or a name that does not convert within kIniNameBytes.
const char* FindIniTextSection(LPCWSTR section, const char* text);
// Copies the key's value of the section body into the destination of capacity characters
// (terminated), searching from the body + *cursor to the section's end and then from the body's
// start up to the starting point. Found: the cursor moves to the line after the value and the
// answer is the number of 8-bit bytes copied (at most capacity - 1, never half a double-byte
// character; 0 for an empty value). Not found, no body (the cursor is then set to 0), no cursor,
// or a key that does not convert: the destination is zero-filled, takes at most capacity - 1
// characters of the default, and the answer is the length of what it holds. Nothing for a null
// destination or a capacity of 0 (answers 0). The cursor must be 0 or a value this function left
// for the same body.
int GetIniTextString(LPCWSTR key, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                     const char* body, std::uint32_t* cursor);
// GetIniTextString with the key given as its 8-bit text (zero-terminated, converted as
// GetIniTextString converts a key), for a reader that has it already; a null name, or one of
// kIniNameBytes bytes or more, is a key that does not convert. The same answers and cursor moves.
int GetIniTextStringOfName(const char* name, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                           const char* body, std::uint32_t* cursor);
// An 8-bit key (zero-terminated) with its length, its HashAsciiNoCase and whether it holds none of
// '=', CR and LF, for a reader that keeps them with the text.
struct IniKeyName {
    const char* text;
    std::size_t length;
    std::uint64_t hash;
    bool plain;
};
// Whether GetIniTextStringOfKey would find no line of the key in the body from the body's active
// index (IniTextIndex::Active) and answer its default: then the cursor is moved as that read would
// move it. False, with the cursor as it was, in every other case (no index, no body or cursor, a
// key that is not plain or does not fit a key, a key the index holds): the read then decides. The
// key's facts (IniKeyName) are given one by one.
bool IniTextIndexLacksKey(std::string_view key, std::uint64_t hash, bool plain, const char* body,
                          std::uint32_t* cursor);
// GetIniTextStringOfName for a key whose facts are given (they must be those of its text): the
// same answers and cursor moves, without measuring the key again.
int GetIniTextStringOfKey(const IniKeyName& key, LPCWSTR fallback, LPWSTR destination, std::uint16_t capacity,
                          const char* body, std::uint32_t* cursor);
// An index of one section body's key lines, for a reader that asks for many keys of one section:
// while the index lives, GetIniTextString on this thread answers keys of that body from it instead
// of scanning the text, with the same answers and cursor moves (the first line of the key from the
// cursor on, else the first one before it). A key holding '=', CR or LF is still looked for in the
// text. The body must stay unchanged while the index lives; indexes nest (one per body).
class IniTextIndex {
  public:
    explicit IniTextIndex(const char* body);
    ~IniTextIndex();
    IniTextIndex(const IniTextIndex&) = delete;
    IniTextIndex& operator=(const IniTextIndex&) = delete;

    struct Line {
        std::uint32_t start;  // offset of the key line in the body
        std::uint32_t value;  // offset of the value (after the '=')
        std::uint32_t keyEnd; // offset of the key's end (its '=')
        std::uint64_t hash;   // of the key with ASCII upper case
    };
    // The lines of one key (ASCII case ignored): where they start in lines_ and how many there are.
    struct Slot {
        std::uint32_t first;
        std::uint32_t count; // 0 for a free slot
    };
    // The lines of a key (ASCII case ignored), in the order of the body; empty when the section
    // has none.
    std::span<const Line> Find(std::string_view key) const;
    // Find with the key's HashAsciiNoCase given.
    std::span<const Line> Find(std::string_view key, std::uint64_t hash) const;
    // The body this index was built from, and the offset of the section's end in it.
    const char* body() const { return body_; }
    std::uint32_t end() const { return end_; }
    // The innermost live index of this thread built from the body; null for none.
    static const IniTextIndex* Active(const char* body);

  private:
    std::string_view KeyOf(const Line& line) const;

    // The slot of the key (a free one when the key has no lines yet); slots_ is not empty.
    std::size_t SlotOf(std::uint64_t hash, std::string_view key, const std::vector<Line>& lines) const;

    const char* body_;
    std::uint32_t end_ = 0;
    // Every key line, the lines of one key together and in the order of the body.
    std::vector<Line> lines_;
    // An open-addressed table of the keys by their hash, a power of two of slots.
    std::vector<Slot> slots_;
    const IniTextIndex* outer_;
};
// The key's value read with GetIniTextString through an 11-character buffer with the default "":
// its decimal number when the text is not empty, else the fallback.
std::int32_t GetIniTextInt(LPCWSTR key, std::int32_t fallback, const char* body, std::uint32_t* cursor);

// --- Steps of the reader.

// 1 when the name follows at p (ASCII case ignored) and is followed at once by ']'; 0 otherwise
// or for null. p is the position after the '['.
int MatchIniTextSection(const char* p, const char* name);
// The position after the '=' when the key begins at p and is followed at once by '='; null
// otherwise or for null.
const char* MatchIniTextKey(const char* p, const char* key);
// Copies the value at p up to CR, LF or the end of the text into the destination of capacity
// bytes (at most capacity - 1 bytes, not splitting a double-byte character), terminated; answers
// the bytes copied (0 for a null argument or a capacity of 0).
int CopyIniTextValue(const char* p, char* destination, std::uint32_t capacity);
// The position after the next LF, or of the terminating zero; null for null.
const char* NextIniTextLine(const char* p);

// --- Writing.

// Appends "[" section "]" CR LF at the buffer's offset and advances it. An empty name appends
// nothing. 0 for a null argument, a name with CR, LF or ']' or that does not convert, or a line
// that does not fit; else 1.
int InsertIniTextKey(IniTextBuffer* output, LPCWSTR section);
// Appends key "=" value CR LF at the buffer's offset and advances it; an empty value gives the
// key, "=" and CR LF. An empty key appends nothing and answers 1. 0 (nothing appended) for a null
// argument, a key or value holding CR or LF (which would start a line of its own), a key that
// begins with '[' or holds '=', a text that does not convert, or a line that does not fit.
// keyAnsi: the key's 8-bit text when the caller has it already (LibraryFieldKeyAnsi), else null
// and the key is converted here; the checks are made on the 8-bit texts that are written.
int ReplaceIniTextKey(IniTextBuffer* output, LPCWSTR key, LPCWSTR value, const char* keyAnsi = nullptr);
// ReplaceIniTextKey of a key and a value already in 8-bit text (not terminated): the same line,
// refused alike.
int ReplaceIniTextKeyAnsi(IniTextBuffer* output, std::string_view key, std::string_view value);
// ReplaceIniTextKeyAnsi for a key and value already known to hold no CR or LF, a key that is not
// empty and holds no '=' nor starts with '[': the line goes in when the key is shorter than
// kIniNameBytes and the line fits, else 0.
int AppendIniKeyLine(IniTextBuffer* output, std::string_view key, std::string_view value);
// Replaces the section in the file by the new section text of length bytes, which moves to the top
// of the file; every other byte of the file stays in its order (no section of that name: the new
// text, then the whole old file). The file is rewritten atomically: a temporary file in the same
// folder, then a move over the old one, so a failure at any step leaves the old file whole. A
// missing file counts as empty; a file that exists but cannot be read, or a failed create, write
// or move answers 0. A failed create or move stores the Windows error as the context's
// preset-load flag (SetPresetLoadFlag; context may be null). 0 also for a null file, section or
// text, or a section name that does not convert. 1 on success.
int WriteIniTextValue(SettingsContext* context, LPCWSTR file, LPCWSTR section, const char* text,
                      std::uint32_t length);
// WriteIniTextValue for a caller that has just read the whole file: old holds its oldLength bytes
// (null for a missing file), and the file is not read again.
int ReplaceIniTextSection(SettingsContext* context, LPCWSTR file, LPCWSTR section, const char* text,
                          std::uint32_t length, const char* old, std::uint32_t oldLength);
// WriteIniTextValue on the bytes of a file held in memory instead of the file at a path: the bytes
// become what the file would hold after the rewrite; no file is read or written. 0 (the bytes
// untouched) where WriteIniTextValue answers 0 without writing: a null section or text, a section
// name that does not convert, or more bytes than kIniTextMaxBytes. 1 otherwise.
int ReplaceIniTextSectionInBytes(LPCWSTR section, const char* text, std::uint32_t length, std::string& bytes);
// Whether ReplaceIniTextSection of the section with the text would give the old text back byte for
// byte: the section, its header line included, is the first thing in the old text and holds
// exactly the text. False for a null argument or a section name that does not convert.
bool IniRewriteKeepsText(LPCWSTR section, const char* text, std::uint32_t length, const char* old,
                         std::uint32_t oldLength);

// How a whole-file read ended.
enum class ReadOutcome { kRead, kMissing, kFailed };
// Reads the whole file into a new zero-terminated block (FreeGlobal) with its length; a missing file
// or folder is kMissing (nothing created), a file above maxBytes or any other failure kFailed. The
// outputs are null and 0 unless kRead.
ReadOutcome ReadWholeText(LPCWSTR path, std::uint32_t maxBytes, char** text, std::uint32_t* length);
// Gives a block of at least the bytes asked for, or null; the block stays with the giver.
using TextBlockPlace = char* (*)(std::uint32_t bytes, void* state);
// ReadWholeText into a block that place gives (asked once at most, for the file's length plus the
// terminator), for a caller that keeps its blocks: the same outcomes and outputs, and the block,
// whether the read filled it or not, is never freed here.
ReadOutcome ReadWholeTextInto(LPCWSTR path, std::uint32_t maxBytes, TextBlockPlace place, void* state,
                              char** text, std::uint32_t* length);

// The decimal number of a text as the stored-settings readers take it: blanks, an optional sign,
// then digits up to the first other character, as a 32-bit word: unsigned values up to 4294967295
// come back whole, negative ones in two's complement down to -2147483648; larger magnitudes are
// clamped to those bounds. 0 for null or no digits.
std::uint32_t ParseIniDecimal(LPCWSTR text);
