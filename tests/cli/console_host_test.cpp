// The console log and message box of pelimoor-batch.
#include "cli/console_host.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace pelimoor {
namespace {

// Writes through the log and the message box into temporary files and compares the exact bytes;
// contents has to flush and rewind first, because after writing the position stands at the end.
QByteArray contents(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    QByteArray all;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        all.append(buf, static_cast<qsizetype>(n));
    return all;
}

TEST(ConsoleHost, LogLinesAndMessagesGoToTheirStreams) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    ASSERT_TRUE(out && err);
    StreamLog log(out);
    StreamMessageBox box(err);
    log.AddExec(QStringLiteral("[ /in/a.lzh ]"));
    // The message comes between the two log lines, so text sent to the wrong stream breaks both
    // comparisons.
    box.showOkMessage(QStringLiteral("現在UNLHA32.DLLは使用中です"));
    log.AddExec(QStringLiteral("　解凍できませんでした"));
    EXPECT_EQ(contents(out), QByteArray("[ /in/a.lzh ]\n　解凍できませんでした\n"));
    EXPECT_EQ(contents(err), QByteArray("Pelimoor: 現在UNLHA32.DLLは使用中です\n"));
    std::fclose(out);
    std::fclose(err);
}

} // namespace
} // namespace pelimoor
