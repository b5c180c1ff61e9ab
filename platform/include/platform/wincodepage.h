// Code-page conversions through iconv, with the machine's ANSI code page.
#pragma once

#include "platform/wintypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;
constexpr DWORD MB_PRECOMPOSED = 0x1;

// The ANSI code page of the machine settings (1252 when unset). Supported: 1250-1258, 874,
// 932, 936, 949, 950, 65001.
PLATFORM_API UINT GetACP();
// Windows semantics: cbMultiByte / cchWideChar -1 takes the terminated string with its
// terminator; a destination size of 0 answers the size needed; a destination too small fails
// with ERROR_INSUFFICIENT_BUFFER. Undecodable bytes become U+FFFD (or fail with
// ERROR_NO_UNICODE_TRANSLATION under MB_ERR_INVALID_CHARS); unmappable characters become '?'.
PLATFORM_API int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                                     LPWSTR lpWideCharStr, int cchWideChar);
PLATFORM_API int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                                     LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                                     BOOL* lpUsedDefaultChar);
// Lead bytes of the double-byte code pages (932, 936, 949, 950); FALSE for every byte of a
// single-byte code page.
PLATFORM_API BOOL IsDBCSLeadByte(BYTE TestChar);
PLATFORM_API BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
// The ANSI code page conversions of the native layer: they convert at most the destination's
// size (a double-byte character is never split) and report the bytes written. Answer 0
// (STATUS_SUCCESS).
PLATFORM_API LONG RtlMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                         ULONG* BytesInUnicodeString, const char* MultiByteString,
                                         ULONG BytesInMultiByteString);
PLATFORM_API LONG RtlUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                         ULONG* BytesInMultiByteString, LPCWSTR UnicodeString,
                                         ULONG BytesInUnicodeString);
