// The platform's lookup of the one entry a full path names, returning the
// entry's name as the file system spells it.
#include "engine/names/file_names.h"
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

// The name with the case of each letter swapped ("Data" gives "dATA").
QString caseSwapped(const QString &name) {
    QString out = name;
    for (QChar &ch : out)
        ch = ch.isLower() ? ch.toUpper() : ch.isUpper() ? ch.toLower() : ch;
    return out;
}

// The name as the folder's listing spells it: the name itself when listed,
// else the listed name of the same inode, else the one listed name that equals
// it but for letter case (a FUSE volume may give each spelling an inode of
// its own).
std::optional<QByteArray> listedSpelling(const QByteArray &folder, const QByteArray &name,
                                         const struct stat &target) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.constData()));
    if (!dir)
        return std::nullopt;
    QList<QByteArray> others;
    while (const dirent *entry = readdir(dir.get())) {
        const QByteArray listed(entry->d_name);
        if (listed == name)
            return listed;
        if (listed != "." && listed != "..")
            others.append(listed);
    }
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    const QString wanted = Path_Decode(name);
    std::optional<QByteArray> alike;
    int alikeCount = 0;
    for (const QByteArray &listed : others) {
        struct stat candidate {};
        if (lstat((prefix + listed).constData(), &candidate) == 0 && sameEntry(candidate, target))
            return listed;
        if (Path_Decode(listed).compare(wanted, Qt::CaseInsensitive) == 0) {
            alike = listed;
            ++alikeCount;
        }
    }
    return alikeCount == 1 ? alike : std::nullopt;
}

// The entry must exist (lstat, so a link is the link's own entry). Where the
// folder tells letter cases apart, which is what a probe with the case of the
// name swapped shows, the name as given is its spelling. Where it folds case
// ("/mnt/usb/DATA.LZH" may be stored as "data.lzh"), the spelling comes from
// the folder's listing.
std::optional<QString> lookupEntry(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    const QString name = path.mid(slash + 1);
    // A NUL would cut the path short where the system reads it.
    if (name.isEmpty() || name == u"."_qs || name == u".."_qs || path.contains(QChar(0)))
        return std::nullopt;
    struct stat target {};
    if (lstat(Path_Encode(path).constData(), &target) != 0)
        return std::nullopt;

    const QString swapped = caseSwapped(name);
    struct stat probe {};
    const QString folder = slash == 0 ? u"/"_qs : path.left(slash);
    // The probe names another entry only where case is told apart and both
    // spellings exist; the listing then holds the name itself.
    if (swapped == name || lstat(Path_Encode(folder + u'/' + swapped).constData(), &probe) != 0)
        return name;
    const std::optional<QByteArray> listed = listedSpelling(Path_Encode(folder), Path_Encode(name), target);
    return listed ? Path_Decode(*listed) : name; // an unlistable folder keeps the name given
}

#endif

} // namespace

EntryLookup platformEntryLookup() {
    return lookupEntry;
}

} // namespace pelimoor
