// The text entries (kinds 61, 62) and the numeric entry (kind 63): their limits, the field's text
// or number shown, the user's typing read back, and the reading of a fixed-point number.
#include "sheets/controls/kinds/entry_kinds.h"

#include "sheets/changes/value_changes.h"
#include "sheets/controls/kind_dispatch.h"
#include "sheets/controls/kinds/entry_common.h"
#include "sheets/controls/kinds/kind_common.h"

#include "names/feature_event_codes.h"
#include "platform/wincodepage.h"
#include "settings/engine/ui.h"
#include "ui/winpaint.h"

#include <limits>
#include <string>
#include <vector>

namespace gryn::ui {
namespace {

using entry::DisplayDivisor;
using entry::FieldInDisplayUnit;
using entry::FieldValueNumber;
using entry::IsLength;
using entry::SaturateToField;
using entry::WriteFieldNumber;

// The longest text limit a record may ask for when the control cuts it.
constexpr std::uint16_t kCutTextLimit = 260;
// The largest length numbers whose 1200-dpi value fits 31 bits, in 0.1 mm and in 0.01 inch.
constexpr std::int32_t kLargestMillimetres = 45455070;
constexpr std::int32_t kLargestInches = 1789569;
// The pages of the custom paper sizes, whose lengths are kept within the size limits.
constexpr std::int16_t kUserSizePage = 1017;
constexpr std::int16_t kCustomSizePage = 1041;
// The longest unit string appended to a number, and the longest formatted length with it.
constexpr std::size_t kUnitChars = 16;
constexpr std::size_t kFormattedChars = 32;

bool IsWideTextField(const FieldDescriptor* field) {
    const std::uint32_t type = FieldValueType(field);
    return type == 8 || type == 11;
}

bool IsMultiLine(HWND window) {
    return (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & ES_MULTILINE) != 0;
}

// The window's text, at most max characters.
std::u16string WindowText(HWND window, std::size_t max = kControlTextLength) {
    std::vector<WCHAR> buffer(max + 1, 0);
    const int length = window ? GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size())) : 0;
    return std::u16string(buffer.data(), static_cast<std::size_t>(std::max(length, 0)));
}

// Replaces every occurrence of from in the text by to.
std::u16string ReplaceAll(std::u16string text, std::u16string_view from, std::u16string_view to) {
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A multi-line entry's text as the field keeps it (line breaks as backslash 'n'), and back.
std::u16string StoredForm(HWND window, std::u16string text) {
    return IsMultiLine(window) ? ReplaceAll(std::move(text), u"\r\n", u"\\n") : text;
}
std::u16string ShownForm(HWND window, std::u16string text) {
    return IsMultiLine(window) ? ReplaceAll(std::move(text), u"\\n", u"\r\n") : text;
}

// The field's text.
std::u16string FieldText(const SettingsContext* context, const FieldDescriptor* field) {
    std::vector<WCHAR> buffer(kControlTextLength + 1, 0);
    GetFieldText(context, field, buffer.data(), buffer.size());
    return std::u16string(buffer.data());
}

// The bytes of the text in the system's 8-bit code page, without the terminator.
std::size_t AnsiBytes(const std::u16string& text) {
    if (text.empty()) {
        return 0;
    }
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    return needed > 0 ? static_cast<std::size_t>(needed - 1) : std::numeric_limits<std::size_t>::max();
}

// 1 when the text, with its terminator, fits the field: in the 8-bit code page (as the field is
// written through it) within the field's bytes, and for a UTF-16 field in its characters too.
bool TextFitsField(const FieldDescriptor* field, const std::u16string& text) {
    const std::size_t size = FieldSizeOf(field);
    if (size == 0 || AnsiBytes(text) > size - 1) {
        return false;
    }
    return !IsWideTextField(field) || text.size() <= size / 2 - 1;
}

// The text through the 8-bit code page and back, as the field keeps it.
std::u16string ThroughAnsi(const std::u16string& text, std::size_t bytes) {
    if (text.empty()) {
        return text;
    }
    std::string ansi(bytes + 1, '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(),
                                            static_cast<int>(ansi.size()), nullptr, nullptr);
    if (written <= 0) {
        return text;
    }
    std::vector<WCHAR> wide(kControlTextLength + 1, 0);
    const int back =
        MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    return back > 0 ? std::u16string(wide.data()) : text;
}

// Undoes the user's last key in the entry: a refused text or number is never written.
void UndoLastKey(HWND window) {
    if (window) {
        PostMessageW(window, WM_CHAR, VK_BACK, 0);
    }
}

std::u16string UnitString(SettingsContext* context, const NumericRecordView& record) {
    if (record.unitStringId == 0) {
        return {};
    }
    WCHAR buffer[kUnitChars + 1] = {};
    ResLoadString(context, record.unitStringId, buffer, kUnitChars + 1, 0);
    return std::u16string(buffer);
}

std::u16string Formatted(SettingsContext* context, std::int32_t divisor, std::int32_t value) {
    WCHAR buffer[kFormattedChars + 1] = {};
    FormatFixedPoint(buffer, kFormattedChars + 1, divisor, value, context);
    return std::u16string(buffer);
}

// The divisor a numeric entry reads and writes its number with.
std::int32_t NumberDivisor(const SettingsContext* context, const ControlRecord* control, bool hasRecord,
                           const NumericRecordView& record) {
    if (IsLength(control)) {
        return DisplayDivisor(context);
    }
    return hasRecord ? record.divisor : 0;
}

// The typed length that cannot be kept: negative, beyond the 16 bits of a 16-bit field (or the
// 8 bits of an 8-bit one), or with an integer part beyond the 31-bit dot range.
bool IsLengthOutOfField(const SettingsContext* context, const FieldDescriptor* field,
                        const std::u16string& text, std::int32_t shown, std::int64_t dots) {
    const std::int32_t whole = ParseFixedPointText(text.c_str(), 1, context);
    const std::int32_t largest = DisplayDivisor(context) == 10 ? kLargestMillimetres : kLargestInches;
    return shown < 0 || whole > largest || SaturateToField(field, dots) != dots;
}

} // namespace

