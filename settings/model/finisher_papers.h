// The fixed paper lists of the finisher families: the papers a family staples and punches, the
// papers it punches on the short edge, and the long papers.
//
// Papers are DMPAPER codes (signed 16-bit; the driver's own codes 384-393, 448, 512-517 too). The
// lists are static data; a lookup walks its list, which is bounded by its size and its
// terminating 0. Nothing here keeps state or changes a setting.
#pragma once

#include "settings/core/context.h"

#include <cstdint>

// The finisher families, each recognised by its presence test (field_readers.h).
enum class FinisherFamily : int {
    kFin2250,
    kFin1000,
    kFinBF11,
    kFinType14,
    kFinTalon,
    kFinMF,
    kFin50,
    kFin50FIN2,
    kFIN3,
    kFIN4,
};

// 1 when the paper is on the family's list, or, when withExtras is non-zero, is one of the
// family's extra sizes: A5 (11) for Fin2250, FinMF, Fin50, Fin50FIN2 and FIN3; Statement (6) for
// those and FIN4 when the family's option group is installed (HasFin2000Group for Fin2250,
// HasFinMFGroup, HasFIN2Group for Fin50, HasFin50FIN2Group, HasFIN3Group, HasFIN4Group). On model
// kind 146 FinType14 and FinTalon never find 517 and 93. 0 otherwise, for a family out of range
// and for a null context (which also has no options installed).
int IsFinisherPaper(const SettingsContext* context, FinisherFamily family, std::int32_t paper,
                    int withExtras);
// 1 when the paper is NOT on the short-edge list of the punching family (Fin2250, FinMF, Fin50,
// Fin50FIN2, FIN3: one list; FIN4 its own); 0 when it is, and 0 for a family that does not punch.
int IsShortEdgePunchPaper(const SettingsContext* context, FinisherFamily family, std::int32_t paper);
// 1 when the paper is on the long-paper list (A3, B4, Legal, Tabloid, 514, 513, Folio, 517, 512).
int IsLongPaper(const SettingsContext* context, std::int32_t paper);
