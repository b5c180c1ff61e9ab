// The colour-profile module's handlers: its built-in functions, its events, its computed rule
// fields, the remembered colour-matching values and the repair from the current quality set.
#include "settings/store/modules/module_color_profiles.h"

#include "settings/core/dictionary_snapshot.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/resource_strings.h"
#include "settings/core/static_tables.h"
#include "settings/core/undo_stack.h"
#include "settings/core/value_predicates.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/modules/judge_hook_fields.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/modules/special_items.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

// The colour-matching fields in the order of the remembered bytes and of the built-in functions
// 114-117 and 118-121.
constexpr FieldId kCmmFields[4] = {FieldId::vdmColorMatchingMode, FieldId::wdmColorMatchingText,
                                   FieldId::wdmColorMatchingLine, FieldId::wdmColorMatchingImage};

// The remembered byte (0-3) of the field the adjustment selects; -1 for none: vdmAdjustMode 0
// takes the whole page's field, else vdmAdjustObject 0, 1, 2 text, line art and images.
int AdjustedFieldSlot(SettingsContext* context, bool objectOtherIsImage) {
    if (GetItemValue(context, FieldId::vdmAdjustMode) == 0) {
        return 0;
    }
    switch (GetItemValue(context, FieldId::vdmAdjustObject)) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        // The two callers want different answers for an object outside 0-2. Loading passes true
        // and falls back to the images field, remembering passes false and gets -1, which it must
        // test before using the slot as an index.
        return objectOtherIsImage ? 3 : -1;
    }
}

// 124: loads the profile of the field the adjustment selects, when the adjustment mode is a
// value of its field and the field points at a profile.
void LoadAdjustedProfile(SettingsContext* context) {
    const auto mode = static_cast<std::int32_t>(GetItemValue(context, FieldId::vdmAdjustMode));
    if (!IsValueInFieldEnumeration(FieldNumber(FieldId::vdmAdjustMode), mode)) {
        return;
    }
    // Passing true keeps the slot within 0-3, so the subscript into kCmmFields is valid for any
    // object value.
    const int index = CmmIndexOfItem(context, kCmmFields[AdjustedFieldSlot(context, true)]);
    // A field below 200 or past the count gives -1. The test leaves the dialog's texts alone then,
    // since loading a negative index would empty them.
    if (index >= 0) {
        LoadCmmProfileByKey(context, index);
    }
}

// 111: the current texts become a new last profile, unless the list is full.
void AddProfile(SettingsContext* context) {
    const int count = GetCmmCount(context);
    // The count is raised before the save because SaveCmmProfile ignores an index outside
    // 0..count-1. With 4 profiles and a maximum of 16 the count becomes 5 and the texts go into
    // profile 4, the old count. If the count can't be written, nothing is saved.
    if (count < GetCmmMax(context) && SetCmmCount(context, count + 1)) {
        SaveCmmProfile(context, count);
    }
}

// 112: deletes the selected profile and remembers the adjusted field for a cancel.
void DeleteSelectedProfile(SettingsContext* context) {
    DeleteCmmProfile(context, CmmIndexOfSelection(context));
    // The deletion leaves the settings untouched, so the field still holds its old value here. It
    // must be remembered before the repair event below, which may replace it.
    RememberCmmField(context);
    SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
}

