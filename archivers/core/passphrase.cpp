/*
 * Supplies passphrase candidates for one call at a time from a single mutex-guarded state.
 * beginPassphrases resets it and adopts the registered callback, passphraseCandidate is then asked
 * for indexes from 0 upwards and prompts only when the list runs out, and endPassphrases drops the
 * candidates. Answers are kept until then, so later entries try them again without a new prompt.
 */
#include "archivers/core/passphrase.h"

#include "archivers/include/secret_text.h"

#include <iconv.h>
#include <mutex>
#include <vector>

namespace archcore {
namespace {

// The registered pair outlives calls; the fields after it belong to the current call.
struct CallPassphrases {
    std::mutex mutex;
    ArchiverPassphraseCallback registered = nullptr;
    void *registeredContext = nullptr;
    // The registration as the current call took it at its start.
    ArchiverPassphraseCallback callback = nullptr;
    void *context = nullptr;
    std::string archive;
    std::vector<SecretText> candidates; // each page stays put when the vector grows
    int answers = 0;
    bool gaveUp = false;
};

CallPassphrases &state() {
    static CallPassphrases passphrases;
    return passphrases;
}

// text (UTF-8) as CP932 bytes into out; false when it has no such form.
bool toCp932(std::string_view text, SecretText &out) {
    const iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    char *in = const_cast<char *>(text.data());
    size_t inLeft = text.size();
    char *to = out.buffer();
    // One byte is held back from iconv. It lowers toLeft as it writes, so the length is the
    // capacity less that byte and what remains: "あ" gives 2.
    size_t toLeft = SecretText::kCapacity - 1;
    const size_t rc = iconv(cd, &in, &inLeft, &to, &toLeft);
    iconv_close(cd);
    // A failed conversion may have written part of the text, so the buffer is cleared.
    if (rc == static_cast<size_t>(-1) || inLeft != 0) {
        out.clear();
        return false;
    }
    out.setLength(SecretText::kCapacity - 1 - toLeft);
    return true;
}

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Asks the caller for one more answer and adds its forms; false when none came.
bool askOnce(CallPassphrases &p) {
    // gaveUp is sticky: after a refusal or the last permitted try, later entries do not prompt
    // again.
    if (!p.callback || p.gaveUp || p.answers >= ARC_PASSPHRASE_TRIES) {
        p.gaveUp = true;
        return false;
    }
    SecretText answer;
    // The third argument is 1 when an earlier answer was already given in this call.
    const int32_t length = p.callback(p.context, p.archive.c_str(), p.answers > 0 ? 1 : 0, answer.buffer(),
                                      SecretText::kCapacity);
    ++p.answers;
    if (length <= 0) {
        p.gaveUp = true;
        return false;
    }
    answer.setLength(static_cast<size_t>(length));
    SecretText legacy;
    // An ASCII answer adds one candidate. Another adds its UTF-8 form and then, if convertible,
    // its CP932 form, so one prompt can serve two indexes.
    const bool hasLegacy = !isAscii(answer.view()) && toCp932(answer.view(), legacy);
    p.candidates.push_back(std::move(answer));
    if (hasLegacy)
        p.candidates.push_back(std::move(legacy));
    return true;
}

} // namespace

int32_t setPassphraseCallback(ArchiverPassphraseCallback callback, void *context) {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    p.registered = callback;
    p.registeredContext = context;
    return 1;
}

void beginPassphrases(const std::string &archive) {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    // Copying the registration means that registering during a call takes effect at the next
    // begin.
    p.callback = p.registered;
    p.context = p.registeredContext;
    p.archive = archive;
    p.candidates.clear();
    p.answers = 0;
    p.gaveUp = false;
}

void endPassphrases() {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    p.candidates.clear(); // each wipes itself
    p.callback = nullptr;
    p.context = nullptr;
}

bool passphrasesOffered() {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    return p.callback != nullptr;
}

// The lock is held while the callback runs, so parallel workers share one prompt; the callback
// must not call these functions itself. The pointer returned is valid until the candidates are
// cleared.
const char *passphraseCandidate(size_t i) {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    while (i >= p.candidates.size())
        if (!askOnce(p))
            return nullptr;
    return p.candidates[i].c_str();
}

std::string passphraseFailure() {
    CallPassphrases &p = state();
    std::lock_guard lock(p.mutex);
    // endPassphrases resets the callback, so ask for this text before it.
    if (!p.callback)
        return "encrypted entry (no passphrase is asked)";
    if (p.candidates.empty())
        return "encrypted entry: no passphrase given";
    return "wrong passphrase";
}

} // namespace archcore
