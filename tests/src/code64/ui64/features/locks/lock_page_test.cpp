// The setting locks as an administrator and a plain user meet them: the lock dialog takes the
// administrator's locks after a confirmation and refuses a plain user's, a locked tray reaches a
// plain user's settings, a preset keeps its own value beside the locked one, the stamps keep lock
// sections while the defaults are locked, and an exported bundle's files lose their lock entries.
#include "devmode_fields.h"
#include "ui_services_fixture.h"

#include "contexts/environment_ui.h"
#include "features/locks/lock_page.h"
#include "lists/named_lists_ui.h"
#include "sheets/entry_points.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "settings/store/public/device.h"
#include "settings/store/public/named_lists.h"
#include "names/feature_event_codes.h"
#include "ui/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kLockPage = 4031;
constexpr int kModalSubDialog = 4;
// Tray options of dmDefaultSource (the resource ids of their names).
constexpr std::uint64_t kTray1 = 2;
constexpr std::uint64_t kTray2 = 3;

std::u16string Number(int n) {
    std::u16string text;
    for (char c : std::to_string(n)) {
        text.push_back(static_cast<char16_t>(c));
    }
    return text;
}

class LockPageTest : public UiSettingsIniTest {
  protected:
    // Plays the script on the lock dialog; the dialog's answer.
    INT_PTR PlayLockDialog(const std::string& script) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.line << ": " << failure.message;
        const INT_PTR answer = ui::OpenPageSubDialog(context, kModalSubDialog, kLockPage, nullptr);
        EXPECT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        return answer;
    }
    std::int32_t LockDataChanged() { return ContextPageState(context)->lockDataChanged; }
    std::uint64_t Value(FieldId id) { return GetItemValue(context, id); }
    // The tray chosen and taken into the lock information, as the model's rules do when the
    // lock dialog opens.
    void ChooseTray(std::uint64_t option) {
        ASSERT_EQ(SetItemOption(context, FieldId::dmDefaultSource, option), 1);
        ASSERT_EQ(RunLockUiCommand(context, 312, nullptr), 1);
    }
    std::u16string KeyOf(FieldId id) {
        const LPCWSTR key = FieldKeyNameOf(context, id);
        return key ? key : u"";
    }
};

// The administrator's OK is confirmed first: Cancel in the confirmation keeps the dialog open and
// changes nothing; OK takes the lock and marks the lock data changed for the next apply.
TEST_F(LockPageTest, AnAdministratorLocksTheTrayAfterTheConfirmation) {
    AsAdministrator(true);
    ChooseTray(kTray2);
    EXPECT_EQ(PlayLockDialog("show 3142\nclick 3141\nok\nanswer cancel\ncancel\n"), IDCANCEL);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("Tray 2"), std::string::npos) << UiScriptShown()[0];
    EXPECT_EQ(Value(FieldId::vdmLock000InfoBitTray), 0u);
    EXPECT_EQ(LockDataChanged(), 0);

    EXPECT_EQ(PlayLockDialog("click 3141\nok\nanswer ok\n"), IDOK);
    EXPECT_EQ(Value(FieldId::vdmLock000InfoBitTray), 1u);
    EXPECT_EQ(LockDataChanged(), 1);
    const std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].style & MB_OKCANCEL, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(boxes[1].caption, ContextPrinterName(context));
}

// A plain user sees the locks but cannot change them: the OK is refused with the system's error
// (the dialog stays until cancelled) and the lock stays off.
TEST_F(LockPageTest, APlainUsersOkIsRefused) {
    AsAdministrator(false);
    ChooseTray(kTray2);
    EXPECT_EQ(PlayLockDialog("click 3141\nok\nanswer ok\ncancel\n"), IDCANCEL);
    const std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].style & MB_OKCANCEL, 0u) << "no confirmation is asked of a plain user";
    EXPECT_EQ(Value(FieldId::vdmLock000InfoBitTray), 0u);
    EXPECT_EQ(LockDataChanged(), 0);
}

