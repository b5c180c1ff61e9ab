// The chapter module's handlers: its events and built-in functions, the trays of its entries and the
// default chapter trays of the device query, and its plugging into the feature-module table.
#include "settings/store/modules/module_chapters_internal.h"

#include "settings/core/field_dictionary.h"
#include "settings/core/setting_predicates.h"
#include "settings/model/change_propagation.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_query.h"
#include "settings/store/modules/feature_modules.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "settings/store/modules/special_items.h"
#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <iterator>

namespace {

// Index k means the same separator kind in this array, kTraySeparatorBits and
// kFoundSeparatorFlags, so the three must keep one order: index 1 is vdmChapterDefTray2, bit 0x40
// and flag 0x08.
constexpr FieldId kFieldChapterDefTray[3] = {FieldId::vdmChapterDefTray1, FieldId::vdmChapterDefTray2,
                                             FieldId::vdmChapterDefTray3};
// The device's tray code whose tray the default chapter trays take back on a new query.
constexpr std::int32_t kResetDeviceTrayCode = 3;

// Attribute bits of a device tray that make it a chapter-separator source of kind 1, 2, 3, and the
// query result flags that say such a default tray was found.
constexpr std::uint32_t kTraySeparatorBits[3] = {0x20, 0x40, 0x80};
constexpr std::uint8_t kFoundSeparatorFlags[3] = {0x04, 0x08, 0x10};

// The cover media-type fields and the built-in functions that copy each to the others.
constexpr FieldId kCoverMediaFields[] = {FieldId::vdmCoverMediaType, FieldId::vdmBackCoverMediaType,
                                         FieldId::vdmMPInputMediaType, FieldId::vdmChapterMediaType,
                                         FieldId::vdmReverseCoverMediaType};
// The distance from this id is the index in kCoverMediaFields: 303 copies from vdmCoverMediaType,
// 306 from vdmChapterMediaType. Reordering the fields would change what each command does.
constexpr std::uint16_t kFirstCopyCommand = 303; // BUILT_IN_FUNC_COVER_MEDIATYPE_COPY
static_assert(std::size(kCoverMediaFields) == 5);

// Layout-set membership (bits 2-3 of the dictionary flags) of wdmChapterNum.
constexpr std::uint64_t kLayoutSetBits = 0xC;

// The chapter tray table: the code of each option of wdmChapterTray, ended by option 0.
struct ChapterTrayRow {
    std::int32_t code;
    std::uint16_t option;
};
// Searched by option, so codes may repeat (25 stands for options 7, 169, 800 and 801) while an
// option should appear once. The searches stop at option 0, so new rows go before the last one.
// The first row's code is also the fallback of ChapterTrayCode.
constexpr ChapterTrayRow kChapterTrays[] = {
    {0, 2},      {1, 3},      {2, 5},      {3, 6},      {25, 7},     {25, 169},    {27, 4},
    {27, 618},   {28, 8},     {25, 800},   {25, 801},   {29, 823},   {4, 439},     {5, 839},
    {6, 837},    {3, 865},    {4, 866},    {16, 13260}, {17, 13261}, {18, 13262},  {19, 13263},
    {14, 13738}, {15, 13663}, {14, 13254}, {15, 13255}, {13, 13364}, {286, 13551}, {299, 13552},
    {1, 13624},  {2, 13625},  {3, 13626},  {4, 13627},  {0, 0},
};

std::int16_t Signed16(SettingsContext* context, FieldId fieldId) {
    return static_cast<std::int16_t>(GetItemValue(context, fieldId));
}

// The first use-tray field that holds the old tray takes the new one.
void ReplaceUsedTray(SettingsContext* context, std::int16_t oldTray, std::int16_t newTray) {
    for (FieldId field : kChapterUseTrayFields) {
        if (Signed16(context, field) == oldTray) {
            SetChapterField(context, field, newTray);
            // Stops at the first match; a second use-tray field with the same old tray keeps it.
            return;
        }
    }
}

void OnSettingsFileDone(SettingsContext* context, const SettingsFileDoneEvent& done) {
    if (!done.path && !done.text && !done.bytes) {
        return;
    }
    const std::uint32_t f = done.flags;
    // A missing dictionary entry counts as not being in a layout set, which rules out the preset
    // cases below.
    const FieldDescriptor* count = FindField(context, FieldId::wdmChapterNum);
    const bool layoutMember = count && (count->flags & kLayoutSetBits);
    // True only when all the given bits are set; a preset flag without the read flag does not pass
    // as a preset read.
    auto has = [f](std::uint32_t bits) { return (f & bits) == bits; };
    // A plain read must match the flag exactly, with nothing else set. Preset and language reads
    // may carry further flags, but a preset read also needs wdmChapterNum to be in a layout set.
    if (f == kSettingsFileRead || (has(kSettingsFilePreset | kSettingsFileRead) && layoutMember) ||
        has(kSettingsFileLanguage | kSettingsFileRead)) {
        LoadChapterTable(context, done.path, f, done.text);
    } else if ((done.path || done.bytes) &&
               (f == kSettingsFileWrite || (has(kSettingsFilePreset | kSettingsFileWrite) && layoutMember))) {
        // Text alone never leads here: saving needs a path or the bytes argument.
        SaveChapterTable(context, done.path, done.bytes);
    }
}

// Events 4 and 5: every field but the module's own is left out of the walks in mode kModuleRows.
std::int32_t OnStoredField(void* argument) {
    auto* record = static_cast<StoredFieldEvent*>(argument);
    if (!record || !record->row || IsChapterFieldId(record->row->id)) {
        return 0;
    }
    // The answer and the return value go together. For the module's own fields neither is given,
    // and the record keeps what the sender put in it.
    record->answer = 1;
    return 1;
}

// Events 18 and 23: the table follows the stored chapter fields of the work area in mode kModuleRows.
void OnStoredArea(SettingsContext* context, FeatureEvent event, const void* argument) {
    const auto* record = static_cast<const StoredAreaEvent*>(argument);
    // LoadChapterLimitsOnce requests its load with this same area and mode; other areas and modes
    // leave the chapter table untouched.
    if (!record || record->area != PersistArea::kWork || record->mode != PersistFlags::kModuleRows) {
        return;
    }
    if (event == FeatureEvent::kStoredSettingsLoaded) {
        LoadChapterTable(context, nullptr, 0);
    } else {
        SaveChapterTable(context, nullptr);
    }
}

// The events of the device query (8-10) and of the change propagation (11-13); 1 when answered.
std::int32_t OnTrayEvent(SettingsContext* context, FeatureEvent event, void* argument) {
    switch (event) {
    case FeatureEvent::kChapterTrayQuery: {
        auto* record = static_cast<ChapterTrayQueryEvent*>(argument);
        if (!record) {
            return 0;
        }
        // The flag goes into the record, while the return value says only that the query was
        // answered, so it is 1 even for a flag of 0.
        record->answer = static_cast<std::uint16_t>(ChapterTrayFlag(record->trayFlags, record->kind));
        return 1;
    }
    case FeatureEvent::kChapterDefaultTray: {
        const auto* record = static_cast<const ChapterDefaultTrayEvent*>(argument);
        if (!record) {
            return 0;
        }
        SetChapterDefaultTray(context, record->trayFlags, record->trayValue, record->resultFlags);
        return 1;
    }
    case FeatureEvent::kResetChapterDefaultTrays:
        ResetChapterDefaultTrays(context);
        return 1;
    case FeatureEvent::kValidateChapterTrays:
        ValidateChapterTrays(context);
        return 1;
    case FeatureEvent::kChapterLimits:
        // Without a place for the result the load is not started either.
        if (!argument) {
            return 0;
        }
        *static_cast<std::int32_t*>(argument) = LoadChapterLimitsOnce(context);
        // Returns 1 whatever the load gave; its result travels through the argument.
        return 1;
    case FeatureEvent::kChapterLimitsIfChapters:
        SendFeatureEvent12IfChapters(context);
        return 1;
    default:
        return 0;
    }
}

} // namespace

