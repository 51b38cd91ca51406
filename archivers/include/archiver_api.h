/* The C interface that every archiver library exports, and the result codes
 * they share. Each library exports its functions under its own names
 * (UnlhaGetVersion, UnLhaGetRunning, Unlha, IshEx, ...), listed once in
 * archiver_exports.h. */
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

typedef uint16_t(ARCHIVER_CALL *ArchiverVersionFn)(void);         /* version x 100 */
typedef int32_t(ARCHIVER_CALL *ArchiverBackgroundFn)(int32_t on); /* the program passes -1 */
typedef int32_t(ARCHIVER_CALL *ArchiverRunningFn)(void);          /* non-zero while extracting */
typedef int32_t(ARCHIVER_CALL *ArchiverCheckFn)(const char *path, int32_t mode); /* 1 accepts */
typedef int32_t(ARCHIVER_CALL *ArchiverExtractFn)(intptr_t owner, const char *cmdLine, char *output,
                                                  uint32_t size);
typedef int32_t(ARCHIVER_CALL *ArchiverExtractNoOwnerFn)(const char *cmdLine, char *output,
                                                         uint32_t size); /* IshEx */

/* Progress of an extraction call, reported at every chunk of entry data the
 * library writes (and before each entry): done is the number of entry bytes
 * written so far in this call, total the number the archive's entries hold in
 * all, or 0 when the library cannot know it before the end (a compressed
 * stream); entryName is the entry being written (UTF-8), valid only during the
 * call. A non-zero return asks the library to stop: the entry being written
 * leaves no file, the entries already complete stay, and the extraction call
 * returns ARC_ERROR_CANCELLED. The callback may be called from the library's
 * worker threads, several at once. */
typedef int32_t(ARCHIVER_CALL *ArchiverProgressCallback)(void *context, uint64_t done, uint64_t total,
                                                         const char *entryName);
/* Registers the callback for this library's later extraction calls (null:
 * none, the default); context is handed back to it. Returns 1. Exported as
 * UnlhaSetProgress, UnZipSetProgress, IshSetProgress, UnarjSetProgress,
 * TarSetProgress, CabSetProgress, Un7ZipSetProgress and UnrarSetProgress. */
typedef int32_t(ARCHIVER_CALL *ArchiverSetProgressFn)(ArchiverProgressCallback callback, void *context);

/* A passphrase for the encrypted entries of an extraction call. The library
 * asks when the first encrypted entry of the call needs one, and again when
 * every answer given so far in this call was wrong (retry non-zero), at most
 * ARC_PASSPHRASE_TRIES times a call. archiveName is the archive as the
 * command line names it. The callback writes the passphrase (UTF-8) into
 * buffer, at most size - 1 bytes and a NUL, and returns its length; 0, an
 * empty answer, gives up: the call's encrypted entries fail. It is called on
 * the thread of the extraction call, never two at once. The library wipes
 * buffer and every copy it made of an answer when the call returns. */
typedef int32_t(ARCHIVER_CALL *ArchiverPassphraseCallback)(void *context, const char *archiveName,
                                                           int32_t retry, char *buffer, uint32_t size);
/* Registers the callback for this library's later extraction calls (null:
 * none, the default: encrypted entries fail as before). Returns 1. Exported
 * by the libraries that can decrypt, as UnZipSetPassphraseCallback and
 * UnarjSetPassphraseCallback. */
typedef int32_t(ARCHIVER_CALL *ArchiverSetPassphraseFn)(ArchiverPassphraseCallback callback, void *context);

#define ARC_PASSPHRASE_TRIES 3  /* answers asked for in one call */
#define ARC_PASSPHRASE_MAX 1024 /* the buffer handed to the callback, NUL included */

/* Result codes. 1..32767 is the number of entries skipped (refused as hostile,
 * or already on disk with the same content); everything above 0x8000 fails the
 * call. docs/archivers.md says which library returns which. */
enum {
    ARC_OK = 0,
    ARC_ERROR_DISK_FULL = 0x8005,      /* 32773: no room on the disk */
    ARC_ERROR_CANNOT_WRITE = 0x8006,   /* 32774: the destination cannot be written */
    ARC_ERROR_BAD_COMMAND = 0x8010,    /* 32784: bad command line or unknown switch */
    ARC_ERROR_CANNOT_OPEN = 0x8011,    /* 32785: the archive cannot be opened or read */
    ARC_ERROR_NOT_ARCHIVE = 0x8012,    /* 32786: not an archive of this family */
    ARC_ERROR_DAMAGED = 0x8013,        /* 32787: damaged or truncated data, checksum mismatch */
    ARC_ERROR_UNSUPPORTED = 0x8014,    /* 32788: unsupported method or entry kind */
    ARC_ERROR_ENCRYPTED = 0x8015,      /* 32789: encrypted (garbled) entry */
    ARC_ERROR_VOLUME = 0x8016,         /* 32790: a volume part, or a volume is missing */
    ARC_ERROR_FILE_EXISTS = 0x8017,    /* 32791: a different file of that name exists and was kept */
    ARC_ERROR_INTERNAL = 0x8018,       /* 32792: out of memory or another internal failure */
    ARC_ERROR_CANCELLED = 0x8019,      /* 32793: the progress callback asked the call to stop */
    ARC_ERROR_NOT_HELD = 0x801A,       /* 32794: the destination volume cannot hold an entry as it is
                                          (a link, a name, a time before 1980) */
    ARC_ERROR_ALREADY_RUNNING = 0x801F /* 32799: set by the program when a library is busy */
};

#ifdef __cplusplus
}
#endif

#endif
