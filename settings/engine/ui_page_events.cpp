// The services of the user-interface library (settings/engine/ui.h) that its page procedures
// use: the UI entry of a page, the page events to the feature modules and the apply work of the
// setting locks.
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/resource_strings.h"
#include "settings/core/setting_locks.h"
#include "settings/core/setting_predicates.h"
#include "settings/model/model_desc.h"
#include "settings/engine/devmode_upgrade.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/module_chapters.h"
#include "settings/store/modules/module_color_profiles.h"
#include "names/feature_event_codes.h"
#include "platform/winbase.h"

// Connects page procedures with the node lookup, the feature modules and the lock store. An
// event's data sits in a record on the stack that is handed over by address, so it lasts only for
// the call, and an answer is read from it as soon as SendFeatureEvent returns. The other functions
// check their arguments and pass the work to one or two engine routines.
UiEntry* NodeOfModelEntry(SettingsContext* context, std::int16_t entryId) {
    if (!context || entryId <= 0) {
        return nullptr;
    }
    return FindNodeByKey(entryId, context);
}

void SendSubDialogClosed(SettingsContext* context, const PageRecord* page, int accepted) {
    if (!context) {
        return;
    }
    PageEventRecord record{page};
    SendFeatureEvent(context, accepted ? FeatureEvent::kSubDialogAccepted : FeatureEvent::kSubDialogCancelled,
                     &record);
}

std::int64_t AskPreviewPictureOffset(SettingsContext* context, const ControlRecord* control,
                                     std::uint16_t value) {
    // The same value serves for missing arguments and as the record's preset answer, so an event
    // that nobody answers also returns 0xFFFF.
    constexpr std::int64_t kNoAnswer = 0xFFFF;
    if (!context || !control) {
        return kNoAnswer;
    }
    PreviewPictureEvent record{control->controlId, value, kNoAnswer};
    SendFeatureEvent(context, FeatureEvent::kPreviewPicture, &record);
    return record.answer;
}

int IsContextTrayLocked(const SettingsContext* context) {
    return IsTrayLocked(context);
}

int SaveCurrentAsLockedDefaults(SettingsContext* context) {
    const int locked = SaveCurrentAsLockDefault(context);
    // Both saves run before their results are joined; joining the calls themselves with && would
    // skip this one whenever the first failed.
    const int section = SaveDefaultSection(context);
    return locked && section ? 1 : 0;
}

int IsUsableBitmapFile(LPCWSTR path) {
    HANDLE file = nullptr;
    if (!path || !BitmapFileCheck(path, &file)) {
        return 0;
    }
    // Only the verdict is wanted, so the handle the check handed back is closed here; otherwise
    // each accepted file would leave one open.
    CloseHandle(file);
    return 1;
}

void EnsureChapterLimits(SettingsContext* context) {
    // The event goes out only while there is no chapter table, so calls made once one exists do
    // nothing.
    if (context && context->work && !context->work->chapterTable) {
        SendFeatureEvent12(context);
    }
}

std::int32_t LookupChapterTrayCode(std::uint32_t source) {
    return ChapterTrayIndexOfSource(source);
}

std::int16_t NodeAlternative(const UiEntry* node) {
    return node ? node->aliasKey : 0;
}
