/*
 * A worker thread redraws the line every 200 ms until the destructor stops it. run(), setArchive()
 * and hold() share one mutex, which covers the archive index, the flags and the terminal writes.
 * draw() and wipe() take no lock themselves, so their caller must hold it or, as in the
 * destructor, have joined the thread first.
 */
#include "cli/progress_line.h"

#include "cli/terminal_text.h"

#include <QList>
#include <algorithm>
#include <chrono>
#include <sys/ioctl.h>
#include <unistd.h>

namespace pelimoor {

namespace {

constexpr std::chrono::milliseconds kInterval{200};

int terminalWidth(std::FILE *out) {
    struct winsize size {};
    if (::ioctl(::fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

QString megabytes(uint64_t bytes) {
    return QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

QString progressLineText(int index, int archives, const ExtractProgress::Snapshot &s, int width) {
    QString text = QStringLiteral("[%1/%2]").arg(index + 1).arg(archives);
    if (s.total > 0) {
        // The count may pass the total, so the percentage stops at 100, while the megabytes below
        // still show the real count.
        const uint64_t done = std::min(s.done, s.total);
        text += QStringLiteral(" %1%").arg(static_cast<int>(done * 100 / s.total), 3);
    }
    text += QStringLiteral("  ") + megabytes(s.done);
    if (!s.entry.isEmpty())
        text += QStringLiteral("  ") + terminalText(s.entry);
    QString cut;
    int columns = 0;
    // Goes by code points, so a surrogate pair is never split. A wide character with one column
    // left ends the text, and a width of 0 or less gives an empty line.
    for (const uint c32 : text.toUcs4()) {
        const char32_t c = c32;
        const int w = isWide(c) ? 2 : 1;
        if (columns + w > width)
            break;
        columns += w;
        cut += QString::fromUcs4(&c, 1);
    }
    return cut;
}

ProgressLine::ProgressLine(std::FILE *out, const ExtractProgress &progress, int archives)
    : out_(out), progress_(progress), archives_(archives) {
    // Started in the body because stop_, shown_ and archive_ are declared after thread_ and would
    // not be initialised yet in the initialiser list.
    thread_ = std::thread([this] { run(); });
}

ProgressLine::~ProgressLine() {
    {
        // Set under the mutex, or run() could test stop_, miss the notification and sleep a whole
        // interval more.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
    wipe();
}

void ProgressLine::setArchive(int index) {
    std::lock_guard lock(mutex_);
    archive_ = index;
    draw(); // at once: an archive shorter than the interval still shows its line
}

std::unique_lock<std::mutex> ProgressLine::hold() {
    std::unique_lock lock(mutex_);
    wipe();
    return lock;
}

void ProgressLine::run() {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, which lets setArchive() and hold() in between two drawings.
    while (!wake_.wait_for(lock, kInterval, [this] { return stop_; }))
        draw();
}

void ProgressLine::draw() {
    if (archive_ < 0)
        return;
    // One column short of the width: the cursor never wraps to a new line.
    const QByteArray bytes =
        progressLineText(archive_, archives_, progress_.snapshot(), terminalWidth(out_) - 1).toLocal8Bit();
    std::fputs("\r", out_);
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out_);
    // Erases what a longer earlier text left to the right.
    std::fputs("\x1b[K", out_);
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::wipe() {
    if (!shown_)
        return;
    std::fputs("\r\x1b[K", out_);
    std::fflush(out_);
    shown_ = false;
}

} // namespace pelimoor
