// The drive list: a combo of the mounted local volumes, each shown as its
// root path and label. changed() fires whenever the selected drive changes,
// by the user or from code; Enter is reported by keyPress(13).
#pragma once

#include "controls/volumes.h"

#include <QComboBox>

namespace pelimoor {

class DriveListBox : public QComboBox {
    Q_OBJECT
  public:
    explicit DriveListBox(QWidget *parent = nullptr);

    // The selected drive's text, empty when none is selected.
    QString drive() const;
    // Selects the drive of a path or drive text (the volume whose root is its
    // longest prefix). Fails, leaving the selection as it was, when there is
    // no such volume or it is not ready.
    bool setDrive(const QString &pathOrDriveText);
    // Rereads the mounted volumes, keeping the selection where it still exists.
    void refreshVolumes();

  private:
    void fill(const QList<Volume> &volumes);

  public:
  signals:
    void changed();
    void keyPress(int keyAscii);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showPopup() override;

  private:
    QList<Volume> volumes_;
};

} // namespace pelimoor
