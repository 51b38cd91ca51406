// A short secret, a passphrase, in memory of its own: kept out of swap
// where the system allows it (mlock), left out of core dumps, and wiped
// when it is cleared, replaced or destroyed. Shared by the program and the
// libraries, which both hold passphrases for the length of a run or a call.
#pragma once

#include "archivers/include/archiver_api.h"

#include <cstddef>
#include <string_view>

class SecretText {
  public:
    static constexpr size_t kCapacity = ARC_PASSPHRASE_MAX; // NUL included

    SecretText();
    ~SecretText();
    SecretText(const SecretText &) = delete;
    SecretText &operator=(const SecretText &) = delete;
    SecretText(SecretText &&other) noexcept;
    SecretText &operator=(SecretText &&other) noexcept;

    // Copies text (cut to kCapacity - 1 bytes); the old content is wiped.
    void assign(std::string_view text);
    // Wipes the content; empty() afterwards.
    void clear();

    // The buffer to write into directly (kCapacity bytes), and the length
    // written there; setLength cuts at kCapacity - 1 and ends with a NUL.
    char *buffer() { return data_; }
    void setLength(size_t length);

    const char *c_str() const { return data_ ? data_ : ""; }
    std::string_view view() const { return {c_str(), length_}; }
    size_t size() const { return length_; }
    bool empty() const { return length_ == 0; }

  private:
    void drop(); // wipes and gives the memory back

    char *data_ = nullptr; // a page of its own; null only after a move or when none could be had
    size_t length_ = 0;
};

// Overwrites size bytes at data in a way the compiler keeps.
void wipeSecret(void *data, size_t size);
