// Qt's own dialogs speak the user's language, and its file dialog keeps its
// state out of the settings folder.
#include "app/qt_dialog_setup.h"
#include "engine/settings_store.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>
#include <QTranslator>

namespace pelimoor::testing {
namespace {

// The application outlives a single test and a translator stays installed in it, so the fixture
// holds it in translator_ and takes it out again in TearDown; otherwise later tests in the same
// process would read Japanese too.
class QtDialogsTest : public WindowTest {
  protected:
    void TearDown() override {
        // Null when the test installed nothing; delete accepts null, so only the removal is
        // guarded.
        if (translator_)
            QCoreApplication::removeTranslator(translator_);
        delete translator_;
        WindowTest::TearDown();
    }
    void japanese() {
        translator_ = installQtTranslations(*qApp, QLocale(QLocale::Japanese, QLocale::Japan));
        ASSERT_NE(translator_, nullptr) << "qtbase_ja.qm not found (qt6-translations-l10n)";
    }
    QTranslator *translator_ = nullptr;
};

// The program's Log Save opens the save dialog; its title comes from Qt.
TEST_F(QtDialogsTest, SaveDialogOfLogSaveReadsJapanese) {
    japanese();
    frmMain &w = startWindow();
    w.lstExec->AddExec(QStringLiteral("全て終了しました"));
    QString title;
    QStringList buttons;
    // mnuLogSave_Click does not return while its modal dialog is open, so the work on the dialog
    // is queued first. The zero timer fires inside the dialog's own event loop, reads the texts
    // while the dialog still exists and rejects it, which lets the click return.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            buttons.append(button->text());
        dialog->reject();
    });
    w.mnuLogSave_Click();
    EXPECT_EQ(title, QStringLiteral("名前を付けて保存"));
    EXPECT_FALSE(buttons.contains(QStringLiteral("Cancel"))) << buttons.join(u',').toStdString();
    EXPECT_FALSE(buttons.contains(QStringLiteral("&Save"))) << buttons.join(u',').toStdString();
}

TEST_F(QtDialogsTest, FontDialogReadsJapanese) {
    japanese();
    QFontDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("フォントの選択"));
    auto *box = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

TEST_F(QtDialogsTest, EnglishStaysEnglish) {
    // Not checked for null: English is what Qt shows without a translator, so either result of the
    // call serves.
    translator_ = installQtTranslations(*qApp, QLocale(QLocale::English, QLocale::UnitedStates));
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save As"));
}

TEST_F(QtDialogsTest, FileDialogWritesNoQtProjectConfNextToTheSettings) {
    const QString cache = makeFolder(QStringLiteral("cache"));
    // Set before keepQtDialogStateApart, because the folder that function returns is expected to
    // lie below this one.
    qputenv("XDG_CACHE_HOME", cache.toLocal8Bit());
    const QString apart = keepQtDialogStateApart();
    EXPECT_TRUE(apart.startsWith(cache));
    frmMain &w = startWindow();
    w.lstExec->AddExec(QStringLiteral("x"));
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    w.mnuLogSave_Click();
    closeWindow();
    const QString settingsFolder = QFileInfo(Setting_FilePath()).absolutePath();
    // Settings having been written here shows that the right folder is looked at; the last check
    // shows that the dialog did save its state, only elsewhere.
    EXPECT_TRUE(QFileInfo::exists(settingsFolder + QStringLiteral("/TRIVO.ini")));
    EXPECT_FALSE(QFileInfo::exists(settingsFolder + QStringLiteral("/QtProject.conf")));
    EXPECT_TRUE(QFileInfo::exists(apart + QStringLiteral("/QtProject.conf")));
    qunsetenv("XDG_CACHE_HOME");
}

} // namespace
} // namespace pelimoor::testing
