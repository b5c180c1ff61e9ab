// The colour management system's side that a printer driver calls: colour profiles opened from
// memory and colour transforms made from them. Handles are the engine's and show in its call log.
#pragma once

#include "gdi/gdi.h"

struct HPROFILE__;
using HPROFILE = HPROFILE__*;
struct HTRANSFORM__;
using HTRANSFORM = HTRANSFORM__*;

// Where a profile comes from.
struct PROFILE {
    DWORD dwType; // PROFILE_FILENAME or PROFILE_MEMBUFFER
    void* pProfileData;
    DWORD cbDataSize;
};
static_assert(sizeof(PROFILE) == 24 && offsetof(PROFILE, pProfileData) == 8 &&
              offsetof(PROFILE, cbDataSize) == 16);
constexpr DWORD PROFILE_FILENAME = 1;
constexpr DWORD PROFILE_MEMBUFFER = 2;
constexpr DWORD PROFILE_READ = 1;
constexpr DWORD PROFILE_READWRITE = 2;
// CreateColorTransformW's modes.
constexpr DWORD PROOF_MODE = 1;
constexpr DWORD NORMAL_MODE = 2;
constexpr DWORD BEST_MODE = 3;
constexpr DWORD ERROR_INVALID_PROFILE = 2011;

// A logical colour space.
struct CIEXYZ {
    LONG ciexyzX; // 2.30 fixed point
    LONG ciexyzY;
    LONG ciexyzZ;
};
struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};
struct LOGCOLORSPACEW {
    DWORD lcsSignature; // LCS_SIGNATURE
    DWORD lcsVersion;
    DWORD lcsSize;
    LONG lcsCSType;
    LONG lcsIntent;
    CIEXYZTRIPLE lcsEndpoints;
    DWORD lcsGammaRed;
    DWORD lcsGammaGreen;
    DWORD lcsGammaBlue;
    WCHAR lcsFilename[MAX_PATH];
};
static_assert(sizeof(CIEXYZTRIPLE) == 36 && sizeof(LOGCOLORSPACEW) == 588);
static_assert(offsetof(LOGCOLORSPACEW, lcsCSType) == 12 && offsetof(LOGCOLORSPACEW, lcsEndpoints) == 20 &&
              offsetof(LOGCOLORSPACEW, lcsGammaRed) == 56 && offsetof(LOGCOLORSPACEW, lcsFilename) == 68);
constexpr DWORD LCS_SIGNATURE = 0x50534F43; // "PSOC"
constexpr LONG LCS_sRGB = 0x73524742;       // "sRGB"

// Opens a profile given in memory (PROFILE_MEMBUFFER; the data is copied) for PROFILE_READ or
// PROFILE_READWRITE with OPEN_EXISTING. Null with ERROR_INVALID_PROFILE when the data is not a
// profile (shorter than its 128-byte header, a header size above the data, no "acsp" signature),
// ERROR_NOT_SUPPORTED for a file name, ERROR_INVALID_PARAMETER for other bad arguments.
GDI_API HPROFILE OpenColorProfileW(PROFILE* pProfile, DWORD dwDesiredAccess, DWORD dwShareMode,
                                   DWORD dwCreationMode);
// Closes a profile; FALSE with ERROR_INVALID_HANDLE for one that is not open (closed already).
GDI_API BOOL CloseColorProfile(HPROFILE hProfile);
// A transform from the logical colour space to the destination profile (and through the target
// profile when one is given). Null with ERROR_INVALID_PARAMETER for a colour space without its
// signature, ERROR_INVALID_HANDLE for a profile that is not open.
GDI_API HTRANSFORM CreateColorTransformW(LOGCOLORSPACEW* pLogColorSpace, HPROFILE hDestProfile,
                                         HPROFILE hTargetProfile, DWORD dwFlags);
// Deletes a transform; FALSE with ERROR_INVALID_HANDLE for one that is not live (deleted already).
GDI_API BOOL DeleteColorTransform(HTRANSFORM hxform);