int IsChapterFieldId(std::uint64_t fieldId) {
    return fieldId >= kFirstChapterFieldId && fieldId <= kLastChapterFieldId ? 1 : 0;
}

// Works in two steps: the dictionary entry of wdmChapterTray maps the tray value to an option,
// then the table maps the option to a code, for example option 5 to code 2. Without the entry the
// value itself is taken as the option. An unlisted option gives the first row's code, 0.
std::int32_t ChapterTrayCode(SettingsContext* context, std::int32_t tray) {
    const FieldDescriptor* field = FindField(context, FieldId::wdmChapterTray);
    // Going through 32 unsigned bits keeps a negative tray from being sign-extended: -1 becomes
    // 0xFFFFFFFF.
    const auto value = static_cast<std::uint64_t>(static_cast<std::uint32_t>(tray));
    const std::uint64_t option = field ? MapValueToOption(context, field, value) : value;
    for (const ChapterTrayRow* row = kChapterTrays; row->option != 0; ++row) {
        if (row->option == option) {
            return row->code;
        }
    }
    return kChapterTrays[0].code;
}

// Takes an option number directly, without the dictionary step of ChapterTrayCode: 4 gives 27. A
// result of 0 may mean option 2, whose code is 0, or an unlisted source.
std::int32_t ChapterTrayIndexOfSource(std::uint32_t source) {
    for (const ChapterTrayRow* row = kChapterTrays; row->option != 0; ++row) {
        if (row->option == source) {
            return row->code;
        }
    }
    return 0;
}

