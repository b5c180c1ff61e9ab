// The services of the user-interface library's printer-data, name and job-credential code: the
// context's names and folders, the font substitution tables in printer data, fields under their
// dictionary names, the user code and list files, and the context's job-credential binding.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/context_steps.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/font_blocks.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/printer_data.h"
#include "settings/core/setting_locks.h"
#include "settings/store/device/device_info.h"
#include "settings/store/device/device_query.h"
#include "settings/store/device/printer_fonts.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/job_credentials/job_credentials.h"
#include "settings/store/named_lists/named_lists.h"
#include "settings/store/persist/persistent_settings.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/user/user_code.h"
#include "names/field_dictionary.h"

// Gives the user-interface library guarded access to a context's names, folders, locks, font
// tables and job credentials. Most functions test their pointers and pass the call to one core or
// store routine; the folder functions also empty the buffer first. Some hold shared state together
// themselves: replacing the font table keeps blocks that other images refer to, saving under the
// dictionary name borrows the descriptor's key for one write, and the credential probe puts back
// the library state it found. The credential calls work on the binding in the context's work area
// and need an open connection there.
static_assert(kEnginePathChars == kPathChars);
// Font rows cross this interface as untyped pointers and are cast to FontSubstitutionEntry below.
// If the three sizes differed, every row after the first would be read from the wrong place.
static_assert(kEngineFontTableRowBytes == kFontTableRowSize &&
              sizeof(FontSubstitutionEntry) == kFontTableRowSize);

namespace {

// Turns a missing text into an empty one, so the getters that use it never return null and their
// callers can read the first character without a test.
LPCWSTR OrEmpty(LPCWSTR text) {
    return text ? text : u"";
}

} // namespace

LPCWSTR ContextPrinterName(SettingsContext* context) {
    return context ? OrEmpty(PrinterNameOf(context)) : u"";
}

LPCWSTR ContextIniPath(SettingsContext* context) {
    return context ? OrEmpty(IniPathOf(context)) : u"";
}

LPCWSTR ContextModelIniPath(SettingsContext* context) {
    return context ? OrEmpty(ModelIniPathOf(context)) : u"";
}

LPCWSTR ContextDriverDir(SettingsContext* context) {
    return context ? OrEmpty(DriverDirOf(context)) : u"";
}

LPCWSTR ContextLanguageFileName(SettingsContext* context) {
    return context ? OrEmpty(LanguageFileName(context)) : u"";
}

void PrinterDriverDir(HANDLE printer, LPWSTR destination) {
    if (destination) {
        // Emptied first, so the caller holds a terminated string even if the lookup writes
        // nothing. No size is passed on, so the caller must provide enough room for the path.
        destination[0] = 0;
        DriverDirOfPrinter(printer, destination);
    }
}

LPWSTR PrinterUserDataDir(HANDLE printer, LPWSTR buffer, std::size_t size) {
    if (buffer && size > 0) {
        buffer[0] = 0;
        UserDataDirP(printer, buffer, size);
    }
    return buffer;
}

LPWSTR ContextSharedDataPath(const SettingsContext* context, LPWSTR buffer, std::size_t size, LPCWSTR name) {
    if (buffer && size > 0) {
        buffer[0] = 0;
        JoinSharedDir(context, buffer, size, name);
    }
    return buffer;
}

std::uint16_t ContextLanguageIds(const SettingsContext* context, std::uint16_t* sublanguage) {
    // Cleared before the context is tested, so the early return also leaves a defined sublanguage.
    if (sublanguage) {
        *sublanguage = 0;
    }
    if (!context) {
        return 0;
    }
    const auto language = static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmLanguageID, nullptr));
    return FindLanguageEntry(language, sublanguage);
}

int IsSettingLocked(const SettingsContext* context, EngineLock lock) {
    switch (lock) {
    case EngineLock::kTray:
        return IsTrayLocked(context);
    case EngineLock::kMedia:
        return IsMediaLocked(context);
    case EngineLock::kPrintType:
        return IsPrintTypeLocked(context);
    case EngineLock::kColor:
        return IsColorLocked(context);
    case EngineLock::kNupKind:
        return IsNupKindLocked(context);
    case EngineLock::kDuplex:
        return IsDuplexLocked(context);
    }
    // Reached only by a value outside the listed locks, which counts as not locked.
    return 0;
}

DWORD ReadFontSubstRows(HANDLE printer, void* rows, std::int32_t count, FontSaveFlags flags) {
    return ReadFontTables(printer, static_cast<FontSubstitutionEntry*>(rows), count, flags);
}

int WriteFontSubstRows(HANDLE printer, const void* rows, std::int32_t count, FontSaveFlags flags) {
    return WriteFontTableEntries(printer, static_cast<const FontSubstitutionEntry*>(rows), count, flags);
}

