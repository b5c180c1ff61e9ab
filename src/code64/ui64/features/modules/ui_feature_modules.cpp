// The user-interface library's feature-module table.
#include "features/modules/ui_feature_modules.h"

#include "features/chapters/chapter_page.h"
#include "features/colour_quality/colour_quality_page.h"
#include "features/custom_paper/custom_paper_page.h"
#include "features/font_subst/font_subst_page.h"
#include "features/locks/lock_page.h"
#include "features/option_icons/option_icon_page.h"
#include "features/presets/preset_page.h"
#include "features/stamps/stamp_page.h"
#include "features/summary/settings_summary.h"
#include "features/text_checks/text_check_page.h"
#include "settings/store/public/feature_modules.h"

#include <array>
#include <iterator>

namespace gryn::ui {
namespace {

// The library's handlers by row. A page of a module that is built later fills in its row here.
constexpr UiFeatureModuleRow kUiModuleRows[] = {
    {kModulePresets, nullptr, HandlePresetPageMessage, HandlePresetPageEvent},
    {kModuleStamps, nullptr, HandleStampPageMessage, HandleStampPageEvent},
    {kModuleColorProfiles, RunColorQualityUiCommand, HandleColorQualityPageMessage, nullptr},
    {kModuleCustomPaper, RunCustomPaperUiCommand, HandleCustomPaperPageMessage, nullptr},
    {kModuleChapters, RunChapterUiCommand, HandleChapterPageMessage, HandleChapterPageEvent},
    {kModuleOptionIcons, nullptr, HandleOptionIconPageMessage, nullptr},
    {kModuleFontSubst, nullptr, HandleFontSubstPageMessage, nullptr},
    {kModuleSummary, nullptr, HandleSummaryPageMessage, nullptr},
    {kModuleLocks, RunLockUiCommand, HandleLockPageMessage, HandleLockPageEvent},
    {kModuleTextChecks, RunTextCheckUiCommand, HandleTextCheckPageMessage, HandleTextCheckPageEvent},
};
// A module added to the engine's table without a row here stops the build, so the loops below can
// index both tables with the same counter.
static_assert(std::size(kUiModuleRows) == kFeatureModuleCount);

// Runs at compile time. Row i must name module i, because the functions below pair this table with
// the engine's by position and never look at the row field; two swapped rows would give one module
// another's handlers.
constexpr bool RowsInTableOrder() {
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        if (kUiModuleRows[i].row != i) {
            return false;
        }
    }
    return true;
}
static_assert(RowsInTableOrder(), "the library lists the modules in table order");

} // namespace

const UiFeatureModuleRow* UiFeatureModuleRows(std::int32_t* count) {
    if (count) {
        *count = kFeatureModuleCount;
    }
    return kUiModuleRows;
}

const FeatureModule* GetUiFeatureModules(std::int32_t* count) {
    // One table for the whole process, filled again from the engine's rows on every call, so the
    // pointer handed out stays valid and a later call overwrites what an earlier one returned.
    static std::array<FeatureModule, kFeatureModuleCount> table{};
    const FeatureModule* engine = GetFeatureModules(nullptr);
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        const UiFeatureModuleRow& own = kUiModuleRows[i];
        table[i] = engine[i];
        // The engine's data pointer is not carried over, not even for a row that keeps the
        // engine's handlers.
        table[i].data = nullptr;
        if (own.onCommand) {
            table[i].OnCommand = own.onCommand;
        }
        if (own.onMessage) {
            table[i].OnMessage = own.onMessage;
        }
        if (own.onEvent) {
            table[i].OnEvent = own.onEvent;
        }
    }
    if (count) {
        *count = kFeatureModuleCount;
    }
    return table.data();
}

void InstallUiFeatureModules() {
    // This has to come first: once the loop has replaced the handlers of the lock row, the
    // engine's own could no longer be read from the table to pass calls on to.
    KeepEngineLockHandlers();
    const FeatureModule* rows = GetUiFeatureModules(nullptr);
    // The rows are read from the library's own copy, so writing to the engine's table does not
    // disturb the loop. A row without a library handler gets the engine's handler back.
    for (int i = 0; i < kFeatureModuleCount; ++i) {
        SetFeatureModuleHandlers(i, rows[i].OnCommand, rows[i].OnMessage, rows[i].OnEvent);
    }
    InstallColorQualityUi();
}

} // namespace gryn::ui
