// Small settings rules on top of typed access.
#include "settings/core/setting_rules.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/hook_list.h"
#include "settings/core/static_tables.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <cstdlib>
#include <cstring>

namespace {

// As vdmOutPaperSize, this value means that the output paper follows dmPaperSize. It lies just
// below the locale sizes 1025-1028.
constexpr std::int32_t kSameAsInput = 1024;
// Splits the locale paper list into two parts. The same number is also a locale output size in
// vdmOutPaperSize, so its meaning depends on where it is read.
constexpr std::int32_t kLocaleListSeparator = 1027;

// Keeps the low 32 bits as a signed number: 0xFFFFFFFF reads as -1.
std::int32_t Value(const SettingsContext* context, FieldId id) {
    return static_cast<std::int32_t>(GetItemValue(context, id));
}

bool IsLocaleOutputPaper(std::int32_t size) {
    return size >= 1025 && size <= 1028;
}

} // namespace

int IsMetricUnit(const SettingsContext* context) {
    return Value(context, FieldId::vdmDspUnit) == 0 ? 1 : 0;
}

// The product is cut to 32 bits before the division, so 65536 * 65536 / 65536 gives 0. Nothing is
// rounded: 7 * 1 / 2 gives 3.
std::int32_t MulDivSigned(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) {
        return -1;
    }
    // Products that leave 32 bits wrap as the driver's 32-bit arithmetic does.
    std::int32_t product =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
    // Dividing the lowest 32-bit number by -1 overflows, which is undefined for signed integers.
    // The unsigned negation wraps instead and leaves -2147483648 as it is.
    if (c == -1) {
        return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(product));
    }
    return product / c;
}

int ReadDriverId(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    LPCWSTR ini = ModelIniPathOf(context);
    // Only a path with a drive, such as one starting "C:", goes on; a network path starting with
    // two backslashes leaves the field unwritten.
    if (!ini || !ini[0] || ini[1] != u':') {
        return 0;
    }
    UINT id = IniReadInt(DriverNameOf(context), u"DriverID", 0, ModelIniPathOf(context));
    return SetItemValue(context, FieldId::vdmDriverID, id);
}

// Only the value 1 of vdmHiddenFunc16 inverts the result, and it does so both ways: a driver type
// of 0 then gives 1.
int UseInchPaper(const SettingsContext* context) {
    int inch =
        Value(context, FieldId::vdmDriverType) != 0 && Value(context, FieldId::vdmLocaleID) != 0 ? 1 : 0;
    if (Value(context, FieldId::vdmHiddenFunc16) == 1) {
        inch = !inch;
    }
    return inch;
}

// Combines the unit system with the module's answer, where 1 means small and any other answer
// large. The results are Windows paper codes: 1 Letter, 3 Tabloid, 9 A4, 8 A3.
std::int32_t LocalePaper(SettingsContext* context) {
    int inch = UseInchPaper(context);
    std::uint64_t answer = 0;
    bool answered = context && SendFeatureEvent(context, FeatureEvent::kLocalePaperSmall, &answer) != 0;
    // Without an answering module the small size (Letter or A4) is taken.
    bool small = answered ? answer == 1 : true;
    if (inch) {
        return small ? 1 : 3;
    }
    return small ? 9 : 8;
}

// Small locale papers (9 and 1) search the part before the separator, large ones the part after
// it. A 0 ends the list.
int IsPaperInLocaleList(SettingsContext* context, std::int32_t paper) {
    const std::int32_t* list = GetLocalePaperList();
    std::int32_t locale = LocalePaper(context);
    std::size_t i = 0;
    if (locale == 9 || locale == 1) {
        for (; list[i] != 0 && list[i] != kLocaleListSeparator; ++i) {
            if (list[i] == paper) {
                return 1;
            }
        }
        return 0;
    }
    while (list[i] != 0 && list[i] != kLocaleListSeparator) {
        ++i;
    }
    // Without a separator the index stands on the closing 0, and stepping on would read past the
    // list.
    if (list[i] != kLocaleListSeparator) {
        return 0;
    }
    for (++i; list[i] != 0; ++i) {
        if (list[i] == paper) {
            return 1;
        }
    }
    return 0;
}