// Passes every table row through the edit fields: the row's tray goes into wdmChapterTray,
// RefreshFieldNode runs the rules, and the value they leave is written back to the row. The print
// setting then takes the same path.
void ValidateChapterTrays(SettingsContext* context) {
    if (!context) {
        return;
    }
    // The loop uses both edit fields as working space, so their values are kept here and put back
    // at the end.
    const std::int16_t editedTray = Signed16(context, FieldId::wdmChapterTray);
    const auto editedPrint = static_cast<std::uint8_t>(GetItemValue(context, FieldId::wdmChapterPrint));
    // The rules run between the steps may change the chapter fields (and so the table's place):
    // the row is looked up again after each of them.
    for (std::int32_t i = 0; const ChapterEntry* row = GetChapterEntry(context, i); ++i) {
        const std::int16_t oldTray = row->tray;
        SetChapterField(context, FieldId::wdmChapterTray, oldTray);
        RefreshFieldNode(context, FieldId::wdmChapterTray);
        const std::int16_t newTray = Signed16(context, FieldId::wdmChapterTray);
        ChapterEntry* current = GetChapterEntry(context, i);
        if (!current) {
            // Leaves the loop rather than the function, so the edit fields are still restored when
            // the rules have shortened the table.
            break;
        }
        current->tray = newTray;
        // If the rules turn tray 7 into 4, the row now holds 4 and the first use-tray field still
        // on 7 must follow, or it would name a tray the row no longer uses.
        if (newTray != oldTray) {
            ReplaceUsedTray(context, oldTray, newTray);
        }
        SetChapterField(context, FieldId::wdmChapterPrint, current->print);
        RefreshFieldNode(context, FieldId::wdmChapterPrint);
        current = GetChapterEntry(context, i);
        if (!current) {
            break;
        }
        current->print = static_cast<std::uint8_t>(GetItemValue(context, FieldId::wdmChapterPrint));
    }
    // No RefreshFieldNode follows, so this function does not run the rules again for the restored
    // values.
    SetChapterField(context, FieldId::wdmChapterTray, editedTray);
    SetChapterField(context, FieldId::wdmChapterPrint, editedPrint);
}

std::int32_t LoadChapterLimitsOnce(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    // The mark stays set whatever the load returned, so every later call answers 1 at once.
    if (context->work->chapterLimitsLoaded) {
        return 1;
    }
    // Marked first, so that the load's own events cannot start it again.
    context->work->chapterLimitsLoaded = 1;
    const int loaded =
        LoadPersistentSettingsClass(context->printer, context, PersistArea::kWork, PersistFlags::kModuleRows);
    // The order matters: the limits are read after the stored rows have been loaded, and event 11
    // goes out when both steps are done.
    ReadChapterLimits(context);
    SendFeatureEvent11(context);
    return loaded;
}

void SendFeatureEvent12IfChapters(SettingsContext* context) {
    if (context && GetItemValue(context, FieldId::vdmFuncSelectChapter) != 0) {
        SendFeatureEvent12(context);
    }
}

// Kind 0 asks whether the tray serves any separator kind, 1 to 3 ask for that one kind. With
// trayFlags 0x40, kinds 0 and 2 give 1, kinds 1 and 3 give 0.
std::int32_t ChapterTrayFlag(std::uint32_t trayFlags, std::int32_t kind) {
    switch (kind) {
    case 0:
        if (trayFlags & (kTraySeparatorBits[0] | kTraySeparatorBits[1])) {
            return 1;
        }
        return (trayFlags & kTraySeparatorBits[2]) ? 1 : 0;
    case 1:
    case 2:
    case 3:
        // The case labels keep kind - 1 within the three entries of the array.
        return (trayFlags & kTraySeparatorBits[kind - 1]) ? 1 : 0;
    default:
        return 0;
    }
}

