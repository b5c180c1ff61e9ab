// The tables of the commands and events that the engine's feature modules answer.
#include "settings/store/modules/feature_codes.h"

#include "settings/store/modules/module_chapters.h"
#include "settings/store/modules/module_color_profiles.h"
#include "settings/store/modules/module_custom_paper.h"
#include "settings/store/modules/module_font_subst.h"
#include "settings/store/modules/module_locks.h"
#include "settings/store/modules/module_text_checks.h"

#include <iterator>

namespace {

constexpr FeatureCommandRun kCommandRuns[] = {
#include "tables/feature_commands.inc"
};
// Pins the number of rows, so a run added to or dropped from the data file stops the build until
// this count is changed with it.
static_assert(std::size(kCommandRuns) == 13);

constexpr FeatureEventRun kEventRuns[] = {
#include "tables/feature_events.inc"
};
static_assert(std::size(kEventRuns) == 20);

// Evaluated at compile time. Each run must have its ends in order and start above the end of the
// run before it: 10-12 then 13-13 passes, 10-12 then 12-14 fails because 12 would belong to both.
// This is what makes the first match in FindRun the only possible one.
template <typename Run> constexpr bool AscendingWithoutOverlap(const Run* runs, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (runs[i].last < runs[i].first || (i > 0 && runs[i].first <= runs[i - 1].last)) {
            return false;
        }
    }
    return true;
}
static_assert(AscendingWithoutOverlap(kCommandRuns, std::size(kCommandRuns)));
static_assert(AscendingWithoutOverlap(kEventRuns, std::size(kEventRuns)));

// Linear search with both ends inclusive; a code in a gap between two runs gives null. The result
// points into the static table, so the caller must not free it.
template <typename Run, typename Code> const Run* FindRun(const Run* runs, std::size_t count, Code code) {
    for (std::size_t i = 0; i < count; ++i) {
        if (code >= runs[i].first && code <= runs[i].last) {
            return &runs[i];
        }
    }
    return nullptr;
}

} // namespace

const FeatureCommandRun* GetFeatureCommandRuns(int* count) {
    if (count) {
        *count = static_cast<int>(std::size(kCommandRuns));
    }
    return kCommandRuns;
}

const FeatureEventRun* GetFeatureEventRuns(int* count) {
    if (count) {
        *count = static_cast<int>(std::size(kEventRuns));
    }
    return kEventRuns;
}

const FeatureCommandRun* FindFeatureCommand(std::uint16_t command) {
    return FindRun(kCommandRuns, std::size(kCommandRuns), command);
}

const FeatureEventRun* FindFeatureEvent(FeatureEvent event) {
    return FindRun(kEventRuns, std::size(kEventRuns), static_cast<std::int32_t>(event));
}

bool FeatureHandlerTakesEvent(FeatureEventHandler handler, FeatureEvent event) {
    if (handler == IgnoreModuleEvent || handler == IgnoreModuleEvent2) {
        return false;
    }
    // The modules' own handlers, each with the row whose runs it answers.
    struct OwnHandler {
        FeatureEventHandler handler;
        FeatureModuleRow row;
    };
    // A handler is matched by its address. A module handler that is not listed here falls through
    // to the final answer and counts as taking every event.
    static constexpr OwnHandler kOwnHandlers[] = {
        {HandleColorProfileEvent, kModuleColorProfiles},
        {HandleCustomPaperEvent, kModuleCustomPaper},
        {HandleChapterEvent, kModuleChapters},
        {HandleFontSubstEvent, kModuleFontSubst},
        {HandleLockEvent, kModuleLocks},
        {HandleTextCheckEvent, kModuleTextChecks},
    };
    for (const OwnHandler& own : kOwnHandlers) {
        if (own.handler == handler) {
            const FeatureEventRun* run = FindFeatureEvent(event);
            // A run of another module gives false, as does an event in no run. endsBroadcast is
            // not looked at, so events the module merely works on count too.
            return run && run->row == own.row;
        }
    }
    return true;
}