// Event 15: "CmmMax" and "CmmDefault" of the source INI into the destination, and "CmmCount"
// from "CmmDefault" unless it is to be kept and the destination has one.
std::int32_t CopyCounts(SettingsContext* context, const CmmCopyCountsEvent* record) {
    if (!record || !record->source || !record->destination) {
        return 0;
    }
    const std::u16string section(CopyLanguageCode(context));
    if (section.empty()) {
        return 0;
    }
    auto decimal = [](std::int32_t value) {
        std::u16string text;
        // Decimal digits and the minus sign are plain ASCII, so widening each char gives the right
        // UTF-16 text.
        for (char c : std::to_string(value)) {
            text.push_back(static_cast<char16_t>(c));
        }
        return text;
    };
    const auto max = static_cast<std::int32_t>(IniReadInt(section.c_str(), u"CmmMax", 0, record->source));
    const auto def = static_cast<std::int32_t>(IniReadInt(section.c_str(), u"CmmDefault", 0, record->source));
    IniWriteString(section.c_str(), u"CmmMax", decimal(max).c_str(), record->destination);
    IniWriteString(section.c_str(), u"CmmDefault", decimal(def).c_str(), record->destination);
    WCHAR count[16] = {};
    IniReadString(section.c_str(), u"CmmCount", u"", count, 16, record->destination);
    // The empty default tells a missing "CmmCount" from a stored "0", which counts as present.
    // With a "CmmDefault" of 4 and a destination count of 7, a non-zero keep leaves 7 and a keep
    // of 0 writes 4.
    if (record->keep == 0 || count[0] == 0) {
        IniWriteString(section.c_str(), u"CmmCount", decimal(def).c_str(), record->destination);
    }
    return 1;
}

// Event 16: the text of profile (value id - 565) as the mode control's field holds it.
std::int32_t ProfileValueText(SettingsContext* context, ValueTextRequest* request) {
    if (!request || request->stringId < kCmmFirstValueText || request->stringId > kCmmLastValueText) {
        return 0;
    }
    ControlRecord* mode = GetCmmModeOption(context);
    // The id is already known to be one of this module's, so the answer stays 1 although no text
    // can be given.
    if (!mode || !request->buffer || request->capacity == 0) {
        return 1;
    }
    // The text is fetched by way of the settings: the profile is loaded into the fields of the
    // mode and path controls and the mode field is read back. Those fields hold this profile
    // afterwards. Id 568, for example, loads profile 3.
    LoadCmmProfile(context, static_cast<int>(request->stringId - kCmmFirstValueText));
    request->buffer[0] = 0;
    GetFieldText(context, CmmControlField(context, mode), request->buffer, request->capacity);
    // Ends the text within the caller's buffer whatever length was written; the capacity was
    // checked above to be non-zero.
    request->buffer[request->capacity - 1] = 0;
    return 1;
}

// Event 56: the preview picture offset of the toner-save density of control 3039.
void PreviewPicture(SettingsContext* context, PreviewPictureEvent* record) {
    if (record->control != 3039) {
        return;
    }
    FieldId field = kNoField;
    switch (record->picture) {
    case 6990:
        field = FieldId::vdmTonerSaveDensityImage;
        break;
    case 6982:
        field = FieldId::vdmTonerSaveDensityText;
        break;
    case 7668:
        field = FieldId::vdmTonerSaveDensityLine;
        break;
    default:
        // Leaves before the option is read, so kNoField is not looked up.
        return;
    }
    switch (GetItemOption(context, field)) {
    case 0:
        record->answer = 25;
        break;
    case 1:
        record->answer = 13;
        break;
    case 2:
        record->answer = 0;
        break;
    // Any other option leaves the answer as the sender set it.
    default:
        break;
    }
}

// Event 58: the scroll bars of controls 3032, 3035 and 3038 are shown.
void ScrollBar(ScrollBarEvent* record) {
    if (record->control == 3032 || record->control == 3035 || record->control == 3038) {
        record->answer = 1;
    }
}

// The four colour-matching values of the settings.
void ReadCmmValues(SettingsContext* context, std::int32_t (&values)[4]) {
    for (int i = 0; i < 4; ++i) {
        values[i] = static_cast<std::int32_t>(GetItemValue(context, kCmmFields[i]));
    }
}

} // namespace

namespace {
// The library's own check of a profile file; none in the settings and rendering libraries.
int (*g_profileCheck)(LPCWSTR path) = nullptr;
} // namespace

void SetCmmProfileCheck(int (*check)(LPCWSTR path)) {
    g_profileCheck = check;
}

int CheckCmmProfileFile(LPCWSTR path) {
    return g_profileCheck ? g_profileCheck(path) : 1;
}