int SetContextFontSubstTable(SettingsContext* context, const void* rows, std::int32_t count) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    // The block the current image refers to is freed unless another image of the context still
    // refers to it (the saved, default and undo images share blocks by handle).
    const auto old =
        static_cast<std::uint32_t>(ReadImageNumber(context, context->image, FieldId::vdmFontTable));
    // Stays 0 when no rows are given, and 0 is then written below as "no table".
    std::uint32_t handle = 0;
    if (count > 0 && rows) {
        // The new block is stored before the old one is released, so a failure here can still
        // return with the old handle valid. The size is in bytes: the count times the row size.
        handle = StoreFontBlock(context, rows, static_cast<std::uint32_t>(count) * kFontTableRowSize);
        // A table that cannot be kept leaves the one in force as it is.
        if (handle == 0) {
            return 0;
        }
    }
    bool shared = false;
    SettingsImage* others[] = {context->work->savedImage, context->work->defaultImage,
                               context->work->undoImages[0], context->work->undoImages[1],
                               context->work->undoImages[2]};
    for (SettingsImage* image : others) {
        // Missing images are skipped. One match is enough to keep the block, since freeing it
        // would leave that image with a dead handle.
        if (image &&
            static_cast<std::uint32_t>(ReadImageNumber(context, image, FieldId::vdmFontTable)) == old) {
            shared = true;
        }
    }
    // A handle of 0 stands for no block, so there is nothing to free. The pending handle is a
    // further reference outside the images, and a block it names is kept as well.
    if (old != 0 && !shared && context->work->pendingFontTable != old) {
        FreeFontBlock(context, old);
    }
    // The count follows the handle: without a block it is written as 0 whatever was passed, so the
    // image never claims rows it does not have.
    WriteImageNumber(context, context->image, FieldId::vdmFontTableNum,
                     handle ? static_cast<std::uint32_t>(count) : 0);
    WriteImageNumber(context, context->image, FieldId::vdmFontTable, handle);
    // The handle alone cannot decide, because clearing the table with a count of 0 succeeds with
    // handle 0.
    return handle || count <= 0 ? 1 : 0;
}

int SaveFontListData(HANDLE printer, SettingsContext* context, EngineFontList list, FontSaveFlags flags) {
    switch (list) {
    case EngineFontList::kDeviceFonts:
        return SaveDeviceFontData(printer, context, flags);
    case EngineFontList::kOptionFonts:
        return SaveOptionFontData(printer, context, flags);
    case EngineFontList::kSubstTable:
        return SaveFontTableData(printer, context, flags);
    }
    return 0;
}

int SaveFieldByAltNameData(HANDLE printer, SettingsContext* context, FieldDescriptor* d) {
    if (!context || !d) {
        return 0;
    }
    LPCWSTR name = FieldKeyName(context, FieldIdOf(static_cast<std::uint16_t>(d->id)));
    if (!name || !*name) {
        return 0;
    }
    // The descriptor's value name is swapped for this one write and put back.
    const WCHAR* usual = d->key;
    // WriteFieldToPrinterData is given no name, only the descriptor, so the name has to be changed
    // in the row itself. The row belongs to the context's fields, so it must not be used elsewhere
    // until the key is restored, which happens whether or not the write succeeds.
    d->key = name;
    const int written = WriteFieldToPrinterData(printer, context, d);
    d->key = usual;
    return written;
}

void FreePresetCopies(SettingsContext* context) {
    PresetSlots(context, nullptr, kPresetSlotsFree);
}

int HasJobCredentialConnection(const SettingsContext* context) {
    // A yes also proves that the context and its work area exist; the two calls further down rely
    // on this when they reach into the binding.
    return context && context->work && context->work->jobCredentials.connection ? 1 : 0;
}

int ProbeJobCredentialPrinter(SettingsContext* context) {
    if (!context || !context->work) {
        return 0;
    }
    JobCredentialBinding* binding = &context->work->jobCredentials;
    // Noted before the load, because afterwards a library that was already there looks the same as
    // one this probe brought in.
    const bool hadLibrary = binding->module != nullptr;
    // The library routines report success as 0, while this function answers 1 for success.
    if (LoadJobCredentialLibrary(binding, context) != 0) {
        return 0;
    }
    if (binding->connection) {
        // A connection of the caller's: the probe leaves it, and the library under it, alone.
        return 1;
    }
    int answer = 0;
    // A result of 0 is not enough; the binding must also hold a connection. It is closed at once,
    // since only the answer is wanted.
    if (OpenJobCredentialPrinter(context) == 0 && binding->connection) {
        CloseJobCredentialPrinter(context);
        answer = 1;
    }
    // Runs after a failed open too, so a library loaded just for the probe does not stay behind.
    if (!hadLibrary) {
        UnloadJobCredentialLibrary(binding, context);
    }
    return answer;
}

