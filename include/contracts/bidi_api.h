// The interface of the bidirectional-communication library "pv4man64.dll": the table of
// operations that its initializer fills, as the device query calls them. The library is outside
// the driver; everything it answers is untrusted (sizes, counts, texts).
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// Opens the printer by name: TRUE and *ok non-zero when open, with *handle to pass on.
using BidiOpenFn = BOOL (*)(LPCWSTR printerName, HANDLE* handle, DWORD* ok);
// Closes the printer and everything opened through its handle (queries, channels).
using BidiCloseFn = BOOL (*)(HANDLE handle);
// Opens a schema query in a mode: TRUE with *query set (failure with last error 102 also leaves
// a usable *query). spare receives nothing the driver reads.
using BidiOpenQueryFn = BOOL (*)(HANDLE handle, HANDLE* query, DWORD mode, std::uint64_t* spare);
// Opens an item channel of a kind (15): TRUE with *channel set, as BidiOpenQuery.
using BidiOpenChannelFn = BOOL (*)(HANDLE handle, HANDLE* channel, WORD kind, DWORD one);
// The device's model name into buffer (units UTF-16 units): TRUE when delivered.
using BidiGetModelNameFn = BOOL (*)(HANDLE handle, DWORD reserved, LPWSTR buffer, DWORD units);
// A schema: with no buffer, the byte count needed (also in *bytes); with a buffer of size bytes,
// the number of 32-bit entries delivered (*bytes: the bytes written), -1 on failure.
using BidiGetSchemaFn = INT (*)(HANDLE query, DWORD schema, void* buffer, DWORD size, DWORD* bytes);
// An item of a channel: TRUE when delivered into the buffer of size bytes (*bytes: its byte
// count). With no buffer the byte count is reported, also when the call fails with last error 5.
using BidiGetItemFn = BOOL (*)(HANDLE channel, WORD kind, DWORD item, void* buffer, DWORD size, DWORD* bytes);

// The table: a header word the driver does not read, then the entry points in slot order.
struct BidiApiTable {
    std::uint64_t header;
    BidiOpenFn open;                 // slot 1
    BidiCloseFn close;               // slot 2
    BidiOpenQueryFn openQuery;       // slot 3
    BidiOpenChannelFn openChannel;   // slot 4
    BidiGetModelNameFn getModelName; // slot 5
    void* unused6;                   // slot 6
    BidiGetSchemaFn getSchema;       // slot 7
    BidiGetItemFn getItem;           // slot 8
};
static_assert(sizeof(BidiApiTable) == 72);

// The library's initializer ("KesmoInitializeBidiApiV2W"): fills the table; TRUE on success.
using KesmoInitializeBidiApiFn = BOOL (*)(BidiApiTable* table);

// The library's file names, and the name of its initializer.
inline constexpr WCHAR kBidiLibraryName[] = u"pv4man64.dll";
inline constexpr WCHAR kBidiLibraryName9x[] = u"pvoman32.dll";
inline constexpr char kBidiInitializerName[] = "KesmoInitializeBidiApiV2W";

// Schemas, channel kind and items the driver reads.
constexpr DWORD kSchemaTrays = 1;
constexpr DWORD kSchemaOptions = 2;
constexpr DWORD kSchemaSystemVersion = 8;
constexpr DWORD kSchemaMemory = 11;
constexpr DWORD kSchemaTrayPapers = 20;
constexpr DWORD kSchemaTrayMedia = 21;
constexpr DWORD kSchemaTrayAttributes = 23;
constexpr DWORD kSchemaCustomMediaCount = 80;
constexpr DWORD kSchemaCustomMediaCodes = 81;
constexpr DWORD kSchemaCustomMediaNames = 82;
constexpr DWORD kSchemaCustomMediaCharSets = 83;
constexpr WORD kBidiChannelKind = 15;
constexpr DWORD kItemEmulationVersion = 2;
constexpr DWORD kItemMemoryType = 258;
constexpr DWORD kItemOther = 259;
// Query modes: version information only, everything, and the custom media addition.
constexpr DWORD kQueryModeVersions = 0x104;
constexpr DWORD kQueryModeFull = 0x2011C;
constexpr DWORD kQueryModeCustomMedia = 0x2000000;
// Last errors of the library: access refused (5) and "already open" (102), which the driver
// treats as success of BidiOpenQuery and BidiOpenChannel.
constexpr DWORD kBidiErrorAccess = 5;
constexpr DWORD kBidiErrorAlreadyOpen = 102;
