// The escapes of the rendering library (DrvEscape): the standard queries, passthrough, the job
// texts and settings that programs set or read back, the settings INI path, the version texts,
// and the process-wide table of localized texts that the user-interface library hands over at
// the start of each document.
#pragma once

#include "contracts/escape_string_table.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>

namespace gryn::render {

struct RenderPdev;
struct OutputStream;

// Escape codes.
inline constexpr ULONG kEscQuerySupport = 8;
inline constexpr ULONG kEscSetCopyCount = 17;
inline constexpr ULONG kEscPassthrough = 19;
inline constexpr ULONG kEscGetTechnology = 20;
inline constexpr ULONG kEscGetDeviceUnits = 42;
inline constexpr ULONG kEscUserCode = 111;
inline constexpr ULONG kEscOwnerName = 112;
inline constexpr ULONG kEscJobPassword = 113;
inline constexpr ULONG kEscUserId = 114;
inline constexpr ULONG kEscDocumentName = 115;
inline constexpr ULONG kEscTelNo = 116;
inline constexpr ULONG kEscTelLine = 117;
inline constexpr ULONG kEscStoredPassword = 118;
inline constexpr ULONG kEscGetDefaultSource = 119;
inline constexpr ULONG kEscGetPrintMethod = 120;
inline constexpr ULONG kEscSettingsIniPath = 121;
inline constexpr ULONG kEscStringTable = kEscapeStringTableCode;
inline constexpr ULONG kEscAuthUserName = 123;
inline constexpr ULONG kEscAuthNetworkKey = 124;
inline constexpr ULONG kEscAuthPassword = 125;
inline constexpr ULONG kEscGetApiUseFlag = 126;
inline constexpr ULONG kEscCoreVersion = 140;
inline constexpr ULONG kEscSpoolLibraryName = 141;

// The largest copy count; QUERYESCSUPPORT of SETCOPYCOUNT answers it.
inline constexpr ULONG kGrMaxCopies = 999;
// The answer of a failed escape (SETCOPYCOUNT without input, a failed passthrough write).
inline constexpr ULONG kGrEscapeError = 0xFFFFFFFF;

// --- The table of localized texts.

// The process-wide table: three texts and the end row (key 0).
inline constexpr std::size_t kEscapeTextRows = 3;
struct EscapeStringTable {
    EscapeStringRow rows[kEscapeTextRows + 1];
};
// The bytes an escape 122 reads: the three rows before the end row.
inline constexpr std::size_t kEscapeStringInputBytes = kEscapeTextRows * sizeof(EscapeStringRow);

// Copies the texts of the input rows (inputBytes bytes, packed rows) into the own table's rows by
// position; keys and string ids of the input are not compared. All or nothing: 1 when the input
// holds a row for every own row before the end row and every such text ends within its row; else
// 0 and the own table as it was.
int GrCopyEscapeStringTable(EscapeStringTable& own, const void* input, std::size_t inputBytes);
// The process-wide table, copied under its lock.
EscapeStringTable GrEscapeStringSnapshot();
// Escape 122 on the process-wide table (under its lock); the answer of GrCopyEscapeStringTable.
int GrSetProcessEscapeStrings(const void* input, std::size_t inputBytes);
// Replaces the text of the process-wide row with the key (a text loaded for a job-text item); no
// row with the key: nothing. The text is cut to the row.
void GrStoreEscapeString(std::uint16_t key, LPCWSTR text);
// The process-wide table as it is at load (empty texts).
void GrResetEscapeStrings();

// --- Escapes.

// 1 for the codes the library answers (19 only in passthrough mode), else 0.
ULONG GrIsEscapeSupported(const RenderPdev* pdev, ULONG code);
// Flushes the collected records, then writes the bytes as they are. Non-zero on success.
int GrPassthrough(OutputStream* stream, const BYTE* bytes, std::size_t count);
// The body of DrvEscape for a checked device state. Every code checks the caller's sizes before it
// reads or writes: an input or output too small for the code answers 0 (SETCOPYCOUNT -1) and
// changes nothing.
ULONG GrEscape(RenderPdev* pdev, ULONG code, ULONG inputBytes, const void* input, ULONG outputBytes,
               void* output);

} // namespace gryn::render
