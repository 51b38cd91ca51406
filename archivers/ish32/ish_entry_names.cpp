/*
 * Turns a decoded entry's stored name and packed date into values fit for disk. The name is
 * decoded to UTF-8 with a charset chosen by the header's system byte, then stripped of characters
 * a file name can't hold. The date is unpacked, range-checked and converted to Unix seconds,
 * through the recorded zone or the local one. No state is kept between calls.
 */
#include "archivers/ish32/ish_entry_names.h"

#include "archivers/core/name_decoder.h"

#include <ctime>

namespace ish32 {
namespace {

bool fromUnix(uint8_t os) {
    return os == 0x30 || os == 0x31;
}

bool fromUnixOrMac(uint8_t os) {
    return fromUnix(os) || os == 0x40 || os == 0x41;
}

// Days from 1970-01-01 in the Gregorian calendar. Years are counted from March, so a leap day
// falls last: 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 +
// 135080 - 719468 = 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

std::string fileNameOf(const ish::Entry &entry, archcore::Outcome *outcome) {
    // Every ish file in a text may come from another poster's encoder: each
    // name is decided on its own.
    archcore::NameDecoder decoder(archcore::NameCharset::Cp932);
    if (fromUnixOrMac(entry.os)) {
        decoder = archcore::NameDecoder();
        decoder.observe(entry.name,
                        fromUnix(entry.os) ? archcore::NameOrigin::Unix : archcore::NameOrigin::Unknown);
    }
    if (outcome)
        decoder.report(*outcome);
    std::string name = decoder.decode(entry.name);
    // Must follow decoding: a CP932 trail byte can equal '\\', while UTF-8 multibyte sequences
    // hold no ASCII bytes.
    for (char &c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            c = '_';
    }
    return name;
}

std::optional<archcore::Timestamp> modificationTimeOf(const ish::Entry &entry) {
    if (entry.flags == 0 || entry.dosTime == 0)
        return std::nullopt;
    const uint32_t t = entry.dosTime;
    const int year = 1980 + static_cast<int>(t >> 25);
    const unsigned month = t >> 21 & 15, day = t >> 16 & 31;
    const int hour = static_cast<int>(t >> 11 & 31), minute = static_cast<int>(t >> 5 & 63);
    const int second = static_cast<int>(t & 31) * 2;
    // Seconds are stored halved, so field values 30 and 31 give 60 and 62 and are refused.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr int32_t kMaxZone = 14 * 3600;
    const bool hasZone =
        (entry.flags & 0x02) != 0 && entry.zoneWest >= -kMaxZone && entry.zoneWest <= kMaxZone;
    int64_t seconds;
    if (hasZone) {
        // West is positive, so adding gives UTC: 09:00 with zoneWest -32400 becomes 00:00.
        seconds =
            daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second + entry.zoneWest;
    } else {
        std::tm wall{};
        wall.tm_year = year - 1900;
        wall.tm_mon = static_cast<int>(month) - 1;
        wall.tm_mday = static_cast<int>(day);
        wall.tm_hour = hour;
        wall.tm_min = minute;
        wall.tm_sec = second;
        // Negative lets mktime decide whether daylight saving applied on that date.
        wall.tm_isdst = -1;
        const std::time_t local = std::mktime(&wall);
        if (local == static_cast<std::time_t>(-1))
            return std::nullopt;
        seconds = static_cast<int64_t>(local);
    }
    archcore::Timestamp stamp;
    stamp.seconds = seconds;
    return stamp;
}

} // namespace ish32