// The administrator locks the paper tray and applies it; a plain user's document sheet then opens
// on the locked tray, and the plain user cannot lift the lock.
TEST_F(LockPageTest, ALockedTrayReachesAPlainUsersSheet) {
    AsAdministrator(true);
    ChooseTray(kTray2);
    ASSERT_EQ(PlayLockDialog("click 3141\nok\nanswer ok\n"), IDOK);
    // The device sheets' apply: the printer's settings saved, then the lock data.
    ASSERT_EQ(SavePersistentSettings(printer, context, PersistArea::kDevice, PersistFlags::kNone), 1);
    ASSERT_EQ(WriteLockData(printer, context), 1);
    AsAdministrator(false);
    ResetUi();

    ScriptFailure failure;
    ASSERT_TRUE(SetUiScript("page 1001\nshow 2007\nok\n", &failure)) << failure.message;
    std::vector<BYTE> output(8192, 0);
    LPWSTR name = const_cast<LPWSTR>(machine.Printer().name.c_str());
    EXPECT_EQ(ui::DocumentProperties(nullptr, printer, name, reinterpret_cast<DEVMODEW*>(output.data()),
                                     nullptr, ui::kDmPrompt | ui::kDmCopy),
              IDOK);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("Tray 2"), std::string::npos) << UiScriptShown()[0];
    EXPECT_EQ(DevmodeFieldNumber(output, FieldId::dmDefaultSource),
              static_cast<std::int64_t>(GetItemValue(context, FieldId::dmDefaultSource)));

    // Nor can the plain user lift the lock in the dialog.
    EXPECT_EQ(PlayLockDialog("click 3141\nok\nanswer ok\ncancel\n"), IDCANCEL);
    EXPECT_EQ(Value(FieldId::vdmLock000InfoBitTray), 1u);
}

// While the tray is locked every stored preset keeps its own tray beside the locked one, and gets
// it back once the lock is lifted.
TEST_F(LockPageTest, APresetSavedWithALockCarriesIt) {
    AsAdministrator(true);
    const std::u16string file = folder + u"\\preset0.vst";
    SetKey(u"PresetList0", file);
    SetKey(u"Count", u"1");
    ChooseTray(kTray1);
    ASSERT_NE(SetFieldText(context, FieldId::wdmPresetName, u"Letters"), nullptr);
    ASSERT_EQ(SavePresetByIndex(context, 0), 1);
    const std::u16string trayKey = KeyOf(FieldId::dmDefaultSource);
    ASSERT_FALSE(trayKey.empty());
    const std::u16string own = Ini(file, section, trayKey);
    ASSERT_NE(own, u"<none>");

    ChooseTray(kTray2);
    ASSERT_EQ(PlayLockDialog("click 3141\nok\nanswer ok\n"), IDOK);
    ASSERT_EQ(SendFeatureEvent(context, FeatureEvent::kRemoteLockDataDone, nullptr), 1);
    EXPECT_EQ(Ini(file, section, trayKey + u"Lock"), own);
    EXPECT_EQ(Ini(file, section, trayKey), Number(static_cast<int>(Value(FieldId::dmDefaultSource))));

    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitTray, 0), 1);
    ASSERT_EQ(SendFeatureEvent(context, FeatureEvent::kRemoteLockDataDone, nullptr), 1);
    EXPECT_EQ(Ini(file, section, trayKey), own);
    EXPECT_EQ(Ini(file, section, trayKey + u"Lock"), u"<none>");
}

