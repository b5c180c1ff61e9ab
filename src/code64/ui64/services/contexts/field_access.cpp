// Field access and item states of the user interface.
#include "contexts/field_access.h"

#include "contexts/ui_text.h"

#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace gryn::ui {

namespace {

// The display texts of list values: {option value, string id of the UI resource library}. The
// radio choices of the sheets whose value is a dialog control id show the text of their choice.
struct ValueText {
    std::uint16_t value;
    std::uint16_t stringId;
};
// Values may share a string id, as 2431, 2447, 2747 and 2856 all show 13660. The reverse must not
// happen: a value listed twice would leave the choice of text to the order of the rows.
constexpr ValueText kValueTexts[] = {
    {2284, 261},   {2285, 262},   {2286, 263},   {2431, 13660}, {2435, 13661}, {2436, 13662}, {2447, 13660},
    {2448, 13663}, {2747, 13660}, {2746, 13661}, {2745, 13662}, {2856, 13660}, {2857, 13663}, {2122, 60401},
    {2126, 60402}, {2127, 60403}, {2128, 60404}, {2481, 13666}, {2565, 60405}, {2883, 13667}, {2131, 60407},
    {2132, 60405}, {2026, 13664}, {2027, 13665}, {2701, 13664}, {2702, 13665}, {2514, 13668}, {2515, 13669},
    {3087, 13670}, {3088, 13671}, {2669, 92},    {2670, 13670}, {2671, 13672}, {2672, 92},    {2673, 13670},
    {2674, 13672}, {2184, 13673}, {2186, 13674}, {2185, 13675}, {2840, 13664}, {2841, 13665}, {3053, 13676},
    {3055, 13677}, {3197, 13678}, {3169, 13679}, {3170, 13680}, {3171, 13681}, {2001, 13376}, {3217, 13644},
    {3218, 13645}, {3219, 13646}, {3220, 13647}, {3221, 13648}, {3222, 13649}, {3224, 13650}, {3226, 13651},
    {3228, 13652},
};
// Pins the number of rows, so a row added or dropped by accident stops the build; change the count
// together with the table.
static_assert(std::size(kValueTexts) == 57);

// Strings of the UI resource library.
constexpr std::uint32_t kStringNone = 96;
constexpr std::uint32_t kStringOn = 370;
constexpr std::uint32_t kStringOff = 371;
// The texts of the stamp kinds, and the dialog controls that hold each kind's stamp name.
constexpr const char16_t* kStampKindTexts[] = {u"文字ｽﾀﾝﾌﾟ", u"ｲﾒｰｼﾞｽﾀﾝﾌﾟ", u"合成"};
// Runs parallel to kStampKindTexts, both indexed by kind minus 1: kind 2 reads control 2339. A new
// kind needs an entry in both arrays.
constexpr std::int16_t kStampNameControls[] = {2310, 2339, 2584};
// Setting locks belong to the model feature 2.
constexpr std::uint16_t kLockFeature = 2;
// The longest path of the shell check.
constexpr std::size_t kPathUnits = 260;

// Copies the text into the buffer, cut to its capacity, terminated; answers the length.
int PutText(LPWSTR buffer, std::size_t capacity, std::u16string_view text) {
    // The capacity must be at least 1, because capacity - 1 would wrap round for 0;
    // FormatItemValue turns that case away before any helper runs. With capacity 4 the text
    // "12345" becomes "123" and the answer is 3.
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Loads a string and falls back to a visible message when the result is empty, so an id without a
// text shows in the summary as, for example, "13660 is not string-ID" instead of a blank.
int PutString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity) {
    ResLoadString(context, stringId, buffer, capacity, 1);
    if (buffer[0] != 0) {
        return static_cast<int>(std::char_traits<char16_t>::length(buffer));
    }
    return PutText(buffer, capacity, Decimal(stringId) + u" is not string-ID");
}

// Maps an option value to its string id; a value without a row is returned unchanged and so serves
// as a string id itself. 2284 gives 261, while 5000 stays 5000.
std::uint32_t ListStringId(std::uint64_t value) {
    auto id = static_cast<std::uint32_t>(value);
    // The scan goes on after a hit and compares the replaced id with the later rows. This is
    // harmless only while no string id equals an option value: the values lie between 2001 and
    // 3228, the string ids below 264 or from 13376 up. Keep new rows outside that overlap.
    for (const ValueText& row : kValueTexts) {
        if (row.value == id) {
            id = row.stringId;
        }
    }
    return id;
}

// The text of an entry without a node kind of its own: the stamp kind and name, else "%d".
int PutOtherValue(SettingsContext* context, FieldId fieldId, std::uint64_t value, LPWSTR buffer,
                  std::size_t capacity) {
    if (fieldId == FieldId::vdmWmKind) {
        // The range test guards the index below: kinds 1 to 3 read elements 0 to 2, and 0 or
        // anything above 3 shows the string for none.
        if (value >= 1 && value <= std::size(kStampKindTexts)) {
            return PutText(buffer, capacity, kStampKindTexts[value - 1]);
        }
        return PutString(context, kStringNone, buffer, capacity);
    }
    if (fieldId == FieldId::vdmWmID) {
        // The name of a stamp is held in a different control for each kind, so the kind is read
        // first and picks the control whose field supplies the text. An unknown kind, or a control
        // that yields no text pointer, ends in the string for none.
        const std::uint64_t kind = GetItemValue(context, FieldId::vdmWmKind, nullptr);
        if (kind >= 1 && kind <= std::size(kStampNameControls) &&
            GetItemText(context, kStampNameControls[kind - 1], buffer, capacity)) {
            return static_cast<int>(std::char_traits<char16_t>::length(buffer));
        }
        return PutString(context, kStringNone, buffer, capacity);
    }
    // Read as a signed 64-bit number, unlike the number entries of FormatItemValue, which keep
    // only the low 32 bits.
    return PutText(buffer, capacity, Decimal(static_cast<std::int64_t>(value)));
}

// Answers a presence flag, 1 or 0, and not a count of characters. A missing field, a field of size
// 0 and a failed read all count as no text.
std::uint64_t TextLength(SettingsContext* context, FieldId fieldId) {
    FieldDescriptor* d = FindField(context, fieldId);
    const std::uint32_t units = FieldSizeOf(d);
    if (!d || units == 0) {
        return 0;
    }
    // One unit more than the field's size leaves room for the terminator, and the zero fill makes
    // the first character read as empty if nothing is written.
    std::vector<WCHAR> text(units + 1, 0);
    if (!GetFieldText(context, d, text.data(), text.size())) {
        return 0;
    }
    return text[0] != 0 ? 1 : 0;
}

} // namespace

