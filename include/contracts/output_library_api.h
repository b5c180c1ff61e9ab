// The output libraries of the rendering library: the spool library's exports and the interface an
// output-filter plug-in serves. Shared by the rendering library and the stand-ins.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>

// --- The spool library.

inline constexpr char kSplStartDocExName[] = "DrvSplStartDocEx";
inline constexpr char kSplStartDocName[] = "DrvSplStartDoc";
inline constexpr char kSplStartPageName[] = "DrvSplStartPage";
inline constexpr char kSplWritePrinterName[] = "DrvSplWritePrinter";
inline constexpr char kSplEndPageName[] = "DrvSplEndPage";
inline constexpr char kSplEndDocName[] = "DrvSplEndDoc";
inline constexpr char kSplCloseName[] = "DrvSplClose";

// DrvSplStartDocEx and DrvSplStartDoc: (printer handle, job id) -> the job handle of the document.
using SplStartDocProc = void* (*)(HANDLE printer, DWORD jobId);
// DrvSplWritePrinter: (job handle, bytes, count, written count) -> non-zero with *written = count
// when every byte went.
using SplWritePrinterProc = BOOL (*)(void* job, const void* bytes, DWORD count, DWORD* written);
// DrvSplStartPage, DrvSplEndPage, DrvSplEndDoc, DrvSplClose: (job handle); the answer is not used.
using SplJobProc = BOOL (*)(void* job);

// --- Output-filter plug-ins.

inline constexpr char kFilterGetInterfaceName[] = "IGRYNGetInterface";
inline constexpr char kFilterDisposeInterfaceName[] = "IGRYNDisposeInterface";
// The one interface version the rendering library asks for.
inline constexpr DWORD kFilterInterfaceVersion = 256;

// The interface of a filter plug-in: a packed record whose head word the plug-in keeps for
// itself; the operations follow without padding. The first filter of a chain gets the chain (the
// 8-bit library paths of every filter after it and the spool library, ending in a null entry, its
// own path first) at Open and passes the job on along it.
#pragma pack(push, 1)
struct FilterPluginInterface {
    DWORD head;
    // (address of the job handle, the chain) -> non-zero with the job handle set.
    BOOL (*Open)(void** job, char** chain);
    BOOL (*Close)(void* job);
    BOOL (*StartDoc)(void* job, HANDLE printer, DWORD jobId);
    BOOL (*EndDoc)(void* job);
    BOOL (*StartPage)(void* job);
    // Non-zero when the page went on.
    BOOL (*EndPage)(void* job);
    // As DrvSplWritePrinter.
    BOOL (*Write)(void* job, const void* bytes, DWORD count, DWORD* written);
};
#pragma pack(pop)
static_assert(offsetof(FilterPluginInterface, Open) == 4);
static_assert(offsetof(FilterPluginInterface, Write) == 52);
static_assert(sizeof(FilterPluginInterface) == 60);

// IGRYNGetInterface: (version, address of the interface pointer) -> non-zero with it set.
using FilterGetInterfaceProc = BOOL (*)(DWORD version, FilterPluginInterface** iface);
// IGRYNDisposeInterface: takes back the interface.
using FilterDisposeInterfaceProc = void (*)(FilterPluginInterface* iface);
