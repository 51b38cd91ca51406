/*
 * Lists the subfolders and files of one folder and keeps the latest result in a single static
 * slot. readFolder() compares the folder's path, modification time and the reading's age with that
 * slot, and calls scan() when one of them does not fit. The slot has no lock, so readFolder()
 * belongs on one thread. Names leave scan() unsorted; shownInOrder() gives them their display
 * order.
 */
#include "controls/folder_scan.h"

#include "engine/names/file_names.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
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
    const QByteArray encoded = Path_Encode(folder);
    DIR *dir = opendir(encoded.constData());
    // The result is then the same as for a folder without visible entries; isListableFolder() is
    // the test that tells the two apart.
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
            // Flags of 0 follow a link, so a link to a folder is filed under folders. The name is
            // resolved against the open folder, which saves building a full path.
            if (fstatat(fd, entry->d_name, &st, 0) != 0)
                continue; // a broken link
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        // Sockets, pipes and devices are neither kind and drop out here.
        if (isFolder)
            listing.folders.append(Path_Decode(QByteArrayView(entry->d_name)));
        else if (isFile)
            listing.files.append(Path_Decode(QByteArrayView(entry->d_name)));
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

QDateTime folderModified(const QString &folder) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(Path_Encode(folder).constData(), &st) != 0)
        return {};
    // Whole milliseconds, the rest cut off: 12 s and 345678901 ns give 12345.
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
#else
    return QFileInfo(folder).lastModified();
#endif
}

struct LastReading {
    QString folder;
    QDateTime modified;
    QElapsedTimer age;
    FolderListing listing;
};

} // namespace

QList<ShownName> shownInOrder(const QStringList &names) {
    QList<ShownName> shown;
    // Each shown form is made once here, not again in every comparison of the sort.
    shown.reserve(names.size());
    for (const QString &name : names)
        shown.append({name, Path_Shown(name)});
    std::sort(shown.begin(), shown.end(), [](const ShownName &a, const ShownName &b) {
        return a.shown.compare(b.shown, Qt::CaseInsensitive) < 0;
    });
    return shown;
}

bool isListableFolder(const QString &folder) {
#ifdef Q_OS_UNIX
    const QByteArray encoded = Path_Encode(folder);
    struct stat st;
    return !folder.isEmpty() && ::stat(encoded.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(encoded.constData(), R_OK | X_OK) == 0;
#else
    const QFileInfo info(folder);
    return info.isDir() && info.isReadable() && info.isExecutable();
#endif
}

FolderListing readFolder(const QString &folder, Reading reading) {
    static LastReading last;
    // Read before scan(), so that a change made during the scan can show as a different time on
    // the next call.
    const QDateTime modified = folderModified(folder);
    // The age is invalid until the first scan, which keeps the empty slot from being handed out.
    if (reading == Reading::MayReuse && last.age.isValid() && last.folder == folder &&
        last.modified == modified && last.age.elapsed() < kReuseMs)
        return last.listing;
    last.folder = folder;
    last.modified = modified;
    last.listing = scan(folder);
    // Reuse does not restart the clock, so a reading expires however often it is asked for.
    last.age.start();
    return last.listing;
}

} // namespace pelimoor
