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
constexpr std::uint16_t kTrayFields[] = {
    13,                                                // dmDefaultSource
    123,   125,   127,                                 // vdmMPInputTray, cover, back cover
    342,   346,                                        // custom paper and print size trays
    408,                                               // vdmReverseCoverInputTray
    918,   923,                                        // wdmFreeSizeTray, wdmSrcFreeSizeTray
    997,   998,   999,                                 // wdmChapterUseTray1-3
    1003,                                              // wdmChapterTray
    1005,  1006,  1007,  1008, 1009,                   // wdmChapterUseTray4-8
    1120,  1124,  1128,  1132, 1136, 1140, 1144, 1148, // wdmFreeSize1Tray-8
    1152,  1156,                                       // wdmFreeSize9Tray-10
    10276, 10277,                                      // vdmCoverDefTray, vdmMPDefTray
    10278, 10279, 10280,                               // vdmChapterDefTray1-3
    10288,                                             // vdmReverseCoverDefTray
};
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
    return std::binary_search(std::begin(kTrayFields), std::end(kTrayFields), FieldNumber(fieldId)) ? 1 : 0;
}

const std::uint16_t* GetTrayFields(int* count) {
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
