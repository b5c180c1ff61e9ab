// Process attach and detach of the user-interface library.
#include "bundles/compact_block.h"
#include "contexts/ui_context_steps.h"
#include "features/modules/ui_feature_modules.h"
#include "sheets/device_capabilities.h"
#include "sheets/devmode_conversion.h"
#include "sheets/entry_points.h"
#include "sheets/printer_events.h"

#include "platform/wintypes.h"
#include "settings/engine/engine.h"

namespace {
// The library runs the user-interface builds of the engine steps; its devmode merge applies the
// compact settings block of the merged devmode, and its contexts live by its own steps.
constexpr EnginePolicy kPolicy{.library = "PRNDV130",
                               .build = EngineBuild::Ui,
                               .applyCompactBlock = gryn::ui::ApplyCompactBlock,
                               .contextSteps = gryn::ui::kUiContextSteps};
// The library keeps its module handle from process attach on.
HINSTANCE g_module = nullptr;
} // namespace

#define GRYN_EXPORT extern "C" __attribute__((visibility("default")))

GRYN_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    const BOOL answer = EngineDllMain(module, reason, &g_module, &kPolicy);
    // The library's feature pages take their rows after the engine's own modules are in.
    if (reason == DLL_PROCESS_ATTACH) {
        gryn::ui::InstallUiFeatureModules();
    }
    gryn::ui::SetSheetModuleHandle(g_module);
    if (reason == DLL_PROCESS_ATTACH && answer) {
        gryn::ui::AttachSheetServices();
    }
    return answer;
}

// The printer-interface entry points: each forwards to its body of the same arguments.
GRYN_EXPORT LONG DrvDevicePropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam) {
    return gryn::ui::DevicePropertySheets(info, lParam);
}

GRYN_EXPORT LONG DrvDocumentPropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam) {
    return gryn::ui::DocumentPropertySheets(info, lParam);
}

GRYN_EXPORT LONG DrvDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                       DEVMODEW* input, DWORD mode) {
    return gryn::ui::DocumentProperties(window, printer, deviceName, output, input, mode);
}

GRYN_EXPORT LONG DrvAdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName,
                                               DEVMODEW* output, DEVMODEW* input) {
    return gryn::ui::AdvancedDocumentProperties(window, printer, deviceName, output, input);
}

GRYN_EXPORT BOOL PrinterProperties(HWND window, HANDLE printer) {
    return gryn::ui::PrinterPropertiesBody(window, printer);
}

GRYN_EXPORT int DrvDocumentEvent(HANDLE printer, HDC dc, ULONG event, ULONG inputBytes, void* input,
                                 ULONG outputBytes, void* output) {
    return gryn::ui::DocumentEvent(printer, dc, static_cast<int>(event), inputBytes, input, outputBytes,
                                   output);
}

GRYN_EXPORT BOOL DevQueryPrintEx(DEVQUERYPRINT_INFO* info) {
    return gryn::ui::DevQueryPrintExBody(info);
}

GRYN_EXPORT BOOL DrvUpgradePrinter(DWORD level, LPBYTE info) {
    return gryn::ui::UpgradePrinterBody(level, info);
}

GRYN_EXPORT BOOL DrvPrinterEvent(LPWSTR printerName, int event, DWORD flags, LPARAM lParam) {
    return gryn::ui::PrinterEventBody(printerName, event, flags, lParam);
}

GRYN_EXPORT DWORD DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, void* output,
                                        DEVMODEW* devmode) {
    return gryn::ui::DeviceCapabilities(printer, deviceName, capability, output, devmode);
}

GRYN_EXPORT BOOL DrvConvertDevMode(LPWSTR printerName, DEVMODEW* input, DEVMODEW* output, LONG* size,
                                   DWORD mode) {
    return gryn::ui::DrvConvertDevModeBody(printerName, input, output, size, mode);
}
