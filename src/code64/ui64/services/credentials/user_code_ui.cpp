// The user code of the user-interface library.
#include "credentials/user_code_ui.h"

#include "contexts/environment_ui.h"
#include "printer_data/safe_paths.h"

#include "names/field_dictionary.h"
#include "platform/wincodepage.h"
#include "platform/winfile.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <string>

namespace gryn::ui {

namespace {

constexpr WCHAR kCommonUserIni[] = u"PRNCM170.ini";
// The printer data user code: 8 characters of 8-bit text and room for a terminator.
constexpr DWORD kUserCodeBytes = 9;

// A printer data value into the buffer; false (buffer untouched) when it cannot be read whole.
bool ReadData(HANDLE printer, LPCWSTR name, BYTE* buffer, DWORD size) {
    DWORD type = 0;
    DWORD needed = 0;
    return GetPrinterDataW(printer, name, &type, buffer, size, &needed) == ERROR_SUCCESS && needed <= size;
}

} // namespace

int ExportUserCodeToIni(LPCWSTR printerName, int mode, SettingsContext* context) {
    if (!context || !printerName) {
        return 0;
    }
    WCHAR ini[kEnginePathChars] = {};
    ContextSharedDataPath(context, ini, kEnginePathChars, kCommonUserIni);
    if (ini[0] == 0) {
        return 0;
    }
    // The INI is written only as a file of the shared folder, never through a link planted there.
    const std::u16string path(ini);
    if (!AcceptPath(ini, {path.substr(0, path.rfind(u'\\'))}, {u"ini"}, "ExportUserCodeToIni")) {
        return 0;
    }
    std::u16string section(printerName);
    EscapeIniBracketsUi(section.data());
    WritePrivateProfileStringW(section.c_str(), u"UserCode", u"0", ini);
    WritePrivateProfileStringW(section.c_str(), u"UserCodeFIX", u"0", ini);
    if (mode == 2) {
        return 1;
    }
    WritePrivateProfileStringW(section.c_str(), u"UserCodeString", u"", ini);
    WCHAR code[kUserCodeBytes + 1] = {};
    GetFieldText(context, FieldId::vdmLogCode, code, kUserCodeBytes + 1);
    const bool used = (GetItemValue(context, FieldId::vdmLogCodeUse, nullptr) & 0xFF) != 0;
    if (!used || code[0] == 0) {
        return 0;
    }
    WritePrivateProfileStringW(section.c_str(), u"UserCode", u"1", ini);
    WritePrivateProfileStringW(section.c_str(), u"UserCodeFIX", u"1", ini);
    WritePrivateProfileStringW(section.c_str(), u"UserCodeString", code, ini);
    return 1;
}

int LoadServerUserCode(SettingsContext* context) {
    if (!context || IsRemotePrinter(context)) {
        return 0;
    }
    HANDLE printer = ContextPrinterHandle(context);
    BYTE serverUse = 0;
    if (!ReadData(printer, u"ServerUse", &serverUse, 1) || serverUse == 0) {
        return LoadUserCodeFromIni(context);
    }
    BYTE use = 0;
    if (!ReadData(printer, u"UserCodeUse", &use, 1)) {
        use = 0;
    }
    // Nine bytes may come without a terminator: the ninth is dropped, so at most 8 characters.
    char bytes[kUserCodeBytes] = {};
    if (!ReadData(printer, u"UserCode", reinterpret_cast<BYTE*>(bytes), kUserCodeBytes)) {
        bytes[0] = 0;
    }
    bytes[kUserCodeBytes - 1] = 0;
    WCHAR code[kUserCodeBytes] = {};
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes, -1, code, kUserCodeBytes);
    if (units <= 0) {
        code[0] = 0;
    }
    SetItemValue(context, FieldId::vdmLogCodeUse, use);
    SetFieldText(context, FieldId::vdmLogCode, code);
    return 1;
}

void SetUserCodeControls(SettingsContext* /*context*/) {}

int LoadUserCodeIfEnabled(SettingsContext* /*context*/) {
    return 1;
}

void SaveUserCodeIfEnabled(SettingsContext* /*context*/) {}

} // namespace gryn::ui
