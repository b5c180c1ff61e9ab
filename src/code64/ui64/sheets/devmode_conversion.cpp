// The spooler's devmode conversion and the install work it carries.
#include "sheets/devmode_conversion.h"

#include "contexts/environment_ui.h"
#include "contexts/field_access.h"
#include "contexts/ui_context.h"
#include "credentials/job_credential_ui.h"
#include "install/batch_install.h"
#include "install/install_events.h"
#include "install/install_stamp.h"
#include "lists/default_presets_ui.h"
#include "lists/list_migration.h"
#include "printer_data/data_folders.h"
#include "printer_data/model_database.h"
#include "printer_data/printer_data_ui.h"
#include "server_sync/server_sync.h"
#include "sheets/entry_points.h"

#include "names/feature_event_codes.h"
#include "platform/printer_hold.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace gryn::ui {

namespace {

// Answers of CompareDevmodeVersions.
constexpr int kDevmodeNotOlder = 0;
constexpr int kDevmodeUpgradable = 1;
constexpr int kDevmodeNotComparable = 2;

// The header of a devmode reaches to dmFields; its size words lie before it.
constexpr std::size_t kHeaderBytes = offsetof(DEVMODEW, dmFields);
constexpr ACCESS_MASK kUseOnlyAccess = 0x20008;
constexpr std::size_t kIniPathChars = 260;
// The server kind of a client connection: its default devmode's install stamp is the user's.
constexpr std::uint8_t kClientKind = 17;
constexpr DevmodeMergeFlags kConvertMergeFlags = static_cast<DevmodeMergeFlags>(0x4000008);
constexpr CreateFlags kDefaultContextFlags = CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest |
                                             CreateFlags::kTakeParkedAnyFlags |
                                             CreateFlags::kTakeParkedAnyHandle;
constexpr CreateFlags kInstallContextFlags = CreateFlags::kNoGlobalMutex | CreateFlags::kSkipAdminTest;
constexpr PersistFlags kCustomFunctionSave = PersistFlags::kCustomFunctions | PersistFlags::kNoCompare;

// Install stamp targets.
constexpr int kStampTargetShared = 0;
constexpr int kStampTargetFirst = 2;

// Added up at run time because the private part follows this driver: with a private part of 1000
// bytes the older form takes 188 + 1000 = 1188.
DWORD LegacyDevmodeBytes() {
    return kLegacyPublicBytes + GetPrivateDevmodeSize();
}

using gryn::platform::PrinterHold;

// The printer opened by name for the install work: a printer on a print server with use-only
// access, any other with full access. Null when it cannot be opened.
PrinterHold OpenForInstall(LPWSTR printerName, bool* onServer) {
    // Whether the printer is on a server can only be asked of an open handle, so the first open
    // asks for the lesser access. *onServer is set only once that open succeeds.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, kUseOnlyAccess};
    HANDLE printer = nullptr;
    if (!OpenPrinterW(printerName, &printer, &defaults)) {
        return nullptr;
    }
    *onServer = IsLocalPrinterHandle(printer) == 0;
    if (*onServer) {
        return PrinterHold(printer);
    }
    // The first handle cannot gain rights, so it is closed and the printer opened again. If full
    // access is refused the answer is null; there is no falling back to the use-only handle.
    ClosePrinter(printer);
    defaults.DesiredAccess = PRINTER_ALL_ACCESS;
    printer = nullptr;
    if (!OpenPrinterW(printerName, &printer, &defaults)) {
        return nullptr;
    }
    return PrinterHold(printer);
}

BYTE* ImageDevmode(SettingsContext* context) {
    return SettingsImageDevmodeBytes(GetSettingsImage(context));
}

// The context's settings image written into the caller's output devmode of outBytes bytes: whole
// when it fits, else converted into the layout the output's header names (which the core checked
// to lie within outBytes). The spooler keeps what it is given as the printer's devmode, so the
// secrets of the settings (passwords, user codes) are cleared first, as the install event's own
// default devmode has them.
void WriteImageToOutput(SettingsContext* context, DEVMODEW* output, LONG outBytes) {
    // Nothing tells the caller when no devmode is written: here and on a failed copy below, the
    // output keeps what it held before.
    if (!output || !ImageDevmode(context)) {
        return;
    }
    const std::uint32_t bytes = GetDevmodeSize();
    const std::unique_ptr<BYTE[]> clean(new (std::nothrow) BYTE[bytes]());
    // A copy that reports any other byte count is dropped whole, so a partly filled image never
    // reaches the output.
    if (!clean || CopySettingsImageWithoutSecrets(context, clean.get(), bytes) != bytes) {
        return;
    }
    // With a driver size of 5000, an output of 5000 bytes or more takes the image byte for byte,
    // while one of 4999 goes through the conversion, which relies on the output already carrying a
    // filled header.
    if (outBytes >= static_cast<LONG>(bytes)) {
        std::memcpy(output, clean.get(), bytes);
    } else {
        ConvertDevmodeLegacy(reinterpret_cast<const DEVMODEW*>(clean.get()), output);
    }
}

// The custom function takes its model default and the custom function switches are stored.
void StoreCustomFunction(HANDLE printer, SettingsContext* context) {
    // The default goes into the context before the save, which is handed that context. A stored
    // choice of the user for this field is thereby replaced.
    SetItemValue(context, FieldId::wdmCustomFunc1,
                 static_cast<std::uint32_t>(GetNodeDefaultValue(FieldId::wdmCustomFunc1, context)));
    SavePersistentSettings(printer, context, PersistArea::kDevice, kCustomFunctionSave);
}

// The default devmode of a printer being set up, and the printer's install work.
BOOL DefaultDevmodePath(LPWSTR printerName, DEVMODEW* output, LONG* size) {
    // Reached only after the core accepted kCdmDriverDefault, so the output is not null, holds at
    // least GetDevmodeSize() bytes, and *size is exactly that number. The whole-devmode copies
    // below depend on this.
    bool onServer = false;
    const PrinterHold printer = OpenForInstall(printerName, &onServer);
    if (!printer) {
        return FALSE;
    }
    HANDLE handle = printer.get();
    // Held in an optional so that the scope can be ended before the function does; the early
    // returns end it through the destructor.
    std::optional<InstallInProgressScope> installing(std::in_place);
    // A printer on a server, or a local one that already has both its bidi flag data and a
    // devmode, is only given defaults: no install event runs and no install stamp is written. A
    // local printer that lacks either one takes the full path below.
    if (onServer || (HasBidiFlagData(handle) && HasPrinterDevmode(handle))) {
        const ContextHold context(
            CreateContextExUi(handle, handle, nullptr, kDefaultContextFlags, ContextKind::kUserInterface));
        if (!context) {
            return FALSE;
        }
        DevmodeInitDefaults(context.get());
        WriteImageToOutput(context.get(), output, *size);
        return TRUE;
    }
    {
        // The mutex covers the install event alone and is released at the end of this block,
        // before the server work, whose context is created with kNoGlobalMutex.
        const GlobalMutexHold held;
        if (!OnPrinterInstallEvent(handle, output, static_cast<DWORD>(*size), kInstallEventDefaultDevmode)) {
            return FALSE;
        }
    }
    installing.reset();

    std::uint8_t kind = 0;
    const std::unique_ptr<BYTE[]> server(new (std::nothrow) BYTE[GetDevmodeSize()]());
    // Without memory for the server's devmode this step is skipped, not failed: kind stays 0, the
    // output stays as the install event left it, and the stamp is still written.
    if (server) {
        const ContextHold context(
            CreateContextExUi(handle, handle, nullptr, kInstallContextFlags, ContextKind::kUserInterface));
        if (!context) {
            return FALSE;
        }
        // When the sync fails, the output also stays as it is, and the function goes on to the
        // stamp.
        if (SyncServerConfigForConvert(context.get(), server.get(), &kind)) {
            const auto* serverDevmode = reinterpret_cast<const DEVMODEW*>(server.get());
            switch (CompareDevmodeVersions(reinterpret_cast<const SettingsImage*>(server.get()))) {
            case kDevmodeUpgradable: {
                // The context's own image is the target, so its header names the layout to convert
                // into. The core is called rather than DrvConvertDevModeBody, which would start
                // the upgrade work for this printer from within its setup.
                auto* image = reinterpret_cast<DEVMODEW*>(ImageDevmode(context.get()));
                LONG imageBytes = static_cast<LONG>(GetDevmodeSize());
                if (image && DrvConvertDevModeCore(printerName, serverDevmode, image, &imageBytes,
                                                   kCdmConvert) == kConverted) {
                    // The order matters: the converted settings must be in the image before the
                    // upgrade and the merge work on the context, and the output is written last so
                    // that it carries the result of both.
                    UpgradeDevmode(reinterpret_cast<SettingsImage*>(server.get()), context.get());
                    DevmodeMerge(context.get(), nullptr, 0, kConvertMergeFlags);
                    WriteImageToOutput(context.get(), output, *size);
                }
                break;
            }
            case kDevmodeNotOlder:
                if (output) {
                    // A server devmode that is not older needs no conversion and replaces the
                    // output byte for byte; both buffers hold the driver's full size.
                    std::memcpy(output, server.get(), GetDevmodeSize());
                }
                break;
            default:
                break;
            }
        }
    }
    // A name such as \\server\Client1 contains the searched text and gives the shared target, as
    // does kind 17 from the sync; every other printer gets kStampTargetFirst. The search is
    // case-sensitive.
    const bool clientName = std::u16string_view(printerName).find(u"\\Client") != std::u16string_view::npos;
    const int target = clientName || kind == kClientKind ? kStampTargetShared : kStampTargetFirst;
    // The stamp comes last, so a step that returned FALSE above leaves the printer without it, and
    // a failed stamp fails the whole call.
    return WriteInstallStamp(handle, kInstallStampInitialised, target) ? TRUE : FALSE;
}

// The printer's settings brought up to this driver after the spooler converted a devmode to it.
BOOL UpgradePath(LPWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* size) {
    // The caller's devmode is compared and upgraded as a copy of the driver's size: whatever its
    // header says, nothing past the bytes it may hold is read and the caller's buffer is not
    // written.
    const std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[GetDevmodeSize()]());
    if (!copy) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // An input shorter than the driver's devmode leaves the rest of the copy zero. With no
    // readable bytes nothing is copied, and the devmode counts as not comparable without its
    // header being looked at.
    const std::uint32_t readable = ReadableDevmodeBytes(input);
    std::memcpy(copy.get(), input, std::min<std::uint32_t>(readable, GetDevmodeSize()));
    auto* inputCopy = reinterpret_cast<SettingsImage*>(copy.get());
    const int comparison = readable ? CompareDevmodeVersions(inputCopy) : kDevmodeNotComparable;

