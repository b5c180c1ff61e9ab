// The device-query wiring of the user-interface library.
#include "credentials/bidi_ui.h"

#include "printer_data/data_folders.h"
#include "contexts/environment_ui.h"
#include "contexts/message_boxes.h"
#include "printer_data/safe_paths.h"

#include "names/feature_event_codes.h"
#include "names/field_dictionary.h"
#include "platform/winbase.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <string>

namespace gryn::ui {

namespace {

constexpr std::uint16_t kWaitStringId = 7001;
constexpr std::uint16_t kMessageStringId = 7002;

// The printer's section of the common INI and its path; false without one.
bool CommonIni(SettingsContext* context, std::u16string* path, std::u16string* section) {
    // Finds where the flags kept per printer live. The path is filled in before the name is
    // checked, so callers use the two strings only on true; a context without a printer name gives
    // false.
    WCHAR buffer[kEnginePathChars] = {};
    if (!CommonIniPath(context, buffer, kEnginePathChars)) {
        return false;
    }
    *path = buffer;
    *section = ContextPrinterName(context);
    // The escape edits the characters in place through data(), so the string keeps its length. It
    // has to run before the name serves as a section in any read or write, or the two would miss
    // each other.
    EscapeIniBracketsUi(section->data());
    return !section->empty();
}

// Chooses the home of "BidiExFlag": the common INI when the mode is not 1 and the key already
// exists there, else the printer data. SetBidiExFlag and IsDeviceInfoAvailable both ask here, so
// the flag is read where it was written.
bool KeepsFlagInIni(SettingsContext* context) {
    return GetContextWorkByte(context, FieldId::vdmServerClientMode) != 1 && HasBidiExFlagInIni(context);
}

} // namespace

// A model without bidi support answers 1 at once and keeps its version items; a query that is
// switched off, fails its probe or fails itself answers 0.
int StartBidiQuery(SettingsContext* context, HWND owner) {
    if (!context) {
        return 0;
    }
    if (!IsModelBidiCapable(context)) {
        return 1;
    }
    int answer = 0;
    if (IsBidiEnabledOnPrinter(context) && ProbeBidiLibrary(context, DeviceQueryFlags::kVersionsOnly)) {
        // The dialog is opened here because it needs the owner window; the one RunBidiQueryUi
        // opens for kWaitDialog has none.
        HWND wait = ShowBidiWaitDialog(context, owner);
        answer = RunBidiQueryUi(DeviceQueryFlags::kVersionsOnly, context);
        CloseBidiWaitDialog(owner, wait);
    }
    // Covers the skipped query as well as the failed one, so versions from an earlier query do not
    // linger.
    if (!answer) {
        SetItemValues(context, {{FieldId::vdmSystemVersion, 0}, {FieldId::vdmEmulationVersion, 0}});
    }
    return answer;
}

int RunBidiQueryUi(DeviceQueryFlags flags, SettingsContext* context) {
    if (!context) {
        return 0;
    }
    HWND wait =
        HasAnyFlag(flags, DeviceQueryFlags::kWaitDialog) ? ShowBidiWaitDialog(context, nullptr) : nullptr;
    // Only the kVersionsOnly bit goes on to the library step; the dialog bit is used up here.
    const int answer = RunBidiLibraryStep(flags & DeviceQueryFlags::kVersionsOnly, context);
    if (HasAnyFlag(flags, DeviceQueryFlags::kWaitDialog)) {
        CloseBidiWaitDialog(nullptr, wait);
    }
    return answer;
}

HWND ShowBidiWaitDialog(SettingsContext* context, HWND owner) {
    return ShowWaitDialog(context, owner, kWaitStringId);
}

void CloseBidiWaitDialog(HWND owner, HWND window) {
    if (window) {
        CloseWaitDialog(owner, window);
    }
}

void ShowBidiMessage(SettingsContext* context, HWND owner) {
    ShowMessageStr(context, owner, kMessageStringId);
}

// Succeeds for a stored value of up to four bytes, whatever its registry type; a longer one fails
// with ERROR_MORE_DATA and gives 0.
int GetBidiExFlagData(HANDLE printer, DWORD* value) {
    DWORD type = 0;
    DWORD needed = 0;
    return value && GetPrinterDataW(printer, u"BidiExFlag", &type, reinterpret_cast<LPBYTE>(value),
                                    sizeof *value, &needed) == ERROR_SUCCESS
               ? 1
               : 0;
}

// Stores the raw four bytes, low byte first: 1 becomes 01 00 00 00, which GetBidiExFlagData reads
// back unchanged.
int SetBidiExFlagData(HANDLE printer, DWORD value) {
    return SetPrinterDataW(printer, u"BidiExFlag", REG_BINARY, reinterpret_cast<LPBYTE>(&value),
                           sizeof value) == ERROR_SUCCESS
               ? 1
               : 0;
}

int IsDeviceInfoObtainedEx(HANDLE printer) {
    // Zeroed first, since a stored value shorter than a DWORD fills only the low bytes.
    DWORD value = 0;
    // Only bit 0 counts: 3 answers 1, 2 answers 0. The INI form of the flag takes any non-zero
    // number as set.
    return GetBidiExFlagData(printer, &value) && (value & 1) ? 1 : 0;
}

int GetBidiFuncData(HANDLE printer, BYTE* value) {
    DWORD type = 0;
    DWORD needed = 0;
    return value && GetPrinterDataW(printer, u"BidiFunc", &type, value, 1, &needed) == ERROR_SUCCESS ? 1 : 0;
}

int HasBidiExFlagInIni(SettingsContext* context) {
    std::u16string path;
    std::u16string section;
    if (!CommonIni(context, &path, &section)) {
        return 0;
    }
    // The default 7 marks a missing key, so a stored 0 still counts as present.
    return GetPrivateProfileIntW(section.c_str(), u"BidiExFlag", 7, path.c_str()) != 7 ? 1 : 0;
}

int IsBidiExFlagSetInIni(SettingsContext* context) {
    std::u16string path;
    std::u16string section;
    if (!CommonIni(context, &path, &section)) {
        return 0;
    }
    return GetPrivateProfileIntW(section.c_str(), u"BidiExFlag", 0, path.c_str()) != 0 ? 1 : 0;
}

void SetBidiExFlag(SettingsContext* context) {
    if (!context) {
        return;
    }
    // The INI is chosen only if it already holds the key, so a first store goes to printer data.
    if (KeepsFlagInIni(context)) {
        SaveBidiExFlag(context, 1);
    } else {
        SetBidiExFlagData(ContextPrinterHandle(context), 1);
    }
}

int IsDeviceInfoAvailable(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    const int available = KeepsFlagInIni(context) ? IsBidiExFlagSetInIni(context)
                                                  : IsDeviceInfoObtainedEx(ContextPrinterHandle(context));
    // RestoreBidiFlag is tried only when the flag is clear; if it succeeds, the answer remains 0.
    if (!available && !RestoreBidiFlag(context)) {
        // A user who may not write the printer's data could not have stored the flag: the
        // settings that the device information would give are taken as they are.
        return 1;
    }
    return available;
}

void CopyDeviceDefaultTraysUi(SettingsContext* context) {
    // The defaults are copied only while no device information is available and no batch install
    // path is set.
    if (!context || IsDeviceInfoAvailable(context) || BatchInstallVstPath(context)) {
        return;
    }
    // One cover default feeds both the front and the back cover tray.
    const std::uint64_t cover = GetItemOption(context, FieldId::vdmCoverDefTray, nullptr);
    SetItemOption(context, FieldId::vdmCoverInputTray, cover);
    SetItemOption(context, FieldId::vdmBackCoverInputTray, cover);
    SetItemOption(context, FieldId::vdmMPInputTray, GetItemOption(context, FieldId::vdmMPDefTray, nullptr));
    SetItemOption(context, FieldId::vdmReverseCoverInputTray,
                  GetItemOption(context, FieldId::vdmReverseCoverDefTray, nullptr));
    const std::uint64_t chapter = GetItemOption(context, FieldId::vdmChapterDefTray1, nullptr);
    SetItemOption(context, FieldId::wdmChapterTray, chapter);
    const std::u16string ini(ContextIniPath(context));
    std::u16string section(ContextPrinterName(context));
    EscapeIniBracketsUi(section.data());
    std::u16string value;
    // The text is the item's value read back after the set, not the option copied above. It is
    // printed as unsigned 32 bits, so -1 would appear as 4294967295.
    for (char c : std::to_string(
             static_cast<std::uint32_t>(GetItemValue(context, FieldId::wdmChapterTray, nullptr)))) {
        value += static_cast<char16_t>(c);
    }
    if (!ini.empty() && !section.empty()) {
        WritePrivateProfileStringW(section.c_str(), u"wdmChapterTray", value.c_str(), ini.c_str());
    }
}

int CreateCommonIni(SettingsContext* context) {
    WCHAR buffer[kEnginePathChars] = {};
    if (!context || !CommonIniPath(context, buffer, kEnginePathChars)) {
        return 0;
    }
    const std::u16string path(buffer);
    // The folder is everything before the last backslash, or empty without one; the path check
    // below runs before anything is touched on disk.
    const std::u16string folder =
        path.substr(0, path.rfind(u'\\') == std::u16string::npos ? 0 : path.rfind(u'\\'));
    if (!AcceptPath(buffer, {folder}, {u"ini"}, "CreateCommonIni")) {
        return 0;
    }
    // Every user writes the file (device information of users who may not write printer data):
    // it gets the Everyone access list, an existing file in place of its own list, a new one as
    // it is created. A list that cannot be built or set leaves the file as it is.
    PSECURITY_DESCRIPTOR everyone = BuildEveryoneAcl();
    // An existing file keeps its contents and answers 1 even when its access list could not be
    // set.
    if (GetFileAttributesW(buffer) != INVALID_FILE_ATTRIBUTES) {
        if (everyone) {
            SetFileSecurityW(buffer, DACL_SECURITY_INFORMATION, everyone);
        }
        FreeEveryoneAcl(everyone);
        return 1;
    }
    // The descriptor must outlive CreateFileW, so it is freed only after that call.
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), everyone, FALSE};
    HANDLE file =
        CreateFileW(buffer, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, everyone ? &attributes : nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    FreeEveryoneAcl(everyone);
    if (file == INVALID_HANDLE_VALUE) {
        return 0;
    }
    DWORD written = 0;
    // Two single-byte characters without a byte-order mark, so the profile functions treat the
    // file as ANSI text.
    const BOOL ok = WriteFile(file, "\r\n", 2, &written, nullptr);
    CloseHandle(file);
    return ok && written == 2 ? 1 : 0;
}

std::int32_t QueryExtensionEvent17(SettingsContext* context, std::uint64_t argument) {
    // Slot 0 carries the argument in and slot 1 the answer out; preset to 0, it answers 0 when
    // nothing fills it.
    std::uint64_t block[2] = {argument, 0};
    SendFeatureEvent(context, FeatureEvent::kDeviceInfoQuery, block);
    return static_cast<std::int32_t>(block[1] & 0xFFFFFFFF);
}

std::int32_t QueryExtensionEvent65(SettingsContext* context) {
    // Here one slot serves as the whole block, and its low 32 bits are the signed answer:
    // 0xFFFFFFFF gives -1.
    std::uint64_t block = 0;
    SendFeatureEvent(context, FeatureEvent::kDeviceQueryAtSheetStart, &block);
    return static_cast<std::int32_t>(block & 0xFFFFFFFF);
}

} // namespace gryn::ui
