// The spooler's forms as the job check and the sheets use them.
#include "sheets/forms.h"

#include "platform/winbase.h"
#include "settings/engine/ui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace gryn::ui {
namespace {

// dmFormName holds 31 characters and its terminator.
constexpr std::size_t kDevmodeFormNameChars = 32;
// Sizes within this many thousandths of a millimetre (one millimetre) are the same form.
constexpr LONG kFormTolerance = 1000;

// Copies the text into the buffer of capacity characters, cut to capacity - 1 and terminated.
void CopyCut(WCHAR* buffer, std::size_t capacity, LPCWSTR text) {
    // A null text leaves n at 0, so the whole buffer becomes zeros, an empty name.
    std::size_t n = 0;
    if (text) {
        while (n + 1 < capacity && text[n] != 0) {
            buffer[n] = text[n];
            ++n;
        }
    }
    // The copy stops at capacity - 1, so at least one zero is written here: a 40-character name in
    // a 32-character buffer keeps 31 characters and index 31 ends it.
    std::fill(buffer + n, buffer + capacity, WCHAR{0});
}

// b is a fixed field that may lack a terminator, so it is read within bChars only and counts as
// different when none is found there. A shorter a ends the loop at its own terminator.
bool SameName(LPCWSTR a, const WCHAR* b, std::size_t bChars) {
    if (!a) {
        return false;
    }
    std::size_t i = 0;
    for (; i < bChars && b[i] != 0; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return i < bChars && a[i] == 0;
}

} // namespace

// The division drops the remainder before the clamp: 215960 gives 2159, while 5000000 gives 50000
// and is cut to 32767.
std::int16_t ClampToDevmodeTenths(LONG thousandths) {
    const LONG tenths = thousandths / 100;
    return static_cast<std::int16_t>(std::clamp<LONG>(tenths, 0, 32767));
}

BYTE* EnumFormsOfPrinter(HANDLE printer, DWORD* count) {
    if (count) {
        *count = 0;
    }
    DWORD needed = 0;
    DWORD returned = 0;
    // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER and leave the byte count
    // in needed; a success without a buffer means there is nothing to list.
    if (EnumFormsW(printer, 1, nullptr, 0, &needed, &returned) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) {
        return nullptr;
    }
    BYTE* block = new (std::nothrow) BYTE[needed]();
    if (!block) {
        return nullptr;
    }
    // The records' pName pointers lead into this same block, so the names last only until the
    // caller frees it.
    if (!EnumFormsW(printer, 1, block, needed, &needed, &returned)) {
        delete[] block;
        return nullptr;
    }
    if (count) {
        *count = returned;
    }
    return block;
}

int FindFormOfDevmode(HANDLE printer, DEVMODEW* devmode, FormRecord* form) {
    // The record points at its own name buffer, so a FormRecord copied by value would still point
    // into the original.
    if (form) {
        std::memset(form, 0, sizeof *form);
        form->info.pName = form->name;
    }
    if (!devmode || !form) {
        return kFormNothingToMatch;
    }
    DWORD count = 0;
    BYTE* block = EnumFormsOfPrinter(printer, &count);
    if (!block || count == 0) {
        delete[] block;
        return kFormNothingToMatch;
    }
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(block);
    DWORD match = count; // none
    const DWORD fields = devmode->dmFields;
    // Two sides above 0 settle the search: dmPaperSize and dmFormName are then ignored, even when
    // no form has that size. A zero side falls through to the next rule.
    if ((fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) && devmode->u1.s1.dmPaperLength > 0 &&
        devmode->u1.s1.dmPaperWidth > 0) {
        // Tenths times 100 give the forms' unit: 2100 becomes 210000, and a form 209500 wide is
        // 500 off and passes. The first form within tolerance wins, not the nearest.
        const LONG width = static_cast<LONG>(devmode->u1.s1.dmPaperWidth) * 100;
        const LONG length = static_cast<LONG>(devmode->u1.s1.dmPaperLength) * 100;
        for (DWORD i = 0; i < count && match == count; ++i) {
            if (std::abs(forms[i].Size.cx - width) <= kFormTolerance &&
                std::abs(forms[i].Size.cy - length) <= kFormTolerance) {
                match = i;
            }
        }
        // On this answer the devmode stays as it came and the name stays empty.
        if (match == count) {
            form->info.Flags = FORM_USER;
            form->info.Size = {width, length};
            form->info.ImageableArea = {0, 0, width, length};
            delete[] block;
            return kFormCustomSize;
        }
    } else if (fields & DM_PAPERSIZE) {
        // Position 9 is index 8. A position out of range ends without a match; the form name is
        // not tried instead.
        if (devmode->u1.s1.dmPaperSize >= 1 && static_cast<DWORD>(devmode->u1.s1.dmPaperSize) <= count) {
            match = static_cast<DWORD>(devmode->u1.s1.dmPaperSize) - 1;
        }
    } else if (fields & DM_FORMNAME) {
        for (DWORD i = 0; i < count && match == count; ++i) {
            if (SameName(forms[i].pName, devmode->dmFormName, kDevmodeFormNameChars)) {
                match = i;
            }
        }
    }
    if (match == count) {
        delete[] block;
        return kFormNothingToMatch;
    }
    const FORM_INFO_1W& found = forms[match];
    // Copied member by member: assigning the whole record would point pName into the block freed
    // below.
    form->info.Flags = found.Flags;
    form->info.Size = found.Size;
    form->info.ImageableArea = found.ImageableArea;
    CopyCut(form->name, kFormNameChars, found.pName);
    devmode->u1.s1.dmPaperWidth = ClampToDevmodeTenths(found.Size.cx);
    devmode->u1.s1.dmPaperLength = ClampToDevmodeTenths(found.Size.cy);
    devmode->u1.s1.dmPaperSize = static_cast<std::int16_t>(std::min<DWORD>(match + 1, 32767));
    devmode->dmFields |= DM_FORMNAME;
    // A name longer than the devmode holds keeps its first 31 characters.
    CopyCut(devmode->dmFormName, kDevmodeFormNameChars, found.pName);
    delete[] block;
    return kFormFound;
}

int MatchModelPaper(const FORM_INFO_1W* form, void*, int printerForms, SettingsContext* context) {
    if (!form) {
        return 0;
    }
    // A form that is not built in is the user's (a printer form without the built-in bit too), and
    // the user's forms always fit.
    if ((form->Flags & FORM_BUILTIN) == 0) {
        return 1;
    }
    if (printerForms && (form->Flags & FORM_PRINTER)) {
        return 0;
    }
    std::vector<EnginePaperSize> papers;
    if (!ContextModelPapers(context, &papers)) {
        return 0;
    }
    bool holds = false;
    for (const EnginePaperSize& paper : papers) {
        const long long dw = static_cast<long long>(paper.width) * 100 - form->Size.cx;
        const long long dl = static_cast<long long>(paper.length) * 100 - form->Size.cy;
        if (dw >= -1 && dw <= 1 && dl >= -1 && dl <= 1) {
            return 1;
        }
        // One paper must cover both sides, without turning: a form of 297000 x 210000 is not held
        // by a paper of 2100 x 2970.
        holds = holds || (dw >= 0 && dl >= 0);
    }
    return holds ? 1 : 0;
}

} // namespace gryn::ui
