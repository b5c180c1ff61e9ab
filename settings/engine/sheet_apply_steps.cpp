// The services of the user-interface library's apply steps: the sheet state in the context's
// work area, the recalculation and stores of a sheet's save, the devmode conversion into the
// caller's devmode, and the saved copy of the settings that a cancel returns to.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/context_api.h"
#include "settings/core/resource_strings.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/persist/persistent_settings.h"

#include "platform/winbase.h"

// The state is laid over raw room inside UiState, so a struct that outgrows it would run into
// whatever follows; adding a field to EngineSheetState must keep this check passing.
static_assert(sizeof(EngineSheetState) <= sizeof(UiState::sheetState));
static_assert(alignof(EngineSheetState) <= 8);

// Answers a pointer into the work area itself, not a copy: writes through it take effect at once,
// it must not be freed, and it lasts no longer than the work area. A context without a work area
// gives null too.
EngineSheetState* ContextSheetState(SettingsContext* context) {
    if (!context || !context->work) {
        return nullptr;
    }
    return reinterpret_cast<EngineSheetState*>(context->work->sheetState);
}

static_assert(sizeof(EnginePageState) <= sizeof(UiState::pageState));
static_assert(alignof(EnginePageState) <= 8);

EnginePageState* ContextPageState(SettingsContext* context) {
    if (!context || !context->work) {
        return nullptr;
    }
    return reinterpret_cast<EnginePageState*>(context->work->pageState);
}

LPWSTR LastFilePath(SettingsContext* context) {
    // Callers size their writes by the constant, so it must match the buffer in characters, not
    // bytes: 2050 bytes of two-byte WCHAR make 1025.
    static_assert(kLastFilePathChars == sizeof(UiState::lastFilePath) / sizeof(WCHAR));
    return context && context->work ? context->work->lastFilePath : nullptr;
}

std::int32_t* LastFileNameOffsetSlot(SettingsContext* context) {
    return context && context->work ? &context->work->lastFileNameOffset : nullptr;
}

std::uint16_t ContextCurrentPageId(const SettingsContext* context) {
    // The page id sits in the context itself, so unlike the mode below it needs no work area.
    return context ? static_cast<std::uint16_t>(context->currentPage) : 0;
}

void SetContextCurrentPageId(SettingsContext* context, std::uint16_t pageId) {
    if (context) {
        context->currentPage = pageId;
    }
}

DocPropertiesMode GetDocPropertiesMode(const SettingsContext* context) {
    return context && context->work ? context->work->docPropertiesMode : DocPropertiesMode::kNone;
}

// Without a work area the mode is dropped silently, and a later get answers kNone.
void SetDocPropertiesMode(SettingsContext* context, DocPropertiesMode mode) {
    if (context && context->work) {
        context->work->docPropertiesMode = mode;
    }
}

void AfterContextDevmodeMerge(SettingsContext* context, MergeRecalcKind kind) {
    if (context && context->image) {
        AfterDevmodeMerge(context->image, context, kind);
    }
}

int RefreshSavedSettingsCopy(SettingsContext* context) {
    // The old tables go first, while the saved copy still refers to them; the copy then overwrites
    // it.
    if (!FreeSavedFontTables(context)) {
        return 0;
    }
    return CopySavedFontTables(context);
}
