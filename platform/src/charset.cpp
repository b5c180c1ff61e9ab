// Character sets of fonts and their ANSI code pages.
#include "platform/wincodepage.h"

#include "platform/winbase.h"

namespace {
struct CharsetRow {
    UINT charset;
    UINT codePage;
    DWORD codePageBit; // bit of fsCsb[0]
};
constexpr CharsetRow kCharsets[] = {
    {0, 1252, 0x1},      {238, 1250, 0x2},     {204, 1251, 0x4},      {161, 1253, 0x8},
    {162, 1254, 0x10},   {177, 1255, 0x20},    {178, 1256, 0x40},     {186, 1257, 0x80},
    {163, 1258, 0x100},  {222, 874, 0x10000},  {128, 932, 0x20000},   {134, 936, 0x40000},
    {129, 949, 0x80000}, {136, 950, 0x100000}, {130, 1361, 0x200000},
};
} // namespace

PLATFORM_API BOOL TranslateCharsetInfo(DWORD* lpSrc, CHARSETINFO* lpCs, DWORD dwFlags) {
    if (!lpCs || (dwFlags != TCI_SRCCODEPAGE && dwFlags != TCI_SRCCHARSET)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The source is passed in the pointer's value, as the callers do.
    auto source = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpSrc));
    for (const auto& row : kCharsets) {
        if ((dwFlags == TCI_SRCCODEPAGE ? row.codePage : row.charset) == source) {
            *lpCs = CHARSETINFO{row.charset, row.codePage, FONTSIGNATURE{{0, 0, 0, 0}, {row.codePageBit, 0}}};
            return TRUE;
        }
    }
    return FALSE;
}
