// A fresh world for every test: its own settings store (XDG_CONFIG_HOME in a
// temporary folder), its own current directory, the settings record back at
// its first-run values, and helpers to answer message boxes and to read the
// store as the program left it.
#pragma once

#include "mainwin/frmMain.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Readable strings in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os) {
    *os << '"' << text.toStdString() << '"';
}

namespace pelimoor::test {

// Answers every message box that opens while it lives and records it.
class MessageBoxAnswerer {
  public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer);
    ~MessageBoxAnswerer();

    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    const QList<Seen> &seen() const { return seen_; }

  private:
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    QList<Seen> seen_;
};

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Folder below the test's own temporary folder, created.
    QString makeFolder(const QString &relative);
    // Empty files in a folder, created.
    void makeFiles(const QString &folder, const QStringList &names);

    // A started window (the load handler ran with this command line).
    frmMain &startWindow(const QString &commandLine = QString());
    // Closes the window as the user would; the shut-down runs.
    void closeWindow();
    // Forgets the window without its shut-down (as after "/U").
    void dropWindow();

    // Every family and TAR format offered, as if all libraries were present.
    void allFamiliesAvailable();

    QString storeValue(const QString &key) const;
    bool storeHas(const QString &key) const;
    void storeWrite(const QString &key, const QString &value) const;
    QStringList storeKeys() const;

    QTemporaryDir root_;
    QString config_;
    QString home_; // the current directory of the test
    std::unique_ptr<frmMain> window_;

  private:
    QString previousDir_;
};

} // namespace pelimoor::test
