// The services of the user-interface library's named lists and settings files: path forms, the
// lists' counts and entries, the settings-file transfers, the undo frames around bulk rewrites,
// the font substitution table a sheet sets aside and the feature modules' message handlers.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/feature_module.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/hook_list.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/undo_stack.h"
#include "settings/core/user_size_records.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/named_lists/named_lists_internal.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "names/field_dictionary.h"

#include <cstring>

// Most functions here are guarded entry points: they check the context, and mostly its work state
// too, then hand the call to the core or store function that does the job. A missing argument
// gives 0, null or an empty text, or leaves things as they were. The font substitution table has
// logic of its own: SetFontSubstTableAside parks the image's handle and count in the work state,
// and EndFontSubstTableAside later puts them back or drops them. SendFeatureMessage walks the
// module list itself until one module answers.
static_assert(static_cast<int>(PresetSlotOperation::kUnpack) == kPresetSlotsUnpack &&
              static_cast<int>(PresetSlotOperation::kPack) == kPresetSlotsPack &&
              static_cast<int>(PresetSlotOperation::kFree) == kPresetSlotsFree);
// ReadUserSizeRow and WriteUserSizeRow copy whole rows with memcpy, so unequal sizes would run
// past one of the two records. Only the size is checked here; the order of the members has to be
// kept the same by hand.
static_assert(sizeof(UserSizeRowView) == sizeof(FreeSizeRecord));

namespace {

LPCWSTR OrEmpty(LPCWSTR text) {
    return text ? text : u"";
}

// A context can exist without its work state, so both are tested before anything behind
// context->work is touched.
bool HasWork(const SettingsContext* context) {
    return context && context->work;
}

// The handle the image's place of a field holds, and the settings' own image.
std::uint32_t ImageHandle(SettingsContext* context, SettingsImage* image, FieldId id) {
    // A missing image reads as handle 0, which the font table code below takes as no table.
    return image ? static_cast<std::uint32_t>(ReadImageNumber(context, image, id)) : 0;
}

// True when an image of the context other than the current one refers to the font block (the
// saved, default and undo images share blocks by handle).
bool OtherImageRefersTo(SettingsContext* context, std::uint32_t handle) {
    // Reads context->work unchecked, so the caller must have tested it. The current image is left
    // out, and the caller has to compare its handle itself.
    SettingsImage* others[] = {context->work->savedImage, context->work->defaultImage,
                               context->work->undoImages[0], context->work->undoImages[1],
                               context->work->undoImages[2]};
    for (SettingsImage* image : others) {
        if (image && ImageHandle(context, image, FieldId::vdmFontTable) == handle) {
            return true;
        }
    }
    return false;
}

} // namespace

int RestoreSettingsFileMode(HANDLE printer, LPCWSTR path, SettingsFileFlags mode, SettingsContext* context) {
    return path ? SettingsFileRestore(printer, path, SettingsFileBits(mode), context) : 0;
}

int CheckSettingsFileHeader(LPCWSTR path, LPCWSTR section, SettingsFileFlags mode, SettingsContext* context,
                            int sameHundred) {
    if (!path || !section || !context) {
        return 0;
    }
    return SettingsFileCheckHeader(path, section, SettingsFileBits(mode), context, nullptr, nullptr, nullptr,
                                   sameHundred);
}

int WriteSettingsFileHeader(LPCWSTR path, LPCWSTR section, SettingsContext* context) {
    if (!path || !section || !context) {
        return 0;
    }
    return SettingsFileWriteHeader(path, nullptr, context, section, 0);
}

int WritePrinterSectionFields(LPCWSTR path, LPCWSTR section, SettingsContext* context) {
    if (!path || !section || !context) {
        return 0;
    }
    // Each range is given by the numbers of its two end fields, so renumbering FieldId changes
    // which fields it spans.
    static constexpr SettingsFileFieldRange kRanges[] = {
        {FieldNumber(FieldId::vdmServerLogCode), FieldNumber(FieldId::vdmLockDstResolutionBoth)},
        {FieldNumber(FieldId::wdmPrintPostTray1Name), FieldNumber(FieldId::wdmMedia16NameCharSet)}};
    return SettingsFileItemRanges(path, kSettingsFileWrite | kSettingsFileLanguage, context, section,
                                  kRanges);
}

