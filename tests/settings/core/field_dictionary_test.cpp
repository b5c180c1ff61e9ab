// Field dictionary: the invariants of the static table, its run-time copies and the lookups.
#include "settings/core/field_dictionary.h"

#include "context_fixture.h"
#include "settings/core/name_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using gryn::test::FieldContext;

const StaticFieldDescriptor* Table() {
    return GetStaticFieldTable();
}

// The static row of an id; null when there is none.
const StaticFieldDescriptor* StaticRow(unsigned id) {
    // A plain scan finds the row by its stored id, so the checks built on it do not lean on the
    // row order or on the lookup that FindField uses.
    for (int i = 0; i < kFieldCount; ++i) {
        if (Table()[i].id == id) {
            return Table() + i;
        }
    }
    return nullptr;
}

// The type word packs three values: the size in bits 0 to 15, the code in bits 24 to 29 and the
// area in bits 30 and 31. For example 0x45000002 unpacks to size 2, code 5, area 1.
std::uint32_t SizeOf(const StaticFieldDescriptor& s) {
    return static_cast<std::uint32_t>(s.typeWord & 0xFFFF);
}
// The six-bit mask cuts off the area bits that sit directly above the code. Bit codes start at 16,
// so the 32 bits of a double word reach code 47, which still fits.
std::uint32_t CodeOf(const StaticFieldDescriptor& s) {
    return static_cast<std::uint32_t>((s.typeWord >> 24) & 0x3F);
}
// Two bits give 0 to 3, so the result can index a four-element array without a further range
// check. Area 0 belongs to no row, which PlacesFitTheirAreasAndNeverOverlap asserts.
std::uint32_t AreaOf(const StaticFieldDescriptor& s) {
    return static_cast<std::uint32_t>((s.typeWord >> 30) & 0x3);
}

// The accessors by field id take a FieldId and nothing else: a bare number (of any width) where a
// field id is expected does not build, while the generated name does.
template <typename Id>
concept ReachesFieldsBy = requires(SettingsContext* c, Id id) {
    // A requires expression checks that the calls would compile and runs none of them, so the
    // context is never touched.
    FindField(c, id);
    FieldKeyName(c, id);
    GetItemValue(c, id);
    GetItemOption(c, id);
    SetItemValue(c, id, 0);
    SetItemOption(c, id, 0);
    SetItemOptionOrText(c, id, 0);
};
// This positive case gives the negative ones below their meaning: if an accessor were renamed or
// changed its parameters, the concept would turn false for FieldId too, and the build would stop
// here.
static_assert(ReachesFieldsBy<FieldId>);
static_assert(!ReachesFieldsBy<int> && !ReachesFieldsBy<unsigned> && !ReachesFieldsBy<std::uint16_t> &&
              !ReachesFieldsBy<std::uint64_t>);

// Nor is a field id a number: it converts to none, takes no arithmetic, compares with no number and
// indexes nothing. FieldNumber and FieldIdOf are the named ways between the two, and the id keeps
// the 16 bits that records store.
template <typename Id>
concept UsedAsNumber = requires(Id id, int n) {
    // The four uses are joined by "or", so a type counts as a number as soon as one of them
    // builds. The negated assertion for FieldId therefore proves that all four are refused.
    id + n;
}
|| requires(Id id, int n) {
    id == n;
}
|| requires(Id id, const int* row) {
    row[id];
}
|| requires(Id id) {
    // Brace initialisation accepts an implicit widening, such as 16 to 32 bits, but refuses a
    // scoped enumeration, which needs an explicit cast.
    std::uint32_t{id};
};
// The plain 16-bit integer is the control: it has the same width as a field id, so the difference
// in outcome comes from the type and not from the size.
static_assert(UsedAsNumber<std::uint16_t> && !UsedAsNumber<FieldId>);
// is_convertible looks at implicit conversions, so an explicit cast stays possible while an
// accidental one, including a test as bool, does not build.
static_assert(!std::is_convertible_v<FieldId, int> && !std::is_convertible_v<FieldId, unsigned> &&
              !std::is_convertible_v<FieldId, std::uint16_t> &&
              !std::is_convertible_v<FieldId, std::uint64_t> && !std::is_convertible_v<FieldId, bool>);
