// The text output tests' reading of records (all of them, their opcodes, those of one opcode, a
// font record's name), the machine's faces, and the font and string descriptions of a call.
#pragma once

#include "gr64/text/text_records.h"
#include "render_records_fixture.h"
#include "text_record_bytes.h"

#include "gdi/host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace gryn::test {

using gdi::FontDesc;
using gdi::StringDesc;

inline constexpr char16_t kLatin[] = u"DejaVu Sans";
inline constexpr char16_t kMono[] = u"DejaVu Sans Mono";
inline constexpr char16_t kJapanese[] = u"VL Gothic";
// R2_COPYPEN over a transparent background.
inline constexpr MIX kCopyTransparent = 0x0B0D;

// The state, rectangle and text records in bytes, each as its own bytes.
inline std::vector<Bytes> AllRecords(const Bytes& bytes) {
    std::vector<Bytes> records;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = TextRecordLength(bytes, at);
        if (length == 0) {
            length = RecordLength(bytes, at);
        }
        if (length == 0 || length > bytes.size() - at) {
            ADD_FAILURE() << "record " << Hex(&bytes[at], 1) << " of length " << length << " at " << at;
            break;
        }
        records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                             bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    }
    return records;
}

// The opcodes of the records, as hexadecimal pairs.
inline std::string Shape(const Bytes& bytes) {
    std::string shape;
    for (const Bytes& record : AllRecords(bytes)) {
        shape += (shape.empty() ? "" : " ") + Hex(record.data(), 1);
    }
    return shape;
}

// The opcodes of the text records alone.
inline std::string TextShape(const Bytes& bytes) {
    std::string shape;
    for (const Bytes& record : AllRecords(bytes)) {
        if (record[0] >= render::kGrRecordFont && record[0] <= render::kGrRecordGlyphUncached) {
            shape += (shape.empty() ? "" : " ") + Hex(record.data(), 1);
        }
    }
    return shape;
}

// The records of one opcode.
inline std::vector<Bytes> Of(const Bytes& bytes, BYTE opcode) {
    std::vector<Bytes> found;
    for (Bytes& record : AllRecords(bytes)) {
        if (record[0] == opcode) {
            found.push_back(std::move(record));
        }
    }
    return found;
}

// The name of a font record (0x50 at 24, 0x56 at 32) up to its first zero byte.
inline std::string FontName(const Bytes& record) {
    const std::size_t at = record[0] == render::kGrRecordFont ? 24 : 32;
    return std::string(reinterpret_cast<const char*>(&record[at]),
                       strnlen(reinterpret_cast<const char*>(&record[at]), record.size() - at));
}

inline FontDesc Face(const char16_t* face, LONG em, LONG escapement = 0) {
    FontDesc desc;
    desc.face = face;
    desc.emPixels = em;
    desc.escapement = escapement;
    return desc;
}

inline StringDesc Text(std::u16string text, POINTL origin = {100, 200}) {
    StringDesc desc;
    desc.text = std::move(text);
    desc.origin = origin;
    return desc;
}

} // namespace gryn::test
