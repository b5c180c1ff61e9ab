/* gryndrv.h: the driver's settings interface for programs (the GRYNDrv calls of PRNDV140).
 *
 * A program reads the interface version that a printer's model supports, agrees on a version,
 * opens a handle on the driver's settings for one printer, asks capability records, reads and
 * changes settings through numbered status records, takes the finished devmode and reads a
 * last-error code. Usual order: GRYNDrvCheckAPIVer, GRYNDrvInit, GRYNDrvEnable, queries and
 * changes, GRYNDrvGetDevmode, GRYNDrvDisable.
 *
 * Threads: the interface version in force and the bitmaps of supported ids belong to the process
 * and are written without a lock; an enable or a version call for one printer changes the limits
 * under which every other handle works. One handle must not be used by two threads at once.
 *
 * Results: a size or a positive answer on success, 0 for "no" or an unsupported capability, -1 on
 * failure with a numeric last-error code kept per handle (from interface version 9 on). Printer
 * names and packet texts are 8-bit strings of the system code page. Every call opens the printer
 * by the handle's name and closes it before it returns.
 *
 * C99 and C++. */
#ifndef GRYN_GRYNDRV_H
#define GRYN_GRYNDRV_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define GRYNDRV_STATIC_ASSERT(condition, name) static_assert(condition, #name)
extern "C" {
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define GRYNDRV_STATIC_ASSERT(condition, name) _Static_assert(condition, #name)
#else
#define GRYNDRV_STATIC_ASSERT(condition, name) typedef char gryndrv_assert_##name[(condition) ? 1 : -1]
#endif

/* A handle on one printer's settings; 0 is no handle. */
typedef uint32_t GRYNDRV_HANDLE;

/* The highest interface version of this header. */
#define GRYNDRV_VERSION_MAX 16

/* Capability ids with a meaning of their own. */
#define GRYNDRV_CAPS_STATUS_BITMAP                                                                           \
    0u /* the bitmap of supported status ids (32 bytes below version 6, else 64) */

/* Request flags of GRYNDrvGetDevmode (the first present decides). */
#define GRYNDRV_DEVMODE_DEFAULTS 0x1
#define GRYNDRV_DEVMODE_NEW 0x2
#define GRYNDRV_DEVMODE_REFRESH 0x4
#define GRYNDRV_DEVMODE_MERGE 0x8 /* GRYNDrvGetDevmodeEx only, as the whole flags value */
/* Modifiers of the defaults and new requests: the device asked quietly (0x10), the notification
 * capabilities read (0x20, version 10 and above), the preset list refreshed (0x40, version 11 on). */
#define GRYNDRV_DEVMODE_DEVICE_QUERY 0x10
#define GRYNDRV_DEVMODE_NOTIFY_CAPS 0x20
#define GRYNDRV_DEVMODE_PRESETS 0x40
/* The devmode that GRYNDrvGetDevmode hands out: public part (220 bytes) and private part. */
#define GRYNDRV_DEVMODE_BYTES 1236

/* Modes of GRYNDrvSetStatus. */
#define GRYNDRV_SET_ACCEPT_NEWER                                                                             \
    0 /* a packet newer than the driver's is taken; the answer is the driver's version */
#define GRYNDRV_SET_REFUSE_NEWER                                                                             \
    2 /* a packet newer than the driver's is refused with the driver's version                               \
       */

/* Last-error codes (GRYNDrvGetLastError). */
#define GRYNDRV_ERROR_NONE 0
#define GRYNDRV_ERROR_REQUEST_FLAG 1   /* no known request flag */
#define GRYNDRV_ERROR_NOT_SUPPORTED 2  /* the id is not supported at the version in force */
#define GRYNDRV_ERROR_NO_POINTER 5     /* a required pointer is missing */
#define GRYNDRV_ERROR_PACKET_VERSION 6 /* the packet version is refused */
#define GRYNDRV_ERROR_REFUSED 7        /* the rules disable or hide the setting, or the values are refused */
#define GRYNDRV_ERROR_FONT 8           /* a font named in the packet is not installed */
#define GRYNDRV_ERROR_STAMP 9          /* the interface's own stamp does not exist */
#define GRYNDRV_ERROR_FILE 10          /* a settings, image or overlay file is missing or unusable */
#define GRYNDRV_ERROR_TEXT 11          /* a text of the packet is not acceptable */
#define GRYNDRV_ERROR_NOT_ADMINISTRATOR 14
#define GRYNDRV_ERROR_RECALCULATION 15
#define GRYNDRV_ERROR_INTERNAL 100
#define GRYNDRV_ERROR_DEVICE_QUERY 200 /* 200 to 202: the device query failed */
#define GRYNDRV_ERROR_USER_MACRO 1000
#define GRYNDRV_ERROR_SETTINGS_FILE 1001
#define GRYNDRV_ERROR_TERMINAL_SERVER 1002

#pragma pack(push, 1)

/* What a program tells GRYNDrvInit. */
typedef struct GRYNDrvCallerInfo {
    uint32_t reserved;     /* not read */
    int32_t callerVersion; /* the highest interface version the program was built for */
} GRYNDrvCallerInfo;

/* The start of every status packet; the record's fields follow from offset 4 (little-endian;
 * texts NUL-terminated in fixed slots). */
typedef struct GRYNDrvStatusPacket {
    uint32_t version; /* set: the layout the caller filled; get: written by the driver */
    uint8_t fields[1];
} GRYNDrvStatusPacket;

#pragma pack(pop)

GRYNDRV_STATIC_ASSERT(sizeof(GRYNDrvCallerInfo) == 8, caller_info_size);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCallerInfo, reserved) == 0, caller_info_reserved);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvCallerInfo, callerVersion) == 4, caller_info_version);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvStatusPacket, version) == 0, packet_version);
GRYNDRV_STATIC_ASSERT(offsetof(GRYNDrvStatusPacket, fields) == 4, packet_fields);

