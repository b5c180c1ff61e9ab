// One persistent field in printer data: the encoding of each kind of field, short, long and
// foreign-typed stored values, and rows without a key.
#include "settings/store/persist/persistent_settings.h"

#include "store_fixture.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;
using PersistPrinterDataTest = StoreTest;

// Stores single fields with WriteFieldToPrinterData and checks the raw bytes through Value, or
// plants bytes with PutValue and loads them with ReadFieldFromPrinterData. Place copies a field's
// bytes straight out of the context, so padding behind a text can be compared as well, which a
// read as text would hide. Both functions answer 1 when done or when the row has no key, and 0
// when a value is missing, too large or refused, or when the context or row is null.
Bytes Place(SettingsContext* c, std::uint16_t id) {
    const FieldDescriptor* d = FindField(c, FieldIdOf(id));
    const BYTE* place = FieldAddress(c, d);
    return Bytes(place, place + FieldSize(d));
}

// Numbers are stored low byte first in the width of their field, and a bit takes four bytes.
// Duplex is still 1 when ManualTray is saved, yet ManualTray stores four zero bytes: only the
// row's own bit is written, not the word both share.
TEST_F(PersistPrinterDataTest, EachKindOfFieldHasItsWidthAndComesBackWhole) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    struct Case {
        std::uint16_t id;
        LPCWSTR name;
        std::uint32_t value;
        DWORD type;
        Bytes stored;
    } const kCases[] = {
        {10013, u"RAMType", 0xAB, REG_BINARY, {0xAB}},                        // unsigned 8-bit
        {10175, u"Tray1Paper", 0x1234, REG_BINARY, {0x34, 0x12}},             // unsigned 16-bit
        {10276, u"CoverTray", 0xFFFFFFFD, REG_BINARY, {0xFD, 0xFF}},          // signed 16-bit
        {10012, u"RAM", 0x89ABCDEF, REG_BINARY, {0xEF, 0xCD, 0xAB, 0x89}},    // unsigned 32-bit
        {10014, u"Duplex", 1, REG_BINARY, {1, 0, 0, 0}},                      // bit
        {10021, u"ManualTray", 0, REG_BINARY, {0, 0, 0, 0}},                  // bit of the same word
        {10275, u"Logging", 0x01020304, REG_DWORD, {0x04, 0x03, 0x02, 0x01}}, // the one REG_DWORD
    };
    for (const Case& k : kCases) {
        SCOPED_TRACE(gryn::test::Utf8(k.name));
        FieldDescriptor* d = FindField(c, FieldIdOf(k.id));
        ASSERT_EQ(SetFieldValue(c, d, k.value), 1);
        EXPECT_EQ(WriteFieldToPrinterData(printer, c, d), 1);
        const gryn::test::StoredValue v = Value(k.name);
        EXPECT_EQ(v.type, k.type);
        EXPECT_EQ(v.bytes, k.stored);
        // Flipping the lowest bit changes even a one-bit field, so the read has something to undo.
        // For CoverTray it must also extend the sign, from the stored FD FF back to 0xFFFFFFFD.
        SetFieldValue(c, d, k.value ^ 1);
        EXPECT_EQ(ReadFieldFromPrinterData(printer, c, d, PersistFlags::kNone, nullptr), 1);
        EXPECT_EQ(GetFieldValue(c, d), k.value);
    }
    // A text is its whole place, terminator and padding included.
    SetFieldText(c, FieldId::wdmPrintPostTray1Name, u"Finisher");
    EXPECT_EQ(WriteFieldToPrinterData(printer, c, FindField(c, FieldId::wdmPrintPostTray1Name)), 1);
    EXPECT_EQ(Value(u"Tray1").bytes, Place(c, FieldNumber(FieldId::wdmPrintPostTray1Name)));
    // The width is that of the field and not of the text: "Finisher" has 8 characters but 17 bytes
    // are stored.
    EXPECT_EQ(Value(u"Tray1").bytes.size(), 17u);
}

