#include "mainwin/accessible_names.h"

#include "mainwin/frmMain.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace pelimoor {

namespace {

const QString kInputHeading = QStringLiteral("圧縮ファイル名");
const QString kOutputHeading = QStringLiteral("解凍先フォルダ名");

QString named(const QString &heading, const char *what) {
    return heading + QStringLiteral(" ") + QString::fromUtf8(what);
}

// A drive list and the list its drop-down opens carry the same name.
void nameDriveList(QComboBox *drive, const QString &name) {
    drive->setAccessibleName(name);
    drive->view()->setAccessibleName(name);
}

} // namespace

void AccessibleNames_Set(frmMain &form) {
    nameDriveList(form.dlbDriveIn, named(kInputHeading, "ドライブ"));
    form.dlbDirIn->setAccessibleName(named(kInputHeading, "フォルダ"));
    form.flbFileIn->setAccessibleName(named(kInputHeading, "ファイル"));
    form.ltbKaitouIn->setAccessibleName(QStringLiteral("解凍する圧縮ファイル"));
    nameDriveList(form.dlbDriveOut, named(kOutputHeading, "ドライブ"));
    form.dlbDirOut->setAccessibleName(named(kOutputHeading, "フォルダ"));
    form.txbDirOutPath->setAccessibleName(kOutputHeading);
    form.lstExec->setAccessibleName(QStringLiteral("実行ログ"));
    form.pnlLeft->setAccessibleName(kInputHeading);
    form.pnlRight->setAccessibleName(kOutputHeading);
}

} // namespace pelimoor