static_assert(std::is_same_v<std::underlying_type_t<FieldId>, std::uint16_t> && sizeof(FieldId) == 2);
// The named conversions are checked at compile time in both directions: 8 becomes dmPaperSize and
// comes back as 8. kNoField is number 0, which lies below the first real id, 1, and so cannot be
// mistaken for a field.
static_assert(FieldNumber(FieldId::dmPaperSize) == 8 && FieldIdOf(8) == FieldId::dmPaperSize &&
              FieldIdAfter(FieldId::vdmSrcPaperLengthDot, 1) == FieldId::vdmSrcPaperWidthDot &&
              FieldNumber(kNoField) == 0);

// Each wide character is cut to one char, which keeps ASCII names intact. A null pointer gives an
// empty string, so callers that must tell an unnamed row from a named one test the pointer itself.
std::string Name(const WCHAR* name) {
    std::string out;
    for (; name && *name; ++name) {
        out += static_cast<char>(*name);
    }
    return out;
}

// Comparing whole vectors catches a missing, doubled or misplaced id at once. The two ranges hold
// 1558 and 434 ids, so the table must have 1992 rows; id n sits at index n - 1 in the low range
// and at n - 10001 + 1558 in the high one.
TEST(FieldDictionary, RowsHoldExactlyTheIdsInOrder) {
    std::vector<unsigned> ids;
    for (int i = 0; i < kFieldCount; ++i) {
        ids.push_back(static_cast<unsigned>(Table()[i].id));
    }
    std::vector<unsigned> expected;
    for (unsigned id = 1; id <= 1558; ++id) {
        expected.push_back(id);
    }
    for (unsigned id = 10001; id <= 10434; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(ids, expected);
}

TEST(FieldDictionary, TypeWordsCarryOnlySizeCodeAndArea) {
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        // The word is 64 bits wide but its upper half must be zero, as must bits 16 to 23 between
        // size and code. SizeOf, CodeOf and AreaOf would silently drop anything stored there.
        EXPECT_EQ(s.typeWord & ~0xFFFFFFFFull, 0u) << s.id;
        EXPECT_EQ(s.typeWord & 0x00FF0000u, 0u) << s.id;
        // Static flags may name set membership and nothing more. A change-state bit here would be
        // a template that already looks edited.
        EXPECT_EQ(s.flags & ~(kFieldLayoutSet | kFieldQualitySet | kFieldWatermarkSet), 0u) << s.id;
        EXPECT_LE(s.storageClass, 2u) << s.id;
        // A stored row has its key; INI sections only for the INI rows.
        EXPECT_EQ(s.storageClass != 0, s.key != nullptr) << s.id;
    }
}

TEST(FieldDictionary, AreasFollowTheIdRanges) {
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        unsigned id = static_cast<unsigned>(s.id);
        // The tests run from the lowest limit up, so each branch implies that the earlier ones
        // failed. Id 1500 is above 722 and 1452 but not above 1543, giving area 2; id 1550 goes
        // back to area 3, and the ids from 10001 up land in area 2.
        unsigned expected = id <= 722 ? 1 : id <= 1452 ? 3 : id <= 1543 ? 2 : id <= 1558 ? 3 : 2;
        EXPECT_EQ(AreaOf(s), expected) << id;
    }
}

