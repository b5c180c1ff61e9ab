// Filters of settings fields that the stored-settings and settings-file code share.
#include "settings/store/persist/item_filters.h"

#include "settings/core/feature_bits.h"
#include "settings/core/image.h"
#include "settings/core/static_tables.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {
// Field group of the printer-section ids that are not device items.
constexpr int kNotPrinterSectionGroup = 5;
constexpr std::uint32_t kCustomMediaFeatureBit = 12;
} // namespace

int IsCustomMediaActive(const SettingsContext* context) {
    if (!context) {
        return 0;
    }
    // Both conditions must hold. The feature bit is tested first, so the model is not consulted
    // when the bit is clear.
    return FeatureBit(kCustomMediaFeatureBit) && HasModelCapability(context, kCustomMediaCapability) ? 1 : 0;
}

int IsPrinterSectionItem(const FieldDescriptor* row) {
    // The range test comes before the group lookup, so group 5 only carves exceptions out of
    // 10001-10434: id 10354 passes the range but is in the group, which gives 0.
    if (!row || row->id < kFirstPrinterSectionId || row->id > kLastPrinterSectionId) {
        return 0;
    }
    return IsFieldInGroup(kNotPrinterSectionGroup, static_cast<int>(row->id)) ? 0 : 1;
}

int IsCustomMediaItem(const SettingsContext* context, const FieldDescriptor* row) {
    if (!row || row->id < kFirstCustomMediaId || row->id > kLastCustomMediaId) {
        return 0;
    }
    // A null context needs no test of its own here, because IsCustomMediaActive answers 0 for it.
    return IsCustomMediaActive(context);
}

namespace {
// Field group of the public header words.
constexpr int kHeaderWordsGroup = 4;

// Both ends are inclusive. The 64-bit parameters take 16-bit ids and wider row ids alike without
// narrowing.
bool InRange(std::uint64_t id, std::uint64_t first, std::uint64_t last) {
    return id >= first && id <= last;
}
} // namespace

int IsSettingsFileItem(const FieldDescriptor* row) {
    if (!row || row->id == 0 || IsFieldInGroup(kHeaderWordsGroup, static_cast<int>(row->id))) {
        return 0;
    }
    const std::uint64_t id = row->id;
    if (InRange(id, 697, 914) || InRange(id, 1250, 1543) || InRange(id, 10001, 10434)) {
        return 0;
    }
    // Id 681 passes here, whereas IsNotPasswordItem refuses it, so the two lists are not
    // interchangeable.
    return id == 207 || id == 208 || InRange(id, 608, 610) || id == 682 || id == 683 ? 0 : 1;
}

int IsNotAuthenticationItem(const FieldDescriptor* row) {
    return row && row->id != 0 && !InRange(row->id, 1113, 1116) ? 1 : 0;
}

int IsNotJobCompleteSupportItem(const FieldDescriptor* row) {
    return row && row->id != 0 && row->id != 562 && row->id != 563 ? 1 : 0;
}

int IsNotLockInfoItem(std::uint16_t id) {
    return id != 0 && !InRange(id, 1201, 1216) ? 1 : 0;
}

int IsNotPasswordItem(const FieldDescriptor* row) {
    if (!row || row->id == 0) {
        return 0;
    }
    const std::uint64_t id = row->id;
    return id == 207 || id == 208 || InRange(id, 608, 610) || InRange(id, 681, 683) ? 0 : 1;
}

int IsNotGroup3Item(const FieldDescriptor* row) {
    constexpr int kPublicHeaderGroup = 3;
    return row && row->id != 0 && !IsFieldInGroup(kPublicHeaderGroup, static_cast<int>(row->id)) ? 1 : 0;
}

int IsNotJobCompleteItem(const FieldDescriptor* row) {
    if (!row || row->id == 0) {
        return 0;
    }
    const std::uint64_t id = row->id;
    return id == 530 || id == 531 || id == 562 || id == 563 ? 0 : 1;
}

int IsLockGroupItem(std::uint16_t id) {
    // Id 0 counts as a match here, while the IsNot filters answer 0 for it.
    return id == 0 || id == 10386 || InRange(id, 10418, 10434) ? 1 : 0;
}

namespace {
// The bit table, SecretItemIds and ClearSecretPlaces all work from this list, so an id added here
// reaches all of them. Its order does not matter, since the table size comes from the largest id.
constexpr FieldId kSecrets[] = {FieldId::vdmUserCode,
                                FieldId::vdmJOBPassword,
                                FieldId::vdmStoredPassword,
                                FieldId::vdmSavePrintPassword,
                                FieldId::vdmPrintAndSavePassword,
                                FieldId::wdmDllLogCode,
                                FieldId::wdmAuthenticationPassword,
                                FieldId::wdmAuthenticationNetworkKey,
                                FieldId::vdmLogCode,
                                FieldId::vdmDllLogCode};

// The secret ids as one bit per id up to the largest, for the test made of every row of a loop.
constexpr std::size_t kSecretWords =
    FieldNumber(*std::max_element(std::begin(kSecrets), std::end(kSecrets))) / 64 + 1;
constexpr std::array<std::uint64_t, kSecretWords> kSecretBits = [] {
    std::array<std::uint64_t, kSecretWords> bits{};
    for (FieldId secret : kSecrets) {
        const std::uint16_t id = FieldNumber(secret);
        // Id 207 sets bit 15 of word 3, as 207 = 3 * 64 + 15.
        bits[id / 64] |= std::uint64_t{1} << (id % 64);
    }
    return bits;
}();
} // namespace

std::span<const FieldId> SecretItemIds() {
    // The span views a static array, so it stays valid for the whole run and the caller frees
    // nothing.
    return kSecrets;
}

void ClearSecretPlaces(SettingsContext* context, SettingsImage* image) {
    if (!context || !context->dictionary || !image) {
        return;
    }
    for (FieldId id : kSecrets) {
        const FieldDescriptor* d = FindField(context, id);
        // A field that the dictionary lacks, or that has no address in this image, is skipped and
        // the remaining secrets are still cleared.
        if (BYTE* place = d ? FieldAddressIn(image, d) : nullptr) {
            std::memset(place, 0, FieldSize(d));
        }
    }
}

int IsNotSecretItem(std::uint16_t id) {
    // The word index is checked first because a 16-bit id can reach word 1023, far past the
    // table's end. With 10273 as the largest secret the table has 161 words, so id 10304 (word
    // 161) answers 1 without a read.
    return id / 64 >= kSecretWords || (kSecretBits[id / 64] >> (id % 64) & 1) == 0 ? 1 : 0;
}
