// The host's settings command: lists a printer's settings and sets items through the engine as
// the printing-defaults sheet does (checked against the model's rules, carried to the settings
// that depend on them, saved as the printer's stored settings).
#include "settings_command.h"

#include "host_util.h"
#include "settings_file_access.h"

#include "platform/machine.h"
#include "platform/winspool.h"
#include "settings/core/context_api.h"
#include "settings/engine/engine_start.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/name_tables.h"
#include "settings/engine/public_devmode.h"
#include "settings/model/change_propagation.h"
#include "settings/model/model_image.h"
#include "settings/model/rule_eval.h"
#include "settings/store/item_filters.h"
#include "settings/store/persistent_settings.h"
#include "settings/store/settings_file.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;
using host::Narrow;

namespace {

// The name of an option value of a field: its symbol, else the number.
std::string ValueName(std::uint16_t field, std::int64_t value) {
    const SymbolRow* symbol = FindSymbolByValue(nullptr, field, static_cast<std::uint16_t>(value));
    return symbol ? std::string(symbol->name) : std::to_string(value);
}

std::string TypeName(std::uint16_t type) {
    switch (type & ~(kUiIdentity | kUiTypeUnknown)) {
    case kUiPickOne:
        return "PickOne";
    case kUiPickMany:
        return "PickMany";
    case kUiBoolean:
        return "Boolean";
    case kUiNumeric:
        return "Numeric";
    case kUiString:
        return "String";
    case kUiPickPage:
        return "PickPage";
    case kUiPickSlot:
        return "PickSlot";
    case kUiFontTbl:
        return "FontTbl";
    default:
        return "type" + std::to_string(type);
    }
}

// Entries of the model that stand for an item of their own (no aliases, a field).
bool IsListedEntry(const UiEntry* e) {
    return e->aliasKey == 0 && e->itemId != 0;
}

// The options of Boolean and Numeric entries are their values.
bool HasNumericOptions(const UiEntry* e) {
    return (e->typeWord & 3) == 0;
}

void ListItems(SettingsContext* context) {
    std::cout << "item\tfield\ttype\tcurrent\tdefault\trules\n";
    for (const UiEntry* e = context->model->header.entries; e; e = e->next) {
        if (!IsListedEntry(e)) {
            continue;
        }
        const ModelEntry* entry = ModelEntryById(context, e->key);
        LPCWSTR field = FieldKeyName(context, e->itemId);
        bool numeric = HasNumericOptions(e);
        FieldDescriptor* d = FindField(context, e->itemId);
        auto current =
            static_cast<std::int64_t>(static_cast<std::int32_t>(GetItemOption(context, e->itemId)));
        std::int32_t fallback = GetNodeDefaultValue(e->itemId, context);
        std::string currentText = numeric ? std::to_string(current) : ValueName(e->itemId, current);
        if (d && IsTextType(FieldTypeCode(d))) {
            WCHAR text[1025] = {};
            GetFieldText(context, d, text, 1025);
            currentText = "\"" + Narrow(text) + "\"";
        }
        std::string rules;
        rules += IsOptionDisabled(e, 0, context) ? "disabled" : "enabled";
        rules += IsOptionHidden(e, 0, context) ? " hidden" : "";
        std::cout << (entry ? entry->name : "?") << "\t" << (field ? Narrow(field) : "-") << "\t"
                  << TypeName(e->typeWord) << "\t" << currentText << "\t"
                  << (numeric ? std::to_string(fallback) : ValueName(e->itemId, fallback)) << "\t" << rules
                  << "\n";
    }
}

// The entry of an item named by its model entry name or its field name (without regard to case).
UiEntry* FindItem(SettingsContext* context, const std::string& name) {
    for (UiEntry* e = context->model->header.entries; e; e = e->next) {
        if (!IsListedEntry(e)) {
            continue;
        }
        const ModelEntry* entry = ModelEntryById(context, e->key);
        LPCWSTR field = FieldKeyName(context, e->itemId);
        if ((entry && ::strcasecmp(entry->name, name.c_str()) == 0) ||
            (field && ::strcasecmp(Narrow(field).c_str(), name.c_str()) == 0)) {
            return e;
        }
    }
    return nullptr;
}

// The option number that an option text names for the entry: a decimal number, or the name
// (as the listing shows it) of one of the entry's options. False when the text names no option.
bool ParseOption(const UiEntry* e, const std::string& text, std::int64_t& option) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, option);
    if (ec == std::errc() && at == end) {
        return true;
    }
    if (HasNumericOptions(e)) {
        return false;
    }
    for (const auto* o = static_cast<const UiOption*>(e->options); o; o = o->next) {
        if (::strcasecmp(ValueName(e->itemId, static_cast<std::int64_t>(o->value)).c_str(), text.c_str()) ==
            0) {
            option = static_cast<std::int64_t>(o->value);
            return true;
        }
    }
    return false;
}

