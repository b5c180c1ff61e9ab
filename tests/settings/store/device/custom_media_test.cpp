// The custom media list in printer data, with custom media turned on (driver feature bit 12 in the
// registered feature mask, model capability 1 in the context):
// reset, the stored layout, the round trip through the stored-settings walks, and hostile counts,
// sizes and names.
#include "settings/store/device/custom_media.h"

#include "store_fixture.h"

#include "settings/core/feature_bits.h"
#include "context_fixture.h"
#include "settings/store/persist/item_filters.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;

// Writes the custom media list to a test printer's data and reads it back, both directly through
// SaveCustomMedia and LoadCustomMedia and through the general walks over stored settings. In the
// context the list is a maximum, a count and sixteen slots; in printer data it is two values, a
// count and an array of records. A slot's type, character set and name lie in three runs of
// fields, reached by the first number of the run plus the slot number less one, so slots count
// from 1. Tests set the maximum before a reset or load, since both take their limit from it.
constexpr std::uint16_t kFirstQuota = FieldNumber(FieldId::wdmCustomMedia1Quot);
constexpr std::uint16_t kFirstName = FieldNumber(FieldId::wdmCustomMedia1Name);
constexpr std::uint16_t kFirstCharSet = FieldNumber(FieldId::wdmMedia1NameCharSet);
// 4 bytes of type, 4 of character set and 260 for the name.
constexpr std::size_t kRecord = 268;

// Custom media needs feature bit 12 and model capability 1; the test turns both on, as a driver
// with the feature and a model with the capability have them.
class CustomMediaTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        RegisterFeatureMask(gryn::test::DriverMaskWith({12}));
        context = NewContext();
    }
    void TearDown() override {
        // The mask is registered for the whole process, not for one context. Without putting it
        // back, tests that run later would still see feature bit 12 turned on.
        RegisterFeatureMask(kDriverFeatureMask);
        StoreTest::TearDown();
    }
    SettingsContext* NewContext() {
        SettingsContext* c = Create(CreateFlags::kModeWithoutStoredSettings);
        EXPECT_NE(c, nullptr);
        c->work->modelCapability = kCustomMediaCapability;
        // The maximum limits how many slots a load or save uses; tests that need a smaller list
        // lower it afterwards.
        SetItemValue(c, FieldId::wdmCustomMediaMaxNum, 16);
        return c;
    }
    static std::string Name(SettingsContext* c, int slot) {
        const BYTE* place =
            FieldAddress(c, FindField(c, FieldIdOf(static_cast<std::uint16_t>(kFirstName + slot - 1))));
        // The length is capped at 257, the size of a name field, so a name stored without a
        // terminator cannot lead the read past its field.
        return std::string(reinterpret_cast<const char*>(place),
                           strnlen(reinterpret_cast<const char*>(place), 257));
    }
    static void SetName(SettingsContext* c, int slot, const std::string& name) {
        // The buffer starts as zeros, so a name of up to 256 characters is terminated without
        // further work.
        BYTE bytes[257] = {};
        std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 257));
        // A name field takes its value as the address of the bytes, cast to the 64-bit value type.
        SetFieldValue(c, FindField(c, FieldIdOf(static_cast<std::uint16_t>(kFirstName + slot - 1))),
                      reinterpret_cast<std::uint64_t>(bytes));
    }
    // This leaves the count alone; a test that saves must also set wdmCustomMediaDataNum to cover
    // the slots it filled.
    static void SetSlot(SettingsContext* c, int slot, std::uint32_t type, std::uint32_t charSet,
                        const std::string& name) {
        SetItemValue(c, FieldIdOf(static_cast<std::uint16_t>(kFirstQuota + slot - 1)), type);
        SetItemValue(c, FieldIdOf(static_cast<std::uint16_t>(kFirstCharSet + slot - 1)), charSet);
        SetName(c, slot, name);
    }
    static std::uint64_t Type(SettingsContext* c, int slot) {
        return GetItemValue(c, FieldIdOf(static_cast<std::uint16_t>(kFirstQuota + slot - 1)));
    }
    static std::uint64_t CharSet(SettingsContext* c, int slot) {
        return GetItemValue(c, FieldIdOf(static_cast<std::uint16_t>(kFirstCharSet + slot - 1)));
    }
    // Every slot as the reset leaves it.
    static void ExpectReset(SettingsContext* c) {
        // This holds only for a maximum of at most sixteen. With 40 the reset count is 16, so the
        // reset test checks that case directly instead of calling this helper.
        EXPECT_EQ(GetItemValue(c, FieldId::wdmCustomMediaDataNum),
                  GetItemValue(c, FieldId::wdmCustomMediaMaxNum));
        // All sixteen slots are checked even when the maximum is smaller, because a reset also
        // clears the slots beyond it.
        for (int slot = 1; slot <= 16; ++slot) {
            EXPECT_EQ(Type(c, slot), 1u) << slot;
            EXPECT_EQ(CharSet(c, slot), 0u) << slot;
            EXPECT_EQ(Name(c, slot), "") << slot;
        }
    }
    // A stored record: type, character set and name bytes as given.
    static Bytes Record(std::uint32_t type, std::uint32_t charSet, const std::string& name) {
        Bytes record = Le(type, 4);
        const Bytes set = Le(charSet, 4);
        record.insert(record.end(), set.begin(), set.end());
        record.insert(record.end(), name.begin(), name.end());
        // Short names are padded with zeros to the full record: 4 + 4 + 7 bytes for "Heavy 1"
        // leave 253 zero bytes. A name of 260 bytes fills the record exactly.
        record.resize(kRecord, 0);
        return record;
    }

    SettingsContext* context = nullptr;
};

