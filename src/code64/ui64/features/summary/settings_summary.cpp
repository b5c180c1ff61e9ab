// The settings summary: the lines of a summary list written with the values of the moment.
#include "features/summary/settings_summary.h"

#include "contexts/field_access.h"
#include "sheets/controls/kind_dispatch.h"
#include "settings/core/public/fields.h"
#include "settings/core/public/locale.h"
#include "settings/engine/engine.h"
#include "settings/model/public/rules.h"
#include "ui/winuser.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>
#include <string_view>

namespace gryn::ui {
namespace {

// The labels whose rows are counted: a label's rule may depend on which of its rows it is.
constexpr std::uint16_t kCountedLabels[] = {1021, 1030, 1031, 1032, 1033, 1043, 1044, 1201, 1203};
static_assert(std::size(kCountedLabels) == std::size(SummaryCounts{}.perLabel));

// The label that stands for the media type of a cover, insert or back cover: the row follows the
// feature whose media-type choice on its dialog is bound to the row's item B.
constexpr std::uint16_t kLabelCoverMediaType = 1145;
struct MediaTypeChoice {
    std::int16_t pageId;
    std::int16_t controlId;
    FieldId feature;
};
constexpr MediaTypeChoice kMediaTypeChoices[] = {
    {1030, 2861, FieldId::vdmFuncSelectCover},
    {1031, 2863, FieldId::vdmFuncSelectMark},
    {1043, 2865, FieldId::vdmFuncSelectBack},
    {4014, 2855, FieldId::vdmFuncSelectReverseCover},
};

// vdmOSKind of Windows NT 4.0 and of Windows 2000 and later.
constexpr std::uint64_t kOsKindNt40 = 1;
constexpr std::uint64_t kOsKind2000 = 2;

// vdmScaleType: 1 a zoom by one factor, 3 the two directions apart.
constexpr std::uint64_t kScaleUniform = 1;
constexpr std::uint64_t kScaleApart = 3;

constexpr char16_t kLineBreak[] = u"\r\n";
constexpr std::size_t kLineBreakChars = 2;

std::uint64_t Value(SettingsContext* context, FieldId id) {
    return GetItemValue(context, id, nullptr);
}

bool On(SettingsContext* context, FieldId id) {
    return Value(context, id) == 1;
}

bool Between(std::uint16_t label, std::uint16_t first, std::uint16_t last) {
    return label >= first && label <= last;
}

// The row's place among the rows of its label (counted in); -1 for a label that is not counted.
int CountRow(std::uint16_t label, SummaryCounts* counts) {
    for (std::size_t i = 0; i < std::size(kCountedLabels); ++i) {
        if (kCountedLabels[i] == label) {
            return counts ? counts->perLabel[i]++ : 0;
        }
    }
    return -1;
}

// The stamp kind a counted stamp row stands for by its place (1 text, 2 image, 3 overlay); 0 when
// the place has none (the row is then shown).
std::uint64_t StampKindOfPlace(std::uint16_t label, int k) {
    const int kinds = label == 1033 ? 3 : label == 1203 ? 1 : 2;
    return k >= 0 && k < kinds ? static_cast<std::uint64_t>(k + 1) : 0;
}

// A media-type row: the first media-type choice of the context bound to item B decides.
bool MediaTypeRowShown(SettingsContext* context, const SummaryRow& row) {
    for (const MediaTypeChoice& choice : kMediaTypeChoices) {
        PageRecord* page = FindPageById(context, choice.pageId);
        const ControlRecord* control = page ? FindControlById(context, page, choice.controlId) : nullptr;
        if (control && static_cast<std::uint16_t>(control->entryId) == row.itemB) {
            return On(context, choice.feature);
        }
    }
    return true;
}

bool MarginRowShown(SettingsContext* context, std::uint16_t label, int k) {
    constexpr int kHeaderFooterParts = 3;
    // A position or format row past the date, page number and text has no rule: it is shown.
    if ((label == 1043 || label == 1044) && (k < 0 || k >= kHeaderFooterParts)) {
        return true;
    }
    if (!On(context, FieldId::vdmFuncSelectMargin)) {
        return false;
    }
    const std::uint64_t shift = Value(context, FieldId::vdmShiftDir);
    switch (label) {
    case 1043:
    case 1044: {
        constexpr FieldId kParts[] = {FieldId::vdmHFFuncSelectDate, FieldId::vdmHFFuncSelectPage,
                                      FieldId::vdmHFFuncSelectString};
        static_assert(std::size(kParts) == kHeaderFooterParts);
        return On(context, kParts[k]);
    }
    case 1047:
        return shift == 1 || shift == 3;
    case 1048:
        return shift == 2 || shift == 4;
    case 1049:
        return shift == 1 || shift == 2;
    case 1050:
        return shift == 3 || shift == 4;
    default:
        return true;
    }
}

bool IsMarginLabel(std::uint16_t label) {
    return Between(label, 1037, 1053);
}

bool IsStampLabel(std::uint16_t label) {
    return Between(label, 1021, 1036) || label == 1203;
}

bool StampRowShown(SettingsContext* context, std::uint16_t label, int k) {
    std::uint64_t kind = 0;
    if (Between(label, 1022, 1029)) {
        kind = 1;
    } else if (label == 1034) {
        kind = 2;
    } else if (label == 1035 || label == 1036) {
        kind = 3;
    } else {
        // 1021, 1030-1033 and 1203: by the row's place among its label's rows.
        kind = StampKindOfPlace(label, k);
        if (kind == 0) {
            return true;
        }
    }
    return On(context, FieldId::vdmFuncSelectWaterMark) && Value(context, FieldId::vdmWmKind) == kind;
}

// Appends the text, cut to the room left before the terminator; answers the characters written.
std::size_t Append(LPWSTR buffer, std::size_t capacity, std::size_t& length, const char16_t* text,
                   std::size_t count) {
    const std::size_t room = capacity - 1 - length;
    const std::size_t n = std::min(count, room);
    std::copy_n(text, n, buffer + length);
    length += n;
    buffer[length] = 0;
    return n;
}

bool IsMultiLine(HWND window) {
    return (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & ES_MULTILINE) != 0;
}

struct TextBuffer {
    std::unique_ptr<WCHAR[]> text;
    explicit TextBuffer(std::size_t chars) : text(new (std::nothrow) WCHAR[chars]) {
        if (text) {
            text[0] = 0;
        }
    }
};

} // namespace

const SummaryListDescriptor* ControlSummaryList(const ControlRecord* control) {
    return reinterpret_cast<const SummaryListDescriptor*>(
        GetKindDescriptor(control, kind_descriptor::kSummaryList));
}

int IsSummaryRowShown(SettingsContext* context, const SummaryRow& row, SummaryCounts* counts) {
    const std::uint16_t label = row.labelStringId;
    const int k = CountRow(label, counts);
    const std::uint64_t scale = Value(context, FieldId::vdmScaleType);
    switch (label) {
    case 1006:
    case 1007:
        return scale == kScaleApart;
    case 1008:
        return scale == kScaleUniform;
    case 1010:
    case 1011:
        return On(context, FieldId::vdmFuncSelectCover);
    case 1016:
    case 1017:
        return On(context, FieldId::vdmFuncSelectMark);
    case 1127:
    case 1128:
        return On(context, FieldId::vdmFuncSelectBack);
    case 1020:
        return On(context, FieldId::vdmFuncSelectNup);
    case 1201:
        return k > 1 || On(context, FieldId::vdmFuncSelectNup);
    case kLabelCoverMediaType:
        return MediaTypeRowShown(context, row);
    case 1057:
        return Value(context, FieldId::vdmOSKind) == kOsKindNt40;
    case 1148: {
        const std::uint64_t os = Value(context, FieldId::vdmOSKind);
        return os == kOsKindNt40 || os == kOsKind2000;
    }
    case 1058: {
        const UiEntry* node = GetFieldNode(FieldId::vdmEmulation, context);
        return !node || !IsOptionDisabled(node, 0, context);
    }
    default:
        break;
    }
    if (IsMarginLabel(label)) {
        return MarginRowShown(context, label, k);
    }
    if (IsStampLabel(label)) {
        return StampRowShown(context, label, k);
    }
    return 1;
}

std::size_t ComposeSettingsSummary(SettingsContext* context, const SummaryListDescriptor* list, LPWSTR buffer,
                                   std::size_t capacity, std::size_t reserve) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    buffer[0] = 0;
    if (!list || list->rowCount <= 0 || !list->rows) {
        return 0;
    }
    std::size_t length = 0;
    SummaryCounts counts{};
    for (std::int16_t i = 0; i < list->rowCount; ++i) {
        const SummaryRow& row = list->rows[i];
        if (IsSummaryRowShown(context, row, &counts)) {
            // The label, then straight after it the value: item B while item A is on (a row
            // without item A counts as on), else item A's own value, else nothing (a heading).
            // Each is loaded with the room left, so neither writes past the buffer.
            length += static_cast<std::size_t>(std::max(
                0, ResLoadString(context, row.labelStringId, buffer + length, capacity - length, 1)));
            buffer[length] = 0;
            const std::uint64_t a = row.itemA != 0 ? GetFieldOptionById(context, row.itemA, nullptr) : 1;
            const std::uint16_t shown = a == 1 && row.itemB != 0 ? row.itemB : row.itemA;
            if (shown != 0) {
                length += static_cast<std::size_t>(
                    std::max(0, FormatItemValue(context, shown, buffer + length, capacity - length)));
                buffer[length] = 0;
            }
            if (i + 1 == list->rowCount) {
                break;
            }
            // A line break goes in whole or not at all: a text with no room for it is full.
            if (capacity - 1 - length < kLineBreakChars) {
                break;
            }
            Append(buffer, capacity, length, kLineBreak, kLineBreakChars);
            if (capacity - 1 - length < reserve) {
                Append(buffer, capacity, length, kSummaryCutOffMarker, std::size(kSummaryCutOffMarker) - 1);
                break;
            }
        }
    }
    return length;
}

