// Where the passphrases of a batch run come from: the window's dialog, or
// pelimoor-batch's file or prompt. Archive_Extract hands the library a
// callback that asks the source when an encrypted entry needs a passphrase.
#pragma once

#include "archivers/include/secret_text.h"

#include <QString>

namespace pelimoor {

class PassphraseSource {
  public:
    virtual ~PassphraseSource() = default;
    // A passphrase for an encrypted entry of archive (as queued); retry when
    // the answers given for this archive so far were wrong. Called on the
    // thread of the library call. False, or an empty answer, gives up: the
    // archive's encrypted entries fail.
    virtual bool ask(const QString &archive, bool retry, SecretText &answer) = 0;
};

} // namespace pelimoor