// The commands that act on locked defaults do nothing while the defaults are not locked; the
// print type remembered for the lock is never proof, merge or overlay.
TEST_F(LockPageTest, CommandsFollowTheDefaultLock) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 0), 1);
    for (std::uint16_t command : {318, 322, 10000, 11976}) {
        EXPECT_EQ(RunLockUiCommand(context, command, nullptr), 0) << command;
    }
    EXPECT_EQ(RunLockUiCommand(context, 312, nullptr), 1);
    EXPECT_EQ(RunLockUiCommand(context, 400, nullptr), 0);

    struct Case {
        std::uint64_t method;
        std::uint64_t remembered;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{5, 0}, Case{7, 0}, Case{3, 3}, Case{6, 6}}) {
        ASSERT_EQ(SetItemValue(context, FieldId::vdmLockPrnMethod, 0), 1);
        ASSERT_EQ(SetItemValue(context, FieldId::vdmPrnMethod, c.method), 1);
        EXPECT_EQ(RunLockUiCommand(context, 326, nullptr), 1);
        EXPECT_EQ(Value(FieldId::vdmLockPrnMethod), c.remembered) << c.method;
    }
}

// With the N-up lock over every kind the text lists the kinds one a line; otherwise it names the
// locked kind.
TEST_F(LockPageTest, TheNupTextNamesOneOrEveryKind) {
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitNupKindAll, 0), 1);
    ASSERT_EQ(RunLockUiCommand(context, 312, nullptr), 1);
    const std::u16string one = LockedNupText(context);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one.find(u"\r\n"), std::u16string::npos);

    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitNupKindAll, 1), 1);
    const std::u16string all = LockedNupText(context);
    EXPECT_NE(all.find(one), std::u16string::npos);
    EXPECT_GE(std::count(all.begin(), all.end(), u'\n'), 1);
    EXPECT_NE(all.back(), u'\n');
    EXPECT_LT(all.size(), kLockTextChars);
}

// Event 61 stores each stamp's lock section and leaves the settings as they were; a stamp command
// restores a stamp from its section under the printer's own name again; event 62 deletes the
// sections.
TEST_F(LockPageTest, StampLockSectionsComeAndGo) {
    for (int n = 0; n < 2; ++n) {
        ASSERT_EQ(SetItemOption(context, FieldId::vdmWmKind, 1), 1);
        ASSERT_NE(SetFieldText(context, FieldId::wdmWmCharName, (u"Stamp " + Number(n)).c_str()), nullptr);
        ASSERT_EQ(SaveStampOfList(context, n), 1);
    }
    ASSERT_EQ(SetItemOption(context, FieldId::vdmWmID, 1), 1);
    ASSERT_NE(SetFieldText(context, FieldId::wdmWmCharName, u"Unsaved"), nullptr);
    WCHAR key[kEngineListKeyChars] = {};
    const std::u16string lockSection = std::u16string(StampKey(key, 0, context)) + u"Lock";

    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kLockDefaultsSaved, nullptr), 1);
    EXPECT_EQ(Ini(ini, lockSection, KeyOf(FieldId::wdmWmCharName)), u"Stamp 0");
    EXPECT_EQ(GetItemOption(context, FieldId::vdmWmID), 1u);
    WCHAR name[64] = {};
    GetFieldText(context, FieldId::wdmWmCharName, name, 64);
    EXPECT_EQ(std::u16string(name), u"Unsaved");

    // While the defaults are locked, the stamp commands take a stamp from its lock section.
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitDefault, 1), 1);
    EXPECT_EQ(RunLockUiCommand(context, 319, nullptr), 1);
    EXPECT_EQ(GetItemOption(context, FieldId::vdmWmID), 1u);
    GetFieldText(context, FieldId::wdmWmCharName, name, 64);
    EXPECT_EQ(std::u16string(name), u"Stamp 1");
    EXPECT_EQ(std::u16string(ContextPrinterName(context)), section);

    EXPECT_EQ(SendFeatureEvent(context, FeatureEvent::kLockDefaultsKept, nullptr), 1);
    EXPECT_EQ(Ini(ini, lockSection, KeyOf(FieldId::wdmWmCharName)), u"<none>");
}

