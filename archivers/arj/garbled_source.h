// The data of a garbled (password) entry, ungarbled as it is read. ARJ's
// standard scheme (main header encryption version 0 or 1) XORs every
// compressed byte with the entry's garble modifier plus the next password
// byte, cycling through the password; there is no check value, so a wrong
// password shows only when the decoded data fails its CRC.
#pragma once

#include "archivers/arj/arj_headers.h"
#include "archivers/arj/byte_source.h"

#include <string_view>

namespace arj {

// Whether the archive's encryption is the standard scheme (the others need
// ARJ's GOST module).
bool standardGarble(const MainHeader &main);

class GarbledSource final : public ByteSource {
  public:
    // password must outlive the source and is not empty.
    GarbledSource(ByteSource &archive, const LocalHeader &entry, std::string_view password);
    uint64_t size() const override { return archive_.size(); }
    size_t readAt(uint64_t offset, uint8_t *buffer, size_t n) override;

  private:
    ByteSource &archive_;
    uint64_t begin_; // the entry's data
    uint64_t end_;
    uint8_t modifier_;
    std::string_view password_;
};

} // namespace arj
