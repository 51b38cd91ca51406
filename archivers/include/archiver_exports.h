/* The names under which each archiver library exports its functions, written
 * once for the libraries and the program: a library defines its functions
 * under these names (ARCHCORE_EXPORT_LIBRARY), the program looks them up as
 * text (ARCHIVER_NAME_TEXT).
 *
 * ARCHIVER_EXPORTS_<LIBRARY>(X, ...) expands to
 *     X(..., Version, Background, Running, Extract, Progress[, Check])
 * with the arguments after X in front; TAR32 has no check export and leaves
 * the last name out. ARCHIVER_PASSPHRASE_<LIBRARY> is the passphrase export of
 * a library that decrypts. */
#ifndef PELIMOOR_ARCHIVER_EXPORTS_H
#define PELIMOOR_ARCHIVER_EXPORTS_H

#define ARCHIVER_EXPORTS_UNLHA32(X, ...)                                                                     \
    X(__VA_ARGS__, UnlhaGetVersion, UnlhaSetBackGroundMode, UnLhaGetRunning, Unlha, UnlhaSetProgress,        \
      UnlhaCheckArchive)
#define ARCHIVER_EXPORTS_UNZIP32(X, ...)                                                                     \
    X(__VA_ARGS__, UnZipGetVersion, UnZipSetBackGroundMode, UnZipGetRunning, UnZip, UnZipSetProgress,        \
      UnZipCheckArchive)
#define ARCHIVER_EXPORTS_ISH32(X, ...)                                                                       \
    X(__VA_ARGS__, IshGetVersion, IshSetBackGroundMode, IshGetRunning, IshEx, IshSetProgress, IshCheckArchive)
#define ARCHIVER_EXPORTS_UNARJ32J(X, ...)                                                                    \
    X(__VA_ARGS__, UnarjGetVersion, UnarjSetBackGroundMode, UnarjGetRunning, Unarj, UnarjSetProgress,        \
      UnarjCheckArchive)
#define ARCHIVER_EXPORTS_TAR32(X, ...)                                                                       \
    X(__VA_ARGS__, TarGetVersion, TarSetBackGroundMode, TarGetRunning, Tar, TarSetProgress)
#define ARCHIVER_EXPORTS_CAB32(X, ...)                                                                       \
    X(__VA_ARGS__, CabGetVersion, CabSetBackGroundMode, CabGetRunning, Cab, CabSetProgress, CabCheckArchive)
#define ARCHIVER_EXPORTS_UN7ZIP32(X, ...)                                                                    \
    X(__VA_ARGS__, Un7ZipGetVersion, Un7ZipSetBackGroundMode, Un7ZipGetRunning, Un7Zip, Un7ZipSetProgress,   \
      Un7ZipCheckArchive)
#define ARCHIVER_EXPORTS_UNRAR32(X, ...)                                                                     \
    X(__VA_ARGS__, UnrarGetVersion, UnrarSetBackGroundMode, UnrarGetRunning, Unrar, UnrarSetProgress,        \
      UnrarCheckArchive)

#define ARCHIVER_PASSPHRASE_UNZIP32 UnZipSetPassphraseCallback
#define ARCHIVER_PASSPHRASE_UNARJ32J UnarjSetPassphraseCallback

/* A name of the lists as text: ARCHIVER_NAME_TEXT(ARCHIVER_PASSPHRASE_UNZIP32)
 * is "UnZipSetPassphraseCallback". */
#define ARCHIVER_NAME_TEXT(name) ARCHIVER_NAME_TEXT_(name)
#define ARCHIVER_NAME_TEXT_(name) #name

#endif
