// The services of the driver libraries (settings/engine/render.h, settings/engine/ui.h) that are not the
// layers' own operations: small readers over the context, the paper geometry, the output-size sets of a job
// and the plug-in lists.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/context_api.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/hook_list.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/setting_rules.h"
#include "settings/core/static_tables.h"
#include "settings/model/change_propagation.h"
#include "settings/model/item_nodes.h"
#include "settings/model/rule_eval.h"
#include "settings/store/persist/item_filters.h"
#include "settings/model/paper_geometry.h"
#include "settings/store/plugins/plugin_registry.h"
#include "names/field_dictionary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

// The face's driver slots are the record's slots of the same texts.
static_assert(DriverSlotNumber(EngineDriverSlot::kSettingsIni) == kDrvSettingsIniName &&
              DriverSlotNumber(EngineDriverSlot::kSpoolLibrary) == kDrvSpoolLibraryName &&
              DriverSlotNumber(EngineDriverSlot::kDefaultDriverName) == kDrvFallbackDriverName &&
              DriverSlotNumber(EngineDriverSlot::kModelIni) == kDrvModelIniName &&
              DriverSlotNumber(EngineDriverSlot::kSettingsLibrary) == kDrvSettingsLibraryName &&
              DriverSlotNumber(EngineDriverSlot::kDriverVersion) == kDrvVersionText &&
              DriverSlotNumber(EngineDriverSlot::kInstallIni) == kDrvInstallIniName);

HANDLE ContextPrinterHandle(const SettingsContext* context) {
    return context ? context->printer : nullptr;
}

// The extent is computed into a local first, so on failure the caller's values stay as they were.
// Either pointer may be null.
int GetCurrentPaperExtent(SettingsContext* context, std::int32_t* width, std::int32_t* length) {
    PaperExtent extent{};
    if (!context || !ComputeCurrentPaperExtent(context, &extent)) {
        return 0;
    }
    if (width) {
        *width = extent.width;
    }
    if (length) {
        *length = extent.length;
    }
    return 1;
}

LPCWSTR DriverRecordText(const SettingsContext* context, EngineDriverSlot slot) {
    // The inner call takes the driver record and a slot number, so it goes to another overload and
    // does not recurse.
    return context ? DriverRecordText(context->driverRecord, DriverSlotNumber(slot)) : nullptr;
}

std::uint32_t PluginListCount(const PluginList* list) {
    return list ? list->count : 0;
}

std::uint32_t PluginListForceRaw(const PluginList* list, std::uint32_t index) {
    // The index is checked against the count before the slot is read, and the slot for null before
    // its item is. A 0 can therefore mean a missing item as well as a stored 0.
    return list && index < list->count && list->items[index] ? list->items[index]->forceRaw : 0;
}

const char* PluginListInstallPath(const PluginList* list, std::uint32_t index) {
    // The text is not copied: the pointer is the one the list's item holds, so it must not be used
    // after the item is gone.
    return list && index < list->count && list->items[index] ? list->items[index]->installPath : nullptr;
}

int GetDevmodeFieldPlace(FieldId fieldId, DevmodeFieldPlace* place) {
    const std::uint16_t id = FieldNumber(fieldId);
    // Ids come in two ranges with a gap between them: 0, 1559 to 10000 and anything above 10434
    // are refused here, before a row is worked out from them.
    if (!place || id == 0 || (id > kLastLowFieldId && id < kFirstHighFieldId) || id > kLastHighFieldId) {
        return 0;
    }
    // The rows hold the ids in order: 1-1558, then 10001-10434.
    const int row = id <= kLastLowFieldId ? id - 1 : kLastLowFieldId + (id - kFirstHighFieldId);
    // Worked through, id 1 is row 0 and id 1558 row 1557; the high range follows directly, so id
    // 10001 is row 1558 and id 10434 row 1991.
    const FieldDescriptor& s = GetTemplateFieldRows()[row];
    // The type word packs three values: the area in bits 30 and 31, the type code in bits 24 to 29
    // and the size in the low 16 bits. A word of 0x45000002 would give area 1, code 5 and size 2.
    const std::uint32_t area = static_cast<std::uint32_t>((s.typeWord >> 30) & 0x3);
    const std::uint32_t code = static_cast<std::uint32_t>((s.typeWord >> 24) & 0x3F);
    // Comparing the row's own id catches a table whose order no longer fits the row calculation.
    // Fields outside the devmode area or with type code 0 have no place to report, and place is
    // left unwritten.
    if (s.id != id || area != kAreaDevmode || code == 0) {
        return 0;
    }
    place->offset = static_cast<std::uint32_t>(s.offset);
    place->size = static_cast<std::uint32_t>(s.typeWord & 0xFFFF);
    // Bit types have consecutive codes, so the distance from the first one is the bit number:
    // kTypeFirstBit gives 0, the next code 1. Other types get -1.
    place->bit = IsBitType(code) ? static_cast<std::int32_t>(code - kTypeFirstBit) : -1;
    return 1;
}