DWORD CallJobCredentialItemAction(SettingsContext* context, DWORD item) {
    // The result is 0 without a connection, so a caller that must know whether the action ran has
    // to ask HasJobCredentialConnection first. A missing table entry is reported differently, as
    // ERROR_INVALID_FUNCTION.
    if (!HasJobCredentialConnection(context)) {
        return 0;
    }
    const JobCredentialBinding& binding = context->work->jobCredentials;
    if (!binding.table || !binding.table->itemAction) {
        return ERROR_INVALID_FUNCTION;
    }
    return binding.table->itemAction(binding.connection, item);
}

DWORD CallJobCredentialSetLanguage(SettingsContext* context, DWORD code, const void* block) {
    if (!HasJobCredentialConnection(context)) {
        return 0;
    }
    const JobCredentialBinding& binding = context->work->jobCredentials;
    if (!binding.table || !binding.table->setLanguage) {
        return ERROR_INVALID_FUNCTION;
    }
    return binding.table->setLanguage(binding.connection, code, block);
}

int SetContextPrinterName(SettingsContext* context, LPCWSTR name) {
    if (!context || !context->work || !name) {
        return 0;
    }
    WCHAR* slot = context->work->printerName;
    std::size_t length = 0;
    // The limit is tested before the character, so an overlong name is never read past kNameChars
    // characters.
    while (length < kNameChars && name[length] != 0) {
        ++length;
    }
    // The terminator needs a place as well, so the longest name that fits has kNameChars - 1
    // characters. A longer one is not cut: the slot is emptied, and the earlier name is lost too.
    if (length >= kNameChars) {
        slot[0] = 0;
        return 0;
    }
    // Runs up to and including length, which copies the terminator.
    for (std::size_t i = 0; i <= length; ++i) {
        slot[i] = name[i];
    }
    return 1;
}

LPCWSTR ContextResourceLibraryName(const SettingsContext* context) {
    if (!context || !context->model) {
        return u"";
    }
    const ContextSteps& steps = GetContextSteps();
    // The step may be unset; that is treated like a step that finds no name.
    LPCWSTR name = steps.uiResourceLibraryName ? steps.uiResourceLibraryName(context) : nullptr;
    if (!name) {
        return u"";
    }
    // Only a bare file name is let through, so the result cannot lead into another folder: "a.dll"
    // is returned, while "sub\a.dll" and "c:a.dll" both become an empty text.
    for (LPCWSTR c = name; *c; ++c) {
        if (*c == u'\\' || *c == u'/' || *c == u':') {
            return u"";
        }
    }
    return name;
}

LPWSTR PrinterSharedDataDir(HANDLE printer, LPWSTR buffer, std::size_t size) {
    if (buffer && size > 0) {
        buffer[0] = 0;
        SharedDataDirP(printer, buffer, size);
    }
    return buffer;
}

LPCWSTR ContextDriverFilePath(SettingsContext* context, LPCWSTR name) {
    return context && name ? OrEmpty(DriverFilePath(context, name)) : u"";
}

HMODULE ContextSecondModule(const SettingsContext* context) {
    return context ? context->secondModule : nullptr;
}

void SetContextSecondModule(SettingsContext* context, HMODULE module) {
    if (context) {
        // Replaces the handle only; a module stored earlier is not freed here.
        context->secondModule = module;
    }
}

LPCWSTR TemplateDriverRecordText(EngineDriverSlot slot) {
    return DriverRecordText(GetTemplateDriverRecord(), DriverSlotNumber(slot));
}

int ContextHasWorkArea(const SettingsContext* context) {
    return context && context->work ? 1 : 0;
}

int ContextHasImage(const SettingsContext* context) {
    return context && context->image ? 1 : 0;
}

CreateFlags ContextCreationMode(const SettingsContext* context) {
    // Without a work area the answer is the full mode, so ContextHasWorkArea is needed to tell
    // that case from a context really created in full mode.
    return context && context->work ? context->work->mode : CreateFlags::kModeFull;
}

HGDIOBJ* ContextSheetBrushSlot(SettingsContext* context, SheetBrush brush) {
    if (!context || !context->work) {
        return nullptr;
    }
    switch (brush) {
    case SheetBrush::DialogFace:
        // The address of the slot is returned, not the brush, so the caller can store a brush
        // there as well as read it. The pointer must not outlive the work area.
        return &context->work->dialogFaceBrush;
    case SheetBrush::White:
        return &context->work->whiteBrush;
    }
    return nullptr;
}
