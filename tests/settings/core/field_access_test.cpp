// Typed field access: reads and writes by type code, change state, places and their checks, texts,
// value maps and the change flags.
#include "settings/core/field_dictionary.h"

#include "context_fixture.h"
#include "machine_fixture.h"

#include "platform/winmodule.h"
#include "settings/core/field_readers.h"
#include "settings/core/setting_predicates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::FieldContext;
using gryn::test::PrinterMachine;
using gryn::test::TempMachine;
using Bytes = std::vector<BYTE>;

// A copy of a row with another type code (for codes the dictionary does not use).
FieldDescriptor WithCode(const FieldDescriptor* row, std::uint32_t code) {
    FieldDescriptor d = *row;
    d.typeWord = (d.typeWord & ~(0x3Full << 24)) | (static_cast<std::uint64_t>(code) << 24);
    return d;
}

// A descriptor of no row: a place given by area, code, size and offset.
FieldDescriptor Place(std::uint32_t area, std::uint32_t code, std::uint32_t size, std::uint64_t offset) {
    FieldDescriptor d{};
    d.typeWord = size | static_cast<std::uint64_t>(code) << 24 | static_cast<std::uint64_t>(area) << 30;
    d.offset = offset;
    return d;
}

// The image bytes of a field's place with one byte either side.
Bytes Window(FieldContext& f, const FieldDescriptor& d) {
    const BYTE* place = FieldAddress(f.get(), &d);
    return Bytes(place - 1, place + FieldSize(&d) + 1);
}

void Fill(FieldContext& f, const FieldDescriptor& d, const Bytes& bytes) {
    BYTE* place = FieldAddress(f.get(), &d);
    std::memcpy(place - 1, bytes.data(), bytes.size());
}

