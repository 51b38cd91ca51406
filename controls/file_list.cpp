#include "controls/file_list.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pelimoor {

namespace {

QList<QRegularExpression> compile(const QString &pattern)
{
    QList<QRegularExpression> filters;
    for (const QString &part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString wildcard = part.trimmed();
        if (wildcard.isEmpty())
            continue;
        // "*.*" is every file, also those without a dot, as on Windows.
        const QString effective = wildcard == QLatin1String("*.*") ? QStringLiteral("*") : wildcard;
        filters.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(effective),
                                          QRegularExpression::CaseInsensitiveOption));
    }
    return filters;
}

bool anyMatch(const QList<QRegularExpression> &filters, const QString &name)
{
    return std::any_of(filters.begin(), filters.end(),
                       [&](const QRegularExpression &re) { return re.match(name).hasMatch(); });
}

} // namespace

FileListBox::FileListBox(QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    filters_ = compile(pattern_);
}

bool FileListBox::setPath(const QString &folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir() || !info.isReadable())
        return false;
    path_ = QDir::cleanPath(info.absoluteFilePath());
    reload();
    return true;
}

void FileListBox::setPattern(const QString &pattern)
{
    pattern_ = pattern;
    filters_ = compile(pattern);
    reload();
}

void FileListBox::refresh()
{
    reload();
}

void FileListBox::setSelected(int index, bool selected)
{
    if (QListWidgetItem *it = item(index))
        it->setSelected(selected);
}

bool FileListBox::matches(const QString &pattern, const QString &name)
{
    return anyMatch(compile(pattern), name);
}

void FileListBox::reload()
{
    clear();
    if (path_.isEmpty())
        return;
    // Files only (links to files count), hidden ones and broken links left out.
    QStringList names;
    for (const QString &name : QDir(path_).entryList(QDir::Files)) {
        if (anyMatch(filters_, name))
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    addItems(names);
}

} // namespace pelimoor
