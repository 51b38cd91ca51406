// Log lines and messages of pelimoor-batch on the console.
#include "cli/console_host.h"

#include "cli/terminal_text.h"

namespace pelimoor {

namespace {

// One line: a control character in it (from an archive's name) is shown
// escaped and cannot end the line early.
void writeLine(std::FILE *out, const QString &text) {
    const QByteArray bytes = terminalText(text).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

} // namespace

void StreamLog::AddExec(const QString &strData) {
    writeLine(out_, strData);
}

void StreamMessageBox::showOkMessage(const QString &text) {
    writeLine(out_, QString::fromUtf16(kMessageBoxCaption) + QStringLiteral(": ") + text);
}

} // namespace pelimoor