TEST(TypedAccess, ReadsByTypeCode) {
    FieldContext f;
    const FieldDescriptor signed8 = WithCode(f.Field(35), kTypeSigned8);
    struct Case {
        const char* what;
        FieldDescriptor d;
        Bytes place;
        std::uint64_t expected;
    } const kCases[] = {
        {"signed 8 -1", signed8, {0xFF}, 0xFFFFFFFFu},
        {"signed 8 -128", signed8, {0x80}, 0xFFFFFF80u},
        {"signed 8 127", signed8, {0x7F}, 0x7F},
        {"signed 16 -1 (dmOrientation)", *f.Field(7), {0xFF, 0xFF}, 0xFFFFFFFFu},
        {"signed 16 -32768", *f.Field(7), {0x00, 0x80}, 0xFFFF8000u},
        {"unsigned 8 0xFF (vdmMachineID)", *f.Field(35), {0xFF}, 255},
        {"unsigned 16 0xFFFF (vdmNUPType)", *f.Field(92), {0xFF, 0xFF}, 0xFFFF},
        {"unsigned 32 (dmFields)", *f.Field(6), {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
        {"unsigned 32 code 3 (vdmTotalCounter)", *f.Field(10289), {0x01, 0x00, 0x00, 0x80}, 0x80000001u},
        {"bit 15 of a 2-byte word, set", *f.Field(168), {0x00, 0x80}, 1},
        {"bit 14 of the same word, clear", *f.Field(167), {0x00, 0x80}, 0},
        {"bit 0 of a 4-byte word", *f.Field(447), {0x01, 0x00, 0x00, 0x00}, 1},
        {"bit 31 of a 4-byte word", *f.Field(478), {0xFF, 0xFF, 0xFF, 0x7F}, 0},
    };
    for (const Case& c : kCases) {
        BYTE* place = FieldAddress(f.get(), &c.d);
        ASSERT_NE(place, nullptr) << c.what;
        std::memcpy(place, c.place.data(), c.place.size());
        EXPECT_EQ(GetFieldValue(f.get(), &c.d), c.expected) << c.what;
    }
    // Texts and bytes read as the address of their place.
    const FieldDescriptor* text = f.Field(698);
    EXPECT_EQ(GetFieldValue(f.get(), text), reinterpret_cast<std::uintptr_t>(f.Bytes() + 244));
    EXPECT_EQ(GetFieldValue(f.get(), f.Field(1)), reinterpret_cast<std::uintptr_t>(f.Bytes()));
}

TEST(TypedAccess, WritesByTypeCodeKeepTheNeighbours) {
    FieldContext f;
    const char source[] = "0123456789ABCDEF";
    const auto sourceValue = reinterpret_cast<std::uintptr_t>(source);
    Bytes text16(16, 0xAA);
    struct Case {
        const char* what;
        FieldDescriptor d;
        Bytes before; // the window: one byte before the place, the place, one byte after
        std::uint64_t value;
        Bytes after;
    } const kCases[] = {
        {"unsigned 8 low bits", *f.Field(35), {0xAA, 0xAA, 0xAA}, 0x1234, {0xAA, 0x34, 0xAA}},
        {"signed 8 -1",
         WithCode(f.Field(35), kTypeSigned8),
         {0xAA, 0, 0xAA},
         0xFFFFFFFFu,
         {0xAA, 0xFF, 0xAA}},
        {"signed 16 low bits", *f.Field(7), {0xAA, 0, 0, 0xAA}, 0x12345, {0xAA, 0x45, 0x23, 0xAA}},
        {"unsigned 16 low bits", *f.Field(92), {0xAA, 0, 0, 0xAA}, 0xFFFFFFFFu, {0xAA, 0xFF, 0xFF, 0xAA}},
        {"unsigned 32 low bits",
         *f.Field(6),
         {0xAA, 0, 0, 0, 0, 0xAA},
         0x123456789ull,
         {0xAA, 0x89, 0x67, 0x45, 0x23, 0xAA}},
        {"code 3 all ones",
         *f.Field(10289),
         {0xAA, 0, 0, 0, 0, 0xAA},
         0xFFFFFFFFu,
         {0xAA, 0xFF, 0xFF, 0xFF, 0xFF, 0xAA}},
        {"bit 15 set by 5", *f.Field(168), {0xAA, 0x55, 0x55, 0xAA}, 5, {0xAA, 0x55, 0xD5, 0xAA}},
        {"bit 15 cleared by 0", *f.Field(168), {0xAA, 0xFF, 0xFF, 0xAA}, 0, {0xAA, 0xFF, 0x7F, 0xAA}},
        {"bit 0 cleared by 0", *f.Field(153), {0xAA, 0x55, 0x55, 0xAA}, 0, {0xAA, 0x54, 0x55, 0xAA}},
        {"bit 31 set by a value with a zero low byte",
         *f.Field(478),
         {0xAA, 0, 0, 0, 0, 0xAA},
         0x100,
         {0xAA, 0, 0, 0, 0x80, 0xAA}},
    };
    for (const Case& c : kCases) {
        FieldDescriptor d = c.d;
        Fill(f, d, c.before);
        EXPECT_EQ(SetFieldValue(f.get(), &d, c.value), 1) << c.what;
        EXPECT_EQ(Window(f, d), c.after) << c.what;
    }
    // Texts: size bytes copied from the value's address; value 0 zero-fills exactly size bytes.
    FieldDescriptor* text = f.Field(698);
    Bytes window(18, 0xAA);
    Fill(f, *text, window);
    ASSERT_EQ(SetFieldValue(f.get(), text, sourceValue), 1);
    Bytes expected = {0xAA};
    expected.insert(expected.end(), source, source + 16);
    expected.push_back(0xAA);
    EXPECT_EQ(Window(f, *text), expected);
    ASSERT_EQ(SetFieldValue(f.get(), text, 0), 1);
    expected.assign(18, 0);
    expected.front() = expected.back() = 0xAA;
    EXPECT_EQ(Window(f, *text), expected);
    FieldDescriptor* formName = f.Field(20);
    Fill(f, *formName, Bytes(66, 0xAA));
    ASSERT_EQ(SetFieldValue(f.get(), formName, 0), 1);
    expected.assign(66, 0);
    expected.front() = expected.back() = 0xAA;
    EXPECT_EQ(Window(f, *formName), expected);
}

TEST(TypedAccess, WritesRecordTheChangeAndSavedWritesDoNot) {
    FieldContext f;
    FieldDescriptor* orientation = nullptr;
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmOrientation, &orientation), 0u);
    ASSERT_EQ(orientation, f.Field(7));
    ASSERT_EQ(orientation->flags, kFieldLayoutSet);

    ASSERT_EQ(SetItemValueSaved(f.get(), FieldId::dmOrientation, 2), 1);
    EXPECT_EQ(GetItemValueSaved(f.get(), FieldId::dmOrientation), 2u);
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmOrientation), 0u);
    EXPECT_EQ(orientation->flags, kFieldLayoutSet);
    EXPECT_EQ(f.work->modified, 0u);

    ASSERT_EQ(SetItemValue(f.get(), FieldId::dmOrientation, 1), 1);
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmOrientation), 1u);
    EXPECT_EQ(orientation->flags, kFieldLayoutSet | kFieldChanged);
    EXPECT_EQ(f.work->modified, 1u);
    EXPECT_EQ(GetItemValueSaved(f.get(), FieldId::dmOrientation), 2u);

    // The default image is read with its own place.
    FieldAddressDefault(f.get(), orientation)[0] = 3;
    EXPECT_EQ(GetItemValueDefault(f.get(), FieldId::dmOrientation), 3u);
    EXPECT_EQ(FieldAddressDefault(f.get(), orientation), f.work->defaultImage->bytes + 76);
    EXPECT_EQ(FieldAddressSaved(f.get(), orientation), f.work->savedImage->bytes + 76);
}

