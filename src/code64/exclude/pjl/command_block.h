// The PJL command-block engine behind the Duz interface: it maps "@PJL SET" lines onto a Duz
// handle's settings and back through the PJL variable table (settings/core/pjl_tables.h). It
// parses a client's block and applies each line, remembers in key slots which keys the client
// set, regenerates the block from the settings after the rules have run, compares it with the
// client's base, rewrites the base with the values in force, and answers the value queries and
// watermark lines.
//
// The engine keeps no state of its own: everything lives in the DuzHandle. One handle must not be
// used from two threads at once.
#pragma once

#include "duz/duz_handle.h"
#include "settings/core/public/pjl_tables.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct SettingsContext;
struct UiEntry;

namespace gryn::pjl {

using gryn::duz::DuzHandle;

// Keys and values are at most 271 bytes; their buffers hold 272 with the NUL.
constexpr std::size_t kPjlTokenBuffer = 272;
// Slots 1 to 722 mirror the setting with that field id; 724 holds the booklet state.
constexpr std::int32_t kFieldSlotLast = 722;
constexpr std::int32_t kBookletSlot = 724;

// Access masks of FindCommandByName: a base line, an update or listing, the printer's options,
// the value keys.
constexpr std::uint64_t kAccessBase = kPjlJobKey | kPjlOptionKey;

// A growing 8-bit text: the bytes in use (length), a NUL always kept behind them. A list of
// strings keeps each string's NUL as its separator, and a final NUL closes it.
class TextBuffer {
  public:
    TextBuffer();
    // Appends the text (null or empty: nothing). 0, or -1 when memory is short.
    int Append(const char* text);
    int Append(const char* text, std::size_t size);
    // Appends one byte and counts it (a NUL separator of a list, or the list's closing NUL).
    int Push(char byte);
    // Drops the bytes from length onward (for undoing an append).
    void Truncate(std::int32_t length);
    std::int32_t length() const { return static_cast<std::int32_t>(bytes_.size()); }
    // The bytes in use; a NUL follows them.
    const char* data() const { return bytes_.c_str(); }
    const std::string& str() const { return bytes_; }

