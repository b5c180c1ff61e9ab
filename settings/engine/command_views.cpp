// The services of the driver libraries over the model's command groups and the font lists of the
// settings: read-only views of the compiled items, resolved against a context.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "names/field_dictionary.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/paths.h"
#include "settings/engine/build_variants.h"
#include "settings/model/model_desc.h"
#include "settings/model/model_fonts.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "settings/store/modules/module_chapters.h"

#include <cstring>

namespace {

const ModelDescHeader* ModelHeaderOf(const SettingsContext* context) {
    return context && context->model ? &context->model->header : nullptr;
}

UiEntry* CommandNode(std::int16_t key, std::int16_t alternative, const SettingsContext* context) {
    return BuildVariantsOf(context).commandNodeByAlternative
               ? FindNodeByKeyAndAlternative(key, alternative, context)
               : FindNodeByKey(key, context);
}

// Fills the parts of the view that the entry's value record or option list gives.
void ReadEntryValues(const UiEntry* entry, CommandOptionView* view) {
    if (!entry->options) {
        return;
    }
    switch (view->uiType & 0xFF) {
    case kUiPickOne: { // PickOne, PickPage, PickSlot and FontTbl
        const auto wanted = static_cast<std::uint16_t>(view->value & 0xFFFF);
        for (auto* option = static_cast<const UiOption*>(entry->options); option; option = option->next) {
            if (static_cast<std::uint16_t>(option->value) == wanted) {
                view->hasOption = true;
                view->optionText = option->invocation;
                // Only FontTbl options carry the pair count; the shorter option records end before it.
                if ((view->uiType & ~kUiTypeUnknown) == kUiFontTbl) {
                    view->optionFontPairs = option->widthOrCount;
                }
                return;
            }
        }
        return;
    }
    case kUiBoolean: {
        auto* record = static_cast<const BooleanValueRecord*>(entry->options);
        view->hasBooleanRecord = true;
        view->trueText = record->trueText;
        view->falseText = record->falseText;
        return;
    }
    case kUiNumeric: {
        auto* record = static_cast<const NumericValueRecord*>(entry->options);
        view->hasNumericRecord = true;
        view->multiplier = static_cast<std::uint16_t>(record->lead);
        view->divisor = static_cast<std::uint16_t>(record->number1);
        return;
    }
    default:
        return;
    }
}

// The rows of a font list of the settings: the count item (signed 16-bit) and the font block whose
// handle the list item holds. Null with *count 0 for an absent block, a count that is not positive
// or one the block is too short for.
template <class Row>
const Row* SettingsList(const SettingsContext* context, FieldId countId, FieldId listId,
                        std::int32_t* count) {
    *count = 0;
    if (!context) {
        return nullptr;
    }
    const auto n = static_cast<std::int16_t>(GetItemOption(context, countId, nullptr));
    std::uint32_t size = 0;
    const auto handle = static_cast<std::uint32_t>(GetItemOption(context, listId, nullptr));
    const auto* rows = static_cast<const Row*>(handle ? FindFontBlock(context, handle, &size) : nullptr);
    if (!rows || n <= 0 || static_cast<std::uint64_t>(n) * sizeof(Row) > size) {
        return nullptr;
    }
    *count = n;
    return rows;
}

// A name place read as a text: its units up to the first terminator, cut at the place's end.
const WCHAR* TerminatedName(const WCHAR* name, WCHAR (&copy)[kFontNameChars]) {
    std::size_t n = 0;
    while (n < kFontNameChars && name[n] != 0) {
        ++n;
    }
    if (n < kFontNameChars) {
        return name;
    }
    std::memcpy(copy, name, sizeof copy);
    copy[kFontNameChars - 1] = 0;
    return copy;
}

} // namespace

const CommandBlock* GetCommandGroup(const SettingsContext* context, CommandGroup group) {
    const ModelDescHeader* header = ModelHeaderOf(context);
    const int slot = CommandGroupSlot(group);
    if (!header || slot < CommandGroupSlot(CommandGroup::kJobStart) ||
        slot > CommandGroupSlot(CommandGroup::kPageEnd)) {
        return nullptr;
    }
    return header->commandGroups[slot];
}

