// CmdLine_Queue: archive paths from a command-line text into a queue.
#include "engine/cmdline_queue.h"

#include "engine/path_rules.h"

namespace pelimoor {

namespace {

void submit(const QString &token, QStringList &queue, const QString &folder) {
    if (token.isEmpty())
        return;
    const QString full =
        QDir::isRelativePath(token) ? QDir::cleanPath(QDir(folder).absoluteFilePath(token)) : token;
    const QString path = Path_Normalize(QDir::toNativeSeparators(full));
    if (!path.isEmpty() && File_Exist(path))
        queue.append(path);
}

} // namespace

void CmdLine_Queue(const QString &text, QStringList &queue, const QString &folder) {
    qsizetype p = 0;
    while (p < text.size()) {
        if (text[p] != u'"') {
            const qsizetype space = text.indexOf(u' ', p);
            if (space < 0) {
                submit(text.mid(p), queue, folder);
                return;
            }
            submit(text.mid(p, space - p), queue, folder);
            p = space + 1;
        } else {
            const qsizetype close = text.indexOf(u'"', p + 1);
            if (close < 0) {
                queue.clear();
                return;
            }
            submit(text.mid(p + 1, close - p - 1), queue, folder);
            p = close + 1;
        }
    }
}

} // namespace pelimoor
