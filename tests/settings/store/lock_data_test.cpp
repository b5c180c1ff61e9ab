// The locked default settings image in printer data: stored and loaded, damaged values, a plain
// user's save, and the form of a locked resolution on the example model.
#include "settings/store/lock_data.h"

#include "store_fixture.h"

#include "settings/core/image.h"
#include "settings/store/stored_settings_seams.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using gryn::test::Bytes;
using gryn::test::StoreTest;

constexpr std::uint16_t kScaleH = 89;
constexpr std::uint16_t kFontTablePlaces[] = {10005, 10007, 10009, 10011};

class LockDataTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(1);
        ASSERT_NE(context, nullptr);
    }
    SettingsImage* Defaults() { return context->work->defaultImage; }

    SettingsContext* context = nullptr;
};

TEST_F(LockDataTest, SavedImageLoadsBackWithoutHandlesAndWithItsOwnAreaBases) {
    std::memcpy(Defaults()->bytes, context->image->bytes, sizeof(SettingsImage));
    SetFieldValue(context, FindField(context, kScaleH), 150);
    std::memcpy(FieldAddressIn(Defaults(), FindField(context, kScaleH)),
                FieldAddress(context, FindField(context, kScaleH)), 2);
    for (std::uint16_t id : kFontTablePlaces) {
        std::memset(FieldAddressIn(Defaults(), FindField(context, id)), 0x11, 4);
    }
    ASSERT_EQ(SaveLockDefaultData(printer, context), 1);
    const gryn::test::StoredValue stored = Value(kLockDefaultDataValue);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(stored.bytes, Bytes(Defaults()->bytes, Defaults()->bytes + sizeof(SettingsImage)));

    // Stored with shifted area bases: the loaded image has this platform's again.
    Bytes damaged = stored.bytes;
    damaged[220 + kPrivArea2Base] = 0x10;
    PutValue(kLockDefaultDataValue, REG_BINARY, damaged);
    std::memset(Defaults()->bytes, 0, sizeof(SettingsImage));
    ASSERT_EQ(LoadLockDefaultData(printer, context), 1);
    EXPECT_EQ(ImageAreaBase(Defaults(), 2), kDevmodeSize);
    EXPECT_EQ(GetItemValueDefault(context, kScaleH), 150u);
    for (std::uint16_t id : kFontTablePlaces) {
        EXPECT_EQ(GetItemValueDefault(context, id), 0u) << id;
    }
    // The persistent-settings walk reaches it through its seam.
    EXPECT_EQ(GetStoredSettingsSeams().loadLockDefaultData, &LoadLockDefaultData);
}

TEST_F(LockDataTest, ValuesOfAnotherSize) {
    std::memset(Defaults()->bytes, 0x5A, sizeof(SettingsImage));
    // Larger than the image: not read, the default image stays.
    PutValue(kLockDefaultDataValue, REG_BINARY, Bytes(sizeof(SettingsImage) + 1, 0x01));
    EXPECT_EQ(LoadLockDefaultData(printer, context), 0);
    EXPECT_EQ(Defaults()->bytes[0], 0x5A);
    EXPECT_EQ(Defaults()->bytes[sizeof(SettingsImage) - 1], 0x5A);
    // Smaller: only the first bytes are replaced.
    PutValue(kLockDefaultDataValue, REG_BINARY, Bytes(100, 0x01));
    EXPECT_EQ(LoadLockDefaultData(printer, context), 1);
    EXPECT_EQ(Defaults()->bytes[99], 0x01);
    EXPECT_EQ(Defaults()->bytes[100], 0x5A);
    // None stored.
    DeletePrinterDataW(printer, kLockDefaultDataValue);
    EXPECT_EQ(LoadLockDefaultData(printer, context), 0);
    EXPECT_EQ(Defaults()->bytes[99], 0x01);
}

TEST_F(LockDataTest, PlainUserCannotSaveAndMissingImageAnswersZero) {
    AsAdministrator(false);
    EXPECT_EQ(SaveLockDefaultData(printer, context), 0);
    EXPECT_FALSE(Value(kLockDefaultDataValue).found);
    SettingsImage* defaults = Defaults();
    context->work->defaultImage = nullptr;
    EXPECT_EQ(SaveLockDefaultData(printer, context), 0);
    EXPECT_EQ(LoadLockDefaultData(printer, context), 0);
    context->work->defaultImage = defaults;
    EXPECT_EQ(LoadLockDefaultData(printer, nullptr), 0);
}

TEST_F(LockDataTest, LockedResolutionFormOfTheExampleModel) {
    // vdmDstResolutionW is chosen from the list of the model's resolution item.
    EXPECT_EQ(GetLockedResolution(context), 0);
    EXPECT_EQ(GetLockedResolution(nullptr), -1);
}

} // namespace
