#include "cli/console_passphrases.h"

#include "engine/names/file_names.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace pelimoor {

namespace {

constexpr int kPollMs = 200;

// The archive's name for the terminal: control characters shown as "?".
QByteArray printableName(const QString &archive) {
    QByteArray name = Path_Shown(QFileInfo(archive).fileName()).toLocal8Bit();
    for (char &c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return name;
}

// Echo off on the terminal for the life of the object.
class NoEcho {
  public:
    explicit NoEcho(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &saved_) != 0)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho() {
        if (active_)
            tcsetattr(fd_, TCSAFLUSH, &saved_);
    }
    NoEcho(const NoEcho &) = delete;
    NoEcho &operator=(const NoEcho &) = delete;

  private:
    int fd_;
    termios saved_{};
    bool active_ = false;
};

} // namespace

bool ConsolePassphrases::readFile(const QString &file, QString &why) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot read the passphrase file: ") + file + QStringLiteral(": ") +
              f.errorString();
        return false;
    }
    // The first line, into locked memory directly; the rest is never read.
    char *out = fromFile_.buffer();
    size_t length = 0;
    char c = 0;
    while (length < SecretText::kCapacity - 1 && f.getChar(&c) && c != '\n')
        out[length++] = c;
    if (length > 0 && out[length - 1] == '\r')
        --length;
    fromFile_.setLength(length);
    c = 0;
    haveFile_ = true;
    return true;
}

bool ConsolePassphrases::available() const {
    return haveFile_ || ::isatty(STDIN_FILENO);
}

bool ConsolePassphrases::ask(const QString &archive, bool retry, SecretText &answer) {
    if (haveFile_) {
        // One passphrase for the whole run: a wrong one fails the archive.
        if (retry || fromFile_.empty())
            return false;
        answer.assign(fromFile_.view());
        return true;
    }
    if (!::isatty(STDIN_FILENO))
        return false;
    return prompt(archive, retry, answer);
}

bool ConsolePassphrases::prompt(const QString &archive, bool retry, SecretText &answer) {
    std::fflush(stdout);
    // Echo off before the prompt shows: what is typed as soon as it appears is
    // neither shown nor flushed away.
    NoEcho quiet(STDIN_FILENO);
    std::fprintf(stderr, "%sPassphrase for %s: ", retry ? "Wrong passphrase. " : "",
                 printableName(archive).constData());
    std::fflush(stderr);
    answer.clear();
    char *out = answer.buffer();
    size_t length = 0;
    for (;;) {
        if (stopRequested_ && stopRequested_()) {
            answer.clear();
            std::fputc('\n', stderr);
            return false;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ::poll(&in, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n' || c == '\r')
            break;
        if (length < SecretText::kCapacity - 1)
            out[length++] = c;
        c = 0;
    }
    answer.setLength(length);
    return !answer.empty();
}

} // namespace pelimoor
