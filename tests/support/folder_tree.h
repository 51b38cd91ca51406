// What a run left in a folder, for comparing trees in tests.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

namespace pelimoor {

// Everything under folder, hidden files included, relative to it, sorted.
inline QStringList treeOf(const QString &folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(folder).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace pelimoor
