// Encrypted archives through the real main window (offscreen) and the real
// ZIP and ARJ libraries: the passphrase dialog that a run shows, its answers,
// and where a passphrase never ends up.
#include "dialogs/frmPassword.h"
#include "engine/app_settings.h"
#include "engine/archiver_library.h"
#include "mainwin/frmMain.h"
#include "tests/support/main_window_start.h"
#include "tests/support/message_box_answerer.h"
#include "tests/support/window_test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace pelimoor;
using namespace pelimoor::testing;

namespace {

const QString kAllDone = QStringLiteral("全て終了しました");
const QString kStopped = QStringLiteral("中断しました");

// PELIMOOR_TESTDATA has to be a string literal supplied by the build, since the compiler joins it
// to the text that follows.
QString dataPath(const QString &relative) {
    return QStringLiteral(PELIMOOR_TESTDATA "/passphrase/") + relative;
}

// Returns an empty array for a missing file too, so callers that may meet empty content need a
// separate check that the file exists.
QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Types text into the dialog and presses one of its buttons.
void answer(QWidget *modal, const QString &text, bool sameForRun, const char *button) {
    auto *dialog = qobject_cast<frmPassword *>(modal);
    QVERIFY2(dialog, "the modal widget is the passphrase dialog");
    // Checked at every answer, so no dialog handled here may show the typed passphrase in clear.
    QCOMPARE(dialog->tbxPassword->echoMode(), QLineEdit::Password);
    // Keys where QTest can type them; Japanese text as an input method commits it.
    bool ascii = true;
    // An empty text counts as ASCII and then types nothing, which suits the cancel and stop
    // answers.
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii)
        QTest::keyClicks(dialog->tbxPassword, text);
    else
        dialog->tbxPassword->insert(text);
    dialog->ckbSame->setChecked(sameForRun);
    // Wrapped in QByteArray so that == compares the characters; two plain char pointers would be
    // compared by address.
    QPushButton *press = QByteArray(button) == "ok"       ? dialog->btnOk
                         : QByteArray(button) == "cancel" ? dialog->btnCancel
                                                          : dialog->btnStop;
    QTest::mouseClick(press, Qt::LeftButton);
}

} // namespace