const char* RefusalText(int answer) {
    switch (answer) {
    case 0:
        return "not offered by the model";
    case 4:
        return "disabled by a rule";
    case 5:
        return "hidden by a rule";
    default:
        return "refused";
    }
}

// Carries a changed field to the settings that depend on it.
void Propagate(SettingsContext* context, std::uint16_t fieldId, std::uint64_t value) {
    SettingsImage* image = GetSettingsImage(context);
    switch (fieldId) {
    case 8: // dmPaperSize
        ApplyPaperSize(static_cast<std::int16_t>(value), 8, context, image);
        break;
    case 46: // vdmOutPaperSize
        ApplyOutputPaperSize(static_cast<std::int32_t>(value), 46, context, image);
        break;
    case 14: // dmPrintQuality
        RecalcResolution(image, context);
        break;
    case 38: // vdmDstResolutionW
        RecalcDstResolution(image, context);
        break;
    default:
        break;
    }
}

// Sets ITEM=OPTION assignments in order, each checked against the rules with the settings the
// earlier ones made. False (with the reason on stderr) at the first one that is malformed,
// unknown or refused.
bool SetItems(SettingsContext* context, const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            Fail("settings: --set needs ITEM=OPTION, not '" + assignment + "'");
            return false;
        }
        std::string item = assignment.substr(0, equals);
        std::string optionText = assignment.substr(equals + 1);
        UiEntry* e = FindItem(context, item);
        if (!e) {
            Fail("settings: the model has no item " + item);
            return false;
        }
        std::int64_t option = 0;
        if (!ParseOption(e, optionText, option)) {
            Fail("settings: " + item + " has no option " + optionText);
            return false;
        }
        FieldDescriptor* d = FindField(context, e->itemId);
        if (!d || IsTextType(FieldTypeCode(d))) {
            Fail("settings: " + item + " is not set by an option");
            return false;
        }
        std::uint64_t value = MapOptionToValue(context, d, static_cast<std::uint64_t>(option));
        // A control that the rules disable or hide as a whole takes no value, as on the sheet.
        int answer = IsOptionDisabled(e, 0, context) ? 4
                     : IsOptionHidden(e, 0, context)
                         ? 5
                         : CanSetFieldValueByNode(d, e->itemId, static_cast<std::uint32_t>(value), context);
        if (answer != 1) {
            Fail("settings: " + assignment + " refused: " + RefusalText(answer) + " (answer " +
                 std::to_string(answer) + ")");
            return false;
        }
        SetFieldValue(context, d, value);
        Propagate(context, e->itemId, value);
    }
    // The model's transact rules, then the public members that follow the private settings.
    RefreshAllFieldNodes(context);
    AfterDevmodeMerge(GetSettingsImage(context), context, 2);
    return true;
}

// Saves the context's settings as the printer's stored settings: the stored fields in printer
// data and the settings INI, and the devmode as the printer's default devmode (the spooler's
// part, which the host plays). The three stores change as one unit: all of it or, when a part
// fails, none of it.
bool SaveStoredSettings(HANDLE printer, SettingsContext* context, const std::u16string& printerName) {
    StoredSettingsUnit unit(context);
    // Area 2 (installed options, trays) is stored whole, not only where it differs from the
    // settings the context started with: a context that takes the stored default devmode builds
    // no defaults for it and relies on printer data holding every value.
    int saved = SavePersistentSettings(printer, context, 2, kPersistNoCompare);
    saved &= SavePersistentSettingsAll(printer, context);
    // The default devmode is readable by every user of the printer: it is stored without the
    // passwords and user codes of the context.
    std::vector<BYTE> copy(sizeof(SettingsImage));
    std::memcpy(copy.data(), ImageBytes(GetSettingsImage(context)),
                std::min<std::size_t>(copy.size(), GetSettingsImageSize()));
    ClearSecretPlaces(context, reinterpret_cast<SettingsImage*>(copy.data()));
    std::string devmode(reinterpret_cast<const char*>(copy.data()), GetDevmodeSize());
    std::fill(copy.begin(), copy.end(), BYTE{0});
    const bool stored = saved != 0 && gryn::machine::SetPrinterDefaultDevmode(printerName, devmode);
    return unit.End(stored) && stored;
}

