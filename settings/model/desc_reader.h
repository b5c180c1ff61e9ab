// Reading a model description: the byte source over a mapped file, the statement reader, the
// value readers that statement handlers use, routing, and parsing a whole file.
#pragma once

#include "settings/model/model_desc.h"

#include <cstddef>
#include <cstdint>

// Result codes of reading and routing.
constexpr int kDescOk = 0;
constexpr int kDescEnd = 1;
constexpr int kDescSyntax = 3;
constexpr int kDescNoMemory = 4;

// A growable text: capacity + 1 bytes, always NUL-terminated. After a statement has been read,
// the handlers use length as a read cursor into the value. The capacity grows in steps of 1024;
// the room allocated beneath it (allocated bytes, at least capacity + 1) doubles, so that a long
// value is copied a bounded number of times.
struct TextBuffer {
    std::uint32_t capacity;
    std::uint32_t length;
    char* bytes;
    std::uint32_t allocated;
};

// One statement: the keyword after '*', up to two qualifiers, and the raw value.
struct DescStatement {
    TextBuffer keyword;
    TextBuffer qualifier1;
    TextBuffer qualifier2;
    TextBuffer value;
    int line; // line of the statement's '*' (for warnings)
};

// What a reader saw of a data file: its size and last-write time when it was opened, and the
// XXH3-64 hash (HashDataBytes) of its bytes, read once by the parse itself.
struct DescFileFacts {
    std::uint64_t size;
    std::uint64_t writeTime; // FILETIME as one number
    std::uint64_t hash;
};

// Bytes of a file read at a time.
constexpr std::uint32_t kDescSourceBlock = 64 * 1024;

// The bytes to read: a data file read in blocks of kDescSourceBlock bytes, or a caller's buffer
// (one block).
struct DescByteSource {
    const BYTE* position; // next byte of the current block
    const BYTE* end;      // end of the current block
    HANDLE file;          // the data file, or INVALID_HANDLE_VALUE for a caller's buffer
    BYTE* block;          // the file's block buffer
    std::uint64_t left;   // bytes of the file not yet read into a block
    void* hash;           // hash state over the bytes read (a file opened to be hashed), or null
    DescFileFacts facts;  // of the file (size and time when opened; the hash once it is all read)
    int line;             // current line, from 1
    bool afterCR;         // the last byte taken was a CR (its line is counted already)
    bool failed;          // a read of the file failed: the bytes taken are not the whole file
};

// --- Files.

// The UTF-16 path of the printer driver's data file (GetPrinterDriverW level 2), in a new block
// the caller frees with FreeGlobal; null on any failure.
LPWSTR GetDriverDataFile(HANDLE printer);
// Maps the whole file read-only; 1 with the view and its size, 0 on failure (an empty file
// cannot be mapped).
int MapFileReadOnly(LPCWSTR path, const BYTE** view, const BYTE** position, std::size_t* size);
// A source over a file, read in blocks as it is taken; null when the file cannot be opened as a
// regular file, is empty or is 4 GiB or larger. With hashBytes the source hashes every block it
// reads, and the facts hold the hash once the last byte has been taken (DescSourceFacts).
DescByteSource* DescOpenSource(LPCWSTR path, bool hashBytes = false);
// A source over a caller's bytes (not copied; they must outlive the source).
DescByteSource* DescOpenBuffer(const void* bytes, std::size_t size);
void DescCloseSource(DescByteSource* source);
// Reads the next block of a file source: true when bytes are ready at source->position, false at
// the end of the bytes (and when a read failed: then source->failed is set).
bool DescFillBlock(DescByteSource* source);
// The facts of a hashed file source whose every byte was read without a failure; false
// otherwise (a buffer, a source not hashed, bytes left or a failed read).
bool DescSourceFacts(const DescByteSource* source, DescFileFacts* facts);
// 0 with the next byte, 1 when none is left (inline: the reader asks for most bytes through it).
inline int DescReadByte(DescByteSource* source, BYTE* out) {
    if (!source || (source->position == source->end && !DescFillBlock(source))) {
        return 1;
    }
    BYTE c = *source->position++;
    // Lines are counted at LF, and at a CR that no LF follows: here at the CR, and not again at
    // the LF after it.
    if (c == '\n') {
        source->line += source->afterCR ? 0 : 1;
    } else if (c == '\r') {
        ++source->line;
    }
    source->afterCR = c == '\r';
    if (out) {
        *out = c;
    }
    return 0;
}

// --- Text buffers and statements.