void ExpandLineBreakEscapes(LPWSTR text) {
    if (!text) {
        return;
    }
    for (std::size_t i = 0; text[i] != 0 && text[i + 1] != 0; ++i) {
        if (text[i] == u'\\' && text[i + 1] == u'n') {
            text[i] = u'\r';
            text[i + 1] = u'\n';
            ++i;
        }
    }
}

void BuildSettingsSummary(SettingsContext* context, const PageRecord*, const ControlRecord* control) {
    if (!control || !control->window) {
        return;
    }
    const SummaryListDescriptor* list = ControlSummaryList(control);
    const std::size_t chars = list ? kSummaryChars : kPlainStatusChars;
    TextBuffer built(chars);
    TextBuffer shown(chars);
    if (!built.text || !shown.text) {
        return;
    }
    if (list) {
        ComposeSettingsSummary(context, list, built.text.get(), chars, kSummaryReserve);
    } else if (control->field && FieldAreaBitsOf(control->field) != 0) {
        if (!GetFieldText(context, control->field, built.text.get(), chars)) {
            built.text[0] = 0;
        }
    } else {
        GetWindowTextW(control->window, built.text.get(), static_cast<int>(chars));
    }
    GetWindowTextW(control->window, shown.text.get(), static_cast<int>(chars));
    if (IsMultiLine(control->window)) {
        ExpandLineBreakEscapes(built.text.get());
    }
    // Set only when the text changed, so that a paint with the same settings leaves the window be.
    if (std::u16string_view(built.text.get()) != std::u16string_view(shown.text.get())) {
        SetWindowTextW(control->window, built.text.get());
    }
}

std::int64_t HandleSummaryPageMessage(SettingsContext* context, const PageRecord* page,
                                      const ControlRecord* control, std::uint32_t message, std::uint64_t,
                                      std::int64_t, void*) {
    if (page && control && message == WM_PAINT && page->pageId == kPageQualityStatus &&
        control->controlId == kQualityStatusList) {
        BuildSettingsSummary(context, page, control);
    }
    return 0;
}

} // namespace gryn::ui
