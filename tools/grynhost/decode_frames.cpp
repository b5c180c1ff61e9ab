// Listing a job's frames (decode_frames.h): texts with their control bytes shown, display-list
// records read across the records frames they lie in, and the scans after passthrough bytes.
#include "decode_frames.h"

#include "decode_bytes.h"
#include "decode_records.h"

#include <algorithm>
#include <array>
#include <vector>

namespace host::decode {

namespace {

// Shows text bytes readably, one display line per line of the text, each indented: ESC as
// <ESC>, a line break as \r\n or \n ending the display line, other control bytes and bytes
// from 0x7F up as <xx>. Fed in pieces; a CR at the end of one piece pairs with an LF at the start
// of the next.
class TextPrinter {
  public:
    explicit TextPrinter(std::ostream& out) : out_(out) {}
    void Feed(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            Put(bytes[i]);
        }
    }
    // Ends the text: a CR left alone is shown, an open display line is ended.
    void Finish() {
        if (pendingCr_) {
            pendingCr_ = false;
            Emit("<0D>");
        }
        if (!lineStart_) {
            out_ << "\n";
            lineStart_ = true;
        }
    }

  private:
    void Put(std::uint8_t c) {
        if (c == '\n') {
            Emit(pendingCr_ ? "\\r\\n" : "\\n");
            pendingCr_ = false;
            out_ << "\n";
            lineStart_ = true;
            return;
        }
        if (pendingCr_) {
            pendingCr_ = false;
            Emit("<0D>");
        }
        if (c == '\r') {
            pendingCr_ = true;
        } else if (c == 0x1B) {
            Emit("<ESC>");
        } else if (c < 0x20 || c >= 0x7F) {
            Emit("<" + Hex(c) + ">");
        } else {
            Emit(std::string(1, static_cast<char>(c)));
        }
    }
    void Emit(const std::string& shown) {
        if (lineStart_) {
            out_ << "    ";
            lineStart_ = false;
        }
        out_ << shown;
    }

    std::ostream& out_;
    bool pendingCr_ = false;
    bool lineStart_ = true;
};

// Reads count bytes of a page's display list from the payload offset at of the records frame at
// frameOffset on, through the records frames that follow it directly (a record may go on in the
// next frame); false when those frames end first.
bool ReadList(JobReader& job, std::uint64_t frameOffset, std::uint64_t at, std::uint8_t* bytes,
              std::size_t count) {
    std::uint64_t frame = frameOffset;
    for (;;) {
        std::array<std::uint8_t, kHeaderBytes> header{};
        if (!job.Read(frame, header.data(), kHeaderBytes) || header[0] != kRecordsFrame || header[1] != 0 ||
            header[2] != 0 || header[3] != 0) {
            return false;
        }
        const std::uint64_t length = Le32(header.data() + 4);
        if (at < length) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - at, count));
            if (!job.Read(frame + kHeaderBytes + at, bytes, n)) {
                return false;
            }
            bytes += n;
            count -= n;
            at = 0;
            if (count == 0) {
                return true;
            }
        } else {
            at -= length;
        }
        frame += kHeaderBytes + length;
    }
}

// The length of a good frame header of one of the types at offset (reserved bytes zero, the
// payload inside the job); false when there is none.
bool GoodHeader(JobReader& job, std::uint64_t at, std::initializer_list<std::uint8_t> types,
                std::uint32_t* length) {
    std::array<std::uint8_t, kHeaderBytes> header{};
    if (!job.Read(at, header.data(), kHeaderBytes) || header[1] != 0 || header[2] != 0 || header[3] != 0 ||
        std::find(types.begin(), types.end(), header[0]) == types.end()) {
        return false;
    }
    *length = Le32(header.data() + 4);
    return *length <= job.Size() - at - kHeaderBytes;
}

// Whether framed data start again at offset after passthrough bytes before a page: a page-start
// header directly followed by an empty page-data frame, or a job-text header followed by a good
// header of job text, settings or page start (after a reset of the device state).
bool FramesBeforePageResume(JobReader& job, std::uint64_t at) {
    std::uint32_t length = 0;
    if (GoodHeader(job, at, {kPageStart}, &length)) {
        std::uint32_t empty = 1;
        return GoodHeader(job, at + kHeaderBytes + length, {kPageDataFrame}, &empty) && empty == 0;
    }
    std::uint32_t next = 0;
    return GoodHeader(job, at, {kJobText}, &length) &&
           GoodHeader(job, at + kHeaderBytes + length, {kJobText, kPageStart, kSettings}, &next);
}

