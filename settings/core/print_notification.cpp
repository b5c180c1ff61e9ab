// The print-notification capability read from the outside print-notification library.
#include "settings/core/print_notification.h"

#include "platform/winmodule.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "names/field_dictionary.h"

namespace {

// The 8-bit printer name handed to the library, with its terminator.
constexpr int kAnsiNameBytes = 260;

// The library loaded from the system directory with both exports; module null when any is
// missing (nothing then stays loaded).
struct NotificationLibrary {
    // Whoever receives the structure must free the module; both export pointers may be called only
    // until then.
    HMODULE module = nullptr;
    PrintNotificationCapabilityProc capability = nullptr;
    PrintNotificationValueProc value = nullptr;
};

NotificationLibrary LoadNotificationLibrary() {
    NotificationLibrary library;
    WCHAR path[kPathChars] = {};
    // An empty path counts as a failure too, so LoadLibraryW is not called without a file name.
    if (!JoinSystemDir(path, kPathChars, kPrintNotificationLibrary) || path[0] == 0) {
        return library;
    }
    library.module = LoadLibraryW(path);
    if (!library.module) {
        return library;
    }
    library.capability = reinterpret_cast<PrintNotificationCapabilityProc>(
        GetProcAddress(library.module, kPrintNotificationCapabilityExport));
    library.value = reinterpret_cast<PrintNotificationValueProc>(
        GetProcAddress(library.module, kPrintNotificationValueExport));
    // Both exports are required, even for a mode that reads only the capabilities. The reset also
    // clears the handle just freed, so the caller neither uses nor frees it again.
    if (!library.capability || !library.value) {
        FreeLibrary(library.module);
        library = {};
    }
    return library;
}

// Writes both fields whatever the flags are, so a clear bit resets an earlier 1. Flags of 0x2 give
// 0 for completion and 1 for errors; other bits are ignored.
void SetFlagFields(SettingsContext* context, FieldId completeField, FieldId errorField, DWORD flags) {
    SetItemValue(context, completeField, (flags & kPrintNotifyJobComplete) != 0 ? 1 : 0);
    SetItemValue(context, errorField, (flags & kPrintNotifyJobError) != 0 ? 1 : 0);
}

// Asks the loaded library; 1 when it reported the printer's capabilities.
int AskLibrary(SettingsContext* context, const NotificationLibrary& library, int mode) {
    char name[kAnsiNameBytes] = {};
    if (WideToAnsi(name, PrinterNameOf(context), kAnsiNameBytes) < 0) {
        return 0;
    }
    DWORD capabilities = 0;
    // The export answers 0 for success, the reverse of this function's own result. Up to here no
    // field has been written, so a return of 0 leaves the context unchanged.
    if (library.capability(name, &capabilities) != 0) {
        return 0;
    }
    SetFlagFields(context, FieldId::vdmSupportFunc2SelectJobComplete, FieldId::vdmSupportFunc2SelectJobErr,
                  capabilities);
    // Mode 0 goes on to read the user's settings; mode 1 stops at the capabilities.
    if ((mode & kPrintNotifyCapabilitiesOnly) == 0) {
        DWORD settings = 0;
        // A failure here keeps the old settings fields and does not change the result, since the
        // capabilities were already reported.
        if (library.value(&settings) == 0) {
            SetFlagFields(context, FieldId::vdmFunc2SelectJobComplete, FieldId::vdmFunc2SelectJobErr,
                          settings);
        }
    }
    return 1;
}

} // namespace

int ReadPrintNotificationCaps(SettingsContext* context, int mode) {
    if (!context) {
        return 0;
    }
    NotificationLibrary library = LoadNotificationLibrary();
    const int reported = library.module ? AskLibrary(context, library, mode) : 0;
    // The library is released only after AskLibrary has made its last call through the export
    // pointers.
    if (library.module) {
        FreeLibrary(library.module);
    }
    // One place handles a failed load and a failed query alike: support is cleared so no earlier
    // answer lingers, while the settings fields stay as they were.
    if (!reported) {
        SetFlagFields(context, FieldId::vdmSupportFunc2SelectJobComplete,
                      FieldId::vdmSupportFunc2SelectJobErr, 0);
    }
    return reported;
}
