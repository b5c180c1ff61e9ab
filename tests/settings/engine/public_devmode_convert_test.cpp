// Public devmode versions and the conversion between layouts: older devmodes into the driver's
// layout, the driver's devmode into an older layout, the legacy path and the refusals. Every
// devmode lives in a heap block of exactly its dmSize + dmDriverExtra bytes, so a copy past
// either block is caught.
#include "settings/engine/public_devmode.h"

#include "settings/core/devmode.h"
#include "settings/core/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr std::size_t kSpecAt = 64;
constexpr std::size_t kDriverVersionAt = 66;
constexpr std::size_t kSizeAt = 68;
constexpr std::size_t kExtraAt = 70;
constexpr std::size_t kHeaderEnd = 72;
constexpr std::uint16_t kDriverVersion = 0x400;

std::uint16_t Word(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutWord(Bytes& b, std::size_t at, std::uint16_t value) {
    b[at] = static_cast<BYTE>(value & 0xFF);
    b[at + 1] = static_cast<BYTE>(value >> 8);
}

// A devmode of exactly size + extra bytes (at least the header words), every byte a pattern of
// the seed, with its header words.
Bytes MakeDevmode(std::uint16_t size, std::uint16_t extra, std::uint16_t spec, std::uint16_t driverVersion,
                  BYTE seed) {
    Bytes b(std::max<std::size_t>(std::size_t{size} + extra, kHeaderEnd));
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<BYTE>(seed + i * 7);
    }
    PutWord(b, kSpecAt, spec);
    PutWord(b, kDriverVersionAt, driverVersion);
    PutWord(b, kSizeAt, size);
    PutWord(b, kExtraAt, extra);
    return b;
}

int Convert(const Bytes& source, Bytes& destination) {
    return ConvertDevmodeVersion(reinterpret_cast<const DEVMODEW*>(source.data()),
                                 reinterpret_cast<DEVMODEW*>(destination.data()));
}

// What a conversion of n public and m private bytes leaves in the destination: its own header
// words (with its version), the source's members up to n, the source's private part up to m at
// the destination's dmSize (the area bases stamped when stamped), everything else as before.
void ExpectConverted(const Bytes& before, const Bytes& source, const Bytes& after, std::size_t n,
                     std::size_t m, std::uint16_t version, bool stamped) {
    const std::size_t size = Word(before, kSizeAt);
    const std::size_t sourceSize = Word(source, kSizeAt);
    EXPECT_EQ(Word(after, kSpecAt), version);
    for (std::size_t at : {kDriverVersionAt, kSizeAt, kExtraAt}) {
        EXPECT_EQ(Word(after, at), Word(before, at)) << "header word at " << at;
    }
    for (std::size_t i = 0; i < size; ++i) {
        if (i >= kSpecAt && i < kHeaderEnd) {
            continue;
        }
        ASSERT_EQ(after[i], i < n ? source[i] : before[i]) << "public byte " << i;
    }
    const std::size_t stampAt = kPrivArea1Base;
    for (std::size_t i = 0; size + i < after.size(); ++i) {
        if (stamped && i >= stampAt && i < stampAt + 6) {
            continue;
        }
        ASSERT_EQ(after[size + i], i < m ? source[sourceSize + i] : before[size + i]) << "private byte " << i;
    }
    if (stamped) {
        EXPECT_EQ(Word(after, size + kPrivArea1Base), 0);
        EXPECT_EQ(Word(after, size + kPrivArea2Base), 1236);
        EXPECT_EQ(Word(after, size + kPrivArea3Base), 6500);
    }
}

TEST(PublicDevmodeVersion, ByPublicSizeElseItsOwn) {
    struct Case {
        std::uint16_t size;
        std::uint16_t own;
        std::uint16_t expected;
    } const kCases[] = {
        {188, 0x401, 0x320}, {212, 0x320, 0x400}, {220, 0x320, 0x401},
        {156, 0x300, 0x300}, {300, 0x500, 0x500}, {220, 0, 0x401},
    };
    for (const Case& c : kCases) {
        const Bytes d = MakeDevmode(c.size, 0, c.own, kDriverVersion, 1);
        EXPECT_EQ(GetDevmodeSpecVersion(reinterpret_cast<const DEVMODEW*>(d.data())), c.expected) << c.size;
    }
    EXPECT_EQ(GetDevmodeSpecVersion(nullptr), 0);
}

