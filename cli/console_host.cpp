// Log lines and messages of pelimoor-batch on the console.
#include "cli/console_host.h"

namespace pelimoor {

namespace {

void writeLine(std::FILE *out, const QString &text) {
    const QByteArray bytes = text.toLocal8Bit() + '\n';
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
