// The spooler's printer, driver and printer-data calls, with their records.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};

struct PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODEW* pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 136);

// The printer's publication in the directory (level 7).
struct PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
};
static_assert(sizeof(PRINTER_INFO_7W) == 16);
constexpr DWORD DSPRINT_PUBLISH = 0x00000001;
constexpr DWORD DSPRINT_UPDATE = 0x00000002;
constexpr DWORD DSPRINT_UNPUBLISH = 0x00000004;
constexpr DWORD DSPRINT_REPUBLISH = 0x00000008;
constexpr DWORD DSPRINT_PENDING = 0x80000000;

struct DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};

struct DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};

struct JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    DEVMODEW* pDevMode;
    LPWSTR pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160);
static_assert(offsetof(JOB_INFO_2W, JobId) == 0 && offsetof(JOB_INFO_2W, pPrinterName) == 8);
static_assert(offsetof(JOB_INFO_2W, pDocument) == 32 && offsetof(JOB_INFO_2W, pDevMode) == 80);
static_assert(offsetof(JOB_INFO_2W, Status) == 104 && offsetof(JOB_INFO_2W, Submitted) == 132);

// JOB_INFO_2W.Status of a job whose document is still being written.
constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    DEVMODEW* pDevMode;
    ACCESS_MASK DesiredAccess;
};

constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
constexpr ACCESS_MASK PRINTER_ALL_ACCESS =
    STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE;

constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;

// PRINTER_INFO_1W.Flags of a printer (not a container).
constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;

// Opens a printer by name (compared without regard to case; "\\SERVER\Name" for a printer
// reached through a server). A plain user asking for administer rights is refused with
// ERROR_ACCESS_DENIED; an unknown name with ERROR_INVALID_PRINTER_NAME. pDefault null or
// asking for nothing opens for use. The handle is closed by ClosePrinter.
PLATFORM_API BOOL OpenPrinterW(LPCWSTR pPrinterName, HANDLE* phPrinter, PRINTER_DEFAULTSW* pDefault);
// Not of Windows: a test control making OpenPrinterW refuse (ERROR_ACCESS_DENIED) every open that
// asks for exactly this access mask (pDefault's DesiredAccess as given, before generic rights are
// mapped), whoever asks; each call adds one mask, 0 clears them all. Process-wide.
PLATFORM_API void GrynRefusePrinterAccess(ACCESS_MASK mask);
PLATFORM_API BOOL ClosePrinter(HANDLE hPrinter);
// Levels 1, 2 and 7 (another level: ERROR_INVALID_LEVEL). Two-call protocol: a null or too
// small buffer fails with ERROR_INSUFFICIENT_BUFFER and *pcbNeeded set; strings and the
// devmode are packed into the caller's buffer after the record. pServerName is null for a
// local printer and "\\SERVER" for one reached through a server; pDevMode is null when the
// printer has no stored default devmode. Level 7: pszObjectGUID null and dwAction the pending
// directory action with DSPRINT_PENDING (SetPrinterW), else DSPRINT_UNPUBLISH.
PLATFORM_API BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 7 only (another level: ERROR_INVALID_LEVEL): asks for the printer's publication in the
// directory (dwAction DSPRINT_PUBLISH, DSPRINT_UPDATE, DSPRINT_REPUBLISH or DSPRINT_UNPUBLISH;
// another action, a null record or a Command other than 0: ERROR_INVALID_PARAMETER). Needs a
// handle opened with PRINTER_ACCESS_ADMINISTER (ERROR_ACCESS_DENIED). The machine has no
// directory: an accepted action is kept with the printer as pending (GetPrinterW level 7) and
// the call fails with ERROR_IO_PENDING, as it does while the directory cannot be reached.
PLATFORM_API BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// The printers of the machine at level 4 (another level: ERROR_INVALID_LEVEL; a name other than
// null: ERROR_INVALID_NAME): PRINTER_ENUM_LOCAL lists the local printers, PRINTER_ENUM_CONNECTIONS
// the printers reached through a server (pServerName "\\SERVER"), in order of their names
// without regard to case. Two-call protocol: *pcbNeeded and *pcReturned (0 on failure); a null or
// too small buffer fails with ERROR_INSUFFICIENT_BUFFER (no printers: TRUE with 0 returned, whatever
// the buffer); the records come first, their strings after them.
// Not of Windows: a test control counting the SetPrinterW calls of this process (whatever their
// answer) since the last GrynResetSetPrinterCalls.
PLATFORM_API DWORD GrynSetPrinterCalls();
PLATFORM_API void GrynResetSetPrinterCalls();

