// The host's settings command: lists a printer's settings and sets items through the engine as
// the printing-defaults sheet does (checked against the model's rules, carried to the settings
// that depend on them, saved as the printer's stored settings).
#include "settings_command.h"

#include "host_util.h"
#include "settings_file_access.h"

#include "settings/core/public/environment.h"
#include "settings/core/public/fields.h"
#include "settings/engine/engine.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using host::Fail;
using host::Narrow;

namespace {

std::string TypeName(const EngineItemState& state) {
    switch (state.type) {
    case EngineItemType::PickOne:
        return "PickOne";
    case EngineItemType::PickMany:
        return "PickMany";
    case EngineItemType::Boolean:
        return "Boolean";
    case EngineItemType::Numeric:
        return "Numeric";
    case EngineItemType::String:
        return "String";
    case EngineItemType::PickPage:
        return "PickPage";
    case EngineItemType::PickSlot:
        return "PickSlot";
    case EngineItemType::FontTbl:
        return "FontTbl";
    case EngineItemType::Other:
        return "type" + std::to_string(state.typeWord);
    }
    return "type" + std::to_string(state.typeWord);
}

// An option as the listing shows it: the number for the items whose options are values, else the
// option's name. The preset number's "no stored preset" (what a restored settings file or another
// program leaves) is a value of its own that the model lists no option for: it shows as "none".
std::string OptionText(const EngineItem* item, const EngineItemState& state, std::int64_t option) {
    if (state.valuesAreOptions) {
        return std::to_string(option);
    }
    if (state.field == u"vdmPresetNo" && option == static_cast<std::int64_t>(kPresetNoneValue)) {
        return "none";
    }
    return EngineOptionName(item, option);
}

// The listing is gathered into one text and written at once.
void ListItems(EngineContext* context) {
    std::string out = "item\tfield\ttype\tcurrent\tdefault\trules\n";
    EngineItemState state;
    for (const EngineItem* item = EngineFirstItem(context); item; item = EngineNextItem(context, item)) {
        EngineDescribeItem(context, item, &state);
        out += state.name;
        out += '\t';
        out += state.field.empty() ? "-" : Narrow(state.field.c_str());
        out += '\t';
        out += TypeName(state);
        out += '\t';
        if (state.isText) {
            out += '"' + Narrow(state.text.c_str()) + '"';
        } else {
            out += OptionText(item, state, state.current);
        }
        out += '\t';
        out += OptionText(item, state, state.defaultOption);
        out += state.disabled ? "\tdisabled" : "\tenabled";
        out += state.hidden ? " hidden\n" : "\n";
    }
    host::Print(out);
}

const char* RefusalText(EngineSetResult answer) {
    switch (answer) {
    case EngineSetResult::NotOffered:
        return "not offered by the model";
    case EngineSetResult::Disabled:
        return "disabled by a rule";
    case EngineSetResult::Hidden:
        return "hidden by a rule";
    case EngineSetResult::NotSettable:
    case EngineSetResult::Set:
        return "refused";
    }
    return "refused";
}

// What an item takes, for the message on an option it does not have: its options' names in the
// model's order (all of them, on one line), or that its options are values.
std::string ValidOptionsText(EngineContext* context, const EngineItem* item) {
    const std::vector<EngineOption> options = EngineItemOptions(context, item);
    if (options.empty()) {
        return "its options are numbers";
    }
    std::string text = "its options are";
    for (std::size_t i = 0; i < options.size(); ++i) {
        text += (i == 0 ? " " : ", ") + options[i].name;
    }
    return text + " (or an option's number)";
}

// Sets ITEM=OPTION assignments in order, each checked against the rules with the settings the
// earlier ones made. False (with the reason on stderr) at the first one that is malformed,
// unknown or refused.
bool SetItems(EngineContext* context, const std::vector<std::string>& assignments) {
    for (const std::string& assignment : assignments) {
        const std::size_t equals = assignment.find('=');
        if (equals == std::string::npos || equals == 0) {
            Fail("settings: --set needs ITEM=OPTION, not '" + assignment + "'");
            return false;
        }
        const std::string item = assignment.substr(0, equals);
        const std::string optionText = assignment.substr(equals + 1);
        const EngineItem* found = EngineFindItem(context, item);
        if (!found) {
            Fail("settings: the model has no item " + item);
            return false;
        }
        std::int64_t option = 0;
        if (!EngineFindOption(context, found, optionText, &option)) {
            Fail("settings: " + item + " has no option " + optionText + "; " +
                 ValidOptionsText(context, found));
            return false;
        }
        const EngineSetResult answer = EngineSetItem(context, found, option);
        if (answer == EngineSetResult::NotSettable) {
            Fail("settings: " + item + " is not set by an option");
            return false;
        }
        if (answer != EngineSetResult::Set) {
            Fail("settings: " + assignment + " refused: " + RefusalText(answer) + " (answer " +
                 std::to_string(static_cast<int>(answer)) + ")");
            return false;
        }
    }
    return true;
}

// What a settings-file result means.
std::string ResultText(std::int32_t result) {
    switch (result) {
    case kEngineFileOtherKind:
        return "written for another driver, model kind, language or version";
    case kEngineFileUnreadable:
        return "cannot be read or is not a settings file";
    case kEngineFileLockedDiffer:
        return "its locked settings differ from the printer's";
    default:
        return "Windows error " + std::to_string(result);
    }
}

// Restores the settings file at the host path into the context; false (with the result on
// stderr) when the file was not read. The settings of the file that the printer did not keep (its
// options or the model's rules refuse them) are named on stderr, one line each.
bool RestoreFile(EngineContext* context, const std::string& file) {
    SettingsFileAccess access;
    if (!access.Open(file, false)) {
        Fail("settings: cannot read " + file);
        return false;
    }
    std::vector<EngineDroppedSetting> dropped;
    const std::int32_t result = access.byPath()
                                    ? EngineRestoreSettingsFile(context, access.windows(), &dropped)
                                    : EngineRestoreSettingsBytes(context, access.bytes(), &dropped);
    if (result != kEngineFileOk) {
        Fail("settings: " + file + " was not restored: result " + std::to_string(result) + " (" +
             ResultText(result) + ")");
        return false;
    }
    for (const EngineDroppedSetting& setting : dropped) {
        host::PrintError("settings: not kept from " + file + ": " + setting.item +
                         (setting.isText ? " (a text)" : "=" + setting.fromFile + ", now " + setting.now) +
                         "\n");
    }
    return true;
}

// Writes the context's settings into the settings file at the host path (its other sections are
// kept); false (with the result on stderr) when it was not written.
bool SaveFile(EngineContext* context, const std::string& file) {
    SettingsFileAccess access;
    if (!access.Open(file, true)) {
        Fail("settings: cannot read " + file);
        return false;
    }
    std::int32_t result = 0;
    std::string saved;
    const bool written = access.byPath() ? EngineSaveSettingsFile(context, access.windows(), &result)
                                         : EngineSaveSettingsBytes(context, access.bytes(), &saved, &result);
    // The saved bytes hold what the file held: wiped once they are written.
    const bool finished = written && access.Finish(saved);
    std::fill(saved.begin(), saved.end(), '\0');
    if (!written) {
        Fail("settings: the settings file could not be written: result " + std::to_string(result) + " (" +
             ResultText(result) + ")");
        return false;
    }
    if (!finished) {
        Fail("settings: cannot write " + file);
        return false;
    }
    return true;
}

// Writes the context's devmode (as a job would carry it, without passwords and user codes) into
// the file at the host path; false (with the reason on stderr) when it was not written.
bool WriteDevmode(EngineContext* context, const std::string& file) {
    std::string devmode;
    if (!EngineContextDevmode(context, &devmode)) {
        Fail("settings: the context holds no devmode");
        return false;
    }
    if (!host::WriteFileAtomic(file, devmode)) {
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
    std::string devmodeOut;
    bool changes() const { return !assignments.empty() || !restoreFile.empty(); }
};

// Restores, sets, stores and saves as the options ask, then lists the items; the exit status.
int RunSettings(EngineContext* context, const SettingsOptions& options) {
    if (!options.restoreFile.empty() && !RestoreFile(context, options.restoreFile)) {
        return 1;
    }
    if (!options.assignments.empty() && !SetItems(context, options.assignments)) {
        return 1;
    }
    if (options.changes() && !EngineStoreAsPrinterDefaults(context)) {
        return Fail("settings: the printer's stored settings could not be saved");
    }
    if (!options.saveFile.empty() && !SaveFile(context, options.saveFile)) {
        return 1;
    }
    if (!options.devmodeOut.empty() && !WriteDevmode(context, options.devmodeOut)) {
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
    host::TakeOption(args, "--devmode-out", options.devmodeOut);
    if (!args.empty()) {
        return Fail("settings: unexpected argument " + args[0]);
    }
    if (!fs::exists(fs::path(dir) / "machine.ini") || !host::UseMachine(dir)) {
        return Fail("settings: no machine in " + dir);
    }
    if (options.changes() && !IsAdministrator()) {
        return Fail("settings: only an administrator may change the printer's stored settings");
    }
    // The context is the printing-defaults sheet's, with the stored settings loaded; a change holds
    // the global mutex from that load to the last write of its save, so that changes of other
    // processes come before or after it, never in between.
    host::EngineRun engine;
    const EngineContextHold context = host::OpenCommandContext(
        "settings", printer, EngineContextOptions{EngineUse::UserInterface, options.changes()});
    return context ? RunSettings(context.get(), options) : 1;
}