int TextBufferInit(TextBuffer* buffer, std::uint32_t capacity);
void TextBufferClear(TextBuffer* buffer);
// Grows by 1024 bytes: 0, or kDescNoMemory.
int TextBufferGrow(TextBuffer* buffer);
// Appends a byte: 0, or kDescNoMemory when the buffer is full.
int TextBufferPush(TextBuffer* buffer, char c);
void TextBufferFree(TextBuffer* buffer);
DescStatement* DescNewStatement();
void DescFreeStatement(DescStatement* statement);
// Reads the next statement: kDescOk, kDescEnd, kDescSyntax or kDescNoMemory.
int ReadStatement(DescStatement* statement, DescByteSource* source);

// --- Value readers (cursor = value.length; a handler first sets it to 0).

// The next word (after blanks and line ends; one leading '*' dropped), NUL-terminated in place;
// null at the end. *terminator receives the character that ended it (0 at the end).
char* ValueNextWord(TextBuffer* value, char* terminator);
// The next signed decimal number (0 and nothing consumed when there is none); *next receives the
// character after its digits, not consumed.
std::int32_t ValueNextNumber(TextBuffer* value, char* next);
// Moves past the next occurrence of c; false (cursor at the end) when there is none.
bool ValueSkipPast(TextBuffer* value, char c);
// Decodes the next quoted string of text in place: its decoded length counting the NUL (0 when
// nothing was produced), the input characters used, and the character after the closing quote.
std::uint32_t DecodeQuoted(char* text, std::uint32_t* used, char* after);
// DecodeQuoted at the cursor: a new 8-bit copy (free with FreeGlobal), or null for an empty or
// missing text; the cursor moves past the closing quote. *after receives the next character.
// When the copy cannot be allocated the answer is null and *outOfMemory (when given) is set.
char* ValueNextQuoted(TextBuffer* value, char* after, bool* outOfMemory = nullptr);
// The same converted to a new UTF-16 string (free with FreeGlobal).
WCHAR* ValueNextQuotedWide(TextBuffer* value, char* after, bool* outOfMemory = nullptr);
// "True" 1, anything else 0.
int BoolWordValue(const char* word);
// An optional '-' then digits; 0 when there is no digit. *used receives the characters read.
std::int32_t ReadSignedDecimal(const char* text, std::uint32_t* used);

// Character classes of the reader (inline: they are asked for every character read).
inline bool IsBlankChar(int c) {
    return c == '\t' || c == ' ';
}
inline bool IsLineEndChar(int c) {
    return c == '\n' || c == '\r';
}
inline bool IsKeywordChar(int c) {
    return (c >= 47 && c <= 57) || (c >= 64 && c <= 122);
}
inline bool IsQualifierChar(int c) {
    return c >= 33 && c <= 126 && c != '/' && c != ':';
}
inline bool IsWordDelimiter(int c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || (c >= 34 && c <= 42) || c == 44 || c == 46 ||
           c == 47 || (c >= 58 && c <= 63) || (c >= 123 && c <= 125);
}

// --- Parsing.

// A new parse context with a zero-filled header, or null.
DescParseContext* DescNewParse();
// Frees the context, its header and every record and list it holds (shared option lists and
// option commands of alias and Identity entries once). Null is ignored.
void DescFreeParse(DescParseContext* parse);
// Routes one statement: kDescOk when a handler accepted it, else kDescSyntax.
int DescDispatchStatement(DescParseContext* parse, DescStatement* statement);

// What a parse may collect besides the model.
struct DescParseOptions {
    std::vector<DescWarning>* warnings; // statements dropped, with their lines; null for none
    DescFileFacts* facts;               // DescParseFile: the data file's facts; null for none
};
// Parses a whole description file or buffer; null when the file cannot be read (also when a read
// fails part way), the reader ran out of memory, or the text did not end cleanly. The caller
// frees the result with DescFreeParse.
DescParseContext* DescParseFile(LPCWSTR path, const DescParseOptions* options = nullptr);
DescParseContext* DescParseBuffer(const void* bytes, std::size_t size,
                                  const DescParseOptions* options = nullptr);
// The value of the first "FileVersion" statement, converted to UTF-16 into buffer (15 units, at
// most 14 characters); the buffer stays untouched when there is none. Always 1.
int DescReadFileVersion(LPCWSTR path, WCHAR* buffer);

// --- Lookups over the parse.

// The first entry of the entry list with the key (and alias key).
UiEntry* FindUiEntry(DescParseContext* parse, std::int16_t key);
UiEntry* FindUiEntryAlias(DescParseContext* parse, std::int16_t key, std::int16_t aliasKey);
// The option of the list with that value, or null.
UiOption* FindUiOption(std::uint64_t value, UiOption* options);
// The size of an option record of the UI type (24, 40, 48; 8 for String).
std::uint32_t UiOptionSize(std::uint16_t uiType);
