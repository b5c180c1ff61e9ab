// The administrator's lock data in printer data: the locked default image stored and loaded
// (damaged values, a plain user's save, no secrets stored), the form of a locked resolution on the
// example model, and the locked values of single settings applied to a context and through a merge.
#include "settings/store/persist/lock_data.h"

#include "store_fixture.h"

#include "settings/engine/devmode_family.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "settings/store/persist/persistent_settings.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using gryn::test::Bytes;
using gryn::test::Le;
using gryn::test::StoreTest;

constexpr std::uint16_t kFontTablePlaces[] = {10005, 10007, 10009, 10011};

class LockDataTest : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutStoredSettings);
        ASSERT_NE(context, nullptr);
    }
    SettingsImage* Defaults() { return context->work->defaultImage; }

    SettingsContext* context = nullptr;
};

TEST_F(LockDataTest, SavedImageLoadsBackWithoutHandlesAndWithItsOwnAreaBases) {
    std::memcpy(Defaults()->bytes, context->image->bytes, sizeof(SettingsImage));
    SetFieldValue(context, FindField(context, FieldId::vdmScaleH), 150);
    std::memcpy(FieldAddressIn(Defaults(), FindField(context, FieldId::vdmScaleH)),
                FieldAddress(context, FindField(context, FieldId::vdmScaleH)), 2);
    for (std::uint16_t id : kFontTablePlaces) {
        std::memset(FieldAddressIn(Defaults(), FindField(context, FieldIdOf(id))), 0x11, 4);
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
    EXPECT_EQ(GetItemValueDefault(context, FieldId::vdmScaleH), 150u);
    for (std::uint16_t id : kFontTablePlaces) {
        EXPECT_EQ(GetItemValueDefault(context, FieldIdOf(id)), 0u) << id;
    }
    // A load of stored settings takes it while the default lock is on, and only then.
    for (const int locked : {0, 1}) {
        std::memset(Defaults()->bytes, 0, sizeof(SettingsImage));
        SetItemValue(context, FieldId::vdmLock000InfoBitDefault, static_cast<std::uint64_t>(locked));
        ASSERT_EQ(LoadPersistentSettings(printer, context, PersistArea::kWork, PersistFlags::kNone, nullptr),
                  1);
        EXPECT_EQ(GetItemValueDefault(context, FieldId::vdmScaleH), locked ? 150u : 0u) << locked;
    }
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

TEST_F(LockDataTest, SecretsAreNeitherStoredNorTakenFromTheStoredImage) {
    // Passwords and user codes of the default image, as 8-bit texts.
    constexpr std::uint16_t kSecrets[] = {203, 207, 208, 610, 682, 990, 1113, 1114, 10003, 10273};
    std::memcpy(Defaults()->bytes, context->image->bytes, sizeof(SettingsImage));
    auto place = [&](std::uint16_t id) {
        return FieldAddressIn(Defaults(), FindField(context, FieldIdOf(id)));
    };
    for (std::uint16_t id : kSecrets) {
        std::memcpy(place(id), "secret1", 8);
        EXPECT_EQ(IsLockDataSecret(id), 1) << id;
    }
    std::memcpy(place(FieldNumber(FieldId::vdmOwnerName)), "owner", 6);
    EXPECT_EQ(IsLockDataSecret(FieldNumber(FieldId::vdmOwnerName)), 0);
    ASSERT_EQ(SaveLockDefaultData(printer, context), 1);
    Bytes stored = Value(kLockDefaultDataValue).bytes;
    ASSERT_EQ(stored.size(), sizeof(SettingsImage));
    const std::string text(stored.begin(), stored.end());
    EXPECT_EQ(text.find("secret1"), std::string::npos);
    EXPECT_NE(text.find("owner"), std::string::npos);
    // The image in the context still holds them.
    EXPECT_EQ(std::memcmp(place(207), "secret1", 8), 0);

    // A stored image with planted secrets (an older writer, another program): the default image
    // keeps its own.
    const std::size_t at = static_cast<std::size_t>(place(207) - Defaults()->bytes);
    std::memcpy(stored.data() + at, "planted", 8);
    PutValue(kLockDefaultDataValue, REG_BINARY, stored);
    std::memcpy(place(207), "mine", 5);
    ASSERT_EQ(LoadLockDefaultData(printer, context), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(place(207)), "mine");
    EXPECT_STREQ(reinterpret_cast<const char*>(place(FieldNumber(FieldId::vdmOwnerName))), "owner");
}

// The locks of single settings: each lock bit, its stored values and the fields they set.
struct LockCase {
    const char* what;
    FieldId lockBit;
    std::vector<std::pair<const char16_t*, std::uint32_t>> stored;
    std::vector<std::pair<std::uint16_t, std::uint64_t>> expected;
};

const std::vector<LockCase>& LockCases() {
    static const std::vector<LockCase> cases = {
        {"tray", FieldId::vdmLock000InfoBitTray, {{u"LockTrayData", 3}}, {{13, 3}}},
        {"media", FieldId::vdmLock000InfoBitMedia, {{u"LockMediaData", 3}}, {{54, 3}}},
        {"print method",
         FieldId::vdmLock000InfoBitPrintType,
         {{u"LockPrnMethodData", 2}},
         {{209, 2}, {689, 2}}},
        {"colour", FieldId::vdmLock001InfoBitColor, {{u"LockColorData", 1}}, {{15, 1}}},
        {"N-up",
         FieldId::vdmLock000InfoBitNupKind,
         {{u"LockNUPPOSTKindData", 2}, {u"LockNUPTypeData", 4}},
         {{56, 1}, {91, 2}, {92, 4}}},
        {"duplex", FieldId::vdmLock000InfoBitDuplex, {{u"LockDuplexTypeData", 3}}, {{58, 1}, {94, 3}}},
    };
    return cases;
}

class LockValuesTest : public LockDataTest {
  protected:
    void StoreAll() {
        for (const LockCase& c : LockCases()) {
            for (const auto& [name, value] : c.stored) {
                PutValue(name, REG_BINARY, Le(value, 4));
            }
        }
    }
    void ClearFields() {
        for (const LockCase& c : LockCases()) {
            for (const auto& [field, value] : c.expected) {
                SetItemValue(context, FieldIdOf(field), 0);
            }
        }
    }
    void ExpectApplied(const LockCase& c, bool applied) {
        for (const auto& [field, value] : c.expected) {
            EXPECT_EQ(GetItemValue(context, FieldIdOf(field)), applied ? value : 0u)
                << c.what << " field " << field;
        }
    }
};

TEST_F(LockValuesTest, EachLockOnSetsItsStoredValuesAndOnlyThose) {
    StoreAll();
    for (const LockCase& on : LockCases()) {
        SCOPED_TRACE(on.what);
        ClearFields();
        for (unsigned bit = FieldNumber(FieldId::vdmLock000InfoBitDefault); bit <= FieldNumber(kLockBitLast);
             ++bit) {
            SetItemValue(context, FieldIdOf(bit), FieldIdOf(bit) == on.lockBit ? 1 : 0);
        }
        ASSERT_EQ(LoadLockData(printer, context), 1);
        for (const LockCase& c : LockCases()) {
            ExpectApplied(c, &c == &on);
        }
    }
}

TEST_F(LockValuesTest, AnUnreadableValueStopsTheLoadAndKeepsWhatCameBefore) {
    StoreAll();
    for (const LockCase& c : LockCases()) {
        SetItemValue(context, c.lockBit, 1);
    }
    // The colour value missing, the N-up type of the wrong size: the tray, media and print method
    // locks before them are applied, nothing after.
    const struct {
        const char* what;
        Bytes colour;
        Bytes nupType;
        std::size_t appliedSteps;
    } kCases[] = {
        {"colour missing", {}, Le(4, 4), 3},
        {"colour of 2 bytes", Le(1, 2), Le(4, 4), 3},
        {"colour of 8 bytes", Bytes{1, 0, 0, 0, 0, 0, 0, 0}, Le(4, 4), 3},
        {"N-up type of 3 bytes", Le(1, 4), Le(4, 3), 4},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.what);
        ClearFields();
        DeletePrinterDataW(printer, u"LockColorData");
        if (!k.colour.empty()) {
            PutValue(u"LockColorData", REG_BINARY, k.colour);
        }
        PutValue(u"LockNUPTypeData", REG_BINARY, k.nupType);
        EXPECT_EQ(LoadLockData(printer, context), 0);
        for (std::size_t i = 0; i < LockCases().size(); ++i) {
            // The N-up lock is applied whole or not at all: vdmFuncSelectNup stays off too.
            ExpectApplied(LockCases()[i], i < k.appliedSteps);
        }
    }
    EXPECT_EQ(LoadLockData(printer, nullptr), 0);
}

TEST_F(LockValuesTest, LockedResolutionCodeGivesBothResolutions) {
    SetItemValue(context, FieldId::vdmLock000InfoBitResolution, 1);
    const struct {
        std::uint32_t code;
        int answer;
        std::uint64_t dpi;
    } kCases[] = {
        {3, 1, 600}, {4, 1, 1200}, {0x10003, 1, 600}, // the low 16 bits of the code count
        {0, 0, 0},   {7, 0, 0},                       // no row in the resolution table
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.code);
        SetItemValue(context, FieldId::vdmDstResolutionW, 0);
        SetItemValue(context, FieldId::vdmDstResolutionH, 0);
        FieldDescriptor* d = FindField(context, FieldId::vdmLockDstResolutionBoth);
        *FieldAddress(context, d) = static_cast<BYTE>(k.code & 0xFF);
        EXPECT_EQ(LoadLockData(printer, context), k.answer);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDstResolutionW), k.dpi);
        EXPECT_EQ(GetItemValue(context, FieldId::vdmDstResolutionH), k.dpi);
    }
    // The example model chooses the resolution from a list: vdmDstResolutionBoth is not set.
    SetItemValue(context, FieldId::vdmDstResolutionBoth, 0);
    SetItemValue(context, FieldId::vdmLockDstResolutionBoth, 3);
    EXPECT_EQ(LoadLockData(printer, context), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmDstResolutionBoth), 0u);
}

