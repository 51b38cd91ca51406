/*
 * Gives each window test a temporary folder of its own, with the settings store in "config" and
 * the current directory in "home", and puts the old directory back afterwards. A test normally
 * starts its window with startWindow() and ends it with closeWindow(), which goes through the
 * window's close handling, or with dropWindow(), which does not. The store functions open the
 * settings file afresh on each call, so they work independently of the running window. Message
 * boxes are answered by a timer, because a modal box blocks the code that opened it.
 */
#include "window_fixture.h"

#include "engine/app_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace pelimoor::test {

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer) : answer_(answer) {
    timer_.setInterval(10);
    // Runs inside the event loop of the modal box. The box is recorded before the click, which may
    // end its life. If it lacks the wanted button, its first one is pressed.
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen_.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        QAbstractButton *button = box->button(answer_);
        if (!button)
            button = box->buttons().value(0);
        button->click();
    });
    timer_.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

void WindowTest::SetUp() {
    ASSERT_TRUE(root_.isValid());
    config_ = root_.filePath(QStringLiteral("config"));
    home_ = root_.filePath(QStringLiteral("home"));
    QDir().mkpath(config_);
    QDir().mkpath(home_);
    qputenv("XDG_CONFIG_HOME", config_.toLocal8Bit());
    // Set before a window or store function opens the settings, since QSettings applies a path
    // only to objects created later.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config_);
    previousDir_ = QDir::currentPath();
    QDir::setCurrent(home_);
    resetAppSettings();
}

void WindowTest::TearDown() {
    dropWindow();
    QDir::setCurrent(previousDir_);
}

QString WindowTest::makeFolder(const QString &relative) {
    const QString path = root_.filePath(relative);
    QDir().mkpath(path);
    return QDir(path).absolutePath();
}

void WindowTest::makeFiles(const QString &folder, const QStringList &names) {
    for (const QString &name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("x");
    }
}

frmMain &WindowTest::startWindow(const QString &commandLine) {
    // At most one window exists at a time, so an earlier reference is invalid after this call.
    dropWindow();
    resetAppSettings();
    window_ = std::make_unique<frmMain>();
    EXPECT_TRUE(window_->Form_Load(commandLine));
    QApplication::processEvents();
    return *window_;
}

void WindowTest::closeWindow() {
    if (window_) {
        window_->close();
        QApplication::processEvents();
        window_.reset();
    }
}

// Hiding sends no close event, so the store stays as the test wrote it.
void WindowTest::dropWindow() {
    if (window_) {
        window_->hide();
        window_.reset();
    }
}

void WindowTest::allFamiliesAvailable() {
    auto &x = appSettings().extract;
    for (auto *family : {&x.lzh, &x.zip, &x.ish, &x.arj, &x.cab})
        family->available = true;
    x.tar.available = true;
}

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

QStringList WindowTest::storeKeys() const {
    QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("TRIVO"));
    // Read without entering the group, so keys outside it count too.
    return s.allKeys();
}

} // namespace pelimoor::test