TEST_F(CustomMediaTest, ResetKeepsTheCountAtTheMaximum) {
    // A filled slot and a count of 0 give the reset something to undo.
    SetSlot(context, 3, 44, 128, "Glossy");
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, 0);
    ResetCustomMedia(context);
    ExpectReset(context);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmCustomMediaDataNum), 16u);
    // A maximum beyond the sixteen slots counts as sixteen.
    SetItemValue(context, FieldId::wdmCustomMediaMaxNum, 40);
    ResetCustomMedia(context);
    EXPECT_EQ(GetItemValue(context, FieldId::wdmCustomMediaDataNum), 16u);
    EXPECT_EQ(CustomMediaSlotCount(context), 16u);
    EXPECT_EQ(CustomMediaSlotCount(nullptr), 0u);
}

TEST_F(CustomMediaTest, SavedThroughThePrinterSectionAndLoadedIntoAnotherContext) {
    ASSERT_EQ(IsCustomMediaActive(context), 1);
    ResetCustomMedia(context);
    SetSlot(context, 1, 21, 0, "Heavy 1");
    // Bytes with the high bit set must come back unchanged, whatever the character set number
    // beside them says.
    SetSlot(context, 2, 22, 128, "\x83\x65\x83\x58\x83\x67");
    // 256 characters are the longest name a slot holds together with its terminator.
    SetSlot(context, 3, 23, 1, std::string(256, 'N'));
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, 3);
    ASSERT_EQ(SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kPrinterSection),
              1);

    // The stored layout: a 2-byte count and sixteen records of 268 bytes.
    EXPECT_EQ(Value(kCustomMediaDataNumValue).bytes, Le(3, 2));
    const Bytes array = Value(kCustomMediaDataValue).bytes;
    // The count is 3, yet the array has a record for each slot up to the maximum; those behind the
    // count hold the reset values.
    ASSERT_EQ(array.size(), 16 * kRecord);
    EXPECT_EQ(Bytes(array.begin(), array.begin() + kRecord), Record(21, 0, "Heavy 1"));
    EXPECT_EQ(Bytes(array.begin() + 2 * kRecord, array.begin() + 3 * kRecord),
              Record(23, 1, std::string(256, 'N')));
    EXPECT_EQ(Bytes(array.begin() + 15 * kRecord, array.end()), Record(1, 0, ""));

    SettingsContext* other = NewContext();
    ASSERT_EQ(LoadPersistentSettings(printer, other, PersistArea::kDevice, PersistFlags::kNone, nullptr), 1);
    EXPECT_EQ(GetItemValue(other, FieldId::wdmCustomMediaDataNum), 3u);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(Type(other, slot), Type(context, slot)) << slot;
        EXPECT_EQ(CharSet(other, slot), CharSet(context, slot)) << slot;
        EXPECT_EQ(Name(other, slot), Name(context, slot)) << slot;
    }
    // Slot 4 lies behind the loaded count of 3 and has the reset type.
    EXPECT_EQ(Type(other, 4), 1u);
}

