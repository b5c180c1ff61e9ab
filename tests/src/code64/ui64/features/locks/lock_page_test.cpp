// The setting locks as an administrator and a plain user meet them: the lock dialog opens from the
// advanced page and takes the administrator's locks after a confirmation, a plain user's OK or
// apply of a lock change is refused, a locked tray binds a plain user's sheet, a preset keeps its
// own value beside the locked one, the stamps keep lock sections while the defaults are locked,
// and an exported bundle's files lose their lock entries.
#include "devmode_fields.h"
#include "ui_services_fixture.h"

#include "contexts/apply_sheets.h"
#include "contexts/environment_ui.h"
#include "features/locks/lock_page.h"
#include "lists/named_lists_ui.h"
#include "sheets/changes/value_changes.h"
#include "sheets/entry_points.h"
#include "sheets/pages/page_binding.h"
#include "sheets/pages/page_dialog_steps.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/fields.h"
#include "settings/engine/ui.h"
#include "settings/store/public/device.h"
#include "settings/store/public/named_lists.h"
#include "names/feature_event_codes.h"
#include "platform/winresource.h"
#include "ui/host.h"
#include "ui/prsht.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gryn::test {
namespace {

constexpr std::int16_t kLockPage = 4031;
constexpr std::int16_t kLockStatusPage = 4032;
constexpr std::int16_t kAdvancedPage = 4019;
constexpr std::int16_t kDeviceOptionsPage = 1011;
constexpr std::int16_t kDocumentFirstPage = 1001;
constexpr std::int16_t kTrayList = 2007;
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
    // The page made from its template with its controls bound, as the page engine binds a page;
    // destroyed (and unbound) by Close.
    HWND OpenPage(std::int16_t pageId) {
        const HMODULE resources = ResDllLoad(context);
        struct Start {
            SettingsContext* context;
            std::int16_t pageId;
        } start{context, pageId};
        const DLGPROC bind = [](HWND window, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
            if (message == WM_INITDIALOG) {
                const auto* s = reinterpret_cast<const Start*>(lParam);
                ui::BindPageControls(s->context, s->pageId, window);
                return TRUE;
            }
            return FALSE;
        };
        return resources ? CreateDialogParamW(resources, MAKEINTRESOURCEW(static_cast<WORD>(pageId)), nullptr,
                                              bind, reinterpret_cast<LPARAM>(&start))
                         : nullptr;
    }
    void Close(HWND window, std::int16_t pageId) {
        DestroyWindow(window);
        ui::UnbindPageControls(FindPageById(context, pageId));
    }
    // The apply of the device sheets on their first page (the options page); the page's answer
    // to the apply (PSNRET_NOERROR when applied).
    LONG_PTR ApplyDeviceSheets() {
        HWND window = OpenPage(kDeviceOptionsPage);
        EXPECT_NE(window, nullptr);
        PageRecord* page = FindPageById(context, kDeviceOptionsPage);
        ContextPageState(context)->firstPageId = static_cast<std::uint16_t>(kDeviceOptionsPage);
        ContextSheetState(context)->sheetKind = ui::kDeviceSheetKind;
        ui::ApplyPage(context, page, window);
        const LONG_PTR answer = GetWindowLongPtrW(window, DWLP_MSGRESULT);
        Close(window, kDeviceOptionsPage);
        return answer;
    }
    // An administrator chooses the tray, opens the lock dialog with the advanced page's lock
    // button, locks the tray and applies the device sheets.
    void LockTrayAsAdministrator(std::uint64_t tray) {
        AsAdministrator(true);
        ASSERT_EQ(SetItemOption(context, FieldId::dmDefaultSource, tray), 1);
        ScriptFailure failure;
        ASSERT_TRUE(SetUiScript("click 3140\ndialog 4031\nshow 3142\nclick 3157\ndialog 4032\nok\n"
                                "dialog 4031\nclick 3141\nok\nanswer ok\ndialog 4019\nok\n",
                                &failure))
            << failure.message;
        EXPECT_EQ(ui::OpenPageSubDialog(context, kModalSubDialog, kAdvancedPage, nullptr), IDOK);
        ASSERT_EQ(UiScriptFailure().line, 0) << UiScriptFailure().message;
        ASSERT_EQ(LockDataChanged(), 1);
        ASSERT_EQ(ApplyDeviceSheets(), PSNRET_NOERROR);
    }
    std::int64_t DocumentSheetTray(const std::string& script, INT_PTR expected) {
        ScriptFailure failure;
        EXPECT_TRUE(SetUiScript(script, &failure)) << failure.message;
        std::vector<BYTE> output(8192, 0);
        LPWSTR name = const_cast<LPWSTR>(machine.Printer().name.c_str());
        EXPECT_EQ(ui::DocumentProperties(nullptr, printer, name, reinterpret_cast<DEVMODEW*>(output.data()),
                                         nullptr, ui::kDmPrompt | ui::kDmCopy),
                  expected);
        return DevmodeFieldNumber(output, FieldId::dmDefaultSource);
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

// The advanced page's lock button (a rule of the model) takes the current tray into the lock
// information and opens the lock dialog on it, whose status button opens the lock status list;
// the administrator's lock reaches the printer with
// the device sheets' apply. A plain user's document sheet then shows the tray list disabled: a
// choice of another tray cannot be made, the sheet's result keeps the locked tray, and a choice
// that reaches the page engine anyway is refused.
TEST_F(LockPageTest, AnAdministratorsTrayLockBindsAPlainUsersSheet) {
    LockTrayAsAdministrator(kTray2);
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("Tray 2"), std::string::npos) << UiScriptShown()[0];
    const std::uint64_t locked = Value(FieldId::dmDefaultSource);
    EXPECT_EQ(Value(FieldId::wdmLock001Info), locked);
    EXPECT_NE(Data(u"LockTrayData"), "<missing>");
    EXPECT_EQ(LockDataChanged(), 0);

    AsAdministrator(false);
    ResetUi();
    DocumentSheetTray("page 1001\nselect 2007 Tray 1\nok\n", IDCANCEL);
    EXPECT_EQ(UiScriptFailure().line, 2);
    EXPECT_NE(UiScriptFailure().message.find("disabled"), std::string::npos) << UiScriptFailure().message;
    ResetUi();
    EXPECT_EQ(DocumentSheetTray("page 1001\nshow 2007\nok\n", IDOK), static_cast<std::int64_t>(locked));
    ASSERT_EQ(UiScriptShown().size(), 1u);
    EXPECT_NE(UiScriptShown()[0].find("Tray 2"), std::string::npos) << UiScriptShown()[0];

    PageRecord* page = FindPageById(context, kDocumentFirstPage);
    ASSERT_NE(page, nullptr);
    ControlRecord* list = FindControlById(context, page, kTrayList);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ui::SetItemFromControl(context, page, list, static_cast<std::uint32_t>(kTray1)), 1);
    EXPECT_EQ(GetItemOption(context, FieldId::dmDefaultSource), kTray2);
    EXPECT_EQ(Value(FieldId::dmDefaultSource), locked);
}