class BundleLockKeysTest : public LockPageTest {
  protected:
    // A bundle file of the folder with the lock entries of the tray and the resolution.
    std::u16string BundleFile(const std::u16string& name) {
        const std::u16string path = folder + u"\\" + name;
        for (FieldId id : {FieldId::dmDefaultSource, FieldId::vdmDstResolutionBoth}) {
            EXPECT_TRUE(WritePrivateProfileStringW(Language().c_str(), (KeyOf(id) + u"Lock").c_str(), u"1",
                                                   path.c_str()));
        }
        return path;
    }
    std::u16string Language() { return ContextLanguageCode(context); }
    bool HasLockKey(const std::u16string& path, FieldId id) {
        return Ini(path, Language(), KeyOf(id) + u"Lock") != u"<none>";
    }
    void SetLists(int presets, int qualities) {
        SetKey(u"Count", Number(presets));
        SetKey(u"QualityCount", Number(qualities));
    }
};

// The preset files take the index characters 0-9 and A-F; only the locked groups lose their
// entries, and the template passed in is not changed.
TEST_F(BundleLockKeysTest, PresetFilesLoseTheLockedGroupsEntries) {
    SetLists(12, 0);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1), 1);
    const std::u16string first = BundleFile(u"00012Z0.vsd");
    const std::u16string tenth = BundleFile(u"00012ZA.vsd");
    const std::u16string twelfth = BundleFile(u"00012ZB.vsd");
    std::u16string path = folder + u"\\00012Z0.vsb";
    const std::u16string kept = path;
    LPWSTR slot = path.data();
    EXPECT_EQ(ui::HandleLockPageEvent(context, FeatureEvent::kBundlePresetFilesWritten, &slot, nullptr), 1);
    EXPECT_EQ(path, kept);
    for (const std::u16string& file : {first, tenth, twelfth}) {
        EXPECT_FALSE(HasLockKey(file, FieldId::dmDefaultSource));
        EXPECT_TRUE(HasLockKey(file, FieldId::vdmDstResolutionBoth)) << "the resolution is not locked";
    }
}

// The quality-set files carry the counter one above the presets', with carry past Z.
TEST_F(BundleLockKeysTest, QualityFilesCountOneAboveThePresets) {
    SetLists(0, 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitResolution, 1), 1);
    const std::u16string quality = BundleFile(u"000130"
                                              u"0.vsq");
    const std::u16string samePreset = BundleFile(u"00012Z0.vsq");
    EXPECT_EQ(ui::RemoveQualityFileLockKeys(context, (folder + u"\\00012Z0.vsb").c_str()), 1);
    EXPECT_FALSE(HasLockKey(quality, FieldId::vdmDstResolutionBoth));
    EXPECT_TRUE(HasLockKey(samePreset, FieldId::vdmDstResolutionBoth));
}

// A path that is too short, too long or not of the template's form touches no file.
TEST_F(BundleLockKeysTest, AMalformedTemplateIsRefused) {
    SetLists(1, 1);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1), 1);
    const std::u16string file = BundleFile(u"00012Z0.vsd");
    const std::u16string longPath = folder + u"\\" + std::u16string(260, u'A') + u"0.vsb";
    for (const std::u16string& path :
         {std::u16string(u"0.vsb"), folder + u"\\0001x20.vsb", folder + u"\\00012Z0_vsb", longPath}) {
        EXPECT_EQ(ui::RemovePresetFileLockKeys(context, path.c_str()), 0)
            << std::string(path.begin(), path.end());
    }
    EXPECT_EQ(ui::RemovePresetFileLockKeys(context, nullptr), 0);
    EXPECT_EQ(ui::HandleLockPageEvent(context, FeatureEvent::kBundlePresetFilesWritten, nullptr, nullptr), 1);
    EXPECT_TRUE(HasLockKey(file, FieldId::dmDefaultSource));
}

} // namespace
} // namespace gryn::test
