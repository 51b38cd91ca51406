/*
 * Turns the rows of ENTRIES.tsv, in file order, into ExpectedEntry values that the tests compare
 * with an extracted tree.
 */
#include "fixture_table.h"

#include <QFile>
#include <QTextStream>

QString arjDataDir() {
    return QStringLiteral(PELIMOOR_TESTDATA "/arj");
}

QVector<ExpectedEntry> loadExpectedEntries() {
    QVector<ExpectedEntry> entries;
    QFile file(arjDataDir() + "/ENTRIES.tsv");
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    in.readLine(); // column names
    while (!in.atEnd()) {
        const QStringList cols = in.readLine().split('\t');
        // Blank and short rows are dropped, since the fields up to cols[5] are read below.
        if (cols.size() < 6)
            continue;
        ExpectedEntry e;
        e.fixture = cols[0];
        e.path = cols[1];
        e.kind = cols[2];
        // A dash stands for no size and becomes -1.
        e.size = cols[3] == "-" ? -1 : cols[3].toLongLong();
        e.sha256 = cols[4];
        e.outcome = cols[5];
        entries.push_back(e);
    }
    return entries;
}
