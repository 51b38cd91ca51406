// The text of pelimoor-batch's progress line.
#include "cli/progress_line.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace pelimoor {
namespace {

TEST(ProgressLineText, ArchiveOfHowManyPercentBytesAndEntryCutToTheWidth) {
    struct Case {
        int index, archives;
        ExtractProgress::Snapshot s;
        int width;
        QString expected;
    };
    const uint64_t mb = 1024 * 1024;
    const Case cases[] = {
        {0, 10, {0, 0, {}}, 80, QStringLiteral("[1/10]  0.0 MB")},
        {2,
         10,
         {45 * mb, 100 * mb, QStringLiteral("d/a.txt")},
         80,
         QStringLiteral("[3/10]  45%  45.0 MB  d/a.txt")},
        // Past an estimated total: never above 100 %.
        {0, 1, {5 * mb, 4 * mb, {}}, 80, QStringLiteral("[1/1] 100%  5.0 MB")},
        // Total not known: no percentage.
        {0, 2, {3 * mb, 0, QStringLiteral("x")}, 80, QStringLiteral("[1/2]  3.0 MB  x")},
        // Wide characters take two columns: 写真 (4) does not fit in 3 left.
        {0, 1, {mb, 0, QStringLiteral("写真")}, 18, QStringLiteral("[1/1]  1.0 MB  写")},
        {0, 1, {mb, 0, QStringLiteral("写真")}, 5, QStringLiteral("[1/1]")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(progressLineText(c.index, c.archives, c.s, c.width), c.expected)
            << c.expected.toStdString();
}

} // namespace
} // namespace pelimoor