// A stored value shorter than its field is accepted, and the bytes it does not supply become zero
// instead of keeping what the field or an earlier read held.
TEST_F(PersistPrinterDataTest, AShortStoredValueFillsTheRestOfTheFieldWithZeros) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    // A long name read first leaves nothing behind for a shorter one read next.
    PutValue(u"Tray2", REG_BINARY, Bytes(17, 'X'));
    PutValue(u"Tray1", REG_BINARY, {'A', 'B'});
    // The Y characters fill the field up to its terminator, so any byte the read fails to clear
    // shows up in the comparison with the expected bytes.
    SetFieldText(c, FieldId::wdmPrintPostTray1Name, u"YYYYYYYYYYYYYYYY");
    ASSERT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::wdmPrintPostTray2Name),
                                       PersistFlags::kNone, nullptr),
              1);
    ASSERT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::wdmPrintPostTray1Name),
                                       PersistFlags::kNone, nullptr),
              1);
    Bytes expected(17, 0);
    expected[0] = 'A';
    expected[1] = 'B';
    EXPECT_EQ(Place(c, FieldNumber(FieldId::wdmPrintPostTray1Name)), expected);
    // Numbers and bits alike.
    PutValue(u"RAM", REG_BINARY, {0x07});
    // With all bits set beforehand, a read that copied only the one stored byte would give
    // 0xFFFFFF07 and not 7.
    SetItemValue(c, FieldId::vdmPrinterMemory, 0xFFFFFFFF);
    ASSERT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::vdmPrinterMemory),
                                       PersistFlags::kNone, nullptr),
              1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmPrinterMemory), 7u);
    PutValue(u"Duplex", REG_BINARY, {0x00});
    // The bit starts as 1 and a single zero byte is stored, fewer than the four a save writes, so
    // the 0 must come from the read.
    SetItemValue(c, FieldId::vdmSourceOptionTypeDuplex, 1);
    ASSERT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::vdmSourceOptionTypeDuplex),
                                       PersistFlags::kNone, nullptr),
              1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmSourceOptionTypeDuplex), 0u);
}

// A value that does not fit is refused as a whole and not cut. The field has 17 bytes and 18 are
// stored, so the read answers 0 and not a single byte of the field changes.
TEST_F(PersistPrinterDataTest, ALargerOrMissingValueLeavesTheFieldAsItWas) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    SetFieldText(c, FieldId::wdmPrintPostTray1Name, u"keep");
    const Bytes before = Place(c, FieldNumber(FieldId::wdmPrintPostTray1Name));
    PutValue(u"Tray1", REG_BINARY, Bytes(18, 'Z'));
    EXPECT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::wdmPrintPostTray1Name),
                                       PersistFlags::kNone, nullptr),
              0);
    EXPECT_EQ(Place(c, FieldNumber(FieldId::wdmPrintPostTray1Name)), before);
    // No value was stored for this tray in the test, so a missing value gives the same answer as
    // one that is too large.
    EXPECT_EQ(ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::wdmPrintPostTray2Name),
                                       PersistFlags::kNone, nullptr),
              0);
    // "Logging" is read whatever type it was stored with.
    PutValue(u"Logging", REG_BINARY, Le(42, 4));
    ASSERT_EQ(
        ReadFieldFromPrinterData(printer, c, FindField(c, FieldId::vdmLogging), PersistFlags::kNone, nullptr),
        1);
    EXPECT_EQ(GetItemValue(c, FieldId::vdmLogging), 42u);
}

TEST_F(PersistPrinterDataTest, ARowWithoutKeyIsNothingToDo) {
    SettingsContext* c = Create(CreateFlags::kModeWithoutDriverName);
    ASSERT_NE(c, nullptr);
    FieldDescriptor* noKey = FindField(c, FieldId::vdmLogCode);
    ASSERT_EQ(noKey->key, nullptr);
    EXPECT_EQ(ReadFieldFromPrinterData(printer, c, noKey, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(WriteFieldToPrinterData(printer, c, noKey), 1);
    // A missing row or context is a failure, unlike a row that merely has no key.
    EXPECT_EQ(ReadFieldFromPrinterData(printer, c, nullptr, PersistFlags::kNone, nullptr), 0);
    EXPECT_EQ(WriteFieldToPrinterData(printer, nullptr, FindField(c, FieldId::vdmLogging)), 0);
    // A plain user's write is refused and answered so.
    AsAdministrator(false);
    EXPECT_EQ(WriteFieldToPrinterData(printer, c, FindField(c, FieldId::vdmLogging)), 0);
    EXPECT_FALSE(Value(u"Logging").found);
}

} // namespace
