// frmDefault: the two folders in which the main window's panes open at
// start-up, and for each whether it is used. Two panes of a drive list, a
// folder list and the picked folder as an abbreviated path; "設定" stores the
// four folder fields of AppSettings (the main window's panes stay where they
// are; the new defaults apply at the next start).
#pragma once

#include "controls/drive_list.h"
#include "controls/folder_list.h"
#include "controls/panel_3d.h"
#include "dialogs/default_layout.h"
#include "dialogs/dialog_form.h"
#include "dialogs/form_place.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pelimoor {

class frmDefault : public DialogForm {
    Q_OBJECT
  public:
    frmDefault(MainWindowHost &host, QWidget *parent);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload() override;

    // Controls, named as the form has them.
    Panel3D *pnlLeft;
    QCheckBox *cbxDriveIn;
    QLabel *lblDriveIn;
    DriveListBox *dlbDriveIn;
    QLabel *lblDirIn;
    DirListBox *dlbDirIn;
    QLineEdit *txbDirInPath;
    Panel3D *pnlRight;
    QCheckBox *cbxDriveOut;
    QLabel *lblDriveOut;
    DriveListBox *dlbDriveOut;
    QLabel *lblDirOut;
    DirListBox *dlbDirOut;
    QLineEdit *txbDirOutPath;
    Panel3D *pnlDown;
    QPushButton *btnCancel;
    QPushButton *btnOk;

    // Form-level state.
    bool blnChanged = false;
    QString strDirIn;  // the input folder picked, normalised, ending in a separator
    QString strDirOut; // the same for the output folder

    // Event handlers.
    void dlbDriveIn_Change();
    void dlbDriveOut_Change();
    void dlbDirIn_Change();
    void dlbDirOut_Change();
    void cbxDriveIn_Click();
    void cbxDriveOut_Click();
    void dlbDrive_KeyPress(DirListBox *folderList, int keyAscii);
    void dlbDir_KeyPress(DirListBox *folderList, int keyAscii);
    void btnOk_Click();
    void btnCancel_Click();

    // The layout handler, and the geometry in twips as last laid out.
    void Form_Resize();
    const DefaultLayout &layoutTwips() const { return layout_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void buildControls();
    void connectHandlers();
    void Font_Set();
    void changed();
    void driveChange(DriveListBox *drive, DirListBox *dir);
    void folderChange(DirListBox *dir, QString &folderText, QLineEdit *pathText);
    void paneEnable(QCheckBox *box, const QList<QWidget *> &controls);
    void paneOpen(DriveListBox *drive, DirListBox *dir, const QString &folder, bool &fellBack);
    void paneCheck(QCheckBox *box, bool enabled, const QList<QWidget *> &controls);
    void driveOutCaption();
    void readAutoSizes();
    void placeControls();

    FormPlace place_;
    DefaultLayout layout_;
    bool loaded_ = false;
};

} // namespace pelimoor
