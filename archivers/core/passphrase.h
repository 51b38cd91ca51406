// The passphrase callback of a library (ArchiverPassphraseCallback) and the
// answers of the extraction call in flight.
//
// The registration is per library, as the progress callback's is. The
// extraction call (library_exports.h) begins and ends each call's answers;
// a reader that meets an encrypted entry tries passphraseCandidate(0), (1),
// ... until one decrypts it or none is left. Answers stay for the rest of
// the call, in locked memory, and are wiped when it returns.
#pragma once

#include "archivers/include/archiver_api.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace archcore {

int32_t setPassphraseCallback(ArchiverPassphraseCallback callback, void *context);

// A new call on archive (as its command line names it): nothing asked yet.
void beginPassphrases(const std::string &archive);
// The call returns: its answers are wiped.
void endPassphrases();

// Whether this call can ask for passphrases (a callback was registered).
bool passphrasesOffered();

// The i-th passphrase to try: each answer as given (UTF-8) and then, where
// it differs, as CP932 bytes, the form older Windows and DOS tools used. When
// i passes the known ones the caller is asked again (with retry once an
// answer was wrong); null when it gave up, or after ARC_PASSPHRASE_TRIES
// answers. The text stays valid until the call ends.
const char *passphraseCandidate(size_t i);

// Why an encrypted entry was not extracted: no passphrase could be asked,
// none was given, or every one given was wrong.
std::string passphraseFailure();

} // namespace archcore

// The seventh export of the libraries that decrypt: UnZipSetPassphraseCallback and its kin.
#define ARCHCORE_EXPORT_PASSPHRASE(PassphraseName)                                                           \
    extern "C" ARCHIVER_EXPORT int32_t ARCHIVER_CALL PassphraseName(ArchiverPassphraseCallback callback,     \
                                                                    void *context) {                         \
        return archcore::setPassphraseCallback(callback, context);                                           \
    }
