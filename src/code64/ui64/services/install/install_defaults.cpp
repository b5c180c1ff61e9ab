// The install defaults of a printer and the job-path keys of its settings INI.
#include "install/install_defaults.h"

#include "contexts/environment_ui.h"
#include "printer_data/safe_paths.h"
#include "contexts/ui_text.h"
#include "credentials/user_code_ui.h"

#include "names/field_dictionary.h"
#include "platform/winfile.h"
#include "platform/winlocale.h"
#include "platform/winspool.h"
#include "settings/engine/ui.h"

#include <iterator>
#include <string>

namespace gryn::ui {

namespace {

// Keeps a printer's install defaults in its section of a common user INI and carries them into the
// settings context, and fills the job-path keys of the settings INI. "GrynInstDone" drives the
// first part: ApplyInstallDefaultsCopy sets it to 0, ReadInstallDefaults takes the section only
// while it is 0 and then sets it to 1. ApplyInstallDefaults takes such pending values, or computes
// them from the locale, corrects them and then sets the context's fields. WriteJobPathKeys picks
// rows of one key table by their kind. INI writes here depend on a path check made beforehand.
constexpr WCHAR kCommonUserIni[] = u"PRNCM170.ini";
// Serves as the fallback of the integer reads, so that a missing key can be told from a stored 0.
constexpr UINT kAbsent = 0x7FFF;
constexpr std::uint16_t kNoUserLanguage = 0xFFFF;
constexpr std::uint16_t kPaperLetter = 1;
constexpr std::uint16_t kPaperA4 = 9;
// Values of the model INI are read into buffers of this many characters.
constexpr DWORD kValueChars = 261;

// A key may stand under more than one kind: mode 3 writes "DefaultVst" and "BatchInstVst", mode 4
// only "BatchInstVst", mode 1 only "DefaultVst". Kind-0 and kind-2 rows belong to the copying
// modes 0 and 2.
constexpr JobPathKey kJobPathKeys[] = {
    {u"MergeKey", 0},
    {u"MergeSubKey", 0},
    {u"MergeFilePath", 0},
    {u"MergeFileName", 0},
    {u"DrvDefJobMergeFileName", 0},
    {u"DrvDefJobMergeFileExt", 0},
    {u"DrvDefJobMergePath", 0},
    {u"APIJobMergeFileName", 0},
    {u"APIJobMergePath", 0},
    {u"APIUseFlag", 0},
    {u"DriverJobMergeFileName", 0},
    {u"DriverJobMergePath", 0},
    {u"SAVEPrnMethod", 0},
    {u"SAVEACT_FILEMERGEPRINT", 0},
    {u"APIAPLName", 0},
    {u"APIAPLInfo", 0},
    {u"DefaultVst", 1},
    {u"PresetRefresh", 2},
    {u"DefaultVst", 3},
    {u"BatchInstVst", 3},
    {u"BatchInstVst", 4},
    {u"DrvDefPreviewPath", 0},
    {nullptr, 0},
};
// Counts the 22 rows plus the null-key row on which the loops stop; a new row needs this number
// changed too.
static_assert(std::size(kJobPathKeys) == 23);

// The printer's section name with its brackets made commas.
std::u16string SectionOf(LPCWSTR printerName) {
    // Readers and writers must all build the section name here, or values stored for a printer
    // whose name has brackets would not be found again.
    std::u16string section(WView(printerName));
    EscapeIniBracketsUi(section.data());
    return section;
}

// The common user INI of the context; empty when the shared data folder cannot be had.
std::u16string CommonUserIni(SettingsContext* context) {
    WCHAR path[kEnginePathChars] = {};
    ContextSharedDataPath(context, path, kEnginePathChars, kCommonUserIni);
    return path;
}

// 1 when the INI may be written for the context's printer: a file of a data folder, no link.
bool MayWriteIni(SettingsContext* context, const std::u16string& path, const char* what) {
    return !path.empty() &&
           CheckDataPath(ContextPrinterHandle(context), path, PathUse::kWrite, {u"ini"}, false, what);
}

// INI values are text, so the number is stored as decimal digits; these are plain ASCII and can be
// widened one by one.
void WriteNumber(const std::u16string& section, LPCWSTR key, std::uint32_t value, const std::u16string& ini) {
    const std::string digits = std::to_string(value);
    const std::u16string wide(digits.begin(), digits.end());
    IniWriteString(section.c_str(), key, wide.c_str(), ini.c_str());
}

} // namespace

// Hands out the static table itself: the caller walks it to the null key and frees nothing.
const JobPathKey* GetJobPathKeyTable() {
    return kJobPathKeys;
}

int ReadInstallDefaults(LPCWSTR printerName, SettingsContext* context, InstallDefaults* defaults) {
    if (!printerName || !context || !defaults) {
        return 0;
    }
    const std::u16string ini = CommonUserIni(context);
    if (ini.empty() || !FileExists(ini.c_str())) {
        return 0;
    }
    const std::u16string section = SectionOf(printerName);
    const LPCWSTR s = section.c_str();
    const LPCWSTR file = ini.c_str();
    // Both keys fall back to kAbsent, with opposite effect: a missing "GrynInstDone" reads 0x7FFF,
    // which is not 0, so nothing is pending; a missing "DispLang" equals kAbsent and also ends the
    // call. Only a stored 0 together with a stored language goes on.
    if (GetPrivateProfileIntW(s, u"GrynInstDone", kAbsent, file) != 0 ||
        GetPrivateProfileIntW(s, u"DispLang", kAbsent, file) == kAbsent) {
        return 0;
    }
    // The section holds no country, so defaults->country is left as it was and the caller has to
    // supply it.
    defaults->userCode = static_cast<BYTE>(GetPrivateProfileIntW(s, u"UserCode", 0, file));
    defaults->userCodeFixed = static_cast<BYTE>(GetPrivateProfileIntW(s, u"UserCodeFIX", 0, file));
    // The 9 counts the terminator and matches the size of the field, so a longer stored code is
    // cut to 8 characters.
    GetPrivateProfileStringW(s, u"UserCodeString", u"", defaults->userCodeString, 9, file);
    defaults->displayLanguage = static_cast<std::uint16_t>(GetPrivateProfileIntW(s, u"DispLang", 0, file));
    defaults->paper = static_cast<std::uint16_t>(GetPrivateProfileIntW(s, u"DefPaper", 0, file));
    defaults->unit = static_cast<std::uint16_t>(GetPrivateProfileIntW(s, u"DefUnit", 0, file));
    // Marked as taken only after all values are read. When the write is refused the values still
    // count as taken, but the section stays pending and the next call reads it again.
    if (MayWriteIni(context, ini, "ReadInstallDefaults")) {
        IniWriteString(s, u"GrynInstDone", u"1", file);
    }
    return 1;
}

int ComputeInstallDefaults(LPCWSTR printerName, SettingsContext* context, InstallDefaults* defaults) {
    if (!printerName || !context || !defaults) {
        return 0;
    }
    std::uint16_t language = UserLanguageIndex();
    if (language == kNoUserLanguage) {
        language = LanguageIdOfHelpFile(context);
    }
    WCHAR country[8] = {};
    // On failure the text is made empty, which matches none of the digits below and so gives A4,
    // unit 0 and country 0.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, country, 7) <= 0) {
        country[0] = 0;
    }
    // Only the first digit counts: "52" gives Letter, unit 1 and country 5, while "44" gives A4,
    // unit 0 and country 0.
    const bool inch = country[0] == u'1' || country[0] == u'2' || country[0] == u'5';
    defaults->displayLanguage = language;
    defaults->paper = inch ? kPaperLetter : kPaperA4;
    defaults->unit = inch ? 1 : 0;
    defaults->country = inch ? static_cast<std::uint16_t>(country[0] - u'0') : 0;
    return 1;
}