TEST(TypedAccess, EqualsSavedComparesTheBitOrTheBytesOfThePlace) {
    FieldContext f;
    FieldDescriptor bit3 = Place(2, kTypeFirstBit + 3, 1, 40);
    FieldDescriptor bit4 = Place(2, kTypeFirstBit + 4, 1, 40);
    FieldDescriptor word = Place(2, kTypeUnsigned16, 2, 42);
    FieldDescriptor text = Place(2, kTypeAnsiTextB, 8, 48);
    FieldDescriptor bitNowhere = Place(2, kTypeFirstBit, 1, kArea2Size);
    FieldDescriptor textNowhere = Place(2, kTypeAnsiTextB, 8, kArea2Size);
    for (const FieldDescriptor* d : {&bit3, &bit4, &word, &text, &bitNowhere}) {
        EXPECT_TRUE(FieldEqualsSaved(f.get(), d)) << d->typeWord;
    }
    // A field without a place has no bytes to compare; a bit without one reads 0 in both.
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &textNowhere));
    EXPECT_FALSE(FieldEqualsSaved(f.get(), nullptr));

    ASSERT_EQ(SetFieldValue(f.get(), &bit4, 1), 1);
    EXPECT_TRUE(FieldEqualsSaved(f.get(), &bit3)); // another bit of the same byte
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &bit4));
    ASSERT_EQ(SetFieldValueSaved(f.get(), &bit4, 1), 1);
    EXPECT_TRUE(FieldEqualsSaved(f.get(), &bit4));
    ASSERT_EQ(SetFieldValue(f.get(), &word, 9), 1);
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &word));
    FieldAddressSaved(f.get(), &text)[7] = 'x';
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &text));

    // Without a saved image its bits read 0 and no bytes are equal.
    SettingsImage* saved = f.work->savedImage;
    f.work->savedImage = nullptr;
    EXPECT_TRUE(FieldEqualsSaved(f.get(), &bit3));
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &bit4));
    ASSERT_EQ(SetFieldValue(f.get(), &word, 0), 1);
    EXPECT_FALSE(FieldEqualsSaved(f.get(), &word));
    f.work->savedImage = saved;
}

TEST(TypedAccess, ScaleVFollowsScaleHOnlyWithScaleType1) {
    const struct {
        std::uint64_t scaleType;
        std::uint64_t scaleV;
        bool vMarked;
    } kCases[] = {{1, 150, true}, {2, 100, false}, {0, 100, false}};
    for (const auto& c : kCases) {
        FieldContext f;
        ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleType, c.scaleType), 1);
        ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleV, 100), 1);
        f.Field(90)->flags &= ~kFieldChangeMask;
        ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleH, 150), 1);
        EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmScaleH), 150u) << c.scaleType;
        EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmScaleV), c.scaleV) << c.scaleType;
        EXPECT_EQ((f.Field(90)->flags & kFieldChangeMask) == kFieldChanged, c.vMarked) << c.scaleType;
    }
}

// While a write log is in force every row that SetFieldValue writes is logged once, the vertical
// scale that follows the horizontal one too; a descriptor of no row, or more rows than the log
// holds, set its overflow.
TEST(TypedAccess, WritesAreLoggedWhileALogIsInForce) {
    FieldContext f;
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleType, 1), 1);
    auto row = [&](std::uint16_t id) {
        return static_cast<std::uint16_t>(f.Field(id) - f.context.dictionary->rows);
    };
    FieldWriteLog log{};
    f.work->fieldWrites = &log;
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleH, 150), 1);
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmScaleH, 120), 1);
    EXPECT_EQ(std::vector<std::uint16_t>(log.rows, log.rows + log.count),
              (std::vector<std::uint16_t>{row(89), row(90)}));
    EXPECT_FALSE(log.overflow);

    FieldDescriptor outside = Place(1, kTypeUnsigned8, 1, 0);
    ASSERT_EQ(SetFieldValue(f.get(), &outside, 1), 1);
    EXPECT_TRUE(log.overflow);

    log = {};
    const std::uint16_t ids[] = {7, 8, 9, 10, 11, 12, 13, 14, 15};
    for (std::uint16_t id : ids) {
        SetItemValue(f.get(), FieldIdOf(id), 1);
    }
    EXPECT_EQ(log.count, FieldWriteLog::kRows);
    EXPECT_TRUE(log.overflow);
    f.work->fieldWrites = nullptr;
}

