// UTF-16 text helpers: case folding and copies into callers' buffers.
#include "wide.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace gryn::platform {

std::u16string_view View(LPCWSTR s) {
    return s ? std::u16string_view(s) : std::u16string_view();
}

namespace {
locale_t Utf8Locale() {
    // Created once, on first use, and kept for the life of the process. When it can't be created
    // the result is null, and characters beyond ASCII then fold to themselves.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}
} // namespace

char16_t FoldCaseBeyondAscii(char16_t c) {
    if (c < 0x80) {
        return FoldCase(c);
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
        return c;
    }
    locale_t loc = Utf8Locale();
    if (!loc) {
        return c;
    }
    wint_t up = towupper_l(static_cast<wint_t>(c), loc);
    // An upper-case form that doesn't fit one UTF-16 unit is dropped in favour of c, so folding
    // never changes a string's length.
    return up <= 0xFFFF ? static_cast<char16_t>(up) : c;
}

// Orders by folded code units, and a prefix sorts first: "AB" against "abc" gives -1.
int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char16_t x = FoldCase(a[i]);
        char16_t y = FoldCase(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

bool EqualNoCaseUtf8(std::string_view a, std::string_view b) {
    // Converting first lets letters beyond ASCII fold as well.
    return EqualNoCase(FromUtf8(a), FromUtf8(b));
}

bool CopyOut(std::u16string_view s, LPWSTR dst, size_t cap) {
    // cap includes the terminator: three characters need a cap of 4.
    if (!dst || s.size() + 1 > cap) {
        return false;
    }
    s.copy(dst, s.size());
    dst[s.size()] = 0;
    return true;
}

} // namespace gryn::platform