void ApplyInstallDefaults(LPCWSTR printerName, SettingsContext* context) {
    if (!printerName || !context) {
        return;
    }
    const std::u16string ini = CommonUserIni(context);
    const std::u16string section = SectionOf(printerName);
    const bool mayWrite = MayWriteIni(context, ini, "ApplyInstallDefaults");
    // The path is checked once for all keys. A refusal only skips the INI writes; the context's
    // fields are still set at the end.
    auto write = [&](LPCWSTR key, std::uint32_t value) {
        if (mayWrite) {
            WriteNumber(section, key, value, ini);
        }
    };
    InstallDefaults d;
    if (ReadInstallDefaults(printerName, context, &d)) {
        // The user code goes into the context only on this path, since computed defaults carry
        // none.
        SetItemValue(context, FieldId::vdmLogCodeUse, d.userCode);
        SetFieldText(context, FieldId::vdmLogCode, d.userCodeString);
        SetContextWorkByte(context, FieldId::vdmUserCodeFIX, d.userCodeFixed);
        d.country = static_cast<std::uint16_t>(UserCountryCode(context));
    } else {
        // "GrynInstDone" is not written here, so these stored values do not become pending by
        // themselves.
        ComputeInstallDefaults(printerName, context, &d);
        write(u"DispLang", d.displayLanguage);
        write(u"DefPaper", d.paper);
        write(u"DefUnit", d.unit);
    }
    // The help file's language decides the display language; none (0) means A4 and millimetres.
    const std::uint16_t help = LanguageIdOfHelpFile(context);
    // With language 3 and help language 5, only the language changes to 5, and paper and unit
    // stay. With help language 0, paper and unit are reset as well; if the language is 0 already,
    // nothing is touched.
    if (help != d.displayLanguage) {
        if (help == 0) {
            // Rebuilding the struct also clears its user-code members, which were already copied
            // into the context above. The country is carried over because the locale field below
            // still needs it.
            d = InstallDefaults{.displayLanguage = 0, .paper = kPaperA4, .unit = 0, .country = d.country};
            write(u"DispLang", 0);
            write(u"DefPaper", kPaperA4);
            write(u"DefUnit", 0);
        } else {
            d.displayLanguage = help;
            write(u"DispLang", help);
        }
    }
    // Comes after the language step so that it has the last word on the paper; the unit is not
    // changed, so A4 may stand with unit 1.
    if (DriverRecordNumber(context, EngineDriverSlot::kModelVariant) == 0) {
        d.paper = kPaperA4;
        write(u"DefPaper", kPaperA4);
    }
    // Set once, after all corrections, so the context receives the final values.
    SetItemValues(context, {{FieldId::vdmLanguageID, d.displayLanguage},
                            {FieldId::vdmDspLanguageID, d.displayLanguage},
                            {FieldId::vdmLocaleID, d.country},
                            {FieldId::vdmDspUnit, d.unit},
                            {FieldId::dmPaperSize, d.paper}});
}

