// The colour and quality module's pages: the adjustment controls bound to the fields of the chosen
// object class, the user colour-matching profiles (choice, add, change, delete, and the profile
// file dialog that takes only the printer's own profiles) and the user quality sets of the
// print-quality page.
#include "features/colour_quality/colour_quality_page.h"

#include "features/colour_quality/colour_profile_check.h"

#include "contexts/environment_ui.h"
#include "contexts/message_boxes.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/drawing/illustration.h"
#include "sheets/pages/file_dialogs.h"
#include "sheets/pages/page_dialog_steps.h"
#include "sheets/pages/sub_dialogs.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "settings/engine/ui.h"
#include "settings/model/public/rules.h"
#include "settings/store/public/named_lists.h"
#include "names/feature_event_codes.h"
#include "lists/named_lists_ui.h"
#include "ui/commdlg.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace gryn::ui {
namespace {

// Pages.
constexpr std::int16_t kPrintQualityPage = 1006;
constexpr std::int16_t kUserQualityPage = 1021;
constexpr std::int16_t kSaveQualityPage = 1033;
constexpr std::int16_t kProfileChoicePage = 4010;
constexpr std::int16_t kAddProfilePage = 4011;
constexpr std::int16_t kChangeProfilePage = 4012;
constexpr std::int16_t kDensityPage = 4024;
constexpr std::int16_t kFileReferencePage = 4003;

// Controls.
constexpr std::int16_t kModeChoice = 2632;
constexpr std::int16_t kDensityTypeChoice = 3029;
constexpr std::int16_t kIntentChoice = 2574;
constexpr std::int16_t kProfileChoice = 2256;
constexpr std::int16_t kReferenceButton = 2826;
constexpr std::int16_t kFileControl = 2825;
constexpr std::int16_t kUserQualityName = 2281;
constexpr std::int16_t kSaveQualityName = 2455;
constexpr std::int16_t kUseQualitySet = 2133;
constexpr std::int16_t kQualitySetList = 2134;
constexpr std::int16_t kSaveQualityButton = 2136;
constexpr std::int16_t kSamplePicture = 2249;
constexpr std::int16_t kStandardMode = 2122;
// These numbers serve both as values of vdmPrintMacro and as ids of the page's radio buttons; a
// value outside them falls back to 2122.
constexpr std::int16_t kOtherModes[] = {2126, 2127, 2128};

// Commands.
constexpr std::uint16_t kReset = 100;
constexpr std::uint16_t kBindText = 101;
constexpr std::uint16_t kBindLine = 102;
constexpr std::uint16_t kBindImage = 103;
// Commands 104-106 are 101-103 plus 3, and their order follows the object values 0-2 for text,
// line art and images. The code computes one from the other, so they can't be renumbered singly.
constexpr std::uint16_t kRebindText = 104;
constexpr std::uint16_t kRebindLine = 105;
constexpr std::uint16_t kRebindImage = 106;
constexpr std::uint16_t kBindAll = 107;
constexpr std::uint16_t kRebindAll = 108;
constexpr std::uint16_t kBindObject = 109;
constexpr std::uint16_t kBindIntent = 110;
constexpr std::uint16_t kProfileEditOk = 122;
constexpr std::uint16_t kProfileAddOk = 123;
// RunColorQualityUiCommand passes on the commands from kCmmCommandAdd up to this one; a profile
// command beyond it would return 0.
constexpr std::uint16_t kLastProfileCommand = 124;
constexpr std::uint16_t kResetDensityType = 308;
constexpr std::uint16_t kQualityListChanged = 310;
constexpr std::uint16_t kQualityDefaultName = 311;
constexpr std::uint16_t kQualityWriteFile = 325;

// Messages of the resource library.
constexpr std::uint16_t kMessageProfileListFull = 10079;
constexpr std::uint16_t kMessageNotAProfile = 10077;

// The user quality sets: macro values 32-39, list options 135-142, type options 6137-6144.
constexpr int kQualitySets = 8;
// Set n has the same place in all three number ranges: set 2 is macro 34, option 137 and type
// 6139.
constexpr std::uint64_t kFirstQualityMacro = 32;
constexpr std::uint64_t kFirstQualityOption = 135;
constexpr std::uint64_t kFirstQualityType = 6137;
// The profile choice: item data 565 + n for user profile n.
constexpr std::int64_t kFirstProfileItem = 565;

// Change flags: the profile dialog starts empty; the page that opens a profile file dialog.
constexpr std::uint32_t kFlagEmptyProfile = 0x10000000u;
constexpr std::uint16_t kPageFlagsFileReference = 0x400;
// This value includes the 0x400 bit, so page flags of 0x0401 become 0x4401 while a profile is
// chosen.
constexpr std::uint16_t kPageFlagsProfileReference = 0x4400;

constexpr int kSubDialogModal = 4;
constexpr std::size_t kTextChars = 1025;
// The change state of a field that a control shows.
constexpr std::uint32_t kFieldShownState = 1;

// The re-binding table: each control bound by page to the field of all objects, of text, of line
// art or of images.
struct Binding {
    std::int16_t pageId;
    std::int16_t controlId;
    // The index is a Group value, so the order here must match that enum.
    FieldId fields[4]; // all, text, line, image
};
// On page 1038 two controls stand for each adjustment, for instance 2263 and 2264 for brightness,
// and both must move to the same field. The row of the sample picture has no fields, as BindGroup
// treats it apart.
constexpr Binding kBindings[] = {
    {1021,
     2258,
     {FieldId::vdmDitherType, FieldId::wdmDitherTypeText, FieldId::wdmDitherTypeLine,
      FieldId::wdmDitherTypeImage}},
    {1021,
     2256,
     {FieldId::vdmColorMatchingMode, FieldId::wdmColorMatchingText, FieldId::wdmColorMatchingLine,
      FieldId::wdmColorMatchingImage}},
    {1021,
     2260,
     {FieldId::vdmColorMode, FieldId::wdmColorModeText, FieldId::wdmColorModeLine,
      FieldId::wdmColorModeImage}},
    {1021,
     2574,
     {FieldId::vdmICMIntent, FieldId::wdmICMIntentText, FieldId::wdmICMIntentLine,
      FieldId::wdmICMIntentImage}},
    {1021,
     2820,
     {FieldId::vdmQualityFuncColorRevision, FieldId::wdmQualityFuncTextColorRevision,
      FieldId::wdmQualityFuncLineColorRevision, FieldId::wdmQualityFuncImageColorRevision}},
    {1038,
     2264,
     {FieldId::vdmBrightness, FieldId::wdmBrightnessText, FieldId::wdmBrightnessLine,
      FieldId::wdmBrightnessImage}},
    {1038,
     2267,
     {FieldId::vdmContrast, FieldId::wdmContrastText, FieldId::wdmContrastLine, FieldId::wdmContrastImage}},
    {1038,
     2270,
     {FieldId::vdmSaturation, FieldId::wdmSaturationText, FieldId::wdmSaturationLine,
      FieldId::wdmSaturationImage}},
    {1038,
     2273,
     {FieldId::vdmColorBalanceR, FieldId::wdmColorBalanceRText, FieldId::wdmColorBalanceRLine,
      FieldId::wdmColorBalanceRImage}},
    {1038,
     2275,
     {FieldId::vdmColorBalanceG, FieldId::wdmColorBalanceGText, FieldId::wdmColorBalanceGLine,
      FieldId::wdmColorBalanceGImage}},
    {1038,
     2277,
     {FieldId::vdmColorBalanceB, FieldId::wdmColorBalanceBText, FieldId::wdmColorBalanceBLine,
      FieldId::wdmColorBalanceBImage}},
    {1038,
     2263,
     {FieldId::vdmBrightness, FieldId::wdmBrightnessText, FieldId::wdmBrightnessLine,
      FieldId::wdmBrightnessImage}},
    {1038,
     2266,
     {FieldId::vdmContrast, FieldId::wdmContrastText, FieldId::wdmContrastLine, FieldId::wdmContrastImage}},
    {1038,
     2269,
     {FieldId::vdmSaturation, FieldId::wdmSaturationText, FieldId::wdmSaturationLine,
      FieldId::wdmSaturationImage}},
    {1038,
     2272,
     {FieldId::vdmColorBalanceR, FieldId::wdmColorBalanceRText, FieldId::wdmColorBalanceRLine,
      FieldId::wdmColorBalanceRImage}},
    {1038,
     2274,
     {FieldId::vdmColorBalanceG, FieldId::wdmColorBalanceGText, FieldId::wdmColorBalanceGLine,
      FieldId::wdmColorBalanceGImage}},
    {1038,
     2276,
     {FieldId::vdmColorBalanceB, FieldId::wdmColorBalanceBText, FieldId::wdmColorBalanceBLine,
      FieldId::wdmColorBalanceBImage}},
    {1038, kSamplePicture, {}},
    {4010,
     2256,
     {FieldId::vdmColorMatchingMode, FieldId::wdmColorMatchingText, FieldId::wdmColorMatchingLine,
      FieldId::wdmColorMatchingImage}},
    {4010,
     2574,
     {FieldId::vdmICMIntent, FieldId::wdmICMIntentText, FieldId::wdmICMIntentLine,
      FieldId::wdmICMIntentImage}},
};
// A row added or removed stops the build until this count is changed with it.
static_assert(std::size(kBindings) == 20);

// The six adjustment fields the sample picture shows, by group (all, text, line, image).
constexpr std::uint16_t kSampleFields[4][6] = {
    {FieldNumber(FieldId::vdmBrightness), FieldNumber(FieldId::vdmContrast),
     FieldNumber(FieldId::vdmSaturation), FieldNumber(FieldId::vdmColorBalanceR),
     FieldNumber(FieldId::vdmColorBalanceG), FieldNumber(FieldId::vdmColorBalanceB)},
    {FieldNumber(FieldId::wdmBrightnessText), FieldNumber(FieldId::wdmContrastText),
     FieldNumber(FieldId::wdmSaturationText), FieldNumber(FieldId::wdmColorBalanceRText),
     FieldNumber(FieldId::wdmColorBalanceGText), FieldNumber(FieldId::wdmColorBalanceBText)},
    {FieldNumber(FieldId::wdmBrightnessLine), FieldNumber(FieldId::wdmContrastLine),
     FieldNumber(FieldId::wdmSaturationLine), FieldNumber(FieldId::wdmColorBalanceRLine),
     FieldNumber(FieldId::wdmColorBalanceGLine), FieldNumber(FieldId::wdmColorBalanceBLine)},
    {FieldNumber(FieldId::wdmBrightnessImage), FieldNumber(FieldId::wdmContrastImage),
     FieldNumber(FieldId::wdmSaturationImage), FieldNumber(FieldId::wdmColorBalanceRImage),
     FieldNumber(FieldId::wdmColorBalanceGImage), FieldNumber(FieldId::wdmColorBalanceBImage)}};
// A sample picture's descriptor: 18 bytes, the six field ids from its fourth word on.
constexpr std::size_t kSampleDescriptorWords = 9;
// Three words stay as they were and the six ids fill words 3 to 8, exactly up to the 9 words of
// the descriptor.
constexpr std::size_t kSampleFieldsAt = 3;

// The values index Binding::fields, kSampleFields and the sample copies. They are one higher than
// vdmAdjustObject, where text is 0, so an object value can't be used as a Group directly.
enum Group : int { kGroupAll = 0, kGroupText = 1, kGroupLine = 2, kGroupImage = 3 };

WORD CommandId(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

WORD Notification(std::uint64_t wparam) {
    return static_cast<WORD>((wparam >> 16) & 0xFFFF);
}

void MarkShown(SettingsContext* context, FieldDescriptor* field) {
    SetFieldChangeState(context, field, kFieldShownState);
}

// The sample picture of a group gets a copy of its descriptor naming the group's six fields.
void BindSample(ControlRecord* control, Group group) {
    // The copies are static because the control keeps a pointer to one after this call. There is
    // one for each group, shared by all contexts, and the words before the ids are refreshed from
    // the descriptor the control has at the moment.
    static std::uint16_t copies[4][kSampleDescriptorWords] = {};
    if (!control->descriptor) {
        return;
    }
    std::uint16_t* copy = copies[group];
    // On a repeated bind to the same group the control already points at this copy, and copying it
    // onto itself is skipped.
    if (control->descriptor != copy) {
        std::copy_n(control->descriptor, kSampleDescriptorWords, copy);
    }
    std::copy_n(kSampleFields[group], 6, copy + kSampleFieldsAt);
    control->descriptor = copy;
}

// Commands 101-103 and 107: every control of the table that exists shows the group's field.
void BindGroup(SettingsContext* context, Group group) {
    // A page or control that is not found is passed over, so the rest of the table is still bound.
    for (const Binding& binding : kBindings) {
        PageRecord* page = FindPageById(context, binding.pageId);
        ControlRecord* control = page ? FindControlById(context, page, binding.controlId) : nullptr;
        if (!control) {
            continue;
        }
        // This test comes before the field lookup because the picture's row holds no field ids; it
        // gets six ids through its descriptor instead.
        if (binding.controlId == kSamplePicture) {
            BindSample(control, group);
            continue;
        }
        control->field = FindField(context, binding.fields[group]);
        MarkShown(context, control->field);
    }
}

// A choice loses its selection (commands 100 and 308).
void ClearChoice(SettingsContext* context, std::int16_t controlId) {
    ControlRecord* control = FindControlById(context, nullptr, controlId);
    if (!control) {
        return;
    }
    // The stored option and the combo box are cleared separately, so a control without a window
    // still loses its value. For CB_SETCURSEL, -1 removes the selection.
    if (control->field) {
        SetFieldOption(context, control->field, static_cast<std::uint64_t>(-1));
    }
    if (control->window) {
        SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

// Command 110: the intent choice shows the intent of the chosen object class when the objects are
// adjusted one by one.
void BindIntent(SettingsContext* context) {
    // The reset goes out before the tests, so it is sent even when the intent's field is left as
    // it is.
    NotifyItemChange(context, kReset);
    ControlRecord* intent = FindControlById(context, nullptr, kIntentChoice);
    if (!intent || GetItemValue(context, FieldId::vdmAdjustMode) == 0) {
        return;
    }
    // Type 0 shows the intent of all objects. Types 1 and 2 follow the chosen object: type 2 with
    // object 1 gives wdmICMIntentLine. With another type or object the function returns and the
    // control keeps its field.
    FieldId field = FieldId::vdmICMIntent;
    const std::uint64_t type = GetItemValue(context, FieldId::vdmICMType);
    if (type == 1 || type == 2) {
        switch (GetItemValue(context, FieldId::vdmAdjustObject)) {
        case 0:
            field = FieldId::wdmICMIntentText;
            break;
        case 1:
            field = FieldId::wdmICMIntentLine;
            break;
        case 2:
            field = FieldId::wdmICMIntentImage;
            break;
        default:
            return;
        }
    } else if (type != 0) {
        return;
    }
    intent->field = FindField(context, field);
    MarkShown(context, intent->field);
}

void RefreshCurrentPage(SettingsContext* context) {
    if (PageRecord* page = FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)))) {
        RefreshPageControls(context, page, 1);
    }
}

// The profile choice's field: its option is 200 + n for user profile n.
void ChooseProfileValue(SettingsContext* context, std::int64_t value) {
    if (ControlRecord* choice = CmmSelectionControl(context); choice && choice->field) {
        SetFieldOption(context, choice->field, static_cast<std::uint64_t>(value));
    }
}

// Command 111: a full list is refused with its message.
void AddProfile(SettingsContext* context) {
    // With a count equal to the limit the add command isn't sent, which the kProfileAddOk case
    // notices by the unchanged count.
    if (CmmProfileCount(context) >= CmmProfileLimit(context)) {
        ShowMessageNum(context, GetActiveWindow(), kMessageProfileListFull,
                       static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
        return;
    }
    RunCmmProfileCommand(context, kCmmCommandAdd);
}

// Command 112: the profile is deleted; a choice left beyond the list goes to its first row.
void DeleteProfile(SettingsContext* context) {
    // The index is read before the deletion, since it is compared with the shrunken count
    // afterwards. With three profiles, deleting number 2 leaves a count of 2 and the choice must
    // move; deleting number 0 leaves the choice's value alone.
    const int deleted = CmmSelectedProfile(context);
    RunCmmProfileCommand(context, kCmmCommandDelete);
    if (deleted >= 0 && deleted >= CmmProfileCount(context)) {
        ControlRecord* choice = CmmSelectionControl(context);
        if (choice && choice->window && SendMessageW(choice->window, CB_GETCOUNT, 0, 0) > 0) {
            ChooseProfileValue(context, SendMessageW(choice->window, CB_GETITEMDATA, 0, 0));
        } else {
            ChooseProfileValue(context, 0);
        }
    }
    RefreshCurrentPage(context);
}

// A quality set's settings loaded; false for a set outside 0-7.
bool LoadQualitySet(SettingsContext* context, int n) {
    // The list gives -1 when no row is selected, so callers can pass its answer unchecked and act
    // on false.
    if (n < 0 || n >= kQualitySets) {
        return false;
    }
    LoadQualitySetOfList(context, n);
    return true;
}

// Command 310: the list of page 1006 follows the user macro.
void QualityListChanged(SettingsContext* context) {
    PageRecord* page = FindPageById(context, kPrintQualityPage);
    // The work is done only while page 1006 is the current page; otherwise neither the list nor
    // the settings are touched.
    if (!page || ContextCurrentPageId(context) != static_cast<std::uint16_t>(kPrintQualityPage)) {
        return;
    }
    const int n = QualitySetOfMacro(GetItemValue(context, FieldId::vdmUserPrintMacro));
    if (n < 0) {
        return;
    }
    if (ControlRecord* list = FindControlById(context, page, kQualitySetList); list && list->window) {
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the page's own handler does not load the set;
        // that is done below, and only while the use of a user set is switched on.
        if (SendMessageW(list->window, LB_GETCURSEL, 0, 0) != n) {
            SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
        }
    }
    if (GetItemOption(context, FieldId::vdmUseUserMacro) == 1) {
        LoadQualitySet(context, n);
    }
    RefreshPageControls(context, page, 1);
}

std::int32_t RunProfileCommand(SettingsContext* context, std::uint16_t command) {
    switch (command) {
    case kCmmCommandAdd:
        AddProfile(context);
        return 1;
    case kCmmCommandDelete:
        DeleteProfile(context);
        return 1;
    case kProfileEditOk:
        RunCmmProfileCommand(context, kCmmCommandEdit);
        RefreshCurrentPage(context);
        return 1;
    case kProfileAddOk: {
        // The count before and after tells whether a profile was really added. If so it is the
        // last one: with three profiles now, its value is the base plus 2. A refused addition
        // leaves the choice alone.
        const int before = CmmProfileCount(context);
        AddProfile(context);
        const int count = CmmProfileCount(context);
        if (count > before) {
            ChooseProfileValue(context, kCmmUserValueBase + count - 1);
        }
        RefreshCurrentPage(context);
        return 1;
    }
    default:
        return RunCmmProfileCommand(context, command);
    }
}

// The focus request of the pages with a name field.
std::int64_t FocusName(const PageRecord* page) {
    // Only pages 1021 and 1033 have a name field here. They answer 1 even when the field's window
    // is missing; other pages answer 0.
    const int id = page->pageId == kUserQualityPage   ? kUserQualityName
                   : page->pageId == kSaveQualityPage ? kSaveQualityName
                                                      : 0;
    if (id == 0) {
        return 0;
    }
    if (HWND item = page->window ? GetDlgItem(page->window, id) : nullptr) {
        SetFocus(item);
    }
    return 1;
}

// Page 4010's profile choice: the model's own options and one row per user profile.
std::int64_t FillProfileChoice(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    HWND combo = control->window;
    if (!combo || !control->field) {
        return 0;
    }
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    const int count = CmmProfileCount(context);
    const int limit = CmmProfileLimit(context);
    for (const UiOption* option = NodeOptionList(control->node); option; option = NextNodeOption(option)) {
        const auto value = static_cast<std::int64_t>(NodeOptionValue(option));
        if (value == 0) {
            break;
        }
        WCHAR text[kTextChars] = {};
        // The user profiles take the values 565 up to 564 + limit. With two profiles, 565 and 566
        // become rows and 567 ends the walk, so options listed after it are not added.
        if (value >= kFirstProfileItem && value < kFirstProfileItem + limit) {
            const int n = static_cast<int>(value - kFirstProfileItem);
            if (n >= count) {
                break;
            }
            // The name can be read only after the profile's fields are loaded, so filling the list
            // overwrites those fields with each profile in turn.
            LoadCmmProfileFields(context, n);
            if (ControlRecord* mode = CmmNameControl(context)) {
                GetFieldText(context, CmmFieldOfControl(context, mode), text, kTextChars);
            }
        } else {
            if (IsOptionDisabled(control->node, static_cast<std::uint16_t>(value), context)) {
                continue;
            }
            ResLoadString(context, static_cast<std::uint32_t>(value), text, kTextChars, 1);
        }
        // The row comes from CB_ADDSTRING and not from a counter, because a sorted combo box may
        // place it elsewhere. A negative row is an error and gets no item data.
        const LRESULT row = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        if (row >= 0) {
            SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(row), static_cast<LPARAM>(value));
        }
    }
    SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
    MarkShown(context, control->field);
    // The value is shown last, once the rows and their item data exist.
    ShowControlValue(context, page, control);
    return 1;
}

// The profile name and file fields of the add and change dialogs emptied.
void EmptyProfileFields(SettingsContext* context) {
    for (ControlRecord* control : {CmmNameControl(context), CmmFileControl(context)}) {
        if (control) {
            SetFieldText(context, CmmFieldOfControl(context, control), u"");
        }
    }
}

// The reference button of the add and change dialogs: the file dialog of page 4003 chooses a
// colour profile while the page's kind says so.
std::int64_t ChooseProfileFile(SettingsContext* context, PageRecord* page) {
    PageRecord* reference = FindPageById(context, kFileReferencePage);
    if (!reference) {
        return 1;
    }
    // The kind is changed in the page's own record, so the old flags must go back as soon as the
    // dialog returns, whatever the answer was.
    const std::uint16_t flags = reference->flags;
    reference->flags =
        static_cast<std::uint16_t>((flags & ~kPageFlagsFileReference) | kPageFlagsProfileReference);
    const INT_PTR chosen = OpenPageSubDialog(context, kSubDialogModal, kFileReferencePage, page->window);
    reference->flags = flags;
    // The chosen profile goes into the profile's file (the file control shows the field of its
    // model entry).
    LPCWSTR path = LastFilePath(context);
    // The path is taken only for the answer 1; after a cancelled dialog the profile's file stays
    // as it was.
    if (ControlRecord* file = CmmFileControl(context); chosen == 1 && path && file) {
        SetFieldText(context, CmmFieldOfControl(context, file), path);
        if (HWND edit = page->window ? GetDlgItem(page->window, kFileControl) : nullptr) {
            SetWindowTextW(edit, path);
        }
    }
    RefreshPageControls(context, page, 1);
    return 1;
}

// The icons of the quality sets (the disabled list's from kFirstDisabledIcon).
constexpr std::uint32_t kFirstSetIcon = 6137;
// The row number is added to either base: row 2 uses icon 6139, or 6154 when the list is disabled.
constexpr std::uint32_t kFirstDisabledIcon = 6152;
constexpr LONG kIconMargin = 10;

// The name of the quality set stored under the key that the string of the row's item data holds;
// the settings are put back afterwards.
std::u16string QualitySetName(SettingsContext* context, ULONG_PTR itemData) {
    WCHAR key[kTextChars] = {};
    // This return comes before PushUndo, so there is nothing to pop for a row whose string is
    // missing.
    if (ResLoadString(context, static_cast<std::uint32_t>(itemData), key, kTextChars, 0) <= 0) {
        return {};
    }
    // Loading the set overwrites the current settings just to read its name. PushUndo and PopUndo
    // enclose the load, and the name is copied out before the pop; without the pair, drawing a row
    // would leave its set loaded.
    PushUndo(context);
    LoadQualitySetEntry(context, key);
    WCHAR name[kTextChars] = {};
    GetFieldText(context, FieldId::wdmUserSetName, name, kTextChars);
    PopUndo(context, 1);
    return name;
}

// A row of the quality-set list: its ground, the set's icon and its name.
std::int64_t DrawQualitySetRow(SettingsContext* context, PageRecord* page, ControlRecord* control,
                               const DRAWITEMSTRUCT* item) {
    // An empty list box asks for row -1, which is far above 7 as an unsigned number, so it is
    // stopped here. A focus change alone draws nothing and answers 0; a refused drawing request
    // answers 1.
    if (!item || !item->hDC || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) ||
        item->itemID >= static_cast<UINT>(kQualitySets)) {
        return item && (item->itemAction & ODA_FOCUS) ? 0 : 1;
    }
    const bool disabled = control->window && !IsWindowEnabled(control->window);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    // Disabled is tested before selected, so the selected row of a disabled list has no highlight;
    // the text colour below follows the same order.
    const int ground = disabled ? COLOR_BTNFACE : selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    if (HBRUSH brush = CreateSolidBrush(GetSysColor(ground))) {
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
    }
    const LONG rowHeight = item->rcItem.bottom - item->rcItem.top;
    // The icon's area is as wide as the row is high plus 10, and the name starts at its right
    // edge: a row 20 high with its left at 0 has its name from 30.
    const RECT icon{item->rcItem.left, item->rcItem.top, item->rcItem.left + rowHeight + kIconMargin,
                    item->rcItem.bottom};
    DrawIllustrationLayer(context, page, control, item->hDC, icon, icon.left, icon.top,
                          BitmapName{(disabled ? kFirstDisabledIcon : kFirstSetIcon) + item->itemID, nullptr},
                          0, false);
    const std::u16string name = QualitySetName(context, item->itemData);
    const COLORREF text = GetSysColor(disabled   ? COLOR_GRAYTEXT
                                      : selected ? COLOR_HIGHLIGHTTEXT
                                                 : COLOR_MENUTEXT);
    // The device context belongs to the list box, so its text colour and background mode are put
    // back after drawing.
    const COLORREF oldText = SetTextColor(item->hDC, text);
    const int oldMode = SetBkMode(item->hDC, TRANSPARENT);
    RECT area{icon.right, item->rcItem.top, item->rcItem.right, item->rcItem.bottom};
    DrawTextW(item->hDC, name.c_str(), static_cast<int>(name.size()), &area,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(item->hDC, oldText);
    SetBkMode(item->hDC, oldMode);
    // DrawFocusRect inverts the pixels, so it comes last, over a freshly painted row; drawing it
    // twice would remove it.
    if (item->itemState & ODS_FOCUS) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
    return 1;
}

// The print-quality page: the use of a quality set, the list of the sets and the save button.
std::int64_t PrintQualityMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (message == WM_DRAWITEM && control->controlId == kQualitySetList) {
        return DrawQualitySetRow(context, page, control, reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    }
    if (message != WM_COMMAND || CommandId(wparam) != static_cast<WORD>(control->controlId)) {
        return 0;
    }
    HWND listWindow = nullptr;
    if (ControlRecord* list = FindControlById(context, page, kQualitySetList)) {
        listWindow = list->window;
    }
    // A missing list window and a list without a selection both give -1, which LoadQualitySet
    // refuses.
    const auto selectedSet = [listWindow]() {
        return listWindow ? static_cast<int>(SendMessageW(listWindow, LB_GETCURSEL, 0, 0)) : -1;
    };
    switch (control->controlId) {
    case kUseQualitySet: {
        if (Notification(wparam) != BN_CLICKED || !control->window) {
            return 0;
        }
        const bool checked = SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
        const bool on = GetItemOption(context, FieldId::vdmUseUserMacro) == 1;
        // When the box agrees with the stored option nothing has changed, and the message is left
        // unhandled.
        if (checked == on) {
            return 0;
        }
        if (checked) {
            LoadQualitySet(context, selectedSet());
        } else {
            // Switching the set off goes back to the chosen print mode by applying the rules of
            // its radio button. Option 2127 uses button 2127; an option outside the three uses
            // button 2122.
            const auto mode = static_cast<std::int16_t>(GetItemOption(context, FieldId::vdmPrintMacro));
            const std::int16_t radio =
                std::find(std::begin(kOtherModes), std::end(kOtherModes), mode) != std::end(kOtherModes)
                    ? mode
                    : kStandardMode;
            if (ControlRecord* button = FindControlById(context, page, radio)) {
                ApplyDependentRules(context, page, button->node, button->action);
            }
        }
        ReadControlValue(context, page, control, wparam, lparam);
        SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
        return 1;
    }
    case kQualitySetList: {
        if (Notification(wparam) != LBN_SELCHANGE) {
            return 0;
        }
        const int n = selectedSet();
        if (!LoadQualitySet(context, n)) {
            return 1;
        }
        // Row 3 becomes option 138. The field is set first, then the change is announced, and the
        // rules that depend on the list run after that.
        const auto option = static_cast<std::uint32_t>(kFirstQualityOption + static_cast<std::uint64_t>(n));
        if (control->field) {
            SetFieldOption(context, control->field, option);
        }
        ControlValueChanged(context, page, control, option, 0);
        ApplyDependentRules(context, page, control->node, control->action);
        SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
        return 1;
    }
    case kSaveQualityButton: {
        if (Notification(wparam) != BN_CLICKED) {
            return 0;
        }
        if (!LoadQualitySet(context, selectedSet())) {
            return 1;
        }
        ReadControlValue(context, page, control, wparam, lparam);
        if (SheetApplied(context) == 0) {
            return 1;
        }
        NotifyItemChange(context, 1);
        // The type is read after the button has been handled and it decides where the set is
        // saved, so this may be another set than the selected one. Type 6139 gives set 2 and list
        // option 137.
        const std::uint64_t type = GetItemOption(context, FieldId::wdmUserSetType);
        // Only a type naming one of the eight sets is saved.
        if (type < kFirstQualityType || type >= kFirstQualityType + kQualitySets) {
            return 1;
        }
        const int n = static_cast<int>(type - kFirstQualityType);
        // The list shows the saved set as its selected row too, not only as its option.
        if (ControlRecord* list = FindControlById(context, page, kQualitySetList); list && list->field) {
            SetFieldOption(context, list->field, kFirstQualityOption + static_cast<std::uint64_t>(n));
        }
        SaveQualitySetByIndex(context, n);
        if (listWindow) {
            // The set's name is read from the store while a row is drawn, so the list has to be
            // repainted to show a new name.
            SendMessageW(listWindow, LB_SETCURSEL, static_cast<WPARAM>(n), 0);
            InvalidateRect(listWindow, nullptr, TRUE);
        }
        return 1;
    }
    default:
        return 0;
    }
}

SettingsContext* HookContext(HWND window) {
    // The slot is 0 until a context is stored in it, so the result can be null and the hook tests
    // for that.
    return reinterpret_cast<SettingsContext*>(GetWindowLongPtrW(window, DWLP_USER));
}

std::u16string DialogText(HWND window, int id) {
    WCHAR text[kTextChars] = {};
    GetDlgItemTextW(window, id, text, static_cast<int>(kTextChars));
    return text;
}

} // namespace