TEST_F(CustomMediaTest, HostileStoredListsAreClampedAndTerminated) {
    Bytes sixteen;
    for (int i = 0; i < 16; ++i) {
        // Names without a terminator in all of their 260 bytes.
        const Bytes r = Record(100 + i, 2, std::string(260, static_cast<char>('a' + i)));
        sixteen.insert(sixteen.end(), r.begin(), r.end());
    }
    const struct {
        const char* what;
        std::uint32_t max;
        Bytes count;
        Bytes array;
        int answer;
        // The count in the context after the load. When the answer is 0 the list has been reset,
        // so this equals the maximum of the case.
        std::uint64_t taken;
    } kCases[] = {
        {"a count above the sixteen slots", 16, Le(40, 2), sixteen, 1, 16},
        {"a count of 0xFFFF", 16, Le(0xFFFF, 2), sixteen, 1, 16},
        {"a count above a smaller maximum, the array too large for it", 4, Le(40, 2), sixteen, 0, 4},
        {"a count above a smaller maximum", 4, Le(40, 2),
         Bytes(sixteen.begin(), sixteen.begin() + 4 * kRecord), 1, 4},
        {"fewer whole records than the count", 16, Le(5, 2),
         Bytes(sixteen.begin(), sixteen.begin() + 2 * kRecord + 100), 1, 2},
        {"a count of 0", 16, Le(0, 2), sixteen, 0, 16},
        {"a count of 3 bytes", 16, Le(2, 3), sixteen, 0, 16},
        {"a count of 1 byte", 16, Le(2, 1), sixteen, 0, 16},
        {"an array larger than sixteen records", 16, Le(2, 2), Bytes(17 * kRecord, 0x41), 0, 16},
        {"no slots at all", 0, Le(2, 2), sixteen, 0, 0},
    };
    // The count is cut to the maximum, then to the whole records present: 2 * 268 + 100 = 636
    // bytes hold two records, so a count of 5 becomes 2. An array larger than the maximum allows
    // is refused instead of cut: sixteen records are 4288 bytes, and a maximum of 4 allows 1072. A
    // count of 0, or one not stored in exactly 2 bytes, is refused too.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        SetItemValue(context, FieldId::wdmCustomMediaMaxNum, c.max);
        // The old entry makes a refused load visible: slot 1 must end up reset and must not keep
        // type 9 and "old".
        SetSlot(context, 1, 9, 9, "old");
        PutValue(kCustomMediaDataNumValue, REG_BINARY, c.count);
        PutValue(kCustomMediaDataValue, REG_BINARY, c.array);
        EXPECT_EQ(LoadCustomMedia(printer, context), c.answer);
        EXPECT_EQ(GetItemValue(context, FieldId::wdmCustomMediaDataNum), c.taken);
        if (c.answer == 0) {
            ExpectReset(context);
            continue;
        }
        for (int slot = 1; slot <= 16; ++slot) {
            const bool taken = static_cast<std::uint64_t>(slot) <= c.taken;
            EXPECT_EQ(Type(context, slot), taken ? 100u + slot - 1 : 1u) << slot;
            // The stored names fill all 260 bytes, but 256 characters are taken, which leaves room
            // for the terminator in the field.
            EXPECT_EQ(Name(context, slot), taken ? std::string(256, static_cast<char>('a' + slot - 1)) : "")
                << slot;
        }
    }
    DeletePrinterDataW(printer, kCustomMediaDataValue);
    EXPECT_EQ(LoadCustomMedia(printer, context), 0);
    EXPECT_EQ(LoadCustomMedia(printer, nullptr), 0);
}

TEST_F(CustomMediaTest, SavedCountNeverExceedsTheStoredSlots) {
    SetItemValue(context, FieldId::wdmCustomMediaMaxNum, 4);
    ResetCustomMedia(context);
    SetSlot(context, 2, 7, 0, "Label");
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, 12);
    ASSERT_EQ(SaveCustomMedia(printer, context), 1);
    // The count of 12 is cut to the maximum of 4, so that it matches the four records in the
    // array.
    EXPECT_EQ(Value(kCustomMediaDataNumValue).bytes, Le(4, 2));
    ASSERT_EQ(Value(kCustomMediaDataValue).bytes.size(), 4 * kRecord);

    // A plain user may not write the printer's data: 0, the stored list stays.
    AsAdministrator(false);
    // The count changes first, so a write that went through would show as 1 instead of the 4
    // stored before.
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, 1);
    EXPECT_EQ(SaveCustomMedia(printer, context), 0);
    EXPECT_EQ(Value(kCustomMediaDataNumValue).bytes, Le(4, 2));
    EXPECT_EQ(SaveCustomMedia(printer, nullptr), 0);
}

TEST_F(CustomMediaTest, InactiveWithTheDriversOwnMask) {
    // The context was made under the mask with bit 12 and still has the model capability. The
    // answer of 0 shows that the mask is looked up at the time of the call and that the capability
    // alone is not enough.
    RegisterFeatureMask(kDriverFeatureMask);
    ASSERT_EQ(IsCustomMediaActive(context), 0);
    SetSlot(context, 1, 21, 0, "Heavy 1");
    SetItemValue(context, FieldId::wdmCustomMediaDataNum, 1);
    // The walk as a whole still succeeds; it just leaves out the two custom media values.
    ASSERT_EQ(SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kPrinterSection),
              1);
    EXPECT_FALSE(Value(kCustomMediaDataValue).found);
    EXPECT_FALSE(Value(kCustomMediaDataNumValue).found);
    // Stored values are not read while custom media is inactive.
    PutValue(kCustomMediaDataNumValue, REG_BINARY, Le(1, 2));
    // Count and array form a complete list of one record, so only the inactive feature can keep it
    // from being taken.
    PutValue(kCustomMediaDataValue, REG_BINARY, Record(55, 0, "Stored"));
    ASSERT_EQ(LoadPersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNone, nullptr),
              1);
    // The slot keeps what SetSlot gave it: the load neither takes the stored type 55 nor resets
    // the list.
    EXPECT_EQ(Type(context, 1), 21u);
    EXPECT_EQ(Name(context, 1), "Heavy 1");
}

} // namespace
