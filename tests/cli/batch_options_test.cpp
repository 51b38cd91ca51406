// The command line of pelimoor-batch: modes, --out, relative paths, and the
// usage errors.
#include "cli/batch_options.h"
#include "tests/support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelimoor {
namespace {

// One row of the table. Rows that expect an error set only the first three members and leave the
// rest at their defaults, which the test then does not compare, apart from help.
struct OptionsCase {
    const char *name;
    QStringList args; // %D: an existing folder
    QString error;    // the start of the error, empty for none
    int16_t mode = 0;
    QString out = {};
    QStringList archives = {};
    bool help = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. It makes a failure show the row's name instead of a dump of the members.
void PrintTo(const OptionsCase &c, std::ostream *os) {
    *os << c.name;
}

class BatchOptionsTable : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(BatchOptionsTable, Parses) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The only folder that exists: rows with "out" rely on it, and the "nowhere" row relies on
    // there being no other.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("out")));
    const OptionsCase &c = GetParam();
    // Takes its argument by value because replace changes the string in place, and the rows must
    // stay as they are.
    auto fill = [&](QString s) { return s.replace(QStringLiteral("%D"), dir.path()); };
    QStringList args;
    for (const QString &a : c.args)
        args.append(fill(a));
    // The second argument is the folder that relative paths start from: "a.lzh" is expected back
    // as "%D/a.lzh".
    const BatchOptionsResult r = parseBatchOptions(args, dir.path());
    if (c.error.isEmpty())
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    else
        EXPECT_TRUE(r.error.startsWith(c.error)) << r.error.toStdString();
    // Compared for error rows too: "--bogus" before "--help" must stop at the unknown option with
    // help still false, while the reverse order gives help and no error.
    EXPECT_EQ(r.options.help, c.help);
    // After an error or a help request the remaining options are not part of what is tested.
    if (!c.error.isEmpty() || c.help)
        return;
    EXPECT_EQ(r.options.mode, c.mode);
    EXPECT_EQ(r.options.outDir, fill(c.out));
    QStringList archives;
    for (const QString &a : c.archives)
        archives.append(fill(a));
    // Compares order as well as content, so archives must come back in the order given.
    EXPECT_EQ(r.options.archives, archives);
}

// Among the rules in these rows: modes up to 3 pass while 4 and -1 are refused, a trailing slash
// on the output folder is dropped, and "sub/../b c.tgz" is shortened although no folder "sub"
// exists. The lambda at the end turns each row's name into the test's name, so names must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchOptionsTable,
    ::testing::Values(
        OptionsCase{"defaults", {"--out", "%D/out", "/in/a.lzh"}, "", 0, "%D/out", {"/in/a.lzh"}},
        OptionsCase{"mode_and_inline_forms",
                    {"--mode=3", "--out=%D/out/", "/in/a.lzh", "/in/b.zip"},
                    "",
                    3,
                    "%D/out",
                    {"/in/a.lzh", "/in/b.zip"}},
        OptionsCase{"mode_after_archives",
                    {"/in/a.lzh", "--out", "%D/out", "--mode", "2"},
                    "",
                    2,
                    "%D/out",
                    {"/in/a.lzh"}},
        OptionsCase{"relative_paths",
                    {"--out", "out", "a.lzh", "sub/../b c.tgz"},
                    "",
                    0,
                    "%D/out",
                    {"%D/a.lzh", "%D/b c.tgz"}},
        OptionsCase{"double_dash_ends_options",
                    {"--out", "out", "--", "--odd.lzh"},
                    "",
                    0,
                    "%D/out",
                    {"%D/--odd.lzh"}},
        OptionsCase{"unknown_option_before_help", {"--bogus", "--help"}, "unknown option"},
        OptionsCase{"help_first", {"--help", "--bogus"}, "", 0, {}, {}, true},
        OptionsCase{"short_help", {"-h"}, "", 0, {}, {}, true},
        OptionsCase{"unknown_option", {"--out", "out", "--fast", "a.lzh"}, "unknown option: --fast"},
        OptionsCase{"mode_out_of_range", {"--mode", "4", "--out", "out", "a.lzh"}, "--mode takes"},
        OptionsCase{"mode_not_a_number", {"--mode", "x", "--out", "out", "a.lzh"}, "--mode takes"},
        OptionsCase{"mode_negative", {"--mode=-1", "--out", "out", "a.lzh"}, "--mode takes"},
        OptionsCase{"mode_without_value", {"--out", "out", "a.lzh", "--mode"}, "--mode needs a value"},
        OptionsCase{"no_out", {"a.lzh"}, "no output folder"},
        OptionsCase{"out_missing", {"--out", "nowhere", "a.lzh"}, "the output folder does not exist"},
        OptionsCase{"out_empty", {"--out=", "a.lzh"}, "--out needs a folder"},
        OptionsCase{"no_archive", {"--out", "out"}, "no archive named"}),
    [](const ::testing::TestParamInfo<OptionsCase> &info) { return info.param.name; });

} // namespace
} // namespace pelimoor
