// The services of the user-interface library's default presets, quality sets and settings
// bundles: the path forms of default settings files, the user's settings files, the
// default-preset installer and refresh, the environment and lock tests, and the sheets'
// sub-dialog result.
#include "settings/engine/render.h"
#include "settings/engine/ui.h"

#include "settings/core/context.h"
#include "settings/core/environment.h"
#include "settings/core/paths.h"
#include "settings/core/setting_locks.h"
#include "settings/store/user/default_presets.h"
#include "settings/store/user/user_settings.h"

int ExpandDefaultFilePath(LPWSTR buffer, std::size_t size, SettingsContext* context) {
    return buffer && context ? ExpandDataPathCheck(buffer, size, context) : 0;
}

int ContextVsrPath(LPWSTR destination, LPCWSTR name, std::size_t size, SettingsContext* context) {
    return destination && name && context && context->work ? VsrPathOf(destination, name, size, context) : 0;
}

int InstallDefaultPresetList(LPCWSTR listPath, LPCWSTR section, PresetInstallFlags flags,
                             SettingsContext* context) {
    return InstallDefaultPresets(listPath, section, flags, context, 0, nullptr);
}

int IsContextOnTerminalServer(SettingsContext* context) {
    return DetectTerminalServer(context ? context->printer : nullptr);
}

std::uint32_t GetSubDialogResult(const SettingsContext* context) {
    return context && context->work ? context->work->subDialogAccepted : 0;
}

void SetSubDialogResult(SettingsContext* context, std::uint32_t accepted) {
    if (context && context->work) {
        context->work->subDialogAccepted = accepted;
    }
}
