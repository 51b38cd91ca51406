// Qt's own dialogs (the save dialog, the font dialog, the buttons of message
// boxes) in the user's language, and Qt's file dialog keeping its state out of
// the folder of the program's settings file.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace pelimoor {

// Loads Qt's translations ("qtbase") for locale from Qt's translations folder
// (Debian's qt6-translations-l10n) and installs them in app, which owns the
// translator returned; nullptr when the locale has no translation.
QTranslator *installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale::system());

// Qt's file dialog writes its sidebar and history to QtProject.conf in the
// user's settings folder, next to the program's TRIVO.ini. This sends that file
// to the cache folder (XDG_CACHE_HOME/pelimoor); the program's own INI store
// is not affected. Returns the folder chosen.
QString keepQtDialogStateApart();

} // namespace pelimoor
