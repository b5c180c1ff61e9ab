// The options page: the installable options drawn with their check pictures and set with one click
// (with the settings each forces on or off), the tray table filled from the trays the rules allow,
// and the editing controls of the selected tray, which write that tray's settings.
#include "features/option_icons/option_icon_page.h"

#include "contexts/field_access.h"
#include "sheets/changes/page_refresh.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/drawing/illustration.h"
#include "settings/core/public/locale.h"
#include "settings/engine/ui.h"
#include "names/feature_event_codes.h"
#include "ui/commctrl.h"
#include "ui/prsht.h"
#include "ui/winpaint.h"
#include "ui/winuser.h"

#include <algorithm>
#include <array>
#include <string>

namespace gryn::ui {
namespace {

// The page's controls.
constexpr std::int16_t kOptionList = 2164;
constexpr std::int16_t kTrayList = 2166;
constexpr std::int16_t kPaperChoice = 2168;
constexpr std::int16_t kMediaChoice = 2170;
// The two radio buttons share one field, reached through the portrait button, and that field holds
// the control id of the chosen button. These two numbers are therefore stored values as well as
// ids.
constexpr std::int16_t kPortraitRadio = 2173;
constexpr std::int16_t kLandscapeRadio = 2175;
constexpr std::int16_t kTrayLockCheck = 2551;
constexpr std::int16_t kDefaultsButton = 2176;

// The check pictures of an option: not installed, installed, and both grayed; the orientation
// pictures; the titles of the tray table's columns.
constexpr std::uint32_t kPictureOff = 7001;
constexpr std::uint32_t kPictureOffGrayed = 7002;
constexpr std::uint32_t kPictureOn = 7003;
constexpr std::uint32_t kPictureOnGrayed = 7004;
constexpr std::uint32_t kPicturePortrait = 6193;
constexpr std::uint32_t kPictureLandscape = 6194;
constexpr std::uint32_t kFirstColumnTitle = 6001;
// Titles are loaded from consecutive string ids, 6001 to 6004. DrawTrayItem draws columns 0 to 3
// by number, so a change here needs a matching change there.
constexpr int kColumnCount = 4;

// The characters of an option's or a tray's name, and of a column's title.
constexpr std::size_t kNameChars = 1025;
// The read of a control after a click on the option list: a command of its own (high word 1).
constexpr WPARAM kReadAfterClick = 0x10000;
// The flag that asks the page refresh to treat every field as changed.
constexpr int kRefreshAll = 1;

// ---- The option table.

// Short names of the finisher and output-tray settings of the lists below.
constexpr FieldId kOutside = FieldId::vdmOutputOptionTypeOutside;
constexpr FieldId kFin2000 = FieldId::vdmOutputOptionTypeFin2000;
constexpr FieldId kFin2000NA = FieldId::vdmOutputOptionTypeFin2000NA;
constexpr FieldId kFin2000EU = FieldId::vdmOutputOptionTypeFin2000EU;
constexpr FieldId kFin2000NE = FieldId::vdmOutputOptionTypeFin2000NE;
constexpr FieldId kFin2000NoPunch = FieldId::vdmOutputOptionTypeFin2000NoPunch;
constexpr FieldId kFinBF = FieldId::vdmOutputOptionTypeFinBF;
constexpr FieldId kMailbox1 = FieldId::vdmOutputOptionTypeMailbox1;
constexpr FieldId kOption15 = FieldId::vdmOutputOptionType15;
constexpr FieldId kMemoryType = FieldId::vdmMemoryType;
constexpr FieldId kPrinterMemory = FieldId::vdmPrinterMemory;

// The telephone lines are never offered: field 0 reads as option 0.
constexpr OptionFieldValue kNeverOffered[] = {{kNoField, 0}};

// Installing kFin2000 forces the duplex unit on (see kInstallFin2000), so removing the duplex unit
// has to take kFin2000 off again; otherwise the finisher would stay installed without the unit it
// needs.
constexpr OptionFieldValue kRemoveDuplex[] = {{kFin2000, 0}, {kNoField, 0}};
// Each install list switches off the options that cannot stay beside the new one. A list never
// names its own option: it is applied after the option's own settings are written and would undo
// them. It ends at kNoField.
constexpr OptionFieldValue kInstallOutside[] = {{kFin2000, 0},   {kFin2000NA, 0},      {kFin2000EU, 0},
                                                {kFin2000NE, 0}, {kFin2000NoPunch, 0}, {kFinBF, 0},
                                                {kMailbox1, 0},  {kOption15, 0},       {kNoField, 0}};
constexpr OptionFieldValue kInstallFinBF[] = {{kOutside, 0},   {kFin2000, 0},   {kFin2000NA, 0},
                                              {kFin2000EU, 0}, {kFin2000NE, 0}, {kFin2000NoPunch, 0},
                                              {kMailbox1, 0},  {kOption15, 0},  {kNoField, 0}};
// The one install list that also switches something on, the duplex unit. It leaves kMailbox1
// alone, as do the lists of the other kFin2000 variants, while the lists of kOutside, kFinBF and
// kOption15 clear it.
constexpr OptionFieldValue kInstallFin2000[] = {
    {kOutside, 0},        {kFin2000NA, 0}, {kFin2000EU, 0}, {kFin2000NE, 0},
    {kFin2000NoPunch, 0}, {kFinBF, 0},     {kOption15, 0},  {FieldId::vdmSourceOptionTypeDuplex, 1},
    {kNoField, 0}};
constexpr OptionFieldValue kInstallFin2000NA[] = {{kOutside, 0},   {kFin2000, 0},        {kFin2000EU, 0},
                                                  {kFin2000NE, 0}, {kFin2000NoPunch, 0}, {kFinBF, 0},
                                                  {kOption15, 0},  {kNoField, 0}};
constexpr OptionFieldValue kInstallFin2000EU[] = {{kOutside, 0},   {kFin2000, 0},        {kFin2000NA, 0},
                                                  {kFin2000NE, 0}, {kFin2000NoPunch, 0}, {kFinBF, 0},
                                                  {kOption15, 0},  {kNoField, 0}};
constexpr OptionFieldValue kInstallFin2000NE[] = {{kOutside, 0},   {kFin2000, 0},        {kFin2000NA, 0},
                                                  {kFin2000EU, 0}, {kFin2000NoPunch, 0}, {kFinBF, 0},
                                                  {kOption15, 0},  {kNoField, 0}};
constexpr OptionFieldValue kInstallFin2000NoPunch[] = {{kOutside, 0},   {kFin2000, 0},   {kFin2000NA, 0},
                                                       {kFin2000EU, 0}, {kFin2000NE, 0}, {kFinBF, 0},
                                                       {kOption15, 0},  {kNoField, 0}};
constexpr OptionFieldValue kInstallOption15[] = {{kMailbox1, 0},  {kFin2000, 0},   {kFin2000NA, 0},
                                                 {kFin2000EU, 0}, {kFin2000NE, 0}, {kFin2000NoPunch, 0},
                                                 {kFinBF, 0},     {kOutside, 0},   {kNoField, 0}};
// The 64 MB memory by its option (its stored value is 64): the table speaks in options, and the
// stored value would never read back as installed.
constexpr std::int32_t kMemory64 = 603;
// A removed memory option leaves the printer with its standard memory. The memory settings are
// numbers, not switches: "1 - value" would leave them on a value of no option, so every memory
// entry, the four of the memory type included, sets them back here.
constexpr OptionFieldValue kRemoveMemory[] = {{kMemoryType, 1}, {kPrinterMemory, 617}, {kNoField, 0}};

constexpr std::uint32_t kNo = 0;
constexpr std::uint32_t kYes = 1;

// The id that starts a row is both the item data of the option's line in the list box and the
// string id of its name. Several rows may describe one setting: 277 and 855 both stand for
// kFin2000, so installing either shows both as installed. Row 272 alone has both closing flags
// set, so a click on it refills the tray list as well as redrawing the options. The row with id 0
// ends the table for every loop over it.
constexpr OptionIconEntry kOptionIcons[] = {
    {146, FieldId::vdmSourceOptionTypeDuplex, 1, kNoField, 0, nullptr, nullptr, nullptr, kRemoveDuplex, kNo,
     kYes},
    {145, FieldId::vdmOutputOptionTypeHDD, 1, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kNo, kYes},
    {272, FieldId::vdmSourceOptionTypeManual, 1, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kYes, kYes},
    {333, FieldId::vdmOutputOptionTypeUpperBin, 1, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kNo,
     kYes},
    {275, kOutside, 1, kNoField, 0, nullptr, nullptr, kInstallOutside, nullptr, kNo, kYes},
    {278, kFinBF, 1, kNoField, 0, nullptr, nullptr, kInstallFinBF, nullptr, kNo, kYes},
    {277, kFin2000, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000, nullptr, kNo, kYes},
    {382, kFin2000NA, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000NA, nullptr, kNo, kYes},
    {383, kFin2000EU, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000EU, nullptr, kNo, kYes},
    {384, kFin2000NE, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000NE, nullptr, kNo, kYes},
    {411, kFin2000NoPunch, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000NoPunch, nullptr, kNo, kYes},
    {280, kMemoryType, 0, kPrinterMemory, kMemory64, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {281, kMemoryType, 1, kPrinterMemory, kMemory64, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {282, kMemoryType, 0, kPrinterMemory, 607, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {283, kMemoryType, 1, kPrinterMemory, 607, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {284, FieldId::vdmOutputOptionTypeRemote, 1, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kNo, kYes},
    {285, FieldId::vdmOutputOptionTypeTelLine4, 1, kNoField, 0, kNeverOffered, nullptr, nullptr, nullptr, kNo,
     kYes},
    {286, FieldId::vdmOutputOptionTypeTelLine31, 1, kNoField, 0, kNeverOffered, nullptr, nullptr, nullptr,
     kNo, kYes},
    {287, FieldId::vdmOutputOptionTypeTelLine32, 1, kNoField, 0, kNeverOffered, nullptr, nullptr, nullptr,
     kNo, kYes},
    {288, FieldId::vdmOutputOptionTypeTelLine33, 1, kNoField, 0, kNeverOffered, nullptr, nullptr, nullptr,
     kNo, kYes},
    {415, kOption15, 1, kNoField, 0, nullptr, nullptr, kInstallOption15, nullptr, kNo, kYes},
    {354, kPrinterMemory, 607, kNoField, 0, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {356, kPrinterMemory, 609, kNoField, 0, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {360, kPrinterMemory, 611, kNoField, 0, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {855, kFin2000, 1, kNoField, 0, nullptr, nullptr, kInstallFin2000, nullptr, kNo, kYes},
    {868, FieldId::vdmOutputOption2TypeRedTonerUnit, 1, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kNo,
     kYes},
    {617, kPrinterMemory, 617, kNoField, 0, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {619, kPrinterMemory, 619, kNoField, 0, nullptr, nullptr, nullptr, kRemoveMemory, kNo, kYes},
    {0, kNoField, 0, kNoField, 0, nullptr, nullptr, nullptr, nullptr, kNo, kNo},
};

// Compares option numbers, not stored values, so the values in the table must be options too.
bool Holds(const SettingsContext* context, FieldId field, std::int32_t value) {
    return static_cast<std::int32_t>(GetItemOption(context, field)) == value;
}

void Write(SettingsContext* context, FieldId field, std::int32_t value) {
    // The step through 32 unsigned bits keeps a negative number from being sign-extended: -606 is
    // passed as 0xFFFFFDA2, not as a value with all the upper 32 bits set.
    SetItemOption(context, field, static_cast<std::uint64_t>(static_cast<std::uint32_t>(value)));
}

// Writes the pairs in order up to the kNoField pair. A null list is an empty one, so rows that
// force nothing need no list.
void ApplyList(SettingsContext* context, const OptionFieldValue* list) {
    for (; list && list->field != kNoField; ++list) {
        Write(context, list->field, list->value);
    }
}

bool IsGrayed(const SettingsContext* context, const OptionIconEntry& entry) {
    // Only the first pair is tested, and kNoField does not end the list here as it does in
    // ApplyList. kNeverOffered depends on this: its single pair is {kNoField, 0}, which holds all
    // the time.
    return entry.disabledWhen && Holds(context, entry.disabledWhen->field, entry.disabledWhen->value);
}

// Writes the row's own settings only. The settings the option forces on other options are left to
// the caller, which applies switchOn afterwards.
void Install(SettingsContext* context, const OptionIconEntry& entry) {
    Write(context, entry.settingA, entry.valueA);
    if (entry.settingB != kNoField) {
        Write(context, entry.settingB, entry.valueB);
    }
}

// ---- Controls and their state.

WORD LowWord(std::uint64_t wparam) {
    return static_cast<WORD>(wparam & 0xFFFF);
}

// In WM_COMMAND the high word is the notification code and the low word the control id; WM_NOTIFY
// also carries the control id in its low word.
WORD HighWord(std::uint64_t wparam) {
    return static_cast<WORD>((wparam >> 16) & 0xFFFF);
}

bool IsDisabled(const ControlRecord* control) {
    // Any one of the access bits is enough to count as disabled.
    return (control->state & kAccessBits) != 0;
}

ControlRecord* PageControl(SettingsContext* context, PageRecord* page, std::int16_t id) {
    return FindControlById(context, page, id);
}

HWND WindowOf(SettingsContext* context, PageRecord* page, std::int16_t id) {
    ControlRecord* control = PageControl(context, page, id);
    return control ? control->window : nullptr;
}

// Asks for a repaint and changes no setting. A control that is missing from the page or has no
// window yet is passed over.
void Invalidate(SettingsContext* context, PageRecord* page, std::int16_t id) {
    if (HWND window = WindowOf(context, page, id)) {
        InvalidateRect(window, nullptr, TRUE);
    }
}

void MarkSheetChanged(PageRecord* page) {
    if (page->window) {
        // The property sheet is the parent of the page's window. PSM_CHANGED tells it which page
        // has unsaved changes, which enables its Apply button.
        SendMessageW(GetParent(page->window), PSM_CHANGED, reinterpret_cast<WPARAM>(page->window), 0);
    }
}

// Null both for a missing control and for one without a field; callers skip the setting in either
// case.
FieldDescriptor* FieldOf(SettingsContext* context, PageRecord* page, std::int16_t id) {
    ControlRecord* control = PageControl(context, page, id);
    return control ? control->field : nullptr;
}

// ---- Trays.

// The settings of a tray kept at fixed distances from the tray's index.
enum class TraySetting { kAvailable, kOrientation, kPaper, kMedia, kLock };

FieldId TrayField(TraySetting setting, std::int32_t tray) {
    // An index outside the tray settings yields kNoField, which makes TrayValue return 0 and
    // SetTrayValue write nothing. Without this check the offset would land on some unrelated
    // setting.
    if (tray < 0 || tray >= kOptionTrayCount) {
        return kNoField;
    }
    // The array follows the order of TraySetting, and the fields of one setting must have
    // consecutive ids. For example, kPaper with tray index 2 gives the field two places after
    // vdmTray1Paper, which itself belongs to index 0.
    constexpr std::array<FieldId, 5> kFirst = {FieldId::vdmTrayField0, FieldId::vdmTrayOrient0,
                                               FieldId::vdmTray1Paper, FieldId::vdmTray1Media,
                                               FieldId::vdmTrayLock0};
    return FieldIdAfter(kFirst[static_cast<std::size_t>(setting)], static_cast<unsigned>(tray));
}

// The tray index of the source the tray list holds as its current one.
std::int32_t CurrentTray(SettingsContext* context, ControlRecord* trayList) {
    return LookupChapterTrayCode(static_cast<std::uint32_t>(FieldGetByItem(context, trayList)));
}

// The value a tray setting stores, and a write of it: the editing controls' fields store the same
// values as the tray's fields (their value maps tell the options of both).
std::uint64_t TrayValue(SettingsContext* context, TraySetting setting, std::int32_t tray) {
    const FieldId field = TrayField(setting, tray);
    return field == kNoField ? 0 : GetItemValue(context, field);
}

void SetTrayValue(SettingsContext* context, TraySetting setting, std::int32_t tray, std::uint64_t value) {
    if (const FieldId field = TrayField(setting, tray); field != kNoField) {
        SetItemValue(context, field, value);
    }
}

// The value a control's field stores.
std::uint64_t StoredValue(SettingsContext* context, const FieldDescriptor* field) {
    // A field is read as an option number, while the tray settings are written as stored values;
    // the field's value map turns the one into the other.
    return MapOptionToValue(context, field, GetFieldOption(context, field));
}

void ShowControl(SettingsContext* context, PageRecord* page, std::int16_t id) {
    if (ControlRecord* control = PageControl(context, page, id)) {
        ShowControlValue(context, page, control);
    }
}

// The editing controls take the settings of the tray.
void LoadTraySettings(SettingsContext* context, PageRecord* page, std::int32_t tray) {
    // Data flows from the tray's settings into the fields of the editing controls, the reverse of
    // EditTray. A control that is not on the page is left out. All fields are set before any
    // control is shown, so the page never displays a mix of two trays.
    if (FieldDescriptor* paper = FieldOf(context, page, kPaperChoice)) {
        SetFieldValue(context, paper, TrayValue(context, TraySetting::kPaper, tray));
    }
    if (FieldDescriptor* media = FieldOf(context, page, kMediaChoice)) {
        SetFieldValue(context, media, TrayValue(context, TraySetting::kMedia, tray));
    }
    if (ControlRecord* radio = PageControl(context, page, kPortraitRadio)) {
        // The tray stores 0 for portrait and anything else for landscape, while the radio field
        // wants a control id: 0 becomes 2173, 1 becomes 2175.
        const bool portrait = TrayValue(context, TraySetting::kOrientation, tray) == 0;
        FieldSetByItem(context, radio,
                       static_cast<std::uint64_t>(portrait ? kPortraitRadio : kLandscapeRadio));
    }
    if (FieldDescriptor* lock = FieldOf(context, page, kTrayLockCheck)) {
        SetFieldValue(context, lock, TrayValue(context, TraySetting::kLock, tray));
    }
    for (std::int16_t id : {kPaperChoice, kMediaChoice, kPortraitRadio, kLandscapeRadio, kTrayLockCheck}) {
        ShowControl(context, page, id);
    }
}

std::u16string LoadName(SettingsContext* context, std::uint32_t id) {
    std::u16string name(kNameChars, u'\0');
    ResLoadString(context, id, name.data(), kNameChars, 1);
    // Cuts the buffer at the first terminator. Without this the string would keep its full 1025
    // characters, zeros included.
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    return name;
}

// Fills the tray list from the sources its node offers: a source the rules disable is not listed
// and its tray marked unavailable, the others listed and marked available, the first of them
// current and selected. A source whose tray index lies beyond the tray settings is not listed and
// writes nothing: its fields would be other settings.
std::int64_t FillTrayList(SettingsContext* context, PageRecord* page, ControlRecord* list) {
    HWND window = list->window;
    const EnginePageState* state = ContextPageState(context);
    // A list that already has rows is left as it is, so a refill has to empty it first, as
    // RebuildTrayList does. Nothing is filled during a page refresh either. The message still
    // counts as handled.
    if (!window || SendMessageW(window, LVM_GETITEMCOUNT, 0, 0) > 0 || (state && state->refreshBusy)) {
        return 1;
    }
    // A width of 0 for the first column means that no columns exist yet. Deleting the rows keeps
    // the columns, so they are made on the first fill only.
    if (SendMessageW(window, LVM_GETCOLUMNWIDTH, 0, 0) == 0) {
        RECT client{};
        GetClientRect(window, &client);
        for (int column = 0; column < kColumnCount; ++column) {
            std::u16string title = LoadName(context, kFirstColumnTitle + static_cast<std::uint32_t>(column));
            LVCOLUMNW made{};
            made.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
            // Equal shares of the client width, rounded down: 403 pixels give four columns of 100
            // and leave 3 unused.
            made.cx = (client.right - client.left) / kColumnCount;
            made.pszText = title.data();
            made.iSubItem = column;
            SendMessageW(window, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column),
                         reinterpret_cast<LPARAM>(&made));
        }
    }
    // This value stands only until the first available source replaces it in the loop; when the
    // rules allow no source at all, it remains the current one.
    FieldSetByItem(context, list, 2);
    bool first = true;
    int row = 0;
    const UiEntry* node = list->node;
    for (const UiOption* option = node ? NodeOptionList(node) : nullptr; option;
         option = NextNodeOption(option)) {
        const std::uint64_t value = NodeOptionValue(option);
        // The value is narrowed to 16 bits next. Without the upper limit 0x10007 would pass for
        // source 7.
        if (value == 0 || value > 0xFFFF) {
            continue;
        }
        const auto source = static_cast<std::uint16_t>(value);
        const std::int32_t tray = LookupChapterTrayCode(source);
        if (tray >= kOptionTrayCount) {
            continue;
        }
        const bool available = IsOptionDisabled(node, source, context) == 0;
        if (available) {
            std::u16string name = LoadName(context, source);
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
            // The counter advances for listed sources only, so the rows have no gaps: if the
            // second of three sources is disabled, the third goes to row 1.
            item.iItem = row++;
            item.pszText = name.data();
            // The source number travels with the row. DrawTrayItem and TrayNotified find the tray
            // through it and not through the row number, which shifts when a source is disabled.
            item.lParam = source;
            item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            item.state = first ? LVIS_SELECTED | LVIS_FOCUSED : 0;
            if (first) {
                // The current source is set before its item takes the selection, so that the
                // selection's notice finds it current already.
                FieldSetByItem(context, list, source);
            }
            SendMessageW(window, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
            first = false;
        }
        const std::uint64_t mark = available ? 1 : 0;
        // Written only on a difference, so filling the list again under unchanged rules does not
        // touch the availability settings.
        if (TrayValue(context, TraySetting::kAvailable, tray) != mark) {
            SetTrayValue(context, TraySetting::kAvailable, tray, mark);
        }
    }
    // Needed here because TrayNotified ignores the notice of the first row's selection: that
    // source is already current by then, so nothing else would load the editing controls.
    LoadTraySettings(context, page, CurrentTray(context, list));
    return 1;
}

void RebuildTrayList(SettingsContext* context, PageRecord* page) {
    ControlRecord* list = PageControl(context, page, kTrayList);
    if (!list || !list->window) {
        return;
    }
    // The rows must go before the control is attached again, since FillTrayList, which runs on
    // WM_INITDIALOG, returns at once while the list holds any.
    SendMessageW(list->window, LVM_DELETEALLITEMS, 0, 0);
    AttachPageControl(context, page, list);
}

// ---- Drawing.

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    // The brush was never selected into the device context, so it can be deleted straight after
    // use; leaving it would leak one GDI object per filled cell.
    DeleteObject(brush);
}

// Paints the whole cell before the text, so nothing of an earlier drawing shows through. The text
// colour stays set in the device context afterwards; the caller restores it.
void DrawCellText(HDC dc, const std::u16string& text, RECT cell, COLORREF background, COLORREF colour) {
    FillSolid(dc, cell, background);
    SetTextColor(dc, colour);
    // DT_NOPREFIX draws an ampersand in a name as it is instead of turning it into an underline.
    DrawTextW(dc, text.c_str(), -1, &cell, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// The pictures of the lines are 16 pixels square, drawn a little way in from the left and centred
// down.
constexpr int kPictureSize = 16;
constexpr int kPictureMargin = 2;

// Draws the picture over what the line shows, in its own square a little way in from the left
// of the rectangle and centred down.
void DrawPicture(SettingsContext* context, PageRecord* page, ControlRecord* control, HDC dc, const RECT& rect,
                 std::uint32_t picture) {
    // In a line from 100 to 120 the picture starts at 100 + (20 - 16) / 2 = 102. In a line lower
    // than 16 pixels the difference is held at 0, so the picture starts at the top of the line and
    // not above it.
    const LONG top = rect.top + std::max<LONG>(0, rect.bottom - rect.top - kPictureSize) / 2;
    const RECT square{rect.left + kPictureMargin, top, rect.left + kPictureMargin + kPictureSize,
                      top + kPictureSize};
    DrawIllustrationLayer(context, page, control, dc, square, 0, 0, BitmapName{picture, nullptr},
                          kLayerTransparent, true);
}

void DrawFocus(const DRAWITEMSTRUCT* item) {
    // DrawFocusRect inverts pixels, so a second call on the same rectangle removes it. On a focus
    // change alone it is called both when focus arrives and when it leaves, toggling the frame;
    // after a full redraw of a focused line it puts the frame back.
    if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) {
        DrawFocusRect(item->hDC, &item->rcItem);
    }
}

const DRAWITEMSTRUCT* DrawItemOf(const ControlRecord* control, std::uint32_t message, std::int64_t lparam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    // WM_DRAWITEM is not covered by the id check at the start of HandleOptionPageControl, so the
    // control id is compared here. A null result lets the caller go on to its other messages.
    if (message != WM_DRAWITEM || !item || item->CtlID != static_cast<UINT>(control->controlId)) {
        return nullptr;
    }
    return item;
}

// An option's line: its check picture (installed or not, grayed while the list is disabled or the
// option is not offered) and its name, two text heights from the line's left edge.
std::int64_t DrawOptionItem(SettingsContext* context, PageRecord* page, ControlRecord* control,
                            const DRAWITEMSTRUCT* item) {
    // When only the focus changes, the line is not repainted: the frame drawn last time must still
    // be there for DrawFocus to remove. An item without data has no id and gets no picture or
    // name.
    if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && item->itemData != 0) {
        std::uint32_t picture = kPictureOff;
        bool grayed = IsDisabled(control);
        const auto id = static_cast<std::uint16_t>(item->itemData);
        // A line whose id is not in the table is drawn as not installed, and grayed only when the
        // whole list is disabled.
        if (const OptionIconEntry* entry = FindOptionIcon(id)) {
            grayed = grayed || IsGrayed(context, *entry);
            if (IsOptionIconOn(context, *entry)) {
                picture = kPictureOn;
            }
        }
        HDC dc = item->hDC;
        const COLORREF oldText = GetTextColor(dc);
        const RECT& rect = item->rcItem;
        const std::u16string name = LoadName(context, id);
        SIZE size{};
        GetTextExtentPoint32W(dc, name.c_str(), -1, &size);
        // With text 16 pixels high the name starts 32 pixels in, clear of the picture, which
        // covers pixels 2 to 18.
        RECT text{rect.left + 2 * size.cy, rect.top, rect.right, rect.bottom};
        FillSolid(dc, rect, GetSysColor(grayed ? COLOR_BTNFACE : COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
        DrawTextW(dc, name.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // Graying is applied last so that a grayed line still shows whether its option is
        // installed.
        if (grayed) {
            picture = picture == kPictureOn ? kPictureOnGrayed : kPictureOffGrayed;
        }
        DrawPicture(context, page, control, dc, rect, picture);
        SetTextColor(dc, oldText);
    }
    DrawFocus(item);
    return 1;
}

// The name of a tray setting's value through the value map of the editing control's field.
std::u16string ValueName(SettingsContext* context, PageRecord* page, std::int16_t controlId,
                         TraySetting setting, std::int32_t tray) {
    const std::uint64_t value = TrayValue(context, setting, tray);
    FieldDescriptor* field = FieldOf(context, page, controlId);
    // The option number doubles as the string id of its name, so the stored value has to be mapped
    // before the name can be loaded. Without a field the value itself is taken as the id.
    const std::uint64_t option = field ? MapValueToOption(context, field, value) : value;
    return LoadName(context, static_cast<std::uint32_t>(option));
}

// A tray's row: its name, paper size, orientation picture and media type, each in its column.
std::int64_t DrawTrayItem(SettingsContext* context, PageRecord* page, ControlRecord* control,
                          const DRAWITEMSTRUCT* item) {
    HWND window = control->window;
    HDC dc = item->hDC;
    COLORREF background = GetSysColor(COLOR_WINDOW);
    COLORREF colour = GetSysColor(COLOR_MENUTEXT);
    // The disabled colours win over the selection colours, so a disabled list shows no highlighted
    // row.
    if (IsDisabled(control)) {
        background = GetSysColor(COLOR_BTNFACE);
        colour = GetSysColor(COLOR_GRAYTEXT);
    } else if (item->itemState & ODS_SELECTED) {
        background = GetSysColor(COLOR_HIGHLIGHT);
        colour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    std::u16string name(kNameChars, u'\0');
    LVITEMW read{};
    read.mask = LVIF_TEXT | LVIF_PARAM;
    read.iItem = static_cast<int>(item->itemID);
    read.pszText = name.data();
    read.cchTextMax = static_cast<int>(kNameChars);
    // If the row cannot be read, nothing is drawn, yet the message counts as handled.
    if (!window || !SendMessageW(window, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read))) {
        return 1;
    }
    name.resize(std::char_traits<char16_t>::length(name.c_str()));
    const std::int32_t tray = LookupChapterTrayCode(static_cast<std::uint32_t>(read.lParam));
    const COLORREF oldText = GetTextColor(dc);
    RECT cell = item->rcItem;
    // Moves the cell to the given column. Every column after the first starts where the previous
    // cell ended, so the calls must run from 0 upwards without a gap: widths of 100 give 0 to 100,
    // then 100 to 200.
    const auto next = [&](int column) {
        cell.left = column == 0 ? item->rcItem.left : cell.right;
        cell.right = cell.left + static_cast<LONG>(SendMessageW(window, LVM_GETCOLUMNWIDTH, column, 0));
    };
    next(0);
    DrawCellText(dc, name, cell, background, colour);
    next(1);
    DrawCellText(dc, ValueName(context, page, kPaperChoice, TraySetting::kPaper, tray), cell, background,
                 colour);
    next(2);
    FillSolid(dc, cell, background);
    const bool landscape = TrayValue(context, TraySetting::kOrientation, tray) != 0;
    const bool feedOne = GetItemOption(context, FieldId::vdmMachineTypeFeed) == 1;
    // The picture depends on the feed direction as well as on the tray. With feed option 1 a
    // landscape tray shows the landscape picture and a portrait tray the portrait one; with any
    // other feed option the two are exchanged.
    const std::uint32_t picture = landscape == feedOne ? kPictureLandscape : kPicturePortrait;
    DrawPicture(context, page, control, dc, cell, picture);
    next(3);
    DrawCellText(dc, ValueName(context, page, kMediaChoice, TraySetting::kMedia, tray), cell, background,
                 colour);
    SetTextColor(dc, oldText);
    DrawFocus(item);
    return 1;
}

// ---- Clicks and edits.

// A click on an option (or the space bar): an offered option of the table is installed with the
// settings it forces on, or removed with the settings it forces off; the page takes the change
// in every case.
std::int64_t OptionClicked(SettingsContext* context, PageRecord* page, ControlRecord* control) {
    HWND list = control->window;
    const LRESULT line = list ? SendMessageW(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    const OptionIconEntry* entry = nullptr;
    // With no line selected LB_GETCURSEL returns LB_ERR, which is negative, so no option is looked
    // up and no option setting changes.
    if (line >= 0) {
        entry = FindOptionIcon(static_cast<std::uint16_t>(SendMessageW(list, LB_GETITEMDATA, line, 0)));
    }
    if (entry && !IsDisabled(control) && !IsGrayed(context, *entry)) {
        if (!IsOptionIconOn(context, *entry)) {
            // The option's own settings go first, then those it forces. A click on row 277 sets
            // kFin2000 to 1, then clears the rival finishers and sets the duplex unit to 1.
            Install(context, *entry);
            ApplyList(context, entry->switchOn);
        } else {
            // For a switch, 1 - 1 gives 0 and the option is off. For a memory row the result is no
            // usable option (607 gives -606), and switchOff, applied next, overwrites it with 617.
            // Row 617 itself therefore reads as installed again after being clicked off.
            Write(context, entry->settingA, 1 - entry->valueA);
            ApplyList(context, entry->switchOff);
        }
        // Runs after the click has been carried out, because it judges the groups by the settings
        // as they are now. Its flags cover only the options it installs itself, hence the test of
        // the clicked row's own flags beside them.
        const std::uint32_t flags = ApplyOptionIconGroups(context, entry);
        if (entry->redraw || (flags & kOptionRedraw)) {
            // The whole list is repainted, not just the clicked line, since the forced settings
            // can change the pictures of other lines.
            InvalidateRect(list, nullptr, TRUE);
        }
        if (entry->rebuildTrays || (flags & kOptionRebuildTrays)) {
            RebuildTrayList(context, page);
        }
    }
    FieldSetByItem(context, control, 0);
    // The field was set to 0 just before, so the read does not start from an earlier pick. The
    // high word 1 is the code a list box sends for a changed selection (LBN_SELCHANGE).
    ReadControlValue(context, page, control, kReadAfterClick, 0);
    MarkSheetChanged(page);
    RefreshPageControls(context, page, 0);
    // Returns 0, unlike the tray handlers, so the mouse or key message is not reported as
    // consumed.
    return 0;
}

// The selection moved to another tray: it becomes the current one and the editing controls take
// its settings.
std::int64_t TrayNotified(SettingsContext* context, PageRecord* page, ControlRecord* control,
                          std::int64_t lparam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (!header || header->code != LVN_ITEMCHANGED) {
        return 1;
    }
    // Sent for every item change, a lost selection included, and before the current tray is
    // replaced.
    SendFeatureEvent(context, FeatureEvent::kValidateChapterTrays, nullptr);
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lparam);
    // Moving the selection changes two rows, and only the one that gains it counts. A source that
    // is already current is skipped, which keeps the first row's selection during FillTrayList
    // from loading and refreshing the page in the middle of the fill.
    if ((change->uNewState & LVIS_SELECTED) &&
        static_cast<std::uint64_t>(change->lParam) != FieldGetByItem(context, control)) {
        // The field has to change before CurrentTray reads it, or the settings of the previous
        // tray would be loaded.
        FieldSetByItem(context, control, static_cast<std::uint64_t>(change->lParam));
        LoadTraySettings(context, page, CurrentTray(context, control));
        RefreshPageControls(context, page, 0);
    }
    return 1;
}

// The orientation the radio pair shows: 0 portrait, 1 landscape.
std::uint64_t RadioOrientation(SettingsContext* context, PageRecord* page) {
    ControlRecord* radio = PageControl(context, page, kPortraitRadio);
    // Anything other than the portrait button's id counts as landscape, a missing radio control
    // included.
    return radio && FieldGetByItem(context, radio) == static_cast<std::uint64_t>(kPortraitRadio) ? 0 : 1;
}

std::int64_t EditTray(SettingsContext* context, PageRecord* page, ControlRecord* control,
                      std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    ControlRecord* trayList = PageControl(context, page, kTrayList);
    // Every edit below goes to the tray selected in the list; on a page without a tray list it
    // goes to tray 0.
    const std::int32_t tray = trayList ? CurrentTray(context, trayList) : 0;
    const std::int16_t id = control->controlId;
    const bool command = message == WM_COMMAND;
    switch (id) {
    case kPaperChoice:
    case kMediaChoice:
        // A combo box also reports opening, closing and focus changes. Those are returned as not
        // handled and only a new choice is stored.
        if (!command || HighWord(wparam) != CBN_SELCHANGE) {
            return 0;
        }
        // The read moves the choice from the window into the control's field, and the tray setting
        // is then copied from that field. In the opposite order the tray would receive the
        // previous choice.
        ReadControlValue(context, page, control, wparam, lparam);
        if (control->field) {
            SetTrayValue(context, id == kPaperChoice ? TraySetting::kPaper : TraySetting::kMedia, tray,
                         StoredValue(context, control->field));
        }
        Invalidate(context, page, kTrayList);
        return 1;
    case kPortraitRadio:
    case kLandscapeRadio:
        if (command) {
            ReadControlValue(context, page, control, wparam, lparam);
            // Both buttons write through the shared radio field, so it does not matter which of
            // the two sent the command.
            SetTrayValue(context, TraySetting::kOrientation, tray, RadioOrientation(context, page));
            Invalidate(context, page, kTrayList);
            MarkSheetChanged(page);
            RefreshPageControls(context, page, kRefreshAll);
            return 1;
        }
        // Brings the tray into line when the radio field was changed by something other than a
        // click. The comparison keeps an ordinary repaint from invalidating the tray list each
        // time, and the case ends with 0 so that the button is still painted.
        if (message == WM_PAINT) {
            const std::uint64_t orientation = RadioOrientation(context, page);
            if (orientation != TrayValue(context, TraySetting::kOrientation, tray)) {
                SetTrayValue(context, TraySetting::kOrientation, tray, orientation);
                Invalidate(context, page, kTrayList);
            }
        }
        return 0;
    case kTrayLockCheck:
        if (!command) {
            return 0;
        }
        ReadControlValue(context, page, control, wparam, lparam);
        if (control->field) {
            // The lock is kept per tray, like paper and media, so the check box shows the state of
            // the selected tray alone.
            SetTrayValue(context, TraySetting::kLock, tray, StoredValue(context, control->field));
        }
        Invalidate(context, page, kTrayList);
        return 1;
    case kDefaultsButton:
        if (!command) {
            return 0;
        }
        // The button is read first and the lists follow. A repaint is enough for the options,
        // whose lines read their settings while drawing; the tray list is refilled, because which
        // rows exist depends on the sources the rules allow.
        ReadControlValue(context, page, control, wparam, lparam);
        MarkSheetChanged(page);
        Invalidate(context, page, kOptionList);
        RebuildTrayList(context, page);
        RefreshPageControls(context, page, kRefreshAll);
        return 1;
    default:
        return 0;
    }
}

} // namespace

const OptionIconEntry* GetOptionIconTable(int) {
    return kOptionIcons;
}

const OptionIconEntry* FindOptionIcon(std::uint16_t id) {
    // The id 0 is never found, since it marks the end of the table. Where two rows share an id,
    // the first would win.
    for (const OptionIconEntry* entry = kOptionIcons; entry->id != 0; ++entry) {
        if (entry->id == id) {
            return entry;
        }
    }
    return nullptr;
}

// Both settings must match when the row has two. Rows 280 and 281 both want kPrinterMemory at 603
// and differ only in kMemoryType, 0 against 1, so at most one of them is on.
bool IsOptionIconOn(const SettingsContext* context, const OptionIconEntry& entry) {
    return Holds(context, entry.settingA, entry.valueA) &&
           (entry.settingB == kNoField || Holds(context, entry.settingB, entry.valueB));
}

// Keeps the rule that an installed option with a group has at least one member of that group
// installed. The settings are read afresh for each row, so a member installed for one row already
// counts for the rows after it.
std::uint32_t ApplyOptionIconGroups(SettingsContext* context, const OptionIconEntry* clicked) {
    std::uint32_t flags = 0;
    for (const OptionIconEntry* entry = kOptionIcons; entry->id != 0; ++entry) {
        // Only options that are installed and have a group make a demand; the group of a removed
        // option is left as it is.
        if (!entry->group || !IsOptionIconOn(context, *entry)) {
            continue;
        }
        bool anyOn = false;
        for (const OptionIconGroupMember* member = entry->group; member->marker != 0; ++member) {
            const OptionIconEntry* named = FindOptionIcon(member->entryId);
            anyOn = anyOn || (named && IsOptionIconOn(context, *named));
        }
        // Nothing to do when a member is on already, or when the group is empty, its first marker
        // being 0.
        if (anyOn || entry->group[0].marker == 0) {
            continue;
        }
        const OptionIconEntry* chosen = FindOptionIcon(entry->group[0].entryId);
        // The first member is the default choice. If it is the option just clicked, installing it
        // would undo the user's removal, so the second member steps in; its marker is tested first
        // because a group of one ends there. With no second member the group stays without an
        // installed one.
        if (!chosen || chosen == clicked) {
            chosen = entry->group[1].marker != 0 ? FindOptionIcon(entry->group[1].entryId) : nullptr;
        }
        if (chosen) {
            Install(context, *chosen);
            flags |= (chosen->rebuildTrays ? kOptionRebuildTrays : 0) | (chosen->redraw ? kOptionRedraw : 0);
        }
    }
    return flags;
}

std::int64_t HandleOptionPageControl(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                     std::uint32_t message, std::uint64_t wparam, std::int64_t lparam) {
    if (!context || !page || !control) {
        return 0;
    }
    const std::int16_t id = control->controlId;
    // A command or notice that names another control is declined here, so the cases below can rely
    // on it being their own.
    if ((message == WM_COMMAND || message == WM_NOTIFY) && LowWord(wparam) != static_cast<WORD>(id)) {
        return 0;
    }
    switch (id) {
    case kOptionList:
        if (const DRAWITEMSTRUCT* item = DrawItemOf(control, message, lparam)) {
            return DrawOptionItem(context, page, control, item);
        }
        // By the time the button is released the list box has already moved its selection on the
        // press, so LB_GETCURSEL in OptionClicked returns the clicked line. The space bar acts on
        // the line selected at that moment.
        if (message == WM_LBUTTONUP || (message == WM_CHAR && wparam == u' ')) {
            return OptionClicked(context, page, control);
        }
        return 0;
    case kTrayList:
        if (message == WM_INITDIALOG) {
            return FillTrayList(context, page, control);
        }
        if (const DRAWITEMSTRUCT* item = DrawItemOf(control, message, lparam)) {
            return DrawTrayItem(context, page, control, item);
        }
        if (message == WM_NOTIFY) {
            return TrayNotified(context, page, control, lparam);
        }
        // Commands of the tray list are reported as handled without any action; its selection is
        // followed through WM_NOTIFY.
        return message == WM_COMMAND ? 1 : 0;
    default:
        return EditTray(context, page, control, message, wparam, lparam);
    }
}

std::int64_t HandleOptionIconPageMessage(SettingsContext* context, const PageRecord* page,
                                         const ControlRecord* control, std::uint32_t message,
                                         std::uint64_t wparam, std::int64_t lparam, void*) {
    // The module table offers messages of every page, so all but this page's are turned away
    // first. The context and the control are checked for null in HandleOptionPageControl.
    if (!page || page->pageId != kOptionIconPage) {
        return 0;
    }
    // The handler type passes const records, while the functions that read, show and refresh
    // controls take them as modifiable, hence the casts.
    return HandleOptionPageControl(context, const_cast<PageRecord*>(page),
                                   const_cast<ControlRecord*>(control), message, wparam, lparam);
}

} // namespace gryn::ui
