// Reading a job file: the kinds of its frames and the check of a frame header (job_reader.h).
#include "job_reader.h"

#include "decode_bytes.h"

namespace host::decode {

namespace {

// Types outside this table, such as 0xF2, count as unknown in HeaderProblem. A type added here
// also needs its place in JobGrammar, which keeps its own order of types.
constexpr FrameKind kFrameKinds[] = {
    {0xF0, "page-data", false}, {0xF1, "page-end", true}, {0xF3, "job-text", true},
    {0xF4, "page-start", true}, {0xF5, "records", false}, {0xF7, "settings", false},
};

} // namespace

const FrameKind* FindFrameKind(std::uint8_t type) {
    for (const FrameKind& kind : kFrameKinds) {
        if (kind.type == type) {
            // Points into the constant table, so it stays valid and the caller frees nothing.
            return &kind;
        }
    }
    return nullptr;
}

std::string HeaderProblem(const Frame& frame) {
    // Only the first problem found is told, reserved bytes before type and length. Whether the
    // payload fits in the job is not checked here.
    if (frame.reserved[0] != 0 || frame.reserved[1] != 0 || frame.reserved[2] != 0) {
        return "reserved bytes not zero (" + Hex(frame.reserved[0]) + " " + Hex(frame.reserved[1]) + " " +
               Hex(frame.reserved[2]) + ")";
    }
    if (!FindFrameKind(frame.type)) {
        return "unknown type 0x" + Hex(frame.type);
    }
    if (frame.type == kPageDataFrame && frame.length != 0) {
        return "page-data frame with length " + std::to_string(frame.length) + " (must be 0)";
    }
    return "";
}

} // namespace host::decode
