// The version comparisons and the step-by-step upgrade of an older devmode by the model's
// conversion rules.
#include "settings/engine/devmode_upgrade.h"

#include "settings/core/devmode.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/name_tables.h"
#include "settings/model/rule_eval.h"
#include "names/field_dictionary.h"

namespace {

// Slot of the driver record that holds the current version key.
constexpr int kSlotVersionKey = 35;
// The first major version whose keys can be compared.
constexpr std::uint32_t kFirstComparableMajor = 3;

std::uint32_t ReadLe32(const BYTE* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void WriteLe32(BYTE* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

std::uint32_t CurrentVersionKey(const SettingsContext* context) {
    const DriverRecord* record =
        context && context->driverRecord ? context->driverRecord : GetTemplateDriverRecord();
    return static_cast<std::uint32_t>(record->slot[kSlotVersionKey]);
}

// Where the devmode's private part starts, when the devmode holds a whole one whose size word
// says it is of this platform's size; 0 otherwise.
std::uint32_t CheckedPrivatePart(const SettingsImage* devmode) {
    const std::uint32_t at = DevmodePrivateOffset(devmode->bytes, GetDevmodeSize());
    if (at == 0 || ReadLe32(devmode->bytes + at + kPrivPrivateSize) != GetPrivateDevmodeSize()) {
        return 0;
    }
    return at;
}

} // namespace

int CompareVersionNumbers(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t majorA = a / 100;
    const std::uint32_t majorB = b / 100;
    if (majorA < kFirstComparableMajor && majorB < kFirstComparableMajor) {
        return kVersionNotComparable;
    }
    if (majorA == majorB) {
        return a % 100 < b % 100 ? kVersionOlder : kVersionNotOlder;
    }
    return majorA > majorB ? kVersionNotOlder : kVersionNotComparable;
}

int CompareDevmodeVersions(const SettingsImage* devmode) {
    if (!devmode) {
        return -1;
    }
    const std::uint32_t at = CheckedPrivatePart(devmode);
    if (at == 0) {
        return kVersionNotComparable;
    }
    return CompareVersionNumbers(ReadLe32(devmode->bytes + at + kPrivVersionKey), CurrentVersionKey(nullptr));
}

int UpgradeDevmode(SettingsImage* devmode, SettingsContext* context) {
    if (!context || !context->image || CompareDevmodeVersions(devmode) != kVersionOlder) {
        return 0;
    }
    // The key to write: the image's own private part must be there to take it.
    const std::uint32_t own = DevmodePrivateOffset(context->image->bytes, GetDevmodeSize());
    if (own == 0) {
        return 0;
    }
    const std::uint32_t from = ReadLe32(devmode->bytes + CheckedPrivatePart(devmode) + kPrivVersionKey);
    const std::uint32_t current = CurrentVersionKey(context);
    const int result = RunConversionSteps(from, current, context);
    WriteLe32(context->image->bytes + own + kPrivVersionKey, current);
    return result;
}

int RunConversionSteps(std::uint32_t from, std::uint32_t to, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const ModelEntry* entry = ModelEntryByName(context, kConvertDevmodeEntry);
    FieldDescriptor* step = FindField(context, FieldId::wdmConvertVersion);
    if (!entry || entry->entryId == 0 || !step) {
        return 0;
    }
    if (CompareVersionNumbers(from, to) != kVersionOlder) {
        return 1;
    }
    for (std::uint32_t v = from + 1; v <= to; ++v) {
        SetFieldValue(context, step, v);
        RunItemTransacts(entry->entryId, context);
        if (GetFieldValue(context, step) >= to) {
            break;
        }
    }
    return 1;
}