const CommandElement* SelectCommandBlockItems(SettingsContext* context, const CommandBlock* block) {
    if (!block) {
        return nullptr;
    }
    // In a compiled model the condition is the address of its Judge program.
    const auto* condition = reinterpret_cast<const JudgeCell*>(block->judge);
    if (!condition || EvaluateRuleProgram(condition, context) != 0) {
        return block->first;
    }
    return block->second;
}

static_assert(static_cast<std::uint64_t>(CommandItemKind::kOption) == kElementOptionCommand &&
              static_cast<std::uint64_t>(CommandItemKind::kLiteral) == kElementCommandString &&
              static_cast<std::uint64_t>(CommandItemKind::kBlock) == kElementBlock &&
              static_cast<std::uint64_t>(CommandItemKind::kDeviceFonts) == kElementFontList);

int ReadCommandItem(const CommandElement* item, CommandItemView* view) {
    if (!item || !view) {
        return 0;
    }
    *view = CommandItemView{};
    view->next = item->next;
    view->kind = static_cast<CommandItemKind>(item->kind);
    switch (item->kind) {
    case kElementOptionCommand:
        view->key = item->payload.item.key;
        view->alternative = item->payload.item.aliasKey;
        break;
    case kElementCommandString:
        // A compiled literal holds its length and the address of its text.
        view->length = item->payload.stringNumber;
        view->text = reinterpret_cast<const char*>(item->extra);
        break;
    case kElementBlock:
        view->block = item->payload.block;
        break;
    default:
        break;
    }
    return 1;
}

int ResolveCommandOption(SettingsContext* context, std::int16_t key, std::int16_t alternative,
                         CommandOptionView* view) {
    if (!view) {
        return 0;
    }
    *view = CommandOptionView{};
    if (!context) {
        return 0;
    }
    FieldDescriptor* field = FindFieldByKey(context, static_cast<std::uint16_t>(key));
    const UiEntry* entry = CommandNode(key, alternative, context);
    if (!field || !entry) {
        return 0;
    }
    view->field = field;
    view->specialKind = field->specialKind;
    view->value = GetFieldOption(context, field);
    const std::uint32_t type = FieldTypeCode(field);
    view->wideText = type == kTypeWideText || type == kTypeWideTextB;
    view->placeBytes = FieldSize(field);
    view->uiType = static_cast<std::uint16_t>(entry->typeWord & ~kUiIdentity);
    if (entry->optionCommand) {
        view->hasAffixes = true;
        view->prefix = entry->optionCommand->prefix;
        view->suffix = entry->optionCommand->suffix;
    }
    ReadEntryValues(entry, view);
    return 1;
}

int GetFieldNodeType(FieldId fieldId, SettingsContext* context) {
    if (BuildVariantsOf(context).nodeTypeLowByte) {
        return GetNodeTypeRaw(fieldId, context) & 0xFF;
    }
    return GetNodeType(fieldId, context);
}

namespace {

// The count and row n of a font list of the settings (device fonts, option fonts); 0 for an index
// outside the list.
std::int32_t FontListCount(const SettingsContext* context, FieldId countField, FieldId listField) {
    std::int32_t count = 0;
    SettingsList<DeviceFontEntry>(context, countField, listField, &count);
    return count;
}

int FontListEntry(const SettingsContext* context, FieldId countField, FieldId listField, std::int32_t index,
                  std::uint32_t* fontId, const WCHAR** name) {
    std::int32_t count = 0;
    const auto* rows = SettingsList<DeviceFontEntry>(context, countField, listField, &count);
    if (!rows || index < 0 || index >= count) {
        return 0;
    }
    if (fontId) {
        *fontId = rows[index].fontId;
    }
    if (name) {
        // A cut name handed out must outlive the call: its copy stays valid until the calling
        // thread's next call, so each thread has its own.
        thread_local WCHAR copy[kFontNameChars];
        *name = TerminatedName(rows[index].name, copy);
    }
    return 1;
}

} // namespace

