/*
 * Formats numbers and clock values as text for the practice server's screens: thousands
 * separators, space padding on either side, and a 12-hour clock with weekday and month names, all
 * computed from a count of seconds.
 */
#include "format.h"

#include <cstdio>

namespace practice {

std::string Commas(long long value) {
    const bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit that has a multiple of three digits after it. For 1234567
        // (n = 7) that is before i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::string Padded(long long value, int width) {
    std::string text = std::to_string(value);
    // A value already as wide as width comes back unpadded: Padded(42, 5) gives "   42", and
    // Padded(123456, 3) gives "123456".
    if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string PadRight(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return text + std::string(width - text.size(), ' ');
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
static void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    // Returns the year, the month (1 to 12) and the day of the month through the references. The
    // inner steps count months from March, so January and February are moved into the following
    // year at the end.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

std::string StardateText(std::int64_t seconds) {
    // Indexed by days % 7, so day 0 of the count maps to the first entry and each later day moves
    // one entry along.
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::int64_t days = seconds / 86400;
    const int secondOfDay = static_cast<int>(seconds % 86400);
    int year, month, day;
    CivilFromDays(days, year, month, day);
    const int hour = secondOfDay / 3600;
    // Hour 0 prints as 12 AM, hour 12 as 12 PM and hour 13 as 1 PM.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d %s %s %s %d, %d", hour12, secondOfDay / 60 % 60,
                  secondOfDay % 60, hour < 12 ? "AM" : "PM", kDays[days % 7], kMonths[month - 1], day, year);
    return buffer;
}

}  // namespace practice
