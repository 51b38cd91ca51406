#include "app/qt_dialog_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace pelimoor {

QTranslator *installQtTranslations(QCoreApplication &app, const QLocale &locale) {
    auto *translator = new QTranslator(&app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

QString keepQtDialogStateApart() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // The native store keeps Qt's state apart from ours already.
    return QString();
#else
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                               .filePath(QStringLiteral("pelimoor"));
    // Only the native format moves: the program's store is an INI file of its own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    return folder;
#endif
}

} // namespace pelimoor