/* The model's interface version for the printer: 1 to 16; 3 when the model names none; 0 for a
 * null, empty or too long name (at most 255 characters). Versions up to 3 are put in force. */
int32_t GRYNDrvCheckAPIVer(const char* printerName);
/* Agrees on a version: the model's, lowered to the caller's when that is smaller (info may be null:
 * no limit). 1; 0 and nothing changed when value is 0. */
int32_t GRYNDrvInit(uint32_t value, const GRYNDrvCallerInfo* info);
/* A new handle on the printer's settings (the name at most 259 characters), or 0. */
GRYNDRV_HANDLE GRYNDrvEnable(const char* printerName);
/* Closes the handle; a handle that is not open is left alone. Always 1. */
int32_t GRYNDrvDisable(GRYNDRV_HANDLE handle);
/* The devmode of the handle's settings (GRYNDRV_DEVMODE_BYTES) into out when given; its size, or -1. */
int32_t GRYNDrvGetDevmode(GRYNDRV_HANDLE handle, int32_t flags, void* out);
/* GRYNDrvGetDevmode, or with GRYNDRV_DEVMODE_MERGE the caller's devmode merged first (it must carry
 * a known public size, a private part of at most 1016 bytes and the driver's signature); size or -1. */
int32_t GRYNDrvGetDevmodeEx(GRYNDRV_HANDLE handle, int32_t flags, void* out, const void* devmode);
/* A capability record (its layout per id) into buffer when given: the record's answer; for id 0 the
 * length of the supported-status bitmap; 0 for an unsupported id; -1 for a handle that is not open. */
int32_t GRYNDrvGetCaps(GRYNDRV_HANDLE handle, uint32_t id, void* buffer);
/* Sets a status record from the packet; changed (32 or 64 bytes, may be null) receives the other
 * statuses that changed. 0, the driver's packet version (the caller's was newer), or -1. */
int32_t GRYNDrvSetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint8_t* changed, int32_t mode);
/* Fills the packet with a status record in the caller's packet version (0: the driver's); the
 * packet size, or -1. A null packet asks the size only. */
int32_t GRYNDrvGetStatus(GRYNDRV_HANDLE handle, uint32_t id, void* packet, uint32_t version);
/* Keeps a copy of the handle's settings; 1, or 0. */
int32_t GRYNDrvSaveQualityData(GRYNDRV_HANDLE handle);
/* Brings the quality settings of the kept copy back; 1, or 0. */
int32_t GRYNDrvRestoreQualityData(GRYNDRV_HANDLE handle);
/* The handle's last-error code; -1 for a handle that is not open or below version 9. */
int32_t GRYNDrvGetLastError(GRYNDRV_HANDLE handle);

/* The calls' types, for a program that loads the library by name and finds them by name. */
typedef int32_t (*GRYNDrvCheckAPIVerFn)(const char*);
typedef int32_t (*GRYNDrvInitFn)(uint32_t, const GRYNDrvCallerInfo*);
typedef GRYNDRV_HANDLE (*GRYNDrvEnableFn)(const char*);
typedef int32_t (*GRYNDrvDisableFn)(GRYNDRV_HANDLE);
typedef int32_t (*GRYNDrvGetDevmodeFn)(GRYNDRV_HANDLE, int32_t, void*);
typedef int32_t (*GRYNDrvGetDevmodeExFn)(GRYNDRV_HANDLE, int32_t, void*, const void*);
typedef int32_t (*GRYNDrvGetCapsFn)(GRYNDRV_HANDLE, uint32_t, void*);
typedef int32_t (*GRYNDrvSetStatusFn)(GRYNDRV_HANDLE, uint32_t, void*, uint8_t*, int32_t);
typedef int32_t (*GRYNDrvGetStatusFn)(GRYNDRV_HANDLE, uint32_t, void*, uint32_t);
typedef int32_t (*GRYNDrvQualityDataFn)(GRYNDRV_HANDLE);
typedef int32_t (*GRYNDrvGetLastErrorFn)(GRYNDRV_HANDLE);

#ifdef __cplusplus
}
#endif

#endif /* GRYN_GRYNDRV_H */
