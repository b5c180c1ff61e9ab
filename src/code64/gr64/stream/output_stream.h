// The output stream of a device state: the chained record buffer that the drawing code reserves
// its records in, the framed writes to the output library, and the page records.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::render {

struct RenderPdev;

// The write function of the output library: (job handle, bytes, count, written count).
using GrWriteFunction = BOOL (*)(void* job, const void* bytes, DWORD count, DWORD* written);

// One block of the record buffer; its data bytes follow the header.
struct GrStreamBlock {
    GrStreamBlock* next;
    BYTE* position;       // where the next reservation starts
    BYTE* end;            // just behind the last data byte
    std::size_t capacity; // the data bytes allocated; a reused block's end may stop short of them
    BYTE* Data() { return reinterpret_cast<BYTE*>(this + 1); }
};

// The data bytes of the stream's own block, and the unit further blocks are sized in.
inline constexpr std::size_t kGrStreamBlockBytes = 10240;
// Above this many reserved bytes a reservation that needs a new block flushes first.
inline constexpr std::uint32_t kGrStreamFlushLimit = 0x100000;
// The largest piece handed to the output library in one call.
inline constexpr DWORD kGrWritePiece = 4096;
// The data bytes of the emptied large blocks a stream keeps for later records.
inline constexpr std::size_t kGrSpareLargeBytes = 2 * std::size_t{kGrStreamFlushLimit};
// The largest single reservation taken (a record larger than this is refused).
inline constexpr std::size_t kGrMaxReservation = 0x10000000;

// Frame types.
inline constexpr BYTE kGrFramePageData = 0xF0;
inline constexpr BYTE kGrFramePageEnd = 0xF1;
inline constexpr BYTE kGrFrameJobText = 0xF3;
inline constexpr BYTE kGrFramePageStart = 0xF4;
inline constexpr BYTE kGrFrameRecords = 0xF5;
inline constexpr BYTE kGrFrameSettings = 0xF7;
inline constexpr std::size_t kGrFrameHeaderBytes = 8;

// Page records.
inline constexpr BYTE kGrRecordPageStart = 0x60;
inline constexpr BYTE kGrRecordPageEnd = 0x61;
inline constexpr std::size_t kGrPageStartRecordBytes = 16;
inline constexpr std::size_t kGrPageEndRecordBytes = 4;

struct OutputStream {
    HANDLE printer;           // the spooler's handle of the printer
    RenderPdev* owner;        // the device state whose job-failed flag a failed write sets
    GrStreamBlock firstBlock; // the stream's own block; its data bytes follow
    BYTE firstData[kGrStreamBlockBytes];
    GrStreamBlock* head;
    GrStreamBlock* current;
    std::uint32_t reserved; // bytes reserved since the last reset; trimming does not lower it
    HMODULE library;        // the loaded output library
    void* job;              // its job handle
    GrWriteFunction write;  // its write function; null drops every write as written
    // Blocks of kGrStreamBlockBytes that a flush emptied, kept for the next ones: a page's
    // stream then reuses the same memory instead of taking and giving back a megabyte of fresh
    // pages at every flush. They go with the device state's pool.
    GrStreamBlock* spare;
    std::uint32_t spareCount;
    // Emptied blocks made for single large records (images), kept in the same way up to
    // kGrSpareLargeBytes of data: the next page's large records reuse them whole.
    GrStreamBlock* spareLarge;
    std::size_t spareLargeBytes;
};

// Empties the stream: its own block becomes the only block, empty, and the reserved count 0. It
// frees nothing (a flush keeps or frees the pool blocks first).
void GrStreamReset(OutputStream* stream);
// size bytes in the current block for a record the caller writes at once; a new block (from the
// device state's pool) when they would reach the block's end, after a flush when more than
// kGrStreamFlushLimit bytes are reserved. Null when memory runs short, the forced flush fails, or
// size is above kGrMaxReservation.
BYTE* GrStreamReserve(OutputStream* stream, std::size_t size);
// Gives back the unused tail of the last reservation: the current block's write position becomes
// recordEnd rounded up to a multiple of 4. A recordEnd outside the current block's used bytes is
// ignored. The reserved count stays.
void GrStreamTrim(OutputStream* stream, const BYTE* recordEnd);
// Takes back a record and everything reserved after it: the block holding recordStart ends there
// and the blocks behind it are freed. 1, or 0 (nothing changed) when recordStart is not within the
// reserved bytes of the stream. The caller must know that no flush happened since it reserved
// recordStart: a flush frees the blocks, whose memory a later block may reuse.
int GrStreamTakeBack(OutputStream* stream, const BYTE* recordStart);
// Hands count bytes to the output library now, in pieces of at most kGrWritePiece bytes, without a
// frame header. 1 when every piece went (or was dropped for want of a write function); 0 when the
// library refused a piece or wrote it short, which sets the device state's job-failed flag.
int GrStreamWrite(OutputStream* stream, const void* bytes, std::size_t count);
// Writes a frame header (type, length; the three reserved bytes 0). 1 or 0 as GrStreamWrite.
int GrStreamWriteFrameHeader(OutputStream* stream, BYTE type, std::uint32_t length);
// Writes the collected records, one 0xF5 frame per block, frees the pool blocks and resets the
// stream; in passthrough mode the first page's records are dropped unwritten. 1 when nothing was
// reserved or every frame went; 0 when a write failed (the records are gone either way).
int GrStreamFlush(OutputStream* stream);

// A template expansion: the count pass (write 0, no buffer) answers the length of the text, the
// write pass puts the text into the buffer of capacity bytes; negative on failure.
using GrExpandFunction = int (*)(SettingsContext* context, int write, BYTE* buffer, std::uint32_t capacity);
// Expands a command group into one frame of the type: a count pass, a pool buffer for header and
// text, the write pass, one write. 1, or 0 when a pass fails (nothing is written), memory runs
// short or the write fails.
int GrTemplateBlock(OutputStream* stream, SettingsContext* context, BYTE type, GrExpandFunction expand);
// The command groups of the context's model as frames: the job start as job text (0xF3); the page
// start as page-start text (0xF4) followed by the empty frame (0xF0) that the page's display list
// follows; the page end as page-end text (0xF1). 1, or 0 as GrTemplateBlock (the page start also
// when its empty frame cannot be written).
int GrJobStartBlock(OutputStream* stream, SettingsContext* context);
int GrPageStartBlock(OutputStream* stream, SettingsContext* context);
int GrPageEndBlock(OutputStream* stream, SettingsContext* context);

// The page-start record (width and length of the printable area in dots, resolutions in dots per
// inch) reserved in the stream; null when it cannot be reserved.
BYTE* GrPageStartRecord(OutputStream* stream, std::uint32_t width, std::uint32_t length,
                        std::uint16_t xResolution, std::uint16_t yResolution);
// The page-end record reserved in the stream; null when it cannot be reserved.
BYTE* GrPageEndRecord(OutputStream* stream);

} // namespace gryn::render
