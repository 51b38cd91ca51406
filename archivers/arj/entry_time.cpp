/*
 * Turns a header's 32-bit time into Unix seconds: Unix hosts store that number directly, others
 * store packed calendar fields that are checked and then converted through the local time zone.
 */
#include "archivers/arj/entry_time.h"

#include <ctime>

#include "archivers/arj/arj_headers.h"

namespace arj {

std::optional<int64_t> entryTime(uint32_t raw, uint8_t hostOs) {
    if (raw == 0)
        return std::nullopt;
    if (hostIsUnix(hostOs))
        return static_cast<int64_t>(raw);
    const int year = static_cast<int>(raw >> 25) + 1980;
    const int month = static_cast<int>((raw >> 21) & 0x0F);
    const int day = static_cast<int>((raw >> 16) & 0x1F);
    const int hour = static_cast<int>((raw >> 11) & 0x1F);
    const int minute = static_cast<int>((raw >> 5) & 0x3F);
    // Seconds are stored in units of two: 29 gives 58, while 30 and 31 give 60 and 62 and are
    // refused below.
    const int second = static_cast<int>(raw & 0x1F) * 2;
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // February allows 29 here and the leap test narrows it. Checking first matters because mktime
    // would quietly roll an impossible day into the next month.
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1; // the writer's local time, read as ours
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<int64_t>(t);
}

} // namespace arj