TEST(FieldDictionary, TypeCodesAreTheUsedOnes) {
    std::set<unsigned> codes;
    std::vector<unsigned> code3;
    std::vector<unsigned> code11;
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        unsigned code = CodeOf(s);
        codes.insert(code);
        bool known = (code >= 1 && code <= 6) || code == 10 || code == 11 || IsBitType(code);
        EXPECT_TRUE(known) << s.id << " code " << code;
        if (code == 3) {
            code3.push_back(static_cast<unsigned>(s.id));
        }
        if (code == 11) {
            code11.push_back(static_cast<unsigned>(s.id));
        }
        // Widths agree with the codes; a bit's byte lies inside its place.
        static const std::map<unsigned, unsigned> kWidth = {{1, 1}, {2, 2}, {3, 4}, {4, 1}, {5, 2}, {6, 4}};
        // Codes 10 and 11 and the bit codes have no fixed width, so they are left out of the map.
        // Looking with count first also keeps at from throwing for them.
        if (kWidth.count(code)) {
            EXPECT_EQ(SizeOf(s), kWidth.at(code)) << s.id;
        }
        if (IsBitType(code)) {
            // Code 16 + n stands for bit n, which lies in byte n / 8 of the place. Code 29 is bit
            // 13 in byte 1, so its place must be at least 2 bytes long.
            EXPECT_LT((code - 16) / 8, SizeOf(s)) << s.id;
        }
    }
    // Codes 3 and 11 are pinned to exact ids, so giving either code to another field fails here
    // even when its width is right. Ids 1 and 20 are the two 64-byte names dmDeviceName and
    // dmFormName.
    EXPECT_EQ(code3, std::vector<unsigned>{10289});
    EXPECT_EQ(code11, (std::vector<unsigned>{1, 20}));
}

// The places the stored formats rely on: DEVMODEW members, the private header, the work bytes
// and the fixed anchors of the private devmode.
TEST(FieldDictionary, GivenPlacesAreWhereTheFormatsExpectThem) {
    struct Place {
        unsigned id;
        std::uint64_t offset;
        std::uint32_t size;
    };
    // Ids 1 to 34 take their offsets from the Windows structure itself, while the private part
    // uses literal offsets within the same area. The block from 704 to 703 is listed in place
    // order, not id order: 224 + 4 = 228, then 244, 260, 276, 284, 285 and 317, with no gaps.
    // Pairs with one offset, such as 153 and 168, are the first and last bit of a shared word.
    const Place kPlaces[] = {
        {1, offsetof(DEVMODEW, dmDeviceName), 64},
        {2, offsetof(DEVMODEW, dmSpecVersion), 2},
        {3, offsetof(DEVMODEW, dmDriverVersion), 2},
        {4, offsetof(DEVMODEW, dmSize), 2},
        {5, offsetof(DEVMODEW, dmDriverExtra), 2},
        {6, offsetof(DEVMODEW, dmFields), 4},
        {7, offsetof(DEVMODEW, u1.s1.dmOrientation), 2},
        {8, offsetof(DEVMODEW, u1.s1.dmPaperSize), 2},
        {9, offsetof(DEVMODEW, u1.s1.dmPaperLength), 2},
        {10, offsetof(DEVMODEW, u1.s1.dmPaperWidth), 2},
        {11, offsetof(DEVMODEW, u1.s1.dmScale), 2},
        {12, offsetof(DEVMODEW, u1.s1.dmCopies), 2},
        {13, offsetof(DEVMODEW, u1.s1.dmDefaultSource), 2},
        {14, offsetof(DEVMODEW, u1.s1.dmPrintQuality), 2},
        {15, offsetof(DEVMODEW, dmColor), 2},
        {16, offsetof(DEVMODEW, dmDuplex), 2},
        {17, offsetof(DEVMODEW, dmYResolution), 2},
        {18, offsetof(DEVMODEW, dmTTOption), 2},
        {19, offsetof(DEVMODEW, dmCollate), 2},
        {20, offsetof(DEVMODEW, dmFormName), 64},
        {21, offsetof(DEVMODEW, dmLogPixels), 2},
        {22, offsetof(DEVMODEW, dmBitsPerPel), 4},
        {23, offsetof(DEVMODEW, dmPelsWidth), 4},
        {24, offsetof(DEVMODEW, dmPelsHeight), 4},
        {25, offsetof(DEVMODEW, u2.dmDisplayFlags), 4},
        {26, offsetof(DEVMODEW, dmDisplayFrequency), 4},
        {27, offsetof(DEVMODEW, dmICMMethod), 4},
        {28, offsetof(DEVMODEW, dmICMIntent), 4},
        {29, offsetof(DEVMODEW, dmMediaType), 4},
        {30, offsetof(DEVMODEW, dmDitherType), 4},
        {31, offsetof(DEVMODEW, dmReserved1), 4},
        {32, offsetof(DEVMODEW, dmReserved2), 4},
        {33, offsetof(DEVMODEW, dmPanningWidth), 4},
        {34, offsetof(DEVMODEW, dmPanningHeight), 4},
        {704, 224, 4},
        {697, 228, 16},
        {698, 244, 16},
        {699, 260, 16},
        {700, 276, 8},
        {701, 284, 1},
        {702, 285, 32},
        {703, 317, 32},
        {35, 368, 1},
        {36, 369, 1},
        {37, 370, 1},
        {153, 576, 2},
        {168, 576, 2},
        {242, 811, 1},
        {348, 852, 4},
        {447, 896, 4},
        {478, 896, 4},
        {562, 1020, 4},
        {593, 1020, 4},
        {689, 1178, 1},
        {696, 1187, 1},
    };
    for (const Place& p : kPlaces) {
        const StaticFieldDescriptor* s = StaticRow(p.id);
        // A missing row ends the test here, before the lines below would read through a null
        // pointer. The unchecked lookups of 704 and 348 after the loop rely on this, as both ids
        // are in the list.
        ASSERT_NE(s, nullptr) << p.id;
        EXPECT_EQ(AreaOf(*s), 1u) << p.id;
        EXPECT_EQ(s->offset, p.offset) << p.id;
        EXPECT_EQ(SizeOf(*s), p.size) << p.id;
    }
    EXPECT_EQ(CodeOf(*StaticRow(704)), static_cast<unsigned>(kTypeUnsigned32B));
    EXPECT_EQ(CodeOf(*StaticRow(348)), static_cast<unsigned>(kTypeUnsigned32B));
    // The work bytes are the last 18 bytes of the devmode.
    for (unsigned id = 705; id <= 722; ++id) {
        // One byte per id, in id order: 705 lies at 1218 and 722 at 1235.
        EXPECT_EQ(StaticRow(id)->offset, 1218 + (id - 705)) << id;
        EXPECT_EQ(SizeOf(*StaticRow(id)), 1u) << id;
    }
    // The word fields: one place per word, bit n of the word has code 16 + n.
    const struct { unsigned first, last; } kWords[] = {{153, 168}, {447, 478}, {562, 593}};
    // The id's distance from the first id of the word is the bit number, so ids within a word must
    // stay consecutive. Id 168 is bit 15 with code 31, and id 478 is bit 31 with code 47.
    for (const auto& word : kWords) {
        for (unsigned id = word.first; id <= word.last; ++id) {
            EXPECT_EQ(StaticRow(id)->offset, StaticRow(word.first)->offset) << id;
            EXPECT_EQ(CodeOf(*StaticRow(id)), 16 + (id - word.first)) << id;
        }
    }
}

