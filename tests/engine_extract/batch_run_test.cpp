// The batch loop: order of the hooks, stop on -1, cancel between archives, the final line.
#include "engine/batch_run.h"
#include "engine_fixture.h"

namespace pelimoor::testing {
namespace {

// Puts every hook call into one shared list, so a test can compare the order across different
// hooks and not just the count of each. A cancel is raised from inside processPendingEvents, and
// the batch sees it only when it asks cancelRequested.
class RecordingHooks : public BatchHooks {
  public:
    void beforeArchive(int i) override { events.append(QStringLiteral("before %1").arg(i)); }
    void processPendingEvents() override {
        events.append(QStringLiteral("events"));
        // The counter goes up before the comparison, so the first call is number 1 and the default
        // cancelAt of -1 never matches. Once set, cancel stays set for the rest of the test.
        if (cancelAt == ++eventCalls)
            cancel = true;
    }
    bool cancelRequested() override { return cancel; }
    void afterArchive(int i, int16_t r) override {
        events.append(QStringLiteral("after %1 %2").arg(i).arg(r));
    }
    void showFreeSpace() override { events.append(QStringLiteral("free")); }
    void refreshOutputFolder() override { events.append(QStringLiteral("refresh")); }

    QStringList events;
    bool cancel = false;
    int cancelAt = -1; // the pending-events call at which the cancel click lands
    int eventCalls = 0;
};

class BatchRun : public EngineFixture {
  protected:
    QStringList archives(const QStringList &names) {
        QStringList paths;
        for (const QString &n : names)
            paths.append(makeArchive(n));
        return paths;
    }
    // Sets the result anew on every extract call, so archives without the marker get 0 even after
    // a failing one. The leading slash in a marker such as "/c.lzh" ties it to the start of a file
    // name in the command.
    void failOn(const QByteArray &marker, int32_t code) {
        ScriptedLibrary &lzh = libs.lzh();
        lzh.onExtract = [&lzh, marker, code](const QByteArray &cmd) {
            lzh.extractResult = cmd.contains(marker) ? code : 0;
        };
    }
    RecordingHooks hooks;
};

TEST_F(BatchRun, AllSucceed) {
    const BatchResult r = runBatch(archives({"a.lzh", "b.lzh"}), outDir, 0, host(), hooks);
    EXPECT_EQ(r.succeeded, QList<bool>({true, true}));
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.tried, 2);
    EXPECT_EQ(r.failed, 0);
    // The full sequence for one archive is before, events, after, free, refresh. The other tests
    // rely on these five entries per success.
    EXPECT_EQ(hooks.events, QStringList({"before 0", "events", "after 0 0", "free", "refresh", "before 1",
                                         "events", "after 1 0", "free", "refresh"}));
    EXPECT_EQ(log.lines.last(), QStringLiteral("全て終了しました"));
    EXPECT_EQ(log.lines.count(QStringLiteral("　解凍正常終了しました")), 2);
}

TEST_F(BatchRun, AFailureLeavesItsEntryAndTheRunGoesOn) {
    // The .rar entry ends with result 1, which counts as a failure but lets c.lzh run. Only -1
    // ends the batch.
    const BatchResult r = runBatch(archives({"a.lzh", "b.rar", "c.lzh"}), outDir, 0, host(), hooks);
    EXPECT_EQ(r.succeeded, QList<bool>({true, false, true}));
    EXPECT_FALSE(r.cancelled);
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(hooks.events.contains(QStringLiteral("after 1 1")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("全て終了しました"));
}

TEST_F(BatchRun, MinusOneStopsTheRunAndLaterArchivesAreNotTried) {
    failOn("/c.lzh", 32773);
    const BatchResult r =
        runBatch(archives({"a.lzh", "b.lzh", "c.lzh", "d.lzh", "e.lzh"}), outDir, 1, host(), hooks);
    // The list has one entry per queued archive, so d and e appear as false although they were
    // never started.
    EXPECT_EQ(r.succeeded, QList<bool>({true, true, false, false, false}));
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.stoppedByExtraction);
    // The archive that stops the run counts as tried: a, b and c make 3, and the library sees the
    // same three extract calls.
    EXPECT_EQ(r.tried, 3);
    EXPECT_EQ(libs.lzh().extractCalls.size(), 3);
    // After -1 the free space is still shown, but the output folder is not refreshed.
    EXPECT_EQ(hooks.events.mid(hooks.events.size() - 2), QStringList({"after 2 -1", "free"}));
    EXPECT_EQ(log.lines.mid(log.lines.size() - 3), QStringList({"　解凍する為のディスクの空きが足りません",
                                                                "　解凍できませんでした", "中断しました"}));
}

TEST_F(BatchRun, CancelDuringTheFirstArchiveEndsBeforeTheSecond) {
    hooks.cancelAt = 2; // the click is handled at the pending events before the second archive
    const BatchResult r = runBatch(archives({"a.lzh", "b.lzh", "c.lzh"}), outDir, 0, host(), hooks);
    EXPECT_EQ(r.succeeded, QList<bool>({true, false, false}));
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.stoppedByExtraction);
    EXPECT_EQ(r.tried, 1);
    // The first archive fills entries 0 to 4, so mid(5) starts at the second. Its before hook has
    // already run when the cancel is seen, but there is no after entry because nothing was
    // extracted, and tried stays at 1.
    EXPECT_EQ(hooks.events.mid(5), QStringList({"before 1", "events", "free"}));
    EXPECT_EQ(log.lines.last(), QStringLiteral("中断しました"));
}

TEST_F(BatchRun, OutputFolderGetsItsSeparatorAndEmptyQueueEndsAtOnce) {
    const QStringList list = archives({"a.lzh"});
    QString bare = outDir;
    // Removes the trailing separator that outDir carries. If the batch did not put it back, the
    // target would run together with the archive's own folder name "a/".
    bare.chop(1);
    runBatch(list, bare, 0, host(), hooks);
    EXPECT_EQ(QString::fromLocal8Bit(libs.lzh().extractCalls.value(0)), QStringLiteral("x -+ \"") + list[0] +
                                                                            QStringLiteral("\" \"") + outDir +
                                                                            QStringLiteral("a/\""));

    // Drops the lines of the first run, so the comparison below shows that an empty queue logs the
    // closing line and nothing else.
    log.lines.clear();
    const BatchResult empty = runBatch({}, outDir, 0, host(), hooks);
    EXPECT_TRUE(empty.succeeded.isEmpty());
    EXPECT_EQ(log.lines, QStringList({"全て終了しました"}));
}

} // namespace
} // namespace pelimoor::testing
