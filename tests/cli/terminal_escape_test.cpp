// No control character from an archive reaches the terminal: the escape
// table, and pelimoor-batch with --progress and --verbose under a real
// pseudo-terminal on an archive whose names hold terminal controls.
#include "cli/terminal_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace pelimoor {
namespace {

TEST(TerminalText, ControlsAreShownEscaped) {
    const struct {
        const char *what;
        QString text, shown;
    } cases[] = {
        {"plain", QStringLiteral("readme.txt"), QStringLiteral("readme.txt")},
        {"Japanese", QStringLiteral("日本語/ｱｲｳ.txt"), QStringLiteral("日本語/ｱｲｳ.txt")},
        {"OSC title", QStringLiteral("\x1b]0;pwned\x07"), QStringLiteral("\\x1b]0;pwned\\x07")},
        {"CSI clear", QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        {"CR", QStringLiteral("a\rb"), QStringLiteral("a\\x0db")},
        {"LF", QStringLiteral("a\nb"), QStringLiteral("a\\x0ab")},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("a\\x09b")},
        {"DEL", QStringLiteral("a\x7f"), QStringLiteral("a\\x7f")},
        {"C1 CSI", QString(QChar(0x9b)) + QStringLiteral("2J"), QStringLiteral("\\x9b2J")},
        {"NEL", QString(QChar(0x85)), QStringLiteral("\\x85")},
        {"backslash stays", QStringLiteral("a\\x1b"), QStringLiteral("a\\x1b")},
        {"no-break space stays", QString(QChar(0xa0)), QString(QChar(0xa0))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(terminalText(c.text), c.shown) << c.what;
}

// What the program wrote to the terminal, read from the master side.
std::string runOnTerminal(const std::vector<std::string> &args, const QString &config) {
    struct termios raw {};
    cfmakeraw(&raw); // no "\n" -> "\r\n": the bytes arrive as written
    struct winsize size {};
    size.ws_col = 400;
    size.ws_row = 40;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, &raw, &size);
    if (pid < 0)
        return {};
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", config.toLocal8Bit().constData(), 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            seen.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the program has closed the terminal
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return seen;
}

// The control bytes in what was written other than the program's own: line
// ends, and the progress line's "\r" before it is drawn and "\x1b[K" after.
std::vector<std::string> foreignControls(const std::string &tty) {
    std::vector<std::string> found;
    for (size_t i = 0; i < tty.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(tty[i]);
        const std::string rest = tty.substr(i, 8);
        if (c == '\n' ||
            (c == '\r' && (tty.compare(i, 4, "\r\x1b[K") == 0 || tty.compare(i, 2, "\r[") == 0)) ||
            (c == 0x1b && tty.compare(i, 3, "\x1b[K") == 0))
            continue;
        if (c < 0x20 || c == 0x7f ||
            (c == 0xc2 && i + 1 < tty.size() && static_cast<unsigned char>(tty[i + 1]) >= 0x80 &&
             static_cast<unsigned char>(tty[i + 1]) <= 0x9f))
            found.push_back(std::to_string(i) + ": " + rest);
    }
    return found;
}

TEST(TerminalText, NamesFromAnArchiveReachTheTerminalEscaped) {
    const QString library =
        QFileInfo(QStringLiteral(PELIMOOR_BATCH)).dir().filePath(QStringLiteral("libtar32.so"));
    if (!QFileInfo(library).isFile())
        GTEST_SKIP() << "libtar32.so is not built";
    QTemporaryDir root(QStringLiteral("/tmp/pelimoor-tty-XXXXXX"));
    ASSERT_TRUE(root.isValid());
    QDir(root.path()).mkpath(QStringLiteral("out"));
    QDir(root.path()).mkpath(QStringLiteral("config"));
    const QString fixture = QStringLiteral(PELIMOOR_TESTDATA "/cli/escape_names.tar");
    // Two archives: the line drawn as the second starts shows the last
    // entry the first one named.
    const QString first = root.path() + QStringLiteral("/first.tar");
    const QString second = root.path() + QStringLiteral("/second.tar");
    ASSERT_TRUE(QFile::copy(fixture, first) && QFile::copy(fixture, second));
    const std::string tty = runOnTerminal({PELIMOOR_BATCH, "--progress", "--verbose", "--out",
                                           (root.path() + QStringLiteral("/out")).toStdString(),
                                           first.toStdString(), second.toStdString()},
                                          root.path() + QStringLiteral("/config"));
    ASSERT_NE(tty.find("全て終了しました"), std::string::npos) << tty;

    for (const std::string &control : foreignControls(tty))
        ADD_FAILURE() << "a raw control reached the terminal at " << control;
    // The progress line names the entry with its controls escaped.
    EXPECT_NE(tty.find("\\x1b]2;last\\x07"), std::string::npos) << tty;
    // The report of --verbose (the 256 bytes of the output area) names the
    // refused entries, escaped, one line each.
    for (const char *line : {"  error ./: a file entry under a folder's name",
                             "  skipped lf\\x0aforged line: ", "  skipped c1\\x9b2J"})
        EXPECT_NE(tty.find(std::string("\n") + line), std::string::npos) << line << "\n" << tty;
}

} // namespace
} // namespace pelimoor