// Within an area no two places overlap, except the bits of one word, which share its place with
// distinct codes; every place fits its area.
TEST(FieldDictionary, PlacesFitTheirAreasAndNeverOverlap) {
    // Slot 0 is a filler that lets the area number index the array directly.
    const std::uint64_t kAreaSize[4] = {0, kDevmodeSize, kArea2Size, kArea3Size};
    struct Span {
        std::uint64_t offset;
        std::uint32_t size;
        unsigned code;
        unsigned id;
    };
    std::vector<Span> spans[4];
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        unsigned area = AreaOf(s);
        ASSERT_GE(area, 1u) << s.id;
        EXPECT_GT(SizeOf(s), 0u) << s.id;
        // The end of the place is compared, not its start, so a field that begins inside its area
        // but runs past the end fails as well. A place ending exactly at the area size is allowed.
        EXPECT_LE(s.offset + SizeOf(s), kAreaSize[area]) << s.id;
        spans[area].push_back({s.offset, SizeOf(s), CodeOf(s), static_cast<unsigned>(s.id)});
    }
    for (unsigned area = 1; area <= 3; ++area) {
        auto& list = spans[area];
        // Sorting by offset, then by code, puts the bits of one word next to each other in bit
        // order, and brings two fields with the same place and code side by side.
        std::sort(list.begin(), list.end(), [](const Span& a, const Span& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.code < b.code;
        });
        // Comparing neighbours is enough after the sort: if each pair is either disjoint or shares
        // exactly the same place, no field can reach back into an earlier one.
        for (std::size_t i = 1; i < list.size(); ++i) {
            const Span& a = list[i - 1];
            const Span& b = list[i];
            // The end is exclusive, so touching places pass: 2 bytes at 576 end at 578, and a
            // field starting at 578 does not overlap.
            if (b.offset >= a.offset + a.size) {
                continue;
            }
            // Sharing needs the same offset, the same size and two different bit codes. A byte
            // field laid over part of a word, or two fields naming the same bit, is reported as an
            // overlap.
            bool sharedWord = a.offset == b.offset && a.size == b.size && IsBitType(a.code) &&
                              IsBitType(b.code) && a.code != b.code;
            EXPECT_TRUE(sharedWord) << "area " << area << ": " << a.id << " and " << b.id << " overlap";
        }
    }
}

