// Names of the archiver families: files, exports and log texts.
#include "engine/archiver_family.h"

namespace pelimoor {

namespace {

const FamilyNames kNames[] = {
    {"UNLHA32.DLL", "unlha32", "UnlhaGetVersion", "UnlhaSetBackGroundMode", "UnLhaGetRunning",
     "UnlhaCheckArchive", "Unlha", true, u"　ＬＺＨ確認中です", u"　ＬＺＨ解凍中です", "UnlhaSetProgress"},
    {"UNZIP32.DLL", "unzip32", "UnZipGetVersion", "UnZipSetBackGroundMode", "UnZipGetRunning",
     "UnZipCheckArchive", "UnZip", true, u"　ＺＩＰ確認中です", u"　ＺＩＰ解凍中です", "UnZipSetProgress",
     "UnZipSetPassphraseCallback"},
    {"ISH32.DLL", "ish32", "IshGetVersion", "IshSetBackGroundMode", "IshGetRunning", "IshCheckArchive",
     "IshEx", false, u"　ＩＳＨ確認中です", u"　ＩＳＨ解凍中です", "IshSetProgress"},
    {"UNARJ32J.DLL", "unarj32j", "UnarjGetVersion", "UnarjSetBackGroundMode", "UnarjGetRunning",
     "UnarjCheckArchive", "Unarj", true, u"　ＡＲＪ確認中です", u"　ＡＲＪ解凍中です", "UnarjSetProgress",
     "UnarjSetPassphraseCallback"},
    {"TAR32.DLL", "tar32", "TarGetVersion", "TarSetBackGroundMode", "TarGetRunning", nullptr, "Tar", true,
     nullptr, u"　ＴＡＲ解凍中です", "TarSetProgress"},
    {"CAB32.DLL", "cab32", "CabGetVersion", "CabSetBackGroundMode", "CabGetRunning", "CabCheckArchive", "Cab",
     true, u"　ＣＡＢ確認中です", u"　ＣＡＢ解凍中です", "CabSetProgress"},
    {"UN7ZIP32.DLL", "un7zip32", "Un7ZipGetVersion", "Un7ZipSetBackGroundMode", "Un7ZipGetRunning",
     "Un7ZipCheckArchive", "Un7Zip", true, u"　７Ｚ確認中です", u"　７Ｚ解凍中です", "Un7ZipSetProgress"},
    {"UNRAR32.DLL", "unrar32", "UnrarGetVersion", "UnrarSetBackGroundMode", "UnrarGetRunning",
     "UnrarCheckArchive", "Unrar", true, u"　ＲＡＲ確認中です", u"　ＲＡＲ解凍中です", "UnrarSetProgress"},
};

} // namespace

const FamilyNames &familyNames(ArchiverFamily family) {
    return kNames[static_cast<int>(family)];
}

QString libraryFileName(ArchiverFamily family) {
    const QString base = QString::fromLatin1(familyNames(family).fileBase);
#if defined(Q_OS_WIN)
    return QString::fromLatin1(familyNames(family).windowsFile);
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

QString busyMessage(ArchiverFamily family) {
    return QStringLiteral("現在") + QString::fromLatin1(familyNames(family).windowsFile) +
           QStringLiteral("は使用中です");
}

} // namespace pelimoor
