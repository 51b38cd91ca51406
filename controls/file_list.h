// The file list: the files of one folder whose names match a pattern of
// wildcards separated by semicolons ("*.LZH;*.ZIP"), without regard to letter
// case; hidden files are never listed. Several entries can be selected
// (extended selection).
//
// A change of folder or pattern rereads the folder once, when the list is
// next read or shown, so that a folder and a pattern set one after the other
// cost one reading.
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

    int count() const;
    // The entry's name as the file system holds it (engine/names/file_names.h);
    // the list shows it decoded.
    QString fileName(int index) const;
    static constexpr int NameRole = Qt::UserRole;
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    QList<QListWidgetItem *> selectedItems() const;
    void deselectAll();

    // True when a file name matches a pattern of this kind.
    static bool matches(const QString &pattern, const QString &name);

    // One wildcard of a pattern: "*.EXT" is a suffix test, anything else a
    // regular expression.
    struct Wildcard {
        QString suffix; // with its dot, when the wildcard is "*" + suffix
        QRegularExpression expression;
        bool matches(const QString &name) const;
    };

  protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

  private:
    void scheduleReload();
    void ensureLoaded() const;
    void reload();

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    QList<Wildcard> filters_;
    bool stale_ = false;
    bool scheduled_ = false;
    bool freshReading_ = false;
};

} // namespace pelimoor