std::int32_t ParseFixedPointText(LPCWSTR text, std::int32_t divisor, const SettingsContext* context) {
    if (!text) {
        return 0;
    }
    const WCHAR separator = IsListedLanguage(context) ? u',' : u'.';
    int decimals = 0;
    for (std::int32_t d = divisor; d > 1; d /= 10) {
        ++decimals;
    }
    bool negative = false;
    const WCHAR* at = text;
    while (*at && (*at < u'0' || *at > u'9')) {
        negative = negative || *at == u'-';
        ++at;
    }
    if (!*at) {
        return 0;
    }
    // The digits saturate at a magnitude just beyond 32 bits, so that the sign still picks the end.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t value = 0;
    for (; *at >= u'0' && *at <= u'9'; ++at) {
        value = std::min(value * 10 + (*at - u'0'), kLimit);
    }
    int filled = 0;
    if (*at == separator) {
        for (++at; filled < decimals && *at >= u'0' && *at <= u'9'; ++at, ++filled) {
            value = std::min(value * 10 + (*at - u'0'), kLimit);
        }
    }
    for (; filled < decimals; ++filled) {
        value = std::min(value * 10, kLimit);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// --- Text entries.

std::int64_t InitTextEntry(SettingsContext*, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    StringRecordView record{};
    std::uint32_t limit = 0;
    if (ReadStringRecord(control->node, &record)) {
        limit = record.maxChars;
        if (limit > kCutTextLimit && (control->flags & kControlFlagCutTextLimit)) {
            limit = kCutTextLimit;
        }
        if (record.displayFlags == kStringDisplayPassword &&
            SendMessageW(control->window, EM_GETPASSWORDCHAR, 0, 0) != u'*') {
            SendMessageW(control->window, EM_SETPASSWORDCHAR, u'*', 0);
        }
    } else {
        const std::uint32_t size = FieldSizeOf(control->field);
        limit = IsWideTextField(control->field) ? size / 2 - 1 : size - 1;
    }
    SendMessageW(control->window, EM_LIMITTEXT, limit, 0);
    return 0;
}

std::int64_t ShowTextEntry(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->window || GetKindDescriptor(control, 4)) {
        return 0;
    }
    const std::u16string current = WindowText(control->window);
    const std::u16string wanted =
        ShownForm(control->window, control->field ? FieldText(context, control->field) : current);
    if (wanted != current) {
        SetWindowTextW(control->window, wanted.c_str());
    }
    return 0;
}

std::int64_t ReadTextEntry(SettingsContext* context, PageRecord*, ControlRecord* control, WPARAM wParam,
                           LPARAM) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    const WORD code = HIWORD(wParam);
    if (code == EN_KILLFOCUS) {
        const std::u16string text =
            StoredForm(control->window, WindowText(control->window, FieldSizeOf(control->field) + 1));
        if (control->flags & kControlFlagKeepSpaces) {
            return 0;
        }
        const std::size_t first = text.find_first_not_of(u' ');
        const std::u16string trimmed = first == std::u16string::npos
                                           ? std::u16string()
                                           : text.substr(first, text.find_last_not_of(u' ') - first + 1);
        // Only a trimmed text the field holds whole is written.
        if (trimmed.size() < text.size() && TextFitsField(control->field, trimmed)) {
            SetFieldText(context, control->field, trimmed.c_str());
            SetWindowTextW(control->window, ShownForm(control->window, trimmed).c_str());
        }
        return 0;
    }
    if (code != EN_CHANGE && code != EN_UPDATE) {
        return 0;
    }
    const std::u16string text = StoredForm(control->window, WindowText(control->window));
    // A text longer than the field is refused whole, never cut into another value.
    if (!TextFitsField(control->field, text)) {
        UndoLastKey(control->window);
        return 0;
    }
    const std::u16string kept = ThroughAnsi(text, FieldSizeOf(control->field) - 1);
    if (kept != FieldText(context, control->field)) {
        SetFieldText(context, control->field, kept.c_str());
    }
    return 1;
}