int ApplyInstallDefaultsCopy(LPCWSTR printerName, SettingsContext* context) {
    if (!printerName || !context) {
        return 0;
    }
    const std::u16string ini = CommonUserIni(context);
    if (!MayWriteIni(context, ini, "ApplyInstallDefaultsCopy")) {
        return 0;
    }
    const std::u16string section = SectionOf(printerName);
    const std::uint64_t locale = GetItemValue(context, FieldId::vdmLocaleID, nullptr);
    WriteNumber(section, u"DispLang",
                static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmLanguageID, nullptr)), ini);
    // The context has no paper read here: it is derived from the locale number, using the same
    // three digits that ComputeInstallDefaults stores as country.
    WriteNumber(section, u"DefPaper", locale == 1 || locale == 2 || locale == 5 ? kPaperLetter : kPaperA4,
                ini);
    WriteNumber(section, u"DefUnit",
                static_cast<std::uint32_t>(GetItemValue(context, FieldId::vdmDspUnit, nullptr)), ini);
    ExportUserCodeToIni(printerName, 0, context);
    // Written after the values, because 0 declares the section complete and ready to be taken.
    IniWriteString(section.c_str(), u"GrynInstDone", u"0", ini.c_str());
    InstallDefaults taken;
    // Called for its side effect: it turns the mark just written from 0 to 1, so a later
    // ApplyInstallDefaults does not take these values as pending. The values read are dropped, as
    // they came from this context.
    ReadInstallDefaults(printerName, context, &taken);
    return 1;
}