TEST(TypedAccess, MissingPiecesReadZeroAndWriteNothing) {
    FieldContext f(false);
    GetItemValue(f.get(), FieldId::dmOrientation); // takes the place sizes before the checks below
    FieldDescriptor* out = f.Field(7);
    EXPECT_EQ(GetItemValue(f.get(), FieldIdOf(1600), &out), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SetItemValue(f.get(), FieldIdOf(1600), 1), 0);
    EXPECT_EQ(GetItemValue(nullptr, FieldId::dmOrientation), 0u);
    EXPECT_EQ(SetItemValue(nullptr, FieldId::dmOrientation, 1), 0);
    EXPECT_EQ(GetFieldValue(f.get(), nullptr), 0u);
    EXPECT_EQ(SetFieldValue(f.get(), nullptr, 1), 0);
    EXPECT_EQ(FieldAddress(nullptr, f.Field(7)), nullptr);
    EXPECT_EQ(FieldAddressIn(nullptr, f.Field(7)), nullptr);

    // No saved or default image.
    EXPECT_EQ(FieldAddressSaved(f.get(), f.Field(7)), nullptr);
    EXPECT_EQ(SetItemValueSaved(f.get(), FieldId::dmOrientation, 1), 0);
    EXPECT_EQ(GetItemValueDefault(f.get(), FieldId::dmOrientation), 0u);

    // Without a work area nothing is written (the modified word has no home).
    UiState* work = f.context.work;
    f.context.work = nullptr;
    EXPECT_EQ(SetItemValue(f.get(), FieldId::dmCopies, 7), 0);
    EXPECT_EQ(f.Field(12)->flags & kFieldChangeMask, 0u);
    f.context.work = work;
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmCopies), 0u);

    // Without an image, no place at all.
    SettingsImage* image = f.context.image;
    f.context.image = nullptr;
    EXPECT_EQ(SetItemValue(f.get(), FieldId::dmCopies, 7), 0);
    EXPECT_EQ(GetItemOption(f.get(), FieldId::vdmUIModeChange), 0u); // 0 would map to an option
    EXPECT_EQ(f.work->modified, 0u);
    f.context.image = image;

    // Without a dictionary, no field.
    FieldDictionary* dictionary = f.context.dictionary;
    f.context.dictionary = nullptr;
    EXPECT_EQ(SetItemValue(f.get(), FieldId::dmCopies, 7), 0);
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmCopies), 0u);
    f.context.dictionary = dictionary;
}

TEST(FieldPlaces, PlacesThatDoNotFitTheirAreaAreRefused) {
    FieldContext f;
    const struct {
        const char* what;
        FieldDescriptor d;
        bool refused;
    } kCases[] = {
        {"last word of area 1", Place(1, kTypeUnsigned16, 2, kDevmodeSize - 2), false},
        {"word across the end of area 1", Place(1, kTypeUnsigned16, 2, kDevmodeSize - 1), true},
        {"offset past area 2", Place(2, kTypeUnsigned8, 1, kArea2Size), true},
        {"last byte of area 3", Place(3, kTypeUnsigned8, 1, kArea3Size - 1), false},
        {"text across the end of area 3", Place(3, kTypeAnsiTextB, 16, kArea3Size - 8), true},
        {"huge offset", Place(2, kTypeUnsigned8, 1, 0xFFFFFFFFFFFFFFFFull), true},
        {"area 0", Place(0, kTypeUnsigned8, 1, 0), true},
        {"bit byte outside a 2-byte place", Place(1, 40, 2, 576), true},
        {"bit byte inside a 4-byte place", Place(1, 47, 4, 896), false},
        {"u32 code in a 2-byte place", Place(1, kTypeUnsigned32B, 2, 76), true},
        {"empty text place", Place(1, kTypeAnsiTextB, 0, 228), true},
        {"type code 0", Place(1, 0, 4, 72), true},
        {"type code 48", Place(1, 48, 8, 72), true},
    };
    for (const auto& c : kCases) {
        FieldDescriptor d = c.d;
        EXPECT_EQ(FieldAddress(f.get(), &d) == nullptr, c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(SetFieldValue(f.get(), &d, 0xFFFFFFFFu), 0) << c.what;
            EXPECT_EQ(GetFieldValue(f.get(), &d), 0u) << c.what;
        }
    }
    // Nothing of the refused writes reached the image: only the header's area bases are set.
    SettingsImage* clean = FieldContext::NewImage();
    EXPECT_EQ(std::memcmp(clean->bytes, f.Bytes(), sizeof(SettingsImage)), 0);
    std::free(clean);
}

