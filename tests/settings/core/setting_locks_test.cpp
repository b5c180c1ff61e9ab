// The setting-lock tests and their installation into the seams that wait for them.
#include "context_shell.h"

#include "settings/core/seams.h"
#include "settings/core/setting_locks.h"
#include "settings/core/setting_predicates.h"
#include "settings/store/stored_settings_seams.h"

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
        SetItemValue(context, on.field, 1);
        for (const LockTest& lock : kLockTests) {
            EXPECT_EQ(lock.test(context), &lock == &on ? 1 : 0) << lock.name << " with " << on.name << " on";
        }
        EXPECT_EQ(IsAnyLockBitSet(context), 1) << on.name;
        SetItemValue(context, on.field, 0);
    }
    EXPECT_EQ(IsDefaultLocked(nullptr), 0);
    EXPECT_EQ(IsAnyLockBitSet(nullptr), 0);
}

TEST(SettingLocksTest, AnyLockBitCoversTheUnnamedBitsAndNothingBeyond) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    // vdmLock001InfoBit1-7 have no test of their own but count as locks.
    for (std::uint16_t id = 10427; id <= 10433; ++id) {
        SetItemValue(context, id, 1);
        EXPECT_EQ(IsAnyLockBitSet(context), 1) << id;
        SetItemValue(context, id, 0);
    }
    // The fields around the lock bits are not lock bits.
    SetItemValue(context, 10417, 1);
    SetItemValue(context, 10434, 7);
    EXPECT_EQ(IsAnyLockBitSet(context), 0);
    EXPECT_EQ(IsLockBitOn(context, 10417), 0);
    EXPECT_EQ(IsLockBitOn(context, 10434), 0);
}

TEST(SettingLocksTest, InstalledBehindTheSeamsThatAskForLocks) {
    FieldContext shell;
    SettingsContext* context = shell.get();
    gryn::test::SeamsOverride core;
    StoredSettingsSeams stored = GetStoredSettingsSeams();
    InstallSettingPredicateSeams();
    CoreSeams& seams = GetCoreSeams();
    SetItemValue(context, 10419, 1); // tray
    SetItemValue(context, 10424, 1); // print type
    EXPECT_EQ(seams.isTrayLocked(context, 13), 1);
    EXPECT_EQ(seams.isSettingLocked(context, 10424), 1);
    EXPECT_EQ(seams.isSettingLocked(context, 10426), 0);
    EXPECT_EQ(GetStoredSettingsSeams().isDefaultLocked(context), 0);
    SetItemValue(context, 10418, 1);
    EXPECT_EQ(GetStoredSettingsSeams().isDefaultLocked(context), 1);
    GetStoredSettingsSeams() = stored;
}