int QualitySetOfMacro(std::uint64_t macro) {
    // Macro 32 gives set 0, 39 gives set 7, and 31 or 40 give -1. The range is tested before the
    // subtraction, so the unsigned value can't wrap.
    return macro >= kFirstQualityMacro && macro < kFirstQualityMacro + kQualitySets
               ? static_cast<int>(macro - kFirstQualityMacro)
               : -1;
}

std::int32_t RunColorQualityUiCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (!context) {
        return 0;
    }
    // A command with a case in this switch answers 1 even if it found nothing to change; 0 is left
    // for a null context and for commands that no part of this function takes.
    switch (command) {
    case kReset:
        ClearChoice(context, kModeChoice);
        return 1;
    case kResetDensityType:
        ClearChoice(context, kDensityTypeChoice);
        return 1;
    case kBindText:
        BindGroup(context, kGroupText);
        return 1;
    case kBindLine:
        BindGroup(context, kGroupLine);
        return 1;
    case kBindImage:
        BindGroup(context, kGroupImage);
        return 1;
    case kBindAll:
        BindGroup(context, kGroupAll);
        return 1;
    case kRebindText:
    case kRebindLine:
    case kRebindImage:
    case kRebindAll: {
        // Command 105 becomes 102, and 108 becomes 107.
        const std::uint16_t bind = command == kRebindAll ? kBindAll : static_cast<std::uint16_t>(command - 3);
        // The order matters: BindGroup also binds the intent control 2574, so the intent command
        // comes last and has the final word on its field.
        NotifyItemChange(context, bind);
        NotifyItemChange(context, kReset);
        NotifyItemChange(context, kBindIntent);
        return 1;
    }
    case kBindObject: {
        const std::uint64_t object = GetItemValue(context, FieldId::vdmAdjustObject);
        // Objects 0, 1 and 2 give commands 104, 105 and 106. Another value leaves the groups as
        // they are, but the intent command is sent in either case.
        if (object <= 2) {
            NotifyItemChange(context, static_cast<std::uint16_t>(kRebindText + object));
        }
        NotifyItemChange(context, kBindIntent);
        return 1;
    }
    case kBindIntent:
        BindIntent(context);
        return 1;
    case kQualityListChanged:
        QualityListChanged(context);
        return 1;
    case kQualityDefaultName: {
        const int n = SelectedUserMacroSet(context);
        if (n >= 0 && n < kQualitySets) {
            LoadQualitySetByIndex(context, n);
        }
        return 1;
    }
    case kQualityWriteFile: {
        const int n = QualitySetOfMacro(GetItemValue(context, FieldId::vdmUserPrintMacro));
        // The set is written only while user sets are in use and the macro names one of the eight;
        // otherwise nothing is saved and the answer is still 1.
        if (GetItemOption(context, FieldId::vdmUseUserMacro) == 1 && n >= 0) {
            SaveQualitySetByIndex(context, n);
        }
        return 1;
    }
    default:
        break;
    }
    if (command >= kCmmCommandAdd && command <= kLastProfileCommand) {
        return RunProfileCommand(context, command);
    }
    return 0;
}

