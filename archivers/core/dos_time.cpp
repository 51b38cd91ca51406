/*
 * Splits the packed bit fields into a calendar time and lets mktime convert it, leaving the system
 * to decide whether daylight saving applies.
 */
#include "archivers/core/dos_time.h"

#include <ctime>

namespace archcore {

int64_t dosTimeToUnix(uint32_t dosTime) {
    const uint32_t date = dosTime >> 16;
    const uint32_t time = dosTime & 0xFFFF;
    std::tm tm{};
    // DOS years count from 1980, tm_year from 1900.
    tm.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    // Stored in steps of two: 29 gives 58.
    tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
    tm.tm_isdst = -1;
    if (tm.tm_mon < 0 || tm.tm_mday == 0)
        return 0;
    const std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? 0 : static_cast<int64_t>(t);
}

} // namespace archcore
