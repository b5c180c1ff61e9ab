// The spooler's forms database: the default forms, or the forms a machine gives a printer.
#include "platform/machine.h"
#include "platform/winspool.h"
#include "spooler_internal.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One form as EnumFormsW reports it, either from the built-in table or parsed from a machine
// setting.
struct Form {
    DWORD flags;
    LONG width;  // thousandths of a millimetre
    LONG length; // thousandths of a millimetre
    std::u16string name;
};

// The default database, in its fixed order.
std::vector<Form> DefaultForms() {
    return {
        {FORM_BUILTIN, 215900, 279400, u"Letter"},    {FORM_BUILTIN, 215900, 355600, u"Legal"},
        {FORM_BUILTIN, 184150, 266700, u"Executive"}, {FORM_BUILTIN, 297000, 420000, u"A3"},
        {FORM_BUILTIN, 210000, 297000, u"A4"},        {FORM_BUILTIN, 148000, 210000, u"A5"},
        {FORM_BUILTIN, 257000, 364000, u"B4 (JIS)"},  {FORM_BUILTIN, 182000, 257000, u"B5 (JIS)"},
    };
}

// Parses "FLAGS,WIDTH,LENGTH,NAME"; false for a row that does not read so.
bool ParseForm(const std::string& row, Form* form) {
    std::size_t at = 0;
    long numbers[3] = {};
    // Each turn reads one number up to its comma and moves past it, so after three turns at stands
    // on the first character of the name.
    for (long& n : numbers) {
        const std::size_t comma = row.find(',', at);
        if (comma == std::string::npos) {
            return false;
        }
        char* end = nullptr;
        const std::string part = row.substr(at, comma - at);
        n = std::strtol(part.c_str(), &end, 10);
        // strtol accepts an empty text as 0, hence the separate test for it. The upper limit keeps
        // the value within 31 bits where long is wider, as the form's members may be narrower.
        if (part.empty() || *end != 0 || n < 0 || n > 0x7FFFFFFF) {
            return false;
        }
        at = comma + 1;
    }
    form->flags = static_cast<DWORD>(numbers[0]);
    form->width = numbers[1];
    form->length = numbers[2];
    form->name.clear();
    // The name is all that is left of the row, so it may hold commas itself:
    // "0,100000,200000,Card, thick" gives the name "Card, thick".
    for (unsigned char c : row.substr(at)) {
        form->name.push_back(static_cast<char16_t>(c));
    }
    return !form->name.empty();
}

// The printer's forms: the machine's list for the printer when it names one, else the defaults.
std::vector<Form> FormsOfPrinter(const std::u16string& printerName) {
    const std::string section = "Forms " + gryn::machine::Utf8(printerName);
    const std::string count = gryn::machine::GetSetting(section, "Count");
    // Only a missing or empty Count brings the defaults. A Count of 0, or one that is not a number
    // and so reads as 0, gives a printer with no forms.
    if (count.empty()) {
        return DefaultForms();
    }
    std::vector<Form> forms;
    const long n = std::strtol(count.c_str(), nullptr, 10);
    // Rows are numbered from 1, and the limit of 1000 keeps a huge Count from running on. A row
    // that does not parse is skipped without ending the loop, so the list can be shorter than
    // Count.
    for (long i = 1; i <= n && i <= 1000; ++i) {
        Form form;
        if (ParseForm(gryn::machine::GetSetting(section, "Form" + std::to_string(i)), &form)) {
            forms.push_back(std::move(form));
        }
    }
    return forms;
}

} // namespace

PLATFORM_API BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned) {
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcbNeeded = 0;
    *pcReturned = 0;
    std::shared_ptr<gryn::platform::PrinterObject> printer = gryn::platform::LookupPrinter(hPrinter);
    if (!printer) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Uses the name the handle got when it was opened, spelled as stored with the printer, which
    // is also the spelling the settings section is looked up by.
    const std::vector<Form> forms = FormsOfPrinter(printer->name);
    std::size_t needed = forms.size() * sizeof(FORM_INFO_1W);
    for (const Form& form : forms) {
        // Adds each name with its NUL, in bytes. The eight default names come to 50 characters, or
        // 100 bytes after the records.
        needed += (form.name.size() + 1) * sizeof(char16_t);
    }
    *pcbNeeded = static_cast<DWORD>(needed);
    // No forms is a success with both counts 0, even without a buffer.
    if (forms.empty()) {
        return TRUE;
    }
    if (!pForm || cbBuf < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* records = reinterpret_cast<FORM_INFO_1W*>(pForm);
    // The names start right behind the last record, matching the way needed was added up. The
    // pointers in the records lead into this part, so they hold only while the caller keeps the
    // buffer in place.
    auto* names = reinterpret_cast<char16_t*>(pForm + forms.size() * sizeof(FORM_INFO_1W));
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const Form& form = forms[i];
        std::memcpy(names, form.name.c_str(), (form.name.size() + 1) * sizeof(char16_t));
        // The imageable area is the whole sheet: A4 gets 0, 0, 210000, 297000, with no margins.
        records[i] =
            FORM_INFO_1W{form.flags, names, {form.width, form.length}, {0, 0, form.width, form.length}};
        names += form.name.size() + 1;
    }
    *pcReturned = static_cast<DWORD>(forms.size());
    return TRUE;
}
