// The archiver families and what the engine knows of each by name.
#pragma once

#include <QString>
#include <array>

namespace pelimoor {

// In the order in which Dll_Check probes them: the six, then 7z and RAR.
enum class ArchiverFamily { Lzh, Zip, Ish, Arj, Tar, Cab, SevenZip, Rar };

inline constexpr std::array<ArchiverFamily, 8> kAllFamilies = {
    ArchiverFamily::Lzh, ArchiverFamily::Zip, ArchiverFamily::Ish,      ArchiverFamily::Arj,
    ArchiverFamily::Tar, ArchiverFamily::Cab, ArchiverFamily::SevenZip, ArchiverFamily::Rar};

struct FamilyNames {
    const char *windowsFile; // "UNLHA32.DLL": the name in messages
    const char *fileBase;    // "unlha32": libunlha32.so on Linux, unlha32.dll on Windows
    const char *version;     // exported function names
    const char *background;
    const char *running;
    const char *check; // nullptr: the family has no check operation
    const char *extract;
    bool extractHasOwner;             // false for IshEx
    const char16_t *checkLine;        // log line before the check call, or nullptr
    const char16_t *extractLine;      // log line before the extraction call
    const char *progress;             // the optional export that registers a progress callback
    const char *passphrase = nullptr; // the optional export that registers a passphrase callback
    const char *label = "";           // "LZH": the family as a reason names it
};

const FamilyNames &familyNames(ArchiverFamily family);

// The library's file name in the library folder: "libunlha32.so" on Linux.
QString libraryFileName(ArchiverFamily family);

// "現在UNLHA32.DLLは使用中です"
QString busyMessage(ArchiverFamily family);

} // namespace pelimoor