// Answers 1 only when every condition holds; ResolveOutputPaper then replaces the input size by
// the locale paper.
int OutputSizeDiffers(SettingsContext* context) {
    if (!(static_cast<std::uint32_t>(Value(context, FieldId::vdmFrontFunc)) & 0x8) ||
        Value(context, FieldId::vdmExtOutput2A4Fit) == 0) {
        return 0;
    }
    std::int32_t out = Value(context, FieldId::vdmOutPaperSize);
    if (out < kSameAsInput || out > 1028) {
        return 0;
    }
    std::int32_t method = Value(context, FieldId::vdmPrnMethod);
    if (method == 5 || method == 7) {
        return 0;
    }
    // Once scaling is selected, only scale type 2 still lets the output size differ.
    if (Value(context, FieldId::vdmFuncSelectScale) != 0 && Value(context, FieldId::vdmScaleType) != 2) {
        return 0;
    }
    std::int32_t paper = Value(context, FieldId::dmPaperSize);
    if (LocalePaper(context) == paper) {
        return 0;
    }
    return IsPaperInLocaleList(context, paper);
}

// With 1024 stored, input A3 (8) and locale paper A4 (9), the result is 9 if OutputSizeDiffers
// agrees, else 8. Sizes 1025-1028 always give the locale paper; any other value is returned
// unchanged.
std::int32_t ResolveOutputPaper(SettingsContext* context) {
    std::int32_t out = Value(context, FieldId::vdmOutPaperSize);
    if (out == kSameAsInput) {
        return OutputSizeDiffers(context) ? LocalePaper(context) : Value(context, FieldId::dmPaperSize);
    }
    if (IsLocaleOutputPaper(out)) {
        return LocalePaper(context);
    }
    return out;
}

void SetBalanceMacroByResolution(std::int32_t resolution, SettingsContext* context) {
    if (!context || Value(context, FieldId::vdmUseUserMacro) != 0) {
        return;
    }
    // Only these four exact values count as standard: 500 gives 18.
    bool standard = resolution == 200 || resolution == 300 || resolution == 400 || resolution == 600;
    SetItemValue(context, FieldId::vdmBalanceMacro, standard ? 17 : 18);
}

void SetModelCodeField(SettingsContext* context) {
    FieldDescriptor* other = nullptr;
    // Called for the descriptor, not the value; it starts as null so that a field that isn't found
    // is noticed below.
    GetItemValue(context, FieldId::vdmOther, &other);
    if (!context || !other) {
        return;
    }
    const char* code = ModelCodeString(static_cast<std::uint32_t>(Value(context, FieldId::vdmDriverType)));
    std::uint32_t size = FieldSize(other);
    if (!code || size == 0) {
        return;
    }
    auto* buffer = static_cast<char*>(std::calloc(1, size));
    if (!buffer) {
        return;
    }
    std::size_t n = std::strlen(code);
    // At least one zero byte always remains as the terminator: an 8-character code in an 8-byte
    // field is cut to 7.
    std::memcpy(buffer, code, n < size ? n : size - 1);
    // The field's value is passed as the buffer's address, so the buffer must live until this call
    // returns.
    SetItemValue(context, FieldId::vdmOther, reinterpret_cast<std::uint64_t>(buffer));
    std::free(buffer);
}

void OnInstalledOption(FieldId, std::uint32_t, void*, SettingsContext*) {}

int SetCharsetItem(SettingsContext* context, FieldId fieldId) {
    // The unsigned cast keeps a negative number from being sign-extended to 64 bits.
    return SetItemValue(context, fieldId, static_cast<std::uint32_t>(CharsetOfCodePage()));
}

// The two bits are independent: 3 sets both fields, 0 neither.
void SetAuthCharsets(SettingsContext* context, std::uint32_t flags) {
    if (flags & 1) {
        SetCharsetItem(context, FieldId::vdmAuthUserNameCharSet);
    }
    if (flags & 2) {
        SetCharsetItem(context, FieldId::vdmAuthPasswordCharSet);
    }
}
