/* The C interface that every archiver library exports, and the result codes
 * they share. Each library exports the five functions under its own names
 * (UnlhaGetVersion, UnLhaGetRunning, Unlha, IshEx, ...). */
#ifndef PELIMOOR_ARCHIVER_API_H
#define PELIMOOR_ARCHIVER_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ARCHIVER_EXPORT __declspec(dllexport)
#define ARCHIVER_CALL __stdcall
#else
#define ARCHIVER_EXPORT __attribute__((visibility("default")))
#define ARCHIVER_CALL
#endif

typedef uint16_t(ARCHIVER_CALL *ArchiverVersionFn)(void);            /* version x 100 */
typedef int32_t(ARCHIVER_CALL *ArchiverBackgroundFn)(int32_t on);   /* the program passes -1 */
typedef int32_t(ARCHIVER_CALL *ArchiverRunningFn)(void);            /* non-zero while extracting */
typedef int32_t(ARCHIVER_CALL *ArchiverCheckFn)(const char *path, int32_t mode); /* 1 accepts */
typedef int32_t(ARCHIVER_CALL *ArchiverExtractFn)(intptr_t owner, const char *cmdLine, char *output,
                                                  uint32_t size);
typedef int32_t(ARCHIVER_CALL *ArchiverExtractNoOwnerFn)(const char *cmdLine, char *output,
                                                         uint32_t size); /* IshEx */

/* Result codes. 1..32767 is the number of entries skipped. */
enum {
    ARC_OK = 0,
    ARC_ERROR_DISK_FULL = 0x8005,      /* 32773: no room on the disk */
    ARC_ERROR_CANNOT_WRITE = 0x8006,   /* 32774: the destination cannot be written */
    ARC_ERROR_ALREADY_RUNNING = 0x801F /* 32799: set by the program when a library is busy */
};

#ifdef __cplusplus
}
#endif

#endif
