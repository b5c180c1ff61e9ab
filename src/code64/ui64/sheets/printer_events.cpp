// The job check, the driver upgrade and the printer events of the user-interface library.
#include "sheets/printer_events.h"

#include "contexts/environment_ui.h"
#include "contexts/ui_context.h"
#include "credentials/bidi_ui.h"
#include "credentials/job_credential_ui.h"
#include "install/batch_install.h"
#include "install/first_use.h"
#include "install/install_events.h"
#include "install/install_stamp.h"
#include "printer_data/printer_data_ui.h"
#include "sheets/entry_points.h"
#include "sheets/forms.h"

#include "platform/printer_hold.h"
#include "platform/winbase.h"
#include "settings/engine/ui.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <vector>

namespace gryn::ui {
namespace {

// The merge flags of the job check.
constexpr std::uint32_t kJobCheckMergeFlags = 0x8000008;
// The rights the events open a printer with, in the order they are tried.
constexpr ACCESS_MASK kAdministerFallback = 0xF0003;
constexpr ACCESS_MASK kUseOnly = 0x20008;
// The job-credential actions that forget a connection's user items, and a printer's driver items.
constexpr DWORD kConnectionItemActions[] = {2, 3, 4, 5, 8, 9, 10};
constexpr DWORD kPrinterItemActions[] = {256, 257, 258};
// The characters of the paths and names read here, with the terminator.
constexpr std::size_t kPathChars = 260;
// A job devmode whose public part ends before the form name has no room for the form written
// back (nor a form name to read).
constexpr std::size_t kFormNameEnd = offsetof(DEVMODEW, dmFormName) + sizeof(DEVMODEW::dmFormName);

using gryn::platform::PrinterHold;

// Opens the printer with the first of the rights the spooler grants; null when none is.
PrinterHold OpenPrinterWithRights(LPWSTR name, std::initializer_list<ACCESS_MASK> rights) {
    for (ACCESS_MASK access : rights) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE printer = nullptr;
        if (name && OpenPrinterW(name, &printer, &defaults)) {
            return PrinterHold(printer);
        }
    }
    return PrinterHold();
}

// The spooler's own identity in force for a scope: the client's token that RevertToPrinterSelf
// answered is given back to ImpersonatePrinterClient by ActAsClient, or when the scope ends. When
// the spooler gave no token, the identity in force never changed and nothing is given back.
class SpoolerIdentity {
  public:
    SpoolerIdentity() : clientToken_(RevertToPrinterSelf()) {}
    ~SpoolerIdentity() { ActAsClient(); }
    SpoolerIdentity(const SpoolerIdentity&) = delete;
    SpoolerIdentity& operator=(const SpoolerIdentity&) = delete;
    void ActAsClient() {
        if (clientToken_) {
            ImpersonatePrinterClient(clientToken_);
            clientToken_ = nullptr;
        }
    }

