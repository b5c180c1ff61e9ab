// The spooler's forms as the job check and the sheets use them: the forms database of a printer,
// the form a devmode describes, and whether a form fits one of the model's papers.
#pragma once

#include "platform/winspool.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

struct SettingsContext;

namespace gryn::ui {

// A form record: the spooler's record, and the name its pName points at.
inline constexpr std::size_t kFormNameChars = 64;
struct FormRecord {
    FORM_INFO_1W info;
    WCHAR name[kFormNameChars];
};

// The forms of the printer (EnumFormsW level 1) in a block the caller frees with delete[]; the
// number of forms in *count. Null (count 0) when the spooler fails or memory is short.
BYTE* EnumFormsOfPrinter(HANDLE printer, DWORD* count);

// Answers of FindFormOfDevmode.
inline constexpr int kFormFound = 0;
inline constexpr int kFormCustomSize = 1;
inline constexpr int kFormNothingToMatch = 2;
// Finds the form the devmode describes, first rule that applies: its paper width and length (both
// given and above 0) within a millimetre of a form's (else a custom record of that size, answer
// kFormCustomSize); its paper size as a position in the database (1 the first); its form name,
// compared exactly. A form found is copied into *form and written back into the devmode (paper
// width and length, the position as dmPaperSize, DM_FORMNAME and the name cut to 31 characters).
// kFormNothingToMatch without forms or without a match. form->info.pName points at form->name
// on every answer (a name longer than the record holds is cut).
int FindFormOfDevmode(HANDLE printer, DEVMODEW* devmode, FormRecord* form);

// 1 when the form fits the model: a form without the built-in bit (the user's) always; with
// printerForms set, a built-in form that is also a printer form never; otherwise a form within a thousandth
// of a millimetre of a model paper, or that some model paper can hold. 0 when the model has no paper list.
// The second argument is not used.
int MatchModelPaper(const FORM_INFO_1W* form, void* unused, int printerForms, SettingsContext* context);

// A length in thousandths of a millimetre as a devmode keeps it: tenths of a millimetre within a
// signed 16-bit number (a longer length is clamped to 32767, a negative one to 0).
std::int16_t ClampToDevmodeTenths(LONG thousandths);

} // namespace gryn::ui
