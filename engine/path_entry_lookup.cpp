// The platform's lookup of the one entry a full path names, returning the
// entry's name as the file system spells it.
#include "engine/path_rules.h"

#include <QFile>

#include <memory>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace pelimoor {

namespace {

#ifdef Q_OS_WIN

std::optional<QString> lookupEntry(const QString &path) {
    // The one entry named, never a pattern: wildcards are no part of a name.
    if (path.contains(u'*') || path.contains(u'?'))
        return std::nullopt;
    WIN32_FIND_DATAW data;
    const HANDLE handle = FindFirstFileW(reinterpret_cast<const wchar_t *>(path.utf16()), &data);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    FindClose(handle);
    return QString::fromWCharArray(data.cFileName);
}

#else

struct DirCloser {
    void operator()(DIR *dir) const { closedir(dir); }
};

bool sameEntry(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The entry must exist (lstat, so a link is the link's own entry). Its spelling
// comes from the folder's listing: the exact name when listed (every
// case-sensitive file system), otherwise the listed name of the same inode (a
// case-insensitive one, where "/mnt/usb/DATA.LZH" may be stored as "data.lzh").
std::optional<QString> lookupEntry(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QString name = path.mid(slash + 1);
    // A NUL would cut the path short where the system reads it.
    if (name.isEmpty() || name == u"."_qs || name == u".."_qs || path.contains(QChar(0)))
        return std::nullopt;
    const QByteArray encodedPath = QFile::encodeName(path);
    struct stat target {};
    if (lstat(encodedPath.constData(), &target) != 0)
        return std::nullopt;

    const QByteArray folder = slash == 0 ? QByteArray("/") : QFile::encodeName(path.left(slash));
    const QByteArray encodedName = QFile::encodeName(name);
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir)
        return name; // it exists, but the folder cannot be listed: keep the spelling given
    QList<QByteArray> others;
    while (const dirent *entry = readdir(dir.get())) {
        const QByteArray listed(entry->d_name);
        if (listed == encodedName)
            return name;
        if (listed != "." && listed != "..")
            others.append(listed);
    }
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    for (const QByteArray &listed : others) {
        struct stat candidate {};
        if (lstat((prefix + listed).constData(), &candidate) == 0 && sameEntry(candidate, target))
            return QFile::decodeName(listed);
    }
    return name;
}

#endif

} // namespace

EntryLookup platformEntryLookup() {
    return lookupEntry;
}

} // namespace pelimoor
