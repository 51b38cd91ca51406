// The CRC-16 that protects every ish line and file (polynomial 0x1021, MSB first,
// initial 0xFFFF, complemented result), and the CRC-32 of multi-volume sets.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ish {

class Crc16 {
  public:
    void update(const uint8_t *data, size_t size);
    uint16_t value() const { return static_cast<uint16_t>(~state_); }

  private:
    uint16_t state_ = 0xFFFF;
};

uint16_t crc16(const uint8_t *data, size_t size);

class Crc32 {
  public:
    void update(const uint8_t *data, size_t size);
    uint32_t value() const { return value_; }

  private:
    uint32_t value_ = 0;
};

} // namespace ish
