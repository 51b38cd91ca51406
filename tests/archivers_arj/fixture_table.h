// The expected entries of the ARJ fixtures (tests/data/arj/ENTRIES.tsv).
#pragma once

#include <QString>
#include <QVector>

struct ExpectedEntry {
    QString fixture;
    QString path; // UTF-8, below the output folder
    QString kind; // file, dir, symlink
    qint64 size = -1;
    QString sha256;
    QString outcome; // ok, refuse:..., skip:special, fail
};

QVector<ExpectedEntry> loadExpectedEntries();
QString arjDataDir();
