#include "mainwin/window_passphrases.h"

#include "engine/names/file_names.h"

#include "dialogs/frmPassword.h"
#include "engine/batch_run.h"

#include <QFileInfo>
#include <QThread>
#include <QWidget>

namespace pelimoor {

bool WindowPassphrases::ask(const QString &archive, bool retry, SecretText &answer) {
    if (run_.stopRequested())
        return false;
    if (QThread::currentThread() == parent_->thread())
        return askHere(archive, retry, answer);
    // The interface thread waits for the library call in an event loop of its
    // own, where this is delivered.
    bool given = false;
    QMetaObject::invokeMethod(
        parent_, [&] { given = askHere(archive, retry, answer); }, Qt::BlockingQueuedConnection);
    return given;
}

bool WindowPassphrases::askHere(const QString &archive, bool retry, SecretText &answer) {
    // The kept passphrase first; when it was wrong for this archive, the user is asked.
    if (!retry && !remembered_.empty()) {
        answer.assign(remembered_.view());
        return true;
    }
    frmPassword dialog(
        Path_Shown(QFileInfo(archive).fileName()), retry, [this] { return run_.stopRequested(); }, parent_);
    switch (dialog.ask(answer)) {
    case frmPassword::Answer::Given:
        if (dialog.sameForRun())
            remembered_.assign(answer.view());
        return true;
    case frmPassword::Answer::Stopped:
        run_.requestStop();
        return false;
    case frmPassword::Answer::Skipped:
        return false;
    }
    return false;
}

} // namespace pelimoor