// The handle is tested in the loop condition, so a null one ends the search at once; otherwise it
// would match the first page that has no window.
PageRecord* FindItemByWindow(const SettingsContext* context, HWND window) {
    for (int i = 0; window && i < ContextPageCount(context); ++i) {
        PageRecord* page = ContextPageAt(context, i);
        if (PageWindowOf(page) == window) {
            return page;
        }
    }
    return nullptr;
}

// Shares one search routine between both forms of the call and returns the first match in page and
// control order. Records that cannot be read are passed over.
ControlRecord* FindControlByWindow(const SettingsContext* context, PageRecord* page, HWND window) {
    if (!window) {
        return nullptr;
    }
    auto search = [window](PageRecord* p) -> ControlRecord* {
        for (int i = 0; i < PageControlCount(p); ++i) {
            ControlRecord* control = GetPageControl(p, i);
            ControlView view{};
            if (ReadControlRecord(control, &view) && view.window == window) {
                return control;
            }
        }
        return nullptr;
    };
    // A given page limits the search: when the control is not on it the answer is null, and the
    // other pages are not tried.
    if (page) {
        return search(page);
    }
    for (int i = 0; i < ContextPageCount(context); ++i) {
        if (ControlRecord* found = search(ContextPageAt(context, i))) {
            return found;
        }
    }
    return nullptr;
}

// A result of 0 is ambiguous, since a field may hold 0 and a missing field also gives 0; callers
// that must tell them apart pass field and test it for null. A null context is treated as having
// no field.
std::uint64_t GetFieldOptionById(SettingsContext* context, std::uint16_t entryId, FieldDescriptor** field) {
    FieldDescriptor* d = context ? FindFieldByKey(context, entryId) : nullptr;
    if (field) {
        *field = d;
    }
    return d ? GetFieldOption(context, d) : 0;
}

std::uint64_t FieldGetByItem(SettingsContext* context, const ControlRecord* control) {
    ControlView view{};
    return ReadControlRecord(control, &view) && view.field ? GetFieldOption(context, view.field) : 0;
}

