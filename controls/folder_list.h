// The folder list. Its entries are indexed as a drive's folder tree is walked:
// the open folder is -1, its parent -2 and so on up to the root; the open
// folder's subfolders are 0, 1, ... in name order. listIndex() is the
// highlighted entry. changed() fires whenever path() changes; Enter and
// Backspace are reported by keyPress(13) and keyPress(8) for the form to act on.
#pragma once

#include <QListWidget>
#include <QStringList>

namespace pelimoor {

class DirListBox : public QListWidget {
    Q_OBJECT
  public:
    explicit DirListBox(QWidget *parent = nullptr);

    // The open folder, absolute, without a trailing separator except at a root.
    QString path() const { return path_; }
    // Opens a folder. Fails, changing nothing, when it is not a folder that can
    // be listed.
    bool setPath(const QString &folder);
    // Rereads the open folder's subfolders from the disk.
    void refresh();

    int listIndex() const;
    void setListIndex(int index);
    // The full path of entry index (-n .. -1 ancestors and open folder, 0 .. subfolders).
    QString entryPath(int index) const;
    // Number of subfolders (entries 0 .. listCount() - 1).
    int listCount() const { return int(subfolders_.size()); }
    // Number of entries above 0: the open folder and its ancestors.
    int ancestorCount() const { return int(chain_.size()); }

  signals:
    void changed();
    void keyPress(int keyAscii);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Keeps the open folder in view when the list changes size.
    void resizeEvent(QResizeEvent *event) override;

  private:
    void rebuild(bool fresh = false);
    int rowOf(int index) const { return index + int(chain_.size()); }

    QString path_;
    QStringList chain_;      // root first, open folder last
    QStringList subfolders_; // names, sorted
};

} // namespace pelimoor