int TransferPrinterSectionFields(LPCWSTR path, SettingsFileFlags flags, SettingsContext* context) {
    return path && context ? TransferPrinterSectionItems(path, SettingsFileBits(flags), context) : 0;
}

std::int32_t GetSettingsFileResult(const SettingsContext* context) {
    // The result is kept in the preset load flag, the same one SetSettingsFileResult sets. A 0 can
    // also mean that there is no work state.
    return HasWork(context) ? GetPresetLoadFlag(context) : 0;
}

void SetSettingsFileResult(SettingsContext* context, std::int32_t result) {
    if (HasWork(context)) {
        SetPresetLoadFlag(context, result);
    }
}

LPCWSTR ContextDriverName(SettingsContext* context) {
    return HasWork(context) ? OrEmpty(DriverNameOf(context)) : u"";
}

LPCWSTR ContextLanguageCode(SettingsContext* context) {
    return HasWork(context) ? OrEmpty(LanguageCodeOf(context)) : u"";
}

ContextKind ContextKindWord(const SettingsContext* context) {
    return HasWork(context) ? context->work->kind : ContextKind::kNone;
}

int IsContextTerminalServer(SettingsContext* context) {
    // Needs only the context's printer, so a context without work state is accepted.
    return context ? IsTerminalServer(context->printer) : 0;
}

LPWSTR ContextUserDataDir(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    if (buffer && size > 0) {
        // Terminated first, so the caller reads an empty text when there is no work state to ask.
        // A null or zero-size buffer is handed back untouched.
        buffer[0] = 0;
        if (HasWork(context)) {
            UserDataDir(context, buffer, size);
        }
    }
    return buffer;
}

LPWSTR ContextSharedDirOrSystem(SettingsContext* context, LPWSTR buffer, std::size_t size) {
    if (buffer && size > 0) {
        buffer[0] = 0;
        if (context) {
            SharedDirOrSystem(context, buffer, size);
        }
    }
    return buffer;
}

LPCWSTR FieldKeyNameOf(const SettingsContext* context, FieldId id) {
    return context ? FieldKeyName(context, id) : nullptr;
}

int ContextStampCount(SettingsContext* context) {
    return HasWork(context) ? StampCount(context) : 0;
}

int SetContextStampCount(SettingsContext* context, int count) {
    return HasWork(context) ? SetStampCount(context, count) : 0;
}

int ContextPresetSlots(SettingsContext* context, LPCWSTR key, PresetSlotOperation operation) {
    const int number = static_cast<int>(operation);
    // An enum can carry a number outside its named values, so the range is checked after the cast.
    // The test relies on unpack being the lowest operation number and free the highest.
    if (!HasWork(context) || number < kPresetSlotsUnpack || number > kPresetSlotsFree) {
        return 0;
    }
    return PresetSlots(context, key, number);
}

int LoadStampEntry(SettingsContext* context, int n) {
    return HasWork(context) ? LoadStamp(context, n) : 0;
}

int SaveStampOfList(SettingsContext* context, int n) {
    return HasWork(context) ? SaveStamp(context, n) : 0;
}

int LoadUserSizeEntry(SettingsContext* context, int n) {
    return HasWork(context) ? LoadUserSize(context, n) : 0;
}

int SaveUserSizeEntry(SettingsContext* context, int n) {
    return HasWork(context) ? SaveUserSize(context, n) : 0;
}

int LoadQualityEntryFile(SettingsContext* context, int n) {
    return HasWork(context) ? LoadQualityByIndex(context, n) : 0;
}

int LoadQualityEntryCopy(SettingsContext* context, int n) {
    return HasWork(context) ? LoadQualityFile(context, n) : 0;
}

int UserSizeRecordToFields(SettingsContext* context, int n) {
    return n >= 0 && n < kUserSizeCount ? UserSizeToItems(context, n) : 0;
}

int ReadUserSizeRow(const SettingsContext* context, int n, UserSizeRowView* row) {
    // Valid rows run from 0 to kUserSizeCount - 1. On a refusal the caller's row is left
    // unchanged.
    if (!HasWork(context) || !row || n < 0 || n >= kUserSizeCount) {
        return 0;
    }
    std::memcpy(row, &context->work->freeSizes[n], sizeof *row);
    return 1;
}