// The link is checked from both sides, but not equally. An entry that binds a field needs just an
// existing row, since several entries may bind one field; a row that carries a key must get back
// an entry bound to that very row.
TEST(FieldDictionary, ModelKeysAndModelEntriesAgree) {
    const ModelEntryTable* entries = GetModelEntryTable();
    for (int i = 0; i < entries->count; ++i) {
        const ModelEntry& entry = entries->rows[i];
        if (entry.fieldId != kNoField) {
            EXPECT_NE(StaticRow(FieldNumber(entry.fieldId)), nullptr) << entry.name;
        }
    }
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        // Key 0 marks a row without a model key, so there is no entry to look up.
        if (s.modelKey == 0) {
            continue;
        }
        const ModelEntry* entry = ModelEntryById(nullptr, static_cast<std::int16_t>(s.modelKey));
        ASSERT_NE(entry, nullptr) << s.id;
        EXPECT_EQ(FieldNumber(entry->fieldId), s.id) << s.id;
    }
}

TEST(FieldDictionary, SpecialKindsNamesAndSets) {
    std::map<std::string, std::uint64_t> special;
    std::vector<unsigned> unnamed;
    int named = 0;
    int watermark = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        // The map is keyed by name and keeps the kind, so moving a special kind to another field
        // fails as surely as changing its number.
        if (s.specialKind != 0) {
            special[Name(s.name)] = s.specialKind;
        }
        if (s.name) {
            ++named;
        } else {
            unnamed.push_back(static_cast<unsigned>(s.id));
        }
        watermark += (s.flags & kFieldWatermarkSet) != 0;
    }
    const std::map<std::string, std::uint64_t> kSpecial = {
        {"dmDeviceName", 3},      {"vdmFuncSelectChapter", 11},
        {"vdmShiftMarginX", 9},   {"vdmShiftMarginY", 10},
        {"vdmMarginOdd", 2},      {"vdmMarginEven", 2},
        {"vdmHFPageForm", 13},    {"vdmTime", 1},
        {"vdmIniFileName", 5},    {"wdmLogFileName", 6},
        {"wdmDriverFileName", 7}, {"wdmDitherFileName", 12}};
    EXPECT_EQ(special, kSpecial);
    // This count and the unnamed list must add up to the table: 211 ids from 704 to 914 and 15
    // from 1544 to 1558 make 226, and 1766 + 226 = 1992.
    EXPECT_EQ(named, 1766);
    std::vector<unsigned> expected;
    for (unsigned id = 704; id <= 914; ++id) {
        expected.push_back(id);
    }
    for (unsigned id = 1544; id <= 1558; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(unnamed, expected);
    EXPECT_EQ(watermark, 27);
    EXPECT_EQ(Name(StaticRow(7)->name), "dmOrientation");
    EXPECT_EQ(Name(StaticRow(10289)->name), "vdmTotalCounter");
}

