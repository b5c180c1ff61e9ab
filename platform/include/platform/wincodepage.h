// Code-page conversions through iconv, with the machine's ANSI code page.
#pragma once

#include "platform/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr LONG STATUS_SUCCESS = 0;
constexpr LONG STATUS_INVALID_PARAMETER = static_cast<LONG>(0xC000000DU);

// The ANSI code page of the machine settings (1252 when unset or not one of these): 1250-1258,
// 874, 932, 936, 949, 950, 65001. CP_OEMCP stands for its OEM partner (437 for 1252, 852 for
// 1250, 866 for 1251, 737, 857, 862, 775 for 1253, 1254, 1255, 1257; the double-byte code
// pages, 874, 1256, 1258 and 65001 are their own partner); those OEM code pages convert too.
PLATFORM_API UINT GetACP();
// The OEM partner of the machine's ANSI code page (the code page CP_OEMCP stands for).
PLATFORM_API UINT GetOEMCP();
// Windows semantics: cbMultiByte / cchWideChar -1 takes the terminated string with its
// terminator; a destination size of 0 answers the size needed; a destination too small fails
// with ERROR_INSUFFICIENT_BUFFER (the destination is left untouched). Bad arguments (unknown
// code page, null source, zero or negative lengths, overlapping buffers) fail with
// ERROR_INVALID_PARAMETER; flags other than MB_PRECOMPOSED / MB_ERR_INVALID_CHARS, resp.
// WC_NO_BEST_FIT_CHARS (WC_ERR_INVALID_CHARS for UTF-8 only), with ERROR_INVALID_FLAGS.
// Undecodable bytes become U+FFFD (or fail with ERROR_NO_UNICODE_TRANSLATION under
// MB_ERR_INVALID_CHARS); a single-byte code page's undefined bytes 0x80-0x9F (1252: 0x81 0x8D
// 0x8F 0x90 0x9D) are the same-valued code points both ways, as on Windows. Characters the
// code page lacks become lpDefaultChar or '?' (no best-fit mapping); for UTF-8, an unpaired
// surrogate becomes U+FFFD (or fails under WC_ERR_INVALID_CHARS), and lpDefaultChar and
// lpUsedDefaultChar must be null.
PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                     LPWSTR lpWideCharStr, int cchWideChar);
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                     BOOL* lpUsedDefaultChar);
// Lead bytes of the double-byte code pages (932: 0x81-0x9F and 0xE0-0xFC; 936, 949, 950:
// 0x81-0xFE); FALSE for every byte of a single-byte code page and of UTF-8. IsDBCSLeadByte asks
// about the machine's ANSI code page; an unknown code page answers FALSE with
// ERROR_INVALID_PARAMETER.
PLATFORM_API BOOL IsDBCSLeadByte(BYTE TestChar);
PLATFORM_API BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
// The ANSI code page conversions of the native layer: sizes are byte counts; they convert at
// most what the destination holds (a double-byte character or a surrogate pair is never split),
// add no terminator that the input does not hold, and report the bytes written (the count
// pointer may be null). Answer STATUS_SUCCESS, or STATUS_INVALID_PARAMETER for a null buffer
// with a non-zero size.
PLATFORM_API LONG RtlMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                         ULONG* BytesInUnicodeString, const char* MultiByteString,
                                         ULONG BytesInMultiByteString);
PLATFORM_API LONG RtlUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                         ULONG* BytesInMultiByteString, LPCWSTR UnicodeString,
                                         ULONG BytesInUnicodeString);

// Character sets of fonts, and the code page of each.
struct FONTSIGNATURE {
    DWORD fsUsb[4];
    DWORD fsCsb[2];
};
struct CHARSETINFO {
    UINT ciCharset;
    UINT ciACP;
    FONTSIGNATURE fs;
};
constexpr DWORD TCI_SRCCHARSET = 1;
constexpr DWORD TCI_SRCCODEPAGE = 2;
// TCI_SRCCODEPAGE: lpSrc holds a code page (the pointer's value); TCI_SRCCHARSET: a character
// set. Fills the record of the pair; FALSE for an unknown one or another flag.
PLATFORM_API BOOL TranslateCharsetInfo(DWORD* lpSrc, CHARSETINFO* lpCs, DWORD dwFlags);
