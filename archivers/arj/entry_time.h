// The 32-bit time fields of ARJ headers: a DOS date and time in local time,
// or seconds since 1970 for Unix hosts.
#pragma once

#include <cstdint>
#include <optional>

namespace arj {

// Seconds since 1970-01-01 UTC; nullopt for 0 or an impossible DOS date.
std::optional<int64_t> entryTime(uint32_t raw, uint8_t hostOs);

} // namespace arj
