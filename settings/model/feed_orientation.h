// The feed orientation that the installed finisher needs for the chosen staple or punch position,
// and whether the tray of covers, mark sheets, back covers, chapters or reverse covers holds the
// same paper, in the same orientation, as the source tray.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/fields.h"

#include <cstdint>

// Answers of RequiredFeedOrientation.
constexpr int kFeedNone = 0;      // no finisher, or a paper or position it does not take
constexpr int kFeedPortrait = 1;  // the paper must be fed with orientation bit 0
constexpr int kFeedLandscape = 2; // the paper must be fed with orientation bit 1
constexpr int kFeedEither = 3;

// The feed orientation of the first installed finisher family (in the order Fin2250, Fin1000,
// FinBF11, FinType14, FinTalon, FinMF, Fin50, Fin50FIN2, FIN3, FIN4) for the output paper and the
// punch or staple position chosen; kFeedNone without a finisher and for a null context. Changes
// nothing.
int RequiredFeedOrientation(SettingsContext* context);

// 1 when the insert tray held by the tray field (vdmCoverInputTray 125, vdmMPInputTray 123,
// vdmBackCoverInputTray 127, wdmChapterTray 1003, vdmReverseCoverInputTray 408) holds a paper of
// its own and the source tray holds the same paper with the same orientation bit (Auto standing
// for tray 1 on models whose Auto does not search all trays); 0 otherwise, also for a tray kind
// without a paper (Auto among them). Changes nothing.
int InsertTrayMatchesSource(SettingsContext* context, FieldId trayField);