TEST(FieldPlaces, DamagedAreaBasesRefuseThePlacesTheyCannotHold) {
    const std::uint32_t kBases = kPublicDevmodeSize + kPrivArea1Base;
    auto setBase = [](SettingsImage* image, int area, std::uint32_t value) {
        image->bytes[kBases + 2 * (area - 1)] = static_cast<BYTE>(value);
        image->bytes[kBases + 2 * (area - 1) + 1] = static_cast<BYTE>(value >> 8);
    };
    const struct {
        const char* what;
        int area;
        std::uint32_t base;
        std::vector<std::uint16_t> refused;
        std::vector<std::uint16_t> kept;
    } kCases[] = {
        {"area 2 base after area 3", 2, kDevmodeSize + kArea2Size + 1, {7, 10289, 723}, {}},
        {"area 3 base past the image", 3, 0xFFFF, {7, 10289, 723}, {}},
        {"area 1 base after area 2", 1, kDevmodeSize + 4, {7, 10289, 723}, {}},
        {"area 2 shrunk to 100 bytes", 3, kDevmodeSize + 100, {10289, 10434}, {1453, 7, 723}},
        {"area 3 shrunk to 100 bytes", 3, kSettingsImageSize - 100, {1452, 1544}, {723, 7, 10289}},
    };
    for (const auto& c : kCases) {
        FieldContext f;
        setBase(f.context.image, c.area, c.base);
        std::vector<BYTE> before(f.Bytes(), f.Bytes() + sizeof(SettingsImage));
        for (std::uint16_t id : c.refused) {
            EXPECT_EQ(FieldAddress(f.get(), f.Field(id)), nullptr) << c.what << " " << id;
            EXPECT_EQ(SetItemValue(f.get(), FieldIdOf(id), 0xFFFFFFFFu), 0) << c.what << " " << id;
        }
        EXPECT_EQ(std::memcmp(before.data(), f.Bytes(), before.size()), 0) << c.what;
        for (std::uint16_t id : c.kept) {
            EXPECT_NE(FieldAddress(f.get(), f.Field(id)), nullptr) << c.what << " " << id;
        }
        // Each image has its own bases: the saved image still takes every field.
        EXPECT_NE(FieldAddressSaved(f.get(), f.Field(10289)), nullptr) << c.what;
    }
}

TEST(FieldText, RoundTripsCutToTheField) {
    TempMachine machine;
    FieldContext f;
    const std::u16string long40(40, u'x');
    const std::u16string pairAtCut = std::u16string(30, u'a') + u"\U0001F600b";
    const struct {
        const char* what;
        std::uint16_t id;
        std::u16string text;
        std::u16string stored;
    } kCases[] = {
        {"ANSI text", 698, u"Version 1.2", u"Version 1.2"},
        {"ANSI text cut to 15 bytes", 698, long40, long40.substr(0, 15)},
        {"ANSI text, code page 1252", 698, u"Gr\u00fc\u00dfe", u"Gr\u00fc\u00dfe"},
        {"UTF-16 text", 1, u"GRYN Printer", u"GRYN Printer"},
        {"UTF-16 text cut to 31 units", 1, long40, long40.substr(0, 31)},
        {"UTF-16 cut never splits a pair", 1, pairAtCut, pairAtCut.substr(0, 30)},
        {"empty text", 698, u"", u""},
    };
    for (const auto& c : kCases) {
        FieldDescriptor* d = f.Field(c.id);
        BYTE* place = SetFieldText(f.get(), d, c.text.c_str());
        ASSERT_EQ(place, FieldAddress(f.get(), d)) << c.what;
        WCHAR buffer[80];
        ASSERT_EQ(GetFieldText(f.get(), d, buffer, 80), place) << c.what;
        EXPECT_EQ(std::u16string(buffer), c.stored) << c.what;
        // The field keeps its terminator.
        EXPECT_EQ(place[FieldSize(d) - 1], 0) << c.what;
    }
    // The 8-bit field holds the code page's bytes.
    SetFieldText(f.get(), f.Field(698), u"Gr\u00fc\u00dfe");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Bytes() + 244)), "Gr\xFC\xDF"
                                                                           "e");
}

TEST(FieldText, DoubleByteCharactersAreNeverSplit) {
    TempMachine machine;
    machine.Set("System", "AnsiCodePage", "932");
    FieldContext f;
    FieldDescriptor* d = f.Field(698); // 16 bytes: 15 and the terminator
    ASSERT_NE(SetFieldText(f.get(), d, u"ABCDEFGHIJKLM\u65E5"), nullptr);
    BYTE* place = FieldAddress(f.get(), d);
    EXPECT_EQ(place[13], 0x93); // 日 in code page 932: 0x93 0xFA
    EXPECT_EQ(place[14], 0xFA);
    ASSERT_NE(SetFieldText(f.get(), d, u"ABCDEFGHIJKLMN\u65E5"), nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(place)), "ABCDEFGHIJKLMN");
    WCHAR buffer[20];
    GetFieldText(f.get(), d, buffer, 20);
    EXPECT_EQ(std::u16string(buffer), u"ABCDEFGHIJKLMN");
}