// --- The numeric entry.

std::int64_t InitNumericEntry(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    NumericRecordView record{};
    std::size_t limit = 6;
    if (ReadNumericRecord(control->node, &record)) {
        limit = record.maxChars + UnitString(context, record).size();
    }
    SendMessageW(control->window, EM_LIMITTEXT, limit, 0);
    return 0;
}

std::int64_t ShowNumericEntry(SettingsContext* context, PageRecord*, ControlRecord* control) {
    if (!control || !control->field || !control->window) {
        return 0;
    }
    NumericRecordView record{};
    const bool hasRecord = ReadNumericRecord(control->node, &record) != 0;
    const bool length = IsLength(control);
    const std::int32_t divisor = NumberDivisor(context, control, hasRecord, record);
    const std::u16string text = WindowText(control->window);

    // The number the text shows now (a length in dots); a text of the unit just switched counts
    // as empty.
    bool empty = text.empty();
    std::int32_t parsed = ParseFixedPointText(text.c_str(), divisor, context);
    if (length) {
        parsed = FromDisplayUnit(context, kNoField, parsed);
        empty = empty || IsFieldChangedForRefresh(context, FieldId::vdmDspUnit);
    }
    // The value to show: a feature module's, else the field's.
    const std::int64_t answered = SendControlLengthEvent(context, control, FeatureEvent::kCustomSizeShow, 0);
    std::int32_t value = answered != 0
                             ? FromDisplayUnit(context, kNoField, static_cast<std::int32_t>(answered))
                             : FieldValueNumber(context, control->field);
    const bool matching =
        length && divisor == 10 && AskTwoDecimalCompare(context, control) &&
        ParseFixedPointText(text.c_str(), 100, context) == FieldInDisplayUnit(context, control->field);
    const bool focused = GetFocus() == control->window;
    const bool justChanged = FieldChangeBits(control->field) == 1;
    if ((!empty || focused) && (!justChanged || focused) && (value == parsed || matching)) {
        return 0;
    }

    // The new text; an empty length entry takes a value within the record's range.
    std::int32_t shown = value;
    if (length) {
        if (hasRecord && empty && entry::IsShown(control) &&
            (value > record.maximum || value < record.minimum)) {
            value = std::clamp(value, record.minimum, std::max(record.minimum, record.maximum));
            WriteFieldNumber(context, control->field, value);
        }
        shown = ToDisplayUnit(context, kNoField, value);
        std::int32_t low = 0;
        std::int32_t high = 0;
        if (hasRecord && value >= record.minimum && value <= record.maximum &&
            NodeSizeLimits(context, control, &low, &high)) {
            shown = std::clamp(shown, low, std::max(low, high));
        }
    }
    std::u16string next = Formatted(context, divisor, shown);
    if (hasRecord) {
        next += UnitString(context, record);
    }
    if (next != text) {
        SetWindowTextW(control->window, next.c_str());
    }
    return 0;
}

