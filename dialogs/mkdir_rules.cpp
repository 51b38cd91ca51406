#include "dialogs/mkdir_rules.h"

#include "engine/names/file_names.h"

#include <QDir>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace pelimoor {

namespace {

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

} // namespace

bool Name_Acceptable(const QString &name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        // The first separator decides: "ab/" has it at index 2 of 3 and passes, "a/b" at index 1
        // fails.
        if (isSeparator(name[i]))
            return i == name.size() - 1;
    }
    return true;
}

QString Mkdir_Target(const QString &genDir, const QString &name, const PathSyntax &syntax) {
    if (genDir.isEmpty())
        return QString();
    QString leaf = name;
    if (!leaf.isEmpty() && isSeparator(leaf.back()))
        leaf.chop(1);
    if (leaf == QLatin1String(".") || leaf == QLatin1String(".."))
        return QString();
    if (leaf.isEmpty())
        return genDir;
    return genDir.endsWith(syntax.separator) ? genDir + leaf : genDir + syntax.separator + leaf;
}

bool Mkdir_Make(const QString &path) {
    if (path.isEmpty())
        return false;
#ifdef Q_OS_WIN
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink())
        return false;
    // One level only: QDir::mkdir does not make missing parents.
    return QDir().mkdir(path);
#else
    // One level only, never over an existing entry or link; by the path's
    // bytes, so that a folder named in CP932 bytes takes the new folder.
    return ::mkdir(Path_Encode(path).constData(), 0777) == 0;
#endif
}

} // namespace pelimoor
