// Reading text records back: their lengths, the records of a stream piece, and the fields the
// tests look at.
#pragma once

#include "render_records_fixture.h"
#include "gr64/text/text_records.h"

#include <cstdint>
#include <vector>

namespace gryn::test {

inline std::uint16_t Le16(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::int32_t Signed32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::int32_t>(Le32(bytes, at));
}

// The length of the text record at `at`: a 16-bit length at 14 for the font records, a 32-bit
// length at 4 for the others; 0 for an opcode that is no text record.
inline std::size_t TextRecordLength(const Bytes& bytes, std::size_t at) {
    const BYTE op = bytes[at];
    if (op == render::kGrRecordFont || op == render::kGrRecordDownloadFont) {
        return Le16(bytes, at + 14);
    }
    if (op >= render::kGrRecordChar && op <= render::kGrRecordGlyphUncached) {
        return Le32(bytes, at + 4);
    }
    return 0;
}

// The text records in bytes, each as its own bytes; a record that is not a multiple of 4 or runs
// past the end is a failure.
inline std::vector<Bytes> TextRecords(const Bytes& bytes) {
    std::vector<Bytes> records;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = TextRecordLength(bytes, at);
        if (length == 0 || length % 4 != 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record " << Hex(&bytes[at], 1) << " of length " << length << " at " << at;
            break;
        }
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return records;
}

inline std::vector<int> TextOpcodes(const Bytes& bytes) {
    std::vector<int> opcodes;
    for (const Bytes& record : TextRecords(bytes)) {
        opcodes.push_back(record[0]);
    }
    return opcodes;
}

} // namespace gryn::test
