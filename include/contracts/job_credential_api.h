// The interface of the job-credential library "VELDA64.DLL" as the driver uses it: its two
// exports, the function table of interface version 517, the item numbers and kinds, and the
// results that mean something to the driver. The library is built against this header too.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

// The library's file name in the driver folder and its two exports.
inline constexpr char16_t kJobCredentialLibraryName[] = u"VELDA64.DLL";
inline constexpr char kJobCredentialGetInterfaceExport[] = "JCGetInterface";
inline constexpr char kJobCredentialDisposeInterfaceExport[] = "JCDisposeInterface";

// The one interface version of the table below.
constexpr std::uint16_t kJobCredentialInterfaceVersion = 517;

// Results of the table's operations: 0 success; the buffer is too small (the size needed is
// reported; after a size query this counts as success); no such value (ERROR_INVALID_DATA).
constexpr DWORD kJobCredentialMoreData = 0x20000001;
constexpr DWORD kJobCredentialNoValue = 13;

// Item kinds: a UTF-16 text, or a 32-bit value.
constexpr DWORD kJobCredentialKindText = 1;
constexpr DWORD kJobCredentialKindValue = 4;

// The items. 1-11 are the user's credentials, 256-258 what the driver tells the library about
// itself.
enum JobCredentialItemNumber : DWORD {
    kJcItemUserCode = 1,
    kJcItemOwnerName = 2,
    kJcItemJobPassword = 3,
    kJcItemUserId = 4,
    kJcItemDocumentName = 5,
    kJcItemTelNo = 6,
    kJcItemTelLine = 7,
    kJcItemStoredPassword = 8,
    kJcItemAuthUserName = 9,
    kJcItemAuthPassword = 10,
    kJcItemAuthNetworkKey = 11,
    kJcItemProduct = 256,
    kJcItemDriverVersion = 257,
    kJcItemLanguage = 258,
};

// Bit 0 of an item's state word: the item may be read.
constexpr DWORD kJobCredentialItemReadable = 0x1;

// The query code that answers the connection's flags word.
constexpr DWORD kJobCredentialQueryFlags = 9;

// A connection of the library to one printer; opaque to the driver.
using JobCredentialConnection = HANDLE;

// The function table of interface version 517. Every operation answers 0 for success or an
// error; the table belongs to the library and stays valid until JCDisposeInterface.
struct JobCredentialInterface {
    // Opens the printer of the UTF-16 name: *connection receives the connection.
    DWORD (*open)(LPCWSTR printerName, JobCredentialConnection* connection);
    // Closes a connection.
    DWORD (*close)(JobCredentialConnection connection);
    // Reads an item of a kind into the buffer of size bytes (null with size 0 for a size query);
    // *needed receives the bytes the value takes. kJobCredentialMoreData when it does not fit.
    DWORD(*getItem)
    (JobCredentialConnection connection, DWORD item, DWORD kind, void* buffer, DWORD size, DWORD* needed);
    // Stores an item of a kind from size bytes of data.
    DWORD(*setItem)
    (JobCredentialConnection connection, DWORD item, DWORD kind, const void* data, DWORD size);
    // An action of the library on one item of the connection (item numbers as above; what it
    // does is the library's own).
    DWORD (*itemAction)(JobCredentialConnection connection, DWORD item);
    // Sets the connection's language: code kJobCredentialLanguageCode with a
    // JobCredentialLanguage block.
    DWORD (*setLanguage)(JobCredentialConnection connection, DWORD code, const void* block);
    // Changes the connection's mode with two words (the library's own meaning).
    DWORD (*control)(JobCredentialConnection connection, DWORD first, DWORD second);
    // Answers a query code into the buffer of size bytes; the driver passes 1 and 4 as the
    // kind and element size, and a 32-bit word as the buffer.
    DWORD(*query)
    (JobCredentialConnection connection, DWORD code, DWORD kind, DWORD elementSize, void* buffer, DWORD size,
     DWORD* needed);
    // *state receives the item's state word (kJobCredentialItemReadable).
    DWORD (*itemState)(JobCredentialConnection connection, DWORD item, DWORD* state);
};
static_assert(sizeof(JobCredentialInterface) == 9 * sizeof(void*));

// The block of setLanguage: its size (8), the Windows primary language id and sublanguage id.
constexpr DWORD kJobCredentialLanguageCode = 1;
struct JobCredentialLanguage {
    DWORD size;
    WORD primary;
    WORD sublanguage;
};
static_assert(sizeof(JobCredentialLanguage) == 8);

// The exports: JCGetInterface binds the table of a version (0, with *table set) or refuses it;
// JCDisposeInterface gives the table back.
using JobCredentialGetInterfaceProc = DWORD (*)(std::uint16_t version, JobCredentialInterface** table);
using JobCredentialDisposeInterfaceProc = DWORD (*)(JobCredentialInterface* table);

// The credential transform interface: a second function table that JCGetInterface hands out for
// its own version, through the same out pointer as the table above (the caller converts the
// pointer it receives with reinterpret_cast, and gives it back to JCDisposeInterface the same
// way). What the modes and the parameter code do inside the library is the library's own; the
// driver passes them as they are named here.
constexpr std::uint16_t kCredentialTransformInterfaceVersion = 642;

// The open modes the driver uses: the finishing transform of a transformed password, the
// transform bound to the authentication user name and network key (set with
// kCredentialTransformParameterNames before the transform), and the plain one.
constexpr DWORD kCredentialTransformModeFinish = 1;
constexpr DWORD kCredentialTransformModeBound = 2;
constexpr DWORD kCredentialTransformModePlain = 4;

// SetParameter code of the block of the two UTF-16 texts, user name first.
constexpr DWORD kCredentialTransformParameterNames = 256;
struct CredentialTransformNames {
    LPCWSTR userName;
    LPCWSTR networkKey;
};
static_assert(sizeof(CredentialTransformNames) == 16);

// A transform opened in one mode; opaque to the driver.
using CredentialTransformHandle = HANDLE;

// The function table of the transform interface. Every operation answers 0 for success or an
// error; the table stays valid until JCDisposeInterface.
struct CredentialTransformInterface {
    // Opens a transform in a mode: *handle receives it.
    DWORD (*open)(DWORD mode, CredentialTransformHandle* handle);
    // Closes a transform.
    DWORD (*close)(CredentialTransformHandle handle);
    // Sets a parameter of the transform from size bytes of data.
    DWORD(*setParameter)
    (CredentialTransformHandle handle, DWORD code, const void* data, DWORD size);
    // Transforms inputLength bytes. With a null output only *outputLength is set (the bytes the
    // output takes); else the output is written into outputSize bytes (kJobCredentialMoreData
    // when it does not fit) and *outputLength receives its length.
    DWORD(*transform)
    (CredentialTransformHandle handle, const BYTE* input, DWORD inputLength, BYTE* output, DWORD outputSize,
     DWORD* outputLength);
};
static_assert(sizeof(CredentialTransformInterface) == 4 * sizeof(void*));
