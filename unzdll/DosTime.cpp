#include "unzdll/DosTime.h"

namespace unz {
namespace {

constexpr uint64_t kTicksPerSecond = 10000000;

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysSince1601(int64_t year, unsigned month, unsigned day) {
    // Years start in March here, which puts the leap day last: 1 March is day 0 of the year and 29
    // February day 365.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t daysSince1970 = era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
    return daysSince1970 + 134774;
}

}  // namespace

WallTicks wallTicksOfDosStamp(uint32_t stamp) {
    const unsigned date = stamp >> 16, time = stamp & 0xFFFF;
    const unsigned year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
    const unsigned hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
    // The seconds field counts in twos and can hold 31, giving 62, so it needs a check too.
    if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return 0;
    const int64_t days = daysSince1601(year, month, day);
    const uint64_t seconds = static_cast<uint64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
    return seconds * kTicksPerSecond;
}

}  // namespace unz
