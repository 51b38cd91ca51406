/*
 * Builds the spoken names from the same constants that caption the panes, so a changed heading
 * changes both.
 */
#include "mainwin/accessible_names.h"

#include "controls/accessible_name.h"
#include "mainwin/frmMain.h"

namespace pelimoor {

namespace {

// Both callers' parts are kept whole: "解凍先フォルダ名" and "フォルダ" give "解凍先フォルダ名 フォルダ".
QString named(const QString &heading, const char *what) {
    return heading + QStringLiteral(" ") + QString::fromUtf8(what);
}

} // namespace

// Must run after the form has built its controls, whose pointers it passes on.
void AccessibleNames_Set(frmMain &form) {
    Accessible_Name(form.dlbDriveIn, named(kInputHeading, "ドライブ"));
    Accessible_Name(form.dlbDirIn, named(kInputHeading, "フォルダ"));
    Accessible_Name(form.flbFileIn, named(kInputHeading, "ファイル"));
    Accessible_Name(form.ltbKaitouIn, QStringLiteral("解凍する圧縮ファイル"));
    Accessible_Name(form.dlbDriveOut, named(kOutputHeading, "ドライブ"));
    Accessible_Name(form.dlbDirOut, named(kOutputHeading, "フォルダ"));
    Accessible_Name(form.txbDirOutPath, kOutputHeading);
    Accessible_Name(form.lstExec, QStringLiteral("実行ログ"));
    Accessible_Name(form.pnlLeft, kInputHeading);
    Accessible_Name(form.pnlRight, kOutputHeading);
}

} // namespace pelimoor
