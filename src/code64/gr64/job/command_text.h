// The command template interpreter: the model's JobStart, PageStart and PageEnd command groups
// expanded into 8-bit job text, in a count pass and a write pass over the same settings, through
// a small sink that knows nothing of the output stream.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;
struct CommandBlock;
struct CommandOptionView;

namespace gryn::render {

// Where expanded text goes. A counting sink only adds lengths; a writing sink copies into a
// buffer of a fixed capacity and refuses (and remembers) a write that would pass it, writing none
// of it. Both keep the same position for the same text.
class JobTextSink {
  public:
    // A counting sink.
    JobTextSink() = default;
    // A writing sink over capacity bytes of buffer (a null buffer counts).
    JobTextSink(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    bool Counting() const { return buffer_ == nullptr; }
    // The model's own text, as it stands.
    bool Put(const char* bytes, std::size_t length);
    bool Put(const char* text); // terminated; null puts nothing
    // Text from outside the model (field texts, names): each byte through SanitizeJobTextByte.
    bool PutOutside(const char* bytes, std::size_t length);
    bool PutOutside(const char* text);
    // The decimal digits of a number.
    bool PutSigned(std::int32_t value);
    bool PutUnsigned(std::uint32_t value);

    std::size_t Position() const { return position_; }
    bool Failed() const { return failed_; }
    // Stores a NUL just behind the text when the buffer has the byte for it (capacity + 1).
    void Terminate(std::size_t bufferBytes);

  private:
    bool Reserve(std::size_t length);

    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t position_ = 0;
    bool failed_ = false;
};

// The byte a byte of outside text becomes in job text: control bytes (below 0x20) and 0x7F a
// blank, a double quote an apostrophe, every other byte itself. One byte for one, so both passes
// measure the same length, and a quoted PJL value can neither end early nor start a new line.
char SanitizeJobTextByte(char c);

// The expansion of one command group of the context's model. write: 0 counts; otherwise, with a
// buffer, the capacity the count pass measured (the buffer holds write + 1 bytes, the last for a
// NUL). *length receives the characters counted or written. Answers -1 when the walk stopped (an
// option item whose key has no field or UI entry, an item of an unknown kind, a String setting
// without a text, or a write past the capacity); else 0, or 1 in the count pass when the text is
// not empty.
int GrExpandCommandGroup(SettingsContext* context, const CommandBlock* block, int write, char* buffer,
                         std::int32_t* length);
int GrExpandJobStartCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length);
int GrExpandPageStartCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length);
int GrExpandPageEndCommands(SettingsContext* context, int write, char* buffer, std::int32_t* length);

// Puts the affix pair's prefix, the text and the suffix (each when present). The text is outside
// text (sanitized) when `outside` is set, the model's own otherwise. False once the sink failed.
bool GrAppendText(const CommandOptionView& option, const char* text, bool outside, JobTextSink& sink);

// The UTF-16 text converted to the ANSI code page, at most maxBytes bytes and never a double-byte
// character split; the bytes go to out (maxBytes + 1 bytes, terminated). Answers the bytes, 0 for
// a null, empty or unconvertible text.
std::size_t GrAnsiText(LPCWSTR text, char* out, std::size_t maxBytes);

// The hook for option items whose field has a special command kind (date, names, margins, file
// names, chapters, page form): answers 1 when it took the item (the generic formatter then does
// not run), 0 for a field without a special kind.
int GrSpecialCommandItem(SettingsContext* context, const CommandOptionView& option, JobTextSink& sink);

// Writes "@PJL SET " name " = " value " \r\n" (the model's own texts); nothing when either is null
// or holds a control byte (below 0x20, or 0x7F).
void GrWritePjlSetLine(const char* name, const char* value, JobTextSink& sink);

// The texts the special items read in a job's two passes: the count pass takes a copy of the
// process-wide table of localized texts; the write pass that follows it on the same thread reads
// that copy (it takes one of its own when no count pass came before) and gives it up at its end.
void GrBeginJobTextPass(bool counting);
void GrEndJobTextPass(bool counting);

} // namespace gryn::render
