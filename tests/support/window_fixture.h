// A fresh world for every GoogleTest test of a form: its own settings store
// (XDG_CONFIG_HOME in a temporary folder), its own current directory, the
// settings record back at its first-run values, scripted archiver libraries
// on request, and helpers to read the store as the program left it.
#pragma once

#include "mainwin/frmMain.h"
#include "tests/support/main_window_start.h"
#include "tests/support/message_box_answerer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/scripted_archivers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace pelimoor::testing {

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
    // The scripted library set, in place of the real libraries, from now to
    // the end of the test; the next start's Dll_Check probes it.
    ScriptedArchivers &scriptedLibraries();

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
    std::unique_ptr<ScriptedArchivers> scripted_;
};

} // namespace pelimoor::testing
