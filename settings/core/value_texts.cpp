// Value texts: resource strings completed by the decoration table with values of the current
// settings (tray names, user paper sizes and their dimensions, unit names, size ranges, texts of
// the feature modules, custom media names).
#include "settings/core/resource_strings.h"

#include "settings/core/feature_bits.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/user_size_records.h"
#include "settings/core/text_util.h"
#include "settings/core/units.h"
#include "settings/core/value_text_internal.h"
#include "settings/core/custom_size_limits.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <string>

namespace {

constexpr DecorationRow kDecorations[] = {
#include "tables/value_decorations.inc"
};
static_assert(std::size(kDecorations) == kDecorationRowCount + 1);

// Fields the decorations read.
// The user paper sizes of kind 2 (fields 1 to 10 stand for user sizes 1 to 10), and the two
// custom sizes.
constexpr std::uint16_t kLastUserSizeField = 10;
constexpr std::uint16_t kCustomPaperSizeField = 11;
// The pages of the custom size dialogs (the context's current page id).
constexpr std::uint32_t kPageUserSize = 1017;
constexpr std::uint32_t kPageCustomSize = 1041;
// The size-range formats of the length (the others are of the width).
constexpr std::uint32_t kRangeLengthFirst = 13273;
constexpr std::uint32_t kRangeLengthLast = 13274;
// Bytes of a user size's name, of a custom media name in the ANSI code page, and the feature bit
// that turns the custom media names on with the model's capability.
constexpr std::size_t kUserSizeNameBytes = 64;
constexpr std::size_t kCustomMediaBytes = 256;
constexpr std::uint32_t kCustomMediaFeatureBit = 12;

bool InchUnit(const SettingsContext* context) {
    return DisplayUnitOf(context) == kUnitSelectHundredthInch;
}

// The name of the display unit, loaded without decoration.
std::u16string UnitName(SettingsContext* context) {
    WCHAR name[kUnitNameChars] = {};
    ResLoadString(context, InchUnit(context) ? kStringUnitHundredthInch : kStringUnitTenthMm, name,
                  kUnitNameChars, 0);
    return name;
}

// "(w.w x l.l" with the unit name and ")": the dimensions of 1200-dpi dots in the display unit.
std::u16string DimensionsText(SettingsContext* context, std::int32_t widthDots, std::int32_t lengthDots) {
    const int digits = InchUnit(context) ? 2 : 1;
    return u"(" + FixedPointText(ToDisplayUnit(context, kNoField, widthDots), digits) + u" x " +
           FixedPointText(ToDisplayUnit(context, kNoField, lengthDots), digits) + UnitName(context) + u")";
}

std::int32_t Clamp(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    return value > maximum ? maximum : (value < minimum ? minimum : value);
}

// Kind 2, ids of user sizes 1-10: the size's name and its dimensions, each clamped into the
// limits of its tray and orientation. Without the record the text stays as loaded.
std::u16string UserSizeText(SettingsContext* context, std::uint16_t sizeNumber, std::u16string text) {
    FreeSizeRecord record{};
    if (!GetUserSizeRecord(context, sizeNumber - 1, &record)) {
        return text;
    }
    std::int32_t width = record.width;
    std::int32_t length = record.length;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    if (GetCustomSizeLimits(context, record.tray, record.orientation, &maximum, &minimum, 0)) {
        width = Clamp(width, minimum, maximum);
    }
    if (GetCustomSizeLimits(context, record.tray, record.orientation, &maximum, &minimum, 1)) {
        length = Clamp(length, minimum, maximum);
    }
    char name[kUserSizeNameBytes + 1] = {};
    std::copy_n(record.name, kUserSizeNameBytes, name);
    WCHAR wide[kUserSizeNameBytes] = {};
    AnsiToWide(wide, name, static_cast<int>(kUserSizeNameBytes));
    return std::u16string(wide) + DimensionsText(context, width, length);
}

// Kind 2: the user size's text, or the loaded text with the custom size's dimensions.
std::u16string DimensionsDecoration(SettingsContext* context, const DecorationRow& row, std::u16string text) {
    const std::uint16_t sizeNumber = FieldNumber(row.fieldId);
    if (sizeNumber >= 1 && sizeNumber <= kLastUserSizeField) {
        text = UserSizeText(context, sizeNumber, std::move(text));
    } else {
        const bool paper = sizeNumber == kCustomPaperSizeField;
        const auto width = static_cast<std::int32_t>(
            GetItemOption(context, paper ? FieldId::vdmPaperFreeSizeWidth : FieldId::vdmPrintFreeSizeWidth));
        const auto length = static_cast<std::int32_t>(GetItemOption(
            context, paper ? FieldId::vdmPaperFreeSizeLength : FieldId::vdmPrintFreeSizeLength));
        text += DimensionsText(context, width, length);
    }
    return text;
}

// The tray and orientation of the size being edited on the current page; false on any other
// page.
bool RangeTrayOfPage(SettingsContext* context, std::int32_t* tray, std::int32_t* orientation) {
    FieldId trayField = kNoField;
    FieldId orientField = kNoField;
    if (context->currentPage == kPageUserSize) {
        trayField = FieldId::wdmFreeSizeTray;
        orientField = FieldId::wdmFreeSizeOrient;
    } else if (context->currentPage == kPageCustomSize) {
        const bool paper = GetItemValue(context, FieldId::wdmInputFreeSizeType) == 1;
        trayField = paper ? FieldId::vdmPaperFreeSizeTray : FieldId::vdmPrintFreeSizeTray;
        orientField = paper ? FieldId::vdmPaperFreeSizeOrient : FieldId::vdmPrintFreeSizeOrient;
    } else {
        return false;
    }
    *tray = static_cast<std::int32_t>(GetItemValue(context, trayField));
    *orientation = static_cast<std::int32_t>(GetItemValue(context, orientField));
    return true;
}

// A range bound in the display unit as the range texts show it: 0.1 mm without a trailing ",0".
std::u16string RangeBoundText(SettingsContext* context, std::int32_t units) {
    const bool inch = InchUnit(context);
    WCHAR text[32] = {};
    FormatFixedPoint(text, std::size(text), inch ? 100 : 10, units, context);
    std::u16string bound(text);
    if (!inch && bound.size() >= 2 && bound.back() == u'0') {
        bound.resize(bound.size() - 2);
    }
    return bound;
}

// Kind 5: the loaded format filled with the lower and upper bound of the allowed range.
void SizeRangeDecoration(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer,
                         std::size_t capacity) {
    const std::u16string format(buffer);
    std::int32_t tray = 0;
    std::int32_t orientation = 0;
    std::int32_t maximum = 0;
    std::int32_t minimum = 0;
    const int lengthFlag = stringId >= kRangeLengthFirst && stringId <= kRangeLengthLast ? 1 : 0;
    if (RangeTrayOfPage(context, &tray, &orientation) &&
        GetCustomSizeLimits(context, tray, orientation, &maximum, &minimum, lengthFlag)) {
        minimum = ToDisplayUnit(context, kNoField, minimum);
        maximum = ToDisplayUnit(context, kNoField, maximum);
    } else {
        minimum = 0;
        maximum = 0;
    }
    FillTextPlaceholders(buffer, capacity, format, RangeBoundText(context, minimum),
                         RangeBoundText(context, maximum));
}

// Kind 6: the stored custom media name, in the ANSI code page cut to the buffer without
// separating a double-byte character; only with the model capability and the driver feature.
void CustomMediaDecoration(SettingsContext* context, const DecorationRow& row, LPWSTR buffer,
                           std::size_t capacity) {
    if (!HasModelCapability(context, kCustomMediaCapability) || !FeatureBit(kCustomMediaFeatureBit)) {
        return;
    }
    FieldDescriptor* d = FindField(context, row.fieldId);
    WCHAR name[kCustomMediaBytes] = {};
    if (!d || !GetFieldText(context, d, name, std::size(name)) || name[0] == 0) {
        return;
    }
    char ansi[kCustomMediaBytes + 1] = {};
    if (WideToAnsi(ansi, name, static_cast<int>(sizeof ansi)) < 0) {
        return;
    }
    std::size_t bytes = std::char_traits<char>::length(ansi);
    if (bytes >= capacity) {
        // Cut to capacity - 1 bytes, stepping over whole double-byte characters.
        std::size_t keep = 0;
        for (std::size_t i = 0; i < capacity - 1;) {
            const auto lead = static_cast<unsigned char>(ansi[i]);
            const std::size_t step = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
            if (i + step > capacity - 1) {
                break;
            }
            i += step;
            keep = i;
        }
        ansi[keep] = 0;
    }
    AnsiToWide(buffer, ansi, static_cast<int>(capacity));
}

} // namespace

