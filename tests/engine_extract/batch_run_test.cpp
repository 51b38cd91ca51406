// The batch loop: order of the hooks, stop on -1, a stop request between
// archives and in flight, each archive's result collected, the final line.
#include "engine/batch_run.h"
#include "engine_fixture.h"

namespace pelimoor::testing {
namespace {

// Drives one batch run after another against scripted archive libraries and checks what it leaves
// behind: the result codes, the reports, the log lines and the sequence of hook calls. The
// recording hooks turn each call into a short string, so a whole run can be compared as one list.
// They can also ask the run to stop from within the pending-events call, which is how a click
// arrives while the loop is busy. The fixture supplies the libraries, log, host and output folder
// that the tests share with the run.
class RecordingHooks : public BatchHooks {
  public:
    explicit RecordingHooks(BatchRun &run) : run_(run) {}
    void beforeArchive(int i) override { events.append(QStringLiteral("before %1").arg(i)); }
    void processPendingEvents() override {
        events.append(QStringLiteral("events"));
        // The counter goes up before the comparison, so the first call is number 1 and the default
        // of -1 never matches.
        if (stopAt == ++eventCalls)
            run_.requestStop(); // the stop click lands here
    }
    void afterArchive(int i, const ExtractResult &r) override {
        events.append(QStringLiteral("after %1 %2").arg(i).arg(r.code));
        reports.append(r.report);
    }
    void showFreeSpace() override { events.append(QStringLiteral("free")); }
    void refreshOutputFolder() override { events.append(QStringLiteral("refresh")); }

    QStringList events;
    QStringList reports;
    int stopAt = -1; // the pending-events call at which the stop click lands
    int eventCalls = 0;

