// frmAbout: the program's name and version label, a one-line description, the
// author credit and one line for each archiver library found at start-up.
#pragma once

#include "controls/panel_3d.h"
#include "dialogs/dialog_form.h"
#include "dialogs/form_place.h"

#include <QLabel>
#include <QPushButton>
#include <array>
#include <cstdint>

namespace pelimoor {

// The text of intVer / 100 in single precision, formatted "0.00": 98 gives
// "0.98", 1000 gives "10.00".
QString VerMake(int16_t intVer);

// One line for each library: the six, then UN7ZIP32 and UNRAR32.
inline constexpr int kLibraryLines = 8;

// The library lines in the fixed order LZH, ZIP, ISH, ARJ, TAR, CAB, 7Z, RAR,
// one per family found, each its padded library name, "Ver." and VerMake of
// its version; empty texts fill the remaining places.
std::array<QString, kLibraryLines> About_LibraryLines();

class frmAbout : public DialogForm {
    Q_OBJECT
  public:
    frmAbout(MainWindowHost &host, QWidget *parent);

    void Form_Load() override;
    void Form_QueryUnload() override;

    // Controls, named as the form has them.
    Panel3D *pnlAbout;
    QLabel *lblAboutProgName;
    QLabel *lblAboutVersion;
    QLabel *lblAboutTitle;
    QLabel *imgAbout;
    QLabel *lblAboutName;
    std::array<QLabel *, kLibraryLines> lblVer;
    QPushButton *btnOK;

    void btnOK_Click();

  private:
    void buildControls();
    void Font_Set();

    FormPlace place_;
};

} // namespace pelimoor