// Whether display-list frames start again at offset after passthrough bytes inside a page (the
// library writes the page's records before the bytes, so its next records start a frame): a
// records-frame header whose payload is a multiple of 4 bytes and starts with a record of a known
// opcode and a length that is a positive multiple of 4; an empty one followed by another good
// records-frame header.
bool RecordsResume(JobReader& job, std::uint64_t at) {
    std::uint32_t length = 0;
    if (!GoodHeader(job, at, {kRecordsFrame}, &length) || length % 4 != 0) {
        return false;
    }
    if (length == 0) {
        std::uint32_t next = 0;
        return GoodHeader(job, at + kHeaderBytes, {kRecordsFrame}, &next);
    }
    std::array<std::uint8_t, kRecordHead> head{};
    std::uint8_t opcode = 0;
    if (!job.Read(at + kHeaderBytes, &opcode, 1)) {
        return false;
    }
    const RecordKind* kind = FindRecordKind(opcode);
    if (!kind || kind->head > length || !job.Read(at + kHeaderBytes, head.data(), kind->head)) {
        return false;
    }
    const std::size_t size = kind->length(head.data());
    return size != 0 && size % 4 == 0;
}

} // namespace

bool PrintText(JobReader& job, const Frame& frame, std::ostream& out) {
    TextPrinter printer(out);
    std::vector<std::uint8_t> piece(std::min<std::size_t>(frame.length, kPieceBytes));
    for (std::uint64_t done = 0; done < frame.length;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(frame.length - done, kPieceBytes));
        if (!job.Read(frame.offset + kHeaderBytes + done, piece.data(), n)) {
            return false;
        }
        printer.Feed(piece.data(), n);
        done += n;
    }
    printer.Finish();
    return true;
}

bool PrintRecords(JobReader& job, const Frame& frame, std::uint64_t skip, std::uint64_t* carry,
                  std::ostream& out) {
    std::array<std::uint8_t, kRecordHead> head{};
    std::vector<std::uint8_t> record;
    *carry = 0;
    if (skip > 0) {
        out << "    " << std::min<std::uint64_t>(skip, frame.length) << " bytes of the record before\n";
        if (skip >= frame.length) {
            *carry = skip - frame.length;
            return true;
        }
    }
    for (std::uint64_t at = skip; at < frame.length;) {
        const std::uint64_t left = frame.length - at;
        if (!job.Read(frame.offset + kHeaderBytes + at, head.data(), 1)) {
            return false;
        }
        const RecordKind* kind = FindRecordKind(head[0]);
        out << "    record at " << at << ": 0x" << Hex(head[0]);
        if (!kind) {
            out << " not decoded; the rest of the frame (" << left << " bytes) is not listed\n";
            return true;
        }
        out << " " << kind->name;
        if (!ReadList(job, frame.offset, at, head.data(), kind->head)) {
            out << " cut short (" << left << " of at least " << kind->head << " bytes)\n";
            return true;
        }
        const std::size_t size = kind->length(head.data());
        if (size == 0 || size % 4 != 0) {
            out << " of length " << size << "; the rest of the frame (" << left << " bytes) is not listed\n";
            return true;
        }
        // The record lies in the file: a length past its end is refused before anything is read.
        if (size > job.Size() - (frame.offset + kHeaderBytes + at)) {
            out << " of length " << size << " passes the end of the file; the rest of the frame (" << left
                << " bytes) is not listed\n";
            return true;
        }
        record.resize(size);
        if (!ReadList(job, frame.offset, at, record.data(), size)) {
            out << " cut short (" << left << " of " << size << " bytes)\n";
            return true;
        }
        kind->print(record.data(), size, out);
        if (size > left) {
            out << " (goes on in the next frame)";
            *carry = size - left;
        }
        out << "\n";
        at += size;
    }
    return true;
}

std::uint64_t FramesAfterPassthrough(JobReader& job, std::uint64_t offset, PassthroughPlace place) {
    for (std::uint64_t at = offset; at < job.Size(); ++at) {
        if (place == PassthroughPlace::InPage) {
            at = job.Find(at, {kRecordsFrame});
            if (at < job.Size() && RecordsResume(job, at)) {
                return at;
            }
        } else {
            at = job.Find(at, {kJobText, kPageStart});
            if (at < job.Size() && FramesBeforePageResume(job, at)) {
                return at;
            }
        }
    }
    return job.Size();
}

} // namespace host::decode
