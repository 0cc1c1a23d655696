/*
 * Turns an ISO 8601 style text into milliseconds since the epoch. ParseIsoTime() walks one
 * position through the text: Digits() and Expect() move it on when they match, and Offset() takes
 * what is left. The fields are range-checked before DaysFromCivil() makes a day count of the date,
 * to which the time of day is added and from which the offset is taken.
 */
#include "record/isotime.h"

namespace record {

namespace {

// Reads exactly n digits at text[pos]; advances pos.
bool Digits(std::string_view text, std::size_t& pos, int n, int& value) {
    if (pos + static_cast<std::size_t>(n) > text.size())
        return false;
    value = 0;
    for (int i = 0; i < n; ++i) {
        const char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Moved only once the n digits are there, so a failed call leaves pos where it was.
    pos += static_cast<std::size_t>(n);
    return true;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

// The month must be 1 to 12, as it indexes the table; ValidDate() tests it before calling. A
// century is a leap year only when 400 divides it: 2000 is, 1900 is not.
unsigned DaysInMonth(int year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The offset after the time: Z, +hh:mm, +hhmm or +hh. Sets offset to minutes east of UTC.
bool Offset(std::string_view text, std::size_t& pos, std::optional<int>& offset) {
    if (pos == text.size())
        return true;
    if (text[pos] == 'Z' || text[pos] == 'z') {
        ++pos;
        offset = 0;
        return true;
    }
    if (text[pos] != '+' && text[pos] != '-')
        return false;
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int hours = 0;
    int minutes = 0;
    if (!Digits(text, pos, 2, hours))
        return false;
    if (pos < text.size()) {
        Expect(text, pos, ':');
        if (!Digits(text, pos, 2, minutes))
            return false;
    }
    if (hours > 18 || minutes > 59)
        return false;
    // The sign covers the minutes too: -03:30 gives -(3 * 60 + 30) = -210.
    offset = sign * (hours * 60 + minutes);
    return true;
}

} // namespace

std::int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
    // H. Hinnant's days_from_civil: years counted from March, so that the leap day ends a year.
    const int y = year - (month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
    // 719468 is 0.
    return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool ValidDate(int year, int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && static_cast<unsigned>(day) <= DaysInMonth(year, unsigned(month));
}

std::optional<ParsedTime> ParseIsoTime(std::string_view text) {
    std::size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 4, year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, day))
        return std::nullopt;
    // A failed Expect() does not move pos, so the separators can be tried in turn.
    if (!(Expect(text, pos, 'T') || Expect(text, pos, ' ') || Expect(text, pos, 't')))
        return std::nullopt;
    if (!Digits(text, pos, 2, hour) || !Expect(text, pos, ':') || !Digits(text, pos, 2, minute))
        return std::nullopt;
    int ms = 0;
    if (Expect(text, pos, ':')) {
        if (!Digits(text, pos, 2, second))
            return std::nullopt;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            int scale = 100;
            const std::size_t start = pos;
            // The first digit counts hundreds of milliseconds, so ".05" gives 50. After three
            // digits scale is 0, and further ones are accepted but add nothing.
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                ms += (text[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start)
                return std::nullopt;
        }
    }
    // Hour 24 passes only as 24:00 exactly, and second 60 for a leap second; the sum below carries
    // both into the next day or minute.
    if (!ValidDate(year, month, day) || hour > 24 || minute > 59 || second > 60 || (hour == 24 && (minute || second || ms)))
        return std::nullopt;
    ParsedTime parsed;
    if (!Offset(text, pos, parsed.offsetMinutes) || pos != text.size())
        return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day));
    const std::int64_t wall = ((days * 24 + hour) * 60 + minute) * 60'000 + second * 1000 + ms;
    parsed.utcMs = wall - std::int64_t(parsed.offsetMinutes.value_or(0)) * 60'000;
    return parsed;
}

} // namespace record
