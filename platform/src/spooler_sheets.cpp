// The spooler's calls that open a printer's sheets for an application (DocumentPropertiesW and
// PrinterPropertiesW), ask what it can do (DeviceCapabilitiesW), convert its devmodes
// (ConvertDevModeW) and tell it of a document's events (DocumentEventW). Each loads the printer's
// configuration library (the driver record's configuration file, in the driver folder) for the
// call, and the sheets run its sheet callbacks through the common printer UI ("compstui.dll").
#include "platform/compstui.h"
#include "platform/loaded_library.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"

#include "spooler_internal.h"

#include <memory>
#include <string>
#include <vector>

using namespace gryn::platform;

namespace {

// The full path of the printer's configuration library; empty (the last error set) when the
// handle is no printer or its driver record cannot be read.
std::u16string ConfigFileOf(HANDLE printer) {
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {};
    }
    std::vector<BYTE> record(needed);
    if (!GetPrinterDriverW(printer, nullptr, 2, record.data(), needed, &needed)) {
        return {};
    }
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(record.data());
    if (!info->pConfigFile || !info->pConfigFile[0]) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return {};
    }
    return info->pConfigFile;
}

// The printer's configuration library loaded; null (the last error set) when it cannot be.
std::unique_ptr<LoadedLibrary> LoadConfigLibrary(HANDLE printer) {
    const std::u16string path = ConfigFileOf(printer);
    if (path.empty()) {
        return nullptr;
    }
    auto library = std::make_unique<LoadedLibrary>(path.c_str());
    return library->get() ? std::move(library) : nullptr;
}

// Runs the sheet callback through the common printer UI; the callback's result (CPSUI_OK or
// CPSUI_CANCEL), or -1 (the last error set) when the common UI cannot be loaded or could not
// show the sheet.
LONG RunSheet(HWND window, PFNPROPSHEETUI callback, LONG_PTR lParam) {
    LoadedLibrary compstui(u"compstui.dll");
    auto entry = compstui.Export<PFNCOMMONPROPERTYSHEETUIW>("CommonPropertySheetUIW");
    if (!entry) {
        return -1;
    }
    DWORD result = static_cast<DWORD>(CPSUI_CANCEL);
    if (entry(window, callback, lParam, &result) < 0) {
        return -1;
    }
    return result == static_cast<DWORD>(CPSUI_OK) ? CPSUI_OK : CPSUI_CANCEL;
}

// The printer's name as the handle opened it.
std::u16string PrinterNameOf(HANDLE printer) {
    std::shared_ptr<PrinterObject> object = LookupPrinter(printer);
    return object ? object->name : std::u16string();
}

constexpr DWORD kDmPrompt = 0x4;
constexpr LONG kIdOk = 1;
constexpr LONG kIdCancel = 2;

} // namespace

PLATFORM_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                      DEVMODEW* pDevModeOutput, DEVMODEW* pDevModeInput, DWORD fMode) {
    if (!LookupPrinter(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    std::unique_ptr<LoadedLibrary> library = LoadConfigLibrary(hPrinter);
    if (!library) {
        return -1;
    }
    std::u16string name = pDeviceName ? std::u16string(pDeviceName) : PrinterNameOf(hPrinter);
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = hPrinter;
    header.pszPrinterName = name.data();
    header.pdmIn = pDevModeInput;
    header.pdmOut = pDevModeOutput;
    // Without an output devmode only the size is asked.
    header.fMode = pDevModeOutput ? fMode : 0;
    auto sheets = library->Export<PFNPROPSHEETUI>("DrvDocumentPropertySheets");
    if (!sheets) {
        return -1;
    }
    if (header.fMode == 0 || !(header.fMode & kDmPrompt)) {
        const LONG answer = sheets(nullptr, reinterpret_cast<LONG_PTR>(&header));
        if (answer < 0) {
            return -1;
        }
        return header.fMode == 0 ? static_cast<LONG>(header.cbOut) : kIdOk;
    }
    const LONG result = RunSheet(hWnd, sheets, reinterpret_cast<LONG_PTR>(&header));
    if (result < 0) {
        return -1;
    }
    return result == CPSUI_OK ? kIdOk : kIdCancel;
}

PLATFORM_API BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter) {
    std::shared_ptr<PrinterObject> printer = LookupPrinter(hPrinter);
    if (!printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::unique_ptr<LoadedLibrary> library = LoadConfigLibrary(hPrinter);
    auto sheets = library ? library->Export<PFNPROPSHEETUI>("DrvDevicePropertySheets") : nullptr;
    if (!sheets) {
        return FALSE;
    }
    std::u16string name = printer->name;
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    // A handle that may not administer the printer shows the sheets without changing them.
    header.Flags = (printer->access & PRINTER_ACCESS_ADMINISTER) ? 0 : DPS_NOPERMISSION;
    header.hPrinter = hPrinter;
    header.pszPrinterName = name.data();
    const LONG result = RunSheet(hWnd, sheets, reinterpret_cast<LONG_PTR>(&header));
    if (result < 0) {
        return FALSE;
    }
    if (result != CPSUI_OK) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    return TRUE;
}

PLATFORM_API int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR, WORD fwCapability, LPWSTR pOutput,
                                     const DEVMODEW* pDevMode) {
    using DeviceCapsProc = DWORD (*)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
    HANDLE printer = nullptr;
    if (!pDevice) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return -1;
    }
    if (!OpenPrinterW(pDevice, &printer, nullptr)) {
        return -1;
    }
    int answer = -1;
    {
        std::unique_ptr<LoadedLibrary> library = LoadConfigLibrary(printer);
        auto caps = library ? library->Export<DeviceCapsProc>("DrvDeviceCapabilities") : nullptr;
        if (caps) {
            std::u16string name = pDevice;
            answer = static_cast<int>(
                caps(printer, name.data(), fwCapability, pOutput, const_cast<DEVMODEW*>(pDevMode)));
        }
    }
    ClosePrinter(printer);
    return answer;
}

PLATFORM_API BOOL ConvertDevModeW(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                  DWORD fMode) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(pPrinterName, &printer, &defaults)) {
        return FALSE;
    }
    std::unique_ptr<LoadedLibrary> library = LoadConfigLibrary(printer);
    using ConvertFn = BOOL (*)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
    auto convert = library ? library->Export<ConvertFn>("DrvConvertDevMode") : nullptr;
    const DWORD error = GetLastError();
    // The driver opens the printer by name itself.
    ClosePrinter(printer);
    if (!convert) {
        SetLastError(error);
        return FALSE;
    }
    return convert(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
}

PLATFORM_API int DocumentEventW(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, LPVOID pvIn, ULONG cbOut,
                                LPVOID pvOut) {
    if (!LookupPrinter(hPrinter)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DOCUMENTEVENT_FAILURE;
    }
    std::unique_ptr<LoadedLibrary> library = LoadConfigLibrary(hPrinter);
    if (!library) {
        return DOCUMENTEVENT_FAILURE;
    }
    using DocumentEventFn = int (*)(HANDLE, HDC, ULONG, ULONG, LPVOID, ULONG, LPVOID);
    auto event = library->Export<DocumentEventFn>("DrvDocumentEvent");
    if (!event) {
        return DOCUMENTEVENT_FAILURE;
    }
    return event(hPrinter, hdc, static_cast<ULONG>(iEsc), cbIn, pvIn, cbOut, pvOut);
}
