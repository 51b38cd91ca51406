// Names of the archiver families: files, exports and log texts.
#include "engine/archiver_family.h"

#include "archivers/include/archiver_exports.h"

namespace pelimoor {

namespace {

// A family's row: its label, files, log texts and passphrase export (null
// for a library that does not decrypt), then the names its list in
// archiver_exports.h gives (a check export only where the list has one).
#define FAMILY_NAMES_(familyLabel, windows, base, hasOwner, checkText, extractText, passphraseName, Version, \
                      Background, Running, Extract, Progress, ...)                                           \
    {                                                                                                        \
        .windowsFile = windows, .fileBase = base, .version = #Version, .background = #Background,            \
        .running = #Running, .check = optionalName(#__VA_ARGS__), .extract = #Extract,                       \
        .extractHasOwner = hasOwner, .checkLine = checkText, .extractLine = extractText,                     \
        .progress = #Progress, .passphrase = passphraseName, .label = familyLabel                            \
    }

// FAMILY_NAMES_ turns its trailing arguments into a string, which is "" when a family's export
// list ends without a check function. That empty string becomes nullptr here, the value
// FamilyNames::check uses for "no check operation". The argument itself must not be null, since
// its first character is read.
constexpr const char *optionalName(const char *name) {
    return *name ? name : nullptr;
}

// The rows must stand in the order of the ArchiverFamily enumerators, because familyNames uses the
// enumerator's value as the index: Tar is 4 and so takes the fifth row. A new family needs its row
// at the same position as its enumerator, or later families get each other's names.
const FamilyNames kNames[] = {
    ARCHIVER_EXPORTS_UNLHA32(FAMILY_NAMES_, "LZH", "UNLHA32.DLL", "unlha32", true, u"　ＬＺＨ確認中です",
                             u"　ＬＺＨ解凍中です", nullptr),
    ARCHIVER_EXPORTS_UNZIP32(FAMILY_NAMES_, "ZIP", "UNZIP32.DLL", "unzip32", true, u"　ＺＩＰ確認中です",
                             u"　ＺＩＰ解凍中です", ARCHIVER_NAME_TEXT(ARCHIVER_PASSPHRASE_UNZIP32)),
    ARCHIVER_EXPORTS_ISH32(FAMILY_NAMES_, "ISH", "ISH32.DLL", "ish32", false, u"　ＩＳＨ確認中です",
                           u"　ＩＳＨ解凍中です", nullptr),
    ARCHIVER_EXPORTS_UNARJ32J(FAMILY_NAMES_, "ARJ", "UNARJ32J.DLL", "unarj32j", true, u"　ＡＲＪ確認中です",
                              u"　ＡＲＪ解凍中です", ARCHIVER_NAME_TEXT(ARCHIVER_PASSPHRASE_UNARJ32J)),
    ARCHIVER_EXPORTS_TAR32(FAMILY_NAMES_, "TAR", "TAR32.DLL", "tar32", true, nullptr, u"　ＴＡＲ解凍中です",
                           nullptr),
    ARCHIVER_EXPORTS_CAB32(FAMILY_NAMES_, "CAB", "CAB32.DLL", "cab32", true, u"　ＣＡＢ確認中です",
                           u"　ＣＡＢ解凍中です", nullptr),
    ARCHIVER_EXPORTS_UN7ZIP32(FAMILY_NAMES_, "7Z", "UN7ZIP32.DLL", "un7zip32", true, u"　７Ｚ確認中です",
                              u"　７Ｚ解凍中です", nullptr),
    ARCHIVER_EXPORTS_UNRAR32(FAMILY_NAMES_, "RAR", "UNRAR32.DLL", "unrar32", true, u"　ＲＡＲ確認中です",
                             u"　ＲＡＲ解凍中です", nullptr),
};

#undef FAMILY_NAMES_

} // namespace

const FamilyNames &familyNames(ArchiverFamily family) {
    // No range check is made, so the value must be a declared enumerator. The table has static
    // storage, so callers may keep the reference.
    return kNames[static_cast<int>(family)];
}

QString libraryFileName(ArchiverFamily family) {
    const QString base = QString::fromLatin1(familyNames(family).fileBase);
#if defined(Q_OS_WIN)
    return QString::fromLatin1(familyNames(family).windowsFile);
#elif defined(Q_OS_MACOS)
    // Cab gives "libcab32.dylib" here.
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

QString busyMessage(ArchiverFamily family) {
    // The Windows name is shown on every platform: for Zip on Linux this text says UNZIP32.DLL,
    // while the report that runRoute builds beside it takes "libunzip32.so" from libraryFileName.
    return QStringLiteral("現在") + QString::fromLatin1(familyNames(family).windowsFile) +
           QStringLiteral("は使用中です");
}

} // namespace pelimoor