// Segment rows up to the end row.
std::vector<std::pair<std::uint32_t, std::uint16_t>> Segment(const FieldValueMapRow* row) {
    std::vector<std::pair<std::uint32_t, std::uint16_t>> out;
    // The end row is known by option 0, not by value 0, because 0 is a legitimate value: the map
    // of field 928 begins with {0, 6137}. The row pointer must not be null, and the segment must
    // have its end row, or the loop would run on past it.
    for (; row->option != 0; ++row) {
        out.emplace_back(row->value, row->option);
    }
    return out;
}

TEST(FieldDictionary, ValueMapsAreSegmentsWithEndRows) {
    int mapped = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        mapped += Table()[i].valueMap != nullptr;
    }
    EXPECT_EQ(mapped, 100);
    using Rows = std::vector<std::pair<std::uint32_t, std::uint16_t>>;
    // The quality set a save names: set n by its option 6137 + n in a one-byte place.
    const FieldValueMapRow* setType = StaticRow(928)->valueMap;
    ASSERT_NE(setType, nullptr);
    // The comparison includes the order of the rows, not just their contents, here and in the
    // segments below.
    EXPECT_EQ(Segment(setType),
              (Rows{{0, 6137}, {1, 6138}, {2, 6139}, {3, 6140}, {4, 6141}, {5, 6142}, {6, 6143}, {7, 6144}}));
    const FieldValueMapRow* orientation = StaticRow(7)->valueMap;
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(Segment(orientation), (Rows{{1, 2026}, {2, 2027}}));
    // The two-segment maps: the second segment follows the first's end row.
    const FieldValueMapRow* punch = StaticRow(120)->valueMap;
    ASSERT_NE(punch, nullptr);
    EXPECT_EQ(Segment(punch), (Rows{{3, 6395}, {1, 6396}, {2, 6397}}));
    // The first segment has three rows and the end row is the fourth, so the second segment starts
    // at index 4. It maps the same values 3, 1 and 2 to other options.
    EXPECT_EQ(Segment(punch + 4), (Rows{{3, 6401}, {1, 6403}, {2, 6402}}));
    for (unsigned id : {92u, 94u, 121u}) {
        const FieldValueMapRow* map = StaticRow(id)->valueMap;
        ASSERT_NE(map, nullptr) << id;
        std::size_t first = Segment(map).size();
        // The extra 1 steps over the end row of the first segment. Without it the walk would stop
        // at once and the second segment would look empty.
        EXPECT_FALSE(Segment(map + first + 1).empty()) << id;
    }
    EXPECT_EQ(StaticRow(35)->valueMap, nullptr);
}

// The stored layout (places, sizes, types, storage) is a stored format: devmodes, printer data and
// settings files carry it. This fingerprint changes only with a deliberate format change; update
// the constant then, and only then.
TEST(FieldDictionary, LayoutFingerprintIsFrozen) {
    // This is the 64-bit FNV-1a hash with its standard start value and prime. Each byte is mixed
    // in by XOR before the multiplication, so the order of rows and fields counts as well as their
    // values.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    auto mix = [&hash](std::uint64_t value, int bytes) {
        // Bytes are taken by shifting, lowest first, so the result does not depend on the byte
        // order of the machine. Id 10001, or 0x2711, feeds 0x11 and then 0x27.
        for (int i = 0; i < bytes; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ull;
        }
    };
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        // The order of these calls and their byte counts are part of the fingerprint; changing
        // either alters the constant although the layout stays the same. Names, keys, flags and
        // value maps are not mixed in, so editing them leaves the hash alone.
        mix(s.id, 2);
        mix(AreaOf(s), 1);
        mix(CodeOf(s), 1);
        mix(SizeOf(s), 2);
        mix(s.offset, 2);
        mix(s.storageClass, 1);
    }
    EXPECT_EQ(hash, 0xfcd5da5d50c88e95ull) << std::hex << "layout fingerprint now 0x" << hash;
}