// A tray becomes the default of one kind at most, the lowest whose bit it has: trayFlags 0x60 sets
// vdmChapterDefTray1 and flag 0x04, and 0x40 is not considered. The flag is added to the byte, so
// those already found stay set.
void SetChapterDefaultTray(SettingsContext* context, std::uint32_t trayFlags, std::int32_t tray,
                           std::uint8_t* resultFlags) {
    for (int k = 0; k < 3; ++k) {
        if (trayFlags & kTraySeparatorBits[k]) {
            SetItemValue(context, kFieldChapterDefTray[k],
                         static_cast<std::uint64_t>(static_cast<std::uint32_t>(tray)));
            if (resultFlags) {
                *resultFlags = static_cast<std::uint8_t>(*resultFlags | kFoundSeparatorFlags[k]);
            }
            return;
        }
    }
}

// All three kinds get the same tray, so a default left from an earlier query does not survive.
void ResetChapterDefaultTrays(SettingsContext* context) {
    const std::int32_t tray = MapTrayCode(kResetDeviceTrayCode);
    for (FieldId field : kFieldChapterDefTray) {
        SetItemValue(context, field, static_cast<std::uint64_t>(static_cast<std::uint32_t>(tray)));
    }
}

std::int32_t CopyCoverMediaType(SettingsContext* context, FieldId source) {
    if (std::find(std::begin(kCoverMediaFields), std::end(kCoverMediaFields), source) ==
        std::end(kCoverMediaFields)) {
        return 0;
    }
    // Read once before the writes, so the other four fields all receive the same value.
    const std::int16_t value = Signed16(context, source);
    for (FieldId field : kCoverMediaFields) {
        if (field != source) {
            // The 16-bit unsigned step keeps a negative value within 16 bits: -1 is stored as
            // 0xFFFF.
            SetItemValue(context, field, static_cast<std::uint64_t>(static_cast<std::uint16_t>(value)));
        }
    }
    return 1;
}

std::int32_t RunChapterCommand(SettingsContext* context, std::uint16_t command, void*) {
    // Accepts 303 to 307, which keeps the index below inside kCoverMediaFields; other commands
    // return 0.
    if (command < kFirstCopyCommand || command >= kFirstCopyCommand + std::size(kCoverMediaFields)) {
        return 0;
    }
    return CopyCoverMediaType(context, kCoverMediaFields[command - kFirstCopyCommand]);
}

// Sorts events by group. Stored-area and settings-file events return 0 even after the table was
// loaded or saved, since the module works on them without claiming the answer; the other groups
// return what their helper decided.
std::int32_t HandleChapterEvent(SettingsContext* context, FeatureEvent event, void* argument, void*) {
    switch (event) {
    case FeatureEvent::kSaveStoredField:
    case FeatureEvent::kLoadStoredField:
        return OnStoredField(argument);
    case FeatureEvent::kStoredSettingsLoaded:
    case FeatureEvent::kStoredSettingsSaved:
        OnStoredArea(context, event, argument);
        return 0;
    case FeatureEvent::kSettingsFileDone:
        if (argument) {
            OnSettingsFileDone(context, *static_cast<const SettingsFileDoneEvent*>(argument));
        }
        return 0;
    default:
        return OnTrayEvent(context, event, argument);
    }
}

void InstallChapterModule() {
    // The null message handler keeps the row's IgnoreModuleMessage. Contexts copy the table when
    // they are built, so this has to run before the first one that needs chapters.
    SetFeatureModuleHandlers(kModuleChapters, RunChapterCommand, nullptr, HandleChapterEvent);
    // Value-initialised, so any member not assigned below is null or zero instead of
    // indeterminate.
    SpecialItemHandlers chapters{};
    chapters.addChapterPages = AddChapterPages;
    chapters.deleteChapterEntry = DeleteChapterEntry;
    chapters.clearChapterTable = ClearChapterTable;
    chapters.compareChapterTables = CompareChapterTables;
    SetSpecialChapterHandlers(&chapters);
}
