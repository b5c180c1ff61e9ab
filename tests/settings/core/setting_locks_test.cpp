// The setting-lock tests.
#include "context_fixture.h"

#include "settings/core/setting_locks.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <cstdint>

using gryn::test::FieldContext;

namespace {

struct LockTest {
    std::uint16_t field;
    const char* name;
    int (*test)(const SettingsContext*);
};

const LockTest kLockTests[] = {
    {10418, "IsDefaultLocked", IsDefaultLocked},       {10419, "IsTrayLocked", IsTrayLocked},
    {10420, "IsMediaLocked", IsMediaLocked},           {10421, "IsNupKindLocked", IsNupKindLocked},
    {10422, "IsNupKindAllLocked", IsNupKindAllLocked}, {10423, "IsDuplexLocked", IsDuplexLocked},
    {10424, "IsPrintTypeLocked", IsPrintTypeLocked},   {10425, "IsResolutionLocked", IsResolutionLocked},
    {10426, "IsColorLocked", IsColorLocked},
};

} // namespace

TEST(SettingLocksTest, EachTestReadsOnlyItsOwnBit) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    for (const LockTest& lock : kLockTests) {
        EXPECT_EQ(lock.test(context), 0) << lock.name << " with no bit set";
    }
    EXPECT_EQ(IsAnyLockBitSet(context), 0);
    for (const LockTest& on : kLockTests) {
        SetItemValue(context, FieldIdOf(on.field), 1);
        for (const LockTest& lock : kLockTests) {
            EXPECT_EQ(lock.test(context), &lock == &on ? 1 : 0) << lock.name << " with " << on.name << " on";
        }
        EXPECT_EQ(IsAnyLockBitSet(context), 1) << on.name;
        SetItemValue(context, FieldIdOf(on.field), 0);
    }
    EXPECT_EQ(IsDefaultLocked(nullptr), 0);
    EXPECT_EQ(IsAnyLockBitSet(nullptr), 0);
}

TEST(SettingLocksTest, AnyLockBitCoversTheUnnamedBitsAndNothingBeyond) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    // vdmLock001InfoBit1-7 have no test of their own but count as locks.
    for (std::uint16_t id = 10427; id <= 10433; ++id) {
        SetItemValue(context, FieldIdOf(id), 1);
        EXPECT_EQ(IsAnyLockBitSet(context), 1) << id;
        SetItemValue(context, FieldIdOf(id), 0);
    }
    // The fields around the lock bits are not lock bits.
    SetItemValue(context, FieldId::vdmLockInfoLockSmallPaperTray, 1);
    SetItemValue(context, FieldId::vdmLockDstResolutionBoth, 7);
    EXPECT_EQ(IsAnyLockBitSet(context), 0);
    EXPECT_EQ(IsLockBitOn(context, FieldId::vdmLockInfoLockSmallPaperTray), 0);
    EXPECT_EQ(IsLockBitOn(context, FieldId::vdmLockDstResolutionBoth), 0);
}

// The questions that other parts ask about locks, in the form they ask them: the tray lock of a
// tray field (the value maps), the lock of a setting by its lock-bit field (the devmode merge and
// the default devmode) and the default lock (the stored-settings walk).
TEST(SettingLocksTest, AnswerTheQuestionsOfThePartsThatAskForLocks) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    SetItemValue(context, FieldId::vdmLock000InfoBitPrintType, 1);
    EXPECT_EQ(IsTrayLocked(context), 1);
    EXPECT_EQ(IsLockBitOn(context, FieldId::vdmLock000InfoBitPrintType), 1);
    EXPECT_EQ(IsLockBitOn(context, FieldId::vdmLock001InfoBitColor), 0);
    EXPECT_EQ(IsDefaultLocked(context), 0);
    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 1);
    EXPECT_EQ(IsDefaultLocked(context), 1);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 0);
    EXPECT_EQ(IsTrayLocked(context), 0);
}
