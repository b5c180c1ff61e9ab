// The setting-lock module on the example model: the lock-information fields, locked settings reset
// to their defaults by lock keys, and the lock walks over real preset and quality-set files, which
// rewrite only files of their own folder and report a rewrite that fails without losing a set's own
// value.
#include "settings/store/modules/module_locks.h"

#include "store_fixture.h"

#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/setting_locks.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <string>

namespace {

constexpr char kSection[] = "[GRYN Test Printer]\r\n";

class LockModuleTest : public gryn::test::StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        context = Create(CreateFlags::kModeWithoutDriverName);
        ASSERT_NE(context, nullptr);
        ini = IniPath(context);
    }

    void WriteFile(const std::u16string& path, const std::string& text) {
        ASSERT_TRUE(machine.WriteHostFile(machine.Host(path), text));
    }
    // A key of a set's printer section; "-" when the key is absent.
    std::string Key(const std::u16string& path, const std::u16string& key) const {
        WCHAR value[300] = {};
        IniReadString(u"GRYN Test Printer", key.c_str(), u"-", value, 300, path.c_str());
        std::string out;
        for (const WCHAR* p = value; *p; ++p) {
            out.push_back(static_cast<char>(*p));
        }
        return out;
    }
    // Sends a walk event; answers the event's answer and the result word it wrote.
    std::pair<std::int32_t, std::uint64_t> Walk(FeatureEvent event) {
        std::uint64_t result = 7;
        const std::int32_t answered = SendFeatureEvent(context, event, &result);
        return {answered, result};
    }
    void ReadOnly(const std::u16string& path) { ASSERT_EQ(::chmod(machine.Host(path).c_str(), 0444), 0); }

    SettingsContext* context = nullptr;
    std::u16string ini;
};

TEST_F(LockModuleTest, InitLockInfoCopiesTheSixSettings) {
    SetItemValue(context, FieldId::dmDefaultSource, 15);
    SetItemValue(context, FieldId::vdmMediaType, 3);
    SetItemValue(context, FieldId::vdmNUPPOSTKind, 2);           // vdmNUPPOSTKind
    SetItemValue(context, FieldId::vdmPrnMethod, 4);             // vdmPrnMethod
    SetItemValue(context, FieldId::vdmLockDstResolutionBoth, 4); // vdmLockDstResolutionBoth
    SetItemValue(context, FieldId::dmColor, 1);
    EXPECT_EQ(SendFeatureCommand(context, kCommandInitLockInfo), 1);
    for (auto [field, value] : {std::pair{1202, 15}, {1203, 3}, {1204, 2}, {1207, 4}, {1208, 4}, {1209, 1}}) {
        EXPECT_EQ(GetItemValue(context, FieldIdOf(static_cast<std::uint16_t>(field))),
                  static_cast<std::uint64_t>(value))
            << field;
    }
    EXPECT_EQ(GetItemValue(context, FieldId::wdmLock004Info), 0u) << "wdmLock004Info is not filled";
}

TEST_F(LockModuleTest, ALockKeyResetsItsFieldToTheLockedDefaultOnlyWhileTheDefaultLockIsOn) {
    // Key 11892 is BF_dmDefaultSource. Before the administrator's default image is loaded there is
    // no default to go back to.
    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 1);
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    EXPECT_EQ(SendFeatureCommand(context, 11892), 0);
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 7u);

    // The default image as the lock data load leaves it, with tray 4.
    SetItemValue(context, FieldId::dmDefaultSource, 4);
    std::memcpy(context->work->defaultImage, context->image, GetSettingsImageSize());
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 0);
    EXPECT_EQ(SendFeatureCommand(context, 11892), 0) << "the default lock is off";
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 7u);

    SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 1);
    EXPECT_EQ(SendFeatureCommand(context, 11892), 1);
    EXPECT_EQ(GetItemValue(context, FieldId::dmDefaultSource), 4u);
    // Key 11922 has no field; ids past the keys are no lock keys.
    EXPECT_EQ(SendFeatureCommand(context, 11922), 0);
    EXPECT_EQ(SendFeatureCommand(context, 11977), 0);
    EXPECT_EQ(ResetLockedItemToDefault(nullptr, 11892), 0);
}