// The result is that of SetFieldOption, but 0 also comes back when nothing was written because the
// control has no field.
int FieldSetByItem(SettingsContext* context, const ControlRecord* control, std::uint64_t option) {
    ControlView view{};
    return ReadControlRecord(control, &view) && view.field ? SetFieldOption(context, view.field, option) : 0;
}

// On the null return the buffer has not been touched, so a caller that goes on to use it must have
// set it beforehand.
BYTE* GetItemText(SettingsContext* context, std::int16_t controlId, LPWSTR buffer, std::size_t capacity) {
    ControlView view{};
    if (!ReadControlRecord(FindControlById(context, nullptr, controlId), &view) || !view.field) {
        return nullptr;
    }
    return GetFieldText(context, view.field, buffer, capacity);
}

BYTE* SetItemText(SettingsContext* context, std::int16_t controlId, LPCWSTR text) {
    ControlView view{};
    if (!ReadControlRecord(FindControlById(context, nullptr, controlId), &view) || !view.field) {
        return nullptr;
    }
    return SetFieldText(context, view.field, text);
}

// Finds the entry's field and value, then lets the kind of the field's node choose the form of the
// text: a resource string for lists, on or off for check boxes, digits for numbers, the stored
// text for text fields. Whatever has no such kind goes to PutOtherValue.
int FormatItemValue(SettingsContext* context, std::uint16_t entryId, LPWSTR buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    // Terminated before anything else, so the length taken in the text case is 0 rather than
    // garbage if GetFieldText writes nothing.
    buffer[0] = 0;
    FieldDescriptor* d = nullptr;
    const std::uint64_t value = GetFieldOptionById(context, entryId, &d);
    const FieldId fieldId = DescriptorFieldId(d);
    const UiEntry* node = fieldId != kNoField ? NodeOfItemDirect(context, fieldId) : nullptr;
    // Only the low byte of the kind word names the kind; the mask keeps the upper bits from
    // sending a known kind to the default case.
    switch (NodeKindWord(node) & 0xFF) {
    case kEngineNodeKindPickOne:
    case kEngineNodeKindPickMany:
        return PutString(context, ListStringId(value), buffer, capacity);
    case kEngineNodeKindCheckBox:
        return PutString(context, value != 0 ? kStringOn : kStringOff, buffer, capacity);
    case kEngineNodeKindNumber: {
        // The compiled number record names no unit string, so the number stands alone.
        const int n = PutText(buffer, capacity, Decimal(static_cast<std::int32_t>(value)));
        // The length was taken before this step, so the answer stays right only as long as the
        // exchange keeps the number of characters.
        if (IsListedLanguage(context)) {
            UseDecimalComma(buffer);
        }
        return n;
    }
    case kEngineNodeKindText:
        GetFieldText(context, d, buffer, capacity);
        return static_cast<int>(std::char_traits<char16_t>::length(buffer));
    default:
        return PutOtherValue(context, fieldId, value, buffer, capacity);
    }
}

// The authentication mode is tested first, so no text is read while it is 0. Each text is then
// looked up only if its mask bit is set, and the result never holds a bit that the mask lacks.
std::uint32_t TextItemsPresent(SettingsContext* context, std::uint32_t mask) {
    if (GetItemValue(context, FieldId::vdmPrnFuncAuthenticationMode, nullptr) == 0) {
        return 0;
    }
    std::uint32_t present = 0;
    if ((mask & 1) && TextLength(context, FieldId::wdmAuthenticationUserName)) {
        present |= 1;
    }
    if ((mask & 2) && TextLength(context, FieldId::wdmAuthenticationPassword)) {
        present |= 2;
    }
    // The key counts only while the secure mode is on: with mask 7, a user name and a key filled
    // in, no password and the secure mode 0, the answer is 1; with the secure mode on it is 5.
    if ((mask & 4) && GetItemValue(context, FieldId::vdmPrnFuncAuthenticationSecureMode, nullptr) != 0 &&
        TextLength(context, FieldId::wdmAuthenticationNetworkKey)) {
        present |= 4;
    }
    return present;
}

std::uint64_t GetLockInfo(SettingsContext* context) {
    return GetItemValue(context, FieldId::vdmLockInfoLockInfo, nullptr);
}