const DecorationRow* GetDecorationTable() {
    return kDecorations;
}

const DecorationRow* FindDecorationRow(std::uint32_t stringId) {
    for (const DecorationRow* row = kDecorations; row->stringId != 0; ++row) {
        if (row->stringId == stringId) {
            return row;
        }
    }
    return nullptr;
}

void DecorateString(SettingsContext* context, std::uint32_t stringId, LPWSTR buffer, std::size_t capacity) {
    const DecorationRow* row = FindDecorationRow(stringId);
    if (!context || !buffer || capacity == 0 || !row) {
        return;
    }
    buffer[capacity - 1] = 0;
    std::u16string text(buffer);
    switch (row->kind) {
    case kDecorateFieldText: {
        WCHAR field[kUiTextChars] = {};
        if (FieldDescriptor* d = FindField(context, row->fieldId)) {
            GetFieldText(context, d, field, std::size(field));
        }
        text += u":";
        text += field;
        break;
    }
    case kDecorateDimensions:
        text = DimensionsDecoration(context, *row, std::move(text));
        if (IsListedLanguage(context)) {
            CopyTextCut(buffer, capacity, text);
            UseDecimalComma(buffer);
            return;
        }
        break;
    case kDecorateUnitName:
        text = UnitName(context);
        break;
    case kDecorateByModule: {
        ValueTextRequest request{stringId, buffer, capacity};
        SendFeatureEvent(context, FeatureEvent::kValueText, &request);
        buffer[capacity - 1] = 0;
        return;
    }
    case kDecorateSizeRange:
        SizeRangeDecoration(context, stringId, buffer, capacity);
        return;
    case kDecorateCustomMedia:
        CustomMediaDecoration(context, *row, buffer, capacity);
        return;
    default:
        return;
    }
    CopyTextCut(buffer, capacity, text);
}
