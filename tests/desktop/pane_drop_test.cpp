// Drops onto the real panes of the main window, by synthetic drag and drop
// events: files by the add rules, folders opening in their pane, nothing
// during a run, and drops of things that are no local file.
#include "engine/app_settings.h"
#include "tests/support/window_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace pelimoor::testing {
namespace {

// Sends Qt drag and drop events to widgets of a real main window and compares the queue, the pane
// paths and the messages afterwards. urls builds the payload: text with :// becomes a web address,
// the rest local files. dragAndDrop sends the enter event and, only if that is accepted, the drop.
// Both events hold just a pointer to the payload, so it must outlive the call. Tests begin with
// window, which makes the archive families available and then rebuilds the file patterns from
// them.
std::unique_ptr<QMimeData> urls(const QStringList &items) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> list;
    for (const QString &item : items)
        list.append(item.contains(QStringLiteral("://")) ? QUrl(item) : QUrl::fromLocalFile(item));
    data->setUrls(list);
    return data;
}

// What a drag over target and a release on it do: true when the drag was
// accepted (the pointer shows a drop is possible).
bool dragAndDrop(QWidget *target, const QMimeData &data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    // The drop carries the action settled by the enter event, as in a real drag.
    QDropEvent drop(QPointF(at), enter.dropAction(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

class PaneDropTest : public WindowTest {
  protected:
    frmMain &window() {
        frmMain &w = startWindow();
        // Has to come before Pattern_Make, so that the patterns are made with the families
        // available.
        allFamiliesAvailable();
        w.Pattern_Make();
        return w;
    }
    // Creates the file in the folder and returns its full path, ready for urls.
    QString file(const QString &folder, const QString &name) {
        makeFiles(folder, {name});
        return folder + QStringLiteral("/") + name;
    }
};

TEST_F(PaneDropTest, FilesOnTheQueueFollowTheAddRules) {
    frmMain &w = window();
    const QString in = makeFolder(QStringLiteral("in"));
    const QString a = file(in, QStringLiteral("a.lzh"));
    // Capitals in the extension and a Japanese name must not keep an archive out.
    const QString b = file(in, QStringLiteral("日本語.ZIP"));
    const QString text = file(in, QStringLiteral("notes.txt"));
    const QString hidden = file(in, QStringLiteral(".hidden.lzh"));
    const QString gone = in + QStringLiteral("/gone.lzh");
    // Unknown type, hidden, vanished, a web address, a duplicate: only a and b.
    const auto data = urls({a, text, hidden, gone, QStringLiteral("https://example.org/x.lzh"), b, a});
    // The drop counts as accepted although only two of its seven items are queued.
    EXPECT_TRUE(dragAndDrop(w.ltbKaitouIn->viewport(), *data));
    EXPECT_EQ(w.queueEntries(), (QStringList{a, b}));
    EXPECT_TRUE(w.btnTrivo[0]->isEnabled());
    // Dropped again, on another control of the input pane: nothing new.
    EXPECT_TRUE(dragAndDrop(w.flbFileIn->viewport(), *data));
    EXPECT_EQ(w.queueEntries(), (QStringList{a, b}));
}

TEST_F(PaneDropTest, DisabledFamilyIsNotQueued) {
    frmMain &w = window();
    appSettings().extract.zip.enabled = false;
    // window has already made the patterns with zip enabled, so they are made again after the
    // change.
    w.Pattern_Make();
    const QString in = makeFolder(QStringLiteral("in"));
    const auto data = urls({file(in, QStringLiteral("x.zip")), file(in, QStringLiteral("y.arj"))});
    EXPECT_TRUE(dragAndDrop(w.ltbKaitouIn->viewport(), *data));
    EXPECT_EQ(w.queueEntries(), (QStringList{in + QStringLiteral("/y.arj")}));
}

TEST_F(PaneDropTest, ThousandFileLimitShowsItsMessageOnce) {
    frmMain &w = window();
    const QString in = makeFolder(QStringLiteral("many"));
    QStringList names;
    // Names run from a0000.lzh to a1002.lzh, three more than the limit.
    for (int i = 0; i < 1003; ++i)
        names.append(QStringLiteral("a%1.lzh").arg(i, 4, 10, QLatin1Char('0')));
    makeFiles(in, names);
    QStringList paths;
    for (const QString &name : names)
        paths.append(in + QStringLiteral("/") + name);
    const auto data = urls(paths);
    // Must exist before the drop: the message box waits for an answer, and the test would hang in
    // it.
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    EXPECT_TRUE(dragAndDrop(w.ltbKaitouIn->viewport(), *data));
    EXPECT_EQ(w.ltbKaitouIn->count(), 1000);
    // The first thousand are kept in the order given, so the last one is a0999.lzh.
    EXPECT_EQ(w.queueEntries().last(), paths[999]);
    // Three files are over the limit, but the message comes once for the drop, not once for each
    // file.
    ASSERT_EQ(answerer.seen().size(), 1);
    EXPECT_EQ(answerer.seen()[0].text, QStringLiteral("連続で実行できるファイル数は最大１０００までです。"));
}

TEST_F(PaneDropTest, FolderOpensInThePaneItIsDroppedOn) {
    frmMain &w = window();
    const QString archives = makeFolder(QStringLiteral("書庫"));
    file(archives, QStringLiteral("one.lzh"));
    const QString output = makeFolder(QStringLiteral("解凍先"));

    // The temporary payload lives until the end of the whole expression, long enough for both
    // events.
    EXPECT_TRUE(dragAndDrop(w.ltbKaitouIn->viewport(), *urls({archives})));
    EXPECT_EQ(w.dlbDirIn->path(), archives);
    EXPECT_EQ(w.flbFileIn->count(), 1);
    EXPECT_TRUE(w.queueEntries().isEmpty()); // the folder is opened, not queued

    // The log list belongs to the output side, so a folder dropped there changes the output folder
    // and leaves the input pane as it was.
    EXPECT_TRUE(dragAndDrop(w.lstExec->viewport(), *urls({output})));
    EXPECT_EQ(w.dlbDirOut->path(), output);
    EXPECT_EQ(w.dlbDirIn->path(), archives);
    EXPECT_TRUE(w.txbDirOutPath->text().endsWith(QStringLiteral("解凍先/")));
}

TEST_F(PaneDropTest, OutputPaneTakesNoFilesAndNoWebAddresses) {
    frmMain &w = window();
    const QString before = w.dlbDirOut->path();
    const QString in = makeFolder(QStringLiteral("in"));
    EXPECT_FALSE(dragAndDrop(w.dlbDirOut->viewport(), *urls({file(in, QStringLiteral("a.lzh"))})));
    EXPECT_FALSE(dragAndDrop(w.txbDirOutPath, *urls({QStringLiteral("https://example.org/folder/")})));
    // A web address alone is refused at the enter event, while among good files, as in the first
    // test, it is only passed over.
    EXPECT_FALSE(dragAndDrop(w.ltbKaitouIn->viewport(), *urls({QStringLiteral("ftp://example.org/a.lzh")})));
    auto text = std::make_unique<QMimeData>();
    // A path given as plain text is not a file drop, even though it looks like one.
    text->setText(in + QStringLiteral("/a.lzh"));
    EXPECT_FALSE(dragAndDrop(w.ltbKaitouIn->viewport(), *text));
    EXPECT_TRUE(w.queueEntries().isEmpty());
    EXPECT_EQ(w.dlbDirOut->path(), before);
}

TEST_F(PaneDropTest, NothingIsTakenDuringARun) {
    frmMain &w = window();
    const QString in = makeFolder(QStringLiteral("in"));
    const QString out = makeFolder(QStringLiteral("out"));
    const QString archive = in + QStringLiteral("/tree.lzh");
    // A real archive, since the run has to extract it; the files made by file only serve for their
    // names.
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELIMOOR_TESTDATA "/lzh/h0_tree.lzh"), archive));
    const QString late = file(in, QStringLiteral("late.lzh"));
    const QString other = makeFolder(QStringLiteral("other"));
    ASSERT_TRUE(w.dlbDirOut->setPath(out));
    w.Files_Queue({archive});
    ASSERT_EQ(w.ltbKaitouIn->count(), 1);

    bool sawRun = false;
    // They start as true, so the checks below pass only if the drops were really tried and
    // refused.
    bool fileTaken = true, folderTaken = true;
    QStringList queueDuringRun;
    // Runs at the first pending events of the batch run.
    QTimer::singleShot(0, [&] {
        // This runs inside btnTrivo_Click, when the run lets pending events through, and records
        // the state for the checks after it.
        sawRun = w.Batch_Running();
        fileTaken = dragAndDrop(w.ltbKaitouIn->viewport(), *urls({late}));
        folderTaken = dragAndDrop(w.pnlRight, *urls({other}));
        queueDuringRun = w.queueEntries();
    });
    w.btnTrivo_Click(0);
    // Without this the refusals would prove nothing, as the drops might have come outside the run.
    ASSERT_TRUE(sawRun);
    EXPECT_FALSE(fileTaken);
    EXPECT_FALSE(folderTaken);
    EXPECT_EQ(queueDuringRun, (QStringList{archive}));
    EXPECT_EQ(w.dlbDirOut->path(), out);
    // After the run the same drop is taken again.
    EXPECT_TRUE(dragAndDrop(w.ltbKaitouIn->viewport(), *urls({late})));
    EXPECT_TRUE(w.queueEntries().contains(late));
}

} // namespace
} // namespace pelimoor::testing
