// The file list: the files of one folder whose names match a pattern of
// wildcards separated by semicolons ("*.LZH;*.ZIP"), without regard to letter
// case; hidden files are never listed. Several entries can be selected
// (extended selection).
#pragma once

#include <QListWidget>
#include <QRegularExpression>

namespace pelimoor {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString path() const { return path_; }
    // Lists another folder; fails, changing nothing, when it cannot be listed.
    bool setPath(const QString &folder);
    QString pattern() const { return pattern_; }
    void setPattern(const QString &pattern);
    // Rereads the folder from the disk.
    void refresh();

    QString fileName(int index) const { return item(index) ? item(index)->text() : QString(); }
    bool isSelected(int index) const { return item(index) && item(index)->isSelected(); }
    void setSelected(int index, bool selected);
    void deselectAll() { clearSelection(); }

    // True when a file name matches a pattern of this kind.
    static bool matches(const QString &pattern, const QString &name);

private:
    void reload();

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QList<QRegularExpression> filters_;
};

} // namespace pelimoor
