// Reading the command line of pelimoor-batch.
#include "cli/batch_options.h"

#include "engine/names/file_names.h"

#include <QDir>

namespace pelimoor {

namespace {

// Text only: a name that is not UTF-8 is held in its lossless form.
QString resolve(const QString &path, const QString &currentDir) {
    // An absolute path passes through unjoined, while a relative one is joined to currentDir.
    // cleanPath then folds "." and ".." as text, without looking at the disk: "../in/a.lzh" from
    // /home/u/work becomes /home/u/in/a.lzh.
    return QDir::cleanPath(QDir(currentDir).absoluteFilePath(path));
}

bool parseMode(const QString &text, int16_t &mode) {
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt alone would also take forms such as "+1" or "02"; the length test leaves just the
    // single digits 0 to 3. On refusal mode keeps its earlier value.
    if (!ok || value < 0 || value > 3 || text.size() != 1)
        return false;
    mode = static_cast<int16_t>(value);
    return true;
}

} // namespace

// Reads the arguments once from left to right and stops at the first error, so the options then
// hold only what came before it. The checks that need the whole line, such as a missing --out,
// follow the loop. A repeated --mode, --out or --passphrase-file replaces the earlier value, while
// archives add up.
BatchOptionsResult parseBatchOptions(const QStringList &args, const QString &currentDir) {
    BatchOptionsResult r;
    BatchOptions &o = r.options;
    bool haveOut = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // A lone "-" counts as an archive name, not as an option. After "--" everything does, so
        // "-- -x.lzh" names the file -x.lzh.
        if (optionsEnded || !arg.startsWith(u'-') || arg == u"-") {
            o.archives.append(resolve(arg, currentDir));
            continue;
        }
        if (arg == u"--") {
            optionsEnded = true;
            continue;
        }
        if (arg == u"--help" || arg == u"-h") {
            // Returns with an empty error, ahead of the checks after the loop, so --help works
            // without --out or an archive. A bad option before it still wins, because the loop has
            // already returned.
            o.help = true;
            return r;
        }
        if (arg == u"--stats") {
            o.stats = true;
            continue;
        }
        if (arg == u"--progress") {
            o.progress = true;
            continue;
        }
        if (arg == u"--verbose") {
            o.verbose = true;
            continue;
        }
        QString name = arg;
        QString value;
        bool inlineValue = false;
        // Only the first "=" splits: "--out=/a=b" gives the name "--out" and the value "/a=b". A
        // switch with a value, such as "--stats=1", matched nothing above and is refused below as
        // unknown.
        if (const qsizetype eq = arg.indexOf(u'='); eq > 0 && arg.startsWith(u"--")) {
            name = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        // Tested before a value is fetched, so an unknown option at the end of the line is
        // reported as unknown and not as lacking a value.
        if (name != u"--mode" && name != u"--out" && name != u"--passphrase-file") {
            r.error = QStringLiteral("unknown option: ") + Path_Shown(arg);
            return r;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                r.error = name + QStringLiteral(" needs a value");
                return r;
            }
            // The next argument is the value whatever it looks like: "--out -x" names the folder
            // -x. Advancing i keeps the loop from reading it again as an archive.
            value = args[++i];
        }
        if (name == u"--mode") {
            if (!parseMode(value, o.mode)) {
                r.error = QStringLiteral("--mode takes 0, 1, 2 or 3, not: ") + value;
                return r;
            }
        } else if (name == u"--passphrase-file") {
            // Tested before resolve, which would turn an empty value into the current folder.
            if (value.isEmpty()) {
                r.error = QStringLiteral("--passphrase-file needs a file");
                return r;
            }
            o.passphraseFile = resolve(value, currentDir);
        } else {
            // Only --out can get here, since the name test above let just three names through.
            if (value.isEmpty()) {
                r.error = QStringLiteral("--out needs a folder");
                return r;
            }
            o.outDir = resolve(value, currentDir);
            haveOut = true;
        }
    }
    if (!haveOut) {
        r.error = QStringLiteral("no output folder: give --out DIR");
        return r;
    }
    // The folder is looked up in its resolved form. The archives get no such check here, so a
    // missing one does not make the command line bad.
    if (!Path_IsFolder(o.outDir)) {
        r.error = QStringLiteral("the output folder does not exist: ") + Path_Shown(o.outDir);
        return r;
    }
    if (o.archives.isEmpty())
        r.error = QStringLiteral("no archive named");
    return r;
}

QString batchUsage() {
    return QStringLiteral(
        "Usage: pelimoor-batch [--mode 0|1|2|3] --out DIR [--stats] [--progress] [--verbose]\n"
        "                      [--passphrase-file FILE] ARCHIVE...\n"
        "\n"
        "Extracts the archives in the order given into DIR with the stored settings\n"
        "(which it reads and never writes), printing every log line as it is written.\n"
        "\n"
        "  --mode 0   Trivo解凍: a new folder named with the archive's base name (default)\n"
        "  --mode 1   通常解凍: DIR itself\n"
        "  --mode 2   数除解凍: the base name cut before its first digit\n"
        "  --mode 3   FileN解凍: the whole file name\n"
        "  --out DIR  the output folder (must exist)\n"
        "  --stats    print to standard error the time spent in the archiver libraries\n"
        "             and the engine's own cost per archive\n"
        "  --progress show which archive of how many and how far it is on a line of\n"
        "             the terminal (nothing when standard output is not a terminal)\n"
        "  --verbose  print to standard error why each archive failed, or why a move or\n"
        "             delete left it in place: the archiver library's report (which\n"
        "             entry, and why), or why no library took it\n"
        "  --passphrase-file FILE\n"
        "             the passphrase of encrypted ZIP and ARJ archives: the file's first\n"
        "             line, read once; a wrong one fails that archive. Without it the\n"
        "             passphrase is asked on the terminal (not shown) when standard input\n"
        "             is one, and encrypted entries fail otherwise\n"
        "  --help     this text\n"
        "\n"
        "Exit status: 0 every archive was extracted, 1 some failed, 2 the run was\n"
        "stopped (output full or not writable, or interrupted), 64 a bad command line.\n"
        "SIGINT or SIGTERM stops the current archive at its next chunk: the entry being\n"
        "written leaves no file, the archive counts as failed, and the exit status is 2.\n");
}

} // namespace pelimoor