// A devmode of another version converted into a devmode of the driver's layout (220 + 1016), as
// the merge of an application's devmode does.
TEST(PublicDevmodeConvert, IntoTheDriversLayout) {
    struct Case {
        const char* what;
        std::uint16_t size, extra, spec, driverVersion;
        int result;
        std::size_t publicTaken, privateTaken;
        bool stamped;
    } const kCases[] = {
        {"version 0x320, 500 private bytes, any driver version", 188, 500, 0x320, 0x123, 188 + 500, 188, 500,
         false},
        {"version 0x320 without a private part", 188, 0, 0x320, kDriverVersion, 188, 188, 0, false},
        {"version 0x400 of our driver", 212, 1016, 0x400, kDriverVersion, 212 + 1016, 212, 1016, true},
        {"version 0x400 of another driver version", 212, 1016, 0x400, 0x300, -1, 212, 0, false},
        {"our layout", 220, 1016, 0x401, kDriverVersion, 1236, 220, 1016, true},
        {"our layout, another driver version", 220, 1016, 0x401, 0x401, -1, 220, 0, false},
        {"our layout, a shorter private part", 220, 900, 0x401, kDriverVersion, -1, 220, 0, false},
        {"a longer public part (cut)", 300, 1016, 0x500, kDriverVersion, 220 + 1016, 220, 1016, true},
        {"an unknown size saying 0x320 (legacy)", 156, 40, 0x320, 0x999, 156 + 40, 156, 40, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Bytes source = MakeDevmode(c.size, c.extra, c.spec, c.driverVersion, 0x31);
        const Bytes before = MakeDevmode(220, 1016, 0x401, kDriverVersion, 0x80);
        Bytes destination = before;
        EXPECT_EQ(Convert(source, destination), c.result);
        ExpectConverted(before, source, destination, c.publicTaken, c.privateTaken, 0x401, c.stamped);
    }
}

// The driver's devmode converted into a destination of an older public layout, as the
// device-conversion call does: the private part lands whole at the destination's dmSize and its
// area bases are stamped there, not at the driver layout's place inside it.
TEST(PublicDevmodeConvert, IntoAnOlderLayout) {
    struct Case {
        std::uint16_t size, extra, version;
        int result;
        std::size_t privateTaken;
        bool stamped;
    } const kCases[] = {
        {188, 1016, 0x320, 188 + 1016, 1016, true},
        {212, 1016, 0x400, 212 + 1016, 1016, true},
        {212, 600, 0x400, 212 + 600, 600, false},
        {212, 0, 0x400, 212, 0, false},
    };
    const Bytes source = MakeDevmode(220, 1016, 0x401, kDriverVersion, 0x31);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.size * 10000 + c.extra);
        const Bytes before = MakeDevmode(c.size, c.extra, 0x777, kDriverVersion, 0x80);
        Bytes destination = before;
        if (c.version == 0x320) {
            EXPECT_EQ(ConvertDevmodeLegacy(reinterpret_cast<const DEVMODEW*>(source.data()),
                                           reinterpret_cast<DEVMODEW*>(destination.data())),
                      c.result);
        } else {
            EXPECT_EQ(Convert(source, destination), c.result);
        }
        ExpectConverted(before, source, destination, c.size, c.privateTaken, c.version, c.stamped);
    }
}

TEST(PublicDevmodeConvert, RefusedConversionsCopyNothing) {
    struct Case {
        const char* what;
        Bytes source;
        Bytes destination;
        bool legacy;
    } const kCases[] = {
        {"source dmSize below the header", MakeDevmode(60, 0, 0x401, kDriverVersion, 1),
         MakeDevmode(220, 1016, 0x401, kDriverVersion, 2), false},
        {"source of version 0x320 with dmSize below the header",
         MakeDevmode(40, 100, 0x320, kDriverVersion, 1), MakeDevmode(220, 1016, 0x401, kDriverVersion, 2),
         false},
        {"destination dmSize below the header", MakeDevmode(220, 1016, 0x401, kDriverVersion, 1),
         MakeDevmode(10, 100, 0x401, kDriverVersion, 2), false},
        {"legacy: source neither 0x320 nor the driver's size",
         MakeDevmode(212, 1016, 0x400, kDriverVersion, 1), MakeDevmode(220, 1016, 0x401, kDriverVersion, 2),
         true},
        {"legacy: destination version 0", MakeDevmode(188, 0, 0x320, kDriverVersion, 1),
         MakeDevmode(156, 0, 0, kDriverVersion, 2), true},
        {"legacy: source version 0", MakeDevmode(156, 0, 0, kDriverVersion, 1),
         MakeDevmode(220, 1016, 0x401, kDriverVersion, 2), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Bytes destination = c.destination;
        const auto* src = reinterpret_cast<const DEVMODEW*>(c.source.data());
        auto* dst = reinterpret_cast<DEVMODEW*>(destination.data());
        EXPECT_EQ(c.legacy ? ConvertDevmodeLegacy(src, dst) : ConvertDevmodeVersion(src, dst), -1);
        EXPECT_EQ(destination, c.destination);
    }
    Bytes devmode = MakeDevmode(220, 1016, 0x401, kDriverVersion, 1);
    auto* d = reinterpret_cast<DEVMODEW*>(devmode.data());
    EXPECT_EQ(ConvertDevmodeVersion(nullptr, d), -1);
    EXPECT_EQ(ConvertDevmodeVersion(d, nullptr), -1);
    EXPECT_EQ(ConvertDevmodeLegacy(nullptr, d), -1);
    EXPECT_EQ(ConvertDevmodeLegacy(d, nullptr), -1);
}

// The copies stay within the smaller of the two parts: a source of the largest public size, a
// destination without a private part.
TEST(PublicDevmodeConvert, CopiesStayInsideTheSmallerPart) {
    const Bytes source = MakeDevmode(0xFFFF, 0, 0x999, kDriverVersion, 1);
    const Bytes before = MakeDevmode(220, 1016, 0x401, kDriverVersion, 2);
    Bytes destination = before;
    EXPECT_EQ(Convert(source, destination), -1);
    ExpectConverted(before, source, destination, 220, 0, 0x401, false);

    // A destination without a private part takes only the public members.
    const Bytes ours = MakeDevmode(220, 1016, 0x401, kDriverVersion, 3);
    const Bytes publicOnly = MakeDevmode(220, 0, 0x401, kDriverVersion, 4);
    destination = publicOnly;
    EXPECT_EQ(Convert(ours, destination), 220);
    ExpectConverted(publicOnly, ours, destination, 220, 0, 0x401, false);
}

} // namespace
