// Result_Check: every row of the result table, with its log line.
#include "engine/result_check.h"
#include "tests/support/recording_host.h"

#include "tests/support/qt_printers.h"
#include <climits>
#include <gtest/gtest.h>

namespace pelimoor::testing {
namespace {

// Checks how a return code becomes a result and a log line. Codes 1 to 32767 are counts of skipped
// files and still give 0; 32773 and 32774 give -1 with a line of their own; the other nonzero
// codes tried here give 1 and log nothing.
struct ResultRow {
    int32_t code;
    int16_t result;
    QStringList lines;
};

TEST(ResultCheck, EveryRowOfTheTable) {
    // 65536 is zero in its low 16 bits, so a check that cut the code to 16 bits would take it for
    // success.
    const ResultRow rows[] = {
        {0, 0, {}},
        {1, 0, {"　スキップされたファイルが 1あります"}},
        {5, 0, {"　スキップされたファイルが 5あります"}},
        {32767, 0, {"　スキップされたファイルが 32767あります"}},
        {32768, 1, {}},
        {32772, 1, {}},
        {32773, -1, {"　解凍する為のディスクの空きが足りません"}},
        {32774, -1, {"　解凍先が書き込みできません"}},
        {32775, 1, {}},
        {32799, 1, {}},
        {65536, 1, {}},
        {INT_MAX, 1, {}},
        {-1, 1, {}},
        {-2, 1, {}},
        {INT_MIN, 1, {}},
    };
    for (const ResultRow &row : rows) {
        RecordingLog log;
        EXPECT_EQ(Result_Check(row.code, log), row.result) << row.code;
        EXPECT_EQ(log.lines, row.lines) << row.code;
    }
}

} // namespace
} // namespace pelimoor::testing