  private:
    HANDLE clientToken_;
};

SettingsContext* CreateEventContext(HANDLE printer) {
    return CreateContextExUi(printer, printer, nullptr, CreateFlags::kModeFull, ContextKind::kUserInterface);
}

// A connection was added: the printer-wide install as the spooler, then the client's own files.
BOOL AddConnection(LPWSTR printerName) {
    SpoolerIdentity spooler;
    PrinterHold printer = OpenPrinterWithRights(printerName, {PRINTER_ALL_ACCESS, kUseOnly});
    if (!printer) {
        return FALSE;
    }
    bool ok = false;
    {
        InstallInProgressScope installing;
        GlobalMutexHold held;
        ok = OnPrinterInstallEvent(printer.get(), nullptr, 0, kInstallEventConnection) == 1;
    }
    // The stamp records a finished install: a failed one leaves the shared INI unstamped.
    ok = ok && WriteInstallStamp(printer.get(), kInstallStampInitialised, 0) == 1;
    // The user's files lie in the client's data folder and are the client's to write.
    spooler.ActAsClient();
    if (ok) {
        const std::vector<BYTE> info = ReadPrinterInfo2(printer.get());
        const auto* record = info.empty() ? nullptr : reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        ok = CopyDefaultSettingsFiles(printer.get()) && UpgradeUserSettingsFiles(printer.get(), 1) &&
             MergeBatchInstallSettings(printer.get(), record) != 1;
    }
    return ok ? TRUE : FALSE;
}

// A connection was removed: the user's job items are forgotten by the job-credential library and
// the user's INI no longer counts the printer as installed. Only the open is the spooler's; the
// rest is the user's own.
void DeleteConnection(LPWSTR printerName) {
    SpoolerIdentity spooler;
    PrinterHold printer =
        OpenPrinterWithRights(printerName, {PRINTER_ALL_ACCESS, kAdministerFallback, PRINTER_ACCESS_USE});
    spooler.ActAsClient();
    if (!printer) {
        return;
    }
    // The printer goes away: its context is not kept for a later use.
    ContextHold hold(CreateEventContext(printer.get()), ReleaseType::kDestroy);
    if (!hold) {
        return;
    }
    SettingsContext* context = hold.get();
    StartJobCredentialPlugin(context);
    SetFieldText(context, FieldId::vdmUserCode, u"");
    RequestJobCredentialSend(context, JobCredentialItems::kUserCode);
    for (DWORD action : kConnectionItemActions) {
        CallJobCredentialInterface(context, action);
    }
    StopJobCredentialPlugin(context);
    WCHAR ini[kPathChars] = {};
    WCHAR section[kPathChars] = {};
    if (GetSettingsIniPath(ini, kPathChars, 1, printer.get(), nullptr) &&
        CopyPrinterNameOfHandle(printer.get(), section, kPathChars) && section[0]) {
        WriteBatchInstallDone(ini, section, 0);
        IniWriteString(section, u"DrvInstVersion", u"", ini);
    }
}

// A printer was initialised: unless the printer keeps device information already, the printer-wide
// install runs as the spooler (under the global mutex, and not where the batch-install INI sets the
// printer up, on Windows 2000 and later) and the shared INI is stamped.
BOOL InitializePrinter(LPWSTR printerName) {
    PrinterHold printer = OpenPrinterWithRights(printerName, {PRINTER_ALL_ACCESS});
    if (!printer) {
        return FALSE;
    }
    SpoolerIdentity spooler;
    InstallInProgressScope installing;
    if (HasBidiFlagData(printer.get())) {
        return TRUE;
    }
    bool ok = true;
    if (!IsOsVersion5OrLater()) {
        ok = OnPrinterInstallEvent(printer.get(), nullptr, 0, kInstallEventInitialise) == 1;
    } else if (!HasBatchInstallSection(printer.get())) {
        GlobalMutexHold held;
        ok = OnPrinterInstallEvent(printer.get(), nullptr, 0, kInstallEventInitialise) == 1;
    } else {
        return TRUE;
    }
    // The stamp records a finished install: a failed one leaves the shared INI unstamped.
    ok = ok && WriteInstallStamp(printer.get(), kInstallStampInitialised, 0) == 1;
    return ok ? TRUE : FALSE;
}

// A printer was removed: the job-credential library forgets its driver items.
void DeletePrinter(LPWSTR printerName) {
    PrinterHold printer =
        OpenPrinterWithRights(printerName, {PRINTER_ALL_ACCESS, kAdministerFallback, PRINTER_ACCESS_USE});
    if (!printer) {
        return;
    }
    ContextHold hold(CreateEventContext(printer.get()), ReleaseType::kDestroy);
    if (!hold) {
        return;
    }
    StartJobCredentialPlugin(hold.get());
    for (DWORD action : kPrinterItemActions) {
        CallJobCredentialInterface(hold.get(), action);
    }
    StopJobCredentialPlugin(hold.get());
}

} // namespace

BOOL DevQueryPrintExBody(DEVQUERYPRINT_INFO* info) {
    if (!info) {
        return FALSE;
    }
    DEVMODEW* devmode = info->pDevMode;
    if (!devmode) {
        return TRUE;
    }
    const std::uint32_t bytes = ReadableDevmodeBytes(devmode);
    if (bytes == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    HANDLE printer = info->hPrinter;
    if (EnsureUserSetup(printer) != 1) {
        return TRUE;
    }
    // The job's devmode may be any user's: its context serves this check only.
    ContextHold hold(CreateEventContext(printer), ReleaseType::kDestroy);
    if (!hold ||
        !DevmodeMerge(hold.get(), devmode, bytes, static_cast<DevmodeMergeFlags>(kJobCheckMergeFlags))) {
        return FALSE;
    }
    // The job prints whatever form the lookup finds; a match is written back into its devmode.
    if (devmode->dmSize >= kFormNameEnd) {
        FormRecord form;
        FindFormOfDevmode(printer, devmode, &form);
    }
    return TRUE;
}

BOOL UpgradePrinterBody(DWORD level, LPBYTE info) {
    const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(info);
    PrinterHold printer;
    if (level == 1 && upgrade) {
        printer = OpenPrinterWithRights(upgrade->pPrinterName, {PRINTER_ALL_ACCESS});
    }
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (EnsureUserSetup(printer.get()) != 1) {
        return FALSE;
    }
    ContextHold hold(CreateEventContext(printer.get()));
    if (!hold) {
        return FALSE;
    }
    return UpdateDriverFileNames(printer.get(), hold.get()) == 1 ? TRUE : FALSE;
}

BOOL PrinterEventBody(LPWSTR printerName, int event, DWORD, LPARAM) {
    switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION:
        return AddConnection(printerName);
    case PRINTER_EVENT_DELETE_CONNECTION:
        DeleteConnection(printerName);
        return TRUE;
    case PRINTER_EVENT_INITIALIZE:
        return InitializePrinter(printerName);
    case PRINTER_EVENT_DELETE:
        DeletePrinter(printerName);
        return TRUE;
    default:
        return TRUE;
    }
}

} // namespace gryn::ui