// Unlike the window, the temporary folder lives as long as the test object and is shared by all
// tests; init() empties the output part of it each time. The handlers for the dialogs are
// registered before the click on the run button, because that click returns only when the run is
// over.
class PassphraseWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString in_, out_;
    std::unique_ptr<frmMain> win_;

    // Queues copies of the fixtures.
    QStringList queue(const QStringList &fixtures) {
        QStringList queued;
        for (const QString &fixture : fixtures) {
            const QString copy = in_ + u'/' + fixture;
            // QFile::copy() does not overwrite, and the input folder keeps the copies of earlier
            // tests.
            QFile::remove(copy);
            if (!QFile::copy(dataPath(fixture), copy))
                return {};
            win_->ltbKaitouIn->addItem(copy);
            queued.append(copy);
        }
        win_->RunButton_Check();
        return queued;
    }
    // Compares the extracted files byte by byte with their plain originals under src/. The extra
    // check for existence is needed because readAll() gives the same empty result for a missing
    // file as for an empty one.
    bool extractedAsSource(const QString &folder, const QStringList &files) {
        for (const QString &file : files)
            if (readAll(folder + u'/' + file) != readAll(dataPath(QStringLiteral("src/") + file)) ||
                !QFile::exists(folder + u'/' + file))
                return false;
        return true;
    }

  private slots:
    void init() {
        in_ = root_.path() + QStringLiteral("/in");
        out_ = root_.path() + QStringLiteral("/out");
        // Without this, files extracted by an earlier test could pass for the result of the
        // current one.
        QDir(out_).removeRecursively();
        QVERIFY(QDir().mkpath(in_) && QDir().mkpath(out_));
        QDir::setCurrent(root_.path());
        resetAppSettings();
        setArchiverLibraries(nullptr);
        win_ = startMainWindow();
        QVERIFY(win_);
        // Asked after the window has started, when the settings tell which libraries were found.
        // Skipping here skips the test function itself.
        if (!appSettings().extract.zip.available || !appSettings().extract.arj.available)
            QSKIP("the ZIP and ARJ libraries are not built");
        QVERIFY(win_->dlbDirOut->setPath(out_));
    }
    void cleanup() { win_.reset(); }

    void rightPassphrase_data() {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("ZipCrypto") << "zipcrypto.zip";
        QTest::newRow("AES-256") << "aes256.zip";
        QTest::newRow("garbled ARJ") << "garbled.arj";
        QTest::newRow("Japanese, CP932 bytes") << "japanese-cp932.zip";
    }
    // The fixture's name selects the rest: a name starting with "japanese" has its own passphrase
    // and holds memo.txt alone, the others share one passphrase and also hold docs/report.txt,
    // which covers a subfolder.
    void rightPassphrase() {
        QFETCH(QString, fixture);
        queue({fixture});
        const QString passphrase = fixture.startsWith(u"japanese") ? QStringLiteral("秘密の鍵") : "sesame";
        QString shown;
        onNextModal([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<frmPassword *>(modal))
                shown = dialog->lblArchive->text();
            answer(modal, passphrase, false, "ok");
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        // The dialog names the archive without its folder, so the user can tell which one is
        // asking.
        QCOMPARE(shown, fixture);
        // Button 0 extracts into a folder named after the archive in capitals: zipcrypto.zip goes
        // to ZIPCRYPTO.
        const QString folder = out_ + u'/' + QFileInfo(fixture).completeBaseName().toUpper();
        const QStringList files =
            fixture.startsWith(u"japanese")
                ? QStringList{QStringLiteral("memo.txt")}
                : QStringList{QStringLiteral("memo.txt"), QStringLiteral("docs/report.txt")};
        QVERIFY2(extractedAsSource(folder, files), qPrintable(win_->lstExec->lines().join(u'\n')));
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        QVERIFY(win_->queueEntries().isEmpty());
    }

    // A wrong answer asks again, saying so; ｷｬﾝｾﾙ then gives that archive up
    // and the run goes on with the next.
    void wrongThenCancel() {
        const QStringList queued = queue({"aes256.zip", "mixed.zip"});
        QString secondPrompt;
        // Each handler arranges the next one after its own answer; this is in time because the
        // next dialog opens only after the present one has closed. The third dialog belongs to
        // mixed.zip.
        onNextModal([&](QWidget *first) {
            answer(first, QStringLiteral("not it"), false, "ok");
            onNextModal([&](QWidget *second) {
                if (auto *dialog = qobject_cast<frmPassword *>(second))
                    secondPrompt = dialog->lblPrompt->text();
                answer(second, QString(), false, "cancel");
                onNextModal([&](QWidget *third) { answer(third, QStringLiteral("sesame"), false, "ok"); });
            });
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QCOMPARE(secondPrompt, QString::fromUtf8(kPasswordWrong));
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        // The archive given up stays queued for a later try, while mixed.zip has left the queue.
        // The run still ends normally, since cancel concerns one archive only.
        QCOMPARE(win_->queueEntries(), QStringList{queued[0]});
        QVERIFY(!QFile::exists(out_ + QStringLiteral("/AES256/memo.txt")));
        // The reason for the failure is kept at the queue entry, where the user can read it after
        // the run.
        QVERIFY(win_->ltbKaitouIn->item(0)->toolTip().contains(u"wrong passphrase"));
        QVERIFY(extractedAsSource(out_ + QStringLiteral("/MIXED"),
                                  {QStringLiteral("readme.txt"), QStringLiteral("memo.txt")}));
    }

    // 解凍中断 in the dialog, and Escape, stop the run: both archives stay queued.
    void stopFromTheDialog_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("解凍中断") << false;
        QTest::newRow("Escape") << true;
    }
    void stopFromTheDialog() {
        QFETCH(bool, escape);
        const QStringList queued = queue({"zipcrypto.zip", "garbled.arj"});
        // One handler is enough for two encrypted archives: the run stops at the first, so
        // garbled.arj does not get to ask.
        onNextModal([&](QWidget *modal) {
            if (escape)
                QTest::keyClick(modal, Qt::Key_Escape);
            else
                answer(modal, QString(), false, "stop");
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QCOMPARE(win_->lstExec->lines().last(), kStopped);
        QCOMPARE(win_->queueEntries(), queued);
        QVERIFY(QDir(out_).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    }

    // A stop asked for elsewhere (the signals' close) closes the dialog.
    void stopWhileTheDialogIsOpen() {
        const QStringList queued = queue({"zipcrypto.zip"});
        bool closedItself = false;
        onNextModal([&](QWidget *modal) {
            // Called as a function, since the open modal dialog keeps mouse clicks from the main
            // window.
            win_->btnCancel_Click();
            // The dialog may be deleted while the wait below processes events; QPointer then turns
            // null instead of dangling, and either state counts as closed.
            QPointer<QWidget> open(modal);
            closedItself = QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 2000);
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QVERIFY(closedItself);
        QCOMPARE(win_->lstExec->lines().last(), kStopped);
        QCOMPARE(win_->queueEntries(), queued);
    }

    // The box lets the run try the same passphrase on its later archives:
    // one question for two archives.
    void sameForTheRun() {
        queue({"zipcrypto.zip", "garbled.arj", "aes128.zip"});
        int questions = 0;
        // Keeps hold of the handler for a second dialog, which is not expected to fire, so that it
        // can be removed after the run. It becomes null by itself if the handler is already gone.
        QPointer<QObject> secondQuestion;
        onNextModal([&](QWidget *modal) {
            ++questions;
            answer(modal, QStringLiteral("sesame"), true, "ok");
            // Closes an unwanted second question, so that a mistake shows up in the counter and
            // does not leave the run waiting. The first answer must serve the two archives after
            // it.
            secondQuestion = onNextModal([&](QWidget *later) {
                ++questions;
                later->close();
            });
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QTest::qWait(50);
        // A handler left waiting would catch the dialog of the next run below, close it and spoil
        // both the count and the answer.
        delete secondQuestion.data(); // no second question came: the guard ends with the run
        QCOMPARE(questions, 1);
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        QVERIFY(win_->queueEntries().isEmpty());
        for (const QString folder : {"ZIPCRYPTO", "GARBLED", "AES128"})
            QVERIFY(extractedAsSource(out_ + u'/' + folder, {QStringLiteral("memo.txt")}));
        // The next run asks again.
        queue({"aes256.zip"});
        onNextModal([&](QWidget *modal) {
            ++questions;
            answer(modal, QStringLiteral("sesame"), false, "ok");
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        // One question from each run: the ticked box holds for its own run and is forgotten
        // afterwards.
        QCOMPARE(questions, 2);
    }

    // Neither the settings, the saved log, the tooltip nor the output holds a passphrase.
    void thePassphraseIsWrittenNowhere() {
        const QByteArray secret = "sesame"; // the fixtures' passphrase
        queue({"zipcrypto.zip", "aes256.zip"});
        // The box is ticked for the wrong and the right answer alike, so both texts pass through
        // the part that remembers passphrases. No third handler is needed, as aes256.zip is opened
        // with the remembered one.
        onNextModal([&](QWidget *first) {
            answer(first, QStringLiteral("wrong-passphrase-9431"), true, "ok");
            onNextModal([&](QWidget *second) { answer(second, QString::fromLatin1(secret), true, "ok"); });
        });
        QTest::mouseClick(win_->btnTrivo[0], Qt::LeftButton);
        QCOMPARE(win_->lstExec->lines().last(), kAllDone);
        const QString log = root_.path() + QStringLiteral("/run.LOG");
        QVERIFY(win_->Log_Write(log));
        // Closing saves the settings, and the window is destroyed before the search, so whatever
        // it writes on the way out is searched as well.
        win_->close();
        win_.reset();
        const QStringList places{root_.path(),
                                 QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
        int files = 0;
        for (const QString &place : places) {
            for (QDirIterator it(place, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                 it.hasNext();) {
                const QString path = it.next();
                // The copied archives are input, not something the program wrote, so what they
                // contain says nothing here.
                if (path.startsWith(in_))
                    continue; // the archives themselves
                ++files;
                const QByteArray content = readAll(path);
                QVERIFY2(!content.contains(secret) && !content.contains("wrong-passphrase-9431"),
                         qPrintable(path));
            }
        }
        // Guards against a search that passes because it found next to nothing: the log and the
        // settings alone would make two files.
        QVERIFY(files > 3); // the log, the settings and the extracted files were looked at
    }
};

int main(int argc, char **argv) {
    return runWindowTests<PassphraseWindowTest>(argc, argv);
}

#include "gui_passphrase_test.moc"
