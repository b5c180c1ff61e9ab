// The UI plug-in's install path and the UI-control plug-ins, which may take over the copy guard
// and the watermark of the settings.
#include "settings/store/plugins/plugin_registry.h"

#include "platform/winmodule.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/text_util.h"
#include "contracts/ui_control_interface.h"
#include "names/field_dictionary.h"

#include <cstring>
#include <string_view>

namespace {

// The context's driver directory in the ANSI code page without its trailing backslash; false
// when it is empty or does not convert.
bool DriverDirAnsi(SettingsContext* context, char (&directory)[kPathChars]) {
    if (WideToAnsi(directory, DriverDirOf(context), kPathChars) <= 0) {
        return false;
    }
    const std::size_t length = std::strlen(directory);
    if (directory[length - 1] == '\\') {
        directory[length - 1] = 0;
    }
    return directory[0] != 0;
}

bool EqualsNoCaseAnsi(const char* a, const char* b) {
    WCHAR wa[kPathChars] = {};
    WCHAR wb[kPathChars] = {};
    return AnsiToWide(wa, a, kPathChars) >= 0 && AnsiToWide(wb, b, kPathChars) >= 0 && EqualsNoCase(wa, wb);
}

// The answers gathered from the plug-ins so far.
struct UiControlAnswers {
    DWORD copyGuard = 0;
    DWORD waterMark = 0;
};

// Asks one item through an open connection unless an earlier plug-in already took it over.
void AskItem(const UiControlInterface* iface, void* connection, DWORD item, DWORD& answer) {
    if (answer == 1) {
        return;
    }
    DWORD value = 0;
    if (iface->Query(connection, item, &value) && value != 0) {
        answer = 1;
    }
}

// Asks the interface of one loaded plug-in through a connection for the printer.
void AskInterface(const UiControlInterface* iface, HANDLE printer, UiControlAnswers& answers) {
    // The table comes from outside the driver: an entry point it lacks is not called.
    if (!iface->Open || !iface->Close || !iface->Query) {
        return;
    }
    void* connection = nullptr;
    if (!iface->Open(printer, &connection)) {
        return;
    }
    if (connection) {
        AskItem(iface, connection, kUiControlCopyGuard, answers.copyGuard);
        AskItem(iface, connection, kUiControlWaterMark, answers.waterMark);
    }
    iface->Close(connection);
}

// Loads the plug-in library (by its full path in the driver directory), asks it and frees it;
// a library that does not load, lacks an export or refuses the version is passed over.
void AskPlugin(const PluginInfo* plugin, const char* directory, HANDLE printer, UiControlAnswers& answers) {
    WCHAR path[kPathChars * 2];
    if (!plugin->installPath || !ResolvePluginLibrary(plugin->installPath, directory, path, kPathChars * 2)) {
        return;
    }
    HMODULE module = LoadLibraryW(path);
    if (!module) {
        return;
    }
    auto getInterface =
        reinterpret_cast<UiControlGetInterfaceProc>(GetProcAddress(module, kUiControlGetInterfaceName));
    auto dispose = reinterpret_cast<UiControlDisposeInterfaceProc>(
        GetProcAddress(module, kUiControlDisposeInterfaceName));
    UiControlInterface* iface = nullptr;
    if (getInterface && dispose && getInterface(kUiControlInterfaceVersion, &iface) && iface) {
        AskInterface(iface, printer, answers);
        dispose(iface);
    }
    FreeLibrary(module);
}

} // namespace

int GetUiPluginPath(SettingsContext* context, char* path) {
    char directory[kPathChars] = {};
    if (!context || !DriverDirAnsi(context, directory)) {
        return 0;
    }
    PluginList* list = ReadPluginList(kPluginCategoryUi, directory);
    int found = 0;
    for (std::uint32_t i = 0; list && i < list->count; ++i) {
        const PluginInfo* plugin = list->items[i];
        if (!EqualsNoCaseAnsi(plugin->id, kUiPluginId)) {
            continue;
        }
        // Only the first record of the identifier counts.
        if (plugin->installPath && std::strlen(plugin->installPath) < kPluginPathBytes) {
            if (path) {
                std::strcpy(path, plugin->installPath);
            }
            found = 1;
        }
        break;
    }
    FreePluginList(list);
    return found;
}

void QueryUiControlPlugins(SettingsContext* context) {
    if (!context) {
        return;
    }
    UiControlAnswers answers;
    char directory[kPathChars] = {};
    if (DriverDirAnsi(context, directory)) {
        PluginList* list = ReadPluginList(kPluginCategoryUiControl, directory);
        for (std::uint32_t i = 0; list && i < list->count; ++i) {
            AskPlugin(list->items[i], directory, context->printer, answers);
        }
        FreePluginList(list);
    }
    // A feature that a plug-in controls is turned off in the driver's own settings.
    SetItemValue(context, FieldId::vdmFunc2SelectUICtrlCopyGuard, answers.copyGuard);
    if (answers.copyGuard == 1) {
        SetItemValue(context, FieldId::vdmFuncSelectCopyProtect, 0);
    }
    SetItemValue(context, FieldId::vdmFunc2SelectUICtrlWaterMark, answers.waterMark);
    if (answers.waterMark == 1) {
        SetItemValue(context, FieldId::vdmFuncSelectWaterMark, 0);
    }
}
