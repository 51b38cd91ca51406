// The mounted local volumes that stand in for drive letters, the text by which
// the drive list shows them, and each volume's current folder.
#pragma once

#include <QList>
#include <QString>

namespace pelimoor {

struct Volume {
    QString root;  // "/" or "/media/u/STICK"; on Windows "C:/"
    QString label; // may be empty
    QString text;  // as the drive list shows it: root, then " [label]" when labelled
};

// The mounted volumes a user can browse, pseudo and system file systems left
// out, sorted by root.
QList<Volume> mountedLocalVolumes();
// The volumes as last read by mountedLocalVolumes() (read once when never read).
const QList<Volume> &knownVolumes();

// The drive text of a volume.
QString driveText(const QString &root, const QString &label);
// The root of a drive text: the text before a trailing " [label]".
QString driveRoot(const QString &driveText);
// Index of the volume whose root is the longest whole-component prefix of the
// path (a drive text is taken by its root), or -1.
int volumeOfPath(const QList<Volume> &volumes, const QString &path);
// True when the volume can be read now (mounted, has a medium, may be entered).
bool volumeReady(const QString &root);

// Each volume remembers the last folder shown on it, as a drive letter keeps
// its current folder; a drive change opens that folder (or the root).
void rememberDriveFolder(const QString &path);
QString driveFolder(const QString &driveText);

} // namespace pelimoor
