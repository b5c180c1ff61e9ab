// The printer-interface entry points of the user-interface library: the sheets of the printer
// (device) and of a document through the common printer UI, document properties with and without
// a sheet, the printer's properties and the document events. The library's exports forward here.
#pragma once

#include "platform/compstui.h"
#include "platform/winspool.h"
#include "platform/wintypes.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The caller's fMode bits.
inline constexpr DWORD kDmUpdate = 0x1;
inline constexpr DWORD kDmCopy = 0x2;
inline constexpr DWORD kDmPrompt = 0x4;
inline constexpr DWORD kDmModify = 0x8;
inline constexpr DWORD kDmAdvanced = 0x10;
inline constexpr DWORD kDmNoPermission = 0x20;
inline constexpr DWORD kDmUserDefault = 0x40;

// The module handle the library keeps from its attach, given to the common UI as the header's
// instance.
void SetSheetModuleHandle(HINSTANCE module);
// Hands the library's sheet services to the services that open windows without knowing the page
// engine: the preset refresh after a pack install opens its confirmation page through
// OpenPageSubDialog. The library's attach calls it.
void AttachSheetServices();

// The bytes of an incoming devmode that may be read: dmSize + dmDriverExtra when dmSize is a
// public size a devmode may have (the header up to dmFields at least, at most the whole public
// record) and dmDriverExtra at most this driver's private part (a longer private part is not
// read: only the public part is offered). 0 for a null devmode or an impossible dmSize.
std::uint32_t ReadableDevmodeBytes(const DEVMODEW* devmode);

LONG DevicePropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam);
LONG DocumentPropertySheets(PROPSHEETUI_INFO* info, LONG_PTR lParam);
LONG DocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                        DWORD mode);
LONG AdvancedDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output,
                                DEVMODEW* input);
BOOL PrinterPropertiesBody(HWND window, HANDLE printer);
int DocumentEvent(HANDLE printer, HDC dc, int event, ULONG inputBytes, void* input, ULONG outputBytes,
                  void* output);

// Shows the document sheets (DM_PROMPT) or merges without a sheet: the sheet's result (1 OK, 0
// Cancel) or the merge's answer; -1 when the common printer UI cannot be had.
LONG RunDocumentProperties(HWND window, HANDLE printer, LPWSTR deviceName, DEVMODEW* output, DEVMODEW* input,
                           DWORD mode);
// Document properties without a sheet: the devmode size into header->cbOut, and with fMode and an
// output devmode the caller's devmode merged into the printer's settings and written out. The
// devmode size when there is nothing to write, 1 on success, -1 on failure.
LONG MergeDocumentProperties(DOCUMENTPROPERTYHEADER* header, const PRINTER_INFO_2W* info,
                             int clientConnection);

} // namespace gryn::ui
