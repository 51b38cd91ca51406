// The two path syntaxes and how a full path's root looks in each.
#include "engine/path_rules.h"

namespace pelimoor {

// The static is built at the first call and lives until the program ends, so callers may keep the
// reference, and default arguments can use it at any time.
const PathSyntax &PathSyntax::windows() {
    static const PathSyntax syntax{Kind::Windows, QChar(u'\\')};
    return syntax;
}

const PathSyntax &PathSyntax::posix() {
    static const PathSyntax syntax{Kind::Posix, QChar(u'/')};
    return syntax;
}

const PathSyntax &PathSyntax::native() {
#ifdef Q_OS_WIN
    return windows();
#else
    return posix();
#endif
}

int PathSyntax::rootLength(const QString &text) const {
    if (kind == Kind::Windows)
        return text.size() >= 3 && text[1] == u':' && text[2] == u'\\' ? 3 : 0;
    return text.startsWith(u'/') ? 1 : 0;
}

bool PathSyntax::isRoot(const QString &text) const {
    const int length = rootLength(text);
    // Without the test for length > 0, an empty text would pass as a root, 0 being equal to 0.
    return length > 0 && length == text.size();
}

} // namespace pelimoor