    bool onServer = false;
    const PrinterHold printer = OpenForInstall(printerName, &onServer);
    if (!printer) {
        return FALSE;
    }
    HANDLE handle = printer.get();
    WCHAR iniPath[kIniPathChars] = {};
    // When the settings file's path is known but the file does not exist, the call succeeds
    // without any install work or stamp, and the output keeps the core's conversion. If the path
    // cannot be determined, the work goes on.
    if (GetSettingsIniPath(iniPath, kIniPathChars, IsTerminalServer(handle) ? 1 : 0, handle, nullptr) &&
        GetFileAttributesW(iniPath) == INVALID_FILE_ATTRIBUTES) {
        return TRUE;
    }
    std::optional<InstallInProgressScope> installing(std::in_place);
    ContextHold context(
        CreateContextExUi(handle, handle, nullptr, kInstallContextFlags, ContextKind::kUserInterface));
    if (!context) {
        return FALSE;
    }
    SettingsContext* ctx = context.get();
    JobCredentialSendDriverInfo(ctx);
    UpdatePrinterNameData(handle);

    std::uint16_t stamp = kInstallStampUpgraded;
    // Batch settings are tested first and win over every comparison result. The event gets no
    // output buffer here, so the caller keeps the core's conversion.
    if (HasBatchInstallSettings(printerName) == 1 || HasBatchInstallSettingsInDir(printerName, ctx) == 1) {
        if (!OnPrinterInstallEvent(handle, nullptr, 0, kInstallEventAfterConversion)) {
            return FALSE;
        }
        stamp = kInstallStampBatch;
    } else if (comparison == kDevmodeUpgradable) {
        if (!IsRemotePrinter(ctx)) {
            RegisterAllModelDlls(ctx);
        }
        if (output) {
            // The direction is reversed here: the output already holds the input as the core
            // converted it, and that is loaded into the context's image as the starting point of
            // the upgrade.
            ConvertDevmodeLegacy(output, reinterpret_cast<DEVMODEW*>(ImageDevmode(ctx)));
        }
        EnsureUserFolders(ctx, PresetInstallFlags::kKeepCopy);
        std::int32_t answer = 1;
        SendFeatureEvent(ctx, FeatureEvent::kChapterLimits, &answer);
        StoreCustomFunction(handle, ctx);
        // The upgrade is given the copy of the original input, not the converted output. It
        // follows the load of the image above and precedes the merge, which brings in no further
        // devmode (null, 0 bytes).
        UpgradeDevmode(inputCopy, ctx);
        ReadPrintNotificationCaps(ctx, 1);
        DevmodeMerge(ctx, nullptr, 0, kConvertMergeFlags);
        RefreshAfterLoad(handle, ctx);
        // Replaces the core's conversion with the upgraded settings. The core has set *size to the
        // layout's size, so an output with a smaller layout is converted instead of copied whole.
        WriteImageToOutput(ctx, output, *size);
        InitUserIniFromModel(handle, 0, 1, ctx);
        ResetDataFolderSecurity(ctx);
        if (GetLockInfo(ctx) != 0 && IsDefaultLocked(ctx)) {
            RefreshDefaultDevmode(ctx);
        }
    } else if (comparison == kDevmodeNotComparable) {
        if (!OnPrinterInstallEvent(handle, nullptr, 0, kInstallEventInitialise)) {
            return FALSE;
        }
        // The input could not be used, so an output is filled with the driver's defaults in place
        // of the core's conversion.
        if (output) {
            DevmodeInitDefaults(ctx);
            ReadPrintNotificationCaps(ctx, 0);
            WriteImageToOutput(ctx, output, *size);
        }
        stamp = kInstallStampInitialised;
    } else {
        // The devmode is not older: folders, user settings file and custom function are refreshed,
        // but the output stays as the core converted it and the stamp remains
        // kInstallStampUpgraded.
        if (!IsRemotePrinter(ctx)) {
            RegisterAllModelDlls(ctx);
        }
        EnsureUserFolders(ctx, PresetInstallFlags::kKeepCopy);
        InitUserIniFromModel(handle, 0, 1, ctx);
        StoreCustomFunction(handle, ctx);
        ResetDataFolderSecurity(ctx);
    }
    // The in-progress scope ends before the stamp is written, as in DefaultDevmodePath.
    installing.reset();
    if (!WriteInstallStamp(handle, stamp, kStampTargetShared)) {
        return FALSE;
    }
    context.reset();
    return TRUE;
}

} // namespace