// Every row of the dictionary is its static row with the change state cleared, and points at the
// library's side record holding the static value map and name.
void ExpectTemplateRows(const FieldDictionary* dictionary) {
    ASSERT_NE(dictionary, nullptr);
    // The count is settled before the loop, since the loop indexes the run-time rows by the static
    // row count. A failed ASSERT leaves this helper alone and does not stop the test that called
    // it.
    ASSERT_EQ(dictionary->count, kFieldCount);
    for (int i = 0; i < kFieldCount; ++i) {
        const StaticFieldDescriptor& s = Table()[i];
        const FieldDescriptor& d = dictionary->rows[i];
        EXPECT_EQ(d.id, s.id);
        EXPECT_EQ(d.modelKey, s.modelKey);
        EXPECT_EQ(d.typeWord, s.typeWord);
        EXPECT_EQ(d.offset, s.offset);
        EXPECT_EQ(d.storageClass, s.storageClass);
        EXPECT_EQ(d.section, s.section);
        // Keys and names are compared as pointers, so the run-time rows must refer to the static
        // strings themselves and not to copies with equal text.
        EXPECT_EQ(d.key, s.key);
        EXPECT_EQ(d.specialKind, s.specialKind);
        // The low ten bits of the static flags are carried over, and all other bits of the
        // run-time flags must be zero.
        EXPECT_EQ(d.flags, s.flags & 0x3FF);
        ASSERT_NE(d.side, nullptr);
        EXPECT_EQ(d.side->valueMap, s.valueMap);
        EXPECT_EQ(d.side->name, s.name);
        EXPECT_EQ(d.uiAttributes, 0u);
        if (i > 0) {
            // The side records form one array in row order, so the record of row i is the record
            // of row 0 plus i.
            ASSERT_EQ(d.side, dictionary->rows[i - 1].side + 1) << i;
        }
    }
}

TEST(FieldDictionary, RunTimeRowsAreConvertedFromTheStaticOnes) {
    FieldDictionary* dictionary = CreateFieldDictionary();
    ExpectTemplateRows(dictionary);
    DestroyFieldDictionary(dictionary);
    // Destroying a null dictionary must be accepted as well.
    DestroyFieldDictionary(nullptr);
}

// Whatever one dictionary changes in its rows, every other one (made while it lives or after it
// is given back) starts from the template; the rows of all share the library's side records.
TEST(FieldDictionary, EachDictionaryStartsFromTheTemplateWhateverAnotherChanged) {
    static const WCHAR kOtherName[] = u"Other";
    // Both objects are static because the altered rows keep pointers to them after the lambda
    // returns. It also lets the lambda use them without a capture.
    static const FieldSideRecord kOtherSide{nullptr, kOtherName};
    auto scribble = [](FieldDictionary* dictionary) {
        for (int i = 0; i < kFieldCount; ++i) {
            FieldDescriptor& row = dictionary->rows[i];
            row.flags |= kFieldChanged;
            row.key = kOtherName;
            // Flipping all eight low bits changes the size part of any type word, so a row that
            // leaked into another dictionary could not match its template by chance.
            row.typeWord ^= 0xFF;
            row.side = &kOtherSide;
        }
    };
    FieldDictionary* first = CreateFieldDictionary();
    ExpectTemplateRows(first);
    // The pointer is kept before the rows are altered, because scribble replaces it in the first
    // dictionary and the second one is compared with it later.
    const FieldSideRecord* shared = first->rows[0].side;
    scribble(first);
    FieldDictionary* second = CreateFieldDictionary();
    ExpectTemplateRows(second);
    EXPECT_NE(second->rows, first->rows);
    EXPECT_EQ(second->rows[0].side, shared);
    scribble(second);
    // The first dictionary is given back in its altered state before the third is made, so
    // leftovers would show if its storage were used again. The second is altered too and still
    // alive at that point.
    DestroyFieldDictionary(first);
    FieldDictionary* third = CreateFieldDictionary();
    ExpectTemplateRows(third);
    DestroyFieldDictionary(second);
    DestroyFieldDictionary(third);
}

TEST(FieldDictionary, ChangeStatesBelongToEachContext) {
    FieldContext a;
    FieldContext b;
    ASSERT_EQ(SetItemValue(a.get(), FieldId::dmCopies, 3), 1);
    EXPECT_EQ(a.Field(12)->flags & kFieldChangeMask, kFieldChanged);
    EXPECT_EQ(b.Field(12)->flags & kFieldChangeMask, 0u);
    // Index 11 is the row of id 12. The set must reach the row of context a alone, leaving both
    // the other context and the static template unchanged.
    EXPECT_EQ(GetStaticFieldTable()[11].flags & kFieldChangeMask, 0u);
}

