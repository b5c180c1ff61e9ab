// The glyph bitmap packer and its unpacker: units of zero bytes followed by a literal or a run.
#include "gr64/text/glyph_pack.h"

#include <cstring>

namespace gryn::render {

namespace {

constexpr std::uint8_t kRunBit = 0x80;
constexpr unsigned kZeroShift = 3;
constexpr std::size_t kZeroField = 15;  // the zero-count field's value that extension bytes follow
constexpr std::size_t kCountField = 7;  // the same for the byte count
constexpr std::size_t kLiteralBase = 1; // the byte count of field value 0
constexpr std::size_t kRunBase = 2;
constexpr std::uint8_t kExtensionMore = 0xFF;

// The output of the packer; it fails at the first byte beyond its capacity.
struct Output {
    std::uint8_t* bytes;
    std::size_t capacity;
    std::size_t length = 0;

    bool Put(std::uint8_t value) {
        if (length >= capacity) {
            return false;
        }
        bytes[length++] = value;
        return true;
    }
    // Extension bytes of a value: 0xFF for each whole 255, then the rest.
    bool PutExtension(std::size_t value) {
        for (; value >= kExtensionMore; value -= kExtensionMore) {
            if (!Put(kExtensionMore)) {
                return false;
            }
        }
        return Put(static_cast<std::uint8_t>(value));
    }
};

// Writes one unit: header, zero-count extension, count extension, data (count bytes of a
// literal, or the run's byte).
bool PutUnit(Output& out, bool run, std::size_t zeros, std::size_t count, const std::uint8_t* data) {
    const std::size_t base = run ? kRunBase : kLiteralBase;
    const std::size_t zeroField = zeros < kZeroField ? zeros : kZeroField;
    const std::size_t countField = count - base < kCountField ? count - base : kCountField;
    const auto header = static_cast<std::uint8_t>((run ? kRunBit : 0) | zeroField << kZeroShift | countField);
    if (!out.Put(header)) {
        return false;
    }
    if (zeroField == kZeroField && !out.PutExtension(zeros - kZeroField)) {
        return false;
    }
    if (countField == kCountField && !out.PutExtension(count - base - kCountField)) {
        return false;
    }
    const std::size_t dataBytes = run ? 1 : count;
    for (std::size_t i = 0; i < dataBytes; ++i) {
        if (!out.Put(data[i])) {
            return false;
        }
    }
    return true;
}

// Where the literal that starts at start ends: at the input's end, before a zero byte, before
// four equal bytes, or before exactly three equal bytes followed by a zero byte.
std::size_t LiteralEnd(const std::uint8_t* in, std::size_t length, std::size_t start) {
    std::size_t at = start + 1;
    for (; at < length; ++at) {
        const std::uint8_t b = in[at];
        if (b == 0) {
            break;
        }
        if (length - at >= 4 && in[at + 1] == b && in[at + 2] == b && (in[at + 3] == b || in[at + 3] == 0)) {
            break;
        }
    }
    return at;
}

// The value of a field with extension bytes: 0xFF bytes add 255 each, the last one its value.
bool ReadExtension(const std::uint8_t* in, std::size_t length, std::size_t& at, std::size_t& value) {
    for (;;) {
        if (at >= length) {
            return false;
        }
        const std::uint8_t b = in[at++];
        value += b;
        if (b != kExtensionMore) {
            return true;
        }
    }
}

} // namespace

std::size_t GrPackGlyph(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                        std::size_t capacity) {
    if (!input || !output) {
        return 0;
    }
    Output out{output, capacity};
    std::size_t at = 0;
    while (at < inputLength) {
        const std::size_t zeroStart = at;
        while (at < inputLength && input[at] == 0) {
            ++at;
        }
        if (at == inputLength) {
            break;
        }
        const std::size_t zeros = at - zeroStart;
        const std::uint8_t b = input[at];
        std::size_t repeats = 0;
        while (at + 1 + repeats < inputLength && input[at + 1 + repeats] == b) {
            ++repeats;
        }
        if (repeats >= 2) {
            if (!PutUnit(out, true, zeros, repeats + 1, input + at)) {
                return 0;
            }
            at += repeats + 1;
            continue;
        }
        const std::size_t end = LiteralEnd(input, inputLength, at);
        if (!PutUnit(out, false, zeros, end - at, input + at)) {
            return 0;
        }
        at = end;
    }
    return out.length;
}

bool GrUnpackGlyph(const std::uint8_t* packed, std::size_t packedLength, std::uint8_t* output,
                   std::size_t outputLength) {
    if (!output) {
        return false;
    }
    std::memset(output, 0, outputLength);
    if (!packed) {
        return packedLength == 0;
    }
    std::size_t in = 0;
    std::size_t out = 0;
    while (in < packedLength) {
        const std::uint8_t header = packed[in++];
        const bool run = (header & kRunBit) != 0;
        std::size_t zeros = (header >> kZeroShift) & kZeroField;
        if (zeros == kZeroField && !ReadExtension(packed, packedLength, in, zeros)) {
            return false;
        }
        std::size_t count = header & kCountField;
        if (count == kCountField && !ReadExtension(packed, packedLength, in, count)) {
            return false;
        }
        count += run ? kRunBase : kLiteralBase;
        // The zero bytes are already there.
        if (zeros > outputLength - out || count > outputLength - out - zeros) {
            return false;
        }
        out += zeros;
        if (run) {
            if (in >= packedLength) {
                return false;
            }
            std::memset(output + out, packed[in++], count);
        } else {
            if (count > packedLength - in) {
                return false;
            }
            std::memcpy(output + out, packed + in, count);
            in += count;
        }
        out += count;
    }
    return true;
}

} // namespace gryn::render
