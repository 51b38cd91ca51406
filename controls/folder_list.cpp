/*
 * One flat list shows the open folder's ancestors, root first, then the open folder and its
 * subfolders, with the depth drawn as an indent. Indexes count from the first subfolder: 0 and up
 * are subfolders, -1 is the open folder, -2 its parent. setPath() checks and adopts a folder, and
 * rebuild() refills chain_, subfolders_ and the rows together, which must stay in step because
 * indexes are converted with the size of chain_.
 */
#include "controls/folder_list.h"
#include "controls/resources.h"

#include "controls/folder_scan.h"
#include "controls/svg_icon.h"
#include "controls/volumes.h"
#include "engine/names/file_names.h"

#include <QDir>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

namespace pelimoor {

namespace {

QIcon folderIcon(bool open) {
    static const QIcon opened = svgIcon(QStringLiteral("folder-open"));
    static const QIcon closed = svgIcon(QStringLiteral("folder-closed"));
    return open ? opened : closed;
}

// The folder that holds a cleaned absolute path, from its text alone (a name
// that is not UTF-8 is no path Qt's file classes could look up).
QString parentOf(const QString &path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    // A root is its own parent, which is what ends the loops that climb with this function.
    // "/usr/lib" gives "/usr", and "/usr" gives "/".
    if (slash < 0 || QDir(path).isRoot())
        return path;
    const QString parent = path.left(slash);
    if (parent.isEmpty() || (parent.size() == 2 && parent[1] == u':'))
        return parent + u'/'; // "/" or "C:/"
    return parent;
}

// The folder and its ancestors, root first.
QStringList ancestorChain(const QString &path) {
    QStringList chain{path};
    // For "/a/b" this prepends "/a", then "/", and stops when the parent of "/" is "/" again.
    for (QString up = parentOf(path); up != chain.front(); up = parentOf(up))
        chain.prepend(up);
    return chain;
}

QString displayName(const QString &folder) {
    // A root ends in a slash, so its name is empty and the whole path is shown instead.
    const QString name = folder.mid(folder.lastIndexOf(u'/') + 1);
    return name.isEmpty() ? QDir::toNativeSeparators(folder) : Path_Shown(name);
}

constexpr int DepthRole = Qt::UserRole + 1;

// Indents every entry by its depth in the tree: ancestors step in one level at
// a time, the subfolders sit one level below the open folder.
class IndentDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + indentOf(option, index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += indentOf(option, index);
        return size;
    }

  private:
    static int indentOf(const QStyleOptionViewItem &option, const QModelIndex &index) {
        return index.data(DepthRole).toInt() * option.fontMetrics.averageCharWidth();
    }
};

} // namespace

DirListBox::DirListBox(QWidget *parent) : QListWidget(parent) {
    initControlResources();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setIconSize(QSize(16, 16));
    setItemDelegate(new IndentDelegate(this));
    // Turns the row into an index: with "/a/b" open the chain has 3 rows, so row 2 is -1 (the open
    // folder) and row 3 is 0 (the first subfolder).
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { setPath(entryPath(row(item) - int(chain_.size()))); });
}

bool DirListBox::setPath(const QString &folder) {
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return false; // a folder is always named by its full path
    if (!isListableFolder(folder))
        return false;
    const QString cleaned = QDir::cleanPath(folder);
    if (cleaned == path_)
        return true; // already open; refresh() rereads it
    path_ = cleaned;
    rememberDriveFolder(path_);
    rebuild();
    emit changed();
    return true;
}

void DirListBox::refresh() {
    if (path_.isEmpty())
        return;
    if (!Path_IsFolder(path_)) {
        // The open folder vanished: show the nearest folder that still exists.
        QString up = path_;
        // Stops at the root even if that is gone too; setPath() then fails and the old path stays.
        while (!Path_IsFolder(up) && parentOf(up) != up)
            up = parentOf(up);
        setPath(up);
        return;
    }
    // The highlight is kept by position, not by name, so it may land on another folder if
    // subfolders came or went. If the index is now too large, the open folder stays highlighted.
    const int highlighted = listIndex();
    rebuild(true);
    if (highlighted < listCount())
        setListIndex(highlighted);
}

void DirListBox::rebuild(bool fresh) {
    chain_ = ancestorChain(path_);
    const QList<ShownName> names =
        shownInOrder(readFolder(path_, fresh ? Reading::Fresh : Reading::MayReuse).folders);
    // Real names in the order of the rows: entryPath() builds paths from these, not from the
    // decoded text on show.
    subfolders_.clear();
    for (const ShownName &name : names)
        subfolders_.append(name.name);

    // Keeps slots from seeing a half-filled list. It blocks every signal of this object, so
    // changed() has to be emitted after rebuild() returns, as setPath() does.
    const QSignalBlocker blocker(this);
    clear();
    const int depth = int(chain_.size());
    for (int i = 0; i < depth; ++i) {
        auto *item = new QListWidgetItem(folderIcon(true), displayName(chain_[i]));
        item->setData(DepthRole, i);
        addItem(item);
    }
    for (const ShownName &name : names) {
        auto *item = new QListWidgetItem(folderIcon(false), name.shown);
        // One level below the open folder, whose depth is the chain's size less one.
        item->setData(DepthRole, depth);
        addItem(item);
    }
    setCurrentRow(rowOf(-1));
    scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
}

void DirListBox::resizeEvent(QResizeEvent *event) {
    QListWidget::resizeEvent(event);
    // A new height would otherwise leave the current entry off centre or out of sight.
    if (QListWidgetItem *current = currentItem())
        scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

int DirListBox::listIndex() const {
    const int r = currentRow();
    // No current row and the open folder's row both give -1.
    return r < 0 ? -1 : r - int(chain_.size());
}

void DirListBox::setListIndex(int index) {
    const int r = rowOf(index);
    if (r >= 0 && r < count())
        setCurrentRow(r);
}

QString DirListBox::entryPath(int index) const {
    // Negative indexes walk up the chain; one beyond the root gives an empty string.
    if (index < 0) {
        const int r = rowOf(index);
        return r >= 0 && r < chain_.size() ? chain_[r] : QString();
    }
    if (index >= subfolders_.size())
        return QString();
    // Only a root already ends in a slash; adding another would give "//usr".
    return path_.endsWith(QLatin1Char('/')) ? path_ + subfolders_[index]
                                            : path_ + QLatin1Char('/') + subfolders_[index];
}

void DirListBox::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only reported: the open folder does not change here, and the base class does not see the
        // key.
        emit keyPress(13);
        return;
    case Qt::Key_Backspace:
        emit keyPress(8);
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

} // namespace pelimoor