// A form of the spooler's forms database (level 1). Its size and imageable area have the layout
// and member names of the graphics engine's SIZEL and RECTL (gdi/gdi.h), which the spooler's
// callers need not include.
struct FORM_SIZE {
    LONG cx;
    LONG cy;
};
struct FORM_RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    FORM_SIZE Size;          // thousandths of a millimetre
    FORM_RECT ImageableArea; // thousandths of a millimetre
};
static_assert(sizeof(FORM_INFO_1W) == 40);
static_assert(offsetof(FORM_INFO_1W, pName) == 8 && offsetof(FORM_INFO_1W, Size) == 16);
static_assert(offsetof(FORM_INFO_1W, ImageableArea) == 24);
constexpr DWORD FORM_USER = 0x00000000;
constexpr DWORD FORM_BUILTIN = 0x00000001;
constexpr DWORD FORM_PRINTER = 0x00000002;
// The forms of the handle's printer, level 1 only (another level: ERROR_INVALID_LEVEL), in the
// database's fixed order: the machine's forms of the printer (machine.h, [Forms NAME]) or the
// default database (Letter, Legal, Executive, A3, A4, A5, B4 (JIS), B5 (JIS), all built in). Same
// two-call protocol as EnumPrintersW: the records first, their names after them.
PLATFORM_API BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned);

PLATFORM_API BOOL EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned);
// Levels 2 and 3, for the printer's driver. pEnvironment null means the current environment
// ("Windows x64"); another environment fails with ERROR_INVALID_ENVIRONMENT. The file names
// are full Windows paths in the driver folder; pDependentFiles is a double-NUL list. Same
// two-call protocol as GetPrinterW.
PLATFORM_API BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                    DWORD cbBuf, LPDWORD pcbNeeded);
// A job on the printer, as an application's start of a document makes it: level 1 only (another
// level: ERROR_INVALID_LEVEL); a null record fails with ERROR_INVALID_PARAMETER, a handle that
// already has an open job with ERROR_INVALID_PRINTER_STATE. Answers the new job's id (ids count
// up from 1 for each machine loaded), 0 on failure. The job lives in this process's spooler until
// EndDocPrinter (ERROR_SPL_NO_STARTDOC without a job) or ClosePrinter of the handle ends it.
PLATFORM_API DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
PLATFORM_API BOOL EndDocPrinter(HANDLE hPrinter);
// Level 2 of a job of the handle's printer (another level: ERROR_INVALID_LEVEL; an unknown id:
// ERROR_INVALID_PARAMETER). Same two-call protocol as GetPrinterW, the strings packed after the
// record; pDevMode, pMachineName, pStatus and pSecurityDescriptor are null.
PLATFORM_API BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                          LPDWORD pcbNeeded);

// The printer's document settings through its configuration library (the driver record's
// configuration file, loaded for the call): with a null output devmode or fMode 0 answers the
// size of the driver's devmode; without DM_PROMPT (4) the driver's DrvDocumentPropertySheets runs
// without a sheet (merging pDevModeInput for DM_MODIFY 8, writing pDevModeOutput for DM_COPY 2)
// and answers IDOK (1); with DM_PROMPT the common printer UI ("compstui.dll") shows the driver's
// document sheets with DrvDocumentPropertySheets as their callback, and the answer is IDOK when
// the sheets reported OK, else IDCANCEL (2). pDeviceName null names the printer of the handle.
// -1 on failure (the last error says why: ERROR_INVALID_HANDLE for a handle that is no printer,
// ERROR_MOD_NOT_FOUND or ERROR_PROC_NOT_FOUND for a library or export that is missing, the
// driver's or the common UI's own error otherwise).
PLATFORM_API LONG DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                      DEVMODEW* pDevModeOutput, DEVMODEW* pDevModeInput, DWORD fMode);
// The printer-properties sheets: the common printer UI shows the driver's device sheets with its
// DrvDevicePropertySheets as their callback; a handle opened without PRINTER_ACCESS_ADMINISTER
// gets DPS_NOPERMISSION. TRUE when the sheets reported OK; FALSE with ERROR_CANCELLED when they
// closed otherwise, FALSE with the reason as for DocumentPropertiesW when they could not run.
PLATFORM_API BOOL PrinterPropertiesW(HWND hWnd, HANDLE hPrinter);
// An application's question about what a printer can do: the printer pDevice is opened, its
// configuration library loaded from the driver folder for the call, and its DrvDeviceCapabilities
// answers fwCapability with pOutput (null: only the count) and pDevMode (or null: the printer's
// settings). The driver's answer; -1 when the printer cannot be opened (ERROR_INVALID_PRINTER_NAME)
// or its library or export cannot be had (the last error as for DocumentPropertiesW). pPort is
// not used.
PLATFORM_API int DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                     const DEVMODEW* pDevMode);
// The spooler's devmode conversion of a printer (as it runs while a printer is created or its
// driver upgraded): the printer opened by name for use, its configuration library loaded from
// the driver folder and its DrvConvertDevMode called with the same arguments (*pcbNeeded: the
// output's bytes in, the bytes written or needed out). The driver's answer and last error; FALSE
// with the reason as for DocumentPropertiesW (or the open's) when the driver could not be called.
PLATFORM_API BOOL ConvertDevModeW(LPWSTR pPrinterName, DEVMODEW* pdmIn, DEVMODEW* pdmOut, LONG* pcbNeeded,
                                  DWORD fMode);

