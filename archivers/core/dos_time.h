// MS-DOS packed date and time, as archive headers store it.
#pragma once

#include <cstdint>

namespace archcore {

// The date in the high 16 bits, the time in the low 16, read as local time;
// 0 for a value with no month or day.
int64_t dosTimeToUnix(uint32_t dosTime);

} // namespace archcore
