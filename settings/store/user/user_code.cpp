// The job user code of a printer loaded from the common user INI, and the gate of the devmode
// merge's user-code load.
#include "settings/store/user/user_code.h"

#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/image.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"
#include "names/field_dictionary.h"

#include <string>

namespace {

// Characters of a code read from the INI (the fields keep at most eight).
constexpr DWORD kCodeChars = 260;

// What the INI says of the printer's user code.
struct UserCodeRead {
    UINT use = 0;
    WCHAR code[kCodeChars] = {};
};

// The printer's code, or the most recent one written back as the printer's unused code; a missing
// file is created with empty values.
UserCodeRead ReadUserCode(LPCWSTR file, LPCWSTR printer) {
    UserCodeRead read;
    if (!FileExists(file)) {
        IniWriteString(printer, u"UserCode", u"0", file);
        IniWriteString(printer, u"UserCodeString", u"", file);
        IniWriteString(kUserCodeMruSection, u"MRUUserCode", u"", file);
        return read;
    }
    WCHAR flag[kCodeChars] = {};
    IniReadString(printer, u"UserCode", u"", flag, kCodeChars, file);
    if (flag[0] != 0) {
        read.use = IniReadInt(printer, u"UserCode", 0, file);
        IniReadString(printer, u"UserCodeString", u"", read.code, kCodeChars, file);
        return read;
    }
    IniReadString(kUserCodeMruSection, u"MRUUserCode", u"", read.code, kCodeChars, file);
    IniWriteString(printer, u"UserCode", u"0", file);
    IniWriteString(printer, u"UserCodeString", read.code, file);
    return read;
}

} // namespace

int LoadUserCodeFromIni(SettingsContext* context) {
    if (!context || !context->work || !context->image) {
        return 0;
    }
    const std::u16string printer(WView(PrinterNameOf(context)));
    WCHAR file[kPathChars] = {};
    JoinSharedDir(context, file, kPathChars, kCommonUserIniName);
    if (printer.empty() || file[0] == 0) {
        return 0;
    }
    const UserCodeRead read = ReadUserCode(file, printer.c_str());
    const UINT fixed = IniReadInt(printer.c_str(), u"UserCodeFIX", 0, file);
    SetItemValue(context, FieldId::vdmLogCodeUse, read.use != 0 ? 1 : 0);
    SetFieldText(context, FieldId::vdmLogCode, read.code);
    SetFieldText(context, FieldId::vdmDllLogCode, read.code);
    SetWorkField715(context, fixed != 0 ? 1 : 0);
    return 1;
}

int LoadUserCodeUnlessServer(SettingsContext* context) {
    if (!context) {
        return 0;
    }
    if (IsRemotePrinter(context) && GetItemValue(context, FieldId::vdmServerLogCode) != 0) {
        return 1;
    }
    return LoadUserCodeFromIni(context);
}

int UserCodeLoad(SettingsContext* context) {
    return IsUserCodeIniEnabled() == 1 ? LoadUserCodeUnlessServer(context) : 1;
}
