// The program: the main window's load handler decides whether it runs at all.
#include "controls/font_fallback.h"
#include "engine/local_time_zone.h"
#include "mainwin/command_line_join.h"
#include "mainwin/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    pelimoor::cacheLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELIMOOR_VERSION_LABEL));
    pelimoor::installJapaneseFontFallbacks();

    pelimoor::frmMain form;
    if (!form.Form_Load(pelimoor::CommandLine_Join(QApplication::arguments().mid(1))))
        return 0;
    return app.exec();
}