// Looks for the most specific rule first: the condition of the option, then that of its entry,
// then the linked field. The first condition that exists decides, even when it evaluates to 0;
// later ones are not consulted.
int IsItemEnabled(SettingsContext* context, const ControlRecord* control) {
    ControlView view{};
    if (!ReadControlRecord(control, &view) || !HasModelFeature(kLockFeature) || view.enableMarker == 0) {
        return 0;
    }
    // A choice of a list entry answers by its own enable condition, else by its entry's.
    if (NodeOptionList(view.node)) {
        const ExclusiveRecord* header = NodeRuleHeader(view.node);
        const ConditionProgram own =
            RuleOptionCondition(context, FindNodeOption(header, static_cast<std::uint16_t>(view.controlId)),
                                RuleCondition::kEnable);
        // A count of 0 means that there is no condition, which differs from a condition that
        // fails: only the former moves on to the next source.
        if (own.count != 0) {
            return EvaluateConditionList(context, own) != 0 ? 1 : 0;
        }
        const ConditionProgram entry = RuleHeaderCondition(context, header, RuleCondition::kEnable);
        if (entry.count != 0) {
            return EvaluateConditionList(context, entry) != 0 ? 1 : 0;
        }
    }
    // Reached by controls without an option list and by those whose option and entry have no
    // condition. A linked field id of 0 means no link and answers 0 without a lookup.
    return view.linkedFieldId != 0 && GetItemValue(context, FieldIdOf(view.linkedFieldId), nullptr) != 0 ? 1
                                                                                                         : 0;
}

int IsControlLocked(SettingsContext* context, const ControlRecord* control) {
    return IsItemEnabled(context, control);
}

int IsExplorerHost() {
    WCHAR shell[kPathUnits] = {};
    WCHAR process[kPathUnits] = {};
    if (!JoinWindowsDir(shell, kPathUnits, u"explorer.exe")) {
        return 0;
    }
    // The function answers the buffer size when the path was cut, so a length of kPathUnits is
    // refused along with the failure value 0; a cut path must not be compared.
    const DWORD n = GetModuleFileNameW(nullptr, process, static_cast<DWORD>(kPathUnits));
    if (n == 0 || n >= kPathUnits) {
        return 0;
    }
    // Folds only the letters A to Z; other characters in the two paths must match exactly.
    auto lower = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    std::size_t i = 0;
    for (; shell[i] != 0 && process[i] != 0; ++i) {
        if (lower(shell[i]) != lower(process[i])) {
            return 0;
        }
    }
    // The loop stops at the end of the shorter path, so equality here means that both ended
    // together. A path that merely begins with the other one answers 0.
    return shell[i] == process[i] ? 1 : 0;
}

int ReadBidiFlags(SettingsContext* context, void* data) {
    if (!IsModelBidiCapable(context)) {
        return 1;
    }
    // The device-query INI's flag decides unless a query is already under way (work byte
    // FieldId::vdmServerClientMode).
    if (GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && HasBidiFlagInIni(context)) {
        // On this path neither the sheet-start event is sent nor the function byte stored; the
        // flag alone chooses between taking the model's information and asking the modules.
        return IsBidiFlagSet(context) ? SetDeviceInfoFlagFromModel(context)
                                      : SendDeviceInfoQueryEvent(context, data);
    }
    std::uint64_t again = 0;
    // Sent before the device information is tested, so that handlers can act first; a non-zero low
    // half of again asks for a query even when the information is already there.
    SendFeatureEvent(context, FeatureEvent::kDeviceQueryAtSheetStart, &again);
    if (!IsDeviceInfoObtained(ContextPrinterHandle(context)) || static_cast<std::uint32_t>(again) != 0) {
        return SendDeviceInfoQueryEvent(context, data);
    }
    const int result = SetDeviceInfoFlagFromModel(context);
    // The functions the device reported, kept in printer data, into work byte 722.
    BYTE functions = 0;
    DWORD type = 0;
    DWORD needed = 0;
    // The buffer is a single byte. If the value is missing or longer, the call does not succeed
    // and the work byte keeps its former content; the result answered is not affected.
    if (GetPrinterDataW(ContextPrinterHandle(context), u"BidiFunc", &type, &functions, sizeof functions,
                        &needed) == ERROR_SUCCESS) {
        SetContextWorkByte(context, FieldId::vdmBidiFunc, functions);
    }
    return result;
}

} // namespace gryn::ui
