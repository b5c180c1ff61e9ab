// The summary lists of the two status texts that list the current settings: the preset
// maintenance page's (the settings of a preset) and the quality status dialog's (the print
// quality). Each row: label string id, item A, item B (entry ids, 0 for none); the comments name
// the row number and the fields the entry ids reach.
#pragma once

#include "settings/core/public/kind_descriptors.h"

#include <cstdint>
#include <iterator>

namespace ui_descriptors {

inline constexpr SummaryRow kPresetSummaryRows[] = {
    {1001, 0, 461},  // 1: B dmDefaultSource
    {1002, 0, 459},  // 2: B vdmMediaType
    {1003, 0, 463},  // 3: B vdmOutputTrayID
    {1004, 0, 480},  // 4: B vdmPrnMethod
    {253, 516, 517}, // 5: A vdmFuncSelectScale, B vdmScaleType
    {1006, 0, 545},  // 6: B vdmScaleV
    {1007, 0, 546},  // 7: B vdmScaleH
    {1008, 0, 511},  // 8: B vdmScaleH
    {1009, 521, 0},  // 9: A vdmFuncSelectCover
    {1010, 0, 1144}, // 10: B vdmCoverInputTray
    {1011, 0, 1150}, // 11: B vdmCoverType
    {1145, 0, 1161}, // 12: B vdmCoverMediaType
    {1015, 523, 0},  // 13: A vdmFuncSelectMark
    {1016, 0, 1247}, // 14: B vdmMPInputTray
    {1017, 0, 1254}, // 15: B vdmMarkPaperType
    {1145, 0, 1264}, // 16: B vdmMPInputMediaType
    {1126, 632, 0},  // 17: A vdmFuncSelectBack
    {1127, 1268, 0}, // 18: A vdmBackCoverInputTray
    {1128, 0, 1281}, // 19: B vdmBackCoverType
    {1145, 0, 1276}, // 20: B vdmBackCoverMediaType
    {1129, 636, 0},  // 21: A vdmFuncSelectChapter
    {254, 571, 573}, // 22: A vdmFuncSelectNup, B wdmNUPType
    {1201, 0, 574},  // 23: B vdmNUPPOSTKind
    {1201, 0, 573},  // 24: B wdmNUPType
    {1020, 575, 0},  // 25: A vdmNUPLine
    {255, 578, 579}, // 26: A vdmFuncSelectDuplex, B wdmDuplexType
    {256, 582, 0},   // 27: A vdmFuncSelectWaterMark
    {1021, 0, 583},  // 28: B vdmWmID
    {1022, 0, 1032}, // 29: B wdmWmChar
    {1023, 0, 65},   // 30: B wdmWmFontName
    {1024, 0, 1036}, // 31: B wdmWmFontStyle
    {1025, 0, 1038}, // 32: B wdmWmEffect
    {1027, 0, 1042}, // 33: B wdmWmDensity
    {1028, 0, 1045}, // 34: B wdmWmFontPoint
    {1029, 0, 1048}, // 35: B wdmWmAngle
    {1030, 0, 1023}, // 36: B wdmWmPosi
    {1031, 1024, 0}, // 37: A wdmWmPosiTile
    {1032, 1025, 0}, // 38: A wdmWmOpaque
    {1033, 1026, 0}, // 39: A wdmWmPage
    {1203, 1028, 0}, // 40: A wdmWMPrinterStamp2PlanePrint
    {1021, 0, 583},  // 41: B vdmWmID
    {1030, 0, 1056}, // 42: B wdmWmPosi
    {1034, 0, 1067}, // 43: B wdmWmFontScale
    {1031, 1057, 0}, // 44: A wdmWmPosiTile
    {1032, 1058, 0}, // 45: A wdmWmOpaque
    {1033, 1059, 0}, // 46: A wdmWmPage
    {1035, 0, 583},  // 47: B vdmWmID
    {1036, 1190, 0}, // 48: A wdmWmOpaque
    {1033, 1191, 0}, // 49: A wdmWmPage
    {258, 560, 0},   // 50: A vdmFuncSelectMargin
    {1037, 0, 0},    // 51: heading
    {1038, 0, 210},  // 52: B vdmHFFontName
    {1039, 0, 1080}, // 53: B vdmHFFontPoint
    {1040, 1083, 0}, // 54: A vdmHFFuncSelectDate
    {1043, 0, 1085}, // 55: B vdmHFDatePosi
    {1044, 0, 1087}, // 56: B vdmHFDateForm
    {1041, 1088, 0}, // 57: A vdmHFFuncSelectPage
    {1043, 0, 1090}, // 58: B vdmHFPagePosi
    {1044, 0, 1092}, // 59: B vdmHFPageForm
    {1042, 1093, 0}, // 60: A vdmHFFuncSelectString
    {1043, 0, 1095}, // 61: B vdmHFStrPosi
    {1044, 0, 1097}, // 62: B vdmHFStrForm
    {1045, 0, 0},    // 63: heading
    {1046, 0, 1109}, // 64: B vdmShiftDir
    {1047, 0, 1111}, // 65: B vdmShiftMarginX
    {1048, 0, 1111}, // 66: B vdmShiftMarginX
    {1049, 0, 1115}, // 67: B vdmShiftMarginY
    {1050, 0, 1115}, // 68: B vdmShiftMarginY
    {1051, 0, 0},    // 69: heading
    {1052, 0, 1122}, // 70: B vdmMarginOdd
    {1053, 0, 1126}, // 71: B vdmMarginEven
    {257, 602, 0},   // 72: A vdmFuncSelectSort
    {259, 607, 608}, // 73: A vdmFuncSelectStaple, B wdmStapleType
    {260, 611, 612}, // 74: A vdmFuncSelectPunch, B wdmPunchType
    {1204, 619, 0},  // 75: A vdmFuncSelectPrinterStamp
    {1054, 657, 0},  // 76: A vdmExtOutputDirection
    {1055, 658, 0},  // 77: A vdmExtOutputOrderly
    {1056, 663, 0},  // 78: A vdmExtOutputWhitePaper
    {1057, 662, 0},  // 79: A vdmExtOutputEMFSpool
    {1058, 0, 667},  // 80: B vdmEmulation
};

inline constexpr SummaryRow kQualitySummaryRows[] = {
    {240, 0, 964},      // 1: B vdmDstResolutionW
    {388, 0, 952},      // 2: B vdmSmoothing
    {241, 0, 968},      // 3: B vdmResBorder
    {1101, 959, 0},     // 4: A vdmCharBlack
    {1148, 960, 0},     // 5: A vdmQualityFuncEnhanceBOLD
    {242, 0, 995},      // 6: B vdmTTFont
    {1105, 1006, 0},    // 7: A vdmImagePrint
    {1106, 1007, 0},    // 8: A vdmColorProcess
    {1149, 1014, 1015}, // 9: A vdmFuncSelectTonerSave, B vdmTonerSave
    {13041, 1017, 0},   // 10: A vdmQualityFuncTextBitmap
    {1202, 0, 0},       // 11: heading
    {1112, 0, 0},       // 12: heading
    {244, 0, 970},      // 13: B vdmDitherType
    {1114, 0, 977},     // 14: B vdmBrightness
    {1115, 0, 980},     // 15: B vdmContrast
    {1121, 0, 0},       // 16: heading
    {1122, 0, 0},       // 17: heading
    {244, 0, 195},      // 18: B wdmDitherTypeText
    {1114, 0, 198},     // 19: B wdmBrightnessText
    {1115, 0, 201},     // 20: B wdmContrastText
    {1123, 0, 0},       // 21: heading
    {244, 0, 196},      // 22: B wdmDitherTypeLine
    {1114, 0, 199},     // 23: B wdmBrightnessLine
    {1115, 0, 202},     // 24: B wdmContrastLine
    {1124, 0, 0},       // 25: heading
    {244, 0, 197},      // 26: B wdmDitherTypeImage
    {1114, 0, 200},     // 27: B wdmBrightnessImage
    {1115, 0, 203},     // 28: B wdmContrastImage
};

inline constexpr SummaryListDescriptor kPresetSummaryList{
    kind_descriptor::kSummaryList, static_cast<std::int16_t>(std::size(kPresetSummaryRows)),
    kPresetSummaryRows};
inline constexpr SummaryListDescriptor kQualitySummaryList{
    kind_descriptor::kSummaryList, static_cast<std::int16_t>(std::size(kQualitySummaryRows)),
    kQualitySummaryRows};

} // namespace ui_descriptors
