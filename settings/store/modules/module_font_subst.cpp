// The font substitution module: the access state of the font substitution table's control.
#include "settings/store/modules/module_font_subst.h"

#include "settings/core/image.h"
#include "settings/store/modules/feature_modules.h"
#include "names/feature_event_codes.h"

std::int32_t HandleFontSubstEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    if (event != FeatureEvent::kControlAccess || !context || !argument) {
        return 0;
    }
    auto* record = static_cast<ControlAccessEventRecord*>(argument);
    if (!record->control || record->control->controlId != kControlFontSubstTable) {
        return 0;
    }
    // Without the driver's font list (work field 706 0), and on the page of the user's TrueType
    // fonts, the substitution table cannot be edited.
    if (GetWorkField706(context) == 0 || (record->page && record->page->pageId == kPageUserTrueTypeFonts)) {
        SetControlStateBits(record->control, kControlAccessMask, kControlDisabled);
        record->answer = 1;
    }
    return 1;
}

void InstallFontSubstModule() {
    SetFeatureModuleHandlers(kModuleFontSubst, nullptr, nullptr, HandleFontSubstEvent);
}
