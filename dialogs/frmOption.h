// frmOption: which archive families and extra extensions count as archives,
// what happens to an archive after its extraction, and whether the folders
// the program makes are named in upper case. Changes reach AppSettings only
// through "設定", which then rebuilds the main window's file pattern and
// empties its queue and log.
#pragma once

#include "controls/panel_3d.h"
#include "dialogs/dialog_form.h"
#include "dialogs/form_place.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>

namespace pelimoor {

class frmOption : public DialogForm {
    Q_OBJECT
  public:
    frmOption(MainWindowHost &host, QWidget *parent);

    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload() override;

    // Controls, named as the form has them.
    Panel3D *pnlOption;
    QCheckBox *ckbLZH;
    std::array<Panel3D *, 1> pnlLZH;
    QCheckBox *ckbLZH_EXE;
    QCheckBox *ckbLZH_X;
    QCheckBox *ckbLZH_LHA;
    QCheckBox *ckbZIP;
    Panel3D *pnlZIP;
    QCheckBox *ckbZIP_EXE;
    QCheckBox *ckbARJ;
    Panel3D *pnlARJ;
    QCheckBox *ckbARJ_EXE;
    QCheckBox *ckbISH;
    Panel3D *pnlISH;
    QCheckBox *ckbISH_LOG;
    QCheckBox *ckbCAB;
    Panel3D *pnlCAB;
    QCheckBox *ckbCAB_EXE;
    QCheckBox *ckbTAR;
    Panel3D *pnlTar;
    QCheckBox *ckbTAR_TAR;
    QCheckBox *ckbTAR_TARGZ;
    QCheckBox *ckbTAR_TGZ;
    QCheckBox *ckbTAR_TARZ;
    QCheckBox *ckbTAR_TAZ;
    QCheckBox *ckbTAR_GZ;
    QCheckBox *ckbTAR_Z;
    // 7z and RAR, and the TAR forms after the seven, in the right column
    // below ckbUCase.
    QCheckBox *ckb7Z;
    Panel3D *pnl7Z;
    QCheckBox *ckb7Z_001;
    QCheckBox *ckbRAR;
    QLabel *lblTarMore;
    Panel3D *pnlTarMore;
    QCheckBox *ckbTAR_TARBZ2;
    QCheckBox *ckbTAR_TBZ;
    QCheckBox *ckbTAR_TBZ2;
    QCheckBox *ckbTAR_TARXZ;
    QCheckBox *ckbTAR_TXZ;
    QCheckBox *ckbTAR_TARZST;
    QCheckBox *ckbTAR_TZST;
    QCheckBox *ckbTAR_BZ2;
    QCheckBox *ckbTAR_XZ;
    QCheckBox *ckbTAR_LZMA;
    QCheckBox *ckbTAR_ZST;
    QLabel *lblAshuku;
    Panel3D *pnlAshuku;
    std::array<QRadioButton *, 4> obtCopy;
    QCheckBox *ckbUCase;
    QPushButton *btnInit;
    QPushButton *btnCancel;
    QPushButton *btnOk;

    // True when something was changed since the dialog was last activated.
    bool blnChanged = false;

    // Event handlers.
    void ckbFamily_Click(QCheckBox *family);
    void ckbOther_Click();
    void obtCopy_Click(int index);
    void btnInit_Click();
    void btnOk_Click();
    void btnCancel_Click();

  private:
    void buildControls();
    void connectHandlers();
    void Font_Set();
    void Option_Show();
    void Option_Set();
    void Option_Init();
    void Option_Enable();
    void changed();
    // The dependent boxes of a family box (none for ckbCAB and ckbRAR).
    QList<QCheckBox *> dependents(const QCheckBox *family) const;
    void selectPostAction(int16_t action);

    FormPlace place_;
};

} // namespace pelimoor
