// FreeSpace_Make through injected free-space figures, and the real query.
#include "engine/path_rules.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pelimoor;

namespace {

// Checks the text that shows the free space of a drive. Most tests replace the volume query with a
// lambda that returns fixed figures, so rounding, overflow, digit grouping and the choice of root
// can be checked without a disk of that size; the last test asks the real volumes. This locale is
// passed explicitly so that the expected commas do not depend on the machine's settings.
const QLocale english(QLocale::English, QLocale::UnitedStates);

FreeSpaceQuery reporting(FreeSpaceFigures figures, QString *askedRoot = nullptr) {
    // Captures by value, since the returned query outlives this call. That copies the askedRoot
    // pointer but not its target, so the caller's string must live as long as the query.
    return [=](const QString &root) -> std::optional<FreeSpaceFigures> {
        if (askedRoot)
            *askedRoot = root;
        return figures;
    };
}

} // namespace

TEST(FreeSpaceMake, Table) {
    // The three figures are multiplied to bytes and cut to tenths of a million: 8 * 512 * 301391
    // is 1,234,497,536 bytes, or 12,344 whole tenths, shown as 1,234.4M. A tenth of zero is
    // dropped with its point, so 99,999 bytes give 0M, while a zero in any figure gives no text at
    // all.
    const struct {
        FreeSpaceFigures figures;
        QString expected;
    } table[] = {
        {{8, 512, 0}, u""_qs}, // no free cluster
        {{0, 512, 100}, u""_qs},
        {{8, 0, 100}, u""_qs},
        {{1, 1, 1}, u" (0M Free)"_qs},
        {{1, 1, 50000}, u" (0M Free)"_qs},
        {{1, 1, 99999}, u" (0M Free)"_qs},
        {{1, 1, 100000}, u" (0.1M Free)"_qs},
        {{1, 1, 150000}, u" (0.1M Free)"_qs},
        {{1, 1, 999999}, u" (0.9M Free)"_qs}, // never rounded up
        {{1, 1, 2000000}, u" (2M Free)"_qs},
        {{1, 1, 999999999}, u" (999.9M Free)"_qs},
        {{1, 1, 1000000000}, u" (1,000M Free)"_qs},
        {{1, 1, 1234567890}, u" (1,234.5M Free)"_qs},
        {{8, 512, 301391}, u" (1,234.4M Free)"_qs}, // 1,234,497,536 bytes in clusters
        {{1, 1, 2147483647}, u" (2,147.4M Free)"_qs},
        {{1, 1, 2147483648}, u" (2,147.4M Free)"_qs},      // 2^31
        {{1, 1, 4294967296}, u" (4,294.9M Free)"_qs},      // 2^32
        {{8, 512, 4294967295}, u" (17,592,186M Free)"_qs}, // 32-bit cluster count, 4 KB clusters
        {{1, 4096, 2147483648}, u" (8,796,093M Free)"_qs}, // 8 TiB
        {{1ull << 32, 1ull << 32, 2}, u" (18,446,744,073,709.5M Free)"_qs}, // held at 2^64-1
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.expected.toStdString());
        EXPECT_EQ(FreeSpace_Make(u"/"_qs, PathSyntax::posix(), reporting(row.figures), english).toStdString(),
                  row.expected.toStdString());
        // The same figures must give the same text for a labelled Windows drive: the syntax
        // affects the root that is asked for, not the number.
        EXPECT_EQ(FreeSpace_Make(u"c: [DISK]"_qs, PathSyntax::windows(), reporting(row.figures), english)
                      .toStdString(),
                  row.expected.toStdString());
    }
}

// In German the group separator is itself a point, so 1.234.5M is the expected result: the mark
// before the tenths does not follow the locale.
TEST(FreeSpaceMake, UsesTheLocaleGroupSeparatorButAlwaysAPoint) {
    const FreeSpaceQuery query = reporting({1, 1, 1234567890});
    EXPECT_EQ(FreeSpace_Make(u"/"_qs, PathSyntax::posix(), query, QLocale(QLocale::German, QLocale::Germany)),
              u" (1.234.5M Free)"_qs);
    EXPECT_EQ(FreeSpace_Make(u"/"_qs, PathSyntax::posix(), query, QLocale(QLocale::Japanese, QLocale::Japan)),
              u" (1,234.5M Free)"_qs);
    const QString swiss = FreeSpace_Make(u"/"_qs, PathSyntax::posix(), reporting({1, 1, 1234567890000}),
                                         QLocale(QLocale::German, QLocale::Switzerland));
    // Taken from the locale instead of written out, so the expectation holds whichever separator
    // the installed locale data uses.
    const QString sep = QLocale(QLocale::German, QLocale::Switzerland).groupSeparator();
    EXPECT_EQ(swiss, u" (1"_qs + sep + u"234"_qs + sep + u"567.8M Free)"_qs);
    // Groups of three even where the locale groups otherwise.
    EXPECT_EQ(FreeSpace_Make(u"/"_qs, PathSyntax::posix(), reporting({1, 1, 1234567890000}),
                             QLocale(QLocale::English, QLocale::India))
                  .remove(QLocale(QLocale::English, QLocale::India).groupSeparator()),
              u" (1234567.8M Free)"_qs);
}

