/*
 * Checks a typed folder name, joins it to the output folder and creates that single folder,
 * reporting refusals through false or an empty path.
 */
#include "dialogs/mkdir_rules.h"

#include <QDir>
#include <QFileInfo>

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
    const QFileInfo target(path);
    // exists() follows links, so a link with a missing target is caught only by isSymLink().
    if (target.exists() || target.isSymLink())
        return false;
    // One level only: QDir::mkdir does not make missing parents.
    return QDir().mkdir(path);
}

} // namespace pelimoor
