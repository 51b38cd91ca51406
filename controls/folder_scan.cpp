#include "controls/folder_scan.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace pelimoor {

namespace {

constexpr qint64 kReuseMs = 500;

#ifdef Q_OS_UNIX

// readdir() reports most entries' kinds itself; only links and entries of an
// unknown kind need a stat(). Reading a folder of thousands of files this way
// costs a fraction of building a QFileInfo for each.
FolderListing scan(const QString &folder) {
    FolderListing listing;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR *dir = opendir(encoded.constData());
    if (!dir)
        return listing;
    const int fd = dirfd(dir);
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden, "." and ".."
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(fd, entry->d_name, &st, 0) != 0)
                continue; // a broken link
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (isFolder)
            listing.folders.append(QFile::decodeName(entry->d_name));
        else if (isFile)
            listing.files.append(QFile::decodeName(entry->d_name));
    }
    closedir(dir);
    return listing;
}

#else

FolderListing scan(const QString &folder) {
    const QDir dir(folder);
    return {dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort),
            dir.entryList(QDir::Files, QDir::NoSort)};
}

#endif

struct LastReading {
    QString folder;
    QDateTime modified;
    QElapsedTimer age;
    FolderListing listing;
};

} // namespace

FolderListing readFolder(const QString &folder, Reading reading) {
    static LastReading last;
    const QDateTime modified = QFileInfo(folder).lastModified();
    if (reading == Reading::MayReuse && last.age.isValid() && last.folder == folder &&
        last.modified == modified && last.age.elapsed() < kReuseMs)
        return last.listing;
    last.folder = folder;
    last.modified = modified;
    last.listing = scan(folder);
    last.age.start();
    return last.listing;
}

} // namespace pelimoor