TEST_F(LockValuesTest, LockedValuesWinOverTheMergedDevmode) {
    StoreAll();
    for (const LockCase& c : LockCases()) {
        SetItemValue(context, c.lockBit, 1);
    }
    // A job's devmode that names another tray, colour, media and no duplex; the values
    // are the model's own, so that the merge takes them while nothing is locked.
    SetItemValue(context, FieldId::dmDefaultSource, 4);
    SetItemValue(context, FieldId::dmColor, 2);
    SetItemValue(context, FieldId::vdmMediaType, 2);
    Bytes devmode(context->image->bytes, context->image->bytes + kDevmodeSize);
    auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    dm->dmFields |= DM_DEFAULTSOURCE | DM_COLOR | DM_DUPLEX | DM_MEDIATYPE;
    dm->u1.s1.dmDefaultSource = 4;
    dm->dmColor = 2;
    dm->dmDuplex = 1;
    dm->dmMediaType = 2;
    ASSERT_EQ(DevmodeMerge(context, dm, devmode.size(),
                           DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kReloadGroup),
              1);
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 3u);
    EXPECT_EQ(GetItemValue(context, FieldId::dmColor), 1u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), 3u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectNup), 1u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmNUPPOSTKind), 2u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectDuplex), 1u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmDuplexType), 3u);

    // Without the locks the devmode's values are taken.
    for (const LockCase& c : LockCases()) {
        SetItemValue(context, c.lockBit, 0);
    }
    ASSERT_EQ(DevmodeMerge(context, dm, devmode.size(),
                           DevmodeMergeFlags::kDevmode | DevmodeMergeFlags::kReloadGroup),
              1);
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 4u);
    EXPECT_EQ(GetItemValue(context, FieldId::dmColor), 2u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmMediaType), 2u);
    EXPECT_EQ(GetItemValue(context, FieldId::vdmFuncSelectDuplex), 0u);
}

} // namespace
