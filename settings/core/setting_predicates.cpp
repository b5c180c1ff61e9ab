// Shared setting predicates: tray fields, typed characters, UI node queries, chapter limits and
// feature-module notifications.
#include "settings/core/setting_predicates.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/paths.h"
#include "settings/core/feature_bits.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Ascending, so that the set is searched by halves.
constexpr FieldId kTrayFields[] = {
    FieldId::dmDefaultSource,          FieldId::vdmMPInputTray,       FieldId::vdmCoverInputTray,
    FieldId::vdmBackCoverInputTray,    FieldId::vdmPaperFreeSizeTray, FieldId::vdmPrintFreeSizeTray,
    FieldId::vdmReverseCoverInputTray, FieldId::wdmFreeSizeTray,      FieldId::wdmSrcFreeSizeTray,
    FieldId::wdmChapterUseTray1,       FieldId::wdmChapterUseTray2,   FieldId::wdmChapterUseTray3,
    FieldId::wdmChapterTray,           FieldId::wdmChapterUseTray4,   FieldId::wdmChapterUseTray5,
    FieldId::wdmChapterUseTray6,       FieldId::wdmChapterUseTray7,   FieldId::wdmChapterUseTray8,
    FieldId::wdmFreeSize1Tray,         FieldId::wdmFreeSize2Tray,     FieldId::wdmFreeSize3Tray,
    FieldId::wdmFreeSize4Tray,         FieldId::wdmFreeSize5Tray,     FieldId::wdmFreeSize6Tray,
    FieldId::wdmFreeSize7Tray,         FieldId::wdmFreeSize8Tray,     FieldId::wdmFreeSize9Tray,
    FieldId::wdmFreeSize10Tray,        FieldId::vdmCoverDefTray,      FieldId::vdmMPDefTray,
    FieldId::vdmChapterDefTray1,       FieldId::vdmChapterDefTray2,   FieldId::vdmChapterDefTray3,
    FieldId::vdmReverseCoverDefTray,
};
static_assert(std::is_sorted(std::begin(kTrayFields), std::end(kTrayFields)));
static_assert(std::size(kTrayFields) == kTrayFieldCount);

// The bits of the driver's feature mask that these predicates read.
constexpr std::uint32_t kFeatureLatin1Input = 2;
constexpr std::uint32_t kFeatureSpecialFunction16 = 15;

// A chapter limit of the settings INI; 0 for a number that does not fit the 16-bit field (the
// profile functions give a negative number as its 32-bit pattern).
std::uint64_t ReadChapterLimit(LPCWSTR section, LPCWSTR key, LPCWSTR iniPath) {
    const UINT value = IniReadInt(section, key, 0, iniPath);
    return value > 0xFFFF ? 0 : value;
}

} // namespace

int IsTrayField(FieldId fieldId) {
    return std::binary_search(std::begin(kTrayFields), std::end(kTrayFields), fieldId) ? 1 : 0;
}

const FieldId* GetTrayFields(int* count) {
    if (count) {
        *count = kTrayFieldCount;
    }
    return kTrayFields;
}

int IsAllowedInputChar(WCHAR character, int kind) {
    if (kind != kInputCharName && kind != kInputCharText) {
        return 0;
    }
    if (character == kInputBackspace) {
        return 1;
    }
    const bool latin1 = FeatureBit(kFeatureLatin1Input) != 0;
    const WCHAR last = latin1 ? 0xFF : 0x7E;
    if (character < 0x20 || character > last) {
        return 0;
    }
    if (kind == kInputCharName && (character == u'"' || (!latin1 && character == u':'))) {
        return 0;
    }
    return 1;
}

int FeatureBit15() {
    return FeatureBit(kFeatureSpecialFunction16) != 0 ? 1 : 0;
}

const FieldOptionLink* FindFieldOptionLink(FieldId fieldId) {
    const FieldOptionLink* links = GetFieldOptionLinks();
    const int count = GetFieldOptionLinkCount();
    for (int i = 0; i < count; ++i) {
        if (links[i].field == fieldId) {
            return &links[i];
        }
    }
    return nullptr;
}

int SetItemUnlessFlag(int, FieldId fieldId, std::uint64_t value, SettingsContext* context) {
    return SetItemValue(context, fieldId, value);
}

void ReadChapterLimits(SettingsContext* context) {
    if (!context) {
        return;
    }
    // The path and the section are both work-area slots; the section is copied so that filling
    // the path slot cannot change it.
    std::u16string section(PrinterNameOf(context));
    LPCWSTR iniPath = IniPathOf(context);
    SetItemValue(context, FieldId::wdmChapterMax, ReadChapterLimit(section.c_str(), u"ChapterMax", iniPath));
    SetItemValue(context, FieldId::wdmChapterTrayMax,
                 ReadChapterLimit(section.c_str(), u"ChapterTrayMax", iniPath));
}

std::int32_t SendFeatureEvent12(SettingsContext* context) {
    std::int32_t answer = 1;
    SendFeatureEvent(context, FeatureEvent::kChapterLimits, &answer);
    return answer;
}
