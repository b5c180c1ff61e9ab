// The user-interface library's wiring of the device query through the bidirectional library: the
// version query of the pages with its wait dialog, the library step under this library's error
// rule, the device-information flag "BidiExFlag" in printer data or the common INI
// "PRNCM171.ini", the copy of the device's default trays, the creation of the common INI, and two
// questions to the feature modules.
#pragma once

#include "platform/wintypes.h"
#include "settings/store/public/device.h"

#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// The version query started from the pages: 1 when it ran and succeeded or the model takes no
// device query, else 0 (the two version texts then emptied).
int StartBidiQuery(SettingsContext* context, HWND owner);
// The library step (kVersionsOnly: the version information only; kWaitDialog: with the wait
// dialog around it); 1 on success.
int RunBidiQueryUi(DeviceQueryFlags flags, SettingsContext* context);

// The wait dialog of the query (string 7001) and the message of a failed query (string 7002).
HWND ShowBidiWaitDialog(SettingsContext* context, HWND owner);
void CloseBidiWaitDialog(HWND owner, HWND window);
void ShowBidiMessage(SettingsContext* context, HWND owner);

// Printer data "BidiExFlag" (4 bytes) and "BidiFunc" (1 byte); each 1 when the call succeeded.
int GetBidiExFlagData(HANDLE printer, DWORD* value);
int SetBidiExFlagData(HANDLE printer, DWORD value);
// Bit 0 of "BidiExFlag"; 0 when it cannot be read.
int IsDeviceInfoObtainedEx(HANDLE printer);
int GetBidiFuncData(HANDLE printer, BYTE* value);
// "BidiExFlag" of the printer's section of "PRNCM171.ini": present (not the default 7), and set.
int HasBidiExFlagInIni(SettingsContext* context);
int IsBidiExFlagSetInIni(SettingsContext* context);
// Marks the device information as obtained: in the common INI when the printer's section keeps the
// flag there (and the context is no client connection), else in printer data.
void SetBidiExFlag(SettingsContext* context);
// Whether device information is available (see the flag above); 1 also when it is not but the
// printer data cannot be written.
int IsDeviceInfoAvailable(SettingsContext* context);
// Without device information and without a batch-install settings file: the input trays from the
// device's default trays, and wdmChapterTray also into the context's INI.
void CopyDeviceDefaultTraysUi(SettingsContext* context);
// Creates "PRNCM171.ini" in the shared data folder with CR LF when it does not exist. A path that
// is not a file of that folder or runs through a link is refused and reported. 1 when the file is
// there afterwards.
int CreateCommonIni(SettingsContext* context);
// Feature event FeatureEvent::kDeviceInfoQuery (17) with { argument, result 0 } and
// FeatureEvent::kDeviceQueryAtSheetStart (65) with { 0 }: the low 32 bits of the
// result the answering module left.
std::int32_t QueryExtensionEvent17(SettingsContext* context, std::uint64_t argument);
std::int32_t QueryExtensionEvent65(SettingsContext* context);

} // namespace gryn::ui