TEST(FieldText, BuffersFieldsAndArgumentsThatDoNotFit) {
    TempMachine machine;
    FieldContext f;
    WCHAR buffer[8] = u"junk";
    SetFieldText(f.get(), f.Field(698), u"Version 1.2");
    ASSERT_NE(GetFieldText(f.get(), f.Field(698), buffer, 4), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"Ver");
    SetFieldText(f.get(), f.Field(1), u"GRYN Printer");
    ASSERT_NE(GetFieldText(f.get(), f.Field(1), buffer, 5), nullptr);
    EXPECT_EQ(std::u16string(buffer), u"GRYN");

    // A field that is not a text reads as "wrong" and answers its place.
    EXPECT_EQ(GetFieldText(f.get(), f.Field(7), buffer, 8), FieldAddress(f.get(), f.Field(7)));
    EXPECT_EQ(std::u16string(buffer), u"wrong");
    GetFieldText(f.get(), f.Field(7), buffer, 3);
    EXPECT_EQ(std::u16string(buffer), u"wr");
    // ... and takes no text: nothing written, nothing marked.
    EXPECT_EQ(SetFieldText(f.get(), f.Field(7), u"12"), nullptr);
    EXPECT_EQ(f.Field(7)->flags & kFieldChangeMask, 0u);

    EXPECT_EQ(GetFieldText(f.get(), nullptr, buffer, 8), nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(GetFieldText(f.get(), f.Field(698), nullptr, 8), nullptr);
    EXPECT_EQ(GetFieldText(f.get(), f.Field(698), buffer, 0), nullptr);
    EXPECT_EQ(GetFieldText(nullptr, f.Field(698), buffer, 8), nullptr);
    EXPECT_EQ(SetFieldText(f.get(), f.Field(698), nullptr), nullptr);
    EXPECT_EQ(SetFieldText(nullptr, f.Field(698), u"x"), nullptr);

    // Storing a text marks the field.
    f.Field(699)->flags &= ~kFieldChangeMask;
    f.work->modified = 0;
    SetFieldText(f.get(), f.Field(699), u"1.0");
    EXPECT_EQ(f.Field(699)->flags & kFieldChangeMask, kFieldChanged);
    EXPECT_EQ(f.work->modified, 1u);
}

TEST(FieldText, OptionOrTextLoadsTheStringOfTextFields) {
    // The strings of the machine's English UI resource library: 2 "Tray 1", 41 "A4".
    PrinterMachine machine;
    FieldContext f;
    f.context.resourceModule = LoadLibraryW((machine.DriverFolder() + u"PRNUI1us.so").c_str());
    ASSERT_NE(f.context.resourceModule, nullptr);
    ASSERT_EQ(SetItemOptionOrText(f.get(), FieldId::vdmiCDCVerStr, 41), 1);
    WCHAR buffer[20];
    GetFieldText(f.get(), f.Field(698), buffer, 20);
    EXPECT_EQ(std::u16string(buffer), u"A4");
    EXPECT_EQ(std::u16string(f.work->text), u"A4");
    ASSERT_EQ(SetItemOptionOrText(f.get(), FieldId::vdmiCDCVerStr, 2), 1);
    GetFieldText(f.get(), f.Field(698), buffer, 20);
    EXPECT_EQ(std::u16string(buffer), u"Tray 1");
    FreeLibrary(f.context.resourceModule);
    f.context.resourceModule = nullptr;
    // Other fields take the option.
    ASSERT_EQ(SetItemOptionOrText(f.get(), FieldId::dmOrientation, 2027), 1);
    EXPECT_EQ(GetItemValue(f.get(), FieldId::dmOrientation), 2u);
    EXPECT_EQ(SetItemOptionOrText(f.get(), FieldIdOf(1600), 1), 0);
}

TEST(ValueMaps, OneSegmentAndNoMap) {
    FieldContext f;
    const struct {
        std::uint16_t id;
        std::uint64_t value;
        std::uint64_t option;
        int mapped;
    } kCases[] = {
        {7, 1, 2026, 1},  {7, 2, 2027, 1},   // dmOrientation
        {7, 5, 5, 0},                        // unmapped value: itself
        {13, 256, 6, 1},  {13, 261, 439, 1}, // dmDefaultSource
        {35, 3, 3, 0},                       // no map
        {36, 0, 2515, 1},                    // a stored 0 has an option too
    };
    for (const auto& c : kCases) {
        FieldDescriptor* d = f.Field(c.id);
        EXPECT_EQ(MapValueToOption(f.get(), d, c.value), c.option) << c.id << " " << c.value;
        EXPECT_EQ(IsValueMapped(f.get(), d, c.value), c.mapped) << c.id << " " << c.value;
        ASSERT_EQ(SetItemValue(f.get(), FieldIdOf(c.id), c.value), 1);
        EXPECT_EQ(GetItemOption(f.get(), FieldIdOf(c.id)), c.option) << c.id;
        ASSERT_EQ(SetItemOption(f.get(), FieldIdOf(c.id), c.option), 1);
        EXPECT_EQ(GetItemValue(f.get(), FieldIdOf(c.id)), c.value) << c.id;
    }
    // An option without a row is stored as it stands.
    EXPECT_EQ(MapOptionToValue(f.get(), f.Field(7), 9), 9u);
    EXPECT_EQ(MapValueToOption(f.get(), nullptr, 12), 12u);
    EXPECT_EQ(MapOptionToValue(f.get(), nullptr, 12), 12u);
    EXPECT_EQ(IsValueMapped(f.get(), nullptr, 1), 0);
}

TEST(ValueMaps, SecondSegmentsByOrientationAndSheet) {
    FieldContext f;
    FieldDescriptor* nup = f.Field(92);
    FieldDescriptor* punch = f.Field(120);
    // N-up: value 3 has an option only in the second segment; 97 has one in each.
    EXPECT_EQ(MapValueToOption(f.get(), nup, 97), 6261u);
    EXPECT_EQ(MapValueToOption(f.get(), nup, 3), 3u);
    EXPECT_EQ(MapOptionToValue(f.get(), nup, 6287), 97u) << "the landscape picture of layout 97";
    ASSERT_EQ(SetItemValue(f.get(), FieldId::dmOrientation, 2), 1);
    EXPECT_EQ(MapValueToOption(f.get(), nup, 97), 6287u);
    EXPECT_EQ(MapValueToOption(f.get(), nup, 3), 6291u);
    EXPECT_EQ(IsValueMapped(f.get(), nup, 3), 1);
    EXPECT_EQ(MapOptionToValue(f.get(), nup, 6287), 97u);
    ASSERT_EQ(SetItemOption(f.get(), FieldId::vdmNUPType, 6291), 1);
    EXPECT_EQ(GetItemValue(f.get(), FieldId::vdmNUPType), 3u);
    EXPECT_EQ(MapValueToOption(f.get(), f.Field(94), 3), 6341u);

    // Punch: the sheet decides, not the orientation. The landscape document printed 2-up (layout 3
    // above) lies on a portrait sheet; printed one page per sheet, on a landscape one.
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmFuncSelectNup, 1), 1); // vdmFuncSelectNup
    EXPECT_EQ(MapValueToOption(f.get(), punch, 1), 6396u);
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmFuncSelectNup, 0), 1);
    EXPECT_EQ(MapValueToOption(f.get(), punch, 1), 6403u);
    EXPECT_EQ(MapOptionToValue(f.get(), punch, 6402), 2u);
    EXPECT_EQ(MapValueToOption(f.get(), f.Field(121), 50), 6902u);
}

