// The extract-here window over scripted libraries: each archive goes into its
// own folder, failures are reported with their reasons at the end, and its
// stop button ends the run before the next archive.
#include "app/extract_here.h"
#include "archivers/include/archiver_api.h"
#include "engine/dll_check.h"
#include "tests/gui_batch/batch_window_fixture.h"
#include "tests/support/window_fixture.h"

#include <QDir>

namespace pelimoor::testing {
namespace {

// Runs ExtractHereWindow over scripted archiver libraries. SetUp puts three archives into two
// folders; the tests steer extractions through onExtract, call run with a mode, then compare its
// return value, the recorded command lines and the report. The scripted libraries are fetched
// before Dll_Check is called, and a hook must be set before run, which returns only when the run
// has ended.
class ExtractHereTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        libs_ = &scriptedLibraries();
        Dll_Check();
        first_ = makeFolder(QStringLiteral("first"));
        second_ = makeFolder(QStringLiteral("second"));
        makeFiles(first_, {QStringLiteral("a.lzh"), QStringLiteral("b.lzh")});
        makeFiles(second_, {QStringLiteral("c.lzh")});
        archives_ = {first_ + QStringLiteral("/a.lzh"), first_ + QStringLiteral("/b.lzh"),
                     second_ + QStringLiteral("/c.lzh")};
    }
    ScriptedArchivers *libs_ = nullptr;
    QString first_, second_;
    QStringList archives_;
};

TEST_F(ExtractHereTest, EachArchiveGoesNextToItselfAndFailuresAreReportedAtTheEnd) {
    ScriptedLibrary &lzh = libs_->lzh();
    // Called with the command line of an extraction. Result and output are assigned for good
    // archives too, so the damage set for b.lzh does not carry over to c.lzh after it.
    lzh.onExtract = [&lzh](const QByteArray &cmdLine) {
        const bool bad = cmdLine.contains("b.lzh");
        lzh.extractResult = bad ? ARC_ERROR_DAMAGED : 0;
        lzh.outputText = bad ? QByteArray("b.lzh: CRC error in dir1/x.txt\n") : QByteArray();
    };
    ExtractHereWindow window;
    window.show();
    EXPECT_EQ(window.run(archives_, 0), 1);
    ASSERT_EQ(lzh.extractCalls.size(), 3);
    // Mode 0: a folder named after each archive, in the archive's own folder.
    const QString sep = QDir::separator();
    // The expected folder is the archive's base name in upper case: a.lzh goes to first/A/.
    EXPECT_TRUE(lzh.extractCalls[0].contains((first_ + sep + QStringLiteral("A") + sep).toLocal8Bit()))
        << lzh.extractCalls[0].constData();
    EXPECT_TRUE(lzh.extractCalls[2].contains((second_ + sep + QStringLiteral("C") + sep).toLocal8Bit()))
        << lzh.extractCalls[2].constData();
    const QString report = window.report();
    EXPECT_TRUE(report.startsWith(QStringLiteral("3 件中 2 件を解凍しました（1 件失敗）")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(first_ + QStringLiteral("/b.lzh"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("CRC error"))) << report.toStdString();
    // Successful archives are only counted: a.lzh is one of the 2 in the heading, but its path
    // must not appear.
    EXPECT_FALSE(report.contains(QStringLiteral("/a.lzh"))) << report.toStdString();
}

TEST_F(ExtractHereTest, ModeOneExtractsIntoTheArchivesFolder) {
    ExtractHereWindow window;
    EXPECT_EQ(window.run({archives_[2]}, 1), 0);
    ASSERT_EQ(libs_->lzh().extractCalls.size(), 1);
    EXPECT_TRUE(libs_->lzh().extractCalls[0].contains((second_ + QDir::separator()).toLocal8Bit()));
    // The check above would also match second/C/, so this one rules out the extra folder of mode
    // 0.
    EXPECT_FALSE(libs_->lzh().extractCalls[0].contains((second_ + QDir::separator() + u'C').toLocal8Bit()));
    EXPECT_TRUE(window.report().isEmpty());
}

TEST_F(ExtractHereTest, TheStopButtonEndsTheRunBeforeTheNextArchive) {
    LibraryGate gate;
    libs_->lzh().onExtract = [&gate](const QByteArray &) { gate.enterAndWait(); };
    ExtractHereWindow window;
    window.show();
    // Registered before run because run blocks: the click comes while the first extraction is
    // held, so one library call is recorded for three archives.
    gate.whenHeld([&] { window.btnCancel->click(); });
    EXPECT_EQ(window.run(archives_, 0), 2);
    EXPECT_TRUE(gate.heldSeen);
    EXPECT_EQ(libs_->lzh().extractCalls.size(), 1);
    EXPECT_TRUE(window.report().startsWith(QStringLiteral("3 件中 ")));
    EXPECT_TRUE(window.report().contains(QStringLiteral("中断"))) << window.report().toStdString();
}

} // namespace
} // namespace pelimoor::testing