std::int64_t HandleColorQualityPageMessage(SettingsContext* context, const PageRecord* page,
                                           const ControlRecord* control, std::uint32_t message,
                                           std::uint64_t wparam, std::int64_t lparam, void*) {
    if (!context || !page) {
        return 0;
    }
    auto* ownPage = const_cast<PageRecord*>(page);
    auto* ownControl = const_cast<ControlRecord*>(control);
    // The focus request is answered before the switch because page 1033 has no case there. A null
    // control means that the message is for the page itself.
    if (!control && message == kFocusRequestMessage) {
        return FocusName(page);
    }
    switch (page->pageId) {
    case kUserQualityPage:
        if (!control && message == WM_INITDIALOG) {
            const std::uint64_t mode = GetItemValue(context, FieldId::vdmAdjustMode);
            const std::uint64_t object = GetItemValue(context, FieldId::vdmAdjustObject);
            // Mode 0 binds the controls to the fields of all objects, mode 1 to those of the
            // chosen object. Other values change nothing, and the answer stays 0 throughout.
            if (mode == 0) {
                NotifyItemChange(context, kRebindAll);
            } else if (mode == 1 && object <= 2) {
                NotifyItemChange(context, static_cast<std::uint16_t>(kRebindText + object));
            }
        }
        return 0;
    case kDensityPage:
        if (!control && message == WM_INITDIALOG) {
            NotifyItemChange(context, kResetDensityType);
        }
        return 0;
    case kProfileChoicePage:
        if (!control || control->controlId != kProfileChoice) {
            return 0;
        }
        if (message == WM_INITDIALOG) {
            return control->field ? FillProfileChoice(context, ownPage, ownControl) : 0;
        }
        if (message == WM_COMMAND && CommandId(wparam) == static_cast<WORD>(kProfileChoice) &&
            Notification(wparam) == CBN_SELCHANGE) {
            // The control's new value is read first and the selected profile is asked for
            // afterwards. A negative index stands for no user profile and empties the name and
            // file fields, so they don't keep those of an earlier choice.
            ReadControlValue(context, ownPage, ownControl, wparam, lparam);
            const int n = CmmSelectedProfile(context);
            if (n >= 0) {
                LoadCmmProfileFields(context, n);
            } else {
                EmptyProfileFields(context);
            }
            return 1;
        }
        return 0;
    case kAddProfilePage:
    case kChangeProfilePage:
        if (!control) {
            // The first message for the page itself that finds the flag empties the fields and
            // clears the flag. If the flag stayed, each later page message would wipe out what the
            // user has typed.
            if (ChangeFlags(context) & kFlagEmptyProfile) {
                EmptyProfileFields(context);
                ClearChangeFlags(context, kFlagEmptyProfile);
            }
            return 0;
        }
        if (control->controlId == kReferenceButton && message == WM_COMMAND &&
            CommandId(wparam) == static_cast<WORD>(kReferenceButton) && Notification(wparam) == BN_CLICKED) {
            return ChooseProfileFile(context, ownPage);
        }
        return 0;
    case kPrintQualityPage:
        return control ? PrintQualityMessage(context, ownPage, ownControl, message, wparam, lparam) : 0;
    default:
        return 0;
    }
}

