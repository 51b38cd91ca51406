// The program: the main window's load handler decides whether it runs at all.
#include "app/qt_dialog_setup.h"
#include "controls/font_fallback.h"
#include "controls/svg_icon.h"
#include "engine/local_time_zone.h"
#include "engine/names/file_names.h"
#include "engine/startup_log.h"
#include "mainwin/command_line_join.h"
#include "mainwin/frmMain.h"
#include "mainwin/stop_signals.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char *argv[]) {
    pelimoor::cacheLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(PELIMOOR_VERSION_LABEL));
    // The desktop file names the program to the window manager and the task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral(PELIMOOR_DESKTOP_FILE));
    QApplication::setWindowIcon(pelimoor::svgIcon(QStringLiteral("pelimoor")));
    pelimoor::installQtTranslations(app);
    pelimoor::keepQtDialogStateApart();
    pelimoor::installJapaneseFontFallbacks();

    pelimoor::frmMain form;
    // The raw argv (Qt's own options taken out): an archive named in CP932
    // bytes stays that file.
    if (!form.Form_Load(pelimoor::CommandLine_Join(pelimoor::Path_Arguments(argc, argv))))
        return 0;
    qCInfo(pelimoor::lcStartup, "main window shown: %s", form.isVisible() ? "yes" : "no");
    pelimoor::StopSignals stopSignals(&form);
    const int status = app.exec();
    return stopSignals.received() ? 2 : status;
}
