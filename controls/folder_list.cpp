/*
 * Shows the open folder's ancestors, the folder itself and its subfolders as one indented list.
 * setPath() checks and stores the path, has rebuild() refill chain_, subfolders_ and the rows, and
 * only then emits changed(). Public indexes count from the first subfolder, and rowOf() turns them
 * into rows by adding the length of chain_. That length must therefore match the rows on display,
 * which is why rebuild() renews both together.
 */
#include "controls/folder_list.h"
#include "controls/resources.h"

#include "controls/folder_scan.h"
#include "controls/svg_icon.h"
#include "controls/volumes.h"

#include <QDir>
#include <QFileInfo>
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

// The folder and its ancestors, root first.
QStringList ancestorChain(const QString &path) {
    QStringList chain;
    QDir dir(path);
    chain.prepend(dir.absolutePath());
    while (!dir.isRoot() && dir.cdUp())
        chain.prepend(dir.absolutePath());
    return chain;
}

QString displayName(const QString &folder) {
    // A root has no file name, so its whole path is shown instead.
    const QString name = QFileInfo(folder).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(folder) : name;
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
        // Only the left edge moves, so the icon, text and highlight start at the indent and still
        // end at the row's right edge.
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
        // At depth 3 with an average character width of 7 pixels, the entry is indented by 21.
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
    // With three chain entries, a double click on row 1 gives index -2, the parent. The path is
    // worked out before setPath() rebuilds the list, because that deletes the clicked item.
    connect(this, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { setPath(entryPath(row(item) - int(chain_.size()))); });
}

bool DirListBox::setPath(const QString &folder) {
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return false; // a folder is always named by its full path
    const QFileInfo info(folder);
    // On Unix a folder needs execute permission as well as read permission for its entries to be
    // reached.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable())
        return false;
    // Cleaned before the comparison, so "/a/b/" and "/a/b" count as the same folder.
    const QString cleaned = QDir::cleanPath(info.absoluteFilePath());
    if (cleaned == path_)
        return true; // already open; refresh() rereads it
    // Must be set before rebuild(), which reads the folder from path_.
    path_ = cleaned;
    rememberDriveFolder(path_);
    rebuild();
    emit changed();
    return true;
}

void DirListBox::refresh() {
    if (path_.isEmpty())
        return;
    if (!QFileInfo(path_).isDir()) {
        // The open folder vanished: show the nearest folder that still exists.
        QString up = path_;
        while (!QFileInfo(up).isDir() && !QDir(up).isRoot())
            up = QFileInfo(up).absolutePath();
        setPath(up);
        return;
    }
    // Saved first because rebuild() moves the highlight to the open folder. It is restored by
    // position, not by name; an index past the last subfolder leaves the highlight on the open
    // folder. changed() is not emitted on this route.
    const int highlighted = listIndex();
    rebuild(true);
    if (highlighted < listCount())
        setListIndex(highlighted);
}

void DirListBox::rebuild(bool fresh) {
    chain_ = ancestorChain(path_);
    QStringList names = readFolder(path_, fresh ? Reading::Fresh : Reading::MayReuse).folders;
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    subfolders_ = names;

    // Keeps the form from seeing the list's own signals while it is half filled. It ends with this
    // function, so the changed() that setPath() emits afterwards gets through.
    const QSignalBlocker blocker(this);
    clear();
    const int depth = int(chain_.size());
    for (int i = 0; i < depth; ++i) {
        auto *item = new QListWidgetItem(folderIcon(true), displayName(chain_[i]));
        item->setData(DepthRole, i);
        addItem(item);
    }
    for (const QString &name : subfolders_) {
        auto *item = new QListWidgetItem(folderIcon(false), name);
        item->setData(DepthRole, depth);
        addItem(item);
    }
    setCurrentRow(rowOf(-1));
    scrollToItem(currentItem(), QAbstractItemView::PositionAtCenter);
}

void DirListBox::resizeEvent(QResizeEvent *event) {
    QListWidget::resizeEvent(event);
    // Centres the highlighted entry, which is the open folder until the user or setListIndex()
    // moves the highlight.
    if (QListWidgetItem *current = currentItem())
        scrollToItem(current, QAbstractItemView::PositionAtCenter);
}

int DirListBox::listIndex() const {
    const int r = currentRow();
    // -1 means either the open folder or no highlight at all.
    return r < 0 ? -1 : r - int(chain_.size());
}

void DirListBox::setListIndex(int index) {
    const int r = rowOf(index);
    if (r >= 0 && r < count())
        setCurrentRow(r);
}

QString DirListBox::entryPath(int index) const {
    if (index < 0) {
        const int r = rowOf(index);
        return r >= 0 && r < chain_.size() ? chain_[r] : QString();
    }
    if (index >= subfolders_.size())
        return QString();
    // A root already ends with a slash, so "/" and "home" give "/home" rather than "//home".
    return path_.endsWith(QLatin1Char('/')) ? path_ + subfolders_[index]
                                            : path_ + QLatin1Char('/') + subfolders_[index];
}

void DirListBox::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The event stays accepted and skips the base class, so Enter neither activates the item
        // nor reaches the parent window's default button.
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
