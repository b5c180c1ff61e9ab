// The output stream: record reservations in the chained buffer, framed writes in pieces, the
// flush of the collected records, template frames and the page records.
#include "gr64/stream/output_stream.h"

#include "gr64/job/command_text.h"
#include "gr64/device/pdev_pool.h"
#include "gr64/stream/stream_owner.h"

#include <cstddef>
#include <cstring>

namespace gryn::render {

namespace {

constexpr std::size_t kRecordAlign = 4;

void PutLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

void PutLe16(BYTE* at, std::uint16_t value) {
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

// The emptied blocks a stream keeps: about the bytes reserved between two flushes.
constexpr std::uint32_t kSpareBlocks = kGrStreamFlushLimit / kGrStreamBlockBytes + 2;

GrPool* PoolOf(const OutputStream* stream) {
    return GrOwnerPool(stream->owner);
}

// An emptied large block with room for dataBytes, taken out of the stream's keep: the smallest
// that holds them, so that a small record leaves the larger blocks to the larger records. Null
// when none holds them.
GrStreamBlock* TakeSpareLarge(OutputStream* stream, std::size_t dataBytes) {
    GrStreamBlock** best = nullptr;
    for (GrStreamBlock** link = &stream->spareLarge; *link; link = &(*link)->next) {
        if ((*link)->capacity >= dataBytes && (!best || (*link)->capacity < (*best)->capacity)) {
            best = link;
        }
    }
    if (!best) {
        return nullptr;
    }
    GrStreamBlock* block = *best;
    *best = block->next;
    stream->spareLargeBytes -= block->capacity;
    return block;
}

// A pool block with room for size bytes (a whole number of kGrStreamBlockBytes), linked behind
// the current block and made current; false when memory runs short. A kept block serves when one
// holds the bytes; its end is set as a fresh block's would be, so the records fill it alike.
bool AppendBlock(OutputStream* stream, std::size_t size) {
    const std::size_t dataBytes =
        ((size - 1) / kGrStreamBlockBytes) * kGrStreamBlockBytes + kGrStreamBlockBytes;
    GrStreamBlock* block = nullptr;
    if (dataBytes == kGrStreamBlockBytes && stream->spare) {
        block = stream->spare;
        stream->spare = block->next;
        --stream->spareCount;
    } else if (dataBytes > kGrStreamBlockBytes) {
        block = TakeSpareLarge(stream, dataBytes);
    }
    if (!block) {
        block = static_cast<GrStreamBlock*>(GrAlloc(PoolOf(stream), sizeof(GrStreamBlock) + dataBytes));
        if (!block) {
            return false;
        }
        block->capacity = dataBytes;
    }
    block->next = nullptr;
    block->position = block->Data();
    block->end = block->Data() + dataBytes;
    stream->current->next = block;
    stream->current = block;
    return true;
}

// Takes the chain of pool blocks out of the stream: blocks of the standard size are kept for the
// following records, as many as one flush's worth, and larger ones up to kGrSpareLargeBytes; the
// rest go back to the pool.
void DropBlocks(OutputStream* stream, GrStreamBlock* block) {
    while (block) {
        GrStreamBlock* next = block->next;
        if (block->capacity == kGrStreamBlockBytes) {
            if (stream->spareCount < kSpareBlocks) {
                block->next = stream->spare;
                stream->spare = block;
                ++stream->spareCount;
            } else {
                GrFree(PoolOf(stream), block);
            }
        } else if (block->capacity <= kGrSpareLargeBytes - stream->spareLargeBytes) {
            block->next = stream->spareLarge;
            stream->spareLarge = block;
            stream->spareLargeBytes += block->capacity;
        } else {
            GrFree(PoolOf(stream), block);
        }
        block = next;
    }
}

// Whether the device state drops this page's records: passthrough mode on its first page.
bool DropsRecords(const OutputStream* stream) {
    return GrOwnerDropsRecords(stream->owner);
}

} // namespace

void GrStreamReset(OutputStream* stream) {
    stream->firstBlock.next = nullptr;
    stream->firstBlock.position = stream->firstData;
    stream->firstBlock.end = stream->firstData + kGrStreamBlockBytes;
    stream->firstBlock.capacity = kGrStreamBlockBytes;
    stream->head = &stream->firstBlock;
    stream->current = &stream->firstBlock;
    stream->reserved = 0;
}

BYTE* GrStreamReserve(OutputStream* stream, std::size_t size) {
    if (!stream || !stream->current || size == 0 || size > kGrMaxReservation) {
        return nullptr;
    }
    GrStreamBlock* block = stream->current;
    // A reservation never fills a block up to its last byte, except in a block made for it.
    if (size >= static_cast<std::size_t>(block->end - block->position)) {
        if (stream->reserved > kGrStreamFlushLimit && !GrStreamFlush(stream)) {
            return nullptr;
        }
        if (!AppendBlock(stream, size)) {
            return nullptr;
        }
        block = stream->current;
    }
    BYTE* record = block->position;
    block->position += size;
    stream->reserved += static_cast<std::uint32_t>(size);
    return record;
}

void GrStreamTrim(OutputStream* stream, const BYTE* recordEnd) {
    if (!stream || !stream->current || !recordEnd) {
        return;
    }
    GrStreamBlock* block = stream->current;
    BYTE* data = block->Data();
    if (recordEnd < data || recordEnd > block->position) {
        return;
    }
    const std::size_t used = static_cast<std::size_t>(recordEnd - data);
    block->position = data + (used + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

int GrStreamTakeBack(OutputStream* stream, const BYTE* recordStart) {
    if (!stream || !stream->head || !recordStart) {
        return 0;
    }
    GrStreamBlock* block = stream->head;
    while (block && !(recordStart >= block->Data() && recordStart < block->position)) {
        block = block->next;
    }
    if (!block) {
        return 0;
    }
    DropBlocks(stream, block->next);
    block->next = nullptr;
    block->position = const_cast<BYTE*>(recordStart);
    stream->current = block;
    return 1;
}

int GrStreamWrite(OutputStream* stream, const void* bytes, std::size_t count) {
    if (!stream || (!bytes && count != 0)) {
        return 0;
    }
    const auto* at = static_cast<const BYTE*>(bytes);
    while (count > 0) {
        const DWORD piece = count < kGrWritePiece ? static_cast<DWORD>(count) : kGrWritePiece;
        if (stream->library && stream->write) {
            DWORD written = 0;
            if (!stream->write(stream->job, at, piece, &written) || written != piece) {
                GrOwnerMarkJobFailed(stream->owner);
                return 0;
            }
        }
        at += piece;
        count -= piece;
    }
    return 1;
}

int GrStreamWriteFrameHeader(OutputStream* stream, BYTE type, std::uint32_t length) {
    BYTE header[kGrFrameHeaderBytes] = {type, 0, 0, 0};
    PutLe32(header + 4, length);
    return GrStreamWrite(stream, header, sizeof header);
}

int GrStreamFlush(OutputStream* stream) {
    if (!stream || !stream->head) {
        return 0;
    }
    if (stream->reserved == 0) {
        return 1;
    }
    // One frame per block, an empty block included; in passthrough mode the first page's records
    // are not written.
    int ok = 1;
    if (!DropsRecords(stream)) {
        for (GrStreamBlock* block = stream->head; block; block = block->next) {
            const auto used = static_cast<std::uint32_t>(block->position - block->Data());
            if (!GrStreamWriteFrameHeader(stream, kGrFrameRecords, used) ||
                !GrStreamWrite(stream, block->Data(), used)) {
                ok = 0;
                break;
            }
        }
    }
    // The records are gone whether or not they went out.
    DropBlocks(stream, stream->firstBlock.next);
    GrStreamReset(stream);
    return ok;
}

int GrTemplateBlock(OutputStream* stream, SettingsContext* context, BYTE type, GrExpandFunction expand) {
    if (!stream || !expand) {
        return 0;
    }
    const int counted = expand(context, 0, nullptr, 0);
    if (counted < 0) {
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(counted);
    auto* frame = static_cast<BYTE*>(GrAlloc(PoolOf(stream), kGrFrameHeaderBytes + length + 4));
    if (!frame) {
        return 0;
    }
    frame[0] = type;
    frame[1] = frame[2] = frame[3] = 0;
    PutLe32(frame + 4, length);
    std::memset(frame + kGrFrameHeaderBytes, 0, length + 4);
    const int ok = expand(context, 1, frame + kGrFrameHeaderBytes, length) >= 0 &&
                   GrStreamWrite(stream, frame, kGrFrameHeaderBytes + length);
    GrFree(PoolOf(stream), frame);
    return ok ? 1 : 0;
}

BYTE* GrPageStartRecord(OutputStream* stream, std::uint32_t width, std::uint32_t length,
                        std::uint16_t xResolution, std::uint16_t yResolution) {
    BYTE* record = GrStreamReserve(stream, kGrPageStartRecordBytes);
    if (!record) {
        return nullptr;
    }
    std::memset(record, 0, kGrPageStartRecordBytes);
    record[0] = kGrRecordPageStart;
    PutLe32(record + 4, width);
    PutLe32(record + 8, length);
    PutLe16(record + 12, xResolution);
    PutLe16(record + 14, yResolution);
    return record;
}

BYTE* GrPageEndRecord(OutputStream* stream) {
    BYTE* record = GrStreamReserve(stream, kGrPageEndRecordBytes);
    if (record) {
        std::memset(record, 0, kGrPageEndRecordBytes);
        record[0] = kGrRecordPageEnd;
    }
    return record;
}

namespace {

// The interpreter's expansions answer their length through an out-parameter and take the write
// pass's capacity as their write flag; a template block wants the length as the answer.
template <int (*Expansion)(SettingsContext*, int, char*, std::int32_t*)>
int TemplateExpansion(SettingsContext* context, int write, BYTE* buffer, std::uint32_t capacity) {
    std::int32_t length = 0;
    if (write == 0) {
        return Expansion(context, 0, nullptr, &length) < 0 ? -1 : length;
    }
    if (capacity == 0) {
        return 0; // the count pass found no text: there is nothing to write
    }
    return Expansion(context, static_cast<int>(capacity), reinterpret_cast<char*>(buffer), &length) < 0
               ? -1
               : length;
}

} // namespace

int GrJobStartBlock(OutputStream* stream, SettingsContext* context) {
    return GrTemplateBlock(stream, context, kGrFrameJobText, TemplateExpansion<GrExpandJobStartCommands>);
}

int GrPageStartBlock(OutputStream* stream, SettingsContext* context) {
    if (!GrTemplateBlock(stream, context, kGrFramePageStart, TemplateExpansion<GrExpandPageStartCommands>)) {
        return 0;
    }
    return GrStreamWriteFrameHeader(stream, kGrFramePageData, 0);
}

int GrPageEndBlock(OutputStream* stream, SettingsContext* context) {
    return GrTemplateBlock(stream, context, kGrFramePageEnd, TemplateExpansion<GrExpandPageEndCommands>);
}

} // namespace gryn::render