// A device context (platform/wingdi.h).
struct HDC__;
using HDC = HDC__*;
// Events of a document that reach the driver's configuration library.
constexpr int DOCUMENTEVENT_CREATEDCPRE = 1;
constexpr int DOCUMENTEVENT_CREATEDCPOST = 2;
constexpr int DOCUMENTEVENT_STARTDOC = 5;
constexpr int DOCUMENTEVENT_STARTPAGE = 6;
constexpr int DOCUMENTEVENT_ENDPAGE = 7;
constexpr int DOCUMENTEVENT_ENDDOC = 8;
constexpr int DOCUMENTEVENT_STARTDOCPOST = 13;
constexpr int DOCUMENTEVENT_SUCCESS = 1;
constexpr int DOCUMENTEVENT_UNSUPPORTED = 0;
constexpr int DOCUMENTEVENT_FAILURE = -1;
// Hands an event of an application's document on the device context to the printer's
// configuration library (loaded for the call, as DocumentPropertiesW loads it): its
// DrvDocumentEvent's answer. DOCUMENTEVENT_FAILURE (the last error set) for a handle that is no
// printer or a library or export that is missing.
PLATFORM_API int DocumentEventW(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, LPVOID pvIn, ULONG cbOut,
                                LPVOID pvOut);

// Printer data under the key "PrinterDriverData". Answers a Windows error code (not the
// last error): ERROR_FILE_NOT_FOUND for a missing value, ERROR_MORE_DATA when nSize is too
// small (with *pcbNeeded set), ERROR_ACCESS_DENIED for a write or delete by a plain user,
// ERROR_INVALID_HANDLE for a handle that is not an open printer, ERROR_INVALID_PARAMETER for
// a null name or pcbNeeded. The Ex forms name the printer's subkey ("PrinterDriverData" or
// another, '\' separating nested keys).
PLATFORM_API DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                   DWORD nSize, LPDWORD pcbNeeded);
PLATFORM_API DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                                   DWORD cbData);
PLATFORM_API DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName);
// A test control: the nth printer data write or deletion (SetPrinterDataW, SetPrinterDataExW,
// DeletePrinterDataW) counted from this call (1 is the next one) that passes the handle and
// access checks fails with ERROR_WRITE_FAULT and changes nothing, once; 0 turns it off.
// Process-wide.
PLATFORM_API void GrynFailPrinterDataWriteAt(DWORD n);
PLATFORM_API DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                     LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
PLATFORM_API DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type,
                                     LPBYTE pData, DWORD cbData);

// Not of Windows: a count that moves whenever this process changes the registry hives (a write, a
// write of a store batch, an edit inside the thread's batch), reads a hive that another process
// changed, closes a printer or loads another machine. An answer of the spooler that a caller kept
// together with the count it read before asking is still the spooler's answer while the count
// stays the same.
PLATFORM_API ULONGLONG GrynSpoolerChangeCount();

// The identity a printer driver's code runs under while the spooler calls it: the client's (the
// user whose call reached the spooler) or the spooler's own. RevertToPrinterSelf makes the
// spooler's identity the one in force and answers a token of the client's (null with
// ERROR_NO_TOKEN while the spooler's identity is already in force); ImpersonatePrinterClient with
// that token puts the client's identity back in force and closes the token (a handle that no
// RevertToPrinterSelf answered: FALSE with ERROR_INVALID_HANDLE). Only which identity is in force
// changes: the machine's access rules stay those of its current user.
PLATFORM_API HANDLE RevertToPrinterSelf();
PLATFORM_API BOOL ImpersonatePrinterClient(HANDLE hToken);
// Not of Windows: which identity is in force now, for the process; and a reset to the client's.
constexpr DWORD GRYN_IDENTITY_CLIENT = 0;
constexpr DWORD GRYN_IDENTITY_SPOOLER = 1;
PLATFORM_API DWORD GrynPrinterIdentity();
PLATFORM_API void GrynResetPrinterIdentity();

// The spooler's question whether a job may print on the printer: the record's size and level, the
// printer, the job's devmode, and a buffer of cchErrorStr characters for a reason the driver may
// give (cchNeeded the characters it would need).
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);
static_assert(offsetof(DEVQUERYPRINT_INFO, hPrinter) == 8 && offsetof(DEVQUERYPRINT_INFO, pDevMode) == 16);
static_assert(offsetof(DEVQUERYPRINT_INFO, pszErrorStr) == 24 &&
              offsetof(DEVQUERYPRINT_INFO, cchNeeded) == 36);

// The spooler's notice that a printer's driver was replaced (level 1): the printer and the folder
// of the driver files replaced.
struct DRIVER_UPGRADE_INFO_1 {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};
static_assert(sizeof(DRIVER_UPGRADE_INFO_1) == 16);

// The printer events the spooler tells a driver of.
constexpr int PRINTER_EVENT_ADD_CONNECTION = 1;
constexpr int PRINTER_EVENT_DELETE_CONNECTION = 2;
constexpr int PRINTER_EVENT_INITIALIZE = 3;
constexpr int PRINTER_EVENT_DELETE = 4;
