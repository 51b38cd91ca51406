#include "mainwin/pane_drop.h"

#include "controls/file_list.h"
#include "engine/names/file_names.h"
#include "mainwin/frmMain.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace pelimoor {

namespace {

// The file a local URL names. On POSIX its bytes as the URL carries them, so
// that a name that is not UTF-8 stays that name.
QString localPath(const QUrl &url) {
#ifdef Q_OS_WIN
    return url.toLocalFile();
#else
    return Path_Decode(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
#endif
}

// As the folder copy buttons do: the drive first, then the folder, each
// firing its list's own change handling.
void openFolder(DriveListBox *drive, DirListBox *dir, const QString &folder) {
    const QString native = QDir::toNativeSeparators(folder);
    drive->setDrive(native);
    dir->setPath(native);
}

} // namespace

PaneDrop::PaneDrop(frmMain &form) : QObject(&form), form_(form) {
    // The search for children is recursive but happens once, so the form's controls must exist
    // before this object is made.
    for (QWidget *pane : {static_cast<QWidget *>(form.pnlLeft), static_cast<QWidget *>(form.pnlRight)}) {
        watch(pane);
        for (QWidget *child : pane->findChildren<QWidget *>())
            watch(child);
    }
}

void PaneDrop::watch(QWidget *target) {
    // A list takes its drag events on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(target)) {
        area->viewport()->setAcceptDrops(true);
        // The viewport is also reached as a child of its list; installing the same filter on it
        // twice still calls it once per event.
        area->viewport()->installEventFilter(this);
    }
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

PaneDrop::Dropped PaneDrop::localItems(const QMimeData *data) {
    Dropped items;
    if (!data || !data->hasUrls())
        return items;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = localPath(url);
        if (Path_IsFolder(path))
            items.folders.append(QDir::cleanPath(path));
        else
            items.files.append(QDir::cleanPath(path)); // a vanished file is skipped by the add rules
    }
    return items;
}

bool PaneDrop::accepts(Pane pane, const QMimeData *data) const {
    return accepts(pane, localItems(data));
}

bool PaneDrop::accepts(Pane pane, const Dropped &items) const {
    if (form_.Batch_Running())
        return false;
    if (!items.folders.isEmpty())
        return true;
    return pane == Pane::Input && !items.files.isEmpty();
}

bool PaneDrop::drop(Pane pane, const QMimeData *data) {
    const Dropped items = localItems(data);
    if (!accepts(pane, items))
        return false;
    if (pane == Pane::Input) {
        QStringList archives;
        const QString pattern = form_.flbFileIn->pattern();
        for (const QString &file : items.files) {
            if (FileListBox::matches(pattern, file.mid(file.lastIndexOf(u'/') + 1)))
                archives.append(file);
        }
        if (!archives.isEmpty())
            form_.Files_Queue(archives);
        if (!items.folders.isEmpty())
            openFolder(form_.dlbDriveIn, form_.dlbDirIn, items.folders.first());
    } else {
        openFolder(form_.dlbDriveOut, form_.dlbDirOut, items.folders.first());
    }
    return true;
}

bool PaneDrop::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;
    // Being outside pnlLeft is enough to mean output, because watch() is given only widgets of the
    // two panes.
    const Pane pane =
        (widget == form_.pnlLeft || form_.pnlLeft->isAncestorOf(widget)) ? Pane::Input : Pane::Output;
    auto *dropEvent = static_cast<QDropEvent *>(event); // QDragEnterEvent and QDragMoveEvent are drop events
    const bool taken =
        type == QEvent::Drop ? drop(pane, dropEvent->mimeData()) : accepts(pane, dropEvent->mimeData());
    if (taken) {
        dropEvent->setDropAction(Qt::CopyAction);
        dropEvent->accept();
    } else {
        dropEvent->ignore();
    }
    return true; // the lists themselves take no drops
}

} // namespace pelimoor