std::int32_t SettingsDeviceFontCount(const SettingsContext* context) {
    return FontListCount(context, FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont);
}

int SettingsDeviceFont(const SettingsContext* context, std::int32_t index, std::uint32_t* fontId,
                       const WCHAR** name) {
    return FontListEntry(context, FieldId::vdmDeviceFontNum, FieldId::vdmDeviceFont, index, fontId, name);
}

std::int32_t SettingsOptionFontCount(const SettingsContext* context) {
    return FontListCount(context, FieldId::vdmOptionFontNum, FieldId::vdmOptionFont);
}

int SettingsOptionFont(const SettingsContext* context, std::int32_t index, std::uint32_t* fontId,
                       const WCHAR** name) {
    return FontListEntry(context, FieldId::vdmOptionFontNum, FieldId::vdmOptionFont, index, fontId, name);
}

std::int32_t SettingsFontSubstCount(const SettingsContext* context) {
    std::int32_t count = 0;
    SettingsList<FontSubstitutionEntry>(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, &count);
    return count;
}

int SettingsFontSubst(const SettingsContext* context, std::int32_t index, const WCHAR** trueType,
                      const WCHAR** printerFont) {
    std::int32_t count = 0;
    const auto* rows =
        SettingsList<FontSubstitutionEntry>(context, FieldId::vdmFontTableNum, FieldId::vdmFontTable, &count);
    if (!rows || index < 0 || index >= count) {
        return 0;
    }
    // Cut names handed out must outlive the call: their copies stay valid until the calling
    // thread's next call, so each thread has its own.
    thread_local WCHAR copies[2][kFontNameChars];
    if (trueType) {
        *trueType = TerminatedName(rows[index].trueTypeName, copies[0]);
    }
    if (printerFont) {
        *printerFont = TerminatedName(rows[index].printerFontName, copies[1]);
    }
    return 1;
}

int SetContextIniPathSlot(SettingsContext* context, LPCWSTR path) {
    if (!context || !context->work || !path) {
        return 0;
    }
    std::size_t length = 0;
    while (length < kPathChars && path[length] != 0) {
        ++length;
    }
    if (length >= kPathChars) {
        return 0;
    }
    std::memcpy(context->work->iniPath, path, length * sizeof(WCHAR));
    context->work->iniPath[length] = 0;
    return 1;
}

const char* GetOptionInvocationByValue(SettingsContext* context, FieldId fieldId, std::uint64_t value) {
    if (!context) {
        return nullptr;
    }
    void* values = GetNodeValues(fieldId, context, nullptr);
    const int type = GetNodeTypeRaw(fieldId, context) & 0xFF;
    if (!values) {
        return nullptr;
    }
    if (type == kUiPickOne) {
        const FieldDescriptor* d = FindField(context, fieldId);
        if (!d) {
            return nullptr;
        }
        for (auto* option = static_cast<const UiOption*>(values); option; option = option->next) {
            if (MapOptionToValue(context, d, option->value) == value) {
                return option->invocation;
            }
        }
        return nullptr;
    }
    if (type == kUiBoolean) {
        const auto* record = static_cast<const BooleanValueRecord*>(values);
        return value != 0 ? record->trueText : record->falseText;
    }
    return nullptr;
}

static_assert(sizeof(ChapterEntryView::range) / sizeof(WCHAR) == kChapterRangeChars);

int ReadChapterEntry(SettingsContext* context, std::int32_t n, ChapterEntryView* view) {
    if (!view) {
        return 0;
    }
    const ChapterEntry* entry = context ? GetChapterEntry(context, n) : nullptr;
    if (!entry) {
        return 0;
    }
    view->page = entry->page;
    view->tray = entry->tray;
    view->kind = entry->kind;
    view->print = entry->print;
    std::memcpy(view->range, entry->range, sizeof view->range);
    view->range[kChapterRangeChars - 1] = 0;
    return 1;
}
