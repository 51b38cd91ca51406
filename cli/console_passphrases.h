// pelimoor-batch's passphrases: the first line of --passphrase-file (read
// once, at the start), or else a prompt on the terminal without echo when
// standard input is one. Kept in locked memory and wiped at the end.
#pragma once

#include "archivers/include/secret_text.h"
#include "engine/passphrase_source.h"

#include <functional>

namespace pelimoor {

class ConsolePassphrases final : public PassphraseSource {
  public:
    // stopRequested is polled while the prompt waits (Ctrl-C stops the run).
    explicit ConsolePassphrases(std::function<bool()> stopRequested)
        : stopRequested_(std::move(stopRequested)) {}

    // Reads the first line of file; false with why when it cannot be read.
    bool readFile(const QString &file, QString &why);
    // Whether a passphrase can come from anywhere: the file, or a terminal.
    bool available() const;

    bool ask(const QString &archive, bool retry, SecretText &answer) override;

  private:
    bool prompt(const QString &archive, bool retry, SecretText &answer);

    std::function<bool()> stopRequested_;
    SecretText fromFile_;
    bool haveFile_ = false;
};

} // namespace pelimoor
