// The services of the user-interface library's default presets, quality sets and settings
// bundles: the context's language and driver names, the path forms of default settings files,
// the user's settings files, the default-preset installer and refresh, the settings-file header
// and printer-section fields, and the sheets' sub-dialog result.
#include "settings/engine/services.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/locale.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/settings_files/settings_file.h"
#include "settings/store/settings_files/settings_file_items.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/user/user_settings.h"

#include <array>

// Thin adapters over the settings-file, preset, path and lock code. Where a function tests its
// arguments, a null one ends the call early with 0 or an empty string, before the inner code runs;
// the merge, version-key, install and refresh calls pass theirs on untested. The one value kept
// here between calls is the sub-dialog result, held in the context's work record. The assertion
// stops the build if the engine's slot number and the driver's own index drift apart.
static_assert(kEngineDriverSlotDriverVersion == kDrvVersionText);

namespace {

// Passes non-null text through as the same pointer, not a copy, so its lifetime stays that of its
// source.
LPCWSTR OrEmpty(LPCWSTR text) {
    return text ? text : u"";
}

// The printer-section ranges of a settings file.
constexpr std::array<SettingsFileFieldRange, 2> kPrinterSectionRanges = {SettingsFileFieldRange{10001, 10434},
                                                                         SettingsFileFieldRange{1453, 1543}};

} // namespace

// The work record is tested before the lookup; callers get an empty string, never null.
LPCWSTR ContextLanguageCode(SettingsContext* context) {
    return context && context->work ? OrEmpty(LanguageCodeOf(context)) : u"";
}

LPCWSTR ContextDriverName(SettingsContext* context) {
    return context && context->work ? OrEmpty(DriverNameOf(context)) : u"";
}

// Needs no work record, unlike ContextVsrPath; on a null argument the buffer is left unwritten.
int ExpandDefaultFilePath(LPWSTR buffer, std::size_t size, SettingsContext* context) {
    return buffer && context ? ExpandDataPathCheck(buffer, size, context) : 0;
}

int ContextVsrPath(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context) {
    return destination && name && context && context->work ? VsrPathOf(destination, name, size, context) : 0;
}

int MergeIntoUserSettingsFile(LPCWSTR target, LPCWSTR source, std::uint32_t mode, SettingsContext* context) {
    return MergeUserSettingsFile(target, source, mode, context);
}

int HasSettingsFileVersionKey(LPCWSTR file, SettingsContext* context) {
    return HasSettingsFileVersion(file, context);
}

int InstallDefaultPresetList(LPCWSTR listPath, LPCWSTR section, std::uint32_t flags,
                             SettingsContext* context) {
    // The last two arguments are fixed at 0 and null, so callers cannot set them through this
    // call.
    return InstallDefaultPresets(listPath, section, flags, context, 0, nullptr);
}

int RefreshDefaultPresetList(SettingsContext* context, EnginePresetConfirm confirm, void* data) {
    return PresetRefreshDefaultsConfirmed(context, confirm, data);
}

int WriteSettingsFileHeaderSection(LPCWSTR path, LPCWSTR section, SettingsContext* context) {
    return path && section && context ? SettingsFileWriteHeader(path, nullptr, context, section, 0) : 0;
}

int WritePrinterSectionFields(LPCWSTR path, LPCWSTR section, SettingsContext* context) {
    if (!path || !section || !context) {
        return 0;
    }
    // Both ranges go in one call, with the write and language flags combined.
    return SettingsFileItemRanges(path, kSettingsFileWrite | kSettingsFileLanguage, context, section,
                                  kPrinterSectionRanges);
}

// A null context does not end the call: detection still runs, with a null printer.
int IsContextOnTerminalServer(SettingsContext* context) {
    return DetectTerminalServer(context ? context->printer : nullptr);
}

int IsAnySettingLockSet(const SettingsContext* context) {
    return context ? IsAnyLockBitSet(context) : 0;
}

// A 0 can mean a stored 0 or no work record; callers cannot tell which.
std::uint32_t GetSubDialogResult(const SettingsContext* context) {
    return context && context->work ? context->work->subDialogAccepted : 0;
}

// Without a work record the value is dropped silently, and a later read gives 0.
void SetSubDialogResult(SettingsContext* context, std::uint32_t accepted) {
    if (context && context->work) {
        context->work->subDialogAccepted = accepted;
    }
}