  private:
    std::string bytes_;
};

// --- Lines and blocks.

// Parses one "@PJL SET key = value" line ending in CR LF from text into the two 272-byte buffers.
// The bytes used through the LF; 0 at the end of the block (only blanks before the NUL) or for a
// null argument; -1 for a line that breaks the syntax, and for a key or value longer than 271 bytes.
int PjlParseSetLine(const char* text, char* key, char* value);
// The value of the first line with the key (searched until the end or the first bad line) into
// the 272-byte buffer; an empty value when there is none.
void PjlFindKeyValue(const char* block, const char* key, char* value);
// Appends "@PJL SET ", key, " = ", value, " \r\n". 0, or -1 when memory is short.
int PjlEmitSet(TextBuffer& buffer, const char* key, const char* value);
// 1 when the value text may be written into a block the driver writes: no control byte (below
// 0x20, or 0x7F), no double quote, no blank, at most 271 bytes.
int PjlIsSafeValue(const char* value);

// --- The variable table.

// The first row whose name equals the key, answered when its access shares a bit with the mask;
// else null.
const PjlVariable* FindCommandByName(DuzHandle* h, const char* key, std::uint64_t mask);
// The first row with the id, answered when its access shares a bit with the mask; else null.
const PjlVariable* FindCommandById(std::int32_t slot, std::uint64_t mask);
// The command node (UiEntry) of the setting in the context's model; null when none.
const UiEntry* CmdFindNode(SettingsContext* ctx, std::uint64_t id, std::uint64_t alternative);

// --- Key slots.

int CmdSetSlot(DuzHandle* h, std::int32_t slot, std::int32_t value);
int CmdSlotDiffers(const DuzHandle* h, std::int32_t slot, std::int32_t value);
void CmdAssignSlot(DuzHandle* h, std::int32_t slot, std::int32_t value, bool propagate);
int CmdSyncSlots(DuzHandle* h);
// The booklet adjustment of a binding value: with a booklet state in slot 724 (0 off, 1 and 2 the
// two booklet forms) the binding takes the state's form; without one it stays.
std::int32_t CmdBookletAdjust(const DuzHandle* h, std::int32_t binding);
// 1 when the key's own slot and every slot its terms name are set (FORCEFEED: always 1).
int CmdKeyIsActive(const DuzHandle* h, const PjlVariable* row);
// 0 when the slots of APLPAGESIZE, APLPAGELAYOUT, PAPER and TRAY are set, else -1.
int CmdCheckRequiredKeys(const DuzHandle* h);

// --- Applying lines.

// Applies one line of the key to the handle's settings and slots. Answers 0.
int CmdApplySetLine(DuzHandle* h, const PjlVariable* row, const char* key, const char* value, bool propagate);
// The row of the key's value list with the text (the first whose condition holds, else the first
// with the text); null when none carries it.
const PjlValue* FindValueRow(SettingsContext* ctx, const PjlVariable* row, const char* key,
                             const char* value);

// --- Value texts. Each answers the bytes needed with the NUL (0: no text) and writes the text only
// when the buffer holds it.

std::int32_t OptionValueText(const DuzHandle* h, const PjlVariable* row, std::int64_t value,
                             std::int32_t size, char* buffer, std::int32_t* index = nullptr);
std::int32_t NodeValueText(SettingsContext* ctx, const UiEntry* node, std::int64_t value, std::uint64_t kind,
                           std::int32_t size, char* buffer);
// The setting value of a PJL number text.
std::int64_t NumberTextValue(SettingsContext* ctx, const UiEntry* node, const char* text);

// --- Regenerating, comparing and rebuilding blocks.

// Appends one line per set slot with a job key. 0, or -1 without handle or when memory is short.
int CmdEmitAllSet(TextBuffer& buffer, DuzHandle* h);
// The FORCEFEED line: 1 when the base is to be rewritten afterwards, 0 when not.
int EmitLinkedOptionCommand(TextBuffer& buffer, DuzHandle* h, const char* request, bool regenerate);
// 1 when the computed FORCEFEED choice is choice (0 SEF, 1 LEF, 2 ALL).
int IsLinkedOptionActive(DuzHandle* h, int choice);
int CmdDiffBlocks(TextBuffer& buffer, const char* base, const char* current, const char* request);
void CmdRebuildBase(TextBuffer& buffer, DuzHandle* h, const char* base, const char* current,
                    const char* request);
// Recomputes, regenerates, compares with the base and keeps the changed lines as the handle's
// change block. 0 no change, 1 a change block is stored, -1 out of memory.
int CmdBuildChangeBlock(DuzHandle* h, const char* request);

// --- Value queries and watermark lines.

// 1 when the printer offers the value row of the key.
int IsCommandApplicable(SettingsContext* ctx, const PjlVariable* row, const PjlValue* value);
// Tries the value on the handle and undoes the try: 1 when it would stick and change no other key
// of the base.
int ApplyCommandOption(DuzHandle* h, const PjlVariable* row, const PjlValue* value);
// The value the settings keep when the number v is written; the settings are restored.
std::int64_t CmdTrialValue(SettingsContext* ctx, const PjlVariable* row, std::int64_t v);
// The values of an enumeration key as a NUL-separated list closed by one more NUL. Answers 0.
int CmdListOptionValues(DuzHandle* h, const PjlVariable* row, const char* key, bool allowedOnly,
                        TextBuffer& buffer);
// Lower limit, upper limit and step of a number key as a list. Answers 0.
int CmdListNumericRange(DuzHandle* h, const PjlVariable* row, bool allowedOnly, TextBuffer& buffer);
// The current value text of a value key into the buffer when it fits; needed gets its size with
// the NUL (0: no text). 1 when the buffer is too small, else 0.
int CmdGetCurrentValue(SettingsContext* ctx, const PjlVariable* row, std::int32_t size, char* buffer,
                       std::int32_t* needed);
// The lines of the stamp loaded in the context (stamp kind 0 text, else image), followed by a NUL
// when any was written. 0, or -1 without context.
int CmdWaterMarkList(TextBuffer& buffer, SettingsContext* ctx, std::int32_t stampKind);

} // namespace gryn::pjl