int WriteUserSizeRow(SettingsContext* context, int n, const UserSizeRowView* row) {
    if (!HasWork(context) || !row || n < 0 || n >= kUserSizeCount) {
        return 0;
    }
    // Changes the record in the work state only; SaveUserSizeEntry is a separate call.
    std::memcpy(&context->work->freeSizes[n], row, sizeof *row);
    return 1;
}

int HasFontSubstTableAside(const SettingsContext* context) {
    // The handle doubles as the flag, which works because SetFontSubstTableAside never parks a 0.
    return HasWork(context) && context->work->pendingFontTable != 0 ? 1 : 0;
}

void SetFontSubstTableAside(SettingsContext* context) {
    // Only one table can be aside at a time. A second call does nothing, since it would overwrite
    // the parked handle and lose the first table.
    if (!HasWork(context) || !context->image || context->work->pendingFontTable != 0) {
        return;
    }
    const std::uint32_t handle = ImageHandle(context, context->image, FieldId::vdmFontTable);
    if (handle == 0) {
        return;
    }
    // The count must be read before the image's fields are zeroed below. With handle 7 and count
    // 3, the work state ends up with 7 and 3 and the image with 0 and 0.
    context->work->pendingFontTableCount =
        static_cast<std::uint32_t>(ReadImageNumber(context, context->image, FieldId::vdmFontTableNum));
    context->work->pendingFontTable = handle;
    // The block itself is not freed: from here the work state holds the handle until
    // EndFontSubstTableAside.
    WriteImageNumber(context, context->image, FieldId::vdmFontTableNum, 0);
    WriteImageNumber(context, context->image, FieldId::vdmFontTable, 0);
}

void EndFontSubstTableAside(SettingsContext* context, int restore) {
    if (!HasWork(context) || !context->image || context->work->pendingFontTable == 0) {
        return;
    }
    UiState* work = context->work;
    const std::uint32_t aside = work->pendingFontTable;
    const std::uint32_t current = ImageHandle(context, context->image, FieldId::vdmFontTable);
    // The losing table is the one to free. With 7 aside and 9 in the image, a restore frees 9 and
    // writes 7 back; otherwise 7 is freed and 9 stays.
    const std::uint32_t freed = restore ? current : aside;
    // Nothing is freed when there is no losing table, when both handles are the same block, or
    // when a saved, default or undo image still refers to it.
    if (freed != 0 && freed != (restore ? aside : current) && !OtherImageRefersTo(context, freed)) {
        FreeFontBlock(context, freed);
    }
    if (restore) {
        // Count and handle go back as a pair, replacing the handle that may just have been freed.
        WriteImageNumber(context, context->image, FieldId::vdmFontTableNum, work->pendingFontTableCount);
        WriteImageNumber(context, context->image, FieldId::vdmFontTable, aside);
    }
    // Cleared on both paths, because a handle left here would make the next SetFontSubstTableAside
    // refuse.
    work->pendingFontTable = 0;
    work->pendingFontTableCount = 0;
}

std::uint16_t ContextControlLabelStringId(const SettingsContext* context) {
    return HasWork(context) ? context->work->controlLabelStringId : 0;
}

void SetContextControlLabelStringId(SettingsContext* context, std::uint16_t id) {
    if (HasWork(context)) {
        context->work->controlLabelStringId = id;
    }
}

// Offers the message to the modules in list order and returns the first answer that is not 0, or 0
// when no module gives one.
std::int64_t SendFeatureMessage(SettingsContext* context, const PageRecord* page,
                                const ControlRecord* control, std::uint32_t message, std::uint64_t wparam,
                                std::int64_t lparam) {
    if (!HasWork(context) || !context->work->hookList || !context->work->hookList->rows) {
        return 0;
    }
    const HookList* list = context->work->hookList;
    std::int64_t answer = 0;
    for (std::int32_t i = 0; i < list->count; ++i) {
        const FeatureModule& row = list->rows[i];
        // A module may come without a message handler; it is passed over and the answer stays 0.
        if (!row.OnMessage) {
            continue;
        }
        answer = row.OnMessage(context, page, control, message, wparam, lparam, row.data);
        // A nonzero answer ends the walk: if three modules answer 0, 5 and 8, the result is 5 and
        // the third is never called.
        if (answer != 0) {
            break;
        }
    }
    return answer;
}
