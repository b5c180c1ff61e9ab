// The feed orientation that the installed finisher needs for the chosen staple or punch position,
// and whether the tray of covers, mark sheets, back covers, chapters or reverse covers holds the
// same paper, in the same orientation, as the source tray.
#pragma once

#include "settings/core/context.h"
#include "settings/core/public/fields.h"
#include "settings/model/public/pjl_support.h"

#include <cstdint>

// 1 when the insert tray held by the tray field (vdmCoverInputTray 125, vdmMPInputTray 123,
// vdmBackCoverInputTray 127, wdmChapterTray 1003, vdmReverseCoverInputTray 408) holds a paper of
// its own and the source tray holds the same paper with the same orientation bit (Auto standing
// for tray 1 on models whose Auto does not search all trays); 0 otherwise, also for a tray kind
// without a paper (Auto among them). Changes nothing.
int InsertTrayMatchesSource(SettingsContext* context, FieldId trayField);