// The pictures of the other sheet orientation (the model's defaults are portrait pictures) give the
// same layout for the sheet's orientation, never their own option numbers: every option of either
// segment of the four fields stores a value that the active segment shows. One page per sheet
// and no booklet: the sheet lies as the document.
TEST(ValueMaps, PicturesOfTheOtherOrientationGiveTheirLayout) {
    FieldContext f;
    struct Case {
        std::uint16_t field;
        bool landscape;
        std::uint64_t option;
        std::uint64_t value;
    } const kCases[] = {
        {92, true, 6245, 3},                          // 2-up A portrait: the landscape 2-up layout
        {92, true, 6246, 3},                          // 2-up B portrait: the same
        {92, true, 6249, 33},                         // 4-up A portrait: the same layout
        {92, false, 6291, 1},                         // 2-up landscape: the portrait 2-up A
        {94, true, 6327, 3},                          // left binding
        {94, true, 6330, 20},                         // booklet A left: the landscape booklet on that edge
        {94, true, 6333, 17},                         // booklet B right
        {94, false, 6344, 22},                        // landscape booklet A: the portrait booklet A left
        {94, false, 6345, 19},                        // landscape booklet B
        {121, true, 6357, 34},                        // staple slanted left
        {121, false, 6378, 33}, {120, true, 6395, 3}, // punch left
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.field) + " option " + std::to_string(c.option));
        SetItemValue(f.get(), FieldId::dmOrientation, c.landscape ? 2 : 1);
        ASSERT_EQ(IsSheetLandscape(f.get()), c.landscape ? 1 : 0);
        EXPECT_EQ(MapOptionToValue(f.get(), f.Field(c.field), c.option), c.value);
        ASSERT_EQ(SetItemOption(f.get(), FieldIdOf(c.field), c.option), 1);
        EXPECT_EQ(GetItemValue(f.get(), FieldIdOf(c.field)), c.value);
        EXPECT_EQ(IsValueMapped(f.get(), f.Field(c.field), c.value), 1);
    }
    for (std::uint16_t field : {92, 94, 120, 121}) {
        const FieldValueMapRow* map = f.Field(field)->side->valueMap;
        for (int landscape = 0; landscape < 2; ++landscape) {
            SetItemValue(f.get(), FieldId::dmOrientation, landscape ? 2 : 1);
            // Both segments, each ended by a row of option 0.
            const FieldValueMapRow* row = map;
            for (int segment = 0; segment < 2; ++segment, ++row) {
                for (; row->option != 0; ++row) {
                    const std::uint64_t value = MapOptionToValue(f.get(), f.Field(field), row->option);
                    EXPECT_EQ(IsValueMapped(f.get(), f.Field(field), value), 1)
                        << field << " option " << row->option << (landscape ? " landscape" : " portrait");
                }
            }
        }
    }
    // What the active segment holds stays; another field's value is not carried.
    SetItemValue(f.get(), FieldId::dmOrientation, 2);
    EXPECT_EQ(CarryToActiveSegment(f.get(), f.Field(92), 3), 3u);
    EXPECT_EQ(CarryToActiveSegment(f.get(), f.Field(92), 2), 3u);
    EXPECT_EQ(CarryToActiveSegment(f.get(), f.Field(94), 19), 17u);
    EXPECT_EQ(CarryToActiveSegment(f.get(), f.Field(91), 2), 2u);
}

