// The user-interface languages: lookups in the language table, the languages of file names and
// of the printer's help file, and the context's language-code slot.
#include "settings/core/locale.h"

#include "platform/winspool.h"
#include "settings/core/environment.h"
#include "settings/core/field_dictionary.h"
#include "settings/core/paths.h"
#include "settings/core/static_tables.h"
#include "settings/core/text_util.h"
#include "settings/core/printer_data.h"
#include "names/field_dictionary.h"

#include <string>
#include <string_view>

namespace {

constexpr std::uint16_t kTableEnd = 0xFFFF;
constexpr std::size_t kCodeLength = 2;

// The row of the language table whose code equals the code without regard to case; null when
// none.
const LanguageEntry* FindRowByCode(std::u16string_view code) {
    if (code.size() != kCodeLength) {
        return nullptr;
    }
    for (const LanguageEntry* row = GetLanguageTable(); row->id != kTableEnd; ++row) {
        if (EqualsNoCase(code, std::u16string_view(row->code))) {
            return row;
        }
    }
    return nullptr;
}

const LanguageEntry* FindRowById(std::uint32_t id) {
    for (const LanguageEntry* row = GetLanguageTable(); row->id != kTableEnd; ++row) {
        if (row->id == id) {
            return row;
        }
    }
    return nullptr;
}

LPCWSTR UsCode() {
    return FindRowById(kLanguageUs)->code;
}

// The two characters before the last '.' of the file part; empty when there are none.
std::u16string_view CodeOfFileName(LPCWSTR fileName) {
    const std::u16string_view file = WView(FileNameOf(fileName));
    const std::size_t dot = file.rfind(u'.');
    if (dot == std::u16string_view::npos || dot < kCodeLength) {
        return {};
    }
    return file.substr(dot - kCodeLength, kCodeLength);
}

// Reads printer data "HelpFileName" into the work area; null when it cannot be read.
LPCWSTR ReadHelpFileName(SettingsContext* context) {
    if (!context || !context->work) {
        return nullptr;
    }
    LPWSTR buffer = context->work->helpFileName;
    if (!GetHelpFileName(buffer, sizeof context->work->helpFileName, context)) {
        return nullptr;
    }
    return buffer;
}

// Copies a code into the context's language-code slot; "us" for a context without a slot.
LPCWSTR PutLanguageCode(SettingsContext* context, LPCWSTR code) {
    if (!context || !context->work) {
        return UsCode();
    }
    PutText(context->work->languageCode, kLanguageCodeChars, WView(code));
    return context->work->languageCode;
}

// The help file that the spooler reports for the printer's installed driver (driver information
// level 3): the answer of the reader for its name, or of the reader for a null name when the
// information cannot be read or names no help file.
// A help file name read is kept with the spooler's change count (FindPrinterText); an answer
// without a name is asked again at the next call.
template <class Answer> Answer OfDriverHelpFile(SettingsContext* context, Answer (*reader)(LPCWSTR)) {
    if (!context) {
        return reader(nullptr);
    }
    std::u16string name;
    if (FindPrinterText(context->printer, PrinterText::HelpFile, &name)) {
        return reader(name.c_str());
    }
    const ULONGLONG count = GrynSpoolerChangeCount();
    auto* info = static_cast<DRIVER_INFO_3W*>(AllocPrinterDriverInfo(context->printer, 3));
    const Answer answer = reader(info ? info->pHelpFile : nullptr);
    if (info && info->pHelpFile) {
        KeepPrinterText(context->printer, PrinterText::HelpFile, count,
                        std::u16string(WView(info->pHelpFile)));
    }
    FreeGlobal(info);
    return answer;
}

} // namespace

std::uint16_t LanguageIdByCode(LPCWSTR code) {
    const LanguageEntry* row = FindRowByCode(WView(code));
    return row ? row->id : kLanguageUs;
}

LPCWSTR LanguageCodeById(std::uint16_t languageId) {
    const LanguageEntry* row = FindRowById(languageId);
    return row ? row->code : UsCode();
}

LPCWSTR FindLanguageCode(LPCWSTR code) {
    const LanguageEntry* row = FindRowByCode(WView(code));
    return row ? row->code : UsCode();
}

std::uint16_t FindLanguageEntry(std::uint32_t languageId, std::uint16_t* sublanguage) {
    const LanguageEntry* row = FindRowById(languageId & 0xFF);
    if (sublanguage) {
        *sublanguage = row ? row->sublanguage : 0;
    }
    return row ? row->primary : 0;
}

int IsKnownLanguageId(std::uint32_t languageId) {
    return FindRowById(languageId) ? 1 : 0;
}

int IsListedLanguage(const SettingsContext* context) {
    if (!context || !context->image) {
        return 0;
    }
    const std::uint64_t id = GetItemValue(context, FieldId::vdmLanguageID);
    return id >= kFirstDecimalCommaLanguage && id <= kLastDecimalCommaLanguage ? 1 : 0;
}

LPCWSTR GetLanguageCodeOfSetting(const SettingsContext* context) {
    if (!context || !context->image) {
        return UsCode();
    }
    const std::uint64_t id = GetItemValue(context, FieldId::vdmLanguageID);
    return id <= 0xFFFF ? LanguageCodeById(static_cast<std::uint16_t>(id)) : UsCode();
}

LPCWSTR CopyLanguageCode(SettingsContext* context) {
    return PutLanguageCode(context, GetLanguageCodeOfSetting(context));
}

LPCWSTR LanguageCodeOf(SettingsContext* context) {
    return CopyLanguageCode(context);
}

LPCWSTR LanguageCodeOfItem(const SettingsContext* context) {
    return GetLanguageCodeOfSetting(context);
}

std::uint16_t LanguageIdFromFileName(LPCWSTR fileName) {
    const std::u16string_view code = CodeOfFileName(fileName);
    const LanguageEntry* row = FindRowByCode(code);
    return row ? row->id : kLanguageUs;
}

LPCWSTR LanguageCodeFromFileName(LPCWSTR fileName) {
    const LanguageEntry* row = FindRowByCode(CodeOfFileName(fileName));
    return row ? row->code : UsCode();
}

std::uint16_t GetHelpLanguageId(SettingsContext* context) {
    LPCWSTR name = ReadHelpFileName(context);
    return name ? LanguageIdFromFileName(name) : kLanguageUs;
}

LPCWSTR GetHelpLanguageCode(SettingsContext* context) {
    LPCWSTR name = ReadHelpFileName(context);
    return name ? LanguageCodeFromFileName(name) : UsCode();
}

LPCWSTR CopyHelpLanguageCode(SettingsContext* context) {
    return PutLanguageCode(context, GetHelpLanguageCode(context));
}

LPCWSTR LanguageCodeOfDriverHelpFile(SettingsContext* context) {
    return OfDriverHelpFile(context, LanguageCodeFromFileName);
}

std::uint16_t LanguageIdOfHelpFile(SettingsContext* context) {
    return OfDriverHelpFile(context, LanguageIdFromFileName);
}

LPCWSTR CopyDriverHelpLanguageCode(SettingsContext* context) {
    return PutLanguageCode(context, LanguageCodeOfDriverHelpFile(context));
}
