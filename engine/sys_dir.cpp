// SysDir_Get: the archiver libraries' folder, found from the running executable.
#include "engine/sys_dir.h"

#include "engine/archiver_family.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pelimoor {

namespace {

QString executableFolder() {
    // applicationDirPath() needs an existing application object, hence the test first.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
#if defined(Q_OS_LINUX)
    // Before (or without) an application object, as in the command-line tests.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
#else
    return QString();
#endif
}

bool holdsAnyLibrary(const QDir &folder) {
    for (ArchiverFamily family : kAllFamilies) {
        // isFile() follows links, so a link to a library counts, but a folder with a library's
        // name does not.
        if (QFileInfo(folder.filePath(libraryFileName(family))).isFile())
            return true;
    }
    return false;
}

QString withoutTrailingSeparator(QString folder) {
    folder = QDir::toNativeSeparators(folder);
    // The size test keeps the root: "/usr/lib//" becomes "/usr/lib", while "/" stays as it is.
    while (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

} // namespace

// Depends only on its argument and the file system, so the choice can be tried for any folder.
// Libraries beside the executable win over an installed private folder.
QString SysDir_For(const QString &exeFolder) {
    const QDir beside(exeFolder);
    if (holdsAnyLibrary(beside))
        return withoutTrailingSeparator(exeFolder);
#ifdef PELIMOOR_PRIVATE_LIBDIR
    // cleanPath resolves the ".." textually: "/usr/bin" with "../lib/pelimoor" gives
    // "/usr/lib/pelimoor".
    const QString installed = QDir::cleanPath(beside.filePath(QStringLiteral(PELIMOOR_PRIVATE_LIBDIR)));
    // Only the folder's existence is tested here, not whether it holds a library.
    if (QFileInfo(installed).isDir())
        return withoutTrailingSeparator(installed);
#endif
    return withoutTrailingSeparator(exeFolder);
}

QString SysDir_Get() {
    return SysDir_For(executableFolder());
}

} // namespace pelimoor