std::int32_t ComputeCmmJudgeField(SettingsContext* context, FieldId fieldId) {
    if (!context) {
        return 0;
    }
    switch (fieldId) {
    case FieldId::wdmJudgeHookUcf20:
        // No selection gives -1, which is below every default count and so answers 1. With a
        // default of 4, profiles 0-3 answer 1 and profile 4 answers 0.
        return CmmIndexOfSelection(context) < GetCmmDefault(context) ? 1 : 0;
    case FieldId::wdmJudgeHookUcf21:
        return GetCmmCount(context) >= GetCmmMax(context) ? 1 : 0;
    case FieldId::wdmJudgeHookUcf22: {
        ControlRecord* path = GetCmmProfilePathOption(context);
        if (!path) {
            return 0;
        }
        // This is 521 units: 260 characters of two UTF-16 units each, and the terminator.
        WCHAR text[2 * kCmmTextChars - 1] = {};
        GetFieldText(context, CmmControlField(context, path), text, std::size(text));
        return CheckCmmProfileFile(text);
    }
    default:
        return 0;
    }
}

void RememberCmmField(SettingsContext* context) {
    if (!context || !context->work) {
        return;
    }
    const int slot = AdjustedFieldSlot(context, false);
    if (slot < 0) {
        return;
    }
    // A byte is enough for the highest profile value, 200 + 55 = 255.
    context->work->cmmRemembered[slot] = static_cast<std::uint8_t>(GetItemValue(context, kCmmFields[slot]));
    // The bit marks the slot as filled, so a remembered value of 0 is restored too. Slot 2 sets
    // bit value 4; slots remembered earlier keep theirs.
    context->work->cmmRememberedFlags |= static_cast<std::uint8_t>(1u << slot);
}

void RestoreRememberedCmmFields(SettingsContext* context, const PageRecord* page) {
    if (!context || !context->work || !page || !(page->flags & kPageFlagUserQuality)) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        if (context->work->cmmRememberedFlags & (1u << i)) {
            SetItemValue(context, kCmmFields[i], context->work->cmmRemembered[i]);
        }
    }
    // The repair must run between the write-back and the save. A restored value may point at a
    // profile that is gone, and the repair takes its replacement from the stored quality set,
    // which the save below overwrites.
    SendFeatureEvent(context, FeatureEvent::kRepairColorProfiles, nullptr);
    const int quality = GetUserMacroIndex(context);
    if (quality != -1) {
        SaveQualityByIndex(context, quality);
    }
    // The record lives on this stack frame, so a receiver may use it only while the event is being
    // sent. The event goes out even when no user quality set was saved.
    PageEventRecord accepted{page};
    SendFeatureEvent(context, FeatureEvent::kSubDialogAccepted, &accepted);
}

void ClearRememberedCmmFields(SettingsContext* context, const PageRecord* page) {
    if (context && context->work && page && (page->flags & kPageFlagUserQuality)) {
        // Clearing the flags is enough, as a remembered byte is read only when its bit is set.
        context->work->cmmRememberedFlags = 0;
    }
}

void RepairCmmFieldsFromQualitySet(SettingsContext* context) {
    const int quality = context && context->work ? GetUserMacroIndex(context) : -1;
    if (quality == -1) {
        return;
    }
    std::int32_t current[4];
    ReadCmmValues(context, current);
    const int count = GetCmmCount(context);
    bool gone[4] = {};
    bool anyGone = false;
    for (int i = 0; i < 4; ++i) {
        // Values below 200 are the model's own and are never treated as gone. With a count of 3,
        // 202 still points at profile 2, while 203 gives 3 and is gone.
        gone[i] = current[i] >= kCmmValueBase && current[i] - kCmmValueBase >= count;
        anyGone = anyGone || gone[i];
    }
    // Leaves the quality file unread when every field is still valid.
    if (!anyGone) {
        return;
    }
    // The set is read into the settings and rolled back, so only its four values stay known.
    const std::uint32_t modified = context->work->modified;
    // The load flag and the modified mask are kept by hand and put back after the rollback, so
    // reading the set leaves no trace in either.
    const std::int32_t loadFlag = GetPresetLoadFlag(context);
    PushUndo(context);
    DictionarySnapshot* rows = SnapshotDictionary(context);
    LoadQualityFile(context, quality);
    std::int32_t stored[4];
    // The stored values have to be copied out here, before the undo step and the dictionary
    // restore take the loaded set away.
    ReadCmmValues(context, stored);
    PopUndo(context, 1);
    RestoreDictionary(context, rows);
    context->work->modified = modified;
    SetPresetLoadFlag(context, loadFlag);
    // Written only after the rollback, which would otherwise discard them. Fields that still point
    // at an existing profile keep their current value.
    for (int i = 0; i < 4; ++i) {
        if (gone[i]) {
            SetItemValue(context, kCmmFields[i], static_cast<std::uint32_t>(stored[i]));
        }
    }
}