// What a settings-file result means.
std::string ResultText(std::int32_t result) {
    switch (result) {
    case kSettingsFileHeaderMismatch:
        return "written for another driver, model kind, language or version";
    case kSettingsFileUnreadable:
        return "cannot be read or is not a settings file";
    case kSettingsFileLockedDiffer:
        return "its locked settings differ from the printer's";
    default:
        return "Windows error " + std::to_string(result);
    }
}

// Restores the settings file at the host path into the context; false (with the result on
// stderr) when the file was not read.
bool RestoreFile(HANDLE printer, SettingsContext* context, const std::string& file) {
    SettingsFileAccess access;
    if (!access.Open(file, false)) {
        Fail("settings: cannot read " + file);
        return false;
    }
    SettingsFileRestore(printer, access.windows(), kSettingsFileRead, context);
    const std::int32_t result = GetPresetLoadFlag(context);
    if (result != kSettingsFileReadOk) {
        Fail("settings: " + file + " was not restored: result " + std::to_string(result) + " (" +
             ResultText(result) + ")");
        return false;
    }
    return true;
}

// Writes the context's settings into the settings file at the host path (its other sections are
// kept); false (with the result on stderr) when it was not written.
bool SaveFile(HANDLE printer, SettingsContext* context, const std::string& file) {
    SettingsFileAccess access;
    if (!access.Open(file, true)) {
        Fail("settings: cannot read " + file);
        return false;
    }
    if (!SettingsFileSave(printer, access.windows(), kSettingsFileWrite, context)) {
        const std::int32_t result = GetPresetLoadFlag(context);
        Fail("settings: the settings file could not be written: result " + std::to_string(result) + " (" +
             ResultText(result) + ")");
        return false;
    }
    if (!access.Finish()) {
        Fail("settings: cannot write " + file);
        return false;
    }
    return true;
}

// The options of the command.
struct SettingsOptions {
    std::vector<std::string> assignments;
    std::string restoreFile;
    std::string saveFile;
    bool changes() const { return !assignments.empty() || !restoreFile.empty(); }
};

// Restores, sets, stores and saves as the options ask, then lists the items; the exit status.
int RunSettings(HANDLE handle, SettingsContext* context, const std::u16string& name,
                const SettingsOptions& options) {
    if (!options.restoreFile.empty() && !RestoreFile(handle, context, options.restoreFile)) {
        return 1;
    }
    if (!options.assignments.empty() && !SetItems(context, options.assignments)) {
        return 1;
    }
    if (options.changes() && !SaveStoredSettings(handle, context, name)) {
        return Fail("settings: the printer's stored settings could not be saved");
    }
    if (!options.saveFile.empty() && !SaveFile(handle, context, options.saveFile)) {
        return 1;
    }
    ListItems(context);
    return 0;
}

} // namespace

int SettingsCommand(std::vector<std::string> args) {
    std::string dir;
    std::string printer;
    if (!host::TakeOption(args, "--machine", dir) || !host::TakeOption(args, "--printer", printer)) {
        return Fail("settings: --machine DIR and --printer NAME are needed");
    }
    SettingsOptions options;
    options.assignments = host::TakeAllOptions(args, "--set");
    host::TakeOption(args, "--restore-file", options.restoreFile);
    host::TakeOption(args, "--save-file", options.saveFile);
    if (!args.empty()) {
        return Fail("settings: unexpected argument " + args[0]);
    }
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("settings: no machine in " + dir);
    }
    if (options.changes() && !IsAdministrator()) {
        return Fail("settings: only an administrator may change the printer's stored settings");
    }
    std::u16string name = host::Wide(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.c_str(), &handle, nullptr)) {
        return Fail("settings: no printer \"" + printer + "\" on the machine");
    }
    // The host runs the engine as a library's process does: started before the first context.
    // The context is the printing-defaults sheet's, with the stored settings reloaded. A change
    // holds the global mutex from that load to the last write of its save, so that changes of
    // other processes come before or after it, never in between.
    EngineProcessAttach();
    if (options.changes()) {
        EnterGlobalMutex(nullptr);
    }
    SettingsContext* context = CreateContextEx(handle, handle, nullptr, 0, kKindUserInterface, 0, nullptr);
    const int status = context && context->model ? RunSettings(handle, context, name, options)
                                                 : Fail("settings: the printer's model cannot be loaded");
    DestroyContextEx(context, kReleaseDestroy);
    if (options.changes()) {
        LeaveGlobalMutex(nullptr);
    }
    EngineProcessDetach();
    ClosePrinter(handle);
    return status;
}