UINT_PTR ColorProfileOpenHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        BeginFileDialogHook(window, lParam);
        return 1;
    }
    // Answering 1 keeps the dialog from handling a message itself, so help requests end here; 0
    // leaves the message to the dialog.
    if (message == WM_HELP || message == WM_CONTEXTMENU) {
        return 1;
    }
    SettingsContext* context = HookContext(window);
    if (message != WM_COMMAND || !context) {
        return 0;
    }
    switch (LOWORD(wParam)) {
    case IDOK: {
        ResetApplyState(context, message, wParam, lParam, 0);
        const std::u16string name = DialogText(window, kFileNameEdit);
        // An empty name or a wildcard does not name a file, so it goes on to the dialog without
        // the header check.
        if (name.empty() || name.find_first_of(u"*?") != std::u16string::npos) {
            return 0;
        }
        // The check opens the file itself, so it gets the full path and not the name as typed.
        const std::u16string path = FileDialogFullPath(window, name);
        if (!CheckColorProfileHeader(path.c_str())) {
            ShowMessageNum(context, window, kMessageNotAProfile,
                           static_cast<std::uint16_t>(MB_ICONWARNING | MB_OK), 0);
            // The OK command is swallowed, so the dialog stays open for another choice and the
            // result is not set.
            return 1;
        }
        // The edit field gets the path that was checked, so the dialog goes on with the same file.
        SetDlgItemTextW(window, kFileNameEdit, path.c_str());
        SetSubDialogResult(context, 1);
        SetSheetApplied(context, 1);
        return 0;
    }
    case IDCANCEL:
        ResetApplyState(context, message, wParam, lParam, 0);
        SetSubDialogResult(context, 0);
        return 0;
    case kFileTypeCombo:
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            PageRecord* page =
                FindPageById(context, static_cast<std::int16_t>(ContextCurrentPageId(context)));
            // The new filter goes into the name field and an OK command is sent, which comes back
            // to this hook. A filter with a wildcard passes the IDOK case without the profile
            // check.
            SetDlgItemTextW(window, kFileNameEdit, FileFilterOfPage(page, window));
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, IDOK)));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

void InstallColorQualityUi() {
    // Both registrations lead to the same header check, one through the dialog hook and one
    // directly.
    SetColorProfileDialogHook(ColorProfileOpenHook);
    SetCmmProfileFileCheck(CheckColorProfileHeader);
}

} // namespace gryn::ui
