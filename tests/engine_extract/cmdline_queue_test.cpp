// CmdLine_Queue over real files: spaces, quotes, empty tokens, an unterminated
// quote, files that do not exist or are not files, paths relative to the
// caller's folder.
#include "engine/cmdline_queue.h"

#include "tests/support/qt_printers.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pelimoor {
namespace {

// Feeds command-line texts to the queue function and compares the resulting list of paths with the
// expected one. Each table row holds a text, the queue before the call and the queue after it,
// with %D standing for a temporary folder whose path is known only at run time. The fixture fills
// that folder before each row, and the test expands %D in all three parts. A separate test covers
// the call without a base folder, where the process's current folder counts.
struct QueueCase {
    const char *name;
    QString text; // %D: the test folder (no trailing "/")
    QStringList before;
    QStringList after; // %D as above
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the type; failures
// then show the row's name.
void PrintTo(const QueueCase &c, std::ostream *os) {
    *os << c.name;
}

class CmdLineQueue : public ::testing::TestWithParam<QueueCase> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The names hold a space, a tab, non-ASCII letters and a quote, so that a row's outcome
        // depends on the splitting and not on a missing file.
        for (const char *name : {"a.lzh", "b c.zip", "tab\tname.lzh", "日本語.lzh", "x\"y.lzh"}) {
            QFile f(dir.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A folder with an archive's ending, to show that existence alone is not enough to be
        // queued.
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lzh")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    }
    // Works on its own copy of the text, so the shared row stays unchanged.
    QString fill(QString s) const { return s.replace(QStringLiteral("%D"), dir.path()); }
    QTemporaryDir dir;
};

TEST_P(CmdLineQueue, Queues) {
    const QueueCase &c = GetParam();
    // The queue is both input and output: found files are appended to it, and an unterminated
    // quote clears even what was there before.
    QStringList queue;
    for (const QString &b : c.before)
        queue.append(fill(b));
    // The caller's folder is the test folder's subfolder "sub".
    CmdLine_Queue(fill(c.text), queue, dir.filePath(QStringLiteral("sub")));
    QStringList expected;
    for (const QString &a : c.after)
        expected.append(fill(a));
    EXPECT_EQ(queue, expected);
}

// An unquoted "%D/b c.zip" splits into "%D/b" and "c.zip", neither of which exists, so nothing is
// queued. Relative names start from "sub": "../a.lzh" becomes "%D/a.lzh", while plain "a.lzh" is
// not found there. Row names become part of the test names, so they must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CmdLineQueue,
    ::testing::Values(
        QueueCase{"one", "%D/a.lzh", {}, {"%D/a.lzh"}},
        QueueCase{"appends_after_existing", "%D/a.lzh", {"%D/日本語.lzh"}, {"%D/日本語.lzh", "%D/a.lzh"}},
        QueueCase{"two_and_runs_of_spaces", "  %D/a.lzh   %D/日本語.lzh ", {}, {"%D/a.lzh", "%D/日本語.lzh"}},
        QueueCase{"quoted_with_space", "\"%D/b c.zip\" %D/a.lzh", {}, {"%D/b c.zip", "%D/a.lzh"}},
        QueueCase{"unquoted_space_splits", "%D/b c.zip", {}, {}},
        QueueCase{"closing_quote_then_token", "\"%D/a.lzh\"%D/日本語.lzh", {}, {"%D/a.lzh", "%D/日本語.lzh"}},
        QueueCase{"empty_quotes_skipped", "\"\" %D/a.lzh \"\"", {}, {"%D/a.lzh"}},
        QueueCase{"unterminated_quote_empties_all", "%D/a.lzh \"%D/b c.zip", {"%D/日本語.lzh"}, {}},
        QueueCase{"tab_is_part_of_a_token", "%D/tab\tname.lzh", {}, {"%D/tab\tname.lzh"}},
        QueueCase{"missing_file_skipped", "%D/none.lzh %D/a.lzh", {}, {"%D/a.lzh"}},
        QueueCase{"folder_skipped", "%D/folder.lzh", {}, {}},
        QueueCase{"relative_to_the_callers_folder", "../a.lzh", {}, {"%D/a.lzh"}},
        QueueCase{"relative_missing_skipped", "a.lzh", {}, {}},
        QueueCase{"relative_quoted_with_space",
                  "\"../b c.zip\" ./../日本語.lzh",
                  {},
                  {"%D/b c.zip", "%D/日本語.lzh"}},
        QueueCase{"no_duplicate_test", "%D/a.lzh %D/a.lzh", {}, {"%D/a.lzh", "%D/a.lzh"}},
        QueueCase{"quote_in_the_middle_of_a_token", "%D/x\"y.lzh", {}, {"%D/x\"y.lzh"}},
        QueueCase{"empty_text", "", {"%D/a.lzh"}, {"%D/a.lzh"}}),
    [](const ::testing::TestParamInfo<QueueCase> &info) { return info.param.name; });

// Without a folder the process's current folder is the base.
TEST(CmdLineQueueCurrentFolder, ARelativeNameIsFoundInTheCurrentFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("data.lzh")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    QStringList queue;
    CmdLine_Queue(QStringLiteral("data.lzh"), queue);
    // The current folder belongs to the whole process, so it is put back before the check and
    // before the temporary folder is removed.
    QDir::setCurrent(before);
    EXPECT_EQ(queue, QStringList{dir.filePath(QStringLiteral("data.lzh"))});
}

} // namespace
} // namespace pelimoor
