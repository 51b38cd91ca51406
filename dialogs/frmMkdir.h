// frmMkdir: makes one new folder directly inside the main window's output
// folder and, when it was made, opens it in the output pane. The dialog keeps
// its height; its width follows the window.
#pragma once

#include "controls/panel_3d.h"
#include "dialogs/dialog_form.h"
#include "dialogs/form_place.h"
#include "dialogs/mkdir_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace pelimoor {

extern const char *const kMkdirSeparatorMessage;
extern const char *const kMkdirFailedMessage;

class frmMkdir : public DialogForm {
    Q_OBJECT
  public:
    frmMkdir(MainWindowHost &host, QWidget *parent);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload() override;

    // Controls, named as the form has them.
    Panel3D *pnlMkdirUp;
    QLabel *lblMkdirGen;
    QLabel *lblMkdirGenDir;
    QLabel *lblMkdirName;
    QLineEdit *tbxMkdir;
    Panel3D *pnlMkdirDown;
    QPushButton *btnCancel;
    QPushButton *btnOk;

    // Form-level state.
    QString strGenDir; // the output folder after Path_Normalize; empty when it cannot be resolved

    // False, after telling the user, when the name would reach below the folder.
    bool Name_Check(const QString &name);

    // Event handlers.
    void tbxMkdir_Change();
    void btnOk_Click();
    void btnCancel_Click();

    // The layout handler, and the geometry in twips as last laid out.
    void Form_Resize();
    const MkdirLayout &layoutTwips() const { return layout_; }

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void buildControls();
    void Font_Set();
    void readAutoSizes();
    void placeControls();

    FormPlace place_;
    MkdirLayout layout_;
};

} // namespace pelimoor