TEST(ValueMaps, HiddenOptionsAndPaperAliases) {
    FieldContext f;
    // A map of this test: value 2 is hidden; value 3 has a hidden row before its option.
    const FieldValueMapRow kMap[] = {
        {1, 10, 0}, {2, kHiddenOption, 0}, {3, kHiddenOption, 0}, {3, 11, 0}, {0, 0, 0}};
    FieldDescriptor* d = f.Field(35);
    const FieldSideRecord side{kMap, d->side->name};
    d->side = &side;
    EXPECT_EQ(MapValueToOption(f.get(), d, 1), 10u);
    EXPECT_EQ(MapValueToOption(f.get(), d, 2), 2u);
    EXPECT_EQ(IsValueMapped(f.get(), d, 2), 0);
    EXPECT_EQ(MapValueToOption(f.get(), d, 3), 11u);
    EXPECT_EQ(IsValueMapped(f.get(), d, 3), 1);
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmMachineID, 2), 1);
    EXPECT_EQ(GetItemOption(f.get(), FieldId::vdmMachineID), 2u);

    // The paper alias table is empty as built: tray fields map as the others, the locked tray too.
    ASSERT_EQ(IsTrayField(FieldId::dmDefaultSource), 1);
    ASSERT_EQ(SetItemValue(f.get(), FieldId::vdmLock000InfoBitTray, 1), 1); // vdmLock000InfoBitTray
    EXPECT_EQ(MapValueToOption(f.get(), f.Field(13), 256), 6u);
    EXPECT_EQ(MapOptionToValue(f.get(), f.Field(13), 6), 256u);
}

TEST(ChangeFlags, RaiseReplacesTheLowHalfAndKeepsTheRest) {
    const struct {
        std::uint32_t before;
        std::uint32_t bits;
        std::uint32_t after;
    } kCases[] = {
        {0x2, 0x10001, 0x10001},                      // the low half is replaced
        {0x10003, kChangeUserSizesLoaded, 0x4010003}, // no low bit: an OR
        {0x4010003, 0x20, 0x4010020},
        {0x4010003, 0, 0}, // 0 clears the word
    };
    for (const auto& c : kCases) {
        FieldContext f;
        f.work->changeFlags = c.before;
        EXPECT_EQ(RaiseChangeFlags(f.get(), c.bits), c.after) << std::hex << c.before << " " << c.bits;
        EXPECT_EQ(ChangeFlags(f.get()), c.after);
    }
    EXPECT_EQ(RaiseChangeFlags(nullptr, 1), 0u);
    EXPECT_EQ(ChangeFlags(nullptr), 0u);
}

TEST(ChangeFlags, ClearTouchesTheUndoCopiesOnlyForTheHighBits) {
    FieldContext f;
    auto reset = [&f] {
        f.work->changeFlags = 0xF4000001;
        for (std::uint32_t& copy : f.work->undoChangeFlags) {
            copy = 0xF4000001;
        }
    };
    reset();
    ClearChangeFlags(f.get(), kChangeUserSizesLoaded);
    EXPECT_EQ(ChangeFlags(f.get()), 0xF0000001u);
    EXPECT_EQ(f.work->undoChangeFlags[2], 0xF4000001u);
    reset();
    ClearChangeFlags(f.get(), 0x10000001);
    EXPECT_EQ(ChangeFlags(f.get()), 0xE4000000u);
    for (std::uint32_t copy : f.work->undoChangeFlags) {
        EXPECT_EQ(copy, 0xE4000000u);
    }
    ClearChangeFlags(nullptr, 1);

    SetPresetLoadFlag(f.get(), -5);
    EXPECT_EQ(GetPresetLoadFlag(f.get()), -5);
    SetPresetLoadFlag(nullptr, 1);
    EXPECT_EQ(GetPresetLoadFlag(nullptr), 0);
}

} // namespace
