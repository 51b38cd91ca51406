/*
 * Gives each window test its own surroundings and takes them down again. SetUp points the settings
 * store and the current directory into a temporary folder before a window exists, and startWindow
 * replaces the previous window and resets the settings record before it loads the next one. The
 * store helpers each open a QSettings of their own on that folder, apart from the window's
 * objects. TearDown undoes the steps in an order that keeps whatever is still in use alive.
 */
#include "tests/support/window_fixture.h"

#include "engine/app_settings.h"
#include "engine/archiver_library.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace pelimoor::testing {

void WindowTest::SetUp() {
    ASSERT_TRUE(root_.isValid());
    config_ = root_.filePath(QStringLiteral("config"));
    home_ = root_.filePath(QStringLiteral("home"));
    QDir().mkpath(config_);
    QDir().mkpath(home_);
    qputenv("XDG_CONFIG_HOME", config_.toLocal8Bit());
    // Needed besides the variable, since QSettings keeps the user path it worked out at its first
    // use in the process.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_);
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(home_);
    resetAppSettings();
}

void WindowTest::TearDown() {
    // The window goes first, while the libraries and the folder it may use still exist.
    dropWindow();
    if (scripted_) {
        // The pointer is withdrawn before the set behind it is destroyed.
        setArchiverLibraries(nullptr);
        scripted_.reset();
    }
    QDir::setCurrent(previousDir_);
}

ScriptedArchivers &WindowTest::scriptedLibraries() {
    if (!scripted_) {
        scripted_ = std::make_unique<ScriptedArchivers>();
        setArchiverLibraries(scripted_.get());
    }
    return *scripted_;
}

QString WindowTest::makeFolder(const QString &relative) {
    const QString path = root_.filePath(relative);
    QDir().mkpath(path);
    return QDir(path).absolutePath();
}

// Each file holds the single byte "x". A failed open ends this helper, not the test that called
// it.
void WindowTest::makeFiles(const QString &folder, const QStringList &names) {
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("x");
    }
}

frmMain &WindowTest::startWindow(const QString &commandLine) {
    dropWindow();
    resetAppSettings();
    window_ = startMainWindow(commandLine);
    EXPECT_TRUE(window_) << "the load handler ended the program";
    return *window_;
}

void WindowTest::closeWindow() {
    if (window_) {
        window_->close();
        // Delivers events the close has queued while the window still exists.
        QApplication::processEvents();
        window_.reset();
    }
}

void WindowTest::dropWindow() {
    if (window_) {
        // Hiding sends no close event, so the window's close handling is passed over.
        window_->hide();
        window_.reset();
    }
}

// To be called after startWindow, which resets the settings record and would lose these flags.
void WindowTest::allFamiliesAvailable() {
    auto &x = appSettings().extract;
    for (auto *family : {&x.lzh, &x.zip, &x.ish, &x.arj, &x.cab, &x.sevenZip, &x.rar})
        family->available = true;
    x.tar.available = true;
}

// A missing key and an empty value both give an empty string; storeHas tells them apart.
QString WindowTest::storeValue(const QString &key) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
    s.beginGroup(QStringLiteral("Pelimoor Win32"));
    return s.value(key).toString();
}

bool WindowTest::storeHas(const QString &key) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
    s.beginGroup(QStringLiteral("Pelimoor Win32"));
    return s.contains(key);
}

void WindowTest::storeWrite(const QString &key, const QString &value) const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
    s.beginGroup(QStringLiteral("Pelimoor Win32"));
    s.setValue(key, value);
    s.sync();
}

// No group is opened, so the keys carry their group, as in "Pelimoor Win32/<key>".
QStringList WindowTest::storeKeys() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
    return s.allKeys();
}

} // namespace pelimoor::testing