  private:
    BatchRun &run_;
};

class BatchRunTest : public EngineFixture {
  protected:
    QStringList archives(const QStringList &names) {
        QStringList paths;
        for (const QString &n : names)
            paths.append(makeArchive(n));
        return paths;
    }
    // Makes the one scripted library answer per archive: the command line carries the archive's
    // path, so a marker such as "/c.lzh" picks out a single file. The result is set again on each
    // call, which keeps one failure from leaking into the next archive.
    void failOn(const QByteArray &marker, int32_t code) {
        ScriptedLibrary &lzh = libs.lzh();
        lzh.onExtract = [&lzh, marker, code](const QByteArray &cmd) {
            lzh.extractResult = cmd.contains(marker) ? code : 0;
        };
    }
    // Lists the codes in run order; an archive that was never tried has no entry, so the length
    // matters as much as the values.
    QList<int16_t> codes() const {
        QList<int16_t> list;
        for (const ExtractResult &r : run.results())
            list.append(r.code);
        return list;
    }
    // Declared before the hooks, which keep a reference to it, so it is built first and destroyed
    // last.
    BatchRun run;
    RecordingHooks hooks{run};
};

TEST_F(BatchRunTest, AllSucceed) {
    run.run(archives({"a.lzh", "b.lzh"}), outDir, 0, host(), hooks);
    EXPECT_EQ(codes(), QList<int16_t>({0, 0}));
    EXPECT_FALSE(run.stopRequested());
    EXPECT_EQ(run.failed(), 0);
    // A completed archive gives five events in this order; the stop tests below rely on that
    // count.
    EXPECT_EQ(hooks.events, QStringList({"before 0", "events", "after 0 0", "free", "refresh", "before 1",
                                         "events", "after 1 0", "free", "refresh"}));
    EXPECT_EQ(log.lines.last(), QStringLiteral("全て終了しました"));
    EXPECT_EQ(log.lines.count(QStringLiteral("　解凍正常終了しました")), 2);
}

TEST_F(BatchRunTest, AFailureLeavesItsEntryAndTheRunGoesOn) {
    run.run(archives({"a.lzh", "b.sit", "c.lzh"}), outDir, 0, host(), hooks);
    // The .sit file has no known format and yields 1, which counts as failed but, unlike -1, does
    // not end the loop.
    EXPECT_EQ(codes(), QList<int16_t>({0, 1, 0}));
    EXPECT_FALSE(run.stopRequested());
    EXPECT_EQ(run.failed(), 1);
    EXPECT_TRUE(hooks.events.contains(QStringLiteral("after 1 1")));
    EXPECT_EQ(log.lines.last(), QStringLiteral("全て終了しました"));
}

// Each archive's report is the one its own library call left; the hooks get
// the result the run keeps.
TEST_F(BatchRunTest, EachArchiveKeepsItsOwnReport) {
    ScriptedLibrary &lzh = libs.lzh();
    // Both .lzh archives go through the same library object, so result and text have to be chosen
    // inside the call.
    lzh.onExtract = [&lzh](const QByteArray &cmd) {
        const bool bad = cmd.contains("/b.lzh");
        lzh.extractResult = bad ? 2 : 0; // 2: files skipped, still a success
        lzh.outputText = bad ? QByteArray("b: 2 files skipped") : QByteArray("");
    };
    run.run(archives({"a.lzh", "b.lzh", "c.sit"}), outDir, 0, host(), hooks);
    ASSERT_EQ(run.results().size(), 3);
    // Qt treats a null and an empty string as equal here, so either passes.
    EXPECT_EQ(run.results()[0].report, QString());
    EXPECT_EQ(run.results()[1].report, QStringLiteral("b: 2 files skipped"));
    const QString unknown = QStringLiteral("no archive format is known for files ending in .SIT");
    EXPECT_EQ(run.results()[2].report, unknown); // no library was called: the engine's reason
    EXPECT_EQ(hooks.reports, QStringList({"", "b: 2 files skipped", unknown}));
    EXPECT_EQ(codes(), QList<int16_t>({0, 0, 1}));
}

TEST_F(BatchRunTest, MinusOneStopsTheRunAndLaterArchivesAreNotTried) {
    failOn("/c.lzh", 32773);
    run.run(archives({"a.lzh", "b.lzh", "c.lzh", "d.lzh", "e.lzh"}), outDir, 1, host(), hooks);
    // The library's 32773 arrives as -1, and the two archives behind it get no entry.
    EXPECT_EQ(codes(), QList<int16_t>({0, 0, -1}));
    EXPECT_TRUE(run.stopRequested());
    EXPECT_EQ(libs.lzh().extractCalls.size(), 3);
    // The free space is still shown after the fatal result, but the output folder is not
    // refreshed.
    EXPECT_EQ(hooks.events.mid(hooks.events.size() - 2), QStringList({"after 2 -1", "free"}));
    EXPECT_EQ(log.lines.mid(log.lines.size() - 3), QStringList({"　解凍する為のディスクの空きが足りません",
                                                                "　解凍できませんでした", "中断しました"}));
}

TEST_F(BatchRunTest, StopDuringTheFirstArchiveEndsBeforeTheSecond) {
    hooks.stopAt = 2; // the click is handled at the pending events before the second archive
    run.run(archives({"a.lzh", "b.lzh", "c.lzh"}), outDir, 0, host(), hooks);
    EXPECT_EQ(codes(), QList<int16_t>({0}));
    EXPECT_TRUE(run.stopRequested());
    // Skips the first archive's five events. The second was announced but not extracted, so it has
    // no "after" event and no result.
    EXPECT_EQ(hooks.events.mid(5), QStringList({"before 1", "events", "free"}));
    EXPECT_EQ(log.lines.last(), QStringLiteral("中断しました"));
}

// The token set while the library works reaches the library's progress
// callback (it answers "stop"), and the run ends after that archive.
TEST_F(BatchRunTest, AStopInFlightReachesTheLibraryAndEndsTheRun) {
    ScriptedLibrary &lzh = libs.lzh();
    QList<int32_t> answers;
    lzh.onExtract = [&](const QByteArray &) {
        ArchiverProgressCallback callback = lzh.progressCallback;
        void *context = lzh.progressContext;
        // A failed assertion leaves only this lambda; the comparison of the answers below then
        // fails too, as the list stays empty.
        ASSERT_NE(callback, nullptr);
        answers.append(callback(context, 10, 100, "first"));
        run.requestStop();
        answers.append(callback(context, 20, 100, "first"));
    };
    run.run(archives({"a.lzh", "b.lzh"}), outDir, 0, host(), hooks);
    // The same callback answers 0 before the stop request and 1 after it, within a single library
    // call.
    EXPECT_EQ(answers, QList<int32_t>({0, 1}));
    EXPECT_EQ(lzh.extractCalls.size(), 1);
    EXPECT_EQ(run.results().size(), 1);
    EXPECT_EQ(log.lines.last(), QStringLiteral("中断しました"));
}

TEST_F(BatchRunTest, OutputFolderGetsItsSeparatorAndEmptyQueueEndsAtOnce) {
    const QStringList list = archives({"a.lzh"});
    QString bare = outDir;
    // Removes the trailing "/" of the fixture's folder; the expected command has it back, followed
    // by a folder named after the archive, "a/".
    bare.chop(1);
    run.run(list, bare, 0, host(), hooks);
    EXPECT_EQ(QString::fromLocal8Bit(libs.lzh().extractCalls.value(0)), QStringLiteral("x -+ \"") + list[0] +
                                                                            QStringLiteral("\" \"") + outDir +
                                                                            QStringLiteral("a/\""));

    // The log is shared with the run above, so it is emptied to leave only the second run's lines.
    log.lines.clear();
    BatchRun empty;
    empty.run({}, outDir, 0, host(), hooks);
    EXPECT_TRUE(empty.results().isEmpty());
    EXPECT_EQ(log.lines, QStringList({"全て終了しました"}));
}

} // namespace
} // namespace pelimoor::testing