std::uint32_t GetContextWorkByte(const SettingsContext* context, FieldId field) {
    return GetWorkByte(GetSettingsImage(context), FieldNumber(field));
}

void SetContextWorkByte(SettingsContext* context, FieldId field, std::uint32_t value) {
    SetWorkByte(GetSettingsImage(context), FieldNumber(field), value);
}

// Answers 1 only when the field is present, has a node and the option is not disabled there; a
// field without a node counts as not enabled.
int IsItemOptionEnabled(SettingsContext* context, FieldId fieldId, std::uint16_t option) {
    if (!context || !IsFieldPresent(context, fieldId)) {
        return 0;
    }
    const UiEntry* node = GetFieldNode(fieldId, context);
    return node && !IsOptionDisabled(node, option, context) ? 1 : 0;
}

// Reads the ini file directly, with the printer's name as the section and the field's key as the
// key, rather than the item's value in the context. The fallback is returned when the field, its
// key, the printer name or the path is missing.
std::uint32_t ReadStoredIniItemInt(SettingsContext* context, FieldId fieldId, std::uint32_t fallback) {
    const FieldDescriptor* d = context ? FindField(context, fieldId) : nullptr;
    LPCWSTR key = d ? d->key : nullptr;
    if (!key) {
        return fallback;
    }
    // The names answer work-area slots of the context: the section is copied before the path is
    // asked for.
    LPCWSTR printer = PrinterNameOf(context);
    if (!printer) {
        return fallback;
    }
    std::u16string section(printer);
    LPCWSTR path = IniPathOf(context);
    if (!path) {
        return fallback;
    }
    return IniReadInt(section.c_str(), key, static_cast<INT>(fallback), path);
}

// Reports how many bytes of the image make up the job settings, going by the devmode header at its
// start but keeping the result within fixed bounds.
std::uint32_t GetJobSettingsBlockSize(const SettingsContext* context) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image) {
        return 0;
    }
    const auto* header = reinterpret_cast<const DEVMODEW*>(ImageBytes(image));
    // Both members are 16-bit, so their sum fits easily in 32 bits.
    const std::uint32_t said = static_cast<std::uint32_t>(header->dmSize) + header->dmDriverExtra;
    // The header's sum is first raised to the devmode size and then capped at the image size, so
    // the cap has the last word. With sizes of 1000 and 1500, a sum of 800 gives 1000, 1200 stays,
    // and 4000 gives 1500.
    return std::min(std::max(said, GetDevmodeSize()), GetSettingsImageSize());
}

std::uint32_t CopySettingsImageWithoutSecrets(SettingsContext* context, BYTE* out, std::uint32_t bytes) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image || !out) {
        return 0;
    }
    // The secrets are cleared in a whole copy of the image (their places may lie anywhere in it),
    // and the copy is wiped before it is freed.
    auto* copy = static_cast<SettingsImage*>(std::calloc(1, sizeof(SettingsImage)));
    if (!copy) {
        return 0;
    }
    // The smaller of the two sizes bounds the copy; whatever lies beyond it stays zero from
    // calloc.
    std::memcpy(copy, image, std::min<std::size_t>(sizeof(SettingsImage), GetSettingsImageSize()));
    // Has to run before the bytes go out, and on the copy, so that the context's own image keeps
    // its values.
    ClearSecretPlaces(context, copy);
    // A buffer smaller than the image gets only the first bytes, and the returned count tells the
    // caller how many were written.
    const std::uint32_t count = std::min(bytes, GetSettingsImageSize());
    std::memcpy(out, copy->bytes, count);
    std::memset(copy, 0, sizeof(SettingsImage));
    std::free(copy);
    return count;
}

