/*
 * Lists the volumes a user can browse, translates between their roots and drive texts, and
 * remembers a folder for each. mountedLocalVolumes() reads the system and stores the result;
 * knownVolumes() serves that stored list, so a newly mounted volume appears there only after
 * another read. rememberDriveFolder() finds the volume of a path in the stored list and files the
 * path under its root, where driveFolder() looks it up again. The stored state is shared by the
 * whole process and has no locking.
 */
#include "controls/volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>

namespace pelimoor {

namespace {

bool isPseudoFileSystem(const QByteArray &type) {
    static const QSet<QByteArray> pseudo = {"proc",
                                            "sysfs",
                                            "devtmpfs",
                                            "devpts",
                                            "cgroup",
                                            "cgroup2",
                                            "securityfs",
                                            "pstore",
                                            "debugfs",
                                            "tracefs",
                                            "configfs",
                                            "fusectl",
                                            "mqueue",
                                            "hugetlbfs",
                                            "bpf",
                                            "autofs",
                                            "binfmt_misc",
                                            "efivarfs",
                                            "rpc_pipefs",
                                            "nsfs",
                                            "ramfs",
                                            "rootfs",
                                            "squashfs",
                                            "selinuxfs",
                                            "nfsd",
                                            "fuse.gvfsd-fuse",
                                            "fuse.portal",
                                            "fuse.snapfuse",
                                            "overlayfs-internal"};
    return pseudo.contains(type);
}

// The /run/media/ test has to come first, since /run in the list below would otherwise exclude
// those mounts.
bool isSystemMount(const QString &root) {
    if (root.startsWith(QLatin1String("/run/media/")))
        return false; // where some desktops mount removable media
    static const QStringList systemTrees = {QStringLiteral("/proc"),    QStringLiteral("/sys"),
                                            QStringLiteral("/dev"),     QStringLiteral("/run"),
                                            QStringLiteral("/snap"),    QStringLiteral("/var/lib/docker"),
                                            QStringLiteral("/var/snap")};
    for (const QString &tree : systemTrees) {
        // The added slash limits matches to whole components: /dev/shm is under /dev, /developer
        // is not.
        if (root == tree || root.startsWith(tree + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Gives roots the one form used for comparing them and as keys: "/media/u/" becomes "/media/u",
// while "/" is kept. On Windows the drive letter is upper case, as in "C:/".
QString withoutTrailingSeparator(const QString &root) {
    QString r = QDir::fromNativeSeparators(root);
#ifdef Q_OS_WIN
    return r.left(2).toUpper() + QLatin1Char('/');
#else
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
#endif
}

bool isPrefixPath(const QString &root, const QString &path) {
#ifdef Q_OS_WIN
    return path.startsWith(root.left(2), Qt::CaseInsensitive);
#else
    // The root "/" needs its own case, because appending a slash would look for "//". For other
    // roots the slash keeps "/media/a" from claiming "/media/ab".
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    return path == root || path.startsWith(root + QLatin1Char('/'));
#endif
}

QHash<QString, QString> &driveFolders() {
    static QHash<QString, QString> folders;
    return folders;
}

QList<Volume> &lastRead() {
    static QList<Volume> volumes;
    return volumes;
}

// Tells a read that found no volumes from no read at all; an empty list alone could not.
bool &everRead() {
    static bool read = false;
    return read;
}

} // namespace

QList<Volume> mountedLocalVolumes() {
    QList<Volume> volumes;
    QSet<QString> seen;
    for (const QStorageInfo &info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || isPseudoFileSystem(info.fileSystemType()))
            continue;
        const QString root = withoutTrailingSeparator(info.rootPath());
        // When several mounts share a root, the first one reported is kept.
        if (isSystemMount(root) || seen.contains(root) || !QFileInfo(root).isDir())
            continue; // bind mounts of single files are not volumes
        seen.insert(root);
        volumes.append({root, info.name(), driveText(root, info.name())});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume &a, const Volume &b) { return a.root < b.root; });
    lastRead() = volumes;
    everRead() = true;
    return volumes;
}

// The reference is to the shared list, whose contents the next mountedLocalVolumes() replaces, so
// indexes into it should not be kept across a read.
const QList<Volume> &knownVolumes() {
    if (!everRead())
        mountedLocalVolumes();
    return lastRead();
}

QString driveText(const QString &root, const QString &label) {
#ifdef Q_OS_WIN
    QString text = root.left(2).toLower();
#else
    QString text = root;
#endif
    if (!label.isEmpty())
        text += QStringLiteral(" [") + label + QLatin1Char(']');
    return text;
}

QString driveRoot(const QString &text) {
#ifdef Q_OS_WIN
    return text.left(2).toUpper() + QLatin1Char('/');
#else
    // The label is the bracketed text at the end, brackets inside it balanced.
    if (!text.endsWith(QLatin1Char(']')))
        return text;
    // Scans backwards, counting brackets, to the one that opens the label. In "/media/A [x [y]]"
    // the depth goes 1, 2, 1, 0 and the result is "/media/A". Without a space before that bracket,
    // as in "/mnt/a[1]", the whole text is the root. Stopping at i > 0 keeps text[i - 1] in range.
    int depth = 0;
    for (qsizetype i = text.size() - 1; i > 0; --i) {
        if (text[i] == QLatin1Char(']'))
            ++depth;
        else if (text[i] == QLatin1Char('[') && --depth == 0)
            return text[i - 1] == QLatin1Char(' ') ? text.left(i - 1) : text;
    }
    return text;
#endif
}

int volumeOfPath(const QList<Volume> &volumes, const QString &path) {
    const QString target = QDir::fromNativeSeparators(driveRoot(path));
    int best = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        // Since "/" matches every absolute path, the longer root must win: with "/" and "/media/u"
        // present, "/media/u/x" belongs to the second whatever the list order.
        if (isPrefixPath(volumes[i].root, target) &&
            (best < 0 || volumes[i].root.size() > volumes[best].root.size()))
            best = i;
    }
    return best;
}

bool volumeReady(const QString &root) {
    const QFileInfo dir(root);
    // Listing a directory takes read permission and entering it takes execute permission, so both
    // are required.
    if (!dir.isDir() || !dir.isReadable() || !dir.isExecutable())
        return false;
    const QStorageInfo info(root);
    return info.isValid() && info.isReady();
}

void rememberDriveFolder(const QString &path) {
    const QList<Volume> &volumes = knownVolumes();
    const int v = volumeOfPath(volumes, path);
    // A path on no known volume is ignored.
    if (v >= 0)
        driveFolders().insert(volumes.at(v).root, path);
}

QString driveFolder(const QString &text) {
    // Reducing the text to its root gives the key used when the folder was stored, so a changed
    // label does not lose it.
    const QString root = driveRoot(text);
    const QString folder = driveFolders().value(root);
    return folder.isEmpty() ? root : folder;
}

} // namespace pelimoor
