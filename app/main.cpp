// The program: the main window's load handler decides whether it runs at all.
// One window per user session: a later start hands its archives to the
// running window and ends. "--extract-here" and "--extract-here-no-folder"
// run the file manager's Extract here instead of the window.
#include "app/extract_here.h"
#include "app/qt_dialog_setup.h"
#include "app/window_handover.h"
#include "controls/font_fallback.h"
#include "controls/message_box.h"
#include "controls/svg_icon.h"
#include "engine/local_time_zone.h"
#include "engine/names/file_names.h"
#include "engine/startup_log.h"
#include "mainwin/command_line_join.h"
#include "mainwin/frmMain.h"
#include "mainwin/stop_signals.h"

#include <QApplication>
#include <QDir>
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

    // The raw argv (Qt's own options taken out): an archive named in CP932
    // bytes stays that file.
    QStringList arguments = pelimoor::Path_Arguments(argc, argv);
    const QString first = arguments.value(0);
    if (first == QLatin1String("--extract-here") || first == QLatin1String("--extract-here-no-folder")) {
        arguments.removeFirst();
        return pelimoor::ExtractHere_Main(arguments, first == QLatin1String("--extract-here") ? 0 : 1);
    }

    const QString commandLine = pelimoor::CommandLine_Join(arguments);
    pelimoor::WindowHandover handover(QStringLiteral(PELIMOOR_PROGRAM));
    if (commandLine.toUpper() == QLatin1String("/U")) {
        // The running window would write the settings back when it closes.
        if (handover.windowRunning()) {
            pelimoor::MsgBox_Ok(
                nullptr, QStringLiteral("Pelimoorが起動しています。終了してからもう一度実行してください。"));
            return 0;
        }
    } else if (handover.start(commandLine, pelimoor::Path_CurrentFolder()) ==
               pelimoor::WindowHandover::Start::Handed) {
        qCInfo(pelimoor::lcStartup, "archives handed to the running window");
        return 0;
    }

    pelimoor::frmMain form;
    if (!form.Form_Load(commandLine))
        return 0;
    handover.setReceiver(
        [&form](const QString &handed, const QString &folder) { form.CommandLine_Receive(handed, folder); });
    QObject::connect(&form, &pelimoor::frmMain::shuttingDown, &handover,
                     &pelimoor::WindowHandover::stopListening);
    qCInfo(pelimoor::lcStartup, "main window shown: %s", form.isVisible() ? "yes" : "no");
    pelimoor::StopSignals stopSignals(&form);
    const int status = app.exec();
    return stopSignals.received() ? 2 : status;
}