int DrvConvertDevModeCore(LPCWSTR, const DEVMODEW* input, DEVMODEW* output, LONG* size, DWORD mode) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kConvertFailed;
    }
    switch (mode) {
    case kCdmConvert: {
        // The output's header names its layout; the layout must lie within the bytes the caller
        // said the buffer holds.
        if (output && *size >= static_cast<LONG>(kHeaderBytes)) {
            // Both header words are 16 bits wide, so their sum cannot overflow a LONG. A header of
            // 220 with 1000 extra bytes gives a layout of 1220, and *size must be at least that;
            // on refusal *size is left unchanged.
            const LONG layout = static_cast<LONG>(output->dmSize) + output->dmDriverExtra;
            if (output->dmSize >= kHeaderBytes && *size >= layout &&
                ConvertDevmodeLegacy(input, output) >= 0) {
                *size = layout;
                return kConverted;
            }
        }
        SetLastError(ERROR_INVALID_PARAMETER);
        return kConvertFailed;
    }
    case kCdmConvert351:
        // A null output serves as a size query: the call fails, but *size tells the caller how
        // much room to bring.
        if (!output || *size < static_cast<LONG>(LegacyDevmodeBytes())) {
            *size = static_cast<LONG>(LegacyDevmodeBytes());
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return kConvertFailed;
        }
        // The header is stamped before the conversion because ConvertDevmodeLegacy takes the
        // target layout from the output's header.
        output->dmSpecVersion = kLegacySpecVersion;
        output->dmSize = kLegacyPublicBytes;
        output->dmDriverVersion = kLegacyDriverVersion;
        output->dmDriverExtra = static_cast<WORD>(GetPrivateDevmodeSize());
        if (ConvertDevmodeLegacy(input, output) < 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return kConvertFailed;
        }
        *size = static_cast<LONG>(LegacyDevmodeBytes());
        return kConverted;
    case kCdmDriverDefault:
        if (!output || *size < static_cast<LONG>(GetDevmodeSize())) {
            *size = static_cast<LONG>(GetDevmodeSize());
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return kConvertFailed;
        }
        *size = static_cast<LONG>(GetDevmodeSize());
        return kNothingConverted;
    default:
        return kNothingConverted;
    }
}

BOOL DrvConvertDevModeBody(LPWSTR printerName, const DEVMODEW* input, DEVMODEW* output, LONG* size,
                           DWORD mode) {
    const int core = DrvConvertDevModeCore(printerName, input, output, size, mode);
    // The core gives kNothingConverted for unknown modes too, so the mode is tested as well; an
    // unknown mode falls through to FALSE.
    if (core == kNothingConverted && mode == kCdmDriverDefault) {
        return printerName ? DefaultDevmodePath(printerName, output, size) : FALSE;
    }
    if (core == kConverted && mode == kCdmConvert) {
        return printerName ? UpgradePath(printerName, input, output, size) : FALSE;
    }
    // Only kCdmConvert351 can still be kConverted here, and it needs neither a printer name nor
    // install work.
    return core == kConverted ? TRUE : FALSE;
}

} // namespace gryn::ui