TEST(FreeSpaceMake, AsksForTheRootOfTheDriveText) {
    // The label in brackets is cut off and a Windows drive gains its backslash. The folder A [B]
    // shows why the cut needs care: cutting at the first " [" would leave /media/u/A, and cutting
    // at the last would leave /media/u/A [B] [A.
    const struct {
        QString drive;
        const PathSyntax &syntax;
        QString root;
    } table[] = {
        {u"c: [LABEL]"_qs, PathSyntax::windows(), u"c:\\"_qs},
        {u"d:"_qs, PathSyntax::windows(), u"d:\\"_qs},
        {u"/"_qs, PathSyntax::posix(), u"/"_qs},
        {u"/media/u/STICK [STICK]"_qs, PathSyntax::posix(), u"/media/u/STICK"_qs},
        {u"/mnt/data"_qs, PathSyntax::posix(), u"/mnt/data"_qs},
        {u"/media/u/A [B] [A [B]]"_qs, PathSyntax::posix(), u"/media/u/A [B]"_qs},
        {u"/media/u/ラベル [ラベル]"_qs, PathSyntax::posix(), u"/media/u/ラベル"_qs},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.drive.toStdString());
        QString asked;
        EXPECT_EQ(FreeSpace_Make(row.drive, row.syntax, reporting({1, 1, 2000000}, &asked), english),
                  u" (2M Free)"_qs);
        // The root handed to the query and the one FreeSpace_Root returns must agree.
        EXPECT_EQ(asked, row.root);
        EXPECT_EQ(FreeSpace_Root(row.drive, row.syntax), row.root);
    }
}

TEST(FreeSpaceMake, EmptyWhenTheQueryFailsOrTheRootIsNoFullPath) {
    const FreeSpaceQuery failing = [](const QString &) { return std::optional<FreeSpaceFigures>(); };
    EXPECT_EQ(FreeSpace_Make(u"/"_qs, PathSyntax::posix(), failing, english), u""_qs);
    EXPECT_EQ(FreeSpace_Make(u"c: [X]"_qs, PathSyntax::windows(), failing, english), u""_qs);
    bool asked = false;
    // Would answer with 2M free if it were called, so a wrong call shows up both in the text and
    // in the flag.
    const FreeSpaceQuery watching = [&](const QString &) {
        asked = true;
        return std::optional<FreeSpaceFigures>(FreeSpaceFigures{1, 1, 2000000});
    };
    for (const QString drive : {u""_qs, u"media [X]"_qs, u" [X]"_qs})
        EXPECT_EQ(FreeSpace_Make(drive, PathSyntax::posix(), watching, english), u""_qs);
    EXPECT_FALSE(asked);
}

TEST(FreeSpaceMake, RealVolumes) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Accepts one non-digit as separator, because the call below passes no locale. It still
    // demands full groups of three, no leading zero and no tenth of zero.
    const QRegularExpression form(uR"(^ \((0|[1-9]\d{0,2}(\D\d{3})*)(\.[1-9])?M Free\)$)"_qs);
    for (const QString &root : {u"/"_qs, temp.path()}) {
        const std::optional<FreeSpaceFigures> figures = platformFreeSpaceQuery()(root);
        ASSERT_TRUE(figures.has_value()) << root.toStdString();
        const QString text = FreeSpace_Make(root, PathSyntax::posix());
        // A full volume is a valid state of the test machine and gives the empty text, as in the
        // table.
        if (figures->freeClusters == 0)
            EXPECT_EQ(text, u""_qs);
        else
            EXPECT_TRUE(form.match(text).hasMatch()) << text.toStdString();
    }
    EXPECT_FALSE(platformFreeSpaceQuery()(u"/no/such/volume/here"_qs).has_value());
    EXPECT_EQ(FreeSpace_Make(u"/no/such/volume/here [X]"_qs, PathSyntax::posix()), u""_qs);
}