// Stores the paper as the item's value first and then applies it to the image. The result is that
// of the second step alone, so the item keeps the new value even when 0 comes back.
int SetOutputPaperSize(SettingsContext* context, std::int32_t paper) {
    SettingsImage* image = GetSettingsImage(context);
    if (!image) {
        return 0;
    }
    SetItemValue(context, FieldId::vdmOutPaperSize, static_cast<std::uint32_t>(paper));
    return ApplyOutputPaperSize(paper, FieldId::vdmOutPaperSize, context, image);
}

namespace {

// The set of the context's work area; null for a set out of range or without a work area.
OutputSizeSet* OutputSizeSetOf(const SettingsContext* context, EngineOutputSizeSet set) {
    const int index = static_cast<int>(set);
    // The index is tested as a signed number, so a set below 0 is refused as well as one past the
    // end of the array.
    if (!context || !context->work || index < 0 || index >= kOutputSizeSets) {
        return nullptr;
    }
    return &context->work->outputSizeSets[index];
}

} // namespace

int SaveOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set) {
    OutputSizeSet* saved = OutputSizeSetOf(context, set);
    if (!saved) {
        return 0;
    }
    // The three items are taken together because RestoreOutputSizeSet puts them back as one group;
    // a field added here needs its counterpart there. Saving again overwrites the earlier values
    // of the same set.
    saved->outPaperSize = GetItemOption(context, FieldId::vdmOutPaperSize);
    saved->scale = GetItemOption(context, FieldId::vdmFuncSelectScale);
    saved->scaleType = GetItemOption(context, FieldId::vdmScaleType);
    saved->saved = 1;
    return 1;
}

void ClearOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set) {
    if (OutputSizeSet* saved = OutputSizeSetOf(context, set)) {
        // Only the mark is reset. The old values stay in the set but are not used, since
        // RestoreOutputSizeSet checks the mark first.
        saved->saved = 0;
    }
}

int IsOutputSizeSetSaved(const SettingsContext* context, EngineOutputSizeSet set) {
    const OutputSizeSet* saved = OutputSizeSetOf(context, set);
    return saved && saved->saved == 1 ? 1 : 0;
}

int RestoreOutputSizeSet(SettingsContext* context, EngineOutputSizeSet set) {
    const OutputSizeSet* saved = OutputSizeSetOf(context, set);
    // A set that was not saved, or was cleared, leaves the items untouched. A successful restore
    // keeps the mark, so the same set can be restored again.
    if (!saved || saved->saved != 1) {
        return 0;
    }
    SetItemOption(context, FieldId::vdmOutPaperSize, saved->outPaperSize);
    SetItemOption(context, FieldId::vdmFuncSelectScale, saved->scale);
    SetItemOption(context, FieldId::vdmScaleType, saved->scaleType);
    return 1;
}

int GetFieldOptionLinkRow(int index, std::uint16_t row[3]) {
    // An index past the end answers 0 and leaves row alone, so a caller can count up from 0 until
    // the first 0 answer.
    if (!row || index < 0 || index >= GetFieldOptionLinkCount()) {
        return 0;
    }
    const FieldOptionLink& link = GetFieldOptionLinks()[index];
    // The order in row is fixed: field, entry, option, each narrowed to 16 bits.
    row[0] = static_cast<std::uint16_t>(link.field);
    row[1] = static_cast<std::uint16_t>(link.entry);
    row[2] = static_cast<std::uint16_t>(link.option);
    return 1;
}

LPWSTR ContextTextBuffer(SettingsContext* context) {
    // Callers size their writes by the engine's constant while the buffer has the work area's
    // length, so the build stops if the two differ. The buffer belongs to the context's work area
    // and is shared by its users: a text lasts only until the next one is written, and the pointer
    // is not the caller's to free.
    static_assert(kEngineUiTextChars == kUiTextChars);
    return context && context->work ? context->work->text : nullptr;
}
