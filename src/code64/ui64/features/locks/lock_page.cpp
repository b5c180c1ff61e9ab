// The setting-lock module's pages and events: the lock dialog shows the locked values and takes
// the administrator's locks (only from a user who may administer the printer), the stamps keep a
// lock section of their own while the defaults are locked, and the settings files of an exported
// bundle lose the lock entries that only the printer's own lists need.
#include "features/locks/lock_page.h"

#include "bundles/settings_bundles.h"
#include "contexts/message_boxes.h"
#include "contexts/printer_access.h"
#include "features/summary/settings_summary.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/kind_common.h"
#include "settings/core/public/contexts.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/files.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/device.h"
#include "settings/store/public/feature_modules.h"
#include "settings/store/public/named_lists.h"
#include "settings/store/public/settings_files.h"
#include "contexts/constraint_ui.h"
#include "lists/settings_files_ui.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace gryn::ui {
namespace {

using std::u16string;
using std::u16string_view;

// Pages.
constexpr std::int16_t kLockPage = 4031;
constexpr std::int16_t kLockStatusPage = 4032;
constexpr std::int16_t kEditPage = 1003;

// The lock dialog's controls.
constexpr std::int16_t kTrayText = 3142;
constexpr std::int16_t kPrintTypeText = 3144;
constexpr std::int16_t kMediaText = 3146;
constexpr std::int16_t kResolutionCheck = 3147;
constexpr std::int16_t kNupText = 3150;
constexpr std::int16_t kNupAllCheck = 3151;
constexpr std::int16_t kColorText = 3154;
constexpr std::int16_t kDefaultButton = 3158;
// The lock status dialog's list and the edit page's N-up kind choice.
constexpr std::int16_t kStatusList = 3164;
constexpr std::int16_t kNupKindChoice = 2083;

// Commands of the module.
constexpr std::uint16_t kFirstStampLock = 318;
constexpr std::uint16_t kLastStampLock = 322;
constexpr std::uint16_t kReloadLockedDefaults = 323;
constexpr std::uint16_t kRememberPrintMethod = 326;

// The model feature of the setting locks and the confirmation of the lock dialog's OK.
constexpr std::uint16_t kLockFeature = 2;
constexpr std::uint16_t kMessageConfirmLocks = 12034;

// The preset option of the first stored preset and the presets the dialog names.
constexpr std::uint64_t kFirstPresetOption = 119;
constexpr int kPresetNames = 16;
constexpr std::size_t kPresetNameBytes = 37;
constexpr std::size_t kPresetCommentBytes = 513;

// Print types that are never remembered for the lock: proof, merge and overlay.
constexpr std::uint64_t kPrintProof = 2;
constexpr std::uint64_t kPrintMerge = 5;
constexpr std::uint64_t kPrintOverlay = 7;

// The merge after the locked defaults were reloaded.
constexpr std::uint32_t kLockedDefaultsMerge = 0x0408000C;
// Work bytes of the settings image that the reload of the locked defaults keeps.
constexpr FieldId kKeptWorkBytes[] = {FieldId::vdmBiDirect, FieldId::vdmBidiFunc};

// The settings-file kind of a stamp's lock section.
constexpr SettingsFileFlags kStampSectionMode = SettingsFileFlags::kStamp;

// A bundle's file-name template ends in six base-36 characters, an index character, a dot and a
// three-character extension.
constexpr std::size_t kBundleTailChars = 11;
constexpr std::size_t kCounterFromEnd = 11;
constexpr std::size_t kIndexFromEnd = 5;
constexpr std::size_t kBundlePathMax = 259;

// A locked value shown as text: the control, the lock-information field that holds the value and
// the setting whose options name it.
struct LockedValueText {
    std::int16_t control;
    FieldId value;
    FieldId setting;
};
constexpr LockedValueText kLockedValueTexts[] = {
    {kTrayText, FieldId::wdmLock001Info, FieldId::dmDefaultSource},
    {kMediaText, FieldId::wdmLock002Info, FieldId::vdmMediaType},
    {kPrintTypeText, FieldId::wdmLock006Info, FieldId::vdmPrnMethod},
    {kColorText, FieldId::wdmLock008Info, FieldId::dmColor},
};

// The lock check boxes of the dialog and their lock bits: a check box that the model binds to no
// setting is bound to its lock bit, so that the page engine reads and shows it.
struct LockCheck {
    std::int16_t control;
    FieldId bit;
};
constexpr LockCheck kLockChecks[] = {
    {3141, FieldId::vdmLock000InfoBitTray},    {3143, FieldId::vdmLock000InfoBitPrintType},
    {3145, FieldId::vdmLock000InfoBitMedia},   {kResolutionCheck, FieldId::vdmLock000InfoBitResolution},
    {3149, FieldId::vdmLock000InfoBitNupKind}, {kNupAllCheck, FieldId::vdmLock000InfoBitNupKindAll},
    {3152, FieldId::vdmLock000InfoBitDuplex},  {3153, FieldId::vdmLock001InfoBitColor},
    {3156, FieldId::vdmLock000InfoBitDefault},
};

// A lock group of a settings file: its lock bit and the settings whose "Lock" entries it keeps.
struct LockGroup {
    FieldId bit;
    std::array<FieldId, 3> settings;
    int count;
};
constexpr LockGroup kPresetLockGroups[] = {
    {FieldId::vdmLock000InfoBitTray, {FieldId::dmDefaultSource}, 1},
    {FieldId::vdmLock000InfoBitMedia, {FieldId::vdmMediaType}, 1},
    {FieldId::vdmLock000InfoBitNupKind,
     {FieldId::vdmFuncSelectNup, FieldId::vdmNUPPOSTKind, FieldId::vdmNUPType},
     3},
    {FieldId::vdmLock000InfoBitDuplex, {FieldId::vdmFuncSelectDuplex, FieldId::vdmDuplexType}, 2},
    {FieldId::vdmLock000InfoBitPrintType, {FieldId::vdmPrnMethod}, 1},
    {FieldId::vdmLock001InfoBitColor, {FieldId::dmColor}, 1},
};
constexpr LockGroup kQualityLockGroup = {
    FieldId::vdmLock000InfoBitResolution,
    {FieldId::vdmDstResolutionBoth, FieldId::vdmDstResolutionW, FieldId::vdmDstResolutionH},
    3};

u16string TextOf(LPCWSTR text) {
    return text ? u16string(text) : u16string();
}

PageRecord* Mutable(const PageRecord* page) {
    return const_cast<PageRecord*>(page);
}

ControlRecord* Mutable(const ControlRecord* control) {
    return const_cast<ControlRecord*>(control);
}

WORD CommandId(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

bool IsChecked(const ControlRecord* control) {
    return control->window && SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The decorated name of the option that the setting's value map gives for the value; empty when
// the value maps to no option.
u16string OptionName(SettingsContext* context, FieldId setting, std::uint64_t value) {
    const FieldDescriptor* d = FindField(context, setting);
    const std::uint64_t option = d ? MapFieldValueToOption(context, d, value) : 0;
    WCHAR text[kLockTextChars] = {};
    if (option != 0 && option <= 0xFFFFFFFFu) {
        ResLoadString(context, static_cast<std::uint32_t>(option), text, kLockTextChars, 1);
    }
    return text;
}

void SetControlText(SettingsContext* context, const PageRecord* page, std::int16_t id,
                    const u16string& text) {
    // At the page's initialisation the control records are not attached to their windows yet: the
    // dialog's own control is found by its id.
    const ControlRecord* control = FindControlById(context, Mutable(page), id);
    HWND window = control && control->window ? control->window : nullptr;
    if (!window && page->window) {
        window = GetDlgItem(page->window, id);
    }
    if (window) {
        SetWindowTextW(window, text.c_str());
    }
}

void ShowLockedNupText(SettingsContext* context, const PageRecord* page) {
    SetControlText(context, page, kNupText, LockedNupText(context));
}

void ShowLockedValues(SettingsContext* context, const PageRecord* page) {
    for (const LockedValueText& shown : kLockedValueTexts) {
        SetControlText(context, page, shown.control,
                       OptionName(context, shown.setting, GetItemValue(context, shown.value)));
    }
    ShowLockedNupText(context, page);
}

// The name and comment of the selected stored preset, or empty texts when none is selected.
void LoadPresetNameAndComment(SettingsContext* context) {
    const std::uint64_t option = GetItemOption(context, FieldId::vdmPresetNo);
    u16string name;
    u16string comment;
    if (option >= kFirstPresetOption &&
        option - kFirstPresetOption < static_cast<std::uint64_t>(kPresetNames)) {
        const int n = static_cast<int>(option - kFirstPresetOption);
        u16string base = u"PresetList";
        for (char c : std::to_string(n)) {
            base.push_back(static_cast<char16_t>(c));
        }
        const LPCWSTR section = ContextPrinterName(context);
        const LPCWSTR path = ContextIniPath(context);
        WCHAR text[kLockTextChars] = {};
        GetPrivateProfileStringW(section, (base + u"Name").c_str(), u"", text, kLockTextChars, path);
        name = text;
        text[0] = 0;
        GetPrivateProfileStringW(section, (base + u"Comment").c_str(), u"", text, kLockTextChars, path);
        comment = text;
    }
    // The fields hold 8-bit text of a fixed size: the texts are cut to it.
    SetFieldText(context, FieldId::wdmPresetName, name.substr(0, kPresetNameBytes - 1).c_str());
    SetFieldText(context, FieldId::wdmPresetComment, comment.substr(0, kPresetCommentBytes - 1).c_str());
}

// The check boxes that the model binds to no setting take their lock bits.
void BindLockChecks(SettingsContext* context, const PageRecord* page) {
    for (const LockCheck& check : kLockChecks) {
        ControlRecord* control = FindControlById(context, Mutable(page), check.control);
        if (control && !control->field && !control->node) {
            control->field = FindField(context, check.bit);
        }
    }
}

// OK of the lock dialog: only a user who may administer the printer changes its locks; the
// change is confirmed first. 1 keeps the dialog open.
std::int64_t ConfirmLocks(SettingsContext* context, const PageRecord* page) {
    if (!HasPrinterAdministerAccess(context)) {
        const DWORD error = GetLastError();
        ShowSystemError(context, error ? error : ERROR_ACCESS_DENIED, page->window);
        return 1;
    }
    if (ShowMessageNum(context, page->window, kMessageConfirmLocks,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OKCANCEL), 0) == IDCANCEL) {
        return 1;
    }
    SetItemValue(context, FieldId::wdmLock007Info, GetItemValue(context, FieldId::vdmLockDstResolutionBoth));
    if (EnginePageState* state = ContextPageState(context)) {
        state->lockDataChanged = 1;
    }
    return 0;
}

std::int64_t HandleLimitationDialog(SettingsContext* context, const PageRecord* page,
                                    const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                    std::int64_t lparam) {
    if (!control) {
        if (message == WM_INITDIALOG) {
            BindLockChecks(context, page);
            ShowLockedValues(context, page);
            LoadPresetNameAndComment(context);
            return 0;
        }
        if (message == WM_COMMAND && CommandId(wparam) == IDOK) {
            return ConfirmLocks(context, page);
        }
        return 0;
    }
    if (message != WM_COMMAND || static_cast<std::int16_t>(CommandId(wparam)) != control->controlId) {
        return 0;
    }
    const auto wParam = static_cast<WPARAM>(wparam);
    const auto lParam = static_cast<LPARAM>(lparam);
    switch (control->controlId) {
    case kResolutionCheck: {
        const bool checked = IsChecked(control);
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        SetItemValue(context, FieldId::vdmLock000InfoBitResolution, checked ? 1 : 0);
        return 1;
    }
    case kNupAllCheck: {
        const bool checked = IsChecked(control);
        const bool on = GetItemValue(context, FieldId::vdmLock000InfoBitNupKindAll) != 0;
        if (checked == on) {
            return 0;
        }
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        SetItemValue(context, FieldId::vdmLock000InfoBitNupKindAll, checked ? 1 : 0);
        ShowLockedNupText(context, page);
        RefreshPageControls(context, Mutable(page), 0);
        return 1;
    }
    case kDefaultButton:
        ReadControlValue(context, Mutable(page), Mutable(control), wParam, lParam);
        ShowLockedNupText(context, page);
        RefreshPageControls(context, Mutable(page), 0);
        return 1;
    default:
        return 0;
    }
}

// The context's printer name stands aside for a section name while one settings-file transfer
// runs (the settings-file routines name their section after it).
class SectionAsPrinterName {
  public:
    SectionAsPrinterName(SettingsContext* context, const u16string& section)
        : context_(context), kept_(TextOf(ContextPrinterName(context))) {
        active_ = SetContextPrinterName(context, section.c_str()) != 0;
        if (!active_) {
            SetContextPrinterName(context, kept_.c_str());
        }
    }
    ~SectionAsPrinterName() {
        if (active_) {
            SetContextPrinterName(context_, kept_.c_str());
        }
    }
    SectionAsPrinterName(const SectionAsPrinterName&) = delete;
    SectionAsPrinterName& operator=(const SectionAsPrinterName&) = delete;
    bool active() const { return active_; }

  private:
    SettingsContext* context_;
    u16string kept_;
    bool active_ = false;
};

// The lock section of stamp n: its stamp key followed by "Lock".
u16string StampLockSection(SettingsContext* context, int n) {
    WCHAR key[kEngineListKeyChars] = {};
    StampKey(key, n, context);
    return u16string(key) + u"Lock";
}

void SelectLockedStamp(SettingsContext* context, int n) {
    const u16string section = StampLockSection(context, n);
    const u16string ini(TextOf(ContextIniPath(context)));
    SettingsFileRestoreUnder(ContextPrinterHandle(context), ini.c_str(), kStampSectionMode, section.c_str(),
                             context);
    SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
}

void StoreStampLockSections(SettingsContext* context) {
    const u16string ini(TextOf(ContextIniPath(context)));
    PushUndo(context);
    for (int n = 0; n < ContextStampCount(context); ++n) {
        LoadStampEntry(context, n);
        SetItemOption(context, FieldId::vdmWmID, static_cast<std::uint64_t>(n));
        const SectionAsPrinterName held(context, StampLockSection(context, n));
        if (held.active()) {
            SettingsFileSave(ContextPrinterHandle(context), ini.c_str(),
                             kStampSectionMode | SettingsFileFlags::kWrite, context);
        }
    }
    PopUndo(context, 1);
}

void DeleteStampLockSections(SettingsContext* context) {
    const u16string ini(TextOf(ContextIniPath(context)));
    for (int n = 0; n < ContextStampCount(context); ++n) {
        WritePrivateProfileSectionW(StampLockSection(context, n).c_str(), nullptr, ini.c_str());
    }
}

void ReloadLockedDefaults(SettingsContext* context) {
    std::uint32_t kept[std::size(kKeptWorkBytes)] = {};
    for (std::size_t i = 0; i < std::size(kKeptWorkBytes); ++i) {
        kept[i] = GetContextWorkByte(context, kKeptWorkBytes[i]);
    }
    LoadPrinterDefaultDevmode(context);
    for (std::size_t i = 0; i < std::size(kKeptWorkBytes); ++i) {
        SetContextWorkByte(context, kKeptWorkBytes[i], kept[i]);
    }
    ReloadPersistentSettings(ContextPrinterHandle(context), ReloadKind::kAreas3And1, context);
    SetWorkField718To1(context);
    DevmodeMerge(context, nullptr, 0, static_cast<DevmodeMergeFlags>(kLockedDefaultsMerge));
}

void RememberPrintMethodForLock(SettingsContext* context) {
    const std::uint64_t method = GetItemValue(context, FieldId::vdmPrnMethod) & 0xFF;
    if (method != kPrintProof && method != kPrintMerge && method != kPrintOverlay) {
        SetItemValue(context, FieldId::vdmLockPrnMethod, method);
    }
}

// The engine half of the module (the lock-information fields, the lock keys and the lock walks),
// as the engine plugged it into the row before this library's handlers took the row's place.
FeatureCommandHandler g_engineCommand = nullptr;
FeatureEventHandler g_engineEvent = nullptr;

bool IsBase36(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// A copy of the bundle's file-name template when it has the form of one; empty otherwise.
u16string BundleTemplate(LPCWSTR path) {
    if (!path) {
        return {};
    }
    const u16string_view text(path, std::char_traits<char16_t>::length(path));
    if (text.size() < kBundleTailChars || text.size() > kBundlePathMax) {
        return {};
    }
    const u16string_view tail = text.substr(text.size() - kBundleTailChars);
    for (std::size_t i = 0; i < 7; ++i) {
        if (!IsBase36(tail[i])) {
            return {};
        }
    }
    if (tail[7] != u'.') {
        return {};
    }
    return u16string(text);
}

// Removes "<key>Lock" of each setting of the group from the section of the file.
void RemoveGroupLockKeys(SettingsContext* context, const LockGroup& group, LPCWSTR section, LPCWSTR file) {
    for (int s = 0; s < group.count; ++s) {
        const LPCWSTR key = FieldKeyNameOf(context, group.settings[static_cast<std::size_t>(s)]);
        if (key && *key) {
            IniWriteString(section, (u16string(key) + u"Lock").c_str(), nullptr, file);
        }
    }
}

int RemoveListLockKeys(SettingsContext* context, LPCWSTR path, bool quality) {
    u16string file = BundleTemplate(path);
    if (file.empty() || !context) {
        return 0;
    }
    if (quality) {
        IncrementBase36Name(file.data() + file.size() - kCounterFromEnd);
    }
    const u16string section(TextOf(ContextLanguageCode(context)));
    const int count = quality ? QualityCount(context) : PresetCount(context);
    for (int i = 0; i < count && i < kMaxBundleListEntries; ++i) {
        file[file.size() - kIndexFromEnd] = BundleIndexChar(i);
        file.replace(file.size() - 3, 3, quality ? u"vsq" : u"vsd");
        if (quality) {
            if (GetItemValue(context, kQualityLockGroup.bit) != 0) {
                RemoveGroupLockKeys(context, kQualityLockGroup, section.c_str(), file.c_str());
            }
            continue;
        }
        for (const LockGroup& group : kPresetLockGroups) {
            if (GetItemValue(context, group.bit) != 0) {
                RemoveGroupLockKeys(context, group, section.c_str(), file.c_str());
            }
        }
    }
    return 1;
}

// The path an event's slot points to; null when there is none.
LPCWSTR SlotPath(void* argument) {
    return argument ? *static_cast<LPCWSTR*>(argument) : nullptr;
}

} // namespace

void KeepEngineLockHandlers() {
    const FeatureModule& row = GetFeatureModules(nullptr)[kModuleLocks];
    if (row.OnCommand != RunLockUiCommand) {
        g_engineCommand = row.OnCommand;
    }
    if (row.OnEvent != HandleLockPageEvent) {
        g_engineEvent = row.OnEvent;
    }
}

u16string LockedNupText(SettingsContext* context) {
    if (!context) {
        return {};
    }
    if (GetItemValue(context, FieldId::vdmLock000InfoBitNupKindAll) == 0) {
        return OptionName(context, FieldId::vdmNUPPOSTKind, GetItemValue(context, FieldId::wdmLock003Info));
    }
    const UiEntry* node = nullptr;
    if (PageRecord* edit = FindPageById(context, kEditPage)) {
        if (const ControlRecord* choice = FindControlById(context, edit, kNupKindChoice)) {
            node = choice->node;
        }
    }
    if (!node) {
        node = NodeOfItemDirect(context, FieldId::vdmNUPPOSTKind);
    }
    u16string text;
    for (const ListedOption& option : ListEntryOptions(context, node, true)) {
        const std::size_t needed = (text.empty() ? 0 : 2) + option.label.size();
        // The text holds kLockTextChars - 1 characters: a name that does not fit whole ends it.
        if (text.size() + needed > kLockTextChars - 1) {
            break;
        }
        if (!text.empty()) {
            text += u"\r\n";
        }
        text += option.label;
    }
    return text;
}

int RemovePresetFileLockKeys(SettingsContext* context, LPCWSTR path) {
    return RemoveListLockKeys(context, path, false);
}

int RemoveQualityFileLockKeys(SettingsContext* context, LPCWSTR path) {
    return RemoveListLockKeys(context, path, true);
}

std::int32_t RunLockUiCommand(SettingsContext* context, std::uint16_t command, void* data) {
    if (!context) {
        return 0;
    }
    if (command >= kFirstStampLock && command <= kLastStampLock) {
        if (!IsDefaultLocked(context)) {
            return 0;
        }
        SelectLockedStamp(context, command - kFirstStampLock);
        return 1;
    }
    switch (command) {
    case kReloadLockedDefaults:
        ReloadLockedDefaults(context);
        return 1;
    case kRememberPrintMethod:
        RememberPrintMethodForLock(context);
        return 1;
    default:
        // 312 and the lock keys are the engine half's.
        return g_engineCommand ? g_engineCommand(context, command, data) : 0;
    }
}

std::int64_t HandleLockPageMessage(SettingsContext* context, const PageRecord* page,
                                   const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                   std::int64_t lparam, void*) {
    if (!context || !page || !HasModelFeature(kLockFeature)) {
        return 0;
    }
    if (page->pageId == kLockPage) {
        return HandleLimitationDialog(context, page, control, message, wparam, lparam);
    }
    if (page->pageId == kLockStatusPage && control && control->controlId == kStatusList &&
        message == WM_PAINT) {
        // The status list has no summary rows: the summary shows its own text, with the escaped
        // line breaks made line breaks in a multi-line control.
        BuildSettingsSummary(context, page, control);
    }
    return 0;
}

std::int32_t HandleLockPageEvent(SettingsContext* context, FeatureEvent event, void* argument, void* data) {
    if (!context) {
        return 0;
    }
    switch (event) {
    case FeatureEvent::kRemoteLockDataDone:
    case FeatureEvent::kRemoteLockData:
        return g_engineEvent ? g_engineEvent(context, event, argument, data) : 0;
    case FeatureEvent::kLockDefaultsSaved:
        StoreStampLockSections(context);
        return 1;
    case FeatureEvent::kLockDefaultsKept:
        DeleteStampLockSections(context);
        return 1;
    case FeatureEvent::kBundlePresetFilesWritten:
        RemovePresetFileLockKeys(context, SlotPath(argument));
        return 1;
    case FeatureEvent::kBundleQualityFilesWritten:
        RemoveQualityFileLockKeys(context, SlotPath(argument));
        return 1;
    default:
        return 0;
    }
}

} // namespace gryn::ui
