// The command line of pelimoor-batch:
//   pelimoor-batch [--mode 0|1|2|3] --out DIR [--stats] [--progress] [--verbose]
//                  [--passphrase-file FILE] ARCHIVE...
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace pelimoor {

struct BatchOptions {
    int16_t mode = 0;
    QString outDir;       // absolute, as resolved against the current folder
    QStringList archives; // absolute, in the order given
    bool help = false;
    bool stats = false;     // print the time spent in and outside the libraries
    bool progress = false;  // a progress line on the terminal (only when stdout is one)
    bool verbose = false;   // the library's report of each failed archive to stderr
    QString passphraseFile; // absolute; its first line is the passphrase of encrypted entries
};

struct BatchOptionsResult {
    BatchOptions options;
    QString error; // empty when the command line is usable
};

// `args` without the program name; relative paths are resolved against `currentDir`.
BatchOptionsResult parseBatchOptions(const QStringList &args, const QString &currentDir);

QString batchUsage();

} // namespace pelimoor