std::int64_t ReadNumericEntry(SettingsContext* context, PageRecord*, ControlRecord* control, WPARAM wParam,
                              LPARAM) {
    if (!control || !control->field || !control->window || !entry::IsShown(control)) {
        return 0;
    }
    NumericRecordView record{};
    const bool hasRecord = ReadNumericRecord(control->node, &record) != 0;
    const WORD code = HIWORD(wParam);
    if (code == EN_UPDATE) {
        // A text with a unit string: the number's characters and the unit behind them.
        if (hasRecord && record.unitStringId != 0) {
            const std::u16string unit = UnitString(context, record);
            const std::u16string text = WindowText(control->window);
            const bool withUnit = !unit.empty() && text.size() >= unit.size() &&
                                  text.compare(text.size() - unit.size(), unit.size(), unit) == 0;
            SendMessageW(control->window, EM_LIMITTEXT, record.maxChars + (withUnit ? unit.size() : 0), 0);
        }
        return 0;
    }
    const std::uint32_t type = FieldValueType(control->field);
    if (code != EN_CHANGE || type < 1 || type > 6) {
        return 0;
    }
    const std::u16string text = WindowText(control->window);
    const std::int32_t typed =
        ParseFixedPointText(text.c_str(), NumberDivisor(context, control, hasRecord, record), context);
    std::int32_t value = 0;
    if (IsLength(control)) {
        const std::int64_t dots = FromDisplayUnit(context, kNoField, std::max(typed, 0));
        if (IsLengthOutOfField(context, control->field, text, typed, dots)) {
            UndoLastKey(control->window);
            return 0;
        }
        if (typed == FieldInDisplayUnit(context, control->field)) {
            return 0;
        }
        value = static_cast<std::int32_t>(dots);
    } else {
        // A number beyond the field's range is kept at its end, never wrapped into another value.
        value = SaturateToField(control->field, typed);
    }
    if (value == FieldValueNumber(context, control->field)) {
        return 0;
    }
    SendControlLengthEvent(context, control, FeatureEvent::kCustomSizeTyped, typed);
    WriteFieldNumber(context, control->field, value);
    return 1;
}

std::int64_t NumericEntryMessage(SettingsContext* context, PageRecord* page, ControlRecord* control,
                                 UINT message, WPARAM, LPARAM) {
    if (!control || message != WM_KILLFOCUS) {
        return 0;
    }
    NumericRecordView record{};
    const bool hasRecord = ReadNumericRecord(control->node, &record) != 0;
    const bool length = IsLength(control);
    if (hasRecord && control->field && control->window) {
        // The number the text holds; a length whose text still shows the field keeps the field's dots.
        const std::u16string text = WindowText(control->window);
        const std::int32_t current = FieldValueNumber(context, control->field);
        std::int64_t next = 0;
        if (length) {
            const std::int32_t divisor = DisplayDivisor(context);
            std::u16string shown = Formatted(context, divisor, FieldInDisplayUnit(context, control->field)) +
                                   UnitString(context, record);
            shown.resize(std::min(shown.size(), kFormattedChars));
            next = text == shown
                       ? current
                       : FromDisplayUnit(context, kNoField,
                                         std::max(ParseFixedPointText(text.c_str(), divisor, context), 0));
        } else {
            next = ParseFixedPointText(text.c_str(), record.divisor, context);
        }
        const std::int32_t value = SaturateToField(control->field, next);
        const std::int64_t answered =
            SendControlLengthEvent(context, control, FeatureEvent::kCustomSizeOld, 0);
        const std::int32_t old =
            answered != 0 ? FromDisplayUnit(context, kNoField, static_cast<std::int32_t>(answered)) : current;
        if (value != old) {
            if (answered != 0) {
                SendControlDotsEvent(context, control, value);
            }
            WriteFieldNumber(context, control->field, value);
        }
    }
    ControlValueChanged(context, page, control, 0, 0);

    // The custom paper sizes stay within their size limits.
    const std::int16_t pageId = page ? page->pageId : 0;
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (length && hasRecord && control->field && (pageId == kUserSizePage || pageId == kCustomSizePage) &&
        NodeSizeLimits(context, control, &low, &high)) {
        const std::int32_t shown = FieldInDisplayUnit(context, control->field);
        if (shown < low || shown > high) {
            const std::int32_t dots = FromDisplayUnit(context, kNoField, shown < low ? low : high);
            SendControlDotsEvent(context, control, dots);
            WriteFieldNumber(context, control->field, dots);
        }
    }
    if (control->field) {
        SetFieldChangeState(context, control->field, 1);
        if (control->window) {
            InvalidateRect(control->window, nullptr, FALSE);
        }
    }
    return 0;
}

} // namespace gryn::ui
