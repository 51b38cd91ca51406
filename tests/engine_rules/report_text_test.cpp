// Reports in the user's language: Japanese under a Japanese locale with codes,
// counts and entry names kept; as written under any other locale.
#include "engine/report_text.h"

#include "tests/support/qt_printers.h"
#include <gtest/gtest.h>

namespace pelimoor {
namespace {

// One row serves both tests. The report field is the input in each, and also the expected result
// under the English locale, while japanese is expected only under the Japanese one. The strings
// are UTF-8 bytes, so the tests decode them with fromUtf8 before comparing.
struct ReportCase {
    const char *name;
    const char *report;
    const char *japanese;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReportCase. Without it a failing row would be printed as raw bytes of the struct.
void PrintTo(const ReportCase &c, std::ostream *os) {
    *os << c.name;
}

class ReportText : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportText, InJapaneseUnderAJapaneseLocale) {
    const ReportCase &c = GetParam();
    // The locale is passed in rather than taken from the environment, so the outcome does not
    // depend on the machine that runs the test.
    EXPECT_EQ(Report_Text(QString::fromUtf8(c.report), QLocale(QLocale::Japanese, QLocale::Japan)),
              QString::fromUtf8(c.japanese));
}

TEST_P(ReportText, AsWrittenUnderAnEnglishLocale) {
    const ReportCase &c = GetParam();
    // The same text stands on both sides: outside Japanese nothing may change, not even a line
    // end.
    EXPECT_EQ(Report_Text(QString::fromUtf8(c.report), QLocale(QLocale::English, QLocale::UnitedStates)),
              QString::fromUtf8(c.report));
}

// Each row runs once through both tests. Several rows leave out the final line end, which must
// then be missing from the result too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportText,
    ::testing::Values(
        ReportCase{"damaged",
                   "failed (32787, damaged data): 2 extracted, 0 skipped\nerror dir1/x.txt: damaged data\n",
                   "失敗 (32787, データが壊れています): 解凍 2 件、スキップ 0 件\nエラー dir1/x.txt: "
                   "データが壊れています\n"},
        ReportCase{"a name holding a colon and a system error after the phrase",
                   "error a: b.txt: cannot write: No space left on device",
                   "エラー a: b.txt: 書き込めません: No space left on device"},
        ReportCase{"skipped and the charset",
                   "done: 1 extracted, 1 skipped\nnames read as Shift_JIS\nskipped ../x: already there with "
                   "the same content",
                   "完了: 解凍 1 件、スキップ 1 件\n名前の文字コード: Shift_JIS\nスキップ ../x: "
                   "同じ内容のファイルが既にあります"},
        ReportCase{
            "a kept archive",
            "kept: 2 entries are not on disk, so the archive was not removed\ndone: 3 extracted, 2 skipped, "
            "4 already there\nskipped dev: devices, FIFOs and sockets are not made\nplaced ../shared/lib.c "
            "as shared/lib.c",
            "残しました: 2 件が解凍先に無いため、圧縮ファイルを消していません\n完了: 解凍 3 件、スキップ 2 "
            "件、既にあり 4 件\nスキップ dev: デバイス・FIFO・ソケットは作りません\n置き場所 "
            "../shared/lib.c → shared/lib.c (「..」を除いて解凍先の中へ)"},
        ReportCase{
            "names that meet",
            "failed (32791, a different file exists and was kept): 1 extracted, 0 skipped, 1 already "
            "there\nerror ガイド.txt: another entry of the archive was written to this path and was kept",
            "失敗 (32791, 別の内容のファイルがあるため残しました): 解凍 1 件、スキップ 0 件、既にあり 1 "
            "件\nエラー ガイド.txt: 書庫内の別の項目を先にこの名前で解凍したため、そちらを残しました"},
        ReportCase{"a reason without an entry", "error: not an LZH archive",
                   "エラー: LZH 書庫ではありません"},
        ReportCase{"a phrase the table lacks stays", "error x.bin: something new happened",
                   "エラー x.bin: something new happened"},
        ReportCase{"a name that looks like a reason is kept", "error damaged data: read error",
                   "エラー damaged data: 読み込みエラー"}),
    [](const ::testing::TestParamInfo<ReportCase> &info) {
        // GoogleTest accepts only letters, digits and underscores here, so "a kept archive"
        // becomes "a_kept_archive". Two names differing just in punctuation would collide, and
        // parameter names must be unique.
        std::string name = info.param.name;
        // The cast keeps isalnum defined for bytes above 127, which are negative where char is
        // signed.
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
} // namespace pelimoor
