/* An example program of the driver's settings interface: it loads the settings library by name,
 * agrees on an interface version, opens a handle on a printer and reads what the driver offers:
 * the supported status records, a status record, the last error and the devmode.
 *
 * usage: gryndrv_client PRINTER   (with the machine named by GRYN_MACHINE) */
#include "gryn/gryndrv.h"

#include <stdio.h>
#include <string.h>

/* The module calls of the platform this program runs on (a library's attach runs when a program
 * loads it by name). */
void* LoadLibraryA(const char* name);
int FreeLibrary(void* module);
void* GetProcAddress(void* module, const char* name);

#define DRIVER_LIBRARY "C:\\Windows\\system32\\spool\\drivers\\x64\\3\\PRNDV140.DLL"

struct Calls {
    GRYNDrvCheckAPIVerFn checkApiVer;
    GRYNDrvInitFn init;
    GRYNDrvEnableFn enable;
    GRYNDrvDisableFn disable;
    GRYNDrvGetCapsFn getCaps;
    GRYNDrvGetStatusFn getStatus;
    GRYNDrvGetDevmodeFn getDevmode;
    GRYNDrvGetLastErrorFn getLastError;
};

/* Finds every call; 0 when one is missing. */
static int FindCalls(void* library, struct Calls* calls) {
    void* found[8];
    static const char* const names[8] = {"GRYNDrvCheckAPIVer", "GRYNDrvInit",      "GRYNDrvEnable",
                                         "GRYNDrvDisable",     "GRYNDrvGetCaps",   "GRYNDrvGetStatus",
                                         "GRYNDrvGetDevmode",  "GRYNDrvGetLastError"};
    int i;
    for (i = 0; i < 8; ++i) {
        found[i] = GetProcAddress(library, names[i]);
        if (!found[i]) {
            fprintf(stderr, "gryndrv_client: the library lacks %s\n", names[i]);
            return 0;
        }
    }
    memcpy(&calls->checkApiVer, &found[0], sizeof(void*));
    memcpy(&calls->init, &found[1], sizeof(void*));
    memcpy(&calls->enable, &found[2], sizeof(void*));
    memcpy(&calls->disable, &found[3], sizeof(void*));
    memcpy(&calls->getCaps, &found[4], sizeof(void*));
    memcpy(&calls->getStatus, &found[5], sizeof(void*));
    memcpy(&calls->getDevmode, &found[6], sizeof(void*));
    memcpy(&calls->getLastError, &found[7], sizeof(void*));
    return 1;
}

/* Prints the ids whose bit the bitmap sets (id n: bit 0x80 >> ((n - 1) % 8) of byte (n - 1) / 8). */
static void PrintBitmap(const uint8_t* bitmap, int32_t bytes) {
    int32_t id;
    int count = 0;
    printf("supported status records:");
    for (id = 1; id <= bytes * 8; ++id) {
        if (bitmap[(id - 1) / 8] & (0x80 >> ((id - 1) % 8))) {
            printf(" %d", (int)id);
            ++count;
        }
    }
    printf("%s\n", count ? "" : " none");
}

static int Run(const struct Calls* calls, const char* printer) {
    GRYNDrvCallerInfo info;
    GRYNDRV_HANDLE handle;
    uint8_t bitmap[64];
    uint8_t packet[256];
    int32_t bytes;
    int32_t answer;

    printf("model interface version: %d\n", (int)calls->checkApiVer(printer));
    info.reserved = 0;
    info.callerVersion = GRYNDRV_VERSION_MAX;
    if (!calls->init(1, &info)) {
        fprintf(stderr, "gryndrv_client: GRYNDrvInit refused\n");
        return 1;
    }
    handle = calls->enable(printer);
    if (!handle) {
        fprintf(stderr, "gryndrv_client: no handle for the printer \"%s\"\n", printer);
        return 1;
    }
    bytes = calls->getCaps(handle, GRYNDRV_CAPS_STATUS_BITMAP, bitmap);
    printf("status bitmap: %d bytes\n", (int)bytes);
    if (bytes > 0 && bytes <= (int32_t)sizeof bitmap) {
        PrintBitmap(bitmap, bytes);
    }
    memset(packet, 0, sizeof packet);
    answer = calls->getStatus(handle, 1, packet, 0);
    printf("status 1: %d, last error %d\n", (int)answer, (int)calls->getLastError(handle));
    printf("devmode: %d bytes\n", (int)calls->getDevmode(handle, GRYNDRV_DEVMODE_REFRESH, NULL));
    calls->disable(handle);
    return 0;
}

int main(int argc, char** argv) {
    struct Calls calls;
    void* library;
    int status;
    if (argc != 2) {
        fprintf(stderr, "usage: gryndrv_client PRINTER\n");
        return 2;
    }
    library = LoadLibraryA(DRIVER_LIBRARY);
    if (!library) {
        fprintf(stderr, "gryndrv_client: cannot load %s\n", DRIVER_LIBRARY);
        return 1;
    }
    status = FindCalls(library, &calls) ? Run(&calls, argv[1]) : 1;
    FreeLibrary(library);
    return status;
}