int WriteJobPathKeys(SettingsContext* context, int mode, LPCWSTR text) {
    if (!context || mode < 0 || mode > 4) {
        return 0;
    }
    const std::u16string ini(WView(ContextIniPath(context)));
    const std::u16string printerName(WView(PrinterNameOf(context)));
    if (ini.empty() || printerName.empty()) {
        return 0;
    }
    const bool copy = mode == 0 || mode == 2;
    const std::u16string language(copy ? WView(ContextLanguageCode(context)) : std::u16string_view());
    // Mode 1 insists on a text because a null one would delete the key, which only modes 3 and 4
    // allow.
    if ((copy && language.empty()) || (mode == 1 && !text)) {
        return 0;
    }
    if (!MayWriteIni(context, ini, "WriteJobPathKeys")) {
        return 0;
    }
    const std::u16string section = SectionOf(printerName.c_str());
    if (!copy) {
        // Mode 1 writes the kind-1 rows; modes 3 and 4 the rows of their kind (null text deletes).
        for (const JobPathKey* row = kJobPathKeys; row->key; ++row) {
            if (row->kind == mode) {
                IniWriteString(section.c_str(), row->key, text, ini.c_str());
            }
        }
        return 1;
    }
    WCHAR modelIni[kEnginePathChars] = {};
    GetModelIniPathUi(ContextPrinterHandle(context), modelIni, kEnginePathChars);
    for (const JobPathKey* row = kJobPathKeys; row->key; ++row) {
        if (row->kind == 0) {
            std::u16string sourceKey(row->key);
            // Only the name looked up in the model INI gets the suffix; the settings INI is
            // written under the plain key of the row.
            if (sourceKey == u"DrvDefJobMergePath" || sourceKey == u"DrvDefPreviewPath") {
                sourceKey += u"2k";
            }
            WCHAR value[kValueChars] = {};
            // Without a model INI path each value stays empty, so both copying modes then write
            // these keys empty.
            if (modelIni[0] != 0) {
                GetPrivateProfileStringW(language.c_str(), sourceKey.c_str(), u"", value, kValueChars,
                                         modelIni);
            }
            // In mode 2 a key for which the model INI has a value keeps what the settings INI
            // holds, and the others are emptied; mode 0 overwrites both sorts.
            if (mode == 0 || value[0] == 0) {
                IniWriteString(section.c_str(), row->key, value, ini.c_str());
            }
        } else if (row->kind == 2) {
            DWORD refresh = 0;
            DWORD type = 0;
            DWORD needed = 0;
            // Mode 2 does not ask the printer at all. In mode 0 a value that is missing or cannot
            // be read counts as 0.
            const bool marked = mode == 2 || (GetPrinterDataW(ContextPrinterHandle(context), u"PresetRefresh",
                                                              &type, reinterpret_cast<LPBYTE>(&refresh),
                                                              sizeof refresh, &needed) == ERROR_SUCCESS &&
                                              refresh != 0);
            IniWriteString(section.c_str(), row->key, marked ? u"1" : u"0", ini.c_str());
        }
    }
    SavePersistentSettingsOfContext(context);
    return 1;
}

int RefreshJobPathKeys(SettingsContext* context) {
    return WriteJobPathKeys(context, 2, nullptr);
}

// Composes two paths and stores them as INI values. WriteJobPathKeys writes the same two keys in
// mode 0, so the later of the two calls decides what they hold.
int CreateJobFolders(HANDLE printer) {
    WCHAR ini[kEnginePathChars] = {};
    WCHAR name[kEnginePathChars] = {};
    WCHAR folder[kEnginePathChars] = {};
    if (!GetSettingsIniPath(ini, kEnginePathChars, 1, printer, nullptr) ||
        !CopyPrinterNameOfHandle(printer, name, kEnginePathChars) || name[0] == 0) {
        return 0;
    }
    PrinterUserDataDir(printer, folder, kEnginePathChars);
    if (folder[0] == 0 ||
        !CheckDataPath(printer, ini, PathUse::kWrite, {u"ini"}, false, "CreateJobFolders")) {
        return 0;
    }
    const std::u16string section = SectionOf(name);
    const std::u16string merge = std::u16string(folder) + u"\\VMP";
    const std::u16string preview = std::u16string(folder) + u"\\PREVIEW";
    // Both writes are tried before the result is judged, so a failed first one does not keep the
    // second path from being stored.
    const BOOL mergeWritten = IniWriteString(section.c_str(), u"DrvDefJobMergePath", merge.c_str(), ini);
    const BOOL previewWritten = IniWriteString(section.c_str(), u"DrvDefPreviewPath", preview.c_str(), ini);
    return mergeWritten && previewWritten ? 1 : 0;
}

} // namespace gryn::ui