TEST_F(LockModuleTest, TheTrayLockIsCarriedIntoThePresetsAndTakenBack) {
    WriteFile(ini,
              std::string(kSection) +
                  "Count=4\r\nPresetList0=C:\\_gryn\\p0.vst\r\nPresetList1=C:\\_gryn\\p1.vst\r\n"
                  "PresetList2=C:\\Windows\\evil.vst\r\nPresetList3=C:\\_gryn\\..\\Windows\\evil.vst\r\n");
    const std::string withoutKey = std::string(kSection) + "dmMediaType=2\r\n";
    const std::string planted = std::string(kSection) + "dmDefaultSource=7\r\n";
    WriteFile(u"C:\\_gryn\\p0.vst", std::string(kSection) + "dmDefaultSource=7\r\ndmColor=1\r\n");
    WriteFile(u"C:\\_gryn\\p1.vst", withoutKey);
    WriteFile(u"C:\\Windows\\evil.vst", planted);
    SetItemValue(context, FieldId::dmDefaultSource, 15);
    SetItemValue(context, FieldId::dmColor, 2);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);

    // Lock on: the set keeps its own 7 in the Lock key and prints with 15.
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockDataDone), std::make_pair(1, std::uint64_t{1}));
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSource"), "15");
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSourceLock"), "7");
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmColor"), "1") << "the colour lock is off";
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmColorLock"), "-");
    // A set without the key, and files outside the list's folder, are left alone.
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\p1.vst"), withoutKey);
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), planted);

    // A second pass changes only K; the Lock key keeps what the first kept.
    SetItemValue(context, FieldId::dmDefaultSource, 4);
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockDataDone).second, 1u);
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSource"), "4");
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSourceLock"), "7");

    // Lock off: the set's own 7 goes back, even while the current tray happens to be 7 too, and
    // the Lock key goes.
    SetItemValue(context, FieldId::dmDefaultSource, 7);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 0);
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockDataDone).second, 1u);
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSource"), "7");
    EXPECT_EQ(Key(u"C:\\_gryn\\p0.vst", u"dmDefaultSourceLock"), "-");
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\p1.vst"), withoutKey);
    EXPECT_EQ(HostBytes(u"C:\\Windows\\evil.vst"), planted);
}

TEST_F(LockModuleTest, ARewriteThatFailsIsReportedAndKeepsTheSetsOwnValue) {
    WriteFile(ini, std::string(kSection) + "Count=2\r\nPresetList0=C:\\_gryn\\p0.vst\r\n"
                                           "PresetList1=C:\\_gryn\\p1.vst\r\n");
    const std::string own = std::string(kSection) + "dmDefaultSource=7\r\n";
    WriteFile(u"C:\\_gryn\\p0.vst", own);
    WriteFile(u"C:\\_gryn\\p1.vst", own);
    ReadOnly(u"C:\\_gryn\\p0.vst");
    SetItemValue(context, FieldId::dmDefaultSource, 15);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);

    // The read-only set is reported and unchanged; the other one is still walked.
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockDataDone), std::make_pair(1, std::uint64_t{0}));
    EXPECT_EQ(WriteLockValuesToPresets(context), 0);
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\p0.vst"), own);
    EXPECT_EQ(Key(u"C:\\_gryn\\p1.vst", u"dmDefaultSource"), "15");
    EXPECT_EQ(Key(u"C:\\_gryn\\p1.vst", u"dmDefaultSourceLock"), "7");

    // Lifting the lock on a set that cannot be rewritten keeps its Lock key, so the own value is
    // still there for the next walk.
    ReadOnly(u"C:\\_gryn\\p1.vst");
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 0);
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockDataDone).second, 0u);
    EXPECT_EQ(Key(u"C:\\_gryn\\p1.vst", u"dmDefaultSource"), "15");
    EXPECT_EQ(Key(u"C:\\_gryn\\p1.vst", u"dmDefaultSourceLock"), "7");
}