// A lock change reaches the printer only from a user who may administer it: a plain user's apply
// of the device sheets is refused with the system's error, the sheet stays and nothing is stored.
TEST_F(LockPageTest, APlainUsersApplyOfALockChangeIsRefused) {
    AsAdministrator(false);
    ASSERT_EQ(SetItemValue(context, FieldId::vdmLock000InfoBitTray, 1), 1);
    ContextPageState(context)->lockDataChanged = 1;
    EXPECT_EQ(ApplyDeviceSheets(), PSNRET_INVALID_NOCHANGEPAGE);
    const std::vector<MessageBoxRecord> boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].caption, ContextPrinterName(context));
    EXPECT_EQ(Data(u"LockTrayData"), "<missing>");
    EXPECT_EQ(LockDataChanged(), 1) << "the change waits for the user to cancel it";
}

// Command 323 reloads the locked defaults: the printer's stored default settings come back, the
// two device-query work bytes stay as they were and the settings are marked as the device
// sheets'.
TEST_F(LockPageTest, ReloadingTheLockedDefaultsKeepsTheDeviceQueryBytes) {
    LockTrayAsAdministrator(kTray2);
    ASSERT_EQ(SetItemOption(context, FieldId::dmDefaultSource, kTray1), 1);
    SetContextWorkByte(context, FieldId::vdmBiDirect, 1);
    SetContextWorkByte(context, FieldId::vdmBidiFunc, 7);
    SetContextWorkByte(context, FieldIdOf(718), 0);
    EXPECT_EQ(RunLockUiCommand(context, 323, nullptr), 1);
    EXPECT_EQ(GetItemOption(context, FieldId::dmDefaultSource), kTray2);
    EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmBiDirect), 1u);
    EXPECT_EQ(GetContextWorkByte(context, FieldId::vdmBidiFunc), 7u);
    EXPECT_EQ(GetContextWorkByte(context, FieldIdOf(718)), 1u);
}

// A paint of the lock status list shows its text again with the escaped line breaks made line
// breaks; another message leaves it be.
TEST_F(LockPageTest, TheLockStatusListIsRepaintedWithItsLineBreaks) {
    HWND window = OpenPage(kLockStatusPage);
    ASSERT_NE(window, nullptr);
    PageRecord* page = FindPageById(context, kLockStatusPage);
    ControlRecord* list = FindControlById(context, page, 3164);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->window, nullptr);
    auto text = [&] {
        WCHAR shown[256] = {};
        GetWindowTextW(list->window, shown, 256);
        return std::u16string(shown);
    };
    SetWindowTextW(list->window, u"Tray: Tray 2\\nColour: Colour");
    EXPECT_EQ(ui::HandleLockPageMessage(context, page, list, WM_COMMAND, 3164, 0, nullptr), 0);
    EXPECT_EQ(text(), u"Tray: Tray 2\\nColour: Colour");
    EXPECT_EQ(ui::HandleLockPageMessage(context, page, list, WM_PAINT, 0, 0, nullptr), 0);
    EXPECT_EQ(text(), u"Tray: Tray 2\r\nColour: Colour");
    Close(window, kLockStatusPage);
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
