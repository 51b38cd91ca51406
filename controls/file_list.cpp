/*
 * Changes of folder or pattern only mark the list stale and queue one reload. The reading
 * functions and the show and paint events call ensureLoaded(), which reloads at once if the queued
 * call has not run yet. A reload reads the folder, keeps the names that pass the compiled
 * wildcards and stores each real name under NameRole beside its shown text.
 */
#include "controls/file_list.h"

#include "controls/folder_scan.h"

#include <QDir>
#include <algorithm>

namespace pelimoor {

namespace {

QList<FileListBox::Wildcard> compile(const QString &pattern) {
    QList<FileListBox::Wildcard> filters;
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        // "*.*" is every file, also those without a dot, as on Windows.
        if (wildcard == QLatin1String("*.*") || wildcard == QLatin1String("*")) {
            // An empty suffix with an empty expression stands for every file in
            // Wildcard::matches().
            filters.append({QString(), QRegularExpression()});
            continue;
        }
        // "*.ZIP" leaves ".ZIP", a plain suffix; "*a*.ZIP" leaves a second star and needs the
        // regular expression.
        const QString rest = wildcard.mid(1);
        if (wildcard.startsWith(QLatin1Char('*')) && !rest.contains(QLatin1Char('*')) &&
            !rest.contains(QLatin1Char('?')) && !rest.contains(QLatin1Char('['))) {
            filters.append({rest, QRegularExpression()});
            continue;
        }
        filters.append(
            {QString(), QRegularExpression(QRegularExpression::wildcardToRegularExpression(wildcard),
                                           QRegularExpression::CaseInsensitiveOption)});
    }
    return filters;
}

// A pattern without any wildcard, such as an empty one, matches no file.
bool anyMatch(const QList<FileListBox::Wildcard> &filters, const QString &name) {
    return std::any_of(filters.begin(), filters.end(),
                       [&](const FileListBox::Wildcard &w) { return w.matches(name); });
}

} // namespace

bool FileListBox::Wildcard::matches(const QString &name) const {
    // The name may be as long as the suffix: a file called ".zip" matches "*.ZIP".
    if (!suffix.isEmpty())
        return name.size() > suffix.size() - 1 && name.endsWith(suffix, Qt::CaseInsensitive);
    // An expression that does not compile lets every file through as well.
    if (!expression.isValid() || expression.pattern().isEmpty())
        return true; // every file
    return expression.match(name).hasMatch();
}

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    filters_ = compile(pattern_);
}

bool FileListBox::setPath(const QString &folder) {
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !isListableFolder(folder))
        return false;
    path_ = QDir::cleanPath(folder);
    scheduleReload();
    return true;
}

void FileListBox::setPattern(const QString &pattern) {
    pattern_ = pattern;
    filters_ = compile(pattern);
    scheduleReload();
}

void FileListBox::refresh() {
    // Stays set until the next reload, so a setPath() that follows before it is also read fresh.
    freshReading_ = true;
    scheduleReload();
}

int FileListBox::count() const {
    ensureLoaded();
    return QListWidget::count();
}

QString FileListBox::fileName(int index) const {
    ensureLoaded();
    const QListWidgetItem *it = item(index);
    return it ? it->data(NameRole).toString() : QString();
}

bool FileListBox::isSelected(int index) const {
    ensureLoaded();
    const QListWidgetItem *it = item(index);
    return it && it->isSelected();
}

void FileListBox::setSelected(int index, bool selected) {
    ensureLoaded();
    if (QListWidgetItem *it = item(index))
        it->setSelected(selected);
}

QList<QListWidgetItem *> FileListBox::selectedItems() const {
    ensureLoaded();
    return QListWidget::selectedItems();
}

void FileListBox::deselectAll() {
    ensureLoaded();
    clearSelection();
}

bool FileListBox::matches(const QString &pattern, const QString &name) {
    return anyMatch(compile(pattern), name);
}

void FileListBox::showEvent(QShowEvent *event) {
    ensureLoaded();
    QListWidget::showEvent(event);
}

void FileListBox::paintEvent(QPaintEvent *event) {
    ensureLoaded();
    QListWidget::paintEvent(event);
}

void FileListBox::scheduleReload() {
    // Set even when a call is already queued, since that call does nothing unless the list is
    // stale. A reload forced earlier by a reader leaves its queued call behind, which then finds
    // nothing to do.
    stale_ = true;
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(
        this, [this] { ensureLoaded(); }, Qt::QueuedConnection);
}

void FileListBox::ensureLoaded() const {
    // The readers are const but may be the first to need the entries, hence the cast.
    if (stale_)
        const_cast<FileListBox *>(this)->reload();
}

void FileListBox::reload() {
    // The flags are reset before the list is touched: clear() can emit signals, and a slot that
    // calls count() would otherwise start a second reload inside this one.
    const bool fresh = freshReading_;
    stale_ = false;
    scheduled_ = false;
    freshReading_ = false;
    clear();
    if (path_.isEmpty())
        return;
    // Files only (links to files count), hidden ones and broken links left out.
    QStringList names;
    for (const QString &name : readFolder(path_, fresh ? Reading::Fresh : Reading::MayReuse).files) {
        if (anyMatch(filters_, name))
            names.append(name);
    }
    for (const ShownName &name : shownInOrder(names)) {
        // Constructing the item with the list as parent appends it, so rows keep the order of
        // shownInOrder().
        auto *entry = new QListWidgetItem(name.shown, this);
        entry->setData(NameRole, name.name);
    }
}

} // namespace pelimoor
