// Path_Normalize: a full path rebuilt component by component in the spelling
// the file system stores.
#include "engine/path_rules.h"

#include <QStringList>

namespace pelimoor {

QString Path_Normalize(const QString &path, const PathSyntax &syntax) {
    return Path_Normalize(path, syntax, platformEntryLookup());
}

QString Path_Normalize(const QString &path, const PathSyntax &syntax, const EntryLookup &lookup) {
    const int rootLength = syntax.rootLength(path);
    if (rootLength == 0)
        return {}; // not a full path: relative, a network path, empty
    if (path.size() == rootLength)
        return path.toUpper();

    // The first element is the drive ("C:") or, on POSIX, nothing before the
    // leading "/"; joining the elements with the separator restores the root.
    QStringList elements{path.left(rootLength - 1).toUpper()};
    qsizetype start = rootLength;
    while (start < path.size()) {
        const qsizetype next = path.indexOf(syntax.separator, start);
        const qsizetype end = next < 0 ? path.size() : next;
        if (end == start)
            return {}; // an empty component names no entry
        const std::optional<QString> name = lookup(path.left(end));
        if (!name || name->isEmpty())
            return {};
        elements.append(*name);
        if (next < 0)
            break;
        start = next + 1;
    }
    return elements.join(syntax.separator);
}

} // namespace pelimoor