TEST(FindField, EveryIdFindsItsOwnRowAndOtherNumbersNone) {
    FieldContext f;
    FieldDescriptor* rows = f.context.dictionary->rows;
    // The high range follows directly after the 1558 low rows, so 10001 is at index 1558 and 10434
    // at 1558 + 433 = 1991.
    EXPECT_EQ(f.Field(10001), rows + 1558);
    EXPECT_EQ(f.Field(10434), rows + 1991);
    EXPECT_EQ(f.Field(1), rows);
    EXPECT_EQ(f.Field(1558), rows + 1557);
    for (int i = 0; i < kFieldCount; ++i) {
        auto id = static_cast<std::uint16_t>(rows[i].id);
        EXPECT_EQ(f.Field(id), rows + i) << id;
    }
    // The numbers sit where a wrong bound would show. Id 1559 minus 1 would give index 1558, the
    // row of 10001; 1992 is the row count used as an id; 10000 and 10435 border the high range;
    // 11992 minus 10001 is 1991, still below the row count.
    for (unsigned id : {0u, 1559u, 1600u, 1992u, 1993u, 9999u, 10000u, 10435u, 11992u, 18443u, 65535u}) {
        EXPECT_EQ(f.Field(static_cast<std::uint16_t>(id)), nullptr) << id;
    }
    EXPECT_EQ(FindField(nullptr, FieldId::dmOrientation), nullptr);
    // A context without a dictionary must give null, just as a null context does.
    SettingsContext empty{};
    EXPECT_EQ(FindField(&empty, FieldId::dmOrientation), nullptr);
}

TEST(FindField, ByKeyThroughTheRowsThenTheModelEntries) {
    FieldContext f;
    EXPECT_EQ(FindFieldByKey(f.get(), 474), f.Field(7));    // dmOrientation's own key
    EXPECT_EQ(FindFieldByKey(f.get(), 49), f.Field(10207)); // the row's key
    // Entries 68 and 71 bind 10207 too, but the row carries 49: found through the model entries.
    EXPECT_EQ(FindFieldByKey(f.get(), 68), f.Field(10207));
    EXPECT_EQ(FindFieldByKey(f.get(), 71), f.Field(10207));
    // This entry exists by name but binds no field, so finding the entry must not be taken for
    // finding a field.
    const ModelEntry* unbound = ModelEntryByName(nullptr, "VPD_ScaleIllegalMessage");
    ASSERT_NE(unbound, nullptr);
    EXPECT_EQ(FindFieldByKey(f.get(), static_cast<std::uint16_t>(unbound->entryId)), nullptr);
    // Rows without a model key store 0, so a search for key 0 must be turned away and not match
    // the first such row.
    EXPECT_EQ(FindFieldByKey(f.get(), 0), nullptr);
    EXPECT_EQ(FindFieldByKey(f.get(), 30000), nullptr);
    EXPECT_EQ(FindFieldByKey(nullptr, 474), nullptr);
}

TEST(FindField, KeyNames) {
    FieldContext f;
    EXPECT_EQ(Name(FieldKeyName(f.get(), FieldId::dmOrientation)), "dmOrientation");
    // Id 10434 is the last row, and its name is compared with the static row, not with a literal.
    EXPECT_EQ(Name(FieldKeyName(f.get(), FieldId::vdmLockDstResolutionBoth)), Name(StaticRow(10434)->name));
    // Null is the answer when there is no name to give: for this field, for 1600, which lies in
    // the gap between the two id ranges, and for a null context.
    EXPECT_EQ(FieldKeyName(f.get(), FieldId::vdmJobBinder), nullptr);
    EXPECT_EQ(FieldKeyName(f.get(), FieldIdOf(1600)), nullptr);
    EXPECT_EQ(FieldKeyName(nullptr, FieldId::dmOrientation), nullptr);
}

} // namespace