std::int32_t RunColorProfileCommand(SettingsContext* context, std::uint16_t command, void*) {
    if (!context) {
        return 0;
    }
    switch (command) {
    case kCommandCmmAdd:
        AddProfile(context);
        return 1;
    case kCommandCmmDelete:
        DeleteSelectedProfile(context);
        return 1;
    case kCommandCmmEdit:
        // Without a selection the index is -1 and SaveCmmProfile writes nothing; the command still
        // answers 1.
        SaveCmmProfile(context, CmmIndexOfSelection(context));
        return 1;
    case kCommandCmmEditOk:
        // The OK commands are sent on as the plain edit and add commands, so both routes share one
        // implementation.
        SendFeatureCommand(context, kCommandCmmEdit);
        return 1;
    case kCommandCmmAddOk:
        SendFeatureCommand(context, kCommandCmmAdd);
        return 1;
    case kCommandCmmGetDataId:
        LoadAdjustedProfile(context);
        return 1;
    default:
        break;
    }
    if (command >= kCommandCmmGetAll && command < kCommandCmmGetAll + 4) {
        // The offset from 114 picks the field: 116 gives slot 2, line art. Unlike command 124, a
        // field that points at no profile passes -1 on, which empties the mode and path texts.
        LoadCmmProfileByKey(context, CmmIndexOfItem(context, kCmmFields[command - kCommandCmmGetAll]));
        return 1;
    }
    if (command >= kCommandCmmSetAll && command < kCommandCmmSetAll + 4) {
        // The same offset from 118, so 121 saves into the profile of the images field. An index of
        // -1 saves nothing.
        SaveCmmProfile(context, CmmIndexOfItem(context, kCmmFields[command - kCommandCmmSetAll]));
        return 1;
    }
    return 0;
}

std::int32_t HandleColorProfileEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    if (!context) {
        return 0;
    }
    switch (event) {
    case FeatureEvent::kCmmCopyCounts:
        // The record may be null here and for the value text, since both functions check it
        // themselves.
        return CopyCounts(context, static_cast<const CmmCopyCountsEvent*>(argument));
    case FeatureEvent::kValueText:
        return ProfileValueText(context, static_cast<ValueTextRequest*>(argument));
    case FeatureEvent::kRepairColorProfiles:
        RepairCmmFieldsFromQualitySet(context);
        return 1;
    case FeatureEvent::kPreviewPicture:
        // PreviewPicture and ScrollBar read the record unchecked, so a null one has to be turned
        // away before either call.
        if (!argument) {
            return 0;
        }
        PreviewPicture(context, static_cast<PreviewPictureEvent*>(argument));
        return 1;
    case FeatureEvent::kScrollBar:
        if (!argument) {
            return 0;
        }
        ScrollBar(static_cast<ScrollBarEvent*>(argument));
        return 1;
    default:
        return 0;
    }
}

void InstallColorProfileModule() {
    SetFeatureModuleHandlers(kModuleColorProfiles, RunColorProfileCommand, nullptr, HandleColorProfileEvent);
    SetColorProfileJudgeField(ComputeCmmJudgeField);
    // The empty braces keep members that are not set below from holding indeterminate values.
    SpecialItemHandlers handlers{};
    handlers.cmmCount = GetCmmCount;
    handlers.loadCmmProfile = LoadCmmProfileByKey;
    SetSpecialItemHandlers(&handlers);
}