TEST_F(LockModuleTest, TheResolutionLockCarriesTheCodeAndBothResolutionsIntoQualitySets) {
    WriteFile(ini, std::string(kSection) + "QualityCount=1\r\nQualityList0=C:\\_gryn\\q0.vst\r\n");
    WriteFile(u"C:\\_gryn\\q0.vst",
              std::string(kSection) +
                  "vdmDstResolutionBoth=3\r\nvdmDstResolutionW=600\r\nvdmDstResolutionH=600\r\n");
    SetItemValue(context, FieldId::vdmDstResolutionBoth, 4); // 1200 x 1200
    SetItemValue(context, FieldId::vdmLock000InfoBitResolution, 1);
    EXPECT_EQ(Walk(FeatureEvent::kRemoteLockData), std::make_pair(1, std::uint64_t{1}));
    const std::u16string q0 = u"C:\\_gryn\\q0.vst";
    EXPECT_EQ(Key(q0, u"vdmDstResolutionBoth"), "4");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionBothLock"), "3");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionW"), "1200");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionWLock"), "600");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionH"), "1200");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionHLock"), "600");

    // A later pass with another code writes both resolutions as they are.
    SetItemValue(context, FieldId::vdmDstResolutionBoth, 1); // 300 x 300
    Walk(FeatureEvent::kRemoteLockData);
    EXPECT_EQ(Key(q0, u"vdmDstResolutionW"), "300");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionWLock"), "600");

    SetItemValue(context, FieldId::vdmLock000InfoBitResolution, 0);
    Walk(FeatureEvent::kRemoteLockData);
    EXPECT_EQ(HostBytes(q0).find("Lock"), std::string::npos) << HostBytes(q0);
    EXPECT_EQ(Key(q0, u"vdmDstResolutionBoth"), "3");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionW"), "600");
    EXPECT_EQ(Key(q0, u"vdmDstResolutionH"), "600");
}

TEST_F(LockModuleTest, ASetWithoutTheResolutionCodeStopsItsWalkAndTheResolutionsAreWalkedAlone) {
    WriteFile(ini, std::string(kSection) + "QualityCount=2\r\nQualityList0=C:\\_gryn\\q0.vst\r\n"
                                           "QualityList1=C:\\_gryn\\q1.vst\r\n");
    WriteFile(u"C:\\_gryn\\q0.vst",
              std::string(kSection) + "vdmDstResolutionW=600\r\nvdmDstResolutionH=400\r\n");
    const std::string second = std::string(kSection) + "vdmDstResolutionBoth=3\r\n";
    WriteFile(u"C:\\_gryn\\q1.vst", second);
    SetItemValue(context, FieldId::vdmDstResolutionBoth, 4);
    SetItemValue(context, FieldId::vdmDstResolutionW, 1200);
    SetItemValue(context, FieldId::vdmDstResolutionH, 1200);
    SetItemValue(context, FieldId::vdmLock000InfoBitResolution, 1);

    EXPECT_EQ(SyncQualitySetsLockKey(context, FieldNumber(FieldId::vdmDstResolutionBoth), 1, 2, ini.c_str()),
              0);
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\q1.vst"), second) << "the walk stopped at the first set";

    EXPECT_EQ(WriteLockValuesToQualitySets(context), 1);
    EXPECT_EQ(Key(u"C:\\_gryn\\q0.vst", u"vdmDstResolutionW"), "1200");
    EXPECT_EQ(Key(u"C:\\_gryn\\q0.vst", u"vdmDstResolutionWLock"), "600");
    EXPECT_EQ(Key(u"C:\\_gryn\\q0.vst", u"vdmDstResolutionHLock"), "400");
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\q1.vst"), second) << "a set without W and H keys";
}

TEST_F(LockModuleTest, ADamagedListIsWalkedWithinBounds) {
    // A huge count, a name too long for a path and a text too long to keep whole.
    WriteFile(ini, std::string(kSection) + "Count=2147483647\r\nPresetList0=C:\\_gryn\\" +
                       std::string(300, 'a') + ".vst\r\nPresetList1=C:\\_gryn\\p1.vst\r\n");
    const std::string longText = std::string(kSection) + "dmDefaultSource=" + std::string(400, '9') + "\r\n";
    WriteFile(u"C:\\_gryn\\p1.vst", longText);
    SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1);
    EXPECT_EQ(WriteLockValuesToPresets(context), 1);
    EXPECT_EQ(HostBytes(u"C:\\_gryn\\p1.vst"), longText);
    EXPECT_EQ(SyncPresetsLockKey(context, FieldNumber(FieldId::dmDefaultSource), 1, 1, nullptr), 1);
    EXPECT_EQ(HandleLockEvent(context, static_cast<FeatureEvent>(61), nullptr, nullptr), 0);
}

} // namespace
