// The window's passphrases during a batch run: frmPassword on the interface
// thread, asked from the library worker. A passphrase the user lets the run
// try again is kept in locked memory for the rest of the run and tried first
// on every later encrypted archive; it is wiped when the run ends.
#pragma once

#include "archivers/include/secret_text.h"
#include "engine/passphrase_source.h"

class QWidget;

namespace pelimoor {

class BatchRun;

class WindowPassphrases final : public PassphraseSource {
  public:
    WindowPassphrases(QWidget *parent, BatchRun &run) : parent_(parent), run_(run) {}

    bool ask(const QString &archive, bool retry, SecretText &answer) override;

  private:
    // The dialog, on the interface thread.
    bool askHere(const QString &archive, bool retry, SecretText &answer);

    QWidget *parent_;
    BatchRun &run_;
    SecretText remembered_; // empty: none kept for this run
};

} // namespace pelimoor
